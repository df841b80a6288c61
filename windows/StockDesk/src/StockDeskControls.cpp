// The stock trade window's small controls, query list and strips.
#include <algorithm>
#include <cstring>
#include <memory>

#include "KrDialogExt.h"
#include "KrGdiPlus.h"
#include "KrPath.h"
#include "KrShellWidgets.h"
#include "KrStockDesk.h"

namespace stockdesk {

namespace {

using krstockdesk::AmountKey;

}  // namespace

// ---- small controls ------------------------------------------------------------------------------------------

BOOL CKRDialog::Create(UINT templateId, CWnd* parent) { return CDialog::Create(templateId, parent); }

// Wipes Enter and Esc rather than swallowing them: the message still goes to the base as a
// key-down with key 0, so the dialog code sees no Enter to press the default button and no Esc to
// cancel. The strips below derive from this class, and without this a stray Esc in one would close
// it inside its pane.
BOOL CKRDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    pMsg->wParam = 0;
    pMsg->lParam = 0;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

BEGIN_MESSAGE_MAP(CKRAmountEdit, CEdit)
ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

namespace {
// Shift+Insert pastes through WM_PASTE (the edit control would paste by itself), so it meets the paste checks.
bool ShiftInsertPastes(CWnd& edit, const MSG* pMsg) {
  // GetKeyState is negative while a key is down, so this wants Shift down and Ctrl up;
  // Ctrl+Insert, the edit's copy key, is left alone.
  if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != edit.m_hWnd || pMsg->wParam != VK_INSERT ||
      ::GetKeyState(VK_SHIFT) >= 0 || ::GetKeyState(VK_CONTROL) < 0)
    return false;
  // Sent, not posted: OnPaste has finished when this returns, and the true result makes the caller
  // swallow the key so the edit doesn't paste a second time.
  edit.SendMessage(WM_PASTE);
  return true;
}
}  // namespace

// Judges each key before TranslateMessage can make a character of it. AmountEditKey gets the whole
// text, the selection and the virtual key, and answers with one of three outcomes: pass the key
// on, set a new text and caret, or refuse.
BOOL CKRAmountEdit::PreTranslateMessage(MSG* pMsg) {
  if (ShiftInsertPastes(*this, pMsg)) return TRUE;
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    int start = 0, end = 0;
    GetSel(start, end);
    CString text;
    GetWindowText(text);
    const AmountKey k = krstockdesk::AmountEditKey(std::string(text.GetString()), start, end, (int)pMsg->wParam);
    if (k.action != AmountKey::kPass) {
      if (k.action == AmountKey::kSet) {
        // SetWindowText leaves the caret at the start, so SetSel must follow it to put the caret
        // where the rule worked it out.
        SetWindowText(k.text.c_str());
        SetSel(k.caret, k.caret);
        // An accepted key takes down the tip that an earlier refusal left under the field.
        if (!KrEditTipText(m_hWnd).empty()) KrHideEditTip();
      } else {
        // Said under the field: a leading zero, or a tenth digit.
        const bool zero = pMsg->wParam == '0' || pMsg->wParam == VK_NUMPAD0;
        // A refused 0 with the selection touching position 0 is told about the leading zero; every
        // other refusal gets the digit limit. With "1000" in the field, a refused 0 at caret 0
        // gets the first text, one at caret 4 the second.
        KrRefuseKey(m_hWnd, zero && (start == 0 || end == 0)
                                ? std::string("委托数量首位不能是0")
                                : "委托数量最多" + std::to_string(int(krstockdesk::kAmountEditDigits)) + "位");
      }
      // Set or refused, the key is dealt with. Key 0 translates to no WM_CHAR, so an accepted
      // digit isn't typed a second time by the edit itself.
      pMsg->wParam = 0;
      pMsg->lParam = 0;
    }
  }
  return CEdit::PreTranslateMessage(pMsg);
}

namespace {
// The quantity edit's judge for the one paste rule: its own typing rule (AmountEditPaste: digits and ",", at most
// kAmountEditDigits digits, no leading zero, grouped again), with the reason a refusal shows.
KrPasteVerdict AmountJudge(const std::string& text, int start, int end, const std::string& pasted, const void*) {
  // The verdict is either taken, with the new text and caret, or carries a reason; the edit itself
  // isn't touched here.
  KrPasteVerdict v;
  const AmountKey k = krstockdesk::AmountEditPaste(text, start, end, pasted);
  if (k.action == AmountKey::kSet) {
    v.taken = v.whole = true;
    v.text = k.text;
    v.caret = k.caret;
    return v;
  }
  const std::string quoted = KrPasteQuoted(pasted);
  // The reason is found by elimination. "12a" has a foreign character. "12345" pasted after
  // "123456" would do in an empty field, so the text already there makes it too long. What fails
  // even in an empty field, such as "0100", gets the general text.
  if (pasted.find_first_not_of("0123456789,") != std::string::npos)
    v.reason = quoted + "不是整数的委托数量，未粘贴";
  else if (krstockdesk::AmountEditPaste(std::string(), 0, 0, pasted).action == AmountKey::kSet)
    v.reason = quoted + "填入后委托数量超过" + std::to_string(int(krstockdesk::kAmountEditDigits)) + "位，未粘贴";
  else
    v.reason = quoted + "不是本栏可填的委托数量(不以0开头，最多" + std::to_string(int(krstockdesk::kAmountEditDigits)) +
               "位)，未粘贴";
  return v;
}
}  // namespace

// A character the quantity never takes (the digits come as keys above) is said under the field; the edit's own
// control keys and Ctrl+V's paste pass.
void CKRAmountEdit::OnChar(UINT nChar, UINT, UINT) {
  // Codes below 0x20 are control characters such as Backspace (8) and Ctrl+V (0x16), so they go
  // through. Returning without Default keeps a refused character out of the edit.
  if (nChar >= 0x20 && nChar != ',' && (nChar < '0' || nChar > '9')) {
    KrRefuseKey(m_hWnd, "委托数量只能输入数字");
    return;
  }
  Default();
}

// Every paste (Ctrl+V, Shift+Insert, the context menu) goes through the one paste rule: a spreadsheet cell's
// "1000\r\n" comes as 1000; a refused paste leaves the text as it was, beeps and shows its reason under the edit.
LRESULT CKRAmountEdit::OnPaste(WPARAM, LPARAM) {
  // A negative result means the paste was refused. AmountJudge ignores its last argument, hence
  // the null context.
  if (KrNumEditPasteInto(m_hWnd, AmountJudge, nullptr) < 0) ::MessageBeep(MB_OK);
  return 0;
}

// Tidies the text once typing is over. It is written back only when it differs, so leaving a field
// that is already tidy doesn't raise a needless text change.
void CKRAmountEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  CString text;
  GetWindowText(text);
  const std::string tidy = krstockdesk::AmountEditTidy(std::string(text.GetString()));
  if (tidy != text.GetString()) SetWindowText(tidy.c_str());
}

// Works on any window passed in, and does nothing for a null pointer or a window not yet created.
void CKRAmountStatic::SetAmountText(CWnd* pWnd, const CString& text) {
  if (!pWnd || !pWnd->m_hWnd) return;
  pWnd->SetWindowText(krstockdesk::AmountStaticText(std::string(text.GetString())).c_str());
}

// The base has its turn first, so the final FALSE doesn't call it again. Returning TRUE drops the
// key before it becomes a character.
BOOL CKRStockCodeEdit::PreTranslateMessage(MSG* pMsg) {
  if (::CKRStockCodeEdit::PreTranslateMessage(pMsg)) return TRUE;  // Shift+Insert pastes by the kit's rule
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    int start = 0, end = 0;
    GetSel(start, end);
    CString text;
    GetWindowText(text);
    // The rule is told only whether something is selected, not where, and whether Ctrl is down
    // (the high bit of GetKeyState).
    if (krstockdesk::CodeEditDrops(std::string(text.GetString()), start != end, (int)pMsg->wParam,
                                   (::GetKeyState(VK_CONTROL) & 0x8000) != 0))
      return TRUE;
  }
  return FALSE;
}

// ---- the query list --------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ListQueryTrade, ::CKR_ListQueryTrade)
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

int CKR_ListQueryTrade::OnUpDataItemParam(int nRow, int, int, KRLISTCTRL_HEAD* pHead, char*& pText,
                                          unsigned long& crText, unsigned long&) {
  // A negative row answers -1; a row past the end, or a list with no record size yet, answers 0
  // and leaves the caller's text and colour alone.
  if (nRow < 0) return -1;
  if (nRow >= m_nRows || m_nRecordSize <= 0) return 0;
  uint32_t colour = 0;
  // The colour is set before the column checks, so it applies even to a cell whose text is left
  // unchanged below.
  if (krstockdesk::RowTextColour(m_nPaneKind, Record(m_display, nRow), (size_t)m_nRecordSize, &colour))
    crText = colour;
  if (!pHead || !pText) return 0;
  const size_t field = (size_t)std::max(pHead->nLength, 0);
  // The column must lie inside the record. With records of 100 bytes, offset 96 and length 4 pass,
  // while length 5 would end at 101 and is skipped. The sign is tested first because a negative
  // offset cast to size_t would be huge.
  if (pHead->nOffset < 0 || (size_t)pHead->nOffset + field > (size_t)m_nRecordSize) return 0;
  std::string text;
  if (!krstockdesk::CodedText(pHead->nFormat, Record(m_display, nRow) + pHead->nOffset, field, &text)) return 0;
  // The text stays inside the list's cell buffer, which pText points into.
  const size_t room = m_cell.empty() || pText != m_cell.data() ? std::max<size_t>(field, 1) : m_cell.size();
  // When pText isn't the start of m_cell, the room is only the column's own length. A 10-byte text
  // in a column of 8 is cut to 7 bytes and a terminator. Room is at least 1, so room - 1 can't
  // wrap.
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(pText, text.data(), n);
  pText[n] = 0;
  return 0;
}

void CKR_ListQueryTrade::OnRButtonDown(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDown(nFlags, point);  // selects the row under the press
  if (!m_hWnd) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const krstockdesk::MenuEntry& e : krstockdesk::ListMenu(m_nPaneKind)) menu.AppendMenu(MF_STRING, e.id, e.caption);
  // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND at this list, with the id from
  // ListMenu.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void CKR_ListQueryTrade::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CKR_Com_ListCtrl::OnLButtonDblClk(nFlags, point);
  if (!m_hWnd) return;
  LVHITTESTINFO hi = {};
  hi.pt = point;
  // The hit test gives -1 when the double click meets no item, and the parent then hears nothing.
  // Otherwise the parent gets the row index and handles it before SendMessage returns.
  const int row = (int)::SendMessageA(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
  if (row >= 0)
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_KR_STOCKDESK_LISTDBLCLK, (WPARAM)row, 0);
}

// ---- strips ------------------------------------------------------------------------------------------------

namespace {
// Refills the type combo and keeps its selected index. CB_SETCURSEL raises no CBN_SELCHANGE, so a
// refill posts no type message to the parent.
void FillTypes(CWnd* dlg, const std::vector<std::string>& entries) {
  CWnd* combo = dlg->GetDlgItem(KR_IDC_STOCKDESK_TYPE);
  if (!combo) return;
  // Read before the reset, which drops the selection. With nothing selected this is -1, and the
  // first entry is chosen instead.
  const int was = (int)combo->SendMessage(CB_GETCURSEL);
  combo->SendMessage(CB_RESETCONTENT);
  for (const std::string& e : entries) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  // The old index again; one past the shorter list selects nothing.
  combo->SendMessage(CB_SETCURSEL, (WPARAM)(was < 0 ? 0 : was));
}
}  // namespace

BEGIN_MESSAGE_MAP(CKRDialog_FilterStrip, CKRDialog)
  ON_WM_SHOWWINDOW()
  ON_EN_CHANGE(KR_IDC_STOCKDESK_CODE, OnCodeChange)
  ON_CBN_SELCHANGE(KR_IDC_STOCKDESK_TYPE, OnTypeChange)
END_MESSAGE_MAP()

void CKRDialog_FilterStrip::DoDataExchange(CDataExchange* pDX) {
  CKRDialog::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_STOCKDESK_CODE, m_code);
  DDX_Text(pDX, KR_IDC_STOCKDESK_CODE, m_strCode);
  DDX_CBIndex(pDX, KR_IDC_STOCKDESK_TYPE, m_nType);
}

// The base call runs UpdateData while the combo is still empty, so the entries and the selection
// are set after it, and m_nType is set to match the combo.
BOOL CKRDialog_FilterStrip::OnInitDialog() {
  CKRDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  FillTypes(this, krstockdesk::TypeListEntries(true));
  SendDlgItemMessage(KR_IDC_STOCKDESK_TYPE, CB_SETCURSEL, 0);
  m_nType = 0;
  return TRUE;
}

// A null login row leaves the present list as it is.
void CKRDialog_FilterStrip::RefillTypes(const char* login220) {
  if (login220 && m_hWnd) FillTypes(this, krstockdesk::TypeListEntries(krstockdesk::IsCreditLogin(login220)));
}

// Runs on hiding as well as showing. The types are refilled from the pane's login row; under a
// parent of another class nothing changes.
void CKRDialog_FilterStrip::OnShowWindow(BOOL bShow, UINT nStatus) {
  CKRDialog::OnShowWindow(bShow, nStatus);
  if (auto* pane = dynamic_cast<CStockQueryPane*>(GetParent())) RefillTypes(pane->LoginRow());
}

// Posts, so the handler returns before the parent acts; whatever wParam points to has to live
// until then.
void CKRDialog_FilterStrip::PostToParent(UINT msg, WPARAM wParam) {
  CWnd* parent = GetParent();
  if (parent && parent->m_hWnd) parent->PostMessage(msg, wParam, 0);
}

void CKRDialog_FilterStrip::OnCodeChange() {
  UpdateData(TRUE);
  // The address of the member goes along, not a copy, so the strip must still exist when the
  // parent reads it. After quick typing, several queued messages may all show the latest text.
  PostToParent(m_nCodeMsg, reinterpret_cast<WPARAM>(&m_strCode));
}
void CKRDialog_FilterStrip::OnTypeChange() {
  UpdateData(TRUE);
  PostToParent(m_nTypeMsg, (WPARAM)m_nType);
}

BEGIN_MESSAGE_MAP(CKRDialog_ForFilter, CKRDialog_FilterStrip)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_REFRESH, OnRefresh)
END_MESSAGE_MAP()

void CKRDialog_ForFilter::OnRefresh() {
  // Brings the members up to date with the controls before the parent is told to query.
  UpdateData(TRUE);
  PostToParent(WM_KR_FILTER_QUERY, 0);
}

BEGIN_MESSAGE_MAP(CKRDialog_ForQueryCancel, CKRDialog_FilterStrip)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CHECKALL, OnCheckAll)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CANCEL, OnCancel1)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CANCELREFRESH, OnRefresh)
  ON_BN_CLICKED(KR_IDC_STOCKDESK_CANCELALL, OnCancelAll)
END_MESSAGE_MAP()

void CKRDialog_ForQueryCancel::DoDataExchange(CDataExchange* pDX) {
  CKRDialog_FilterStrip::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_STOCKDESK_PRICE1, m_price1);
  DDX_Control(pDX, KR_IDC_STOCKDESK_PRICE2, m_price2);
  DDX_Check(pDX, KR_IDC_STOCKDESK_CHECKALL, m_bCheckAll);
}

BOOL CKRDialog_ForQueryCancel::OnInitDialog() {
  CKRDialog_FilterStrip::OnInitDialog();
  // The price controls are hidden, not removed, because DDX_Control above still needs them in the
  // template.
  for (int id : {KR_IDC_STOCKDESK_PRICELABEL, KR_IDC_STOCKDESK_PRICE1, KR_IDC_STOCKDESK_PRICE2})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  return TRUE;
}

void CKRDialog_ForQueryCancel::OnCheckAll() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_CHECKALL, m_bCheckAll ? 1 : 0);
}
void CKRDialog_ForQueryCancel::OnCancel1() {
  // The tick is read and the message posted before the box is cleared. CheckDlgButton raises no
  // click, so clearing it sends no WM_KR_CANCEL_CHECKALL; m_bCheckAll follows at the next
  // UpdateData.
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_TICKED, 1);
  CheckDlgButton(KR_IDC_STOCKDESK_CHECKALL, BST_UNCHECKED);
}
void CKRDialog_ForQueryCancel::OnRefresh() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_REFRESH, 0);
  CheckDlgButton(KR_IDC_STOCKDESK_CHECKALL, BST_UNCHECKED);
}
void CKRDialog_ForQueryCancel::OnCancelAll() {
  UpdateData(TRUE);
  PostToParent(WM_KR_CANCEL_ALL, 1);
  CheckDlgButton(KR_IDC_STOCKDESK_CHECKALL, BST_UNCHECKED);
}

}  // namespace stockdesk
