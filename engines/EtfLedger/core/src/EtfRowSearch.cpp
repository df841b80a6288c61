// Row helpers of the ETF positions: times, batch references, key order, sorts, searches, merges, texts.
#include "EtfRowSearch.h"
#include "KrHeads.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Splits a time written as HHMMSSmmm and returns the milliseconds: 93015250 gives 9, 30, 15 and
// 250.
int Hms(int t, int& h, int& m, int& s) {
  h = t / 10000000;
  m = t / 100000 % 100;
  s = t / 1000 % 100;
  return t % 1000;
}

// Stops at 23 characters, so fields filled to the end without a zero can be measured too.
// Comparing, searching and merging all share this limit.
size_t TextLen(const char* t) {
  size_t n = 0;
  while (n < 23 && t[n]) ++n;
  return n;
}

// Raw rows for the quicksort template.
struct RawRows {
  char* base;
  int size;
  const KrEtfKeyLayout& layout;
  // Room for one row, owned by KrEtfSortRows and used by Swap.
  char* tmp;
  // Returns a copy, so a key taken from a row stays the same while rows are swapped.
  KrEtfKey KeyAt(int i) const { return KrEtfKeyOf(base + static_cast<size_t>(i) * size, layout); }
  int Compare(int i, const KrEtfKey& k) const { return KrEtfCompareKey(base + static_cast<size_t>(i) * size, k, layout); }
  void Swap(int i, int j) {
    char* a = base + static_cast<size_t>(i) * size;
    char* b = base + static_cast<size_t>(j) * size;
    std::memcpy(tmp, a, size);
    std::memcpy(a, b, size);
    std::memcpy(b, tmp, size);
  }
};

// Text n goes to slot n, beside the int in slot 0. The key starts as zeros, which is what ends the
// copied texts; a null text stays empty.
KrEtfKey TextsKey(int i0, const char* t0, const char* t1, const char* t2) {
  KrEtfKey k{};
  k.ints[0] = i0;
  const char* ts[3] = {t0, t1, t2};
  for (int p = 0; p < 3; ++p)
    if (ts[p]) std::memcpy(k.texts[p], ts[p], TextLen(ts[p]));
  return k;
}

// Runs from the tenth ask to the first, matching how KrEtfCalcOrderPrice numbers types 4 to 13.
const char* const kAsks[10] = {"卖十价", "卖九价", "卖八价", "卖七价", "卖六价",
                               "卖五价", "卖四价", "卖三价", "卖二价", "卖一价"};
const char* const kBids[10] = {"买一价", "买二价", "买三价", "买四价", "买五价",
                               "买六价", "买七价", "买八价", "买九价", "买十价"};

}  // namespace

// Borrows work out by themselves: from 95959900 to 100000100 is 200 ms. The result is negative if
// later is the smaller time, and nothing is added for midnight.
int KrEtfDiffMillis(int earlier, int later) {
  int h1, m1, s1, h2, m2, s2;
  const int ms1 = Hms(earlier, h1, m1, s1);
  const int ms2 = Hms(later, h2, m2, s2);
  return (((h2 - h1) * 60 + (m2 - m1)) * 60 + (s2 - s1)) * 1000 + (ms2 - ms1);
}

// Cycles through 1 to 200 and never returns 0, which a reference couldn't hold. The lock keeps two
// threads from reading and advancing the same value.
uint8_t KrEtfBatchCounter::Next() {
  std::lock_guard<std::mutex> lock(mx_);
  value_ = value_ >= 200 ? 1 : static_cast<uint8_t>(value_ + 1);
  return value_;
}

// Sets the value before the next one: after Reset(5), Next returns 6, and after Reset(200) it
// returns 1.
void KrEtfBatchCounter::Reset(uint8_t value) {
  std::lock_guard<std::mutex> lock(mx_);
  value_ = value;
}

// The buffer needs 24 bytes: five letters, ten time bytes, the counter, the kind, and zeros to the
// end.
int KrEtfFillBatchReference(char* buffer, const KrEtfClockParts& t, uint8_t counter, char kind) {
  if (!buffer) return -1;
  std::memset(buffer, 0, 24);
  std::memcpy(buffer, "KRETF", 5);
  // Parts that can be 0 are stored plus one, and year and milliseconds are split to fit a byte:
  // 250 ms becomes 3 and 51. Month and day already start at 1.
  const int bytes[10] = {t.year / 100 + 1,   t.year % 100 + 1, t.month,      t.day,
                         t.hour + 1,         t.minute + 1,     t.second + 1, t.millis / 100 + 1,
                         t.millis % 100 + 1, t.weekday + 1};
  for (int i = 0; i < 10; ++i) {
    int v = bytes[i];
    if (v < 1) v = 1;  // a reference keeps every byte: no zero inside it
    if (v > 255) v = 255;
    buffer[5 + i] = static_cast<char>(static_cast<uint8_t>(v));
  }
  buffer[15] = static_cast<char>(counter ? counter : 1);
  buffer[16] = kind;
  return 0;
}

// Shorter texts come first whatever they contain, so "9" sorts before "10". This is not dictionary
// order, and rows sorted another way can't be searched with it.
int KrEtfCompareText(const char* a, const char* b) {
  const size_t la = TextLen(a), lb = TextLen(b);
  if (la != lb) return la < lb ? -1 : 1;
  for (size_t i = 0; i < la; ++i) {
    // Compared as unsigned, so bytes above 127 sort the same whether char is signed or not.
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Part p fills only texts[p] or ints[p]. Keys built by hand for a search must use the same slots
// as the layout.
KrEtfKey KrEtfKeyOf(const void* row, const KrEtfKeyLayout& layout) {
  KrEtfKey k{};
  for (int p = 0; p < layout.parts; ++p) {
    const char* at = static_cast<const char*>(row) + layout.part[p].offset;
    if (layout.part[p].text)
      std::memcpy(k.texts[p], at, TextLen(at));
    else
      k.ints[p] = KR_ReadInt32At(row, size_t(layout.part[p].offset));
  }
  return k;
}

// The first part that differs decides. A negative result means the row sorts before the key.
int KrEtfCompareKey(const void* row, const KrEtfKey& key, const KrEtfKeyLayout& layout) {
  for (int p = 0; p < layout.parts; ++p) {
    int c;
    if (layout.part[p].text) {
      c = KrEtfCompareText(static_cast<const char*>(row) + layout.part[p].offset, key.texts[p]);
    } else {
      // Widened to 64 bits because the difference of two ints can overflow 32.
      const int64_t d = static_cast<int64_t>(KR_ReadInt32At(row, size_t(layout.part[p].offset))) - key.ints[p];
      c = d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    if (c) return c;
  }
  return 0;
}

// Each part is a text flag and a byte offset into the row, and the order of the parts is the sort
// order. The offsets have to follow the record layouts.
const KrEtfKeyLayout kKrEtfKeySnapshot = {1, {{1, 0}, {0, 0}, {0, 0}}};
const KrEtfKeyLayout kKrEtfKeyHolding = {1, {{1, 60}, {0, 0}, {0, 0}}};
const KrEtfKeyLayout kKrEtfKeyPlan = {1, {{1, 0}, {0, 0}, {0, 0}}};
const KrEtfKeyLayout kKrEtfKeySentOrder = {3, {{0, 0}, {1, 108}, {1, 176}}};
const KrEtfKeyLayout kKrEtfKeyOrderRow = {3, {{0, 262}, {1, 180}, {1, 92}}};
// The code is the last part of kKrEtfKeyOrderRow, so rows sorted by that layout must be sorted
// again with this one before a search by code.
const KrEtfKeyLayout kKrEtfKeyOrderRowCode = {1, {{1, 92}, {0, 0}, {0, 0}}};
const KrEtfKeyLayout kKrEtfKeyFillRow = {3, {{0, 286}, {1, 140}, {1, 92}}};
// The int is the second part here, so its value belongs in ints[1].
const KrEtfKeyLayout kKrEtfKeyFillRowCode = {2, {{1, 92}, {0, 278}, {0, 0}}};
const KrEtfKeyLayout kKrEtfKeyFillRowOrder = {3, {{0, 286}, {1, 180}, {1, 92}}};

void KrEtfSortRows(void* rows, int recSize, int lo, int hi, const KrEtfKeyLayout& layout) {
  // A range of one row or none is already sorted.
  if (!rows || recSize <= 0 || lo >= hi) return;
  std::vector<char> tmp(static_cast<size_t>(recSize));
  RawRows a{static_cast<char*>(rows), recSize, layout, tmp.data()};
  KrEtfQuickSort<RawRows, KrEtfKey>(a, lo, hi);
}

// Binary search over lo to hi, both included, so a full search passes count - 1 and an empty set
// gives -1. The rows must be sorted by the same layout. If several match, the one returned is not
// necessarily the first.
int KrEtfFindRow(const void* rows, int recSize, const KrEtfKey& key, int lo, int hi, const KrEtfKeyLayout& layout) {
  if (!rows) return -1;
  const char* base = static_cast<const char*>(rows);
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = KrEtfCompareKey(base + static_cast<size_t>(mid) * recSize, key, layout);
    if (c == 0) return mid;
    if (c > 0)  // the row is above the key
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

// sizeof does not evaluate r, so a null pointer gets as far as KrEtfFindRow, which returns -1.
int KrEtfFindHolding(const CKRStockAnsFun0302* r, const char* code, int lo, int hi) {
  KrEtfKey k = TextsKey(0, code, nullptr, nullptr);
  return KrEtfFindRow(r, sizeof *r, k, lo, hi, kKrEtfKeyHolding);
}

namespace {
// Keys whose first part is an int and the next two texts.
KrEtfKey DateKey(int date, const char* t1, const char* t2) {
  // The texts start at slot 1 because slot 0 of these layouts is the date. A null text stays empty
  // and matches only rows whose field is empty.
  KrEtfKey k{};
  k.ints[0] = date;
  if (t1) std::memcpy(k.texts[1], t1, TextLen(t1));
  if (t2) std::memcpy(k.texts[2], t2, TextLen(t2));
  return k;
}
}  // namespace

int KrEtfFindSentOrder(const __KR_ETFSentEntrust* r, int date, const char* contract, const char* code, int lo, int hi) {
  return KrEtfFindRow(r, sizeof *r, DateKey(date, contract, code), lo, hi, kKrEtfKeySentOrder);
}
int KrEtfFindOrderRow(const CKRStockAnsFun0303* r, int date, const char* contract, const char* code, int lo, int hi) {
  return KrEtfFindRow(r, sizeof *r, DateKey(date, contract, code), lo, hi, kKrEtfKeyOrderRow);
}
int KrEtfFindOrderRowByCode(const CKRStockAnsFun0303* r, const char* code, int lo, int hi) {
  return KrEtfFindRow(r, sizeof *r, TextsKey(0, code, nullptr, nullptr), lo, hi, kKrEtfKeyOrderRowCode);
}
// Looks up by the text at 140, while KrEtfFindFillRowByOrder uses the one at 180. One array can't
// be assumed sorted for both.
int KrEtfFindFillRow(const CKRStockAnsFun0306* r, int date, const char* fillNo, const char* code, int lo, int hi) {
  return KrEtfFindRow(r, sizeof *r, DateKey(date, fillNo, code), lo, hi, kKrEtfKeyFillRow);
}
int KrEtfFindFillRowByCode(const CKRStockAnsFun0306* r, const char* code, int side, int lo, int hi) {
  KrEtfKey k = TextsKey(0, code, nullptr, nullptr);
  // Fits the second part of kKrEtfKeyFillRowCode; TextsKey only sets the int of slot 0.
  k.ints[1] = side;
  return KrEtfFindRow(r, sizeof *r, k, lo, hi, kKrEtfKeyFillRowCode);
}
int KrEtfFindFillRowByOrder(const CKRStockAnsFun0306* r, int date, const char* contract, const char* code, int lo,
                            int hi) {
  return KrEtfFindRow(r, sizeof *r, DateKey(date, contract, code), lo, hi, kKrEtfKeyFillRowOrder);
}

namespace {
std::string Text23(const char* t) {
  return std::string(t, TextLen(t));
}
}  // namespace

// Compacts the array in place and keeps the order in which keys first appear. A later row with a
// known code and kind adds its quantity only with status '0'; otherwise it is dropped. Rows of 100
// and 200 with '0' and 300 with '1' leave one row of 300.
int KrEtfMergeFillsByCode(CKRStockAnsFun0306* rows, int& count) {
  if (!rows || count < 1) return -1;
  std::unordered_map<std::string, int> seen;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // kept never passes i, so writing a kept row can't overwrite one still to be read.
    const CKRStockAnsFun0306 r = rows[i];
    std::string key = Text23(r.szSecCode);
    // The kind always takes four raw bytes at the end, so code and kind can't run into each other
    // without a separator.
    key.append(reinterpret_cast<const char*>(&r.nKind), 4);
    auto it = seen.find(key);
    if (it == seen.end()) {
      seen.emplace(std::move(key), kept);
      rows[kept++] = r;
    } else if (r.cFillStatus == '0') {
      rows[it->second].cFillStatus = '0';
      rows[it->second].llFillQty += r.llFillQty;
    }
  }
  count = kept;
  return 0;
}

// Same compaction as KrEtfMergeFillsByCode, but keyed by order number, code and date, and each
// repeated row is added whatever its status.
int KrEtfMergeFillsByOrder(CKRStockAnsFun0306* rows, int& count) {
  if (!rows || count < 1) return -1;
  std::unordered_map<std::string, int> seen;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const CKRStockAnsFun0306 r = rows[i];
    std::string key = Text23(r.szOrderNo);
    // Two texts of varying length need a separator: without it "12" and "3" would make the same
    // key as "1" and "23".
    key += '\0';
    key += Text23(r.szSecCode);
    key.append(reinterpret_cast<const char*>(&r.nDate), 4);
    auto it = seen.find(key);
    if (it == seen.end()) {
      seen.emplace(std::move(key), kept);
      rows[kept++] = r;
    } else {
      CKRStockAnsFun0306& k = rows[it->second];
      k.llFillQty += r.llFillQty;
      k.llCancelledQty += r.llCancelledQty;  // the int64 at 326: the filled amount of these rows
      // A status other than '0' replaces the kept one and is not undone by a later '0'; among
      // several, the last wins.
      if (r.cFillStatus != '0') k.cFillStatus = r.cFillStatus;
    }
  }
  count = kept;
  return 0;
}

const char* KrEtfPriceTypeText(int t) {
  switch (t) {
    case 0:
      return "自动盘口";
    case 1:
      return "涨停价";
    case 2:
      return "跌停价";
    case 3:
      return "最新价";
    default:
      break;
  }
  // The index undoes the numbering of the types: 4 is the tenth ask, 13 the first, 14 the first
  // bid.
  if (t >= 4 && t <= 13) return kAsks[t - 4];
  if (t >= 14 && t <= 23) return kBids[t - 14];
  return "";
}

// Only the listed steps have a text; others, such as 6, give an empty string.
const char* KrEtfFloatText(int v) {
  switch (v) {
    case 0:
      return "不浮动";
    case 1:
      return "上浮1个单位";
    case 2:
      return "上浮2个单位";
    case 3:
      return "上浮3个单位";
    case 4:
      return "上浮4个单位";
    case 5:
      return "上浮5个单位";
    case 10:
      return "上浮10个单位";
    case 20:
      return "上浮20个单位";
    case -1:
      return "下浮1个单位";
    case -2:
      return "下浮2个单位";
    case -3:
      return "下浮3个单位";
    case -4:
      return "下浮4个单位";
    case -5:
      return "下浮5个单位";
    case -10:
      return "下浮10个单位";
    case -20:
      return "下浮20个单位";
    default:
      return "";
  }
}

std::string KrEtfLogLine(const __KR_ETFTradeLog& row) {
  // One byte longer than the fields, so both copies end in a zero even when a field is full.
  char cat[33] = {}, text[129] = {};
  std::memcpy(cat, row.szCategory, 32);
  std::memcpy(text, row.szText, 128);
  int h, m, s;
  const int ms = Hms(row.nTime, h, m, s);
  char buf[256];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d\t%02d:%02d:%02d.%03d\t%s\t%s\t", row.nDate / 10000,
                row.nDate / 100 % 100, row.nDate % 100, h, m, s, ms, cat, row.cResult == '0' ? "成功" : "失败");
  // The text is appended outside buf, so its length doesn't count against the 256 bytes.
  return std::string(buf) + text + "\r\n";
}

// Clears the whole field first, so nothing of a longer old text remains, and cuts to width - 1 to
// keep the final zero: "ABCDE" in a width of 4 becomes "ABC".
void KrEtfCopyText(char* field, size_t width, const char* text) {
  std::memset(field, 0, width);
  if (!text || width == 0) return;
  size_t n = 0;
  while (n + 1 < width && text[n]) ++n;
  std::memcpy(field, text, n);
}
