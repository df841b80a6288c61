// The other edition's order box (KrOrderBoxOld.h): template 23019, its entry's differences, looks and keys.
#include <cstring>

#include "KrDialogExt.h"
#include "KrOrderBoxOld.h"
#include "KrOrderKitLayers.h"
#include "KrPath.h"
#include "KrShellFiles.h"
#include "KrSymbolPicker.h"
#include "KrTradePipe.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "LogSink.h"
#include "OrderDeskRes.h"

namespace {

std::string FieldOf(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

}  // namespace

// ---- the entry -------------------------------------------------------------------------------------------------

CKR_OrderEntryOld::CKR_OrderEntryOld()
    : m_held(nullptr),
      m_bSending(false),
      m_nWork(0),
      m_nWorkAtSend(-1),
      m_sentMark(0),
      m_nFirstQuote(0),
      m_llAsk(0),
      m_llBid(0),
      m_llAskVol(0),
      m_llBidVol(0),
      m_pPositions(nullptr),
      m_nPositions(0),
      m_nPositionBytes(0) {}

CKR_OrderEntryOld::~CKR_OrderEntryOld() { delete[] m_pPositions; }

bool CKR_OrderEntryOld::LimitTypeSelected() const {
  if (!m_c.priceType || !m_c.priceType->m_hWnd) return false;
  const int sel = m_c.priceType->GetCurSel();
  if (sel < 0) return false;
  CString text;
  m_c.priceType->GetLBText(sel, text);
  return text == "限价" || text == "限价FOK";
}

void CKR_OrderEntryOld::FillLimitPrice() {
  if (!LimitTypeSelected() || m_nSnapshots <= 0 || !m_pSnapshots || !m_c.price) return;
  const long long price = m_nSide == KR_OPT_TRADE_BUY ? m_llAsk : m_llBid;
  m_c.price->SetWindowText(krother::LimitPriceText(price, m_nFourDecimals != 0).c_str());
}

void CKR_OrderEntryOld::StartOrder(int side) {
  if (m_bSending) {
    CKR_OrderEntry::StartOrder(side);
    return;
  }
  // A side button only chooses the side.
  m_nSide = side;
  FillLimitPrice();
  RefreshHeld();
}

void CKR_OrderEntryOld::SendOrder() {
  m_bSending = true;
  CKR_OrderEntry::StartOrder(m_nSide);
  m_bSending = false;
  // Taken once the question is answered: what the trader did in it belongs to this order, not after it.
  m_nWorkAtSend = m_nWork;
  m_sentMark = AfxInputMark();
}

bool CKR_OrderEntryOld::AnswerTakesFocus() const {
  if (m_nWorkAtSend != m_nWork || !m_c.price || !m_c.price->m_hWnd) return false;
  if (AfxHandSince(m_c.price->m_hWnd, m_sentMark)) return false;
  // Nor while another window (or a box of this one) is active: a focus given there would bring this window
  // forward over the one the trader works in.
  const CWnd* top = m_c.price->GetTopLevelParent();
  return top && ::GetActiveWindow() == top->m_hWnd;
}

void CKR_OrderEntryOld::RefreshHeld() {
  if (!m_held || m_contractNo.empty() || m_nOptionServer < 0) return;
  int count = 0;
  const int r = KR_GetAns(140302, m_nOptionServer, m_pPositions, count, m_nPositionBytes, 0, 0);
  int outcome = -1;
  if (r == 0) {
    outcome = m_pPositions && count > 0 ? 1 : 0;
    m_nPositions = outcome == 1 ? count : 0;
    if (count * int(sizeof(CKROptionAnsFun0302)) > m_nPositionBytes)
      m_nPositionBytes = count * int(sizeof(CKROptionAnsFun0302));
  }
  long long figure = 0;
  if (!krother::HeldFigure(outcome, reinterpret_cast<const CKROptionAnsFun0302*>(m_pPositions), m_nPositions,
                           m_contractNo.c_str(), m_nSide, figure))
    return;
  CString text;
  text.Format("%I64d", figure);
  m_held->SetWindowText(text);
}

LRESULT CKR_OrderEntryOld::OnMarketAnswer(const __KR_AnsHead_Normal* head) {
  const LRESULT r = CKR_OrderEntry::OnMarketAnswer(head);
  if (!r || m_nSnapshots <= 0 || !m_pSnapshots) return r;
  KRMD_struOptionSnapshot snap;
  std::memcpy(&snap, m_pSnapshots, sizeof snap);
  if (FieldOf(snap.szCode, sizeof snap.szCode) != m_contractNo || snap.nExchange != m_nMarketType) return r;
  // Side 1 of the snapshot holds the bids, side 2 the asks.
  m_llBid = snap.arrnSide1Price[0];
  m_llAsk = snap.arrnSide2Price[0];
  m_llBidVol = snap.arriSide1Volume[0];
  m_llAskVol = snap.arriSide2Volume[0];
  if (krother::StepFirstQuote(m_nFirstQuote, krother::kQuoteArrived)) FillLimitPrice();
  if (m_c.owner && m_c.owner->IsWindowVisible() && m_c.buy && m_c.sell) {
    const bool four = m_nFourDecimals != 0;
    CString qty;
    qty.Format("%I64d", m_llAskVol);
    m_c.buy->SetTradeInfo(KR_TRADE_SIDE_BUY, "买入", krother::LimitPriceText(m_llAsk, four).c_str(), qty);
    qty.Format("%I64d", m_llBidVol);
    m_c.sell->SetTradeInfo(KR_TRADE_SIDE_SELL, "卖出", krother::LimitPriceText(m_llBid, four).c_str(), qty);
    m_c.buy->Invalidate();
    m_c.sell->Invalidate();
  }
  return r;
}

LRESULT CKR_OrderEntryOld::OnTradeAnswer(const __KR_AnsHead_Normal* head) {
  if (!head) return 1;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (h.nFunNo != 140200 || h.nResult != 0) return CKR_OrderEntry::OnTradeAnswer(head);
  // Whether the price takes the focus is judged as the answer comes, before its tip (a box of the window's own).
  const bool focus = AnswerTakesFocus();
  // A taken order: one tip with the first row's contract number instead of one per row.
  const int tip = m_nSuccessTip;
  m_nSuccessTip = 0;
  const LRESULT r = CKR_OrderEntry::OnTradeAnswer(head);
  m_nSuccessTip = tip;
  if (m_nAns0200 > 0 && m_pAns0200) {
    if (tip) {
      CKROptionAnsFun0200 first;
      std::memcpy(&first, m_pAns0200, sizeof first);
      CString text;
      text.Format("下单成功,合同号[%s]", FieldOf(first.szOrderNo, sizeof first.szOrderNo).c_str());
      Box(text, "提示", MB_OK | MB_ICONINFORMATION);
    }
    // Not once the trader worked in the window or left it since the send: he is typing the next order where he
    // put the focus.
    if (focus && m_c.price && m_c.price->m_hWnd) {
      m_c.price->SetFocus();
      m_c.price->SetSel(0, -1);
    }
  }
  return r;
}

void CKR_OrderEntryOld::ForgetContract() {
  m_contractNo.clear();
  m_tradeCode.clear();
  m_name.clear();
  m_nSnapshots = 0;
  m_llAsk = m_llBid = m_llAskVol = m_llBidVol = 0;
}

// ---- the box ---------------------------------------------------------------------------------------------------

namespace {

// The shared controls of template 23019 (its labels are left as they are).
const KR_OrderBoxIds kOldIds = {IDC_OO_CODE,  IDC_OO_CHANGE,     IDC_OO_NAME, IDC_OO_PHASE,    IDC_OO_OPEN,
                                IDC_OO_CLOSE, IDC_OO_AUTO,       IDC_OO_COVERED, IDC_OO_SPLIT, IDC_OO_PRICETYPE,
                                IDC_OO_PRICE, IDC_OO_PRICE_SPIN, IDC_OO_QTY,  IDC_OO_QTY_SPIN, IDC_OO_VALUE_LABEL,
                                IDC_OO_VALUE, IDC_OO_BUY,        IDC_OO_SELL, 0,               0,
                                0,            0,                 0};

// The controls of template 23019 whose text is black on the fill.
const int kOldBlackText[] = {IDC_OO_SPLIT,      IDC_OO_ACCOUNT_LABEL, IDC_OO_CODE_LABEL, IDC_OO_NAME_LABEL,
                          IDC_OO_KIND_LABEL, IDC_OO_PRICE_LABEL,   IDC_OO_QTY_LABEL,  IDC_OO_VALUE_LABEL,
                          IDC_OO_VALUE,      IDC_OO_HELD_LABEL,    IDC_OO_HELD};

}  // namespace

IMPLEMENT_DYNCREATE(CKR_OrderBoxOld, CKR_OrderBoxBase)

BEGIN_MESSAGE_MAP(CKR_OrderBoxOld, CKR_OrderBoxBase)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnCodePick)
  ON_MESSAGE(WM_KR_PRICEPICK, OnPricePick)
  ON_BN_CLICKED(IDC_OO_CHANGE, OnChooser)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CKR_OrderBoxOld::CKR_OrderBoxOld(CWnd* pParent)
    : CKR_OrderBoxBase(IDD, pParent, kOldIds, kF12ToFrame, kOldBlackText,
                       sizeof kOldBlackText / sizeof kOldBlackText[0]),
      m_entry(new CKR_OrderEntryOld),
      m_pBidAsk(nullptr) {
  KR_BindOrderKitLayers();
}

CKR_OrderBoxOld::~CKR_OrderBoxOld() { delete m_entry; }

void CKR_OrderBoxOld::DoDataExchange(CDataExchange* pDX) {
  CKR_OrderBoxBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OO_ACCOUNT, m_account);
  DDX_Control(pDX, IDC_OO_HELD, m_held);
  DDX_Control(pDX, IDOK, m_order);
}

void CKR_OrderBoxOld::LoadLooks() {
  m_brBack.CreateSolidBrush(RGB(235, 235, 235));
  m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "宋体");
  m_change.SetFont(&m_font, FALSE);
  m_change.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  m_change.LoadImage();
  m_change.m_strCaption = "换";
  m_order.SetImageFile(L".\\" KR_ORDER_IMAGE_ORDER, 0);
  m_order.m_nSide = KR_TRADE_SIDE_CAPTION;
  m_order.m_strTitle = "下单";
  const struct {
    CButton_Ext* b;
    const wchar_t* selected;
    COLORREF highlight;
    int side;
    const char* title;
  } kSides[] = {{&m_buy, L".\\" KR_ORDER_IMAGE_BUY, RGB(167, 10, 10), KR_TRADE_SIDE_BUY, "买入"},
                {&m_sell, L".\\" KR_ORDER_IMAGE_SELL, RGB(71, 168, 28), KR_TRADE_SIDE_SELL, "卖出"}};
  for (const auto& s : kSides) {
    s.b->SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
    s.b->SetImageFile(s.selected, 1);
    s.b->m_crHighlight = s.highlight;
    s.b->m_crNormal = RGB(13, 45, 71);
    s.b->m_bBold = TRUE;
    s.b->SetTradeInfo(s.side, s.title, "0.000", "0");
  }
  m_buy.m_bSelected = m_buy.m_bHeldDown = TRUE;
}

BOOL CKR_OrderBoxOld::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  LoadLooks();
  m_qty.m_bDecimal = FALSE;
  m_qty.LimitText(3);
  m_qty.SetWindowText("");
  m_price.m_bDecimal = TRUE;
  m_price.m_nIntDigits = 4;
  m_price.m_nDecDigits = 3;
  m_price.CreatePriceList();

  m_entry->Bind(EntryControls());
  m_entry->BindHeld(&m_held);

  m_entry->LoadReferenceData();
  if (m_entry->OptionServer() >= 0) {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int n = 0;
    if (KR_ZIVeravGetServerAccoutInfo(list, n, m_entry->OptionServer()) == 0 && list && n > 0 && list[0].pLoginRows &&
        list[0].nLoginCount > 0)
      m_account.SetWindowText(FieldOf(list[0].pLoginRows + 24, 16).c_str());
    KR_ZIVeravFreeAccountInfo(list, n);
  }
  m_open.SetCheck(BST_CHECKED);
  m_covered.SetCheck(BST_UNCHECKED);
  CString folder;
  KR_OnGetConfigPath(folder);
  CKR_IniFile ini(KrPathJoin((LPCSTR)folder, "UserConfig.ini").c_str());
  m_entry->SetSuccessTip(ini.GetInt("SYSTEM", "OrderSuccessTip") != 0 ? 1 : 0);
  for (const char* t : {"限价", "限价FOK", "市价FAK", "市价FOK", "市价GFD"}) m_priceType.AddString(t);
  m_priceType.SetCurSel(0);
  m_entry->OnPriceTypeChanged();  // "限价": price type 1, the price edit enabled
  SetTimer(kTimer0202, 3000, nullptr);
  SetTimer(kTimerReference, 500, nullptr);
  m_code.OnCreate_Drop(KR_SEARCH_OPTION);
  m_code.LimitText(8);
  return TRUE;
}

void CKR_OrderBoxOld::TellBoard() {
  if (!m_hBoard || !::IsWindow(m_hBoard) || m_entry->TradeCode().empty()) return;
  ::SendMessageA(m_hBoard, WM_KR_SETCONTRACTCODE, (WPARAM)m_entry->TradeCode().c_str(),
                 (LPARAM)m_entry->Name().c_str());
}

void CKR_OrderBoxOld::AfterContract(bool tellBoard) {
  m_entry->RefreshHeld();
  if (m_pBidAsk && m_pBidAsk->m_hWnd)
    m_pBidAsk->SetStockCode(m_entry->ContractNo().c_str(), m_entry->MarketType(), m_entry->Name().c_str(), m_hWnd,
                            WM_KR_PRICEPICK, m_entry->OptionMarket());
  if (tellBoard) TellBoard();
}

void CKR_OrderBoxOld::SetContractCode(const char* tradeCode) {
  if (!tradeCode || !*tradeCode) return;
  m_entry->SetContractCode(tradeCode);
  if (m_entry->TradeCode() != tradeCode) return;
  m_entry->QuoteEvent(m_price.IsWindowEnabled() ? krother::kContractPicked : krother::kContractPickedFixed);
  AfterContract(false);
}

void CKR_OrderBoxOld::FillFromPosition(const CKROptionAnsFun0302& row) {
  // The entry selects the contract and the side; the side no longer sends (StartOrder only chooses it).
  m_entry->FillFromPosition(row);
  if (m_entry->TradeCode().empty()) return;
  m_entry->QuoteEvent(m_price.IsWindowEnabled() ? krother::kContractPicked : krother::kContractPickedFixed);
  AfterContract(false);
}

BOOL CKR_OrderBoxOld::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A click that a field takes for itself before the box sees it (the code's first click only selects its text)
  // shows as the focus coming into the field while the trader's button is down.
  const UINT code = HIWORD(wParam);
  if ((code == EN_SETFOCUS || code == CBN_SETFOCUS) &&
      ((::GetKeyState(VK_LBUTTON) | ::GetKeyState(VK_RBUTTON) | ::GetKeyState(VK_MBUTTON)) & 0x8000))
    m_entry->TraderWorked();
  return CKR_OrderBoxBase::OnCommand(wParam, lParam);
}

void CKR_OrderBoxOld::OnOK() {
  m_entry->SendOrder();
  if (m_entry->RowCount() > 0) {
    m_qty.SetWindowText("1");
    m_price.SetFocus();
    m_price.SetSel(0, -1);
  }
}

LRESULT CKR_OrderBoxOld::OnCodePick(WPARAM wParam, LPARAM lParam) {
  const LRESULT r = m_entry->OnCodePick(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
  if (r == 0 && wParam) {
    // A code that names no contract: the box emptied, both buttons reset, the contract forgotten.
    m_name.SetWindowText("");
    m_held.SetWindowText("");
    m_entry->ForgetContract();
    m_buy.SetTradeInfo(KR_TRADE_SIDE_BUY, "买入", "0.000", "0");
    m_sell.SetTradeInfo(KR_TRADE_SIDE_SELL, "卖出", "0.000", "0");
    m_buy.Invalidate();
    m_sell.Invalidate();
    if (m_pBidAsk && m_pBidAsk->m_hWnd) m_pBidAsk->SetStockCode("", 0, "", m_hWnd, WM_KR_PRICEPICK, m_entry->OptionMarket());
    return r;
  }
  if (r == 1 && !m_entry->TradeCode().empty()) {
    m_entry->QuoteEvent(m_price.IsWindowEnabled() ? krother::kContractPicked : krother::kContractPickedFixed);
    AfterContract(true);
  }
  return r;
}

LRESULT CKR_OrderBoxOld::OnPricePick(WPARAM wParam, LPARAM lParam) {
  if (!m_entry->LimitTypeSelected() || !wParam) return 0;
  KRMD_struOptionSnapshot snap;
  std::memcpy(&snap, reinterpret_cast<const void*>(wParam), sizeof snap);
  if (snap.szCode[0] == 0) return 0;
  // The footer's halves give the limit prices the window shows there.
  uint32_t up = 0, down = 0, price = 0;
  m_entry->LimitsOf(snap, up, down);
  if (krother::PickedPrice(snap, (int)lParam, up, down, price))
    m_price.SetWindowText(krother::LimitPriceText(price, m_entry->FourDecimals()).c_str());
  else
    m_price.SetWindowText("");
  const int end = m_price.GetWindowTextLength();
  m_price.SetFocus();
  m_price.SetSel(end, end);
  return 1;
}

void CKR_OrderBoxOld::OnChooser() {
  CKR_Com_VerifySelect dlg(IDD_KR_VERIFYSELECT, this);
  if (dlg.DoModal() != IDOK || dlg.m_strContractCode.IsEmpty()) return;
  // The chooser keeps the price text even when the new list falls back to 限价, and leaves the code text
  // unselected.
  CString price;
  m_price.GetWindowText(price);
  m_entry->ChosenContract(dlg.m_strContractCode);
  if (m_entry->TradeCode() != (LPCSTR)dlg.m_strContractCode) return;
  m_price.SetWindowText(price);
  const int end = m_code.GetWindowTextLength();
  m_code.SetSel(end, end);
  m_entry->QuoteEvent(krother::kChooserContract);
  AfterContract(true);
}


void CKR_OrderBoxOld::OnPriceTypeChange() {
  m_entry->OnPriceTypeChanged();
  m_entry->QuoteEvent(m_entry->LimitTypeSelected() ? krother::kLimitTypeChosen : krother::kMarketTypeChosen);
}

void CKR_OrderBoxOld::OnTimer(UINT_PTR nIDEvent) {
  if (!IsWindowVisible()) return;
  if (nIDEvent == kTimer0202) {
    m_entry->ReqOptionAns0202();  // finds the servers again first once those held have ended
    if (m_pBidAsk && m_pBidAsk->m_hWnd && !m_entry->TradeCode().empty() &&
        m_pBidAsk->MarketHandle() != m_entry->OptionMarket())
      AfterContract(false);  // the bid/ask window asks the contract of the new market server
    m_entry->RefreshHeld();
  } else if (nIDEvent == kTimerReference) {
    if (m_entry->RetryReferenceData()) KillTimer(kTimerReference);
  }
}
