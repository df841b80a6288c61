// The builder's auto-monitor lists, settings, start check and trigger record.
#include "KrComboMonitorRules.h"

#include <cstring>

#include "KrComboHoldingsCore.h"
#include "KrQueryCancelCore.h"

namespace krbuilder {

const char kThresholdEmpty[] = "请设定监控阀值";
const char kCaptionStart[] = "自动监控";
const char kCaptionStop[] = "停止监控";
const char kAskStopWatch[] = "正在监控中,是否停止监控........";
const char kAskGuard[] = "自动监控中,请先停止监控再进行其他操作!";
const char kAskCloseWatching[] = "正在监控中,确定停止监控退出?";

namespace {

std::vector<MonitorListItem> MonitorItemsOf(const krcombo::CodeItem* t, int n) {
  std::vector<MonitorListItem> v;
  for (int i = 0; i < n; ++i) v.push_back({t[i].text, t[i].code});
  return v;
}

}  // namespace

// No leg or one leg gives mode 0, two legs mode 1, three or more mode 2.
int MonitorModeOf(int legCount) { return legCount <= 1 ? 0 : legCount == 2 ? 1 : 2; }

std::vector<MonitorListItem> MonitorIndicators(int mode) {
  if (mode == 0) return {{"内在价值", 0}};
  if (mode == 1) return {{"标的现价", 1}, {"价差", 2}};
  return {{"标的现价", 1}};
}

std::vector<MonitorListItem> MonitorCompares() { return MonitorItemsOf(krcombo::kCompares, 5); }

// Pairs captions with codes purely by index, so the two lists must keep the same order. The bound
// of 13 stops the loop from reading past the price types if the caption list grows.
std::vector<MonitorListItem> MonitorPriceChoices() {
  // The texts are the cancel strip's price choices ("最新价" where the position monitor says "最新"), in the
  // same order as the position monitor's price types, whose codes they give.
  const std::vector<krquery::StripItem>& texts = krquery::StripLimitChoices();
  std::vector<MonitorListItem> v;
  for (size_t i = 0; i < texts.size() && i < 13; ++i) v.push_back({texts[i].caption, krcombo::kPriceTypes[i].code});
  return v;
}

std::vector<MonitorListItem> MonitorOffsets() { return MonitorItemsOf(krcombo::kPriceOffsets, 11); }

// Puts the choices back to their opening entries; the threshold is left as it is. The indicator
// depends on the mode, because the first indicator has code 0 in mode 0 and code 1 in the others.
void ResetMonitorSettings(AutoMonitorSettings& s, int mode) {
  s.MonitorCompare = MonitorCompares()[kCompareAtOpen].code;
  s.TriggerPriceChoice = MonitorPriceChoices()[kPriceChoiceAtOpen].code;
  s.TriggerPriceOffset = MonitorOffsets()[kOffsetAtOpen].code;
  s.MonitorIndicator = MonitorIndicators(mode)[0].code;
}

bool MonitorThresholdOf(const std::string& text, int compare, double* value) {
  return krcombo::ParseThreshold(text.c_str(), compare, value);
}

// Returns the refusal text, or an empty string when monitoring may start. Several legs must share
// the first six characters of their trade codes: "ABCDEF1" and "ABCDEF2" pass, "ABCDEF1" and
// "ABCDEG1" do not.
std::string MonitorStartCheck(const std::vector<std::string>& tradeCodes) {
  if (tradeCodes.empty()) return "请选择合约进行监控";
  if (tradeCodes.size() > 1) {
    const std::string head = tradeCodes[0].substr(0, 6);
    // With several legs, a first code shorter than six characters is refused too, since a short
    // head could match unrelated codes.
    for (const std::string& c : tradeCodes)
      if (head.size() < 6 || c.compare(0, 6, head) != 0) return "不同标的品种,不支持自动监控";
  }
  return std::string();
}

// Lets the position monitor's MakeMonitorEntry encode the settings, so both monitors share one
// format; of the entry built, the param alone is kept.
KR_struMonitorTrigger MonitorTriggerOf(const AutoMonitorSettings& s) {
  krcombo::MonitorSettings m;
  m.priceType = s.TriggerPriceChoice;
  m.priceOffset = s.TriggerPriceOffset;
  m.quantityKind = s.MonitorIndicator;
  m.compare = s.MonitorCompare;
  m.threshold = s.MonitorThreshold;
  const krcombo::PositionMonitorEntry e = krcombo::MakeMonitorEntry(m, nullptr);
  KR_struMonitorTrigger t;
  std::memset(&t, 0, sizeof t);
  t.param = e.param;
  return t;
}

// Keeps the order of the legs, so index i here is leg i of the grid. Only the contract code is
// filled and the rest of each row is zero.
std::vector<__KR_BasketStock> WatchedLegsOf(const std::vector<KR_struLegGridRow>& legs) {
  std::vector<__KR_BasketStock> out(legs.size());
  for (size_t i = 0; i < legs.size(); ++i) {
    std::memset(&out[i], 0, sizeof out[i]);
    const size_t n = strnlen(legs[i].szContractCode, sizeof legs[i].szContractCode);
    std::memcpy(out[i].szOptionCode, legs[i].szContractCode, n);  // both fields are 16 bytes wide
  }
  return out;
}

}  // namespace krbuilder
