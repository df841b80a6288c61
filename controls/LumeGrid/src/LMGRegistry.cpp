// Registry arrays of a module: integer and text arrays kept as counted binary values.
#include "LumeGrid.h"
#include "LmgRegCodec.h"

#include <cstring>

namespace {

// A value larger than this is not one of ours.
const DWORD kMaxValueBytes = 16u * 1024 * 1024;

// The three integer array types share one stored form. The cast to int32_t keeps the bits, so a
// UINT of 4294967295 is stored as -1 and the CUIntArray overload of Read casts it back to
// 4294967295.
template <class ARRAY>
std::vector<BYTE> EncodeInts(const ARRAY& a) {
    std::vector<int32_t> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back((int32_t)a[i]);
    return lmg::EncodeIntArray(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------
CLMGRegistry::CLMGRegistry(AFX_MODULE_STATE* pModuleState, BOOL bAdmin, BOOL bReadOnly)
    : m_pModuleState(pModuleState), m_bAdmin(bAdmin), m_bReadOnly(bReadOnly), m_hKey(nullptr) {}

CLMGRegistry::~CLMGRegistry() { Close(); }

// The given module's application is tried first, then AfxGetApp(). Its registry key wins over its
// application name when it is set and not empty. An empty result means no usable name was found,
// and Open then fails.
CString CLMGRegistry::RootPath() const {
    CWinApp* app = m_pModuleState ? m_pModuleState->m_pCurrentWinApp : nullptr;
    if (!app) app = AfxGetApp();
    if (!app) return CString();
    LPCSTR key = app->m_pszRegistryKey && *app->m_pszRegistryKey ? app->m_pszRegistryKey : app->m_pszAppName;
    if (!key || !*key) return CString();
    CString root;
    root.Format("Software\\%s", key);
    return root;
}

// A null or empty key opens the root itself. The old key is closed first, so after a failed Open
// the object is closed and the read, write and delete methods return FALSE. Test m_hKey for that,
// not m_keyPath, which may already hold the path that was tried.
BOOL CLMGRegistry::Open(LPCSTR lpszKey) {
    Close();
    CString root = RootPath();
    if (root.IsEmpty()) return FALSE;
    m_keyPath = root;
    if (lpszKey && *lpszKey) {
        // A key name names one key below the root: no climbing out, no empty parts.
        CString name(lpszKey);
        // The name is not empty here, so its first and last characters exist. "Grid\Columns"
        // passes, while "\Grid", "Grid\", "Grid\\Columns" and also "a..b" are refused.
        if (name.Find("..") >= 0 || name[0] == '\\' || name[name.GetLength() - 1] == '\\' || name.Find("\\\\") >= 0)
            return FALSE;
        m_keyPath += "\\";
        m_keyPath += name;
    }
    HKEY hRoot = m_bAdmin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY h = nullptr;
    LONG rc;
    if (m_bReadOnly) {
        // A read-only object never creates a key: if the key is missing, Open fails. The writable
        // branch below creates it, with any missing parents.
        rc = ::RegOpenKeyExA(hRoot, m_keyPath, 0, KEY_READ, &h);
    } else {
        DWORD disp = 0;
        rc = ::RegCreateKeyExA(hRoot, m_keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &h,
                               &disp);
    }
    if (rc != ERROR_SUCCESS) return FALSE;
    m_hKey = h;
    return TRUE;
}

// Clearing the handle lets Close run repeatedly, as it does when Open or the destructor follows an
// explicit Close.
void CLMGRegistry::Close() {
    if (m_hKey) ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------
BOOL CLMGRegistry::ReadBinary(LPCSTR lpszValue, std::vector<BYTE>& data) {
    if (!m_hKey) return FALSE;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(m_hKey, lpszValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return FALSE;
    if (type != REG_BINARY || size > kMaxValueBytes) return FALSE;
    // At least one byte is allocated so that the second call gets a real pointer, since a null one
    // would only ask for the size again.
    std::vector<BYTE> buf(size ? size : 1);
    DWORD got = size;
    if (::RegQueryValueExA(m_hKey, lpszValue, nullptr, &type, buf.data(), &got) != ERROR_SUCCESS) return FALSE;
    // The value can change between the two calls, so type and size are checked again. A value that
    // grew makes the second call fail, and one that shrank is cut to what was received.
    if (type != REG_BINARY || got > size) return FALSE;
    buf.resize(got);
    data.swap(buf);
    return TRUE;
}

BOOL CLMGRegistry::WriteBinary(LPCSTR lpszValue, const std::vector<BYTE>& data) {
    // This is the limit ReadBinary applies, so no array is written that would be too large to read
    // back. It also makes the cast to DWORD lossless.
    if (!m_hKey || m_bReadOnly || data.size() > kMaxValueBytes) return FALSE;
    return ::RegSetValueExA(m_hKey, lpszValue, 0, REG_BINARY, data.data(), (DWORD)data.size()) == ERROR_SUCCESS;
}

BOOL CLMGRegistry::ReadInts(LPCSTR lpszValue, std::vector<int>& out) {
    std::vector<BYTE> data;
    std::vector<int32_t> v;
    if (!ReadBinary(lpszValue, data) || !lmg::DecodeIntArray(data.data(), data.size(), v)) return FALSE;
    out.assign(v.begin(), v.end());
    return TRUE;
}

BOOL CLMGRegistry::Read(LPCSTR lpszValue, CArray<int, int>& values) {
    std::vector<int> v;
    if (!ReadInts(lpszValue, v)) return FALSE;
    // The array is emptied only after decoding has succeeded, so a missing or malformed value
    // leaves the caller's contents alone. The other array overloads keep the same order.
    values.RemoveAll();
    for (int x : v) values.Add(x);
    return TRUE;
}

BOOL CLMGRegistry::Read(LPCSTR lpszValue, CUIntArray& values) {
    std::vector<int> v;
    if (!ReadInts(lpszValue, v)) return FALSE;
    values.RemoveAll();
    for (int x : v) values.Add((UINT)x);
    return TRUE;
}

BOOL CLMGRegistry::Read(LPCSTR lpszValue, CDWordArray& values) {
    std::vector<int> v;
    if (!ReadInts(lpszValue, v)) return FALSE;
    values.RemoveAll();
    for (int x : v) values.Add((DWORD)x);
    return TRUE;
}

BOOL CLMGRegistry::Read(LPCSTR lpszValue, CStringArray& values) {
    std::vector<BYTE> data;
    std::vector<std::string> v;
    if (!ReadBinary(lpszValue, data) || !lmg::DecodeStringArray(data.data(), data.size(), v)) return FALSE;
    values.RemoveAll();
    for (const std::string& s : v) values.Add(CString(s.c_str(), (int)s.size()));
    return TRUE;
}

BOOL CLMGRegistry::Read(LPCSTR lpszValue, int& value) {
    if (!m_hKey) return FALSE;
    DWORD type = 0, v = 0, size = sizeof(v);
    if (::RegQueryValueExA(m_hKey, lpszValue, nullptr, &type, (BYTE*)&v, &size) != ERROR_SUCCESS) return FALSE;
    // A longer value already fails the query because it does not fit in v. This check catches
    // shorter ones and other types.
    if (type != REG_DWORD || size != sizeof(v)) return FALSE;
    value = (int)v;
    return TRUE;
}

BOOL CLMGRegistry::Read(LPCSTR lpszValue, CString& value) {
    if (!m_hKey) return FALSE;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(m_hKey, lpszValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return FALSE;
    if (type != REG_SZ || size > kMaxValueBytes) return FALSE;
    // The spare byte leaves room for the terminator below even when got equals size. An empty
    // value gives a one-byte buffer and an empty text.
    std::vector<char> buf(size + 1, 0);
    DWORD got = size;
    if (::RegQueryValueExA(m_hKey, lpszValue, nullptr, &type, (BYTE*)buf.data(), &got) != ERROR_SUCCESS) return FALSE;
    if (type != REG_SZ || got > size) return FALSE;
    buf[got] = 0;  // a stored text need not end in a zero
    value = buf.data();
    return TRUE;
}

BOOL CLMGRegistry::Write(LPCSTR lpszValue, const CArray<int, int>& values) {
    return WriteBinary(lpszValue, EncodeInts(values));
}

BOOL CLMGRegistry::Write(LPCSTR lpszValue, const CUIntArray& values) {
    return WriteBinary(lpszValue, EncodeInts(values));
}

BOOL CLMGRegistry::Write(LPCSTR lpszValue, const CDWordArray& values) {
    return WriteBinary(lpszValue, EncodeInts(values));
}

BOOL CLMGRegistry::Write(LPCSTR lpszValue, const CStringArray& values) {
    std::vector<std::string> v;
    // Lengths are passed explicitly, so a zero inside a text does not cut it before it reaches the
    // encoder.
    for (INT_PTR i = 0; i < values.GetSize(); ++i) v.emplace_back((LPCSTR)values[i], (size_t)values[i].GetLength());
    std::vector<BYTE> data;
    return lmg::EncodeStringArray(v, data) && WriteBinary(lpszValue, data);
}

BOOL CLMGRegistry::Write(LPCSTR lpszValue, int value) {
    if (!m_hKey || m_bReadOnly) return FALSE;
    // The bits are stored unchanged: -1 is written as 0xFFFFFFFF and the int overload of Read
    // turns it back into -1.
    DWORD v = (DWORD)value;
    return ::RegSetValueExA(m_hKey, lpszValue, 0, REG_DWORD, (const BYTE*)&v, sizeof(v)) == ERROR_SUCCESS;
}

BOOL CLMGRegistry::Write(LPCSTR lpszValue, LPCSTR value) {
    if (!m_hKey || m_bReadOnly || !value) return FALSE;
    // The terminating zero is counted, so "abc" is stored as four bytes.
    return ::RegSetValueExA(m_hKey, lpszValue, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1) == ERROR_SUCCESS;
}

BOOL CLMGRegistry::DeleteValue(LPCSTR lpszValue) {
    if (!m_hKey || m_bReadOnly) return FALSE;
    return ::RegDeleteValueA(m_hKey, lpszValue) == ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
CLMGRegistrySP::CLMGRegistrySP() : m_pRegistry(nullptr) {}
CLMGRegistrySP::~CLMGRegistrySP() { delete m_pRegistry; }

// The holder owns the registry object. A reference from an earlier call dies here, and its key is
// closed by the destructor. The new object has no key yet, so Open must be called before reading
// or writing.
CLMGRegistry& CLMGRegistrySP::CreateFor(AFX_MODULE_STATE* pModuleState, BOOL bAdmin, BOOL bReadOnly) {
    delete m_pRegistry;
    m_pRegistry = new CLMGRegistry(pModuleState, bAdmin, bReadOnly);
    return *m_pRegistry;
}
