// The application, the registered window and the page host.
#include <windows.h>

#include "KrAccountServiceLayers.h"
#include "KrExerciseDesk.h"
#include "KrPath.h"
#include "KrPlugin.h"
#include "KrQuoteStore.h"
#include "KrServerHeld.h"
#include "KrWindowHub.h"

// The application: GDI+ for the images, the kit's account reader and the crash-dump filter.
class CExerciseDeskApp : public CKR_ServicePluginApp {
 public:
  CExerciseDeskApp() : CKR_ServicePluginApp(TRUE) {}
  BOOL InitInstance() override {
    CKR_ServicePluginApp::InitInstance();
    KrServiceAppInit("ExerciseDesk");
    return TRUE;
  }
};

CExerciseDeskApp theApp;

// The module state is switched first, so that MFC calls made from this export use this module's
// state and not the caller's.
KR_PLUGIN_EXPORT int KR_RegistInit() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return KrServiceRegister("ExerciseDesk", (HMODULE)theApp.m_hModule, RUNTIME_CLASS(CKRDialog_CallExercise));
}

// Falls back to def when the configuration folder can't be had, and also when the file or the key
// is missing.
int KrExerciseConfigInt(const char* key, int def) {
  CString folder;
  if (KR_OnGetConfigPath(folder) != 0 || folder.IsEmpty()) return def;
  const std::string path = KrPathJoin(std::string((LPCSTR)folder), "UserConfig.ini");
  return static_cast<int>(::GetPrivateProfileIntA("SYSTEM", key, def, path.c_str()));
}

// ---- the registered window

IMPLEMENT_DYNCREATE(CKRDialog_CallExercise, CKR_ServicePageFrame)

CKRDialog_CallExercise::CKRDialog_CallExercise()
    : CKR_ServicePageFrame(KR_IDD_EXERCISE_WINDOW, AfxGetStaticModuleState(), m_host, KR_ID_EX_HOST) {}

CKRDialog_CallExercise::~CKRDialog_CallExercise() {
  // Runs while m_host is still a complete object; its handle is null if the window was never
  // created.
  if (m_host.m_hWnd) m_host.DestroyWindow();
}

// ---- the page host

namespace {

KrServicePageLook ExercisePageLook() {
  KrServicePageLook look;
  look.stripRepaints = false;
  look.stripFilled = true;
  look.stripFill = RGB(208, 207, 207);
  look.needsStrip = true;
  look.hostStyle = WS_CLIPSIBLINGS;
  look.stripId = KR_ID_EX_STRIP;
  return look;
}

}  // namespace

CKRWnd_ExerciseOperate::CKRWnd_ExerciseOperate() : CKR_ServicePageHost(ExercisePageLook()) {}

// The strip goes here, before the page members it shows are destroyed.
CKRWnd_ExerciseOperate::~CKRWnd_ExerciseOperate() { DestroyStrip(); }

// Reads the setting afresh on each call, with 1 as default. The returned pointers refer to members
// of this host, which keeps ownership.
std::vector<KrServicePage> CKRWnd_ExerciseOperate::Pages() {
  m_nShowAuto = KrExerciseConfigInt("SHOWAUTOEXERCISE", 1);
  std::vector<KrServicePage> pages;
  for (const krexercise::Page& p : krexercise::Pages(m_nShowAuto)) {
    // Any id other than 32001 and 32002 gets the automatic page, so a new page id needs its own
    // branch.
    CWnd* w = p.id == 32001 ? static_cast<CWnd*>(&m_exercise) : p.id == 32002 ? static_cast<CWnd*>(&m_cancel) : &m_auto;
    pages.push_back({w, p.title, static_cast<UINT>(p.id)});
  }
  return pages;
}

// ---- the market servers

bool KrExerciseMarkets::Bind() {
  // Cleared first, so a failed bind leaves no old handle behind.
  option = stock = -1;
  CKRRADorivuServerAccountInfo* entries = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(entries, count, 0) != 0 || !entries || count <= 0) {
    delete[] entries;
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // If several entries share a type, the last one wins.
    if (entries[i].nType == KRRADORIVU_OPTION) option = entries[i].nHandle;
    if (entries[i].nType == KRRADORIVU_STOCK) stock = entries[i].nHandle;
  }
  delete[] entries;
  // Only the option server is required; stock may stay -1.
  return option > 0;
}

// True only if an option server is bound and something changed. With ended false and stock at -1,
// finding stock 7 gives true, while still finding none gives false.
bool KrExerciseMarkets::Renew() {
  if (!KrMarketServersStale(option, stock, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNone)) return false;
  // Must be asked before Bind overwrites the handles it tests.
  const bool ended = KrMarketServersStale(option, stock, &KR_RADorivuGetServerState, KrMarketLookUp::kEndedOrNoOption);
  const int heldStock = stock;
  return Bind() && (ended || stock != heldStock);
}
