// The close dialog "平仓确认" of the hot-key window. See KrOkdQuery.h.
#include <cstdlib>
#include <cstring>

#include "KrOkdQuery.h"
#include "KrOptionKeyDeskCore.h"
#include "KrOrderBoxRules.h"
#include "KrQueryKept.h"
#include "KrQuoteStore.h"
#include "OptionKeyDeskRes.h"

namespace okd {

namespace {

// A record whose trade code (24 bytes at 16) or code (16 at 0) is the text.
template <class T>
bool Matches(const T& r, const char* text) {
  // The length limits let a field that fills its whole width match without a terminating zero. The
  // second test reads the record's first bytes as the code, so T must begin with its code field.
  return std::strncmp(r.szTradeCode, text, sizeof r.szTradeCode) == 0 || std::strncmp((const char*)&r, text, 16) == 0;
}

}  // namespace

// The dialog sends no order itself. OnInitDialog shows the position the caller described in the
// members, the combo handlers keep the price choice and offset codes and refill the price, and
// OnCloseClicked checks the input and posts the result to m_hNotifyWnd. m_nAllMode switches
// between closing one contract and closing all positions, and m_nPriceType 1 means a limit order
// throughout.
BEGIN_MESSAGE_MAP(CKRDialog_HoldPayoff, CKR_DialogExt)
  ON_BN_CLICKED(IDC_OKD_HP_LIMIT, OnLimit)
  ON_BN_CLICKED(IDC_OKD_HP_MARKET, OnMarket)
  ON_CBN_SELCHANGE(IDC_OKD_HP_CHOICE, OnChoiceChange)
  ON_CBN_SELCHANGE(IDC_OKD_HP_OFFSET, OnOffsetChange)
  ON_BN_CLICKED(IDC_OKD_HP_CLOSE, OnCloseClicked)
  ON_BN_CLICKED(IDC_OKD_HP_CANCEL, OnCancelClicked)
END_MESSAGE_MAP()

CKRDialog_HoldPayoff::CKRDialog_HoldPayoff(CWnd* pParent)
    : CKR_DialogExt(IDD_OKD_HOLDPAYOFF, pParent),
      m_nAllMode(0),
      m_llQuantity(0),
      m_nDirection(0),
      m_hNotifyWnd(nullptr),
      m_pCloseParam(nullptr),
      m_nPriceChoice(1002),
      m_nOffsetUnits(0),
      m_nPriceType(1),
      m_llPrice(0),
      m_nDecimals(3),
      m_editQuantity(KR_NUMEDIT_KEYDESK),
      m_editPrice(KR_NUMEDIT_KEYDESK) {
  // No digit limits until a price is filled in.
  m_editPrice.m_bDecimal = TRUE;
  m_editPrice.m_nIntDigits = 4;
  // RefreshContractQuote replaces this with the contract's m_nDecimals when it fills in a price.
  m_editPrice.m_nDecDigits = 3;
}

CKRDialog_HoldPayoff::~CKRDialog_HoldPayoff() {}

void CKRDialog_HoldPayoff::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OKD_HP_QUANTITY, m_editQuantity);
  DDX_Control(pDX, IDC_OKD_HP_PRICE, m_editPrice);
  DDX_Control(pDX, IDC_OKD_HP_CHOICE, m_comboChoice);
  DDX_Control(pDX, IDC_OKD_HP_OFFSET, m_comboOffset);
  DDX_Control(pDX, IDC_OKD_HP_METHOD, m_comboMethod);
}

BOOL CKRDialog_HoldPayoff::PreTranslateMessage(MSG* pMsg) {
  // Swallows Enter and Escape, so neither key can press a default button or dismiss the dialog:
  // closing a position takes a deliberate press of the button.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

BOOL CKRDialog_HoldPayoff::OnInitDialog() {
  // Must come first: it attaches the control members through DoDataExchange, and the calls below
  // need their windows.
  CKR_DialogExt::OnInitDialog();
  CString quantity;
  quantity.Format("%I64d", m_llQuantity);
  if (m_nAllMode) {
    GetDlgItem(IDC_OKD_HP_CODE_LABEL)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_OKD_HP_CODE)->ShowWindow(SW_HIDE);
    SetDlgItemText(IDC_OKD_HP_NAME_LABEL, "全部平仓:");
    SetDlgItemText(IDC_OKD_HP_NAME, "对所有持仓进行平仓委托");
    SetDlgItemText(IDC_OKD_HP_DIRECTION, "平仓");
    m_editPrice.EnableWindow(FALSE);
    // This is a label and not a number; OnCloseClicked does not parse the price field in this
    // mode.
    m_editPrice.SetWindowText("对手盘");
    SetDlgItemText(IDC_OKD_HP_TOTAL, quantity);
    m_editQuantity.ShowWindow(SW_HIDE);
    m_comboChoice.ShowWindow(SW_HIDE);
    m_comboOffset.ShowWindow(SW_HIDE);
  } else {
    GetDlgItem(IDC_OKD_HP_CODE_LABEL)->ShowWindow(SW_SHOW);
    GetDlgItem(IDC_OKD_HP_CODE)->ShowWindow(SW_SHOW);
    SetDlgItemText(IDC_OKD_HP_NAME_LABEL, "合约名称:");
    SetDlgItemText(IDC_OKD_HP_CODE, m_strCode);
    SetDlgItemText(IDC_OKD_HP_NAME, m_strName);
    // The closing side by m_nDirection: 2 buys to close, 1 sells to close, and any other value
    // leaves the field blank.
    SetDlgItemText(IDC_OKD_HP_DIRECTION, m_nDirection == 2 ? "买入平仓" : m_nDirection == 1 ? "卖出平仓" : "");
    m_editQuantity.SetWindowText(quantity);
    // Limits what the user can type; text set by the program is not cut by it.
    m_editQuantity.SetLimitText(9);
    GetDlgItem(IDC_OKD_HP_TOTAL)->ShowWindow(SW_HIDE);
    for (const okdq::ListItem& c : okdq::PriceChoices()) m_comboChoice.AddString(c.text);
    m_comboChoice.SetCurSel(okdq::kChoiceLatestIndex);
    // SetCurSel sends no CBN_SELCHANGE, so the code belonging to the selected row has to be set by
    // hand, here and for the offset below.
    m_nPriceChoice = 1002;
    for (const okdq::ListItem& o : okdq::OffsetUnits()) m_comboOffset.AddString(o.text);
    m_comboOffset.SetCurSel(okdq::kOffsetNoneIndex);
    m_nOffsetUnits = 0;
    RefreshContractQuote(1002, 0);
  }
  for (const okdq::ListItem& m : okdq::MarketMethods()) m_comboMethod.AddString(m.text);
  m_comboMethod.SetCurSel(0);
  // CheckDlgButton does not run OnLimit either. The method list is therefore disabled by hand, in
  // step with the m_nPriceType of 1 set by the constructor.
  CheckDlgButton(IDC_OKD_HP_LIMIT, BST_CHECKED);
  CheckDlgButton(IDC_OKD_HP_MARKET, BST_UNCHECKED);
  m_comboMethod.EnableWindow(FALSE);
  return TRUE;
}

void CKRDialog_HoldPayoff::OnLimit() {
  // When closing everything, the price field holds only its label and the two lists are hidden, so
  // they stay disabled.
  if (!m_nAllMode) {
    m_editPrice.EnableWindow(TRUE);
    m_comboChoice.EnableWindow(TRUE);
    m_comboOffset.EnableWindow(TRUE);
  }
  m_comboMethod.EnableWindow(FALSE);
  m_nPriceType = 1;
}

void CKRDialog_HoldPayoff::OnMarket() {
  m_editPrice.EnableWindow(FALSE);
  m_comboChoice.EnableWindow(FALSE);
  m_comboOffset.EnableWindow(FALSE);
  m_comboMethod.EnableWindow(TRUE);
  m_comboMethod.SetCurSel(0);
  // Marks the order as not limit for now; OnCloseClicked puts the code of the selected method in
  // its place.
  m_nPriceType = 4;
}

void CKRDialog_HoldPayoff::OnChoiceChange() {
  const int i = m_comboChoice.GetCurSel();
  // With no row selected GetCurSel gives -1, and the previous code is kept. The refresh below then
  // overwrites a price typed by hand.
  if (i >= 0 && i < (int)okdq::PriceChoices().size()) m_nPriceChoice = okdq::PriceChoices()[(size_t)i].code;
  RefreshContractQuote(m_nPriceChoice, m_nOffsetUnits);
}

void CKRDialog_HoldPayoff::OnOffsetChange() {
  const int i = m_comboOffset.GetCurSel();
  if (i >= 0 && i < (int)okdq::OffsetUnits().size()) m_nOffsetUnits = okdq::OffsetUnits()[(size_t)i].code;
  RefreshContractQuote(m_nPriceChoice, m_nOffsetUnits);
}

// Fills the price field in four steps: find the option market, look up the contract's code record,
// use it as the key for its snapshot, and let ClosePrice work out the price from the choice and
// offset. When the market or the snapshot is not there, it returns early and leaves the old price
// standing.
void CKRDialog_HoldPayoff::RefreshContractQuote(int choice, int units) {
  const int market = CKR_QueryPaneBase::FindMarketServer(CKR_QueryPaneBase::kOptionMarketType);
  if (market < 0) return;
  const std::string code((LPCSTR)m_strCode);
  std::vector<CKRDCM_struOptionMarketCode> codes;
  krquery::ReadKeptMarket(market, 1012, codes);
  CKRDCM_struOptionMarketCode key;
  std::memset(&key, 0, sizeof key);
  for (const CKRDCM_struOptionMarketCode& c : codes)
    if (Matches(c, code.c_str())) {
      key = c;
      break;
    }
  std::vector<KRMD_struOptionSnapshot> snaps;
  krquery::ReadKeptMarket(market, 1104, snaps, reinterpret_cast<char*>(&key), 1);
  if (snaps.empty()) return;
  std::vector<KRMD_struOptionBasicInfo> basics;
  krquery::ReadKeptMarket(market, 1032, basics);
  // Stays null when no basic record matches, and ClosePrice is called all the same.
  const KRMD_struOptionBasicInfo* basic = nullptr;
  for (const KRMD_struOptionBasicInfo& b : basics)
    if (Matches(b, code.c_str())) {
      basic = &b;
      break;
    }
  // A price left at 0 is refused by OnCloseClicked for a limit order.
  int64_t price = 0;
  okdq::ClosePrice(choice, units, snaps[0], basic, price, m_nDecimals);
  m_llPrice = price;
  m_editPrice.m_nIntDigits = 4;
  m_editPrice.m_nDecDigits = m_nDecimals;
  // The text is what counts for a limit order: OnCloseClicked parses it back with the same
  // m_nDecimals.
  m_editPrice.SetWindowText(okdq::PriceText(price, m_nDecimals).c_str());
}

void CKRDialog_HoldPayoff::Tip(const char* text) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  CKR_Tip_Dlg dlg(this, IDD_OKD_TIP, IDC_OKD_TIP_TEXT, AfxGetResourceHandle());
  dlg.SetTipTitle("提示");
  dlg.SetTipText(text);
  dlg.m_bShowCancel = 0;
  // Modal, so the caller continues only after the tip is dismissed, with the close dialog still
  // open for correction.
  dlg.DoModal();
}

// Settles price and price type first, then takes one of two ways out. Closing all posts only the
// price type; closing one contract fills the caller's record, checks it and posts its pointer. A
// refused input shows a tip and keeps the dialog open.
void CKRDialog_HoldPayoff::OnCloseClicked() {
  if (m_nPriceType == 1 && !m_nAllMode) {
    CString text;
    m_editPrice.GetWindowText(text);
    m_llPrice = KrOrderPrice(text, m_nDecimals);  // exactly the price shown; 0 (refused below) for any other text
  } else if (m_nPriceType == 1 && m_nAllMode) {
    // "对手盘": limit orders, each position priced at its counterparty by the pane (a market method
    // here would send market orders for a limit choice).
  } else {
    const int i = m_comboMethod.GetCurSel();
    // Falls back to 4, the value OnMarket sets, when no method is selected.
    m_nPriceType = i >= 0 && i < (int)okdq::MarketMethods().size() ? okdq::MarketMethods()[(size_t)i].code : 4;
  }
  if (m_nAllMode) {
    if (m_hNotifyWnd) ::PostMessageA(m_hNotifyWnd, KR_OKDQ_CLOSE_ALL, (WPARAM)m_nPriceType, 0);
    EndDialog(IDOK);
    return;
  }
  // With nobody to notify, the dialog just ends with IDOK: nothing is checked or posted.
  if (!m_hNotifyWnd) {
    EndDialog(IDOK);
    return;
  }
  CString text;
  m_editQuantity.GetWindowText(text);
  const __int64 quantity = KrOrderQuantity(text);  // exactly the whole number shown; -1 (refused below) otherwise
  // The record is filled before the checks, so after a refusal it can hold a bad quantity such as
  // -1; only the posted message means the values passed. The record belongs to the caller and must
  // outlive this dialog, because PostMessage returns before the receiver reads it.
  if (m_pCloseParam) {
    m_pCloseParam->llQuantity = quantity;
    m_pCloseParam->nPriceChoice = m_nPriceChoice;
    m_pCloseParam->nOffsetUnits = m_nOffsetUnits;
    m_pCloseParam->llPrice = m_llPrice;
  }
  if (quantity < 1) {
    Tip("平仓数量不对！");
    return;
  }
  // Only limit orders need a price. For a market order m_llPrice still carries the last price
  // filled in or parsed, and it is not checked.
  if (m_nPriceType == 1 && m_llPrice <= 0) {
    Tip("平仓价格不合法！");
    return;
  }
  ::PostMessageA(m_hNotifyWnd, KR_OKDQ_CLOSE_ONE, (WPARAM)m_nPriceType, (LPARAM)m_pCloseParam);
  EndDialog(IDOK);
}

void CKRDialog_HoldPayoff::OnCancelClicked() { EndDialog(IDCANCEL); }

}  // namespace okd
