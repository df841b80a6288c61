// The transfer form: the linked banks, the passwords each operation asks for, the transfer and the bank
// balance query, and the withdrawable amount.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "KrAccountStore.h"
#include "KrBankLinkDesk.h"
#include "KrWindowKeys.h"
#include "ToolBox.h"

namespace {

// Runs the form as a chain of requests and later answers. The bank list fills m_banks and the
// combo, which leads to the rights query for the chosen bank; its answer decides which passwords
// are required and which fields are open. OnSend checks the input against those flags and hands
// over to SendTransferRow, the one place where the passwords are read. Each request binds the
// account first, and OnTradeAnswer sorts the answers by function number.
const char kNoOptionAccount[] = "没有登录期权账号，无法进行操作！";

KR_BankWipeProbe g_wipeProbe = nullptr;

// What one send holds of the secrets: both typed passwords and the row handed to the pipe. It lives on the
// stack of the send and is wiped however the send ends.
struct SecretBlock {
  char bank[krbank::kPasswordSize + 1];
  char fund[krbank::kPasswordSize + 1];
  CKROptionReqFun0402 row;
  // Clears the padding and the unused tails of the buffers too, so nothing left on the stack goes
  // out with the row. SecureZeroMemory is used because a plain memset on memory about to die may
  // be dropped by the optimizer.
  SecretBlock() { SecureZeroMemory(this, sizeof *this); }
  ~SecretBlock() { Wipe(); }
  void Wipe() {
    SecureZeroMemory(row.szBankPassword, sizeof row.szBankPassword);
    SecureZeroMemory(row.szFundPassword, sizeof row.szFundPassword);
    SecureZeroMemory(this, sizeof *this);
  }
  // A copy would be a second place holding the passwords, so copying does not compile.
  SecretBlock(const SecretBlock&) = delete;
  SecretBlock& operator=(const SecretBlock&) = delete;
};

// Reads a password edit's text into a fixed buffer (at most 32 bytes and the terminator).
void ReadPassword(CWnd* edit, char (&out)[krbank::kPasswordSize + 1]) {
  // A missing edit yields an empty string, not whatever the buffer held before.
  out[0] = 0;
  if (edit && edit->m_hWnd) ::GetWindowTextA(edit->m_hWnd, out, static_cast<int>(sizeof out));
}

// A missing edit counts as empty, so OnSend stops when it needs that password.
bool IsEmptyEdit(CWnd* edit) { return !edit || !edit->m_hWnd || ::GetWindowTextLengthA(edit->m_hWnd) == 0; }

}  // namespace

// Returns the probe that was set before, so a caller can put it back afterwards; null turns the
// probe off.
KR_BankWipeProbe KR_BankLinkSetWipeProbe(KR_BankWipeProbe probe) {
  KR_BankWipeProbe old = g_wipeProbe;
  g_wipeProbe = probe;
  return old;
}

BEGIN_MESSAGE_MAP(CKRDialog_Exercise, CDialogEx)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_BN_CLICKED(KR_IDC_BANK_REFRESH, OnRefresh)
  ON_BN_CLICKED(KR_IDC_BANK_SEND, OnSend)
  ON_BN_CLICKED(KR_IDC_BANK_WITHDRAW_QUERY, OnWithdrawQuery)
  ON_CBN_SELCHANGE(KR_IDC_BANK_BANKS, OnBankChange)
  ON_CBN_SELCHANGE(KR_IDC_BANK_DIRECTION, OnDirectionChange)
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CKRDialog_Exercise::CKRDialog_Exercise()
    : CDialogEx(KR_IDD_BANK_FORM, nullptr),
      m_account(krservice::kOptionTradeType),
      m_bFundRequired(true),
      m_bBankRequired(true),
      m_withdrawPacer(krbank::kWithdrawableGapMs) {
  m_editAmount.m_bDecimal = TRUE;
  m_editAmount.m_nIntDigits = krservice::kMoneyWholeDigits;
  m_editAmount.m_nDecDigits = 2;
  m_editAmount.m_bGrouping = FALSE;
  m_editAmount.m_bNegative = FALSE;
}

CKRDialog_Exercise::~CKRDialog_Exercise() {}

BOOL CKRDialog_Exercise::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_comboBank.SubclassDlgItem(KR_IDC_BANK_BANKS, this);
  m_comboDirection.SubclassDlgItem(KR_IDC_BANK_DIRECTION, this);
  m_editAmount.SubclassDlgItem(KR_IDC_BANK_AMOUNT, this);
  // The limit matches kPasswordSize, the size the buffers in SecretBlock are made for.
  for (int id : {KR_IDC_BANK_FUNDPWD, KR_IDC_BANK_BANKPWD})
    SendDlgItemMessage(id, EM_LIMITTEXT, krbank::kPasswordSize, 0);
  for (const char* d : krbank::DirectionTexts()) m_comboDirection.AddString(d);
  // Selecting by code sends no CBN_SELCHANGE, so OnDirectionChange does not run at this point.
  m_comboDirection.SetCurSel(0);
  // The controls must be attached by now. The bank combo stays empty until the answer arrives in
  // OnTradeAnswer.
  QueryBankInfo();
  QueryWithdrawable();
  return TRUE;
}

BOOL CKRDialog_Exercise::PreTranslateMessage(MSG* pMsg) {
  // Keeps Return in a password or amount field from acting as OK, and Escape from closing the form
  // inside its page.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_Exercise::Message(const char* text) {
  if (!text || !*text) return;
  CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
  KrServiceMessage(this, text);
}

// Before each request: the account held, read again when none is bound, its server has ended (a lost link and
// a new login on a new server) or it has no login, so an account logged in since is found.
bool CKRDialog_Exercise::Bind() { return m_account.Hold(); }

int CKRDialog_Exercise::BankIndex() const {
  if (!m_comboBank.m_hWnd) return -1;
  const int i = m_comboBank.GetCurSel();
  // The combo's selection is used directly as an index into m_banks, so the combo must keep its
  // entries in the order they were added. With three banks 0 to 2 are valid; no selection gives
  // -1.
  return i >= 0 && i < static_cast<int>(m_banks.size()) ? i : -1;
}

int CKRDialog_Exercise::Direction() const { return m_comboDirection.m_hWnd ? m_comboDirection.GetCurSel() : -1; }

void CKRDialog_Exercise::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialogEx::OnShowWindow(bShow, nStatus);
  if (bShow) Bind();
}

void CKRDialog_Exercise::QueryBankInfo() {
  if (!Bind()) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0400 row = krbank::BanksRow(common);
  if (!KrServiceSend(m_hWnd, krbank::kFunBanks, m_account.ServerId(), &row, sizeof row))
    KrServiceLog(krbank::kLogModule, 3, "查询银行账号指令发送失败");
}

void CKRDialog_Exercise::OnRefresh() { QueryBankInfo(); }

void CKRDialog_Exercise::QueryBankRight() {
  const int bank = BankIndex();
  // The index is checked first: without a chosen bank there is no bank code to ask about, and the
  // account is not touched.
  if (bank < 0 || !Bind()) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0400 row = krbank::BankRightsRow(common, m_banks[bank].szBankCode);
  if (!KrServiceSend(m_hWnd, krbank::kFunBankRights, m_account.ServerId(), &row, sizeof row))
    KrServiceLog(krbank::kLogModule, 3, "查询转账权限指令发送失败");
}

void CKRDialog_Exercise::EnablePasswordFields(bool fund, bool bank) {
  // The focus is noted before any field is greyed, since greying can move it and the old place
  // would then be unknown.
  const HWND focus = ::GetFocus();
  const bool typing = focus != nullptr && (focus == ::GetDlgItem(m_hWnd, KR_IDC_BANK_FUNDPWD) ||
                                           focus == ::GetDlgItem(m_hWnd, KR_IDC_BANK_BANKPWD));
  for (int id : {KR_IDC_BANK_FUNDPWD_LABEL, KR_IDC_BANK_FUNDPWD})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(fund);
  for (int id : {KR_IDC_BANK_BANKPWD_LABEL, KR_IDC_BANK_BANKPWD})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(bank);
  // A password field the trader was in keeps the keys when it stays open (greying a field on the way takes the
  // focus from it), else hands them on to the first field still open to them, instead of to no window at all.
  if (!typing || ::GetFocus() == focus) return;
  // The old field is tried first, then fund password, bank password and amount. If the bank field
  // had the focus and was greyed while the fund field is open, the focus goes to the fund field.
  // If none is open, the loop ends without setting it.
  for (int id : {::GetDlgCtrlID(focus), int(KR_IDC_BANK_FUNDPWD), int(KR_IDC_BANK_BANKPWD), int(KR_IDC_BANK_AMOUNT)}) {
    CWnd* w = GetDlgItem(id);
    if (w == nullptr || !w->IsWindowEnabled() || !w->IsWindowVisible()) continue;
    w->SetFocus();
    if (w->m_hWnd != focus) w->SendMessage(EM_SETSEL, 0, -1);  // the field kept keeps what was typed in it
    return;
  }
}

void CKRDialog_Exercise::ApplyBankRight(const CKROptionAnsFun0401* rows, int count) {
  const krbank::RightDecision d =
      krbank::ApplyBankRight(rows, count, m_banks.data(), static_cast<int>(m_banks.size()),
                             m_comboBank.m_hWnd ? m_comboBank.GetCurSel() : -1, Direction());
  // Both flags are stored even when the controls stay as they are, because OnSend reads them. They
  // start as true, so both passwords are demanded until an answer says otherwise.
  m_bFundRequired = d.fundRequired;
  m_bBankRequired = d.bankRequired;
  if (!d.changeControls) return;
  EnablePasswordFields(d.fundEnabled, d.bankEnabled);
  Invalidate();
}

void CKRDialog_Exercise::OnBankChange() {
  // An amount typed for one bank is not carried over to the next.
  m_editAmount.SetWindowText("");
  QueryBankRight();
}

void CKRDialog_Exercise::OnDirectionChange() {
  const int direction = Direction();
  m_editAmount.SetWindowText("");
  SetDlgItemText(KR_IDC_BANK_SEND, krbank::SendCaption(direction));
  // Direction 2 is the balance query, which is sent with amount 0, so the field is closed for it.
  m_editAmount.EnableWindow(direction != 2);
  // The decision in ApplyBankRight depends on the direction as well as the bank, so the rights are
  // asked for again. The direction is read when the answer arrives, not when the question is sent.
  QueryBankRight();
}

void CKRDialog_Exercise::QueryWithdrawable() {
  const bool held = Bind();
  if (held) {
    char* rows = nullptr;
    int count = 0;
    // The kept funds are shown before the pace is checked, so a click that comes too soon still
    // updates the amount on screen.
    if (KR_ZIVeravGetMaintianData(m_account.ServerId(), krbank::kFunOptionFunds, rows, count, 0) == 0 && rows &&
        count > 0) {
      const CKROptionAnsFun0301* funds = reinterpret_cast<const CKROptionAnsFun0301*>(rows);
      SetDlgItemText(KR_IDC_BANK_WITHDRAWABLE, krbank::AmountText(funds[0].dWithdrawable).c_str());
    }
    // The rows belong to the caller and are freed on every path; deleting null does nothing.
    delete[] rows;
  }
  if (!held) {
    Message(kNoOptionAccount);
    return;
  }
  const uint64_t now = KRComBaseTool_GetTickMs();
  if (!m_withdrawPacer.Allow(now)) {
    Message("请不要过于频繁点击！");
    return;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKRStockReqFun0301 row = krbank::WithdrawableRow(common);
  // Only a request the pipe took starts the waiting time; after a failed one the user may click
  // again at once.
  if (KrServiceSend(m_hWnd, krbank::kFunWithdrawable, m_account.ServerId(), &row, sizeof row))
    m_withdrawPacer.Sent(now);
  else
    KrServiceLog(krbank::kLogModule, 3, "查询可取金额指令发送失败");
}

void CKRDialog_Exercise::OnWithdrawQuery() { QueryWithdrawable(); }

void CKRDialog_Exercise::EmptyPasswordEdits() {
  for (int id : {KR_IDC_BANK_FUNDPWD, KR_IDC_BANK_BANKPWD}) {
    CWnd* edit = GetDlgItem(id);
    if (!edit || !edit->m_hWnd) continue;
    edit->SetWindowText("");
    edit->SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
  }
}

// Expects the account to be bound by the caller. Without a chosen bank it returns false before
// reading the passwords, and the edits keep their text.
bool CKRDialog_Exercise::SendTransferRow(int operation, double amount) {
  const int bank = BankIndex();
  if (bank < 0) return false;
  bool sent = false;
  {
    SecretBlock s;
    ReadPassword(GetDlgItem(KR_IDC_BANK_BANKPWD), s.bank);
    ReadPassword(GetDlgItem(KR_IDC_BANK_FUNDPWD), s.fund);
    char common[krservice::kCommonSize];
    m_account.CommonBlock(common);
    krbank::FillTransferRow(s.row, common, m_banks[bank], operation, s.bank, s.fund, amount);
    sent = KrServiceSend(m_hWnd, krbank::kFunTransfer, m_account.ServerId(), &s.row, sizeof s.row);
    // Wiped by hand although the destructor does it too, because the probe must see the block
    // after the wipe and while it still exists.
    s.Wipe();
    if (g_wipeProbe) g_wipeProbe(&s, sizeof s);
  }
  // Runs whether or not the row was sent, so every retry needs the passwords typed again.
  EmptyPasswordEdits();
  return sent;
}

void CKRDialog_Exercise::OnSend() {
  UpdateData(TRUE);
  const int direction = Direction();
  if (BankIndex() < 0) return;
  // The balance query skips the amount and the required-password checks below; whatever the
  // password fields hold is sent along.
  if (direction == 2) {
    if (!Bind()) {
      Message(kNoOptionAccount);
      return;
    }
    if (SendTransferRow(krbank::kOpBalance, 0)) {
      KrServiceLog(krbank::kLogModule, 3, "查询银行余额发送成功");
    } else {
      KrServiceLog(krbank::kLogModule, 3, "查询银行余额指令发送失败!");
      Message("查询银行余额指令发送失败!");
    }
    return;
  }
  if (!Bind()) {
    Message(kNoOptionAccount);
    return;
  }
  CString text;
  m_editAmount.GetWindowText(text);
  // The amount as typed, whole: "1,000", "0.234" or "-1" is refused, never read as another amount.
  const long long cents = krservice::MoneyCents((LPCSTR)text);
  const double amount = krservice::MoneyOfCents(cents);
  // The check is made on whole cents, so no rounding of a double can affect it: "12.34" is 1234
  // cents and passes, "0" is 0 and is refused.
  if (cents <= 0) {
    Message("转账金额不正确,请重新输入！");
    m_editAmount.SetFocus();
    return;
  }
  if (m_bFundRequired && IsEmptyEdit(GetDlgItem(KR_IDC_BANK_FUNDPWD))) {
    Message("需要输入资金密码！");
    if (CWnd* w = GetDlgItem(KR_IDC_BANK_FUNDPWD)) w->SetFocus();
    return;
  }
  if (m_bBankRequired && IsEmptyEdit(GetDlgItem(KR_IDC_BANK_BANKPWD))) {
    Message("需要输入银行密码！");
    if (CWnd* w = GetDlgItem(KR_IDC_BANK_BANKPWD)) w->SetFocus();
    return;
  }
  if (!SendTransferRow(krbank::OperationOf(direction), amount)) {
    // Not sent: the amount stays for another try; the passwords are gone all the same.
    KrServiceLog(krbank::kLogModule, 3, "银衍转账指令发送失败!");
    Message("银衍转账指令发送失败!");
    return;
  }
  // The line is built from direction and amount alone, so no password can reach the log.
  KrServiceLog(krbank::kLogModule, 2, krbank::TransferLogLine(direction, amount).c_str());
  // Emptied after a successful send, so a second click does not repeat the same transfer.
  m_editAmount.SetWindowText("");
}

LRESULT CKRDialog_Exercise::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  const int server = m_account.ServerId();
  switch (head.funNo) {
    case krbank::kFunBanks: {
      if (head.result != 0) break;
      const int n = ans.Fetch(server, sizeof(CKROptionAnsFun0400));
      const CKROptionAnsFun0400* rows = ans.Rows<CKROptionAnsFun0400>();
      // The vector is replaced before the combo is filled from it, which keeps the two in step for
      // BankIndex. An answer without rows empties both.
      m_banks.assign(rows, rows + (rows ? n : 0));
      m_comboBank.ResetContent();
      for (const CKROptionAnsFun0400& b : m_banks) m_comboBank.AddString(krbank::BankEntry(b).c_str());
      if (!m_banks.empty()) {
        m_comboBank.SetCurSel(0);
        UpdateData(FALSE);
        // SetCurSel raises no change message, so the rights of the first bank are asked for here.
        QueryBankRight();
      }
      break;
    }
    case krbank::kFunBankRights: {
      if (head.result != 0) break;
      const int n = ans.Fetch(server, sizeof(CKROptionAnsFun0401));
      ApplyBankRight(ans.Rows<CKROptionAnsFun0401>(), n);
      break;
    }
    case krbank::kFunTransfer: {
      // Unlike the other answers, a failed one is not dropped: its result and error go into the
      // outcome, so the user learns that the transfer was refused.
      const int n = ans.Fetch(server, sizeof(CKROptionAnsFun0402));
      const krbank::TransferOutcome o = krbank::PlanTransferAnswer(head.result, head.error,
                                                                   ans.Rows<CKROptionAnsFun0402>(), n);
      // Released before the message box, which can stay open for long. The outcome is still used
      // afterwards, so it must own its texts and not point into the rows.
      ans.Release();
      for (const auto& l : o.logs) KrServiceLog(krbank::kLogModule, l.level, l.text.c_str());
      Message(o.box.c_str());
      break;
    }
    case krbank::kFunWithdrawable: {
      if (head.result != 0) break;
      const int n = ans.Fetch(server, sizeof(CKROptionAnsFun0310));
      const CKROptionAnsFun0310* rows = ans.Rows<CKROptionAnsFun0310>();
      // An answer without rows leaves the amount already on screen, such as the one from the kept
      // funds.
      if (rows && n > 0) SetDlgItemText(KR_IDC_BANK_WITHDRAWABLE, krbank::AmountText(rows[0].dWithdrawable).c_str());
      break;
    }
    default:
      break;
  }
  return 1;
}
