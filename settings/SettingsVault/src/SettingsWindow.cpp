// The settings window: tabs, pages, containers, the tip dialog, the number field and the confirm.
#include "SettingsWindow.h"

#include <string.h>

#include "KrSettingsVaultHost.h"
#include "KrShellWidgets.h"

// ---- tip dialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_Tip_Dlg, CKR_DialogExt)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKR_Tip_Dlg::CKR_Tip_Dlg(CWnd* pParent, UINT idTemplate, UINT idLabel, HINSTANCE module)
    : CKR_DialogExt(idTemplate ? idTemplate : IDD_TIP, pParent),
      m_strTitle("提示"),
      m_crBack(RGB(230, 230, 230)),
      m_bShowCancel(0),
      m_nLabelId(idLabel ? idLabel : 14056),
      m_hResModule(module) {}

CKR_Tip_Dlg::~CKR_Tip_Dlg() {}

INT_PTR CKR_Tip_Dlg::DoModal() {
  // With no module given, the template is looked up in whatever resource module is current, which
  // is why KrShowSettingsTip switches the module state first.
  if (!m_hResModule) return CKR_DialogExt::DoModal();
  // The caller's template: its module is the resource module while the dialog is made and run.
  const HINSTANCE before = AfxGetResourceHandle();
  AfxSetResourceHandle(m_hResModule);
  const INT_PTR rc = CKR_DialogExt::DoModal();
  // Put back as soon as the modal loop ends, because later resource loads in this module state
  // would otherwise look in the caller's module.
  AfxSetResourceHandle(before);
  return rc;
}

void CKR_Tip_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  // The id comes from the constructor, 14056 unless the caller names another, and a caller's
  // template must contain a control with that id.
  DDX_Control(pDX, int(m_nLabelId), m_text);
}

BOOL CKR_Tip_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  // The font and the brush are members because the label and OnCtlColor keep using their handles
  // for as long as the dialog is open.
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_ROMAN, "宋体");
  m_brBack.CreateSolidBrush(m_crBack);
  SetWindowText(m_strTitle);
  m_text.SetFont(&m_font);
  m_text.SetWindowText(m_strMessage);
  // With no Cancel button, OK takes its place. The rectangle is read in screen coordinates and
  // must be converted to client ones before MoveWindow. A template that lacks either button is
  // left as it is.
  if (!m_bShowCancel) {
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* ok = GetDlgItem(IDOK);
    if (cancel && ok) {
      CRect rc;
      cancel->GetWindowRect(&rc);
      ScreenToClient(&rc);
      cancel->ShowWindow(SW_HIDE);
      ok->MoveWindow(&rc);
    }
  }
  return TRUE;
}

void CKR_Tip_Dlg::OnPaint() {
  CPaintDC dc(this);
  CBCMemDC mem(&dc);
  CRect rc;
  GetClientRect(&rc);
  mem.FillRect(&rc, &m_brBack);
}

HBRUSH CKR_Tip_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd && pWnd->GetDlgCtrlID() == int(m_nLabelId)) {
    // Transparent text over the same brush that OnPaint uses lets the label blend into the
    // background. The dialog keeps ownership of the returned brush.
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)m_brBack.GetSafeHandle();
  }
  return CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Blocks until the user dismisses the tip, so callers such as OnConfirm carry on only afterwards.
void KrShowSettingsTip(CWnd* parent, LPCSTR title, LPCSTR message) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is this library's
  CKR_Tip_Dlg dlg(parent);
  dlg.SetTipTitle(title);
  dlg.SetTipText(message);
  dlg.DoModal();
}

// ---- number field -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditEx, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_WM_PAINT()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CEditEx::CEditEx()
    : m_nLimited(0), m_nIntDigits(4), m_nDecDigits(3), m_bRangeTip(TRUE), m_bWhiteFrame(TRUE), m_pfnPrefix(nullptr),
      m_pfnOwnerFilter(nullptr), m_pfnCharTest(nullptr), m_pfnFocusRule(nullptr), m_crFrame(RGB(255, 255, 255)),
      m_nFrameInset(0) {}

// Decides whether one typed character may replace the selection s..e of t. An owner's character
// test replaces the numeric rules entirely; otherwise KrEditCharVerdict judges first and the
// prefix test may overrule it. Whatever passes is still held to the length limit. OnChar and the
// paste rule both come through here, so typing and pasting follow the same rules.
KrNumEditVerdict CEditEx::Judge(const std::string& t, int s, int e, UINT nChar, int limit) const {
  KrNumEditVerdict v;
  if (m_pfnCharTest) {
    // The owner's character rule; what it refuses is named by the character.
    if (!m_pfnCharTest(t, s, e, nChar, m_nLimited, m_nIntDigits, m_nDecDigits)) {
      v.accepted = false;
      v.refusal = KR_NUMEDIT_REFUSED_CHARACTER;
      v.reason = nChar >= 0x80 ? std::string("本栏不能输入该字符") : "本栏不能输入“" + std::string(1, char(nChar)) + "”";
      return v;
    }
  } else {
    KrEditLimits lim;
    lim.limited = m_nLimited;
    lim.intDigits = m_nIntDigits;
    lim.decDigits = m_nDecDigits;
    v = KrEditCharVerdict(t, s, e, nChar, lim, 0);
    // A digit over a selection in decimal mode: the caller's test of the text left of it, when it has one, said
    // by the numeric edit's prefix rule at the field's digits.
    if (m_pfnPrefix && m_nLimited && nChar >= '0' && nChar <= '9' && s < e && s > 0 && s <= int(t.size())) {
      // Only the text left of the selection is tested: typing 7 over the 5 of "12.5" (s = 3, e =
      // 4) tests "12.". With s = 0 there is no prefix, and the verdict above stands.
      const std::string prefix = t.substr(0, size_t(s));
      // Drops the earlier verdict, even a refusal, so that the owner's prefix test alone decides
      // this case before the length check.
      v = KrNumEditVerdict();
      if (!m_pfnPrefix(prefix, m_nIntDigits, m_nDecDigits)) {
        KrNumEditRules rules;
        rules.bDecimal = 1;
        rules.nIntDigits = m_nIntDigits;
        rules.nDecDigits = m_nDecDigits;
        v = KrNumEditJudgePrefix(prefix, rules);
        if (v.accepted) {  // the owner's test is stricter than the shell's prefix rule
          v.accepted = false;
          v.refusal = KR_NUMEDIT_REFUSED_INT_DIGITS;
          v.reason = "整数部分最多" + std::to_string(m_nIntDigits) + "位，小数最多" + std::to_string(m_nDecDigits) + "位";
        }
      }
    }
    if (!v.accepted) return v;
  }
  // Held to the field's text limit like every number field.
  std::string full = KrNumEditLimitReason(int(t.size()), s, e, nChar > 0xFF ? 0xFF : (unsigned char)nChar, limit);
  if (!full.empty()) {
    v.accepted = false;
    v.refusal = KR_NUMEDIT_REFUSED_LENGTH;
    v.reason = full;
  }
  return v;
}

// Reduces the detailed verdict to three values; only a full whole part asks for the tip. The limit
// is passed as 0 because PasteJudge hands the control's real text limit to KrPasteTypedInTurn
// itself.
KrEditVerdict CEditEx::Verdict(const std::string& t, int s, int e, UINT nChar) const {
  const KrNumEditVerdict v = Judge(t, s, e, nChar, 0);
  if (v.accepted) return KR_EDIT_ACCEPT;
  return v.refusal == KR_NUMEDIT_REFUSED_WHOLE_FULL ? KR_EDIT_REFUSE_TIP : KR_EDIT_REFUSE;
}

void CEditEx::OnChar(UINT nChar, UINT, UINT) {
  // The owner's filter sees the key before anything else, and a true result swallows it.
  if (m_pfnOwnerFilter && GetParent() && m_pfnOwnerFilter(GetParent(), nChar)) return;
  // Ctrl+V pastes through the paste rule below; the edit's own control keys pass.
  if (const int control = KrNumEditControlChar(m_hWnd, nChar)) {
    // Only result 2 is passed on to the edit control; any other non-zero result ends here without
    // the edit seeing the key.
    if (control == 2) Default();
    return;
  }
  CString text;
  GetWindowText(text);
  int s = 0, e = 0;
  GetSel(s, e);
  const KrNumEditVerdict v = Judge(std::string((LPCSTR)text), s, e, nChar, int(GetLimitText()));
  if (v.accepted) {
    // A tip still showing belongs to an earlier refused key and is out of date once a key is
    // accepted.
    if (!KrEditTipText(m_hWnd).empty()) KrHideEditTip();
    Default();
    return;
  }
  // A full whole part opens the modal range tip, unless the field has turned it off or uses its
  // own character test. In those cases the refusal is shown under the field like the others.
  if (v.refusal == KR_NUMEDIT_REFUSED_WHOLE_FULL && m_bRangeTip && !m_pfnCharTest) {
    KrShowSettingsTip(GetParent(), kKrEditTipTitle, KrEditRangeTip(m_nIntDigits).c_str());
    return;
  }
  // Refused control characters are dropped silently, since they have no printable form to explain.
  if (nChar < 0x20) return;
  // Every other refused key is said under the field, with the reason of the rule that refused it.
  KrRefuseKey(m_hWnd, v.reason);
}

// The field's judge for the one paste rule: the pasted text typed in turn over the selection, each character
// passing the field's own typing rule, within the edit's text limit.
KrPasteVerdict CEditEx::PasteJudge(const std::string& text, int selStart, int selEnd, const std::string& pasted,
                                   const void* context) {
  // This is a static callback, so the field arrives through the context pointer, which OnPaste
  // fills with this.
  const auto* edit = static_cast<const CEditEx*>(context);
  const auto accepts = [](const std::string& now, int s, int e, unsigned char ch, const void* field) {
    return static_cast<const CEditEx*>(field)->Verdict(now, s, e, ch) == KR_EDIT_ACCEPT;
  };
  const int limit = int(::SendMessageA(edit->m_hWnd, EM_GETLIMITTEXT, 0, 0));
  // The result is read three ways: -1 means all the text fits, -2 means it passes the length
  // limit, and anything else is the index in pasted of the first refused character.
  const int at = KrPasteTypedInTurn(text, selStart, selEnd, pasted, limit, accepts, edit);
  KrPasteVerdict v;
  const std::string quoted = KrPasteQuoted(pasted);
  if (at == -1) {
    v.taken = true;
  } else if (at == -2) {
    v.reason = quoted + "超出本栏的长度，未粘贴";
  } else {
    // The refused character chooses the message. A letter, or a '.' when m_nLimited is 0, is
    // reported as not a number; a '0' at index 0 as a leading zero; any other digit, or a '.' in
    // decimal mode, as too many digits.
    const unsigned char ch = static_cast<unsigned char>(pasted[size_t(at)]);
    if (!((ch >= '0' && ch <= '9') || (ch == '.' && edit->m_nLimited)))
      v.reason = quoted + "不是本栏可填的数字，未粘贴";
    else if (ch == '0' && at == 0)
      v.reason = quoted + "不能以0开头，未粘贴";
    else
      v.reason = quoted + "超出本栏的位数(整数最多" + std::to_string(edit->m_nIntDigits) + "位" +
                 (edit->m_nLimited ? "，小数最多" + std::to_string(edit->m_nDecDigits) + "位" : std::string()) +
                 ")，未粘贴";
  }
  return v;
}

// Shift+Insert pastes through WM_PASTE (the edit control would paste by itself), so it meets the paste rule.
void CEditEx::OnKeyDown(UINT nChar, UINT, UINT) {
  // A true result means the key was already turned into a paste; passing it on as well would let
  // the edit paste a second time by itself.
  if (!KrShiftInsertPastes(m_hWnd, nChar)) Default();
}

LRESULT CEditEx::OnPaste(WPARAM, LPARAM) {
  // Default is not called, so the edit's own unchecked paste does not run. A negative result is
  // answered with a beep.
  if (KrNumEditPasteInto(m_hWnd, PasteJudge, this) < 0) ::MessageBeep(MB_OK);
  return 0;
}

void CEditEx::OnKillFocus(CWnd*) {
  // The edit finishes its own focus handling before its text is changed below.
  Default();
  CString text;
  GetWindowText(text);
  // An empty field stays empty, so CheckRiskFields can still tell that a value is missing.
  if (text.IsEmpty()) return;
  std::string tidy = m_pfnFocusRule ? m_pfnFocusRule((LPCSTR)text) : KrEditFocusLoss((LPCSTR)text);
  // Text that is already tidy is not rewritten, which avoids a needless change notification and
  // undo step.
  if (tidy == (LPCSTR)text) return;
  SetSel(0, -1);
  ReplaceSel(tidy.c_str(), TRUE);
}

void CEditEx::OnPaint() {
  // The edit paints itself first; the frame is then drawn over the result and would be lost in the
  // opposite order.
  Default();
  if (!m_bWhiteFrame) return;
  CWindowDC dc(this);
  CRect rc;
  GetWindowRect(&rc);
  // A window DC has its origin at the window's own corner, so the screen rectangle is shifted to
  // start at 0,0.
  rc.OffsetRect(-rc.left, -rc.top);
  rc.DeflateRect(m_nFrameInset, m_nFrameInset);
  CBrush frame;
  frame.CreateSolidBrush(m_crFrame);
  dc.FrameRect(&rc, &frame);
}

// ---- lists and keys -----------------------------------------------------------------------------

void KrSetupList(CXListCtrl& list, const KrColumnSpec* cols, int count, DWORD extraStyle) {
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | extraStyle);
  list.EnableToolTips(TRUE);
  CRect rc;
  list.GetClientRect(&rc);
  CRect wr;
  list.GetWindowRect(&wr);
  // Leaves room for a vertical scroll bar and the borders, so that the columns do not force a
  // horizontal one. Shares are 64ths of this width: at 640 pixels, a share of 16 gives 160.
  int width = wr.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 2;
  for (int i = 0; i < count; ++i) list.InsertColumn(i, cols[i].title, cols[i].format, width * cols[i].share / 64);
  list.LoadColumnInfo("XListCtrl", "Columns");
}

KrKeyMods KrReadKeyMods() {
  KrKeyMods m;
  // The high bit means the key is down; the low bit is only the toggle state. GetKeyState answers
  // for the moment of the message being handled, not for the keyboard right now.
  m.shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  m.ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  m.alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
  return m;
}

// ---- containers ---------------------------------------------------------------------------------

int KrScrollBy(CWnd* wnd, UINT code, UINT thumbPos, int pageUnits) {
  // One scroll unit is 3 pixels. The new position is clamped to the bar's range, and the return
  // value is the pixel shift applied to the content, or 0 when nothing moved.
  int lo = 0, hi = 0;
  wnd->GetScrollRange(SB_VERT, &lo, &hi);
  int pos = wnd->GetScrollPos(SB_VERT);
  int next = pos;
  switch (code) {
    case SB_LINEUP:
      next = pos - 1;
      break;
    case SB_LINEDOWN:
      next = pos + 1;
      break;
    case SB_PAGEUP:
      next = pos - pageUnits;
      break;
    case SB_PAGEDOWN:
      next = pos + pageUnits;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      next = (int)thumbPos;
      break;
    // Other codes, such as the end-of-scroll notice, move nothing.
    default:
      return 0;
  }
  if (next < lo) next = lo;
  if (next > hi) next = hi;
  if (next == pos) return 0;
  wnd->SetScrollPos(SB_VERT, next);
  // Scrolling down moves the content up, hence the sign. With a range ending at 100, a page of 10
  // units from 95 stops at 100 and gives -15 pixels. ScrollWindow carries the child pages along.
  int dy = (pos - next) * 3;
  wnd->ScrollWindow(0, dy);
  return dy;
}

void CKR_SettingsPage::OnCancel() {
  // The window the page lies in (through a container) is closed by its 取消, storing nothing.
  const HWND window = ::GetAncestor(m_hWnd, GA_ROOT);
  // A page that is its own root is skipped: the message would come straight back to this handler
  // and recurse without end.
  if (window && window != m_hWnd)
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(window, IDCANCEL));
}

BEGIN_MESSAGE_MAP(CKR_PageContainer, CDialogEx)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKR_PageContainer::CKR_PageContainer(UINT nIDTemplate, bool ladder, bool focusOnClick)
    : CKR_SettingsPage(nIDTemplate), m_pTop(nullptr), m_pBottom(nullptr), m_ladder(ladder), m_focusOnClick(focusOnClick) {}

BOOL CKR_PageContainer::OnInitDialog() {
  return CDialogEx::OnInitDialog();
}

BOOL CKR_PageContainer::PreTranslateMessage(MSG* pMsg) {
  // Clicks on child controls pass through here too, so the container gets the focus before the
  // click is dispatched. The message still goes on to its target.
  if (m_focusOnClick && pMsg->message == WM_LBUTTONDOWN) SetFocus();
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKR_PageContainer::OnLButtonDown(UINT, CPoint) {
  SetFocus();
}

BOOL CKR_PageContainer::OnMouseWheel(UINT, short zDelta, CPoint) {
  // Only the sign of the delta counts: each wheel message moves one unit, 3 pixels, however large
  // the turn.
  KrScrollBy(this, zDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, 10);
  return TRUE;
}

void CKR_PageContainer::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  KrScrollBy(this, nSBCode, nPos, 10);
}

void CKR_PageContainer::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CDialogEx::OnWindowPosChanged(lpwndpos);
  LayoutPages();
}

void CKR_PageContainer::LayoutPages() {
  // While scrolled, the pages sit shifted by ScrollWindow. Placing them again would undo that
  // shift but leave the scroll bar where it is, so layout happens only at position 0.
  if (!m_hWnd || GetScrollPos(SB_VERT) != 0) return;
  CRect rc;
  GetClientRect(&rc);
  if (m_ladder) {
    // MoveWindow takes a width and a height; right and bottom serve as such because a client
    // rectangle starts at 0,0. In a client area 400 high, the upper page fills it and the lower
    // one starts at 404 and is 800 high, reached by scrolling.
    if (m_pTop && m_pTop->m_hWnd) m_pTop->MoveWindow(rc.left, rc.top, rc.right, rc.bottom);
    if (m_pBottom && m_pBottom->m_hWnd) m_pBottom->MoveWindow(rc.left, rc.bottom + 4, rc.right, 2 * rc.bottom - rc.top);
  } else {
    // In the same 400 high area this layout gives the upper page 390, and the lower one starts at
    // x 10, y 390 with a height of 900.
    if (m_pTop && m_pTop->m_hWnd) m_pTop->MoveWindow(rc.left, rc.top, rc.right, rc.bottom - 10);
    if (m_pBottom && m_pBottom->m_hWnd)
      m_pBottom->MoveWindow(rc.left + 10, rc.bottom - 10, rc.right, 2 * rc.bottom - rc.top + 100);
  }
}

// ---- the window ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDialog_SysSet, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CDialog_SysSet, CKR_DialogExt)
ON_BN_CLICKED(14020, OnConfirm)
ON_BN_CLICKED(IDOK, OnConfirm)
ON_NOTIFY(TCN_SELCHANGE, 14034, OnSelchangeTab)
ON_WM_WINDOWPOSCHANGED()
ON_WM_DESTROY()
ON_MESSAGE(WM_KR_SETTINGCHANGED, OnSettingChanged)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDialog_SysSet::CDialog_SysSet()
    : CKR_DialogExt(IDD_SYSSET, nullptr),
      m_bLadderWnd(1),
      m_bHotkeyWnd(0),
      m_bStockWnd(0),
      m_pRegTable(nullptr),
      m_nRegCount(0) {}

CDialog_SysSet::~CDialog_SysSet() {
  // Does nothing after a normal close, where OnDestroy has already freed the table and cleared the
  // pointer.
  delete[] m_pRegTable;
}

void CDialog_SysSet::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, 14034, m_tab);
}

BOOL CDialog_SysSet::PreTranslateMessage(MSG* pMsg) {
  // Closes through the base class rather than OnConfirm, so nothing is checked or stored. The
  // window test matters because messages for child windows pass through here as well.
  if (pMsg->message == WM_KR_WNDEXIT && pMsg->hwnd == m_hWnd) {
    CKR_DialogExt::OnOK();
    return TRUE;
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

namespace {

// One array through its getter: a vector of records (empty when the store has none).
template <typename T>
std::vector<T> ReadArray(int (*getter)(void*&, int&, int)) {
  // A null buffer and a size of 0 ask the getter to supply the memory, which this function then
  // owns.
  void* buffer = nullptr;
  int count = 0;
  std::vector<T> out;
  if (getter(buffer, count, 0) == 0 && buffer && count > 0)
    out.assign(static_cast<T*>(buffer), static_cast<T*>(buffer) + count);
  // The records are copied out before this, and the release also runs when the getter failed;
  // deleting null is harmless. The block is released as a char array, whatever the record type.
  delete[] static_cast<char*>(buffer);
  return out;
}

}  // namespace

BOOL CDialog_SysSet::OnInitDialog() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the pages' templates are this library's
  CKR_DialogExt::OnInitDialog();

  auto dp = ReadArray<KR_struDefaultParam>(KR_GetDefaultParam);
  auto sc = ReadArray<KR_struShortCut>(KR_GetShortCut);
  auto wc = ReadArray<KR_struWindContTrade>(KR_GetWindContTrade);
  auto hk = ReadArray<KR_struShortCutHotKeyTrd>(KR_GetShortCut_HotKeyTrd);
  auto hp = ReadArray<KR_struParamHotKeyTrd>(KR_GetParam_HotKeyTrd);
  auto cc = ReadArray<KR_struShortCutCode>(KR_Get_ShortCutCode);
  ReadArray<KR_struParamMonitorTrd>(KR_GetParam_MonitorTrd);
  ReadArray<KR_struParamManageTrd>(KR_GetParam_ManageTrd);
  auto sp = ReadArray<KR_struParamHotKeyStock>(KR_GetParam_HotKeyStock);
  auto hs = ReadArray<KR_struHotKeyStock>(KR_Get_HotKeyStock);
  auto hs1 = ReadArray<KR_struHotKeyStock1>(KR_Get_HotKeyStock1);
  auto qx = ReadArray<KR_struQXShortKey>(KR_GetQXShortKey);
  auto rp = ReadArray<KR_struRateParam>(KR_GetRateParam);
  // Records are handed over before any page window is created, so these setters cannot rely on
  // controls existing. An empty array leaves the page with what it was constructed with.
  if (!dp.empty()) m_order.SetRecord(dp[0]);
  if (!sc.empty()) m_ladder.SetRecords(sc.data(), (int)sc.size());
  if (!wc.empty()) m_risk.SetRecords(wc.data(), (int)wc.size());
  if (!hk.empty()) m_hotkey.SetRecords(hk.data(), (int)hk.size());
  // The upper and lower page each hold their own copy of this record; OnConfirm merges the two
  // before storing. The stock pages below work the same way.
  if (!hp.empty()) {
    m_hotkey.SetParam(hp[0]);
    m_hotkey1.SetParam(hp[0]);
  }
  if (!cc.empty()) m_hotkey1.SetCodes(cc.data(), (int)cc.size());
  if (!sp.empty()) {
    m_stock.SetParam(sp[0]);
    m_stock1.SetParam(sp[0]);
  }
  if (!hs.empty()) m_stock1.SetCodes(hs.data(), (int)hs.size());
  if (!hs1.empty()) m_stock.SetRecords(hs1.data(), (int)hs1.size());
  if (!qx.empty()) m_rapid.SetRecords(qx.data(), (int)qx.size());
  if (!rp.empty()) m_rate.SetRecords(rp.data(), (int)rp.size());

  // The order matters: a container stands before the pages inside it, because its window must
  // exist to be their parent.
  struct Page {
    CDialog* dlg;
    UINT id;
    CWnd* parent;
  } pages[] = {
      {&m_topSpeed, IDD_TOPSPEED, this},
      {&m_order, IDD_TRADESET, &m_topSpeed},
      {&m_risk, IDD_WINDCONTROL, this},
      {&m_ladder, IDD_SHORTCUT, &m_topSpeed},
      {&m_hotkeySpeed, IDD_HOTKEYSPEED, this},
      {&m_hotkey, IDD_HOTKEYTRADE, &m_hotkeySpeed},
      {&m_hotkey1, IDD_HOTKEY1TRADE, &m_hotkeySpeed},
      {&m_stockDlg, IDD_STOCKDLG, this},
      {&m_stock, IDD_HOTKEYSTOCK, &m_stockDlg},
      {&m_stock1, IDD_HOTKEYSTOCK1, &m_stockDlg},
      {&m_rapid, IDD_QXTRADESET, this},
      {&m_rate, IDD_RATE, this},
  };
  for (const Page& p : pages) {
    if (!p.dlg->Create(p.id, p.parent)) return TRUE;
    // The risk page starts visible because its tab is inserted first and is the one selected at
    // the start.
    p.dlg->ShowWindow(p.dlg == &m_risk ? SW_SHOW : SW_HIDE);
  }

  void* table = nullptr;
  int count = 0;
  // The window takes ownership of the table and releases it with delete[] in OnDestroy.
  if (KR_GetRegitWnd(table, count) == 0 && table) {
    m_pRegTable = static_cast<KR_struRegitWnd*>(table);
    m_nRegCount = count;
    for (int i = 0; i < count; ++i) {
      const char* name = m_pRegTable[i].name;
      // Entries only switch flags on. Without a matching name the constructor's values stay:
      // ladder on, hotkey and stock off.
      if (strcmp(name, "极速交易") == 0) m_bLadderWnd = 1;
      if (strcmp(name, "热键交易") == 0) m_bHotkeyWnd = 1;
      if (strcmp(name, "股票热键") == 0) m_bStockWnd = 1;
    }
  }

  // Positions depend on which optional tabs exist: the last tab has index 5 with both others
  // present and 4 without the stock tab. That is why pages are chosen by tab title, and the titles
  // must match those in ShowGroup exactly.
  int n = 0;
  m_tab.InsertItem(n++, "风控设置");
  m_tab.InsertItem(n++, "交易下单");
  m_tab.InsertItem(n++, "费率设置");
  if (m_bStockWnd) m_tab.InsertItem(n++, "热键交易(股票)");
  if (m_bLadderWnd) m_tab.InsertItem(n++, "极速交易");
  if (m_bHotkeyWnd) m_tab.InsertItem(n++, "热键交易");

  // The containers learn their pages only once all the windows exist; until then LayoutPages finds
  // null pointers and skips them.
  m_topSpeed.SetPages(&m_order, &m_ladder);
  m_hotkeySpeed.SetPages(&m_hotkey, &m_hotkey1);
  m_stockDlg.SetPages(&m_stock, &m_stock1);

  if (m_bStockWnd) {
    // Index 3 is right because exactly three fixed tabs come before this one. SetCurSel sends no
    // selection notice, so the pages must be switched by hand.
    m_tab.SetCurSel(3);
    ShowGroup("热键交易(股票)");
  }
  // Place everything once now; later moves come through the position-change handler.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  return TRUE;
}

void CDialog_SysSet::OnDestroy() {
  // Pointer and count are cleared together, so the destructor's second delete[] has nothing to
  // free.
  delete[] m_pRegTable;
  m_pRegTable = nullptr;
  m_nRegCount = 0;
  CKR_DialogExt::OnDestroy();
}

void CDialog_SysSet::HideAllPages() {
  CWnd* all[] = {&m_risk,        &m_rapid,  &m_rate,    &m_topSpeed, &m_order, &m_ladder,
                 &m_hotkeySpeed, &m_hotkey, &m_hotkey1, &m_stockDlg, &m_stock, &m_stock1};
  for (CWnd* w : all)
    if (w->m_hWnd) w->ShowWindow(SW_HIDE);
}

void CDialog_SysSet::ShowGroup(const CString& tab) {
  // Everything is hidden first, so a title that matches no branch leaves no page showing. A
  // container and its inner pages are listed together because each window has its own visible
  // state.
  HideAllPages();
  std::vector<CWnd*> show;
  if (tab == "风控设置")
    show = {&m_risk};
  else if (tab == "交易下单")
    show = {&m_rapid};
  else if (tab == "费率设置")
    show = {&m_rate};
  else if (tab == "热键交易(股票)")
    show = {&m_stockDlg, &m_stock, &m_stock1};
  else if (tab == "极速交易")
    show = {&m_topSpeed, &m_order, &m_ladder};
  else if (tab == "热键交易")
    show = {&m_hotkeySpeed, &m_hotkey, &m_hotkey1};
  for (CWnd* w : show)
    if (w->m_hWnd) w->ShowWindow(SW_SHOW);
}

void CDialog_SysSet::OnSelchangeTab(NMHDR*, LRESULT* pResult) {
  int sel = m_tab.GetCurSel();
  char text[64] = {0};
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  // With no selection, or if the title cannot be read, the current pages stay as they are.
  if (sel >= 0 && m_tab.GetItem(sel, &item)) ShowGroup(text);
  if (pResult) *pResult = 0;
}

void CDialog_SysSet::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CKR_DialogExt::OnWindowPosChanged(lpwndpos);
  // Position messages can arrive before DDX_Control has attached the tab.
  if (!m_tab.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // In an 800 by 600 client area the tab strip is 22 high and the pages run from y 23 to 558,
  // which leaves 42 pixels below them for the buttons.
  m_tab.MoveWindow(rc.left + 8, rc.top + 1, rc.Width() - 2, 22);
  // Only direct children are placed here; pages inside a container are moved by its LayoutPages.
  CWnd* pages[] = {&m_risk, &m_rapid, &m_rate, &m_topSpeed, &m_hotkeySpeed, &m_stockDlg};
  for (CWnd* w : pages)
    if (w->m_hWnd) w->MoveWindow(rc.left + 6, rc.top + 23, rc.Width() - 12, rc.Height() - 65);
}

namespace {

// Ties a field of the risk page to the checkbox that makes it required, and to the tip shown when
// it is empty. Several fields may share one switch, as 14037 and 14031 do with 14025.
struct RiskCheck {
  int field;
  int sw;  // 0: always required
  const char* title;
  const char* message;
};

// The order decides which missing field is reported first. Ids such as 14020 and 14034 also name
// controls of the settings window itself, so they must be looked up through m_risk.
const RiskCheck kRiskChecks[] = {
    {14030, 14024, "风险控制——保证金", "保证金低于下限不进行保证金开仓为\"空\"!"},
    {14037, 14025, "风险控制——限仓限购", "投机持仓限制数量为\"空\"!"},
    {14031, 14025, "风险控制——限仓限购", "单个标的单边限仓数量(全部）为\"空\"!"},
    {14036, 14035, "风险控制——限仓限购", "所有合约持仓限仓数量为\"空\"!"},
    {14032, 14026, "风险控制——限仓限购", "买入期权规模超过上限不进行开仓为\"空\"!"},
    {14033, 14027, "风险控制——笔数限制", "当日委托笔数大于上限不进行开仓为\"空\"!"},
    {14016, 14028, "风险控制——笔数限制", "当日撤单笔数大于上限不进行开仓为\"空\"!"},
    {14017, 14029, "风险控制——笔数限制", "单笔委托数量超过上限不进行开仓为\"空\"!"},
    {14018, 14034, "风险控制——交易提醒", "严重价外期权合约不进行开仓（认购）为\"空\"!"},
    {14019, 14034, "风险控制——交易提醒", "严重价外期权合约不进行开仓（认沽）为\"空\"!"},
    {14020, 0, "风险控制——交易提醒", "临近到期期权合约提示（剩余交易日）为\"空\"!"},
};

}  // namespace

bool CDialog_SysSet::CheckRiskFields() {
  for (const RiskCheck& c : kRiskChecks) {
    CString text;
    m_risk.GetDlgItemText(c.field, text);
    if (!text.IsEmpty()) continue;
    if (c.sw == 0 || m_risk.IsDlgButtonChecked(c.sw)) {
      KrShowSettingsTip(this, c.title, c.message);
      return false;
    }
    // An empty field whose switch is off gets its stored text back instead of blocking the
    // confirm, before m_risk.Save runs.
    m_risk.SetDlgItemText(c.field, m_risk.StoredText(c.field));
  }
  return true;
}

// Works in stages: the pages save their fields into their records, the records are checked and
// merged, then all are sent to the store. Each early return before the first setter keeps the
// window open with the store untouched, though the pages' own records may already have changed.
void CDialog_SysSet::OnConfirm() {
  m_order.PutBackQuickAmounts();
  if (!CheckRiskFields()) return;
  UpdateData(TRUE);
  if (!m_order.Save()) return;
  m_risk.Save();
  m_hotkey.Save();
  m_hotkey1.Save();
  m_stock.Save();
  m_stock1.Save();
  m_rate.Save();
  // Codes are checked after Save, and only when the matching tab is offered, since the user could
  // not correct them otherwise.
  if (m_bHotkeyWnd && !m_hotkey1.CheckCodes()) {
    MessageBox("请输入正确的合约编码", "提示", MB_OK);
    return;
  }
  if (m_bStockWnd && !m_stock1.CheckCodes()) {
    MessageBox("请输入正确的证券代码", "提示", MB_OK);
    return;
  }
  // A number pasted past a count field's digits is named with the field's limit (a run of nines too
  // long for any number reads as over it, not as 0).
  if (m_hotkey.m_param.maxOrderAmount > KrDigitsLimit(m_hotkey.m_maxEdit.m_nIntDigits)) {
    KrShowSettingsTip(this, "热键交易", KrCountLimitTip("最大单笔委托数量张数", m_hotkey.m_maxEdit.m_nIntDigits).c_str());
    return;
  }
  if (m_bStockWnd && m_stock.m_param.maxOrderAmount > KrDigitsLimit(m_stock.m_maxEdit.m_nIntDigits)) {
    KrShowSettingsTip(this, "热键交易(股票)",
                      KrCountLimitTip("最大单笔委托数量股数", m_stock.m_maxEdit.m_nIntDigits).c_str());
    return;
  }
  if (m_hotkey.m_param.maxOrderAmount == 0) {
    KrShowSettingsTip(this, "热键交易", "最大单笔委托数量张数不能为0");
    return;
  }
  // The upper pages own the first fields of the parameter records, the lower pages the rest.
  memcpy(&m_hotkey1.m_param, &m_hotkey.m_param, offsetof(KR_struParamHotKeyTrd, sameContractBothSides));
  // From here the lower page's record is the complete one, and it is the one passed to the setter.
  // A new field on the upper page has to be added to this list, or its edit is not stored.
  m_stock1.m_param.confirmOrder = m_stock.m_param.confirmOrder;
  m_stock1.m_param.reserved = m_stock.m_param.reserved;
  m_stock1.m_param.maxOrderAmount = m_stock.m_param.maxOrderAmount;
  m_stock1.m_param.autoSplit = m_stock.m_param.autoSplit;
  m_stock1.m_param.amountBeforePrice = m_stock.m_param.amountBeforePrice;

  auto count = [](const auto& v) { return (int)v.size(); };
  // An empty list is passed as a null pointer with a count of 0.
  auto data = [](auto& v) { return v.empty() ? nullptr : (void*)v.data(); };
  KR_struDefaultParam order = m_order.Record();
  // Kept in a local so that the pointer and the count given to the setter come from the same
  // vector and stay valid during the call.
  std::vector<KR_struWindContTrade> risk = m_risk.Records();
  // Results are combined without stopping, so one failed write does not keep the later arrays from
  // being replaced in memory. Each successful setter writes the whole file, which makes eleven
  // writes for a full confirm.
  int failed = 0;
  failed |= KR_SetDefaultParam(&order, 1);
  failed |= KR_SetShortCut(data(m_ladder.Records()), count(m_ladder.Records()));
  failed |= KR_SetWindContTrade(data(risk), count(risk));
  failed |= KR_SetShortCut_HotKeyTrd(data(m_hotkey.Records()), count(m_hotkey.Records()));
  failed |= KR_SetParam_HotKeyTrd(&m_hotkey1.m_param, 1);
  failed |= KR_Set_ShortCutCode(data(m_hotkey1.Codes()), count(m_hotkey1.Codes()));
  failed |= KR_Set_HotKeyStock(data(m_stock1.Codes()), count(m_stock1.Codes()));
  failed |= KR_SetParam_HotKeyStock(&m_stock1.m_param, 1);
  failed |= KR_Set_HotKeyStock1(data(m_stock.Records()), count(m_stock.Records()));
  failed |= KR_SetQXShortKey(data(m_rapid.Records()), count(m_rapid.Records()));
  failed |= KR_SetRateParam(data(m_rate.Records()), count(m_rate.Records()));
  // The settings are in effect for this run even when the file could not be written.
  KR_OnUpdateTradeSet();
  if (failed) {
    // Zeroed because the path call writes nothing when it fails, and the message then simply shows
    // no file name.
    char path[MAX_PATH] = {0};
    KR_GetTradeSetFilePath(path, sizeof path);
    CString msg;
    msg.Format("设置已生效，但无法保存到文件%s，请检查后再次确定", path);
    KrShowSettingsTip(this, "交易设置", msg);
    // The window stays open so the user can confirm again once the cause is removed.
    return;
  }
  CKR_DialogExt::OnOK();
}
