// The window hub: loads the plug-in window libraries, keeps their registrations by window key,
// creates, finds and activates their windows, hands out the folders, passes broadcasts on and
// runs the exit sequence.
//
// Locking: one lock guards the hub's tables. It is never held while plug-in code runs (entry
// points, window creation, messages to windows), because that code calls back into the hub.
#include "KrAfx.h"
#include "KrAfxFields.h"
#include "KrAfxPlace.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "LogSink.h"
#include "KrPath.h"
#include "HubShared.h"
#include "KrPlugin.h"
#include "KrWindowHubHost.h"

namespace {

const int kLogError = 6;
const int kLogInfo = 3;
const size_t kMaxAccount = 63;

struct Plugin {
  std::string name;
  HMODULE module = nullptr;
  KR_PFN_BeforExit beforExit = nullptr;
  KR_PFN_Exit exit = nullptr;
};

struct OpenWnd {
  CWnd* wnd;
  HWND hwnd;
  __int64 instance;
  KR_struRegitWnd reg;
};

struct HubState {
  std::mutex lock;
  bool loaded = false;
  bool loading = false;
  std::vector<KR_struRegitWnd> regs;
  std::vector<Plugin> plugins;
  std::vector<OpenWnd> open;
  std::string home;   // override of the program folder for config and Data
  int theme = 100;
  bool hasAccount = false;
  std::string account;
};

HubState& Hub() {
  static HubState s;
  return s;
}

// ---- folders ------------------------------------------------------------------------------

std::string ProgramFolder() {
  char path[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) return std::string();
  std::string s(path, n);
  size_t cut = s.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : KrPathTrimTail(s.substr(0, cut + 1));
}

std::string HomeFolder() {
  {
    std::lock_guard<std::mutex> g(Hub().lock);
    if (!Hub().home.empty()) return Hub().home;
  }
  return ProgramFolder();
}

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the folder and every missing folder above it.
bool MakeFolder(const std::string& folder) {
  std::string path = KrPathTrimTail(folder);
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos && cut > 0 && path[cut - 1] != ':') {
    if (!MakeFolder(path.substr(0, cut))) return false;
  }
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ? IsFolder(path)
                                                                                           : false;
}

int AnswerFolder(const std::string& path, CString& folder) {
  if (path.empty() || !MakeFolder(path)) {
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "文件夹无法创建:%s", path.c_str());
    folder.Empty();
    return -1;
  }
  folder = path.c_str();
  return 0;
}

std::string ConfigFolder() { return KrPathJoin(HomeFolder(), "config"); }

// ---- plug-in list and loading ---------------------------------------------------------------

std::vector<std::string> BuiltInPlugins() {
  std::vector<std::string> names;
  for (int i = 0; i < KR_WND_KEY_COUNT; ++i) {
    std::string n = KR_WND_KEYS[i].library;
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  return names;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool EndsWithDll(const std::string& s) {
  return s.size() > 4 && _stricmp(s.c_str() + s.size() - 4, ".dll") == 0;
}

// The plug-in names: the list file of the configuration folder when there is one, else the
// built-in list. Names that are not plain library names are skipped with a log line.
std::vector<std::string> PluginNames() {
  std::string file = KrPathJoin(ConfigFolder(), KR_HUB_PLUGIN_LIST_FILE);
  std::ifstream in(file);
  if (!in) return BuiltInPlugins();
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (EndsWithDll(line)) line.resize(line.size() - 4);
    if (!KrPathIsSafeName(line)) {
      KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件名称不合法,已跳过:%.80s", line.c_str());
      continue;
    }
    bool dup = false;
    for (const std::string& n : names) dup = dup || _stricmp(n.c_str(), line.c_str()) == 0;
    if (!dup) names.push_back(line);
  }
  return names;
}

int CallEntry(int (*fn)(), const std::string& plugin, const char* entry) {
  try {
    return fn();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件%s的%s出现异常", plugin.c_str(), entry);
  return -1;
}

// Loads one plug-in from the program folder and lets it register. False (with a log line) when
// the file is missing, does not load or has no registration entry.
bool LoadPlugin(const std::string& folder, const std::string& name, Plugin* out) {
  std::string path = KrPathJoin(folder, name + ".dll");
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件不存在,已跳过:%s", path.c_str());
    return false;
  }
  HMODULE h = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!h) {
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件加载失败,已跳过:%s 错误码:%lu", path.c_str(),
                  (unsigned long)GetLastError());
    return false;
  }
  auto regist = KR_GetEntry<KR_PFN_RegistInit>(h, KR_ENTRY_REGISTINIT);
  if (!regist) {
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件没有%s,已跳过:%s", KR_ENTRY_REGISTINIT, path.c_str());
    FreeLibrary(h);
    return false;
  }
  // The plug-in's application object starts here, outside the loader lock.
  AfxInitModule(h);
  int r = CallEntry(regist, name, KR_ENTRY_REGISTINIT);
  if (r != 0) KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件%s注册返回%d", name.c_str(), r);
  if (auto unify = KR_GetEntry<KR_PFN_RegistUnifyInit>(h, KR_ENTRY_REGISTUNIFYINIT)) {
    r = CallEntry(unify, name, KR_ENTRY_REGISTUNIFYINIT);
    if (r != 0) KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "插件%s嵌入注册返回%d", name.c_str(), r);
  }
  out->name = name;
  out->module = h;
  out->beforExit = KR_GetEntry<KR_PFN_BeforExit>(h, KR_ENTRY_BEFOREXIT);
  out->exit = KR_GetEntry<KR_PFN_Exit>(h, KR_ENTRY_EXIT);
  KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogInfo, "插件已加载:%s", name.c_str());
  return true;
}

std::vector<Plugin> PluginSnapshot() {
  std::lock_guard<std::mutex> g(Hub().lock);
  return Hub().plugins;
}

// ---- open windows -------------------------------------------------------------------------

bool IsSingleKind(int kind) { return kind != KR_WNDKIND_MULTI; }

bool Alive(const OpenWnd& w) {
  return w.hwnd && ::IsWindow(w.hwnd) && CWnd::FromHandlePermanent(w.hwnd) == w.wnd;
}

// Drops windows that are gone without telling the hub. Call with the lock held.
void PruneLocked() {
  auto& v = Hub().open;
  v.erase(std::remove_if(v.begin(), v.end(), [](const OpenWnd& w) { return !Alive(w); }), v.end());
}

// Whether an open window answers (instance, group, wndId): group 0 and id 0 match every key,
// instance -1 every instance, and a single-instance key has one window whatever the number.
bool Matches(const OpenWnd& w, __int64 instance, int group, int wndId) {
  if (group != 0 || wndId != 0) {
    if (w.reg.group != group || w.reg.wndId != wndId) return false;
  }
  if (instance == -1) return true;
  if ((group != 0 || wndId != 0) && IsSingleKind(w.reg.kind)) return true;
  return w.instance == instance;
}

std::vector<OpenWnd> OpenSnapshot(__int64 instance, int group, int wndId) {
  std::lock_guard<std::mutex> g(Hub().lock);
  PruneLocked();
  std::vector<OpenWnd> out;
  for (const OpenWnd& w : Hub().open)
    if (Matches(w, instance, group, wndId)) out.push_back(w);
  return out;
}

bool FindRegistration(int group, int wndId, KR_struRegitWnd* out) {
  std::lock_guard<std::mutex> g(Hub().lock);
  for (const KR_struRegitWnd& r : Hub().regs)
    if (r.group == group && r.wndId == wndId) {
      *out = r;
      return true;
    }
  return false;
}

// A window placed where it would run off the work area (a layout saved on a larger screen, a window larger
// than the place it is given or grown to its own least size) is moved onto it: left from the right edge but
// never past the left one, up from the bottom but never above the bars' strip it stood below or in, so that
// its caption stays reachable.
void KeepPlacedOnScreen(HWND h) {
  if (!::IsWindow(h) || (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) || ::IsZoomed(h) || ::IsIconic(h)) return;
  CRect rc;
  ::GetWindowRect(h, &rc);
  const CRect area = AfxWorkAreaFor(rc);
  const CRect below = AfxWorkAreaFor(rc, TRUE, h);
  CRect kept = rc;
  if (kept.right > area.right) kept.OffsetRect(area.right - kept.right, 0);
  if (kept.left < area.left) kept.OffsetRect(area.left - kept.left, 0);
  if (kept.bottom > area.bottom) kept.OffsetRect(0, std::max(area.bottom - kept.bottom, std::min(0L, below.top - kept.top)));
  if (kept.top < area.top) kept.OffsetRect(0, area.top - kept.top);
  if (kept.TopLeft() != rc.TopLeft())
    ::SetWindowPos(h, nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Place(HWND h, const RECT& rc) {
  if (rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0) return;  // where it is
  if (rc.right == 0 && rc.bottom == 0)
    ::SetWindowPos(h, nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    ::SetWindowPos(h, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  KeepPlacedOnScreen(h);
}

// Shown (restored when minimised, to the size it had before) and on top of the other windows, not moved. A window
// with a box open (a question, an answer's tip) is disabled for it: the box comes over it and takes the keys (the
// window raised alone would cover the box it owns). TRUE when a box was brought.
bool BringForward(HWND h) {
  ::ShowWindow(h, ::IsIconic(h) ? SW_RESTORE : SW_SHOW);
  if (::IsWindowEnabled(h) || !AfxBoxOf(h)) {
    ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return false;
  }
  ::SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return AfxBringBoxForward(h) != FALSE;
}

// Creates the window of a registration from its runtime class. The template comes from the
// plug-in's KR_RegitWnd where it exports one for this class, else from the dialog object itself.
int CreateWindowOf(const KR_struRegitWnd& reg, __int64 instance, const RECT& rc) {
  CRuntimeClass* cls = reg.cls;
  HMODULE module = reg.module;
  UINT templateId = 0;
  if (module) KrHubAskRegitWnd(reg.module, reg.cls, &cls, &module, &templateId);

  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  KrHubResourceScope resources(module);
  CDialog* dlg = KrHubNewDialog(cls);
  if (!dlg) {
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "窗口对象无法创建:%d,%d", reg.group, reg.wndId);
    return -5;
  }
  LPCSTR name = templateId ? MAKEINTRESOURCEA(templateId) : dlg->m_lpszTemplateName;
  if (!KrHubHasTemplate(name)) {
    delete dlg;  // never had a window
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "窗口模板不存在:%d,%d 模板:%u", reg.group, reg.wndId,
                  templateId);
    return -6;
  }
  BOOL ok = templateId ? dlg->Create(templateId, AfxGetMainWnd()) : dlg->Create(name, AfxGetMainWnd());
  if (!ok || !dlg->m_hWnd) {
    // The window may have been made and destroyed during creation, and a modeless dialog
    // deletes itself then: the object is not touched again.
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "窗口创建失败:%d,%d", reg.group, reg.wndId);
    return -7;
  }
  HWND h = dlg->m_hWnd;
  // The keys typed the moment the window shows go to its first field: the one the window names, else the first
  // edit of it a trader types into.
  if (AfxPendingFirstField(h) == nullptr) AfxSetFirstField(dlg, CWnd::FromHandle(AfxFirstTypedField(h)));
  {
    std::lock_guard<std::mutex> g(Hub().lock);
    Hub().open.push_back(OpenWnd{dlg, h, instance, reg});
  }
  Place(h, rc);
  ::SendMessageA(h, WM_KR_WNDINIT, (WPARAM)instance, 0);  // answer ignored
  if (::IsWindow(h)) {
    BringForward(h);
    AfxOfferFirstField(h);
    // Painted now (its frame and empty grids; data fill them as they come): an opener that opens several
    // windows in a row, the frame at the start, shows each at once instead of all when its loop runs again.
    ::UpdateWindow(h);
  }
  return 0;
}

// Sends or posts one message to every open window.
void Broadcast(UINT msg, WPARAM wp, LPARAM lp, bool post) {
  for (const OpenWnd& w : OpenSnapshot(-1, 0, 0)) {
    if (post)
      ::PostMessageA(w.hwnd, msg, wp, lp);
    else
      ::SendMessageA(w.hwnd, msg, wp, lp);
  }
}

}  // namespace

// ---- registry -----------------------------------------------------------------------------

int KR_RegistWndInfo(int group, int wndId, int kind, const char* name, const char* caption, HMODULE module,
                     CRuntimeClass* cls, const char* reserved) {
  if (group == 0 || wndId == 0 || !cls) return -1;
  KR_struRegitWnd r = KrHubMakeReg(group, wndId, kind, name, caption, module, cls, reserved);
  std::lock_guard<std::mutex> g(Hub().lock);
  for (KR_struRegitWnd& old : Hub().regs)
    if (old.group == group && old.wndId == wndId) {
      old = r;
      return 0;
    }
  Hub().regs.push_back(r);
  return 0;
}

int KR_Init() {
  // A second thread waits until the first has loaded everything; a plug-in that calls back in
  // while it registers finds the loading under way and returns at once.
  static std::recursive_mutex initLock;
  std::lock_guard<std::recursive_mutex> once(initLock);
  {
    std::lock_guard<std::mutex> g(Hub().lock);
    if (Hub().loaded || Hub().loading) return 0;
    Hub().loading = true;
  }
  std::string folder = ProgramFolder();
  std::vector<Plugin> loaded;
  for (const std::string& name : PluginNames()) {
    Plugin p;
    if (LoadPlugin(folder, name, &p)) loaded.push_back(p);
  }
  std::lock_guard<std::mutex> g(Hub().lock);
  Hub().plugins.insert(Hub().plugins.end(), loaded.begin(), loaded.end());
  Hub().loading = false;
  Hub().loaded = true;
  return 0;
}

int KR_GetRegitWnd(void*& table, int& count) {
  std::lock_guard<std::mutex> g(Hub().lock);
  return KrHubCopyRegs(Hub().regs, table, count);
}

// ---- open windows -------------------------------------------------------------------------

int KR_GetWnd(__int64 instance, int group, int wndId, void*& list, int& count) {
  list = nullptr;
  count = 0;
  std::vector<OpenWnd> v = OpenSnapshot(instance, group, wndId);
  if (v.empty()) return -1;
  KR_struOpenWnd* out = new KR_struOpenWnd[v.size()];
  for (size_t i = 0; i < v.size(); ++i) {
    out[i].wnd = v[i].wnd;
    out[i].instance = v[i].instance;
    out[i].reg = v[i].reg;
  }
  list = out;
  count = (int)v.size();
  return 0;
}

int KR_GetWnd(__int64 instance, int group, int wndId, CObject*& wnd) {
  wnd = nullptr;
  if (group == 0 || wndId == 0) return -1;
  std::vector<OpenWnd> v = OpenSnapshot(instance, group, wndId);
  if (v.empty()) return -1;
  wnd = v.front().wnd;
  return 0;
}

int KR_ActivaWnd(__int64 instance, int group, int wndId, RECT rc) {
  if (group == 0 || wndId == 0) return -1;
  KR_struRegitWnd reg;
  if (!FindRegistration(group, wndId, &reg)) {
    KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogError, "窗口未注册:%d,%d", group, wndId);
    return -2;
  }
  if (instance < -1) return -3;
  std::vector<OpenWnd> v = OpenSnapshot(instance, group, wndId);
  if (!v.empty()) {
    // Picked again: forward where the trader left it. The rectangle places a window only when it opens; a
    // caller's rule (a centred window, a window at the point of a double click) does not move one that the
    // trader has put somewhere since. A pick starts a new order: the focus goes where the window's own rule puts
    // it, else to its first field with the text selected, as when it opened.
    // A window with its box open gives the box the keys; the pick's focus waits until the box is answered.
    BringForward(v.front().hwnd);
    AfxPickAgain(v.front().hwnd);
    return 0;
  }
  return CreateWindowOf(reg, instance == -1 ? 0 : instance, rc);
}

int KR_OnExitWindow(HWND wnd) {
  if (!wnd) return -1;
  std::lock_guard<std::mutex> g(Hub().lock);
  auto& v = Hub().open;
  size_t before = v.size();
  v.erase(std::remove_if(v.begin(), v.end(), [wnd](const OpenWnd& w) { return w.hwnd == wnd; }), v.end());
  return v.size() == before ? -1 : 0;
}

int KR_OnWindowInstance(HWND wnd, __int64 instance) {
  if (!wnd || instance < 1) return -1;
  std::lock_guard<std::mutex> g(Hub().lock);
  PruneLocked();
  auto& v = Hub().open;
  auto self = std::find_if(v.begin(), v.end(), [wnd](const OpenWnd& w) { return w.hwnd == wnd; });
  if (self == v.end()) return -1;
  for (const OpenWnd& w : v)
    if (w.hwnd != wnd && w.reg.group == self->reg.group && w.reg.wndId == self->reg.wndId && w.instance == instance)
      return -1;
  self->instance = instance;
  return 0;
}

// ---- exit ---------------------------------------------------------------------------------

int KR_BeforExitSystem() {
  for (const Plugin& p : PluginSnapshot()) {
    if (!p.beforExit) continue;
    if (CallEntry(p.beforExit, p.name, KR_ENTRY_BEFOREXIT) != 0) {
      KR_AddLogInfo(KR_HUB_LOG_MODULE, kLogInfo, "插件%s拒绝退出", p.name.c_str());
      return -1;
    }
  }
  return 0;
}

int KR_ExitSystem() {
  Broadcast(WM_KR_WNDEXIT, 0, 1, false);  // save, then close
  for (const Plugin& p : PluginSnapshot())
    if (p.exit) CallEntry(p.exit, p.name, KR_ENTRY_EXIT);
  std::vector<OpenWnd> v = OpenSnapshot(-1, 0, 0);
  {
    std::lock_guard<std::mutex> g(Hub().lock);
    Hub().open.clear();
  }
  for (const OpenWnd& w : v)
    if (Alive(w)) w.wnd->DestroyWindow();  // a modeless dialog deletes itself
  return 0;
}

// ---- folders, theme, account --------------------------------------------------------------

int KR_OnGetConfigPath(CString& folder) { return AnswerFolder(ConfigFolder(), folder); }

int KR_OnGetDataFilePath(CString& folder) { return AnswerFolder(KrPathJoin(HomeFolder(), "Data"), folder); }

int KR_OnGetThemeFilePath(CString& folder) {
  int theme;
  {
    std::lock_guard<std::mutex> g(Hub().lock);
    theme = Hub().theme;
  }
  return AnswerFolder(KrPathJoin(ConfigFolder(), "Skin", std::to_string(theme)), folder);
}

int KR_OnSetThemeFilePath(int theme) {
  if (theme != 100 && theme != 101) return -1;
  std::lock_guard<std::mutex> g(Hub().lock);
  Hub().theme = theme;
  return 0;
}

int KR_OnSetLoginAccInfo(const char* account) {
  if (!account) return -1;
  std::string a(account, strnlen(account, kMaxAccount));
  std::lock_guard<std::mutex> g(Hub().lock);
  Hub().account = a;
  Hub().hasAccount = true;
  return 0;
}

int KR_OnGetLoginAccInfo(CString& account) {
  std::lock_guard<std::mutex> g(Hub().lock);
  account = Hub().account.c_str();
  return Hub().hasAccount ? 0 : -1;
}

// ---- broadcasts ---------------------------------------------------------------------------

int KR_OnUpdateMarket(int kind) {
  Broadcast(WM_KR_MARKETUPDATED, (WPARAM)kind, 0, true);
  return 0;
}

int KR_OnUpdateTradeSet() {
  Broadcast(WM_KR_SETTINGCHANGED, 0, 0, false);
  return 0;
}

int KR_OnUpdateTradePassWord() {
  Broadcast(WM_KR_TRADEPASSWORD, 0, 0, true);
  return 0;
}

// ---- host calls ---------------------------------------------------------------------------

int KR_SetHubHomeFolder(const char* folder) {
  std::lock_guard<std::mutex> g(Hub().lock);
  Hub().home = folder ? KrPathTrimTail(folder) : std::string();
  return 0;
}

int KR_ResetHub() {
  std::vector<OpenWnd> v = OpenSnapshot(-1, 0, 0);
  std::vector<Plugin> plugins;
  {
    std::lock_guard<std::mutex> g(Hub().lock);
    Hub().open.clear();
    plugins.swap(Hub().plugins);
    Hub().regs.clear();
    Hub().loaded = false;
    Hub().theme = 100;
    Hub().hasAccount = false;
    Hub().account.clear();
  }
  for (const OpenWnd& w : v)
    if (Alive(w)) w.wnd->DestroyWindow();
  for (auto it = plugins.rbegin(); it != plugins.rend(); ++it) {
    AfxTermModule(it->module);
    FreeLibrary(it->module);
  }
  return 0;
}
