// CString: one pointer to the characters; a small header before them keeps length and capacity.
#include "KrAfxCore.h"

#include <stdio.h>
#include <stdlib.h>
#include <limits.h>

namespace {

struct StringHeader {
    // Length in bytes, so a double-byte character counts as two. GetLength reads it from here and
    // does not scan for a terminator.
    int nLength;
    int nCapacity;  // characters, without the terminator
};

// A zeroed header followed by one zero byte, so it reads as a string of length 0. Empty strings
// point here without allocating, and the pointer value alone marks them as owning no heap block.
char g_emptyBlock[sizeof(StringHeader) + 1] = {};  // shared, never written

// Valid only for a pointer that sits directly behind a header, as m_pszData does; a pointer into
// the middle of a string gives garbage.
inline StringHeader* HeaderOf(LPSTR p) { return reinterpret_cast<StringHeader*>(p) - 1; }
inline bool IsShared(LPCSTR p) { return p == g_emptyBlock + sizeof(StringHeader); }
inline LPSTR EmptyData() { return g_emptyBlock + sizeof(StringHeader); }

inline int SafeLen(LPCSTR p) { return p ? (int)strlen(p) : 0; }

// Byte offsets of the characters of a GBK string: true at i when i starts a character.
template <class F>
void ForEachChar(LPCSTR s, int n, F f) {
    // f gets the byte offset and the width of each character and returns false to stop. Lead,
    // trail, 'A' gives f(0, 2) and then f(2, 1). A lead byte in the last position has no partner
    // and counts as width 1, so the callback never reaches past n.
    for (int i = 0; i < n;) {
        unsigned char c = (unsigned char)s[i];
        int w = (AfxIsGbkLeadByte(c) && i + 1 < n) ? 2 : 1;
        if (!f(i, w)) return;
        i += w;
    }
}

}  // namespace

CString::CString() : m_pszData(EmptyData()) {}
// m_pszData must hold the shared block before Assign runs, because Assign and Reserve inspect the
// current buffer first.
CString::CString(const CString& s) : m_pszData(EmptyData()) { Assign(s.m_pszData, s.GetLength()); }
// The source goes back to the shared block, so its destructor does not free the buffer taken over
// here.
CString::CString(CString&& s) noexcept : m_pszData(s.m_pszData) { s.m_pszData = EmptyData(); }
CString::CString(LPCSTR psz) : m_pszData(EmptyData()) {
    // A small integer in place of a pointer is a string-table id, as with the classic class.
    if (psz && !HIWORD((ULONG_PTR)psz)) {
        // If the load fails the string simply stays empty.
        LoadString((UINT)LOWORD((ULONG_PTR)psz));
        return;
    }
    Assign(psz, SafeLen(psz));
}
CString::CString(LPCSTR pch, int nLength) : m_pszData(EmptyData()) {
    if (pch && nLength > 0) Assign(pch, nLength);
}
CString::CString(char ch, int nRepeat) : m_pszData(EmptyData()) {
    if (nRepeat > 0) {
        Reserve(nRepeat);
        memset(m_pszData, ch, nRepeat);
        SetLength(nRepeat);
    }
}
CString::CString(LPCWSTR pwsz) : m_pszData(EmptyData()) {
    if (!pwsz || !*pwsz) return;
    // With a length of -1 the returned count includes the terminator: two ASCII characters give 3.
    // Hence n - 1 for capacity and length, while the second call may write all n bytes, since
    // Reserve allocates one more than the capacity. A count of 0 (failure) or 1 (terminator only)
    // leaves the string empty.
    int n = WideCharToMultiByte(CP_ACP, 0, pwsz, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return;
    Reserve(n - 1);
    WideCharToMultiByte(CP_ACP, 0, pwsz, -1, m_pszData, n, nullptr, nullptr);
    SetLength(n - 1);
}
CString::~CString() {
    if (!IsShared(m_pszData)) free(HeaderOf(m_pszData));
}

// Ensures a private, writable buffer for at least nCapacity characters and keeps the contents. On
// the shared block it allocates even for a request of 0, so callers may write to m_pszData
// afterwards. It can move the buffer, which invalidates earlier pointers into it.
void CString::Reserve(int nCapacity) {
    if (nCapacity < 0) AfxThrowMemoryException();
    if (!IsShared(m_pszData) && HeaderOf(m_pszData)->nCapacity >= nCapacity) return;
    int old = GetLength();
    int cap = nCapacity;
    if (!IsShared(m_pszData)) {
        int grown = HeaderOf(m_pszData)->nCapacity;
        // Doubling keeps repeated appends cheap: at capacity 20, a request for 21 gives 40. The
        // test against INT_MAX / 2 keeps the doubling from overflowing int.
        grown = grown > INT_MAX / 2 ? INT_MAX - 16 : grown * 2;
        if (grown > cap) cap = grown;
    }
    if (cap < 15) cap = 15;
    StringHeader* h;
    if (IsShared(m_pszData)) {
        h = static_cast<StringHeader*>(malloc(sizeof(StringHeader) + (size_t)cap + 1));
        if (!h) AfxThrowMemoryException();
        h->nLength = 0;
        // Terminates the new block at once, so it is a valid empty string before anything is
        // copied in.
        reinterpret_cast<LPSTR>(h + 1)[0] = 0;
    } else {
        // The result goes into h first; if realloc fails, m_pszData still owns the old block when
        // the exception leaves.
        h = static_cast<StringHeader*>(realloc(HeaderOf(m_pszData), sizeof(StringHeader) + (size_t)cap + 1));
        if (!h) AfxThrowMemoryException();
    }
    h->nCapacity = cap;
    h->nLength = old;
    m_pszData = reinterpret_cast<LPSTR>(h + 1);
}

// Records the length and writes the terminator together, so the two agree. The caller must have
// reserved at least nLength characters beforehand.
void CString::SetLength(int nLength) {
    if (IsShared(m_pszData)) return;  // only ever 0
    HeaderOf(m_pszData)->nLength = nLength;
    m_pszData[nLength] = 0;
}

void CString::Assign(LPCSTR pch, int nLength) {
    // A zero length keeps the allocated buffer for reuse, unlike Empty, which frees it. A null pch
    // is fine here because it is not read.
    if (nLength <= 0) {
        if (!IsShared(m_pszData)) SetLength(0);
        return;
    }
    // pch may point into our own buffer.
    if (!IsShared(m_pszData) && pch >= m_pszData && pch <= m_pszData + GetLength()) {
        // A piece of this string already fits, so no Reserve is needed, and memmove copes with the
        // overlap. TrimLeft relies on this branch to shift its remainder to the front.
        memmove(m_pszData, pch, (size_t)nLength);
        SetLength(nLength);
        return;
    }
    Reserve(nLength);
    memcpy(m_pszData, pch, (size_t)nLength);
    SetLength(nLength);
}

CString& CString::operator=(const CString& s) {
    if (this != &s) Assign(s.m_pszData, s.GetLength());
    return *this;
}
CString& CString::operator=(CString&& s) noexcept {
    if (this != &s) {
        // The swap hands the old buffer to s, whose destructor will free it.
        std::swap(m_pszData, s.m_pszData);
    }
    return *this;
}
CString& CString::operator=(LPCSTR psz) {
    // A null psz has length 0 and clears the string. Unlike the constructor, this takes no
    // string-table id.
    Assign(psz, SafeLen(psz));
    return *this;
}
CString& CString::operator=(char ch) {
    Assign(&ch, 1);
    return *this;
}

void CString::Append(LPCSTR psz, int nLength) {
    if (!psz || nLength <= 0) return;
    int old = GetLength();
    // Written as a subtraction so that the check itself cannot overflow; old + nLength is then
    // safe to compute.
    if (nLength > INT_MAX - 32 - old) AfxThrowMemoryException();
    if (!IsShared(m_pszData) && psz >= m_pszData && psz <= m_pszData + old) {
        // Reserve below may move the buffer and leave psz dangling, so the piece is copied first.
        // The nested call ends there, because the copy has its own buffer.
        CString copy(psz, nLength);  // appending a piece of ourselves
        Append(copy.m_pszData, nLength);
        return;
    }
    Reserve(old + nLength);
    memcpy(m_pszData + old, psz, (size_t)nLength);
    SetLength(old + nLength);
}
CString& CString::operator+=(const CString& s) {
    if (&s == this) {
        CString copy(s);
        Append(copy, copy.GetLength());
    } else {
        Append(s.m_pszData, s.GetLength());
    }
    return *this;
}
CString& CString::operator+=(LPCSTR psz) {
    Append(psz, SafeLen(psz));
    return *this;
}
CString& CString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

int CString::GetLength() const { return IsShared(m_pszData) ? 0 : HeaderOf(m_pszData)->nLength; }
void CString::Empty() {
    if (!IsShared(m_pszData)) free(HeaderOf(m_pszData));
    m_pszData = EmptyData();
}
char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength()) return 0;
    return m_pszData[nIndex];
}
void CString::SetAt(int nIndex, char ch) {
    if (nIndex < 0 || nIndex >= GetLength()) return;
    m_pszData[nIndex] = ch;
}

// The buffer is private even for an empty string. The stored length does not follow what the
// caller writes, so ReleaseBuffer must be called before other methods rely on it.
LPSTR CString::GetBuffer(int nMinBufLength) {
    int n = GetLength();
    Reserve(nMinBufLength > n ? nMinBufLength : n);
    return m_pszData;
}
LPSTR CString::GetBufferSetLength(int nNewLength) {
    if (nNewLength < 0) nNewLength = 0;
    Reserve(nNewLength);
    if (!IsShared(m_pszData)) {
        int old = GetLength();
        // Zeroes the newly exposed bytes, so that a longer length does not reveal uninitialized
        // memory.
        if (nNewLength > old) memset(m_pszData + old, 0, (size_t)(nNewLength - old));
        SetLength(nNewLength);
    }
    return m_pszData;
}
void CString::ReleaseBuffer(int nNewLength) {
    if (IsShared(m_pszData)) return;
    int cap = HeaderOf(m_pszData)->nCapacity;
    // A negative length means measure up to the first zero byte. The search stops at the capacity
    // in case the caller left no terminator, and the clamp below keeps SetLength's terminator
    // inside the block.
    if (nNewLength < 0) nNewLength = (int)strnlen(m_pszData, (size_t)cap);
    if (nNewLength > cap) nNewLength = cap;
    SetLength(nNewLength);
}
void CString::Preallocate(int nLength) { Reserve(nLength); }

void CString::FormatV(LPCSTR pszFormat, va_list args) {
    // Frees the buffer before the arguments are read, so args must not refer to this string's own
    // characters; Format avoids that with a temporary.
    Empty();
    AppendFormatV(pszFormat, args);
}
void CString::AppendFormatV(LPCSTR pszFormat, va_list args) {
    if (!pszFormat) return;
    // The runtime's own printf family reads %I64d, %I64u and the rest of its formats.
    va_list probe;
    // Measuring consumes a va_list, so it works on a copy and args stays usable for the real
    // write.
    va_copy(probe, args);
    int n = _vscprintf(pszFormat, probe);
    va_end(probe);
    // An empty result or a formatting error leaves the string unchanged.
    if (n <= 0) return;
    int old = GetLength();
    if (n > INT_MAX - 32 - old) AfxThrowMemoryException();
    Reserve(old + n);
    _vsnprintf(m_pszData + old, (size_t)n + 1, pszFormat, args);
    SetLength(old + n);
}
void CString::Format(LPCSTR pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    // Format into a temporary: an argument may be this string itself.
    CString tmp;
    tmp.AppendFormatV(pszFormat, ap);
    va_end(ap);
    *this = std::move(tmp);
}
void CString::AppendFormat(LPCSTR pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    CString tmp;
    tmp.AppendFormatV(pszFormat, ap);
    va_end(ap);
    *this += tmp;
}

int CString::Compare(LPCSTR psz) const { return strcmp(m_pszData, psz ? psz : ""); }

int CString::CompareNoCase(LPCSTR psz) const {
    // Both sides are lowercased as copies. MakeLower changes only A to Z, so other letters still
    // compare by their exact bytes.
    CString a(*this), b(psz);
    a.MakeLower();
    b.MakeLower();
    return strcmp(a, b);
}
int CString::Collate(LPCSTR psz) const {
    int r = CompareStringA(LOCALE_USER_DEFAULT, 0, m_pszData, -1, psz ? psz : "", -1);
    // CompareStringA returns 1, 2 or 3 for less, equal or greater; subtracting 2 gives the usual
    // -1, 0 or 1. A return of 0 means it failed, and the plain byte comparison takes over.
    return r == 0 ? Compare(psz) : r - 2;
}

int CString::Find(char ch, int nStart) const {
    int n = GetLength();
    if (nStart < 0) nStart = 0;
    int found = -1;
    // The walk starts at 0 even when nStart is larger, since character boundaries are only known
    // from the beginning. The width test matters because a GBK trail byte can have the same value
    // as an ASCII character such as a backslash.
    ForEachChar(m_pszData, n, [&](int i, int w) {
        if (i >= nStart && w == 1 && m_pszData[i] == ch) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}
int CString::Find(LPCSTR pszSub, int nStart) const {
    int n = GetLength();
    int m = SafeLen(pszSub);
    if (nStart < 0) nStart = 0;
    if (nStart > n) return -1;
    // An empty search text matches at nStart itself, including at the very end of the string.
    if (m == 0) return nStart;
    int found = -1;
    ForEachChar(m_pszData, n, [&](int i, int) {
        // Candidates are tested only where a character starts, so a match cannot begin on a trail
        // byte.
        if (i >= nStart && i + m <= n && memcmp(m_pszData + i, pszSub, (size_t)m) == 0) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}
int CString::ReverseFind(char ch) const {
    int found = -1;
    // Runs forward and keeps the last hit, because a backward scan could not tell a trail byte
    // from a single-byte character.
    ForEachChar(m_pszData, GetLength(), [&](int i, int w) {
        if (w == 1 && m_pszData[i] == ch) found = i;
        return true;
    });
    return found;
}
int CString::FindOneOf(LPCSTR pszCharSet) const {
    if (!pszCharSet) return -1;
    int found = -1;
    ForEachChar(m_pszData, GetLength(), [&](int i, int w) {
        // A zero byte is excluded first, since strchr would match it against the terminator of the
        // set.
        if (w == 1 && m_pszData[i] && strchr(pszCharSet, m_pszData[i])) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

// Counts and offsets in Left, Mid and Right are bytes, clamped to the string rather than rejected.
CString CString::Left(int nCount) const {
    int n = GetLength();
    if (nCount < 0) nCount = 0;
    if (nCount > n) nCount = n;
    return CString(m_pszData, nCount);
}
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }
CString CString::Mid(int nFirst, int nCount) const {
    int n = GetLength();
    if (nFirst < 0) nFirst = 0;
    if (nFirst > n) nFirst = n;
    if (nCount < 0) nCount = 0;
    // Compares against the remainder instead of adding nFirst + nCount, which could overflow. For
    // "abcde", Mid(3, 10) limits the count to 2 and returns "de".
    if (nCount > n - nFirst) nCount = n - nFirst;
    return CString(m_pszData + nFirst, nCount);
}
CString CString::Right(int nCount) const {
    int n = GetLength();
    if (nCount < 0) nCount = 0;
    if (nCount > n) nCount = n;
    return CString(m_pszData + n - nCount, nCount);
}
CString CString::SpanIncluding(LPCSTR pszCharSet) const {
    // A null set gives an empty result here, whereas SpanExcluding with a null set returns
    // everything up to the first zero byte.
    int n = (int)strspn(m_pszData, pszCharSet ? pszCharSet : "");
    return Left(n);
}
CString CString::SpanExcluding(LPCSTR pszCharSet) const {
    int n = (int)strcspn(m_pszData, pszCharSet ? pszCharSet : "");
    return Left(n);
}
// Call repeatedly with the same iStart, beginning at 0, until it becomes -1. With "a,,b" and ",",
// the first call returns "a" and sets iStart to 2, the second skips the other comma, returns "b"
// and sets 4, and the third sets -1. Runs of delimiters therefore yield no empty tokens.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const {
    int n = GetLength();
    if (iStart < 0 || iStart > n) {
        iStart = -1;
        return CString();
    }
    if (!pszTokens || !*pszTokens) {
        CString r = Mid(iStart);
        // Without delimiters the whole rest is one token; iStart moves to the end, so the next
        // call finds nothing and reports -1.
        iStart = r.IsEmpty() ? -1 : n;
        return r;
    }
    int i = iStart + (int)strspn(m_pszData + iStart, pszTokens);
    if (i >= n) {
        iStart = -1;
        return CString();
    }
    int len = (int)strcspn(m_pszData + i, pszTokens);
    iStart = i + len + (i + len < n ? 1 : 0);
    return CString(m_pszData + i, len);
}

CString& CString::MakeUpper() {
    ForEachChar(m_pszData, GetLength(), [&](int i, int w) {
        // Only ASCII letters change. Trail bytes can fall in the letter range, and the width test
        // keeps them intact.
        if (w == 1 && m_pszData[i] >= 'a' && m_pszData[i] <= 'z') m_pszData[i] = (char)(m_pszData[i] - 'a' + 'A');
        return true;
    });
    return *this;
}
CString& CString::MakeLower() {
    ForEachChar(m_pszData, GetLength(), [&](int i, int w) {
        if (w == 1 && m_pszData[i] >= 'A' && m_pszData[i] <= 'Z') m_pszData[i] = (char)(m_pszData[i] - 'A' + 'a');
        return true;
    });
    return *this;
}
CString& CString::MakeReverse() {
    // Reverse by characters so a double-byte character keeps its byte order.
    int n = GetLength();
    if (n < 2) return *this;
    CString out;
    out.Reserve(n);
    int pos = n;
    ForEachChar(m_pszData, n, [&](int i, int w) {
        // Fills the output from the back: widths 1, 2, 1 in four bytes land at offsets 3, 1 and 0.
        pos -= w;
        memcpy(out.m_pszData + pos, m_pszData + i, (size_t)w);
        return true;
    });
    out.SetLength(n);
    *this = std::move(out);
    return *this;
}

namespace {
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

CString& CString::TrimLeft(LPCSTR pszTargets) {
    if (!pszTargets || !*pszTargets) return *this;
    int n = GetLength(), i = 0;
    while (i < n && strchr(pszTargets, m_pszData[i])) ++i;
    if (i) Assign(m_pszData + i, n - i);
    return *this;
}
CString& CString::TrimRight(LPCSTR pszTargets) {
    if (!pszTargets || !*pszTargets) return *this;
    // Only single-byte characters are candidates; a trail byte never counts.
    int keep = 0;
    ForEachChar(m_pszData, GetLength(), [&](int i, int w) {
        // keep is the end of the last character that must stay. Blanks inside the text are passed
        // over, because a later kept character moves keep beyond them; if nothing stays, it
        // remains 0.
        if (!(w == 1 && strchr(pszTargets, m_pszData[i]))) keep = i + w;
        return true;
    });
    if (keep < GetLength()) SetLength(keep);
    return *this;
}
CString& CString::TrimLeft() { return TrimLeft(" \t\r\n\v\f"); }
CString& CString::TrimRight() { return TrimRight(" \t\r\n\v\f"); }
// A zero ch would form an empty target set, so the string is returned unchanged.
CString& CString::TrimLeft(char ch) { char s[2] = {ch, 0}; return ch ? TrimLeft(s) : *this; }
CString& CString::TrimRight(char ch) { char s[2] = {ch, 0}; return ch ? TrimRight(s) : *this; }
// Trimming the right end first leaves fewer bytes for TrimLeft to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCSTR psz) { return TrimRight(psz).TrimLeft(psz); }

int CString::Replace(char chOld, char chNew) {
    int count = 0;
    ForEachChar(m_pszData, GetLength(), [&](int i, int w) {
        if (w == 1 && m_pszData[i] == chOld) {
            m_pszData[i] = chNew;
            ++count;
        }
        return true;
    });
    return count;
}
// Builds the result in a separate string, so either argument may point into this one. Matches do
// not overlap and inserted text is not searched again: replacing "aa" with "b" in "aaa" gives "ba"
// and returns 1. A null pszNew deletes the matches.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
    int m = SafeLen(pszOld);
    if (m == 0) return 0;
    int k = SafeLen(pszNew);
    int n = GetLength();
    CString out;
    int count = 0, last = 0;
    int skipUntil = 0;
    ForEachChar(m_pszData, n, [&](int i, int) {
        // The walk still visits the characters inside a match just replaced; they must not start
        // another one.
        if (i < skipUntil) return true;
        if (i + m <= n && memcmp(m_pszData + i, pszOld, (size_t)m) == 0) {
            out.Append(m_pszData + last, i - last);
            out.Append(pszNew, k);
            last = i + m;
            skipUntil = last;
            ++count;
        }
        return true;
    });
    if (count) {
        out.Append(m_pszData + last, n - last);
        *this = std::move(out);
    }
    return count;
}
int CString::Remove(char ch) {
    int n = GetLength(), j = 0, count = 0;
    ForEachChar(m_pszData, n, [&](int i, int w) {
        if (w == 1 && m_pszData[i] == ch) {
            ++count;
        } else {
            // Compacts in place during the walk. j never passes i, so the bytes still to be
            // visited are not overwritten.
            memmove(m_pszData + j, m_pszData + i, (size_t)w);
            j += w;
        }
        return true;
    });
    if (count) SetLength(j);
    return count;
}
int CString::Insert(int nIndex, char ch) {
    char s[2] = {ch, 0};
    if (!ch) return GetLength();
    return Insert(nIndex, s);
}
int CString::Insert(int nIndex, LPCSTR psz) {
    int n = GetLength();
    int m = SafeLen(psz);
    if (nIndex < 0) nIndex = 0;
    if (nIndex > n) nIndex = n;
    if (m) {
        // Assembled in a new string, so psz may point into this one.
        CString out(m_pszData, nIndex);
        out.Append(psz, m);
        out.Append(m_pszData + nIndex, n - nIndex);
        *this = std::move(out);
    }
    return GetLength();
}
int CString::Delete(int nIndex, int nCount) {
    int n = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount > 0 && nIndex < n) {
        if (nCount > n - nIndex) nCount = n - nIndex;
        // The terminator is not moved; SetLength writes it. Deleting 2 at index 1 of "abcdef"
        // moves "def" to offset 1 and sets the length to 4, giving "adef".
        memmove(m_pszData + nIndex, m_pszData + nIndex + nCount, (size_t)(n - nIndex - nCount));
        SetLength(n - nCount);
    }
    return GetLength();
}

BOOL CString::LoadString(HINSTANCE hInstance, UINT nID) {
    // A string-table entry is at most 4095 characters.
    char buf[4096];
    int n = ::LoadStringA(hInstance, nID, buf, (int)sizeof(buf));
    // A missing or empty entry leaves the current contents untouched.
    if (n <= 0) return FALSE;
    Assign(buf, n);
    return TRUE;
}
BOOL CString::LoadString(UINT nID) {
    if (LoadString(AfxGetResourceHandle(), nID)) return TRUE;
    HINSTANCE hExe = GetModuleHandleA(nullptr);
    // Falls back to the executable's own resources, unless that is the module just searched.
    return hExe != AfxGetResourceHandle() && LoadString(hExe, nID);
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, LPCSTR b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(LPCSTR a, const CString& b) {
    // This uses the pointer constructor, so a small integer passed as a is loaded from the string
    // table.
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
