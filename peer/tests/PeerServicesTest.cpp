// The peer's account services driven through the client transport over loopback: combination margin,
// exercise, automatic exercise agreements, the two trading centres and the linked banks. Every answer was
// encoded by the peer with OrderCodec and decoded again on the client side into rows of the records' sizes.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KrPeerTrade.h"
#include "KrTestPeer.h"
#include "OrderCodec.h"
#include "TradeInline.h"
#include "TradeRecComboMargin.h"
#include "TradeRecComboStrategy.h"
#include "TradeRecOptionBank.h"
#include "TradeRecOptionExercise.h"
#include "TradeRecOptionFee.h"
#include "TradeRecOptionHistory.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"
#include "TradeRecStockQuery.h"
#include "TradeRecStockStatement.h"
#include "PeerTradeClient.h"

namespace {

// The 50ETF chain of the first expiry: strikes 2.45 (k3), 2.50 (k4), 2.55 (k5); the next expiry's codes
// follow 18 later.
const char* const kCallK3 = "10000007";
// Codes alternate call and put within an expiry, so strike index k has its call at 10000001 + 2k
// and its put one higher: k3 gives 10000007 and 10000008.
const char* const kPutK3 = "10000008";
const char* const kCallK4 = "10000009";
const char* const kPutK4 = "10000010";
const char* const kCallK5 = "10000011";
const char* const kPutK5 = "10000012";
// The K5 call of the next expiry: 10000011 + 18 = 10000029. It has the right type and strike for a
// spread with kCallK4 but the wrong expiry, which is what the rules table needs.
const char* const kCallK5Later = "10000029";
// The same text as kStock below, but this one is a contract code and that one an account number.
// They go into different fields of a request, so the two constants must not be swapped or merged.
const char* const kUnheld = "10000001";
const char* const kOption = "10000003";
const char* const kStockPart = "10000013";
const char* const kStock = "10000001";

// Appends one holding and advances holdingCount, so the order of calls is the order of the
// holdings. The entry is zeroed first because a caller that resets only the count leaves old
// entries in the array. Side is a character here: '0' long, '1' short. The caller must stay within
// the size of the holdings array.
void Hold(KR_PeerAccountConfig& a, const char* code, char side, long long quantity) {
  KR_PeerHoldingConfig& h = a.holdings[a.holdingCount++];
  std::memset(&h, 0, sizeof h);
  std::strcpy(h.code, code);
  h.side = side;
  h.quantity = quantity;
  h.costPrice = 500;
}

// Starts from the default configuration and replaces only the option account's holdings, so the
// tests can count on exact quantities. The account is found by its index, 2, and the expectation
// on its number reports a change in the order of the defaults. EXPECT is needed because ASSERT
// cannot be used in a function that returns a value.
KR_PeerConfig Config() {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  KR_PeerAccountConfig& o = cfg.accounts[2];
  EXPECT_STREQ(kOption, o.account);
  o.holdingCount = 0;
  Hold(o, kCallK4, '0', 10);
  Hold(o, kCallK5, '1', 10);
  Hold(o, kPutK5, '1', 10);
  Hold(o, kPutK4, '1', 10);
  Hold(o, kPutK3, '0', 10);
  Hold(o, kCallK5Later, '1', 10);
  // Only four of these, unlike the ten of the others: the covered conversion test turns three into
  // covered shorts, which leaves one, and then shows that asking for two more is refused.
  Hold(o, kCallK3, '1', 4);
  return cfg;
}

// ---- request rows ------------------------------------------------------------------------------------
struct Leg {
  const char* code;
  char side;  // 0 right, 1 obligation
};

// Builds the request of function 140509. The kind is 'H' to combine and 'F' to split; a split also
// names the combination by the id that the position query gave. Covered is '1' for a ZBD
// conversion and '0' for the other strategies.
std::string ComboRow(const std::string& block, const char* strategy, char kind, char covered, std::vector<Leg> legs,
                     long long qty, const char* id = "") {
  auto r = Zero<CKROptionReqFun0509>();
  // The common block comes from Conn::Block for the account that makes the request and decides
  // whose books are used. The copy reads 220 bytes, so the block must be at least that long; the
  // other row builders rely on the same length.
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szStrategyCode, strategy);
  for (size_t k = 0; k < legs.size(); ++k) {
    std::strcpy(r.szLegContract[k], legs[k].code);
    // Leg sides are the raw values 0 and 1, while the holdings and the books use the characters
    // '0' and '1'. Mixing them up would send 48 or 49 instead of 0 or 1.
    r.cLegSide[k] = legs[k].side;
  }
  r.cDirection = kind;
  r.cCoveredConversion = covered;
  r.llOrderQty = qty;
  r.cChar1 = r.cChar2 = '0';
  std::strcpy(r.szCombinationId, id);
  return Bytes(r);
}

// Asks how many contracts can be exercised. The trade type is 31 for a call and 32 for a put and
// must fit the contract, or the peer refuses the query.
std::string QuantityRow(const std::string& block, const char* code, int tradeType) {
  auto r = Zero<CKROptionReqFun0202>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szContractCode, code);
  r.nTradeType = tradeType;
  r.cOpenClose = '0';
  r.cCovered = '0';
  return Bytes(r);
}

// The exercise order that goes with QuantityRow: it takes the same trade types, 31 and 32, and
// adds the quantity.
std::string ExerciseRow(const std::string& block, const char* code, int tradeType, long long qty) {
  auto r = Zero<CKROptionReqFun0200>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szContractCode, code);
  r.nTradeType = tradeType;
  r.cOpenClose = '0';
  r.cCovered = '0';
  r.nPriceType = 1;
  r.llQuantity = qty;
  return Bytes(r);
}

// Here the kind is 35 for a call and 36 for a put, not the 31 and 32 of an exercise order. The
// strategy type, its value and the quantity come back unchanged in the answer when the agreement
// is accepted.
std::string AddAgreementRow(const std::string& block, const char* code, int kind, int strategy, double value,
                            long long qty) {
  auto r = Zero<CKROptionReqFun0500>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szContractCode, code);
  r.nTradeType = kind;
  r.nStrategyType = strategy;
  r.dStrategyValue = value;
  r.llAgreementQty = qty;
  return Bytes(r);
}

// The number must be one that the agreement list returned; the contract code is not sent, so the
// number alone picks the agreement.
std::string DeleteAgreementRow(const std::string& block, const char* number) {
  auto r = Zero<CKROptionReqFun0501>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szAgreementNo, number);
  return Bytes(r);
}

// The direction is named by the centre the money leaves: raw 0 for the ordinary centre, raw 1 for
// the fast one. The currency is a character, '0' for renminbi and '1' for Hong Kong dollars.
std::string FundAllocationRow(const std::string& block, char from, char currency, double amount) {
  auto r = Zero<CKRStockReqFun0404>();
  std::memcpy(r.Common, block.data(), 220);
  r.cSelect1 = from;
  r.cSelect2 = currency;
  r.dAmount = amount;
  return Bytes(r);
}

std::string StockAllocationRow(const std::string& block, char from, const char* code, long long qty) {
  auto r = Zero<CKRStockReqFun0405>();
  std::memcpy(r.Common, block.data(), 220);
  r.cAllocDirection = from;
  r.nMarket = 1;
  std::strcpy(r.szSecCode, code);
  r.llQuantity = qty;
  return Bytes(r);
}

// A raw 0 as currency asks for all currencies of the centre and gives three rows; a character such
// as '1' narrows the answer to one row. Raw 0 and '0' therefore mean different things here.
std::string CentreFundsRow(const std::string& block, char system, char currency) {
  auto r = Zero<CKRStockReqFun0406>();
  std::memcpy(r.Common, block.data(), 220);
  r.cSelect1 = system;
  r.cSelect2 = currency;
  return Bytes(r);
}

// Without a code the answer lists what the centre holds; with one it is narrowed to that security.
// A centre that holds nothing gives a successful answer with no rows.
std::string CentreStocksRow(const std::string& block, char system, const char* code = "") {
  auto r = Zero<CKRStockReqFun0407>();
  std::memcpy(r.Common, block.data(), 220);
  r.cAllocDirection = system;
  std::strcpy(r.szSecCode, code);
  return Bytes(r);
}

// One request record serves three functions: 140400 lists the banks, 140401 the rights of one bank
// and 140403 the transfer history. The tests send mode 11 with a bank code for the rights and mode
// 0 without one for the other two.
std::string BankQueryRow(const std::string& block, int mode, const char* bank = "") {
  auto r = Zero<CKROptionReqFun0400>();
  std::memcpy(r.Common, block.data(), 220);
  r.nQueryMode = mode;
  std::strcpy(r.szBankCode, bank);
  return Bytes(r);
}

// The operation is 1 for money into the account, 2 for money out and 3 for a balance query, which
// moves nothing and so takes an amount of 0. Which of the two passwords must be right depends on
// the bank's flags for that operation.
std::string TransferRow(const std::string& block, int op, const char* bankPw, const char* fundPw, double amount,
                        const char* bank = "9001") {
  auto r = Zero<CKROptionReqFun0402>();
  std::memcpy(r.Common, block.data(), 220);
  std::strcpy(r.szBankCode, bank);
  std::strcpy(r.szBankAccount, "6222000000009001");
  r.cCurrency = '0';
  r.nBankType = 1;
  r.nInitDirection = 1;
  r.nOperationType = op;
  std::strcpy(r.szBankPassword, bankPw);
  std::strcpy(r.szFundPassword, fundPw);
  r.dTransferAmount = amount;
  return Bytes(r);
}

// Sent with function 140310 although the record carries the number 0301: the withdrawable query
// shares the layout of the funds query.
std::string WithdrawableRow(const std::string& block) {
  auto r = Zero<CKRStockReqFun0301>();
  std::memcpy(r.Common, block.data(), 220);
  r.nQueryMode = 1;
  r.cCurrency = '0';
  return Bytes(r);
}

// ---- the fixture -------------------------------------------------------------------------------------
class PeerServicesTest : public ::testing::Test {
 protected:
  // The fixed clock goes in before the peer starts, because the tests expect its date and time,
  // 20261215 and 103005, in orders and transfers. The recorder is a shared object, so it is
  // emptied to keep answers of earlier tests out. The connection comes last since it needs the
  // port of the running peer.
  void SetUp() override {
    prevClock_ = KRComBaseTool_SetClockHook(&FixedClock);
    Recorder::Get().Reset();
    cfg_ = Config();
    ASSERT_EQ(0, peer_.Start(cfg_));
    c_.reset(new Conn(peer_.Port(KR_PEER_TRADE)));
    option_ = c_->Block(kOption);
    stock_ = c_->Block(kStock);
  }
  // Takes things down in the reverse order: the client leaves before the peer stops, and the
  // earlier clock hook returns only after that, so the peer runs on one clock throughout. It also
  // runs when SetUp failed half way; resetting an empty c_ does nothing.
  void TearDown() override {
    c_.reset();
    peer_.Stop();
    KRComBaseTool_SetClockHook(prevClock_);
  }
  // Returns a snapshot of the account's combinations, orders, agreements, banks and centres, read
  // from the peer directly and not through a request. Tests compare it with the decoded answers;
  // it does not follow later changes.
  KR_PeerServiceBooks Services(const char* account) {
    KR_PeerServiceBooks s;
    EXPECT_TRUE(peer_.ReadServices(account, &s));
    return s;
  }
  KR_PeerBooks Books(const char* account) {
    KR_PeerBooks b;
    EXPECT_TRUE(peer_.ReadBooks(account, &b));
    return b;
  }
  // The pointer goes into the books passed in and is null when there is no such position. Keep
  // those books in a named variable for as long as the pointer is used; a temporary would leave it
  // dangling. Side '2' finds covered shorts.
  const KR_PeerPositionInfo* Pos(const KR_PeerBooks& b, const char* code, char side) {
    for (const auto& p : b.positions)
      if (p.code == code && p.side == side) return &p;
    return nullptr;
  }
  // Sends a query that should succeed and decodes its rows. A refusal is reported with the peer's
  // text but does not stop the test, so callers assert the row count before they index the result.
  template <class T>
  std::vector<T> Query(int fun, const std::string& row) {
    RecordedAnswer a = c_->One(fun, row);
    EXPECT_EQ(0, a.head.nResult) << fun << " " << a.head.szResult;
    return RowsOf<T>(a);
  }
  std::vector<CKROptionAnsFun0510> ComboPositions() {
    return Query<CKROptionAnsFun0510>(140510, QueryRow(option_, sizeof(CKROptionReqFun0510)));
  }
  std::vector<CKROptionAnsFun0515> ComboOrders() {
    return Query<CKROptionAnsFun0515>(140515, QueryRow(option_, sizeof(CKROptionReqFun0515)));
  }
  std::vector<CKROptionAnsFun0503> Agreements() {
    return Query<CKROptionAnsFun0503>(140503, QueryRow(option_, sizeof(CKROptionReqFun0503), 288));
  }
  // Gives -1 when the position does not exist, which keeps a missing position apart from one whose
  // quantity is fully locked and gives 0.
  long long Available(const char* account, const char* code, char side) {
    const KR_PeerBooks b = Books(account);
    const KR_PeerPositionInfo* p = Pos(b, code, side);
    return p ? p->available : -1;
  }

  KR_PeerConfig cfg_;
  CKR_TestPeer peer_;
  KR_ClockHookFun prevClock_ = nullptr;
  // Declared after peer_, so the connection is also destroyed before the peer if TearDown has not
  // already released it.
  std::unique_ptr<Conn> c_;
  std::string option_, stock_;
};

// ---------------------------------------------------------------------------------------------
// Combination margin
// ---------------------------------------------------------------------------------------------
TEST_F(PeerServicesTest, StrategyTableListsTheSevenStrategiesWithTheirLegs) {
  auto rows = Query<CKROptionAnsFun0513>(140513, QueryRow(option_, sizeof(CKROptionReqFun0513)));
  const struct {
    const char* code;
    int legs;
  } want[] = {{"CNSJC", 2}, {"CXSJC", 2}, {"PNSJC", 2}, {"PXSJC", 2}, {"KS", 2}, {"KKS", 2}, {"ZBD", 1}};
  // Rows are compared by index, so the order of the strategies is checked as well as their codes.
  // ZBD is the only one with a single leg.
  ASSERT_EQ(7u, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_STREQ(want[i].code, rows[i].szStrategyCode);
    EXPECT_EQ(want[i].legs, rows[i].nMinLegs) << want[i].code;
  }
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c_->One(140513, QueryRow(stock_, sizeof(CKROptionReqFun0513))).head.nResult)
      << "a stock account has no strategies";
}

TEST_F(PeerServicesTest, CallBullSpreadCombinesLocksItsLegsAndSplitsBack) {
  RecordedAnswer a = c_->One(140509, ComboRow(option_, "CNSJC", 'H', '0', {{kCallK4, 0}, {kCallK5, 1}}, 4));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  auto row = RowsOf<CKROptionAnsFun0509>(a);
  ASSERT_EQ(1u, row.size());
  EXPECT_STREQ("", row[0].szErrorText);
  EXPECT_EQ('H', row[0].cDirection);
  EXPECT_EQ('0', row[0].cCoveredConversion);
  EXPECT_STREQ(kCallK4, row[0].szLegContract[0]);
  EXPECT_STREQ(kCallK5, row[0].szLegContract[1]);
  // Combining locks the legs without closing them: 10 held less 4 combined leaves 6 available on
  // each side.
  EXPECT_EQ(6, Available(kOption, kCallK4, '0'));
  EXPECT_EQ(6, Available(kOption, kCallK5, '1'));

  auto held = ComboPositions();
  ASSERT_EQ(1u, held.size());
  EXPECT_EQ(12, held[0].nMarket);
  EXPECT_STREQ("CNSJC", held[0].szStrategyCode);
  EXPECT_STREQ(kCallK4, held[0].szLegContract[0]);
  EXPECT_STREQ(kCallK5, held[0].szLegContract[1]);
  EXPECT_EQ(0, held[0].cLegSide[0]);
  EXPECT_EQ(1, held[0].cLegSide[1]);
  EXPECT_EQ(4, held[0].llPositionQty);
  EXPECT_EQ(4, held[0].llLegQty[0]);
  EXPECT_EQ(4, held[0].llLegQty[1]);
  // The bought call has the lower strike, 2.50 against 2.55, so at expiry it is worth at least as
  // much as the sold one and covers it.
  EXPECT_DOUBLE_EQ(0.0, held[0].dMargin) << "a bull call spread needs no margin";
  // 16 days remain in December after the 15th, and 27 more lead to January 27th: 16 + 27 = 43.
  EXPECT_EQ(43, held[0].nDaysToAutoSplit) << "from 2026-12-15 to the exercise date 2027-01-27";
  // Copied into a string because held is assigned again further down, while the id is still needed
  // for three split requests.
  const std::string id = held[0].szCombinationId;
  ASSERT_FALSE(id.empty());
  const KR_PeerServiceBooks books = Services(kOption);
  ASSERT_EQ(1u, books.combos.size());
  EXPECT_EQ(id, books.combos[0].id);
  EXPECT_EQ(43, books.combos[0].daysToSplit);

  // Split three of the four back, then ask for more than is left.
  a = c_->One(140509, ComboRow(option_, "CNSJC", 'F', '0', {{kCallK4, 0}, {kCallK5, 1}}, 3, id.c_str()));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  EXPECT_EQ('F', RowsOf<CKROptionAnsFun0509>(a).at(0).cDirection);
  // Splitting 3 of the 4 returns them to both legs, 6 + 3 = 9, and leaves a combination of 1. The
  // request for 2 that follows is therefore one too many.
  EXPECT_EQ(9, Available(kOption, kCallK4, '0'));
  EXPECT_EQ(9, Available(kOption, kCallK5, '1'));
  held = ComboPositions();
  ASSERT_EQ(1u, held.size());
  EXPECT_EQ(1, held[0].llPositionQty);
  a = c_->One(140509, ComboRow(option_, "CNSJC", 'F', '0', {{kCallK4, 0}, {kCallK5, 1}}, 2, id.c_str()));
  EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
  EXPECT_STREQ("组合持仓数量不足", a.head.szResult);
  a = c_->One(140509, ComboRow(option_, "CNSJC", 'F', '0', {{kCallK4, 0}, {kCallK5, 1}}, 1, id.c_str()));
  EXPECT_EQ(0, a.head.nResult);
  // Splitting the last one removes the position altogether; it does not stay in the list with a
  // quantity of 0.
  EXPECT_TRUE(ComboPositions().empty());
  EXPECT_EQ(10, Available(kOption, kCallK4, '0'));

  auto orders = ComboOrders();
  ASSERT_EQ(4u, orders.size());
  // The refused split is in the list too, as the third entry, with its own transaction number and
  // the reason for the refusal. The four kinds follow the order in which the requests were sent.
  const char kinds[] = {'H', 'F', 'F', 'F'};
  for (size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kinds[i], orders[i].cDirection);
    EXPECT_STREQ("CNSJC", orders[i].szStrategyCode);
    EXPECT_STREQ(kCallK4, orders[i].legs[0].szContractCode);
    EXPECT_STREQ(kCallK5, orders[i].legs[1].szContractCode);
    EXPECT_NE(nullptr, std::strstr(orders[i].legs[0].szShortName, "购"));
    EXPECT_EQ(0, orders[i].cLegSide[0]);
    EXPECT_EQ(1, orders[i].cLegSide[1]);
    EXPECT_EQ(20261215, orders[i].nOrderDate);
    EXPECT_EQ(103005, orders[i].nOrderTime);
    EXPECT_NE(0, std::strlen(orders[i].szTransactionNo));
  }
  EXPECT_STREQ("", orders[0].szRejectReason);
  EXPECT_STREQ("组合持仓数量不足", orders[2].szRejectReason);
  EXPECT_STRNE(orders[0].szTransactionNo, orders[1].szTransactionNo);

  // A combination held over night keeps its legs locked; the order list starts again.
  ASSERT_EQ(0, c_->One(140509, ComboRow(option_, "CNSJC", 'H', '0', {{kCallK4, 0}, {kCallK5, 1}}, 2)).head.nResult);
  peer_.NewDay();
  // The new combination of 2 was made before the change of day, so 10 - 2 = 8 stays available on
  // both legs afterwards.
  EXPECT_EQ(8, Available(kOption, kCallK4, '0'));
  EXPECT_EQ(8, Available(kOption, kCallK5, '1'));
  EXPECT_EQ(1u, ComboPositions().size());
  EXPECT_TRUE(ComboOrders().empty());
}

// The cases run in order on one set of books. The three accepted ones lock quantity that later
// cases can no longer use, so moving a case or changing its quantity also changes the totals
// checked at the end. A refusal gives its text both in the answer's head and in its single row.
TEST_F(PeerServicesTest, CombinationRulesTable) {
  // Refusals first: none of them may change a quantity.
  const struct {
    const char* name;
    const char* strategy;
    char kind;
    std::vector<Leg> legs;
    long long qty;
    // Matters only for the split case; the combining cases leave it empty.
    const char* id;
    const char* refusal;  // null: accepted
  } cases[] = {
      {"unknown strategy", "XYZ", 'H', {{kCallK4, 0}, {kCallK5, 1}}, 1, "", "组合策略代码不存在"},
      {"a put where the call spread needs a call", "CNSJC", 'H', {{kCallK4, 0}, {kPutK5, 1}}, 1, "",
       "合约与组合策略不符"},
      {"leg sides swapped", "CNSJC", 'H', {{kCallK4, 1}, {kCallK5, 0}}, 1, "", "合约与组合策略不符"},
      {"bear spread with the long leg's strike lower", "CXSJC", 'H', {{kCallK4, 0}, {kCallK5, 1}}, 1, "",
       "行权价关系与组合策略不符"},
      {"equal strikes are no strangle", "KKS", 'H', {{kCallK5, 1}, {kPutK5, 1}}, 1, "", "行权价关系与组合策略不符"},
      {"different expiries", "CNSJC", 'H', {{kCallK4, 0}, {kCallK5Later, 1}}, 1, "", "合约到期日不一致"},
      {"quantity above the available", "CNSJC", 'H', {{kCallK4, 0}, {kCallK5, 1}}, 11, "", "合约腿可用数量不足"},
      {"a leg not held", "CNSJC", 'H', {{kUnheld, 0}, {kCallK5, 1}}, 1, "", "合约腿无对应持仓"},
      {"one leg for a spread", "CNSJC", 'H', {{kCallK4, 0}}, 1, "", "合约腿数与策略不符"},
      {"quantity 0", "CNSJC", 'H', {{kCallK4, 0}, {kCallK5, 1}}, 0, "", "委托数量必须大于0"},
      {"split of an unknown combination", "CNSJC", 'F', {{kCallK4, 0}, {kCallK5, 1}}, 1, "ZH99999999",
       "组合编码不存在"},
      {"an unknown order kind", "CNSJC", 'X', {{kCallK4, 0}, {kCallK5, 1}}, 1, "", "委托类别不存在"},
      {"ZBD needs the covered conversion", "ZBD", 'H', {{kCallK3, 1}}, 1, "", "卖开转备兑须按转备兑委托"},
      // Accepted ones.
      {"short straddle", "KS", 'H', {{kCallK5, 1}, {kPutK5, 1}}, 2, "", nullptr},
      {"short strangle", "KKS", 'H', {{kCallK5, 1}, {kPutK4, 1}}, 3, "", nullptr},
      {"put bull spread", "PNSJC", 'H', {{kPutK3, 0}, {kPutK5, 1}}, 5, "", nullptr},
  };
  int accepted = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Taken before each request so that a refusal can be shown to leave every position as it was.
    // The comparison goes by index and so also expects the same positions in the same order.
    const KR_PeerBooks before = Books(kOption);
    // The covered flag is '0' for the whole table, which is why the ZBD case is refused here
    // although its leg is a short call that the account holds.
    RecordedAnswer a = c_->One(140509, ComboRow(option_, k.strategy, k.kind, '0', k.legs, k.qty, k.id));
    auto rows = RowsOf<CKROptionAnsFun0509>(a);
    ASSERT_EQ(1u, rows.size());
    if (k.refusal) {
      EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
      EXPECT_STREQ(k.refusal, a.head.szResult);
      EXPECT_STREQ(k.refusal, rows[0].szErrorText);
      const KR_PeerBooks after = Books(kOption);
      ASSERT_EQ(before.positions.size(), after.positions.size());
      for (size_t i = 0; i < after.positions.size(); ++i)
        EXPECT_EQ(before.positions[i].available, after.positions[i].available) << after.positions[i].code;
    } else {
      EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
      EXPECT_STREQ("", rows[0].szErrorText);
      ++accepted;
    }
  }
  // The short K5 put is a leg of the straddle (2) and of the put spread (5), so 3 are left. The K5
  // call gives 2 to the straddle and 3 to the strangle, leaving 5.
  EXPECT_EQ(10 - 2 - 5, Available(kOption, kPutK5, '1'));
  EXPECT_EQ(10 - 2 - 3, Available(kOption, kCallK5, '1'));
  EXPECT_EQ(10 - 3, Available(kOption, kPutK4, '1'));
  EXPECT_EQ(10 - 5, Available(kOption, kPutK3, '0'));

  auto held = ComboPositions();
  ASSERT_EQ(3u, held.size());
  EXPECT_STREQ("KS", held[0].szStrategyCode);
  EXPECT_STREQ("KKS", held[1].szStrategyCode);
  EXPECT_STREQ("PNSJC", held[2].szStrategyCode);
  EXPECT_GT(held[0].dMargin, 0.0);
  EXPECT_DOUBLE_EQ(1000.0 * 5, held[2].dMargin) << "the strike difference 0.10 on 10,000 units, five times";
  auto orders = ComboOrders();
  // Each request becomes an entry in the order list, even one with an unknown strategy or order
  // kind: 16 cases give 16 orders, 3 accepted and 13 with a reject reason.
  ASSERT_EQ(sizeof cases / sizeof cases[0], orders.size());
  int refused = 0;
  for (const auto& o : orders) refused += o.szRejectReason[0] != 0;
  EXPECT_EQ(static_cast<int>(orders.size()) - accepted, refused);
}

// The request comes from the option account, but the underlying is taken from kStockPart, a
// separate account. A conversion changes plain shorts, side '1', into covered ones, side '2', and
// locks 10,000 shares for each contract.
TEST_F(PeerServicesTest, CoveredConversionLocksTheUnderlyingAndNeedsEnoughOfIt) {
  const long long before = Available(kStockPart, "510050", '0');
  ASSERT_EQ(100000, before);
  RecordedAnswer a = c_->One(140509, ComboRow(option_, "ZBD", 'H', '1', {{kCallK3, 1}}, 3));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  EXPECT_EQ('1', RowsOf<CKROptionAnsFun0509>(a).at(0).cCoveredConversion);
  const KR_PeerBooks b = Books(kOption);
  ASSERT_NE(nullptr, Pos(b, kCallK3, '1'));
  EXPECT_EQ(1, Pos(b, kCallK3, '1')->total);
  ASSERT_NE(nullptr, Pos(b, kCallK3, '2'));
  EXPECT_EQ(3, Pos(b, kCallK3, '2')->total);
  // Three contracts of 10,000 units each lock 30,000 of the 100,000 shares.
  EXPECT_EQ(before - 30000, Available(kStockPart, "510050", '0'));
  EXPECT_TRUE(ComboPositions().empty()) << "a conversion makes no combination position";

  const struct {
    const char* name;
    std::vector<Leg> legs;
    long long qty;
    const char* refusal;
  } cases[] = {
      {"a put cannot become covered", {{kPutK5, 1}}, 1, "合约与组合策略不符"},
      {"a long cannot become covered", {{kCallK4, 0}}, 1, "合约与组合策略不符"},
      {"more than the short holds", {{kCallK3, 1}}, 2, "合约腿可用数量不足"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    a = c_->One(140509, ComboRow(option_, "ZBD", 'H', '1', k.legs, k.qty));
    EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
    EXPECT_STREQ(k.refusal, a.head.szResult);
  }
  // The stock part short of the underlying.
  ASSERT_TRUE(peer_.SetCentrePosition(kStockPart, 0, "510050", 35000));
  // The position set to 35,000 still includes the 30,000 shares locked by the conversion above, so
  // 5,000 are free. One more contract needs 10,000, which makes the underlying the reason for the
  // refusal while 10 short calls are available.
  ASSERT_EQ(5000, Available(kStockPart, "510050", '0'));
  a = c_->One(140509, ComboRow(option_, "ZBD", 'H', '1', {{kCallK5, 1}}, 1));
  EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
  EXPECT_STREQ("备兑标的证券不足", a.head.szResult);
  EXPECT_EQ(10, Available(kOption, kCallK5, '1'));
  const KR_PeerServiceBooks s = Services(kOption);
  // One accepted conversion, three refusals from the table and the last one for the missing shares
  // make five orders, oldest first.
  ASSERT_EQ(5u, s.comboOrders.size());
  EXPECT_FALSE(s.comboOrders[0].refused);
  EXPECT_EQ('1', s.comboOrders[0].covered);
  EXPECT_TRUE(s.comboOrders[4].refused);
}

// ---------------------------------------------------------------------------------------------
// Exercise
// ---------------------------------------------------------------------------------------------
TEST_F(PeerServicesTest, ExercisableQuantityAndTheTypeThatFitsTheContract) {
  // A short or unheld contract is a valid question whose answer is 0; only a trade type that does
  // not fit the contract is refused. A caller has to tell a quantity of 0 from a failed query.
  const struct {
    const char* name;
    const char* code;
    int type;
    int result;
    long long quantity;
  } cases[] = {
      {"a long call", kCallK4, 31, 0, 10},
      {"a short call", kCallK5, 31, 0, 0},
      {"a long put", kPutK3, 32, 0, 10},
      {"an unheld call", kUnheld, 31, 0, 0},
      {"a put exercise of a call", kCallK4, 32, KR_PEER_ERR_REFUSED, 0},
      {"a call exercise of a put", kPutK3, 31, KR_PEER_ERR_REFUSED, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RecordedAnswer a = c_->One(140202, QuantityRow(option_, k.code, k.type));
    EXPECT_EQ(k.result, a.head.nResult) << a.head.szResult;
    if (k.result != 0) continue;
    auto row = RowsOf<CKROptionAnsFun0202>(a);
    ASSERT_EQ(1u, row.size());
    EXPECT_EQ(k.quantity, row[0].llMaxQuantity);
    EXPECT_STREQ(k.code, row[0].szContractCode);
  }
  RecordedAnswer a = c_->One(140200, ExerciseRow(option_, kCallK4, 32, 1));
  EXPECT_NE(0, a.head.nResult) << "the wrong exercise type is refused";
  EXPECT_EQ(10, Available(kOption, kCallK4, '0'));
  a = c_->One(140200, ExerciseRow(option_, kCallK4, 31, 4));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  // An accepted exercise order reserves its contracts at once: 10 - 4 = 6 can still be exercised.
  EXPECT_EQ(6, RowsOf<CKROptionAnsFun0202>(c_->One(140202, QuantityRow(option_, kCallK4, 31))).at(0).llMaxQuantity);

  // With exercise closed the query reports 0 although 6 contracts are free, and an order is
  // refused without touching them. Opening it again makes the same order acceptable, so the
  // setting does not alter the position.
  peer_.SetExerciseOpen(false);
  EXPECT_EQ(0, RowsOf<CKROptionAnsFun0202>(c_->One(140202, QuantityRow(option_, kCallK4, 31))).at(0).llMaxQuantity);
  a = c_->One(140200, ExerciseRow(option_, kCallK4, 31, 1));
  EXPECT_NE(0, a.head.nResult);
  EXPECT_EQ(6, Available(kOption, kCallK4, '0'));
  peer_.SetExerciseOpen(true);
  EXPECT_EQ(0, c_->One(140200, ExerciseRow(option_, kCallK4, 31, 1)).head.nResult);
}

// The additions depend on their order: a contract can carry one agreement at a time, so the second
// case is refused only because the first was accepted. The refused answers still name the contract
// they were about.
TEST_F(PeerServicesTest, AgreementsAreAddedListedAndDeleted) {
  const struct {
    const char* name;
    const char* code;
    int kind, strategy;
    const char* refusal;
  } adds[] = {
      {"a call", kCallK4, 35, 1, nullptr},
      {"the same contract again", kCallK4, 35, 2, "该合约已有自动行权协议"},
      {"a put named a call", kPutK5, 35, 1, "期权类别与合约不符"},
      {"an unknown contract", "99999999", 35, 1, "合约代码不存在"},
      {"an unknown strategy type", kPutK5, 36, 7, "行权策略类型不存在"},
      {"a put", kPutK5, 36, 3, nullptr},
  };
  for (const auto& k : adds) {
    SCOPED_TRACE(k.name);
    RecordedAnswer a = c_->One(140500, AddAgreementRow(option_, k.code, k.kind, k.strategy, 0.0125, 7));
    auto row = RowsOf<CKROptionAnsFun0500>(a);
    ASSERT_EQ(1u, row.size());
    EXPECT_STREQ(k.code, row[0].szContractCode);
    if (k.refusal) {
      EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
      EXPECT_STREQ(k.refusal, a.head.szResult);
      EXPECT_STREQ(k.refusal, row[0].szResultMessage);
    } else {
      EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
      EXPECT_STREQ("", row[0].szResultMessage);
      EXPECT_EQ(12, row[0].nMarket);
      EXPECT_EQ(k.strategy, row[0].nStrategyType);
      EXPECT_DOUBLE_EQ(0.0125, row[0].dStrategyValue);
      EXPECT_EQ(7, row[0].llAgreementQty);
    }
  }
  auto list = Agreements();
  ASSERT_EQ(2u, list.size());
  EXPECT_STREQ(kCallK4, list[0].szContractCode);
  EXPECT_STREQ(kPutK5, list[1].szContractCode);
  // In the list nNumber1 carries the kind that was sent as the trade type, 35 for the call and 36
  // for the put.
  EXPECT_EQ(35, list[0].nNumber1);
  EXPECT_EQ(36, list[1].nNumber1);
  EXPECT_EQ(3, list[1].nStrategyType);
  EXPECT_EQ(7, list[1].llAgreementQty);
  EXPECT_EQ(20270127, list[0].nExerciseDate);
  EXPECT_NE(nullptr, std::strstr(list[0].szContractName, "购"));
  EXPECT_STRNE(list[0].szAgreementNo, list[1].szAgreementNo);
  // Kept as a string because list is replaced after the deletion, and the old number is needed to
  // try a second deletion and to compare it with the number of the new agreement.
  const std::string first = list[0].szAgreementNo;

  RecordedAnswer a = c_->One(140502, DeleteAgreementRow(option_, first.c_str()));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  EXPECT_STREQ(first.c_str(), RowsOf<CKROptionAnsFun0502>(a).at(0).szAgreementNo);
  a = c_->One(140502, DeleteAgreementRow(option_, first.c_str()));
  EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
  EXPECT_STREQ("协议编号不存在", a.head.szResult);
  EXPECT_STREQ("协议编号不存在", RowsOf<CKROptionAnsFun0502>(a).at(0).szResultMsg);
  list = Agreements();
  ASSERT_EQ(1u, list.size());
  EXPECT_STREQ(kPutK5, list[0].szContractCode);
  // The contract is free for a new agreement, numbered after the others.
  a = c_->One(140500, AddAgreementRow(option_, kCallK4, 35, 4, 0, 1));
  ASSERT_EQ(0, a.head.nResult);
  EXPECT_STRNE(first.c_str(), RowsOf<CKROptionAnsFun0500>(a).at(0).szAgreementNo);
  EXPECT_EQ(2u, Services(kOption).agreements.size());
}

// ---------------------------------------------------------------------------------------------
// Trading centres
// ---------------------------------------------------------------------------------------------
TEST_F(PeerServicesTest, FundsMoveBetweenTheCentresAndTheRefusalsLeaveThemAlone) {
  // The funds come back as one row per currency, in the order '0', '1', '2', and cLeading repeats
  // the centre as a raw number. The later checks by index rely on this order.
  auto rows = Query<CKRStockAnsFun0406>(110406, CentreFundsRow(stock_, 0, 0));
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(0, rows[0].cLeading);
  EXPECT_EQ('0', rows[0].cCurrency);
  EXPECT_DOUBLE_EQ(1000000.0, rows[0].dAvailable);
  EXPECT_EQ('2', rows[2].cCurrency);
  // Gives the fast centre 800 Hong Kong dollars before the table runs, since one of its cases
  // moves 300 of them back to the ordinary centre.
  ASSERT_TRUE(peer_.SetCentreFunds(kStock, 1, '1', 800.0));

  const struct {
    const char* name;
    char from, currency;
    // Not-a-number compares false with everything, so a test for amounts of 0 or less would let it
    // through. The peer has to accept only amounts greater than 0, and the table has a case for
    // this.
    double amount;
    const char* refusal;
  } cases[] = {
      {"renminbi to the fast centre", 0, '0', 250000.0, nullptr},
      {"part of it back", 1, '0', 50000.0, nullptr},
      {"Hong Kong dollars back", 1, '1', 300.0, nullptr},
      {"more than the fast centre holds", 1, '0', 200000.01, "可划转资金不足"},
      {"an amount of 0", 0, '0', 0.0, "划转金额必须大于0"},
      {"a negative amount", 0, '0', -5.0, "划转金额必须大于0"},
      {"not a number", 0, '0', std::numeric_limits<double>::quiet_NaN(), "划转金额必须大于0"},
      {"an unknown currency", 0, '7', 10.0, "币种不存在"},
      {"an unknown direction", 2, '0', 10.0, "划转方向不存在"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RecordedAnswer a = c_->One(110404, FundAllocationRow(stock_, k.from, k.currency, k.amount));
    auto row = RowsOf<CKRStockAnsFun0404>(a);
    ASSERT_EQ(1u, row.size());
    EXPECT_EQ(k.refusal ? KR_PEER_ERR_REFUSED : 0, a.head.nResult);
    EXPECT_EQ(k.refusal ? KR_PEER_ERR_REFUSED : 0, row[0].nResult);
    if (k.refusal) EXPECT_STREQ(k.refusal, row[0].szResultMsg);
  }
  auto fast = Query<CKRStockAnsFun0406>(110406, CentreFundsRow(stock_, 1, 0));
  ASSERT_EQ(3u, fast.size());
  EXPECT_EQ(1, fast[0].cLeading);
  // 250,000 came in and 50,000 went back, which leaves 200,000; the refused request asked for one
  // cent more. In Hong Kong dollars 800 - 300 = 500 remain here, and the 300 appear in the
  // ordinary centre.
  EXPECT_DOUBLE_EQ(200000.0, fast[0].dAvailable);
  EXPECT_DOUBLE_EQ(500.0, fast[1].dAvailable);
  auto one = Query<CKRStockAnsFun0406>(110406, CentreFundsRow(stock_, 0, '1'));
  ASSERT_EQ(1u, one.size());
  EXPECT_EQ('1', one[0].cCurrency);
  EXPECT_DOUBLE_EQ(300.0, one[0].dAvailable);
  // Of 1,000,000 at the start, 250,000 left and 50,000 returned. Money moved to the fast centre is
  // no longer available to the account's ordinary orders.
  EXPECT_DOUBLE_EQ(800000.0, Books(kStock).available) << "the ordinary centre's renminbi are the account's funds";
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c_->One(110406, CentreFundsRow(stock_, 3, 0)).head.nResult);
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c_->One(110404, FundAllocationRow(option_, 0, '0', 1.0)).head.nResult)
      << "an option account has no centres";
}

// Shares follow the same pattern as funds, with one more refusal when the centre they should leave
// has no position in the security. The cases build on each other: the fast centre starts empty and
// holds 4,000 when 4,001 are asked for.
TEST_F(PeerServicesTest, SharesMoveBetweenTheCentres) {
  auto ordinary = Query<CKRStockAnsFun0407>(110407, CentreStocksRow(stock_, 0));
  ASSERT_EQ(2u, ordinary.size());
  EXPECT_STREQ("600000", ordinary[0].szSecCode);
  EXPECT_EQ(20000, ordinary[0].llTransferableQty);
  EXPECT_TRUE(Query<CKRStockAnsFun0407>(110407, CentreStocksRow(stock_, 1)).empty());

  const struct {
    const char* name;
    char from;
    const char* code;
    long long qty;
    const char* refusal;
  } cases[] = {
      {"to the fast centre", 0, "600000", 5000, nullptr},
      {"more of it", 0, "600000", 1000, nullptr},
      {"some back", 1, "600000", 2000, nullptr},
      {"more than the fast centre holds", 1, "600000", 4001, "可划转数量不足"},
      {"a code the fast centre does not hold", 1, "510050", 1, "转出交易中心无该证券持仓"},
      {"a code the account does not hold", 0, "600036", 1, "转出交易中心无该证券持仓"},
      {"a quantity of 0", 0, "600000", 0, "划转数量必须大于0"},
      {"more than the ordinary centre holds", 0, "510050", 50001, "可划转数量不足"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RecordedAnswer a = c_->One(110405, StockAllocationRow(stock_, k.from, k.code, k.qty));
    // Function 110405 answers with the same record as 110404, so the rows are decoded with the
    // type of the funds allocation.
    auto row = RowsOf<CKRStockAnsFun0404>(a);
    ASSERT_EQ(1u, row.size());
    EXPECT_EQ(k.refusal ? KR_PEER_ERR_REFUSED : 0, a.head.nResult) << a.head.szResult;
    if (k.refusal) EXPECT_STREQ(k.refusal, row[0].szResultMsg);
  }
  auto fast = Query<CKRStockAnsFun0407>(110407, CentreStocksRow(stock_, 1));
  ASSERT_EQ(1u, fast.size());
  EXPECT_EQ(1, fast[0].cLeading);
  EXPECT_STREQ("600000", fast[0].szSecCode);
  EXPECT_EQ(4000, fast[0].llTransferableQty);
  auto only = Query<CKRStockAnsFun0407>(110407, CentreStocksRow(stock_, 0, "600000"));
  ASSERT_EQ(1u, only.size());
  // 20,000 - 5,000 - 1,000 + 2,000 = 16,000 in the ordinary centre, and the other 4,000 are in the
  // fast one.
  EXPECT_EQ(16000, only[0].llTransferableQty);
  EXPECT_EQ(16000, Available(kStock, "600000", '0')) << "the stock orders trade on the ordinary centre's shares";
}

// ---------------------------------------------------------------------------------------------
// Banks
// ---------------------------------------------------------------------------------------------
TEST_F(PeerServicesTest, BanksAndThePasswordsEachOperationAsksFor) {
  auto banks = Query<CKROptionAnsFun0400>(140400, BankQueryRow(option_, 0));
  ASSERT_EQ(1u, banks.size());
  EXPECT_STREQ("9001", banks[0].szBankCode);
  EXPECT_STREQ("测试银行", banks[0].szBankName);
  EXPECT_STREQ("6222000000009001", banks[0].szBankAccount);
  EXPECT_EQ('0', banks[0].cCurrency);
  auto rights = Query<CKROptionAnsFun0401>(140401, BankQueryRow(option_, 11, "9001"));
  ASSERT_EQ(3u, rights.size());
  // One row for each operation: in, out and balance query. Bit 0x01 asks for the bank password and
  // 0x02 for the fund password, so by default money in and the balance need the first and money
  // out needs the second.
  const int flags[] = {0x01, 0x02, 0x01};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ("9001", rights[i].szBankCode);
    EXPECT_EQ(i + 1, rights[i].nDirection);
    EXPECT_EQ(flags[i], rights[i].nFlags);
  }
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c_->One(140401, BankQueryRow(option_, 11, "7777")).head.nResult);
}

// The cases share running balances. The bank starts with 100,000; four transfers in take 10,000,
// so 90,000.01 is too much. Four transfers out return 6,750, which leaves the account 800,000 +
// 10,000 - 6,750 = 803,250, and 803,250.01 is refused.
TEST_F(PeerServicesTest, TransfersCheckTheRequiredPasswordsAndKeepAHistory) {
  const struct {
    const char* name;
    int op, flags;
    // A password that the flags do not ask for is ignored, as the first case shows with a wrong
    // fund password. One that is asked for must match in full: "11223" is too short and "6543210"
    // too long, and both are refused.
    const char *bankPw, *fundPw;
    double amount;
    const char* refusal;
  } cases[] = {
      {"in, bank password asked", 1, 0x01, "112233", "wrong", 1000.0, nullptr},
      {"in, fund password asked", 1, 0x02, "", "654321", 2000.0, nullptr},
      {"in, both asked", 1, 0x03, "112233", "654321", 3000.0, nullptr},
      {"in, none asked", 1, 0, "", "", 4000.0, nullptr},
      {"in, wrong bank password", 1, 0x03, "11223", "654321", 10.0, "银行密码错误"},
      {"in, wrong fund password", 1, 0x03, "112233", "6543210", 10.0, "资金密码错误"},
      {"in, above the bank balance", 1, 0, "", "", 90000.01, "银行余额不足"},
      {"in, an amount of 0", 1, 0, "", "", 0.0, "转账金额必须大于0"},
      {"out, fund password asked", 2, 0x02, "", "654321", 5000.0, nullptr},
      {"out, bank password asked", 2, 0x01, "112233", "", 1000.0, nullptr},
      {"out, both asked", 2, 0x03, "112233", "654321", 500.0, nullptr},
      {"out, none asked", 2, 0, "", "", 250.0, nullptr},
      {"out, wrong bank password", 2, 0x01, "112234", "654321", 10.0, "银行密码错误"},
      {"out, wrong fund password", 2, 0x02, "", "000000", 10.0, "资金密码错误"},
      {"out, above the withdrawable", 2, 0, "", "", 803250.01, "可取资金不足"},
  };
  auto withdrawable = [&] {
    auto r = Query<CKROptionAnsFun0310>(140310, WithdrawableRow(option_));
    // Returns -1 if there is not exactly one row, a value that cannot be mistaken for the expected
    // balance.
    return r.size() == 1 ? r[0].dWithdrawable : -1;
  };
  EXPECT_DOUBLE_EQ(800000.0, withdrawable());
  size_t n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Sets the flags for this case's operation only, and keeps them until the next change.
    // Operation 3 is not touched by the loop, so the balance query further down still works with
    // its default, the bank password.
    ASSERT_TRUE(peer_.SetBankFlags(kOption, "9001", k.op, k.flags));
    const double bankBefore = Services(kOption).banks.at(0).balance, fundsBefore = Books(kOption).available;
    RecordedAnswer a = c_->One(140402, TransferRow(option_, k.op, k.bankPw, k.fundPw, k.amount));
    auto row = RowsOf<CKROptionAnsFun0402>(a);
    ASSERT_EQ(1u, row.size());
    EXPECT_EQ(k.op, row[0].nOperationType);
    // Signed as seen from the account: 500 out gives -500, so the bank's balance rises by 500 and
    // the account's funds fall by 500. A refusal gives 0 and both must stay as they were.
    const double moved = k.refusal ? 0 : (k.op == 1 ? k.amount : -k.amount);
    EXPECT_DOUBLE_EQ(bankBefore - moved, Services(kOption).banks.at(0).balance);
    EXPECT_DOUBLE_EQ(fundsBefore + moved, Books(kOption).available);
    if (k.refusal) {
      EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
      EXPECT_STREQ(k.refusal, a.head.szResult);
      EXPECT_STREQ(k.refusal, row[0].szResultMsg);
    } else {
      EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
      EXPECT_EQ(0, row[0].nResult);
      EXPECT_NE(0u, std::strlen(row[0].szRemark)) << "the bank's message";
    }
    const KR_PeerServiceBooks s = Services(kOption);
    // A refused transfer is recorded as well, so the list grows by one in each case. Its state is
    // 4, against 3 for a completed one.
    ASSERT_EQ(++n, s.transfers.size());
    EXPECT_EQ(k.refusal ? 4 : 3, s.transfers.back().state);
    EXPECT_EQ(k.op, s.transfers.back().operation);
  }
  // 10,000 in, 6,750 out.
  EXPECT_DOUBLE_EQ(803250.0, withdrawable());
  auto funds = Query<CKROptionAnsFun0301>(140301, QueryRow(option_, sizeof(CKRStockReqFun0301)));
  ASSERT_EQ(1u, funds.size());
  EXPECT_DOUBLE_EQ(803250.0, funds[0].dWithdrawable);

  RecordedAnswer a = c_->One(140402, TransferRow(option_, 3, "112233", "", 0));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  auto balance = RowsOf<CKROptionAnsFun0402>(a);
  ASSERT_EQ(1u, balance.size());
  EXPECT_EQ(3, balance[0].nOperationType);
  // 100,000 - 10,000 + 6,750 = 96,750, written with two decimals in the remark field.
  EXPECT_STREQ("银行余额:96750.00", balance[0].szRemark);
  a = c_->One(140402, TransferRow(option_, 3, "000000", "", 0));
  EXPECT_EQ(KR_PEER_ERR_REFUSED, a.head.nResult);
  EXPECT_STREQ("银行密码错误", a.head.szResult);

  auto history = Query<CKROptionAnsFun0403>(140403, BankQueryRow(option_, 0));
  ASSERT_EQ(sizeof cases / sizeof cases[0], history.size()) << "balance queries are no transfers";
  EXPECT_STREQ("测试银行", history[0].szBankName);
  EXPECT_EQ(1, history[0].nOperationType);
  EXPECT_EQ(20261215, history[0].nDate);
  EXPECT_EQ(103005, history[0].nTime);
  EXPECT_DOUBLE_EQ(1000.0, history[0].dTransferAmount);
  // The bank's balance right after this first transfer, 100,000 - 1,000, and not the balance at
  // the time of the query.
  EXPECT_DOUBLE_EQ(99000.0, history[0].dBankBalance);
  // In the history nResult holds the transfer's state, 3 done or 4 refused, so a completed
  // transfer is not 0 here as it is in the answer to the transfer itself. Entry 4 is the case with
  // the wrong bank password.
  EXPECT_EQ(3, history[0].nResult);
  EXPECT_EQ(4, history[4].nResult);
  EXPECT_STREQ("银行密码错误", history[4].szRemark);
  EXPECT_STRNE(history[0].szSerialNo, history[1].szSerialNo);
  EXPECT_EQ(KR_PEER_ERR_REFUSED, c_->One(140402, TransferRow(option_, 1, "", "", 1.0, "7777")).head.nResult);
}

// Runs without the fixture because it starts its own peer from a configuration read from disk. The
// good file is checked twice, once in the loaded configuration and once in the books of a peer
// started with it.
TEST(PeerServicesConfig, IniBanksAndCentresAreServedAndBadSectionsRefused) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "peer-services-test.ini";
  // Overwrites the same file for each text. Binary mode keeps the line ends exactly as the strings
  // spell them.
  auto write = [&](const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
  };
  write(
      "[Peer]\r\nFundPassword=fp9\r\nBanks=1\r\nCentres=2\r\n"
      "[Bank1]\r\nAccount=10000003\r\nCode=0102\r\nName=B2\r\nBankAccount=62001\r\nBalance=500.5\r\n"
      "BankPassword=bp7\r\nFlags=3:2:0\r\n"
      "[Centre1]\r\nAccount=10000001\r\nSystem=1\r\nCurrency=2\r\nFunds=77.25\r\n"
      "[Centre2]\r\nAccount=10000001\r\nSystem=1\r\nCode=600000\r\nQuantity=900\r\n");
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  ASSERT_EQ(0, KR_PeerLoadConfig(path.c_str(), &cfg));
  EXPECT_STREQ("fp9", cfg.fundPassword);
  // The bank from the file takes the place of the built-in one; it is not added to it. The first
  // number of its Flags key lands in flags[0].
  ASSERT_EQ(1, cfg.bankCount);
  EXPECT_EQ(3, cfg.banks[0].flags[0]);
  ASSERT_EQ(2, cfg.centreCount);
  {
    CKR_TestPeer peer;
    ASSERT_EQ(0, peer.Start(cfg));
    KR_PeerServiceBooks s;
    ASSERT_TRUE(peer.ReadServices(kOption, &s));
    ASSERT_EQ(1u, s.banks.size());
    // The code is kept as text, so its leading zero survives.
    EXPECT_EQ("0102", s.banks[0].bankCode);
    EXPECT_DOUBLE_EQ(500.5, s.banks[0].balance);
    ASSERT_TRUE(peer.ReadServices(kStock, &s));
    // Both centre sections name the same account and system, so they end up in one centre, the
    // first with money and the second with shares. Currency 2 is the index into the funds.
    EXPECT_DOUBLE_EQ(77.25, s.centres[1].funds[2]);
    ASSERT_EQ(1u, s.centres[1].positions.size());
    EXPECT_EQ("600000", s.centres[1].positions[0].first);
    EXPECT_EQ(900, s.centres[1].positions[0].second);
  }
  for (const char* bad : {"[Peer]\r\nBanks=1\r\n[Bank1]\r\nAccount=10000003\r\n",
                          "[Peer]\r\nBanks=5\r\n",
                          "[Peer]\r\nCentres=1\r\n[Centre1]\r\nAccount=10000001\r\nSystem=4\r\n"}) {
    write(bad);
    // The defaults are loaded again before each bad file, so the counts checked below show that
    // the failed load changed nothing, even when the file asked for five banks.
    KR_PeerDefaultConfig(&cfg);
    EXPECT_EQ(-5, KR_PeerLoadConfig(path.c_str(), &cfg)) << bad;
    EXPECT_EQ(1, cfg.bankCount) << "the built-in bank stays";
    EXPECT_EQ(0, cfg.centreCount);
  }
  DeleteFileA(path.c_str());
}

// ---------------------------------------------------------------------------------------------
// Determinism, malformed requests and secrets
// ---------------------------------------------------------------------------------------------
// A script over every new function; the answers' results, texts and rows.
std::vector<std::string> RunScript(Conn& c, const std::string& option, const std::string& stock) {
  // The order matters: the queries report what the steps before them did. Some steps are meant to
  // be refused, such as the bear spread with the wrong strikes, the repeated agreement and the
  // last transfer's fund password, so the refusal texts are compared too.
  const std::vector<std::pair<int, std::string>> script = {
      {140513, QueryRow(option, sizeof(CKROptionReqFun0513))},
      {140509, ComboRow(option, "CNSJC", 'H', '0', {{kCallK4, 0}, {kCallK5, 1}}, 2)},
      {140509, ComboRow(option, "KS", 'H', '0', {{kCallK5, 1}, {kPutK5, 1}}, 1)},
      {140509, ComboRow(option, "CXSJC", 'H', '0', {{kCallK4, 0}, {kCallK5, 1}}, 1)},
      {140509, ComboRow(option, "ZBD", 'H', '1', {{kCallK3, 1}}, 2)},
      {140510, QueryRow(option, sizeof(CKROptionReqFun0510))},
      {140515, QueryRow(option, sizeof(CKROptionReqFun0515))},
      {140202, QuantityRow(option, kCallK4, 31)},
      {140500, AddAgreementRow(option, kCallK4, 35, 1, 0.01, 3)},
      {140500, AddAgreementRow(option, kCallK4, 35, 1, 0.01, 3)},
      {140503, QueryRow(option, sizeof(CKROptionReqFun0503), 288)},
      {110404, FundAllocationRow(stock, 0, '0', 1234.5)},
      {110405, StockAllocationRow(stock, 0, "600000", 300)},
      {110406, CentreFundsRow(stock, 1, 0)},
      {110407, CentreStocksRow(stock, 1)},
      {140400, BankQueryRow(option, 0)},
      {140401, BankQueryRow(option, 11, "9001")},
      {140402, TransferRow(option, 1, "112233", "", 777.0)},
      {140402, TransferRow(option, 2, "", "654321", 333.0)},
      {140402, TransferRow(option, 2, "", "111111", 1.0)},
      {140403, BankQueryRow(option, 0)},
      {140310, WithdrawableRow(option)},
  };
  std::vector<std::string> out;
  for (const auto& s : script) {
    RecordedAnswer a = c.One(s.first, s.second);
    // Joins the function, result, text, item count and size with the raw bytes of the rows, so a
    // difference in any field or padding byte of the records shows up.
    out.push_back(std::to_string(s.first) + " " + std::to_string(a.head.nResult) + " " + a.head.szResult + " " +
                  std::to_string(a.head.nItemCount[0]) + "x" + std::to_string(a.head.nItemSize[0]) + " " + a.rows[0] +
                  a.rows[1] + a.rows[2]);
  }
  return out;
}

// Stopping and starting the peer with the same configuration must bring back the same books and
// numbering. The client is closed first and connects again afterwards, with new request blocks
// from the new connection. The fixture's fixed clock keeps dates and times equal in both runs.
TEST_F(PeerServicesTest, OneScriptTwiceGivesTheSameRows) {
  const std::vector<std::string> first = RunScript(*c_, option_, stock_);
  c_.reset();
  peer_.Stop();
  ASSERT_EQ(0, peer_.Start(cfg_));
  c_.reset(new Conn(peer_.Port(KR_PEER_TRADE)));
  const std::string option = c_->Block(kOption), stock = c_->Block(kStock);
  const std::vector<std::string> second = RunScript(*c_, option, stock);
  ASSERT_EQ(first.size(), second.size());
  // Compares inside EXPECT_TRUE so that a mismatch names the answer's index and does not print the
  // binary rows.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == second[i]) << "answer " << i;
}

TEST_F(PeerServicesTest, MalformedRequestsOfEachFunctionGetAnErrorAndThePeerGoesOn) {
  const int functions[] = {140509, 140510, 140513, 140515, 140500, 140502, 140503, 110404,
                           110405, 110406, 110407, 140400, 140401, 140402, 140403, 140310};
  for (int fun : functions) {
    SCOPED_TRACE(fun);
    // 200 bytes cannot hold even the common block of 220, so the row is too short for each of the
    // functions listed.
    const std::string shortRow = option_.substr(0, 200);
    EXPECT_EQ(KR_PEER_ERR_MALFORMED, c_->Call(fun, shortRow, 1, 200).at(0).head.nResult) << "a short row";
    EXPECT_EQ(KR_PEER_ERR_MALFORMED, c_->Call(fun, std::string(), 0, 0).at(0).head.nResult) << "no row";
    // Two rows of 100 bytes have the same total as the short row before. Each answer to the call
    // has to report the error.
    const std::string twoShort = shortRow.substr(0, 100) + shortRow.substr(0, 100);
    for (const auto& a : c_->Call(fun, twoShort, 2, 100)) EXPECT_EQ(KR_PEER_ERR_MALFORMED, a.head.nResult);
  }
  // A new client must be able to sign on and get full answers after all the bad requests, and the
  // connection that sent them must still work.
  Conn next(peer_.Port(KR_PEER_TRADE));
  const std::string block = next.Block(kOption);
  RecordedAnswer a = next.One(140513, QueryRow(block, sizeof(CKROptionReqFun0513)));
  EXPECT_EQ(0, a.head.nResult);
  EXPECT_EQ(7, a.head.nItemCount[0]);
  EXPECT_EQ(0, c_->One(140310, WithdrawableRow(option_)).head.nResult) << "the first client is served too";
}

// Collects the recorded answers and the peer's request log into one string and searches it for
// each password. The extra transfers add a request that carries both passwords and one with wrong
// ones, since a mistyped password must not show up either.
TEST_F(PeerServicesTest, NoPasswordReachesTheAnswersOrTheRequestLog) {
  RunScript(*c_, option_, stock_);
  c_->One(140402, TransferRow(option_, 3, "112233", "654321", 0));
  c_->One(140402, TransferRow(option_, 1, "908172", "635241", 5.0));  // typed wrong
  const char* secrets[] = {"123456", "112233", "654321", "908172", "635241"};
  std::string seen;
  for (const auto& a : Recorder::Get().Answers())
    seen += std::string(a.head.szResult) + a.rows[0] + a.rows[1] + a.rows[2];
  std::vector<char> rows(1 << 16);
  KR_PeerTradeRequest head;
  int logged = 0;
  // Reads the log by index until a negative result marks its end. Function number 0 takes requests
  // of any function, while the call further down asks for 140402 alone.
  for (int i = 0;; ++i) {
    const int n = KR_PeerGetTradeRequest(0, i, &head, rows.data(), static_cast<int>(rows.size()));
    if (n < 0) break;
    // The length is limited to the buffer's size, so append does not read beyond it if a request
    // is longer.
    seen.append(rows.data(), std::min<size_t>(n, rows.size()));
    logged += head.funNo == 140402;
  }
  // The script sends three transfers and this test two more, 3 + 2 = 5.
  EXPECT_GE(logged, 5) << "the transfer requests were logged";
  // Guards against a search that finds nothing only because nothing was collected.
  ASSERT_GT(seen.size(), 10000u);
  for (const char* s : secrets) EXPECT_EQ(std::string::npos, seen.find(s)) << s;
  // The log keeps the fields masked, not emptied.
  CKROptionReqFun0402 logged0402;
  // The return value is the row's length, which must equal the record's size before its fields are
  // read. The head is not needed here and is passed as null.
  ASSERT_EQ(int(sizeof logged0402), KR_PeerGetTradeRequest(140402, 0, nullptr, reinterpret_cast<char*>(&logged0402),
                                                           sizeof logged0402));
  EXPECT_STREQ("******", logged0402.szBankPassword);
  EXPECT_STREQ("******", logged0402.szFundPassword);
  EXPECT_STREQ("9001", logged0402.szBankCode);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Covered locks
namespace {

// Trade type 33 locks shares of the stock account for covered writing and 34 releases them. The
// peer account names where the shares come from; by default it is the stock part that belongs to
// the option account.
std::string CoverRow(const std::string& block, int tradeType, const char* code, long long qty,
                     const char* peerFund = kStockPart) {
  auto r = Zero<CKROptionReqFun0203>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szSecCode, code);
  std::strcpy(r.szBatchNo, "B1");
  r.nTradeType = tradeType;
  r.llQuantity = qty;
  std::strcpy(r.szPeerFundAccount, peerFund);
  return Bytes(r);
}
// With type 33 the answer is how many shares can still be locked, with 34 how many can be
// released.
std::string CoverQueryRow(const std::string& block, int tradeType, const char* code) {
  auto r = Zero<CKROptionReqFun0204>();
  std::memcpy(r.Common, block.data(), 220);
  r.nMarket = 12;
  std::strcpy(r.szSecCode, code);
  r.nTradeType = tradeType;
  return Bytes(r);
}

// Follows 1,000 shares out of the stock part and back. After each step the stock account's
// available quantity, the option account's lock list and the queries must agree, as the same
// shares are counted in one place or the other.
TEST_F(PeerServicesTest, CoveredLocksMoveTheStockPartsSharesBothWays) {
  auto transferable = [&](int type) {
    auto rows = Query<CKROptionAnsFun0204>(140204, CoverQueryRow(option_, type, "510050"));
    // Gives -1 if the query returns no row, so that a missing answer differs from a quantity of 0.
    return rows.empty() ? -1 : rows[0].llAvailQuantity;
  };
  const long long held = Available(kStockPart, "510050", '0');
  // The test locks 1,000 shares and needs some left over, so it stops here if the default holding
  // is too small.
  ASSERT_GT(held, 1000);
  EXPECT_EQ(held, transferable(33));
  EXPECT_EQ(0, transferable(34));

  RecordedAnswer a = c_->One(140203, CoverRow(option_, 33, "510050", 1000));
  ASSERT_EQ(0, a.head.nResult) << a.head.szResult;
  auto done = RowsOf<CKROptionAnsFun0203>(a);
  ASSERT_EQ(1u, done.size());
  EXPECT_EQ(0, done[0].nResult);
  EXPECT_STRNE("", done[0].szOrderNo);
  EXPECT_STREQ("510050", done[0].szSecCode);
  EXPECT_EQ(33, done[0].nTradeType);
  EXPECT_EQ(1000, done[0].llQuantity);
  EXPECT_EQ(held - 1000, Available(kStockPart, "510050", '0'));
  KR_PeerBooks b = Books(kOption);
  ASSERT_EQ(1u, b.locked.size());
  EXPECT_EQ("510050", b.locked[0].first);
  EXPECT_EQ(1000, b.locked[0].second);
  EXPECT_EQ(1000, transferable(34));

  auto covered = Query<CKROptionAnsFun0307>(140307, QueryRow(option_, sizeof(CKRStockReqFun0302)));
  ASSERT_FALSE(covered.empty());
  EXPECT_STREQ("510050", covered[0].szSecurityCode);
  // One row shows both sides of the lock: what can still be locked has fallen by 1,000, and the
  // locked quantity is those 1,000.
  EXPECT_EQ(held - 1000, covered[0].llLockableQty);
  EXPECT_EQ(1000, covered[0].llCoveredLockedQty);
  auto q504 = Zero<CKROptionReqFun0504>();
  std::memcpy(q504.Common, option_.data(), 220);
  // Type 34 asks for what can be released, so only the security with a lock is listed, with its
  // 1,000 shares.
  q504.nQueryType = 34;
  auto unlockable = Query<CKROptionAnsFun0504>(140504, Bytes(q504));
  ASSERT_EQ(1u, unlockable.size());
  EXPECT_EQ(1000, unlockable[0].llTransferableQty);

  // Refusals: more than can be moved, an unknown security, a counterpart that is not the stock part.
  struct Case {
    // The rows are built before any is sent. The first asks for 1,001, one more than is locked;
    // the last names a real stock account that is not the option account's own stock part.
    std::string row;
    const char* text;
  } cases[] = {
      {CoverRow(option_, 34, "510050", 1001), "可划转数量不足"},
      {CoverRow(option_, 33, "999999", 10), "证券代码不存在"},
      {CoverRow(option_, 33, "510050", 10, kStock), "现货账号不存在"},
  };
  for (const Case& c : cases) {
    RecordedAnswer r = c_->One(140203, c.row);
    EXPECT_EQ(KR_PEER_ERR_REFUSED, r.head.nResult) << c.text;
    auto rows = RowsOf<CKROptionAnsFun0203>(r);
    ASSERT_EQ(1u, rows.size()) << c.text;
    EXPECT_STREQ(c.text, rows[0].szErrText);
  }
  EXPECT_EQ(held - 1000, Available(kStockPart, "510050", '0'));

  ASSERT_EQ(0, c_->One(140203, CoverRow(option_, 34, "510050", 1000)).head.nResult);
  EXPECT_EQ(held, Available(kStockPart, "510050", '0'));
  // Releasing the full quantity removes the entry from the lock list; it does not stay there with
  // 0.
  EXPECT_TRUE(Books(kOption).locked.empty());
}

}  // namespace
