// KrEtfDataThread.h - the desk's data thread and the facade its windows call.
//
// CDataUIThread owns the market data manager, the trade data manager and the fee table, takes both
// data layers' answers (1925 market, 1825 trade) on a message-only window of its own loop thread, keeps
// the arbitrage view's state (the chosen ETF, its basket rows, both sides' results, the basket
// parameters, the excluded codes) and runs the recalculation and the order work on its task worker.
// Lock order: the data lock, then the managers' and the fee table's locks, then the task worker's.
//
// Timers of the worker: 0 (1 s) retries InitManagers until the servers are linked; 1 (300 ms) values
// both sides; 2 (1 s) follows a new market server and rebuilds the basket rows; 3 (200 ms, once) both
// after a new ETF; 4 (60 s) asks for the ETF list and the code list again (on a new market server: the
// basket's quotes too). Tasks: 0 an order, 1 cancels, 2 chases, 3 a recalculation, 4 the order items a
// window built and confirmed (sent as they are, nothing read again); a task taken before the managers are
// ready is dropped with a warning and a trade log error line, and a window that waits for its items is told.
#pragma once
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrEtfBenefit.h"
#include "KrEtfHub.h"
#include "KrEtfMarketData.h"
#include "KrEtfThreads.h"
#include "KrEtfTradeData.h"

// The message-only window of the data thread (its messages are taken before dispatch).
class CWndMsg : public CWnd {
public:
    bool CreateMessageWindow(const char* windowClass);
};

struct EtfTask {
    int nType = 0;
    std::string code;
    etfdesk::PriceParam param;
    std::vector<CKRStockAnsFun0304> rows;
    int nPriceMode = 0;
    int nTicks = 0;
    // Task 4: the window's order kind (0-3) and items, and where what did not leave is told (a copy of the
    // text, freed by the window). Task 0 of a window's single order: its kind (4, 5) and where it is told.
    int nWindowKind = 0;
    std::vector<etfdesk::OrderItem> items;
    HWND hReply = nullptr;
    UINT nReplyMsg = 0;
};

class CDataUIThread : public CUIThread {
public:
    enum { kAnsTrade = WM_USER + 801, kAnsMarket = WM_USER + 901 };
    enum { kTaskOrder = 0, kTaskCancel = 1, kTaskChase = 2, kTaskRefresh = 3, kTaskItems = 4, kTaskInit = 100 };
    // What BuildOrderItems gives.
    enum { kItemsBuilt = 0, kItemsNotHeld = -1, kItemsNone = -2 };
    enum { kStartWaitMs = 5000 };

    // The process's one data thread, made on first use and never destroyed.
    static CDataUIThread* GetInstance();
    // A data thread of its own (tests); ownOrderPath and feePath "" keep no files.
    CDataUIThread(const std::string& ownOrderPath, const std::string& feePath);
    ~CDataUIThread() override;

    // Starts the loop thread (which makes the window and the managers) and the task worker: 1, or 0 when
    // a thread could not start or the window could not be made (within kStartWaitMs).
    int Start();
    void Stop();
    int OnInit() override;
    int PreTranslateMessage(MSG* pMsg) override;
    bool InitManagers();

    void ReqTradeData(int kind);
    void SaveData(int kind);
    int SelectEtf(const char* code, KRMD_struETFInfo* record, std::vector<KRMD_struETFBasket>* rows);
    void SetBasketParam(int buyMode, int buyTicks, int sellMode, int sellTicks, unsigned int units);
    void SetStockFlags(bool useStock, bool sellByAvailable);
    void AddUnTradeCode(const char* code);
    void DelUnTradeCode(const char* code);
    void SetUnTradeCodes(const std::vector<std::string>& codes);
    // An order task; a window that waits for it (reply, replyMsg) is told, as for task 4, when it cannot go (the
    // worker not ready).
    void PostOrderTask(const char* code, const etfdesk::PriceParam& p, HWND reply = nullptr, UINT replyMsg = 0);
    void PostCancelTask(const std::vector<CKRStockAnsFun0304>& rows);
    // A chase; a window that waits for it (reply, replyMsg) is told of cancels that will get no answer.
    void PostReCancelTask(const std::vector<CKRStockAnsFun0304>& rows, int priceMode, int ticks, HWND reply = nullptr,
                          UINT replyMsg = 0);
    int RefreshBasket();
    int GetEtfResult(const char* code, int side, etfdesk::EtfResult& out);
    int GetBasketRows(std::vector<etfdesk::ListParam>& out);
    int GetUnfinishedRows(std::vector<CKRStockAnsFun0304>& out, bool etf, bool onlyOwn);
    // The order of a task (see the order kinds of KrEtfTradeRules.h); the send result, -1 when refused.
    int PlaceOrder(const char* code, const etfdesk::PriceParam& p);
    // The items an order of kind p.nSide (2-5) of the ETF code would send now, built once from the data the
    // thread holds, under the data lock: a basket's from its constituents priced by p's price mode and ticks with
    // p's flag, p.nQuantity units and the excluded codes; a creation's or redemption's from the ETF's record.
    // kItemsNotHeld when the thread holds another ETF's basket (or none yet), kItemsNone when nothing would trade.
    // The constituents that would trade but have no price go to unpriced (may be null): they are not ordered.
    int BuildOrderItems(const char* code, const etfdesk::PriceParam& p, const std::vector<std::string>& excluded,
                        std::vector<etfdesk::OrderItem>& items, std::vector<std::string>* unpriced = nullptr);
    // Queues task 4: the items of a confirmed order of the window's kind (0-3) of code, sent as they are. What
    // does not leave is told to reply as replyMsg with a copy of the text (new[]; the window frees it).
    void PostOrderItems(int kind, const char* code, const std::vector<etfdesk::OrderItem>& items, HWND reply,
                        UINT replyMsg);
    // Both sides' valuation of the current ETF.
    void ETFBaseInfoTask(int side);

    CMarketDataMgr& Market() { return m_market; }
    CTradeDataMgr& Trade() { return m_trade; }
    CBenefitDataMgr& Fees() { return m_fees; }
    HWND GetWindow() const { return m_wnd.m_hWnd; }
    bool IsReady() const { return m_bReady; }
    std::string GetCurrentEtf();
    std::vector<std::string> GetUnTradeCodes();
    OS::TaskThreadT<CDataUIThread, EtfTask>& Worker() { return m_worker; }
    // The window class the message window is made of ("Message"; tests name one that does not exist).
    void SetWindowClass(const char* windowClass) { m_windowClass = windowClass; }

    void OnTask(EtfTask& task);
    void OnTimer(int id);

    CDataUIThread(const CDataUIThread&) = delete;
    CDataUIThread& operator=(const CDataUIThread&) = delete;

private:
    CDataUIThread();
    void QueueTask(const EtfTask& task);
    void SendItems(const EtfTask& task);
    // When the stock market server held has ended and another is found: the lists and the basket's quotes asked
    // on the new one (timers 2 and 4). True then.
    bool FollowMarketServer();
    static void TellUnsent(const EtfTask& task, int unsent, const std::string& why);
    // A window's request of several rows (a basket's orders, a chase's cancels) by its pack id, told of rows
    // whose answers will not come (the link lost, later parts that never came): which to look up in 当日委托.
    struct Waiting {
        HWND reply = nullptr;
        UINT msg = 0;
        std::string label;  // "买入篮子 510050", "追单"
        bool cancels = false;
    };
    void Remember(int64_t packId, const Waiting& w);
    void RememberLocked(int64_t packId, const Waiting& w);  // m_waitingMx held
    // A chase's re-orders (orderPackId) are told to the window of its cancels (cancelPackId) when lost.
    void RememberReOrders(int64_t cancelPackId, int64_t orderPackId);
    void TellLost(int64_t packId, int result, const std::vector<std::string>& rows);
    std::mutex m_waitingMx;
    std::map<int64_t, Waiting> m_waiting;
    static int OnHub(int nMsg, WPARAM wParam, LPARAM lParam, INT_PTR nUser);

    CWndMsg m_wnd;
    std::string m_windowClass;
    HANDLE m_hStarted;
    CMarketDataMgr m_market;
    CTradeDataMgr m_trade;
    CBenefitDataMgr m_fees;
    CRITICAL_SECTION m_cs;  // the data lock
    std::string m_etf;
    std::vector<std::string> m_unTrade;
    etfdesk::EtfResult m_results[2];
    etfdesk::PriceParam m_buy, m_sell;
    unsigned int m_units;
    std::atomic<bool> m_bReady;
    std::vector<etfdesk::ListParam> m_rows;
    OS::TaskThreadT<CDataUIThread, EtfTask> m_worker;
    bool m_subscribed;
};

// What the single order panel shows of a code.
struct StockInfo {
    std::string name;
    bool bEtf = false;
    int nMarket = 0;
    int64_t nSellable = 0;
    int64_t nHeld = 0;
    double dFunds = 0;
};

namespace ModuleData {
typedef etfdesk::ListParam ListParam;
int GetSvrId();
int GetEtfBasicInf(std::vector<CKRDCM_struStockMarketCode>& rows, int market);
int GetEtfInf(KRMD_struETFInfo& record, std::vector<KRMD_struETFBasket>& rows, const char* code);
int GetStockMarketData(std::vector<ListParam>& rows);
int GetUnfinished(std::vector<CKRStockAnsFun0304>& rows, bool etf, bool onlyOwn);
int GetEntrust(std::vector<CKRStockAnsFun0303>& rows, bool onlyOwn);
int GetBusiness(std::vector<CKRStockAnsFun0306>& rows, bool onlyOwn);
int GetHold(std::vector<CKRStockAnsFun0302>& rows);
void AddUnTrade(const char* code);
void DelUnTrade(const char* code);
int CancelEntrust(const std::vector<CKRStockAnsFun0304>& rows);
int ReCancelEntrust(int priceMode, int ticks, const std::vector<CKRStockAnsFun0304>& rows, HWND reply = nullptr,
                    UINT replyMsg = 0);
void GetStockInfo(const char* code, StockInfo& out);
void SetETFTradeInfo(int buyMode, int buyTicks, int sellMode, int sellTicks, unsigned int units);
void SetETFbUseStore(bool useStock, bool sellAll);
void SetUnTrade(const std::vector<std::string>& codes);
void Trade(const char* code, const etfdesk::PriceParam& p, HWND reply = nullptr, UINT replyMsg = 0);
int GetETFBaseInfo(const char* code, int side, etfdesk::EtfResult& out);
bool GetBenefitInfo(int market, float values[etfdesk::kFeeCount]);
bool SetBenefitInfo(int market, const float values[etfdesk::kFeeCount]);
// Takes both markets' values (0 Shenzhen, 1 Shanghai) and writes the fee file at once: whether it was written (a
// window that saves tells the trader when not).
bool SaveBenefitInfo(const float values[2][etfdesk::kFeeCount]);
// The market number of a code in the market data's code list (0 when the code is not listed, -1 for
// no code). The single order panel gives it to the main window for the depth board.
int GetCodeMarket(const char* code);
// The trade data's funds row (all zero when none was answered); false then.
bool GetFunds(CKRStockAnsFun0301& row);
}  // namespace ModuleData
