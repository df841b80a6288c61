// The stock hot-key window's order panel CKR_TradeDialog. See KrStockKeyDesk.h.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "KrAccountStore.h"
#include "KrAfxFields.h"
#include "KrAfxPlace.h"
#include "KrErrorLog.h"
#include "KrHeads.h"
#include "KrMarketHead.h"
#include "KrPath.h"
#include "KrQueryKit.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrStockKeyDesk.h"
#include "KrStockKit.h"
#include "KrStockTradeLines.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "StockKeyDeskRes.h"
#include "ToolBox.h"
#include "TradeRecCreditQuery.h"
#include "TradeRecCreditRepay.h"
#include "TradeInline.h"

using namespace krskd;

namespace {
const UINT_PTR kTimerServers = 600001, kTimerAvail = 600002;
const int kLevelError = 6, kLevelSent = 2, kLevelAnswer = 7;

krskd::HotKeySwitches g_switches;  // the table's defaults until a window start reads the file

void ErrorLog(const char* fn, int line, const std::string& text) {
  KR_AddErrorLog(KR_SKD_LOG_MODULE, kLevelError, fn, line, text.c_str());
}
std::string Fmt(const char* fmt, int v) {
  char t[160];
  snprintf(t, sizeof t, fmt, v);
  return t;
}
template <size_t N>
std::string Str(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}
}  // namespace

const krskd::HotKeySwitches& KrSkdSwitches() { return g_switches; }
void KrSkdSetSwitches(const krskd::HotKeySwitches& s) { g_switches = s; }

bool KrSkdReadHotKeyTrade(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string path = KrPathJoin(folder, "HotKeyTrade.ini");
  g_switches = ParseHotKeySwitches([&path](const char* key, std::string* text) {
    // A key is missing when the profile gives back the marker default.
    char buf[16] = {};
    ::GetPrivateProfileStringA("SYSTEM", key, "\x01", buf, 10, path.c_str());  // kind texts: at most 9
    if (buf[0] == '\x01' && buf[1] == 0) return false;
    *text = buf;
    return true;
  });
  return true;
}

bool KrSkdReadHotKeyTradeFromHub() {
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0 || folder.IsEmpty()) return false;
  return KrSkdReadHotKeyTrade((LPCSTR)folder);
}

// ---- the code edit ------------------------------------------------------------------------------------------

BOOL CKR_SkdCodeEdit::PreTranslateMessage(MSG* pMsg) { return CKR_SmartSearchEdit::PreTranslateMessage(pMsg); }

// ---- the panel ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_TradeDialog, CDialogEx)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_STN_CLICKED(KR_IDC_SKD_KIND, OnKindClick)
  ON_BN_CLICKED(KR_IDC_SKD_LOCK, OnLock)
  ON_EN_CHANGE(KR_IDC_SKD_CODE, OnCodeChange)
  ON_EN_CHANGE(KR_IDC_SKD_PRICE, OnPriceChange)
  ON_EN_KILLFOCUS(KR_IDC_SKD_CODE, OnCodeLeft)
  ON_EN_KILLFOCUS(KR_IDC_SKD_PRICE, OnPriceLeft)
  ON_EN_KILLFOCUS(KR_IDC_SKD_QTY, OnQuantityLeft)
  ON_MESSAGE(KR_SKD_CODE_PICKED, OnCodePicked)
  ON_MESSAGE(KR_SKD_TRADE_ANSWER, OnTradeAnswer)
  ON_MESSAGE(KR_SKD_MARKET_ANSWER, OnMarketAnswer)
END_MESSAGE_MAP()

CKR_TradeDialog::CKR_TradeDialog(int side, CWnd* pParent)
    : CDialogEx(KR_IDD_SKD_TRADE, pParent),
      m_nSide(side == 1 ? 1 : 0),
      m_editPrice(KR_NUMEDIT_STOCK) {
  memset(&m_selected, 0, sizeof m_selected);
  m_pRefs = new CKR_QueryOrderRows();
}

CKR_TradeDialog::~CKR_TradeDialog() {
  delete[] m_pSnap;
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  delete m_pRefs;
}

BOOL CKR_TradeDialog::CreatePanel(CWnd* parent) { return Create(KR_IDD_SKD_TRADE, parent); }

CString CKR_TradeDialog::Text(int id) const {
  CString t;
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(t);
  return t;
}

BOOL CKR_TradeDialog::OnInitDialog() {
  CDialogEx::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The fields select by the panel's own rule (the price its last two digits, the quantity its first): a key that
  // walks into them leaves that selection as it is.
  AfxSetOwnFieldSelection(m_hWnd, TRUE);
  m_editCode.SubclassDlgItem(KR_IDC_SKD_CODE, this);
  m_editCode.OnCreate_Drop(KR_SEARCH_OWNER_STOCK);
  if (m_editCode.GetDropDown()) m_editCode.GetDropDown()->HideDropDown();
  m_editCode.SetLimitText(6);
  m_editPrice.SubclassDlgItem(KR_IDC_SKD_PRICE, this);
  m_editPrice.m_bDecimal = TRUE;
  m_editPrice.m_bNegative = TRUE;
  m_editPrice.m_nIntDigits = 5;
  m_editPrice.m_nDecDigits = 3;
  m_editQty.SubclassDlgItem(KR_IDC_SKD_QTY, this);
  m_editQty.m_bDecimal = FALSE;
  m_editQty.m_bGrouping = TRUE;
  m_editQty.m_bNegative = FALSE;
  m_editQty.SetLimitText(krskd::kQuantityTextLimit);
  // The success notice is made now, hidden, from this library's template (an answer is handled later, where the
  // program's resources are current).
  m_notice.Create(KR_IDD_SKD_NOTICE, GetTopLevelParent());
  LOGFONTA lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = 17;
  lf.lfWidth = 7;
  lf.lfWeight = FW_NORMAL;
  lf.lfPitchAndFamily = FF_ROMAN;
  lf.lfCharSet = DEFAULT_CHARSET;
  strcpy(lf.lfFaceName, "Arial");
  m_font.CreateFontIndirect(&lf);
  for (int id : {KR_IDC_SKD_CODE_LABEL, KR_IDC_SKD_KIND, KR_IDC_SKD_PRICE_LABEL, KR_IDC_SKD_QTY_LABEL, KR_IDC_SKD_CODE,
                 KR_IDC_SKD_NAME, KR_IDC_SKD_PRICE, KR_IDC_SKD_QTY})
    if (CWnd* w = GetDlgItem(id)) w->SetFont(&m_font);
  m_brGrey.CreateSolidBrush(RGB(182, 182, 182));
  m_brRed.CreateSolidBrush(RGB(255, 73, 85));
  m_brGreen.CreateSolidBrush(RGB(0, 182, 0));
  m_brBack.CreateSolidBrush(RGB(219, 217, 218));
  m_brWhite.CreateSolidBrush(RGB(255, 255, 255));
  FindMarket();
  LoadCodeList();
  FindTrade();
  if (m_hTrade != -1) RequestPositions();
  const HotKeySwitches& s = KrSkdSwitches();
  m_nKind = FirstKind(m_nSide, m_nSide == 0 ? s.buyKinds : s.sellKinds);
  SetDlgItemText(KR_IDC_SKD_PRICE_LABEL, m_nSide == 0 ? "买入价格:" : "卖出价格:");
  SetDlgItemText(KR_IDC_SKD_QTY_LABEL, m_nSide == 0 ? "买入数量:" : "卖出数量:");
  ShowKindTexts();
  SetTimer(kTimerServers, 100, nullptr);
  SetTimer(kTimerAvail, 3000, nullptr);
  return TRUE;
}

void CKR_TradeDialog::OnDestroy() {
  KillTimer(kTimerServers);
  KillTimer(kTimerAvail);
  if (m_notice.m_hWnd) m_notice.DestroyWindow();
  CDialogEx::OnDestroy();
}

void CKR_TradeDialog::ShowKindTexts() {
  SetDlgItemText(KR_IDC_SKD_KIND, KindLabel(m_nKind));
  SetDlgItemText(KR_IDC_SKD_AVAIL, KindEmptyLine(m_nKind));
}

void CKR_TradeDialog::SetActive(bool on) {
  m_bActive = on;
  if (m_hWnd) Invalidate();
}

// ---- settings -----------------------------------------------------------------------------------------------

void CKR_TradeDialog::TakeSettings(const KR_struHotKeyStock1* keys, int nKeys, const KR_struParamHotKeyStock* params,
                                   int nParams, const KR_struHotKeyStock* shortcuts, int nShortcuts) {
  m_keys.assign(keys && nKeys > 0 ? keys : nullptr, keys && nKeys > 0 ? keys + nKeys : nullptr);
  m_shortcuts.assign(shortcuts && nShortcuts > 0 ? shortcuts : nullptr,
                     shortcuts && nShortcuts > 0 ? shortcuts + nShortcuts : nullptr);
  m_params.assign(params && nParams > 0 ? params : nullptr, params && nParams > 0 ? params + nParams : nullptr);
  for (const KR_struHotKeyStock1& k : m_keys) {
    switch (k.action) {
      case KR_HOTKEY_FOCUS_UP: m_nFocusUpKey = k.key; break;
      case KR_HOTKEY_FOCUS_DOWN: m_nFocusDownKey = k.key; break;
      case KR_HOTKEY_PRICE_UP: m_nPriceUpKey = k.key; m_nPriceUpSteps = k.step; break;
      case KR_HOTKEY_PRICE_DOWN: m_nPriceDownKey = k.key; m_nPriceDownSteps = k.step; break;
      case KR_HOTKEY_AMOUNT_UP: m_nQtyUpKey = k.key; m_nQtyUpStep = k.step; break;
      case KR_HOTKEY_AMOUNT_DOWN: m_nQtyDownKey = k.key; m_nQtyDownStep = k.step; break;
      default: break;
    }
  }
  if (!m_params.empty() && m_hWnd && (m_params[0].amountBeforePrice == 1) != m_bQuantityFirst) SwapRows();
}

// The price and quantity rows trade places: the labels their rectangles, each edit the other's upper-left
// corner (keeping its size), the lock box moves with the quantity edit.
void CKR_TradeDialog::SwapRows() {
  CWnd *pl = GetDlgItem(KR_IDC_SKD_PRICE_LABEL), *ql = GetDlgItem(KR_IDC_SKD_QTY_LABEL);
  CWnd *pe = GetDlgItem(KR_IDC_SKD_PRICE), *qe = GetDlgItem(KR_IDC_SKD_QTY), *lock = GetDlgItem(KR_IDC_SKD_LOCK);
  auto rect = [this](CWnd* w) {
    CRect rc;
    w->GetWindowRect(&rc);
    ScreenToClient(&rc);
    return rc;
  };
  const CRect rpl = rect(pl), rql = rect(ql), rpe = rect(pe), rqe = rect(qe), rlock = rect(lock);
  const UINT f = SWP_NOZORDER | SWP_NOACTIVATE;
  pl->SetWindowPos(nullptr, rql.left, rql.top, rql.Width(), rql.Height(), f);
  ql->SetWindowPos(nullptr, rpl.left, rpl.top, rpl.Width(), rpl.Height(), f);
  pe->SetWindowPos(nullptr, rqe.left, rqe.top, rpe.Width(), rpe.Height(), f);
  qe->SetWindowPos(nullptr, rpe.left, rpe.top, rqe.Width(), rqe.Height(), f);
  lock->SetWindowPos(nullptr, rlock.left, rlock.top + (rpe.top - rqe.top), rlock.Width(), rlock.Height(), f);
  m_bQuantityFirst = !m_bQuantityFirst;
  Invalidate();
}

// ---- fields and focus ---------------------------------------------------------------------------------------

bool CKR_TradeDialog::Locked() const {
  CWnd* q = GetDlgItem(KR_IDC_SKD_QTY);
  return q && !q->IsWindowEnabled();
}

Field CKR_TradeDialog::FocusedField() const {
  HWND f = ::GetFocus();
  if (!f) return kFieldOther;
  if (f == m_editCode.m_hWnd) return kFieldCode;
  if (f == m_editPrice.m_hWnd) return kFieldPrice;
  if (f == m_editQty.m_hWnd) return kFieldQuantity;
  return kFieldOther;
}

void CKR_TradeDialog::SelectField(Field f) {
  int s = 0, e = -1;
  if (f == kFieldCode) {
    m_editCode.SetSel(0, -1);
  } else if (f == kFieldPrice) {
    PriceSelection((LPCSTR)Text(KR_IDC_SKD_PRICE), &s, &e);
    m_editPrice.SetSel(s, e);
  } else if (f == kFieldQuantity) {
    QuantitySelection((LPCSTR)Text(KR_IDC_SKD_QTY), &s, &e);
    m_editQty.SetSel(s, e);
  }
}

CWnd* CKR_TradeDialog::FieldWnd(Field f) {
  CWnd* w = f == kFieldCode ? (CWnd*)&m_editCode : f == kFieldPrice ? (CWnd*)&m_editPrice
                                                   : f == kFieldQuantity ? (CWnd*)&m_editQty : nullptr;
  return w && w->m_hWnd && w->IsWindowEnabled() ? w : nullptr;  // a disabled edit never takes the focus
}

void CKR_TradeDialog::FocusField(Field f) {
  CWnd* w = FieldWnd(f);
  if (!w) return;
  w->SetFocus();
  SelectField(f);
}

void CKR_TradeDialog::DefaultFocus() {
  if (!m_params.empty()) FocusField(FocusOfSetting(m_params[0].firstFocus, Locked()));
}
void CKR_TradeDialog::RepeatFocus() {
  if (!m_params.empty()) FocusField(FocusOfSetting(m_params[0].repeatFocus, Locked()));
}
CWnd* CKR_TradeDialog::DefaultFocusField() {
  return m_params.empty() ? nullptr : FieldWnd(FocusOfSetting(m_params[0].firstFocus, Locked()));
}
void CKR_TradeDialog::FocusOnPick() {
  if (m_params.empty())
    FocusField(kFieldCode);
  else
    DefaultFocus();
}
void CKR_TradeDialog::FocusAfterSwitch() { FocusField(krskd::FocusAfterSwitch(KrSkdSwitches().afterAutoChangeFocus, Locked())); }

// A field the focus leaves: the window is told whether the focus left the window with it (a switch away, a
// minimise, a box), so that it gives the field back as the trader left it when it is active again.
void CKR_TradeDialog::FieldLeft(int id) {
  CWnd* field = GetDlgItem(id);
  const HWND now = ::GetFocus(), root = ::GetAncestor(m_hWnd, GA_ROOT);
  const bool away = now == nullptr || now == root || ::GetAncestor(now, GA_ROOT) != root;
  if (field && GetParent()) GetParent()->SendMessage(KR_SKD_FIELD_LEFT, (WPARAM)field->m_hWnd, away ? 1 : 0);
}

void CKR_TradeDialog::OnCodeLeft() { FieldLeft(KR_IDC_SKD_CODE); }
void CKR_TradeDialog::OnPriceLeft() { FieldLeft(KR_IDC_SKD_PRICE); }
void CKR_TradeDialog::OnQuantityLeft() { FieldLeft(KR_IDC_SKD_QTY); }

void CKR_TradeDialog::HideCodeDropDown() { m_editCode.HideDropDownAndFocus(); }

BOOL CKR_TradeDialog::PreTranslateMessage(MSG* pMsg) {
  const UINT m = pMsg->message;
  if ((m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK) && !m_bActive &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)) && GetParent())
    GetParent()->PostMessage(KR_SKD_ACTIVATE, (WPARAM)m_nSide, 0);
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    if (m == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    if (pMsg->wParam == 187) pMsg->wParam = VK_ADD;
    if (pMsg->wParam == 189) pMsg->wParam = VK_SUBTRACT;
    const int key = (int)pMsg->wParam;
    if (key == VK_RETURN) {
      EnterKey();
      return TRUE;
    }
    // The first match in this order decides: focus down, focus up, quantity up, quantity down, price up,
    // price down.
    if (key == m_nFocusDownKey || key == m_nFocusUpKey) {
      FocusField(FocusMove(key != m_nFocusDownKey, FocusedField(), m_bQuantityFirst, Locked()));
      return TRUE;
    }
    if (key == m_nQtyUpKey || key == m_nQtyDownKey || key == m_nPriceUpKey || key == m_nPriceDownKey) {
      StepKey(key == m_nQtyUpKey || (key != m_nQtyDownKey && key == m_nPriceUpKey));
      return TRUE;
    }
    // The trader at work in the price (deleting, moving the caret to type over it): a proposed price that comes
    // now neither writes over the field nor selects in it.
    if (FocusedField() == kFieldPrice && (key == VK_BACK || key == VK_DELETE || key == VK_HOME || key == VK_END ||
                                          key == VK_LEFT || key == VK_RIGHT))
      m_bPriceTyped = true;
    if (FocusedField() == kFieldCode)
      for (const KR_struHotKeyStock& s : m_shortcuts)
        if (s.key == key) {
          SetCodeFromOutside(Str(s.code).c_str());
          return TRUE;
        }
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

// Price keys step the price with the price steps, quantity keys the quantity with the quantity steps; either
// kind of key acts on the field that has the focus.
void CKR_TradeDialog::StepKey(bool up) {
  const Field f = FocusedField();
  if (f == kFieldPrice) {
    const std::string t = StepPrice((LPCSTR)Text(KR_IDC_SKD_PRICE), m_nDecimals, up, up ? m_nPriceUpSteps : m_nPriceDownSteps);
    SetDlgItemText(KR_IDC_SKD_PRICE, t.c_str());
    SelectField(kFieldPrice);
  } else if (f == kFieldQuantity) {
    const std::string t = StepQuantity((LPCSTR)Text(KR_IDC_SKD_QTY), up, up ? m_nQtyUpStep : m_nQtyDownStep);
    SetDlgItemText(KR_IDC_SKD_QTY, t.c_str());
    m_editQty.SetSel(0, -1);
  }
}

void CKR_TradeDialog::EnterKey() {
  const EnterStep s = EnterFrom(FocusedField(), m_bQuantityFirst, Locked());
  if (s.act == kActPlace) {
    EntrustOrder();
    return;
  }
  if (s.focus == kFieldOther) return;
  FocusField(s.focus);
  if (s.act == kActAutoPrice) SetEditPrice(false);
  if (s.act == kActAutoQuantity) SetEditAmount();
}

void CKR_TradeDialog::OnKindClick() {
  const HotKeySwitches& s = KrSkdSwitches();
  const int next = NextKind(m_nKind, m_nSide == 0 ? s.buyKinds : s.sellKinds);
  if (next == m_nKind) return;
  m_nKind = next;
  ShowKindTexts();
  if (!m_strCode.empty()) RefreshAvailability();
}

void CKR_TradeDialog::OnLock() {
  if (IsDlgButtonChecked(KR_IDC_SKD_LOCK)) {
    if (QuantityValue((LPCSTR)Text(KR_IDC_SKD_QTY)) != 0) {
      m_editQty.EnableWindow(FALSE);
      return;
    }
    CheckDlgButton(KR_IDC_SKD_LOCK, BST_UNCHECKED);
    MessageBox("请输入正确委托数量进行锁定", "提示", MB_OK | MB_ICONWARNING);
  }
  m_editQty.EnableWindow(TRUE);
}

// ---- code entry ---------------------------------------------------------------------------------------------

const CKRDCM_struStockMarketCode* CKR_TradeDialog::CodeRow(const std::string& code) const {
  if (code.empty()) return nullptr;
  for (const CKRDCM_struStockMarketCode& c : m_codes)
    if (Str(c.szCode) == code) return &c;
  return nullptr;
}

void CKR_TradeDialog::TakeCode(const CKRDCM_struStockMarketCode& row) {
  const CKRDCM_struStockMarketCode copy = row;  // the list may be reloaded below
  m_strCode = Str(copy.szCode);
  m_strName = Str(copy.szName);
  m_nCodeMarket = copy.nMarket;
  m_selected = copy;
  m_bSelected = true;
  SetDlgItemText(KR_IDC_SKD_PRICE, "");
  m_bPriceTyped = false;  // the emptied price is no typed price
  if (!Locked()) SetDlgItemText(KR_IDC_SKD_QTY, "");
  m_nDecimals = CodeDecimals(m_strCode);
  m_editPrice.m_nDecDigits = m_nDecimals;
  m_editPrice.m_nIntDigits = 5;
  if (CKR_DropDownWnd* d = m_editCode.GetDropDown()) d->HideDropDown();
  m_editCode.SetTipShowState(0);
  SetDlgItemText(KR_IDC_SKD_NAME, m_strName.c_str());
  SendMarketRequest();
  if (!m_params.empty() && m_params[0].sameSecurityBothSides != 0 && !m_bFromOutside) {
    if (GetParent()) GetParent()->SendMessage(KR_SKD_SYNC_CODE, (WPARAM)m_nSide, (LPARAM)m_strCode.c_str());
    m_editCode.SetFocus();
    const int end = m_editCode.GetWindowTextLength();
    m_editCode.SetSel(end, end);
  }
  RefreshAvailability();
  m_bFromOutside = false;
}

void CKR_TradeDialog::ClearEntry() {
  m_strCode.clear();
  m_strName.clear();
  m_bSelected = false;
  if (!Text(KR_IDC_SKD_PRICE).IsEmpty()) SetDlgItemText(KR_IDC_SKD_PRICE, "");
  if (!Locked() && !Text(KR_IDC_SKD_QTY).IsEmpty()) SetDlgItemText(KR_IDC_SKD_QTY, "");
  if (!Text(KR_IDC_SKD_NAME).IsEmpty()) SetDlgItemText(KR_IDC_SKD_NAME, "");
}

// What was typed while the code list was still on its way (the panel opened right after the login), once the
// list is there, as if typed after it: the search list open for a prefix shows the codes it matches, and a code
// typed in full is taken (one already taken is left as it is).
void CKR_TradeDialog::TakeTypedCode() {
  const std::string text = (LPCSTR)Text(KR_IDC_SKD_CODE);
  CKR_DropDownWnd* drop = m_editCode.GetDropDown();
  if (drop && drop->m_hWnd && drop->IsWindowVisible() && m_editCode.GetTipShowState() && !text.empty()) {
    CRect rc;
    drop->GetWindowRect(&rc);
    drop->ShowDropDown(rc, this, text.c_str());
  }
  const bool outside = !m_strOutsideCode.empty() && text == m_strOutsideCode;
  m_strOutsideCode.clear();
  if (text.size() != 6 || (m_bSelected && text == m_strCode)) return;
  if (const CKRDCM_struStockMarketCode* row = CodeRow(text)) {
    m_bFromOutside = outside;  // a code from outside is not told back
    TakeCode(*row);
  }
}

void CKR_TradeDialog::OnCodeChange() {
  const std::string text = (LPCSTR)Text(KR_IDC_SKD_CODE);
  if (text.size() == 6) {
    if (const CKRDCM_struStockMarketCode* row = CodeRow(text)) TakeCode(*row);
    return;
  }
  ClearEntry();
}

LRESULT CKR_TradeDialog::OnCodePicked(WPARAM wp, LPARAM) {
  const std::string code = wp ? std::string(reinterpret_cast<const char*>(wp)) : std::string();
  if (code.empty()) return 0;
  if (CodeRow(code)) {
    m_bPriceTyped = false;
    m_editCode.SetWindowText(code.c_str());  // code entry runs on the change
    m_editCode.SetFocus();
    const int end = m_editCode.GetWindowTextLength();
    m_editCode.SetSel(end, end);
    return 0;
  }
  ClearEntry();
  m_editCode.SetWindowText("");
  char text[200];
  snprintf(text, sizeof text, "在证券代码表中无法找到证券代码:[%s]的相关信息,禁止交易", code.c_str());
  MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
  m_editCode.SetFocus();
  return 0;
}

int CKR_TradeDialog::SetCodeFromOutside(const char* code) {
  const std::string c = code ? code : "";
  const CKRDCM_struStockMarketCode* row = CodeRow(c);
  if (!row && m_codes.empty() && c.size() == 6) {
    // Before the code list came: shown now, taken once the list is there (without telling the other panel).
    m_strOutsideCode = c;
    m_bFromOutside = true;
    m_editCode.SetWindowText(c.c_str());
    m_bFromOutside = false;
    return 1;
  }
  if (!row) return 0;
  m_bFromOutside = true;
  if ((LPCSTR)Text(KR_IDC_SKD_CODE) == c)
    TakeCode(*row);
  else
    m_editCode.SetWindowText(c.c_str());  // code entry runs on the change, without telling the other panel
  m_bFromOutside = false;
  return 1;
}

// ---- market data --------------------------------------------------------------------------------------------

void CKR_TradeDialog::FindMarket() {
  // The market server held with its code list, looked up again once it has ended (a switch of site, a new
  // login): the code list of the new one, and the selected code's snapshot asked there.
  const size_t codes = m_codes.size();
  const bool renewed = KrStockHoldMarket(m_hMarket, m_codes);
  if ((renewed || m_codes.size() != codes) && !m_codes.empty() && m_editCode.GetDropDown())
    m_editCode.GetDropDown()->SetCodeList(m_codes.data(), (int)m_codes.size());
  if (renewed) SendMarketRequest();
}

void CKR_TradeDialog::LoadCodeList() {
  if (m_hMarket == -1 || !m_codes.empty()) return;
  m_codes = KrStockCodeList(m_hMarket);
  if (!m_codes.empty() && m_editCode.GetDropDown())
    m_editCode.GetDropDown()->SetCodeList(m_codes.data(), (int)m_codes.size());
}

bool CKR_TradeDialog::HoldTrade() {
  const CKRZIVeravServerAccountInfo* a = Account();
  const bool hadLogin = a && a->pLoginRows && a->nLoginCount > 0;
  if (!KrStockTradeServerStale(m_hTrade, hadLogin)) return false;
  const int held = m_hTrade;
  m_hTrade = -1;
  FindTrade();
  // None there now: the ended one stays held, so an order meets its refusal in a box rather than silence.
  if (m_hTrade == -1) {
    m_hTrade = held;
    return false;
  }
  const CKRZIVeravServerAccountInfo* now = Account();
  const bool login = now && now->pLoginRows && now->nLoginCount > 0;
  return m_hTrade != -1 && (m_hTrade != held || (!hadLogin && login));
}

void CKR_TradeDialog::FindTrade() {
  if (m_hTrade != -1) return;
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
  m_pAccounts = nullptr;
  m_nAccounts = 0;
  int index = -1;
  const int id = KrStockFindTradeServer(m_pAccounts, m_nAccounts, &index);
  if (id == -1 || index < 0) return;
  m_hTrade = id;
  m_nTradeIndex = index;
  m_nAccountKind = m_pAccounts[index].nKind;
}

const CKRZIVeravServerAccountInfo* CKR_TradeDialog::Account() {
  if (!m_pAccounts || m_nTradeIndex < 0 || m_nTradeIndex >= m_nAccounts) return nullptr;
  return &m_pAccounts[m_nTradeIndex];
}

void CKR_TradeDialog::OnTimer(UINT_PTR id) {
  if (!IsWindowVisible()) return;
  if (id == kTimerServers) {
    // The servers are watched for the panel's life: one that ends (a lost link and a new login on a new
    // server, a switch of site) is replaced by the one there is now. Quickly until both are found, then each
    // second.
    const bool found = m_hMarket != -1 && m_hTrade != -1 && !m_codes.empty();
    const bool hadCodes = !m_codes.empty();
    FindMarket();
    LoadCodeList();
    if (!hadCodes && !m_codes.empty()) TakeTypedCode();
    if (HoldTrade()) RequestPositions();
    if (!found && m_hMarket != -1 && m_hTrade != -1 && !m_codes.empty()) SetTimer(kTimerServers, 1000, nullptr);
    return;
  }
  if (id == kTimerAvail) {
    if (m_nSide == 0 && m_nKind == 1) {
      if (m_nAccountKind == KRZIVERAV_STOCK || m_nAccountKind == KRZIVERAV_CREDIT) {
        ComputeMaxBuy();
        ShowAvailability();
      }
    } else if (m_nSide == 0 && m_nKind == 11) {
      Request0202();
    } else if (m_nSide == 0 && m_nKind == 13) {
      Request0203();
    } else if (m_nSide == 1 && m_nKind == 12) {
      Request0301();
    }
  }
}

void CKR_TradeDialog::SendMarketRequest() {
  if (!m_bSelected || Str(m_selected.szCode) != m_strCode || m_hMarket == -1) return;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);  // one local clock reading
  __KR_ReqHead_Normal head = KrMarketHeadOne(1101, 1, (int)sizeof(CKRDCM_struStockMarketCode),
                                             (int32_t)HandleToLong(m_hWnd), (int)date, (int)time);
  CKRDCM_struStockMarketCode key = m_selected;
  if (KR_RADorivuSendReqData(m_hMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&key), nullptr,
                             nullptr, nullptr, nullptr) < 0)
    ErrorLog("CKR_TradeDialog::SendMarketRequest", __LINE__, "发送现货行情快照请求失败!");
}

const CKRDCM_struStockMarketData* CKR_TradeDialog::ReadSnapshot() {
  if (!m_bSelected || m_hMarket == -1) return nullptr;
  int count = 0;
  char* before = m_pSnap;
  const int r = KR_RADorivuGetMaintianData(m_hMarket, 1101, m_pSnap, count, m_nSnapBytes,
                                           reinterpret_cast<char*>(&m_selected), 1, (KR_ENUM_TICKDATA)0);
  if (m_pSnap != before) m_nSnapBytes = m_pSnap ? std::max(count, 1) * (int)sizeof(CKRDCM_struStockMarketData) : 0;
  if (r != 0 || !m_pSnap || count <= 0) {
    delete[] m_pSnap;
    m_pSnap = nullptr;
    m_nSnapBytes = 0;
    return nullptr;
  }
  return reinterpret_cast<const CKRDCM_struStockMarketData*>(m_pSnap);
}

LRESULT CKR_TradeDialog::OnMarketAnswer(WPARAM wp, LPARAM) {
  if (!wp) return 1;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(wp), sizeof head);  // the layer's copy: read, never freed
  if (head.nFunNo != 1101) return 1;
  if (head.nResult == 0)
    SetEditPrice(true);
  else
    ErrorLog("CKR_TradeDialog::OnMsgKRMarketCenter", __LINE__, "请求行情快照失败");
  return 1;
}

// The automatic price: on entering the price edit (parameter 10 on), or on a snapshot answer while the
// price edit is empty, untyped and focused.
void CKR_TradeDialog::SetEditPrice(bool onAnswer) {
  const char* fn = onAnswer ? "CKR_TradeDialog::SetEditEntrustPrice" : "CKR_TradeDialog::SetEditPrice";
  if (onAnswer) {
    if (m_bPriceTyped || !Text(KR_IDC_SKD_PRICE).IsEmpty() || FocusedField() != kFieldPrice || m_params.empty()) return;
  } else if (m_strCode.empty() || m_params.empty() || m_params[0].autoPrice == 0 || FocusedField() != kFieldPrice) {
    return;
  }
  const CKRDCM_struStockMarketData* s = ReadSnapshot();
  if (!s) {
    ErrorLog(fn, __LINE__, "获取股票行情快照数据失败");
    return;
  }
  const int64_t price = SnapshotPrice(*s, m_params[0].autoPriceBase, m_params[0].autoPriceOffset, m_nDecimals);
  const std::string text = SnapshotPriceText(price, s->nDecimals);
  if (text.empty()) {
    ErrorLog(fn, __LINE__, onAnswer ? "价格为空" : "价格为NULL");
    m_editPrice.SetSel(0, -1);
    return;
  }
  SetDlgItemText(KR_IDC_SKD_PRICE, text.c_str());
  SelectField(kFieldPrice);
}

void CKR_TradeDialog::OnPriceChange() {
  if (m_nSide == 0 && m_nKind == 1 && FocusedField() == kFieldPrice) {
    if (m_nAccountKind != KRZIVERAV_STOCK && m_nAccountKind != KRZIVERAV_CREDIT) {
      ErrorLog("CKR_TradeDialog::OnEnChangeEditPrice", __LINE__, "账号类型错误");
      return;
    }
    ComputeMaxBuy();
    ShowAvailability();
  }
  m_bPriceTyped = true;
}

// ---- account data -------------------------------------------------------------------------------------------

bool CKR_TradeDialog::ComputeMaxBuy() {
  int64_t price = krstock::OrderPrice((LPCSTR)Text(KR_IDC_SKD_PRICE), m_nDecimals);
  if (price <= 0) {
    const CKRDCM_struStockMarketData* s = ReadSnapshot();
    price = s ? (s->nLastPrice != 0 ? s->nLastPrice : s->nPreClose) : 0;
  }
  if (price != 0) m_avail.maxBuy = 0;
  if (m_hTrade == -1) return false;
  char* rows = nullptr;
  int count = 0;
  const bool credit = m_nAccountKind == KRZIVERAV_CREDIT;
  const int fn = credit ? 120302 : 110301;
  const int size = credit ? (int)sizeof(CKRCreditAnsFun0302) : (int)sizeof(CKRStockAnsFun0301);
  bool found = false;
  if (KR_ZIVeravGetMaintianData(m_hTrade, fn, rows, count, 0) == 0 && rows)
    for (int i = 0; i < count && !found; ++i) {
      const char* r = rows + (size_t)i * size;
      if (r[40] != '0') continue;
      double funds = 0;
      memcpy(&funds, r + (credit ? 41 : 42), sizeof funds);
      found = true;
      if (price != 0) m_avail.maxBuy = MaxBuy(funds, price);
    }
  delete[] rows;
  return found;
}

void CKR_TradeDialog::ReadPositions() {
  if (m_strCode.empty() || m_hTrade == -1) return;
  m_avail.holding = 0;
  m_avail.sellable = 0;
  char* rows = nullptr;
  int count = 0;
  if (KR_ZIVeravGetMaintianData(m_hTrade, 110302, rows, count, 0) == 0 && rows) {
    const krstock::HeldPosition p = krstock::PositionOf(rows, count, m_strCode);
    if (p.found) {
      m_avail.holding = p.held;
      m_avail.sellable = p.sellable;
    }
  }
  delete[] rows;
}

void CKR_TradeDialog::ShowAvailability() {
  SetDlgItemText(KR_IDC_SKD_AVAIL, AvailabilityText(m_nKind, m_avail).c_str());
}

void CKR_TradeDialog::RefreshAvailability() {
  SetDlgItemText(KR_IDC_SKD_AVAIL, KindEmptyLine(m_nKind));
  switch (m_nKind) {
    case 1:
    case 2:
    case 14:
      ReadPositions();
      if (m_nKind == 1 && m_nSide == 0 && (m_nAccountKind == KRZIVERAV_STOCK || m_nAccountKind == KRZIVERAV_CREDIT))
        ComputeMaxBuy();
      ShowAvailability();
      break;
    case 11: Request0202(); break;
    case 13: Request0203(); break;
    case 12: Request0301(); break;
    default: break;
  }
}

int CKR_TradeDialog::SendQuery(int fn, void* row, int size) {
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {size, 0, 0, 0, 0};
  return KR_SendRequest(m_hWnd, fn, KR_SKD_TRADE_ANSWER, m_hTrade, reinterpret_cast<char*>(row), 1, counts, 5, sizes, 5);
}

// The common block of a query row, the trade market and the shareholder row of the code; the preparation's
// own log line when either fails.
bool CKR_TradeDialog::PrepareQueryRow(char* row, const char* fn, const char* prepareLog, int* market) {
  const CKRZIVeravServerAccountInfo* a = Account();
  if (!a || !a->pLoginRows || a->nLoginCount <= 0) return false;
  memcpy(row, a->pLoginRows, krstock::kLoginBlockSize);
  if (!krstock::TradeMarketOf(m_nCodeMarket, market)) {
    ErrorLog(fn, __LINE__, Fmt("行情市场[%d]转交易市场失败", m_nCodeMarket));
    ErrorLog(fn, __LINE__, prepareLog);
    return false;
  }
  const char* holder = krstock::HolderRowOf(a->pHolderRows, a->nHolderCount, *market);
  if (!holder) {
    ErrorLog(fn, __LINE__, Fmt("获取股东代码失败[%d]", *market));
    ErrorLog(fn, __LINE__, prepareLog);
    return false;
  }
  memcpy(row, holder, 8);
  memcpy(row + 8, holder + 8, 16);
  memcpy(row + 24, holder + 24, 16);
  return true;
}

void CKR_TradeDialog::RequestPositions() {
  const CKRZIVeravServerAccountInfo* a = Account();
  if (!a || !a->pLoginRows || a->nLoginCount <= 0) return;
  char row[313];
  memset(row, 0, sizeof row);
  memcpy(row, a->pLoginRows, krstock::kLoginBlockSize);
  row[268] = '0';
  const int r = SendQuery(110302, row, (int)sizeof row);
  if (r < 0) ErrorLog("CKR_TradeDialog::ReqPositionData", __LINE__, Fmt("发送请求持仓数据指令失败![%d]", r));
}

void CKR_TradeDialog::Request0202() {
  if (m_strCode.empty() || m_hTrade == -1) return;
  CKRStockReqFun0202 row;
  memset(&row, 0, sizeof row);
  int market = 0;
  if (!PrepareQueryRow(reinterpret_cast<char*>(&row), "CKR_TradeDialog::PrepareData0202", "请求最大可交易数量数据准备失败",
                       &market))
    return;
  const CKRZIVeravServerAccountInfo* a = Account();
  const char* holder = krstock::HolderRowOf(a->pHolderRows, a->nHolderCount, market);
  row.nMarket = market;
  memcpy(row.szHolderAccount, holder + 44, sizeof row.szHolderAccount);
  memcpy(row.szSeat, holder + 84, sizeof row.szSeat);
  strncpy(row.szSecCode, m_strCode.c_str(), sizeof row.szSecCode - 1);
  m_pRefs->MakeOrderRef(row.szBatchNo);
  row.nTradeType = m_nKind;
  row.nPriceType = 1;
  const CKRDCM_struStockMarketData* s = ReadSnapshot();
  row.llPrice = s ? (s->nLastPrice != 0 ? s->nLastPrice : s->nPreClose) : 0;
  const int r = SendQuery(110202, &row, (int)sizeof row);
  if (r < 0) ErrorLog("CKR_TradeDialog::ReqStockFun0202", __LINE__, Fmt("发送请求最大交易数量数据指令失败![%d]", r));
}

void CKR_TradeDialog::Request0203() {
  if (m_strCode.empty() || m_hTrade == -1) return;
  char row[296];
  memset(row, 0, sizeof row);
  int market = 0;
  if (!PrepareQueryRow(row, "CKR_TradeDialog::PrepareData0203", "请求需融劵还债数据准备失败", &market)) return;
  const CKRZIVeravServerAccountInfo* a = Account();
  const char* holder = krstock::HolderRowOf(a->pHolderRows, a->nHolderCount, market);
  memcpy(row + 220, &market, 4);
  memcpy(row + 224, holder + 44, 16);
  memcpy(row + 240, holder + 84, 32);
  strncpy(row + 272, m_strCode.c_str(), 23);
  const int r = SendQuery(120203, row, (int)sizeof row);
  if (r < 0) ErrorLog("CKR_TradeDialog::ReqCreditFun0203", __LINE__, Fmt("发送请求需融劵负债指令失败[%d]", r));
}

void CKR_TradeDialog::Request0301() {
  if (m_strCode.empty()) return;
  char row[297];
  memset(row, 0, sizeof row);
  int market = 0;
  if (!PrepareQueryRow(row, "CKR_TradeDialog::PrepareData0301", "请求可融劵数据准备失败", &market)) return;
  const int mode = 3, one = 1;
  memcpy(row + 220, &mode, 4);
  memcpy(row + 224, &market, 4);
  strncpy(row + 228, m_strCode.c_str(), 23);
  row[252] = '0';
  memcpy(row + 253, &one, 4);
  const int r = SendQuery(120301, row, (int)sizeof row);
  if (r < 0) ErrorLog("CKR_TradeDialog::ReqCreditFun0301", __LINE__, Fmt("发送请求可融劵指令失败[%d]", r));
}

// The automatic quantity on entering the quantity edit.
void CKR_TradeDialog::SetEditAmount() {
  if (m_params.empty() || FocusedField() != kFieldQuantity) return;
  const KR_struParamHotKeyStock& p = m_params[0];
  if (p.autoAmount == 1) {
    SetDlgItemText(KR_IDC_SKD_QTY, std::to_string(p.fixedAmount).c_str());
    SelectField(kFieldQuantity);
    return;
  }
  if (p.autoAmount != 2) return;
  int64_t q = 0;
  switch (m_nKind) {
    case 1:
      if (m_nAccountKind != KRZIVERAV_STOCK && m_nAccountKind != KRZIVERAV_CREDIT) {
        ErrorLog("CKR_TradeDialog::SetEditAmount", __LINE__, "账号类型错误");
        return;
      }
      {
        const int64_t kept = m_avail.maxBuy;
        if (!ComputeMaxBuy()) return;
        q = ShareQuantity(m_avail.maxBuy, p.largestPercent);
        m_avail.maxBuy = kept;  // the maxima stay as they were
      }
      break;
    case 11: q = ShareQuantity(m_avail.maxMarginBuy, p.largestPercent); break;
    case 13: q = ShareQuantity(m_avail.debtToReturn, p.largestPercent); break;
    case 2:
    case 14: {
      const krskd::Availability kept = m_avail;
      ReadPositions();
      q = ShareQuantity(m_avail.sellable < 0 ? 0 : m_avail.sellable, p.largestPercent);
      m_avail = kept;
      break;
    }
    case 12: q = ShareQuantity(m_avail.lendable, p.largestPercent); break;
    default:
      ErrorLog("CKR_TradeDialog::SetEditAmount", __LINE__, Fmt("交易方式错误[%d]", m_nKind));
      return;
  }
  SetDlgItemText(KR_IDC_SKD_QTY, q < 0 ? "" : std::to_string((long long)q).c_str());
  SelectField(kFieldQuantity);
}

// ---- answers ------------------------------------------------------------------------------------------------

LRESULT CKR_TradeDialog::OnTradeAnswer(WPARAM wp, LPARAM) {
  if (!wp) return 1;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(wp), sizeof head);  // the layer's copy: read, never freed
  if (m_hTrade == -1) return 1;
  if (head.nFunNo == 110200) {
    ShowAnswerBoxes(head);
    return 1;
  }
  if (head.nResult != 0) return 1;
  char* rows = nullptr;
  int count = 0;
  switch (head.nFunNo) {
    case 110202:
      m_avail.maxMarginBuy = 0;
      if (KR_GetAns(110202, m_hTrade, rows, count, 0, 0, head.nPackId) == 0 && rows)
        for (int i = 0; i < count; ++i) {
          const CKRStockAnsFun0202& r = reinterpret_cast<const CKRStockAnsFun0202*>(rows)[i];
          if (Str(r.szSecCode) == m_strCode && r.nTradeType == m_nKind) {
            m_avail.maxMarginBuy = r.llMaxQuantity;
            break;
          }
        }
      ReadPositions();
      ShowAvailability();
      break;
    case 110302:
      if (!m_strCode.empty()) {
        ReadPositions();
        ShowAvailability();
      }
      break;
    case 120203:
      m_avail.debtToReturn = 0;
      if (KR_GetAns(120203, m_hTrade, rows, count, 0, 0, head.nPackId) == 0 && rows)
        for (int i = 0; i < count; ++i) {
          const CKRCreditAnsFun0203& r = reinterpret_cast<const CKRCreditAnsFun0203*>(rows)[i];
          if (Str(r.szSecCode) == m_strCode) {
            m_avail.debtToReturn = r.llToReturn;
            break;
          }
        }
      ReadPositions();
      ShowAvailability();
      break;
    case 120301:
      m_avail.lendable = 0;
      if (KR_GetAns(120301, m_hTrade, rows, count, 0, 0, head.nPackId) == 0 && rows)
        for (int i = 0; i < count; ++i) {
          const char* r = rows + (size_t)i * 100;
          if (std::string(r + 4, strnlen(r + 4, 24)) == m_strCode) {
            int64_t v = 0;
            memcpy(&v, r + 92, sizeof v);
            m_avail.lendable = v;
            break;
          }
        }
      ShowAvailability();
      break;
    default: break;
  }
  delete[] rows;
  return 1;
}

// The answer of an order: a box per accepted row (result 0) as the success switch says, and one per refused
// row whatever the switches (a refusal is never kept from the trader); a failed answer without rows gives one
// failure box with the head's text. When the rest of a request never comes (or its link goes first), the orders
// still awaited are named in one box, to be looked up in 当日委托.
void CKR_TradeDialog::ShowAnswerBoxes(const __KR_AnsHead_Normal& head) {
  const HotKeySwitches& s = KrSkdSwitches();
  auto box = [this](const char* text, UINT icon) {
    if (MessageBox(text, "提示", MB_OK | icon) == IDOK && GetParent())
      GetParent()->SendMessage(KR_SKD_ANSWER_CLOSED, (WPARAM)m_nSide, 0);
  };
  if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
    const std::string text = krstock::UnansweredOrdersText(m_waited.Unanswered(head.nPackId));
    if (!text.empty()) {
      ErrorLog("CKR_TradeDialog::ShowAnswerBoxes", __LINE__, text.c_str());
      box(text.c_str(), MB_ICONWARNING);
      return;
    }
  }
  char* rows = nullptr;
  int count = 0;
  const bool read = KR_GetAns(110200, m_hTrade, rows, count, 0, 0, head.nPackId) == 0 && rows && count > 0;
  const CKRStockAnsFun0200* a = read ? reinterpret_cast<const CKRStockAnsFun0200*>(rows) : nullptr;
  if (a) m_waited.Answered(head.nPackId, a, count);
  for (int i = 0; a && i < count; ++i) {
    const std::string line = krstock::OrderAnswerLine(a[i]);
    if (!line.empty()) KR_AddLogInfo(KR_SKD_LOG_MODULE, kLevelAnswer, "%s", line.c_str());
  }
  char text[320];
  if (head.nResult != 0 && !a) {
    snprintf(text, sizeof text, "证券代码:[%s] 委托失败:[%s]", m_strCode.c_str(),
             std::string(head.szResult, strnlen(head.szResult, sizeof head.szResult)).c_str());
    box(text, MB_ICONERROR);
  } else {
    for (int i = 0; a && i < count; ++i) {
      const std::string code = Str(a[i].szSecCode);
      if (a[i].nResult == 0 && head.nResult == 0) {
        if (!s.orderSuccessTip) continue;
        snprintf(text, sizeof text, "证券代码:%s 委托成功,返回合同号[%s]", code.c_str(), Str(a[i].szOrderNo).c_str());
        // Told without a box: a box would take the keys the trader types for his next order meanwhile.
        m_told.push_back(text);
        CRect panel;
        GetWindowRect(&panel);
        m_notice.Tell(panel, text);
      } else if (a[i].nResult != 0 || head.nResult != 0) {
        snprintf(text, sizeof text, "证券代码:[%s] 委托失败:[%s]", code.c_str(), Str(a[i].szErrText).c_str());
        box(text, MB_ICONERROR);
      }
    }
  }
  delete[] rows;
}

// ---- placing ------------------------------------------------------------------------------------------------

void CKR_TradeDialog::Warn(const char* text) { MessageBox(text, "提示", MB_OK | MB_ICONWARNING); }

bool CKR_TradeDialog::PrepareOrderRow(CKRStockReqFun0200* row, int market) {
  const CKRZIVeravServerAccountInfo* a = Account();
  const char* holder = a ? krstock::HolderRowOf(a->pHolderRows, a->nHolderCount, market) : nullptr;
  if (!holder || !a->pLoginRows || a->nLoginCount <= 0) {
    ErrorLog("CKR_TradeDialog::PrepareData0200Single", __LINE__, Fmt("获取股东代码失败[%d]", market));
    return false;
  }
  const CKRStockReqFun0200 keep = *row;
  memcpy(row->Common, a->pLoginRows, sizeof row->Common);
  memcpy(row->Common, holder, 8);
  memcpy(row->Common + 8, holder + 8, 16);
  memcpy(row->Common + 24, holder + 24, 16);
  row->nMarket = market;
  memcpy(row->szHolderAccount, holder + 44, sizeof row->szHolderAccount);
  memcpy(row->szSeat, holder + 84, sizeof row->szSeat);
  memcpy(row->szSecCode, keep.szSecCode, sizeof row->szSecCode);
  memcpy(row->szBatchNo, keep.szBatchNo, sizeof row->szBatchNo);
  return true;
}

// The order is built once, before anything is asked: the code, its name and market, the kind, the settings,
// the price and quantity as the fields stand, the row and its split. The confirmation shows those rows, and after
// OK exactly those rows leave: a code, a setting or a quote changed while the box is open changes nothing sent.
void CKR_TradeDialog::EntrustOrder() {
  const Field last = LastField(m_bQuantityFirst);
  const char* fn = "CKR_TradeDialog::EntrustOrder";
  // 1. The code.
  if (m_strCode.empty() || m_strName.empty()) {
    Warn("请输入正确的证券代码");
    FocusField(kFieldCode);
    return;
  }
  const std::string code = m_strCode, name = m_strName;
  const int kind = m_nKind, decimals = m_nDecimals, codeMarket = m_nCodeMarket;
  const bool hasParams = !m_params.empty();
  const KR_struParamHotKeyStock params = hasParams ? m_params[0] : KR_struParamHotKeyStock();
  // 2. The price: exactly the number shown at the stock's decimals, none at or below zero.
  const int64_t price = krstock::OrderPrice((LPCSTR)Text(KR_IDC_SKD_PRICE), decimals);
  if (price <= 0) {
    Warn("请输入正确的委托价格");
    FocusField(kFieldPrice);
    return;
  }
  // 3. The quantity: exactly the whole number shown.
  const int64_t quantity = krstock::OrderQuantity((LPCSTR)Text(KR_IDC_SKD_QTY));
  if (quantity <= 0) {
    Warn("请输入正确的委托数量");
    m_editQty.SetFocus();
    SelectField(kFieldQuantity);
    return;
  }
  const bool split = hasParams && params.autoSplit != 0 && quantity > params.maxOrderAmount;
  // One entry becomes at most StockKit's bound of orders: a larger split is refused before anything is asked.
  if (hasParams && params.autoSplit != 0 && params.maxOrderAmount > 0 &&
      !krstock::SplitWithinBound(quantity, params.maxOrderAmount)) {
    Warn(krstock::SplitBoundRefusal(quantity).c_str());
    m_editQty.SetFocus();
    SelectField(kFieldQuantity);
    return;
  }
  // A buy in whole lots only.
  if (krstock::NeedsRoundLot(kind) && quantity % 100 != 0) {
    Warn("委托数量必须为100的整数倍!");
    m_editQty.SetFocus();
    SelectField(kFieldQuantity);
    return;
  }
  // 4. and 5. The servers, the ones there are now.
  if (HoldTrade()) RequestPositions();
  FindMarket();
  if (m_hTrade == -1) {
    // No stock trade server at all: said, never dropped silently.
    Warn("尚未连接交易服务器,禁止任何相关交易操作");
    FocusField(last);
    return;
  }
  std::string refusal = KrStockTradeServerRefusal(m_hTrade);
  if (refusal.empty()) refusal = KrStockMarketServerRefusal(m_hMarket);
  if (!refusal.empty()) {
    Warn(refusal.c_str());
    FocusField(last);
    return;
  }
  // 6. The day's limits.
  std::string limitText;
  if (krstock::CheckLimitPrice(code, price, ReadSnapshot(), &limitText) != krstock::kLimitOk) {
    Warn(limitText.c_str());
    m_editPrice.SetFocus();
    m_editPrice.SetSel(0, -1);
    return;
  }
  // 7. to 9. One row.
  std::vector<CKRStockReqFun0200> rows(1);
  memset(&rows[0], 0, sizeof rows[0]);
  int market = 0;
  if (!krstock::TradeMarketOf(codeMarket, &market)) {
    ErrorLog(fn, __LINE__, Fmt("行情市场[%d]转交易市场失败", codeMarket));
    Warn("行情市场类别转交易市场类型失败");
    FocusField(last);
    return;
  }
  CKRStockReqFun0200& row = rows[0];
  strncpy(row.szSecCode, code.c_str(), sizeof row.szSecCode - 1);
  row.nTradeType = kind;
  row.nPriceType = 1;
  row.llQuantity = quantity;
  row.llPrice = price;
  m_pRefs->MakeOrderRef(row.szBatchNo);
  if (!PrepareOrderRow(&row, market)) {
    ErrorLog(fn, __LINE__, "委托数据准备失败");
    Warn("获取股东代码失败,禁止委托下单");
    FocusField(last);
    return;
  }
  // 10. The split, before anything is asked.
  if (split && !krstock::SplitOrderRows(&rows, params.maxOrderAmount)) {
    Warn("拆单失败,禁止委托下单!");
    FocusField(last);
    return;
  }
  // 11. The confirmation, made from the rows about to leave.
  if (hasParams && params.confirmOrder != 0) {
    int64_t total = 0;
    for (const CKRStockReqFun0200& r : rows) total += r.llQuantity;
    const std::string text =
        ConfirmText(name, Str(rows[0].szSecCode), rows[0].nTradeType, rows[0].llPrice, total, decimals, (int)rows.size());
    if (MessageBox(text.c_str(), "委托提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      FocusField(last);
      return;
    }
  }
  // 12. Exactly those rows, in one request.
  const int n = (int)rows.size();
  int counts[5] = {n, 0, 0, 0, 0}, sizes[5] = {(int)sizeof(CKRStockReqFun0200), 0, 0, 0, 0};
  const int r = KR_SendRequest(m_hWnd, 110200, KR_SKD_TRADE_ANSWER, m_hTrade, reinterpret_cast<char*>(rows.data()), n,
                               counts, 5, sizes, 5);
  if (r <= 0) {
    ErrorLog(fn, __LINE__, "发送委托下单指令失败");
    Warn("发送委托下单指令失败");
    return;
  }
  m_waited.Sent(r, rows);
  for (const CKRStockReqFun0200& sent : rows)
    KR_AddLogInfo(KR_SKD_LOG_MODULE, kLevelSent, "%s", krstock::OrderSentLine(sent).c_str());
  if (KrSkdSwitches().bsAutoChange && GetParent()) GetParent()->PostMessage(KR_SKD_AUTO_SWITCH, (WPARAM)m_nSide, 0);
  // Success answers are told in a notice that takes no keys: the next order starts now where the OK of their box
  // put the focus (the active panel's default focus, after the switch), before any key typed after this Enter.
  if (KrSkdSwitches().orderSuccessTip && GetParent()) GetParent()->PostMessage(KR_SKD_ANSWER_CLOSED, (WPARAM)m_nSide, 0);
}

// ---- the success notice -----------------------------------------------------------------------------------

BOOL CKR_SkdAnswerNotice::OnInitDialog() {
  CDialog::OnInitDialog();
  return FALSE;  // no control takes the focus: that would activate the notice
}

void CKR_SkdAnswerNotice::Tell(const CRect& beside, const std::string& line) {
  if (!m_hWnd) return;
  const size_t kKept = 4;
  m_lines.push_back(line);
  if (m_lines.size() > kKept) m_lines.erase(m_lines.begin(), m_lines.end() - kKept);
  SetDlgItemText(KR_IDC_SKD_NOTICE_TEXT, Shown().c_str());
  if (!IsWindowVisible()) {
    SetWindowPos(nullptr, beside.right + 8, beside.top + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    AfxKeepWindowOnWorkArea(m_hWnd);
    ShowWindow(SW_SHOWNOACTIVATE);
  }
}

std::string CKR_SkdAnswerNotice::Shown() const {
  std::string text;
  if (!m_hWnd || !IsWindowVisible()) return text;
  for (const std::string& l : m_lines) text += (text.empty() ? "" : "\r\n") + l;
  return text;
}

void CKR_SkdAnswerNotice::OnOK() {
  m_lines.clear();
  ShowWindow(SW_HIDE);
}

// ---- painting -----------------------------------------------------------------------------------------------

BOOL CKR_TradeDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void CKR_TradeDialog::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&paint, rc.Width(), rc.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(&rc, RGB(219, 217, 218));
  if (m_bActive) {
    auto place = [this](int id) {
      CRect r;
      GetDlgItem(id)->GetWindowRect(&r);
      ScreenToClient(&r);
      return r;
    };
    const CRect kind = place(KR_IDC_SKD_KIND), code = place(KR_IDC_SKD_CODE), avail = place(KR_IDC_SKD_AVAIL);
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    CPen* op = mem.SelectObject(&pen);
    const int l = kind.left - 15, t = kind.top - 10, r = code.right + 15, b = avail.bottom + 10;
    mem.MoveTo(l, t);
    mem.LineTo(r, t);
    mem.LineTo(r, b);
    mem.LineTo(l, b);
    mem.LineTo(l, t);
    mem.SelectObject(op);
  }
  paint.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

HBRUSH CKR_TradeDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (id >= KR_IDC_SKD_CODE_LABEL && id <= KR_IDC_SKD_QTY_LABEL) {
    pDC->SetBkMode(TRANSPARENT);
    if (m_bActive) {
      pDC->SetTextColor(RGB(255, 255, 255));
      return m_nSide == 0 ? m_brRed : m_brGreen;
    }
    return m_brGrey;
  }
  if (id == KR_IDC_SKD_NAME || id == KR_IDC_SKD_AVAIL) {
    pDC->SetBkMode(TRANSPARENT);
    return m_brWhite;
  }
  if (id == KR_IDC_SKD_LOCK) {
    pDC->SetBkMode(TRANSPARENT);
    return m_brBack;
  }
  return hbr;
}
