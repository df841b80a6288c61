// The bank transfer rules by table: the five request rows byte for byte, the permission decision, the
// directions, the history range, the pacing of repeated queries, the list texts and what transfer answers show.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "KrBankLinkCore.h"

using namespace krbank;

namespace {

// Since 5 and 256 share no factor, all 220 bytes differ, so a shifted or partial copy shows up.
// Byte 51 is 51 * 5 + 1 = 256, which wraps to zero, so a copy that stopped at a terminator would
// fail as well.
std::vector<char> Common() {
  std::vector<char> c(kCommonSize);
  for (int i = 0; i < kCommonSize; ++i) c[i] = static_cast<char>(i * 5 + 1);
  return c;
}

// Views the row as raw memory with its full length, so zero bytes and unset fields take part in
// the comparison.
template <typename T>
std::string Bytes(const T& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

template <typename T>
void Put(std::string& b, size_t at, T v) {
  // A memory copy because the offsets, such as 269, are not aligned for the value written.
  std::memcpy(&b[at], &v, sizeof v);
}

// Writes no terminator; the rest of the field keeps the zeros from Expected.
void PutText(std::string& b, size_t at, const char* text) { std::memcpy(&b[at], text, std::strlen(text)); }

// The size must be at least 220, as the common block is laid over the front of the zeros.
std::string Expected(size_t size) {
  std::string b(size, '\0');
  const std::vector<char> c = Common();
  std::memcpy(&b[0], c.data(), c.size());
  return b;
}

// Relies on strncpy padding the rest of each field with zeros. The currency, type and direction
// are nonzero so that a field left out of the transfer row is noticed.
CKROptionAnsFun0400 Bank(const char* code, const char* name) {
  CKROptionAnsFun0400 b;
  std::memset(&b, 0, sizeof b);
  std::strncpy(b.szBankCode, code, sizeof b.szBankCode);
  std::strncpy(b.szBankName, name, sizeof b.szBankName);
  std::strncpy(b.szBankAccount, "6222000000009001", sizeof b.szBankAccount);
  b.cCurrency = '0';
  b.nBankType = 4;
  b.nInitDirection = 2;
  return b;
}

// Takes the operation type (1 to 3), whereas ApplyBankRight takes the list index (0 to 2).
CKROptionAnsFun0401 Right(const char* code, int op, int flags) {
  CKROptionAnsFun0401 r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szBankCode, code, sizeof r.szBankCode);
  r.nDirection = op;
  r.nFlags = flags;
  return r;
}

// Pins the layout the rows are sent in: the mode at 220, the currency at 224 and the bank code
// from 225 to 240, which makes 241 bytes. The withdrawable row ends after its currency, at 225.
TEST(BankLinkCore, QueryRowsByteForByte) {
  const std::vector<char> c = Common();
  std::string banks = Expected(241);
  EXPECT_EQ(banks, Bytes(BanksRow(c.data())));
  EXPECT_EQ(banks, Bytes(HistoryRow(c.data()))) << "the history asks for every bank, no dates";
  std::string rights = Expected(241);
  Put<int32_t>(rights, 220, 11);
  PutText(rights, 225, "9001");
  EXPECT_EQ(rights, Bytes(BankRightsRow(c.data(), "9001")));
  // A code of 16 characters fills the field without a terminator and nothing spills.
  std::string full = Expected(241);
  Put<int32_t>(full, 220, 11);
  // Of the 19 characters passed in, the 16 up to P fit.
  PutText(full, 225, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(full, Bytes(BankRightsRow(c.data(), "ABCDEFGHIJKLMNOPQRS")));
  std::string withdraw = Expected(225);
  Put<int32_t>(withdraw, 220, 1);
  withdraw[224] = '0';
  EXPECT_EQ(withdraw, Bytes(WithdrawableRow(c.data())));
  EXPECT_EQ(std::string(241, '\0'), Bytes(BanksRow(nullptr))) << "no account: zeros";
}

// The third case passes 35 digits, of which 32 remain, and a null fund password, which must leave
// zeros.
TEST(BankLinkCore, TransferRowCarriesBankFieldsPasswordsAndAmount) {
  const std::vector<char> c = Common();
  const CKROptionAnsFun0400 bank = Bank("9002", "第二银行");
  struct Case {
    int op;
    const char *bankPwd, *fundPwd;
    double amount;
    const char *wantBank, *wantFund;  // what the fields hold (cut to 32 bytes)
  } cases[] = {
      {1, "112233", "654321", 500.0, "112233", "654321"},
      {2, "", "654321", 0.01, "", "654321"},
      {3, "12345678901234567890123456789012345", nullptr, 0, "12345678901234567890123456789012", ""},
  };
  for (const Case& k : cases) {
    // The fields follow each other without padding: 220 + 16 (code) + 32 (account) + 1 (currency)
    // + 3 * 4 (type, direction, operation) + 2 * 32 (passwords) + 8 (amount) = 353. A field that
    // changes size moves every offset after it.
    std::string want = Expected(353);
    PutText(want, 220, "9002");
    PutText(want, 236, "6222000000009001");
    want[268] = '0';
    Put<int32_t>(want, 269, 4);
    Put<int32_t>(want, 273, 2);
    Put<int32_t>(want, 277, k.op);
    PutText(want, 281, k.wantBank);
    PutText(want, 313, k.wantFund);
    Put<double>(want, 345, k.amount);
    CKROptionReqFun0402 row;
    std::memset(&row, 0x5A, sizeof row);  // whatever the row held before is gone
    FillTransferRow(row, c.data(), bank, k.op, k.bankPwd, k.fundPwd, k.amount);
    EXPECT_EQ(want, Bytes(row)) << k.op;
  }
}

TEST(BankLinkCore, DirectionsGiveOperationsCaptionsAndLogLines) {
  // Fatal on failure, because the loop below indexes the list up to 2.
  ASSERT_EQ(3u, DirectionTexts().size());
  struct Case {
    int direction, op;
    const char *text, *caption, *log;
  } cases[] = {
      {0, 1, "银行转券商", "转账", "转账:银行转券商,转账金额：500.00"},
      {1, 2, "券商转银行", "转账", "转账:券商转银行,转账金额：500.00"},
      {2, 3, "查询银行余额", "查询", "转账:银行余额,转账金额：500.00"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.op, OperationOf(k.direction));
    EXPECT_STREQ(k.text, DirectionTexts()[k.direction]);
    EXPECT_STREQ(k.caption, SendCaption(k.direction));
    EXPECT_EQ(k.log, TransferLogLine(k.direction, 500.0));
  }
  // Indexes just outside the list on both sides give 0, which is no operation type.
  EXPECT_EQ(0, OperationOf(-1));
  EXPECT_EQ(0, OperationOf(3));
  EXPECT_EQ("9001_测试银行", BankEntry(Bank("9001", "测试银行")));
}

// Each row carries an operation, so it matches a direction one lower. In the case of the first
// matching row, operation 2 is skipped for direction 0, flags 1 then decide, and the later flags 2
// are ignored.
TEST(BankLinkCore, PermissionRowsDecideThePasswordFields) {
  const CKROptionAnsFun0400 banks[] = {Bank("9001", "测试银行"), Bank("9002", "第二银行")};
  struct Case {
    const char* what;
    std::vector<CKROptionAnsFun0401> rows;
    int bankIndex, direction;
    bool change, fundOn, bankOn;
  } cases[] = {
      {"flags 0", {Right("9002", 1, 0)}, 1, 0, true, false, false},
      {"flags 1: bank only", {Right("9002", 2, 1)}, 1, 1, true, false, true},
      {"flags 2: fund only", {Right("9002", 3, 2)}, 1, 2, true, true, false},
      {"flags 3: both", {Right("9001", 1, 3)}, 0, 0, true, true, true},
      {"first matching row wins", {Right("9001", 2, 0), Right("9001", 1, 1), Right("9001", 1, 2)}, 0, 0, true, false,
       true},
      {"no row of the direction", {Right("9001", 2, 0)}, 0, 0, true, true, true},
      {"no row of the bank", {Right("9002", 1, 0)}, 0, 0, true, true, true},
      {"no rows at all", {}, 0, 0, true, true, true},
      {"bank index outside the rows", {Right("9001", 1, 0)}, 2, 0, false, true, true},
      {"no bank chosen", {Right("9001", 1, 0)}, -1, 0, false, true, true},
  };
  for (const Case& k : cases) {
    const RightDecision d =
        ApplyBankRight(k.rows.data(), static_cast<int>(k.rows.size()), banks, 2, k.bankIndex, k.direction);
    EXPECT_EQ(k.change, d.changeControls) << k.what;
    EXPECT_EQ(k.fundOn, d.fundEnabled) << k.what;
    EXPECT_EQ(k.bankOn, d.bankEnabled) << k.what;
    EXPECT_EQ(k.fundOn, d.fundRequired) << k.what << ": a field is required exactly when enabled";
    EXPECT_EQ(k.bankOn, d.bankRequired) << k.what;
  }
}

// The pairs around three months differ only in the day: from 20260110, 20260410 is still allowed
// and 20260420 is not. The last two rows check that a reversed range is reported as such, also
// across a year.
TEST(BankLinkCore, HistoryRangeAtMostThreeMonths) {
  struct Case {
    int start, end;
    RangeCheck want;
  } cases[] = {
      {20260120, 20260410, kRangeOk},
      {20260110, 20260420, kRangeOverThreeMonths},
      {20260110, 20260410, kRangeOk},
      {20261120, 20270210, kRangeOk},  // over the year's end
      {20261110, 20270220, kRangeOverThreeMonths},
      {20260101, 20260601, kRangeOverThreeMonths},
      {20260315, 20260315, kRangeOk},
      {20260316, 20260315, kRangeStartAfterEnd},
      {20270101, 20261231, kRangeStartAfterEnd},
  };
  for (const Case& k : cases) EXPECT_EQ(k.want, CheckHistoryRange(k.start, k.end)) << k.start << "-" << k.end;
}

TEST(BankLinkCore, PacersAllowOneQueryPerInterval) {
  for (uint64_t gap : {uint64_t(kWithdrawableGapMs), uint64_t(kHistoryGapMs)}) {
    Pacer p(gap);
    const uint64_t t0 = 1000000;
    EXPECT_TRUE(p.Allow(t0)) << "none sent yet";
    // Needs the sent flag: by the times alone, 0 - 0 would be less than the gap and the first
    // query would be refused.
    EXPECT_TRUE(p.Allow(0)) << "none sent yet, whatever the clock";
    p.Sent(t0);
    EXPECT_FALSE(p.Allow(t0));
    // For a gap of 5000 this is 1004999, one millisecond early; the interval counts as passed at
    // exactly 1005000.
    EXPECT_FALSE(p.Allow(t0 + gap - 1));
    EXPECT_TRUE(p.Allow(t0 + gap));
    p.Sent(t0 + gap);
    // The gap is measured from the latest Sent, so 4999 ms after the second one is still too soon.
    EXPECT_FALSE(p.Allow(t0 + 2 * gap - 1));
    p.Forget();
    // Just 1 ms after the last Sent, so it is Forget that lets the query through.
    EXPECT_TRUE(p.Allow(t0 + gap + 1));
  }
  EXPECT_EQ(5000, kWithdrawableGapMs);
}

TEST(BankLinkCore, ListTexts) {
  // Indexed by the operation code itself; 0 and 4 lie outside the known codes and share the text
  // of 3.
  const char* ops[] = {"银行余额", "银行转券商", "券商转银行", "银行余额", "银行余额"};
  for (int v = 0; v <= 4; ++v) EXPECT_EQ(ops[v], OperationText(v)) << v;
  // A row from the server may carry any number; the ends of the range read as the balance text.
  EXPECT_EQ("银行余额", OperationText(INT_MIN));
  EXPECT_EQ("银行余额", OperationText(INT_MAX));
  const char* states[] = {"未报", "正在处理", "处理成功", "处理失败", "正在冲正", "冲正成功", "冲正失败"};
  for (int v = 1; v <= 7; ++v) EXPECT_EQ(states[v - 1], StateText(v)) << v;
  // One step past either end of the table, where the number itself is shown.
  EXPECT_EQ("8", StateText(8));
  EXPECT_EQ("0", StateText(0));
}

// The error lands in the field RowError reads and the message in the one RowMessage reads, so a
// mix-up of the two changes the expected texts.
CKROptionAnsFun0402 Answer(int result, int op, const char* error, const char* message) {
  CKROptionAnsFun0402 r;
  std::memset(&r, 0, sizeof r);
  r.nResult = result;
  r.nOperationType = op;
  std::strncpy(r.szResultMsg, error, sizeof r.szResultMsg);
  std::strncpy(r.szRemark, message, sizeof r.szRemark);
  return r;
}

// In the case of a failed row in a good answer, both rows are logged at 7 while the box shows the
// first. The refused balance passes "x" as head text to prove that the row's own error is
// preferred.
TEST(BankLinkCore, TransferAnswersShowAndLog) {
  using Lines = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* what;
    int headResult;
    const char* headError;
    std::vector<CKROptionAnsFun0402> rows;
    std::string box;
    Lines logs;
  } cases[] = {
      {"done", 0, "", {Answer(0, 1, "", "银行转券商成功")}, "银行转券商成功", {{7, "银行转券商成功"}}},
      {"row failed in a good answer",
       0,
       "",
       {Answer(-1, 2, "可取资金不足", ""), Answer(0, 2, "", "ok")},
       "银衍转账失败,可取资金不足",
       {{7, "银衍转账失败,可取资金不足"}, {7, "ok"}}},
      {"balance", 0, "", {Answer(0, 3, "", "银行余额:99500.00")}, "银行余额:99500.00", {}},
      {"refused transfer", -5, "银行密码错误", {Answer(-5, 1, "银行密码错误", "")}, "银行密码错误",
       {{3, "银衍转账失败,银行密码错误"}}},
      {"refused balance", -5, "x", {Answer(-5, 3, "资金密码错误", "")}, "资金密码错误",
       {{3, "查询余额失败,资金密码错误"}}},
      {"refused without rows", -9, "系统忙", {}, "系统忙", {}},
      {"refused without rows or text", -9, "", {}, "", {}},
      {"good answer without rows", 0, "", {}, "", {}},
  };
  for (const Case& k : cases) {
    const TransferOutcome o =
        PlanTransferAnswer(k.headResult, k.headError, k.rows.data(), static_cast<int>(k.rows.size()));
    EXPECT_EQ(k.box, o.box) << k.what;
    // The outcome's line type has no equality operator, so the lines are turned into pairs that
    // can be compared and printed.
    Lines got;
    for (const auto& l : o.logs) got.push_back({l.level, l.text});
    EXPECT_EQ(k.logs, got) << k.what;
  }
  // Texts that fill their fields are read within them.
  CKROptionAnsFun0402 full;
  // No byte is zero, so a read that looked only for a terminator would run on into the next field
  // and return more than the 96 and 256 bytes expected.
  std::memset(&full, 'A', sizeof full);
  EXPECT_EQ(96u, RowError(full).size());
  EXPECT_EQ(256u, RowMessage(full).size());
  EXPECT_EQ("1234.50", AmountText(1234.5));
}

}  // namespace
