// The option position calculator: position types, the cost formula, yesterday's merge, fills, the
// cancellable list, the replay when yesterday's holdings arrive, and its gates.
#include <gtest/gtest.h>

#include <functional>

#include "CalcRows.h"

using namespace calc_rows;

namespace {

// Feeds scripted sequences of answers to the option position calculator and checks the positions,
// stored fills and hand-backs that result. OptionDay pairs one calculator with one recorder; its
// methods wrap rows into an answer under a function number and pass it to Process, so the order of
// calls in a test is the order in which the calculator sees the day. Results are read from
// Positions() through Pos, or from the hand-backs gathered in rec.backs. Yesterday's holdings are
// the turning point: fills and orders sent before them are kept, and take effect when they arrive.
const char* kC = "10000001";
const int kMsg = 7;

struct OptionDay {
  CKR_OptionPosCalc calc;
  Recorder rec;
  // Sent without rows, since the positions come from yesterday's holdings and the fills; what the
  // hand-back test needs from this answer is its head and message number.
  void Holdings() { calc.Process(Answer<CKROptionAnsFun0302>(140302, kMsg, {}), rec.env); }
  void Yesterday(const std::vector<CKROptionAnsFun0505>& rows) { calc.Process(Answer(140505, kMsg, rows), rec.env); }
  void Fills(const std::vector<CKROptionAnsFun0306>& rows) { calc.Process(Answer(140306, kMsg, rows), rec.env); }
  void Orders(const std::vector<CKROptionAnsFun0304>& rows) { calc.Process(Answer(140304, kMsg, rows), rec.env); }
  // One contract can be held long, short and covered at once, so the side is part of the match.
  // The pointer leads into what Positions() returns: ask again after the next answer instead of
  // keeping it. Null means no such position.
  const CKROptionAnsFun0302* Pos(const char* contract, char type) const {
    for (const auto& p : calc.Positions())
      if (std::strcmp(p.row.szContractCode, contract) == 0 && p.row.cPositionSide == type) return &p.row;
    return nullptr;
  }
};

}  // namespace

// A close takes the type of the position it reduces, so selling to close is '0' and buying to
// close is '1'. The covered flag is decided before the direction: direction 3 gives '2' when
// covered and no type otherwise.
TEST(OptionCalc, PositionTypeOfEveryDirectionOpenAndCoveredFlag) {
  struct Case {
    int direction;
    char open, covered, type;
  } cases[] = {
      {1, '0', '0', '0'},  // buy to open: long
      {2, '0', '0', '1'},  // sell to open: short
      {2, '1', '0', '0'},  // sell to close: a long
      {1, '1', '0', '1'},  // buy to close: a short
      {2, '2', '0', '0'},  // any other open flag closes
      {1, '0', '1', '2'},  // covered
      {2, '1', '1', '2'},
      {3, '0', '1', '2'},
      {3, '0', '0', 0},  // other directions have no type
      {0, '1', '0', 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.type, KR_OptionPositionType(c.direction, c.open, c.covered))
        << c.direction << " " << c.open << " " << c.covered;
}

TEST(OptionCalc, CostPriceRoundsAtTheHalf) {
  // 9,999 held at 0 and one bought at p: the average is p / 10,000.
  struct Case {
    // 4999 averages 0.4999 and gives 0; 5000 averages exactly 0.5 and gives 1; 15000 averages 1.5
    // and gives 2. Truncation would fail at 5000, and so would rounding halves to the even number.
    int64_t price, cost;
  } cases[] = {{4999, 0}, {5000, 1}, {5001, 1}, {14999, 1}, {15000, 2}, {0, 0}};
  for (const Case& c : cases) {
    // A new day for each price, because F1 is used again and a fill already stored is not applied
    // twice.
    OptionDay d;
    d.Yesterday({Yesterday(kC, '0', 9999, 0)});
    d.Fills({OptFill(kC, 1, '0', 1, c.price, "F1")});
    ASSERT_NE(nullptr, d.Pos(kC, '0'));
    // The unary plus makes a copy of the field. EXPECT_EQ takes its arguments by reference, and a
    // field of a packed row may not be bound to one.
    EXPECT_EQ(c.cost, +d.Pos(kC, '0')->llCostPrice) << c.price;
  }
  // The arguments are held quantity, its cost, fill price, fill quantity and new total: (10 * 1000
  // + 10 * 1200) / 20 = 1100.
  EXPECT_EQ(1100, KR_CostPriceOf(KR_OptionAverageCost(10, 1000.0, 1200, 10, 20)));
  EXPECT_EQ(1000, KR_CostPriceOf(KR_OptionAverageCost(2, 1000.0, 1001, 1, 3)));  // 1000.33
  EXPECT_EQ(1001, KR_CostPriceOf(KR_OptionAverageCost(3, 1000.0, 1002, 1, 4)));  // 1000.5
}

// The worked examples: one scripted sequence each, and the position it leaves.
TEST(OptionCalc, WorkedExamples) {
  struct Case {
    const char* name;
    std::function<void(OptionDay&)> script;
    // All figures are those of the long position (type '0') of kC; frozen is read from
    // llQuantity5.
    int64_t total, available, frozen, opened, closed, cost;
  } cases[] = {
      {"opening fill on yesterday's long",
       [](OptionDay& d) {
         // (10 * 1000 + 10 * 1200) / 20 = 1100. The opened quantity is available at once, so
         // available rises with the total to 20.
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         d.Fills({OptFill(kC, 1, '0', 10, 1200, "F1")});
       },
       20, 20, 0, 10, 0, 1100},
      {"closing fill beyond the position",
       [](OptionDay& d) {
         // The total stops at 0, but available does not: 10 - 20 = -10. The closed count takes the
         // full 20, and the cost goes to 0 with the position.
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         d.Fills({OptFill(kC, 2, '1', 20, 1200, "F1")});
       },
       0, -10, 0, 0, 20, 0},
      {"closing order enters the cancellable list",
       [](OptionDay& d) {
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         // The empty list comes first so that the order below is a change against a known list.
         // The later row marked "first list" takes the other route and must end in the same
         // figures.
         d.Orders({});
         d.Orders({OptOrder(kC, 2, '1', 5)});
       },
       10, 5, 5, 0, 0, 1000},
      {"closing order leaves the cancellable list",
       [](OptionDay& d) {
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         d.Orders({});
         d.Orders({OptOrder(kC, 2, '1', 5)});
         // A list is the whole current state, not an addition: an order missing from it is no
         // longer pending, and its 5 go back from frozen to available.
         d.Orders({});
       },
       10, 10, 0, 0, 0, 1000},
      {"pending close known before yesterday's holdings",
       [](OptionDay& d) {
         // There is no position to freeze yet. The 5 are kept and taken off when yesterday's row
         // creates it: 10 - 5 = 5 available.
         d.Orders({OptOrder(kC, 2, '1', 5)});
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
       },
       10, 5, 5, 0, 0, 1000},
      {"pending close known after yesterday's holdings (first list)",
       [](OptionDay& d) {
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         d.Orders({OptOrder(kC, 2, '1', 5)});
       },
       10, 5, 5, 0, 0, 1000},
      {"partly filled close holds its whole quantity while pending",
       [](OptionDay& d) {
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         d.Orders({OptOrder(kC, 2, '1', 5)});
         // The fill lowers the total from 10 to 8. The list that follows reports 2 of 5 filled,
         // yet 5 stay frozen and not the remaining 3, which leaves 8 - 5 = 3 available.
         d.Fills({OptFill(kC, 2, '1', 2, 1100, "F1")});
         d.Orders({OptOrder(kC, 2, '1', 5, '7', 2)});
       },
       8, 3, 5, 0, 2, 1000},
      {"two pending closes of one position both hold",
       [](OptionDay& d) {
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         // 3 + 4 = 7 frozen; the second order counts in full although 1 of its 4 is filled.
         d.Orders({OptOrder(kC, 2, '1', 3), OptOrder(kC, 2, '1', 4, '7', 1, 93000100)});
       },
       10, 3, 7, 0, 0, 1000},
      {"fills before yesterday's holdings (two answers)",
       [](OptionDay& d) {
         // Both fills wait in the store. When yesterday's row arrives they are replayed on it: 4 +
         // 6 opened, and (10 * 1000 + 10 * 1200) / 20 = 1100.
         d.Fills({OptFill(kC, 1, '0', 4, 1200, "F1")});
         d.Fills({OptFill(kC, 1, '0', 6, 1200, "F2")});
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
       },
       20, 20, 0, 10, 0, 1100},
      {"yesterday's rows of one position merged",
       [](OptionDay& d) { d.Yesterday({Yesterday(kC, '0', 10, 1000), Yesterday(kC, '0', 20, 1301)}); },
       30, 30, 0, 0, 0, 1200},  // (10000 + 26020) / 30 = 1200.67, truncated
      {"orders of another contract or still opening freeze nothing",
       [](OptionDay& d) {
         d.Yesterday({Yesterday(kC, '0', 10, 1000)});
         // Each order misses one condition for freezing the long of kC: another contract, an
         // opening flag, and status '8'.
         d.Orders({OptOrder("10000002", 2, '1', 5), OptOrder(kC, 2, '0', 5), OptOrder(kC, 2, '1', 5, '8')});
       },
       10, 10, 0, 0, 0, 1000},
  };
  for (const Case& c : cases) {
    OptionDay d;
    c.script(d);
    const CKROptionAnsFun0302* p = d.Pos(kC, '0');
    ASSERT_NE(nullptr, p) << c.name;
    EXPECT_EQ(c.total, +p->llTotalPosition) << c.name;
    EXPECT_EQ(c.available, +p->llAvailable) << c.name;
    EXPECT_EQ(c.frozen, +p->llQuantity5) << c.name;
    EXPECT_EQ(c.opened, +p->llOpenedToday) << c.name;
    EXPECT_EQ(c.closed, +p->llClosedToday) << c.name;
    EXPECT_EQ(c.cost, +p->llCostPrice) << c.name;
  }
}

TEST(OptionCalc, NewPositionsFromOpeningFillsOnly) {
  OptionDay d;
  // An answer without rows still counts as yesterday's holdings having arrived; without it the
  // fills below would only be stored.
  d.Yesterday({});
  CKROptionAnsFun0306 open = OptFill("10000009", 2, '0', 3, 450, "F1");
  Put(open.szBatchNo, "BATCH123456");
  Put(open.szPosition, "pos-1");
  Put(open.szSecCode, "510050");
  open.cCode = 'x';
  // A sell to open makes a short, a sell to close finds nothing to reduce, and a covered buy makes
  // type '2': two positions from three fills.
  d.Fills({open, OptFill("10000010", 2, '1', 3, 450, "F2"), OptFill("10000011", 1, '0', 2, 300, "F3", 93000000, '1')});
  ASSERT_EQ(2u, d.calc.Positions().size());  // the close of what is not held makes nothing
  const CKROptionAnsFun0302* s = d.Pos("10000009", '1');
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(3, +s->llTotalPosition);
  EXPECT_EQ(3, +s->llAvailable);
  EXPECT_EQ(3, +s->llOpenedToday);
  EXPECT_EQ(450, +s->llCostPrice);
  // Only the first eight characters of the longer batch number are carried over; memcmp compares
  // just those and needs no terminating zero.
  EXPECT_EQ(0, std::memcmp(s->szAccText1, "BATCH123", 8));
  EXPECT_STREQ("pos-1", s->szPosition);
  EXPECT_STREQ("510050", s->szSecCode);
  EXPECT_STREQ("510050C2703M02500", s->szTradeCode);
  EXPECT_EQ('x', +s->cCode1);
  EXPECT_NE(nullptr, d.Pos("10000011", '2'));  // covered
}

TEST(OptionCalc, MissingNamesComeFromTheOptionCodeList) {
  OptionDay d;
  std::vector<int> markets;
  // Notes the market before looking at the contract, so failed look-ups are counted too.
  d.rec.env.lookupOption = [&](const char* contract, int market, char name[40], char code[24]) {
    markets.push_back(market);
    if (std::strcmp(contract, kC) != 0) return false;
    std::strcpy(name, "名称");
    std::strcpy(code, "TRADE1");
    return true;
  };
  CKROptionAnsFun0505 noName = Yesterday(kC, '0', 1, 100, 2);
  std::memset(noName.szContractName, 0, sizeof noName.szContractName);
  CKROptionAnsFun0505 unknown = Yesterday("10000077", '0', 1, 100, 2);
  std::memset(unknown.szContractTradeCode, 0, sizeof unknown.szContractTradeCode);
  d.Yesterday({noName, unknown, Yesterday("10000003", '0', 1, 100)});
  ASSERT_EQ(3u, d.calc.Positions().size());
  EXPECT_STREQ("名称", d.Pos(kC, '0')->szContractName);
  // Only the name was blanked, but a look-up replaces both texts. In the same way a failed one
  // leaves both empty, though the second row lacked only its trade code.
  EXPECT_STREQ("TRADE1", d.Pos(kC, '0')->szTradeCode);
  EXPECT_STREQ("", d.Pos("10000077", '0')->szContractName);  // not in the list: both empty
  EXPECT_STREQ("", d.Pos("10000077", '0')->szTradeCode);
  EXPECT_STREQ("50ETF购3月2500", d.Pos("10000003", '0')->szContractName);
  EXPECT_EQ((std::vector<int>{2, 2}), markets);  // asked only for the two with a missing text

  struct Case {
    // The mapping does not keep the order of the markets: 12 goes to 6 and 11 to 7. A market
    // outside the table gives -1.
    int trade, index;
  } map[] = {{1, 0}, {2, 1}, {12, 6}, {11, 7}, {0, -1}, {3, -1}};
  for (const Case& c : map) EXPECT_EQ(c.index, KR_OptionCodeMarketIndex(c.trade)) << c.trade;
}

TEST(OptionCalc, HandsBackOnlyAfterYesterdayAndWithTheStoredHead) {
  OptionDay d;
  d.Holdings();
  d.Fills({OptFill(kC, 1, '0', 4, 1200, "F1")});
  d.Orders({OptOrder(kC, 2, '1', 1)});
  EXPECT_TRUE(d.rec.backs.empty());
  // Completes the picture, so one hand-back covers everything received so far: 10 + 4 = 14 in
  // total, 1 frozen by the pending close, 13 available.
  d.Yesterday({Yesterday(kC, '0', 10, 1000), Yesterday("10000002", '1', 3, 500)});
  ASSERT_EQ(1u, d.rec.backs.size());
  const Recorder::Back& b = d.rec.backs[0];
  EXPECT_EQ(kMsg, b.msg);
  // The head is that of the stored holdings answer, not of the 140505 answer that set off the
  // hand-back. That answer had no rows, so the count of 2 below is filled in from the positions.
  EXPECT_EQ(140302, +b.head.nFunNo);
  EXPECT_EQ(1, +b.head.nItemGroups);
  EXPECT_EQ(2, +b.head.nItemCount[0]);
  EXPECT_EQ(359, +b.head.nItemSize[0]);
  EXPECT_EQ(0, +b.head.nResult);
  auto rows = d.rec.LastRows<CKROptionAnsFun0302>(140302);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(14, +rows[0].llTotalPosition);
  EXPECT_EQ(13, +rows[0].llAvailable);
  EXPECT_EQ(1, +rows[0].llQuantity5);
  // Only the first holdings answer after start asks for a hand-back.
  d.Holdings();
  EXPECT_EQ(1u, d.rec.backs.size());
}

TEST(OptionCalc, WithoutAServerHoldingsAnswerTheHandBackHasNoServer) {
  OptionDay d;
  d.Yesterday({Yesterday(kC, '0', 10, 1000)});
  ASSERT_EQ(1u, d.rec.backs.size());
  // With no holdings answer to take a message number from, -1 stands in its place; the head still
  // names function 140302.
  EXPECT_EQ(-1, d.rec.backs[0].msg);
  EXPECT_EQ(140302, +d.rec.backs[0].head.nFunNo);
}

TEST(OptionCalc, RepeatedListsAndFillsChangeNothing) {
  OptionDay d;
  d.Yesterday({Yesterday(kC, '0', 10, 1000)});
  d.Orders({OptOrder(kC, 2, '1', 5)});
  // Counted before the repeat, so the check covers only what the second, equal list causes.
  const size_t backs = d.rec.backs.size();
  d.Orders({OptOrder(kC, 2, '1', 5)});
  EXPECT_EQ(backs, d.rec.backs.size());
  EXPECT_EQ(5, +d.Pos(kC, '0')->llQuantity5);

  // One fill twice in one answer and again in a later one; rows that are not fills of status '0' go.
  CKROptionAnsFun0306 f = OptFill(kC, 1, '0', 10, 1200, "F1");
  // It has its own fill number, so it can only be dropped for its status and not as a repeat of
  // F1.
  CKROptionAnsFun0306 rejected = OptFill(kC, 1, '0', 10, 1200, "F9");
  rejected.cFillStatus = '2';
  d.Fills({f, f, rejected});
  EXPECT_EQ(20, +d.Pos(kC, '0')->llTotalPosition);
  EXPECT_EQ(1, d.calc.StoredFills());
  const size_t afterFill = d.rec.backs.size();
  d.Fills({f});
  EXPECT_EQ(afterFill, d.rec.backs.size());
  EXPECT_EQ(20, +d.Pos(kC, '0')->llTotalPosition);
  // Same contract and fill number under another shareholder is another fill.
  CKROptionAnsFun0306 other = f;
  // The shareholder account is part of a fill's identity: this one adds 10 to the 20, while f
  // beside it is again skipped.
  Put(other.szHolderAccount, "A000002");
  d.Fills({f, other});
  EXPECT_EQ(30, +d.Pos(kC, '0')->llTotalPosition);
}

TEST(OptionCalc, FillsApplyInFillTimeOrderAndASecondYesterdayReplays) {
  OptionDay d;
  // A row of quantity 0 still makes a position. The close below needs one to be counted on, since
  // a close of what is not held makes nothing.
  d.Yesterday({Yesterday(kC, '0', 0, 0)});
  // The close sorts before the open: it finds nothing left to close (total stays at 0) first.
  d.Fills({OptFill(kC, 1, '0', 5, 1000, "F2", 93000200), OptFill(kC, 2, '1', 5, 1000, "F1", 93000100)});
  EXPECT_EQ(5, +d.Pos(kC, '0')->llTotalPosition);
  EXPECT_EQ(5, +d.Pos(kC, '0')->llClosedToday);
  // The positions are rebuilt from the new base and the stored fills run again: 10 - 5 + 5 = 10.
  // Opened and closed stay at 5 because the earlier counts are not added to.
  d.Yesterday({Yesterday(kC, '0', 10, 1000)});
  EXPECT_EQ(10, +d.Pos(kC, '0')->llTotalPosition);
  EXPECT_EQ(5, +d.Pos(kC, '0')->llOpenedToday);
  EXPECT_EQ(5, +d.Pos(kC, '0')->llClosedToday);
}
