// The builder's order box against the test peer, over a parent window that records the trade answers it
// receives: the leg's first load (side, price type, price, quantity), a code naming no option, "换", the
// openable/closable quantity of 140202 by mode, the refusals that send nothing, and the orders that reach
// the peer's book once (one row, split parts, automatic close then open) with the box closing after them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrComboOrderBox.h"
#include "KrOrderSendRules.h"
#include "KrPeerTrade.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "SettingsVault.h"

namespace {

const char kShanghai[] = "10000009";  // 50ETF call ("EBS", four decimals): the option account holds 10 long
const char kShenzhen[] = "10000081";  // 300ETF call (three decimals)
const char kCovered[] = "10000011";   // held covered (3)
const char kAccount[] = "10000003";

// The function numbers of the trade answers the parent received.
std::vector<int> g_parentAnswers;
// Only the function number is kept, copied out of the head while the message is being handled, so
// nothing points into the sender's memory afterwards. A null w falls through to the default
// procedure.
LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_KR_TRADEANSWER && w) {
    __KR_AnsHead_Normal head;
    std::memcpy(&head, reinterpret_cast<const void*>(w), sizeof head);
    g_parentAnswers.push_back(head.nFunNo);
    return 1;
  }
  return ::DefWindowProcA(h, msg, w, l);
}

class ComboOrderBoxTest : public KrTradeWindowTest {
 protected:
  // Appends the covered holding behind those the account already has, so the long of 10 that the
  // tests sell stays in place. The row is zeroed first because only four of its fields are set
  // here.
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s",
                  "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7:A:10");
    KR_PeerAccountConfig& option = cfg.accounts[2];
    KR_PeerHoldingConfig& h = option.holdings[option.holdingCount++];
    std::memset(&h, 0, sizeof h);
    std::strcpy(h.code, kCovered);
    h.side = '2';
    h.quantity = 3;
    h.costPrice = 600;
  }
  // An ASSERT in the base SetUp leaves only that function, hence the check before going on. The
  // answer list is global and would otherwise carry over from an earlier test. ParentProc replaces
  // the STATIC window's procedure after creation, so it sees the messages from then on.
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    g_parentAnswers.clear();
    parent_ = ::CreateWindowExA(0, "STATIC", "自助策略", WS_OVERLAPPED | WS_VISIBLE, 20, 20, 200, 120, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent_);
    ::SetWindowLongPtrA(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ParentProc));
  }
  // The box goes before the window that owns it. The risk rules are cleared here as well, because
  // a test that ends early on an ASSERT would leave its rule to the next one.
  void TearDown() override {
    CloseBox();
    KR_SetWindContTrade(nullptr, 0);
    if (parent_) ::DestroyWindow(parent_);
    KrTradeWindowTest::TearDown();
  }

  // Opens the box (modeless, as the tests drive it) over the parent with a leg.
  void Open(const char* contract, int sellFlag, long long qty, int priceType, long long price) {
    CloseBox();
    box_ = new krbuilder::CKR_OrderBox(CWnd::FromHandle(parent_));
    box_->SetOrderInfo(TradeCodeOf(contract).c_str(), sellFlag, qty, priceType, price);
    ASSERT_TRUE(box_->Create(krbuilder::CKR_OrderBox::IDD, CWnd::FromHandle(parent_)));
    box_->ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return E().ReferenceComplete(); }, 15000)) << "the reference data";
  }
  // The window may already be gone, so it is destroyed only if it exists; the object is deleted
  // either way. box_ must therefore point to a heap object or be null when this runs.
  void CloseBox() {
    if (!box_) return;
    if (box_->m_hWnd) box_->DestroyWindow();
    delete box_;
    box_ = nullptr;
  }
  CKR_OrderEntry& E() { return box_->Entry(); }
  HWND Item(UINT id) { return ::GetDlgItem(box_->m_hWnd, id); }
  CString ItemText(UINT id) { return TextOf(Item(id)); }
  // Sent, not posted: the box's handler has finished when this returns, so callers can check the
  // result at once.
  void Command(UINT id) { box_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }
  // The shown text of the price-type list ("" without a selection).
  CString TypeShown() {
    CComboBox& c = box_->PriceTypes();
    CString s;
    if (c.GetCurSel() >= 0) c.GetLBText(c.GetCurSel(), s);
    return s;
  }
  // An unlisted contract gives an empty string. The length is bounded by the field, since a code
  // that fills it has no terminating zero.
  std::string TradeCodeOf(const char* contract) {
    CKRDCM_struOptionMarketCode row;
    if (!OptionCodeRow(contract, &row)) return std::string();
    return std::string(row.szTradeCode, strnlen(row.szTradeCode, sizeof row.szTradeCode));
  }
  // The first snapshot; with a price word in the price edit, until it prices the buttons.
  bool Priced() {
    const bool word = KrIsPriceName(ItemText(KR_IDC_CBOX_PRICE));
    for (int i = 0; i < 30; ++i) {
      if (PumpUntil([&] { return E().HasSnapshot() && (!word || E().BuyPrice() > 0); }, 500)) return true;
      peer_.Step(1);
    }
    return false;
  }
  // Copies the newest 140202 request; false if there is none yet or the copied size is not a whole
  // row.
  bool Last0202(CKROptionReqFun0202* row) {
    const int n = KR_PeerTradeRequestCount(140202);
    return n > 0 && KR_PeerGetTradeRequest(140202, n - 1, nullptr, reinterpret_cast<char*>(row), sizeof *row) ==
                        int(sizeof *row);
  }
  // Waits for a 140202 of this form after `before` requests, then for the peer's figure in "可开/可平".
  ::testing::AssertionResult Shown0202(int before, int side, char oc, char covered) {
    CKROptionReqFun0202 row;
    // Looks at the newest request only, so one sent for an intermediate form is passed over until
    // the wanted form arrives. It also leaves the matching request in `row` for the comparison
    // below.
    auto asked = [&] {
      return KR_PeerTradeRequestCount(140202) > before && Last0202(&row) && row.nTradeType == side &&
             row.cOpenClose == oc && row.cCovered == covered;
    };
    if (!PumpUntil(asked, 10000)) return ::testing::AssertionFailure() << "no 140202 of the form";
    // The expected figure is worked out by the peer from the fields the box really sent, price
    // type and price included, so no number has to be fixed in the test.
    const long long rule =
        peer_.MaxQuantity(kAccount, row.szContractCode, row.nTradeType, row.cOpenClose, row.cCovered, row.nPriceType,
                          row.llPrice);
    const CString want = std::to_string(rule).c_str();
    if (!PumpUntil([&] { return ItemText(KR_IDC_CBOX_VALUE) == want; }, 10000))
      return ::testing::AssertionFailure() << "shown " << (LPCSTR)ItemText(KR_IDC_CBOX_VALUE) << ", the peer's "
                                           << (LPCSTR)want;
    return ::testing::AssertionSuccess();
  }
  // BM_SETCHECK sends no click notification, so all three buttons are set by hand and the command
  // is then sent for the box to act on. It has to come last, when the checks already show the new
  // mode.
  void Mode(UINT id) {
    for (UINT m : {KR_IDC_CBOX_OPEN, KR_IDC_CBOX_CLOSE, KR_IDC_CBOX_AUTO})
      ::SendMessageA(Item(m), BM_SETCHECK, m == id, 0);
    Command(id);
  }
  void Covered(bool on) {
    ::SendMessageA(Item(KR_IDC_CBOX_COVERED), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    Command(KR_IDC_CBOX_COVERED);
  }
  // SetCurSel does not raise CBN_SELCHANGE, so it is sent by hand. A text missing from the list
  // gives -1, which clears the selection.
  void ChooseType(const char* text) {
    CComboBox& types = box_->PriceTypes();
    types.SetCurSel(types.FindStringExact(-1, text));
    box_->SendMessage(WM_COMMAND, MAKEWPARAM(KR_IDC_CBOX_PRICETYPE, CBN_SELCHANGE), (LPARAM)types.m_hWnd);
  }
  // A box of a buy leg of the contract, priced, filled with the form.
  void Form(const char* contract, int sellFlag, UINT mode, bool covered, const char* type, const char* price,
            const char* qty, bool split = false) {
    Open(contract, sellFlag, 1, 1, 0);
    box_->BoxPriceEdit().SetWindowText("对手价");
    ASSERT_TRUE(Priced()) << "the first snapshot";
    Mode(mode);
    Covered(covered);
    ChooseType(type);
    if (price) box_->BoxPriceEdit().SetWindowText(price);
    ::SetWindowTextA(Item(KR_IDC_CBOX_QTY), qty);
    ::SendMessageA(Item(KR_IDC_CBOX_SPLIT), BM_SETCHECK, split ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // A failed read is recorded with EXPECT because a function that returns a value cannot use
  // ASSERT.
  std::vector<KR_PeerOrderInfo> Orders() {
    KR_PeerBooks books;
    EXPECT_TRUE(peer_.ReadBooks(kAccount, &books));
    return books.orders;
  }

  HWND parent_ = nullptr;
  // Owned by the fixture and deleted in CloseBox, except in the modal test, which lends it a box
  // on the stack and takes it back.
  krbuilder::CKR_OrderBox* box_ = nullptr;
};

TEST_F(ComboOrderBoxTest, TheLegOpensWithItsSidePriceTypePriceAndQuantity) {
  struct Case {
    const char* name;
    const char* contract;
    int sellFlag, priceType;
    // Prices are in ten-thousandths: 2345 shows as "0.2345", while 1234 on the three-decimal
    // contract shows as "0.123". A quantity of 0 shows as "1".
    long long price, qty;
    // Types 2 and 9 leave the list without a selection, yet the entry must still hold the leg's
    // code; the text and the code are therefore checked separately.
    const char* shown;  // the list's selection ("" none)
    bool priceOn;
    const char* priceText, *qtyText;
    const char* shot;
  } cases[] = {
      {"sell limit, four decimals", kShanghai, 1, 1, 2345, 3, "限价", true, "0.2345", "3", "combobuilder_orderbox_sell.png"},
      {"buy market FAK", kShenzhen, 0, 4, 0, 2, "市价FAK", false, "", "2", "combobuilder_orderbox_buy.png"},
      {"buy market FOK, no quantity", kShanghai, 0, 6, 0, 0, "市价FOK", false, "", "1", nullptr},
      {"best other kept unselected", kShenzhen, 1, 2, 0, 4, "", true, "", "4", nullptr},
      {"limit FOK kept unselected", kShanghai, 0, 9, 1500, 1, "", true, "", "1", nullptr},
      {"limit, three decimals", kShenzhen, 0, 1, 1234, 5, "限价", true, "0.123", "5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.contract, c.sellFlag, c.qty, c.priceType, c.price);
    EXPECT_EQ(std::string(c.contract), E().ContractNo());
    EXPECT_EQ(CString(c.contract), ItemText(KR_IDC_CBOX_CODE));
    EXPECT_FALSE(ItemText(KR_IDC_CBOX_NAME).IsEmpty());
    // sellFlag 1 becomes side 2 (sell) and 0 becomes side 1 (buy); exactly one of the two buttons
    // may be selected.
    const int side = c.sellFlag == 1 ? 2 : 1;
    EXPECT_EQ(side, E().Side());
    EXPECT_EQ(side == 2, box_->SellButton().m_bSelected != FALSE);
    EXPECT_EQ(side == 1, box_->BuyButton().m_bSelected != FALSE);
    EXPECT_EQ(CString(c.shown), TypeShown());
    EXPECT_EQ(c.priceType, E().PriceType()) << "the order carries the leg's code";
    EXPECT_EQ(c.priceOn, IsEnabled(Item(KR_IDC_CBOX_PRICE)));
    EXPECT_EQ(CString(c.priceText), ItemText(KR_IDC_CBOX_PRICE));
    EXPECT_EQ(CString(c.qtyText), ItemText(KR_IDC_CBOX_QTY));
    EXPECT_EQ(CString("可开:"), ItemText(KR_IDC_CBOX_VALUE_LABEL));
    EXPECT_EQ(BST_CHECKED, CheckOf(Item(KR_IDC_CBOX_OPEN)));
    if (c.shot) {
      // The result is not checked: prices matter only to the picture here, and the load checks
      // above do not need them.
      Priced();
      PumpFor(100);  // the screenshot's settling
      SaveScreenshot(box_->m_hWnd, ShotPath(c.shot).c_str());
    }
  }
  // The price list open over the box.
  Open(kShanghai, 0, 1, 1, 2000);
  Priced();
  CPriceEditExt& price = box_->BoxPriceEdit();
  Click(price.m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return price.m_nListShown != 0; }, 3000)) << "the price list";
  ASSERT_NE(nullptr, price.m_pDropDown);
  EXPECT_TRUE(PumpUntil([&] { return IsVisible(price.m_pDropDown->m_hWnd); }, 3000)) << "the list on the screen";
  // For people: wait until the display shows the list's header (its grey) over the box.
  CRect lr;
  ::GetWindowRect(price.m_pDropDown->m_hWnd, &lr);
  ::RedrawWindow(box_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  ::RedrawWindow(price.m_pDropDown->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // A timeout here fails nothing, since the wait serves only the screenshot. The pixel is read
  // from the screen itself because the list is a window of its own and may be painted later than
  // the box.
  PumpUntil([&] {
    HDC screen = ::GetDC(nullptr);
    const COLORREF seen = ::GetPixel(screen, lr.left + 4, lr.top + 6);
    ::ReleaseDC(nullptr, screen);
    return seen == RGB(192, 190, 191);
  }, 2000);
  SaveScreenshot(box_->m_hWnd, ShotPath("combobuilder_orderbox_pricelist.png").c_str(), false);  // the list over it
  ::SendMessageA(box_->m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(0, price.m_nListShown) << "a press on the box closes the list";
}

TEST_F(ComboOrderBoxTest, AnUnknownCodeDropsTheContractAndTheChooserPicksAnother) {
  // Quantity 3 differs from the "1" expected after the chooser, so the later checks can tell a
  // kept quantity from a reset one.
  Open(kShanghai, 0, 3, 1, 2000);
  ASSERT_TRUE(Priced());
  ::SetWindowTextA(Item(KR_IDC_CBOX_CODE), "1000000");  // seven characters change nothing
  EXPECT_EQ(std::string(kShanghai), E().ContractNo());
  ::SetWindowTextA(Item(KR_IDC_CBOX_CODE), "99999999");
  // Setting an edit's text notifies its dialog within the call, so the result can be checked
  // without pumping messages. Eight characters are looked up, and a miss clears name, prices and
  // button figures together.
  EXPECT_TRUE(E().ContractNo().empty());
  EXPECT_EQ(CString(""), ItemText(KR_IDC_CBOX_NAME));
  EXPECT_EQ(0, E().BuyPrice());
  EXPECT_EQ(CString("买  入"), box_->BuyButton().m_strTitle);
  EXPECT_EQ(CString("0"), box_->BuyButton().m_strQuantity);
  EXPECT_EQ(CString("卖  出"), box_->SellButton().m_strTitle);

  // The code search's pick loads the contract with the box's price type, quantity and open mode; a code of
  // another market loads nothing.
  EXPECT_EQ(0, box_->SendMessage(WM_KRSEARCH_PICK, (WPARAM)kShenzhen, 6));
  EXPECT_TRUE(E().ContractNo().empty());
  EXPECT_EQ(1, box_->SendMessage(WM_KRSEARCH_PICK, (WPARAM)kShanghai, 6));
  EXPECT_EQ(std::string(kShanghai), E().ContractNo());
  EXPECT_EQ(CString("3"), ItemText(KR_IDC_CBOX_QTY));
  EXPECT_EQ(CString("限价"), TypeShown());

  // "换" through the chooser: the contract, quantity "1", the open mode kept.
  Mode(KR_IDC_CBOX_CLOSE);
  const std::string chosen = TradeCodeOf(kShenzhen);
  AllowReal(AFX_MODAL_DIALOG);
  // Registered before the click, because the chooser runs its own message loop and the click
  // returns only after the dialog has ended. The handler fills in the dialog's result fields and
  // ends it as a user's choice would.
  OnModalShown([&](CWnd* w) {
    auto* dlg = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, dlg);
    dlg->m_strContractCode = chosen.c_str();
    dlg->m_strContractName = kShenzhen;
    dlg->EndDialog(IDOK);
  });
  ClickButton(Item(KR_IDC_CBOX_CHANGE));
  EXPECT_EQ(std::string(kShenzhen), E().ContractNo());
  EXPECT_EQ(CString(kShenzhen), ItemText(KR_IDC_CBOX_CODE));
  EXPECT_EQ(CString("1"), ItemText(KR_IDC_CBOX_QTY));
  EXPECT_EQ('1', E().OpenClose()) << "kept";
  EXPECT_EQ(CString("限价"), TypeShown()) << "the shown type is in the new list";
}

TEST_F(ComboOrderBoxTest, OpenableAndClosableQuantitiesFollowTheMode) {
  // Counted before Open, since loading the leg already asks for a quantity.
  int n = KR_PeerTradeRequestCount(140202);
  Open(kShanghai, 1, 1, 1, 2000);  // a sell leg
  ASSERT_TRUE(Shown0202(n, 2, '0', '0'));
  // The steps build on each other: covered is ticked while the automatic mode is on, and the last
  // step returns to open with covered still ticked, so its request must carry '1' as well. The
  // automatic mode asks with the open flag '0'.
  struct Step {
    UINT id;
    char oc, covered;
    const char* label;
  } steps[] = {
      {KR_IDC_CBOX_CLOSE, '1', '0', "可平:"},  // selling closes the long of 10
      {KR_IDC_CBOX_AUTO, '0', '0', "可开:"},
      {KR_IDC_CBOX_COVERED, '0', '1', "可开:"},
      {KR_IDC_CBOX_OPEN, '0', '1', "可开:"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    n = KR_PeerTradeRequestCount(140202);
    if (s.id == KR_IDC_CBOX_COVERED)
      Covered(true);
    else
      Mode(s.id);
    ASSERT_TRUE(Shown0202(n, 2, s.oc, s.covered));
    EXPECT_EQ(CString(s.label), ItemText(KR_IDC_CBOX_VALUE_LABEL));
  }
  // The request that unticking causes may still arrive after the count below; it carries the open
  // flag, so the wait for '1' and '0' does not take it for the close request.
  Covered(false);
  n = KR_PeerTradeRequestCount(140202);
  Mode(KR_IDC_CBOX_CLOSE);
  ASSERT_TRUE(Shown0202(n, 2, '1', '0'));
  EXPECT_EQ(CString("10"), ItemText(KR_IDC_CBOX_VALUE)) << "the long of the config";
}

TEST_F(ComboOrderBoxTest, RefusalsShowTheirTextAndSendNothing) {
  std::string put;
  // Takes the first match and keeps it. The codes are compared as text, which orders eight-digit
  // numbers correctly.
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (put.empty() && reinterpret_cast<const char*>(&b)[93] == 'P' && b.szOptionCode[0] == '1' &&
        std::string(b.szOptionCode, 8) < "10000072")
      put.assign(b.szOptionCode, strnlen(b.szOptionCode, sizeof b.szOptionCode));
  ASSERT_FALSE(put.empty()) << "a put of the Shanghai chain";
  struct Case {
    const char* name;
    // Kept as a function so that each form is filled only when its case runs; Open destroys the
    // previous box, so the forms could not be prepared together. The risk case also installs its
    // rule here, before its box opens.
    std::function<void()> form;
    const char* caption;
    std::string text;  // prefix of the shown text
    bool confirmed;    // refused after the confirmation
  } cases[] = {
      {"empty quantity", [&] { Form(kShanghai, 0, KR_IDC_CBOX_OPEN, false, "限价", "对手价", ""); }, "提示",
       "请输入正确的委托数量"},
      {"no price", [&] { Form(kShanghai, 0, KR_IDC_CBOX_OPEN, false, "限价", "", "1"); }, "提示", "请输入正确的委托价格"},
      {"limit above the basic information's maximum",
       [&] { Form(kShanghai, 0, KR_IDC_CBOX_OPEN, false, "限价", "对手价", "51"); }, "提示",
       "委托数量[51]大于单笔限价委托数量上限[50]"},
      {"market above the contract list's maximum",
       [&] { Form(kShenzhen, 0, KR_IDC_CBOX_OPEN, false, "市价FAK", nullptr, "11"); }, "提示",
       "委托数量[11]大于单笔市价委托数量上限[10]"},
      {"covered put", [&] { Form(put.c_str(), 1, KR_IDC_CBOX_OPEN, true, "限价", "对手价", "1"); }, "提示",
       "当前合约为认沽合约，无法备兑交易!"},
      {"covered buy to open", [&] { Form(kShanghai, 0, KR_IDC_CBOX_OPEN, true, "限价", "对手价", "1"); }, "提示",
       "委托方式错误，备兑开仓只能卖出"},
      {"covered sell to close", [&] { Form(kCovered, 1, KR_IDC_CBOX_CLOSE, true, "限价", "对手价", "1"); }, "提示",
       "委托方式错误，备兑平仓只能买入"},
      {"risk rule switched on",
       [&] {
         KR_struWindContTrade rule = {};
         rule.enabled = 1;
         rule.kind = 1;
         rule.value1 = 12;  // 10 long held, 3 more would make 13
         ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
         Form(kShanghai, 0, KR_IDC_CBOX_OPEN, false, "限价", "对手价", "3");
       },
       "风控提示", "标的510050单边持仓10张加开仓3张超过风控上限12张,禁止开仓!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.form();
    // Counted after the form is filled, so only what the confirm command causes is measured.
    const int sent = KR_PeerTradeRequestCount(140200);
    const size_t modals = ModalLog().size();
    // The answer is arranged beforehand because the command below does not return until its
    // message box has been closed.
    AnswerMessageBox(c.caption, IDOK);
    box_->SendMessage(WM_COMMAND, IDOK, 0);
    // Exactly one box: the refusal, with neither a confirmation nor a second message beside it.
    ASSERT_EQ(modals + 1, ModalLog().size());
    EXPECT_EQ(c.caption, ModalLog().back().caption);
    EXPECT_EQ(0u, ModalLog().back().text.find(c.text)) << ModalLog().back().text;
    // An unchanged count right after the command would prove little, as an order could still be on
    // its way. Once a later request has been answered, an earlier order would have been counted.
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind an order that must not come";
    EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200)) << "nothing sent";
    EXPECT_TRUE(IsVisible(box_->m_hWnd)) << "the box stays open";
    KR_SetWindContTrade(nullptr, 0);
  }
}

TEST_F(ComboOrderBoxTest, OrdersReachThePeersBookOnceAndTheBoxCloses) {
  // One expected row of the request, in sending order. The automatic sell of 12 over a long of 10
  // gives a close of 10 and an open of 2; 51 with a maximum of 50 gives 50 and 1; 11 with a
  // maximum of 10 gives 10 and 1.
  struct Want {
    int side;
    char oc, cov;
    long long qty;
  };
  struct Case {
    const char* name;
    const char* contract;
    int sellFlag;
    UINT mode;
    const char* type;
    const char* price;
    const char* qty;
    bool split;
    std::vector<Want> rows;
  } cases[] = {
      // the automatic sell first, over the config's long of 10
      {"automatic sell closes then opens", kShanghai, 1, KR_IDC_CBOX_AUTO, "限价", "对手价", "12", false,
       {{2, '1', '0', 10}, {2, '0', '0', 2}}},
      {"limit buy", kShanghai, 0, KR_IDC_CBOX_OPEN, "限价", "对手价", "2", false, {{1, '0', '0', 2}}},
      {"split by the limit maximum", kShanghai, 0, KR_IDC_CBOX_OPEN, "限价", "对手价", "51", true,
       {{1, '0', '0', 50}, {1, '0', '0', 1}}},
      {"split by the contract list's market maximum", kShenzhen, 0, KR_IDC_CBOX_OPEN, "市价FAK", nullptr, "11", true,
       {{1, '0', '0', 10}, {1, '0', '0', 1}}},
  };
  bool shot = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mode == KR_IDC_CBOX_AUTO) {
      // The expected rows of 10 and 2 hold only once the kept positions show 10 available, so the
      // form waits for them.
      ASSERT_TRUE(PumpUntil([&] {
        KrHeldQuantities held;
        return KrReadHeldPositions(&KR_ZIVeravGetMaintianRows, id_, "", c.contract, &held, nullptr, nullptr) ==
                   KR_HELD_ROWS &&
               held.longAvail == 10;
      }, 15000)) << "the kept positions";
    }
    Form(c.contract, c.sellFlag, c.mode, false, c.type, c.price, c.qty, c.split);
    const int sent = KR_PeerTradeRequestCount(140200);
    const size_t orders = Orders().size(), answers = g_parentAnswers.size();
    if (!shot) {
      // The confirmation, looked at once.
      AllowReal(AFX_MODAL_DIALOG);
      // The OK is posted, so the confirmation handles it from its own loop after this handler has
      // returned.
      OnModalShown([&](CWnd* w) {
        PumpFor(100);  // the screenshot's settling
        SaveScreenshot(w->m_hWnd, ShotPath("combobuilder_orderbox_confirm.png").c_str());
        w->PostMessage(WM_COMMAND, IDOK, 0);
      });
      shot = true;
    } else {
      AnswerDialog("", IDOK);
    }
    box_->SendMessage(WM_COMMAND, IDOK, 0);
    // Removed before the next case, which answers its confirmation through AnswerDialog instead.
    OnModalShown(nullptr);
    ASSERT_TRUE(PumpUntil([&] { return g_parentAnswers.size() > answers; }, 15000)) << "the answer at the parent";
    EXPECT_EQ(140200, g_parentAnswers.back());
    // Split parts travel as rows of one request, so the count rises by one even where two rows are
    // expected.
    ASSERT_EQ(sent + 1, KR_PeerTradeRequestCount(140200)) << "one 140200";
    EXPECT_FALSE(IsVisible(box_->m_hWnd)) << "the box closed after the send";
    EXPECT_FALSE(E().LastSummary().empty());
    const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
    // Fatal on a mismatch, because the loop indexes the expected rows by the position of the sent
    // ones.
    ASSERT_EQ(c.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_STREQ(c.contract, rows[i].szContractCode) << i;
      EXPECT_EQ(c.rows[i].side, int(rows[i].nTradeType)) << i;
      EXPECT_EQ(c.rows[i].oc, rows[i].cOpenClose) << i;
      EXPECT_EQ(c.rows[i].cov, rows[i].cCovered) << i;
      EXPECT_EQ(c.rows[i].qty, (long long)rows[i].llQuantity) << i;
      EXPECT_EQ(11u, std::strlen(rows[i].szBatchNo)) << "the client tag";
    }
    // The request log shows what was sent; the growth of the book shows that the peer entered each
    // row, and none twice.
    EXPECT_EQ(orders + rows.size(), Orders().size()) << "each row once in the book";
  }
}

// The box as the builder runs it: modal over the builder window. Escape leaves it open; Enter in the
// quantity edit places the order; the confirmation warns of a near expiry until its tick says no more; the
// box ends with IDOK after the send and the answer reaches the builder window.
TEST_F(ComboOrderBoxTest, TheModalBoxOrdersOnEnterWarnsUntilTickedAndEndsAfterTheSend) {
  KR_struWindContTrade rule = {};
  rule.enabled = 1;
  rule.kind = 9;
  rule.value1 = 100000;  // any expiry of the chain is near
  ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
  std::vector<std::string> warnings;  // the warning of each confirmation shown
  bool tick = true;
  AllowReal(AFX_MODAL_DIALOG);
  // Serves both dialogs and is entered again while still running: the box's call waits for the
  // order below, and the confirmation that Enter raises meanwhile comes back in here with another
  // window class and takes the lower part.
  OnModalShown([&](CWnd* w) {
    if (auto* box = dynamic_cast<krbuilder::CKR_OrderBox*>(w)) {
      // Borrowed so that Item() and Priced() work on the modal box.
      box_ = box;
      box->BoxPriceEdit().SetWindowText("对手价");
      EXPECT_TRUE(Priced());
      PostKey(box->m_hWnd, VK_ESCAPE);
      PumpFor(0);  // the key is handled (the box would end at once)
      EXPECT_TRUE(IsVisible(box->m_hWnd)) << "Escape does not close the box";
      EXPECT_TRUE(box->ContinueModal()) << "Escape does not end the box";
      const int sent = KR_PeerTradeRequestCount(140200);
      ::SetWindowTextA(Item(KR_IDC_CBOX_QTY), "1");
      ::SetFocus(Item(KR_IDC_CBOX_QTY));
      PostKey(Item(KR_IDC_CBOX_QTY), VK_RETURN);
      EXPECT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > sent; }, 15000)) << "the order";
      // The box lives on the test's stack; a pointer left here would make CloseBox delete it.
      box_ = nullptr;
      return;
    }
    HWND h = w->m_hWnd;
    // The tick box is visible only when there is a warning, so an empty string is recorded for a
    // confirmation without one.
    const bool warned = IsVisible(::GetDlgItem(h, KR_IDC_ENTRUST_TICK));
    warnings.push_back(warned ? std::string(TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_WARN))) : std::string());
    if (warned && tick) ::SendMessageA(::GetDlgItem(h, KR_IDC_ENTRUST_TICK), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDOK));
  });
  // Round 0 ticks the box and expects the warning; round 1 uses a new box object, so the missing
  // warning shows that the choice outlives the box.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const size_t answers = g_parentAnswers.size();
    krbuilder::CKR_OrderBox box(CWnd::FromHandle(parent_));
    box.SetOrderInfo(TradeCodeOf(kShanghai).c_str(), 0, 1, 1, 0);
    // Blocks until the box ends; everything inside it is driven by the handler above.
    EXPECT_EQ(IDOK, box.DoModal()) << "ended by the send";
    EXPECT_TRUE(PumpUntil([&] { return g_parentAnswers.size() > answers; }, 15000)) << "the answer at the parent";
    tick = false;
  }
  // The handler refers to this test's local variables, so it is removed before they go out of
  // scope.
  OnModalShown(nullptr);
  // Fatal, because both entries are read by index below.
  ASSERT_EQ(2u, warnings.size()) << "one confirmation per order";
  EXPECT_NE(std::string::npos, warnings[0].find("合约临近到期日;"));
  EXPECT_EQ("", warnings[1]) << "ticked: not shown again";
}

}  // namespace
