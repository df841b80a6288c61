// CFile over a Win32 file handle, and CArchive over a CFile.
#include "KrAfxCore.h"

// Wraps a Win32 file handle in CFile and streams typed values through it with CArchive. Open turns
// the open flags into CreateFileA arguments and takes ownership of the new handle, which
// m_bCloseOnDelete records for the destructor. A failed Open reports through its return value and
// optional exception argument, while later failures throw with m_strFileName attached. The archive
// code holds nothing back: its reads and writes go straight to the CFile and move that file's own
// position.
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) { m_strFileName[0] = 0; }
// Borrows the handle: with m_bCloseOnDelete FALSE the destructor leaves it open, though an
// explicit Close or Abort still closes it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) { m_strFileName[0] = 0; }
// Delegating to CFile() first gives Open valid fields to test, and leaves a complete object for
// the destructor if the throw below happens.
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile() {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, lpszFileName);
}
CFile::~CFile() {
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) ::CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) Close();
    m_strFileName[0] = 0;
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
        }
        return FALSE;
    }
    // This copy is cut to MAX_PATH - 1 characters and serves error reports and GetFilePath;
    // CreateFileA gets the caller's full string.
    lstrcpynA(m_strFileName, lpszFileName, MAX_PATH);
    DWORD access = 0;
    // The low two bits hold one access mode, not independent flags, so they are compared as a
    // value; the unassigned fourth value falls back to reading.
    switch (nOpenFlags & 3) {
        case modeRead: access = GENERIC_READ; break;
        case modeWrite: access = GENERIC_WRITE; break;
        case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
        default: access = GENERIC_READ; break;
    }
    DWORD share = 0;
    switch (nOpenFlags & 0x70) {
        case shareCompat:
        case shareExclusive: share = 0; break;
        case shareDenyWrite: share = FILE_SHARE_READ; break;
        case shareDenyRead: share = FILE_SHARE_WRITE; break;
        case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
        default: break;
    }
    DWORD disp;
    // modeNoTruncate counts only together with modeCreate: the pair opens an existing file with
    // its contents kept, while modeCreate alone empties it. Without modeCreate a missing file is
    // an error.
    if (nOpenFlags & modeCreate)
        disp = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        disp = OPEN_EXISTING;
    DWORD attrs = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer) attrs |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough) attrs |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess) attrs |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan) attrs |= FILE_FLAG_SEQUENTIAL_SCAN;
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = ::CreateFileA(lpszFileName, access, share, &sa, disp, attrs, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            // The error code is fetched before any other call can overwrite it, then mapped to a
            // cause.
            pError->m_lOsError = (LONG)GetLastError();
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            lstrcpynA(pError->m_strFileName, lpszFileName, MAX_PATH);
        }
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// A count below nCount is no error; 0 for a nonzero request means the end of the file, which
// CArchive::Read relies on to stop.
UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (nCount == 0) return 0;
    DWORD got = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        AfxThrowFileException(CFileException::OsErrorToException((LONG)GetLastError()), (LONG)GetLastError(),
                              m_strFileName);
    return got;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) return;
    DWORD put = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &put, nullptr))
        AfxThrowFileException(CFileException::OsErrorToException((LONG)GetLastError()), (LONG)GetLastError(),
                              m_strFileName);
    // A write that succeeds but stores fewer bytes is reported as a full disk, so a normal return
    // means that all nCount bytes were accepted.
    if (put < nCount) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    LARGE_INTEGER li, out;
    li.QuadPart = lOff;
    // Any origin other than begin or current is taken as the end of the file.
    DWORD method = nFrom == begin ? FILE_BEGIN : nFrom == current ? FILE_CURRENT : FILE_END;
    if (!::SetFilePointerEx(m_hFile, li, &out, method))
        AfxThrowFileException(CFileException::badSeek, (LONG)GetLastError(), m_strFileName);
    return (ULONGLONG)out.QuadPart;
}

ULONGLONG CFile::GetPosition() const {
    // Moving by zero from the current place reports the position without changing it.
    LARGE_INTEGER zero, out;
    zero.QuadPart = 0;
    if (!::SetFilePointerEx(m_hFile, zero, &out, FILE_CURRENT))
        AfxThrowFileException(CFileException::badSeek, (LONG)GetLastError(), m_strFileName);
    return (ULONGLONG)out.QuadPart;
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
        AfxThrowFileException(CFileException::invalidFile, (LONG)GetLastError(), m_strFileName);
    return (ULONGLONG)size.QuadPart;
}

// SetEndOfFile cuts or extends at the file pointer, so the pointer is moved there and afterwards
// put back, clamped to the new length. From position 100, a new length of 40 leaves it at 40, and
// a new length of 400 returns it to 100.
void CFile::SetLength(ULONGLONG dwNewLen) {
    ULONGLONG pos = GetPosition();
    Seek((LONGLONG)dwNewLen, begin);
    if (!::SetEndOfFile(m_hFile))
        AfxThrowFileException(CFileException::OsErrorToException((LONG)GetLastError()), (LONG)GetLastError(),
                              m_strFileName);
    Seek((LONGLONG)(pos < dwNewLen ? pos : dwNewLen), begin);
}

void CFile::Flush() {
    if (m_hFile != INVALID_HANDLE_VALUE && !::FlushFileBuffers(m_hFile))
        AfxThrowFileException(CFileException::OsErrorToException((LONG)GetLastError()), (LONG)GetLastError(),
                              m_strFileName);
}

void CFile::Close() {
    BOOL bad = FALSE;
    DWORD err = 0;
    if (m_hFile != INVALID_HANDLE_VALUE) {
        bad = !::CloseHandle(m_hFile);
        // Saved at once, because the code is needed after the fields are reset; it has meaning
        // only when bad is set.
        err = GetLastError();
    }
    // Reset before the throw, so that the destructor cannot close the same handle again.
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    if (bad) AfxThrowFileException(CFileException::OsErrorToException((LONG)err), (LONG)err, m_strFileName);
}

// Like Close, but a failure to close is ignored and nothing is thrown.
void CFile::Abort() {
    if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFilePath() const { return CString(m_strFileName); }

// ---------------------------------------------------------------------------------------------
CArchive::CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}
// Leaves the CFile open; closing it is up to the code that supplied it.
CArchive::~CArchive() {}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    if (IsStoring()) AfxThrowArchiveException(CArchiveException::writeOnly);
    UINT total = 0;
    // Repeats after short reads, so a result below nMax means that the file ended.
    while (total < nMax) {
        UINT n = m_pFile->Read(static_cast<BYTE*>(lpBuf) + total, nMax - total);
        if (n == 0) break;
        total += n;
    }
    return total;
}
// On a short read the bytes that did arrive stay in p before the exception is thrown.
void CArchive::ReadExact(void* p, UINT n) {
    if (Read(p, n) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
}
void CArchive::Write(const void* lpBuf, UINT nMax) {
    if (IsLoading()) AfxThrowArchiveException(CArchiveException::readOnly);
    m_pFile->Write(lpBuf, nMax);
}
void CArchive::Flush() {
    if (IsStoring()) m_pFile->Flush();
}
void CArchive::Close() { Flush(); }

// Little-endian on every target this builds for; the bytes are written as they lie in memory.
#define KR_AR_POD(T)                                                   \
    CArchive& CArchive::operator<<(T v) { Write(&v, sizeof(v)); return *this; } \
    CArchive& CArchive::operator>>(T& v) { ReadExact(&v, sizeof(v)); return *this; }
// Values carry no type tag, so they must be read back in the order and with the widths used to
// write them. Changing a type here changes the stored format.
KR_AR_POD(BYTE)
KR_AR_POD(WORD)
KR_AR_POD(short)
KR_AR_POD(int)
KR_AR_POD(unsigned)
KR_AR_POD(LONG)
KR_AR_POD(DWORD)
KR_AR_POD(LONGLONG)
KR_AR_POD(ULONGLONG)
KR_AR_POD(double)
#undef KR_AR_POD

CArchive& CArchive::operator<<(const CString& s) {
    // Stored as an int length followed by the characters without a terminator: "abc" takes 4 + 3 =
    // 7 bytes.
    int n = s.GetLength();
    *this << n;
    Write((LPCSTR)s, (UINT)n);
    return *this;
}
CArchive& CArchive::operator>>(CString& s) {
    int n = 0;
    *this >> n;
    // Tested before the cast below, which would turn a negative length into a huge one and report
    // it as endOfFile instead.
    if (n < 0) AfxThrowArchiveException(CArchiveException::badIndex);
    // Never trust a stored length beyond what the file still holds.
    ULONGLONG left = m_pFile->GetLength() - m_pFile->GetPosition();
    // Checked before GetBuffer, so a length of 1000 with 12 bytes left throws without allocating
    // the 1000.
    if ((ULONGLONG)n > left) AfxThrowArchiveException(CArchiveException::endOfFile);
    LPSTR p = s.GetBuffer(n);
    ReadExact(p, (UINT)n);
    s.ReleaseBuffer(n);
    return *this;
}
