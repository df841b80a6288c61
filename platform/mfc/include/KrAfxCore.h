// KrAfxCore.h - the non-window half of our MFC-like class library (KRAfx).
//
// How a module uses it
//   Every DLL and the program that uses these classes links both parts:
//       target_link_libraries(<target> PRIVATE KRAfx KRAfxModule)
//   KRAfx is the one shared DLL holding all classes and process-wide state; KRAfxModule is a
//   tiny static library that gives each module its own module state (instance handle,
//   resource handle, the module's CWinApp) through AfxGetStaticModuleState(), the DLL entry
//   glue and the program's WinMain.
//
//   An exported function of a DLL that loads resources or reads its application object starts
//   with   AFX_MANAGE_STATE(AfxGetStaticModuleState());
//
// Start and end of a DLL's application object
//   Nothing runs under the loader lock. A DLL's CWinApp::InitInstance runs on the first
//   AFX_MANAGE_STATE scope that enters the module, or from AfxInitModule()/
//   AfxInitPendingModules() (the program's WinMain calls the latter before its own
//   InitInstance; a hub that loads a plug-in calls AfxInitModule(hModule)). ExitInstance runs
//   from AfxTermModules()/AfxTermModule(), which the program's WinMain calls on its way out;
//   never from DLL_PROCESS_DETACH.
//
// Strings are GBK (code page 936). CString holds one pointer, like the classic layout, but pass
// it to printf-style functions as (LPCTSTR)s, never as a bare object.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
// winsock2.h first, so the full windows.h below does not pull in the old winsock.h.
#include <winsock2.h>
#include <windows.h>
#include <tchar.h>
#include <stdarg.h>
#include <string.h>
#include <new>
#include <vector>
#include <utility>

#include "KrExport.h"

#ifdef KRAFX_BUILD
#define KRAFX_API KR_DLL_EXPORT
#else
#define KRAFX_API KR_DLL_IMPORT
#endif

#if defined(__GNUC__)
#define KRAFX_PRINTF(f, a) __attribute__((format(ms_printf, f, a)))
#else
#define KRAFX_PRINTF(f, a)
#endif

#ifndef afx_msg
#define afx_msg
#endif

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CObject;
class CArchive;
class CWnd;
class CWinApp;
class CWinThread;
class CCmdTarget;
class CString;

struct __POSITION {};
typedef __POSITION* POSITION;

// ---------------------------------------------------------------------------------------------
// Run-time classes and dynamic creation
// ---------------------------------------------------------------------------------------------
struct KRAFX_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CRuntimeClass* m_pBaseClass;  // filled from m_pfnGetBaseClass on first use when null

    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const;
    // Looks a class up among the classes whose modules declared them with IMPLEMENT_* macros.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);
};

// Registers a run-time class for FromName; used by the IMPLEMENT_* macros.
struct KRAFX_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};
KRAFX_API void AfxUnregisterClassesOfModule(HMODULE hModule);

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                     \
public:                                                                 \
    static CRuntimeClass class##class_name;                             \
    static CRuntimeClass* _GetBaseClass();                              \
    static CRuntimeClass* GetThisClass();                               \
    virtual CRuntimeClass* GetRuntimeClass() const;

#define DECLARE_DYNCREATE(class_name)                                   \
    DECLARE_DYNAMIC(class_name)                                         \
    static CObject* CreateObject();

#define _KR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                     \
    CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }   \
    CRuntimeClass class_name::class##class_name = {                                       \
        #class_name, (int)sizeof(class class_name), 0xFFFF, pfnNew,                       \
        &class_name::_GetBaseClass, nullptr};                                             \
    static AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);              \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }  \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    _KR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                      \
    CObject* class_name::CreateObject() { return new class_name; }            \
    _KR_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

class KRAFX_API CObject {
public:
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    virtual void Serialize(CArchive& ar);
    virtual BOOL IsSerializable() const { return FALSE; }

protected:
    CObject() {}
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define DYNAMIC_DOWNCAST(class_name, object) \
    ((object) != nullptr && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)

// ---------------------------------------------------------------------------------------------
// Exceptions (thrown as pointers, caught as CException*, released with Delete()).
// None may leave the library that throws it.
// ---------------------------------------------------------------------------------------------
class KRAFX_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    void Delete();
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
    BOOL m_bAutoDelete;
};

class KRAFX_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class KRAFX_API CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
};

class KRAFX_API CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

// An exception carrying an HRESULT (a Win32 error is passed as HRESULT_FROM_WIN32).
class KRAFX_API COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(HRESULT sc = E_FAIL) : m_sc(sc) {}
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
    HRESULT m_sc;
};

class KRAFX_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum { none = 0, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
           invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
           lockViolation, diskFull, endOfFile };
    CFileException(int cause = none, LONG lOsError = -1);
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;
    static int OsErrorToException(LONG lOsError);
    int m_cause;
    LONG m_lOsError;
    char m_strFileName[MAX_PATH];
};

class KRAFX_API CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none = 0, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none) : m_cause(cause) {}
    int m_cause;
};

[[noreturn]] KRAFX_API void AfxThrowMemoryException();
[[noreturn]] KRAFX_API void AfxThrowResourceException();
[[noreturn]] KRAFX_API void AfxThrowUserException();
[[noreturn]] KRAFX_API void AfxThrowOleException(HRESULT sc);
[[noreturn]] KRAFX_API void AfxThrowFileException(int cause, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);
[[noreturn]] KRAFX_API void AfxThrowArchiveException(int cause);

// ---------------------------------------------------------------------------------------------
// CString: a GBK (MBCS) string. Byte indexes; case changes and searches skip double-byte
// characters so their trail bytes (0x40-0x7E included) are never altered or matched.
// ---------------------------------------------------------------------------------------------
// TRUE when c can start a two-byte GBK character.
inline bool AfxIsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

class KRAFX_API CString {
public:
    CString();
    CString(const CString& s);
    CString(CString&& s) noexcept;
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    CString(char ch, int nRepeat = 1);
    CString(LPCWSTR pwsz);  // converted from UTF-16 to the ANSI code page
    ~CString();

    CString& operator=(const CString& s);
    CString& operator=(CString&& s) noexcept;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);
    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    int GetLength() const;
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    char operator[](int nIndex) const { return GetAt(nIndex); }
    operator LPCSTR() const { return m_pszData; }
    LPCSTR GetString() const { return m_pszData; }

    // Writable buffer of at least nMinBufLength characters plus the terminator.
    LPSTR GetBuffer(int nMinBufLength = 0);
    LPSTR GetBufferSetLength(int nNewLength);
    // nNewLength < 0: the length is taken up to the first 0 byte.
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() {}
    void Preallocate(int nLength);

    void Format(LPCSTR pszFormat, ...) KRAFX_PRINTF(2, 3);
    void AppendFormat(LPCSTR pszFormat, ...) KRAFX_PRINTF(2, 3);
    void FormatV(LPCSTR pszFormat, va_list args);
    void AppendFormatV(LPCSTR pszFormat, va_list args);
    void Append(LPCSTR psz, int nLength);
    void AppendChar(char ch) { *this += ch; }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;  // ASCII letters fold; double-byte characters compare as bytes
    int Collate(LPCSTR psz) const;

    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;
    CString Tokenize(LPCSTR pszTokens, int& iStart) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);

    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    // Loads string table entry nID from the current resource handle (then the program).
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

private:
    void Assign(LPCSTR pch, int nLength);
    void Reserve(int nCapacity);  // keeps content
    void SetLength(int nLength);
    LPSTR m_pszData;  // points at the characters; the length and capacity sit before them
};
static_assert(sizeof(CString) == sizeof(void*), "CString holds one pointer");

KRAFX_API CString operator+(const CString& a, const CString& b);
KRAFX_API CString operator+(const CString& a, LPCSTR b);
KRAFX_API CString operator+(LPCSTR a, const CString& b);
KRAFX_API CString operator+(const CString& a, char b);
KRAFX_API CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

// Byte-wise ordering for std::map / std::set keys (ascending byte order, GBK as stored).
struct CStringByteLess {
    bool operator()(const CString& a, const CString& b) const { return strcmp(a, b) < 0; }
};

// ---------------------------------------------------------------------------------------------
// Collections
// ---------------------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() {}
    INT_PTR GetSize() const { return (INT_PTR)m_data.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_data.size(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        (void)nGrowBy;
        if (nNewSize < 0) AfxThrowMemoryException();
        m_data.resize((size_t)nNewSize);
    }
    void RemoveAll() { m_data.clear(); }
    void FreeExtra() { m_data.shrink_to_fit(); }
    const TYPE& GetAt(INT_PTR i) const { return m_data.at((size_t)i); }
    TYPE& GetAt(INT_PTR i) { return m_data.at((size_t)i); }
    TYPE& ElementAt(INT_PTR i) { return m_data.at((size_t)i); }
    void SetAt(INT_PTR i, ARG_TYPE e) { m_data.at((size_t)i) = e; }
    void SetAtGrow(INT_PTR i, ARG_TYPE e) {
        if (i >= GetSize()) m_data.resize((size_t)i + 1);
        m_data[(size_t)i] = e;
    }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    INT_PTR Add(ARG_TYPE e) { m_data.push_back(e); return GetSize() - 1; }
    INT_PTR Append(const CArray& src) { INT_PTR n = GetSize(); m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end()); return n; }
    void Copy(const CArray& src) { m_data = src.m_data; }
    void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR nCount = 1) {
        if (i < 0) AfxThrowMemoryException();
        if (i > GetSize()) m_data.resize((size_t)i);
        m_data.insert(m_data.begin() + i, (size_t)nCount, TYPE(e));
    }
    void RemoveAt(INT_PTR i, INT_PTR nCount = 1) {
        if (i < 0 || nCount < 0 || i + nCount > GetSize()) return;
        m_data.erase(m_data.begin() + i, m_data.begin() + i + nCount);
    }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }

protected:
    std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, const CString&> {
public:
    INT_PTR Add(LPCSTR psz) { return CArray::Add(CString(psz)); }
    INT_PTR Add(const CString& s) { return CArray::Add(s); }
};
class CPtrArray : public CArray<void*, void*> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// A doubly linked list addressed by POSITION. nBlockSize is kept for the classic signature.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CList() override { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }

    POSITION AddHead(ARG_TYPE e) {
        CNode* p = new CNode{m_pHead, nullptr, e};
        if (m_pHead) m_pHead->pPrev = p; else m_pTail = p;
        m_pHead = p;
        ++m_nCount;
        return (POSITION)p;
    }
    POSITION AddTail(ARG_TYPE e) {
        CNode* p = new CNode{nullptr, m_pTail, e};
        if (m_pTail) m_pTail->pNext = p; else m_pHead = p;
        m_pTail = p;
        ++m_nCount;
        return (POSITION)p;
    }
    TYPE RemoveHead() {
        CNode* p = m_pHead;
        TYPE v = p->data;
        RemoveAt((POSITION)p);
        return v;
    }
    TYPE RemoveTail() {
        CNode* p = m_pTail;
        TYPE v = p->data;
        RemoveAt((POSITION)p);
        return v;
    }
    void RemoveAt(POSITION pos) {
        CNode* p = (CNode*)pos;
        if (!p) return;
        if (p->pPrev) p->pPrev->pNext = p->pNext; else m_pHead = p->pNext;
        if (p->pNext) p->pNext->pPrev = p->pPrev; else m_pTail = p->pPrev;
        delete p;
        --m_nCount;
    }
    void RemoveAll() {
        while (m_pHead) {
            CNode* n = m_pHead->pNext;
            delete m_pHead;
            m_pHead = n;
        }
        m_pTail = nullptr;
        m_nCount = 0;
    }
    POSITION GetHeadPosition() const { return (POSITION)m_pHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pTail; }
    TYPE& GetNext(POSITION& pos) { CNode* p = (CNode*)pos; pos = (POSITION)p->pNext; return p->data; }
    const TYPE& GetNext(POSITION& pos) const { CNode* p = (CNode*)pos; pos = (POSITION)p->pNext; return p->data; }
    TYPE& GetPrev(POSITION& pos) { CNode* p = (CNode*)pos; pos = (POSITION)p->pPrev; return p->data; }
    TYPE& GetAt(POSITION pos) { return ((CNode*)pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return ((CNode*)pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE e) { ((CNode*)pos)->data = e; }
    POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
        CNode* at = (CNode*)pos;
        if (!at) return AddHead(e);
        CNode* p = new CNode{at, at->pPrev, e};
        if (at->pPrev) at->pPrev->pNext = p; else m_pHead = p;
        at->pPrev = p;
        ++m_nCount;
        return (POSITION)p;
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
        CNode* at = (CNode*)pos;
        if (!at) return AddTail(e);
        CNode* p = new CNode{at->pNext, at, e};
        if (at->pNext) at->pNext->pPrev = p; else m_pTail = p;
        at->pNext = p;
        ++m_nCount;
        return (POSITION)p;
    }
    POSITION Find(ARG_TYPE e, POSITION startAfter = nullptr) const {
        CNode* p = startAfter ? ((CNode*)startAfter)->pNext : m_pHead;
        for (; p; p = p->pNext)
            if (p->data == e) return (POSITION)p;
        return nullptr;
    }
    POSITION FindIndex(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        CNode* p = m_pHead;
        while (nIndex--) p = p->pNext;
        return (POSITION)p;
    }

private:
    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
    INT_PTR m_nBlockSize;
};

class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};
class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

// ---------------------------------------------------------------------------------------------
// Synchronisation
// ---------------------------------------------------------------------------------------------
class KRAFX_API CSyncObject : public CObject {
public:
    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    operator HANDLE() const { return m_hObject; }
    ~CSyncObject() override;
    HANDLE m_hObject = nullptr;
};

class KRAFX_API CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock() { ::EnterCriticalSection(&m_sect); return TRUE; }
    BOOL Lock(DWORD) override { return Lock(); }
    BOOL Unlock() override { ::LeaveCriticalSection(&m_sect); return TRUE; }
    operator CRITICAL_SECTION*() { return &m_sect; }
    CRITICAL_SECTION m_sect;
};

class KRAFX_API CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE, LPCSTR lpszName = nullptr,
                    LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
    BOOL Unlock() override { return TRUE; }
};

class KRAFX_API CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsa = nullptr);
    BOOL Unlock() override { return ::ReleaseMutex(m_hObject); }
};

class KRAFX_API CSingleLock {
public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    BOOL Lock(DWORD dwTimeOut = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------
class KRAFX_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030, shareDenyNone = 0x0040, modeNoInherit = 0x0080,
        modeCreate = 0x1000, modeNoTruncate = 0x2000, typeText = 0x4000, typeBinary = 0x8000,
        osNoBuffer = 0x10000, osWriteThrough = 0x20000, osRandomAccess = 0x40000,
        osSequentialScan = 0x80000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);  // throws CFileException*
    ~CFile() override;

    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);         // throws on a failed read
    virtual void Write(const void* lpBuf, UINT nCount);  // throws on a failed or short write
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();
    virtual void Close();
    virtual void Abort();
    CString GetFilePath() const;
    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile;

protected:
    BOOL m_bCloseOnDelete;
    char m_strFileName[MAX_PATH];
};

// Binary archive over a CFile: integers little-endian, CString as a 32-bit length and bytes.
class KRAFX_API CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* pFile, UINT nMode);
    ~CArchive();
    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(short v);
    CArchive& operator<<(int v);
    CArchive& operator<<(unsigned v);
    CArchive& operator<<(LONG v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(LONGLONG v);
    CArchive& operator<<(ULONGLONG v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(unsigned& v);
    CArchive& operator>>(LONG& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONGLONG& v);
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

private:
    void ReadExact(void* p, UINT n);
    CFile* m_pFile;
    UINT m_nMode;
};

// ---------------------------------------------------------------------------------------------
// Message maps (the dispatch itself lives with CWnd). An entry carries a small call thunk made
// by the ON_* macros, so handler signatures are checked by the compiler.
// ---------------------------------------------------------------------------------------------
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;        // command/notify id
    UINT nCode;      // notification code
    void* pExtra;    // NMHDR* for notifications
    LRESULT lResult; // the handler's answer
    BOOL bHandled;   // thunks of *_EX handlers may clear it
};
typedef void (*AFX_MSGTHUNK)(CCmdTarget* pTarget, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;        // window message, WM_COMMAND, WM_NOTIFY or a reflected form; 0 ends
    UINT nCode;           // control or notification code
    UINT nID;             // first id
    UINT nLastID;         // last id (ranges)
    const UINT* pnRegMsg; // registered message id (ON_REGISTERED_MESSAGE)
    AFX_MSGTHUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;  \
public:                                                \
    static const AFX_MSGMAP* _GetThisMessageMap() { return GetThisMessageMap(); }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                   \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                           \
        typedef theClass ThisClass;                                              \
        typedef baseClass TheBaseClass;                                          \
        (void)sizeof(ThisClass*);                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                        \
            {0, 0, 0, 0, nullptr, nullptr}};                                     \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::_GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                      \
    }

class KRAFX_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;
    // Routes a command or control notification (nCode) with id nID through the message map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
    static const AFX_MSGMAP* _GetThisMessageMap() { return GetThisMessageMap(); }
    // Finds the first entry (derived class first, then each base) that matches.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Command entries: a WM_COMMAND with this code and id reaches the member.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, [](CCmdTarget* p, AFX_MSGCALL&) { static_cast<ThisClass*>(p)->memberFxn(); }},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr, [](CCmdTarget* p, AFX_MSGCALL& c) { static_cast<ThisClass*>(p)->memberFxn(c.nID); }},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, [](CCmdTarget* p, AFX_MSGCALL& c) { c.bHandled = static_cast<ThisClass*>(p)->memberFxn(c.nID); }},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, [](CCmdTarget* p, AFX_MSGCALL&) { static_cast<ThisClass*>(p)->memberFxn(); }},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, [](CCmdTarget* p, AFX_MSGCALL& c) { static_cast<ThisClass*>(p)->memberFxn(c.nID); }},

// ---------------------------------------------------------------------------------------------
// Module state, application object, threads
// ---------------------------------------------------------------------------------------------
struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    LPCSTR m_lpszCurrentAppName;
    CWinApp* m_pCurrentWinApp;
    BOOL m_bDLL;
    volatile LONG m_nInitState;  // 0 waiting for InitInstance, 1 running it, 2 done, 3 ended
    BOOL m_bInitResult;          // what InitInstance returned
    BOOL m_bRegistered;
};

// The state of the module this code is linked into (from KRAfxModule).
AFX_MODULE_STATE* AfxGetStaticModuleState();

KRAFX_API AFX_MODULE_STATE* AfxGetModuleState();     // the thread's current module state
KRAFX_API AFX_MODULE_STATE* AfxGetAppModuleState();  // the program's
KRAFX_API void AfxRegisterModuleState(AFX_MODULE_STATE* pState);
KRAFX_API void AfxUnregisterModuleState(AFX_MODULE_STATE* pState);
KRAFX_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNewState);  // returns the previous
// Runs a DLL module's pending InitInstance (never from DllMain). TRUE when the module is ready.
KRAFX_API BOOL AfxInitModuleState(AFX_MODULE_STATE* pState);
KRAFX_API BOOL AfxInitModule(HMODULE hModule);
KRAFX_API void AfxInitPendingModules();
// Runs ExitInstance of every initialised DLL module, newest first (or of one module).
KRAFX_API void AfxTermModules();
KRAFX_API void AfxTermModule(HMODULE hModule);

class KRAFX_API AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevModuleState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManageStateScope(p)

KRAFX_API CWinApp* AfxGetApp();
KRAFX_API HINSTANCE AfxGetInstanceHandle();
KRAFX_API HINSTANCE AfxGetResourceHandle();
KRAFX_API void AfxSetResourceHandle(HINSTANCE hInstResource);
KRAFX_API CWnd* AfxGetMainWnd();
KRAFX_API LPCSTR AfxGetAppName();

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class KRAFX_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    operator HANDLE() const { return m_hThread; }
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual CWnd* GetMainWnd();

    HANDLE m_hThread;
    DWORD m_nThreadID;
    BOOL m_bAutoDelete;
    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;

    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
    AFX_MODULE_STATE* m_pModuleState;  // the creator's module state, current in the new thread

protected:
    DECLARE_MESSAGE_MAP()
};

// Worker-thread form: the thread runs pfnThreadProc(pParam); with m_bAutoDelete (the default)
// the object deletes itself and closes its handle when the thread ends.
KRAFX_API CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                     int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                     DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
KRAFX_API void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
KRAFX_API CWinThread* AfxGetThread();

class KRAFX_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The inline constructor binds the object to the module it is compiled into.
    explicit CWinApp(LPCSTR lpszAppName = nullptr) : CWinApp(lpszAppName, AfxGetStaticModuleState()) {}
    CWinApp(LPCSTR lpszAppName, AFX_MODULE_STATE* pModuleState);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    virtual BOOL InitApplication();
    CWnd* GetMainWnd() override;

    void SetRegistryKey(LPCSTR lpszRegistryKey);
    // Profile: HKCU\Software\<key>\<app>\<section> when a registry key is set, otherwise the
    // file <program folder>\config\<app>.ini.
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    // *ppData is allocated with new[]; the caller frees it with delete[].
    BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);
    CString GetProfileFilePath() const;

    afx_msg void OnHelp();

    HINSTANCE m_hInstance;
    LPCSTR m_pszAppName;
    LPCSTR m_pszRegistryKey;
    LPCSTR m_pszProfileName;
    LPCSTR m_pszExeName;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;
    AFX_MODULE_STATE* m_pModuleState;

protected:
    DECLARE_MESSAGE_MAP()

private:
    HKEY OpenSectionKey(LPCSTR lpszSection, BOOL bCreate);
    char m_szAppName[MAX_PATH];
    char m_szRegistryKey[MAX_PATH];
    char m_szProfileName[MAX_PATH];
};

// The program's start: registers modules, runs pending DLL initialisation, the application's
// InitInstance and Run (or ExitInstance when InitInstance returns FALSE), then every DLL
// module's ExitInstance. KRAfxModule's WinMain calls it.
KRAFX_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// ---------------------------------------------------------------------------------------------
// Test hooks
// ---------------------------------------------------------------------------------------------
// The clock: ToolBox's (KRComBaseTool_GetLocalTime), so the windows, the data layers and the peer read one
// time. AfxSetClockHook installs ToolBox's clock hook; AfxSetTestNow stands the clock at a time.
typedef void (*AFX_CLOCK_HOOK)(SYSTEMTIME* pNow);
KRAFX_API void AfxSetClockHook(AFX_CLOCK_HOOK pfn);
KRAFX_API void AfxGetLocalTime(SYSTEMTIME* pNow);
// Fixes "now" to *pNow (null: back to the real clock).
KRAFX_API void AfxSetTestNow(const SYSTEMTIME* pNow);

// Sounds and the clipboard go through these so tests can watch them.
typedef BOOL (*AFX_SOUND_HOOK)(LPCSTR lpszSound, DWORD fdwSound);
KRAFX_API void AfxSetSoundHook(AFX_SOUND_HOOK pfn);
KRAFX_API BOOL AfxPlaySound(LPCSTR lpszSound, DWORD fdwSound);
typedef BOOL (*AFX_CLIPBOARD_HOOK)(LPCSTR lpszText);
KRAFX_API void AfxSetClipboardHook(AFX_CLIPBOARD_HOOK pfn);
KRAFX_API BOOL AfxSetClipboardText(HWND hWndOwner, LPCSTR lpszText);
// Opening a document or address with the shell goes through this so tests watch it instead of
// launching anything. The hook answers TRUE when it took the call; the real call answers TRUE when
// the shell started something.
typedef BOOL (*AFX_SHELLOPEN_HOOK)(LPCSTR lpszVerb, LPCSTR lpszFile, int nShowCmd);
KRAFX_API void AfxSetShellOpenHook(AFX_SHELLOPEN_HOOK pfn);
KRAFX_API BOOL AfxShellOpen(HWND hWnd, LPCSTR lpszVerb, LPCSTR lpszFile, int nShowCmd);
