// KrEtfMarketData.h - the desk's view of the market data layer: binds to the stock market server,
// sends the desk's market requests (their answers come to the data thread's window as 1925 notices),
// keeps the ETF list, the code list, the basket's and other snapshots, and answers price questions
// over them through the pure functions of KrEtfPricing.h.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "KrEtfPricing.h"
#include "KrEtfThreads.h"

// Shared by the market and the trade managers: the server, the notice window, the lock over the data.
class CDataMgr {
public:
    CDataMgr() : m_nServer(-1), m_hWnd(nullptr) {}
    virtual bool Init(HWND wnd) = 0;
    virtual void Close() = 0;
    virtual int SendReq(int funNo, int count, int rowSize, char* rows, int subKind, int last = 0) = 0;
    virtual int GetAnsAck(char* head) = 0;
    virtual int GetState() = 0;
    virtual ~CDataMgr() {}
    int GetServer() const { return m_nServer; }

protected:
    int m_nServer;
    HWND m_hWnd;
    CRWLock m_lock;
};

// The arithmetic's lines into the desk's file log.
class CEtfPriceLog : public etfdesk::PriceLog {
public:
    bool Wants(int level) const override;
    void Line(int level, const std::string& text) override;
    static CEtfPriceLog* Get();
};

class CMarketDataMgr : public CDataMgr {
public:
    enum { kSubBasket = 0, kSubOther = 1, kSubLookup = 2, kLookupTag = 1002 };
    CMarketDataMgr() {}
    ~CMarketDataMgr() override {}

    // The last stock market server of the layer; true once it is linked (state 1 or 2).
    bool Init(HWND wnd) override;
    // Looks the stock market server up again when the one held has ended (a switch of site, a new login): true
    // when another one is held now, whose lists and quotes must be asked anew (AskBasketAgain).
    bool RebindIfEnded();
    // Asks the last basket snapshot request again (on a new server). True when there was one and it went.
    bool AskBasketAgain();
    // Drops the kept basket snapshots (a new start of the desk: what it kept while closed is no price any more).
    void ForgetBasketSnapshots();
    void Close() override {}
    // A request of the function with rows (sub-kind at 12); the layer's answer.
    int SendReq(int funNo, int count, int rowSize, char* rows, int subKind, int last = 0) override;
    // An answer head of a 1925 notice (the layer's; copied, never freed): 0, or -1 when refused.
    int GetAnsAck(char* head) override;
    int GetState() override;
    // The head SendReq sends (101 bytes): the window and the local date and time of one clock reading.
    void BuildReqHead(char* head, int funNo, int count, int rowSize, int subKind);

    bool IsEtf(const char* code);
    int GetMarket(const char* code);  // 0 when not found
    // While some rows of the last basket snapshot request have no snapshot, asks for the basket again with the
    // layer's code list read anew (a list that came after the request names the codes the layer left out),
    // first 2 s after the request, then at doubling pauses up to a minute. True when it asked.
    bool AskMissingSnapshots();
    // The code's name ("" when unknown), asking for its snapshot (sub-kind 2) on the way.
    std::string GetStockName(const char* code);
    // The code-list rows of the market's ETFs (the code list fetched once when missing).
    int GetEtfList(int market, std::vector<CKRDCM_struStockMarketCode>& out);
    // The ETF's record and basket rows (-1 when the layer has none); with request, the basket's and
    // the ETF's snapshots are asked for (sub-kind 0).
    int GetEtfInfo(KRMD_struETFInfo* record, std::vector<KRMD_struETFBasket>* rows, const char* code, bool request);
    // The record of the ETF whose basket the manager holds now (the last GetEtfInfo's), when it is code's.
    bool HeldRecord(const char* code, KRMD_struETFInfo* record);
    // Price (or, with value, the book value) of p's quantity of the code, in 1/10000 yuan.
    int64_t GetPrice(const char* code, const etfdesk::PriceParam& p, bool value);
    static uint32_t GetPrice(const etfdesk::Snapshot& s, const etfdesk::PriceParam& p);
    static int64_t GetMarketValue(const etfdesk::PriceParam& p, const etfdesk::Snapshot& s);
    // The basket rows, one per constituent of the held basket whose snapshot is kept, then the ETF's own;
    // filler gives positions. The constituents that would trade without a price go to unpriced (may be null).
    int BuildBasketDetail(const etfdesk::PriceParam& buy, std::vector<etfdesk::ListParam>& out,
                          const std::vector<std::string>& excluded, const etfdesk::PriceParam& sell, int units,
                          etfdesk::RowFiller* filler, std::vector<std::string>* unpriced = nullptr);
    // A side's valuation (0 discount, 1 premium) of the ETF over the kept data.
    int ValueSide(int side, const char* etfCode, const float fees[etfdesk::kFeeCount], int units,
                  const std::vector<std::string>& excluded, etfdesk::EtfResult& result);
    // Both sides in one pass (results[0] discount, results[1] premium): the figures of ValueSide for each.
    int ValueSides(const char* etfCode, const float fees[etfdesk::kFeeCount], int units,
                   const std::vector<std::string>& excluded, etfdesk::EtfResult (&results)[2]);
    // How often the excluded codes' index was built: once per change of the list, not per call.
    int ExcludedIndexBuilds();

    // Counts (tests and the panels).
    int CodeCount();
    int EtfCount();
    int BasketSnapshotCount();
    // Snapshots of codes outside the basket (the unfinished ordinary orders' codes).
    int OtherSnapshotCount();
    bool GetLookedUp(etfdesk::Snapshot& out);

private:
    void RebuildSnapshotIndex();
    // Called with m_lock held for writing: the rows of a basket answer merged into the kept snapshots by code (an
    // answer may hold only some of the basket's codes: the others keep their last snapshot).
    void MergeBasketSnapshots(const std::vector<etfdesk::Snapshot>& rows);
    // Called with m_lock held for writing: the kept basket snapshots of codes the request no longer asks dropped.
    void KeepAskedSnapshots();
    // The layer's last stock market server, or -1.
    static int FindServer();
    // The excluded codes' index, rebuilt only when the list differs from the kept one; called with
    // m_excludedLock held for writing (held until the index is no longer read).
    const etfdesk::CodeIndex& KeptExcluded(const std::vector<std::string>& excluded);
    etfdesk::ValuationInput ValuationOf(const char* etfCode, const float fees[etfdesk::kFeeCount], int units,
                                        const etfdesk::CodeIndex& excluded);
    std::vector<KRMD_struETFInfo> m_etfs;
    etfdesk::CodeIndex m_etfIndex;
    std::vector<CKRDCM_struStockMarketCode> m_codes;
    etfdesk::CodeIndex m_codeIndex;
    std::vector<etfdesk::Snapshot> m_basketSnaps, m_otherSnaps;  // the basket's: one per code, merged
    etfdesk::CodeIndex m_basketSnapIndex;                          // code to its place in m_basketSnaps
    etfdesk::SnapshotIndex m_snapIndex;
    etfdesk::Snapshot m_lookedUp = {};
    char m_lastLookedUp[24] = {};
    bool m_hasRecord = false;
    KRMD_struETFInfo m_record = {};
    std::vector<KRMD_struETFBasket> m_basket;
    etfdesk::CodeIndex m_basketIndex;
    std::vector<CKRDCM_struStockMarketCode> m_askedRows;  // the last basket snapshot request's rows
    // Reads the layer's stock code list into m_codes when none is kept (the list is fetched once).
    void LoadCodesIfNone();
    // Called with m_lock held for writing: m_codes and its index from the layer's list (kept when none).
    void ReadLayerCodes();
    ULONGLONG m_nextMissingAsk = 0;
    int m_missingPause = 0;
    CRWLock m_excludedLock;
    bool m_excludedKept = false;
    std::vector<std::string> m_excludedCodes;
    etfdesk::CodeIndex m_excludedIndex;
    int m_excludedBuilds = 0;
};
