// The market statistics window's rules without windows: the underlying, month and call/put lists from the
// option basic information, the options a filter choice sends (their 76-byte code records), the request
// head of kind 1310, the answer's 12-byte rows written into the 70-byte statistics row, the nine column
// heads and the 36-byte saved filter record. Portable (no Windows header); BreadthView calls it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrHeads.h"
#include "KrLayoutRecords.h"

#pragma pack(push, 1)
// The statistics row, the grid's only data row.
struct KR_MaketStatisticRow {
  char szUnderlying[16];  // empty for "全部"
  char szMonth[4];        // YYMM, not terminated when full; empty for "全部"
  char szSide[10];        // "认购" or "认沽"; empty for "全部"
  int64_t iVolume;        // 30, type 3
  int64_t iInterestChange;  // 38, type 4
  int64_t iOpenInterest;  // 46, type 2
  int64_t iBidVolume;     // 54, type 0
  int64_t iAskVolume;     // 62, type 1
};
// The saved filter record: the three combos' texts, zero-terminated and zero-filled.
struct KR_MaketStatisticSaveData {
  char szUnderlying[16];
  char szMonth[10];
  char szSide[10];
};
// One row of a 1310 answer.
struct KR_MaketStatisticValue {
  int32_t nType;
  int64_t iValue;
};
#pragma pack(pop)
static_assert(sizeof(KR_MaketStatisticRow) == 70 && offsetof(KR_MaketStatisticRow, iVolume) == 30 &&
                  offsetof(KR_MaketStatisticRow, iInterestChange) == 38 &&
                  offsetof(KR_MaketStatisticRow, iOpenInterest) == 46 && offsetof(KR_MaketStatisticRow, iBidVolume) == 54 &&
                  offsetof(KR_MaketStatisticRow, iAskVolume) == 62,
              "statistics row");
static_assert(sizeof(KR_MaketStatisticSaveData) == 36 && offsetof(KR_MaketStatisticSaveData, szMonth) == 16 &&
                  offsetof(KR_MaketStatisticSaveData, szSide) == 26,
              "saved filters");
static_assert(sizeof(KR_MaketStatisticValue) == 12, "statistics value");

namespace krbreadth {

extern const char kAll[];   // "全部"
extern const char kCall[];  // "认购"
extern const char kPut[];   // "认沽"
enum { kCodeBytes = 76, kRowSize = 70, kValueBytes = 12 };

// The lists of the basic information: underlying names ascending by bytes, each one's records in list order
// and its distinct months (YYMM) ascending.
struct Lists {
  std::vector<std::string> underlyings;
  std::map<std::string, std::vector<const KRMD_struOptionBasicInfo*>> options;
  std::map<std::string, std::vector<std::string>> months;
};
Lists BuildLists(const KRMD_struOptionBasicInfo* basics, int count);
std::string MonthOf(const KRMD_struOptionBasicInfo& r);

// The underlying combo's items (names then "全部") and the one chosen: "50ETF" when listed, else "全部".
std::vector<std::string> UnderlyingItems(const Lists& l, std::string* chosen);
// The month combo's items for an underlying: its months (or the union of all for "全部"), then "全部".
std::vector<std::string> MonthItems(const Lists& l, const std::string& underlying);
// The call/put combo's items.
std::vector<std::string> SideItems();

// The code records (76 bytes each) of the options a choice keeps, in list order; a code missing from the code
// list gives a zero record. The row's three text fields follow the choice ("全部" or empty: cleared; texts
// cut to their field less a terminator, before a split GBK character).
std::vector<char> FilterOptions(const Lists& l, const KRMD_struOptionBasicInfo* basics, int basicCount,
                                const char* codes, int codeCount, const std::string& underlying,
                                const std::string& month, const std::string& side, KR_MaketStatisticRow& row);

// Writes each 12-byte row's value into the field of its type (0-4; others skipped). False (row unchanged)
// when the rows are not 12 bytes or the count does not fit the bytes given.
bool ApplyAnswer(const char* rows, int count, int rowSize, size_t bytes, KR_MaketStatisticRow& row);

// The request head: groups 2, counts {n, 5}, sizes {76, 4}, answer 1925, the window, date and time.
__KR_ReqHead_Normal RequestHead(int n, int32_t wnd, int date, int time);
// The second group: the five statistic types.
std::vector<int32_t> Types();

// The nine column heads over the statistics row.
std::vector<KRGRIDCTRL_HEAD> Heads();

// The saved record of three texts (cut as above) and its reading: false for fewer than 36 bytes.
KR_MaketStatisticSaveData SaveRecord(const std::string& underlying, const std::string& month, const std::string& side);
bool ReadRecord(const char* bytes, size_t size, KR_MaketStatisticSaveData& out);

// Copies text into a field of width bytes: at most width - 1 (or width when the field needs no terminator)
// bytes, never ending inside a two-byte GBK character; the rest zero.
void CopyField(char* field, size_t width, const std::string& text, bool terminated = true);
std::string Field(const char* field, size_t width);

}  // namespace krbreadth
