// The data thread against the test peer (stock trade server through AccountStore, stock market server
// through QuoteStore): start and stop within their limits, a window that cannot be made, the ready flag
// once the account logs in after the start, a task taken before dropped with its lines, the ETF chosen
// again or anew, orders of each kind as the peer receives them, unfinished orders by the ETF flag with
// the snapshot request of the ordinary ones, answers that never leave a posted head behind; creation and
// redemption in the peer's books; the module's facade end to end; a 300-row basket as one request, timed.
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrAnswerSink.h"
#include "KrEnginePeerTest.h"
#include "KrEtfDataThread.h"
#include "KrEtfDesk.h"
#include "KrPeerMarket.h"
#include "KrPeerTrade.h"
#include "KrPostedHeads.h"
#include "KrQuoteStorePeerSuite.h"
#include "TradeRecOptionQuery.h"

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
        if (!basketFile_.empty()) ::DeleteFileA(basketFile_.c_str());
    }
    // Writes the peer's basket file (GBK text) to a new temporary file and names it in the peer's config.
    void UseBasketFile(KR_PeerConfig& cfg, const char* prefix, const std::string& text) {
        basketFile_ = TempPath(prefix);
        FILE* f = std::fopen(basketFile_.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::snprintf(cfg.etfBasketFile, sizeof cfg.etfBasketFile, "%s", basketFile_.c_str());
    }
    // 10000001 holds both constituents of 510050's basket (600000 and 600036).
    void ConfigurePeer(KR_PeerConfig& cfg) override {
        for (int i = 0; i < cfg.accountCount; ++i) {
            KR_PeerAccountConfig& a = cfg.accounts[i];
            if (std::strcmp(a.account, "10000001") != 0 || a.holdingCount >= 8) continue;
            KR_PeerHoldingConfig& h = a.holdings[a.holdingCount++];
            std::memset(&h, 0, sizeof h);
            std::strcpy(h.code, "600036");
            h.side = '0';
            h.quantity = 20000;
            h.costPrice = 290000;
        }
    }
    bool Login() { return LoginThroughPipe(login_.m_hWnd, 1038, "10000001", login_.heads); }
    std::string basketFile_;  // the peer's basket file of a case that uses one
    long long Held(const KR_PeerBooks& books, const char* code, bool createRedeem = false) {
        for (const KR_PeerPositionInfo& p : books.positions)
            if (p.code == code && p.side == '0') return createRedeem ? p.createRedeem : p.total;
        return 0;
    }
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
    // The lines written since the log held `texts` texts (two texts a line: its time and the line), oldest first.
    std::vector<std::string> LinesSince(size_t texts) {
        const std::vector<std::string> all = Lines();
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(all.size(), texts / 2)), all.end());
    }
    int CountLines(const char* prefix) {
        int n = 0;
        for (const std::string& l : Lines()) n += StartsWith(l, prefix);
        return n;
    }
    // The lines of one kind that hold a text, wherever they stand: the answer thread writes its own lines
    // between the test's steps, so the last line need not be the one a step wrote.
    int CountLines(const char* prefix, const std::string& text) {
        int n = 0;
        for (const std::string& l : Lines()) n += StartsWith(l, prefix) && l.find(text) != std::string::npos;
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
        EXPECT_EQ(1, CountLines("[错误]", "600000"));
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
        const int refusals = CountLines("[错误]", "错误的etf代码,Code: 600000");
        EXPECT_EQ(-1, data_->PlaceOrder("600000", p));
        EXPECT_EQ(errors + 1, CountLines("[错误]"));
        EXPECT_EQ(refusals + 1, CountLines("[错误]", "错误的etf代码,Code: 600000"));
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
    EXPECT_LT(::GetTickCount64() - t0, 2000u) << "told at once, not after the start wait";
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

// Creation and redemption through the data thread reach the peer's books: the constituents become ETF shares
// and back, the cash component moves, refusals keep the books and write their error lines.
TEST_F(EtfDataThreadPeerTest, CreationAndRedemptionChangeThePeerBooks) {
    ASSERT_NO_FATAL_FAILURE(MakeMarket());
    ASSERT_EQ(1, data_->Start());
    ASSERT_NO_FATAL_FAILURE(Ready());
    ASSERT_TRUE(PumpUntil([&] { return data_->Market().IsEtf("510050"); }, 20000)) << "the ETF list";
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> basket;
    ASSERT_GT(data_->SelectEtf("510050", &rec, &basket), 0);
    ASSERT_EQ(2u, basket.size());
    const struct {
        const char* what;
        int kind;
        int units;
        const char* refusal;  // null: done
    } cases[] = {
        {"creation of one unit", kKindCreate, 1, nullptr},
        {"redemption of one unit", kKindRedeem, 1, nullptr},
        {"creation past the constituents held", kKindCreate, 30, "成分股可申赎数量不足"},
        {"redemption past the shares held", kKindRedeem, 2, "ETF份额可赎回数量不足"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KR_PeerBooks before;
        ASSERT_TRUE(peer_.ReadBooks("10000001", &before));
        const int answers = KR_PeerTradeRequestCount(110200);
        const size_t lines = data_->Trade().GetTradeLog().GetTextCount();
        PriceParam p;
        p.nSide = c.kind;
        p.nQuantity = c.units;
        ASSERT_GT(data_->PlaceOrder("510050", p), 0);
        ASSERT_TRUE(KR_PeerWaitTradeRequests(110200, answers + 1, 5000));
        KR_PeerBooks after;
        ASSERT_TRUE(PumpUntil([&] {
            peer_.ReadBooks("10000001", &after);
            return after.orders.size() == before.orders.size() + 1 &&
                   data_->Trade().GetTradeLog().GetTextCount() >= lines + 4;  // the order line and its answer
        }, 5000));
        const KR_PeerOrderInfo& o = after.orders.back();
        EXPECT_EQ(c.kind == kKindCreate ? 3 : 4, o.tradeType);
        EXPECT_EQ("510051", o.code);
        const long long shares = (long long)c.units * rec.nCreationUnit;
        EXPECT_EQ(shares, o.quantity);
        // The answer's line among the lines this order wrote (other lines may follow it).
        const std::vector<std::string> written = LinesSince(lines);
        std::string told;
        for (const std::string& l : written) told += l + "\n";
        const auto hasLine = [&](const char* prefix, const char* text) {
            for (const std::string& l : written)
                if (StartsWith(l, prefix) && l.find(text) != std::string::npos) return true;
            return false;
        };
        if (c.refusal) {
            EXPECT_EQ(KR_ORDER_STATUS_INVALID, o.status);
            EXPECT_TRUE(hasLine("[错误]", c.refusal)) << told;
            EXPECT_EQ(Held(before, "510050"), Held(after, "510050"));
            EXPECT_EQ(Held(before, "600036"), Held(after, "600036"));
            EXPECT_DOUBLE_EQ(before.available, after.available);
            continue;
        }
        EXPECT_EQ(KR_ORDER_STATUS_FILLED, o.status);
        EXPECT_TRUE(hasLine("[应答]", "")) << told;
        const long long sign = c.kind == kKindCreate ? 1 : -1;
        EXPECT_EQ(Held(before, "510050") + sign * shares, Held(after, "510050"));
        EXPECT_EQ(Held(before, "510050", true) + sign * shares, Held(after, "510050", true));
        for (const KRMD_struETFBasket& b : basket) {
            const std::string code(b.szStockCode, strnlen(b.szStockCode, sizeof b.szStockCode));
            EXPECT_EQ(Held(before, code.c_str()) - sign * c.units * b.nQuantity, Held(after, code.c_str())) << code;
        }
        EXPECT_NEAR(before.available - sign * c.units * rec.dEstimatedCash, after.available, 1e-6);
    }
}

// The peer serves its ETF list from a basket file: 510050 over five stocks, two of which (601318, 000858) the
// peer's market has only from the file; 10000001 holds all five.
class EtfDataThreadFileTest : public EtfDataThreadPeerTest {
protected:
    void ConfigurePeer(KR_PeerConfig& cfg) override {
        EtfDataThreadPeerTest::ConfigurePeer(cfg);
        const std::string text =
            "ETF|510050|50ETF|1|510051|1|1|1|0|0|900000|0.5|1500|1600|2250000|2.5|0\n"
            "STK|600000|浦发银行|1000|1|0.1|0\n"
            "STK|600036|招商银行|1000|1|0.1|0\n"
            "STK|000001|平安银行|1000|1|0.1|0\n"
            "STK|601318|中国平安|500|1|0.1|0|48.5\n"
            "STK|000858|五粮液|200|1|0.1|0|140\n";
        UseBasketFile(cfg, "etf_thread_baskets_", text);
        for (int i = 0; i < cfg.accountCount; ++i) {
            KR_PeerAccountConfig& a = cfg.accounts[i];
            if (std::strcmp(a.account, "10000001") != 0) continue;
            for (const char* code : {"000001", "601318", "000858"}) {
                ASSERT_LT(a.holdingCount, 8);
                KR_PeerHoldingConfig& h = a.holdings[a.holdingCount++];
                std::memset(&h, 0, sizeof h);
                std::strcpy(h.code, code);
                h.side = '0';
                h.quantity = 10000;
                h.costPrice = 100000;
            }
        }
    }
};

// The module's facade end to end on the process's data thread, over the peer's basket file: a basket buy of
// one unit goes out as one request of a row per constituent and books each order once; the fills come back in
// the positions; a creation turns the constituents into ETF shares; an ETF sell, a redemption and a basket
// sell; then a batch cancel and a chase (the re-order placed once the cancel is answered).
TEST_F(EtfDataThreadFileTest, FacadeBasketCreationRedemptionCancelAndChase) {
    ASSERT_NO_FATAL_FAILURE(MakeMarket());
    CDataUIThread* d = CDataUIThread::GetInstance();
    ASSERT_EQ(1, d->Start());
    struct StopAtEnd {
        CDataUIThread* d;
        ~StopAtEnd() { d->Stop(); }
    } stopAtEnd{d};
    ASSERT_TRUE(Login());
    ASSERT_TRUE(PumpUntil([&] { return d->IsReady(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return d->Market().IsEtf("510050"); }, 20000)) << "the ETF list";
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> basket;
    ASSERT_EQ(5, ModuleData::GetEtfInf(rec, basket, "510050"));
    EXPECT_STREQ("601318", basket[3].szStockCode) << "the file's constituents";
    ModuleData::SetETFTradeInfo(kPriceUpperLimit, 0, kPriceLowerLimit, 0, 1);
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ListParam> rows;
        int ready = 0;
        ModuleData::GetStockMarketData(rows);
        for (const ListParam& r : rows) ready += r.nBuyQuantity > 0 && r.nBuyPrice > 0 && r.nSellQuantity > 0;
        return ready == 5;
    }, 10000)) << "quotes of every constituent, the file's own ones too";

    // Runs one facade order and waits for its request and its answer lines; the peer's new orders.
    auto trade = [&](const char* code, int kind, int quantity, int price, int rows) -> std::vector<KR_PeerOrderInfo> {
        KR_PeerBooks before, after;
        peer_.ReadBooks("10000001", &before);
        const int requests = KR_PeerTradeRequestCount(110200);
        const size_t lines = d->Trade().GetTradeLog().GetTextCount();
        PriceParam p;
        p.nSide = kind;
        p.nQuantity = quantity;
        p.nPrice = price;
        ModuleData::Trade(code, p);
        EXPECT_TRUE(KR_PeerWaitTradeRequests(110200, requests + 1, 5000));
        // One order line and one answer line per row (two texts each).
        EXPECT_TRUE(PumpUntil([&] { return d->Trade().GetTradeLog().GetTextCount() >= lines + 4 * size_t(rows); }, 5000));
        KR_PeerTradeRequest head = {};
        KR_PeerGetTradeRequest(110200, requests, &head, nullptr, 0);
        EXPECT_EQ(rows, head.rowCount) << "one request";
        EXPECT_EQ(requests + 1, KR_PeerTradeRequestCount(110200)) << "nothing sent again";
        peer_.ReadBooks("10000001", &after);
        return std::vector<KR_PeerOrderInfo>(after.orders.begin() + before.orders.size(), after.orders.end());
    };
    // The position query's shares of the code once they reach the expected figure (the last seen otherwise).
    auto positions = [&](const char* code, long long expected) {
        std::vector<CKRStockAnsFun0302> rows;
        long long held = -1;
        PumpUntil([&] {
            d->ReqTradeData(3);
            return PumpUntil([&] {
                ModuleData::GetHold(rows);
                for (const CKRStockAnsFun0302& r : rows)
                    if (std::strcmp(r.szSecCode, code) == 0) held = r.llShareBalance;
                return held == expected;
            }, 300);
        }, 5000);
        return held;
    };
    KR_PeerBooks books;
    ASSERT_TRUE(peer_.ReadBooks("10000001", &books));
    const long long start600000 = Held(books, "600000");

    {
        SCOPED_TRACE("basket buy");
        const std::vector<KR_PeerOrderInfo> placed = trade("510050", kKindBasketBuy, 0, 0, 5);
        ASSERT_EQ(5u, placed.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(basket[i].szStockCode, placed[i].code) << "each constituent once, in the basket's order";
            EXPECT_EQ(1, placed[i].tradeType);
            EXPECT_EQ(KR_ORDER_STATUS_FILLED, placed[i].status) << placed[i].code;
        }
        EXPECT_EQ(start600000 + basket[0].nQuantity, positions("600000", start600000 + basket[0].nQuantity));
        EXPECT_EQ(10000 + basket[4].nQuantity, positions("000858", 10000 + basket[4].nQuantity));
    }
    {
        SCOPED_TRACE("creation, ETF sell, redemption");
        ASSERT_TRUE(peer_.ReadBooks("10000001", &books));
        const long long etf = Held(books, "510050");
        const KR_PeerBooks beforeCreation = books;
        std::vector<KR_PeerOrderInfo> placed = trade("510050", kKindCreate, 1, 0, 1);
        ASSERT_EQ(1u, placed.size());
        EXPECT_EQ(KR_ORDER_STATUS_FILLED, placed[0].status);
        EXPECT_EQ("510051", placed[0].code);
        ASSERT_TRUE(peer_.ReadBooks("10000001", &books));
        for (const KRMD_struETFBasket& b : basket)
            EXPECT_EQ(Held(beforeCreation, b.szStockCode) - b.nQuantity, Held(books, b.szStockCode)) << b.szStockCode;
        EXPECT_EQ(etf + rec.nCreationUnit, positions("510050", etf + rec.nCreationUnit));
        placed = trade("510050", kKindSingleSell, 10000, int(Quote("510050", false)), 1);
        ASSERT_EQ(1u, placed.size());
        EXPECT_EQ(2, placed[0].tradeType);
        EXPECT_EQ(KR_ORDER_STATUS_FILLED, placed[0].status);
        placed = trade("510050", kKindRedeem, 1, 0, 1);
        ASSERT_EQ(1u, placed.size());
        EXPECT_EQ(4, placed[0].tradeType);
        EXPECT_EQ(KR_ORDER_STATUS_FILLED, placed[0].status);
        EXPECT_EQ(etf - 10000, positions("510050", etf - 10000));
    }
    {
        SCOPED_TRACE("basket sell");
        const std::vector<KR_PeerOrderInfo> placed = trade("510050", kKindBasketSell, 0, 0, 5);
        ASSERT_EQ(5u, placed.size());
        for (const KR_PeerOrderInfo& o : placed) EXPECT_EQ(2, o.tradeType);
    }
    {
        SCOPED_TRACE("batch cancel and chase");
        const int low = int(Quote("600036", false) - 5000);
        std::vector<KR_PeerOrderInfo> a = trade("600036", kKindSingleBuy, 100, low, 1);
        std::vector<KR_PeerOrderInfo> b = trade("600000", kKindSingleBuy, 100, int(Quote("600000", false) - 500), 1);
        ASSERT_EQ(1u, a.size());
        ASSERT_EQ(1u, b.size());
        std::vector<CKRStockAnsFun0304> rows;
        auto unfinished = [&](const std::string& orderNo) {
            d->ReqTradeData(0);
            return PumpUntil([&] {
                ModuleData::GetUnfinished(rows, false, true);
                for (const CKRStockAnsFun0304& r : rows)
                    if (orderNo == r.szOrderNo) return true;
                return false;
            }, 5000);
        };
        ASSERT_TRUE(unfinished(a[0].orderNo));
        ASSERT_TRUE(unfinished(b[0].orderNo));
        std::vector<CKRStockAnsFun0304> first, second;
        for (const CKRStockAnsFun0304& r : rows) (a[0].orderNo == r.szOrderNo ? first : second).push_back(r);
        ASSERT_EQ(1u, first.size());
        // The batch cancel: the peer's order ends cancelled, nothing new is placed.
        const int orders = KR_PeerTradeRequestCount(110200);
        ModuleData::CancelEntrust(first);
        ASSERT_TRUE(PumpUntil([&] {
            peer_.ReadBooks("10000001", &books);
            for (const KR_PeerOrderInfo& o : books.orders)
                if (o.orderNo == a[0].orderNo) return o.cancelled == o.quantity;
            return false;
        }, 5000));
        // The chase: cancelled, then placed again at the upper limit, once.
        const size_t booked = books.orders.size();
        std::vector<CKRStockAnsFun0304> chase;
        for (const CKRStockAnsFun0304& r : second)
            if (b[0].orderNo == r.szOrderNo) chase.push_back(r);
        ASSERT_EQ(1u, chase.size());
        ModuleData::ReCancelEntrust(kPriceUpperLimit, 0, chase);
        ASSERT_TRUE(PumpUntil([&] {
            peer_.ReadBooks("10000001", &books);
            return books.orders.size() == booked + 1;
        }, 5000));
        const KR_PeerOrderInfo& again = books.orders.back();
        EXPECT_EQ("600000", again.code);
        EXPECT_EQ(100, again.quantity);
        EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(110200)) << "one re-order request";
        for (const KR_PeerOrderInfo& o : books.orders)
            if (o.orderNo == b[0].orderNo) EXPECT_EQ(o.quantity, o.cancelled);
    }
}

// The tests' basket file of fourteen ETFs of both markets reaches the module as the peer's ETF list: every fund
// is an ETF of its market, and a record and its rows come as the file writes them.
class EtfDataThreadFourteenTest : public EtfDataThreadPeerTest {
protected:
    void ConfigurePeer(KR_PeerConfig& cfg) override {
        EtfDataThreadPeerTest::ConfigurePeer(cfg);
        ASSERT_GT(KR_PeerDataFile("Etf14Baskets.txt", cfg.etfBasketFile, sizeof cfg.etfBasketFile), 0);
        cfg.tradingDate = 20261207;  // a Monday: the day before is the Friday
    }
};

TEST_F(EtfDataThreadFourteenTest, FourteenEtfsOfBothMarkets) {
    ASSERT_NO_FATAL_FAILURE(MakeMarket());
    ASSERT_EQ(1, data_->Start());
    ASSERT_NO_FATAL_FAILURE(Ready());
    EXPECT_EQ(14, KR_PeerEtfBasketNote(nullptr, 0));
    const char* shanghai[] = {"510050", "510300", "510500", "512100", "512880", "513100", "588000"};
    const char* shenzhen[] = {"159919", "159915", "159901", "159949", "159952", "159922", "159845"};
    ASSERT_TRUE(PumpUntil([&] {
        for (const char* c : shanghai)
            if (!data_->Market().IsEtf(c)) return false;
        for (const char* c : shenzhen)
            if (!data_->Market().IsEtf(c)) return false;
        return true;
    }, 20000)) << "the ETF list";
    const struct {
        const char* code;
        int market, rows;
        const char* creation;
        char create, redeem;
        double cash;
    } cases[] = {
        {"510500", 1, 2, "510501", '1', '0', -300},
        {"159845", 0, 2, "159845", '0', '0', 210},
        {"513100", 1, 1, "513101", '0', '1', 50000},
    };
    for (const auto& c : cases) {
        KRMD_struETFInfo rec;
        std::vector<KRMD_struETFBasket> rows;
        ASSERT_EQ(c.rows, data_->Market().GetEtfInfo(&rec, &rows, c.code, false)) << c.code;
        EXPECT_EQ(c.market, +rec.nValue) << c.code;
        EXPECT_STREQ(c.creation, rec.szText2) << c.code;
        EXPECT_EQ(c.create, rec.cCreationOpen) << c.code;
        EXPECT_EQ(c.redeem, rec.cChar) << c.code;
        EXPECT_DOUBLE_EQ(c.cash, +rec.dCashComponent) << c.code;
        EXPECT_EQ(20261207, +rec.nTradingDay) << "the peer's day for a 0 in the file";
        EXPECT_EQ(20261204, +rec.nPreTradingDay) << "the weekday before";
    }
}

// The peer's ETF 512990 over 300 constituents from a basket file (the fund and its 150 Shanghai and 150 Shenzhen
// stocks all new to the market, a code no other test's list has: the market data layer keeps the ETF lists it
// saw), funds enough for every block of the measurement.
class EtfDataThreadBigBasketTest : public EtfDataThreadPeerTest {
protected:
    static constexpr int kRows = 300;
    void ConfigurePeer(KR_PeerConfig& cfg) override {
        EtfDataThreadPeerTest::ConfigurePeer(cfg);
        std::string text = "ETF|512990|A50ETF|1|512991|1|1|1|0|0|900000|0.5|1500|1600|3600000|4|0\n";
        for (int i = 0; i < kRows; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "STK|%s%03d|S%03d|100|1|0.1|0|%d.%02d\n", i % 2 ? "002" : "601", i / 2, i,
                          10 + i / 100, i % 100);
            text += line;
        }
        UseBasketFile(cfg, "etf_big_baskets_", text);
        for (int i = 0; i < cfg.accountCount; ++i)
            if (std::strcmp(cfg.accounts[i].account, "10000001") == 0) cfg.accounts[i].funds = 1e9;
    }
};

// Through the module's facade on the process's data thread: a basket buy over the 300 constituents goes out as
// one request and every row comes back as an answer line; prints the time from ModuleData::Trade to the last
// answer line beside one single order's round trip through the same call, in alternating blocks.
TEST_F(EtfDataThreadBigBasketTest, ThreeHundredRowBasketIsOneRequestWithItsFigure) {
    // The code list comes after the ETF list and the basket's snapshot request (as a slow list answer does on a
    // busy machine): the layer, still holding an earlier server's list when a test ran before this one, leaves
    // the new constituents out of that request, and the desk asks again once the list is in.
    const int codeListAsks = KR_PeerMarketRequestCount(1010);
    KR_PeerHoldMarket(1010, 1);
    struct ReleaseCodeList {
        ~ReleaseCodeList() {
            KR_PeerHoldMarket(1010, 0);
            KR_PeerReleaseMarket(1010);
        }
    } releaseCodeList;
    ASSERT_NO_FATAL_FAILURE(MakeMarket());
    CDataUIThread* d = CDataUIThread::GetInstance();
    // No order number of an earlier run: the file the manager takes on at its start goes first.
    ::DeleteFileA((std::string(etfdesk::ProgramFolder().GetString()) + "\\config\\MyEntruct.data").c_str());
    ASSERT_EQ(1, d->Start());
    struct StopAtEnd {
        CDataUIThread* d;
        ~StopAtEnd() { d->Stop(); }
    } stopAtEnd{d};
    ASSERT_TRUE(Login());
    ASSERT_TRUE(PumpUntil([&] { return d->IsReady(); }, 5000));
    // The ETF's basket from this server's list (the thread may know the code from an earlier start's list).
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> basket;
    ASSERT_TRUE(PumpUntil([&] { return ModuleData::GetEtfInf(rec, basket, "512990") == kRows; }, 20000))
        << "the ETF list";
    ModuleData::SetETFTradeInfo(kPriceLowerLimit, 0, kPriceUpperLimit, 0, 1);  // buys rest at the lower limit
    ASSERT_TRUE(KR_PeerWaitMarketRequests(1010, codeListAsks + 1, 20000)) << "the layer asks for the code list";
    KR_PeerHoldMarket(1010, 0);
    ASSERT_GE(KR_PeerReleaseMarket(1010), 1);
    int ready = 0;
    size_t listed = 0;
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ListParam> rows;
        ready = 0;
        ModuleData::GetStockMarketData(rows);
        listed = rows.size();
        for (const ListParam& r : rows) ready += r.nBuyQuantity > 0 && r.nBuyPrice > 0;
        return ready == kRows;
    }, 20000)) << ready << " of " << listed << " rows priced; ETF " << d->GetCurrentEtf();

    auto roundTrip = [&](const char* code, int kind, int price, size_t rows) {
        const size_t lines = d->Trade().GetTradeLog().GetTextCount();
        PriceParam p;
        p.nSide = kind;
        p.nQuantity = 100;
        p.nPrice = price;
        const LONGLONG t0 = KRComBaseTool_GetTickMs();
        ModuleData::Trade(code, p);
        // An order line and an answer line (two texts each) per row. The lines are written on the data thread,
        // which posts nothing to this one: the wait looks every millisecond (the kit's pump sleeps up to 50 ms
        // between looks, more than a round trip), within its bound.
        const size_t wanted = lines + 4 * rows;
        bool done = false;
        for (ULONGLONG end = ::GetTickCount64() + 20000; !done && ::GetTickCount64() < end;) {
            done = d->Trade().GetTradeLog().GetTextCount() >= wanted;
            if (!done) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        const double ms = double(KRComBaseTool_GetTickMs() - t0);
        EXPECT_TRUE(done) << code;
        PumpUntil([] { return false; }, 0);  // this thread's own messages
        return ms;
    };
    const int low = int(Quote("600036", false) - 5000);
    roundTrip("600036", kKindSingleBuy, low, 1);  // warms the link
    const int before = KR_PeerTradeRequestCount(110200);
    const int errors = CountLines("[错误]");
    double singleMs = 0, basketMs = 0;
    const int blocks = 3;
    for (int b = 0; b < blocks; ++b) {
        singleMs += roundTrip("600036", kKindSingleBuy, low, 1);
        basketMs += roundTrip("512990", kKindBasketBuy, 0, kRows);
    }
    singleMs /= blocks;
    basketMs /= blocks;
    EXPECT_EQ(before + 2 * blocks, KR_PeerTradeRequestCount(110200)) << "each basket one request";
    KR_PeerTradeRequest head = {};
    KR_PeerGetTradeRequest(110200, before + 1, &head, nullptr, 0);
    EXPECT_EQ(kRows, head.rowCount);
    EXPECT_EQ(errors, CountLines("[错误]")) << "every row answered as accepted";
    KR_PeerBooks books;
    ASSERT_TRUE(peer_.ReadBooks("10000001", &books));
    int booked = 0;
    for (const KR_PeerOrderInfo& o : books.orders) booked += o.code == basket[kRows - 1].szStockCode;
    EXPECT_EQ(blocks, booked) << "the last constituent once a block";
    // The own-order file, saved once per run of answers rather than once a row, ends with every order number.
    ASSERT_EQ(std::string(etfdesk::ProgramFolder().GetString()) + "\\config\\MyEntruct.data", d->Trade().GetOwnOrderPath());
    // The round trips end on the answer lines, which the data thread writes before it keeps each row's order
    // number: the numbers are awaited.
    std::vector<std::string> own;
    EXPECT_TRUE(PumpUntil([&] {
        own = d->Trade().GetOwnOrders();
        return own.size() >= size_t(blocks * (kRows + 1));
    }, 20000)) << own.size() << " order numbers kept";
    std::string missing;
    EXPECT_TRUE(PumpUntil([&] {
        // Read with every sharing granted: a reader that denied deletion would hold off the save's rename, and
        // that save would fail (the desk reads its own file only at its start).
        std::string text;
        const HANDLE h = ::CreateFileA(d->Trade().GetOwnOrderPath().c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            char buf[4096];
            DWORD n = 0;
            while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
            ::CloseHandle(h);
        }
        missing.clear();
        for (const std::string& no : own)
            if (text.find(no) == std::string::npos) missing = no;
        return missing.empty();
    }, 20000)) << "not in the file: " << missing;
    std::printf("[ FIGURE ] 300-row basket buy, ModuleData::Trade to the last answer line: %.1f ms; one order's round "
                "trip: %.1f ms; ratio %.1f (mean of %d alternating blocks)\n",
                basketMs, singleMs, singleMs > 0 ? basketMs / singleMs : 0.0, blocks);
}

// A basket buy through the data thread at each of the peer's drop points, and sent while the link is down
// (KR_PEER_DROP_NONE below): each constituent's order is booked at most once, every row sent ends in an answer
// or error line (the lost link's answer counts), and nothing is sent again once the link is back.
class EtfDataThreadDropTest : public EtfDataThreadPeerTest, public ::testing::WithParamInterface<int> {};

TEST_P(EtfDataThreadDropTest, BasketBuyBooksEachRowAtMostOnce) {
    const bool linkDown = GetParam() == KR_PEER_DROP_NONE;
    ASSERT_NO_FATAL_FAILURE(MakeMarket());
    ASSERT_EQ(1, data_->Start());
    ASSERT_NO_FATAL_FAILURE(Ready());
    ASSERT_TRUE(PumpUntil([&] { return data_->Market().IsEtf("510050"); }, 20000)) << "the ETF list";
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> basket;
    ASSERT_EQ(2, data_->SelectEtf("510050", &rec, &basket));
    data_->SetBasketParam(kPriceLowerLimit, 0, kPriceUpperLimit, 0, 1);  // buys rest at the lower limit
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ListParam> rows;
        int ready = 0;
        data_->GetBasketRows(rows);
        for (const ListParam& r : rows) ready += r.nBuyQuantity > 0 && r.nBuyPrice > 0;
        return ready == 2;
    }, 10000));
    auto booked = [&](const KRMD_struETFBasket& b) {
        KR_PeerBooks books;
        peer_.ReadBooks("10000001", &books);
        int n = 0;
        for (const KR_PeerOrderInfo& o : books.orders) n += o.code == b.szStockCode;
        return n;
    };
    std::vector<int> before;
    for (const KRMD_struETFBasket& b : basket) before.push_back(booked(b));
    const size_t lines = Lines().size();
    const int requests = KR_PeerTradeRequestCount(110200);
    if (linkDown) {
        // The trade link dropped and kept down.
        const bool down = KeepTheTradeLinkDown(id_);
        if (!down) ReconnectQuickly();
        ASSERT_TRUE(down) << "the link kept down";
    } else {
        peer_.DropAt(110200, GetParam());
    }
    PriceParam p;
    p.nSide = kKindBasketBuy;
    const int sent = data_->PlaceOrder("510050", p);
    if (linkDown) {
        ReconnectQuickly();
        EXPECT_LT(sent, 0) << "the transport refused the request";
    } else {
        EXPECT_GT(sent, 0);
    }
    // Two order lines, then an answer or error line per row; nothing waits.
    ASSERT_TRUE(PumpUntil([&] { return data_->Trade().PendingRowCount() == 0 && Lines().size() >= lines + 4; }, 15000))
        << Lines().size() - lines;
    int ended = 0;
    const std::vector<std::string> now = Lines();
    for (size_t i = lines; i < now.size(); ++i) {
        ended += StartsWith(now[i], "[应答]") || StartsWith(now[i], "[错误]");
        if (linkDown && StartsWith(now[i], "[错误]"))
            EXPECT_NE(std::string::npos, now[i].find("委托未发送, 交易服务器未连接")) << now[i];
    }
    EXPECT_EQ(2, ended);
    // The link comes back by itself after a drop; one kept down stays down for this test (its reconnect wait is
    // long), and the module keeps no row to send again either way.
    if (!linkDown)
        ASSERT_TRUE(PumpUntil([&] { int s = 0; return KR_ZIVeravGetServerState(id_, s) == 1; }, 10000)) << "the link back";
    EXPECT_EQ(requests + (linkDown ? 0 : 1), KR_PeerTradeRequestCount(110200)) << "nothing sent again";
    for (size_t i = 0; i < basket.size(); ++i) {
        const int added = booked(basket[i]) - before[i];
        EXPECT_GE(added, 0) << basket[i].szStockCode;
        EXPECT_LE(added, 1) << basket[i].szStockCode;
        if (GetParam() == KR_PEER_DROP_BEFORE || linkDown) EXPECT_EQ(0, added) << basket[i].szStockCode;
        if (GetParam() != KR_PEER_DROP_BEFORE && !linkDown) EXPECT_EQ(1, added) << basket[i].szStockCode;
    }
}

// The link kept down last: its long reconnect wait ends with the fixture's links.
INSTANTIATE_TEST_SUITE_P(DropPoints, EtfDataThreadDropTest,
                         ::testing::Values(KR_PEER_DROP_BEFORE, KR_PEER_DROP_AFTER_EXEC, KR_PEER_DROP_AFTER_ANSWER,
                                           KR_PEER_DROP_NONE));
