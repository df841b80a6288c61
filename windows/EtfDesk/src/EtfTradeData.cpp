/*
 * Sends stock orders, cancels and account queries to a trade server and keeps the rows it answers
 * with. BindServer copies the account's login and holder rows, the Build functions turn them into
 * request rows, and SendReq puts a head before them. GetAnsAck takes each answer, replaces the
 * matching list and posts hub messages; the getters copy rows out. A cancel can carry a re-order,
 * parked by ReCancelOrders and sent by ReOrderAfterCancel once the cancel succeeds. m_lock guards
 * the lists and m_pendingCs the sent rows still unanswered; where both are held, m_lock is taken
 * first.
 */
#include "KrEtfTradeData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrAccountStore.h"
#include "KrEtfDesk.h"
#include "KrEtfHub.h"
#include "KrFileReplace.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrStockKit.h"
#include "ToolBox.h"

using namespace etfdesk;

namespace {

// A field that fills its whole width has no terminator, so the length is bounded by n instead of
// running into the next field.
std::string RowText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// An empty code matches nothing; without that check it would match the first row whose code field
// is blank.
bool SameTradeCode(const char* field, size_t n, const std::string& code) {
    return !code.empty() && RowText(field, n) == code;
}

// Copies answer rows into a typed list. On false, out keeps its old rows, so a bad answer does not
// wipe good data.
template <class Row>
bool TakeTradeRows(const char* rows, int count, int rowSize, std::vector<Row>& out) {
    // A rowSize of 0 means the size was not given and is let through; any other size must equal
    // the struct, or the copy would misread the rows. With count 0, rows may be null and the list
    // becomes empty.
    if (count < 0 || (count > 0 && (!rows || (rowSize != 0 && rowSize != int(sizeof(Row)))))) return false;
    out.resize(size_t(count));
    if (count > 0) std::memcpy(out.data(), rows, size_t(count) * sizeof(Row));
    return true;
}

}  // namespace

// m_pathFixed false lets Init choose the order file under the program folder; the other
// constructor keeps the caller's path.
CTradeDataMgr::CTradeDataMgr() : m_pathFixed(false) { ::InitializeCriticalSection(&m_pendingCs); }

CTradeDataMgr::CTradeDataMgr(const std::string& ownOrderPath) : m_pathFixed(true), m_path(ownOrderPath) {
    ::InitializeCriticalSection(&m_pendingCs);
}

CTradeDataMgr::~CTradeDataMgr() { ::DeleteCriticalSection(&m_pendingCs); }

// Local wall time in ExchangeSeconds form. Loading and saving the own orders both use it, so the
// stamps in the file compare with the same clock.
int64_t CTradeDataMgr::NowSeconds() {
    SYSTEMTIME t;
    KRComBaseTool_GetLocalTime(&t);
    return ExchangeSeconds(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// True needs three things: a server found, its state 1 or 2, and login rows present. The file path
// is set before the early return, so SaveOwnOrders has one even when no server was found; the old
// orders are loaded only with a server.
bool CTradeDataMgr::Init(HWND wnd) {
    m_hWnd = wnd;
    const bool found = BindServer();
    {
        CWriteGuard g(m_lock);
        if (!m_pathFixed) m_path = std::string(etfdesk::ProgramFolder().GetString()) + "\\config\\MyEntruct.data";
    }
    if (!found) return false;
    bool loggedIn = false;
    {
        CReadGuard g(m_lock);
        loggedIn = !m_loginRows.empty();
    }
    LoadOwnOrders();
    const int state = GetState();
    return (state == 1 || state == 2) && loggedIn;
}

// Finds the server and copies its rows, because the list is freed before returning. When none is
// found, the earlier server number and rows stay as they were.
bool CTradeDataMgr::BindServer() {
    // The first stock server, logged in or not: RebindIfEnded asks again until its account is.
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    int index = -1;
    const int server = KrStockFindTradeServer(list, count, &index, kStockServerOnly, false);
    if (server >= 0) {
        const CKRZIVeravServerAccountInfo& e = list[index];
        CWriteGuard g(m_lock);
        m_nServer = server;
        // Both lists are emptied first: a server without login rows must leave m_loginRows empty,
        // which the senders read as "not logged in", and must not keep another account's holders.
        m_loginRows.clear();
        m_holders.clear();
        if (e.pLoginRows && e.nLoginCount > 0)
            m_loginRows.assign(e.pLoginRows, e.pLoginRows + size_t(e.nLoginCount) * kLoginRowSize);
        if (e.pHolderRows && e.nHolderCount > 0) {
            // nHolderCount is a row count, so the copy is sized by the resized vector: 3 holders
            // copy 3 * sizeof(CKRStockAnsFun0300) bytes.
            m_holders.resize(size_t(e.nHolderCount));
            std::memcpy(m_holders.data(), e.pHolderRows, m_holders.size() * sizeof(CKRStockAnsFun0300));
        }
    }
    KR_ZIVeravFreeAccountInfo(list, count);
    return server >= 0;
}

// Called by the senders before they take m_lock for reading, since BindServer needs it for
// writing. The inner block ends the read guard for the same reason.
void CTradeDataMgr::RebindIfEnded() {
    int server = -1;
    bool loggedIn = false;
    {
        CReadGuard g(m_lock);  // BindServer writes both under it
        server = m_nServer;
        loggedIn = !m_loginRows.empty();
    }
    if (KrStockTradeServerStale(server, loggedIn)) BindServer();
}

// The result is the call's return value, not the state variable passed to it. Init accepts 1 and
// 2.
int CTradeDataMgr::GetState() {
    int state = 0;
    return KR_ZIVeravGetServerState(m_nServer, state);
}

// Sends count rows of rowSize bytes lying one after another in rows. Callers treat a positive
// result as the request's id, under which answers come back, and a negative one as not sent.
int CTradeDataMgr::SendReq(int funNo, int count, int rowSize, char* rows, int, int) {
    char head[kReqHeadSize];
    long date = 0, time = 0;
    KR_GetTimeInfo(date, time);
    BuildTradeRequestHead(head, funNo, count, rowSize, date, time);
    // The head is a plain byte buffer, so it is copied into the struct to set the window and
    // copied back; casting the buffer could break alignment rules.
    __KR_ReqHead_Normal h;
    std::memcpy(&h, head, sizeof h);
    KR_SetHeadWnd(h, m_hWnd);
    std::memcpy(head, &h, sizeof h);
    return KR_ZIVeravSendReqData(m_nServer, head, rows);
}

// Asks for one list with a single row. Returns -1 without sending when there is no login or when
// BuildQueryRow has no row for funNo (size 0). The rows arrive later through GetAnsAck.
int CTradeDataMgr::ReqQuery(int funNo) {
    RebindIfEnded();
    std::vector<char> row;
    CReadGuard g(m_lock);
    if (m_loginRows.empty()) {
        m_log.Output(kLogError, "查询失败, 股票账号未登录, nFuncId: %d", funNo);
        return -1;
    }
    const int size = BuildQueryRow(funNo, m_loginRows.data(), row);
    if (size == 0) return -1;
    return SendReq(funNo, 1, size, row.data());
}

// ---- orders -------------------------------------------------------------------------------------

void CTradeDataMgr::OrderErrorLine(const SentRow& row, const char* text) {
    // The table line for the direction decides the format, so the arguments below must keep to the
    // same split of directions.
    const TradeLogLine* l = FindTradeLogLine(kOrderError, row.direction);
    const char* market = TradeLogMarketText(row.market);
    // Buy and sell lines take price and quantity, create and redeem lines only code and market,
    // and the rest just the text; a wrong argument list would break the format. Prices are in
    // ten-thousandths: 12500 prints as 1.25.
    if (row.direction == kDirBuy || row.direction == kDirSell)
        m_log.Output(l->category, l->format, row.code.c_str(), market, double(row.price) / 10000.0,
                     (unsigned long long)row.quantity, text);
    else if (row.direction == kDirCreate || row.direction == kDirRedeem)
        m_log.Output(l->category, l->format, row.code.c_str(), market, text);
    else
        m_log.Output(l->category, l->format, text);
}

// Turns items into request rows and sends them as one request. An item that cannot be sent is
// logged and dropped while the others go on. Returns -1 when no row is left, otherwise SendReq's
// result; shortfall receives the number of items not sent and the first reason.
int CTradeDataMgr::SendOrderRows(const std::vector<OrderItem>& items, bool single, Shortfall* shortfall) {
    RebindIfEnded();
    std::vector<CKRStockReqFun0200> rows;
    std::vector<SentRow> sent;
    int dropped = 0;
    Shortfall missing;
    // Only the first reason is kept for the caller; each dropped item still gets its own log line.
    auto drop = [&](const SentRow& s, const char* text) {
        OrderErrorLine(s, text);
        ++dropped;
        if (missing.why.empty()) missing.why = text;
    };
    {
        // Held from building the rows to the send, so a rebind on another thread cannot change the
        // login or holder rows halfway.
        CReadGuard g(m_lock);
        for (const OrderItem& item : items) {
            // The + 1 moves the item's market to the numbering of the request rows, which
            // TradeLogMarketText is also given below: market 0 becomes 1.
            SentRow s{RowText(item.szCode, sizeof item.szCode), item.nMarket + 1, item.nDirection, item.nQuantity,
                      item.nPrice};
            // Tested per item, not once before the loop, so that each item is logged and counted
            // as unsent.
            if (m_loginRows.empty()) {
                drop(s, "股票账号未登录");
                continue;
            }
            if (const char* refusal = OrderItemRefusal(item)) {
                drop(s, refusal);
                continue;
            }
            CKRStockReqFun0200 row;
            if (!BuildOrderRow(m_loginRows.data(), m_holders.data(), int(m_holders.size()), item, row)) {
                drop(s, "该市场没有股东账号");
                continue;
            }
            // SplitOrder may append several rows for one item. With 3 rows already there and an
            // item split in 2, before is 3 and the loop below handles rows 3 and 4.
            const size_t before = rows.size();
            if (SplitOrder(row, rows) == 0) {
                drop(s, "拆分后委托数量为0, 未发送");
                continue;
            }
            for (size_t i = before; i < rows.size(); ++i) {
                const CKRStockReqFun0200& r = rows[i];
                const TradeLogLine* l = FindTradeLogLine(kOrderSent, r.nTradeType);
                const char* market = TradeLogMarketText(r.nMarket);
                if (r.nTradeType == kDirBuy || r.nTradeType == kDirSell)
                    m_log.Output(l->category, l->format, r.szSecCode, market, double(r.llPrice) / 10000.0,
                                 (unsigned long long)r.llQuantity);
                else
                    m_log.Output(l->category, l->format, r.szSecCode, market, (unsigned long long)r.llQuantity);
                // One entry per split row, not per item, because an answer takes off one waiting
                // row at a time.
                sent.push_back(SentRow{RowText(r.szSecCode, sizeof r.szSecCode), r.nMarket, r.nTradeType, r.llQuantity,
                                       r.llPrice});
            }
        }
        // Counts items, not split rows: an item that was split and sent adds nothing here.
        missing.unsent = dropped;
        if (rows.empty()) {
            if (shortfall) *shortfall = missing;
            if (single && dropped > 0 && !m_currentCode.empty()) {
                // The order the single-order panel waits for will not be answered: tell it now.
                CMsgHub::GetInstance()->Post(MSG_ORDER_ANSWER, (WPARAM)m_postedCode, 0);
            }
            return -1;
        }
        // Held across the send: the answer (on the loop thread) must find what was sent.
        ::EnterCriticalSection(&m_pendingCs);
        const int id = SendReq(110200, int(rows.size()), int(sizeof(CKRStockReqFun0200)),
                               reinterpret_cast<char*>(rows.data()));
        // Recorded under the id while m_pendingCs is still held; TakePending on the answering
        // thread waits for it and then finds the rows.
        if (id > 0) m_pending.Sent(id, sent);
        ::LeaveCriticalSection(&m_pendingCs);
        // Nothing went out, so the whole list counts as unsent and the link replaces any earlier
        // reason: with 5 items of which 1 was dropped, unsent is 5, not 1.
        if (id < 0) {
            for (const SentRow& s : sent) OrderErrorLine(s, "委托未发送, 交易服务器未连接");
            // The message is handled later, so it points at the member buffer m_postedCode rather
            // than a local string. The last argument is 0 for a failure and 1 for an accepted
            // order.
            if (single) CMsgHub::GetInstance()->Post(MSG_ORDER_ANSWER, (WPARAM)m_postedCode, 0);
            missing.unsent = int(items.size());
            missing.why = "交易服务器未连接";
        }
        if (shortfall) *shortfall = missing;
        return id;
    }
}

// With remember set, the code becomes the one whose answers are reported by MSG_ORDER_ANSWER. It
// is stored before the send, so a quick answer already finds it.
int CTradeDataMgr::SendOrder(const OrderItem& item, bool remember) {
    if (remember) {
        CWriteGuard g(m_lock);
        m_currentCode = RowText(item.szCode, sizeof item.szCode);
        std::memset(m_postedCode, 0, sizeof m_postedCode);
        // Copies at most one byte less than the buffer; the memset before it leaves the terminator
        // in place.
        std::memcpy(m_postedCode, m_currentCode.data(), std::min(m_currentCode.size(), sizeof m_postedCode - 1));
    }
    return SendOrderRows(std::vector<OrderItem>(1, item), remember);
}

// A basket does not become the current code. An empty one is refused with unsent 0, so the caller
// must look at the reason or the -1, not at the count.
int CTradeDataMgr::SendBasketOrder(const std::vector<OrderItem>& items, Shortfall* shortfall) {
    if (items.empty()) {
        m_log.Output(kLogError, "篮子委托为空, 未发送");
        if (shortfall) *shortfall = Shortfall{0, "篮子委托为空"};
        return -1;
    }
    return SendOrderRows(items, false, shortfall);
}

// Cancels the given orders in one request, skipping those for which no row can be built. sent is
// written only when the id is positive, and then holds just the order numbers that went out.
int CTradeDataMgr::CancelOrders(const std::vector<CKRStockAnsFun0304>& orders, std::vector<std::string>* sent) {
    RebindIfEnded();
    std::vector<CKRStockReqFun0201> rows;
    std::vector<std::string> numbers;
    CReadGuard g(m_lock);
    for (const CKRStockAnsFun0304& o : orders) {
        const TradeLogLine* l = FindTradeLogLine(kCancelSent, o.nKind);
        const char* market = TradeLogMarketText(o.nMarket);
        CKRStockReqFun0201 row;
        if (m_loginRows.empty() ||
            !BuildCancelRow(m_loginRows.data(), m_holders.data(), int(m_holders.size()), o, row)) {
            m_log.Output(kLogError, "撤单失败, 该市场没有股东账号, 代码%s, 委托号%s",
                         RowText(o.szSecCode, sizeof o.szSecCode).c_str(), RowText(o.szOrderNo, sizeof o.szOrderNo).c_str());
            continue;
        }
        // A line with a negative kase is logged as plain text through "%s"; the others take code,
        // market and order number.
        if (l->kase < 0)
            m_log.Output(l->category, "%s", l->format);
        else
            m_log.Output(l->category, l->format, RowText(o.szSecCode, sizeof o.szSecCode).c_str(), market,
                         RowText(o.szOrderNo, sizeof o.szOrderNo).c_str());
        rows.push_back(row);
        // Kept in step with rows, so a skipped order appears in neither.
        numbers.push_back(RowText(o.szOrderNo, sizeof o.szOrderNo));
    }
    if (rows.empty()) return -1;
    const int id = SendReq(110201, int(rows.size()), int(sizeof(CKRStockReqFun0201)), reinterpret_cast<char*>(rows.data()));
    if (id < 0) m_log.Output(kLogError, "撤单未发送, 交易服务器未连接, 数量: %d", int(rows.size()));
    if (id > 0 && sent) *sent = numbers;
    return id;
}

// Cancels orders and parks a new order for each, to go out when its cancel succeeds. The write
// lock is held throughout, and CancelOrders takes m_lock again on this thread, so the lock must
// admit its own writer.
int CTradeDataMgr::ReCancelOrders(const std::vector<CKRStockAnsFun0304>& orders, const PriceFn& price) {
    CWriteGuard g(m_lock);
    for (const CKRStockAnsFun0304& o : orders)
        m_reOrders[RowText(o.szOrderNo, sizeof o.szOrderNo)] = ReOrderItem(o, price ? price(o) : 0);
    // Stays empty when the request fails, which makes the loop below erase each re-order just
    // parked. If 3 orders are given and 1 has no holder account, sent has 2 numbers and the third
    // re-order is erased.
    std::vector<std::string> sent;
    const int id = CancelOrders(orders, &sent);
    // An order whose cancel did not go out gets no answer: its re-order goes now.
    for (const CKRStockAnsFun0304& o : orders) {
        const std::string no = RowText(o.szOrderNo, sizeof o.szOrderNo);
        if (id <= 0 || std::find(sent.begin(), sent.end(), no) == sent.end()) m_reOrders.erase(no);
    }
    if (id <= 0) return id;
    // The answer waits for this lock, so the batch is known before it is read.
    m_reOrderBatches[id] = sent;
    // The same numbers are kept twice: the batch says which re-orders belong to the request,
    // m_cancelsWaited which cancels still lack an answer.
    m_cancelsWaited.Sent(id, sent);
    return id;
}

// Ends a batch and erases the re-orders it still has parked; those of other batches stay. The
// caller holds the write lock. An id without a batch erases none.
void CTradeDataMgr::DropReOrderBatch(int64_t packId) {
    m_cancelsWaited.Unanswered(packId);
    const auto it = m_reOrderBatches.find(packId);
    if (it == m_reOrderBatches.end()) return;
    for (const std::string& no : it->second) m_reOrders.erase(no);
    m_reOrderBatches.erase(it);
}

// Counts an answer against its batch and ends the batch when nothing is waited for. For 3 cancels
// answered in parts of 2 rows and 1 row, the first part leaves 1 waiting and the second drops the
// batch. Plain cancels have no batch and return at once. The caller holds the write lock.
void CTradeDataMgr::AnswerReOrderBatch(int64_t packId, const CKRStockAnsFun0201* rows, int count) {
    if (!m_reOrderBatches.count(packId)) return;
    if (rows && count > 0)
        m_cancelsWaited.Answered(packId, rows, count);
    else
        m_cancelsWaited.AnsweredWithoutRows(packId);
    if (m_cancelsWaited.Waiting(packId) == 0) DropReOrderBatch(packId);
}

// Order answers are paired with sent rows by security code, since the order number is not known
// until the answer.
std::string CTradeDataMgr::SentRowKeyOf::operator()(const CKRStockAnsFun0200& a) const {
    return RowText(a.szSecCode, sizeof a.szSecCode);
}

// Must give the same text as the order numbers stored by ReCancelOrders, because
// ReOrderAfterCancel looks up m_reOrders by this field too.
std::string CTradeDataMgr::CancelKeyOf::operator()(const CKRStockAnsFun0201& a) const {
    return RowText(a.szText1, sizeof a.szText1);
}

// Sends the parked orders whose cancels succeeded, reading the rows GetAnsAck has just put in
// m_cancelAnswers. The write guard ends before the send, which takes the locks itself. Returns -1
// when nothing is to be sent.
int CTradeDataMgr::ReOrderAfterCancel(int64_t cancelPackId) {
    std::vector<OrderItem> kept;
    {
        CWriteGuard g(m_lock);
        for (const CKRStockAnsFun0201& a : m_cancelAnswers) {
            auto it = m_reOrders.find(RowText(a.szText1, sizeof a.szText1));
            if (it == m_reOrders.end()) continue;
            // A failed cancel leaves the old order standing, so a new one would double it. The
            // entry is erased either way, so a repeated answer cannot send it twice.
            if (a.nResult == 0) kept.push_back(it->second);
            m_reOrders.erase(it);
        }
    }
    if (kept.empty()) return -1;
    const int id = SendBasketOrder(kept);
    // Its answers come on this thread after this returns: the chase's window is known for them first. Told with
    // no lock held.
    if (id > 0 && cancelPackId > 0 && m_onReOrdered) m_onReOrdered(cancelPackId, id);
    return id;
}

// ---- answers ------------------------------------------------------------------------------------

void CTradeDataMgr::TakePending(int64_t packId, const char* code, std::vector<SentRow>* taken, bool all) {
    ::EnterCriticalSection(&m_pendingCs);
    // With all set, the rows still waiting under the id are collected; otherwise one row is taken,
    // by code, or with an empty code when the answer named none.
    if (all) {
        const std::vector<SentRow> left = m_pending.Unanswered(packId);
        if (taken) taken->insert(taken->end(), left.begin(), left.end());
    } else {
        SentRow row;
        // Take comes first in the condition so that the row is removed even when the caller passes
        // no list to receive it.
        if (m_pending.Take(packId, code ? std::string(code) : std::string(), &row) && taken) taken->push_back(row);
    }
    ::LeaveCriticalSection(&m_pendingCs);
}

// Handles a refused or lost order request: logs each row, takes it off the waiting rows and tells
// the panel once if the current code is among them.
void CTradeDataMgr::OrderFailure(const __KR_AnsHead_Normal& ans, const char* rows, int count) {
    const std::string headText = RowText(ans.szResult, sizeof ans.szResult);
    bool tell = false;
    m_lock.ReadLock();
    const CKRStockAnsFun0200* answers = reinterpret_cast<const CKRStockAnsFun0200*>(rows);
    for (int i = 0; i < count; ++i) {
        const CKRStockAnsFun0200& a = answers[i];
        const std::string code = RowText(a.szSecCode, sizeof a.szSecCode);
        // The row's own error text is preferred; the head's text stands in when the row has none.
        const std::string text = a.szErrText[0] ? RowText(a.szErrText, sizeof a.szErrText) : headText;
        OrderErrorLine(SentRow{code, a.nMarket, a.nTradeType, a.llQuantity, a.llPrice}, text.c_str());
        TakePending(ans.nPackId, code.c_str(), nullptr, false);
        tell = tell || code == m_currentCode;
    }
    // The link lost, or the later parts of the request never came: one answer for every row still waited for.
    const bool allLeft = ans.nResult == KR_ANSRESULT_LINKLOST || ans.nResult == KR_ANSRESULT_PARTSLOST;
    std::vector<std::string> lost;
    if (count == 0) {
        // No rows came back: the rows of the request stand for them (all of them still waited for when the link
        // was lost or the rest of the parts never came).
        std::vector<SentRow> taken;
        TakePending(ans.nPackId, nullptr, &taken, allLeft);
        // No waiting row can be named, so the head's text is logged under the general failure
        // line.
        if (taken.empty()) m_log.Output(kLogError, FindTradeLogLine(kOtherFailure, 0)->format, headText.c_str());
        for (const SentRow& s : taken) {
            OrderErrorLine(s, headText.c_str());
            tell = tell || s.code == m_currentCode;
            // Filled only for a lost link or missing parts, so m_onLost is not called for an
            // ordinary refusal.
            if (allLeft) lost.push_back(s.code);
        }
    }
    // Released before the post and the callback, so their receivers can call back into this class
    // without meeting the lock.
    m_lock.ReadUnlock();
    if (tell) CMsgHub::GetInstance()->Post(MSG_ORDER_ANSWER, (WPARAM)m_postedCode, 0);
    if (!lost.empty() && m_onLost) m_onLost(ans.nPackId, ans.nResult, lost);
}

// Handles one answer. Returns -1 for a null head and for failures that end here, and 0 otherwise,
// including a refused cancel that carries rows. The fetched buffer belongs to this method and is
// freed on each path after the fetch.
int CTradeDataMgr::GetAnsAck(char* head) {
    if (!head) return -1;
    __KR_AnsHead_Normal ans;
    std::memcpy(&ans, head, sizeof ans);
    char* rows = nullptr;
    int count = 0;
    const bool fetched = KR_ZIVeravGetAnsData(m_nServer, head, 0, rows, count, 0) == 0;
    // Makes a failed fetch look like an answer without rows, so no later step reads the buffer.
    if (!fetched) count = 0;
    const int size = ans.nItemSize[0];
    if (ans.nResult != 0 || !fetched) {
        if (ans.nFunNo == 110200) {
            std::vector<CKRStockAnsFun0200> got;
            // Rows of the wrong size are discarded, and OrderFailure then falls back on the rows
            // remembered from the request.
            if (!TakeTradeRows(rows, count, size, got)) got.clear();
            OrderFailure(ans, reinterpret_cast<const char*>(got.data()), int(got.size()));
            delete[] rows;
            return -1;
        }
        // A failed query, or a failed cancel without rows, ends in this branch. A failed cancel
        // with rows passes on to the switch.
        if (ans.nFunNo != 110201 || count == 0) {
            m_log.Output(kLogError, FindTradeLogLine(kOtherFailure, 0)->format, RowText(ans.szResult, sizeof ans.szResult).c_str());
            if (ans.nFunNo == 110201) {
                // A part without rows stands for one row of the request; a lost link, or later parts that
                // never came, answer every row still waited for: their re-orders go, and the cancels are named.
                // Other chases' re-orders stay.
                std::vector<std::string> lost;
                {
                    CWriteGuard g(m_lock);
                    if (ans.nResult == KR_ANSRESULT_LINKLOST || ans.nResult == KR_ANSRESULT_PARTSLOST) {
                        // The lost numbers are gathered before DropReOrderBatch, which erases the
                        // entries they are checked against. A cancel sent without a re-order batch
                        // names none.
                        if (m_reOrderBatches.count(ans.nPackId))
                            for (const std::string& no : m_cancelsWaited.Unanswered(ans.nPackId))
                                if (m_reOrders.count(no)) lost.push_back(no);
                        DropReOrderBatch(ans.nPackId);
                    } else {
                        AnswerReOrderBatch(ans.nPackId, nullptr, 0);
                    }
                }
                // Called after the write guard has ended, as in OrderFailure.
                if (!lost.empty() && m_onLost) m_onLost(ans.nPackId, ans.nResult, lost);
            }
            delete[] rows;
            return -1;
        }
        // A refused cancel carries its rows: they are answered as below (a failed row drops its re-order).
    }
    int kind = -1;
    // Work that posts messages or sends orders is only noted under the lock and done after it is
    // released.
    bool save = false, reOrder = false;
    // Locked by hand instead of with a guard, because the order branch has to let go around its
    // post.
    m_lock.WriteLock();
    bool taken = true;
    switch (ans.nFunNo) {
    case 110200: {
        std::vector<CKRStockAnsFun0200> got;
        if ((taken = TakeTradeRows(rows, count, size, got))) {
            m_orderAnswers = got;
            for (const CKRStockAnsFun0200& a : got) {
                const std::string code = RowText(a.szSecCode, sizeof a.szSecCode);
                // Done for accepted and refused rows alike: either way the row has been answered.
                TakePending(ans.nPackId, code.c_str(), nullptr, false);
                if (a.nResult != 0) {
                    OrderErrorLine(SentRow{code, a.nMarket, a.nTradeType, a.llQuantity, a.llPrice},
                                   RowText(a.szErrText, sizeof a.szErrText).c_str());
                    continue;
                }
                const TradeLogLine* l = FindTradeLogLine(kOrderAnswer, a.nTradeType);
                const char* market = TradeLogMarketText(a.nMarket);
                if (l->kase == kDirBuy || l->kase == kDirSell)
                    m_log.Output(l->category, l->format, code.c_str(), market, double(a.llPrice) / 10000.0,
                                 (unsigned long long)a.llQuantity);
                else if (l->kase > 0)
                    m_log.Output(l->category, l->format, code.c_str(), market, (unsigned long long)a.llQuantity);
                else
                    m_log.Output(l->category, "%s", l->format);
                const std::string no = RowText(a.szOrderNo, sizeof a.szOrderNo);
                // Empty numbers and repeats are left out. m_ownOrders is what the onlyOwn filters
                // test and what SaveOwnOrders writes.
                if (!no.empty() && !IsOwn(no.c_str())) m_ownOrders.push_back(no);
                if (code == m_currentCode) {
                    // The lock is open during the post, so another thread may replace
                    // m_orderAnswers; the loop is not affected because it walks the local list.
                    m_lock.WriteUnlock();
                    CMsgHub::GetInstance()->Post(MSG_ORDER_ANSWER, (WPARAM)m_postedCode, 1);
                    m_lock.WriteLock();
                }
            }
            save = true;
        }
        break;
    }
    case 110201: {
        std::vector<CKRStockAnsFun0201> got;
        if ((taken = TakeTradeRows(rows, count, size, got))) {
            m_cancelAnswers = got;
            for (const CKRStockAnsFun0201& a : got) {
                // Here 0 picks the line for a successful cancel and 1 the one for a failure, which
                // prints the error text instead of szText1.
                const TradeLogLine* l = FindTradeLogLine(kCancelAnswer, a.nResult == 0 ? 0 : 1);
                m_log.Output(l->category, l->format,
                             a.nResult == 0 ? RowText(a.szText1, sizeof a.szText1).c_str()
                                            : RowText(a.szErrText, sizeof a.szErrText).c_str());
            }
            reOrder = true;
        }
        break;
    }
    // Each query answer replaces its list whole. An answer with no rows empties the list, while
    // one of the wrong size leaves the old rows.
    case 110301: taken = TakeTradeRows(rows, count, size, m_funds); break;
    case 110302: taken = TakeTradeRows(rows, count, size, m_positions); break;
    case 110303: taken = TakeTradeRows(rows, count, size, m_entrusts); break;
    case 110304: taken = TakeTradeRows(rows, count, size, m_cancellable); break;
    case 110306: taken = TakeTradeRows(rows, count, size, m_fills); break;
    default:
        ETF_LOG(ETF_LOG_WARNING, "未知的返回类型 nFuncId: %d", ans.nFunNo);
        taken = false;
        break;
    }
    if (taken) kind = TradeDataKind(ans.nFunNo);
    m_lock.WriteUnlock();
    delete[] rows;
    // An unknown function number has already been logged in the switch, so this warning is kept
    // for the known ones.
    if (!taken && (TradeDataKind(ans.nFunNo) >= 0 || ans.nFunNo == 110200 || ans.nFunNo == 110201))
        ETF_LOG(ETF_LOG_WARNING, "返回数据大小不符 nFuncId: %d, nSize: %d", ans.nFunNo, size);
    // Must come after the unlock, since it takes the write lock and sends, and before
    // AnswerReOrderBatch, which on the last part drops the re-orders this call still has to pick
    // up.
    if (reOrder) ReOrderAfterCancel(ans.nPackId);
    if (ans.nFunNo == 110201) {
        // Later parts of the request may still come as answers of their own: its batch ends once every row
        // is answered.
        CWriteGuard g(m_lock);
        AnswerReOrderBatch(ans.nPackId, taken ? m_cancelAnswers.data() : nullptr, taken ? int(m_cancelAnswers.size()) : 0);
    }
    // One save queued at a time: the save clears the flag before it reads the list, so an order number added
    // after that read queues the next one.
    if (save && CMsgHub::GetInstance()->HasObserver(MSG_SAVE_DATA) && !m_saveQueued.exchange(true))
        CMsgHub::GetInstance()->Post(MSG_SAVE_DATA, 3, 0);
    // kind stays -1 for order and cancel answers unless TradeDataKind knows them, and for rows
    // that were not taken, so no refresh is announced for unchanged data.
    if (kind >= 0) CMsgHub::GetInstance()->Post(MSG_TRADE_DATA, WPARAM(kind), 0);
    return 0;
}

// ---- filters ------------------------------------------------------------------------------------

bool CTradeDataMgr::IsOwn(const char* orderNo) const {
    // Exact text comparison over the list; callers hold m_lock.
    return std::find(m_ownOrders.begin(), m_ownOrders.end(), std::string(orderNo)) != m_ownOrders.end();
}

// Copies rows out under the lock, so the caller can use them while new answers replace the list.
// With onlyOwn, rows whose order number is not in m_ownOrders are left out.
int CTradeDataMgr::GetEntrusts(std::vector<CKRStockAnsFun0303>& out, bool onlyOwn) {
    out.clear();
    CReadGuard g(m_lock);
    for (const CKRStockAnsFun0303& r : m_entrusts)
        if (!onlyOwn || IsOwn(RowText(r.szOrderNo, sizeof r.szOrderNo).c_str())) out.push_back(r);
    return int(out.size());
}

int CTradeDataMgr::GetBusiness(std::vector<CKRStockAnsFun0306>& out, bool onlyOwn) {
    out.clear();
    CReadGuard g(m_lock);
    for (const CKRStockAnsFun0306& r : m_fills)
        if (!onlyOwn || IsOwn(RowText(r.szOrderNo, sizeof r.szOrderNo).c_str())) out.push_back(r);
    return int(out.size());
}

int CTradeDataMgr::GetPositions(std::vector<CKRStockAnsFun0302>& out) {
    CReadGuard g(m_lock);
    out = m_positions;
    return int(out.size());
}

// An empty code function lets each code through; otherwise a row must pass it and, with onlyOwn,
// also be an own order.
int CTradeDataMgr::GetCancellable(std::vector<CKRStockAnsFun0304>& out, const std::function<bool(const char*)>& code,
                                  bool onlyOwn) {
    out.clear();
    CReadGuard g(m_lock);
    for (const CKRStockAnsFun0304& r : m_cancellable) {
        const std::string c = RowText(r.szSecCode, sizeof r.szSecCode);
        if (code && !code(c.c_str())) continue;
        if (onlyOwn && !IsOwn(RowText(r.szOrderNo, sizeof r.szOrderNo).c_str())) continue;
        out.push_back(r);
    }
    return int(out.size());
}

// held points into m_positions, so the read guard has to last through the calculation. It is null
// when code is null or not held.
int64_t CTradeDataMgr::AdjustQuantity(const char* code, const PriceParam& p) {
    CReadGuard g(m_lock);
    const CKRStockAnsFun0302* held = nullptr;
    for (const CKRStockAnsFun0302& r : m_positions)
        if (code && SameTradeCode(r.szSecCode, sizeof r.szSecCode, RowText(code, 24))) {
            held = &r;
            break;
        }
    // The namespace is needed: inside the class the plain name would find this method instead of
    // the free function.
    return etfdesk::AdjustQuantity(p, held);
}

void CTradeDataMgr::FillPosition(ListParam& row) {
    CReadGuard g(m_lock);
    FillPositionFrom(m_positions, row);
}

// Zeroed first, so a row whose code is no longer held does not keep its earlier quantities.
void CTradeDataMgr::FillPositionFrom(const std::vector<CKRStockAnsFun0302>& positions, ListParam& row) {
    row.nSellable = row.nAvailable = row.nHeld = 0;
    const std::string code = RowText(row.snapshot.szCode, sizeof row.snapshot.szCode);
    for (const CKRStockAnsFun0302& r : positions)
        if (SameTradeCode(r.szSecCode, sizeof r.szSecCode, code)) {
            row.nSellable = r.llSellable;
            row.nAvailable = r.llCreateRedeem;
            row.nHeld = r.llHolding;
            return;
        }
}

// Gives funds whether or not the code is held: the first funds row, or 0 without one. A code not
// found leaves market and quantities at 0.
void CTradeDataMgr::ReadStockInfo(const char* code, int& marketCode, int64_t& sellable, int64_t& held, double& funds) {
    marketCode = 0;
    sellable = held = 0;
    CReadGuard g(m_lock);
    funds = m_funds.empty() ? 0.0 : m_funds.front().dAvailable;
    const std::string c = code ? RowText(code, 24) : std::string();
    for (const CKRStockAnsFun0302& r : m_positions)
        if (SameTradeCode(r.szSecCode, sizeof r.szSecCode, c)) {
            marketCode = r.nMarket;
            sellable = r.llSellable;
            held = r.llHolding;
            return;
        }
}

// ---- own orders ---------------------------------------------------------------------------------

bool CTradeDataMgr::LoadOwnOrders() {
    CWriteGuard g(m_lock);
    if (m_path.empty()) return false;
    FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    // A file far beyond what a day of orders writes is not ours to read.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < size_t(kOwnOrderMaxCount) * 25) text.append(buf, n);
    std::fclose(f);
    std::vector<std::string> numbers;
    const int result = ReadOwnOrderText(text, NowSeconds(), numbers);
    // A negative result means the format was not understood; nothing is merged and the list in
    // memory stays.
    if (result < 0) {
        ETF_LOG(ETF_LOG_WARNING, "委托记录文件格式错误, 未读取: %s", m_path.c_str());
        return false;
    }
    // Merged, not assigned: numbers already in the list stay and repeats are skipped. A positive
    // result merges too but still returns false.
    for (const std::string& no : numbers)
        if (!IsOwn(no.c_str())) m_ownOrders.push_back(no);
    return result == 0;
}

bool CTradeDataMgr::SaveOwnOrders() {
    m_saveQueued = false;
    // The file is written outside the data lock (answers wait for that lock), one writer at a time; the
    // writer that comes later writes the later list.
    std::lock_guard<std::mutex> file(m_saveFile);
    // Path and text are both taken under the read lock, so the slow file work below uses its own
    // copies.
    std::string path, text;
    {
        CReadGuard g(m_lock);
        if (m_path.empty()) return false;
        path = m_path;
        text = WriteOwnOrderText(NowSeconds(), m_ownOrders);
    }
    const size_t slash = path.find_last_of('\\');
    // Makes just the last folder: for "...\config\MyEntruct.data" that is "...\config". The result
    // is ignored because an existing folder also reports failure; a folder that is really missing
    // shows up as a failed write.
    if (slash != std::string::npos) ::CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    // Replaced whole through a temporary file: a failed or interrupted write leaves the list saved before.
    if (!KrReplaceFile(path, text.data(), text.size())) {
        ETF_LOG(ETF_LOG_WARNING, "委托记录文件无法写入: %s", path.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> CTradeDataMgr::GetOwnOrders() {
    CReadGuard g(m_lock);
    return m_ownOrders;
}

std::string CTradeDataMgr::GetCurrentCode() {
    CReadGuard g(m_lock);
    return m_currentCode;
}

// Re-orders parked for a cancel whose answer has not yet settled them.
size_t CTradeDataMgr::ReOrderCount() {
    CReadGuard g(m_lock);
    return m_reOrders.size();
}

// m_pending is guarded by m_pendingCs, not by m_lock.
size_t CTradeDataMgr::PendingRowCount() {
    ::EnterCriticalSection(&m_pendingCs);
    const size_t n = m_pending.Rows();
    ::LeaveCriticalSection(&m_pendingCs);
    return n;
}

// Zeroed before the check, so on false the caller has a blank row rather than leftovers.
bool CTradeDataMgr::GetFundsRow(CKRStockAnsFun0301& out) {
    std::memset(&out, 0, sizeof out);
    CReadGuard g(m_lock);
    if (m_funds.empty()) return false;
    out = m_funds.front();
    return true;
}
