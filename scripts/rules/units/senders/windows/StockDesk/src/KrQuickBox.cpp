// Small helpers of the stock window's order box, read with that library's flags: the order senders' self-tests
// add hurried quick orders to them.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "KrQueryKit.h"
#include "KrStockDeskTrade.h"
#include "KrTradePipe.h"

using namespace stockdesk;

// The box as a window of its own kind: its mouse handler goes on to the box's.
class CKrQuickBox : public CKRDialog_NormalTrade {
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
};

void CKrQuickBox::OnLButtonDown(UINT nFlags, CPoint point) {
  CKRDialog_NormalTrade::OnLButtonDown(nFlags, point);
}

// The side a quick key names (1 buy, 2 sell).
int KrQuickBoxSide(int key) { return key == 'B' ? 1 : 2; }
