// Resource ids of the ETF arbitrage window and its order confirmation (src/EtfMainWnd.rc, included by
// src/EtfDesk.rc).
#pragma once
#define IDS_ETF_ABOUTBOX 101     // "关于 EtfDesk(&A)..."
#define IDD_ETF_MAIN 102         // " ETF套利"
#define IDD_ETF_MESSAGE 142      // the order confirmation
#define IDC_ETF_MAIN_STATUS 1095 // the main window's status text
#define IDC_ETF_MSG_TEXT 1257    // the confirmation's message
#define IDC_ETF_MSG_ORDER 1244   // "下单"
#define IDC_ETF_MSG_CANCEL 1256  // "取消"
#define IDM_ETF_ABOUTBOX 16      // the system menu item
