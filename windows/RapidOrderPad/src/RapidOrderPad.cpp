// The rapid order pad. See KrRapidOrderPad.h.
#include "KrRapidOrderPad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrFileReplace.h"
#include "KrHeads.h"
#include "KrPath.h"
#include "KrQueryKit.h"
#include "KrQuoteStore.h"
#include "TradeInline.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LogSink.h"

namespace {

enum {
  kOrderFun = 110200,
  kPositionFun = 110302,
  kLendableFun = 120301,
  kLevelSent = 2,
  kLevelError = 6,
  kLevelAnswer = 7,
  kBookRows = 11,
  kBookColumns = 4,
  kBookRowHeight = 23,
  kColumnWidth = 88,
  kMaxAnswerLines = 4,
};

const COLORREF kPadBack = RGB(210, 210, 210);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 128, 0);
const char kTitle[] = "高频交易";
const int kMostDecimals = 3;  // the most decimals of a stock price (a fund's), while no code gives its own
const char kAmountFile[] = "SaveStockAmount.data";
const char kFunction[] = "CQXRapidOrderPad::EntrustOrder";

std::string Trimmed(const CString& s) { return std::string((LPCSTR)s); }

COLORREF Against(int64_t price, int64_t preClose) {
  return price > preClose ? kRed : price < preClose ? kGreen : RGB(0, 0, 0);
}

}  // namespace

IMPLEMENT_DYNCREATE(CQXRapidOrderPad, CKR_DialogExt)

BEGIN_MESSAGE_MAP(CQXRapidOrderPad, CKR_DialogExt)
  ON_EN_CHANGE(KR_IDC_RAPID_CODE, OnCodeChange)
  ON_BN_CLICKED(KR_IDC_RAPID_SEND, OnSendClicked)
  ON_BN_CLICKED(KR_IDC_RAPID_SETAMOUNT, OnSetAmount)
  ON_STN_CLICKED(KR_IDC_RAPID_REMAINCAPTION, OnRemainClicked)
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMsgMarketCentre)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnMsgTradeAnswer)
  ON_MESSAGE(WM_KR_STOCKGRID_CLICK, OnBookClick)
  ON_MESSAGE(WM_KR_SETTINGCHANGED, OnSettingChanged)
  ON_MESSAGE(WM_HELP, OnHelpMsg)
  ON_WM_TIMER()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CQXRapidOrderPad::CQXRapidOrderPad()
    : CKR_DialogExt(KR_IDD_RAPIDORDERPAD, nullptr),
      m_nMarketServer(-1),
      m_nTradeServer(-1),
      m_nTradeIndex(-1),
      m_pAccounts(nullptr),
      m_nAccountCount(0),
      m_bHasSelected(false),
      m_bHasSnapshot(false),
      m_nKeyCount(0),
      m_pPositions(nullptr),
      m_nPositionBytes(0),
      m_pLendable(nullptr),
      m_nLendableCount(0),
      m_nLendableBytes(0),
      m_pAnswers(nullptr),
      m_nAnswerBytes(0),
      m_nMarketType(-1),
      m_nQuantity(0),
      m_nPrice(0),
      m_nDirection(1),
      m_nAnswerLines(0),
      m_nDecimals(3),
      m_crLast(RGB(0, 0, 0)),
      m_crOpen(RGB(0, 0, 0)),
      m_price(KR_NUMEDIT_STOCK),
      m_quantity(KR_NUMEDIT_STOCK) {
  std::memset(&m_selected, 0, sizeof m_selected);
  std::memset(&m_snapshot, 0, sizeof m_snapshot);
}

CQXRapidOrderPad::~CQXRapidOrderPad() {
  KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccountCount);
  delete[] m_pPositions;
  delete[] m_pLendable;
  delete[] m_pAnswers;
}

// ---- start --------------------------------------------------------------------------------------------------

BOOL CQXRapidOrderPad::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(WS_SYSMENU | WS_MINIMIZEBOX, WS_CLIPCHILDREN);
  m_brush.CreateSolidBrush(kPadBack);
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x10, "宋体");
  m_code.SubclassDlgItem(KR_IDC_RAPID_CODE, this);
  m_code.SetLimitText(6);
  m_price.SubclassDlgItem(KR_IDC_RAPID_PRICE, this);
  m_price.m_bDecimal = TRUE;
  m_price.m_nDecDigits = kMostDecimals;  // until a code gives its stock's own
  m_price.m_nIntDigits = 5;  // four digits and the sign
  m_quantity.SubclassDlgItem(KR_IDC_RAPID_QUANTITY, this);
  SetDlgItemText(KR_IDC_RAPID_AMOUNT, m_strAmountText.c_str());
  if (m_frame.SubclassDlgItem(KR_IDC_RAPID_FRAME, this)) m_frame.SetBkColor(0);

  m_book.Create(CRect(0, 0, 0, 0), this, KR_IDC_RAPID_BOOK, WS_CHILD | WS_VISIBLE);
  m_book.SetGridSize(kBookRows, kBookColumns, 1);
  for (int r = 1; r < kBookRows; ++r) m_book.SetRowHeight(r, kBookRowHeight);
  const char* heads[kBookColumns] = {"买价", "买量", "卖价", "卖量"};
  for (int c = 0; c < kBookColumns; ++c) {
    m_book.SetCellType(0, c, RUNTIME_CLASS(CKR_StockHeadGridCell));
    m_book.SetCellText(0, c, heads[c]);
  }

  FindServers();
  SetDlgItemText(KR_IDC_RAPID_DIRECTION, krstock::DirectionLabel(m_nDirection));
  LoadKeys();
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    char cls[16] = {0};
    ::GetClassNameA(child->m_hWnd, cls, sizeof cls);
    if (_stricmp(cls, "Static") == 0) child->SetFont(&m_font);
  }
  CString folder;
  if (KR_OnGetConfigPath(folder) == 0 && !folder.IsEmpty())
    m_strAmountPath = KrPathJoin(std::string((LPCSTR)folder), kAmountFile);
  LoadAmounts();
  SetTimer(KR_RAPID_TIMER, 500, nullptr);
  PlaceBook();
  return TRUE;
}

void CQXRapidOrderPad::FindServers() {
  // The servers found are kept while their data layers know them (and the account is logged in); a switch of
  // site, or a lost link and a new login on a new server, ends them: they are looked up again and the selected
  // code's quotes asked where they are now. The code table read is kept until the new server holds its own.
  if (KrStockHoldMarket(m_nMarketServer, m_codes) && m_bHasSelected) RequestSnapshot();
  const CKRZIVeravServerAccountInfo* a = Account();
  if (KrStockTradeServerStale(m_nTradeServer, a && a->nLoginCount > 0)) {
    KR_ZIVeravFreeAccountInfo(m_pAccounts, m_nAccountCount);
    m_pAccounts = nullptr;
    m_nAccountCount = 0;
    m_nTradeServer = KrStockFindTradeServer(m_pAccounts, m_nAccountCount, &m_nTradeIndex);
  }
}

void CQXRapidOrderPad::RequestSnapshot() {
  __KR_ReqHead_Normal head = KrQueryMarketHead(1101, 1, (int)sizeof(CKRDCM_struStockMarketCode), m_hWnd);
  KR_RADorivuSendReqData(m_nMarketServer, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&m_selected),
                         nullptr, nullptr, nullptr, nullptr);
}

void CQXRapidOrderPad::LoadKeys() {
  m_keys.clear();
  m_nKeyCount = 0;
  void* buffer = nullptr;
  int count = 0;
  if (KR_GetQXShortKey(buffer, count, 0) == 0 && buffer && count > 0) {
    const KR_struQXShortKey* k = static_cast<const KR_struQXShortKey*>(buffer);
    // Six directions: records past the sixth have no direction; fewer leave the last directions keyless.
    m_keys.assign(k, k + std::min(count, 6));
    m_nKeyCount = (int)m_keys.size();
  }
  delete[] static_cast<char*>(buffer);
}

void CQXRapidOrderPad::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != KR_RAPID_TIMER) {
    CKR_DialogExt::OnTimer(nIDEvent);
    return;
  }
  if (!IsWindowVisible()) return;
  const bool hadCodes = !m_codes.empty();
  FindServers();  // every tick: the servers found are watched for their end as well
  // A code typed before the code table came is selected now.
  if (!hadCodes && !m_codes.empty() && !m_bHasSelected && m_code.m_hWnd && m_code.GetWindowTextLength() == 6)
    SelectCode();
}

LRESULT CQXRapidOrderPad::OnSettingChanged(WPARAM, LPARAM) {
  LoadKeys();
  return 0;
}

const CKRZIVeravServerAccountInfo* CQXRapidOrderPad::Account() const {
  if (!m_pAccounts || m_nTradeIndex < 0 || m_nTradeIndex >= m_nAccountCount) return nullptr;
  return &m_pAccounts[m_nTradeIndex];
}

// ---- code and quote -----------------------------------------------------------------------------------------

void CQXRapidOrderPad::OnCodeChange() { SelectCode(); }

void CQXRapidOrderPad::ClearPad() {
  for (int r = 1; r < kBookRows; ++r)
    for (int c = 0; c < kBookColumns; ++c) m_book.SetCellText(r, c, "");
  const int ids[] = {KR_IDC_RAPID_OPEN,   KR_IDC_RAPID_UPPER,  KR_IDC_RAPID_LOWER,  KR_IDC_RAPID_LAST,
                     KR_IDC_RAPID_PRECLOSE, KR_IDC_RAPID_NAME, KR_IDC_RAPID_CHANGE, KR_IDC_RAPID_REMAIN,
                     KR_IDC_RAPID_AMOUNT, KR_IDC_RAPID_PRICE,  KR_IDC_RAPID_QUANTITY};
  for (int id : ids) SetDlgItemText(id, "");
  m_strCode.clear();
  m_bHasSelected = false;
  m_bHasSnapshot = false;
  m_price.m_nDecDigits = kMostDecimals;
  SetWindowText(kTitle);
  SendMessage(WM_NCPAINT, 1, 0);
}

void CQXRapidOrderPad::SelectCode() {
  CString text;
  GetDlgItemText(KR_IDC_RAPID_CODE, text);
  if (text.GetLength() != 6) {
    ClearPad();
    return;
  }
  const std::string code = Trimmed(text);
  const CKRDCM_struStockMarketCode* found = nullptr;
  for (const CKRDCM_struStockMarketCode& r : m_codes)
    if (std::string(r.szCode, strnlen(r.szCode, sizeof r.szCode)) == code) {
      found = &r;
      break;
    }
  if (!found) return;
  m_strCode = code;
  m_selected = *found;
  m_bHasSelected = true;
  m_bHasSnapshot = false;
  m_nMarketType = found->nMarket;
  // The price takes the stock's decimals and no more: a key past them is refused at the field with its reason,
  // never left for the send to refuse. By the code until the snapshot gives them.
  m_price.m_nDecDigits = krstock::CodePriceDecimals(code);
  if (m_nMarketServer >= 0) RequestSnapshot();
  // The pad keeps its own caption, by which the trader finds it among the windows; the stock's name shows
  // beside the code at once, from the code table, before its snapshot comes.
  SetDlgItemText(KR_IDC_RAPID_NAME, std::string(found->szName, strnlen(found->szName, sizeof found->szName)).c_str());
  // A snapshot held already shows at once; later ones come with the notices.
  if (ReadSnapshot()) ShowSnapshot();
}

bool CQXRapidOrderPad::ReadSnapshot() {
  if (m_nMarketServer < 0 || !m_bHasSelected) return false;
  char* rows = nullptr;
  int count = 0;
  const bool ok = KR_RADorivuGetMaintianData(m_nMarketServer, 1101, rows, count, krstock::kSnapshotSize,
                                             reinterpret_cast<char*>(&m_selected), 1, (KR_ENUM_TICKDATA)0) == 0 &&
                  rows && count > 0;
  if (ok) std::memcpy(&m_snapshot, rows, sizeof m_snapshot);
  delete[] rows;
  m_bHasSnapshot = ok && std::string(m_snapshot.szCode, strnlen(m_snapshot.szCode, sizeof m_snapshot.szCode)) == m_strCode;
  return m_bHasSnapshot;
}

LRESULT CQXRapidOrderPad::OnMsgMarketCentre(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nResult != 0 || head.nFunNo != 1101) return 1;
  if (m_strCode.empty()) return 0;
  if (ReadSnapshot()) ShowSnapshot();
  return 0;
}

void CQXRapidOrderPad::ShowSnapshot() {
  const CKRDCM_struStockMarketData& s = m_snapshot;
  m_nDecimals = krstock::SnapshotDecimals(s);
  m_price.m_nDecDigits = m_nDecimals;
  const auto price = [&](int64_t v) { return krstock::PriceText(v, m_nDecimals); };
  m_crOpen = Against(s.nOpenPrice, s.nPreClose);
  m_crLast = Against(s.nLastPrice, s.nPreClose);
  SetDlgItemText(KR_IDC_RAPID_OPEN, price(s.nOpenPrice).c_str());
  SetDlgItemText(KR_IDC_RAPID_UPPER, price(s.nUpperLimit).c_str());
  SetDlgItemText(KR_IDC_RAPID_LOWER, price(s.nLowerLimit).c_str());
  SetDlgItemText(KR_IDC_RAPID_LAST, price(s.nLastPrice).c_str());
  SetDlgItemText(KR_IDC_RAPID_PRECLOSE, price(s.nPreClose).c_str());
  SetDlgItemText(KR_IDC_RAPID_NAME, std::string(s.szName, strnlen(s.szName, sizeof s.szName)).c_str());
  SetDlgItemText(KR_IDC_RAPID_CHANGE, krstock::ChangeText(s.nLastPrice, s.nPreClose).c_str());
  char vol[32];
  for (int i = 0; i < 10; ++i) {
    m_book.SetCellText(i + 1, 0, price(s.arrnBidPrice[i]).c_str());
    std::snprintf(vol, sizeof vol, "%d", (int)(s.arrnBidVolume[i] / 100));
    m_book.SetCellText(i + 1, 1, vol);
    m_book.SetCellText(i + 1, 2, price(s.arrnAskPrice[i]).c_str());
    std::snprintf(vol, sizeof vol, "%d", (int)(s.arrnAskVolume[i] / 100));
    m_book.SetCellText(i + 1, 3, vol);
  }
  CalcDefaultAmount(false);
}

// ---- keys, prices and amounts -------------------------------------------------------------------------------

BOOL CQXRapidOrderPad::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
    if (pMsg->wParam == VK_RETURN) {
      EntrustOrder();
      return TRUE;
    }
    for (int i = 0; i < m_nKeyCount && i < 6; ++i)
      if (m_keys[(size_t)i].key != 0 && (WPARAM)m_keys[(size_t)i].key == pMsg->wParam) {
        m_nDirection = krstock::kDirections[i];
        SetDlgItemText(KR_IDC_RAPID_DIRECTION, krstock::DirectionLabel(m_nDirection));
        CalcDefaultAmount(true);
        SetKeyPrice();
        return TRUE;
      }
  }
  return CKR_DialogExt::PreTranslateMessage(pMsg);
}

void CQXRapidOrderPad::SetKeyPrice() {
  if (!ReadSnapshot()) return;
  const int row = (int)(std::find(krstock::kDirections, krstock::kDirections + 6, m_nDirection) - krstock::kDirections);
  if (row >= m_nKeyCount) return;
  const KR_struQXShortKey& k = m_keys[(size_t)row];
  // A key without a price (its level is empty, or the snapshot was zeroed by a market reset) empties the box:
  // neither a price the key does not mean nor the last direction's price stays there to be sent.
  SetDlgItemText(KR_IDC_RAPID_PRICE, krstock::KeyPriceText(m_snapshot, k.bookPrice, k.priceOffset).c_str());
}

void CQXRapidOrderPad::CalcDefaultAmount(bool toQuantity) {
  if (m_strCode.empty()) return;
  krstock::HeldPosition pos;
  if (m_nTradeServer >= 0) {
    int count = 0;
    if (KR_ZIVeravGetMaintianData(m_nTradeServer, kPositionFun, m_pPositions, count, m_nPositionBytes) == 0 &&
        m_pPositions && count > 0) {
      m_nPositionBytes = std::max(m_nPositionBytes, count * krstock::kPositionRowSize);
      pos = krstock::PositionOf(m_pPositions, count, m_strCode);
    } else {
      delete[] m_pPositions;
      m_pPositions = nullptr;
      m_nPositionBytes = 0;
    }
  }
  int64_t amount = 0;
  if (!krstock::DefaultAmount(m_nDirection, pos, krstock::SavedAmount(m_amounts, m_strCode), &amount)) return;
  m_strAmountText = krstock::AmountText(amount);
  if (toQuantity) SetDlgItemText(KR_IDC_RAPID_QUANTITY, m_strAmountText.c_str());
  SetDlgItemText(KR_IDC_RAPID_AMOUNT, m_strAmountText.c_str());
}

void CQXRapidOrderPad::OnSetAmount() {
  CCInputNumber dlg(this);
  if (dlg.DoModal() != IDOK) return;
  const std::string text = Trimmed(dlg.m_strNumber);
  if (m_strCode.empty() || text.empty()) return;
  SetDlgItemText(KR_IDC_RAPID_AMOUNT, text.c_str());
  SetDlgItemText(KR_IDC_RAPID_QUANTITY, text.c_str());
  m_strAmountText = text;
  krstock::SetSavedAmount(&m_amounts, m_strCode, (int32_t)krstock::OrderQuantity(text));  // the dialog took it whole
}

void CQXRapidOrderPad::OnRemainClicked() {
  if (m_nTradeServer >= 0) {
    int count = 0;
    char* rows = nullptr;
    // A failed read keeps the rows held before.
    if (KR_ZIVeravGetMaintianData(m_nTradeServer, kLendableFun, rows, count, 0) == 0 && rows && count > 0) {
      delete[] m_pLendable;
      m_pLendable = rows;
      m_nLendableCount = count;
      rows = nullptr;
    }
    delete[] rows;
  }
  const size_t size = sizeof(CKRCreditAnsFun0301);
  for (int i = 0; m_pLendable && i < m_nLendableCount; ++i) {
    CKRCreditAnsFun0301 r;
    std::memcpy(&r, m_pLendable + (size_t)i * size, size);
    if (!m_strCode.empty() && std::string(r.szSecCode, strnlen(r.szSecCode, sizeof r.szSecCode)) == m_strCode) {
      char text[32];
      std::snprintf(text, sizeof text, "%lld", (long long)r.llShortSellable);
      SetDlgItemText(KR_IDC_RAPID_REMAIN, text);
    }
  }
}

LRESULT CQXRapidOrderPad::OnBookClick(WPARAM wParam, LPARAM lParam) {
  if (!m_book.m_hWnd) return 0;
  const int row = (int)wParam, col = (int)lParam;
  if (!m_book.IsValid(row, col)) return 0;
  const CString text = m_book.GetCellText(row, col < 2 ? 0 : 2);
  if (text.IsEmpty()) return 0;
  SetDlgItemText(KR_IDC_RAPID_PRICE, text);
  return 1;
}

// ---- sending ------------------------------------------------------------------------------------------------

void CQXRapidOrderPad::OnSendClicked() { EntrustOrder(); }

void CQXRapidOrderPad::Tip(const char* text) { MessageBox(text, "提示", MB_OK | MB_ICONEXCLAMATION); }

void CQXRapidOrderPad::LogError(int line, const char* text) {
  KR_AddLogInfo(KR_RAPID_LOG_MODULE, kLevelError, "%s", krstock::ErrorLine(kFunction, line, text).c_str());
}

void CQXRapidOrderPad::EntrustOrder() {
  FindServers();
  CString text;
  GetDlgItemText(KR_IDC_RAPID_CODE, text);
  m_strCode = Trimmed(text);
  if (m_strCode.empty()) return Tip("请输入正确的证券代码");
  const CKRDCM_struStockMarketCode* record = nullptr;
  for (const CKRDCM_struStockMarketCode& r : m_codes)
    if (std::string(r.szCode, strnlen(r.szCode, sizeof r.szCode)) == m_strCode) {
      record = &r;
      break;
    }
  if (!record) return Tip("请输入合法的证券代码");
  // The price and quantity exactly as the fields show them (StockKit's strict parse), at the stock's decimals as
  // its snapshot gives them (by its code without one): never cut or rounded into another number; a price with
  // more decimals than the stock's is refused.
  m_selected = *record;
  m_bHasSelected = true;
  const bool quoted = ReadSnapshot();
  const int decimals = quoted ? krstock::SnapshotDecimals(m_snapshot) : krstock::CodePriceDecimals(m_strCode);
  GetDlgItemText(KR_IDC_RAPID_PRICE, text);
  const int64_t price = krstock::OrderPrice(Trimmed(text), decimals);
  if (price <= 0) return Tip("请输入正确的委托价格");
  m_nPrice = price;
  GetDlgItemText(KR_IDC_RAPID_QUANTITY, text);
  const int64_t quantity = krstock::OrderQuantity(Trimmed(text));
  if (quantity <= 0) return Tip("请输入正确的委托数量");
  if (krstock::NeedsRoundLot(m_nDirection) && quantity % 100 != 0) return Tip("委托数量必须为100的整数倍!");
  m_nQuantity = quantity;
  if (m_nTradeServer < 0) return;
  std::string refusal = KrStockTradeServerRefusal(m_nTradeServer);
  if (refusal.empty()) refusal = KrStockMarketServerRefusal(m_nMarketServer);
  if (!refusal.empty()) return Tip(refusal.c_str());
  // The limit check on the snapshot of the code read above (none: no check).
  std::string limitText;
  if (krstock::CheckLimitPrice(m_strCode, price, quoted ? &m_snapshot : nullptr, &limitText) != krstock::kLimitOk)
    return Tip(limitText.c_str());
  int market = 0;
  if (!krstock::TradeMarketOf(record->nMarket, &market)) return LogError(__LINE__, "市场类型转换失败");
  const CKRZIVeravServerAccountInfo* account = Account();
  const char* holder = account ? krstock::HolderRowOf(account->pHolderRows, account->nHolderCount, market) : nullptr;
  if (!holder) {
    LogError(__LINE__, "获取股东代码失败");
    return Tip("获取股东代码失败");
  }
  krstock::OrderFields f;
  f.code = m_strCode;
  f.market = market;
  f.tradeType = m_nDirection;
  f.quantity = quantity;
  f.price = price;
  CKRStockReqFun0200 row;
  if (!krstock::FillOrderRow(f, account->nLoginCount > 0 ? account->pLoginRows : nullptr, holder, &row)) {
    LogError(__LINE__, "委托数据准备失败");
    return Tip("委托数据准备失败,禁止委托下单");
  }
  int counts[5] = {1, 0, 0, 0, 0}, sizes[5] = {krstock::kOrderRowSize, 0, 0, 0, 0};
  const int r = KR_SendRequest(m_hWnd, kOrderFun, WM_KR_TRADEANSWER, m_nTradeServer, reinterpret_cast<char*>(&row),
                               1, counts, 5, sizes, 5);
  if (r > 0) {
    KR_AddLogInfo(KR_RAPID_LOG_MODULE, kLevelSent, "%s", krstock::OrderSentLine(row).c_str());
    ReadyNextOrder();
    return;
  }
  LogError(__LINE__, "发送委托下单指令失败");
  Tip("发送委托下单指令失败");
}

// The next order starts at its code, at once, whatever the answer's delay: the code sent stays shown, selected
// whole, so that the next code typed replaces it instead of landing in the price or quantity just sent (where
// the direction key would then price and size it for the old code).
void CQXRapidOrderPad::ReadyNextOrder() {
  CWnd* top = GetTopLevelParent();
  if (!m_code.m_hWnd || (top && ::GetActiveWindow() != top->m_hWnd)) return;
  m_code.SetFocus();
  m_code.SetSel(0, -1);
}

LRESULT CQXRapidOrderPad::OnMsgTradeAnswer(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  __KR_AnsHead_Normal head;
  std::memcpy(&head, reinterpret_cast<const void*>(wParam), sizeof head);
  if (head.nFunNo != kOrderFun) return 1;
  int count = 0;
  const bool read = KR_GetAns(kOrderFun, m_nTradeServer, m_pAnswers, count, m_nAnswerBytes, 0, head.nPackId) == 0 &&
                    m_pAnswers && count > 0;
  if (read) m_nAnswerBytes = std::max(m_nAnswerBytes, count * krstock::kAnswerRowSize);
  const CKRStockAnsFun0200* rows = reinterpret_cast<const CKRStockAnsFun0200*>(m_pAnswers);
  if (head.nResult == 0) {
    if (!read) return 1;
    CString shown;
    GetDlgItemText(KR_IDC_RAPID_ANSWERS, shown);
    std::string lines = Trimmed(shown);
    for (int i = 0; i < count; ++i) {
      if (m_nAnswerLines >= kMaxAnswerLines) {
        lines.clear();
        m_nAnswerLines = 0;
      }
      CKRStockAnsFun0200 a;
      std::memcpy(&a, &rows[i], sizeof a);
      if (a.nResult != 0) {
        // A row refused on its own under a head that says nothing failed: its refusal, not a number.
        const std::string error(a.szErrText, strnlen(a.szErrText, sizeof a.szErrText));
        MessageBox(error.empty() ? "委托失败" : error.c_str(), "提示", MB_OK);
        continue;
      }
      lines += "委托编号:" + std::string(a.szOrderNo, strnlen(a.szOrderNo, sizeof a.szOrderNo)) + "\r\n";
      ++m_nAnswerLines;
    }
    SetDlgItemText(KR_IDC_RAPID_ANSWERS, lines.c_str());
  } else {
    const std::string error(head.szResult, strnlen(head.szResult, sizeof head.szResult));
    MessageBox(error.empty() ? "委托失败" : error.c_str(), "提示", MB_OK);  // a refusal without text is said too
    if (!error.empty()) KR_AddLogInfo(KR_RAPID_LOG_MODULE, kLevelAnswer, "错误信息:%s", error.c_str());
  }
  for (int i = 0; read && i < count; ++i) {
    CKRStockAnsFun0200 a;
    std::memcpy(&a, &rows[i], sizeof a);
    const std::string line = krstock::OrderAnswerLine(a);
    if (!line.empty()) KR_AddLogInfo(KR_RAPID_LOG_MODULE, kLevelAnswer, "%s", line.c_str());
  }
  return 1;
}

// ---- layout and drawing -------------------------------------------------------------------------------------

void CQXRapidOrderPad::PlaceBook() {
  if (!m_book.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_book.SetWindowPos(nullptr, client.left + 10, client.top * 2 + 100, 352, 270, SWP_NOZORDER | SWP_NOACTIVATE);
  for (int c = 0; c < kBookColumns; ++c) m_book.SetColumnWidth(c, kColumnWidth);
}

void CQXRapidOrderPad::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlaceBook();
}

BOOL CQXRapidOrderPad::OnEraseBkgnd(CDC*) { return TRUE; }

void CQXRapidOrderPad::OnPaint() {
  CPaintDC dc(this);
  CKR_MemDC mem(&dc);
  CRect client;
  GetClientRect(&client);
  mem.FillSolidRect(&client, kPadBack);
  CWnd* label = GetDlgItem(KR_IDC_RAPID_DIRECTION);
  if (label && label->m_hWnd) {
    CRect r;
    label->GetWindowRect(&r);
    ScreenToClient(&r);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(100, 100, 100));
    CPen* old = mem.SelectObject(&pen);
    mem.MoveTo(r.left - 10, r.top + 8);
    mem.LineTo(r.left, r.top + 8);
    mem.MoveTo(r.left - 10, r.top + 8);
    mem.LineTo(r.left - 10, r.top + 75);
    mem.LineTo(r.right + 210, r.top + 75);
    mem.LineTo(r.right + 210, r.top + 8);
    mem.LineTo(r.right - 15, r.top + 8);
    mem.SelectObject(old);
  }
}

HBRUSH CQXRapidOrderPad::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  const bool plain = id == 10005 || id == 10008 || id == 10016 || id == 10017 || (id >= 10019 && id <= 10024) ||
                     (id >= 10026 && id <= 10028) || id == 10030 || (id >= 10037 && id <= 10039);
  COLORREF colour = CLR_INVALID;
  if (id == KR_IDC_RAPID_LAST || id == KR_IDC_RAPID_CHANGE) colour = m_crLast;
  if (id == KR_IDC_RAPID_OPEN) colour = m_crOpen;
  if (id == KR_IDC_RAPID_UPPER) colour = kRed;
  if (id == KR_IDC_RAPID_LOWER) colour = kGreen;
  if (plain || colour != CLR_INVALID) {
    pDC->SetBkMode(TRANSPARENT);
    if (colour != CLR_INVALID) pDC->SetTextColor(colour);
    return (HBRUSH)m_brush.GetSafeHandle();
  }
  return CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- the amount file ----------------------------------------------------------------------------------------

void CQXRapidOrderPad::LoadAmounts() {
  if (m_strAmountPath.empty()) return;
  HANDLE h = ::CreateFileA(m_strAmountPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;  // no file yet: no amounts
  std::string bytes;
  char buf[4096];
  DWORD got = 0;
  // The file holds at most a few thousand codes; a runaway file is read no further than 16 MB.
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0 && bytes.size() < (16u << 20)) bytes.append(buf, got);
  ::CloseHandle(h);
  krstock::ParseAmountFile(bytes.data(), bytes.size(), &m_amounts);
}

void CQXRapidOrderPad::SaveAmounts() {
  if (m_strAmountPath.empty()) return;
  const size_t slash = m_strAmountPath.find_last_of('\\');
  if (slash != std::string::npos) {
    const std::string folder = m_strAmountPath.substr(0, slash);
    if (::GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) ::CreateDirectoryA(folder.c_str(), nullptr);
  }
  // Replaced whole through a temporary file: a failed write keeps the previous amounts.
  const std::string bytes = krstock::AmountFileBytes(m_amounts);
  if (!KrReplaceFile(m_strAmountPath, bytes.data(), bytes.size()))
    KR_AddLogInfo(KR_RAPID_LOG_MODULE, kLevelError, "%s",
                  krstock::ErrorLine("CQXRapidOrderPad::OnDestroy", __LINE__, "保存默认数量文件失败").c_str());
}

void CQXRapidOrderPad::OnDestroy() {
  KillTimer(KR_RAPID_TIMER);
  CKR_DialogExt::OnDestroy();
  SaveAmounts();
}
