// KrEtfTradeData.h - the desk's view of the trade data layer (AccountStore) for the first ordinary
// stock account: sends the desk's orders (110200), cancels (110201) and queries (110301-110306), keeps
// their answers, this client's own contract numbers (kept for a day in the file MyEntruct.data of
// the program folder's config folder) and the orders to re-place once their cancel succeeds, and writes every order,
// cancel, answer and error as a line of its trade log. Answers reach it as 1825 notices on the data
// thread's window, which calls GetAnsAck with the head (copied, never freed here).
//
// Every row sent ends in an answer line or an error line: a refused or failed answer (any result other
// than 0, the transport's lost link included) writes an error line per row it answers; rows the
// answer does not carry are taken from what was sent under the same pack id.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "KrEtfLogs.h"
#include "KrHeads.h"
#include "KrWaitedRows.h"
#include "KrEtfMarketData.h"
#include "KrEtfTradeRules.h"

class CTradeDataMgr : public CDataMgr {
public:
    // The own-order file under the program folder.
    CTradeDataMgr();
    // Another own-order file (tests); "" keeps none.
    explicit CTradeDataMgr(const std::string& ownOrderPath);
    ~CTradeDataMgr() override;

    // Takes the first stock server (10111) of the layer with a copy of its login and shareholder rows,
    // loads the own-order file; true once the server is linked (state 1 or 2) and logged in. Queries,
    // orders and cancels take the first stock server again when the one taken has ended or had no login
    // (an option account's stock part ends with its option server; its next login makes a new one).
    bool Init(HWND wnd) override;
    void Close() override {}
    int GetState() override;
    // A trade request (head with 2000000 and 1825, the window from Init): the layer's result (the pack
    // id, 0 for a kept query's subscription, negative when not sent). subKind and last are not used.
    int SendReq(int funNo, int count, int rowSize, char* rows, int subKind = 0, int last = 0) override;
    // A 1825 answer head: 0 taken, -1 a failure (its error lines written).
    int GetAnsAck(char* head) override;

    // The queries (one row each).
    int ReqQuery(int funNo);
    int ReqFunds() { return ReqQuery(110301); }
    int ReqPositions() { return ReqQuery(110302); }
    int ReqEntrusts() { return ReqQuery(110303); }
    int ReqCancellable() { return ReqQuery(110304); }
    int ReqBusiness() { return ReqQuery(110306); }

    // One order (split into its rows, one request); with remember its code becomes the current single
    // order's. Negative when nothing was sent (error lines say why).
    int SendOrder(const etfdesk::OrderItem& item, bool remember);
    // What of a request's items did not leave: their number and the first reason (none: all left).
    struct Shortfall {
        int unsent = 0;
        std::string why;
    };
    // All the items' rows in one request; shortfall, when given, receives what did not leave.
    int SendBasketOrder(const std::vector<etfdesk::OrderItem>& items, Shortfall* shortfall = nullptr);
    // One cancel row per order row, one request. sent, when given, receives the order numbers whose cancel
    // rows went out (a market without a shareholder row sends none for its orders).
    int CancelOrders(const std::vector<CKRStockAnsFun0304>& orders, std::vector<std::string>* sent = nullptr);
    typedef std::function<int(const CKRStockAnsFun0304&)> PriceFn;
    // Remembers a re-order per order at the price the function gives, then cancels the orders.
    int ReCancelOrders(const std::vector<CKRStockAnsFun0304>& orders, const PriceFn& price);
    // After a cancel answer of the cancel request cancelPackId: places the re-orders of the orders whose
    // cancel succeeded (one request), drops the others. -1 when nothing is placed.
    int ReOrderAfterCancel(int64_t cancelPackId = 0);
    // Told (on the answer thread, no lock held) when rows of a request will get no answer of their own: the link
    // was lost, or the request's later parts never came (the transport's one answer for every row still waited
    // for). The request's pack id, the result code, and the rows: the codes of an order request's rows, the
    // contract numbers of a chase's cancels.
    typedef std::function<void(int64_t packId, int result, const std::vector<std::string>& rows)> LostFn;
    void SetLostHandler(const LostFn& fn) { m_onLost = fn; }
    // Told (on the answer thread, no lock held) when a chase's cancel request (its pack id) placed its re-orders as the order
    // request orderPackId: the rows of that request are the chase's too.
    typedef std::function<void(int64_t cancelPackId, int64_t orderPackId)> ReOrderedFn;
    void SetReOrderedHandler(const ReOrderedFn& fn) { m_onReOrdered = fn; }

    // Filters over the kept answers (counts copied).
    int GetEntrusts(std::vector<CKRStockAnsFun0303>& out, bool onlyOwn);
    int GetBusiness(std::vector<CKRStockAnsFun0306>& out, bool onlyOwn);
    int GetPositions(std::vector<CKRStockAnsFun0302>& out);
    int GetCancellable(std::vector<CKRStockAnsFun0304>& out, const std::function<bool(const char*)>& code,
                       bool onlyOwn);
    // The quantity a line trades by the code's holding.
    int64_t AdjustQuantity(const char* code, const etfdesk::PriceParam& p);
    // The row's sellable, creatable and held quantities (zeros when the code is not held).
    void FillPosition(etfdesk::ListParam& row);
    // The same from a copy of the position rows (GetPositions), without this manager's lock.
    static void FillPositionFrom(const std::vector<CKRStockAnsFun0302>& positions, etfdesk::ListParam& row);
    // The first funds row's available funds (0 without one) and the code's market code, sellable quantity
    // and shares held (0 when not held).
    void ReadStockInfo(const char* code, int& marketCode, int64_t& sellable, int64_t& held, double& funds);

    bool LoadOwnOrders();
    bool SaveOwnOrders();

    CTradeLog& GetTradeLog() { return m_log; }
    const std::string& GetOwnOrderPath() const { return m_path; }
    std::vector<std::string> GetOwnOrders();
    std::string GetCurrentCode();
    size_t ReOrderCount();
    size_t PendingRowCount();
    // The current local time as seconds since 1970 (through ToolBox's clock).
    static int64_t NowSeconds();
    // A copy of the first funds row (110301); false (out zeroed) when none was answered.
    bool GetFundsRow(CKRStockAnsFun0301& out);

    CTradeDataMgr(const CTradeDataMgr&) = delete;
    CTradeDataMgr& operator=(const CTradeDataMgr&) = delete;

private:
    // Takes the first stock server with copies of its rows; whether there was one.
    bool BindServer();
    // BindServer when no server is taken, the one taken has ended, or it had no login.
    void RebindIfEnded();
    // Rows of a request waiting for their answers, by pack id.
    struct SentRow {
        std::string code;
        int market;  // market code
        int direction;
        int64_t quantity;
        int64_t price;
    };
    // The key of a sent row and of an order answer row: the code.
    struct SentRowKeyOf {
        std::string operator()(const SentRow& s) const { return s.code; }
        std::string operator()(const CKRStockAnsFun0200& a) const;
    };
    // The key of a cancel (its contract number) and of a cancel answer row (the number it names in szText1).
    struct CancelKeyOf {
        std::string operator()(const std::string& orderNo) const { return orderNo; }
        std::string operator()(const CKRStockAnsFun0201& a) const;
    };
    int SendOrderRows(const std::vector<etfdesk::OrderItem>& items, bool single, Shortfall* shortfall = nullptr);
    void OrderFailure(const __KR_AnsHead_Normal& ans, const char* rows, int count);
    void OrderErrorLine(const SentRow& row, const char* text);
    bool IsOwn(const char* orderNo) const;
    void TakePending(int64_t packId, const char* code, std::vector<SentRow>* taken, bool all);
    // Drops the re-orders still kept for the cancel request of the pack id (called with m_lock written).
    void DropReOrderBatch(int64_t packId);
    // Takes the answered rows of the cancel request of the pack id off (a part without rows stands for one);
    // once every row of the request is answered, what its rows did not name goes (called with m_lock written).
    void AnswerReOrderBatch(int64_t packId, const CKRStockAnsFun0201* rows, int count);

    CTradeLog m_log;
    bool m_pathFixed;
    std::string m_path;
    std::vector<char> m_loginRows;
    std::vector<CKRStockAnsFun0300> m_holders;
    std::vector<CKRStockAnsFun0200> m_orderAnswers;
    std::vector<CKRStockAnsFun0201> m_cancelAnswers;
    std::vector<CKRStockAnsFun0301> m_funds;
    std::vector<CKRStockAnsFun0302> m_positions;
    std::vector<CKRStockAnsFun0303> m_entrusts;
    std::vector<CKRStockAnsFun0304> m_cancellable;
    std::vector<CKRStockAnsFun0306> m_fills;
    std::string m_currentCode;
    char m_postedCode[24] = {};  // the text a 10093 post points at
    std::vector<std::string> m_ownOrders;
    std::map<std::string, etfdesk::OrderItem> m_reOrders;
    // The order numbers each chase's cancel request (by pack id) re-orders, and the cancels of the request not
    // answered yet. The answer road may hand the parts of one request over as several answers: a batch
    // ends when all its rows are answered (or the link is lost), so an order a later part names is still
    // placed again, once; a failure drops only its own request's re-orders.
    std::map<int64_t, std::vector<std::string>> m_reOrderBatches;
    KrWaitedRows<std::string, CancelKeyOf, KrWaitedStray::kTakesFirst> m_cancelsWaited;
    LostFn m_onLost;
    ReOrderedFn m_onReOrdered;
    CRITICAL_SECTION m_pendingCs;
    KrWaitedRows<SentRow, SentRowKeyOf> m_pending;  // the order rows of each request still awaited
    // One save of the own-order file queued at a time: the answers of a basket arrive row by row, and each
    // asked for a save of its own (the file written, under the lock, once per row).
    std::atomic<bool> m_saveQueued{false};
    std::mutex m_saveFile;  // one writer of the file at a time; the data lock is not held while writing
};
