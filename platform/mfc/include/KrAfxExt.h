// KrAfxExt.h - common dialogs, the wait cursor, VARIANT helpers and the extended application class.
#pragma once
#include "KrAfxWin.h"

#include <commdlg.h>
#include <oleauto.h>

// ---------------------------------------------------------------------------------------------
// Open and save dialogs
// ---------------------------------------------------------------------------------------------
// lpszFilter: "name|patterns|name|patterns||" (a trailing "|" or "||" may be left out). The modal
// answerer sees it as a dialog whose caption is the title ("打开" or "另存为" when none is set); an
// answered IDOK keeps the file buffer as it stands, so a test puts the chosen name in there first.
class KRAFX_API CFileDialog : public CWnd {
    DECLARE_DYNAMIC(CFileDialog)
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    OPENFILENAMEA m_ofn;
    BOOL m_bOpenFileDialog;

    virtual INT_PTR DoModal();
    CString GetPathName() const;  // the chosen file; with several chosen, the first one
    CString GetFileName() const;  // name with extension
    CString GetFileExt() const;   // extension without the dot
    CString GetFileTitle() const; // name without extension
    CString GetFolderPath() const;
    // Several files (OFN_ALLOWMULTISELECT): the buffer holds the folder and then each name.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;
    // The filter as the system wants it ("name\0patterns\0...\0\0").
    const char* GetFilterBuffer() const { return m_filter.data(); }

private:
    std::vector<char> m_filter;
    std::vector<char> m_file;
    CString m_title;
};

// The hourglass for the life of the object; the previous cursor comes back at the end.
class KRAFX_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();  // shows the hourglass again (after a message box took it away)
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hPrev;
};

// ---------------------------------------------------------------------------------------------
// VARIANT helpers. Texts are GBK in and out; a BSTR holds them as UTF-16.
// ---------------------------------------------------------------------------------------------
class KRAFX_API COleVariant : public tagVARIANT {
public:
    COleVariant() { ::VariantInit(this); }
    COleVariant(const VARIANT& v);
    COleVariant(const COleVariant& v) : COleVariant(static_cast<const VARIANT&>(v)) {}
    COleVariant(double d) { ::VariantInit(this); vt = VT_R8; dblVal = d; }
    COleVariant(LONGLONG n) { ::VariantInit(this); vt = VT_I8; llVal = n; }
    COleVariant(int n, VARTYPE t = VT_INT);
    COleVariant(UINT n, VARTYPE t = VT_UINT);
    COleVariant(bool b) { ::VariantInit(this); vt = VT_BOOL; boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }
    COleVariant(LPCSTR s);
    COleVariant(const CString& s) : COleVariant((LPCSTR)s) {}
    ~COleVariant() { ::VariantClear(this); }
    COleVariant& operator=(const VARIANT& v);
    COleVariant& operator=(const COleVariant& v) { return *this = static_cast<const VARIANT&>(v); }
    COleVariant& operator=(LPCSTR s) { return *this = COleVariant(s); }
    COleVariant& operator=(double d) { return *this = COleVariant(d); }
    bool operator==(const VARIANT& v) const;
    operator LPVARIANT() { return this; }
    operator const VARIANT*() const { return this; }
    void Clear() { ::VariantClear(this); }
    // Converts in place (VariantChangeType); throws COleException when the value does not convert.
    void ChangeType(VARTYPE t, LPVARIANT pSrc = nullptr);
    // The value as GBK text (empty for VT_EMPTY and values that do not convert).
    CString ToString() const;
};

// ---------------------------------------------------------------------------------------------
// The extended application class: the program's own application derives from it.
// ---------------------------------------------------------------------------------------------
class KRAFX_API CContextMenuManager {
public:
    // The program keeps its pop-up menus itself; the manager only answers that it is there.
    BOOL AddMenu(LPCSTR, UINT) { return TRUE; }
};

class KRAFX_API CWinAppEx : public CWinApp {
public:
    explicit CWinAppEx(LPCSTR lpszAppName = nullptr) : CWinApp(lpszAppName) {}
    BOOL InitContextMenuManager();
    CContextMenuManager* GetContextMenuManager() { return m_pContextMenuManager; }
    int ExitInstance() override;

private:
    CContextMenuManager* m_pContextMenuManager = nullptr;
};

// COM for the calling thread (CoInitialize). FALSE when it could not be started.
KRAFX_API BOOL AfxOleInit();
// Controls are plain windows here: nothing to enable.
inline void AfxEnableControlContainer() {}
