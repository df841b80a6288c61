// The shell's record files, its settings-file helper and the locked integer map. A static library:
// the program and LoginBatch each link their own copy, so each module keeps its own locks.
//
// Record files: readers hand out a list made with array new (the caller deletes it with array delete)
// and its count; on -2 and -4 they leave both untouched. Writers take the count, the records and the
// path; a write goes to a temporary file beside the target that then replaces it, so a failed write
// leaves the previous file as it was; the failure (-2) is also reported in the shell's log with the file
// and the system's error code. The caller tells the user where the user acted.
#pragma once


#include <map>
#include <vector>

#include "KrAfx.h"
#include "KrDataFileImage.h"
#include "KrShellRecords.h"

// Readers report a file they find damaged (cut short, or a head no list is read from) in the shell's log
// (module KR_SHELL_LOG_MODULE) with the records they dropped, and keep the file aside as "<path>.bad"
// before the caller goes on with what could be read.
enum { KR_SHELL_LOG_MODULE = 10000 };

int WriteLayoutFile(int count, const KR_struWndLayout* records, LPCSTR path);
int ReadLayoutFile(KR_struWndLayout*& list, int& count, LPCSTR path);
int WriteQuickWndFile(int count, const KR_struQuickWnd* records, LPCSTR path);
int ReadQuickWndFile(KR_struQuickWnd*& list, int& count, LPCSTR path);
int WriteAccountFile(int count, const KR_struLoginAccount* records, LPCSTR path);
int ReadAccountFile(KR_struLoginAccount*& list, int& count, LPCSTR path);
int WriteMarketSiteFile(int count, const KR_struSiteRecord* records, LPCSTR path);
int ReadMarketSiteFile(KR_struSiteRecord*& list, int& count, LPCSTR path);
int WriteTradeSiteFile(int count, const KR_struSiteRecord* records, LPCSTR path);
int ReadTradeSiteFile(KR_struSiteRecord*& list, int& count, LPCSTR path);

// The server entry a site list makes of a site record, field by field (never its raw bytes): the record's
// address and port, role mark '1', the given kind, the record's site name as the entry's name and as its
// site name, and its second text; texts keep at most 19 bytes and their terminator. The login dialog and
// the multi-account login both fill their site-mode entries with it.
KR_struSiteEntry KrSiteEntryFromRecord(const KR_struSiteRecord& rec, int nKind);

// 1 when path exists and its attributes are exactly FILE_ATTRIBUTE_DIRECTORY, else 0.
int IsFolderExist(LPCSTR path);
// Makes sure the folder before the last backslash of path exists, creating that one level only.
// 0 when there is no such folder text, else whether the folder exists afterwards.
int EnsureParentFolder(LPCSTR path);

// The shell's settings file (Windows profile format, GBK). With the path given the helper uses it as
// it is; without, every access goes to config\usercofig.ini in the program's folder.
class CKR_IniFile {
public:
  CKR_IniFile() : m_bPathGiven(FALSE) {}
  explicit CKR_IniFile(LPCSTR path) : m_strPath(path), m_bPathGiven(TRUE) {}
  void SetPath(LPCSTR path, BOOL given = TRUE) {
    m_strPath = path;
    m_bPathGiven = given;
  }
  const CString& GetPath() const { return m_strPath; }

  void ResolvePath();
  // At most 254 characters; a missing file or key reads as the empty text.
  CString GetString(LPCSTR section, LPCSTR key);
  // The value through the C library's atoi ("9x" is 9, missing is 0).
  int GetInt(LPCSTR section, LPCSTR key);
  // FALSE, and nothing written, for an empty section or key name or a failed write (the failure is
  // reported in the shell's log with the file, the key and the system's error code).
  BOOL WriteInt(LPCSTR section, LPCSTR key, int value);
  BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value);

  static CString DefaultPath();

private:
  CString m_strPath;
  BOOL m_bPathGiven;
};

// An ordered int -> int map behind its own lock (menu command id -> window id).
class CKR_LockedIntMap {
public:
  CKR_LockedIntMap();
  ~CKR_LockedIntMap();
  CKR_LockedIntMap(const CKR_LockedIntMap&) = delete;
  CKR_LockedIntMap& operator=(const CKR_LockedIntMap&) = delete;

  // 1 when the key was there already (its value kept), 0 when inserted, -1 when another thread
  // inserted the key between the look-up and the insertion.
  int InsertIfAbsent(int key, int value);
  // The value, or 0 for an absent key.
  int Lookup(int key);

private:
  CRITICAL_SECTION m_cs;
  std::map<int, int> m_map;
};

// A server section's backups: "<section>Back", then "<section>Back1" .. "<section>Back100", skipping
// every one whose IP is empty (gaps in the numbering are allowed).
struct KR_IniServer {
  CString strAddress;
  int nPort;
};
std::vector<KR_IniServer> KrIniBackupServers(CKR_IniFile& ini, LPCSTR section);
