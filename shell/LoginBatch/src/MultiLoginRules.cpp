// The multi-account login's rules over texts and records.
#include <winsock2.h>

#include "MultiLoginRules.h"

#include <stdlib.h>
#include <string.h>

#include "KrPath.h"

// Turns the texts of the login list, UserConfig.ini and the account records into the values a
// multi-account login needs. KrBuildSiteSections makes the server sections first; the name
// lookups, the drop-down choices and the server lists then read them. The row tests build on each
// other: a used row may be complete, and only a complete row can be valid for login. Login type
// and market travel in a KrLoginKind that the caller owns and that keeps its last value when a
// text or code is unknown. CKR_RowSlots holds the only lasting state here and must be changed in
// step with the list's rows.
const char* const KR_MULTI_BLANK = "        ";
const char* const KR_MULTI_LOGGED_IN = "登录成功";
const char* const KR_MULTI_CODE_PROMPT = "请输入账号代码";

namespace {

struct KindName {
  const char* name;
  int kind;
};
const KindName kKinds[] = {{"Normal", 10111}, {"Credit", 10112}, {"Future", 10113}, {"Option", 10114}};
const char* const kSections[] = {"TradeServerOne", "TradeServerTwo", "TradeServerThree", "TradeServerFour"};
const int kMaxBackups = 100;

bool IsTradeKind(int kind) {
  return kind >= 10111 && kind <= 10114;
}

// Sets only address, port, marker and kind. The name fields are left alone, so the entry must have
// been zeroed before.
void FillEntry(KR_struSiteEntry& e, char marker, int kind, const CString& address, int port) {
  KrCopyField(e.szAddress, sizeof e.szAddress, address);
  e.nPort = port;
  e.cMarker = marker;
  e.nKind = kind;
}

CString NumberedBackup(const char* section, int n) {
  CString s;
  s.Format("%sBack%d", section, n);
  return s;
}

}  // namespace

// Zeroes the whole field before copying, so the text always ends in a zero and no old bytes stay
// behind it. With width 8 a text of 10 bytes keeps its first 7. A null text leaves the field all
// zero, and width 0 writes nothing. The text must not lie inside the field, as it would be cleared
// before it is read.
void KrCopyField(char* field, size_t width, const char* text) {
  if (width == 0) return;
  memset(field, 0, width);
  if (text == nullptr) return;
  size_t n = strnlen(text, width - 1);
  memcpy(field, text, n);
}

int JudgeAccType(const CString& name) {
  for (const KindName& k : kKinds)
    if (strcmp(name, k.name) == 0) return k.kind;
  return -1;
}

int JudgeAccVaild(const CString& name) {
  return JudgeAccType(name) == -1 ? -1 : 0;
}

std::vector<KR_struSiteRecord> KrReadMultiLoginSites(const CString& tradeSitePath, const CString& configFolder) {
  std::vector<KR_struSiteRecord> out;
  // Adds one file's records to the result. A file that can't be read adds nothing and doesn't stop
  // the others, and the list is released on either path.
  auto take = [&out](const char* path) {
    KR_struSiteRecord* list = nullptr;
    int count = 0;
    if (ReadTradeSiteFile(list, count, path) == 0 && list != nullptr) out.insert(out.end(), list, list + count);
    delete[] list;
  };
  // The existence of the file decides, not its content: a TradeSite.data that is there but yields
  // no records still keeps the four files from being read.
  if (!tradeSitePath.IsEmpty() && ::GetFileAttributesA(tradeSitePath) != INVALID_FILE_ATTRIBUTES) {
    take(tradeSitePath);
    return out;
  }
  if (configFolder.IsEmpty()) return out;
  for (const char* kind : {"Normal", "Credit", "Future", "Option"})
    take(KrPathJoin(std::string(configFolder), std::string("TradeSite") + kind + ".data").c_str());
  return out;
}

KrSiteSections KrBuildSiteSections(CKR_IniFile& ini, const std::vector<KR_struSiteRecord>& siteRecords) {
  KrSiteSections sections;
  if (ini.GetPath().IsEmpty()) return sections;
  const bool siteMode = ini.GetInt("SYSTEM", "SetSite") != 0;
  for (const char* x : kSections) {
    const int kind = JudgeAccType(ini.GetString(x, "Type"));
    // A section without a known kind is left out, so a position in the result is not the section's
    // number in the ini file.
    if (kind == -1) continue;
    KR_struSiteSection sec;
    sec.nKind = kind;
    if (!siteMode) {
      // The first pass finds which numbered backups have an address, and gaps are allowed. With
      // only Back1 and Back3 filled, the section gets 2 + 2 = 4 entries: main, plain "Back",
      // Back1, Back3.
      std::vector<int> numbered;
      for (int n = 1; n <= kMaxBackups; ++n)
        if (!ini.GetString(NumberedBackup(x, n), "IP").IsEmpty()) numbered.push_back(n);
      sec.entries.assign(numbered.size() + 2, KR_struSiteEntry());
      // Makes each byte zero, including the name fields that FillEntry doesn't touch.
      memset(sec.entries.data(), 0, sec.entries.size() * sizeof(KR_struSiteEntry));
      FillEntry(sec.entries[0], '0', kind, ini.GetString(x, "IP"), ini.GetInt(x, "Port"));
      KrCopyField(sec.entries[0].szName, sizeof sec.entries[0].szName, ini.GetString(x, "Name"));
      CString back = CString(x) + "Back";
      // The main entry and the plain "Back" entry are kept even with an empty address, so numbered
      // backups start at index 2.
      FillEntry(sec.entries[1], '1', kind, ini.GetString(back, "IP"), ini.GetInt(back, "Port"));
      size_t next = 2;
      // The second pass reads the same keys again; the test against the size keeps it inside the
      // entries counted by the first.
      for (int n = 1; n <= kMaxBackups && next < sec.entries.size(); ++n) {
        CString name = NumberedBackup(x, n);
        CString ip = ini.GetString(name, "IP");
        if (ip.IsEmpty()) continue;
        FillEntry(sec.entries[next++], '2', kind, ip, ini.GetInt(name, "Port"));
      }
    } else {
      CString ip = ini.GetString(x, "IP");
      // Unlike settings mode, site mode drops a section whose main address is empty.
      if (ip.IsEmpty()) continue;
      size_t count = 1;
      // Each record of the kind adds 1 to the main entry's 1, so three matching records give four
      // entries. The filling loop below must use the same test, or next would run past the end.
      for (const KR_struSiteRecord& r : siteRecords) count += r.nServerType == kind;
      sec.entries.assign(count, KR_struSiteEntry());
      memset(sec.entries.data(), 0, sec.entries.size() * sizeof(KR_struSiteEntry));
      KR_struSiteEntry& main = sec.entries[0];
      FillEntry(main, '0', kind, ip, ini.GetInt(x, "Port"));
      KrCopyField(main.szName, sizeof main.szName, ini.GetString(x, "Name"));
      KrCopyField(main.szSiteName, sizeof main.szSiteName, ini.GetString(x, "SiteName"));
      // The site records of the kind, as the login dialog makes its entries of them.
      size_t next = 1;
      for (const KR_struSiteRecord& r : siteRecords)
        if (r.nServerType == kind) sec.entries[next++] = KrSiteEntryFromRecord(r, kind);
    }
    sections.push_back(std::move(sec));
  }
  return sections;
}

static bool HasMain(const KR_struSiteSection& s) {
  return !s.entries.empty() && s.entries[0].cMarker == '0';
}

// The buffer is one byte longer than the field, so a name that fills the field completely still
// ends in a zero.
static CString MainName(const KR_struSiteSection& s) {
  char name[sizeof s.entries[0].szName + 1] = {0};
  memcpy(name, s.entries[0].szName, sizeof s.entries[0].szName);
  return CString(name);
}

// The loop goes on after a match, which is how a later section wins over an earlier one of the
// same name. The result points into sections and is good only while that vector is unchanged.
const KR_struSiteSection* KrSectionNamed(const KrSiteSections& sections, const CString& name) {
  const KR_struSiteSection* found = nullptr;
  for (const KR_struSiteSection& s : sections)
    if (HasMain(s) && MainName(s) == name) found = &s;
  return found;
}

const KR_struSiteSection* KrSectionOfKind(const KrSiteSections& sections, int kind) {
  const KR_struSiteSection* found = nullptr;
  for (const KR_struSiteSection& s : sections)
    if (HasMain(s) && s.nKind == kind) found = &s;
  return found;
}

// Works like KrSectionNamed, but a match whose kind is outside 10111..10114 is passed over and
// doesn't replace an earlier good one.
int KrKindOfName(const KrSiteSections& sections, const CString& name) {
  int kind = 0;
  for (const KR_struSiteSection& s : sections)
    if (HasMain(s) && MainName(s) == name && IsTradeKind(s.entries[0].nKind)) kind = s.entries[0].nKind;
  return kind;
}

std::vector<CString> KrAccountChoices(const KrSiteSections& sections) {
  std::vector<CString> names{CString(KR_MULTI_BLANK)};
  for (const KR_struSiteSection& s : sections)
    if (HasMain(s)) names.push_back(MainName(s));
  return names;
}

std::vector<CKRZIVeravServerInfo> KrServerList(const KR_struSiteSection& section) {
  std::vector<CKRZIVeravServerInfo> list(section.entries.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const KR_struSiteEntry& e = section.entries[i];
    CKRZIVeravServerInfo& s = list[i];
    memset(&s, 0, sizeof s);
    // Shared by the three copies below. Each overwrites exactly the first 20 bytes, so byte 20
    // stays zero and ends the text, and nothing of the previous field is left.
    char text[21] = {0};
    memcpy(text, e.szAddress, 20);
    KrCopyField(s.szAddress, sizeof s.szAddress, text);
    s.nPort = e.nPort;
    memcpy(text, e.szSpare, 20);
    KrCopyField(s.szName1, sizeof s.szName1, text);
    memcpy(text, e.szSecond, 20);
    KrCopyField(s.szName2, sizeof s.szName2, text);
  }
  return list;
}

// TinyLoginInfo compares with these same texts, so a changed wording must be changed in both
// places.
std::vector<CString> KrAccountTypes() {
  return {CString(KR_MULTI_BLANK), CString("资金账号"), CString("深圳A股股东"), CString("上海A股股东")};
}

BOOL TinyLoginInfo(const CString& text, KrLoginKind& kind) {
  if (text == "资金账号") {
    kind.cType = '0';
    kind.nMarket = 48;
  } else if (text == "深圳A股股东") {
    kind.cType = '2';
    kind.nMarket = 1;
  } else if (text == "上海A股股东") {
    kind.cType = '2';
    kind.nMarket = 2;
  } else {
    return FALSE;
  }
  return TRUE;
}

// Only the exact blank entry counts as unused; a text with another number of spaces makes the row
// used.
BOOL KrRowUsed(const IKrRowTexts& rows, int row) {
  CString s = rows.Text(row, KR_COL_ACCOUNT);
  return !s.IsEmpty() && s != KR_MULTI_BLANK;
}

BOOL KrRowComplete(const IKrRowTexts& rows, int row, BOOL forSave) {
  if (!KrRowUsed(rows, row)) return FALSE;
  if (rows.Text(row, KR_COL_TYPE).IsEmpty() || rows.Text(row, KR_COL_CODE).IsEmpty()) return FALSE;
  // A row is saved whatever its password and login state, so this return must stay ahead of those
  // two tests.
  if (forSave) return TRUE;
  if (rows.Text(row, KR_COL_PASSWORD).IsEmpty()) return FALSE;
  return rows.Text(row, KR_COL_INFO) != KR_MULTI_LOGGED_IN;
}

// The code is compared with every other row, complete or not. If rows 1 and 3 both hold "1001",
// both are refused, not just the second.
BOOL KrRowValidForLogin(const IKrRowTexts& rows, int row) {
  if (!KrRowComplete(rows, row, FALSE)) return FALSE;
  const CString code = rows.Text(row, KR_COL_CODE);
  for (int r = 0, n = rows.Rows(); r < n; ++r)
    if (r != row && rows.Text(r, KR_COL_CODE) == code) return FALSE;
  return TRUE;
}

std::vector<KR_struLoginAccount> KrSaveRecords(const IKrRowTexts& rows, const KrSiteSections& sections,
                                               KrLoginKind& kind) {
  std::vector<KR_struLoginAccount> out;
  for (int r = 0, n = rows.Rows(); r < n; ++r) {
    if (!KrRowComplete(rows, r, TRUE)) continue;
    KR_struLoginAccount a;
    memset(&a, 0, sizeof a);
    KrCopyField(a.szAccount, sizeof a.szAccount, rows.Text(r, KR_COL_CODE));
    KrCopyField(a.szBranch, sizeof a.szBranch, rows.Text(r, KR_COL_BRANCH));
    // The result is not checked: after a "深圳A股股东" row, a row with an unknown type text is saved
    // with market 1 as well.
    TinyLoginInfo(rows.Text(r, KR_COL_TYPE), kind);
    a.nAccType = kind.nMarket;
    // Stays 0 when no section carries the row's account name; the record is written all the same.
    a.nTradeKind = KrKindOfName(sections, rows.Text(r, KR_COL_ACCOUNT));
    a.cState = '0';
    a.cLastUsed = '0';
    out.push_back(a);
  }
  return out;
}

void KrLinkTexts(int state, CString& col6, CString& col7) {
  if (state == 0 || state == 5) {
    col6 = "未连接";
    col7 = "未登录";
  } else if (state == 1) {
    // col7 is left alone so that a "登录成功" already shown survives a repeated link check.
    col6 = "已连接";
  } else {
    col6 = "正在连接...";
    col7 = "未登录";
  }
}

void KrBuildLoginReq(int row, const KrLoginKind& kind, const CString& account, const CString& password,
                     const CString& branch, HWND dialog, long date, long time, __KR_ReqHead_Normal& head,
                     CKRStockReqFun0100& req) {
  memset(&req, 0, sizeof req);
  req.cLoginType = kind.cType;
  req.nMarket = kind.nMarket;
  KrCopyField(req.szBranch, sizeof req.szBranch, branch);
  KrCopyField(req.szAccount, sizeof req.szAccount, account);
  KrCopyField(req.szPassword, sizeof req.szPassword, password);
  memset(&head, 0, sizeof head);
  head.nHeadSize = 101;
  head.nServiceType = KR_SERVICE_TRADE;
  head.nFunNo = 110100;
  // The low byte of the row goes along as a tag. Row 199 is stored as 199, which reads as -57
  // where char is signed, so convert it to unsigned char before comparing.
  head.cTag = static_cast<char>(row & 0xFF);
  head.nItemCount[0] = 1;
  head.nItemSize[0] = sizeof(CKRStockReqFun0100);
  // Must equal KR_WM_MULTI_LOGIN_ANS in MultiLoginDlg.h, which is not included here; otherwise the
  // answer misses the dialog's handler.
  head.nAnsMsg = WM_USER + 100;
  KR_SetHeadWnd(head, dialog);
  head.nDate = static_cast<int32_t>(date);
  head.nTime = static_cast<int32_t>(time);
  head.nReqClass = KR_SERVICE_TRADE;
}

// Function number and pack id come from the answer, which ties the fetch to it; date and time are
// copied as raw four-byte values.
void KrBuildFetchHead(const __KR_AnsHead_Normal& ans, long date, long time, __KR_AnsHead_Normal& fetch) {
  memset(&fetch, 0, sizeof fetch);
  fetch.nServiceType = KR_SERVICE_TRADE;
  fetch.nFunNo = ans.nFunNo;
  fetch.nPackId = ans.nPackId;
  const int32_t d = static_cast<int32_t>(date), t = static_cast<int32_t>(time);
  memcpy(&fetch.nDate, &d, 4);
  memcpy(&fetch.nTime, &t, 4);
}

BOOL KrLiveLoginRecord(const CKRZIVeravServerAccountInfo& info, CKRStockReqFun0100& rec) {
  memset(&rec, 0, sizeof rec);
  // The defaults are set before the test, so a caller that gets FALSE still has a record with type
  // '0' and market 48.
  rec.cLoginType = '0';
  rec.nMarket = 48;
  if (info.pLoginRows == nullptr || info.nLoginCount <= 0) return FALSE;
  const char* row = info.pLoginRows;
  char text[33] = {0};
  memcpy(text, row, 8);
  KrCopyField(rec.szBranch, sizeof rec.szBranch, text);
  memset(text, 0, sizeof text);
  // The account takes 16 bytes: from offset 8 for kind 10113, from offset 24 for the others. The
  // password follows at 40 in both cases.
  memcpy(text, row + (info.nKind == 10113 ? 8 : 24), 16);
  KrCopyField(rec.szAccount, sizeof rec.szAccount, text);
  memset(text, 0, sizeof text);
  memcpy(text, row + 40, 32);
  KrCopyField(rec.szPassword, sizeof rec.szPassword, text);
  // Wipes the password from the stack; unlike a plain memset, this call is not optimised away. The
  // copy in rec remains for the caller.
  SecureZeroMemory(text, sizeof text);
  return TRUE;
}

// An unknown type code changes only the market; the login type keeps the value the caller's kind
// had before.
CKRStockReqFun0100 KrFileLoginRecord(const KR_struLoginAccount& acc, KrLoginKind& kind) {
  if (acc.nAccType == 48)
    kind.cType = '0';
  else if (acc.nAccType == 1 || acc.nAccType == 2)
    kind.cType = '2';
  kind.nMarket = acc.nAccType;
  CKRStockReqFun0100 rec;
  memset(&rec, 0, sizeof rec);
  rec.cLoginType = kind.cType;
  rec.nMarket = kind.nMarket;
  char text[40] = {0};
  memcpy(text, acc.szBranch, 8);
  KrCopyField(rec.szBranch, sizeof rec.szBranch, text);
  memset(text, 0, sizeof text);
  memcpy(text, acc.szAccount, sizeof acc.szAccount);
  KrCopyField(rec.szAccount, sizeof rec.szAccount, text);
  return rec;
}

// The ticket is not touched, so a job still running for the row stays awaited. Rows out of range
// are ignored.
void CKR_RowSlots::UpdataPtrInfo(int row, int what, int id, int kind) {
  if (!Valid(row)) return;
  if (what == 0 || what == 1) m_slots[row].id = id;
  if (what == 0 || what == 2) m_slots[row].kind = kind;
}

// Erasing moves the later slots up by one and lowers Count, so the list's row must be deleted
// along with it. The row's ticket goes too, and a connection that arrives late finds no row.
void CKR_RowSlots::DelPtrInfo(int row) {
  if (Valid(row)) m_slots.erase(m_slots.begin() + row);
}

unsigned CKR_RowSlots::Expect(int row) {
  if (!Valid(row)) return 0;
  // 0 means that no job is running, so the counter skips it when it wraps round.
  if (++m_nextTicket == 0) ++m_nextTicket;
  m_slots[row].ticket = m_nextTicket;
  return m_nextTicket;
}

int CKR_RowSlots::Arrived(unsigned ticket) {
  // Without this test a ticket of 0 would match the first idle slot. A real ticket follows its
  // row: if row 5 waits for ticket 7 and row 2 is deleted, ticket 7 is found at row 4.
  if (ticket == 0) return -1;
  for (int r = 0; r < Count(); ++r)
    if (m_slots[r].ticket == ticket) {
      m_slots[r].ticket = 0;
      return r;
    }
  return -1;
}

// The first match wins; an id of -1 finds the first row that has no connection.
int CKR_RowSlots::RowOfId(int id) const {
  for (int r = 0; r < Count(); ++r)
    if (m_slots[r].id == id) return r;
  return -1;
}

int KrMultiEditLimit(int col) {
  switch (col) {
    case KR_COL_CODE:
    case KR_COL_BRANCH:
      return 12;
    case KR_COL_PASSWORD:
      return 24;
    default:
      return 0;
  }
}

BOOL KrMultiEditChar(int col, UINT ch) {
  // Backspace comes as character 8 and must pass, or the digit-only columns could not be
  // corrected.
  if (ch == 8) return TRUE;
  const bool digit = ch >= '0' && ch <= '9';
  switch (col) {
    case KR_COL_CODE:
      return digit || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    case KR_COL_PASSWORD:
    case KR_COL_BRANCH:
      return digit;
    default:
      return TRUE;
  }
}

// A work area from 0,0 to 1920,1040 and a size of 800 x 600 give 560,220. A window larger than the
// area gets a corner outside it: width 2000 gives x = -40.
POINT KrCentreIn(const RECT& work, int w, int h) {
  POINT p;
  p.x = work.left + (work.right - work.left - w) / 2;
  p.y = work.top + (work.bottom - work.top - h) / 2;
  return p;
}
