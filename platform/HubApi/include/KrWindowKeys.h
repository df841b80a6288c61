// Window keys, the hub's window messages and the table of every registered window of the system.
#pragma once

// Window key groups: the menu family of a window.
enum KR_WNDGROUP {
  KR_GROUP_TOOLS = 10000,    // settings, calculator
  KR_GROUP_SELECT = 20000,   // instrument selection
  KR_GROUP_MARKET = 30000,   // market windows
  KR_GROUP_TRADE = 40000,    // trade windows
  KR_GROUP_QUERY = 50000,    // query windows
};

// Registration kinds.
enum KR_WNDKIND {
  KR_WNDKIND_SINGLE = 1,     // one instance
  KR_WNDKIND_MULTI = 2,      // several instances, told apart by instance number
  KR_WNDKIND_PAD = 3,        // small pads, treated like single windows
};

// Messages between the hub and its windows, and the answer messages of the data layers.
#ifndef WM_USER
#define WM_USER 0x0400
#endif
#define WM_KR_WNDINIT (WM_USER + 257)          // after creation; wParam the instance number
#define WM_KR_SETTINGCHANGED (WM_USER + 258)   // trade settings were saved
#define WM_KR_WNDEXIT (WM_USER + 259)          // lParam 1: save, 0: close without saving
#define WM_KR_MARKETUPDATED (WM_USER + 261)    // wParam: the renewed market data kind
#define WM_KR_RISKDEGREE (WM_USER + 262)       // risk degree, posted to the main frame
#define WM_KR_TRADEPASSWORD (WM_USER + 263)    // the trade password changed
// A reached condition order whose order could not be sent (its account logged out, its link down): posted by the
// condition engine to the program's main window, lParam a LocalAlloc'ed zero-terminated GBK text to show (the
// receiver frees it with LocalFree), wParam the failure's sequence number.
#define WM_KR_CONDFAILED (WM_USER + 264)
#define WM_KR_TRADEANSWER (WM_USER + 801)      // 1825: trade answers and maintained-trade changes
#define WM_KR_MARKETANSWER (WM_USER + 901)     // 1925: market answers and maintained-market changes
// To the ordinary trade frame and its quote board: a contract chosen elsewhere (wParam its trade code text,
// lParam the contract name text or 0).
#ifndef WM_KR_SETCONTRACTCODE
#define WM_KR_SETCONTRACTCODE (WM_USER + 1010)
#endif
// To the ordinary trade frame: a contract to show (wParam its trade code text, lParam its name text), posted by
// a trend chart's double click and passed on to the frame's quote board.
#ifndef WM_KR_SHOWCONTRACT
#define WM_KR_SHOWCONTRACT (WM_USER + 729)
#endif
// To the ordinary trade frame: wParam a 140302 position row to close, from the query deck's position pane.
#ifndef WM_KR_FILLORDER
#define WM_KR_FILLORDER (WM_USER + 1012)
#endif
// Sent to the quick-trade ladder (40000/40001): switch to the contract whose code is the 24-byte buffer wParam.
#ifndef WM_KR_QUICKTRADECODE
#define WM_KR_QUICKTRADECODE (WM_USER + 8981)
#endif

// One registered window of the system, as its library registers it.
struct KR_WndKeyInfo {
  int group;
  int wndId;
  int kind;
  const char* name;
  const char* caption;
  const char* library;
  bool windowHub;   // registered with the window hub
  bool unifyHub;    // registered with the unify hub
};

// Every registration of the system. Two libraries register (30000, 30001): ChainBoard with both hubs,
// TrendScope with the unify hub only. The allocation window sits in the trade group under 50011.
static const KR_WndKeyInfo KR_WND_KEYS[] = {
    {10000, 10001, 1, "交易设置", "交易设置", "SettingsVault", true, false},
    {10000, 10002, 1, "期权计算器", "期权计算器", "PricingCalc", true, false},
    {20000, 20001, 1, "品种选择", "品种选择", "SymbolPicker", true, false},
    {30000, 30001, 1, "行情报价", "行情报价", "ChainBoard", true, true},
    {30000, 30001, 1, "行情走势", "行情走势", "TrendScope", false, true},
    {30000, 30003, 2, "行情走势", "行情走势", "TrendScope", true, false},
    {30000, 30004, 1, "自选期权", "自选期权", "Watchlist", true, false},
    {30000, 30005, 1, "行情统计", "行情统计", "BreadthView", true, false},
    {40000, 40001, 2, "极速交易", "极速交易", "LadderDesk", true, false},
    {40000, 40002, 1, "普通交易", "普通交易", "OrderDesk", true, true},
    {40000, 40004, 1, "期权策略", "期权策略", "StrategyDesk", true, false},
    {40000, 40005, 1, "热键交易", "热键交易", "OptionKeyDesk", true, false},
    {40000, 40006, 1, "行权", "行权", "ExerciseDesk", true, false},
    {40000, 40007, 1, "锁定/解锁", "锁定/解锁", "CoverLock", true, false},
    {40000, 40008, 1, "股票交易", "股票交易", "StockDesk", true, false},
    {40000, 40009, 1, "自助策略", "自助策略", "ComboBuilder", true, false},
    {40000, 40010, 1, "交易", "ETF", "EtfDesk", true, false},
    {40000, 40012, 1, "股票热键", "股票热键", "StockKeyDesk", true, false},
    {40000, 40015, 1, "组合保证金", "组合保证金", "ComboMarginDesk", true, false},
    {40000, 40016, 3, "高频交易", "高频交易", "RapidOrderPad", true, false},
    {40000, 50011, 1, "资金股份调拨", "资金股份调拨", "AllocationDesk", true, false},
    {50000, 50001, 2, "交易查询", "交易查询", "QueryDeck", true, false},
    {50000, 50002, 1, "资产查询", "资产查询", "AssetPanel", true, false},
    {50000, 50004, 1, "风险提示", "风险提示", "RiskNoticeBoard", true, false},
    {50000, 50006, 1, "银衍转账", "银衍转账", "BankLinkDesk", true, false},
    {50000, 50007, 1, "合约列表", "合约列表", "ContractBoard", true, false},
    {50000, 50009, 3, "可撤单查询", "可撤单查询", "CancelBoard", true, false},
};
static const int KR_WND_KEY_COUNT = sizeof(KR_WND_KEYS) / sizeof(KR_WND_KEYS[0]);

// Dialog template ids that KR_RegitWnd hands to the hub.
enum {
  KR_TEMPLATE_ORDERDESK = 7000,
  KR_TEMPLATE_OPTIONKEYDESK = 17002,
  KR_TEMPLATE_QUERYDECK = 13003,
  KR_TEMPLATE_STOCKDESK = 7000,
  KR_TEMPLATE_RISKNOTICEBOARD = 8000,
  KR_TEMPLATE_ASSETPANEL = 9001,
};
