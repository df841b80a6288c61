// The builder's position view against the test peer: right, obligation and covered positions of the option
// account show with their figures from the peer's prices; "平仓" through the close dialog sends one close row
// with the position's flags, cut to the available quantity; "全平" closes every position once, the one above
// the per-order maximum split; a split failure stops close-all; nothing available gives the box. The market
// requests over posted refresh ticks are counted beside the refreshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrComboPositionQuery.h"
#include "KrPartsWait.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrReqDataApi.h"
#include "KrTradeWindowTest.h"

namespace {

using Holding = KrHoldingRow;

class ComboPositionQueryTest : public KrTradeWindowTest {
 protected:
  virtual std::vector<Holding> Holdings() const {
    return {{"10000001", '0', 60, 1000}, {"10000002", '1', 3, 900}, {"10000003", '2', 5, 800},
            {"10000004", '0', 2, 700},   {"10000005", '1', 1, 600}};
  }
  void ConfigurePeer(KR_PeerConfig& cfg) override { SetHoldings(cfg, "10000003", Holdings()); }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "持仓", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 1220, 320), nullptr, 0));
    CRect client;
    host_.GetClientRect(&client);
    ASSERT_TRUE(view_.CreateView(&host_, client, 602));
    const size_t n = Holdings().size();
    ASSERT_TRUE(PumpUntil([&] { return view_.Grid().GetRecordCount() == (int)n && Valued(); }, 20000))
        << view_.Grid().GetRecordCount();
  }
  void TearDown() override {
    if (view_.m_hWnd) view_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  const CKROptionAnsFun0302& Row(int gridRow) {
    return *reinterpret_cast<const CKROptionAnsFun0302*>(view_.Grid().GetRecord(gridRow));
  }
  static std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }
  // The figures were worked out from the snapshots: the trade server's rows value obligation and covered
  // positions above 0, the view below.
  bool Valued() {
    for (int r = 1; r <= view_.Grid().GetRecordCount(); ++r)
      if (Row(r).llCurPrice <= 0 || (Row(r).cPositionSide != '0' && Row(r).dMarketValue >= 0)) return false;
    return view_.Grid().GetRecordCount() > 0;
  }
  int RowOf(const char* code) {
    for (int r = 1; r <= view_.Grid().GetRecordCount(); ++r)
      if (Text(Row(r).szContractCode, 16) == code) return r;
    return -1;
  }
  static std::vector<CKROptionReqFun0200> Sent(int from, std::vector<int>* perRequest = nullptr) {
    std::vector<CKROptionReqFun0200> out;
    for (int i = from; i < KR_PeerTradeRequestCount(140200); ++i) {
      std::vector<CKROptionReqFun0200> rows(16);
      const int bytes = KR_PeerGetTradeRequest(140200, i, nullptr, reinterpret_cast<char*>(rows.data()),
                                               (int)(rows.size() * sizeof rows[0]));
      const int n = bytes > 0 ? std::min(16, bytes / (int)sizeof rows[0]) : 0;
      out.insert(out.end(), rows.begin(), rows.begin() + n);
      if (perRequest) perRequest->push_back(n);
    }
    return out;
  }

  CWnd host_;
  CKR_PositionQuery view_;
};

TEST_F(ComboPositionQueryTest, PositionsShowTheirFiguresAndCloseOneThroughTheDialog) {
  // Every row's current price and market value from the peer's snapshot and the contract unit.
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  for (const Holding& h : Holdings()) {
    const int r = RowOf(h.code);
    ASSERT_GT(r, 0) << h.code;
    const CKROptionAnsFun0302 row = Row(r);
    EXPECT_EQ(h.side, row.cPositionSide) << h.code;
    KRMD_struOptionSnapshot s;
    ASSERT_TRUE(OptionSnapshot(h.code, &s)) << h.code;
    const long long current = s.nLastPrice ? s.nLastPrice : s.nRefPrice;
    EXPECT_EQ(current, (long long)row.llCurPrice) << h.code;
    long long unit = 0;
    for (const KRMD_struOptionBasicInfo& b : basics)
      if (Text(b.szOptionCode, 16) == h.code) unit = b.iContractUnit;
    ASSERT_GT(unit, 0) << h.code;
    const double value = (double)row.llTotalPosition * (double)current * (double)unit / 10000.0;
    EXPECT_NEAR(h.side == '0' ? value : -value, (double)row.dMarketValue, 0.001) << h.code;
  }
  view_.Grid().RedrawWindow();
  host_.UpdateWindow();
  SaveScreenshot(host_.m_hWnd, ShotPath("combobuilder_positions.png").c_str());
  EXPECT_EQ("权利仓", std::string((LPCSTR)view_.Grid().GetItemText(RowOf("10000001"), 4)));
  EXPECT_EQ("义务仓", std::string((LPCSTR)view_.Grid().GetItemText(RowOf("10000002"), 4)));
  EXPECT_EQ("备兑仓", std::string((LPCSTR)view_.Grid().GetItemText(RowOf("10000003"), 4)));

  // "平仓" on the covered position, the dialog answered with a limit price of 0.1 and 9 contracts: one
  // buy-to-close covered row of the 5 held.
  const int from = KR_PeerTradeRequestCount(140200);
  AllowReal(AFX_MODAL_DIALOG);
  bool shot = false;
  OnModalShown([&](CWnd* dlg) {
    ::SetWindowTextA(dlg->GetDlgItem(CKRDialog_HoldPayoff::kPrice)->m_hWnd, "0.1");
    ::SetWindowTextA(dlg->GetDlgItem(CKRDialog_HoldPayoff::kQuantity)->m_hWnd, "9");
    dlg->UpdateWindow();
    shot = SaveScreenshot(dlg->m_hWnd, ShotPath("combobuilder_closedialog.png").c_str());
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
  });
  view_.PostMessage(KR_COMBOQ_HOLD_CLOSE, RowOf("10000003"), 0);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > from; }, 15000));
  EXPECT_TRUE(shot);
  const std::vector<CKROptionReqFun0200> rows = Sent(from);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("10000003", Text(rows[0].szContractCode, 16));
  EXPECT_EQ(1, rows[0].nTradeType);
  EXPECT_EQ('1', rows[0].cOpenClose);
  EXPECT_EQ('1', rows[0].cCovered);
  EXPECT_EQ(1, rows[0].nPriceType);
  EXPECT_EQ(5, rows[0].llQuantity);
  EXPECT_EQ(1000, rows[0].llPrice);
  EXPECT_TRUE(PumpUntil([&] {
    for (const LogLine& l : LogLines())
      if (l.module == 40009 && l.level == 2 && l.text.rfind("限价下单:  备平 10000003 ", 0) == 0) return true;
    return false;
  }, 5000));

  // The close rests below the ask and holds all 5: "平仓" again gives the box and sends nothing.
  ASSERT_TRUE(PumpUntil([&] { return RowOf("10000003") > 0 && Row(RowOf("10000003")).llAvailable == 0; }, 10000));
  const int sent = KR_PeerTradeRequestCount(140200);
  const size_t boxes = ModalLog().size();
  AnswerMessageBox("提示", IDOK);
  view_.PostMessage(KR_COMBOQ_HOLD_CLOSE, RowOf("10000003"), 0);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > boxes; }, 5000));
  EXPECT_EQ("合约编码:10000003\n合约名称:" + Text(Row(RowOf("10000003")).szContractName, 40) +
                "\n持仓可用数为0,无法进行平仓交易!",
            ModalLog().back().text);
  EXPECT_EQ(sent, KR_PeerTradeRequestCount(140200));
}

TEST_F(ComboPositionQueryTest, CloseAllSendsEachPositionOnceSplitAboveTheMaximum) {
  const int from = KR_PeerTradeRequestCount(140200);
  // The dialog's choice: limit close-all, confirmed by its "平仓".
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* dlg) { ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd); });
  view_.SendMessage(KR_COMBOQ_HOLD_CLOSEALL, 0, 0);
  OnModalShown(nullptr);
  const size_t n = Holdings().size();
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) >= from + (int)n; }, 15000));
  std::vector<int> perRequest;
  const std::vector<CKROptionReqFun0200> rows = Sent(from, &perRequest);
  std::map<std::string, std::vector<long long>> byCode;
  for (const CKROptionReqFun0200& r : rows) {
    byCode[Text(r.szContractCode, 16)].push_back(r.llQuantity);
    EXPECT_EQ(1, r.nPriceType);
    EXPECT_GT(r.llPrice, 0);
    EXPECT_EQ('1', r.cOpenClose);
  }
  EXPECT_EQ((int)n, (int)perRequest.size()) << "one request per position";
  EXPECT_EQ((std::vector<long long>{50, 10}), byCode["10000001"]) << "split at the limit maximum of 50";
  EXPECT_EQ((std::vector<long long>{3}), byCode["10000002"]);
  EXPECT_EQ((std::vector<long long>{5}), byCode["10000003"]);
  EXPECT_EQ((std::vector<long long>{2}), byCode["10000004"]);
  EXPECT_EQ((std::vector<long long>{1}), byCode["10000005"]);
  // The answers write their lines.
  EXPECT_TRUE(PumpUntil([&] {
    int lines = 0;
    for (const LogLine& l : LogLines())
      lines += l.module == 40009 && l.level == 7 && l.text.rfind("委托成功", 0) == 0;
    return lines >= 6;
  }, 10000));
}

// A quantity of "1.5" pasted (Ctrl+V) into the builder's close dialog: refused with its message, nothing
// leaves (not the whole available position); the corrected "2" closes exactly 2.
TEST_F(ComboPositionQueryTest, APastedFractionalQuantityClosesNothing) {
  ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  AllowReal(AFX_MODAL_DIALOG);
  const int from = KR_PeerTradeRequestCount(140200);
  std::vector<std::string> boxes;
  size_t stayedOpen = 0;
  OnModalShown([&](CWnd* dlg) {
    const HWND quantity = dlg->GetDlgItem(CKRDialog_HoldPayoff::kQuantity)->m_hWnd;
    ::SetWindowTextA(dlg->GetDlgItem(CKRDialog_HoldPayoff::kPrice)->m_hWnd, "0.1");
    ::SetFocus(quantity);
    ::SendMessageA(quantity, EM_SETSEL, 0, -1);
    ASSERT_TRUE(PutOnClipboard(dlg->m_hWnd, "1.5"));
    ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'V'));
    ASSERT_TRUE(PumpUntil([&] { return std::string((LPCSTR)TextOf(quantity)) == "1.5"; }, 5000));
    const size_t before = ModalLog().size();
    AnswerMessageBox("提示", IDOK);
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
    if (ModalLog().size() > before) boxes.push_back(ModalLog().back().text);
    ASSERT_TRUE(LaterAnswer(view_.ServerId())) << "a later request's answer, behind a close from the open dialog";
    stayedOpen += ::IsWindowVisible(dlg->m_hWnd) != FALSE;
    EXPECT_EQ(from, KR_PeerTradeRequestCount(140200)) << "nothing left";
    ::SetWindowTextA(quantity, "2");
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
  });
  view_.PostMessage(KR_COMBOQ_HOLD_CLOSE, RowOf("10000001"), 0);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > from; }, 15000));
  OnModalShown(nullptr);
  EXPECT_EQ((std::vector<std::string>{"请输入正确的委托数量"}), boxes);
  EXPECT_EQ(1u, stayedOpen);
  ASSERT_TRUE(LaterAnswer(view_.ServerId())) << "a later request's answer, behind a second close";
  const std::vector<CKROptionReqFun0200> rows = Sent(from);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("10000001", Text(rows[0].szContractCode, 16));
  EXPECT_EQ(2, rows[0].llQuantity) << "exactly the confirmed quantity";
  EXPECT_EQ(1000, rows[0].llPrice);
}

// The builder's form of the close dialog: buttons drawn on btn.png, the builder's price edit (no minus
// sign), the quote of the chosen contract, the refusals without "!" keeping the dialog open; the accepted
// close of 60 above the limit maximum of 50 reaches the peer as one request of two rows.
TEST_F(ComboPositionQueryTest, BuilderCloseDialogRefusesThenSendsOneSplitRequest) {
  const int from = KR_PeerTradeRequestCount(140200);
  KRMD_struOptionSnapshot snap;
  ASSERT_TRUE(OptionSnapshot("10000001", &snap));
  std::string expectPrice;
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (Text(b.szOptionCode, 16) == "10000001")
      expectPrice = krhold::ResolvePrice(krhold::PriceChoices()[krhold::kChoiceStartItem].code,
                                         krhold::PriceSteps()[krhold::kStepStartItem].steps, snap, b)
                        .text;
  ASSERT_FALSE(expectPrice.empty());
  AllowReal(AFX_MODAL_DIALOG);
  const size_t boxes = ModalLog().size();
  bool ran = false;
  OnModalShown([&](CWnd* dlg) {
    ran = true;
    // A failed assertion below leaves the lambda early: the dialog is cancelled then, never left open.
    struct CancelIfLeft {
      HWND dlg;
      bool sent = false;
      ~CancelIfLeft() {
        if (!sent) ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(CKRDialog_HoldPayoff::kCancel, BN_CLICKED), 0);
      }
    } guard{dlg->m_hWnd};
    ASSERT_TRUE(view_.OpenDialog());
    EXPECT_EQ(KR_HOLDPAYOFF_BUILDER, view_.OpenDialog()->m_nForm);
    for (UINT id : {(UINT)CKRDialog_HoldPayoff::kOk, (UINT)CKRDialog_HoldPayoff::kCancel}) {
      CWnd* b = dlg->GetDlgItem(id);
      ASSERT_TRUE(b);
      EXPECT_EQ((DWORD)BS_OWNERDRAW, b->GetStyle() & BS_TYPEMASK) << id;
      CRect rc;
      b->GetWindowRect(&rc);
      EXPECT_EQ(CSize(60, 26), rc.Size()) << id << ": one frame of btn.png";
    }
    EXPECT_EQ("平仓", std::string((LPCSTR)TextOf(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd)));
    EXPECT_EQ("卖出平仓", std::string((LPCSTR)TextOf(dlg->GetDlgItem(CKRDialog_HoldPayoff::kDirection)->m_hWnd)));
    const HWND price = dlg->GetDlgItem(CKRDialog_HoldPayoff::kPrice)->m_hWnd;
    const HWND quantity = dlg->GetDlgItem(CKRDialog_HoldPayoff::kQuantity)->m_hWnd;
    EXPECT_EQ(expectPrice, std::string((LPCSTR)TextOf(price)));
    dlg->UpdateWindow();
    EXPECT_TRUE(SaveScreenshot(dlg->m_hWnd, ShotPath("combobuilder_closedialog_builder.png").c_str()));
    // The builder's edit takes no minus sign.
    ::SetWindowTextA(price, "");
    ::SendMessageA(price, WM_CHAR, '-', 1);
    ::SendMessageA(price, WM_CHAR, '1', 1);
    EXPECT_EQ("1", std::string((LPCSTR)TextOf(price)));
    struct Step {
      const char* price;
      const char* quantity;
      const char* box;
    } steps[] = {{"0", "60", "请输入正确的平仓价格"},
                 {"0.000001", "60", "请输入正确的平仓价格"},
                 {"0.1", "", "请输入正确的委托数量"},
                 {"0.1", "0", "请输入正确的委托数量"}};
    for (const Step& st : steps) {
      ::SetWindowTextA(price, st.price);
      ::SetWindowTextA(quantity, st.quantity);
      const size_t before = ModalLog().size();
      AnswerMessageBox("提示", IDOK);
      ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
      ASSERT_EQ(before + 1, ModalLog().size()) << st.price << "/" << st.quantity;
      EXPECT_EQ(st.box, ModalLog().back().text);
      EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd)) << "the dialog stays open";
    }
    ::SetWindowTextA(price, "0.1");
    ::SetWindowTextA(quantity, "60");
    guard.sent = true;
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
  });
  view_.PostMessage(KR_COMBOQ_HOLD_CLOSE, RowOf("10000001"), 0);
  ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(140200) > from; }, 15000));
  EXPECT_TRUE(ran);
  EXPECT_EQ(boxes + 5, ModalLog().size()) << "the four refusals and the dialog";
  std::vector<int> perRequest;
  const std::vector<CKROptionReqFun0200> rows = Sent(from, &perRequest);
  ASSERT_EQ((std::vector<int>{2}), perRequest) << "one request";
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ("10000001", Text(rows[i].szContractCode, 16));
    EXPECT_EQ(2, rows[i].nTradeType);
    EXPECT_EQ('1', rows[i].cOpenClose);
    EXPECT_EQ('0', rows[i].cCovered);
    EXPECT_EQ(1000, rows[i].llPrice);
    EXPECT_EQ(i == 0 ? 50 : 10, rows[i].llQuantity);
  }
}

// A close of 60 split into 50 and 10 whose answer comes only in part: the first row's answer comes and the rest
// never does. Once the transport gives up on it the trader is told which close to look up in 当日委托; before,
// the view took the lost answer for a failure of no row and said nothing.
TEST_F(ComboPositionQueryTest, ASplitCloseWhoseLaterPartNeverComesNamesThatClose) {
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const int from = KR_PeerTradeRequestCount(140200);
  const long before = peer_.CountOf(140200);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* dlg) {
    ::SetWindowTextA(dlg->GetDlgItem(CKRDialog_HoldPayoff::kPrice)->m_hWnd, "0.1");
    ::SetWindowTextA(dlg->GetDlgItem(CKRDialog_HoldPayoff::kQuantity)->m_hWnd, "60");
    ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd);
  });
  AnswerMessageBox("提示", IDOK);  // the close whose answer never came
  const size_t boxes = ModalLog().size();
  view_.PostMessage(KR_COMBOQ_HOLD_CLOSE, RowOf("10000001"), 0);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) >= before + 1; }, 15000)) << "the close at the peer";
  OnModalShown(nullptr);
  std::vector<int> perRequest;
  const std::vector<CKROptionReqFun0200> rows = Sent(from, &perRequest);
  ASSERT_EQ((std::vector<int>{2}), perRequest) << "one request of two rows";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first row's answer";
  const bool told = PumpUntil([&] { return ModalLog().size() >= boxes + 2; }, 15000);
  peer_.Release(140200);
  ASSERT_TRUE(told) << "the trader is told";
  EXPECT_EQ("部分委托未收到应答,请查询当日委托:\n合约编码:10000001 卖出平仓 数量:10", ModalLog().back().text);
}

// Market requests over 50 posted refresh ticks with five positions: only when the held set changes.
TEST_F(ComboPositionQueryTest, MarketRequestsFollowTheHeldSetNotTheTicks) {
  const int requests0 = view_.MarketRequests(), refreshes0 = view_.Refreshes();
  const int peer1104 = KR_PeerMarketRequestCount(1104), peer1101 = KR_PeerMarketRequestCount(1101);
  for (int i = 0; i < 50; ++i) {
    const int before = view_.Refreshes();
    view_.PostMessage(WM_TIMER, KR_COMBOQ_HOLD_TIMER, 0);
    ASSERT_TRUE(PumpUntil([&] { return view_.Refreshes() > before; }, 2000));
  }
  const int refreshes = view_.Refreshes() - refreshes0;
  std::printf("[ figures ] five positions, 50 posted ticks: refreshes %d (market requests by tick: %d), requests the "
              "view sent %d, the peer counted 1104 %d and 1101 %d\n",
              refreshes, 2 * refreshes, view_.MarketRequests() - requests0, KR_PeerMarketRequestCount(1104) - peer1104,
              KR_PeerMarketRequestCount(1101) - peer1101);
  EXPECT_EQ(requests0, view_.MarketRequests());
  // "刷新" asks both again.
  view_.SendMessage(KR_COMBOQ_HOLD_REFRESH, 0, 0);
  EXPECT_EQ(requests0 + 2, view_.MarketRequests());
}

// A lost trade link with a new login on a new server, and a new option market server: the view reads its
// positions from the new trade server and asks their snapshots of the new market server, so a price moved at
// the peer shows in its row.
TEST_F(ComboPositionQueryTest, AfterNewServersAMovedPriceShowsInItsRow) {
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ReconnectQuickly();
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);
  KR_RADorivuEndServer(optionMarket_);
  optionMarket_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_OPTION);
  ASSERT_GT(optionMarket_, 0);
  ASSERT_TRUE(PumpUntil([&] { return Held(optionMarket_, 1012) > 0 && Held(optionMarket_, 1032) > 0; }, 30000));
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote("10000001", &q));
  const long long moved = q.last + (q.last + 10 * q.tick <= q.upper ? 10 : -10) * q.tick;
  ASSERT_EQ(0, peer_.SetPrice("10000001", moved));
  peer_.Step(0);  // the moved price goes out to the subscribers
  EXPECT_TRUE(PumpUntil([&] {
    const int r = RowOf("10000001");
    return r > 0 && Row(r).llCurPrice == moved;
  }, 15000)) << "the row's price from the new servers (the peer's " << moved << ")";
  EXPECT_EQ(id_, view_.ServerId());
  EXPECT_EQ(int(Holdings().size()), view_.Grid().GetRecordCount());
}

// Positions whose closes are refused: a split above 10,000 rows stops close-all with its box and later
// positions stay unsent; a position with nothing available gives its box.
class ComboPositionRefusalsTest : public ComboPositionQueryTest {
 protected:
  std::vector<Holding> Holdings() const override {
    return {{"10000001", '0', 600000, 1000}, {"10000002", '1', 3, 900}};
  }
};

TEST_F(ComboPositionRefusalsTest, SplitFailureStopsCloseAll) {
  const int from = KR_PeerTradeRequestCount(140200);
  ASSERT_EQ(1, RowOf("10000001")) << "the large position comes first";
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* dlg) { ClickButton(dlg->GetDlgItem(CKRDialog_HoldPayoff::kOk)->m_hWnd); });
  AnswerMessageBox("提示", IDOK);
  view_.SendMessage(KR_COMBOQ_HOLD_CLOSEALL, 0, 0);
  OnModalShown(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !ModalLog().empty() && ModalLog().back().text == "拆单失败,禁止委托下单!"; }, 10000));
  EXPECT_EQ("拆单失败,禁止委托下单!", ModalLog().back().text);
  EXPECT_EQ(from, KR_PeerTradeRequestCount(140200)) << "the later position stays unsent";
}

}  // namespace
