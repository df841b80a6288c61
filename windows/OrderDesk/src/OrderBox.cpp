// The ordinary trade window's order box (KrOrderBox.h): template 7016, its controls, fonts, layout, looks, keys
// and colours; the steps are the order entry's (OrderKit).
#include <algorithm>

#include "KrDialogExt.h"
#include "KrOrderBox.h"
#include "KrOrderKitLayers.h"
#include "KrPath.h"
#include "KrShellFiles.h"
#include "KrSymbolPicker.h"
#include "KrWindowHub.h"
#include "KrWindowKeys.h"
#include "OrderDeskRes.h"

namespace {

// The controls of template 7016 whose text is black on the fill.
const int kBlackText[] = {IDC_OB_PRICE_LABEL, IDC_OB_OPEN,       IDC_OB_CLOSE,      IDC_OB_AUTO,
                          IDC_OB_COVERED,     IDC_OB_SPLIT,      IDC_OB_QTY_LABEL,  IDC_OB_ACCOUNT_LABEL,
                          IDC_OB_CODE_LABEL,  IDC_OB_NAME_LABEL, IDC_OB_KIND_LABEL, IDC_OB_VALUE_LABEL,
                          7090,               IDC_OB_VALUE,      7092};

}  // namespace

IMPLEMENT_DYNCREATE(CKR_OrderBox, CKR_OrderBoxBase)

BEGIN_MESSAGE_MAP(CKR_OrderBox, CKR_OrderBoxBase)
  ON_MESSAGE(WM_KR_MARKETANSWER, OnMarketAnswer)
  ON_MESSAGE(WM_KR_TRADEANSWER, OnTradeAnswer)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnCodePick)
  ON_BN_CLICKED(IDC_OB_CHANGE, OnChooser)
  ON_BN_CLICKED(IDC_OB_BUY, OnBuy)
  ON_BN_CLICKED(IDC_OB_SELL, OnSell)
  ON_BN_CLICKED(IDC_OB_OPEN, OnOpen)
  ON_BN_CLICKED(IDC_OB_CLOSE, OnClose)
  ON_BN_CLICKED(IDC_OB_AUTO, OnAuto)
  ON_BN_CLICKED(IDC_OB_COVERED, OnCovered)
  ON_CBN_SELCHANGE(IDC_OB_PRICETYPE, OnPriceTypeChange)
  ON_EN_CHANGE(IDC_OB_CODE, OnCodeChange)
  ON_EN_CHANGE(IDC_OB_PRICE, OnPriceChange)
  ON_NOTIFY(UDN_DELTAPOS, IDC_OB_PRICE_SPIN, OnPriceSpin)
  ON_NOTIFY(UDN_DELTAPOS, IDC_OB_QTY_SPIN, OnQuantitySpin)
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKR_OrderBox::CKR_OrderBox(CWnd* pParent) : CKR_OrderBox(new CKR_OrderEntry, pParent) {}

CKR_OrderBox::CKR_OrderBox(CKR_OrderEntry* entry, CWnd* pParent)
    : CKR_OrderBoxBase(IDD, pParent, IDC_OB_PHASE, kBlackText, sizeof kBlackText / sizeof kBlackText[0]),
      m_entry(entry) {
  KR_BindOrderKitLayers();
}

CKR_OrderBox::~CKR_OrderBox() { delete m_entry; }

void CKR_OrderBox::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OB_CODE_LABEL, m_codeLabel);
  DDX_Control(pDX, IDC_OB_CODE, m_code);
  DDX_Control(pDX, IDC_OB_CHANGE, m_change);
  DDX_Control(pDX, IDC_OB_NAME_LABEL, m_nameLabel);
  DDX_Control(pDX, IDC_OB_NAME, m_name);
  DDX_Control(pDX, IDC_OB_PHASE, m_phase);
  DDX_Control(pDX, IDC_OB_KIND_LABEL, m_kindLabel);
  DDX_Control(pDX, IDC_OB_OPEN, m_open);
  DDX_Control(pDX, IDC_OB_CLOSE, m_close);
  DDX_Control(pDX, IDC_OB_AUTO, m_auto);
  DDX_Control(pDX, IDC_OB_COVERED, m_covered);
  DDX_Control(pDX, IDC_OB_PRICE_LABEL, m_priceLabel);
  DDX_Control(pDX, IDC_OB_PRICETYPE, m_priceType);
  DDX_Control(pDX, IDC_OB_PRICE, m_price);
  DDX_Control(pDX, IDC_OB_PRICE_SPIN, m_priceSpin);
  DDX_Control(pDX, IDC_OB_QTY_LABEL, m_qtyLabel);
  DDX_Control(pDX, IDC_OB_QTY, m_qty);
  DDX_Control(pDX, IDC_OB_QTY_SPIN, m_qtySpin);
  DDX_Control(pDX, IDC_OB_VALUE_LABEL, m_valueLabel);
  DDX_Control(pDX, IDC_OB_VALUE, m_value);
  DDX_Control(pDX, IDC_OB_SPLIT, m_split);
  DDX_Control(pDX, IDC_OB_BUY, m_buy);
  DDX_Control(pDX, IDC_OB_SELL, m_sell);
  DDX_Control(pDX, IDOK, m_order);
}

void CKR_OrderBox::PlaceControls() {
  static const struct {
    UINT id;
    int x, y, cx, cy;
  } kLayout[] = {
      {IDC_OB_CODE_LABEL, 5, 20, 65, 20},   {IDC_OB_CODE, 71, 16, 140, 24},       {IDC_OB_CHANGE, 226, 19, 22, 23},
      {IDC_OB_NAME_LABEL, 5, 55, 65, 20},   {IDC_OB_NAME, 71, 51, 140, 24},       {IDC_OB_PHASE, 226, 55, 70, 30},
      {IDC_OB_KIND_LABEL, 5, 90, 50, 20},   {IDC_OB_OPEN, 56, 85, 60, 22},        {IDC_OB_CLOSE, 117, 85, 60, 22},
      {IDC_OB_AUTO, 178, 85, 60, 22},       {IDC_OB_COVERED, 239, 85, 55, 22},    {IDC_OB_PRICE_LABEL, 5, 125, 50, 20},
      {IDC_OB_PRICETYPE, 56, 122, 97, 23},  {IDC_OB_PRICE, 173, 122, 97, 23},     {IDC_OB_PRICE_SPIN, 271, 122, 20, 23},
      {IDC_OB_QTY_LABEL, 5, 160, 50, 20},   {IDC_OB_QTY, 56, 157, 40, 23},        {IDC_OB_QTY_SPIN, 97, 157, 20, 23},
      {IDC_OB_VALUE_LABEL, 122, 160, 40, 20}, {IDC_OB_VALUE, 163, 160, 55, 20},   {IDC_OB_SPLIT, 219, 157, 72, 23},
  };
  for (const auto& l : kLayout)
    if (CWnd* w = GetDlgItem(l.id)) w->MoveWindow(l.x, l.y, l.cx, l.cy, FALSE);
  // The trade buttons take the size of one state picture of their strip.
  CRect rc;
  m_buy.GetWindowRect(&rc);
  m_buy.MoveWindow(5, 195, rc.Width(), rc.Height(), FALSE);
  m_sell.GetWindowRect(&rc);
  m_sell.MoveWindow(177, 195, rc.Width(), rc.Height(), FALSE);
}

void CKR_OrderBox::LoadLooks() {
  m_brBack.CreateSolidBrush(RGB(235, 235, 235));
  m_change.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  m_change.LoadImage();
  m_change.m_strCaption = "换";
  m_order.SetImageFile(L".\\config\\icon\\Ordinary_order.png", 0);
  m_buy.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
  m_buy.SetImageFile(L".\\" KR_ORDER_IMAGE_BUY, 1);
  m_sell.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
  m_sell.SetImageFile(L".\\" KR_ORDER_IMAGE_SELL, 1);
  m_order.m_nSide = KR_TRADE_SIDE_CAPTION;
  m_order.m_strTitle = "下单";
  m_buy.m_bSelected = TRUE;
  m_buy.m_bHeldDown = TRUE;
  m_buy.SetTradeInfo(KR_TRADE_SIDE_BUY, "买  入", "0.000", "0");
  m_sell.SetTradeInfo(KR_TRADE_SIDE_SELL, "卖  出", "0.000", "0");
}

BOOL CKR_OrderBox::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
  for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
    const int id = w->GetDlgCtrlID();
    if (id == IDC_OB_BUY || id == IDC_OB_SELL || id == IDOK || id == IDC_OB_ACCOUNT || id == IDC_OB_ACCOUNT_LABEL)
      continue;
    w->SetFont(&m_font, FALSE);
  }
  LoadLooks();
  PlaceControls();
  m_price.CreatePriceList();
  m_code.OnCreate_Drop(KR_SEARCH_OPTION);
  m_qty.m_bDecimal = FALSE;
  m_qty.LimitText(3);
  m_qty.SetWindowText("");
  m_price.m_bDecimal = TRUE;
  m_price.m_nIntDigits = 4;
  m_price.m_nDecDigits = 3;

  m_entry->Bind(EntryControls());

  // The success tip of the order-send step, from the hub's configuration folder.
  CString folder;
  KR_OnGetConfigPath(folder);
  CKR_IniFile ini(KrPathJoin((LPCSTR)folder, "UserConfig.ini").c_str());
  m_entry->SetSuccessTip(ini.GetInt("SYSTEM", "OrderSuccessTip") != 0 ? 1 : 0);

  m_entry->LoadReferenceData();
  m_code.LimitText(8);
  m_open.SetCheck(BST_CHECKED);
  m_covered.SetCheck(BST_UNCHECKED);
  SetTimer(kTimer0202, 3000, nullptr);
  SetTimer(kTimerReference, 500, nullptr);
  return TRUE;
}

BOOL CKR_OrderBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
    if (pMsg->wParam == VK_ESCAPE) return TRUE;
    // F12 belongs to the trade frame (its layout switch): not taken by the dialog manager here.
    if ((pMsg->wParam & 0xFF) == VK_F12) return FALSE;
    if (pMsg->wParam == VK_RETURN && pMsg->message == WM_KEYDOWN) {
      // The code list and the price list take their own Enter first.
      if (pMsg->hwnd == m_code.m_hWnd && m_code.GetTipShowState()) return CDialog::PreTranslateMessage(pMsg);
      if (pMsg->hwnd == m_price.m_hWnd && m_price.m_nListShown) return CDialog::PreTranslateMessage(pMsg);
      if (pMsg->hwnd == m_code.m_hWnd) {
        m_price.SetFocus();
      } else if (pMsg->hwnd == m_price.m_hWnd) {
        const int end = m_qty.GetWindowTextLength();
        m_qty.SetFocus();
        m_qty.SetSel(end, end);
      } else if (pMsg->hwnd == m_qty.m_hWnd) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)m_order.m_hWnd);
      }
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CKR_OrderBox::OnCodePick(WPARAM wParam, LPARAM lParam) {
  return m_entry->OnCodePick(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
}

void CKR_OrderBox::OnChooser() {
  CKR_Com_VerifySelect dlg(IDD_KR_VERIFYSELECT, this);
  if (dlg.DoModal() != IDOK || dlg.m_strContractCode.IsEmpty()) return;
  const CString code = dlg.m_strContractCode, name = dlg.m_strContractName;
  m_entry->ChosenContract(code);
  if (m_hBoard && ::IsWindow(m_hBoard))
    ::SendMessageA(m_hBoard, WM_KR_SETCONTRACTCODE, (WPARAM)(LPCSTR)code, (LPARAM)(LPCSTR)name);
}

void CKR_OrderBox::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_code.GetTipShowState()) m_code.SetTipWndHide();
  if (m_price.m_nListShown) m_price.CloseDropDown();
  CDialog::OnLButtonDown(nFlags, point);
}
