// Local calculation over the test peer: with it switched on for the account kind, after a scripted
// trading day the holdings a window reads from the trade data layer equal the peer's own
// holdings rows, asked on a second link of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AccountPeerFixture.h"
#include "KrLocalCalc.h"
#include "KrReqDataApi.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace {

// A link of its own to the peer's trade server: logs an account in and asks one query.
class SecondLink {
public:
  explicit SecondLink(int port) {
    api_.KR_CLTREQDATA_SetRecvDataCallBackFun(&OnRecv);
    ok_ = api_.OnConnect("127.0.0.1", port, "", "", 1) >= 0 &&
          WaitUntil([&] { return api_.GetLinkStates() == KR_LINKSTATE_READY; }, 10000);
  }
  ~SecondLink() { api_.OnClose(); }
  bool Ok() const { return ok_; }

  // Sends one row and waits for its answer: the rows of group 0 (empty on failure).
  std::string Call(int funNo, const void* row, int size) {
    __KR_ReqHead_Normal h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 101;
    h.nServiceType = KR_SERVICE_TRADE;
    h.nFunNo = funNo;
    h.nItemGroups = 1;
    h.nItemCount[0] = 1;
    h.nItemSize[0] = size;
    const __int64 id = api_.OnReqData(&h, static_cast<const char*>(row), 1);
    if (id <= 0) return std::string();
    std::string rows;
    WaitUntil([&] {
      std::lock_guard<std::mutex> l(s_lock);
      for (const Answer& a : s_answers)
        if (a.packId == id && a.result == 0) {
          rows = a.rows;
          return true;
        }
      return false;
    }, 10000);
    return rows;
  }
  // Logs in; the account block of the login answer.
  std::string LogIn(const char* account) {
    CKRStockReqFun0100 login;
    std::memset(&login, 0, sizeof login);
    login.cLoginType = '0';
    std::strcpy(login.szAccount, account);
    std::strcpy(login.szPassword, "123456");
    const std::string rows = Call(110100, &login, sizeof login);
    return rows.size() >= 220 ? rows.substr(0, 220) : std::string();
  }

private:
  struct Answer {
    __int64 packId;
    int result;
    std::string rows;
  };
  static int OnRecv(HWND, int, __KR_AnsHead_Normal* head, char* r0, char*, char*, char*, char*) {
    Answer a{head->nPackId, head->nResult, std::string()};
    if (r0 && head->nItemCount[0] > 0 && head->nItemSize[0] > 0)
      a.rows.assign(r0, static_cast<size_t>(head->nItemCount[0]) * static_cast<size_t>(head->nItemSize[0]));
    std::lock_guard<std::mutex> l(s_lock);
    s_answers.push_back(a);
    return 0;
  }
  static std::mutex s_lock;
  static std::vector<Answer> s_answers;
  CKR_ReqDataApi api_;
  bool ok_ = false;
};
std::mutex SecondLink::s_lock;
std::vector<SecondLink::Answer> SecondLink::s_answers;

template <class R>
std::vector<R> RowsOf(const std::string& bytes) {
  std::vector<R> v(bytes.size() / sizeof(R));
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(R));
  return v;
}

class LocalCalcPeerTest : public AccountPeerTest {
protected:
  void SetUp() override {
    AccountPeerTest::SetUp();
    // The layer reads its switches from the configuration when it starts: start it before they are set.
    ASSERT_TRUE(AfxInitModule(GetModuleHandleA("AccountStore.dll")));
  }
  void TearDown() override {
    AccountPeerTest::TearDown();
    for (int k : {KRZIVERAV_STOCK, KRZIVERAV_OPTION}) KR_SetSelfCalcSwitch(k, 0);
  }

  // The rows a window reads of a kept query.
  template <class R>
  std::vector<R> WindowRows(int id, int funNo) {
    char* buf = nullptr;
    int n = 0;
    std::vector<R> v;
    if (KR_ZIVeravGetMaintianData(id, funNo, buf, n, 0) == 0 && n > 0) {
      v.resize(static_cast<size_t>(n));
      std::memcpy(v.data(), buf, v.size() * sizeof(R));
    }
    delete[] buf;
    return v;
  }
  // The order number of the account's order on code that is still open (last one placed).
  std::string OpenOrder(const char* account, const char* code) {
    KR_PeerBooks books;
    if (!peer.ReadBooks(account, &books)) return std::string();
    std::string no;
    for (const auto& o : books.orders)
      if (o.code == code && o.filled + o.cancelled < o.quantity) no = o.orderNo;
    return no;
  }
  // Waits until the workers have made two passes with nothing left queued.
  bool CalcSettled() {
    const int s = KR_LocalCalcThreadPasses(1), o = KR_LocalCalcThreadPasses(2);
    return WaitUntil([&] {
      return KR_LocalCalcThreadPasses(1) >= s + 2 && KR_LocalCalcThreadPasses(2) >= o + 2 &&
             KR_LocalCalcQueued(1) == 0 && KR_LocalCalcQueued(2) == 0;
    }, 10000);
  }
};

std::string OptionKey(const CKROptionAnsFun0302& r) { return std::string(r.szContractCode) + "/" + r.cPositionSide; }

std::string OptionView(const std::vector<CKROptionAnsFun0302>& rows) {
  std::vector<std::string> v;
  for (const auto& r : rows)
    v.push_back(OptionKey(r) + " total " + std::to_string(+r.llTotalPosition) + " avail " +
                std::to_string(+r.llAvailable) + " frozen " + std::to_string(+r.llQuantity5) + " opened " +
                std::to_string(+r.llOpenedToday) + " closed " + std::to_string(+r.llClosedToday) + " cost " +
                std::to_string(+r.llCostPrice));
  std::sort(v.begin(), v.end());
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

std::string StockView(const std::vector<CKRStockAnsFun0302>& rows) {
  std::vector<std::string> v;
  for (const auto& r : rows)
    v.push_back(std::string(r.szSecCode) + " holding " + std::to_string(+r.llHolding) + " sellable " +
                std::to_string(+r.llSellable) + " frozen " + std::to_string(+r.llFrozen) + " createRedeem " +
                std::to_string(+r.llCreateRedeem));
  std::sort(v.begin(), v.end());
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

}  // namespace

TEST_F(LocalCalcPeerTest, OptionHoldingsOfAScriptedDayMatchThePeer) {
  KR_SetSelfCalcSwitch(KRZIVERAV_OPTION, 1);
  const int id = LogIn(KRZIVERAV_OPTION, "10000003");
  ASSERT_GT(id, 0);
  int funs[] = {140303, 140306, 140304, 140302, 140301};
  ASSERT_EQ(0, KR_ZIVeravSetAutoMaintian(KRZIVERAV_OPTION, funs, 5));
  ASSERT_TRUE(peer.WaitCount(140505, 1, 10000));
  // Yesterday's holdings are in: the window reads the two positions the day started with.
  ASSERT_TRUE(WaitUntil([&] { return WindowRows<CKROptionAnsFun0302>(id, 140302).size() == 2; }, 15000));
  ASSERT_TRUE(CalcSettled());

  const std::string block = LoginBlock(id);
  ASSERT_EQ(220u, block.size());
  auto order = [&](const char* code, int direction, char open, long long qty, bool rest) {
    CKROptionReqFun0200 o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.Common, block.data(), 220);
    KR_PeerQuote q;
    EXPECT_TRUE(peer.Quote(code, &q));
    o.nMarket = q.market;
    std::strcpy(o.szContractCode, code);
    o.nTradeType = direction;
    o.cOpenClose = open;
    o.cCovered = '0';
    o.nPriceType = 1;
    o.llQuantity = qty;
    // Crossing the book fills at once; a sell at the upper limit rests.
    o.llPrice = rest ? q.upper : (direction == 1 ? q.ask : q.bid);
    const long before = peer.CountOf(140200);
    EXPECT_GT(Send(id, 140200, &o, sizeof o), 0);
    EXPECT_TRUE(peer.WaitCount(140200, before + 1, 10000));
  };
  order("10000009", 1, '0', 4, false);   // opening buy on yesterday's long
  order("10000012", 1, '1', 2, false);   // closing buy on yesterday's short
  order("10000001", 2, '0', 3, false);   // a new short
  order("10000009", 2, '1', 6, true);    // a pending close of the long
  const std::string pending = OpenOrder("10000003", "10000009");
  ASSERT_FALSE(pending.empty());
  ASSERT_EQ(0, peer.FillPart("10000003", pending.c_str(), 2));  // partly filled

  SecondLink link(peer.Port(KR_PEER_TRADE));
  ASSERT_TRUE(link.Ok());
  const std::string other = link.LogIn("10000003");
  ASSERT_EQ(220u, other.size());
  CKROptionReqFun0302 q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.Common, other.data(), 220);
  q.cDirection = '0';
  const std::string want = OptionView(RowsOf<CKROptionAnsFun0302>(link.Call(140302, &q, sizeof q)));
  ASSERT_EQ(3u, static_cast<size_t>(std::count(want.begin(), want.end(), '\n'))) << want;
  std::string got;
  EXPECT_TRUE(WaitUntil([&] { return (got = OptionView(WindowRows<CKROptionAnsFun0302>(id, 140302))) == want; }, 20000));
  EXPECT_EQ(want, got);
}

TEST_F(LocalCalcPeerTest, StockHoldingsOfAScriptedDayMatchThePeer) {
  KR_SetSelfCalcSwitch(KRZIVERAV_STOCK, 1);
  int funs[] = {110303, 110306};
  KR_ZIVeravSetAutoMaintian(KRZIVERAV_STOCK, funs, 2);
  const int id = LogIn(KRZIVERAV_STOCK, "10000001");
  ASSERT_GT(id, 0);
  // The bases: the first answers of the four queries are in the calculator.
  for (int f : {110302, 110303}) ASSERT_TRUE(peer.WaitCount(f, 1, 15000)) << f;
  for (int f : {110304, 110306}) ASSERT_TRUE(peer.WaitCount(f, 2, 15000)) << f;
  ASSERT_TRUE(CalcSettled());
  ASSERT_TRUE(WaitUntil([&] { return WindowRows<CKRStockAnsFun0302>(id, 110302).size() == 2; }, 10000));

  const std::string block = LoginBlock(id);
  ASSERT_EQ(220u, block.size());
  auto order = [&](const char* code, int direction, long long qty, bool rest) {
    CKRStockReqFun0200 o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.Common, block.data(), 220);
    KR_PeerQuote q;
    EXPECT_TRUE(peer.Quote(code, &q));
    o.nMarket = q.market;
    std::strcpy(o.szSecCode, code);
    std::strcpy(o.szBatchNo, "B1");
    o.nTradeType = direction;
    o.nPriceType = 1;
    o.llQuantity = qty;
    o.llPrice = rest ? q.upper : (direction == 1 ? q.ask : q.bid);
    const long before = peer.CountOf(110200);
    EXPECT_GT(Send(id, 110200, &o, sizeof o), 0);
    EXPECT_TRUE(peer.WaitCount(110200, before + 1, 10000));
  };
  order("600000", 1, 1000, false);  // a buy of a held stock
  order("000001", 1, 300, false);   // a buy of a new one
  order("600000", 2, 500, true);    // a pending sell
  const std::string pending = OpenOrder("10000001", "600000");
  ASSERT_FALSE(pending.empty());
  ASSERT_EQ(0, peer.FillPart("10000001", pending.c_str(), 200));

  SecondLink link(peer.Port(KR_PEER_TRADE));
  ASSERT_TRUE(link.Ok());
  const std::string other = link.LogIn("10000001");
  ASSERT_EQ(220u, other.size());
  CKRStockReqFun0302 q;
  std::memset(&q, 0, sizeof q);
  std::memcpy(q.Common, other.data(), 220);
  q.cDirection = '0';
  const std::string want = StockView(RowsOf<CKRStockAnsFun0302>(link.Call(110302, &q, sizeof q)));
  ASSERT_EQ(3u, static_cast<size_t>(std::count(want.begin(), want.end(), '\n'))) << want;
  std::string got;
  EXPECT_TRUE(WaitUntil([&] { return (got = StockView(WindowRows<CKRStockAnsFun0302>(id, 110302))) == want; }, 20000));
  EXPECT_EQ(want, got);
}
