// The site pages' list: grade and link texts by table, the connected mark against a server of the trade
// data layer on the test peer, the popup commands, and one server-list fetch per paint pass.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "KrShellRecords.h"
#include "KrSiteList.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"

namespace {

TEST(SiteListTexts, GradeAndLink) {
  struct {
    int v;
    const char *grade, *link;
  } cases[] = {{-2, "", ""},    {-1, "连接失败", ""}, {0, "超时", "未连接"}, {1, "良好", "已连接"},
               {2, "一般", ""}, {3, "差", ""},        {5, "", "未连接"},     {7, "", ""}};
  for (auto c : cases) {
    EXPECT_STREQ(KrSpeedGradeText(c.v), c.grade) << c.v;
    EXPECT_STREQ(KrLinkStateText(c.v), c.link) << c.v;
  }
}

// The mark compares the entry's port with the server's own port, connected or not: a server that is not
// connected (whose port was once kept as -1) never matches an entry of port 1, and the first server with
// the entry's address and port decides.
TEST(SiteListTexts, ConnectedMarkMatchesTheServersOwnPort) {
  auto entry = [](const char* address, int port) {
    std::vector<char> e(72, 0);
    strcpy(e.data(), address);
    memcpy(e.data() + 20, &port, 4);
    return e;
  };
  auto server = [](const char* address, int port, BOOL connected) {
    KrLinkedServer s;
    memset(&s, 0, sizeof s);
    strcpy(s.szAddress, address);
    s.nPort = port;
    s.bConnected = connected;
    return s;
  };
  struct {
    const char* what;
    std::vector<KrLinkedServer> servers;
    int port;
    BOOL mark;
  } cases[] = {
      {"connected, same port", {server("10.0.0.1", 1, TRUE)}, 1, TRUE},
      {"not connected, same port", {server("10.0.0.1", 1, FALSE)}, 1, FALSE},
      {"not connected elsewhere, connected at port 1", {server("10.0.0.1", 8001, FALSE), server("10.0.0.1", 1, TRUE)}, 1,
       TRUE},
      {"not connected at port 8001", {server("10.0.0.1", 8001, FALSE), server("10.0.0.1", 1, TRUE)}, 8001, FALSE},
      {"another address", {server("10.0.0.2", 1, TRUE)}, 1, FALSE},
      {"no server", {}, 1, FALSE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KrIsConnectedEntry(c.servers, entry("10.0.0.1", c.port).data()), c.mark) << c.what;
}

std::vector<std::string> g_copied;
BOOL KeepCopy(LPCSTR text) {
  g_copied.push_back(text);
  return TRUE;
}

class SiteListTest : public KrWindowTest {};

KRLISTCTRL_HEAD Head(const char* title, int code, int offset, int length, int width, int sort) {
  KRLISTCTRL_HEAD h;
  memset(&h, 0, sizeof h);
  strcpy(h.szTitle, title);
  h.nFormat = code;
  h.nOffset = offset;
  h.nLength = length;
  h.nWidth = width;
  h.nSortKind = sort;
  h.nAlign = 2;
  return h;
}

TEST_F(SiteListTest, CellsMarksCommandsAndFetches) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  CKR_TestPeer peer;
  ASSERT_EQ(peer.Start(cfg), 0);
  CKRZIVeravServerInfo site;
  memset(&site, 0, sizeof site);
  strcpy(site.szAddress, "127.0.0.1");
  site.nPort = peer.Port(KR_PEER_TRADE);
  int id = KR_ZIVeravCreateServer(10111, &site, 1, 0);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(PumpUntil(
      [&] {
        int s = 0;
        return KR_ZIVeravGetServerState(id, s) == 1;
      },
      15000));
  KrSiteListKinds().nTradeKind = 10111;

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 480, 420, nullptr, nullptr, nullptr));
  CKR_ListTypeEx list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 480, 420), &host, 500));
  list.m_bTradeList = 1;
  KRLISTCTRL_HEAD heads[] = {Head("主站名称", 31005, 24, 20, 80, 31005), Head("网络延时", 31004, 72, 4, 80, 31004),
                             Head("主站负载", 31004, 76, 4, 130, 31004), Head("状态", 31218, 120, 4, 90, 31004),
                             Head("当前连接", 31220, 120, 4, 90, 31220)};
  list.SetHeadDef(heads, 5, 252, 0);
  std::vector<KR_struSiteRecord> rows(20);
  memset(rows.data(), 0, rows.size() * sizeof rows[0]);
  const int grades[] = {-2, -1, 0, 1, 2, 3, 7};
  for (int i = 0; i < 20; ++i) {
    strcpy(rows[i].szAddress, "127.0.0.1");
    rows[i].nPort = i < 2 ? site.nPort : site.nPort + 1 + i;  // rows 0 and 1 are the connected server
    sprintf(rows[i].szSiteName, "站点%d", i);
    rows[i].nGrade = grades[i % 7];
  }
  list.SetListDataPiont(reinterpret_cast<char*>(rows.data()), 20);
  const char* shown[] = {"", "连接失败", "超时", "良好", "一般", "差", ""};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list.GetCellText(i, 3), shown[i]) << i;
  EXPECT_EQ(list.GetCellText(0, 4), "√");
  EXPECT_EQ(list.GetCellText(1, 4), "√");
  EXPECT_EQ(list.GetCellText(2, 4), "");

  // One server-list fetch per paint pass, beside one per painted cell.
  int before = CKR_ListTypeEx::ServerListFetches();
  LARGE_INTEGER f, t0, t1, t2;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t0);
  list.Invalidate();
  list.UpdateWindow();
  ::QueryPerformanceCounter(&t1);
  int perPass = CKR_ListTypeEx::ServerListFetches() - before;
  EXPECT_EQ(perPass, 1);
  for (int i = 0; i < 20; ++i) KrIsConnectedEntry(KrConnectedServers(TRUE, 10111), reinterpret_cast<char*>(&rows[i]));
  ::QueryPerformanceCounter(&t2);
  printf(
      "[ figures  ] site list repaint of 20 rows: %.3f ms with %d server-list fetch; 20 per-cell fetches alone "
      "%.3f ms\n",
      (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart, perPass, (t2.QuadPart - t1.QuadPart) * 1000.0 / f.QuadPart);

  // Popup commands: 32500 copies (tab after every cell), 32501 goes to the parent.
  AfxSetClipboardHook(&KeepCopy);
  g_copied.clear();
  list.SendMessage(WM_COMMAND, 32500, 0);
  AfxSetClipboardHook(nullptr);
  ASSERT_EQ(g_copied.size(), 1u);
  EXPECT_EQ(g_copied[0].find("主站名称\t网络延时\t主站负载\t状态\t当前连接\t\r\n"), 0u);
  EXPECT_NE(g_copied[0].find("站点0\t0\t0\t\t√\t\r\n"), std::string::npos) << g_copied[0];
  list.SendMessage(WM_COMMAND, 32501, 0);
  MSG msg;
  EXPECT_TRUE(::PeekMessageA(&msg, host.m_hWnd, 32501, 32501, PM_REMOVE));
  host.DestroyWindow();
  KR_ZIVeravEndServer(id);
  peer.Stop();
}

}  // namespace
