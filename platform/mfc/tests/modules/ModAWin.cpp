// Test module A: its dialog template 100.
#include "TestModules.h"

extern "C" HWND ModA_CreateDialog100(CWnd* pOwner) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog* dlg = new CDialog(100, pOwner);
    if (!dlg->Create(100, pOwner)) {
        delete dlg;
        return nullptr;
    }
    return dlg->GetSafeHwnd();
}

extern "C" INT_PTR ModA_RunDialog100(CWnd* pOwner) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog dlg(100, pOwner);
    return dlg.DoModal();
}
