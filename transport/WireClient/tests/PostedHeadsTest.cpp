// Answer heads posted to real windows: freed after the window has handled its message, never when a
// maintainer owns them, and swept when the window is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
  ON_MESSAGE(6000, OnAnswer)
  ON_MESSAGE(6001, OnAnswer)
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

TEST_F(PostedHeadsTest, CopiesPostedWithAnyOtherNumberAreReleasedAfterDispatchToo) {
  CHeadProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "heads", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int base = KR_GetPostedAnsHeadCount();
  __KR_AnsHead_Normal a = Head(140200), b = Head(140201);
  ASSERT_TRUE(KR_PostAnsHeadEx(w.m_hWnd, 6000, &a, 6000));
  ASSERT_TRUE(KR_PostAnsHead(w.m_hWnd, 6001, &b));
  EXPECT_EQ(base + 2, KR_GetPostedAnsHeadCount());
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 2; }));
  EXPECT_EQ(140200, w.heads[0].nFunNo);
  EXPECT_EQ(140201, w.heads[1].nFunNo);
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount()) << "released while the window lives";
  // A plain post of such a number that is not in the registry is left alone.
  static __KR_AnsHead_Normal owned = Head(7);
  ASSERT_TRUE(::PostMessageA(w.m_hWnd, 6000, reinterpret_cast<WPARAM>(&owned), 0));
  ASSERT_TRUE(PumpUntil([&] { return w.heads.size() == 3; }));
  EXPECT_EQ(7, owned.nFunNo);
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount());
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

namespace {

// A window that copies the two texts of the messages it receives.
class CTextProbe : public CWnd {
public:
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<LPARAM> lparams;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_USER + 1010 || m == WM_USER + 729) {
      texts.push_back({w ? (const char*)w : "", l ? (const char*)l : ""});
      lparams.push_back(l);
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

TEST_F(PostedHeadsTest, TextCopiesStayUntilHandledAndGoWithTheWindow) {
  CTextProbe w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "texts", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  const int base = KR_GetPostedAnsHeadCount();
  std::string code = "510050C2703M02950", name = "50ETF购3月2950";
  ASSERT_TRUE(KR_PostTexts(w.m_hWnd, WM_USER + 1010, code.c_str(), nullptr));
  ASSERT_TRUE(KR_PostTexts(w.m_hWnd, WM_USER + 729, code.c_str(), name.c_str()));
  EXPECT_FALSE(KR_PostTexts(w.m_hWnd, WM_USER + 729, nullptr, name.c_str()));
  code.assign(code.size(), 'x');  // the poster's strings change before the window reads them
  name.assign(name.size(), 'y');
  EXPECT_EQ(base + 2, KR_GetPostedAnsHeadCount());
  ASSERT_TRUE(PumpUntil([&] { return w.texts.size() == 2; }));
  EXPECT_EQ("510050C2703M02950", w.texts[0].first);
  EXPECT_EQ(0, w.lparams[0]);
  EXPECT_EQ("510050C2703M02950", w.texts[1].first);
  EXPECT_EQ("50ETF购3月2950", w.texts[1].second);
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount());
  // Copies still queued when the window goes are freed with it.
  ASSERT_TRUE(KR_PostTexts(w.m_hWnd, WM_USER + 729, "a", "b"));
  EXPECT_EQ(base + 1, KR_GetPostedAnsHeadCount());
  w.DestroyWindow();
  EXPECT_EQ(base, KR_GetPostedAnsHeadCount());
}

}  // namespace
