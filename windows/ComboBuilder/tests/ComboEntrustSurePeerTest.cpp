// The leg confirmation against the test peer: rows of the peer's contracts, the contract count and the
// premium the dialog shows from QuoteStore's snapshots, as the premium rule gives them; sell legs only: "0.00".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrComboEntrustSureDlg.h"
#include "KrTradeWindowTest.h"

namespace {

class ComboEntrustSureTest : public KrTradeWindowTest {
 protected:
  // A confirmation row of a peer contract.
  krbuilder::KR_struLegConfirm RowOf(const std::string& code, int side, long long qty) {
    krbuilder::KR_struLegConfirm r;
    std::memset(&r, 0, sizeof r);
    CKRDCM_struOptionMarketCode c;
    EXPECT_TRUE(OptionCodeRow(code, &c)) << code;
    std::memcpy(r.szCode, c.szOptionCode, sizeof r.szCode);
    std::memcpy(r.szTradeCode, c.szTradeCode, sizeof r.szTradeCode);
    std::memcpy(r.szName, c.szName, sizeof r.szName);
    r.nExchange = c.nMarket;
    r.nQuantity = qty;
    r.nPriceType = 1;
    r.nPrice = 0;
    r.nUnit = 10000;
    r.nSide = side;
    return r;
  }
  // What the dialog shows for the rows, read while it is up.
  std::pair<std::string, std::string> Shown(const std::vector<krbuilder::KR_struLegConfirm>& rows) {
    CKR_EntrustSureDlg dlg;
    dlg.SetLegRows((int)rows.size(), rows.data());
    std::pair<std::string, std::string> shown;
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([&](CWnd* w) {
      PumpUntil([&] { return !TextOf(::GetDlgItem(w->m_hWnd, KR_IDC_ENTRUSTSURE_PREMIUM)).IsEmpty(); }, 3000);
      shown.first = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, KR_IDC_ENTRUSTSURE_COUNT));
      shown.second = (LPCSTR)TextOf(::GetDlgItem(w->m_hWnd, KR_IDC_ENTRUSTSURE_PREMIUM));
      static_cast<CKR_EntrustSureDlg*>(w)->Grid().UpdateWindow();
      SaveScreenshot(w->m_hWnd, ShotPath("combobuilder_entrustsure.png").c_str());
      w->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    return shown;
  }
};

TEST_F(ComboEntrustSureTest, CountAndPremiumFromThePeersSnapshots) {
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  ASSERT_GE(basics.size(), 2u);
  const std::string a(basics[0].szOptionCode, strnlen(basics[0].szOptionCode, sizeof basics[0].szOptionCode));
  const std::string b(basics[1].szOptionCode, strnlen(basics[1].szOptionCode, sizeof basics[1].szOptionCode));
  ASSERT_TRUE(SubscribeOptions({a, b}));
  KRMD_struOptionSnapshot sa, sb;
  ASSERT_TRUE(OptionSnapshot(a, &sa));
  ASSERT_TRUE(OptionSnapshot(b, &sb));
  std::vector<krbuilder::KR_struLegConfirm> rows = {RowOf(a, 1, 2), RowOf(b, 2, 3)};
  // Expected from the rule over the snapshot's own prices.
  auto prices = [](const KRMD_struOptionSnapshot& s) {
    krbuilder::SnapshotPrices p;
    std::memcpy(&p.ask1, reinterpret_cast<const char*>(&s) + 200, 4);
    std::memcpy(&p.last, reinterpret_cast<const char*>(&s) + 136, 4);
    std::memcpy(&p.ref, reinterpret_cast<const char*>(&s) + 108, 4);
    return p;
  };
  const krbuilder::SnapshotPrices pa = prices(sa), pb = prices(sb);
  ASSERT_GT(krbuilder::PremiumPrice(pa), 0);
  const krbuilder::ConfirmTotals expect = krbuilder::LegConfirmTotals(rows, {&pa, &pb});
  const std::pair<std::string, std::string> shown = Shown(rows);
  EXPECT_EQ("5", shown.first);
  EXPECT_EQ(krbuilder::PremiumText(expect.premium), shown.second);
  EXPECT_NE("0.00", shown.second);
  // Sell legs only pay nothing.
  const std::pair<std::string, std::string> sells = Shown({RowOf(a, 2, 1), RowOf(b, 2, 4)});
  EXPECT_EQ("5", sells.first);
  EXPECT_EQ("0.00", sells.second);
}

}  // namespace
