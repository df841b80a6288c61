// Test module B: its dialog template 100.
#include "TestModules.h"

extern "C" HWND ModB_CreateDialog100(CWnd* pOwner) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog* dlg = new CDialog(100, pOwner);
    if (!dlg->Create(100, pOwner)) {
        delete dlg;
        return nullptr;
    }
    return dlg->GetSafeHwnd();
}
