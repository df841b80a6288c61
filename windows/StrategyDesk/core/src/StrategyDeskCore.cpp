// The strategy window's rules over plain records.
#include "KrStrategyDeskCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrMarketHead.h"

namespace krstrategy {

// strnlen bounds the read: a field filled to its last byte has no terminator and still gives
// exactly n characters.
std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The trade code starts at record byte 16, so byte 23 is its eighth character: "510050C2612M02500"
// gives "2612".
std::string MonthOf(const KRMD_struOptionBasicInfo& b) {
  const char* p = reinterpret_cast<const char*>(&b) + 23;
  return Field(p, 4);
}

namespace {
// A linear search keeps the data order, which a sorted set would lose.
void AddOnce(std::vector<std::string>& list, const std::string& s) {
  if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
}
std::string UnderlyingOf(const KRMD_struOptionBasicInfo& b) {
  return Field(b.szUnderlyingName, sizeof b.szUnderlyingName);
}
// Compares up to the first zero, so bytes left behind a terminator do not count.
bool SameField(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; }
}  // namespace

std::vector<std::string> Underlyings(const KRMD_struOptionBasicInfo* b, int n) {
  std::vector<std::string> out;
  // The pointer is tested in the loop condition, so null with a positive count gives an empty
  // list.
  for (int i = 0; b && i < n; ++i) AddOnce(out, UnderlyingOf(b[i]));
  return out;
}

std::vector<std::string> Months(const KRMD_struOptionBasicInfo* b, int n) {
  std::vector<std::string> out;
  for (int i = 0; b && i < n; ++i) AddOnce(out, MonthOf(b[i]));
  return out;
}

std::vector<CKRDCM_struOptionMarketCode> UnderlyingCodes(const CKRDCM_struOptionMarketCode* codes, int n,
                                                         const std::string& underlying) {
  std::vector<CKRDCM_struOptionMarketCode> out;
  // Every string contains the empty string, so without this return an empty name would select all
  // the codes.
  if (underlying.empty()) return out;
  for (int i = 0; codes && i < n; ++i)
    if (Field(codes[i].szName, sizeof codes[i].szName).find(underlying) != std::string::npos) out.push_back(codes[i]);
  return out;
}

std::vector<KRMD_struOptionBasicInfo> CodeTable(const KRMD_struOptionBasicInfo* b, int n,
                                                const std::string& underlying, const std::string& month) {
  std::vector<KRMD_struOptionBasicInfo> out;
  for (int i = 0; b && i < n; ++i)
    if (UnderlyingOf(b[i]) == underlying && MonthOf(b[i]) == month) out.push_back(b[i]);
  return out;
}

std::vector<CKRDCM_struOptionMarketCode> QuoteList(const CKRDCM_struOptionMarketCode* codes, int nCodes,
                                                  const KRMD_struOptionBasicInfo* table, int nTable) {
  std::vector<CKRDCM_struOptionMarketCode> out;
  // The table drives the outer loop, so the quotes come out in table order. A table record without
  // a match adds nothing, so an index into the result is not an index into the table.
  for (int t = 0; table && t < nTable; ++t)
    for (int c = 0; codes && c < nCodes; ++c)
      if (SameField(codes[c].szTradeCode, table[t].szTradeCode, sizeof codes[c].szTradeCode) ||
          SameField(codes[c].szOptionCode, table[t].szOptionCode, sizeof codes[c].szOptionCode)) {
        out.push_back(codes[c]);
        // Stops at the first match, so each table record adds one code record at most.
        break;
      }
  return out;
}

__KR_ReqHead_Normal QuoteHead(int kind, int count, int32_t wnd, int date, int time) {
  return KrMarketHeadOne(kind, count, kCodeSize, wnd, date, time);
}

std::vector<KRMD_struOptionBasicInfo> LegsOfRow(const KR_struPolicyCode* rows, int nRows, int r,
                                                const KRMD_struOptionBasicInfo* b, int n,
                                                const std::string& underlying, const std::string& month) {
  std::vector<KRMD_struOptionBasicInfo> out;
  if (!b || n <= 0) return out;
  // Without rows the index r is not looked at, and the selection alone decides.
  if (!rows || nRows <= 0) {
    for (int i = 0; i < n; ++i)
      if (UnderlyingOf(b[i]) == underlying && MonthOf(b[i]) == month) {
        out.push_back(b[i]);
        break;
      }
    return out;
  }
  // From here on the row's own codes decide; the underlying and month passed in play no part.
  if (r < 0 || r >= nRows) return out;
  const KR_struPolicyCode& row = rows[r];
  const std::string code1 = Field(row.arrLeg[0].szTradeCode, sizeof row.arrLeg[0].szTradeCode);
  const std::string code2 = Field(row.arrLeg[1].szTradeCode, sizeof row.arrLeg[1].szTradeCode);
  // Characters 7 to 10 of the trade code are the month. A code shorter than 11 characters gives an
  // empty month instead of making substr throw or return a part.
  const std::string month1 = code1.size() >= 11 ? code1.substr(7, 4) : std::string();
  const std::string month2 = code2.size() >= 11 ? code2.substr(7, 4) : std::string();
  // The size test ends the scan at two records, so duplicates in the data cannot yield a third
  // leg.
  for (int i = 0; i < n && out.size() < 2; ++i) {
    const std::string code = Field(b[i].szTradeCode, sizeof b[i].szTradeCode);
    // The record's own month; inside the loop it hides the parameter of the same name.
    const std::string month = MonthOf(b[i]);
    if ((!code1.empty() && code == code1 && month == month1) || (!code2.empty() && code == code2 && month == month2))
      out.push_back(b[i]);
  }
  return out;
}

bool IsTwoLegKind(int kind) { return kind >= 5 && kind <= 8; }
int RowHeightOf(int kind) { return IsTwoLegKind(kind) ? 50 : 28; }

namespace {
std::string Money(const char* lead, double v) {
  char buf[96];
  // The marker is compared exactly, so a value just below it is printed as a number.
  if (v == KR_POLICY_UNLIMITED)
    std::snprintf(buf, sizeof buf, "%s无限", lead);
  else
    std::snprintf(buf, sizeof buf, "%s%.2f", lead, v);
  return buf;
}
}  // namespace

std::string GainText(double v) { return Money("》最大获利: ", v); }
std::string LossText(double v) { return Money("》最大亏损: ", v); }

std::string LimitText(double v) {
  if (v == KR_POLICY_UNLIMITED) return "∞";
  if (v == -KR_POLICY_UNLIMITED) return "-∞";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

double GreekFigure(const KR_struPolicyCode& row, int col) {
  if (col < 9 || col > 13) return 0;
  const int g = col - 9;
  // The values lie in pairs, one per leg: column 11 gives g = 2 and adds elements 4 and 5, so 0.01
  // and 0.02 at quantity 3 make 0.09.
  return (row.arrdGreeks[2 * g] + row.arrdGreeks[2 * g + 1]) * static_cast<double>(row.iQuantity);
}

std::pair<std::string, std::string> TwoLines(const KR_struPolicyCode& row, int col) {
  if (col == 2)
    return {Field(row.arrLeg[0].szName, sizeof row.arrLeg[0].szName),
            Field(row.arrLeg[1].szName, sizeof row.arrLeg[1].szName)};
  char a[32], b[32];
  // Prices are held in ten-thousandths: 1234 prints as "0.1234".
  std::snprintf(a, sizeof a, "%.4f", row.arrLeg[0].nLastPrice / 10000.0);
  std::snprintf(b, sizeof b, "%.4f", row.arrLeg[1].nLastPrice / 10000.0);
  return {a, b};
}

int OrderCodeOf(int kind, int keep) {
  switch (kind) {
    case 1: case 3: case 7: case 8: return 6;
    case 2: case 4: case 5: case 6: return 7;
    default: return keep;
  }
}

int LegCountOf(int kind) { return IsTwoLegKind(kind) ? 2 : 1; }

Confirmation ConfirmTexts(int kind, const KR_struPolicyCode& row) {
  Confirmation c;
  // The fallback 0 can never equal 7, so only the selling kinds take the first text.
  c.action = OrderCodeOf(kind, 0) == 7 ? "卖出开仓" : "买入开仓";
  char line[256];
  // The cast makes the argument match %lld, which a variadic call does not check.
  const long long qty = static_cast<long long>(row.iQuantity);
  std::snprintf(line, sizeof line, "%s   %s   单位: %lld",
                Field(row.arrLeg[0].szOptionCode, sizeof row.arrLeg[0].szOptionCode).c_str(),
                Field(row.arrLeg[0].szName, sizeof row.arrLeg[0].szName).c_str(), qty);
  c.first = line;
  if (IsTwoLegKind(kind)) {
    std::snprintf(line, sizeof line, "%s   %s   单位: %lld",
                  Field(row.arrLeg[1].szOptionCode, sizeof row.arrLeg[1].szOptionCode).c_str(),
                  Field(row.arrLeg[1].szName, sizeof row.arrLeg[1].szName).c_str(), qty);
    c.second = line;
  }
  return c;
}

// The second leg lies 153 bytes after the first: names at 0 and 153, codes at 36 and 189.
void OrderLegs(const KR_struPolicyCode& row, __KR_BasketStock legs[2]) {
  const char* r = reinterpret_cast<const char*>(&row);
  for (int i = 0; i < 2; ++i) {
    std::memset(&legs[i], 0, sizeof legs[i]);
    std::memcpy(legs[i].szCode, r + (i == 0 ? 36 : 189), sizeof legs[i].szCode);
    // The length is that of the target field, which is wider than the row's name, so the copy runs
    // on into the code behind it. The raw row pointer is used for that reason.
    std::memcpy(legs[i].szName, r + (i == 0 ? 0 : 153), sizeof legs[i].szName);
    legs[i].nMarket = row.nMarketType;
    legs[i].nUnitQty = 1;
  }
}

MonitorEntry MakeEntry(const krcombo::MonitorSettings& s, const KR_struPolicyCode* row, int64_t strategyId) {
  MonitorEntry e;
  // Clears the second code as well, which stays empty when there is no row.
  std::memset(&e, 0, sizeof e);
  char code[32] = {};
  if (row) std::memcpy(code, reinterpret_cast<const char*>(row) + 36, sizeof code);
  e.image = krcombo::MakeMonitorEntry(s, code);
  // Must follow the assignment of the image, which would overwrite it. It also keeps whatever
  // bytes stand behind the code's terminator.
  std::memcpy(e.image.szCode, code, sizeof code);  // the row's 32 bytes as they are
  if (row) std::memcpy(e.secondCode, reinterpret_cast<const char*>(row) + 189, sizeof e.secondCode);
  e.strategyId = strategyId;
  return e;
}

namespace {
// Both legs must agree. A one-leg row matches too, since its second code is empty on both sides.
bool LegsMatch(const KR_struPolicyCode& row, const MonitorEntry& e) {
  const char* r = reinterpret_cast<const char*>(&row);
  const std::string a = Field(r + 36, 32), b = Field(r + 189, 32);
  return a == Field(e.image.szCode, sizeof e.image.szCode) && b == Field(e.secondCode, sizeof e.secondCode);
}
}  // namespace

int TriggeredRow(const KR_struPolicyCode* rows, int n, int64_t rowsStrategy, int key, const MonitorEntry& e) {
  // An entry made without a row has empty codes and would otherwise match a row whose codes are
  // empty.
  if (!rows || n <= 0 || rowsStrategy != e.strategyId || Field(e.image.szCode, 32).empty()) return -1;
  // Keys count from 1, so key 2 looks at rows[1]. The legs are compared even there, because the
  // rows may have been reordered since the entry was made.
  if (key >= 1 && key <= n && LegsMatch(rows[key - 1], e)) return key - 1;
  for (int i = 0; i < n; ++i)
    if (LegsMatch(rows[i], e)) return i;
  return -1;
}

std::string TriggerText(int kind, const std::string& underlyingName) {
  const char* view = nullptr;
  switch (kind) {
    case 1: view = "看涨"; break;
    case 2: view = "不跌"; break;
    case 3: view = "看跌"; break;
    case 4: view = "不涨"; break;
    case 5: case 6: view = "盘整"; break;
    case 7: case 8: view = "突破"; break;
    // Returns before the text is joined, so view is never null in the concatenation below.
    default: return std::string();
  }
  return "触发自动监控，" + underlyingName + view + "策略\n";
}

}  // namespace krstrategy
