// The column chooser's list operations: the duplicate test, remove, and moves at both ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "KrShowSetList.h"

namespace {

KRGRIDCTRL_HEAD H(int id) {
  KRGRIDCTRL_HEAD h;
  std::snprintf(h.szTitle, sizeof h.szTitle, "col%d", id);
  h.nId = id;
  h.nShow = 0;
  return h;
}
std::vector<int> Ids(const std::vector<KRGRIDCTRL_HEAD>& v) {
  std::vector<int> out;
  for (const auto& h : v) out.push_back(h.nId);
  return out;
}

TEST(ShowSetList, AddRefusesAShownIdAndMarksShown) {
  std::vector<KRGRIDCTRL_HEAD> shown;
  EXPECT_TRUE(krshowset::Add(shown, H(3)));  // into an empty list
  EXPECT_TRUE(krshowset::Add(shown, H(601)));
  EXPECT_FALSE(krshowset::Add(shown, H(3)));
  EXPECT_EQ((std::vector<int>{3, 601}), Ids(shown));
  EXPECT_EQ(1, shown[1].nShow);
  // A whole catalogue of 33 distinct ids goes in once; the 34th add of any is a duplicate.
  std::vector<KRGRIDCTRL_HEAD> all;
  for (int i = 0; i < 33; ++i) EXPECT_TRUE(krshowset::Add(all, H(i * 7)));
  EXPECT_EQ(33u, all.size());
  EXPECT_FALSE(krshowset::Add(all, H(14)));
  EXPECT_EQ(33u, all.size());
}

TEST(ShowSetList, RemoveAndMoves) {
  struct Case {
    const char* name;
    char op;  // r remove, u up, d down
    int row;
    int result;  // Remove: 1/0; moves: the new row or -1
    std::vector<int> after;
  } cases[] = {
      {"remove middle", 'r', 1, 1, {1, 3}},     {"remove outside", 'r', 3, 0, {1, 2, 3}},
      {"remove none", 'r', -1, 0, {1, 2, 3}},   {"up first", 'u', 0, -1, {1, 2, 3}},
      {"up last", 'u', 2, 1, {1, 3, 2}},        {"down last", 'd', 2, -1, {1, 2, 3}},
      {"down first", 'd', 0, 1, {2, 1, 3}},     {"down outside", 'd', 5, -1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<KRGRIDCTRL_HEAD> v = {H(1), H(2), H(3)};
    int got = c.op == 'r' ? (krshowset::Remove(v, c.row) ? 1 : 0)
                          : (c.op == 'u' ? krshowset::MoveUp(v, c.row) : krshowset::MoveDown(v, c.row));
    EXPECT_EQ(c.result, got) << c.name;
    EXPECT_EQ(c.after, Ids(v)) << c.name;
  }
  std::vector<KRGRIDCTRL_HEAD> one = {H(9)};
  EXPECT_TRUE(krshowset::Remove(one, 0));
  EXPECT_TRUE(one.empty());
}

}  // namespace
