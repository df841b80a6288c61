// Resource ids of the desk's settings dialog and creation/redemption list dialog
// (src/EtfSettings.rc, compiled into the module that links EtfDeskModule).
#pragma once
#define IDD_ETF_SETTING 135        // "设置"
#define IDD_ETF_SETTING_TRADE 136  // the fee page
#define IDD_ETF_SETTING_FUN 137    // the function page
#define IDD_ETF_LIST 340           // "ETF申购赎回清单"

// "设置"
#define IDC_ETF_SET_TAB 1030
#define IDC_ETF_SET_RESET 1027
#define IDC_ETF_SET_OK 1028
#define IDC_ETF_SET_CANCEL 1093
#define IDC_ETF_SET_GRID_SZ 1000323  // the "常用" page's Shenzhen grid (left)
#define IDC_ETF_SET_GRID_SH 1000324  // ... and Shanghai grid (right)

// The function page's group box (the check boxes' ids are etfdesk::kSwitchBoxes).
#define IDC_ETF_SET_FUNGROUP 1100

// "ETF申购赎回清单"
#define IDC_ETF_LIST_TEXT 1240
#define IDC_ETF_LIST_DEFAULT 1243
