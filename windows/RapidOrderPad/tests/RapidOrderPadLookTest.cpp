// The rapid order pad as the trader sees it: opened through the hub, a stock chosen, its activation lost to
// another window and won again; the caption stays the pad's own, the stock's name shows beside the code, and
// the code row stands whole below the caption, the title painted over none of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "KrDialogExt.h"
#include "KrHubWindow.h"
#include "KrRapidOrderPad.h"
#include "KrStockPartTest.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace rapidorderpadlooktest {

class RapidOrderPadLookTest : public KrStockPartTest {
 protected:
  std::string Plugins() override { return "RapidOrderPad\n"; }
  std::vector<int> StockKeptQueries() override { return {}; }  // what the stock part keeps by itself
  void TearDown() override {
    if (other_.m_hWnd) other_.DestroyWindow();
    KrStockPartTest::TearDown();
  }
  CWnd other_;
};

bool TitleRed(COLORREF c) {
  return GetRValue(c) > GetGValue(c) + 40 && GetRValue(c) > GetBValue(c) + 40;
}
bool TitleGrey(COLORREF c, COLORREF ground) {
  // The inactive title's grey is darker than the pad's light ground.
  return c != ground && std::abs(GetRValue(c) - GetGValue(c)) < 12 && GetRValue(c) < 180 && GetRValue(c) > 90;
}

TEST_F(RapidOrderPadLookTest, TheCodeRowStandsBelowTheCaptionWhichKeepsThePadsName) {
  CKR_DialogExt* pad = KrOpenHubWindow<CKR_DialogExt>(40000, 40016, {40, 40, 0, 0});
  ASSERT_NE(nullptr, pad);
  HWND code = ::GetDlgItem(pad->m_hWnd, KR_IDC_RAPID_CODE);
  HWND name = ::GetDlgItem(pad->m_hWnd, KR_IDC_RAPID_NAME);
  ASSERT_TRUE(code && name);
  ASSERT_TRUE(BringToForeground(pad->m_hWnd));
  ::SetWindowTextA(code, "600000");
  EXPECT_TRUE(PumpUntil([&] { return TextOf(name) == "浦发银行"; }, 15000)) << "the name beside the code";
  EXPECT_EQ("高频交易", std::string((LPCSTR)TextOf(pad->m_hWnd))) << "the pad's own caption";

  // Another window takes the activation, then the pad is brought forward again: each time the title is
  // painted by itself, without the client after it.
  ASSERT_TRUE(other_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                              WS_POPUP | WS_VISIBLE, 900, 600, 200, 80, nullptr, nullptr, nullptr));
  ASSERT_TRUE(BringToForeground(other_.m_hWnd));
  ASSERT_TRUE(PumpUntil([&] { return pad->m_nActive == 0; }, 3000));
  ASSERT_TRUE(BringToForeground(pad->m_hWnd));
  ASSERT_TRUE(PumpUntil([&] { return pad->m_nActive == 1; }, 3000));
  PumpFor(100);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), ShotPath("rapidorderpad_caption.png").c_str(), false));

  // From the client's top down through the code row, beside the code label and edit: the pad's ground,
  // never the title's red or grey.
  CRect wr, edit, client;
  pad->GetWindowRect(&wr);
  ::GetWindowRect(code, &edit);
  pad->GetClientRect(&client);
  pad->ClientToScreen(&client);
  ASSERT_GT(edit.top, client.top - 1) << "the code edit inside the client";
  HDC screen = ::GetDC(nullptr);
  const COLORREF ground = ::GetPixel(screen, edit.right + 4, edit.bottom + 2);
  int covered = 0, firstRow = -1;
  for (int y = client.top; y < edit.bottom; ++y)
    for (int x : {(int)client.left + 2, (int)edit.right + 3, (int)wr.CenterPoint().x}) {
      const COLORREF c = ::GetPixel(screen, x, y);
      if (TitleRed(c) || TitleGrey(c, ground)) {
        if (covered++ == 0) firstRow = y - client.top;
      }
    }
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(0, covered) << "title pixels in the code row, the first in the client's row " << firstRow
                        << " (the title is " << pad->GetTitleHeight() << " high, the client starts at "
                        << client.top - wr.top << ")";
}

}  // namespace rapidorderpadlooktest
