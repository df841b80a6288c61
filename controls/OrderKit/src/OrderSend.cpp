// The order entry's order send (KrOrderEntry.h): the order command's form checks, EntrustOrder's record and
// server checks, the four preparation cases with the position read, the risk checks and contract
// warnings, the confirmation, the split, 140200 and its answers.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "KrOrderEntry.h"
#include "KrOrderRowCheck.h"
#include "KrOrderSendRules.h"
#include "KrQueryKit.h"
#include "KrQueryKitCore.h"
#include "KrReqDataApi.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "RecordFields.h"

namespace {

using krentry::Field;
using krentry::Int64At;
using krentry::IntAt;
using krentry::UIntAt;
// A price type that neither this test nor MarketPriceType accepts passes CheckQuantityLimits
// without a limit check.
bool LimitType(int t) { return t == KR_OPT_PRICE_LIMIT || t == KR_OPT_PRICE_LIMIT_FOK; }
bool MarketPriceType(int t) {
  return t == 2 || t == 3 || t == 4 || t == 6 || t == 7 || t == 8;
}

const char kTip[] = "提示";
const char kServerText[] = "请检查行情或者交易服务器连接是否正常!";

}  // namespace

// Without an owner window nothing is shown and the result is IDOK, as if the message had been
// acknowledged.
int CKR_OrderEntry::Box(const char* text, const char* caption, UINT type) {
  return m_c.owner ? m_c.owner->MessageBox(text, caption, type) : IDOK;
}

// Equal start and end in EM_SETSEL put the caret behind the last character with nothing selected.
// A null control, or one whose window does not exist yet, is ignored.
void CKR_OrderEntry::FocusEdit(CWnd* edit) {
  if (!edit || !edit->m_hWnd) return;
  const int end = edit->GetWindowTextLength();
  edit->SetFocus();
  edit->SendMessage(EM_SETSEL, end, end);
}

// ---- the order command ------------------------------------------------------------------------------------

void CKR_OrderEntry::StartOrder(int side) {
  // Set before the checks because PriceFromText reads it further down to pick the opposite side's
  // price.
  m_nSide = side;
  if (Text(m_c.code).IsEmpty()) {
    Box("请填入合约编码", kTip, MB_OK);
    FocusEdit(m_c.code);
    return;
  }
  // The rows are built from m_contractNo, not from the box. A typed code that differs must stop
  // here, or the order would go out for another contract than the one on screen.
  if (Text(m_c.code) != m_contractNo.c_str()) {
    Box("合约编码不存在,禁止委托下单", kTip, MB_OK | MB_ICONWARNING);
    return;
  }
  if (Text(m_c.name).IsEmpty()) {
    Box("请选择有效的期权合约", kTip, MB_OK);
    FocusEdit(m_c.code);
    return;
  }
  // A quantity of 0 is refused as an empty one: no row of quantity zero leaves the box; nor does a text that is
  // no whole number ("1.5" is refused, not read as 1).
  m_llOrderQty = KrOrderQuantity(Text(m_c.quantity));
  if (m_llOrderQty <= 0) {
    Box("请输入正确的委托数量", kTip, MB_OK);
    FocusEdit(m_c.quantity);
    return;
  }
  const bool split = m_c.split && m_c.split->GetCheck() == BST_CHECKED;
  // With the split checked, a quantity above the maximum is allowed here, because EntrustOrder
  // hands that maximum to SplitRows.
  if (!split && !CheckQuantityLimits(m_llOrderQty)) return;
  // Cleared first so that an order of a type without a limit price does not carry the price of the
  // order before it.
  m_llOrderPrice = 0;
  if (LimitType(m_nPriceType)) {
    m_llOrderPrice = PriceFromText(Text(m_c.price));
    if (m_llOrderPrice <= 0) {
      Box("请输入正确的委托价格", kTip, MB_OK);
      FocusEdit(m_c.price);
      return;
    }
  }
  // Only 1 means the request was taken for sending. Both 0 (refused or cancelled) and -1 (split
  // failed) skip OrderSent.
  if (EntrustOrder() == 1) OrderSent();
}

// Returns true when the quantity may go on. The limits come from the basic record for market type
// 6 and from the contract record for 7. As a side effect a cached record that belongs to another
// contract is replaced, and EntrustOrder later compares these same copies with m_tradeCode.
bool CKR_OrderEntry::CheckQuantityLimits(long long qty) {
  const bool limit = LimitType(m_nPriceType), market = MarketPriceType(m_nPriceType);
  if (!limit && !market) return true;
  long long maxQ = 0, minQ = 0;
  if (m_nMarketType == 6) {
    if (!m_pBasicRow || Field(m_pBasicRow + 16, 24) != m_tradeCode) {
      const char* row = FindBasicRow(m_tradeCode.c_str());
      if (!row) {
        CString text;
        text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", m_tradeCode.c_str());
        Box(text, kTip, MB_OK | MB_ICONERROR);
        return false;
      }
      // The buffer is allocated once and reused for later contracts; the found row is copied into
      // it, so the entry works on its own copy.
      if (!m_pBasicRow) m_pBasicRow = new char[kBasicSize];
      std::memcpy(m_pBasicRow, row, kBasicSize);
    }
    maxQ = Int64At(m_pBasicRow, limit ? 188 : 204);
    minQ = Int64At(m_pBasicRow, limit ? 180 : 196);
  } else if (m_nMarketType == 7) {
    if (!m_pContractRow || Field(m_pContractRow + 20, 24) != m_tradeCode) {
      const char* row = FindContractRow(m_tradeCode.c_str());
      if (!row) {
        CString text;
        text.Format("在合约列表中找不到该合约[%s]的相关信息,禁止交易", m_tradeCode.c_str());
        Box(text, kTip, MB_OK | MB_ICONERROR);
        return false;
      }
      if (!m_pContractRow) m_pContractRow = new char[kContractSize];
      std::memcpy(m_pContractRow, row, kContractSize);
    }
    maxQ = Int64At(m_pContractRow, limit ? 263 : 247);
    minQ = Int64At(m_pContractRow, limit ? 271 : 255);
  } else {
    // Other market types have no limits to compare with, so the quantity passes. With the split
    // checked, EntrustOrder refuses them instead.
    return true;
  }
  // Both limits are inclusive. With a minimum of 1 and a maximum of 10, the quantities 1 and 10
  // pass, 11 gets the upper message and 0 would get the lower one.
  CString text;
  if (qty > maxQ)
    text.Format(limit ? "委托数量[%I64d]大于单笔限价委托数量上限[%I64d]" : "委托数量[%I64d]大于单笔市价委托数量上限[%I64d]",
                qty, maxQ);
  else if (qty < minQ)
    text.Format(limit ? "委托数量[%I64d]小于单笔限价委托数量下限[%I64d]" : "委托数量[%I64d]小于单笔市价委托数量下限[%I64d]",
                qty, minQ);
  else
    return true;
  Box(text, kTip, MB_OK | MB_ICONWARNING);
  if (m_c.quantity) m_c.quantity->SetWindowText("");
  FocusEdit(m_c.quantity);
  return false;
}

// The box holds either a number or one of four fixed words, and a word is looked up in the first
// snapshot. Without a snapshot the result is 0 even for a typed number, and StartOrder refuses 0
// as no valid price.
long long CKR_OrderEntry::PriceFromText(const char* text) const {
  if (!text || m_nSnapshots <= 0 || !m_pSnapshots) return 0;
  const std::string t = text;
  const bool sell = m_nSide == KR_OPT_TRADE_SELL;
  if (t == kKrPriceOther) return UIntAt(m_pSnapshots, sell ? 140 : 200);
  if (t == kKrPriceLast) return UIntAt(m_pSnapshots, 136);
  if (t == kKrPriceUp) return UIntAt(m_pSnapshots, 284);
  if (t == kKrPriceDown) return UIntAt(m_pSnapshots, 288);
  // A number with more decimals than the contract's is refused, not cut to another price.
  return KrOrderPrice(text, m_nDecimals);
}

// Returns 0 when the market is unknown, the request fails or no row comes back, so callers cannot
// tell these cases apart. The key must have 60 readable bytes, since that many are copied whatever
// it contains.
long long CKR_OrderEntry::UnderlyingPrice(const char* key) const {
  if (m_nStockMarket == -1 || !key) return 0;
  char* rows = nullptr;
  int count = 0;
  char code[60];
  std::memcpy(code, key, sizeof code);
  long long price = 0;
  if (KR_RADorivuGetMaintianData(m_nStockMarket, 1101, rows, count, 0, code, 1, (KR_ENUM_TICKDATA)0) == 0 && rows &&
      count > 0) {
    price = IntAt(rows, 88);
    // The second field stands in when the first holds no positive price: 0 at offset 88 and 25000
    // at offset 72 give 25000.
    if (price <= 0) price = IntAt(rows, 72);
  }
  // The rows belong to this method once the call returns, also when it failed; deleting a null
  // pointer does nothing.
  delete[] rows;
  return price;
}

// Both the quote link and the trade link must be up. A number of -1 stands for a server not known
// yet, and an unbound ServerState counts as a link that is down.
bool CKR_OrderEntry::ServersUp() const {
  if (m_nOptionMarket == -1 || m_nOptionServer == -1) return false;
  const KR_OrderEntryCalls calls = KR_OrderEntryBound();
  int market = -1, trade = -1;
  return krquery::ServerLinked(KR_RADorivuGetServerState(m_nOptionMarket, market)) && calls.ServerState &&
         krquery::ServerLinked(calls.ServerState(m_nOptionServer, trade));
}

// ---- EntrustOrder -------------------------------------------------------------------------------------------

int CKR_OrderEntry::EntrustOrder() {
  // Emptied before the first check, so a refused order does not leave the summary or warning of an
  // earlier one behind.
  m_lastSummary.clear();
  m_lastWarning.clear();
  // Both records must exist and belong to the current contract. The steps below read them at fixed
  // offsets without testing again, so this check has to stay in front.
  if (!m_pBasicRow || !m_pContractRow || Field(m_pBasicRow + 16, 24) != m_tradeCode ||
      Field(m_pContractRow + 20, 24) != m_tradeCode) {
    Box("选择的合约已获取到的期权基本信息不符,禁止下单", kTip, MB_OK | MB_ICONERROR);
    return 0;
  }
  RenewServers();
  if (!ServersUp()) {
    Box(kServerText, kTip, MB_OK);
    return 0;
  }
  const int side = m_nSide, type = m_nPriceType;
  const bool covered = m_cCovered == KR_OPT_COVERED;
  // Covered orders are possible for calls only; a 'P' at this offset marks the contract as a put.
  if (covered && m_pBasicRow[93] == 'P') {
    Box("当前合约为认沽合约，无法备兑交易!", kTip, MB_OK);
    return 0;
  }
  // Reset before preparing, so that a preparation that fails early cannot leave the rows of the
  // previous order to be sent.
  m_nRows0200 = 0;
  bool prepared;
  // With 1 the trader chose open or close and one row is made from that choice; otherwise the held
  // position decides and up to three rows may result. The two pairs of methods take side and price
  // type in opposite order. Both are int, so swapped arguments would compile without a warning.
  if (m_nExplicit == 1)
    prepared = covered ? BilateralAndCovered(side, type) : BilateralAndNonCovered(side, type);
  else
    prepared = covered ? NonBilaterAndCovered(type, side) : NonBilaterAndNonCovered(type, side);
  if (!prepared || m_nRows0200 <= 0) return 0;

  const KR_OrderEntryCalls calls = KR_OrderEntryBound();
  // These calls are bound at run time and may be null. They are tested together before the first
  // is used, so an order cannot get past one risk check and then find the next one, or the split,
  // unavailable.
  if (!calls.JudgeOrder || !calls.JudgeUnderlying || !calls.ContractType || !calls.SetContractPointOut ||
      !calls.SplitRows) {
    Log6("CKR_OrderBox::EntrustOrder", __LINE__, "风控或拆单未就绪,禁止委托下单");
    Box(kServerText, kTip, MB_OK);
    return 0;
  }
  // Risk check 1: the order.
  char message[300];
  // The check is told 295 of the 300 bytes, so a text that keeps to that size still ends in a
  // zero.
  std::memset(message, 0, sizeof message);
  const long long unit = IntAt(m_pBasicRow, 94);
  int r = calls.JudgeOrder(m_pBasicRow, int(m_llOrderQty & 0xffffffff), side, message, 295, unit, 0);
  if (!KrRiskCheckPasses(r, message, covered, side)) {
    Box(message, "风控提示", MB_OK);
    FocusEdit(m_c.code);
    return 0;
  }
  // Risk check 2: the underlying's price.
  std::memset(message, 0, sizeof message);
  r = calls.JudgeUnderlying(m_pBasicRow, (__int64)UnderlyingPrice(m_underlyingKey), message, 295);
  // Only a result of 0 or less together with a text stops the order here. CheckOrderRiskControl
  // asks the same check again later and stops on any text.
  if (r <= 0 && message[0]) {
    Box(message, "风控提示", MB_OK);
    FocusEdit(m_c.code);
    return 0;
  }
  // The split, before the confirmation: the confirmation tells into how many orders, and after 确定 nothing of
  // the box (its contract, the records, the tick, the split's maximum) is read again.
  int splitRows = 0;
  if (m_c.split && m_c.split->GetCheck() == BST_CHECKED) {
    long long maxQ;
    if (m_nMarketType == 6)
      maxQ = IntAt(m_pBasicRow, LimitType(type) ? 188 : 204);
    else if (m_nMarketType == 7)
      maxQ = Int64At(m_pContractRow, LimitType(type) ? 263 : 247);
    else {
      Box("合约市场类型错误,不允许下单", kTip, MB_OK | MB_ICONERROR);
      return 0;
    }
    // SplitRows gets the count as a variable and leaves the new number of rows in it. The capacity
    // is set to the same number, because the next preparation clears and reuses the buffer by
    // m_nRowsCap.
    int count = m_nRows0200;
    if (calls.SplitRows(m_pRows0200, count, maxQ) != 0) {
      Box("拆单失败,禁止委托下单!", kTip, MB_OK | MB_ICONWARNING);
      return -1;
    }
    // Stays 0 when the split left the row count as it was, so the summary is given a number of
    // orders only if there really are more.
    if (count > m_nRows0200) splitRows = count;
    m_nRows0200 = m_nRowsCap = count;
  }
  // The order's own copy of its rows and of the contract's basic row: the confirmation is made from them and
  // exactly they leave.
  const std::vector<char> rowBytes(m_pRows0200, m_pRows0200 + size_t(m_nRows0200) * sizeof(CKROptionReqFun0200));
  const std::vector<char> basic(m_pBasicRow, m_pBasicRow + kBasicSize);
  const int n = m_nRows0200;
  const CKROptionReqFun0200* rows = reinterpret_cast<const CKROptionReqFun0200*>(rowBytes.data());
  const bool fourDecimals = m_nFourDecimals != 0;
  const std::string name = Field(basic.data() + 40, 24);
  long long quantity = 0;
  // The confirmation shows the total of all rows, whether they come from the plan or the split:
  // rows of 10, 10 and 5 are shown as 25. The price can be taken from the first row, since each
  // row was prepared with the same m_llOrderPrice.
  for (int i = 0; i < n; ++i) quantity += rows[i].llQuantity;
  m_lastSummary = n > 0 ? KrOrderSummary(side, type, Field(rows[0].szContractCode, 16).c_str(), name.c_str(), quantity,
                                         rows[0].llPrice, unit, m_nDecimals, splitRows)
                        : std::string();
  int kinds = 0, remind = 0;
  // A result other than 0 means the order must stop and no confirmation is shown.
  if (CheckOrderRiskControl(&m_lastWarning, &kinds, &remind) != 0) return 0;

  CKR_EntrustSure sure(m_c.owner);
  sure.SetTitle("委托下单");
  sure.SetEntrustText(m_lastSummary.c_str());
  sure.SetWarnText(m_lastWarning.c_str());
  sure.m_nNoWarning = m_lastWarning.empty() ? 1 : 0;
  if (sure.DoModal() != IDOK) {
    FocusEdit(m_c.quantity);
    return 0;
  }
  // Takes the kinds just shown out of the reminders still wanted. With remind 7 and kinds 5 the
  // stored value is 2. This happens only after the order was confirmed, so a cancelled order
  // leaves the reminders unchanged.
  if (sure.m_nDontRemind) calls.SetContractPointOut(basic.data(), remind & ~kinds);

  int sent = 0;
  // Rows that fail this last check leave sent at 0 and so take the same way out as a send that was
  // refused.
  if (n > 0 && KrOptionOrderRowsSendable(rows, n)) {
    const HWND wnd = m_bOrderNotifySet ? m_hOrderNotify : m_c.owner ? m_c.owner->m_hWnd : nullptr;
    sent = KR_SendRequest(wnd, 140200, WM_KR_TRADEANSWER, m_nOptionServer, const_cast<char*>(rowBytes.data()), n,
                          nullptr, 0, nullptr, 0);
  }
  // The form for the next order; a text or focus already in place is not set again (each costs a repaint
  // while the answer is on its way).
  if (m_c.quantity && Text(m_c.quantity) != "1") m_c.quantity->SetWindowText("1");
  // The form is reset whether or not the send succeeded. Selecting the whole price lets the next
  // typed one replace it.
  if (m_c.price && m_c.price->m_hWnd) {
    if (::GetFocus() != m_c.price->m_hWnd) m_c.price->SetFocus();
    m_c.price->SetSel(0, -1);
  }
  if (sent <= 0) {
    // A refused send says so instead of nothing.
    Box(kServerText, kTip, MB_OK);
    return 0;
  }
  // Registers the rows under the number of the request, by which OnOrderAnswer looks them up. Show
  // no message box between the send and this line on the successful path: its message loop could
  // deliver the answer before the rows are known.
  m_waiting.Sent(sent, rows, n);
  for (int i = 0; i < n; ++i) {
    const std::string line = KrSendLogLine(rows[i], name.c_str(), fourDecimals);
    if (!line.empty()) KR_AddLogInfo(kModule, 2, "%s", line.c_str());
  }
  return 1;
}

// Returns 0 to go on and 1 to stop. The warning and both sets of bits are meant for the
// confirmation; without a basic record or a trade code they stay empty and the order goes on.
int CKR_OrderEntry::CheckOrderRiskControl(std::string* warning, int* kinds, int* remind) {
  warning->clear();
  *kinds = *remind = 0;
  if (!m_pBasicRow || Field(m_pBasicRow + 16, 24).empty()) return 0;
  char key[60];
  std::memset(key, 0, sizeof key);
  // The code fills the first 24 bytes, the market the last 4 of the 60, and the bytes between stay
  // zero. The code is taken from the basic record, so the price belongs to the contract being
  // ordered.
  std::memcpy(key, m_pBasicRow + 64, 24 < sizeof key ? 24 : sizeof key);
  // The key names the underlying by its code; its market is the contract's underlying market.
  std::memcpy(key + 56, m_underlyingKey + 56, 4);
  const long long price = UnderlyingPrice(key);
  const KR_OrderEntryCalls calls = KR_OrderEntryBound();
  if (!calls.JudgeUnderlying || !calls.ContractType) return 1;
  char message[256];
  std::memset(message, 0, sizeof message);
  calls.JudgeUnderlying(m_pBasicRow, (__int64)price, message, 256);
  if (message[0]) {
    Box(message, "错误", MB_OK);
    return 1;
  }
  // A failed call may have set some bits already. Clearing both keeps half-filled kinds out of the
  // warning and out of the stored reminders.
  if (calls.ContractType(m_pBasicRow, (__int64)price, *kinds, *remind) != 0) *kinds = *remind = 0;
  *warning = KrContractWarning(*kinds, *remind);
  return 0;
}

// ---- preparation --------------------------------------------------------------------------------------------

bool CKR_OrderEntry::BilateralAndCovered(int side, int priceType) {
  // A covered position is opened by selling and closed by buying, so buy with open and sell with
  // close are refused, each with its own text. A side that is neither buy nor sell fails without a
  // box and is only logged.
  bool ok = false;
  if (side == KR_OPT_TRADE_BUY && m_cOpenClose == KR_OPT_OPEN)
    Box("委托方式错误，备兑开仓只能卖出", kTip, MB_OK | MB_ICONQUESTION);
  else if (side == KR_OPT_TRADE_SELL && m_cOpenClose == KR_OPT_CLOSE)
    Box(m_pszCoveredCloseText, kTip, MB_OK | MB_ICONQUESTION);
  else if (side == KR_OPT_TRADE_BUY || side == KR_OPT_TRADE_SELL)
    ok = KR_PrepareData0200(side, m_cOpenClose, KR_OPT_COVERED, priceType);
  if (!ok) Log6("CKR_OrderBox::BilateralAndCovered", __LINE__, "数据准备失败!");
  return ok;
}

bool CKR_OrderEntry::BilateralAndNonCovered(int side, int priceType) {
  // All four combinations of side and open or close are passed on here; the covered restrictions
  // do not apply.
  const bool ok = (side == KR_OPT_TRADE_BUY || side == KR_OPT_TRADE_SELL) &&
                  KR_PrepareData0200(side, m_cOpenClose, KR_OPT_NOT_COVERED, priceType);
  if (!ok) Log6("CKR_OrderBox::BilateralAndNonCovered", __LINE__, "数据准备失败!");
  return ok;
}

bool CKR_OrderEntry::NonBilaterAndCovered(int priceType, int side) {
  return NonBilater(priceType, side, true, "CKR_OrderBox::NonBilaterAndCovered");
}

bool CKR_OrderEntry::NonBilaterAndNonCovered(int priceType, int side) {
  return NonBilater(priceType, side, false, "CKR_OrderBox::NonBilaterAndNonCovered");
}

// Used when the trader did not choose open or close. The available quantities go to
// KrPlanOrderRows, which splits the order into rows with their own side, open or close, and
// covered flag. The function name is passed in so that the log tells which of the two callers
// failed.
bool CKR_OrderEntry::NonBilater(int priceType, int side, bool covered, const char* function) {
  KrHeldQuantities held;
  // A basic record of another contract is treated like a failed read. Neither may pass for an
  // empty position, because the plan would then choose open or close from holdings nobody has
  // seen. A read that worked but found no matching position does go on, with the flag in the plan
  // input false.
  const int read = Field(m_pBasicRow + 16, 24) == m_tradeCode
                       ? KrReadHeldPositions(KR_OrderEntryBound().KeptRows, m_nOptionServer, m_tradeCode.c_str(),
                                             m_contractNo.c_str(), &held, nullptr, nullptr)
                       : KR_HELD_READ_FAILED;
  if (read == KR_HELD_READ_FAILED) {
    Box("持仓数据尚未取得,请选择开仓或平仓", kTip, MB_OK | MB_ICONWARNING);
    Log6(function, __LINE__, "数据准备失败!");
    return false;
  }
  KrPlanInput in = {side, m_llOrderQty, covered, read == KR_HELD_ROWS && held.matched,
                    held.shortAvail, held.coveredAvail, held.longAvail, 0};
  // The array sets the limit: the plan must never give more than three rows.
  KrPlannedRow plan[3];
  const int n = KrPlanOrderRows(in, plan);
  if (n <= 0) {
    Log6(function, __LINE__, "数据准备失败!");
    return false;
  }
  // The buffer only grows here, and m_nRowsCap counts rows, not bytes. If the allocation fails the
  // capacity becomes 0 to match the null pointer, so a later preparation allocates again.
  if (n > m_nRowsCap) {
    delete[] m_pRows0200;
    m_pRows0200 = new (std::nothrow) char[size_t(n) * sizeof(CKROptionReqFun0200)];
    m_nRowsCap = m_pRows0200 ? n : 0;
    if (!m_pRows0200) {
      Log6(function, __LINE__, "数据准备失败!");
      return false;
    }
  }
  // Clears the whole capacity, so rows beyond n keep nothing of an earlier, longer order.
  std::memset(m_pRows0200, 0, size_t(m_nRowsCap) * sizeof(CKROptionReqFun0200));
  CKROptionReqFun0200* rows = reinterpret_cast<CKROptionReqFun0200*>(m_pRows0200);
  for (int i = 0; i < n; ++i) {
    if (!PrepareData0200Single(&rows[i], plan[i].side, plan[i].openClose, plan[i].covered, priceType,
                               plan[i].quantity, "CKR_OrderBox::PrepareData0200Single")) {
      // One row that cannot be filled drops the whole plan; sending the rest would trade only part
      // of what was asked.
      m_nRows0200 = 0;
      Log6(function, __LINE__, "数据准备失败!");
      return false;
    }
  }
  m_nRows0200 = n;
  return true;
}

bool CKR_OrderEntry::KR_PrepareData0200(int side, char openClose, char covered, int priceType) {
  // One row is enough here, so a larger buffer from an earlier plan or split is kept and only a
  // missing one is allocated.
  if (m_nRowsCap <= 0) {
    delete[] m_pRows0200;
    m_pRows0200 = new (std::nothrow) char[sizeof(CKROptionReqFun0200)];
    if (!m_pRows0200) {
      m_nRowsCap = 0;
      Log6("CKR_OrderBox::KR_PrepareData0200", __LINE__, "分配缓存失败");
      return false;
    }
    m_nRowsCap = 1;
  }
  std::memset(m_pRows0200, 0, size_t(m_nRowsCap) * sizeof(CKROptionReqFun0200));
  if (!PrepareData0200Single(reinterpret_cast<CKROptionReqFun0200*>(m_pRows0200), side, openClose, covered,
                             priceType, m_llOrderQty, "CKR_OrderBox::KR_PrepareData0200"))
    return false;
  m_nRows0200 = 1;
  return true;
}

bool CKR_OrderEntry::PrepareData0200Single(CKROptionReqFun0200* row, int side, char openClose, char covered,
                                           int priceType, long long qty, const char* function) {
  if (m_nMarketType == -1) {
    CString text;
    text.Format("市场类型错误[%d]", -1);
    Log6(function, __LINE__, text);
    return false;
  }
  // Fails without a message of its own; the callers further up log that the preparation failed.
  if (!m_bTradeAccount || m_login.empty()) return false;
  // Runs for each prepared row, and before the input below takes m_szTag, so the row is filled
  // with the tag made for it.
  MakeClientTag();
  // m_holders is a block of bytes, so its size divided by kHolderSize gives the number of holder
  // records. An empty block is passed as null with a count of 0.
  KrRow0200Input in = {{m_nMarketType, m_contractNo.c_str(), side, openClose, covered, priceType, m_llOrderPrice,
                        m_login.data(), m_holders.empty() ? nullptr : m_holders.data(),
                        int(m_holders.size() / kHolderSize), m_szTag},
                       qty};
  const int r = KrFill0200Row(in, row, nullptr, nullptr);
  if (r == KR_ROW0202_BAD_MARKET) {
    CString text;
    text.Format("市场类型错误[%d]", -1);
    Log6(function, __LINE__, text);
    return false;
  }
  if (r == KR_ROW0202_NO_HOLDER) {
    Box("获取股东信息失败,禁止委托下单", kTip, MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

// ---- answers ------------------------------------------------------------------------------------------------

void CKR_OrderEntry::PlayOrderSound(bool success) {
  // The sounds and their files are the order-default settings' (QueryKit plays them; the window library binds
  // QueryKit's calls with the entry's).
  KR_QueryPlayTradeSound(success ? krquery::kSoundOrderSent : krquery::kSoundOrderFailed);
}

// Plays the sound, fetches the rows, settles them against the waiting orders and then reports. The
// early returns keep one answer from being reported twice.
LRESULT CKR_OrderEntry::OnOrderAnswer(const __KR_AnsHead_Normal& head) {
  struct Count {  // counted once the answer is handled, boxes included
    int& n;
    ~Count() { ++n; }
  } count{m_nOrderAnswers};
  const bool ok = head.nResult == 0;
  PlayOrderSound(ok);
  // Zero before the fetch and again if it fails, because the buffer is kept between answers and
  // its old rows must not be taken for new ones.
  m_nAns0200 = 0;
  if (KR_GetAns(140200, m_nOptionServer, m_pAns0200, m_nAns0200, m_nAns0200Bytes, 0, head.nPackId) != 0 ||
      !m_pAns0200)
    m_nAns0200 = 0;
  // Keeps the recorded size of the buffer at least as large as the rows just received, since the
  // size is handed to the next fetch together with the buffer.
  if (m_nAns0200 * int(sizeof(CKROptionAnsFun0200)) > m_nAns0200Bytes)
    m_nAns0200Bytes = m_nAns0200 * int(sizeof(CKROptionAnsFun0200));
  const CKROptionAnsFun0200* answered = reinterpret_cast<const CKROptionAnsFun0200*>(m_pAns0200);
  // Rows whose outcome the transport cannot tell (the rest of a split order never came, or the link was lost)
  // are named to the trader, to be looked up in 当日委托; an answer of a failed part without rows takes one row.
  const bool unknown = head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST;
  const std::vector<CKROptionReqFun0200> lost =
      m_waiting.Answered(head.nPackId, unknown, !ok && !unknown, answered, m_nAns0200);
  if (!lost.empty()) {
    const std::string text = krhold::UnknownOrdersText(lost);
    KR_AddLogInfo(kModule, 5, "%s", text.c_str());
    Box(text.c_str(), kTip, MB_OK | MB_ICONERROR);
    return 1;
  }
  // An error answer without rows (a refusal, or a lost answer of no order kept) shows its own text once.
  if (!ok && m_nAns0200 <= 0) {
    const std::string text = Field(head.szResult, sizeof head.szResult);
    Box(text.empty() ? "委托失败" : text.c_str(), kTip, MB_OK | MB_ICONERROR);
    return 1;
  }
  const CKROptionAnsFun0200* rows = reinterpret_cast<const CKROptionAnsFun0200*>(m_pAns0200);
  for (const std::string& line : krquery::EntrustAnswerLines(rows, m_nAns0200))
    KR_AddLogInfo(kModule, 7, "%s", line.c_str());
  // Each failed row gets its own box, so three refused parts of a split order show three. Accepted
  // rows show one only while m_nSuccessTip is set, but are in the log either way.
  for (int i = 0; i < m_nAns0200; ++i) {
    CKROptionAnsFun0200 r;
    std::memcpy(&r, &rows[i], sizeof r);
    // A row is judged by its own result code: a taken order may carry a text too.
    if (r.nResult != 0) {
      const std::string failure = KrAnswerFailureText(r);
      Box(failure.c_str(), kTip, MB_OK | MB_ICONERROR);
    } else if (m_nSuccessTip) {
      CString text;
      text.Format("下单成功,返回合同号[%s]", Field(r.szOrderNo, sizeof r.szOrderNo).c_str());
      Box(text, kTip, MB_OK);
    }
  }
  return 1;
}
