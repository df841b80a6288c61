// The library's exit step, in a process of its own: the day's orders reach their files, the threads
// of the layer end.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "AccountTestKit.h"
#include "KrAfx.h"
#include "KrPath.h"
#include "KrWindowHubHost.h"
#include "ToolBox.h"

namespace {

TEST(AccountStoreExit, TheDaysOrdersAreWrittenWhenTheLibraryEnds) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  std::string home;
  for (unsigned n = GetTickCount();; ++n) {  // a folder no earlier run has used
    home = KrPathJoin(base, "kr-exit-" + std::to_string(n));
    if (CreateDirectoryA(home.c_str(), nullptr)) break;
  }
  KR_SetHubHomeFolder(home.c_str());
  int state = 0;
  EXPECT_EQ(-1, KR_ZIVeravGetServerState(1, state));  // enters the library: its start runs
  KR_RegisterServer(1, std::make_shared<HolderServer>(1, std::vector<std::pair<std::string, std::string>>{{"H1", "ACC7"}}));
  std::vector<char> row(210, 0);
  std::strcpy(row.data() + 152, "H1");
  RecordLocalOrders(1, 140200, row.data());
  const std::string path = KrPathJoin(home, "Data", "optiondata", "ACC7.data");
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << "nothing is written before the exit";

  // A speed test in progress: the tester goes with the library.
  __KR_ReqHead_Normal head = {};
  CKRZIVeravServerInfo closed = Entry("127.0.0.1", ClosedPort());
  ASSERT_EQ(0, KR_ZIVeravSpeedServer(&closed, 1, reinterpret_cast<char*>(&head)));
  ASSERT_NE(nullptr, KR_SpeedTester());

  HMODULE lib = GetModuleHandleA("AccountStore.dll");
  ASSERT_NE(nullptr, lib);
  AfxTermModule(lib);
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  ASSERT_TRUE(f.good());
  EXPECT_EQ(116 + 210, static_cast<int>(f.tellg()));
  EXPECT_EQ(nullptr, KR_SpeedTester());
  KR_SetHubHomeFolder(nullptr);
}

}  // namespace
