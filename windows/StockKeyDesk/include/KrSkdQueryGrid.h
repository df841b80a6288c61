// The stock hot-key window's query grid: StockKit's stock grid for the four query panes (kind 1 cancellable
// orders, 2 fills, 3 orders, 4 positions). Its right-click menu is the kind's (the chase items "追单" and
// "全追" in kind 1), commands go to the pane with the remembered row; a click on a heading other than the
// first sorts by that column (again: the other direction) and posts the kind's refresh command (32501,
// 32506, 32507, 32508); Up and Down wrap through the data rows; Enter in a kind-1 grid posts 32502 with the
// highlighted row. A double click does nothing of its own.
#pragma once

#include "KrStockKit.h"

class CKR_SkdQueryGrid : public CKR_StockGridCtrl {
 public:
  // The pane kind: its menu, refresh command and Enter rule.
  void SetKind(int kind);
  void OnFixedRowClick(CCellID& cell) override;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
