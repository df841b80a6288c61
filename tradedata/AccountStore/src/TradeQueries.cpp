// The kept trade queries: request rows, poll rules, answers, change tests and copy-out.
#include "KrAfx.h"

#include "TradeQueries.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "KrAnsPack.h"
#include "ToolBox.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

// A query description with its compared fields (fills: their duplicate key).
KR_QueryDesc KR_WithFields(KR_QueryDesc desc) {
  // The field list is looked up by function number when a query is constructed, so the constant
  // descriptions below need not name it.
  desc.compared = KR_QueryFields(desc.funNo);
  return desc;
}

// Length of the account part at the head of a request row. A zeroed int follows at 220, so a
// query's own fields start at 224; the shortest request rows here are 225 bytes.
const int kAccountBlock = 220;
const int kFastMs = 250;
// Top of the growing poll interval. With the base class's step of 250, a query starting at 250
// reaches it after 19 sends, one starting at 3000 after 8.
const int kGrowingTopMs = 5000;
const int kSelfCalcMs = 300000;
// Without this limit a request whose answer is lost would stay pending and hold back every later
// regular poll of its query.
const ULONGLONG kStalePendingMs = 10000;
// The mode AddWindow passes to OnPoll when a window subscribes; the two values must stay equal.
const int kSubscribeMode = 10000;

// function, request row, answer row, rule, start, after a send, local calculation kind, looks at the
// fast-poll flag, pending pack id required, an answer without rows keeps the rows
const KR_QueryDesc kOptionFills = {140306, 353, 424, KR_POLL_FAST, 250, 0, 0, false, true, false};
const KR_QueryDesc kOptionCancel = {140304, 353, 464, KR_POLL_FIXED, 250, 0, 0, true, true, false};
const KR_QueryDesc kOptionOrders = {140303, 353, 464, KR_POLL_FORCED, 250, 15000, 0, false, true, false};
const KR_QueryDesc kOptionContracts = {140122, 314, 285, KR_POLL_ONCE, 250, 0, 0, true, true, false};
const KR_QueryDesc kOptionHisHold = {140505, 306, 311, KR_POLL_ONCE, 250, 15000, 0, true, true, false};
const KR_QueryDesc kOptionHold = {140302, 306, 359, KR_POLL_GROWING, 3000, 0, KRZIVERAV_OPTION, true, false, false};
// The last flag matters for this query: an answer without rows returns before the kept rows are
// touched, so the funds shown do not vanish.
const KR_QueryDesc kOptionFunds = {140301, 225, 138, KR_POLL_SETTLE, 250, 5000, 0, false, false, true};
const KR_QueryDesc kStockFills = {110306, 337, 342, KR_POLL_FAST, 250, 0, 0, false, true, false};
const KR_QueryDesc kStockCancel = {110304, 337, 318, KR_POLL_FIXED, 250, 0, 0, true, true, false};
const KR_QueryDesc kStockOrders = {110303, 337, 318, KR_POLL_FORCED, 15000, 15000, KRZIVERAV_STOCK, false, false, false};
const KR_QueryDesc kStockHold = {110302, 313, 237, KR_POLL_GROWING, 250, 0, KRZIVERAV_STOCK, true, false, false};
const KR_QueryDesc kStockFunds = {110301, 225, 98, KR_POLL_SETTLE, 5000, 5000, 0, false, true, false};
const KR_QueryDesc kLoan = {120301, 297, 100, KR_POLL_FIXED, 250, 10000, 0, true, true, false};
const KR_QueryDesc kCredit = {120302, 225, 169, KR_POLL_SETTLE, 6000, 15000, 0, false, true, false};

// ---- the contract table -------------------------------------------------------------------------
std::mutex& TableLock() {
  // The mutex and the table are heap objects that are not destroyed, so they remain usable while
  // other statics are torn down at exit.
  static std::mutex* m = new std::mutex();
  return *m;
}
// The caller must hold TableLock() for as long as it uses the returned reference or an iterator
// into it.
std::map<std::string, std::vector<char>>& Table() {
  static auto* t = new std::map<std::string, std::vector<char>>();
  return *t;
}

// Market 12 gives the prefix SH, any other value SZ: market 12 with number 10001234 becomes
// SH10001234. The number ends at its first zero byte, or takes the whole field if it has none.
// Storing and looking up both go through here, so a change to the key applies to both.
std::string ContractKey(int market, const char* number, int size) {
  const void* z = std::memchr(number, 0, static_cast<size_t>(size));
  const size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - number) : static_cast<size_t>(size);
  return std::string(market == 12 ? "SH" : "SZ") + std::string(number, n);
}

size_t TextLen(const char* p, size_t size) {
  const void* z = std::memchr(p, 0, size);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - p) : size;
}

// Copies a bounded text into a fixed field, terminated.
void PutText(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  // One byte is held back for the terminator, which the memset below supplies, so dstSize must be
  // at least 1.
  const size_t n = std::min(TextLen(src, srcSize), dstSize - 1);
  std::memset(dst, 0, dstSize);
  std::memcpy(dst, src, n);
}

// Copied bytewise because an offset in a row need not be aligned for an int.
void SetInt32(char* row, int at, int32_t v) { std::memcpy(row + at, &v, sizeof v); }

}  // namespace

// The row must have sizeof(CKROptionAnsFun0122) readable bytes. A second row with the same key
// replaces the first, so repeated answers do not grow the table.
void KR_ContractTablePut(const char* row) {
  if (!row) return;
  CKROptionAnsFun0122 c;
  std::memcpy(&c, row, sizeof c);
  std::lock_guard<std::mutex> lock(TableLock());
  Table()[ContractKey(c.nLeading, c.szContractCode, sizeof c.szContractCode)].assign(row, row + sizeof c);
}

int KR_ContractTableCount() {
  std::lock_guard<std::mutex> lock(TableLock());
  return static_cast<int>(Table().size());
}

// An empty table is also what makes StillWanted() of the contract query true, so clearing it
// causes the contracts to be asked for again.
void KR_ContractTableClear() {
  std::lock_guard<std::mutex> lock(TableLock());
  Table().clear();
}

// Repairs order rows in place from the contract table. A name of five bytes or fewer counts as
// missing; with orUnderlyingEmpty a row without its underlying code is repaired too. Rows must lie
// sizeof(CKROptionAnsFun0303) apart. OnAnswer calls this holding m_csRows, so the order is
// m_csRows first, then the table lock; taking them the other way round elsewhere could deadlock.
void FillContractNames(char* rows, int count, bool orUnderlyingEmpty) {
  if (!rows || count <= 0) return;
  std::lock_guard<std::mutex> lock(TableLock());
  for (int i = 0; i < count; ++i) {
    CKROptionAnsFun0303* r = reinterpret_cast<CKROptionAnsFun0303*>(rows + static_cast<size_t>(i) * sizeof(CKROptionAnsFun0303));
    const bool shortName = TextLen(r->szContractName, sizeof r->szContractName) <= 5;
    const bool noUnderlying = r->szSecCode[0] == 0;
    if (!shortName && !(orUnderlyingEmpty && noUnderlying)) continue;
    int32_t market;
    std::memcpy(&market, &r->nMarket, sizeof market);
    auto it = Table().find(ContractKey(market, r->szContractCode, sizeof r->szContractCode));
    // A contract not in the table leaves the row as the server sent it; a later answer gets
    // another try once the contracts have arrived.
    if (it == Table().end()) continue;
    const CKROptionAnsFun0122* c = reinterpret_cast<const CKROptionAnsFun0122*>(it->second.data());
    PutText(r->szContractName, sizeof r->szContractName, c->szContractName, sizeof c->szContractName);
    PutText(r->szSecCode, sizeof r->szSecCode, c->szSecCode, sizeof c->szSecCode);
  }
}

// ---------------------------------------------------------------------------------------------
// The shared body
// ---------------------------------------------------------------------------------------------
CKR_DCTMQuery::CKR_DCTMQuery(const KR_QueryDesc& desc)
    : CKR_TradeMaintian(desc.funNo), m_desc(KR_WithFields(desc)), m_body(static_cast<size_t>(desc.reqRowSize)), m_nCount(0),
      m_bHasRows(false), m_nLastSendResult(-1), m_bFailureTold(false) {
  // Replaces the base class's 250 ms start with the query's own.
  m_nPollInterval = desc.startMs;
}

CKR_DCTMQuery::~CKR_DCTMQuery() {}

// The order matters: the row is cleared first so nothing of the last request remains, then the
// account block goes in, and FillRequest comes last so that a query can set its fields over the
// zeros.
void CKR_DCTMQuery::BuildReqBody() {
  std::fill(m_body.begin(), m_body.end(), 0);
  std::memcpy(m_body.data(), m_accountBlock, kAccountBlock);
  SetInt32(m_body.data(), kAccountBlock, 0);
  FillRequest(m_body.data());
}

// The ceiling shortens the wait without changing the stored interval. With a last poll at 10000,
// an interval of 5000 and a ceiling of 3000, the query is due at 13000. A ceiling of 0 or less has
// no effect, and a last poll later than now is not due.
bool CKR_DCTMQuery::Due(ULONGLONG now) const {
  const long long d = static_cast<long long>(now) - static_cast<long long>(m_nLastPoll);
  int interval = m_nPollInterval;
  const int ceiling = KR_GetPollCeilingMs();
  if (ceiling > 0 && interval > ceiling) interval = ceiling;
  return d >= 0 && d >= interval;
}

// One time, that of the last send, stands for all pending ids, and they are dropped together. An
// answer arriving after that is no longer recognised by AcceptHead, so a query that requires a
// pending id ignores it.
void CKR_DCTMQuery::DropStalePending(ULONGLONG now) {
  const long long d = static_cast<long long>(now) - static_cast<long long>(m_nLastSend);
  if (d < 0 || d < static_cast<long long>(kStalePendingMs)) return;
  CKRCriticalLock lock(m_csPending);
  m_pending.clear();
}

bool CKR_DCTMQuery::HasPending() {
  CKRCriticalLock lock(m_csPending);
  return !m_pending.empty();
}

int CKR_DCTMQuery::PendingCount() {
  CKRCriticalLock lock(m_csPending);
  return static_cast<int>(m_pending.size());
}

// True once an answer has been stored, even one without rows, which RowCount() alone cannot tell
// from no answer.
bool CKR_DCTMQuery::Answered() {
  CKRCriticalLock lock(m_csRows);
  return m_bHasRows;
}

int CKR_DCTMQuery::RowCount() {
  CKRCriticalLock lock(m_csRows);
  return m_nCount;
}

// One turn of the query: age the pending ids, settle the interval, decide by the rule whether to
// send, send, and for a subscription notify the windows. Nothing is sent before Bind has supplied
// a link.
void CKR_DCTMQuery::OnPoll(int mode) {
  const ULONGLONG now = KRComBaseTool_GetTickMs();
  DropStalePending(now);
  // The fills query raises the flag when new fills arrive and lowers it here on its next poll.
  // Queries that look at the flag and are polled in between drop to the fast interval, since a
  // fill also changes orders and holdings.
  if (m_desc.rule == KR_POLL_FAST) {
    m_nPollInterval = kFastMs;
    KR_SetFastPollFlag(0);
  } else if (m_desc.seesFastFlag && KR_GetFastPollFlag()) {
    m_nPollInterval = kFastMs;
  }
  bool send = false;
  if (m_pLink) {
    const bool due = Due(now);
    const bool pending = HasPending();
    switch (m_desc.rule) {
      case KR_POLL_SETTLE: {
        bool empty;
        {
          CKRCriticalLock lock(m_csRows);
          empty = !m_bHasRows;
        }
        // Until a first answer is stored the interval is not waited for, but there is still only
        // one request in flight at a time.
        send = !pending && (due || empty);
        break;
      }
      // A subscription sends even while an answer is outstanding, which is why m_pending is a list
      // and not a single id.
      case KR_POLL_FORCED: send = (due && !pending) || mode == kSubscribeMode; break;
      case KR_POLL_ONCE:
        // Needs a bound login and stops for good once StillWanted() says no, whatever the
        // interval.
        send = due && !pending && (m_pStockLogin || m_pOptionLogin) && StillWanted();
        break;
      default: send = due && !pending; break;
    }
  }
  if (send) {
    BuildReqBody();
    // The head is built anew for each send. The pack id goes in as 0 and is read back after Send
    // as the id to wait for.
    std::memset(&m_reqHead, 0, sizeof m_reqHead);
    m_reqHead.nHeadSize = sizeof m_reqHead;
    m_reqHead.nServiceType = KR_SERVICE_TRADE;
    m_reqHead.nFunNo = m_nFunNo;
    m_reqHead.nItemGroups = 1;
    m_reqHead.nItemCount[0] = 1;
    m_reqHead.nItemSize[0] = m_desc.reqRowSize;
    m_reqHead.nAnsMsg = m_nServerId;
    m_reqHead.nWnd = 0;
    m_reqHead.nPackId = 0;
    m_reqHead.nReqClass = m_nReqMarker;
    m_nLastSendResult = -1;
    const __int64 r = m_pLink->Send(&m_reqHead, m_body.data(), 1);
    m_nLastSendResult = r;
    // Only an accepted send moves the poll time and the interval. After a refused one the query is
    // still due, so the next turn tries again at once.
    if (r > 0) {
      MarkSent(KRComBaseTool_GetTickMs());
      {
        CKRCriticalLock lock(m_csPending);
        m_pending.push_back(m_reqHead.nPackId);
      }
      m_nLastPoll = now;
      AfterSend();
    }
  }
  // Sent or not, the windows are told now, so a new subscriber can fetch rows that are already
  // kept instead of waiting for the next change.
  if (mode == kSubscribeMode) NotifyWindows();
}

// Chooses the wait before the next poll. Where the holdings or orders are calculated locally, the
// server is asked only every five minutes, unless the poll ceiling or the fast flag shortens that.
void CKR_DCTMQuery::AfterSend() {
  const bool selfCalc = m_desc.selfCalcKind && KR_GetSelfCalcSwitch(m_desc.selfCalcKind);
  switch (m_desc.rule) {
    // The limit is tested before the step is added: 4750 becomes 5000, and 5000 stays.
    case KR_POLL_GROWING:
      if (selfCalc) m_nPollInterval = kSelfCalcMs;
      else if (m_nPollInterval < kGrowingTopMs) m_nPollInterval = m_nPollInterval + m_nIntervalStep;
      break;
    case KR_POLL_FORCED: m_nPollInterval = selfCalc ? kSelfCalcMs : m_desc.afterSendMs; break;
    case KR_POLL_FAST: m_nPollInterval = kFastMs; break;
    default:
      // A query with 0 here keeps the interval it has: cancellable orders stay at 250 ms, while
      // the loan query goes from 250 to 10000 after its first send.
      if (m_desc.afterSendMs > 0) m_nPollInterval = m_desc.afterSendMs;
      break;
  }
}

// The head is kept whether or not the id is known, and before any notice, because NotifyWindows
// posts a copy of m_ansHead. The id is erased on a match, so a repeated answer returns false.
bool CKR_DCTMQuery::AcceptHead(const __KR_AnsHead_Normal* head) {
  std::memcpy(&m_ansHead, head, sizeof m_ansHead);
  const __int64 id = head->nPackId;
  CKRCriticalLock lock(m_csPending);
  auto it = std::find(m_pending.begin(), m_pending.end(), id);
  if (it == m_pending.end()) return false;
  m_pending.erase(it);
  return true;
}

// Returns true for every failed answer but notifies only for the first of a run; a success ends
// the run. Results 5, 5, 0, 5 give notices for the first and the last. Without this a failing
// query polled at 250 ms would flood its windows.
bool CKR_DCTMQuery::TellFailureOnce(const __KR_AnsHead_Normal* head) {
  if (head->nResult == 0) {
    m_bFailureTold = false;
    return false;
  }
  if (!m_bFailureTold) {
    m_bFailureTold = true;
    NotifyWindows();  // the kept head is the error's: the window reads its code and text
  }
  return true;
}

// Replaces all kept rows with those of the answer and notifies only if a compared field changed.
// Fills, past holdings and contracts have their own versions.
void CKR_DCTMQuery::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal* head = pack->pHead;
  const bool wasPending = AcceptHead(head);
  // Holdings, stock orders and option funds do not require a pending id, so they also take an
  // answer that comes after its id was dropped.
  if (m_desc.pendingRequired && !wasPending) return;
  // An error answer keeps the rows: a transient server error does not empty a window.
  if (TellFailureOnce(head)) return;
  int n = head->nItemCount[0];
  const char* in = pack->pItems[0];
  if (n < 0 || !in) n = 0;
  if (m_desc.needsRows && n < 1) return;
  const int inSize = head->nItemSize[0];
  const int rowSize = m_desc.rowSize;
  // Rows are stepped by the sender's size but copied up to ours: with 300 bytes sent and 237 kept,
  // each row loses its last 63; a shorter row is padded with zeros. A negative size copies
  // nothing.
  const size_t copy = static_cast<size_t>(std::max(0, std::min(inSize, rowSize)));
  CKRCriticalLock lock(m_csRows);
  m_rows.assign(static_cast<size_t>(n) * rowSize, 0);
  for (int i = 0; i < n && copy > 0; ++i)
    std::memcpy(m_rows.data() + static_cast<size_t>(i) * rowSize, in + static_cast<size_t>(i) * inSize, copy);
  m_nCount = n;
  m_bHasRows = true;
  // Names are filled in before the comparison, so the change test and the later copy-out work on
  // the same rows.
  BeforeChangeTest(m_rows.empty() ? nullptr : m_rows.data(), n);
  if (m_desc.compared.count && m_snapshot.Changed(m_rows.data(), n, rowSize, m_desc.compared)) NotifyWindows();
}

// The buffer belongs to the caller and must be null or come from new char[], because one that is
// too small is deleted here and replaced. Three rows of 98 bytes need 294: with bufLen 256 the
// caller gets a new buffer of 304. bufLen is not updated, so the caller must size the data by the
// row count. clearReused wipes the tail an earlier, longer result may have left.
void CKR_DCTMQuery::CopyOut(const char* rows, int count, int rowSize, char*& buf, int bufLen, bool clearReused) {
  const size_t bytes = static_cast<size_t>(count) * rowSize;
  if (buf && bufLen >= 0 && bytes <= static_cast<size_t>(bufLen)) {
    if (clearReused) std::memset(buf, 0, static_cast<size_t>(bufLen));
  } else {
    delete[] buf;
    buf = new char[bytes + 10]();
  }
  std::memcpy(buf, rows, bytes);
}

int CKR_DCTMQuery::GetAnsData(__KR_AnsHead_Normal* head, int, char*& buf, int& n, int bufLen) {
  // Copied before the row test, so a window told of a failure can read its code even when there
  // are no rows. In that case n is left as it was, unlike in GetMaintainData, which sets it to 0.
  if (head) std::memcpy(head, &m_ansHead, sizeof m_ansHead);
  CKRCriticalLock lock(m_csRows);
  if (m_nCount <= 0) return -1;
  n = m_nCount;
  CopyOut(m_rows.data(), m_nCount, m_desc.rowSize, buf, bufLen, true);
  return 0;
}

int CKR_DCTMQuery::GetMaintainData(char*& buf, int& n, int bufLen) {
  CKRCriticalLock lock(m_csRows);
  if (m_nCount <= 0) {
    n = 0;
    return -1;
  }
  n = m_nCount;
  CopyOut(m_rows.data(), m_nCount, m_desc.rowSize, buf, bufLen, true);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Fills
// ---------------------------------------------------------------------------------------------
namespace {
unsigned short Today() {
  SYSTEMTIME t;
  KRComBaseTool_GetLocalTime(&t);
  return t.wDay;
}
}  // namespace

// The offsets let one class serve both the option and the stock row layouts. The position starts
// empty, so the first request asks from the beginning of the day.
CKR_DCTMFillQuery::CKR_DCTMFillQuery(const KR_QueryDesc& desc, int dirAt, int posReqAt, int posAnsAt,
                                     bool keepOnLocal, const KR_RowFields& key)
    : CKR_DCTMQuery(desc), m_dirAt(dirAt), m_posReqAt(posReqAt), m_posAnsAt(posAnsAt), m_keepOnLocal(keepOnLocal),
      m_key(key), m_day(Today()) {
  std::memset(m_position, 0, sizeof m_position);
}

void CKR_DCTMFillQuery::FillRequest(char* row) {
  row[m_dirAt] = KR_QUERY_DIR_AFTER;
  const unsigned short day = Today();
  if (day != m_day) {  // a new trading day asks for every fill again
    std::memset(m_position, 0, sizeof m_position);
    m_day = day;
  }
  std::memcpy(row + m_posReqAt, m_position, sizeof m_position);
}

std::string CKR_DCTMFillQuery::Position() {
  return std::string(m_position, TextLen(m_position, sizeof m_position));
}

// Fills are added to, not replaced: each request asks for what follows the last known position,
// and the answer is merged into m_book. A pending id is required, and the row size must match
// exactly because position and key are read at fixed offsets.
void CKR_DCTMFillQuery::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  const __KR_AnsHead_Normal* head = pack->pHead;
  if (!AcceptHead(head)) return;
  TellFailureOnce(head);
  const int n = head->nItemCount[0];
  const char* in = pack->pItems[0];
  if (n <= 0 || !in || head->nItemSize[0] != m_desc.rowSize) return;
  const int rowSize = m_desc.rowSize;
  // The last row's position is where the next request continues. With 3 rows of 342 bytes that row
  // starts at 684.
  const char* lastPos = in + static_cast<size_t>(n - 1) * rowSize + m_posAnsAt;
  // A fill with the local prefix carries no position the server could continue from, so it must
  // not be stored as one. Either the last server position is kept, or it is cleared and Merge has
  // to recognise by key the fills already held.
  const bool local = std::strncmp(lastPos, KR_LOCAL_FILL_POSITION_PREFIX, 5) == 0;
  if (!local) {
    std::memcpy(m_position, lastPos, sizeof m_position);
  } else if (!m_keepOnLocal) {
    std::memset(m_position, 0, sizeof m_position);  // the next request asks for the whole day again
  }
  int appended;
  {
    CKRCriticalLock lock(m_csRows);
    appended = m_book.Merge(in, n, rowSize, m_key);
    m_nCount = m_book.Count();
    m_bHasRows = true;
  }
  // An answer that brings nothing new leaves the flag alone and wakes no window.
  if (appended > 0) {
    m_nPollInterval = kFastMs;
    KR_SetFastPollFlag(1);
    NotifyWindows();
  }
}

int CKR_DCTMFillQuery::GetAnsData(__KR_AnsHead_Normal* head, int, char*& buf, int& n, int bufLen) {
  if (head) std::memcpy(head, &m_ansHead, sizeof m_ansHead);
  CKRCriticalLock lock(m_csRows);
  if (m_book.Count() <= 0) return -1;
  n = m_book.Count();
  // Fills are read from m_book; m_rows, which the shared version copies, is not filled by this
  // class.
  CopyOut(m_book.Rows(), n, m_desc.rowSize, buf, bufLen, true);
  return 0;
}

int CKR_DCTMFillQuery::GetMaintainData(char*& buf, int& n, int bufLen) {
  CKRCriticalLock lock(m_csRows);
  if (m_book.Count() <= 0) {
    n = 0;
    return -1;
  }
  n = m_book.Count();
  CopyOut(m_book.Rows(), n, m_desc.rowSize, buf, bufLen, true);
  return 0;
}

// Keeps the last server position when the newest fill is a local one, while the stock query below
// goes back to an empty position.
CKR_DCTMOptionBusByPos::CKR_DCTMOptionBusByPos()
    : CKR_DCTMFillQuery(kOptionFills, offsetof(CKROptionReqFun0303, cDirection),
                        offsetof(CKROptionReqFun0303, szPosition), offsetof(CKROptionAnsFun0306, szPosition), true,
                        KR_QueryFields(140306)) {}

CKR_DCTMStockBusByPos::CKR_DCTMStockBusByPos()
    : CKR_DCTMFillQuery(kStockFills, offsetof(CKRStockReqFun0303, cDirection), offsetof(CKRStockReqFun0303, szPosition),
                        offsetof(CKRStockAnsFun0306, szPosition), false, KR_QueryFields(110306)) {}

// ---------------------------------------------------------------------------------------------
// Option account
// ---------------------------------------------------------------------------------------------
CKR_DCTMOptionCancel::CKR_DCTMOptionCancel() : CKR_DCTMQuery(kOptionCancel) {}
void CKR_DCTMOptionCancel::FillRequest(char* row) { row[offsetof(CKROptionReqFun0303, cDirection)] = KR_QUERY_DIR_ALL; }
void CKR_DCTMOptionCancel::BeforeChangeTest(char* rows, int count) { FillContractNames(rows, count, false); }

CKR_DCTMOptionEntrust::CKR_DCTMOptionEntrust() : CKR_DCTMQuery(kOptionOrders) {}
void CKR_DCTMOptionEntrust::FillRequest(char* row) { row[offsetof(CKROptionReqFun0303, cDirection)] = KR_QUERY_DIR_ALL; }
// Orders are also repaired when only the underlying code is missing; the cancellable orders above
// look at the name alone.
void CKR_DCTMOptionEntrust::BeforeChangeTest(char* rows, int count) { FillContractNames(rows, count, true); }

CKR_DCTMOptionHold::CKR_DCTMOptionHold() : CKR_DCTMQuery(kOptionHold) {}
void CKR_DCTMOptionHold::FillRequest(char* row) { row[offsetof(CKROptionReqFun0302, cDirection)] = KR_QUERY_DIR_ALL; }

CKR_DCTMOptionAccountInfo::CKR_DCTMOptionAccountInfo() : CKR_DCTMQuery(kOptionFunds) {}
// The option funds request uses the stock request layout; both descriptions give it 225 bytes. The
// currency is the character '0', not a zero byte.
void CKR_DCTMOptionAccountInfo::FillRequest(char* row) {
  SetInt32(row, offsetof(CKRStockReqFun0301, nQueryMode), 5);
  row[offsetof(CKRStockReqFun0301, cCurrency)] = '0';
}

CKR_DCTMOptionHisHold::CKR_DCTMOptionHisHold() : CKR_DCTMQuery(kOptionHisHold), m_bAnswered(false) {}
void CKR_DCTMOptionHisHold::FillRequest(char* row) { row[offsetof(CKROptionReqFun0302, cDirection)] = KR_QUERY_DIR_ALL; }

// Stores the rows without a change test or a notice, so windows see them only when they fetch. A
// failed answer leaves the rows alone, though its head has already been kept.
void CKR_DCTMOptionHisHold::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead || !AcceptHead(pack->pHead)) return;
  const __KR_AnsHead_Normal* head = pack->pHead;
  if (head->nResult != 0) return;
  int n = head->nItemCount[0];
  if (n < 0 || !pack->pItems[0]) n = 0;
  const size_t copy = static_cast<size_t>(std::max(0, std::min<int>(head->nItemSize[0], m_desc.rowSize)));
  CKRCriticalLock lock(m_csRows);
  // Set for an answer without rows too: having no past holdings is a complete answer.
  m_bAnswered = true;
  m_rows.assign(static_cast<size_t>(n) * m_desc.rowSize, 0);
  for (int i = 0; i < n && copy; ++i)
    std::memcpy(m_rows.data() + static_cast<size_t>(i) * m_desc.rowSize,
                pack->pItems[0] + static_cast<size_t>(i) * head->nItemSize[0], copy);
  m_nCount = n;
  m_bHasRows = true;
}

// An empty result is a success here: it returns 0 with n at 0 and a zeroed buffer, where the
// shared version returns -1. bufLen must therefore be the true size of buf.
int CKR_DCTMOptionHisHold::GetAnsData(__KR_AnsHead_Normal* head, int, char*& buf, int& n, int bufLen) {
  if (head) std::memcpy(head, &m_ansHead, sizeof m_ansHead);
  CKRCriticalLock lock(m_csRows);
  n = m_nCount;
  if (m_nCount > 0) CopyOut(m_rows.data(), m_nCount, m_desc.rowSize, buf, bufLen, false);
  else if (buf && bufLen > 0) std::memset(buf, 0, static_cast<size_t>(bufLen));
  return 0;
}

int CKR_DCTMOptionHisHold::GetMaintainData(char*& buf, int& n, int bufLen) {
  CKRCriticalLock lock(m_csRows);
  n = m_nCount;
  if (m_nCount > 0) CopyOut(m_rows.data(), m_nCount, m_desc.rowSize, buf, bufLen, false);
  return 0;
}

// The contract table is shared by the whole process, so constructing this query empties it for the
// other users as well, until the next answer fills it.
CKR_DCTMOptionContract::CKR_DCTMOptionContract() : CKR_DCTMQuery(kOptionContracts) { KR_ContractTableClear(); }
void CKR_DCTMOptionContract::FillRequest(char* row) { row[offsetof(CKROptionReqFun0122, cDirection)] = KR_QUERY_DIR_ALL; }
// One stored contract is enough to end the polling; the list is not refreshed while the table has
// rows.
bool CKR_DCTMOptionContract::StillWanted() { return KR_ContractTableCount() == 0; }

// The rows go to the shared table only: m_nCount and m_bHasRows stay untouched, so RowCount() and
// Answered() say nothing about contracts. The exact size check is needed because
// KR_ContractTablePut copies a full row from the pointer it is given.
void CKR_DCTMOptionContract::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead || !AcceptHead(pack->pHead)) return;
  const __KR_AnsHead_Normal* head = pack->pHead;
  const int n = head->nItemCount[0];
  if (n <= 0 || !pack->pItems[0] || head->nItemSize[0] != m_desc.rowSize) return;
  CKRCriticalLock lock(m_csRows);
  for (int i = 0; i < n; ++i) KR_ContractTablePut(pack->pItems[0] + static_cast<size_t>(i) * m_desc.rowSize);
}

namespace {
// The table's rows in key order.
std::vector<char> TableRows(int& n) {
  // Count and rows are taken under one lock, so they agree even if an answer arrives during the
  // fetch. The caller then copies out without holding the table.
  std::lock_guard<std::mutex> lock(TableLock());
  std::vector<char> v;
  n = static_cast<int>(Table().size());
  v.reserve(Table().size() * sizeof(CKROptionAnsFun0122));
  for (auto& e : Table()) v.insert(v.end(), e.second.begin(), e.second.end());
  return v;
}
}  // namespace

int CKR_DCTMOptionContract::GetAnsData(__KR_AnsHead_Normal* head, int, char*& buf, int& n, int bufLen) {
  if (head) std::memcpy(head, &m_ansHead, sizeof m_ansHead);
  // n comes from the table, not from m_nCount. As with past holdings, an empty table returns 0 and
  // clears the caller's buffer.
  std::vector<char> rows = TableRows(n);
  if (n > 0) CopyOut(rows.data(), n, m_desc.rowSize, buf, bufLen, false);
  else if (buf && bufLen > 0) std::memset(buf, 0, static_cast<size_t>(bufLen));
  return 0;
}

int CKR_DCTMOptionContract::GetMaintainData(char*& buf, int& n, int bufLen) {
  std::vector<char> rows = TableRows(n);
  if (n > 0) CopyOut(rows.data(), n, m_desc.rowSize, buf, bufLen, false);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Stock and credit account
// ---------------------------------------------------------------------------------------------
CKR_DCTMStockCancel::CKR_DCTMStockCancel() : CKR_DCTMQuery(kStockCancel) {}
void CKR_DCTMStockCancel::FillRequest(char* row) { row[offsetof(CKRStockReqFun0303, cDirection)] = KR_QUERY_DIR_ALL; }

CKR_DCTMStockEntrust::CKR_DCTMStockEntrust() : CKR_DCTMQuery(kStockOrders) {}
void CKR_DCTMStockEntrust::FillRequest(char* row) { row[offsetof(CKRStockReqFun0303, cDirection)] = KR_QUERY_DIR_ALL; }

CKR_DCTMStockHold::CKR_DCTMStockHold() : CKR_DCTMQuery(kStockHold) {}
void CKR_DCTMStockHold::FillRequest(char* row) { row[offsetof(CKRStockReqFun0302, cDirection)] = KR_QUERY_DIR_ALL; }

CKR_DCTMStockAccountInfo::CKR_DCTMStockAccountInfo() : CKR_DCTMQuery(kStockFunds) {}
void CKR_DCTMStockAccountInfo::FillRequest(char* row) {
  SetInt32(row, offsetof(CKRStockReqFun0301, nQueryMode), 5);
  row[offsetof(CKRStockReqFun0301, cCurrency)] = '0';
}

CKR_DCTMStockMaxLoan::CKR_DCTMStockMaxLoan() : CKR_DCTMQuery(kLoan) {}
// The offset is written as a number within the 297-byte request row, beyond the account block and
// the int after it.
void CKR_DCTMStockMaxLoan::FillRequest(char* row) { row[252] = KR_QUERY_DIR_ALL; }

CKR_DCTMCreditAccountInfo::CKR_DCTMCreditAccountInfo() : CKR_DCTMQuery(kCredit) {}
void CKR_DCTMCreditAccountInfo::FillRequest(char* row) {
  SetInt32(row, offsetof(CKRStockReqFun0301, nQueryMode), 5);
  row[offsetof(CKRStockReqFun0301, cCurrency)] = '0';
}

// The caller owns the new query. An unknown number gives null, which
// CTradeServeAccount::OnConnectServer skips, so a number added to a QueryFuns() list without a
// case here is silently not kept. Credit servers use the 1103xx stock classes together with the
// two 1203xx ones.
CKR_TradeMaintian* KR_NewTradeQuery(int funNo) {
  switch (funNo) {
    case 140306: return new CKR_DCTMOptionBusByPos();
    case 140304: return new CKR_DCTMOptionCancel();
    case 140302: return new CKR_DCTMOptionHold();
    case 140303: return new CKR_DCTMOptionEntrust();
    case 140301: return new CKR_DCTMOptionAccountInfo();
    case 140505: return new CKR_DCTMOptionHisHold();
    case 140122: return new CKR_DCTMOptionContract();
    case 110306: return new CKR_DCTMStockBusByPos();
    case 110304: return new CKR_DCTMStockCancel();
    case 110302: return new CKR_DCTMStockHold();
    case 110303: return new CKR_DCTMStockEntrust();
    case 110301: return new CKR_DCTMStockAccountInfo();
    case 120301: return new CKR_DCTMStockMaxLoan();
    case 120302: return new CKR_DCTMCreditAccountInfo();
    default: return nullptr;
  }
}
