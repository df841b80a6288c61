// The unify hub: registrations of embeddable variants and their creation inside a host window.
#include <gtest/gtest.h>

#include "HubTestPlugin.h"
#include "KrPlugin.h"
#include "KrUnifyHub.h"
#include "KrWindowTest.h"

namespace {

class UnifyHubTest : public KrWindowTest {
protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    // The registry is a static that outlives each test, so entries left from an earlier one would
    // upset the count and order checked below.
    KR_ResetUnifyHub();
    plugin_ = LoadLibraryA("KrHubTestPlugA.dll");
    ASSERT_NE(plugin_, nullptr);
    auto unify = KR_GetEntry<KR_PFN_RegistUnifyInit>(plugin_, KR_ENTRY_REGISTUNIFYINIT);
    ASSERT_NE(unify, nullptr);
    // Called directly, without KR_Init, so the plug-in's own registration takes the first slot of
    // the emptied table.
    ASSERT_EQ(unify(), 0);
  }
  void TearDown() override {
    KR_ResetUnifyHub();
    KrWindowTest::TearDown();
  }
  HMODULE plugin_ = nullptr;
};

TEST_F(UnifyHubTest, TwoLibrariesKeepTheirRegistrationsOfOneKey) {
  // As the quote board and the trend library both register (30000, 30001).
  HMODULE other = GetModuleHandleA(nullptr);
  ASSERT_EQ(KR_RegistUnifyWndInfo(30000, 30001, 1, "行情报价", "行情报价", plugin_, RUNTIME_CLASS(CDialog), nullptr), 0);
  ASSERT_EQ(KR_RegistUnifyWndInfo(30000, 30001, 1, "行情走势", "行情走势", other, RUNTIME_CLASS(CDialog), nullptr), 0);
  // Same key and module as the call before, so it overwrites that entry in place: the count stays
  // 3 and slot 2 shows the new caption.
  ASSERT_EQ(KR_RegistUnifyWndInfo(30000, 30001, 1, "行情走势", "走势二", other, RUNTIME_CLASS(CDialog), nullptr), 0);
  EXPECT_NE(KR_RegistUnifyWndInfo(30000, 0, 1, "x", "x", other, RUNTIME_CLASS(CDialog), nullptr), 0);
  void* table = nullptr;
  int count = 0;
  ASSERT_EQ(KR_GetUnifyRegitWnd(table, count), 0);
  KR_struRegitWnd* regs = (KR_struRegitWnd*)table;
  ASSERT_EQ(count, 3);  // (40000, 40002) of the plug-in and one (30000, 30001) per library
  EXPECT_EQ(regs[0].wndId, 40002);
  EXPECT_STREQ(regs[1].caption, "行情报价");
  EXPECT_STREQ(regs[2].caption, "走势二");
  // The table is a new[] copy handed out as void*, so it is freed through its real element type.
  delete[] regs;
}

TEST_F(UnifyHubTest, CreatesTheVariantAsAChildOfItsHost) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "宿主", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
  // The rectangle is in the host's client coordinates and gives edges, not a size: 310 - 10 makes
  // the width 300.
  CWnd* w = KR_UnifyCreateWnd(40000, 40002, &host, RECT{10, 20, 310, 220});
  ASSERT_NE(w, nullptr);
  HWND h = w->GetSafeHwnd();
  ASSERT_NE(h, nullptr);
  LONG style = GetWindowLongA(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & WS_POPUP);
  EXPECT_TRUE(IsVisible(h));
  EXPECT_EQ(GetParent(h), host.m_hWnd);
  RECT r;
  GetWindowRect(h, &r);
  // GetWindowRect answers in screen coordinates; both corners are mapped back into the host's
  // client area before comparing.
  MapWindowPoints(nullptr, host.m_hWnd, (POINT*)&r, 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(TextOf(h), CString("嵌入交易"));

  // An unregistered id fails the lookup; a null host is refused before it.
  EXPECT_EQ(KR_UnifyCreateWnd(40000, 40099, &host, RECT{0, 0, 10, 10}), nullptr);
  EXPECT_EQ(KR_UnifyCreateWnd(40000, 40002, nullptr, RECT{0, 0, 10, 10}), nullptr);
  w->DestroyWindow();  // deletes itself
  host.DestroyWindow();
}

}  // namespace
