// The data thread against the test peer (stock trade server through AccountStore, stock market server
// through QuoteStore): start and stop within their limits, a window that cannot be made, the ready flag
// once the account logs in after the start, a task taken before dropped with its lines, the ETF chosen
// again or anew, orders of each kind as the peer receives them, unfinished orders by the ETF flag with
// the snapshot request of the ordinary ones, and answers that never leave a posted head behind.
#include <winsock2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrAnswerSink.h"
#include "KrEnginePeerTest.h"
#include "KrEtfDataThread.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrPostedHeads.h"
#include "KrQuoteStorePeerSuite.h"

using namespace etfdesk;

namespace {

std::string TempPath(const char* name) {
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    return std::string(base) + name + std::to_string(::GetCurrentProcessId());
}
// Lines reach the log as they are written, also from a run that has to be stopped.
const int kUnbuffered = (std::setvbuf(stdout, nullptr, _IONBF, 0), 0);

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

class EtfDataThreadPeerTest : public KrEnginePeerTest {
protected:
    EtfDataThreadPeerTest() : KrEnginePeerTest(KRZIVERAV_STOCK), login_(1038) {}
    void SetUp() override {
        KrEnginePeerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(CMsgHub::GetInstance()->Start(2));
        ASSERT_TRUE(login_.Create());
        own_ = TempPath("etf_thread_orders_");
        data_.reset(new CDataUIThread(own_, ""));
    }
    void TearDown() override {
        if (data_) data_->Stop();
        data_.reset();
        ::DeleteFileA(own_.c_str());
        CMsgHub::GetInstance()->Stop();
        if (login_.m_hWnd) login_.DestroyWindow();
        if (market_ > 0) KR_RADorivuEndServer(market_);
        market_ = 0;
        KrEnginePeerTest::TearDown();
    }
    bool Login() { return LoginThroughPipe(login_.m_hWnd, 1038, "10000001", login_.heads); }
    void MakeMarket() {
        market_ = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
        ASSERT_GT(market_, 0);
        ASSERT_TRUE(PumpUntil([&] { int s = 0; return KR_RADorivuGetServerState(market_, s) == 1; }, 20000));
    }
    // Started, logged in, ready, the ETF list and the code list in.
    // Logged in after the start: timer 0 makes it ready.
    void Ready() {
        ASSERT_TRUE(Login());
        ASSERT_TRUE(PumpUntil([&] { return data_->IsReady(); }, 5000));
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        int i = 0;
        for (const std::string& t : data_->Trade().GetTradeLog().GetTexts())
            if (i++ % 2 == 0) out.insert(out.begin(), t);
        return out;
    }
    int CountLines(const char* prefix) {
        int n = 0;
        for (const std::string& l : Lines()) n += StartsWith(l, prefix);
        return n;
    }
    long long Quote(const char* code, bool ask) {
        KR_PeerQuote q = {};
        return peer_.Quote(code, &q) ? (ask ? q.ask : q.bid) : 0;
    }

    void Step1() {
    EXPECT_FALSE(data_->IsReady());
    const int orders = KR_PeerTradeRequestCount(110200);
    PriceParam p;
    p.nSide = kKindSingleBuy;
    p.nQuantity = 100;
    p.nPrice = int(Quote("600000", true));
    data_->PostOrderTask("600000", p);
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[错误]") == 1; }, 5000));
    EXPECT_NE(std::string::npos, Lines().back().find("600000"));
    // Timer 0 finds the account once it is logged in.
    ASSERT_NO_FATAL_FAILURE(Ready());
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110301, 1, 5000)) << "the funds query of the start";
    EXPECT_EQ(orders, KR_PeerTradeRequestCount(110200)) << "the dropped order never left";
    ASSERT_TRUE(PumpUntil([&] { return data_->Market().IsEtf("510050"); }, 20000)) << "the ETF list";
    std::vector<CKRDCM_struStockMarketCode> etfs;
    ASSERT_TRUE(PumpUntil([&] { return data_->Market().GetEtfList(1, etfs) > 0; }, 20000)) << "the code list";
    ASSERT_EQ(1, data_->Market().GetMarket("600000"));
}
    void Step2() {
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> basket;
    const size_t before = data_->Worker().TimerCount();  // timer 4
    ASSERT_GT(data_->SelectEtf("510050", &rec, &basket), 0);
    EXPECT_EQ(before + 3, data_->Worker().TimerCount()) << "timers 1, 2 and the one-shot 3";
    data_->AddUnTradeCode("600000");
    ASSERT_TRUE(PumpUntil([&] { return data_->Worker().TimerCount() == before + 2; }, 5000)) << "timer 3 fired once";
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ListParam> rows;
        return data_->GetBasketRows(rows) > 0;
    }, 10000));
    data_->SelectEtf("510050", &rec, &basket);
    EXPECT_EQ(before + 2, data_->Worker().TimerCount()) << "no timer 3 for the same ETF";
    EXPECT_EQ(std::vector<std::string>{"600000"}, data_->GetUnTradeCodes());
    std::vector<ListParam> rows;
    EXPECT_GT(data_->GetBasketRows(rows), 0);
    EtfResult r;
    EXPECT_EQ(0, data_->GetEtfResult("510050", 1, r));
    EXPECT_EQ(-1, data_->GetEtfResult("159919", 1, r));

    data_->SelectEtf("159919", &rec, &basket);
    EXPECT_EQ("159919", data_->GetCurrentEtf());
    EXPECT_TRUE(data_->GetUnTradeCodes().empty());
    // Rows of the new ETF only, once they come.
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ListParam> now;
        data_->GetBasketRows(now);
        for (const ListParam& l : now)
            if (std::strcmp(l.snapshot.szCode, "510050") == 0) return false;
        return true;
    }, 5000));
}
    void Step3() {
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> basket;
    ASSERT_GT(data_->SelectEtf("510050", &rec, &basket), 0);
    const std::string creationCode(rec.szText2, strnlen(rec.szText2, sizeof rec.szText2));

    // A creation: the creation code, units x unit, price 0, direction 3.
    int before = KR_PeerTradeRequestCount(110200);
    PriceParam p;
    p.nSide = kKindCreate;
    p.nQuantity = 2;
    EXPECT_GT(data_->PlaceOrder("510050", p), 0);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, before + 1, 5000));
    CKRStockReqFun0200 row;
    KR_PeerGetTradeRequest(110200, before, nullptr, reinterpret_cast<char*>(&row), sizeof row);
    EXPECT_EQ(creationCode, row.szSecCode);
    EXPECT_EQ(2LL * rec.nCreationUnit, row.llQuantity);
    EXPECT_EQ(0, row.llPrice);
    EXPECT_EQ(kDirCreate, row.nTradeType);
    EXPECT_EQ(rec.nValue + 1, row.nMarket);
    // A redemption of a code outside the ETF list: refused with its lines, nothing sent.
    p.nSide = kKindRedeem;
    p.nQuantity = 1;
    const int errors = CountLines("[错误]");
    EXPECT_EQ(-1, data_->PlaceOrder("600000", p));
    EXPECT_EQ(errors + 1, CountLines("[错误]"));
    EXPECT_NE(std::string::npos, Lines().back().find("错误的etf代码,Code: 600000"));
    EXPECT_EQ(before + 1, KR_PeerTradeRequestCount(110200));

    // A basket buy of one unit: every row with a quantity and a price, one request.
    data_->SetBasketParam(kPriceAuto, 0, kPriceAuto, 0, 1);
    std::vector<ListParam> rows;
    int wanted = 0;
    ASSERT_TRUE(PumpUntil([&] {
        data_->GetBasketRows(rows);
        wanted = 0;
        for (const ListParam& r : rows) wanted += r.nBuyQuantity != 0 && r.nBuyPrice != 0;
        return wanted > 0;
    }, 10000));
    before = KR_PeerTradeRequestCount(110200);
    p.nSide = kKindBasketBuy;
    EXPECT_GT(data_->PlaceOrder("510050", p), 0);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, before + 1, 5000));
    KR_PeerTradeRequest head = {};
    KR_PeerGetTradeRequest(110200, before, &head, nullptr, 0);
    EXPECT_GE(head.rowCount, wanted);  // a row over a million shares is split

    // A single sell is priced with its own price, whatever the mode would mean for a basket.
    before = KR_PeerTradeRequestCount(110200);
    p.nSide = kKindSingleSell;
    p.nQuantity = 100;
    p.nPrice = int(Quote("600000", false));
    p.nTicks = 5;
    EXPECT_GT(data_->PlaceOrder("600000", p), 0);
    ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, before + 1, 5000));
    KR_PeerGetTradeRequest(110200, before, nullptr, reinterpret_cast<char*>(&row), sizeof row);
    EXPECT_EQ(p.nPrice, row.llPrice);
    EXPECT_EQ(kDirSell, row.nTradeType);
    EXPECT_EQ(2, row.nMarket);
    EXPECT_EQ("600000", data_->Trade().GetCurrentCode());
}
    void Step4() {
    PriceParam p;
    p.nSide = kKindSingleSell;
    p.nQuantity = 1000;
    p.nPrice = int(Quote("510050", true) + 100);
    ASSERT_GT(data_->PlaceOrder("510050", p), 0);
    p.nSide = kKindSingleBuy;
    p.nQuantity = 100;
    p.nPrice = int(Quote("600036", false) - 5000);
    ASSERT_GT(data_->PlaceOrder("600036", p), 0);
    const int answered = CountLines("[应答]");
    (void)answered;
    data_->ReqTradeData(0);
    std::vector<CKRStockAnsFun0304> rows;
    auto has = [&](const char* code) {
        for (const CKRStockAnsFun0304& r : rows)
            if (std::strcmp(r.szSecCode, code) == 0) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] {
        data_->Trade().GetCancellable(rows, nullptr, true);
        return has("510050") && has("600036");
    }, 10000));

    EXPECT_EQ(0, data_->Market().OtherSnapshotCount());
    ASSERT_GE(data_->GetUnfinishedRows(rows, true, true), 1);
    EXPECT_TRUE(has("510050"));
    for (const CKRStockAnsFun0304& r : rows) EXPECT_TRUE(data_->Market().IsEtf(r.szSecCode)) << r.szSecCode;
    EXPECT_EQ(0, data_->Market().OtherSnapshotCount()) << "no snapshot request for the ETF rows";
    ASSERT_GE(data_->GetUnfinishedRows(rows, false, true), 1);
    EXPECT_TRUE(has("600036"));
    for (const CKRStockAnsFun0304& r : rows) EXPECT_FALSE(data_->Market().IsEtf(r.szSecCode)) << r.szSecCode;
    // The sub-kind 1 request names the ordinary orders' codes: its answer fills the other snapshots.
    EXPECT_TRUE(PumpUntil([&] { return data_->Market().OtherSnapshotCount() == int(rows.size()); }, 5000))
        << data_->Market().OtherSnapshotCount() << " of " << rows.size();
}
    void Step5() {
    ASSERT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 5000));
    const int errors = CountLines("[错误]");
    __KR_AnsHead_Normal head;
    std::memset(&head, 0, sizeof head);
    head.nHeadSize = 205;
    head.nResult = -1;
    std::strcpy(head.szResult, "refused");
    for (int i = 0; i < 1000; ++i) {
        head.nFunNo = i % 2 ? 1101 : 99999;
        ASSERT_TRUE(KR_PostAnsHead(data_->GetWindow(), i % 2 ? 1925 : 1825, &head));
    }
    EXPECT_TRUE(PumpUntil([&] { return KR_GetPostedAnsHeadCount() == 0; }, 10000)) << KR_GetPostedAnsHeadCount();
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[错误]") >= errors + 500; }, 10000));
    EXPECT_EQ(errors + 500, CountLines("[错误]"));
}

    KrAnswerSink login_;
    int market_ = 0;
    std::string own_;
    std::unique_ptr<CDataUIThread> data_;
};

TEST_F(EtfDataThreadPeerTest, StartAndStopWithinTheirLimitsAlsoWithoutAWindow) {
    CDataUIThread broken("", "");
    broken.SetWindowClass("EtfNoSuchWindowClass");
    ULONGLONG t0 = ::GetTickCount64();
    EXPECT_EQ(0, broken.Start());
    EXPECT_LT(::GetTickCount64() - t0, 6000u);
    EXPECT_FALSE(broken.IsRunning());
    EXPECT_EQ(nullptr, broken.GetWindow());

    t0 = ::GetTickCount64();
    ASSERT_EQ(1, data_->Start());
    EXPECT_NE(nullptr, data_->GetWindow());
    EXPECT_FALSE(data_->IsReady()) << "nobody logged in yet";
    data_->Stop();
    EXPECT_FALSE(data_->IsRunning());
    EXPECT_LT(::GetTickCount64() - t0, 3000u);
}






// One peer and one market server for the whole walk: started before the login, ready once logged in, the
// ETF chosen, orders of each kind, unfinished orders, a thousand answers.
TEST_F(EtfDataThreadPeerTest, ReadyChosenOrdersUnfinishedAndAnswers) {
    ASSERT_NO_FATAL_FAILURE(MakeMarket());
    ASSERT_EQ(1, data_->Start());
    {
        SCOPED_TRACE("ready");
        ASSERT_NO_FATAL_FAILURE(Step1());
    }
    {
        SCOPED_TRACE("the ETF chosen");
        ASSERT_NO_FATAL_FAILURE(Step2());
    }
    {
        SCOPED_TRACE("orders");
        ASSERT_NO_FATAL_FAILURE(Step3());
    }
    {
        SCOPED_TRACE("unfinished orders");
        ASSERT_NO_FATAL_FAILURE(Step4());
    }
    {
        SCOPED_TRACE("answers");
        ASSERT_NO_FATAL_FAILURE(Step5());
    }
}
