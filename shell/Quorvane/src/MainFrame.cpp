// The main frame: construction, the bar, the registered windows and their layout.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>

#include "KrAfxPlace.h"
#include "KrLayoutFit.h"
#include "KrMainFrame.h"
#include "KrPath.h"

namespace {

const char* const kTradeSections[] = {"TradeServerOne", "TradeServerTwo", "TradeServerThree", "TradeServerFour"};

int TradeKindOf(const CString& type) {
  if (type == "Normal") return 10111;
  if (type == "Credit") return 10112;
  if (type == "Future") return 10113;
  if (type == "Option") return 10114;
  return 0;
}

// The least outer size a window takes (the least a trader's drag keeps), at most the area's. The most a drag
// keeps is no limit here: a layout may give a window more, as the shipped one gives the symbol list; a window
// that will not take a size says so by the size it keeps.
void LeastSize(HWND h, const CRect& area, int& minW, int& minH) {
  MINMAXINFO mmi = {};
  mmi.ptMinTrackSize.x = ::GetSystemMetrics(SM_CXMINTRACK);
  mmi.ptMinTrackSize.y = ::GetSystemMetrics(SM_CYMINTRACK);
  mmi.ptMaxTrackSize.x = ::GetSystemMetrics(SM_CXMAXTRACK);
  mmi.ptMaxTrackSize.y = ::GetSystemMetrics(SM_CYMAXTRACK);
  ::SendMessageA(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  minW = std::min<int>(mmi.ptMinTrackSize.x, area.Width());
  minH = std::min<int>(mmi.ptMinTrackSize.y, area.Height());
}

}  // namespace

BEGIN_MESSAGE_MAP(CQuorvaneDlg, CFrameDlgBase)
ON_WM_QUERYDRAGICON()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_KRMENU_CLOSED, OnMenuClosed)
ON_MESSAGE(WM_KR_EXITREQUEST, OnExitRequest)
ON_MESSAGE(WM_KR_EXITCONFIRM, OnExitConfirmed)
ON_MESSAGE(WM_KR_RISKTIP, OnRiskTip)
ON_MESSAGE(WM_KR_CONDFAILED, OnCondFailed)
ON_MESSAGE(WM_KR_QUICKWNDCHANGED, OnQuickWndChanged)
ON_MESSAGE(WM_KRSKINPICTURE, OnSkinPicture)
END_MESSAGE_MAP()

CQuorvaneDlg::CQuorvaneDlg(int nFrameWidth) : CQuorvaneDlg(nFrameWidth, KR_IDD_MAINFRAME) {}

CQuorvaneDlg::CQuorvaneDlg(int nFrameWidth, UINT nTemplate)
    : CFrameDlgBase(nFrameWidth, nTemplate),
      m_quick(6),
      m_nQuickCount(0),
      m_nFirstRun(0),
      m_menuOpen(),
      m_nNextCmd(0),
      m_nTimerBusy(0),
      m_nSlotState(),
      m_nMultiLogin(0),
      m_nStickTip(0),
      m_nWorkW(0),
      m_nWorkH(0),
      m_nTheme(0),
      m_pTip(nullptr),
      m_nTipCreated(0),
      m_pSerTip(nullptr),
      m_bSerTipShown(FALSE),
      m_hLastOpened(nullptr),
      m_bMenuByClick(FALSE) {
  m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(KR_IDI_PROGRAM));
  if (KR_OnGetConfigPath(m_strConfigFolder) == 0) {
    m_strDefaultLayoutPath = KrPathJoin((LPCSTR)m_strConfigFolder, "Init_UIData.data").c_str();
    m_strDefaultQuickPath = KrPathJoin((LPCSTR)m_strConfigFolder, "Init_KeyWnd.data").c_str();
    m_strUserConfig = KrPathJoin((LPCSTR)m_strConfigFolder, "UserConfig.ini").c_str();
  }
  char exe[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string program(exe, n);
  m_strProgramFolder = program.substr(0, program.find_last_of('\\') + 1).c_str();
  m_strHelpPath = KrPathJoin((LPCSTR)m_strProgramFolder, "岚舟衍生品交易台操作手册.chm").c_str();
  KR_OnGetThemeFilePath(m_strThemeFolder);
  if (KR_OnGetDataFilePath(m_strDataFolder) == 0) {
    std::string data = (LPCSTR)m_strDataFolder;
    ::CreateDirectoryA(data.c_str(), nullptr);
    ::CreateDirectoryA(KrPathJoin(data, "KeyWnd").c_str(), nullptr);
    ::CreateDirectoryA(KrPathJoin(data, "UIPos").c_str(), nullptr);
    m_strQuickPath = KrPathJoin(data, "KeyWnd", "KeyWnd.data").c_str();
    m_strLayoutPath = KrPathJoin(data, "UIPos", "UIData.data").c_str();
  }
  if (!m_strConfigFolder.IsEmpty())
    m_strLogoPath = KrPathJoin((LPCSTR)m_strConfigFolder, "icon", "MainLogo.png").c_str();
  SetTitle("衍生品交易台");
}

CQuorvaneDlg::~CQuorvaneDlg() {
  // The tip goes with its window (with the frame's window, or here) and clears m_pTip as it goes.
  if (m_pTip != nullptr && ::IsWindow(m_pTip->m_hWnd)) m_pTip->DestroyWindow();
}

BOOL CQuorvaneDlg::OnInitDialog() {
  srand(static_cast<unsigned>(time(nullptr)));
  CFrameDlgBase::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  CRect work(0, 0, 1024, 768);
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  m_nWorkW = work.Width();
  m_nWorkH = work.Height();
  SetTimer(KR_MAIN_STATUS_TIMER, KR_MAIN_STATUS_MS, nullptr);
  ReadUserConfig();
  LoadWindowTables();
  LayoutToolbar();
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetExitRequestWnd(m_hWnd);
  return TRUE;
}

void CQuorvaneDlg::AddButton(UINT nId, const CRect& rc, LPCSTR image, BOOL bVisible) {
  CButtonEx* b = new CButtonEx(m_hWnd, this, nId, rc, "", bVisible);
  b->SetImageFile(KrPathJoin((LPCSTR)m_strThemeFolder, image).c_str());
  b->SetFont("微软雅黑", 15, 0);
  m_vecUser.push_back(b);
}

void CQuorvaneDlg::AddLight(UINT nId, const CRect& rc, UINT nRes) {
  CButtonEx* b = new CButtonEx(m_hWnd, this, nId, rc, "", TRUE);
  b->SetImage(nRes, "PNG");
  m_vecUser.push_back(b);
}

void CQuorvaneDlg::InitUI(const CRect& rcClient) {
  const int W = rcClient.Width();
  AddButton(KR_BAR_HELP, CRect(W - 196, 29, W - 115, 59), "Main_BarHelp.png", TRUE);
  AddButton(KR_BAR_QUERY, CRect(W - 277, 29, W - 196, 59), "Main_BarQuery.png", FALSE);
  AddButton(KR_BAR_TRADE, CRect(W - 358, 29, W - 277, 59), "Main_BarTrade.png", FALSE);
  AddButton(KR_BAR_MARKET, CRect(W - 439, 29, W - 358, 59), "Main_BarMarket.png", FALSE);
  AddButton(KR_BAR_TOOL, CRect(W - 520, 29, W - 439, 59), "Main_BarTool.png", TRUE);
  LoadSkinFromFile(KrPathJoin((LPCSTR)m_strThemeFolder, "Main_SKIN_PIC_0.png").c_str());
  for (int i = 0; i < 3; ++i) AddLight(KR_LIGHT_TRADE_GOOD + i, CRect(W - 73, 40, W - 64, 49), 201 + i);
  for (int i = 0; i < 3; ++i) AddLight(KR_LIGHT_MARKET_GOOD + i, CRect(W - 47, 40, W - 38, 49), 204 + i);
  CPicture* logo = new CPicture(m_hWnd, this, 0, CRect(5, 15, 5 + 179, 15 + 35));
  BOOL loaded = m_strLogoPath.IsEmpty() ? logo->SetImage(180, "PNG") : logo->SetImageFile(m_strLogoPath);
  CSize sz = loaded ? logo->ImageSize() : CSize(179, 35);
  logo->SetRect(CRect(5, 15, 5 + sz.cx, 15 + (sz.cy < 46 ? sz.cy : 46)));
  logo->SetDisable(TRUE);
  m_vecUser.push_back(logo);
}

void CQuorvaneDlg::LayoutToolbar() {
  CRect rc;
  GetClientRect(&rc);
  const int W = rc.Width();
  int slot = 0;
  auto place = [&](UINT id) {
    const int left = W - 279 - 83 * slot++;
    SetControlRect(id, CRect(left, 29, left + 81, 59));
    SetControlVisible(id, TRUE);
  };
  auto registered = [&](int group) {
    for (const KR_struRegitWnd& r : m_regs)
      if (r.group == group) return true;
    return false;
  };
  place(KR_BAR_TOOL);
  if (ShowsQueryButton() && registered(50000)) place(KR_BAR_QUERY);
  if (registered(30000)) place(KR_BAR_MARKET);
  if (registered(40000)) place(KR_BAR_TRADE);
}

void CQuorvaneDlg::ReadUserConfig() {
  if (m_strUserConfig.IsEmpty()) return;
  CKR_IniFile ini(m_strUserConfig);
  m_strTradeVer = ini.GetString("VERSION", "TradeVer");
  m_strMarketVer = ini.GetString("VERSION", "MarketVer");
  m_nMultiLogin = atoi(ini.GetString("SYSTEM", "Multilogin"));
  m_nStickTip = atoi(ini.GetString("SYSTEM", "StickTip"));
}

void CQuorvaneDlg::LoadWindowTables() {
  void* table = nullptr;
  int count = 0;
  KR_GetRegitWnd(table, count);
  KR_struRegitWnd* regs = static_cast<KR_struRegitWnd*>(table);
  if (regs != nullptr) m_regs.assign(regs, regs + count);
  delete[] regs;

  auto read = [](std::vector<KR_struWndLayout>& into, LPCSTR path) {
    KR_struWndLayout* list = nullptr;
    int n = 0;
    int rc = ReadLayoutFile(list, n, path);
    if (list != nullptr) into.assign(list, list + n);
    delete[] list;
    return rc;
  };
  int rc = 0;
  if (ReadsSavedLayout() && !m_strLayoutPath.IsEmpty()) rc = read(m_saved, m_strLayoutPath);
  if (ReadsSavedLayout() && m_saved.empty() && rc == -2 && !m_strDefaultLayoutPath.IsEmpty()) {
    read(m_saved, m_strDefaultLayoutPath);
    m_nFirstRun = 1;
  }
  if (!m_strDefaultLayoutPath.IsEmpty()) read(m_default, m_strDefaultLayoutPath);
  RefreshMarketServers();
  RefreshTradeServers();
  RestoreSavedWindows();
}

const KR_struRegitWnd* CQuorvaneDlg::RegisteredWnd(int nWndId) const {
  for (const KR_struRegitWnd& r : m_regs)
    if (r.wndId == nWndId) return &r;
  return nullptr;
}

void CQuorvaneDlg::RestoreSavedWindows() {
  // The first start fits the layout, drawn for one screen, to this one's work area: first scaled, then
  // (once the windows exist and say what sizes they take) each window's limits kept.
  std::vector<size_t> fit;
  std::vector<KR_struWndLayout> drawn;
  CRect area;
  if (m_nFirstRun == 1) {
    for (size_t i = 0; i < m_saved.size(); ++i) {
      const KR_struWndLayout& rec = m_saved[i];
      const KR_struRegitWnd* reg = RegisteredWnd(rec.nWndId);
      if (reg == nullptr || rec.nWidth <= 0 || rec.nHeight <= 0 || FramePlaces(rec.nWndId) ||
          (reg->group == 40000 && reg->wndId == 40008))
        continue;
      fit.push_back(i);
      drawn.push_back(rec);
    }
    area = FirstStartArea(drawn);
    FitFirstStart(fit, drawn, area, FALSE);
  }
  for (const KR_struWndLayout& rec : m_saved) {
    const KR_struRegitWnd* reg = RegisteredWnd(rec.nWndId);
    if (reg == nullptr) continue;
    if ((reg->group == 50000 && reg->wndId == 50004) || (reg->group == 40000 && reg->wndId == 40008)) continue;
    KR_ActivaWnd(rec.nInstance, reg->group, reg->wndId, GetWndRect(rec.nWndId, rec.nInstance));
  }
  if (!fit.empty()) FitFirstStart(fit, drawn, area, TRUE);
  OpenStartWindow();
  if (m_nStickTip != 0) {
    for (const KR_struOpenWnd& w : OpenWindows())
      if (w.reg.group == 50000 && w.reg.wndId == 50004) {
        CKR_DialogExt* dlg = dynamic_cast<CKR_DialogExt*>(w.wnd);
        if (dlg != nullptr) dlg->OnSetWindowTop();
        break;
      }
  }
}

// The work area from the layout's own top-left corner (the bar above stays the bar's).
CRect CQuorvaneDlg::FirstStartArea(const std::vector<KR_struWndLayout>& drawn) const {
  CRect work(0, 0, m_nWorkW, m_nWorkH);
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  if (drawn.empty()) return work;
  int left = drawn.front().nLeft, top = drawn.front().nTop;
  for (const KR_struWndLayout& r : drawn) {
    left = std::min(left, r.nLeft);
    top = std::min(top, r.nTop);
  }
  return CRect(std::max<int>(work.left, left), std::max<int>(work.top, top), work.right, work.bottom);
}

// Fits the first start's records (m_saved[fit[k]], drawn as drawn[k]) to the area and keeps the result as
// their saved places. bOpen: the windows are open; each one's limits are read (the least size it reports, and
// the size it kept where it would not take the one it was given) and the windows are moved to the result.
void CQuorvaneDlg::FitFirstStart(const std::vector<size_t>& fit, const std::vector<KR_struWndLayout>& drawn,
                                 const CRect& area, BOOL bOpen) {
  std::vector<KrFitWindow> windows;
  std::vector<HWND> handles(fit.size(), nullptr);
  std::vector<KR_struOpenWnd> open;
  if (bOpen) open = OpenWindows();
  std::vector<bool> taken(open.size(), false);
  for (size_t k = 0; k < fit.size(); ++k) {
    const KR_struWndLayout& d = drawn[k];
    KrFitWindow w = {{d.nLeft, d.nTop, d.nLeft + d.nWidth, d.nTop + d.nHeight}, 0, 0, 0, 0, 0, 0};
    const KR_struWndLayout& given = m_saved[fit[k]];
    for (int pass = 0; pass < 2 && handles[k] == nullptr; ++pass)
      for (size_t j = 0; j < open.size(); ++j) {
        HWND h = open[j].wnd != nullptr ? open[j].wnd->GetSafeHwnd() : nullptr;
        if (taken[j] || h == nullptr || !::IsWindow(h) || open[j].reg.wndId != d.nWndId) continue;
        if (pass == 0 && open[j].instance != d.nInstance) continue;
        taken[j] = true;
        handles[k] = h;
        break;
      }
    if (handles[k] != nullptr && !::IsZoomed(handles[k]) && !::IsIconic(handles[k])) {
      LeastSize(handles[k], area, w.minW, w.minH);
      CRect now;
      ::GetWindowRect(handles[k], &now);
      // A window that kept another size than the one it was given keeps it: more as its need, less as its most.
      if (now.Width() > given.nWidth) w.needW = now.Width();
      if (now.Width() < given.nWidth) w.maxW = now.Width();
      if (now.Height() > given.nHeight) w.needH = now.Height();
      if (now.Height() < given.nHeight) w.maxH = now.Height();
    } else {
      handles[k] = nullptr;
    }
    windows.push_back(w);
  }
  const std::vector<KrFitRect> placed = KrFitLayout(windows, KrFitRect{area.left, area.top, area.right, area.bottom});
  for (size_t k = 0; k < fit.size(); ++k) {
    KR_struWndLayout& rec = m_saved[fit[k]];
    const KrFitRect& r = placed[k];
    rec.nLeft = r.left;
    rec.nTop = r.top;
    rec.nWidth = r.right - r.left;
    rec.nHeight = r.bottom - r.top;
    if (handles[k] == nullptr) continue;
    CRect now;
    ::GetWindowRect(handles[k], &now);
    if (now != CRect(r.left, r.top, r.right, r.bottom)) {
      ::SetPropA(handles[k], KR_PROP_FIT_PLACE, reinterpret_cast<HANDLE>(1));
      ::SetWindowPos(handles[k], nullptr, r.left, r.top, rec.nWidth, rec.nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      ::RemovePropA(handles[k], KR_PROP_FIT_PLACE);
    }
  }
}

// The risk notice, centred at 750 x 300.
void CQuorvaneDlg::OpenStartWindow() {
  const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  const int left = (sw - 750) / 2, top = (sh - 300) / 2;
  KR_ActivaWnd(0, 50000, 50004, CRect(left, top, sw - left, sh - top));
}

CRect CQuorvaneDlg::SavedRect(int nWndId, __int64 nInstance) const {
  for (const KR_struWndLayout& r : m_saved)
    if (r.nWndId == nWndId && (nInstance == 0 || r.nInstance == nInstance)) {
      CRect rc(r.nLeft, r.nTop, r.nLeft + r.nWidth, r.nTop + r.nHeight);
      if (m_nFirstRun == 1) {
        if (rc.right > m_nWorkW) rc.right = m_nWorkW;
        if (rc.bottom > m_nWorkH) rc.bottom = m_nWorkH;
      }
      return rc;
    }
  return CRect(0, 70, 0, 0);
}

CRect CQuorvaneDlg::GetWndRect(int nWndId, __int64 nInstance) const {
  CRect rc = SavedRect(nWndId, nInstance);
  if (nWndId == 50004) rc = CRect(270, 171, 0, 0);
  if (nWndId == 40002) rc = CRect(0, 70, m_nWorkW, m_nWorkH);
  if (nWndId == 40006 || nWndId == 50006 || nWndId == 50001 || nWndId == 40007) {
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    const int left = (sw - 750) / 2, top = (sh - 350) / 2;
    rc = CRect(left, top, sw - left, sh - top);
  }
  return rc;
}

BOOL CQuorvaneDlg::FramePlaces(int nWndId) const {
  return nWndId == 50004 || nWndId == 40002 || nWndId == 40006 || nWndId == 50006 || nWndId == 50001 ||
         nWndId == 40007;
}

void CQuorvaneDlg::OpenPlaced(int group, int wndId) {
  // An open window comes forward where the trader left it, restored when minimised: the frame's own places
  // (the centred windows, 普通交易 over the work area) are where a window opens, not where it is sent back to.
  CObject* open = nullptr;
  if (KR_GetWnd(0, group, wndId, open) == 0 && open != nullptr) {
    KR_ActivaWnd(0, group, wndId, CRect(0, 0, 0, 0));
    return;
  }
  if (FramePlaces(wndId)) {
    KR_ActivaWnd(0, group, wndId, GetWndRect(wndId, 0));
    return;
  }
  // The other windows' corners, and the window opened before this one.
  std::vector<HWND> before;
  std::vector<POINT> corners;
  for (const KR_struOpenWnd& w : OpenWindows()) {
    HWND h = w.wnd != nullptr ? w.wnd->GetSafeHwnd() : nullptr;
    if (h == nullptr || !::IsWindow(h)) continue;
    before.push_back(h);
    CRect wr;
    ::GetWindowRect(h, &wr);
    if (::IsWindowVisible(h) && !::IsIconic(h)) corners.push_back(wr.TopLeft());
  }
  CRect lastRect;
  const BOOL hasLast = m_hLastOpened != nullptr && ::IsWindow(m_hLastOpened) && ::IsWindowVisible(m_hLastOpened) &&
                       ::GetWindowRect(m_hLastOpened, &lastRect);
  CRect bar;
  GetWindowRect(&bar);
  const CRect area = AfxWorkAreaFor(bar, TRUE, nullptr);
  const int step = 28;
  auto placeOk = [&](const CRect& rc) {
    for (const POINT& c : corners)
      if (abs(c.x - rc.left) < step / 2 && abs(c.y - rc.top) < step / 2) return false;
    return rc.left >= area.left && rc.top >= area.top && (rc.right <= area.right || rc.left == area.left) &&
           (rc.bottom <= area.bottom || rc.top == area.top);
  };
  RECT known = {};
  CRect rc;
  if (CKR_DialogExt::GetLastPlace(group, wndId, &known))
    rc = known;
  else if (SavedRect(wndId, 0) != CRect(0, 70, 0, 0))
    rc = SavedRect(wndId, 0);
  else {
    // The size is known once the window is made: the corner is checked again then.
    const CPoint at = AfxCascadeFrom(hasLast ? &lastRect : nullptr, CSize(1, 1), corners.data(),
                                     static_cast<int>(corners.size()), area, step);
    rc = CRect(at.x, at.y, 0, 0);
  }
  KR_ActivaWnd(0, group, wndId, rc);
  // The new window: the one of this key the hub lists now and did not list before.
  HWND made = nullptr;
  void* list = nullptr;
  int n = 0;
  KR_GetWnd(-1, group, wndId, list, n);
  KR_struOpenWnd* now = static_cast<KR_struOpenWnd*>(list);
  for (int i = 0; now != nullptr && i < n; ++i) {
    HWND h = now[i].wnd != nullptr ? now[i].wnd->GetSafeHwnd() : nullptr;
    if (h != nullptr && std::find(before.begin(), before.end(), h) == before.end()) made = h;
  }
  delete[] now;
  if (made == nullptr || !::IsWindow(made) || ::IsZoomed(made) || ::IsIconic(made)) return;
  CRect wr;
  ::GetWindowRect(made, &wr);
  // A window larger than the work area is cut to it, as far as the least size it takes lets it.
  if (wr.Width() > area.Width() || wr.Height() > area.Height()) {
    int minW = 0, minH = 0;
    LeastSize(made, area, minW, minH);
    const int w = std::max(minW, std::min(wr.Width(), area.Width()));
    const int h = std::max(minH, std::min(wr.Height(), area.Height()));
    ::SetWindowPos(made, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(made, &wr);
  }
  if (!placeOk(wr)) {
    const CPoint at = AfxCascadeFrom(hasLast ? &lastRect : nullptr, wr.Size(), corners.data(),
                                     static_cast<int>(corners.size()), area, step);
    ::SetWindowPos(made, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_hLastOpened = made;
}

std::vector<KR_struOpenWnd> CQuorvaneDlg::OpenWindows() {
  void* list = nullptr;
  int n = 0;
  KR_GetWnd(-1, 0, 0, list, n);
  KR_struOpenWnd* open = static_cast<KR_struOpenWnd*>(list);
  std::vector<KR_struOpenWnd> v;
  if (open != nullptr && n > 0) v.assign(open, open + n);
  delete[] open;
  return v;
}

BOOL CQuorvaneDlg::SaveLayout(LPCSTR path) {
  std::vector<KR_struWndLayout> recs;
  for (const KR_struOpenWnd& w : OpenWindows()) {
    if (w.wnd == nullptr || !::IsWindow(w.wnd->GetSafeHwnd())) continue;
    CRect rc;
    ::GetWindowRect(w.wnd->GetSafeHwnd(), &rc);
    KR_struWndLayout r = {};
    r.nGroup = w.reg.group;
    r.nWndId = w.reg.wndId;
    r.nKind = w.reg.kind;
    r.nLeft = rc.left;
    r.nTop = rc.top;
    r.nWidth = rc.Width();
    r.nHeight = rc.Height();
    r.nInstance = w.instance;
    recs.push_back(r);
  }
  LPCSTR target = (path == nullptr || *path == '\0') ? (LPCSTR)m_strLayoutPath : path;
  if (WriteLayoutFile(static_cast<int>(recs.size()), recs.empty() ? nullptr : recs.data(), target) == 0) return TRUE;
  // The record file's writer has logged why; the trader is told here, where the save was asked for.
  CString text;
  if (target == nullptr || *target == '\0')
    text = "界面未能保存:没有数据文件夹。";
  else
    text.Format("界面未能保存到文件%s,原有文件保持不变。", target);
  MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
  return FALSE;
}

void CQuorvaneDlg::RestoreDefaultLayout() {
  CKR_Confirm_Dlg confirm;
  if (confirm.DoModal() == IDCANCEL || m_default.empty()) return;
  PlaceWindows(m_default, TRUE);
}

void CQuorvaneDlg::LoadTemplate(LPCSTR path) {
  if (path == nullptr || *path == '\0') return;
  std::vector<KR_struWndLayout> tpl;
  KR_struWndLayout* list = nullptr;
  int n = 0;
  ReadLayoutFile(list, n, path);
  if (list != nullptr) tpl.assign(list, list + n);
  delete[] list;
  if (tpl.empty()) return;
  PlaceWindows(tpl, FALSE);
}

// Puts the open windows where a list of records says. A record takes the open window of its id and
// instance, else the first open window of its id that no record took yet, so two records of one
// window id place two windows. A record that finds no window opens one under its own instance. The
// windows no record took are closed last, each once and only while the hub still lists its handle:
// a closed window deletes itself, so nothing reads it or its handle afterwards.
// bDefault: the default layout (sizes cut to the work area and kept cut, a record of group 0 keeps
// the windows of its id where they are); otherwise a template (places only, sizes kept).
void CQuorvaneDlg::PlaceWindows(std::vector<KR_struWndLayout>& recs, BOOL bDefault) {
  struct Slot {
    CWnd* wnd;
    HWND hwnd;
    int wndId;
    __int64 instance;
    BOOL taken;
  };
  std::vector<Slot> open;
  for (const KR_struOpenWnd& w : OpenWindows())
    if (w.wnd != nullptr && ::IsWindow(w.wnd->GetSafeHwnd()))
      open.push_back(Slot{w.wnd, w.wnd->GetSafeHwnd(), w.reg.wndId, w.instance, FALSE});
  std::vector<Slot*> placed(recs.size(), nullptr);
  for (size_t i = 0; i < recs.size(); ++i)  // the same window first
    for (Slot& s : open)
      if (!s.taken && s.wndId == recs[i].nWndId && s.instance == recs[i].nInstance) {
        s.taken = TRUE;
        placed[i] = &s;
        break;
      }
  for (size_t i = 0; i < recs.size(); ++i) {
    if (placed[i] != nullptr) continue;
    for (Slot& s : open)
      if (!s.taken && s.wndId == recs[i].nWndId) {
        s.taken = TRUE;
        placed[i] = &s;
        break;
      }
  }
  for (size_t i = 0; i < recs.size(); ++i) {
    KR_struWndLayout& rec = recs[i];
    CRect rc(rec.nLeft, rec.nTop, rec.nLeft + rec.nWidth, rec.nTop + rec.nHeight);
    if (bDefault && rec.nGroup == 0) {
      for (Slot& s : open) s.taken = s.taken || s.wndId == rec.nWndId;
      continue;
    }
    if (placed[i] == nullptr) {
      if (bDefault) {
        if (rc.right > m_nWorkW) rc.right = m_nWorkW;
        if (rc.bottom > m_nWorkH) rc.bottom = m_nWorkH;
      }
      KR_ActivaWnd(rec.nInstance, rec.nGroup, rec.nWndId, rc);
    } else if (bDefault) {
      if (rec.nLeft + rec.nWidth > m_nWorkW) rec.nWidth = m_nWorkW - rec.nLeft;
      if (rec.nTop + rec.nHeight > m_nWorkH) rec.nHeight = m_nWorkH - rec.nTop;
      ::SetWindowPos(placed[i]->hwnd, nullptr, rec.nLeft, rec.nTop, rec.nWidth, rec.nHeight, 0);
    } else {
      ::SetWindowPos(placed[i]->hwnd, nullptr, rec.nLeft, rec.nTop, 0, 0, SWP_NOSIZE);
    }
  }
  for (const Slot& s : open) {
    if (s.taken) continue;
    BOOL listed = FALSE;
    for (const KR_struOpenWnd& w : OpenWindows()) listed = listed || w.wnd == s.wnd;
    if (listed && ::IsWindow(s.hwnd)) ::SendMessageA(s.hwnd, WM_CLOSE, 0, 0);
  }
}

void CQuorvaneDlg::SaveTemplateAs() {
  CFileDialog dlg(FALSE, "DATA", "TempletOne.data", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Data Files(*.data)|*.DATA||", this);
  if (dlg.DoModal() == IDOK) SaveLayout(dlg.GetPathName());
}

void CQuorvaneDlg::OpenTemplate() {
  CFileDialog dlg(TRUE, "*", "*.data", OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "All Files(*.data)|*.DATA||", this);
  if (dlg.DoModal() != IDOK) return;
  POSITION pos = dlg.GetStartPosition();
  CString first = pos != nullptr ? dlg.GetNextPathName(pos) : CString();
  if (!first.IsEmpty()) LoadTemplate(first);
}

BOOL CQuorvaneDlg::PreTranslateMessage(MSG* pMsg) {
  return CFrameDlgBase::PreTranslateMessage(pMsg);
}
