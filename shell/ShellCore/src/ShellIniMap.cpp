// The settings-file helper, the folder helpers and the locked integer map.
#include <stdlib.h>

#include <new>

#include "KrPath.h"
#include "KrShellFiles.h"
#include "LogSink.h"

int IsFolderExist(LPCSTR path) {
  if (path == nullptr || *path == 0) return 0;
  DWORD attrs = ::GetFileAttributesA(path);
  return attrs != INVALID_FILE_ATTRIBUTES && attrs == FILE_ATTRIBUTE_DIRECTORY ? 1 : 0;
}

// Creates one level only: for "C:\a\b\c.ini" it makes "C:\a\b", and fails when "C:\a" is missing.
// A path without a backslash, or with its only one in front, has no parent to make and gives 0.
int EnsureParentFolder(LPCSTR path) {
  if (path == nullptr) return 0;
  const char* last = strrchr(path, '\\');
  if (last == nullptr || last == path) return 0;
  CString folder(path, static_cast<int>(last - path));
  if (IsFolderExist(folder)) return 1;
  if (::CreateDirectoryA(folder, nullptr)) ::SetFileAttributesA(folder, FILE_ATTRIBUTE_NORMAL);
  return IsFolderExist(folder);
}

CString CKR_IniFile::DefaultPath() {
  char exe[MAX_PATH] = {0};
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  // A name that did not fit comes back with n equal to MAX_PATH; it counts as no folder rather
  // than as a cut one.
  std::string folder(exe, n < MAX_PATH ? n : 0);
  size_t cut = folder.find_last_of("\\/");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
  return CString(KrPathJoin(folder, "config", "usercofig.ini").c_str());
}

void CKR_IniFile::ResolvePath() {
  if (!m_bPathGiven) m_strPath = DefaultPath();
  if (!IsFolderExist(m_strPath)) EnsureParentFolder(m_strPath);
}

CString CKR_IniFile::GetString(LPCSTR section, LPCSTR key) {
  ResolvePath();
  // The call is told 255, so a value keeps at most 254 characters and longer ones are cut.
  char value[256] = {0};
  ::GetPrivateProfileStringA(section, key, "", value, 255, m_strPath);
  value[254] = 0;
  return CString(value);
}

// reads-no-entry: the profile file's own numbers, written by WriteInt
int CKR_IniFile::GetInt(LPCSTR section, LPCSTR key) { return atoi(GetString(section, key)); }

BOOL CKR_IniFile::WriteInt(LPCSTR section, LPCSTR key, int value) {
  // Room for the longest int, "-2147483648", which takes 12 bytes with its terminator.
  char text[16];
  wsprintfA(text, "%d", value);
  return WriteString(section, key, text);
}

BOOL CKR_IniFile::WriteString(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (section == nullptr || *section == 0 || key == nullptr || *key == 0) return FALSE;
  ResolvePath();
  if (::WritePrivateProfileStringA(section, key, value != nullptr ? value : "", m_strPath)) return TRUE;
  // Saved before logging, which may change the thread's last error, and put back so that the
  // caller sees why the write failed.
  const DWORD error = ::GetLastError();
  KR_AddLogInfo(KR_SHELL_LOG_MODULE, 5, "配置文件%s写入失败:[%s]%s(错误码:%lu)", (LPCSTR)m_strPath, section, key,
                static_cast<unsigned long>(error));
  ::SetLastError(error);
  return FALSE;
}

CKR_LockedIntMap::CKR_LockedIntMap() {
  // When this throws, the destructor does not run, so a section that was never initialized is not
  // deleted.
  if (!::InitializeCriticalSectionAndSpinCount(&m_cs, 0)) {
    DWORD err = ::GetLastError();
    if (err == ERROR_NOT_ENOUGH_MEMORY || err == ERROR_OUTOFMEMORY) throw std::bad_alloc();
    throw HRESULT_FROM_WIN32(err);
  }
}

CKR_LockedIntMap::~CKR_LockedIntMap() {
  ::DeleteCriticalSection(&m_cs);
  m_map.clear();
}

// Gives 0 when the pair went in, 1 when the key was already there, and -1 when another thread
// added it between the two locked steps. An existing value is not overwritten.
int CKR_LockedIntMap::InsertIfAbsent(int key, int value) {
  ::EnterCriticalSection(&m_cs);
  bool found = m_map.find(key) != m_map.end();
  ::LeaveCriticalSection(&m_cs);
  if (found) return 1;
  ::EnterCriticalSection(&m_cs);
  bool inserted = m_map.emplace(key, value).second;
  ::LeaveCriticalSection(&m_cs);
  return inserted ? 0 : -1;
}

int CKR_LockedIntMap::Lookup(int key) {
  ::EnterCriticalSection(&m_cs);
  auto it = m_map.find(key);
  // A missing key reads as 0, so the caller cannot tell it from a stored 0.
  int value = it != m_map.end() ? it->second : 0;
  ::LeaveCriticalSection(&m_cs);
  return value;
}

std::vector<KR_IniServer> KrIniBackupServers(CKR_IniFile& ini, LPCSTR section) {
  std::vector<KR_IniServer> out;
  // Tries section + "Back", then "Back1" to "Back100". An entry without an address is skipped and
  // does not end the scan, so gaps in the numbering are allowed.
  for (int n = 0; n <= 100; ++n) {
    CString name = CString(section) + "Back";
    if (n > 0) {
      char digits[8];
      wsprintfA(digits, "%d", n);
      name += digits;
    }
    CString ip = ini.GetString(name, "IP");
    if (ip.IsEmpty()) continue;
    out.push_back({ip, ini.GetInt(name, "Port")});
  }
  return out;
}
