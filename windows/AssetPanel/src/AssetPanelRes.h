// Templates, control ids and commands of the asset window.
#pragma once

#define IDD_FUND_STRIP 1000     // the horizontal strip (popup, no caption or border)
#define IDD_FUND_PANEL 9000     // the vertical panel (child)
#define IDD_FUND_HOST 9001      // the host "资产查询 "

#define IDC_FUND_EQUITY 1000    // 动态市值权益
#define IDC_FUND_RISK2 1001     // 风险度2
#define IDC_FUND_MARGIN 1002    // 已占用保证金及冻结金额
#define IDC_FUND_RISK1 1003     // 风险度1
#define IDC_FUND_AVAILABLE 1004 // 可用资金
#define IDC_FUND_OPTION 1014    // 期权持仓市值
#define IDC_FUND_DELIVERY 1015  // 预估认沽义务交割资金
#define IDC_FUND_FRAME 1016

#define ID_FUND_TO_STRIP 5120
#define ID_FUND_TO_PANEL 5121
