// The table of rows awaited by pack id (KrWaitedRows.h): one table of answer sequences, each with the rows
// still awaited and the rows the transport's parts-lost answer names, under both stray rules.
#include "KrWaitedRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SentLine {
  std::string no;  // the key
  int quantity;
};
struct AnswerLine {
  std::string no;  // "" names no row
};
struct KeyOfLine {
  std::string operator()(const SentLine& r) const { return r.no; }
  std::string operator()(const AnswerLine& a) const { return a.no; }
};
using Ignoring = KrWaitedRows<SentLine, KeyOfLine>;
using TakingFirst = KrWaitedRows<SentLine, KeyOfLine, KrWaitedStray::kTakesFirst>;

std::string Keys(const std::vector<SentLine>& rows) {
  std::string s;
  for (const SentLine& r : rows) s += (s.empty() ? "" : ",") + r.no;
  return s;
}

// One step of an answer sequence of pack id 7 (a request of rows A, B, C): answer rows (by key), a failure
// without rows, or the transport's parts-lost answer.
struct Step {
  std::vector<std::string> rows;
  bool withoutRows = false;
  bool lost = false;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
  size_t waitingIgnoring, waitingTakingFirst;  // rows of 7 still awaited at the end
  const char* lostIgnoring;                    // what the last step's parts-lost answer names
  const char* lostTakingFirst;
};

template <class Table>
void RunCase(const Case& c, size_t waiting, const char* lost) {
  Table t;
  t.Sent(7, {{"A", 1}, {"B", 2}, {"C", 3}});
  t.Sent(9, {{"A", 9}});  // another request, never touched by the answers of 7
  std::vector<SentLine> named;
  for (const Step& s : c.steps) {
    std::vector<AnswerLine> rows;
    for (const std::string& k : s.rows) rows.push_back({k});
    named = t.Answered(7, s.lost, s.withoutRows, rows.empty() ? nullptr : rows.data(), int(rows.size()));
  }
  EXPECT_EQ(waiting, t.Waiting(7)) << c.name;
  EXPECT_EQ(lost, Keys(named)) << c.name;
  EXPECT_EQ(1u, t.Waiting(9)) << c.name;
  EXPECT_EQ(waiting > 0 ? 2u : 1u, t.Requests()) << c.name << ": a request fully answered is forgotten";
  EXPECT_EQ(waiting + 1, t.Rows()) << c.name;
}

TEST(KrWaitedRows, AnswerSequencesOfAThreeRowRequest) {
  const Case cases[] = {
      {"rows answered by key, out of order", {{{"C"}}, {{"A", "B"}}}, 0, 0, "", ""},
      {"a part, then the rest lost", {{{"B"}}, {{}, false, true}}, 0, 0, "A,C", "A,C"},
      {"answer rows without key take the first awaited", {{{"", ""}}, {{}, false, true}}, 0, 0, "C", "C"},
      {"a failure without rows stands for one row", {{{}, true}, {{"C"}}, {{}, false, true}}, 0, 0, "B", "B"},
      {"a key of no row of the request", {{{"Z"}}, {{}, false, true}}, 0, 0, "A,B,C", "B,C"},
      {"a row answered twice", {{{"A"}}, {{"A"}}}, 2, 1, "", ""},
      {"every row answered, then a parts-lost answer", {{{"A", "B", "C"}}, {{}, false, true}}, 0, 0, "", ""},
      {"the lost answer first", {{{}, false, true}}, 0, 0, "A,B,C", "A,B,C"},
      {"an answer of more rows than were sent", {{{"A", "B", "C", "D"}}}, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    RunCase<Ignoring>(c, c.waitingIgnoring, c.lostIgnoring);
    RunCase<TakingFirst>(c, c.waitingTakingFirst, c.lostTakingFirst);
  }
}

TEST(KrWaitedRows, UnknownPackIdsAndBoundsChangeNothing) {
  TakingFirst t(2);
  const AnswerLine a{"A"};
  t.Sent(0, {{"A", 1}});   // no pack id: not kept
  t.Sent(-5, {{"A", 1}});  // a refusal of the layer: not kept
  t.Sent(3, std::vector<SentLine>());
  EXPECT_EQ(0u, t.Requests());
  t.Sent(1, {{"A", 1}, {"B", 1}});
  t.Answered(2, &a, 1);
  t.AnsweredWithoutRows(2);
  EXPECT_TRUE(t.Unanswered(2).empty());
  EXPECT_FALSE(t.Take(2, "A"));
  EXPECT_TRUE(t.Answered(2, true, false, &a, 1).empty()) << "a parts-lost answer of a request not kept";
  EXPECT_EQ(2u, t.Waiting(1));
  // The same pack id again replaces its rows; a third request pushes the oldest out of a table of two.
  t.Sent(1, {{"C", 1}});
  EXPECT_EQ(1u, t.Waiting(1));
  t.Sent(2, {{"D", 1}});
  t.Sent(3, {{"E", 1}});
  EXPECT_EQ(2u, t.Requests());
  EXPECT_EQ(0u, t.Waiting(1));
  SentLine taken{"", 0};
  EXPECT_TRUE(t.Take(3, "E", &taken));
  EXPECT_EQ(1, taken.quantity);
  EXPECT_EQ(1u, t.Requests());
  const SentLine rows[] = {{"F", 4}, {"G", 5}};
  t.Sent(4, rows, 2);
  EXPECT_EQ("F,G", Keys(t.Unanswered(4)));
  t.Sent(5, nullptr, 3);
  EXPECT_EQ(0u, t.Waiting(5));
}

}  // namespace
