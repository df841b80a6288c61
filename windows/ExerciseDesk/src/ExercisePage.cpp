// The exercise page (long positions with their estimated exercise profit) and the exercise form.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrAccountStore.h"
#include "KrAfxFields.h"
#include "KrErrorLine.h"
#include "KrExerciseDesk.h"
#include "KrServerHeld.h"
#include "KrOrderBoxRules.h"
#include "KrQuoteStore.h"
#include "KrSymbolPicker.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"

namespace {
// Shows option positions with an estimated exercise profit and sends exercise orders from a form.
// CKR_ExercisePositions does the shared work for both the exercise page and the position list: it
// reads the maintained positions, asks for quotes of their codes, estimates the profit and fills
// the grid, then repeats the estimate as quotes arrive. A pick on the exercise page goes to the
// form, which looks up the contract and queries the exercisable quantity. Sending checks the
// input, may ask about an out-of-the-money contract, and remembers the order until its answer
// decides whether the form is cleared.
const char kNoOptionAccountText[] = "没有登录期权账号，无法进行操作！";
const char kNoHolderText[] = "股东代码获取失败!";

std::string Field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// The maintained rows of a trade query (140302, 140304) as records of T; empty when none.
template <typename T>
std::vector<T> MaintainedRows(int server, int funNo) {
  // The call hands over a buffer that is freed here once its rows are copied; deleting a null
  // pointer is harmless, so the failure path needs no branch.
  std::vector<T> out;
  char* rows = nullptr;
  int count = 0;
  if (KR_ZIVeravGetMaintianData(server, funNo, rows, count, 0) == 0 && rows && count > 0)
    out.assign(reinterpret_cast<const T*>(rows), reinterpret_cast<const T*>(rows) + count);
  delete[] rows;
  return out;
}

// The maintained market records of the codes (all of the kind without codes).
template <typename T>
std::vector<T> MarketRows(int handle, int kind, const void* codes, int codeCount) {
  std::vector<T> out;
  // A handle of zero or less means no market server is bound, and the caller gets an empty list
  // instead of a call.
  if (handle <= 0) return out;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(handle, kind, rows, count, 0, const_cast<char*>(static_cast<const char*>(codes)),
                                 codeCount, (KR_ENUM_TICKDATA)0) == 0 &&
      rows && count > 0)
    out.assign(reinterpret_cast<const T*>(rows), reinterpret_cast<const T*>(rows) + count);
  delete[] rows;
  return out;
}

}  // namespace

// ---- the positions

BEGIN_MESSAGE_MAP(CKR_ExercisePositions, CWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KREX_MARKETANSWER, OnMarketAnswer)
  ON_MESSAGE(WM_KREX_POSITION_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CKR_ExercisePositions::CKR_ExercisePositions(bool longOnly, const char* name)
    : m_bLongOnly(longOnly), m_strName(name), m_nArrays(KR_SERVICE_NO_ARRAYS), m_account(krservice::kOptionTradeType) {}

bool CKR_ExercisePositions::CreatePositions(KRGRIDCTRL_HEAD* heads, int count, int fixedColumns, int arraysShape) {
  // Set first because ReqPositionData, called below, already reads it to shape the request.
  m_nArrays = arraysShape;
  if (!m_grid.CreateGrid(this, KR_ID_EX_POSITION_GRID, 9, heads, count, sizeof(CKROptionAnsFun0302), fixedColumns))
    return false;
  // The basics come before the positions: the position request ends in Refresh, whose profit
  // estimate does nothing while m_basics is empty.
  if (m_markets.Bind()) ReadBasics();
  if (m_account.Rebind()) ReqPositionData();
  SetTimer(KR_EX_TIMER_BIND, 500, nullptr);
  return true;
}

void CKR_ExercisePositions::ReadBasics() {
  // Passes no codes and so reads the records of every option, which lets later positions be
  // estimated without another read.
  m_basics = MarketRows<KRMD_struOptionBasicInfo>(m_markets.option, 1032, nullptr, 0);
}

void CKR_ExercisePositions::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != KR_EX_TIMER_BIND) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Every tick while shown: the servers found are watched for their end as well (a switch of site, a lost link
  // and a new login on a new server); new ones are read and asked again.
  if (IsWindowVisible()) {
    const bool marketsLate = m_markets.Renew();
    // Clearing both flags makes the next Refresh ask for quotes again even though no new code has
    // come.
    if (marketsLate) m_bOptionsAsked = m_bStocksAsked = false;  // the quotes asked of the old servers
    // Also retried on each visible tick while the list is empty, since the server may be bound
    // before its data is there.
    if (marketsLate || (m_markets.option > 0 && m_basics.empty())) ReadBasics();
    // Taken before Hold, which may move the account to another server. If the id was 7 and is 9
    // afterwards, the positions are asked for anew; if it is unchanged, new market servers alone
    // lead to a plain Refresh.
    const int held = m_account.ServerId();
    if (m_account.Hold() && m_account.ServerId() != held)
      ReqPositionData();
    else if (marketsLate && m_account.ServerId() > 0)
      Refresh();  // the snapshots of the rows held can be asked for now
  }
  CWnd::OnTimer(nIDEvent);
}

void CKR_ExercisePositions::ReqPositionData() {
  if (m_account.ServerId() <= 0) return;
  char common[krservice::kCommonSize];
  m_account.CommonBlock(common);
  const CKROptionReqFun0302 row = krexercise::PositionQueryRow(common);
  char* bytes = const_cast<char*>(reinterpret_cast<const char*>(&row));
  // The request has a single row either way. In the five-array shape the first entry describes
  // that row and the other four are empty; otherwise null pointers and zero counts go out.
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {static_cast<int>(sizeof row), 0, 0, 0, 0};
  const bool arrays = m_nArrays == KR_SERVICE_ARRAYS_5;
  const int r = KR_SendRequest(m_hWnd, krexercise::kFunPositions, krservice::kAnswerMessage, m_account.ServerId(), bytes,
                               1, arrays ? counts : nullptr, arrays ? 5 : 0, arrays ? sizes : nullptr, arrays ? 5 : 0);
  if (r < 0) {
    char line[256];
    std::snprintf(line, sizeof line, KR_ERROR_LINE_HEAD "请求持仓数据失败![%d][%p][%d]",
                  (m_strName + "::ReqPositionData").c_str(), __LINE__, m_account.ServerId(), (void*)&row, 1);
    KrServiceLog(krexercise::kLogModule, 6, line);
    return;
  }
  // A kept query answers later only on a change: the rows kept now are shown at once.
  Refresh();
}

void CKR_ExercisePositions::Refresh() {
  m_rows = MaintainedRows<CKROptionAnsFun0302>(m_account.ServerId(), krexercise::kFunPositions);
  // The filter returns the number of rows kept, and resize drops everything behind them. The
  // position list skips this and shows its other sides too.
  if (m_bLongOnly) m_rows.resize(krexercise::KeepLongPositions(m_rows.data(), static_cast<int>(m_rows.size())));
  // The sizes before AddCodeRecords are the measure for new codes: if 4 option codes become 5, the
  // whole list of 5 is asked for again, while an unchanged list is left alone once its request has
  // gone out.
  const size_t options = m_optionCodes.size(), underlyings = m_underlyingCodes.size();
  krexercise::AddCodeRecords(m_rows.data(), static_cast<int>(m_rows.size()), m_optionCodes, m_underlyingCodes);
  const std::string caller = m_strName + "::SendMarketRequest";
  // Each kind is asked for again when new codes came or the last request did not go out.
  if ((m_optionCodes.size() != options || !m_bOptionsAsked) && !m_optionCodes.empty() && m_markets.option > 0)
    m_bOptionsAsked = KrServiceSendMarketRequest(m_hWnd, m_markets.option, 1104, m_optionCodes.data(),
                                                 static_cast<int>(m_optionCodes.size()), sizeof(CKRDCM_struOptionMarketCode),
                                                 krexercise::kLogModule, caller.c_str(), __LINE__);
  if ((m_underlyingCodes.size() != underlyings || !m_bStocksAsked) && !m_underlyingCodes.empty() && m_markets.stock > 0)
    m_bStocksAsked = KrServiceSendMarketRequest(m_hWnd, m_markets.stock, 1101, m_underlyingCodes.data(),
                                                static_cast<int>(m_underlyingCodes.size()), sizeof(CKRDCM_struStockMarketCode),
                                                krexercise::kLogModule, caller.c_str(), __LINE__);
  // Uses whatever snapshots are there now. Those still on their way are taken in by
  // OnMarketAnswer, which estimates and shows again.
  EstimateExerciseProfit();
  Show();
}

void CKR_ExercisePositions::EstimateExerciseProfit() {
  if (m_rows.empty() || m_basics.empty()) return;
  // Both snapshot lists are members because OutOfTheMoney reads m_stocks later, when the form
  // sends an exercise. That check therefore works on the prices of the latest estimate.
  m_stocks = MarketRows<CKRDCM_struStockMarketData>(m_markets.stock, 1101, m_underlyingCodes.data(),
                                                    static_cast<int>(m_underlyingCodes.size()));
  m_options = MarketRows<KRMD_struOptionSnapshot>(m_markets.option, 1104, m_optionCodes.data(),
                                                  static_cast<int>(m_optionCodes.size()));
  krexercise::EstimateExerciseProfit(m_rows.data(), static_cast<int>(m_rows.size()), m_basics.data(),
                                     static_cast<int>(m_basics.size()), m_stocks.data(), static_cast<int>(m_stocks.size()),
                                     m_options.data(), static_cast<int>(m_options.size()));
}

// Finds the contract in the basics to get its underlying, then leaves the comparison to
// krexercise::OutOfTheMoney. A contract that is not listed returns false with *known false, so a
// caller must test both values before relying on the result.
bool CKR_ExercisePositions::OutOfTheMoney(const std::string& contract, bool* known) const {
  *known = false;
  for (const KRMD_struOptionBasicInfo& b : m_basics)
    if (Field(b.szOptionCode, sizeof b.szOptionCode) == contract) {
      const std::string under = Field(b.szUnderlyingCode, sizeof b.szUnderlyingCode);
      return krexercise::OutOfTheMoney(contract.c_str(), under.c_str(), m_basics.data(), static_cast<int>(m_basics.size()),
                                       m_stocks.data(), static_cast<int>(m_stocks.size()), known);
    }
  return false;
}

void CKR_ExercisePositions::Show() {
  if (!m_grid.m_hWnd) return;
  if (m_rows.empty())
    m_grid.SetGridCtrlData(nullptr, 0);
  else
    m_grid.SetGridCtrlData(reinterpret_cast<char*>(m_rows.data()), static_cast<int>(m_rows.size()));
}

LRESULT CKR_ExercisePositions::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  // As the rows are read back from the maintained data, the answer only triggers Refresh. An error
  // is logged and the rows on show stay.
  if (!ans.TakeHead(wParam) || ans.Head().funNo != krexercise::kFunPositions) return 1;
  if (ans.Head().result != 0) {
    if (!ans.Head().error.empty()) {
      char line[512];
      std::snprintf(line, sizeof line, KR_ERROR_LINE_HEAD "[%s]", (m_strName + "::OnMsgKRTradeCenter").c_str(),
                    __LINE__, ans.Head().error.c_str());
      KrServiceLog(krexercise::kLogModule, 6, line);
    }
    return 1;
  }
  Refresh();
  return 1;
}

LRESULT CKR_ExercisePositions::OnMarketAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.result != 0) {
    if (!head.error.empty()) {
      char line[512];
      std::snprintf(line, sizeof line, KR_ERROR_LINE_HEAD "请求行情快照包头错误信息[%s]",
                    (m_strName + "::OnMsgKRMarketCenter").c_str(), __LINE__, head.error.c_str());
      KrServiceLog(krexercise::kLogModule, 6, line);
    }
    return 1;
  }
  // New quotes change the estimates but not the positions, so m_rows is kept and not read again.
  if (head.funNo == 1101 || head.funNo == 1104) {
    EstimateExerciseProfit();
    Show();
  }
  return 1;
}

LRESULT CKR_ExercisePositions::OnRefresh(WPARAM, LPARAM) {
  ReqPositionData();
  return 1;
}

const CKROptionAnsFun0302* CKR_ExercisePositions::PickedRow() {
  // The pointer leads into the grid's records, so it should be used at once and not kept across a
  // refresh. Null means that no data row is remembered.
  if (!m_grid.RememberedDataRow()) return nullptr;
  return reinterpret_cast<const CKROptionAnsFun0302*>(m_grid.GetRecord(m_grid.RememberedRow()));
}

// ---- the exercise page

BEGIN_MESSAGE_MAP(CKRWnd_Exercise, CKR_ExercisePositions)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_KREX_PICK, OnPick)
END_MESSAGE_MAP()

CKRWnd_Exercise::CKRWnd_Exercise() : CKR_ExercisePositions(true, "CKRWnd_Exercise") {}

int CKRWnd_Exercise::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ModifyStyle(0, WS_CLIPCHILDREN);
  // The dialog template is found through the module state set above. Returning -1 from here makes
  // the creation of the window fail.
  if (!m_form.Create(KR_IDD_EXERCISE_FORM, this)) return -1;
  m_form.ShowWindow(SW_SHOW);
  // Offsets and sizes refer to CKROptionAnsFun0302. The contract character and the category both
  // show the one byte at 230, told apart by their column type.
  const krexercise::Column columns[] = {
      {"合约名称", 31006, 100, 40, 0, 160, 5, 0}, {"合约编码", 31006, 60, 16, 0, 85, 5, 0},
      {"合约性质", 31215, 230, 1, 0, 80, 5, 0},   {"类别", 31019, 230, 1, 0, 60, 5, 0},
      {"预估行权盈亏", 31004, 351, 8, 2, 100, 2, 0}, {"总持仓", 31007, 255, 8, 0, 80, 3, 0},
  };
  const int n = krexercise::MakeHeads(m_heads, columns, sizeof columns / sizeof columns[0]);
  return CreatePositions(m_heads, n, 3, KR_SERVICE_NO_ARRAYS) ? 0 : -1;
}

void CKRWnd_Exercise::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The form keeps a width of 250 and the grid fills the rest; the handles are tested because a
  // size message can come before the children exist.
  if (m_form.m_hWnd) m_form.SetWindowPos(nullptr, 0, 0, 250, cy, SWP_NOACTIVATE | SWP_NOZORDER);
  if (m_grid.m_hWnd) m_grid.SetWindowPos(nullptr, 250, 0, cx - 250, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CKRWnd_Exercise::OnPick(WPARAM, LPARAM) {
  const CKROptionAnsFun0302* row = PickedRow();
  // Hands over the trade code, not the contract code; the form resolves it against its own code
  // list.
  if (row && m_form.m_hWnd) m_form.TakePickedContract(Field(row->szTradeCode, sizeof row->szTradeCode));
  return 0;
}

// ---- the position list

BEGIN_MESSAGE_MAP(CKR_PositionQuery, CKR_ExercisePositions)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_KREX_PICK, OnPick)
END_MESSAGE_MAP()

CKR_PositionQuery::CKR_PositionQuery() : CKR_ExercisePositions(false, "CKR_PositionQuery") {}

int CKR_PositionQuery::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  // Same record layout as on the exercise page, with more columns. The byte at 230 is again shown
  // twice, through types 31019 and 31018.
  const krexercise::Column columns[] = {
      {"序", 31000, 0, 0, 0, 45, 0, 1},          {"合约编码", 31006, 60, 16, 0, 80, 0, 5},
      {"合约名称", 31006, 100, 40, 0, 160, 0, 5}, {"类别", 31019, 230, 1, 0, 60, 0, 1},
      {"合约性质", 31018, 230, 1, 0, 70, 0, 1},   {"前持仓", 31007, 239, 8, 0, 70, 0, 3},
      {"今开仓", 31007, 287, 8, 0, 70, 0, 3},     {"今平仓", 31007, 295, 8, 0, 70, 0, 3},
      {"预估行权盈亏", 31004, 351, 8, 2, 140, 0, 2}, {"成本价", 31009, 319, 8, 4, 80, 0, 3},
      {"浮动盈亏", 31004, 343, 8, 2, 80, 0, 2},   {"可用数", 31007, 247, 8, 0, 80, 0, 3},
      {"总持仓", 31007, 255, 8, 0, 80, 0, 3},     {"合约代码", 31006, 76, 24, 0, 140, 0, 5},
  };
  const int n = krexercise::MakeHeads(m_heads, columns, sizeof columns / sizeof columns[0]);
  return CreatePositions(m_heads, n, 3, KR_SERVICE_ARRAYS_5) ? 0 : -1;
}

void CKR_PositionQuery::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_grid.m_hWnd) {
    m_grid.MoveWindow(0, 0, cx, cy);
    m_grid.Invalidate();
  }
}

void CKR_PositionQuery::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  HDC mem = ::CreateCompatibleDC(dc.m_hDC);
  // A client area of zero width or height still asks for a bitmap of at least 1 by 1, so there is
  // always something to select into the memory DC.
  HBITMAP bmp = ::CreateCompatibleBitmap(dc.m_hDC, std::max(1, rc.Width()), std::max(1, rc.Height()));
  HGDIOBJ old = ::SelectObject(mem, bmp);
  HBRUSH brush = ::CreateSolidBrush(RGB(235, 235, 235));
  ::FillRect(mem, &rc, brush);
  ::DeleteObject(brush);
  ::BitBlt(dc.m_hDC, 0, 0, rc.Width(), rc.Height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
}

LRESULT CKR_PositionQuery::OnPick(WPARAM, LPARAM) {
  const CKROptionAnsFun0302* row = PickedRow();
  if (!row) return 0;
  const std::string code = Field(row->szContractCode, sizeof row->szContractCode);
  const std::string name = Field(row->szContractName, sizeof row->szContractName);
  const char why = row->cPositionSide;
  // This list also holds sides that cannot be exercised: '1' and '2' get a box naming the reason.
  // A '0' row goes to the callback, provided that one is set and the contract code is not empty.
  if (why == '1' || why == '2') {
    char text[256];
    std::snprintf(text, sizeof text, "合约编码:%s\n合约名称:%s\n错误信息:%s", code.c_str(), name.c_str(),
                  why == '1' ? "义务仓无法进行行权交易" : "备兑仓无法进行行权交易");
    MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
  } else if (why == '0' && m_pick && !code.empty()) {
    m_pick(m_pickOwner, *row);
  }
  return 0;
}

// ---- the form

BEGIN_MESSAGE_MAP(CKRDialog_Exercise, CDialogEx)
  ON_BN_CLICKED(KR_IDC_EX_CHANGE, OnChange)
  ON_BN_CLICKED(KR_IDC_EX_ALL, OnAll)
  ON_BN_CLICKED(KR_IDC_EX_SEND, OnExercise)
  ON_EN_CHANGE(KR_IDC_EX_QUANTITY, OnQuantityChange)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKRDialog_Exercise::CKRDialog_Exercise()
    : CDialogEx(KR_IDD_EXERCISE_FORM, nullptr),
      m_account(krservice::kOptionTradeType),
      m_nOptionMarket(-1),
      m_nMarket(0),
      m_nTradeType(krexercise::kExerciseCall),
      m_bTip(false) {}

BOOL CKRDialog_Exercise::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_btnChange.SubclassDlgItem(KR_IDC_EX_CHANGE, this);
  m_btnChange.m_nTextForm = KR_PNGTEXT_SONG13;
  m_btnChange.LoadImageFile(L".\\config\\icon\\tb1-002.png");
  m_btnChange.m_strCaption = "换";
  m_btnChange.SetWindowText("换");
  m_btnAll.SubclassDlgItem(KR_IDC_EX_ALL, this);
  m_btnAll.m_nTextForm = KR_PNGTEXT_SONG13;
  m_btnAll.LoadImageFile(L".\\config\\icon\\tb1-002.png");
  CString all;
  // The caption set in the dialog template is handed to the button class as the text to draw.
  m_btnAll.GetWindowText(all);
  m_btnAll.m_strCaption = all;
  // The input rules are set before the control is subclassed, so they hold from the first message
  // it handles. LimitText(7) caps the entry at seven characters, at most 9999999.
  m_editQuantity.m_nRuleSet = KR_NUMEDIT_ORDER;
  m_editQuantity.m_bDecimal = FALSE;
  m_editQuantity.SubclassDlgItem(KR_IDC_EX_QUANTITY, this);
  m_editQuantity.LimitText(7);
  m_bTip = KrExerciseConfigInt("OrderSuccessTip", 0) != 0;
  // Retries the code list each second until OnTimer finds it filled.
  SetTimer(KR_EX_TIMER_LOAD, 1000, nullptr);
  return TRUE;
}

BOOL CKRDialog_Exercise::PreTranslateMessage(MSG* pMsg) {
  // Keeps Enter and Escape from running the dialog's default OK or Cancel, which would close this
  // embedded form.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CKRDialog_Exercise::Box(const char* text) { MessageBox(text, "提示", MB_OK); }

// Gives null when the parent is not a positions window; OnExercise then sends without the
// out-of-the-money question.
CKR_ExercisePositions* CKRDialog_Exercise::Page() { return dynamic_cast<CKR_ExercisePositions*>(GetParent()); }

void CKRDialog_Exercise::LoadCodeList() {
  if (!m_account.Hold()) return;
  // The handle starts at -1 and is renewed whenever its server is found stale. The codes
  // themselves are read only while the list is empty, so a change of server does not reload them.
  if (KrHeldServerStale(m_nOptionMarket, &KR_RADorivuGetServerState)) {
    KrExerciseMarkets markets;
    markets.Bind();
    m_nOptionMarket = markets.option;
  }
  if (m_codes.empty()) m_codes = MarketRows<CKRDCM_struOptionMarketCode>(m_nOptionMarket, 1012, nullptr, 0);
}

void CKRDialog_Exercise::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialogEx::OnShowWindow(bShow, nStatus);
  if (bShow) LoadCodeList();
}

void CKRDialog_Exercise::OnTimer(UINT_PTR nIDEvent) {
  // Ticks while the form is hidden do nothing. The timer ends on the first visible tick after the
  // list has been filled.
  if (nIDEvent == KR_EX_TIMER_LOAD && IsWindowVisible()) {
    if (!m_codes.empty())
      KillTimer(KR_EX_TIMER_LOAD);
    else
      LoadCodeList();
  }
  CDialogEx::OnTimer(nIDEvent);
}

bool krexercise::ChooseContract(CWnd* form, CWnd& button, CString& code, CString& name) {
  // The chooser's template is in this module's resources, so its module state must stay in force
  // until DoModal returns.
  CKR_ServiceModuleScope scope(AfxGetStaticModuleState());
  CKR_Com_VerifySelect dlg(KR_IDD_EXERCISE_CHOOSER, form);
  CRect rc;
  button.GetWindowRect(&rc);
  dlg.SetPosition(rc.right, rc.bottom);
  // On a cancelled dialog or an empty code the two output strings are left as they were, and
  // OnChange keeps the current contract.
  if (dlg.DoModal() != IDOK || dlg.m_strContractCode.IsEmpty()) return false;
  code = dlg.m_strContractCode;
  name = dlg.m_strContractName;
  return true;
}

void CKRDialog_Exercise::OnChange() {
  CString code, name;
  if (krexercise::ChooseContract(this, m_btnChange, code, name)) TakePickedContract(std::string((LPCSTR)code));
}

void CKRDialog_Exercise::TakePickedContract(const std::string& key) {
  // Comes before the focus is moved, because the lookup may open a box that would take the focus
  // away again.
  LookupContract(key);
  // The window is active after the trader's click; otherwise the quantity waits for its next activation.
  CWnd* top = GetTopLevelParent();
  if (top && ::GetActiveWindow() != top->m_hWnd) {
    AfxSetFirstField(top, &m_editQuantity);
    return;
  }
  m_editQuantity.SetFocus();
  // With the whole text selected, the next digit typed replaces the old quantity instead of
  // extending it.
  m_editQuantity.SetSel(0, -1);
}

// The edit control also reports texts set by the program, so OnAll and ClearForm advance the
// counter as typing does. Only equality with a stored value matters, not the size of the step.
void CKRDialog_Exercise::OnQuantityChange() { ++m_nFormEdits; }

void CKRDialog_Exercise::LookupContract(const std::string& key) {
  // Counted even if the contract is not found: a pick after a send must keep the answer from
  // clearing the form.
  ++m_nFormEdits;
  SetDlgItemText(KR_IDC_EX_AVAILABLE, "0");
  // The "0" just shown is a placeholder, not a figure. Until a query answers, this flag stops
  // OnExercise from comparing against it.
  m_bAvailableKnown = false;
  if (m_codes.empty()) LoadCodeList();
  const int at = krexercise::LookupContract(m_codes.data(), static_cast<int>(m_codes.size()), key);
  if (at < 0) return;
  const CKRDCM_struOptionMarketCode& c = m_codes[at];
  const std::string code = Field(c.szOptionCode, sizeof c.szOptionCode);
  const std::string trade = Field(c.szTradeCode, sizeof c.szTradeCode);
  SetDlgItemText(KR_IDC_EX_CONTRACT, code.c_str());
  SetDlgItemText(KR_IDC_EX_NAME, Field(c.szName, sizeof c.szName).c_str());
  SetDlgItemText(KR_IDC_EX_TRADECODE, trade.c_str());
  // Set before the query goes out, because OnTradeAnswer accepts a quantity row only for the
  // contract held here.
  m_strContract = code;
  m_nMarket = krexercise::TradeMarketOf(c.nMarket, m_nMarket);
  m_nTradeType = krexercise::ExerciseTypeOf(c.szTradeCode, sizeof c.szTradeCode);
  if (!m_account.Hold()) return;
  const char* holder = m_account.HolderRow(m_nMarket);
  if (!holder) {
    Box(kNoHolderText);
    return;
  }
  char common[krservice::kCommonSize], ref[24];
  m_account.CommonBlock(common);
  // Each quantity query carries a reference of its own, made by the same m_refs that OnExercise
  // uses for its orders.
  m_refs.MakeOrderRef(ref);
  const CKROptionReqFun0202 row = krexercise::QuantityRow(common, m_nMarket, code.c_str(), m_nTradeType, holder, ref);
  // A query that went out is counted in m_nQuantityAsked, and OnTradeAnswer counts it down. A
  // failed send is only logged, so the available quantity stays unknown.
  if (!KrServiceSend(m_hWnd, krexercise::kFunQuantity, m_account.ServerId(), &row, sizeof row, KR_SERVICE_NO_ARRAYS))
    KrServiceLog(krexercise::kLogModule, 6, "可行权数量查询发送失败");
  else
    ++m_nQuantityAsked;
}

void CKRDialog_Exercise::OnAll() {
  CString text;
  // Copies the text as shown. A "0", whether known or still a placeholder, ends up in the quantity
  // field and is refused by OnExercise.
  GetDlgItemText(KR_IDC_EX_AVAILABLE, text);
  SetDlgItemText(KR_IDC_EX_QUANTITY, text);
}

void CKRDialog_Exercise::OnExercise() {
  CString text;
  GetDlgItemText(KR_IDC_EX_QUANTITY, text);
  // The quantity as typed, whole: "1.5", "1,000" or "-1" is refused, never read as another number.
  const long long quantity = KrOrderQuantity(text);
  if (!m_account.Hold()) {
    Box(kNoOptionAccountText);
    return;
  }
  // Catches zero as well as any text that KrOrderQuantity did not accept as a whole positive
  // number.
  if (quantity <= 0) {
    Box("行权数量不合法,不允许发单！");
    return;
  }
  if (m_strContract.empty()) {
    Box("请选择行权合约！");
    return;
  }
  const char* holder = m_account.HolderRow(m_nMarket);
  if (!holder) {
    Box(kNoHolderText);
    return;
  }
  // Checked against the exercisable quantity the form shows once its quantity query has answered: more than
  // that is refused here, before any question, rather than by the counter after the send. While the query is
  // unanswered (a slow link) the form knows no figure: the exercise goes and the counter checks the quantity.
  CString availableText;
  GetDlgItemText(KR_IDC_EX_AVAILABLE, availableText);
  const long long available = KrOrderQuantity(availableText);
  // With 10 known as available, 12 is refused and 10 goes through. While the flag is false, 12
  // goes through as well, although the field shows "0".
  if (m_bAvailableKnown && quantity > available) {
    char refusal[160];
    std::snprintf(refusal, sizeof refusal, "行权数量(%lld)超过可用数量(%lld),不允许发单！", quantity,
                  std::max(0LL, available));
    Box(refusal);
    return;
  }
  // The row is made before the question: what the trader agrees to is what is sent, whatever the form or the
  // position list takes in while the question is open.
  char common[krservice::kCommonSize], ref[24];
  m_account.CommonBlock(common);
  m_refs.MakeOrderRef(ref);
  // The contract, the edit count and the server are copied for the same reason as the row: the
  // question below lets messages run, and a pick or a timer tick may change the members meanwhile.
  const std::string contract = m_strContract;
  const unsigned edits = m_nFormEdits;
  const int server = m_account.ServerId();
  const CKROptionReqFun0200 row =
      krexercise::ExerciseRow(common, m_nMarket, contract.c_str(), m_nTradeType, quantity, holder, ref);
  // The question appears only if the page can tell and the contract is out of the money. Choosing
  // Cancel leaves here with nothing sent and the form unchanged.
  bool known = false;
  CKR_ExercisePositions* page = Page();
  if (page && page->OutOfTheMoney(contract, &known) && known &&
      MessageBox("合约为虚值合约,是否继续行权？", "行权", MB_OKCANCEL) != IDOK)
    return;
  // Uses the server copied with the row, not the one the account holds by now. On failure nothing
  // joins m_sent and the entry stays for another try.
  if (!KrServiceSend(m_hWnd, krexercise::kFunOrder, server, &row, sizeof row, KR_SERVICE_NO_ARRAYS)) {
    KrServiceLog(krexercise::kLogModule, 6, "行权委托发送失败!");
    Box("行权委托发送失败!");
    return;
  }
  char line[256];
  std::snprintf(line, sizeof line, "行权 期权编码:%s 委托数量：%lld", contract.c_str(), quantity);
  KrServiceLog(krexercise::kLogModule, 2, line);
  // The form keeps what was sent until the answer: cleared when the exercise is taken, kept for a correction
  // when it is refused.
  m_sent.push_back({contract, edits});
}

// Emptied, not blanked: a quantity typed after a click then reads as typed (a space left in the field made "1"
// typed there " 1", refused as no quantity).
void CKRDialog_Exercise::ClearForm() {
  for (int id : {KR_IDC_EX_AVAILABLE, KR_IDC_EX_QUANTITY, KR_IDC_EX_TRADECODE, KR_IDC_EX_NAME, KR_IDC_EX_CONTRACT})
    SetDlgItemText(id, "");
  // With the contract gone, a click on send is refused until a new one has been picked.
  m_strContract.clear();
}

LRESULT CKRDialog_Exercise::OnTradeAnswer(WPARAM wParam, LPARAM) {
  CKR_ServiceAnswer ans;
  if (!ans.TakeHead(wParam)) return 1;
  const krservice::AnsHead& head = ans.Head();
  if (head.funNo == krexercise::kFunQuantity) {
    // Failed answers are counted down too. If A and then B is picked, 2 queries are open: A's
    // answer leaves 1 and matches no row for B, so the quantity stays unknown; B's answer brings
    // it to 0. An answer that leaves none open settles the figure even without a matching row, and
    // the shown "0" then holds.
    if (m_nQuantityAsked > 0) --m_nQuantityAsked;
    if (head.result != 0) return 1;  // still not known: the counter checks what is sent
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0202));
    const CKROptionAnsFun0202* rows = ans.Rows<CKROptionAnsFun0202>();
    // Rows of a contract picked earlier are passed over, so a late answer cannot put its quantity
    // beside the present contract.
    for (int i = 0; rows && i < n; ++i)
      if (Field(rows[i].szContractCode, sizeof rows[i].szContractCode) == m_strContract) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(rows[i].llMaxQuantity));
        SetDlgItemText(KR_IDC_EX_AVAILABLE, text);
        m_bAvailableKnown = true;
        break;
      }
    // The last query answered without a row for the contract: the counter has nothing of it to exercise.
    if (m_nQuantityAsked == 0 && !m_strContract.empty()) m_bAvailableKnown = true;
    return 1;
  }
  if (head.funNo == krexercise::kFunOrder) {
    Sent sent = {"", 0};
    // The answer is taken to belong to the oldest order still waiting, so m_sent must be filled in
    // the order of sending and lose one entry per answer. With nothing waiting, the contract stays
    // empty and the form is not cleared.
    const bool ours = !m_sent.empty();
    if (ours) {
      sent = m_sent.front();
      m_sent.pop_front();
    }
    // Leaves before the clearing below, so the refused entry stays for a correction. With no error
    // text the box tells the trader to look the order up in the day's orders.
    if (head.result != 0) {
      // Refused as a whole (or its answer lost): said whatever the success-tip setting.
      char text[512];
      std::snprintf(text, sizeof text, "合约编码:[%s]行权失败\n失败原因[%s]", sent.contract.c_str(),
                    head.error.empty() ? "未收到应答,请查询当日委托" : head.error.c_str());
      KrServiceLog(krexercise::kLogModule, 7, text);
      Box(text);
      return 1;
    }
    const int n = ans.Fetch(m_account.ServerId(), sizeof(CKROptionAnsFun0200));
    const CKROptionAnsFun0200* rows = ans.Rows<CKROptionAnsFun0200>();
    // An answer without rows does not count as taken, and one refused row is enough to undo it:
    // results 0 and 5 give false, so the form is kept.
    bool taken = n > 0;
    for (int i = 0; rows && i < n; ++i) taken &= rows[i].nResult == 0;
    const std::vector<krexercise::AnswerLine> lines = krexercise::ExerciseAnswerLines(rows, n);
    // The lines are built by now, so the answer can go before boxes hold up the method. The form
    // is also cleared ahead of the boxes. For an order sent at edit count 5, one digit typed since
    // makes it 6, and the new entry is kept.
    ans.Release();
    // The form is cleared only for an exercise taken, and only when it still shows what was sent: a contract
    // picked or a quantity typed since (the next exercise, typed while this one was unanswered) is kept.
    if (taken && ours && sent.edits == m_nFormEdits && m_strContract == sent.contract) ClearForm();
    for (const krexercise::AnswerLine& l : lines) {
      KrServiceLog(krexercise::kLogModule, l.level, l.log.c_str());
      // A refusal reaches the trader whatever the setting; the success tip stays optional.
      if (m_bTip || l.level != 2) Box(l.box.c_str());
    }
  }
  return 1;
}
