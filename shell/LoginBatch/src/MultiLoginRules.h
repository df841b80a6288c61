// The multi-account login's rules that need no window: trade site sections from UserConfig.ini (and the
// site records in site mode), account kinds and types, the row tests over the list's texts, the
// per-row connection slots, the records MultiAccount.data is written from, the link-state texts, the
// login request of one row and the editor input rules.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrHeads.h"
#include "KrShellFiles.h"
#include "TradeRecStockOrder.h"

// One configured group of trade servers: entry 0 is the section's main entry (role mark '0').
struct KR_struSiteSection {
  std::vector<KR_struSiteEntry> entries;
  int nKind;  // 10111..10114
};
typedef std::vector<KR_struSiteSection> KrSiteSections;

// The four trade kind names, exactly (letter case included).
int JudgeAccType(const CString& name);   // 10111..10114, or -1
int JudgeAccVaild(const CString& name);  // 0 for a kind name, else -1

// Where site mode finds its site records: TradeSite.data when it is there, else the four files the site
// dialog writes (TradeSiteNormal/Credit/Future/Option.data) joined in that order.
std::vector<KR_struSiteRecord> KrReadMultiLoginSites(const CString& tradeSitePath, const CString& configFolder);
// The sections of UserConfig.ini (TradeServerOne..Four), in settings or site mode (SYSTEM/SetSite).
KrSiteSections KrBuildSiteSections(CKR_IniFile& ini, const std::vector<KR_struSiteRecord>& siteRecords);

// The section whose main entry carries the name (the last such one), or null.
const KR_struSiteSection* KrSectionNamed(const KrSiteSections& sections, const CString& name);
// The last section of the kind that has a main entry, or null.
const KR_struSiteSection* KrSectionOfKind(const KrSiteSections& sections, int kind);
// The trade kind (10111..10114) of the named section's main entry; 0 when none matches.
int KrKindOfName(const KrSiteSections& sections, const CString& name);
// The names the account column offers: the blank entry, then every section's main entry name.
std::vector<CString> KrAccountChoices(const KrSiteSections& sections);
// One server record per entry of the section, in entry order.
std::vector<CKRZIVeravServerInfo> KrServerList(const KR_struSiteSection& section);

// The blank first entry of both drop-downs.
extern const char* const KR_MULTI_BLANK;
// Account types of column 2 (the blank entry first).
std::vector<CString> KrAccountTypes();

// Login type and market of an account type text ("资金账号" '0'/48, "深圳A股股东" '2'/1, "上海A股股东"
// '2'/2). Any other text leaves both as they were; FALSE then.
struct KrLoginKind {
  char cType = '0';
  int nMarket = 48;
};
BOOL TinyLoginInfo(const CString& text, KrLoginKind& kind);

// The list's texts as the row tests see them (column 4 the real password).
class IKrRowTexts {
 public:
  virtual ~IKrRowTexts() = default;
  virtual int Rows() const = 0;
  virtual CString Text(int row, int col) const = 0;
};
enum {
  KR_COL_CHECK = 0,
  KR_COL_ACCOUNT,
  KR_COL_TYPE,
  KR_COL_CODE,
  KR_COL_PASSWORD,
  KR_COL_BRANCH,
  KR_COL_LINK,
  KR_COL_INFO,
  KR_COL_SPARE,
  KR_COL_COUNT
};
extern const char* const KR_MULTI_LOGGED_IN;  // "登录成功"
// The default row's hint in the account-code column ("请输入账号代码"); never an account code.
extern const char* const KR_MULTI_CODE_PROMPT;
BOOL KrRowUsed(const IKrRowTexts& rows, int row);
// forSave: without the password and login-text tests.
BOOL KrRowComplete(const IKrRowTexts& rows, int row, BOOL forSave);
BOOL KrRowValidForLogin(const IKrRowTexts& rows, int row);

// The records MultiAccount.data is written from: one per row complete for saving, in row order; never a
// password. kind carries the account type code from one row to the next, as the dialog's does.
std::vector<KR_struLoginAccount> KrSaveRecords(const IKrRowTexts& rows, const KrSiteSections& sections,
                                               KrLoginKind& kind);

// Column 6 and 7 texts for a link state (col7 keeps its text for state 1).
void KrLinkTexts(int state, CString& col6, CString& col7);

// The 101-byte head and 152-byte row of one row's login. Account and branch keep at most 38 and 7
// characters, the password at most 31.
void KrBuildLoginReq(int row, const KrLoginKind& kind, const CString& account, const CString& password,
                     const CString& branch, HWND dialog, long date, long time, __KR_ReqHead_Normal& head,
                     CKRStockReqFun0100& req);
// The fetch head of a good login answer.
void KrBuildFetchHead(const __KR_AnsHead_Normal& ans, long date, long time, __KR_AnsHead_Normal& fetch);
// The row values of a live connection's first login row (244 bytes): branch, account (futures: the
// second field), the fourth field as password. FALSE when the connection has no login row.
BOOL KrLiveLoginRecord(const CKRZIVeravServerAccountInfo& info, CKRStockReqFun0100& rec);
// The row values of a remembered account (empty password); sets the login kind from its type code.
CKRStockReqFun0100 KrFileLoginRecord(const KR_struLoginAccount& acc, KrLoginKind& kind);

// The per-row connection slots, kept aligned with the rows by position. A job in flight is remembered
// by its ticket, so a late connection id reaches the row that asked for it, wherever the row moved.
class CKR_RowSlots {
 public:
  explicit CKR_RowSlots(int n = 200) : m_slots(static_cast<size_t>(n)) {}
  int Count() const { return static_cast<int>(m_slots.size()); }
  int GetID(int row) const { return Valid(row) ? m_slots[row].id : -1; }
  int GetType(int row) const { return Valid(row) ? m_slots[row].kind : -1; }
  // what 0 both, 1 the id, 2 the kind; anything else nothing.
  void UpdataPtrInfo(int row, int what, int id, int kind);
  void DelPtrInfo(int row);
  // A new job for the row: its ticket (the row's earlier ticket no longer counts).
  unsigned Expect(int row);
  // The row that waits for the ticket (its ticket is then spent), or -1.
  int Arrived(unsigned ticket);
  // Whether a job is still making the row's connection.
  bool Awaits(int row) const { return Valid(row) && m_slots[row].ticket != 0; }
  // The row whose slot holds the connection, or -1.
  int RowOfId(int id) const;

 private:
  struct Slot {
    int id = -1;
    int kind = -1;
    unsigned ticket = 0;
  };
  bool Valid(int row) const { return row >= 0 && row < Count(); }
  std::vector<Slot> m_slots;
  unsigned m_nextTicket = 0;
};

// Editor input rules: the longest text and the characters a typed key may add.
int KrMultiEditLimit(int col);
BOOL KrMultiEditChar(int col, UINT ch);

// The top-left corner that centres a w x h client area in the work area.
POINT KrCentreIn(const RECT& work, int w, int h);

// A copy of a text into a fixed field: at most width - 1 bytes and a terminator, the rest zero.
void KrCopyField(char* field, size_t width, const char* text);
