// The multi-account login's rules by table: site sections from settings files in both modes, account
// kinds and types, the row tests, the slots, the saved records, the link texts, the login request, the
// editor rules, centring and the one time helper.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <string>

#include "KrPath.h"
#include "ToolBox.h"
#include "MultiLoginRules.h"

namespace {

// A settings file in a temporary folder, written from its text.
class IniFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, tmp);
    // The process id in the folder name keeps two test processes running at once from overwriting
    // each other's files.
    dir_ = KrPathJoin(tmp, "kr_multi_rules_" + std::to_string(::GetCurrentProcessId()));
    ::CreateDirectoryA(dir_.c_str(), nullptr);
    path_ = KrPathJoin(dir_, "UserConfig.ini");
  }
  // RemoveDirectory takes an empty folder only, so the files a test may have written are deleted
  // by name first. A test that writes a further file has to add it here, or the folder stays
  // behind.
  void TearDown() override {
    ::DeleteFileA(path_.c_str());
    for (const char* k : {"TradeSite.data", "TradeSiteNormal.data", "TradeSiteOption.data"})
      ::DeleteFileA(KrPathJoin(dir_, k).c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }
  // Each call replaces the whole file, so one test can try several settings in turn. Binary mode
  // keeps the line ends as plain \n.
  void Write(const std::string& text) {
    FILE* f = fopen(path_.c_str(), "wb");
    fputs(text.c_str(), f);
    fclose(f);
  }
  // The file is opened anew on each call, so the sections reflect the latest Write. Leaving out
  // the argument stands for having no site records.
  KrSiteSections Build(const std::vector<KR_struSiteRecord>& sites = {}) {
    CKR_IniFile ini(path_.c_str());
    return KrBuildSiteSections(ini, sites);
  }
  std::string dir_, path_;
};

// Stops at 20 bytes even when the address has no terminator, so a full field can be compared too.
std::string Addr(const KR_struSiteEntry& e) {
  return std::string(e.szAddress, strnlen(e.szAddress, 20));
}

// Texts are copied without a length check, so callers pass only short ones that fit their fields.
KR_struSiteRecord Site(const char* address, int port, int kind, const char* name) {
  KR_struSiteRecord r;
  memset(&r, 0, sizeof r);
  strcpy(r.szAddress, address);
  r.nPort = port;
  strcpy(r.szSiteName, name);
  memset(r.cGradeText, 'x', sizeof r.cGradeText);  // bytes past the entry never reach it
  r.nServerType = kind;
  return r;
}

// Rows as the list holds them.
struct TableRows : IKrRowTexts {
  // Nine cells a row, in the list's column order: 1 account, 2 type, 3 code, 4 password, 5 branch,
  // 7 login text. Columns 0, 6 and 8 stay empty here.
  std::vector<std::vector<std::string>> cells;
  int Rows() const override { return static_cast<int>(cells.size()); }
  // A row outside the table reads as empty text, but the column is not checked and must be 0 to 8.
  CString Text(int row, int col) const override {
    return row >= 0 && row < Rows() ? CString(cells[row][col].c_str()) : CString();
  }
  void Add(const char* account, const char* type, const char* code, const char* password, const char* branch = "",
           const char* info = "") {
    cells.push_back({"", account, type, code, password, branch, "", info, ""});
  }
};

}  // namespace

// Covers how numbered sections are read: a backup without a Type belongs to its main section, gaps
// in the backup numbers do not end the reading, and a section with an unknown Type is dropped
// whole.
TEST_F(IniFixture, SettingsModeSectionsWithBackupsGapsAndKinds) {
  Write(
      "[SYSTEM]\nSetSite=0\n"
      "[TradeServerOne]\nType=Option\nIP=10.0.0.1\nPort=80x\nName=期权账户\n"
      "[TradeServerTwo]\nType=Normal\nIP=\nPort=7000\nName=普通账户\n"
      "[TradeServerTwoBack]\nIP=10.0.1.9\nPort=7001\n"
      "[TradeServerTwoBack3]\nIP=10.0.2.3\nPort=7003\n"
      "[TradeServerTwoBack7]\nIP=10.0.2.7\nPort=7007\n"
      "[TradeServerTwoBack101]\nIP=10.0.9.9\nPort=7101\n"
      "[TradeServerThree]\nType=option\nIP=10.0.0.3\nName=小写\n"
      "[TradeServerFour]\nType=Normal\nIP=10.0.0.4\nPort=7400\nName=期权账户\n");
  KrSiteSections s = Build();
  // Four sections are written and Three is dropped, so Four moves up to index 2. The checks on
  // s[2] below depend on that.
  ASSERT_EQ(3u, s.size()) << "a Type of \"option\" is no kind name";
  // One: 2 entries, the backup empty.
  EXPECT_EQ(10114, s[0].nKind);
  ASSERT_EQ(2u, s[0].entries.size());
  // The marker gives the role: '0' for the main entry, '1' for the plain Back section, '2' for a
  // numbered backup.
  EXPECT_EQ('0', s[0].entries[0].cMarker);
  EXPECT_EQ(80, s[0].entries[0].nPort) << "\"80x\" reads as 80";
  EXPECT_EQ("10.0.0.1", Addr(s[0].entries[0]));
  EXPECT_STREQ("期权账户", s[0].entries[0].szName);
  EXPECT_EQ('1', s[0].entries[1].cMarker);
  EXPECT_EQ("", Addr(s[0].entries[1]));
  EXPECT_EQ(0, s[0].entries[1].nPort);
  EXPECT_EQ(0, s[0].entries[0].szSiteName[0]) << "settings mode sets no site name";
  // Two: empty IP kept; back, then numbers 3 and 7 (101 never read).
  ASSERT_EQ(4u, s[1].entries.size());
  EXPECT_EQ("", Addr(s[1].entries[0]));
  EXPECT_EQ("10.0.1.9", Addr(s[1].entries[1]));
  EXPECT_EQ("10.0.2.3", Addr(s[1].entries[2]));
  EXPECT_EQ('2', s[1].entries[2].cMarker);
  EXPECT_EQ(7007, s[1].entries[3].nPort);
  // The backups name no Type of their own, so their kind must come from the main section.
  for (const KR_struSiteEntry& e : s[1].entries) EXPECT_EQ(10111, e.nKind);
  // The last section of a shared name decides.
  EXPECT_EQ(&s[2], KrSectionNamed(s, "期权账户"));
  // Sections 0 and 2 share this name with kinds 10114 and 10111. The later one wins, hence 10111.
  EXPECT_EQ(10111, KrKindOfName(s, "期权账户"));
  EXPECT_EQ(0, KrKindOfName(s, "没有"));
  std::vector<CString> names = KrAccountChoices(s);
  // One blank entry and three names: the shared name is listed twice, not merged, so section i
  // stands at index i + 1.
  ASSERT_EQ(4u, names.size());
  EXPECT_EQ(CString("        "), names[0]);
  EXPECT_EQ(CString("普通账户"), names[2]);
  // Server records from a section: every entry, kind 0.
  std::vector<CKRZIVeravServerInfo> list = KrServerList(s[1]);
  // The main entry with the empty address is passed on as well, so list indexes match entry
  // indexes.
  ASSERT_EQ(4u, list.size());
  EXPECT_STREQ("10.0.2.7", list[3].szAddress);
  EXPECT_EQ(0, list[3].nRole);
  EXPECT_EQ(0, list[3].nSiteType);
}

// SetSite picks the mode by its number: "1" and "2" take the site records, while "0", an empty
// value and "abc", which counts as 0, stay with the settings file.
TEST_F(IniFixture, SiteModeTakesSiteRecordsPerKindAndDropsEmptyAddresses) {
  const char* ini =
      "[SYSTEM]\nSetSite=%s\n"
      "[TradeServerOne]\nType=Normal\nIP=10.0.0.1\nPort=7000\nName=普通账户\nSiteName=主站\n"
      "[TradeServerOneBack]\nIP=10.0.1.1\nPort=7001\n"
      "[TradeServerTwo]\nType=Option\nIP=10.0.0.2\nPort=7100\nName=期权账户\n"
      "[TradeServerThree]\nType=Credit\nIP=\nName=信用账户\n";
  struct Case {
    const char* setSite;
    // Section Three has an empty IP. Settings mode keeps it, giving 3 sections; site mode drops
    // it, giving 2.
    size_t sections;
  } cases[] = {{"2", 2}, {"abc", 3}, {"", 3}, {"0", 3}};
  // Records are matched to sections by kind: the first and third go to the 10111 section, the
  // second to 10114, and the fourth, 10211, finds no section.
  std::vector<KR_struSiteRecord> sites = {Site("1.1.1.1", 1, 10111, "甲"), Site("2.2.2.2", 2, 10114, "乙"),
                                          Site("3.3.3.3", 3, 10111, "丙"), Site("4.4.4.4", 4, 10211, "丁")};
  for (const Case& c : cases) {
    char text[1024];
    snprintf(text, sizeof text, ini, c.setSite);
    Write(text);
    KrSiteSections s = Build(sites);
    ASSERT_EQ(c.sections, s.size()) << c.setSite;
  }
  {
    char text[1024];
    snprintf(text, sizeof text, ini, "1");
    Write(text);
  }
  KrSiteSections s = Build(sites);
  ASSERT_EQ(2u, s.size());
  // The TradeServerOneBack section adds nothing in this mode; otherwise there would be four
  // entries.
  ASSERT_EQ(3u, s[0].entries.size()) << "settings entry, then the first and third record";
  EXPECT_STREQ("主站", s[0].entries[0].szSiteName);
  EXPECT_EQ("1.1.1.1", Addr(s[0].entries[1]));
  EXPECT_EQ("3.3.3.3", Addr(s[0].entries[2]));
  EXPECT_EQ(3, s[0].entries[2].nPort);
  EXPECT_EQ(10111, s[0].entries[2].nKind);
  EXPECT_STREQ("丙", s[0].entries[2].szSiteName);
  // Filled as the login dialog fills its site entries: role mark '1', the site name as name and site name.
  EXPECT_EQ('1', s[0].entries[2].cMarker);
  EXPECT_STREQ("丙", s[0].entries[2].szName);
  EXPECT_EQ(0, s[0].entries[2].szSpare[0]);
  for (size_t k : {1, 2}) {
    // Entry 1 comes from record 0 and entry 2 from record 2, since record 1 is of another kind.
    // The comparison covers whole structures, including bytes behind the text terminators.
    const KR_struSiteEntry same = KrSiteEntryFromRecord(sites[k == 1 ? 0 : 2], 10111);
    EXPECT_EQ(0, memcmp(&same, &s[0].entries[k], sizeof same)) << k;
  }
  // Rows choose and save by the main entries' names only, never by a site entry's name.
  EXPECT_EQ(3u, KrAccountChoices(s).size());
  EXPECT_EQ(nullptr, KrSectionNamed(s, "丙"));
  EXPECT_EQ(0, KrKindOfName(s, "丙"));
  ASSERT_EQ(2u, s[1].entries.size());
  // No site file at all: one entry each.
  EXPECT_EQ(1u, Build({})[0].entries.size());
  // Without TradeSite.data the four files of the site dialog are joined.
  KR_struSiteRecord normal = Site("5.5.5.5", 5, 10111, "戊"), option = Site("6.6.6.6", 6, 10114, "己");
  // Only two of the four files are written, so an absent one must add nothing rather than fail the
  // reading. The ordinary sites come before the option sites.
  ASSERT_EQ(0, WriteTradeSiteFile(1, &normal, KrPathJoin(dir_, "TradeSiteNormal.data").c_str()));
  ASSERT_EQ(0, WriteTradeSiteFile(1, &option, KrPathJoin(dir_, "TradeSiteOption.data").c_str()));
  std::vector<KR_struSiteRecord> joined =
      KrReadMultiLoginSites(KrPathJoin(dir_, "TradeSite.data").c_str(), dir_.c_str());
  ASSERT_EQ(2u, joined.size());
  EXPECT_EQ(5, joined[0].nPort);
  // The two separate files still exist at this point, so a count of 1 shows that they are ignored,
  // not added.
  ASSERT_EQ(0, WriteTradeSiteFile(1, &option, KrPathJoin(dir_, "TradeSite.data").c_str()));
  joined = KrReadMultiLoginSites(KrPathJoin(dir_, "TradeSite.data").c_str(), dir_.c_str());
  ASSERT_EQ(1u, joined.size()) << "TradeSite.data alone when it is there";
  // An unknown configuration folder: no sections.
  CKR_IniFile none("");
  EXPECT_TRUE(KrBuildSiteSections(none, sites).empty());
}

// Kind names match exactly: another case or a trailing space makes them unknown. JudgeAccVaild
// answers 0 for a known name and -1 for an unknown one, so its result must not be used as a truth
// value.
TEST(MultiLoginRules, KindNamesAndAccountTypes) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"Normal", 10111}, {"Credit", 10112}, {"Future", 10113}, {"Option", 10114},
               {"option", -1},    {"NORMAL", -1},    {"", -1},          {"Normal ", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.type, JudgeAccType(c.name)) << c.name;
    EXPECT_EQ(c.type == -1 ? -1 : 0, JudgeAccVaild(c.name)) << c.name;
  }
  struct TypeCase {
    const char* text;
    char type;
    int market;
  } types[] = {
      {"资金账号", '0', 48}, {"深圳A股股东", '2', 1}, {"上海A股股东", '2', 2}, {"        ", '2', 2}, {"", '2', 2}};
  // One object serves the whole table on purpose: a blank or empty type leaves it unchanged. The
  // last two cases expect '2' and 2 because the Shanghai case ran just before them, so the order
  // of the cases matters.
  KrLoginKind kind;
  for (const TypeCase& t : types) {
    TinyLoginInfo(t.text, kind);
    EXPECT_EQ(t.type, kind.cType) << t.text;
    EXPECT_EQ(t.market, kind.nMarket) << t.text;
  }
}

// The tests build on each other. A used row has an account chosen; a complete one also has type,
// code and password and is not logged in; with TRUE, neither the password nor the login matters. A
// row valid for login is complete and shares its code with no other row.
TEST(MultiLoginRules, RowTests) {
  TableRows r;
  r.Add("普通账户", "资金账号", "1001", "123456");             // 0 complete, valid
  r.Add("        ", "资金账号", "1002", "123456");             // 1 placeholder: not used
  r.Add("普通账户", "资金账号", "1003", "");                   // 2 complete for saving only
  r.Add("普通账户", "资金账号", "1004", "1", "", "登录成功");  // 3 logged in: not complete
  r.Add("普通账户", "", "1005", "1");                          // 4 no type
  // Rows 5 and 6 differ in password but share a code, so both are refused, not just the second.
  r.Add("期权账户", "资金账号", "1006", "1");                  // 5 duplicate code with 6
  r.Add("期权账户", "资金账号", "1006", "2");                  // 6
  struct Case {
    int used, complete, save, valid;
  } want[] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}};
  for (int i = 0; i < r.Rows(); ++i) {
    EXPECT_EQ(want[i].used, KrRowUsed(r, i)) << i;
    EXPECT_EQ(want[i].complete, KrRowComplete(r, i, FALSE)) << i;
    EXPECT_EQ(want[i].save, KrRowComplete(r, i, TRUE)) << i;
    EXPECT_EQ(want[i].valid, KrRowValidForLogin(r, i)) << i;
  }
}

TEST(MultiLoginRules, SlotsShiftOnRemovalAndKeepTicketsWithTheirRows) {
  CKR_RowSlots s(6);
  // The second argument chooses what is stored: 0 the id and the type, 1 the id alone, 2 the type
  // alone, any other value nothing. So row 2 ends as 7 and 10111, row 3 as 103 and 10114, and row
  // 4 keeps 104 and 10111.
  for (int r = 0; r < 6; ++r) s.UpdataPtrInfo(r, 0, 100 + r, 10111);
  s.UpdataPtrInfo(2, 1, 7, 99);
  s.UpdataPtrInfo(3, 2, 99, 10114);
  s.UpdataPtrInfo(4, 3, 55, 55);
  // Row numbers outside the slots are ignored on writing and read as -1; 6 is the first one past
  // the end.
  for (int bad : {-1, 6, 1000}) {
    s.UpdataPtrInfo(bad, 0, 1, 1);
    EXPECT_EQ(-1, s.GetID(bad));
    EXPECT_EQ(-1, s.GetType(bad));
  }
  EXPECT_EQ(7, s.GetID(2));
  EXPECT_EQ(10111, s.GetType(2));
  EXPECT_EQ(103, s.GetID(3));
  EXPECT_EQ(10114, s.GetType(3));
  EXPECT_EQ(104, s.GetID(4));
  // The ticket stands for the row, not its number: asked for at row 4, it answers 3 once row 3 is
  // removed. It can be redeemed once, and a second Arrived gives -1.
  const unsigned ticket = s.Expect(4);
  s.DelPtrInfo(3);
  EXPECT_EQ(5, s.Count());
  EXPECT_EQ(104, s.GetID(3)) << "the row below moved up with its own id";
  EXPECT_EQ(10111, s.GetType(3));
  EXPECT_EQ(3, s.RowOfId(104));
  EXPECT_EQ(-1, s.RowOfId(103));
  // Only five slots are left, so removing row 9 must change nothing.
  s.DelPtrInfo(9);
  EXPECT_EQ(5, s.Count());
  EXPECT_EQ(3, s.Arrived(ticket)) << "the late id goes to the row that asked, at its new number";
  EXPECT_EQ(-1, s.Arrived(ticket));
  const unsigned first = s.Expect(0), second = s.Expect(0);
  EXPECT_EQ(-1, s.Arrived(first)) << "a newer job for the row replaces the older one";
  EXPECT_EQ(0, s.Arrived(second));
}

// Five rows give three records: the row with the blank account and the row with the empty type are
// left out. An account name without a section is still saved, with trade kind 0.
TEST(MultiLoginRules, SavedRecordsHoldNoPasswordAndCutLongTexts) {
  KrSiteSections sections(3);
  // The first and third section share a name, so a row choosing it is saved with the last one's
  // kind, 10112.
  const char* names[] = {"期权账户", "普通账户", "期权账户"};
  const int kinds[] = {10114, 10111, 10112};
  for (int i = 0; i < 3; ++i) {
    sections[i].nKind = kinds[i];
    sections[i].entries.resize(1);
    memset(&sections[i].entries[0], 0, sizeof(KR_struSiteEntry));
    sections[i].entries[0].cMarker = '0';
    sections[i].entries[0].nKind = kinds[i];
    strcpy(sections[i].entries[0].szName, names[i]);
  }
  const std::string long40(40, 'A'), code12 = "ABCDEFGH1234";
  TableRows r;
  r.Add("普通账户", "上海A股股东", "1001", "pw-secret1", "0001");
  r.Add("        ", "资金账号", "1002", "pw-secret2");
  r.Add("期权账户", "资金账号", long40.c_str(), "pw-secret3", long40.c_str());
  // A type of eight blanks counts as filled in, unlike an empty one, so this row is saved. It
  // takes account type 48 from the row before it.
  r.Add("无此账户", "        ", code12.c_str(), "pw-secret4");
  r.Add("普通账户", "", "1005", "pw-secret5");
  // Carried from row to row while saving: the first row sets market 2, the third sets 48, and the
  // fourth keeps that 48.
  KrLoginKind kind;
  std::vector<KR_struLoginAccount> recs = KrSaveRecords(r, sections, kind);
  ASSERT_EQ(3u, recs.size());
  struct Want {
    const char* account;
    int accType, tradeKind;
  } want[] = {{"1001", 2, 10111}, {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 48, 10112}, {"ABCDEFGH1234", 48, 0}};
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_STREQ(want[i].account, recs[i].szAccount) << i;
    EXPECT_EQ(0, recs[i].szAccount[38]) << "38 characters and a terminator";
    EXPECT_EQ(want[i].accType, recs[i].nAccType) << i << ": the blank type keeps the code last set";
    EXPECT_EQ(want[i].tradeKind, recs[i].nTradeKind) << i;
    EXPECT_EQ('0', recs[i].cState);
    EXPECT_EQ('0', recs[i].cLastUsed);
  }
  EXPECT_STREQ("0001", recs[0].szBranch);
  EXPECT_EQ(38u, strlen(recs[1].szBranch));
  // The records are searched as raw bytes, so a password left behind a terminator would be found
  // too.
  const std::string bytes(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(KR_struLoginAccount));
  EXPECT_EQ(std::string::npos, bytes.find("pw-"));
  EXPECT_EQ(std::string::npos, bytes.find("secret"));
}

// States 0 and 5 read as not connected and 1 as connected; the others tried, -1 included, read as
// connecting.
TEST(MultiLoginRules, LinkStateTexts) {
  struct Case {
    int state;
    const char *col6, *col7;
  } cases[] = {{0, "未连接", "未登录"},      {5, "未连接", "未登录"},      {1, "已连接", "登录成功"},
               {2, "正在连接...", "未登录"}, {6, "正在连接...", "未登录"}, {-1, "正在连接...", "未登录"}};
  for (const Case& c : cases) {
    // Column 7 starts as logged in, so each state other than 1 has to replace the text.
    CString col6, col7 = "登录成功";
    KrLinkTexts(c.state, col6, col7);
    EXPECT_EQ(CString(c.col6), col6) << c.state;
    EXPECT_EQ(CString(c.col7), col7) << c.state;
  }
}

TEST(MultiLoginRules, LoginRequestHeadAndRow) {
  __KR_ReqHead_Normal head;
  CKRStockReqFun0100 req;
  KrLoginKind kind;
  kind.cType = '2';
  kind.nMarket = 1;
  // The texts are longer than their fields: 45 characters of account are cut to 38, 35 of password
  // to 31 and 10 of branch to 7, each leaving room for a terminator.
  KrBuildLoginReq(200, kind, CString(std::string(45, 'C').c_str()), "12345678901234567890123456789012345", "0123456789",
                  reinterpret_cast<HWND>(0x1234), 20270315, 93005, head, req);
  EXPECT_EQ(101, head.nHeadSize);
  EXPECT_EQ(2000000, head.nServiceType);
  EXPECT_EQ(110100, head.nFunNo);
  // The row number travels in a single byte. Where char is signed, 200 would read back as -56, so
  // it has to be taken as unsigned.
  EXPECT_EQ(200, static_cast<unsigned char>(head.cTag));
  EXPECT_EQ(0, head.nItemGroups);
  EXPECT_EQ(1, head.nItemCount[0]);
  EXPECT_EQ(152, head.nItemSize[0]);
  EXPECT_EQ(1124, head.nAnsMsg);
  EXPECT_EQ(0x1234, head.nWnd);
  EXPECT_EQ(20270315, head.nDate);
  EXPECT_EQ(93005, head.nTime);
  EXPECT_EQ(2000000, head.nReqClass);
  EXPECT_EQ('2', req.cLoginType);
  EXPECT_EQ(1, req.nMarket);
  EXPECT_STREQ("0123456", req.szBranch);
  EXPECT_EQ(38u, strlen(req.szAccount));
  EXPECT_EQ(31u, strlen(req.szPassword));
  for (char c : req.szExtText1) EXPECT_EQ(0, c);
  __KR_AnsHead_Normal ans, fetch;
  // The filler shows which fields the fetch head sets for itself: anything copied from the answer
  // by mistake would show 0x5A bytes.
  memset(&ans, 0x5A, sizeof ans);
  ans.nFunNo = 110100;
  // Wider than 32 bits, so a pack id cut short on the way would fail the check below.
  ans.nPackId = 0x123456789LL;
  KrBuildFetchHead(ans, 20270315, 93005, fetch);
  const unsigned char* f = reinterpret_cast<const unsigned char*>(&fetch);
  int32_t d, t;
  // Date and time are read at fixed byte offsets, which pins the packed layout and not just the
  // field names. memcpy is used because 197 and 201 are not aligned for an int.
  memcpy(&d, f + 197, 4);
  memcpy(&t, f + 201, 4);
  EXPECT_EQ(20270315, d);
  EXPECT_EQ(93005, t);
  EXPECT_EQ(0, fetch.nHeadSize);
  EXPECT_EQ(2000000, fetch.nServiceType);
  EXPECT_EQ(0x123456789LL, fetch.nPackId);
  EXPECT_EQ(0, fetch.szResult[0]);
}

TEST(MultiLoginRules, LiveAndFileRowsTakeTheirFields) {
  // One login row as raw bytes: branch at 0, futures account at 8, stock account at 24, password
  // at 40. Kind 10113 takes the account at 8, kind 10111 the one at 24.
  char row[244] = {0};
  strcpy(row, "B01");
  strcpy(row + 8, "FUT0001");
  strcpy(row + 24, "STK0001");
  memset(row + 40, 'p', 32);  // no terminator in the field
  CKRZIVeravServerAccountInfo info = {};
  info.nServerId = 3;
  info.pLoginRows = row;
  info.nLoginCount = 1;
  CKRStockReqFun0100 rec;
  for (int kind : {10111, 10113}) {
    info.nKind = kind;
    ASSERT_TRUE(KrLiveLoginRecord(info, rec));
    EXPECT_STREQ(kind == 10113 ? "FUT0001" : "STK0001", rec.szAccount);
    EXPECT_STREQ("B01", rec.szBranch);
    EXPECT_EQ(31u, strlen(rec.szPassword));
  }
  // The row bytes are still in place, so the count alone decides; the record is cleared as well,
  // not left with the earlier account.
  info.nLoginCount = 0;
  EXPECT_FALSE(KrLiveLoginRecord(info, rec));
  EXPECT_EQ(0, rec.szAccount[0]);
  struct Case {
    int accType;
    char type;
    int market;
  } cases[] = {{48, '0', 48}, {2, '2', 2}, {1, '2', 1}, {7, '2', 7}};
  KrLoginKind kind;
  for (const Case& c : cases) {
    KR_struLoginAccount acc;
    memset(&acc, 'z', sizeof acc);  // texts without terminators stay in their fields
    acc.nAccType = c.accType;
    CKRStockReqFun0100 r = KrFileLoginRecord(acc, kind);
    EXPECT_EQ(c.type, r.cLoginType) << c.accType;
    EXPECT_EQ(c.market, r.nMarket);
    EXPECT_EQ(38u, strlen(r.szAccount));
    EXPECT_EQ(7u, strlen(r.szBranch));
    EXPECT_EQ(0, r.szPassword[0]);
  }
}

TEST(MultiLoginRules, EditorRules) {
  struct Case {
    int col, limit;
    const char* accepted;
    const char* refused;
  } cases[] = {{3, 12, "09azAZ\b", "-_ .*"}, {4, 24, "0129\b", "aZ-"}, {5, 12, "0189\b", "aZ."}, {1, 0, "a-", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.limit, KrMultiEditLimit(c.col)) << c.col;
    for (const char* p = c.accepted; *p; ++p) EXPECT_TRUE(KrMultiEditChar(c.col, (unsigned char)*p)) << c.col << *p;
    for (const char* p = c.refused; *p; ++p) EXPECT_FALSE(KrMultiEditChar(c.col, (unsigned char)*p)) << c.col << *p;
  }
}

TEST(MultiLoginRules, CentresByClientSizeInTheWorkArea) {
  struct Case {
    RECT work;
    int w, h;
    POINT want;
  } cases[] = {{{0, 0, 1280, 1000}, 600, 300, {340, 350}},
               {{100, 40, 1380, 1040}, 600, 300, {440, 390}},
               {{0, 0, 1281, 1001}, 600, 300, {340, 350}}};
  for (const Case& c : cases) {
    POINT p = KrCentreIn(c.work, c.w, c.h);
    EXPECT_EQ(c.want.x, p.x);
    EXPECT_EQ(c.want.y, p.y);
  }
}

// The clock hook is a plain function without a context argument, so the time it returns has to be
// kept in a global.
static SYSTEMTIME g_now;
static void FixedClock(SYSTEMTIME* now) {
  *now = g_now;
}

TEST(MultiLoginRules, TimeInfoIsLocalDateAndTimeOfOneReading) {
  struct Case {
    SYSTEMTIME at;
    long date, time;
  } cases[] = {
      {{2015, 12, 4, 3, 17, 5, 9, 0}, 20151203, 170509},  // after 16:00 UTC the hour stays below 24
      {{2015, 12, 4, 3, 7, 5, 9, 0}, 20151203, 70509},   {{2026, 12, 4, 31, 23, 59, 59, 999}, 20261231, 235959},
      {{2027, 1, 5, 1, 0, 0, 0, 0}, 20270101, 0},        {{2027, 2, 0, 28, 23, 59, 59, 0}, 20270228, 235959},
      {{2027, 3, 1, 1, 0, 0, 1, 0}, 20270301, 1}};
  KR_ClockHookFun prev = KRComBaseTool_SetClockHook(FixedClock);
  for (const Case& c : cases) {
    g_now = c.at;
    // Starts at -1 because 0 is a valid time, so an output left unset cannot pass for midnight.
    long date = -1, time = -1;
    KR_GetTimeInfo(date, time);
    EXPECT_EQ(c.date, date);
    EXPECT_EQ(c.time, time);
  }
  // The hook applies to the whole process and must be put back, or later tests would read the
  // fixed time. The loop uses EXPECT, which does not leave the test early, so this line is reached
  // after a failed check.
  KRComBaseTool_SetClockHook(prev);
}
