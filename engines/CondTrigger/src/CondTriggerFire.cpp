// The trigger pass, the firing of a reached condition (risk check, price from the settings, one direct
// row or rows split by holdings), the account fields and order reference of a row, the log lines and
// the order answers.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "CondTriggerEngine.h"
// after windows.h
#include <mmsystem.h>
#include "KrAdapterMac.h"
#include "KrOrderRef.h"
#include "KrWindowKeys.h"
#include "KrQueryKitCore.h"
#include "LogSink.h"
#include "SettingsVault.h"
#include "ToolBox.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"

namespace {

// FireCondition copies this many bytes out of m_template, so the row type must not grow beyond
// that member's 338 bytes.
const int kRowSize = static_cast<int>(sizeof(CKROptionReqFun0200));
const int kAnswerSize = static_cast<int>(sizeof(CKROptionAnsFun0200));
const int kHoldingSize = static_cast<int>(sizeof(CKROptionAnsFun0302));
const int kFireBasicSize = 220;
const int kLoginSize = 244;
const int kHolderSize = static_cast<int>(sizeof(CKRStockAnsFun0300));
// Must equal the number the window's message map ties to OnMsgTradeAnswer, or order answers reach
// no handler.
const UINT kFireTradeAnswerMsg = WM_USER + 801;
// When the list is full the oldest order is forgotten; an answer to it then matches no order and
// is read through the current trade server.
const size_t kOrdersKept = 4096;

std::string FireCodeKey(const char* code) {
  return std::string(code, strnlen(code, 16));
}

// Trade type text of a row's direction (buy or sell only), open/close and covered characters.
const char* TradeTypeText(int direction, char openClose, char covered) {
  return direction == 1 || direction == 2 ? krquery::SideWord(direction, openClose, covered, krquery::kLogWords) : "";
}

// One row planned by SplitByHoldings: direction 1 buys and 2 sells, openClose '0' opens and '1'
// closes, and covered is '1' for a covered row.
struct PlannedRow {
  int direction;
  char openClose;
  char covered;
  int priceType;
  __int64 price;
  __int64 quantity;
};

}  // namespace

// ---- prices ----------------------------------------------------------------------------------------

namespace {
// The first 16 characters of a code, zero-filled after its end, as numbers that order as the texts do.
template <class Key>
void Key16(const char* code, Key& k) {
  // The swap makes the first character the most significant byte, so comparing the numbers orders
  // codes as text: "10" sorts before "100". This relies on a little-endian machine. The key's
  // index is left for the caller to set.
  char text[16] = {};
  std::memcpy(text, code, strnlen(code, 16));
  uint64_t hi, lo;
  std::memcpy(&hi, text, 8);
  std::memcpy(&lo, text + 8, 8);
  k.hi = __builtin_bswap64(hi);
  k.lo = __builtin_bswap64(lo);
}
}  // namespace

// A binary search, so m_snapIndex must be sorted and must match m_pSnapshots. The caller holds
// m_csTable, and the pointer is good only until the snapshots are copied again.
const KRMD_struOptionSnapshot* CKR_CondTriggerEngine::SnapshotOf(const char* code) const {
  SnapKey k;
  Key16(code, k);
  auto it = std::lower_bound(m_snapIndex.begin(), m_snapIndex.end(), k);
  if (it == m_snapIndex.end() || !it->SameCode(k)) return nullptr;
  return reinterpret_cast<const KRMD_struOptionSnapshot*>(m_pSnapshots + static_cast<size_t>(it->index) *
                                                                             sizeof(KRMD_struOptionSnapshot));
}

// The kinds run as a ladder: 0 is the high limit, 1 to 5 read arrnSide1Price from index 4 down to
// 0, 6 is the last price, 7 to 11 read arrnSide2Price from index 0 up to 4, and 12 is the low
// limit. Any other kind gives the reference price. 0 means no price: without a snapshot even the
// two limits, which come from the basic information, return 0.
__int64 CKR_CondTriggerEngine::PriceByKind(const char* code, int kind) {
  CKRCriticalLock lock(m_csTable);
  const KRMD_struOptionSnapshot* s = SnapshotOf(code);
  if (!s) return 0;
  if (kind == 0 || kind == 12) {
    auto it = m_basicIndex.find(FireCodeKey(code));
    if (it == m_basicIndex.end()) return 0;
    const KRMD_struOptionBasicInfo* b =
        reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasic + static_cast<size_t>(it->second) * kFireBasicSize);
    return static_cast<__int64>(kind == 0 ? b->nHighLimitPrice : b->nLowLimitPrice);
  }
  if (kind >= 1 && kind <= 5) return static_cast<__int64>(s->arrnSide1Price[5 - kind]);
  if (kind == 6) return static_cast<__int64>(s->nLastPrice);
  if (kind >= 7 && kind <= 11) return static_cast<__int64>(s->arrnSide2Price[kind - 7]);
  return static_cast<__int64>(s->nRefPrice);
}

// ---- the trigger pass -------------------------------------------------------------------------------

void CKR_CondTriggerEngine::ScanTriggers() {
  // The lock is held for the whole pass, the sending of orders included, so table calls and
  // answers from other threads wait until it ends.
  CKRCriticalLock lock(m_csTable);
  // The code list is kept once loaded. It is fetched even for an empty table, so that the first
  // condition set can be subscribed at once.
  if (!m_pCodes || m_nCodes <= 0) {
    if (KR_Kit().RADorivuGetMaintianData(m_nMarketHandle, 1012, m_pCodes, m_nCodes, m_nCodes * 76, nullptr, 0, 0) == 0)
      IndexCodeList();
  }
  if (m_table.empty()) return;
  // A copy that fails (no server, a server ended) leaves no snapshot of an earlier copy to fire on.
  if (KR_Kit().RADorivuGetMaintianData(m_nMarketHandle, 1104, m_pSnapshots, m_nSnapshots,
                                       m_nSnapshots * static_cast<int>(sizeof(KRMD_struOptionSnapshot)), m_pRequest,
                                       m_nRequest, 0) != 0)
    m_nSnapshots = 0;
  // One index of the copy per pass: each condition finds its snapshot without walking the copy.
  m_snapIndex.clear();
  for (int i = 0; i < m_nSnapshots && m_pSnapshots; ++i) {
    SnapKey k;
    Key16(m_pSnapshots + static_cast<size_t>(i) * sizeof(KRMD_struOptionSnapshot), k);
    k.index = i;
    m_snapIndex.push_back(k);
  }
  // Stable: of several snapshots of one code the first one found in the copy is used.
  std::stable_sort(m_snapIndex.begin(), m_snapIndex.end());

  // The position moves on only past a condition that stays. When B in A, B, C fires, erasing it
  // moves C into B's place, and the same position is looked at again.
  size_t i = 0;
  while (i < m_table.size()) {
    const KR_CondEntry& c = m_table[i];
    const KRMD_struOptionSnapshot* s = SnapshotOf(c.rec.szOptionCode);
    // A last price of 0 counts as no price yet; otherwise every sell condition would be reached,
    // since 0 is below any positive trigger.
    if (!s || s->nLastPrice == 0) {
      ++i;
      continue;
    }
    const __int64 last = static_cast<__int64>(s->nLastPrice);
    // Prices are in units of 1/10000, and touching the trigger is enough: with a trigger of 12500
    // (1.25) a buy fires at 12500 but not at 12499, and a sell fires at 12500 but not at 12501. An
    // entry of any other kind stays in the table.
    const bool reached = (c.rec.nKind == KR_COND_BUY && last >= c.rec.llTriggerPrice) ||
                         (c.rec.nKind == KR_COND_SELL && last <= c.rec.llTriggerPrice);
    if (!reached) {
      ++i;
      continue;
    }
    int marketType = 0;
    auto code = m_codeIndex.find(FireCodeKey(c.rec.szOptionCode));
    // The market type is the last four bytes of the 76-byte code record; it stays 0 for a code the
    // list does not hold.
    if (code != m_codeIndex.end()) std::memcpy(&marketType, m_pCodes + static_cast<size_t>(code->second) * 76 + 72, 4);
    __int64 unit = 0;
    int fourDecimals = 0;
    const char* basic = nullptr;
    auto b = m_basicIndex.find(FireCodeKey(c.rec.szOptionCode));
    if (b != m_basicIndex.end()) {
      basic = m_pBasic + static_cast<size_t>(b->second) * kFireBasicSize;
      const KRMD_struOptionBasicInfo* info = reinterpret_cast<const KRMD_struOptionBasicInfo*>(basic);
      unit = info->iContractUnit;
      // This choice changes the decimals shown in log lines, not the price that is sent.
      fourDecimals = krquery::FourDecimalKind(info->szUnderlyingType, krquery::kEbsOnly);  // "30" has three here
    }
    char code16[17] = {};
    std::memcpy(code16, c.rec.szOptionCode, 16);
    KR_AddLogInfo(0, 2, fourDecimals ? "条件单触发 期权编码:%s 触发价格:%.4f" : "条件单触发 期权编码:%s 触发价格:%.3f",
                  code16, static_cast<double>(c.rec.llTriggerPrice) / 10000.0);
    // The condition leaves the table before anything is sent: nothing can reach it again.
    KR_CondEntry fired = c;
    // The copy above has to be taken before the erase, because c refers to the table's own element
    // and would no longer be this condition afterwards.
    fired.state = KR_CONDSTATE_FIRING;
    m_table.erase(m_table.begin() + static_cast<std::ptrdiff_t>(i));
    // Points at a local, so it is valid only during this call. ReportFailure reads it to know
    // which condition failed, and it is cleared straight after.
    m_pFiring = &fired;
    FireCondition(fired, marketType, unit, fourDecimals, basic);
    m_pFiring = nullptr;
  }
}

// ---- firing ---------------------------------------------------------------------------------------

// A failure while a condition fires (its account logged out, no account fields, the pipe refusing) is
// reported once: in the log, by the fail sound, kept for the condition list, since the condition has left the
// table and would otherwise vanish from the list without a word, and told to the trader at once by the main
// window, whatever window is open.
void CKR_CondTriggerEngine::ReportFailure(int level, const char* text) {
  KR_AddLogInfo(0, level, "%s", text);
  PlayParamSound(krquery::kSoundOrderFailed);
  // Outside a firing there is no condition to attach the failure to, so it is only logged and
  // sounded.
  if (!m_pFiring) return;
  KR_struCondTriggerFailure f;
  std::memset(&f, 0, sizeof f);
  f.rec = m_pFiring->rec;
  std::snprintf(f.szReason, sizeof f.szReason, "%s", text);
  {
    // The failures have their own lock, so the failure readers do not have to wait for the pass
    // that holds m_csTable. Numbers start at 1 and go up by one, and the latest 100 failures are
    // kept.
    std::lock_guard<std::mutex> g(m_failMx);
    f.nSeq = ++m_nFailSeq;
    m_failures.push_back(f);
    while (m_failures.size() > 100) m_failures.pop_front();
  }
  if (!TellMainWindow(f)) return;  // the condition list tells it when it next reads the failures
  std::lock_guard<std::mutex> g(m_failMx);
  // TakeUntold may have moved the mark further while the window was being told, so it is only ever
  // raised here.
  if (f.nSeq > m_nToldSeq) m_nToldSeq = f.nSeq;
}

namespace {
// Atomic because it is set through an export and read by the thread that fires. It is not part of
// an engine, so it outlasts a stop and start; null brings back the main window as the target.
std::atomic<HWND> g_notifyWindow{nullptr};
}

void CKR_CondTriggerEngine::SetNotifyWindow(HWND wnd) { g_notifyWindow = wnd; }

bool CKR_CondTriggerEngine::TellMainWindow(const KR_struCondTriggerFailure& f) {
  HWND frame = g_notifyWindow.load();
  if (!frame) {
    CWnd* main = AfxGetMainWnd();  // the program's frame, from any thread
    frame = main ? main->GetSafeHwnd() : nullptr;
  }
  if (!frame || !::IsWindow(frame)) return false;
  const std::string text = std::string(KR_COND_FAILURES_HEAD) + "\n" + KrCondFailureLine(f);
  // The text goes by pointer to another thread, so it needs memory that outlives this call. After
  // a successful post this side no longer frees it: the handler of WM_KR_CONDFAILED owns it. When
  // the post fails it is freed here.
  HLOCAL mem = ::LocalAlloc(LMEM_FIXED, text.size() + 1);
  if (!mem) return false;
  std::memcpy(mem, text.c_str(), text.size() + 1);
  if (::PostMessageA(frame, WM_KR_CONDFAILED, static_cast<WPARAM>(f.nSeq), reinterpret_cast<LPARAM>(mem))) return true;
  ::LocalFree(mem);
  return false;
}

// Reading also marks: everything made so far counts as told, so a second call with no new failure
// returns nothing.
std::vector<KR_struCondTriggerFailure> CKR_CondTriggerEngine::TakeUntold() {
  std::lock_guard<std::mutex> g(m_failMx);
  std::vector<KR_struCondTriggerFailure> out;
  for (const KR_struCondTriggerFailure& f : m_failures)
    if (f.nSeq > m_nToldSeq) out.push_back(f);
  m_nToldSeq = m_nFailSeq;
  return out;
}

// Changes nothing, so it can be repeated. After 105 failures numbers 6 to 105 are kept, and asking
// for those after 3 returns these 100.
std::vector<KR_struCondTriggerFailure> CKR_CondTriggerEngine::Failures(int afterSeq) {
  std::lock_guard<std::mutex> g(m_failMx);
  std::vector<KR_struCondTriggerFailure> out;
  for (const KR_struCondTriggerFailure& f : m_failures)
    if (f.nSeq > afterSeq) out.push_back(f);
  return out;
}

// The checks run in order: quantity, risk, settings, price, account fields. Whichever fails first
// ends the firing. ScanTriggers has already taken the condition out of the table, so nothing tries
// it again on the next pass. c is the pass's own copy, not a table entry.
void CKR_CondTriggerEngine::FireCondition(KR_CondEntry& c, int marketType, __int64 unit, int fourDecimals,
                                          const char* basic) {
  const int decimals = fourDecimals ? 4 : 3;
  char code16[17] = {};
  std::memcpy(code16, c.rec.szOptionCode, 16);
  char text[512];
  c.state = KR_CONDSTATE_FAILED;  // until a row is sent

  // A quantity that an order row cannot carry is refused before anything else.
  if (c.rec.llQuantity <= 0 || c.rec.llQuantity > INT_MAX) {
    // The risk check below takes the quantity as an int, so a larger value would be cut:
    // 4294967297 would be checked as 1.
    std::snprintf(text, sizeof text, "条件单委托数量无效(%lld),条件单下单失败！ 期权编码:%s",
                  static_cast<long long>(c.rec.llQuantity), code16);
    ReportFailure(5, text);
    return;
  }

  // Risk check on the code's basic information, or a blank record holding the code.
  char blank[kFireBasicSize] = {};
  if (!basic) std::memcpy(blank, c.rec.szOptionCode, 16);
  // Cleared so that a check which writes no text cannot show the text of an earlier condition; the
  // general message is used instead.
  std::memset(m_szRiskMsg, 0, sizeof m_szRiskMsg);
  const int risk =
      KR_Kit().JudgeRiskControl(basic ? const_cast<char*>(basic) : blank, static_cast<int>(c.rec.llQuantity),
                                c.rec.nKind, m_szRiskMsg, m_nRiskMsgSize, unit, 0);
  const bool coveredSell = c.rec.nKind == KR_COND_SELL && c.rec.nCovered == 1;
  // A result of 0 refuses. Of the negative results -8 passes for every condition and -2 only for a
  // covered sell.
  const bool riskOk = risk > 0 || risk == -8 || (risk == -2 && coveredSell);
  if (!riskOk) {
    m_szRiskMsg[sizeof m_szRiskMsg - 1] = 0;
    std::snprintf(text, sizeof text, "%s", m_szRiskMsg[0] ? m_szRiskMsg : "风控检查未通过,条件单下单失败！");
    ReportFailure(5, text);
    return;
  }

  void* params = nullptr;
  int paramCount = 0;
  if (KR_Kit().GetDefaultParam(params, paramCount, 0) != 0 || !params || paramCount <= 0) {
    delete[] static_cast<char*>(params);
    KR_AddLogInfo(0, 5, "获取不到交易设置,条件单下单失败！");
    return;  // no settings: no failure sound to play
  }
  // Copied to a local so that the buffer can be freed here, before the many returns below.
  KR_struDefaultParam p;
  std::memcpy(&p, params, sizeof p);
  delete[] static_cast<char*>(params);

  // The 交易方式 the trader confirmed, carried by the condition; the settings' only for a condition without one.
  int buyKind = p.condBuyPriceKind, buyIndex = p.condBuyPriceIndex;
  int sellKind = p.condSellPriceKind, sellIndex = p.condSellPriceIndex;
  int wayKind = 0, wayIndex = 0;
  // The condition's own choice replaces the settings for its side alone; the other side's values
  // are not used for this condition.
  if (KrCondPriceWayOf(c.rec.nPriceWay, &wayKind, &wayIndex)) {
    if (c.rec.nKind == KR_COND_BUY) buyKind = wayKind, buyIndex = wayIndex;
    if (c.rec.nKind == KR_COND_SELL) sellKind = wayKind, sellIndex = wayIndex;
  }
  // A non-zero kind gives a limit order (1) whose price PriceByKind looks up by the index. With
  // kind 0 the index picks the market order: 0 gives type 4 (FAK) and anything else type 6 (FOK),
  // both with price 0.
  const int buyType = buyKind ? 1 : (buyIndex ? 6 : 4);
  const __int64 buyPrice = buyKind ? PriceByKind(code16, buyIndex) : 0;
  const int sellType = sellKind ? 1 : (sellIndex ? 6 : 4);
  const __int64 sellPrice = sellKind ? PriceByKind(code16, sellIndex) : 0;
  // Price 0 is normal for a market order, but for a limit order it means that PriceByKind found no
  // price.
  if ((c.rec.nKind == KR_COND_BUY && buyType == 1 && buyPrice == 0) ||
      (c.rec.nKind == KR_COND_SELL && sellType == 1 && sellPrice == 0)) {
    KR_AddLogInfo(0, 2, "条件单委托价格为0,无法下单！");
    PlayParamSound(krquery::kSoundOrderFailed);
    return;
  }

  // These conditions go out as one opening row whatever is held. All others are split against the
  // holdings by SplitByHoldings.
  if (c.rec.nTwoWay == 1 && (c.rec.nCovered == 1 || c.rec.nCovered == 0)) {
    CKROptionReqFun0200& t = *reinterpret_cast<CKROptionReqFun0200*>(m_template);
    std::memset(m_template, 0, sizeof m_template);
    std::memcpy(t.szContractCode, c.rec.szOptionCode, 16);
    t.nMarket = marketType;
    t.nTradeType = c.rec.nKind;
    t.cOpenClose = '0';
    // A buy is sent uncovered even if the condition is marked covered, because the mark applies to
    // opening sells.
    t.cCovered = (c.rec.nCovered == 1 && c.rec.nKind == KR_COND_SELL) ? '1' : '0';
    t.nPriceType = c.rec.nKind == KR_COND_BUY ? buyType : sellType;
    t.llPrice = c.rec.nKind == KR_COND_BUY ? buyPrice : sellPrice;
    t.llQuantity = c.rec.llQuantity;
    char row[kRowSize];
    std::memcpy(row, m_template, kRowSize);
    if (!FillAccountFields(row)) {
      std::snprintf(text, sizeof text, "条件单账户信息不全,条件单下单失败！ 期权编码:%s", code16);
      ReportFailure(5, text);
      return;
    }
    SendRow(c, row, decimals);
    return;
  }
  SplitByHoldings(c, marketType, buyType, buyPrice, sellType, sellPrice, p.closeCoveredFirst, decimals);
}

// Turns one condition into up to three rows: existing opposite positions are closed first, and the
// rest of the quantity opens a new one.
void CKR_CondTriggerEngine::SplitByHoldings(KR_CondEntry& c, int marketType, int buyType, __int64 buyPrice,
                                            int sellType, __int64 sellPrice, int closePriority, int decimals) {
  // Guards the holdings copy. ScanTriggers already holds m_csTable here, so code that needs both
  // locks must take them in this order to avoid a deadlock.
  CKRCriticalLock lock(m_csOrder);
  // A copy that fails leaves no rows from an earlier copy behind.
  if (KR_Kit().ZIVeravGetMaintianData(m_nTradeServer, 140302, m_pHoldings, m_nHoldings, m_nHoldings * kHoldingSize) !=
      0)
    m_nHoldings = 0;
  const __int64 q = c.rec.llQuantity;
  std::vector<PlannedRow> rows;
  const bool held = m_pHoldings && m_nHoldings > 0;
  if (c.rec.nKind == KR_COND_BUY) {
    // Without holdings there is nothing to close, so the full quantity opens. A failed copy is
    // treated the same way.
    if (!held) {
      rows.push_back({1, '0', '0', buyType, buyPrice, q});
    } else {
      // s adds up what is available on side '1' and r on side '2'; rows that close r are marked
      // covered. A contract may appear in several holding rows.
      __int64 s = 0, r = 0;
      for (int i = 0; i < m_nHoldings; ++i) {
        const CKROptionAnsFun0302* h =
            reinterpret_cast<const CKROptionAnsFun0302*>(m_pHoldings + static_cast<size_t>(i) * kHoldingSize);
        if (std::strncmp(h->szContractCode, c.rec.szOptionCode, 16) != 0) continue;
        if (h->cPositionSide == '1') s += h->llAvailable;
        if (h->cPositionSide == '2') r += h->llAvailable;
      }
      // For q = 10, s = 4 and r = 3, priority 0 closes 4 and then 3 covered; any other priority
      // closes the 3 covered first and then the 4. For q = 4, priority 0 makes just the first row,
      // since nothing is left for r.
      if (closePriority == 0) {
        if (s > 0) rows.push_back({1, '1', '0', buyType, buyPrice, q < s ? q : s});
        if (!(r <= 0 || q <= s)) rows.push_back({1, '1', '1', buyType, buyPrice, r < q - s ? r : q - s});
      } else {
        if (r > 0) rows.push_back({1, '1', '1', buyType, buyPrice, q < r ? q : r});
        if (!(s <= 0 || q <= r)) rows.push_back({1, '1', '0', buyType, buyPrice, s < q - r ? s : q - r});
      }
      // In the same example 7 are closed, so 3 open. When q is 7 or less no opening row is made.
      const __int64 closing = (s > 0 ? s : 0) + (r > 0 ? r : 0);
      if (q > closing) rows.push_back({1, '0', '0', buyType, buyPrice, q - closing});
    }
  } else if (c.rec.nKind == KR_COND_SELL) {
    // The covered mark goes on the opening row alone; a row that closes side '0' is sent
    // uncovered.
    const char openCovered = c.rec.nCovered == 1 ? '1' : '0';
    if (!held) {
      rows.push_back({2, '0', openCovered, sellType, sellPrice, q});
    } else {
      __int64 l = 0;
      for (int i = 0; i < m_nHoldings; ++i) {
        const CKROptionAnsFun0302* h =
            reinterpret_cast<const CKROptionAnsFun0302*>(m_pHoldings + static_cast<size_t>(i) * kHoldingSize);
        if (std::strncmp(h->szContractCode, c.rec.szOptionCode, 16) == 0 && h->cPositionSide == '0')
          l += h->llAvailable;
      }
      // Selling 10 with 6 available closes 6 and opens 4.
      if (l > 0) rows.push_back({2, '1', '0', sellType, sellPrice, q < l ? q : l});
      if (q > (l > 0 ? l : 0)) rows.push_back({2, '0', openCovered, sellType, sellPrice, q - (l > 0 ? l : 0)});
    }
  }
  char code16[17] = {};
  std::memcpy(code16, c.rec.szOptionCode, 16);
  for (size_t i = 0; i < rows.size(); ++i) {
    char row[kRowSize];
    std::memset(row, 0, sizeof row);
    CKROptionReqFun0200& o = *reinterpret_cast<CKROptionReqFun0200*>(row);
    std::memcpy(o.szContractCode, c.rec.szOptionCode, 16);
    o.nMarket = marketType;
    o.nTradeType = rows[i].direction;
    o.cOpenClose = rows[i].openClose;
    o.cCovered = rows[i].covered;
    o.nPriceType = rows[i].priceType;
    o.llPrice = rows[i].price;
    o.llQuantity = rows[i].quantity;
    // The contract fields are set first because FillAccountFields reads nMarket to choose the
    // shareholder row. Each row gets its own order reference there. A failure here stops the
    // remaining rows, but rows already sent stay sent.
    if (!FillAccountFields(row)) {
      char text[256];
      std::snprintf(text, sizeof text, "条件单账户信息不全,条件单下单失败！ 期权编码:%s", code16);
      ReportFailure(5, text);
      return;
    }
    if (!SendRow(c, row, decimals)) return;  // the pipe refused: the rest is not sent either
  }
}

bool CKR_CondTriggerEngine::SendRow(KR_CondEntry& c, char* row, int decimals) {
  const CKROptionReqFun0200& o = *reinterpret_cast<const CKROptionReqFun0200*>(row);
  // With several rows the condition keeps the reference of the first one; each order keeps its
  // own.
  if (!c.szOrderRef[0]) std::memcpy(c.szOrderRef, o.szBatchNo, sizeof c.szOrderRef);
  // Kept with the order, because the answer has to be fetched from the server the row was sent to
  // even if the engine has moved to another one.
  const int server = m_nTradeServer;
  const int r = KR_Kit().SendRequest(AnswerWindow(), 140200, kFireTradeAnswerMsg, server, row, 1, nullptr, 0, nullptr, 0);
  KR_CondOrder order = {};
  std::memcpy(order.szOptionCode, o.szContractCode, 16);
  std::memcpy(order.szOrderRef, o.szBatchNo, sizeof order.szOrderRef);
  order.server = server;
  // A positive result is the pack id by which OnTradeAnswer finds this order. A refused row is
  // remembered with 0, which matches no answer. The pass still holds m_csTable here, so even an
  // answer that comes at once waits until the order is in the list.
  order.packId = r > 0 ? r : 0;
  order.state = r > 0 ? KR_CONDSTATE_SENT : KR_CONDSTATE_FAILED;
  m_orders.push_back(order);
  if (m_orders.size() > kOrdersKept) m_orders.pop_front();
  if (r <= 0) {
    char text[256];
    std::snprintf(text, sizeof text, "条件单委托发送失败,合约编码:%s,%s", order.szOptionCode, "交易连接不可用");
    ReportFailure(5, text);
    // The link may have changed: find the servers again on the next cycle.
    m_nTradeServer = -1;
    m_nMarketHandle = -1;
    return false;
  }
  c.state = KR_CONDSTATE_SENT;
  LogOrderRow(c, row, decimals);
  return true;
}

// ---- account fields and order reference -----------------------------------------------------------

int CKR_CondTriggerEngine::FindShareholderRow(int marketCode) {
  // Gives the first shareholder row of the wanted market, or -1. A result of 0 or more also means
  // that pHolderRows is not null, which FillAccountFields relies on.
  m_nHolderRow = -1;
  if (m_nTradeAccount < 0 || m_nTradeAccount >= m_nTradeAccounts || !m_pTradeAccounts) return -1;
  const CKRZIVeravServerAccountInfo& a = m_pTradeAccounts[m_nTradeAccount];
  for (int i = 0; i < a.nHolderCount && a.pHolderRows; ++i) {
    const CKRStockAnsFun0300* h =
        reinterpret_cast<const CKRStockAnsFun0300*>(a.pHolderRows + static_cast<size_t>(i) * kHolderSize);
    if (h->nMarket == marketCode) return m_nHolderRow = i;
  }
  return -1;
}

// On false the row may be partly filled and must not be sent. On true it holds the login's fields,
// the shareholder's account and seat, and a fresh order reference.
bool CKR_CondTriggerEngine::FillAccountFields(char* row) {
  CKROptionReqFun0200& o = *reinterpret_cast<CKROptionReqFun0200*>(row);
  // The row comes in with the market type of the code list and leaves with the trade side's market
  // number; a type without one is refused.
  const int market = krquery::TradeMarketOf(o.nMarket);
  if (market < 0) return false;
  o.nMarket = market;
  // Called for its effect: it writes m_szOrderRef, which is copied into the row at the end.
  const std::string ref = MakeOrderReference();
  if (m_nTradeAccount < 0 || m_nTradeAccount >= m_nTradeAccounts || !m_pTradeAccounts) return false;
  const CKRZIVeravServerAccountInfo& a = m_pTradeAccounts[m_nTradeAccount];
  if (!a.pLoginRows || a.nLoginCount <= 0) return false;
  // This overwrites the first 220 bytes, so it has to come before the shareholder's fields; their
  // three account texts then replace bytes 0 to 39 (8 + 16 + 16) of the login's.
  std::memcpy(row, a.pLoginRows, 220);
  const int h = FindShareholderRow(market);
  if (h < 0) return false;
  const CKRStockAnsFun0300* s =
      reinterpret_cast<const CKRStockAnsFun0300*>(a.pHolderRows + static_cast<size_t>(h) * kHolderSize);
  std::memcpy(o.szHolderAccount, s->szHolderAccount, 16);
  std::memcpy(o.szSeat, s->szSeat, 32);
  std::memcpy(row + 0, s->szAccText1, 8);
  std::memcpy(row + 8, s->szAccText2, 16);
  std::memcpy(row + 24, s->szAccText3, 16);
  o.nMarket = s->nMarket;
  std::memcpy(o.szBatchNo, m_szOrderRef, sizeof o.szBatchNo);
  (void)ref;
  return true;
}

std::string CKR_CondTriggerEngine::MakeOrderReference() {
  // Read once per engine; the flag is set whatever the result, so an address that could not be
  // read is not asked for again.
  if (!m_bMacRead) {
    KRComBaseTool_GetAdapterMac("127.0.0.1", m_szMac, sizeof m_szMac);
    m_bMacRead = true;
  }
  std::memset(m_szOrderRef, 0, sizeof m_szOrderRef);
  char ref[KR_ORDERREF_LEN + 1];
  KRComBaseTool_MakeOrderRef(m_szMac, &m_nRefCounter, 2010, ref, sizeof ref);
  std::memcpy(m_szOrderRef, ref, KR_ORDERREF_LEN);
  // The caller gets the first 11 characters, while rows take their reference from m_szOrderRef.
  return std::string(m_szOrderRef, 11);
}

// ---- log lines --------------------------------------------------------------------------------------

void CKR_CondTriggerEngine::LogOrderRow(const KR_CondEntry& c, const char* row, int decimals) {
  // Prices are divided by 10000, so 12340 shows as 1.2340 with four decimals and as 1.234 with
  // three. The price type chooses the line: 1 limit, 4 FAK, 6 FOK; another type logs nothing.
  const CKROptionReqFun0200& o = *reinterpret_cast<const CKROptionReqFun0200*>(row);
  char code[17] = {};
  std::memcpy(code, o.szContractCode, 16);
  char name[41] = {};
  std::memcpy(name, c.rec.szContractName, 40);
  const char* type = TradeTypeText(o.nTradeType, o.cOpenClose, o.cCovered);
  const long long q = o.llQuantity;
  if (o.nPriceType == 1)
    KR_AddLogInfo(0, 2,
                  decimals == 4 ? "限价下单:  %s %s %s 委托数量:%I64d张  委托价格:%.4f元"
                                : "限价下单:  %s %s %s 委托数量:%I64d张  委托价格:%.3f元",
                  type, code, name, q, static_cast<double>(o.llPrice) / 10000.0);
  else if (o.nPriceType == 4)
    KR_AddLogInfo(0, 2, "市价下单:  %s %s %s 委托数量:%I64d张  委托方式:FAK", type, code, name, q);
  else if (o.nPriceType == 6)
    KR_AddLogInfo(0, 2, "市价下单:  %s %s %s 委托数量:%I64d张  委托方式:FOK", type, code, name, q);
}

void CKR_CondTriggerEngine::LogOrderAnswers(const char* rows, int count) {
  for (int i = 0; i < count && rows; ++i) {
    CKROptionAnsFun0200 a;
    std::memcpy(&a, rows + static_cast<size_t>(i) * kAnswerSize, sizeof a);
    // Each buffer is one byte longer than its field, so a field filled to the end still has a
    // terminator.
    char code[17] = {}, err[97] = {}, orderNo[25] = {};
    std::memcpy(code, a.szContractCode, 16);
    std::memcpy(err, a.szErrText, 96);
    std::memcpy(orderNo, a.szOrderNo, 24);
    // Market 11 is shown as SZ and every other number as SH.
    const char* market = a.nMarket == 11 ? "SZ" : "SH";
    const char* type = TradeTypeText(a.nTradeType, a.cOpenClose == '0' ? '0' : '1', a.cCovered);
    const long long q = a.llQuantity;
    // A row's own result decides: servers put their message text in the row whether it went or not.
    if (a.nResult != 0)
      KR_AddLogInfo(0, 7, "委托失败,合约编码:%s,市场:%s,%s ", code, market, err);
    else if (a.nPriceType == 1)
      KR_AddLogInfo(0, 7, "委托成功，合同号:%s %s,合约编码:%s,市场:%s,数量:%I64d,价格:%.4f元 ", orderNo, type, code,
                    market, q, static_cast<double>(a.llPrice) / 10000.0);
    else if (a.nPriceType == 4)
      KR_AddLogInfo(0, 7, "委托成功,合同号:%s %s ,合约编码:%s,市场:%s,数量:%I64d,价格:FAK ", orderNo, type, code,
                    market, q);
    else if (a.nPriceType == 6)
      KR_AddLogInfo(0, 7, "委托成功,合同号:%s %s ,合约编码:%s,市场:%s,数量:%I64d,价格:FOK", orderNo, type, code, market,
                    q);
  }
}

// ---- order answers (the window's thread) ------------------------------------------------------------

void CKR_CondTriggerEngine::OnTradeAnswer(const __KR_AnsHead_Normal& head) {
  // Answers to other functions are ignored. The pack id in the head leads to the remembered order,
  // and the order to the server that holds the answer's rows.
  if (head.nFunNo != 140200) return;
  __int64 packId = 0;
  std::memcpy(&packId, reinterpret_cast<const char*>(&head) + offsetof(__KR_AnsHead_Normal, nPackId), sizeof packId);
  CKRCriticalLock lock(m_csTable);
  // The pointer stays good because the lock is held to the end, so SendRow cannot add or drop
  // orders meanwhile.
  KR_CondOrder* order = nullptr;
  for (KR_CondOrder& o : m_orders)
    if (o.packId == packId && packId > 0) order = &o;
  // SendRow sets m_nTradeServer to -1 after a refusal, so the order's own server is preferred; the
  // current one serves only an answer that matches no order.
  const int server = order ? order->server : m_nTradeServer;
  if (KR_Kit().GetAns(140200, server, m_pAnswers, m_nAnswers, m_nAnswers * kAnswerSize, 0, packId) != 0) m_nAnswers = 0;
  // A head without an error is not enough: one row with a non-zero result marks the order as
  // failed and plays the failure sound.
  bool rowError = false;
  for (int i = 0; i < m_nAnswers && m_pAnswers; ++i)
    rowError =
        rowError ||
        reinterpret_cast<const CKROptionAnsFun0200*>(m_pAnswers + static_cast<size_t>(i) * kAnswerSize)->nResult != 0;
  if (head.nResult == 0) {
    LogOrderAnswers(m_pAnswers, m_nAnswers);
    if (order) order->state = rowError ? KR_CONDSTATE_FAILED : KR_CONDSTATE_ANSWERED;
    PlayParamSound(rowError ? krquery::kSoundOrderFailed : krquery::kSoundOrderSent);
    return;
  }
  // An error answer is logged once: by its rows' texts, or by the head's text when no row has one.
  if (order) order->state = KR_CONDSTATE_FAILED;
  // Stays false when the rows were not fetched or carry no text, and then the head's own text is
  // logged.
  bool logged = false;
  for (int i = 0; i < m_nAnswers && m_pAnswers; ++i) {
    const CKROptionAnsFun0200* a =
        reinterpret_cast<const CKROptionAnsFun0200*>(m_pAnswers + static_cast<size_t>(i) * kAnswerSize);
    if (!a->szErrText[0]) continue;
    char code[17] = {}, err[97] = {};
    std::memcpy(code, a->szContractCode, 16);
    std::memcpy(err, a->szErrText, 96);
    KR_AddLogInfo(0, 7, "委托失败,合约编码:%s,%s ", code, err);
    logged = true;
  }
  if (!logged) {
    char text[129] = {};
    std::memcpy(text, head.szResult, 128);
    KR_AddLogInfo(0, 7, "委托失败,合约编码:%s,%s ", order ? order->szOptionCode : "", text[0] ? text : "委托应答错误");
  }
  PlayParamSound(krquery::kSoundOrderFailed);
}
