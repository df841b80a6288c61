// The order panel hosted in a test parent against the test peer: a typed contract gets its name, default
// price and maximum quantity, Enter on the last field places the planned rows in one request, and every
// refusal shows its text in the tip dialog with nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrOptionKeyDesk.h"
#include "KrOptionKeyDeskCore.h"
#include "KrTradeWindowTest.h"
#include "OptionKeyDeskRes.h"
#include "SettingsVault.h"

namespace {

class OptBSPeerTest : public KrTradeWindowTest {
 protected:
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "下单面板", WS_POPUP | WS_VISIBLE,
                               20, 20, 420, 560, nullptr, nullptr, nullptr));
  }
  void TearDown() override {
    for (CKRDialog_OptBS* p : panels_) {
      if (p->m_hWnd) p->DestroyWindow();
      delete p;
    }
    panels_.clear();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  static KR_struParamHotKeyTrd Params() {
    KR_struParamHotKeyTrd p = {};
    p.maxOrderAmount = 100;
    p.allowBothSides = 1;
    p.autoPriceBase = 6;
    p.autoPriceOffset = 5;
    return p;
  }
  void StoreParams(KR_struParamHotKeyTrd p) { KR_SetParam_HotKeyTrd(&p, 1); }

  CKRDialog_OptBS* Panel(int side) {
    CKRDialog_OptBS* p = new CKRDialog_OptBS(side);
    panels_.push_back(p);
    EXPECT_TRUE(p->CreatePanel(&host_, host_.m_hWnd));
    CRect rc;
    p->GetWindowRect(&rc);
    p->SetWindowPos(nullptr, 0, side == 2 ? rc.Height() + 4 : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The panel reads the basic information when the market layer serves it (its timer retries).
    EXPECT_TRUE(PumpUntil([&] { return p->BasicCount() > 0; }, 15000));
    return p;
  }
  HWND Item(CKRDialog_OptBS* p, int id) { return ::GetDlgItem(p->m_hWnd, id); }

  // Types the code into the code edit and presses Enter there; waits for the price fill.
  bool EnterCode(CKRDialog_OptBS* p, const char* code) {
    ::SetWindowTextA(Item(p, IDC_OPTBS_CODE), code);
    ::SetFocus(Item(p, IDC_OPTBS_CODE));
    PostKey(Item(p, IDC_OPTBS_CODE), VK_RETURN);
    bool ok = PumpUntil([&] { return !TextOf(Item(p, IDC_OPTBS_PRICE)).IsEmpty(); }, 15000);
    if (!ok) ADD_FAILURE() << "name [" << (LPCSTR)TextOf(Item(p, IDC_OPTBS_NAME)) << "] code [" << (LPCSTR)TextOf(Item(p, IDC_OPTBS_CODE)) << "] focus " << (::GetFocus() == Item(p, IDC_OPTBS_PRICE)) << " market " << p->OptionMarket() << " fixture " << optionMarket_ << " basics " << p->BasicCount();
    return ok;
  }

  // Presses Enter in the quantity edit with this quantity (the last field: the order is placed).
  void EnterQuantity(CKRDialog_OptBS* p, const char* qty) {
    ::SetWindowTextA(Item(p, IDC_OPTBS_QTY), qty);
    ::SetFocus(Item(p, IDC_OPTBS_QTY));
    PostKey(Item(p, IDC_OPTBS_QTY), VK_RETURN);
  }

  // The tip dialogs' texts, each closed with OK as it shows.
  void CatchTips() {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([this](CWnd* dlg) {
      char text[512] = {};
      HWND body = ::GetDlgItem(dlg->m_hWnd, IDC_OKD_TIP_TEXT);
      if (!body) body = ::GetDlgItem(dlg->m_hWnd, IDC_OKD_ERROR_TEXT);
      if (body) ::GetWindowTextA(body, text, sizeof text);
      tips_.push_back(text);
      if (shoot_) SaveScreenshot(dlg->m_hWnd, ShotPath(shoot_).c_str());
      shoot_ = nullptr;
      dlg->PostMessage(WM_COMMAND, IDOK, 0);
    });
  }

  long OrdersOf(const char* code, long long qty) {
    KR_PeerBooks books;
    if (!peer_.ReadBooks("10000003", &books)) return -1;
    long n = 0;
    for (const KR_PeerOrderInfo& o : books.orders)
      if (o.code == code && o.quantity == qty) ++n;
    return n;
  }

  CWnd host_;
  std::vector<CKRDialog_OptBS*> panels_;
  std::vector<std::string> tips_;
  const char* shoot_ = nullptr;
};

TEST_F(OptBSPeerTest, CodeFillsNamePriceAndMaximumThenEnterPlacesTheOrder) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  CKRDialog_OptBS* sell = Panel(2);
  EXPECT_EQ(CString("卖出价格:"), TextOf(Item(sell, IDC_OPTBS_PRICE_LABEL)));
  EXPECT_EQ(CString("买入数量:"), TextOf(Item(buy, IDC_OPTBS_QTY_LABEL)));
  ASSERT_TRUE(EnterCode(buy, "10000001")) << "the default price from the snapshot";
  EXPECT_FALSE(TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty());
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot("10000001", &snap));
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  const int32_t expected = OkdDefaultPrice(&snap, basics.data(), (int)basics.size(), 6, 5, buy->Decimals());
  char text[32];
  snprintf(text, sizeof text, buy->Decimals() == 4 ? "%.4f" : "%.3f", expected / 10000.0);
  EXPECT_EQ(CString(text), TextOf(Item(buy, IDC_OPTBS_PRICE)));
  // The maximum quantity is asked for with the filled price (the peer's answer shows in the label).
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140202) > 0; }, 15000)) << "140202 sent";
  EXPECT_TRUE(PumpUntil([&] { return TextOf(Item(buy, IDC_OPTBS_AVAIL)).Find("可买数:") == 0 &&
                                     TextOf(Item(buy, IDC_OPTBS_AVAIL)).Find(std::to_string(buy->MaxQuantity()).c_str()) > 0; }, 5000));
  buy->SetHighlighted(true);
  PumpFor(100);
  SaveScreenshot(host_.m_hWnd, ShotPath("optionkeydesk_panels.png").c_str());

  const long before = peer_.CountOf(140200);
  EnterQuantity(buy, "3");
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000001", 3) == 1; }, 15000)) << "the book holds the order once";
  bool logged = false;
  for (const std::string& line : LogTexts(40005))
    logged = logged || line.find("限价下单:  买开 10000001") == 0;
  EXPECT_TRUE(logged);
}

TEST_F(OptBSPeerTest, SplitAboveTheMaximumSendsSeveralRowsInOneRequest) {
  KR_struParamHotKeyTrd p = Params();
  p.maxOrderAmount = 2;
  p.autoSplit = 1;
  StoreParams(p);
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000002"));
  const long before = peer_.CountOf(140200);
  EnterQuantity(buy, "5");
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000002", 1) == 1 && OrdersOf("10000002", 2) == 2; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(140200)) << "one request";
}

TEST_F(OptBSPeerTest, RefusalsShowTheirTextAndSendNothing) {
  KR_struParamHotKeyTrd p = Params();
  p.maxOrderAmount = 10;
  StoreParams(p);
  CatchTips();
  CKRDialog_OptBS* buy = Panel(1);
  const long before = peer_.CountOf(140200);
  // Lock with an empty quantity.
  ::SendMessageA(Item(buy, IDC_OPTBS_LOCK), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return tips_.size() == 1; }, 5000));
  EXPECT_EQ("请输入正确的委托数量,再锁定", tips_[0]);
  EXPECT_EQ(BST_UNCHECKED, CheckOf(Item(buy, IDC_OPTBS_LOCK)));
  EXPECT_EQ(Item(buy, IDC_OPTBS_QTY), ::GetFocus());
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  // An empty quantity, then one above the maximum without split.
  shoot_ = "optionkeydesk_tip.png";
  EnterQuantity(buy, "");
  ASSERT_TRUE(PumpUntil([&] { return tips_.size() == 2; }, 5000));
  EXPECT_EQ("请输入正确的委托数量", tips_[1]);
  EnterQuantity(buy, "25");
  ASSERT_TRUE(PumpUntil([&] { return tips_.size() == 3; }, 5000));
  EXPECT_EQ("委托数量[25]大于单笔限价委托数量上限[10]", tips_[2]);
  // A price above the limit-up price.
  ::SetWindowTextA(Item(buy, IDC_OPTBS_PRICE), "999");
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return tips_.size() == 4; }, 5000));
  EXPECT_EQ(0u, tips_[3].find(buy->Decimals() == 4 ? "委托价格[999.0000]大于涨停价[" : "委托价格[999.000]大于涨停价["))
      << tips_[3];
  PumpFor(200);
  EXPECT_EQ(before, peer_.CountOf(140200));
}

TEST_F(OptBSPeerTest, AFailedRowShowsOneErrorDialog) {
  StoreParams(Params());
  CatchTips();
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000003"));
  peer_.FailNext(140200, -1, "资金不足");
  shoot_ = "optionkeydesk_error.png";
  EnterQuantity(buy, "2");
  ASSERT_TRUE(PumpUntil([&] { return tips_.size() == 1; }, 15000)) << "the error dialog";
  EXPECT_EQ(0u, tips_[0].find("委托失败:")) << tips_[0];
  EXPECT_NE(std::string::npos, tips_[0].find("合约编码:10000003")) << tips_[0];
  PumpFor(300);
  EXPECT_EQ(1u, tips_.size()) << "one dialog for the one row";
}

TEST_F(OptBSPeerTest, ConfirmationCancelSendsNothingOkSends) {
  KR_struParamHotKeyTrd p = Params();
  p.confirmOrder = 1;
  StoreParams(p);
  AllowReal(AFX_MODAL_DIALOG);
  std::vector<std::string> titles;
  int answer = IDCANCEL;
  OnModalShown([&](CWnd* dlg) {
    char title[128] = {};
    ::GetWindowTextA(dlg->m_hWnd, title, sizeof title);
    titles.push_back(title);
    if (titles.size() == 2) SaveScreenshot(dlg->m_hWnd, ShotPath("optionkeydesk_confirm.png").c_str());
    dlg->PostMessage(WM_COMMAND, (WPARAM)answer, 0);
  });
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000004"));
  const long before = peer_.CountOf(140200);
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return titles.size() == 1; }, 5000));
  EXPECT_EQ("委托下单", titles[0]);
  PumpFor(300);
  EXPECT_EQ(before, peer_.CountOf(140200)) << "Cancel sends nothing";
  answer = IDOK;
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return titles.size() == 2; }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000004", 1) == 1; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(140200));
}

// Positions held at the start: 10000005 long 4; 10000006 short 3 and covered 5.
class OptBSHeldPeerTest : public OptBSPeerTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    const KR_PeerHoldingConfig held[] = {{"10000005", '0', 4, 1000}, {"10000006", '1', 3, 1000}, {"10000006", '2', 5, 1000}};
    for (int i = 0; i < cfg.accountCount; ++i) {
      KR_PeerAccountConfig& a = cfg.accounts[i];
      if (strcmp(a.account, "10000003") != 0) continue;
      a.holdingCount = 3;
      for (int j = 0; j < 3; ++j) a.holdings[j] = held[j];
    }
  }
  // The orders of a contract in the book as "quantity open/close covered" in book order.
  std::string BookOf(const char* code) {
    KR_PeerBooks books;
    if (!peer_.ReadBooks("10000003", &books)) return "?";
    std::string s;
    for (const KR_PeerOrderInfo& o : books.orders)
      if (o.code == code) s += (s.empty() ? "" : " ") + std::to_string(o.quantity) + o.openClose + o.covered;
    return s;
  }
};

TEST_F(OptBSHeldPeerTest, CloseFirstOverHeldPositions) {
  KR_struParamHotKeyTrd p = Params();
  p.allowBothSides = 0;
  StoreParams(p);
  CKRDialog_OptBS* buy = Panel(1);
  CKRDialog_OptBS* sell = Panel(2);
  // Sell 10 with 4 longs: close 4 (not covered), open 6.
  ASSERT_TRUE(EnterCode(sell, "10000005"));
  ASSERT_TRUE(PumpUntil([&] { return TextOf(Item(sell, IDC_OPTBS_CLOSABLE)) == "可平买:4"; }, 15000))
      << (LPCSTR)TextOf(Item(sell, IDC_OPTBS_CLOSABLE));
  long before = peer_.CountOf(140200);
  EnterQuantity(sell, "10");
  ASSERT_TRUE(PumpUntil([&] { return BookOf("10000005") == "410 600"; }, 15000)) << BookOf("10000005");
  EXPECT_EQ(before + 1, peer_.CountOf(140200));
  // Buy 10 with 3 short and 5 covered, shorts first: close 3, close 5 covered, open 2.
  ASSERT_TRUE(EnterCode(buy, "10000006"));
  ASSERT_TRUE(PumpUntil([&] { return TextOf(Item(buy, IDC_OPTBS_CLOSABLE)) == "可平卖:8"; }, 15000))
      << (LPCSTR)TextOf(Item(buy, IDC_OPTBS_CLOSABLE));
  before = peer_.CountOf(140200);
  EnterQuantity(buy, "10");
  ASSERT_TRUE(PumpUntil([&] { return BookOf("10000006") == "310 511 200"; }, 15000)) << BookOf("10000006");
  EXPECT_EQ(before + 1, peer_.CountOf(140200));
}

}  // namespace
