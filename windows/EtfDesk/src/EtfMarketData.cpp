#include "KrEtfMarketData.h"

#include <algorithm>
#include <cstring>

#include "KrEtfHub.h"
#include "KrEtfLogs.h"
#include "KrHeads.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "ToolBox.h"

using namespace etfdesk;

bool CEtfPriceLog::Wants(int level) const { return (CLogFile::GetInstance()->GetLevelMask() & level) != 0; }
void CEtfPriceLog::Line(int level, const std::string& text) { ETF_LOG(level, "%s", text.c_str()); }
CEtfPriceLog* CEtfPriceLog::Get() {
    static CEtfPriceLog log;
    return &log;
}

namespace {

std::string Text24(const char* code) { return std::string(code, strnlen(code, 24)); }

// From a basket request to the first look for rows left without a snapshot (ms).
const int kFirstMissingPause = 2000;

// Rows of the layer's array copied into a vector of records of the expected size; false when the
// answer's rows are of another size.
template <class Row>
bool TakeRows(const char* rows, int count, int rowSize, std::vector<Row>& out) {
    // A maintainer's notice may leave the row size out (0): its rows are then those of the function.
    if (count < 0 || (count > 0 && (!rows || (rowSize != 0 && rowSize != int(sizeof(Row)))))) return false;
    out.resize(size_t(count));
    if (count > 0) std::memcpy(out.data(), rows, size_t(count) * sizeof(Row));
    return true;
}

}  // namespace

int CMarketDataMgr::FindServer() {
    CKRRADorivuServerAccountInfo* entries = nullptr;
    int count = 0;
    int server = -1;
    KR_RADorivuGetServerAccoutInfo(entries, count, 0);
    for (int i = 0; entries && i < count; ++i)
        if (entries[i].nType == KRRADORIVU_STOCK) server = entries[i].nHandle;
    delete[] entries;
    return server;
}

bool CMarketDataMgr::Init(HWND wnd) {
    m_hWnd = wnd;
    const int server = FindServer();
    if (server > 0) {
        m_lock.WriteLock();
        m_nServer = server;
        m_lock.WriteUnlock();
    }
    const int state = GetState();
    return state == 1 || state == 2;
}

bool CMarketDataMgr::RebindIfEnded() {
    if (!KrHeldServerStale(m_nServer, &KR_RADorivuGetServerState)) return false;
    const int server = FindServer();
    if (server <= 0 || server == m_nServer) return false;
    m_lock.WriteLock();
    m_nServer = server;
    m_lock.WriteUnlock();
    ETF_LOG(ETF_LOG_INFO, "行情服务器已更换, 新服务器Id: %d", server);
    return true;
}

bool CMarketDataMgr::AskBasketAgain() {
    m_lock.WriteLock();
    std::vector<CKRDCM_struStockMarketCode> req = m_askedRows;
    bool asked = false;
    if (!req.empty())
        asked = SendReq(1101, int(req.size()), int(sizeof req[0]), reinterpret_cast<char*>(req.data()), kSubBasket) >= 0;
    if (asked) {
        m_missingPause = 0;
        m_nextMissingAsk = KRComBaseTool_GetTickMs() + kFirstMissingPause;
    }
    m_lock.WriteUnlock();
    return asked;
}

void CMarketDataMgr::ForgetBasketSnapshots() {
    m_lock.WriteLock();
    m_basketSnaps.clear();
    m_basketSnapIndex.Clear();
    RebuildSnapshotIndex();
    m_lock.WriteUnlock();
}

int CMarketDataMgr::GetState() {
    int state = 0;
    return KR_RADorivuGetServerState(m_nServer, state);
}

void CMarketDataMgr::BuildReqHead(char* head, int funNo, int count, int rowSize, int subKind) {
    long date = 0, time = 0;
    KR_GetTimeInfo(date, time);
    BuildMarketRequestHead(head, funNo, count, rowSize, subKind, date, time);
    __KR_ReqHead_Normal h;
    std::memcpy(&h, head, sizeof h);
    KR_SetHeadWnd(h, m_hWnd);
    std::memcpy(head, &h, sizeof h);
}

int CMarketDataMgr::SendReq(int funNo, int count, int rowSize, char* rows, int subKind, int) {
    char head[kReqHeadSize];
    BuildReqHead(head, funNo, count, rowSize, subKind);
    return KR_RADorivuSendReqData(m_nServer, head, rows, nullptr, nullptr, nullptr, nullptr);
}

void CMarketDataMgr::RebuildSnapshotIndex() {
    m_snapIndex.Build(m_basketSnaps.data(), int(m_basketSnaps.size()), m_otherSnaps.data(), int(m_otherSnaps.size()));
}

void CMarketDataMgr::MergeBasketSnapshots(const std::vector<Snapshot>& rows) {
    // The layer answers with the rows it holds for the request: after a new subscription or a new server that may
    // be some of the basket's codes only. Each row replaces its own code's snapshot; no answer empties the others.
    for (const Snapshot& r : rows) {
        const int at = m_basketSnapIndex.FindField(r.szCode);
        // A row without any price (the layer's zeros after a market reset, before its request is answered again)
        // does not take the place of a priced one: an order built meanwhile keeps the last prices.
        const bool unpriced = r.nLastPrice == 0 && r.nPreClose == 0 && r.nAskPrice[0] == 0 && r.nBidPrice[0] == 0;
        if (at >= 0 && unpriced) continue;
        if (at >= 0) {
            m_basketSnaps[size_t(at)] = r;
        } else {
            m_basketSnaps.push_back(r);
            m_basketSnapIndex.Add(m_basketSnaps.back().szCode, int(m_basketSnaps.size()) - 1);
        }
    }
    RebuildSnapshotIndex();
}

void CMarketDataMgr::KeepAskedSnapshots() {
    CodeIndex asked;
    asked.Reserve(int(m_askedRows.size()));
    for (size_t i = 0; i < m_askedRows.size(); ++i) asked.Add(m_askedRows[i].szCode, int(i));
    std::vector<Snapshot> kept;
    kept.reserve(m_basketSnaps.size());
    for (const Snapshot& s : m_basketSnaps)
        if (asked.FindField(s.szCode) >= 0) kept.push_back(s);
    m_basketSnaps.swap(kept);
    m_basketSnapIndex.Clear();
    m_basketSnapIndex.Reserve(int(m_basketSnaps.size()));
    for (size_t i = 0; i < m_basketSnaps.size(); ++i) m_basketSnapIndex.Add(m_basketSnaps[i].szCode, int(i));
    RebuildSnapshotIndex();
}

int CMarketDataMgr::GetAnsAck(char* head) {
    if (!head) return -1;
    __KR_AnsHead_Normal ans;
    std::memcpy(&ans, head, sizeof ans);  // the layer's head: read, never freed
    if (ans.nResult != 0) return -1;
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetAnsData(m_nServer, head, 0, rows, count) != 0) {
        delete[] rows;
        return -1;
    }
    int size = ans.nItemSize[0];
    bool postQuotes = false, postLookup = false, taken = true;
    m_lock.WriteLock();
    switch (ans.nFunNo) {
    case 1010:
        // The layer keeps the code list itself: a notice whose answer hands out no rows tells of the
        // list, which is read from the layer, rather than emptying the kept one.
        if (count == 0) {
            delete[] rows;
            rows = nullptr;
            size = int(sizeof(CKRDCM_struStockMarketCode));
            if (KR_RADorivuGetMaintianData(m_nServer, 1010, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) < 0 ||
                count <= 0) {
                count = 0;
                ETF_LOG(ETF_LOG_WARNING, "%s", "代码表应答无数据,保留现有代码表");
                break;
            }
        }
        if ((taken = TakeRows(rows, count, size, m_codes))) {
            m_codeIndex.Clear();
            m_codeIndex.Reserve(int(m_codes.size()));
            for (size_t i = 0; i < m_codes.size(); ++i) m_codeIndex.Add(m_codes[i].szCode, int(i));
        }
        break;
    case 1031:
        if ((taken = TakeRows(rows, count, size, m_etfs))) {
            m_etfIndex.Clear();
            m_etfIndex.Reserve(int(m_etfs.size()));
            for (size_t i = 0; i < m_etfs.size(); ++i) m_etfIndex.Add(m_etfs[i].szETFCode, int(i));
        }
        break;
    case 1101:
        if (ans.cTag == kSubBasket) {
            std::vector<Snapshot> answered;
            if ((taken = TakeRows(rows, count, size, answered))) {
                MergeBasketSnapshots(answered);
                postQuotes = true;
            }
        } else if (ans.cTag == kSubOther) {
            if ((taken = TakeRows(rows, count, size, m_otherSnaps))) RebuildSnapshotIndex();
        } else if (ans.cTag == kSubLookup) {
            if (count >= 1 && rows && (size == 0 || size == int(sizeof(Snapshot)))) {
                std::memcpy(&m_lookedUp, rows, sizeof m_lookedUp);
                if (std::memcmp(m_lastLookedUp, m_lookedUp.szCode, strnlen(m_lookedUp.szCode, 24)) != 0 ||
                    strnlen(m_lastLookedUp, 24) != strnlen(m_lookedUp.szCode, 24)) {
                    std::memset(m_lastLookedUp, 0, sizeof m_lastLookedUp);
                    std::memcpy(m_lastLookedUp, m_lookedUp.szCode, strnlen(m_lookedUp.szCode, 24));
                    postLookup = true;
                }
            } else {
                taken = count == 0;
            }
        } else {
            ETF_LOG(ETF_LOG_WARNING, "未知返回类型 nFuncId: %d, nTag: %d", ans.nFunNo, int(ans.cTag));
        }
        break;
    default:
        ETF_LOG(ETF_LOG_WARNING, "未知返回类型 nFuncId: %d", ans.nFunNo);
        break;
    }
    m_lock.WriteUnlock();
    delete[] rows;
    if (!taken) ETF_LOG(ETF_LOG_WARNING, "返回数据大小不符 nFuncId: %d, nSize: %d", ans.nFunNo, size);
    if (postQuotes) CMsgHub::GetInstance()->Post(MSG_ETF_QUOTES, 0, 0);
    if (postLookup) CMsgHub::GetInstance()->Post(MSG_STOCK_QUOTE, (WPARAM)&m_lookedUp, kLookupTag);
    return 0;
}

bool CMarketDataMgr::IsEtf(const char* code) {
    m_lock.ReadLock();
    const bool yes = code && m_etfIndex.Find(code) >= 0;
    m_lock.ReadUnlock();
    return yes;
}

int CMarketDataMgr::GetMarket(const char* code) {
    // An order's exchange comes from the code list: read from the layer when none is kept yet, so a
    // Shanghai code is not sent on Shenzhen's market for want of the list.
    LoadCodesIfNone();
    m_lock.ReadLock();
    const int at = code ? m_codeIndex.Find(code) : -1;
    const int market = at >= 0 ? m_codes[size_t(at)].nMarket : 0;
    m_lock.ReadUnlock();
    return market;
}

std::string CMarketDataMgr::GetStockName(const char* code) {
    // A code typed the moment the window opens is looked up in the layer's list even when its notice of the list
    // came before this manager was there to read it (else the panel says the code does not exist).
    LoadCodesIfNone();
    std::string name;
    m_lock.ReadLock();
    const int at = code ? m_codeIndex.Find(code) : -1;
    if (at >= 0) {
        CKRDCM_struStockMarketCode row = m_codes[size_t(at)];
        SendReq(1101, 1, int(sizeof row), reinterpret_cast<char*>(&row), kSubLookup);
        name.assign(row.szName, strnlen(row.szName, sizeof row.szName));
    }
    m_lock.ReadUnlock();
    return name;
}

void CMarketDataMgr::LoadCodesIfNone() {
    m_lock.WriteLock();
    if (m_codes.empty()) ReadLayerCodes();
    m_lock.WriteUnlock();
}

void CMarketDataMgr::ReadLayerCodes() {
    char* rows = nullptr;
    int count = 0;
    std::vector<CKRDCM_struStockMarketCode> codes;
    if (KR_RADorivuGetMaintianData(m_nServer, 1010, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) >= 0 && count > 0 &&
        TakeRows(rows, count, int(sizeof(CKRDCM_struStockMarketCode)), codes)) {
        m_codes.swap(codes);
        m_codeIndex.Clear();
        m_codeIndex.Reserve(int(m_codes.size()));
        for (size_t i = 0; i < m_codes.size(); ++i) m_codeIndex.Add(m_codes[i].szCode, int(i));
    }
    delete[] rows;
}

bool CMarketDataMgr::AskMissingSnapshots() {
    // The layer subscribes only the codes its own list holds when asked: constituents its list lacked then (a
    // basket list that came before the code list after a new login, or new listings) are left out of the
    // standing request for good. Asked again with each one's exchange from the list read anew, they are priced
    // once the list is in; the ETF's row (the last) keeps its market.
    const ULONGLONG now = KRComBaseTool_GetTickMs();
    bool asked = false;
    m_lock.WriteLock();
    if (!m_askedRows.empty() && m_basketSnaps.size() < m_askedRows.size() && now >= m_nextMissingAsk) {
        ReadLayerCodes();
        std::vector<CKRDCM_struStockMarketCode> req = m_askedRows;
        for (size_t i = 0; i + 1 < req.size(); ++i) {
            const int at = m_codeIndex.FindField(req[i].szCode);
            if (at >= 0) req[i].nMarket = m_codes[size_t(at)].nMarket;
        }
        char* body = reinterpret_cast<char*>(req.data());
        asked = SendReq(1101, int(req.size()), int(sizeof req[0]), body, kSubBasket) >= 0;
        if (asked) m_askedRows.swap(req);
        m_missingPause = std::min(std::max(2 * m_missingPause, kFirstMissingPause), 60000);
        m_nextMissingAsk = now + ULONGLONG(m_missingPause);
    }
    m_lock.WriteUnlock();
    return asked;
}

int CMarketDataMgr::GetEtfList(int market, std::vector<CKRDCM_struStockMarketCode>& out) {
    out.clear();
    LoadCodesIfNone();
    m_lock.ReadLock();
    for (const KRMD_struETFInfo& e : m_etfs) {
        if (e.nValue != market) continue;
        const int at = m_codeIndex.Find(e.szETFCode);
        if (at >= 0) out.push_back(m_codes[size_t(at)]);
    }
    m_lock.ReadUnlock();
    return int(out.size());
}

int CMarketDataMgr::GetEtfInfo(KRMD_struETFInfo* record, std::vector<KRMD_struETFBasket>* rows, const char* code,
                               bool request) {
    if (!code || !*code) return -1;
    char key[25] = {};
    std::memcpy(key, code, strnlen(code, 24));
    char* info = nullptr;
    char* basket = nullptr;
    KR_RADorivuETFInfo(m_nServer, key, info, basket, 0);
    m_lock.WriteLock();
    int result = -1;
    if (info) {
        std::memcpy(&m_record, info, sizeof m_record);
        m_hasRecord = true;
        // The layer sets the record's count to the rows it holds.
        const int n = basket ? (m_record.nBasketCount > 0 ? m_record.nBasketCount : 0) : 0;
        m_basket.assign(reinterpret_cast<const KRMD_struETFBasket*>(basket),
                        reinterpret_cast<const KRMD_struETFBasket*>(basket) + n);
        m_basketIndex.Clear();
        m_basketIndex.Reserve(n);
        for (int i = 0; i < n; ++i) m_basketIndex.Add(m_basket[size_t(i)].szStockCode, i);
        if (basket) result = n;
    } else {
        m_hasRecord = false;
        m_basket.clear();
        m_basketIndex.Clear();
    }
    if (result >= 0) {
        if (record) *record = m_record;
        if (rows) *rows = m_basket;
        {
            std::vector<CKRDCM_struStockMarketCode> req(m_basket.size() + 1);
            std::memset(req.data(), 0, req.size() * sizeof req[0]);
            for (size_t i = 0; i < m_basket.size(); ++i) {
                std::memcpy(req[i].szCode, m_basket[i].szStockCode, sizeof req[i].szCode);
                // Each constituent on its own exchange (a cross-market ETF holds stocks of both); a code the
                // code list lacks is asked for on the ETF's.
                const int at = m_codeIndex.FindField(m_basket[i].szStockCode);
                req[i].nMarket = at >= 0 ? m_codes[size_t(at)].nMarket : m_record.nValue;
            }
            std::memcpy(req.back().szCode, key, sizeof req.back().szCode);
            req.back().nMarket = m_record.nValue;
            // The same ETF chosen again asks once more when its basket is another (a new basket file or
            // day): the new constituents are priced too.
            const bool other = req.size() != m_askedRows.size() ||
                               std::memcmp(req.data(), m_askedRows.data(), req.size() * sizeof req[0]) != 0;
            char* body = reinterpret_cast<char*>(req.data());
            if ((request || other) && SendReq(1101, int(req.size()), int(sizeof req[0]), body, kSubBasket) >= 0) {
                m_askedRows.swap(req);
                if (other) KeepAskedSnapshots();  // another basket: the last one's snapshots go
                m_missingPause = 0;
                m_nextMissingAsk = KRComBaseTool_GetTickMs() + kFirstMissingPause;
            }
        }
    }
    m_lock.WriteUnlock();
    delete[] info;
    delete[] basket;
    return result;
}

bool CMarketDataMgr::HeldRecord(const char* code, KRMD_struETFInfo* record) {
    m_lock.ReadLock();
    const bool held = code && *code && m_hasRecord && !m_basket.empty() && Text24(m_record.szETFCode) == Text24(code);
    if (held && record) *record = m_record;
    m_lock.ReadUnlock();
    return held;
}

int64_t CMarketDataMgr::GetPrice(const char* code, const PriceParam& p, bool value) {
    m_lock.ReadLock();
    const int64_t price = GetPriceByCode(m_snapIndex, code, p, value, CEtfPriceLog::Get());
    m_lock.ReadUnlock();
    return price;
}

uint32_t CMarketDataMgr::GetPrice(const Snapshot& s, const PriceParam& p) {
    return etfdesk::GetPrice(s, p, CEtfPriceLog::Get());
}

int64_t CMarketDataMgr::GetMarketValue(const PriceParam& p, const Snapshot& s) { return etfdesk::GetMarketValue(p, s); }

const CodeIndex& CMarketDataMgr::KeptExcluded(const std::vector<std::string>& excluded) {
    if (!m_excludedKept || excluded != m_excludedCodes) {
        m_excludedCodes = excluded;
        m_excludedIndex.Clear();
        m_excludedIndex.Reserve(int(excluded.size()));
        for (size_t i = 0; i < excluded.size(); ++i) m_excludedIndex.Add(excluded[i].c_str(), int(i));
        m_excludedKept = true;
        ++m_excludedBuilds;
    }
    return m_excludedIndex;
}

int CMarketDataMgr::ExcludedIndexBuilds() {
    m_excludedLock.WriteLock();
    const int n = m_excludedBuilds;
    m_excludedLock.WriteUnlock();
    return n;
}

int CMarketDataMgr::BuildBasketDetail(const PriceParam& buy, std::vector<ListParam>& out,
                                      const std::vector<std::string>& excluded, const PriceParam& sell, int units,
                                      RowFiller* filler, std::vector<std::string>* unpriced) {
    m_excludedLock.WriteLock();
    const CodeIndex& skip = KeptExcluded(excluded);
    m_lock.ReadLock();
    // One row per constituent of the held basket (not per snapshot held): a constituent without a price is named,
    // never left out unseen.
    const bool held = m_hasRecord && !m_basket.empty();
    const std::string etf = held ? Text24(m_record.szETFCode) : std::string();
    const int n = BuildConstituentRows(held ? m_basket.data() : nullptr, held ? int(m_basket.size()) : 0, m_snapIndex,
                                       etf.c_str(), &skip, buy, sell, units, filler, out, unpriced, CEtfPriceLog::Get());
    m_lock.ReadUnlock();
    m_excludedLock.WriteUnlock();
    return n;
}

// Called with m_lock held for reading.
ValuationInput CMarketDataMgr::ValuationOf(const char* etfCode, const float fees[kFeeCount], int units,
                                           const CodeIndex& excluded) {
    ValuationInput in;
    in.etfCode = etfCode;
    in.listed = etfCode && m_etfIndex.Find(etfCode) >= 0;
    const bool same = m_hasRecord && etfCode && Text24(m_record.szETFCode) == Text24(etfCode);
    in.record = same ? &m_record : nullptr;
    in.rows = m_basket.data();
    in.rowCount = int(m_basket.size());
    in.snapshots = &m_snapIndex;
    in.excluded = &excluded;
    std::memcpy(in.fees, fees, sizeof in.fees);
    in.units = units;
    return in;
}

int CMarketDataMgr::ValueSide(int side, const char* etfCode, const float fees[kFeeCount], int units,
                              const std::vector<std::string>& excluded, EtfResult& result) {
    m_excludedLock.WriteLock();
    const CodeIndex& skip = KeptExcluded(excluded);
    m_lock.ReadLock();
    const int r = etfdesk::ValueSide(side, ValuationOf(etfCode, fees, units, skip), result, nullptr, CEtfPriceLog::Get());
    m_lock.ReadUnlock();
    m_excludedLock.WriteUnlock();
    return r;
}

int CMarketDataMgr::ValueSides(const char* etfCode, const float fees[kFeeCount], int units,
                               const std::vector<std::string>& excluded, EtfResult (&results)[2]) {
    m_excludedLock.WriteLock();
    const CodeIndex& skip = KeptExcluded(excluded);
    m_lock.ReadLock();
    const int r = etfdesk::ValueSides(ValuationOf(etfCode, fees, units, skip), results, nullptr, CEtfPriceLog::Get());
    m_lock.ReadUnlock();
    m_excludedLock.WriteUnlock();
    return r;
}

int CMarketDataMgr::CodeCount() {
    m_lock.ReadLock();
    const int n = int(m_codes.size());
    m_lock.ReadUnlock();
    return n;
}
int CMarketDataMgr::EtfCount() {
    m_lock.ReadLock();
    const int n = int(m_etfs.size());
    m_lock.ReadUnlock();
    return n;
}
int CMarketDataMgr::BasketSnapshotCount() {
    m_lock.ReadLock();
    const int n = int(m_basketSnaps.size());
    m_lock.ReadUnlock();
    return n;
}
int CMarketDataMgr::OtherSnapshotCount() {
    m_lock.ReadLock();
    const int n = int(m_otherSnaps.size());
    m_lock.ReadUnlock();
    return n;
}
bool CMarketDataMgr::GetLookedUp(Snapshot& out) {
    m_lock.ReadLock();
    out = m_lookedUp;
    const bool any = m_lastLookedUp[0] != 0;
    m_lock.ReadUnlock();
    return any;
}
