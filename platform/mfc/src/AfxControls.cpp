// Control members that need more than one message, the common dialogs, the wait cursor,
// VARIANT helpers and the extended application class.
#include "KrAfx.h"

#include <string.h>

// Fills in the Win32 structures and messages behind the list, tab, tooltip and date controls, runs
// the system file dialogs, and wraps VARIANT values so that a failed copy or type change throws.
// In the file dialog the constructor points an OPENFILENAMEA at buffers the object owns, DoModal
// lets the system write the picked paths into them, and the path getters read the same buffer
// back. Before DoModal those getters therefore give the suggested name, if there was one. The
// context menu manager is created on request and deleted in ExitInstance.
IMPLEMENT_DYNAMIC(CFileDialog, CWnd)

// ---- list, tab, tip, date

int CListCtrl::InsertItem(UINT mask, int i, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
    LVITEMA it = {};
    // The mask tells the control which of the fields below to read; the rest are ignored.
    it.mask = mask;
    it.iItem = i;
    it.pszText = const_cast<LPSTR>(text);
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}

int CListCtrl::GetItemText(int i, int sub, LPSTR buf, int n) const {
    // Through a buffer of our own: some list controls write the whole text whatever the size given.
    if (!buf || n <= 0) return 0;
    CString s = GetItemText(i, sub);
    // At most n - 1 characters are copied, to leave room for the zero: with n = 4, "ABCDEF" comes
    // back as "ABC" and the result is 3.
    int len = s.GetLength() < n - 1 ? s.GetLength() : n - 1;
    memcpy(buf, (LPCSTR)s, len);
    buf[len] = 0;
    return len;
}

LONG CTabCtrl::InsertItem(int i, LPCSTR text, int image) {
    TCITEMA it = {};
    it.mask = TCIF_TEXT | TCIF_IMAGE;
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    return InsertItem(i, &it);
}

namespace {
// The tool as AddTool registered it: by window when there is no id, else by (window, id).
void ToolKey(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) {
    HWND h = AfxHwnd(pWnd);
    ti.cbSize = sizeof(ti);
    // With an id the tool is an area inside pWnd. Without one the tool is pWnd itself, filed under
    // its parent with its own handle as the id; a window without a parent is filed under itself.
    if (nIDTool) {
        ti.hwnd = h;
        ti.uId = nIDTool;
    } else {
        ti.hwnd = ::GetParent(h) ? ::GetParent(h) : h;
        ti.uId = (UINT_PTR)h;
    }
}
}  // namespace

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFOA ti = {};
    ToolKey(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFOA ti = {};
    ToolKey(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& s, CWnd* pWnd, UINT_PTR nIDTool) const {
    TOOLINFOA ti = {};
    ToolKey(ti, pWnd, nIDTool);
    char buf[1024] = {};  // the control copies at most 80 characters without a size, so give room
    ti.lpszText = buf;
    ::SendMessageA(m_hWnd, TTM_GETTEXTA, sizeof(buf), (LPARAM)&ti);
    buf[sizeof(buf) - 1] = 0;
    s = buf;
}

// Addresses the tool by (window, id) directly instead of through ToolKey, so it is meant for tools
// added with an id. r must not be null.
void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT r) {
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = AfxHwnd(pWnd);
    ti.uId = nIDTool;
    ti.rect = *r;
    SendMessage(TTM_NEWTOOLRECTA, 0, (LPARAM)&ti);
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMin, const SYSTEMTIME* pMax) {
    // A null bound leaves its flag out, so the control does not take the zeroed slot for a date.
    SYSTEMTIME st[2] = {};
    DWORD flags = 0;
    if (pMin) st[0] = *pMin, flags |= GDTR_MIN;
    if (pMax) st[1] = *pMax, flags |= GDTR_MAX;
    return (BOOL)SendMessage(DTM_SETRANGE, flags, (LPARAM)st);
}

// ---- file dialogs

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog), m_file(MAX_PATH, 0) {
    memset(&m_ofn, 0, sizeof(m_ofn));
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = AfxHwnd(pParentWnd);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    // Only the pointer is kept here, so the caller's string must last until DoModal returns.
    m_ofn.lpstrDefExt = lpszDefExt;
    if (lpszFileName) {
        size_t n = strlen(lpszFileName);
        // The buffer starts as MAX_PATH (260) zeros, so a name of 259 characters still has its
        // closing zero and one of 260 grows the buffer to 261. lpstrFile is taken after this,
        // because a resize can move the data.
        if (n >= m_file.size()) m_file.resize(n + 1, 0);
        memcpy(m_file.data(), lpszFileName, n);
    }
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = (DWORD)m_file.size();
    if (lpszFilter && *lpszFilter) {
        // "a|b|c|d||" -> "a\0b\0c\0d\0\0": every '|' ends a piece; the list ends with two zeros.
        m_filter.assign(lpszFilter, lpszFilter + strlen(lpszFilter));
        for (char& ch : m_filter)
            if (ch == '|') ch = 0;
        m_filter.push_back(0);
        m_filter.push_back(0);
        m_ofn.lpstrFilter = m_filter.data();
        // Filters are counted from 1, so this selects the first pair.
        m_ofn.nFilterIndex = 1;
    }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    m_title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "打开" : "另存为");
    // Setting null hands back the current answerer, which is put back at once: the pair of calls
    // is a peek.
    AFX_MODAL_ANSWERER answerer = AfxSetModalAnswerer(nullptr);
    AfxSetModalAnswerer(answerer);
    if (answerer) {
        AFX_MODAL_REQUEST req = {AFX_MODAL_DIALOG, m_title, m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "", 0,
                                 this, nullptr};
        INT_PTR result = 0;
        // An answerer that returns false declines, and the system dialog opens as usual. Any
        // answer other than IDOK counts as a cancel.
        if (answerer(&req, &result)) return result == IDOK ? IDOK : IDCANCEL;
    }
    if (!m_ofn.hwndOwner) {
        CWnd* pMain = AfxGetMainWnd();
        m_ofn.hwndOwner = AfxHwnd(pMain);
    }
    // The system calls return FALSE for a cancel and for an error alike, so both reach the caller
    // as IDCANCEL.
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

// A position is a pointer into the file buffer, so it is good only while that buffer is neither
// moved nor rewritten.
POSITION CFileDialog::GetStartPosition() const {
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? (POSITION)m_ofn.lpstrFile : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
    const char* p = (const char*)pos;
    const char* buf = m_ofn.lpstrFile;
    if (!p || !buf) {
        pos = nullptr;
        return CString();
    }
    // One file: the buffer holds its whole path. Several: the folder, then each name, each
    // followed by a zero, and a second zero at the end.
    const char* first = buf + strlen(buf) + 1;
    bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && *first;
    if (!several) {
        pos = nullptr;
        return CString(buf);
    }
    // With "C:\d", "a.txt", "b.txt" in the buffer, the first call skips the folder and returns
    // "C:\d\a.txt", leaving pos at "b.txt". The second returns "C:\d\b.txt" and finds the closing
    // zero, so pos becomes null.
    if (p == buf) p = first;
    CString path(buf);
    // A root folder such as "C:\" already ends in a backslash and must not get a second one.
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\') path += '\\';
    path += p;
    const char* next = p + strlen(p) + 1;
    pos = *next ? (POSITION)next : nullptr;
    return path;
}

CString CFileDialog::GetPathName() const {
    POSITION pos = GetStartPosition();
    return pos ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const {
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    int fwd = path.ReverseFind('/');
    // The later of the two separators counts. With neither, slash is -1 and Mid(0) returns the
    // whole name.
    if (fwd > slash) slash = fwd;
    return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    // The last dot decides: "a.tar.gz" has the extension "gz" here and the title "a.tar" in
    // GetFileTitle.
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
    CString path = GetPathName();
    int slash = path.ReverseFind('\\');
    // The separator itself is left off: "C:\d\a.txt" gives "C:\d".
    return slash < 0 ? CString() : path.Left(slash);
}

// ---- wait cursor

CWaitCursor::CWaitCursor() : m_hPrev(::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT))) {}
// Puts back the cursor found at construction, so nested objects must end in reverse order, as
// locals do.
CWaitCursor::~CWaitCursor() { ::SetCursor(m_hPrev); }
// For use after something else has changed the cursor; m_hPrev stays as it was, so the destructor
// still restores the first one.
void CWaitCursor::Restore() { ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT)); }

// ---- VARIANT

COleVariant::COleVariant(const VARIANT& v) {
    ::VariantInit(this);
    // VariantCopy clears its target first, which is why the VariantInit above has to come before
    // it.
    HRESULT hr = ::VariantCopy(this, const_cast<VARIANT*>(&v));
    if (FAILED(hr)) AfxThrowOleException(hr);
}

COleVariant::COleVariant(int n, VARTYPE t) {
    ::VariantInit(this);
    vt = VT_INT;
    intVal = n;
    // The value is stored as VT_INT first and then converted in place; a type that cannot hold it
    // makes ChangeType throw.
    if (t != VT_INT) ChangeType(t);
}

COleVariant::COleVariant(UINT n, VARTYPE t) {
    ::VariantInit(this);
    vt = VT_UINT;
    uintVal = n;
    if (t != VT_UINT) ChangeType(t);
}

COleVariant::COleVariant(LPCSTR s) {
    ::VariantInit(this);
    // A null string leaves the variant VT_EMPTY, while an empty string becomes a VT_BSTR of length
    // 0.
    if (!s) return;
    int n = ::MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    // The count includes the closing zero: plain "ab" gives n = 3, so 2 characters are allocated.
    // SysAllocStringLen adds room for a zero of its own, so the second conversion may write all 3.
    BSTR b = ::SysAllocStringLen(nullptr, n > 0 ? n - 1 : 0);
    if (!b) AfxThrowMemoryException();
    if (n > 1) ::MultiByteToWideChar(CP_ACP, 0, s, -1, b, n);
    vt = VT_BSTR;
    bstrVal = b;
}

COleVariant& COleVariant::operator=(const VARIANT& v) {
    if (&v != this) {
        HRESULT hr = ::VariantCopy(this, const_cast<VARIANT*>(&v));
        if (FAILED(hr)) AfxThrowOleException(hr);
    }
    return *this;
}

bool COleVariant::operator==(const VARIANT& v) const {
    // Types are compared before values, so a VT_INT 1 and a VT_I4 1 are not equal.
    if (vt != v.vt) return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    // VARCMP_EQ is 1, not S_OK, so the result must be compared with it and not tested with
    // SUCCEEDED.
    case VT_BSTR: return ::VarBstrCmp(bstrVal, v.bstrVal, LOCALE_USER_DEFAULT, 0) == (HRESULT)VARCMP_EQ;
    case VT_R8: return dblVal == v.dblVal;
    case VT_BOOL: return boolVal == v.boolVal;
    // Equality depends on the 64 bits alone, so one signed comparison serves both types.
    case VT_I8:
    case VT_UI8: return llVal == v.llVal;
    default: return ::VarCmp(const_cast<COleVariant*>(this), const_cast<VARIANT*>(&v), LOCALE_USER_DEFAULT, 0) ==
                    (HRESULT)VARCMP_EQ;
    }
}

void COleVariant::ChangeType(VARTYPE t, LPVARIANT pSrc) {
    // Without a source the variant converts itself; with one, it receives the converted value and
    // the source keeps its own.
    if (!pSrc) pSrc = this;
    if (pSrc == this && vt == t) return;
    HRESULT hr = ::VariantChangeType(this, pSrc, 0, t);
    if (FAILED(hr)) AfxThrowOleException(hr);
}

CString COleVariant::ToString() const {
    if (vt == VT_EMPTY || vt == VT_NULL) return CString();
    VARIANT tmp;
    ::VariantInit(&tmp);
    CString out;
    // VARIANT_ALPHABOOL turns a boolean into a word instead of -1 or 0. A value that cannot become
    // text gives an empty string, with no exception.
    if (SUCCEEDED(::VariantChangeType(&tmp, const_cast<COleVariant*>(this), VARIANT_ALPHABOOL, VT_BSTR)) &&
        tmp.bstrVal) {
        int wn = (int)::SysStringLen(tmp.bstrVal);
        // wn leaves out the closing zero, so n does too, and ReleaseBuffer is told the length
        // instead of searching for it.
        int n = ::WideCharToMultiByte(CP_ACP, 0, tmp.bstrVal, wn, nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            ::WideCharToMultiByte(CP_ACP, 0, tmp.bstrVal, wn, out.GetBuffer(n), n, nullptr, nullptr);
            out.ReleaseBuffer(n);
        }
    }
    ::VariantClear(&tmp);
    return out;
}

// ---- application

BOOL CWinAppEx::InitContextMenuManager() {
    // Repeated calls keep the first manager.
    if (!m_pContextMenuManager) m_pContextMenuManager = new CContextMenuManager;
    return TRUE;
}

int CWinAppEx::ExitInstance() {
    delete m_pContextMenuManager;
    m_pContextMenuManager = nullptr;
    return CWinApp::ExitInstance();
}

BOOL AfxOleInit() {
    // A thread already set up as multithreaded makes this fail with RPC_E_CHANGED_MODE, and the
    // function returns FALSE.
    HRESULT hr = ::CoInitialize(nullptr);
    return SUCCEEDED(hr);  // S_FALSE: already started on this thread, which is fine
}
