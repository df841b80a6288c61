// The order box's order send hosted against the test peer: a table of order styles of both markets, each
// confirmed by the kit and checked at the peer (the 140200 rows it logged, its books) and in the box (tip,
// log lines, sound); a table of refusals that send nothing; failure answers; the contract warning with its
// tick and a screenshot of the confirmation; the timing beside TradePipe's bare round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "KrOrderBox.h"
#include "OrderBoxHost.h"
#include "KrOrderSendRules.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrShellWidgets.h"
#include "KrTradeWindowTest.h"
#include "KrWindowKeys.h"
#include "OrderDeskRes.h"
#include "SettingsVault.h"

namespace {

const char kSendShanghai[] = "10000009";  // 50ETF call: the option account holds 10 long
using orderboxtest::kCovered;  // held covered (3)
const char kSendShenzhen[] = "10000081";  // 300ETF call
const char kAccount[] = "10000003";

struct Want {
  int side;
  char oc, cov;
  long long qty;
};

class OrderSendTest : public KrOrderBoxHostTest<CKR_OrderBox> {
 protected:
  void SetUp() override {
    // The order sounds of the first default record.
    KrOrderBoxHostTest<CKR_OrderBox>::SetUp();
    if (HasFatalFailure()) return;
    void* buf = nullptr;
    int count = 0;
    ASSERT_EQ(0, KR_GetDefaultParam(buf, count, 0));
    std::vector<KR_struDefaultParam> recs(count > 0 ? count : 1);
    if (count > 0) std::memcpy(recs.data(), buf, sizeof(KR_struDefaultParam) * count);
    delete[] static_cast<char*>(buf);
    recs[0].soundOnAccept = 1;
    std::strcpy(recs[0].soundAcceptFile, "accept.wav");
    recs[0].soundOnFail = 1;
    std::strcpy(recs[0].soundFailFile, "fail.wav");
    KR_SetDefaultParam(recs.data(), int(recs.size()));
  }

  HWND Item(UINT id) { return ::GetDlgItem(box_.m_hWnd, id); }
  CKR_OrderEntry& E() { return box_.Entry(); }
  const char* BasicRowOf(const char* contract, std::vector<char>* keep) {
    char* rows = nullptr;
    int count = 0;
    keep->clear();
    if (KR_RADorivuGetMaintianData(optionMarket_, 1032, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0)
      for (int i = 0; i < count && keep->empty(); ++i)
        if (std::strncmp(rows + size_t(i) * 220, contract, 16) == 0) keep->assign(rows + size_t(i) * 220, rows + size_t(i + 1) * 220);
    delete[] rows;
    return keep->empty() ? nullptr : keep->data();
  }
  void Select(const char* contract) {
    std::vector<char> basic;
    ASSERT_NE(nullptr, BasicRowOf(contract, &basic)) << contract;
    box_.SetContractCode(basic.data() + 16);
    ASSERT_EQ(std::string(contract), E().ContractNo());
    // A contract selected again hears of its snapshot with its next move.
    bool priced = false;
    for (int i = 0; i < 30 && !priced; ++i) {
      priced = PumpUntil([&] { return E().HasSnapshot() && E().BuyPrice() > 0; }, 500);
      if (!priced) peer_.Step(1);
    }
    ASSERT_TRUE(priced) << "the first snapshot";
  }
  void Command(UINT id) { box_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }
  void Mode(UINT id) {
    for (UINT m : {IDC_OB_OPEN, IDC_OB_CLOSE, IDC_OB_AUTO}) ::SendMessageA(Item(m), BM_SETCHECK, m == id, 0);
    Command(id);
  }
  void Covered(bool on) {
    ::SendMessageA(Item(IDC_OB_COVERED), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    Command(IDC_OB_COVERED);
  }
  void ChooseType(const char* text) {
    CComboBox& types = box_.PriceTypes();
    types.SetCurSel(types.FindStringExact(-1, text));
    box_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OB_PRICETYPE, CBN_SELCHANGE), (LPARAM)types.m_hWnd);
  }
  // Fills the form; the side's command starts the order.
  void Form(const char* contract, UINT mode, bool covered, const char* type, const char* price, const char* qty,
            bool split = false) {
    if (E().ContractNo() != contract) Select(contract);
    if (TextOf(box_.CodeEdit().m_hWnd) != contract) box_.CodeEdit().SetEditText(contract, -1);
    Mode(mode);
    Covered(covered);
    ChooseType(type);
    if (price) box_.PriceEdit().SetWindowText(price);
    ::SetWindowTextA(Item(IDC_OB_QTY), qty);
    ::SendMessageA(Item(IDC_OB_SPLIT), BM_SETCHECK, split ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  std::vector<KR_PeerOrderInfo> Orders() {
    KR_PeerBooks books;
    EXPECT_TRUE(peer_.ReadBooks(kAccount, &books));
    return books.orders;
  }
  // Waits until the kept positions the box reads show the peer's available quantities of a contract.
  bool HeldInSync(const char* contract) {
    return PumpUntil([&] {
      KR_PeerBooks books;
      if (!peer_.ReadBooks(kAccount, &books)) return false;
      KrHeldQuantities held;
      if (KrReadHeldPositions(&KR_ZIVeravGetMaintianRows, id_, "", contract, &held, nullptr, nullptr) != KR_HELD_ROWS)
        return false;
      long long want[3] = {0, 0, 0};
      for (const KR_PeerPositionInfo& p : books.positions)
        if (p.code == contract && p.side >= '0' && p.side <= '2') want[p.side - '0'] = p.available;
      return held.longAvail == want[0] && held.shortAvail == want[1] && held.coveredAvail == want[2];
    }, 15000);
  }
  bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

};

TEST_F(OrderSendTest, EveryOrderStyleReachesThePeersBooksOnceWithItsAnswerShown) {
  std::vector<char> basic;
  ASSERT_NE(nullptr, BasicRowOf(kSendShanghai, &basic));
  long long maxLimit = 0;
  std::memcpy(&maxLimit, basic.data() + 188, 8);
  ASSERT_GT(maxLimit, 0);
  const std::string over = std::to_string(maxLimit + 1);
  static const long long kThinAsks[5] = {1, 1, 1, 0, 0};  // three contracts in the book
  struct Case {
    const char* name;
    const char* contract;
    UINT side, mode;
    bool covered;
    const char* type;
    const char* price;
    std::string qty;
    bool split;
    std::vector<Want> rows;
    std::string status;  // each row's order status at the peer
    const long long* asks;  // the ask volumes while the order is sent (null: the built-in ones)
  } cases[] = {
      // each contract selected once; the automatic orders over the config's positions (long 10 of kSendShanghai,
      // covered 3 of kCovered) before other orders of their contract; the statuses the rows end in at the
      // peer's book (built-in volumes: asks 20, 40, ..., bids 10, 20, ...; or the thin asks given)
      {"sz best own buy open", kSendShenzhen, IDC_OB_BUY, IDC_OB_OPEN, false, "本方最优", nullptr, "1", false, {{1, '0', '0', 1}},
       "2"},
      {"sz best other sell open", kSendShenzhen, IDC_OB_SELL, IDC_OB_OPEN, false, "对方最优", nullptr, "1", false,
       {{2, '0', '0', 1}}, "8"},
      {"sz five fak buy open", kSendShenzhen, IDC_OB_BUY, IDC_OB_OPEN, false, "五档FAK", nullptr, "1", false, {{1, '0', '0', 1}},
       "8"},
      {"sz five fak above the thin book", kSendShenzhen, IDC_OB_BUY, IDC_OB_OPEN, false, "五档FAK", nullptr, "4", false,
       {{1, '0', '0', 4}}, "5", kThinAsks},
      {"sz best other above the first level", kSendShenzhen, IDC_OB_BUY, IDC_OB_OPEN, false, "对方最优", nullptr, "2", false,
       {{1, '0', '0', 2}}, "7", kThinAsks},
      {"sh limit sell auto", kSendShanghai, IDC_OB_SELL, IDC_OB_AUTO, false, "限价", "对手价", "12", false,
       {{2, '1', '0', 10}, {2, '0', '0', 2}}, "88"},
      {"sh limit buy open", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "限价", "对手价", "2", false, {{1, '0', '0', 2}}, "8"},
      {"sh limit fok sell close", kSendShanghai, IDC_OB_SELL, IDC_OB_CLOSE, false, "限价FOK", "对手价", "1", false,
       {{2, '1', '0', 1}}, "8"},
      {"sh limit fok above the thin book", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "限价FOK", "对手价", "2", false,
       {{1, '0', '0', 2}}, "6", kThinAsks},
      {"sh market fak buy open", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "市价FAK", nullptr, "1", false, {{1, '0', '0', 1}},
       "8"},
      {"sh market fak above the thin book", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "市价FAK", nullptr, "5", false,
       {{1, '0', '0', 5}}, "5", kThinAsks},
      {"sh market fok above the thin book", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "市价FOK", nullptr, "5", false,
       {{1, '0', '0', 5}}, "6", kThinAsks},
      {"sh market gfd above the thin book", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "市价GFD", nullptr, "5", false,
       {{1, '0', '0', 5}}, "7", kThinAsks},
      {"sh market gfd sell open", kSendShanghai, IDC_OB_SELL, IDC_OB_OPEN, false, "市价GFD", nullptr, "1", false,
       {{2, '0', '0', 1}}, "8"},
      {"sh covered open sell", kSendShanghai, IDC_OB_SELL, IDC_OB_OPEN, true, "限价", "对手价", "1", false, {{2, '0', '1', 1}},
       "8"},
      {"sh split above the maximum", kSendShanghai, IDC_OB_BUY, IDC_OB_OPEN, false, "限价", "对手价", over, true,
       {{1, '0', '0', maxLimit}, {1, '0', '0', 1}}, "88"},
      {"sh covered close buy", kCovered, IDC_OB_BUY, IDC_OB_CLOSE, true, "限价", "对手价", "1", false, {{1, '1', '1', 1}},
       "8"},
      {"sh market fok buy auto", kCovered, IDC_OB_BUY, IDC_OB_AUTO, false, "市价FOK", nullptr, "5", false,
       {{1, '1', '1', 2}, {1, '0', '0', 3}}, "88"},  // the covered 3 less the one closed above
  };
  E().SetSuccessTip(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mode == IDC_OB_AUTO) ASSERT_TRUE(HeldInSync(c.contract)) << "the kept positions";
    ASSERT_EQ(0, peer_.SetOptionBook(c.contract, nullptr, c.asks));
    Form(c.contract, c.mode, c.covered, c.type, c.price, c.qty.c_str(), c.split);
    ASSERT_EQ(c.mode == IDC_OB_AUTO ? 0 : 1, E().Explicit());
    const int sent = KR_PeerTradeRequestCount(140200);
    const size_t orders = Orders().size(), modals = ModalLog().size();
    const int answers = E().OrderAnswers();
    const size_t sounds = Sounds().size();
    AnswerDialog("", IDOK);
    for (size_t i = 0; i < c.rows.size(); ++i) AnswerMessageBox("提示", IDOK);
    Command(c.side);
    ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 15000)) << "the answer";
    ASSERT_EQ(sent + 1, KR_PeerTradeRequestCount(140200)) << "one 140200";
    EXPECT_FALSE(E().LastSummary().empty());
    const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
    std::string got;
    for (const CKROptionReqFun0200& r : rows)
      got += std::to_string(r.nTradeType) + r.cOpenClose + r.cCovered + ":" + std::to_string((long long)r.llQuantity) + " ";
    ASSERT_EQ(c.rows.size(), rows.size()) << got;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_STREQ(c.contract, rows[i].szContractCode) << i;
      EXPECT_EQ(c.rows[i].side, int(rows[i].nTradeType)) << i;
      EXPECT_EQ(c.rows[i].oc, rows[i].cOpenClose) << i;
      EXPECT_EQ(c.rows[i].cov, rows[i].cCovered) << i;
      EXPECT_EQ(c.rows[i].qty, (long long)rows[i].llQuantity) << i;
      EXPECT_EQ(KrPriceTypeCode(c.type), int(rows[i].nPriceType)) << i;
    }
    const std::vector<KR_PeerOrderInfo> after = Orders();
    ASSERT_EQ(orders + rows.size(), after.size()) << "each row once in the books";
    std::string statuses;
    for (size_t i = 0; i < rows.size(); ++i) statuses += after[orders + i].status;
    EXPECT_EQ(c.status, statuses) << "what the book made of the rows";
    ASSERT_EQ(0, peer_.SetOptionBook(c.contract, nullptr, nullptr));
    PumpUntil([&] { return ModalLog().size() >= modals + 1 + rows.size(); }, 5000);
    for (size_t i = 0; i < rows.size(); ++i) {
      const KR_PeerOrderInfo& o = after[orders + i];
      const std::string tip = "下单成功,返回合同号[" + o.orderNo + "]";
      bool seen = false;
      for (size_t m = modals; m < ModalLog().size(); ++m) seen = seen || ModalLog()[m].text == tip;
      std::string texts;
      for (size_t m = modals; m < ModalLog().size(); ++m) texts += std::to_string(ModalLog()[m].kind) + ModalLog()[m].caption + "|" + ModalLog()[m].text + "; ";
      EXPECT_TRUE(seen) << tip << " among " << texts;
    }
    const std::vector<std::string> logs = LogTexts(CKR_OrderEntry::kModule);
    EXPECT_TRUE(Has(logs, KrSendLogLine(rows[0], E().Name().c_str(), E().Decimals() == 4))) << "the send line";
    EXPECT_GT(Sounds().size(), sounds);
    EXPECT_EQ("accept.wav", Sounds().back());
  }
}

TEST_F(OrderSendTest, RefusalsShowTheirMessageAndSendNothing) {
  std::vector<char> put;
  const char* putRow = nullptr;
  std::string putContract;
  for (int k = 10000001; k <= 10000072 && !putRow; ++k) {
    const std::string c = std::to_string(k);
    const char* r = BasicRowOf(c.c_str(), &put);
    if (r && r[93] == 'P') putRow = r, putContract = c;
  }
  ASSERT_NE(nullptr, putRow) << "a put of the chain";
  struct Case {
    const char* name;
    std::function<void()> form;
    int result;  // answer of the modal that ends the order
    const char* caption;
    const char* text;  // null: a dialog (the confirmation)
    UINT focus;
  } cases[] = {
      {"empty code", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1"); box_.CodeEdit().SetEditText("", -1); },
       IDOK, "提示", "请填入合约编码", IDC_OB_CODE},
      {"quantity 0", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "0"); }, IDOK, "提示", "请输入正确的委托数量",
       IDC_OB_QTY},
      {"empty quantity", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", ""); }, IDOK, "提示",
       "请输入正确的委托数量", IDC_OB_QTY},
      {"no price", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "", "1"); }, IDOK, "提示", "请输入正确的委托价格",
       IDC_OB_PRICE},
      {"price 0", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "0", "1"); }, IDOK, "提示", "请输入正确的委托价格",
       IDC_OB_PRICE},
      {"quantity above the limit", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "999"); }, IDOK, "提示",
       nullptr, IDC_OB_QTY},
      // Texts no typing makes (a paste from elsewhere): refused, never cut to 1 or to fewer decimals.
      {"fractional quantity", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1.5"); }, IDOK, "提示",
       "请输入正确的委托数量", IDC_OB_QTY},
      {"negative quantity", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "-1"); }, IDOK, "提示",
       "请输入正确的委托数量", IDC_OB_QTY},
      {"fifth decimal of a four-decimal contract",
       [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "0.23456", "1"); }, IDOK, "提示", "请输入正确的委托价格",
       IDC_OB_PRICE},
      {"fourth decimal of a three-decimal contract",
       [&] { Form(kSendShenzhen, IDC_OB_OPEN, false, "限价", "0.2345", "1"); }, IDOK, "提示", "请输入正确的委托价格",
       IDC_OB_PRICE},
      {"negative price", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "-0.5", "1"); }, IDOK, "提示",
       "请输入正确的委托价格", IDC_OB_PRICE},
      {"covered put", [&] { Form(putContract.c_str(), IDC_OB_OPEN, true, "限价", "对手价", "1"); }, IDOK, "提示",
       "当前合约为认沽合约，无法备兑交易!", 0},
      {"covered buy open", [&] { Form(kSendShanghai, IDC_OB_OPEN, true, "限价", "对手价", "1"); }, IDOK, "提示",
       "委托方式错误，备兑开仓只能卖出", 0},
      {"cancelled confirmation", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1"); }, IDCANCEL, "", nullptr,
       IDC_OB_QTY},
      {"code not the selected contract",
       [&] {
         Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
         box_.CodeEdit().SetEditText(kSendShenzhen, -1);
       },
       IDOK, "提示", "合约编码不存在,禁止委托下单", 0},
      {"no contract name",
       [&] {
         Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
         ::SetWindowTextA(Item(IDC_OB_NAME), "");
       },
       IDOK, "提示", "请选择有效的期权合约", IDC_OB_CODE},
      {"counterparty price on an empty ask side",
       [&] {
         const long long none[5] = {0, 0, 0, 0, 0};
         ASSERT_EQ(0, peer_.SetOptionBook(kSendShanghai, nullptr, none));
         Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
         bool empty = false;
         for (int i = 0; i < 30 && !empty; ++i) {
           peer_.Step(1);
           empty = PumpUntil([&] { return E().HasSnapshot() && E().BuyPrice() == 0; }, 500);
         }
         ASSERT_TRUE(empty) << "the snapshot without asks";
       },
       IDOK, "提示", "请输入正确的委托价格", IDC_OB_PRICE},
      {"one-side holding limit switched on",
       [&] {
         KR_struWindContTrade rule = {};
         rule.enabled = 1;
         rule.kind = 1;
         rule.value1 = 12;  // 10 long held, 3 more would make 13
         ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
         Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "3");
       },
       IDOK, "风控提示", "标的510050单边持仓10张加开仓3张超过风控上限12张,禁止开仓!", IDC_OB_CODE},
      // more rows than a split may make (before the confirmation, which tells the split's count)
      {"refused split", [&] { Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "900000", true); }, IDOK, "提示",
       "拆单失败,禁止委托下单!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.form();
    const int sent = KR_PeerTradeRequestCount(140200);
    const size_t modals = ModalLog().size();
    if (std::string(c.name) == "cancelled confirmation")
      AnswerDialog("", IDCANCEL);
    else
      AnswerMessageBox(c.caption, IDOK);
    Command(IDC_OB_BUY);
    ASSERT_EQ(modals + 1, ModalLog().size());
    const KrWindowTest::ModalRecord& m = ModalLog().back();
    if (c.text) {
      EXPECT_EQ(c.caption, m.caption);
      EXPECT_EQ(c.text, m.text);
    } else if (std::string(c.name) == "quantity above the limit") {
      EXPECT_EQ(0u, m.text.find("委托数量[999]大于单笔限价委托数量上限[")) << m.text;
      EXPECT_EQ(CString(""), TextOf(Item(IDC_OB_QTY))) << "emptied";
    }
    if (c.focus) EXPECT_EQ(Item(c.focus), ::GetFocus());
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
    EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200)) << "nothing sent";
    ASSERT_EQ(0, peer_.SetOptionBook(kSendShanghai, nullptr, nullptr));
    const bool emptied = std::string(c.name).find("empty ask side") != std::string::npos;
    for (int i = 0; emptied && i < 30 && E().BuyPrice() <= 0; ++i) {  // asks shown again
      peer_.Step(1);
      PumpUntil([&] { return E().BuyPrice() > 0; }, 500);
    }
    KR_SetWindContTrade(nullptr, 0);
    ::SetWindowTextA(Item(IDC_OB_NAME), E().Name().c_str());
  }
}

// A paste into the box's price and quantity edits goes in whole or not at all: a price with more decimals than
// the contract's and a fractional quantity leave the edits as they were, and the order that leaves is the one
// the edits show.
TEST_F(OrderSendTest, PastesThatTypingWouldRefuseLeaveTheEditsAndTheOrderAsTheyWere) {
  Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "0.0100", "2");
  CPriceEdit& price = box_.PriceEdit();
  HWND qty = Item(IDC_OB_QTY);
  const struct {
    HWND edit;
    const char* pasted;
    const char* after;
  } pastes[] = {{price.m_hWnd, "0.02345", "0.0100"}, {price.m_hWnd, "-0.5", "0.0100"}, {qty, "1.5", "2"},
                {qty, "1000", "2"},                   {price.m_hWnd, "0.0234", "0.0234"}, {qty, "3", "3"}};
  for (const auto& p : pastes) {
    SCOPED_TRACE(p.pasted);
    ::SetFocus(p.edit);
    ::SendMessageA(p.edit, EM_SETSEL, 0, -1);
    ASSERT_TRUE(PutOnClipboard(box_.m_hWnd, p.pasted));
    ::SendMessageA(p.edit, WM_PASTE, 0, 0);
    EXPECT_EQ(CString(p.after), TextOf(p.edit));
  }
  E().SetSuccessTip(0);
  const int sent = KR_PeerTradeRequestCount(140200), answers = E().OrderAnswers();
  AnswerDialog("", IDOK);
  Command(IDC_OB_BUY);
  ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 15000)) << "the answer";
  ASSERT_EQ(sent + 1, KR_PeerTradeRequestCount(140200));
  const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(234, rows[0].llPrice);
  EXPECT_EQ(3, rows[0].llQuantity);
}

// With the trade server gone the order stops before anything is prepared.
TEST_F(OrderSendTest, AStoppedPeerRefusesTheOrderWithTheServerMessage) {
  Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
  const int sent = KR_PeerTradeRequestCount(140200);
  peer_.Stop();
  int state = 0;
  ASSERT_TRUE(PumpUntil([&] {
    const int s = KR_ZIVeravGetServerState(E().OptionServer(), state);
    return s == -1 || s == 0 || s == 5 || s == 6;
  }, 20000)) << "the link seen down";
  const size_t modals = ModalLog().size();
  AnswerMessageBox("提示", IDOK);
  Command(IDOK);
  ASSERT_EQ(modals + 1, ModalLog().size());
  EXPECT_EQ("提示", ModalLog().back().caption);
  EXPECT_EQ("请检查行情或者交易服务器连接是否正常!", ModalLog().back().text);
  EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200));
  EXPECT_EQ(0, E().RowCount()) << "nothing prepared";
}

// A lost link and a new login on a new server end the trade server the box found when it opened, and a
// switch of site ends its market servers: the box looks them up again, its buy price follows the contract's
// moved ask on the new market server, and its next order reaches the peer's books through the new login.
TEST_F(OrderSendTest, AfterANewLoginOnANewServerTheOrderReachesThePeer) {
  Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(id_, E().OptionServer());
  ASSERT_EQ(optionMarket_, E().OptionMarket());
  const int oldMarket = optionMarket_;
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));

  // The peer's ask moves away from the price the box shows.
  KR_PeerQuote q{};
  const long long shown = E().BuyPrice();
  for (int i = 0; i < 50 && (q.ask == 0 || q.ask == shown); ++i) {
    peer_.Step(1);
    ASSERT_TRUE(peer_.Quote(kSendShanghai, &q));
  }
  ASSERT_NE(shown, q.ask);
  EXPECT_TRUE(PumpUntil([&] { return E().BuyPrice() == q.ask; }, 20000))
      << "the moved ask " << q.ask << " from the new market server, shows " << E().BuyPrice() << ", market server "
      << E().OptionMarket() << " (old " << oldMarket << ")";
  EXPECT_EQ(optionMarket_, E().OptionMarket());

  const size_t orders = Orders().size();
  AnswerDialog("", IDOK);
  Command(IDC_OB_BUY);
  EXPECT_TRUE(PumpUntil([&] { return Orders().size() == orders + 1; }, 15000))
      << "the order in the peer's books, box's trade server " << E().OptionServer() << ", new " << id_;
  EXPECT_EQ(id_, E().OptionServer());
}

// 自动 needs the kept positions: without them the box says so and sends nothing, while an explicit open
// of the same form goes out.
class OrderSendUnkeptTest : public OrderSendTest {
 protected:
  std::vector<int> KeptQueries() override { return {140303, 140306, 140304, 140301}; }
};

TEST_F(OrderSendUnkeptTest, AutomaticOrderWithoutKeptPositionsIsRefusedInTheBox) {
  KrHeldQuantities held;
  ASSERT_EQ(KR_HELD_READ_FAILED,
            KrReadHeldPositions(&KR_ZIVeravGetMaintianRows, id_, "", kSendShanghai, &held, nullptr, nullptr));
  Form(kSendShanghai, IDC_OB_AUTO, false, "限价", "对手价", "2");
  const int sent = KR_PeerTradeRequestCount(140200);
  const size_t modals = ModalLog().size();
  AnswerMessageBox("提示", IDOK);
  Command(IDC_OB_SELL);
  ASSERT_EQ(modals + 1, ModalLog().size());
  EXPECT_EQ("提示", ModalLog().back().caption);
  EXPECT_EQ("持仓数据尚未取得,请选择开仓或平仓", ModalLog().back().text);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200)) << "nothing sent";

  Mode(IDC_OB_OPEN);
  AnswerDialog("", IDOK);
  Command(IDC_OB_SELL);
  EXPECT_TRUE(KR_PeerWaitTradeRequests(140200, sent + 1, 10000)) << "an explicit open needs no positions";
  ASSERT_EQ(1, E().RowCount());
  EXPECT_EQ('0', E().Rows()[0].cOpenClose);
}

// Two rows of one order, the second refused by the peer (no funds left for the short's margin): one
// failure box with the peer's text and one success tip naming the accepted row's order number.
TEST_F(OrderSendTest, AnAnswerOfTwoRowsWithOneFailureShowsOneBoxEach) {
  ASSERT_TRUE(HeldInSync(kSendShanghai));
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(kSendShanghai, &q));
  // A resting buy far below the market freezes the account's funds.
  const long long most = peer_.MaxQuantity(kAccount, kSendShanghai, 1, '0', '0', 1, q.lower);
  ASSERT_GT(most, 0);
  ASSERT_EQ(0, peer_.PlaceOptionOrder(kAccount, kSendShanghai, 1, '0', '0', 1, most, q.lower));
  Form(kSendShanghai, IDC_OB_AUTO, false, "限价", "对手价", "12");
  E().SetSuccessTip(1);
  const int sent = KR_PeerTradeRequestCount(140200);
  const size_t orders = Orders().size(), modals = ModalLog().size();
  const int answers = E().OrderAnswers();
  AnswerDialog("", IDOK);
  AnswerMessageBox("提示", IDOK);
  AnswerMessageBox("提示", IDOK);
  Command(IDC_OB_SELL);
  ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 15000));
  ASSERT_EQ(sent + 1, KR_PeerTradeRequestCount(140200));
  ASSERT_EQ(2u, LoggedOrderRows(sent).size()) << "close ten, open two";
  const std::vector<KR_PeerOrderInfo> after = Orders();
  ASSERT_EQ(orders + 2, after.size());
  EXPECT_EQ(KR_ORDER_STATUS_FILLED, after[orders].status);
  EXPECT_EQ(KR_ORDER_STATUS_INVALID, after[orders + 1].status);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() >= modals + 3; }, 5000));
  ASSERT_EQ(modals + 3, ModalLog().size()) << "the confirmation, one tip, one failure box";
  int tips = 0, failures = 0;
  for (size_t m = modals + 1; m < ModalLog().size(); ++m) {
    const KrWindowTest::ModalRecord& r = ModalLog()[m];
    if (r.text == "下单成功,返回合同号[" + after[orders].orderNo + "]") ++tips;
    if (r.text.find("委托失败:可用资金不足") != std::string::npos) ++failures;
  }
  EXPECT_EQ(1, tips);
  EXPECT_EQ(1, failures);
}

TEST_F(OrderSendTest, RefusedOrderAndLostLinkShowOneFailureBoxEach) {
  Select(kSendShanghai);
  // The peer refuses the order: its text in the failure box, the failure sound.
  peer_.FailNext(140200, -51, "资金不足");
  Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
  int answers = E().OrderAnswers();
  size_t modals = ModalLog().size();
  AnswerDialog("", IDOK);
  AnswerMessageBox("提示", IDOK);
  Command(IDC_OB_BUY);
  ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 15000));
  PumpUntil([&] { return ModalLog().size() >= modals + 2; }, 3000);
  ASSERT_EQ(modals + 2, ModalLog().size());
  EXPECT_NE(std::string::npos, ModalLog().back().text.find("资金不足")) << ModalLog().back().text;
  EXPECT_EQ("fail.wav", Sounds().back());

  // The link dropped after the peer executed the order: one failure box, the order once in the books.
  const size_t orders = Orders().size();
  const int sent = KR_PeerTradeRequestCount(140200);
  peer_.DropAt(140200, KR_PEER_DROP_AFTER_EXEC);
  answers = E().OrderAnswers();
  modals = ModalLog().size();
  AnswerDialog("", IDOK);
  AnswerMessageBox("提示", IDOK);
  Command(IDC_OB_BUY);
  ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 20000)) << "the pipe's link-lost answer";
  PumpFor(200);  // guards the check that nothing was sent again (the link was lost: no later request is behind it)
  EXPECT_EQ(modals + 2, ModalLog().size()) << "the confirmation and one failure box";
  EXPECT_FALSE(ModalLog().back().text.empty());
  EXPECT_EQ(orders + 1, Orders().size()) << "the order once";
  EXPECT_EQ(sent + 1, KR_PeerTradeRequestCount(140200)) << "nothing sent again";
}

TEST_F(OrderSendTest, ANearExpiryWarnsUntilTheTickSaysNoMore) {
  KR_struWindContTrade rule = {};
  rule.enabled = 1;
  rule.kind = 9;
  rule.value1 = 100000;  // any expiry of the chain is near
  ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
  Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
  AllowReal(AFX_MODAL_DIALOG);
  bool shown = false;
  OnModalShown([&](CWnd* w) {
    shown = true;
    HWND h = w->m_hWnd;
    EXPECT_NE(std::string::npos, std::string(TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_WARN))).find("合约临近到期日;"));
    EXPECT_TRUE(IsVisible(::GetDlgItem(h, KR_IDC_ENTRUST_TICK)));
    EXPECT_EQ(CString(E().LastSummary().c_str()), TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_TEXT)));
    EXPECT_TRUE(SaveScreenshot(h, ShotPath("OrderSend-confirm-limit-warning.png").c_str()));
    ::SendMessageA(::GetDlgItem(h, KR_IDC_ENTRUST_TICK), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDOK));
  });
  int sent = KR_PeerTradeRequestCount(140200);
  Command(IDC_OB_BUY);
  EXPECT_TRUE(shown);
  EXPECT_NE(std::string::npos, E().LastWarning().find("合约临近到期日;"));
  EXPECT_TRUE(KR_PeerWaitTradeRequests(140200, sent + 1, 10000));
  OnModalShown(nullptr);
  // The next order of the contract shows no warning.
  AnswerDialog("", IDOK);
  sent = KR_PeerTradeRequestCount(140200);
  Command(IDC_OB_BUY);
  EXPECT_EQ("", E().LastWarning());
  EXPECT_TRUE(KR_PeerWaitTradeRequests(140200, sent + 1, 10000));
  KR_SetWindContTrade(nullptr, 0);
}

// Ctrl+V and Shift+Insert into the box's price and quantity: each paste goes in whole or stays out with the
// kit's beep; the order then leaves exactly as the edits show it and as the confirmation told it, or is refused
// with its box and nothing sent. Never a number cut from the text.
TEST_F(OrderSendTest, PastedPricesAndQuantitiesLeaveWholeOrNotAtAll) {
  E().SetSuccessTip(0);
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  AllowReal(AFX_MODAL_DIALOG);
  HWND price = box_.PriceEdit().m_hWnd, qty = Item(IDC_OB_QTY);
  const char* kLong = "123456789012345678901234";
  const struct {
    HWND edit;
    const char* entry;
  } cases[] = {{price, "0.23456"}, {price, "1,000"}, {price, "-1"},    {price, kLong}, {price, "0.0234"},
               {qty, "0.23456"},   {qty, "1.5"},     {qty, "1,000"},   {qty, "-1"},    {qty, "1000"},
               {qty, kLong},       {qty, "3"}};
  const struct {
    const char* name;
    UINT modifiers, vk;
  } ways[] = {{"Ctrl+V", MOD_CONTROL, 'V'}, {"Shift+Insert", MOD_SHIFT, VK_INSERT}};
  for (const auto& way : ways)
    for (const auto& c : cases) {
      const std::string what = std::string(way.name) + (c.edit == price ? " price \"" : " quantity \"") + c.entry + "\"";
      Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "0.0100", "2");
      CNumEdit* num = dynamic_cast<CNumEdit*>(CWnd::FromHandle(c.edit));
      ASSERT_NE(nullptr, num);
      ::SetFocus(c.edit);
      ::SendMessageA(c.edit, EM_SETSEL, 0, -1);
      ASSERT_TRUE(PutOnClipboard(box_.m_hWnd, c.entry)) << what;
      const int refusals = num->Refusals();
      ASSERT_TRUE(SendKeyChord(way.modifiers, way.vk)) << what;
      ASSERT_TRUE(PumpUntil([&] { return std::string(TextOf(c.edit)) == c.entry || num->Refusals() > refusals; }, 5000))
          << what << ": the paste went neither in nor out";
      const std::string priceText(TextOf(price)), qtyText(TextOf(qty));
      EXPECT_TRUE(std::string(TextOf(c.edit)) == c.entry || std::string(TextOf(c.edit)) == (c.edit == price ? "0.0100" : "2"))
          << what << ": the edit holds " << std::string(TextOf(c.edit));
      const long long wantPrice = KrOrderPrice(priceText.c_str(), 4), wantQty = KrOrderQuantity(qtyText.c_str());
      std::string shown;
      OnModalShown([&](CWnd* dlg) {
        shown = std::string(TextOf(::GetDlgItem(dlg->m_hWnd, KR_IDC_ENTRUST_TEXT)));
        dlg->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
      });
      const bool goes = wantPrice > 0 && wantQty > 0;
      const size_t boxes = ModalLog().size();
      if (!goes) AnswerMessageBox("提示", IDOK);
      const int sent = KR_PeerTradeRequestCount(140200), answers = E().OrderAnswers();
      Command(IDC_OB_BUY);
      OnModalShown(nullptr);
      if (goes) {
        ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 15000)) << what;
        const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
        ASSERT_EQ(1u, rows.size()) << what;
        EXPECT_EQ(wantPrice, rows[0].llPrice) << what;
        EXPECT_EQ(wantQty, rows[0].llQuantity) << what;
        EXPECT_NE(std::string::npos, shown.find("委托数量:" + qtyText + "\r\n")) << what << ": " << shown;
        EXPECT_NE(std::string::npos, shown.find("委托价格:" + KrPriceText(wantPrice, 4) + "元")) << what << ": " << shown;
      } else {
        ASSERT_EQ(boxes + 1, ModalLog().size()) << what;
        EXPECT_EQ(wantQty > 0 ? "请输入正确的委托价格" : "请输入正确的委托数量", ModalLog().back().text) << what;
        EXPECT_TRUE(shown.empty()) << what << ": no confirmation";
        ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind an order that must not come";
        EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200)) << what << ": nothing sent";
      }
    }
}

// The contract switches while the confirmation is open (another window hands the frame a contract, which the
// frame gives the box): the split made before the confirmation, of the confirmed contract by its own per-order
// maximum, leaves as the confirmation told it, and the tick not to be reminded marks the confirmed contract.
TEST_F(OrderSendTest, ASwitchDuringTheConfirmationChangesNothingThatLeaves) {
  // The confirmed contract (Shenzhen) splits by its contract row's maximum; the other (a Shanghai contract no
  // test marked yet) allows more.
  long long maxLimit = 0;
  {
    char* rows = nullptr;
    int count = 0;
    ASSERT_EQ(0, KR_ZIVeravGetMaintianData(id_, 140122, rows, count, 0));
    for (int i = 0; i < count; ++i)
      if (std::strncmp(rows + size_t(i) * 285 + 4, kSendShenzhen, 16) == 0) std::memcpy(&maxLimit, rows + size_t(i) * 285 + 263, 8);
    delete[] rows;
  }
  ASSERT_GT(maxLimit, 0);
  std::vector<char> other;
  ASSERT_NE(nullptr, BasicRowOf(kCovered, &other));
  long long otherMax = 0;
  std::memcpy(&otherMax, other.data() + 188, 8);
  ASSERT_GT(otherMax, maxLimit + 1) << "read after the confirmation, the other contract's maximum makes one row";
  const std::string otherCode(other.data() + 16, strnlen(other.data() + 16, 24));
  KR_struWindContTrade rule = {};
  rule.enabled = 1;
  rule.kind = 9;
  rule.value1 = 100000;  // every expiry is near: both contracts warn
  ASSERT_EQ(0, KR_SetWindContTrade(&rule, 1));
  Form(kSendShenzhen, IDC_OB_OPEN, false, "限价", "对手价", std::to_string(maxLimit + 1).c_str(), true);
  E().SetSuccessTip(0);
  AllowReal(AFX_MODAL_DIALOG);
  std::string shown;
  OnModalShown([&](CWnd* w) {
    HWND h = w->m_hWnd;
    shown = std::string(TextOf(::GetDlgItem(h, KR_IDC_ENTRUST_TEXT)));
    box_.SetContractCode(otherCode.c_str());
    EXPECT_EQ(std::string(kCovered), E().ContractNo()) << "the box shows the other contract";
    ::SendMessageA(::GetDlgItem(h, KR_IDC_ENTRUST_TICK), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDOK));
  });
  int sent = KR_PeerTradeRequestCount(140200);
  Command(IDC_OB_BUY);
  OnModalShown(nullptr);
  ASSERT_TRUE(KR_PeerWaitTradeRequests(140200, sent + 1, 10000));
  const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
  ASSERT_EQ(2u, rows.size()) << "split by the confirmed contract's maximum";
  EXPECT_STREQ(kSendShenzhen, rows[0].szContractCode);
  EXPECT_STREQ(kSendShenzhen, rows[1].szContractCode);
  EXPECT_EQ(maxLimit, rows[0].llQuantity);
  EXPECT_EQ(1, rows[1].llQuantity);
  EXPECT_NE(std::string::npos, shown.find("合约编码:" + std::string(kSendShenzhen) + "\r\n")) << shown;
  EXPECT_NE(std::string::npos, shown.find("委托数量:" + std::to_string(maxLimit + 1) + "\r\n拆单笔数:2\r\n")) << shown;
  EXPECT_NE(std::string::npos, shown.find("委托价格:" + KrPriceText(rows[0].llPrice, 3) + "元")) << "at the contract's decimals: " << shown;
  // The confirmed contract is not reminded again; the other one still is.
  Form(kSendShenzhen, IDC_OB_OPEN, false, "限价", "对手价", "1");
  AnswerDialog("", IDOK);
  sent = KR_PeerTradeRequestCount(140200);
  Command(IDC_OB_BUY);
  EXPECT_EQ("", E().LastWarning()) << "the confirmed contract carries the mark";
  EXPECT_TRUE(KR_PeerWaitTradeRequests(140200, sent + 1, 10000));
  Form(kCovered, IDC_OB_OPEN, false, "限价", "对手价", "1");
  AnswerDialog("", IDCANCEL);
  Command(IDC_OB_BUY);
  EXPECT_NE(std::string::npos, E().LastWarning().find("合约临近到期日;")) << "the other contract still warns";
  KR_SetWindContTrade(nullptr, 0);
}

// From the order command (the confirmation answered at once by the kit) to the answer handled, beside
// TradePipe's bare 140200 round trip of the same row to the same window, in the same run.
TEST_F(OrderSendTest, TimingOfTheOrderRoadBesideTheBareRoundTrip) {
  Form(kSendShanghai, IDC_OB_OPEN, false, "限价", "对手价", "1");
  E().SetSuccessTip(0);
  const int kOrders = 100;
  auto percentile = [](std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
  };
  std::vector<double> road, bare;
  for (int i = 0; i < kOrders; ++i) {
    ::SetWindowTextA(Item(IDC_OB_QTY), "1");
    box_.PriceEdit().SetWindowText("对手价");
    const int answers = E().OrderAnswers();
    AnswerDialog("", IDOK);
    const auto t0 = std::chrono::steady_clock::now();
    Command(IDOK);  // the order command with the current side (the buy command adds its 140202 first)
    ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 10000));
    road.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  ASSERT_EQ(1, E().RowCount());
  CKROptionReqFun0200 row = E().Rows()[0];
  for (int i = 0; i < kOrders; ++i) {
    const int answers = E().OrderAnswers();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_GT(KR_SendRequest(box_.m_hWnd, 140200, WM_KR_TRADEANSWER, id_, reinterpret_cast<char*>(&row), 1, nullptr, 0,
                             nullptr, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return E().OrderAnswers() > answers; }, 10000));
    bare.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double rp50 = percentile(road, 0.5), rp99 = percentile(road, 0.99);
  const double bp50 = percentile(bare, 0.5), bp99 = percentile(bare, 0.99);
  std::printf("order road over %d orders: p50 %.2f ms, p99 %.2f ms; bare 140200 round trip: p50 %.2f ms, p99 %.2f ms; "
              "ratios %.2f and %.2f\n",
              kOrders, rp50, rp99, bp50, bp99, rp50 / bp50, rp99 / bp99);
  std::fflush(stdout);
}

}  // namespace
