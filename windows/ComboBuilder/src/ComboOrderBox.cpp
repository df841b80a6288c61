// The builder's order box (KrComboOrderBox.h): template 7006, the leg's first load, the keys, and the entry's
// builder settings; the steps themselves are the order entry's.
#include "KrComboOrderBox.h"

#include <cstring>
#include <string>

#include "KrOrderKitLayers.h"
#include "KrSymbolPicker.h"
#include "KrWindowKeys.h"

namespace krbuilder {

namespace {

std::string FieldText(const char* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

// The list item of a leg's price type on the first load: limit 0, market FAK 2, market FOK 3; -1 for the
// codes the box keeps without choosing an item.
int LegPriceTypeItem(int priceType) {
  switch (priceType) {
    case KR_OPT_PRICE_LIMIT: return 0;
    case KR_OPT_PRICE_MARKET_FAK: return 2;
    case KR_OPT_PRICE_MARKET_FOK: return 3;
    default: return -1;
  }
}

const char kCoveredCloseText[] = "委托方式错误，备兑平仓只能买入";

}  // namespace

// The order entry with the builder's rules: the leg's price type on a leg load, the mask-and-gateway client
// tag, and the box closing after a send.
class CKR_OrderBoxEntry : public CKR_OrderEntry {
 public:
  explicit CKR_OrderBoxEntry(CKR_OrderBox* box) : m_box(box) {}
  void SetSide(int side) { m_nSide = side; }

  // The leg's load (code search and the first load): steps of the selection with the leg's price type, then
  // the open mode, the quantity, 140202 and an empty phase.
  bool LoadLeg(const char* tradeCode, int side, int priceType, long long price, long long quantity) {
    m_nSide = side;
    m_nPriceType = priceType;
    m_llLegPrice = price;
    m_bLegLoad = true;
    const bool ok = SelectContract(tradeCode);
    m_bLegLoad = false;
    if (!ok) return false;
    ChooseOpenClose(KR_OPT_OPEN, 1, m_c.open);
    if (m_c.covered) m_c.covered->SetCheck(BST_UNCHECKED);
    m_cCovered = KR_OPT_NOT_COVERED;
    if (m_c.quantity) {
      CString text;
      if (quantity > 0)
        text.Format("%I64d", quantity);
      else
        text = "1";
      m_c.quantity->SetWindowText(text);
    }
    if (m_c.code) m_c.code->SetSel(0, -1);
    ReqOptionAns0202();
    if (m_c.phase) m_c.phase->SetWindowText("");
    return true;
  }

  // The code search's pick: the code-list row of that code and market, loaded as a leg.
  bool PickCode(const char* code, int market, int side, long long quantity) {
    if (!code || !*code) return false;
    if (!m_pCodes && !LoadCodeList()) return false;
    for (int i = 0; i < m_nCodes; ++i) {
      const char* r = m_pCodes + static_cast<size_t>(i) * kCodeSize;
      int rowMarket = 0;
      std::memcpy(&rowMarket, r + 72, sizeof rowMarket);
      if (FieldText(r, 16) == code && rowMarket == market) {
        const std::string tradeCode = FieldText(r + 16, 24);
        return LoadLeg(tradeCode.c_str(), side, m_nPriceType, m_llLegPrice, quantity);
      }
    }
    return false;
  }

 protected:
  void FillPriceTypes() override {
    if (!m_bLegLoad) {
      CKR_OrderEntry::FillPriceTypes();
      return;
    }
    if (!m_c.priceType) return;
    m_c.priceType->ResetContent();
    const KrPriceTypeEntry* list = nullptr;
    const int n = KrPriceTypes(m_nMarketType, &list);
    for (int i = 0; i < n; ++i) m_c.priceType->AddString(list[i].text);
    const int item = LegPriceTypeItem(m_nPriceType);
    if (item < 0 || item >= n) {
      m_c.priceType->SetCurSel(-1);  // the leg's code is kept; the price edit stays as it is
      return;
    }
    m_c.priceType->SetCurSel(item);
    const bool limit = m_nPriceType == KR_OPT_PRICE_LIMIT;
    if (m_c.price) {
      m_c.price->EnableWindow(limit);
      std::string text;
      if (limit) {
        const int decimals = m_pBasicRow ? KrPriceDecimals(m_pBasicRow + 88) : 3;
        text = KrPriceText(m_llLegPrice, decimals);
      }
      m_c.price->SetWindowText(text.c_str());
    }
    if (m_c.priceSpin) m_c.priceSpin->EnableWindow(limit);
  }
  void MakeClientTag() override { KR_OrderClientTagMask(&m_nTagCounter, m_szTag); }
  void OrderSent() override {
    if (m_box && m_box->m_hWnd) m_box->EndDialog(IDOK);
  }

 private:
  CKR_OrderBox* m_box;
  bool m_bLegLoad = false;
  long long m_llLegPrice = 0;
};

// ---- the box ----------------------------------------------------------------------------------------------

namespace {
// The shared controls of template 7006.
const KR_OrderBoxIds kIds = {KR_IDC_CBOX_CODE,    KR_IDC_CBOX_CHANGE,     KR_IDC_CBOX_NAME,      KR_IDC_CBOX_PHASE,
                             KR_IDC_CBOX_OPEN,    KR_IDC_CBOX_CLOSE,      KR_IDC_CBOX_AUTO,      KR_IDC_CBOX_COVERED,
                             KR_IDC_CBOX_SPLIT,   KR_IDC_CBOX_PRICETYPE,  KR_IDC_CBOX_PRICE,     KR_IDC_CBOX_PRICE_SPIN,
                             KR_IDC_CBOX_QTY,     KR_IDC_CBOX_QTY_SPIN,   KR_IDC_CBOX_VALUE_LABEL, KR_IDC_CBOX_VALUE,
                             KR_IDC_CBOX_BUY,     KR_IDC_CBOX_SELL,       KR_IDC_CBOX_CODE_LABEL, KR_IDC_CBOX_NAME_LABEL,
                             KR_IDC_CBOX_KIND_LABEL, KR_IDC_CBOX_PRICE_LABEL, KR_IDC_CBOX_QTY_LABEL};
// The controls whose text is black on the box's fill.
const int kBlackText[] = {KR_IDC_CBOX_QTY_LABEL,   KR_IDC_CBOX_CODE_LABEL, KR_IDC_CBOX_NAME_LABEL,
                          KR_IDC_CBOX_KIND_LABEL,  KR_IDC_CBOX_PRICE_LABEL, KR_IDC_CBOX_VALUE_LABEL,
                          7090,                    KR_IDC_CBOX_VALUE,       7092,
                          KR_IDC_CBOX_OPEN,        KR_IDC_CBOX_CLOSE,       KR_IDC_CBOX_AUTO,
                          KR_IDC_CBOX_COVERED,     KR_IDC_CBOX_SPLIT};
}  // namespace

IMPLEMENT_DYNAMIC(CKR_OrderBox, CKR_OrderBoxBase)

BEGIN_MESSAGE_MAP(CKR_OrderBox, CKR_OrderBoxBase)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnCodePick)
  ON_BN_CLICKED(KR_IDC_CBOX_CHANGE, OnChange)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOVE()
END_MESSAGE_MAP()

CKR_OrderBox::CKR_OrderBox(CWnd* pParent)
    : CKR_OrderBoxBase(IDD, pParent, kIds, kFollowTexts, kBlackText, sizeof kBlackText / sizeof kBlackText[0]),
      m_entry(new CKR_OrderBoxEntry(this)),
      m_nLegSide(KR_OPT_TRADE_BUY),
      m_nLegPriceType(-1),
      m_llLegQuantity(0),
      m_llLegPrice(0) {
  m_pPrice = &m_priceExt;
  KR_BindOrderKitLayers();
}

CKR_OrderBox::~CKR_OrderBox() { delete m_entry; }

CKR_OrderEntry& CKR_OrderBox::Entry() { return *m_entry; }

void CKR_OrderBox::SetOrderInfo(const CString& tradeCode, int sellFlag, __int64 quantity, int priceType,
                                __int64 price) {
  if (tradeCode.IsEmpty()) return;
  m_legCode = tradeCode;
  m_nLegSide = sellFlag == 1 ? KR_OPT_TRADE_SELL : KR_OPT_TRADE_BUY;
  m_llLegQuantity = quantity;
  m_nLegPriceType = priceType;
  m_llLegPrice = price;
}

INT_PTR CKR_OrderBox::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CKR_OrderBoxBase::DoModal();
}

BOOL CKR_OrderBox::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CKR_OrderBoxBase::Create(nIDTemplate, pParentWnd);
}

BOOL CKR_OrderBox::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_brBack.CreateSolidBrush(RGB(235, 235, 235));
  m_priceExt.CreatePriceList();
  m_code.OnCreate_Drop(KR_SEARCH_OPTION);
  m_phase.SetWindowText("");

  // The buttons: "换" on its strip, buy and sell on the trade strip with their selected images.
  m_change.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  m_change.LoadImage();
  m_change.m_strCaption = "换";
  m_buy.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
  m_buy.SetImageFile(L".\\" KR_ORDER_IMAGE_BUY, 1);
  m_sell.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
  m_sell.SetImageFile(L".\\" KR_ORDER_IMAGE_SELL, 1);
  m_buy.m_crNormal = RGB(167, 10, 10);
  m_sell.m_crNormal = RGB(71, 168, 28);
  m_buy.m_crHighlight = m_sell.m_crHighlight = RGB(13, 45, 71);
  const bool sell = m_nLegSide == KR_OPT_TRADE_SELL;
  m_buy.m_bSelected = m_buy.m_bHeldDown = !sell;
  m_sell.m_bSelected = m_sell.m_bHeldDown = sell;
  m_buy.SetTradeInfo(KR_TRADE_SIDE_BUY, "买  入", "0.000", "0");
  m_sell.SetTradeInfo(KR_TRADE_SIDE_SELL, "卖  出", "0.000", "0");
  // The edits.
  m_qty.m_bDecimal = FALSE;
  m_qty.LimitText(3);
  m_qty.SetWindowText("");
  m_priceExt.m_bDecimal = TRUE;
  m_priceExt.m_nIntDigits = 5;
  m_priceExt.m_nDecDigits = 3;
  m_code.LimitText(8);

  m_entry->Bind(EntryControls());
  CWnd* parent = GetParent();
  m_entry->SetOrderNotify(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : parent ? parent->GetSafeHwnd() : nullptr);
  m_entry->SetPriceIntDigits(5);
  m_entry->SetCoveredCloseText(kCoveredCloseText);
  m_entry->LoadReferenceData();

  m_open.SetCheck(BST_CHECKED);
  m_covered.SetCheck(BST_UNCHECKED);
  if (!m_legCode.IsEmpty())
    m_entry->LoadLeg(m_legCode, m_nLegSide, m_nLegPriceType, m_llLegPrice, m_llLegQuantity);
  else
    m_entry->SetSide(m_nLegSide);
  SetTimer(kTimer0202, 3000, nullptr);
  SetTimer(kTimerReference, 500, nullptr);
  return TRUE;
}

void CKR_OrderBox::LoadContract(const char* tradeCode) {
  m_entry->LoadLeg(tradeCode, m_entry->Side(), m_entry->PriceType(), m_llLegPrice, m_llLegQuantity);
}

// Enter in the quantity places the order directly (the template has no order button).
void CKR_OrderBox::OnQuantityEnter() { OnOK(); }

// Only the frame's close button ends the box without an order (Escape never reaches here).
void CKR_OrderBox::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CKR_OrderBox::OnCodePick(WPARAM wParam, LPARAM lParam) {
  return m_entry->PickCode(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam), m_entry->Side(),
                           m_llLegQuantity)
             ? 1
             : 0;
}

void CKR_OrderBox::OnChange() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CKR_Com_VerifySelect dlg(KR_IDD_COMBO_VERIFYSELECT, this);
  if (dlg.DoModal() != IDOK || dlg.m_strContractCode.IsEmpty() || dlg.m_strContractName.IsEmpty()) return;
  m_entry->ChosenContract(dlg.m_strContractCode);
}

void CKR_OrderBox::CloseDropDowns() {
  if (m_code.m_hWnd && m_code.GetTipShowState()) m_code.SetTipWndHide();
  if (m_priceExt.m_hWnd && m_priceExt.m_nListShown) {
    m_priceExt.CloseDropDown();
    const int end = m_priceExt.GetWindowTextLength();
    m_priceExt.SetFocus();
    m_priceExt.SetSel(end, end);
  }
}

void CKR_OrderBox::OnLButtonDown(UINT nFlags, CPoint point) {
  CloseDropDowns();
  CDialog::OnLButtonDown(nFlags, point);
}

void CKR_OrderBox::OnMove(int x, int y) {
  CDialog::OnMove(x, y);
  CloseDropDowns();
}

}  // namespace krbuilder
