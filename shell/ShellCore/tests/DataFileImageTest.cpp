// The bytes of a record file without the disk: the head rules, short and long stored records, files cut
// short and counts beyond any sane list.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "KrDataFileImage.h"

namespace {

using Bytes = std::vector<uint8_t>;

// With KR_FUZZ_SEEDS set to a folder, the files of these tests are kept there as seeds of the fuzz
// target (<folder>/ShellDataFileFuzzer/<name>).
void KeepSeed(const std::string& name, const Bytes& file) {
  // Without the variable nothing is written. The target folder must already exist, since fopen
  // does not create it; a seed that cannot be opened is skipped without failing the test.
  const char* dir = getenv("KR_FUZZ_SEEDS");
  if (dir == nullptr) return;
  std::string path = std::string(dir) + "/ShellDataFileFuzzer/" + name;
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }
}

// Takes the values unchecked, so it can make heads that KrDataFileBuild would not, such as a
// negative count or a head size of 21.
Bytes Head(int32_t headSize, int32_t recordSize, int32_t count, int32_t magic = KR_DATAFILE_MAGIC) {
  KR_struDataFileHead h = {headSize, recordSize, count, 0, magic};
  Bytes b(sizeof h);
  memcpy(b.data(), &h, sizeof h);
  return b;
}

// count records of size bytes, record i filled with the byte i + 1.
Bytes File(int32_t headSize, int32_t size, int32_t count, int32_t magic = KR_DATAFILE_MAGIC) {
  // The differing fill shows which record a byte came from: in File(20, 36, 3) the 128 bytes are
  // the head, then 36 each of 1, 2 and 3.
  Bytes b = Head(headSize, size, count, magic);
  for (int32_t i = 0; i < count; ++i) b.insert(b.end(), static_cast<size_t>(size), static_cast<uint8_t>(i + 1));
  return b;
}

TEST(DataFileImage, BuildWritesTheHeadAndTheRecordsInOrder) {
  KR_struWndLayout rows[2] = {};
  rows[0].nWndId = 30001;
  rows[1].nInstance = 0x1122334455667788LL;
  Bytes file = KrDataFileBuild(2, rows, sizeof(KR_struWndLayout));
  ASSERT_EQ(file.size(), 20u + 2 * 36);
  // The expected bytes are put together without KrDataFileBuild, so a change in the field order or
  // in the padding between head and records shows up here.
  EXPECT_EQ(file, [&] {
    Bytes b = Head(20, 36, 2);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(rows);
    b.insert(b.end(), p, p + sizeof rows);
    return b;
  }());
  EXPECT_EQ(file[16], 0x5C);  // 20140124 = 0x0133505C, little-endian
  EXPECT_EQ(file[19], 0x01);
  KeepSeed("layout-two", file);

  Bytes empty = KrDataFileBuild(0, nullptr, 172);
  EXPECT_EQ(empty, Head(20, 172, 0));
  // A negative count gives no bytes at all, not even a head, unlike the empty list above.
  EXPECT_TRUE(KrDataFileBuild(-1, rows, 36).empty());
  // A null list promises no records, whatever count came with it.
  EXPECT_EQ(KrDataFileBuild(3, nullptr, 36), Head(20, 36, 0));
}

// Files of 36-byte records cut short: in the third record, after the second, after the head, in the head.
struct CutFiles {
  // 97 bytes: the head, two whole records and 5 bytes of the third.
  Bytes inRecord = Cut(File(20, 36, 3), 20 + 2 * 36 + 5);
  Bytes atRecord = Cut(File(20, 36, 3), 20 + 2 * 36);
  Bytes headOnly = Cut(File(20, 36, 5), 20);
  // 12 bytes hold the first three fields, so the count of 1 is still readable. The parser takes no
  // records because no body follows; the check calls the head broken because it is under 20 bytes.
  Bytes shortHead = Cut(Head(20, 36, 1), 12);
  static Bytes Cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
  }
};

TEST(DataFileImage, ParseByTable) {
  struct Case {
    const char* name;
    Bytes file;
    int32_t kind;
    int32_t rc;
    int32_t count;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // (offset in the list, value)
  };
  // Named copies of the cut files for the table below. In "cut-in-record" the third record starts
  // at list offset 72, so its 5 stored bytes end at 76 and zeros follow from 77. In
  // "stored-smaller-pads" 200 stored bytes widen to 252, so the second record starts at 252, not
  // at 200.
  const CutFiles cut;
  const Bytes& cutInRecord = cut.inRecord;
  const Bytes& cutAtRecord = cut.atRecord;
  const Bytes& headOnly = cut.headOnly;
  const Bytes& shortHead = cut.shortHead;
  const Case cases[] = {
      {"round-trip", File(20, 252, 2), 252, 0, 2, {{0, 1}, {251, 1}, {252, 2}, {503, 2}}},
      {"count-zero", Head(20, 252, 0), 252, 0, 0, {}},
      {"count-negative", Head(20, 252, -3), 252, 0, 0, {}},
      {"head-size-21", File(21, 36, 2), 36, 0, 0, {}},
      {"head-size-0", File(0, 36, 2), 36, 0, 0, {}},
      {"stored-larger", File(20, 40, 2), 36, 0, 0, {}},
      {"stored-negative", Head(20, -1, 2), 36, 0, 0, {}},
      {"stored-smaller-pads", File(20, 200, 2), 252, 0, 2, {{199, 1}, {200, 0}, {251, 0}, {252, 2}, {451, 2}, {452, 0}}},
      // Records of size 0 hold nothing: none are taken, however many the head announces.
      {"stored-zero", Head(20, 0, 4), 136, 0, 0, {}},
      {"stored-zero-million", Head(20, 0, KR_DATAFILE_MAX_RECORDS), 500, 0, 0, {}},
      {"other-magic", File(20, 172, 1, 12345), 172, 0, 1, {{0, 1}, {171, 1}}},
      {"cut-at-record", cutAtRecord, 36, 0, 2, {{71, 2}}},
      {"cut-in-record", cutInRecord, 36, 0, 3, {{76, 3}, {77, 0}, {107, 0}}},
      {"head-only", headOnly, 36, 0, 0, {}},
      {"short-head", shortHead, 36, 0, 0, {}},
      {"over-million", Head(20, 36, KR_DATAFILE_MAX_RECORDS + 1), 36, -1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeepSeed(c.name, c.file);
    // The leftover bytes and the count of 99 must be gone afterwards, which proves that the parser
    // resets both outputs even when it refuses the head.
    Bytes list(7, 0xEE);
    int32_t count = 99;
    EXPECT_EQ(KrDataFileParse(c.file.data(), c.file.size(), c.kind, list, count), c.rc);
    // These two stop the test on a mismatch, so the offsets below are not read from a list that is
    // too short.
    ASSERT_EQ(count, c.count);
    ASSERT_EQ(list.size(), static_cast<size_t>(c.count) * c.kind);
    for (const auto& b : c.bytes) EXPECT_EQ(list[b.first], b.second) << "offset " << b.first;
  }
}

TEST(DataFileImage, DamageByTable) {
  const CutFiles cut;
  Bytes longer = File(20, 36, 2);
  // The body is now 81 bytes, 2 whole records and 9 left over. The remainder must not count as a
  // partial record, since both promised ones are there.
  longer.resize(longer.size() + 9, 0x55);  // bytes past the promised records are not the list's
  // The rows are judged against a kind size of 36. Where the head is broken, promised and whole
  // stay 0 even if the head names a count. A stored size of 0 is damage here, though the parser
  // accepts it as an empty list.
  struct Case {
    const char* name;
    Bytes file;
    bool damaged, headBroken;
    int32_t promised, whole;
    bool partial;
  } cases[] = {
      {"whole", File(20, 36, 3), false, false, 3, 3, false},
      {"empty list", Head(20, 36, 0), false, false, 0, 0, false},
      {"stored smaller (older records)", File(20, 30, 2), false, false, 2, 2, false},
      {"longer than its records", longer, false, false, 2, 2, false},
      {"cut at a record", cut.atRecord, true, false, 3, 2, false},
      {"cut in a record", cut.inRecord, true, false, 3, 2, true},
      {"head only", cut.headOnly, true, false, 5, 0, false},
      {"no bytes", Bytes(), true, true, 0, 0, false},
      {"short head", cut.shortHead, true, true, 0, 0, false},
      {"head size 21", File(21, 36, 2), true, true, 0, 0, false},
      {"stored larger", File(20, 40, 2), true, true, 0, 0, false},
      {"stored zero", Head(20, 0, 4), true, true, 0, 0, false},
      {"count negative", Head(20, 36, -3), true, true, 0, 0, false},
      {"over a million", Head(20, 36, KR_DATAFILE_MAX_RECORDS + 1), true, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty vector may return a null or a non-null pointer, so null is passed outright to make
    // the case the same everywhere.
    const KrDataFileDamage d = KrDataFileCheck(c.file.empty() ? nullptr : c.file.data(), c.file.size(), 36);
    EXPECT_EQ(d.damaged, c.damaged);
    EXPECT_EQ(d.headBroken, c.headBroken);
    EXPECT_EQ(d.promised, c.promised);
    EXPECT_EQ(d.whole, c.whole);
    EXPECT_EQ(d.partial, c.partial);
  }
}

TEST(DataFileImage, BytesWantedNeverPassTheFileOrAllocateForAHugeCount) {
  Bytes file = File(20, 36, 3);
  // Only the head's 20 bytes are handed in; the 128 wanted come from 20 + 3 * 36.
  EXPECT_EQ(KrDataFileBytesWanted(file.data(), 20, file.size(), 36), file.size());
  // The same head with a file of 50 bytes: the wanted 128 are capped to what exists.
  EXPECT_EQ(KrDataFileBytesWanted(file.data(), 20, 50, 36), 50u);
  // The count is above the limit, so it is not multiplied at all and the answer is the head's 20
  // bytes, well under the file size of 1000.
  Bytes huge = Head(20, 36, 0x7FFFFFFF);
  EXPECT_EQ(KrDataFileBytesWanted(huge.data(), 20, 1000, 36), 20u);
  // Here the count is sane but the head size is refused, with the same result although the records
  // are present.
  Bytes refused = File(21, 36, 3);
  EXPECT_EQ(KrDataFileBytesWanted(refused.data(), 20, refused.size(), 36), 20u);
}

}  // namespace
