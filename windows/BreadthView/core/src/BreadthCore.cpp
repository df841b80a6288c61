// See KrBreadthCore.h.
#include "KrBreadthCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

#include "KrGbkText.h"
#include "KrMarketHead.h"
#include "KrQuoteBoardRows.h"

namespace krbreadth {

// Turns option records into the filter choices of the statistics window, those choices into a
// request, and the answer into one row. BuildLists groups the records by underlying,
// UnderlyingItems and MonthItems derive the combo texts from the groups, and FilterOptions
// collects the code records for the chosen texts. RequestHead and Types describe the request, and
// ApplyAnswer puts the returned values into the row whose filter texts FilterOptions has set.
// Lists holds pointers into the caller's array, which must therefore stay in place as long as the
// Lists is used.
const char kAll[] = "全部";
const char kCall[] = "认购";
const char kPut[] = "认沽";

// strnlen stops at the width, so a field filled to its last byte without a terminator is read
// whole and not beyond.
std::string Field(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

void CopyField(char* field, size_t width, const std::string& text, bool terminated) {
  std::memset(field, 0, width);
  if (!width) return;
  // The memset has already supplied the terminator and the padding, so the copy may stop short
  // when a character would not fit whole.
  std::memcpy(field, text.data(), KrGbkFitLength(text, terminated ? width - 1 : width));
}

std::string MonthOf(const KRMD_struOptionBasicInfo& r) { return krtboard::MonthOf(r); }

Lists BuildLists(const KRMD_struOptionBasicInfo* basics, int count) {
  Lists l;
  std::map<std::string, std::set<std::string>> months;
  for (int i = 0; basics && i < count; ++i) {
    const std::string name = Field(basics[i].szUnderlyingName, sizeof basics[i].szUnderlyingName);
    // Points into basics, in the array's order; FilterOptions sends the options in this order.
    l.options[name].push_back(&basics[i]);
    const std::string m = MonthOf(basics[i]);
    if (!m.empty()) months[name].insert(m);
  }
  for (const auto& e : l.options) {
    l.underlyings.push_back(e.first);  // a std::map orders by bytes
    // The set has sorted the months and dropped repeats. A name whose records gave no month gets
    // an empty list.
    l.months[e.first].assign(months[e.first].begin(), months[e.first].end());
  }
  return l;
}

std::vector<std::string> UnderlyingItems(const Lists& l, std::string* chosen) {
  std::vector<std::string> items = l.underlyings;
  items.push_back(kAll);
  if (chosen) *chosen = std::find(items.begin(), items.end(), "50ETF") != items.end() ? "50ETF" : kAll;
  return items;
}

// The "全部" item goes in last whatever was found, so the result has at least one item, even for an
// unknown underlying.
std::vector<std::string> MonthItems(const Lists& l, const std::string& underlying) {
  std::set<std::string> months;
  if (underlying == kAll) {
    for (const auto& e : l.months) months.insert(e.second.begin(), e.second.end());
  } else {
    auto it = l.months.find(underlying);
    if (it != l.months.end()) months.insert(it->second.begin(), it->second.end());
  }
  std::vector<std::string> items(months.begin(), months.end());
  items.push_back(kAll);
  return items;
}

std::vector<std::string> SideItems() { return {kCall, kPut, kAll}; }

std::vector<char> FilterOptions(const Lists& l, const KRMD_struOptionBasicInfo* basics, int basicCount,
                                const char* codes, int codeCount, const std::string& underlying,
                                const std::string& month, const std::string& side, KR_MaketStatisticRow& row) {
  std::vector<char> out;
  // Returns before the row is touched: without basics it keeps its earlier texts.
  if (!basics || basicCount <= 0) return out;
  const bool allUnderlyings = underlying.empty() || underlying == kAll;
  const bool allMonths = month.empty() || month == kAll;
  const bool allSides = side.empty() || side == kAll;
  std::vector<const KRMD_struOptionBasicInfo*> kept;
  if (allUnderlyings) {
    for (int i = 0; i < basicCount; ++i) kept.push_back(&basics[i]);
    CopyField(row.szUnderlying, sizeof row.szUnderlying, "");
  } else {
    auto it = l.options.find(underlying);
    if (it != l.options.end()) kept = it->second;
    CopyField(row.szUnderlying, sizeof row.szUnderlying, underlying);
  }
  if (!allMonths)
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const KRMD_struOptionBasicInfo* r) { return MonthOf(*r) != month; }),
               kept.end());
  // The row's month has four bytes and no terminator: "2612" fills it, so it must be read by
  // width.
  CopyField(row.szMonth, sizeof row.szMonth, allMonths ? "" : month, false);
  if (!allSides) {
    // A text that is neither word gives flag 0, which matches just records whose own flag byte is
    // 0.
    const char flag = side == kCall ? 'C' : side == kPut ? 'P' : 0;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const KRMD_struOptionBasicInfo* r) { return r->cCallOrPut != flag; }),
               kept.end());
  }
  CopyField(row.szSide, sizeof row.szSide, allSides ? "" : side);
  std::unordered_map<std::string, const char*> byCode;
  for (int i = 0; codes && i < codeCount; ++i) {
    const char* c = codes + size_t(i) * kCodeBytes;
    // emplace keeps the first record when a code occurs twice.
    byCode.emplace(Field(c, 16), c);
  }
  // One slot for each kept option, zeroed beforehand. With 1001, 1002 and 1003 kept and no code
  // record for 1003, the group is 3 * 76 = 228 bytes and its last 76 stay zero.
  out.assign(kept.size() * kCodeBytes, 0);
  for (size_t i = 0; i < kept.size(); ++i) {
    auto it = byCode.find(Field(kept[i]->szOptionCode, sizeof kept[i]->szOptionCode));
    if (it != byCode.end()) std::memcpy(&out[i * kCodeBytes], it->second, kCodeBytes);
  }
  return out;
}

bool ApplyAnswer(const char* rows, int count, int rowSize, size_t bytes, KR_MaketStatisticRow& row) {
  // Everything is checked before the first write, so a refused answer leaves the row as it was. 72
  // bytes hold at most six rows of 12.
  if (!rows || count < 0 || rowSize != kValueBytes || size_t(count) * kValueBytes > bytes) return false;
  for (int i = 0; i < count; ++i) {
    KR_MaketStatisticValue v;
    // Copied out because the rows need not be aligned for the struct.
    std::memcpy(&v, rows + size_t(i) * kValueBytes, sizeof v);
    switch (v.nType) {
      case 0: row.iBidVolume = v.iValue; break;
      case 1: row.iAskVolume = v.iValue; break;
      case 2: row.iOpenInterest = v.iValue; break;
      case 3: row.iVolume = v.iValue; break;
      case 4: row.iInterestChange = v.iValue; break;
      // Unknown types are passed over, and a type absent from the answer keeps the row's earlier
      // value.
      default: break;
    }
  }
  return true;
}

__KR_ReqHead_Normal RequestHead(int n, int32_t wnd, int date, int time) {
  // Two groups: n code records, then the five type numbers. The 5 must agree with the length of
  // Types().
  const int counts[2] = {n, 5}, sizes[2] = {kCodeBytes, 4};
  return KrMarketHead(1310, counts, 2, sizes, 2, 2, 0, KR_MARKET_ANSWER_MSG, wnd, date, time);
}

std::vector<int32_t> Types() { return {0, 1, 2, 3, 4}; }

std::vector<KRGRIDCTRL_HEAD> Heads() {
  using krtboard::Head;
  // The third and fourth numbers are offset and size in KR_MaketStatisticRow and must follow its
  // layout. The columns are not in storage order: 委买量 lies at 54, 总量 at 30.
  return {Head("序号", 31000, 0, 0, 0, 48, 8997, 1),   Head("标的名称", 31006, 0, 16, 0, 75, 8997, 5),
          Head("月份", 31006, 16, 4, 0, 68, 8997, 5),  Head("购/沽", 31006, 20, 10, 0, 59, 8997, 5),
          Head("委买量", 31007, 54, 8, 0, 68, 2, 3),   Head("委卖量", 31007, 62, 8, 0, 68, 14, 3),
          Head("持仓量", 31007, 46, 8, 0, 68, 9, 3),   Head("总量", 31007, 30, 8, 0, 68, 10, 3),
          Head("仓差", 31007, 38, 8, 0, 68, 12, 3)};
}

KR_MaketStatisticSaveData SaveRecord(const std::string& underlying, const std::string& month, const std::string& side) {
  KR_MaketStatisticSaveData r;
  CopyField(r.szUnderlying, sizeof r.szUnderlying, underlying);
  CopyField(r.szMonth, sizeof r.szMonth, month);
  CopyField(r.szSide, sizeof r.szSide, side);
  return r;
}

bool ReadRecord(const char* bytes, size_t size, KR_MaketStatisticSaveData& out) {
  // A longer input is accepted and its tail ignored; a shorter one leaves out unchanged.
  if (!bytes || size < sizeof out) return false;
  KR_MaketStatisticSaveData raw;
  std::memcpy(&raw, bytes, sizeof raw);
  // A text that fills its field loses what does not fit with its terminator, never half a character.
  out = SaveRecord(Field(raw.szUnderlying, sizeof raw.szUnderlying), Field(raw.szMonth, sizeof raw.szMonth),
                   Field(raw.szSide, sizeof raw.szSide));
  return true;
}

}  // namespace krbreadth
