// The order form of the lock and unlock window.
#include <cstdio>
#include <cstring>

#include "KrCoverLock.h"
#include "KrOrderRef.h"
#include "KrQueryKit.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrSettingsWidgets.h"
#include "KrWindowKeys.h"
#include "FeedRows.h"
#include "KrMarketCodes.h"

// Handles the form that locks or unlocks one security's shares. A change of code, direction or
// chosen row leads to ReqTransferable, which shows the name and sends the quantity query; the send
// button goes through OnBtnLock, which checks the input, builds the request and sends it. Neither
// waits for a result: both answers arrive later in OnTradeAnswer, which shows the available
// quantity or reports the outcome, then queries again after a lock the server did not fail. The
// direction in m_nMode decides captions and requests alike, and the option account must be held
// before its rows are read for a request.
BEGIN_MESSAGE_MAP(CKRDialog_LockSwitch, CDialogEx)
  ON_BN_CLICKED(KR_IDC_LOCK_RADIO_LOCK, OnRadioLock)
  ON_BN_CLICKED(KR_IDC_LOCK_RADIO_UNLOCK, OnRadioUnlock)
  ON_EN_CHANGE(KR_IDC_LOCK_CODE, OnEnChangeCode)
  ON_BN_CLICKED(KR_IDC_LOCK_ALL, OnBtnAll)
  ON_BN_CLICKED(KR_IDC_LOCK_SEND, OnBtnLock)
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKRDialog_LockSwitch::CKRDialog_LockSwitch()
    : CDialogEx(KR_IDD_LOCKFORM, nullptr),
      m_nMode(krcover::kModeLock),
      m_llAvailable(0),
      m_bHasReq(false),
      m_nOptionMarket(-1),
      m_nStockMarket(-1),
      m_account(krservice::kOptionTradeType),
      m_bMacRead(false),
      m_nCounter(0),
      m_sentMark(0) {
  // Zeroed so that the text fields of the record read as empty before the first lock; m_bHasReq
  // says whether it holds a sent request.
  std::memset(&m_lastReq, 0, sizeof m_lastReq);
  std::memset(m_szMac, 0, sizeof m_szMac);
}

CKRDialog_LockSwitch::~CKRDialog_LockSwitch() {}

BOOL CKRDialog_LockSwitch::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_editCode.SubclassDlgItem(KR_IDC_LOCK_CODE, this);
  // Six characters is also the length at which OnEnChangeCode sends the query.
  m_editCode.LimitText(6);
  m_editQuantity.m_nRuleSet = KR_NUMEDIT_ORDER;
  m_editQuantity.m_bDecimal = FALSE;
  m_editQuantity.SubclassDlgItem(KR_IDC_LOCK_QUANTITY, this);
  // The limit holds for typing and pasting only: SetDlgItemText can still put a longer number
  // here, so OnBtnLock has the length and range checked again.
  m_editQuantity.LimitText(8);
  // Checking the button from code raises no click, so OnRadioLock does not run; the mode set in
  // the constructor has to agree with this choice, and the captions are set by hand below.
  CheckRadioButton(KR_IDC_LOCK_RADIO_LOCK, KR_IDC_LOCK_RADIO_UNLOCK, KR_IDC_LOCK_RADIO_LOCK);
  SetCaptions();
  SetDlgItemText(KR_IDC_LOCK_AVAILABLE, "0");
  return TRUE;
}

// Enter, Down and Tab in the code field query and move on to the quantity. Returning TRUE ends the
// key here; passed on, Enter would press the default button and could send a lock.
BOOL CKRDialog_LockSwitch::PreTranslateMessage(MSG* pMsg) {
  CWnd* code = GetDlgItem(KR_IDC_LOCK_CODE);
  if (pMsg->message == WM_KEYDOWN && code && pMsg->hwnd == code->m_hWnd &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_DOWN ||
       (pMsg->wParam == VK_TAB && ::GetKeyState(VK_SHIFT) >= 0))) {  // Shift+Tab walks back as in any dialog
    ReqTransferable();
    if (CWnd* q = GetDlgItem(KR_IDC_LOCK_QUANTITY)) q->SetFocus();
    return TRUE;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

std::string CKRDialog_LockSwitch::Code() const {
  CString code;
  GetDlgItemText(KR_IDC_LOCK_CODE, code);
  return std::string((LPCSTR)code);
}

// The result points into the account's own record and copies nothing, so build it right before a
// request and do not keep it across another Hold. The counts are whole rows: the division drops a
// tail shorter than one row.
krcover::Accounts KrLockAccountsOf(const CKR_ServiceAccount& account) {
  krcover::Accounts a;
  const KrServiceAccountEntry* entry = account.Record();
  if (!entry) return a;
  a.login = entry->login.empty() ? nullptr : entry->login.data();
  a.loginCount = static_cast<int>(entry->login.size() / krcover::kLoginRowSize);
  a.holders = entry->holders.empty() ? nullptr : entry->holders.data();
  a.holderCount = static_cast<int>(entry->holders.size() / krcover::kHolderRowSize);
  return a;
}

krcover::Accounts CKRDialog_LockSwitch::AccountsView() const { return KrLockAccountsOf(m_account); }

void CKRDialog_LockSwitch::ShowMessage(const char* text) {
  CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
  KrServiceMessage(this, text);
}

// Does nothing unless this form's top window is the active one, because SetFocus would otherwise
// pull the trader out of the window he is working in.
void CKRDialog_LockSwitch::StartNextLock() {
  CWnd* code = GetDlgItem(KR_IDC_LOCK_CODE);
  CWnd* top = GetTopLevelParent();
  if (!code || !top || ::GetActiveWindow() != top->m_hWnd) return;
  code->SetFocus();
  code->SendMessage(EM_SETSEL, 0, -1);
}

void CKRDialog_LockSwitch::StartNextLockAfterAnswer() {
  if (!AfxTypedSince(m_hWnd, m_sentMark)) StartNextLock();
}

bool CKRDialog_LockSwitch::FindOptionAccount() { return m_account.Hold(); }

void CKRDialog_LockSwitch::GetMarketAccountInfo() {
  // The servers found are kept while the market data layer knows both; a switch of site or a new login ends
  // them, and both are looked up again.
  if (!KrMarketServersStale(m_nOptionMarket, m_nStockMarket, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNone))
    return;
  // Both start again at -1, so the loop takes the first server of each type, and a type not found
  // stays at -1, which the callers test for with <= 0.
  m_nOptionMarket = m_nStockMarket = -1;
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) == 0 && list)
    for (int i = 0; i < count; ++i) {
      if (list[i].nType == 10213 && m_nOptionMarket < 0) m_nOptionMarket = list[i].nHandle;
      if (list[i].nType == 10211 && m_nStockMarket < 0) m_nStockMarket = list[i].nHandle;
    }
  // The list belongs to the caller and is freed whether or not the call succeeded; delete[] on
  // null does nothing.
  delete[] list;
}

void CKRDialog_LockSwitch::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialogEx::OnShowWindow(bShow, nStatus);
  // Without an option account the market servers are not looked up here; ShowSecurityName and
  // FindContractNumber do it themselves when they need them.
  if (!bShow || !FindOptionAccount()) return;
  GetMarketAccountInfo();
}

void CKRDialog_LockSwitch::SetCaptions() {
  const bool unlock = m_nMode == krcover::kModeUnlock;
  SetDlgItemText(KR_IDC_LOCK_AVAILABLE_CAPTION, unlock ? "可解锁数" : "可锁定数");
  SetDlgItemText(KR_IDC_LOCK_QUANTITY_CAPTION, unlock ? "解锁数量" : "锁定数量");
  SetDlgItemText(KR_IDC_LOCK_SEND, unlock ? "解锁" : "锁定");
}

// The available quantity belongs to one code and one direction. It is cleared before a new query
// so that OnBtnAll cannot fill in the former figure while the answer is on its way.
void CKRDialog_LockSwitch::ResetAvailable() {
  m_llAvailable = 0;
  SetDlgItemText(KR_IDC_LOCK_AVAILABLE, "0");
}

void CKRDialog_LockSwitch::OnRadioLock() {
  // The mode comes first: the captions and the query below both read it.
  m_nMode = krcover::kModeLock;
  SetCaptions();
  ResetAvailable();
  ReqTransferable();
}

void CKRDialog_LockSwitch::OnRadioUnlock() {
  m_nMode = krcover::kModeUnlock;
  SetCaptions();
  ResetAvailable();
  ReqTransferable();
}

// Runs for text set by the program as well as for typing. "510050" resets the quantity and
// queries; "51005" only clears the name and sends nothing.
void CKRDialog_LockSwitch::OnEnChangeCode() {
  if (Code().size() == 6) {
    ResetAvailable();
    ReqTransferable();
  } else {
    m_strName.clear();
    SetDlgItemText(KR_IDC_LOCK_NAME, "");
  }
}

void CKRDialog_LockSwitch::OnBtnAll() {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", m_llAvailable);
  SetDlgItemText(KR_IDC_LOCK_QUANTITY, text);
}

void CKRDialog_LockSwitch::SelectRow(const CKROptionAnsFun0307& row) {
  m_strName = krcover::Text(row.szSecurityName, sizeof row.szSecurityName);
  // Setting the code runs OnEnChangeCode before this call returns, so a six-character code has
  // already cleared the old available quantity.
  SetDlgItemText(KR_IDC_LOCK_CODE, krcover::Text(row.szSecurityCode, sizeof row.szSecurityCode).c_str());
  SetDlgItemText(KR_IDC_LOCK_NAME, m_strName.c_str());
  ReqTransferable();
}

// Looks in the pane's rows first, which costs no request, and only then in the stock market
// server's code list.
void CKRDialog_LockSwitch::ShowSecurityName() {
  const std::string code = Code();
  for (const CKROptionAnsFun0307& r : m_paneRows)
    if (krcover::Text(r.szSecurityCode, sizeof r.szSecurityCode) == code) {
      m_strName = krcover::Text(r.szSecurityName, sizeof r.szSecurityName);
      SetDlgItemText(KR_IDC_LOCK_NAME, m_strName.c_str());
      return;
    }
  GetMarketAccountInfo();
  if (m_nStockMarket <= 0) return;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_nStockMarket, 1010, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows) {
    const CKRDCM_struStockMarketCode* r = reinterpret_cast<const CKRDCM_struStockMarketCode*>(rows);
    for (int i = 0; i < count; ++i)
      if (krcover::Text(r[i].szCode, sizeof r[i].szCode) == code) {
        m_strName = krcover::Text(r[i].szName, sizeof r[i].szName);
        SetDlgItemText(KR_IDC_LOCK_NAME, m_strName.c_str());
        break;
      }
  }
  delete[] rows;
}

// Gives the option code of the first option whose underlying is the form's code, or an empty
// string when there is no server or no match. Both the query and the lock carry it.
std::string CKRDialog_LockSwitch::FindContractNumber() {
  GetMarketAccountInfo();
  if (m_nOptionMarket <= 0) return std::string();
  const std::string under = Code().substr(0, 8);
  std::string contract;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_nOptionMarket, 1032, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows) {
    const KRMD_struOptionBasicInfo* r = reinterpret_cast<const KRMD_struOptionBasicInfo*>(rows);
    for (int i = 0; i < count && contract.empty(); ++i)
      if (krcover::Text(r[i].szUnderlyingCode, sizeof r[i].szUnderlyingCode) == under)
        contract = krcover::Text(r[i].szOptionCode, sizeof r[i].szOptionCode);
  }
  delete[] rows;
  return contract;
}

std::string CKRDialog_LockSwitch::MakeBatchNo() {
  if (!m_bMacRead) {
    KR_QueryGetTerminalMac(m_szMac);
    m_bMacRead = true;
  }
  char ref[24] = {0};
  KRComBaseTool_MakeOrderRef(m_szMac, &m_nCounter, 0, ref, sizeof ref);
  // strnlen keeps the read inside the buffer even if no terminator was written.
  return std::string(ref, strnlen(ref, sizeof ref));
}

void CKRDialog_LockSwitch::ReqTransferable() {
  const std::string code = Code();
  if (code.empty()) return;
  // The name is shown before the account is checked, so it appears even when no query can be sent.
  ShowSecurityName();
  if (!FindOptionAccount()) return;
  CKROptionReqFun0204 row;
  const bool filled = krcover::TransferableRequest(row, AccountsView(), code, m_nMode, FindContractNumber());
  // Only this market stops on an incomplete request; for the others the query goes out with what
  // could be filled.
  if (!filled && row.nMarket == 11) return;  // a Shenzhen code needs both shareholder rows
  if (!KrServiceSend(m_hWnd, krcover::kFunTransferable, m_account.ServerId(), &row, sizeof row, KR_SERVICE_NO_ARRAYS))
    KrServiceLog(krcover::kLogModule, 6, "可划转数量查询发送失败");
}

void CKRDialog_LockSwitch::OnBtnLock() {
  CString qty;
  GetDlgItemText(KR_IDC_LOCK_QUANTITY, qty);
  const std::string code = Code();
  int64_t quantity = 0;
  // A null result means the input passed and quantity is set; "1.5" or "1,000" is refused, not
  // rounded or cut. The available quantity is not part of this check: asking for more than that is
  // left to the server, whose refusal comes back as an answer.
  const char* refusal = krcover::CheckLock(code, std::string((LPCSTR)qty), FindOptionAccount(), &quantity);
  if (refusal) {
    ShowMessage(refusal);
    return;
  }
  CKROptionReqFun0203 row;
  // The looked-up contract number, empty without the option market server or a matching option.
  const std::string contract = FindContractNumber();
  const bool filled = krcover::LockRequest(row, AccountsView(), code, m_nMode, quantity, contract, MakeBatchNo());
  if (!filled && row.nMarket == 11) {
    ShowMessage("无法获取到对应的期权账号信息！");
    return;
  }
  // Kept for the log line of a refusal that brings no row naming the contract.
  m_lastReq = row;
  m_bHasReq = true;
  // Taken before the send, so that a key typed from this moment on counts as the trader's next
  // input when the answer arrives.
  m_sentMark = AfxInputMark();
  const bool sent = KrServiceSend(m_hWnd, krcover::kFunLock, m_account.ServerId(), &row, sizeof row, KR_SERVICE_NO_ARRAYS);
  // The same line is logged for either outcome but shown only for a failed send; after a
  // successful one the answer brings the box.
  const std::string line = krcover::SentLine(m_nMode, sent, row);
  KrServiceLog(krcover::kLogModule, 7, line.c_str());
  if (!sent) {
    ShowMessage(line.c_str());
    return;
  }
  StartNextLock();
}

LRESULT CKRDialog_LockSwitch::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.funNo == krcover::kFunTransferable && head.result == 0) {
    // The first row is read only when at least one was fetched; otherwise the quantity on show
    // stays.
    if (ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0204)) > 0) {
      m_llAvailable = ans.Rows<CKROptionAnsFun0204>()[0].llAvailQuantity;
      char text[32];
      std::snprintf(text, sizeof text, "%lld", m_llAvailable);
      SetDlgItemText(KR_IDC_LOCK_AVAILABLE, text);
    }
    return 1;
  }
  // A failed quantity query also ends here, without a message.
  if (head.funNo != krcover::kFunLock) return 1;
  // Fetched before the result is looked at, since a failed answer may carry its reason in the rows
  // too.
  const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0203));
  const CKROptionAnsFun0203* rows = ans.Rows<CKROptionAnsFun0203>();
  if (head.result == 0) {
    if (n <= 0) {
      KrServiceLog(krcover::kLogModule, krcover::kFunLock, "锁定解锁请求委托已发送，未返回信息");
    } else if (rows[0].nResult != 0) {
      // The row refused on its own, the answer's head saying nothing failed: its refusal, never "委托已发送".
      const std::string msg = krcover::Text(rows[0].szErrText, sizeof rows[0].szErrText);
      const std::string text = msg.empty() ? (m_nMode == krcover::kModeUnlock ? "解锁委托失败" : "锁定委托失败") : msg;
      KrServiceLog(krcover::kLogModule, 7,
                   krcover::FailLine(krcover::Text(rows[0].szContractCode, sizeof rows[0].szContractCode), text).c_str());
      ShowMessage(text.c_str());
    } else {
      const std::string text = krcover::AnswerText(rows[0]);
      KrServiceLog(krcover::kLogModule, krcover::kFunLock, text.c_str());
      ShowMessage(text.c_str());
    }
    // The answer's box came once the trader paused (it waits while he types): the next lock starts anew, unless
    // he is already typing it.
    if (n > 0) StartNextLockAfterAnswer();
    // Reached after the box is closed, and also when the row was refused or none came. It asks for
    // the code now in the field, which may already be that of the next lock.
    ReqTransferable();
    // Posted, so the list's queries start after this handler has returned; wParam 0 makes the pane
    // ask even if it has asked before.
    if (CWnd* pane = GetParent()) pane->PostMessage(WM_KRLOCK_REFRESH, 0, 0);
    return 1;
  }
  // The server failed the request: the first row with a text is the one shown, and the rest are
  // passed over.
  for (int i = 0; i < n; ++i) {
    const std::string msg = krcover::Text(rows[i].szErrText, sizeof rows[i].szErrText);
    if (msg.empty()) continue;
    KrServiceLog(krcover::kLogModule, 7,
                 krcover::FailLine(krcover::Text(rows[i].szContractCode, sizeof rows[i].szContractCode), msg).c_str());
    ShowMessage(msg.c_str());
    StartNextLockAfterAnswer();
    return 1;
  }
  // No row had a text, so the contract is taken from the last request sent; it is logged only
  // together with an error text from the head, otherwise "请求失败" stands in its place.
  const std::string contract = m_bHasReq ? krcover::Text(m_lastReq.szContractCode, sizeof m_lastReq.szContractCode) : "";
  KrServiceLog(krcover::kLogModule, 7,
               krcover::FailLine(m_bHasReq && !head.error.empty() ? contract : "请求失败", head.error).c_str());
  if (head.error.empty()) {
    // A refusal without text is said too: the trader learns nothing was locked.
    ShowMessage(m_nMode == krcover::kModeUnlock ? "解锁委托失败" : "锁定委托失败");
  } else {
    CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
    CKR_Tip_Dlg tip(this);
    tip.SetTipTitle("锁定/解锁");
    tip.SetTipText(head.error.c_str());
    tip.m_bShowCancel = FALSE;
    // Blocks until the trader closes the tip, so the focus moves back to the code only afterwards.
    tip.DoModal();
  }
  StartNextLockAfterAnswer();
  return 1;
}
