// The quick-trade window's order road: the server check, the order rows of the four open/close cases over
// the one position read, the single-order limits, the risk checks and the confirmation, the optional split,
// one 140200 per action with its log lines, and the cancels of the orders at a price or of a kind.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrAccountStore.h"
#include "KrCondTrigger.h"
#include "KrHeads.h"
#include "KrLadderDesk.h"
#include "KrOrderBoxRules.h"
#include "KrOrderKit.h"
#include "KrOrderRowCheck.h"
#include "KrOrderSendRules.h"
#include "KrOrderSplitter.h"
#include "KrQueryCancelCore.h"
#include "KrQuoteStore.h"
#include "KrRiskGate.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LadderLocal.h"
#include "LogSink.h"
#include "TradeRecOptionOrder.h"
#include "KrQueryKitCore.h"

using namespace krladder;

namespace {

using krladderlocal::kModule;
// Stride of each order row buffer here. The buffers are plain bytes, so row i starts at i * kRow
// and a row count is the byte size divided by it.
const int kRow = (int)sizeof(CKROptionReqFun0200);
const char kTip[] = "提示";
const char kNotLinked[] = "尚未连接服务器,请检查网络状态再进行交易";

using krladderlocal::Field;
using krladderlocal::IntAt;
// Copies the bytes because offsets such as 271 and 255 are not aligned for a 64-bit read.
long long Int64At(const char* p, int at) {
  long long v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

using krladderlocal::LogError;

}  // namespace

// Gives the first settings record in place, or null when none is loaded, so each caller has to
// test it. Code that shows a dialog works from the copy made by TakeTicket instead.
const KR_struDefaultParam* CKR_QuicklyTrade::Defaults() const {
  return m_pDefaults && m_nDefaults > 0 ? reinterpret_cast<const KR_struDefaultParam*>(m_pDefaults) : nullptr;
}

// Gives 1 only when the market server and the trade server are both known and both states count as
// linked. The servers are renewed first, so the indexes tested are current.
int CKR_QuicklyTrade::IsServerLinked() {
  RenewServers();
  if (m_nOptionMarket == -1 || m_nTradeServer == -1) return 0;
  int market = 0, trade = 0;
  return krquery::ServerLinked(KR_RADorivuGetServerState(m_nOptionMarket, market)) &&
                 krquery::ServerLinked(KR_ZIVeravGetServerState(m_nTradeServer, trade))
             ? 1
             : 0;
}

// When no word exists for the combination, text keeps what the caller had in it.
void CKR_QuicklyTrade::TradeWayText(char openClose, int side, char covered, CString& text) {
  if (const char* w = KrTradeWayWord(side, openClose, covered)) text = w;
}

// ---- rows ----------------------------------------------------------------------------------------------------

int CKR_QuicklyTrade::PrepareData0200Single(const char* contractNo, int market, int side, char openClose, char covered,
                                            int priceType, long long quantity, long long price, char* row) {
  // The market number is turned into the trade side's number in this copy, while the row input
  // keeps the original. A market of 0 skips the conversion and looks up the account of exchange 1
  // below.
  int trade = market;
  if (market != 0 && MarketExchangeToTradeExchange(trade) < 0) {
    CString text;
    text.Format("品种名:[%s]行情市场类型转交易市场类型失败!", contractNo ? contractNo : "");
    LogError("CKR_QuicklyTrade::PrepareData0200Single", __LINE__, text);
    return 0;
  }
  if (!row) return 0;
  // This must succeed before the row is filled: m_nHolderIndex is used below to pick the holder
  // record.
  if (!FindShareholderAccount(market == 0 ? 1 : trade)) {
    CString text;
    text.Format("获取股东代码失败![%s]", contractNo ? contractNo : "");
    LogError("CKR_QuicklyTrade::PrepareData0200Single", __LINE__, text);
    return 0;
  }
  // Made anew for each row, so the rows of a several-row order do not share one call's reference.
  MakeOrderReference();
  const CKRZIVeravServerAccountInfo& e = m_pAccounts[m_nTradeIndex];
  KrRow0200Input in = {};
  in.base.mdMarket = market;
  in.base.contract = contractNo;
  in.base.side = side;
  in.base.openClose = openClose;
  in.base.covered = covered;
  in.base.priceType = priceType;
  in.base.price = price;
  in.base.loginBlock = e.pLoginRows && e.nLoginCount > 0 ? e.pLoginRows : nullptr;
  // Holder records are 119 bytes apart, so index 2 starts at byte 238. The count passed is 1
  // because the record has already been picked.
  in.base.holderRows = e.pHolderRows + size_t(m_nHolderIndex) * 119;
  in.base.holderCount = 1;
  in.base.tag = m_szOrderRef;
  in.quantity = quantity;
  CKROptionReqFun0200 made;
  // The row is filled in a local record and copied out only when the fill reports success, so a
  // refused row leaves the caller's buffer untouched.
  if (KrFill0200Row(in, &made, nullptr, nullptr) != KR_ROW0202_OK) return 0;
  std::memcpy(row, &made, sizeof made);
  return 1;
}

namespace {
// Replaces the window's rows with these (the capacity grows, never shrinks).
void PutRows(CKR_QuicklyTrade& w, const std::vector<char>& rows) {
  // The new buffer is allocated only when the rows exceed the capacity. With a capacity of 3, one
  // row reuses the buffer and two rows are left zeroed.
  const int n = int(rows.size() / kRow);
  if (n > w.m_nRows0200Cap) {
    delete[] w.m_pRows0200;
    w.m_pRows0200 = new char[size_t(n) * kRow]();
    w.m_nRows0200Cap = n;
  }
  // Clears the full capacity, not just the new rows, so nothing of an earlier order remains behind
  // them. This is why m_nRows0200Cap must never exceed what is really allocated.
  std::memset(w.m_pRows0200, 0, size_t(w.m_nRows0200Cap) * kRow);
  std::memcpy(w.m_pRows0200, rows.data(), rows.size());
  w.m_nRows0200 = n;
}
}  // namespace

// Builds the single row of the both-sides cases. The flag '0' makes it an opening order whichever
// way it goes, and m_pRows0200 is replaced only after the row was made.
int CKR_QuicklyTrade::KR_PrepareData0200(const char* basic, int market, int side, char covered, int priceType,
                                         long long quantity, long long price) {
  const std::string number = Field(basic, 16);
  std::vector<char> row(kRow);
  if (!PrepareData0200Single(number.c_str(), market, side, '0', covered, priceType, quantity, price, row.data()))
    return 0;
  PutRows(*this, row);
  return 1;
}

// Both sides with the covered box: one opening row from the window's quantity and price. Other
// sides than 1 and 2 are refused with a box.
int CKR_QuicklyTrade::BilateralAndCovered(int side, int priceType) {
  if (side != 1 && side != 2) {
    MessageBox("委托下单交易方向不支持!", kTip, MB_ICONWARNING);
    return 0;
  }
  // Only the sell carries the covered flag '1'; a buy is marked '0'.
  if (!KR_PrepareData0200(m_basic, m_nMarket, side, side == 1 ? '0' : '1', priceType, m_llOrderQty, m_llOrderPrice)) {
    LogError("CKR_QuicklyTrade::BilateralAndCovered", __LINE__, "数据准备失败!");
    return 0;
  }
  return 1;
}

// The same single opening row without the covered flag on either side. Quantity and price must
// already be in m_llOrderQty and m_llOrderPrice.
int CKR_QuicklyTrade::BilateralAndNonCovered(int side, int priceType) {
  if (side != 1 && side != 2) {
    MessageBox("委托下单交易方向不支持!", kTip, MB_ICONWARNING);
    return 0;
  }
  if (!KR_PrepareData0200(m_basic, m_nMarket, side, '0', priceType, m_llOrderQty, m_llOrderPrice)) {
    LogError("CKR_QuicklyTrade::BilateralAndNonCovered", __LINE__, "数据准备失败!");
    return 0;
  }
  return 1;
}

namespace {
// The one-sided cases: close the opposite positions first, then open the rest.
int OneSided(CKR_QuicklyTrade& w, int priceType, int side, bool coveredCase, const char* name) {
  // The settings are needed for the closing priority handed to the plan, so without them no row is
  // built.
  const KR_struDefaultParam* d = w.Defaults();
  if (!d) {
    w.MessageBox("获取[设置]-[交易设置]-[极速交易]设置数据失败", kTip, MB_ICONWARNING);
    return 0;
  }
  if (side != 1 && side != 2) {
    w.MessageBox("交易方向错误,禁止委托下单!", kTip, MB_ICONWARNING);
    return 0;
  }
  long long shortAvail = 0, coveredAvail = 0, longAvail = 0;
  // A negative answer stops the order. Zero means positions were found; any other value is planned
  // as holding none.
  const int held = w.GetContractPositions(shortAvail, coveredAvail, longAvail);
  if (held < 0) return 0;
  KrPlanInput in = {};
  in.side = side;
  in.quantity = w.m_llOrderQty;
  in.coveredCase = coveredCase;
  in.held = held == 0;
  in.shortAvail = shortAvail;
  in.coveredAvail = coveredAvail;
  in.longAvail = longAvail;
  in.closePriority = d->closeCoveredFirst;
  KrPlannedRow plan[3];
  // The plan splits the quantity into rows, each with its own side, open or close flag, covered
  // flag and quantity. The array has room for three.
  const int n = KrPlanOrderRows(in, plan);
  std::vector<char> rows(size_t(n) * kRow);
  const std::string number = Field(w.m_basic, 16);
  // One row that cannot be made abandons the order. The window's rows are replaced only after the
  // loop, so a partly built plan never becomes the current order.
  for (int i = 0; i < n; ++i)
    if (!w.PrepareData0200Single(number.c_str(), w.m_nMarket, plan[i].side, plan[i].openClose, plan[i].covered,
                                 priceType, plan[i].quantity, w.m_llOrderPrice, rows.data() + size_t(i) * kRow)) {
      LogError(name, __LINE__, "数据准备失败!");
      return 0;
    }
  if (n <= 0) return 0;
  PutRows(w, rows);
  return 1;
}
}  // namespace

// The two one-sided methods take priceType before side, the reverse of the both-sides methods.
// Both are ints, so the compiler does not notice a swap.
int CKR_QuicklyTrade::NonBilaterAndCovered(int priceType, int side) {
  return OneSided(*this, priceType, side, true, "CKR_QuicklyTrade::NonBilaterAndCovered");
}
int CKR_QuicklyTrade::NonBilaterAndNonCovered(int priceType, int side) {
  return OneSided(*this, priceType, side, false, "CKR_QuicklyTrade::NonBilaterAndNonCovered");
}

// Turns orders into cancel rows in m_cancelRows. An order whose row cannot be made is logged and
// skipped, and the others go on. The result is 1 even when all were skipped; SendCancels then
// finds a count of 0 and sends nothing.
int CKR_QuicklyTrade::PrepareData0201Ext(const std::vector<CKROptionAnsFun0304>& orders) {
  if (orders.empty() || m_nTradeIndex < 0 || !m_pAccounts || m_nTradeIndex >= m_nAccounts) return 0;
  const CKRZIVeravServerAccountInfo& e = m_pAccounts[m_nTradeIndex];
  const char* login = e.pLoginRows && e.nLoginCount > 0 ? e.pLoginRows : nullptr;
  m_cancelRows.assign(orders.size() * sizeof(CKROptionReqFun0201), 0);
  int made = 0;
  for (const CKROptionAnsFun0304& o : orders) {
    CKROptionReqFun0201 row;
    std::memset(&row, 0, sizeof row);
    if (!krquery::MakeCancelRow(o, login, e.pHolderRows, e.nHolderCount, row)) {
      CString text;
      text.Format("获取股东代码失败![%d]", o.nMarket);
      LogError("CKR_QuicklyTrade::PrepareData0201Ext", __LINE__, text);
      continue;
    }
    // Written at the count of rows made so far and not at the order's index, so there are no gaps:
    // if the second of three orders is skipped, the third becomes row 1.
    std::memcpy(m_cancelRows.data() + size_t(made) * sizeof row, &row, sizeof row);
    ++made;
  }
  m_nCancelRows = made;
  return 1;
}

// ---- checks ----------------------------------------------------------------------------------------------------

int CKR_QuicklyTrade::CheckQuantityLimit(int kind) {
  // Checks m_llOrderQty against the contract's limits for a limit order (kind 0) or a market order
  // (kind 1). Market 6 takes them from the basic information and market 7 from the contract row;
  // other markets pass unchecked. It returns 1 to go on and 0 after a refusal.
  long long lower = 0, upper = 0;
  if (m_nMarket == 6) {
    // The limits must be those of the chosen code, so the record is looked up again when it
    // matches neither by trade code nor by contract number.
    if (Field(m_basic + 16, 24) != (LPCSTR)m_strOptionCode && Field(m_basic, 16) != (LPCSTR)m_strOptionCode &&
        !FindBasicInfo(m_strOptionCode)) {
      CString text;
      text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)m_strOptionCode);
      MessageBox(text, kTip, MB_ICONERROR);
      return 0;
    }
    const KRMD_struOptionBasicInfo& b = *reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_basic);
    lower = kind == 0 ? b.iLimitOrderMinQty : b.iMarketOrderMinQty;
    upper = kind == 0 ? b.iLimitOrderMaxQty : b.iMarketOrderMaxQty;
  } else if (m_nMarket == 7) {
    if (Field(m_contract + 20, 24) != (LPCSTR)m_strOptionCode && Field(m_contract + 4, 16) != (LPCSTR)m_strOptionCode &&
        !FindContractRow(m_strOptionCode)) {
      CString text;
      text.Format("在合约列表中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)m_strOptionCode);
      MessageBox(text, kTip, MB_ICONERROR);
      return 0;
    }
    // The contract row keeps the minimum eight bytes after the maximum: 271 and 263 for limit
    // orders, 255 and 247 for market orders.
    lower = Int64At(m_contract, kind == 0 ? 271 : 255);
    upper = Int64At(m_contract, kind == 0 ? 263 : 247);
  } else {
    return 1;
  }
  if (kind != 0 && kind != 1) {
    MessageBox("价格类型非法!", kTip, MB_ICONWARNING);
    return 0;
  }
  // An empty text means the quantity is within the limits. Otherwise the field is emptied and
  // focused so that a new quantity can be typed.
  const std::string refusal = QuantityLimitText(kind, m_llOrderQty, lower, upper);
  if (refusal.empty()) return 1;
  MessageBox(refusal.c_str(), kTip, MB_ICONWARNING);
  m_edQty.SetWindowText("");
  m_edQty.SetFocus();
  return 0;
}

// Stores the quantity in m_llOrderQty, where the row builders and the limit check read it. On a
// refusal the member holds the value that failed, so callers must stop on false.
bool CKR_QuicklyTrade::ReadOrderQuantity(const char* refusal) {
  CString text;
  m_edQty.GetWindowText(text);
  m_llOrderQty = KrOrderQuantity(text);
  if (m_llOrderQty > 0) return true;
  MessageBox(refusal, kTip, MB_ICONWARNING);
  m_edQty.SetWindowText("");
  m_edQty.SetFocus();
  return false;
}

// ---- risk checks and confirmation -----------------------------------------------------------------------------

namespace {
// Fetches the snapshot afresh and gives 0 when there is none.
long long UnderlyingPrice(CKR_QuicklyTrade& w) {
  if (!w.RefreshUnderlyingSnapshot() || !w.m_pUnderSnap) return 0;
  const long long last = IntAt(w.m_pUnderSnap, 88);
  return last != 0 ? last : IntAt(w.m_pUnderSnap, 72);  // the last price, else the previous close
}
}  // namespace

// Copies contract, quantity, price and settings into a ticket. Message boxes and dialogs keep
// handling window messages, so the window can change its contract while one is open; code that
// continues afterwards reads the ticket. On false the ticket is unfilled.
bool CKR_QuicklyTrade::TakeTicket(OrderTicket* t, const char* noSettings) {
  const KR_struDefaultParam* d = Defaults();
  if (!d) {
    MessageBox(noSettings, kTip, MB_ICONWARNING);
    return false;
  }
  std::memcpy(t->basic, m_basic, sizeof t->basic);
  t->optionCode = m_strOptionCode;
  t->contractNo = m_strContractNo;
  t->market = m_nMarket;
  t->fourDecimals = m_ladder.m_state.fourDecimals;
  t->quantity = m_llOrderQty;
  t->price = m_llOrderPrice;
  t->settings = *d;
  return true;
}

// Last gate before an order is sent: 1 lets it go, 0 stops it. With confirmOrder set it runs the
// contract checks and shows the dialog; without it the risk check alone decides. In either case
// the cancel of same-kind orders comes after the checks and before the caller sends the order.
int CKR_QuicklyTrade::HintAndRiskControl(const OrderTicket& t, int priceType, int side, BOOL bothSides,
                                         const std::vector<char>& rowBytes, int splitRows) {
  char message[256];
  const char* way = ConfirmTradeWay(priceType, side);
  if (!way) {
    CString text;
    text.Format("价格类型不对[%d]", priceType);
    LogError("CKR_QuicklyTrade::HintAndRiskControl", __LINE__, text);
    return 0;
  }
  const KR_struDefaultParam& d = t.settings;
  const bool cancelSame = d.cancelSameBeforeOrder != 0;
  int revokeKind = -1;
  // Picks the cancel kind: a buy gives 5 with both sides and 1 without, a sell gives 6 and 3. Any
  // other side gives -1.
  if (cancelSame) revokeKind = side == 1 ? (bothSides ? 5 : 1) : side == 2 ? (bothSides ? 6 : 3) : -1;
  const long long unit = reinterpret_cast<const KRMD_struOptionBasicInfo*>(t.basic)->iContractUnit;
  if (d.confirmOrder) {
    // The text tells what leaves: the rows' contract, their whole quantity and their price.
    const int n = int(rowBytes.size() / kRow);
    // The summary below reads row 0 directly, so rowBytes must hold at least one row. EntrustOrder
    // has made sure of that before calling.
    const CKROptionReqFun0200* rows = reinterpret_cast<const CKROptionReqFun0200*>(rowBytes.data());
    // Adds up all rows, so an order of 25 that was split into 10, 10 and 5 is confirmed as 25.
    long long quantity = 0;
    for (int i = 0; i < n; ++i) quantity += rows[i].llQuantity;
    const std::string summary =
        OrderSummaryText(priceType, way, Field(rows[0].szContractCode, 16).c_str(), Field(t.basic + 40, 24).c_str(),
                         quantity, rows[0].llPrice, unit, t.fourDecimals, cancelSame, splitRows);
    // Fetched once and used for both the risk check and the contract type, so the two judge the
    // same price.
    const long long under = UnderlyingPrice(*this);
    std::memset(message, 0, sizeof message);
    KR_JudgeRiskControl(t.basic, (__int64)under, message, 256);
    int kinds = 0, remind = 0;
    if (message[0]) {
      MessageBox(message, kTip, MB_ICONWARNING);
      LogError("CKR_QuicklyTrade::HintAndRiskControl", __LINE__, "获取合约类型信息失败");
      return 0;
    }
    if (KR_ContractType(t.basic, (__int64)under, kinds, remind) != 0) {
      LogError("CKR_QuicklyTrade::HintAndRiskControl", __LINE__, "获取合约类型信息失败");
      return 0;
    }
    const std::string warning = KrContractWarning(kinds, remind);
    // Switches MFC to this module's state, so that the dialog's resources are loaded from here and
    // not from the host program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKR_EntrustSure sure(this);
    sure.SetTitle("委托下单");
    sure.SetEntrustText(summary.c_str());
    sure.SetWarnText(warning.c_str());
    sure.m_nNoWarning = warning.empty() ? 1 : 0;
    // Any answer but OK returns 0, and EntrustOrder then sends nothing. Nothing has been cancelled
    // at this point either.
    if (sure.DoModal() != IDOK) return 0;
    // The ladder may show another contract by now: what follows is the confirmed contract's.
    if (sure.m_nDontRemind) KR_SetContractPointOut(t.basic, remind & ~kinds);
    if (!cancelSame) return 1;
    if (revokeKind < 0) {
      LogError("CKR_QuicklyTrade::HintAndRiskControl", __LINE__, "同品种同类型撤单交易方式错误");
      return 0;
    }
    // While this flag is raised EntrustRevokeOf passes no question on, so the trader is not asked
    // a second time. It is lowered right after, so that later cancels ask again. The codes come
    // from the ticket, and the order goes on whatever the cancel returns.
    m_bRevoking = TRUE;
    EntrustRevokeOf(revokeKind, t.optionCode, t.contractNo, t.basic);
    m_bRevoking = FALSE;
    return 1;
  }
  // The road without a dialog: any text from the risk check is shown and stops the order.
  std::memset(message, 0, sizeof message);
  KR_JudgeRiskControl(t.basic, (__int64)UnderlyingPrice(*this), message, 256);
  if (message[0]) {
    MessageBox(message, kTip, MB_ICONWARNING);
    return 0;
  }
  // m_bRevoking is not raised here, because no dialog has been confirmed: the cancel may still ask
  // when the settings want cancels confirmed.
  if (cancelSame && revokeKind >= 0) EntrustRevokeOf(revokeKind, t.optionCode, t.contractNo, t.basic);
  return 1;
}

// ---- the order ------------------------------------------------------------------------------------------------

// The rows are built once, from the contract, quantity, price and settings as they stand when the trader acts,
// and split before the confirmation; the confirmation shows them and exactly they leave after 确定.
int CKR_QuicklyTrade::EntrustOrder(int side, int priceType, BOOL bothSides, BOOL covered) {
  if (!IsServerLinked()) {
    MessageBox(kNotLinked, kTip, MB_ICONWARNING);
    return -1;
  }
  // Both sides means an opening order, and a covered opening exists only as a sell.
  if (side == 1 && bothSides && covered) {
    MessageBox("委托方式错误:备兑开仓只允许卖出方向", kTip, MB_ICONWARNING);
    return -1;
  }
  OrderTicket t;
  if (!TakeTicket(&t, "获取[设置]-[交易设置]-[极速交易]数据失败")) return -1;
  char message[256];
  std::memset(message, 0, sizeof message);
  const long long unit = reinterpret_cast<const KRMD_struOptionBasicInfo*>(t.basic)->iContractUnit;
  // A covered sell with result -2 is let through although a message was written. In other cases
  // any message text stops the order.
  const int r = KR_JudgeRiskControl(t.basic, int(t.quantity & 0xffffffff), side, message, 256, unit, 0);
  if (!(covered && side == 2 && r == -2) && message[0]) {
    MessageBox(message, kTip, MB_ICONWARNING);
    return -1;
  }
  int made = 0;
  // The two boxes choose one of four builders. Each leaves its rows in m_pRows0200 and the count
  // in m_nRows0200.
  if (bothSides) made = covered ? BilateralAndCovered(side, priceType) : BilateralAndNonCovered(side, priceType);
  else made = covered ? NonBilaterAndCovered(priceType, side) : NonBilaterAndNonCovered(priceType, side);
  if (!made) return -1;
  int splitRows = 0;
  if (t.settings.autoSplit) {
    // SplitEntrust takes the row count and hands back the new one in the same variable, so a copy
    // is passed and m_nRows0200 still tells the old count for the comparison below.
    int count = m_nRows0200;
    if (SplitEntrust(m_pRows0200, count, t.settings.maxOrderAmount) != 0) {
      MessageBox("拆单失败,禁止委托下单!", kTip, MB_ICONWARNING);
      return -1;
    }
    // Stays 0 when the split added nothing. One row that became three gives 3, which the
    // confirmation text is told.
    if (count > m_nRows0200) splitRows = count;
    // The capacity follows the split buffer as well, because PutRows clears that many rows next
    // time.
    m_nRows0200 = m_nRows0200Cap = count;
  }
  if (!m_pRows0200 || m_nRows0200 <= 0) {
    LogError("CKR_QuicklyTrade::EntrustOrder", __LINE__, "委托数据为NULL");
    return -1;
  }
  // No row leaves with a limit price at or below zero or a quantity of zero.
  if (!KrOptionOrderRowsSendable(reinterpret_cast<const CKROptionReqFun0200*>(m_pRows0200), m_nRows0200)) {
    LogError("CKR_QuicklyTrade::EntrustOrder", __LINE__, "委托数据无效");
    return -1;
  }
  // The order's own copy: nothing the window does while the confirmation is open reaches it.
  const std::vector<char> rowBytes(m_pRows0200, m_pRows0200 + size_t(m_nRows0200) * kRow);
  // From here on only the ticket and rowBytes are used, since m_basic and m_pRows0200 may have
  // changed while the dialog was open.
  if (!HintAndRiskControl(t, priceType, side, bothSides, rowBytes, splitRows)) return -1;
  const int n = int(rowBytes.size() / kRow);
  // All rows travel in one request, with this window and WM_KR_TRADEANSWER named for the answer. A
  // result below 1 is a failure; a positive one is kept as the request's number.
  const int sent = KR_SendRequest(m_hWnd, 140200, WM_KR_TRADEANSWER, m_nTradeServer,
                                  const_cast<char*>(rowBytes.data()), n, nullptr, 0, nullptr, 0);
  if (sent < 1) {
    CString text;
    text.Format("发送委托请求失败返回值[%d]", sent);
    LogError("CKR_QuicklyTrade::EntrustOrder", __LINE__, text);
    MessageBox(kNotLinked, kTip, MB_ICONWARNING);
    return -1;
  }
  const CKROptionReqFun0200* rows = reinterpret_cast<const CKROptionReqFun0200*>(rowBytes.data());
  // Only a request of several rows is registered, under the number returned by the send.
  if (n > 1) m_waitingOrders.Sent(sent, rows, n);
  const std::string name = Field(t.basic + 40, 24);
  for (int i = 0; i < n; ++i) {
    const CKROptionReqFun0200& r = rows[i];
    if (r.nTradeType != 1 && r.nTradeType != 2) {
      CString text;
      text.Format("交易方向不支持[%d]", r.nTradeType);
      LogError("CKR_QuicklyTrade::EntrustOrder", __LINE__, text);
      return -1;
    }
    CString way;
    TradeWayText(r.cOpenClose, r.nTradeType, r.cCovered, way);
    const std::string line = SendLogText(r.nPriceType, way, Field(r.szContractCode, 16).c_str(), name.c_str(),
                                         r.llQuantity, r.llPrice, t.fourDecimals);
    // An empty text means there is nothing to log for the row.
    if (!line.empty()) KR_AddLogInfo(kModule, 2, "%s", line.c_str());
  }
  return 0;
}

// Sends a market order for side 1 or 2 from the window's fields. Contract, quantity, limits and
// price type are checked in that order, and the first refusal ends it.
void CKR_QuicklyTrade::MarketOrder(int side) {
  if (!HasContract()) {
    MessageBox("请选择合约进行交易", kTip, MB_ICONWARNING);
    return;
  }
  // A market order carries no price, so a price left from an earlier limit order is cleared first.
  m_llOrderPrice = 0;
  if (!ReadOrderQuantity("请输入正确的委托数量")) return;
  const KR_struDefaultParam* d = Defaults();
  // With autoSplit on, EntrustOrder cuts the quantity into rows later, so the single-order limit
  // is not applied here. Missing settings count as no splitting.
  if ((!d || !d->autoSplit) && !CheckQuantityLimit(1)) return;
  CString text;
  CComboBox& box = side == 1 ? m_cbMarketBuy : m_cbMarketSell;
  if (box.GetCurSel() >= 0) box.GetLBText(box.GetCurSel(), text);
  // The type is found from the text because the list differs by market and an index alone would
  // not name it. Without a selection the text stays empty. Zero asks the trader to choose, and a
  // negative value means an unsupported type.
  const int type = MarketTypeOfText(text);
  if (type == 0) {
    MessageBox("请选择正确的市价委托方式", kTip, MB_ICONWARNING);
    return;
  }
  if (type < 0) {
    MessageBox("不支持的市价委托方式", kTip, MB_ICONWARNING);
    return;
  }
  EntrustOrder(side, type, m_chkBothSides.GetCheck() == BST_CHECKED, m_chkCovered.GetCheck() == BST_CHECKED);
}

void CKR_QuicklyTrade::OnMarketBuy() { MarketOrder(1); }
void CKR_QuicklyTrade::OnMarketSell() { MarketOrder(2); }

// ---- cancels --------------------------------------------------------------------------------------------------

namespace {
// Sends the cancel rows built, after the question when cancels are confirmed (question null: none is asked).
int SendCancels(CKR_QuicklyTrade& w, const char* question, UINT icon) {
  // Without settings it is unknown whether cancels must be confirmed, so none is sent.
  const KR_struDefaultParam* d = w.Defaults();
  if (!d) {
    w.MessageBox("获取[设置]-[交易设置]-[极速交易]数据失败!", kTip, MB_ICONWARNING);
    return 0;
  }
  // A count of 0 also covers the case where PrepareData0201Ext could make no row at all.
  const int n = w.m_nCancelRows;
  if (n <= 0) return 0;
  // The cancels as the question names them: the rows built before it leave as they are.
  std::vector<char> cancelRows(w.m_cancelRows.begin(), w.m_cancelRows.begin() + size_t(n) * sizeof(CKROptionReqFun0201));
  // Read before the question, like the rows, so the log lines keep the decimals of the contract
  // they name even if the ladder changes meanwhile.
  const int decimals = w.m_ladder.m_state.fourDecimals ? 4 : 3;
  // The box appears only when a question was given and confirmCancel is set. Any answer but OK
  // returns 0 with nothing sent.
  if (question && d->confirmCancel && w.MessageBox(question, kTip, MB_OKCANCEL | icon) != IDOK) return 0;
  const int sent =
      KR_SendRequest(w.m_hWnd, 140201, WM_KR_TRADEANSWER, w.m_nTradeServer, cancelRows.data(), n, nullptr, 0, nullptr, 0);
  if (sent <= 0) {
    LogError("CKR_QuicklyTrade::SendCancels", __LINE__, "发送撤单请求失败!");
    w.MessageBox(kNotLinked, kTip, MB_ICONWARNING);
    return 0;
  }
  const CKROptionReqFun0201* rows = reinterpret_cast<const CKROptionReqFun0201*>(cancelRows.data());
  // As with orders, only a request of several rows is registered for its answers.
  if (n > 1) w.m_waitedCancels.Sent(sent, rows, n);
  for (int i = 0; i < n; ++i) KR_AddLogInfo(kModule, 2, "%s", krquery::CancelLogLine(rows[i], decimals).c_str());
  return 1;
}
}  // namespace

int CKR_QuicklyTrade::EntrustRevoke(int kind) { return EntrustRevokeOf(kind, m_strOptionCode, m_strContractNo, m_basic); }

// Cancels the open orders of the given contract that match the kind. The contract comes in as
// arguments so that a confirmed order cancels for its own ticket and not for whatever the ladder
// shows now. It returns 1 when nothing matched or the cancels were sent, and 0 when the link is
// down, the kind is unknown or SendCancels did not send.
int CKR_QuicklyTrade::EntrustRevokeOf(int kind, const CString& optionCode, const CString& contractNo, const char* basic) {
  if (!IsServerLinked()) {
    MessageBox("尚未连接服务器,请检查网络状态再进行交易!", kTip, MB_ICONWARNING);
    return 0;
  }
  char* buffer = nullptr;
  int count = 0;
  if (KR_GetAns(140304, m_nTradeServer, buffer, count, 0, 0, 0) != 0 || !buffer || count <= 0) {
    // The pipe reports no rows and an unread query alike: an account without orders has nothing to cancel.
    delete[] buffer;
    return 1;
  }
  std::vector<CKROptionAnsFun0304> mine;
  for (int i = 0; i < count; ++i) {
    CKROptionAnsFun0304 r;
    std::memcpy(&r, buffer + size_t(i) * sizeof r, sizeof r);
    const std::string code = Field(r.szTradeCode, sizeof r.szTradeCode), number = Field(r.szContractCode, 16);
    // Empty codes are excluded on purpose: two empty strings are equal, and an order without a
    // code would otherwise match a window without one.
    if ((!code.empty() && code == (LPCSTR)optionCode) || (!number.empty() && number == (LPCSTR)contractNo))
      mine.push_back(r);
  }
  delete[] buffer;
  std::vector<RevokeOrder> orders;
  // The open quantity is ordered minus filled, so 10 ordered and 4 filled leaves 6. The
  // subtraction is unsigned because signed overflow is undefined.
  for (const auto& r : mine)
    orders.push_back(RevokeOrder{r.nTradeType, r.cOpenClose, r.llOrderPrice,
                                 (long long)((unsigned long long)r.llOrderQty - (unsigned long long)r.llFilledQty)});
  std::vector<int> chosen;
  int64_t quantity = 0;
  // The chosen numbers are positions in orders, which was filled in step with mine, so they can
  // index mine below. Filtering one list without the other would cancel the wrong orders.
  if (!ChooseRevoke(orders, kind, m_llOrderPrice, &chosen, &quantity)) {
    LogError("CKR_QuicklyTrade::EntrustRevoke", __LINE__, "撤销类型不支持");
    return 0;
  }
  if (chosen.empty()) return 1;
  std::vector<CKROptionAnsFun0304> picked;
  for (int i : chosen) picked.push_back(mine[size_t(i)]);
  PrepareData0201Ext(picked);
  // Kinds up to 4 name the contract by its option code, higher kinds by the contract number from
  // the basic information.
  const std::string code = kind <= 4 ? std::string((LPCSTR)optionCode) : Field(basic, 16);
  const std::string question = RevokeQuestion(kind, code.c_str(), m_llOrderPrice, quantity, m_ladder.m_state.fourDecimals);
  // A null question while m_bRevoking is raised means the trader has already agreed in the order's
  // own dialog.
  return SendCancels(*this, m_bRevoking ? nullptr : question.c_str(), MB_ICONQUESTION);
}

// ---- condition orders -------------------------------------------------------------------------------------------

int CKR_QuicklyTrade::AddCondTrigger(int side) {
  // The condition is made from the contract, quantity and trigger as they stand now, before the confirmation.
  OrderTicket t;
  if (!TakeTicket(&t, "获取[设置]-[交易设置]-[极速交易]数据失败!")) return 0;
  // The same opening check as for an order: a covered sell with result -2 may go on, any other
  // message stops the condition.
  char message[256];
  std::memset(message, 0, sizeof message);
  const KRMD_struOptionBasicInfo& b = *reinterpret_cast<const KRMD_struOptionBasicInfo*>(t.basic);
  const BOOL covered = m_chkCovered.GetCheck() == BST_CHECKED, both = m_chkBothSides.GetCheck() == BST_CHECKED;
  const int r = KR_JudgeRiskControl(t.basic, int(t.quantity & 0xffffffff), side, message, 256, b.iContractUnit, 0);
  if (!(covered && side == 2 && r == -2) && message[0]) {
    MessageBox(message, kTip, MB_ICONWARNING);
    return 0;
  }
  const KR_struDefaultParam& d = t.settings;
  const std::string way = side == 1 ? ConditionTradeWay(1, d.condBuyPriceKind, d.condBuyPriceIndex)
                                    : ConditionTradeWay(2, d.condSellPriceKind, d.condSellPriceIndex);
  KR_struCondTrigger made;
  // Zeroed first, so fields not set below hold no stray bytes when the record is stored.
  std::memset(&made, 0, sizeof made);
  made.nKind = side;
  made.nTwoWay = both ? 1 : 0;
  made.nCovered = covered ? 1 : 0;
  std::memcpy(made.szContractName, t.basic + 40, 24);
  std::memcpy(made.szOptionCode, t.basic, 16);
  std::memcpy(made.szTradeCode, t.basic + 16, 24);
  // The copies above take fixed widths that may lack a final zero, so each text is closed at its
  // last byte.
  made.szContractName[39] = made.szOptionCode[15] = made.szTradeCode[23] = 0;
  made.llQuantity = t.quantity;
  made.llTriggerPrice = t.price;
  // The 交易方式 shown (and confirmed) goes with the condition: the order it sends later takes it, not the
  // settings as they stand then.
  made.nPriceWay = side == 1 ? KrCondPriceWay(d.condBuyPriceKind, d.condBuyPriceIndex)
                             : KrCondPriceWay(d.condSellPriceKind, d.condSellPriceIndex);
  // Fetched once before the branch, because both roads judge the contract against it.
  const long long under = UnderlyingPrice(*this);
  if (d.confirmOrder) {
    std::memset(message, 0, sizeof message);
    KR_JudgeRiskControl(t.basic, (__int64)under, message, 256);
    int kinds = 0, remind = 0;
    // Either a risk message or a failed contract type ends here. Only the message is shown to the
    // trader; both cases are logged.
    if (message[0] || KR_ContractType(t.basic, (__int64)under, kinds, remind) != 0) {
      if (message[0]) MessageBox(message, kTip, MB_ICONWARNING);
      LogError("CKR_QuicklyTrade::AddCondTrigger", __LINE__, "获取合约类型信息失败");
      return 0;
    }
    const std::string warning = KrContractWarning(kinds, remind);
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKR_EntrustSure sure(this);
    sure.SetTitle("条件单委托");
    sure.SetEntrustText(ConditionSummaryText(way.c_str(), Field(made.szOptionCode, 16).c_str(),
                                             Field(made.szContractName, 24).c_str(), made.llQuantity,
                                             made.llTriggerPrice, t.fourDecimals)
                            .c_str());
    sure.SetWarnText(warning.c_str());
    sure.m_nNoWarning = warning.empty() ? 1 : 0;
    if (sure.DoModal() != IDOK) return 0;
    if (sure.m_nDontRemind) KR_SetContractPointOut(t.basic, remind & ~kinds);
  } else {
    std::memset(message, 0, sizeof message);
    KR_JudgeRiskControl(t.basic, (__int64)under, message, 256);
    if (message[0]) {
      MessageBox(message, kTip, MB_ICONWARNING);
      return 0;
    }
  }
  KR_struCondTrigger* table = nullptr;
  int count = 0;
  // If the stored conditions cannot be read, nothing is written: a matching one could be missed.
  if (KR_GetCondTrigger(table, count, 0) != 0) return -1;
  KR_struCondTrigger record = made;
  for (int i = 0; table && i < count; ++i) {
    const KR_struCondTrigger& e = table[i];
    // An equal condition is merged instead of added. Contract, trigger price, side, both-sides
    // flag, covered flag and price way must all agree: 3 stored and 2 new then become one
    // condition of 5.
    if (Field(e.szOptionCode, 16) == Field(made.szOptionCode, 16) && e.llTriggerPrice == made.llTriggerPrice &&
        e.nKind == side && e.nTwoWay == made.nTwoWay && e.nCovered == made.nCovered && e.nPriceWay == made.nPriceWay) {
      // Starts from the stored record, so its other fields are kept and only the quantity changes.
      // It is a copy, so it outlives the table deleted below.
      record = e;
      record.llQuantity = (long long)((unsigned long long)record.llQuantity + (unsigned long long)made.llQuantity);
      break;
    }
  }
  delete[] table;
  KR_SetCondTrigger(&record, 1);
  // Shows the new condition at once instead of waiting for the next timer round.
  RefreshCondTriggerColumns();
  return 0;
}

// ---- short-cut keys ------------------------------------------------------------------------------------------

namespace {
// The gate of every short-cut: the box ticked, a contract with its basic information.
bool ShortcutGate(CKR_QuicklyTrade& w) {
  // An unticked box ends the key silently; the later refusals tell the trader why.
  if (w.m_chkShortcut.GetCheck() != BST_CHECKED) return false;
  if (!w.HasContract()) {
    w.MessageBox("请选择合约进行交易!", kTip, MB_ICONWARNING);
    return false;
  }
  // m_basic must belong to the chosen code before a key acts, since the price limits and the order
  // row are taken from it.
  if (Field(w.m_basic + 16, 24) != (LPCSTR)w.m_strOptionCode && Field(w.m_basic, 16) != (LPCSTR)w.m_strOptionCode &&
      !w.FindBasicInfo(w.m_strOptionCode)) {
    CString text;
    text.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", (LPCSTR)w.m_strOptionCode);
    w.MessageBox(text, kTip, MB_ICONERROR);
    return false;
  }
  return true;
}

// The price of an action's ladder level into the order price; false (with the box) when there is none.
bool LevelToPrice(CKR_QuicklyTrade& w, int action, const char* badLevel) {
  // The snapshot is fetched anew for each key press, so the level is priced from the current book
  // and not from the last painted one.
  if (!w.RefreshOptionSnapshot() || !w.m_pOptionSnap) {
    w.MessageBox("获取行情快照数据失败,禁止委托下单!", kTip, MB_ICONWARNING);
    return false;
  }
  const KRMD_struOptionSnapshot* s = reinterpret_cast<const KRMD_struOptionSnapshot*>(w.m_pOptionSnap);
  const KRMD_struOptionBasicInfo& b = *reinterpret_cast<const KRMD_struOptionBasicInfo*>(w.m_basic);
  // The action's configured level is looked up among the last price, the two sides of the book and
  // the two limit prices. A negative result means the setting is invalid, and zero means that
  // level has no price now. m_llOrderPrice is written only for a positive price.
  const int64_t p = LevelPrice(w.m_shortcutLevel[action], s->nLastPrice, s->arrnSide1Price, s->arrnSide2Price,
                               b.nHighLimitPrice, b.nLowLimitPrice);
  if (p < 0) {
    w.MessageBox(badLevel, kTip, MB_ICONERROR);
    return false;
  }
  if (p == 0) {
    w.MessageBox("无此盘口价位,委托失败!\n请在[设置]-[交易设置]-[极速交易]中重新设置盘口!", kTip, MB_ICONWARNING);
    return false;
  }
  w.m_llOrderPrice = p;
  return true;
}
}  // namespace

// Runs one short-cut action. For the order keys it returns 1 when EntrustOrder reports 0, the
// reverse of that method's own convention; the cancel and close keys return their method's result.
int CKR_QuicklyTrade::ShortKeyEntrustDispatch(int action) {
  if (!ShortcutGate(*this)) return 0;
  // The actions from kKeyCancelLatest on need no quantity, so they branch off before the field is
  // read. This depends on the order of the action numbers: a new order key has to come before
  // kKeyCancelLatest.
  if (action >= kKeyCancelLatest) {
    m_llOrderPrice = 0;
    if (action == kKeyCancelLatest) return ShortKeyEntrustCancelLatest();
    if (action == kKeyCancelAll) return ShortKeyEntrustAllCancel();
    return ShortKeyEntrustAllClose();
  }
  CString text;
  m_edQty.GetWindowText(text);
  m_llOrderQty = KrOrderQuantity(text);
  if (m_llOrderQty <= 0) {
    MessageBox("请输入正确的委托数量", kTip, MB_ICONWARNING);
    m_edQty.SetFocus();
    return 0;
  }
  const KR_struDefaultParam* d = Defaults();
  const bool market = action == kKeyMarketBuy || action == kKeyMarketSell;
  // As with the buttons, the single-order limit applies only without autoSplit. Market keys are
  // checked against the market order limits, the others against the limit order ones.
  if ((!d || !d->autoSplit) && !CheckQuantityLimit(market ? 1 : 0)) return 0;
  // Cleared so that the market keys send no old price; the limit keys set it again through
  // LevelToPrice.
  m_llOrderPrice = 0;
  const BOOL both = m_chkBothSides.GetCheck() == BST_CHECKED, covered = m_chkCovered.GetCheck() == BST_CHECKED;
  switch (action) {
    case kKeyBuy:
      if (!LevelToPrice(*this, action, "买入快捷键委托价格设置错误\n请在[设置]-[交易设置]-[极速交易]中重新设置盘口!")) return 0;
      return EntrustOrder(1, 1, both, covered) == 0;
    case kKeySell:
      if (!LevelToPrice(*this, action, "卖出快捷键委托价格设置错误\n请在[设置]-[交易设置]-[极速交易]中重新设置盘口!")) return 0;
      return EntrustOrder(2, 1, both, covered) == 0;
    case kKeyMarketBuy:
    case kKeyMarketSell: {
      // For the market keys the configured level stands for a price type, and a negative result
      // means the setting is not usable.
      const int type = ShortcutMarketType(m_shortcutLevel[action]);
      if (type < 0) {
        MessageBox(action == kKeyMarketBuy ? "市买快捷键委托价格方式设置错误\n请在[设置]-[交易设置]-[极速交易]中重新设置!"
                                           : "市卖快捷键委托价格方式设置错误\n请在[设置]-[交易设置]-[极速交易]中重新设置!",
                   kTip, MB_ICONERROR);
        return 0;
      }
      return EntrustOrder(action == kKeyMarketBuy ? 1 : 2, type, both, covered) == 0;
    }
    case kKeyCoveredOpen:
      if (!LevelToPrice(*this, action, "备开快捷键委托价格设置错误\n请在[设置]-[交易设置]-[极速交易]中重新设置盘口!")) return 0;
      // A covered opening is a sell with the covered flag, so both are fixed here whatever the
      // covered box shows.
      return EntrustOrder(2, 1, both, TRUE) == 0;
    case kKeyCoveredClose:
      if (!LevelToPrice(*this, action, "备平快捷键委托价格设置错误\n请在[设置]-[交易设置]-[极速交易]中重新设置盘口!")) return 0;
      // A covered close is a buy that closes a position, which only the one-sided cases can do.
      // With both sides ticked each row would be an opening, so the key is refused.
      if (both) {
        MessageBox("委托方式错误:备兑开仓只允许卖出方向", kTip, MB_ICONWARNING);
        return 0;
      }
      return EntrustOrder(1, 1, FALSE, TRUE) == 0;
    default:
      return 0;
  }
}

namespace {
// The contract's cancellable orders; -1 when they cannot be read, else their number.
int ContractOrders(CKR_QuicklyTrade& w, std::vector<CKROptionAnsFun0304>* mine, int* all) {
  char* buffer = nullptr;
  int count = 0;
  *all = 0;
  // A failed read is treated as no orders. The buffer is still deleted below, which is harmless
  // for null.
  if (KR_GetAns(140304, w.m_nTradeServer, buffer, count, 0, 0, 0) != 0 || !buffer) count = 0;
  *all = count;
  for (int i = 0; i < count; ++i) {
    CKROptionAnsFun0304 r;
    std::memcpy(&r, buffer + size_t(i) * sizeof r, sizeof r);
    const std::string code = Field(r.szTradeCode, sizeof r.szTradeCode), number = Field(r.szContractCode, 16);
    // Matches by trade code or by contract number, and an empty field never counts as a match.
    if ((!code.empty() && code == (LPCSTR)w.m_strOptionCode) || (!number.empty() && number == (LPCSTR)w.m_strContractNo))
      mine->push_back(r);
  }
  delete[] buffer;
  return int(mine->size());
}

// The contract's cancellable orders for a cancel key; false, after telling the trader, when the link is down,
// the account has none or the contract has none.
bool CancellableOfContract(CKR_QuicklyTrade& w, std::vector<CKROptionAnsFun0304>& mine) {
  if (!w.IsServerLinked()) {
    w.MessageBox(kNotLinked, kTip, MB_ICONWARNING);
    return false;
  }
  int all = 0;
  // The account's total and the contract's own list are kept apart, so the trader is told which of
  // the two is empty.
  ContractOrders(w, &mine, &all);
  if (all <= 0) {
    w.MessageBox("当前账户下,没有可以撤销的委托单!", kTip, MB_ICONWARNING);
    return false;
  }
  if (mine.empty()) {
    CString text;
    text.Format("当前账户下,该期权合约[%s]没有可以撤销的委托", (LPCSTR)w.m_strOptionCode);
    w.MessageBox(text, kTip, MB_ICONWARNING);
    return false;
  }
  return true;
}

}  // namespace

// Cancels every open order of the contract for which a cancel row can be made. The rows are built
// before the question, so a yes applies to the orders as they stood then.
int CKR_QuicklyTrade::ShortKeyEntrustAllCancel() {
  std::vector<CKROptionAnsFun0304> mine;
  if (!CancellableOfContract(*this, mine)) return 0;
  if (!PrepareData0201Ext(mine)) return 0;
  CString text;
  text.Format("当前账户下,确定撤销该期权合约[%s]全部未成交的委托单", (LPCSTR)m_strOptionCode);
  return SendCancels(*this, text, MB_ICONQUESTION);
}

int CKR_QuicklyTrade::ShortKeyEntrustCancelLatest() {
  std::vector<CKROptionAnsFun0304> mine;
  if (!CancellableOfContract(*this, mine)) return 0;
  // Each key holds date, time and order number, in the same order as mine, so the positions
  // returned by LatestOrders index mine directly. It can return more than one.
  std::vector<LatestOrderKey> keys;
  for (const auto& r : mine)
    keys.push_back(LatestOrderKey{r.nOrderDate, r.nOrderTime, Field(r.szOrderNo, sizeof r.szOrderNo)});
  std::vector<CKROptionAnsFun0304> latest;
  for (int i : LatestOrders(keys)) latest.push_back(mine[size_t(i)]);
  if (!PrepareData0201Ext(latest)) return 0;
  return SendCancels(*this, "确定进行撤销最新单操作?", 0);
}

// Closes all available positions of the contract with limit orders at the price level set for this
// key. It builds its own rows in a local buffer and leaves m_pRows0200 alone. It returns 1 once
// the request is sent and 0 otherwise.
int CKR_QuicklyTrade::ShortKeyEntrustAllClose() {
  if (!IsServerLinked()) {
    MessageBox(kNotLinked, kTip, MB_ICONWARNING);
    return 0;
  }
  if (!LevelToPrice(*this, kKeyCloseAll, "全平快捷键委托价格设置错误\n请在[设置]-[交易设置]-[极速交易]中重新盘口!"))
    return 0;
  long long shortAvail = 0, coveredAvail = 0, longAvail = 0;
  const int held = GetContractPositions(shortAvail, coveredAvail, longAvail);
  CString none;
  none.Format("当前账户下,该期权合约[%s]没有持仓", (LPCSTR)m_strOptionCode);
  // A negative result ends without a box here, while 1 means there are no positions and is told to
  // the trader.
  if (held < 0) return 0;
  if (held == 1) {
    MessageBox(none, kTip, MB_ICONWARNING);
    return 0;
  }
  // Each kind of holding is closed by the opposite trade: long by a sell, short by a buy, covered
  // by a buy with the covered flag. With 5 long, 0 short and 2 covered, two rows result: sell 5
  // and covered buy 2.
  const struct {
    long long quantity;
    int side;
    char covered;
  } legs[] = {{longAvail, 2, '0'}, {shortAvail, 1, '0'}, {coveredAvail, 1, '1'}};
  std::vector<char> rows;
  const std::string number = Field(m_basic, 16);
  for (const auto& l : legs) {
    if (l.quantity <= 0) continue;
    std::vector<char> row(kRow);
    // The flag '1' marks the row as closing and price type 1 is the one the limit keys use. One
    // row that fails stops the whole action, so positions are not closed in part for that reason.
    if (!PrepareData0200Single(number.c_str(), m_nMarket, l.side, '1', l.covered, 1, l.quantity, m_llOrderPrice,
                               row.data())) {
      LogError("CKR_QuicklyTrade::ShortKeyEntrustAllClose", __LINE__, "数据准备失败!");
      return 0;
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  // Reached when positions exist but none of the three has an available quantity.
  if (rows.empty()) {
    MessageBox(none, kTip, MB_ICONWARNING);
    return 0;
  }
  // The rows above and the contract and settings of this ticket are what the question confirms and what leaves.
  OrderTicket t;
  if (!TakeTicket(&t, "获取[设置]-[交易设置]-[极速交易]数据失败!")) return 0;
  const int n = int(rows.size() / kRow);
  const CKROptionReqFun0200* sendRows = reinterpret_cast<const CKROptionReqFun0200*>(rows.data());
  // A last check on the finished rows; one that may not be sent ends the action before any
  // question.
  if (!KrOptionOrderRowsSendable(sendRows, n)) return 0;
  if (t.settings.confirmCloseAll) {
    CString question;
    question.Format(t.settings.cancelSameBeforeOrder
                        ? "当前账户下,确定对该期权合约[%s]所有持仓进行平仓交易且对\n同类型进行撤单?"
                        : "当前账户下,确定对该期权合约[%s]所有持仓进行平仓交易?",
                    (LPCSTR)t.optionCode);
    if (MessageBox(question, kTip, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
    if (t.settings.cancelSameBeforeOrder) {
      // The trader has just agreed to the cancel in the same question, so the flag keeps
      // SendCancels from asking again. The cancels go out before the closing rows.
      m_bRevoking = TRUE;
      EntrustRevokeOf(9, t.optionCode, t.contractNo, t.basic);
      m_bRevoking = FALSE;
    }
  }
  const int sent = KR_SendRequest(m_hWnd, 140200, WM_KR_TRADEANSWER, m_nTradeServer, rows.data(), n, nullptr, 0,
                                  nullptr, 0);
  if (sent <= 0) {
    LogError("CKR_QuicklyTrade::ShortKeyEntrustAllClose", __LINE__, "发送委托失败!");
    MessageBox(kNotLinked, kTip, MB_ICONWARNING);
    return 0;
  }
  // Several closing rows share one request number, so they are registered together.
  if (n > 1) m_waitingOrders.Sent(sent, sendRows, n);
  const std::string name = Field(t.basic + 40, 24);
  for (int i = 0; i < n; ++i) {
    CString way;
    TradeWayText(sendRows[i].cOpenClose, sendRows[i].nTradeType, sendRows[i].cCovered, way);
    KR_AddLogInfo(kModule, 2, "%s",
                  SendLogText(1, way, number.c_str(), name.c_str(), sendRows[i].llQuantity, sendRows[i].llPrice,
                              t.fourDecimals)
                      .c_str());
  }
  return 1;
}

namespace {
// A paste (Ctrl+V, Shift+Insert) into the contract box's field, which takes no typing: the pasted code, taken
// whole, becomes the contract to trade when the basic information knows it; any other text is refused with the
// box and the ladder keeps its contract. A code pasted into a ladder that shows no contract yet, before its basic
// information has come (a ladder of the first start, its market server not found or its lists not loaded yet),
// is kept as the ladder's code and shown in the box, and the every-second timer switches to it once the lists
// are held, as for a code handed over then; only a list that is held and does not know the code refuses it. A
// clipboard with no text but blanks is refused at the field with the refusal tip.
void PasteContract(CKR_QuicklyTrade& w) {
  // Taken whole after trimming; blanks alone count as an empty clipboard.
  const std::string text = KrPasteTrim(KrClipboardText(w.m_hWnd));
  if (text.empty()) {
    // The combo box's child window is its edit field, where the tip belongs. The box itself stands
    // in when there is no child.
    HWND edit = ::GetWindow(w.m_cbCode.m_hWnd, GW_CHILD);
    KrRefuseKey(edit ? edit : w.m_cbCode.m_hWnd, "剪贴板中没有合约代码，未粘贴");
    return;
  }
  const CString code(text.c_str());
  // Pasting the code already held changes nothing, so no lookup or reset is made.
  if (code == w.m_strOptionCode) return;
  // The code fields are at most 24 bytes wide, so a longer text cannot match and is not looked up.
  const bool known = text.size() <= 24 && w.FindBasicInfo(code);
  // All conditions must hold to keep an unverified code: it fits the field, no contract has been
  // shown yet, and the basic list is not held. Once the list is there, an unknown code falls
  // through to the refusal.
  if (!known && text.size() <= 24 && w.m_strContractNo.IsEmpty() && (w.m_nBasicCount <= 0 || !w.m_pBasicList)) {
    w.m_strOptionCode = code;
    w.m_ladder.m_state.rebuildPending = true;
    const int at = w.m_cbCode.FindStringExact(-1, code);
    if (at >= 0) w.m_cbCode.DeleteString(at);
    w.m_cbCode.InsertString(0, code);
    w.m_cbCode.SetCurSel(0);
    return;
  }
  if (!known) {
    CString refusal;
    // Cut to 24 bytes, so a long clipboard text does not fill the message box.
    refusal.Format("在基本信息中找不到该合约[%s]的相关信息,禁止交易", text.substr(0, 24).c_str());
    w.MessageBox(refusal, kTip, MB_ICONERROR);
    // Looks up the kept contract again, so that m_basic belongs to it after the failed search.
    if (!w.m_strOptionCode.IsEmpty()) w.FindBasicInfo(w.m_strOptionCode);
    return;
  }
  w.m_strOptionCode = code;
  // Raised before SwitchContract, as OnContractPick does for a pick from the list.
  w.m_ladder.m_state.rebuildPending = true;
  w.SwitchContract();
}

bool IsPasteKey(int vk) {
  // A negative GetKeyState means the key is down. Each paste combination excludes the other
  // modifier, so Ctrl+Shift+V is not taken as a paste.
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  return (vk == 'V' && ctrl && !shift) || (vk == VK_INSERT && shift && !ctrl);
}

// The keys that move the caret or the selection in an edit (with or without Shift, Ctrl+A): in the quantity or
// the code edit they are the edit's, not the ladder's Home/End scroll nor a short-cut key.
bool IsSelectionKey(int vk) {
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END:
      return true;
    case 'A':
      // Alt must be up, because AltGr reports itself as Ctrl together with Alt.
      return ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0;
    default:
      return false;
  }
}

bool IsEditWindow(HWND hwnd) {
  // The buffer is longer than "Edit", so a longer class name cut to fit still differs. The
  // comparison ignores case.
  char name[16] = {};
  return hwnd && ::GetClassNameA(hwnd, name, sizeof name) > 0 && ::lstrcmpiA(name, "Edit") == 0;
}
}  // namespace

// Decides who gets a key press: TRUE means it was used up here, FALSE lets it go on to the focused
// control. The order of the tests matters: paste and Esc in the contract box come first, then the
// edits' own caret keys, the configured short-cuts, and last Home and End.
BOOL CKR_QuicklyTrade::HandleShortcutKey(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN) return FALSE;
  const int vk = NormaliseKey(int(pMsg->wParam));
  // A combo box passes typing to its child edit, so a message for either window counts as the
  // contract box.
  HWND edit = ::GetWindow(m_cbCode.m_hWnd, GW_CHILD);
  const bool inCodeEdit = pMsg->hwnd && (pMsg->hwnd == edit || pMsg->hwnd == m_cbCode.m_hWnd);
  if (inCodeEdit && IsPasteKey(vk)) {
    PasteContract(*this);
    return TRUE;
  }
  // Esc with the box's list dropped closes the list and picks nothing, as in any drop-down: a list left open would
  // take the trader's next click beside the box as the pick of another contract.
  if (inCodeEdit && vk == VK_ESCAPE && m_cbCode.GetDroppedState()) {
    m_cbCode.ShowDropDown(FALSE);
    return TRUE;
  }
  // Elsewhere Esc and Enter are swallowed, because a dialog would otherwise take them as Cancel or
  // OK and could close the ladder.
  if (!inCodeEdit && (vk == VK_ESCAPE || vk == VK_RETURN)) return TRUE;
  // Home and End in the contract box are the ladder's, never the caret's: the box takes no typing.
  const bool homeOrEnd = vk == VK_HOME || vk == VK_END;
  if (IsSelectionKey(vk) && IsEditWindow(pMsg->hwnd) && !(inCodeEdit && homeOrEnd)) return FALSE;
  int keys[kKeyActions];
  for (int a = 0; a < kKeyActions; ++a) keys[a] = m_shortcutKey[a];
  // A matched key is used up even when ShortKeyEntrustDispatch refuses to act, so it does not also
  // reach a control as typing.
  const int action = ShortcutAction(vk, keys);
  if (action >= 0) {
    ShortKeyEntrustDispatch(action);
    return TRUE;
  }
  // Only the plain ladder display scrolls by these keys. Home goes to the top row, and End makes
  // the last row visible.
  if (homeOrEnd && m_nDisplayMode == 0 && m_grid.m_hWnd) {
    if (vk == VK_HOME) m_grid.SetScrollPos32(SB_VERT, 0);
    else m_grid.EnsureVisible(m_grid.GetRowCount() - 1, kColPrice);
    // The trader scrolled the ladder to the row he means to click: it stays there and no longer follows the
    // last price, as after a turn of the wheel, nor centres on it at the next tick when a switch asked for
    // that and no tick of the ladder has come since (one that came in another display mode).
    m_grid.m_bWheelScrolled = TRUE;
    m_ladder.m_state.centrePending = false;
    m_grid.Invalidate(FALSE);
    return TRUE;
  }
  // Whatever is left is swallowed in the contract box, which takes no typing, and passed on
  // everywhere else.
  return inCodeEdit ? TRUE : FALSE;
}
