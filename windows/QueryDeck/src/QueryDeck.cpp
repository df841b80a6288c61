// The query deck: the tab strip and its panes.
#include "KrQueryDeck.h"

#include <string>

#include "KrPath.h"
#include "KrQueryCancelPane.h"
#include "KrQueryCondPanes.h"
#include "KrQueryDeckPanes.h"
#include "KrQueryHold.h"
#include "KrQueryStatistics.h"
#include "KrQueryKitLayers.h"
#include "KrWindowHub.h"

namespace {

// The pane classes built so far, by their number in the pane table; a pane issue adds its row. The others
// are plain pane windows until their classes join.
struct PaneMaker {
  int index;
  CKR_QueryPaneBase* (*make)();
};
const PaneMaker kPaneMakers[] = {
    {0, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryCancel(); }},
    {1, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryBusiness(); }},
    {2, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryEntrust(); }},
    {3, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryHold(); }},
    {4, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryCondTrigger(); }},
    {5, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryStatistics(); }},
    {6, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryBeExerciseDesignate(); }},
    {7, []() -> CKR_QueryPaneBase* { return new CKRWnd_QueryCoveredShortage(); }},
};

CKR_QueryPaneBase* MakePane(int index) {
  for (const PaneMaker& m : kPaneMakers)
    if (m.index == index) return m.make();
  return new CKR_QueryPaneBase();
}

const int kPositionPane = 3;

// The host link goes to the position pane once it exists.
void PassMsgInfo(CWnd* pane, const HWND (&wnd)[2], const int (&msg)[2]) {
  if (auto* hold = dynamic_cast<CKRWnd_QueryHold*>(pane)) hold->SetMsgInfo(wnd[0], wnd[1], msg[0], msg[1]);
}

}  // namespace

CKR_QueryDeckTabs::CKR_QueryDeckTabs() { SetStripFill(RGB(239, 239, 239)); }

IMPLEMENT_DYNCREATE(CKRQueryDeck, CWnd)

BEGIN_MESSAGE_MAP(CKRQueryDeck, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_MESSAGE(KR_WM_TAB_CLICKED, OnChangeActiveTab)
  ON_WM_ERASEBKGND()
  ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CKRQueryDeck::CKRQueryDeck() : m_bCondition(true), m_nMainFrame(0) {
  KR_BindQueryKitLayers();  // the panes read the trade data layer through QueryKit
  m_hMsgWnd[0] = m_hMsgWnd[1] = nullptr;
  m_nMsg[0] = m_nMsg[1] = 0;
}

CKRQueryDeck::~CKRQueryDeck() {
  // Last created first, then the strip.
  for (auto it = m_panes.rbegin(); it != m_panes.rend(); ++it) {
    if ((*it)->m_hWnd) (*it)->DestroyWindow();
    delete *it;
  }
  m_panes.clear();
  if (m_tabs.m_hWnd) m_tabs.DestroyWindow();
}

CWnd* CKRQueryDeck::Pane(int index) const {
  return index >= 0 && index < (int)m_panes.size() ? m_panes[(size_t)index] : nullptr;
}

void CKRQueryDeck::SetMsgInfo(HWND hFirst, HWND hSecond, int nFirstMsg, int nSecondMsg) {
  m_hMsgWnd[0] = hFirst;
  m_hMsgWnd[1] = hSecond;
  m_nMsg[0] = nFirstMsg;
  m_nMsg[1] = nSecondMsg;
  PassMsgInfo(Pane(kPositionPane), m_hMsgWnd, m_nMsg);
}

int CKRQueryDeck::ReadSystemKey(const char* key, int def) {
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0) return def;
  const std::string ini = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
  return (int)::GetPrivateProfileIntA("SYSTEM", key, def, ini.c_str());
}

int CKRQueryDeck::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_CLIPCHILDREN);
  PostMessage(WM_SETFOCUS);
  if (!m_tabs.Create(CRect(0, 0, 400, 400), this)) return -1;
  const std::vector<krquery::PaneRow>& rows = krquery::DeckPanes();
  for (size_t i = 0; i < rows.size(); ++i) {
    const krquery::PaneRow& r = rows[i];
    CKR_QueryPaneBase* pane = MakePane((int)i);
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (r.visible ? WS_VISIBLE : 0);
    if (!pane->Create(nullptr, r.text, style, CRect(r.left, r.top, r.right, r.bottom), &m_tabs, (UINT)r.id)) {
      delete pane;
      return 0;  // the deck stays with the panes made so far and no tabs
    }
    m_panes.push_back(pane);
  }
  PassMsgInfo(Pane(kPositionPane), m_hMsgWnd, m_nMsg);
  const int shortage = ReadSystemKey("SHOWSHORTAGE", 1);
  std::vector<bool> paged(m_panes.size(), false);
  for (const krquery::TabRow& t : krquery::DeckTabs(m_bCondition, shortage)) {
    m_tabs.AddPage(m_panes[(size_t)t.pane], t.caption);
    paged[(size_t)t.pane] = true;
  }
  // A pane without a tab (the condition orders in a deck without them) is never laid out: it stays hidden
  // rather than showing as an empty box at the strip's corner.
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (!paged[i]) m_panes[i]->ShowWindow(SW_HIDE);
  m_tabs.SetActivePage(krquery::kActiveTabAfterCreate);
  m_tabs.Relayout();
  return 0;
}

void CKRQueryDeck::AutoSize() {
  CRect rc;
  GetClientRect(&rc);
  if (m_tabs.m_hWnd) m_tabs.SetWindowPos(nullptr, 1, 0, std::max<int>(0, rc.Width() - 1), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_tabs.m_hWnd) m_tabs.Relayout();
  // In a unified main frame the position pane keeps 18 pixels free below it. It is a page of the strip: it
  // stays in the strip's page area, below the tab row, so the tabs can still be clicked.
  CWnd* hold = Pane(kPositionPane);
  if (m_nMainFrame && hold && hold->m_hWnd && m_tabs.m_hWnd) {
    CRect strip;
    m_tabs.GetClientRect(&strip);
    const CRect page(KrTabPageArea(strip, m_tabs.GetStyle()));
    hold->SetWindowPos(nullptr, page.left, page.top, page.Width(), page.Height() - 18, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CKRQueryDeck::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  AutoSize();
}

void CKRQueryDeck::OnWindowPosChanged(WINDOWPOS* pPos) {
  CWnd::OnWindowPosChanged(pPos);
  AutoSize();
}

BOOL CKRQueryDeck::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CKRQueryDeck::OnChangeActiveTab(WPARAM, LPARAM) { return 0; }
