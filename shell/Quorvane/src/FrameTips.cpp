// The frame's corner tip (disconnected servers and the risk degree), its skin messages and its quick
// windows.
#include <stdio.h>
#include <string.h>

#include "KrMainFrame.h"
#include "KrPath.h"

// ---- corner tip

BEGIN_MESSAGE_MAP(CKR_Tip_Dlg, CKR_DialogExt)
ON_WM_CLOSE()
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_Tip_Dlg::CKR_Tip_Dlg(CWnd* pParent, CKR_Tip_Dlg** ppHolder)
    : CKR_DialogExt(KR_IDD_CORNERTIP, pParent), m_crBack(RGB(230, 230, 230)), m_nShown(0), m_ppHolder(ppHolder) {}

// The owner's pointer is cleared only if it still names this tip, and before the base call, since
// the object no longer exists after that.
void CKR_Tip_Dlg::PostNcDestroy() {
  if (m_ppHolder != nullptr && *m_ppHolder == this) *m_ppHolder = nullptr;
  CKR_DialogExt::PostNcDestroy();  // a modeless tip deletes itself here
}

void CKR_Tip_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_CORNERTIP_TEXT, m_text);
}

CString CKR_Tip_Dlg::TipText() const {
  CString text;
  if (m_text.m_hWnd != nullptr) m_text.GetWindowText(text);
  return text;
}

// Replaces the text in place while the tip is up. Only when m_nShown is 0 is the window also
// placed and shown, so a visible tip isn't moved by later texts. Without a window the call does
// nothing.
void CKR_Tip_Dlg::SetTipText(const CString& text) {
  if (m_hWnd == nullptr) return;
  m_text.ShowWindow(SW_HIDE);
  m_text.SetWindowText(text);
  m_text.ShowWindow(SW_SHOW);
  CRect client;
  GetClientRect(&client);
  // The whole screen is the fallback: these values stay if the work area can't be read.
  RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int spacing = ::GetSystemMetrics(SM_CYMINSPACING);
  if (m_nShown == 0) {
    // Puts the tip in the lower right corner. With a work area ending at 1920, 1040, a client area
    // of 200 by 100 and a spacing of 28, the corner goes to 1720, 912.
    SetWindowPos(nullptr, work.right - client.Width(), work.bottom - spacing - client.Height(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);  // a tip never takes the activation from the window the user works in
    m_nShown = 1;
  }
}

void CKR_Tip_Dlg::KeepOnTop() {
  // Top-most without being activated: the frame keeps the activation.
  if (m_hWnd != nullptr) ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL CKR_Tip_Dlg::PreTranslateMessage(MSG* pMsg) {
  // Esc and Enter would end a dialog: the tip stays as it is.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_RETURN)) return TRUE;
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

// Closing only hides the window, so the same object serves the next text. Resetting m_nShown makes
// SetTipText place and show it again.
void CKR_Tip_Dlg::OnClose() {
  ShowWindow(SW_HIDE);
  m_nShown = 0;
}

HBRUSH CKR_Tip_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  static HBRUSH brush = ::CreateSolidBrush(RGB(230, 230, 230));  // kept for the rest of the program
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 0, 0));
  pDC->SetBkColor(m_crBack);
  return brush;
}

// The degree comes in hundredths of a percent and the threshold as a whole number: 8550 and 80
// give 85.50% and 80.
CString KrRiskTipText(int nDegree, int nThreshold) {
  CString text;
  text.Format("风险度:%.2f%% 阀值:%d", nDegree / 100.0, nThreshold);
  return text;
}

// Creates the tip on first use and returns null if that fails, which callers must check. The tip
// receives the address of m_pTip so that it can clear the member when its window goes; the next
// call then builds a new one.
CKR_Tip_Dlg* CQuorvaneDlg::EnsureTip() {
  if (m_pTip == nullptr) {
    m_pTip = new CKR_Tip_Dlg(this, &m_pTip);
    if (!m_pTip->Create()) {
      delete m_pTip;
      m_pTip = nullptr;
      return nullptr;
    }
    m_nTipCreated = 1;
  }
  return m_pTip;
}

// Three outcomes leave the tip as it is: WatchdogText returning false, good servers with no tip
// shown, and bad servers with an empty text. Good servers take a shown tip down; otherwise the
// text is put up.
void CQuorvaneDlg::CheckConnections() {
  const int ok = KrAllServersGood();
  CString text;
  if (!WatchdogText(text)) return;
  if (ok == 1) {
    if (m_pTip != nullptr && m_pTip->IsShown()) {
      m_pTip->ShowWindow(SW_HIDE);
      m_pTip->MarkHidden();
    }
    return;
  }
  if (text.IsEmpty()) return;
  CKR_Tip_Dlg* tip = EnsureTip();
  if (tip == nullptr) return;
  // No tip is shown over a minimized frame. Marking it hidden lets a later check place and show it
  // again once the frame is back.
  if (WasMinimizedAtLastPaint()) {
    tip->ShowWindow(SW_HIDE);
    tip->MarkHidden();
    return;
  }
  tip->SetTipText(text);
  tip->KeepOnTop();
}

LRESULT CQuorvaneDlg::OnRiskTip(WPARAM wParam, LPARAM lParam) {
  CKR_Tip_Dlg* tip = EnsureTip();
  if (tip == nullptr) return 1;
  tip->SetTipText(KrRiskTipText(static_cast<int>(wParam), static_cast<int>(lParam)));
  tip->KeepOnTop();
  tip->MarkHidden();  // the next text places and shows it again
  return 1;
}

LRESULT CQuorvaneDlg::OnCondFailed(WPARAM, LPARAM lParam) {
  HLOCAL mem = reinterpret_cast<HLOCAL>(lParam);
  if (mem == nullptr) return 1;
  // The block came as a LocalAlloc handle and belongs to this handler, so its text is copied into
  // the queue before the block is freed.
  m_condTexts.push_back(static_cast<const char*>(mem));
  ::LocalFree(mem);
  if (m_bTellingConds) return 1;  // the box up now takes it when it closes
  m_bTellingConds = TRUE;
  // MessageBox runs its own message loop, so more texts can arrive while a box is up; they are
  // queued and shown together in the next one. Clearing the queue before the box opens keeps those
  // late texts. Two texts a and b are shown as a, a blank line, b.
  while (!m_condTexts.empty()) {
    CString text;
    for (const std::string& t : m_condTexts) text += CString(text.IsEmpty() ? "" : "\n\n") + t.c_str();
    m_condTexts.clear();
    MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
  }
  m_bTellingConds = FALSE;
  return 1;
}

// ---- server tip

void CQuorvaneDlg::ShowServerTip(UINT nLight, int nSide) {
  CControlBase* light = GetControl(nLight);
  if (light == nullptr) return;
  // Each side step moves the tip 18 pixels further left: -55 for side 0, -73 for 1 and -91 for 2.
  const int dx = -55 - 18 * nSide;
  const CRect lr = light->GetRect();
  CRect rc;
  int x = 0;
  if (m_pSerTip == nullptr || !::IsWindow(m_pSerTip->m_hWnd)) {
    m_pSerTip = nullptr;
    CSerInfoTip* tip = new CSerInfoTip;
    tip->LoadSkin();
    rc = CRect(lr.left, lr.top, lr.left + 230, lr.top + 70);
    rc.OffsetRect(dx, 70);
    ClientToScreen(&rc);
    x = rc.left - (nSide == 2 ? 42 : 62);
    // Create returns 0 on success. After a failure m_pSerTip stays null, so the next call tries
    // again.
    if (tip->Create(rc, WM_USER + 5, this) != 0) {
      delete tip;
      return;
    }
    m_pSerTip = tip;
  } else {
    rc = lr;
    rc.OffsetRect(dx, lr.Height());
    ClientToScreen(&rc);
    x = rc.left - (nSide == 2 ? 62 : 82);
  }
  m_pSerTip->m_strName = m_strSlot[0];
  m_pSerTip->m_strAddress = m_strSlot[1];
  m_pSerTip->m_strPort = m_strSlot[2];
  // Drawn with the new values before it is shown, and then shown without taking the activation.
  m_pSerTip->DrawWindow();
  m_pSerTip->SetWindowPos(nullptr, x, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_bSerTipShown = TRUE;
}

// ---- skin messages

BOOL KrIsSkinFile(LPCSTR path) {
  if (path == nullptr) return FALSE;
  const char* dot = strrchr(path, '.');
  const char* slash = strrchr(path, '\\');
  // A dot before the last backslash belongs to a folder: C:\a.b\file has no extension and is
  // refused.
  if (dot == nullptr || (slash != nullptr && dot < slash)) return FALSE;
  for (const char* ext : {".bmp", ".jpg", ".jpeg", ".png"})
    if (_stricmp(dot, ext) == 0) return TRUE;
  return FALSE;
}

LRESULT CQuorvaneDlg::OnSkinPicture(WPARAM wParam, LPARAM lParam) {
  if (wParam == 1001 && lParam != 0) {
    const KR_SelectRecord* choice = reinterpret_cast<const KR_SelectRecord*>(lParam);
    if (choice->nColour == 1) {
      const DWORD argb = static_cast<DWORD>(choice->clr);
      // The picked colour has red in the high byte of the three, a COLORREF has it in the lowest:
      // 0xFF336699 becomes RGB(0x33, 0x66, 0x99), stored as 0x00996633. The top byte is dropped.
      m_clrBk = RGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff);
      m_bSkinLoaded = FALSE;
      ResetControls();
    } else if (choice->nColour == 0) {
      LoadSkinFromResource(148 + choice->nIndex);
    }
  } else if (wParam == 1002) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "皮肤主题(*.bmp;*.png;*.jpg;*.jpeg)|*.bmp;*.png;*.jpg;*.jpeg||", this);
    dlg.m_ofn.lpstrTitle = "打开";
    dlg.m_ofn.nFilterIndex = 1;
    // The user can type a name that the filter wouldn't list, so the extension is checked again
    // here.
    if (dlg.DoModal() == IDOK && KrIsSkinFile(dlg.GetPathName())) LoadSkinFromFile(dlg.GetPathName());
  }
  return 0;
}

// ---- quick windows

int KrQuickButtonOfWnd(int nWndId) {
  static const int table[][2] = {{10001, 2021}, {20001, 2022}, {30001, 2023}, {40001, 2024},
                                 {40003, 2025}, {50001, 2026}, {30002, 2027}, {50003, 2029},
                                 {40002, 2030}, {50002, 2031}, {50004, 2032}};
  for (const auto& row : table)
    if (row[0] == nWndId) return row[1];
  // No button has this id, so a window outside the table matches nothing in OpenQuickWnd.
  return -1;
}

LRESULT CQuorvaneDlg::OnQuickWndChanged(WPARAM, LPARAM) {
  KR_struQuickWnd* list = nullptr;
  int count = m_nQuickCount;
  ReadQuickWndFile(list, count, m_strQuickPath);
  // count went in holding the present number. If no list comes back and count was left alone, the
  // records already in m_quick stay in use.
  if (list == nullptr) {
    m_nQuickCount = count < 0 ? 0 : (count > 6 ? 6 : count);
    if (count == 0) m_nQuickCount = 0;
    return 1;
  }
  // m_quick is filled up to six records, so a longer list is cut and a negative count is taken as
  // empty.
  if (count > 6) count = 6;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) m_quick[static_cast<size_t>(i)] = list[i];
  m_nQuickCount = count;
  delete[] list;
  return 1;
}

// Works in two steps: the button leads to a quick record through its window id, and that id leads
// to the registered window, which supplies the group OpenPlaced needs. The first match wins in
// both; with no match nothing opens.
void CQuorvaneDlg::OpenQuickWnd(UINT nButton) {
  const KR_struQuickWnd* rec = nullptr;
  for (int i = 0; i < m_nQuickCount && i < 6; ++i)
    if (KrQuickButtonOfWnd(m_quick[static_cast<size_t>(i)].nWndId) == static_cast<int>(nButton)) {
      rec = &m_quick[static_cast<size_t>(i)];
      break;
    }
  if (rec == nullptr || m_regs.empty()) return;
  for (const KR_struRegitWnd& r : m_regs)
    if (r.wndId == rec->nWndId) {
      OpenPlaced(r.group, r.wndId);
      return;
    }
}

void CQuorvaneDlg::ShowQuickWndDialog() {
  CKR_FastKey_Dlg dlg;
  dlg.SetFiles(m_strQuickPath, m_strDefaultQuickPath, m_hWnd);
  dlg.DoModal();
}
