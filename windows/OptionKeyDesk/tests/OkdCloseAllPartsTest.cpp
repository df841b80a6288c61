// The hot-key window's 全平 answered only in part: the close request of every position leaves as one request,
// the first close's answer comes from the peer and the rest never does. Once the transport gives up waiting,
// the position pane names the closes whose outcome is unknown, to be looked up in 当日委托.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KrOkdQuery.h"
#include "KrPartsWait.h"
#include "KrPeerTrade.h"
#include "KrQueryKitLayers.h"
#include "KrReqDataApi.h"
#include "KrRecordingHost.h"
#include "KrTradeWindowTest.h"
#include "OkdHoldingsTest.h"
#include "OptionKeyDeskRes.h"

namespace okdcloseallparts {

class OkdCloseAllPartsTest : public okdholdings::OkdHoldingsTest {
 protected:
  void SetUp() override {
    OkdHoldingsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateHost("热键交易", 10, 10, 900, 560, WS_CLIPCHILDREN));
    // Tips kept and answered OK; the close dialog closes at once.
    CatchTips([](CWnd* dlg) {
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(okd::IDC_OKD_HP_CLOSE, BN_CLICKED),
                       (LPARAM)::GetDlgItem(dlg->m_hWnd, okd::IDC_OKD_HP_CLOSE));
    });
  }
  void TearDown() override {
    if (deck_.m_hWnd) deck_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  // The deck on its position page, every position listed and valued.
  okd::CKRWnd_QueryHold* HoldPane() {
    CRect client;
    host_.GetClientRect(&client);
    if (!deck_.Create(nullptr, "查询", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, &host_,
                      okd::CKRQueryDeck::kWindowId))
      return nullptr;
    deck_.SetHostWindow(host_.m_hWnd);
    const RECT r = deck_.LowerStrip().GetItem(1)->rc;
    ::SendMessageA(deck_.LowerStrip().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2));
    ::SendMessageA(deck_.LowerStrip().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2));
    okd::CKRWnd_QueryHold& pane = deck_.HoldPane();
    const bool valued = PumpUntil(
        [&] {
          return pane.Holds().size() == 3 && !pane.Basics().empty() && pane.OptionSnaps().size() == 3 &&
                 pane.QueryList().GetListItems() == 3;
        },
        20000);
    return valued ? &pane : nullptr;
  }

  KrRecordingHost host_;
  okd::CKRQueryDeck deck_;
};

// A 全平 of three positions whose first close is answered and whose other two never are: one tip names both
// unanswered closes (contract, side, quantity), once; the answered close is not among them.
TEST_F(OkdCloseAllPartsTest, ACloseAllWhoseLaterPartsNeverComeNamesTheClosesToLookUp) {
  okd::CKRWnd_QueryHold* pane = HoldPane();
  ASSERT_NE(nullptr, pane) << "the positions listed and valued";
  KrPartsWait partsWait(500);
  peer_.Hold(140200);
  const long before = peer_.CountOf(140200);
  const int from = KR_PeerTradeRequestCount(140200);
  pane->SendMessage(WM_USER + 31486);  // 全平
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) > before; }, 15000)) << "the closes at the peer";
  const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(from);
  ASSERT_EQ(3u, rows.size()) << "one request of three closes";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first close's answer";
  std::string want = "部分委托未收到应答,请查询当日委托:";
  for (size_t i = 1; i < rows.size(); ++i)
    want += "\n合约编码:" + krquery::FieldText(rows[i].szContractCode, 16) +
            (rows[i].nTradeType == 1 ? " 买入平仓" : " 卖出平仓") +
            " 数量:" + std::to_string((long long)rows[i].llQuantity);
  ExpectLostRowsNamedOnce(140200, want);
}

}  // namespace okdcloseallparts
