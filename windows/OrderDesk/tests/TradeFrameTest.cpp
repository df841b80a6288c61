// The ordinary trade window by its key through the hubs against the peer: every child in place in both
// editions and in the board-only layout, F12, the lock and the toggle message, keys that never close it, a move
// that closes the price list, the routing of contracts between the board, the trend chart, the deck's position
// pane and the order box, an order end to end from a board click, orders typed by hand at once into the window
// opened fresh and picked again (its menu, a link), an order's answer arriving first, while the next code is typed
// or while the trader works in another window, Esc in every field, minimised and picked, a switch back in the middle
// of a quantity, the walk back by Shift+Tab, the embedded variant, and the fund strip's texts, estimate and risk
// tips. Screenshots of the full window in both editions and of the board alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GridBox.h"
#include "KrFieldWalkTest.h"
#include "KrPeerBooksTest.h"
#include "KrPostedHeads.h"
#include "KrQueryDeckPanes.h"
#include "KrQueryHold.h"
#include "KrTradeFrame.h"
#include "KrTradeWindowTest.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"
#include "OrderDeskRes.h"

namespace {

const char kAccount[] = "10000003";
const char kLongCall[] = "10000009";  // the option account's long call (10)
const char kShortPut[] = "10000012";  // and its short put (5) on 510050

// The order box of the window's edition, its quantity and its entry.
CKR_OrderBoxBase& EditionBoxOf(CKRDialog_StockTrade& f) {
  if (f.Edition() == 1) return f.BoxOld();
  return f.Box();
}
HWND QuantityOf(CKRDialog_StockTrade& f) { return EditionBoxOf(f).GetDlgItem(f.Edition() == 1 ? IDC_OO_QTY : IDC_OB_QTY)->m_hWnd; }

// The price a test types for a contract (its lower limit at the peer, four decimals) and that price.
std::string LowerPriceOf(CKR_TestPeer& peer, const char* code, long long* lower) {
  KR_PeerQuote q{};
  EXPECT_TRUE(peer.Quote(code, &q));
  *lower = q.lower;
  char t[32];
  std::snprintf(t, sizeof t, "%.4f", double(q.lower) / 10000.0);
  return t;
}

// Keys typed by hand into the box after its contract code and Enter: once the contract is taken (the other
// edition's first quote has written its price, a default that is not the subject here), the price, Enter, the
// quantity and Enter, which sends the order.
bool ContractTaken(CKRDialog_StockTrade& f, const char* code) {
  return KrWindowTest::PumpUntil([&] {
    return EditionBoxOf(f).Entry().ContractNo() == code && (f.Edition() != 1 || f.BoxOld().Entry().FirstQuote() == 1);
  }, 10000);
}
bool TypePriceAndQuantity(CKRDialog_StockTrade& f, const char* code, const std::string& price, const char* qty) {
  return ContractTaken(f, code) && KrWindowTest::TypeByHand(price + "\r" + qty + "\r");
}

// Tabs typed by hand from the field that has the focus until the contract code has it, round the window's walk.
bool TabToTheCode(CKRDialog_StockTrade& f) {
  const HWND code = EditionBoxOf(f).CodeEdit().m_hWnd;
  for (int i = 0; i < 40 && ::GetFocus() != code; ++i)
    if (!KrWindowTest::TypeByHand("\t")) return false;
  return ::GetFocus() == code;
}

// A window standing as the program's main frame: records the risk tips posted to it.
class MainStandIn : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> tips;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_KR_RISKDEGREE) tips.push_back({w, l});
    return CWnd::WindowProc(msg, w, l);
  }
};

class TradeFrameTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "OrderDesk\nQueryDeck\n"; }

  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    // The edition file lives in a folder of the test's own, never in the shared output folder.
    editionHome_ = FreshTempFolder("kr_trade_edition_" + TestName(), {"config"});
    CKRDialog_StockTrade::SetEditionFolder(editionHome_.c_str());
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPED, CRect(0, 0, 60, 60), nullptr, 0));
    app_ = AfxGetApp();
    if (!app_) {
      own_.reset(new CWinApp("普通交易测试"));
      app_ = own_.get();
    }
    wasMain_ = app_->m_pMainWnd;
    app_->m_pMainWnd = &main_;
  }
  void TearDown() override {
    if (app_) app_->m_pMainWnd = wasMain_;
    hub_.Release();  // the frame goes before its stand-in owner and the servers
    if (main_.m_hWnd) main_.DestroyWindow();
    own_.reset();
    CKRDialog_StockTrade::SetEditionFolder(nullptr);
    KrTradeWindowTest::TearDown();
  }
  static std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

  bool WriteEdition(int edition) {
    return KrHubHome::WriteFile(KrPathJoin(editionHome_, "config", "userconfig.ini"),
                                "[TAMBERVER]\nTamberver=" + std::to_string(edition) + "\n");
  }
  CKRDialog_StockTrade* Open(int* result = nullptr) {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {20, 20, 1300, 860};
    const int r = KR_ActivaWnd(0, 40000, 40002, rc);
    if (result) *result = r;
    CObject* w = nullptr;
    if (r != 0 || KR_GetWnd(0, 40000, 40002, w) != 0) return nullptr;
    auto* f = dynamic_cast<CKRDialog_StockTrade*>(w);
    if (f) f->MoveWindow(20, 20, 1280, 840);
    return f;
  }
  // Waits until the board shows its chain.
  static bool BoardReady(CKR_MarketQuoteDlg& b) {
    return PumpUntil([&] {
      if (b.Rows().empty()) return false;
      for (const KR_TBoardRow& r : b.Rows())
        if (r.call.iLast <= 0 || r.put.iLast <= 0) return false;
      return true;
    }, 20000);
  }
  static krframe::Place PlaceOf(CWnd& parent, CWnd& child) {
    CRect rc;
    child.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    return {rc.left, rc.top, rc.Width(), rc.Height()};
  }
  // Every child where the layout of the edition puts it, and shown.
  static void ExpectFullLayout(CKRDialog_StockTrade& f) {
    CRect c;
    f.GetClientRect(&c);
    const krframe::FullLayout l = krframe::LayoutFull(c.left, c.top, c.right, c.bottom, f.Edition());
    EXPECT_EQ(l.board, PlaceOf(f, f.Board()));
    EXPECT_EQ(l.fund, PlaceOf(f, f.Fund()));
    EXPECT_EQ(l.deck, PlaceOf(f, f.Deck()));
    EXPECT_TRUE(IsVisible(f.Board().m_hWnd) && IsVisible(f.Fund().m_hWnd) && IsVisible(f.Deck().m_hWnd));
    if (CWnd* box = f.EditionBox()) {
      EXPECT_EQ(l.box, PlaceOf(f, *box));
      EXPECT_TRUE(IsVisible(box->m_hWnd));
    }
  }
  static std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }
  bool KeptFunds(CKROptionAnsFun0301& row) { return KeptFirstRow(140301, &row); }
  // Every question (委托下单) answered yes, as the trader's Enter would.
  void AnswerQuestionsYes() {
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([](CWnd* dlg) {
      ::PostMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
    });
  }
  // The window of an edition opened from its menu, active with the keys in its contract code, its reference
  // data read; null (a failure said) otherwise.
  CKRDialog_StockTrade* OpenEdition(int edition) {
    if (!WriteEdition(edition)) return nullptr;
    CKRDialog_StockTrade* f = Open();
    if (f == nullptr || f->Edition() != edition) return nullptr;
    CKR_OrderBoxBase& box = EditionBoxOf(*f);
    const HWND code = box.CodeEdit().m_hWnd;
    if (!PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd && ::GetFocus() == code; }, 5000) ||
        !PumpUntil([&] { return box.Entry().ReferenceComplete(); }, 15000))
      return nullptr;
    return f;
  }
  // Closed, so that the next edition opens afresh.
  static bool Close(CKRDialog_StockTrade* f) {
    const HWND closed = f->m_hWnd;
    f->SendMessage(WM_CLOSE);
    return PumpUntil([&] { return !::IsWindow(closed); }, 5000);
  }
  // An order typed by hand from the contract code on (the code, Enter, its lower limit, Enter, the quantity, Enter)
  // whose answer the peer holds until Release: true once it reached the peer. The price typed in price.
  bool SendHeld(CKRDialog_StockTrade& f, const char* code, const char* qty, long long* price) {
    const std::string typed = LowerPriceOf(peer_, code, price);
    peer_.Hold(140200);
    const long sent = peer_.CountOf(140200);
    return TypeByHand(std::string(code) + "\r") && TypePriceAndQuantity(f, code, typed, qty) &&
           PumpUntil([&] { return peer_.CountOf(140200) == sent + 1; }, 15000);
  }
  // The one order that reached the peer since the orders known: a buy of the contract, price and quantity.
  void ExpectOneNewOrder(CKRDialog_StockTrade& f, const std::vector<std::string>& known, const char* code,
                         long long price, long long qty) {
    CKR_OrderBoxBase& box = EditionBoxOf(f);
    std::vector<KR_PeerOrderInfo> placed;
    ASSERT_TRUE(PumpUntil([&] { return !(placed = KrPeerNewOrders(peer_, kAccount, known)).empty(); }, 15000))
        << "no order at the peer; the box shows " << (LPCSTR)TextOf(box.CodeEdit().m_hWnd) << " / "
        << (LPCSTR)TextOf(box.PriceEdit().m_hWnd) << " / " << (LPCSTR)TextOf(QuantityOf(f));
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(code, placed[0].code);
    EXPECT_EQ(price, placed[0].price);
    EXPECT_EQ(qty, placed[0].quantity);
    EXPECT_EQ(1, placed[0].tradeType) << "a buy";
  }
  // Sets the peer's risk degrees and waits until the kept funds row shows them.
  bool StepRisk(double degree1) {
    if (!peer_.SetRiskDegrees(kAccount, degree1, 0.5)) return false;
    return PumpUntil([&] {
      CKROptionAnsFun0301 r;
      return KeptFunds(r) && r.dRiskDegree1 == degree1;
    }, 12000);
  }
  KR_PeerBooks Books() {
    KR_PeerBooks b;
    peer_.ReadBooks(kAccount, &b);
    return b;
  }
  int OrdersOf(const std::string& code, char openClose) {
    int n = 0;
    for (const KR_PeerOrderInfo& o : Books().orders) n += o.code == code && o.openClose == openClose;
    return n;
  }
  template <class Pane>
  static Pane* PaneOf(CKRQueryDeck& deck) {
    for (int i = 0; i < deck.PaneCount(); ++i)
      if (auto* p = dynamic_cast<Pane*>(deck.Pane(i))) return p;
    return nullptr;
  }
  static std::vector<std::string> ListCodes(CKR_ListQueryTrade& list, int offset, int size) {
    char* rows = nullptr;
    int n = 0;
    list.GetListDataPiont(rows, n);
    std::vector<std::string> v;
    for (int i = 0; i < n && rows; ++i) v.push_back(Field(rows + (size_t)i * size + offset, 16));
    return v;
  }
  static void Shot(CWnd& w, const char* name) {
    w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(200);  // the screenshot's settling
    EXPECT_TRUE(SaveScreenshot(w.m_hWnd, ShotPath(name).c_str()));
  }

  std::string editionHome_;
  MainStandIn main_;
  CWinApp* app_ = nullptr;
  CWnd* wasMain_ = nullptr;
  std::unique_ptr<CWinApp> own_;
};

TEST_F(TradeFrameTest, RegisteredWithBothHubsAndOpenedByKeyWithEveryChildInPlace) {
  ASSERT_EQ(0, KR_Init());
  for (int unify = 0; unify < 2; ++unify) {
    void* table = nullptr;
    int count = 0;
    ASSERT_EQ(0, unify ? KR_GetUnifyRegitWnd(table, count) : KR_GetRegitWnd(table, count));
    const KR_struRegitWnd* regs = static_cast<const KR_struRegitWnd*>(table);
    int found = 0;
    for (int i = 0; i < count; ++i)
      if (regs[i].group == 40000 && regs[i].wndId == 40002) {
        ++found;
        EXPECT_STREQ("普通交易", regs[i].name);
        EXPECT_STREQ("普通交易", regs[i].caption);
        EXPECT_EQ(unify ? RUNTIME_CLASS(CKRUnityDlg_StockTrade) : RUNTIME_CLASS(CKRDialog_StockTrade), regs[i].cls);
      }
    EXPECT_EQ(1, found) << (unify ? "unify hub" : "window hub");
    delete[] static_cast<KR_struRegitWnd*>(table);
  }

  CKRDialog_StockTrade* f = Open();  // no edition file: the standard edition
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(0, f->Edition());
  EXPECT_EQ(CString("普通交易"), TextOf(f->m_hWnd));
  EXPECT_EQ(0, f->GetStyle() & WS_CAPTION);
  EXPECT_EQ(CString("查询"), TextOf(f->Deck().m_hWnd));
  EXPECT_EQ(CKRDialog_StockTrade::kDeckId, ::GetDlgCtrlID(f->Deck().m_hWnd));
  EXPECT_EQ(7, f->Deck().Tabs().GetPageCount()) << "no condition-order tab";
  EXPECT_EQ(f->m_hWnd, f->Deck().MsgWnd(0));
  EXPECT_EQ(f->Board().m_hWnd, f->Deck().MsgWnd(1));
  EXPECT_EQ(WM_KR_FILLORDER, f->Deck().MsgNo(1));
  ASSERT_EQ(&f->Box(), f->EditionBox());
  EXPECT_EQ(nullptr, ::GetDlgItem(f->m_hWnd, CKRDialog_StockTrade::kBidAskId)) << "no bid/ask window";
  ExpectFullLayout(*f);
  ASSERT_TRUE(BoardReady(f->Board()));
  ASSERT_TRUE(PumpUntil([&] { return f->Fund().Figures().account == kAccount; }, 8000));
  Shot(*f, "TradeFrame_standard.png");

  // F12 twice: the board alone, then everything back.
  PostKey(f->Board().Grid().m_hWnd, VK_F12);
  ASSERT_TRUE(PumpUntil([&] { return f->Layout().full == 0; }, 3000));
  CRect c;
  f->GetClientRect(&c);
  EXPECT_EQ(krframe::LayoutBoardOnly(c.left, c.top, c.right, c.bottom), PlaceOf(*f, f->Board()));
  EXPECT_FALSE(IsVisible(f->Deck().m_hWnd) || IsVisible(f->Fund().m_hWnd) || IsVisible(f->Box().m_hWnd));
  Shot(*f, "TradeFrame_board_only.png");
  PostKey(f->Box().CodeEdit().m_hWnd, VK_F12);
  ASSERT_TRUE(PumpUntil([&] { return f->Layout().full == 1; }, 3000));
  ExpectFullLayout(*f);

  // The lock freezes F12 and the toggle; the board then sends F12 to the main window.
  EXPECT_EQ(1, f->SendMessage(WM_KR_LOCKLAYOUT, 1));
  EXPECT_EQ(1, f->Board().m_nMainFrame);
  PostKey(f->Box().CodeEdit().m_hWnd, VK_F12);
  PumpFor(0);  // the key handled, and all it posted in turn
  EXPECT_EQ(1, f->Layout().full);
  EXPECT_EQ(1, f->SendMessage(WM_KR_TOGGLELAYOUT, 0));
  EXPECT_EQ(1, f->Layout().full);
  EXPECT_EQ(1, f->SendMessage(WM_KR_LOCKLAYOUT, 0));
  EXPECT_EQ(0, f->Board().m_nMainFrame);
  // Toggle 1 shows the board alone and remembers; 2 brings the full layout back.
  EXPECT_EQ(0, f->SendMessage(WM_KR_TOGGLELAYOUT, 1));
  EXPECT_FALSE(IsVisible(f->Deck().m_hWnd));
  EXPECT_EQ(0, f->SendMessage(WM_KR_TOGGLELAYOUT, 2));
  ExpectFullLayout(*f);

  // Enter and Escape anywhere never close the frame.
  for (HWND h : {f->Box().CodeEdit().m_hWnd, f->Box().PriceEdit().m_hWnd, f->Board().Grid().m_hWnd, f->m_hWnd,
                 f->Deck().Tabs().m_hWnd})
    for (UINT vk : {VK_RETURN, VK_ESCAPE}) PostKey(h, vk);
  PumpFor(0);  // the keys handled, and all they posted in turn
  ASSERT_TRUE(::IsWindow(f->m_hWnd));
  EXPECT_TRUE(IsVisible(f->Box().m_hWnd));

  // A move closes an open price list.
  CPriceEdit& price = f->Box().PriceEdit();
  Click(price.m_hWnd, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return price.m_nListShown == 1; }, 3000)) << "the price list opens on a click";
  f->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(PumpUntil([&] { return price.m_nListShown == 0; }, 3000));

  // Caption commands: an unknown one changes nothing; 2 closes the frame.
  EXPECT_EQ(1, f->SendMessage(WM_KR_CAPTIONCMD, 9));
  ASSERT_TRUE(::IsWindow(f->m_hWnd));
  HWND frame = f->m_hWnd;
  ::PostMessageA(frame, WM_KR_CAPTIONCMD, 2, 0);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(frame); }, 5000));
}

TEST_F(TradeFrameTest, WithoutTheOptionLoginAMessageBoxAndNoWindow) {
  ASSERT_EQ(0, KR_ZIVeravEndServer(id_));
  id_ = -1;
  AnswerMessageBox("提示", IDOK);
  int result = 0;
  EXPECT_EQ(nullptr, Open(&result));
  EXPECT_NE(0, result);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("尚未登陆[期权]交易,请登陆之后使用交易功能", ModalLog().back().text);
  EXPECT_EQ("提示", ModalLog().back().caption);
  CObject* w = nullptr;
  EXPECT_NE(0, KR_GetWnd(0, 40000, 40002, w));
}

TEST_F(TradeFrameTest, TheEditionFileChoosesTheEdition) {
  struct Case {
    const char* text;  // null: no file
    int edition;
  } const cases[] = {{"[TAMBERVER]\nTamberver=1\n", 1}, {"[TAMBERVER]\nOther=1\n", 0}, {"[X]\nTamberver=1\n", 0},
                     {"[TAMBERVER]\nTamberver=2\n", 2}, {nullptr, 0}};
  const std::string file = KrPathJoin(editionHome_, "config", "userconfig.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    if (c.text)
      ASSERT_TRUE(KrHubHome::WriteFile(file, c.text));
    else
      std::remove(file.c_str());
    EXPECT_EQ(c.edition, CKRDialog_StockTrade::ReadEdition());
  }

  ASSERT_TRUE(WriteEdition(1));
  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, f->Edition());
  EXPECT_EQ(nullptr, f->Box().m_hWnd) << "the standard box is not made in edition 1";
  ASSERT_EQ(&f->BoxOld(), f->EditionBox()) << "the other edition's box";
  ASSERT_TRUE(f->Board().m_hWnd && f->Fund().m_hWnd && f->Deck().m_hWnd) << "the frame opens with what was made";
  ExpectFullLayout(*f);
  CKRWnd_BSHQ& bidAsk = f->BidAsk();
  ASSERT_EQ(bidAsk.m_hWnd, ::GetDlgItem(f->m_hWnd, CKRDialog_StockTrade::kBidAskId)) << "the bid/ask window";
  EXPECT_EQ(CString("盘口"), TextOf(bidAsk.m_hWnd));
  CRect c;
  f->GetClientRect(&c);
  EXPECT_EQ(krframe::LayoutFull(c.left, c.top, c.right, c.bottom, 1).bidAsk, PlaceOf(*f, bidAsk));
  EXPECT_TRUE(IsVisible(bidAsk.m_hWnd)) << "shown by the full layout";
  PostKey(f->Board().Grid().m_hWnd, VK_F12);
  ASSERT_TRUE(PumpUntil([&] { return f->Layout().full == 0; }, 3000));
  EXPECT_FALSE(IsVisible(bidAsk.m_hWnd));
  PostKey(f->Board().Grid().m_hWnd, VK_F12);
  ASSERT_TRUE(PumpUntil([&] { return f->Layout().full == 1 && IsVisible(bidAsk.m_hWnd); }, 3000));
  ASSERT_TRUE(BoardReady(f->Board()));
  f->GetClientRect(&c);
  EXPECT_EQ(krframe::LayoutFull(c.left, c.top, c.right, c.bottom, 1).box, PlaceOf(*f, f->BoxOld()));
  // A code from the board reaches the other edition's box and its bid/ask window.
  CKR_OrderEntryOld& e = f->BoxOld().Entry();
  ASSERT_TRUE(PumpUntil([&] { return e.ReferenceComplete(); }, 15000));
  const std::string code = krtboard::Field(f->Board().Rows()[0].call.szTradeCode, 24);
  EXPECT_EQ(1, f->SendMessage(WM_KR_SETCONTRACTCODE, (WPARAM)code.c_str(), 0));
  ASSERT_TRUE(PumpUntil([&] { return e.TradeCode() == code; }, 5000)) << e.TradeCode();
  ASSERT_TRUE(PumpUntil([&] { return krtboard::Field(bidAsk.Snapshot().szCode, 16) == e.ContractNo(); }, 15000));
  ASSERT_TRUE(PumpUntil([&] { return e.BestAsk() > 0; }, 15000));
  Shot(*f, "TradeFrame_edition1.png");
}

TEST_F(TradeFrameTest, ContractsAreRoutedToTheBoxAndTheBoard) {
  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  CKR_MarketQuoteDlg& board = f->Board();
  ASSERT_TRUE(BoardReady(board));
  CKR_OrderEntry& e = f->Box().Entry();
  ASSERT_TRUE(PumpUntil([&] { return e.ReferenceComplete(); }, 15000));

  // A click on a board row fills the box.
  const KR_TBoardRow row = board.Rows()[1];
  board.SendMessage(WM_KR_TGRID_CLICK, 2, 0);  // the second row's put (lParam 1: the call)
  const std::string put = krtboard::Field(row.put.szTradeCode, 24);
  ASSERT_TRUE(PumpUntil([&] { return e.TradeCode() == put; }, 5000)) << e.TradeCode();

  // Empty texts and null records change nothing.
  EXPECT_EQ(0, f->SendMessage(WM_KR_SETCONTRACTCODE, (WPARAM) "", 1));
  EXPECT_EQ(0, f->SendMessage(WM_KR_SETCONTRACTCODE, 0, 1));
  EXPECT_EQ(0, f->SendMessage(WM_KR_SHOWCONTRACT, (WPARAM)put.c_str(), 0));
  EXPECT_EQ(0, f->SendMessage(WM_KR_FILLORDER, 0, 0));
  EXPECT_EQ(0, f->SendMessage(WM_KR_SELECTCONTRACT, 0, 0));
  EXPECT_EQ(put, e.TradeCode());

  // A trend chart's double click (posted with copies of its texts): the box and the board's trend view.
  const std::string call = krtboard::Field(row.call.szTradeCode, 24);
  const std::string name = krtboard::Field(row.call.szName, sizeof row.call.szName);
  ASSERT_TRUE(KR_PostTexts(f->m_hWnd, WM_KR_SHOWCONTRACT, call.c_str(), name.c_str()));
  EXPECT_TRUE(PumpUntil([&] { return e.TradeCode() == call; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return board.CurrentView() == CKR_MarketQuoteDlg::kViewTrend; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)board.Trend().TradeCode()) == call; }, 10000));
  // A chart click (WM_USER+1010 with lParam 0) reaches the box alone.
  ASSERT_TRUE(KR_PostTexts(f->m_hWnd, WM_KR_SETCONTRACTCODE, put.c_str(), nullptr));
  EXPECT_TRUE(PumpUntil([&] { return e.TradeCode() == put; }, 5000));

  // WM_KR_SELECTCONTRACT of another month moves the board and fills the box.
  std::string other;
  for (const KRMD_struOptionBasicInfo& r : OptionBasics())
    if (krtboard::MonthOf(r) != (LPCSTR)board.Month() &&
        krtboard::Field(r.szUnderlyingCode, 8) == krtboard::Field(row.call.szTradeCode, 6)) {
      other = krtboard::Field(r.szTradeCode, sizeof r.szTradeCode);
      break;
    }
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(1, f->SendMessage(WM_KR_SELECTCONTRACT, (WPARAM)other.c_str(), 0));
  EXPECT_EQ(other.substr(7, 4), std::string((LPCSTR)board.Month()));
  EXPECT_EQ(other, e.TradeCode());
  // A code too short for a month: the board refuses it, the box still gets it.
  EXPECT_EQ(1, f->SendMessage(WM_KR_SELECTCONTRACT, (WPARAM)put.substr(0, 6).c_str(), 0));
  EXPECT_EQ(other.substr(7, 4), std::string((LPCSTR)board.Month()));
}

TEST_F(TradeFrameTest, APositionDoubleClickClosesItOnceAndABoardClickOrderReachesThePeerAndTheDeck) {
  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  CKR_OrderEntry& e = f->Box().Entry();
  ASSERT_TRUE(PumpUntil([&] { return e.ReferenceComplete(); }, 15000));
  ASSERT_TRUE(BoardReady(f->Board()));

  // The position pane's double click: a closing order of the long call, confirmed by the kit.
  auto* hold = PaneOf<CKRWnd_QueryHold>(f->Deck());
  ASSERT_NE(nullptr, hold);
  int row = -1;
  ASSERT_TRUE(PumpUntil([&] {
    hold->SendMessage(WM_KRQUERY_REFRESHHOLD);
    char* rows = nullptr;
    int n = 0;
    hold->List().GetListDataPiont(rows, n);
    for (int i = 0; i < n && rows; ++i) {
      const auto* p = reinterpret_cast<const CKROptionAnsFun0302*>(rows + (size_t)i * CKRWnd_QueryHold::kRecordSize);
      if (Field(p->szContractCode, sizeof p->szContractCode) == kLongCall && p->cPositionSide == '0') row = i;
    }
    return row >= 0;
  }, 15000));
  AnswerDialog("", IDOK);
  const long sent = peer_.CountOf(140200);
  EXPECT_EQ(1, hold->SendMessage(WM_KRQUERY_ROWDBLCLK, row));
  EXPECT_EQ(kLongCall, e.ContractNo());
  EXPECT_EQ('1', e.OpenClose());
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf(kLongCall, '1') == 1; }, 15000)) << "the close in the peer's book";
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent again";
  EXPECT_EQ(1, OrdersOf(kLongCall, '1')) << "once";
  EXPECT_EQ(sent + 1, peer_.CountOf(140200));

  // A board click, a price at the bid and one lot: a buy-open that rests in the peer's book and shows in the
  // deck's order pane.
  const KR_TBoardRow r = f->Board().Rows()[0];
  f->Board().SendMessage(WM_KR_TGRID_CLICK, 1, 1);  // the first row's call
  const std::string trade = krtboard::Field(r.call.szTradeCode, 24);
  ASSERT_TRUE(PumpUntil([&] { return e.TradeCode() == trade; }, 5000));
  const std::string contract = e.ContractNo();
  KR_PeerQuote q{};
  ASSERT_TRUE(peer_.Quote(contract.c_str(), &q));
  CKR_OrderBox& box = f->Box();
  for (UINT m : {IDC_OB_OPEN, IDC_OB_CLOSE, IDC_OB_AUTO}) box.SendDlgItemMessage(m, BM_SETCHECK, m == IDC_OB_OPEN, 0);
  box.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OB_OPEN, BN_CLICKED), (LPARAM)box.GetDlgItem(IDC_OB_OPEN)->m_hWnd);
  CKRComboBoxEx& types = box.PriceTypes();
  types.SetCurSel(types.FindStringExact(-1, "限价"));
  box.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OB_PRICETYPE, CBN_SELCHANGE), (LPARAM)types.m_hWnd);
  const long long bid = q.bid - 5 * q.tick > 0 ? q.bid - 5 * q.tick : q.tick;
  char price[32];
  std::snprintf(price, sizeof price, "%.*f", e.Decimals(), double(bid) / 10000.0);
  box.PriceEdit().SetWindowText(price);
  ::SetWindowTextA(box.GetDlgItem(IDC_OB_QTY)->m_hWnd, "1");
  const int before = OrdersOf(contract, '0');
  AnswerDialog("", IDOK);
  box.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OB_BUY, BN_CLICKED), (LPARAM)box.GetDlgItem(IDC_OB_BUY)->m_hWnd);
  ASSERT_TRUE(PumpUntil([&] { return OrdersOf(contract, '0') == before + 1; }, 15000)) << price;
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent again";
  EXPECT_EQ(before + 1, OrdersOf(contract, '0')) << "once";
  auto* orders = PaneOf<CKRWnd_QueryEntrust>(f->Deck());
  ASSERT_NE(nullptr, orders);
  EXPECT_TRUE(PumpUntil([&] {
    for (const std::string& c : ListCodes(orders->List(), 92, 464))
      if (c == contract) return true;
    return false;
  }, 15000)) << "the order in the deck's order pane";
}

// A trader's orders typed by hand (real keys, a hand's gaps, messages served between them) into whatever has the
// focus the moment the window is forward: the contract, Enter, a limit price over the price kind the box shows,
// Enter, a quantity over the default; 买入 clicked with the pointer and the question answered. Once with the window
// opened fresh from its menu; once more with it picked again from its menu after that order (the send left the
// focus in the price): the pick starts a new order in the contract code, so the second contract, price and
// quantity land whole; once more picked by a linked window (the watch list's link: the hub brings it forward and
// the link hands it a contract), where the trader takes the linked contract with Enter and types price and
// quantity. Each order is checked at the peer: one new order, of the contract, price and quantity. A switch away
// and back (no pick) leaves the focus where the order left it; a click back into the window, in the clicked field.
TEST_F(TradeFrameTest, OrdersTypedByHandAtOnceReachThePeerOpenedFreshAndPickedAgain) {
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([](CWnd* dlg) {  // 委托下单 answered yes
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
  });
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                             WS_POPUP | WS_VISIBLE, 1320, 880, 200, 80, nullptr, nullptr, nullptr));
  struct Typed {
    const char* how;
    const char* code;
    const char* qty;
    bool linked;  // the contract comes with the pick; the trader's keys begin with Enter
  };
  const Typed rounds[] = {{"opened fresh", kLongCall, "2", false},
                          {"picked again after an order", "10000001", "5", false},
                          {"picked by a link after an order", "10000008", "3", true}};
  CKRDialog_StockTrade* f = nullptr;
  for (const Typed& t : rounds) {
    SCOPED_TRACE(t.how);
    KR_PeerQuote q{};
    ASSERT_TRUE(peer_.Quote(t.code, &q));
    ASSERT_GT(q.lower, 0);
    char price[32];
    std::snprintf(price, sizeof price, "%.4f", double(q.lower) / 10000.0);
    const std::vector<std::string> known = KrPeerOrderNumbers(Books());
    if (f == nullptr) {
      f = Open();
      ASSERT_NE(nullptr, f);
    } else {
      // The trader was elsewhere; the menu or the link picks the open window again (the hub brings it forward).
      ASSERT_TRUE(BringToForeground(other.m_hWnd));
      RECT rc = {20, 20, 1300, 860};
      ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40002, rc));
      if (t.linked) {
        CKRDCM_struOptionMarketCode row{};
        ASSERT_TRUE(OptionCodeRow(t.code, &row));
        const std::string trade = Field(row.szTradeCode, sizeof row.szTradeCode);
        ASSERT_TRUE(KR_PostTexts(f->m_hWnd, WM_KR_SELECTCONTRACT, trade.c_str(), t.code));
      }
    }
    ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd; }, 5000));
    CKR_OrderBox& box = f->Box();
    ASSERT_TRUE(TypeByHand((t.linked ? std::string() : std::string(t.code)) + "\r" + price + "\r" + t.qty));
    EXPECT_EQ(CString(t.code), TextOf(box.CodeEdit().m_hWnd));
    EXPECT_EQ(CString(price), TextOf(box.PriceEdit().m_hWnd));
    EXPECT_EQ(CString(t.qty), TextOf(box.GetDlgItem(IDC_OB_QTY)->m_hWnd));
    RECT buy;
    box.GetDlgItem(IDC_OB_BUY)->GetWindowRect(&buy);
    ASSERT_TRUE(SendClick({(buy.left + buy.right) / 2, (buy.top + buy.bottom) / 2}));
    std::vector<KR_PeerOrderInfo> placed;
    ASSERT_TRUE(PumpUntil([&] { return !(placed = KrPeerNewOrders(peer_, kAccount, known)).empty(); }, 15000))
        << "no order at the peer; the box shows " << (LPCSTR)TextOf(box.CodeEdit().m_hWnd) << " / "
        << (LPCSTR)TextOf(box.PriceEdit().m_hWnd) << " / " << (LPCSTR)TextOf(box.GetDlgItem(IDC_OB_QTY)->m_hWnd);
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind a second order";
    placed = KrPeerNewOrders(peer_, kAccount, known);
    ASSERT_EQ(1u, placed.size());
    EXPECT_EQ(t.code, placed[0].code);
    EXPECT_EQ(q.lower, placed[0].price);
    EXPECT_EQ(std::atoll(t.qty), placed[0].quantity);
    EXPECT_EQ(1, placed[0].tradeType) << "a buy";
    EXPECT_EQ('0', placed[0].openClose) << "to open";
  }
  // Switched away and back: no pick, the focus stays where the send put it (the price).
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == f->Box().PriceEdit().m_hWnd; }, 5000));
  ASSERT_TRUE(BringToForeground(other.m_hWnd));
  ASSERT_TRUE(BringToForeground(f->m_hWnd));
  PumpFor(0);
  EXPECT_EQ(f->Box().PriceEdit().m_hWnd, ::GetFocus());
  // Switched away and back by a click into the quantity: the clicked field.
  ASSERT_TRUE(BringToForeground(other.m_hWnd));
  const HWND qty = f->Box().GetDlgItem(IDC_OB_QTY)->m_hWnd;
  RECT rc;
  ::GetWindowRect(qty, &rc);
  ASSERT_TRUE(SendClick({rc.right - 6, (rc.top + rc.bottom) / 2}));
  EXPECT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd && ::GetFocus() == qty; }, 5000));
  other.DestroyWindow();
}

// The other edition sends by Enter in its quantity, and the answer of an order gives the price the focus. Picked
// again before that answer came (the peer holds it), the window starts the trader's next order in the contract
// code, and the answer arriving while he types it leaves the focus there: the next contract, price and quantity,
// typed by hand, leave as one order of exactly that.
TEST_F(TradeFrameTest, TheOtherEditionPickedAgainBeforeTheAnswerKeepsTheNextOrdersKeys) {
  ASSERT_TRUE(WriteEdition(1));
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([](CWnd* dlg) {  // 委托下单 answered yes
    ::PostMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, IDOK));
  });
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                             WS_POPUP | WS_VISIBLE, 1320, 880, 200, 80, nullptr, nullptr, nullptr));
  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(&f->BoxOld(), f->EditionBox());
  CKR_OrderBoxOld& box = f->BoxOld();
  ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd; }, 5000));
  auto priceOf = [&](const char* code, long long* lower) {
    KR_PeerQuote q{};
    EXPECT_TRUE(peer_.Quote(code, &q));
    *lower = q.lower;
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", double(q.lower) / 10000.0);
    return std::string(t);
  };
  long long lower = 0;
  std::string price = priceOf(kLongCall, &lower);
  peer_.Hold(140200);
  const long sent = peer_.CountOf(140200);
  const int answers = box.Entry().OrderAnswers();
  ASSERT_TRUE(TypeByHand(std::string(kLongCall) + "\r" + price + "\r2\r"));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == sent + 1; }, 15000)) << "the first order at the peer";

  // Picked again from the menu; the next contract typed; the first order's answer comes.
  ASSERT_TRUE(BringToForeground(other.m_hWnd));
  RECT rc = {20, 20, 1300, 860};
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40002, rc));
  ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd; }, 5000));
  const char kNext[] = "10000001";
  ASSERT_TRUE(TypeByHand(kNext));
  const std::vector<std::string> known = KrPeerOrderNumbers(Books());
  EXPECT_EQ(1, peer_.Release(140200));
  ASSERT_TRUE(PumpUntil([&] { return box.Entry().OrderAnswers() > answers; }, 15000));
  EXPECT_EQ(box.CodeEdit().m_hWnd, ::GetFocus()) << "the answer took the focus from the code";
  price = priceOf(kNext, &lower);
  ASSERT_TRUE(TypeByHand("\r" + price + "\r3\r"));
  std::vector<KR_PeerOrderInfo> placed;
  ASSERT_TRUE(PumpUntil([&] { return !(placed = KrPeerNewOrders(peer_, kAccount, known)).empty(); }, 15000))
      << "no order at the peer; the box shows " << (LPCSTR)TextOf(box.CodeEdit().m_hWnd) << " / "
      << (LPCSTR)TextOf(box.PriceEdit().m_hWnd) << " / " << (LPCSTR)TextOf(box.GetDlgItem(IDC_OO_QTY)->m_hWnd);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind a second order";
  placed = KrPeerNewOrders(peer_, kAccount, known);
  ASSERT_EQ(1u, placed.size());
  EXPECT_EQ(kNext, placed[0].code);
  EXPECT_EQ(lower, placed[0].price);
  EXPECT_EQ(3, placed[0].quantity);
  other.DestroyWindow();
}

// In both editions: the answer of an order that comes before the trader does anything gives the price the focus
// with its whole text selected, so his next keys replace the price. Once he has gone on to the contract code of
// his next order (a click into it, or Tabs walked to it) the answer arriving then, or while he types the code,
// leaves his keys there: the code, the price and the quantity leave as one order of exactly that.
TEST_F(TradeFrameTest, AnAnswerWhileTheNextCodeIsTypedLeavesTheKeysThereOneThatComesFirstGivesThePrice) {
  AnswerQuestionsYes();
  for (int edition : {1, 0}) {
    SCOPED_TRACE(edition == 1 ? "the other edition" : "the standard edition");
    CKRDialog_StockTrade* f = OpenEdition(edition);
    ASSERT_NE(nullptr, f);
    CKR_OrderBoxBase& box = EditionBoxOf(*f);
    const HWND code = box.CodeEdit().m_hWnd, price = box.PriceEdit().m_hWnd;

    // The answer first: the price has the focus, whole; a new price typed over it and a quantity send again.
    long long lower = 0;
    std::vector<std::string> known = KrPeerOrderNumbers(Books());
    ASSERT_TRUE(SendHeld(*f, kLongCall, "1", &lower)) << "the first order";
    int answers = box.Entry().OrderAnswers();
    EXPECT_EQ(1, peer_.Release(140200));
    ASSERT_TRUE(PumpUntil([&] { return box.Entry().OrderAnswers() > answers; }, 15000));
    ASSERT_EQ(price, ::GetFocus()) << "the answer that came first leaves the focus in the price";
    int from = -1, to = -1;
    box.PriceEdit().GetSel(from, to);
    EXPECT_EQ(0, from);
    EXPECT_EQ(box.PriceEdit().GetWindowTextLength(), to);
    ASSERT_NO_FATAL_FAILURE(ExpectOneNewOrder(*f, known, kLongCall, lower, 1));
    known = KrPeerOrderNumbers(Books());
    const std::string higher = LowerPriceOf(peer_, "10000008", &lower);  // a price of its own, typed over
    const long long typed = lower;
    ASSERT_TRUE(TypeByHand(higher + "\r2\r"));
    ASSERT_NO_FATAL_FAILURE(ExpectOneNewOrder(*f, known, kLongCall, typed, 2));

    // The trader goes on to the next code while the order's answer is on its way.
    struct Round {
      const char* how;
      const char* first;  // the order sent, whose answer is held
      const char* next;   // the next order's code
      size_t before;      // its digits typed before the answer arrives
      const char* qty;
    };
    const Round rounds[] = {{"a click into the code, the answer before its first digit", "10000001", "10000008", 0, "3"},
                            {"Tabs into the code, the answer after four digits", "10000007", "10000006", 4, "4"}};
    for (const Round& r : rounds) {
      SCOPED_TRACE(r.how);
      auto toTheCode = [&] {
        if (r.how[0] == 'a') {
          RECT rc;
          ::GetWindowRect(code, &rc);
          return SendClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}) &&
                 PumpUntil([&] { return ::GetFocus() == code; }, 5000);
        }
        return TabToTheCode(*f);
      };
      ASSERT_TRUE(toTheCode()) << "the code takes the keys";
      known = KrPeerOrderNumbers(Books());
      ASSERT_TRUE(SendHeld(*f, r.first, "1", &lower)) << "the held order";
      ASSERT_NO_FATAL_FAILURE(ExpectOneNewOrder(*f, known, r.first, lower, 1));
      known = KrPeerOrderNumbers(Books());
      ASSERT_TRUE(toTheCode()) << "the code takes the keys";
      const std::string next(r.next);
      if (r.before > 0) ASSERT_TRUE(TypeByHand(next.substr(0, r.before)));
      answers = box.Entry().OrderAnswers();
      EXPECT_EQ(1, peer_.Release(140200));
      ASSERT_TRUE(PumpUntil([&] { return box.Entry().OrderAnswers() > answers; }, 15000));
      EXPECT_EQ(code, ::GetFocus()) << "the answer took the focus from the code";
      if (::GetFocus() != code) continue;  // the next round walks to the code again
      ASSERT_TRUE(TypeByHand(next.substr(r.before) + "\r"));
      EXPECT_EQ(CString(r.next), TextOf(code));
      ASSERT_TRUE(TypePriceAndQuantity(*f, r.next, LowerPriceOf(peer_, r.next, &lower), r.qty));
      ASSERT_NO_FATAL_FAILURE(ExpectOneNewOrder(*f, known, r.next, lower, std::atoll(r.qty)));
    }
    ASSERT_TRUE(Close(f));
  }
}

// Switched to another window after a send, the trader types there; the order's answer arriving meanwhile neither
// brings the trade window forward nor takes his keys, in either edition. Switched back, he finds the field the
// send left him in, its text as it was.
TEST_F(TradeFrameTest, AnAnswerWhileTheTraderWorksInAnotherWindowLeavesHimThereAndTheFieldAsItWas) {
  AnswerQuestionsYes();
  CEdit other;  // the other window, an edit the trader types into
  ASSERT_TRUE(other.CreateEx(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                             CRect(1320, 880, 1520, 910), nullptr, 0));
  for (int edition : {1, 0}) {
    SCOPED_TRACE(edition == 1 ? "the other edition" : "the standard edition");
    CKRDialog_StockTrade* f = OpenEdition(edition);
    ASSERT_NE(nullptr, f);
    CKR_OrderBoxBase& box = EditionBoxOf(*f);
    const HWND price = box.PriceEdit().m_hWnd;
    long long lower = 0;
    ASSERT_TRUE(SendHeld(*f, kLongCall, "2", &lower)) << "the held order";
    ASSERT_EQ(price, ::GetFocus()) << "the send leaves the focus in the price";
    const CString priceText = TextOf(price);

    other.SetWindowText("");
    ASSERT_TRUE(BringToForeground(other.m_hWnd));
    ASSERT_TRUE(TypeByHand("12"));
    const int answers = box.Entry().OrderAnswers();
    EXPECT_EQ(1, peer_.Release(140200));
    ASSERT_TRUE(PumpUntil([&] { return box.Entry().OrderAnswers() > answers; }, 15000));
    EXPECT_EQ(other.m_hWnd, ::GetActiveWindow()) << "the answer brought the trade window forward";
    ASSERT_TRUE(TypeByHand("34"));
    EXPECT_EQ(CString("1234"), TextOf(other.m_hWnd));
    EXPECT_EQ(priceText, TextOf(price)) << "the other window's keys went into the price";

    // Back by the switch, no pick: the price as the send left it, the focus in it.
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    PumpFor(0);
    EXPECT_EQ(price, ::GetFocus());
    EXPECT_EQ(priceText, TextOf(price));
    ASSERT_TRUE(Close(f));
  }
  other.DestroyWindow();
}

// The states a trader leaves the window in, in both editions, each followed by an order typed by hand and read at
// the peer: Esc typed in every field the Tab walk reaches does nothing (no window, box or pane ends, the focus
// stays, nothing is sent or asked); minimised and picked from its menu, and picked again after an order, the
// window takes the keys in the contract code with its text selected whole; switched away and back in the middle
// of a quantity, the quantity keeps the focus and its text, and Enter sends what was typed.
TEST_F(TradeFrameTest, EscapeMinimisedPickedAgainAndSwitchedBackTheKeysLandWhereTheTraderTypes) {
  AnswerQuestionsYes();
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                             WS_POPUP | WS_VISIBLE, 1320, 880, 200, 80, nullptr, nullptr, nullptr));
  for (int edition : {1, 0}) {
    SCOPED_TRACE(edition == 1 ? "the other edition" : "the standard edition");
    CKRDialog_StockTrade* f = OpenEdition(edition);
    ASSERT_NE(nullptr, f);
    CKR_OrderBoxBase& box = EditionBoxOf(*f);
    const HWND code = box.CodeEdit().m_hWnd, qty = QuantityOf(*f);
    const long orders = peer_.CountOf(140200);
    const size_t modals = ModalLog().size();

    // Esc at every stop of the Tab walk from the code, round to the code.
    std::vector<HWND> stops;
    for (int i = 0; i < 40; ++i) {
      const HWND at = ::GetFocus();
      stops.push_back(at);
      ASSERT_TRUE(SendKeyChordTaken(0, VK_ESCAPE));
      EXPECT_EQ(at, ::GetFocus()) << "Esc moved the focus from " << KrWalkStop(f->m_hWnd, at);
      for (HWND h : {f->m_hWnd, box.m_hWnd, f->Board().m_hWnd, f->Deck().m_hWnd, f->Fund().m_hWnd})
        ASSERT_TRUE(::IsWindow(h) && IsVisible(h)) << "Esc in " << KrWalkStop(f->m_hWnd, at) << " ended a window";
      ASSERT_TRUE(TypeByHand("\t"));
      if (::GetFocus() == code) break;
    }
    EXPECT_EQ(code, ::GetFocus()) << "the walk comes round to the code";
    EXPECT_GE(stops.size(), 4u);
    ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind an order an Esc would send";
    EXPECT_EQ(orders, peer_.CountOf(140200));
    EXPECT_EQ(modals, ModalLog().size()) << "an Esc asked something";

    // Minimised, then picked; picked again after an order.
    struct Pick {
      const char* how;
      const char* code;
      const char* qty;
    };
    const Pick picks[] = {{"minimised and picked", kLongCall, "2"}, {"picked again after an order", "10000001", "3"}};
    for (const Pick& p : picks) {
      SCOPED_TRACE(p.how);
      if (p.how[0] == 'm') {
        f->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        ASSERT_TRUE(PumpUntil([&] { return f->IsIconic() != FALSE; }, 5000));
      }
      ASSERT_TRUE(BringToForeground(other.m_hWnd));
      RECT rc = {20, 20, 1300, 860};
      ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40002, rc));
      ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd && !f->IsIconic(); }, 5000));
      ASSERT_EQ(code, ::GetFocus()) << KrWalkStop(f->m_hWnd, ::GetFocus());
      int from = -1, to = -1;
      box.CodeEdit().GetSel(from, to);
      EXPECT_EQ(0, from);
      EXPECT_EQ(box.CodeEdit().GetWindowTextLength(), to) << "the code selected whole";
      long long lower = 0;
      const std::string typed = LowerPriceOf(peer_, p.code, &lower);
      const std::vector<std::string> known = KrPeerOrderNumbers(Books());
      const int answers = box.Entry().OrderAnswers();
      ASSERT_TRUE(TypeByHand(std::string(p.code) + "\r"));
      ASSERT_TRUE(TypePriceAndQuantity(*f, p.code, typed, p.qty));
      ASSERT_NO_FATAL_FAILURE(ExpectOneNewOrder(*f, known, p.code, lower, std::atoll(p.qty)));
      ASSERT_TRUE(PumpUntil([&] { return box.Entry().OrderAnswers() > answers; }, 15000));
    }

    // Away and back in the middle of a quantity (no pick): the quantity keeps the focus and its text.
    long long lower = 0;
    const std::string typed = LowerPriceOf(peer_, "10000008", &lower);
    const std::vector<std::string> known = KrPeerOrderNumbers(Books());
    ASSERT_TRUE(TabToTheCode(*f));  // from the price the send left the focus in
    ASSERT_TRUE(TypeByHand("10000008\r"));
    ASSERT_TRUE(ContractTaken(*f, "10000008"));
    ASSERT_TRUE(TypeByHand(typed + "\r4"));
    ASSERT_EQ(qty, ::GetFocus());
    ASSERT_TRUE(BringToForeground(other.m_hWnd));
    ASSERT_TRUE(BringToForeground(f->m_hWnd));
    PumpFor(0);
    EXPECT_EQ(qty, ::GetFocus()) << KrWalkStop(f->m_hWnd, ::GetFocus());
    EXPECT_EQ(CString("4"), TextOf(qty));
    ASSERT_TRUE(TypeByHand("\r"));
    ASSERT_NO_FATAL_FAILURE(ExpectOneNewOrder(*f, known, "10000008", lower, 4));

    ASSERT_TRUE(Close(f));
  }
  other.DestroyWindow();
}

// Shift+Tab typed by hand walks back over the fields Tab walked, each step to the field before, from the contract
// code on, and from the price once a contract was typed. The walk sends no order and asks nothing.
TEST_F(TradeFrameTest, ShiftTabWalksBackOverTheFieldsTabWalkedAndSendsNothing) {
  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  CKR_OrderBox& box = f->Box();
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == box.CodeEdit().m_hWnd; }, 5000));
  const long orders = peer_.CountOf(140200);
  std::vector<HWND> stops;
  EXPECT_TRUE(KrShiftTabWalksBack(f->m_hWnd, 12, &stops));
  ASSERT_GE(stops.size(), 3u);
  ASSERT_EQ(box.CodeEdit().m_hWnd, ::GetFocus());
  ASSERT_TRUE(PumpUntil([&] { return box.Entry().ReferenceComplete(); }, 15000));
  // A contract typed, its search list up: Shift+Tab walks back from the code as from any field, to the stop
  // before it; Tab walks on to the next.
  ASSERT_TRUE(TypeByHand(kLongCall));
  ASSERT_TRUE(TypeByHand(std::vector<Chord>{{MOD_SHIFT, VK_TAB}}));
  EXPECT_EQ(stops[stops.size() - 2], ::GetFocus()) << KrWalkStop(f->m_hWnd, ::GetFocus());
  ASSERT_TRUE(TypeByHand("\t"));
  EXPECT_EQ(box.CodeEdit().m_hWnd, ::GetFocus()) << KrWalkStop(f->m_hWnd, ::GetFocus());
  // The contract taken, Enter on to the price; the walk again from there.
  ASSERT_TRUE(TypeByHand("\r"));
  ASSERT_TRUE(PumpUntil([&] { return box.Entry().ContractNo() == kLongCall; }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == box.PriceEdit().m_hWnd; }, 5000));
  EXPECT_TRUE(KrShiftTabWalksBack(f->m_hWnd, 12));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(orders, peer_.CountOf(140200));
  EXPECT_TRUE(ModalLog().empty()) << ModalLog()[0].text;
}

TEST_F(TradeFrameTest, TheEmbeddedVariantIsAChildWithoutCaptionDragOrBoardCaptionButtons) {
  ASSERT_EQ(0, KR_Init());
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "宿主", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                            CRect(30, 30, 1330, 890), nullptr, 0));
  RECT rc = {0, 0, 1280, 820};
  CWnd* w = KR_UnifyCreateWnd(40000, 40002, &host, rc);
  ASSERT_NE(nullptr, w);
  auto* f = dynamic_cast<CKRUnityDlg_StockTrade*>(w);
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1, f->Embedded());
  EXPECT_TRUE(f->GetStyle() & WS_CHILD);
  EXPECT_EQ(host.m_hWnd, ::GetParent(f->m_hWnd));
  ExpectFullLayout(*f);
  for (UINT id : {CKR_MarketQuoteDlg::IDC_PIN, CKR_MarketQuoteDlg::IDC_UNPIN, CKR_MarketQuoteDlg::IDC_MIN,
                  CKR_MarketQuoteDlg::IDC_CLOSE})
    EXPECT_FALSE(IsVisible(::GetDlgItem(f->Board().m_hWnd, id))) << id;
  // A press on the caption area moves nothing.
  CRect before, after;
  f->GetWindowRect(&before);
  f->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(before.left + 50, before.top + 5));
  PumpFor(0);  // the press handled, and all it posted in turn
  f->GetWindowRect(&after);
  EXPECT_EQ(before, after);
  f->DestroyWindow();
  host.DestroyWindow();
}

// A lost link and a new login on a new server end the trade server the fund strip found when it opened: the
// strip reads the new server's funds, a risk reading moved at the peer shows.
TEST_F(TradeFrameTest, AfterANewLoginOnANewServerTheFundStripFollowsThePeerAgain) {
  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  COrderTradeFund& fund = f->Fund();
  ASSERT_TRUE(PumpUntil([&] { return fund.Figures().account == kAccount; }, 8000));
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());
  ASSERT_TRUE(StepRisk(0.65)) << "the new server's kept funds";
  EXPECT_TRUE(PumpUntil([&] {
    fund.SendMessage(WM_TIMER, COrderTradeFund::kTimerFunds);
    return fund.Figures().risk1 == "65.00%";
  }, 15000)) << "the strip shows " << fund.Figures().risk1;
}

TEST_F(TradeFrameTest, TheFundStripFollowsThePeerAndTipsTheMainFrameAcrossTheLimits) {
  ASSERT_TRUE(WriteUserConfig("", "[RISK]\nLimit=80-90\n"));
  ASSERT_TRUE(StepRisk(0.95));
  KRMD_struOptionBasicInfo putRec{};
  bool found = false;
  for (const KRMD_struOptionBasicInfo& r : OptionBasics())
    if (Field(r.szOptionCode, sizeof r.szOptionCode) == kShortPut) {
      putRec = r;
      found = true;
    }
  ASSERT_TRUE(found);
  ASSERT_EQ(0, peer_.SetPrice("510050", (long long)putRec.nExercisePrice - 500));  // the put in the money

  CKRDialog_StockTrade* f = Open();
  ASSERT_NE(nullptr, f);
  COrderTradeFund& fund = f->Fund();
  EXPECT_EQ(80, fund.Limit1());
  EXPECT_EQ(90, fund.Limit2());
  ASSERT_TRUE(PumpUntil([&] { return main_.tips.size() == 1; }, 5000)) << "the first reading tips";
  EXPECT_EQ(9500u, main_.tips[0].first);
  EXPECT_EQ(90, main_.tips[0].second);
  EXPECT_EQ(kAccount, fund.Figures().account);
  CKROptionAnsFun0301 kept;
  ASSERT_TRUE(KeptFunds(kept));
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", kept.dAvailable);
  EXPECT_EQ(text, fund.Figures().available);
  EXPECT_EQ("95.00%", fund.Figures().risk1);
  EXPECT_EQ("50.00%", fund.Figures().risk2);

  // The same value again: no second tip (the readings between the limits are the rule table's).
  fund.SendMessage(WM_TIMER, COrderTradeFund::kTimerFunds);
  PumpFor(0);  // the reading handled (the kept funds are read at once), and all it posted in turn
  EXPECT_EQ(1u, main_.tips.size());

  // The estimate counts the short put in the money (the long call never counts).
  KR_PeerBooks books = Books();
  long long quantity = 0;
  for (const KR_PeerPositionInfo& p : books.positions)
    if (p.code == kShortPut && p.side == '1') quantity = p.total;
  ASSERT_GT(quantity, 0);
  char want[32];
  std::snprintf(want, sizeof want, "%.2f",
                double(quantity * (long long)putRec.nExercisePrice * putRec.iContractUnit) / 10000.0);
  const ULONGLONG end = ::GetTickCount64() + 20000;
  while (fund.Figures().delivery != want && ::GetTickCount64() < end) {
    fund.SendMessage(WM_TIMER, COrderTradeFund::kTimerEstimate);
    PumpUntil([&] { return fund.Figures().delivery == want; }, 200);
  }
  EXPECT_EQ(want, fund.Figures().delivery);
  Shot(fund, "TradeFrame_fund_strip.png");
  // Hidden (the board alone), the strip's timers do nothing; shown again, 50% tips nothing.
  PostKey(f->Board().Grid().m_hWnd, VK_F12);
  ASSERT_TRUE(PumpUntil([&] { return f->Layout().full == 0; }, 3000));
  ASSERT_TRUE(StepRisk(0.5));
  fund.SendMessage(WM_TIMER, COrderTradeFund::kTimerFunds);
  PumpFor(0);  // the reading handled (the kept funds are read at once), and all it posted in turn
  EXPECT_EQ("95.00%", fund.Figures().risk1);
  EXPECT_EQ(9500, fund.LastRisk());
  PostKey(f->Board().Grid().m_hWnd, VK_F12);
  ASSERT_TRUE(PumpUntil([&] { return f->Layout().full == 1; }, 3000));
  fund.SendMessage(WM_TIMER, COrderTradeFund::kTimerFunds);
  ASSERT_TRUE(PumpUntil([&] { return fund.Figures().risk1 == "50.00%"; }, 5000));
  PumpFor(0);  // the reading handled, and all it posted in turn
  EXPECT_EQ(1u, main_.tips.size()) << "below both limits";
  EXPECT_EQ("50.00%", fund.Figures().risk1);
  EXPECT_EQ(5000, fund.LastRisk());
}

// The link stalls (no answer of any request comes): in either edition the trader sends an order, goes on to the
// contract code by each way a trader has (the window picked again from its menu, a click into the code, Tabs) and
// types the next order at once, of another contract. The box sends while the first answer is still out; the link
// resumes: each order reached the peer once, exactly as typed.
TEST_F(TradeFrameTest, StalledLinkTheNextOrderTypedAtOnceLeavesAsTyped) {
  AnswerQuestionsYes();
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_WINDOW + 1)), "其他窗口",
                             WS_POPUP | WS_VISIBLE, 1320, 880, 200, 80, nullptr, nullptr, nullptr));
  enum Way { kPicked, kClicked, kTabbed };
  const struct {
    Way way;
    const char* how;
  } ways[] = {{kPicked, "picked again"}, {kClicked, "a click into the code"}, {kTabbed, "Tabs to the code"}};
  for (int edition : {0, 1}) {
    SCOPED_TRACE(edition == 1 ? "the other edition" : "the standard edition");
    CKRDialog_StockTrade* f = OpenEdition(edition);
    ASSERT_NE(nullptr, f);
    CKR_OrderBoxBase& box = EditionBoxOf(*f);
    const HWND code = box.CodeEdit().m_hWnd;
    // The code, Enter, the price, Enter, the quantity; the standard edition sends by its 买入, the other by Enter.
    auto send = [&](const char* contract, const char* qty, long long* price) {
      if (!TypeByHand(std::string(contract) + "\r") || !ContractTaken(*f, contract)) return false;
      if (!TypeByHand(LowerPriceOf(peer_, contract, price) + "\r" + qty + (edition == 1 ? "\r" : ""))) return false;
      if (edition == 1) return true;
      RECT buy;
      box.GetDlgItem(IDC_OB_BUY)->GetWindowRect(&buy);
      return SendClick({(buy.left + buy.right) / 2, (buy.top + buy.bottom) / 2});
    };
    for (const auto& w : ways) {
      SCOPED_TRACE(w.how);
      if (::GetFocus() != code) ASSERT_TRUE(TabToTheCode(*f));
      const std::vector<std::string> known = KrPeerOrderNumbers(Books());
      peer_.Hold(KR_PEER_EVERY_FUNCTION);
      const long sent = peer_.CountOf(140200);
      long long p1 = 0, p2 = 0;
      ASSERT_TRUE(send(kLongCall, "2", &p1));
      ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) == sent + 1; }, 15000)) << "the first order left";
      if (w.way == kPicked) {
        ASSERT_TRUE(BringToForeground(other.m_hWnd));
        RECT rc = {20, 20, 1300, 860};
        ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40002, rc));
        ASSERT_TRUE(PumpUntil([&] { return ::GetActiveWindow() == f->m_hWnd; }, 5000));
      } else if (w.way == kClicked) {
        RECT rc;
        ::GetWindowRect(code, &rc);
        ASSERT_TRUE(SendClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
        ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000));
      } else {
        ASSERT_TRUE(TabToTheCode(*f));
      }
      ASSERT_TRUE(send("10000001", "3", &p2));
      const bool second = PumpUntil([&] { return peer_.CountOf(140200) == sent + 2; }, 15000);
      peer_.Release(KR_PEER_EVERY_FUNCTION);
      EXPECT_TRUE(second) << "the next order never left; the box shows " << (LPCSTR)TextOf(code) << " / "
                          << (LPCSTR)TextOf(box.PriceEdit().m_hWnd) << " / " << (LPCSTR)TextOf(QuantityOf(*f));
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any other order";
      const std::vector<KR_PeerOrderInfo> placed = KrPeerNewOrders(peer_, kAccount, known);
      std::string seen;
      for (const KR_PeerOrderInfo& o : placed) seen += " " + o.code + " x" + std::to_string(o.quantity);
      ASSERT_EQ(2u, placed.size()) << seen;
      EXPECT_EQ(kLongCall, placed[0].code);
      EXPECT_EQ(2, placed[0].quantity);
      EXPECT_EQ(p1, placed[0].price);
      EXPECT_EQ("10000001", placed[1].code);
      EXPECT_EQ(3, placed[1].quantity);
      EXPECT_EQ(p2, placed[1].price);
    }
    ASSERT_TRUE(Close(f));
  }
  other.DestroyWindow();
}

}  // namespace
