// The combination order box and the pair dialog.
#include <algorithm>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KrComboMarginDesk.h"
#include "KrQueryColumns.h"

using namespace krcombo;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kFace = RGB(255, 255, 255);

}  // namespace

// ---- a leg's code

BEGIN_MESSAGE_MAP(CKR_LegCodeEdit, CKR_SmartSearchEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

void CKR_LegCodeEdit::OnChar(UINT nChar, UINT, UINT) {
  // Characters below 0x20, such as backspace (8), bypass the digit rule so that editing keys still
  // work. A refused character is dropped simply because Default() is not called for it.
  KrNumEditRules code;
  code.nSet = KR_NUMEDIT_DIGITS;
  if (nChar < 0x20 || KrNumEditTyped(m_hWnd, nChar, code).accepted) Default();
}

// ---- the order box

BEGIN_MESSAGE_MAP(CKR_TradeOrderBox, CDialogEx)
  ON_BN_CLICKED(KR_IDC_CM_COMBINE, OnBnClickedCombine)
  ON_BN_CLICKED(KR_IDC_CM_SPLIT, OnBnClickedSplit)
  ON_BN_CLICKED(KR_IDC_CM_COVERED, OnBnClickedCovered)
  ON_NOTIFY_RANGE(NM_CLICK, KR_IDC_CM_LINK_FIRST, KR_IDC_CM_LINK_LAST, OnNMClickStrategyLink)
  ON_MESSAGE(WM_KRSEARCH_PICK, OnDorpWndSelect)
  ON_WM_CTLCOLOR()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CKR_TradeOrderBox::CKR_TradeOrderBox() : CDialogEx(KR_IDD_CM_ORDER_BOX, nullptr), m_nActiveLeg(0), m_nStatusColour(0) {
  // -1 marks a leg whose exchange has not been set; SetLeg stores the real one.
  for (int& e : m_nLegExchange) e = -1;
}

CKR_TradeOrderBox::~CKR_TradeOrderBox() = default;

BOOL CKR_TradeOrderBox::Create(CWnd* parent) { return CDialogEx::Create(KR_IDD_CM_ORDER_BOX, parent); }

void CKR_TradeOrderBox::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  for (int leg = 0; leg < 4; ++leg) {
    // Attaches the member objects to the template's controls. The base OnInitDialog triggers this,
    // so the members have no window before then.
    DDX_Control(pDX, kLegTypeIds[leg], m_type[leg]);
    DDX_Control(pDX, kLegCodeIds[leg], m_code[leg]);
  }
  DDX_Control(pDX, KR_IDC_CM_STRATEGY, m_strategy);
}

BOOL CKR_TradeOrderBox::OnInitDialog() {
  // Must run first: it attaches the type lists, code edits and strategy list that are filled
  // below.
  CDialogEx::OnInitDialog();
  // The painting code tests this brush's handle and falls back to the default look while it does
  // not exist.
  m_face.CreateSolidBrush(kFace);
  m_nActiveLeg = 0;
  SetDlgItemText(KR_IDC_CM_LEG1_CAPTION, "合约1");
  for (int leg = 0; leg < 4; ++leg) {
    for (int e = 0; e < kPositionTypeEntries; ++e) m_type[leg].AddString(PositionTypeText(e));
    m_type[leg].SetCurSel(0);
    m_code[leg].OnCreate_Drop(KR_SEARCH_OPTION);
    // Eight characters is also the length OnDorpWndSelect demands of a picked code.
    m_code[leg].LimitText(8);
  }
  m_quantity.m_nRuleSet = KR_NUMEDIT_ORDER;
  m_quantity.m_bDecimal = FALSE;
  m_quantity.SubclassDlgItem(KR_IDC_CM_QUANTITY, this);
  // Nine digits keep the largest entry, 999999999, within a 32-bit int.
  m_quantity.LimitText(9);
  // The blank entry takes index 0 and stands for no strategy chosen. FillStrategyCodes relies on
  // it being there and adds its entries after it.
  m_strategy.AddString("");
  m_strategy.SetCurSel(0);
  return TRUE;
}

// Sends rather than posts, so the parent has finished with the message on return and pointers
// passed in lParam need to live only that long.
void CKR_TradeOrderBox::TellParent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd* parent = GetParent()) parent->SendMessage(message, wParam, lParam);
}

void CKR_TradeOrderBox::OnBnClickedCombine() { TellParent(WM_KRCM_COMBINE); }
void CKR_TradeOrderBox::OnBnClickedSplit() { TellParent(WM_KRCM_SPLIT); }
void CKR_TradeOrderBox::OnBnClickedCovered() { TellParent(WM_KRCM_COVERED); }

void CKR_TradeOrderBox::OnNMClickStrategyLink(UINT id, NMHDR*, LRESULT* pResult) {
  // The link's position in the id range becomes the same position in the message range: the third
  // link sends WM_KRCM_LINK_FIRST + 2.
  TellParent(WM_KRCM_LINK_FIRST + (id - KR_IDC_CM_LINK_FIRST));
  if (pResult) *pResult = 0;
}

// Returns 0 for a code that is not eight characters long or a market with no trade exchange,
// otherwise 1, even when no leg took the code.
LRESULT CKR_TradeOrderBox::OnDorpWndSelect(WPARAM wParam, LPARAM lParam) {
  const char* code = reinterpret_cast<const char*>(wParam);
  if (!code || std::strlen(code) != 8) return 0;
  // The leg is the one whose edit has the keyboard focus, which need not be the active leg shown
  // in red.
  const HWND focus = ::GetFocus();
  for (int leg = 0; leg < 4; ++leg) {
    if (!m_code[leg].m_hWnd || m_code[leg].m_hWnd != focus) continue;
    if (!GetParent()) break;
    const int exchange = MarketExchangeToTradeExchange(static_cast<int>(lParam));
    if (exchange == -1) return 0;
    const std::string text(code);  // the edit's text may change while the window fills the leg
    // The exchange goes out first. Both sends are synchronous, so the parent has already handled
    // it when the code arrives.
    TellParent(WM_KRCM_PICK_EXCHANGE, static_cast<WPARAM>(exchange));
    TellParent(WM_KRCM_CODE_PICKED, static_cast<WPARAM>(leg), reinterpret_cast<LPARAM>(text.c_str()));
    break;
  }
  return 1;
}

// A leg of -1 means the active one; other values outside 0 to 3 are ignored, as is a call before
// the window exists. Null texts count as empty.
void CKR_TradeOrderBox::SetLeg(const char* code, const char* name, int exchange, int leg, int64_t quantity, char kind) {
  if (leg == -1) leg = m_nActiveLeg;
  if (leg < 0 || leg > 3 || !m_hWnd) return;
  // No control shows the exchange, so it is kept here for GetOrderInput to return with the code.
  m_nLegExchange[leg] = exchange;
  m_code[leg].SetEditText(code ? code : "", -1);
  SetDlgItemText(kLegNameIds[leg], name ? name : "");
  m_type[leg].SetCurSel(PositionTypeEntry(kind));
  // kKeepQuantity leaves the quantity the user typed in place.
  if (quantity != kKeepQuantity) {
    char text[32];
    // Only the low 32 bits are shown, as a signed number: 4294967301 would appear as 5.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<uint32_t>(quantity & 0xffffffff)));
    SetDlgItemText(KR_IDC_CM_QUANTITY, text);
  }
  // A message about the former contents no longer applies once a leg is filled.
  SetStatusText("", kColourRed);
}

// Takes -1 for the active leg, as SetLeg does. The quantity and the status line are left as they
// are.
void CKR_TradeOrderBox::ClearLeg(int leg, bool focus) {
  if (leg == -1) leg = m_nActiveLeg;
  if (leg < 0 || leg > 3 || !m_hWnd) return;
  m_code[leg].SetEditText("", -1);
  SetDlgItemText(kLegNameIds[leg], "");
  m_type[leg].SetCurSel(0);
  if (focus) m_code[leg].SetFocus();
}

// Joins the inputs into one string, so two calls can be compared to see whether an entry changed.
// With one code, first entries everywhere and quantity 5 it gives "10001234/0;/0;/0;/0;0;5": four
// legs as code/type, then strategy and quantity.
std::string CKR_TradeOrderBox::Entered() const {
  if (!m_hWnd) return "";
  std::string text;
  char field[64];
  for (int leg = 0; leg < 4; ++leg) {
    ::GetWindowTextA(m_code[leg].m_hWnd, field, sizeof field);
    text += field;
    text += "/" + std::to_string(::SendMessageA(m_type[leg].m_hWnd, CB_GETCURSEL, 0, 0)) + ";";
  }
  ::GetDlgItemTextA(m_hWnd, KR_IDC_CM_QUANTITY, field, sizeof field);
  return text + std::to_string(::SendMessageA(m_strategy.m_hWnd, CB_GETCURSEL, 0, 0)) + ";" + field;
}

void CKR_TradeOrderBox::ClearQuantity() {
  if (m_hWnd) SetDlgItemText(KR_IDC_CM_QUANTITY, "");
}

void CKR_TradeOrderBox::SetStatusText(const char* text, int colour) {
  // Stored before the text is set, because OnCtlColor reads it when the label repaints.
  m_nStatusColour = colour;
  if (m_hWnd) SetDlgItemText(KR_IDC_CM_STATUS, text ? text : "");
  // Forces a repaint even when only the colour has changed.
  if (CWnd* status = m_hWnd ? GetDlgItem(KR_IDC_CM_STATUS) : nullptr) status->Invalidate();
}

// Gathers the controls' state and leaves its interpretation to ReadOrderInput. Returns 1 on
// success. On -1 the user has been told about the quantity, count is 0 and the other outputs are
// untouched.
int CKR_TradeOrderBox::GetOrderInput(int& count, CKROptionReqFun0509& row, std::string codes[4], int& strategy,
                                     int exchanges[4], char kinds[4]) {
  count = 0;
  OrderBoxState s;
  for (int leg = 0; leg < 4; ++leg) {
    CString text;
    if (m_code[leg].m_hWnd) m_code[leg].GetWindowText(text);
    s.codes[leg] = (LPCSTR)text;
    s.exchanges[leg] = m_nLegExchange[leg];
    s.typeEntries[leg] = m_type[leg].m_hWnd ? m_type[leg].GetCurSel() : 0;
  }
  CString quantity;
  GetDlgItemText(KR_IDC_CM_QUANTITY, quantity);
  s.quantity = (LPCSTR)quantity;
  s.strategyEntry = m_strategy.m_hWnd ? m_strategy.GetCurSel() : 0;
  // A combo box with no selection reports -1, which is treated as the blank entry at index 0.
  if (s.strategyEntry < 0) s.strategyEntry = 0;
  OrderInput in;
  if (!ReadOrderInput(s, in)) {
    MessageBox(kNoQuantityText, "提示", MB_OK);
    return -1;
  }
  count = in.count;
  for (int k = 0; k < 4; ++k) {
    // Array slots from in.count onwards keep the caller's values, so they must not be read without
    // checking count.
    if (k < in.count) {
      codes[k] = in.codes[k];
      exchanges[k] = in.exchanges[k];
      kinds[k] = in.kinds[k];
    }
  }
  row.llOrderQty = in.quantity;
  strategy = in.strategy;
  return 1;
}

void CKR_TradeOrderBox::FillStrategyCodes(int count, const CKROptionAnsFun0513* rows) {
  if (count <= 0 || !rows || !m_strategy.m_hWnd) return;
  const std::vector<std::string> entries = StrategyListEntries(rows, count);
  // Starts at 1 because OnInitDialog has already added the blank entry.
  for (size_t i = 1; i < entries.size(); ++i) m_strategy.AddString(entries[i].c_str());
  // Index 1 is the first entry after the blank, so a strategy is preselected as soon as the list
  // arrives.
  m_strategy.SetCurSel(1);
  m_strategy.Invalidate();
}

void CKR_TradeOrderBox::SelectStrategy(const char* text) {
  if (!m_strategy.m_hWnd) return;
  std::vector<std::string> entries;
  // The entries are read back from the control so that the index found is a position in the list
  // as it stands.
  for (int i = 0; i < m_strategy.GetCount(); ++i) {
    CString t;
    m_strategy.GetLBText(i, t);
    entries.push_back((LPCSTR)t);
  }
  m_strategy.SetCurSel(FindStrategyEntry(entries, text ? text : ""));
}

// Windows asks for colours each time a control paints, so changing m_nStatusColour or m_nActiveLeg
// has no visible effect until the label is invalidated.
HBRUSH CKR_TradeOrderBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  if (!pWnd || !pDC) return brush;
  // Labels, links, the group box and the read-only names on the box's face colour.
  if ((nCtlColor == CTLCOLOR_STATIC || nCtlColor == CTLCOLOR_BTN) && m_face.m_hObject) {
    pDC->SetBkColor(kFace);
    // The returned brush is used after this call ends, so it has to be the member and not a local
    // one.
    brush = static_cast<HBRUSH>(m_face.m_hObject);
  }
  switch (pWnd->GetDlgCtrlID()) {
    case KR_IDC_CM_STATUS: pDC->SetTextColor(m_nStatusColour == kColourRed ? kRed : kBlack); break;
    case KR_IDC_CM_LEG1_CAPTION: pDC->SetTextColor(m_nActiveLeg == 0 ? kRed : kBlack); break;
    case KR_IDC_CM_LEG2_CAPTION: pDC->SetTextColor(m_nActiveLeg == 1 ? kRed : kBlack); break;
    default: break;
  }
  return brush;
}

// TRUE tells Windows the background is done; otherwise the default erase would paint over the
// face.
BOOL CKR_TradeOrderBox::OnEraseBkgnd(CDC* pDC) {
  if (!pDC || !m_face.m_hObject) return CDialogEx::OnEraseBkgnd(pDC);
  FillFace(*pDC);
  return TRUE;
}

void CKR_TradeOrderBox::OnPaint() {
  // Constructed before the brush test on purpose: it validates the update region, and without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_face.m_hObject) return;
  FillFace(dc);
}

// The face under everything but the controls, whether the box is erased or painted: a control that has painted
// itself keeps its text (a face laid over it when the box alone is drawn again would leave it blank until the
// control paints again). The group box draws only its frame, so the face goes under it too and the box is told
// to draw its frame again over it.
void CKR_TradeOrderBox::FillFace(CDC& dc) {
  CRect rc;
  GetClientRect(&rc);
  // The exclusions below shrink the clip region of the caller's DC; RestoreDC puts it back.
  const int saved = dc.SaveDC();
  std::vector<HWND> groups;
  for (CWnd* w = GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT)) {
    // A hidden control is not cut out, so the face also covers the spot where it stood.
    if (!w->IsWindowVisible()) continue;
    char cls[16] = {};
    ::GetClassNameA(w->m_hWnd, cls, sizeof cls);
    // Group boxes share the "Button" class with push buttons and differ only in the style's type
    // bits, so both are tested. A class name cut short at 15 characters still cannot match by
    // mistake.
    if (lstrcmpiA(cls, "Button") == 0 && (w->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX) {
      groups.push_back(w->m_hWnd);
      continue;
    }
    CRect c;
    w->GetWindowRect(&c);
    ScreenToClient(&c);
    dc.ExcludeClipRect(&c);
  }
  dc.FillRect(&rc, &m_face);
  dc.RestoreDC(saved);
  // Invalidated after the fill, so each frame is drawn on top of the new face.
  for (HWND g : groups) ::InvalidateRect(g, nullptr, FALSE);
}

void CKR_TradeOrderBox::MakeActive(int leg) {
  m_nActiveLeg = leg;
  // Both captions repaint, as one turns red and the other black.
  for (UINT id : {KR_IDC_CM_LEG1_CAPTION, KR_IDC_CM_LEG2_CAPTION})
    if (CWnd* w = GetDlgItem(id)) w->Invalidate();
  Invalidate(FALSE);
}

void CKR_TradeOrderBox::OnLButtonDown(UINT nFlags, CPoint point) {
  const UINT corners[2][2] = {{KR_IDC_CM_LEG1_CAPTION, kLegTypeIds[0]}, {KR_IDC_CM_LEG2_CAPTION, kLegTypeIds[1]}};
  for (int leg = 0; leg < 2; ++leg) {
    CWnd* a = GetDlgItem(corners[leg][0]);
    CWnd* b = GetDlgItem(corners[leg][1]);
    if (!a || !b) continue;
    CRect ra, rb;
    a->GetWindowRect(&ra);
    b->GetWindowRect(&rb);
    ScreenToClient(&ra);
    ScreenToClient(&rb);
    // The clickable area runs from the caption's top left to the type list's bottom right. With
    // corners (10,10) and (200,90), a press at (150,50) picks the leg, while one at x = 200
    // misses, since PtInRect leaves out the right and bottom edges.
    const CRect area(ra.left, ra.top, rb.right, rb.bottom);
    if (area.PtInRect(point)) {
      MakeActive(leg);
      break;
    }
  }
  Invalidate(FALSE);
  CDialogEx::OnLButtonDown(nFlags, point);
}

// Covers legs 0 and 1, the two that can be made active by mouse; a control of another leg gives
// -1.
int CKR_TradeOrderBox::LegOfControl(HWND h) const {
  for (int leg = 0; leg < 2; ++leg) {
    const UINT ids[3] = {kLegCodeIds[leg], kLegNameIds[leg], kLegTypeIds[leg]};
    for (UINT id : ids) {
      const HWND c = ::GetDlgItem(m_hWnd, id);
      // A press on a drop-down list lands on the list's own children as well.
      if (c && (c == h || ::IsChild(c, h))) return leg;
    }
  }
  return -1;
}

// A press on a child control goes to that child and not to OnLButtonDown, so it is caught here
// before dispatch. The message is still passed on, and the control reacts as usual.
BOOL CKR_TradeOrderBox::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    // Any press within the box closes open search lists, including those of other legs.
    for (CKR_SmartSearchEdit& e : m_code)
      if (e.m_hWnd && e.GetDropDown()) e.SetTipWndHide();
    const int leg = LegOfControl(pMsg->hwnd);
    if (leg >= 0) MakeActive(leg);
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

// ---- the pair dialog

BEGIN_MESSAGE_MAP(CKR_CombinedGroupDlg, CKR_DialogExt)
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(WM_KRCM_PICK, OnMsgListDBDown)
END_MESSAGE_MAP()

CKR_CombinedGroupDlg::CKR_CombinedGroupDlg(const char* title)
    : CKR_DialogExt(KR_IDD_CM_PAIRS, nullptr), m_strTitle(title ? title : ""), m_nHeads(0), m_pPairs(nullptr),
      m_nPairs(0), m_nChosen(0) {
  std::memset(m_heads, 0, sizeof m_heads);
  for (KRLISTCTRL_HEAD& h : m_heads) h.nAlign = 2;
}

CKR_CombinedGroupDlg::~CKR_CombinedGroupDlg() = default;

BOOL CKR_CombinedGroupDlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  SetWindowText(m_strTitle);
  // Keeps the dialog's own painting from drawing over the list.
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_list.Create(WS_CHILD | WS_VISIBLE | LVS_OWNERDATA | LVS_REPORT, CRect(0, 0, 0, 0), this, 1)) return -1;
  m_list.ModifyExtendedStyle(0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.EnableSort(1, 1);
  m_list.SetListBackColor(RGB(239, 239, 239), RGB(229, 221, 207));
  m_list.ShowWindow(SW_SHOW);
  // The offsets describe an Ans0302Group: first code at 0 to 15, its name at 16 to 55, second code
  // at 60 to 75, its name at 76 to 115. They must change together with that record.
  const krquery::ListColumn columns[] = {
      {"序", 31000, 0, 0, 0, 30, -1, 2},         {"合约编码1", 31005, 0, 16, 0, 80, 5, 2},
      {"合约名称1", 31005, 16, 40, 0, 120, 5, 2}, {"合约编码2", 31005, 60, 16, 0, 80, 5, 2},
      {"合约名称2", 31005, 76, 40, 0, 120, 5, 2},
  };
  m_nHeads = sizeof columns / sizeof columns[0];
  for (int i = 0; i < m_nHeads; ++i) m_heads[i] = krquery::ListHead(columns[i]);
  m_list.SetHeadDef(m_heads, m_nHeads, sizeof(Ans0302Group), 2);
  m_list.SetPaneKind(4);
  if (m_pPairs && m_nPairs > 0) m_list.SetListDataPiont(reinterpret_cast<char*>(m_pPairs), m_nPairs);
  PlaceList();
  HoldLeastSize();
  return 1;
}

void CKR_CombinedGroupDlg::OnWindowPosChanged(WINDOWPOS* pPos) {
  CKR_DialogExt::OnWindowPosChanged(pPos);
  PlaceList();
}

void CKR_CombinedGroupDlg::PlaceList() {
  // Position changes can arrive before OnInitDialog has created the list.
  if (!m_list.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  // Leaves a one-pixel margin on each side; a client area narrower than 2 gives width 0 instead of
  // a negative one.
  m_list.MoveWindow(1, 1, std::max<int>(0, rc.Width() - 2), std::max<int>(0, rc.Height() - 2));
}

CSize CKR_CombinedGroupDlg::LeastClientSize() const {
  if (!m_list.m_hWnd) return CSize(0, 0);
  // 序, 合约编码1 and 合约名称1 with the vertical scroll bar; the head and three rows over the horizontal one.
  const int rowsHigh = 4 * 20;
  // Without the scroll bars this is 232 wide (2 + 30 + 80 + 120) and 82 high (2 + 4 * 20); the 2
  // is the list's margin.
  return CSize(2 + 30 + 80 + 120 + ::GetSystemMetrics(SM_CXVSCROLL),
               2 + rowsHigh + ::GetSystemMetrics(SM_CYHSCROLL));
}

// Returns 1 when the pair was found and the dialog closed. With 0 the dialog stays open and the
// choice is unchanged.
LRESULT CKR_CombinedGroupDlg::OnMsgListDBDown(WPARAM wParam, LPARAM) {
  const int row = static_cast<int>(wParam);
  if (row < 0 || row >= m_list.GetListItems()) return 0;
  // The list shows its copy, sorted by the header: the pair is found in the caller's array by its bytes.
  const char* shown = m_list.DisplayedRecord(row);
  if (!shown || !m_pPairs) return 0;
  int chosen = -1;
  // The first match wins. Duplicate pairs are identical byte for byte, so it does not matter which
  // of them is returned.
  for (int i = 0; i < m_nPairs && chosen < 0; ++i)
    if (std::memcmp(&m_pPairs[i], shown, sizeof(Ans0302Group)) == 0) chosen = i;
  if (chosen < 0) return 0;
  // Set before OnOK ends the dialog, so the caller finds the index into its own array.
  m_nChosen = chosen;
  CKR_DialogExt::OnOK();
  return 1;
}
