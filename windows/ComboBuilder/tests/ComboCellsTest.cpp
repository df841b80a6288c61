// The builder's cells in a test grid whose parent records what it receives: presses inside and outside
// their buttons and boxes, values read from and written to the leg rows, the open editor and the spin
// buttons, and the paint cost of the image cells with the image cache and with a decode per paint.
#include <chrono>
#include <cstdio>

#include "ComboTestHost.h"

using krbuilder::PackCell;

namespace {

enum Col { kDel, kQty, kMode, kPrice, kSide, kMarket, kCheck, kRadio, kOrder, kCancel, kCheckRO, kCols };

class ComboCellsTest : public ComboHostTest {
 public:
  CComboTestGrid grid;
  std::vector<krbuilder::KR_struLegGridRow> legs;

  void SetUp() override {
    ComboHostTest::SetUp();
    ASSERT_TRUE(grid.Make(&host, CRect(5, 5, 705, 200),
                          {{"删除", 40, RUNTIME_CLASS(CKRDeleteGridCell), FALSE},
                           {"数量", 90, RUNTIME_CLASS(CNumSpinCtrlButtonCell), TRUE},
                           {"方式", 80, RUNTIME_CLASS(CPriceTypeGridCell), FALSE},
                           {"价格", 100, RUNTIME_CLASS(CPriceSpinCtrlButtonCell), TRUE},
                           {"买卖", 70, RUNTIME_CLASS(CTradeTypeGridCell), FALSE, 16},
                           {"市价", 70, RUNTIME_CLASS(CMarketPriceTypeGridCell), FALSE},
                           {"勾选", 50, RUNTIME_CLASS(CGridCellCheck), TRUE},
                           {"单选", 50, RUNTIME_CLASS(CGridCellRadio), TRUE},
                           {"下单", 50, RUNTIME_CLASS(CKROrderGridCell), FALSE},
                           {"撤单", 40, RUNTIME_CLASS(CKRCancelGridCell), FALSE},
                           {"只读", 50, RUNTIME_CLASS(CGridCellCheck), FALSE}}));
    legs = {Leg(0, 0, 12345, 1), Leg(-3, 2, 12345, 0), Leg(7, 1, 5000, 0)};
    grid.SetLegs(legs);
    Paint();
  }
  void Paint() {
    grid.Invalidate(FALSE);
    grid.UpdateWindow();
  }
  template <class T>
  T* Cell(int row, int col) {
    return dynamic_cast<T*>(grid.GetCell(row, col));
  }
  const krbuilder::KR_struLegGridRow* Row(int i) {
    char* rows = nullptr;
    int n = 0;
    grid.GetGridData(rows, n);
    return i < n ? reinterpret_cast<const krbuilder::KR_struLegGridRow*>(rows) + i : nullptr;
  }
};

TEST_F(ComboCellsTest, PressesPostWhatEachCellReports) {
  ASSERT_NE(nullptr, Cell<CGridCellCheck>(1, kCheck));
  Cell<CGridCellRadio>(2, kRadio)->SetRadioState(DFCS_BUTTONRADIO | DFCS_INACTIVE);
  Paint();
  auto tick = [&](int row, int col) {
    CGridCellCheck* c = Cell<CGridCellCheck>(row, col);
    CRect r = c->GetDrawnRect();
    krbuilder::Box b = krbuilder::TickBox({r.left, r.top, r.right, r.bottom}, (int)c->GetMargin(),
                                          ::GetSystemMetrics(SM_CXHSCROLL));
    return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  };
  auto radioPt = [&](int row) {
    CGridCellRadio* c = Cell<CGridCellRadio>(row, kRadio);
    CRect r = c->GetDrawnRect();
    krbuilder::Box b = krbuilder::TickBox({r.left, r.top, r.right, r.bottom}, (int)c->GetMargin(),
                                          ::GetSystemMetrics(SM_CXHSCROLL));
    return CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  };
  auto button = [&](int row, int col) { return Mid(Cell<CKR_ButtonCellBase>(row, col)->GetButtonRect()); };
  auto up = [&](int row, int col) { return Mid(Cell<CKR_SpinCellBase>(row, col)->GetUpRect()); };
  auto down = [&](int row, int col) { return Mid(Cell<CKR_SpinCellBase>(row, col)->GetDownRect()); };
  auto corner = [&](int row, int col) {
    CRect r;
    grid.GetCellRect(row, col, &r);
    return CPoint(r.left + 1, r.bottom - 1);
  };
  struct Case {
    const char* what;
    CPoint at;
    UINT msg;  // 0: nothing posted
    WPARAM w;
    LPARAM l;
  } cases[] = {
      {"check in its box", tick(1, kCheck), WM_KR_CHECKCELL, 1, kCheck},
      {"check outside its box", corner(1, kCheck), 0, 0, 0},
      {"read-only check", tick(1, kCheckRO), 0, 0, 0},
      {"radio in its button", radioPt(1), WM_KR_RADIOCELL, 1, kRadio},
      {"radio already chosen", radioPt(1), 0, 0, 0},
      {"inactive radio", radioPt(2), 0, 0, 0},
      {"radio outside its button", corner(3, kRadio), 0, 0, 0},
      {"price mode arrow", button(2, kMode), WM_KR_PRICEMODEARROW, 0, PackCell(2, kMode)},
      {"price mode text", corner(2, kMode), 0, 0, 0},
      {"side arrow", button(3, kSide), WM_KR_SIDEARROW, 3, kSide},
      {"side text", corner(3, kSide), 0, 0, 0},
      {"quantity up", up(1, kQty), WM_KR_QUANTITYSPIN, 1, PackCell(1, kQty)},
      {"quantity down", down(2, kQty), WM_KR_QUANTITYSPIN, 0, PackCell(2, kQty)},
      {"quantity text", corner(2, kQty), 0, 0, 0},
      {"price up", up(3, kPrice), WM_KR_PRICESPIN, 1, PackCell(3, kPrice)},
      {"price down", down(1, kPrice), WM_KR_PRICESPIN, 0, PackCell(1, kPrice)},
      {"market type arrow", button(1, kMarket), 0, 0, 0},
      {"delete image", Mid(CRect(corner(1, kDel), corner(1, kDel))), 0, 0, 0},
      {"order image", corner(1, kOrder), 0, 0, 0},
      {"cancel image", corner(1, kCancel), 0, 0, 0},
  };
  for (const Case& c : cases) {
    host.posted.clear();
    PressAt(grid.m_hWnd, c.at);
    std::vector<ComboPosted> cells;
    for (const ComboPosted& p : host.posted)
      if (p.msg >= WM_USER + 362 && p.msg <= WM_USER + 404) cells.push_back(p);
    if (c.msg == 0) {
      EXPECT_TRUE(cells.empty()) << c.what << ": posted " << (cells.empty() ? 0 : cells[0].msg - WM_USER);
      continue;
    }
    ASSERT_EQ(1u, cells.size()) << c.what;
    EXPECT_EQ(c.msg, cells[0].msg) << c.what;
    EXPECT_EQ(c.w, cells[0].w) << c.what;
    EXPECT_EQ(c.l, cells[0].l) << c.what;
  }
  // What the presses changed in the cells themselves.
  EXPECT_EQ(1, Cell<CGridCellCheck>(1, kCheck)->GetCheck());
  EXPECT_EQ(0, Cell<CGridCellCheck>(1, kCheckRO)->GetCheck());
  EXPECT_EQ(DFCS_BUTTONRADIO | DFCS_CHECKED, Cell<CGridCellRadio>(1, kRadio)->GetRadioState());
  EXPECT_EQ(DFCS_BUTTONRADIO | DFCS_INACTIVE, Cell<CGridCellRadio>(2, kRadio)->GetRadioState());
  EXPECT_EQ(PackCell(2, kMode), Cell<CPriceTypeGridCell>(2, kMode)->GetLastCell());
  EXPECT_EQ(3, Cell<CTradeTypeGridCell>(3, kSide)->GetLastRow());
  // The market price type swaps 4 and 6 at each press in its arrow, and nothing outside it.
  CMarketPriceTypeGridCell* market = Cell<CMarketPriceTypeGridCell>(1, kMarket);
  EXPECT_EQ(6, market->GetMarketPriceType());
  PressAt(grid.m_hWnd, button(1, kMarket));
  EXPECT_EQ(4, market->GetMarketPriceType());
  PressAt(grid.m_hWnd, corner(1, kMarket));
  EXPECT_EQ(4, market->GetMarketPriceType());
  // The programmatic setters.
  EXPECT_EQ(1, Cell<CGridCellCheck>(1, kCheck)->SetCheck(0));
  EXPECT_EQ(0, Cell<CGridCellCheck>(1, kCheck)->GetCheck());
}

TEST_F(ComboCellsTest, QuantityAndPriceComeFromTheLegRows) {
  // Painted once in SetUp: quantities of 0 and below became 1 in the rows themselves.
  ASSERT_NE(nullptr, Row(2));
  EXPECT_EQ(1, Row(0)->nQuantity);
  EXPECT_EQ(1, Row(1)->nQuantity);
  EXPECT_EQ(7, Row(2)->nQuantity);
  EXPECT_STREQ("1", Cell<CNumSpinCtrlButtonCell>(1, kQty)->GetShowText());
  EXPECT_STREQ("7", Cell<CNumSpinCtrlButtonCell>(3, kQty)->GetShowText());
  // "0.0000" gave way to the row's price with the row's decimals; a price already shown stays.
  EXPECT_STREQ("1.2345", Cell<CPriceSpinCtrlButtonCell>(1, kPrice)->GetShowText());
  EXPECT_STREQ("1.235", Cell<CPriceSpinCtrlButtonCell>(2, kPrice)->GetShowText());
  EXPECT_STREQ("0.500", Cell<CPriceSpinCtrlButtonCell>(3, kPrice)->GetShowText());
  Cell<CPriceSpinCtrlButtonCell>(3, kPrice)->SetShowText("0.6000");
  Paint();
  EXPECT_STREQ("0.6000", Cell<CPriceSpinCtrlButtonCell>(3, kPrice)->GetShowText());
  // New rows of the same count keep the cells: a zero text shows the new price at the next paint.
  Cell<CPriceSpinCtrlButtonCell>(3, kPrice)->SetShowText("0.0000");
  legs[2].nPrice = 7777;
  legs[2].nFourDecimals = 1;
  legs[2].nQuantity = -1;
  grid.SetLegs(legs);
  Paint();
  EXPECT_STREQ("0.7777", Cell<CPriceSpinCtrlButtonCell>(3, kPrice)->GetShowText());
  EXPECT_EQ(1, Row(2)->nQuantity);
  // Every state for the picture: a ticked box, a chosen and an inactive radio, a framed radio row.
  Cell<CGridCellCheck>(2, kCheck)->SetCheck(1);
  Cell<CGridCellRadio>(1, kRadio)->SetRadioState(DFCS_BUTTONRADIO | DFCS_CHECKED);
  Cell<CGridCellRadio>(2, kRadio)->SetRadioState(DFCS_BUTTONRADIO | DFCS_INACTIVE);
  grid.SetItemState(3, kRadio, grid.GetItemState(3, kRadio) | 0x100);
  Cell<CNumSpinCtrlButtonCell>(3, kQty)->m_nDownState = DFCS_FLAT | DFCS_SCROLLDOWN;
  Paint();
  host.UpdateWindow();
  Shot(host.m_hWnd, "cells");
}

TEST_F(ComboCellsTest, SpinPressThatEndsTheOpenPriceEditorPostsNothing) {
  CPriceSpinCtrlButtonCell* price = Cell<CPriceSpinCtrlButtonCell>(1, kPrice);
  grid.SetFocusCell(1, kPrice);
  grid.OnEditCell(1, kPrice, CPoint(-1, -1), '5');
  Drain();
  ASSERT_TRUE(price->IsEditing());
  host.posted.clear();
  PressAt(grid.m_hWnd, Mid(price->GetUpRect()));
  EXPECT_TRUE(PostedOf(WM_KR_PRICESPIN).empty());
  EXPECT_FALSE(price->IsEditing());
  ASSERT_EQ(1u, host.ended.size());
  EXPECT_EQ("5", host.ended[0].text);
  // The next press, with no editor open, is a spin press again.
  PressAt(grid.m_hWnd, Mid(price->GetUpRect()));
  ASSERT_EQ(1u, PostedOf(WM_KR_PRICESPIN).size());
  EXPECT_EQ(1u, PostedOf(WM_KR_PRICESPIN)[0].w);
}

// The paint cost of a 40-row grid with four image cells a row, cached against a decode at every paint
// (alternating blocks in one run). Printed; the test asserts only that both ways drew the same cells.
TEST_F(ComboCellsTest, PaintFiguresOfImageCellsCachedAndDecodedEachPaint) {
  grid.DestroyWindow();
  CComboTestGrid big;
  ASSERT_TRUE(big.Make(&host, CRect(0, 0, 700, 470),
                       {{"删除", 40, RUNTIME_CLASS(CKRDeleteGridCell), FALSE},
                        {"下单", 60, RUNTIME_CLASS(CKROrderGridCell), FALSE},
                        {"撤单", 40, RUNTIME_CLASS(CKRCancelGridCell), FALSE},
                        {"下单", 60, RUNTIME_CLASS(CKROrderGridCell), FALSE},
                        {"名称", 200, nullptr, FALSE}}));
  std::vector<krbuilder::KR_struLegGridRow> rows(40, Leg(1, 0, 1000, 0));
  big.SetLegs(rows);
  big.SetGridCtrlRowHeight(11);  // all 40 rows in view
  big.UpdateWindow();
  double ms[2] = {0, 0};
  int cells[2] = {0, 0};
  const int kBlocks = 4, kPaints = 3;
  for (int block = 0; block < kBlocks; ++block) {
    const int mode = block % 2;  // 0 cached, 1 decoded at every paint
    KrComboImage::SetDecodeEachPaint(mode == 1);
    for (int i = 0; i < kPaints; ++i) {
      big.Invalidate(FALSE);
      const auto t0 = std::chrono::steady_clock::now();
      big.UpdateWindow();
      ms[mode] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      cells[mode] = big.GetPaintStats().nCellsDrawn;
    }
  }
  KrComboImage::SetDecodeEachPaint(FALSE);
  const int paints = kBlocks / 2 * kPaints;
  std::printf("[ figures ] 40-row grid, 4 image cells a row (%d cells drawn): cached %.2f ms a paint, decoded at "
              "every paint %.2f ms a paint, ratio %.1f\n",
              cells[0], ms[0] / paints, ms[1] / paints, ms[0] > 0 ? ms[1] / ms[0] : 0.0);
  EXPECT_EQ(cells[0], cells[1]);
  EXPECT_GE(cells[0], 40 * 5);
}

}  // namespace
