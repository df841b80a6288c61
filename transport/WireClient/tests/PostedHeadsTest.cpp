// Answer heads posted to real windows: freed after the window has handled its message, never when a
// maintainer owns them, and swept when the window is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KrAfx.h"
#include "KrPostedHeads.h"
#include "KrWindowTest.h"

namespace {

// A window that copies every answer head it receives, as window code does.
class CHeadProbe : public CWnd {
public:
  std::vector<__KR_AnsHead_Normal> heads;
  std::vector<const void*> params;
  std::vector<LPARAM> lparams;
  afx_msg LRESULT OnAnswer(WPARAM w, LPARAM l) {
    lparams.push_back(l);
    __KR_AnsHead_Normal h;
    std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
    heads.push_back(h);
    params.push_back(reinterpret_cast<const void*>(w));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHeadProbe, CWnd)
  ON_MESSAGE(1825, OnAnswer)
  ON_MESSAGE(1925, OnAnswer)
  ON_MESSAGE(1038, OnAnswer)
END_MESSAGE_MAP()

__KR_AnsHead_Normal Head(int funNo) {
  __KR_AnsHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 205;
  h.nFunNo = funNo;
  std::strcpy(h.szResult, "ok");
  return h;
}

class PostedHeadsTest : public KrWindowTest {};

TEST_F(PostedHeadsTest, FreshCopiesAreReleasedAfterDispatchAndMaintainerHeadsAreNot) {
  CHeadProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "heads", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int base = KR_GetPostedAnsHeadCount();
  __KR_AnsHead_Normal a = Head(110100), b = Head(1104), c = Head(42);
  ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 1825, &a));
  ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 1925, &b));
  ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 1038, &c));
  a.nFunNo = 0;  // the poster's own head may change at once: the window has its own copy
  EXPECT_EQ(base + 3, KR_GetPostedAnsHeadCount());

  // A maintainer's head: posted as it is, owned by the maintainer.
  static __KR_AnsHead_Normal owned = Head(1101);
  ASSERT_TRUE(::PostMessageA(w.m_hWnd, 1925, reinterpret_cast<WPARAM>(&owned), 0));

  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 4; }));
  EXPECT_EQ(110100, w.heads[0].nFunNo);
  EXPECT_EQ(1104, w.heads[1].nFunNo);
  EXPECT_EQ(42, w.heads[2].nFunNo);
  EXPECT_STREQ("ok", w.heads[2].szResult);
  EXPECT_EQ(&owned, w.params[3]);
  EXPECT_NE(w.params[0], &a) << "a fresh copy, not the poster's head";
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount()) << "every fresh copy was released after its dispatch";
  EXPECT_EQ(1101, owned.nFunNo) << "the maintainer's head is untouched";

  // Releasing what is not in the registry does nothing.
  KR_ReleasePostedAnsHead(w.m_hWnd, 1925, reinterpret_cast<WPARAM>(&owned), 0);
  EXPECT_EQ(1101, owned.nFunNo);
  w.DestroyWindow();
}

TEST_F(PostedHeadsTest, TheLParamGivenTravelsAndTheCopyIsReleasedAlike) {
  CHeadProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "heads", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int base = KR_GetPostedAnsHeadCount();
  __KR_AnsHead_Normal a = Head(110100), b = Head(140200);
  ASSERT_TRUE(KR_PostAnsHeadEx(w.m_hWnd, 1825, &a, 1825));
  ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 1825, &b));
  EXPECT_EQ(base + 2, KR_GetPostedAnsHeadCount());
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 2; }));
  EXPECT_EQ(110100, w.heads[0].nFunNo);
  EXPECT_EQ(1825, w.lparams[0]);
  EXPECT_EQ(0, w.lparams[1]) << "the plain form keeps lParam 0";
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount());
  EXPECT_FALSE(KR_PostAnsHeadEx(w.m_hWnd, 1825, nullptr, 1825));
  w.DestroyWindow();
}

TEST_F(PostedHeadsTest, HeadsOfDestroyedOrGoneWindowsAreFreed) {
  const int base = KR_GetPostedAnsHeadCount();
  __KR_AnsHead_Normal h = Head(7);
  {
    CHeadProbe w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "gone", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 1825, &h));
    ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 1825, &h));
    EXPECT_EQ(base + 2, KR_GetPostedAnsHeadCount());
    w.DestroyWindow();  // before its queue was read
  }
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount()) << "freed when the window was destroyed";

  // A window of another kind that never reports back: swept once it is gone.
  HWND plain = ::CreateWindowExA(0, "STATIC", "plain", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, plain);
  ASSERT_TRUE(KR_PostAnsHead(plain, 1925, &h));
  EXPECT_EQ(0, KR_SweepPostedAnsHeads()) << "its window still exists";
  ::DestroyWindow(plain);
  EXPECT_EQ(1, KR_SweepPostedAnsHeads());
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount());

  EXPECT_FALSE(KR_PostAnsHead(plain, 1925, &h)) << "a window that is gone takes nothing";
  EXPECT_FALSE(KR_PostAnsHead(nullptr, 1925, nullptr));
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount());
}

}  // namespace
