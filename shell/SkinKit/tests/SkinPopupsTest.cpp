// The layered popups under the display: the base's closing rules and creation failure, the server tip
// and the account list, with screenshots and the cost of the list's composition per hover change.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KrSkinWidgets.h"
#include "KrWindowTest.h"
#include "SkinTestUtil.h"

namespace {

using skin_test::Ms;
using skin_test::RecordingWnd;
using skin_test::Shot;

class SkinPopups : public KrWindowTest {
 protected:
  // Google Test builds a new fixture object for each test, so the scope opens before the body runs
  // and closes after it.
  KrGdipScope gdip;
};

// Set by the destructor below. A popup that deletes itself can't be asked through its pointer, so
// tests clear this flag and then watch it.
bool g_gone = false;
class TestWndPopup : public CWndPopup {
 public:
  int inits = 0;
  ~TestWndPopup() override { g_gone = true; }

 protected:
  void InitContent() override { ++inits; }
  // The length 8 given to TextOutA counts bytes, not characters: four characters of two bytes each
  // in a double-byte Chinese code page.
  void DrawTextLayer(CDC& dc, const CRect& rc) override {
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(&m_font);
    ::TextOutA(dc.GetSafeHdc(), rc.left + 10, rc.top + 10, "黑色文字", 8);
    // The popup's own font must not stay selected in a DC that belongs to the caller.
    dc.SelectObject(old);
  }
};

// Pumps until a message posted now to w has come back: everything posted before it has been handled.
void Drain(RecordingWnd& w) {
  bool back = false;
  auto prev = w.onMessage;
  w.watched.push_back(WM_USER + 99);
  // The marker is passed on to the earlier handler too, so that handler must tolerate a message it
  // doesn't know.
  w.onMessage = [&](const RecordingWnd::Got& g) {
    if (g.msg == WM_USER + 99) back = true;
    if (prev) prev(g);
  };
  ::PostMessageA(w.m_hWnd, WM_USER + 99, 0, 0);
  KrWindowTest::PumpUntil([&] { return back; });
  // The temporary handler refers to locals of this function, so it has to be replaced before they
  // go out of scope.
  w.onMessage = prev;
  w.watched.pop_back();
  // Takes the marker out of the record again, so later counts see only the test's own messages.
  // This relies on the marker being the newest entry.
  w.got.pop_back();
}

TEST_F(SkinPopups, DeactivationClosesOnceAndKeepOpenStays) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.Make({KR_WM_POPUP_CLOSED}));
  TestWndPopup* p = new TestWndPopup;
  g_gone = false;
  ASSERT_EQ(p->Create(CRect(100, 100, 260, 160), WM_USER + 70, &parent), 0);
  HWND h = p->m_hWnd;
  EXPECT_EQ(p->inits, 1);
  EXPECT_EQ(p->ComposeCount(), 1);
  EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_TRUE(::GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_LAYERED);
  CRect wr, cr;
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(wr, CRect(100, 100, 260, 160));
  ::GetClientRect(h, &cr);
  EXPECT_EQ(cr, CRect(0, 0, 160, 60));  // no frame: the client area is the whole window
  // The point is in screen coordinates, one pixel inside the top left corner, where a sizing
  // border would answer HTTOPLEFT.
  EXPECT_EQ(::SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(101, 101)), HTCLIENT);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinLayeredPopup.png").c_str()));
  // Two deactivations in a row: one close, one report.
  ::SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
  ::SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
  ASSERT_TRUE(PumpUntil([&] { return g_gone; }));
  EXPECT_FALSE(::IsWindow(h));
  // Without this a second report still in the queue would be missed and the count of 1 would prove
  // nothing.
  Drain(parent);
  EXPECT_EQ(parent.Count(KR_WM_POPUP_CLOSED, 0), 1);

  parent.got.clear();
  p = new TestWndPopup;
  g_gone = false;
  p->SetKeepOpen(TRUE);
  ASSERT_EQ(p->Create(CRect(100, 100, 260, 160), WM_USER + 70, &parent), 0);
  h = p->m_hWnd;
  ::SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
  Drain(parent);
  EXPECT_TRUE(::IsWindow(h));
  EXPECT_EQ(parent.Count(KR_WM_POPUP_CLOSED, 0), 0);
  ::SendMessageA(h, WM_CLOSE, 0, 0);
  // While kept open, WM_CLOSE is still reported to the parent but the window survives. The report
  // and the closing are separate steps.
  EXPECT_TRUE(::IsWindow(h));
  EXPECT_EQ(parent.Count(KR_WM_POPUP_CLOSED, 0), 1);
  p->SetKeepOpen(FALSE);
  ::SendMessageA(h, WM_CLOSE, 0, 0);
  // No pumping here: the object is already deleted when SendMessage returns, so p must not be used
  // from here on.
  EXPECT_TRUE(g_gone);
  EXPECT_EQ(parent.Count(KR_WM_POPUP_CLOSED, 0), 2);
  parent.DestroyWindow();
}

TEST_F(SkinPopups, FailedCreateLeavesTheObjectToTheCaller) {
  RecordingWnd gone;
  ASSERT_TRUE(gone.Make({}));
  HWND dead = gone.m_hWnd;
  gone.DestroyWindow();
  CWnd ghost;
  // The handle is only borrowed to imitate a stale parent; the CWnd was never attached to it.
  ghost.m_hWnd = dead;  // a parent that no longer exists
  TestWndPopup* p = new TestWndPopup;
  g_gone = false;
  EXPECT_EQ(p->Create(CRect(0, 0, 50, 50), WM_USER + 70, &ghost), 1);
  // Cleared before ghost goes out of scope, since the CWnd destructor would try to destroy a
  // window whose handle it still holds.
  ghost.m_hWnd = nullptr;
  EXPECT_FALSE(g_gone);
  EXPECT_EQ(p->m_hWnd, nullptr);
  // Create gave 1, not 0, so the popup has no window whose end could delete it. The caller still
  // owns it and must delete it.
  delete p;
  EXPECT_TRUE(g_gone);
}

// ---- server tip

TEST_F(SkinPopups, ServerTipShowsThreeLinesAndIgnoresClicks) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.Make({KR_WM_POPUP_CLOSED, WM_USER + 71}));
  CSerInfoTip* tip = new CSerInfoTip;
  EXPECT_FALSE(tip->m_strName.IsEmpty());  // neutral placeholders until the owner writes its own
  EXPECT_TRUE(tip->IsKeepOpen());
  EXPECT_EQ(tip->LoadSkin(), 1);
  EXPECT_EQ(tip->BackgroundSize(), CSize(200, 76));
  tip->m_strName = "期权行情主站";
  tip->m_strAddress = "地址：127.0.0.1";
  tip->m_strPort = "端口：7709";
  // The rectangle is 200 by 76, the same as the background image.
  ASSERT_EQ(tip->Create(CRect(200, 200, 400, 276), WM_USER + 71, &parent), 0);
  HWND h = tip->m_hWnd;
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinServerTip.png").c_str()));
  int composed = tip->ComposeCount();
  ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(tip->ComposeCount(), composed);
  ::SendMessageA(h, WM_NCACTIVATE, FALSE, 0);
  Drain(parent);
  EXPECT_TRUE(::IsWindow(h));
  // Drain has removed its own marker, so the record should be empty. Each leftover message is a
  // failure of its own and names itself.
  for (const auto& g : parent.got) ADD_FAILURE() << "parent got " << g.msg << " " << g.w;
  // The owner's new texts show on the next composition, an empty name moving the others up.
  tip->m_strName = "";
  tip->DrawWindow();
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinServerTipNoName.png").c_str()));
  ::DestroyWindow(h);
  parent.DestroyWindow();
}

// ---- account list

CLoginList* MakeList(RecordingWnd& parent, int rows, int width = 200) {
  // Rows are queued before Create, which sizes the window from them: the rectangle's height of 40
  // isn't kept. The checks are EXPECT because ASSERT can't be used in a function that returns a
  // value.
  CLoginList* list = new CLoginList;
  for (int i = 0; i < rows; ++i) {
    std::string account = std::to_string(10000001 + i);
    list->AddPendingRow("", account.c_str(), -1, "");
  }
  EXPECT_TRUE(list->LoadButtonImage());
  list->SetWidth(width);
  EXPECT_EQ(list->Create(CRect(150, 150, 150 + width, 190), KR_WM_LOGIN_LIST, &parent), 0);
  return list;
}

// Moves the real cursor as well as sending the message; with the cursor elsewhere, a leave notice
// could end the hover. The point is copied because ClientToScreen overwrites it, while the message
// needs client coordinates.
void MoveTo(HWND h, CPoint pt) {
  POINT s = pt;
  ::ClientToScreen(h, &s);
  ::SetCursorPos(s.x, s.y);
  ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
}

void Press(HWND h, CPoint pt) {
  MoveTo(h, pt);
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

TEST_F(SkinPopups, LoginListSizesHoversAndReports) {
  RecordingWnd parent;
  std::vector<CString> picked;
  CLoginList* list = nullptr;
  // The handler holds list by reference and can run while MakeList is still at work, when list is
  // null, hence the test.
  parent.onMessage = [&](const RecordingWnd::Got& g) {
    CString s;
    if (g.msg == KR_WM_LOGIN_LIST && list != nullptr && list->GetItemText((int)g.l, s)) picked.push_back(s);
  };
  ASSERT_TRUE(parent.Make({KR_WM_LOGIN_LIST}));
  list = MakeList(parent, 3);
  HWND h = list->m_hWnd;
  CRect wr;
  ::GetWindowRect(h, &wr);
  // Three rows give 24 * 3 + 24 + 18 = 114. The rows themselves take 33 + 44 + 33 = 110 of it,
  // which leaves 4.
  EXPECT_EQ(wr, CRect(150, 150, 350, 150 + 114));
  EXPECT_EQ(list->GetHoverIndex(), 0);

  MoveTo(h, list->GetRowRect(1).CenterPoint());
  EXPECT_EQ(list->GetHoverIndex(), 1);
  // The hovered row is the tall one, so a hover change moves its neighbours. Rectangles must be
  // read again after each change.
  EXPECT_EQ(list->GetRowRect(0).Height(), 33);
  EXPECT_EQ(list->GetRowRect(1).Height(), 44);
  EXPECT_EQ(list->GetRowRect(2).Height(), 33);
  EXPECT_EQ(list->GetButtonState(), 0);
  EXPECT_TRUE(SaveScreenshot(h, Shot("SkinLoginList.png").c_str()));

  // A row click: code 1 with the row.
  Press(h, list->GetRowRect(1).TopLeft() + CPoint(20, 10));
  ASSERT_EQ(parent.got.size(), 1u);
  EXPECT_EQ(parent.got[0].w, 1u);
  EXPECT_EQ(parent.got[0].l, 1);
  EXPECT_STREQ((LPCSTR)picked[0], "10000002");

  // The delete button: code 2 with the hovered row, never code 1.
  CPoint del = list->GetButtonRect().CenterPoint();
  MoveTo(h, del);
  // Button states as seen here: 0 normal, 1 under the mouse, 2 pressed.
  EXPECT_EQ(list->GetButtonState(), 1);
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(del.x, del.y));
  EXPECT_EQ(list->GetButtonState(), 2);
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(del.x, del.y));
  ASSERT_EQ(parent.got.size(), 2u);
  EXPECT_EQ(parent.got[1].w, 2u);
  EXPECT_EQ(parent.got[1].l, 1);
  // Pressed on the button and released off it: nothing.
  MoveTo(h, del);
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(del.x, del.y));
  ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(20, list->GetRowRect(1).top + 5));
  EXPECT_EQ(parent.got.size(), 2u);
  EXPECT_EQ(list->GetButtonState(), 0);

  // The owner deletes what the button asked for; deleting the last row moves the hover to the new last.
  EXPECT_TRUE(list->DeleteItem(1));
  EXPECT_EQ(list->GetRowCount(), 2);
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(wr.Height(), 24 * 2 + 24 + 18);
  MoveTo(h, list->GetRowRect(1).CenterPoint());
  EXPECT_EQ(list->GetHoverIndex(), 1);
  EXPECT_TRUE(list->DeleteItem(1));
  EXPECT_EQ(list->GetHoverIndex(), 0);
  ::GetWindowRect(h, &wr);
  // One row left: it is the hovered one at 44, plus the same 4, so the 24 * n + 42 sum no longer
  // applies.
  EXPECT_EQ(wr.Height(), 48);
  CString s;
  // Below the range, one past the only row, and far beyond: each is refused and changes nothing.
  const int bad[] = {-1, 1, 5};
  for (int i : bad) {
    EXPECT_FALSE(list->GetItemText(i, s)) << i;
    EXPECT_FALSE(list->DeleteItem(i)) << i;
  }
  EXPECT_TRUE(list->GetItemText(0, s));
  EXPECT_STREQ((LPCSTR)s, "10000001");
  // The result is the new number of rows, 2, and not the new row's index, 1.
  EXPECT_EQ(list->AddRow("张三", "10000009", -1, ""), 2);
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_TRUE(list->DeleteItem(0));
  // An empty list has no hovered row, yet its window stays, 44 high.
  EXPECT_EQ(list->GetHoverIndex(), -1);
  ::GetWindowRect(h, &wr);
  EXPECT_EQ(wr.Height(), 44);
  ::DestroyWindow(h);
  parent.DestroyWindow();
}

TEST_F(SkinPopups, LoginListClosedByItsOwnerDuringARowReport) {
  // The login fills its field from the chosen row and closes the list while the report is sent.
  RecordingWnd parent;
  CLoginList* list = nullptr;
  HWND h = nullptr;
  CString chosen;
  parent.onMessage = [&](const RecordingWnd::Got& g) {
    // The text is fetched first, because list may not be used once its window is destroyed. The
    // list is still inside its own mouse handling at that moment and must not touch itself after
    // the report.
    if (g.msg == KR_WM_LOGIN_LIST && g.w == 1 && list->GetItemText((int)g.l, chosen)) ::DestroyWindow(h);
  };
  ASSERT_TRUE(parent.Make({KR_WM_LOGIN_LIST}));
  list = MakeList(parent, 2);
  h = list->m_hWnd;
  // The row's centre is worked out before the call, so nothing reads list after the handler has
  // closed it.
  Press(h, list->GetRowRect(0).CenterPoint());
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_STREQ((LPCSTR)chosen, "10000001");
  parent.DestroyWindow();
}

TEST_F(SkinPopups, LoginListCompositionCostPerHoverChange) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.Make({}));
  CLoginList* list = MakeList(parent, 5);
  HWND h = list->m_hWnd;
  CRect wr;
  ::GetWindowRect(h, &wr);
  const int w = wr.Width(), hgt = wr.Height();
  const int rounds = 60;
  std::vector<double> compose, plain;
  int before = list->ComposeCount();
  // Interleaved, so that both see the same load: one hover change, then one plain update of the same
  // size (a memory DC filled and handed to the layered window).
  HDC screen = ::GetDC(nullptr);
  for (int i = 0; i < rounds; ++i) {
    // Alternating rows 1 and 3, starting from the initial hover on row 0, makes every round a real
    // change. The same row twice would compose nothing.
    int row = i % 2 == 0 ? 1 : 3;
    CPoint pt = list->GetRowRect(row).CenterPoint();
    LARGE_INTEGER a, b, c;
    ::QueryPerformanceCounter(&a);
    ::SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ::QueryPerformanceCounter(&b);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give a
    // monochrome one.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, hgt);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    RECT r = {0, 0, w, hgt};
    ::FillRect(mem, &r, (HBRUSH)::GetStockObject(i % 2 ? WHITE_BRUSH : LTGRAY_BRUSH));
    POINT dst = {wr.left, wr.top}, src = {0, 0};
    SIZE size = {w, hgt};
    ::UpdateLayeredWindow(h, nullptr, &dst, &size, mem, &src, RGB(0, 0, 0), nullptr, ULW_COLORKEY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::QueryPerformanceCounter(&c);
    compose.push_back(Ms(a, b));
    // The plain time includes creating and freeing the DC and bitmap, not just the fill and the
    // update.
    plain.push_back(Ms(b, c));
  }
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(list->ComposeCount() - before, rounds);  // one composition per hover change
  std::sort(compose.begin(), compose.end());
  std::sort(plain.begin(), plain.end());
  // With 60 sorted rounds the median is entry 30 and the p90 entry 54; the median keeps a few slow
  // rounds from deciding the figure.
  double mc = compose[rounds / 2], mp = plain[rounds / 2];
  // The times are only printed. The target is not asserted, so a slow machine doesn't fail the
  // test.
  printf(
      "[figures] account list of 5 rows (%dx%d), per hover change: composition median %.3f ms (p90 %.3f), "
      "plain fill + UpdateLayeredWindow median %.3f ms (p90 %.3f), difference %.3f ms (target <= 2 ms)\n",
      w, hgt, mc, compose[rounds * 9 / 10], mp, plain[rounds * 9 / 10], mc - mp);
  ::DestroyWindow(h);
  parent.DestroyWindow();
}

}  // namespace
