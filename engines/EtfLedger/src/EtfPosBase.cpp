// The position object: construction, file names, copy-outs, setters, the operation log, the position
// file and the worker thread.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "EtfLedgerCore.h"
#include "EtfOrderPrice.h"
#include "KrEngineKit.h"
#include "KrFileReplace.h"
#include "KrFormat.h"
#include "KrHeads.h"
#include "KrErrorLog.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

const char kOpCategory[] = "操作信息";

// The two overloads let one comparator in UpdateProgress accept a row or a plain code on either
// side, since std::binary_search calls it both as (row, code) and as (code, row).
const char* Code(const CKRStockAnsFun0304& r) {
  return r.szSecCode;
}
const char* Code(const char* code) {
  return code;
}

// R: reuse the caller's array when it holds the rows; count = stored count.
template <class T>
int CopyReuse(CRITICAL_SECTION& cs, const std::vector<T>& src, T*& rows, int& count, void (*fresh)(T*, int) = nullptr) {
  CKRCriticalLock lock(cs);
  const int n = static_cast<int>(src.size());
  // The caller's count doubles as the capacity of its array, so it must not exceed the array's
  // real length. With an array made for 5 rows, a copy of 3 sets count to 3, and a later copy of 4
  // allocates anew although 5 would have fitted. No rows and a null array stay null with count 0.
  if (n > count || (!rows && n > 0)) {
    delete[] rows;
    rows = new (std::nothrow) T[n > 0 ? n : 1]();
    if (rows && fresh) fresh(rows, n);
  }
  count = n;
  // A byte copy, so T must be a plain record without owned memory. KrEtfPlan is copied by its own
  // loop in CopyPlans for that reason.
  if (rows && n > 0) std::memcpy(rows, src.data(), sizeof(T) * n);
  if (!rows) count = 0;
  return 0;
}

// A: the caller's array is always replaced.
template <class T>
int CopyAlways(CRITICAL_SECTION& cs, const std::vector<T>& src, T*& rows, int& count) {
  CKRCriticalLock lock(cs);
  // The incoming pointer must be null or come from new[]. An empty list and a failed allocation
  // both hand back null with count 0 and return 0, so callers go by count.
  delete[] rows;
  rows = nullptr;
  count = 0;
  if (src.empty()) return 0;
  rows = new (std::nothrow) T[src.size()];
  if (!rows) return 0;
  std::memcpy(rows, src.data(), sizeof(T) * src.size());
  count = static_cast<int>(src.size());
  return 0;
}

void FreshBasket(__KR_ETFBasketStock* rows, int n) {
  for (int i = 0; i < n; ++i) rows[i].nQuoteState = 4;
}

// Date and time stay zero here. AddLog and AddLogRows stamp the row when it enters the log, under
// the log's lock.
__KR_ETFTradeLog MakeRow(int64_t id, int type, const char* category, const char* text, char result) {
  __KR_ETFTradeLog r{};
  r.llPosID = id;
  r.nType = type;
  r.cResult = result;
  KrEtfCopyText(r.szCategory, sizeof r.szCategory, category);
  KrEtfCopyText(r.szText, sizeof r.szText, text);
  return r;
}

}  // namespace

std::string KrEtfFormat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = KrFormatV(fmt, ap);
  va_end(ap);
  return text;
}

void KrEtfNow(int& date, int& time) {
  KRComBaseTool_GetDateMillTime(&date, &time);
}

CKRETFPosBase::CKRETFPosBase(int isNew) {
  // The locks come first because the other methods enter them without any check.
  for (CRITICAL_SECTION& cs : m_locks) InitializeCriticalSection(&cs);
  // Just a new position draws an id and a creation stamp, from which MakeFileNames later builds
  // its paths. For any other value m_info keeps its initial state, and TakeImage can fill it from
  // a saved image.
  if (isNew == 1) {
    KrEtfNow(m_info.nCreateDate, m_info.nCreateTime);
    m_info.llPosID = KrEtfTakeId();
    m_info.nProgress = 0;
    m_info.nUnits = 1;
    m_info.nKind = 100;
  }
}

CKRETFPosBase::~CKRETFPosBase() {
  // The worker is stopped before anything is released, since its cycles use the log queue, the log
  // file and the locks deleted further down.
  StopPositionThread();
  // Rows still queued are freed unwritten. To get them into the log file, FlushLog has to run
  // before destruction.
  DiscardLog();
  FreeQuoteTag(m_quoteTag);
  m_quoteTag = 0;
  m_sentPacks.clear();
  if (m_hLogFile != INVALID_HANDLE_VALUE) CloseHandle(m_hLogFile);
  for (CRITICAL_SECTION& cs : m_locks) DeleteCriticalSection(&cs);
}

// ---- stage rules of the base ------------------------------------------------------------------------
int CKRETFPosBase::GetStage() {
  // Stage 0 is the one SetETFInfo accepts. It also makes UpdateProgress return without touching
  // the plans.
  return 0;
}
int CKRETFPosBase::SetStage(int) {
  return 0;
}
bool CKRETFPosBase::CanOrderBasket(int) {
  return true;
}
bool CKRETFPosBase::CanOrderEtf(int) {
  return true;
}
bool CKRETFPosBase::CanExchange(int) {
  return true;
}
// With this answer SetUnTradeFlag leaves the basket alone and returns 0, so a position that allows
// rows to be switched off has to answer false.
bool CKRETFPosBase::IsBasketFixed() {
  return true;
}
bool CKRETFPosBase::IsSellFromUnits() {
  return true;
}
bool CKRETFPosBase::IsSelfTradeStep() {
  return true;
}
bool CKRETFPosBase::IsLegDone() {
  return true;
}
int CKRETFPosBase::UndoExchange() {
  return 0;
}
// The four flags are left as the caller set them. RecalcBasket zeroes them before asking, so with
// this version no side is traded and the order quantities come out as 0.
int CKRETFPosBase::GetTradeSides(int&, int&, int&, int&) {
  return 0;
}
int CKRETFPosBase::GetCaption(std::string&) {
  return 0;
}
// The code carries a char array made with new[], and the call takes ownership of it. Passing a
// plain number other than 0 would make the delete[] below free a bogus address.
int CKRETFPosBase::PostNotify(INT_PTR code) {
  delete[] reinterpret_cast<char*>(code);  // nobody to tell
  return 0;
}
int CKRETFPosBase::RunCycle() {
  return 0;
}

// ---- file names -------------------------------------------------------------------------------------
int CKRETFPosBase::MakeFileNames(const char* folder, const char* extension) {
  // The id and the creation stamp must be set before this runs, as they form both names. Id 12
  // created on 20240105 at 93005123 gives 12_20240105_093005123 plus the extension, the time
  // padded to nine digits. The ETFLog folder has to exist, because opening the log in FlushLog
  // does not create folders.
  if (!folder) return -1;
  std::snprintf(m_szDataPath, sizeof m_szDataPath, "%s\\%lld_%08d_%09d.%s", folder,
                static_cast<long long>(m_info.llPosID), m_info.nCreateDate, m_info.nCreateTime,
                extension ? extension : "");
  std::snprintf(m_szLogPath, sizeof m_szLogPath, "%s\\ETFLog\\%lld_%08d_%09d.log", folder,
                static_cast<long long>(m_info.llPosID), m_info.nCreateDate, m_info.nCreateTime);
  return 0;
}

// ---- copy-outs --------------------------------------------------------------------------------------
int CKRETFPosBase::GetBasketInfo(__KR_ETFBasketStock*& rows, int& count) {
  return CopyReuse(Lock(KR_ETFLOCK_BASKET), m_basket, rows, count, FreshBasket);
}
int CKRETFPosBase::GetHold(CKRStockAnsFun0302*& rows, int& count) {
  return CopyReuse(Lock(KR_ETFLOCK_HOLD), m_hold, rows, count);
}
int CKRETFPosBase::GetEntrust(CKRStockAnsFun0303*& rows, int& count) {
  return CopyReuse(Lock(KR_ETFLOCK_ENTRUST), m_entrust, rows, count);
}
int CKRETFPosBase::GetRevocEntrust(CKRStockAnsFun0304*& rows, int& count) {
  return CopyReuse(Lock(KR_ETFLOCK_REVOC), m_revoc, rows, count);
}
int CKRETFPosBase::GetBusiness(CKRStockAnsFun0306*& rows, int& count) {
  return CopyReuse(Lock(KR_ETFLOCK_BUSINESS), m_business, rows, count);
}
int CKRETFPosBase::GetUnfinish(__KR_ETFUnfinish*& rows, int& count) {
  return CopyReuse(Lock(KR_ETFLOCK_UNFINISH), m_unfinish, rows, count);
}
int CKRETFPosBase::GetTradeLog(__KR_ETFTradeLog*& rows, int& count, int newestFirst) {
  CopyReuse(Lock(KR_ETFLOCK_TRADELOG), m_tradeLog, rows, count);
  // Rows are appended in time order, so newest first is a plain reversal. It works on the caller's
  // copy, after the log's lock is released, and leaves the stored order as it was.
  if (newestFirst == 1 && rows)
    for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(rows[i], rows[j]);
  return 0;
}
int CKRETFPosBase::GetTradeSum(__KR_ETFTradeSum*& rows, int& count) {
  return CopyAlways(Lock(KR_ETFLOCK_TRADESUM), m_tradeSum, rows, count);
}
int CKRETFPosBase::CopySentEntrust(__KR_ETFSentEntrust*& rows, int& count) {
  return CopyAlways(Lock(KR_ETFLOCK_SENT), m_sent, rows, count);
}
// The caller owns the returned array and frees it with delete[], as UpdateProgress does with its
// working copy.
int CKRETFPosBase::CopyPlans(KrEtfPlan*& rows, int& count) {
  CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
  delete[] rows;
  rows = nullptr;
  count = 0;
  if (m_plans.empty()) return 0;
  rows = new (std::nothrow) KrEtfPlan[m_plans.size()];
  if (!rows) return 0;
  for (size_t i = 0; i < m_plans.size(); ++i) rows[i] = m_plans[i];  // each copy owns its pieces
  count = static_cast<int>(m_plans.size());
  return 0;
}
int CKRETFPosBase::BusinessCount() {
  CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
  return static_cast<int>(m_business.size());
}
int CKRETFPosBase::TradeLogCount() {
  CKRCriticalLock lock(Lock(KR_ETFLOCK_TRADELOG));
  return static_cast<int>(m_tradeLog.size());
}

// ---- settings ---------------------------------------------------------------------------------------
int CKRETFPosBase::LogCreate(int kind) {
  m_info.nKind = kind == 0 ? 0 : 1;
  __KR_ETFTradeLog* rows = new (std::nothrow) __KR_ETFTradeLog[3]();
  if (!rows) return 0;
  int n = 0;
  // Dates are packed as yyyymmdd and times as hhmmssmmm without a leading zero. For t = 93005123,
  // t / 10000000 is 9, t / 100000 % 100 is 30, t / 1000 % 100 is 5 and t % 1000 is 123, printed as
  // 09:30:05.123.
  const int d = m_info.nCreateDate, t = m_info.nCreateTime;
  // Type 1 rows go to the in-memory trade log as well as to the file, while the type 2 rows below
  // reach the file alone. The capacity passed here must match the array length of 3.
  AddLogRow(rows, n, 3, 1, kOpCategory, kind == 0 ? "新建溢价套利头寸" : "新建折价套利头寸", '0');
  AddLogRow(rows, n, 3, 2, kOpCategory,
            KrEtfFormat("头寸ID是%lld，创建日期是%04d-%02d-%02d，创建时间是%02d:%02d:%02d.%03d",
                        static_cast<long long>(m_info.llPosID), d / 10000, d / 100 % 100, d % 100, t / 10000000,
                        t / 100000 % 100, t / 1000 % 100, t % 1000)
                .c_str(),
            '0');
  AddLogRow(rows, n, 3, 2, kOpCategory,
            KrEtfFormat("单位份数是%d，%s使用库存，涨跌停%s委托", m_info.nUnits, m_info.nUseStore == 1 ? "" : "不",
                        m_info.nUpDown == 1 ? "" : "不")
                .c_str(),
            '0');
  // Ownership of the array moves to the log queue here, so rows must not be used or freed
  // afterwards.
  AddLogRows(rows, n);
  return 0;
}

// The setters write the position's information under the info lock, as the worker's steps do, so that a
// step never sees them half done and a copy handed out never holds half a change.
int CKRETFPosBase::SetUnit(int units) {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (units == m_info.nUnits) return 0;
  m_info.nUnits = units;
  // The per-unit amounts come from SetETFInfo, so the totals are rebuilt from them and not scaled
  // from the old totals. A difference of 1250.50 per unit with 3 units gives 3751.50.
  m_info.dCashDiff = units * m_dCashDiffUnit;
  m_info.dMustCash = units * m_dMustCashUnit;
  AddLog(2, kOpCategory, KrEtfFormat("设置单位份数为%d", units).c_str(), '0');
  // The recalculation enters the basket and holdings locks while the info lock is held. Code that
  // already holds one of those must not go on to wait for the info lock, or the two threads could
  // block each other. Without a quote server the new unit count still stands and the figures wait
  // for a later recalculation.
  RecalcBasket(0);
  return 0;
}

int CKRETFPosBase::SetUseStoreFlag(int flag) {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (flag == m_info.nUseStore) return 0;
  m_info.nUseStore = flag;
  AddLog(2, kOpCategory, flag == 1 ? "设置为使用库存" : "设置为不使用库存", '0');
  RecalcBasket(0);
  return 0;
}

int CKRETFPosBase::SetUpDownFlag(int flag) {
  CKRCriticalLock infoLock(Lock(KR_ETFLOCK_INFO));
  if (flag == m_info.nUpDown) return 0;
  m_info.nUpDown = flag;
  AddLog(2, kOpCategory, flag == 1 ? "设置为涨跌停委托" : "设置为涨跌停不委托", '0');
  return 0;
}

int CKRETFPosBase::SetETFTradeType(const __KR_ETFTradeType* s) {
  if (!s) return -1;
  // Price type and float alone decide whether the setting has changed. An equal pair returns
  // without a log row or a recalculation.
  if (s->nPriceType == m_tradeType.nPriceType && s->nFloat == m_tradeType.nFloat) return 0;
  m_tradeType = *s;
  AddLog(2, kOpCategory,
         KrEtfFormat("设置价格类型是%s，浮动类型是%s", KrEtfPriceTypeText(s->nPriceType), KrEtfFloatText(s->nFloat))
             .c_str(),
         '0');
  RecalcBasket(0);
  return 0;
}

int CKRETFPosBase::SetAccount(int tradeHandle, const char* block, const char* holders, int count) {
  if (tradeHandle == 0 || !block) return -1;
  // All refusals come before the first copy, so a rejected call leaves the current login
  // untouched: -1 for no handle or block, -2 for an empty account id, -3 for too many holders. The
  // last test also bounds the holder copy below. The block must hold KR_ETF_ACCOUNT_BYTES readable
  // bytes, because the length is not passed in.
  if (block[KR_ETF_ACCOUNT_ID_AT] == 0) return -2;
  if (count > KR_ETF_MAX_HOLDERS) return -3;
  std::memcpy(m_login.szAccount, block, KR_ETF_ACCOUNT_BYTES);
  if (holders && count > 0) std::memcpy(m_login.szHolders, holders, static_cast<size_t>(count) * KR_ETF_HOLDER_BYTES);
  m_login.nHolderCount = count > 0 ? count : 0;
  m_login.nTradeHandle = tradeHandle;
  return 0;
}

int CKRETFPosBase::TradeServer() {
  // The returned handle is stored back, so the next call starts from the handle now in use and not
  // from the one given to SetAccount.
  m_login.nTradeHandle = KrEtfHoldTradeServer(m_login.nTradeHandle, m_login.szAccount);
  return m_login.nTradeHandle;
}

int CKRETFPosBase::SetETFInfo(const char* etf, const char* basketRows, const char* name) {
  // The ETF can be chosen or cleared in stage 0 only. From then on the plans, orders and sums
  // refer to this basket.
  if (GetStage() != 0) return -1;
  if (!etf) {
    // Clearing a position that has no ETF is a no-op, which keeps repeated calls from filling the
    // log.
    if (m_info.szEtfCode[0] == 0) return 0;
    AddLog(1, kOpCategory, "设置ETF代码为空", '0');
    // RecalcBasket copies the information, the trade figures and the basket together under this
    // lock, so clearing them under it keeps that copy from mixing the old ETF with an empty
    // basket.
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
    std::memset(m_info.szEtfCode, 0, sizeof m_info.szEtfCode);
    std::memset(m_info.szEtfName, 0, sizeof m_info.szEtfName);
    std::memset(m_info.szExCode, 0, sizeof m_info.szExCode);
    m_info.dCashDiff = m_info.dMustCash = 0;
    m_info.nMarket = 0;
    m_info.nMinUnit = 0;
    m_tradeInfo = __KR_ETFPosTradeInfo();
    m_basket.clear();
    m_nCrossMarket = 0;
    m_info.nProgress = 0;
    return 0;
  }
  char code[24] = {};
  KrEtfCopyText(code, sizeof code, etf + KR_ETFINFO_CODE_AT);
  // The same ETF again changes nothing, so the no-trade flags already set on the basket rows
  // survive a repeated call.
  if (std::strcmp(code, m_info.szEtfCode) == 0) return 0;
  int market, minUnit, count;
  double cashDiff;
  // The numbers are taken from a byte block at fixed offsets. memcpy reads them correctly even
  // where the offset is not aligned for the type, as with the doubles at 61 and 69 of a basket
  // row.
  std::memcpy(&market, etf + KR_ETFINFO_MARKET_AT, 4);
  std::memcpy(&minUnit, etf + KR_ETFINFO_MINUNIT_AT, 4);
  std::memcpy(&cashDiff, etf + KR_ETFINFO_CASHDIFF_AT, 8);
  std::memcpy(&count, etf + KR_ETFINFO_COUNT_AT, 4);
  // A negative count, or a count without rows, becomes an empty basket, which keeps the vector
  // size and the loop below valid.
  if (count < 0 || (count > 0 && !basketRows)) count = 0;
  std::memcpy(m_info.szEtfCode, code, sizeof code);
  KrEtfCopyText(m_info.szEtfName, sizeof m_info.szEtfName, name);
  KrEtfCopyText(m_info.szExCode, sizeof m_info.szExCode, etf + KR_ETFINFO_EXCODE_AT);
  m_info.nMarket = market;
  m_info.nMinUnit = minUnit;
  m_dCashDiffUnit = cashDiff;
  m_dMustCashUnit = 0;
  m_tradeInfo = __KR_ETFPosTradeInfo();
  std::memcpy(m_tradeInfo.szEtfCode, code, sizeof code);

  // The new basket is built aside and swapped in at the end, so readers see either the old list or
  // the complete new one.
  std::vector<__KR_ETFBasketStock> basket(static_cast<size_t>(count));
  int cross = 0;
  for (int i = 0; i < count; ++i) {
    const char* src = basketRows + static_cast<size_t>(i) * KR_ETFBASKET_ROW_BYTES;
    __KR_ETFBasketStock& r = basket[i];
    r.nQuoteState = 4;
    KrEtfCopyText(r.szCode, sizeof r.szCode, src);
    KrEtfCopyText(r.szName, sizeof r.szName, src + 24);
    int qty;
    std::memcpy(&qty, src + 56, 4);
    r.llUnitQty = qty;
    r.cSubFlag = src[60];
    std::memcpy(&r.dAmount2, src + 61, 8);
    std::memcpy(&r.dCashAmount, src + 69, 8);
    // The row starts with the ETF's market, and the first digit of its code may override it: 0 or
    // 3 gives 1, 6 gives 2, anything else keeps the ETF's. One row that ends up on another market
    // than the ETF marks the whole basket as cross-market.
    r.nMarket = market;
    if (r.szCode[0] == '0' || r.szCode[0] == '3') r.nMarket = 1;
    if (r.szCode[0] == '6') r.nMarket = 2;
    // The cash of these rows is summed per unit and multiplied by the units after the loop. Rows
    // of 1000 and 2500 with 3 units give a dMustCash of 10500. RecalcBasket adds that total once
    // and skips the rows themselves.
    if (r.cSubFlag == '2' || r.cSubFlag == '4') m_dMustCashUnit += r.dCashAmount;
    if (r.nMarket != market) cross = 1;
  }
  m_info.dCashDiff = m_info.nUnits * m_dCashDiffUnit;
  m_info.dMustCash = m_info.nUnits * m_dMustCashUnit;

  __KR_ETFTradeLog* rows = new (std::nothrow) __KR_ETFTradeLog[2]();
  // A failed allocation costs the two log rows but does not stop the ETF from being set.
  if (rows) {
    int n = 0;
    AddLogRow(rows, n, 2, 1, kOpCategory,
              KrEtfFormat("设置ETF代码为%s，申赎代码是%s，名称是%s，市场是%d", m_info.szEtfCode, m_info.szExCode,
                          m_info.szEtfName, market)
                  .c_str(),
              '0');
    AddLogRow(rows, n, 2, 2, kOpCategory,
              KrEtfFormat("成分股数量是%d，最小申赎单位是%d，预估现金差额是%.2lf", count, minUnit, cashDiff).c_str(),
              '0');
    AddLogRows(rows, n);
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
    m_basket.swap(basket);
    m_nCrossMarket = cross;
  }
  // This has to follow the swap, because QuoteCodes reads the codes to subscribe from m_basket.
  SubscribeQuotes();
  // 10000 is the full mark of the progress scale that UpdateProgress uses.
  m_info.nProgress = 10000;
  return 0;
}

int CKRETFPosBase::SetUnTradeFlag(int row, int flag) {
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
    if (row < 0 || row >= static_cast<int>(m_basket.size())) return -1;
  }
  // The row is checked first, so a bad index gives -1 even when the basket is fixed and the call
  // would change nothing.
  if (IsBasketFixed()) return 0;
  char code[24];
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
    // The lock was released while IsBasketFixed ran, and the basket may have been replaced by a
    // shorter one, so the index is tested again before use.
    if (row >= static_cast<int>(m_basket.size())) return -1;
    if (m_basket[row].nUnTrade == flag) return 0;
    m_basket[row].nUnTrade = flag;
    // The code is copied out so that the log text and the recalculation can run without this lock
    // held.
    std::memcpy(code, m_basket[row].szCode, sizeof code);
  }
  AddLog(2, kOpCategory, KrEtfFormat("设置为%s，证券代码是%s", flag == 1 ? "不交易" : "交易", code).c_str(), '0');
  RecalcBasket(0);
  return 0;
}

int CKRETFPosBase::SetUnTradeFlags(const __KR_ETFBasketStock* rows, int count) {
  CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
  // Rows are matched by position and not by code, so the caller's array must be in basket order.
  // Surplus rows on either side are ignored. Unlike SetUnTradeFlag, this neither logs nor
  // recalculates.
  const int n = rows ? (count < static_cast<int>(m_basket.size()) ? count : static_cast<int>(m_basket.size())) : 0;
  for (int i = 0; i < n; ++i) m_basket[i].nUnTrade = rows[i].nUnTrade;
  return 0;
}

int CKRETFPosBase::SetHold(const CKRStockAnsFun0302* rows, int count) {
  CKRCriticalLock lock(Lock(KR_ETFLOCK_HOLD));
  // The list is replaced whole, so a holding missing from the new rows is gone. No rows means
  // nothing is held.
  if (!rows || count <= 0)
    m_hold.clear();
  else
    m_hold.assign(rows, rows + count);
  return 0;
}

// ---- own rows from the shared stores --------------------------------------------------------------------
namespace {

// The sent-order records, sorted by their key (date, contract number, code).
std::vector<__KR_ETFSentEntrust> SortedSent(CRITICAL_SECTION& cs, const std::vector<__KR_ETFSentEntrust>& sent) {
  std::vector<__KR_ETFSentEntrust> copy;
  {
    CKRCriticalLock lock(cs);
    copy = sent;
  }
  // Sorting happens on the copy, outside the lock. The order is what IsSent's lookup relies on.
  if (copy.size() > 1) KrEtfSortSentOrders(copy.data(), 0, static_cast<int>(copy.size()) - 1);
  return copy;
}

// True when the row's order key (read by `layout`: an int and two texts) names a sent-order record.
bool IsSent(const void* row, const KrEtfKeyLayout& layout, const std::vector<__KR_ETFSentEntrust>& sent) {
  if (sent.empty()) return false;
  // The two layouts differ on purpose: `layout` says where this row type keeps the order key,
  // while the list searched is made of sent-order records with a layout of their own.
  return KrEtfFindRow(sent.data(), sizeof sent[0], KrEtfKeyOf(row, layout), 0, static_cast<int>(sent.size()) - 1,
                      kKrEtfKeySentOrder) >= 0;
}

}  // namespace

int CKRETFPosBase::RefreshEntrust() {
  // CheckFinished sets this flag some time after completion. From then on the position keeps its
  // own rows and ignores the shared stores.
  if (m_nFrozen) return 0;
  const KrEtfRowsPtr store = KrEtfGetEntrustStore();
  const std::vector<__KR_ETFSentEntrust> sent = SortedSent(Lock(KR_ETFLOCK_SENT), m_sent);
  const int64_t stamp = store ? store->version : 0;
  // Two things can bring in new rows: a new store version, or more sent orders. The second matters
  // because an order's row can reach the store before its sent record exists here, and an
  // unchanged store then has to be read again.
  if (stamp == m_llEntrustStamp && static_cast<int>(sent.size()) == m_nEntrustSent) return 0;
  if (!store || store->count == 0) return 0;
  m_llEntrustStamp = stamp;
  std::vector<CKRStockAnsFun0303> own;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_ENTRUST));
    own = m_entrust;
  }
  const int before = static_cast<int>(own.size());
  const auto* rows = reinterpret_cast<const CKRStockAnsFun0303*>(store->rows.get());
  bool appended = false;
  for (int i = 0; i < store->count; ++i) {
    const KrEtfKey key = KrEtfKeyOf(&rows[i], kKrEtfKeyOrderRow);
    // The search covers just the first `before` rows, which are sorted. Rows appended in this loop
    // sit behind them out of order until the sort below. With 4 own rows, indexes 0 to 3 are
    // searched and the first new row goes to index 4.
    const int at = before > 0 ? KrEtfFindRow(own.data(), sizeof own[0], key, 0, before - 1, kKrEtfKeyOrderRow) : -1;
    if (at >= 0) {
      // A row already owned is overwritten with the store's latest state, without looking for its
      // sent record again.
      own[at] = rows[i];
    } else if (IsSent(&rows[i], kKrEtfKeyOrderRow, sent)) {
      own.push_back(rows[i]);
      appended = true;
    }
  }
  if (appended) KrEtfSortOrderRows(own.data(), 0, static_cast<int>(own.size()) - 1);
  m_nEntrustSeen = store->count;
  m_nEntrustSent = static_cast<int>(sent.size());
  CKRCriticalLock lock(Lock(KR_ETFLOCK_ENTRUST));
  // The work was done on a copy, so readers wait for the swap alone and not for the matching.
  m_entrust.swap(own);
  return 0;
}

int CKRETFPosBase::RefreshRevocEntrust() {
  if (m_nFrozen) return 0;
  const KrEtfRowsPtr store = KrEtfGetStoreRows(KR_ETFSTORE_REVOC, KrEtfAccountText(m_login.szAccount));
  const std::vector<__KR_ETFSentEntrust> sent = SortedSent(Lock(KR_ETFLOCK_SENT), m_sent);
  const int64_t stamp = store ? store->version : 0;
  if (stamp == m_llRevocStamp && static_cast<int>(sent.size()) == m_nRevocSent) return 0;
  if (!store || store->count == 0) {
    // An empty store means nothing can be cancelled any more, so the own list is emptied.
    // RefreshEntrust keeps its rows in the same case.
    CKRCriticalLock lock(Lock(KR_ETFLOCK_REVOC));
    m_revoc.clear();
    return 0;
  }
  m_llRevocStamp = stamp;
  std::vector<CKRStockAnsFun0304> own;
  const auto* rows = reinterpret_cast<const CKRStockAnsFun0304*>(store->rows.get());
  // The list is rebuilt from nothing and not merged, because an order that is no longer
  // cancellable has to drop out of it.
  for (int i = 0; i < store->count; ++i)
    if (IsSent(&rows[i], kKrEtfKeyOrderRow, sent)) own.push_back(rows[i]);
  m_nRevocSent = static_cast<int>(sent.size());
  CKRCriticalLock lock(Lock(KR_ETFLOCK_REVOC));
  m_revoc.swap(own);
  return 0;
}

int CKRETFPosBase::RefreshBusiness() {
  if (m_nFrozen) return 0;
  const KrEtfRowsPtr store = KrEtfGetStoreRows(KR_ETFSTORE_BUSINESS, KrEtfAccountText(m_login.szAccount));
  const std::vector<__KR_ETFSentEntrust> sent = SortedSent(Lock(KR_ETFLOCK_SENT), m_sent);
  const int64_t stamp = store ? store->version : 0;
  const int count = store ? store->count : 0;
  const bool sentChanged = static_cast<int>(sent.size()) != m_nBusinessSent;
  // Without new sent orders there is work only if the version has moved and the row count differs
  // from the count examined last time. New sent orders force a pass whatever the store says.
  if (!sentChanged && (stamp == m_llBusinessStamp || count == m_nBusinessSeen)) return 0;
  if (!store || count == 0) return 0;
  m_llBusinessStamp = stamp;
  // A list shorter than the rows examined started over (a new day, a reconnect): examined from its start.
  if (count < m_nBusinessSeen) m_nBusinessSeen = 0;
  std::vector<CKRStockAnsFun0306> own;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
    own = m_business;
  }
  const int before = static_cast<int>(own.size());
  const auto* rows = reinterpret_cast<const CKRStockAnsFun0306*>(store->rows.get());
  // New sent orders: the rows examined before are looked at again, for fills that came before their
  // order's record. Rows looked at again always pass the duplicate test.
  const int from = sentChanged ? 0 : m_nBusinessSeen;
  bool appended = false;
  for (int i = from; i < count; ++i) {
    if (!IsSent(&rows[i], kKrEtfKeyFillRowOrder, sent)) continue;
    // Until the store has caught up with the last own fill, a row may be one the position already
    // holds, for instance from its saved file, so each is tested. Once m_nBusinessPastEnd is set,
    // rows beyond those examined are taken as new and the search is skipped for them.
    if ((!m_nBusinessPastEnd || i < m_nBusinessSeen) && before > 0 &&
        KrEtfFindRow(own.data(), sizeof own[0], KrEtfKeyOf(&rows[i], kKrEtfKeyFillRow), 0, before - 1,
                     kKrEtfKeyFillRow) >= 0)
      continue;
    own.push_back(rows[i]);
    appended = true;
  }
  if (appended) KrEtfSortFillRows(own.data(), 0, static_cast<int>(own.size()) - 1);
  // own.back() is the greatest fill key only after the sort above, so this comparison must stay
  // behind it. When the store's last row has reached that key, the store has caught up with the
  // own fills.
  if (own.empty() ||
      KrEtfCompareKey(&rows[count - 1], KrEtfKeyOf(&own.back(), kKrEtfKeyFillRow), kKrEtfKeyFillRow) >= 0)
    m_nBusinessPastEnd = 1;
  m_nBusinessSeen = count;
  m_nBusinessSent = static_cast<int>(sent.size());
  CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
  m_business.swap(own);
  return 0;
}

// ---- progress -------------------------------------------------------------------------------------------
int CKRETFPosBase::SetUnfinish(const KrEtfPlan* plans, int count) {
  // Built from plans still short of their ordered quantity, outside the lock, and then swapped in.
  // Null plans give an empty list, which UpdateProgress uses to clear it.
  std::vector<__KR_ETFUnfinish> rows;
  for (int i = 0; plans && i < count; ++i) {
    const __KR_ETFStockPlan& p = plans[i].rec;
    if (p.llFilledQty >= p.llOrderQty) continue;
    __KR_ETFUnfinish u{};
    std::memcpy(u.szCode, p.szCode, sizeof u.szCode);
    std::memcpy(u.szName, p.szName, sizeof u.szName);
    u.nMarket = p.nMarket;
    u.nSide = p.nSide;
    u.llOrderQty = p.llOrderQty;
    u.llFilledQty = p.llFilledQty;
    u.llRemainQty = p.llRemainQty;
    u.nIdle = p.nIdle;
    rows.push_back(u);
  }
  CKRCriticalLock lock(Lock(KR_ETFLOCK_UNFINISH));
  m_unfinish.swap(rows);
  return 0;
}

int CKRETFPosBase::UpdateProgress() {
  if (KrEtfQuoteServer() == 0) return -1;
  const int stage = GetStage();
  if (stage != 1 && stage != 2 && stage != 5 && stage != 6) return 0;
  KrEtfPlan* plans = nullptr;
  int count = 0;
  // The calculation runs on a copy of the plans, which every path from here on frees with
  // delete[].
  CopyPlans(plans, count);
  if (count == 0) {
    m_info.nProgress = 10000;
    SetUnfinish(nullptr, 0);
    delete[] plans;
    return 0;
  }
  std::vector<CKRStockAnsFun0306> fills;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
    fills = m_business;
  }
  int merged = static_cast<int>(fills.size());
  // Fills are joined by code and then sorted by it, so that the single row found for a plan below
  // carries its whole filled quantity.
  if (merged > 0) {
    KrEtfMergeFillsByCode(fills.data(), merged);
    KrEtfSortFillRowsByCode(fills.data(), 0, merged - 1);
  }
  std::vector<CKRStockAnsFun0304> revoc;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_REVOC));
    revoc = m_revoc;
  }
  // Several cancellable orders may share a code: only whether one exists matters.
  std::sort(revoc.begin(), revoc.end(), [](const CKRStockAnsFun0304& a, const CKRStockAnsFun0304& b) {
    return KrEtfCompareText(a.szSecCode, b.szSecCode) < 0;
  });
  auto working = [&](const char* code) {
    return std::binary_search(revoc.begin(), revoc.end(), code,
                              [](const auto& x, const auto& y) { return KrEtfCompareText(Code(x), Code(y)) < 0; });
  };
  double total = 0, remaining = 0;
  for (int i = 0; i < count; ++i) {
    __KR_ETFStockPlan& p = plans[i].rec;
    const int at = merged > 0 ? KrEtfFindFillRowByCode(fills.data(), p.szCode, p.nSide, 0, merged - 1) : -1;
    if (at >= 0 && fills[at].cFillStatus == '0') {
      // The filled quantity is set and not added, so running this again over the same fills
      // changes nothing. If 1200 were filled on an order of 1000, the remainder is held at 0
      // instead of going negative.
      p.llFilledQty = fills[at].llFillQty;
      p.llRemainQty = p.llOrderQty > p.llFilledQty ? p.llOrderQty - p.llFilledQty : 0;
    }
    // A plan counts as idle unless it is still short and one of the cancellable orders has its
    // code.
    p.nIdle = 1;
    total += p.dAmount;
    // Prices are whole numbers in ten-thousandths. 500 shares left at 123400 make 500 * 123400 /
    // 10000 = 6170 in money, the scale of dAmount.
    remaining += static_cast<double>(p.llRemainQty) * static_cast<double>(p.llPrice) / 10000.0;
    if (p.llFilledQty < p.llOrderQty && working(p.szCode)) p.nIdle = 0;
  }
  int progress = 0;
  if (total > 0) {
    // The result is in hundredths of a percent: a total of 20000 with 5000 remaining gives 7500.
    // The clamp below keeps 10000 for the case where nothing remains, even if rounding would reach
    // it earlier. A total of 0 gives 0.
    progress = static_cast<int>(10000.0 * (total - remaining) / total);
    if (remaining > 0 && progress >= 10000) progress = 9999;
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
    // The lock was not held during the calculation, so the result is dropped if the stage or the
    // number of plans has changed since. Three fields are written back, which leaves the other
    // plan data as it now stands.
    if (GetStage() == stage && static_cast<int>(m_plans.size()) == count) {
      m_info.nProgress = progress;
      for (int i = 0; i < count; ++i) {
        m_plans[i].rec.llFilledQty = plans[i].rec.llFilledQty;
        m_plans[i].rec.llRemainQty = plans[i].rec.llRemainQty;
        m_plans[i].rec.nIdle = plans[i].rec.nIdle;
      }
    }
  }
  SetUnfinish(plans, count);
  delete[] plans;
  return 0;
}

// ---- operation log ----------------------------------------------------------------------------------
int CKRETFPosBase::AddLogRow(__KR_ETFTradeLog* rows, int& count, int capacity, int type, const char* category,
                             const char* text, char result) {
  // A refused row leaves count unchanged, so the rows before it can still be passed to AddLogRows.
  if (!rows) return -1;
  if (count >= capacity) return -2;
  rows[count] = MakeRow(m_info.llPosID, type, category, text, result);
  ++count;
  return 0;
}

int CKRETFPosBase::AddLog(int type, const char* category, const char* text, char result) {
  // Even a single row is an array from new[], because the queue owns its batches and FlushLog and
  // DiscardLog release them with delete[].
  __KR_ETFTradeLog* row = new (std::nothrow) __KR_ETFTradeLog[1];
  if (!row) return -1;
  row[0] = MakeRow(m_info.llPosID, type, category, text, result);
  // The time is taken inside the lock, so the order of rows matches their stamps. The queue lock
  // is entered while this one is held, here and in AddLogRows. Taking the two in the opposite
  // order elsewhere could deadlock.
  CKRCriticalLock logLock(Lock(KR_ETFLOCK_TRADELOG));
  KrEtfNow(row[0].nDate, row[0].nTime);
  if (type == 1) m_tradeLog.push_back(row[0]);
  CKRCriticalLock queueLock(Lock(KR_ETFLOCK_LOGQUEUE));
  m_logQueue.emplace_back(row, 1);
  return 0;
}

int CKRETFPosBase::AddLogRows(__KR_ETFTradeLog* rows, int count) {
  if (!rows) return -1;
  // The array belongs to this method from the call on, even for an empty batch, which it frees
  // itself. A caller must not release it on -1.
  if (count <= 0) {
    delete[] rows;
    return -1;
  }
  CKRCriticalLock logLock(Lock(KR_ETFLOCK_TRADELOG));
  int date, time;
  KrEtfNow(date, time);  // one stamp for the whole batch
  for (int i = 0; i < count; ++i) {
    rows[i].nDate = date;
    rows[i].nTime = time;
    if (rows[i].nType == 1) m_tradeLog.push_back(rows[i]);
  }
  CKRCriticalLock queueLock(Lock(KR_ETFLOCK_LOGQUEUE));
  m_logQueue.emplace_back(rows, count);
  return 0;
}

int CKRETFPosBase::FlushLog() {
  // The file is opened at the first flush, and the pointer is moved to its end so that a restarted
  // position continues its old log. If opening fails, the method returns before the queue is
  // taken, so the rows wait for the next try. A negative id opens no file, and its rows are just
  // freed.
  if (m_info.llPosID >= 0 && m_hLogFile == INVALID_HANDLE_VALUE) {
    m_hLogFile = CreateFileA(m_szLogPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hLogFile == INVALID_HANDLE_VALUE) return -1;
    SetFilePointer(m_hLogFile, 0, nullptr, FILE_END);
  }
  std::deque<std::pair<__KR_ETFTradeLog*, int>> batches;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_LOGQUEUE));
    // Swapping the queue out keeps the lock short: formatting and disk writing do not hold up
    // threads that are adding rows.
    batches.swap(m_logQueue);
  }
  std::string text;
  for (auto& b : batches) {
    for (int i = 0; i < b.second; ++i) text += KrEtfLogLine(b.first[i]);
    delete[] b.first;
  }
  if (!text.empty() && m_hLogFile != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(m_hLogFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  return 0;
}

int CKRETFPosBase::DiscardLog() {
  CKRCriticalLock lock(Lock(KR_ETFLOCK_LOGQUEUE));
  for (auto& b : m_logQueue) delete[] b.first;
  m_logQueue.clear();
  return 0;
}

// ---- quotes ---------------------------------------------------------------------------------------------
std::vector<char> CKRETFPosBase::QuoteCodes() {
  std::vector<char> codes;
  CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
  if (m_basket.empty()) return codes;
  // Each request row is 60 zeroed bytes with the code at 0 and the market at 56. The ETF itself is
  // added as the last row, so 50 stocks give 51 rows or 3060 bytes. An empty basket gives no rows
  // at all, not even the ETF's.
  codes.assign((m_basket.size() + 1) * 60, 0);
  for (size_t i = 0; i <= m_basket.size(); ++i) {
    char* row = &codes[i * 60];
    const bool etf = i == m_basket.size();
    KrEtfCopyText(row, 24, etf ? m_info.szEtfCode : m_basket[i].szCode);
    const int32_t market = etf ? m_info.nMarket : m_basket[i].nMarket;
    std::memcpy(row + 56, &market, 4);
  }
  return codes;
}

int CKRETFPosBase::SubscribeQuotes() {
  const int server = KrEtfQuoteServer();
  if (server == 0) return -1;
  std::vector<char> codes = QuoteCodes();
  if (codes.empty()) return -2;
  // The tag is allocated once and reused by later subscriptions until the destructor gives it
  // back.
  if (m_quoteTag == 0) {
    const int tag = AllocQuoteTag();
    if (tag > 0) m_quoteTag = static_cast<unsigned char>(tag);  // all 70 taken: sent with tag 0
  }
  __KR_ReqHead_Normal head{};
  head.nHeadSize = sizeof head;
  head.nServiceType = 1000000;
  head.nFunNo = 1101;
  head.cTag = static_cast<char>(m_quoteTag);
  head.nItemGroups = 1;
  head.nItemCount[0] = static_cast<int32_t>(codes.size() / 60);
  head.nItemSize[0] = 60;
  KrEtfNow(head.nDate, head.nTime);
  KR_Kit().RADorivuSendReqData(server, reinterpret_cast<char*>(&head), codes.data(), nullptr, nullptr, nullptr,
                               nullptr);
  return 0;
}

namespace {

// Owns the array the kit returns and frees it with delete[], so an object must not be copied. Find
// needs the rows sorted by kKrEtfKeySnapshot. RecalcBasket and PriceTradeSum sort them first,
// while CalcEtfOrder requests a single code.
struct Snapshots {
  char* rows = nullptr;
  int count = 0;
  ~Snapshots() { delete[] rows; }
  const KRMD_struStockSnapshot* Find(const char* code) const {
    const auto* s = reinterpret_cast<const KRMD_struStockSnapshot*>(rows);
    KrEtfKey k{};
    KrEtfCopyText(k.texts[0], sizeof k.texts[0], code);
    const int i = KrEtfFindRow(rows, sizeof *s, k, 0, count - 1, kKrEtfKeySnapshot);
    return i < 0 ? nullptr : s + i;
  }
};

int64_t LastOrClose(const KRMD_struStockSnapshot& s) {
  // The last price is 0 until there has been a trade, and the previous close then stands in for
  // it.
  return s.nLastPrice ? s.nLastPrice : s.nPreClose;
}

double BookValue(int64_t quantity, const KRMD_struStockSnapshot& s, int direction) {
  // Valuation uses this fixed setting, so the basket and ETF values do not move when the user
  // picks another price type. Price and percent are discarded. The amount is in ten-thousandths,
  // like quantity times price in the callers.
  static const __KR_ETFTradeType kBook = {0, 0, 0};
  int64_t price;
  int percent;
  double amount;
  KrEtfCalcOrderPrice(quantity, price, percent, amount, s, kBook, direction);
  return amount;
}

}  // namespace

int CKRETFPosBase::RecalcBasket(int forOrder) {
  const int server = KrEtfQuoteServer();
  // Stage 7 is the finished stage, whose figures stay as they were.
  if (server == 0 || GetStage() == 7) return 0;
  __KR_ETFPosInfo info;
  __KR_ETFPosTradeInfo trade;
  __KR_ETFTradeType setting;
  std::vector<__KR_ETFBasketStock> basket;
  {
    // Everything the calculation depends on is copied under one lock, so units, settings and rows
    // belong together. The rest runs on the copies.
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
    info = m_info;
    trade = m_tradeInfo;
    setting = m_tradeType;
    basket = m_basket;
  }
  if (basket.empty()) return 0;
  std::vector<char> codes = QuoteCodes();
  if (codes.empty()) return 0;
  Snapshots snaps;
  // When the kit reports an error or returns no rows, the last figures stay in place instead of
  // being overwritten with zeros.
  if (KR_Kit().RADorivuGetMaintianData(server, 1101, snaps.rows, snaps.count, 0, codes.data(),
                                       static_cast<int>(codes.size() / 60), static_cast<KR_ENUM_TICKDATA>(0)) != 0 ||
      snaps.count <= 0)
    return 0;
  KrEtfSortRows(snaps.rows, sizeof(KRMD_struStockSnapshot), 0, snaps.count - 1, kKrEtfKeySnapshot);
  std::vector<CKRStockAnsFun0302> hold;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_HOLD));
    hold = m_hold;
  }
  if (hold.size() > 1) KrEtfSortHoldings(hold.data(), 0, static_cast<int>(hold.size()) - 1);
  auto held = [&](const char* code) -> const CKRStockAnsFun0302* {
    const int i = hold.empty() ? -1 : KrEtfFindHolding(hold.data(), code, 0, static_cast<int>(hold.size()) - 1);
    return i < 0 ? nullptr : &hold[i];
  };

  int basketBuy = 0, basketSell = 0, etfBuy = 0, etfSell = 0;
  GetTradeSides(basketBuy, basketSell, etfBuy, etfSell);
  const __KR_ETFPosTradeInfo previous = trade;
  trade.dBasketValue = 0;
  trade.llBasketBuy = trade.llBasketSell = 0;
  trade.nUpLimit = trade.nDownLimit = trade.nNoQuote = 0;
  const int64_t units = info.nUnits;
  const int sellLot = KrEtfSellLot();
  // Once a call with forOrder 1 has stored its result, ordinary calls go on refreshing quotes,
  // holdings and values but leave the order quantities and prices as fixed then. Another call with
  // 1 sets them anew.
  const bool figures = forOrder == 1 || !m_nOrderFrozen;
  const bool fromUnits = IsSellFromUnits();
  double buyTotal = 0, sellTotal = 0;
  for (__KR_ETFBasketStock& r : basket) {
    const int64_t required = units * r.llUnitQty;
    const CKRStockAnsFun0302* h = held(r.szCode);
    r.llHeld = h ? h->llHolding : 0;
    r.llAvail = h ? h->llSellable : 0;
    r.llCreatable = h ? h->llCreateRedeem : 0;
    const KRMD_struStockSnapshot* s = snaps.Find(r.szCode);
    // Without a snapshot the row adds nothing to the totals and keeps its earlier order figures.
    // It is counted in nNoQuote together with the suspended ones.
    if (!s) {
      r.nQuoteState = KR_ETFQUOTE_NONE;
      r.llLast = 0;
      ++trade.nNoQuote;
      continue;
    }
    r.nQuoteState = KrEtfGetQuoteState(*s);
    if (r.nQuoteState == KR_ETFQUOTE_LIMITUP) ++trade.nUpLimit;
    if (r.nQuoteState == KR_ETFQUOTE_LIMITDOWN) ++trade.nDownLimit;
    if (r.nQuoteState == KR_ETFQUOTE_SUSPENDED) ++trade.nNoQuote;
    const char flag = r.cSubFlag;
    // The cash for these rows is already in info.dMustCash, which is added after the loop. Valuing
    // them here as well would count it twice.
    if (flag == '2' || flag == '4') continue;
    if (flag != '0' && flag != '1') {
      // Rows with any other flag enter both sides with their fixed cash amount, multiplied by
      // 10000 to match the price scale of the totals.
      buyTotal += units * r.dCashAmount * 10000;
      sellTotal += units * r.dCashAmount * 10000;
      continue;
    }
    const bool traded =
        r.nUnTrade != 1 && r.nQuoteState != KR_ETFQUOTE_SUSPENDED && r.nQuoteState != KR_ETFQUOTE_NONE &&
        !(info.nUpDown == 0 && (r.nQuoteState == KR_ETFQUOTE_LIMITUP || r.nQuoteState == KR_ETFQUOTE_LIMITDOWN));
    // The row's buy figures follow the basket buy side and its sell figures the basket sell side, as the
    // ETF's quantities follow the ETF sides: a side the position does not trade orders 0. The sell excess
    // is what the valued sell quantity misses of the required quantity, at the latest price: positive when
    // the holding falls short, negative when the sell lot raised the quantity past the required one.
    int64_t buyQty = 0, sellQty = 0, stockUsed = required, sellExcess = required;
    if (traded) {
      if (basketBuy) buyQty = KrEtfBuyQuantity(required, r.llCreatable, info.nUseStore == 1);
      // What is not bought is taken from stock and valued at the latest price. If 400 of 600
      // required are to be bought, stockUsed is 200. On the sell side, a sell quantity of 300 for
      // 250 required gives a sellExcess of -50, and one of 200 gives 50.
      stockUsed = required - buyQty;
      if (basketSell) sellQty = KrEtfSellQuantity(required, r.llAvail, sellLot);
      sellExcess = required - sellQty;
    }
    const int64_t px = LastOrClose(*s);
    r.llLast = s->nLastPrice;
    r.llPreClose = s->nPreClose;
    // This sum is in money and not in ten-thousandths: a price of 105000 with 200 shares per unit
    // and 3 units adds 10.5 * 600 = 6300.
    trade.dBasketValue += px / 10000.0 * static_cast<double>(r.llUnitQty) * static_cast<double>(units);
    // The test guards the division. A last price of 105000 against a close of 100000 gives 5.0
    // percent, and no trade yet gives 0.
    if (s->nPreClose) {
      r.dChange = s->nLastPrice ? (static_cast<double>(s->nLastPrice) - s->nPreClose) * 100.0 / s->nPreClose : 0;
    }
    if (figures) {
      double amount;
      r.llBuyQty = buyQty;
      KrEtfCalcOrderPrice(buyQty, r.llBuyPrice, r.nBuyPercent, amount, *s, setting, 1);
      r.nBuyPriceType = setting.nPriceType;
      r.nBuyFloat = setting.nFloat;
      r.llSellQty = sellQty;
      KrEtfCalcOrderPrice(sellQty, r.llSellPrice, r.nSellPercent, amount, *s, setting, 2);
      r.nSellPriceType = setting.nPriceType;
      r.nSellFloat = setting.nFloat;
    }
    int64_t valuedSell = sellQty;
    // For such positions the whole required quantity counts as sold at book prices, whatever
    // sellQty is, so no difference is left to value.
    if (fromUnits) {
      valuedSell = required;
      sellExcess = 0;
    }
    buyTotal += BookValue(buyQty, *s, 1) + static_cast<double>(stockUsed) * px;
    sellTotal += BookValue(valuedSell, *s, 2) + static_cast<double>(sellExcess) * px;
  }

  const int64_t shares = units * info.nMinUnit;
  // Money amounts are raised to the ten-thousandths scale here so they can be added to the totals
  // before these are divided by the number of ETF shares.
  const double cash = 10000.0 * info.dCashDiff + 10000.0 * info.dMustCash;
  if (basketBuy) trade.llBasketBuy = KrEtfPerShare(buyTotal + cash, shares, previous.llBasketBuy);
  if (basketSell) trade.llBasketSell = KrEtfPerShare(sellTotal + cash, shares, previous.llBasketSell);

  const CKRStockAnsFun0302* etfHeld = held(info.szEtfCode);
  trade.llEtfAvail = etfHeld ? etfHeld->llSellable : 0;
  trade.llEtfCreatable = etfHeld ? etfHeld->llCreateRedeem : 0;
  const int64_t etfBuyQty = etfBuy ? KrEtfBuyQuantity(shares, trade.llEtfCreatable, info.nUseStore == 1) : 0;
  // ETF shares that need not be bought still have a value. They enter llEtfBuy at the latest price
  // next to the book value of the bought part.
  const int64_t etfUsed = etfBuy ? shares - etfBuyQty : 0;
  const int64_t etfSellQty = etfSell ? shares : 0;
  const KRMD_struStockSnapshot* es = snaps.Find(info.szEtfCode);
  if (es) {
    trade.llEtfLast = es->nLastPrice;
    trade.nRefValue = es->nFundValue;
    trade.llEtfBuy = KrEtfPerShare(static_cast<double>(etfUsed) * LastOrClose(*es) + BookValue(etfBuyQty, *es, 1),
                                   shares, previous.llEtfBuy);
    trade.llEtfSell = KrEtfPerShare(BookValue(etfSellQty, *es, 2), shares, previous.llEtfSell);
  } else {
    trade.llEtfLast = 0;
    trade.nRefValue = 0;
    trade.llEtfBuy = trade.llEtfSell = 0;
  }

  // A setter that ran meanwhile wins: nothing is written over its change.
  CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
  if (std::strcmp(m_info.szEtfCode, info.szEtfCode) != 0 || m_info.nUnits != info.nUnits ||
      m_info.nUseStore != info.nUseStore || m_tradeType.nPriceType != setting.nPriceType ||
      m_tradeType.nFloat != setting.nFloat || m_basket.size() != basket.size())
    return 0;
  // The code is taken from the live record, so the assignment below does not replace it with the
  // copy made at the start.
  std::memcpy(trade.szEtfCode, m_tradeInfo.szEtfCode, sizeof trade.szEtfCode);
  m_tradeInfo = trade;
  for (size_t i = 0; i < basket.size(); ++i) {
    __KR_ETFBasketStock& to = m_basket[i];
    const __KR_ETFBasketStock& from = basket[i];
    // Just the calculated fields are copied back. nUnTrade is left out, so a flag switched during
    // the calculation is kept. Rows can be matched by index because the ETF code and the row count
    // were compared above.
    to.nQuoteState = from.nQuoteState;
    to.llLast = from.llLast;
    to.llPreClose = from.llPreClose;
    to.dChange = from.dChange;
    to.llHeld = from.llHeld;
    to.llAvail = from.llAvail;
    to.llCreatable = from.llCreatable;
    if (figures) {
      to.llBuyQty = from.llBuyQty;
      to.llBuyPrice = from.llBuyPrice;
      to.nBuyPercent = from.nBuyPercent;
      to.nBuyPriceType = from.nBuyPriceType;
      to.nBuyFloat = from.nBuyFloat;
      to.llSellQty = from.llSellQty;
      to.llSellPrice = from.llSellPrice;
      to.nSellPercent = from.nSellPercent;
      to.nSellPriceType = from.nSellPriceType;
      to.nSellFloat = from.nSellFloat;
    }
  }
  // Set here, after the results are stored, so that a call which returned early freezes nothing.
  if (forOrder == 1) m_nOrderFrozen = 1;
  return 0;
}

int CKRETFPosBase::CalcEtfOrder(const __KR_ETFTradeType* setting, const CKRStockReqFun0200& request,
                                OrderFigures* result) {
  if (!setting || !result) return -1;
  const int server = KrEtfQuoteServer();
  if (server == 0) return -2;
  // One request row in the layout of QuoteCodes. The rest of the buffer is zero, so it also serves
  // as the text key for the holdings and snapshot lookups below.
  char code[60] = {};
  KrEtfCopyText(code, 24, request.szSecCode);
  std::memcpy(code + 56, &request.nMarket, 4);
  Snapshots snaps;
  if (KR_Kit().RADorivuGetMaintianData(server, 1101, snaps.rows, snaps.count, 0, code, 1,
                                       static_cast<KR_ENUM_TICKDATA>(0)) != 0 ||
      snaps.count <= 0)
    return -2;
  std::vector<CKRStockAnsFun0302> hold;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_HOLD));
    hold = m_hold;
  }
  OrderFigures out{};
  if (!hold.empty()) {
    KrEtfSortHoldings(hold.data(), 0, static_cast<int>(hold.size()) - 1);
    const int i = KrEtfFindHolding(hold.data(), code, 0, static_cast<int>(hold.size()) - 1);
    if (i >= 0) {
      out.available = hold[i].llSellable;
      out.creatable = hold[i].llCreateRedeem;
    }
  }
  out.quantity = request.llQuantity;
  // A buy is reduced by what can already be used from stock if the position allows it, and a sell
  // is limited by the sellable holding and the lot. Any other trade type keeps the requested
  // quantity.
  if (request.nTradeType == 1) out.quantity = KrEtfBuyQuantity(out.quantity, out.creatable, m_info.nUseStore == 1);
  if (request.nTradeType == 2) out.quantity = KrEtfSellQuantity(out.quantity, out.available, KrEtfSellLot());
  const KRMD_struStockSnapshot* s = snaps.Find(code);
  if (!s) {
    // A missing quote is not an error: the call returns 0 with this state, a price of 0 and the
    // quantity already worked out. The caller has to look at quoteState before using the price.
    out.quoteState = KR_ETFQUOTE_NONE;
  } else {
    int percent;
    double amount;
    KrEtfCalcOrderPrice(out.quantity, out.price, percent, amount, *s, *setting, request.nTradeType);
    out.quoteState = KrEtfGetQuoteState(*s);
  }
  *result = out;
  return 0;
}

// ---- trade summary and completion -----------------------------------------------------------------------
void CKRETFPosBase::PriceTradeSum(int server) {
  // Reads and changes m_tradeSum without locking, so the caller must hold the trade-sum lock, as
  // UpdateTradeSum does.
  std::vector<char> codes;
  for (const __KR_ETFTradeSum& r : m_tradeSum) {
    if (!r.szCode[0] || (r.llOrdered == 0 && r.llRemaining == 0)) continue;
    codes.resize(codes.size() + 60, 0);
    // Taken after the resize, which may move the buffer and invalidate earlier row pointers.
    char* row = &codes[codes.size() - 60];
    KrEtfCopyText(row, 24, r.szCode);
    std::memcpy(row + 56, &r.nMarket, 4);
  }
  Snapshots snaps;
  if (!codes.empty() &&
      KR_Kit().RADorivuGetMaintianData(server, 1101, snaps.rows, snaps.count, 0, codes.data(),
                                       static_cast<int>(codes.size() / 60), static_cast<KR_ENUM_TICKDATA>(0)) == 0 &&
      snaps.count > 0) {
    KrEtfSortRows(snaps.rows, sizeof(KRMD_struStockSnapshot), 0, snaps.count - 1, kKrEtfKeySnapshot);
    for (__KR_ETFTradeSum& r : m_tradeSum) {
      if (!r.szCode[0] || (r.llOrdered == 0 && r.llRemaining == 0)) continue;
      const KRMD_struStockSnapshot* q = snaps.Find(r.szCode);
      // The last price is preferred, then the previous close. If neither is above 0 the row keeps
      // the price it had.
      if (q && q->nLastPrice > 0)
        r.llPrice = q->nLastPrice;
      else if (q && q->nPreClose > 0)
        r.llPrice = q->nPreClose;
    }
  }
}

int CKRETFPosBase::UpdateTradeSum(int last) {
  const int server = KrEtfQuoteServer();
  if (server == 0) return -1;
  if (m_nSumFlag == 0) return 0;
  // The final run switches the flag off first, so this pass still completes while later calls
  // return at the test above.
  if (last == 1) m_nSumFlag = 0;
  std::vector<CKRStockAnsFun0306> fills;
  {
    // The fills are copied and their lock released before the summary lock is taken, so the two
    // are not held together.
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
    fills = m_business;
  }
  if (fills.empty()) return 0;
  CKRCriticalLock lock(Lock(KR_ETFLOCK_TRADESUM));
  if (m_tradeSum.empty()) return 0;
  PriceTradeSum(server);
  std::vector<double> values(m_tradeSum.size(), 0);
  for (size_t i = 0; i < m_tradeSum.size(); ++i) {
    __KR_ETFTradeSum& r = m_tradeSum[i];
    if (!r.szCode[0]) continue;
    // A row without an unfilled part keeps its amount. The others are reset and recounted over all
    // fills, so repeated runs do not add the same fill twice.
    if (r.llUnfilled > 0) {
      r.dFilledAmount = 0;
      r.llFilled = 0;
      r.llUnfilled = r.llOrdered;
      for (const CKRStockAnsFun0306& f : fills) {
        if (f.nKind != r.nSide || f.cFillStatus != '0' || f.llFillQty <= 0 ||
            KrEtfCompareText(f.szSecCode, r.szCode) != 0)
          continue;
        // A fill counts up to the quantity still open. For 1000 ordered with fills of 600 at
        // 100000 and 500 at 101000, the first adds 6000 and leaves 400, and the second adds 400 *
        // 10.1 = 4040, so the amount is 10040.
        if (r.llUnfilled > f.llFillQty) {
          r.dFilledAmount += f.llFillPrice / 10000.0 * static_cast<double>(f.llFillQty);
          r.llFilled += f.llFillQty;
          r.llUnfilled -= f.llFillQty;
        } else {
          r.dFilledAmount += f.llFillPrice / 10000.0 * static_cast<double>(r.llUnfilled);
          r.llFilled += f.llFillQty;
          r.llUnfilled = 0;
          break;
        }
      }
    }
    // What has been filled counts at its real price and what is still open at the latest one, so
    // the value is an estimate that becomes exact as the fills arrive.
    values[i] = r.dFilledAmount + static_cast<double>(r.llRemaining + r.llUnfilled) * (r.llPrice / 10000.0);
  }
  // The last summary row forms one side of the trade, and all rows before it, plus their
  // substitute cash and the first row's cash, form the other. The first row's side then decides
  // which of the two was bought. The list is known not to be empty here.
  double a = m_tradeSum[0].dCash, b = 0;
  for (size_t i = 0; i + 1 < m_tradeSum.size(); ++i)
    if (m_tradeSum[i].szCode[0]) a += values[i] + m_tradeSum[i].dSubst;
  if (m_tradeSum.back().szCode[0]) b = values.back();
  // Widened before multiplying, since units times the minimum unit can exceed the range of int.
  const int64_t shares = static_cast<int64_t>(m_info.nUnits) * m_info.nMinUnit;
  auto perShare = [&](double v, int64_t previous) { return KrEtfPerShare(v * 10000.0, shares, previous); };
  if (m_tradeSum[0].nSide == 1) {
    m_info.llBuyValue = perShare(a, m_info.llBuyValue);
    // Profit is left unchanged while the selling side has no value, as the difference would
    // otherwise show the whole cost as a loss.
    if (b > 0) {
      m_info.llSellValue = perShare(b, m_info.llSellValue);
      m_info.dProfit = b - a;
    }
  } else {
    m_info.llBuyValue = perShare(b, m_info.llBuyValue);
    if (a > 0) {
      m_info.llSellValue = perShare(a, m_info.llSellValue);
      m_info.dProfit = a - b;
    }
  }
  return 0;
}

int CKRETFPosBase::CheckFinished() {
  int date, time;
  KrEtfNow(date, time);
  if (GetStage() == 7) {
    // Late order and fill rows are still accepted for ten minutes, or 600000 ms, after completion.
    // After that, or on a later date, the position is frozen and the refresh methods return at
    // once.
    if (!m_nFrozen && (date > m_info.nDoneDate || KrEtfDiffMillis(m_info.nDoneTime, time) > 600000)) m_nFrozen = 1;
    return 0;
  }
  if (!IsLegDone()) return 0;
  // The completion stamp is written before the stage changes, because the branch above measures
  // from it as soon as the stage is 7.
  m_info.nDoneDate = date;
  m_info.nDoneTime = time;
  SetStage(7);
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_UNFINISH));
    std::vector<__KR_ETFUnfinish>().swap(m_unfinish);
  }
  UpdateTradeSum(1);
  return 0;
}

// ---- position file ----------------------------------------------------------------------------------
int CKRETFPosBase::SavePosition() {
  // Held for the whole save, so two saves cannot overlap and an older image cannot replace a newer
  // one. The lists are copied one after another, each under its own lock, which keeps disk work
  // out of those locks.
  CKRCriticalLock fileLock(Lock(KR_ETFLOCK_FILE));
  KrEtfPositionImage im;
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BASKET));
    im.basket = m_basket;
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_ENTRUST));
    im.orders = m_entrust;
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_BUSINESS));
    im.fills = m_business;
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_TRADELOG));
    im.logs = m_tradeLog;
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_SENT));
    im.sent = m_sent;
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_PLAN));
    im.plans.reserve(m_plans.size());
    // Just the record part of a plan is saved, so TakeImage restores plans without their pieces.
    for (const KrEtfPlan& p : m_plans) im.plans.push_back(p.rec);
  }
  {
    CKRCriticalLock lock(Lock(KR_ETFLOCK_TRADESUM));
    im.sums = m_tradeSum;
  }
  im.info = m_info;
  im.tradeInfo = m_tradeInfo;
  std::memcpy(im.account, m_login.szAccount, sizeof im.account);
  im.tradeType = m_tradeType;
  im.exchange = m_exchange;
  im.sumFlag = m_nSumFlag;
  // Counted from the image and not from m_sent, because orders may be sent during the write and
  // must not be taken as saved.
  const int sentCount = static_cast<int>(im.sent.size());

  const std::vector<uint8_t> bytes = KrEtfWritePositionBytes(im);
  // The new file takes the old one's place whole: a write cut short leaves the last saved file as it was.
  if (!KrReplaceFile(m_szDataPath, bytes.data(), bytes.size())) return -1;
  m_nSavedSent = sentCount;
  return 0;
}

// No locks are taken, so this belongs before the worker starts and before other threads use the
// position.
void CKRETFPosBase::TakeImage(const KrEtfPositionImage& im) {
  m_info = im.info;
  m_tradeInfo = im.tradeInfo;
  std::memcpy(m_login.szAccount, im.account, sizeof im.account);
  m_tradeType = im.tradeType;
  m_basket = im.basket;
  m_entrust = im.orders;
  m_business = im.fills;
  m_tradeLog = im.logs;
  m_sent = im.sent;
  if (m_sent.size() > 1) KrEtfSortSentOrders(m_sent.data(), 0, static_cast<int>(m_sent.size()) - 1);
  m_plans.clear();
  for (const __KR_ETFStockPlan& p : im.plans) {
    KrEtfPlan plan;
    plan.rec = p;
    m_plans.push_back(plan);
  }
  m_exchange = im.exchange;
  m_tradeSum = im.sums;
  m_nSumFlag = im.sumFlag;
  m_nSavedSent = static_cast<int>(m_sent.size());
  // Worked out again from the loaded basket, as the image does not carry it.
  m_nCrossMarket = KrEtfCrossMarket(m_info, m_basket.data(), static_cast<int>(m_basket.size()));
}

// ---- worker -----------------------------------------------------------------------------------------
void CKRETFPosBase::CopyInfo(__KR_ETFPosInfo& out) {
  CKRCriticalLock lock(m_locks[KR_ETFLOCK_INFO]);
  out = m_info;
}

int CKRETFPosBase::StepWait() {
  // The counter moves before the wait, so it counts steps reached and not waits completed.
  // StopPositionThread signals the event, which ends the wait early.
  m_nSteps.fetch_add(1);
  if (m_hStepEvent) WaitForSingleObject(m_hStepEvent, m_dwStepWait);
  return 0;
}

DWORD WINAPI CKRETFPosBase::WorkerProc(void* self) {
  CKRETFPosBase* p = static_cast<CKRETFPosBase*>(self);
  // Comparing and exchanging 0 with 0 changes nothing and serves as an atomic read. The flag is
  // looked at between cycles, so a stop takes effect once the current RunCycle returns.
  while (InterlockedCompareExchange(&p->m_nStop, 0, 0) == 0) {
    p->RunCycle();
    p->m_nCycles.fetch_add(1);
  }
  return 0;
}

int CKRETFPosBase::StartPositionThread() {
  if (m_hThread) return 0;
  // Cleared before the thread is created, or a restarted worker would see the earlier stop and
  // exit at once.
  InterlockedExchange(&m_nStop, 0);
  // Manual reset keeps the event signalled after a stop, so every remaining StepWait of the
  // running cycle returns at once and not just the first. That is also why it is reset explicitly
  // before a start.
  if (!m_hStepEvent) m_hStepEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!m_hStepEvent) return -2;
  ResetEvent(m_hStepEvent);
  m_hThread = CreateThread(nullptr, 0, WorkerProc, this, 0, nullptr);
  return m_hThread ? 0 : -3;
}

int CKRETFPosBase::StopPositionThread() {
  // The flag is set before the event, so a worker woken by the event finds it when it next tests.
  // Repeated calls are harmless, as closed handles are set to null. The worker itself must not
  // call this, since it would wait ten seconds for its own end.
  InterlockedExchange(&m_nStop, 1);
  if (m_hStepEvent) SetEvent(m_hStepEvent);
  int result = 0;
  if (m_hThread) {
    if (WaitForSingleObject(m_hThread, 10000) != WAIT_OBJECT_0) {
      KR_ADD_ERROR_LOGF(0, 6, "StopPositionThread", __LINE__, "头寸%lld的线程未在10秒内结束",
                    static_cast<long long>(m_info.llPosID));
      result = -1;
    }
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  if (m_hStepEvent) {
    CloseHandle(m_hStepEvent);
    m_hStepEvent = nullptr;
  }
  return result;
}
