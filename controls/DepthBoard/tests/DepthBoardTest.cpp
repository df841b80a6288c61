// DepthBoard: the board's rules, and the board window over a market data layer played by a small fake
// that keeps one snapshot per code and follows the layer's copy-out convention.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KrDepthBoard.h"
#include "KrHeads.h"
#include "KrWindowTest.h"
#include "ToolBox.h"

namespace {

// Checks the row, text and colour rules directly, then drives a real board window against
// FakeLayer. The fake's static functions fill the board's call table and reach the running test's
// object through FakeLayer::me. SetUp installs the clock hook and the calls before it creates the
// windows, and TearDown destroys the windows before it puts both back. Within a test, Show
// subscribes, Announce plays the layer's answer, and ClickRow posts a mouse message into a row's
// painted rectangle, whose pick CPickHost collects. Work that hangs on the timer or on posted
// messages is awaited with PumpUntil.
CKRDCM_struStockMarketData MakeSnap(int time, int last) {
  CKRDCM_struStockMarketData s = {};
  strcpy(s.szCode, "600000");
  strcpy(s.szName, "浦发银行");
  s.nMarket = 1;
  s.nDecimals = 2;
  s.nTime = time;
  s.nPreClose = 100000;
  s.nLastPrice = last;
  for (int i = 0; i < 10; ++i) {
    // Each level lies 100 units, or 0.01 yuan, beyond the one before.
    s.nAskPrice[i] = last + 100 * (i + 1);
    // The endings 49 and 50 sit on either side of the rounding: 1049 shares are 10 lots, 2050 are
    // 21.
    s.nAskVolume[i] = 1000 * (i + 1) + 49;
    s.nBidPrice[i] = last - 100 * (i + 1);
    s.nBidVolume[i] = 2000 * (i + 1) + 50;
  }
  s.nVolume = 0x100000000LL + 12345600;  // above 32 bits
  return s;
}

// ---------------------------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------------------------
TEST(DepthBoardRules, RowsLabelsAndKindsByLevels) {
  CKRDCM_struStockMarketData s = MakeSnap(93000000, 101000);
  // Both ends of each side, the latest price and one row in the middle, so a reversed level order
  // or a shifted kind shows.
  struct {
    int index;
    const char* label;
    int32_t price;
    int64_t volume;
    int kind;
  } cases[] = {
      {0, "卖⑩", s.nAskPrice[9], s.nAskVolume[9], 9},   {9, "卖①", s.nAskPrice[0], s.nAskVolume[0], 0},
      {10, "最新", s.nLastPrice, s.nVolume, 1002},      {11, "买①", s.nBidPrice[0], s.nBidVolume[0], 10},
      {20, "买⑩", s.nBidPrice[9], s.nBidVolume[9], 19}, {15, "买⑤", s.nBidPrice[4], s.nBidVolume[4], 14},
  };
  for (const auto& c : cases) {
    KR_BoardRow row;
    ASSERT_TRUE(KR_BoardRowAt(s, c.index, row)) << c.index;
    EXPECT_STREQ(c.label, row.label) << c.index;
    EXPECT_EQ(c.price, row.price) << c.index;
    EXPECT_EQ(c.volume, row.volume) << c.index;
    EXPECT_EQ(c.kind, row.kind) << c.index;
  }
  KR_BoardRow row;
  // The nearest index outside the book on each side.
  EXPECT_FALSE(KR_BoardRowAt(s, -1, row));
  EXPECT_FALSE(KR_BoardRowAt(s, 21, row));
  for (int levels = 1; levels <= 10; ++levels) {
    int shown = 0;
    for (int i = 0; i < 21; ++i) {
      bool in = KR_BoardRowShown(i, levels);
      shown += in;
      EXPECT_EQ(i >= 10 - levels && i <= 10 + levels, in) << levels << " " << i;
    }
    // A row for each level on both sides and one for the latest price: 5 levels make 11.
    EXPECT_EQ(2 * levels + 1, shown) << levels;
  }
}

TEST(DepthBoardRules, PriceVolumeAndTimeTexts) {
  char t[64];
  // 123456 stands for 12.3456. Zero decimals fall back to three, hence 12.346, and prices of zero
  // or less give an empty text.
  struct {
    int32_t value;
    int decimals;
    const char* text;
  } prices[] = {{0, 2, ""}, {-5, 2, ""}, {123456, 2, "12.35"}, {123456, 0, "12.346"}, {123456, 4, "12.3456"}};
  for (const auto& c : prices) {
    KR_BoardPriceText(t, sizeof t, c.value, c.decimals);
    EXPECT_STREQ(c.text, t) << c.value << " " << c.decimals;
  }
  EXPECT_EQ(KR_PRICE_UP, KR_BoardPriceClassOf(100001, 100000));
  EXPECT_EQ(KR_PRICE_DOWN, KR_BoardPriceClassOf(99999, 100000));
  EXPECT_EQ(KR_PRICE_EQUAL, KR_BoardPriceClassOf(100000, 100000));
  EXPECT_EQ(KR_PRICE_UP, KR_BoardPriceClassOf(-1, 100000));  // compared unsigned
  // One share gives (1 + 50) / 100 = 0, shown as "0", while no shares give an empty text. The last
  // case needs more than 32 bits.
  struct {
    int64_t shares;
    const char* text;
  } volumes[] = {{0, ""}, {-3, ""}, {1, "0"}, {149, "1"}, {150, "2"}, {0x100000000LL, "42949673"}};
  for (const auto& c : volumes) {
    KR_BoardVolumeText(t, sizeof t, c.shares);
    EXPECT_STREQ(c.text, t) << c.shares;
  }
  // A one-digit hour is padded with a space, not a zero.
  KR_BoardTimeText(t, sizeof t, 93005123);
  EXPECT_STREQ(" 9:30:05.123", t);
  KR_BoardTimeText(t, sizeof t, 145959007);
  EXPECT_STREQ("14:59:59.007", t);
  EXPECT_EQ(RGB(0, 0, 0), KR_BoardPaletteOf(0).back);
  EXPECT_EQ(RGB(255, 255, 255), KR_BoardPaletteOf(1).back);
  EXPECT_EQ(RGB(167, 10, 10), KR_BoardPaletteOf(0).up);
  EXPECT_EQ(RGB(0, 128, 0), KR_BoardPaletteOf(1).down);
}

// ---------------------------------------------------------------------------------------------
// The fake layer
// ---------------------------------------------------------------------------------------------
struct FakeLayer {
  // Must not be 0, which the board takes as having no server. Send and Read refuse any other
  // handle.
  int handle = 3;
  std::map<std::string, CKRDCM_struStockMarketData> snaps;
  std::vector<__KR_ReqHead_Normal> heads;
  std::vector<CKRDCM_struStockMarketCode> bodies;
  // reads counts refused reads too; allocations counts the times Read had to replace the board's
  // buffer.
  int reads = 0, allocations = 0;

  // The call table holds plain function pointers without a context, so the static functions find
  // their object here.
  static FakeLayer* me;
  static int Send(int h, char* head, char* body, char*, char*, char*, char*) {
    if (h != me->handle) return -1;
    // Copied, because the board's head and body are locals that end with its Subscribe call.
    me->heads.push_back(*(const __KR_ReqHead_Normal*)head);
    me->bodies.push_back(*(const CKRDCM_struStockMarketCode*)body);
    return 0;
  }
  static int Read(int h, int kind, char*& rows, int& count, int bytes, char* codes, int n, int) {
    ++me->reads;
    count = 0;
    if (h != me->handle || kind != 1101 || !codes || n < 1) return -1;
    // Found by code alone; the market in the record plays no part.
    auto it = me->snaps.find(((const CKRDCM_struStockMarketCode*)codes)->szCode);
    if (it == me->snaps.end()) return -1;
    count = 1;
    // Follows the layer's convention: too small a buffer is deleted and replaced through the
    // reference. The board offers room for one record, so the tests expect no allocations.
    if (bytes < (int)sizeof(CKRDCM_struStockMarketData)) {
      delete[] rows;
      rows = new char[sizeof(CKRDCM_struStockMarketData) + 10]();
      ++me->allocations;
    }
    memcpy(rows, &it->second, sizeof it->second);
    return 0;
  }
  // Fills the table's remaining slot; the board itself calls only the other two.
  static int Servers(CKRRADorivuServerAccountInfo*&, int& count, int) {
    count = 0;
    return 0;
  }
};
FakeLayer* FakeLayer::me = nullptr;

const UINT kPickMsg = WM_USER + 555;

// The clock the board reads for its request heads: a second before midnight, where a test that read the
// system clock for its expectation could see the next day.
void LastSecondOfTheDay(SYSTEMTIME* now) {
  *now = SYSTEMTIME{2027, 3, 1, 15, 23, 59, 59, 999};
}

class CPickHost : public CWnd {
 public:
  struct Pick {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Pick> picks;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // Collects the whole range, so a pick sent with a different message number is caught as well.
    if (m >= WM_USER && m < WM_USER + 0x8000) picks.push_back({m, w, l});
    return CWnd::WindowProc(m, w, l);
  }
};

class DepthBoardTest : public KrWindowTest {
 protected:
  FakeLayer layer;
  CPickHost host;
  CKRWnd_BSHQ board;

  void SetUp() override {
    KrWindowTest::SetUp();
    // In place before any board can subscribe, since the request head takes its date and time from
    // this clock.
    KRComBaseTool_SetClockHook(LastSecondOfTheDay);
    FakeLayer::me = &layer;
    static const KR_MarketCalls calls = {&FakeLayer::Servers, &FakeLayer::Read, &FakeLayer::Send};
    KR_DepthBoardSetMarketCalls(&calls);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    ASSERT_TRUE(host.CreateEx(0, cls, "价格板", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 60, 60, 420, 520,
                              nullptr, nullptr));
    // High enough for all 21 rows, because the click test needs row 20 painted.
    ASSERT_TRUE(board.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 460), &host, 100));
  }
  void TearDown() override {
    // The windows go first, so no tick can reach the layer's own exports once the calls are put
    // back.
    board.DestroyWindow();
    host.DestroyWindow();
    KR_DepthBoardSetMarketCalls(nullptr);
    KRComBaseTool_SetClockHook(nullptr);
    KrWindowTest::TearDown();
  }
  void Show(const char* code = "600000", int market = 1) {
    // The cast does no harm to the literal: SetStockCode only reads the code.
    board.SetStockCode((char*)code, market, host.m_hWnd, kPickMsg, layer.handle);
  }
  // Tells the board its answer arrived, as the layer does.
  void Announce(int result = 0, int fun = 1101) {
    __KR_AnsHead_Normal a = {};
    a.nHeadSize = 205;
    a.nServiceType = 1000000;
    // The board looks at the function number and the result alone; the other fields just complete
    // the head.
    a.nFunNo = fun;
    a.nResult = result;
    // Sent, not posted: the head is a local, and the board has read its snapshot by the time this
    // returns.
    board.SendMessage(WM_KR_MARKETANSWER, (WPARAM)&a);
  }
  void ClickRow(int index, UINT msg = WM_LBUTTONDOWN) {
    // Rectangles come from the last paint, so the row must have been painted. The click is posted,
    // and the caller has to pump before looking for the pick.
    CRect rc = board.GetRowRect(index);
    ASSERT_FALSE(rc.IsRectEmpty()) << index;
    ::PostMessageA(board.m_hWnd, msg, MK_LBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
  }
};

TEST_F(DepthBoardTest, SubscribesShowsAndFollowsTheBook) {
  Show();
  ASSERT_EQ(1u, layer.heads.size());
  // A reference into the vector, valid because no further request is sent while it is used.
  const __KR_ReqHead_Normal& h = layer.heads[0];
  // Sizes are given as plain numbers, so a changed record layout fails here.
  EXPECT_EQ(101, h.nHeadSize);
  EXPECT_EQ(1000000, h.nServiceType);
  EXPECT_EQ(1101, h.nFunNo);
  EXPECT_EQ(100, h.cTag);
  EXPECT_EQ(1, h.nItemGroups);
  EXPECT_EQ(1, h.nItemCount[0]);
  EXPECT_EQ(60, h.nItemSize[0]);
  // WM_USER + 901, that is 1024 + 901.
  EXPECT_EQ(1925, h.nAnsMsg);
  EXPECT_EQ(board.m_hWnd, KR_GetHeadWnd(h));
  EXPECT_EQ(0, h.nPackId);
  EXPECT_EQ(20270315, h.nDate);  // one reading of the ToolBox clock
  EXPECT_EQ(235959, h.nTime);
  EXPECT_STREQ("600000", layer.bodies[0].szCode);
  EXPECT_EQ(1, layer.bodies[0].nMarket);
  EXPECT_EQ(0, board.GetSnapshot().nTime);  // nothing held yet: an empty book

  // No messages are pumped from here to the wait for the title, so the timer cannot read the
  // snapshot meanwhile and a change must come from Announce.
  layer.snaps["600000"] = MakeSnap(93000000, 101000);
  Announce(5);  // an error answer is ignored
  EXPECT_EQ(0, board.GetSnapshot().nTime);
  Announce(0, 1102);  // so is another function
  EXPECT_EQ(0, board.GetSnapshot().nTime);
  Announce();
  EXPECT_EQ(101000, board.GetSnapshot().nLastPrice);
  // The title is set by the timer, not by the answer, so this waits for a tick.
  ASSERT_TRUE(PumpUntil([&] { return TextOf(board.m_hWnd) == "[600000]浦发银行"; }));
  EXPECT_EQ(0, layer.allocations);

  // The price moves: the next tick shows it.
  long paints = board.GetPaintCount();
  // The quote time has to move along with the price, because the timer compares nothing else of
  // the snapshot.
  layer.snaps["600000"] = MakeSnap(93003000, 102500);
  ASSERT_TRUE(PumpUntil([&] { return board.GetSnapshot().nLastPrice == 102500 && board.GetPaintCount() > paints; }));
  // Ticks with the same quote time paint nothing and allocate nothing.
  board.UpdateWindow();  // a pending paint now
  paints = board.GetPaintCount();
  int reads = layer.reads;
  // With no answers announced, each read is a tick, so four more reads mean four chances to paint
  // needlessly.
  ASSERT_TRUE(PumpUntil([&] { return layer.reads >= reads + 4; }, 5000));
  EXPECT_EQ(paints, board.GetPaintCount());
  EXPECT_EQ(0, layer.allocations);
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "screenshots\\depthboard-dark.png"));
}

TEST_F(DepthBoardTest, LevelsStyleAndTheScreenshots) {
  layer.snaps["600000"] = MakeSnap(93000000, 101000);
  Show();
  Announce();
  // Repaints before it returns, so the rectangles can be checked without pumping.
  board.OnSetBSHandicapNum(5);
  EXPECT_EQ(5, board.GetLevels());
  for (int i = 0; i < 21; ++i) EXPECT_EQ(i >= 5 && i <= 15, !board.GetRowRect(i).IsRectEmpty()) << i;
  // The first shown row (卖⑤) sits at the top.
  EXPECT_LT(board.GetRowRect(5).top, 12);
  // 11 and 0 lie just outside the range and must leave the five levels as they are.
  board.OnSetBSHandicapNum(11);
  board.OnSetBSHandicapNum(0);
  EXPECT_EQ(5, board.GetLevels());
  board.OnSetBSHandicapNum(10);
  board.SetPrcHQ_Style(1);
  board.SetPrcHQ_Style(7);
  EXPECT_EQ(1, board.GetStyle());
  // A change of style only invalidates; the rectangles are still the old ones until this paint.
  board.UpdateWindow();
  // The client is 200 pixels wide and a dark row spans 4 to 195, that is 191, so the limit tells
  // the two layouts apart.
  EXPECT_EQ(board.GetRowRect(0).right - board.GetRowRect(0).left < 190, true);  // light rows are narrow
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "screenshots\\depthboard-light.png"));
}

TEST_F(DepthBoardTest, ClicksPostTheRowsPriceKind) {
  layer.snaps["600000"] = MakeSnap(93000000, 101000);
  Show();
  Announce();
  // The answer only invalidates, and ClickRow needs painted rectangles.
  board.UpdateWindow();
  struct {
    int row;
    UINT msg;
    LPARAM kind;
  } cases[] = {{9, WM_LBUTTONDOWN, 0},
               {10, WM_LBUTTONDOWN, 1002},
               {11, WM_LBUTTONDOWN, 10},
               {0, WM_LBUTTONDBLCLK, 9},
               {20, WM_LBUTTONDBLCLK, 19}};
  for (const auto& c : cases) {
    host.picks.clear();
    ClickRow(c.row, c.msg);
    ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty(); })) << c.row;
    EXPECT_EQ(kPickMsg, host.picks[0].msg);
    // The pick carries the address of the board's own snapshot, not of a copy.
    EXPECT_EQ((WPARAM)&board.GetSnapshot(), host.picks[0].w);
    EXPECT_EQ(c.kind, host.picks[0].l) << c.row;
  }

  // Hover follows the mouse over the rows and leaves with it.
  long paints = board.GetPaintCount();
  CRect r12 = board.GetRowRect(12);
  board.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r12.CenterPoint().x, r12.CenterPoint().y));
  EXPECT_EQ(12, board.GetHoverRow());
  EXPECT_GT(board.GetPaintCount(), paints);  // painted at once
  // (2, 2) is left of the rows, which start at x = 4, and above the first, which starts at y = 5.
  board.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(-1, board.GetHoverRow());

  // The same code and market again: only the notify target changes.
  size_t sent = layer.heads.size();
  // Only the first six characters are compared, so the longer code sends no request and keeps the
  // book, yet the new message number takes effect.
  board.SetStockCode((char*)"600000XY", 1, host.m_hWnd, kPickMsg + 1, layer.handle);
  EXPECT_EQ(sent, layer.heads.size());
  EXPECT_EQ(101000, board.GetSnapshot().nLastPrice);
  host.picks.clear();
  ClickRow(10);
  ASSERT_TRUE(PumpUntil([&] { return !host.picks.empty(); }));
  EXPECT_EQ(kPickMsg + 1, host.picks[0].msg);
  // Another market is another instrument.
  board.SetStockCode((char*)"600000", 0, host.m_hWnd, kPickMsg, layer.handle);
  EXPECT_EQ(sent + 1, layer.heads.size());

  // An empty code clears the board.
  board.SetStockCode((char*)"", 1, host.m_hWnd, kPickMsg, layer.handle);
  // The book is emptied within the call, without waiting for a tick.
  EXPECT_EQ(0, board.GetSnapshot().nLastPrice);
  EXPECT_EQ(0, board.GetSnapshot().szCode[0]);
}

TEST_F(DepthBoardTest, WithoutServerHandleNothingIsSentOrRead) {
  layer.snaps["600000"] = MakeSnap(93000000, 101000);
  board.SetStockCode((char*)"600000", 1, host.m_hWnd, kPickMsg, 0);
  // Even an announced answer must not lead to a read, because the handle is 0.
  Announce();
  // A second board with a handle ticks beside it: once it read twice, the first had its ticks too.
  CKRWnd_BSHQ other;
  ASSERT_TRUE(
      other.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(220, 10, 400, 300), &host, 101));
  other.SetStockCode((char*)"600000", 1, host.m_hWnd, kPickMsg, layer.handle);
  // The single request is the second board's; the first returned before sending.
  ASSERT_EQ(1u, layer.heads.size());
  // These reads are the second board's alone, since the first gives up before it calls the layer.
  ASSERT_TRUE(PumpUntil([&] { return layer.reads >= 3; }));
  EXPECT_EQ(1u, layer.heads.size());
  EXPECT_EQ(0, board.GetSnapshot().nLastPrice);
  EXPECT_EQ(101000, other.GetSnapshot().nLastPrice);
  other.DestroyWindow();
  // Emptied so that the count below covers only the first board's request.
  layer.heads.clear();
  // A fixed handle wins over the argument.
  EXPECT_EQ(0, board.OnSetMarketID(layer.handle));
  // The fake refuses 99 without recording it, so one recorded request shows that the fixed handle
  // was used.
  board.SetStockCode((char*)"600036", 1, host.m_hWnd, kPickMsg, 99);
  EXPECT_EQ(layer.handle, board.GetServerHandle());
  EXPECT_EQ(1u, layer.heads.size());
}

}  // namespace
