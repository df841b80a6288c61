// The stock hot-key window's cancellable list as the trader reads it: on its light alternating rows every
// cell's text is dark, none of the stock grid's yellow or olive (made for a black body) is drawn there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "KrCellText.h"
#include "KrReqDataApi.h"
#include "KrSkdQueryWnd.h"
#include "KrStockKeyDesk.h"
#include "KrStockPartTest.h"
#include "KrTradeWindowTest.h"

namespace skdcancellooktest {

using namespace skd;

class SkdCancelLookTest : public KrStockPartTest {
 protected:
  void SetUp() override {
    KrStockPartTest::SetUp();
    if (HasFatalFailure()) return;
    KrSkdSetSwitches(krskd::HotKeySwitches());
  }
  std::vector<int> StockKeptQueries() override { return {}; }  // what the stock part keeps by itself
  void TearDown() override {
    if (area_) {
      if (area_->m_hWnd) area_->DestroyWindow();
      delete area_;
      area_ = nullptr;
    }
    if (host_.m_hWnd) host_.DestroyWindow();
    KrStockPartTest::TearDown();
  }
  // A resting buy of the account, some ticks below the bid, as if placed on another link.
  bool Rest(const char* code, long long qty) {
    KR_PeerQuote q = {};
    if (!peer_.Quote(code, &q)) return false;
    std::string no;
    return peer_.PlaceOptionOrder(account_.c_str(), code, 1, '0', '0', 1, qty, std::max(q.lower, q.bid - 4 * q.tick),
                                  &no) == 0;
  }

  void ShowTwoRows(const char* shot);

  CWnd host_;
  CKR_QueryWnd* area_ = nullptr;
};

// The stock grid's yellow and olive and their blends with a light ground: red and green well above blue.
bool Yellowish(COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  return r - b > 40 && g - b > 40 && std::abs(r - g) < 40;
}
bool Dark(COLORREF c) {
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
}

// Two resting orders of the account, and the query area on a host window, its cancellable list showing them.
void SkdCancelLookTest::ShowTwoRows(const char* shot) {
  ASSERT_TRUE(Rest("600000", 100));
  ASSERT_TRUE(Rest("000001", 200));
  const char* cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(host_.CreateEx(0, cls, "股票热键交易", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(30, 30, 1030, 490),
                             nullptr, 0));
  area_ = new CKR_QueryWnd;
  CRect client;
  host_.GetClientRect(&client);
  ASSERT_TRUE(area_->CreateArea(&host_, client));
  area_->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  CKR_SkdQueryGrid& grid = area_->CancelPane().Grid();
  ASSERT_TRUE(PumpUntil([&] { return grid.GetRowCount() - grid.GetFixedRowCount() == 2; }, 15000));
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  host_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE);
  EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, ShotPath(shot).c_str()));
}

TEST_F(SkdCancelLookTest, TheCancellableRowsDrawDarkTextOnTheirLightGround) {
  ShowTwoRows("stockkeydesk_cancel_rows.png");
  if (HasFatalFailure()) return;
  CKR_SkdQueryGrid& grid = area_->CancelPane().Grid();

  // Every data cell of both rows, the fixed columns and the figures: no yellow text, and dark text in each
  // cell that holds any.
  CDC* dc = grid.GetDC();
  int dark = 0, yellow = 0;
  std::string where;
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
    for (int col = 0; col < grid.GetColumnCount(); ++col) {
      CRect cell;
      if (!grid.GetCellRect(row, col, &cell)) continue;
      for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
        for (int x = cell.left + 1; x < cell.right - 1; ++x) {
          const COLORREF c = dc->GetPixel(x, y);
          if (c == CLR_INVALID) continue;
          if (Dark(c)) ++dark;
          if (Yellowish(c) && yellow++ == 0)
            where = "row " + std::to_string(row) + " column " + std::to_string(col) + " (" +
                    (LPCSTR)grid.GetItemText(0, col) + ")";
        }
    }
  grid.ReleaseDC(dc);
  EXPECT_GT(dark, 200) << "the rows' texts are drawn dark";
  EXPECT_EQ(0, yellow) << "pixels of yellow text on the light rows, the first in " << where;
}

// Neighbouring cells never run into each other: on the real rows of two resting orders (the order price
// right-aligned against the left-aligned contract number among them), the pixel columns on both sides of
// every line between two cells show only the cell's ground, and every cell holds some text.
TEST_F(SkdCancelLookTest, NeighbouringCellsKeepAGapOfGroundBetweenTheirTexts) {
  ShowTwoRows("stockkeydesk_cancel_gaps.png");
  if (HasFatalFailure()) return;
  CKR_SkdQueryGrid& grid = area_->CancelPane().Grid();
  CRect client;
  grid.GetClientRect(&client);
  CDC* dc = grid.GetDC();
  // The gap each side of a cell's line: the cell rule's least margin, the line's own column left out.
  const int gap = kr::cell::kMinMargin;
  int pairs = 0, inked = 0;
  std::string runs;
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
    for (int col = 0; col + 1 < grid.GetColumnCount(); ++col) {
      CRect a, b;
      if (!grid.GetCellRect(row, col, &a) || !grid.GetCellRect(row, col + 1, &b)) continue;
      if (b.right >= client.right || a.Width() < 2 * gap + 2 || b.Width() < 2 * gap + 2) continue;
      ++pairs;
      // A column of the gap is ground when every pixel of it is the colour at its top, which the text
      // (centred up and down) never reaches.
      auto ground = [&](int x, const CRect& cell) {
        const COLORREF top = dc->GetPixel(x, cell.top + 1);
        for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
          if (dc->GetPixel(x, y) != top) return false;
        return true;
      };
      for (int x = a.right - gap; x < a.right; ++x)
        if (!ground(x, a) && runs.size() < 300)
          runs += " row " + std::to_string(row) + " " + (LPCSTR)grid.GetItemText(0, col) + "'s right edge at " +
                  std::to_string(x) + " (\"" + (LPCSTR)grid.GetItemText(row, col) + "\");";
      for (int x = b.left; x < b.left + gap; ++x)
        if (!ground(x, b) && runs.size() < 300)
          runs += " row " + std::to_string(row) + " " + (LPCSTR)grid.GetItemText(0, col + 1) + "'s left edge at " +
                  std::to_string(x) + " (\"" + (LPCSTR)grid.GetItemText(row, col + 1) + "\");";
      // The text the pair's left cell holds is drawn (a test of gaps over empty cells proves nothing).
      if (!grid.GetItemText(row, col).IsEmpty()) {
        bool ink = false;
        for (int x = a.left + 1; x < a.right - gap && !ink; ++x) ink = !ground(x, a);
        inked += ink ? 1 : 0;
      }
    }
  grid.ReleaseDC(dc);
  EXPECT_GE(pairs, 10) << "neighbouring cells on screen";
  EXPECT_GE(inked, pairs / 2) << "cells whose text is drawn";
  EXPECT_TRUE(runs.empty()) << "text drawn into the gap between two cells:" << runs;
}

}  // namespace skdcancellooktest
