// The login dialog's request: the login 110100 through the trade pipe with its waiting animation and
// time-out, the answer, the kept queries, and the one upgrade check (999997).
#include <string.h>

#include "KrLoginDlg.h"
#include "KrPath.h"
#include "TradeRecService.h"

// Sends the login, waits for its answer and runs the one-time upgrade check. A login goes out only
// over a ready server in state 1; from then on m_bPending, the animation timer and the time-out
// timer are active together, and either the answer or the time-out must end them. A good answer
// stores the account, starts the hub and closes the dialog with 1, while a bad one unlocks the
// inputs for another try. The upgrade check is driven by the link timer and needs ReadVersionIni
// to have run first.
void CDlg_Login::SendLoginReq() {
  int id = m_shared->serverId.load();
  int state = 0;
  int r = m_links->TradeState(id, state);
  if (r == -1 || id == -1 || !m_bReady || state != 1) {
    SetStatus("请确认网络是否连接!");
    LockInputs(FALSE);
    WipeSecrets();
    return;
  }
  LockInputs(TRUE);
  m_links->Send(m_hWnd, 110100, KR_WM_LOGIN_ANSWER, id, reinterpret_cast<char*>(&m_loginRec), 1, nullptr, 0, nullptr,
                0);
  // The pipe has its own copy now: no password stays in the dialog, nor in its field.
  WipeSecrets();
  if (CEditEx* pwd = Edit(2905)) pwd->SetText("");
  SetStatus("");
  m_bPending = TRUE;
  SetTimerWindow(m_hWnd);
  m_nWaitTimer = SetTimerEx(3000);
  m_timers->Start(m_hWnd, KR_LOGIN_TIMEOUT_TIMER, KR_LOGIN_TIMEOUT_MS);
}

// May be called when nothing is pending: m_nWaitTimer names a running timer only while m_bPending
// is TRUE, so the kill depends on that flag and must come before it is cleared.
void CDlg_Login::StopLoginWait() {
  if (m_bPending) KillTimerEx(m_nWaitTimer);
  m_bPending = FALSE;
  m_nWaitTimer = 0;
}

void CDlg_Login::OnTimerEx(UINT nTimerId) {
  if (m_bPending && nTimerId == m_nWaitTimer) {
    SetStatus(m_nTick % 2 == 0 ? "登录中..." : "登录中......");
    ++m_nTick;
  }
  CLoginDlgBase::OnTimerEx(nTimerId);
}

// The login answer: the head is the pipe's registered copy, read here and never freed.
LRESULT CDlg_Login::OnLoginAns(WPARAM w, LPARAM) {
  if (w == 0) return 0;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(w), sizeof head);
  int id = m_shared->serverId.load();
  if (head.nResult != 0) {
    LockInputs(FALSE);
    // The text comes from outside, so its last byte is forced to zero before it is used as a
    // string.
    head.szResult[sizeof head.szResult - 1] = '\0';
    SetStatus(head.szResult);
    m_timers->Stop(m_hWnd, KR_LOGIN_TIMEOUT_TIMER);
    StopLoginWait();
    return 0;
  }
  // The three parts of the answer are fetched and dropped; only the head's result matters here.
  // Each buffer belongs to this loop, and delete[] accepts the nullptr left by a part without
  // data.
  for (int part = 2; part >= 0; --part) {
    char* buffer = nullptr;
    int count = 0;
    m_links->GetAns(110100, id, buffer, count, 0, part, head.nPackId);
    delete[] buffer;
  }
  SetAutoMaintain();
  m_links->SetLoginAccount(m_strAccount);
  SaveAccountFile();
  m_links->HubInit();
  m_timers->Stop(m_hWnd, KR_LOGIN_TIMEOUT_TIMER);
  StopLoginWait();
  EndDialog(1);
  return 1;
}

// Kinds other than 10113 and 10114 have no functions in the list, so they pass nullptr with a
// count of 0.
void CDlg_Login::SetAutoMaintain() {
  std::vector<int> funs = KrMaintainedFunctions(m_nTradeKind);
  m_links->TradeMaintain(m_nTradeKind, funs.empty() ? nullptr : funs.data(), static_cast<int>(funs.size()));
}

void CDlg_Login::ReadVersionIni() {
  if (m_strConfigPath.IsEmpty()) return;
  std::string ini = KrPathJoin((LPCSTR)m_strConfigPath, "UserConfig.ini");
  // A missing key reads as 0, which makes any positive version from the server count as newer.
  m_version.nNewestVersion = static_cast<int32_t>(::GetPrivateProfileIntA("VERSION", "VerPro", 0, ini.c_str()));
}

// Called on each link tick until it succeeds. A refused Send leaves m_bVersionSent clear although
// 0 is returned, so the next tick tries again.
int CDlg_Login::SendVersionReq() {
  if (m_bVersionSent) return -1;
  int id = m_shared->serverId.load();
  int state = 0;
  m_links->TradeState(id, state);
  if (state != 1) return -1;
  CKRServiceReqFun9997 row = {15, 2000000, 0, m_version.nNewestVersion};
  int counts[5] = {1, 0, 0, 0, 0};
  int sizes[5] = {16, 0, 0, 0, 0};
  int r = m_links->Send(m_hWnd, 999997, KR_WM_TRADE_NOTICE, id, reinterpret_cast<char*>(&row), 1, counts, 1, sizes, 1);
  if (r >= 0) m_bVersionSent = TRUE;
  return 0;
}

LRESULT CDlg_Login::OnAnsNotice(WPARAM w, LPARAM) {
  if (w == 0) return 1;
  __KR_AnsHead_Normal head;
  memcpy(&head, reinterpret_cast<const void*>(w), sizeof head);
  // Other functions may report through the same message; only a good answer to 999997 goes on.
  if (head.nResult != 0 || head.nFunNo != 999997) return 1;
  char* buffer = nullptr;
  int count = 0;
  m_links->GetAns(999997, m_shared->serverId.load(), buffer, count, 0, 0, head.nPackId);
  if (buffer == nullptr || count <= 0) {
    delete[] buffer;
    return 1;
  }
  CKRServiceAnsFun9997 row;
  memcpy(&row, buffer, sizeof row);
  delete[] buffer;
  ++m_nVersionAnswers;
  row.szDownloadUrl[sizeof row.szDownloadUrl - 1] = '\0';
  CString text;
  // Only a web address is offered and opened; any other text from the server is ignored.
  if (KrIsWebAddress(row.szDownloadUrl) && KrUpgradeOffered(m_version.nNewestVersion, row, text)) {
    text += "\n";
    text += row.szDownloadUrl;
    if (MessageBox(text, "提示", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
      AfxShellOpen(m_hWnd, "open", row.szDownloadUrl, SW_SHOWNORMAL);
      m_version = row;
    }
  }
  return 1;
}
