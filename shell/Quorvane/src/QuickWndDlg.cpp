// The quick-window settings dialog: the registered windows that can have a quick button on the left, the
// chosen ones (at most six) on the right; OK writes KeyWnd.data and tells the frame.
#include <stddef.h>
#include <string.h>

#include "KrMainFrame.h"

namespace {
// OnCtlColor hands this brush to Windows, which does not take ownership; the colour matches the
// background set there and on the label.
HBRUSH SharedBackBrush() {
  static HBRUSH brush = ::CreateSolidBrush(RGB(230, 230, 230));  // one for every instance, kept
  return brush;
}

// Copies at most 127 bytes into the zeroed buffer, so the result is terminated even if src is not.
// A 200-byte source is cut to 127; a 64-byte field is read no further than its 64 bytes.
void CopyName(char (&dst)[128], const char* src, size_t srcSize) {
  memset(dst, 0, sizeof dst);
  size_t n = strnlen(src, srcSize < 127 ? srcSize : 127);
  memcpy(dst, src, n);
}

// Both lists carry kListId, which is why OnListSelect tells them apart by window handle.
enum : UINT { kListId = 101, kAdd = 1015, kRemove = 1016, kUp = 1017, kDown = 1018, kLabel = 1019 };
}  // namespace

BEGIN_MESSAGE_MAP(CKR_FastKey_Dlg, CKR_DialogExt)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_BN_CLICKED(kAdd, OnAdd)
ON_BN_CLICKED(kRemove, OnRemove)
ON_BN_CLICKED(kUp, OnMoveUp)
ON_BN_CLICKED(kDown, OnMoveDown)
ON_BN_CLICKED(IDOK, SaveQuickWnds)
ON_MESSAGE(WM_KRLIST_SELECT, OnListSelect)
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
END_MESSAGE_MAP()

CKR_FastKey_Dlg::CKR_FastKey_Dlg() : CKR_DialogExt(KR_IDD_QUICKWND, nullptr), m_nQuick(0), m_hFrame(nullptr) {
  memset(m_quick, 0, sizeof m_quick);
  memset(&m_leftHead, 0, sizeof m_leftHead);
  memset(&m_rightHead, 0, sizeof m_rightHead);
}

CKR_FastKey_Dlg::~CKR_FastKey_Dlg() {}

// Has to be called before the dialog opens, since OnInitDialog loads the lists from these paths.
// Null paths become empty strings, and a null frame means that nobody is notified on OK.
void CKR_FastKey_Dlg::SetFiles(LPCSTR quickPath, LPCSTR defaultPath, HWND hFrame) {
  m_strQuickPath = quickPath != nullptr ? quickPath : "";
  m_strDefaultPath = defaultPath != nullptr ? defaultPath : "";
  m_hFrame = hFrame;
}

void CKR_FastKey_Dlg::DoDataExchange(CDataExchange* pDX) {
  CKR_DialogExt::DoDataExchange(pDX);
  DDX_Control(pDX, kLabel, m_label);
}

int CKR_FastKey_Dlg::OnCreate(LPCREATESTRUCTA cs) {
  if (CKR_DialogExt::OnCreate(cs) == -1) return -1;
  CreateLists();
  return 0;
}

// Creates both lists with an empty rectangle; LayoutLists gives them their places later.
int CKR_FastKey_Dlg::CreateLists() {
  for (CKR_Com_ListCtrl* list : {&m_left, &m_right}) {
    if (!list->CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWA, nullptr, WS_CHILD | LVS_REPORT | LVS_EDITLABELS,
                        CRect(0, 0, 0, 0), this, kListId))
      return -1;
    list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  }
  InitListHeads();
  m_left.ShowWindow(SW_SHOW);
  m_right.ShowWindow(SW_SHOW);
  return 0;
}

void CKR_FastKey_Dlg::InitListHeads() {
  auto head = [](KRLISTCTRL_HEAD& h, const char* title, int offset) {
    memset(&h, 0, sizeof h);
    strcpy(h.szTitle, title);
    h.nFormat = 31005;
    h.nOffset = offset;
    h.nLength = 128;
    h.nWidth = kListWidth - 5;
    h.nSortKind = 5;
    h.nAlign = 2;
  };
  // The column is described by the byte offset of its text within a record, so the list can read
  // the records directly. Offset and record size must belong to the same struct as the rows handed
  // over in LoadLists and ShowQuick.
  head(m_leftHead, "全部功能列表", static_cast<int>(offsetof(KR_struRegitWnd, caption)));
  head(m_rightHead, "快捷窗口列表", static_cast<int>(offsetof(KR_struQuickWnd, szName)));
  m_left.SetHeadDef(&m_leftHead, 1, sizeof(KR_struRegitWnd), 0);
  m_right.SetHeadDef(&m_rightHead, 1, sizeof(KR_struQuickWnd), 0);
}

void CKR_FastKey_Dlg::OnWindowPosChanged(WINDOWPOS* pos) {
  CKR_DialogExt::OnWindowPosChanged(pos);
  LayoutLists();
}

void CKR_FastKey_Dlg::LayoutLists() {
  // Position changes can arrive before the lists have windows, and there is nothing to move then.
  if (m_left.m_hWnd == nullptr || m_right.m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  m_left.MoveWindow(client.left + 20, client.top + 20, kListWidth, 350);
  // The left list ends at 20 + kListWidth and the right one starts at kListWidth + 120, which
  // leaves 100 pixels between them.
  m_right.MoveWindow(client.left + kListWidth + 120, client.top + 20, kListWidth, 350);
}

BOOL CKR_FastKey_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  SetWindowText("设置快捷窗口");
  // Moving needs a row of the right list, so both buttons stay disabled until OnListSelect reports
  // one.
  GetDlgItem(kUp)->EnableWindow(FALSE);
  GetDlgItem(kDown)->EnableWindow(FALSE);
  m_label.SetTextColor(RGB(255, 0, 0));
  m_label.SetBkColor(RGB(230, 230, 230));
  m_label.SetFontBold(true);
  m_label.SetFontName("宋体");
  m_label.SetFontItalic(false);
  m_label.SetFontSize(20);
  m_label.SetText("");
  // The size is in tenths of a point, so 100 is 10 points. The font is a member because the
  // buttons use its handle without copying it and it must outlive them.
  m_buttonFont.CreatePointFont(100, "黑体");
  const struct {
    UINT id;
    const char* text;
  } buttons[] = {{kAdd, "增加 >>"}, {kRemove, "<< 删除"}, {kUp, "上移 ︽"}, {kDown, "下移 ︾"}};
  for (const auto& b : buttons) {
    SetDlgItemText(b.id, b.text);
    GetDlgItem(b.id)->SetFont(&m_buttonFont);
  }
  LayoutLists();
  LoadLists();
  return TRUE;
}

// Fills the left list with the registered windows that have a quick button, then the right one
// from the quick-window file or, when that gives no entries, from the default file.
void CKR_FastKey_Dlg::LoadLists() {
  m_candidates.clear();
  void* table = nullptr;
  int n = 0;
  KR_GetRegitWnd(table, n);
  KR_struRegitWnd* regs = static_cast<KR_struRegitWnd*>(table);
  if (regs != nullptr && n > 0)
    for (int i = 0; i < n; ++i)
      if (KrQuickButtonOfWnd(regs[i].wndId) != -1) m_candidates.push_back(regs[i]);
  // The records wanted are already copied into m_candidates, so the fetched table can go.
  delete[] regs;
  // Row i of the left list is m_candidates[i]; AddQuickWnd relies on this order.
  m_left.SetListDataPiont(m_candidates.empty() ? nullptr : reinterpret_cast<char*>(m_candidates.data()),
                          static_cast<int>(m_candidates.size()));

  KR_struQuickWnd* list = nullptr;
  int count = 0;
  ReadQuickWndFile(list, count, m_strQuickPath);
  if (list == nullptr || count <= 0) {
    // An empty quick-window file counts as missing.
    delete[] list;
    list = nullptr;
    count = 0;
    ReadQuickWndFile(list, count, m_strDefaultPath);
  }
  m_nQuick = 0;
  memset(m_quick, 0, sizeof m_quick);
  if (list != nullptr && count > 0) {
    // Entries beyond kMaxQuick are dropped, since the loops over m_quick go by this count.
    m_nQuick = count > kMaxQuick ? kMaxQuick : count;
    for (int i = 0; i < m_nQuick; ++i) {
      m_quick[i] = list[i];
      for (const KR_struRegitWnd& c : m_candidates)
        if (c.wndId == m_quick[i].nWndId) {
          // The registered caption replaces the name stored in the file; a window that is not a
          // candidate keeps the stored name.
          CopyName(m_quick[i].szName, c.caption, sizeof c.caption);
          break;
        }
    }
  }
  delete[] list;
  ShowQuick();
}

void CKR_FastKey_Dlg::ShowQuick() {
  m_right.SetListDataPiont(reinterpret_cast<char*>(m_quick), m_nQuick);
}

// Returns a copy of the right list's rows, so callers can reorder or erase them and then rewrite
// m_quick without touching their source.
std::vector<KR_struQuickWnd> CKR_FastKey_Dlg::QuickList() {
  char* rows = nullptr;
  int n = 0;
  m_right.GetListDataPiont(rows, n);
  std::vector<KR_struQuickWnd> v;
  if (rows != nullptr && n > 0) {
    v.resize(static_cast<size_t>(n));
    memcpy(v.data(), rows, v.size() * sizeof(KR_struQuickWnd));
  }
  return v;
}

CString CKR_FastKey_Dlg::Message() const {
  CString text;
  m_label.GetWindowText(text);
  return text;
}

void CKR_FastKey_Dlg::SetMessage(LPCSTR text) {
  m_label.SetText(text);
}

// The selected side decides the buttons: a left row can only be added, a right row only removed or
// moved. A handle of neither list changes nothing.
LRESULT CKR_FastKey_Dlg::OnListSelect(WPARAM, LPARAM lParam) {
  HWND h = reinterpret_cast<HWND>(lParam);
  if (h == m_left.m_hWnd) {
    GetDlgItem(kAdd)->EnableWindow(TRUE);
    for (UINT id : {kRemove, kUp, kDown}) GetDlgItem(id)->EnableWindow(FALSE);
  } else if (h == m_right.m_hWnd) {
    GetDlgItem(kAdd)->EnableWindow(FALSE);
    for (UINT id : {kRemove, kUp, kDown}) GetDlgItem(id)->EnableWindow(TRUE);
  }
  return 1;
}

// The quick list from what the right list shows now.
void CKR_FastKey_Dlg::TakeRightRows() {
  std::vector<KR_struQuickWnd> rows = QuickList();
  m_nQuick = static_cast<int>(rows.size() > static_cast<size_t>(kMaxQuick) ? static_cast<size_t>(kMaxQuick) : rows.size());
  for (int i = 0; i < m_nQuick; ++i) m_quick[i] = rows[static_cast<size_t>(i)];
}

void CKR_FastKey_Dlg::OnAdd() {
  SetMessage("");
  int i = m_left.GetSelectionMark();
  if (i == -1) return;
  AddQuickWnd(i);
}

void CKR_FastKey_Dlg::AddQuickWnd(int i) {
  if (i < 0 || i >= static_cast<int>(m_candidates.size())) return;
  const KR_struRegitWnd& c = m_candidates[static_cast<size_t>(i)];
  // Takes over the rows as shown, so the new entry goes behind them and the limit is tested
  // against the current count.
  TakeRightRows();
  // Tested before the duplicate check, so with a full list even a window already chosen gives the
  // limit message.
  if (m_nQuick >= kMaxQuick) {
    CString text;
    text.Format("快捷窗口设置的个数最大限制为: %d个", static_cast<int>(kMaxQuick));
    SetMessage(text);
    return;
  }
  BOOL chosen = FALSE;
  for (int k = 0; k < m_nQuick; ++k) chosen = chosen || m_quick[k].nWndId == c.wndId;
  if (chosen) {
    SetMessage("该快捷功能已经设置");
  } else {
    // The limit test above guarantees that this index is below kMaxQuick.
    KR_struQuickWnd& r = m_quick[m_nQuick];
    memset(&r, 0, sizeof r);
    r.nWndId = c.wndId;
    r.nButtonId = KrQuickButtonOfWnd(c.wndId);
    CopyName(r.szName, c.caption, sizeof c.caption);
    ++m_nQuick;
  }
  ShowQuick();
}

void CKR_FastKey_Dlg::OnRemove() {
  SetMessage("");
  int i = m_right.GetSelectionMark();
  if (i == -1) return;
  RemoveQuickWnd(i);
}

// Removing index 1 from A, B, C leaves A, C and a count of 2. An index out of range removes
// nothing, and the list is just shown again.
void CKR_FastKey_Dlg::RemoveQuickWnd(int i) {
  std::vector<KR_struQuickWnd> rows = QuickList();
  if (i >= 0 && i < static_cast<int>(rows.size())) rows.erase(rows.begin() + i);
  m_nQuick = static_cast<int>(rows.size() > static_cast<size_t>(kMaxQuick) ? static_cast<size_t>(kMaxQuick) : rows.size());
  // Clears the entries behind the shortened list, so no removed record lingers there.
  memset(m_quick, 0, sizeof m_quick);
  for (int k = 0; k < m_nQuick; ++k) m_quick[k] = rows[static_cast<size_t>(k)];
  ShowQuick();
}

void CKR_FastKey_Dlg::OnMoveUp() {
  SetMessage("");
  int i = m_right.GetSelectionMark();
  if (i == -1) return;
  if (i == 0) {
    SetMessage("");
    return;
  }
  MoveQuickWnd(i, TRUE);
}

void CKR_FastKey_Dlg::OnMoveDown() {
  SetMessage("");
  int i = m_right.GetSelectionMark();
  if (i == -1) return;
  // The last row cannot go further down, just as row 0 cannot go up in OnMoveUp.
  if (i == m_right.GetItemCount() - 1) {
    SetMessage("");
    return;
  }
  MoveQuickWnd(i, FALSE);
}

// Swaps row i with its neighbour j and lets the selection follow: moving index 2 of A, B, C up
// gives A, C, B with index 1 selected, so pressing again moves the same row on.
void CKR_FastKey_Dlg::MoveQuickWnd(int i, BOOL bUp) {
  const int j = bUp ? i - 1 : i + 1;
  std::vector<KR_struQuickWnd> rows = QuickList();
  const int c = static_cast<int>(rows.size());
  // Both i and j must be existing rows. With 3 rows, moving index 2 down gives j = 3 and returns
  // before anything changes.
  if (c < i + 1 || c == 0 || c > kMaxQuick || j < 0 || j >= c) return;
  m_right.SetItemState(j, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_right.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_right.SetSelectionMark(j);
  std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
  m_nQuick = c;
  for (int k = 0; k < c; ++k) m_quick[k] = rows[static_cast<size_t>(k)];
  ShowQuick();
  // Selected once more after ShowQuick has handed the data over again, so the mark is on the moved
  // row whatever the reload did to it.
  m_right.SetItemState(j, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_right.SetSelectionMark(j);
}

// The file is written before the frame is told, so the frame finds the new list when it reads it.
// SendMessageA returns only after the frame has handled the message, and the dialog closes last.
void CKR_FastKey_Dlg::SaveQuickWnds() {
  TakeRightRows();
  WriteQuickWndFile(m_nQuick, m_quick, m_strQuickPath);
  if (m_hFrame != nullptr) ::SendMessageA(m_hFrame, WM_KR_QUICKWNDCHANGED, 0, 0);
  CKR_DialogExt::OnOK();
}

HBRUSH CKR_FastKey_Dlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base class's brush is not used; the colours and the brush below replace its choice.
  CKR_DialogExt::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(255, 0, 0));
  pDC->SetBkColor(RGB(230, 230, 230));
  return SharedBackBrush();
}
