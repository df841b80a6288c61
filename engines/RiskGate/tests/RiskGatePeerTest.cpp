// The risk check over the real data layers and the test peer: the option account logged in through
// AccountStore keeps the peer's positions, QuoteStore keeps the peer's basic information, and with the
// one-side position limit on an opening buy beyond the limit is refused while a buy that closes the held
// short goes on. Only the trade settings come from the kit's fakes (the store would write its file).
#include <cstring>
#include <string>

#include "AccountPeerFixture.h"
#include "KrEngineFakes.h"
#include "KrQuoteStore.h"
#include "KrRiskGate.h"
#include "RiskTestRows.h"

using namespace risktest;

namespace {

class RiskGatePeerTest : public AccountPeerTest {
protected:
  void SetUp() override {
    AccountPeerTest::SetUp();
    // The option market: its basic information comes from the peer's chains.
    CKRRADorivuServerInfo site = {};
    std::strcpy(site.szAddress, "127.0.0.1");
    site.nPort = peer.Port(KR_PEER_MARKET);
    site.nKind = KR_SERVERENTRY_DATA;
    market_ = KR_RADorivuCreateServer(KRRADORIVU_OPTION, &site, 1, 0);
    ASSERT_GT(market_, 0);
    // The real layers' calls; the settings from the fakes.
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    f.Install();
    KR_EngineCalls c = KR_Kit();
    c.RADorivuGetServerAccoutInfo = KR_RADorivuGetServerAccoutInfo;
    c.RADorivuGetMaintianData = KR_RADorivuGetMaintianData;
    c.ZIVeravGetServerAccoutInfo = KR_ZIVeravGetServerAccoutInfo;
    c.ZIVeravGetServerState = KR_ZIVeravGetServerState;
    c.ZIVeravGetMaintianData = KR_ZIVeravGetMaintianData;
    KR_BindEngineKit(c);
  }
  void TearDown() override {
    KR_BindEngineKit(KR_UnboundEngineCalls());
    if (market_ > 0) KR_RADorivuEndServer(market_);
    AccountPeerTest::TearDown();
  }
  // The basic record of an option as the market layer keeps it.
  bool Basic(const char* code, KRMD_struOptionBasicInfo* out) {
    char* rows = nullptr;
    int count = 0;
    bool found = false;
    if (KR_RADorivuGetMaintianData(market_, 1032, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) == 0)
      for (int i = 0; i < count && !found; ++i)
        if (std::strncmp(rows + static_cast<size_t>(i) * 220, code, 16) == 0) {
          std::memcpy(out, rows + static_cast<size_t>(i) * 220, 220);
          found = true;
        }
    delete[] rows;
    return found;
  }

  int market_ = -1;
};

TEST_F(RiskGatePeerTest, TheOneSideLimitRefusesAnOpeningBuyAndPassesAClosingOne) {
  // Account 10000003 holds 10 long of 10000009 and 5 short of 10000012, both on 510050.
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140302, 140301, 140303};
  ASSERT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 3));
  ASSERT_TRUE(PumpUntil([&] { return RowCount(id, 140302) >= 2; }, 20000)) << "the peer's positions are kept";
  KRMD_struOptionBasicInfo shortLeg, longLeg;
  ASSERT_TRUE(PumpUntil([&] { return Basic("10000012", &shortLeg) && Basic("10000009", &longLeg); }, 20000))
      << "the peer's basic information is kept";
  ASSERT_EQ(std::string("510050"), std::string(shortLeg.szUnderlyingCode, 6));

  const std::vector<KR_struWindContTrade> limits = Limits({{1, 12}});
  CKR_EngineFakes::Get().SetWindContTrade(limits.data(), static_cast<int>(limits.size()));
  struct {
    const char* name;
    const KRMD_struOptionBasicInfo* record;
    int quantity, result;
    const char* text;
  } cases[] = {
      {"8 bought against 5 short: 3 opened, 13 long", &shortLeg, 8, 0,
       "标的510050单边持仓10张加开仓3张超过风控上限12张,禁止开仓!"},
      {"the short bought back", &shortLeg, 5, 1, ""},
      {"2 more long: 12, at the limit", &longLeg, 2, 1, ""},
      {"3 more long: 13", &longLeg, 3, 0, "标的510050单边持仓10张加开仓3张超过风控上限12张,禁止开仓!"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    char message[300];
    std::memset(message, 0, sizeof message);
    EXPECT_EQ(c.result, KR_JudgeRiskControl(reinterpret_cast<const char*>(c.record), c.quantity, 1, message, 295,
                                            10000, 0));
    EXPECT_STREQ(c.text, message);
  }
  // A code-only record is found in the market layer's list.
  char codeOnly[220] = "10000012";
  char message[300] = {};
  EXPECT_EQ(0, KR_JudgeRiskControl(codeOnly, 8, 1, message, 295, 10000, 0));
}

}  // namespace
