/*
 * Runs the desk's data thread as a pair: a message loop whose hidden window receives the data
 * layers' posted answers and hands them to the market and trade managers, and a worker that runs
 * queued tasks and timers. Start brings up both, and the worker then binds the managers; until
 * that succeeds, tasks other than the binding are dropped. Windows set the chosen ETF, price
 * parameters and excluded codes under m_cs, and the worker rebuilds basket rows and results from
 * them under the same lock. Requests whose sender wants to hear of lost answers are kept by pack
 * id under m_waitingMx.
 */
#include "KrEtfDataThread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrEtfLogs.h"
#include "KrEtfWindowRules.h"
#include "KrPostedHeads.h"

using namespace etfdesk;

namespace {

// Fills each basket row's position quantities from the trade manager.
class TradeRowFiller : public RowFiller {
public:
    explicit TradeRowFiller(CTradeDataMgr& trade) : m_trade(trade) {}
    // Asks the trade manager row by row, so rows of one build may see positions from different
    // answers if one arrives in between.
    void FillPosition(ListParam& row) override { m_trade.FillPosition(row); }

private:
    CTradeDataMgr& m_trade;
};

// The same from a copy of the positions taken first: a window thread's build then takes no trade lock under the
// market manager's (the worker's chase takes them the other way round).
class CopiedRowFiller : public RowFiller {
public:
    // The copy is made when the filler is constructed, so construct it before the build starts;
    // all rows of that build then see the same positions.
    explicit CopiedRowFiller(CTradeDataMgr& trade) { trade.GetPositions(m_positions); }
    void FillPosition(ListParam& row) override { CTradeDataMgr::FillPositionFrom(m_positions, row); }

private:
    std::vector<CKRStockAnsFun0302> m_positions;
};

// Turns a code field into a string: null gives an empty string, and reading stops at the first
// zero byte or after 24 bytes, so a field filled to that length needs no terminator.
std::string CodeText(const char* code) { return code ? std::string(code, strnlen(code, 24)) : std::string(); }

// The lock lives in a function static, so it is initialized on first use, once, even when two
// threads arrive together; no start-up order of globals matters.
CRITICAL_SECTION* InstanceLock() {
    static CRITICAL_SECTION cs;
    static const bool made = (::InitializeCriticalSection(&cs), true);
    (void)made;
    return &cs;
}
std::atomic<CDataUIThread*> g_instance{nullptr};

}  // namespace

bool CWndMsg::CreateMessageWindow(const char* windowClass) {
    // HWND_MESSAGE makes a message-only window: it is never shown and gets no broadcasts, only
    // what is posted or sent to its handle.
    return CreateEx(0, windowClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr) != FALSE;
}

// Creates the one instance on first use. The pointer is read without the lock first, so later
// calls cost a single atomic load.
CDataUIThread* CDataUIThread::GetInstance() {
    CDataUIThread* p = g_instance.load();
    if (p) return p;
    ::EnterCriticalSection(InstanceLock());
    // Read again under the lock: another thread may have created the instance between the first
    // look and entering the lock.
    p = g_instance.load();
    if (!p) {
        p = new CDataUIThread();
        g_instance = p;
    }
    ::LeaveCriticalSection(InstanceLock());
    return p;
}

// The start event is manual-reset: once the loop has set it, it stays set until the next Start
// resets it.
CDataUIThread::CDataUIThread()
    : m_windowClass("Message"), m_hStarted(::CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_units(0), m_bReady(false),
      m_subscribed(false) {
    ::InitializeCriticalSection(&m_cs);
    m_worker.Bind(this, &CDataUIThread::OnTask, &CDataUIThread::OnTimer);
    // Both handlers run on the thread that reads the trade answers, not on the worker, so what
    // they touch is guarded by m_waitingMx.
    m_trade.SetLostHandler([this](int64_t id, int result, const std::vector<std::string>& rows) { TellLost(id, result, rows); });
    m_trade.SetReOrderedHandler([this](int64_t cancels, int64_t orders) { RememberReOrders(cancels, orders); });
}

// Same set-up as the default constructor, with the own-order file and the fee file at the given
// paths.
CDataUIThread::CDataUIThread(const std::string& ownOrderPath, const std::string& feePath)
    : m_windowClass("Message"), m_hStarted(::CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_trade(ownOrderPath),
      m_fees(feePath), m_units(0), m_bReady(false), m_subscribed(false) {
    ::InitializeCriticalSection(&m_cs);
    m_worker.Bind(this, &CDataUIThread::OnTask, &CDataUIThread::OnTimer);
    m_trade.SetLostHandler([this](int64_t id, int result, const std::vector<std::string>& rows) { TellLost(id, result, rows); });
    m_trade.SetReOrderedHandler([this](int64_t cancels, int64_t orders) { RememberReOrders(cancels, orders); });
}

CDataUIThread::~CDataUIThread() {
    // Both threads must be stopped before the event and the lock they use are released.
    Stop();
    if (m_hStarted) ::CloseHandle(m_hStarted);
    ::DeleteCriticalSection(&m_cs);
}

// Returns 1 once the loop runs with its window, 0 otherwise. A failure after the worker has
// started goes through Stop, so no half-started pair stays behind and Start can be called again.
int CDataUIThread::Start() {
    if (!m_hStarted) return 0;
    ::ResetEvent(m_hStarted);
    // Ends a loop left from an earlier start before its event and window are used anew.
    CUIThread::Stop(200);
    // The rows and figures built while an earlier window was open are no basket of this one: a window that read
    // them before this start's first quotes took it for a priced basket whose orders then had no price.
    ::EnterCriticalSection(&m_cs);
    m_rows.clear();
    m_results[0] = m_results[1] = EtfResult();
    ::LeaveCriticalSection(&m_cs);
    // The worker first: the loop's start queues the managers' binding on it, which then runs at once.
    if (!m_worker.Start()) return 0;
    if (!CUIThread::Start()) {
        Stop();
        return 0;
    }
    // The loop tells the start either way; without a window nothing would ever reach the managers.
    if (::WaitForSingleObject(m_hStarted, kStartWaitMs) != WAIT_OBJECT_0 || !m_wnd.m_hWnd) {
        ETF_LOG(ETF_LOG_ERROR, "数据线程消息窗口创建失败");
        Stop();
        return 0;
    }
    // The flag keeps a repeated Start from subscribing twice, which would run each hub request
    // twice.
    if (!m_subscribed) {
        CMsgHub::GetInstance()->Subscribe(MSG_REQ_TRADE_DATA, &CDataUIThread::OnHub, INT_PTR(this));
        CMsgHub::GetInstance()->Subscribe(MSG_SAVE_DATA, &CDataUIThread::OnHub, INT_PTR(this));
        m_subscribed = true;
    }
    return 1;
}

// Undoes Start, and also serves as its clean-up after a partial start: each step checks what
// exists. The hub goes first so that no new request comes in while the threads end.
void CDataUIThread::Stop() {
    if (m_subscribed) {
        CMsgHub::GetInstance()->Unsubscribe(MSG_REQ_TRADE_DATA, &CDataUIThread::OnHub);
        CMsgHub::GetInstance()->Unsubscribe(MSG_SAVE_DATA, &CDataUIThread::OnHub);
        m_subscribed = false;
    }
    if (IsRunning()) {
        if (m_wnd.m_hWnd) {
            // WM_CLOSE is sent to the loop's own thread, since a window can only be destroyed by
            // the thread that created it; the wait ends after 2 seconds if that loop no longer
            // responds.
            DWORD_PTR result = 0;
            ::SendMessageTimeoutA(m_wnd.m_hWnd, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, &result);
        }
        m_market.Close();
        m_trade.Close();
    }
    CUIThread::Stop(200);
    // A window its ended thread took along leaves only the handle behind.
    if (m_wnd.m_hWnd && !::IsWindow(m_wnd.m_hWnd)) m_wnd.Detach();
    m_worker.Stop(200);
    // Ids 0 to 4 are the ones OnTimer handles. Left in place, they would fire again with the next
    // start, before its managers are bound.
    for (int id = 0; id <= 4; ++id) m_worker.RemoveTimer(id);
    // Cleared so that the next start binds the managers again, to its new window.
    m_bReady = false;
}

// Runs on the loop's thread, where the window has to be created: its posted messages go to the
// queue of the creating thread, the one PreTranslateMessage sees.
int CDataUIThread::OnInit() {
    if (m_wnd.CreateMessageWindow(m_windowClass.c_str())) {
        m_fees.Read();
        // The managers bind on the worker (at once, then every second until linked): the data layers may
        // need the thread that called Start, which waits for this loop to come up.
        m_worker.AddTimer(1000, 0);
        EtfTask init;
        init.nType = kTaskInit;
        m_worker.AddTask(init);
    }
    ::SetEvent(m_hStarted);  // also without a window: Start looks at the handle
    return CUIThread::OnInit();
}

// Binds both managers to the window and, once both are linked, asks for the first data. Returns
// false while either is not ready; timer 0 then tries again a second later.
bool CDataUIThread::InitManagers() {
    const bool market = m_market.Init(m_wnd.m_hWnd);
    // Called even when the market manager failed, so both make progress on each try.
    const bool trade = m_trade.Init(m_wnd.m_hWnd);
    if (!market || !trade) return false;
    m_market.SendReq(1031, 0, 0, nullptr, 0);
    m_market.SendReq(1010, 0, 0, nullptr, 0);
    // A start after an earlier one (the window opened again) keeps the chosen ETF: its quotes are asked on the
    // server found now, which may be another than the one they were asked on. The snapshots kept from before are
    // no prices any more: the answers bring them anew.
    m_market.ForgetBasketSnapshots();
    m_market.AskBasketAgain();
    m_worker.AddTimer(60000, 4);
    m_trade.ReqFunds();
    // Set last: from here on OnTask carries out tasks instead of dropping them.
    m_bReady = true;
    return true;
}

// Takes the two answer messages of the data window out of the loop and returns 1 for them; 0
// leaves any other message to normal dispatch.
int CDataUIThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg || !m_wnd.m_hWnd || pMsg->hwnd != m_wnd.m_hWnd) return 0;
    if (pMsg->message != kAnsTrade && pMsg->message != kAnsMarket) return 0;
    if (pMsg->wParam) {
        // The manager works on a copy of the head, so the posted one can be released right after
        // the call, whatever the manager does with its buffer.
        char head[sizeof(__KR_AnsHead_Normal)];
        std::memcpy(head, reinterpret_cast<const void*>(pMsg->wParam), sizeof head);
        if (pMsg->message == kAnsTrade)
            m_trade.GetAnsAck(head);
        else
            m_market.GetAnsAck(head);
    }
    // Not dispatched: the registry's copy is released here.
    KR_ReleasePostedAnsHead(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam);
    return 1;
}

// Static entry for the hub: nUser carries the object given at Subscribe. It runs the request
// directly, without queuing it on the worker.
int CDataUIThread::OnHub(int nMsg, WPARAM wParam, LPARAM, INT_PTR nUser) {
    CDataUIThread* self = reinterpret_cast<CDataUIThread*>(nUser);
    if (!self) return 0;
    if (nMsg == MSG_REQ_TRADE_DATA) self->ReqTradeData(int(wParam));
    if (nMsg == MSG_SAVE_DATA) self->SaveData(int(wParam));
    return 0;
}

void CDataUIThread::ReqTradeData(int kind) {
    ETF_LOG(ETF_LOG_TRACE, "请求交易信息, nType:%d", kind);
    // A kind without a query gives 0, and nothing is asked.
    const int funNo = TradeQueryOfKind(kind);
    if (funNo) m_trade.ReqQuery(funNo);
}

// Kinds 0 and 1 are the market numbers the fee manager posts after a change; one write covers both
// markets. Any other kind saves the own-order file.
void CDataUIThread::SaveData(int kind) {
    if (kind == 0 || kind == 1)
        m_fees.Write();
    else
        m_trade.SaveOwnOrders();
}

// ---- arbitrage state ----------------------------------------------------------------------------

int CDataUIThread::SelectEtf(const char* code, KRMD_struETFInfo* record, std::vector<KRMD_struETFBasket>* rows) {
    const std::string c = CodeText(code);
    bool changed = false;
    ::EnterCriticalSection(&m_cs);
    // Only a real change drops the rows and the excluded codes: choosing the same ETF again keeps
    // the user's exclusions.
    if (c != m_etf) {
        m_etf = c;
        m_rows.clear();
        m_unTrade.clear();
        // Timer 3 fires once, so a new ETF gets its rows after 200 ms instead of waiting for the
        // one-second timer.
        m_worker.AddTimer(200, 3);
        changed = true;
    }
    ::LeaveCriticalSection(&m_cs);
    // Timer 2 rebuilds the rows each second, and timer 1 values both sides every 300 ms; they are
    // set on each call, changed or not.
    m_worker.AddTimer(1000, 2);
    m_worker.AddTimer(300, 1);
    // Called after m_cs is left; the last argument tells the market manager whether this call
    // changed the choice.
    return m_market.GetEtfInfo(record, rows, c.c_str(), changed);
}

void CDataUIThread::QueueTask(const EtfTask& task) { m_worker.AddTask(task); }

// Stores how each side is priced and how many units the basket has, then queues a rebuild.
void CDataUIThread::SetBasketParam(int buyMode, int buyTicks, int sellMode, int sellTicks, unsigned int units) {
    ::EnterCriticalSection(&m_cs);
    // For basket sides nPrice holds a price mode, not a price; PlaceOrder reads the same field as
    // the price itself for single orders.
    m_buy.nPrice = buyMode;
    m_buy.nTicks = buyTicks;
    m_sell.nPrice = sellMode;
    m_sell.nTicks = sellTicks;
    m_units = units;
    EtfTask t;
    t.nType = kTaskRefresh;
    // Queued while m_cs is held: a worker that picks the task up at once waits in RefreshBasket
    // until the new values are complete.
    QueueTask(t);
    ::LeaveCriticalSection(&m_cs);
}

void CDataUIThread::SetStockFlags(bool useStock, bool sellByAvailable) {
    ::EnterCriticalSection(&m_cs);
    // The one field bFlag means different things by side: use of held stock when buying, selling
    // by the available quantity when selling.
    m_buy.bFlag = useStock;
    m_sell.bFlag = sellByAvailable;
    EtfTask t;
    t.nType = kTaskRefresh;
    QueueTask(t);
    ::LeaveCriticalSection(&m_cs);
}

void CDataUIThread::AddUnTradeCode(const char* code) {
    ::EnterCriticalSection(&m_cs);
    // Duplicates are not filtered here, so a code added twice is in the list twice.
    m_unTrade.push_back(CodeText(code));
    EtfTask t;
    t.nType = kTaskRefresh;
    QueueTask(t);
    ::LeaveCriticalSection(&m_cs);
}

void CDataUIThread::DelUnTradeCode(const char* code) {
    ::EnterCriticalSection(&m_cs);
    // Removes the first match only; a code that is not in the list changes nothing and queues no
    // rebuild.
    auto it = std::find(m_unTrade.begin(), m_unTrade.end(), CodeText(code));
    if (it != m_unTrade.end()) {
        m_unTrade.erase(it);
        EtfTask t;
        t.nType = kTaskRefresh;
        QueueTask(t);
    }
    ::LeaveCriticalSection(&m_cs);
}

void CDataUIThread::SetUnTradeCodes(const std::vector<std::string>& codes) {
    ::EnterCriticalSection(&m_cs);
    // Replaces the whole list, so several exclusions changed together cost one rebuild instead of
    // one per code.
    m_unTrade = codes;
    EtfTask t;
    t.nType = kTaskRefresh;
    QueueTask(t);
    ::LeaveCriticalSection(&m_cs);
}

// Queues the order for the worker, where PlaceOrder runs it. reply and replyMsg name the window
// told when the order could not be tried because the servers are not ready.
void CDataUIThread::PostOrderTask(const char* code, const PriceParam& p, HWND reply, UINT replyMsg) {
    EtfTask t;
    t.nType = kTaskOrder;
    t.code = CodeText(code);
    t.param = p;
    // 5 for a single sell, 4 for every other side; TellUnsent passes it on to word its text.
    t.nWindowKind = p.nSide == kKindSingleSell ? 5 : 4;
    t.hReply = reply;
    t.nReplyMsg = replyMsg;
    QueueTask(t);
}

void CDataUIThread::PostCancelTask(const std::vector<CKRStockAnsFun0304>& rows) {
    EtfTask t;
    t.nType = kTaskCancel;
    t.rows = rows;
    QueueTask(t);
}

// Queues a cancel and re-order of the rows. Prices are worked out on the worker when the task
// runs, from the mode and ticks kept here.
void CDataUIThread::PostReCancelTask(const std::vector<CKRStockAnsFun0304>& rows, int priceMode, int ticks, HWND reply,
                                     UINT replyMsg) {
    EtfTask t;
    t.nType = kTaskChase;
    t.hReply = reply;
    t.nReplyMsg = replyMsg;
    t.rows = rows;
    t.nPriceMode = priceMode;
    t.nTicks = ticks;
    QueueTask(t);
}

// Rebuilds the shown rows from the stored parameters and returns the builder's result. m_cs is
// held throughout, so GetBasketRows never copies a half-built list.
int CDataUIThread::RefreshBasket() {
    ::EnterCriticalSection(&m_cs);
    // Sides are set on copies, which leaves the stored parameters as the windows set them.
    PriceParam buy = m_buy, sell = m_sell;
    buy.nSide = kSideBasketBuy;
    sell.nSide = kSideBasketSell;
    TradeRowFiller filler(m_trade);
    const int n = m_market.BuildBasketDetail(buy, m_rows, m_unTrade, sell, int(m_units), &filler);
    ::LeaveCriticalSection(&m_cs);
    return n;
}

// Values one side of the chosen ETF with its market's fees and keeps the result for GetEtfResult.
// Without a chosen ETF, or with a side other than 0 or 1, nothing changes.
void CDataUIThread::ETFBaseInfoTask(int side) {
    ::EnterCriticalSection(&m_cs);
    const std::string etf = m_etf;
    if (!etf.empty() && (side == 0 || side == 1)) {
        float fees[kFeeCount] = {};
        // The fee table knows markets 0 and 1 only, so any market other than 1 uses row 0 and the
        // lookup is not refused.
        m_fees.GetBenefit(m_market.GetMarket(etf.c_str()) == 1 ? 1 : 0, fees);
        EtfResult result;
        m_market.ValueSide(side, etf.c_str(), fees, int(m_units), m_unTrade, result);
        m_results[side] = result;
    }
    ::LeaveCriticalSection(&m_cs);
}

// Returns 0 and fills out only when the code is the chosen ETF and the side is 0 or 1; otherwise
// -1, with out untouched.
int CDataUIThread::GetEtfResult(const char* code, int side, EtfResult& out) {
    int result = -1;
    ::EnterCriticalSection(&m_cs);
    if ((side == 0 || side == 1) && !m_etf.empty() && CodeText(code) == m_etf) {
        out = m_results[side];
        result = 0;
    }
    ::LeaveCriticalSection(&m_cs);
    return result;
}

int CDataUIThread::GetBasketRows(std::vector<ListParam>& out) {
    ::EnterCriticalSection(&m_cs);
    out = m_rows;
    ::LeaveCriticalSection(&m_cs);
    // Counts the caller's own copy, so the lock is no longer needed.
    return int(out.size());
}

// Lists the cancellable orders of ETFs or of other stocks, as etf says. For stocks it also
// requests quotes data for their codes; the answer comes later through the window, and the rows
// return at once.
int CDataUIThread::GetUnfinishedRows(std::vector<CKRStockAnsFun0304>& out, bool etf, bool onlyOwn) {
    const int n = m_trade.GetCancellable(out, [&](const char* code) { return m_market.IsEtf(code) == etf; }, onlyOwn);
    if (!etf && n > 0) {
        std::vector<CKRDCM_struStockMarketCode> codes;
        for (const CKRStockAnsFun0304& o : out) {
            CKRDCM_struStockMarketCode c;
            // Zeroed first, since the name copied below may be shorter than its field.
            std::memset(&c, 0, sizeof c);
            std::memcpy(c.szCode, o.szSecCode, sizeof c.szCode);
            std::memcpy(c.szName, o.szSecName, std::min(sizeof c.szName, sizeof o.szSecName));
            c.nMarket = m_market.GetMarket(CodeText(o.szSecCode).c_str());
            codes.push_back(c);
        }
        m_market.SendReq(1101, int(codes.size()), int(sizeof(CKRDCM_struStockMarketCode)),
                         reinterpret_cast<char*>(codes.data()), CMarketDataMgr::kSubOther);
    }
    return n;
}

std::string CDataUIThread::GetCurrentEtf() {
    ::EnterCriticalSection(&m_cs);
    std::string s = m_etf;
    ::LeaveCriticalSection(&m_cs);
    return s;
}

std::vector<std::string> CDataUIThread::GetUnTradeCodes() {
    ::EnterCriticalSection(&m_cs);
    std::vector<std::string> s = m_unTrade;
    ::LeaveCriticalSection(&m_cs);
    return s;
}

// ---- orders -------------------------------------------------------------------------------------

int CDataUIThread::BuildOrderItems(const char* code, const PriceParam& p, const std::vector<std::string>& excluded,
                                   std::vector<OrderItem>& items, std::vector<std::string>* unpriced) {
    // Cleared before any check, so a refused call never leaves items of an earlier one.
    items.clear();
    if (unpriced) unpriced->clear();
    const std::string c = CodeText(code);
    const int kind = p.nSide;
    if (kind == kKindCreate || kind == kKindRedeem) {
        KRMD_struETFInfo record;
        std::memset(&record, 0, sizeof record);
        // Creation and redemption need the ETF's held record, but not that it is the chosen ETF;
        // they give exactly one item.
        if (!m_market.HeldRecord(c.c_str(), &record)) return kItemsNotHeld;
        OrderItem item;
        if (!CreationItem(record, p.nQuantity, kind, item)) return kItemsNone;
        items.push_back(item);
        return kItemsBuilt;
    }
    if (kind != kKindBasketBuy && kind != kKindBasketSell) return kItemsNone;
    CopiedRowFiller filler(m_trade);
    int result = kItemsNotHeld;
    ::EnterCriticalSection(&m_cs);
    // A basket is built only for the chosen ETF; for any other code the result stays
    // kItemsNotHeld.
    if (!c.empty() && c == m_etf && m_market.HeldRecord(c.c_str(), nullptr)) {
        // The other side keeps the thread's parameters: only the side of the kind is ordered.
        PriceParam buy = m_buy, sell = m_sell;
        (kind == kKindBasketBuy ? buy : sell) = p;
        buy.nSide = kSideBasketBuy;
        sell.nSide = kSideBasketSell;
        // Built into a local list with the caller's exclusions and quantity, so the rows shown in
        // the window stay as they are.
        std::vector<ListParam> rows;
        m_market.BuildBasketDetail(buy, rows, excluded, sell, p.nQuantity, &filler, unpriced);
        BasketOrderItems(rows, kind, items);
        result = items.empty() ? kItemsNone : kItemsBuilt;
    }
    ::LeaveCriticalSection(&m_cs);
    return result;
}

// Queues items already built, so what is sent is the list handed in, not one rebuilt at later
// prices.
void CDataUIThread::PostOrderItems(int kind, const char* code, const std::vector<OrderItem>& items, HWND reply,
                                   UINT replyMsg) {
    EtfTask t;
    t.nType = kTaskItems;
    t.code = CodeText(code);
    t.nWindowKind = kind;
    t.items = items;
    t.hReply = reply;
    t.nReplyMsg = replyMsg;
    QueueTask(t);
}

// Logs what did not leave and posts the text to the task's window, if it named one.
void CDataUIThread::TellUnsent(const EtfTask& task, int unsent, const std::string& why) {
    const std::string text = OrderUnsentText(task.nWindowKind, task.code, int(task.items.size()), unsent, why);
    ETF_LOG(ETF_LOG_WARNING, "%s", text.c_str());
    if (!task.hReply || !task.nReplyMsg) return;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    // Once posted, the text belongs to the receiving window, which has to release it with
    // delete[]; only a failed post releases it here.
    if (!::PostMessageA(task.hReply, task.nReplyMsg, WPARAM(copy), 0)) delete[] copy;
}

// Sends the items as one request. Both outcomes can apply to it: if 3 of 50 items do not leave,
// the window is told of the 3 at once and the request is still remembered for the rows that did.
void CDataUIThread::SendItems(const EtfTask& task) {
    CTradeDataMgr::Shortfall missing;
    const int id = m_trade.SendBasketOrder(task.items, &missing);
    if (missing.unsent > 0) TellUnsent(task, missing.unsent, missing.why);
    if (id > 0 && task.hReply && task.nReplyMsg) {
        Waiting w;
        w.reply = task.hReply;
        w.msg = task.nReplyMsg;
        OrderConfirmation c;
        // The label names the request in a later message: title and code when the kind has a
        // title, otherwise the code alone.
        w.label = BasketConfirmation(task.nWindowKind, task.code, 0, c) ? c.title + " " + task.code : task.code;
        Remember(id, w);
    }
}

void CDataUIThread::Remember(int64_t packId, const Waiting& w) {
    std::lock_guard<std::mutex> lock(m_waitingMx);
    RememberLocked(packId, w);
}

// The caller must hold m_waitingMx. The chase in OnTask already does and calls this directly,
// because std::mutex cannot be locked twice by one thread.
void CDataUIThread::RememberLocked(int64_t packId, const Waiting& w) {
    // Requests answered in full are never told of: the oldest go once many are kept.
    while (m_waiting.size() >= 256) m_waiting.erase(m_waiting.begin());
    m_waiting[packId] = w;
}

// Gives a chase's new order request the same window and label as its cancel request. An unknown
// cancel id means no window asked to be told, and nothing is kept.
void CDataUIThread::RememberReOrders(int64_t cancelPackId, int64_t orderPackId) {
    Waiting w;
    {
        std::lock_guard<std::mutex> lock(m_waitingMx);
        const auto it = m_waiting.find(cancelPackId);
        if (it == m_waiting.end()) return;
        // Copied, not moved: the cancel request stays in the map, as other cancels of it may still
        // be lost.
        w = it->second;
    }
    w.cancels = false;  // "追单 有1只委托未收到应答...": the re-orders are named by their codes
    Remember(orderPackId, w);
}

void CDataUIThread::TellLost(int64_t packId, int result, const std::vector<std::string>& rows) {
    Waiting w;
    {
        std::lock_guard<std::mutex> lock(m_waitingMx);
        const auto it = m_waiting.find(packId);
        if (it == m_waiting.end()) return;
        w = it->second;
        // Removed as it is read, so a request is reported to its window once. The lock is left
        // before the text is built and posted.
        m_waiting.erase(it);
    }
    const std::string text = LostRowsText(w.label, w.cancels, rows);
    ETF_LOG(ETF_LOG_WARNING, "%s, nResult: %d", text.c_str(), result);
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    if (!::PostMessageA(w.reply, w.msg, WPARAM(copy), 0)) delete[] copy;
}

// Carries out one order by its kind: a basket of the ETF's stocks, a creation or redemption, or a
// single code. Returns the trade manager's result or -1; OnTask ignores it, so the reasons for a
// refusal go to the trade log.
int CDataUIThread::PlaceOrder(const char* code, const PriceParam& p) {
    const std::string c = CodeText(code);
    const int kind = p.nSide;
    // The range test relies on the order of the kind values, from basket buy to redeem.
    if (kind >= kKindBasketBuy && kind <= kKindRedeem && m_market.IsEtf(c.c_str())) {
        // Has to be read before SelectEtf, which makes this code the current one.
        const bool same = GetCurrentEtf() == c;
        SelectEtf(c.c_str(), nullptr, nullptr);
        std::vector<OrderItem> items;
        if (kind == kKindBasketBuy || kind == kKindBasketSell) {
            // The basket of the thread's parameters; an ETF chosen by this order has no rows yet.
            ::EnterCriticalSection(&m_cs);
            // Parameters, exclusions and units are copied in one locked step, so the order cannot
            // mix values from before and after a change in the window.
            PriceParam side = kind == kKindBasketBuy ? m_buy : m_sell;
            const std::vector<std::string> excluded = m_unTrade;
            side.nSide = kind;
            side.nQuantity = int(m_units);
            ::LeaveCriticalSection(&m_cs);
            std::vector<std::string> unpriced;
            if (!same || BuildOrderItems(c.c_str(), side, excluded, items, &unpriced) != kItemsBuilt) {
                m_trade.GetTradeLog().Output(kLogError, "篮子委托没有可交易的成分股, ETF: %s", c.c_str());
                return -1;
            }
            for (const std::string& u : unpriced)
                m_trade.GetTradeLog().Output(kLogError, "成分股%s没有行情, 未下单, ETF: %s", u.c_str(), c.c_str());
            return m_trade.SendBasketOrder(items);
        }
        if (BuildOrderItems(c.c_str(), p, std::vector<std::string>(), items) != kItemsBuilt) {
            m_trade.GetTradeLog().Output(kLogError, "%s失败, 没有ETF申赎信息或份数为0, Code: %s",
                                         kind == kKindCreate ? "ETF申购" : "ETF赎回", c.c_str());
            return -1;
        }
        // A built creation or redemption has one item, so items[0] exists. false keeps it from
        // replacing the current single order's code.
        return m_trade.SendOrder(items[0], false);
    }
    if (kind == kKindCreate || kind == kKindRedeem) {
        // Creation and redemption only exist for the listed ETFs.
        ETF_LOG(ETF_LOG_WARNING, "错误的etf代码,Code: %s", c.c_str());
        m_trade.GetTradeLog().Output(kLogError, "错误的etf代码,Code: %s", c.c_str());
        return -1;
    }
    const int market = m_market.GetMarket(c.c_str());
    const int64_t quantity = m_trade.AdjustQuantity(c.c_str(), p);
    // Single orders bring their price in nPrice; other kinds reaching this point, such as a basket
    // buy of a code that is no ETF, get one from the market manager by mode and ticks.
    const int64_t price = (kind == kKindSingleBuy || kind == kKindSingleSell) ? p.nPrice : m_market.GetPrice(c.c_str(), p, false);
    const int direction = (kind == kKindSingleBuy || kind == kKindBasketBuy) ? kDirBuy : kDirSell;
    // Quantity and price are 64-bit but the item takes int: a quantity of 3000000000 becomes
    // 2147483647 instead of wrapping to a negative number.
    const OrderItem item = MakeOrderItem(c.c_str(), market, int(std::min<int64_t>(quantity, INT32_MAX)),
                                         int(std::min<int64_t>(price, INT32_MAX)), direction);
    return m_trade.SendOrder(item, true);
}

void CDataUIThread::OnTask(EtfTask& task) {
    if (task.nType == kTaskInit) {
        // The timer may have bound the managers already, so the flag is checked first; on success
        // the retry timer is no longer needed.
        if (!m_bReady && InitManagers()) m_worker.RemoveTimer(0);
        return;
    }
    // Tasks that come before the binding are dropped, not kept: an order must not go out later at
    // a moment the user did not choose.
    if (!m_bReady) {
        ETF_LOG(ETF_LOG_WARNING, "数据未就绪, 任务被丢弃 nType:%d", task.nType);
        m_trade.GetTradeLog().Output(kLogError, "交易服务器未就绪, 操作未执行, 代码%s", task.code.c_str());
        if (task.nType == kTaskItems) TellUnsent(task, int(task.items.size()), "交易服务器未就绪");
        // A window's single order is told too: its box says what did not leave, not only the log.
        if (task.nType == kTaskOrder && (task.param.nSide == kKindSingleBuy || task.param.nSide == kKindSingleSell))
            TellUnsent(task, 1, "交易服务器未就绪");
        return;
    }
    switch (task.nType) {
    case kTaskOrder: PlaceOrder(task.code.c_str(), task.param); break;
    case kTaskItems: SendItems(task); break;
    case kTaskCancel: m_trade.CancelOrders(task.rows); break;
    case kTaskChase: {
        const int mode = task.nPriceMode, ticks = task.nTicks;
        // The chase's window is kept before the answer thread reads its cancels' answers: the re-orders they
        // place look it up then (the answer thread takes this lock holding no other).
        std::lock_guard<std::mutex> lock(m_waitingMx);
        const int id = m_trade.ReCancelOrders(task.rows, [this, mode, ticks](const CKRStockAnsFun0304& o) {
            PriceParam p;
            p.nSide = o.nKind == kDirBuy ? kSideBasketBuy : kSideBasketSell;
            // Only the unfilled part is priced: an order of 1000 with 300 filled gives 700, and a
            // negative remainder counts as 0.
            const int64_t left = o.llOrderQty - o.llFilledQty;
            p.nQuantity = int(std::max<int64_t>(0, std::min<int64_t>(left, INT32_MAX)));
            p.nPrice = mode;
            p.nTicks = ticks;
            return int(std::min<int64_t>(m_market.GetPrice(CodeText(o.szSecCode).c_str(), p, false), INT32_MAX));
        });
        if (id > 0 && task.hReply && task.nReplyMsg) {
            Waiting w;
            w.reply = task.hReply;
            w.msg = task.nReplyMsg;
            w.label = "追单";
            w.cancels = true;
            RememberLocked(id, w);
        }
        break;
    }
    case kTaskRefresh:
        // Rows first, then the values of both sides.
        RefreshBasket();
        ETFBaseInfoTask(1);
        ETFBaseInfoTask(0);
        break;
    default: ETF_LOG(ETF_LOG_WARNING, "未知的任务类型 nType:%d", task.nType); break;
    }
}

// Moves to a new market server when the bound one has ended. Returns true only after such a move,
// when the lists have just been asked for.
bool CDataUIThread::FollowMarketServer() {
    if (!m_bReady || !m_market.RebindIfEnded()) return false;
    // The lists and the chosen basket's quotes asked on the new server, as at the start.
    m_market.SendReq(1031, 0, 0, nullptr, 0);
    m_market.SendReq(1010, 0, 0, nullptr, 0);
    m_market.AskBasketAgain();
    return true;
}

void CDataUIThread::OnTimer(int id) {
    switch (id) {
    case 0:
        // Stops itself once bound, whether by this call or by the queued task.
        if (m_bReady || InitManagers()) m_worker.RemoveTimer(0);
        break;
    case 1:
        ETFBaseInfoTask(1);
        ETFBaseInfoTask(0);
        break;
    case 2:
        // The server is checked first, so missing snapshots are asked on a live one, and the rows
        // are rebuilt last.
        FollowMarketServer();
        m_market.AskMissingSnapshots();
        RefreshBasket();
        break;
    case 3:
        RefreshBasket();
        ETFBaseInfoTask(1);
        ETFBaseInfoTask(0);
        m_worker.RemoveTimer(3);
        break;
    case 4:
        // A move to a new server has already asked for both lists, so they are not asked for
        // twice.
        if (FollowMarketServer()) break;
        m_market.SendReq(1031, 0, 0, nullptr, 0);
        m_market.SendReq(1010, 0, 0, nullptr, 0);
        break;
    default: break;
    }
}
