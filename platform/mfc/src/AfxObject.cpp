// CObject, run-time classes, exceptions, command targets and the synchronisation classes.
#include "KrAfxCore.h"

#include <stdio.h>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Run-time classes
// ---------------------------------------------------------------------------------------------
namespace {
// Keeps a registry of run-time class records, filled by AFX_CLASSINIT objects as they are
// constructed, and answers class questions by following base links. Exceptions are thrown as
// pointers to heap objects, so whoever catches one ends it with Delete. Command targets search a
// chain of message maps and call the handler found. The synchronisation classes wrap Win32
// objects, and CSingleLock gives its lock back when it goes out of scope.
std::mutex& ClassLock() {
    static std::mutex m;
    return m;
}
// The list is made on first use because AFX_CLASSINIT objects in other source files may register
// before this file's statics are built. ClassLock must be held while it is read or changed.
std::vector<CRuntimeClass*>& ClassList() {
    static std::vector<CRuntimeClass*> v;
    return v;
}
}  // namespace

CRuntimeClass* CRuntimeClass::GetBaseClass() const {
    // A direct base pointer wins; otherwise the base is asked for through the function, and null
    // from both means the top of the chain.
    if (m_pBaseClass) return m_pBaseClass;
    return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr;
}

CObject* CRuntimeClass::CreateObject() {
    if (!m_pfnCreateObject) return nullptr;
    // Running out of memory or a CException in the factory becomes a null result; other exceptions
    // pass through to the caller.
    try {
        return m_pfnCreateObject();
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass) return FALSE;
    // The walk starts at the record itself, so a class counts as derived from itself.
    for (const CRuntimeClass* p = this; p; p = p->GetBaseClass()) {
        if (p == pBaseClass) return TRUE;
        // A class seen through two modules' copies of a record still matches by name.
        if (p->m_lpszClassName && pBaseClass->m_lpszClassName && p->m_nObjectSize == pBaseClass->m_nObjectSize &&
            strcmp(p->m_lpszClassName, pBaseClass->m_lpszClassName) == 0)
            return TRUE;
        // A record that names itself as its base would keep the loop running forever.
        if (p->GetBaseClass() == p) break;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    std::lock_guard<std::mutex> g(ClassLock());
    // The record registered first wins when two modules use the same name. The returned pointer is
    // good only while the module holding the record stays loaded.
    for (CRuntimeClass* p : ClassList())
        if (strcmp(p->m_lpszClassName, lpszClassName) == 0) return p;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
    std::lock_guard<std::mutex> g(ClassLock());
    // Only the pointer is stored, so the record must stay in memory until its module is
    // unregistered.
    ClassList().push_back(pNewClass);
}

void AfxUnregisterClassesOfModule(HMODULE hModule) {
    std::lock_guard<std::mutex> g(ClassLock());
    auto& v = ClassList();
    // After an erase the next record has moved into position i, so the index advances only when
    // nothing was removed.
    for (size_t i = 0; i < v.size();) {
        HMODULE owner = nullptr;
        // The record's own address tells which module it lives in, so this must run while that
        // module is still loaded. The unchanged-refcount flag keeps the query from holding the DLL
        // in memory.
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(v[i]), &owner);
        if (owner == hModule)
            v.erase(v.begin() + (ptrdiff_t)i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// CObject
// ---------------------------------------------------------------------------------------------
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);
CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
CObject::~CObject() {}
BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
void CObject::Serialize(CArchive&) {}

// ---------------------------------------------------------------------------------------------
// Exceptions
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

void CException::Delete() {
    // An exception object not made with new must have m_bAutoDelete cleared, or this would delete
    // memory that is not on the heap.
    if (m_bAutoDelete) delete this;
}

static BOOL CopyMessage(LPCSTR text, LPSTR out, UINT nMax) {
    if (!out || nMax == 0) return FALSE;
    // Text too long for the buffer is cut and still terminated: with nMax 4, "abcdef" becomes
    // "abc".
    lstrcpynA(out, text, (int)nMax);
    return TRUE;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    if (lpszError && nMaxError) *lpszError = 0;
    // The base class has no text to give. FALSE with an emptied buffer is what makes
    // AfxGuardMessageStep show the class name instead.
    return FALSE;
}
BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    return CopyMessage("内存不足。", lpszError, nMaxError);
}
BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    return CopyMessage("找不到所需的资源。", lpszError, nMaxError);
}
BOOL COleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || !nMaxError) return FALSE;
    // System messages may contain insert marks such as %1; without arguments to fill them they
    // have to be ignored.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, (DWORD)m_sc, 0,
                             lpszError, nMaxError, nullptr);
    // A code the system has no text for is shown as a number, so 0x80004005 would print as those
    // eight hex digits.
    if (n == 0) _snprintf(lpszError, nMaxError, "错误 0x%08lX", (unsigned long)m_sc);
    // _snprintf writes no terminator when the text fills the buffer, so the last byte is set in
    // any case.
    lpszError[nMaxError - 1] = 0;
    return TRUE;
}

CFileException::CFileException(int cause, LONG lOsError) : m_cause(cause), m_lOsError(lOsError) {
    m_strFileName[0] = 0;
}
BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || !nMaxError) return FALSE;
    _snprintf(lpszError, nMaxError, "文件 %s 操作失败 (原因 %d, 系统错误 %ld)。", m_strFileName, m_cause,
              (long)m_lOsError);
    lpszError[nMaxError - 1] = 0;
    return TRUE;
}
// Several system errors share one cause, and an error not listed becomes genericException; callers
// who need the exact error read m_lOsError.
int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
        case NO_ERROR: return none;
        case ERROR_FILE_NOT_FOUND: return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return badPath;
        case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED: return accessDenied;
        case ERROR_INVALID_HANDLE: return invalidFile;
        case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK: return badSeek;
        case ERROR_SHARING_VIOLATION: return sharingViolation;
        case ERROR_LOCK_VIOLATION: return lockViolation;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL: return diskFull;
        case ERROR_HANDLE_EOF: return endOfFile;
        default: return genericException;
    }
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowOleException(HRESULT sc) { throw new COleException(sc); }
void AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName) {
    CFileException* e = new CFileException(cause, lOsError);
    // The name is copied into the exception, cut to MAX_PATH - 1 characters, so the caller's
    // string need not outlive the throw.
    if (lpszFileName) lstrcpynA(e->m_strFileName, lpszFileName, MAX_PATH);
    throw e;
}
void AfxThrowArchiveException(int cause) { throw new CArchiveException(cause); }

// ---------------------------------------------------------------------------------------------
// Command targets
// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() {}
CCmdTarget::~CCmdTarget() {}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The entry with a null handler ends the search of a map, and the null base function below
    // ends the chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID) {
    // The search goes from the given map towards its bases, so an entry of a derived class hides a
    // matching one of its base.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->pfn; ++e) {
            UINT msg = e->pnRegMsg ? *e->pnRegMsg : e->nMessage;
            // A registered message's number is read through a pointer at run time; while it is
            // still 0 the entry must not match, or it would catch message 0.
            if (msg != nMessage || (e->pnRegMsg && msg == 0)) continue;
            // Registered messages match by number alone; notification code and id are not
            // compared.
            if (e->pnRegMsg) return e;
            // An entry covers a range of ids: with nID 100 and nLastID 110, id 105 matches,
            // provided the code is equal.
            if (e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
        }
        if (pMap->pfnGetBaseMap && pMap->pfnGetBaseMap() == pMap) break;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    (void)pHandlerInfo;
    // Commands and control notifications arrive as WM_COMMAND entries; WM_NOTIFY ones are
    // routed by CWnd::OnNotify.
    UINT msg = WM_COMMAND;
    UINT code = (UINT)nCode;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), msg, code, nID);
    if (!e) return FALSE;
    // The call starts out as handled, and OnCmdMsg returns the flag as it stands after the
    // handler, so a handler can turn the command down by clearing it.
    AFX_MSGCALL call{msg, 0, 0, nID, code, pExtra, 0, TRUE};
    e->pfn(this, call);
    return call.bHandled;
}

// ---------------------------------------------------------------------------------------------
// Synchronisation
// ---------------------------------------------------------------------------------------------
CSyncObject::~CSyncObject() {
    if (m_hObject) CloseHandle(m_hObject);
}
// A timeout or a failed wait gives FALSE, and the caller then must not unlock.
BOOL CSyncObject::Lock(DWORD dwTimeout) { return WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0; }

CCriticalSection::CCriticalSection() {
    if (!InitializeCriticalSectionAndSpinCount(&m_sect, 0)) AfxThrowMemoryException();
}
CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) {
    // For an event bInitiallyOwn is the starting state: TRUE creates it already signalled.
    m_hObject = CreateEventA(lpsa, bManualReset, bInitiallyOwn, lpszName);
    if (!m_hObject) AfxThrowResourceException();
}
CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) {
    m_hObject = CreateMutexA(lpsa, bInitiallyOwn, lpszName);
    if (!m_hObject) AfxThrowResourceException();
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock) : m_pObject(pObject) {
    if (bInitialLock) Lock();
}
CSingleLock::~CSingleLock() { Unlock(); }
BOOL CSingleLock::Lock(DWORD dwTimeOut) {
    // A second Lock on the same object takes nothing more, so a single Unlock is enough to release
    // it.
    if (m_bAcquired) return TRUE;
    // A critical section has no timed wait, so dwTimeOut is not passed on for one.
    CCriticalSection* cs = dynamic_cast<CCriticalSection*>(m_pObject);
    m_bAcquired = cs ? cs->Lock() : m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}
BOOL CSingleLock::Unlock() {
    // A failed release keeps m_bAcquired set and returns FALSE. With nothing held the result is
    // TRUE, so the destructor may call this after an explicit Unlock.
    if (m_bAcquired) m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
