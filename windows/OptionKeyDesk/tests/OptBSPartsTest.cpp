// The hot-key order panel's split order answered only in part: the rows leave as one request, the first row's
// answer comes from the peer and the rest never does. Once the transport gives up waiting, the panel names the
// orders whose outcome is unknown, to be looked up in 当日委托; before, it forgot the request at its first
// answer and said nothing of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KrOptionKeyDesk.h"
#include "KrPartsWait.h"
#include "KrPeerTrade.h"
#include "KrReqDataApi.h"
#include "KrRecordingHost.h"
#include "KrTradeWindowTest.h"
#include "OkdTipsTest.h"
#include "OptionKeyDeskRes.h"
#include "SettingsVault.h"

namespace optbsparts {

class OptBSPartsTest : public OkdTipsTest {
 protected:
  void SetUp() override {
    OkdTipsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateHost("下单面板", 20, 20, 420, 560));
    // The tip and error dialogs' texts, each closed with OK as it shows.
    CatchTips(nullptr, true);
  }
  void TearDown() override {
    if (panel_.m_hWnd) panel_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  HWND Item(int id) { return ::GetDlgItem(panel_.m_hWnd, id); }

  KrRecordingHost host_;
  CKRDialog_OptBS panel_{1};
};

// A buy of 5 split at 2 a row (2, 2, 1) whose first row is answered and whose other two never are: one dialog
// names both unanswered orders (contract, side, quantity), once.
TEST_F(OptBSPartsTest, ASplitOrderWhosePartsAreLostNamesTheOrdersToLookUp) {
  KR_struParamHotKeyTrd p = {};
  p.maxOrderAmount = 2;
  p.autoSplit = 1;
  p.allowBothSides = 1;
  p.autoPriceBase = 6;
  p.autoPriceOffset = 5;
  KR_SetParam_HotKeyTrd(&p, 1);
  ASSERT_TRUE(panel_.CreatePanel(&host_, host_.m_hWnd));
  ::SetWindowTextA(Item(IDC_OPTBS_CODE), "10000002");
  ::SetFocus(Item(IDC_OPTBS_CODE));
  PostKey(Item(IDC_OPTBS_CODE), VK_RETURN);
  ASSERT_TRUE(PumpUntil(
      [&] { return !TextOf(Item(IDC_OPTBS_PRICE)).IsEmpty() && ::GetFocus() != Item(IDC_OPTBS_CODE); }, 15000))
      << "the contract's price";
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const long before = peer_.CountOf(140200);
  const int from = KR_PeerTradeRequestCount(140200);
  ::SetWindowTextA(Item(IDC_OPTBS_QTY), "5");
  ::SetFocus(Item(IDC_OPTBS_QTY));
  PostKey(Item(IDC_OPTBS_QTY), VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) > before; }, 15000)) << "the order at the peer";
  const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(from);
  ASSERT_EQ(3u, rows.size()) << "one request of three orders";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first order's answer";
  std::string want = "部分委托未收到应答,请查询当日委托:";
  for (size_t i = 1; i < rows.size(); ++i)
    want += "\n合约编码:10000002 买入开仓 数量:" + std::to_string((long long)rows[i].llQuantity);
  ExpectLostRowsNamedOnce(140200, want);
}

}  // namespace optbsparts
