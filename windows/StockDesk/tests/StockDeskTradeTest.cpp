// The stock trade window opened by its key through the hub against the test peer, with the option account's
// stock part (10000013: 200,000 yuan, 100,000 shares of 510050) as its trade server: the children and their
// layout, the settings keys, the order box following a peer stock (board, price, buyable, sellable and held
// shares), price sources from the menu and the board, market mode, orders the peer's book holds once, every
// refusal, server failures and codes from other windows through the stock login check. Screenshots of the
// window, the ten-level menu and a confirmation.
#include "KrAfxFields.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KrDepthBoard.h"
#include "KrPartsWait.h"
#include "KrPeerTrade.h"
#include "KrReqDataApi.h"
#include "KrShellWidgets.h"
#include "KrStockDeskBoxCore.h"
#include "KrStockDeskCore.h"
#include "KrStockDeskRes.h"
#include "KrStockKitCore.h"
#include "KrStockOrderLines.h"
#include "KrStockTradeLines.h"
#include "KrStockPartTest.h"
#include "KrWindowHub.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace {

const char kCode[] = "600000";  // Shanghai, market kind 1, 2 decimals
const char kFund[] = "510050";  // Shanghai fund, 3 decimals, held by the account
const char kShenzhen[] = "000001";
const UINT kTakeCode = WM_USER + 709;
const UINT kHoldRow = WM_USER + 356;

class StockDeskTradeTest : public KrStockPartTest {
 protected:
  std::string Plugins() override { return "StockDesk\n"; }
  // The window opens and takes codes while the market's code lists are still on their way, as right after a
  // login.
  bool WaitsForMarketLists() override { return false; }

  // Opens the window by its key (with these [NormalTrade] keys) and waits until the box shows its account (the
  // account names the stock part the box orders through); no wait for its code list.
  bool Open(const std::string& normalTrade = "") {
    if (!normalTrade.empty() && !WriteUserConfig("", "[NormalTrade]\n" + normalTrade)) return false;
    if (KR_Init() != 0) return false;
    RECT rc = {20, 20, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40008, rc) != 0) return false;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40008, w) != 0 || !w) return false;
    CWnd* wnd = dynamic_cast<CWnd*>(w);
    frame_ = wnd ? wnd->m_hWnd : nullptr;
    if (!frame_) return false;
    ::SetWindowPos(frame_, nullptr, 20, 20, 1100, 420, SWP_NOZORDER);
    HWND code = FindChild(frame_, KR_IDC_BOX_CODE);
    box_ = code ? ::GetParent(code) : nullptr;
    HWND b = ::GetDlgItem(frame_, KR_IDC_STOCKDESK_BOARD);
    board_ = b ? dynamic_cast<CKRWnd_BSHQ*>(CWnd::FromHandle(b)) : nullptr;
    query_ = ::GetDlgItem(frame_, KR_IDC_STOCKDESK_QUERYWND);
    if (!(box_ && board_ && query_ && PumpUntil([&] { return !Text(KR_IDC_BOX_ACCOUNT).empty(); }, 15000))) return false;
    // The window's first field taken as it opened (the focus in the code), before a test puts the focus where
    // it types: a late offer would take the focus from the field the test chose.
    return PumpUntil([&] { return AfxPendingFirstField(frame_) == nullptr; }, 5000);
  }
  static HWND FindChild(HWND root, int id) {
    struct Find {
      int id;
      HWND found;
    } f = {id, nullptr};
    ::EnumChildWindows(
        root,
        [](HWND h, LPARAM p) -> BOOL {
          Find* f = reinterpret_cast<Find*>(p);
          if (::GetDlgCtrlID(h) != f->id || !::GetParent(h) || ::GetParent(h) == ::GetAncestor(h, GA_ROOT)) return TRUE;
          f->found = h;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
  }
  HWND Item(int id) const { return ::GetDlgItem(box_, id); }
  std::string Text(int id) const { return std::string((LPCSTR)TextOf(Item(id))); }
  void Set(int id, const char* text) { ::SetWindowTextA(Item(id), text); }
  // Takes a code as typed and waits until the box names it and holds its snapshot.
  bool Select(const char* code, const char* name) {
    Set(KR_IDC_BOX_CODE, code);
    return PumpUntil([&] { return Text(KR_IDC_BOX_NAME) == name && StockSnapshot(code, &snap_); }, 15000);
  }
  // Waits until the box has handled everything posted to it before.
  bool Handled() {
    HWND code = Item(KR_IDC_BOX_CODE);
    ::PostMessageA(code, EM_SETLIMITTEXT, 7, 0);
    const bool ok = PumpUntil([&] { return ::SendMessageA(code, EM_GETLIMITTEXT, 0, 0) == 7; });
    ::SendMessageA(code, EM_SETLIMITTEXT, 6, 0);
    return ok;
  }
  void ChooseMode(int index) {
    ::SendMessageA(Item(KR_IDC_BOX_MODE), CB_SETCURSEL, index, 0);
    ::SendMessageA(box_, WM_COMMAND, MAKEWPARAM(KR_IDC_BOX_MODE, CBN_SELCHANGE), (LPARAM)Item(KR_IDC_BOX_MODE));
  }
  void ChooseMarketType(int index) {
    ::SendMessageA(Item(KR_IDC_BOX_MARKETTYPE), CB_SETCURSEL, index, 0);
    ::SendMessageA(box_, WM_COMMAND, MAKEWPARAM(KR_IDC_BOX_MARKETTYPE, CBN_SELCHANGE),
                   (LPARAM)Item(KR_IDC_BOX_MARKETTYPE));
  }
  std::vector<std::string> ListOf(int id) {
    std::vector<std::string> v;
    const int n = (int)::SendMessageA(Item(id), CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      char t[64] = {0};
      ::SendMessageA(Item(id), CB_GETLBTEXT, i, (LPARAM)t);
      v.push_back(t);
    }
    return v;
  }
  // A left click on a box label (statics let the click through to the box).
  void ClickLabel(int id) {
    RECT r;
    ::GetWindowRect(Item(id), &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ScreenToClient(box_, &p);
    ::SendMessageA(box_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(box_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  // A click on a row of the board; the box takes the board's post.
  bool ClickBoardRow(int row) {
    if (!PumpUntil([&] { return std::string(board_->GetSnapshot().szCode) == Text(KR_IDC_BOX_CODE); }, 15000))
      return false;
    board_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const CRect r = board_->GetRowRect(row);
    if (r.IsRectEmpty()) return false;
    Click(board_->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    // The board posts its pick to the box while it handles the click: the second marker comes after it.
    return Handled() && Handled();
  }
  // Presses a side button without moving the focus (the quantity edit keeps its text as typed).
  void Press(int button) {
    ::SendMessageA(box_, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)Item(button));
  }
  std::string BoxPrice(int64_t price) const { return krstockdesk::BoxPriceText(price, snap_.nDecimals); }

  std::vector<ModalRecord> Boxes() const {
    std::vector<ModalRecord> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MESSAGEBOX) v.push_back(r);
    return v;
  }
  std::vector<std::string> Lines(int module, int level) const {
    std::vector<std::string> v;
    for (const LogLine& l : LogLines())
      if (l.module == module && l.level == level) v.push_back(l.text);
    return v;
  }
  // The rows of the last 110200 request the peer saw.
  std::vector<CKRStockReqFun0200> LastOrderRows() {
    std::vector<CKRStockReqFun0200> rows;
    const int n = KR_PeerTradeRequestCount(110200);
    if (n <= 0) return rows;
    KR_PeerTradeRequest req = {};
    std::vector<char> bytes(344 * 16);
    if (KR_PeerGetTradeRequest(110200, n - 1, &req, bytes.data(), (int)bytes.size()) <= 0) return rows;
    for (int i = 0; i < req.rowCount && i < 16; ++i) {
      CKRStockReqFun0200 r;
      std::memcpy(&r, bytes.data() + (size_t)i * sizeof r, sizeof r);
      rows.push_back(r);
    }
    return rows;
  }
  // Presses a side button and waits until the peer has taken one more order request.
  bool PlaceAndWait(int button) {
    const long sent = peer_.CountOf(110200);
    ClickButton(Item(button));
    return PumpUntil([&] { return peer_.CountOf(110200) >= sent + 1; }, 15000);
  }

  HWND frame_ = nullptr, box_ = nullptr, query_ = nullptr;
  CKRWnd_BSHQ* board_ = nullptr;
  CKRDCM_struStockMarketData snap_ = {};
};

TEST_F(StockDeskTradeTest, OpensByKeyAndFollowsAPeerStock) {
  ASSERT_TRUE(Open());
  EXPECT_EQ("股票交易", std::string((LPCSTR)TextOf(frame_)));
  // The children side by side: board 220 wide at 5, box 275 wide at 225, the query window from 500 to 7 short.
  RECT client;
  ::GetClientRect(frame_, &client);
  const auto placeOf = [&](HWND h) {
    RECT r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const krstockdesk::FrameLayout l = krstockdesk::FrameLayoutOf(0, 0, client.right, client.bottom);
  const struct {
    HWND h;
    krstockdesk::Place p;
  } kPlaces[] = {{board_->m_hWnd, l.board}, {box_, l.box}, {query_, l.query}};
  for (const auto& c : kPlaces) {
    const RECT r = placeOf(c.h);
    EXPECT_EQ(c.p.x, r.left);
    EXPECT_EQ(c.p.width, r.right - r.left);
    EXPECT_EQ(c.p.height, r.bottom - r.top);
  }
  EXPECT_EQ(10, board_->GetLevels()) << "no DepthBoard key";
  EXPECT_EQ(account_, Text(KR_IDC_BOX_ACCOUNT));

  // A listed code: its name, the board shows its book, the price follows the last price; the box's two
  // queries are kept by the layer (which polls the peer on its own time, so the window's part is seen in what
  // it shows, not in the peer's count).
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return std::string(board_->GetSnapshot().szCode) == kCode; }, 15000));
  ASSERT_TRUE(PumpUntil([&] {
    StockSnapshot(kCode, &snap_);
    return Text(KR_IDC_BOX_PRICE) == BoxPrice(snap_.nLastPrice);
  }, 15000));
  EXPECT_EQ("最新", Text(KR_IDC_BOX_SOURCE));
  EXPECT_EQ("跟盘价格:", Text(KR_IDC_BOX_PRICELABEL));
  EXPECT_FALSE(IsEnabled(Item(KR_IDC_BOX_PRICE)));
  KR_PeerBooks books;
  peer_.ReadBooks(account_.c_str(), &books);
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_BUYABLE).empty(); }, 15000));
  char buyable[32];
  std::snprintf(buyable, sizeof buyable, "%lld",
                (long long)(books.available * 10000.0 / (snap_.nLastPrice ? snap_.nLastPrice : snap_.nPreClose)));
  EXPECT_EQ(krstockdesk::GroupDigits(buyable), Text(KR_IDC_BOX_BUYABLE));
  // (Once in many runs the first kept answer came without rows; "查询" asks again, as a trader would.)
  bool held = false;
  for (int i = 0; i < 5 && !held; ++i) {
    held = PumpUntil([&] { return Text(KR_IDC_BOX_HELD) == "0"; }, 3000);
    if (!held) ClickButton(Item(KR_IDC_BOX_QUERY));
  }
  ASSERT_TRUE(held) << "no shares of " << kCode;
  EXPECT_EQ("0", Text(KR_IDC_BOX_SELLABLE));

  // The fund the account holds: three decimals, its shares held and sellable.
  ASSERT_TRUE(Select(kFund, "50ETF"));
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_HELD) == "100,000"; }, 15000)) << Text(KR_IDC_BOX_HELD);
  EXPECT_EQ("100,000", Text(KR_IDC_BOX_SELLABLE));
  ASSERT_TRUE(PumpUntil([&] {
    StockSnapshot(kFund, &snap_);
    return Text(KR_IDC_BOX_PRICE) == BoxPrice(snap_.nLastPrice) && BoxPrice(snap_.nLastPrice).size() == 5;
  }, 15000)) << Text(KR_IDC_BOX_PRICE);
  ASSERT_TRUE(PumpUntil([&] { return std::string(board_->GetSnapshot().szCode) == kFund; }, 15000));
  ::RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE);
  PumpFor(50);  // the screenshot's settling
  EXPECT_TRUE(SaveScreenshot(frame_, ShotPath("stockdesk_trade.png").c_str()));

  // Five characters clear the box and the board.
  Set(KR_IDC_BOX_QTY, "300");
  Set(KR_IDC_BOX_CODE, "51005");
  for (int id : {KR_IDC_BOX_NAME, KR_IDC_BOX_PRICE, KR_IDC_BOX_BUYABLE, KR_IDC_BOX_SELLABLE, KR_IDC_BOX_HELD,
                 KR_IDC_BOX_QTY})
    EXPECT_EQ("", Text(id)) << id;
  ASSERT_TRUE(PumpUntil([&] { return board_->GetSnapshot().szCode[0] == 0; }, 5000));

  // A double click in the position pane hands its row to the frame: the box takes the row's code.
  CKRStockAnsFun0302 row = {};
  std::strcpy(row.szSecCode, kCode);
  EXPECT_EQ(1, ::SendMessageA(frame_, kHoldRow, (WPARAM)&row, 0));
  EXPECT_EQ(kCode, Text(KR_IDC_BOX_CODE));
  EXPECT_EQ("浦发银行", Text(KR_IDC_BOX_NAME));
  // Enter and Esc never close the window.
  PostKey(Item(KR_IDC_BOX_QTY), VK_ESCAPE);
  PostKey(Item(KR_IDC_BOX_QTY), VK_RETURN);
  ASSERT_TRUE(Handled());
  EXPECT_TRUE(::IsWindow(frame_) && ::IsWindowVisible(frame_));
  EXPECT_TRUE(Boxes().empty());
}

// The two keys of [NormalTrade]: the board's levels and the box's price-source menu.
struct KeyCase {
  const char* keys;
  int boardLevels;
  bool tenLevels;
};
class StockDeskKeysTest : public StockDeskTradeTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(StockDeskKeysTest, KeysChooseBoardLevelsAndTheSourceMenu) {
  const KeyCase& c = GetParam();
  ASSERT_TRUE(Open(c.keys));
  EXPECT_EQ(c.boardLevels, board_->GetLevels());
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  // The menu of the source label; 卖1 chosen sets the source, its label and the ask 1 price.
  const UINT ask1 = c.tenLevels ? 32817 : 32782;
  AnswerMenu(ask1);
  ClickLabel(KR_IDC_BOX_SOURCE);
  ASSERT_TRUE(Handled());
  ASSERT_FALSE(ModalLog().empty());
  const ModalRecord& menu = ModalLog().back();
  EXPECT_EQ(AFX_MODAL_MENU, menu.kind);
  EXPECT_EQ(0u, menu.text.find(c.tenLevels ? "涨停价|卖10|卖9|" : "涨停价|卖5|卖4|")) << menu.text;
  EXPECT_EQ(c.tenLevels ? 23u : 13u, (size_t)std::count(menu.text.begin(), menu.text.end(), '|') + 1);
  EXPECT_EQ("卖1", Text(KR_IDC_BOX_SOURCE));
  ASSERT_TRUE(PumpUntil([&] { return StockSnapshot(kCode, &snap_); }, 10000));
  EXPECT_EQ(BoxPrice(krstockdesk::PriceFromSnapshot(0, snap_)), Text(KR_IDC_BOX_PRICE));
  // A board click on ask level 7 (level 5 on a five-level board): without ten levels the box caps it at level
  // 5, price and label alike.
  const int level = std::min(7, c.boardLevels);
  ASSERT_TRUE(ClickBoardRow(10 - level));
  const CKRDCM_struStockMarketData shown = board_->GetSnapshot();
  const int taken = c.tenLevels ? level : std::min(level, 5);
  EXPECT_EQ(BoxPrice(krstockdesk::PriceFromSnapshot(taken - 1, shown)), Text(KR_IDC_BOX_PRICE));
  EXPECT_EQ("卖" + std::to_string(taken), Text(KR_IDC_BOX_SOURCE));
  if (c.tenLevels) {
    // The ten-level menu, open, for people to look at.
    EXPECT_TRUE(WithOpenMenu(
        box_, [&] { ClickLabel(KR_IDC_BOX_SOURCE); },
        [&](HWND menuWnd) { EXPECT_TRUE(SaveScreenshot(menuWnd, ShotPath("stockdesk_menu340.png").c_str(), false)); }));
  }
}

INSTANTIATE_TEST_SUITE_P(NormalTrade, StockDeskKeysTest,
                         ::testing::Values(KeyCase{"", 10, false}, KeyCase{"DepthBoard=1\n", 5, false},
                                           KeyCase{"TradeBoard=1\n", 10, true}));

TEST_F(StockDeskTradeTest, BoardClicksFollowToggleAndMarketMode) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return std::string(board_->GetSnapshot().szCode) == kCode; }, 15000));
  const struct {
    int row;  // board rows: 0-9 asks 10..1, 10 the last price, 11-20 bids 1..10
    int index;
    const char* label;
  } kClicks[] = {{9, 0, "卖1"}, {10, 1002, "最新价"}, {11, 10, "买1"}, {20, 14, "买5"}, {0, 4, "卖5"}};  // capped
  for (const auto& k : kClicks) {
    ASSERT_TRUE(ClickBoardRow(k.row)) << k.row;
    EXPECT_EQ(k.label, Text(KR_IDC_BOX_SOURCE)) << k.row;
    EXPECT_EQ(BoxPrice(krstockdesk::PriceFromSnapshot(k.index, board_->GetSnapshot())), Text(KR_IDC_BOX_PRICE))
        << k.row;
  }
  // The price label toggles following off and on.
  ClickLabel(KR_IDC_BOX_PRICELABEL);
  EXPECT_EQ("指定价格:", Text(KR_IDC_BOX_PRICELABEL));
  EXPECT_TRUE(IsEnabled(Item(KR_IDC_BOX_PRICE)));
  EXPECT_FALSE(IsVisible(Item(KR_IDC_BOX_SOURCE)));
  ClickLabel(KR_IDC_BOX_PRICELABEL);
  EXPECT_EQ("跟盘价格:", Text(KR_IDC_BOX_PRICELABEL));
  EXPECT_FALSE(IsEnabled(Item(KR_IDC_BOX_PRICE)));
  // Quick quantities.
  ClickLabel(KR_IDC_BOX_QUICK1 + 6);
  EXPECT_EQ("1,000,000", Text(KR_IDC_BOX_QTY));
  ClickLabel(KR_IDC_BOX_QUICK1 + 2);
  EXPECT_EQ("50,000", Text(KR_IDC_BOX_QTY));

  // Market mode offers the list of each market kind.
  ChooseMode(1);
  EXPECT_TRUE(IsVisible(Item(KR_IDC_BOX_MARKETTYPE)));
  EXPECT_FALSE(IsVisible(Item(KR_IDC_BOX_PRICE)));
  EXPECT_EQ(krstockdesk::MarketOrderList(1), ListOf(KR_IDC_BOX_MARKETTYPE));
  ASSERT_TRUE(Select(kShenzhen, "平安银行"));
  EXPECT_EQ(krstockdesk::MarketOrderList(0), ListOf(KR_IDC_BOX_MARKETTYPE));
  EXPECT_EQ(5u, ListOf(KR_IDC_BOX_MARKETTYPE).size());
  ChooseMode(0);
  EXPECT_FALSE(IsVisible(Item(KR_IDC_BOX_MARKETTYPE)));
  EXPECT_TRUE(IsVisible(Item(KR_IDC_BOX_PRICE)));
  EXPECT_TRUE(Boxes().empty());
}

// With the price following the market its edit is greyed: a trader's click on it, then a price typed, must not
// put that price into the quantity. The keys go nowhere; a click back into the quantity and a digit show it
// kept what it held.
TEST_F(StockDeskTradeTest, AClickOnTheGreyedPriceGivesTheQuantityNoPrice) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_FALSE(IsEnabled(Item(KR_IDC_BOX_PRICE))) << "跟盘价格";
  ASSERT_TRUE(BringToForeground(frame_));
  const auto centre = [&](int id) {
    RECT r;
    ::GetWindowRect(Item(id), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto type = [&](const char* keys) {
    for (const char* k = keys; *k; ++k)
      if (!SendKeyChord(0, *k == '.' ? VK_OEM_PERIOD : (UINT)(unsigned char)*k)) return false;
    return true;
  };
  Set(KR_IDC_BOX_QTY, "");
  ASSERT_TRUE(SendClick(centre(KR_IDC_BOX_QTY)));
  ASSERT_TRUE(type("100"));
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_QTY) == "100"; }, 5000)) << Text(KR_IDC_BOX_QTY);
  const long orders = peer_.CountOf(110200);
  ASSERT_TRUE(SendClick(centre(KR_IDC_BOX_PRICE)));
  ASSERT_TRUE(type("9.80"));
  // Back into the quantity, at its end one digit more: once it shows, every key before it was handled.
  ASSERT_TRUE(SendClick(centre(KR_IDC_BOX_QTY)));
  ASSERT_TRUE(SendKeyChord(0, VK_END));
  ASSERT_TRUE(type("5"));
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_QTY).find('5') != std::string::npos; }, 5000))
      << Text(KR_IDC_BOX_QTY);
  EXPECT_EQ("1,005", Text(KR_IDC_BOX_QTY)) << "the price typed after the click on the greyed price went nowhere";
  EXPECT_FALSE(IsEnabled(Item(KR_IDC_BOX_PRICE)));
  EXPECT_EQ(orders, peer_.CountOf(110200));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StockDeskTradeTest, OrdersReachThePeerOnceWithTheirRows) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000));
  Set(KR_IDC_BOX_QTY, "1,000");
  const std::string price = Text(KR_IDC_BOX_PRICE);
  const int64_t units = krstock::OrderPrice(price, snap_.nDecimals);

  // Cancel at the confirmation sends nothing.
  AnswerMessageBox("普通买入", IDCANCEL);
  const long before = peer_.CountOf(110200);
  ClickButton(Item(KR_IDC_BOX_BUY));
  ASSERT_TRUE(Handled());
  EXPECT_EQ(before, peer_.CountOf(110200));

  // A limit buy at the followed price: confirmed, in the book once with the row's fields.
  const size_t orders = Orders().size();
  AnswerMessageBox("普通买入", IDOK);
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY));
  ASSERT_EQ(orders + 1, Orders().size());
  const KR_PeerOrderInfo o = Orders().back();
  EXPECT_EQ(kCode, o.code);
  EXPECT_EQ(1, o.tradeType);
  EXPECT_EQ(1000, o.quantity);
  EXPECT_EQ(units, o.price);
  std::vector<CKRStockReqFun0200> rows = LastOrderRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(2, rows[0].nMarket);
  EXPECT_EQ(1, rows[0].nPriceType);
  EXPECT_EQ(11u, strnlen(rows[0].szBatchNo, sizeof rows[0].szBatchNo)) << "all eleven bytes of the reference";
  EXPECT_NE('\0', rows[0].szHolderAccount[0]);
  const krstockdesk::Confirmation c = krstockdesk::ConfirmationOf(1, true, kCode, 1000, units, 2, 1);
  const std::vector<ModalRecord> boxes = Boxes();
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ(c.title, boxes[1].caption);
  EXPECT_EQ(c.text, boxes[1].text);
  ASSERT_EQ(1u, Lines(40012, 2).size());
  EXPECT_EQ(krstock::OrderSentLineOfType(rows[0]), Lines(40012, 2)[0]);
  ASSERT_TRUE(PumpUntil([&] { return !Lines(40008, 7).empty(); }, 15000));
  EXPECT_EQ(0u, Lines(40008, 7)[0].find("股票委托成功，合同号:" + o.orderNo + " 买入,代码:600000,市场:SH,数量:1000,"))
      << Lines(40008, 7)[0];

  // A market buy of type 7 (best five, rest to limit), confirmation unticked: no question, price 0.
  ::SendMessageA(Item(KR_IDC_BOX_CONFIRM), BM_CLICK, 0, 0);
  ChooseMode(1);
  ChooseMarketType(1);
  Set(KR_IDC_BOX_QTY, "200");
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY));
  rows = LastOrderRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(7, rows[0].nPriceType);
  EXPECT_EQ(0, rows[0].llPrice);
  EXPECT_EQ(200, rows[0].llQuantity);
  EXPECT_EQ(orders + 2, Orders().size());
  EXPECT_EQ(2u, Boxes().size()) << "no confirmation when unticked";

  // A sell that is not a multiple of 100 goes out (the fund the account holds); 下单后清空 empties the quantity.
  ChooseMode(0);
  ASSERT_TRUE(Select(kFund, "50ETF"));
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_PRICE) == BoxPrice(snap_.nLastPrice); }, 15000));
  ::SendMessageA(Item(KR_IDC_BOX_CLEARAFTER), BM_CLICK, 0, 0);
  Set(KR_IDC_BOX_QTY, "150");
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_SELL));
  EXPECT_EQ(orders + 3, Orders().size());
  EXPECT_EQ(kFund, Orders().back().code);
  EXPECT_EQ(2, Orders().back().tradeType);
  EXPECT_EQ(150, Orders().back().quantity);
  EXPECT_EQ("", Text(KR_IDC_BOX_QTY));

  // 2,500,000 shares go as three rows in one request; the peer refuses each (funds), one box a row.
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_PRICE) == BoxPrice(snap_.nLastPrice); }, 15000));
  Set(KR_IDC_BOX_QTY, "2,500,000");
  for (int i = 0; i < 3; ++i) AnswerMessageBox("提示", IDOK);
  const size_t shown = Boxes().size();
  const int requests = KR_PeerTradeRequestCount(110200);
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY));
  EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(110200)) << "one request";
  rows = LastOrderRows();
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(1000000, rows[0].llQuantity);
  EXPECT_EQ(1000000, rows[1].llQuantity);
  EXPECT_EQ(500000, rows[2].llQuantity);
  EXPECT_EQ(std::string(rows[0].szBatchNo), std::string(rows[2].szBatchNo)) << "one reference for the order";
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() >= shown + 3; }, 15000));
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind any answer that brings a box";
  ASSERT_EQ(shown + 3, Boxes().size());
  for (size_t i = shown; i < shown + 3; ++i) EXPECT_EQ(0u, Boxes()[i].text.find("证券代码:[600000] 委托失败:[")) << Boxes()[i].text;
}

TEST_F(StockDeskTradeTest, EveryRefusalShowsItsTextAndSendsNothing) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty() && StockSnapshot(kCode, &snap_); }, 15000));
  ClickLabel(KR_IDC_BOX_PRICELABEL);  // a typed price
  ASSERT_TRUE(IsEnabled(Item(KR_IDC_BOX_PRICE)));
  char above[64], below[64];
  const std::string up = BoxPrice(snap_.nUpperLimit + 100), down = BoxPrice(snap_.nLowerLimit - 100);
  std::snprintf(above, sizeof above, "委托价格[%.2f]大于涨停价[%.2f]", (snap_.nUpperLimit + 100) / 10000.0 + 0.00005,
                snap_.nUpperLimit / 10000.0 + 0.00005);
  std::snprintf(below, sizeof below, "委托价格[%.2f]小于跌停价[%.2f]", (snap_.nLowerLimit - 100) / 10000.0 + 0.00005,
                snap_.nLowerLimit / 10000.0 + 0.00005);
  const std::string ok = BoxPrice(snap_.nLastPrice);
  const struct {
    const char* code;
    std::string price;
    const char* quantity;
    int button;
    std::string text;
  } kCases[] = {
      {"", ok, "100", KR_IDC_BOX_BUY, "请输入正确的证券代码"},
      {"60000", ok, "100", KR_IDC_BOX_BUY, "在证券代码表中未找到该表项,不允许委托交易"},
      {kCode, "", "100", KR_IDC_BOX_BUY, "请输入正确委托价格"},
      {kCode, "0", "100", KR_IDC_BOX_SELL, "请输入正确的委托价格"},
      {kCode, "-1", "100", KR_IDC_BOX_BUY, "请输入正确的委托价格"},
      {kCode, up, "100", KR_IDC_BOX_BUY, above},
      {kCode, down, "100", KR_IDC_BOX_SELL, below},
      {kCode, ok, "", KR_IDC_BOX_BUY, "请输入委托数量"},
      {kCode, ok, "0", KR_IDC_BOX_BUY, "请输入正确的委托数量"},
      {kCode, ok, "10,050", KR_IDC_BOX_BUY, "买入股数须为100的整数倍"},
      // More than 1,000 orders of 1,000,000 shares: refused before the confirmation (it once showed
      // "2147483647股" for 3,000,000,000 and sent 3,000 orders of 1,000,000).
      {kCode, ok, "1,000,000,100", KR_IDC_BOX_BUY, krstock::SplitBoundRefusal(1000000100)},
      {kCode, ok, "3,000,000,000", KR_IDC_BOX_SELL, krstock::SplitBoundRefusal(3000000000LL)},
      {kCode, ok, "99,999,999,999,999,999,999", KR_IDC_BOX_BUY, "请输入正确的委托数量"},
  };
  const long sent = peer_.CountOf(110200);
  for (const auto& k : kCases) {
    Set(KR_IDC_BOX_CODE, k.code);
    if (k.code == std::string(kCode) && Text(KR_IDC_BOX_PRICELABEL) != "指定价格:") ClickLabel(KR_IDC_BOX_PRICELABEL);
    Set(KR_IDC_BOX_PRICE, k.price.c_str());
    Set(KR_IDC_BOX_QTY, k.quantity);
    const size_t shown = Boxes().size();
    AnswerMessageBox("提示", IDOK);
    Press(k.button);
    ASSERT_TRUE(Handled());
    ASSERT_EQ(shown + 1, Boxes().size()) << k.text;
    EXPECT_EQ(k.text, Boxes().back().text);
    EXPECT_EQ("提示", Boxes().back().caption);
  }
  EXPECT_EQ(sent, peer_.CountOf(110200));
  // Enter in the code edit moves on to the typed price; in the quantity edit to the buy button.
  Set(KR_IDC_BOX_CODE, kCode);
  ::SetFocus(Item(KR_IDC_BOX_CODE));
  PostKey(Item(KR_IDC_BOX_CODE), VK_RETURN);
  ASSERT_TRUE(Handled());
  EXPECT_EQ(Item(KR_IDC_BOX_PRICE), ::GetFocus());
}

// A paste into the quantity edit is held to the typing rule: taken whole (grouped) or refused whole, the
// edit keeping its text; a pasted 3,000,000,000, a fraction or a sign never become another quantity.
TEST_F(StockDeskTradeTest, APastedQuantityIsTakenWholeOrRefusedWhole) {
  ASSERT_TRUE(Open());
  HWND q = Item(KR_IDC_BOX_QTY);
  EXPECT_EQ(krstockdesk::AmountEditTextLimit(), (int)::SendMessageA(q, EM_GETLIMITTEXT, 0, 0));
  auto paste = [&](const char* text) {
    const bool ok = PutOnClipboard(box_, text);
    if (ok) ::SendMessageA(q, WM_PASTE, 0, 0);
    return ok;
  };
  const struct {
    const char* before;
    int selStart, selEnd;
    const char* pasted;
    const char* after;
  } cases[] = {
      {"", 0, 0, "3000000000", ""},       {"100", 3, 3, "1.5", "100"},   {"100", 0, 3, "-100", "100"},
      {"", 0, 0, "12ab", ""},             {"", 0, 0, "1,000", "1,000"},  {"1,000", 5, 5, "00", "100,000"},
      {"1,000", 0, 5, "999999999", "999,999,999"}, {"999,999,999", 11, 11, "9", "999,999,999"},
  };
  for (const auto& c : cases) {
    Set(KR_IDC_BOX_QTY, c.before);
    ::SendMessageA(q, EM_SETSEL, c.selStart, c.selEnd);
    ASSERT_TRUE(paste(c.pasted)) << "the clipboard";
    EXPECT_EQ(c.after, Text(KR_IDC_BOX_QTY)) << c.before << " + " << c.pasted;
  }
}

// Pasted numbers by Ctrl+V and Shift+Insert, as a trader pastes them: each is taken whole or refused whole by
// its edit, and then either nothing leaves and the trader is told, or the confirmation shows exactly what the
// fields hold and the peer receives exactly that.
TEST_F(StockDeskTradeTest, PastedNumbersLeaveAsShownOrNotAtAll) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty() && StockSnapshot(kCode, &snap_); }, 15000));
  ClickLabel(KR_IDC_BOX_PRICELABEL);  // a typed price
  ASSERT_TRUE(IsEnabled(Item(KR_IDC_BOX_PRICE)));
  CNumEdit* price = dynamic_cast<CNumEdit*>(CWnd::FromHandlePermanent(Item(KR_IDC_BOX_PRICE)));
  ASSERT_NE(nullptr, price);
  const std::string ok = BoxPrice(snap_.nLastPrice);
  const std::string low = "1.5";  // below the limit-down price
  char below[80];
  std::snprintf(below, sizeof below, "委托价格[1.50]小于跌停价[%.2f]", snap_.nLowerLimit / 10000.0 + 0.00005);
  ASSERT_LT(15000, snap_.nLowerLimit);
  const std::string over = "1234567890123";
  const struct {
    int field;
    const char* pasted;
    const char* held;       // the field's text after the paste
    std::string outcome;    // the box shown: a refusal's text, or "" for the confirmation and the order
  } kCases[] = {
      {KR_IDC_BOX_PRICE, "0.23456", "", "请输入正确委托价格"},
      {KR_IDC_BOX_PRICE, "1.5", "1.5", below},
      {KR_IDC_BOX_PRICE, "1,000", "", "请输入正确委托价格"},
      {KR_IDC_BOX_PRICE, "-1", "-1", "请输入正确的委托价格"},
      {KR_IDC_BOX_PRICE, over.c_str(), "", "请输入正确委托价格"},
      {KR_IDC_BOX_QTY, "0.23456", "", "请输入委托数量"},
      {KR_IDC_BOX_QTY, "1.5", "", "请输入委托数量"},
      {KR_IDC_BOX_QTY, "1,000", "1,000", ""},
      {KR_IDC_BOX_QTY, "-1", "", "请输入委托数量"},
      {KR_IDC_BOX_QTY, over.c_str(), "", "请输入委托数量"},
  };
  for (bool ctrlV : {true, false}) {
    for (const auto& k : kCases) {
      const std::string what = std::string(ctrlV ? "Ctrl+V " : "Shift+Insert ") + k.pasted +
                               (k.field == KR_IDC_BOX_PRICE ? " as the price" : " as the quantity");
      Set(KR_IDC_BOX_PRICE, k.field == KR_IDC_BOX_PRICE ? "" : ok.c_str());
      Set(KR_IDC_BOX_QTY, k.field == KR_IDC_BOX_QTY ? "" : "100");
      const int refusals = price->Refusals();
      ASSERT_TRUE(PasteByKeys(CWnd::FromHandle(Item(k.field)), k.pasted, ctrlV)) << what;
      // Taken (the text changes) or refused (the price edit counts it; the quantity edit's keys are all
      // handled once the queue holds no more of them).
      ASSERT_TRUE(PumpUntil([&] {
        if (!Text(k.field).empty()) return true;
        if (k.field == KR_IDC_BOX_PRICE) return price->Refusals() > refusals;
        return HIWORD(::GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) == 0;
      }, 5000)) << what;
      ASSERT_TRUE(Handled());
      EXPECT_EQ(k.held, Text(k.field)) << what;
      const size_t shown = Boxes().size();
      const long sent = peer_.CountOf(110200);
      if (!k.outcome.empty()) {
        AnswerMessageBox("提示", IDOK);
        Press(KR_IDC_BOX_BUY);
        ASSERT_TRUE(Handled());
        ASSERT_EQ(shown + 1, Boxes().size()) << what;
        EXPECT_EQ(k.outcome, Boxes().back().text) << what;
        ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent";
        EXPECT_EQ(sent, peer_.CountOf(110200)) << what;
        continue;
      }
      AnswerMessageBox("普通买入", IDOK);
      ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY)) << what;
      const std::vector<CKRStockReqFun0200> rows = LastOrderRows();
      ASSERT_EQ(1u, rows.size()) << what;
      EXPECT_EQ(1000, rows[0].llQuantity) << what;
      EXPECT_EQ(krstock::OrderPrice(ok, snap_.nDecimals), rows[0].llPrice) << what;
      EXPECT_EQ(krstockdesk::ConfirmationOf(1, true, kCode, 1000, rows[0].llPrice, 2, 1).text, Boxes()[shown].text)
          << what;
    }
  }
  // The code edit: a paste its six characters would cut ("6000361" to "600036") is refused whole; a code
  // that fits is taken.
  for (bool ctrlV : {true, false}) {
    Set(KR_IDC_BOX_CODE, kCode);
    ASSERT_TRUE(PasteByKeys(CWnd::FromHandle(Item(KR_IDC_BOX_CODE)), "6000361", ctrlV));
    ASSERT_TRUE(PumpUntil([&] { return HIWORD(::GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) == 0; }, 5000));
    ASSERT_TRUE(Handled());
    EXPECT_EQ(kCode, Text(KR_IDC_BOX_CODE)) << (ctrlV ? "Ctrl+V" : "Shift+Insert");
    ASSERT_TRUE(PasteByKeys(CWnd::FromHandle(Item(KR_IDC_BOX_CODE)), kShenzhen, ctrlV));
    ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_CODE) == kShenzhen; }, 5000)) << Text(KR_IDC_BOX_CODE);
  }
}

// The answerer of the confirmation that switches the box's code from another window while it is open.
AFX_MODAL_ANSWERER g_previousAnswerer = nullptr;
HWND g_switchFrame = nullptr;
BOOL SwitchWhileConfirming(const AFX_MODAL_REQUEST* req, INT_PTR* result) {
  if (g_switchFrame && req->nKind == AFX_MODAL_MESSAGEBOX && std::string(req->lpszCaption) == "普通买入") {
    char text[16] = "600000";
    ::SendMessageA(g_switchFrame, kTakeCode, (WPARAM)text, 0);  // a position row or a list elsewhere
    g_switchFrame = nullptr;
  }
  return g_previousAnswerer ? g_previousAnswerer(req, result) : FALSE;
}

// The code switched from another window while the confirmation is open: the confirmed order leaves as it was
// shown. The price typed for the fund (three decimals) goes with its code: the stock taken then has no price,
// and nothing leaves (it once went as 97750 for a price typed 9.775, confirmed as "9.78").
TEST_F(StockDeskTradeTest, ACodeSwitchedDuringTheConfirmationChangesNothingThatLeaves) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Select(kFund, "50ETF"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty() && StockSnapshot(kFund, &snap_); }, 15000));
  ClickLabel(KR_IDC_BOX_PRICELABEL);
  ASSERT_EQ(3u, snap_.nDecimals);
  const int64_t units = (snap_.nLastPrice / 100) * 100 + 50;  // a third decimal of 5
  const std::string typed = BoxPrice(units);
  ASSERT_EQ('5', typed.back()) << typed;
  ::SetFocus(Item(KR_IDC_BOX_PRICE));
  ::SendMessageA(Item(KR_IDC_BOX_PRICE), EM_SETSEL, 0, -1);
  TypeText(Item(KR_IDC_BOX_PRICE), typed.c_str());
  ASSERT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_PRICE) == typed; }, 5000)) << Text(KR_IDC_BOX_PRICE);
  Set(KR_IDC_BOX_QTY, "100");

  g_switchFrame = frame_;
  g_previousAnswerer = AfxSetModalAnswerer(&SwitchWhileConfirming);
  AnswerMessageBox("普通买入", IDOK);
  const size_t shown = Boxes().size();
  const bool placed = PlaceAndWait(KR_IDC_BOX_BUY);
  AfxSetModalAnswerer(g_previousAnswerer);
  ASSERT_TRUE(placed);
  EXPECT_EQ(nullptr, g_switchFrame) << "the switch ran inside the confirmation";
  EXPECT_EQ(kCode, Text(KR_IDC_BOX_CODE));
  const std::vector<CKRStockReqFun0200> rows = LastOrderRows();
  ASSERT_EQ(1u, rows.size());
  EXPECT_STREQ(kFund, rows[0].szSecCode);
  EXPECT_EQ(units, rows[0].llPrice);
  EXPECT_EQ(100, rows[0].llQuantity);
  ASSERT_LT(shown, Boxes().size());
  EXPECT_EQ(krstockdesk::ConfirmationOf(1, true, kFund, 100, units, 3, 1).text, Boxes()[shown].text);

  // The stock now in the box has no price of the fund's.
  EXPECT_EQ("", Text(KR_IDC_BOX_PRICE));
  const long sent = peer_.CountOf(110200);
  AnswerMessageBox("", IDOK);
  Press(KR_IDC_BOX_BUY);
  ASSERT_TRUE(Handled());
  EXPECT_EQ("请输入正确委托价格", Boxes().back().text);
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind anything sent";
  EXPECT_EQ(sent, peer_.CountOf(110200));
}

// A split order whose answer comes in part: the first row's part is answered (the peer refuses it, funds) and the
// rest never come. The refused row is shown, and once the transport gives up on the others the trader is told
// which two orders to look up in 当日委托; their late parts bring nothing more.
TEST_F(StockDeskTradeTest, ASplitOrderWhoseLaterPartsNeverComeNamesTheOrdersToLookUp) {
  ASSERT_TRUE(Open());
  ::SendMessageA(Item(KR_IDC_BOX_CONFIRM), BM_CLICK, 0, 0);  // no confirmation
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000));
  Set(KR_IDC_BOX_QTY, "2,500,000");
  KrPartsWait partsWait(500);
  peer_.Hold(110200);
  AnswerMessageBox("提示", IDOK);  // the first row's refusal
  AnswerMessageBox("提示", IDOK);  // the orders whose answers never came
  const size_t shown = Boxes().size();
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY));
  ASSERT_EQ(3u, LastOrderRows().size()) << "one request of three rows";
  ASSERT_EQ(1, peer_.ReleaseFirst(110200, 1));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == shown + 2; }, 15000)) << "the trader is told";
  EXPECT_EQ(0u, Boxes()[shown].text.find("证券代码:[600000] 委托失败:[")) << Boxes()[shown].text;
  EXPECT_EQ("2笔委托未收到应答,请在当日委托中查询:\r\n证券代码:600000 买卖方向:普通买入 委托数量:1000000"
            "\r\n证券代码:600000 买卖方向:普通买入 委托数量:500000",
            Boxes()[shown + 1].text);
  peer_.Release(110200);
  ASSERT_TRUE(LaterAnswer(server_)) << "a later request's answer, behind the late parts";
  EXPECT_EQ(shown + 2, Boxes().size());
}

TEST_F(StockDeskTradeTest, ServerFailuresAndPeerRefusalsAreShown) {
  ASSERT_TRUE(Open());
  ::SendMessageA(Item(KR_IDC_BOX_CONFIRM), BM_CLICK, 0, 0);  // no confirmation
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000));
  Set(KR_IDC_BOX_QTY, "100");

  // A refused request: one box with the server's text.
  peer_.FailNext(110200, -3, "资金不足");
  AnswerMessageBox("提示", IDOK);
  size_t shown = Boxes().size();
  const size_t orders = Orders().size();
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == shown + 1; }, 15000));
  EXPECT_EQ("证券代码:[600000] 委托失败:[资金不足]", Boxes().back().text);
  EXPECT_EQ(orders, Orders().size());

  // The connection dropped after the order was placed: the order once in the book, one box naming it to be
  // looked up in 当日委托.
  peer_.DropAt(110200, KR_PEER_DROP_AFTER_EXEC);
  AnswerMessageBox("提示", IDOK);
  shown = Boxes().size();
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY));
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == shown + 1; }, 15000));
  EXPECT_EQ("1笔委托未收到应答,请在当日委托中查询:\r\n证券代码:600000 买卖方向:普通买入 委托数量:100",
            Boxes().back().text);
  EXPECT_EQ(orders + 1, Orders().size());
  ASSERT_TRUE(PumpUntil([&] {
    int state = -1;
    return KR_ZIVeravGetServerState(server_, state) == 1;
  }, 15000));

  // The market server gone: the question answered Cancel sends nothing. (The box may empty a followed price
  // once its snapshot is gone; the price is put back so that the market check is the one that answers.)
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000));
  const std::string price = Text(KR_IDC_BOX_PRICE);
  KR_RADorivuEndServer(stockMarket_);
  stockMarket_ = 0;
  AnswerMessageBox("提示", IDCANCEL);
  long sent = peer_.CountOf(110200);
  ::SetWindowTextA(Item(KR_IDC_BOX_PRICE), price.c_str());
  ClickButton(Item(KR_IDC_BOX_BUY));
  ASSERT_TRUE(Handled());
  EXPECT_EQ("现货行情服务器尚未连接,是否继续委托下单?", Boxes().back().text);
  EXPECT_EQ(sent, peer_.CountOf(110200));

  // The trade server gone: refused before the question.
  KR_ZIVeravEndServer(server_);
  server_ = -1;
  shown = Boxes().size();
  AnswerMessageBox("提示", IDOK);
  ClickButton(Item(KR_IDC_BOX_BUY));
  ASSERT_TRUE(Handled());
  ASSERT_EQ(shown + 1, Boxes().size());
  EXPECT_EQ("现货交易服务器尚未连接,禁止交易操作", Boxes().back().text);
  EXPECT_EQ(sent, peer_.CountOf(110200));
}

// The option link lost and the account logged in again, on the same option server (the login sent once more)
// or on a new one (as the login dialog does: the old server ended, a new one made): the open window's next
// stock order goes out on the account's stock part and reaches the peer's book.
TEST_F(StockDeskTradeTest, AStockOrderReachesThePeerAfterTheOptionLinkWasLostAndTheAccountLoggedInAgain) {
  for (const bool newServer : {false, true}) {
    SCOPED_TRACE(newServer ? "on a new option server" : "on the same option server");
    if (!frame_) {
      ASSERT_TRUE(Open());
    }
    ::SendMessageA(Item(KR_IDC_BOX_CONFIRM), BM_SETCHECK, BST_UNCHECKED, 0);
    ::SendMessageA(box_, WM_COMMAND, MAKEWPARAM(KR_IDC_BOX_CONFIRM, BN_CLICKED), (LPARAM)Item(KR_IDC_BOX_CONFIRM));

    ASSERT_TRUE(LoseTheTradeLink(newServer, sink_.heads)) << "the option server logged in again by itself and linked";
    sink_.heads.clear();
    ASSERT_TRUE(LoginThroughPipe(sink_.m_hWnd, 1038, "10000003", sink_.heads)) << "the account's login again";
    int part = -1;
    ASSERT_TRUE(FirstStockServer(&part)) << "the account's stock part after the login";
    ASSERT_TRUE(PumpUntil([&] {
      int state = -1;
      return KR_ZIVeravGetServerState(part, state) == 1;
    }, 15000));

    ASSERT_TRUE(Select(kCode, "浦发银行"));
    ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000));
    Set(KR_IDC_BOX_QTY, "100");
    const size_t orders = Orders().size();
    const size_t shown = Boxes().size();
    ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY)) << (Boxes().size() > shown ? Boxes().back().text : "no order sent");
    ASSERT_TRUE(PumpUntil([&] { return Orders().size() == orders + 1; }, 15000));
    EXPECT_EQ(kCode, Orders().back().code);
    EXPECT_EQ(100, Orders().back().quantity);
  }
  server_ = -1;  // the stock part ends with its option server
}

// A switch of site ends the stock market server the box found when it opened: the box looks it up again,
// follows a price moved at the peer from the new server, and orders without asking about an unlinked market
// server.
TEST_F(StockDeskTradeTest, AfterANewMarketServerTheBoxFollowsAndOrdersAgain) {
  ASSERT_TRUE(Open());
  ::SendMessageA(Item(KR_IDC_BOX_CONFIRM), BM_CLICK, 0, 0);  // no confirmation
  ASSERT_TRUE(Select(kCode, "浦发银行"));
  ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));

  // The peer's last price moves away from the followed price the box shows.
  const std::string shown = Text(KR_IDC_BOX_PRICE);
  KR_PeerQuote q = {};
  ASSERT_TRUE(KrPeerStepUntilMoved(peer_, kCode, [&](long long last) { return BoxPrice(last) == shown; }, &q));
  EXPECT_TRUE(PumpUntil([&] { return Text(KR_IDC_BOX_PRICE) == BoxPrice(q.last); }, 20000))
      << "the moved price " << BoxPrice(q.last) << " from the new market server, shows " << Text(KR_IDC_BOX_PRICE);

  Set(KR_IDC_BOX_QTY, "100");
  const size_t orders = Orders().size(), shownBoxes = Boxes().size();
  ASSERT_TRUE(PlaceAndWait(KR_IDC_BOX_BUY))
      << (Boxes().size() > shownBoxes ? Boxes().back().text : "no order sent");
  EXPECT_TRUE(PumpUntil([&] { return Orders().size() == orders + 1; }, 15000));
  EXPECT_EQ(shownBoxes, Boxes().size()) << "no question about the market server";
}

TEST_F(StockDeskTradeTest, CodesFromOtherWindowsPassTheStockLoginCheck) {
  ASSERT_TRUE(Open());
  // The check looks at the first stock server of the layer: ready with its account logged in.
  ASSERT_TRUE(PumpUntil([] {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int n = 0, state = -1;
    bool ready = false;
    if (KR_ZIVeravGetServerAccoutInfo(list, n, 0) == 0)
      for (int i = 0; i < n; ++i)
        if (list[i].nKind == KRZIVERAV_STOCK) {
          ready = list[i].nLoginCount > 0 && KR_ZIVeravGetServerState(list[i].nServerId, state) == 1;
          break;
        }
    KR_ZIVeravFreeAccountInfo(list, n);
    return ready;
  }, 15000));
  ASSERT_TRUE(Select(kFund, "50ETF")) << "the box has its code list";
  // A logged-in stock account: taken at once, no dialog. An empty text does nothing.
  char text[16] = "600000xx";
  ::SendMessageA(frame_, kTakeCode, (WPARAM)text, 0);
  EXPECT_EQ(kCode, Text(KR_IDC_BOX_CODE));
  EXPECT_EQ("浦发银行", Text(KR_IDC_BOX_NAME));
  char empty[4] = "";
  ::SendMessageA(frame_, kTakeCode, (WPARAM)empty, 0);
  EXPECT_EQ(kCode, Text(KR_IDC_BOX_CODE));
  EXPECT_TRUE(ModalLog().empty());

  // Without a stock account: the tip; Cancel drops the code, OK opens the multi-account login, and a stock
  // account logged in meanwhile takes the code.
  KR_ZIVeravEndServer(server_);
  server_ = -1;
  struct Step {
    INT_PTR tip;
    bool logIn;
    const char* code;
    const char* taken;
  } kSteps[] = {{IDCANCEL, false, "510050", kCode}, {IDOK, false, "510050", kCode}, {IDOK, true, "000001", "000001"}};
  int tips = 0, logins = 0;
  const Step* now = nullptr;
  OnModalShown([&](CWnd* w) {
    if (CKR_OperTip_Dlg* tip = dynamic_cast<CKR_OperTip_Dlg*>(w)) {
      ++tips;
      EXPECT_EQ("账户未登录，请先登录股票账户", std::string((LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, 1024))));
      tip->SendMessage(WM_COMMAND, now->tip, 0);
    } else {
      ++logins;
      EXPECT_EQ("多账户登录", std::string((LPCSTR)TextOf(w->m_hWnd)));
      if (now->logIn) {
        EXPECT_TRUE(LoginStockAccount());
      }
      w->PostMessage(WM_CLOSE);
    }
  });
  AllowReal(AFX_MODAL_DIALOG);
  for (const Step& s : kSteps) {
    now = &s;
    std::strcpy(text, s.code);
    ::SendMessageA(frame_, kTakeCode, (WPARAM)text, 0);
    ASSERT_TRUE(Handled());
    EXPECT_EQ(s.taken, Text(KR_IDC_BOX_CODE)) << s.code;
  }
  EXPECT_EQ(3, tips);
  EXPECT_EQ(2, logins);
}

// The link stalled: an order typed by hand and sent by a click on 买入 (its question answered), then at once the
// next order's keys. The click leaves the focus on the button only while the order is handled: the next order
// starts at the code, its keys landing there (and the whole next order leaving as typed) whether or not the
// first order's answer has come.
TEST_F(StockDeskTradeTest, AClickOnBuyWhileTheLinkStallsLeavesTheNextOrdersKeysTheCode) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(BringToForeground(frame_));
  ::SetFocus(Item(KR_IDC_BOX_CODE));
  const size_t orders = Orders().size();
  const long sent = peer_.CountOf(110200);
  peer_.Hold(KR_PEER_EVERY_FUNCTION);
  const char* codes[] = {kCode, kShenzhen};
  const char* qtys[] = {"100", "200"};
  const HWND code = Item(KR_IDC_BOX_CODE), qty = Item(KR_IDC_BOX_QTY), buy = Item(KR_IDC_BOX_BUY);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(TypeByHand(codes[i])) << i;
    EXPECT_EQ(codes[i], Text(KR_IDC_BOX_CODE)) << i << ": the code's keys went to field " << ::GetDlgCtrlID(::GetFocus());
    ASSERT_TRUE(PumpUntil([&] { return !Text(KR_IDC_BOX_PRICE).empty(); }, 15000)) << i << ": no price followed";
    // Enter walks from the code to the quantity (past the price when it is open).
    for (int press = 0; press < 3 && ::GetFocus() != qty; ++press) ASSERT_TRUE(SendKeyChordTaken(0, VK_RETURN));
    ASSERT_EQ(qty, ::GetFocus()) << i;
    ASSERT_TRUE(TypeByHand(qtys[i]));
    AnswerMessageBox("普通买入", IDOK);
    RECT rc;
    ::GetWindowRect(buy, &rc);
    ASSERT_TRUE(SendClick(POINT{(rc.left + rc.right) / 2 + (i ? 6 : 0), (rc.top + rc.bottom) / 2}));
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110200) >= sent + i + 1; }, 15000)) << i << ": not sent";
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == code; }, 5000))
        << i << ": the focus stayed on field " << ::GetDlgCtrlID(::GetFocus()) << " with no answer come";
  }
  peer_.Release(KR_PEER_EVERY_FUNCTION);
  ASSERT_TRUE(PumpUntil([&] { return Orders().size() == orders + 2; }, 15000));
  for (int i = 0; i < 2; ++i) {
    const KR_PeerOrderInfo o = Orders()[orders + i];
    EXPECT_EQ(codes[i], o.code) << i;
    EXPECT_EQ(std::atoll(qtys[i]), o.quantity) << i;
    EXPECT_EQ(1, o.tradeType) << i;
  }
}

}  // namespace
