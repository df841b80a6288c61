// The automatic exercise page: the form, the agreement list with its bar, and the page holding both lists.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrAccountStore.h"
#include "KrErrorLine.h"
#include "KrExerciseDesk.h"
#include "KrQuoteStore.h"
#include "KrSymbolPicker.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "KrQueryKitCore.h"

namespace {

// One colour serves the dialog brush, the painted backgrounds and the tab strip, so the form and
// the strip beside it show no seam.
const COLORREF kAxFormBack = RGB(235, 235, 235);

// Record fields are fixed-width arrays that may be filled to the last byte with no closing zero,
// so the scan stops at n. A 4-byte field holding "AB\0\0" gives "AB", and one holding "ABCD" gives
// all four characters.
std::string AxField(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// Callers here pass level 6 for failures and 2 for orders that went out.
void AxLog(int level, const std::string& text) { KrServiceLog(krexercise::kLogModule, level, text.c_str()); }

std::string AxFailureLine(const char* caller, int line, const char* what) {
  return KrErrorLine(caller, line, what ? what : "");
}

std::string AxNoHolderLine(const char* caller, int line, const std::string& contract, int market) {
  return KrErrorLine(caller, line, "获取股东代码失败!" + contract + "," + std::to_string(market));
}

// add picks the verb. A delete that came back with -1 reads "删除自动行权指令发送失败!返回[-1]".
std::string AxSendFailureLine(const char* caller, int line, bool add, int result) {
  return KrErrorLine(caller, line,
                     std::string(add ? "添加" : "删除") + "自动行权指令发送失败!返回[" + std::to_string(result) + "]");
}

// Whether trading may go on: the trade server's link must be up. Tells why not over owner.
bool AxTradeLinkUp(CWnd* owner, int server) {
  int state = 0;
  // A failed query and a link that is down are told apart because the advice differs, but both
  // block trading.
  if (KR_ZIVeravGetServerState(server, state) == -1) {
    owner->MessageBox("获取交易服务器连接状态失败,不允许进行任何交易相关操作!\n请确认网络是否连接", "提示",
                      MB_OK | MB_ICONWARNING);
    return false;
  }
  if (!krquery::ServerLinked(state)) {
    owner->MessageBox("尚未连接交易服务器,不允许进行任何交易相关操作!", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  return true;
}

// One row sent as function funNo with count and size arrays of length 5; the pipe's result.
int AxSendRow(HWND wnd, int funNo, int server, const void* row, int size) {
  // Only the first slot of each array is used: one row of size bytes. Callers read the result
  // differently: adds and deletes take anything below 1 as a failure, the list query only values
  // below 0.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {size, 0, 0, 0, 0};
  return KR_SendRequest(wnd, funNo, krservice::kAnswerMessage, server,
                        const_cast<char*>(static_cast<const char*>(row)), 1, counts, 5, sizes, 5);
}

// Paints a window's client area in the form colour through a memory DC.
void AxPaintBack(CWnd* w) {
  // CPaintDC must be made even for a plain fill, since it validates the client area and ends the
  // WM_PAINT. The memory DC is declared after it and so is destroyed first, while the window's DC
  // still exists.
  CPaintDC dc(w);
  CKR_MemDC mem(&dc);
  mem.FillSolidRect(mem.GetRect(), kAxFormBack);
}

// Fetches one market table as a vector of T. Nothing checks that T is the record layout of kind,
// so each call has to pair them correctly. A handle of 0 or less, a non-zero status, a null buffer
// or a count of 0 all give an empty vector, which callers take as "not loaded yet".
template <typename T>
std::vector<T> AxMarketList(int handle, int kind) {
  std::vector<T> out;
  if (handle <= 0) return out;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows &&
      count > 0)
    out.assign(reinterpret_cast<const T*>(rows), reinterpret_cast<const T*>(rows) + count);
  // The buffer is ours to free once the rows are copied. This also runs after a failed call, where
  // deleting a null pointer does nothing.
  delete[] rows;
  return out;
}

}  // namespace

// ---- the form

BEGIN_MESSAGE_MAP(CKR_AutoExerciseDlg, CDialogEx)
  ON_BN_CLICKED(KR_IDC_AX_CHANGE, OnChange)
  ON_BN_CLICKED(KR_IDC_AX_SEND, OnSend)
  ON_BN_CLICKED(KR_IDC_AX_RESET, OnResetButton)
  ON_BN_CLICKED(KR_IDC_AX_MODE_ON, OnModeOn)
  ON_BN_CLICKED(KR_IDC_AX_MODE_OFF, OnModeOff)
  ON_CBN_SELCHANGE(KR_IDC_AX_STRATEGY, OnStrategyChange)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
END_MESSAGE_MAP()

CKR_AutoExerciseDlg::CKR_AutoExerciseDlg()
    : CDialogEx(KR_IDD_AUTOEX_FORM, nullptr), m_account(krservice::kOptionTradeType) {}

CKR_AutoExerciseDlg::~CKR_AutoExerciseDlg() = default;

// Only the four text fields are exchanged. UpdateData(TRUE) reads them from the controls and
// UpdateData(FALSE) writes them back, so code that sets a member must call the latter to show it.
// The strategy is kept in step by its own handler.
void CKR_AutoExerciseDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, KR_IDC_AX_TRADECODE, m_strTradeCode);
  DDX_Text(pDX, KR_IDC_AX_CONTRACT, m_strContract);
  DDX_Text(pDX, KR_IDC_AX_NAME, m_strName);
  DDX_Text(pDX, KR_IDC_AX_AGREEMENT, m_strAgreement);
}

BOOL CKR_AutoExerciseDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Keeps the background fill in OnPaint from drawing over the child controls.
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_brush.CreateSolidBrush(kAxFormBack);
  m_btnChange.SubclassDlgItem(KR_IDC_AX_CHANGE, this);
  m_btnChange.m_nTextForm = KR_PNGTEXT_SONG13;
  m_btnChange.LoadImageFile(L".\\config\\icon\\tb1-002.png");
  m_btnChange.m_strCaption = "换";
  m_btnChange.SetWindowText("换");
  m_combo.SubclassDlgItem(KR_IDC_AX_STRATEGY, this);
  m_combo.AddString(krautoex::StrategyText(1));
  m_combo.SetCurSel(0);
  // The strategy number is the combo index plus one, so index 0, selected above, is strategy 1.
  m_nStrategy = 1;
  CheckRadioButton(KR_IDC_AX_MODE_ON, KR_IDC_AX_MODE_OFF, KR_IDC_AX_MODE_ON);
  // Mode 0 makes OnSend add an agreement and any other value makes it delete one. It has to agree
  // with the radio button checked just above.
  m_nMode = 0;
  // Governs only the message boxes for answers; the log lines are written either way.
  m_bTip = KrExerciseConfigInt("OrderSuccessTip", 0) != 0;
  m_account.Bind();
  // Failing to bind here does not stop the dialog: the timer started below tries again every 500
  // ms.
  if (m_markets.Bind()) LoadLists();
  SetTimer(KR_EX_TIMER_BIND, 500, nullptr);
  return TRUE;
}

// Enter and Escape are swallowed because a dialog would turn them into OK and Cancel, whose
// default handling closes it. This form is a pane inside the page and has to stay.
BOOL CKR_AutoExerciseDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

// Each list is fetched only while it is empty. A failed fetch is therefore retried on the next
// call, and a filled list is kept as it is, which makes the repeated calls from the timer cheap.
void CKR_AutoExerciseDlg::LoadLists() {
  if (m_basics.empty()) m_basics = AxMarketList<KRMD_struOptionBasicInfo>(m_markets.option, 1032);
  if (m_codes.empty()) m_codes = AxMarketList<CKRDCM_struOptionMarketCode>(m_markets.option, 1012);
}

void CKR_AutoExerciseDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == KR_EX_TIMER_BIND) {
    // Every tick while shown: the servers found are watched for their end as well.
    if (IsWindowVisible()) {
      m_account.Hold();
      m_markets.Renew();
      if (m_markets.option > 0) LoadLists();
    }
  }
  CDialogEx::OnTimer(nIDEvent);
}

void CKR_AutoExerciseDlg::OnPaint() { AxPaintBack(this); }

// The base class runs first and its brush is kept for whatever is not matched below. m_brush is a
// member because the brush must outlive this call: Windows paints with the handle after it
// returns.
HBRUSH CKR_AutoExerciseDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (nCtlColor == CTLCOLOR_DLG) return (HBRUSH)m_brush.GetSafeHandle();
  // Controls with ids 1014 to 1021 get the form colour behind transparent text. A label added
  // outside that range would keep the default background.
  if (id >= 1014 && id <= 1021) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)m_brush.GetSafeHandle();
  }
  return brush;
}

// Looks the key up among the basic records, by trade code or by option code, then finds that
// contract's market in the code list. The members are written only after both succeed, so a
// failure leaves the form's earlier contract whole. An unknown key fails without a word, a missing
// market shows a box, and FillFromList relies on that difference. The controls are not updated
// here; callers do that.
bool CKR_AutoExerciseDlg::TakeContract(const std::string& key, bool byTradeCode) {
  // The user may be quicker than the first timer tick, so the lists are loaded on demand.
  if (m_basics.empty()) {
    if (m_markets.option <= 0) m_markets.Bind();
    LoadLists();
  }
  const KRMD_struOptionBasicInfo* found = nullptr;
  for (const KRMD_struOptionBasicInfo& b : m_basics) {
    const std::string k = byTradeCode ? AxField(b.szTradeCode, sizeof b.szTradeCode) : AxField(b.szOptionCode, sizeof b.szOptionCode);
    // An empty key must not match a record whose own code is blank.
    if (!key.empty() && k == key) {
      found = &b;
      break;
    }
  }
  if (!found) return false;
  const std::string code = AxField(found->szOptionCode, sizeof found->szOptionCode);
  int market = -1;
  // Loading here leaves found valid: m_basics is refilled only when empty, and it holds at least
  // the record found.
  if (m_codes.empty()) LoadLists();
  for (const CKRDCM_struOptionMarketCode& c : m_codes)
    if (AxField(c.szOptionCode, sizeof c.szOptionCode) == code) {
      // A negative market has two causes. A code that cannot be converted is logged with its raw
      // value, while a contract absent from the list just leaves the initial -1. Both end in the
      // same box.
      market = krautoex::TakenMarket(c.nMarket);
      if (market < 0) AxLog(6, krautoex::ConversionFailureLog(c.nMarket, __LINE__));
      break;
    }
  // A contract the code list does not hold has no market to trade in.
  if (market < 0) {
    MessageBox("市场类型错误", "提示", MB_OK | MB_ICONWARNING);
    return false;
  }
  m_nMarket = market;
  m_strContract = code.c_str();
  m_strTradeCode = AxField(found->szTradeCode, sizeof found->szTradeCode).c_str();
  m_strName = AxField(found->szContractName, sizeof found->szContractName).c_str();
  if (found->cCallOrPut == 'C' || found->cCallOrPut == 'P') m_cOptionType = found->cCallOrPut;
  return true;
}

// The picker hands back a trade code, hence the lookup by trade code. Cancelling it, or a failed
// lookup, leaves the form as it was.
void CKR_AutoExerciseDlg::OnChange() {
  CString code, name;
  if (!krexercise::ChooseContract(this, m_btnChange, code, name)) return;
  const std::string trade((LPCSTR)code);
  if (!TakeContract(trade, true)) return;
  if (!name.IsEmpty()) m_strName = name;
  // An agreement number left from the previous contract would make OnSend refuse to add this one,
  // or delete with a number that is not its own.
  m_strAgreement.Empty();
  m_strAccountText.clear();
  UpdateData(FALSE);
}

// Fills the form from a row of either list. A row with an agreement readies the form for a delete;
// the positions list passes empty texts and a strategy of -1, which readies it for an add.
void CKR_AutoExerciseDlg::FillFromList(const std::string& contract, const std::string& agreement,
                                       const std::string& accountText, int strategyType) {
  if (contract.empty()) return;
  if (!TakeContract(contract, false)) {
    // TakeContract has already shown a box if the market was the trouble. Searching again tells
    // the two failures apart, so the user sees one message and not two.
    if (m_basics.end() == std::find_if(m_basics.begin(), m_basics.end(), [&](const KRMD_struOptionBasicInfo& b) {
          return AxField(b.szOptionCode, sizeof b.szOptionCode) == contract;
        })) {
      char text[256];
      std::snprintf(text, sizeof text, "在基本信息中找不到该合约[%s]的相关信息,禁止交易", contract.c_str());
      MessageBox(text, "提示", MB_OK | MB_ICONERROR);
    }
    return;
  }
  m_strAgreement = agreement.c_str();
  m_strAccountText = accountText;
  // Values outside 1 to 4, such as the -1 from TakePosition, leave the chosen strategy alone.
  if (strategyType >= 1 && strategyType <= 4) {
    m_combo.SetCurSel(strategyType - 1);
    m_nStrategy = strategyType;
  }
  UpdateData(FALSE);
}

void CKR_AutoExerciseDlg::OnStrategyChange() {
  const int at = m_combo.GetCurSel();
  // With nothing selected the index is -1, and the last strategy stands.
  if (at >= 0 && at <= 3) m_nStrategy = at + 1;
}

// Empties what OnSend requires, so the same order cannot go out twice by a second click; a
// contract must be taken again first. Mode and strategy stay as chosen.
void CKR_AutoExerciseDlg::Reset() {
  m_strTradeCode.Empty();
  m_strName.Empty();
  m_strContract.Empty();
  m_strAgreement.Empty();
  UpdateData(FALSE);
}

// The order of checks is form, account, server link, then the row and its question. Each step
// returns on failure, so nothing is asked or sent unless the ones before it passed.
void CKR_AutoExerciseDlg::OnSend() {
  UpdateData(TRUE);
  if (m_strTradeCode.IsEmpty() || m_strName.IsEmpty() || m_strContract.IsEmpty()) {
    MessageBox("请选择合约进行自动行权交易", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  if (!m_account.Hold()) return;
  if (!AxTradeLinkUp(this, m_account.ServerId())) return;
  const std::string code((LPCSTR)m_strContract), name((LPCSTR)m_strName), number((LPCSTR)m_strAgreement);
  const int strategy = m_nStrategy;
  // Each row is made from the form before its question: the answer sends exactly that row, whatever the list
  // or "换" put into the form while the question was open.
  if (m_nMode == 0) {
    // An agreement number in the form means the contract already has an agreement, so adding is
    // refused. The delete branch below needs that same number and refuses without it.
    if (!number.empty()) {
      MessageBox(krautoex::AlreadyText(code, name).c_str(), "提示", MB_OK | MB_ICONWARNING);
      return;
    }
    CKROptionReqFun0500 row;
    if (!PrepareAdd(&row)) return;
    if (MessageBox(krautoex::AddQuestion(code, name, strategy).c_str(), "添加自动行权", MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
      AddAutoExercise(row);
    return;
  }
  if (number.empty()) {
    MessageBox("关闭自动行权功能需选入有协议编码的合约", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  CKROptionReqFun0501 row;
  if (!PrepareDelete(&row)) return;
  if (MessageBox(krautoex::DeleteQuestion(code, name, number, strategy).c_str(), "删除自动行权",
                 MB_YESNO | MB_ICONQUESTION) == IDYES)
    DeleteAutoExercise(row);
}

// Copies the form into f and looks up the shareholder row for its market. A missing row is logged
// under the caller's name and line, so the log points to the order being prepared and not to this
// helper.
bool CKR_AutoExerciseDlg::FormRow(krautoex::FormContract& f, const char** holder, const char* caller, int line) {
  f.market = m_nMarket;
  f.contract = (LPCSTR)m_strContract;
  f.agreement = (LPCSTR)m_strAgreement;
  f.accountText = m_strAccountText;
  f.optionKind = krautoex::OptionKindCode(m_cOptionType);
  f.strategyType = m_nStrategy;
  *holder = m_account.HolderRow(m_nMarket);
  if (!*holder) AxLog(6, AxNoHolderLine(caller, line, f.contract, f.market));
  return *holder != nullptr;
}

// Builds the add row without sending it. A bad option kind is tested first and logs one line; a
// missing shareholder row logs two, one from FormRow and one here. The user sees no box in either
// case.
bool CKR_AutoExerciseDlg::PrepareAdd(CKROptionReqFun0500* row) {
  const char* caller = "CKR_AutoExerciseDlg::AddAutoExercise";
  krautoex::FormContract f;
  const char* holder = nullptr;
  if (krautoex::OptionKindCode(m_cOptionType) < 0 ||
      !FormRow(f, &holder, "CKR_AutoExerciseDlg::PrepareData0500Single", __LINE__)) {
    AxLog(6, AxFailureLine(caller, __LINE__, "添加自动行权封装数据失败"));
    return false;
  }
  char common[krservice::kCommonSize], ref[24];
  m_account.CommonBlock(common);
  // The reference is made before the question is asked, so answering No discards it.
  m_refs.MakeOrderRef(ref);
  *row = krautoex::AddRow(common, f, holder, ref);
  return true;
}

// A result below 1 means the order did not go out, and the form keeps its values for another try.
// Success here means only that it was sent; the outcome comes later to OnTradeAnswer.
void CKR_AutoExerciseDlg::AddAutoExercise(const CKROptionReqFun0500& row) {
  const int r = AxSendRow(m_hWnd, krautoex::kFunAdd, m_account.ServerId(), &row, sizeof row);
  if (r < 1) {
    AxLog(6, AxSendFailureLine("CKR_AutoExerciseDlg::AddAutoExercise", __LINE__, true, r));
    return;
  }
  AxLog(2, krautoex::AddSentLog(row));
  Reset();
}

// Works as PrepareAdd does, but with no order reference: the row carries the form's agreement
// number through f.
bool CKR_AutoExerciseDlg::PrepareDelete(CKROptionReqFun0501* row) {
  const char* caller = "CKR_AutoExerciseDlg::DeleteAutoExercise";
  krautoex::FormContract f;
  const char* holder = nullptr;
  if (krautoex::OptionKindCode(m_cOptionType) < 0 ||
      !FormRow(f, &holder, "CKR_AutoExerciseDlg::PrepareData0502Single", __LINE__)) {
    AxLog(6, AxFailureLine(caller, __LINE__, "删除自动行权数据准备失败!"));
    return false;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  *row = krautoex::DeleteRow(common, f, holder);
  return true;
}

void CKR_AutoExerciseDlg::DeleteAutoExercise(const CKROptionReqFun0501& row) {
  const int r = AxSendRow(m_hWnd, krautoex::kFunDelete, m_account.ServerId(), &row, sizeof row);
  if (r < 1) {
    AxLog(6, AxSendFailureLine("CKR_AutoExerciseDlg::DeleteAutoExercise", __LINE__, false, r));
    return;
  }
  AxLog(2, krautoex::DeleteSentLog(row));
  Reset();
}

// Handles answers to the form's own adds and deletes and ignores other functions. The rows are
// turned into text lines first, and only then logged and shown.
LRESULT CKR_AutoExerciseDlg::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const int fun = ans.Head().funNo;
  std::vector<krexercise::AnswerLine> lines;
  if (fun == krautoex::kFunAdd) {
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0500));
    lines = krautoex::AddAnswerLines(ans.Rows<CKROptionAnsFun0500>(), n);
  } else if (fun == krautoex::kFunDelete) {
    // A delete goes out as a CKROptionReqFun0501 row, but its answer is read as
    // CKROptionAnsFun0502. The size fetched and the type passed to Rows must name the same struct.
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0502));
    lines = krautoex::DeleteAnswerLines(ans.Rows<CKROptionAnsFun0502>(), n);
  } else {
    return 1;
  }
  // The answer is let go before the boxes open, since a box runs its own message loop and may stay
  // up for long. lines holds its own copies of the text.
  ans.Release();
  for (const krexercise::AnswerLine& l : lines) {
    AxLog(l.level, l.log);
    if (m_bTip) MessageBox(l.box.c_str(), "提示", MB_OK);
  }
  return 1;
}

// ---- the bar

BEGIN_MESSAGE_MAP(CKR_RefleshDlg, CDialogEx)
  ON_BN_CLICKED(KR_IDC_AX_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CKR_RefleshDlg::CKR_RefleshDlg() : CDialogEx(KR_IDD_AUTOEX_BAR, nullptr) {}

void CKR_RefleshDlg::OnRefresh() {
  // Posted and not sent, so the button's click handling finishes before the list starts its
  // request.
  if (CWnd* owner = GetParent()) owner->PostMessage(WM_KREX_AUTO_REFRESH, 0, 0);
}

// ---- the agreement list

BEGIN_MESSAGE_MAP(CKR_AutoExerciseQuery, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgKRTradeCenter)
  ON_MESSAGE(WM_KREX_AUTO_REFRESH, OnRefresh)
  ON_MESSAGE(WM_KREX_AUTO_CANCEL, OnMsgCancelAutoExercise)
  ON_MESSAGE(WM_KREX_CLICK, OnMsgCancelAutoExercise)
  ON_MESSAGE(WM_KREX_PICK, OnPick)
END_MESSAGE_MAP()

CKR_AutoExerciseQuery::CKR_AutoExerciseQuery() : m_account(krservice::kOptionTradeType) {}

// Returning -1 makes the window's creation fail, which the page's own OnCreate passes on in turn.
int CKR_AutoExerciseQuery::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Switches MFC to this module's state, so the dialog template below is looked up in this
  // module's resources.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_bar.Create(KR_IDD_AUTOEX_BAR, this)) return -1;
  m_bar.ShowWindow(SW_SHOW);
  // The first column has no heading because Show puts the cancel cells there.
  const krexercise::Column columns[] = {
      {"", 31010, 0, 0, 0, 30, 0, 5},
      {"合约编码", 31006, 92, 16, 0, 80, 0, 5},
      {"合约名称", 31006, 132, 40, 0, 160, 0, 5},
      {"行权策略", 31028, 273, 4, 0, 140, 0, 1},
      {"行权策略值", 31004, 277, 8, 4, 100, 0, 2},
      {"协议编号", 31006, 212, 24, 0, 80, 0, 5},
      {"行权日期", 31002, 293, 4, 0, 80, 0, 1},
  };
  const int n = krexercise::MakeHeads(m_heads, columns, sizeof columns / sizeof columns[0]);
  // The grid is told the size of one record and gets raw records from m_rows, so the columns above
  // have to follow any change in CKROptionAnsFun0503.
  if (!m_grid.CreateGrid(this, KR_ID_AX_GRID, 8, m_heads, n, sizeof(CKROptionAnsFun0503), 3)) return -1;
  m_grid.ModifyStyle(0, WS_CLIPCHILDREN);
  // The first query goes out only if the account binds at once; otherwise the list waits for a
  // refresh message.
  if (m_account.Rebind()) ReqAutoExerciseData();
  return 0;
}

// The bar takes the bottom 30 pixels and the grid the rest: at a height of 300 the grid is 270
// high and the bar starts at 270. Below 30 the grid shrinks to nothing and does not go negative.
// Sizing can arrive before the children exist, hence the handle tests.
void CKR_AutoExerciseQuery::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_grid.m_hWnd) m_grid.SetWindowPos(nullptr, 0, 0, cx, std::max(0, cy - 30), SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_bar.m_hWnd) m_bar.SetWindowPos(nullptr, 0, std::max(0, cy - 30), cx, 30, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CKR_AutoExerciseQuery::OnPaint() { AxPaintBack(this); }

// Only sends the query. The rows arrive later in OnMsgKRTradeCenter, so the list on screen does
// not change here.
void CKR_AutoExerciseQuery::ReqAutoExerciseData() {
  if (!m_account.Hold()) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0503 row = krautoex::ListRow(common);
  const int r = AxSendRow(m_hWnd, krautoex::kFunList, m_account.ServerId(), &row, sizeof row);
  if (r < 0) {
    char what[160];
    std::snprintf(what, sizeof what, "请求自动行权查询数据失败![%d][%p][%d]", m_account.ServerId(), (void*)&row, 1);
    AxLog(6, AxFailureLine("CKR_AutoExerciseQuery::ReqAutoExerciseData", __LINE__, what));
  }
}

void CKR_AutoExerciseQuery::Show() {
  if (!m_grid.m_hWnd) return;
  if (m_rows.empty()) {
    m_grid.SetGridCtrlData(nullptr, 0);
  } else {
    m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), static_cast<int>(m_rows.size()));
    // Starts below the fixed heading rows. The cell type is set anew each time the grid is given
    // rows, so that new rows get their cancel cell too.
    for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r)
      m_grid.SetCellType(r, 0, RUNTIME_CLASS(krexercise::CKRCancelGridCell));
  }
  m_grid.Invalidate();
}

// Takes the answers to this window's own requests. A delete answer is reported and followed by a
// new query, and that query's answer replaces m_rows and redraws the grid.
LRESULT CKR_AutoExerciseQuery::OnMsgKRTradeCenter(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.funNo == krautoex::kFunDelete) {
    // The answer of a delete sent from the list: reported as the form reports its own, then the list again.
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0502));
    const auto lines = krautoex::DeleteAnswerLines(ans.Rows<CKROptionAnsFun0502>(), n);
    ans.Release();
    for (const krexercise::AnswerLine& l : lines) {
      AxLog(l.level, l.log);
      MessageBox(l.box.c_str(), "提示", MB_OK);
    }
    // Asked for whether the delete succeeded or not, so the list shows what the server holds.
    ReqAutoExerciseData();
    return 1;
  }
  if (head.funNo != krautoex::kFunList) return 1;
  // An error answer leaves the old rows on screen, unlike a failed fetch further down, and is
  // logged only if it carries a text.
  if (head.result != 0) {
    if (!head.error.empty())
      AxLog(6, AxFailureLine("CKR_AutoExerciseQuery::OnMsgKRTradeCenter", __LINE__, ("[" + head.error + "]").c_str()));
    return 1;
  }
  const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0503));
  const CKROptionAnsFun0503* rows = ans.Rows<CKROptionAnsFun0503>();
  if (rows && n > 0)
    m_rows.assign(rows, rows + n);
  else
    m_rows.clear();  // a failed fetch empties the list rather than keep old rows
  // The rows were copied into m_rows above, so the answer's buffer is no longer needed.
  ans.Release();
  Show();
  return 1;
}

LRESULT CKR_AutoExerciseQuery::OnRefresh(WPARAM, LPARAM) {
  ReqAutoExerciseData();
  return 1;
}

// Gives the row the grid last remembered, or null if that is no data row or has a blank contract
// code. The pointer leads into the grid's record, so both callers copy the row before doing
// anything that may refresh the list.
const CKROptionAnsFun0503* CKR_AutoExerciseQuery::RememberedRow() {
  if (!m_grid.RememberedDataRow()) return nullptr;
  const auto* row = reinterpret_cast<const CKROptionAnsFun0503*>(m_grid.GetRecord(m_grid.RememberedRow()));
  if (!row || AxField(row->szContractCode, sizeof row->szContractCode).empty()) return nullptr;
  return row;
}

LRESULT CKR_AutoExerciseQuery::OnPick(WPARAM, LPARAM) {
  const CKROptionAnsFun0503* row = RememberedRow();
  // Looks only among windows with a lasting MFC object, and the cast then rejects any other class.
  // A form that is gone gives null, and the pick is dropped.
  auto* form = dynamic_cast<CKR_AutoExerciseDlg*>(CWnd::FromHandlePermanent(m_hForm));
  if (!row || !form) return 0;
  // FillFromList may open a box, during which a new answer can replace the rows.
  const CKROptionAnsFun0503 a = *row;
  form->FillFromList(AxField(a.szContractCode, sizeof a.szContractCode), AxField(a.szAgreementNo, sizeof a.szAgreementNo),
                     AxField(a.szSeat, sizeof a.szSeat), a.nStrategyType);
  return 0;
}

// Deletes the remembered agreement straight from the list, without passing through the form. It
// serves both the cancel message and a click from the grid.
LRESULT CKR_AutoExerciseQuery::OnMsgCancelAutoExercise(WPARAM, LPARAM) {
  const CKROptionAnsFun0503* picked = RememberedRow();
  if (!picked) return 0;
  const CKROptionAnsFun0503 a = *picked;  // the list may be refreshed while the question is open
  if (!m_account.Hold()) return 0;
  if (!AxTradeLinkUp(this, m_account.ServerId())) return 0;
  if (MessageBox(krautoex::ListDeleteQuestion(a).c_str(), "删除自动行权", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  const char* caller = "CKR_AutoExerciseQuery::PrepareData0502";
  // Tested after the question because the account may have changed while the box was open.
  if (m_account.Index() < 0) {
    AxLog(6, AxFailureLine(caller, __LINE__, "删除自动行权封装数据失败!"));
    return 0;
  }
  const char* holder = m_account.HolderRow(a.nMarket);
  if (!holder) {
    // Without the market's shareholder row the delete would go out without its contract and agreement.
    AxLog(6, AxNoHolderLine(caller, __LINE__, AxField(a.szContractCode, sizeof a.szContractCode), a.nMarket));
    MessageBox("股东代码获取失败!", "提示", MB_OK | MB_ICONWARNING);
    return 0;
  }
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0501 row = krautoex::DeleteRowOf(common, a, holder);
  const int r = AxSendRow(m_hWnd, krautoex::kFunDelete, m_account.ServerId(), &row, sizeof row);
  if (r < 1) {
    AxLog(6, AxSendFailureLine("CKR_AutoExerciseQuery::OnMsgCancelAutoExercise", __LINE__, false, r));
    return 0;
  }
  // The row is not taken off the list here. The answer to the delete triggers a new query, which
  // does that.
  AxLog(2, krautoex::DeleteSentLog(row));
  return 0;
}

// ---- the page

BEGIN_MESSAGE_MAP(CKR_AutoExerciseDesk, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CKR_AutoExerciseDesk::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The form comes first because both lists are tied to it: the agreement list by window handle,
  // the positions list by pointer.
  if (!m_form.Create(KR_IDD_AUTOEX_FORM, this)) return -1;
  m_form.ShowWindow(SW_SHOW);
  if (!m_tab.Create(CRect(0, 0, 0, 0), this)) return -1;
  m_tab.SetDlgCtrlID(KR_ID_AX_STRIP);
  m_tab.SetStyle(KR_TAB_TOP);
  m_tab.SetTopTabLook(KR_TOPTAB_WIDE);
  m_tab.SetStripFill(kAxFormBack);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  if (!m_list.Create(cls, "自动行权", style, CRect(0, 0, 400, 300), &m_tab, KR_ID_AX_LIST)) return -1;
  m_list.SetFormWnd(m_form.m_hWnd);
  if (!m_positions.Create(cls, "持仓", style, CRect(0, 0, 400, 300), &m_tab, KR_ID_AX_POSITIONS)) return -1;
  // The handler gets the form as an untyped pointer, and TakePosition casts it back to
  // CKR_AutoExerciseDlg. Passing another type here would compile and then fail at run time.
  m_positions.SetPickHandler(&CKR_AutoExerciseDesk::TakePosition, &m_form);
  m_label.Create("双击合约自动填单", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 18), &m_tab, KR_ID_AX_LABEL);
  m_label.SetTextColor(RGB(255, 0, 0));
  m_label.SetFontName("宋体");
  m_label.SetFontSize(15);
  m_tab.AddPage(&m_list, "自动行权");
  m_tab.AddPage(&m_positions, "持仓");
  m_tab.SetActivePage(0);
  m_tab.Relayout();
  return 0;
}

// A position carries no agreement or strategy, so empty texts and -1 are passed: the number is
// cleared and the strategy stays. The handle test drops picks made while the form has no window.
void CKR_AutoExerciseDesk::TakePosition(void* owner, const CKROptionAnsFun0302& row) {
  auto* form = static_cast<CKR_AutoExerciseDlg*>(owner);
  if (form && form->m_hWnd) form->FillFromList(AxField(row.szContractCode, sizeof row.szContractCode), "", "", -1);
}

// The form keeps a fixed 250 pixels on the left and the tabs take the rest, with the label at
// their right end. At a width of 900 the tabs are 650 wide and a 100-pixel label sits at 550
// within them.
void CKR_AutoExerciseDesk::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_form.m_hWnd) m_form.SetWindowPos(nullptr, 0, 0, 250, cy, SWP_NOACTIVATE | SWP_NOZORDER);
  // Sizing can come while OnCreate is still building the children, so each is tested before it is
  // moved.
  if (!m_tab.m_hWnd) return;
  const int width = std::max(0, cx - 250);
  m_tab.SetWindowPos(nullptr, 250, 0, width, cy, SWP_NOACTIVATE | SWP_NOZORDER);
  if (!m_label.m_hWnd) return;
  // 100 pixels wide, or as wide as its text needs where the font draws it wider.
  const int labelWidth = std::max(100, LabelTextWidth());
  m_label.SetWindowPos(nullptr, std::max(0, width - labelWidth), 2, labelWidth, 18, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Measures with the label's own font selected, since a fresh DC holds the system default and would
// give another width. Returns 0 without a DC, and the caller then falls back to its 100 pixels.
int CKR_AutoExerciseDesk::LabelTextWidth() {
  HDC dc = ::GetDC(m_label.m_hWnd);
  if (!dc) return 0;
  HFONT font = m_label.GetLabelFont();
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  CString text;
  m_label.GetWindowText(text);
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  // The font belongs to the label, so it is taken out of the DC before the DC is released.
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_label.m_hWnd, dc);
  return size.cx + 4;
}

// Draws nothing, but the paint DC still has to be made: without it the area stays invalid and
// WM_PAINT keeps coming.
void CKR_AutoExerciseDesk::OnPaint() { CPaintDC dc(this); }
