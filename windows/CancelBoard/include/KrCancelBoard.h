// CancelBoard: the plug-in window "可撤单查询" (hub key 50000/50009, kind 3). It lists the stock account's
// cancellable orders (the trade data layer's kept 110304 rows of the first stock or credit server) in a query
// grid and cancels them with 110201 through the trade pipe: one order at once from the grid's menu "撤单",
// Enter or a double click; all orders after one question ("全撤" or WM_KR_CANCELALL).
//
// The library exports KR_RegistInit alone. What other windows and tests may rely on is below: the message
// that asks the window for a cancel of all orders, and the control ids of the pane and its grid.
#pragma once

#include <windows.h>

#define WM_KR_CANCELALL 34002  // to the pane (id below): cancel all, after the question

enum {
  KR_CANCELBOARD_TEMPLATE = 13000,  // the host dialog's template
  KR_CANCELBOARD_PANE_ID = 200003,  // the pane, a child of the host dialog
  KR_CANCELBOARD_GRID_ID = 200009,  // its CKR_QueryGridCtrl
  KR_CANCELBOARD_LOG_MODULE = 40012,
};
