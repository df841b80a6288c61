// The fund page: both centres' available funds per currency and the fund allocation between them.
#include <cstdio>
#include <cstdlib>

#include "AllocationTexts.h"
#include "KrAllocationDesk.h"
#include "KrWindowKeys.h"

using kralloc::kDirections;
using kralloc::kNoAccount;

// Shows what each centre has available per currency and sends transfers between the two. Queries
// and transfers leave through the service and return later as one message, which is sorted by
// function number. A funds answer fills the list of its centre and, where it concerns the chosen
// direction, the form as well; a successful transfer asks both centres again. The combos'
// positions double as data: the currency index maps to a currency code, and the direction index is
// the number of the source centre. Focus moves are restricted so that a late answer does not
// disturb the user's typing or clicking.
BEGIN_MESSAGE_MAP(CKR_FundTransferDlg, CDialogEx)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
  ON_BN_CLICKED(KR_IDC_FUND_TRANSFER, OnBnClickedTransferbtn)
  ON_CBN_SELCHANGE(KR_IDC_FUND_CURRENCY, OnCbnSelchangeCurrencyCombo)
  ON_CBN_SELCHANGE(KR_IDC_FUND_DIRECT, OnCbnSelchangeDirectCombo)
  ON_MESSAGE(WM_KRALLOC_DBLCLK_NC, OnMsgListDBDownNC)
  ON_MESSAGE(WM_KRALLOC_DBLCLK_FC, OnMsgListDBDownFC)
  ON_MESSAGE(WM_KRALLOC_REFRESH, OnMsgListRefresh)
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CKR_FundTransferDlg::CKR_FundTransferDlg() : CDialogEx(KR_IDD_FUNDPAGE, nullptr), m_account(krservice::kStockTradeType) {
  // The field takes plain amounts with two decimals. Grouping stays off because the amount parser
  // refuses "1,000".
  m_editAmount.m_bDecimal = TRUE;
  m_editAmount.m_nIntDigits = krservice::kMoneyWholeDigits;
  m_editAmount.m_nDecDigits = 2;
  m_editAmount.m_bGrouping = FALSE;
  m_editAmount.m_bNegative = FALSE;
}

CKR_FundTransferDlg::~CKR_FundTransferDlg() {}

BOOL CKR_FundTransferDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The members have no window until they are subclassed, so this must come before the combos are
  // filled or selected.
  m_comboCurrency.SubclassDlgItem(KR_IDC_FUND_CURRENCY, this);
  m_comboDirect.SubclassDlgItem(KR_IDC_FUND_DIRECT, this);
  m_editAmount.SubclassDlgItem(KR_IDC_FUND_AMOUNT, this);
  // The strings go in by index because SelectedCurrency turns the selected position back into a
  // code with the same CurrencyChar. Another order in the combo would send the wrong currency.
  for (int i = 0; i < 3; ++i) m_comboCurrency.AddString(krservice::CurrencyText(krservice::CurrencyChar(i)));
  for (const char* d : kDirections) m_comboDirect.AddString(d);
  m_comboCurrency.SetCurSel(0);
  m_comboDirect.SetCurSel(0);
  // The hosts must exist before Layout, which does nothing without them, and before an answer
  // arrives with rows to show.
  m_listNC.CreateHost(this, "NC资金调拨", 1);
  m_listFC.CreateHost(this, "FC资金调拨", 0);
  Layout();
  QueryTransferFundMax(krservice::kFastCentre);
  QueryTransferFundMax(krservice::kOrdinaryCentre);
  return TRUE;
}

BOOL CKR_FundTransferDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape are swallowed, since a dialog would treat them as OK and Cancel and end the
  // page inside its tab. Enter in the amount therefore does not send a transfer.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKR_FundTransferDlg::RebindAccount() { m_account.Rebind(); }

void CKR_FundTransferDlg::ShowMessage(const char* text, CWnd* parent) {
  CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
  KrServiceMessage(parent, text);
}

char CKR_FundTransferDlg::SelectedCurrency() const {
  return krservice::CurrencyChar(m_comboCurrency.m_hWnd ? m_comboCurrency.GetCurSel() : 0);
}

void CKR_FundTransferDlg::QueryTransferFundMax(int system, bool userAsked) {
  if (!GetTradeAccountInfo()) {
    // The queries of the page's start stay silent without an account; one the user asked for says why.
    if (userAsked) ShowMessage(kNoAccount, this);
    return;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKRStockReqFun0406 row = krservice::CentreFundsRow(common, system, 0);
  if (!KrServiceSend(m_hWnd, krservice::kFunCentreFunds, m_account.ServerId(), &row, sizeof row))
    KrServiceLog(KR_ALLOC_LOG_MODULE, 6, system == 0 ? "普通交易中心可用资金查询发送失败" : "极速交易中心可用资金查询发送失败");
  else
    m_queryMark = AfxInputMark();
}

void CKR_FundTransferDlg::OnBnClickedTransferbtn() {
  UpdateData(TRUE);
  const char currency = SelectedCurrency();
  // No selection (-1) counts as direction 0, from the ordinary to the fast centre.
  const int direction = m_comboDirect.GetCurSel() < 0 ? 0 : m_comboDirect.GetCurSel();
  CString text;
  m_editAmount.GetWindowText(text);
  // The amount as typed, whole: "1,000", "0.234" or "-1" is refused, never read as another amount.
  const long long cents = krservice::MoneyCents((LPCSTR)text);
  const double amount = krservice::MoneyOfCents(cents);
  // The account is checked before the amount, so without one the user is told about the account
  // even if the amount is wrong too.
  if (!GetTradeAccountInfo()) {
    ShowMessage(kNoAccount, this);
    return;
  }
  if (cents <= 0) {
    ShowMessage("转账金额不正确,请重新输入！", this);
    m_editAmount.SetFocus();
    return;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKRStockReqFun0404 row = krservice::FundAllocationRow(common, direction, currency, amount);
  if (!KrServiceSend(m_hWnd, krservice::kFunFundAllocation, m_account.ServerId(), &row, sizeof row)) {
    // Not sent: the form stays as it is so the user can try again.
    KrServiceLog(KR_ALLOC_LOG_MODULE, 6, "资金划转指令发送失败");
    ShowMessage("资金划转指令发送失败!", this);
    return;
  }
  CString dirText;
  m_comboDirect.GetWindowText(dirText);
  char line[256];
  std::snprintf(line, sizeof line, "资金划转:%s,划转金额：%.2f", (LPCSTR)dirText, amount);
  KrServiceLog(KR_ALLOC_LOG_MODULE, 2, line);
  // Emptied as soon as the request has left, without waiting for the answer. A second click then
  // finds no amount and is refused, so the same transfer is not sent twice by accident.
  m_editAmount.SetWindowText("");
  // The caret back in the emptied amount, ready for the next transfer while this one is unanswered (the click
  // left it on the button). Only when the focus is on this page: a send never takes it from another window.
  const HWND focus = ::GetFocus();
  if (focus != nullptr && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) m_editAmount.SetFocus();
}

LRESULT CKR_FundTransferDlg::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.funNo == krservice::kFunFundAllocation) {
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKRStockAnsFun0404));
    const CKRStockAnsFun0404* rows = ans.Rows<CKRStockAnsFun0404>();
    const int failed = krservice::FirstFailedRow(rows, n);
    // Success needs both a zero result in the head and no failed row. Otherwise a failed row's own
    // text is shown in preference to the head's error.
    if (head.result == 0 && failed < 0) {
      for (int i = 0; i < n; ++i) KrServiceLog(KR_ALLOC_LOG_MODULE, 7, "资金划转成功!");
      ShowMessage("资金划转成功!", this);
      // Tested again after the message box, because the page's windows may have been destroyed
      // while it was open.
      if (m_comboCurrency.m_hWnd && m_comboDirect.m_hWnd) {
        QueryTransferFundMax(krservice::kFastCentre);
        QueryTransferFundMax(krservice::kOrdinaryCentre);
      }
    } else if (failed >= 0) {
      const std::string why = krservice::RowText(rows[failed]);
      char line[256];
      std::snprintf(line, sizeof line, "资金划转失败,%s", why.c_str());
      KrServiceLog(KR_ALLOC_LOG_MODULE, 3, line);
      ShowMessage(why.c_str(), this);
    } else if (!head.error.empty()) {
      char line[256];
      std::snprintf(line, sizeof line, "资金划转失败,%s", head.error.c_str());
      KrServiceLog(KR_ALLOC_LOG_MODULE, 3, line);
      ShowMessage(head.error.c_str(), this);
    }
    return 1;
  }
  // Only a successful answer gets in here. A failed one falls through to the log line at the end,
  // and the lists and form keep what they showed.
  if (head.funNo == krservice::kFunCentreFunds && head.result == 0) {
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKRStockAnsFun0406));
    const CKRStockAnsFun0406* rows = ans.Rows<CKRStockAnsFun0406>();
    const int direction = m_comboDirect.m_hWnd ? m_comboDirect.GetCurSel() : -1;
    const krservice::FundAnswerPlan plan = krservice::PlanFundAnswer(rows, n, direction, SelectedCurrency());
    // A negative list means the rows belong to neither list, so nothing on the page changes.
    if (plan.list < 0) return 1;
    // The form is updated only when the plan says so. A plan without a row passes null, so the
    // form does not go on showing an earlier row's amount.
    if (plan.form) SetDlgPara(plan.row >= 0 ? &rows[plan.row] : nullptr, true);
    CKRWnd_FundList& list = plan.list == krservice::kOrdinaryCentre ? m_listNC : m_listFC;
    if (list.List().m_hWnd) {
      // The list is detached from its previous rows before it is given the new ones. The cast is
      // needed only because the list takes a non-const char pointer.
      list.List().SetListDataPiont(nullptr, 0);
      list.List().SetListDataPiont(reinterpret_cast<char*>(const_cast<CKRStockAnsFun0406*>(rows)), n);
    }
    return 1;
  }
  if (head.funNo == krservice::kFunCentreFunds) KrServiceLog(KR_ALLOC_LOG_MODULE, 6, "可用资金查询失败");
  return 1;
}

void CKR_FundTransferDlg::SetDlgPara(const CKRStockAnsFun0406* row, bool fromAnswer) {
  // The form is worked out from the row and the currency now selected, so a caller that changes
  // the currency must do so first. A negative direction leaves the direction combo alone.
  const krservice::FundForm f = krservice::FundFormOf(row, SelectedCurrency());
  // Setting the selection from code raises no selection-change notice, so this does not start
  // another query through OnCbnSelchangeDirectCombo.
  if (f.direction >= 0 && m_comboDirect.m_hWnd) m_comboDirect.SetCurSel(f.direction);
  SetDlgItemText(KR_IDC_FUND_AVAILABLE, f.available.c_str());
  // Only on the page the trader sees (an answer to a hidden page's query never takes the focus), and from an
  // answer only while the focus is on this page and his hand has not been on the window since the query left:
  // the window never takes the focus back from another one, nor from the field he types in or the button he is
  // pressing (a press that loses the focus is no click: his transfer would not leave).
  if (!f.focusAmount || !m_editAmount.m_hWnd || !m_editAmount.IsWindowVisible()) return;
  const HWND focus = ::GetFocus();
  if (fromAnswer && (focus == nullptr || !::IsChild(m_hWnd, focus) || AfxHandSince(m_hWnd, m_queryMark))) return;
  m_editAmount.SetFocus();
}

void CKR_FundTransferDlg::TakeListRow(CKRWnd_FundList& list, int row) {
  char* records = nullptr;
  int count = 0;
  if (!list.List().m_hWnd) return;
  list.List().GetListDataPiont(records, count);
  // The row number came by message, so it is checked against the list's present count before it is
  // used as an index into the records.
  if (!records || row < 0 || row >= count) return;
  const CKRStockAnsFun0406* r = reinterpret_cast<const CKRStockAnsFun0406*>(records) + row;
  const int index = krservice::CurrencyIndex(r->cCurrency);
  // Must precede SetDlgPara, which reads the selected currency. Double-clicking a Hong Kong dollar
  // row of 30.50 in the FC list selects that currency, then turns the direction to
  // fast-to-ordinary and shows 30.50.
  if (index >= 0) m_comboCurrency.SetCurSel(index);
  SetDlgPara(r);
}

LRESULT CKR_FundTransferDlg::OnMsgListDBDownNC(WPARAM wParam, LPARAM) {
  TakeListRow(m_listNC, (int)wParam);
  return 0;
}

LRESULT CKR_FundTransferDlg::OnMsgListDBDownFC(WPARAM wParam, LPARAM) {
  TakeListRow(m_listFC, (int)wParam);
  return 0;
}

LRESULT CKR_FundTransferDlg::OnMsgListRefresh(WPARAM wParam, LPARAM) {
  // The message carries the centre number, 0 for ordinary and 1 for fast. Passing true makes a
  // missing account show its message, unlike the silent queries at start.
  QueryTransferFundMax((int)wParam, true);
  return 0;
}

void CKR_FundTransferDlg::OnCbnSelchangeCurrencyCombo() {
  if (!m_comboCurrency.m_hWnd || !m_comboDirect.m_hWnd || !m_listNC.List().m_hWnd || !m_listFC.List().m_hWnd) return;
  // The available amount is that of the source centre: direction 1 reads the FC list, anything
  // else the NC list. It comes from rows already loaded, so changing the currency sends no query.
  CKRWnd_FundList& list = m_comboDirect.GetCurSel() == 1 ? m_listFC : m_listNC;
  char* records = nullptr;
  int count = 0;
  list.List().GetListDataPiont(records, count);
  const CKRStockAnsFun0406* rows = reinterpret_cast<const CKRStockAnsFun0406*>(records);
  const int at = krservice::FundRowOf(rows, count, SelectedCurrency());
  if (at >= 0)
    SetDlgPara(&rows[at]);
  else
    SetDlgItemText(KR_IDC_FUND_AVAILABLE, "0.00");
}

// The index serves directly as the centre to ask: 0 moves money out of the ordinary centre, 1 out
// of the fast one. The form is filled when the answer arrives.
void CKR_FundTransferDlg::OnCbnSelchangeDirectCombo() { QueryTransferFundMax(m_comboDirect.GetCurSel(), true); }

void CKR_FundTransferDlg::OnShowWindow(BOOL bShow, UINT nStatus) { CDialogEx::OnShowWindow(bShow, nStatus); }

void CKR_FundTransferDlg::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  Layout();
}

void CKR_FundTransferDlg::Layout() {
  // Size messages can come before OnInitDialog has created the lists; OnInitDialog calls Layout
  // itself once they exist.
  if (!m_listNC.m_hWnd || !m_listFC.m_hWnd) return;
  KrPlaceCentreLists(*this, KR_IDC_FUND_TRANSFER, m_listNC, m_listFC, KR_IDC_FUND_NC_CAPTION, KR_IDC_FUND_FC_CAPTION);
}

CSize CKR_FundTransferDlg::LeastClientSize() const {
  // Takes the same button, lists and captions as Layout, so that the least size describes the
  // arrangement actually used.
  return KrCentreListsLeast(*this, KR_IDC_FUND_TRANSFER, m_listNC, m_listFC, KR_IDC_FUND_NC_CAPTION, KR_IDC_FUND_FC_CAPTION);
}
