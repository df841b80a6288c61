// The row helpers of the ETF positions: millisecond differences of two times of day, the batch reference
// that marks every request, the key order of the row sets (an int key by difference, a text key by its
// length first and then byte-wise as unsigned characters), their sorts and binary searches, and the two
// merges of fill rows. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "KrEtfRecords.h"

// Milliseconds from `earlier` to `later`, both hhmmssmmm; negative when later is before earlier.
int KrEtfDiffMillis(int earlier, int later);

// The library-wide batch counter: starts at 1; each Next() increments first and wraps to 1 after 200.
class KrEtfBatchCounter {
 public:
  uint8_t Next();
  void Reset(uint8_t value = 1);

 private:
  std::mutex mx_;
  uint8_t value_ = 1;
};

struct KrEtfClockParts {
  int year, month, day, hour, minute, second, millis, weekday;  // weekday 0 Sunday
};
// Fills the 24-byte reference: "KRETF", the time bytes (each kept in 1..255), the counter, the kind
// character, zeros. -1 when buffer is null, else 0.
int KrEtfFillBatchReference(char* buffer, const KrEtfClockParts& t, uint8_t counter, char kind);

// ---- keys -----------------------------------------------------------------------------------------
// A key is up to three parts, each an int32 or a text at an offset of the row.
struct KrEtfKeyLayout {
  int parts;
  struct Part {
    char text;  // 1 text, 0 int32
    int offset;
  } part[3];
};
struct KrEtfKey {
  int32_t ints[3];
  char texts[3][24];  // at most 23 characters
};
// Text order: the shorter text is smaller; equal lengths compare byte-wise as unsigned characters.
// Texts are read up to their zero, at most 23 characters.
int KrEtfCompareText(const char* a, const char* b);
KrEtfKey KrEtfKeyOf(const void* row, const KrEtfKeyLayout& layout);
int KrEtfCompareKey(const void* row, const KrEtfKey& key, const KrEtfKeyLayout& layout);

// The key sets of the rows the positions keep.
extern const KrEtfKeyLayout kKrEtfKeySnapshot;      // 1101 snapshot: code at 0
extern const KrEtfKeyLayout kKrEtfKeyHolding;       // 110302: code at 60
extern const KrEtfKeyLayout kKrEtfKeyPlan;          // plan: code at 0
extern const KrEtfKeyLayout kKrEtfKeySentOrder;     // sent order: date 0, contract 108, code 176
extern const KrEtfKeyLayout kKrEtfKeyOrderRow;      // 110303/110304: date 262, contract 180, code 92
extern const KrEtfKeyLayout kKrEtfKeyOrderRowCode;  // code 92
extern const KrEtfKeyLayout kKrEtfKeyFillRow;       // 110306: order date 286, fill number 140, code 92
extern const KrEtfKeyLayout kKrEtfKeyFillRowCode;   // code 92, side 278
extern const KrEtfKeyLayout kKrEtfKeyFillRowOrder;  // order date 286, contract 180, code 92

// Sorts rows lo..hi (records of recSize bytes) in place by the key: a quicksort that partitions around
// the median of the first, middle and last rows' keys, sorts the smaller part by recursion and the
// larger by the loop (the stack stays below log2(n) frames), and hands a range that partitions badly
// more than 2 log2(n) times to a heapsort, so no input costs more than O(n log n). Keys are unique in
// every set the positions sort, so the order is the key order whatever the pivots.
void KrEtfSortRows(void* rows, int recSize, int lo, int hi, const KrEtfKeyLayout& layout);
// Index of the row lo..hi whose key equals key (rows sorted by layout), or -1 (also for null rows).
int KrEtfFindRow(const void* rows, int recSize, const KrEtfKey& key, int lo, int hi, const KrEtfKeyLayout& layout);

// The same sort over any array through an accessor with Compare(i, key), Swap(i, j) and KeyAt(i) (for
// the plan records that own their pieces).
template <class Acc, class Key>
void KrEtfHeapSort(Acc& a, int lo, int hi) {
  const int n = hi - lo + 1;
  auto less = [&](int i, int j) { return a.Compare(lo + i, a.KeyAt(lo + j)) < 0; };
  auto sift = [&](int root, int end) {
    for (;;) {
      int c = 2 * root + 1;
      if (c >= end) return;
      if (c + 1 < end && less(c, c + 1)) ++c;
      if (!less(root, c)) return;
      a.Swap(lo + root, lo + c);
      root = c;
    }
  };
  for (int i = n / 2 - 1; i >= 0; --i) sift(i, n);
  for (int end = n - 1; end > 0; --end) {
    a.Swap(lo, lo + end);
    sift(0, end);
  }
}

template <class Acc, class Key>
void KrEtfQuickSortDepth(Acc& a, int lo, int hi, int budget) {
  while (lo < hi) {
    if (budget-- <= 0) {
      KrEtfHeapSort<Acc, Key>(a, lo, hi);
      return;
    }
    const int mid = lo + (hi - lo) / 2;
    int m = mid;  // the median of lo, mid and hi
    if (hi - lo >= 2) {
      const bool loMid = a.Compare(lo, a.KeyAt(mid)) < 0;
      const bool midHi = a.Compare(mid, a.KeyAt(hi)) < 0;
      const bool loHi = a.Compare(lo, a.KeyAt(hi)) < 0;
      if (loMid == midHi)
        m = mid;
      else if (loMid != loHi)
        m = lo;
      else
        m = hi;
    }
    const Key pivot = a.KeyAt(m);
    int i = lo, j = hi;
    while (i <= j) {
      while (i < hi && a.Compare(i, pivot) < 0) ++i;
      while (j > lo && a.Compare(j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) a.Swap(i, j);
        ++i;
        --j;
      }
    }
    if (j - lo < hi - i) {
      if (lo < j) KrEtfQuickSortDepth<Acc, Key>(a, lo, j, budget);
      lo = i;
    } else {
      if (i < hi) KrEtfQuickSortDepth<Acc, Key>(a, i, hi, budget);
      hi = j;
    }
  }
}

template <class Acc, class Key>
void KrEtfQuickSort(Acc& a, int lo, int hi) {
  int budget = 0;
  for (int n = hi - lo + 1; n > 1; n >>= 1) budget += 2;
  KrEtfQuickSortDepth<Acc, Key>(a, lo, hi, budget);
}

// ---- typed forms ----------------------------------------------------------------------------------
inline void KrEtfSortHoldings(CKRStockAnsFun0302* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeyHolding);
}
int KrEtfFindHolding(const CKRStockAnsFun0302* r, const char* code, int lo, int hi);
inline void KrEtfSortSentOrders(__KR_ETFSentEntrust* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeySentOrder);
}
int KrEtfFindSentOrder(const __KR_ETFSentEntrust* r, int date, const char* contract, const char* code, int lo, int hi);
inline void KrEtfSortOrderRows(CKRStockAnsFun0303* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeyOrderRow);
}
int KrEtfFindOrderRow(const CKRStockAnsFun0303* r, int date, const char* contract, const char* code, int lo, int hi);
inline void KrEtfSortOrderRowsByCode(CKRStockAnsFun0303* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeyOrderRowCode);
}
int KrEtfFindOrderRowByCode(const CKRStockAnsFun0303* r, const char* code, int lo, int hi);
inline void KrEtfSortFillRows(CKRStockAnsFun0306* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeyFillRow);
}
int KrEtfFindFillRow(const CKRStockAnsFun0306* r, int date, const char* fillNo, const char* code, int lo, int hi);
inline void KrEtfSortFillRowsByCode(CKRStockAnsFun0306* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeyFillRowCode);
}
int KrEtfFindFillRowByCode(const CKRStockAnsFun0306* r, const char* code, int side, int lo, int hi);
inline void KrEtfSortFillRowsByOrder(CKRStockAnsFun0306* r, int lo, int hi) {
  KrEtfSortRows(r, sizeof *r, lo, hi, kKrEtfKeyFillRowOrder);
}
inline void KrEtfSortFillRowsByOrder(CKRStockAnsFun0306* r, int count) {
  if (r && count > 1) KrEtfSortFillRowsByOrder(r, 0, count - 1);
}
int KrEtfFindFillRowByOrder(const CKRStockAnsFun0306* r, int date, const char* contract, const char* code, int lo,
                            int hi);

// Merges fill rows of one key (kept in place: the first row of each key, later keys moved up behind).
// ByCode: key code and side; a later row adds its quantity only when its status is '0' (and the kept
// row's status becomes '0'); other rows of the key are dropped. ByOrder: key contract number, code and
// order date; a later row adds its quantity and its amount, and a status other than '0' is taken over.
// -1 for null rows or count below 1; else 0 with count set to the merged rows.
int KrEtfMergeFillsByCode(CKRStockAnsFun0306* rows, int& count);
int KrEtfMergeFillsByOrder(CKRStockAnsFun0306* rows, int& count);

// ---- texts ----------------------------------------------------------------------------------------
// Texts of the price setting's values ("" outside the table).
const char* KrEtfPriceTypeText(int priceType);
const char* KrEtfFloatText(int ticks);
// The log file line of a row: "yyyy-mm-dd\thh:mm:ss.mmm\tcategory\t成功|失败\ttext\r\n".
std::string KrEtfLogLine(const __KR_ETFTradeLog& row);
// Copies at most width - 1 characters of text into a field of that width, zero-filled.
void KrEtfCopyText(char* field, size_t width, const char* text);
