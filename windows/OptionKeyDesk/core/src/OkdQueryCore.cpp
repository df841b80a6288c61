// The query panes' portable rules. See KrOkdQueryCore.h.
#include "KrOkdQueryCore.h"
#include "KrQueryKitCore.h"
#include "KrQueryRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace okdq {

namespace {

// Red sits in the low byte, as in a Windows COLORREF, so 0x0000FF shows as red and not as blue.
const uint32_t kRed = 0x0000FF;    // RGB(255, 0, 0)
const uint32_t kGreen = 0x008000;  // RGB(0, 128, 0)

using krquery::ByteAt;
using krquery::FieldValue;
using krquery::FormatText;
using krquery::SetCell;


// Linear search where the first match wins. A character without an entry gives an empty string
// instead of null, so the result can go straight to SetCell.
const char* FromTable(const std::vector<std::pair<char, const char*>>& t, char v) {
  for (const auto& e : t)
    if (e.first == v) return e.second;
  return "";
}

std::string Text(const char* p, size_t n) { return krquery::FieldText(p, n); }

}  // namespace

// ---- coded cells --------------------------------------------------------------------------------------------

bool CodedCell(int listKind, int code, const char* record, int recordSize, int offset, int length,
               krquery::Cell& out) {
  // The cell is reset before the switch, so a false return hands back a default cell and nothing
  // left over from the previous row.
  out = krquery::Cell();
  // Read as one character for the codes 31202 to 31209; the later cases read the same offset again
  // as a 32-bit integer.
  const char cv = FieldValue<char>(record, recordSize, offset, length);
  switch (code) {
    case 31202:
      SetCell(out, krquery::FillKindText(cv));
      return true;
    case 31203:
      SetCell(out, krquery::OrderStatusText(cv));
      return true;
    case 31208:
      SetCell(out, FromTable({{'0', "权利仓"}, {'1', "义务仓"}, {'2', "备兑仓"}}, cv));
      return true;
    case 31209:
      // Both '1' and '2' show as a sell. The leading spaces push sells to the right of buys within
      // one column.
      if (cv == '0')
        SetCell(out, "买", kRed);
      else if (cv == '1' || cv == '2')
        SetCell(out, "      卖", kGreen);
      else
        SetCell(out, "");
      return true;
    case 31212:
    case 31213:
    case 31214: {
      // The open/close byte lies at 362 for 31212 and at 338 for the other two codes, with the
      // covered flag in the byte after it. A change of the record layout must be carried over here
      // by hand.
      const int at = code == 31212 ? 362 : 338;
      const int kind = FieldValue<int32_t>(record, recordSize, offset, length);
      const char oc = ByteAt(record, recordSize, at), covered = ByteAt(record, recordSize, at + 1);
      const char* word = krquery::SideWord(kind, oc, covered, krquery::kShortWords);
      // A kind without a word reports false and leaves the cell as it was reset.
      if (!*word) return false;
      if (kind == 1)
        SetCell(out, word, kRed);
      else if (kind == 2)
        SetCell(out, (std::string("      ") + word).c_str(), kGreen);  // sells indented
      else
        SetCell(out, word);
      return true;
    }
    case 31216: {
      // The price type below is read from fixed byte 340, which is used for the cancel and order
      // lists alone; other lists get false here.
      if (listKind != kListCancel && listKind != kListOrder) return false;
      const int type = FieldValue<int32_t>(record, recordSize, 340, 4);
      // Types 4, 6 and 8 show the name of the market method in place of a price. Other types show
      // the stored integer divided by 10000, so 12345 becomes 1.2345, and the field length is
      // capped at the four bytes of an int32.
      if (type == 4)
        SetCell(out, "市价FAK");
      else if (type == 6)
        SetCell(out, "市价FOK");
      else if (type == 8)
        SetCell(out, "市价GFD");
      else
        out.text = FormatText("%.4f", (double)FieldValue<int32_t>(record, recordSize, offset, std::min(length, 4)) / 10000.0);
      return true;
    }
    default:
      return false;
  }
}

// Copy has the same id in each list, but refresh has its own: 32501, 32506, 32507 or 32508. A
// handler can therefore tell from the refresh id which list was meant. An unknown list still gets
// the copy entry.
std::vector<krquery::MenuItem> MenuOfKind(int listKind) {
  switch (listKind) {
    case kListCancel:
      return {{32500, "复制"}, {32501, "刷新"}, {32502, "撤单"}, {32503, "全撤"}, {32504, "追单"}, {32505, "全追"}};
    case kListFill: return {{32500, "复制"}, {32506, "刷新"}};
    case kListOrder: return {{32500, "复制"}, {32507, "刷新"}};
    case kListHold: return {{32500, "复制"}, {32508, "刷新"}, {32509, "平仓"}, {32510, "全平"}};
    default: return {{32500, "复制"}};
  }
}

// The results are the Windows virtual-key codes for Alt, Shift and Ctrl. One modifier is reported
// at most, Alt before Shift before Ctrl, so Ctrl+Alt gives 18 and no modifier gives 0.
int KeyModifier(bool alt, bool shift, bool ctrl) { return alt ? 18 : shift ? 16 : ctrl ? 17 : 0; }

// ---- lists ------------------------------------------------------------------------------------------------

const std::vector<ListItem>& PriceChoices() {
  // ChoosePrice and ClosePrice decode these ids: 0 to 4 index arrnSide2Price, 10 to 14 less 10
  // index arrnSide1Price, and 1000, 1001 and 1002 stand for high limit, low limit and last price.
  // Renumbering one means changing both functions.
  static const std::vector<ListItem> v = {{"涨停价", 1000}, {"卖5", 4},  {"卖4", 3},  {"卖3", 2},  {"卖2", 1},
                                          {"卖1", 0},       {"最新", 1002}, {"买1", 10}, {"买2", 11}, {"买3", 12},
                                          {"买4", 13},      {"买5", 14},  {"跌停价", 1001}};
  return v;
}
const std::vector<ListItem>& BarPriceTypes() {
  // The plain market entry carries 4, the same id as FAK in MarketMethods.
  static const std::vector<ListItem> v = {{"限价", 1}, {"限价FOK", 9}, {"市价", 4}};
  return v;
}
const std::vector<ListItem>& MarketMethods() {
  static const std::vector<ListItem> v = {{"FAK", 4}, {"FOK", 6}, {"GFD", 8}};
  return v;
}
const std::vector<ListItem>& OffsetUnits() {
  // The values are the signed steps themselves, while OkdDefaultPrice takes a position in the same
  // ladder.
  static const std::vector<ListItem> v = {{"上浮20单位", 20}, {"上浮10单位", 10}, {"上浮5单位", 5}, {"上浮2单位", 2},
                                          {"上浮1单位", 1},   {"不浮动", 0},      {"下浮1单位", -1}, {"下浮2单位", -2},
                                          {"下浮5单位", -5},  {"下浮10单位", -10}, {"下浮20单位", -20}};
  return v;
}

// ---- prices ---------------------------------------------------------------------------------------------

int64_t LimitPrice(const KRMD_struOptionBasicInfo* basics, int count, const KRMD_struOptionSnapshot& snap, int which) {
  // The null test sits in the loop condition, so a missing table ends in the same 0 as a code that
  // is not found.
  for (int i = 0; basics && i < count; ++i) {
    if (std::strncmp(basics[i].szOptionCode, snap.szCode, sizeof snap.szCode) != 0) continue;
    const KRMD_struOptionBasicInfo& b = basics[i];
    // The selector is 0 for the high limit and 1 for the low limit; other values give the
    // reference price.
    return which == 0 ? (int64_t)b.nHighLimitPrice : which == 1 ? (int64_t)b.nLowLimitPrice : (int64_t)b.nChartRefPrice;
  }
  return 0;
}

int64_t ChoosePrice(int choice, const KRMD_struOptionSnapshot& snap, const KRMD_struOptionBasicInfo* basics,
                    int count) {
  const int64_t last = snap.nLastPrice, close = snap.nRefPrice;
  // A last price of 0 means there is none yet, and the snapshot's reference price stands in for
  // it.
  const int64_t fallback = last != 0 ? last : close;
  int64_t p = 0;
  if (choice >= 0 && choice <= 4) {
    // An empty level is skipped towards level 0. With choice 3 and levels 1210, 1220, 0, 0, 0 the
    // walk reads 0, 0 and then takes 1220. The fallback applies when the levels down to 0 are
    // empty too.
    for (int n = choice; n >= 0 && p == 0; --n) p = snap.arrnSide2Price[n];
    if (p == 0) p = fallback;
  } else if (choice >= 10 && choice <= 14) {
    for (int n = choice - 10; n >= 0 && p == 0; --n) p = snap.arrnSide1Price[n];
    if (p == 0) p = fallback;
  } else if (choice == 1002) {
    p = fallback;
  } else if (choice == 1000 || choice == 1001) {
    // Without a limit in the basic records the last price is used, and after that the record's
    // reference price. LimitPrice selects that one with 2.
    p = LimitPrice(basics, count, snap, choice == 1000 ? 0 : 1);
    if (p == 0) p = last;
    if (p == 0) p = LimitPrice(basics, count, snap, 2);
  } else {
    // An unknown choice leaves before the range test below, which could otherwise replace the 0 by
    // a limit price.
    return 0;
  }
  // A price outside nLowPrice to nHighPrice is swapped for the contract's limit on that side and
  // not cut to the bound. When no basic record matches, the result is 0.
  if (p > (int64_t)snap.nHighPrice)
    p = LimitPrice(basics, count, snap, 0);
  else if (p < (int64_t)snap.nLowPrice)
    p = LimitPrice(basics, count, snap, 1);
  return p > 0 ? p : 0;
}

// Unlike ChoosePrice this takes exactly the chosen level without walking to a nearer one, works on
// a single basic record, and shifts the price by a number of ticks.
void ClosePrice(int choice, int units, const KRMD_struOptionSnapshot& snap, const KRMD_struOptionBasicInfo* basic,
                int64_t& price, int& decimals) {
  const int64_t reference = basic ? (int64_t)basic->nChartRefPrice : 0;
  int64_t p = 0;
  if (choice >= 0 && choice <= 4)
    p = snap.arrnSide2Price[choice];
  else if (choice >= 10 && choice <= 14)
    p = snap.arrnSide1Price[choice - 10];
  else if (choice == 1000)
    p = basic ? (int64_t)basic->nHighLimitPrice : 0;
  else if (choice == 1001)
    p = basic ? (int64_t)basic->nLowLimitPrice : 0;
  else if (choice == 1002)
    p = snap.nLastPrice > 0 ? (int64_t)snap.nLastPrice : (int64_t)snap.nRefPrice;
  else
    p = reference;
  // An empty level or a missing limit falls back to the reference price, which is 0 without a
  // basic record.
  if (p <= 0) p = reference;
  // Trade codes starting with 159 or 51 are quoted at four decimals, others at three. Prices count
  // in 1/10000, so one unit is 1 or 10: from 1234, two units down give 1232 at four decimals and
  // 1214 at three.
  decimals = (std::strncmp(snap.szTradeCode, "159", 3) == 0 || std::strncmp(snap.szTradeCode, "51", 2) == 0) ? 4 : 3;
  // A price of 0 stays 0, so that an offset does not turn a missing price into a real-looking one.
  if (p > 0) p += (int64_t)units * (decimals == 4 ? 1 : 10);
  price = p;
}

// Anything other than 3 prints four decimals: 1230 gives 0.123 for 3 and 0.1230 otherwise.
std::string PriceText(int64_t price, int decimals) {
  return FormatText(decimals == 3 ? "%.3f" : "%.4f", (double)price / 10000.0);
}

// ---- cancel rows ------------------------------------------------------------------------------------------

void MakeCancelRow(const CKROptionAnsFun0304& o, const char* login, const char* accounts, int accountCount,
                   CKROptionReqFun0201& out) {
  // Clears the whole record, padding included, so fields not set below go out as zeros.
  std::memset(&out, 0, sizeof out);
  // The login block goes in first because the matched account then overwrites its leading 40
  // bytes. The caller's buffer must hold sizeof Common bytes.
  if (login) std::memcpy(out.Common, login, sizeof out.Common);
  const char* acc = krquery::MatchAccount(accounts, accountCount, o.nMarket);
  if (acc) {
    std::memcpy(out.Common, acc, 40);  // bytes 0-7, 8-23, 24-39 of the account record
    std::memcpy(&out.nMarket, acc + 40, 4);
    // The account's own seat is preferred; when its first byte is empty, the seat of the order is
    // used.
    if (acc[84])
      std::memcpy(out.szSeat, acc + 84, sizeof out.szSeat);
    else
      std::memcpy(out.szSeat, o.szSeat, sizeof out.szSeat);
  }
  // The order's market replaces the one just copied from the account record.
  out.nMarket = o.nMarket;
  std::memcpy(out.szHolderAccount, o.szHolderAccount, sizeof out.szHolderAccount);
  if (!acc) std::memcpy(out.szSeat, o.szSeat, sizeof out.szSeat);
  std::memcpy(out.szContractCode, o.szContractCode, sizeof out.szContractCode);
  std::memcpy(out.szOrderNo, o.szOrderNo, sizeof out.szOrderNo);
  std::memcpy(out.szDeclareNo, o.szDeclareNo, sizeof out.szDeclareNo);
  std::memcpy(out.szBatchNo, o.szBatchNo, sizeof out.szBatchNo);
  out.nTradeType = o.nTradeType;
  out.cOpenClose = o.cOpenClose;
  out.cCovered = o.cCovered;
  out.nPriceType = o.nPriceType;
  out.nOrderDate = o.nOrderDate;
  out.nOrderTime = o.nOrderTime;
  // This is the full order quantity, with the filled part carried separately. CancelLine subtracts
  // the two, so 10 ordered and 4 filled are logged as 6.
  out.llQuantity = o.llOrderQty;
  out.llPrice = o.llOrderPrice;
  out.llFilledQuantity = o.llFilledQty;
}

// Returns the number of rows that send accepted. The rows lie in a buffer reused for the next
// batch, so send must not keep the pointer after it returns.
int BuildCancelAll(const CKROptionAnsFun0304* rows, int rowCount, const std::set<std::string>& numbers,
                   const char* login, const char* accounts, int accountCount, int batchMax,
                   const std::function<bool(const CKROptionReqFun0201*, int)>& send) {
  // Also keeps the remainder below from dividing by zero.
  if (batchMax <= 0) batchMax = kCancelBatch;
  // The first row of each number, found once.
  std::map<std::string, int> first;
  // emplace leaves an existing key alone, so a repeated order number keeps its first row.
  for (int i = 0; rows && i < rowCount; ++i) first.emplace(Text(rows[i].szOrderNo, sizeof rows[i].szOrderNo), i);
  std::vector<CKROptionReqFun0201> batch;
  batch.reserve((size_t)std::min<size_t>(numbers.size(), (size_t)batchMax));
  int sent = 0, walked = 0;
  for (const std::string& no : numbers) {
    auto it = first.find(no);
    if (it != first.end()) {
      batch.emplace_back();
      MakeCancelRow(rows[it->second], login, accounts, accountCount, batch.back());
    }
    // Batches are cut by numbers walked, not by rows found, so a number without a row still uses
    // up a place. With a batch size of 20, 25 numbers and 3 of the first 20 not found, the sends
    // carry 17 and 5 rows.
    if (++walked % batchMax == 0 && !batch.empty()) {
      // The first refusal ends the run: the refused rows are not counted and the remaining numbers
      // are not tried.
      if (!send(batch.data(), (int)batch.size())) return sent;
      sent += (int)batch.size();
      batch.clear();
    }
  }
  if (!batch.empty() && send(batch.data(), (int)batch.size())) sent += (int)batch.size();
  return sent;
}

// ---- the chase -------------------------------------------------------------------------------------------

namespace {

// A candidate of a tick: an entry and its newest matching row.
struct Candidate {
  // An index into the fills or the orders, depending on the pass that collected it.
  int row;
  std::string no;
};

// A template because fill and order rows are separate types with the same field names. The price
// stays 0 for the caller to set, and the account fields stay empty until FillReorderAccount is run
// on the row.
template <class R>
CKROptionReqFun0200 ReorderOf(const R& r, int kind, char oc, char covered, int64_t qty, int priceType) {
  CKROptionReqFun0200 row;
  std::memset(&row, 0, sizeof row);
  std::memcpy(row.szContractCode, r.szContractCode, sizeof row.szContractCode);
  row.nMarket = r.nMarket;
  row.nTradeType = kind;
  row.cOpenClose = oc;
  row.cCovered = covered;
  row.nPriceType = priceType;
  row.llQuantity = qty;
  return row;
}

// Makes the re-orders of the candidates (newest row first); false when none was made.
bool MakeFromFills(ChaseList& chase, const ChaseRows& rows, std::vector<Candidate>& cands, int priceType,
                   const PriceOf& price, ChaseResult& res) {
  std::sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.row > b.row; });
  bool made = false;
  for (const Candidate& c : cands) {
    const CKROptionAnsFun0306& f = rows.fills[c.row];
    // Only the cancelled quantity is ordered again.
    CKROptionReqFun0200 row = ReorderOf(f, f.nTradeType, f.cOpenClose, f.cCovered, f.llCancelledQty, priceType);
    // A missing price function counts as a price of 0, so the entry ends up unpriced.
    row.llPrice = price ? price(f.szContractCode, f.nMarket) : 0;
    if (row.llPrice <= 0) {
      // The entry stays in the chase, so a later run can try it again.
      res.unpriced.push_back(c.no);
      continue;
    }
    res.made.push_back({c.no, row});
    // The candidate holds its own copy of the number, so erasing the map entry leaves c.no valid.
    chase.erase(c.no);
    made = true;
  }
  return made;
}

// The same steps as MakeFromFills on order rows. Nothing is returned because no further pass
// depends on the outcome.
void MakeFromOrders(ChaseList& chase, const ChaseRows& rows, std::vector<Candidate>& cands, int priceType,
                    const PriceOf& price, ChaseResult& res) {
  // Each candidate has a different row, as a row carries one number, so the resulting order is
  // fully determined.
  std::sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) { return a.row > b.row; });
  for (const Candidate& c : cands) {
    const CKROptionAnsFun0303& o = rows.orders[c.row];
    CKROptionReqFun0200 row = ReorderOf(o, o.nTradeType, o.cOpenClose, o.cCovered, o.llCancelledQty, priceType);
    row.llPrice = price ? price(o.szContractCode, o.nMarket) : 0;
    if (row.llPrice <= 0) {
      res.unpriced.push_back(c.no);
      continue;
    }
    res.made.push_back({c.no, row});
    chase.erase(c.no);
  }
}

bool Waiting(const ChaseList& chase, const std::string& no) {
  auto it = chase.find(no);
  return it != chase.end() && !it->second.handled;
}

// A contract number as 24 zero-padded bytes: byte order is the text order, and a look-up needs no string.
struct NumberKey {
  // A number of 24 characters leaves no room for a terminator, hence memcmp and not a string
  // compare.
  char t[24];
  bool operator<(const NumberKey& o) const { return std::memcmp(t, o.t, sizeof t) < 0; }
};
NumberKey KeyOf(const char* field) {
  NumberKey k;
  // Bytes after the terminator in the source field must not affect the comparison, so the rest of
  // the key is zeroed.
  std::memset(k.t, 0, sizeof k.t);
  size_t n = 0;
  while (n < sizeof k.t && field[n]) ++n;
  std::memcpy(k.t, field, n);
  return k;
}
// The waiting entries' numbers, sorted (a longer text than a row holds can match no row).
std::vector<NumberKey> WaitingKeys(const ChaseList& chase) {
  std::vector<NumberKey> keys;
  keys.reserve(chase.size());
  // Leaving out over-long entries also keeps them out of keys.size(), which RunChase uses to stop
  // its walk early.
  for (const auto& e : chase)
    if (!e.second.handled && e.first.size() <= sizeof(NumberKey::t)) keys.push_back(KeyOf(e.first.c_str()));
  return keys;  // the map's byte order is the keys' order
}

// The unpriced entries once each, those still waiting only.
void KeepWaiting(const ChaseList& chase, ChaseResult& res) {
  // unique drops adjacent duplicates only, hence the sort. An entry is listed twice when both its
  // fill and its order row had no price.
  std::sort(res.unpriced.begin(), res.unpriced.end());
  res.unpriced.erase(std::unique(res.unpriced.begin(), res.unpriced.end()), res.unpriced.end());
  // An entry without a price in the fills pass may have been made from its order row and erased
  // since; it no longer counts as unpriced.
  res.unpriced.erase(std::remove_if(res.unpriced.begin(), res.unpriced.end(),
                                    [&](const std::string& no) { return !chase.count(no); }),
                     res.unpriced.end());
}

}  // namespace

// Fills come first, and orders are looked at only when no fill led to a re-order, so one run makes
// re-orders from a single table. RunChaseScan applies the same rules with one table walk per
// entry.
ChaseResult RunChase(ChaseList& chase, const ChaseRows& rows, int priceType, const PriceOf& price) {
  ChaseResult res;
  if (chase.empty()) return res;
  // One backward walk of each table: the newest matching row of each waiting entry.
  std::vector<Candidate> cands;
  std::set<std::string> seen;
  std::vector<NumberKey> keys = WaitingKeys(chase);
  // Tests the raw field against the sorted keys, so rows of other orders are skipped without
  // building a string.
  auto waiting = [&](const char* field) { return std::binary_search(keys.begin(), keys.end(), KeyOf(field)); };
  // A null table starts at -1 and is skipped. The walk ends as soon as each key has found its row.
  for (int i = rows.fills ? rows.fillCount - 1 : -1; i >= 0 && seen.size() < keys.size(); --i) {
    if (rows.fills[i].cFillStatus != '1' || !waiting(rows.fills[i].szOrderNo)) continue;
    std::string no = Text(rows.fills[i].szOrderNo, sizeof rows.fills[i].szOrderNo);
    // The walk runs backwards, so the first insert is the newest row and older rows of the same
    // number are dropped. insert copies the number before it is moved away.
    if (Waiting(chase, no) && seen.insert(no).second) cands.push_back({i, std::move(no)});
  }
  if (MakeFromFills(chase, rows, cands, priceType, price, res)) {
    KeepWaiting(chase, res);
    return res;
  }
  // Starting over gives entries whose fill had no price a second chance through their order rows.
  cands.clear();
  seen.clear();
  keys = WaitingKeys(chase);
  for (int i = rows.orders ? rows.orderCount - 1 : -1; i >= 0 && seen.size() < keys.size(); --i) {
    const char st = rows.orders[i].cOrderStatus;
    if ((st != '6' && st != '5') || !waiting(rows.orders[i].szOrderNo)) continue;
    std::string no = Text(rows.orders[i].szOrderNo, sizeof rows.orders[i].szOrderNo);
    if (Waiting(chase, no) && seen.insert(no).second) cands.push_back({i, std::move(no)});
  }
  MakeFromOrders(chase, rows, cands, priceType, price, res);
  KeepWaiting(chase, res);
  return res;
}

// The cost grows with entries times rows. Candidates arrive in the order of the chase and are put
// newest first by the sort in the Make functions.
ChaseResult RunChaseScan(ChaseList& chase, const ChaseRows& rows, int priceType, const PriceOf& price) {
  ChaseResult res;
  if (chase.empty()) return res;
  std::vector<Candidate> cands;
  for (const auto& e : chase) {
    if (e.second.handled) continue;
    for (int i = rows.fills ? rows.fillCount - 1 : -1; i >= 0; --i)
      if (rows.fills[i].cFillStatus == '1' && Text(rows.fills[i].szOrderNo, sizeof rows.fills[i].szOrderNo) == e.first) {
        cands.push_back({i, e.first});
        break;
      }
  }
  if (MakeFromFills(chase, rows, cands, priceType, price, res)) {
    KeepWaiting(chase, res);
    return res;
  }
  cands.clear();
  for (const auto& e : chase) {
    if (e.second.handled) continue;
    for (int i = rows.orders ? rows.orderCount - 1 : -1; i >= 0; --i) {
      const char st = rows.orders[i].cOrderStatus;
      if ((st == '6' || st == '5') && Text(rows.orders[i].szOrderNo, sizeof rows.orders[i].szOrderNo) == e.first) {
        cands.push_back({i, e.first});
        break;
      }
    }
  }
  MakeFromOrders(chase, rows, cands, priceType, price, res);
  KeepWaiting(chase, res);
  return res;
}

// Returns false when no account matches the row's market; the row then keeps its market and has
// just the login block filled in.
bool FillReorderAccount(CKROptionReqFun0200& row, const char* login, const char* accounts, int accountCount,
                        const char* reference24) {
  if (login) std::memcpy(row.Common, login, sizeof row.Common);
  const char* acc = krquery::MatchAccount(accounts, accountCount, row.nMarket);
  if (acc) {
    std::memcpy(row.Common, acc, 40);
    // Here the account's market wins, while MakeCancelRow keeps the order's. The look-up above
    // must come first, since it reads this field.
    std::memcpy(&row.nMarket, acc + 40, 4);
    std::memcpy(row.szHolderAccount, acc + 44, sizeof row.szHolderAccount);
    std::memcpy(row.szSeat, acc + 84, sizeof row.szSeat);
  }
  // Copies the full width of the field, so the buffer must be at least that long whatever the
  // length of its text.
  if (reference24) std::memcpy(row.szBatchNo, reference24, sizeof row.szBatchNo);
  return acc != nullptr;
}

// ---- fills -------------------------------------------------------------------------------------------------

std::vector<char> NewestKeptFills(const char* rows, int count) {
  const std::vector<char> kept = krquery::ShownFills(rows, count);
  const size_t size = sizeof(CKROptionAnsFun0306), n = kept.size() / size;
  std::vector<char> out(kept.size());
  // Copies the records in reverse: three kept as 0, 1, 2 come out as 2, 1, 0. memcpy asks nothing
  // of the alignment of the byte buffer.
  for (size_t i = 0; i < n; ++i) std::memcpy(out.data() + i * size, kept.data() + (n - 1 - i) * size, size);
  return out;
}

// ---- log lines ---------------------------------------------------------------------------------------------

std::string CancelLine(const CKROptionReqFun0201& row) {
  return FormatText("撤单:  合同号: %s 合约编码: %s 撤单数量: %lld张  委托价格: %.4f元",
                Text(row.szOrderNo, sizeof row.szOrderNo).c_str(), Text(row.szContractCode, sizeof row.szContractCode).c_str(),
                (long long)(row.llQuantity - row.llFilledQuantity), (double)row.llPrice / 10000.0);
}

std::string ReorderLine(const CKROptionReqFun0200& row, const char* name) {
  switch (row.nPriceType) {  // the limit, FOK, FAK, FOK and GFD re-orders only, prices at three decimals
    case 1: case 9: case 4: case 6: case 8: break;
    default: return std::string();
  }
  const std::string code = Text(row.szContractCode, sizeof row.szContractCode);
  // The covered flag is passed as '0', so a covered re-order gets the same word as an uncovered
  // one.
  return krquery::OrderLineText(krquery::SideWord(row.nTradeType, row.cOpenClose, '0', krquery::kTradeWords),
                                code.c_str(), name, (long long)row.llQuantity, row.nPriceType, (int64_t)row.llPrice,
                                3, krquery::kReorderSet);
}

}  // namespace okdq
