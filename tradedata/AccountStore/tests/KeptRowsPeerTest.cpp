// The kept positions of an option account over the test peer as the order windows' position read sees
// them: not answered yet (the peer holding 140302), answered with rows, answered with none.
#include <gtest/gtest.h>

#include "AccountPeerFixture.h"
#include "KrAccountStore.h"
#include "KrOrderSendRules.h"

namespace {

// Runs the position read against the test peer, with KR_ZIVeravGetMaintianRows handed to
// KrReadHeldPositions as its source of rows. Each test logs in an option account, names 140302 as
// a query to keep, and pumps until the read no longer fails. Three outcomes have to stay apart: a
// failed read while no answer has come, rows, and an answer without rows.
class KeptRowsPeerTest : public AccountPeerTest {
 protected:
  int Read(int id, const char* contract, KrHeldQuantities* held) {
    return KrReadHeldPositions(&KR_ZIVeravGetMaintianRows, id, "", contract, held, nullptr, nullptr);
  }
};

TEST_F(KeptRowsPeerTest, BeforeTheFirstAnswerTheReadFailsThenHeldRowsGiveEachKindsQuantity) {
  // Held before the login, so no answer can arrive ahead of the reads that expect a failure.
  peer.Hold(140302);
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140302};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 1);
  ASSERT_TRUE(peer.WaitCount(140302, 1, 15000)) << "the query reached the peer";
  KrHeldQuantities held;
  EXPECT_EQ(KR_HELD_READ_FAILED, Read(id, "10000009", &held));
  char* buf = nullptr;
  int n = 0;
  EXPECT_EQ(-1, KR_ZIVeravGetMaintianRows(id, 140302, buf, n, 0));
  EXPECT_EQ(-1, KR_ZIVeravGetMaintianRows(id, 140399, buf, n, 0)) << "a query not kept";
  EXPECT_EQ(-1, KR_ZIVeravGetMaintianRows(id + 100, 140302, buf, n, 0)) << "an unknown server";
  peer.Release(140302);
  ASSERT_TRUE(PumpUntil([&] { return Read(id, "10000009", &held) == KR_HELD_ROWS; }, 15000));
  EXPECT_TRUE(held.matched);
  EXPECT_EQ(10, held.longAvail);
  EXPECT_EQ(0, held.shortAvail);
  ASSERT_EQ(KR_HELD_ROWS, Read(id, "10000012", &held));
  EXPECT_EQ(5, held.shortAvail);
  EXPECT_EQ(0, held.longAvail);
  // KR_HELD_ROWS only says that the account has rows; matched tells whether one of them is for the
  // contract asked about.
  ASSERT_EQ(KR_HELD_ROWS, Read(id, "10000030", &held)) << "rows of other contracts";
  EXPECT_FALSE(held.matched);
  delete[] buf;
}

TEST_F(KeptRowsPeerTest, AnAccountHoldingNothingReadsAsNoneHeld) {
  peer.Stop();
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  cfg.accounts[2].holdingCount = 0;
  ASSERT_EQ(0, peer.Start(cfg));
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140302};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 1);
  KrHeldQuantities held;
  ASSERT_TRUE(PumpUntil([&] { return Read(id, "10000009", &held) != KR_HELD_READ_FAILED; }, 15000));
  EXPECT_EQ(KR_HELD_NONE, Read(id, "10000009", &held));
  char* buf = nullptr;
  // Starts at 5, so the 0 expected below must have been written by the call.
  int n = 5;
  EXPECT_EQ(1, KR_ZIVeravGetMaintianRows(id, 140302, buf, n, 0));
  EXPECT_EQ(0, n);
  // For the same empty answer this export gives -1 where KR_ZIVeravGetMaintianRows gives 1, so one
  // cannot stand in for the other.
  EXPECT_EQ(-1, KR_ZIVeravGetMaintianData(id, 140302, buf, n, 0)) << "the existing export is unchanged";
  delete[] buf;
}

}  // namespace
