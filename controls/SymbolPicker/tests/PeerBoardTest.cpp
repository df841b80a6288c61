// The selection dialog against the test peer through QuoteStore: the board stays empty until the option
// server is there and its basic information has arrived, then its timer fills it from the peer's chain,
// and a click on a contract returns the peer's trade code and name. The boards' source follows a new option
// server when the one it held ended.
#include <string.h>

#include "KrPeerMarket.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrTestPeer.h"
#include "PickerTestKit.h"
#include "PickerTestRes.h"

namespace {

// QuoteStore's own exports, counted.
int g_serverLookups = 0;
int CountedAccountInfo(CKRRADorivuServerAccountInfo*& entries, int& count, int handle) {
  ++g_serverLookups;
  return KR_RADorivuGetServerAccoutInfo(entries, count, handle);
}
const KR_MarketCalls kCounted = {&CountedAccountInfo, &KR_RADorivuGetMaintianData, &KR_RADorivuSendReqData};

class PeerBoardTest : public KrQuoteStorePeerSuite<PickerTest> {};

TEST_F(PeerBoardTest, TheBoardFillsFromThePeersBasicInformation) {
  KR_SymbolPickerTest_SetMarketApi(&kCounted);
  CKR_Com_VerifySelect dlg(IDD_PICKER_TEST, nullptr);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    CKR_VerifyChoiceGridCtrl* grid = dlg.GetGrid();
    ASSERT_TRUE(grid && grid->m_hWnd);
    // No option server yet: the timer looks for one and the board stays empty.
    ASSERT_TRUE(PumpUntil([] { return g_serverLookups >= 2; }, 10000));
    EXPECT_TRUE(dlg.GetStrikes().empty());
    EXPECT_EQ(0, grid->GetCombo().GetCount());

    // The option server logs in, loads its code list and the basic information; the timer fills the board.
    ASSERT_GT(CreateMarketServer(KRRADORIVU_OPTION), 0);
    ASSERT_TRUE(PumpUntil([&] { return !dlg.GetStrikes().empty(); }, 30000));
    EXPECT_EQ(1, KR_PeerMarketRequestCount(1032)) << "one standing request for all contracts";

    CString name;
    grid->GetCurUnderlying(name);
    EXPECT_EQ(CString("50ETF"), name);
    EXPECT_EQ(2, grid->GetCombo().GetCount()) << "the peer's two underlyings";
    const char* heads[] = {"2706", "2703", "2702", "2701", "", "2701", "2702", "2703", "2706"};
    for (int c = 0; c < 9; ++c) {
      if (c == 4) continue;
      EXPECT_EQ(CString(heads[c]), grid->GetItemText(0, c)) << c;
    }
    // Nine strikes 2.3000..2.7000 and the adjusted put's own row.
    EXPECT_EQ(11, grid->GetRowCount());
    EXPECT_EQ(CString("2.3000"), grid->GetItemText(1, 4));
    EXPECT_GT(RowOfStrike(*grid, "2.7000A"), 0) << "the adjusted contract";
    EXPECT_TRUE(SaveScreenshot(w->m_hWnd, ShotPath("SymbolPicker-peer.png").c_str()));

    PickUnderlying(*grid, "300ETF");
    EXPECT_EQ(CString("3.6000"), grid->GetItemText(1, 4));
    EXPECT_EQ(-1, RowOfStrike(*grid, "2.7000A"));
    PickUnderlying(*grid, "50ETF");

    // The put of 2.5000 expiring 2703.
    ClickCell(*grid, RowOfStrike(*grid, "2.5000"), ColOfMonth(*grid, "2703", false));
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ(CString("510050P2703M02500"), dlg.m_strContractCode);
  EXPECT_EQ(CString("50ETF沽3月2500"), dlg.m_strContractName);
}

// Runs after the board's test, which made the suite's first option server. That server ends, as on a switch of
// site, and a new one is made: the source looks the server up again and fetches the list from the new one.
TEST_F(PeerBoardTest, AfterANewOptionServerTheListComesFromIt) {
  KrOptionSource source;
  if (!source.FindServer()) ASSERT_GT(CreateMarketServer(KRRADORIVU_OPTION), 0);
  ASSERT_TRUE(PumpUntil([&] { return source.LoadList(); }, 30000));
  const int ended = source.optionHandle;
  ASSERT_GT(ended, 0);
  ASSERT_EQ(0, KR_RADorivuEndServer(ended));
  const int made = CreateMarketServer(KRRADORIVU_OPTION);
  ASSERT_GT(made, 0);
  ASSERT_NE(ended, made);
  ASSERT_TRUE(PumpUntil([&] { return KrMarketRecordsHeld(made, 1032) > 0; }, 30000));
  EXPECT_TRUE(source.LoadList()) << "the list of the new server, held " << source.optionHandle;
  EXPECT_EQ(made, source.optionHandle);
  EXPECT_EQ(KrMarketRecordsHeld(made, 1032), source.basicCount);
  // The load timer's pass holds it as well: complete with the new server's list.
  bool complete = false;
  source.TimerPass(complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(made, source.optionHandle);
}

}  // namespace
