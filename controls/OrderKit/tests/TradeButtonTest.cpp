// The trade button: the picture for every state (table, against OrderKitCore and the strip's own frame
// colours), the size from the strip, the selected image and the text colours, a double click as two
// clicks, a missing strip; and the order boxes' buttons on screen in their states.
#include <gtest/gtest.h>

#include <string>

#include "../../ShellWidgets/tests/ButtonTestKit.h"
#include "KrOrderKit.h"
#include "KrWindowTest.h"
#include "OrderKitTestHost.h"

namespace {

class TradeButtonTest : public ButtonTest {
 protected:
  TradeButtonTest() : ButtonTest(420, 200) {}
  void SetUp() override {
    ButtonTest::SetUp();
    strip_ = MakeStrip(400, 30);
  }
  void TearDown() override {
    ::DeleteFileW(strip_.c_str());
    ButtonTest::TearDown();
  }
  void Make(CButton& b, UINT id, int x, int y) {
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(x, y, x + 58, y + 20), &parent_, id));
  }
  // Draws the button's face for an item state into a canvas; the colour at a point above the texts.
  static COLORREF Face(PngButton& b, UINT itemState) {
    ItemCanvas c(b.m_nFrameWidth, b.m_nImageHeight);
    DRAWITEMSTRUCT dis = {};
    dis.hDC = c.dc;
    dis.rcItem = {0, 0, b.m_nFrameWidth, b.m_nImageHeight};
    dis.itemState = itemState;
    b.DrawItem(&dis);
    return c.At(3, 1);
  }
  std::wstring strip_;
};

TEST_F(TradeButtonTest, PictureForEveryStateOfBothButtons) {
  CButton_Ext ext;
  PngButton png;
  Make(ext, 70, 5, 5);
  Make(png, 71, 5, 60);
  ext.SetImageFile(strip_.c_str(), 0);
  png.LoadImageFile(strip_.c_str());
  for (CButton* b : {(CButton*)&ext, (CButton*)&png}) {
    CRect rc;
    b->GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(100, 30)) << "a 400 x 30 strip makes a 100 x 30 button";
  }
  // Bits: 8 disabled look, 4 held down, 2 pressed, 1 hover. PngButton has no held-down flag.
  const int wantExt[16] = {0, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  const int wantPng[16] = {0, 1, 2, 2, 0, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
  for (int bits = 0; bits < 16; ++bits) {
    const UINT state = (bits & 2) ? ODS_SELECTED : 0;
    ext.m_bGrey = png.m_bGrey = (bits & 8) != 0;
    ext.m_bHeldDown = (bits & 4) != 0;
    ext.m_bHover = png.m_bHover = (bits & 1) != 0;
    EXPECT_EQ(Face(ext, state), KrStripColour(wantExt[bits])) << "CButton_Ext " << bits;
    EXPECT_EQ(ext.GetLastFrame(), wantExt[bits]) << bits;
    EXPECT_EQ(ext.GetLastFrame(), KrTradeButtonPick(bits & 8, bits & 4, bits & 2, bits & 1).nIndex) << bits;
    EXPECT_EQ(Face(png, state), KrStripColour(wantPng[bits])) << "PngButton " << bits;
    EXPECT_EQ(png.FrameFor(state), wantPng[bits]) << bits;
  }
}

TEST_F(TradeButtonTest, SelectedImageAndTextColours) {
  const std::wstring selected = MakeStrip(404, 30);  // 101-pixel frames; the strip keeps the size
  CButton_Ext b;
  Make(b, 72, 5, 5);
  b.SetImageFile(strip_.c_str(), 0);
  b.SetImageFile(selected.c_str(), 1);
  CRect rc;
  b.GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 100) << "the selected image does not size the button";
  ASSERT_NE(b.m_pSelectedImage, nullptr);
  b.m_crHighlight = RGB(71, 168, 28);
  b.m_crNormal = RGB(13, 45, 71);
  b.SetTradeInfo(2, "卖出", "0.123", "5");
  EXPECT_EQ(b.m_strQuantity, "5");
  const struct {
    int side;
    BOOL selected, hover;
    COLORREF text;
  } cases[] = {
      {2, TRUE, FALSE, RGB(0, 128, 0)}, {2, FALSE, FALSE, RGB(13, 45, 71)}, {2, FALSE, TRUE, RGB(71, 168, 28)},
      {1, TRUE, TRUE, RGB(255, 0, 0)},  {7, TRUE, FALSE, RGB(0, 128, 0)},   {-1, TRUE, FALSE, RGB(71, 168, 28)},
  };
  for (const auto& c : cases) {
    b.m_nSide = c.side;
    b.m_bSelected = c.selected;
    b.m_bHover = c.hover;
    Face(b, 0);
    EXPECT_EQ(b.GetLastTextColour(), c.text) << c.side << " " << c.selected << " " << c.hover;
    EXPECT_EQ(b.GetLastDrewSelected(), c.selected);
  }
  // A selected button without its selected image draws no picture, only the grey ground.
  CButton_Ext bare;
  Make(bare, 73, 5, 60);
  bare.SetImageFile(strip_.c_str(), 0);
  bare.SetImageFile(L"Z:\\no\\such\\selected.png", 1);
  EXPECT_EQ(bare.m_pSelectedImage, nullptr);
  bare.m_bSelected = TRUE;
  EXPECT_EQ(Face(bare, 0), RGB(190, 190, 190));
  ::DeleteFileW(selected.c_str());
}

TEST_F(TradeButtonTest, DoubleClickIsTwoClicksAndAMissingStripHidesTheButton) {
  CButton_Ext b;
  Make(b, 74, 5, 5);
  b.SetImageFile(strip_.c_str(), 0);
  ClickTwiceFast(b);
  EXPECT_TRUE(PumpUntil([&] { return parent_.clicks >= 2; }, 3000));
  EXPECT_EQ(parent_.clicks, 2);

  CButton_Ext missing;
  Make(missing, 75, 5, 60);
  missing.SetImageFile(L"Z:\\no\\such\\strip.png", 0);
  CRect rc;
  missing.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(0, 0));
  EXPECT_EQ(missing.m_pImage, nullptr);
  DRAWITEMSTRUCT dis = {};
  dis.hDC = nullptr;  // nothing may be drawn, so the DC is never touched
  missing.DrawItem(&dis);
}

TEST_F(TradeButtonTest, OrderBoxButtonsInTheirStates) {
  // The order boxes' pictures beside the program: buy and sell selected, hovered and disabled, the order
  // button and the small "换" button.
  CButton_Ext trade[6];
  const struct {
    int side;
    BOOL selected, hover, grey;
  } looks[6] = {{1, TRUE, FALSE, FALSE}, {1, FALSE, TRUE, FALSE}, {1, FALSE, FALSE, TRUE},
                {2, TRUE, FALSE, FALSE}, {2, FALSE, TRUE, FALSE}, {2, FALSE, FALSE, TRUE}};
  for (int i = 0; i < 6; ++i) {
    CButton_Ext& b = trade[i];
    Make(b, 80 + i, 5 + (i % 3) * 135, 5 + (i / 3) * 65);
    b.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
    b.SetImageFile(looks[i].side == 1 ? KR_ORDER_IMAGE_BUY : KR_ORDER_IMAGE_SELL, 1);
    ASSERT_NE(b.m_pImage, nullptr);
    ASSERT_NE(b.m_pSelectedImage, nullptr);
    b.m_crHighlight = looks[i].side == 1 ? RGB(167, 10, 10) : RGB(71, 168, 28);
    b.m_crNormal = RGB(13, 45, 71);
    b.m_bBold = TRUE;
    b.m_bSelected = looks[i].selected;
    b.m_bHover = looks[i].hover;
    b.m_bGrey = looks[i].grey;
    b.SetTradeInfo(looks[i].side, looks[i].side == 1 ? "买  入" : "卖  出", looks[i].side == 1 ? "3.125" : "3.130",
                   "0");
  }
  CButton_Ext order;
  Make(order, 90, 5, 140);
  order.SetImageFile(KR_ORDER_IMAGE_ORDER, 0);
  ASSERT_NE(order.m_pImage, nullptr);
  PngButton swap;
  Make(swap, 91, 150, 145);
  swap.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  swap.LoadImage();
  swap.m_strCaption = "换";
  ASSERT_NE(swap.m_pImage, nullptr);
  parent_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const COLORREF want[6] = {RGB(255, 0, 0), RGB(167, 10, 10), RGB(13, 45, 71),
                            RGB(0, 128, 0), RGB(71, 168, 28), RGB(13, 45, 71)};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(trade[i].GetLastTextColour(), want[i]) << i;
    EXPECT_EQ(trade[i].GetLastFrame(), looks[i].grey ? 3 : looks[i].hover ? 1 : 0) << i;
  }
  EXPECT_TRUE(SaveScreenshot(parent_.m_hWnd, KrOrderShotPath("TradeButtons_states.png").c_str()));
}

}  // namespace
