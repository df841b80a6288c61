// The PNG button: its size from the image, the frame per mouse state, grey over everything, a double
// click as two presses, a missing image, and the login button's four states on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrPath.h"
#include "KrPngButton.h"
#include "KrWindowTest.h"
#include "ButtonTestKit.h"

namespace {

std::string BinFolder() {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string s(exe, n);
  return s.substr(0, s.find_last_of('\\'));
}

class PngButtonTest : public ButtonTest {
 protected:
  void Make(PngButton& b, UINT id, int x) {
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(x, 5, x + 58, 25), &parent_, id));
  }
  static int Drawn(PngButton& b) {
    b.Invalidate(TRUE);
    b.UpdateWindow();
    return b.GetLastFrame();
  }
};

}  // namespace

TEST_F(PngButtonTest, FramesFollowTheMouseAndGreyWins) {
  const std::wstring file = MakeStrip(88, 22);
  PngButton b;
  Make(b, 77, 10);
  b.LoadImageFile(file.c_str());
  CRect rc;
  b.GetWindowRect(&rc);
  EXPECT_EQ(22, rc.Width());
  EXPECT_EQ(22, rc.Height());
  EXPECT_EQ(22, b.m_nFrameWidth);
  struct Step {
    UINT msg;
    BOOL pressed;
    int frame;
  } steps[] = {
      {WM_MOUSEMOVE, FALSE, 0}, {WM_MOUSEHOVER, FALSE, 1}, {0, TRUE, 2}, {0, FALSE, 1}, {WM_MOUSELEAVE, FALSE, 0}};
  for (const Step& s : steps) {
    if (s.msg) b.SendMessage(s.msg, 0, MAKELPARAM(5, 5));
    b.SendMessage(BM_SETSTATE, s.pressed, 0);
    EXPECT_EQ(s.frame, Drawn(b)) << s.msg << " " << s.pressed;
  }
  EXPECT_FALSE(b.m_bTracking) << "leaving ends the tracking";
  b.m_bGrey = TRUE;
  b.SendMessage(WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(3, Drawn(b));
  b.SendMessage(BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(3, Drawn(b));
  b.SendMessage(BM_SETSTATE, FALSE, 0);
  ::DeleteFileW(file.c_str());
}

TEST_F(PngButtonTest, DoubleClickIsTwoPresses) {
  const std::wstring file = MakeStrip(88, 22);
  PngButton b;
  Make(b, 78, 10);
  b.LoadImageFile(file.c_str());
  ClickTwiceFast(b);
  EXPECT_TRUE(PumpUntil([&] { return parent_.clicks >= 2; }, 3000));
  EXPECT_EQ(2, parent_.clicks);
  ::DeleteFileW(file.c_str());
}

TEST_F(PngButtonTest, MissingImageGivesAnEmptyButton) {
  PngButton b;
  Make(b, 79, 10);
  b.LoadImageFile(L"Z:\\no\\such\\image.png");
  CRect rc;
  b.GetWindowRect(&rc);
  EXPECT_EQ(0, rc.Width());
  EXPECT_EQ(0, rc.Height());
  EXPECT_EQ(nullptr, b.m_pImage);
  DRAWITEMSTRUCT dis = {};
  dis.hDC = nullptr;  // nothing may be drawn, so the DC is never touched
  b.DrawItem(&dis);
  EXPECT_EQ(0, b.GetLastFrame());
}

TEST_F(PngButtonTest, LoginButtonInItsFourStates) {
  PngButton b[4];
  for (int i = 0; i < 4; ++i) {
    Make(b[i], 80 + i, 5 + i * 72);
    b[i].LoadImage();
  }
  CRect rc;
  b[0].GetWindowRect(&rc);
  EXPECT_GT(rc.Width(), 0) << "the login image lies beside the program";
  b[1].SendMessage(WM_MOUSEHOVER, 0, 0);
  b[2].SendMessage(BM_SETSTATE, TRUE, 0);
  b[3].m_bGrey = TRUE;
  const int want[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(want[i], Drawn(b[i]));
  std::string dir = KrPathJoin(BinFolder(), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  EXPECT_TRUE(SaveScreenshot(parent_.m_hWnd, KrPathJoin(dir, "MultiLogin_button_states.png").c_str()));
}

namespace {

// Pixels of the button's face that differ from the same face drawn without any text.
int InkOf(PngButton& b) {
  const int w = b.m_nFrameWidth, h = b.m_nImageHeight;
  auto draw = [&](ItemCanvas& c) {
    ::PatBlt(c.dc, 0, 0, w, h, WHITENESS);  // the strip's transparent corners show the same ground
    DRAWITEMSTRUCT dis = {};
    dis.hDC = c.dc;
    dis.rcItem = {0, 0, w, h};
    b.DrawItem(&dis);
  };
  ItemCanvas with(w, h), without(w, h);
  draw(with);
  const CString caption = b.m_strCaption, top = b.m_strTop, middle = b.m_strMiddle, bottom = b.m_strBottom;
  b.m_strCaption = b.m_strTop = b.m_strMiddle = b.m_strBottom = "";
  draw(without);
  b.m_strCaption = caption;
  b.m_strTop = top;
  b.m_strMiddle = middle;
  b.m_strBottom = bottom;
  int ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink += with.At(x, y) != without.At(x, y);
  return ink;
}

}  // namespace

TEST_F(PngButtonTest, StripSettingAndTextFormApartFromTheLoader) {
  // The strip LoadImage reads is the button's setting, found beside the program.
  PngButton login, order;
  Make(login, 90, 10);
  Make(order, 91, 100);
  EXPECT_STREQ((LPCSTR)login.m_strImage, KR_PNGBUTTON_LOGIN_IMAGE);
  order.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  login.LoadImage();
  order.LoadImage();
  const struct {
    PngButton* b;
    const char* file;
  } loaded[] = {{&login, KR_PNGBUTTON_LOGIN_IMAGE}, {&order, KR_PNGBUTTON_ORDER_IMAGE}};
  for (const auto& l : loaded) {
    Gdiplus::Bitmap* image = KrLoadImageFile(KrPathJoin(BinFolder(), l.file).c_str());
    ASSERT_NE(image, nullptr) << l.file;
    CRect rc;
    l.b->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), (int)image->GetWidth() / 4) << l.file;
    EXPECT_EQ(rc.Height(), (int)image->GetHeight()) << l.file;
    delete image;
  }

  // Texts: the middle one is drawn only in the caption-and-three-texts form, the caption in either.
  const std::wstring file = MakeStrip(400, 30);
  PngButton b;
  Make(b, 92, 10);
  b.LoadImageFile(file.c_str());
  b.m_nLayout = 1;
  b.m_strMiddle = "88";
  EXPECT_EQ(InkOf(b), 0) << "LoadImageFile draws the main program's caption form by default";
  b.m_nTextForm = KR_PNGTEXT_LAYOUT;
  EXPECT_GT(InkOf(b), 0) << "the owner chose the three-text form";
  order.m_nLayout = 1;
  order.m_strMiddle = "88";
  EXPECT_GT(InkOf(order), 0) << "LoadImage draws the three-text form by default";
  order.m_nTextForm = KR_PNGTEXT_MAIN;
  EXPECT_EQ(InkOf(order), 0) << "the owner chose the main program's caption form";
  order.m_strCaption = "换";
  EXPECT_GT(InkOf(order), 0);
  ::DeleteFileW(file.c_str());
}

// The quote boards' settings: the selected flag holds the pressed frame whatever the mouse does (grey still
// wins), and the fill paints the whole face before the image.
TEST_F(PngButtonTest, SelectedFlagAndFill) {
  const std::wstring file = MakeStrip(88, 22);
  PngButton b;
  Make(b, 78, 10);
  b.LoadImageFile(file.c_str());
  b.m_bSelected = TRUE;
  struct Step {
    UINT msg;
    BOOL grey;
    int frame;
  } steps[] = {{0, FALSE, 2}, {WM_MOUSEHOVER, FALSE, 2}, {WM_MOUSELEAVE, FALSE, 2}, {0, TRUE, 3}};
  for (const Step& s : steps) {
    if (s.msg) b.SendMessage(s.msg, 0, MAKELPARAM(5, 5));
    b.m_bGrey = s.grey;
    EXPECT_EQ(s.frame, Drawn(b)) << s.msg << " " << s.grey;
  }
  b.m_bGrey = FALSE;
  b.m_bSelected = FALSE;
  EXPECT_EQ(0, Drawn(b));
  // A face wider than the image: the fill colour shows beside it only when asked for.
  b.SetWindowPos(nullptr, 0, 0, 40, 22, SWP_NOMOVE | SWP_NOZORDER);
  for (BOOL fill : {FALSE, TRUE}) {
    b.m_bFill = fill;
    b.m_crFill = RGB(190, 190, 190);
    b.Invalidate(TRUE);
    b.UpdateWindow();
    CClientDC dc(&b);
    EXPECT_EQ(fill != FALSE, ::GetPixel(dc.m_hDC, 35, 10) == RGB(190, 190, 190)) << fill;
  }
  ::DeleteFileW(file.c_str());
}
