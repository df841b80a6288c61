// The pages of the settings window.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <set>

#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "SettingsWindow.h"

namespace {

// Writes a string into a fixed char field as a terminated C string. The whole field is zeroed
// first and at most N - 1 bytes are copied, so no bytes of a longer old name stay behind. With N =
// 16, a 20-byte name keeps its first 15 bytes and field[15] stays 0.
template <size_t N>
void PutName(char (&field)[N], const std::string& s) {
  memset(field, 0, N);
  memcpy(field, s.data(), s.size() < N - 1 ? s.size() : N - 1);
}

// Reads a fixed char field with N as the bound, so a field filled to its last byte, with no
// terminator, is still read without running past it.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}

// Text of a key column. A key of 0 or below counts as switched off and shows 关闭, whatever name the
// record still carries.
CString KeyText(int key, const char* name) {
  return key <= 0 ? CString("关闭") : CString(name);
}

// Takes long long so that the 64-bit amounts and the plain int fields share one format; %lld must
// go on matching the parameter type.
CString IntText(long long v) {
  CString s;
  s.Format("%lld", v);
  return s;
}

CString TextOf(CWnd* page, int id) {
  CString s;
  page->GetDlgItemText(id, s);
  return s;
}

// Fills a drop-down from a constant table. Pages store the selected position and not the text, so
// the order of a table is part of the meaning of a saved value. items must hold at least count
// entries, and a sel of -1 leaves nothing selected.
void FillCombo(CComboBox& box, const char* const* items, int count, int sel) {
  box.ResetContent();
  for (int i = 0; i < count; ++i) box.AddString(items[i]);
  box.SetCurSel(sel);
}

// N is deduced from the table, so a longer or shorter table needs no change at the callers. arr
// stays owned by the caller; the returned pointer is its address.
template <size_t N>
CStringArray* MakeList(CStringArray& arr, const char* const (&items)[N]) {
  arr.RemoveAll();
  for (size_t i = 0; i < N; ++i) arr.Add(items[i]);
  return &arr;
}

// Radio group value: the position of the checked button in ids, or -1.
int RadioValue(CWnd* page, const int* ids, int n) {
  for (int i = 0; i < n; ++i)
    if (page->IsDlgButtonChecked(ids[i])) return i;
  return -1;
}

// Writes both states itself because CheckDlgButton does not clear the other buttons of a group. A
// value outside 0..n-1 leaves the group with no button checked, which RadioValue then reports as
// -1.
void SetRadio(CWnd* page, const int* ids, int n, int value) {
  for (int i = 0; i < n; ++i) page->CheckDlgButton(ids[i], i == value ? BST_CHECKED : BST_UNCHECKED);
}

// Applies a capture answer to the open cell of list; true when the key is consumed.
bool ApplyCapture(CWnd* page, CXListCtrl& list, int row, int col, const KrCapture& c) {
  switch (c.outcome) {
    // Changes the list and nothing else: the callers put key and name into their own record before
    // they come here, so a new caller has to do the same.
    case KR_CAPTURE_STORE:
      list.OnUpEditData(c.name.c_str());
      list.SetItemText(row, col, c.name.c_str());
      return true;
    case KR_CAPTURE_TIP:
      KrShowSettingsTip(page, c.tipTitle, c.tipText);
      list.SetFocus();
      return true;
    // false sends the key back to the caller, which hands it to the normal dialog handling.
    // Outcomes not named in this switch end in the default branch and swallow the key without a
    // change.
    case KR_CAPTURE_PASS:
      return false;
    case KR_CAPTURE_DEFAULT:
      return false;
    default:
      return true;
  }
}

// WM_SYSKEYDOWN is what Windows sends for F10 and for keys pressed with Alt, so without it the
// capture code would not see those.
bool IsKeyDown(const MSG* m) {
  return m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
}

}  // namespace

// ---- risk-control page --------------------------------------------------------------------------

namespace {
// Field order of m_edits and their limits.
const struct {
  // Rows are matched to m_edits by position and their last three numbers go to SetLimits in this
  // order. The loops over the table count to 11, so a new row needs the array size, the loops,
  // m_edits, DoDataExchange and StoredText changed together.
  int id, limited, intDigits, decDigits;
} kRiskEdits[11] = {{14030, 1, 10, 0}, {14031, 1, 7, 0}, {14037, 1, 7, 0}, {14032, 1, 10, 0},
                    {14033, 1, 7, 0},  {14016, 1, 7, 0}, {14017, 1, 7, 0}, {14036, 1, 7, 0},
                    {14018, 1, 4, 2},  {14019, 1, 4, 2}, {14020, 1, 3, 0}};
}  // namespace

BEGIN_MESSAGE_MAP(CDialog_WindControl, CDialogEx)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDialog_WindControl::CDialog_WindControl() : CKR_SettingsPage(IDD_WINDCONTROL), m_nScrollPos(0) {}
CDialog_WindControl::~CDialog_WindControl() {}

// Runs in both directions. The check boxes use DDX_Check, while the numbers go through the KrParse
// functions on the way in and StoredText on the way out, so MFC's own number parsing and its
// message box play no part.
void CDialog_WindControl::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  for (int i = 0; i < 11; ++i) DDX_Control(pDX, kRiskEdits[i].id, m_edits[i]);
  DDX_Check(pDX, 14024, m_f.marginOn);
  DDX_Check(pDX, 14025, m_f.positionOn);
  DDX_Check(pDX, 14026, m_f.fundOn);
  DDX_Check(pDX, 14027, m_f.ordersOn);
  DDX_Check(pDX, 14028, m_f.cancelsOn);
  DDX_Check(pDX, 14029, m_f.singleOn);
  DDX_Check(pDX, 14035, m_f.allOn);
  DDX_Check(pDX, 14034, m_f.otmOn);
  if (pDX->m_bSaveAndValidate) {
    // margin and fund are parsed as 64-bit because their boxes allow ten digits: 9999999999 is
    // above 2147483647, the largest 32-bit int.
    m_f.margin = KrParseInt64Field(TextOf(this, 14030));
    m_f.perUnderlying = KrParseIntField(TextOf(this, 14031));
    m_f.speculative = KrParseIntField(TextOf(this, 14037));
    m_f.fund = KrParseInt64Field(TextOf(this, 14032));
    m_f.orders = KrParseIntField(TextOf(this, 14033));
    m_f.cancels = KrParseIntField(TextOf(this, 14016));
    m_f.single = KrParseIntField(TextOf(this, 14017));
    m_f.all = KrParseIntField(TextOf(this, 14036));
    m_f.call = KrParseDoubleField(TextOf(this, 14018));
    m_f.put = KrParseDoubleField(TextOf(this, 14019));
    m_f.days = KrParseIntField(TextOf(this, 14020));
  } else {
    for (const auto& e : kRiskEdits) SetDlgItemText(e.id, StoredText(e.id));
  }
}

// Text of one edit box as m_f holds it. Each id in kRiskEdits needs a case here, since the default
// returns an empty string and the exchange would blank that box.
CString CDialog_WindControl::StoredText(int id) const {
  switch (id) {
    case 14030:
      return IntText(m_f.margin);
    case 14031:
      return IntText(m_f.perUnderlying);
    case 14037:
      return IntText(m_f.speculative);
    case 14032:
      return IntText(m_f.fund);
    case 14033:
      return IntText(m_f.orders);
    case 14016:
      return IntText(m_f.cancels);
    case 14017:
      return IntText(m_f.single);
    case 14036:
      return IntText(m_f.all);
    case 14018:
      return CString(KrPercentText(m_f.call).c_str());
    case 14019:
      return CString(KrPercentText(m_f.put).c_str());
    case 14020:
      return IntText(m_f.days);
    default:
      return CString();
  }
}

BOOL CDialog_WindControl::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The base call has already run one exchange, which attached the controls but showed m_f before
  // it was loaded. Hence the order here: records into m_f, then a second exchange to show them.
  KrRiskFromRecords(m_records.data(), (int)m_records.size(), m_f);
  UpdateData(FALSE);
  for (int i = 0; i < 11; ++i)
    m_edits[i].SetLimits(kRiskEdits[i].limited, kRiskEdits[i].intDigits, kRiskEdits[i].decDigits);
  return TRUE;
}

// Boxes go to m_f, then m_f into the existing records in place; the number of records does not
// change. The window must still exist, because UpdateData reads its controls.
void CDialog_WindControl::Save() {
  UpdateData(TRUE);
  KrRiskToRecords(m_f, m_records.data(), (int)m_records.size());
}

BOOL CDialog_WindControl::PreTranslateMessage(MSG* pMsg) {
  return CDialogEx::PreTranslateMessage(pMsg);
}

// Sets up the scroll bar again on each size change and returns to the top. With a range of 0 to 30
// and a page of 5, the furthest position Windows allows is 30 - 5 + 1 = 26.
void CDialog_WindControl::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 30;
  si.nPage = 5;
  si.nPos = 0;
  // Content already scrolled goes back to its place with the position.
  int was = GetScrollPos(SB_VERT);
  SetScrollInfo(SB_VERT, &si);
  if (was > 0) ScrollWindow(0, was * 3);
}

void CDialog_WindControl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
  KrScrollBy(this, nSBCode, nPos, 5);
}

// One wheel message moves one line whatever its size, so a zDelta of 120 and one of 240 scroll
// equally far. TRUE marks the message as handled.
BOOL CDialog_WindControl::OnMouseWheel(UINT, short zDelta, CPoint) {
  KrScrollBy(this, zDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, 5);
  return TRUE;
}

// A click on the bare page takes the focus to the dialog itself, so an edit box being typed in
// loses it.
void CDialog_WindControl::OnLButtonDown(UINT, CPoint) {
  SetFocus();
}

// ---- order settings page ------------------------------------------------------------------------

namespace {
// Ids of the four quick amount boxes, in the order of m_form.quick.
const int kQuickIds[4] = {14012, 14013, 14014, 14015};
// These two tables run in step with soundOn and soundPath: sound 1 has check 14017 and path box
// 14022. Control ids are unique within one dialog only, so 14016 here is a check box and on the
// risk page an edit box.
const int kSoundCheck[3] = {14016, 14017, 14018};
const int kSoundEdit[3] = {14019, 14022, 14025};
}  // namespace

BEGIN_MESSAGE_MAP(CDialog_TradeSet, CDialogEx)
ON_BN_CLICKED(14004, OnModeRadio)
ON_BN_CLICKED(14006, OnModeRadio)
ON_BN_CLICKED(14008, OnModeRadio)
ON_BN_CLICKED(14010, OnModeRadio)
ON_BN_CLICKED(14020, OnBrowse0)
ON_BN_CLICKED(14023, OnBrowse1)
ON_BN_CLICKED(14026, OnBrowse2)
ON_BN_CLICKED(14021, OnListen0)
ON_BN_CLICKED(14024, OnListen1)
ON_BN_CLICKED(14027, OnListen2)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDialog_TradeSet::CDialog_TradeSet() : CKR_SettingsPage(IDD_TRADESET) {
  // Zeroed so that a page opened before a record is put in reads zeros and not leftover memory.
  memset(&m_record, 0, sizeof m_record);
}
CDialog_TradeSet::~CDialog_TradeSet() {}

// Moves the page to and from m_form, except for the selections of the four price lists, which are
// set in OnInitDialog and read in Save.
void CDialog_TradeSet::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  for (int i = 0; i < 4; ++i) DDX_Control(pDX, kQuickIds[i], m_quick[i]);
  DDX_Control(pDX, 14046, m_maxEdit);
  DDX_Control(pDX, 14005, m_buyMarket);
  DDX_Control(pDX, 14007, m_buyLimit);
  DDX_Control(pDX, 14009, m_sellMarket);
  DDX_Control(pDX, 14011, m_sellLimit);
  DDX_Check(pDX, 14000, m_form.confirmOrder);
  DDX_Check(pDX, 14001, m_form.confirmCancel);
  DDX_Check(pDX, 14002, m_form.cancelSame);
  DDX_Check(pDX, 14003, m_form.confirmCloseAll);
  DDX_Check(pDX, 14028, m_form.activateOnHover);
  DDX_Check(pDX, 14038, m_form.autoSplit);
  for (int i = 0; i < 3; ++i) DDX_Check(pDX, kSoundCheck[i], m_form.soundOn[i]);
  if (pDX->m_bSaveAndValidate) {
    // The modes are written here as 0 and 1 but compared elsewhere with KR_PRICEKIND_MARKET and
    // KR_PRICEKIND_LIMIT, so the constants and these numbers must stay equal.
    m_form.buyMode = IsDlgButtonChecked(14006) ? 1 : 0;
    m_form.sellMode = IsDlgButtonChecked(14010) ? 1 : 0;
    m_form.closeCoveredFirst = IsDlgButtonChecked(14036) ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
      CString s = TextOf(this, kQuickIds[i]);
      // A blank box does not overwrite the stored amount. PutBackQuickAmounts relies on this to
      // have something to put back.
      if (!s.IsEmpty()) m_form.quick[i] = (LPCSTR)s;
    }
    // Unlike the amounts, a blank path is taken over, so clearing the box clears the sound file.
    for (int i = 0; i < 3; ++i) m_form.soundPath[i] = (LPCSTR)TextOf(this, kSoundEdit[i]);
    CString max = TextOf(this, 14046);
    if (!max.IsEmpty()) m_form.maxAmount = (LPCSTR)max;
  } else {
    CheckRadioButton(14004, 14006, m_form.buyMode ? 14006 : 14004);
    CheckDlgButton(14004, m_form.buyMode ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(14006, m_form.buyMode ? BST_CHECKED : BST_UNCHECKED);
    // Both buttons of a pair are written, because checking one from code does not clear the other
    // as a click would.
    CheckDlgButton(14008, m_form.sellMode ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(14010, m_form.sellMode ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(14035, m_form.closeCoveredFirst ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(14036, m_form.closeCoveredFirst ? BST_CHECKED : BST_UNCHECKED);
    for (int i = 0; i < 4; ++i) SetDlgItemText(kQuickIds[i], m_form.quick[i].c_str());
    for (int i = 0; i < 3; ++i) SetDlgItemText(kSoundEdit[i], m_form.soundPath[i].c_str());
    SetDlgItemText(14046, m_form.maxAmount.c_str());
  }
}

// Loads the form, fills the lists, then shows it. The lists can be filled only after the base
// call, whose first exchange attaches them to their windows.
BOOL CDialog_TradeSet::OnInitDialog() {
  CDialogEx::OnInitDialog();
  KrOrderFormFromRecord(m_record, m_form);
  FillCombo(m_buyMarket, KR_MarketOrderList, 2, 0);
  FillCombo(m_sellMarket, KR_MarketOrderList, 2, 0);
  // Position 2 for buying and 12, the last of 13, for selling are starting choices. The lines
  // below replace the one in the list of the stored mode; the list of the other mode keeps its
  // starting choice.
  FillCombo(m_buyLimit, KR_OrderPriceList, 13, 2);
  FillCombo(m_sellLimit, KR_OrderPriceList, 13, 12);
  if (m_form.buyMode == KR_PRICEKIND_LIMIT)
    m_buyLimit.SetCurSel(m_form.buyChoice);
  else
    m_buyMarket.SetCurSel(m_form.buyChoice);
  if (m_form.sellMode == KR_PRICEKIND_LIMIT)
    m_sellLimit.SetCurSel(m_form.sellChoice);
  else
    m_sellMarket.SetCurSel(m_form.sellChoice);
  UpdateData(FALSE);
  UpdateModes();
  for (CEditEx& e : m_quick) e.SetLimits(1, 3, 0);
  m_maxEdit.SetLimits(1, 7, 0);
  return TRUE;
}

// Leaves the list of the chosen mode usable and greys the other. It looks at m_form and not at the
// buttons, so an exchange has to come first.
void CDialog_TradeSet::UpdateModes() {
  m_buyMarket.EnableWindow(m_form.buyMode == KR_PRICEKIND_MARKET);
  m_buyLimit.EnableWindow(m_form.buyMode == KR_PRICEKIND_LIMIT);
  m_sellMarket.EnableWindow(m_form.sellMode == KR_PRICEKIND_MARKET);
  m_sellLimit.EnableWindow(m_form.sellMode == KR_PRICEKIND_LIMIT);
}

// The exchange takes in the whole page and not just the mode, so amounts and paths typed so far
// land in m_form as well.
void CDialog_TradeSet::OnModeRadio() {
  UpdateData(TRUE);
  UpdateModes();
}

// Refills blank boxes with the last amount m_form took in. If 10 was loaded, 25 typed and a mode
// button clicked, a box cleared afterwards gets 25 back, not 10.
void CDialog_TradeSet::PutBackQuickAmounts() {
  for (int i = 0; i < 4; ++i)
    if (TextOf(this, kQuickIds[i]).IsEmpty()) SetDlgItemText(kQuickIds[i], m_form.quick[i].c_str());
}

// The page is read in first, because the UpdateData(FALSE) at the end rewrites its fields from
// m_form and would otherwise undo edits made since the last exchange. Cancelling the file dialog
// leaves the stored path alone.
void CDialog_TradeSet::OnBrowse(int sound) {
  UpdateData(TRUE);
  CFileDialog dlg(TRUE, nullptr, m_form.soundPath[sound].c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "Wave File(*.wav)|*.wav|", AfxGetMainWnd());
  if (dlg.DoModal() != IDOK) return;
  m_form.soundPath[sound] = (LPCSTR)dlg.GetPathName();
  UpdateData(FALSE);
  UpdateModes();
}

// Plays the path as it stands in the box now, saved or not. SND_ASYNC asks for playback in the
// background, so the window does not wait for the sound to end.
void CDialog_TradeSet::OnListen(int sound) {
  UpdateData(TRUE);
  AfxPlaySound(m_form.soundPath[sound].c_str(), SND_FILENAME | SND_ASYNC);
}

// Takes the page into m_form and from there into m_record. false means the form was refused and a
// tip was shown, so the caller must not treat the page as saved.
bool CDialog_TradeSet::Save() {
  UpdateData(TRUE);
  // The exchange kept the old maximum when the box was blank; this shows the user the value that
  // is really in use.
  if (TextOf(this, 14046).IsEmpty()) SetDlgItemText(14046, m_form.maxAmount.c_str());
  // The choice is a position within the list of the chosen mode, so the same number names
  // different entries for market and limit. The mode must be up to date before this line.
  m_form.buyChoice = m_form.buyMode == KR_PRICEKIND_LIMIT ? m_buyLimit.GetCurSel() : m_buyMarket.GetCurSel();
  m_form.sellChoice = m_form.sellMode == KR_PRICEKIND_LIMIT ? m_sellLimit.GetCurSel() : m_sellMarket.GetCurSel();
  if (!KrOrderFormToRecord(m_form, m_record)) {
    // The tip belongs to the window two levels up, or to none when the page has no parent.
    KrShowSettingsTip(GetParent() ? GetParent()->GetParent() : nullptr, kKrSoundTipTitle,
                      KrOrderFormRefusal(m_form));
    return false;
  }
  return true;
}

void CDialog_TradeSet::OnLButtonDown(UINT, CPoint) {
  SetFocus();
}

// ---- key pages: the list they share -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_KeyListPage, CDialogEx)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_COMBO_SELECTION, OnComboSelection)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_EDIT_END, OnEditEnd)
END_MESSAGE_MAP()

void CKR_KeyListPage::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  // m_listId comes from the constructor of the concrete page, which lets one base serve lists with
  // different ids.
  DDX_Control(pDX, m_listId, m_list);
}

// Turns the list's message into ComboChosen: the row is in wParam, the column in the low word of
// lParam. The range check matters because the handlers index m_records with row directly, and a
// list without a selection gives -1, which is dropped.
LRESULT CKR_KeyListPage::OnComboSelection(WPARAM wParam, LPARAM lParam) {
  int row = (int)wParam;
  int sel = m_list.GetCombCurSel();
  if (row >= 0 && row < RecordCount() && sel >= 0) ComboChosen(row, LOWORD(lParam), sel);
  return 0;
}

// The same for the end of a cell edit, with the id of the list in the high word of lParam. Rows
// outside the records are dropped before EditEnded indexes with them.
LRESULT CKR_KeyListPage::OnEditEnd(WPARAM wParam, LPARAM lParam) {
  int row = (int)wParam;
  if (row >= 0 && row < RecordCount()) EditEnded(row, LOWORD(lParam), HIWORD(lParam));
  return 0;
}

// ---- ladder short-cut page ----------------------------------------------------------------------

template <>
CDialog_ShortCut::CKR_KeyPage() : CKR_KeyListPage(IDD_SHORTCUT, 14023) {}

// Builds one row per record in record order, so a list row is also the index into m_records. The
// other methods of this page depend on that.
template <>
BOOL CDialog_ShortCut::OnInitDialog() {
  CDialogEx::OnInitDialog();
  static const KrColumnSpec cols[] = {
      {"功能", 14, LVCFMT_CENTER}, {"价格/方式", 14, LVCFMT_LEFT}, {"快捷键", 14, LVCFMT_CENTER}};
  KrSetupList(m_list, cols, 3, LVS_EX_FULLROWSELECT);
  // Drawing is held back while the rows go in. It has to be switched on again below, or the list
  // would stay unpainted.
  m_list.SetRedraw(FALSE);
  CStringArray market, ladder;
  MakeList(market, KR_MarketOrderList);
  MakeList(ladder, KR_LadderPriceList);
  for (int i = 0; i < (int)m_records.size(); ++i) {
    const KR_struShortCut& r = m_records[i];
    m_list.InsertItem(i, KrActionName(r.action));
    // The stored price is a position in one of two tables: market orders use the market list,
    // other orders the ladder list. The two cancel actions have no price and get no drop-down.
    if (r.action == KR_LADDER_MARKET_BUY || r.action == KR_LADDER_MARKET_SELL)
      m_list.SetComboBox(i, 1, 1, &market, 5, r.price, 0);
    else if (r.action != KR_LADDER_CANCEL_LATEST && r.action != KR_LADDER_CANCEL_ALL)
      m_list.SetComboBox(i, 1, 1, &ladder, 5, r.price, 0);
    m_list.SetItemText(i, 2, KeyText(r.key, r.keyName));
    m_list.SetEdit(i, 2);
  }
  m_list.SetRedraw(TRUE);
  return TRUE;
}

// The column is ignored because column 1 is the only one given drop-downs on this page.
template <>
void CDialog_ShortCut::ComboChosen(int row, int, int sel) {
  m_records[row].price = sel;
}

// An emptied key column turns the key off.
template <>
void CDialog_ShortCut::EditEnded(int row, int col, int) {
  // Text that is not empty needs nothing here, since PreTranslateMessage stored the key at the
  // moment it was pressed.
  if (col != 2 || !m_list.GetItemText(row, col).IsEmpty()) return;
  m_list.SetItemText(row, col, "关闭");
  m_records[row].key = 0;
  // The name goes together with the key, so no record keeps the name of a key it no longer has.
  memset(m_records[row].keyName, 0, sizeof m_records[row].keyName);
}

// Takes key presses before the dialog sees them, with or without an open key cell.
// KR_CAPTURE_DEFAULT is the one outcome passed on; the rest are consumed here, whatever
// ApplyCapture answers.
template <>
BOOL CDialog_ShortCut::PreTranslateMessage(MSG* pMsg) {
  if (IsKeyDown(pMsg)) {
    int row = -1, col = -1;
    bool open = m_list.ISFocusEdit(row, col) != 0 && col == 2 && row >= 0 && row < (int)m_records.size();
    // The high bit of GetKeyState means the key is down now. The low bit is the toggle state and
    // must not be mistaken for it, hence the mask.
    bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    KrCapture c = KrCaptureLadder((int)pMsg->wParam, open, shift, row, m_records.data(), (int)m_records.size());
    if (c.outcome == KR_CAPTURE_DEFAULT) return CDialogEx::PreTranslateMessage(pMsg);
    if (c.outcome == KR_CAPTURE_STORE) {
      // Needs a valid row: this counts on KR_CAPTURE_STORE being answered only while a key cell is
      // open, as row may otherwise still be -1.
      m_records[row].key = c.key;
      PutName(m_records[row].keyName, c.name);
    }
    ApplyCapture(this, m_list, row, col, c);
    return TRUE;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

// ---- hot-key pages ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_HotkeyPageBase, CDialogEx)
ON_REGISTERED_MESSAGE(WM_XLISTCTRL_EDIT_END, OnEditEnd)
END_MESSAGE_MAP()

CKR_HotkeyPageBase::CKR_HotkeyPageBase(UINT nIDTemplate, int actionListId, int fineListId)
    : CKR_SettingsPage(nIDTemplate), m_actionListId(actionListId), m_fineListId(fineListId) {}

void CKR_HotkeyPageBase::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, m_actionListId, m_actions);
  DDX_Control(pDX, m_fineListId, m_fine);
}

// Index of the first record with this action, or -1. Not every record set need contain each
// action, so callers test the result before indexing.
int CKR_HotkeyPageBase::FindAction(int action) const {
  for (int i = 0; i < (int)m_records.size(); ++i)
    if (m_records[i].action == action) return i;
  return -1;
}

// Sets up the columns of both lists and fills them from m_records, so the records must be in place
// before the window opens. The derived pages call this first and then fill their own fields.
BOOL CKR_HotkeyPageBase::OnInitDialog() {
  CDialogEx::OnInitDialog();
  static const KrColumnSpec actionCols[] = {{"功能说明", 22, LVCFMT_CENTER}, {"快捷键", 14, LVCFMT_LEFT}};
  static const KrColumnSpec fineCols[] = {{"快捷微调内容", 14, LVCFMT_CENTER},
                                          {"最小增减单位", 14, LVCFMT_LEFT},
                                          {"增加", 8, LVCFMT_CENTER},
                                          {"减少", 8, LVCFMT_CENTER}};
  KrSetupList(m_actions, actionCols, 2, LVS_EX_TRACKSELECT);
  KrSetupList(m_fine, fineCols, 4, LVS_EX_TRACKSELECT);
  FillLists();
  return TRUE;
}

// Splits the records over two lists. As the fine-tuning actions are left out of the first, its
// rows no longer match record indexes, and m_rowRecord keeps the link: if record 1 of three is a
// price-up key, it becomes {0, 2} and row 1 stands for record 2.
void CKR_HotkeyPageBase::FillLists() {
  m_actions.DeleteAllItems();
  m_rowRecord.clear();
  for (int i = 0; i < (int)m_records.size(); ++i) {
    const KR_struShortCutHotKeyTrd& r = m_records[i];
    // Works as a range test, so the four price and amount actions must keep neighbouring values
    // with KR_HOTKEY_PRICE_UP lowest and KR_HOTKEY_AMOUNT_DOWN highest.
    if (r.action >= KR_HOTKEY_PRICE_UP && r.action <= KR_HOTKEY_AMOUNT_DOWN) continue;
    int row = (int)m_rowRecord.size();
    m_rowRecord.push_back(i);
    m_actions.InsertItem(row, KrActionName(r.action));
    m_actions.SetItemText(row, 1, KeyText(r.key, r.keyName));
    m_actions.SetEdit(row, 1);
  }
  m_fine.DeleteAllItems();
  const char* rows[2] = {"委托价格", "委托数量"};
  for (int row = 0; row < 2; ++row) {
    m_fine.InsertItem(row, rows[row]);
    // One row combines two records: the step and the increase key come from the up action, the
    // decrease key from the down action. A record that is not there leaves its cells blank.
    int up = FindAction(row == 0 ? KR_HOTKEY_PRICE_UP : KR_HOTKEY_AMOUNT_UP);
    int down = FindAction(row == 0 ? KR_HOTKEY_PRICE_DOWN : KR_HOTKEY_AMOUNT_DOWN);
    if (up >= 0) {
      m_fine.SetItemText(row, 1, IntText(m_records[up].step));
      m_fine.SetItemText(row, 2, m_records[up].keyName);
    }
    if (down >= 0) m_fine.SetItemText(row, 3, m_records[down].keyName);
    for (int col = 1; col <= 3; ++col) m_fine.SetEdit(row, col);
  }
}

// Handles the step column of the fine-tuning list alone; key columns are stored while the keys are
// pressed. Other lists, columns and rows are ignored.
LRESULT CKR_HotkeyPageBase::OnEditEnd(WPARAM wParam, LPARAM lParam) {
  int row = (int)wParam, col = LOWORD(lParam), id = HIWORD(lParam);
  if (id != m_fineListId || col != 1 || row < 0 || row > 1) return 0;
  int step = KrParseIntField(m_fine.GetItemText(row, 1));
  int a = row == 0 ? KR_HOTKEY_PRICE_UP : KR_HOTKEY_AMOUNT_UP;
  // Up and down share one step, so both records get it: 5 typed in row 1 goes to
  // KR_HOTKEY_AMOUNT_UP and to the action after it. This needs each down action to be its up
  // action plus 1.
  for (int action : {a, a + 1}) {
    int i = FindAction(action);
    if (i >= 0) m_records[i].step = step;
  }
  return 0;
}

// Tries an open cell of the action list first, then one of the fine-tuning list, then keys aimed
// at a list with no cell open. What none of these takes goes to the dialog as usual.
BOOL CKR_HotkeyPageBase::PreTranslateMessage(MSG* pMsg) {
  if (!IsKeyDown(pMsg)) return CDialogEx::PreTranslateMessage(pMsg);
  int vk = (int)pMsg->wParam;
  int row = -1, col = -1;
  if (m_actions.ISFocusEdit(row, col) && col == 1 && row >= 0 && row < (int)m_rowRecord.size()) {
    // The list row has to be translated before the records are touched; using row itself would
    // write to the wrong record as soon as a fine-tuning record comes earlier.
    int rec = m_rowRecord[row];
    KrCapture c = KrCaptureAction(vk, KrReadKeyMods(), true, rec, m_records.data(), (int)m_records.size());
    if (c.outcome == KR_CAPTURE_STORE) {
      m_records[rec].key = c.key;
      PutName(m_records[rec].keyName, c.name);
      m_records[rec].modifier = c.modifier;
    }
    return ApplyCapture(this, m_actions, row, col, c) ? TRUE : CDialogEx::PreTranslateMessage(pMsg);
  }
  if (m_fine.ISFocusEdit(row, col)) {
    int action = 0;
    // The capture reports through action which of the four fine-tuning actions the cell stands
    // for, and FindAction then finds its record.
    KrCapture c = KrCaptureFineTune(vk, (::GetKeyState(VK_SHIFT) & 0x8000) != 0, true, row, col, &action);
    if (c.outcome == KR_CAPTURE_STORE) {
      int i = FindAction(action);
      if (i >= 0) {
        m_records[i].key = c.key;
        PutName(m_records[i].keyName, c.name);
      }
    }
    return ApplyCapture(this, m_fine, row, col, c) ? TRUE : CDialogEx::PreTranslateMessage(pMsg);
  }
  // Tab and Shift+Tab walk the page, and the page's own fields (the largest order quantity, its checks) take
  // their keys: only the lists outside a cell's editing drop what they are given.
  const auto inList = [pMsg](const CWnd& list) {
    // The handle test covers the time before the list is attached to a window. IsChild also
    // catches messages sent to windows inside the list, such as its header.
    return list.m_hWnd != nullptr && (pMsg->hwnd == list.m_hWnd || ::IsChild(list.m_hWnd, pMsg->hwnd));
  };
  if (vk == VK_TAB || (!inList(m_actions) && !inList(m_fine))) return CDialogEx::PreTranslateMessage(pMsg);
  KrCapture c = KrCaptureAction(vk, KrKeyMods(), false, -1, nullptr, 0);
  return c.outcome == KR_CAPTURE_PASS ? CDialogEx::PreTranslateMessage(pMsg) : TRUE;
}

// The action list id comes first and the fine-tuning list id second. Here they run against number
// order, 14024 before 14023, so take care not to sort them: OnEditEnd recognises the step column
// by the second.
CDlgHotkeyTrade::CDlgHotkeyTrade() : CKR_HotkeyPageBase(IDD_HOTKEYTRADE, 14024, 14023) {
  memset(&m_param, 0, sizeof m_param);
}
CDlgHotkeyTrade::~CDlgHotkeyTrade() {}

void CDlgHotkeyTrade::DoDataExchange(CDataExchange* pDX) {
  CKR_HotkeyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, 14046, m_maxEdit);
}

// m_param is shown here once and read back in Save, so it must be filled before the window is
// created.
BOOL CDlgHotkeyTrade::OnInitDialog() {
  CKR_HotkeyPageBase::OnInitDialog();
  SetDlgItemText(14046, IntText(m_param.maxOrderAmount));
  CheckDlgButton(14038, m_param.autoSplit ? 1 : 0);
  CheckRadioButton(14039, 14040, m_param.amountBeforePrice ? 14040 : 14039);
  CheckDlgButton(14041, m_param.confirmOrder ? 1 : 0);
  CheckDlgButton(14042, m_param.sellAsCoveredOpen ? 1 : 0);
  CheckDlgButton(14043, m_param.allowBothSides ? 1 : 0);
  CheckRadioButton(14044, 14045, m_param.closeCoveredFirst ? 14045 : 14044);
  m_maxEdit.SetLimits(1, 7, 0);
  return TRUE;
}

// Reads the fields below the lists into m_param. The keys need no step here, as capture has
// already written them into m_records. A blank maximum is first replaced by the stored one, so it
// is not parsed as an empty text.
void CDlgHotkeyTrade::Save() {
  if (TextOf(this, 14046).IsEmpty()) SetDlgItemText(14046, IntText(m_param.maxOrderAmount));
  m_param.maxOrderAmount = KrParseIntField(TextOf(this, 14046));
  m_param.autoSplit = IsDlgButtonChecked(14038) ? 1 : 0;
  m_param.amountBeforePrice = IsDlgButtonChecked(14040) ? 1 : 0;
  m_param.confirmOrder = IsDlgButtonChecked(14041) ? 1 : 0;
  m_param.sellAsCoveredOpen = IsDlgButtonChecked(14042) ? 1 : 0;
  m_param.allowBothSides = IsDlgButtonChecked(14043) ? 1 : 0;
  m_param.closeCoveredFirst = IsDlgButtonChecked(14045) ? 1 : 0;
}

// Shares its list handling with the trading page but has control ids of its own, so the numbers of
// one page cannot be copied to the other.
CDlgHotkeyStock::CDlgHotkeyStock() : CKR_HotkeyPageBase(IDD_HOTKEYSTOCK, 14068, 14069) {
  memset(&m_param, 0, sizeof m_param);
}
CDlgHotkeyStock::~CDlgHotkeyStock() {}

void CDlgHotkeyStock::DoDataExchange(CDataExchange* pDX) {
  CKR_HotkeyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, 14070, m_maxEdit);
}

BOOL CDlgHotkeyStock::OnInitDialog() {
  CKR_HotkeyPageBase::OnInitDialog();
  SetDlgItemText(14070, IntText(m_param.maxOrderAmount));
  CheckDlgButton(14071, m_param.autoSplit ? 1 : 0);
  CheckRadioButton(14072, 14073, m_param.amountBeforePrice ? 14073 : 14072);
  CheckDlgButton(14074, m_param.confirmOrder ? 1 : 0);
  m_maxEdit.SetLimits(1, 7, 0);
  return TRUE;
}

// Follows the trading page's Save, with the blank maximum restored before it is parsed, for the
// smaller set of choices this page has.
void CDlgHotkeyStock::Save() {
  if (TextOf(this, 14070).IsEmpty()) SetDlgItemText(14070, IntText(m_param.maxOrderAmount));
  m_param.maxOrderAmount = KrParseIntField(TextOf(this, 14070));
  m_param.amountBeforePrice = IsDlgButtonChecked(14073) ? 1 : 0;
  m_param.autoSplit = IsDlgButtonChecked(14071) ? 1 : 0;
  m_param.confirmOrder = IsDlgButtonChecked(14074) ? 1 : 0;
}

// ---- lower hot-key pages ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKR_ParamPageBase, CDialogEx)
ON_NOTIFY(UDN_DELTAPOS, 14060, OnSpin)
ON_NOTIFY(UDN_DELTAPOS, 14094, OnSpin)
END_MESSAGE_MAP()

CKR_ParamPageBase::CKR_ParamPageBase(UINT nIDTemplate, const KrParamPageIds& ids, bool stock)
    : CKR_SettingsPage(nIDTemplate),
      m_ids(ids),
      m_stock(stock),
      m_optionServer(-1),
      m_stockServer(-1),
      m_serversAsked(false) {}

CKR_ParamPageBase::~CKR_ParamPageBase() {}

// Ids come from m_ids, so this one exchange serves both derived pages.
void CKR_ParamPageBase::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, m_ids.list, m_list);
  DDX_Control(pDX, m_ids.baseCombo, m_base);
  DDX_Control(pDX, m_ids.offsetCombo, m_offset);
  DDX_Control(pDX, m_ids.fixedEdit, m_fixedEdit);
}

BOOL CKR_ParamPageBase::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // Not static, unlike the column tables of the other pages: title and width come from m_ids, and
  // a static table would keep those of whichever page opened first.
  KrColumnSpec cols[] = {{m_ids.codeTitle, m_ids.codeShare, LVCFMT_CENTER}, {"快捷键", 14, LVCFMT_LEFT}};
  KrSetupList(m_list, cols, 2, LVS_EX_TRACKSELECT);
  for (int i = 0; i < (int)m_codes.size(); ++i) {
    // One row per entry of m_codes in the same order, which the capture and CheckCodes rely on.
    // Both code and key cells can be edited.
    m_list.InsertItem(i, FieldText(m_codes[i].code).c_str());
    m_list.SetItemText(i, 1, m_codes[i].keyName);
    m_list.SetEdit(i, 0);
    m_list.SetEdit(i, 1);
  }
  // Both lists start on their middle entry, 6 of 0..12 and 5 of 0..10. LoadValues replaces this
  // only when an automatic price is set.
  FillCombo(m_base, KR_HotKeyPriceList, 13, 6);
  FillCombo(m_offset, KR_HotKeyOffsetList, 11, 5);
  m_fixedEdit.SetLimits(0, 3, 0);  // digits only, as the template's number style had it
  m_fixedEdit.m_bWhiteFrame = FALSE;
  LoadValues();
  return TRUE;
}

// Shows m_v. autoAmount holds two controls in one number: 0 is off, 1 the fixed amount, 2 the
// largest amount. The check box shows whether it is set at all, the two radios which kind.
void CKR_ParamPageBase::LoadValues() {
  CheckDlgButton(m_ids.sameBoth, m_v.sameBoth ? 1 : 0);
  CheckDlgButton(m_ids.autoAmount, m_v.autoAmount ? 1 : 0);
  CheckDlgButton(m_ids.fixedRadio, m_v.autoAmount == 1 ? 1 : 0);
  CheckDlgButton(m_ids.largestRadio, m_v.autoAmount == 2 ? 1 : 0);
  if (m_v.autoAmount == 1) SetDlgItemText(m_ids.fixedEdit, IntText(m_v.fixedAmount));
  // An id of 0 means the page has no percent box.
  if (m_ids.percentEdit) SetDlgItemText(m_ids.percentEdit, IntText(m_v.percent));
  CheckDlgButton(m_ids.autoPrice, m_v.autoPrice ? 1 : 0);
  if (m_v.autoPrice) {
    m_base.SetCurSel(m_v.base);
    m_offset.SetCurSel(m_v.offset);
  }
  SetRadio(this, m_ids.firstFocus, 3, m_v.firstFocus);
  SetRadio(this, m_ids.repeatFocus, 3, m_v.repeatFocus);
}

// Reads the controls back into m_v, the reverse of LoadValues. With automatic amount ticked but
// neither radio chosen, the former mode and amounts stay. Switching it off clears the fixed amount
// and leaves the percent as it was.
void CKR_ParamPageBase::StoreValues() {
  m_v.sameBoth = IsDlgButtonChecked(m_ids.sameBoth) ? 1 : 0;
  if (IsDlgButtonChecked(m_ids.autoAmount)) {
    if (IsDlgButtonChecked(m_ids.fixedRadio)) {
      m_v.autoAmount = 1;
      m_v.fixedAmount = KrParseIntField(TextOf(this, m_ids.fixedEdit));
    } else if (IsDlgButtonChecked(m_ids.largestRadio)) {
      m_v.autoAmount = 2;
      if (m_ids.percentEdit) m_v.percent = KrParseIntField(TextOf(this, m_ids.percentEdit));
    }
  } else {
    m_v.autoAmount = 0;
    m_v.fixedAmount = 0;
  }
  m_v.autoPrice = IsDlgButtonChecked(m_ids.autoPrice) ? 1 : 0;
  int f = RadioValue(this, m_ids.firstFocus, 3);
  int r = RadioValue(this, m_ids.repeatFocus, 3);
  // No button checked becomes 0, so the stored position is within 0..2.
  m_v.firstFocus = f < 0 ? 0 : f;
  m_v.repeatFocus = r < 0 ? 0 : r;
  // Without an automatic price the former base and offset are kept, so they are still there when
  // the option is turned on again.
  if (m_v.autoPrice) {
    m_v.base = m_base.GetCurSel();
    m_v.offset = m_offset.GetCurSel();
  }
}

// Steps the fixed amount by one, upwards for a negative iDelta: 7 becomes 8, and a blank box
// becomes 1 in either direction. The result is held within 0..999, the three digits the box
// accepts. A result of 1 tells the spin control not to change its own position.
void CKR_ParamPageBase::OnSpin(NMHDR* pNMHDR, LRESULT* pResult) {
  NMUPDOWN* ud = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  CString text = TextOf(this, m_ids.fixedEdit);
  int v = text.IsEmpty() ? 1 : KrParseIntField(text) + (ud->iDelta < 0 ? 1 : -1);
  if (v > 999) v = 999;
  if (v < 0) v = 0;
  SetDlgItemText(m_ids.fixedEdit, IntText(v));
  // Setting the text puts the caret at the start; this moves it to the end so that typing goes on
  // after the number.
  if (CEdit* e = static_cast<CEdit*>(GetDlgItem(m_ids.fixedEdit))) {
    int n = e->GetWindowTextLength();
    e->SetSel(n, n);
  }
  *pResult = 1;
}

BOOL CKR_ParamPageBase::PreTranslateMessage(MSG* pMsg) {
  if (!IsKeyDown(pMsg)) return CDialogEx::PreTranslateMessage(pMsg);
  int row = -1, col = -1;
  bool open = m_list.ISFocusEdit(row, col) != 0 && row >= 0 && row < (int)m_codes.size();
  // With no cell open there is no record to change, so the capture gets none and merely decides
  // whether the key may go on to the dialog.
  if (!open) {
    KrCapture c = KrCaptureAction((int)pMsg->wParam, KrKeyMods(), false, -1, nullptr, 0);
    return c.outcome == KR_CAPTURE_PASS ? CDialogEx::PreTranslateMessage(pMsg) : TRUE;
  }
  KrCapture c = KrCaptureCode((int)pMsg->wParam, KrReadKeyMods(), true, row, col, m_codes.data(), (int)m_codes.size());
  if (c.outcome == KR_CAPTURE_STORE) {
    m_codes[row].key = c.key;
    PutName(m_codes[row].keyName, c.name);
    // The code is taken from the list along with the key, so the record pairs the key with the
    // code shown in that row.
    PutName(m_codes[row].code, std::string((LPCSTR)m_list.GetItemText(row, 0)));
  }
  return ApplyCapture(this, m_list, row, col, c) ? TRUE : CDialogEx::PreTranslateMessage(pMsg);
}

// Compares the codes typed in the list with those the market server knows, blanks the rows that
// the check rejects and returns its verdict. It works in three steps: find the servers, load their
// codes into known, then let KrCheckCommonCodes decide.
bool CKR_ParamPageBase::CheckCodes() {
  int n = (int)m_codes.size();
  std::vector<std::string> texts(n);
  for (int i = 0; i < n; ++i) texts[i] = (LPCSTR)m_list.GetItemText(i, 0);
  // The market servers found are kept while the market data layer knows them: a switch of site or a new login
  // ends them, and the codes are then checked against the new servers' lists.
  if (!m_serversAsked || KrMarketServersStale(m_optionServer, m_stockServer, &KR_RADorivuGetServerState)) {
    // Set before the request, so a failed one is not repeated at each check; a new one is made
    // only when KrMarketServersStale asks for it.
    m_serversAsked = true;
    m_optionServer = m_stockServer = -1;
    CKRRADorivuServerAccountInfo* servers = nullptr;
    int count = 0;
    if (KR_RADorivuGetServerAccoutInfo(servers, count, 0) == 0 && servers) {
      for (int i = 0; i < count; ++i) {
        // The first server of each type wins; the test for a value below 0 keeps later ones from
        // replacing it.
        if (servers[i].nType == 10213 && m_optionServer < 0) m_optionServer = servers[i].nHandle;
        if (servers[i].nType == 10211 && m_stockServer < 0) m_stockServer = servers[i].nHandle;
      }
    }
    // The array filled by the call belongs to this method. When nothing was returned the pointer
    // is still null, which delete[] accepts.
    delete[] servers;
  }
  bool found = m_stock ? (m_optionServer >= 0 || m_stockServer >= 0) : m_optionServer >= 0;
  std::set<std::string> known;
  int server = m_stock ? m_stockServer : m_optionServer;
  int kind = m_stock ? 1010 : 1012;
  // The reply is read as raw bytes, so these sizes must equal the row layout of the kind
  // requested. A wrong size would shift the later rows: row 3 starts at byte 180 with 60-byte rows
  // and at 228 with 76-byte rows.
  size_t rowSize = m_stock ? 60 : 76;
  size_t width = m_stock ? 24 : 16;  // the code field of a row
  if (found && server >= 0) {
    char* rows = nullptr;
    int count = 0;
    if (KR_RADorivuGetMaintianData(server, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows) {
      for (int i = 0; i < count; ++i) {
        const char* p = rows + rowSize * (size_t)i;
        // Stops at the field width, because a code that fills the field has no terminator and
        // would run on into the next field.
        size_t len = 0;
        while (len < width && p[len]) ++len;
        known.insert(std::string(p, len));
      }
    }
    delete[] rows;
  }
  // A plain array, as std::vector<bool> has no bool pointer to hand to the check.
  std::unique_ptr<bool[]> cleared(new bool[n > 0 ? n : 1]);
  bool pass = KrCheckCommonCodes(m_codes.data(), n, texts.data(), known, found, cleared.get());
  for (int i = 0; i < n; ++i) {
    if (!cleared[i]) continue;
    // Code and key are blanked together, so no key is left showing beside an empty code.
    m_list.SetItemText(i, 0, "");
    m_list.SetItemText(i, 1, "");
  }
  return pass;
}

namespace {
// Filled by position, so the order must follow KrParamPageIds. The 0 stands where the stock table
// has its percent box. The spin ids 14060 and 14094 appear again in the message map of
// CKR_ParamPageBase and have to be changed in both places.
const KrParamPageIds kOptionIds = {
    14061, 14046,      14062, 14063, 14064, 14060, 0, 14047, 14058, 14059, {14048, 14065, 14066}, {14052, 14050, 14051},
    14067, "合约编码", 22};
const KrParamPageIds kStockIds = {14076,
                                  14077,
                                  14079,
                                  14081,
                                  14080,
                                  14094,
                                  14103,
                                  14078,
                                  14083,
                                  14084,
                                  {14085, 14086, 14087},
                                  {14088, 14089, 14090},
                                  14091,
                                  "证券代码",
                                  10};
}  // namespace

CDlgHotkey1Trade::CDlgHotkey1Trade() : CKR_ParamPageBase(IDD_HOTKEY1TRADE, kOptionIds, false) {
  memset(&m_param, 0, sizeof m_param);
}

// Keeps the whole record as well as the shared values, so Save can return the fields this page
// does not edit unchanged. Call it before the window opens, since the controls are loaded from m_v
// at that time. The 0 is the percent, which this page does not have.
void CDlgHotkey1Trade::SetParam(const KR_struParamHotKeyTrd& p) {
  m_param = p;
  ValuesFrom(p, p.sameContractBothSides, 0);
}

// StoreValues has to run first: the lines after it copy from m_v, which still holds the old values
// until then. nullptr tells that there is no percent to store.
void CDlgHotkey1Trade::Save() {
  StoreValues();
  m_param.sameContractBothSides = m_v.sameBoth;
  ValuesInto(m_param, nullptr);
}

CDlgHotkeyStock1::CDlgHotkeyStock1() : CKR_ParamPageBase(IDD_HOTKEYSTOCK1, kStockIds, true) {
  memset(&m_param, 0, sizeof m_param);
}

// As on the option page, but with the percent of the largest amount taken from the record.
void CDlgHotkeyStock1::SetParam(const KR_struParamHotKeyStock& p) {
  m_param = p;
  ValuesFrom(p, p.sameSecurityBothSides, p.largestPercent);
}

void CDlgHotkeyStock1::Save() {
  StoreValues();
  m_param.sameSecurityBothSides = m_v.sameBoth;
  // Starts from the stored percent, so that value survives if ValuesInto does not write a new one.
  int percent = m_param.largestPercent;
  ValuesInto(m_param, &percent);
  m_param.largestPercent = percent;
}

// ---- rapid-order page ---------------------------------------------------------------------------

template <>
CCQXradeSet::CKR_KeyPage() : CKR_KeyListPage(IDD_QXTRADESET, 14095) {}

// Rows follow the records one to one. Columns 1 and 2 are drop-downs holding positions in the
// price and offset tables, and column 3 takes the key.
template <>
BOOL CCQXradeSet::OnInitDialog() {
  CDialogEx::OnInitDialog();
  static const KrColumnSpec cols[] = {{"委托方式", 14, LVCFMT_LEFT},
                                      {"盘口价格", 14, LVCFMT_LEFT},
                                      {"浮动单位", 14, LVCFMT_LEFT},
                                      {"快捷键", 9, LVCFMT_LEFT}};
  KrSetupList(m_list, cols, 4, LVS_EX_FULLROWSELECT);
  CStringArray prices, offsets;
  MakeList(prices, KR_RapidPriceList);
  MakeList(offsets, KR_RapidOffsetList);
  for (int i = 0; i < (int)m_records.size(); ++i) {
    const KR_struQXShortKey& r = m_records[i];
    m_list.InsertItem(i, KrRapidKindName(r.orderKind));
    m_list.SetComboBox(i, 1, 1, &prices, 7, r.bookPrice, 0);
    m_list.SetComboBox(i, 2, 1, &offsets, 7, r.priceOffset, 0);
    m_list.SetItemText(i, 3, KeyText(r.key, r.keyName));
    m_list.SetEdit(i, 3);
  }
  return TRUE;
}

// Two columns have drop-downs here, so the column decides which field gets the position.
template <>
void CCQXradeSet::ComboChosen(int row, int col, int sel) {
  if (col == 1) m_records[row].bookPrice = sel;
  if (col == 2) m_records[row].priceOffset = sel;
}

template <>
void CCQXradeSet::EditEnded(int row, int col, int listId) {
  if (listId != 14095 || col != 3) return;
  PutName(m_records[row].keyName, std::string((LPCSTR)m_list.GetItemText(row, 3)));
}

template <>
BOOL CCQXradeSet::PreTranslateMessage(MSG* pMsg) {
  // Messages pass here before they reach the page's child windows, so a click on the list also
  // moves the focus to the parent first. The click itself then goes on as usual.
  if (pMsg->message == WM_LBUTTONDOWN && GetParent()) GetParent()->SetFocus();
  if (!IsKeyDown(pMsg)) return CDialogEx::PreTranslateMessage(pMsg);
  int row = -1, col = -1;
  bool open = m_list.ISFocusEdit(row, col) != 0 && col == 3 && row >= 0 && row < (int)m_records.size();
  KrCapture c = KrCaptureRapid((int)pMsg->wParam, open, row, m_records.data(), (int)m_records.size());
  if (c.outcome == KR_CAPTURE_STORE) {
    m_records[row].key = c.key;
    PutName(m_records[row].keyName, c.name);
  }
  // Without an open cell there is nothing for ApplyCapture to write to, so the outcome alone
  // decides whether the key goes on.
  if (!open) return c.outcome == KR_CAPTURE_PASS ? CDialogEx::PreTranslateMessage(pMsg) : TRUE;
  return ApplyCapture(this, m_list, row, col, c) ? TRUE : CDialogEx::PreTranslateMessage(pMsg);
}

// ---- rates page ---------------------------------------------------------------------------------

namespace {
// Position decides the meaning: 0 to 6 are the Shanghai rates, 7 to 13 the Shenzhen ones. Position
// 9, id 14101, is shenzhen[2]. The ids are not in number order, so sorting them would mix up the
// rates.
const int kRateIds[14] = {14096, 14097, 14098, 14016, 14099, 14017, 14018,
                          14020, 14100, 14101, 14023, 14021, 14024, 14102};
}

CRateDlg::CRateDlg() : CKR_SettingsPage(IDD_RATE) {}
CRateDlg::~CRateDlg() {}

// Shows the first record, the only one this page works with. Without a record the boxes are left
// as the dialog template has them.
BOOL CRateDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  if (!m_records.empty())
    for (int i = 0; i < 14; ++i)
      SetDlgItemText(kRateIds[i], IntText(i < 7 ? m_records[0].shanghai[i] : m_records[0].shenzhen[i - 7]));
  return TRUE;
}

// Reads the boxes back in the order of kRateIds, the same split OnInitDialog uses. With no record
// there is nowhere to store them, so typed values are dropped.
void CRateDlg::Save() {
  if (m_records.empty()) return;
  for (int i = 0; i < 14; ++i) {
    int v = KrParseIntField(TextOf(this, kRateIds[i]));
    if (i < 7)
      m_records[0].shanghai[i] = v;
    else
      m_records[0].shenzhen[i - 7] = v;
  }
}
