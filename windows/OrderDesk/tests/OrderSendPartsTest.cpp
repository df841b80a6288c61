// The order box's split order answered only in part: the first part's answer comes from the peer, the rest
// never does. Once the transport gives up waiting, the box names the orders whose outcome is unknown, to be
// looked up in 当日委托, instead of the transport's bare notice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrOrderBox.h"
#include "KrPartsWait.h"
#include "KrPeerTrade.h"
#include "KrReqDataApi.h"
#include "KrTradeWindowTest.h"
#include "OrderBoxHost.h"
#include "OrderDeskRes.h"

namespace ordersendparts {

const char kContract[] = "10000009";  // 50ETF call, four decimals

class OrderSendPartsTest : public KrOrderBoxHostTest<CKR_OrderBox> {
 protected:
  HWND Item(UINT id) { return ::GetDlgItem(box_.m_hWnd, id); }
  CKR_OrderEntry& E() { return box_.Entry(); }
  void Command(UINT id) { box_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }
  // The contract's limit maximum per order, from the basic records the box reads.
  long long LimitMaximum() {
    char* rows = nullptr;
    int count = 0;
    long long most = 0;
    if (KR_RADorivuGetMaintianData(optionMarket_, 1032, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0)
      for (int i = 0; i < count; ++i)
        if (std::strncmp(rows + size_t(i) * 220, kContract, 16) == 0) {
          box_.SetContractCode(rows + size_t(i) * 220 + 16);
          std::memcpy(&most, rows + size_t(i) * 220 + 188, 8);
        }
    delete[] rows;
    return most;
  }
  // A split limit buy to open of qty at the counterparty price.
  void SplitBuy(const std::string& qty) {
    if (TextOf(box_.CodeEdit().m_hWnd) != kContract) box_.CodeEdit().SetEditText(kContract, -1);
    for (UINT m : {IDC_OB_OPEN, IDC_OB_CLOSE, IDC_OB_AUTO}) ::SendMessageA(Item(m), BM_SETCHECK, m == IDC_OB_OPEN, 0);
    Command(IDC_OB_OPEN);
    CComboBox& types = box_.PriceTypes();
    types.SetCurSel(types.FindStringExact(-1, "限价"));
    box_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OB_PRICETYPE, CBN_SELCHANGE), (LPARAM)types.m_hWnd);
    box_.PriceEdit().SetWindowText("对手价");
    ::SetWindowTextA(Item(IDC_OB_QTY), qty.c_str());
    ::SendMessageA(Item(IDC_OB_SPLIT), BM_SETCHECK, BST_CHECKED, 0);
  }
  bool Shown(const std::string& text, size_t from) const {
    for (size_t m = from; m < ModalLog().size(); ++m)
      if (ModalLog()[m].text == text) return true;
    return false;
  }
  std::string Texts(size_t from) const {
    std::string all;
    for (size_t m = from; m < ModalLog().size(); ++m) all += "[" + ModalLog()[m].text + "]";
    return all;
  }
};

// A split order of three parts whose first part's answer comes and whose other two never do: one box names
// both unanswered orders (contract, side, quantity), once; the order whose answer came is not among them.
TEST_F(OrderSendPartsTest, ASplitOrderWhosePartsAreLostNamesTheOrdersToLookUp) {
  const long long most = LimitMaximum();
  ASSERT_GT(most, 1);
  ASSERT_TRUE(
      PumpUntil([&] { return E().ContractNo() == kContract && E().HasSnapshot() && E().BuyPrice() > 0; }, 15000))
      << "the contract and its snapshot";
  KrPartsWait partsWait(500);
  E().SetSuccessTip(0);
  SplitBuy(std::to_string(2 * most + 1));
  peer_.Hold(140200);
  const int sent = KR_PeerTradeRequestCount(140200);
  const long before = peer_.CountOf(140200);
  const size_t modals = ModalLog().size();
  AnswerDialog("", IDOK);
  AnswerMessageBox("提示", IDOK);  // the box of the lost orders (a taken order shows none)
  Command(IDC_OB_BUY);
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140200) > before; }, 15000)) << "the order at the peer";
  const std::vector<CKROptionReqFun0200> rows = LoggedOrderRows(sent);
  ASSERT_EQ(3u, rows.size()) << "one request of three orders";
  ASSERT_EQ(1, peer_.ReleaseFirst(140200, 1)) << "the first order's answer";
  std::string want = "部分委托未收到应答,请查询当日委托:";
  for (size_t i = 1; i < rows.size(); ++i)
    want += "\n合约编码:" + std::string(kContract) + " 买入开仓 数量:" + std::to_string((long long)rows[i].llQuantity);
  const bool told = PumpUntil([&] { return Shown(want, modals); }, 15000);
  peer_.Release(140200);
  EXPECT_TRUE(told) << Texts(modals);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind the late parts";
  int lostBoxes = 0;
  for (size_t m = modals; m < ModalLog().size(); ++m)
    if (ModalLog()[m].text.find("未收到应答") != std::string::npos) ++lostBoxes;
  EXPECT_EQ(1, lostBoxes) << Texts(modals);
}

}  // namespace ordersendparts
