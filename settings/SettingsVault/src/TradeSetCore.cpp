// The settings table: defaults, copy-out, replacement, and the bytes of "TradeSet.set".
#include "KrTradeSetCore.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "KrPath.h"

// Filled by position and indexed by entry number, so a moved row gives an entry another struct's
// size. The same figures are the stride in memory, the sizes Write puts in the head and the sizes
// Read converts to.
const int kKrTradeSetRecordSize[KR_TRADESET_ARRAYS] = {
    sizeof(KR_struDefaultParam),   sizeof(KR_struShortCut),          sizeof(KR_struWindContTrade),
    sizeof(KR_struParamHotKeyTrd), sizeof(KR_struShortCutHotKeyTrd), sizeof(KR_struParamMonitorTrd),
    sizeof(KR_struParamManageTrd), sizeof(KR_struShortCutCode),      sizeof(KR_struParamHotKeyStock),
    sizeof(KR_struHotKeyStock),    sizeof(KR_struHotKeyStock1),      sizeof(KR_struQXShortKey),
    sizeof(KR_struRateParam),
};

// Order of the record blocks after the head; the stock entries run in reverse of the size table
// above. Write and Read both walk this list, so changing it makes Read assign the blocks of
// existing files to the wrong entries. Each entry must appear once: Write sizes its buffer by
// index, and a repeated entry could run past the end.
const int kKrTradeSetSectionOrder[KR_TRADESET_ARRAYS] = {
    KR_TS_DEFAULTPARAM,       KR_TS_SHORTCUT,         KR_TS_WINDCONTTRADE,     KR_TS_PARAM_HOTKEYTRD,
    KR_TS_SHORTCUT_HOTKEYTRD, KR_TS_PARAM_MONITORTRD, KR_TS_PARAM_MANAGETRD,   KR_TS_SHORTCUTCODE,
    KR_TS_HOTKEYSTOCK1,       KR_TS_HOTKEYSTOCK,      KR_TS_PARAM_HOTKEYSTOCK, KR_TS_QXSHORTKEY,
    KR_TS_RATEPARAM,
};

const char* KrTradeSetReadText(KrTradeSetReadResult r) {
  switch (r) {
    case KR_TSREAD_OK:
      return "已读取";
    case KR_TSREAD_EMPTY:
      return "文件为空";
    case KR_TSREAD_SHORT_HEAD:
      return "文件短于文件头";
    case KR_TSREAD_HEAD_SIZE:
      // The number is fixed in the text while Read compares with KR_TRADESET_HEAD_SIZE, so the two
      // have to change together.
      return "文件头长度不是192";
    case KR_TSREAD_MARK:
      return "文件标识不符";
    case KR_TSREAD_COUNT:
      return "记录数不合法";
    case KR_TSREAD_RECORD_SIZE:
      return "记录长度不合法";
    case KR_TSREAD_PAST_END:
      return "记录超出文件末尾";
  }
  return "未知原因";
}

namespace {

// Virtual-key codes of the default bindings.
enum {
  kVkDelete = 0x2E,
  kVkUp = 0x26,
  kVkDown = 0x28,
  kVkC = 0x43,
  kVkZ = 0x5A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
};

// Copies text into a fixed field, cut to leave room for its terminating zero.
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  memcpy(field, text.data(), n);
  // Clears the whole tail, at least one byte, because Write stores records byte for byte and
  // leftovers of a longer text would reach the file.
  memset(field + n, 0, N - n);
}

struct HotKeyDefault {
  int action, key;
  const char* name;
  int step, modifier;
};

// The option hot-key window's bindings; the stock window's differ only in the step of amount up.
const HotKeyDefault kHotKeyDefaults[] = {
    {KR_HOTKEY_BUY_AREA, kVkF1, "F1", 0, 0},         {KR_HOTKEY_SELL_AREA, kVkF1 + 1, "F2", 0, 0},
    {KR_HOTKEY_ORDER_AREA, kVkF1 + 2, "F3", 0, 0},   {KR_HOTKEY_FULL_SCREEN, kVkZ, "Alt+Z", 0, KR_MODIFIER_ALT},
    {KR_HOTKEY_CANCEL_ALL, kVkDivide, "/", 0, 0},    {KR_HOTKEY_FOCUS_DOWN, kVkDown, "↓", 0, 0},
    {KR_HOTKEY_FOCUS_UP, kVkUp, "↑", 0, 0},          {KR_HOTKEY_PRICE_UP, kVkAdd, "+", 1, 0},
    {KR_HOTKEY_PRICE_DOWN, kVkSubtract, "-", 1, 0},  {KR_HOTKEY_AMOUNT_UP, kVkAdd, "+", 1, 0},
    {KR_HOTKEY_AMOUNT_DOWN, kVkSubtract, "-", 1, 0},
};

// Writes 11 consecutive records, so the target needs that many slots. The pointer steps by the
// size of KR_struShortCutHotKeyTrd, which the stock window's records must therefore share.
void FillHotKeys(KR_struShortCutHotKeyTrd* r, int amountUpStep) {
  for (const HotKeyDefault& d : kHotKeyDefaults) {
    r->action = d.action;
    r->key = d.key;
    PutText(r->keyName, d.name);
    r->step = d.action == KR_HOTKEY_AMOUNT_UP ? amountUpStep : d.step;
    r->modifier = d.modifier;
    ++r;
  }
}

// Builds a little-endian value byte by byte, so p needs no alignment. Widening to uint32_t first
// keeps the shift by 24 out of the sign bit; FF FF FF FF gives -1, which Read refuses as a count.
int32_t Get32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

CKR_TradeSetTable::CKR_TradeSetTable() = default;

// Drops the entry's old records, so pointers taken from it earlier dangle. Nothing checks that
// count stays within slots; the caller must see to it.
void CKR_TradeSetTable::Reset(int entry, int slots, int count) {
  size_t bytes = static_cast<size_t>(slots) * kKrTradeSetRecordSize[entry];
  // The trailing () zeroes the array, which the defaults and Read rely on for fields they don't
  // set. One byte is the minimum, so an entry with no slots still has a non-null array.
  m_entry[entry].data.reset(new char[bytes > 0 ? bytes : 1]());
  m_entry[entry].slots = slots;
  m_entry[entry].count = count;
}

// Shapes every entry first, then sets just the fields whose default is not zero. The code list,
// the KR_TS_HOTKEYSTOCK records and the rate record get no values below and stay zeroed.
void CKR_TradeSetTable::FillDefaults(const std::string& folder) {
  // Risk-control limits and order keys of the rapid pad have room for more records than they hold.
  static const struct {
    int entry, slots, count;
  } kShape[] = {
      {KR_TS_DEFAULTPARAM, 1, 1},
      {KR_TS_SHORTCUT, 9, 9},
      {KR_TS_WINDCONTTRADE, 11, 10},
      {KR_TS_PARAM_HOTKEYTRD, 1, 1},
      {KR_TS_SHORTCUT_HOTKEYTRD, 11, 11},
      {KR_TS_PARAM_MONITORTRD, 1, 1},
      {KR_TS_PARAM_MANAGETRD, 1, 1},
      {KR_TS_SHORTCUTCODE, 8, 8},
      {KR_TS_PARAM_HOTKEYSTOCK, 1, 1},
      {KR_TS_HOTKEYSTOCK, 8, 8},
      {KR_TS_HOTKEYSTOCK1, 11, 11},
      {KR_TS_QXSHORTKEY, 8, 6},
      {KR_TS_RATEPARAM, 1, 1},
  };
  // Has to run before the typed pointers below are taken, since Reset frees the array they would
  // point into.
  for (const auto& s : kShape) Reset(s.entry, s.slots, s.count);

  auto* dp = reinterpret_cast<KR_struDefaultParam*>(m_entry[KR_TS_DEFAULTPARAM].data.get());
  dp->confirmOrder = 1;
  dp->confirmCancel = 1;
  dp->confirmCloseAll = 1;
  const int amounts[4] = {1, 2, 5, 10};
  memcpy(dp->quickAmount, amounts, sizeof(amounts));
  dp->soundOnAccept = 1;
  PutText(dp->soundAcceptFile, KrPathJoin(folder, "config\\Sound\\cg.wav"));
  dp->soundOnFail = 1;
  PutText(dp->soundFailFile, KrPathJoin(folder, "config\\Sound\\sb.wav"));
  dp->soundOnFill = 1;
  PutText(dp->soundFillFile, KrPathJoin(folder, "config\\Sound\\cj.wav"));
  dp->maxOrderAmount = 10;

  static const struct {
    int action, key;
    const char* name;
    int price;
  } kLadder[] = {
      {KR_LADDER_BUY, kVkF1, "F1", 6},
      {KR_LADDER_SELL, kVkF1 + 2, "F3", 8},
      {KR_LADDER_MARKET_BUY, kVkF1 + 1, "F2", 0},
      {KR_LADDER_MARKET_SELL, kVkF1 + 3, "F4", 0},
      {KR_LADDER_COVERED_OPEN, 0, "", 0},
      {KR_LADDER_COVERED_CLOSE, 0, "", 0},
      {KR_LADDER_CANCEL_LATEST, 0, "", 0},
      {KR_LADDER_CANCEL_ALL, kVkC, "C", 0},
      {KR_LADDER_CLOSE_ALL, kVkDelete, "Del键", 1},
  };
  // The nine rows above fill the nine slots exactly; a tenth row needs a larger shape as well. Key
  // 0 with an empty name leaves an action unbound.
  auto* sc = reinterpret_cast<KR_struShortCut*>(m_entry[KR_TS_SHORTCUT].data.get());
  for (const auto& d : kLadder) {
    sc->action = d.action;
    sc->key = d.key;
    PutText(sc->keyName, d.name);
    sc->price = d.price;
    ++sc;
  }

  static const struct {
    int kind;
    int64_t value1;
    int value2;
  } kRisk[] = {
      {KR_RISK_MARGIN_FLOOR, 50000, 0},   {KR_RISK_SIDE_POSITION, 5950, 2950},   {KR_RISK_BOUGHT_FUNDS, 1000000, 0},
      {KR_RISK_DAY_ORDERS, 10000, 0},     {KR_RISK_DAY_CANCELS, 5000, 0},        {KR_RISK_SINGLE_ORDER, 100, 0},
      {KR_RISK_TOTAL_POSITION, 19000, 0}, {KR_RISK_DEEP_OUT_OF_MONEY, 500, 500}, {KR_RISK_NEAR_EXPIRY, 5, 0},
      {KR_RISK_SPECULATIVE, 2950, 0},
  };
  auto* wc = reinterpret_cast<KR_struWindContTrade*>(m_entry[KR_TS_WINDCONTTRADE].data.get());
  // The enabled field is not set, so each limit starts switched off with its value ready. Ten rows
  // fill ten of the eleven slots.
  for (const auto& d : kRisk) {
    wc->kind = d.kind;
    wc->value1 = d.value1;
    wc->value2 = d.value2;
    ++wc;
  }

  FillHotKeys(reinterpret_cast<KR_struShortCutHotKeyTrd*>(m_entry[KR_TS_SHORTCUT_HOTKEYTRD].data.get()), 1);
  FillHotKeys(reinterpret_cast<KR_struHotKeyStock1*>(m_entry[KR_TS_HOTKEYSTOCK1].data.get()), 1000);

  auto* ht = reinterpret_cast<KR_struParamHotKeyTrd*>(m_entry[KR_TS_PARAM_HOTKEYTRD].data.get());
  ht->confirmOrder = 1;
  ht->maxOrderAmount = 100;
  ht->autoSplit = 1;
  ht->sameContractBothSides = 1;
  ht->autoPrice = 1;
  ht->autoPriceBase = 6;
  ht->autoPriceOffset = 5;
  // A repeat (and the code taken in a panel) moves on to the price, so code, Enter, price, Enter, quantity,
  // Enter places an order from the keyboard alone.
  ht->repeatFocus = 1;

  auto* hs = reinterpret_cast<KR_struParamHotKeyStock*>(m_entry[KR_TS_PARAM_HOTKEYSTOCK].data.get());
  hs->confirmOrder = 1;
  hs->maxOrderAmount = 1000000;
  hs->largestPercent = 100;
  hs->autoSplit = 1;
  hs->sameSecurityBothSides = 1;
  hs->autoPrice = 1;
  hs->autoPriceBase = 6;
  hs->autoPriceOffset = 5;

  static const int kRapidKinds[6] = {KR_RAPID_BUY,        KR_RAPID_SELL,          KR_RAPID_MARGIN_BUY,
                                     KR_RAPID_SHORT_SELL, KR_RAPID_BUY_TO_RETURN, KR_RAPID_SELL_TO_REPAY};
  auto* qx = reinterpret_cast<KR_struQXShortKey*>(m_entry[KR_TS_QXSHORTKEY].data.get());
  // Row i gets key F1 + i and the matching name: i = 2 gives 0x72 and "F3". The bound equals the
  // entry's count of 6, leaving two slots blank.
  for (int i = 0; i < 6; ++i) {
    qx[i].priceOffset = 5;
    qx[i].bookPrice = 6;
    qx[i].key = kVkF1 + i;
    PutText(qx[i].keyName, "F" + std::to_string(i + 1));
    qx[i].orderKind = kRapidKinds[i];
  }

  // Raw byte offsets into the single record, set to the character '0' (0x30) and not to zero. They
  // depend on the record layout staying as it is.
  m_entry[KR_TS_PARAM_MONITORTRD].data[12] = '0';
  m_entry[KR_TS_PARAM_MONITORTRD].data[13] = '0';
  m_entry[KR_TS_PARAM_MANAGETRD].data[12] = '0';
}

bool CKR_TradeSetTable::Replace(int entry, const void* records, int count) {
  // Refused input leaves the entry untouched. A null pointer is accepted with a count of 0, which
  // empties the entry.
  if (count < 0 || count > KR_TRADESET_MAX_COUNT || (count > 0 && records == nullptr)) return false;
  Entry& e = m_entry[entry];
  // Compares with the count in use, not with the slots: going from 6 records to 7 allocates 8
  // slots even if 8 were there. A smaller count keeps the array and merely hides the records
  // beyond it.
  if (count > e.count) Reset(entry, count + 1, count);
  e.count = count;
  // records must not point into this entry's own array, which Reset may just have freed.
  if (count > 0) memcpy(e.data.get(), records, static_cast<size_t>(count) * kKrTradeSetRecordSize[entry]);
  return true;
}

// The caller owns buffer, and may get a different pointer back. The new size isn't returned; the
// caller has to derive it from count.
void CKR_TradeSetTable::CopyOut(int entry, void*& buffer, int& count, int bufferBytes) const {
  const Entry& e = m_entry[entry];
  const size_t size = kKrTradeSetRecordSize[entry];
  const size_t needed = static_cast<size_t>(e.count) * size;
  // A null buffer always gets a new array, whatever bytes says; so does a negative byte count.
  if (buffer == nullptr || bufferBytes < 0 || static_cast<size_t>(bufferBytes) < needed) {
    // Frees the caller's array as char[], so it must have been allocated with new char[].
    delete[] static_cast<char*>(buffer);
    // Room for one record more than needed, so the list is followed by a zeroed record. A buffer
    // that is kept gets no such clearing after its last record.
    buffer = new char[needed + size]();
  }
  count = e.count;
  if (e.count > 0) memcpy(buffer, e.data.get(), needed);
}

std::vector<unsigned char> CKR_TradeSetTable::Write() const {
  size_t total = KR_TRADESET_HEAD_SIZE;
  for (int i = 0; i < KR_TRADESET_ARRAYS; ++i)
    total += static_cast<size_t>(m_entry[i].count) * kKrTradeSetRecordSize[i];
  std::vector<unsigned char> out(total, 0);

  KR_struTradeSetFileHead head;
  memset(&head, 0, sizeof(head));
  head.headSize = KR_TRADESET_HEAD_SIZE;
  // The head describes entries in index order, whereas the blocks below follow
  // kKrTradeSetSectionOrder.
  for (int i = 0; i < KR_TRADESET_ARRAYS; ++i) {
    head.entry[i].count = m_entry[i].count;
    head.entry[i].size = kKrTradeSetRecordSize[i];
  }
  // sizeof includes the terminating zero, which Read looks for directly after the mark.
  memcpy(head.mark, KR_TRADESET_FILE_MARK, sizeof(KR_TRADESET_FILE_MARK));
  memcpy(out.data(), &head, sizeof(head));

  size_t at = KR_TRADESET_HEAD_SIZE;
  for (int entry : kKrTradeSetSectionOrder) {
    size_t bytes = static_cast<size_t>(m_entry[entry].count) * kKrTradeSetRecordSize[entry];
    if (bytes > 0) memcpy(out.data() + at, m_entry[entry].data.get(), bytes);
    at += bytes;
  }
  return out;
}

// Checks everything before copying and fills a separate table that replaces this one at the end,
// so a refused file leaves the current settings as they were. The checks build on each other: the
// length test comes first because the later ones read inside the head.
KrTradeSetReadResult CKR_TradeSetTable::Read(const void* bytes, size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  if (length == 0 || p == nullptr) return KR_TSREAD_EMPTY;
  if (length < KR_TRADESET_HEAD_SIZE) return KR_TSREAD_SHORT_HEAD;
  if (Get32(p) != KR_TRADESET_HEAD_SIZE) return KR_TSREAD_HEAD_SIZE;

  const char* mark = reinterpret_cast<const char*>(p + offsetof(KR_struTradeSetFileHead, mark));
  const size_t markRoom = sizeof(KR_struTradeSetFileHead::mark);
  // Without the terminating zero. The first zero must then sit exactly at this offset, so a longer
  // text starting with the mark is refused, as is a field with no zero in it.
  const size_t markLen = sizeof(KR_TRADESET_FILE_MARK) - 1;
  // The stored text up to its terminating zero must be the mark itself.
  if (memcmp(mark, KR_TRADESET_FILE_MARK, markLen) != 0 || memchr(mark, 0, markRoom) != mark + markLen)
    return KR_TSREAD_MARK;

  int count[KR_TRADESET_ARRAYS], size[KR_TRADESET_ARRAYS];
  for (int i = 0; i < KR_TRADESET_ARRAYS; ++i) {
    // After the 4-byte head size come pairs of count and size, 8 bytes each: entry 2 has its count
    // at 20 and its size at 24.
    count[i] = Get32(p + 4 + 8 * i);
    size[i] = Get32(p + 8 + 8 * i);
  }
  // A loop of its own, so a bad count in the last entry is reported ahead of a bad size in the
  // first.
  for (int i = 0; i < KR_TRADESET_ARRAYS; ++i)
    if (count[i] < 0 || count[i] > KR_TRADESET_MAX_COUNT) return KR_TSREAD_COUNT;
  for (int i = 0; i < KR_TRADESET_ARRAYS; ++i)
    if (size[i] <= 0 || size[i] > KR_TRADESET_MAX_RECORD) return KR_TSREAD_RECORD_SIZE;
  // Both bounded above, so the sum cannot overflow.
  uint64_t end = KR_TRADESET_HEAD_SIZE;
  for (int i = 0; i < KR_TRADESET_ARRAYS; ++i) end += static_cast<uint64_t>(count[i]) * size[i];
  // Bytes after the last record are tolerated; only a file that is too short is refused.
  if (end > length) return KR_TSREAD_PAST_END;

  CKR_TradeSetTable read;
  size_t at = KR_TRADESET_HEAD_SIZE;
  for (int entry : kKrTradeSetSectionOrder) {
    const size_t n = kKrTradeSetRecordSize[entry];
    const size_t s = size[entry];
    // Lets a file with another record size load: with 40 bytes stored and 48 in memory, the last 8
    // stay zero from Reset; with 48 stored and 40 in memory, the last 8 are skipped.
    const size_t take = std::min(s, n);
    read.Reset(entry, count[entry], count[entry]);
    char* slot = read.m_entry[entry].data.get();
    for (int r = 0; r < count[entry]; ++r) {
      memcpy(slot + r * n, p + at, take);
      // Advances by the stored size, not the copied one, or the next record would start in the
      // middle of this one.
      at += s;
    }
  }
  *this = std::move(read);
  return KR_TSREAD_OK;
}
