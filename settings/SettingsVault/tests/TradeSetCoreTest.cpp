// The settings table without the DLL: record layouts, defaults, the writer against hand-assembled files,
// the reader's tolerance and refusals, copy-out to callers' buffers and array replacement.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "KrTradeSetCore.h"
#include "TradeSetFileImage.h"

namespace {

using namespace tradeset_image;
using Bytes = std::vector<unsigned char>;

// With KR_FUZZ_SEEDS set to a folder, the reader tests keep their files there as seeds of the fuzz
// target (<folder>/TradeSetReadFuzzer/<name>).
void KeepSeed(const char* name, const Bytes& file) {
  const char* dir = getenv("KR_FUZZ_SEEDS");
  if (dir == nullptr) return;
  std::string path = std::string(dir) + "/TradeSetReadFuzzer/" + name;
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }
}

TEST(TradeSetRecords, SizesMatchTheFileLayout) {
  const struct {
    int entry;
    size_t type;
  } cases[] = {
      {KR_TS_DEFAULTPARAM, sizeof(KR_struDefaultParam)},
      {KR_TS_SHORTCUT, sizeof(KR_struShortCut)},
      {KR_TS_WINDCONTTRADE, sizeof(KR_struWindContTrade)},
      {KR_TS_PARAM_HOTKEYTRD, sizeof(KR_struParamHotKeyTrd)},
      {KR_TS_SHORTCUT_HOTKEYTRD, sizeof(KR_struShortCutHotKeyTrd)},
      {KR_TS_PARAM_MONITORTRD, sizeof(KR_struParamMonitorTrd)},
      {KR_TS_PARAM_MANAGETRD, sizeof(KR_struParamManageTrd)},
      {KR_TS_SHORTCUTCODE, sizeof(KR_struShortCutCode)},
      {KR_TS_PARAM_HOTKEYSTOCK, sizeof(KR_struParamHotKeyStock)},
      {KR_TS_HOTKEYSTOCK, sizeof(KR_struHotKeyStock)},
      {KR_TS_HOTKEYSTOCK1, sizeof(KR_struHotKeyStock1)},
      {KR_TS_QXSHORTKEY, sizeof(KR_struQXShortKey)},
      {KR_TS_RATEPARAM, sizeof(KR_struRateParam)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.type), kSize[c.entry]) << "entry " << c.entry;
    EXPECT_EQ(kKrTradeSetRecordSize[c.entry], kSize[c.entry]) << "entry " << c.entry;
  }
}

// ---- defaults ---------------------------------------------------------------------------------

// One non-zero default field: record index, byte offset, width; value is an integer or, when text is
// set, a zero-terminated text. Every byte not listed must be zero.
struct Field {
  int entry, record, offset, width;
  long long value;
  const char* text;
};

std::vector<Field> DefaultFields(const std::string& folder) {
  static std::string accept, fail, fill;
  accept = folder + "\\config\\Sound\\cg.wav";
  fail = folder + "\\config\\Sound\\sb.wav";
  fill = folder + "\\config\\Sound\\cj.wav";
  std::vector<Field> f = {
      {KR_TS_DEFAULTPARAM, 0, 0, 4, 1, nullptr},           {KR_TS_DEFAULTPARAM, 0, 4, 4, 1, nullptr},
      {KR_TS_DEFAULTPARAM, 0, 12, 4, 1, nullptr},          {KR_TS_DEFAULTPARAM, 0, 32, 4, 1, nullptr},
      {KR_TS_DEFAULTPARAM, 0, 36, 4, 2, nullptr},          {KR_TS_DEFAULTPARAM, 0, 40, 4, 5, nullptr},
      {KR_TS_DEFAULTPARAM, 0, 44, 4, 10, nullptr},         {KR_TS_DEFAULTPARAM, 0, 72, 4, 1, nullptr},
      {KR_TS_DEFAULTPARAM, 0, 76, 260, 0, accept.c_str()}, {KR_TS_DEFAULTPARAM, 0, 336, 4, 1, nullptr},
      {KR_TS_DEFAULTPARAM, 0, 340, 260, 0, fail.c_str()},  {KR_TS_DEFAULTPARAM, 0, 600, 4, 1, nullptr},
      {KR_TS_DEFAULTPARAM, 0, 604, 260, 0, fill.c_str()},  {KR_TS_DEFAULTPARAM, 0, 872, 4, 10, nullptr},
  };
  // Ladder short-cuts: action, key, name, price.
  const struct {
    int action, key;
    const char* name;
    int price;
  } ladder[9] = {{0, 0x70, "F1", 6}, {1, 0x72, "F3", 8}, {2, 0x71, "F2", 0}, {3, 0x73, "F4", 0},   {4, 0, "", 0},
                 {5, 0, "", 0},      {6, 0, "", 0},      {7, 0x43, "C", 0},  {8, 0x2E, "Del键", 1}};
  for (int r = 0; r < 9; ++r) {
    f.push_back({KR_TS_SHORTCUT, r, 0, 4, ladder[r].action, nullptr});
    f.push_back({KR_TS_SHORTCUT, r, 4, 4, ladder[r].key, nullptr});
    f.push_back({KR_TS_SHORTCUT, r, 8, 30, 0, ladder[r].name});
    f.push_back({KR_TS_SHORTCUT, r, 38, 4, ladder[r].price, nullptr});
  }
  // Risk limits: kind, first value (8 bytes at 5), second value; all switched off.
  const long long risk[10][3] = {{0, 50000, 0}, {1, 5950, 2950}, {3, 1000000, 0}, {4, 10000, 0}, {5, 5000, 0},
                                 {6, 100, 0},   {7, 19000, 0},   {8, 500, 500},   {9, 5, 0},     {2, 2950, 0}};
  for (int r = 0; r < 10; ++r) {
    f.push_back({KR_TS_WINDCONTTRADE, r, 1, 4, risk[r][0], nullptr});
    f.push_back({KR_TS_WINDCONTTRADE, r, 5, 8, risk[r][1], nullptr});
    f.push_back({KR_TS_WINDCONTTRADE, r, 13, 4, risk[r][2], nullptr});
  }
  // Hot keys: action, key, name, step, modifier; the stock window's amount-up step is 1000.
  const struct {
    int action, key;
    const char* name;
    int step, modifier;
  } hot[11] = {{9, 0x70, "F1", 0, 0}, {10, 0x71, "F2", 0, 0}, {18, 0x72, "F3", 0, 0}, {11, 0x5A, "Alt+Z", 0, 18},
               {7, 111, "/", 0, 0},   {13, 0x28, "↓", 0, 0},  {12, 0x26, "↑", 0, 0},  {14, 107, "+", 1, 0},
               {15, 109, "-", 1, 0},  {16, 107, "+", 1, 0},   {17, 109, "-", 1, 0}};
  for (int entry : {KR_TS_SHORTCUT_HOTKEYTRD, KR_TS_HOTKEYSTOCK1}) {
    for (int r = 0; r < 11; ++r) {
      int step = entry == KR_TS_HOTKEYSTOCK1 && hot[r].action == 16 ? 1000 : hot[r].step;
      f.push_back({entry, r, 0, 4, hot[r].action, nullptr});
      f.push_back({entry, r, 4, 4, hot[r].key, nullptr});
      f.push_back({entry, r, 8, 30, 0, hot[r].name});
      f.push_back({entry, r, 38, 4, step, nullptr});
      f.push_back({entry, r, 42, 4, hot[r].modifier, nullptr});
    }
  }
  const std::vector<Field> params = {
      {KR_TS_PARAM_HOTKEYTRD, 0, 0, 4, 1, nullptr},         {KR_TS_PARAM_HOTKEYTRD, 0, 16, 4, 100, nullptr},
      {KR_TS_PARAM_HOTKEYTRD, 0, 20, 4, 1, nullptr},        {KR_TS_PARAM_HOTKEYTRD, 0, 32, 4, 1, nullptr},
      {KR_TS_PARAM_HOTKEYTRD, 0, 44, 4, 1, nullptr},        {KR_TS_PARAM_HOTKEYTRD, 0, 48, 4, 6, nullptr},
      {KR_TS_PARAM_HOTKEYTRD, 0, 52, 4, 5, nullptr},        {KR_TS_PARAM_HOTKEYTRD, 0, 60, 4, 1, nullptr},
      {KR_TS_PARAM_HOTKEYSTOCK, 0, 0, 4, 1, nullptr},
      {KR_TS_PARAM_HOTKEYSTOCK, 0, 8, 4, 1000000, nullptr}, {KR_TS_PARAM_HOTKEYSTOCK, 0, 12, 4, 100, nullptr},
      {KR_TS_PARAM_HOTKEYSTOCK, 0, 16, 4, 1, nullptr},      {KR_TS_PARAM_HOTKEYSTOCK, 0, 24, 4, 1, nullptr},
      {KR_TS_PARAM_HOTKEYSTOCK, 0, 36, 4, 1, nullptr},      {KR_TS_PARAM_HOTKEYSTOCK, 0, 40, 4, 6, nullptr},
      {KR_TS_PARAM_HOTKEYSTOCK, 0, 44, 4, 5, nullptr},      {KR_TS_PARAM_MONITORTRD, 0, 12, 1, '0', nullptr},
      {KR_TS_PARAM_MONITORTRD, 0, 13, 1, '0', nullptr},     {KR_TS_PARAM_MANAGETRD, 0, 12, 1, '0', nullptr},
  };
  f.insert(f.end(), params.begin(), params.end());
  // Rapid order keys: offset 5, price 6, F1 ... F6, kinds 1, 2, 11, 12, 13, 14.
  const int kinds[6] = {1, 2, 11, 12, 13, 14};
  static const char* names[6] = {"F1", "F2", "F3", "F4", "F5", "F6"};
  for (int r = 0; r < 6; ++r) {
    f.push_back({KR_TS_QXSHORTKEY, r, 0, 4, 5, nullptr});
    f.push_back({KR_TS_QXSHORTKEY, r, 4, 4, 6, nullptr});
    f.push_back({KR_TS_QXSHORTKEY, r, 8, 4, 0x70 + r, nullptr});
    f.push_back({KR_TS_QXSHORTKEY, r, 12, 30, 0, names[r]});
    f.push_back({KR_TS_QXSHORTKEY, r, 42, 4, kinds[r], nullptr});
  }
  return f;
}

TEST(TradeSetDefaults, EveryFieldOfEveryRecord) {
  const std::string folder = "D:\\交易\\Quorvane";
  CKR_TradeSetTable t;
  t.FillDefaults(folder);

  // count, room for records
  const int shape[13][2] = {{1, 1}, {9, 9}, {10, 11}, {1, 1},   {11, 11}, {1, 1}, {1, 1},
                            {8, 8}, {1, 1}, {8, 8},   {11, 11}, {6, 8},   {1, 1}};
  std::vector<Bytes> expected(13);
  for (int e = 0; e < 13; ++e) {
    EXPECT_EQ(t.Count(e), shape[e][0]) << "entry " << e;
    EXPECT_EQ(t.Slots(e), shape[e][1]) << "entry " << e;
    expected[e].assign(static_cast<size_t>(shape[e][0]) * kSize[e], 0);
  }
  for (const Field& f : DefaultFields(folder)) {
    unsigned char* at = &expected[f.entry][static_cast<size_t>(f.record) * kSize[f.entry] + f.offset];
    if (f.text) {
      ASSERT_LT(strlen(f.text), static_cast<size_t>(f.width));
      memcpy(at, f.text, strlen(f.text));
    } else {
      for (int i = 0; i < f.width; ++i)
        at[i] = static_cast<unsigned char>(static_cast<unsigned long long>(f.value) >> (8 * i));
    }
  }
  for (int e = 0; e < 13; ++e) {
    const unsigned char* got = reinterpret_cast<const unsigned char*>(t.Records(e));
    for (size_t i = 0; i < expected[e].size(); ++i)
      ASSERT_EQ(got[i], expected[e][i]) << "entry " << e << " record " << i / kSize[e] << " offset " << i % kSize[e];
  }
}

TEST(TradeSetDefaults, SoundPathsAreCutToTheirField) {
  const std::string folder = "C:\\" + std::string(300, 'a');
  CKR_TradeSetTable t;
  t.FillDefaults(folder);
  auto* dp = reinterpret_cast<const KR_struDefaultParam*>(t.Records(KR_TS_DEFAULTPARAM));
  for (const char* field : {dp->soundAcceptFile, dp->soundFailFile, dp->soundFillFile}) {
    EXPECT_EQ(strlen(field), 259u);
    EXPECT_EQ(std::string(field), folder.substr(0, 259));
  }
  EXPECT_EQ(dp->soundOnFill, 1) << "the field after the last path is intact";
}

// ---- writer -----------------------------------------------------------------------------------

// Fills a table from patterned records: (head entry, count).
CKR_TradeSetTable PatternedTable(const std::vector<std::pair<int, int>>& counts) {
  CKR_TradeSetTable t;
  for (int e = 0; e < 13; ++e) t.Replace(e, nullptr, 0);
  for (const auto& c : counts) {
    Section s = Patterned(c.first, c.second, kSize[c.first]);
    EXPECT_TRUE(t.Replace(c.first, s.bytes.data(), c.second));
  }
  return t;
}

// Head entries 8, 9 and 10 hold records, so the reversed sections show; most others hold none.
const std::vector<std::pair<int, int>> kSmall = {{KR_TS_SHORTCUT, 2},          {KR_TS_WINDCONTTRADE, 1},
                                                 {KR_TS_PARAM_HOTKEYSTOCK, 1}, {KR_TS_HOTKEYSTOCK, 2},
                                                 {KR_TS_HOTKEYSTOCK1, 3},      {KR_TS_RATEPARAM, 1}};

TEST(TradeSetWriter, WritesHeadMarkAndSectionsInFileOrder) {
  Bytes written = PatternedTable(kSmall).Write();
  Bytes expected = PatternedImage(kSmall);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_EQ(written, expected);
  // The sections of a table with no records at all: the head alone, every count 0.
  Bytes empty = PatternedTable({}).Write();
  EXPECT_EQ(empty, PatternedImage({}));
  ASSERT_EQ(empty.size(), 192u);
}

// ---- reader -----------------------------------------------------------------------------------

TEST(TradeSetReader, RoundTripsWrittenTables) {
  CKR_TradeSetTable defaults;
  defaults.FillDefaults("E:\\q");
  Bytes file = defaults.Write();
  KeepSeed("defaults", file);
  CKR_TradeSetTable read;
  ASSERT_EQ(read.Read(file.data(), file.size()), KR_TSREAD_OK);
  for (int e = 0; e < 13; ++e) {
    ASSERT_EQ(read.Count(e), defaults.Count(e));
    EXPECT_EQ(memcmp(read.Records(e), defaults.Records(e), static_cast<size_t>(defaults.Count(e)) * kSize[e]), 0);
  }
  EXPECT_EQ(read.Write(), file);

  Bytes small = PatternedImage(kSmall);
  KeepSeed("small", small);
  CKR_TradeSetTable back;
  ASSERT_EQ(back.Read(small.data(), small.size()), KR_TSREAD_OK);
  EXPECT_EQ(back.Write(), small);
  // A stale tail behind the last section is not read.
  Bytes tailed = small;
  tailed.resize(tailed.size() + 300, 0xA5);
  ASSERT_EQ(back.Read(tailed.data(), tailed.size()), KR_TSREAD_OK);
  EXPECT_EQ(back.Write(), small);
}

TEST(TradeSetReader, StoredRecordSizesAreCutOrZeroExtended) {
  // head entry, stored size, count
  const int cases[][3] = {{KR_TS_SHORTCUT, 40, 3},      {KR_TS_WINDCONTTRADE, 30, 2}, {KR_TS_HOTKEYSTOCK1, 20, 4},
                          {KR_TS_HOTKEYSTOCK, 100, 2},  {KR_TS_QXSHORTKEY, 46, 1},    {KR_TS_RATEPARAM, 1, 3},
                          {KR_TS_DEFAULTPARAM, 1000, 1}};
  Section s[13];
  for (int e = 0; e < 13; ++e) s[e] = Patterned(e, 0, kSize[e]);
  for (const auto& c : cases) s[c[0]] = Patterned(c[0], c[2], c[1]);
  Bytes file = Image(s);
  KeepSeed("stored-sizes", file);
  CKR_TradeSetTable t;
  ASSERT_EQ(t.Read(file.data(), file.size()), KR_TSREAD_OK);
  for (const auto& c : cases) {
    const int e = c[0], stored = c[1], count = c[2];
    ASSERT_EQ(t.Count(e), count) << "entry " << e;
    const unsigned char* got = reinterpret_cast<const unsigned char*>(t.Records(e));
    for (int r = 0; r < count; ++r)
      for (int i = 0; i < kSize[e]; ++i)
        ASSERT_EQ(got[r * kSize[e] + i], i < stored ? Pattern(e, r, i) : 0)
            << "entry " << e << " record " << r << " byte " << i;
  }
}

TEST(TradeSetReader, RefusesDamagedFilesAndKeepsTheTable) {
  const Bytes good = PatternedImage(kSmall);
  auto with32 = [&](size_t at, int32_t v) {
    Bytes b = good;
    Put32(b, at, v);
    return b;
  };
  auto withMark = [&](const char* text, size_t n) {
    Bytes b = good;
    memset(&b[108], 0, 84);
    memcpy(&b[108], text, n);
    return b;
  };
  const size_t countAt = 4 + 8 * KR_TS_RATEPARAM, sizeAt = 8 + 8 * KR_TS_PARAM_MONITORTRD;
  const struct {
    const char* what;
    Bytes bytes;
    KrTradeSetReadResult expected;
  } cases[] = {
      {"empty file", {}, KR_TSREAD_EMPTY},
      {"100 bytes", Bytes(good.begin(), good.begin() + 100), KR_TSREAD_SHORT_HEAD},
      {"191 bytes", Bytes(good.begin(), good.begin() + 191), KR_TSREAD_SHORT_HEAD},
      {"head size 193", with32(0, 193), KR_TSREAD_HEAD_SIZE},
      {"head size 0", with32(0, 0), KR_TSREAD_HEAD_SIZE},
      {"another date in the mark", withMark("KRDervDeskSetDataFile20130727", 29), KR_TSREAD_MARK},
      {"the mark with more text", withMark("KRDervDeskSetDataFile20130726x", 30), KR_TSREAD_MARK},
      {"the mark cut short", withMark("KRDervDeskSetDataFile2013", 25), KR_TSREAD_MARK},
      {"mark with no terminator", withMark(std::string(84, 'K').c_str(), 84), KR_TSREAD_MARK},
      {"negative count", with32(countAt, -1), KR_TSREAD_COUNT},
      {"most negative count", with32(countAt, INT32_MIN), KR_TSREAD_COUNT},
      {"oversized count", with32(countAt, KR_TRADESET_MAX_COUNT + 1), KR_TSREAD_COUNT},
      {"stored size 0", with32(sizeAt, 0), KR_TSREAD_RECORD_SIZE},
      {"negative stored size", with32(sizeAt, -50), KR_TSREAD_RECORD_SIZE},
      {"stored size above 64 KiB", with32(sizeAt, 65537), KR_TSREAD_RECORD_SIZE},
      {"count passing the end", with32(countAt, 2), KR_TSREAD_PAST_END},
      {"large count and size", with32(8 + 8 * KR_TS_RATEPARAM, 65536), KR_TSREAD_PAST_END},
      {"one byte short of its head", Bytes(good.begin(), good.end() - 1), KR_TSREAD_PAST_END},
      {"head alone of a file with records", Bytes(good.begin(), good.begin() + 192), KR_TSREAD_PAST_END},
  };
  CKR_TradeSetTable t;
  t.FillDefaults("C:\\q");
  const Bytes before = t.Write();
  for (const auto& c : cases) {
    EXPECT_EQ(t.Read(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
    EXPECT_STRNE(KrTradeSetReadText(c.expected), KrTradeSetReadText(KR_TSREAD_OK)) << c.what;
    ASSERT_EQ(t.Write(), before) << c.what << ": the table changed";
  }
  EXPECT_EQ(t.Read(nullptr, 0), KR_TSREAD_EMPTY);
}

// ---- copy-out and replacement -------------------------------------------------------------------

TEST(TradeSetCopyOut, ReplacesSmallBuffersAndReusesLargeOnes) {
  CKR_TradeSetTable t;
  t.FillDefaults("C:\\q");
  const int size = kSize[KR_TS_SHORTCUT], count = 9, needed = count * size;
  // buffer allocated (-1: null), bytes passed, reused
  const struct {
    int allocated, bytes;
    bool reused;
  } cases[] = {
      {-1, 0, false},
      {-1, -8, false},
      {-1, 100000, false},
      {100, 100, false},
      {needed - 1, needed - 1, false},
      {needed, needed, true},
      {needed + 80, needed + 80, true},
      {needed + 80, -1, false},
  };
  for (const auto& c : cases) {
    char* mine = c.allocated < 0 ? nullptr : new char[c.allocated];
    if (mine) memset(mine, 0xEE, c.allocated);
    void* buffer = mine;
    int got = -5;
    t.CopyOut(KR_TS_SHORTCUT, buffer, got, c.bytes);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(got, count);
    EXPECT_EQ(memcmp(buffer, t.Records(KR_TS_SHORTCUT), needed), 0) << c.allocated << "/" << c.bytes;
    const unsigned char* b = static_cast<const unsigned char*>(buffer);
    if (c.reused) {
      EXPECT_EQ(buffer, mine);
      for (int i = needed; i < c.allocated; ++i) ASSERT_EQ(b[i], 0xEE) << "byte " << i << " past the records";
    } else {
      // A new array of count + 1 records, the last one zero (the sanitizers catch a shorter one).
      for (int i = needed; i < needed + size; ++i) ASSERT_EQ(b[i], 0) << "spare byte " << i;
    }
    delete[] static_cast<char*>(buffer);
  }
  // An array with no records still hands out one zero record to a null buffer.
  ASSERT_TRUE(t.Replace(KR_TS_SHORTCUT, nullptr, 0));
  void* buffer = nullptr;
  int got = -1;
  t.CopyOut(KR_TS_SHORTCUT, buffer, got, 0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(got, 0);
  for (int i = 0; i < size; ++i) ASSERT_EQ(static_cast<char*>(buffer)[i], 0);
  delete[] static_cast<char*>(buffer);
}

TEST(TradeSetReplace, GrowsShrinksAndRefusesBadCounts) {
  Section records = Patterned(KR_TS_SHORTCUT, 20, kSize[KR_TS_SHORTCUT]);
  // count, records given, accepted, new array, slots after
  const struct {
    int count;
    bool records, accepted, fresh;
    int slots;
  } steps[] = {
      {12, true, true, true, 13},   // more than the 9 defaults: a new array with a spare record
      {3, true, true, false, 13},   // fewer: the array is kept
      {0, false, true, false, 13},  // none
      {-1, true, false, false, 13}, {2, false, false, false, 13}, {KR_TRADESET_MAX_COUNT + 1, true, false, false, 13},
      {13, true, true, true, 14},  // more than the current count, though it would fit
  };
  CKR_TradeSetTable t;
  t.FillDefaults("C:\\q");
  int count = t.Count(KR_TS_SHORTCUT);
  for (const auto& s : steps) {
    const char* before = t.Records(KR_TS_SHORTCUT);
    const Bytes otherBefore = Bytes(t.Records(KR_TS_DEFAULTPARAM), t.Records(KR_TS_DEFAULTPARAM) + 880);
    EXPECT_EQ(t.Replace(KR_TS_SHORTCUT, s.records ? records.bytes.data() : nullptr, s.count), s.accepted)
        << "count " << s.count;
    if (s.accepted) count = s.count;
    EXPECT_EQ(t.Count(KR_TS_SHORTCUT), count) << "count " << s.count;
    EXPECT_EQ(t.Slots(KR_TS_SHORTCUT), s.slots) << "count " << s.count;
    EXPECT_EQ(t.Records(KR_TS_SHORTCUT) != before, s.fresh) << "count " << s.count;
    EXPECT_EQ(memcmp(t.Records(KR_TS_SHORTCUT), records.bytes.data(), static_cast<size_t>(count) * 50), 0);
    EXPECT_EQ(Bytes(t.Records(KR_TS_DEFAULTPARAM), t.Records(KR_TS_DEFAULTPARAM) + 880), otherBefore);
    Bytes file = t.Write();
    EXPECT_EQ(Get32(&file[4 + 8 * KR_TS_SHORTCUT]), count) << "the head follows the array";
  }
}

}  // namespace
