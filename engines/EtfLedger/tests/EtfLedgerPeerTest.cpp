// A basket buy against the test peer's trade server: the stock account logs in through the trade pipe,
// the position's trade calls go to the real AccountStore, its quotes come from the kit's fakes, which
// mirror the peer's own prices of the two stocks. The host's part is played by a window that takes the
// answer head, fetches the answer rows from AccountStore and hands them to the family's answer export;
// the family's answer thread gives them to the position, which then knows the order as its own. The
// peer places one row per request, so the basket's second stock is set not to trade.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EtfLedgerCore.h"
#include "KrAccountStore.h"
#include "KrEngineFakes.h"
#include "KrEnginePeerTest.h"
#include "KrHeads.h"
#include "KrQuoteRows.h"
#include "KrReqDataApi.h"
#include "KrTestPeer.h"
#include "KrTradePipe.h"
#include "KrWindowTest.h"
#include "ToolBox.h"
#include "TradeRecStockOrder.h"

namespace {

const UINT kLoginMsg = 1038;
const UINT kOrderMsg = WM_USER + 600;

// Keeps the heads of the login and order answers it is sent.
class CAnswerProbe : public CWnd {
 public:
  std::vector<__KR_AnsHead_Normal> logins, orders;
  bool Create() { return CreateEx(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr) != FALSE; }

 protected:
  LRESULT OnLogin(WPARAM w, LPARAM) { return Keep(logins, w); }
  LRESULT OnOrder(WPARAM w, LPARAM) { return Keep(orders, w); }
  LRESULT Keep(std::vector<__KR_AnsHead_Normal>& to, WPARAM w) {
    __KR_AnsHead_Normal h;
    std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
    to.push_back(h);
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAnswerProbe, CWnd)
ON_MESSAGE(kLoginMsg, OnLogin)
ON_MESSAGE(kOrderMsg, OnOrder)
END_MESSAGE_MAP()

std::string TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  return std::string(base) + "etf_peer_" + std::to_string(GetCurrentProcessId());
}

class EtfLedgerPeerTest : public KrEnginePeerTest {
 protected:
  EtfLedgerPeerTest() : KrEnginePeerTest(KRZIVERAV_STOCK) {}
  void SetUp() override {
    KrEnginePeerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(probe_.Create());
  }
  void TearDown() override {
    CKRETFFamily::Arbitrage().DeleteAll();
    CKRETFFamily::Arbitrage().Exit();
    KrEtfSetQuoteServer(0);
    KrEtfClearLoginAccounts();
    if (probe_.m_hWnd) probe_.DestroyWindow();
    RemoveDirectoryA((TempDir() + "\\ETFLog").c_str());
    RemoveDirectoryA(TempDir().c_str());
    KrEnginePeerTest::TearDown();
  }
  bool Login() { return LoginThroughPipe(probe_.m_hWnd, kLoginMsg, "10000001", probe_.logins); }
  // Trade calls to the real layers; quotes from the fakes, as the peer prices the codes.
  void Bind(const std::vector<const char*>& codes) {
    CKR_EngineFakes& f = CKR_EngineFakes::Get();
    f.Install();
    KR_BindEngineKit(KitOnTradeLayer());
    f.AddMarketServer(9, KRRADORIVU_STOCK);
    std::vector<KRMD_struStockSnapshot> snaps;
    for (const char* code : codes) {
      KR_PeerQuote q = {};
      ASSERT_TRUE(peer_.Quote(code, &q)) << code;
      KRMD_struStockSnapshot s = {};
      KrEtfCopyText(s.szCode, 24, code);
      s.nLastPrice = static_cast<uint32_t>(q.last);
      s.nPreClose = static_cast<uint32_t>(q.last);
      s.arrnAskPrice[0] = static_cast<uint32_t>(q.ask);
      s.arrnAskVolume[0] = 100000;
      s.arrnBidPrice[0] = static_cast<uint32_t>(q.bid);
      s.arrnBidVolume[0] = 100000;
      snaps.push_back(s);
      asks_.push_back(q.ask);
    }
    f.SetMarketRows(9, 1101, snaps.data(), static_cast<int>(snaps.size()), sizeof snaps[0]);
  }

  CAnswerProbe probe_;
  std::vector<long long> asks_;
};

TEST_F(EtfLedgerPeerTest, ABasketBuyOfThePeersStocksIsPlacedAnsweredAndKnownAsThePositionsOwn) {
  ASSERT_TRUE(Login());
  Bind({"600000", "600036", "510050"});
  // The host's login account record: the account block of the login and the shareholder rows.
  CKRZIVeravServerAccountInfo* accounts = nullptr;
  int n = 0;
  ASSERT_EQ(0, KR_ZIVeravGetServerAccoutInfo(accounts, n, id_));
  ASSERT_TRUE(accounts && accounts->nLoginCount > 0 && accounts->nHolderCount > 0);
  std::vector<char> block(accounts->pLoginRows, accounts->pLoginRows + KR_ETF_ACCOUNT_BYTES);
  const std::vector<char> holders(accounts->pHolderRows,
                                  accounts->pHolderRows + accounts->nHolderCount * KR_ETF_HOLDER_BYTES);
  const int holderCount = accounts->nHolderCount;
  ASSERT_NE(0, block[KR_ETF_ACCOUNT_ID_AT]);

  CKRETFFamily& arb = CKRETFFamily::Arbitrage();
  ASSERT_EQ(0, arb.Init(TempDir().c_str()));
  ASSERT_EQ(0, arb.SetLoginAccInfo(id_, block.data(), holders.data(), holderCount));
  ASSERT_EQ(0, arb.SetMarketServerID(9));
  __KR_ETFPosInfo* info = nullptr;
  ASSERT_EQ(0, arb.Create(0, info));
  const int64_t id = info->llPosID;
  delete info;
  ASSERT_EQ(0, arb.SetAccount(id, block.data()));
  // One unit: 100 shares of 600000 (and 200 of 600036, not traded here) at the best ask.
  std::vector<char> etf(KR_ETFINFO_BYTES, 0), rows(2 * KR_ETFBASKET_ROW_BYTES, 0);
  std::memcpy(&etf[KR_ETFINFO_CODE_AT], "510050", 6);
  std::memcpy(&etf[KR_ETFINFO_EXCODE_AT], "510051", 6);
  const int market = 2, minUnit = 1000, count = 2;
  std::memcpy(&etf[KR_ETFINFO_MARKET_AT], &market, 4);
  std::memcpy(&etf[KR_ETFINFO_MINUNIT_AT], &minUnit, 4);
  std::memcpy(&etf[KR_ETFINFO_COUNT_AT], &count, 4);
  const char* codes[2] = {"600000", "600036"};
  for (int i = 0; i < 2; ++i) {
    char* r = &rows[static_cast<size_t>(i) * KR_ETFBASKET_ROW_BYTES];
    std::memcpy(r, codes[i], 6);
    const int qty = 100 * (i + 1);
    std::memcpy(r + 56, &qty, 4);
    r[60] = '1';
  }
  ASSERT_EQ(0, arb.SetETFInfo(id, etf.data(), rows.data(), const_cast<char*>("50ETF")));
  const __KR_ETFTradeType bestAsk = {13, 0, 0};
  ASSERT_EQ(0, arb.SetETFTradeType(id, &bestAsk));
  ASSERT_EQ(0, arb.SetUnTradeFlag(id, 1, 1));

  ASSERT_EQ(0, arb.Buy(id, probe_.m_hWnd, static_cast<int>(kOrderMsg), -1));
  ASSERT_TRUE(peer_.WaitCount(110200, 1, 15000));
  ASSERT_TRUE(PumpUntil([&] { return !probe_.orders.empty(); }, 15000));
  const __KR_AnsHead_Normal head = probe_.orders[0];
  EXPECT_EQ(0, head.nResult);
  char* buf = nullptr;
  int got = 0;
  ASSERT_EQ(
      0, KR_ZIVeravGetAnsData(id_, reinterpret_cast<char*>(const_cast<__KR_AnsHead_Normal*>(&head)), 0, buf, got, 0));
  ASSERT_EQ(1, got);
  const auto* answers = reinterpret_cast<CKRStockAnsFun0200*>(buf);
  EXPECT_EQ(0, answers[0].nResult);
  const std::string answers0 = answers[0].szOrderNo;
  ASSERT_EQ(0, arb.QueueAnswer(head.nPackId, 110200, answers, got, sizeof(CKRStockAnsFun0200)));
  delete[] buf;
  auto sentOrders = [&] {
    int k = -1;
    arb.WithPosition(id, [&](CKRETFPosBase& p) {
      CKRCriticalLock lock(p.m_locks[KR_ETFLOCK_SENT]);
      k = static_cast<int>(p.m_sent.size());
      return 0;
    });
    return k;
  };
  ASSERT_TRUE(PumpUntil([&] { return sentOrders() == 1; }, 5000));

  KR_PeerBooks books;
  ASSERT_TRUE(peer_.ReadBooks("10000001", &books));
  ASSERT_EQ(1u, books.orders.size());
  EXPECT_EQ("600000", books.orders[0].code);
  EXPECT_EQ(1, books.orders[0].tradeType);
  EXPECT_EQ(100, books.orders[0].quantity);
  EXPECT_EQ(asks_[0], books.orders[0].price);
  EXPECT_EQ(books.orders[0].orderNo, answers0);
  __KR_ETFPosInfo now;
  ASSERT_EQ(0, arb.GetPosInfo(id, &now));
  EXPECT_EQ(1, now.nStage);
}

}  // namespace
