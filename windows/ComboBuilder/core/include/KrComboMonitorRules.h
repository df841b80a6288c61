// The builder's auto-monitor without windows: the lists of the monitor dialog (CKR_AutoMonitorDlg) with the
// codes each entry gives, the module-wide monitor settings the dialog fills, the check before a watch starts,
// the trigger record and the watched legs handed to LegBook's OnGetPolicyMonitor, and the questions and
// captions of the watch.
//
// How the builder window (CKR_SelfHelpStrategy) calls these: the "自动监控" button (7048) runs
// MonitorStartCheck over the legs' trade codes (a refusal text is shown with the warning icon, caption
// "提示"), opens CKR_AutoMonitorDlg with the mode it gives, and on IDOK hands MonitorTriggerOf(the module's
// settings) and WatchedLegsOf(the legs) to its CKR_MonitorWorker. The guard and WM_CLOSE ask the questions
// below; the button shows kCaptionStop while a watch runs and kCaptionStart otherwise.
// No Windows header: it builds for the program and natively, and its tables run in both presets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KrComboRecords.h"
#include "KrLegBookRecords.h"

namespace krbuilder {

// One entry of a dialog list: its text (GBK) and the setting's code it gives.
struct MonitorListItem {
  const char* text;
  int code;
};

// The monitor mode of a strategy of legCount legs: 0 for one leg, 1 for two, 2 for more.
int MonitorModeOf(int legCount);
// The indicator list of a mode (10023): 0 "内在价值" 0; 1 "标的现价" 1, "价差" 2; 2 (and any other) "标的现价" 1.
std::vector<MonitorListItem> MonitorIndicators(int mode);
// The comparison list (10024): ">" 1, "≥" 2, "=" 3, "≤" 4, "<" 5 (the signs as LegBook reads them); the list
// of the position monitor.
std::vector<MonitorListItem> MonitorCompares();
// The order price list (10025): "涨停价" 0, "卖5".."卖1" 3..7, "最新价" 2, "买1".."买5" 8..12, "跌停价" 1.
std::vector<MonitorListItem> MonitorPriceChoices();
// The offset list (10026): "上浮20单位" 5 .. "不浮动" 0 .. "下浮20单位" -5.
std::vector<MonitorListItem> MonitorOffsets();
// The entries selected when the dialog opens: "=", "最新价", "不浮动" (the indicator list's first entry).
const int kCompareAtOpen = 2;
const int kPriceChoiceAtOpen = 6;
const int kOffsetAtOpen = 5;

// The module-wide monitor settings: what the dialog chose last, read when a watch starts.
struct AutoMonitorSettings {
  int TriggerPriceChoice = 2;  // order price basis 0..12
  int TriggerPriceOffset = 0;  // -5..5
  int MonitorIndicator = 0;    // 0 intrinsic value, 1 underlying price, 2 price difference
  int MonitorCompare = 3;      // 1..5
  double MonitorThreshold = 0;
};
// The settings as the dialog opens for a mode: every list at its opening entry, the threshold kept.
void ResetMonitorSettings(AutoMonitorSettings& s, int mode);
// The threshold of 确定: false for an empty text or one that is no number (the dialog then shows
// kThresholdEmpty). Otherwise the number, plus 0.0000001 for the comparisons that truncate; "=" carries the
// typed number itself, since LegBook's "=" holds within 5e-9 of it.
bool MonitorThresholdOf(const std::string& text, int compare, double* value);
extern const char kThresholdEmpty[];  // "请设定监控阀值"

// ---- starting a watch

// The check before the dialog: no legs "请选择合约进行监控"; with more than one leg, every trade code must
// begin with the first leg's six characters, else "不同标的品种,不支持自动监控". Empty when the watch may start.
std::string MonitorStartCheck(const std::vector<std::string>& tradeCodes);

#pragma pack(push, 1)
// The trigger record handed to OnGetPolicyMonitor: LegBook's 25-byte condition and 32 zero bytes.
struct KR_struMonitorTrigger {
  KR_PolicyMonitorParam param;
  char reserved25[32];
};
#pragma pack(pop)
static_assert(sizeof(KR_struMonitorTrigger) == 57, "trigger record");

// FillPolicyMonitorParam: price basis at 0, offset at 4, the indicator at 8, the comparison's sign at 12 and
// the threshold at 17; the rest zero.
KR_struMonitorTrigger MonitorTriggerOf(const AutoMonitorSettings& s);
// The watched legs: one zeroed 268-byte row per leg with only its contract number (byte 32), by which
// OnGetPolicyMonitor finds it.
std::vector<__KR_BasketStock> WatchedLegsOf(const std::vector<KR_struLegGridRow>& legs);

// ---- texts of the watch
extern const char kCaptionStart[];      // "自动监控"
extern const char kCaptionStop[];       // "停止监控"
extern const char kAskStopWatch[];      // "正在监控中,是否停止监控........"
extern const char kAskGuard[];          // "自动监控中,请先停止监控再进行其他操作!"
extern const char kAskCloseWatching[];  // "正在监控中,确定停止监控退出?"

}  // namespace krbuilder
