// KrEtfSettingRules.h - the rules of the desk's settings dialog and of its creation/redemption list
// report, without windows: which fee field shows which fee parameter of which market, the seven
// function switches as stored and as ticked, the quick ETF list the "常用" page rebuilds, and the
// report text of one ETF record and its constituent rows. Portable (no Windows header): the dialogs
// of EtfDeskModule call these; the host build tests them under the sanitizers.
//
// Texts are GBK (the sources are compiled with the GBK execution character set), lengths are bytes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrEtfPricing.h"

namespace etfdesk {

// ---- fee page ---------------------------------------------------------------------------------------
enum { kFeeMarketShenzhen = 0, kFeeMarketShanghai = 1 };
// The fee fields of each market's group, by fee parameter index 0 to 11 (the same index order for both).
extern const int kShanghaiFeeFields[kFeeCount];
extern const int kShenzhenFeeFields[kFeeCount];
// The labels beside the fields, by parameter index ("股票买入手续费(‰)：", ...).
extern const char* const kFeeLabels[kFeeCount];
// The fee parameter a field shows and the market of its group: the index, or -1 for an id that is no
// fee field (market untouched then).
int FeeFieldIndex(int fieldId, int* market);
// What a fee field holds: 2 decimals, at most 9999.99, 7 characters.
enum { kFeeDecimals = 2, kFeeTextLimit = 7 };
const double kFeeMaximum = 9999.99;
// A fee as its field shows it ("%.2f").
std::string FeeText(float value);
// A field's text as the fee table stores it: exactly the number the field shows, at most kFeeDecimals decimals
// (krstock::OrderPrice's reading); an empty text, or one that is no such number ("1.5abc", "-1", "0.061", "1e2"),
// is 0, never a part of it.
float FeeFromText(const std::string& text);

// ---- function switches ------------------------------------------------------------------------------
enum { kSwitchCount = 7, kSwitchMinStored = 5 };
enum SwitchIndex {
    kSwitchConfirmBasket = 0,   // "篮子买卖发单确认"
    kSwitchConfirmCreation = 1, // "申购赎回发单确认"
    kSwitchAnswerBox = 2,       // "单笔委托应答提示"
    kSwitchOwnCancellable = 3,  // "只显示当前客户端可撤单"
    kSwitchOwnOrders = 4,       // "只显示当前客户端委托单"
    kSwitchOwnFills = 5,        // "只显示当前客户端成交单"
    kSwitchUnitReset = 6,       // "批量操作（篮子买入卖出、ETF申购赎回），交易单位自动重置为1"
};
// The check boxes of the function page, by switch index.
extern const int kSwitchBoxes[kSwitchCount];
// The check box texts, by switch index.
extern const char* const kSwitchTexts[kSwitchCount];
// The boxes a stored array ticks: an array of at least five entries sets the boxes it holds (a
// non-zero entry ticks) and leaves the rest unticked; a shorter one leaves all unticked.
std::vector<bool> SwitchBoxesFromStored(const std::vector<int>& stored);
// Whether a switch is on in the module's array: entries beyond the array count as off.
bool SwitchOn(const std::vector<int>& switches, int index);
// The array the page writes from its boxes: seven entries, 1 for ticked, 0 for not.
std::vector<int> SwitchesFromBoxes(const std::vector<bool>& ticked);

// ---- quick ETF list ---------------------------------------------------------------------------------
enum { kQuickEtfMax = 12 };
// A row of the "常用" page's grids: "%s    %s" (four blanks) for Shenzhen (market 0), "%s  %s" (two
// blanks) for Shanghai.
std::string QuickRowText(const std::string& code, const std::string& name, int market);
// The quick list's entry of a row text: its first six characters followed by one blank.
std::string QuickEntryOfRow(const std::string& rowText);
// Whether code + one blank is an entry of the list (the row's box starts ticked then).
bool InQuickList(const std::vector<std::string>& list, const std::string& code);
// Whether a click on a row's box may toggle it, with `ticked` boxes ticked on both grids now: unticking
// always may; ticking may while the ticked boxes stay at most twelve.
bool QuickClickAllowed(int ticked, bool boxTicked);
// The text of the refusal.
extern const char* const kQuickFullText;  // "快速品种设定已达最大数"
// What the settings dialog's 保存 tells of the parts it could not keep (the fee file, the switches, the quick
// list), "" when all were kept: "交易费用保存失败,其它设置已保存", "功能设置和常用ETF保存失败", ...
std::string SettingsSaveText(bool feesStored, bool switchesStored, bool quickStored);

// ---- creation/redemption list report ----------------------------------------------------------------
// The fixed-layout report of one ETF: its basic data, the cash and net-value figures of the previous and
// the current trading day, its creation and redemption conditions and one line per constituent (as many
// as the record's count says, never more than `held`). Lines end with "\r\n"; the text ends with the
// separator of 161 "-" and no line end. Texts of the record are read within their fields.
std::string EtfListReport(const KRMD_struETFInfo& info, const KRMD_struETFBasket* rows, size_t held);
// A date yyyymmdd as "y-m-d" (no leading zeros); 0 or below is 2000-1-1.
std::string ReportDate(int yyyymmdd);
// A money value as the report prints it: "%.2f" of the value plus 0.00000005.
std::string ReportMoney(double value);
// A constituent's cash substitution flag as the report prints it, with its padding: '1' "允许", '2'
// "必须", '3' "退补" + 4 blanks, anything else "禁止" + 4 blanks.
std::string ReportFlag(char flag);

}  // namespace etfdesk
