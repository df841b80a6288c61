// The column chooser "显示设置". See KrShowSetDlg.h.
#include "KrShowSetDlg.h"

#include <string>

#include "KrPath.h"
#include "KrWindowHub.h"
#include "LayoutStore.h"

namespace {
const COLORREF kLabelText = RGB(255, 0, 0);
}

BEGIN_MESSAGE_MAP(CKR_ShowSet_Dlg, CKR_DialogExt)
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_MESSAGE(WM_KRLIST_SELECT, OnListSelect)
ON_BN_CLICKED(CKR_ShowSet_Dlg::kAdd, OnAdd)
ON_BN_CLICKED(CKR_ShowSet_Dlg::kRemove, OnRemove)
ON_BN_CLICKED(CKR_ShowSet_Dlg::kUp, OnUp)
ON_BN_CLICKED(CKR_ShowSet_Dlg::kDown, OnDown)
END_MESSAGE_MAP()

CKR_ShowSet_Dlg::CKR_ShowSet_Dlg(CWnd* pParent) : CKR_DialogExt(IDD, pParent), m_crBack(RGB(239, 239, 239)) {
  std::memset(m_headAll, 0, sizeof m_headAll);
  std::memset(m_headShown, 0, sizeof m_headShown);
}

CKR_ShowSet_Dlg::~CKR_ShowSet_Dlg() {}

void CKR_ShowSet_Dlg::SetCatalogue(const std::vector<KRGRIDCTRL_HEAD>& catalogue,
                                   const std::vector<KRGRIDCTRL_HEAD>& defaults) {
  m_catalogue = catalogue;
  m_defaults = defaults;
}

INT_PTR CKR_ShowSet_Dlg::DoModal() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());  // the template is ShellWidgets' own, whoever runs the dialog
  return CKR_DialogExt::DoModal();
}

int CKR_ShowSet_Dlg::OnCreate(LPCREATESTRUCTA lpcs) {
  if (CKR_DialogExt::OnCreate(lpcs) == -1) return -1;
  // One text column per list: the head's title.
  struct L {
    CKR_Com_ListCtrl* list;
    KRLISTCTRL_HEAD* head;
    const char* title;
  } lists[] = {{&m_listAll, m_headAll, "全部指标列表"}, {&m_listShown, m_headShown, "显示指标列表"}};
  for (const L& l : lists) {
    std::snprintf(l.head->szTitle, sizeof l.head->szTitle, "%s", l.title);
    l.head->nFormat = 31005;
    l.head->nOffset = 0;
    l.head->nLength = 64;
    l.head->nWidth = kListWidth - 15;
    l.head->nSortKind = 5;
    l.head->nAlign = 2;
    if (!l.list->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                        CRect(0, 0, kListWidth, 350), this, 101))
      return -1;
    l.list->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    l.list->SetExtendedStyle(l.list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    l.list->SetHeadDef(l.head, 1, sizeof(KRGRIDCTRL_HEAD), 0);
  }
  return 0;
}

BOOL CKR_ShowSet_Dlg::OnInitDialog() {
  CKR_DialogExt::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_brBack.GetSafeHandle()) m_brBack.CreateSolidBrush(m_crBack);
  GetDlgItem(kUp)->EnableWindow(FALSE);
  GetDlgItem(kDown)->EnableWindow(FALSE);
  m_label.SubclassDlgItem(kLabel, this);
  m_label.SetTextColor(kLabelText);
  m_label.SetBkColor(m_crBack);
  m_label.SetFontBold(true);
  m_label.SetFontName("宋体");
  m_label.SetFontSize(20);
  m_label.SetFontItalic(false);
  m_label.SetText("");
  m_btnFont.CreatePointFont(100, "黑体");
  const struct {
    UINT id;
    const char* text;
  } buttons[] = {{kAdd, "增加 >>"}, {kRemove, "<< 删除"}, {kUp, "上移 ︽"}, {kDown, "下移 ︾"}};
  for (const auto& b : buttons) {
    GetDlgItem(b.id)->SetFont(&m_btnFont);
    GetDlgItem(b.id)->SetWindowText(b.text);
  }
  m_listAll.SetListDataPiont(reinterpret_cast<char*>(m_catalogue.data()), int(m_catalogue.size()));
  // The saved set, as many heads as the file holds; none (or no file): the defaults.
  m_shown.clear();
  if (!m_strPath.IsEmpty()) {
    KRGRIDCTRL_HEAD* heads = nullptr;
    int count = 0;
    if (CKR_DataSaveEx().KR_GetShowSetData(heads, count, m_strPath) == 0 && heads && count > 0)
      m_shown.assign(heads, heads + count);
    delete[] heads;
  }
  if (m_shown.empty()) m_shown = m_defaults;
  ShowList();
  GetDlgItem(IDOK)->EnableWindow(!m_shown.empty());
  return TRUE;
}

void CKR_ShowSet_Dlg::OnWindowPosChanged(WINDOWPOS* wp) {
  CKR_DialogExt::OnWindowPosChanged(wp);
  if (!m_listAll.m_hWnd || !m_listShown.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_listAll.MoveWindow(rc.left + 20, rc.top + 20, kListWidth, 350);
  m_listShown.MoveWindow(rc.left + 20 + kListWidth + 120, rc.top + 20, kListWidth, 350);
}

HBRUSH CKR_ShowSet_Dlg::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  if (!m_brBack.GetSafeHandle()) m_brBack.CreateSolidBrush(m_crBack);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kLabelText);
  pDC->SetBkColor(m_crBack);
  return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
}

BOOL CKR_ShowSet_Dlg::OnHelpInfo(HELPINFO*) { return TRUE; }

LRESULT CKR_ShowSet_Dlg::OnListSelect(WPARAM, LPARAM list) {
  const bool fromAll = reinterpret_cast<HWND>(list) == m_listAll.m_hWnd;
  const bool fromShown = reinterpret_cast<HWND>(list) == m_listShown.m_hWnd;
  if (!fromAll && !fromShown) return 1;
  GetDlgItem(kAdd)->EnableWindow(fromAll);
  for (UINT id : {kRemove, kUp, kDown}) GetDlgItem(id)->EnableWindow(fromShown);
  return 1;
}

void CKR_ShowSet_Dlg::ShowList() {
  m_listShown.SetListDataPiont(reinterpret_cast<char*>(m_shown.data()), int(m_shown.size()));
}

void CKR_ShowSet_Dlg::Message(const char* text) {
  m_label.SetText(text);
  m_label.Invalidate();
}

void CKR_ShowSet_Dlg::OnAdd() {
  Message("");
  const int row = m_listAll.GetSelectionMark();
  if (row < 0 || row >= int(m_catalogue.size())) return;
  if (!krshowset::Add(m_shown, m_catalogue[row])) {
    Message("该指标已显示");
    return;
  }
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  ShowList();
}

void CKR_ShowSet_Dlg::OnRemove() {
  Message("");
  const int row = m_listShown.GetSelectionMark();
  if (!krshowset::Remove(m_shown, row)) return;
  if (m_shown.empty()) GetDlgItem(IDOK)->EnableWindow(FALSE);
  ShowList();
}

void CKR_ShowSet_Dlg::MoveRow(bool up) {
  Message("");
  const int row = m_listShown.GetSelectionMark();
  const int to = krshowset::Move(m_shown, row, up);
  if (to < 0) return;
  ShowList();
  m_listShown.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_listShown.SetItemState(to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_listShown.SetSelectionMark(to);
}

void CKR_ShowSet_Dlg::OnUp() { MoveRow(true); }
void CKR_ShowSet_Dlg::OnDown() { MoveRow(false); }

void CKR_ShowSet_Dlg::OnOK() {
  if (m_strPath.IsEmpty() || m_shown.empty()) return;  // nowhere to write: the dialog stays
  if (CKR_DataSaveEx().KR_SetShowSetData(m_shown.data(), int(m_shown.size()), m_strPath) != 0) {
    Message("显示设置保存失败");
    return;
  }
  CKR_DialogExt::OnOK();
}

bool KrDataFilePath(const char* folder, const char* file, CString& path) {
  path.Empty();
  CString data;
  if (KR_OnGetDataFilePath(data) != 0 || data.IsEmpty()) return false;
  const std::string root((LPCSTR)data);
  const std::string dir = KrPathJoin(root, folder);
  ::CreateDirectoryA(root.c_str(), nullptr);
  ::CreateDirectoryA(dir.c_str(), nullptr);
  if (::GetFileAttributesA(dir.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  path = KrPathJoin(dir, file).c_str();
  return true;
}
