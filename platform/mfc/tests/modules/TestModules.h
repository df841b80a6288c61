// Two small DLLs used by the module tests: each has its own application object, string 101
// and dialog template 100; the second derives a class from the first's.
#pragma once
#include "KrAfx.h"

#ifdef KRAFXTESTMODA_BUILD
#define MODA_API __declspec(dllexport)
#else
#define MODA_API __declspec(dllimport)
#endif
#ifdef KRAFXTESTMODB_BUILD
#define MODB_API __declspec(dllexport)
#else
#define MODB_API __declspec(dllimport)
#endif

class MODA_API CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
public:
    virtual int Sides() const { return 0; }
};

class MODB_API CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
public:
    int Sides() const override { return 1; }
};

struct TestModuleInfo {
    int initCount;
    int exitCount;
    BOOL threadJoinedInInit;   // InitInstance started and joined a thread
    HINSTANCE hInstance;
    HINSTANCE resourceInScope;  // AfxGetResourceHandle() inside AFX_MANAGE_STATE
    char text101[64];           // string 101 loaded inside AFX_MANAGE_STATE
};

extern "C" MODA_API void ModA_GetInfo(TestModuleInfo* info);  // enters the module's state
extern "C" MODA_API int ModA_PeekInitCount();                  // does not
extern "C" MODA_API int ModA_ExitCount();
extern "C" MODA_API HWND ModA_CreateDialog100(CWnd* pOwner);
extern "C" MODB_API void ModB_GetInfo(TestModuleInfo* info);
extern "C" MODB_API int ModB_PeekInitCount();
extern "C" MODB_API int ModB_ExitCount();
extern "C" MODB_API HWND ModB_CreateDialog100(CWnd* pOwner);

// A window class with a message map in module A: WM_USER+50 answers 50, WM_USER+51 answers 51.
class MODA_API CModAWnd : public CWnd {
public:
    afx_msg LRESULT OnFifty(WPARAM, LPARAM) { return 50; }
    afx_msg LRESULT OnFiftyOne(WPARAM, LPARAM) { return 51; }
    DECLARE_MESSAGE_MAP()
};
// AfxGetMainWnd() seen from inside module A's state.
extern "C" MODA_API CWnd* ModA_GetMainWnd();
