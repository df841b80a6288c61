// A position's data and the operations that need no outside library: accounts, trade types, legs,
// logs, unfinished legs, the bookkeeping of the position's own rows and answers, order references.
#include "KrLegBookData.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Packs local wall time into decimal integers: 5 March 2024 gives (124 + 1900) * 10000 + 3 * 100 +
// 5 = 20240305, and 14:05:09 gives 140509 * 1000 = 140509000. The last three digits are zero
// because std::time has whole seconds only. Either pointer may be null.
void SystemClock(int* date, int* timeMs) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  if (date) *date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  if (timeMs) *timeMs = (tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec) * 1000;
}

KR_ArbClockFun g_clock = SystemClock;

// Reads a fixed-width field that may fill all n bytes without a closing zero; strnlen keeps the
// read inside the field.
std::string Text(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

// Copies at most max characters of src (up to its zero) into a zeroed field of size fieldSize.
void CopyText(char* field, size_t fieldSize, const char* src, size_t max) {
  std::memset(field, 0, fieldSize);
  if (!src) return;
  size_t n = strnlen(src, max);
  // Leaves room for the closing zero, so the field ends as a C string even when max is as large as
  // the field.
  if (n >= fieldSize) n = fieldSize - 1;
  std::memcpy(field, src, n);
}

// Compares as strncmp does: bytes behind a common zero do not count, and two empty fields are
// equal. Callers that need a non-empty value must test that themselves, as GuardAccount and Settle
// do.
bool Same(const char* a, const char* b, size_t n) {
  return std::strncmp(a, b, n) == 0;
}

const char* AccountTypeName(int type) {
  switch (type) {
    case KR_ARB_ACC_STOCK:
      return "普通股票";
    case KR_ARB_ACC_CREDIT:
      return "信用账号";
    case KR_ARB_ACC_OPTION:
      return "期权";
    default:
      return "";
  }
}

// Kind '1' is what KR_MakeOrderTrace gives to cancel traces; every other value counts as an order
// here.
bool OrderKind(char kind) {
  return kind != '1';
}

}  // namespace

// Null puts the system clock back. The previous clock is returned, with the system clock reported
// as null, so a caller can pass the result back in later to restore what was there.
KR_ArbClockFun KR_ArbSetClock(KR_ArbClockFun fn) {
  KR_ArbClockFun old = g_clock;
  g_clock = fn ? fn : SystemClock;
  return old == SystemClock ? nullptr : old;
}

// Reads date and time in one clock call into locals, so a replacement clock receives two valid
// pointers even if the caller wants only one value.
void KR_ArbNow(int* date, int* timeMs) {
  int d = 0, t = 0;
  g_clock(&d, &t);
  if (date) *date = d;
  if (timeMs) *timeMs = t;
}

int KR_ArbSecondsOfDay() {
  int t = 0;
  KR_ArbNow(nullptr, &t);
  // Drops the milliseconds, then splits the decimal digits: 93015000 becomes 93015, so 9 * 3600 +
  // 30 * 60 + 15 = 34215.
  const int hhmmss = t / 1000;
  return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

// The login name sits at bytes 24 to 39 of the first login row. The count test comes first because
// without a row there are no bytes to read. An empty result makes GuardAccount refuse rows for
// this side.
std::string KR_ArbAccount::LoginText() const {
  if (LoginCount() < 1) return std::string();
  return Text(login.data() + 24, 16);
}

std::string KR_ArbAccount::HolderText() const {
  if (HolderCount() < 1) return std::string();
  return Text(holders.data() + 24, 16);
}

// ---- accounts, trade types, legs, logs ------------------------------------------------------------

int KR_ArbPositionData::SetAccount(int s, const KR_ArbAccount& account) {
  if (!ValidSide(s)) return -1;
  KR_ArbSide& d = side[s];
  d.account = account;
  // The count belongs to the previous account's fill list. If it stayed, a first list of the same
  // length for the new account would be taken as already seen.
  d.fillRowsSeen = 0;
  const std::string login = account.LoginText();
  char text[256];
  std::snprintf(text, sizeof text, "设置交易账号：%s:%s%s,交易账号个数:%d", AccountTypeName(account.type),
                login.c_str(), account.LoginCount() > 0 ? " " : "", account.LoginCount());
  // Stored with hidden set to 1, so VisibleLogs leaves it out and it does not reach the position
  // file.
  AddLog(s, 1, text, "交易账号", '0');
  return 0;
}

// Pairs an opening trade kind with the kind that closes it, for example 2 with 5 and 3 with 4.
// Kinds outside the table give -1.
int KR_ArbPositionData::ClosingKindOf(int openingKind) {
  switch (openingKind) {
    case 0:
      return 1;
    case 2:
      return 5;
    case 3:
      return 4;
    case 6:
      return 9;
    case 7:
      return 8;
    default:
      return -1;
  }
}

int KR_ArbPositionData::SetTradeType(int which, int s, const __KR_TradeType& type) {
  if (!ValidSide(s)) return -1;
  KR_ArbSide& d = side[s];
  if (which == 0)
    d.open = type;
  else
    d.close = type;
  // The closing kind is derived from the opening kind on both paths, so a kind passed in with a
  // closing type is overwritten. With opening kind 2, the closing kind ends as 5 whatever the
  // caller supplied.
  d.close.nTradeKind = ClosingKindOf(d.open.nTradeKind);
  return 0;
}

int KR_ArbPositionData::SetLegs(int s, double multiple, int n, int writeLog, const char* name,
                                const __KR_BasketStock* legs) {
  if (!ValidSide(s)) return -1;
  // A negative count, or a positive one without rows, is treated as an empty leg list, which keeps
  // the pointer range in assign valid.
  if (n < 0 || (n > 0 && !legs)) n = 0;
  KR_ArbSide& d = side[s];
  char* sideName = s == 0 ? head.szName0 : head.szName1;
  std::string chosen;
  // The side's name comes from the caller if given, otherwise from the first leg. With neither,
  // the name already in the head stays and the log text shows an empty one.
  if (name && name[0]) {
    CopyText(sideName, 64, name, 60);
    chosen = Text(sideName, 64);
  } else if (n >= 1) {
    CopyText(sideName, 64, legs[0].szName, 60);
    chosen = Text(sideName, 64);
  }
  if (s == 0)
    head.dMultiple0 = multiple;
  else
    head.dMultiple1 = multiple;
  d.legs.assign(legs, legs + n);
  if (!sideName[0] && !d.legs.empty()) CopyText(sideName, 64, d.legs[0].szName, 60);
  if (writeLog == 1) {
    char text[256];
    std::snprintf(text, sizeof text, "设置样本：%s 份数:%.1f 样本个数:%d", chosen.c_str(), multiple, n);
    AddLog(s, 1, text, "设置样本", '0');
  }
  return 0;
}

// Stamps the row with the position's id and the current clock, so head.nId must be set before
// logging. Texts are cut to 255 bytes and categories to 63. An invalid side drops the row without
// notice.
void KR_ArbPositionData::AddLog(int s, int hidden, const char* text, const char* category, char status) {
  if (!ValidSide(s)) return;
  __KR_TradeInfo_Log row;
  std::memset(&row, 0, sizeof row);
  row.nId = head.nId;
  row.nHidden = hidden;
  KR_ArbNow(&row.nDate, &row.nTime);
  row.cResult = status;
  CopyText(row.szText, sizeof row.szText, text, 255);
  CopyText(row.szCategory, sizeof row.szCategory, category, 63);
  side[s].logs.push_back(row);
}

std::vector<__KR_TradeInfo_Log> KR_ArbPositionData::VisibleLogs(int s) const {
  std::vector<__KR_TradeInfo_Log> out;
  if (!ValidSide(s)) return out;
  for (const auto& r : side[s].logs)
    if (r.nHidden == 0) out.push_back(r);
  return out;
}

// Builds one row for each leg whose filled amount is below its target. The status picks the
// columns: below KR_PRJ_OPENED the opening ones, from 9 to 15 the closing ones. Opened, closed and
// other states give an empty list.
std::vector<__KR_Unfinish> KR_ArbPositionData::ListUnfinished(int s) const {
  std::vector<__KR_Unfinish> out;
  if (!ValidSide(s)) return out;
  const int st = head.nStatus;
  if (st == KR_PRJ_OPENED || st == KR_PRJ_CLOSED) return out;
  const KR_ArbSide& d = side[s];
  const bool opening = st < KR_PRJ_OPENED;
  if (!opening && (st < 9 || st > 15)) return out;
  for (const auto& leg : d.legs) {
    const int target = opening ? leg.nOpenTarget : leg.nCloseTarget;
    const int filled = opening ? leg.nOpenFilled : leg.nCloseFilled;
    // Overfilled legs are skipped too, so nRemain stays above zero: target 10 with 4 filled lists
    // 6, while 10 with 12 filled lists nothing.
    if (filled >= target) continue;
    __KR_Unfinish u;
    std::memset(&u, 0, sizeof u);
    std::memcpy(u.szCode, leg.szCode, strnlen(leg.szCode, opening ? 23 : 24));
    CopyText(u.szOptionCode, sizeof u.szOptionCode, leg.szOptionCode, 15);
    CopyText(u.szName, sizeof u.szName, leg.szName, 35);
    u.nMarket = leg.nMarket;
    u.nTarget = target;
    u.nFilled = filled;
    u.nRemain = target - filled;
    // Starts as "nothing to cancel" and is cleared when the side's current cancellable list holds
    // a row for this leg. The answer is therefore as fresh as the last cancellable merge.
    u.nNoCancellable = 1;
    u.cDirection = KR_TradeKindSide(opening ? d.open.nTradeKind : d.close.nTradeKind);
    if (d.IsOption()) {
      for (const auto& c : d.optCancellables)
        if (Same(c.szTradeCode, u.szCode, 16) || Same(c.szContractCode, u.szOptionCode, 16)) {
          u.nNoCancellable = 0;
          break;
        }
    } else {
      for (const auto& c : d.stockCancellables)
        if (Same(c.szSecCode, u.szCode, 16)) {
          u.nNoCancellable = 0;
          break;
        }
    }
    out.push_back(u);
  }
  return out;
}

// The map is keyed by code, so a side holds at most one pending trace per code. If one is there
// already it stays unchanged and false is returned; Settle or a failed answer must remove it
// first.
bool KR_ArbPositionData::AddPending(int s, const __KR_OrderTrace& trace) {
  if (!ValidSide(s)) return false;
  return side[s].pending.emplace(Text(trace.szCode, sizeof trace.szCode), trace).second;
}

// ---- bookkeeping ----------------------------------------------------------------------------------

bool KR_ArbPositionData::GuardAccount(int s, const char* rowAccount, bool option) const {
  const KR_ArbSide& d = side[s];
  if (d.IsOption() != option) return false;
  const std::string mine = d.account.LoginText();
  return !mine.empty() && Same(rowAccount, mine.c_str(), 16);
}

// Removes the pending trace for a code once a row proves that the request arrived. An order trace
// goes on any matching row, a cancel trace only when cancelSettles says that the order has reached
// an end state.
void KR_ArbPositionData::Settle(int s, const char* code, size_t codeLen, const char* contract, bool cancelSettles) {
  auto& pending = side[s].pending;
  auto it = pending.find(Text(code, codeLen));
  if (it == pending.end()) return;
  const __KR_OrderTrace& t = it->second;
  // An order trace has no contract number until its answer arrives, so it can't be matched before
  // then. The comparison stops a row of an earlier order in the same code from settling the new
  // one.
  if (!t.szContract[0] || !Same(t.szContract, contract, 24)) return;
  if (OrderKind(t.cKind) || cancelSettles) pending.erase(it);
}

namespace {

template <class Keep>
bool MatchesKeep(const std::vector<Keep>& keeps, const char* code, size_t codeLen, const char* contract, int date) {
  for (const auto& k : keeps) {
    // Reads the contract number at offset 100 and the code at offset 168 of the raw answer row,
    // which lets one template serve stock and option keeps. Both row layouts must hold these
    // fields there.
    const char* kc = reinterpret_cast<const char*>(&k.row);
    if (k.nDate == date && Same(kc + 168, code, codeLen) && Same(kc + 100, contract, 24)) return true;
  }
  return false;
}

}  // namespace

// Updates a known order in place and appends a new one, so repeated lists don't grow the table. It
// returns -1 for unusable input and 0 otherwise, also when the rows belong to another account and
// nothing changed.
int KR_ArbPositionData::MergeOptionOrders(int s, const CKROptionAnsFun0303* rows, int n, int loading) {
  if (!ValidSide(s) || !rows || n < 1) return -1;
  if (!GuardAccount(s, rows[0].szFundAccount, true)) return 0;
  KR_ArbSide& d = side[s];
  for (int i = 0; i < n; ++i) {
    const CKROptionAnsFun0303& r = rows[i];
    bool replaced = false;
    for (auto& k : d.optOrders)
      if (Same(k.szContractCode, r.szContractCode, 16) && Same(k.szOrderNo, r.szOrderNo, 24) &&
          k.nOrderDate == r.nOrderDate && k.nOrderTime == r.nOrderTime) {
        k = r;
        replaced = true;
        break;
      }
    if (replaced) continue;
    // With loading equal to 1, only orders found among the kept answers are taken. Other values
    // skip this test, which KR_ArbApplyImage relies on because it installs the keeps after the
    // rows.
    if (loading == 1 && !MatchesKeep(d.optAnsKeeps, r.szContractCode, 16, r.szOrderNo, r.nOrderDate)) continue;
    d.optOrders.push_back(r);
    Settle(s, r.szContractCode, 16, r.szOrderNo, r.cOrderStatus == '5' || r.cOrderStatus == '6');
  }
  return 0;
}

int KR_ArbPositionData::MergeOptionCancellables(int s, const CKROptionAnsFun0304* rows, int n) {
  if (!ValidSide(s)) return -1;
  KR_ArbSide& d = side[s];
  // An empty answer means that nothing can be cancelled any more, so the old rows go although the
  // result is -1.
  if (!rows || n < 1) {
    d.optCancellables.clear();
    return -1;
  }
  // Tested before the clear below, so a list for another account leaves this side's rows alone.
  if (!GuardAccount(s, rows[0].szFundAccount, true)) return 0;
  d.optCancellables.clear();
  for (int i = 0; i < n; ++i) {
    const CKROptionAnsFun0304& r = rows[i];
    // This list is filtered on every call, with no loading switch: without kept answers it ends up
    // empty.
    if (!MatchesKeep(d.optAnsKeeps, r.szContractCode, 16, r.szOrderNo, r.nOrderDate)) continue;
    d.optCancellables.push_back(r);
    Settle(s, r.szContractCode, 16, r.szOrderNo, false);
  }
  return 0;
}

int KR_ArbPositionData::MergeOptionFills(int s, const CKROptionAnsFun0306* rows, int n, int loading) {
  if (!ValidSide(s) || !rows || n < 1) return -1;
  // The count is kept per side for its own account's list only, so feeds of other accounts do not move it.
  if (!GuardAccount(s, rows[0].szFundAccount, true)) return 0;
  KR_ArbSide& d = side[s];
  // An unchanged length is taken as no news, which saves comparing each row again.
  if (n == d.fillRowsSeen) return -1;
  // A list shorter than the rows seen is a new list (a new link or a new day): counted from 0 again.
  d.fillRowsSeen = n;
  for (int i = 0; i < n; ++i) {
    const CKROptionAnsFun0306& r = rows[i];
    bool known = false;
    for (const auto& k : d.optFills)
      if (std::memcmp(&k, &r, sizeof r) == 0) {
        known = true;
        break;
      }
    if (known) continue;
    if (loading == 1 && !MatchesKeep(d.optAnsKeeps, r.szContractCode, 16, r.szOrderNo, r.nFillDate)) continue;
    d.optFills.push_back(r);
    Settle(s, r.szContractCode, 16, r.szOrderNo, r.cFillStatus == '1');
  }
  return 0;
}

int KR_ArbPositionData::MergeStockOrders(int s, const CKRStockAnsFun0303* rows, int n, int loading) {
  if (!ValidSide(s) || !rows || n < 1) return -1;
  if (!GuardAccount(s, rows[0].szAccText3, false)) return 0;
  KR_ArbSide& d = side[s];
  for (int i = 0; i < n; ++i) {
    const CKRStockAnsFun0303& r = rows[i];
    bool replaced = false;
    for (auto& k : d.stockOrders)
      if (Same(k.szSecCode, r.szSecCode, 24) && Same(k.szOrderNo, r.szOrderNo, 24) && k.nDate == r.nDate &&
          k.nTime == r.nTime) {
        k = r;
        replaced = true;
        break;
      }
    if (replaced) continue;
    if (loading == 1 && !MatchesKeep(d.stockAnsKeeps, r.szSecCode, 24, r.szOrderNo, r.nDate)) continue;
    d.stockOrders.push_back(r);
    Settle(s, r.szSecCode, 24, r.szOrderNo, r.cOrderStatus == '5' || r.cOrderStatus == '6');
  }
  return 0;
}

// Rebuilds the side's list from scratch. Besides the account and keep tests, it drops exact
// duplicates and orders that already have a fill row with status '1', so the stock fills should be
// merged before this list.
int KR_ArbPositionData::MergeStockCancellables(int s, const CKRStockAnsFun0304* rows, int n) {
  if (!ValidSide(s)) return -1;
  KR_ArbSide& d = side[s];
  if (!rows || n < 1) {
    d.stockCancellables.clear();
    return -1;
  }
  if (!GuardAccount(s, rows[0].szAccText3, false)) return 0;
  d.stockCancellables.clear();
  for (int i = 0; i < n; ++i) {
    const CKRStockAnsFun0304& r = rows[i];
    bool skip = false;
    for (const auto& k : d.stockCancellables)
      if (std::memcmp(&k, &r, sizeof r) == 0) {
        skip = true;
        break;
      }
    for (const auto& f : d.stockFills) {
      if (skip) break;
      if ((Same(f.szOrderNo, r.szOrderNo, 24) || Same(f.szText2, r.szText2, 24)) && f.cFillStatus == '1') skip = true;
    }
    if (skip) continue;
    if (!MatchesKeep(d.stockAnsKeeps, r.szSecCode, 24, r.szOrderNo, r.nDate)) continue;
    d.stockCancellables.push_back(r);
    Settle(s, r.szSecCode, 24, r.szOrderNo, false);
  }
  return 0;
}

int KR_ArbPositionData::MergeStockFills(int s, const CKRStockAnsFun0306* rows, int n, int loading) {
  if (!ValidSide(s) || !rows || n < 1) return -1;
  // One flag serves both sides. A refused call returns before fillRowsSeen changes, so the same
  // list still counts as new when it comes again.
  if (stockFillBusy) return -1;
  if (!GuardAccount(s, rows[0].szAccText3, false)) return 0;
  KR_ArbSide& d = side[s];
  if (n == d.fillRowsSeen) return -1;
  d.fillRowsSeen = n;
  stockFillBusy = 1;
  for (int i = 0; i < n; ++i) {
    const CKRStockAnsFun0306& r = rows[i];
    bool known = false;
    for (const auto& k : d.stockFills)
      if (std::memcmp(&k, &r, sizeof r) == 0) {
        known = true;
        break;
      }
    if (known) continue;
    if (loading == 1 && !MatchesKeep(d.stockAnsKeeps, r.szSecCode, 24, r.szOrderNo, r.nDate)) continue;
    d.stockFills.push_back(r);
    Settle(s, r.szSecCode, 24, r.szOrderNo, r.cFillStatus == '1');
  }
  stockFillBusy = 0;
  return 0;
}

// Takes the answers to sent option orders: keeps new rows as proof of ownership for MatchesKeep,
// joins the contract number to the pending trace, and writes a visible log row for each answer.
void KR_ArbPositionData::OnOptionOrderAnswers(const CKROptionAnsFun0200* rows, const char* headErrorText,
                                              int headResult, int n) {
  if (!rows || n < 1) return;
  int date = 0;
  KR_ArbNow(&date, nullptr);
  // The first row's reference is used to find the pending trace for every row of the batch.
  const char* ref = rows[0].szBatchNo;
  for (int i = 0; i < n; ++i) {
    const CKROptionAnsFun0200& r = rows[i];
    bool known = false;
    for (int k = 0; k < 2 && !known; ++k)
      for (const auto& keep : side[k].optAnsKeeps)
        if (std::memcmp(&keep.row, &r, sizeof r) == 0) {
          known = true;
          break;
        }
    int kept = -1;
    if (!known) {
      // Position 9 of the reference is where KR_MakeOrderRef puts the side, '0' or '1'. Other
      // characters give -1 and the row is not kept.
      const char c = r.szBatchNo[9];
      const int s = c == '0' ? 0 : (c == '1' ? 1 : -1);
      if (s >= 0 && side[s].IsOption()) {
        __KR_OptionAnsKeep keep;
        std::memset(&keep, 0, sizeof keep);
        keep.row = r;
        keep.nDate = date;
        side[s].optAnsKeeps.push_back(keep);
        kept = s;
      }
    }
    const int s = kept >= 0 ? kept : 0;
    auto& pending = side[s].pending;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (!Same(it->second.szOrderRef, ref, 24)) continue;
      // A failed order frees its code for a new AddPending. A successful one stores the contract
      // number that Settle needs to recognise later rows.
      if (r.nResult != 0)
        pending.erase(it);
      else
        std::memcpy(it->second.szContract, r.szOrderNo, sizeof r.szOrderNo);
      // Also required after the erase, which invalidates the iterator that the loop would advance.
      break;
    }
    char text[512];
    if (r.nResult == 0 || (n == 1 && headResult == 0)) {
      std::snprintf(text, sizeof text, "品种:%.16s, 委托成功,合同号:%.24s.", r.szContractCode, r.szOrderNo);
      AddLog(s, 0, text, "数据委托", '0');
    } else {
      // Prefers the row's own error text, then the head's, then an empty string, so the format
      // never receives a null pointer.
      const char* err = r.szErrText[0] ? r.szErrText : (headErrorText ? headErrorText : "");
      std::snprintf(text, sizeof text, "品种:%.16s, 委托失败:%.128s.", r.szContractCode, err);
      AddLog(s, 0, text, "数据委托", '1');
    }
  }
}

// Handles answers to stock cancels. Unlike option answers, the side is found through the sent
// request with the same reference and its account, not from a character in the reference.
void KR_ArbPositionData::OnStockCancelAnswers(const CKRStockAnsFun0201* rows, int n) {
  if (!rows || n < 1) return;
  int date = 0;
  KR_ArbNow(&date, nullptr);
  const char* ref = rows[0].szText3;
  for (int i = 0; i < n; ++i) {
    const CKRStockAnsFun0201& r = rows[i];
    bool known = false;
    for (int k = 0; k < 2 && !known; ++k)
      for (const auto& keep : side[k].stockCancelKeeps)
        if (std::memcmp(&keep.row, &r, sizeof r) == 0) {
          known = true;
          break;
        }
    if (known) continue;
    int s = -1;
    for (const auto& m : requests) {
      if (!Same(m.second.szOrderRef, ref, 24)) continue;
      const std::string acc = Text(m.second.szAccount, 16);
      if (!acc.empty() && acc == side[0].account.LoginText() && !side[0].IsOption())
        s = 0;
      else if (!acc.empty() && acc == side[1].account.LoginText() && !side[1].IsOption())
        s = 1;
      // The first request with this reference decides, even when its account fits neither side; s
      // then stays -1 and no keep is stored.
      break;
    }
    if (s >= 0) {
      __KR_StockCancelKeep keep;
      std::memset(&keep, 0, sizeof keep);
      keep.row = r;
      keep.nDate = date;
      side[s].stockCancelKeeps.push_back(keep);
    }
    auto& pending = side[s >= 0 ? s : 0].pending;
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (!Same(it->second.szOrderRef, ref, 24)) continue;
      // Only a failed cancel is removed here. An accepted one stays pending until a merged row
      // with an end status settles it; its contract number was set when the trace was made.
      if (r.nResult != 0) pending.erase(it);
      break;
    }
    char text[512];
    const int logSide = s == 1 ? 1 : 0;
    if (r.nResult != 0) {
      std::snprintf(text, sizeof text, "合同号:%.24s  撤单失败:%.96s.", r.szText1, r.szErrText);
      AddLog(logSide, 0, text, "数据委托", '1');
    } else {
      std::snprintf(text, sizeof text, "合同号:%.24s  撤单成功.", r.szText1);
      AddLog(logSide, 0, text, "数据委托", '0');
    }
  }
}

// ---- order references and traces ---------------------------------------------------------------------

void KR_MakeOrderRef(char* buffer, char kind, int side) {
  std::memset(buffer, 0, 24);
  int date = 0, t = 0;
  KR_ArbNow(&date, &t);
  t /= 1000;
  buffer[0] = 'K';
  buffer[1] = 'R';
  buffer[2] = static_cast<char>((date / 10000) % 100);
  buffer[3] = static_cast<char>((date / 100) % 100);
  buffer[4] = static_cast<char>(date % 100);
  // One is added to hour, minute and second so that midnight or a full minute does not produce a
  // zero byte, at which Same would stop comparing.
  buffer[5] = static_cast<char>(t / 10000 + 1);
  buffer[6] = static_cast<char>((t / 100) % 100 + 1);
  buffer[7] = static_cast<char>(t % 100 + 1);
  buffer[8] = kind;
  buffer[9] = side ? '1' : '0';
}

// Builds the trace that AddPending stores, reading fixed offsets of the raw request row. The row
// must reach past the fields of its variant, and a non-null orderRef must offer 24 readable bytes.
void KR_MakeOrderTrace(__KR_OrderTrace& trace, KR_TraceVariant variant, const char* row, const char* orderRef,
                       char kind) {
  std::memset(&trace, 0, sizeof trace);
  const bool stock = variant == KR_TRACE_STOCK_ORDER || variant == KR_TRACE_STOCK_CANCEL;
  switch (variant) {
    case KR_TRACE_STOCK_ORDER:
      trace.cKind = '0';
      break;
    case KR_TRACE_OPTION_ORDER:
      trace.cKind = kind;
      break;
    default:
      trace.cKind = '1';
      break;
  }
  // Stock codes take 24 bytes and option codes 16, which is why the contract number of a cancel
  // starts at 272 + 24 = 296 for stocks and 272 + 16 = 288 for options.
  std::memcpy(trace.szCode, row + 272, strnlen(row + 272, stock ? 24 : 16));
  if (orderRef) std::memcpy(trace.szOrderRef, orderRef, 24);
  // Only cancels know their contract number in advance. For orders it stays empty until the answer
  // brings it.
  if (variant == KR_TRACE_STOCK_CANCEL) std::memcpy(trace.szContract, row + 296, strnlen(row + 296, 24));
  if (variant == KR_TRACE_OPTION_CANCEL) std::memcpy(trace.szContract, row + 288, strnlen(row + 288, 24));
  trace.nSeconds = KR_ArbSecondsOfDay();
  trace.nLife = 150;
}
