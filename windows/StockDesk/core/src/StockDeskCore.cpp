// The stock trade window's portable rules.
#include "KrStockDeskCore.h"
#include "KrQueryKitCore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace krstockdesk {

namespace {

// A field may use all its bytes without a closing zero, so the search stops at the field's size,
// which is then the length.
size_t TextLen(const char* p, size_t size) {
  const void* z = std::memchr(p, 0, size);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - p) : size;
}
std::string TextAt(const char* base, size_t offset, size_t size) {
  return std::string(base + offset, TextLen(base + offset, size));
}
int32_t IntAt(const char* base, size_t offset) {
  int32_t v;
  // Row fields lie at unaligned offsets such as 254, so the value is copied, not read through an
  // int pointer.
  std::memcpy(&v, base + offset, sizeof v);
  return v;
}
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, TextLen(field, N));
}

bool IsDigitKey(int key) { return (key >= kKey0 && key <= kKey9) || (key >= kKeyPad0 && key <= kKeyPad9); }
// Valid only after IsDigitKey: the keypad codes all lie above the top-row ones, so one comparison
// tells the two ranges apart.
char DigitOf(int key) { return static_cast<char>('0' + (key >= kKeyPad0 ? key - kKeyPad0 : key - kKey0)); }

std::string WithoutCommas(const std::string& text, int* removed) {
  std::string out;
  for (char c : text)
    if (c != ',') out += c;
  if (removed) *removed = static_cast<int>(text.size() - out.size());
  return out;
}
int CountCommas(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), ',')); }

// Removes the commas and, when at most 10 digits remain, groups the digits again.
std::string Regroup(const std::string& text, int* inserted, int* removed, bool* tooLong) {
  // The counts of separators taken out and put back are what AmountEditKey needs to move the
  // caret. Text beyond ten digits comes back without separators.
  const std::string plain = WithoutCommas(text, removed);
  *tooLong = plain.size() > 10;
  const std::string out = *tooLong ? plain : GroupDigits(plain);
  *inserted = CountCommas(out);
  return out;
}

}  // namespace

// ---- small controls ------------------------------------------------------------------------------------

std::string GroupDigits(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes before a digit when the number of digits still to write is a multiple of
    // three: in "1234567" at i = 1 (six left) and i = 4 (three left). i > 0 keeps "123" from
    // starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Applies the key to a copy of the text, regroups it and derives the caret from the change in
// separators. The edit itself is not touched: the caller acts on the returned action, text and
// caret.
AmountKey AmountEditKey(const std::string& text, int selStart, int selEnd, int key) {
  AmountKey r;
  const bool back = key == kKeyBack;
  if (!IsDigitKey(key) && !back) return r;  // everything else goes on to the edit
  const int len = static_cast<int>(text.size());
  // Clamping first lets the erase and insert below rely on 0 <= selStart <= selEnd <= length.
  selStart = std::max(0, std::min(selStart, len));
  selEnd = std::max(selStart, std::min(selEnd, len));
  const bool selection = selStart != selEnd;
  r.action = AmountKey::kDrop;
  const int digits = static_cast<int>(WithoutCommas(text, nullptr).size());
  // A selection lifts this limit because the digit replaces at least one character, and backspace
  // only shortens the text.
  if (digits >= kAmountEditDigits && !selection && !back) return r;
  if (!back && DigitOf(key) == '0' && (selStart == 0 || selEnd == 0)) return r;  // no leading zero
  std::string work = text;
  int base = selStart;
  if (!selection) {
    if (back) {
      if (selStart > 0) work.erase(static_cast<size_t>(selStart - 1), 1);
    } else {
      work.insert(static_cast<size_t>(selStart), 1, DigitOf(key));
    }
  } else {
    work.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
    if (!back) work.insert(static_cast<size_t>(selStart), 1, DigitOf(key));
  }
  int inserted = 0, removed = 0;
  bool tooLong = false;
  const std::string grouped = Regroup(work, &inserted, &removed, &tooLong);
  if (selection && tooLong) return r;
  int caret;
  // Typing 4 at the end of "123" gives "1,234": 3 + 1 - 0 + 1 = 5. Backspace at the end of "1,234"
  // gives "123": 5 + 0 - 1 - 1 = 3.
  if (!selection)
    caret = base + inserted - removed + (back ? -1 : 1);
  else
    // The selection is gone: the caret stays where it began (a digit typed over it goes before the caret).
    caret = base + inserted - removed + (back ? 0 : 1);
  r.action = AmountKey::kSet;
  r.text = grouped;
  // Backspace at the very start computes -1, so the caret is clamped into the new text.
  r.caret = std::max(0, std::min(caret, static_cast<int>(grouped.size())));
  return r;
}

AmountKey AmountEditPaste(const std::string& text, int selStart, int selEnd, const std::string& pasted) {
  AmountKey r;
  r.action = AmountKey::kDrop;
  const std::string digits = WithoutCommas(pasted, nullptr);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return r;
  const int len = static_cast<int>(text.size());
  selStart = std::max(0, std::min(selStart, len));
  selEnd = std::max(selStart, std::min(selEnd, len));
  // The digits before the selection, the pasted ones and those after it.
  const std::string before = WithoutCommas(text.substr(0, static_cast<size_t>(selStart)), nullptr);
  const std::string after = WithoutCommas(text.substr(static_cast<size_t>(selEnd)), nullptr);
  const std::string plain = before + digits + after;
  // The text already in the edit is checked too, since grouping assumes digits only.
  if (plain.find_first_not_of("0123456789") != std::string::npos) return r;
  // plain holds at least the pasted digits here, so reading its first character is valid.
  if (static_cast<int>(plain.size()) > kAmountEditDigits || plain[0] == '0') return r;
  r.action = AmountKey::kSet;
  r.text = GroupDigits(plain);
  // The caret after the pasted digits: as many digits before it, plus the separators among them.
  const size_t caretDigits = before.size() + digits.size();
  size_t seen = 0, at = 0;
  // Counting digits, not characters, puts the caret right whatever the new grouping: pasting "56"
  // at the end of "1,234" gives "123,456" with six digits before the caret, so position 7. The
  // loop stops straight after the last counted digit, before a separator that follows it.
  while (at < r.text.size() && seen < caretDigits) {
    if (r.text[at] != ',') ++seen;
    ++at;
  }
  r.caret = static_cast<int>(at);
  return r;
}

// Nine digits take (9 - 1) / 3 = 2 separators, so the limit is 11, as in "123,456,789".
int AmountEditTextLimit() { return kAmountEditDigits + (kAmountEditDigits - 1) / 3; }

std::string AmountEditTidy(const std::string& text) {
  std::string plain = WithoutCommas(text, nullptr);
  const size_t first = plain.find_first_not_of('0');
  // "0,012" becomes "12", and a text of zeros only becomes empty, not "0".
  plain = first == std::string::npos ? std::string() : plain.substr(first);
  return GroupDigits(plain);
}

std::string AmountStaticText(const std::string& text) {
  if (std::atoi(text.c_str()) == 0) return text;  // reads-no-entry: a label's own figure, grouped for display
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  std::string sign;
  // A plus sign, like leading blanks, is accepted by atoi, so it is stepped over and put back:
  // "+1234" becomes "+1,234".
  if (start < text.size() && (text[start] == '-' || text[start] == '+')) sign = text[start++];
  size_t end = start;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Whatever follows the digits is kept as it is, so "-12345股" becomes "-12,345股".
  return text.substr(0, start - sign.size()) + sign + GroupDigits(text.substr(start, end - start)) + text.substr(end);
}

bool CodeEditDrops(const std::string& text, bool hasSelection, int key, bool ctrlDown) {
  // With a selection the length does not count, because the typed character replaces what is
  // selected.
  if (!hasSelection && WithoutCommas(text, nullptr).size() >= 6 && key != kKeyBack && key != kKeyTab &&
      key != kKeyEnter)
    return true;
  // Ctrl with a top-row digit is dropped whatever the length.
  return ctrlDown && key >= kKey0 && key <= kKey9;
}

// ---- the query list --------------------------------------------------------------------------------------

bool CodedText(int format, const char* field, size_t size, std::string* text) {
  if (!field || !text) return false;
  const char* found = nullptr;
  // Formats 31201 and 31202 code their value as a four-byte int, 31203 and 31204 as a single
  // character, so each pair has its own minimum size.
  if (format == 31201 || format == 31202) {
    if (size < 4) return false;
    const int v = IntAt(field, 0);
    found = format == 31201 ? krquery::BusinessKindText(v) : krquery::StockMarketText(v);
  } else if (format == 31203 || format == 31204) {
    if (size < 1) return false;
    found = format == 31203 ? krquery::FillKindText(field[0]) : krquery::OrderStatusText(field[0]);
  }
  // An empty lookup counts as unknown, and the caller's text is written only after this test.
  if (!found || !*found) return false;
  *text = found;
  return true;
}

bool RowTextColour(int kind, const char* row, size_t size, uint32_t* colour) {
  if (!row || !colour) return false;
  size_t at;
  // The size test comes before the read, so a row shorter than its kind's format gets no colour
  // instead of a read past its end.
  if ((kind == kPaneCancel || kind == kPaneOrders) && size >= kOrderRowSize)
    at = 254;
  else if (kind == kPaneFills && size >= kFillRowSize)
    at = 278;
  else
    return false;
  const int type = IntAt(row, at);
  // These are the buying types of the type list (买入, 融资买入, 买券还券). The colour has red in its lowest
  // byte, the order Windows uses for a COLORREF.
  if (type == 1 || type == 11 || type == 13) {
    *colour = 0x1E00FF;  // RGB(255, 0, 30)
    return true;
  }
  if (type == 2 || type == 12 || type == 14) {
    *colour = 0x008000;  // RGB(0, 128, 0)
    return true;
  }
  return false;
}

std::vector<MenuEntry> ListMenu(int kind) {
  // An unknown kind keeps just this entry. Each pane's 刷新 has its own id, so a command tells which
  // pane it belongs to.
  std::vector<MenuEntry> v = {{32500, "复制"}};
  switch (kind) {
    case kPaneCancel: v.push_back({32501, "刷新"}); v.push_back({32502, "撤单"}); break;
    case kPaneFills: v.push_back({32506, "刷新"}); break;
    case kPaneOrders: v.push_back({32507, "刷新"}); break;
    case kPanePositions: v.push_back({32508, "刷新"}); break;
  }
  return v;
}

// ---- query rows -------------------------------------------------------------------------------------------

CKRStockReqFun0303 OrderQueryRow(const char* login220, char direction, const std::string& position) {
  CKRStockReqFun0303 row;
  // Everything not set below goes out as zeros, including the login block when no login is given.
  std::memset(&row, 0, sizeof row);
  if (login220) std::memcpy(row.Common, login220, kLoginBlockSize);
  row.nQueryMode = 0;
  row.cDirection = direction;
  // Any other direction leaves the position field zero even if a text is passed. A text longer
  // than the field is cut, and a shorter one is followed by the zeros from above.
  if (direction == '1')
    std::memcpy(row.szPosition, position.data(), std::min(position.size(), sizeof row.szPosition));
  return row;
}

CKRStockReqFun0302 PositionQueryRow(const char* login220) {
  CKRStockReqFun0302 row;
  std::memset(&row, 0, sizeof row);
  if (login220) std::memcpy(row.Common, login220, kLoginBlockSize);
  row.nQueryMode = 0;
  row.cDirection = '0';
  return row;
}

// ---- filters -------------------------------------------------------------------------------------------

int TypeFilterOf(int index) {
  // The places follow TypeListEntries: index 3 is 融资买入, type 11. Reordering one list without the
  // other would filter by the wrong type. 0 means no filter and also covers an index of -1.
  static const int kTypes[] = {0, 1, 2, 11, 12, 13, 14};
  return index >= 1 && index <= 6 ? kTypes[index] : 0;
}

std::vector<std::string> TypeListEntries(bool credit) {
  std::vector<std::string> v = {"全部", "买入", "卖出"};
  // The credit entries are appended so that the first three keep the same indexes for both kinds
  // of account.
  if (credit) v.insert(v.end(), {"融资买入", "融券卖出", "买券还券", "卖券还款"});
  return v;
}

bool IsCreditLogin(const char* login220) { return login220 && (login220[216] & 1) != 0; }

std::vector<char> FilterRows(const char* rows, int count, int rowSize, int typeOffset, const std::string& code,
                             int type) {
  std::vector<char> out;
  // 116 is the end of the code text (92 + 24). Together with the test on the type offset it keeps
  // both reads inside a row.
  if (!rows || count <= 0 || rowSize < 116 || typeOffset < 0 || typeOffset + 4 > rowSize) return out;
  out.reserve(static_cast<size_t>(count) * rowSize);
  for (int i = 0; i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * rowSize;
    // A match anywhere in the code is enough: "00" keeps both 600000 and 000001.
    if (!code.empty() && TextAt(r, 92, 24).find(code) == std::string::npos) continue;
    if (type != 0 && IntAt(r, typeOffset) != type) continue;
    out.insert(out.end(), r, r + rowSize);
  }
  return out;
}

// ---- the fill book --------------------------------------------------------------------------------------

std::string FillKey(const char* r) {
  std::string k;
  k.reserve(160);
  // The closing '\x01' keeps neighbouring texts apart: without it "AB" then "C" would give the
  // same key as "A" then "BC". The market's four raw bytes have a fixed length and need none.
  auto add = [&](size_t off, size_t size) {
    k += TextAt(r, off, size);
    k += '\x01';
  };
  add(92, 24);
  k.append(r + 40, 4);
  add(44, 16);
  add(252, 24);
  add(204, 24);
  add(180, 24);
  // With the status in the key, a fill that arrives again with another status is kept as a further
  // row.
  k += r[277];
  return k;
}

void FillBook::BeforeQuery(int dayOfMonth) {
  // m_day starts at 0, which is no day of a month, so the first call always stores the day. Only
  // the position is dropped on a new day; the rows and keys stay.
  if (dayOfMonth == m_day) return;
  m_position.clear();
  m_day = dayOfMonth;
}

int FillBook::Take(const char* rows, int count) {
  // Returning before the clear means an empty answer leaves the position of the previous one in
  // place.
  if (!rows || count <= 0) return 0;
  m_position.clear();
  const char* last = rows + static_cast<size_t>(count - 1) * kFillRowSize;
  const std::string text = TextAt(last, 140, kPositionTextSize);
  if (text.compare(0, 5, "KRCD_") != 0) m_position = text;
  int added = 0;
  for (int i = 0; i < count; ++i) {
    const char* r = rows + static_cast<size_t>(i) * kFillRowSize;
    // insert reports false for a key already held, which also catches a repeat within the same
    // answer: three rows of which one is known add two.
    if (!m_keys.insert(FillKey(r)).second) continue;
    m_rows.insert(m_rows.end(), r, r + kFillRowSize);
    ++added;
  }
  return added;
}

// ---- keep ticks -------------------------------------------------------------------------------------------

namespace {
// Identifies a row together with its state: the filled quantity (bytes 286 to 293) is part of the
// key, so a partial fill makes it a different one. The texts are closed by '\x01'; the binary
// fields have fixed lengths.
std::string TickKey(const char* r) {
  // The order number first: another order of the same stock, kind and shareholder is another row.
  std::string k = TextAt(r, 180, 24);
  k += '\x01';
  k += TextAt(r, 92, 24);
  k += '\x01';
  k.append(r + 40, 4);
  k += TextAt(r, 44, 16);
  k += '\x01';
  k.append(r + 286, 8);
  k.append(r + 254, 4);
  return k;
}
}  // namespace

bool SameCancelRows(const char* previous, int previousCount, const char* rows, int count) {
  if (previousCount != count) return false;
  // Two empty lists count as the same, so null rows are accepted here and refused only when rows
  // are expected.
  if (count <= 0) return true;
  if (!previous || !rows) return false;
  std::unordered_set<std::string> fresh;
  fresh.reserve(static_cast<size_t>(count) * 2);
  // Looking up keys in a set ignores the order: the same orders listed differently still match,
  // while a filled quantity going from 100 to 200 does not.
  for (int i = 0; i < count; ++i) fresh.insert(TickKey(rows + static_cast<size_t>(i) * kOrderRowSize));
  for (int i = 0; i < previousCount; ++i)
    if (!fresh.count(TickKey(previous + static_cast<size_t>(i) * kOrderRowSize))) return false;
  return true;
}

// ---- cancels ----------------------------------------------------------------------------------------------

CKRStockReqFun0201 CancelRow(const char* login220, const char* holderRow, const char* o) {
  CKRStockReqFun0201 r;
  std::memset(&r, 0, sizeof r);
  if (login220) std::memcpy(r.Common, login220, kLoginBlockSize);
  // This has to follow the login copy, as it overwrites the block's first 40 bytes; the remaining
  // 180 stay the login's.
  if (holderRow) std::memcpy(r.Common, holderRow, 40);  // the texts at 0-7, 8-23 and 24-39
  if (!o) return r;
  std::memcpy(&r.nMarket, o + 40, 4);
  std::memcpy(r.szHolderAccount, o + 44, 16);
  std::memcpy(r.szSeat, o + 60, 32);
  std::memcpy(r.szSecCode, o + 92, 24);
  std::memcpy(r.szOrderNo, o + 180, 24);
  std::memcpy(r.szDeclareNo, o + 204, 24);
  std::memcpy(r.szBatchNo, o + 228, 24);
  // The batch text ends at 252 and the type starts at 254: the two bytes between them are not
  // carried into the cancel row.
  std::memcpy(&r.nTradeType, o + 254, 4);
  std::memcpy(&r.nPriceType, o + 258, 4);
  std::memcpy(&r.nOrderDate, o + 262, 4);
  std::memcpy(&r.nOrderTime, o + 266, 4);
  std::memcpy(&r.llQuantity, o + 270, 8);
  std::memcpy(&r.llPrice, o + 278, 8);
  std::memcpy(&r.llFilledQuantity, o + 286, 8);
  // The texts of a server's row end in the row: each copied field ends with a zero.
  r.szHolderAccount[sizeof r.szHolderAccount - 1] = 0;
  r.szSeat[sizeof r.szSeat - 1] = 0;
  r.szSecCode[sizeof r.szSecCode - 1] = 0;
  r.szOrderNo[sizeof r.szOrderNo - 1] = 0;
  r.szDeclareNo[sizeof r.szDeclareNo - 1] = 0;
  r.szBatchNo[sizeof r.szBatchNo - 1] = 0;
  return r;
}

std::string ContractNumber(const char* row318) { return row318 ? TextAt(row318, 180, 24) : std::string(); }

int FirstRowOf(const std::string& number, const char* rows, int count) {
  // A linear scan, fine for a single lookup; CancelPlan builds a map instead of calling this for
  // each number.
  for (int i = 0; rows && i < count; ++i)
    if (ContractNumber(rows + static_cast<size_t>(i) * kOrderRowSize) == number) return i;
  return -1;
}

std::vector<std::vector<int>> CancelPlan(const std::set<std::string>& numbers, const char* rows, int count,
                                         int batch) {
  std::vector<std::vector<int>> requests;
  // This also protects the modulo below from a zero batch.
  if (batch <= 0) batch = kCancelBatch;
  // The first held row of each number, found once: the walk stays linear in the rows and the numbers.
  std::unordered_map<std::string, int> first;
  first.reserve(static_cast<size_t>(std::max(count, 0)) * 2);
  // Walking backwards lets the lowest index overwrite later ones, so the result agrees with
  // FirstRowOf: for rows A, B, A the entry for A ends as 0.
  for (int i = count - 1; rows && i >= 0; --i) first[ContractNumber(rows + static_cast<size_t>(i) * kOrderRowSize)] = i;
  std::vector<int> current;
  int walked = 0;
  // The set yields the numbers in text order, not by value: "10" comes before "9".
  for (const std::string& n : numbers) {
    auto it = first.find(n);
    if (it != first.end()) current.push_back(it->second);
    // The walk counts numbers, held or not. With batch 2 and numbers A to D of which only A and D
    // are held, the requests are {A} and {D}. A stretch without held rows sends nothing, so no
    // request is empty.
    if (++walked % batch == 0 && !current.empty()) {
      requests.push_back(std::move(current));
      // A moved-from vector has an unspecified content; clearing it makes it usable for the next
      // request.
      current.clear();
    }
  }
  if (!current.empty()) requests.push_back(std::move(current));
  return requests;
}

__KR_ReqHead_Normal CancelHead(int count, const char* holderRow, int32_t wnd, long date, long time) {
  __KR_ReqHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 101;
  h.nServiceType = KR_SERVICE_TRADE;
  h.nFunNo = 110201;
  h.nItemGroups = 1;  // the one group of rows the head describes
  // Count and row size describe the data that goes with this head, so count has to be the number
  // of cancel rows sent, such as the size of one CancelPlan entry.
  h.nItemCount[0] = count;
  h.nItemSize[0] = kCancelRowSize;
  // A route that fills all 8 characters is copied whole; a shorter one keeps the zeros set above
  // behind it.
  if (holderRow) std::memcpy(h.szRoute, holderRow, TextLen(holderRow, 8));
  h.nAnsMsg = 1825;
  h.nWnd = wnd;
  // long is 64 bits wide on some platforms, while the head's field takes 32.
  h.nDate = static_cast<int32_t>(date);
  h.nTime = static_cast<int32_t>(time);
  h.nReqClass = KR_SERVICE_TRADE;
  return h;
}

}  // namespace krstockdesk
