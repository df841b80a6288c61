// The lock and unlock rules by table: markets of codes, the lock button's checks in their order, account fields
// byte by byte for markets 12 and 11, the pane's queries, the merge of both answers and the texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrCoverLockCore.h"

using namespace krcover;

namespace {

// "15" and "0" are cut-off prefixes and must fall to 12, while "159" alone is already enough for
// 11.
TEST(CoverLockCore, MarketOfCode) {
  struct Case {
    const char* code;
    int market;
  } cases[] = {{"159919", 11}, {"000001", 11}, {"300750", 11}, {"510050", 12}, {"600000", 12},
               {"15", 12},     {"", 12},       {"0", 12},      {"159", 11}};
  for (const Case& c : cases) EXPECT_EQ(c.market, MarketOfCode(c.code)) << c.code;
}

// Several rows break more than one rule, so the expected message shows which check comes first:
// the first row has no code, a bad quantity and no server, and must report the code.
TEST(CoverLockCore, LockChecksInTheirOrder) {
  struct Case {
    const char* code;
    const char* qty;
    bool server;
    const char* message;  // null: passes
    long long value;
  } cases[] = {
      {"", "abc", false, "委托品种不能为空！", 0},
      {"510050", "100000000", false, "委托数量不能超过99999999", 0},
      {"510050", "000000001", true, "委托数量不能超过99999999", 0},
      {"510050", "abc", false, kNotWholeText, 0},
      {"510050", "-5", true, kNotWholeText, 0},
      {"510050", "1.5", true, kNotWholeText, 0},
      {"510050", "1,000", true, kNotWholeText, 0},
      {"510050", " 7", true, kNotWholeText, 0},
      {"510050", "", true, "委托数量不能为0！", 0},
      {"510050", "0", true, "委托数量不能为0！", 0},
      {"510050", "1000", false, "无法获取到对应的期权账号信息！", 1000},
      {"510050", "99999999", true, nullptr, 99999999},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a refusal that left the quantity untouched would show up against the
    // expected 0.
    int64_t q = -1;
    const char* m = CheckLock(c.code, c.qty, c.server, &q);
    if (c.message)
      EXPECT_STREQ(c.message, m) << c.code << "/" << c.qty;
    else
      EXPECT_EQ(nullptr, m) << c.code << "/" << c.qty;
    EXPECT_EQ(c.value, q) << c.qty;
  }
}

// Login rows: the option account's (int 1 at 216) and its stock part's (int 2 at 216).
std::vector<char> Login(bool withStockPart) {
  std::vector<char> rows((withStockPart ? 2 : 1) * kLoginRowSize, 0);
  // Letters fill the whole block, so a byte that is missing or shifted after the copy differs from
  // its neighbours and is noticed.
  for (int i = 0; i < kCommonSize; ++i) rows[i] = static_cast<char>('a' + i % 26);
  // Nine bytes take the closing zero along; without it the letters behind would run on into the
  // fund account.
  std::memcpy(&rows[24], "FUND0003\0", 9);
  int32_t one = 1, two = 2;
  std::memcpy(&rows[216], &one, 4);
  // The second row carries the 2 that Fill looks for and a different fund account, so taking the
  // first row's account by mistake fails the test.
  if (withStockPart) {
    char* part = &rows[kLoginRowSize];
    std::memcpy(part + 24, "FUND0013\0", 9);
    std::memcpy(part + 216, &two, 4);
  }
  return rows;
}

// Each text carries its field's letter and its row's market, such as "H12" or "S2", so a value
// from the wrong row or field can be told by reading it. The offsets are written out here on their
// own, independent of the code under test.
std::vector<char> Holders(std::vector<int> markets) {
  std::vector<char> rows(markets.size() * kHolderRowSize, 0);
  for (size_t i = 0; i < markets.size(); ++i) {
    char* r = &rows[i * kHolderRowSize];
    std::snprintf(r, 8, "T1%d", markets[i]);
    std::snprintf(r + 8, 16, "T2%d", markets[i]);
    std::snprintf(r + 24, 16, "T3%d", markets[i]);
    std::memcpy(r + 40, &markets[i], 4);
    std::snprintf(r + 44, 16, "H%d", markets[i]);
    std::snprintf(r + 84, 32, "S%d", markets[i]);
  }
  return rows;
}

// Market 12 stands at index 0 and again at 4, and the first must win. Market 1 finds its own row
// at 2 but has no counterpart rule, and 7 finds nothing.
TEST(CoverLockCore, HolderRowsPairTheMarkets) {
  const std::vector<char> h = Holders({12, 11, 1, 2, 12});
  struct Case {
    int market, own, counterpart;
  } cases[] = {{12, 0, 3}, {11, 1, 2}, {1, 2, -1}, {7, -1, -1}};
  for (const Case& c : cases) {
    const HolderChoice ch = ChooseHolderRows(h.data(), 5, c.market);
    EXPECT_EQ(c.own, ch.own) << c.market;
    EXPECT_EQ(c.counterpart, ch.counterpart) << c.market;
  }
}

TEST(CoverLockCore, AccountFieldsByteForByte) {
  struct Case {
    const char* code;
    std::vector<int> markets;
    bool stockPart;
    bool ok;
    int market;
    const char *holder, *seat, *peerFund, *peerHolder, *peerSeat;
  } cases[] = {
      {"510050", {12, 11, 1, 2}, true, true, 12, "H12", "S12", "FUND0013", "H2", "S2"},
      {"159919", {12, 11, 1, 2}, true, true, 11, "H11", "S11", "FUND0013", "H1", "S1"},
      {"510050", {12, 11}, false, true, 12, "H12", "S12", "", "", ""},  // no counterpart rows: own fields only
      {"159919", {12, 11}, true, false, 11, "", "", "", "", ""},        // market 11 needs both rows
      {"510050", {11, 1}, true, false, 12, "", "", "", "", ""},          // no own row: the block alone
  };
  for (const Case& c : cases) {
    const std::vector<char> login = Login(c.stockPart);
    const std::vector<char> holders = Holders(c.markets);
    Accounts acc{login.data(), static_cast<int>(login.size() / kLoginRowSize), holders.data(),
                 static_cast<int>(c.markets.size())};
    // Left uninitialized on purpose of the comparison below: the request has to zero the record
    // itself, or stray bytes would remain in it.
    CKROptionReqFun0203 lock;
    EXPECT_EQ(c.ok, LockRequest(lock, acc, c.code, kModeUnlock, 1000, "10000012", "ABCD\x7e\x0d\x0f\x0b\x21\x3b\x65"))
        << c.code;
    CKROptionReqFun0204 query;
    // Asks in the other mode than the lock record above, so both trade types are covered in each
    // case.
    EXPECT_EQ(c.ok, TransferableRequest(query, acc, c.code, kModeLock, "")) << c.code;
    // The expected 140203 record, built field by field at its offsets.
    std::string want(412, '\0');
    std::memcpy(&want[0], login.data(), kCommonSize);
    int32_t market = c.market;
    // These fields appear only on success. Those set after this block are expected in a refused
    // record too, since LockRequest writes them whatever FillAccountFields returns.
    if (c.ok) {
      const char* own = &holders[0];
      // Looks up the first row of the market independently of ChooseHolderRows.
      for (size_t i = 0; i < c.markets.size(); ++i)
        if (c.markets[i] == c.market) {
          own = &holders[i * kHolderRowSize];
          break;
        }
      // Replaces the first 40 letters of the login block, in the same order as Fill does.
      std::memcpy(&want[0], own, 40);
      // No closing zero is copied because the expected record starts as all zeros; an empty text
      // copies nothing and stands for an empty field.
      std::memcpy(&want[224], c.holder, strlen(c.holder));
      std::memcpy(&want[240], c.seat, strlen(c.seat));
      std::memcpy(&want[312], "ABCD\x7e\x0d\x0f\x0b\x21\x3b\x65", 11);
      std::memcpy(&want[348], c.peerFund, strlen(c.peerFund));
      std::memcpy(&want[364], c.peerHolder, strlen(c.peerHolder));
      std::memcpy(&want[380], c.peerSeat, strlen(c.peerSeat));
    }
    // Outside the success branch because the market comes from the code, before any row is looked
    // up.
    std::memcpy(&want[220], &market, 4);
    std::memcpy(&want[272], "10000012", 8);
    std::memcpy(&want[288], c.code, 6);
    int32_t type = 34;
    std::memcpy(&want[336], &type, 4);
    int64_t qty = 1000;
    std::memcpy(&want[340], &qty, 8);
    // Compares the full 412 bytes, zeros included, so a write into a field that should be empty
    // fails as well as a wrong value.
    EXPECT_EQ(want, std::string(reinterpret_cast<const char*>(&lock), sizeof lock)) << c.code;
    EXPECT_EQ(33, query.nTradeType);
    EXPECT_EQ(std::string(c.peerHolder), Text(query.szPeerHolderAccount, 16)) << c.code;
    EXPECT_EQ(std::string(c.peerFund), Text(query.szPeerFundAccount, 16)) << c.code;
    // The query's record has a batch field too, but TransferableRequest does not fill it.
    EXPECT_EQ("", Text(query.szBatchNo, 24));
    EXPECT_EQ("", Text(query.szContractCode, 16));
  }
}

TEST(CoverLockCore, PaneQueries) {
  const std::vector<char> login = Login(true);
  // Market 12 is second here, so a query that simply took the first shareholder row would return
  // "H11".
  const std::vector<char> holders = Holders({11, 12});
  Accounts acc{login.data(), 2, holders.data(), 2};
  const CKRStockReqFun0302 covered = CoveredQuery(acc);
  // The block must equal the login row's to the last byte: unlike in the lock record, no
  // shareholder texts replace its start.
  EXPECT_EQ(0, std::memcmp(covered.Common, login.data(), kCommonSize));
  EXPECT_EQ(0, covered.nQueryMode);
  EXPECT_EQ(12, covered.nMarket);
  EXPECT_EQ("H12", Text(covered.szHolderAccount, 16));
  EXPECT_EQ("", Text(covered.szSecCode, 24));
  const CKROptionReqFun0504 unlockable = UnlockableQuery(acc);
  EXPECT_EQ(12, unlockable.nMarket);
  EXPECT_EQ(0, unlockable.nQueryMode);
  EXPECT_EQ(34, unlockable.nQueryType);
  EXPECT_EQ("H12", Text(unlockable.szShareholderAccount, 16));
}

// Builds a 140307 row; the quantity passed in is the one the pane shows as lockable.
CKROptionAnsFun0307 Covered(const char* code, long long lockable) {
  CKROptionAnsFun0307 r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.szSecurityCode, code);
  std::strcpy(r.szSecurityName, "N");
  std::strcpy(r.szFundAccount, "F");
  r.nMarket = 12;
  r.llLockableQty = lockable;
  r.llCoveredLockedQty = 777;  // what the 140307 row says of its own is not the pane's unlockable figure
  return r;
}
CKROptionAnsFun0504 Unlockable(const char* code, long long qty) {
  CKROptionAnsFun0504 r;
  std::memset(&r, 0, sizeof r);
  // This text and the security name differ from what Covered sets, so the merge test can tell that
  // a new row was filled from the 140504 answer.
  std::strcpy(r.szAccountText2, "A2");
  std::strcpy(r.szFundAccount, "F");
  r.nMarket = 12;
  std::strcpy(r.szShareholderAccount, "H12");
  std::strcpy(r.szSecurityCode, code);
  std::strcpy(r.szSecurityName, "名");
  r.llTransferableQty = qty;
  return r;
}
struct Shown {
  std::string code;
  long long lockable, unlockable;
  // Lets whole lists be compared, which checks the order of the pane's rows along with their
  // figures.
  bool operator==(const Shown& o) const {
    return code == o.code && lockable == o.lockable && unlockable == o.unlockable;
  }
};
std::vector<Shown> Of(const PaneRows& p) {
  std::vector<Shown> v;
  // The unlockable figure is read from llCoveredLockedQty, where MergeRows keeps the 140504
  // quantity.
  for (const auto& r : p.rows) v.push_back({Text(r.szSecurityCode, 24), r.llLockableQty, r.llCoveredLockedQty});
  return v;
}

TEST(CoverLockCore, MergeOfBothAnswers) {
  PaneRows pane;
  const CKROptionAnsFun0307 first[] = {Covered("510050", 100000), Covered("510300", 0)};
  MergeRows(pane, kFunCovered, first, 2);  // the first answer appends; a row with nothing is not kept
  EXPECT_EQ((std::vector<Shown>{{"510050", 100000, 0}}), Of(pane));
  // Both rows were appended before the empty one was dropped, and two fit into the first step of
  // 10.
  EXPECT_EQ(10, pane.capacity);

  const CKROptionAnsFun0504 unl[] = {Unlockable("510050", 2000), Unlockable("159919", 500)};
  MergeRows(pane, kFunUnlockable, unl, 2);  // a security only in 140504 is listed with lockable 0
  // 510050 keeps its place because its lockable quantity of 100000 carries it through the first
  // pass; only its second figure changes.
  EXPECT_EQ((std::vector<Shown>{{"510050", 100000, 2000}, {"159919", 0, 500}}), Of(pane));
  EXPECT_EQ("名", Text(pane.rows[1].szSecurityName, 24));
  EXPECT_EQ("A2", Text(pane.rows[1].szAccountText2, 16));
  EXPECT_EQ("H12", Text(pane.rows[1].szShareholderAccount, 16));

  // A fresh 140307 without 510050: its lockable figure is stale and becomes 0; the row stays for its unlockable.
  const CKROptionAnsFun0307 second[] = {Covered("600000", 300)};
  MergeRows(pane, kFunCovered, second, 1);
  EXPECT_EQ((std::vector<Shown>{{"510050", 0, 2000}, {"159919", 0, 500}, {"600000", 300, 0}}), Of(pane));

  // A 140504 without 159919 drops it (nothing lockable either); 600000 stays for its lockable figure, and
  // 510050, which had nothing lockable, is dropped first and comes back at the end from the answer.
  const CKROptionAnsFun0504 unl2[] = {Unlockable("510050", 1500)};
  MergeRows(pane, kFunUnlockable, unl2, 1);
  EXPECT_EQ((std::vector<Shown>{{"600000", 300, 0}, {"510050", 0, 1500}}), Of(pane));

  // An answer without rows still drops what has nothing from the other query; other functions change nothing.
  MergeRows(pane, 140302, unl2, 1);
  EXPECT_EQ(2u, pane.rows.size());
  MergeRows(pane, kFunCovered, nullptr, 0);
  EXPECT_EQ((std::vector<Shown>{{"510050", 0, 1500}}), Of(pane));
}

TEST(CoverLockCore, RowsGrowInStepsOfTen) {
  PaneRows pane;
  std::vector<CKROptionAnsFun0307> rows;
  // Codes 600000 to 600010 with quantities 100 to 110, all different, so no row is merged into
  // another.
  for (int i = 0; i < 11; ++i) rows.push_back(Covered(std::to_string(600000 + i).c_str(), 100 + i));
  MergeRows(pane, kFunCovered, rows.data(), 10);
  EXPECT_EQ(10, pane.capacity);
  // The held rows have no unlockable quantity, so all ten are dropped and eleven appended. The
  // capacity of 10 survives from the first merge, and the last row raises it to 20.
  MergeRows(pane, kFunCovered, rows.data(), 11);  // across the step boundary
  EXPECT_EQ(20, pane.capacity);
  ASSERT_EQ(11u, pane.rows.size());
  // Copied first because the 165-byte row is packed and EXPECT_EQ takes its arguments by
  // reference, which a possibly misaligned member does not allow.
  const long long last = pane.rows[10].llLockableQty;
  EXPECT_EQ(110, last);
}

TEST(CoverLockCore, Texts) {
  CKROptionReqFun0203 req;
  std::memset(&req, 0, sizeof req);
  // SentLine takes the first account from this offset of the common block, not from a field of its
  // own.
  std::strcpy(req.Common + 24, "FUND0003");
  std::strcpy(req.szHolderAccount, "H12");
  std::strcpy(req.szSecCode, "510050");
  std::strcpy(req.szPeerFundAccount, "FUND0013");
  req.llQuantity = 1000;
  // The comma at the end belongs to the line. The refusal texts of the two modes are worded
  // differently, so all four combinations are compared.
  EXPECT_EQ("锁定数据已发送,FUND0003_H12,品种:510050,现货账号:FUND0013,1000,", SentLine(kModeLock, true, req));
  EXPECT_EQ("锁定请求发送失败,FUND0003_H12,品种:510050,现货账号:FUND0013,1000,", SentLine(kModeLock, false, req));
  EXPECT_EQ("解锁数据已发送,FUND0003_H12,品种:510050,现货账号:FUND0013,1000,", SentLine(kModeUnlock, true, req));
  EXPECT_EQ("解锁请求失败,FUND0003_H12,品种:510050,现货账号:FUND0013,1000,", SentLine(kModeUnlock, false, req));
  CKROptionAnsFun0203 ans;
  std::memset(&ans, 0, sizeof ans);
  std::strcpy(ans.szSecCode, "510050");
  std::strcpy(ans.szOrderNo, "O123");
  ans.llQuantity = 1000;
  ans.nTradeType = 33;
  EXPECT_EQ("锁定品种:510050,1000, 委托已发送,合同号:O123", AnswerText(ans));
  // Only the type changes, so the space before the quantity comes from the unlock format and not
  // from the data.
  ans.nTradeType = 34;
  EXPECT_EQ("解锁品种:510050, 1000, 委托已发送,合同号:O123", AnswerText(ans));
  // The space at the end is part of the expected line.
  EXPECT_EQ("委托失败,合约编码:10000012,可划转数量不足 ", FailLine("10000012", "可划转数量不足"));
}

}  // namespace
