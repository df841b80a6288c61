// The exercise-cancel page (open exercise orders) and the cancel form.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "KrAccountStore.h"
#include "KrErrorLine.h"
#include "KrExerciseDesk.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"

namespace {
// Shows the open exercise orders in a grid and cancels the one picked through a form beside it.
// The page sends the open-order query, then fills the grid from the rows the trade data layer
// maintains, both right after the request and on an answer. A click in the grid returns as
// WM_KREX_PICK, and the page hands the form a copy of that order. The form sends the cancel, files
// the contract code under the send's result and finds it again by pack id when the answer comes. A
// timer keeps asking for the contract list, which supplies names, until it is loaded.
std::string FieldText(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The pipe's result for a pack id, as KR_SendRequest gives it back.
int PipeIdOf(int64_t packId) {
  // An id above 31 bits is cut to its low 31 bits with the lowest bit set, so the result is
  // positive and never zero: 0x80000004 becomes 5. The keys of m_sent are send results, so this
  // mapping must stay equal to the pipe's own.
  return packId <= 0x7FFFFFFF ? static_cast<int>(packId) : static_cast<int>((packId & 0x7FFFFFFF) | 1);
}
}  // namespace

// ---- the page

BEGIN_MESSAGE_MAP(CKRWnd_CancelExercise, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KREX_ORDER_REFRESH, OnRefresh)
  ON_MESSAGE(WM_KREX_PICK, OnPick)
END_MESSAGE_MAP()

CKRWnd_CancelExercise::CKRWnd_CancelExercise() : m_account(krservice::kOptionTradeType) {}

int CKRWnd_CancelExercise::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The form's dialog template lies in this module's resources, so the module state has to be
  // switched before m_form.Create looks for it.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_form.Create(KR_IDD_EXERCISE_CANCELFORM, this)) return -1;
  m_form.ShowWindow(SW_SHOW);
  // Each row gives a field's byte offset and size within CKROptionAnsFun0304, such as 16 bytes at
  // 92 for the contract code. A change to that struct's layout has to be carried over here by
  // hand.
  const krexercise::Column columns[] = {
      {"合约编码", 31006, 92, 16, 0, 100, 5, 0}, {"标的代码", 31006, 172, 24, 0, 120, 5, 0},
      {"合约性质", 31027, 108, 24, 0, 90, 5, 0}, {"委托数量", 31007, 352, 8, 0, 90, 3, 0},
      {"委托时间", 31001, 348, 4, 0, 90, 5, 0},  {"合同号", 31006, 260, 24, 0, 90, 5, 0},
  };
  const int n = krexercise::MakeHeads(m_heads, columns, sizeof columns / sizeof columns[0]);
  if (!m_grid.CreateGrid(this, KR_ID_EX_ORDER_GRID, 10, m_heads, n, sizeof(CKROptionAnsFun0304), 2)) return -1;
  // Runs last because ReqCancelData ends in Refresh, which needs the grid to show the rows already
  // kept.
  if (m_account.Rebind()) ReqCancelData();
  return 0;
}

void CKRWnd_CancelExercise::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before the children exist, hence the handle checks. The form keeps a fixed
  // width of 250 and the grid takes the rest: at cx = 900 it starts at 250 and is 650 wide.
  if (m_form.m_hWnd) m_form.SetWindowPos(nullptr, 0, 0, 250, cy, SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_grid.m_hWnd) m_grid.SetWindowPos(nullptr, 250, 0, cx - 250, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Without an account nothing is sent and the grid stays as it is. WM_KREX_ORDER_REFRESH runs this
// again at any later time.
void CKRWnd_CancelExercise::ReqCancelData() {
  if (!m_account.Hold()) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0303 row = krexercise::OpenOrderQueryRow(common);
  char* bytes = const_cast<char*>(reinterpret_cast<const char*>(&row));
  const int r = KR_SendRequest(m_hWnd, krexercise::kFunOpenOrders, krservice::kAnswerMessage, m_account.ServerId(),
                               bytes, 1, nullptr, 0, nullptr, 0);
  if (r < 0) {
    char line[256];
    // KR_ERROR_LINE_HEAD consumes the first two arguments, the method name and the line; the other
    // three fill the bracketed fields.
    std::snprintf(line, sizeof line, KR_ERROR_LINE_HEAD "请求可撤单数据失败![%d][%p][%d]",
                  "CKRWnd_CancelExercise::ReqCancelData", __LINE__, m_account.ServerId(), (void*)&row, 1);
    KrServiceLog(krexercise::kLogModule, 6, line);
    return;
  }
  // A kept query answers later only on a change: the rows kept now are shown at once.
  Refresh();
}

void CKRWnd_CancelExercise::Refresh() {
  m_rows.clear();
  char* rows = nullptr;
  int count = 0;
  // The rows are copied into m_rows before the buffer is freed. When the call fails or gives no
  // rows, m_rows stays empty and the grid is cleared below.
  if (KR_ZIVeravGetMaintianData(m_account.ServerId(), krexercise::kFunOpenOrders, rows, count, 0) == 0 && rows &&
      count > 0)
    m_rows.assign(reinterpret_cast<const CKROptionAnsFun0304*>(rows), reinterpret_cast<const CKROptionAnsFun0304*>(rows) + count);
  delete[] rows;
  // The filter returns how many rows it kept and resize cuts the vector to that count, so the kept
  // rows have to stand at the front of the array.
  m_rows.resize(krexercise::KeepExerciseOrders(m_rows.data(), static_cast<int>(m_rows.size())));
  if (!m_grid.m_hWnd) return;
  if (m_rows.empty())
    m_grid.SetGridCtrlData(nullptr, 0);
  else
    m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), static_cast<int>(m_rows.size()));
}

LRESULT CKRWnd_CancelExercise::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  // The answer serves only as a signal: its rows are not read here, Refresh takes them from the
  // maintained data. A failed answer leaves the rows on show untouched.
  if (!ans.TakeHead(wParam) || ans.Head().funNo != krexercise::kFunOpenOrders) return 1;
  if (ans.Head().result != 0) {
    if (!ans.Head().error.empty()) {
      char line[512];
      std::snprintf(line, sizeof line, KR_ERROR_LINE_HEAD "[%s]", "CKRWnd_CancelExercise::OnMsgKRTradeCenter",
                    __LINE__, ans.Head().error.c_str());
      KrServiceLog(krexercise::kLogModule, 6, line);
    }
    return 1;
  }
  Refresh();
  return 1;
}

LRESULT CKRWnd_CancelExercise::OnRefresh(WPARAM, LPARAM) {
  ReqCancelData();
  return 1;
}

LRESULT CKRWnd_CancelExercise::OnPick(WPARAM, LPARAM) {
  if (!m_grid.RememberedDataRow() || !m_form.m_hWnd) return 0;
  const char* record = m_grid.GetRecord(m_grid.RememberedRow());
  if (!record) return 0;
  CKROptionAnsFun0304 order;
  // The form gets an order of its own, so a later refresh of the grid cannot change which order
  // the trader is about to cancel.
  std::memcpy(&order, record, sizeof order);
  m_form.TakeOrder(order);
  return 0;
}

// ---- the form

BEGIN_MESSAGE_MAP(CKRDialog_CancelExercise, CDialogEx)
  ON_BN_CLICKED(KR_IDC_EXC_SEND, OnCancelExercise)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKRDialog_CancelExercise::CKRDialog_CancelExercise()
    : CDialogEx(KR_IDD_EXERCISE_CANCELFORM, nullptr), m_account(krservice::kOptionTradeType), m_bPicked(false), m_bTip(false) {
  std::memset(&m_picked, 0, sizeof m_picked);
}

BOOL CKRDialog_CancelExercise::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Read once, when the form is created; a changed setting takes effect with the next form.
  m_bTip = KrExerciseConfigInt("OrderSuccessTip", 0) != 0;
  SetTimer(KR_EX_TIMER_LOAD, 1000, nullptr);
  return TRUE;
}

BOOL CKRDialog_CancelExercise::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape would otherwise run the dialog's default OK or Cancel and close the form
  // embedded in the page.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_CancelExercise::Box(const char* text) { MessageBox(text, "提示", MB_OK); }

void CKRDialog_CancelExercise::QueryContracts() {
  // Showing the form, the timer and TakeOrder all come here; once the list is filled the call
  // costs nothing and sends nothing.
  if (!m_contracts.empty()) return;
  if (!m_account.Hold()) return;
  // The contract list the trade data layer keeps, when it keeps one; else the query.
  char* rows = nullptr;
  int count = 0;
  if (KR_GetAns(krexercise::kFunContracts, m_account.ServerId(), rows, count, 0, 0, 0) == 0 && rows && count > 0)
    m_contracts.assign(reinterpret_cast<const CKROptionAnsFun0122*>(rows),
                       reinterpret_cast<const CKROptionAnsFun0122*>(rows) + count);
  delete[] rows;
  if (!m_contracts.empty()) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0122 row = krexercise::ContractQueryRow(common);
  // This answer comes later through OnTradeAnswer. Until the list is filled, the timer repeats the
  // request each second.
  if (!KrServiceSend(m_hWnd, krexercise::kFunContracts, m_account.ServerId(), &row, sizeof row, KR_SERVICE_NO_ARRAYS))
    KrServiceLog(krexercise::kLogModule, 6, "合约查询发送失败");
}

void CKRDialog_CancelExercise::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialogEx::OnShowWindow(bShow, nStatus);
  if (bShow) QueryContracts();
}

void CKRDialog_CancelExercise::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_EX_TIMER_LOAD) {
    if (!m_contracts.empty())
      KillTimer(KR_EX_TIMER_LOAD);
    else
      QueryContracts();
  }
  CDialogEx::OnTimer(nIDEvent);
}

void CKRDialog_CancelExercise::TakeOrder(const CKROptionAnsFun0304& order) {
  m_picked = order;
  m_bPicked = true;
  const std::string code = FieldText(order.szContractCode, sizeof order.szContractCode);
  SetDlgItemText(KR_IDC_EXC_CONTRACT, code.c_str());
  if (!code.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(order.llOrderQty));
    SetDlgItemText(KR_IDC_EXC_QUANTITY, text);
  }
  // Can fill the list at once when the data layer keeps one, so the lookup below may succeed on
  // the very first pick.
  QueryContracts();
  for (const CKROptionAnsFun0122& c : m_contracts)
    if (std::strncmp(c.szContractCode, order.szContractCode, sizeof c.szContractCode) == 0) {
      SetDlgItemText(KR_IDC_EXC_TRADECODE, FieldText(c.szTradeCode, sizeof c.szTradeCode).c_str());
      SetDlgItemText(KR_IDC_EXC_NAME, FieldText(c.szContractName, sizeof c.szContractName).c_str());
      break;
    }
}

void CKRDialog_CancelExercise::ClearTexts() {
  for (int id : {KR_IDC_EXC_TRADECODE, KR_IDC_EXC_CONTRACT, KR_IDC_EXC_NAME, KR_IDC_EXC_QUANTITY}) SetDlgItemText(id, "");
}

void CKRDialog_CancelExercise::OnCancelExercise() {
  if (!m_account.Hold()) {
    Box("没有登录期权账号，无法进行操作！");
    return;
  }
  const std::string code = FieldText(m_picked.szContractCode, sizeof m_picked.szContractCode);
  // The flag alone is not enough: an order picked with an empty contract code is turned away as
  // well.
  if (!m_bPicked || code.empty()) {
    Box("请选择撤单合约！");
    ClearTexts();
    return;
  }
  const char* holder = m_account.HolderRow(m_picked.nMarket);
  if (!holder) {
    Box("股东代码获取失败!");
    return;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0201 row = krexercise::CancelRow(common, m_picked, holder);
  char* bytes = const_cast<char*>(reinterpret_cast<const char*>(&row));
  const int r = KR_SendRequest(m_hWnd, krexercise::kFunCancel, krservice::kAnswerMessage, m_account.ServerId(), bytes, 1,
                               nullptr, 0, nullptr, 0);
  if (!krservice::Sent(r)) {
    KrServiceLog(krexercise::kLogModule, 6, "撤消行权指令发送失败!");
    Box("撤消行权指令发送失败!");
    return;
  }
  // Stored before the box at the end, because a message box keeps dispatching messages and the
  // answer may arrive while it is open. OnTradeAnswer would then not find the cancel.
  m_sent[r] = code;
  char line[256];
  std::snprintf(line, sizeof line, "撤消行权 期权编码:%s 委托数量：%d", code.c_str(), static_cast<int>(m_picked.llOrderQty));
  KrServiceLog(krexercise::kLogModule, 2, line);
  // Forgetting the order makes a second click ask for a new pick instead of sending the same
  // cancel twice. The code was copied above, so the last box can still name it.
  std::memset(&m_picked, 0, sizeof m_picked);
  m_bPicked = false;
  ClearTexts();
  std::snprintf(line, sizeof line, "合约编码[%s]撤消行权指令已发送", code.c_str());
  Box(line);
}

LRESULT CKRDialog_CancelExercise::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.funNo == krexercise::kFunContracts && head.result == 0) {
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0122));
    const CKROptionAnsFun0122* rows = ans.Rows<CKROptionAnsFun0122>();
    if (rows && n > 0) m_contracts.assign(rows, rows + n);
    return 1;
  }
  if (head.funNo == krexercise::kFunCancel) {
    const auto it = m_sent.find(PipeIdOf(head.packId));
    if (it == m_sent.end()) return 1;  // not a cancel of this form
    const std::string code = it->second;
    // Removed before any box opens, so one send is reported at most once.
    m_sent.erase(it);
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0201));
    const std::vector<krexercise::AnswerLine> lines =
        krexercise::CancelAnswerLines(code, head.result, head.error, ans.Rows<CKROptionAnsFun0201>(), n);
    // The lines hold all that the boxes need and are built before the release, since head refers
    // into ans. Nothing of the answer is then held while the trader reads.
    ans.Release();
    for (const krexercise::AnswerLine& l : lines) {
      KrServiceLog(krexercise::kLogModule, l.level, l.log.c_str());
      // A refusal (the exercise filled or cancelled meanwhile) reaches the trader whatever the setting; the
      // success tip stays optional.
      if (m_bTip || l.level != 2) Box(l.box.c_str());
    }
  }
  return 1;
}
