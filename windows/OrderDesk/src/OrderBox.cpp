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
// The shared controls of template 7016.
const KR_OrderBoxIds kIds = {IDC_OB_CODE,      IDC_OB_CHANGE,    IDC_OB_NAME,       IDC_OB_PHASE,       IDC_OB_OPEN,
                             IDC_OB_CLOSE,     IDC_OB_AUTO,      IDC_OB_COVERED,    IDC_OB_SPLIT,       IDC_OB_PRICETYPE,
                             IDC_OB_PRICE,     IDC_OB_PRICE_SPIN, IDC_OB_QTY,       IDC_OB_QTY_SPIN,    IDC_OB_VALUE_LABEL,
                             IDC_OB_VALUE,     IDC_OB_BUY,       IDC_OB_SELL,       IDC_OB_CODE_LABEL,  IDC_OB_NAME_LABEL,
                             IDC_OB_KIND_LABEL, IDC_OB_PRICE_LABEL, IDC_OB_QTY_LABEL};

// The controls of template 7016 whose text is black on the fill.
const int kBlackText[] = {IDC_OB_PRICE_LABEL, IDC_OB_OPEN,       IDC_OB_CLOSE,      IDC_OB_AUTO,
                          IDC_OB_COVERED,     IDC_OB_SPLIT,      IDC_OB_QTY_LABEL,  IDC_OB_ACCOUNT_LABEL,
                          IDC_OB_CODE_LABEL,  IDC_OB_NAME_LABEL, IDC_OB_KIND_LABEL, IDC_OB_VALUE_LABEL,
                          7090,               IDC_OB_VALUE,      7092};

}  // namespace

IMPLEMENT_DYNCREATE(CKR_OrderBox, CKR_OrderBoxBase)

BEGIN_MESSAGE_MAP(CKR_OrderBox, CKR_OrderBoxBase)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnCodePick)
  ON_BN_CLICKED(IDC_OB_CHANGE, OnChooser)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKR_OrderBox::CKR_OrderBox(CWnd* pParent) : CKR_OrderBox(new CKR_OrderEntry, pParent) {}

// Takes ownership of entry: the destructor deletes it, so it must come from new and belong to no
// other object. The constructor above passes a plain CKR_OrderEntry, while a caller with a derived
// entry can pass its own here.
CKR_OrderBox::CKR_OrderBox(CKR_OrderEntry* entry, CWnd* pParent)
    : CKR_OrderBoxBase(IDD, pParent, kIds, kF12ToFrame | kFollowTexts, kBlackText,
                       sizeof kBlackText / sizeof kBlackText[0]),
      m_entry(entry) {
  KR_BindOrderKitLayers();
}

// The body runs before the members and the base are destroyed, so the controls the entry was bound
// to still exist while it is deleted.
CKR_OrderBox::~CKR_OrderBox() { delete m_entry; }

void CKR_OrderBox::DoDataExchange(CDataExchange* pDX) {
  CKR_OrderBoxBase::DoDataExchange(pDX);
  // IDOK is not among the shared ids in kIds, so the order button is attached here and not through
  // that table.
  DDX_Control(pDX, IDOK, m_order);
}

// Places the controls in client pixels, not dialog units, so the layout does not grow with the
// font. In the row of kinds, IDC_OB_OPEN starts at 56 and is 60 wide, ends at 116, and the next
// button starts at 117. Nothing is repainted, since the box is still being initialised.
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
  // An id without a control is skipped, so the table may name more than the template holds.
  for (const auto& l : kLayout)
    if (CWnd* w = GetDlgItem(l.id)) w->MoveWindow(l.x, l.y, l.cx, l.cy, FALSE);
  // The trade buttons take the size of one state picture of their strip.
  CRect rc;
  // Only the width and height are used, so the screen coordinates need no conversion. LoadLooks
  // has to run first, because it gives the buttons their pictures.
  m_buy.GetWindowRect(&rc);
  m_buy.MoveWindow(5, 195, rc.Width(), rc.Height(), FALSE);
  // Sell starts at 177 and buy at 5, so a buy picture wider than 172 pixels would run under the
  // sell button.
  m_sell.GetWindowRect(&rc);
  m_sell.MoveWindow(177, 195, rc.Width(), rc.Height(), FALSE);
}

void CKR_OrderBox::LoadLooks() {
  m_brBack.CreateSolidBrush(RGB(235, 235, 235));
  m_change.m_strImage = KR_PNGBUTTON_ORDER_IMAGE;
  m_change.LoadImage();
  m_change.m_strCaption = "换";
  // The picture paths are relative, so they depend on the current directory of the process.
  m_order.SetImageFile(L".\\config\\icon\\Ordinary_order.png", 0);
  m_buy.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
  m_buy.SetImageFile(L".\\" KR_ORDER_IMAGE_BUY, 1);
  m_sell.SetImageFile(L".\\" KR_ORDER_IMAGE_TRADE, 0);
  m_sell.SetImageFile(L".\\" KR_ORDER_IMAGE_SELL, 1);
  m_order.m_nSide = KR_TRADE_SIDE_CAPTION;
  m_order.m_strTitle = "下单";
  // Buy starts as the chosen side; sell keeps its unselected state.
  m_buy.m_bSelected = TRUE;
  m_buy.m_bHeldDown = TRUE;
  m_buy.SetTradeInfo(KR_TRADE_SIDE_BUY, "买  入", "0.000", "0");
  m_sell.SetTradeInfo(KR_TRADE_SIDE_SELL, "卖  出", "0.000", "0");
}

BOOL CKR_OrderBox::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the control members. Everything below that
  // uses them has to come after it.
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
  // Walks the direct children and gives them the common font. The trade buttons, the order button
  // and the account controls keep their own.
  for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
    const int id = w->GetDlgCtrlID();
    if (id == IDC_OB_BUY || id == IDC_OB_SELL || id == IDOK || id == IDC_OB_ACCOUNT || id == IDC_OB_ACCOUNT_LABEL)
      continue;
    // A control does not own the font set on it, so m_font has to live as long as the controls do.
    w->SetFont(&m_font, FALSE);
  }
  LoadLooks();
  PlaceControls();
  m_price.CreatePriceList();
  m_code.OnCreate_Drop(KR_SEARCH_OPTION);
  m_qty.m_bDecimal = FALSE;
  // Three characters keep a typed whole number at 999 or less. The limit holds for typing, not for
  // text set by code.
  m_qty.LimitText(3);
  m_qty.SetWindowText("");
  m_price.m_bDecimal = TRUE;
  m_price.m_nIntDigits = 4;
  m_price.m_nDecDigits = 3;

  // The entry gets its controls before it loads data and before the timers start, so neither works
  // on an unbound entry.
  m_entry->Bind(EntryControls());

  // The success tip of the order-send step, from the hub's configuration folder.
  CString folder;
  KR_OnGetConfigPath(folder);
  CKR_IniFile ini(KrPathJoin((LPCSTR)folder, "UserConfig.ini").c_str());
  // Any nonzero setting becomes 1.
  m_entry->SetSuccessTip(ini.GetInt("SYSTEM", "OrderSuccessTip") != 0 ? 1 : 0);

  m_entry->LoadReferenceData();
  m_code.LimitText(8);
  m_open.SetCheck(BST_CHECKED);
  m_covered.SetCheck(BST_UNCHECKED);
  SetTimer(kTimer0202, 3000, nullptr);
  SetTimer(kTimerReference, 500, nullptr);
  return TRUE;
}

// wParam carries a pointer to the code text, so the message only makes sense within this process.
LRESULT CKR_OrderBox::OnCodePick(WPARAM wParam, LPARAM lParam) {
  return m_entry->OnCodePick(reinterpret_cast<const char*>(wParam), static_cast<int>(lParam));
}

void CKR_OrderBox::OnChooser() {
  CKR_Com_VerifySelect dlg(IDD_KR_VERIFYSELECT, this);
  // Cancelling, or confirming without a contract, leaves the entry and the board unchanged.
  if (dlg.DoModal() != IDOK || dlg.m_strContractCode.IsEmpty()) return;
  const CString code = dlg.m_strContractCode, name = dlg.m_strContractName;
  m_entry->ChosenContract(code);
  // The strings are locals and travel as bare pointers. SendMessage returns only after the board
  // has handled them; a posted message would arrive when they are gone.
  if (m_hBoard && ::IsWindow(m_hBoard))
    ::SendMessageA(m_hBoard, WM_KR_SETCONTRACTCODE, (WPARAM)(LPCSTR)code, (LPARAM)(LPCSTR)name);
}

void CKR_OrderBox::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press on the box's bare surface closes the open code tip and price list, since it need not
  // move the focus away from them.
  if (m_code.GetTipShowState()) m_code.SetTipWndHide();
  if (m_price.m_nListShown) m_price.CloseDropDown();
  CDialog::OnLButtonDown(nFlags, point);
}
