// The contract list's filter bar.
#include "KrContractBoard.h"

// Turns the selections of four drop-down lists into one stored filter and tells the parent window
// when it has changed. The message carries no data: the parent fetches the filter from here.
// Choices gathered from the contract rows feed three of the lists. Selecting an item by code
// raises no CBN_SELCHANGE, so refills and resets start no further round, and a refill leaves the
// stored filter as it was.
BEGIN_MESSAGE_MAP(CKRDialog_ContractFilter, CDialogEx)
  ON_CBN_SELCHANGE(KR_IDC_FILTER_UNDERLYING, OnUnderlyingChanged)
  ON_CBN_SELCHANGE(KR_IDC_FILTER_CALLPUT, OnCallPutChanged)
  ON_CBN_SELCHANGE(KR_IDC_FILTER_FLAG, OnFlagChanged)
  ON_CBN_SELCHANGE(KR_IDC_FILTER_MONTH, OnMonthChanged)
END_MESSAGE_MAP()

namespace {

void Fill(CComboBox& list, const std::vector<std::string>& items) {
  list.ResetContent();
  for (const std::string& s : items) list.AddString(s.c_str());
  list.SetCurSel(0);
}

std::string SelectedText(CComboBox& list) {
  const int sel = list.GetCurSel();
  // Without a selection GetCurSel gives -1, for which there is no text to fetch.
  if (sel < 0) return std::string();
  CString text;
  list.GetLBText(sel, text);
  return std::string((LPCSTR)text);
}

}  // namespace

CKRDialog_ContractFilter::CKRDialog_ContractFilter() : CDialogEx(KR_IDD_CONTRACTFILTER, nullptr) {}

CKRDialog_ContractFilter::~CKRDialog_ContractFilter() {}

void CKRDialog_ContractFilter::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  // List i is bound to the id kFirstListId + i, so the ids must stay consecutive and in the order
  // of the indexes used throughout.
  for (int i = 0; i < krcontract::kListCount; ++i) DDX_Control(pDX, krcontract::kFirstListId + i, m_lists[i]);
}

BOOL CKRDialog_ContractFilter::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the lists to their controls; filling them
  // must wait for that.
  CDialogEx::OnInitDialog();
  const krcontract::FilterChoices none;
  for (CKRComboBox& list : m_lists) list.SetPassKeys({});  // worked by the mouse: every key-down is consumed
  Fill(m_lists[0], krcontract::UnderlyingItems(none));
  Fill(m_lists[1], krcontract::CallPutItems());
  Fill(m_lists[2], krcontract::FlagItems(none));
  Fill(m_lists[3], krcontract::MonthItems(none));
  return TRUE;
}

BOOL CKRDialog_ContractFilter::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Escape closes the bar.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_ContractFilter::FillFilterLists(const char* rows, int count) {
  krcontract::AddChoices(m_choices, rows, count);
  // The choices are gathered even without a window; only the refill needs the controls.
  if (!m_hWnd) return;
  Fill(m_lists[0], krcontract::UnderlyingItems(m_choices));
  Fill(m_lists[2], krcontract::FlagItems(m_choices));
  Fill(m_lists[3], krcontract::MonthItems(m_choices));
}

void CKRDialog_ContractFilter::OnListChanged(int index) {
  // The resets come before ReadFilter, so that the stored filter holds no selection just dropped.
  for (int i : krcontract::ListsResetBy(index)) m_lists[i].SetCurSel(0);
  ReadFilter();
  if (CWnd* pane = GetParent()) pane->PostMessage(WM_KR_CONTRACTFILTER, 0, 0);
}

void CKRDialog_ContractFilter::ReadFilter() {
  // The call-or-put list has fixed items, so its position is enough; positions in the others can
  // shift as choices are added, so their texts are passed.
  m_filter = krcontract::ReadFilter(SelectedText(m_lists[0]), m_lists[1].GetCurSel(), SelectedText(m_lists[2]),
                                    SelectedText(m_lists[3]));
}
