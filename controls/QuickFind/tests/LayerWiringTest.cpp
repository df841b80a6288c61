// The search edit over the market data layer's own exports and the test peer: the pop-up finds the layer's
// servers, asks for the code lists until the logins have brought them, and then lists the peer's codes.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrQuickFind.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrQuoteStoreTest.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"

namespace {

class LayerWiringTest : public KrQuoteStorePeerSuite<KrWindowTest> {
 protected:
  static int Linked(int type) {
    const int h = CreateMarketServer(type);
    bool ready = h > 0 && PumpUntil(
                              [&] {
                                int state = -1;
                                return KR_RADorivuGetServerState(h, state) == 1;
                              },
                              20000);
    return ready ? h : -1;
  }
};

TEST_F(LayerWiringTest, SearchListOpensOverTheLayersServers) {
  const int stock = Linked(KRRADORIVU_STOCK);
  const int option = Linked(KRRADORIVU_OPTION);
  ASSERT_GT(stock, 0);
  ASSERT_GT(option, 0);
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, cls, "代码查找", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 360, nullptr, nullptr));
  CKR_SmartSearchEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 20, 160, 44), &host, 1001));
  edit.OnCreate_Drop(KR_SEARCH_BOTH);
  host.SetForegroundWindow();
  edit.SetFocus();
  TypeText(edit.m_hWnd, "6");
  ASSERT_TRUE(PumpUntil([&] { return edit.GetTipShowState() == 1 && IsVisible(edit.GetDropDown()->m_hWnd); }));
  // The pop-up found the layer's servers by their market types and asks until the lists are there: the
  // peer's 144 options and 7 stocks (the index among them).
  CKR_DropDownWnd* drop = edit.GetDropDown();
  ASSERT_TRUE(PumpUntil([&] { return drop->GetOptionHandle() == option && drop->GetStockHandle() == stock; }));
  ASSERT_TRUE(PumpUntil([&] { return drop->GetOptionCount() == 144 && drop->GetStockCount() == 7; }, 30000));
  // The next keystrokes list the peer's codes: stocks beginning with "60", then options with "1000000".
  struct Case {
    const char* more;
    std::vector<std::string> codes;
  } cases[] = {{"0", {"600000", "600036"}},
               {nullptr, {"10000001", "10000002", "10000003", "10000004", "10000005", "10000006", "10000007",
                          "10000008", "10000009"}}};
  for (const Case& c : cases) {
    if (c.more) {
      TypeText(edit.m_hWnd, c.more);
    } else {
      edit.SetEditText("100000", -1);
      edit.SetSel(6, 6);
      TypeText(edit.m_hWnd, "0");
    }
    ASSERT_TRUE(PumpUntil([&] { return drop->GetRowCount() == int(c.codes.size()); })) << drop->GetRowCount();
    for (int i = 0; i < drop->GetRowCount(); ++i)
      EXPECT_EQ(c.codes[size_t(i)], std::string(drop->GetRows()[i].szOptionCode, strnlen(drop->GetRows()[i].szOptionCode, 16)));
  }
  host.DestroyWindow();
  EXPECT_EQ(0, KR_RADorivuEndServer(stock));
  EXPECT_EQ(0, KR_RADorivuEndServer(option));
}

TEST_F(LayerWiringTest, AnOptionMarketThatComesLaterOrReplacesTheOldOneReachesTheList) {
  const int stock = Linked(KRRADORIVU_STOCK);
  ASSERT_GT(stock, 0);
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, cls, "代码查找", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 360, nullptr, nullptr));
  CKR_SmartSearchEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 20, 160, 44), &host, 1001));
  edit.OnCreate_Drop(KR_SEARCH_BOTH);
  CKR_DropDownWnd* drop = edit.GetDropDown();
  host.SetForegroundWindow();
  edit.SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return drop->GetStockCount() == 7; }, 30000)) << "the stock market alone";
  EXPECT_EQ(-1, drop->GetOptionHandle());
  // Each option market in turn: the first one made after the list, then a new one after it ended (a switch
  // of site). The list's next keystrokes find it and read its code list.
  int previous = -1;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int option = Linked(KRRADORIVU_OPTION);
    ASSERT_GT(option, 0);
    ASSERT_NE(previous, option);
    edit.SetEditText("", -1);
    TypeText(edit.m_hWnd, "100000");
    // The keystroke finds the new server; its code list is read once the login has brought it.
    ASSERT_TRUE(PumpUntil([&] { return drop->GetOptionHandle() == option && drop->GetOptionCount() == 144; }, 30000));
    TypeText(edit.m_hWnd, "0");
    ASSERT_TRUE(PumpUntil([&] { return drop->GetRowCount() == 9; })) << drop->GetRowCount();
    EXPECT_EQ(stock, drop->GetStockHandle()) << "the stock market kept";
    EXPECT_EQ(0, KR_RADorivuEndServer(option));
    previous = option;
  }
  host.DestroyWindow();
  EXPECT_EQ(0, KR_RADorivuEndServer(stock));
}

}  // namespace
