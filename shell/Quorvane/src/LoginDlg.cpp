// The login dialog: construction, settings, controls, remembered accounts, keyboard, input check, window
// region and how the dialog ends.
#include "KrLoginDlg.h"

#include <stdlib.h>
#include <string.h>

#include "KrPath.h"
#include "KrWindowHub.h"

namespace {
const Gdiplus::ARGB kWhite = Gdiplus::Color::MakeARGB(255, 255, 255, 255);
const Gdiplus::ARGB kRed = Gdiplus::Color::MakeARGB(255, 255, 0, 0);
}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Login, CLoginDlgBase)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(KR_WM_POPUP_CLOSED, OnAccountListClosed)
ON_MESSAGE(KR_WM_POPUP_DESTROYED, OnMenuClosed)
ON_MESSAGE(KR_WM_LOGIN_TRADE_MENU, OnTradeTypeMenu)
ON_MESSAGE(KR_WM_LOGIN_KIND_MENU, OnAccountKindMenu)
ON_MESSAGE(KR_WM_LOGIN_LIST, OnAccountListNotify)
ON_MESSAGE(KR_WM_LOGIN_ANSWER, OnLoginAns)
ON_MESSAGE(KR_WM_LOGIN_SWITCH_KIND, OnSwitchTradeKind)
ON_MESSAGE(KR_WM_SPEED_ANSWER, OnSpeedAns)
ON_MESSAGE(KR_WM_TRADE_NOTICE, OnAnsNotice)
END_MESSAGE_MAP()

CDlg_Login::CDlg_Login(CKR_LoginLinks* links, CKR_TimerSource* timers)
    : m_links(links != nullptr ? links : CKR_LoginLinks::Default()),
      m_timers(timers != nullptr ? timers : CKR_TimerSource::Default()),
      m_shared(std::make_shared<Shared>()),
      m_nSetSite(0),
      m_bOnlyLogin(FALSE),
      m_bCancelExit(FALSE),
      m_bVerifyCode(FALSE),
      m_bSecurity(FALSE),
      m_bMarketFrame(0),
      m_bWideForm(FALSE),
      m_nExitFlag(0),
      m_nSaveAccount(1),
      m_cAccType('0'),
      m_nAccTypeCode(48),
      m_strAccKind("资金账号"),
      m_nTradeKind(0),
      m_bKindChosen(FALSE),
      m_pAccountList(nullptr),
      m_bListOpen(FALSE),
      m_bSiteMenuOpen(FALSE),
      m_bKindMenuOpen(FALSE),
      m_nTick(0),
      m_bTimerBusy(FALSE),
      m_nPrevServerId(0),
      m_nLinkState(0),
      m_bReady(TRUE),
      m_bTradeSpeedDone(FALSE),
      m_bMarketSpeedDone(FALSE),
      m_bVersionSent(FALSE),
      m_nVersionAnswers(0),
      m_nWaitTimer(0),
      m_bPending(FALSE) {
  m_shared->links = m_links;
  CString folder;
  // If the folder can't be found the paths stay empty. InitUI, CreateInputEdits and
  // LoadAccountList test for that and return early, which is why other methods check that a
  // control exists before using it.
  if (KR_OnGetConfigPath(folder) == 0) {
    m_strConfigPath = folder;
    m_strIniPath = KrPathJoin((LPCSTR)folder, "UserConfig.ini").c_str();
    m_strAccountPath = KrPathJoin((LPCSTR)folder, "Account.data").c_str();
    m_strMarketSitePath = KrPathJoin((LPCSTR)folder, "MarketSite.data").c_str();
  }
  SetTitle("期权登录");
  memset(&m_loginRec, 0, sizeof m_loginRec);
  memset(&m_version, 0, sizeof m_version);
  // Seeds the rand that RenderVerifyCode draws from; without it each run would produce the same
  // sequence of codes.
  srand(static_cast<unsigned>(::GetTickCount()));
  CString theme;
  KR_OnGetThemeFilePath(theme);
  m_strThemePath = theme;
}

// Repeats part of OnDestroy for a dialog that didn't get that far. OnDestroy clears m_bPending, so
// a wait timer already killed there isn't killed a second time.
CDlg_Login::~CDlg_Login() {
  CloseAccountList();
  if (m_bPending && m_nWaitTimer != 0) KillTimerEx(m_nWaitTimer);
  WipeSecrets();
}

void CDlg_Login::DoDataExchange(CDataExchange* pDX) {
  CLoginDlgBase::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_VERIFY_PICTURE, m_picture);
}

CString CDlg_Login::ThemeFile(LPCSTR name) const {
  return KrPathJoin((LPCSTR)m_strThemePath, name).c_str();
}

// The order matters: the remembered account is written into its fields before CreateInputEdits
// opens the editors on them, and the link timer starts only once the fields and site lists are
// prepared.
BOOL CDlg_Login::OnInitDialog() {
  if (!m_strThemePath.IsEmpty()) LoadSkinFromFile(ThemeFile("Login_Bkg.png"));
  CLoginDlgBase::OnInitDialog();
  ReadVersionIni();
  SetWindowRegionFromBitmap();
  LoadAccountList();
  BuildSiteLists();
  CreateInputEdits();
  m_timers->Start(m_hWnd, KR_LOGIN_LINK_TIMER, KR_LOGIN_LINK_MS);
  if (m_bMarketFrame) CenterTopMost();
  return FALSE;  // the focus was placed by CreateInputEdits
}

// Reads the switches first, because they decide which controls are shown, which button layout is
// used and whether a site button exists. The controls are then added to m_vecUser, and the other
// methods find them by id.
void CDlg_Login::InitUI(const CRect& rcClient) {
  if (m_strIniPath.IsEmpty()) return;
  CKR_IniFile ini(m_strIniPath);
  // atoi gives 0 for text that is empty or not a number, so such a switch counts as off.
  m_nSetSite = atoi(ini.GetString("SYSTEM", "SetSite"));
  m_bOnlyLogin = atoi(ini.GetString("SYSTEM", "Onlylogin")) != 0;
  m_bCancelExit = atoi(ini.GetString("SYSTEM", "CancelExit")) != 0;
  m_bVerifyCode = atoi(ini.GetString("SYSTEM", "VerifyCode")) != 0;
  m_bSecurity = atoi(ini.GetString("SYSTEM", "Security")) != 0;
  // The wide form has one broad login button and no cancel button, so control 2908 doesn't exist
  // there.
  m_bWideForm = m_bOnlyLogin || m_bMarketFrame;

  // The captions reach the fields' left edge (150): four bold characters need more than 70 pixels in the
  // fonts that stand in for 宋体.
  struct Label {
    CRect rc;
    const char* text;
    BOOL shown;
  } labels[] = {{CRect(75, 161, 150, 184), "营 业 部", m_bSecurity},
                {CRect(75, 199, 150, 222), "交易类型", TRUE},
                {CRect(75, 237, 150, 260), "账    号", TRUE},
                {CRect(75, 275, 150, 298), "交易密码", TRUE}};
  for (const Label& l : labels) {
    CStaticText* t = new CStaticText(m_hWnd, this, (UINT)-1, l.rc, l.text, kWhite, "宋体", 14, 1, l.shown);
    t->SetVAlign(4);
    m_vecUser.push_back(t);
  }
  // Fields 2901 and 2912 are created even when their switch is off, only not shown, so Edit()
  // still finds them. Code that reads or focuses them has to test the switch and not the pointer.
  struct Field {
    UINT id;
    CRect rc;
    BOOL password, button, shown;
    int maxLen;
  } fields[] = {{2901, CRect(150, 156, 325, 180), FALSE, FALSE, m_bSecurity, 8},
                {2902, CRect(150, 195, 325, 219), FALSE, TRUE, TRUE, -1},
                {2903, CRect(340, 195, 515, 219), FALSE, TRUE, TRUE, -1},
                {2904, CRect(150, 234, 325, 258), FALSE, TRUE, TRUE, 39},
                {2905, CRect(150, 273, 325, 297), TRUE, FALSE, TRUE, 32},
                {2912, CRect(345, 273, 395, 297), FALSE, FALSE, m_bVerifyCode, 4}};
  for (const Field& f : fields) {
    CEditEx* e = new CEditEx(m_hWnd, this, f.id, "", f.password, f.shown, FALSE, f.rc);
    e->SetBkImage("PNG");
    if (f.button) e->SetButtonImage("PNG");
    e->SetRect(f.rc);
    e->m_nMaxLen = f.maxLen;
    m_vecUser.push_back(e);
  }
  Edit(2903)->SetText(m_strAccKind);

  CCheckButton* save = new CCheckButton(m_hWnd, this, 2906, CRect(340, 234, 435, 258), "保存账号");
  save->SetImage(157, "PNG");
  save->SetFont("宋体", 14, 1);
  // Ticked to agree with m_nSaveAccount, which the constructor sets to 1; after that, clicks on
  // 2906 keep the two in step.
  save->SetCheck();
  m_vecUser.push_back(save);

  if (m_bWideForm) {
    CButtonEx* login = new CButtonEx(m_hWnd, this, 2907, CRect(152, 320, 465, 360));
    login->SetImageFile(ThemeFile("Login_In2.png"));
    login->SetFont("宋体", 15, 0);
    m_vecUser.push_back(login);
  } else {
    CButtonEx* login = new CButtonEx(m_hWnd, this, 2907, CRect(152, 320, 258, 358));
    login->SetImageFile(ThemeFile("Login_In.png"));
    login->SetFont("宋体", 15, 0);
    m_vecUser.push_back(login);
    CButtonEx* cancel = new CButtonEx(m_hWnd, this, 2908, CRect(342, 320, 448, 358));
    cancel->SetImageFile(ThemeFile("Login_Cancel.png"));
    cancel->SetFont("宋体", 15, 0);
    m_vecUser.push_back(cancel);
  }
  CPicture* link = new CPicture(m_hWnd, this, 2910, CRect(545, 350, 555, 360));
  m_vecUser.push_back(link);
  SetLinkImage("Login_Status_Red.png");
  CRect rcStatus = m_bWideForm ? CRect(75, 367, 505, 407) : CRect(75, 365, 505, 403);
  CStaticText* status = new CStaticText(m_hWnd, this, 2911, rcStatus, "", kRed, "宋体", 12, 0);
  m_vecUser.push_back(status);
  if (m_nSetSite != 0 && !m_bMarketFrame) {
    const int R = rcClient.right;
    // Placed from the right edge of the client area: with a width of 580 the button spans 528 to
    // 544.
    CButtonEx* site = new CButtonEx(m_hWnd, this, 2913, CRect(R - 52, 35, R - 36, 48));
    site->SetImageFile(ThemeFile("LoginSite.png"));
    site->SetFont("宋体", 15, 0);
    m_vecUser.push_back(site);
  }
  if (m_picture.m_hWnd != nullptr) {
    if (m_bVerifyCode) {
      m_picture.MoveWindow(400, 274, 40, 24, TRUE);
      // Draws the first code, so m_strCode is filled before the user can submit anything.
      RenderVerifyCode();
    } else {
      m_picture.ShowWindow(SW_HIDE);
    }
  }
}

CString CDlg_Login::StatusText() const {
  return ControlText(2911);
}

// Returns an empty string for a control that doesn't exist, as 2908 in the wide form.
CString CDlg_Login::ControlText(UINT nId) const {
  CControlBase* c = GetControl(nId);
  if (c == nullptr) return CString();
  // The range less its exceptions picks out the CEditEx fields, 2901 to 2905 and 2912. The
  // static_cast relies on this test, so a control of another type given an id inside the range
  // must be added to the exceptions.
  if (nId >= 2901 && nId <= 2912 && nId != 2906 && nId != 2907 && nId != 2908 && nId != 2910 && nId != 2911)
    return static_cast<CEditEx*>(c)->GetRealText();
  return static_cast<CControlBaseFont*>(c)->GetTitle();
}

void CDlg_Login::SetStatus(const CString& text) {
  CControlBaseFont* c = static_cast<CControlBaseFont*>(GetControl(2911));
  if (c != nullptr) c->SetTitleRedraw(text);
}

// ---- ends

LRESULT CDlg_Login::OnCloseButton() {
  // The cancel button also ends the dialog with 2, so this flag is what sets leaving the program
  // apart from a plain cancel.
  m_nExitFlag = 1;
  EndDialog(2);
  return 0;
}

// Timers, list and controls are dealt with while the window still exists, so the base call comes
// last. Clearing m_bPending tells the destructor that the wait timer is already gone.
void CDlg_Login::OnDestroy() {
  CloseAccountList();
  m_timers->Stop(m_hWnd, KR_LOGIN_LINK_TIMER);
  m_timers->Stop(m_hWnd, KR_LOGIN_TIMEOUT_TIMER);
  if (m_bPending && m_nWaitTimer != 0) KillTimerEx(m_nWaitTimer);
  m_bPending = FALSE;
  WipeSecrets();
  if (CEditEx* pwd = Edit(2905)) pwd->SetText("");
  // The picture control does not free its image: the last code's bitmap goes with the dialog.
  if (m_picture.m_hWnd != nullptr) {
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(m_picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (old != nullptr) ::DeleteObject(old);
  }
  CLoginDlgBase::OnDestroy();
}

void CDlg_Login::WipeSecrets() {
  ::SecureZeroMemory(m_loginRec.szPassword, sizeof m_loginRec.szPassword);
}

// Control events arrive here by id. The three drop-down fields react to a press with wParam 1, the
// buttons and the check box to a click.
LRESULT CDlg_Login::OnControlMessage(UINT nId, UINT nCode, WPARAM wParam, LPARAM) {
  switch (nId) {
    case 2902:
      if (nCode == KR_SKIN_PRESSED && wParam == 1) ToggleTradeMenu();
      break;
    case 2903:
      if (nCode == KR_SKIN_PRESSED && wParam == 1) ToggleKindMenu();
      break;
    case 2904:
      if (nCode == KR_SKIN_PRESSED && wParam == 1) ToggleAccountList();
      break;
    case 2906:
      if (nCode == KR_SKIN_CLICKED) m_nSaveAccount = static_cast<CCheckButton*>(GetControl(2906))->GetCheck() ? 1 : 0;
      break;
    case 2907:
      // CheckInput also fills m_loginRec, so the request may be sent only after it has returned 0.
      if (nCode == KR_SKIN_CLICKED && CheckInput() == 0) SendLoginReq();
      break;
    case 2908:
      if (nCode == KR_SKIN_CLICKED) {
        // With CancelExit the cancel button ends the run as the close button does; the run leaves
        // through the end of the start-up routine, so the libraries' exit steps still run.
        if (m_bCancelExit) m_nExitFlag = 1;
        EndDialog(2);
      }
      break;
    case 2913:
      if (nCode == KR_SKIN_CLICKED && m_nSetSite != 0) ShowSiteDialog();
      break;
    default:
      break;
  }
  return 0;
}

// ---- keyboard

std::vector<UINT> CDlg_Login::FieldOrder() const {
  // This one list defines the path of both Tab and Enter. With both optional fields on it is 2901,
  // 2902, 2903, 2904, 2905, 2912; with both off it starts at 2902 and ends at 2905.
  std::vector<UINT> order;
  if (m_bSecurity) order.push_back(2901);
  order.insert(order.end(), {2902, 2903, 2904, 2905});
  if (m_bVerifyCode) order.push_back(2912);
  return order;
}

// Finds the position in FieldOrder of the field whose editor is the given window. Null, a foreign
// window or a field without an open editor gives -1, which the key handlers take as nothing to do.
int CDlg_Login::FieldOf(HWND h) const {
  if (h == nullptr) return -1;
  std::vector<UINT> order = FieldOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    CEditEx* e = Edit(order[i]);
    if (e != nullptr && e->GetEditor() != nullptr && e->GetEditor()->m_hWnd == h) return static_cast<int>(i);
  }
  return -1;
}

void CDlg_Login::FocusField(UINT nId) {
  CEditEx* e = Edit(nId);
  if (e == nullptr) return;
  // Opens the editor if there is none. Fields 2902 and 2903 are opened as not editable, as in
  // CreateInputEdits, because their values are picked from menus.
  if (e->GetEditor() == nullptr) e->BeginEdit(1111, nId != 2902 && nId != 2903);
  if (e->GetEditor() != nullptr) e->GetEditor()->SetFocus();
}

void CDlg_Login::OnTabKey(HWND hTarget) {
  int i = FieldOf(hTarget);
  if (i < 0) return;
  std::vector<UINT> order = FieldOrder();
  // The remainder wraps from the last field to the first: with four fields, index 3 leads to 0.
  FocusField(order[(i + 1) % order.size()]);
}

void CDlg_Login::OnEnterKey(HWND hTarget) {
  int i = FieldOf(hTarget);
  if (i < 0) return;
  std::vector<UINT> order = FieldOrder();
  // Enter on the last field submits the form; on the others it only moves on. Which field is last
  // depends on m_bVerifyCode.
  if (i + 1 == static_cast<int>(order.size())) {
    if (CheckInput() == 0) SendLoginReq();
    return;
  }
  FocusField(order[i + 1]);
}

BOOL CDlg_Login::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    HWND target = pMsg->hwnd;
    // If the key wasn't aimed at a field's editor, the window with the focus is tried. If that is
    // no field either, the handlers do nothing, but Enter and Tab are still swallowed, so the
    // dialog's default handling doesn't see them.
    if (FieldOf(target) < 0) target = ::GetFocus();
    if (pMsg->wParam == VK_RETURN) {
      OnEnterKey(target);
      return TRUE;
    }
    if (pMsg->wParam == VK_TAB) {
      OnTabKey(target);
      return TRUE;
    }
    // Swallowed, because Esc would otherwise cancel the dialog and skip the exit flag logic of the
    // buttons.
    if (pMsg->wParam == VK_ESCAPE) return TRUE;
  }
  return CLoginDlgBase::PreTranslateMessage(pMsg);
}

// ---- inputs

int CDlg_Login::CheckInput() {
  // Gathers the fields and has KrCheckLoginInput judge them. On a failure it shows the message,
  // unlocks the inputs and returns 1; on success it fills m_loginRec, keeps account and branch for
  // SaveAccountFile and returns 0.
  KrLoginInput in;
  in.bSecurity = m_bSecurity;
  in.bVerifyCode = m_bVerifyCode;
  if (m_bSecurity) in.strBranch = ControlText(2901);
  in.strAccount = ControlText(2904);
  in.strPassword = ControlText(2905);
  if (m_bVerifyCode) in.strCode = ControlText(2912);
  // The code on display, kept in lower case by RenderVerifyCode.
  in.strCodeKept = m_strCode;
  CString message;
  int bad = KrCheckLoginInput(in, message);
  ::SecureZeroMemory(in.strPassword.GetBuffer(0), in.strPassword.GetLength());
  in.strPassword.ReleaseBuffer(0);
  if (bad) {
    SetStatus(message);
    LockInputs(FALSE);
    return 1;
  }
  // ReleaseBuffer(0) has left the string empty, so the password is read from the field again for
  // the record.
  in.strPassword = ControlText(2905);
  KrFillLoginRecord(in, m_cAccType, m_nAccTypeCode, m_loginRec);
  ::SecureZeroMemory(in.strPassword.GetBuffer(0), in.strPassword.GetLength());
  in.strPassword.ReleaseBuffer(0);
  m_strAccount = in.strAccount;
  m_strBranch = in.strBranch;
  return 0;
}

// Locks or unlocks the whole form. An open editor is a window of its own, so disabling the drawn
// control isn't enough and the editor is switched separately.
void CDlg_Login::LockInputs(BOOL bLock) {
  std::vector<UINT> ids;
  if (m_bSecurity) ids.push_back(2901);
  ids.insert(ids.end(), {2902, 2903, 2904, 2905, 2906});
  if (m_bVerifyCode) ids.push_back(2912);
  ids.push_back(2907);
  // The wide form has no cancel button.
  if (GetControl(2908) != nullptr) ids.push_back(2908);
  for (UINT id : ids) {
    SetControlDisable(id, bLock);
    // These three are a check box and buttons, which mustn't be treated as CEditEx.
    if (id != 2906 && id != 2907 && id != 2908) {
      CEditEx* e = Edit(id);
      if (e != nullptr && e->GetEditor() != nullptr) e->GetEditor()->EnableWindow(!bLock);
    }
  }
}

// Opens an editor on each shown field and puts the focus on the first one: the branch when
// m_bSecurity is set, otherwise 2902.
void CDlg_Login::CreateInputEdits() {
  if (m_strIniPath.IsEmpty()) return;
  struct {
    UINT id;
    BOOL editable, shown;
  } edits[] = {{2901, TRUE, m_bSecurity}, {2902, FALSE, TRUE}, {2903, FALSE, TRUE},
               {2904, TRUE, TRUE},        {2905, TRUE, TRUE},  {2912, TRUE, m_bVerifyCode}};
  for (const auto& e : edits)
    if (e.shown && Edit(e.id) != nullptr) Edit(e.id)->BeginEdit(1111, e.editable);
  if (m_bSecurity) {
    FocusField(2901);
  } else if (Edit(2902) != nullptr && Edit(2902)->GetEditor() != nullptr) {
    CEdit* ed = Edit(2902)->GetEditor();
    // The End key sent to the editor moves the caret behind the text before the focus arrives.
    ed->SendMessage(WM_KEYDOWN, VK_END, 0);
    ed->SetFocus();
  }
}

// ---- accounts

void CDlg_Login::ApplyAccount(const KR_struLoginAccount& rec) {
  m_nAccTypeCode = rec.nAccType;
  // The record's text is a fixed array that may be filled to its last byte, so strnlen bounds the
  // length where a plain string copy could read past it.
  m_strBranch = CString(rec.szBranch, (int)strnlen(rec.szBranch, sizeof rec.szBranch));
  KrAccountKindOf(rec.nAccType, m_strAccKind, m_cAccType);
  if (Edit(2903) != nullptr) Edit(2903)->SetText(m_strAccKind);
  if (m_bSecurity && Edit(2901) != nullptr) Edit(2901)->SetText(m_strBranch);
}

void CDlg_Login::LoadAccountList() {
  if (m_strAccountPath.IsEmpty()) return;
  KR_struLoginAccount* list = nullptr;
  int count = 0;
  int r = ReadAccountFile(list, count, m_strAccountPath);
  // This result counts as nothing to load and stays silent; other non-zero results are reported in
  // the status line.
  if (r == -2) return;
  if (r != 0) {
    delete[] list;
    SetStatus("读取账号信息数据失败!");
    return;
  }
  // The array belongs to this method, so it is copied into m_accounts and released.
  m_accounts.assign(list, list + count);
  delete[] list;
  int i = KrPreselectedAccount(m_accounts);
  // With no account to preselect, the fields keep their starting values.
  if (i < 0) return;
  const KR_struLoginAccount& rec = m_accounts[i];
  m_strAccount = CString(rec.szAccount, (int)strnlen(rec.szAccount, sizeof rec.szAccount));
  if (Edit(2904) != nullptr) Edit(2904)->SetText(m_strAccount);
  ApplyAccount(rec);
  SetTradeKind(rec.nTradeKind);
}

void CDlg_Login::SetTradeKind(int kind) {
  // Only 10111 to 10114 are accepted. Another value, say from a remembered record, changes nothing
  // and leaves m_bKindChosen as it was.
  if (kind < 10111 || kind > 10114) return;
  m_nTradeKind = kind;
  m_bKindChosen = TRUE;
}

void CDlg_Login::SaveAccountFile() {
  // Merges the remembered accounts with the one just checked. An empty result is handed on as
  // well, as a count of 0 with a null pointer.
  std::vector<KR_struLoginAccount> out =
      KrMergeAccounts(m_accounts, m_nSaveAccount == 1, m_strAccount, m_strBranch, m_nAccTypeCode, m_nTradeKind);
  if (!m_strAccountPath.IsEmpty())
    WriteAccountFile(static_cast<int>(out.size()), out.empty() ? nullptr : out.data(), m_strAccountPath);
}

// The close is posted, so it takes effect after the running handler is done; OnAccountListNotify
// calls this while handling a notice about that same list. The pointer is dropped at once, so
// nothing here uses the list while it closes.
void CDlg_Login::CloseAccountList() {
  if (m_pAccountList != nullptr && ::IsWindow(m_pAccountList->m_hWnd)) m_pAccountList->PostMessage(WM_CLOSE);
  m_pAccountList = nullptr;
  m_bListOpen = FALSE;
}

void CDlg_Login::ToggleAccountList() {
  // A second press on the drop-down button closes the list.
  if (m_bListOpen) {
    CloseAccountList();
    return;
  }
  CloseAccountList();
  CEditEx* field = Edit(2904);
  if (field == nullptr) return;
  CLoginList* list = new CLoginList;
  // Only records in state '0' are offered; OnAccountListNotify sets '1' on those the user removes.
  for (const KR_struLoginAccount& r : m_accounts)
    if (r.cState == '0') {
      CString a(r.szAccount, (int)strnlen(r.szAccount, sizeof r.szAccount));
      list->AddPendingRow(a, "", -1, "");
    }
  CRect rc = field->GetRect();
  list->SetWidth(rc.Width());
  CPoint pt(rc.left, rc.bottom);
  ClientToScreen(&pt);
  // Create returns 0 on success. On failure the list is still owned here and m_bListOpen stays
  // FALSE, so the next press tries again.
  if (list->Create(CRect(pt.x, pt.y, pt.x + rc.Width(), pt.y + 20), KR_WM_LOGIN_LIST, this) != 0) {
    delete list;
    return;
  }
  m_pAccountList = list;
  m_bListOpen = TRUE;
}

LRESULT CDlg_Login::OnAccountListNotify(WPARAM code, LPARAM row) {
  if (m_pAccountList == nullptr) return 0;
  CString text;
  if (!m_pAccountList->GetItemText(static_cast<int>(row), text)) return 0;
  // Code 2 removes an account: the record is only marked in memory, and the file changes when
  // SaveAccountFile next writes it. Code 1 picks an account and takes over its branch, account
  // kind and trade kind.
  if (code == 2) {
    for (KR_struLoginAccount& r : m_accounts)
      if (r.cState == '0' && strncmp(r.szAccount, text, sizeof r.szAccount) == 0) {
        r.cState = '1';
        break;
      }
    return 0;
  }
  if (code == 1) {
    m_strAccount = text;
    Edit(2904)->SetText(text);
    for (const KR_struLoginAccount& r : m_accounts)
      if (strncmp(r.szAccount, text, sizeof r.szAccount) == 0) {
        ApplyAccount(r);
        SelectTradeKind(r.nTradeKind);
        break;
      }
    CloseAccountList();
  }
  return 0;
}

// Runs once the list's window has closed, however that came about. It resets the open state,
// releases the drop-down button and opens the account editor again.
LRESULT CDlg_Login::OnAccountListClosed(WPARAM, LPARAM) {
  m_pAccountList = nullptr;
  m_bListOpen = FALSE;
  if (Edit(2904) != nullptr) {
    Edit(2904)->ResetDrop();
    Edit(2904)->BeginEdit(1111, TRUE);
  }
  return 0;
}

LRESULT CDlg_Login::OnMenuClosed(WPARAM, LPARAM) {
  // One message serves both menus, so both fields are redrawn and both flags cleared without
  // asking which menu closed.
  for (UINT id : {2902u, 2903u})
    if (CControlBase* c = GetControl(id)) InvalidateControl(c->GetRect(), FALSE, c);
  m_bSiteMenuOpen = m_bKindMenuOpen = FALSE;
  return 0;
}

void CDlg_Login::ToggleKindMenu() {
  if (m_bKindMenuOpen) {
    m_bKindMenuOpen = FALSE;
    return;
  }
  CEditEx* field = Edit(2903);
  CRect rc = field->GetRect();
  // For a field from 340 to 515 with its bottom at 219, the centre is 427, so the menu opens at
  // 396, 218 in client coordinates.
  CPoint pt(rc.CenterPoint().x - 31, rc.bottom - 1);
  ClientToScreen(&pt);
  CMenuEx* menu = new CMenuEx("宋体", 12, 0);
  if (menu->ShowAt(113, this, KR_WM_LOGIN_KIND_MENU, pt.x, pt.y) != 0) {
    delete menu;
    return;
  }
  // Item 0 leads to codes[0], which is 48, in OnAccountKindMenu.
  menu->AddMenuItem("资金账号", 0);
  m_bKindMenuOpen = TRUE;
}

LRESULT CDlg_Login::OnAccountKindMenu(WPARAM code, LPARAM l) {
  KR_MenuSelection* sel = reinterpret_cast<KR_MenuSelection*>(l);
  int value = sel != nullptr ? sel->nId : -1;
  // The selection belongs to this handler and is freed before the code is looked at, so notices
  // other than a click don't leak it. A null selection has already become -1 and is refused below.
  delete sel;
  if (code != KR_SKIN_CLICKED) return 0;
  // The menu id is the index here: 0 gives 48, 1 gives 1 and 2 gives 2. The range test before the
  // lookup keeps the index inside the table.
  static const int codes[] = {48, 1, 2};
  if (value < 0 || value > 2) return 0;
  m_nAccTypeCode = codes[value];
  KrAccountKindOf(m_nAccTypeCode, m_strAccKind, m_cAccType);
  Edit(2903)->SetText(m_strAccKind);
  Edit(2903)->ResetDrop();
  Edit(2903)->BeginEdit(1111, FALSE);
  m_bKindMenuOpen = FALSE;
  return 0;
}

// ---- window placement and region

void CDlg_Login::CenterTopMost() {
  CRect wr;
  GetWindowRect(&wr);
  // Centres on the primary screen: a 640 pixel wide window on 1920 gets 960 - 320 = 640 as its
  // left edge.
  int x = ::GetSystemMetrics(SM_CXSCREEN) / 2 - wr.Width() / 2;
  int y = ::GetSystemMetrics(SM_CYSCREEN) / 2 - wr.Height() / 2;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

// Shapes the window after a bitmap resource: the pixels are read as 32-bit values, turned into
// rectangles and joined into a region. If a step fails, the window simply keeps its rectangular
// shape.
void CDlg_Login::SetWindowRegionFromBitmap() {
  HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(KR_IDB_LOGIN_REGION),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bmp == nullptr) {
    ::MessageBoxA(m_hWnd, "加载位图失败！", "", MB_OK);
    return;
  }
  BITMAP bm;
  ::GetObjectA(bmp, sizeof bm, &bm);
  // One DWORD per pixel; rows of 32-bit pixels need no padding, so the buffer is exactly width
  // times height.
  std::vector<DWORD> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
  BITMAPINFO bi;
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (dc == nullptr) ::MessageBoxA(m_hWnd, "创建兼容DC失败！", "", MB_OK);
  // The bitmap isn't selected into the DC, as GetDIBits requires. Without a DC the line count is 0
  // and the test below ends the method.
  int lines = dc != nullptr ? ::GetDIBits(dc, bmp, 0, bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS) : 0;
  if (dc != nullptr) ::DeleteDC(dc);
  ::DeleteObject(bmp);
  if (lines != bm.bmHeight) {
    ::MessageBoxA(m_hWnd, "选进设备描述表失败！", "", MB_OK);
    return;
  }
  HRGN rgn = KrRegionFromRects(KrRegionRects(px.data(), bm.bmWidth, bm.bmHeight), bm.bmWidth, bm.bmHeight);
  // After a successful SetWindowRgn the system owns the region, so it is deleted only when the
  // call fails.
  if (rgn != nullptr && ::SetWindowRgn(m_hWnd, rgn, TRUE) == 0) ::DeleteObject(rgn);
}

// ---- verification code

BOOL CDlg_Login::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A non-zero lParam means the message comes from a control and not from a menu or accelerator. A
  // click on the picture draws a new code.
  if (LOWORD(wParam) == KR_IDC_VERIFY_PICTURE && lParam != 0) {
    if (m_bVerifyCode) RenderVerifyCode();
    return TRUE;
  }
  return CLoginDlgBase::OnCommand(wParam, lParam);
}

// Draws the code off screen into a 32-bit section, copies the pixels out, makes a bitmap for the
// window's DC from them and hands that to the picture control. The text is kept for CheckInput.
void CDlg_Login::RenderVerifyCode() {
  const int W = 80, H = 22;
  KrVerifyDraws d = KrDrawVerifyCode(&rand);
  HDC screen = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi;
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = W;
  // A positive height means bottom-up rows. The section and CreateDIBitmap below share this
  // header, so the copied pixels need no flipping.
  bi.bmiHeader.biHeight = H;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // 80 * 22 * 4 = 7040 bytes, the same size as the pixel buffer below.
  bi.bmiHeader.biSizeImage = W * H * 4;
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = ::CreateFontA(16, 0, 0, 0, 700, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, 32, "黑体");
  HGDIOBJ oldBmp = ::SelectObject(mem, section);
  HGDIOBJ oldFont = ::SelectObject(mem, font);
  ::SetBkMode(mem, TRANSPARENT);
  RECT all = {0, 0, W, H};
  HBRUSH bk = ::CreateSolidBrush(d.clrBk);
  ::FillRect(mem, &all, bk);
  ::DeleteObject(bk);
  ::SetTextColor(mem, d.clrText);
  // The characters are drawn one at a time, because each has its own position.
  for (int i = 0; i < 4; ++i) ::TextOutA(mem, d.x[i], d.y[i], &d.code[i], 1);
  ::GdiFlush();
  std::vector<BYTE> pixels(W * H * 4);
  // Reading the bits directly is sound only after the GdiFlush above, since GDI may batch its
  // drawing. If the section couldn't be made, the buffer stays zeroed.
  if (bits != nullptr) memcpy(pixels.data(), bits, pixels.size());
  ::SelectObject(mem, oldFont);
  ::SelectObject(mem, oldBmp);
  ::DeleteObject(font);
  ::DeleteObject(section);
  ::DeleteDC(mem);
  ::DeleteDC(screen);

  HDC dc = ::GetDC(m_hWnd);
  HBITMAP shown = ::CreateDIBitmap(dc, &bi.bmiHeader, CBM_INIT, pixels.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(m_hWnd, dc);
  if (m_picture.m_hWnd != nullptr) {
    // STM_SETIMAGE returns the bitmap shown before, and freeing it falls to the caller; otherwise
    // each new code would leak one. The last bitmap is freed in OnDestroy.
    HBITMAP old =
        reinterpret_cast<HBITMAP>(m_picture.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown)));
    if (old != nullptr && old != shown) ::DeleteObject(old);
  }
  m_strCode = CString(d.code);
  // Only the kept copy is put in lower case; the picture shows the characters as they were drawn.
  m_strCode.MakeLower();
}
