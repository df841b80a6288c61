// The market data manager against the test peer through QuoteStore: the stock server taken, the ETF
// list and the code list, an ETF's record and basket with the snapshot request the peer sees, the
// basket's snapshots replaced with one MSG_ETF_QUOTES, a looked-up code told once per code, refused
// answers.
#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrEtfHub.h"
#include "KrEtfMarketData.h"
#include "KrPeerMarket.h"
#include "KrQuoteStore.h"
#include "KrQuoteStorePeerSuite.h"
#include "KrWindowTest.h"
#include "ToolBox.h"

namespace {

CMarketDataMgr* g_mgr = nullptr;
std::atomic<int> g_acks{0};
std::atomic<int> g_basketAnswers{0};  // 1101 answers of tag 0
std::atomic<int> g_quotes{0}, g_lookups{0};
std::atomic<LPARAM> g_lookupTag{0};

LRESULT CALLBACK NoticeProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 901 && g_mgr) {
        __KR_AnsHead_Normal h;
        std::memcpy(&h, reinterpret_cast<const void*>(w), sizeof h);
        if (g_mgr->GetAnsAck(reinterpret_cast<char*>(w)) == 0 && h.nFunNo == 1101 && h.cTag == 0) ++g_basketAnswers;
        ++g_acks;
        return 0;
    }
    return ::DefWindowProcA(wnd, msg, w, l);
}
int OnHub(int msg, WPARAM, LPARAM l, INT_PTR) {
    if (msg == MSG_ETF_QUOTES) ++g_quotes;
    if (msg == MSG_STOCK_QUOTE) {
        g_lookupTag = l;
        ++g_lookups;
    }
    return 0;
}
std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace

class EtfMarketDataPeerTest : public KrQuoteStorePeerSuite<KrWindowTest> {
protected:
    HWND wnd_ = nullptr;
    CMarketDataMgr mgr_;
    void SetUp() override {
        KrWindowTest::SetUp();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &NoticeProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "EtfMarketNoticeTest";
        ::RegisterClassA(&wc);
        wnd_ = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(wnd_, nullptr);
        g_mgr = &mgr_;
        g_acks = 0;
        g_basketAnswers = 0;
        g_quotes = 0;
        g_lookups = 0;
        CMsgHub* hub = CMsgHub::GetInstance();
        ASSERT_TRUE(hub->Start(2));
        hub->Subscribe(MSG_ETF_QUOTES, &OnHub, 0);
        hub->Subscribe(MSG_STOCK_QUOTE, &OnHub, 0);
    }
    void TearDown() override {
        // A test that moved the tick clock ahead gives it back: the layers' pauses and waits read it too.
        KRComBaseTool_SetTickHook(nullptr);
        CMsgHub* hub = CMsgHub::GetInstance();
        hub->Unsubscribe(MSG_ETF_QUOTES, &OnHub);
        hub->Unsubscribe(MSG_STOCK_QUOTE, &OnHub);
        hub->Stop();
        g_mgr = nullptr;
        if (wnd_) ::DestroyWindow(wnd_);
        KrWindowTest::TearDown();
    }
    static int& StockHandle() {
        static int handle = 0;
        return handle;
    }
    // The market layer keeps a server's subscriptions for the process: a test that must see its basket asked
    // of the peer starts on a stock server of its own, whatever an earlier test subscribed.
    static void RenewStock() {
        int& handle = StockHandle();
        if (handle > 0) KR_RADorivuEndServer(handle);
        handle = 0;
    }
    static int Stock() {
        int& handle = StockHandle();
        if (handle <= 0) {
            CreateMarketServer(KRRADORIVU_STOCK);
            handle = CreateMarketServer(KRRADORIVU_STOCK);  // the last stock server is the one taken
        }
        return handle;
    }
    bool Ready() {
        const int h = Stock();
        return h > 0 && PumpUntil([&] { int s = 0; return KR_RADorivuGetServerState(h, s) == 1; }, 20000) &&
               mgr_.Init(wnd_);
    }
};

TEST_F(EtfMarketDataPeerTest, ListsRecordBasketSnapshotsAndRefusals) {
    RenewStock();
    ASSERT_TRUE(Ready());
    EXPECT_EQ(mgr_.GetServer(), Stock()) << "the last stock market entry";
    EXPECT_EQ(mgr_.GetState(), 1);

    // The ETF list comes as a 1925 notice of the list maintainer.
    KR_PeerResetMarketControls();
    mgr_.SendReq(1031, 0, 0, nullptr, 0);
    ASSERT_TRUE(PumpUntil([&] { return mgr_.EtfCount() > 0; }, 30000)) << g_acks.load() << " notices";
    EXPECT_TRUE(mgr_.IsEtf("510050"));
    EXPECT_FALSE(mgr_.IsEtf("600000"));

    // The code list loads on first use; the Shanghai ETFs are the list's rows of market 1.
    std::vector<CKRDCM_struStockMarketCode> sh, sz;
    ASSERT_TRUE(PumpUntil([&] { return mgr_.GetEtfList(1, sh) > 0; }, 20000));
    std::set<std::string> codes;
    for (const auto& r : sh) codes.insert(Text(r.szCode, 24));
    EXPECT_EQ(codes.count("510050"), 1u);
    mgr_.GetEtfList(0, sz);
    for (const auto& r : sz) EXPECT_NE(Text(r.szCode, 24), "510050");
    EXPECT_GT(mgr_.CodeCount(), 0);
    EXPECT_EQ(mgr_.GetMarket("600000"), 1);
    EXPECT_EQ(mgr_.GetMarket("no such"), 0);

    // Record and basket copied; the snapshot request names every constituent's and the ETF's contract.
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> rows;
    const int n = mgr_.GetEtfInfo(&rec, &rows, "510050", true);
    ASSERT_GE(n, 2);
    ASSERT_EQ(int(rows.size()), n);
    EXPECT_EQ(Text(rec.szETFCode, 24), "510050");
    EXPECT_EQ(rec.nValue, 1) << "Shanghai";
    EXPECT_EQ(Text(rec.szText2, 16), "510051") << "the creation code";
    EXPECT_EQ(mgr_.GetEtfInfo(&rec, &rows, "", true), -1);
    EXPECT_EQ(mgr_.GetEtfInfo(&rec, &rows, nullptr, true), -1);
    ASSERT_TRUE(KR_PeerWaitMarketRequests(1101, 1, 20000));
    KR_PeerMarketRequest req;
    ASSERT_EQ(KR_PeerGetMarketRequest(1101, KR_PeerMarketRequestCount(1101) - 1, &req), 0);
    std::vector<std::string> want;
    for (const auto& r : rows) want.push_back(Text(r.szStockCode, 24));
    want.push_back("510050");
    for (const std::string& code : want) {
        int contract = 0;
        ASSERT_GT(KR_QuoteStoreTest_FindCode(0, code.c_str(), &contract), 0) << code;
        bool found = false;
        for (int off = 0; off + 4 <= req.bodyLen && off + 4 <= int(sizeof req.body); off += 4) {
            int32_t v;
            std::memcpy(&v, req.body + off, 4);
            found = found || v == contract;
        }
        EXPECT_TRUE(found) << code << " " << contract;
    }

    // Tag 0: the basket's snapshots replaced, one MSG_ETF_QUOTES per answer.
    ASSERT_TRUE(PumpUntil([&] { return mgr_.BasketSnapshotCount() == n + 1; }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return g_quotes.load() >= 1 && g_quotes.load() == g_basketAnswers.load(); }, 5000))
        << g_quotes.load() << " posts for " << g_basketAnswers.load() << " answers";
    etfdesk::PriceParam last;
    last.nSide = etfdesk::kSideBasketBuy;
    last.nPrice = etfdesk::kPriceLast;
    EXPECT_GT(mgr_.GetPrice(rows[0].szStockCode, last, false), 0);
    std::vector<etfdesk::ListParam> detail;
    etfdesk::PriceParam buy = last, sell = last;
    buy.nPrice = sell.nPrice = etfdesk::kPriceAuto;
    EXPECT_EQ(mgr_.BuildBasketDetail(buy, detail, {}, sell, 1, nullptr), n + 1);

    // Excluded codes: their index is kept while the list stays and rebuilt when it changes.
    const float fees[etfdesk::kFeeCount] = {0.3f, 0.3f, 0, 0, 0.2f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.6f, 0.6f};
    const int builds = mgr_.ExcludedIndexBuilds();
    const std::vector<std::string> skip = {Text(rows[0].szStockCode, 24)};
    etfdesk::EtfResult kept[2], open[2], premium;
    ASSERT_EQ(mgr_.BuildBasketDetail(buy, detail, skip, sell, 2, nullptr), n + 1);
    bool seenExcluded = false;
    for (const auto& row : detail) {
        if (Text(row.snapshot.szCode, 24) != skip[0]) continue;
        seenExcluded = true;
        EXPECT_EQ(row.nBuyQuantity, 0);
        EXPECT_EQ(row.nUntraded, 2LL * rows[0].nQuantity);
    }
    EXPECT_TRUE(seenExcluded);
    ASSERT_EQ(mgr_.ValueSides("510050", fees, 1, skip, kept), 0);
    ASSERT_EQ(mgr_.ValueSide(1, "510050", fees, 1, skip, premium), 0);
    EXPECT_EQ(premium.nComponents, kept[1].nComponents);
    EXPECT_EQ(kept[0].nComponents, kept[1].nComponents);
    EXPECT_EQ(mgr_.ExcludedIndexBuilds(), builds + 1) << "built once for three calls with the same list";
    ASSERT_EQ(mgr_.ValueSides("510050", fees, 1, {}, open), 0);
    EXPECT_EQ(open[1].nComponents, kept[1].nComponents + 1) << "the excluded row counts again";
    EXPECT_EQ(mgr_.ExcludedIndexBuilds(), builds + 2);
    EXPECT_EQ(mgr_.ValueSides("600000", fees, 1, {}, open), -1) << "not in the ETF list";

    // Tag 2: the looked-up snapshot; told once per code.
    const int before = g_lookups.load();
    EXPECT_FALSE(mgr_.GetStockName("600000").empty());
    ASSERT_TRUE(PumpUntil([&] { return g_lookups.load() == before + 1; }, 20000));
    EXPECT_EQ(g_lookupTag.load(), 1002);
    etfdesk::Snapshot seen;
    ASSERT_TRUE(mgr_.GetLookedUp(seen));
    EXPECT_EQ(Text(seen.szCode, 24), "600000");
    const int acksNow = g_acks.load();
    mgr_.GetStockName("600000");
    ASSERT_TRUE(PumpUntil([&] { return g_acks.load() > acksNow; }, 20000));
    EXPECT_EQ(g_lookups.load(), before + 1) << "the same code again: no post";
    EXPECT_EQ(mgr_.GetStockName("no such"), "");

    // An answer with a result other than 0 changes nothing.
    __KR_AnsHead_Normal bad;
    std::memset(&bad, 0, sizeof bad);
    bad.nHeadSize = sizeof bad;
    bad.nFunNo = 1031;
    bad.nResult = 3;
    EXPECT_EQ(mgr_.GetAnsAck(reinterpret_cast<char*>(&bad)), -1);
    EXPECT_TRUE(mgr_.IsEtf("510050"));
}

namespace {
// The manager with the code rows of its basket snapshot requests kept as it sent them.
class RowsSeenMarketMgr : public CMarketDataMgr {
public:
    std::vector<CKRDCM_struStockMarketCode> basketRows;
    int SendReq(int funNo, int count, int rowSize, char* rows, int subKind, int last = 0) override {
        if (funNo == 1101 && subKind == kSubBasket && rows && rowSize == int(sizeof(CKRDCM_struStockMarketCode)))
            basketRows.assign(reinterpret_cast<const CKRDCM_struStockMarketCode*>(rows),
                              reinterpret_cast<const CKRDCM_struStockMarketCode*>(rows) + count);
        return CMarketDataMgr::SendReq(funNo, count, rowSize, rows, subKind, last);
    }
    // Bound to the test's notice window (its answers routed here), with the ETF list and the code list read.
    bool ReadyWithLists(HWND wnd) {
        g_mgr = this;
        if (!Init(wnd)) return false;
        KR_PeerResetMarketControls();
        SendReq(1031, 0, 0, nullptr, 0);
        std::vector<CKRDCM_struStockMarketCode> etfs;
        return KrWindowTest::PumpUntil([&] { return EtfCount() > 0; }, 30000) &&
               KrWindowTest::PumpUntil([&] { return GetEtfList(1, etfs) > 0; }, 20000);
    }
};
}  // namespace

// A Shenzhen ETF whose basket holds Shanghai stocks too: each constituent is asked for on its own exchange
// (the code list's market), the ETF on its own, and every one of them gets its snapshot.
TEST_F(EtfMarketDataPeerTest, ACrossMarketBasketAsksEachConstituentOnItsOwnMarket) {
    ASSERT_TRUE(Ready());
    RowsSeenMarketMgr seen;
    ASSERT_TRUE(seen.ReadyWithLists(wnd_)) << "the ETF list and the code list";
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> rows;
    const int n = seen.GetEtfInfo(&rec, &rows, "159919", true);
    ASSERT_GE(n, 2);
    EXPECT_EQ(rec.nValue, 0) << "Shenzhen";
    std::set<int> exchanges;
    ASSERT_EQ(size_t(n) + 1, seen.basketRows.size());
    for (int i = 0; i < n; ++i) {
        const std::string code = Text(seen.basketRows[size_t(i)].szCode, 24);
        EXPECT_EQ(Text(rows[size_t(i)].szStockCode, 24), code);
        EXPECT_EQ(seen.GetMarket(code.c_str()), seen.basketRows[size_t(i)].nMarket) << code;
        exchanges.insert(seen.basketRows[size_t(i)].nMarket);
    }
    EXPECT_EQ(2u, exchanges.size()) << "the basket holds stocks of both exchanges";
    EXPECT_EQ("159919", Text(seen.basketRows.back().szCode, 24));
    EXPECT_EQ(0, seen.basketRows.back().nMarket);
    // Every constituent's snapshot and the ETF's.
    ASSERT_TRUE(PumpUntil([&] { return seen.BasketSnapshotCount() == n + 1; }, 20000));
    std::vector<etfdesk::ListParam> detail;
    etfdesk::PriceParam p;
    p.nSide = etfdesk::kSideBasketBuy;
    p.nPrice = etfdesk::kPriceAuto;
    EXPECT_EQ(seen.BuildBasketDetail(p, detail, {}, p, 1, nullptr), n + 1);
    g_mgr = &mgr_;
}

static std::atomic<ULONGLONG> g_ticksAhead{0};
static ULONGLONG TicksAhead() { return ::GetTickCount64() + g_ticksAhead.load(); }

// A basket file written for the peer to load as a new list version; the built-in list comes back and the file
// goes when the test ends.
struct NewBasketFile {
    std::string path;
    explicit NewBasketFile(const char* name, const std::string& text) {
        char base[MAX_PATH];
        ::GetTempPathA(MAX_PATH, base);
        path = std::string(base) + name + std::to_string(::GetCurrentProcessId());
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~NewBasketFile() {
        KR_PeerLoadEtfBaskets(nullptr);
        ::DeleteFileA(path.c_str());
    }
};

// Whether basket rows hold a code.
static bool HoldsCode(const std::vector<KRMD_struETFBasket>& r, const char* code) {
    for (const KRMD_struETFBasket& b : r)
        if (Text(b.szStockCode, 24) == code) return true;
    return false;
}

// The same ETF chosen again (no new choice of code) after the server's basket changed (a new basket file or
// day): its new constituents' snapshots are asked for and arrive.
TEST_F(EtfMarketDataPeerTest, TheSameEtfWithAnotherBasketAsksForTheNewConstituents) {
    ASSERT_TRUE(Ready());
    RowsSeenMarketMgr seen;
    ASSERT_TRUE(seen.ReadyWithLists(wnd_)) << "the ETF list and the code list";
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> rows;
    ASSERT_GE(seen.GetEtfInfo(&rec, &rows, "510050", true), 2);
    const size_t asked = seen.basketRows.size();
    // Chosen again with the basket unchanged: nothing asked again.
    seen.basketRows.clear();
    ASSERT_GE(seen.GetEtfInfo(&rec, &rows, "510050", false), 2);
    EXPECT_TRUE(seen.basketRows.empty()) << "the same basket is not asked for twice";

    // The server's basket of 510050 becomes 600000 and 000001 (a Shenzhen stock it did not hold).
    const NewBasketFile file("etf_market_new_basket_",
                             "ETF|510050|50ETF|1|510051|1|1|1|0|0|900000|0.5|1500|1600|2250000|2.5|0\n"
                             "STK|600000|浦发银行|1000|1|0.1|0\n"
                             "STK|000001|平安银行|500|1|0.1|0\n");
    ASSERT_GT(KR_PeerLoadEtfBaskets(file.path.c_str()), 0);
    // The layer polls the list's version every 30 s: its clock moves on by that much (and stays ahead, so it
    // never goes back for the tests after this one).
    KRComBaseTool_SetTickHook(&TicksAhead);
    g_ticksAhead += 30000;
    // Chosen again as the window does for the same code: no request of its own.
    ASSERT_TRUE(PumpUntil([&] { return seen.GetEtfInfo(&rec, &rows, "510050", false) == 2 && HoldsCode(rows, "000001"); },
                          30000))
        << "the new basket";
    ASSERT_EQ(3u, seen.basketRows.size()) << "asked for the new basket (the first had " << asked << " rows)";
    EXPECT_EQ("600000", Text(seen.basketRows[0].szCode, 24));
    EXPECT_EQ("000001", Text(seen.basketRows[1].szCode, 24));
    EXPECT_EQ(0, seen.basketRows[1].nMarket) << "on its own exchange";
    EXPECT_EQ("510050", Text(seen.basketRows[2].szCode, 24));
    // The new constituent's snapshot arrives.
    etfdesk::PriceParam last;
    last.nSide = etfdesk::kSideBasketBuy;
    last.nPrice = etfdesk::kPriceLast;
    ASSERT_TRUE(PumpUntil([&] { return seen.GetPrice("000001", last, false) > 0; }, 20000));
    g_mgr = &mgr_;
}

// A basket whose every row has its snapshot is not asked for again, however long it stands; rows left without
// one are asked for again once the first pause has passed.
TEST_F(EtfMarketDataPeerTest, OnlyABasketWithRowsLeftUnpricedIsAskedForAgain) {
    ASSERT_TRUE(Ready());
    RowsSeenMarketMgr seen;
    ASSERT_TRUE(seen.ReadyWithLists(wnd_)) << "the ETF list and the code list";
    KRMD_struETFInfo rec;
    std::vector<KRMD_struETFBasket> rows;
    // The peer holds its snapshot answers until the rows have been asked for again.
    KR_PeerHoldMarket(1101, 1);
    const int n = seen.GetEtfInfo(&rec, &rows, "510050", true);
    ASSERT_GE(n, 2);
    const std::vector<CKRDCM_struStockMarketCode> asked = seen.basketRows;
    EXPECT_FALSE(seen.AskMissingSnapshots()) << "no snapshot yet, but within the first pause";
    KRComBaseTool_SetTickHook(&TicksAhead);
    g_ticksAhead += 3000;
    ASSERT_LT(seen.BasketSnapshotCount(), n + 1) << "the held snapshots came all the same";
    seen.basketRows.clear();
    EXPECT_TRUE(seen.AskMissingSnapshots()) << "rows still unpriced after the pause";
    EXPECT_EQ(asked.size(), seen.basketRows.size());
    KR_PeerHoldMarket(1101, 0);
    KR_PeerReleaseMarket(1101);
    ASSERT_TRUE(PumpUntil([&] { return seen.BasketSnapshotCount() == n + 1; }, 20000));
    seen.basketRows.clear();
    g_ticksAhead += 120000;
    EXPECT_FALSE(seen.AskMissingSnapshots());
    EXPECT_TRUE(seen.basketRows.empty()) << "every row priced: nothing asked again";
    g_mgr = &mgr_;
}

namespace {
int g_clockReads = 0;
void LateClock(SYSTEMTIME* now) {
    ++g_clockReads;
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 15;
    t.wHour = 23;
    t.wMinute = 59;
    t.wSecond = 58;
    *now = t;
}
}  // namespace

// The head of a request: the window and the local date and time from one reading, late in the day.
TEST_F(EtfMarketDataPeerTest, RequestHeadCarriesTheWindowAndOneLocalReading) {
    ASSERT_TRUE(Ready());
    g_clockReads = 0;
    KRComBaseTool_SetClockHook(&LateClock);
    char head[101];
    mgr_.BuildReqHead(head, 1101, 4, 60, 2);
    KRComBaseTool_SetClockHook(nullptr);
    EXPECT_EQ(g_clockReads, 1);
    __KR_ReqHead_Normal h;
    std::memcpy(&h, head, sizeof h);
    EXPECT_EQ(h.nHeadSize, 101);
    EXPECT_EQ(h.nFunNo, 1101);
    EXPECT_EQ(h.cTag, 2);
    EXPECT_EQ(h.nItemCount[0], 4);
    EXPECT_EQ(h.nItemSize[0], 60);
    EXPECT_EQ(h.nAnsMsg, 1925);
    EXPECT_EQ(KR_GetHeadWnd(h), wnd_);
    EXPECT_EQ(h.nDate, 20261215);
    EXPECT_EQ(h.nTime, 235958);
    EXPECT_EQ(h.nReqClass, 2000000);
}

// The code list as a 1925 notice, and the other snapshots (sub-kind 1), each answer replacing them.
// A code looked up before any notice of the code list reached the manager (the layer had the list before the
// window opened) is found in the layer's list, not told as unknown.
TEST_F(EtfMarketDataPeerTest, ACodeLookedUpBeforeTheListsNoticeIsFoundInTheLayersList) {
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(PumpUntil(
        [&] {
            char* held = nullptr;
            int count = 0;
            KR_RADorivuGetMaintianData(mgr_.GetServer(), 1010, held, count, 0, nullptr, 0, KR_TICKDATA_ALL);
            delete[] held;
            return count > 0;
        },
        20000));
    ASSERT_EQ(mgr_.CodeCount(), 0) << "no notice read yet";
    EXPECT_FALSE(mgr_.GetStockName("510050").empty()) << "the ETF's name";
    EXPECT_FALSE(mgr_.GetStockName("600000").empty()) << "a stock's name";
    EXPECT_GT(mgr_.CodeCount(), 0) << "the layer's list, read once";
    EXPECT_EQ(mgr_.GetStockName("999999"), "") << "a code the list lacks";
}

TEST_F(EtfMarketDataPeerTest, CodeListNoticeAndOtherSnapshots) {
    ASSERT_TRUE(Ready());
    // The layer keeps the stock code list (it answers a 1010 notice without rows): the manager reads
    // it from the layer then.
    int count = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            char* held = nullptr;
            KR_RADorivuGetMaintianData(mgr_.GetServer(), 1010, held, count, 0, nullptr, 0, KR_TICKDATA_ALL);
            delete[] held;
            return count > 0;
        },
        20000));
    ASSERT_EQ(mgr_.CodeCount(), 0);
    __KR_AnsHead_Normal notice;
    std::memset(&notice, 0, sizeof notice);
    notice.nHeadSize = sizeof notice;
    notice.nServiceType = 1000000;
    notice.nFunNo = 1010;
    EXPECT_EQ(mgr_.GetAnsAck(reinterpret_cast<char*>(&notice)), 0);
    EXPECT_EQ(mgr_.CodeCount(), count) << "the layer's list";
    EXPECT_EQ(mgr_.GetMarket("600000"), 1);
    EXPECT_EQ(mgr_.GetMarket("600036"), 1);

    const auto ask = [&](const char* code) {
        CKRDCM_struStockMarketCode row;
        std::memset(&row, 0, sizeof row);
        std::strncpy(row.szCode, code, sizeof row.szCode);
        row.nMarket = 1;
        return mgr_.SendReq(1101, 1, int(sizeof row), reinterpret_cast<char*>(&row), CMarketDataMgr::kSubOther);
    };
    etfdesk::PriceParam last;
    last.nSide = etfdesk::kSideBasketBuy;
    last.nPrice = etfdesk::kPriceLast;
    EXPECT_EQ(mgr_.GetPrice("600000", last, false), 0) << "nothing asked yet";
    EXPECT_EQ(ask("600000"), 0);
    ASSERT_TRUE(PumpUntil([&] { return mgr_.GetPrice("600000", last, false) > 0; }, 20000));
    EXPECT_NEAR(double(mgr_.GetPrice("600000", last, false)), 100000.0, 10000.0) << "within the day's limits";
    EXPECT_EQ(mgr_.BasketSnapshotCount(), 0) << "other snapshots, not the basket's";
    EXPECT_EQ(g_quotes.load(), 0) << "no basket post for sub-kind 1";
    // A second request replaces the list: the first code is no longer priced.
    EXPECT_EQ(ask("600036"), 0);
    ASSERT_TRUE(PumpUntil(
        [&] { return mgr_.GetPrice("600036", last, false) > 0 && mgr_.GetPrice("600000", last, false) == 0; }, 20000));
    EXPECT_NEAR(double(mgr_.GetPrice("600036", last, false)), 300000.0, 30000.0);
}
