// The login dialog's rules that need no window: the input check, the remembered-account merge, the
// site lists and server tables built from UserConfig.ini and the site files, the speed-test head, the
// verification code's draws, the window region's scan-line rectangles and the upgrade offer.
#pragma once

#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrHeads.h"
#include "KrQuoteStore.h"
#include "KrShellFiles.h"
#include "KrShellRecords.h"
#include "TradeInline.h"
#include "TradeRecStockOrder.h"

// ---- input check

struct KrLoginInput {
  BOOL bSecurity;    // branch field shown and checked
  BOOL bVerifyCode;  // verification code compared
  CString strBranch;
  CString strAccount;
  CString strPassword;
  CString strCode;      // as typed
  CString strCodeKept;  // the drawn code, lower-cased
};
// 0 when the inputs are good, else 1 with the status-line message.
int KrCheckLoginInput(const KrLoginInput& in, CString& message);
// The login record of good inputs (branch only with bSecurity); the caller wipes it after the send.
void KrFillLoginRecord(const KrLoginInput& in, char cAccType, int nAccTypeCode, CKRStockReqFun0100& rec);

// ---- account kinds and remembered accounts

// The kind text and type character of a type code (48, 1, 2); FALSE for any other code.
BOOL KrAccountKindOf(int nTypeCode, CString& text, char& cType);
// Index of the account to preselect: the first with last-used mark '0', else 0; -1 when empty.
int KrPreselectedAccount(const std::vector<KR_struLoginAccount>& list);
// The records Account.data holds after a good login (the whole file is rewritten from them). Every
// listed record of remembered is marked '1' (in remembered too); removed ones are dropped.
std::vector<KR_struLoginAccount> KrMergeAccounts(std::vector<KR_struLoginAccount>& remembered, BOOL bSave,
                                                 const char* account, const char* branch, int nAccTypeCode,
                                                 int nTradeKind);

// ---- site lists and server tables

enum { KR_TRADE_SECTIONS = 4, KR_MARKET_SECTIONS = 3 };
extern const char* const kKrTradeSections[KR_TRADE_SECTIONS];    // TradeServerOne .. Four
extern const char* const kKrMarketSections[KR_MARKET_SECTIONS];  // MarketServerNormal, Future, Option
extern const int kKrMarketKinds[KR_MARKET_SECTIONS];             // 10211, 10212, 10213

struct KrSiteList {
  int nKind;
  std::vector<KR_struSiteEntry> entries;
};

// The trade kind code of a section's Type ("Normal", "Credit", "Future", "Option", case-sensitive), or 0.
int KrTradeKindOfType(const CString& type);
// The name of a trade kind for UserConfig.ini, or null.
const char* KrTypeOfTradeKind(int kind);
// One trade section with SetSite (its site records through KrSiteEntryFromRecord): 0 (list appended, or nothing for an empty IP), -1 when Type is unknown.
int KrReadTradeSiteIni(CKR_IniFile& ini, LPCSTR section, const KR_struSiteRecord* records, int count,
                       std::vector<KrSiteList>& lists);
// One market section with SetSite: the entries (empty for an empty IP).
std::vector<KR_struSiteEntry> KrReadMarketSiteIni(CKR_IniFile& ini, int sectionIndex, const KR_struSiteRecord* records,
                                                  int count);
// The trade lists without SetSite: main, "Back" and the non-empty "Back1".."Back100" of each section.
std::vector<KrSiteList> KrTradeListsFromIni(CKR_IniFile& ini);
// A market table without SetSite: the section, "Back" and the non-empty numbered backups (address and
// port only); empty when the section's IP is empty.
std::vector<CKRRADorivuServerInfo> KrMarketTableFromIni(CKR_IniFile& ini, int sectionIndex);

// How a table's texts and kind are taken from the entries.
enum KrTableMode {
  KR_TABLE_SITENAME,        // first text := site name, kind := the list's kind
  KR_TABLE_NAME,            // first text := name, kind := the list's kind
  KR_TABLE_SITENAME_NOKIND  // first text := site name, kind 0
};
std::vector<CKRZIVeravServerInfo> KrTradeTable(const KrSiteList& list, KrTableMode mode);
// Market table from entries: first text := name (bSiteName FALSE) or site name, kind := entry kind.
std::vector<CKRRADorivuServerInfo> KrMarketTable(const std::vector<KR_struSiteEntry>& entries, BOOL bSiteName);
// The first list of a kind that has entries, or null; the name of its first main entry.
const KrSiteList* KrFirstListOf(const std::vector<KrSiteList>& lists, int kind);
CString KrMainNameOf(const KrSiteList& list);
// The trade-type menu's items: (name, kind), one per distinct name, in list order.
std::vector<std::pair<CString, int>> KrTradeMenuItems(const std::vector<KrSiteList>& lists);

// The speed test's request head (101 bytes): function 41000 trade, 31012 market.
__KR_ReqHead_Normal KrSpeedHead(int nFunNo, int nCount, HWND hWnd);
// Moves the table record with the answered row's address, first text and port to the front (swap).
// TRUE when one was found.
template <typename Info>
BOOL KrSwapAnsweredFront(std::vector<Info>& table, const Info& answered);

// The queries the trade layer keeps fresh for a trade kind.
std::vector<int> KrMaintainedFunctions(int kind);

// ---- verification code

// The character of a draw r (0..61): digits, capitals, small letters.
char KrVerifyCodeChar(int r);
// Every draw of one picture, in the order the generator is asked.
struct KrVerifyDraws {
  char code[5];
  COLORREF clrBk;  // the raw value used as a colour
  COLORREF clrText;
  int x[4], y[4];
};
KrVerifyDraws KrDrawVerifyCode(int (*rnd)());

// ---- window region

// The rectangles of the non-black pixels of a 32-bit top-down image (bytes blue, green, red, x):
// one rectangle per run of each scan line.
std::vector<RECT> KrRegionRects(const DWORD* px, int w, int h);
// A region from such rectangles (one ExtCreateRegion); null when there are none.
HRGN KrRegionFromRects(const std::vector<RECT>& rects, int w, int h);

// ---- upgrade offer

// TRUE when the answer names a newer version than the local one; text is the prompt.
BOOL KrUpgradeOffered(int nLocal, const CKRServiceAnsFun9997& row, CString& text);
// Only http:// and https:// addresses are opened.
BOOL KrIsWebAddress(const char* address);

template <typename Info>
BOOL KrSwapAnsweredFront(std::vector<Info>& table, const Info& answered) {
  for (size_t i = 0; i < table.size(); ++i) {
    const Info& t = table[i];
    if (strncmp(t.szAddress, answered.szAddress, 20) == 0 &&
        strncmp(reinterpret_cast<const char*>(&t) + 24, reinterpret_cast<const char*>(&answered) + 24, 20) == 0 &&
        t.nPort == answered.nPort) {
      if (i != 0) std::swap(table[0], table[i]);
      return TRUE;
    }
  }
  return FALSE;
}
