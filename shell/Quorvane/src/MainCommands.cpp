// The main frame's tool menus, commands and control messages, and its exit sequence.
#include <string.h>

#include "KrAccountStore.h"
#include "KrLoginBatch.h"
#include "KrMainFrame.h"
#include "KrPath.h"

namespace {

struct WindowRange {
  int first, last, group;
};
const WindowRange kRanges[] = {
    {21011, 22000, 10000}, {22001, 23000, 20000}, {23001, 24000, 30000}, {24001, 25000, 40000}, {25001, 26000, 50000}};

int GroupOfButton(UINT id) {
  switch (id) {
    case 2001:
      return 10000;
    case 2002:
      return 20000;
    case 2003:
      return 30000;
    case 2004:
      return 40000;
    case 2005:
      return 50000;
    default:
      return 0;
  }
}

int FirstCommandOfButton(UINT id) {
  if (id == 2001) return 21011;
  return id >= 2002 && id <= 2005 ? 22001 + static_cast<int>(id - 2002) * 1000 : 0;
}

}  // namespace

void CQuorvaneDlg::AppendMenuItem(CMenu& menu, int id, LPCSTR text) {
  if (CCustomMenu* drawn = dynamic_cast<CCustomMenu*>(&menu))
    drawn->AppendMenu(MF_STRING, id, text);
  else
    menu.AppendMenu(MF_STRING, id, text);
  m_lastMenu.emplace_back(id, text);
}

void CQuorvaneDlg::AppendSeparator(CMenu& menu) {
  if (CCustomMenu* drawn = dynamic_cast<CCustomMenu*>(&menu))
    drawn->AppendMenu(MF_SEPARATOR, 0, static_cast<LPCSTR>(nullptr));
  else
    menu.AppendMenu(MF_SEPARATOR, 0, static_cast<LPCSTR>(nullptr));
  m_lastMenu.emplace_back(0, "");
}

void CQuorvaneDlg::AppendFixedToolItems(CMenu& menu) {
  if (m_nMultiLogin != 0) {
    AppendMenuItem(menu, KR_CMD_MULTILOGIN, "多账户登录");
    AppendSeparator(menu);
  }
  AppendMenuItem(menu, KR_CMD_OPENTEMPLATE, "读取模板");
  AppendMenuItem(menu, KR_CMD_SAVELAYOUT, "保存界面");
  AppendMenuItem(menu, KR_CMD_SAVETEMPLATE, "另存模板");
  AppendMenuItem(menu, KR_CMD_DEFAULTLAYOUT, "恢复默认界面");
}

void CQuorvaneDlg::ShowToolMenu(UINT nButton, const CRect& rcButton) {
  CPoint pt(rcButton.left, rcButton.bottom);
  ClientToScreen(&pt);
  // Owner-drawn in the frame's theme; the menu tells the frame when it is gone (WM_KRMENU_CLOSED).
  CCustomMenu menu;
  menu.CreatePopupMenu();
  menu.m_nTheme = m_nTheme;
  menu.m_hOwner = m_hWnd;
  m_lastMenu.clear();
  FillToolMenu(menu, nButton);
  ++m_nMenusShown;
  menu.TrackPopupMenu(nButton == KR_BAR_TOOL ? 0 : TPM_RIGHTBUTTON, pt.x, pt.y, this);
  menu.DestroyMenu();
  // A press on the button of the open menu closes the menu and stays queued for the bar, its release after it:
  // taken there, either would open the same menu again at once (the press through the bar, the release as the
  // button's click). That press is the trader's "close it": the bar knows it by its place and its time, no
  // later than now, and drops it with its release (DropsMenuClosingPress).
  m_nClosedMenuButton = nButton;
  m_rcClosedMenuButton = rcButton;
  m_dwMenuClosedAt = ::GetTickCount();
}

void CQuorvaneDlg::FillToolMenu(CMenu& menu, UINT nButton) {
  const int group = GroupOfButton(nButton);
  if (group != 0) {
    int id = FirstCommandOfButton(nButton);
    for (const KR_struRegitWnd& r : m_regs) {
      if (r.group != group) continue;
      AppendMenuItem(menu, id, r.caption);
      m_cmdMap.InsertIfAbsent(id, r.wndId);
      ++id;
    }
    m_nNextCmd = id;
  }
  if (nButton == KR_BAR_TOOL) AppendFixedToolItems(menu);
  if (nButton == KR_BAR_HELP) {
    AppendMenuItem(menu, KR_CMD_HELPFILE, "操作手册");
    // The menu a click notification opens also offers the program's update.
    if (m_bMenuByClick) AppendMenuItem(menu, KR_CMD_UPDATE, "系统更新");
    AppendSeparator(menu);
    AppendMenuItem(menu, KR_CMD_CONTACT, "联系我们");
    AppendMenuItem(menu, KR_CMD_ABOUT, "关于");
  }
}

BOOL CQuorvaneDlg::DropsMenuClosingPress(CPoint pt) {
  const BOOL drop = m_nClosedMenuButton != 0 && m_rcClosedMenuButton.PtInRect(pt) &&
                    static_cast<LONG>(static_cast<DWORD>(::GetMessageTime()) - m_dwMenuClosedAt) <= 0;
  m_nClosedMenuButton = 0;  // only the press that closed the menu: a later one is the trader's next click
  m_bDropRelease = drop;
  return drop;
}

void CQuorvaneDlg::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  if (DropsMenuClosingPress(pt)) return;
  CFrameDlgBase::OnLButtonDblClk(nFlags, pt);
}

void CQuorvaneDlg::OnLButtonUp(UINT nFlags, CPoint pt) {
  if (m_bDropRelease) {  // the release of the press that closed a menu on its own button
    m_bDropRelease = FALSE;
    return;
  }
  CFrameDlgBase::OnLButtonUp(nFlags, pt);
}

void CQuorvaneDlg::OnLButtonDown(UINT nFlags, CPoint pt) {
  if (DropsMenuClosingPress(pt)) return;
  bool menu = false;
  for (UINT id = 2001; id <= 2006; ++id) {
    CControlBase* c = GetControl(id);
    if (c == nullptr || !c->IsVisible() || !c->GetRect().PtInRect(pt)) continue;
    SetControlDisable(c, TRUE);
    ShowToolMenu(id, c->GetRect());
    menu = true;
  }
  // The menu took this press and its release: the press is over, so the bar neither keeps the mouse nor
  // drags itself after the pointer.
  if (menu) {
    EndPress();
    return;
  }
  CFrameDlgBase::OnLButtonDown(nFlags, pt);
}

LRESULT CQuorvaneDlg::OnMenuClosed(WPARAM, LPARAM) {
  for (UINT id = 2001; id <= 2006; ++id) {
    m_menuOpen[id - 2001] = 0;
    CControlBase* c = GetControl(id);
    if (c != nullptr && c->IsDisabled()) SetControlDisable(c, FALSE);
  }
  return 1;
}

LRESULT CQuorvaneDlg::OnControlMessage(UINT nId, UINT nCode, WPARAM, LPARAM) {
  if (nId >= 2021 && nId <= 2032 && nCode == KR_SKIN_PRESSED) {
    OpenQuickWnd(nId);
    return 0;
  }
  if (nId >= KR_LIGHT_TRADE_GOOD && nId <= KR_LIGHT_MARKET_NONE && nCode == KR_SKIN_HOVER) {
    const BOOL trade = nId <= KR_LIGHT_TRADE_NONE;
    if (trade)
      RefreshTradeServers();
    else
      RefreshMarketServers();
    ShowServerTip(nId, trade ? 2 : 1);
    return 0;
  }
  if (nId >= 2051 && nId <= KR_LIGHT_MARKET_NONE && nCode == KR_SKIN_LEAVE) {
    if (m_pSerTip != nullptr && m_bSerTipShown && ::IsWindow(m_pSerTip->m_hWnd)) {
      m_pSerTip->ShowWindow(SW_HIDE);
      m_bSerTipShown = FALSE;
    }
    return 0;
  }
  if (nId >= 2001 && nId <= 2006 && nCode == KR_SKIN_CLICKED) {
    CControlBase* c = GetControl(nId);
    if (m_menuOpen[nId - 2001] == 0) {
      m_menuOpen[nId - 2001] = 1;
      if (c != nullptr) {
        SetControlDisable(c, TRUE);
        m_bMenuByClick = TRUE;
        ShowToolMenu(nId, c->GetRect());
        m_bMenuByClick = FALSE;
      }
    } else {
      m_menuOpen[nId - 2001] = 0;
      if (c != nullptr) SetControlDisable(c, FALSE);
    }
  }
  return 0;
}

BOOL CQuorvaneDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  ExecCommand(static_cast<int>(LOWORD(wParam)));
  return CFrameDlgBase::OnCommand(wParam, lParam);
}

void CQuorvaneDlg::ExecCommand(int nId) {
  for (const WindowRange& r : kRanges)
    if (nId >= r.first && nId <= r.last) {
      OpenWindowCommand(r.group, nId);
      return;
    }
  switch (nId) {
    case KR_CMD_QUICKWND:
      ShowQuickWndDialog();
      break;
    case KR_CMD_SAVELAYOUT:
      SaveLayout("");
      break;
    case KR_CMD_DEFAULTLAYOUT:
      RestoreDefaultLayout();
      break;
    case KR_CMD_EXIT:
      OnExitRequest(0, 0);
      break;
    case KR_CMD_MULTILOGIN:
      if (m_nMultiLogin != 0) KR_Multi_Login();
      break;
    case KR_CMD_SAVETEMPLATE:
      SaveTemplateAs();
      break;
    case KR_CMD_OPENTEMPLATE:
      OpenTemplate();
      break;
    case KR_CMD_THEME0:
    case KR_CMD_THEME1:
      KR_OnSetThemeFilePath(nId == KR_CMD_THEME0 ? 100 : 101);
      m_nTheme = nId == KR_CMD_THEME0 ? 0 : 1;
      LoadBarImages();
      break;
    case KR_CMD_CONTACT: {
      CKR_Link_Dlg dlg;
      dlg.DoModal();
      break;
    }
    case KR_CMD_ABOUT: {
      CKR_Version_Dlg dlg;
      dlg.SetVersionTexts(m_strTradeVer, m_strMarketVer);
      dlg.DoModal();
      break;
    }
    case KR_CMD_HELPFILE:
      AfxShellOpen(nullptr, "open", m_strHelpPath, SW_SHOWNORMAL);
      break;
    case KR_CMD_UPDATE: {
      std::string folder = (LPCSTR)m_strProgramFolder;
      if (!folder.empty() && folder.back() == '\\') folder.pop_back();
      AfxShellOpen(nullptr, "open", KrPathJoin(folder, "Update.EXE").c_str(), SW_SHOWNORMAL);
      break;
    }
    default:
      break;
  }
}

void CQuorvaneDlg::OpenWindowCommand(int group, int nCmd) {
  const int wndId = m_cmdMap.Lookup(nCmd);
  if (group == 40000 && wndId == 40008 && CheckStockAccountLogin() == 0) return;
  OpenPlaced(group, wndId);
}

// The check lives beside the multi-account login it opens, one copy for the frame and the stock window.
int CQuorvaneDlg::CheckStockAccountLogin() { return KR_CheckStockAccountLogin(); }

// ---- exit

LRESULT CQuorvaneDlg::OnExitRequest(WPARAM, LPARAM) {
  if (KR_BeforExitSystem() == -1) return 1;
  CKR_Exit_Dlg dlg;
  dlg.SetNotifyWnd(m_hWnd);
  dlg.DoModal();
  return 1;
}

LRESULT CQuorvaneDlg::OnExitConfirmed(WPARAM wParam, LPARAM) {
  if (wParam == 0) SaveLayout("");
  KR_ExitSystem();
  EndDialog(IDOK);
  return 1;
}
