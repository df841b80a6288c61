// QueryKit on real windows: the query list's owner texts and colours through the list, its menus per kind
// answered by the test kit, the row messages, the copy onto the clipboard hook; the terminal's MAC text over
// injected adapter lists, the pane references, the sounds through the sound hook and the log lines through
// the log writer's hook.
#include <gtest/gtest.h>

#include "KrFakeAdapters.h"  // windows.h, after winsock2.h

#include <cstring>
#include <string>
#include <vector>

#include "KrAdapterMac.h"
#include "KrQueryKit.h"
#include "KrQueryKitLayers.h"
#include "KrQueryTestRows.h"
#include "KrShellWidgets.h"
#include "KrWindowTest.h"
#include "LogSink.h"
#include "SettingsVault.h"
#include "ToolBox.h"

namespace {

// The clipboard, sound and log hooks are plain functions with no context argument, so what they
// catch lands in globals. Tests share these, so each test clears the list it reads before use.
std::vector<std::string> g_clip, g_sounds;
struct Line {
  int module, level;
  std::string text;
};
std::vector<Line> g_lines;
BOOL KeepClip(LPCSTR t) {
  // A null pointer is kept as "", because a std::string cannot be built from null; the entry still
  // shows that the call came.
  g_clip.push_back(t ? t : "");
  return TRUE;
}
BOOL KeepSound(LPCSTR s, DWORD) {
  g_sounds.push_back(s ? s : "");
  return TRUE;
}
void KeepLine(int module, int level, const char* text) { g_lines.push_back(Line{module, level, text}); }

// A pane that keeps the messages its list sends and posts it.
class TestPane : public CKR_QueryPaneBase {
 public:
  std::vector<std::pair<UINT, WPARAM>> got;
  // The pane window must exist before its list is created, so a failed Create returns early. size
  // is the byte size of one row record, the record that the heads' offsets point into.
  bool Make(CWnd* parent, int kind, std::vector<KRLISTCTRL_HEAD>& heads, int size, bool virtualList) {
    if (!Create(nullptr, "pane", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 900, 400), parent, 32013))
      return false;
    return CreateList(kind, heads.data(), (int)heads.size(), size, virtualList);
  }

 protected:
  // Messages are noted first and then passed on, so the base class still acts on them. The kept
  // range starts at 32501: a "刷新" choice (32507) is recorded, while the copy command 32500 is not
  // and must be checked through g_clip.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KRQUERY_ROWCLICK || m == WM_KRQUERY_ROWDBLCLK || (m >= 32501 && m <= 32600))
      got.push_back({m, w});
    return CKR_QueryPaneBase::WindowProc(m, w, l);
  }
};

// Builds one column. The memset leaves every field not named here at zero, and title must fit
// szTitle with its ending zero. nDecimals is 4 for all columns, yet the amount column is expected
// as "12.50", so that text does not follow this field.
KRLISTCTRL_HEAD Head(const char* title, int code, int offset, int length, int width = 60) {
  KRLISTCTRL_HEAD h;
  std::memset(&h, 0, sizeof h);
  std::strcpy(h.szTitle, title);
  h.nFormat = code;
  h.nOffset = offset;
  h.nLength = length;
  h.nDecimals = 4;
  h.nWidth = width;
  h.nSortKind = 1;
  h.nAlign = 2;
  return h;
}

// Starts from the shared order row and fixes what the list tests read: status '8', shown as "已成",
// and an amount that differs by side, 12.5 for side 1 and -3.25 otherwise, so the two rows cannot
// be mixed up.
CKROptionAnsFun0303 Order(int side, char oc, char cov, int priceType, long long price, const char* code) {
  CKROptionAnsFun0303 r = OrderRow(side, oc, cov, priceType, price);
  r.cOrderStatus = '8';
  std::strcpy(r.szContractCode, code);
  r.dAmount = side == 1 ? 12.5 : -3.25;
  return r;
}

class QueryListTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    g_clip.clear();
    AfxSetClipboardHook(KeepClip);
    // Offset and length must match the layout of CKROptionAnsFun0303: the status is one byte at
    // 333 and the type text is read from the four bytes at 334. A change to that struct has to be
    // repeated here.
    heads_ = {Head("类别", 31213, 334, 4), Head("合约编码", 31005, 92, 16, 80), Head("委托价格", 31217, 360, 8),
              Head("委托状态", 31203, 333, 1), Head("金额", 31218, 392, 8)};
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "查询列表", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 960, 480), nullptr,
                               0));
  }
  void TearDown() override {
    // The child pane goes before its parent. The check covers a test that ended before Make
    // created the window.
    if (pane_.m_hWnd) pane_.DestroyWindow();
    host_.DestroyWindow();
    AfxSetClipboardHook(nullptr);
    KrWindowTest::TearDown();
  }
  // The list is given a raw pointer to these records, so they live in the fixture and must not be
  // resized while a list shows them.
  std::vector<CKROptionAnsFun0303> rows_ = {Order(2, '0', '1', 1, 523400, "10002001"),
                                            Order(1, '1', '0', 4, 0, "10002002")};
  std::vector<KRLISTCTRL_HEAD> heads_;
  CWnd host_;
  TestPane pane_;
};

TEST_F(QueryListTest, OwnerCodesShowTheirTextsInBothListForms) {
  for (bool virtualList : {true, false}) {
    // The second pass reuses the same pane object, and Create needs one without a window, so the
    // first pass's window is destroyed here.
    if (pane_.m_hWnd) pane_.DestroyWindow();
    ASSERT_TRUE(pane_.Make(&host_, krquery::kPaneOrder, heads_, sizeof(CKROptionAnsFun0303), virtualList));
    CKR_ListQueryTrade& list = pane_.List();
    list.SetListDataPiont(reinterpret_cast<char*>(rows_.data()), (int)rows_.size());
    ASSERT_EQ(2, list.GetListItems());
    // Rows as shown (the list may sort); find each by its code.
    for (int r = 0; r < 2; ++r) {
      const std::string code = (LPCSTR)list.GetCellText(r, 1);
      if (code == "10002001") {
        EXPECT_EQ("    备开", std::string((LPCSTR)list.GetCellText(r, 0))) << virtualList;
        // Prices are whole numbers in ten-thousandths: 523400 / 10000 gives 52.3400.
        EXPECT_EQ("52.3400", std::string((LPCSTR)list.GetCellText(r, 2)));
        EXPECT_EQ("-3.25", std::string((LPCSTR)list.GetCellText(r, 4)));
      } else {
        EXPECT_EQ("买平", std::string((LPCSTR)list.GetCellText(r, 0))) << virtualList;
        // This order has price type 4 and price 0; the cell names the price type instead of
        // showing a zero price.
        EXPECT_EQ("市价FAK", std::string((LPCSTR)list.GetCellText(r, 2)));
        EXPECT_EQ("12.50", std::string((LPCSTR)list.GetCellText(r, 4)));
      }
      EXPECT_EQ("已成", std::string((LPCSTR)list.GetCellText(r, 3)));
    }
    // The colour of a cell through the owner slot.
    char* text = nullptr;
    std::vector<char> buf(64, 0);
    text = buf.data();
    unsigned long fg = 0, bg = 0;
    // The display order is not fixed, so the covered open order is looked up again; with two rows,
    // if it is not row 0 it must be row 1.
    int row = std::string((LPCSTR)list.GetCellText(0, 1)) == "10002001" ? 0 : 1;
    EXPECT_EQ(0, list.OnUpDataItemParam(row, 0, 0, &heads_[0], text, fg, bg));
    EXPECT_EQ(krquery::kGreen, fg);
    // A row of -1 is refused with -1, while the valid row above returns 0 and fills in the colour.
    EXPECT_EQ(-1, list.OnUpDataItemParam(-1, 0, 0, &heads_[0], text, fg, bg));
  }
  char exe[MAX_PATH];
  std::string dir(exe, ::GetModuleFileNameA(nullptr, exe, MAX_PATH));
  // Screenshots go into a folder beside the test program. The result of creating it is not
  // checked, since the folder may be there from an earlier run; a folder that could not be made
  // shows up as a failed save.
  dir = dir.substr(0, dir.find_last_of('\\')) + "\\screenshots";
  ::CreateDirectoryA(dir.c_str(), nullptr);
  EXPECT_TRUE(KrWindowTest::SaveScreenshot(host_.m_hWnd, (dir + "\\querykit_list.png").c_str()));
}

TEST_F(QueryListTest, MenusPerKindCopyAndRowMessages) {
  ASSERT_TRUE(pane_.Make(&host_, krquery::kPaneOrder, heads_, sizeof(CKROptionAnsFun0303), true));
  CKR_ListQueryTrade& list = pane_.List();
  // An empty list copies nothing.
  AnswerMenu(32500);
  // The log may already hold earlier entries, so the wait is for growth past this count and not
  // for a log that is merely non-empty.
  const size_t menusBefore = ModalLog().size();
  RightClick(list.m_hWnd, 200, 60);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > menusBefore; })) << "the menu came up and was answered";
  PumpFor(0);  // what its choice posted
  EXPECT_TRUE(g_clip.empty());
  EXPECT_EQ("复制|刷新", ModalLog().back().text);

  list.SetListDataPiont(reinterpret_cast<char*>(rows_.data()), (int)rows_.size());
  CRect rc;
  // Taken only after the data is set, since row 0 has to exist. The later clicks in this test
  // reuse this rectangle.
  list.GetItemRect(0, &rc, LVIR_BOUNDS);
  // The answer is set up before the click because the menu is modal: once it is open, the test
  // cannot step in until it closes.
  AnswerMenu(32500);
  RightClick(list.m_hWnd, rc.left + 100, rc.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([] { return !g_clip.empty(); }));
  // The copied text is the titles, then one line per row. Each cell, the last one included, is
  // followed by a tab, and each line ends in CR LF.
  std::string want = "类别\t合约编码\t委托价格\t委托状态\t金额\t\r\n";
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 5; ++c) want += std::string((LPCSTR)list.GetCellText(r, c)) + "\t";
    want += "\r\n";
  }
  EXPECT_EQ(want, g_clip.back());
  // The comparison above takes its cells from the list itself; this literal row also pins the
  // text, so an error shared by the list and the copy is noticed.
  EXPECT_NE(std::string::npos, g_clip.back().find("    备开\t10002001\t52.3400\t已成\t-3.25\t\r\n"));

  // "刷新" goes to the pane as its own message.
  AnswerMenu(32507);
  RightClick(list.m_hWnd, rc.left + 100, rc.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& g : pane_.got)
      if (g.first == 32507) return true;
    return false;
  }));

  // Every kind shows its own items.
  const char* menus[] = {"复制", "复制|刷新|撤单|全撤|追单|全追", "复制|刷新", "复制|刷新", "复制|刷新|平仓|全平"};
  // menus is indexed by the pane kind, so a new kind needs both an entry there and a higher bound
  // here.
  for (int kind = 0; kind <= 4; ++kind) {
    list.SetPaneKind(kind);
    AnswerMenu(0);
    const size_t shown = ModalLog().size();
    RightClick(list.m_hWnd, rc.left + 100, rc.CenterPoint().y);
    ASSERT_TRUE(PumpUntil([&] { return ModalLog().size() > shown; })) << kind;
    EXPECT_EQ(menus[kind], ModalLog().back().text) << kind;
  }

  // Left click and double click on a row tell the pane the row.
  pane_.got.clear();
  Click(list.m_hWnd, rc.left + 100, rc.CenterPoint().y);
  ASSERT_TRUE(PumpUntil([&] { return !pane_.got.empty(); }));
  EXPECT_EQ((UINT)WM_KRQUERY_ROWCLICK, pane_.got[0].first);
  // The message's wParam is the row index, here 0 for the first row.
  EXPECT_EQ(0u, pane_.got[0].second);
  pane_.got.clear();
  // Sent, not posted, and got is read without pumping, so the pane must be told before SendMessage
  // returns. The whole list is searched because other messages may be recorded beside it.
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(rc.left + 100, rc.CenterPoint().y));
  bool dbl = false;
  for (auto& g : pane_.got) dbl |= g.first == WM_KRQUERY_ROWDBLCLK;
  EXPECT_TRUE(dbl);
  // A click below the rows sends nothing.
  pane_.got.clear();
  Click(list.m_hWnd, rc.left + 100, 380);
  PumpFor(30);  // time for a row message, which must not come
  for (auto& g : pane_.got) EXPECT_NE((UINT)WM_KRQUERY_ROWCLICK, g.first);
}

// ---- the terminal's MAC text -----------------------------------------------------------------------------

using FakeAdapter = KrFakeAdapter;
// A reference to the test kit's own list: assigning to g_adapters changes what FakeSource reports
// next.
std::vector<KrFakeAdapter>& g_adapters = KrFakeAdapters();
DWORD FakeSource(void* buffer, ULONG* size) { return KrFakeAdapterSource(buffer, size); }

SYSTEMTIME g_now;
// Stands in for the system clock; g_now must be set before the code under test reads the time.
void FixedNow(SYSTEMTIME* t) { *t = g_now; }

// The wanted text is 001A2B3C4D plus the adapter's last field as two hex digits, so the ending
// tells which adapter was chosen. In the first case both could be candidates and the second one
// (0x02) wins; in the second case 0xef gives "...4DEF".
TEST(QueryOrderRowsTest, TerminalMacOverInjectedAdapterLists) {
  struct Case {
    std::vector<FakeAdapter> adapters;
    const char* want;
  } cases[] = {
      {{{"10.0.0.5", "255.0.0.0", "10.0.0.1", 0x01}, {"127.0.0.1", "", "", 0x02}}, "001A2B3C4D02"},
      {{{"", "255.0.0.0", "10.0.0.1", 0x01}, {"10.0.0.6", "", "10.0.0.1", 0xef}}, "001A2B3C4DEF"},  // IP and gateway
      {{{"", "255.255.0.0", "10.0.0.1", 0x01}}, ""},  // a mask without an IP address does not count
      {{{"0.0.0.0", "", "10.0.0.1", 0x01}, {"10.0.0.7", "", "0.0.0.0", 0x02}}, ""},
      {{}, ""},
  };
  // The source is shared by the whole process and is put back at the end. The checks in between
  // are EXPECTs, which do not leave the test early; an ASSERT here could skip the restore.
  KR_AdapterSourceFun prev = KRComBaseTool_SetAdapterSource(FakeSource);
  for (const Case& c : cases) {
    g_adapters = c.adapters;
    // Filled with x beforehand, so an expected "" proves that the function ends the text itself
    // when no adapter fits. The size is 12 hex digits plus the ending zero.
    char mac[13] = "xxxxxxxxxxxx";
    KR_QueryGetTerminalMac(mac);
    EXPECT_STREQ(c.want, mac);
  }
  KRComBaseTool_SetAdapterSource(prev);
}

TEST(QueryOrderRowsTest, ReferencesWithAndWithoutAMacAtEdgeTimes) {
  KR_AdapterSourceFun prev = KRComBaseTool_SetAdapterSource(FakeSource);
  KR_ClockHookFun prevClock = KRComBaseTool_SetClockHook(FixedNow);
  g_adapters = {{"10.0.0.6", "", "10.0.0.1", 0x5f}};
  CKR_QueryOrderRows withMac;
  // SYSTEMTIME's third field is the day of the week, so the first entry is 1 January at midnight.
  // Midnight and 23:59:59 are the two ends of the time fields.
  const SYSTEMTIME times[] = {{2026, 1, 4, 1, 0, 0, 0, 0}, {2026, 6, 1, 15, 10, 0, 5, 0}, {2026, 12, 4, 31, 23, 59, 59, 510}};
  for (const SYSTEMTIME& t : times) {
    g_now = t;
    char ref[24];
    withMac.MakeOrderRef(ref);
    // With an adapter present the reference begins with the last two MAC bytes in hex: 4D and 5F.
    EXPECT_EQ("4D5F", std::string(ref, 4));
    EXPECT_EQ(11u, strnlen(ref, 24)) << "no byte ends the reference";
    // Hour and minute are stored as raw bytes raised by one. Midnight gives 1 and not 0; a zero
    // byte at this place would cut the reference to 7 characters. The highest values are 24 and
    // 60.
    EXPECT_EQ(t.wHour + 1, (unsigned char)ref[7]);
    EXPECT_EQ(t.wMinute + 1, (unsigned char)ref[8]);
  }
  // Without an adapter the first four characters come from the object's counter instead, as
  // decimal digits: 0000, 0001, 0002.
  g_adapters.clear();
  CKR_QueryOrderRows a, b;
  char ref[24];
  for (int i = 0; i < 3; ++i) {
    a.MakeOrderRef(ref);
    char want[5];
    std::snprintf(want, sizeof want, "%04d", i);
    EXPECT_EQ(want, std::string(ref, 4)) << "the pane's counter rises by one";
    EXPECT_EQ(11u, strnlen(ref, 24));
  }
  b.MakeOrderRef(ref);
  EXPECT_EQ("0000", std::string(ref, 4)) << "each pane counts for itself";
  // OrderRef returns the reference made last, so the two texts must agree.
  EXPECT_STREQ(ref, b.OrderRef());
  KRComBaseTool_SetClockHook(prevClock);
  KRComBaseTool_SetAdapterSource(prev);
}

TEST(QueryOrderRowsTest, AdapterRuleChosenByTheWindow) {
  KR_AdapterSourceFun prev = KRComBaseTool_SetAdapterSource(FakeSource);
  // The first adapter has neither an address nor a gateway; the terminal's rule skips it.
  g_adapters = {{"", "", "", 0x01}, {"10.0.0.6", "", "10.0.0.1", 0x02}};
  struct Case {
    bool own;
    const char* matchIp;
    int rule;
    const char* want;
  } cases[] = {{false, nullptr, 0, "4D02"},
               {true, nullptr, KR_ADAPTER_FALLBACK_FIRST, "4D01"},
               {true, "10.0.0.6", KR_ADAPTER_FALLBACK_FIRST, "4D02"},
               {true, nullptr, KR_ADAPTER_FALLBACK_NONE, "0000"}};
  // Without a rule of its own the object uses the terminal's and finds 02. With one, a matching IP
  // address comes before the fallback; lacking a match, the fallback takes the first adapter (01)
  // or none, which leaves the counter.
  for (const Case& c : cases) {
    // A new object per case keeps the counter at zero, which the last case's "0000" depends on.
    CKR_QueryOrderRows rows;
    if (c.own) rows.SetAdapterRule(c.matchIp, c.rule);
    char ref[24];
    rows.MakeOrderRef(ref);
    EXPECT_EQ(c.want, std::string(ref, 4)) << (c.matchIp ? c.matchIp : "") << " " << c.rule;
  }
  KRComBaseTool_SetAdapterSource(prev);
}

TEST(QueryKitLayersTest, TheFirstTradeServerOfAKindInTheServerList) {
  CKRZIVeravServerAccountInfo list[4] = {};
  // 10114 appears twice, at 1 and 3, to show that the first match wins. The result is the index in
  // the list, not the server id.
  const int kinds[4] = {10112, 10114, 10111, 10114};
  for (int i = 0; i < 4; ++i) {
    list[i].nKind = kinds[i];
    list[i].nServerId = 70 + i;
  }
  const struct {
    int count, kind, at;
  } cases[] = {{4, 10114, 1}, {4, 10112, 0}, {4, 10111, 2}, {4, 10113, -1}, {1, 10114, -1}, {0, 10112, -1}};
  // Only the first count entries are searched: with a count of 1 the 10114 at index 1 is not
  // found. No match, an empty list and a null list all give -1.
  for (const auto& c : cases) EXPECT_EQ(c.at, KrQueryKitTradeServerIndex(list, c.count, c.kind)) << c.kind;
  EXPECT_EQ(-1, KrQueryKitTradeServerIndex(nullptr, 4, 10114));
}

TEST(QueryOrderRowsTest, SoundsPerFlagAndPath) {
  void* saved = nullptr;
  int savedCount = 0;
  // The current settings are fetched first because the cases overwrite them. They are put back at
  // the end, and only then is this buffer freed, as a char array.
  KR_GetDefaultParam(saved, savedCount, 0);
  AfxSetSoundHook(KeepSound);
  KR_BindQueryKit(KR_QueryKitCalls{nullptr, nullptr, nullptr});
  g_sounds.clear();
  EXPECT_FALSE(KR_QueryPlayTradeSound(1000)) << "unbound: no settings, no sound";
  KR_BindQueryKitLayers();
  struct Case {
    int kind, flag;
    const char* path;
    bool plays;
  } cases[] = {
      {1000, 1, "c:\\snd\\fill.wav", true}, {1001, 1, "c:\\snd\\ok.wav", true}, {1002, 1, "c:\\snd\\bad.wav", true},
      {1001, 1, "", false},                 {1000, 0, "c:\\snd\\fill.wav", false}, {1003, 1, "c:\\x.wav", false},
  };
  for (const Case& c : cases) {
    std::vector<char> rec(krquery::kDefaultParamSize, 0);
    // Each sound has a four-byte flag with its path right behind it, at 600 for kind 1000, 72 for
    // 1001 and 336 for 1002. Kind 1003 also falls to 336, so it must stay silent even though a set
    // flag and a path are there.
    const int flagAt = c.kind == 1000 ? 600 : c.kind == 1001 ? 72 : 336;
    std::memcpy(rec.data() + flagAt, &c.flag, 4);
    std::strcpy(rec.data() + flagAt + 4, c.path);
    KR_SetDefaultParam(rec.data(), 1);
    g_sounds.clear();
    EXPECT_EQ(c.plays, KR_QueryPlayTradeSound(c.kind)) << c.kind << c.path;
    // The hook must get exactly the configured path once, or not be called at all.
    EXPECT_EQ(c.plays ? std::vector<std::string>{c.path} : std::vector<std::string>{}, g_sounds);
  }
  AfxSetSoundHook(nullptr);
  KR_SetDefaultParam(saved, savedCount);
  delete[] static_cast<char*>(saved);
}

TEST(QueryOrderRowsTest, LogLinesReachTheLogWriterInGbk) {
  KR_SetLogSinkHook(KeepLine);
  g_lines.clear();
  CKROptionReqFun0200 o;
  std::memset(&o, 0, sizeof o);
  std::strcpy(o.szContractCode, "10002001");
  o.nTradeType = 1;
  o.cOpenClose = '1';
  o.cCovered = '1';
  o.nPriceType = 1;
  o.llQuantity = 2;
  // Also in ten-thousandths: 1250 is logged as 0.125, without trailing zeros.
  o.llPrice = 1250;
  KR_QueryLogEntrustOrder(o, "50ETF购", 3, krquery::kReorderSet);
  o.nPriceType = 7;
  KR_QueryLogEntrustOrder(o, "50ETF购", 3, krquery::kCloseOrderSet);  // no line
  CKROptionAnsFun0200 a;
  std::memset(&a, 0, sizeof a);
  a.nResult = -9003;  // refused by its own result code
  std::strcpy(a.szErrText, "资金不足");
  std::strcpy(a.szContractCode, "10002001");
  a.nMarket = 11;
  KR_QueryLogEntrustAnswer(1, &a);
  CKROptionAnsFun0201 c;
  // The zeroed answer carries no error, so the line reports the cancel as sent and takes the
  // contract number from szText1.
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.szText1, "HT1");
  KR_QueryLogCancelAnswer(1, &c);
  // The hook is removed before the ASSERT below, which may leave the test early. Four calls were
  // made, but the order with price type 7 writes nothing, so three lines are expected.
  KR_SetLogSinkHook(nullptr);
  ASSERT_EQ(3u, g_lines.size());
  EXPECT_EQ(50001, g_lines[0].module);
  EXPECT_EQ(2, g_lines[0].level);
  // GBK bytes of "重下限价单:" then the direction "备平"
  EXPECT_EQ(std::string("\xD6\xD8\xCF\xC2\xCF\xDE\xBC\xDB\xB5\xA5:  \xB1\xB8\xC6\xBD 10002001 50ETF\xB9\xBA 委托数量:2张  委托价格:0.125元"),
            g_lines[0].text);
  EXPECT_EQ(7, g_lines[1].level);
  EXPECT_EQ("委托失败,合约编码:10002001,市场:SZ,资金不足 ", g_lines[1].text);
  EXPECT_EQ("合同号:HT1 撤单指令已发送", g_lines[2].text);
}

TEST(QueryMarketHeadTest, OneGroupAnsweredWith1925ToTheWindowAtOneClockReading) {
  KR_ClockHookFun prevClock = KRComBaseTool_SetClockHook(FixedNow);
  // The fields are year, month, day of the week, day, then the time; the 1 is the weekday and must
  // not appear in the date.
  g_now = {2026, 12, 1, 14, 15, 59, 58, 999};
  // The handle is a made-up number that is only compared with nWnd afterwards; no window stands
  // behind it.
  const __KR_ReqHead_Normal h = KrQueryMarketHead(1032, 1, 220, (HWND)(INT_PTR)0x1234);
  KRComBaseTool_SetClockHook(prevClock);
  EXPECT_EQ(101, h.nHeadSize);
  EXPECT_EQ(1000000, h.nServiceType);
  EXPECT_EQ(1032, h.nFunNo);
  EXPECT_EQ(1, h.nItemGroups);
  EXPECT_EQ(1, h.nItemCount[0]);
  EXPECT_EQ(220, h.nItemSize[0]);
  EXPECT_EQ(1925, h.nAnsMsg);
  EXPECT_EQ(0x1234, h.nWnd);
  // Year * 10000 + month * 100 + day: 20260000 + 1200 + 14. The time is packed the same way from
  // 15:59:58, and the 999 milliseconds are dropped without rounding up.
  EXPECT_EQ(20261214, h.nDate);
  EXPECT_EQ(155958, h.nTime);
}

}  // namespace
