// The contract list window's rules without windows: the 140122 request row, the dates and unit that the
// option basic information (1032) gives the contract rows, the filter bar's choices and cascade, and the
// filter over the rows. The window (ContractBoard) only moves rows and selections between the data layers,
// its controls and these functions. Portable: tested natively under the sanitizers and fuzzed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krcontract {

// Rows and fields (byte offsets of the 285-byte 140122 answer row and the 220-byte 1032 record).
enum {
  kRowSize = 285,
  kRequestSize = 314,
  kBasicInfoSize = 220,
  kLoginSize = 220,
  kCodeAt = 20,          // the option trade code, 24 characters
  kCodeLength = 24,
  kMonthAt = 27,         // the expiry month inside the trade code, 4 characters
  kFlagAt = 31,          // the adjustment flag after the month
  kCallPutAt = 84,       // '0' call, '1' put
  kUnderlyingAt = 109,   // the underlying as the list shows it, 24 characters
  kUnderlyingLength = 24,
  kUnderlyingCompare = 40,
  kUnitAt = 175,
  kDeliveryAt = 183,     // 行权交割日
  kLastTradeAt = 187,    // 最后交易日
  kExpireAt = 191,       // 到期日
  kExerciseAt = 195,     // 行权日
};

// The texts of the filter bar (GBK).
extern const char* const kAll;   // "全部"
extern const char* const kCall;  // "认购"
extern const char* const kPut;   // "认沽"

// The 140122 request row: the first 220 bytes of the option server's login answer row (login may be null:
// zeros), then 5 as the 32-bit value at byte 220, zeros after.
std::vector<char> ContractRequest(const char* login220);

// Gives every contract row (count rows of 285 bytes) the dates and unit of its basic information: the four
// dates are cleared, then the first record (of infoCount 220-byte records) whose trade code (24 characters at
// record byte 16) equals the row's (24 characters at row byte 20) gives 到期日 (record 122), 最后交易日 (110),
// 行权交割日 (118), 行权日 (114) and the low 32 bits of its contract unit (94). Unmatched rows keep the dates 0
// and their own unit.
void FillFromBasicInfo(char* rows, int count, const char* infos, int infoCount);

// The filter bar's choices found in the rows: in order of first appearance, without repeats, never cleared.
struct FilterChoices {
  std::vector<std::string> underlyings;  // the text at byte 109 (24 characters)
  std::vector<char> flags;               // byte 31
  std::vector<std::string> months;       // the 4 characters at byte 27
};
// Adds what the rows have that the choices lack.
void AddChoices(FilterChoices& choices, const char* rows, int count);
// The items of a list as the bar shows them: "全部" first, then the choices (a flag as "%c").
std::vector<std::string> UnderlyingItems(const FilterChoices& c);
std::vector<std::string> FlagItems(const FilterChoices& c);
std::vector<std::string> MonthItems(const FilterChoices& c);
// The call-or-put list's fixed items.
std::vector<std::string> CallPutItems();

// The filter bar's lists, in order: underlying (control 10000), call or put (10001), flag (10002), month
// (10003).
enum { kListCount = 4, kFirstListId = 10000 };
// The lists that go back to their first item when list `changed` (0-3) changes: every list after it.
std::vector<int> ListsResetBy(int changed);

// What the rows are narrowed by. A blank character or "全部" lets every row pass that step.
struct Filter {
  std::string underlying;  // "全部" or an underlying text
  char callPut = ' ';      // '0', '1' or a blank
  char flag = ' ';         // a flag character or a blank
  std::string month;       // "全部" or a month text
  Filter();
};
// The filter read from the lists: the selected texts of lists 0, 2 and 3 and the selection index of the
// call-or-put list (1 "认购" -> '0', 2 "认沽" -> '1', else a blank).
Filter ReadFilter(const std::string& underlying, int callPutIndex, const std::string& flag, const std::string& month);

// The rows that pass, in their order: the underlying (compared over at most 40 characters of the row's field),
// byte 84, byte 31, then the 4 characters at byte 27 equal to the month text exactly.
std::vector<char> ApplyFilter(const char* rows, int count, const Filter& filter);

// The option code handed to the ladder: the text in a cleared 24-byte buffer, at most 23 characters.
void LadderCode(const std::string& code, char out[24]);

}  // namespace krcontract
