// The position list's pure rules (see KrComboHoldingsCore.h).
#include "KrComboHoldingsCore.h"

#include "KrOrderBoxRules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace krcombo {

// The table order is the order of the list on screen, not of the codes: index 6 gives code 2 and
// index 12 gives code 1. A selection has to go through CodeAt before it is used as a price type.
const CodeItem kPriceTypes[13] = {
    {"涨停价", 0}, {"卖5", 3}, {"卖4", 4}, {"卖3", 5}, {"卖2", 6}, {"卖1", 7},   {"最新", 2},
    {"买1", 8},    {"买2", 9}, {"买3", 10}, {"买4", 11}, {"买5", 12}, {"跌停价", 1},
};
const CodeItem kPriceOffsets[11] = {
    {"上浮20单位", 5}, {"上浮10单位", 4}, {"上浮5单位", 3},  {"上浮2单位", 2},   {"上浮1单位", 1},    {"不浮动", 0},
    {"下浮1单位", -1}, {"下浮2单位", -2}, {"下浮5单位", -3}, {"下浮10单位", -4}, {"下浮20单位", -5},
};
// The signs as LegBook reads them, GBK bytes in every build.
const CodeItem kCompares[5] = {{">", 1}, {"\xA1\xDD", 2}, {"=", 3}, {"\xA1\xDC", 4}, {"<", 5}};
const char kThresholdMissing[] = "请设定监控阀值";

// The index is checked before the table is read, so a list with no selection (-1) or an index
// equal to count gives the fallback.
int CodeAt(const CodeItem* table, int count, int index, int fallback) {
  if (!table || index < 0 || index >= count) return fallback;
  return table[index].code;
}

// The returned text is a static literal. An unknown code gives "" rather than null, so
// MakeMonitorEntry can take its length unchecked and copies nothing.
const char* CompareText(int code) {
  for (const CodeItem& c : kCompares)
    if (c.code == code) return c.text;
  return "";
}

// *value is written only on success; a refused text leaves the caller's number as it was. With
// "2.75", code 3 gives 2.75 and code 1 gives 2.7500001.
bool ParseThreshold(const char* text, int compareCode, double* value) {
  if (!text || !value) return false;
  // The spaces around the number are the edit's; the number itself is read strictly (no exponent, hex form,
  // "inf" or "nan": a threshold the trader did not type would close or open at once, or never).
  const char* begin = text;
  while (*begin == ' ') ++begin;
  const char* end = begin + std::strlen(begin);
  while (end > begin && end[-1] == ' ') --end;
  double v = 0;
  if (!KrSignedDecimal(std::string(begin, end).c_str(), &v)) return false;
  *value = compareCode == 3 ? v : v + 1e-7;
  return true;
}

Selection AfterReload(int oldRow, int64_t remembered, const int64_t* ids, int count) {
  if (!ids || count <= 0) return {0, false};
  // This test comes before ids[oldRow - 1] is read, which a row of 0 or less would index in front
  // of the array.
  if (oldRow <= 0) return {1, true};
  if (oldRow <= count && ids[oldRow - 1] == remembered) return {oldRow, false};
  // The search also runs for an old row beyond the count, so a position that still exists wins
  // over the fall back to row 1: old row 5 of 3 with the third id remembered gives row 3,
  // unannounced.
  for (int i = 0; i < count; ++i)
    if (ids[i] == remembered) return {i + 1, false};
  if (oldRow > count) return {1, true};
  // The row still exists but now shows another position, so the highlight stays and the new id has
  // to be announced.
  return {oldRow, true};
}

// The empty list is tested first; otherwise n = 0 could not be told from a request for the last
// row. Numbers past the end go to row 1, not to the last row: 6 of 5 gives 1.
int HomeOrEndRow(int n, int count) {
  if (count <= 0 || n < 0) return 0;
  if (n == 0) return count;
  if (n <= count) return n;
  return 1;
}

const char* StateText(int state) {
  if (state >= 0 && state <= 7) return "正在建仓";
  if (state == 8) return "建仓完成";
  if (state >= 9 && state <= 15) return "正在平仓";
  if (state == 16) return "平仓完成";
  return nullptr;
}

// The unsigned steps drop the high half without overflow. An id whose bit 31 is set comes out
// negative: 0xFFFFFFFF gives -1.
int32_t Low32(int64_t id) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id))); }

void PositionNumber(const __KR_ArbPositionHead& head, char* out, int size) {
  if (!out || size <= 0) return;
  std::snprintf(out, static_cast<size_t>(size), "%d-%d", static_cast<int>(head.nCreateDate),
                static_cast<int>(Low32(head.nId)));
}

ClosePrompt ClosePromptFor(int state) {
  // Static, because the returned prompt keeps a pointer to it after this call ends.
  static const char kCaption[] = "平仓确认";
  if (state == 16) return {kCloseDone, "平仓已完成", kCaption};
  if (state >= 9 && state <= 15) return {kCloseUnderWay, "已经进行平仓操作，不能再进行平仓操作", kCaption};
  if (state < 8) return {kCloseAsk, "当前建仓未完成，是否进行强制平仓？", kCaption};
  if (state == 8) return {kCloseAsk, "确定是否进行平仓操作", kCaption};
  // A state LegBook does not give: nothing to close.
  return {kCloseDone, "平仓已完成", kCaption};
}

bool IsTwoLegStrategy(int64_t strategyId) { return strategyId >= 5 && strategyId <= 8; }

// The Delta column reads head +212 and +220 (dIndicators[0], [1]), the Theta column +228 and +236 ([2], [3]):
// one figure of each side's first leg.
double DeltaOf(const __KR_ArbPositionHead& head) {
  return IsTwoLegStrategy(head.nReference) ? head.dIndicators[0] + head.dIndicators[1] : head.dIndicators[0];
}
double ThetaOf(const __KR_ArbPositionHead& head) {
  return IsTwoLegStrategy(head.nReference) ? head.dIndicators[2] + head.dIndicators[3] : head.dIndicators[2];
}

PositionMonitorEntry MakeMonitorEntry(const MonitorSettings& s, const char* code32) {
  PositionMonitorEntry e;
  // Clearing the whole image gives the reserved bytes, the rest of szCompare and the tail of
  // szCode a fixed value of zero.
  std::memset(&e, 0, sizeof e);
  e.param.nWnd1 = s.priceType;
  e.param.nWnd2 = s.priceOffset;
  e.param.nQuantityKind = s.quantityKind;
  const char* cmp = CompareText(s.compare);
  std::memcpy(e.param.szCompare, cmp, std::strlen(cmp) < 5 ? std::strlen(cmp) : 5);
  e.param.dThreshold = s.threshold;
  // A code of 32 or more characters fills szCode with no terminating zero, so readers must stop at
  // 32 bytes.
  if (code32) std::memcpy(e.szCode, code32, strnlen(code32, 32));
  return e;
}

__KR_TradeType CloseTradeType(int priceType, int priceOffset) {
  __KR_TradeType t;
  std::memset(&t, 0, sizeof t);
  t.nPriceKind = priceType;
  t.nStepCode = priceOffset;
  return t;
}

int AutoCloseResult(int state) {
  if (state == 16) return -1;
  if (state >= 9 && state <= 15) return -2;
  return 0;
}

// Folded requests are counted too, so requests() can exceed the number of reloads armed. The
// fields are plain, with no lock, so one thread has to make the calls.
bool ReloadGate::Request() {
  ++requests_;
  if (queued_) return false;
  queued_ = true;
  return true;
}
// Until this runs every Request() answers false; a reload that is armed but never begins would
// block later ones.
void ReloadGate::Begin() { queued_ = false; }

}  // namespace krcombo
