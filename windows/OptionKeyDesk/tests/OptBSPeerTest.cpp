// The order panel hosted in a test parent against the test peer: a typed contract gets its name, default
// price and maximum quantity, Enter on the last field places the planned rows in one request, and every
// refusal shows its text in the tip dialog with nothing sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrOptionKeyDesk.h"
#include "KrOptionKeyDeskCore.h"
#include "KrOrderBoxRules.h"
#include "KrOrderKit.h"
#include "KrRiskGate.h"
#include "KrShellWidgets.h"
#include "KrSymbolPicker.h"
#include "KrNumberEntryTest.h"
#include "KrRecordingHost.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "KrWindowHubHost.h"
#include "OptionKeyDeskRes.h"
#include "SettingsVault.h"

namespace {

// The window above the panels: records what the panels post to it (keys, characters, chosen codes) and the
// mouse presses they hand to its PreTranslateMessage.
class RecordingHost : public KrRecordingHost {
 public:
  RecordingHost() {
    Keep(KR_OKD_KEY_TO_MAIN);
    Keep(KR_OKD_CHAR_TO_MAIN);
    Keep(KR_OKD_CODE_TO_PARENT, 0, kTextInLParam);  // the code text of WM_USER+106
  }
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == KR_OKD_PRESS_IDLE || m->message == KR_OKD_PRESS_ACTIVE) presses.push_back(m->message);
    return KrRecordingHost::PreTranslateMessage(m);
  }
  std::vector<UINT> presses;
};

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
    KR_SetWindContTrade(nullptr, 0);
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
    // No wait for the basic information: a trader types at once, and the panel reads it when the market layer
    // serves it (its timer retries).
    return p;
  }
  HWND Item(CKRDialog_OptBS* p, int id) { return ::GetDlgItem(p->m_hWnd, id); }

  // Types the code into the code edit and presses Enter there; waits for the price fill.
  bool EnterCode(CKRDialog_OptBS* p, const char* code) {
    ::SetWindowTextA(Item(p, IDC_OPTBS_CODE), code);
    ::SetFocus(Item(p, IDC_OPTBS_CODE));
    PostKey(Item(p, IDC_OPTBS_CODE), VK_RETURN);
    // Filled, and the Enter handled (the focus has moved on from the code edit).
    bool ok = PumpUntil([&] {
      return !TextOf(Item(p, IDC_OPTBS_PRICE)).IsEmpty() && ::GetFocus() != Item(p, IDC_OPTBS_CODE);
    }, 15000);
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

  // Where a control sits in the panel.
  CRect PlaceOf(CKRDialog_OptBS* p, int id) {
    CRect rc;
    ::GetWindowRect(Item(p, id), &rc);
    p->ScreenToClient(&rc);
    return rc;
  }
  bool Posted(UINT msg, const std::string& text = std::string()) const {
    for (const RecordingHost::Seen& s : host_.seen)
      if (s.msg == msg && (text.empty() || s.text == text)) return true;
    return false;
  }

  RecordingHost host_;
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
  // The maximum is the peer's answer for this contract, side and price, shown in the label.
  const long long peerMax = peer_.MaxQuantity("10000003", "10000001", 1, '0', '0', 1,
                                              KrOrderPrice(TextOf(Item(buy, IDC_OPTBS_PRICE)), buy->Decimals()));
  ASSERT_GT(peerMax, 0);
  EXPECT_TRUE(PumpUntil([&] { return buy->MaxQuantity() == peerMax; }, 15000)) << buy->MaxQuantity() << " / " << peerMax;
  EXPECT_TRUE(PumpUntil([&] { return TextOf(Item(buy, IDC_OPTBS_AVAIL)) == ("可买数:" + std::to_string(peerMax) + "\t 持买数:0").c_str(); }, 5000))
      << (LPCSTR)TextOf(Item(buy, IDC_OPTBS_AVAIL));
  // The parent heard of the chosen code, the main window of the keys.
  EXPECT_TRUE(Posted(KR_OKD_CODE_TO_PARENT, "10000001"));
  EXPECT_TRUE(Posted(KR_OKD_KEY_TO_MAIN));
  buy->SetHighlighted(true);
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(host_.m_hWnd, ShotPath("optionkeydesk_panels.png").c_str());

  const long before = peer_.CountOf(140200);
  EnterQuantity(buy, "3");
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000001", 3) == 1; }, 15000)) << "the book holds the order once";
  bool logged = false;
  for (const std::string& line : LogTexts(40005))
    logged = logged || line.find("限价下单:  买开 10000001") == 0;
  EXPECT_TRUE(logged);
  // The taken answer is logged row by row by the order-answer log.
  EXPECT_TRUE(PumpUntil([&] {
    for (const std::string& line : LogTexts(40005))
      if (line.find("委托成功") == 0 && line.find("合约编码:10000001,") != std::string::npos) return true;
    return false;
  }, 15000));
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
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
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
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything that brings a second box";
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
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(before, peer_.CountOf(140200)) << "Cancel sends nothing";
  answer = IDOK;
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return titles.size() == 2; }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000004", 1) == 1; }, 15000));
  EXPECT_EQ(before + 1, peer_.CountOf(140200));
}

// The option account without a shareholder row of Shanghai's option market (12): a Shanghai contract's order
// cannot be made. The panel says so and sends nothing, with or without the confirmation.
class OptBSHolderlessPeerTest : public OptBSPeerTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    for (int i = 0; i < cfg.accountCount; ++i)
      if (std::string(cfg.accounts[i].account) == "10000003") cfg.accounts[i].holderlessMarket = 12;
  }
};

TEST_F(OptBSHolderlessPeerTest, NoShareholderRowSaysWhyAndSendsNothing) {
  for (int confirm : {0, 1}) {
    SCOPED_TRACE(confirm ? "with the confirmation" : "without the confirmation");
    KR_struParamHotKeyTrd p = Params();
    p.confirmOrder = confirm;
    StoreParams(p);
    tips_.clear();
    CatchTips();  // a confirmation would show here as well and fail the count below
    CKRDialog_OptBS* buy = Panel(1);
    ASSERT_TRUE(EnterCode(buy, "10000001"));
    const long before = peer_.CountOf(140200);
    EnterQuantity(buy, "2");
    ASSERT_TRUE(PumpUntil([&] { return !tips_.empty(); }, 5000));
    EXPECT_EQ("获取股东代码失败,委托未发送!", tips_[0]);
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
    EXPECT_EQ(1u, tips_.size()) << "no question after the tip";
    EXPECT_EQ(before, peer_.CountOf(140200));
  }
}

// Positions held at the start: 10000005 long 4; 10000006 short 3 and covered 5.
class OptBSHeldPeerTest : public OptBSPeerTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, "10000003", {{"10000005", '0', 4, 1000}, {"10000006", '1', 3, 1000}, {"10000006", '2', 5, 1000}});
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

TEST_F(OptBSPeerTest, RiskGateRefusalsShowTheirTextAndTheCoveredSellGoesOn) {
  StoreParams(Params());
  CatchTips();
  CKRDialog_OptBS* buy = Panel(1);
  CKRDialog_OptBS* sell = Panel(2);
  ASSERT_TRUE(EnterCode(buy, "10000005"));
  ASSERT_TRUE(EnterCode(sell, "10000005"));
  struct Case {
    const char* name;
    int side, coveredOpen, kind;
    long long limit;
    const char* qty;
    const char* tip;  // part of the gate's text; null: the order goes out
  } cases[] = {
      {"one order above the gate's limit", 1, 0, KR_RISK_SINGLE_ORDER, 2, "3", "单笔开仓3张超过风控上限2张"},
      {"a margin sell below the funds floor", 2, 0, KR_RISK_MARGIN_FLOOR, 1000000000000LL, "1", "禁止保证金开仓"},
      {"a covered sell below the funds floor", 2, 1, KR_RISK_MARGIN_FLOOR, 1000000000000LL, "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KR_struParamHotKeyTrd p = Params();
    p.sellAsCoveredOpen = c.coveredOpen;
    StoreParams(p);
    CKRDialog_OptBS* panel = c.side == 1 ? buy : sell;
    EXPECT_EQ(1, panel->SendMessage(KR_OKD_RELOAD_SETTINGS));
    KR_struWindContTrade rule = {};
    rule.enabled = 1;
    rule.kind = c.kind;
    rule.value1 = c.limit;
    ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
    tips_.clear();
    const long before = peer_.CountOf(140200);
    EnterQuantity(panel, c.qty);
    if (c.tip) {
      ASSERT_TRUE(PumpUntil([&] { return !tips_.empty(); }, 5000));
      EXPECT_NE(std::string::npos, tips_[0].find(c.tip)) << tips_[0];
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
      EXPECT_EQ(before, peer_.CountOf(140200)) << "nothing sent";
    } else {
      EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000)) << "the order goes out";
      for (const std::string& t : tips_) EXPECT_EQ(std::string::npos, t.find("禁止保证金开仓")) << t;
    }
  }
}

TEST_F(OptBSPeerTest, ALostTradeServerRefusesWithTheConnectionTextAndSendsNothing) {
  StoreParams(Params());
  CatchTips();
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000008"));
  const int sent = KR_PeerTradeRequestCount(140200);
  KR_ZIVeravEndServer(id_);
  id_ = 0;  // gone: the fixture has nothing left to end
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return !tips_.empty(); }, 5000));
  EXPECT_EQ("请检查行情或者交易服务器连接是否正常!", tips_[0]);
  PumpFor(200);  // guards the check that nothing was sent (the server is ended: no later request can go behind it)
  EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200));
  EXPECT_EQ(1u, tips_.size());
}

// A lost link and a new login on a new server, and a switch of site, end the servers the panel found: it takes
// the new ones on its timer, and an order entered then reaches the peer through the new login.
TEST_F(OptBSPeerTest, AfterANewLoginAndASwitchOfSiteTheOrderGoesToTheNewServers) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  const int oldTrade = id_, oldMarket = optionMarket_;
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_NE(oldTrade, id_);
  ASSERT_NE(oldMarket, optionMarket_);
  ASSERT_TRUE(PumpUntil([&] { return buy->OptionMarket() == optionMarket_; }, 15000)) << "the new market server";
  const long before = peer_.CountOf(140200);
  EnterQuantity(buy, "4");
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == before + 1; }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000001", 4) == 1; }, 15000)) << "the book holds the order once";
}

TEST_F(OptBSPeerTest, ConfirmationWarningWithTheTickStoresTheClearedRemindSet) {
  KR_struParamHotKeyTrd p = Params();
  p.confirmOrder = 1;
  StoreParams(p);
  KR_struWindContTrade rule = {};
  rule.enabled = 1;
  rule.kind = KR_RISK_NEAR_EXPIRY;
  rule.value1 = 100000;  // every expiry of the chain is near
  ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
  KRMD_struOptionBasicInfo basic = {};
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (strncmp(b.szOptionCode, "10000007", sizeof b.szOptionCode) == 0) basic = b;
  ASSERT_EQ(0, strncmp(basic.szOptionCode, "10000007", 8));
  int kinds = 0, remind = 0;
  ASSERT_EQ(0, KR_ContractType(reinterpret_cast<const char*>(&basic), 0, kinds, remind));
  ASSERT_NE(0, kinds & remind & 4) << "near expiry and not yet silenced";
  AllowReal(AFX_MODAL_DIALOG);
  std::vector<std::string> warnings;
  std::vector<bool> tickShown;
  OnModalShown([&](CWnd* dlg) {
    HWND h = dlg->m_hWnd;
    warnings.push_back((LPCSTR)TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_WARN)));
    tickShown.push_back(::IsWindowVisible(::GetDlgItem(h, KR_IDC_ENTRUST_TICK)) != FALSE);
    if (warnings.size() == 1) {
      SaveScreenshot(h, ShotPath("optionkeydesk_confirm_warning.png").c_str());
      ::SendMessageA(::GetDlgItem(h, KR_IDC_ENTRUST_TICK), BM_SETCHECK, BST_CHECKED, 0);
    }
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDOK));
  });
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000007"));
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000007", 1) == 1; }, 15000));
  ASSERT_EQ(1u, warnings.size());
  EXPECT_NE(std::string::npos, warnings[0].find("合约临近到期")) << warnings[0];
  EXPECT_TRUE(tickShown[0]);
  ASSERT_EQ(0, KR_ContractType(reinterpret_cast<const char*>(&basic), 0, kinds, remind));
  EXPECT_EQ(0, remind & 4) << "the shown warning is cleared from the stored set";
  EXPECT_NE(0, kinds & 4);
  // The next order of the contract asks without the warning.
  EnterQuantity(buy, "2");
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000007", 2) == 1; }, 15000));
  ASSERT_EQ(2u, warnings.size());
  EXPECT_FALSE(tickShown[1]);
}

TEST_F(OptBSPeerTest, QuantityFirstSwapsTheRowsOnceAndNavigatesToTheQuantity) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  const CRect price = PlaceOf(buy, IDC_OPTBS_PRICE), qty = PlaceOf(buy, IDC_OPTBS_QTY),
              priceLabel = PlaceOf(buy, IDC_OPTBS_PRICE_LABEL), qtyLabel = PlaceOf(buy, IDC_OPTBS_QTY_LABEL);
  ASSERT_LT(price.top, qty.top) << "price above quantity by default";
  KR_struParamHotKeyTrd p = Params();
  p.amountBeforePrice = 1;
  StoreParams(p);
  for (int reload = 0; reload < 2; ++reload) {  // the second reload with the same order moves nothing
    SCOPED_TRACE(reload);
    EXPECT_EQ(1, buy->SendMessage(KR_OKD_RELOAD_SETTINGS));
    EXPECT_EQ(CRect(qty.left, price.top, qty.right, price.top + qty.Height()), PlaceOf(buy, IDC_OPTBS_QTY));
    EXPECT_EQ(CRect(price.left, qty.top, price.right, qty.top + price.Height()), PlaceOf(buy, IDC_OPTBS_PRICE));
    EXPECT_EQ(qtyLabel.top, PlaceOf(buy, IDC_OPTBS_PRICE_LABEL).top);
    EXPECT_EQ(priceLabel.top, PlaceOf(buy, IDC_OPTBS_QTY_LABEL).top);
    EXPECT_EQ(price.top + 1, PlaceOf(buy, IDC_OPTBS_LOCK).top) << "the lock box follows the quantity";
  }
  // Enter in the code edit goes on to the quantity.
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Item(buy, IDC_OPTBS_QTY); }, 5000));
  SaveScreenshot(host_.m_hWnd, ShotPath("optionkeydesk_quantity_first.png").c_str());
  // Back to price first: the rows return.
  StoreParams(Params());
  EXPECT_EQ(1, buy->SendMessage(KR_OKD_RELOAD_SETTINGS));
  EXPECT_EQ(price, PlaceOf(buy, IDC_OPTBS_PRICE));
  EXPECT_EQ(qty, PlaceOf(buy, IDC_OPTBS_QTY));
}

TEST_F(OptBSPeerTest, MousePressesReachTheParentMarkedByTheHighlight) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  CKRDialog_OptBS* sell = Panel(2);
  buy->SetHighlighted(true);
  const struct {
    CKRDialog_OptBS* panel;
    int id;
    UINT press, expected;
  } cases[] = {
      // the code edit's first click after a focus change selects all and is its own: the panel still hears
      {buy, IDC_OPTBS_CODE, WM_LBUTTONDOWN, KR_OKD_PRESS_ACTIVE},
      {sell, IDC_OPTBS_CODE, WM_LBUTTONDOWN, KR_OKD_PRESS_IDLE},
      {sell, IDC_OPTBS_PRICE, WM_RBUTTONDOWN, KR_OKD_PRESS_IDLE},
      {buy, IDC_OPTBS_QTY, WM_LBUTTONDBLCLK, KR_OKD_PRESS_ACTIVE},
  };
  for (const auto& c : cases) {
    host_.presses.clear();
    HWND edit = Item(c.panel, c.id);
    ::PostMessageA(edit, c.press, c.press == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(3, 3));
    // (no right button up: an edit would open its context menu)
    if (c.press != WM_RBUTTONDOWN) ::PostMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(PumpUntil([&] { return !host_.presses.empty(); }, 5000)) << c.press;

    PumpFor(0);  // the press handled, and all it posted in turn
    EXPECT_EQ(std::vector<UINT>{c.expected}, host_.presses) << c.press;
  }
}

// A contract of each kind of underlying: Shanghai's "EBS" with four decimals, Shenzhen's ordinary kind with
// three; the maximum is asked on each contract's own exchange.
class OptBSTwoMarketsPeerTest : public OptBSPeerTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7:A:10");
  }
};

TEST_F(OptBSTwoMarketsPeerTest, FourAndThreeDecimalContractsFillAndAskTheirOwnMaximum) {
  StoreParams(Params());
  std::string shanghai, shenzhen;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics()) {
    const std::string code(b.szOptionCode, strnlen(b.szOptionCode, sizeof b.szOptionCode));
    if (shanghai.empty() && strncmp(b.szUnderlyingCode, "510050", 6) == 0) shanghai = code;
    if (shenzhen.empty() && strncmp(b.szUnderlyingCode, "159919", 6) == 0) shenzhen = code;
  }
  ASSERT_FALSE(shanghai.empty());
  ASSERT_FALSE(shenzhen.empty());
  CKRDialog_OptBS* buy = Panel(1);
  const struct {
    std::string code;
    int decimals;
  } cases[] = {{shanghai, 4}, {shenzhen, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(EnterCode(buy, c.code.c_str()));
    EXPECT_EQ(c.decimals, buy->Decimals());
    const std::string price = (LPCSTR)TextOf(Item(buy, IDC_OPTBS_PRICE));
    ASSERT_NE(std::string::npos, price.find('.'));
    EXPECT_EQ((size_t)c.decimals, price.size() - price.find('.') - 1) << price;
    const long long peerMax = peer_.MaxQuantity("10000003", c.code.c_str(), 1, '0', '0', 1, KrOrderPrice(price.c_str(), c.decimals));
    ASSERT_GT(peerMax, 0);
    EXPECT_TRUE(PumpUntil([&] { return buy->MaxQuantity() == peerMax; }, 15000)) << buy->MaxQuantity() << " / " << peerMax;
    const long before = peer_.CountOf(140200);
    EnterQuantity(buy, "1");
    // The peer books the order before it counts the request: both are waited for, then the count checked.
    ASSERT_TRUE(PumpUntil([&] { return OrdersOf(c.code.c_str(), 1) == 1 && peer_.CountOf(140200) > before; }, 15000));
    EXPECT_EQ(before + 1, peer_.CountOf(140200));
  }
}

// The positions not kept by the trade data layer: close-first planning cannot read them.
class OptBSUnreadPositionsPeerTest : public OptBSPeerTest {
 protected:
  std::vector<int> KeptQueries() override { return {140303, 140306, 140304, 140301}; }
};

TEST_F(OptBSUnreadPositionsPeerTest, CloseFirstRefusesWithoutPositionsTwoSidedGoesOn) {
  KR_struParamHotKeyTrd p = Params();
  p.allowBothSides = 0;
  StoreParams(p);
  CatchTips();
  CKRDialog_OptBS* sell = Panel(2);
  ASSERT_TRUE(EnterCode(sell, "10000002"));
  const long before = peer_.CountOf(140200);
  EnterQuantity(sell, "2");
  ASSERT_TRUE(PumpUntil([&] { return !tips_.empty(); }, 5000));
  EXPECT_EQ("持仓数据尚未取得,请选择开仓或平仓", tips_[0]);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(before, peer_.CountOf(140200));
  // Two-sided positions allowed: nothing is closed, so nothing needs reading.
  p.allowBothSides = 1;
  StoreParams(p);
  EXPECT_EQ(1, sell->SendMessage(KR_OKD_RELOAD_SETTINGS));
  EnterQuantity(sell, "2");
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000002", 2) == 1; }, 15000));
  EXPECT_EQ(1u, tips_.size());
}

// The account holds nothing: close-first planning opens the whole quantity.
class OptBSNothingHeldPeerTest : public OptBSHeldPeerTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override { SetHoldings(cfg, "10000003", {}); }
};

TEST_F(OptBSNothingHeldPeerTest, CloseFirstOpensTheWholeQuantity) {
  KR_struParamHotKeyTrd p = Params();
  p.allowBothSides = 0;
  StoreParams(p);
  CKRDialog_OptBS* buy = Panel(1);
  CKRDialog_OptBS* sell = Panel(2);
  ASSERT_TRUE(EnterCode(sell, "10000009"));
  EnterQuantity(sell, "3");
  ASSERT_TRUE(PumpUntil([&] { return BookOf("10000009") == "300"; }, 15000)) << BookOf("10000009");
  ASSERT_TRUE(EnterCode(buy, "10000012"));
  EnterQuantity(buy, "2");
  ASSERT_TRUE(PumpUntil([&] { return BookOf("10000012") == "200"; }, 15000)) << BookOf("10000012");
}

TEST_F(OptBSPeerTest, TypedCharactersKeepToEachFieldAndReachTheWindow) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  const int decimals = buy->Decimals();
  const struct {
    int id;
    const char* typed;
    const char* shown;
    const char* tip;  // what the tip under the field says of the panel's refusal (null: none of the panel's)
  } cases[] = {
      // no letters, no digit past the decimals
      {IDC_OPTBS_PRICE, "0.12345a", decimals == 4 ? "0.1234" : "0.123", "委托价格只能输入数字和小数点"},
      {IDC_OPTBS_PRICE, "12345", "1234", nullptr},          // four integer digits
      {IDC_OPTBS_QTY, "0x12", "12", nullptr},  // no leading zero, no letters (a key taken after takes the tip away)
      {IDC_OPTBS_QTY, "12x", "12", "委托数量只能输入数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    HWND edit = Item(buy, c.id);
    ::SetWindowTextA(edit, "");
    ::SetFocus(edit);
    for (const char* t = c.typed; *t; ++t) ::PostMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)*t, 1);
    EXPECT_TRUE(PumpUntil([&] { return TextOf(edit) == c.shown; }, 5000)) << (LPCSTR)TextOf(edit);
    PumpFor(0);  // the characters handled, and all they posted in turn
    EXPECT_EQ(CString(c.shown), TextOf(edit));
    if (c.tip) EXPECT_EQ(c.tip, KrEditTipText(edit)) << "the refused letter is said at the field";
  }
  // Every typed character reached the window as its key code: 'a' as 'A', 'x' as 'X'.
  auto told = [&](WPARAM code) {
    for (const RecordingHost::Seen& s : host_.seen)
      if (s.msg == KR_OKD_CHAR_TO_MAIN && s.wp == code) return true;
    return false;
  };
  EXPECT_TRUE(told('A'));
  EXPECT_TRUE(told('X'));
  EXPECT_TRUE(told('.'));
  // Leaving the price edit tidies its text (the kit's tidy of the window's rule set: zeros alone give "0").
  const struct {
    const char* text;
    const char* tidy;
  } tidy[] = {{"007.50", "7.50"}, {"12.", "12"}, {".5", "0.5"}, {"000", "0"}};
  for (const auto& t : tidy) {
    ::SetWindowTextA(Item(buy, IDC_OPTBS_PRICE), t.text);
    ::SetFocus(Item(buy, IDC_OPTBS_PRICE));
    ::SetFocus(Item(buy, IDC_OPTBS_CODE));
    EXPECT_EQ(CString(t.tidy), TextOf(Item(buy, IDC_OPTBS_PRICE))) << t.text;
  }
}

TEST_F(OptBSPeerTest, TheChooserEntersItsContractAndTellsTheParent) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  CKRDCM_struOptionMarketCode row;
  ASSERT_TRUE(OptionCodeRow("10000006", &row));
  const std::string trade(row.szTradeCode, strnlen(row.szTradeCode, sizeof row.szTradeCode));
  AllowReal(AFX_MODAL_DIALOG);
  int shown = 0;
  OnModalShown([&](CWnd* w) {
    ++shown;
    auto* dlg = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, dlg);
    dlg->m_strContractCode = trade.c_str();
    dlg->EndDialog(IDOK);
  });
  // Another test's new window may have taken the shared display's activation: take it back first.
  EXPECT_TRUE(BringToForeground(host_.m_hWnd));
  ::SendMessageA(Item(buy, IDC_OPTBS_CHOOSE), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !TextOf(Item(buy, IDC_OPTBS_PRICE)).IsEmpty(); }, 15000));
  EXPECT_EQ(1, shown);
  EXPECT_EQ(CString("10000006"), TextOf(Item(buy, IDC_OPTBS_CODE)));
  EXPECT_FALSE(TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty());
  EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == Item(buy, IDC_OPTBS_PRICE); }, 3000));
  EXPECT_TRUE(PumpUntil([&] { return Posted(KR_OKD_CODE_TO_PARENT, "10000006"); }, 5000));
  // Cancel changes nothing.
  OnModalShown([&](CWnd* w) {
    ++shown;
    static_cast<CDialog*>(w)->EndDialog(IDCANCEL);
  });
  ::SendMessageA(Item(buy, IDC_OPTBS_CHOOSE), BM_CLICK, 0, 0);
  EXPECT_EQ(2, shown);
  EXPECT_EQ(CString("10000006"), TextOf(Item(buy, IDC_OPTBS_CODE)));
}

TEST_F(OptBSPeerTest, CodeShortCutsAndLinkedCodesEnterTheirContract) {
  StoreParams(Params());
  KR_struShortCutCode key = {};
  key.key = VK_F5;
  strcpy(key.keyName, "F5");
  strcpy(key.code, "10000004");
  ASSERT_EQ(0, KR_Set_ShortCutCode(&key, 1));
  CKRDialog_OptBS* buy = Panel(1);
  HWND code = Item(buy, IDC_OPTBS_CODE);
  // F1 is no code short-cut: it passes and the main window hears of it.
  ::SetFocus(code);
  PostKey(code, VK_F1);
  ASSERT_TRUE(PumpUntil([&] {
    for (const RecordingHost::Seen& s : host_.seen)
      if (s.msg == KR_OKD_KEY_TO_MAIN && s.wp == 0) return true;
    return false;
  }, 5000));
  EXPECT_TRUE(TextOf(code).IsEmpty());
  // F5 names 10000004.
  PostKey(code, VK_F5);
  ASSERT_TRUE(PumpUntil([&] { return !TextOf(Item(buy, IDC_OPTBS_PRICE)).IsEmpty(); }, 15000));
  EXPECT_EQ(CString("10000004"), TextOf(code));
  EXPECT_FALSE(TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty());
  EXPECT_TRUE(PumpUntil([&] { return Posted(KR_OKD_CODE_TO_PARENT, "10000004"); }, 5000));
  // The window's linkage: a known contract is taken, an unknown one changes nothing.
  EXPECT_FALSE(buy->TakeLinkedCode("99999999"));
  EXPECT_EQ(CString("10000004"), TextOf(code));
  EXPECT_TRUE(buy->TakeLinkedCode("10000003"));
  EXPECT_EQ(CString("10000003"), TextOf(code));
  ASSERT_TRUE(PumpUntil([&] { return buy->MaxQuantity() > 0 && !TextOf(Item(buy, IDC_OPTBS_PRICE)).IsEmpty(); }, 15000));
  KR_Set_ShortCutCode(nullptr, 0);
}

TEST_F(OptBSPeerTest, AHandedOverCodeShowsItsPriceUntilTheChooserPicksAContract) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  CKRDialog_OptBS* sell = Panel(2);
  CKRDCM_struOptionMarketCode row;
  ASSERT_TRUE(OptionCodeRow("10000006", &row));
  const std::string trade(row.szTradeCode, strnlen(row.szTradeCode, sizeof row.szTradeCode));
  // What the snapshot would fill must differ from the handed-over price, or the test proves nothing.
  // Both snapshots held, so a fill that is not suppressed would show at once.
  ASSERT_TRUE(SubscribeOptions({"10000006", "10000004"}));
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot("10000006", &snap));
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  ASSERT_NE(1230, OkdDefaultPrice(&snap, basics.data(), (int)basics.size(), 6, 5, 3));

  buy->TakeExternalCode("", "0.500");  // an empty code changes nothing
  EXPECT_FALSE(buy->ExternalCode());
  EXPECT_TRUE(TextOf(Item(buy, IDC_OPTBS_PRICE)).IsEmpty());

  buy->TakeExternalCode(trade.c_str(), "0.123");
  sell->TakeExternalCode(trade.c_str(), nullptr);
  for (CKRDialog_OptBS* p : {buy, sell}) {
    EXPECT_TRUE(p->ExternalCode());
    EXPECT_FALSE(p->ExternalPending()) << "the code list was there: resolved at once";
    EXPECT_EQ(CString("10000006"), TextOf(Item(p, IDC_OPTBS_CODE)));
    EXPECT_FALSE(TextOf(Item(p, IDC_OPTBS_NAME)).IsEmpty());
  }
  EXPECT_TRUE(TextOf(Item(sell, IDC_OPTBS_PRICE)).IsEmpty()) << "no price handed over";
  EXPECT_EQ(Item(buy, IDC_OPTBS_CODE), ::GetFocus()) << "the buy panel focuses its focus-on-switch field";
  // The maximum is asked with the handed-over price; once the quantities show it (the 500-ms timer has run
  // since), the price is still the handed-over one, not the snapshot's.
  const long long peerMax = peer_.MaxQuantity("10000003", "10000006", 1, '0', '0', 1, 1230);
  ASSERT_GT(peerMax, 0);
  EXPECT_TRUE(PumpUntil([&] {
    return TextOf(Item(buy, IDC_OPTBS_AVAIL)) == ("可买数:" + std::to_string(peerMax) + "\t 持买数:0").c_str();
  }, 15000)) << (LPCSTR)TextOf(Item(buy, IDC_OPTBS_AVAIL));
  EXPECT_EQ(CString("0.123"), TextOf(Item(buy, IDC_OPTBS_PRICE)));
  // A code entered by hand fills no price while the hand-over holds.
  ASSERT_TRUE(buy->TakeLinkedCode("10000004"));
  EXPECT_TRUE(TextOf(Item(buy, IDC_OPTBS_PRICE)).IsEmpty());
  // The chooser ends it: its contract gets the default price again.
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    auto* dlg = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, dlg);
    dlg->m_strContractCode = trade.c_str();
    dlg->EndDialog(IDOK);
  });
  ::SendMessageA(Item(buy, IDC_OPTBS_CHOOSE), BM_CLICK, 0, 0);
  EXPECT_FALSE(buy->ExternalCode());
  ASSERT_TRUE(PumpUntil([&] { return !TextOf(Item(buy, IDC_OPTBS_PRICE)).IsEmpty(); }, 15000));
  EXPECT_NE(CString("0.123"), TextOf(Item(buy, IDC_OPTBS_PRICE)));
  EXPECT_TRUE(sell->ExternalCode()) << "each panel keeps its own hand-over";
}

TEST_F(OptBSPeerTest, AnUnknownHandedOverCodeKeepsNothingOfThePreviousContract) {
  StoreParams(Params());
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  buy->TakeExternalCode("ZZ999999", "0.200");
  EXPECT_TRUE(TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty());
  EXPECT_EQ(CString("0.200"), TextOf(Item(buy, IDC_OPTBS_PRICE)));
  // The quantities no longer belong to 10000001, and no order goes out for it under the new code.
  EXPECT_EQ(0, buy->MaxQuantity());
  CatchTips();
  const long before = peer_.CountOf(140200);
  EnterQuantity(buy, "1");
  ASSERT_TRUE(PumpUntil([&] { return !tips_.empty(); }, 15000));
  EXPECT_EQ(before, peer_.CountOf(140200));
}

// The window's files go below the hub's data folder: the panel makes <data>\HotTrade when it is built.
TEST_F(OptBSPeerTest, ConstructionMakesTheDataFolders) {
  const std::string home = FreshTempFolder("okd_data_home");
  ASSERT_EQ(0, KR_SetHubHomeFolder(home.c_str()));
  const std::string hot = home + "\\Data\\HotTrade";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(hot.c_str()));
  { CKRDialog_OptBS panel(2); }
  const DWORD attr = ::GetFileAttributesA(hot.c_str());
  KR_SetHubHomeFolder(nullptr);
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attr);
  EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY);
  RemoveFolder(home);
}

// What a trader types or pastes (Ctrl+V and Shift+Insert pressed for real) into the price and the 3-character
// quantity field, then Enter: either nothing leaves and a tip says why (a box, or for keys of which the field
// refused some, the tip under the field), or the confirmation shows exactly the numbers the fields held and the
// peer receives exactly the confirmed order. A paste is never cut: the field holds the pasted text or what it held
// before.
TEST_F(OptBSPeerTest, TypedAndPastedEntriesLeaveAsConfirmedOrNotAtAll) {
  KR_struParamHotKeyTrd p = Params();
  p.confirmOrder = 1;
  StoreParams(p);
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  const int decimals = buy->Decimals();
  const HWND price = Item(buy, IDC_OPTBS_PRICE), qty = Item(buy, IDC_OPTBS_QTY);
  const CString startPrice = TextOf(price);
  ASSERT_GT(KrOrderPrice(startPrice, decimals), 0);
  struct Seen {
    bool confirmation;
    std::string text, price, qty;  // the dialog's text, the fields as they stood when it showed
  };
  std::vector<Seen> seen;
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* dlg) {
    const HWND h = dlg->m_hWnd, confirm = ::GetDlgItem(h, KR_IDC_ENTRUST_TEXT), tip = ::GetDlgItem(h, IDC_OKD_TIP_TEXT);
    seen.push_back({confirm != nullptr, (LPCSTR)TextOf(confirm ? confirm : tip), (LPCSTR)TextOf(price),
                    (LPCSTR)TextOf(qty)});
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDOK));
  });
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  int orders = 0, refusals = 0;
  for (const KrOrderFieldEntry& e : KrOrderFieldEntries(price, qty, "123456789012345678901")) {
    SCOPED_TRACE(KrEntryTrace(e, price));
    ::SetWindowTextA(price, startPrice);
    ::SetWindowTextA(qty, "2");
    KrHideEditTip();
    const int sent = KR_PeerTradeRequestCount(140200);
    const size_t shown = seen.size();
    ASSERT_TRUE(KrEnterOver(e.field, e.entry, e.way))
        << "focus " << ::GetFocus() << " foreground " << ::GetForegroundWindow() << " field " << e.field;
    // Enter walks from the price to the quantity, and Enter there places the order.
    if (e.field == price) ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    auto saidAtTheField = [&] { return KrEditTipText(e.field) == "本栏有输入未被接受,请核对后重新输入"; };
    ASSERT_TRUE(PumpUntil([&] { return seen.size() > shown || saidAtTheField(); }, 10000))
        << "a confirmation or a tip; focus " << ::GetFocus() << " foreground " << ::GetForegroundWindow() << " host "
        << host_.m_hWnd << " price [" << (LPCSTR)TextOf(price) << "] qty [" << (LPCSTR)TextOf(qty) << "]";
    if (seen.size() == shown) {
      ++refusals;
      EXPECT_EQ(e.field, ::GetFocus()) << "the field that refused keys has the focus";
      if (e.way != kKrEntryTyped) {
        const std::string held((LPCSTR)TextOf(e.field));
        EXPECT_TRUE(held == e.entry || held == (e.field == price ? std::string((LPCSTR)startPrice) : "2"))
            << "the paste was cut into " << held;
      }
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
      EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200)) << "refused at the field";
      continue;
    }
    const Seen s = seen.back();
    if (e.way != kKrEntryTyped) {
      const std::string before = e.field == price ? std::string((LPCSTR)startPrice) : "2";
      const std::string held = e.field == price ? s.price : s.qty;
      EXPECT_TRUE(held == e.entry || held == before) << "the paste was cut into " << held;
    }
    if (!s.confirmation) {
      ++refusals;
      EXPECT_FALSE(s.text.empty());
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
      EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200)) << "refused with \"" << s.text << "\"";
      continue;
    }
    ++orders;
    const long long p = KrOrderPrice(s.price.c_str(), decimals), q = KrOrderQuantity(s.qty.c_str());
    ASSERT_GT(p, 0) << s.price;
    ASSERT_GT(q, 0) << s.qty;
    EXPECT_NE(std::string::npos, s.text.find("委托数量:" + s.qty + "\r\n")) << s.text;
    EXPECT_NE(std::string::npos, s.text.find("委托价格:" + KrPriceText(p, decimals) + "元")) << s.text;
    ASSERT_TRUE(KR_PeerWaitTradeRequests(140200, sent + 1, 15000));
    const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(p, rows[0].llPrice);
    EXPECT_EQ(q, rows[0].llQuantity);
    EXPECT_EQ(0, strncmp(rows[0].szContractCode, "10000001", sizeof rows[0].szContractCode));
  }
  EXPECT_GT(orders, 0);
  EXPECT_GT(refusals, 0);
}

// A contract handed over from another window and a settings change while the confirmation is open change
// nothing that leaves: the confirmed contract, price and single row go out.
TEST_F(OptBSPeerTest, AContractSwitchDuringTheConfirmationSendsTheConfirmedOrder) {
  KR_struParamHotKeyTrd p = Params();
  p.confirmOrder = 1;
  StoreParams(p);
  CKRDialog_OptBS* buy = Panel(1);
  ASSERT_TRUE(EnterCode(buy, "10000001"));
  const long long price = KrOrderPrice(TextOf(Item(buy, IDC_OPTBS_PRICE)), buy->Decimals());
  ASSERT_GT(price, 0);
  std::string confirmed;
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* dlg) {
    confirmed = (LPCSTR)TextOf(::GetDlgItem(dlg->m_hWnd, KR_IDC_ENTRUST_TEXT));
    // Another window hands the panel a contract with its price, and the settings now split every order.
    buy->TakeExternalCode("10000002", "0.0500");
    KR_struParamHotKeyTrd split = p;
    split.autoSplit = 1;
    split.maxOrderAmount = 1;
    StoreParams(split);
    buy->SendMessage(KR_OKD_RELOAD_SETTINGS);
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
  });
  const int sent = KR_PeerTradeRequestCount(140200);
  EnterQuantity(buy, "3");
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > sent; }, 15000))
      << confirmed << " modals " << ModalLog().size() << " " << (ModalLog().empty() ? "" : ModalLog().back().caption);
  EXPECT_NE(std::string::npos, confirmed.find("合约编码:10000001")) << confirmed;
  const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
  ASSERT_EQ(1u, rows.size()) << "the confirmed single row, not a split made after the confirmation";
  EXPECT_EQ(0, strncmp(rows[0].szContractCode, "10000001", sizeof rows[0].szContractCode));
  EXPECT_EQ(price, rows[0].llPrice);
  EXPECT_EQ(3, rows[0].llQuantity);
}

// The window's numeric edit: the shell's typing without a minus sign, the order boxes' tidy.
TEST(OptionKeyDeskNumEdit, TypingAndTidyOfTheWindowsRuleSet) {
  KrNumEditRules r;
  r.nSet = KR_NUMEDIT_KEYDESK;
  r.bDecimal = TRUE;
  r.bNegative = TRUE;  // even so: no minus sign in this set
  struct {
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    BOOL accepted;
  } typing[] = {
      {"", 0, 0, '-', FALSE},      {"12", 0, 0, '-', FALSE},    {"", 0, 0, 0xA2, FALSE},
      {"12345", 4, 5, '9', FALSE},  // the prefix without a point is bounded, as in the shell's set
      {"1.23", 4, 4, '4', TRUE},   {"1.234", 5, 5, '5', FALSE}, {"", 0, 0, '.', TRUE},
      {"1.5", 3, 3, '.', FALSE},   {"12", 2, 2, 8, TRUE},       {"0", 1, 1, '5', TRUE},
  };
  for (const auto& c : typing)
    EXPECT_EQ(c.accepted, KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, r))
        << "'" << c.text << "' " << c.selStart << "-" << c.selEnd << " char " << (int)c.ch;
  struct {
    const char* in;
    const char* out;
  } tidy[] = {{"007.50", "7.50"}, {"12.", "12"}, {".5", "0.5"}, {"000", "0"}, {"0.000", "0.000"},
              {"", ""},           {"-", "-"},    {"100", "100"}};
  for (const auto& c : tidy) EXPECT_EQ(c.out, KrNumEditTidy(c.in, r)) << "'" << c.in << "'";
  CNumEdit edit(KR_NUMEDIT_KEYDESK);
  EXPECT_FALSE(edit.m_bNegative);
  EXPECT_EQ(KR_NUMEDIT_KEYDESK, edit.Rules().nSet);
}

// The panel opened and typed into at once, as right after a login: the market's code list and basic
// information are still on their way when the code and its Enter go in.
class OptBSAtOnceTest : public OptBSPeerTest {
 protected:
  bool WaitsForMarketLists() override { return false; }
  void TearDown() override {
    KR_PeerHoldMarket(1032, 0);  // a test that stopped halfway leaves no held basic information behind
    KR_PeerReleaseMarket(1032);
    OptBSPeerTest::TearDown();
  }

  // Types 10000001 and Enter the moment the buy panel opens, then its price Enter, 3 and Enter: the code is
  // taken as with the lists there (name, default price, maximum, the focus moved on) and the order placed at
  // the peer. basicsLate: the basic information comes only after the search list has picked the code.
  void TypeAtOnceAndOrder(bool basicsLate) {
    if (basicsLate) ASSERT_EQ(0, Held(optionMarket_, 1032)) << "the basic information is held at the peer";
    StoreParams(Params());
    CatchTips();
    CKRDialog_OptBS* buy = Panel(1);
    const HWND code = Item(buy, IDC_OPTBS_CODE), price = Item(buy, IDC_OPTBS_PRICE), qty = Item(buy, IDC_OPTBS_QTY);
    const bool early = buy->BasicCount() == 0;  // the lists were not there yet when the keys went in
    ::SetFocus(code);
    TypeText(code, "10000001");
    PostKey(code, VK_RETURN);
    if (basicsLate) {
      // The code list comes, the search list picks the code; without the basic information nothing is shown yet.
      ASSERT_TRUE(
          PumpUntil([&] { return Held(optionMarket_, 1012) > 0 && KR_PeerMarketRequestCount(1032) > 0; }, 15000));
      PumpFor(700);  // a tick of the search list's and the panel's timers: guards the checks below
      EXPECT_TRUE(TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty());
      EXPECT_EQ(CString("10000001"), TextOf(code)) << "the typed code kept";
      EXPECT_EQ(0u, buy->BasicCount());
      KR_PeerHoldMarket(1032, 0);
      KR_PeerReleaseMarket(1032);
    }
    const bool taken = PumpUntil([&] {
      return !TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty() && !TextOf(price).IsEmpty() && ::GetFocus() == price;
    }, 15000);
    ASSERT_TRUE(taken) << "lists early " << early << " name [" << (LPCSTR)TextOf(Item(buy, IDC_OPTBS_NAME))
                       << "] code [" << (LPCSTR)TextOf(code) << "] price [" << (LPCSTR)TextOf(price)
                       << "] focus in code " << (::GetFocus() == code) << " basics " << buy->BasicCount();
    EXPECT_EQ(CString("10000001"), TextOf(code));
    KRMD_struOptionSnapshot snap;
    ASSERT_TRUE(OptionSnapshot("10000001", &snap));
    const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
    const int32_t expected = OkdDefaultPrice(&snap, basics.data(), (int)basics.size(), 6, 5, buy->Decimals());
    char text[32];
    snprintf(text, sizeof text, buy->Decimals() == 4 ? "%.4f" : "%.3f", expected / 10000.0);
    EXPECT_EQ(CString(text), TextOf(price));
    const long long peerMax = peer_.MaxQuantity("10000003", "10000001", 1, '0', '0', 1, expected);
    ASSERT_GT(peerMax, 0);
    EXPECT_TRUE(PumpUntil([&] { return buy->MaxQuantity() == peerMax; }, 15000))
        << buy->MaxQuantity() << " / " << peerMax;
    // The code handed to the parent is a posted message: it is there once the host has taken it.
    EXPECT_TRUE(PumpUntil([&] { return Posted(KR_OKD_CODE_TO_PARENT, "10000001"); }, 5000));
    // The focus stays where the Enter put it: a late pick of the search list does not take it back.
    PumpFor(700);  // a tick of the search list's and the panel's timers: guards the check below
    EXPECT_EQ(price, ::GetFocus());
    // Enter on the price, the quantity typed and Enter: the order at the peer, at the default price.
    const long before = peer_.CountOf(140200);
    PostKey(price, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == qty; }, 5000));
    TypeText(qty, "3");
    PostKey(qty, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000001", 3) == 1; }, 15000)) << "the book holds the order once";
    // The peer counts a request once it has carried it out: the order is in its books a moment before.
    EXPECT_TRUE(peer_.WaitCount(140200, before + 1, 5000));
    EXPECT_EQ(before + 1, peer_.CountOf(140200));
    KR_PeerBooks books;
    ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
    for (const KR_PeerOrderInfo& o : books.orders) {
      if (o.code == "10000001") EXPECT_EQ(expected, o.price);
    }
    EXPECT_TRUE(tips_.empty()) << tips_.front();
  }
};

// Code, Enter, Enter, quantity and Enter typed at once while the basic information is still on its way: the
// order cannot be placed yet, the trader is told so and nothing goes out; once the information comes the code
// is taken and the next Enter places the order with the quantity typed.
// The same with the basic information held at the peer from before the market servers are made (their first
// request is at connect, before any test body could hold it).
class OptBSBasicsLateTest : public OptBSAtOnceTest {
 protected:
  void BeforeMarketServers() override { KR_PeerHoldMarket(1032, 1); }

  // The buy panel, its settings stored and its tips caught, with the code typed into it and Enter while the
  // basic information is held.
  struct Typed {
    CKRDialog_OptBS* buy;
    HWND code, price, qty;
  };
  Typed CodeAndEnter() {
    EXPECT_EQ(0, Held(optionMarket_, 1032)) << "the basic information is held at the peer";
    StoreParams(Params());
    CatchTips();
    CKRDialog_OptBS* buy = Panel(1);
    const Typed t = {buy, Item(buy, IDC_OPTBS_CODE), Item(buy, IDC_OPTBS_PRICE), Item(buy, IDC_OPTBS_QTY)};
    ::SetFocus(t.code);
    TypeText(t.code, "10000001");
    PostKey(t.code, VK_RETURN);
    return t;
  }
};

TEST_F(OptBSBasicsLateTest, AnOrderEnteredBeforeTheListsCameIsRefusedWithItsReasonAndNothingLost) {
  const Typed t = CodeAndEnter();
  CKRDialog_OptBS* buy = t.buy;
  const HWND code = t.code, price = t.price, qty = t.qty;
  PostKey(price, VK_RETURN);
  TypeText(qty, "3");
  PostKey(qty, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !tips_.empty(); }, 15000));
  EXPECT_EQ("合约信息尚未取得,请稍后再下单", tips_[0]);
  EXPECT_EQ(0, peer_.CountOf(140200));
  EXPECT_EQ(CString("10000001"), TextOf(code));
  EXPECT_EQ(CString("3"), TextOf(qty));
  EXPECT_EQ(qty, ::GetFocus());
  KR_PeerHoldMarket(1032, 0);
  KR_PeerReleaseMarket(1032);
  ASSERT_TRUE(
      PumpUntil([&] { return !TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty() && !TextOf(price).IsEmpty(); }, 15000));
  EXPECT_EQ(qty, ::GetFocus()) << "the focus stays where the trader is";
  PostKey(qty, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000001", 3) == 1; }, 15000)) << "the book holds the order once";
  EXPECT_EQ(1, peer_.CountOf(140200));
  EXPECT_EQ(1u, tips_.size());
}

// Code, Enter, a price, Enter and the quantity typed at once while the basic information is on its way: once it
// comes the code is taken and the price typed stays (the default price does not replace it), the focus where
// the trader is; Enter places the order at the typed price.
TEST_F(OptBSBasicsLateTest, APriceTypedBeforeTheListsCameStaysWhenTheCodeIsTaken) {
  const Typed t = CodeAndEnter();
  CKRDialog_OptBS* buy = t.buy;
  const HWND price = t.price, qty = t.qty;
  TypeText(price, "0.001");
  PostKey(price, VK_RETURN);
  TypeText(qty, "3");
  ASSERT_TRUE(PumpUntil([&] { return TextOf(qty) == "3"; }, 5000));
  EXPECT_EQ(CString("0.001"), TextOf(price));
  KR_PeerHoldMarket(1032, 0);
  KR_PeerReleaseMarket(1032);
  ASSERT_TRUE(PumpUntil([&] { return !TextOf(Item(buy, IDC_OPTBS_NAME)).IsEmpty(); }, 15000)) << "the code is taken";
  // A code's entry empties the price for the contract's default one: the price typed before stays instead.
  EXPECT_EQ(CString("0.001"), TextOf(price)) << "the typed price stays";
  EXPECT_EQ(qty, ::GetFocus()) << "the focus stays where the trader is";
  PostKey(qty, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf("10000001", 3) == 1; }, 15000)) << "the book holds the order once";
  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000003", &books));
  for (const KR_PeerOrderInfo& o : books.orders)
    if (o.code == "10000001") EXPECT_EQ(10, o.price) << "at the typed price";
  EXPECT_TRUE(tips_.empty()) << tips_.front();
}

TEST_F(OptBSAtOnceTest, ACodeTypedAtOnceIsTakenAndItsOrderPlaced) {
  TypeAtOnceAndOrder(false);
}

TEST_F(OptBSBasicsLateTest, ACodeTypedAtOnceIsTakenWhenTheBasicInformationComesLast) {
  TypeAtOnceAndOrder(true);
}

}  // namespace
