// The trade data manager against the test peer's stock server through AccountStore: the queries and
// the kinds their answers post, the order row the peer receives, answers good, refused and failed with
// their trade log lines, a market without a shareholder row, a basket in one request, cancels answered
// good and refused with the re-order placed or dropped, the own-order file by the clock, and every
// drop point of the link: each order at most once in the books, every row ending in a line.
#include <winsock2.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "EtfDataTestClock.h"
#include "KrAnswerSink.h"
#include "KrEnginePeerTest.h"
#include "KrEtfHub.h"
#include "KrEtfTradeData.h"
#include "KrPeerTrade.h"

using namespace etfdesk;

namespace {

struct HubPost {
    int msg;
    WPARAM w;
    LPARAM l;
    std::string text;  // 10093: the code; 10092: the line
};
std::mutex g_postsMx;
std::vector<HubPost> g_posts;

int OnHub(int msg, WPARAM w, LPARAM l, INT_PTR) {
    HubPost p{msg, w, l, ""};
    if (msg == MSG_ORDER_ANSWER && w) p.text = reinterpret_cast<const char*>(w);
    if (msg == MSG_TRADE_LOG && l) p.text = reinterpret_cast<const char*>(l);
    std::lock_guard<std::mutex> g(g_postsMx);
    g_posts.push_back(p);
    return 0;
}
std::vector<HubPost> Posts(int msg) {
    std::lock_guard<std::mutex> g(g_postsMx);
    std::vector<HubPost> out;
    for (const HubPost& p : g_posts)
        if (p.msg == msg) out.push_back(p);
    return out;
}
void ClearPosts() {
    std::lock_guard<std::mutex> g(g_postsMx);
    g_posts.clear();
}

}  // namespace

// The data thread's window as far as the trade manager needs it: 1825 goes to GetAnsAck.
class TradeNotice : public CWnd {
public:
    CTradeDataMgr* mgr = nullptr;
    std::atomic<int> acks{0};
    bool Create() { return CreateEx(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr) != FALSE; }

protected:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
        if (message != WM_USER + 801) return CWnd::WindowProc(message, w, l);
        if (mgr) mgr->GetAnsAck(reinterpret_cast<char*>(w));
        ++acks;
        return 1;
    }
};

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

std::string TempFile(const char* name) {
    char base[MAX_PATH];
    ::GetTempPathA(MAX_PATH, base);
    return std::string(base) + name + std::to_string(::GetCurrentProcessId());
}

}  // namespace

class EtfTradeDataPeerTest : public KrEnginePeerTest {
protected:
    explicit EtfTradeDataPeerTest(int serverKind = KRZIVERAV_STOCK) : KrEnginePeerTest(serverKind), login_(1038) {}
    void SetUp() override {
        KrEnginePeerTest::SetUp();
        if (HasFatalFailure()) return;
        ClearPosts();
        CMsgHub* hub = CMsgHub::GetInstance();
        ASSERT_TRUE(hub->Start(2));
        for (int msg : {MSG_TRADE_DATA, MSG_SAVE_DATA, MSG_TRADE_LOG, MSG_ORDER_ANSWER}) hub->Subscribe(msg, &OnHub, 0);
        ASSERT_TRUE(login_.Create());
        ASSERT_TRUE(notice_.Create());
        path_ = TempFile("etf_own_orders_");
        ::DeleteFileA(path_.c_str());
        mgr_.reset(new CTradeDataMgr(path_));
        notice_.mgr = mgr_.get();
    }
    void TearDown() override {
        notice_.mgr = nullptr;
        CMsgHub* hub = CMsgHub::GetInstance();
        for (int msg : {MSG_TRADE_DATA, MSG_SAVE_DATA, MSG_TRADE_LOG, MSG_ORDER_ANSWER}) hub->Unsubscribe(msg, &OnHub);
        hub->Stop();
        if (notice_.m_hWnd) notice_.DestroyWindow();
        if (login_.m_hWnd) login_.DestroyWindow();
        mgr_.reset();
        ::DeleteFileA(path_.c_str());
        EtfFakeClock::Remove();
        KrEnginePeerTest::TearDown();
    }
    // Logged in, the manager bound to the server.
    void Ready() {
        ASSERT_TRUE(LoginThroughPipe(login_.m_hWnd, 1038, "10000001", login_.heads));
        ASSERT_TRUE(mgr_->Init(notice_.m_hWnd));
        ASSERT_EQ(id_, mgr_->GetServer());
    }
    // Trade log lines written so far, oldest first.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        const std::list<std::string> texts = mgr_->GetTradeLog().GetTexts();
        int i = 0;
        for (const std::string& t : texts)
            if (i++ % 2 == 0) out.insert(out.begin(), t);
        return out;
    }
    int CountLines(const char* prefix) {
        int n = 0;
        for (const std::string& l : Lines()) n += StartsWith(l, prefix);
        return n;
    }
    // The link is up and answers: a funds query comes back.
    bool LinkUp() {
        // A drop the client has not noticed yet may take the first query with it: ask again, within 20 s.
        const ULONGLONG end = ::GetTickCount64() + 20000;
        while (::GetTickCount64() < end) {
            if (!PumpUntil([&] { int s = 0; return KR_ZIVeravGetServerState(id_, s) == 1; }, 5000)) continue;
            ClearPosts();
            if (mgr_->ReqPositions() > 0 && PumpUntil([&] { return !Posts(MSG_TRADE_DATA).empty(); }, 3000)) return true;
            PumpFor(50);  // the pause between asks of this bounded wait
        }
        return false;
    }
    int BookOrders(const char* code, const char* account = "10000001") {
        KR_PeerBooks books;
        if (!peer_.ReadBooks(account, &books)) return -1;
        int n = 0;
        for (const KR_PeerOrderInfo& o : books.orders) n += o.code == code;
        return n;
    }
    // Two resting buys well under the bid (600036 at `low`, 000001) and their cancellable rows.
    void TwoRestingBuys(long long& low, std::vector<CKRStockAnsFun0304>& rows) {
        low = Bid("600036") - 5000;
        ASSERT_GT(mgr_->SendOrder(MakeOrderItem("600036", 1, 400, int(low), kDirBuy), false), 0);
        ASSERT_GT(mgr_->SendOrder(MakeOrderItem("000001", 0, 300, int(Bid("000001") - 5000), kDirBuy), false), 0);
        ASSERT_TRUE(PumpUntil([&] { return CountLines("[应答]") == 2; }, 10000));
        ASSERT_GE(mgr_->ReqCancellable(), 0);
        ASSERT_TRUE(PumpUntil([&] { return mgr_->GetCancellable(rows, nullptr, true) == 2; }, 10000));
    }
    // Whether a request of funNo logged from index `from` on carries the row `want` past the account block;
    // `seen` says what each of those requests carried.
    static bool SentQuerySince(int funNo, int from, const std::vector<char>& want, std::string* seen) {
        seen->clear();
        const int count = KR_PeerTradeRequestCount(funNo);
        bool found = false;
        for (int i = from; i < count; ++i) {
            KR_PeerTradeRequest head = {};
            std::vector<char> sent(want.size() + 64);
            const int bytes = KR_PeerGetTradeRequest(funNo, i, &head, sent.data(), int(sent.size()));
            size_t at = kAccountBlockSize;
            const bool sized = bytes == int(want.size()) && head.rowCount == 1;
            while (sized && at < want.size() && sent[at] == want[at]) ++at;
            found = found || (sized && at == want.size());
            if (i >= from + 12) continue;  // the layer polls: the first few tell enough
            char line[160];
            std::snprintf(line, sizeof line, " [%d: %d row(s) of %d bytes, %d bytes", i, head.rowCount, head.rowSize, bytes);
            *seen += line;
            if (!sized)
                *seen += "]";
            else if (at == want.size())
                *seen += ", the query's row]";
            else {
                std::snprintf(line, sizeof line, ", byte %d is 0x%02x, the query's 0x%02x]", int(at),
                              unsigned(static_cast<unsigned char>(sent[at])), unsigned(static_cast<unsigned char>(want[at])));
                *seen += line;
            }
        }
        if (count == from) *seen += " nothing";
        if (count > from + 12) *seen += " and " + std::to_string(count - from - 12) + " more";
        return found;
    }
    long long Ask(const char* code) {
        KR_PeerQuote q = {};
        return peer_.Quote(code, &q) ? q.ask : 0;
    }
    long long Bid(const char* code) {
        KR_PeerQuote q = {};
        return peer_.Quote(code, &q) ? q.bid : 0;
    }

    KrAnswerSink login_;
    TradeNotice notice_;
    std::unique_ptr<CTradeDataMgr> mgr_;
    std::string path_;
};

TEST_F(EtfTradeDataPeerTest, QueriesPostTheirKindsAndFillTheFilters) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    const int queries[] = {110301, 110302, 110303, 110304, 110306};
    for (int funNo : queries) {
        const int before = KR_PeerTradeRequestCount(funNo);
        EXPECT_GE(mgr_->ReqQuery(funNo), 0) << funNo;
        // The layer asks the same queries for itself, with rows of its own, and its request may reach the
        // peer first: wait for ours, the row past the account block the query's own.
        std::vector<char> want;
        BuildQueryRow(funNo, nullptr, want);
        std::string seen;
        ASSERT_TRUE(PumpUntil([&] { return SentQuerySince(funNo, before, want, &seen); }, 10000))
            << funNo << ", sent since:" << seen;
        const WPARAM kind = WPARAM(TradeDataKind(funNo));
        ASSERT_TRUE(PumpUntil([&] {
            for (const HubPost& p : Posts(MSG_TRADE_DATA))
                if (p.w == kind) return true;
            return false;
        }, 10000)) << funNo;
    }
    // The yesterday's positions of the account: 600000 and 510050.
    std::vector<CKRStockAnsFun0302> positions;
    ASSERT_TRUE(PumpUntil([&] { return mgr_->GetPositions(positions) >= 2; }, 10000));
    int market = -1;
    int64_t sellable = -1, held = -1;
    double funds = -1;
    mgr_->ReadStockInfo("600000", market, sellable, held, funds);
    int heldMarket = 0;
    for (const CKRStockAnsFun0302& r : positions)
        if (std::strcmp(r.szSecCode, "600000") == 0) heldMarket = r.nMarket;
    EXPECT_NE(0, heldMarket);
    EXPECT_EQ(heldMarket, market);  // the position row's market code
    EXPECT_EQ(20000, held);
    EXPECT_GT(funds, 0.0);
    mgr_->ReadStockInfo("600036", market, sellable, held, funds);  // not held: quantities 0, funds still there
    EXPECT_EQ(0, sellable);
    EXPECT_EQ(0, held);
    EXPECT_GT(funds, 0.0);
    ListParam row = {};
    std::strcpy(row.snapshot.szCode, "510050");
    mgr_->FillPosition(row);
    EXPECT_EQ(50000, row.nHeld);
    PriceParam p;
    p.nSide = kSideBasketSell;
    p.bFlag = true;
    p.nQuantity = 90000;
    EXPECT_EQ(row.nSellable, mgr_->AdjustQuantity("510050", p));
}

TEST_F(EtfTradeDataPeerTest, OrdersAnsweredRefusedAndUnsendable) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    // A single buy: its row as the peer receives it, an answer line, an own order, 10091 and 10093 (1).
    const long long ask = Ask("600036");
    const int before = KR_PeerTradeRequestCount(110200);
    ASSERT_GT(mgr_->SendOrder(MakeOrderItem("600036", 1, 300, int(ask), kDirBuy), true), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[应答]") == 1; }, 10000));
    CKRStockReqFun0200 sent;
    KR_PeerTradeRequest head = {};
    ASSERT_EQ(int(sizeof sent), KR_PeerGetTradeRequest(110200, before, &head, reinterpret_cast<char*>(&sent), sizeof sent));
    EXPECT_EQ(1, head.rowCount);
    EXPECT_EQ(2, sent.nMarket);
    EXPECT_STREQ("600036", sent.szSecCode);
    EXPECT_EQ(kDirBuy, sent.nTradeType);
    EXPECT_EQ(1, sent.nPriceType);
    EXPECT_EQ(300, sent.llQuantity);
    EXPECT_EQ(ask, sent.llPrice);
    EXPECT_STRNE("", sent.szHolderAccount);
    EXPECT_EQ(1u, mgr_->GetOwnOrders().size());
    ASSERT_TRUE(PumpUntil([&] { return Posts(MSG_ORDER_ANSWER).size() == 1 && Posts(MSG_SAVE_DATA).size() == 1; }, 5000));
    EXPECT_EQ("600036", Posts(MSG_ORDER_ANSWER)[0].text);
    EXPECT_EQ(1, Posts(MSG_ORDER_ANSWER)[0].l);
    EXPECT_EQ(3u, Posts(MSG_SAVE_DATA)[0].w);
    ASSERT_TRUE(mgr_->SaveOwnOrders());

    // Refused by the server: an error line with its text, 10093 with 0, no own order.
    peer_.FailNext(110200, -77, "资金不足");
    ASSERT_GT(mgr_->SendOrder(MakeOrderItem("600036", 1, 100, int(ask), kDirBuy), true), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[错误]") == 1; }, 10000));
    EXPECT_NE(std::string::npos, Lines().back().find("资金不足"));
    ASSERT_TRUE(PumpUntil([&] { return Posts(MSG_ORDER_ANSWER).size() == 2; }, 5000));
    EXPECT_EQ(0, Posts(MSG_ORDER_ANSWER)[1].l);
    EXPECT_EQ(1u, mgr_->GetOwnOrders().size());
    EXPECT_EQ(0u, mgr_->PendingRowCount());

    // Not sent at all, each with an error line: a market without a shareholder row, a buy of 30 (an odd lot is
    // refused: what leaves is what was confirmed, never rounded here), a price of 0.
    const int sentBefore = KR_PeerTradeRequestCount(110200);
    const OrderItem unsendable[] = {MakeOrderItem("200002", 2, 100, 50000, kDirBuy),
                                    MakeOrderItem("600036", 1, 30, int(ask), kDirBuy),
                                    MakeOrderItem("600036", 1, 100, 0, kDirSell)};
    for (const OrderItem& item : unsendable) EXPECT_LT(mgr_->SendOrder(item, false), 0) << item.szCode;
    EXPECT_EQ(4, CountLines("[错误]"));
    // A basket: every item's rows in one request, one answer line per row; another order's code is not
    // the single order's, so no 10093.
    const int basketBefore = KR_PeerTradeRequestCount(110200);
    EXPECT_EQ(sentBefore, basketBefore);
    std::vector<OrderItem> basket = {MakeOrderItem("600000", 1, 1000, int(Ask("600000")), kDirBuy),
                                     MakeOrderItem("000001", 0, 500, int(Ask("000001")), kDirBuy),
                                     MakeOrderItem("510050", 1, 1000, int(Bid("510050")), kDirSell)};
    ASSERT_GT(mgr_->SendBasketOrder(basket), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[应答]") == 4; }, 10000));
    ASSERT_EQ(basketBefore + 1, KR_PeerTradeRequestCount(110200));
    KR_PeerGetTradeRequest(110200, basketBefore, &head, nullptr, 0);
    EXPECT_EQ(3, head.rowCount);
    EXPECT_EQ(3, CountLines("[委托]") - 2);
    EXPECT_EQ(4u, mgr_->GetOwnOrders().size());
    EXPECT_EQ(2u, Posts(MSG_ORDER_ANSWER).size());
    for (const char* code : {"600000", "000001", "510050"}) EXPECT_EQ(1, BookOrders(code)) << code;
}

TEST_F(EtfTradeDataPeerTest, ACancelAnsweredPlacesTheReOrderARefusedOneDropsIt) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    long long low = 0;
    std::vector<CKRStockAnsFun0304> rows;
    ASSERT_NO_FATAL_FAILURE(TwoRestingBuys(low, rows));
    std::vector<CKRStockAnsFun0304> first(1, rows[0]), second(1, rows[1]);

    // Chased: cancelled, then placed again with what was left at the chosen price.
    const int orders = KR_PeerTradeRequestCount(110200);
    ASSERT_GT(mgr_->ReCancelOrders(first, [&](const CKRStockAnsFun0304&) { return int(low + 100); }), 0);
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) == orders + 1; }, 10000));
    CKRStockReqFun0200 again;
    KR_PeerGetTradeRequest(110200, orders, nullptr, reinterpret_cast<char*>(&again), sizeof again);
    EXPECT_STREQ(rows[0].szSecCode, again.szSecCode);
    EXPECT_EQ(rows[0].llOrderQty, again.llQuantity);
    EXPECT_EQ(low + 100, again.llPrice);
    EXPECT_EQ(0u, mgr_->ReOrderCount());
    EXPECT_EQ(1, CountLines("[撤单]"));

    // Refused: the entry goes, nothing is placed.
    peer_.FailNext(110201, -9003, "委托已成交");
    const int cancels = KR_PeerTradeRequestCount(110201);
    ASSERT_GT(mgr_->ReCancelOrders(second, [&](const CKRStockAnsFun0304&) { return 1; }), 0);
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110201) == cancels + 1 && mgr_->ReOrderCount() == 0; },
                          10000));
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[错误]") + CountLines("[应答] 撤单应答, 失败") >= 1; }, 10000));
    EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(110200));
}

// Two chases outstanding at once: the first's cancel request fails at its head, the second's is answered.
// Only the first's re-order goes; the second's is placed.
TEST_F(EtfTradeDataPeerTest, ACancelFailedAtItsHeadDropsOnlyItsOwnChasesReOrders) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    long long low = 0;
    std::vector<CKRStockAnsFun0304> rows;
    ASSERT_NO_FATAL_FAILURE(TwoRestingBuys(low, rows));
    std::vector<CKRStockAnsFun0304> first(1, rows[0]), second(1, rows[1]);

    // Both cancel requests are out before either answer arrives; the first fails as a whole.
    const long cancels = peer_.CountOf(110201);
    const int orders = KR_PeerTradeRequestCount(110200);
    peer_.Hold(110201);
    peer_.FailNext(110201, -9003, "撤单失败");
    ASSERT_GT(mgr_->ReCancelOrders(first, [&](const CKRStockAnsFun0304&) { return int(low + 100); }), 0);
    ASSERT_GT(mgr_->ReCancelOrders(second, [&](const CKRStockAnsFun0304& o) { return int(o.llOrderPrice + 100); }), 0);
    // Counted once their answers are put aside.
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == cancels + 2; }, 10000));
    EXPECT_EQ(2u, mgr_->ReOrderCount());
    ASSERT_EQ(2, peer_.Release(110201));

    // The second chase's re-order is placed with its price; the first's order stays in the books.
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) == orders + 1; }, 10000))
        << "the second chase's re-order";
    CKRStockReqFun0200 again;
    KR_PeerGetTradeRequest(110200, orders, nullptr, reinterpret_cast<char*>(&again), sizeof again);
    EXPECT_STREQ(rows[1].szSecCode, again.szSecCode);
    EXPECT_EQ(rows[1].llOrderQty, again.llQuantity);
    EXPECT_EQ(rows[1].llOrderPrice + 100, again.llPrice);
    // The answers come in order: the failed one was handled before the placement was seen.
    ASSERT_TRUE(PumpUntil([&] { return mgr_->ReOrderCount() == 0; }, 5000));
    EXPECT_EQ(orders + 1, KR_PeerTradeRequestCount(110200)) << "nothing for the failed chase";
}

// A chase of three orders whose cancel answer arrives in two pieces, handed over as two answers of the one
// request: every cancelled order is placed again, once (the first answer once ended the whole chase, and the
// orders the later piece named were never placed again).
TEST_F(EtfTradeDataPeerTest, AChaseWhoseCancelAnswerArrivesInPartsPlacesEveryOrderAgainOnce) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    long long low = 0;
    std::vector<CKRStockAnsFun0304> rows;
    ASSERT_NO_FATAL_FAILURE(TwoRestingBuys(low, rows));
    ASSERT_GT(mgr_->SendOrder(MakeOrderItem("600000", 1, 500, int(Bid("600000") - 5000), kDirBuy), false), 0);
    ASSERT_TRUE(PumpUntil([&] { return CountLines("[应答]") == 3; }, 10000));
    ASSERT_GE(mgr_->ReqCancellable(), 0);
    ASSERT_TRUE(PumpUntil([&] { return mgr_->GetCancellable(rows, nullptr, true) == 3; }, 10000));

    const long cancels = peer_.CountOf(110201);
    const int orders = KR_PeerTradeRequestCount(110200);
    peer_.Hold(110201);
    ASSERT_GT(mgr_->ReCancelOrders(rows, [](const CKRStockAnsFun0304& o) { return int(o.llOrderPrice + 100); }), 0);
    ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(110201) == cancels + 1; }, 10000));
    KR_PeerTradeRequest head = {};
    KR_PeerGetTradeRequest(110201, KR_PeerTradeRequestCount(110201) - 1, &head, nullptr, 0);
    ASSERT_EQ(3, head.rowCount) << "one cancel request for the chase";
    EXPECT_EQ(3u, mgr_->ReOrderCount());

    // The first row's answer alone; its order is placed again before the rest of the answer comes.
    ASSERT_EQ(1, peer_.ReleaseFirst(110201, 1));
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerTradeRequestCount(110200) == orders + 1; }, 10000));
    ASSERT_EQ(2, peer_.Release(110201));
    // Every order of the chase again, each once, at its own price plus the chase's offset.
    auto placed = [&] {
        std::map<std::string, std::vector<long long>> prices;
        for (int i = orders; i < KR_PeerTradeRequestCount(110200); ++i) {
            KR_PeerTradeRequest h = {};
            std::vector<CKRStockReqFun0200> sent(8);
            KR_PeerGetTradeRequest(110200, i, &h, reinterpret_cast<char*>(sent.data()), int(sent.size() * sizeof sent[0]));
            for (int r = 0; r < h.rowCount && r < 8; ++r) prices[sent[r].szSecCode].push_back(sent[r].llPrice);
        }
        return prices;
    };
    ASSERT_TRUE(PumpUntil([&] { return placed().size() == 3; }, 10000))
        << "orders placed again: " << placed().size() << " of 3";
    ASSERT_TRUE(PumpUntil([&] { return mgr_->ReOrderCount() == 0; }, 5000));
    PumpFor(300);  // guards the check that nothing is placed twice
    const auto prices = placed();
    for (const CKRStockAnsFun0304& o : rows) {
        const auto it = prices.find(o.szSecCode);
        ASSERT_NE(prices.end(), it) << o.szSecCode;
        ASSERT_EQ(1u, it->second.size()) << o.szSecCode;
        EXPECT_EQ(o.llOrderPrice + 100, it->second[0]) << o.szSecCode;
    }
}

TEST_F(EtfTradeDataPeerTest, EveryDropPointLeavesEachOrderAtMostOnceAndEveryRowALine) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    const int points[] = {KR_PEER_DROP_BEFORE, KR_PEER_DROP_AFTER_EXEC, KR_PEER_DROP_AFTER_ANSWER};
    const char* codes[] = {"600000", "600036", "000001"};
    int round = 0;
    for (int point : points) {
        SCOPED_TRACE(point);
        ASSERT_TRUE(LinkUp());
        ClearPosts();
        std::vector<OrderItem> basket;
        for (const char* code : codes)
            basket.push_back(MakeOrderItem(code, code[0] == '6' ? 1 : 0, 100, int(Bid(code) - 3000 - 100 * round), kDirBuy));
        std::vector<int> booked;
        for (const char* code : codes) booked.push_back(BookOrders(code));
        const size_t linesBefore = Lines().size();
        peer_.DropAt(110200, point);
        const int sent = mgr_->SendBasketOrder(basket);
        ASSERT_GT(sent, 0);
        // Every row ends in an answer or error line; none stays waiting.
        ASSERT_TRUE(PumpUntil([&] { return mgr_->PendingRowCount() == 0 && Lines().size() >= linesBefore + 6; }, 15000))
            << Lines().size() - linesBefore;
        const std::vector<std::string> lines = Lines();
        int answered = 0;
        for (size_t i = linesBefore; i < lines.size(); ++i)
            answered += StartsWith(lines[i], "[应答]") || StartsWith(lines[i], "[错误]");
        EXPECT_EQ(3, answered);
        // The link comes back; nothing was sent again.
        ASSERT_TRUE(LinkUp());
        for (size_t i = 0; i < 3; ++i) {
            const int now = BookOrders(codes[i]);
            EXPECT_LE(now - booked[i], 1) << codes[i];
            EXPECT_GE(now - booked[i], 0) << codes[i];
        }
        ++round;
    }
}

TEST_F(EtfTradeDataPeerTest, OwnOrderFileLastsADay) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    EtfFakeClock::InstallLocal(2026, 12, 15, 10, 0, 0);
    ASSERT_GT(mgr_->SendOrder(MakeOrderItem("600036", 1, 100, int(Bid("600036") - 5000), kDirBuy), false), 0);
    ASSERT_TRUE(PumpUntil([&] { return mgr_->GetOwnOrders().size() == 1; }, 10000));
    ASSERT_TRUE(mgr_->SaveOwnOrders());
    // The list is saved through "<file>.tmp": while that cannot be made (a folder in its place, as a full
    // disk or a crash would stop the write) the save fails and the file saved before stays whole; a write in
    // place replaced it. Once it can, the list is saved again.
    auto slurp = [&] {
        std::string text;
        if (FILE* in = std::fopen(path_.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
            std::fclose(in);
        }
        return text;
    };
    const std::string saved = slurp();
    if (FILE* out = std::fopen(path_.c_str(), "wb")) {
        std::fputs("kept", out);
        std::fclose(out);
    }
    const std::string tmp = path_ + ".tmp";
    ASSERT_TRUE(::CreateDirectoryA(tmp.c_str(), nullptr));
    EXPECT_FALSE(mgr_->SaveOwnOrders());
    EXPECT_EQ("kept", slurp());
    ::RemoveDirectoryA(tmp.c_str());
    ASSERT_TRUE(mgr_->SaveOwnOrders());
    EXPECT_EQ(saved, slurp());
    struct Case {
        WORD day, hour, minute, second;
        size_t loaded;
    } cases[] = {{16, 9, 59, 59, 1}, {16, 10, 0, 0, 0}, {14, 8, 0, 0, 1}};
    for (const Case& c : cases) {
        EtfFakeClock::InstallLocal(2026, 12, c.day, c.hour, c.minute, c.second);
        CTradeDataMgr other(path_);
        other.LoadOwnOrders();
        EXPECT_EQ(c.loaded, other.GetOwnOrders().size()) << c.day << " " << c.hour;
    }
    // A garbled file loads nothing.
    FILE* f = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("garbled 1 2 3", f);
    std::fclose(f);
    CTradeDataMgr other(path_);
    EXPECT_FALSE(other.LoadOwnOrders());
    EXPECT_TRUE(other.GetOwnOrders().empty());
}

// The option account (10000003) logged in on an option server: the desk trades its stock part (10000013).
class EtfTradeDataStockPartTest : public EtfTradeDataPeerTest {
protected:
    EtfTradeDataStockPartTest() : EtfTradeDataPeerTest(KRZIVERAV_OPTION) {}
    // The account logged in through the pipe and its stock part linked: the part's id, or -1.
    int LogInAndWaitForThePart() {
        login_.heads.clear();
        if (!LoginThroughPipe(login_.m_hWnd, 1038, "10000003", login_.heads)) return -1;
        int part = -1;
        if (!PumpUntil([&] { return FirstStockServer(&part); }, 15000)) return -1;
        if (!PumpUntil([&] { int s = -1; return KR_ZIVeravGetServerState(part, s) == 1; }, 15000)) return -1;
        return part;
    }
};

// The option link lost and the account logged in again, on the same option server (the login sent once more)
// or on a new one (the old server ended, a new one made, as the login dialog does): the desk's next order
// goes out on the account's new stock part and reaches the peer's book.
TEST_F(EtfTradeDataStockPartTest, AnOrderReachesThePeerAfterTheOptionLinkWasLostAndTheAccountLoggedInAgain) {
    const int first = LogInAndWaitForThePart();
    ASSERT_GT(first, 0) << "the option account's stock part";
    ASSERT_TRUE(PumpUntil([&] { return mgr_->Init(notice_.m_hWnd); }, 15000));
    ASSERT_EQ(first, mgr_->GetServer());
    for (const bool newServer : {false, true}) {
        SCOPED_TRACE(newServer ? "on a new option server" : "on the same option server");
        ASSERT_TRUE(LoseTheTradeLink(newServer, login_.heads))
            << "the option server logged in again by itself and linked";
        const int part = LogInAndWaitForThePart();
        ASSERT_GT(part, 0) << "the account's stock part after the login";

        const int booked = BookOrders("600036", "10000013");
        const int lines = CountLines("[应答]");
        ASSERT_GT(mgr_->SendOrder(MakeOrderItem("600036", 1, 100, int(Bid("600036") - 5000), kDirBuy), false), 0)
            << (Lines().empty() ? "" : Lines().back());
        ASSERT_TRUE(PumpUntil([&] { return CountLines("[应答]") == lines + 1; }, 15000)) << Lines().back();
        EXPECT_EQ(booked + 1, BookOrders("600036", "10000013"));
        EXPECT_EQ(part, mgr_->GetServer());
    }
}
