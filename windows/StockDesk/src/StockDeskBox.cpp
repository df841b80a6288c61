// The stock trade window's order box: controls, prices, queries, placing orders and their answers. See
// KrStockDeskTrade.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrAdapterMac.h"
#include "KrOrderRef.h"
#include "KrQueryKit.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrStockDeskTrade.h"
#include "KrStockOrderLines.h"
#include "KrStockTradeLines.h"
#include "KrTradePipe.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "TradeRecStockQuery.h"
#include "KrStockKit.h"

namespace stockdesk {

namespace {

enum {
  kBoxTimer = 600001,
  kOrderFun = 110200,
  kFundFun = 110301,
  kPositionFun = 110302,
  kFundRowSize = 98,
  kLogSent = 40012,
  kLogAnswer = 40008,
};
const COLORREF kBoxBack = RGB(235, 235, 235);
const char kEntrust[] = "CKRDialog_NormalTrade::EntrustOrder";

std::string TextOfItem(const CWnd* wnd, int id) {
  CString s;
  wnd->GetDlgItemText(id, s);
  return std::string(s.GetString());
}

bool IsHoverLabel(int id) {
  return (id >= KR_IDC_BOX_QUICK1 && id <= KR_IDC_BOX_QUICK7) || id == KR_IDC_BOX_SOURCE ||
         id == KR_IDC_BOX_PRICELABEL;
}

bool IsPlainLabel(int id) {
  switch (id) {
    case KR_IDC_BOX_CONFIRM: case KR_IDC_BOX_CLEARAFTER: case KR_IDC_BOX_SOURCE: case KR_IDC_BOX_NAME:
    case KR_IDC_BOX_SELLABLE: case KR_IDC_BOX_BUYABLE: case KR_IDC_BOX_HELD: case KR_IDC_BOX_MODELABEL:
      return true;
    default:
      return id >= KR_IDC_BOX_ACCOUNTLABEL && id <= KR_IDC_BOX_HELDLABEL;
  }
}

// The module the box's menus are in: the one this code was linked into.
HMODULE BoxModule() {
  HMODULE h = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&BoxModule), &h);
  return h;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKRDialog_NormalTrade, CKRDialog)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
  ON_MESSAGE(WM_KR_STOCKDESK_BOARDPICK, OnBoardPick)
  ON_BN_CLICKED(KR_IDC_BOX_BUY, OnBuy)
  ON_BN_CLICKED(KR_IDC_BOX_SELL, OnSell)
  ON_EN_CHANGE(KR_IDC_BOX_CODE, OnCodeChange)
  ON_BN_CLICKED(KR_IDC_BOX_CONFIRM, OnConfirmClicked)
  ON_CBN_SELCHANGE(KR_IDC_BOX_MODE, OnModeChange)
  ON_CBN_SELCHANGE(KR_IDC_BOX_MARKETTYPE, OnMarketTypeChange)
  ON_NOTIFY(UDN_DELTAPOS, KR_IDC_BOX_SPIN, OnSpin)
  ON_BN_CLICKED(KR_IDC_BOX_QUERY, OnQueryAgain)
  ON_COMMAND_RANGE(32777, 32829, OnSourceCommand)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_HELP, OnHelpMsg)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CKRDialog_NormalTrade::CKRDialog_NormalTrade()
    : CKRDialog(KR_IDD_STOCKDESK_BOX),
      m_bTenLevel(0),
      m_pAccounts(nullptr),
      m_nAccounts(0),
      m_nTradeServer(-1),
      m_nTradeIndex(-1),
      m_nMarketServer(-1),
      m_bHasRecord(false),
      m_bHasSnapshot(false),
      m_nMarketKind(-1),
      m_nDecimals(2),
      m_bFollow(1),
      m_nPriceSource(0),
      m_bLimitMode(1),
      m_nPriceType(1),
      m_bBuyableDone(0),
      m_bConfirm(1),
      m_nQuantity(0),
      m_nPrice(0),
      m_nLimitUp(0),
      m_nLimitDown(0),
      m_nHoverId(0),
      m_bTracking(false),
      m_nRefCounter(0),
      m_price(KR_NUMEDIT_STOCK) {
  std::memset(&m_record, 0, sizeof m_record);
  std::memset(&m_snapshot, 0, sizeof m_snapshot);
  std::memset(m_szAdapter, 0, sizeof m_szAdapter);
  std::memset(m_szOrderRef, 0, sizeof m_szOrderRef);
  m_notify.wnd = nullptr;
  m_notify.message = WM_KR_STOCKDESK_BOARDPICK;
}

CKRDialog_NormalTrade::~CKRDialog_NormalTrade() { KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts); }

void CKRDialog_NormalTrade::DoDataExchange(CDataExchange* pDX) {
  CKRDialog::DoDataExchange(pDX);
  DDX_Control(pDX, KR_IDC_BOX_CODE, m_code);
  DDX_Control(pDX, KR_IDC_BOX_PRICE, m_price);
  DDX_Control(pDX, KR_IDC_BOX_QTY, m_quantity);
  DDX_Control(pDX, KR_IDC_BOX_MODE, m_mode);
  DDX_Control(pDX, KR_IDC_BOX_MARKETTYPE, m_marketType);
  DDX_Control(pDX, KR_IDC_BOX_BUY, m_buy);
  DDX_Control(pDX, KR_IDC_BOX_SELL, m_sell);
}

// ---- start and loading -----------------------------------------------------------------------------------------

BOOL CKRDialog_NormalTrade::OnInitDialog() {
  CKRDialog::OnInitDialog();
  m_notify.wnd = m_hWnd;
  m_brush.CreateSolidBrush(kBoxBack);
  m_font.CreatePointFont(160, "黑体");
  CheckDlgButton(KR_IDC_BOX_CONFIRM, BST_CHECKED);
  m_bConfirm = 1;
  m_price.m_bDecimal = TRUE;
  m_price.m_nIntDigits = 5;
  m_price.m_nDecDigits = 3;
  m_price.m_bNegative = TRUE;
  PngButton* buttons[2] = {&m_buy, &m_sell};
  const char* captions[2] = {"买入", "卖出"};
  for (int i = 0; i < 2; ++i) {
    PngButton& b = *buttons[i];
    b.LoadImageFile(L".\\config\\icon\\stockbs.png");
    b.m_strCaption = captions[i];
    b.m_crText = RGB(0, 0, 0);
    b.m_nTextForm = KR_PNGTEXT_MAIN;
    b.SetFont(&m_font);
  }
  m_code.SetLimitText(6);
  m_quantity.SetLimitText(krstockdesk::AmountEditTextLimit());
  m_nPriceSource = krstockdesk::kSourceLast;
  SetDlgItemText(KR_IDC_BOX_SOURCE, "最新");
  SetDlgItemText(KR_IDC_BOX_ACCOUNT, "");
  m_mode.AddString("限价委托");
  m_mode.AddString("市价委托");
  m_mode.SetCurSel(0);
  m_bLimitMode = 1;
  GetDlgItem(KR_IDC_BOX_MARKETLABEL)->ShowWindow(SW_HIDE);
  m_marketType.ShowWindow(SW_HIDE);
  const int shown[] = {KR_IDC_BOX_PRICELABEL, KR_IDC_BOX_PRICE, KR_IDC_BOX_SPIN, KR_IDC_BOX_SOURCE};
  for (int id : shown) GetDlgItem(id)->ShowWindow(SW_SHOW);
  m_nPriceType = 1;
  m_bFollow = 1;
  m_price.EnableWindow(FALSE);
  GetDlgItem(KR_IDC_BOX_SPIN)->EnableWindow(FALSE);
  LoadServers();
  SetTimer(kBoxTimer, 100, nullptr);
  return TRUE;
}

void CKRDialog_NormalTrade::LoadServers() {
  // The market server: kept while the market data layer knows it; a switch of site or a new login ends it, and
  // the code's quotes are asked of the new one. The code list read is kept until the new server holds its own.
  if (KrStockHoldMarket(m_nMarketServer, m_codes)) RequestSnapshot();
  BindTradeServer();
}

void CKRDialog_NormalTrade::BindTradeServer() {
  // The stock server: looked up again until one with a logged-in account is found, and again once the one
  // found has ended (an option account's stock part ends with its option server; its next login makes a new
  // one).
  if (KrStockTradeServerStale(m_nTradeServer, Account() && Account()->nLoginCount > 0)) {
    KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccounts);
    m_nAccounts = 0;
    // The first stock server, logged in or not: the account check above asks again until it is.
    m_nTradeServer = KrStockFindTradeServer(m_pAccounts, m_nAccounts, &m_nTradeIndex, kStockServerOnly, false);
    const CKRZIVeravServerAccountInfo* a = Account();
    if (a && a->pLoginRows && a->nLoginCount > 0) {
      const char* text = a->pLoginRows + 24;
      SetDlgItemText(KR_IDC_BOX_ACCOUNT, std::string(text, strnlen(text, 16)).c_str());
    }
  }
}

const CKRZIVeravServerAccountInfo* CKRDialog_NormalTrade::Account() const {
  if (!m_pAccounts || m_nTradeIndex < 0 || m_nTradeIndex >= m_nAccounts) return nullptr;
  return &m_pAccounts[m_nTradeIndex];
}

void CKRDialog_NormalTrade::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kBoxTimer) {
    CKRDialog::OnTimer(nIDEvent);
    return;
  }
  if (!IsWindowVisible()) return;
  const bool hadCodes = !m_codes.empty();
  LoadServers();  // every tick: the servers found are watched for their end as well
  // A code typed before the list came is taken now.
  if (!hadCodes && !m_codes.empty() && !m_bHasRecord && m_code.GetWindowTextLength() == 6) OnCodeChange();
}

void CKRDialog_NormalTrade::OnDestroy() {
  KillTimer(kBoxTimer);
  CKRDialog::OnDestroy();
}

// ---- code entry ------------------------------------------------------------------------------------------------

const CKRDCM_struStockMarketCode* CKRDialog_NormalTrade::FindCode(const std::string& code) const {
  if (code.size() != 6) return nullptr;
  for (const CKRDCM_struStockMarketCode& r : m_codes)
    if (std::strncmp(r.szCode, code.c_str(), sizeof r.szCode) == 0) return &r;
  return nullptr;
}

void CKRDialog_NormalTrade::SelectCode(const char* code) {
  if (!code || !code[0] || !FindCode(code)) return;
  // The edit's change notice takes the code; the same text again runs the steps all the same.
  if (TextOfItem(this, KR_IDC_BOX_CODE) == code)
    OnCodeChange();
  else
    m_code.SetWindowText(code);
}

void CKRDialog_NormalTrade::SetPriceDecimals(int decimals) {
  m_nDecimals = decimals;
  m_price.m_nDecDigits = decimals;
}

void CKRDialog_NormalTrade::OnCodeChange() {
  const std::string text = TextOfItem(this, KR_IDC_BOX_CODE);
  const CKRDCM_struStockMarketCode* found = FindCode(text);
  if (!found) {
    ClearCode();
    return;
  }
  const std::string previous = m_strCode;
  m_record = *found;
  m_bHasRecord = true;
  m_strCode = text;
  m_strName.assign(found->szName, strnlen(found->szName, sizeof found->szName));
  m_nMarketKind = found->nMarket;
  SetDlgItemText(KR_IDC_BOX_NAME, m_strName.c_str());
  SetPriceDecimals(krstockdesk::CodeDecimals(m_strCode));
  // The previous code's snapshot and limits are no longer this code's.
  m_bHasSnapshot = false;
  m_nLimitUp = m_nLimitDown = 0;
  // A followed price is the new code's only: empty until its snapshot comes.
  // A price is the code's own: a typed one goes with a new code as a followed one does (a price typed at
  // three decimals for a fund would otherwise be ordered for a stock of two); the same code keeps it.
  if (m_bFollow || text != previous) SetDlgItemText(KR_IDC_BOX_PRICE, "");
  if (m_bLimitMode)
    m_nPriceType = 1;
  else
    FillMarketList();
  RequestSnapshot();
  SendQueries(true, true);
  m_bBuyableDone = 0;
  GetParent()->PostMessage(WM_KR_STOCKDESK_CODE, reinterpret_cast<WPARAM>(&m_notify),
                           reinterpret_cast<LPARAM>(&m_record));
  // A snapshot the market layer holds already shows at once.
  RefreshSnapshot();
}

void CKRDialog_NormalTrade::ClearCode() {
  m_strCode.clear();
  m_strName.clear();
  m_nMarketKind = -1;
  m_bHasSnapshot = false;
  const int cleared[] = {KR_IDC_BOX_PRICE, KR_IDC_BOX_BUYABLE, KR_IDC_BOX_SELLABLE, KR_IDC_BOX_HELD, KR_IDC_BOX_NAME,
                         KR_IDC_BOX_QTY};
  for (int id : cleared) SetDlgItemText(id, "");
  m_marketType.ResetContent();
  if (m_bHasRecord) std::memset(m_record.szCode, 0, sizeof m_record.szCode);
  CWnd* parent = GetParent();
  if (parent)
    parent->PostMessage(WM_KR_STOCKDESK_CODE, reinterpret_cast<WPARAM>(&m_notify),
                        m_bHasRecord ? reinterpret_cast<LPARAM>(&m_record) : 0);
}

void CKRDialog_NormalTrade::FillMarketList() {
  const std::vector<std::string> list = krstockdesk::MarketOrderList(m_nMarketKind);
  if (list.empty()) return;
  m_marketType.ResetContent();
  for (const std::string& s : list) m_marketType.AddString(s.c_str());
  m_marketType.SetCurSel(0);
  m_nPriceType = krstockdesk::MarketOrderType(m_nMarketKind, 0);
}

// ---- market data -----------------------------------------------------------------------------------------------

void CKRDialog_NormalTrade::RequestSnapshot() {
  if (!m_bHasRecord || m_nMarketServer < 0) return;
  __KR_ReqHead_Normal head = KrQueryMarketHead(1101, 1, (int)sizeof(CKRDCM_struStockMarketCode), m_hWnd);
  KR_RADorivuSendReqData(m_nMarketServer, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&m_record), nullptr,
                         nullptr, nullptr, nullptr);
}

bool CKRDialog_NormalTrade::ReadSnapshot() {
  if (m_nMarketServer < 0 || !m_bHasRecord || m_strCode.empty()) return false;
  char* rows = nullptr;
  int count = 0;
  bool ok = KR_RADorivuGetMaintianData(m_nMarketServer, 1101, rows, count, 0, reinterpret_cast<char*>(&m_record), 1,
                                       (KR_ENUM_TICKDATA)0) == 0 &&
            rows && count > 0;
  if (ok) {
    CKRDCM_struStockMarketData s;
    std::memcpy(&s, rows, sizeof s);
    ok = std::strncmp(s.szCode, m_strCode.c_str(), sizeof s.szCode) == 0;
    if (ok) m_snapshot = s;
  }
  delete[] rows;
  m_bHasSnapshot = ok;
  return ok;
}

void CKRDialog_NormalTrade::SetPriceText(int64_t price) {
  SetDlgItemText(KR_IDC_BOX_PRICE, krstockdesk::BoxPriceText(price, m_nDecimals).c_str());
}

void CKRDialog_NormalTrade::RefreshSnapshot() {
  if (!ReadSnapshot()) return;
  SetPriceDecimals(m_snapshot.nDecimals);
  m_nLimitUp = (uint32_t)m_snapshot.nUpperLimit;
  m_nLimitDown = (uint32_t)m_snapshot.nLowerLimit;
  if (m_bFollow)
    SetPriceText(krstockdesk::PriceFromSnapshot(krstockdesk::SnapshotIndexOfSource(m_nPriceSource), m_snapshot));
  if (!m_bBuyableDone && !m_funds.empty()) ShowBuyable();
}

void CKRDialog_NormalTrade::ShowBuyable() {
  if (!m_bHasSnapshot) return;
  const int64_t price = m_snapshot.nLastPrice != 0 ? m_snapshot.nLastPrice : m_snapshot.nPreClose;
  const int64_t q =
      krstockdesk::BuyableQuantity(m_funds.data(), (int)(m_funds.size() / kFundRowSize), price);
  char text[32];
  std::snprintf(text, sizeof text, "%lld", (long long)q);
  SetDlgItemText(KR_IDC_BOX_BUYABLE, krstockdesk::GroupDigits(text).c_str());
  m_bBuyableDone = 1;
}

LRESULT CKRDialog_NormalTrade::OnMarketAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nResult == 0 && head.nFunNo == 1101) RefreshSnapshot();
  return 1;
}

// ---- trade queries ---------------------------------------------------------------------------------------------

void CKRDialog_NormalTrade::SendQueries(bool positions, bool funds) {
  BindTradeServer();
  const CKRZIVeravServerAccountInfo* a = Account();
  if (!a || !a->pLoginRows || a->nLoginCount <= 0) return;
  int counts[5] = {1, 0, 0, 0, 0};
  if (positions) {
    CKRStockReqFun0302 row;
    std::memset(&row, 0, sizeof row);
    std::memcpy(row.Common, a->pLoginRows, sizeof row.Common);
    row.cDirection = '0';
    int sizes[5] = {(int)sizeof row, 0, 0, 0, 0};
    // A query the layer keeps answers 1: the box is subscribed and takes the rows of each notice.
    if (KR_SendRequest(m_hWnd, kPositionFun, WM_KR_TRADEANSWER, m_nTradeServer, reinterpret_cast<char*>(&row), 1,
                       counts, 5, sizes, 5) == 1) {
      __KR_AnsHead_Normal head;
      std::memset(&head, 0, sizeof head);
      head.nFunNo = kPositionFun;
      OnTradeAnswer(reinterpret_cast<WPARAM>(&head), 0);
    }
  }
  if (funds) {
    CKRStockReqFun0301 row;
    std::memset(&row, 0, sizeof row);
    std::memcpy(row.Common, a->pLoginRows, sizeof row.Common);
    row.nQueryMode = 5;
    row.cCurrency = '0';
    int sizes[5] = {(int)sizeof row, 0, 0, 0, 0};
    if (KR_SendRequest(m_hWnd, kFundFun, WM_KR_TRADEANSWER, m_nTradeServer, reinterpret_cast<char*>(&row), 1, counts,
                       5, sizes, 5) == 1) {
      __KR_AnsHead_Normal head;
      std::memset(&head, 0, sizeof head);
      head.nFunNo = kFundFun;
      OnTradeAnswer(reinterpret_cast<WPARAM>(&head), 0);
    }
  }
}

void CKRDialog_NormalTrade::OnQueryAgain() {
  if (m_strCode.empty()) {
    MessageBox("请选择合法的证券代码后,再查询相关数据", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  m_bBuyableDone = 0;
  SendQueries(true, true);
}

LRESULT CKRDialog_NormalTrade::OnTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nFunNo != kOrderFun && head.nFunNo != kFundFun && head.nFunNo != kPositionFun) return 1;
  if (head.nFunNo != kOrderFun && head.nResult != 0) return 1;
  if (head.nFunNo == kPositionFun && m_strCode.empty()) return 1;
  if (head.nFunNo == kOrderFun && (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST)) {
    // The rest of a request never came (or its link went first): the orders still awaited are named, to be
    // looked up in the day's orders.
    const std::string text = krstock::UnansweredOrdersText(m_waited.Unanswered(head.nPackId));
    if (!text.empty()) {
      KR_AddLogInfo(kLogAnswer, 7, "%s", krstock::ErrorLine("CKRDialog_NormalTrade::OnTradeAnswer", __LINE__, text).c_str());
      MessageBox(text.c_str(), "提示", MB_OK | MB_ICONWARNING);
      return 1;
    }
  }
  char* rows = nullptr;
  int count = 0;
  const int rowSize = head.nFunNo == kOrderFun ? (int)sizeof(CKRStockAnsFun0200)
                      : head.nFunNo == kFundFun ? kFundRowSize
                                                : (int)sizeof(CKRStockAnsFun0302);
  const bool read =
      KR_GetAns(head.nFunNo, m_nTradeServer, rows, count, 0, 0, head.nPackId) == 0 && rows && count > 0;
  std::vector<char> got;
  if (read) got.assign(rows, rows + (size_t)count * rowSize);
  delete[] rows;
  switch (head.nFunNo) {
    case kFundFun:
      m_funds = got;
      if (!m_bBuyableDone && !m_funds.empty() && (m_bHasSnapshot || ReadSnapshot())) ShowBuyable();
      break;
    case kPositionFun: {
      if (got.empty()) break;  // the labels keep their texts
      m_positions = got;
      std::string sellable = "0", held = "0";
      for (int i = 0; i < count; ++i) {
        CKRStockAnsFun0302 p;
        std::memcpy(&p, &m_positions[(size_t)i * sizeof p], sizeof p);
        if (std::strncmp(p.szSecCode, m_strCode.c_str(), sizeof p.szSecCode) != 0) continue;
        sellable = std::to_string((long long)p.llSellable);
        held = std::to_string((long long)p.llHolding);
        break;
      }
      CKRAmountStatic::SetAmountText(GetDlgItem(KR_IDC_BOX_SELLABLE), sellable.c_str());
      CKRAmountStatic::SetAmountText(GetDlgItem(KR_IDC_BOX_HELD), held.c_str());
      if (sellable == "0") SetDlgItemText(KR_IDC_BOX_SELLABLE, "0");
      if (held == "0") SetDlgItemText(KR_IDC_BOX_HELD, "0");
      break;
    }
    default:
      if (!got.empty()) m_waited.Answered(head.nPackId, reinterpret_cast<const CKRStockAnsFun0200*>(got.data()), count);
      if (!got.empty()) ShowAnswerRows(got.data(), count, head.nResult != 0);
      if (head.nResult == 0) m_answers = got;
      if (head.nResult != 0 && got.empty()) {
        // A refusal without rows (the server's or the pipe's own): its text, once per answer.
        const std::string error(head.szResult, strnlen(head.szResult, sizeof head.szResult));
        KR_AddLogInfo(kLogAnswer, 7, "%s", krstock::ErrorLine("CKRDialog_NormalTrade::OnTradeAnswer", __LINE__, error).c_str());
        const std::string text = "证券代码:[" + m_strSentCode + "] 委托失败:[" + error + "]";
        MessageBox(text.c_str(), "提示", MB_OK | MB_ICONERROR);
      }
      break;
  }
  return 1;
}

void CKRDialog_NormalTrade::ShowAnswerRows(const char* rows, int count, bool failed) {
  for (int i = 0; i < count; ++i) {
    CKRStockAnsFun0200 a;
    std::memcpy(&a, rows + (size_t)i * sizeof a, sizeof a);
    const std::string line = krstock::OrderAnswerLine(a);
    if (!line.empty()) KR_AddLogInfo(kLogAnswer, 7, "%s", line.c_str());
  }
  // Every refused row is said: one the head refuses with a text, or one refused on its own (result not 0).
  for (int i = 0; i < count; ++i) {
    CKRStockAnsFun0200 a;
    std::memcpy(&a, rows + (size_t)i * sizeof a, sizeof a);
    const std::string error(a.szErrText, strnlen(a.szErrText, sizeof a.szErrText));
    if (a.nResult == 0 && (!failed || error.empty())) continue;
    const std::string code(a.szSecCode, strnlen(a.szSecCode, sizeof a.szSecCode));
    const std::string text = "证券代码:[" + code + "] 委托失败:[" + error + "]";
    MessageBox(text.c_str(), "提示", MB_OK | MB_ICONERROR);
  }
}

// ---- prices ----------------------------------------------------------------------------------------------------

void CKRDialog_NormalTrade::SetFollow(bool follow) {
  m_bFollow = follow ? 1 : 0;
  SetDlgItemText(KR_IDC_BOX_PRICELABEL, follow ? "跟盘价格:" : "指定价格:");
  m_price.EnableWindow(follow ? FALSE : TRUE);
  GetDlgItem(KR_IDC_BOX_SPIN)->EnableWindow(follow ? FALSE : TRUE);
  GetDlgItem(KR_IDC_BOX_SOURCE)->ShowWindow(follow ? SW_SHOW : SW_HIDE);
  if (follow) RefreshSnapshot();
}

void CKRDialog_NormalTrade::OnModeChange() {
  const int index = m_mode.GetCurSel();
  if (index == 0) {
    m_bLimitMode = 1;
    m_nPriceType = 1;
    GetDlgItem(KR_IDC_BOX_MARKETLABEL)->ShowWindow(SW_HIDE);
    m_marketType.ShowWindow(SW_HIDE);
    GetDlgItem(KR_IDC_BOX_PRICELABEL)->ShowWindow(SW_SHOW);
    m_price.ShowWindow(SW_SHOW);
    GetDlgItem(KR_IDC_BOX_SPIN)->ShowWindow(SW_SHOW);
    SetFollow(true);
  } else if (index == 1) {
    m_bLimitMode = 0;
    m_bFollow = 0;
    GetDlgItem(KR_IDC_BOX_MARKETLABEL)->ShowWindow(SW_SHOW);
    m_marketType.ShowWindow(SW_SHOW);
    const int hidden[] = {KR_IDC_BOX_PRICELABEL, KR_IDC_BOX_PRICE, KR_IDC_BOX_SPIN, KR_IDC_BOX_SOURCE};
    for (int id : hidden) GetDlgItem(id)->ShowWindow(SW_HIDE);
    FillMarketList();
  }
}

void CKRDialog_NormalTrade::OnMarketTypeChange() {
  const int type = krstockdesk::MarketOrderType(m_nMarketKind, m_marketType.GetCurSel());
  if (type != 0) m_nPriceType = type;
}

void CKRDialog_NormalTrade::OnSpin(NMHDR* pNMHDR, LRESULT* pResult) {
  const NMUPDOWN* ud = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
  SetDlgItemText(KR_IDC_BOX_PRICE,
                 krstockdesk::SpinPrice(TextOfItem(this, KR_IDC_BOX_PRICE), m_nDecimals, ud->iDelta).c_str());
  *pResult = 0;
}

void CKRDialog_NormalTrade::OnSourceCommand(UINT id) {
  const int source = krstockdesk::PriceSourceOfCommand(id);
  if (source == krstockdesk::kNoSource) return;
  m_nPriceSource = source;
  SetDlgItemText(KR_IDC_BOX_SOURCE, krstockdesk::PriceSourceLabel(source));
  RefreshSnapshot();
}

LRESULT CKRDialog_NormalTrade::OnBoardPick(WPARAM wParam, LPARAM lParam) {
  const int index = (int)lParam;
  if (index < 0 || !wParam) return 1;
  const krstockdesk::BoardClick click = krstockdesk::BoardClickOf(index, m_bTenLevel != 0);
  if (!click.taken) return 1;
  CKRDCM_struStockMarketData s;
  std::memcpy(&s, reinterpret_cast<const void*>(wParam), sizeof s);
  SetPriceText(krstockdesk::PriceFromSnapshot(click.index, s));
  if (click.source != krstockdesk::kNoSource) m_nPriceSource = click.source;
  SetDlgItemText(KR_IDC_BOX_SOURCE, click.label.c_str());
  return 1;
}

// ---- mouse and keys --------------------------------------------------------------------------------------------

int CKRDialog_NormalTrade::HoverIdAt(CPoint point) const {
  const int ids[] = {1120, 1121, 1122, 1123, 1124, 1125, 1126, KR_IDC_BOX_SOURCE, KR_IDC_BOX_PRICELABEL};
  for (int id : ids) {
    CWnd* w = GetDlgItem(id);
    if (!w || !w->IsWindowVisible()) continue;
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    if (r.PtInRect(point)) return id;
  }
  return 0;
}

void CKRDialog_NormalTrade::FocusQuantity() {
  // Its whole text selected: a quantity typed next replaces the default instead of joining it.
  m_quantity.SetFocus();
  m_quantity.SetSel(0, -1);
}

bool CKRDialog_NormalTrade::GreyedControlAt(HWND target, LPARAM lParam) const {
  if (target != m_hWnd) return false;
  const POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  const HWND child = ::ChildWindowFromPointEx(m_hWnd, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  return child && child != m_hWnd && !::IsWindowEnabled(child);
}

void CKRDialog_NormalTrade::OnLButtonDown(UINT nFlags, CPoint point) {
  CKRDialog::OnLButtonDown(nFlags, point);
  const int id = HoverIdAt(point);
  if (id >= KR_IDC_BOX_QUICK1 && id <= KR_IDC_BOX_QUICK7) {
    static const char* const kQuick[] = {"10,000", "20,000", "50,000", "100,000", "200,000", "500,000", "1,000,000"};
    m_quantity.SetWindowText(kQuick[id - KR_IDC_BOX_QUICK1]);
    FocusQuantity();
  } else if (id == KR_IDC_BOX_PRICELABEL && m_bLimitMode) {
    SetFollow(!m_bFollow);
  } else if (id == KR_IDC_BOX_SOURCE && m_bFollow) {
    CMenu menu;
    if (!menu.Attach(::LoadMenuA(BoxModule(),
                                 MAKEINTRESOURCEA(m_bTenLevel ? KR_IDR_STOCKDESK_MENU10 : KR_IDR_STOCKDESK_MENU5))))
      return;
    CMenu* popup = menu.GetSubMenu(0);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (popup) popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
  }
}

void CKRDialog_NormalTrade::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bTracking) {
    TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE | TME_HOVER, m_hWnd, 100};
    m_bTracking = ::TrackMouseEvent(&t) != FALSE;
  }
  const int id = HoverIdAt(point);
  if (id != m_nHoverId) {
    if (m_nHoverId) InvalidateRect(&m_rcHover);
    m_nHoverId = id;
    if (id) {
      GetDlgItem(id)->GetWindowRect(&m_rcHover);
      ScreenToClient(&m_rcHover);
      InvalidateRect(&m_rcHover);
      GetDlgItem(id)->Invalidate();
    }
  }
  CKRDialog::OnMouseMove(nFlags, point);
}

LRESULT CKRDialog_NormalTrade::OnMouseLeave(WPARAM, LPARAM) {
  if (m_nHoverId) InvalidateRect(&m_rcHover);
  if (m_nHoverId && GetDlgItem(m_nHoverId)) GetDlgItem(m_nHoverId)->Invalidate();
  m_nHoverId = 0;
  m_bTracking = false;
  return 0;
}

BOOL CKRDialog_NormalTrade::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const WPARAM k = pMsg->wParam;
    if (k == VK_ESCAPE) return TRUE;
    // Letters and function keys do nothing in the box; the edits' clipboard keys (Ctrl+C, Ctrl+V, Ctrl+X) go on.
    const bool clipboardKey = (k == 'C' || k == 'V' || k == 'X') && ::GetKeyState(VK_CONTROL) < 0;
    if ((k >= VK_F1 && k <= VK_F12) || (k >= 'A' && k <= 'Z' && !clipboardKey)) return TRUE;
    if (k == VK_RETURN) {
      const HWND focus = pMsg->hwnd;
      const auto within = [&](CWnd& w) { return w.m_hWnd && (focus == w.m_hWnd || ::IsChild(w.m_hWnd, focus)); };
      if (focus == m_code.m_hWnd) {
        if (m_price.IsWindowEnabled() && m_price.IsWindowVisible()) {
          m_price.SetFocus();
          m_price.SetSel(0, -1);
        } else {
          m_mode.SetFocus();
        }
      } else if (focus == m_price.m_hWnd) {
        FocusQuantity();
      } else if (focus == m_quantity.m_hWnd) {
        m_buy.SetFocus();
      } else if (focus == m_buy.m_hWnd) {
        EntrustOrder(1);
      } else if (focus == m_sell.m_hWnd) {
        EntrustOrder(2);
      } else if (within(m_mode)) {
        if (m_bLimitMode)
          FocusQuantity();
        else
          m_marketType.SetFocus();
      } else if (within(m_marketType)) {
        FocusQuantity();
      }
      return TRUE;
    }
  }
  if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN) && m_quantity.m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    // A click on a greyed control (the price while it follows the market) reaches the box itself: it is no
    // click for the quantity, or a price typed next would land there. The price's label takes the focus
    // instead (the box itself would hand it on to its first edit, the code): what is typed goes nowhere.
    if (GreyedControlAt(pMsg->hwnd, pMsg->lParam)) {
      if (CWnd* label = GetDlgItem(KR_IDC_BOX_PRICELABEL)) label->SetFocus();
    } else {
      FocusQuantity();
    }
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

// ---- drawing ---------------------------------------------------------------------------------------------------

HBRUSH CKRDialog_NormalTrade::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CKRDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  pDC->SetTextColor(m_nHoverId != 0 && id == m_nHoverId ? RGB(255, 0, 0) : RGB(0, 0, 0));
  if (IsPlainLabel(id) || IsHoverLabel(id)) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)m_brush.GetSafeHandle();
  }
  return brush;
}

void CKRDialog_NormalTrade::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CRect client;
  GetClientRect(&client);
  mem.FillSolidRect(&client, kBoxBack);
}

// ---- placing orders --------------------------------------------------------------------------------------------

void CKRDialog_NormalTrade::LogError(int line, const char* text) {
  KR_AddLogInfo(kLogSent, 6, "%s", krstock::ErrorLine(kEntrust, line, text).c_str());
}

bool CKRDialog_NormalTrade::ServerReady(bool trade) const {
  if (trade) return m_nTradeServer >= 0 && KrStockTradeServerRefusal(m_nTradeServer).empty();
  return m_nMarketServer >= 0 && KrStockMarketServerRefusal(m_nMarketServer).empty();
}

std::string CKRDialog_NormalTrade::MakeOrderRef() {
  // The first adapter's address, read anew for every order; without one the box's counter.
  std::memset(m_szAdapter, 0, sizeof m_szAdapter);
  KRComBaseTool_GetAdapterMacRule(nullptr, KR_ADAPTER_FALLBACK_FIRST, m_szAdapter, sizeof m_szAdapter);
  char ref[KR_ORDERREF_LEN + 1] = {};
  KRComBaseTool_MakeOrderRef(m_szAdapter, &m_nRefCounter, 256, ref, sizeof ref);
  std::memset(m_szOrderRef, 0, sizeof m_szOrderRef);
  std::memcpy(m_szOrderRef, ref, KR_ORDERREF_LEN);
  return std::string(m_szOrderRef, strnlen(m_szOrderRef, sizeof m_szOrderRef));
}

void CKRDialog_NormalTrade::EntrustOrder(int side) {
  if (side != 1 && side != 2) {
    MessageBox("不支持该交易类型", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  const std::string code = TextOfItem(this, KR_IDC_BOX_CODE);
  if (code.empty()) {
    MessageBox("请输入正确的证券代码", "提示", MB_OK | MB_ICONWARNING);
    m_code.SetFocus();
    return;
  }
  const CKRDCM_struStockMarketCode* record = FindCode(code);
  if (!record) {
    MessageBox("在证券代码表中未找到该表项,不允许委托交易", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  const int marketKind = record->nMarket;
  // The decimals of the code ordered: the box's own while it holds that code.
  const int decimals = code == m_strCode ? m_nDecimals : krstockdesk::CodeDecimals(code);
  int64_t price = 0;
  int priceType = m_nPriceType;
  if (m_bLimitMode) {
    priceType = 1;
    const std::string text = TextOfItem(this, KR_IDC_BOX_PRICE);
    if (text.empty()) {
      MessageBox("请输入正确委托价格", "提示", MB_OK);
      m_price.SetFocus();
      return;
    }
    // Exactly the price shown, or refused: never cut or rounded to the code's decimals.
    std::string refusal;
    price = krstockdesk::BoxPrice(text, decimals, &refusal);
    if (price <= 0) {
      MessageBox(refusal.c_str(), "提示", MB_OK);
      return;
    }
    // The limits of this code's snapshot; without one the check is skipped.
    if (ReadSnapshot()) {
      m_nLimitUp = (uint32_t)m_snapshot.nUpperLimit;
      m_nLimitDown = (uint32_t)m_snapshot.nLowerLimit;
      const std::string limit = krstockdesk::LimitRefusal(price, m_nLimitUp, m_nLimitDown, decimals);
      if (!limit.empty()) {
        MessageBox(limit.c_str(), "提示", MB_OK | MB_ICONWARNING);
        return;
      }
    }
  } else if (krstockdesk::MarketOrderList(marketKind).empty()) {
    // A market without market-order types: nothing a market order could carry.
    MessageBox("请输入正确的委托价格", "提示", MB_OK);
    return;
  }
  const std::string qtyText = TextOfItem(this, KR_IDC_BOX_QTY);
  if (qtyText.empty()) {
    MessageBox("请输入委托数量", "提示", MB_OK | MB_ICONWARNING);
    FocusQuantity();
    return;
  }
  const int64_t quantity = krstock::OrderQuantity(qtyText);
  if (quantity <= 0) {
    MessageBox("请输入正确的委托数量", "提示", MB_OK | MB_ICONWARNING);
    FocusQuantity();
    return;
  }
  if (side == 1 && quantity % 100 != 0) {
    MessageBox("买入股数须为100的整数倍", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // One entry becomes at most StockKit's bound of orders of 1,000,000 shares: a larger quantity is refused
  // before anything is asked or built.
  if (!krstock::SplitWithinBound(quantity, krstockdesk::kBoxRowQuantity)) {
    MessageBox(krstock::SplitBoundRefusal(quantity).c_str(), "提示", MB_OK | MB_ICONWARNING);
    FocusQuantity();
    return;
  }
  LoadServers();
  if (!ServerReady(true)) {
    MessageBox("现货交易服务器尚未连接,禁止交易操作", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  if (!ServerReady(false) &&
      MessageBox("现货行情服务器尚未连接,是否继续委托下单?", "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  int market = 0;
  if (!krstock::TradeMarketOf(marketKind, &market) || marketKind == 7) {
    MessageBox("行情市场类别转交易市场类型失败", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  const CKRZIVeravServerAccountInfo* a = Account();
  const char* holder = a ? krstock::HolderRowOf(a->pHolderRows, a->nHolderCount, market) : nullptr;
  if (!holder) {
    MessageBox("获取股东代码失败", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  // The rows are built once, from the fields as they stand now; the confirmation names them, and exactly
  // they are sent: a code, a quote or a setting that changes while it is open changes nothing that leaves.
  krstock::OrderFields f;
  f.code = code;
  f.market = market;
  f.tradeType = side;
  f.priceType = priceType;
  f.quantity = quantity;
  f.price = price;
  std::vector<CKRStockReqFun0200> rows = krstockdesk::BoxOrderRows(
      f, a->nLoginCount > 0 ? a->pLoginRows : nullptr, holder, MakeOrderRef());
  if (rows.empty()) {
    MessageBox("拆单失败", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  const int server = m_nTradeServer;
  m_nPrice = price;
  m_nQuantity = quantity;
  if (m_bConfirm) {
    const krstockdesk::Confirmation c = krstockdesk::ConfirmationOfRows(rows, decimals);
    if (MessageBox(c.text.c_str(), c.title.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      FocusQuantity();
      return;
    }
  }
  const int n = (int)rows.size();
  int counts[5] = {n, 0, 0, 0, 0}, sizes[5] = {(int)sizeof(CKRStockReqFun0200), 0, 0, 0, 0};
  std::vector<CKRStockReqFun0200> sent = rows;
  const int r = KR_SendRequest(m_hWnd, kOrderFun, WM_KR_TRADEANSWER, server,
                               reinterpret_cast<char*>(sent.data()), n, counts, 5, sizes, 5);
  if (r < 1) {
    KR_AddLogInfo(kLogSent, 6, "%s", krstock::ErrorLine(kEntrust, 2053, "发送委托下单指令失败").c_str());
    MessageBox("发送委托下单指令失败", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  m_strSentCode = code;
  m_waited.Sent(r, rows);
  for (const CKRStockReqFun0200& row : rows) {
    const std::string line = krstock::OrderSentLineOfType(row);
    if (!line.empty()) KR_AddLogInfo(kLogSent, 2, "%s", line.c_str());
  }
  if (IsDlgButtonChecked(KR_IDC_BOX_CLEARAFTER)) SetDlgItemText(KR_IDC_BOX_QTY, "");
  SendQueries(true, false);
  ReadyNextOrder();
}

// Once an order is sent the next one starts at its code, at once, whatever the answer's delay: the code sent
// stays shown, selected whole, so that the next code typed replaces it. Neither the side button a click or
// Enter sent from keeps the keys (an Enter there would send the same order again) nor a field of the order sent.
void CKRDialog_NormalTrade::ReadyNextOrder() {
  CWnd* top = GetTopLevelParent();
  if (!m_code.m_hWnd || (top && ::GetActiveWindow() != top->m_hWnd)) return;
  m_code.SetFocus();
  m_code.SetSel(0, -1);
}

void CKRDialog_NormalTrade::OnConfirmClicked() { m_bConfirm = IsDlgButtonChecked(KR_IDC_BOX_CONFIRM) ? 1 : 0; }

}  // namespace stockdesk
