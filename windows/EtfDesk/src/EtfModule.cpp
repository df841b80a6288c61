// The module's shared state: the main window's handle, the module's own resources, the program
// folder, and the clipboard call of the data facade.
#include "KrEtfDesk.h"

namespace etfdesk {

namespace {
HWND g_mainWnd = nullptr;
}  // namespace

HWND MainWnd() { return g_mainWnd; }
void SetMainWnd(HWND hWnd) { g_mainWnd = hWnd; }

HINSTANCE ResourceModule() {
    HMODULE h = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&ResourceModule), &h);
    return h ? h : ::GetModuleHandleA(nullptr);
}

CString ProgramFolder() {
    char path[MAX_PATH * 2] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, (DWORD)sizeof(path) - 1);
    CString s(path, (int)n);
    int slash = s.ReverseFind('\\');
    return slash >= 0 ? s.Left(slash) : CString();
}

}  // namespace etfdesk

namespace ModuleData {
bool CopyToClipboard(const CString& text) {
    HWND owner = etfdesk::MainWnd();
    return AfxSetClipboardText(owner && ::IsWindow(owner) ? owner : nullptr, text) != FALSE;
}
}  // namespace ModuleData
