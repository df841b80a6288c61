// The order entry's calls on the layers above it: bound, the entry takes the option trade server (kind 10114),
// its login block and account records and its contract rows from them, and a later load that finds nothing
// forgets the server it had; unbound, it finds no server and holds no contract rows.
#include <gtest/gtest.h>

#include <vector>

#include "KrOrderEntry.h"

namespace {

bool g_found = true;
std::vector<int> g_kinds;

bool FakeFindTradeServer(int kind, int* server, std::vector<char>* login, std::vector<char>* accounts) {
  g_kinds.push_back(kind);
  if (!g_found) return false;
  *server = 42;
  login->assign(220, 'L');
  accounts->assign(2 * CKR_OrderEntry::kHolderSize, 'A');
  return true;
}

int FakeKeptData(int server, int funNo, char*& rows, int& count, int) {
  if (server != 42 || funNo != 140122) return -1;
  rows = new char[2 * CKR_OrderEntry::kContractSize]();
  count = 2;
  return 0;
}

TEST(OrderEntryCalls, TheEntryReadsTheTradeLayerThroughTheBoundCalls) {
  const KR_OrderEntryCalls before = KR_OrderEntryBound();
  KR_OrderEntryCalls fakes = {};
  fakes.FindTradeServer = &FakeFindTradeServer;
  fakes.KeptData = &FakeKeptData;
  const struct {
    const char* name;
    bool bound, found;
    int server;      // the option server the entry holds after the load
    bool contracts;  // contract rows read
  } cases[] = {
      {"bound, a server", true, true, 42, true},
      {"bound, no server", true, false, -1, false},
      {"unbound", false, true, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KR_BindOrderEntry(c.bound ? fakes : KR_OrderEntryCalls{});
    g_kinds.clear();
    CKR_OrderEntry entry;
    // A server found first and then no longer: the second load decides.
    g_found = true;
    if (c.bound) {
      ASSERT_TRUE(entry.LoadTradeAccount());
    }
    g_found = c.found;
    EXPECT_EQ(c.server != -1, entry.LoadTradeAccount());
    EXPECT_EQ(c.server, entry.OptionServer());
    EXPECT_EQ(c.contracts, entry.LoadContractRows());
    EXPECT_FALSE(entry.ReferenceComplete());  // no market servers in this test
    for (int kind : g_kinds) EXPECT_EQ(CKR_OrderEntry::kOptionTradeKind, kind);
    EXPECT_EQ(c.bound ? 2u : 0u, g_kinds.size());
  }
  KR_BindOrderEntry(before);
}

}  // namespace
