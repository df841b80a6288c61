// The login dialog's rules that need no window.
#include "KrLoginRules.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

// Holds the login rules that work on plain data: input checks, the login record, the remembered
// accounts, site lists and server tables, the verification code, window regions and the upgrade
// test. Site data moves in two steps, from ini sections and site records into entries, then from
// entries into the tables the libraries take; without site files the market tables are read
// directly from the ini. The section, kind and word arrays for markets share one index, so their
// order must stay in step. Results go back by value or through the arguments, and no state is kept
// between calls.
const char* const kKrTradeSections[KR_TRADE_SECTIONS] = {"TradeServerOne", "TradeServerTwo", "TradeServerThree",
                                                         "TradeServerFour"};
const char* const kKrMarketSections[KR_MARKET_SECTIONS] = {"MarketServerNormal", "MarketServerFuture",
                                                           "MarketServerOption"};
const int kKrMarketKinds[KR_MARKET_SECTIONS] = {10211, 10212, 10213};
static const char* const kMarketWords[KR_MARKET_SECTIONS] = {"普通", "期货", "期权"};

namespace {

// Copies at most n characters of src and terminates (dst holds at least n + 1 bytes or exactly n when
// the text fills it).
void CopyText(char* dst, size_t size, const char* src, size_t n) {
  // strnlen limits the read, so src needs no terminator within n characters. With size 20, n 20
  // and a text of 25 characters, len is 20, is cut to 19, and the zero goes into byte 19. A size
  // of 0 is not allowed, because size - 1 would wrap round.
  size_t len = strnlen(src, n);
  if (len >= size) len = size - 1;
  memcpy(dst, src, len);
  dst[len] = '\0';
}

// Plain ranges do not depend on the locale, and the bytes of Chinese text, negative in a signed
// char, simply fail the test.
BOOL IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Stops at the first broken rule and returns 1 with its message; 0 leaves the message empty. The
// length limits 7, 38 and 31 are the ones KrFillLoginRecord copies with, so a checked input is not
// cut there. Change both together.
int KrCheckLoginInput(const KrLoginInput& in, CString& message) {
  message.Empty();
  if (in.bSecurity && in.strBranch.GetLength() > 7) {
    message = "营业部长度应小于8位!";
    return 1;
  }
  if (in.strAccount.IsEmpty()) {
    message = "账户不能为空!";
    return 1;
  }
  if (in.strAccount.GetLength() > 38) {
    message = "账户长度应小于39位!";
    return 1;
  }
  for (int i = 0; i < in.strAccount.GetLength(); ++i)
    if (!IsAlnum(in.strAccount[i])) {
      message = "请输入正确的账号信息!";
      return 1;
    }
  if (in.strPassword.IsEmpty()) {
    message = "密码不能为空!";
    return 1;
  }
  if (in.strPassword.GetLength() > 31) {
    message = "密码长度应小于32位!";
    return 1;
  }
  if (in.bVerifyCode) {
    // Only the typed copy is lowered, so strCodeKept has to be in lower case already. An empty
    // kept code refuses every entry, even an empty one.
    CString typed = in.strCode;
    typed.MakeLower();
    if (in.strCodeKept.IsEmpty() || typed != in.strCodeKept) {
      message = "请输入正确的验证码!";
      return 1;
    }
  }
  return 0;
}

void KrFillLoginRecord(const KrLoginInput& in, char cAccType, int nAccTypeCode, CKRStockReqFun0100& rec) {
  // Zeroing first leaves szBranch empty when bSecurity is off and puts zeros in the unused bytes
  // of the record that is sent.
  memset(&rec, 0, sizeof rec);
  rec.cLoginType = cAccType;
  rec.nMarket = nAccTypeCode;
  if (in.bSecurity) CopyText(rec.szBranch, sizeof rec.szBranch, in.strBranch, 7);
  CopyText(rec.szAccount, sizeof rec.szAccount, in.strAccount, 38);
  CopyText(rec.szPassword, sizeof rec.szPassword, in.strPassword, 31);
}

// For an unknown code both outputs keep their old values, so the caller must test the result.
// Codes 1 and 2 share type '2' and are told apart in the login record only by nMarket.
BOOL KrAccountKindOf(int nTypeCode, CString& text, char& cType) {
  switch (nTypeCode) {
    case 48:
      text = "资金账号", cType = '0';
      return TRUE;
    case 1:
      text = "深圳A股股东", cType = '2';
      return TRUE;
    case 2:
      text = "上海A股股东", cType = '2';
      return TRUE;
    default:
      return FALSE;
  }
}

// Gives the index of the first row marked '0' as last used, the first row when none is marked, and
// -1 for an empty list.
int KrPreselectedAccount(const std::vector<KR_struLoginAccount>& list) {
  if (list.empty()) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].cLastUsed == '0') return static_cast<int>(i);
  return 0;
}

// Returns the rows to keep, with at most one marked as last used. Rows whose cState is not '0' are
// left out, and the kept ones lose their mark in remembered as well as in the copy. When saving, a
// row with the same account and trade kind gets the new branch and the mark; otherwise a new row
// is added at the end. The same account under two kinds therefore has two rows.
std::vector<KR_struLoginAccount> KrMergeAccounts(std::vector<KR_struLoginAccount>& remembered, BOOL bSave,
                                                 const char* account, const char* branch, int nAccTypeCode,
                                                 int nTradeKind) {
  std::vector<KR_struLoginAccount> out;
  std::vector<size_t> from;  // index in remembered of each copy
  for (size_t i = 0; i < remembered.size(); ++i) {
    if (remembered[i].cState != '0') continue;
    remembered[i].cLastUsed = '1';
    out.push_back(remembered[i]);
    from.push_back(i);
  }
  auto sameAccount = [&](const KR_struLoginAccount& r) {
    return strncmp(r.szAccount, account, sizeof r.szAccount) == 0;
  };
  if (bSave) {
    for (size_t k = 0; k < out.size(); ++k)
      if (sameAccount(out[k]) && out[k].nTradeKind == nTradeKind) {
        CopyText(out[k].szBranch, sizeof out[k].szBranch, branch, 38);
        out[k].cLastUsed = '0';
        return out;
      }
    KR_struLoginAccount r;
    memset(&r, 0, sizeof r);
    CopyText(r.szAccount, sizeof r.szAccount, account, 38);
    CopyText(r.szBranch, sizeof r.szBranch, branch, 38);
    r.cState = '0';
    r.nAccType = nAccTypeCode;
    r.cLastUsed = '0';
    // A kind outside 10111 to 10114 is stored as 0, while the search above compares the kind as it
    // was passed in.
    r.nTradeKind = (nTradeKind >= 10111 && nTradeKind <= 10114) ? nTradeKind : 0;
    out.push_back(r);
  } else {
    // Without saving nothing is added: the first row with this account is marked whatever its
    // trade kind, and an unknown account leaves no row marked.
    for (KR_struLoginAccount& r : out)
      if (sameAccount(r)) {
        r.cLastUsed = '0';
        break;
      }
  }
  return out;
}

// ---- sites

int KrTradeKindOfType(const CString& type) {
  static const char* const names[] = {"Normal", "Credit", "Future", "Option"};
  for (int i = 0; i < 4; ++i)
    if (strcmp(type, names[i]) == 0) return 10111 + i;
  return 0;
}

const char* KrTypeOfTradeKind(int kind) {
  static const char* const names[] = {"Normal", "Credit", "Future", "Option"};
  return kind >= 10111 && kind <= 10114 ? names[kind - 10111] : nullptr;
}

namespace {
// Builds the entry of a section's main server, marked '0', which is the mark KrMainNameOf looks
// for. A missing port becomes 0 through atoi, and a missing SiteName is replaced by defaultSite.
KR_struSiteEntry MainEntry(CKR_IniFile& ini, LPCSTR section, int kind, LPCSTR defaultSite) {
  KR_struSiteEntry e;
  memset(&e, 0, sizeof e);
  e.nKind = kind;
  e.cMarker = '0';
  e.nPort = atoi(ini.GetString(section, "Port"));
  CopyText(e.szAddress, sizeof e.szAddress, ini.GetString(section, "IP"), 19);
  CopyText(e.szName, sizeof e.szName, ini.GetString(section, "Name"), 19);
  CString site = ini.GetString(section, "SiteName");
  CopyText(e.szSiteName, sizeof e.szSiteName, site.IsEmpty() ? CString(defaultSite) : site, 19);
  return e;
}
}  // namespace

// Appends to lists and does not clear it, so one call per section builds up the whole set. An
// unknown Type gives -1; a section without an IP gives 0 and adds nothing, not even its site
// records. The main server goes first, followed by the records of the same kind in their file
// order.
int KrReadTradeSiteIni(CKR_IniFile& ini, LPCSTR section, const KR_struSiteRecord* records, int count,
                       std::vector<KrSiteList>& lists) {
  int kind = KrTradeKindOfType(ini.GetString(section, "Type"));
  if (kind == 0) return -1;
  if (ini.GetString(section, "IP").IsEmpty()) return 0;
  KrSiteList list;
  list.nKind = kind;
  list.entries.push_back(MainEntry(ini, section, kind, "默认站点"));
  for (int i = 0; i < count; ++i)
    if (records[i].nServerType == kind) list.entries.push_back(KrSiteEntryFromRecord(records[i], kind));
  lists.push_back(std::move(list));
  return 0;
}

// The index must lie in 0 to 2, as it picks the section, the kind and the default site name alike.
// Without a main IP the result is empty even if records of this kind exist.
std::vector<KR_struSiteEntry> KrReadMarketSiteIni(CKR_IniFile& ini, int sectionIndex, const KR_struSiteRecord* records,
                                                  int count) {
  std::vector<KR_struSiteEntry> v;
  LPCSTR section = kKrMarketSections[sectionIndex];
  int kind = kKrMarketKinds[sectionIndex];
  if (ini.GetString(section, "IP").IsEmpty()) return v;
  v.push_back(MainEntry(ini, section, kind, kMarketWords[sectionIndex]));
  for (int i = 0; i < count; ++i)
    if (records[i].nServerType == kind) v.push_back(KrSiteEntryFromRecord(records[i], kind));
  return v;
}

// Used when there are no site files: main and backup servers come from the ini alone. A section
// counts as soon as its Type is known, even without an IP.
std::vector<KrSiteList> KrTradeListsFromIni(CKR_IniFile& ini) {
  std::vector<KrSiteList> lists;
  for (LPCSTR section : kKrTradeSections) {
    int kind = KrTradeKindOfType(ini.GetString(section, "Type"));
    if (kind == 0) continue;
    KrSiteList list;
    list.nKind = kind;
    KR_struSiteEntry e;
    memset(&e, 0, sizeof e);
    e.nKind = kind;
    e.cMarker = '0';
    e.nPort = atoi(ini.GetString(section, "Port"));
    CopyText(e.szAddress, sizeof e.szAddress, ini.GetString(section, "IP"), 19);
    CopyText(e.szName, sizeof e.szName, ini.GetString(section, "Name"), 19);
    list.entries.push_back(e);
    // KrIniBackupServers gives "Back" only when its IP is set; the list keeps it even when empty.
    CString back = CString(section) + "Back";
    memset(&e, 0, sizeof e);
    e.nKind = kind;
    e.cMarker = '1';
    e.nPort = atoi(ini.GetString(back, "Port"));
    CopyText(e.szAddress, sizeof e.szAddress, ini.GetString(back, "IP"), 19);
    list.entries.push_back(e);
    for (int i = 1; i <= 100; ++i) {
      CString numbered;
      numbered.Format("%sBack%d", section, i);
      CString ip = ini.GetString(numbered, "IP");
      // Gaps in the numbering are allowed: with Back1 and Back3 set, both are taken, because the
      // loop looks at all hundred numbers.
      if (ip.IsEmpty()) continue;
      memset(&e, 0, sizeof e);
      e.nKind = kind;
      e.cMarker = '1';
      e.nPort = atoi(ini.GetString(numbered, "Port"));
      CopyText(e.szAddress, sizeof e.szAddress, ip, 19);
      list.entries.push_back(e);
    }
    lists.push_back(std::move(list));
  }
  return lists;
}

// With a main IP there are at least two rows, since the "Back" row is added even when its section
// is empty. If only Back3 is set besides the main server, the rows are main, Back and Back3.
std::vector<CKRRADorivuServerInfo> KrMarketTableFromIni(CKR_IniFile& ini, int sectionIndex) {
  std::vector<CKRRADorivuServerInfo> v;
  LPCSTR section = kKrMarketSections[sectionIndex];
  if (ini.GetString(section, "IP").IsEmpty()) return v;
  auto add = [&](LPCSTR s) {
    CKRRADorivuServerInfo r;
    memset(&r, 0, sizeof r);
    CopyText(r.szAddress, sizeof r.szAddress, ini.GetString(s, "IP"), 19);
    r.nPort = atoi(ini.GetString(s, "Port"));
    v.push_back(r);
  };
  add(section);
  CString back = CString(section) + "Back";
  add(back);
  for (int i = 1; i <= 100; ++i) {
    CString numbered;
    numbered.Format("%sBack%d", section, i);
    if (!ini.GetString(numbered, "IP").IsEmpty()) add(numbered);
  }
  return v;
}

// Rows keep the order of the entries. The mode decides two things: KR_TABLE_NAME takes szName
// where the others take szSiteName, and KR_TABLE_SITENAME_NOKIND leaves nSiteType at 0.
std::vector<CKRZIVeravServerInfo> KrTradeTable(const KrSiteList& list, KrTableMode mode) {
  std::vector<CKRZIVeravServerInfo> v;
  for (const KR_struSiteEntry& e : list.entries) {
    CKRZIVeravServerInfo r;
    memset(&r, 0, sizeof r);
    CopyText(r.szAddress, sizeof r.szAddress, e.szAddress, 19);
    r.nPort = e.nPort;
    CopyText(r.szName1, sizeof r.szName1, mode == KR_TABLE_NAME ? e.szName : e.szSiteName, 19);
    CopyText(r.szName2, sizeof r.szName2, e.szSecond, 19);
    r.nSiteType = mode == KR_TABLE_SITENAME_NOKIND ? 0 : list.nKind;
    v.push_back(r);
  }
  return v;
}

std::vector<CKRRADorivuServerInfo> KrMarketTable(const std::vector<KR_struSiteEntry>& entries, BOOL bSiteName) {
  std::vector<CKRRADorivuServerInfo> v;
  for (const KR_struSiteEntry& e : entries) {
    CKRRADorivuServerInfo r;
    memset(&r, 0, sizeof r);
    // The entries' texts are terminated within their 20 bytes; the table keeps at most 19 characters.
    CopyText(r.szAddress, sizeof r.szAddress, e.szAddress, 20);
    r.nPort = e.nPort;
    CopyText(r.szText1, sizeof r.szText1, bSiteName ? e.szSiteName : e.szName, 20);
    CopyText(r.szText2, sizeof r.szText2, e.szSecond, 20);
    r.nSiteType = e.nKind;
    v.push_back(r);
  }
  return v;
}

// The pointer goes into lists and is valid only until that vector changes. Lists without entries
// are passed over, so callers need not test for them.
const KrSiteList* KrFirstListOf(const std::vector<KrSiteList>& lists, int kind) {
  for (const KrSiteList& l : lists)
    if (l.nKind == kind && !l.entries.empty()) return &l;
  return nullptr;
}

CString KrMainNameOf(const KrSiteList& list) {
  for (const KR_struSiteEntry& e : list.entries)
    if (e.cMarker == '0') return CString(e.szName, (int)strnlen(e.szName, sizeof e.szName));
  return CString();
}

// Lists with the same main name share one menu item, which carries the kind of the first of them;
// the names are compared with those already taken.
std::vector<std::pair<CString, int>> KrTradeMenuItems(const std::vector<KrSiteList>& lists) {
  std::vector<std::pair<CString, int>> items;
  for (const KrSiteList& l : lists) {
    CString name = KrMainNameOf(l);
    bool used = false;
    for (const auto& it : items) used = used || it.first == name;
    if (!used) items.emplace_back(name, l.nKind);
  }
  return items;
}

// One head serves both speed tests; only the function number, the row count and the window that
// gets the answer differ.
__KR_ReqHead_Normal KrSpeedHead(int nFunNo, int nCount, HWND hWnd) {
  __KR_ReqHead_Normal h;
  memset(&h, 0, sizeof h);
  h.nHeadSize = 101;
  h.nFunNo = nFunNo;
  h.nItemCount[0] = nCount;
  h.nItemSize[0] = 72;
  h.nAnsMsg = WM_USER + 20;
  KR_SetHeadWnd(h, hWnd);
  h.nReqClass = 2000000;
  return h;
}

std::vector<int> KrMaintainedFunctions(int kind) {
  if (kind == 10113) return {130303, 130306, 130304, 130302, 130301};
  if (kind == 10114) return {140303, 140306, 140304, 140302, 140301};
  return {};
}

// ---- verification code

char KrVerifyCodeChar(int r) {
  if (r < 10) return static_cast<char>('0' + r);
  if (r < 36) return static_cast<char>('A' + (r - 10));
  return static_cast<char>('a' + (r - 36));
}

// The order of the draws is part of the result for a given rnd: four characters, the background,
// then blue, green and red of the text, then y before x for each character. Each character gets
// its own 20 wide column, so the third, i = 2, starts at x 40 to 44.
KrVerifyDraws KrDrawVerifyCode(int (*rnd)()) {
  KrVerifyDraws d;
  memset(&d, 0, sizeof d);
  for (int i = 0; i < 4; ++i) d.code[i] = KrVerifyCodeChar(rnd() % 62);
  // The raw value is the colour: red from its lowest byte, green from the next, blue 0.
  int bk = rnd();
  d.clrBk = RGB(bk & 0xFF, (bk >> 8) & 0xFF, 0);
  int b = rnd() % 256;
  int g = rnd() % 256;
  int r = rnd() % 256;
  d.clrText = RGB(r, g, b);
  for (int i = 0; i < 4; ++i) {
    d.y[i] = rnd() % 5;
    d.x[i] = rnd() % 5 + i * 20;
  }
  return d;
}

// ---- region

std::vector<RECT> KrRegionRects(const DWORD* px, int w, int h) {
  std::vector<RECT> rects;
  for (int y = 0; y < h; ++y) {
    const DWORD* row = px + static_cast<size_t>(y) * w;
    int x = 0;
    while (x < w) {
      while (x < w && (row[x] & 0xFFFFFF) == 0) ++x;
      if (x >= w) break;
      int start = x;
      while (x < w && (row[x] & 0xFFFFFF) != 0) ++x;
      rects.push_back(RECT{start, y, x, y + 1});
    }
  }
  return rects;
}

HRGN KrRegionFromRects(const std::vector<RECT>& rects, int w, int h) {
  // No rectangles means an empty region, made without a RGNDATA block. In both cases the handle
  // belongs to the caller.
  if (rects.empty()) return ::CreateRectRgn(0, 0, 0, 0);
  std::vector<char> buf(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATA* data = reinterpret_cast<RGNDATA*>(buf.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  ::SetRect(&data->rdh.rcBound, 0, 0, w, h);
  memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(buf.size()), data);
}

// ---- upgrade

BOOL KrUpgradeOffered(int nLocal, const CKRServiceAnsFun9997& row, CString& text) {
  if (!(nLocal < row.nNewestVersion)) return FALSE;
  text.Format("发现新版本，最新版本为%d.0,当前版本为:%d.0,前往下载最新程序？", row.nNewestVersion, nLocal);
  return TRUE;
}

BOOL KrIsWebAddress(const char* address) {
  if (address == nullptr) return FALSE;
  return _strnicmp(address, "http://", 7) == 0 || _strnicmp(address, "https://", 8) == 0;
}
