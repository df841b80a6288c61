// The close dialog without a server: its price edit's typing and tidy rules, Enter and Esc, the all mode's
// post to its owner, and the refusals that keep it open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrQueryHold.h"
#include "KrWindowTest.h"

namespace {

// The price edit as the dialog sets it up.
KrNumEditRules PriceRules() {
  CNumEditExt e;
  e.m_bDecimal = TRUE;
  e.m_nDecDigits = 4;
  e.m_nIntDigits = 5;
  return e.Rules();
}

TEST(QueryHoldPriceEdit, TypingRules) {
  const KrNumEditRules r = PriceRules();
  EXPECT_EQ(KR_NUMEDIT_LADDER, r.nSet);
  EXPECT_TRUE(r.bNegative) << "minus allowed after construction";
  struct Case {
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    bool accepted;
  } cases[] = {
      {"1", 1, 1, 0xA1, false}, {"1", 1, 1, 0xA3, false}, {"1", 1, 1, 0xA4, false},  // full-width lead bytes
      {"1", 1, 1, 0xA5, false},                                                      // any other non-digit
      {"", 0, 0, '.', false},   {"12", 2, 2, '.', true},   {"1.2", 3, 3, '.', false},  // the point
      {"", 0, 0, '-', true},    {"12", 0, 0, '-', true},   {"12", 1, 1, '-', false},   // the minus sign
      {"0", 1, 1, '5', false},  {"0", 1, 1, '0', false},   {"0.", 2, 2, '5', true},    // after a lone "0"
      {"1", 1, 1, '5', true},   {"", 0, 0, '0', true},     {"12", 2, 2, 8, true},      // backspace
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.accepted, KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, r) != FALSE)
        << "'" << c.text << "' + " << (int)c.ch;
  // In integer mode "-" is dropped like every other non-digit.
  KrNumEditRules integer = r;
  integer.bDecimal = FALSE;
  EXPECT_FALSE(KrNumEditAccepts("", 0, 0, '-', integer));
}

TEST(QueryHoldPriceEdit, TidyWhenTheFocusLeaves) {
  const KrNumEditRules r = PriceRules();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"007.50", "7.50"}, {".", "0"}, {"12.", "12"}, {".5", "0.5"}, {"000", "0"}, {"", ""}, {"0.5", "0.5"}};
  for (const Case& c : cases) EXPECT_EQ(c.out, KrNumEditTidy(c.in, r)) << c.in;
}

// A window that keeps the close dialog's posts.
struct Owner : CWnd {
  std::vector<std::pair<WPARAM, LPARAM>> posts;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_KR_HOLDPAYOFF) {
      posts.emplace_back(w, l);
      return 1;
    }
    return CWnd::WindowProc(msg, w, l);
  }
};

class QueryHoldDialogTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "持仓", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    AllowReal(AFX_MODAL_DIALOG);
  }
  void TearDown() override {
    owner_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  Owner owner_;
};

TEST_F(QueryHoldDialogTest, EnterAndEscKeepItOpenAndTheAllModePostsPriceZero) {
  CKRDialog_HoldPayoff one(&owner_);
  one.m_nAllMode = 0;
  one.m_strCode = "10000009";
  one.m_strName = "50ETF购1月2500";
  one.m_llQuantity = 7;
  one.m_nSide = 2;
  one.m_nMarket = 6;
  one.m_hOwnerWnd = owner_.m_hWnd;
  std::string quantity, tidy;
  OnModalShown([&](CWnd* dlg) {
    quantity = TextOf(dlg->GetDlgItem(CKRDialog_HoldPayoff::kQuantity)->m_hWnd);
    HWND price = dlg->GetDlgItem(CKRDialog_HoldPayoff::kPrice)->m_hWnd;
    ::SetWindowTextA(price, "007.50");
    ::SendMessageA(price, WM_KILLFOCUS, 0, 0);
    tidy = TextOf(price);
    // Enter and Esc go to the edit first; then "取消".
    PostKey(price, VK_RETURN);
    PostKey(price, VK_ESCAPE);
    ::PostMessageA(dlg->GetDlgItem(CKRDialog_HoldPayoff::kCancel)->m_hWnd, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(IDCANCEL, one.DoModal()) << "Enter and Esc did not end it; 取消 did";
  EXPECT_EQ("7", quantity);
  EXPECT_EQ("7.50", tidy);
  PumpFor(50);  // time for a post to the owner, which must not come
  EXPECT_TRUE(owner_.posts.empty()) << "cancel posts nothing";

  CKRDialog_HoldPayoff all(&owner_);
  all.m_nAllMode = 1;
  all.m_llQuantity = 68;
  all.m_hOwnerWnd = owner_.m_hWnd;
  OnModalShown([&](CWnd* dlg) { ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd); });
  EXPECT_EQ(IDOK, all.DoModal());
  ASSERT_TRUE(PumpUntil([&] { return !owner_.posts.empty(); }));
  EXPECT_EQ(1u, owner_.posts[0].first);
  EXPECT_EQ(0, owner_.posts[0].second);

  // Market mode with "FOK": the type goes as wParam, no price.
  CKRDialog_HoldPayoff fok(&owner_);
  fok.m_nAllMode = 1;
  fok.m_llQuantity = 68;
  fok.m_hOwnerWnd = owner_.m_hWnd;
  OnModalShown([&](CWnd* dlg) {
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kMarket)->m_hWnd);
    dlg->GetDlgItem(CKRDialog_HoldPayoff::kMarketType)->SendMessage(CB_SETCURSEL, 1, 0);
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
  });
  EXPECT_EQ(IDOK, fok.DoModal());
  ASSERT_TRUE(PumpUntil([&] { return owner_.posts.size() == 2; }));
  EXPECT_EQ(6u, owner_.posts[1].first);
  EXPECT_EQ(0, owner_.posts[1].second);
  EXPECT_EQ(6, fok.m_nPriceType);
}

}  // namespace
