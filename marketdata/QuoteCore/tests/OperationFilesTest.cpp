// The operation files' byte work: fee, basket and position files as tables of sizes and counts, files whose
// counts or offsets reach beyond their size, block cutting and joining, the plate rows' fixed-width texts.
#include <gtest/gtest.h>

#include <cstring>

#include "KrOperationFiles.h"

namespace {

// The bytes go in by memcpy, in the machine's own byte order and at any alignment. The vector must
// already reach at + 4, since nothing is grown here.
void PutInt(std::vector<char>& v, size_t at, int32_t x) { std::memcpy(v.data() + at, &x, sizeof x); }
int32_t IntAt(const char* p, size_t at) {
  int32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// The values repeat only after 251 bytes, because 7 and 251 share no factor. A row read from a
// slightly wrong offset therefore compares unequal.
std::vector<char> Pattern(size_t n, int seed) {
  std::vector<char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = char((i * 7 + size_t(seed)) % 251);
  return v;
}

// The real counts size the file: 92 head bytes, 84 a member, 324 an extra row. The say counts only
// go into the head at 76 and 80, so a case can make the head disagree with the bytes that follow.
std::vector<char> BasketFile(const char* code, int members, int extras, int sayMembers, int sayExtras) {
  std::vector<char> f = Pattern(92 + size_t(members) * 84 + size_t(extras) * 324, members + extras);
  // Clearing the first 76 bytes ends the code with a zero. Bytes 84 to 91 keep their pattern, so
  // the comparison of the whole head covers them too.
  std::memset(f.data(), 0, 76);
  std::memcpy(f.data(), code, std::strlen(code));
  PutInt(f, 76, sayMembers);
  PutInt(f, 80, sayExtras);
  return f;
}

// Records always take 332 bytes each here, whatever recordSize says, and the extra rows follow the
// last record. The recordSize and say values reach only the head, which lets a case lie about
// them.
std::vector<char> PositionFile(int offset, int count, int recordSize, int extras, int sayCount, int sayExtras) {
  std::vector<char> f = Pattern(size_t(offset) + size_t(count) * 332 + size_t(extras) * 324, count);
  // The head takes 104 bytes, so a smaller file is filled up with zeros before the five numbers
  // are written.
  f.resize(std::max<size_t>(f.size(), 104));
  PutInt(f, 0, offset);
  PutInt(f, 4, sayCount);
  PutInt(f, 8, recordSize);
  PutInt(f, 12, sayExtras);
  PutInt(f, 16, 324);
  return f;
}

}  // namespace

TEST(OperationFilesTest, FeeFilesKeepTheirWholeRecords) {
  const struct {
    size_t size, records;
  } cases[] = {{0, 0}, {23, 0}, {24, 1}, {100, 4}, {240, 10}, {241, 10}};
  // Only whole 24-byte records count: 100 bytes give 4 records, and the last 4 bytes are left out.
  for (const auto& c : cases) {
    const std::vector<char> f = Pattern(c.size, 3);
    const std::vector<char> fees = KR_ReadFeeFile(f.data(), f.size());
    EXPECT_EQ(fees.size(), c.records * 24) << c.size;
    EXPECT_TRUE(std::equal(fees.begin(), fees.end(), f.begin())) << c.size;
  }
}

TEST(OperationFilesTest, BasketFilesAreReadDroppedOrRefusedAsTheirCodesAndCountsSay) {
  const struct {
    const char* code;
    int members, extras, sayMembers, sayExtras;
    int result;
  } cases[] = {
      {"NV001", 3, 2, 3, 2, KR_OPF_OK},         {"NV002", 0, 0, 0, 0, KR_OPF_OK},
      {"NV003", 4, 1, 3, 1, KR_OPF_OK},          // bytes past the rows are ignored
      {"BK001", 3, 2, 3, 2, KR_OPF_DROPPED},    {"nv001", 1, 0, 1, 0, KR_OPF_DROPPED},
      {"NV004", 3, 2, 4, 2, KR_OPF_MALFORMED},  {"NV005", 3, 2, 3, 3, KR_OPF_MALFORMED},
      {"NV006", 1, 1, -1, 1, KR_OPF_MALFORMED}, {"NV007", 1, 1, 0x7fffffff, 0x7fffffff, KR_OPF_MALFORMED},
  };
  // NV003 holds 92 + 4 * 84 + 324 = 752 bytes while its head asks for 92 + 3 * 84 + 324 = 668, so
  // it is read, with its extra row starting at 344. NV004 asks for 1076 bytes of a 992-byte file
  // and is refused. NV007's counts times their row sizes do not fit 32 bits.
  for (const auto& c : cases) {
    const std::vector<char> f = BasketFile(c.code, c.members, c.extras, c.sayMembers, c.sayExtras);
    KR_OpBasket b;
    ASSERT_EQ(KR_ReadBasketFile(f.data(), f.size(), b), c.result) << c.code;
    if (c.result != KR_OPF_OK) continue;
    EXPECT_EQ(b.Code(), c.code);
    EXPECT_EQ(b.MemberCount(), c.sayMembers);
    EXPECT_EQ(b.ExtraCount(), c.sayExtras);
    EXPECT_EQ(0, std::memcmp(b.head.data(), f.data(), 92));
    // With no rows the vector's data may be null, which memcmp must not be given even for zero
    // bytes.
    if (c.sayMembers) EXPECT_EQ(0, std::memcmp(b.members.data(), f.data() + 92, b.members.size()));
    if (c.sayExtras)
      EXPECT_EQ(0, std::memcmp(b.extras.data(), f.data() + 92 + 84 * c.sayMembers, b.extras.size()));
    // The file an upload sends is the same bytes again.
    const std::vector<char> back = KR_BasketFileBytes(b);
    // Only as many bytes as were written back are compared, since NV003's file is longer than the
    // rows its head names.
    EXPECT_EQ(back, std::vector<char>(f.begin(), f.begin() + long(back.size())));
  }
  KR_OpBasket b;
  EXPECT_EQ(KR_ReadBasketFile("NV", 2, b), KR_OPF_MALFORMED) << "shorter than its head";
}

TEST(OperationFilesTest, PositionFilesAreReadFromTheirOffsetsOrRefusedWhole) {
  const struct {
    int offset, count, recordSize, extras, sayCount, sayExtras;
    int result;
  } cases[] = {
      {104, 3, 332, 2, 3, 2, KR_OPF_OK},   {104, 0, 332, 0, 0, 0, KR_OPF_OK},
      {200, 2, 332, 1, 2, 1, KR_OPF_OK},   // records start past the head
      {104, 5, 332, 4, 5, 2, KR_OPF_OK},   // more extra rows in the file than the head says
      {104, 3, 332, 2, 4, 2, KR_OPF_MALFORMED}, {104, 3, 332, 2, 3, 3, KR_OPF_MALFORMED},
      {104, 1, 332, 0, -1, 0, KR_OPF_MALFORMED}, {104, 1, -5, 0, 1, 0, KR_OPF_MALFORMED},
      {104, 1, 332, 1, 1, 0x40000000, KR_OPF_MALFORMED},
  };
  // The fifth case asks for 104 + 4 * 332 + 2 * 324 = 2080 bytes and the file has 1748, so it is
  // refused. In the fourth, the first 2 of 4 extra rows are read and the rest ignored.
  for (const auto& c : cases) {
    std::vector<char> f = PositionFile(c.offset, c.count, c.recordSize, c.extras, c.sayCount, c.sayExtras);
    if (c.offset == 104 && c.count == 1 && c.recordSize == -5) PutInt(f, 8, -5);
    KR_OpPositions p;
    // One record of 332 bytes makes Count() 1, so a refusal that had emptied or half filled the
    // object would show. On success the old record must be gone, even when the file has no
    // records.
    p.records.assign(332, 'x');  // held before: stays on a refusal
    ASSERT_EQ(KR_ReadPositionFile(f.data(), f.size(), p), c.result) << c.offset << " " << c.sayCount;
    if (c.result != KR_OPF_OK) {
      EXPECT_EQ(p.Count(), 1);
      continue;
    }
    EXPECT_EQ(p.Count(), c.sayCount);
    EXPECT_EQ(p.ExtraCount(), c.sayExtras);
    EXPECT_EQ(0, std::memcmp(p.head.data(), f.data(), 104));
    // Records are looked for at the head's offset, not at 104: with offset 200 and two records the
    // extra rows begin at 200 + 664 = 864.
    if (c.sayCount) EXPECT_EQ(0, std::memcmp(p.records.data(), f.data() + c.offset, p.records.size()));
    if (c.sayExtras)
      EXPECT_EQ(0, std::memcmp(p.extras.data(), f.data() + c.offset + 332 * c.sayCount, p.extras.size()));
  }
  KR_OpPositions p;
  EXPECT_EQ(KR_ReadPositionFile("abc", 3, p), KR_OPF_MALFORMED);
}

TEST(OperationFilesTest, FilesAreCutIntoFullBlocksAndJoinedBack) {
  for (size_t size : {size_t(0), size_t(1), size_t(16412), size_t(32768), size_t(33304), size_t(70000)}) {
    const std::vector<char> f = Pattern(size, 9);
    std::vector<char> blocks;
    const int n = KR_CutFileBlocks(f.data(), f.size(), blocks);
    ASSERT_EQ(n, KR_BlocksOf(size));
    // Each block takes 4 bytes of length and 32768 of data, the short last one too, so 33304 bytes
    // of file become 65544.
    ASSERT_EQ(blocks.size(), size_t(n) * 32772);
    for (int i = 0; i < n; ++i) {
      const int32_t len = IntAt(blocks.data(), size_t(i) * 32772);
      // Full blocks say 32768 and the last one says what is left: 70000 - 2 * 32768 = 4464.
      EXPECT_EQ(len, i + 1 < n ? 32768 : int32_t(size - size_t(i) * 32768)) << size << " block " << i;
    }
    // The join starts at block first and moves it on past the blocks it has used, so it needs
    // resetting before a new join.
    int first = 0;
    EXPECT_EQ(KR_JoinFileBlocks(blocks.data(), n, first, n, int(size)), f) << size;
    EXPECT_EQ(first, n);
  }
  EXPECT_EQ(KR_BlocksOf(33304), 2);
  EXPECT_EQ(KR_BlocksOf(70000), 3);
}

TEST(OperationFilesTest, JoiningStaysWithinTheBlocksAndTheFileSize) {
  std::vector<char> blocks(3 * 32772, 'a');
  PutInt(blocks, 0, 10);
  PutInt(blocks, 32772, 99999);  // a length above a block gives a whole block
  PutInt(blocks, 2 * 32772, -4);  // a negative one gives nothing
  int first = 0;
  // The three blocks give 10, 32768 and 0 bytes. The block that gives nothing is still counted, so
  // first ends at 3.
  EXPECT_EQ(KR_JoinFileBlocks(blocks.data(), 3, first, 3, 100000).size(), size_t(10 + 32768));
  EXPECT_EQ(first, 3);
  first = 1;
  // From block 1 on there are only two blocks, whose lengths give 32768 and 0, though five are
  // named.
  EXPECT_EQ(KR_JoinFileBlocks(blocks.data(), 3, first, 5, 100000).size(), size_t(32768)) << "missing blocks";
  first = 0;
  EXPECT_EQ(KR_JoinFileBlocks(blocks.data(), 3, first, 2, 7).size(), size_t(7)) << "cut at the file size";
  first = 0;
  EXPECT_TRUE(KR_JoinFileBlocks(nullptr, 3, first, 2, 7).empty());
}

TEST(OperationFilesTest, PlateTextsFillTheirFieldsAndAreCutAtWholeCharacters) {
  const struct {
    std::string text;
    size_t width;
    std::string kept;
  } cases[] = {
      {"510050", 8, "510050"},
      {"10000001", 8, "10000001"},     // fills the field: no zero of its own
      {"100000012", 8, "10000001"},
      {"\xC9\xCF\xD6\xA4\xA3\xB5", 5, "\xC9\xCF\xD6\xA4"},  // a third character would not fit whole
      {"ab\xC9\xCF\xD6\xA4", 5, "ab\xC9\xCF"},                  // nor half of one
      {"", 8, ""},
  };
  // In the mixed text, "ab" and one two-byte character take 4 of the 5 bytes. The next character
  // would need bytes 4 and 5, so it is left out whole and byte 4 becomes zero.
  for (const auto& c : cases) {
    char field[40];
    // The 'z' filling shows both that the rest of the field is really zeroed and that the byte
    // after it is left alone. Widths must stay below 40 for that byte to exist.
    std::memset(field, 'z', sizeof field);
    KR_PutFieldText(field, c.width, c.text);
    EXPECT_EQ(std::string(field, c.kept.size()), c.kept);
    for (size_t i = c.kept.size(); i < c.width; ++i) EXPECT_EQ(field[i], 0) << i;
    EXPECT_EQ(field[c.width], 'z') << "nothing past the field";
  }
}

TEST(OperationFilesTest, PlateRowsTakeTheirColumnsAndMarkets) {
  char plate[44];
  KR_PlateRowFromCells({"BK0001", "50ETF\xC6\xDA\xC8\xA8", "ignored"}, plate);
  EXPECT_STREQ(plate, "BK0001");
  EXPECT_STREQ(plate + 12, "50ETF\xC6\xDA\xC8\xA8");
  const struct {
    const char* market;
    int32_t number;
  } markets[] = {{"SZ", 0}, {"SH", 1}, {"SHA", 1}, {"S", 0}, {"HK", 0}, {"", 0}};
  // Only texts beginning with "SH" give 1; "S" is too short and "HK" falls to 0 like the empty
  // text. The four cells land at 60, 56, 0 and 24 in that order.
  for (const auto& m : markets) {
    char member[104];
    KR_PlateMemberRowFromCells({"BK0001", m.market, "10000001", "50ETF"}, member);
    EXPECT_EQ(std::string(member, 8), "10000001");
    EXPECT_STREQ(member + 24, "50ETF");
    EXPECT_EQ(IntAt(member, 56), m.number) << m.market;
    EXPECT_STREQ(member + 60, "BK0001");
  }
  char member[104];
  // The row is not cleared beforehand, so the zero at byte 0 has to come from the call itself.
  KR_PlateMemberRowFromCells({"P"}, member) ;
  EXPECT_STREQ(member + 60, "P");
  EXPECT_EQ(member[0], 0) << "missing columns leave their fields empty";
}
