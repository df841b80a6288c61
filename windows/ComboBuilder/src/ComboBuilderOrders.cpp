// The builder window's order roads: "一键下单", the single-leg order box, the trade answers, and the automatic
// watch started, stopped and ended from the window. The rules are ComboBuilderCore's (KrComboOrderRules.h,
// KrComboMonitorRules.h); the sender and the worker are CKR_LegOrderSender and CKR_MonitorWorker. Window
// thread only.
#include <algorithm>
#include <cstring>

#include "KrComboEntrustSureDlg.h"
#include "KrComboOrderBox.h"
#include "KrQuoteStore.h"

#include "KrSelfHelpStrategy.h"
#include "LogSink.h"

// Ends the watch without asking; the question is up to the caller. It takes back what
// OnBnClickedButtonMonitor did to the copies box, the button and the two lists, but leaves
// m_watchLegs and m_watchCopies, which OnMsgMonitorTrigger still needs afterwards. Returning true
// lets CheckMonitorStop chain it with &&.
bool CKR_SelfHelpStrategy::EndWatch() {
  m_worker.StopWatch();
  m_nMonitoring = 0;
  if (m_copies.m_hWnd) m_copies.EnableWindow(TRUE);
  m_rowButtons[2].m_strCaption = krbuilder::kCaptionStart;
  if (m_rowButtons[2].m_hWnd) {
    m_rowButtons[2].SetWindowText(krbuilder::kCaptionStart);
    m_rowButtons[2].Invalidate(FALSE);
  }
  EnableLists();
  return true;
}

namespace {
// Leg grid columns of the price cell by layout.
int PriceColumnOf(bool custom) { return custom ? 5 : 4; }
}  // namespace

// Borrows the window's buffers and copies nothing, so the result holds only until they are read
// anew. A null buffer gets a count of 0, whatever the member count says.
krbuilder::OrderMarketData CKR_SelfHelpStrategy::MarketData() const {
  krbuilder::OrderMarketData md;
  md.codes = reinterpret_cast<const CKRDCM_struOptionMarketCode*>(m_pOptionCodes);
  md.codeCount = m_pOptionCodes ? m_nOptionCodes : 0;
  md.basics = reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasics);
  md.basicCount = m_pBasics ? m_nBasics : 0;
  return md;
}

// Gives one input per row of m_legRows at the same index, so OnMsgLegOrder can pick a leg by its
// number. The price is the cell's text, where the user's edits are, not the leg's nPrice; a market
// cell gives its price type instead. Without a grid window the list is empty.
std::vector<krbuilder::LegOrderInput> CKR_SelfHelpStrategy::LegOrderInputs() {
  std::vector<krbuilder::LegOrderInput> out;
  if (!m_legs.m_hWnd) return out;
  const int fixed = m_legs.GetFixedRowCount(), priceCol = PriceColumnOf(m_bCustomLegColumns);
  for (size_t i = 0; i < m_legRows.size(); ++i) {
    krbuilder::LegOrderInput in;
    in.row = m_legRows[i];
    const int r = fixed + int(i);
    CGridCellBase* cell = m_legs.IsValid(r, priceCol) ? m_legs.GetCell(r, priceCol) : nullptr;
    if (auto* spin = dynamic_cast<CPriceSpinCtrlButtonCell*>(cell)) in.priceText = (LPCSTR)spin->GetShowText();
    if (auto* market = dynamic_cast<CMarketPriceTypeGridCell*>(cell)) in.marketPriceType = market->GetMarketPriceType();
    out.push_back(in);
  }
  return out;
}

bool CKR_SelfHelpStrategy::ReadCopies(int64_t* copies) {
  CString text;
  m_copies.GetWindowText(text);
  *copies = krbuilder::CopiesOf((LPCSTR)text);
  return *copies > 0;
}

// ---- "一键下单" -------------------------------------------------------------------------------------------------

void CKR_SelfHelpStrategy::OnBnClickedButtonOrder() {
  if (!CheckMonitorStop()) return;
  EnableLists();
  // The grid must show the legs the window holds; otherwise nothing is ordered.
  if (!m_legs.m_hWnd || m_legs.GetRecordCount() != int(m_legRows.size())) return;
  FindTradeServer();
  CString copies;
  m_copies.GetWindowText(copies);
  const krbuilder::OrderMarketData md = MarketData();
  const krbuilder::LegCheckResult checked =
      krbuilder::CheckLegsForOrder(LegOrderInputs(), (LPCSTR)copies, md, m_sender.Account(),
                                   CKR_LegOrderSender::RiskCheck(), [this] { return m_sender.MakeOrderReference(); });
  if (!checked.ok) {
    CKR_LegOrderSender::ShowRefusal(this, checked.box, checked.icon, checked.logs);
    return;
  }
  CKR_EntrustSureDlg sure(this);
  // The rows confirmed here and the rows sent below come from the same check. The grid is not read
  // again after the dialog, so what is ordered is what was checked.
  sure.SetLegRows(int(checked.confirm.size()), checked.confirm.data());
  if (sure.DoModal() != IDOK) return;
  m_sender.EntrustOrder(this, m_hWnd, checked.rows.data(), int(checked.rows.size()), md);
}

// ---- one leg through the order box -----------------------------------------------------------------------------

LRESULT CKR_SelfHelpStrategy::OnMsgLegOrder(WPARAM wRow, LPARAM) {
  if (!CheckMonitorStop()) return 0;
  EnableLists();
  krbuilder::CKR_OrderBox box(this);
  // A row that matches no leg skips the filling below and opens the box without an order in it.
  const int i = LegIndexOfRow(int(wRow));
  if (i >= 0) {
    int64_t copies = 0;
    if (!ReadCopies(&copies)) {
      MessageBox("请输入正确的份数", "提示", MB_OK | MB_ICONERROR);
      return 0;
    }
    // The index fits this list because LegIndexOfRow has found m_legRows and the legs equal in
    // number.
    const krbuilder::LegOrderInput in = LegOrderInputs()[size_t(i)];
    int priceType = 1;
    int64_t price = 0;
    if (in.row.nPriceMode == 0 || in.row.nPriceMode == 2) {
      // The leg's price exactly as shown at the contract's decimals; a text that is no such price is refused
      // here rather than handed to the box as another price. A leg without a price yet ("0.0000") opens the
      // box without one.
      price = krbuilder::LegPriceOf(in.priceText, MarketData(), in.row.szTradeCode);
      // "0.0000" and an empty text hold nothing but zeros and points, so the box opens without a
      // price. "0.0100" holds a 1 and therefore has to yield a price above 0.
      const bool noPrice = in.priceText.find_first_not_of("0.") == std::string::npos;
      if (noPrice) price = 0;
      if (!noPrice && price <= 0) {
        MessageBox("委托价格不合法", "提示", MB_OK | MB_ICONERROR);
        return 0;
      }
    } else if (in.row.nPriceMode == 1) {
      priceType = in.marketPriceType;
    } else {
      MessageBox("价格类型不支持", "提示", MB_OK | MB_ICONERROR);
      return 0;
    }
    // The code may fill its field without a terminator, so its length is limited to the field's
    // size.
    const std::string trade(in.row.szTradeCode, strnlen(in.row.szTradeCode, sizeof in.row.szTradeCode));
    // A leg's quantity is meant per copy: a quantity of 2 with 5 copies opens the box with 10.
    box.SetOrderInfo(trade.c_str(), in.row.nSide == 1 ? 1 : 0, in.row.nQuantity * copies, priceType, price);
  }
  box.DoModal();
  return 1;
}

// ---- answers ---------------------------------------------------------------------------------------------------

LRESULT CKR_SelfHelpStrategy::OnMsgKRTradeCenter(WPARAM head, LPARAM) {
  return m_sender.OnOrderAnswer(this, head, m_bOrderTip) >= 0 ? 1 : 0;
}

// ---- the automatic watch ---------------------------------------------------------------------------------------

void CKR_SelfHelpStrategy::OnBnClickedButtonMonitor() {
  if (m_nMonitoring) {
    if (m_worker.AskToStop(this, krbuilder::kAskStopWatch) == 1) EndWatch();
    return;
  }
  std::vector<std::string> codes;
  for (const krbuilder::KR_struLegGridRow& r : m_legRows)
    codes.emplace_back(r.szTradeCode, strnlen(r.szTradeCode, sizeof r.szTradeCode));
  // When the grid is out of step with the rows, the check gets an empty list rather than legs the
  // user may not be seeing.
  if (!m_legs.m_hWnd || m_legs.GetRecordCount() != int(m_legRows.size())) codes.clear();
  const std::string refusal = krbuilder::MonitorStartCheck(codes);
  if (!refusal.empty()) {
    MessageBox(refusal.c_str(), "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // The legs and copies the watch is confirmed on, taken before the question: what leaves when it fires.
  int64_t copyCount = 0;
  if (!ReadCopies(&copyCount)) {
    MessageBox("请输入正确的份数", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  CString copiesText;
  m_copies.GetWindowText(copiesText);
  std::vector<krbuilder::LegOrderInput> legs = LegOrderInputs();
  CKR_AutoMonitorDlg dlg(this);
  dlg.SetMonitorMode(krbuilder::MonitorModeOf(int(m_legRows.size())));
  if (dlg.DoModal() != IDOK) return;
  const krbuilder::AutoMonitorSettings settings = KR_AutoMonitorSettings();
  // Up to here nothing in the window has changed, so a watch that did not start needs no undoing.
  if (m_worker.StartWatch(krbuilder::WatchedLegsOf(m_legRows), krbuilder::MonitorTriggerOf(settings)) == 0) {
    LogFailure("CKR_SelfHelpStrategy::OnBnClickedButtonMonitor", __LINE__, "自动监控未能开始");
    return;
  }
  // Kept for OrderMonitoredLegs, so the orders are priced by the choice made at the start even if
  // the settings change while the watch runs.
  m_nWatchBasis = settings.TriggerPriceChoice;
  m_nWatchOffset = settings.TriggerPriceOffset;
  m_watchLegs.swap(legs);
  m_watchCopies = (LPCSTR)copiesText;
  m_copies.EnableWindow(FALSE);
  // From here on CheckMonitorStop asks before the legs are changed, until EndWatch sets this back
  // to 0.
  m_nMonitoring = 1;
  m_rowButtons[2].m_strCaption = krbuilder::kCaptionStop;
  m_rowButtons[2].SetWindowText(krbuilder::kCaptionStop);
  m_rowButtons[2].Invalidate(FALSE);
  for (UINT id : {UINT(IDC_UNDERLYING), UINT(IDC_MONTH)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
}

LRESULT CKR_SelfHelpStrategy::OnMsgMonitorTrigger(WPARAM watch, LPARAM) {
  // Only the running watch orders, once; a trigger of a watch the user stopped is stale.
  if (!m_nMonitoring || !m_worker.TakeTrigger(watch)) return 0;
  // Ended before ordering, so a message box opened by the order finds the window out of its
  // watching state and a further trigger is turned down above.
  EndWatch();
  OrderMonitoredLegs();
  return 1;
}

void CKR_SelfHelpStrategy::OrderMonitoredLegs() {
  // Has to come before the SnapshotOf calls: their pointers lead into m_pPrices, and a read after
  // them could replace the buffer.
  ReadPrices();
  std::vector<const KRMD_struOptionSnapshot*> snapshots;
  const std::vector<krbuilder::LegOrderInput>& legs = m_watchLegs;
  // A leg without a snapshot adds a null, so snapshots[i] still belongs to legs[i].
  for (const krbuilder::LegOrderInput& in : legs) snapshots.push_back(SnapshotOf(in.row.szTradeCode));
  FindTradeServer();
  const krbuilder::OrderMarketData md = MarketData();
  const krbuilder::MonitoredOrderPlan plan =
      krbuilder::PlanMonitoredOrder(legs, m_watchCopies, snapshots, m_nWatchBasis, m_nWatchOffset, md,
                                    m_sender.Account(), [this] { return m_sender.MakeOrderReference(); });
  if (!plan.ok) {
    KR_AddLogInfo(kModule, 6, "%s", plan.log.c_str());
    MessageBox(plan.box.c_str(), "提示", MB_OK | MB_ICONERROR);
    return;
  }
  m_sender.EntrustOrder(this, m_hWnd, plan.rows.data(), int(plan.rows.size()), md);
}

bool CKR_SelfHelpStrategy::ReadPrices() {
  if (m_optionItems.empty() || m_nOptionServer == -1) return false;
  if (KR_RADorivuGetMaintianData(m_nOptionServer, 1104, m_pPrices, m_nPrices, m_nPricesHeld,
                                 reinterpret_cast<char*>(m_optionItems.data()), int(m_optionItems.size()),
                                 (KR_ENUM_TICKDATA)0) == 0 &&
      m_pPrices && m_nPrices > 0) {
    // In bytes and the largest so far, like m_nQuoteHeld. A failed read does not free the buffer
    // here, unlike the underlying's quote in BoardModel.
    m_nPricesHeld = std::max(m_nPricesHeld, m_nPrices * int(sizeof(KRMD_struOptionSnapshot)));
    return true;
  }
  return false;
}

// WM_CLOSE closes here, not through the dialog manager's IDCANCEL, which Esc sends too.
void CKR_SelfHelpStrategy::OnClose() { OnCancel(); }

// Returning without the base call keeps the window open when the user wants the watch to go on.
// OnClose leads here too, so both ways of leaving ask the question.
void CKR_SelfHelpStrategy::OnCancel() {
  if (m_nMonitoring) {
    if (m_worker.AskToStop(this, krbuilder::kAskCloseWatching) != 1) return;
    EndWatch();
  }
  CKR_DialogExt::OnCancel();
}
