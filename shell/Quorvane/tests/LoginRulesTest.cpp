// The login dialog's window-free rules: the input check, the account merge, site tables from ini
// fixtures, the speed-test head, the answered record's swap, the kept queries, the verification code's
// draws, the window region and the upgrade offer.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "KrLoginRules.h"

namespace {

// The file is written in binary mode, so the bytes of text, line ends included, land on disk as
// given. The path is a plain join because GetTempPathA ends its result with a backslash. A
// leftover of the same name is overwritten; deleting the file is the caller's job.
std::string TempIni(const char* name, const char* text) {
  char dir[MAX_PATH];
  ::GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + name;
  FILE* f = fopen(path.c_str(), "wb");
  fputs(text, f);
  fclose(f);
  return path;
}

TEST(LoginRules, CheckInputLimitsAndCharacters) {
  // Both sides of the two length limits: an account of 38 characters passes and 39 fails, a
  // password of 31 passes and 32 fails.
  const std::string a38(38, '7'), a39(39, '7'), p31(31, 'p'), p32(32, 'p');
  // One row is one dialog state, and an empty message means that the input passes. kept is the
  // code the dialog holds: a typed "A8KZ" matches a kept "a8kz", while an empty typed code is
  // refused even when the kept one is empty too.
  struct Case {
    BOOL security, verify;
    const char *branch, *account, *password, *code, *kept, *message;
  } cases[] = {
      {FALSE, FALSE, "", a38.c_str(), "123456", "", "", ""},
      {FALSE, FALSE, "", a39.c_str(), "123456", "", "", "账户长度应小于39位!"},
      {FALSE, FALSE, "", "", "123456", "", "", "账户不能为空!"},
      {FALSE, FALSE, "", "1000_0001", "123456", "", "", "请输入正确的账号信息!"},
      {FALSE, FALSE, "", "1000 0001", "123456", "", "", "请输入正确的账号信息!"},
      {FALSE, FALSE, "", "Ab09zZ", p31.c_str(), "", "", ""},
      {FALSE, FALSE, "", "Ab09zZ", p32.c_str(), "", "", "密码长度应小于32位!"},
      {FALSE, FALSE, "", "Ab09zZ", "", "", "", "密码不能为空!"},
      {TRUE, FALSE, "1234567", "10000001", "1", "", "", ""},
      {TRUE, FALSE, "12345678", "10000001", "1", "", "", "营业部长度应小于8位!"},
      // The branch is not looked at without the switch; its check comes before the account's.
      {FALSE, FALSE, "12345678", "10000001", "1", "", "", ""},
      {TRUE, FALSE, "12345678", "", "", "", "", "营业部长度应小于8位!"},
      {FALSE, TRUE, "", "10000001", "1", "A8KZ", "a8kz", ""},
      {FALSE, TRUE, "", "10000001", "1", "a8kz", "a8kz", ""},
      {FALSE, TRUE, "", "10000001", "1", "a8k", "a8kz", "请输入正确的验证码!"},
      {FALSE, TRUE, "", "10000001", "1", "", "", "请输入正确的验证码!"},
  };
  for (const Case& c : cases) {
    KrLoginInput in;
    in.bSecurity = c.security;
    in.bVerifyCode = c.verify;
    in.strBranch = c.branch;
    in.strAccount = c.account;
    in.strPassword = c.password;
    in.strCode = c.code;
    in.strCodeKept = c.kept;
    CString msg;
    int r = KrCheckLoginInput(in, msg);
    // The result and the message have to agree: 0 leaves the text empty, 1 comes with the reason.
    EXPECT_EQ(r, c.message[0] ? 1 : 0) << c.account << " " << c.password;
    EXPECT_STREQ((LPCSTR)msg, c.message) << c.account << " " << c.password;
  }
}

TEST(LoginRules, LoginRecordFields) {
  KrLoginInput in;
  in.bSecurity = TRUE;
  in.strBranch = "0101";
  in.strAccount = "10000003";
  in.strPassword = "123456";
  CKRStockReqFun0100 rec;
  KrFillLoginRecord(in, '2', 1, rec);
  EXPECT_EQ(rec.cLoginType, '2');
  EXPECT_EQ(rec.nMarket, 1);
  EXPECT_STREQ(rec.szBranch, "0101");
  EXPECT_STREQ(rec.szAccount, "10000003");
  EXPECT_STREQ(rec.szPassword, "123456");
  // The same record is filled a second time on purpose: it still holds "0101" from the first call,
  // so an empty branch here proves that the fill clears it when the security switch is off.
  in.bSecurity = FALSE;
  KrFillLoginRecord(in, '0', 48, rec);
  EXPECT_STREQ(rec.szBranch, "");
  // Bytes 84 to 151 have to be zero after the fill. The test does not clear the record itself, and
  // the fixed offset ties this check to the record's layout.
  const char* tail = reinterpret_cast<const char*>(&rec) + 84;
  for (int i = 0; i < 68; ++i) EXPECT_EQ(tail[i], 0);
}

// Clearing the record first leaves the fields not set here at zero. The account type is 48 for all
// of these records, so the merge cases differ by account, kind, state and mark only.
KR_struLoginAccount Acc(const char* account, const char* branch, char state, char mark, int kind) {
  KR_struLoginAccount r;
  memset(&r, 0, sizeof r);
  strcpy(r.szAccount, account);
  strcpy(r.szBranch, branch);
  r.cState = state;
  r.nAccType = 48;
  r.cLastUsed = mark;
  r.nTradeKind = kind;
  return r;
}

TEST(LoginRules, AccountMerge) {
  // The list is built anew for each case because the merge changes the list it is given. "222" has
  // state '1', the removed one, and "111" starts as the preselected record with mark '0'.
  auto base = [] {
    return std::vector<KR_struLoginAccount>{Acc("111", "b1", '0', '0', 10111), Acc("222", "b2", '1', '1', 10111),
                                            Acc("333", "b3", '0', '1', 10114)};
  };
  struct Case {
    BOOL save;
    const char* account;
    int kind;
    std::vector<std::string> accounts;  // account:mark:branch of each record written
  } cases[] = {
      // Same account and kind: updated in place, marked the one to preselect; the removed record dropped.
      {TRUE, "333", 10114, {"111:1:b1", "333:0:nb"}},
      // Same account, other kind: a second record.
      {TRUE, "111", 10114, {"111:1:b1", "333:1:b3", "111:0:nb"}},
      // A new account.
      {TRUE, "444", 10112, {"111:1:b1", "333:1:b3", "444:0:nb"}},
      // Save box cleared: nothing added; an existing same account becomes the preselected one.
      {FALSE, "444", 10112, {"111:1:b1", "333:1:b3"}},
      {FALSE, "333", 10111, {"111:1:b1", "333:0:b3"}},
  };
  for (const Case& c : cases) {
    std::vector<KR_struLoginAccount> remembered = base();
    // Saving looks for account and kind together: "111" with 10114 leaves the 10111 record alone
    // and appends another. Without saving the account alone decides: "333" with 10111 still marks
    // the 10114 record, and its branch stays "b3" instead of becoming "nb".
    std::vector<KR_struLoginAccount> out = KrMergeAccounts(remembered, c.save, c.account, "nb", 48, c.kind);
    std::vector<std::string> got;
    for (const auto& r : out) got.push_back(std::string(r.szAccount) + ":" + r.cLastUsed + ":" + r.szBranch);
    EXPECT_EQ(got, c.accounts) << c.account;
    // The old preselection is withdrawn in the caller's own list as well: the mark of "111" was
    // '0' before the call.
    EXPECT_EQ(remembered[0].cLastUsed, '1');
  }
  std::vector<KR_struLoginAccount> none;
  std::vector<KR_struLoginAccount> out = KrMergeAccounts(none, TRUE, "555", "", 1, 4);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nTradeKind, 0);  // not a trade kind
  EXPECT_EQ(out[0].nAccType, 1);
  EXPECT_EQ(out[0].cState, '0');
}

TEST(LoginRules, TradeListsWithoutSiteSetting) {
  // The fixture leaves gaps on purpose: the numbered back sections jump from 1 to 7, the second
  // server spells its type in lower case, and the third repeats the first one's display name.
  std::string ini = TempIni("kr_login_b.ini",
                            "[TradeServerOne]\nType=Option\nIP=10.0.0.1\nPort=7001\nName=期权交易\n"
                            "[TradeServerOneBack1]\nIP=10.0.0.2\nPort=7002\n"
                            "[TradeServerOneBack7]\nIP=10.0.0.7\nPort=7007\n"
                            "[TradeServerTwo]\nType=option\nIP=10.0.0.9\nPort=7009\n"
                            "[TradeServerThree]\nType=Normal\nIP=10.0.1.1\nPort=7101\nName=期权交易\n"
                            "[MarketServerOption]\nIP=10.0.2.1\nPort=8001\n"
                            "[MarketServerOptionBack2]\nIP=10.0.2.2\nPort=8002\n");
  CKR_IniFile f(ini.c_str());
  std::vector<KrSiteList> lists = KrTradeListsFromIni(f);
  ASSERT_EQ(lists.size(), 2u);  // "option" is not a type name
  EXPECT_EQ(lists[0].nKind, 10114);
  ASSERT_EQ(lists[0].entries.size(), 4u);
  // The entry with the empty address holds a place of its own, so Back1 comes third and Back7
  // fourth. The missing numbers 2 to 6 add nothing.
  const char* addresses[] = {"10.0.0.1", "", "10.0.0.2", "10.0.0.7"};
  const char markers[] = {'0', '1', '1', '1'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(lists[0].entries[i].szAddress, addresses[i]);
    EXPECT_EQ(lists[0].entries[i].cMarker, markers[i]);
    EXPECT_EQ(lists[0].entries[i].nKind, 10114);
  }
  EXPECT_EQ(lists[0].entries[3].nPort, 7007);
  // Two lists of one name give one menu item.
  auto items = KrTradeMenuItems(lists);
  ASSERT_EQ(items.size(), 1u);
  // The first list with the name supplies the item's kind, here the Option list's.
  EXPECT_EQ(items[0].second, 10114);
  std::vector<CKRZIVeravServerInfo> t = KrTradeTable(lists[0], KR_TABLE_NAME);
  EXPECT_STREQ(t[0].szName1, "期权交易");
  EXPECT_EQ(t[0].nSiteType, 10114);
  // The table mode decides whether the kind reaches the rows: the same list gives 10114 by name
  // and 0 in this mode.
  EXPECT_EQ(KrTradeTable(lists[0], KR_TABLE_SITENAME_NOKIND)[0].nSiteType, 0);
  // Two sections give three rows, with Back2 in the last.
  std::vector<CKRRADorivuServerInfo> m = KrMarketTableFromIni(f, 2);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_STREQ(m[2].szAddress, "10.0.2.2");
  EXPECT_EQ(m[0].nSiteType, 0);
  // Number 0 selects no market section, so the result is empty although the file has market
  // servers.
  EXPECT_TRUE(KrMarketTableFromIni(f, 0).empty());
  ::DeleteFileA(ini.c_str());
}

TEST(LoginRules, TradeListsWithSiteSettingAndRecords) {
  std::string ini = TempIni("kr_login_a.ini",
                            "[TradeServerOne]\nType=Option\nIP=10.0.0.1\nPort=7001\nName=期权交易\n"
                            "[TradeServerTwo]\nType=Normal\nIP=\nPort=7002\n"
                            "[TradeServerThree]\nType=Credit\nIP=10.0.0.3\nPort=7003\nName=信用\nSiteName=上海站点\n"
                            "[MarketServerOption]\nIP=10.0.2.1\nPort=8001\nName=期权行情\n");
  // One record each for an option trade site, a trade site of kind 10111 and an option market
  // site. The server type decides which list a record joins.
  KR_struSiteRecord recs[3];
  memset(recs, 0, sizeof recs);
  strcpy(recs[0].szAddress, "192.168.1.5");
  recs[0].nPort = 9001;
  strcpy(recs[0].szSiteName, "深圳电信站点名字很长超过");  // 24 bytes: cut to 19
  strcpy(recs[0].szSecond, "second");
  recs[0].nServerType = 10114;
  strcpy(recs[1].szAddress, "192.168.1.6");
  recs[1].nServerType = 10111;
  strcpy(recs[2].szAddress, "192.168.1.7");
  recs[2].nPort = 8002;
  strcpy(recs[2].szSiteName, "行情二");
  recs[2].nServerType = 10213;
  CKR_IniFile f(ini.c_str());
  std::vector<KrSiteList> lists;
  EXPECT_EQ(KrReadTradeSiteIni(f, "TradeServerOne", recs, 3, lists), 0);
  EXPECT_EQ(KrReadTradeSiteIni(f, "TradeServerTwo", recs, 3, lists), 0);  // no IP: nothing added
  EXPECT_EQ(KrReadTradeSiteIni(f, "TradeServerThree", recs, 3, lists), 0);
  // A missing section is told apart from an empty one: -1 here, against 0 for the section whose IP
  // is blank.
  EXPECT_EQ(KrReadTradeSiteIni(f, "TradeServerFour", recs, 3, lists), -1);
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].entries.size(), 2u);
  // The section has no SiteName, so the default is filled in; the third server's own SiteName is
  // kept.
  EXPECT_STREQ(lists[0].entries[0].szSiteName, "默认站点");
  const KR_struSiteEntry& e = lists[0].entries[1];
  EXPECT_STREQ(e.szAddress, "192.168.1.5");
  EXPECT_EQ(e.nPort, 9001);
  EXPECT_EQ(e.cMarker, '1');
  EXPECT_EQ(e.nKind, 10114);
  // The cut counts bytes, not characters: 19 bytes are nine double-byte characters and the first
  // half of the tenth.
  EXPECT_EQ(strlen(e.szName), 19u);
  EXPECT_STREQ(e.szName, e.szSiteName);
  EXPECT_STREQ(e.szSecond, "second");
  const KR_struSiteEntry shared = KrSiteEntryFromRecord(recs[0], 10114);
  // A byte comparison also covers padding and what follows the string ends, so both ways of making
  // the entry must leave the same bytes there.
  EXPECT_EQ(0, memcmp(&shared, &e, sizeof e)) << "the entry the multi-account login makes of the record too";
  EXPECT_STREQ(lists[1].entries[0].szSiteName, "上海站点");
  std::vector<KR_struSiteEntry> m = KrReadMarketSiteIni(f, 2, recs, 3);
  // The ini site comes first, then the one record whose type is 10213; the two trade records are
  // passed over.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_STREQ(m[0].szSiteName, "期权");
  EXPECT_STREQ(m[1].szAddress, "192.168.1.7");
  std::vector<CKRRADorivuServerInfo> mt = KrMarketTable(m, FALSE);
  EXPECT_STREQ(mt[0].szText1, "期权行情");
  EXPECT_EQ(mt[1].nSiteType, 10213);
  ::DeleteFileA(ini.c_str());
}

TEST(LoginRules, SpeedHeadSwapAndKeptQueries) {
  // The handle is only a number to find again in the head; no window is used. Going through
  // INT_PTR gives the value pointer width before the cast.
  __KR_ReqHead_Normal h = KrSpeedHead(41000, 3, reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)));
  const BYTE* b = reinterpret_cast<const BYTE*>(&h);
  // The fields are read by byte offset, and offsets such as 17 and 37 are not aligned for a 32-bit
  // value, hence the copy.
  auto at = [&](int off) {
    int32_t v;
    memcpy(&v, b + off, 4);
    return v;
  };
  EXPECT_EQ(at(0), 101);
  EXPECT_EQ(at(8), 41000);
  EXPECT_EQ(at(17), 3);
  EXPECT_EQ(at(37), 72);
  EXPECT_EQ(at(69), 1044);
  EXPECT_EQ(at(73), 0x1234);
  EXPECT_EQ(at(93), 2000000);
  int nonZero = 0;
  for (int i = 0; i < 101; ++i) nonZero += b[i] != 0;
  // The seven values checked above can fill at most 28 bytes, so more nonzero bytes than that
  // would mean something else was written into the head.
  EXPECT_LE(nonZero, 7 * 4);
  EXPECT_EQ(at(4), 0);
  EXPECT_EQ(at(13), 0);

  std::vector<CKRZIVeravServerInfo> t(3);
  memset(t.data(), 0, 3 * sizeof t[0]);
  for (int i = 0; i < 3; ++i) {
    sprintf(t[i].szAddress, "10.0.0.%d", i);
    t[i].nPort = 7000;
    strcpy(t[i].szName1, "site");
  }
  CKRZIVeravServerInfo ans = t[2];
  // The second name takes no part in the match, so a row differing only there is still found.
  strcpy(ans.szName2, "ignored");
  ASSERT_TRUE(KrSwapAnsweredFront(t, ans));
  EXPECT_STREQ(t[0].szAddress, "10.0.0.2");
  EXPECT_STREQ(t[2].szAddress, "10.0.0.0");
  ans.nPort = 1;
  // The address still exists in the table, but the port has to match too.
  EXPECT_FALSE(KrSwapAnsweredFront(t, ans));

  // The vectors are compared element by element, so the order of the function numbers counts as
  // well.
  EXPECT_EQ(KrMaintainedFunctions(10114), (std::vector<int>{140303, 140306, 140304, 140302, 140301}));
  EXPECT_EQ(KrMaintainedFunctions(10113), (std::vector<int>{130303, 130306, 130304, 130302, 130301}));
  EXPECT_TRUE(KrMaintainedFunctions(10111).empty());
  EXPECT_TRUE(KrMaintainedFunctions(10112).empty());
}

// Counter takes the place of rand and returns consecutive numbers, so a value in the result shows
// which draw it came from. A test sets g_next before drawing.
int g_next;
int Counter() {
  return g_next++;
}

TEST(LoginRules, VerifyCodeDrawsInOrder) {
  // The ends of the three ranges: 0 to 9 are digits, 10 to 35 capitals, 36 to 61 small letters.
  struct {
    int r;
    char c;
  } chars[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, 'a'}, {61, 'z'}};
  for (auto c : chars) EXPECT_EQ(KrVerifyCodeChar(c.r), c.c);
  g_next = 100;
  KrVerifyDraws d = KrDrawVerifyCode(&Counter);
  EXPECT_STREQ(d.code, "cdef");              // 100..103 mod 62 = 38..41
  EXPECT_EQ(d.clrBk, RGB(104, 0, 0));        // the raw value as a colour
  EXPECT_EQ(d.clrText, RGB(107, 106, 105));  // blue, green, red drawn in this order
  // For each letter y is drawn before x. Both are remainders of 5, and x moves 20 further per
  // letter: the second letter's x is 111 % 5 + 20 = 21.
  EXPECT_EQ(d.y[0], 108 % 5);
  EXPECT_EQ(d.x[0], 109 % 5);
  EXPECT_EQ(d.y[1], 110 % 5);
  EXPECT_EQ(d.x[1], 111 % 5 + 20);
  EXPECT_EQ(d.x[3], 115 % 5 + 60);
  // Four for the letters, one for the background, three for the text colour and eight for the
  // positions.
  EXPECT_EQ(g_next, 116);  // 16 draws
  g_next = 0x12345;
  // Only the low two bytes of the draw reach the colour: 0x49 is red, 0x23 is green, and the 0x01
  // above them does not turn up as blue.
  EXPECT_EQ(KrDrawVerifyCode(&Counter).clrBk, RGB(0x49, 0x23, 0));  // the fifth draw, 0x12349
  // With a fixed seed the codes repeat; each is four letters or digits.
  srand(7);
  KrVerifyDraws a = KrDrawVerifyCode(&rand);
  srand(7);
  KrVerifyDraws b = KrDrawVerifyCode(&rand);
  // The whole structure is compared, so a byte left unset in it could make equal draws look
  // different.
  EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
  // The cast matters because isalnum is undefined for negative char values.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(isalnum(static_cast<unsigned char>(a.code[i])));
}

// The per-pixel region: the rectangle minus every black pixel, one exclusive-or at a time.
HRGN PixelRegion(const DWORD* px, int w, int h) {
  // Exclusive-or works as subtraction here because a pixel is visited once and lies inside the
  // starting rectangle. The caller owns the returned region and deletes it.
  HRGN rgn = ::CreateRectRgn(0, 0, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((px[y * w + x] & 0xFFFFFF) == 0) {
        // The one-pixel region is deleted in the same pass, since a large bitmap would otherwise
        // use up the process's GDI handles.
        HRGN one = ::CreateRectRgn(x, y, x + 1, y + 1);
        ::CombineRgn(rgn, rgn, one, RGN_XOR);
        ::DeleteObject(one);
      }
  return rgn;
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  // The difference is scaled as a double, so fractions of a millisecond survive: 25,000 ticks at
  // 10,000,000 per second give 2.5 ms.
  return double(b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

TEST(LoginRules, ScanLineRegionEqualsPixelRegion) {
  // Isolated black pixels, a black first column and a black last row.
  const int w = 9, h = 5;
  std::vector<DWORD> px(w * h, 0x00FFFFFF);
  for (int y = 0; y < h; ++y) px[y * w] = 0;
  for (int x = 0; x < w; ++x) px[(h - 1) * w + x] = 0xFF000000;  // alpha is not colour
  // This pixel splits row 1 into columns 1 to 3 and 5 to 8.
  px[1 * w + 4] = 0;
  // Black in the last column only shortens the run: row 2 keeps columns 1 to 7.
  px[2 * w + 8] = 0;
  // The lowest bit of one colour byte is enough to keep a pixel in the region, so row 3 stays in
  // one piece.
  px[3 * w + 2] = 0x00010000;  // not black
  HRGN a = KrRegionFromRects(KrRegionRects(px.data(), w, h), w, h);
  HRGN b = PixelRegion(px.data(), w, h);
  EXPECT_TRUE(::EqualRgn(a, b));
  // From top to bottom the rows give 1, 2, 1, 1 and 0 runs; the last row is wholly black and adds
  // no rectangle.
  EXPECT_EQ(KrRegionRects(px.data(), w, h).size(), 5u);  // rows 0, 3 one run; rows 1, 2 two runs
  ::DeleteObject(a);
  ::DeleteObject(b);

  // The login's own bitmap.
  HBITMAP bmp = static_cast<HBITMAP>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(209), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(bmp, nullptr);
  BITMAP bm;
  ::GetObjectA(bmp, sizeof bm, &bm);
  ASSERT_EQ(bm.bmWidth, 580);
  ASSERT_EQ(bm.bmHeight, 426);
  std::vector<DWORD> pix(580 * 426);
  BITMAPINFO bi;
  // Zero in the remaining header fields means uncompressed pixels with no colour table.
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 580;
  // A negative height asks for the rows from the top down, the order in which GetPixel counts y.
  // With a positive one the scan region would come out upside down.
  bi.bmiHeader.biHeight = -426;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = ::CreateCompatibleDC(nullptr);
  LARGE_INTEGER t0, t1, t2;
  ::QueryPerformanceCounter(&t0);
  // GetDIBits needs the bitmap not to be selected into a device context, so this runs before the
  // SelectObject below. It returns the number of lines copied.
  ASSERT_EQ(::GetDIBits(dc, bmp, 0, 426, pix.data(), &bi, DIB_RGB_COLORS), 426);
  // The first timing covers reading the pixels as well as building the region, as the baseline's
  // does.
  HRGN scan = KrRegionFromRects(KrRegionRects(pix.data(), 580, 426), 580, 426);
  ::QueryPerformanceCounter(&t1);
  // The baseline reads each pixel from a memory DC holding the bitmap and takes out black ones one by one.
  HGDIOBJ old = ::SelectObject(dc, bmp);
  HRGN pixel = ::CreateRectRgn(0, 0, 580, 426);
  for (int y = 0; y < 426; ++y)
    for (int x = 0; x < 580; ++x)
      if (::GetPixel(dc, x, y) == 0) {
        HRGN one = ::CreateRectRgn(x, y, x + 1, y + 1);
        ::CombineRgn(pixel, pixel, one, RGN_XOR);
        ::DeleteObject(one);
      }
  ::QueryPerformanceCounter(&t2);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(bmp);
  EXPECT_TRUE(::EqualRgn(scan, pixel));
  RECT box;
  // A complex region has more than one rectangle, so the equality above was not just two untouched
  // full rectangles.
  EXPECT_EQ(::GetRgnBox(scan, &box), COMPLEXREGION);
  // The times are printed and not asserted, so a slow machine cannot fail the test. The floor of
  // 0.001 ms avoids a division by zero.
  printf("[ figures  ] region of bitmap 209: scan lines %.2f ms, per pixel %.2f ms (%.1fx)\n", Ms(t0, t1), Ms(t1, t2),
         Ms(t1, t2) / (Ms(t0, t1) > 0 ? Ms(t0, t1) : 1e-3));
  ::DeleteObject(scan);
  ::DeleteObject(pixel);
}

TEST(LoginRules, UpgradeOffer) {
  CKRServiceAnsFun9997 row;
  memset(&row, 0, sizeof row);
  row.nNewestVersion = 3;
  CString text;
  // An equal version is no upgrade; the newest one has to be higher than the current one.
  EXPECT_FALSE(KrUpgradeOffered(3, row, text));
  row.nNewestVersion = 4;
  ASSERT_TRUE(KrUpgradeOffered(3, row, text));
  EXPECT_STREQ((LPCSTR)text, "发现新版本，最新版本为4.0,当前版本为:3.0,前往下载最新程序？");
  row.nNewestVersion = -1;  // signed comparison
  // Read as unsigned, -1 would be the highest version of all and would be offered.
  EXPECT_FALSE(KrUpgradeOffered(0, row, text));
  struct {
    const char* address;
    BOOL web;
  } addresses[] = {{"https://dl.example.com/setup.exe", TRUE},
                   {"HTTP://dl.example.com/", TRUE},
                   {"file:///C:/Windows/notepad.exe", FALSE},
                   {"\\\\server\\share\\setup.exe", FALSE},
                   {"C:\\Windows\\notepad.exe", FALSE},
                   {"httpx://a", FALSE},
                   {"", FALSE}};
  for (auto a : addresses) EXPECT_EQ(KrIsWebAddress(a.address), a.web) << a.address;
}

}  // namespace
