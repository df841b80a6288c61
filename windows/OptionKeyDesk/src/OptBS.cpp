#include "KrOptionKeyDesk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "KrAccountStore.h"
#include "KrAfxFields.h"
#include "KrHeads.h"
#include "KrMarketHead.h"
#include "KrOptionKeyDeskCore.h"
#include "KrOptionOrderRules.h"
#include "KrOrderBoxRules.h"
#include "KrOrderKit.h"
#include "KrOrderRowCheck.h"
#include "KrOrderSendRules.h"
#include "KrPath.h"
#include "KrQueryKitCore.h"
#include "KrQueryKitLayers.h"
#include "KrQuoteStore.h"
#include "KrReqDataApi.h"
#include "KrRiskGate.h"
#include "KrSettingsWidgets.h"
#include "KrSymbolPicker.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "KrErrorLog.h"
#include "OptionKeyDeskRes.h"
#include "ToolBox.h"
#include "TradeRecOptionQuery.h"

namespace {
const int kModule = 40005;
// The keys that delete in a field or move its caret.
bool IsEditingKey(UINT key) {
  return key == VK_BACK || key == VK_DELETE || key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_RIGHT;
}
const char kServersDown[] = "请检查行情或者交易服务器连接是否正常!";
const char kNoHolder[] = "获取股东代码失败,委托未发送!";
const char kListsComing[] = "合约信息尚未取得,请稍后再下单";
const char kTypedNotTaken[] = "本栏有输入未被接受,请核对后重新输入";
enum { kTimerFill = 1000, kTimerReprice = 2002 };

bool MarketUp(int h) {
  int state = 0;
  return h > 0 && krquery::ServerLinked(KR_RADorivuGetServerState(h, state));
}
bool TradeUp(int h) {
  int state = 0;
  return h > 0 && krquery::ServerLinked(KR_ZIVeravGetServerState(h, state));
}
}  // namespace

BEGIN_MESSAGE_MAP(COkdNumEdit, CNumEdit)
  ON_WM_CHAR()
  ON_MESSAGE(WM_PASTE, OnPaste)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// A printable character or a backspace meets the panel's filter first; Ctrl+V and the other editing chords go
// straight to the numeric edit. A character the panel refuses is said at the field, as the edit says its own.
void COkdNumEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar >= 0x20 || nChar == '\b')
    if (CKRDialog_OptBS* panel = dynamic_cast<CKRDialog_OptBS*>(GetParent())) {
      const CKRDialog_OptBS::CharVerdict v = panel->FilterChar(nChar);
      if (v == CKRDialog_OptBS::kCharStepped) return;
      if (v == CKRDialog_OptBS::kCharRefused) {
        Refuse(panel->RefusalOf(m_hWnd));
        return;
      }
    }
  CNumEdit::OnChar(nChar, nRepCnt, nFlags);
}

LRESULT COkdNumEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) m_bRefused = m_bLastRefused = false;
  // A selection made anew (by the window, the mouse or the caret keys) is the trader's start of a new text; a key
  // typed over a selection that a refused key left standing is not ("-1" typed over "2" leaves "1").
  if (message == EM_SETSEL || message == WM_LBUTTONDOWN ||
      (message == WM_KEYDOWN && wParam >= VK_PRIOR && wParam <= VK_DOWN))
    m_bLastRefused = false;
  // (A paste is the number edit's own, through its paste rule: OnPaste below marks what it refuses.)
  const bool edits = message == WM_CHAR || message == WM_KEYDOWN || message == WM_CUT || message == WM_CLEAR ||
                     message == WM_UNDO || message == EM_UNDO;
  if (!edits) return CNumEdit::WindowProc(message, wParam, lParam);
  // Begun anew: a text typed over whole, or emptied by the key. A key refused in an empty field counts as much as
  // one refused in a full one ("0.001" typed into the quantity leaves "1").
  const int refusals = Refusals();
  const int length = ::GetWindowTextLengthA(m_hWnd);
  DWORD from = 0, to = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  const bool overWhole = message == WM_CHAR && !m_bLastRefused && length > 0 && from == 0 && (int)to >= length;
  const LRESULT r = CNumEdit::WindowProc(message, wParam, lParam);
  if (!::IsWindow(m_hWnd)) return r;
  if (Refusals() != refusals) {
    m_bRefused = m_bLastRefused = true;
    return r;
  }
  if (message == WM_CHAR) m_bLastRefused = false;
  if (overWhole || (length > 0 && ::GetWindowTextLengthA(m_hWnd) == 0)) m_bRefused = false;
  return r;
}

// The paste by the number edit's own rule; a paste it refuses marks the field as a refused key does, and one that
// empties the field begins it anew.
LRESULT COkdNumEdit::OnPaste(WPARAM wParam, LPARAM lParam) {
  const int refusals = Refusals();
  const int length = ::GetWindowTextLengthA(m_hWnd);
  const LRESULT r = CNumEdit::OnPaste(wParam, lParam);
  if (!::IsWindow(m_hWnd)) return r;
  if (Refusals() != refusals)
    m_bRefused = m_bLastRefused = true;
  else if (length > 0 && ::GetWindowTextLengthA(m_hWnd) == 0)
    m_bRefused = false;
  return r;
}

void COkdNumEdit::OnPaint() {
  Default();
  CWindowDC dc(this);
  CRect rc;
  GetWindowRect(&rc);
  rc.OffsetRect(-rc.left, -rc.top);
  rc.DeflateRect(1, 1);
  CBrush frame;
  frame.CreateSolidBrush(RGB(0, 0, 178));
  dc.FrameRect(&rc, &frame);
}

BEGIN_MESSAGE_MAP(CKRDialog_OptBS, CDialogEx)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_OPTBS_LOCK, OnLock)
  ON_BN_CLICKED(IDC_OPTBS_CHOOSE, OnChooser)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnSearchPick)
  ON_WM_WINDOWPOSCHANGED()
  ON_EN_CHANGE(IDC_OPTBS_PRICE, OnPriceChange)
  ON_EN_SETFOCUS(IDC_OPTBS_CODE, OnFieldFocused)
  ON_EN_SETFOCUS(IDC_OPTBS_PRICE, OnFieldFocused)
  ON_EN_SETFOCUS(IDC_OPTBS_QTY, OnFieldFocused)
  ON_MESSAGE(KR_OKD_TRADE_ANSWER, OnTradeAnswer)
  ON_MESSAGE(KR_OKD_RELOAD_SETTINGS, OnReloadSettings)
END_MESSAGE_MAP()

CKRDialog_OptBS::CKRDialog_OptBS(int side, CWnd* pParent) : CDialogEx(IDD_OPTBS, pParent), m_nSide(side == 2 ? 2 : 1) {
  memset(&m_selected, 0, sizeof m_selected);
  memset(m_underlyingKey, 0, sizeof m_underlyingKey);
  memset(&m_param, 0, sizeof m_param);
  m_param.maxOrderAmount = 10;
  m_param.autoPriceBase = 6;
  m_param.autoPriceOffset = 5;
  // The window's own files live in <data folder>\HotTrade; without a data folder nothing is made.
  CString folder;
  if (KR_OnGetDataFilePath(folder) == 0 && !folder.IsEmpty()) {
    ::CreateDirectoryA(folder, nullptr);
    ::CreateDirectoryA(KrPathJoin(std::string((LPCSTR)folder), "HotTrade").c_str(), nullptr);
  }
}

CKRDialog_OptBS::~CKRDialog_OptBS() { delete[] m_pSnapRows; }

BOOL CKRDialog_OptBS::CreatePanel(CWnd* parent, HWND main) {
  m_hMain = main;
  return Create(IDD_OPTBS, parent);
}

BOOL CKRDialog_OptBS::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The fields select by the panel's own rule (the code whole, the price its last digits): a key that walks into
  // them leaves that selection as it is.
  AfxSetOwnFieldSelection(m_hWnd, TRUE);
  const bool sell = m_nSide == 2;
  SetDlgItemText(IDC_OPTBS_SIDE, sell ? "卖出" : "买入  ");
  SetDlgItemText(IDC_OPTBS_PRICE_LABEL, sell ? "卖出价格:" : "买入价格:");
  SetDlgItemText(IDC_OPTBS_QTY_LABEL, sell ? "卖出数量:" : "买入数量:");
  SetDlgItemText(IDC_OPTBS_AVAIL, sell ? "可卖数:\t   持卖数:" : "可买数:                     持买数:");
  SetDlgItemText(IDC_OPTBS_CLOSABLE, sell ? "可平买:" : "可平卖:");
  m_editCode.SubclassDlgItem(IDC_OPTBS_CODE, this);
  m_editCode.OnCreate_Drop(KR_SEARCH_OPTION);
  m_editPrice.SubclassDlgItem(IDC_OPTBS_PRICE, this);
  m_editQty.SubclassDlgItem(IDC_OPTBS_QTY, this);
  m_editPrice.m_bDecimal = TRUE;
  m_editPrice.m_nIntDigits = 4;
  m_editPrice.m_nDecDigits = m_nDecimals;
  m_editQty.m_bDecimal = FALSE;
  SendDlgItemMessage(IDC_OPTBS_CODE, EM_LIMITTEXT, 8, 0);
  m_btnChoose.SubclassDlgItem(IDC_OPTBS_CHOOSE, this);
  m_btnChoose.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  m_btnChoose.LoadImage();
  m_btnChoose.m_strCaption = "换";
  m_btnChoose.SetWindowText("换");
  SendDlgItemMessage(IDC_OPTBS_PRICE, EM_LIMITTEXT, 8, 0);
  SendDlgItemMessage(IDC_OPTBS_QTY, EM_LIMITTEXT, 3, 0);
  m_brRed.CreateSolidBrush(RGB(255, 73, 85));
  m_brGreen.CreateSolidBrush(RGB(0, 182, 0));
  m_brGrey.CreateSolidBrush(RGB(182, 182, 182));
  m_brBlue.CreateSolidBrush(RGB(0, 0, 170));
  m_brBlack.CreateSolidBrush(RGB(0, 0, 0));
  m_brTeal.CreateSolidBrush(RGB(15, 179, 178));
  m_font12.CreatePointFont(120, "宋体");
  m_font11.CreatePointFont(110, "宋体");
  GetDlgItem(IDC_OPTBS_PRICE)->SetFont(&m_font11);
  GetDlgItem(IDC_OPTBS_QTY)->SetFont(&m_font11);
  ReloadParams();
  FindServers();
  LoadLists();
  SetTimer(kTimerFill, 500, nullptr);
  SetTimer(kTimerReprice, 500, nullptr);
  return TRUE;
}

void CKRDialog_OptBS::OnDestroy() {
  KillTimer(kTimerFill);
  KillTimer(kTimerReprice);
  CDialogEx::OnDestroy();
}

void CKRDialog_OptBS::ReloadParams() {
  void* buffer = nullptr;
  int count = 0;
  const int heldOrder = m_bParamRead ? m_param.amountBeforePrice : 0;
  if (KR_GetParam_HotKeyTrd(buffer, count, 0) == 0 && buffer && count > 0) {
    m_param = *static_cast<KR_struParamHotKeyTrd*>(buffer);
    m_bParamRead = true;
  }
  if (m_hWnd && m_param.amountBeforePrice != heldOrder) SwapPriceAndQuantityRows();
  delete[] static_cast<KR_struParamHotKeyTrd*>(buffer);
  buffer = nullptr;
  count = 0;
  m_shortcuts.clear();
  if (KR_GetShortCut_HotKeyTrd(buffer, count, 0) == 0 && buffer)
    m_shortcuts.assign(static_cast<KR_struShortCutHotKeyTrd*>(buffer), static_cast<KR_struShortCutHotKeyTrd*>(buffer) + count);
  delete[] static_cast<KR_struShortCutHotKeyTrd*>(buffer);
  // The navigation order: code, then price and quantity in the configured order, then the lock box.
  m_nav.clear();
  m_nav.push_back({IDC_OPTBS_CODE, 0});
  if (m_param.amountBeforePrice == 1) {
    m_nav.push_back({IDC_OPTBS_QTY, 0});
    m_nav.push_back({IDC_OPTBS_PRICE, 0});
  } else {
    m_nav.push_back({IDC_OPTBS_PRICE, 0});
    m_nav.push_back({IDC_OPTBS_QTY, 0});
  }
  m_nav.push_back({IDC_OPTBS_LOCK, 2});
  buffer = nullptr;
  count = 0;
  m_codeKeys.clear();
  if (KR_Get_ShortCutCode(buffer, count, 0) == 0 && buffer && count > 0)
    m_codeKeys.assign(static_cast<KR_struShortCutCode*>(buffer), static_cast<KR_struShortCutCode*>(buffer) + count);
  delete[] static_cast<KR_struShortCutCode*>(buffer);
}

// Price and quantity trade their rows (each control keeps its horizontal place); the lock box follows the
// quantity edit, one pixel lower.
void CKRDialog_OptBS::SwapPriceAndQuantityRows() {
  CWnd* price = GetDlgItem(IDC_OPTBS_PRICE);
  CWnd* qty = GetDlgItem(IDC_OPTBS_QTY);
  CWnd* priceLabel = GetDlgItem(IDC_OPTBS_PRICE_LABEL);
  CWnd* qtyLabel = GetDlgItem(IDC_OPTBS_QTY_LABEL);
  CWnd* lock = GetDlgItem(IDC_OPTBS_LOCK);
  if (!price || !qty || !priceLabel || !qtyLabel || !lock) return;
  auto place = [this](CWnd* w) {
    CRect rc;
    w->GetWindowRect(&rc);
    ScreenToClient(&rc);
    return rc;
  };
  auto moveTo = [](CWnd* w, const CRect& rc, int top) {
    w->SetWindowPos(nullptr, rc.left, top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const CRect rPrice = place(price), rQty = place(qty), rPriceLabel = place(priceLabel), rQtyLabel = place(qtyLabel),
              rLock = place(lock);
  moveTo(price, rPrice, rQty.top);
  moveTo(qty, rQty, rPrice.top);
  moveTo(priceLabel, rPriceLabel, rQtyLabel.top);
  moveTo(qtyLabel, rQtyLabel, rPriceLabel.top);
  lock->SetWindowPos(nullptr, rLock.left, rPrice.top + 1, rLock.Width(), rQty.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

LRESULT CKRDialog_OptBS::OnReloadSettings(WPARAM, LPARAM) {
  ReloadParams();
  return 1;
}

void CKRDialog_OptBS::FindServers() {
  CKRRADorivuServerAccountInfo* markets = nullptr;
  int n = 0;
  if (KR_RADorivuGetServerAccoutInfo(markets, n, 0) == 0 && markets) {
    for (int i = 0; i < n; ++i) {
      if (markets[i].nType == KRRADORIVU_OPTION) m_hOptionMarket = markets[i].nHandle;
      if (markets[i].nType == KRRADORIVU_STOCK) m_hStockMarket = markets[i].nHandle;
    }
  }
  delete[] markets;
  CKRZIVeravServerAccountInfo* trades = nullptr;
  n = 0;
  if (KR_ZIVeravGetServerAccoutInfo(trades, n, 0) == 0 && trades) {
    const int at = KrQueryKitTradeServerIndex(trades, n, KRZIVERAV_OPTION);
    if (at >= 0) {
      m_hTrade = trades[at].nServerId;
      m_nTradeIndex = at;
    }
  }
  KR_ZIVeravFreeAccountInfo(trades, n);
}

void CKRDialog_OptBS::LoadLists() {
  if (!m_codes.empty() && !m_basics.empty()) return;
  FindServers();  // the handles as they are now
  if (m_hOptionMarket <= 0) return;
  char* rows = nullptr;
  int count = 0;
  if (m_codes.empty() && KR_RADorivuGetMaintianData(m_hOptionMarket, 1012, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows)
    m_codes.assign(reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows), reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows) + count);
  delete[] rows;
  rows = nullptr;
  count = 0;
  if (m_basics.empty() && KR_RADorivuGetMaintianData(m_hOptionMarket, 1032, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows)
    m_basics.assign(reinterpret_cast<KRMD_struOptionBasicInfo*>(rows), reinterpret_cast<KRMD_struOptionBasicInfo*>(rows) + count);
  delete[] rows;
}

const KRMD_struOptionBasicInfo* CKRDialog_OptBS::Basic(const char* code) const {
  return OkdFindBasic(m_basics.data(), (int)m_basics.size(), code);
}

void CKRDialog_OptBS::MarketRequest(int server, int kind, int size, const void* key) {
  if (!MarketUp(server)) return;
  long date = 0, time = 0;
  KR_GetTimeInfo(date, time);
  __KR_ReqHead_Normal head = KrMarketHeadOne(kind, 1, size, 0, (int)date, (int)time);
  KR_SetHeadWnd(head, m_hWnd);
  char body[76];
  memcpy(body, key, (size_t)size);
  KR_RADorivuSendReqData(server, reinterpret_cast<char*>(&head), body, nullptr, nullptr, nullptr, nullptr);
}

int CKRDialog_OptBS::ContractSelection(const char* code) {
  LoadLists();
  for (const CKRDCM_struOptionMarketCode& c : m_codes) {
    if (strncmp(c.szOptionCode, code, sizeof c.szOptionCode) != 0) continue;
    MarketRequest(m_hStockMarket, 1101, 60, m_underlyingKey);
    MarketRequest(m_hOptionMarket, 1104, 76, &c);
    m_selected = c;
    m_bFillPending = true;
    m_nDefaultPrice = 0;
    PriceFill(false);
    return 0;
  }
  return -1;
}

void CKRDialog_OptBS::CodeEntry(const char* code) {
  memset(&m_selected, 0, sizeof m_selected);
  m_nDefaultPrice = 0;
  LoadLists();
  // A code entered before the market's code list and basic information came (the panel typed into right after
  // the login) waits for them: the timer enters it once both are there, if the code edit still shows it.
  m_strWaitingCode = m_codes.empty() || m_basics.empty() ? code : "";
  const KRMD_struOptionBasicInfo* b = Basic(code);
  if (!b) {
    SetDlgItemText(IDC_OPTBS_NAME, "");
    WritePrice("");
    return;
  }
  const KRMD_struOptionBasicInfo basic = *b;
  m_nDecimals = KrOptionPriceDecimals(basic.szUnderlyingType, sizeof basic.szUnderlyingType);
  m_editPrice.m_nDecDigits = m_nDecimals;
  memset(m_underlyingKey, 0, sizeof m_underlyingKey);
  memcpy(m_underlyingKey, reinterpret_cast<const char*>(&basic) + 64, 24);
  memcpy(m_underlyingKey + 24, reinterpret_cast<const char*>(&basic) + 72, 32);
  const std::string optionCode(basic.szOptionCode, strnlen(basic.szOptionCode, sizeof basic.szOptionCode));
  m_editCode.SetEditText(optionCode.c_str(), -1);  // no new search for the code just taken
  SetDlgItemText(IDC_OPTBS_NAME, std::string(basic.szContractName, strnlen(basic.szContractName, sizeof basic.szContractName)).c_str());
  // The old price goes before the selection: a snapshot already kept fills the new price at once, and
  // clearing after it would leave the price empty with no fill pending.
  WritePrice("");
  ContractSelection(optionCode.c_str());
}

// A code the trader entered before the market's lists came, entered once they are here: a price typed since
// stays instead of the default one (code entry empties the price), and the focus stays where the trader is.
void CKRDialog_OptBS::EnterWaitingCode(const CString& code) {
  const CString typed = Text(IDC_OPTBS_PRICE);
  CodeEntry(code);
  if (typed.IsEmpty()) return;
  SetDlgItemText(IDC_OPTBS_PRICE, typed);
  m_bPriceTyped = true;
  m_bFillPending = false;
  RequestMax();
}

bool CKRDialog_OptBS::SnapshotPrice(int32_t* price) {
  if (m_hOptionMarket <= 0 || !m_selected.szOptionCode[0]) return false;
  // The layer writes into the panel's buffer when it is large enough, else hands out a new one.
  char* before = m_pSnapRows;
  int count = 0;
  const int r = KR_RADorivuGetMaintianData(m_hOptionMarket, 1104, m_pSnapRows, count, m_nSnapBytes,
                                           reinterpret_cast<char*>(&m_selected), 1, (KR_ENUM_TICKDATA)0);
  if (m_pSnapRows != before) m_nSnapBytes = m_pSnapRows ? count * (int)sizeof(KRMD_struOptionSnapshot) : 0;
  if (r != 0 || !m_pSnapRows || count <= 0) return false;
  *price = OkdDefaultPrice(reinterpret_cast<KRMD_struOptionSnapshot*>(m_pSnapRows), m_basics.data(), (int)m_basics.size(),
                           m_param.autoPriceBase, m_param.autoPriceOffset, m_nDecimals);
  return true;
}

void CKRDialog_OptBS::PriceFill(bool fromTimer) {
  if (m_bExternal || !m_bFillPending || m_hOptionMarket <= 0) return;
  (void)fromTimer;
  int32_t price = 0;
  if (SnapshotPrice(&price)) m_nDefaultPrice = price;
  char text[32];
  if (m_bPriceTyped) {
    // A price the trader typed (or touched) since the panel last wrote it stays instead of being replaced by the
    // default: typed while the contract's snapshot was on its way, after an order, or emptied to type it whole.
    m_bFillPending = false;
    RequestMax();
  } else if (m_nDefaultPrice > 0) {
    snprintf(text, sizeof text, m_nDecimals == 4 ? "%.4f" : "%.3f", m_nDefaultPrice / 10000.0);
    SetPriceText(text);
    m_bFillPending = false;
    RequestMax();
  } else if (m_nDefaultPrice == 0 && Text(IDC_OPTBS_PRICE).IsEmpty()) {
    WritePrice("");
  }
}

void CKRDialog_OptBS::RequestMax() {
  const int64_t price = KrOrderPrice(Text(IDC_OPTBS_PRICE), m_nDecimals);
  if (price <= 0 || !m_selected.szOptionCode[0] || m_hTrade <= 0) return;
  CKROptionReqFun0200 full;
  memset(&full, 0, sizeof full);
  full.nMarket = KrOptionExchangeOfMarket(m_selected.nMarket);
  FillAccount(full);
  CKROptionReqFun0202 row;
  memset(&row, 0, sizeof row);
  memcpy(&row, &full, offsetof(CKROptionReqFun0202, szContractCode));
  row.nMarket = full.nMarket;
  memcpy(row.szContractCode, m_selected.szOptionCode, sizeof row.szContractCode);
  row.nTradeType = m_nSide;
  row.cOpenClose = '0';
  row.cCovered = m_param.sellAsCoveredOpen == 1 && m_nSide == 2 ? '1' : '0';
  row.nPriceType = 1;
  row.llPrice = price;
  KR_SendRequest(m_hWnd, 140202, KR_OKD_TRADE_ANSWER, m_hTrade, reinterpret_cast<char*>(&row), 1, nullptr, 0, nullptr, 0);
}

bool CKRDialog_OptBS::ReadPositions(KrOptionPositionTotals* out, const char* code) {
  *out = KrOptionPositionTotals();
  CKROptionAnsFun0302* rows = nullptr;
  int count = 0;
  // The positions the trade data layer keeps: not read yet, none held, or rows.
  const int r = KrReadHeldPositions(&KR_ZIVeravGetMaintianRows, m_hTrade, "", code, nullptr, &rows, &count);
  if (r == KR_HELD_ROWS) *out = KrOptionPositionsOf(rows, count, code);
  delete[] rows;
  return r != KR_HELD_READ_FAILED;
}

void CKRDialog_OptBS::ShowQuantities() {
  if (!m_selected.szOptionCode[0]) return;
  KrOptionPositionTotals p;
  ReadPositions(&p, m_selected.szOptionCode);
  char a[96], b[96];
  if (m_nSide == 2) {
    snprintf(a, sizeof a, "可平买:%lld", (long long)p.availLong);
    snprintf(b, sizeof b, "可卖数:%lld    持卖数:%lld", (long long)m_llMaxQty, (long long)p.totalShortCovered);
  } else {
    snprintf(a, sizeof a, "可平卖:%lld", (long long)(p.availShort + p.availCovered));
    snprintf(b, sizeof b, "可买数:%lld\t 持买数:%lld", (long long)m_llMaxQty, (long long)p.totalLong);
  }
  SetDlgItemText(IDC_OPTBS_CLOSABLE, a);
  SetDlgItemText(IDC_OPTBS_AVAIL, b);
}

void CKRDialog_OptBS::OnTimer(UINT_PTR id) {
  if (m_bInTimer) return;
  m_bInTimer = true;
  if (id == kTimerFill) {
    FindServers();
    PriceFill(true);
    ShowQuantities();
    if (m_codes.empty() || m_basics.empty()) {
      LoadLists();
      if (m_bExternalPending && !m_codes.empty()) ResolveExternal();
    }
    if (!m_strWaitingCode.IsEmpty() && !m_codes.empty() && !m_basics.empty()) {
      const CString code = m_strWaitingCode;
      m_strWaitingCode.Empty();
      if (Text(IDC_OPTBS_CODE) == code) EnterWaitingCode(code);
    }
  } else if (id == kTimerReprice && m_param.autoPrice && m_bAutoReprice && !m_bPriceTyped && m_hOptionMarket > 0) {
    int32_t price = 0;
    if (SnapshotPrice(&price)) m_nDefaultPrice = price;
    if (m_nDefaultPrice > 0) {
      char text[32];
      snprintf(text, sizeof text, m_nDecimals == 4 ? "%.4f" : "%.3f", m_nDefaultPrice / 10000.0);
      SetPriceText(text);
      RequestMax();
      m_bAutoReprice = false;
    }
  }
  m_bInTimer = false;
}

// A price the panel writes (the default price): while the trader is in the price, it is selected by the price's
// rule (its last digits), as when the price takes the focus.
void CKRDialog_OptBS::SetPriceText(const char* text) {
  WritePrice(text);
  CWnd* price = GetDlgItem(IDC_OPTBS_PRICE);
  if (::GetFocus() == price->m_hWnd) {
    FocusControl(IDC_OPTBS_PRICE);
    price->SendMessage(EM_SCROLLCARET, 0, 0);
  }
}

void CKRDialog_OptBS::WritePrice(const char* text) {
  m_bWritingPrice = true;
  SetDlgItemText(IDC_OPTBS_PRICE, text);
  m_bWritingPrice = false;
  m_bPriceTyped = false;
}

void CKRDialog_OptBS::OnPriceChange() {
  m_bAutoReprice = false;
  if (!m_bWritingPrice) m_bPriceTyped = true;
  // The maximum quantity follows the price as it now reads.
  if (GetFocus() == GetDlgItem(IDC_OPTBS_PRICE)) RequestMax();
}

void CKRDialog_OptBS::OnFieldFocused() { m_hLastField = ::GetFocus(); }

CString CKRDialog_OptBS::Text(int id) const {
  CString s;
  GetDlgItemText(id, s);
  return s;
}

void CKRDialog_OptBS::FocusControl(int id, bool anew) {
  CWnd* w = GetDlgItem(id);
  if (!w) return;
  if (id == IDC_OPTBS_QTY && ::GetFocus() == w->m_hWnd) {
    char text[32];
    if (m_param.autoAmount == 2 && m_llMaxQty != 0) {
      snprintf(text, sizeof text, "%d", (int)m_llMaxQty);
      SetDlgItemText(IDC_OPTBS_QTY, text);
    } else if (m_param.autoAmount == 1) {
      snprintf(text, sizeof text, "%d", m_param.fixedAmount);
      SetDlgItemText(IDC_OPTBS_QTY, text);
    }
  }
  // The price the trader is typing in is left as it is: a repeated focus of it (the window's after a code, or
  // the code's Enter that stays in it) selects nothing in what he typed.
  if (id == IDC_OPTBS_PRICE && ::GetFocus() == w->m_hWnd && m_bPriceTyped && !anew) return;
  w->SetFocus();
  if (id == IDC_OPTBS_PRICE) {
    int s = 0, e = 0;
    if (OkdPriceSelection(Text(id), &s, &e)) w->SendMessage(EM_SETSEL, (WPARAM)s, (LPARAM)e);
  } else {
    w->SendMessage(EM_SETSEL, 0, -1);
  }
}

void CKRDialog_OptBS::FocusBySetting(int setting) {
  if (setting == 0) FocusControl(IDC_OPTBS_CODE);
  else if (setting == 1) FocusControl(IDC_OPTBS_PRICE);
  else if (setting == 2) FocusControl(IDC_OPTBS_QTY);
}

void CKRDialog_OptBS::FocusOnSwitch() {
  if (!m_bParamRead) ReloadParams();
  FocusBySetting(m_param.firstFocus);
}

CWnd* CKRDialog_OptBS::SwitchField() {
  if (!m_bParamRead) ReloadParams();
  const int setting = m_param.firstFocus;
  if (setting < 0 || setting > 2) return nullptr;
  return GetDlgItem(setting == 0 ? IDC_OPTBS_CODE : setting == 1 ? IDC_OPTBS_PRICE : IDC_OPTBS_QTY);
}

CWnd* CKRDialog_OptBS::PickField() {
  CWnd* named = SwitchField();
  if (named && named->IsWindowVisible() && named->IsWindowEnabled()) return named;
  for (const std::pair<int, int>& entry : m_nav) {
    CWnd* w = GetDlgItem(entry.first);
    if (entry.second == 0 && w && w->IsWindowVisible() && w->IsWindowEnabled()) return w;
  }
  return nullptr;
}

void CKRDialog_OptBS::FocusOnPick() {
  ReloadParams();  // a setting changed since the window opened counts
  CWnd* field = PickField();
  if (field) FocusControl(field->GetDlgCtrlID(), true);
}

void CKRDialog_OptBS::FocusOnRepeat() {
  if (!m_bParamRead) ReloadParams();
  FocusBySetting(m_param.repeatFocus);
}

void CKRDialog_OptBS::ResetFocus() {
  if (m_param.amountBeforePrice == 1 || IsDlgButtonChecked(IDC_OPTBS_LOCK)) FocusControl(IDC_OPTBS_PRICE);
  else FocusControl(IDC_OPTBS_QTY);
}

void CKRDialog_OptBS::SetHighlighted(bool on) {
  m_bHighlighted = on;
  Invalidate();
}

void CKRDialog_OptBS::Navigate(bool forward, bool fromEnter) {
  HWND focus = ::GetFocus();
  int at = -1;
  for (size_t i = 0; i < m_nav.size(); ++i) {
    CWnd* w = GetDlgItem(m_nav[i].first);
    if (w && w->m_hWnd == focus) at = (int)i;
  }
  if (at < 0) return;
  auto usable = [&](size_t i) {
    CWnd* w = GetDlgItem(m_nav[i].first);
    return (m_nav[i].second == 0 || m_nav[i].second == 3) && w && w->IsWindowEnabled();
  };
  if (!forward) {
    for (int i = at - 1; i >= 0; --i)
      if (usable((size_t)i)) {
        FocusControl(m_nav[(size_t)i].first);
        return;
      }
    return;
  }
  if (m_nav[(size_t)at].first == IDC_OPTBS_CODE) {
    CodeEntry(Text(IDC_OPTBS_CODE));
    m_strToldCode = Text(IDC_OPTBS_CODE);  // kept valid until the next such message
    if (GetParent()) GetParent()->PostMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM)(LPCSTR)m_strToldCode);
    m_bAutoReprice = true;
  }
  for (size_t i = (size_t)at + 1; i < m_nav.size(); ++i)
    if (usable(i)) {
      FocusControl(m_nav[i].first);
      return;
    }
  if (fromEnter) PlaceOrder();
}

bool CKRDialog_OptBS::StepKey(UINT key) {
  HWND focus = ::GetFocus();
  const bool price = GetDlgItem(IDC_OPTBS_PRICE)->m_hWnd == focus, qty = GetDlgItem(IDC_OPTBS_QTY)->m_hWnd == focus;
  if (!price && !qty) return false;
  for (const KR_struShortCutHotKeyTrd& s : m_shortcuts) {
    if (s.key != (int)key) continue;
    std::string out;
    if (price && (s.action == KR_HOTKEY_PRICE_UP || s.action == KR_HOTKEY_PRICE_DOWN)) {
      if (OkdStepPrice(Text(IDC_OPTBS_PRICE), m_nDecimals, s.action == KR_HOTKEY_PRICE_UP, s.step, &out)) {
        SetDlgItemText(IDC_OPTBS_PRICE, out.c_str());
        SendDlgItemMessage(IDC_OPTBS_PRICE, EM_SETSEL, 0, -1);
        SendDlgItemMessage(IDC_OPTBS_PRICE, EM_SCROLLCARET, 0, 0);
      }
      return true;
    }
    if (qty && (s.action == KR_HOTKEY_AMOUNT_UP || s.action == KR_HOTKEY_AMOUNT_DOWN)) {
      if (OkdStepQuantity(Text(IDC_OPTBS_QTY), s.action == KR_HOTKEY_AMOUNT_UP, s.step, &out)) {
        SetDlgItemText(IDC_OPTBS_QTY, out.c_str());
        SendDlgItemMessage(IDC_OPTBS_QTY, EM_SETSEL, 0, -1);
      }
      return true;
    }
  }
  return false;
}

BOOL CKRDialog_OptBS::PreTranslateMessage(MSG* pMsg) {
  switch (pMsg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      m_bCodeEnterDue = false;
      // A press in the price: the trader puts his caret there, and no default written afterwards moves it.
      if (pMsg->hwnd == m_editPrice.m_hWnd) m_bPriceTyped = true;
      if (pMsg->hwnd != m_editCode.m_hWnd) HandPress(pMsg);  // the code edit hands its own first
      break;
    default:
      break;
  }
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
    const UINT key = (UINT)pMsg->wParam;
    const int modifier = GetKeyState(VK_MENU) < 0 ? 18 : GetKeyState(VK_SHIFT) < 0 ? 16 : GetKeyState(VK_CONTROL) < 0 ? 17 : 0;
    if (m_hMain && ::GetFocus()) ::PostMessage(m_hMain, KR_OKD_KEY_TO_MAIN, (WPARAM)modifier, (LPARAM)key);
    int up = -1, down = -1;
    for (const KR_struShortCutHotKeyTrd& s : m_shortcuts) {
      if (s.action == KR_HOTKEY_FOCUS_UP && up < 0) up = s.key;
      if (s.action == KR_HOTKEY_FOCUS_DOWN && down < 0) down = s.key;
    }
    const bool codeEnter = m_bCodeEnterDue;
    m_bCodeEnterDue = false;  // only the key right after the code's pick
    // Escape closes neither the panel nor the window.
    if (key == VK_ESCAPE && pMsg->message == WM_KEYDOWN) return TRUE;
    if (key == VK_RETURN) {
      CWnd* price = GetDlgItem(IDC_OPTBS_PRICE);
      if (codeEnter && ::GetFocus() == price->m_hWnd) {
        FocusControl(IDC_OPTBS_PRICE);  // selected by the price's rule, as the pick left it
        return TRUE;
      }
      Navigate(true, true);
      return TRUE;
    }
    if ((int)key == down) {
      Navigate(true, false);
      return TRUE;
    }
    if ((int)key == up) {
      Navigate(false, false);
      return TRUE;
    }
    if (::GetFocus() == m_editCode.m_hWnd) {
      const bool passes = key == VK_TAB || key == VK_DELETE || (key >= VK_LEFT && key <= VK_DOWN) ||
                          (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
      if (passes) return CDialogEx::PreTranslateMessage(pMsg);
      for (const KR_struShortCutCode& c : m_codeKeys) {
        if (c.key != (int)key) continue;
        TakeLinkedCode(std::string(c.code, strnlen(c.code, sizeof c.code)).c_str());
        m_strToldCode = Text(IDC_OPTBS_CODE);  // kept valid until the next such message
        if (GetParent()) GetParent()->PostMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM)(LPCSTR)m_strToldCode);
        return TRUE;
      }
      return CDialogEx::PreTranslateMessage(pMsg);
    }
    if (StepKey(key)) return TRUE;
    // The trader at work in the price (deleting, moving the caret to type over it): a default that comes now
    // neither writes over the field nor selects in it.
    if (::GetFocus() == m_editPrice.m_hWnd && IsEditingKey(key)) m_bPriceTyped = true;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

// Asked by the price and quantity edits before a typed character goes in: a step key steps, the window
// hears of the character, and each field keeps to its own characters.
CKRDialog_OptBS::CharVerdict CKRDialog_OptBS::FilterChar(UINT c) {
  const int code = OkdCharKeyCode((unsigned char)c);
  const bool step = StepKey((UINT)code);
  if (m_hMain) ::PostMessage(m_hMain, KR_OKD_CHAR_TO_MAIN, (WPARAM)code, 0);
  const HWND focus = ::GetFocus();
  const OkdField field = focus == m_editPrice.m_hWnd ? OKD_FIELD_PRICE : focus == m_editQty.m_hWnd ? OKD_FIELD_QUANTITY
                                                                                                    : OKD_FIELD_OTHER;
  if (!OkdRejectsChar(field, (char)c, step)) return kCharPasses;
  return step ? kCharStepped : kCharRefused;
}

const char* CKRDialog_OptBS::RefusalOf(HWND field) const {
  return field == m_editQty.m_hWnd ? "委托数量只能输入数字" : "委托价格只能输入数字和小数点";
}

bool CKRDialog_OptBS::TakeLinkedCode(const char* code) {
  LoadLists();
  const KRMD_struOptionBasicInfo* found = nullptr;
  for (const KRMD_struOptionBasicInfo& b : m_basics)
    if (strncmp(b.szOptionCode, code, sizeof b.szOptionCode) == 0) {
      found = &b;
      break;
    }
  if (!found) return false;
  const KRMD_struOptionBasicInfo basic = *found;
  m_nDecimals = KrOptionPriceDecimals(basic.szUnderlyingType, sizeof basic.szUnderlyingType);
  m_editPrice.m_nDecDigits = m_nDecimals;
  memset(m_underlyingKey, 0, sizeof m_underlyingKey);
  memcpy(m_underlyingKey, reinterpret_cast<const char*>(&basic) + 64, 24);
  memcpy(m_underlyingKey + 24, reinterpret_cast<const char*>(&basic) + 72, 32);
  const std::string optionCode(basic.szOptionCode, strnlen(basic.szOptionCode, sizeof basic.szOptionCode));
  SetDlgItemText(IDC_OPTBS_NAME, std::string(basic.szContractName, strnlen(basic.szContractName, sizeof basic.szContractName)).c_str());
  m_editCode.SetEditText(optionCode.c_str(), -1);
  m_editCode.SetTipWndHide();
  WritePrice("");  // never the previous contract's price for this one
  ContractSelection(optionCode.c_str());
  return true;
}

// The search edit picked a code: the contract is entered once per new code.
LRESULT CKRDialog_OptBS::OnSearchPick(WPARAM wp, LPARAM) {
  const char* text = reinterpret_cast<const char*>(wp);
  if (!text || !*text) return 0;
  if (strncmp(text, m_strPicked, 8) != 0) {
    m_strPicked = text;
    // The pick of a code that waited for the search list, coming after the panel entered that code itself: the
    // contract stands, and the price or quantity typed since stays as it is.
    if (m_selected.szOptionCode[0] && strncmp(text, m_selected.szOptionCode, sizeof m_selected.szOptionCode) == 0 &&
        ::GetFocus() != m_editCode.m_hWnd)
      return 1;
    // The pick of a code the panel entered while its own lists were on their way, the trader gone on to the price
    // or the quantity: the contract is entered now, and what was typed since stays where it is.
    if (!m_strWaitingCode.IsEmpty() && strncmp(text, m_strWaitingCode, 8) == 0 && ::GetFocus() != m_editCode.m_hWnd) {
      LoadLists();
      if (m_codes.empty() || m_basics.empty()) return 1;  // the timer enters it once they come
      m_strWaitingCode.Empty();
      EnterWaitingCode(text);
      return 1;
    }
    m_bExternalPending = false;
    const bool typed = ::GetFocus() == m_editCode.m_hWnd;
    CodeEntry(text);
    FocusControl(IDC_OPTBS_PRICE);
    // The code's last digit chose the contract and the focus went on to the price by itself: the Enter the
    // trader types for the code stays there.
    if (typed) m_bCodeEnterDue = true;
    m_strToldCode = Text(IDC_OPTBS_CODE);  // kept valid until the next such message
    if (GetParent()) GetParent()->PostMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM)(LPCSTR)m_strToldCode);
    m_bAutoReprice = true;
  }
  return 1;
}

void CKRDialog_OptBS::TakeExternalCode(const char* code, const char* price) {
  if (!code || !*code) return;
  m_bExternal = true;
  m_bFillPending = false;
  m_bAutoReprice = false;
  LoadLists();
  m_strExternal = code;
  m_bExternalPending = true;
  ResolveExternal();
  WritePrice(price ? price : "");
  // The maximum shown so far belongs to the previous contract: ask anew with the given price.
  m_llMaxQty = 0;
  RequestMax();
  if (m_nSide == 1) FocusBySetting(m_param.firstFocus);
}

// The handed-over code as the selected contract: its decimals from the basic information and, once the
// code list holds its trade code, the list's record. Until then nothing of an earlier contract is kept,
// so no order can go out for the previous contract under the new code.
void CKRDialog_OptBS::ResolveExternal() {
  const std::string code((LPCSTR)m_strExternal);
  const KRMD_struOptionBasicInfo* b = Basic(code.c_str());
  if (b) {
    m_nDecimals = KrOptionPriceDecimals(b->szUnderlyingType, sizeof b->szUnderlyingType);
    m_editPrice.m_nDecDigits = m_nDecimals;
  }
  // The name as the lists know it now (also when a code kept pending is taken later).
  SetDlgItemText(IDC_OPTBS_NAME,
                 b ? std::string(b->szContractName, strnlen(b->szContractName, sizeof b->szContractName)).c_str() : "");
  memset(&m_selected, 0, sizeof m_selected);
  strncpy(m_selected.szTradeCode, code.c_str(), sizeof m_selected.szTradeCode - 1);
  for (const CKRDCM_struOptionMarketCode& c : m_codes)
    if (strncmp(c.szTradeCode, code.c_str(), sizeof c.szTradeCode) == 0) {
      m_selected = c;
      m_editCode.SetEditText(std::string(c.szOptionCode, strnlen(c.szOptionCode, sizeof c.szOptionCode)).c_str(), -1);
      m_editCode.SetTipWndHide();
      break;
    }
  if (!m_codes.empty()) m_bExternalPending = false;
}

void CKRDialog_OptBS::OnWindowPosChanged(WINDOWPOS* pos) {
  CDialogEx::OnWindowPosChanged(pos);
  if (m_editCode.m_hWnd && m_editCode.GetTipShowState()) m_editCode.SetTipWndHide();
}

void CKRDialog_OptBS::OnChooser() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  CKR_Com_VerifySelect dlg(IDD_OKD_CHOOSER, this);
  if (dlg.DoModal() != IDOK || dlg.m_strContractCode.IsEmpty()) return;
  m_bExternal = false;
  m_bExternalPending = false;
  CodeEntry(dlg.m_strContractCode);
  FocusControl(IDC_OPTBS_PRICE);
  m_strToldCode = Text(IDC_OPTBS_CODE);  // kept valid until the next such message
  if (GetParent()) GetParent()->PostMessage(KR_OKD_CODE_TO_PARENT, 0, (LPARAM)(LPCSTR)m_strToldCode);
  m_bAutoReprice = true;
}

// The parent learns of every press (which panel, highlighted or not) straight through its
// PreTranslateMessage; the press then goes on as usual.
void CKRDialog_OptBS::HandPress(const MSG* pMsg) {
  CWnd* parent = GetParent();
  if (!parent) return;
  MSG copy = *pMsg;
  copy.message = m_bHighlighted ? KR_OKD_PRESS_ACTIVE : KR_OKD_PRESS_IDLE;
  parent->PreTranslateMessage(&copy);
}

BOOL COkdCodeEdit::PreTranslateMessage(MSG* pMsg) {
  // The search edit may take a press for itself (the first click selects all): the panel hears of it
  // before that.
  switch (pMsg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      if (CKRDialog_OptBS* panel = dynamic_cast<CKRDialog_OptBS*>(GetParent())) panel->HandPress(pMsg);
      break;
    default:
      break;
  }
  return CKR_SmartSearchEdit::PreTranslateMessage(pMsg);
}

void CKRDialog_OptBS::OnLock() {
  if (IsDlgButtonChecked(IDC_OPTBS_LOCK)) {
    if (!Text(IDC_OPTBS_QTY).IsEmpty()) {
      GetDlgItem(IDC_OPTBS_QTY)->EnableWindow(FALSE);
      return;
    }
    CheckDlgButton(IDC_OPTBS_LOCK, BST_UNCHECKED);
    Tip("请输入正确的委托数量,再锁定", nullptr);
    FocusControl(IDC_OPTBS_QTY);
    return;
  }
  GetDlgItem(IDC_OPTBS_QTY)->EnableWindow(TRUE);
}

void CKRDialog_OptBS::Tip(const char* text, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  CKR_Tip_Dlg dlg(parent, IDD_OKD_TIP, IDC_OKD_TIP_TEXT, AfxGetResourceHandle());
  dlg.SetTipTitle("提示");
  dlg.SetTipText(text);
  dlg.m_bShowCancel = 0;
  dlg.DoModal();
}

void CKRDialog_OptBS::ErrorDialog(const char* text) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the templates are this library's, wherever it is linked
  CKR_Tip_Dlg dlg(nullptr, IDD_OKD_ERROR, IDC_OKD_ERROR_TEXT, AfxGetResourceHandle());
  dlg.SetTipTitle("提示");
  dlg.SetTipText(text);
  dlg.m_bShowCancel = 0;
  dlg.DoModal();
}

bool CKRDialog_OptBS::FillAccount(CKROptionReqFun0200& row) {
  CKRZIVeravServerAccountInfo* trades = nullptr;
  int n = 0;
  bool ok = false;
  if (m_hTrade > 0 && KR_ZIVeravGetServerAccoutInfo(trades, n, 0) == 0 && trades) {
    for (int i = 0; i < n && !ok; ++i) {
      const CKRZIVeravServerAccountInfo& a = trades[i];
      if (a.nServerId != m_hTrade || !a.pLoginRows || a.nLoginCount <= 0) continue;
      ok = krquery::FillOrderAccount(row, a.pLoginRows, a.pHolderRows, a.nHolderCount, nullptr);
      if (!ok) memcpy(row.Common, a.pLoginRows, sizeof row.Common);
    }
  }
  KR_ZIVeravFreeAccountInfo(trades, n);
  return ok;
}

// The order is built once, before anything is asked: the contract, its basic row, the settings, the price and
// the quantity as they stand, the close-first and split rows. The confirmation shows those rows, and after 确定
// exactly those rows leave: a contract switch, a quote or a setting changed while the confirmation is open
// changes nothing that is sent.
int CKRDialog_OptBS::PlaceOrder() {
  UpdateData(TRUE);
  // 1. Input checks.
  if (!MarketUp(m_hOptionMarket) || !TradeUp(m_hTrade)) {
    Tip(kServersDown, nullptr);
    ResetFocus();
    return -1;
  }
  // The code entered waits for the market's lists: said, nothing sent, and the code is entered once they come.
  if (!m_strWaitingCode.IsEmpty() && Text(IDC_OPTBS_CODE) == m_strWaitingCode) {
    Tip(kListsComing, nullptr);
    ResetFocus();
    return -1;
  }
  // A field that refused some of the keys typed into it shows another text than the trader typed: nothing leaves
  // from it, and the field says so. It takes the focus as it is, nothing selected: the keys typed on after the Enter
  // are still not his order until he types the field anew (emptied, or typed over whole).
  for (COkdNumEdit* field : {&m_editPrice, &m_editQty})
    if (field->Refused() && field->IsWindowEnabled()) {
      if (::GetFocus() != field->m_hWnd) field->SetFocus();
      KrRefuseKey(field->m_hWnd, kTypedNotTaken);
      return -1;
    }
  const CKRDCM_struOptionMarketCode selected = m_selected;
  const KR_struParamHotKeyTrd param = m_param;
  const int decimals = m_nDecimals, side = m_nSide;
  const CString priceText = Text(IDC_OPTBS_PRICE), qtyText = Text(IDC_OPTBS_QTY);
  OkdInputCheck check;
  check.tradeCode = selected.szTradeCode;
  check.contractCode = selected.szOptionCode;
  check.priceText = priceText;
  check.quantityText = qtyText;
  check.decimals = decimals;
  check.split = param.autoSplit != 0;
  check.maxPerOrder = param.maxOrderAmount;
  check.limitCheck = m_hOptionMarket > 0;
  check.basic = Basic(selected.szTradeCode);
  std::string message;
  int64_t price = 0, quantity = 0;
  const OkdFocus focus = OkdCheckInput(check, &message, &price, &quantity);
  if (!message.empty()) {
    Tip(message.c_str(), nullptr);
    const int id = focus == OKD_FOCUS_CODE ? IDC_OPTBS_CODE : focus == OKD_FOCUS_QUANTITY ? IDC_OPTBS_QTY : IDC_OPTBS_PRICE;
    CWnd* w = GetDlgItem(id);
    FocusControl(w && w->IsWindowEnabled() ? id : IDC_OPTBS_PRICE);
    return -1;
  }
  const char* mode = side == 2 ? "限价卖出" : "限价买入";
  KRMD_struOptionBasicInfo basic;
  memset(&basic, 0, sizeof basic);
  if (const KRMD_struOptionBasicInfo* b = Basic(selected.szTradeCode)) basic = *b;
  else memcpy(basic.szOptionCode, selected.szOptionCode, sizeof basic.szOptionCode);
  // 2. The risk gate, quantity form.
  char text[300];
  memset(text, 0, sizeof text);
  int r = KR_JudgeRiskControl(reinterpret_cast<const char*>(&basic), (int)quantity, side, text, 295,
                              (__int64)basic.iContractUnit, 0);
  if (r < 1 && text[0] && !(param.sellAsCoveredOpen == 1 && side == 2 && r == -2)) {
    Tip(text, this);
    ResetFocus();
    return 0;
  }
  // 3. The underlying price, then the risk gate's underlying form.
  if (m_hStockMarket > 0) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(m_hStockMarket, 1101, rows, count, 0, m_underlyingKey, 1, (KR_ENUM_TICKDATA)0) == 0 && rows && count > 0) {
      uint32_t last = 0, prev = 0;
      memcpy(&last, rows + 88, 4);
      memcpy(&prev, rows + 72, 4);
      m_llUnderlyingPrice = last > 0 ? last : prev;
    }
    delete[] rows;
  }
  const int64_t underlyingPrice = m_llUnderlyingPrice;
  memset(text, 0, sizeof text);
  r = KR_JudgeRiskControl(reinterpret_cast<const char*>(&basic), (__int64)underlyingPrice, text, 295);
  if (r < 1 && text[0]) {
    Tip(text, this);
    ResetFocus();
    return 0;
  }
  // 4. The rows: close first unless two-sided positions are allowed, then the own split.
  KrOptionPositionTotals positions;
  KrOptionPlanInput plan;
  plan.side = side;
  plan.quantity = quantity;
  plan.coveredOpen = param.sellAsCoveredOpen == 1;
  plan.closeCoveredFirst = param.closeCoveredFirst != 0;
  plan.split = param.autoSplit != 0;
  plan.maxPerOrder = param.maxOrderAmount;
  if (param.allowBothSides != 1) {
    if (!ReadPositions(&positions, selected.szOptionCode)) {
      Tip("持仓数据尚未取得,请选择开仓或平仓", this);
      ResetFocus();
      return 0;
    }
    plan.positions = &positions;
  }
  const std::vector<KrOptionPlannedRow> planned = KrOptionPlanRows(plan);
  std::vector<CKROptionReqFun0200> rows;
  CKROptionReqFun0200 base;
  memset(&base, 0, sizeof base);
  base.llPrice = price;
  base.nMarket = KrOptionExchangeOfMarket(selected.nMarket);
  memcpy(base.szContractCode, selected.szOptionCode, sizeof base.szContractCode);
  // Without the account's shareholder row of the contract's market the rows cannot be made: said, and nothing
  // is asked or sent.
  if (!FillAccount(base)) {
    KR_AddErrorLog(kModule, 6, "CKRDialog_OptBS::PlaceOrder", __LINE__, "获取股东代码失败!");
    Tip(kNoHolder, this);
    ResetFocus();
    return 0;
  }
  for (const KrOptionPlannedRow& p : planned) {
    CKROptionReqFun0200 row = base;
    row.nTradeType = side;
    row.cOpenClose = p.openClose;
    row.cCovered = p.covered;
    row.nPriceType = 1;
    row.llQuantity = p.quantity;
    rows.push_back(row);
  }
  const std::string name(selected.szName, strnlen(selected.szName, sizeof selected.szName));
  // 5. The confirmation, made from the rows about to leave.
  if (param.confirmOrder && !rows.empty()) {
    int kinds = 0, remind = 0;
    KR_ContractType(reinterpret_cast<const char*>(&basic), (__int64)underlyingPrice, kinds, remind);
    int64_t total = 0;
    for (const CKROptionReqFun0200& row : rows) total += row.llQuantity;
    const std::string code(rows[0].szContractCode, strnlen(rows[0].szContractCode, sizeof rows[0].szContractCode));
    CKR_EntrustSure sure(this);
    sure.SetTitle("委托下单");
    sure.SetEntrustText(OkdSummaryText(mode, code.c_str(), name.c_str(), total, rows[0].llPrice, basic.iContractUnit,
                                       decimals, (int)rows.size())
                            .c_str());
    const int shown = kinds & remind & 7;
    std::string warn;
    if (shown & 1) warn = "严重价外合约";
    if (shown & 2) warn += warn.empty() ? "合约近期调整" : ";合约近期调整";
    if (shown & 4) warn += warn.empty() ? "合约临近到期" : ";合约临近到期";
    sure.SetWarnText(warn.c_str());
    sure.m_nNoWarning = shown ? 0 : 1;
    if (sure.DoModal() != IDOK) {
      ResetFocus();
      return -1;
    }
    if (shown && sure.m_nDontRemind) KR_SetContractPointOut(reinterpret_cast<const char*>(&basic), remind & ~shown);
  }
  // 6. Exactly the rows built above.
  if (!rows.empty()) {
    const int pack = KrOptionOrderRowsSendable(rows.data(), (int)rows.size())
                         ? KR_SendRequest(m_hWnd, 140200, KR_OKD_TRADE_ANSWER, m_hTrade, reinterpret_cast<char*>(rows.data()),
                                          (int)rows.size(), nullptr, 0, nullptr, 0)
                         : -1;
    if (pack > 0) {
      m_waiting.Sent(pack, rows);  // kept until answered
      // The price typed for this order was for this order: the next tick writes the contract's default again,
      // unless the trader types into the price or puts the caret in it before then.
      m_bPriceTyped = false;
    }
    if (pack <= 0) {
      KR_AddErrorLog(kModule, 6, "CKRDialog_OptBS::PlaceOrder", __LINE__, "委托发送失败");
      Tip(kServersDown, this);
    } else {
      for (const CKROptionReqFun0200& row : rows) {
        char type[10];
        snprintf(type, sizeof type, "%s", KrOptionTradeTypeText(row.nTradeType, row.cOpenClose, row.cCovered));
        char line[256];
        const std::string code(row.szContractCode, strnlen(row.szContractCode, sizeof row.szContractCode));
        if (KrOptionSentOrderLine(row.nPriceType, type, code.c_str(), name.c_str(), row.llQuantity, row.llPrice, false,
                                  line, sizeof line))
          KR_AddLogInfo(kModule, 2, "%s", line);
      }
    }
  }
  m_bFillPending = true;
  ResetFocus();
  return 0;
}

LRESULT CKRDialog_OptBS::OnTradeAnswer(WPARAM wp, LPARAM) {
  __KR_AnsHead_Normal head;
  memset(&head, 0, sizeof head);
  if (!wp) return 0;
  memcpy(&head, reinterpret_cast<const void*>(wp), sizeof head);  // the layer's copy: read, never freed
  char* rows = nullptr;
  int count = 0;
  if (head.nFunNo == 140200) {
    // Rows whose outcome the transport cannot tell (the rest of the request never came, or the link was lost)
    // are named to the trader, to be looked up in 当日委托.
    if (head.nResult == KR_ANSRESULT_PARTSLOST || head.nResult == KR_ANSRESULT_LINKLOST) {
      const std::vector<CKROptionReqFun0200> lost = m_waiting.Unanswered(head.nPackId);
      const std::string why(head.szResult, strnlen(head.szResult, sizeof head.szResult));
      KR_AddLogInfo(kModule, 7, "委托失败,%s ", why.c_str());
      if (!lost.empty()) {
        const std::string text = krhold::UnknownOrdersText(lost);
        KR_AddLogInfo(kModule, 5, "%s", text.c_str());
        ErrorDialog(text.c_str());
        ResetFocus();
      }
      return 0;
    }
    if (KR_GetAns(140200, m_hTrade, rows, count, 0, 0, head.nPackId) != 0 || !rows || count <= 0) {
      delete[] rows;
      // A refusal without rows stands for one row of its request: that row failed with the head's text.
      if (head.nResult != 0) ReportFailedRequest(head);
      return 0;
    }
    const CKROptionAnsFun0200* a = reinterpret_cast<const CKROptionAnsFun0200*>(rows);
    m_waiting.Answered(head.nPackId, a, count);
    if (head.nResult == 0) WriteOrderLog(count, rows, kModule);
    for (int i = 0; rows && i < count; ++i) {
      const std::string err(a[i].szErrText, strnlen(a[i].szErrText, sizeof a[i].szErrText));
      const std::string code(a[i].szContractCode, strnlen(a[i].szContractCode, sizeof a[i].szContractCode));
      if (head.nResult == 0 || err.empty()) continue;
      KR_AddLogInfo(kModule, 7, "委托失败,合约编码:%s,%s ", code.c_str(), err.c_str());
      ErrorDialog(OkdFailureText(err.c_str(), KrOptionTradeTypeText(a[i].nTradeType, a[i].cOpenClose, a[i].cCovered),
                                 code.c_str(), a[i].llQuantity, a[i].llPrice).c_str());
      ResetFocus();
    }
    delete[] rows;
    return 1;
  }
  if (head.nFunNo == 140202) {
    if (KR_GetAns(140202, m_hTrade, rows, count, 0, 0, head.nPackId) != 0) {
      delete[] rows;
      return 0;
    }
    if (rows && count > 0) {
      const int64_t max = reinterpret_cast<const CKROptionAnsFun0202*>(rows)->llMaxQuantity;
      if (max != m_llMaxQty) {
        m_llMaxQty = max;
        ShowQuantities();
      }
      if (m_param.autoAmount == 2 && ::GetFocus() == GetDlgItem(IDC_OPTBS_QTY)->m_hWnd) {
        char t[32];
        snprintf(t, sizeof t, "%d", (int)m_llMaxQty);
        SetDlgItemText(IDC_OPTBS_QTY, t);
        FocusControl(IDC_OPTBS_QTY);
      }
    }
    delete[] rows;
    return 1;
  }
  return 1;
}

void CKRDialog_OptBS::ReportFailedRequest(const __KR_AnsHead_Normal& head) {
  CKROptionReqFun0200 row;
  if (!m_waiting.Take(head.nPackId, std::string(), &row)) return;
  const std::string err(head.szResult, strnlen(head.szResult, sizeof head.szResult));
  const std::string code(row.szContractCode, strnlen(row.szContractCode, sizeof row.szContractCode));
  KR_AddLogInfo(kModule, 7, "委托失败,合约编码:%s,%s ", code.c_str(), err.c_str());
  ErrorDialog(OkdFailureText(err.c_str(), KrOptionTradeTypeText(row.nTradeType, row.cOpenClose, row.cCovered),
                             code.c_str(), row.llQuantity, row.llPrice).c_str());
  ResetFocus();
}

HBRUSH CKRDialog_OptBS::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  const bool sell = m_nSide == 2;
  if (id >= IDC_OPTBS_SIDE && id <= IDC_OPTBS_QTY_LABEL) {
    pDC->SelectObject(&m_font12);
    if (m_bHighlighted) {
      pDC->SetBkColor(sell ? RGB(0, 172, 0) : RGB(255, 73, 85));
      pDC->SetTextColor(sell ? RGB(255, 255, 255) : RGB(255, 255, 0));
      return sell ? m_brGreen : m_brRed;
    }
    pDC->SetBkColor(RGB(182, 182, 170));
    pDC->SetTextColor(RGB(0, 0, 0));
    return m_brGrey;
  }
  if (id == IDC_OPTBS_NAME) {
    pDC->SetBkColor(sell ? RGB(0, 172, 0) : RGB(255, 73, 85));
    pDC->SetTextColor(RGB(10, 10, 10));
    return sell ? m_brGreen : m_brRed;
  }
  if (id == IDC_OPTBS_FRAME || id == IDC_OPTBS_AVAIL || id == IDC_OPTBS_CLOSABLE) {
    pDC->SetBkColor(RGB(0, 0, 0));
    pDC->SetTextColor(RGB(255, 255, 0));
    return m_brBlack;
  }
  if (id == IDC_OPTBS_LOCK || id == IDC_OPTBS_CHOOSE) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkColor(RGB(15, 179, 178));
    return m_brTeal;
  }
  if (id == IDC_OPTBS_CODE || id == IDC_OPTBS_PRICE || (id == IDC_OPTBS_QTY && !IsDlgButtonChecked(IDC_OPTBS_LOCK))) {
    pDC->SetBkColor(RGB(0, 0, 170));
    pDC->SetTextColor(RGB(255, 255, 255));
    return m_brBlue;
  }
  return hbr;
}
