// A position against the test peer's trade server, its engine kit bound to the real layers: created,
// given the logged-in option account, its trade types and legs in one run, saved at the end of the run;
// in the next run (a new login, so a new server id) it is loaded from its file and re-bound to the live
// account before anything is sent, while a side never given an account stays unbound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AccountPeerFixture.h"
#include "KrEngineKit.h"
#include "KrEngineKitLayers.h"
#include "KrLegBook.h"
#include "LegBookEngine.h"
#include "ToolBox.h"

namespace {

const char kOptionAccount[] = "10000003";

class LegBookPeerTest : public AccountPeerTest {
 protected:
  void SetUp() override {
    AccountPeerTest::SetUp();
    KR_BindEngineKitToLayers();
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    root_ = std::string(base) + "legbookpeer" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  void TearDown() override {
    OnExitData();
    KR_StopFeedWorker(5000);
    KR_BindEngineKit(KR_UnboundEngineCalls());
    WIN32_FIND_DATAA fd;
    const std::string dir = root_ + "\\OPTARBDATA";
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((dir + "\\" + fd.cFileName).c_str());
      } while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
    RemoveDirectoryA(root_.c_str());
    AccountPeerTest::TearDown();
  }
  // The trade data layer's record of a logged-in server (the caller frees it with KR_KitFreeTradeAccounts).
  static bool Live(int id, CKRZIVeravServerAccountInfo*& info, int& count) {
    info = nullptr;
    count = 0;
    return KR_ZIVeravGetServerAccoutInfo(info, count, id) == 0 && count == 1 && info[0].nLoginCount > 0 &&
           info[0].nHolderCount > 0;
  }
  std::string root_;
};

TEST_F(LegBookPeerTest, SavedPositionIsReboundToTheLiveOptionAccountInTheNextRun) {
  // ---- first run
  const int first = LogIn(KRZIVERAV_OPTION, kOptionAccount);
  ASSERT_GT(first, 0);
  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  CKRZIVeravServerAccountInfo* info = nullptr;
  int count = 0;
  ASSERT_TRUE(Live(first, info, count));
  __KR_ArbPositionHead* head = nullptr;
  ASSERT_EQ(0, OnCreateArb(9, head));
  const __int64 id = head->nId;
  ASSERT_EQ(0, OnSetTradeAcc(id, KR_COMBPOS_FIRST, info));
  KR_KitFreeTradeAccounts(info, count);
  CKRZIVeravServerAccountInfo bound[2] = {};
  ASSERT_EQ(0, OnGetArbTrade(id, bound));
  EXPECT_EQ(first, bound[0].nServerId) << "the account is taken once the registry knows it";
  __KR_TradeType type{2, 1, 7, 13};
  ASSERT_EQ(0, OnSetTradeType(id, KR_COMBPOS_FIRST, KR_OPENCLOSE_OPEN, &type));
  __KR_BasketStock legs[2] = {};
  std::strcpy(legs[0].szCode, "10000001");
  std::strcpy(legs[0].szOptionCode, "10000001");
  legs[0].nMarket = 6;
  legs[0].nUnitQty = 2;
  std::strcpy(legs[1].szCode, "10000002");
  std::strcpy(legs[1].szOptionCode, "10000002");
  legs[1].nMarket = 6;
  legs[1].nUnitQty = 1;
  char name[] = "peer pair";
  ASSERT_EQ(0, OnSetTradeComb(id, KR_COMBPOS_FIRST, 3.0, name, legs, 2));
  for (CKRZIVeravServerAccountInfo& b : bound) {
    delete[] b.pLoginRows;
    delete[] b.pHolderRows;
    delete[] b.pItems;
  }
  ASSERT_EQ(0, OnExitData());
  ASSERT_TRUE(KR_StopFeedWorker(5000));

  // ---- the next run: the account logs in anew (its first server ended)
  KR_ZIVeravEndServer(first);
  const int second = LogIn(KRZIVERAV_OPTION, kOptionAccount);
  ASSERT_GT(second, 0);
  ASSERT_NE(first, second) << "a new server id shows the binding is the live one, not the file's";

  // Loaded alone, the side holds the file's account: no server, so nothing could be sent through it.
  ASSERT_EQ(1, KR_LoadArbDirectory(root_ + "\\OPTARBDATA"));
  {
    KR_LegBookState& st = KR_LegBook();
    CKRCriticalLock t(st.table);
    ASSERT_EQ(1u, st.positions.count(id));
    CKR_ArbPosition& p = *st.positions[id];
    CKRCriticalLock g(p.lock);
    EXPECT_EQ(0, p.data.side[0].account.serverId);
    EXPECT_EQ(kOptionAccount, p.data.side[0].account.HolderText().substr(0, std::strlen(kOptionAccount)))
        << "the file keeps the side's account";
  }
  KR_DestroyAllPositions();

  ASSERT_EQ(0, OnInitPosit(const_cast<char*>(root_.c_str())));
  __KR_ArbPositionHead* heads = nullptr;
  count = 0;
  ASSERT_EQ(0, OnGetArbPosit(heads, count));
  ASSERT_EQ(1, count);
  EXPECT_EQ(id, heads[0].nId);
  delete[] heads;
  ASSERT_EQ(0, OnGetArbTrade(id, bound));
  EXPECT_EQ(second, bound[0].nServerId);
  EXPECT_EQ(KRZIVERAV_OPTION, bound[0].nKind);
  EXPECT_EQ(0, bound[1].nServerId) << "a side without an account stays unbound";
  ASSERT_TRUE(Live(second, info, count));
  ASSERT_EQ(info[0].nLoginCount, bound[0].nLoginCount);
  ASSERT_EQ(info[0].nHolderCount, bound[0].nHolderCount);
  EXPECT_EQ(0, std::memcmp(info[0].pLoginRows, bound[0].pLoginRows, 244 * info[0].nLoginCount))
      << "the login rows are the live ones";
  EXPECT_EQ(0, std::memcmp(info[0].pHolderRows, bound[0].pHolderRows, 119 * info[0].nHolderCount));
  KR_KitFreeTradeAccounts(info, count);
  for (CKRZIVeravServerAccountInfo& b : bound) {
    delete[] b.pLoginRows;
    delete[] b.pHolderRows;
    delete[] b.pItems;
  }
  __KR_BasketStock* loaded = nullptr;
  int n = 0;
  ASSERT_EQ(0, OnGetArbComb(id, KR_COMBPOS_FIRST, loaded, n));
  ASSERT_EQ(2, n);
  EXPECT_STREQ("10000002", loaded[1].szOptionCode);
  EXPECT_EQ(2, loaded[0].nUnitQty);
  delete[] loaded;
  __KR_TradeType types[2] = {};
  ASSERT_EQ(0, OnGetTradeType(id, KR_OPENCLOSE_OPEN, types));
  EXPECT_EQ(2, types[0].nPriceKind);
  EXPECT_EQ(7, types[0].nTradeKind);
  delete head;
}

}  // namespace
