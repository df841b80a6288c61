// The close-position dialog "平仓确认" and its price edit. See KrQueryHold.h.
#include <cstring>
#include <map>

#include "HoldMarketRead.h"
#include "KrQueryHold.h"

using krholdwnd::ReadMarket;

// ---- what the dialog confirmed, by owner -------------------------------------------------------------------

namespace {
// User-interface thread only: a modal dialog leaves one pick for its owner at a time.
std::map<HWND, KrHoldPayoffPick>& Picks() {
  static std::map<HWND, KrHoldPayoffPick> picks;
  return picks;
}
}  // namespace

bool KR_HoldPayoffTake(HWND owner, KrHoldPayoffPick* pick) {
  auto it = Picks().find(owner);
  if (it == Picks().end()) return false;
  if (pick) *pick = std::move(it->second);
  Picks().erase(it);
  return true;
}

// ---- the quantity edit ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_HoldQuantityEdit, CEdit)
  ON_WM_CHAR()
  ON_MESSAGE(WM_PASTE, OnPaste)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// The whole clipboard text goes in through the one paste rule (less the blanks and line end around it, as a
// copied cell brings them), so that "平仓" sees what was pasted and refuses it when it is no whole number; the
// edit never keeps a part of it.
LRESULT CKR_HoldQuantityEdit::OnPaste(WPARAM, LPARAM) {
  const auto whole = [](const std::string&, int, int, const std::string&, const void*) {
    KrPasteVerdict v;
    v.taken = true;
    return v;
  };
  if (KrNumEditPasteInto(m_hWnd, whole, nullptr) < 0) ::MessageBeep(MB_OK);
  return 0;
}

// A character that is no digit is refused with its reason under the field (the edit's own control keys pass).
void CKR_HoldQuantityEdit::OnChar(UINT nChar, UINT, UINT) {
  if (nChar >= 0x20 && nChar != 0x7F && (nChar < '0' || nChar > '9')) {
    KrRefuseKey(m_hWnd, "只能输入数字");
    return;
  }
  const std::string full = KrEditLimitRefusal(m_hWnd, nChar);
  if (!full.empty()) {
    KrRefuseKey(m_hWnd, full);
    return;
  }
  if (nChar >= 0x20 && !KrEditTipText(m_hWnd).empty()) KrHideEditTip();
  Default();
}

// Shift+Insert pastes through WM_PASTE too.
void CKR_HoldQuantityEdit::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_INSERT && ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0) {
    SendMessage(WM_PASTE);
    return;
  }
  Default();
}

// ---- the price edit ---------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CNumEditExt, CNumEdit)

// The ladder's rule set: the lead bytes 0xA1-0xA4 dropped, no "." on an empty text, "-" only at position
// 0, no digit after a lone "0"; its tidy when the focus leaves (leading zeros, a final point, "0" before a
// leading point).
CNumEditExt::CNumEditExt() : CNumEdit(KR_NUMEDIT_LADDER) { m_bNegative = TRUE; }

// ---- the dialog -------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CKRDialog_HoldPayoff, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CKRDialog_HoldPayoff, CKR_DialogExt)
  ON_BN_CLICKED(kOk, OnPayoff)
  ON_BN_CLICKED(kCancel, OnCancel)
  ON_BN_CLICKED(kLimit, OnLimitMode)
  ON_BN_CLICKED(kMarket, OnMarketMode)
  ON_CBN_SELCHANGE(kChoice, OnChoiceChange)
  ON_CBN_SELCHANGE(kSteps, OnChoiceChange)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKRDialog_HoldPayoff::CKRDialog_HoldPayoff(CWnd* pParent)
    : CKR_DialogExt(IDD, pParent),
      m_nAllMode(0),
      m_llQuantity(0),
      m_nSide(-1),
      m_nMarket(-1),
      m_hOwnerWnd(nullptr),
      m_nForm(KR_HOLDPAYOFF_DECK),
      m_nPriceType(1),
      m_llPrice(0),
      m_llEntered(0),
      m_nOptionMarket(-1),
      m_nStockMarket(-1) {
  // The combos are chosen with the mouse only: no key passes.
  m_comboChoice.SetPassKeys({});
  m_comboSteps.SetPassKeys({});
  m_comboMarketType.SetPassKeys({});
}

CKRDialog_HoldPayoff::~CKRDialog_HoldPayoff() {}

INT_PTR CKRDialog_HoldPayoff::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is QueryKit's, whoever shows the dialog
  return CKR_DialogExt::DoModal();
}

void CKRDialog_HoldPayoff::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, kPrice, m_editPrice);
  DDX_Control(pDX, kQuantity, m_editQuantity);
  DDX_Control(pDX, kChoice, m_comboChoice);
  DDX_Control(pDX, kSteps, m_comboSteps);
  DDX_Control(pDX, kMarketType, m_comboMarketType);
  // reads-no-entry: the payoff view's quantity for its chart; it sends nothing
  if (!m_nAllMode) DDX_Text(pDX, kQuantity, m_llEntered);
}

BOOL CKRDialog_HoldPayoff::PreTranslateMessage(MSG* pMsg) {
  // Neither Enter nor Esc closes the dialog.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

BOOL CKRDialog_HoldPayoff::OnInitDialog() {
  if (!m_nAllMode) m_llEntered = m_llQuantity;
  if (m_nForm == KR_HOLDPAYOFF_BUILDER) {
    // The builder's price edit: its own rule set, no minus sign (so 4 integer digits below).
    m_editPrice.m_nRuleSet = KR_NUMEDIT_BUILDER;
    m_editPrice.m_bNegative = FALSE;
  }
  CKR_DialogExt::OnInitDialog();
  if (m_nForm == KR_HOLDPAYOFF_BUILDER) {
    struct {
      PngButton& button;
      UINT id;
      const char* text;
    } buttons[] = {{m_btnOk, kOk, "平仓"}, {m_btnCancel, kCancel, "取消"}};
    for (auto& b : buttons) {
      CWnd* item = GetDlgItem(b.id);
      if (!item || !b.button.SubclassDlgItem(b.id, this)) continue;
      b.button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
      b.button.LoadImageFile(L".\\config\\icon\\btn.png");
      b.button.m_strCaption = b.text;
      b.button.SetWindowText(b.text);
    }
  }
  m_editPrice.m_bDecimal = TRUE;
  m_editPrice.m_nDecDigits = 4;
  m_editPrice.m_nIntDigits = m_editPrice.m_bNegative ? 5 : 4;
  if (m_nAllMode) {
    GetDlgItem(kCodeLabel)->ShowWindow(SW_HIDE);
    GetDlgItem(kCode)->ShowWindow(SW_HIDE);
    SetDlgItemText(kNameLabel, "全部平仓:");
    SetDlgItemText(kName, "对所有持仓进行平仓委托");
    SetDlgItemText(kDirection, "平仓");
    m_editPrice.EnableWindow(FALSE);
    m_editPrice.SetWindowText("对手盘");
    m_editQuantity.ShowWindow(SW_HIDE);
    CString total;
    total.Format("%I64d", m_llQuantity);
    SetDlgItemText(kTotal, total);
    m_comboChoice.ShowWindow(SW_HIDE);
    m_comboSteps.ShowWindow(SW_HIDE);
  } else {
    GetDlgItem(kCodeLabel)->ShowWindow(SW_SHOW);
    GetDlgItem(kCode)->ShowWindow(SW_SHOW);
    SetDlgItemText(kNameLabel, "合约名称:");
    SetDlgItemText(kCode, m_strCode);
    SetDlgItemText(kName, m_strName);
    SetDlgItemText(kDirection, m_nSide == 2 ? "卖出平仓" : m_nSide == 1 ? "买入平仓" : "");
    GetDlgItem(kTotal)->ShowWindow(SW_HIDE);
  }
  for (const krhold::ChoiceItem& c : krhold::PriceChoices()) m_comboChoice.AddString(c.text);
  m_comboChoice.SetCurSel(krhold::kChoiceStartItem);
  for (const krhold::ChoiceItem& c : krhold::PriceSteps()) m_comboSteps.AddString(c.text);
  m_comboSteps.SetCurSel(krhold::kStepStartItem);
  m_comboMarketType.AddString("FAK");
  m_comboMarketType.AddString("FOK");
  m_comboMarketType.SetCurSel(0);
  m_comboMarketType.EnableWindow(FALSE);
  CheckDlgButton(kLimit, BST_CHECKED);
  CheckDlgButton(kMarket, BST_UNCHECKED);
  m_nPriceType = 1;
  UpdateData(FALSE);
  if (!m_nAllMode) {
    if (LoadLists()) RefreshContractQuote();
    SetTimer(kListTimer, 500, nullptr);
  }
  return TRUE;
}

bool CKRDialog_HoldPayoff::LoadLists() {
  // The market servers are held while their layer knows them; a switch of site or a new login gives new ones,
  // whose lists are read anew.
  const int option = CKR_QueryPaneBase::HoldMarketServer(m_nOptionMarket, CKR_QueryPaneBase::kOptionMarketType);
  m_nStockMarket = CKR_QueryPaneBase::HoldMarketServer(m_nStockMarket, CKR_QueryPaneBase::kStockMarketType);
  if (option != m_nOptionMarket) {
    m_basics.clear();
    m_codes.clear();
  }
  m_nOptionMarket = option;
  if (m_nOptionMarket < 0) return false;
  if (m_basics.empty()) ReadMarket(m_nOptionMarket, 1032, m_basics);
  if (m_codes.empty()) ReadMarket(m_nOptionMarket, 1012, m_codes);
  return !m_basics.empty() && !m_codes.empty();
}

void CKRDialog_HoldPayoff::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kListTimer) {
    CKR_DialogExt::OnTimer(nIDEvent);
    return;
  }
  // The lists only: a later change of the choices fills the price.
  if (IsWindowVisible() && LoadLists()) KillTimer(kListTimer);
}

void CKRDialog_HoldPayoff::OnLimitMode() {
  if (!m_nAllMode) m_editPrice.EnableWindow(TRUE);
  m_comboMarketType.EnableWindow(FALSE);
  m_comboChoice.EnableWindow(TRUE);
  m_comboSteps.EnableWindow(TRUE);
  m_nPriceType = 1;
}

void CKRDialog_HoldPayoff::OnMarketMode() {
  m_comboChoice.EnableWindow(FALSE);
  m_comboSteps.EnableWindow(FALSE);
  m_editPrice.EnableWindow(FALSE);
  m_comboMarketType.EnableWindow(TRUE);
  m_comboMarketType.SetCurSel(0);
  m_nPriceType = 4;
}

void CKRDialog_HoldPayoff::OnChoiceChange() { RefreshContractQuote(); }

void CKRDialog_HoldPayoff::RefreshContractQuote() {
  if (m_nAllMode || !LoadLists()) return;
  m_editPrice.SetWindowText("");
  const std::string code((LPCSTR)m_strCode);
  const krhold::OptionCode* key = nullptr;
  for (const krhold::OptionCode& c : m_codes)
    if (krholdwnd::Text(c.szOptionCode, sizeof c.szOptionCode) == code && c.nMarket == m_nMarket) {
      key = &c;
      break;
    }
  if (!key) return;
  const std::string tradeCode = krholdwnd::Text(key->szTradeCode, sizeof key->szTradeCode);
  const krhold::BasicInfo* basic = nullptr;
  for (const krhold::BasicInfo& b : m_basics)
    if (krholdwnd::Text(b.szOptionCode, sizeof b.szOptionCode) == code &&
        krholdwnd::Text(b.szTradeCode, sizeof b.szTradeCode) == tradeCode) {
      basic = &b;
      break;
    }
  if (!basic) return;
  krhold::OptionCode k = *key;
  std::vector<krhold::OptionSnap> snap;
  ReadMarket(m_nOptionMarket, 1104, snap, reinterpret_cast<char*>(&k), 1);
  const krhold::OptionSnap* quoted = snap.empty() ? nullptr : &snap[0];
  // The builder's form takes no snapshot of another contract or exchange, whatever the store hands back.
  if (m_nForm == KR_HOLDPAYOFF_BUILDER)
    quoted = krhold::ExactSnap(snap.data(), (int)snap.size(), key->szOptionCode, m_nMarket);
  if (!quoted) return;
  const int choice = m_comboChoice.GetCurSel();
  const int step = m_comboSteps.GetCurSel();
  const auto& choices = krhold::PriceChoices();
  const auto& steps = krhold::PriceSteps();
  const int code6015 = choices[(size_t)(choice >= 0 && choice < (int)choices.size() ? choice : 0)].code;
  const int steps6016 = steps[(size_t)(step >= 0 && step < (int)steps.size() ? step : 0)].steps;
  const krhold::ProposedPrice p = krhold::ResolvePrice(code6015, steps6016, *quoted, *basic);
  m_editPrice.SetWindowText(p.text.c_str());
}

int CKRDialog_HoldPayoff::PriceDecimals() {
  if (m_basics.empty()) LoadLists();
  const std::string code((LPCSTR)m_strCode);
  for (const krhold::BasicInfo& b : m_basics)
    if (krholdwnd::Text(b.szOptionCode, sizeof b.szOptionCode) == code && krhold::BasicMarket(b) == m_nMarket)
      return krhold::PriceDecimals(b);
  return 4;
}

void CKRDialog_HoldPayoff::OnPayoff() {
  krhold::OkInput in;
  in.allMode = m_nAllMode != 0;
  in.priceType = m_nPriceType;
  in.marketItem = m_comboMarketType.GetCurSel();
  CString price, quantity;
  m_editPrice.GetWindowText(price);
  m_editQuantity.GetWindowText(quantity);
  in.priceText = (LPCSTR)price;
  in.quantityText = (LPCSTR)quantity;
  in.bareTexts = m_nForm == KR_HOLDPAYOFF_BUILDER;
  if (!m_nAllMode && in.priceType == 1) in.decimals = PriceDecimals();
  // Checked before anything goes: a refused text keeps the dialog open and the owner hears nothing.
  const krhold::OkResult r = krhold::CheckOk(in);
  if (!r.ok) {
    MessageBox(r.message, "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!UpdateData(TRUE)) return;
  m_nPriceType = r.priceType;
  m_llPrice = r.price;
  if (!m_nAllMode) m_llEntered = r.quantity;
  if (m_hOwnerWnd) {
    // What was confirmed goes with the post: the owner closes exactly this.
    KrHoldPayoffPick pick;
    pick.allMode = m_nAllMode != 0;
    pick.priceType = r.priceType;
    pick.price = r.priceType == 1 ? r.price : 0;
    pick.quantity = m_nAllMode ? 0 : r.quantity;
    pick.rows = m_closeRows;
    Picks()[m_hOwnerWnd] = std::move(pick);
    ::PostMessageA(m_hOwnerWnd, WM_KR_HOLDPAYOFF, (WPARAM)r.priceType,
                   r.priceType == 1 ? (LPARAM)(int32_t)(uint32_t)(r.price & 0xFFFFFFFF) : 0);
  }
  OnOK();
}

void CKRDialog_HoldPayoff::OnOK() {
  KillTimer(kListTimer);
  CKR_DialogExt::OnOK();
}
