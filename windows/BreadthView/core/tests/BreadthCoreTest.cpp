// The statistics window's rules as tables: lists and combos, the options each filter choice sends, the
// request head and bodies, the answer's rows, the heads and the saved filter record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrBreadthCore.h"

using namespace krbreadth;

namespace {

// Checks the core's rules against a small fixed set of options. Basic and Sample build the option
// records, CodeRec the code records they are matched with, and Codes turns a request group back
// into readable codes for comparison. The tests then follow the window's own path: lists and
// combos, filtering, request head, answer, and finally column heads and the saved record. Gbk
// supplies two-byte characters for the cases where a text is cut at the end of its field.
KRMD_struOptionBasicInfo Basic(const char* code, const char* trade, const char* underlying, char flag) {
  KRMD_struOptionBasicInfo r;
  std::memset(&r, 0, sizeof r);
  std::strncpy(r.szOptionCode, code, sizeof r.szOptionCode);
  std::strncpy(r.szTradeCode, trade, sizeof r.szTradeCode);
  std::strncpy(r.szUnderlyingName, underlying, sizeof r.szUnderlyingName);
  r.cCallOrPut = flag;
  return r;
}
std::vector<char> CodeRec(const char* code) {
  std::vector<char> r(kCodeBytes, 0);
  std::memcpy(r.data(), code, std::strlen(code));
  // A mark beyond the 16 bytes of the code. FilterOptionsForEachChoice looks for it at byte 40 to
  // see that the whole record was copied, not the code alone.
  r[40] = 'N';
  return r;
}
// The list: 50ETF's two months, 300ETF's one, a name that sorts before both by bytes.
std::vector<KRMD_struOptionBasicInfo> Sample() {
  // The trade code is the one field here that carries a month, such as 2612. The 50ETF records
  // come first so that ListsAndCombos can leave them out by starting at the fourth record.
  return {Basic("1001", "510050C2612M02500", "50ETF", 'C'), Basic("1002", "510050P2612M02500", "50ETF", 'P'),
          Basic("1003", "510050C2701M02500", "50ETF", 'C'), Basic("2001", "159919C2612M04000", "300ETF", 'C'),
          Basic("2002", "159919P2612M04000", "300ETF", 'P'), Basic("3001", "510500P2703M06000", "500ETF", 'P')};
}

// n two-byte GBK characters (whatever the source's charset).
std::string Gbk(int n) {
  std::string s;
  // Written as byte escapes, so each character is two bytes however the compiler reads the source.
  for (int i = 0; i < n; ++i) s += "\xB0\xA1";
  return s;
}

std::vector<std::string> Codes(const std::vector<char>& group) {
  std::vector<std::string> out;
  // A zero record comes out as an empty string, which is how the expected lists below show an
  // option without a code record.
  for (size_t i = 0; i + kCodeBytes <= group.size(); i += kCodeBytes) out.push_back(Field(&group[i], 16));
  return out;
}

TEST(BreadthCore, ListsAndCombos) {
  const std::vector<KRMD_struOptionBasicInfo> b = Sample();
  const Lists l = BuildLists(b.data(), int(b.size()));
  // The third byte decides: '0' sorts before 'E', so "500ETF" precedes "50ETF".
  EXPECT_EQ((std::vector<std::string>{"300ETF", "500ETF", "50ETF"}), l.underlyings) << "ascending by bytes";
  std::string chosen;
  EXPECT_EQ((std::vector<std::string>{"300ETF", "500ETF", "50ETF", "全部"}), UnderlyingItems(l, &chosen));
  EXPECT_EQ("50ETF", chosen);
  EXPECT_EQ((std::vector<std::string>{"2612", "2701", "全部"}), MonthItems(l, "50ETF"));
  EXPECT_EQ((std::vector<std::string>{"2612", "全部"}), MonthItems(l, "300ETF"));
  EXPECT_EQ((std::vector<std::string>{"2612", "2701", "2703", "全部"}), MonthItems(l, "全部")) << "the union";
  EXPECT_EQ((std::vector<std::string>{"全部"}), MonthItems(l, "无此标的"));
  EXPECT_EQ((std::vector<std::string>{"认购", "认沽", "全部"}), SideItems());
  // Without 50ETF, or without records: "全部" chosen.
  const Lists other = BuildLists(b.data() + 3, 3);
  // chosen still holds "50ETF" from the call above, so this also shows that it is overwritten.
  UnderlyingItems(other, &chosen);
  EXPECT_EQ("全部", chosen);
  // A null array with count 0 must give empty lists, not a crash.
  const Lists none = BuildLists(nullptr, 0);
  EXPECT_EQ((std::vector<std::string>{"全部"}), UnderlyingItems(none, &chosen));
  EXPECT_EQ("全部", chosen);
}

TEST(BreadthCore, FilterOptionsForEachChoice) {
  const std::vector<KRMD_struOptionBasicInfo> b = Sample();
  const Lists l = BuildLists(b.data(), int(b.size()));
  // 1003 is missing from the code list: a zero record stands for it.
  std::vector<char> codes;
  // Deliberately not in the order of the basics: the expected groups follow the basics, so a
  // result in code-list order would fail.
  for (const char* c : {"2002", "1001", "3001", "1002", "2001"}) {
    const std::vector<char> r = CodeRec(c);
    codes.insert(codes.end(), r.begin(), r.end());
  }
  // The three choices, the codes expected in the group, then the texts expected in the row, where
  // "全部" becomes an empty field.
  struct Case {
    const char *underlying, *month, *side;
    std::vector<std::string> sent;
    const char *rowUnderlying, *rowMonth, *rowSide;
  } cases[] = {
      {"全部", "全部", "全部", {"1001", "1002", "", "2001", "2002", "3001"}, "", "", ""},
      {"50ETF", "全部", "全部", {"1001", "1002", ""}, "50ETF", "", ""},
      {"50ETF", "2612", "全部", {"1001", "1002"}, "50ETF", "2612", ""},
      {"50ETF", "2612", "认购", {"1001"}, "50ETF", "2612", "认购"},
      {"全部", "全部", "认沽", {"1002", "2002", "3001"}, "", "", "认沽"},
      {"全部", "2612", "认购", {"1001", "2001"}, "", "2612", "认购"},
      {"300ETF", "2701", "全部", {}, "300ETF", "2701", ""},
      {"", "", "", {"1001", "1002", "", "2001", "2002", "3001"}, "", "", ""},  // nothing selected: all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.underlying) + "/" + c.month + "/" + c.side);
    KR_MaketStatisticRow row;
    // Filled with 'x' so that a field FilterOptions failed to clear would show up, most of all
    // where an empty text is expected.
    std::memset(&row, 'x', sizeof row);
    const std::vector<char> g = FilterOptions(l, b.data(), int(b.size()), codes.data(), 5, c.underlying, c.month,
                                              c.side, row);
    EXPECT_EQ(c.sent, Codes(g));
    EXPECT_EQ(c.rowUnderlying, Field(row.szUnderlying, 16));
    EXPECT_EQ(c.rowMonth, Field(row.szMonth, 4));
    EXPECT_EQ(c.rowSide, Field(row.szSide, 10));
    // Zero records are skipped, as they carry no mark.
    for (size_t i = 0; i < g.size(); i += kCodeBytes)
      if (g[i]) EXPECT_EQ('N', g[i + 40]) << "the whole code record";
  }
  KR_MaketStatisticRow row;
  // Without basics the function returns before it writes to the row, so the row needs no initial
  // value here.
  EXPECT_TRUE(FilterOptions(l, nullptr, 0, codes.data(), 5, "全部", "全部", "全部", row).empty());
  // A name longer than the row's field is cut before a split GBK character.
  FilterOptions(l, b.data(), int(b.size()), codes.data(), 5, "AA" + Gbk(8), "全部", "全部", row);
  // The name has 2 + 16 = 18 bytes and the field leaves 15 for text. "AA" and six characters take
  // 14; a seventh would end at 16.
  EXPECT_EQ("AA" + Gbk(6), Field(row.szUnderlying, 16));
}

TEST(BreadthCore, RequestHeadAndBodies) {
  const __KR_ReqHead_Normal h = RequestHead(7, 0x1234, 20261215, 93005);
  // The unary plus passes a copy. EXPECT_EQ takes its arguments by reference, and a reference
  // cannot bind to a packed field such as the one at byte 93.
  EXPECT_EQ(101, +h.nHeadSize);
  EXPECT_EQ(1000000, +h.nServiceType);
  EXPECT_EQ(1310, +h.nFunNo);
  EXPECT_EQ(0, +h.cTag);
  EXPECT_EQ(2, +h.nItemGroups);
  // The head has five group slots; the three unused ones must be zero.
  const int32_t counts[5] = {7, 5, 0, 0, 0}, sizes[5] = {76, 4, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(counts, h.nItemCount, sizeof counts));
  EXPECT_EQ(0, std::memcmp(sizes, h.nItemSize, sizeof sizes));
  EXPECT_EQ(1925, +h.nAnsMsg);
  EXPECT_EQ(0x1234, +h.nWnd);
  EXPECT_EQ(0, +h.nPackId);
  EXPECT_EQ(20261215, +h.nDate);
  EXPECT_EQ(93005, +h.nTime);
  EXPECT_EQ(2000000, +h.nReqClass);
  // Read from the raw bytes as well, because the head is sent as bytes and a shifted layout would
  // not show through the field name.
  int32_t reqClass = 0;
  std::memcpy(&reqClass, reinterpret_cast<const char*>(&h) + 93, 4);
  EXPECT_EQ(2000000, reqClass) << "at byte 93";
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), Types());
}

TEST(BreadthCore, AnswerRowsIntoTheStatisticsRow) {
  // Lays out type and value pairs as the server's rows; ApplyAnswer requires 12 bytes for each.
  auto rows = [](std::initializer_list<std::pair<int32_t, int64_t>> v) {
    std::vector<char> out;
    for (const auto& p : v) {
      KR_MaketStatisticValue x{p.first, p.second};
      const char* b = reinterpret_cast<const char*>(&x);
      out.insert(out.end(), b, b + sizeof x);
    }
    return out;
  };
  KR_MaketStatisticRow row;
  std::memset(&row, 0, sizeof row);
  // Type 9 is none of the five and must be ignored without the answer being refused. The negative
  // value shows that the sign survives.
  std::vector<char> all = rows({{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, -14}, {9, 99}});
  ASSERT_TRUE(ApplyAnswer(all.data(), 6, 12, all.size(), row));
  EXPECT_EQ(10, +row.iBidVolume);
  EXPECT_EQ(11, +row.iAskVolume);
  EXPECT_EQ(12, +row.iOpenInterest);
  EXPECT_EQ(13, +row.iVolume);
  EXPECT_EQ(-14, +row.iInterestChange);
  // Only types 0 and 2: the other three keep their values.
  std::vector<char> two = rows({{2, 200}, {0, 100}});
  // The rows come in the order 2, 0: the type decides the field, not the position.
  ASSERT_TRUE(ApplyAnswer(two.data(), 2, 12, two.size(), row));
  EXPECT_EQ(100, +row.iBidVolume);
  EXPECT_EQ(200, +row.iOpenInterest);
  EXPECT_EQ(11, +row.iAskVolume);
  EXPECT_EQ(13, +row.iVolume);
  EXPECT_EQ(-14, +row.iInterestChange);
  // Rows of another size, a count past the bytes, no rows: refused, nothing changes.
  const KR_MaketStatisticRow before = row;
  EXPECT_FALSE(ApplyAnswer(all.data(), 6, 16, all.size(), row));
  // Seven rows would need 84 bytes and there are 72.
  EXPECT_FALSE(ApplyAnswer(all.data(), 7, 12, all.size(), row));
  EXPECT_FALSE(ApplyAnswer(nullptr, 1, 12, 12, row));
  // Compares the whole row, so a write made before a refusal would be noticed.
  EXPECT_EQ(0, std::memcmp(&before, &row, sizeof row));
  EXPECT_TRUE(ApplyAnswer(all.data(), 0, 12, all.size(), row)) << "an empty answer changes nothing";
}

TEST(BreadthCore, HeadsAndTheSavedRecord) {
  const std::vector<KRGRIDCTRL_HEAD> h = Heads();
  ASSERT_EQ(9u, h.size());
  EXPECT_STREQ("序号", h[0].szTitle);
  EXPECT_STREQ("委买量", h[4].szTitle);
  EXPECT_EQ(54, h[4].nOffset);
  EXPECT_EQ(38, h[8].nOffset);
  // Each column must end inside the row: the furthest, 委卖量, ends at 62 + 8 = 70.
  for (const KRGRIDCTRL_HEAD& x : h) EXPECT_LE(x.nOffset + x.nSize, kRowSize) << x.szTitle;

  const KR_MaketStatisticSaveData r = SaveRecord("50ETF", "2612", "认沽");
  char bytes[sizeof r];
  std::memcpy(bytes, &r, sizeof r);
  KR_MaketStatisticSaveData back;
  ASSERT_TRUE(ReadRecord(bytes, sizeof bytes, back));
  EXPECT_EQ("50ETF", Field(back.szUnderlying, 16));
  EXPECT_EQ("2612", Field(back.szMonth, 10));
  EXPECT_EQ("认沽", Field(back.szSide, 10));
  // Byte 5 is the first after "50ETF".
  EXPECT_EQ('\0', bytes[5]) << "zero-filled";
  // The record is 16 + 10 + 10 = 36 bytes, so 35 is one too few.
  EXPECT_FALSE(ReadRecord(bytes, 35, back)) << "a short file";
  // Texts longer than their fields: cut with a terminator, before a split character.
  const KR_MaketStatisticSaveData cut = SaveRecord("A" + Gbk(9), "1234567890AB", Gbk(6));
  // One byte and seven characters fill exactly the 15 bytes before the terminator.
  EXPECT_EQ("A" + Gbk(7), Field(cut.szUnderlying, 16));
  EXPECT_EQ("123456789", Field(cut.szMonth, 10));
  // Nine bytes are available, but a fifth character would need ten, so four remain.
  EXPECT_EQ(Gbk(4), Field(cut.szSide, 10));
  // A file whose fields are full (no terminators) reads cut the same way.
  char full[36];
  // Leaves no zero byte at all, so reading a field without its width would run into the next one.
  std::memset(full, 'A', sizeof full);
  ASSERT_TRUE(ReadRecord(full, sizeof full, back));
  EXPECT_EQ(std::string(15, 'A'), Field(back.szUnderlying, 16));
  EXPECT_EQ(std::string(9, 'A'), Field(back.szSide, 10));
}

}  // namespace
