// The exports over the registry: ids, kinds, balance fronts, listing, the auto-maintained lists.
#include <gtest/gtest.h>

#include <memory>

#include "AccountTestKit.h"

namespace {

// Runs the exported server calls on entries of a loopback port that refuses connections, so ids,
// lists and kept state are checked with no server answering. The store and the retry delay are
// shared by the whole process: SetUp empties the one and lengthens the other, and TearDown undoes
// both, so a test starts with no server and with ids counted from 1. Within a test the steps build
// on each other, since servers made earlier stay registered until they are ended.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    KR_ResetAccountStore();
    // The call hands back the delay it replaces, kept here so that TearDown can restore it.
    previousDelay = KR_SetConnectRetryDelay(600000);  // refused connects wait: nothing moves during a test
    closed = ClosedPort();
  }
  void TearDown() override {
    // Emptied before the old delay returns, so this test's servers don't go on under the shorter
    // wait.
    KR_ResetAccountStore();
    KR_SetConnectRetryDelay(previousDelay);
  }
  // Id 0 asks for every registered server. The array comes from the call and is the caller's to
  // free; with n starting at -1, a call that sets nothing gives an empty list instead of a wild
  // loop.
  std::vector<int> Ids() {
    CKRZIVeravServerAccountInfo* out = nullptr;
    int n = -1;
    EXPECT_EQ(0, KR_ZIVeravGetServerAccoutInfo(out, n, 0));
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(out[i].nServerId);
    delete[] out;
    return ids;
  }
  int previousDelay = 0;
  int closed = 0;
};

TEST_F(RegistryTest, CreationGivesIdsKindsAndFrontsAsTheCallerExpects) {
  // An odd start value shows that a failed call leaves the caller's variable alone.
  int state = 7;
  EXPECT_EQ(-1, KR_ZIVeravGetServerState(1, state)) << "nothing registered yet";
  EXPECT_EQ(7, state);
  EXPECT_TRUE(Ids().empty());

  // The cases run in order on one store, and a refused creation still costs an id: the two future
  // servers use up 3 and 4, the unknown kind 5, so the credit server gets 6. Front 20004 outlives
  // the server 4 that was not made. Role 2 adds no front, so there is no 20006.
  struct {
    const char* name;
    int kind;
    std::vector<int> roles;  // one entry per role
    int preferred;
    int result;
    std::vector<int> idsAfter;
  } cases[] = {
      {"the first server gets id 1", KRZIVERAV_STOCK, {0, 0}, 0, 1, {1}},
      {"a balance entry adds a front under 20000 + id", KRZIVERAV_OPTION, {0, 1}, 0, 2, {1, 2, 20002}},
      {"a future kind without balance entries makes nothing", KRZIVERAV_FUTURE, {0}, 0, -1, {1, 2, 20002}},
      {"a future kind with a balance entry keeps its front", KRZIVERAV_FUTURE, {1, 0}, 0, -1, {1, 2, 20002, 20004}},
      {"an unknown kind uses up its id", 99, {0}, 0, -1, {1, 2, 20002, 20004}},
      {"a credit server after them", KRZIVERAV_CREDIT, {0, 2}, -1, 6, {1, 2, 6, 20002, 20004}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CKRZIVeravServerInfo> list;
    for (int role : c.roles) list.push_back(Entry("127.0.0.1", closed, role));
    EXPECT_EQ(c.result, KR_ZIVeravCreateServer(c.kind, list.data(), static_cast<int>(list.size()), c.preferred));
    EXPECT_EQ(c.idsAfter, Ids());
  }
  CKRZIVeravServerInfo one = Entry("127.0.0.1", closed);
  EXPECT_EQ(-1, KR_ZIVeravCreateServer(KRZIVERAV_STOCK, nullptr, 1, 0));
  EXPECT_EQ(-1, KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &one, 0, 0));

  // Kinds as the servers report them, and what a front keeps.
  CKRZIVeravServerAccountInfo* out = nullptr;
  int n = 0;
  // The five records come in the order of the ids above, so out[0] is server 1.
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(out, n, 0));
  ASSERT_EQ(5, n);
  EXPECT_EQ(nullptr, out[0].pLoginRows) << "a server that has not logged in reports empty arrays";
  EXPECT_EQ(0, out[0].nLoginCount);
  delete[] out;
  EXPECT_EQ(KRZIVERAV_OPTION, KR_FindServer(2)->Kind());
  // Server 2 was made from roles {0, 1}: its front holds the one role 1 entry, the server both.
  EXPECT_EQ(1u, KR_FindServer(20002)->ConfiguredList().size()) << "the front keeps the balance entries";
  EXPECT_EQ(2u, KR_FindServer(2)->ConfiguredList().size()) << "the server keeps the whole list";
  EXPECT_EQ(0, KR_FindServer(2)->CurrentEntry().nPort) << "behind a front the server waits for a list";
  EXPECT_EQ(closed, KR_FindServer(1)->CurrentEntry().nPort);
}

TEST_F(RegistryTest, ThePreferredEntryIsSwappedToTheFrontOfTheCallersList) {
  CKRZIVeravServerInfo list[3] = {Entry("127.0.0.1", closed), Entry("127.0.0.2", closed), Entry("127.0.0.3", closed)};
  // Index 2 trades places with index 0 in the caller's own array. It is a swap, not a rotation: 1,
  // 2, 3 becomes 3, 2, 1, where a rotation would give 3, 1, 2.
  const int id = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, list, 3, 2);
  ASSERT_GT(id, 0);
  EXPECT_STREQ("127.0.0.3", list[0].szAddress);
  EXPECT_STREQ("127.0.0.2", list[1].szAddress);
  EXPECT_STREQ("127.0.0.1", list[2].szAddress);
  CKRZIVeravServerInfo linked;
  ASSERT_EQ(0, KR_ZIVeravGetLinkServer(id, linked));
  EXPECT_EQ(0, std::memcmp(&linked, &list[0], sizeof linked)) << "connected to the caller's third entry";
  int state = -1;
  EXPECT_EQ(0, KR_ZIVeravGetServerState(id, state)) << "the site refuses: not linked";
  EXPECT_EQ(0, state);
}

TEST_F(RegistryTest, OneRecordAndUnknownIds) {
  CKRZIVeravServerInfo e = Entry("127.0.0.1", closed);
  const int id = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &e, 1, 0);
  CKRZIVeravServerAccountInfo* out = nullptr;
  int n = 0;
  // Even a failed lookup hands out an array of one record, which the caller has to free.
  EXPECT_EQ(-1, KR_ZIVeravGetServerAccoutInfo(out, n, 42));
  ASSERT_EQ(1, n);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(0, out[0].nServerId) << "a zeroed record";
  delete[] out;
  out = nullptr;
  EXPECT_EQ(0, KR_ZIVeravGetServerAccoutInfo(out, n, id));
  EXPECT_EQ(id, out[0].nServerId);
  delete[] out;

  char* buf = nullptr;
  int count = 0;
  CKRZIVeravServerInfo linked;
  __KR_ReqHead_Normal head = {};
  // 0 means all servers only to the account listing; here it is just an unknown id. The last one
  // is the front's id this server would have with a balance entry.
  for (int unknown : {0, 42, 20000 + id}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(-1, KR_ZIVeravEndServer(unknown));
    EXPECT_EQ(-1, KR_ZIVeravGetLinkServer(unknown, linked));
    EXPECT_EQ(-1, KR_ZIVeravSendReqData(unknown, reinterpret_cast<char*>(&head), nullptr));
    EXPECT_EQ(-1, KR_ZIVeravGetAnsData(unknown, reinterpret_cast<char*>(&head), 0, buf, count, 0));
    EXPECT_EQ(-1, KR_ZIVeravGetMaintianData(unknown, 140303, buf, count, 0));
  }
  EXPECT_EQ(-1, KR_ZIVeravGetMaintianData(id, 140303, buf, count, 0)) << "no query kept for it";
  EXPECT_EQ(-1, KR_ZIVeravSendReqData(id, nullptr, nullptr)) << "a null head";

  // An id can be ended once: afterwards its state can't be read and a second end fails.
  EXPECT_EQ(0, KR_ZIVeravEndServer(id));
  int state = 3;
  EXPECT_EQ(-1, KR_ZIVeravGetServerState(id, state));
  EXPECT_EQ(3, state);
  EXPECT_EQ(-1, KR_ZIVeravEndServer(id));
  EXPECT_TRUE(Ids().empty());
}

TEST_F(RegistryTest, AutoMaintainedListsPerKind) {
  int* funs = nullptr;
  int n = -1;
  int two[] = {140303, 140306};
  // The -1 tells only that no server took the list. It is stored for the kind, and reading it back
  // gives three numbers for the two put in, 140122 being added at the end; the stock list below
  // comes back as it was set.
  EXPECT_EQ(-1, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, two, 2)) << "no option server yet, kept all the same";
  ASSERT_EQ(0, KR_ZIVeravGetMaintianFunID(KRZIVERAV_OPTION, funs, n));
  ASSERT_EQ(3, n);
  EXPECT_EQ((std::vector<int>{140303, 140306, 140122}), std::vector<int>(funs, funs + n));
  delete[] funs;

  CKRZIVeravServerInfo e = Entry("127.0.0.1", closed);
  const int a = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &e, 1, 0);
  const int b = KR_ZIVeravCreateServer(KRZIVERAV_STOCK, &e, 1, 0);
  int stock[] = {110302, 110306};
  EXPECT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, stock, 2));
  EXPECT_EQ((std::vector<int>{110302, 110306}), KR_FindServer(a)->AutoList());
  EXPECT_EQ((std::vector<int>{110302, 110306}), KR_FindServer(b)->AutoList());
  stock[0] = 0;  // the layer keeps its own copy
  funs = nullptr;
  ASSERT_EQ(0, KR_ZIVeravGetMaintianFunID(KRZIVERAV_STOCK, funs, n));
  EXPECT_EQ((std::vector<int>{110302, 110306}), std::vector<int>(funs, funs + n));
  delete[] funs;

  EXPECT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, nullptr, 5)) << "a null array is an empty list";
  EXPECT_TRUE(KR_FindServer(a)->AutoList().empty());
  // A marker address, not memory: it must not be read or freed. An empty list succeeds with n at 0
  // and leaves the pointer as it was, so a caller who frees it regardless has to start from null.
  funs = reinterpret_cast<int*>(0x1);
  ASSERT_EQ(0, KR_ZIVeravGetMaintianFunID(KRZIVERAV_STOCK, funs, n));
  EXPECT_EQ(0, n);
  EXPECT_EQ(reinterpret_cast<int*>(0x1), funs) << "nothing handed out for an empty list";

  KR_ZIVeravEndServer(a);
  KR_ZIVeravEndServer(b);
  EXPECT_EQ(-1, KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, stock, 2)) << "ended ids are skipped";
  n = 9;
  funs = nullptr;
  // An unknown kind differs from an empty list: the read fails and n keeps its 9.
  EXPECT_EQ(-1, KR_ZIVeravSetAutoMaintian(10115, stock, 2));
  EXPECT_EQ(-1, KR_ZIVeravGetMaintianFunID(10115, funs, n));
  EXPECT_EQ(9, n);
  EXPECT_EQ(nullptr, funs);
}

}  // namespace
