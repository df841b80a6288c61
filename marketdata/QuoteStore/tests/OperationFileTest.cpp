// The operation files against the test peer: first reads of each type (versions, download, notice), a
// second window told at once, an offer of the version held, a version the peer publishes; the plate
// workbook downloaded, read with SheetBook on the reader thread and deleted; the hand-out tables; the
// uploads of each type and their settlement, success and failure.
#include <algorithm>

#include "KrPath.h"
#include "QuoteTestKit.h"

namespace {

enum { kPlates = 30000, kBaskets = 30002, kPositions = 30006, kFees = 30010 };

std::string PeerFile(int type, int index, std::string* name = nullptr) {
  char n[64] = {};
  const int size = KR_PeerGetOperationFile(type, index, n, sizeof n, nullptr, 0);
  if (size < 0) return std::string();
  std::string bytes(size_t(size), '\0');
  KR_PeerGetOperationFile(type, index, n, sizeof n, &bytes[0], size);
  if (name) *name = n;
  return bytes;
}

// The peer's file of a type by name ("" when it has none).
std::string PeerFileNamed(int type, const std::string& wanted) {
  for (int i = 0; i < KR_PeerOperationFileCount(type); ++i) {
    std::string name;
    const std::string bytes = PeerFile(type, i, &name);
    if (name == wanted) return bytes;
  }
  return std::string();
}

int32_t IntAt(const std::string& s, size_t at) { return KR_ReadInt32At(s.data(), at); }
int64_t Int64At(const std::string& s, size_t at) {
  int64_t v;
  std::memcpy(&v, s.data() + at, 8);
  return v;
}

// The rows a window gets for a function and group: count and bytes.
struct Got {
  int result = 0, count = -1;
  std::string rows;
  bool null = true;
};
Got Hand(int handle, int funNo, int group, int rowSize, char* reuse = nullptr) {
  Got g;
  __KR_AnsHead_Normal h = AnsHead(funNo);
  char* rows = reuse;
  g.result = KR_RADorivuGetAnsData(handle, reinterpret_cast<char*>(&h), group, rows, g.count);
  g.null = rows == nullptr;
  if (rows && g.count > 0) g.rows.assign(rows, size_t(g.count) * size_t(rowSize));
  delete[] rows;
  return g;
}

class OperationFileTest : public QuoteStoreTest {
 protected:
  void SetUp() override {
    QuoteStoreTest::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    folder_ = KrPathJoin(temp, "kr-opfiles-" + std::to_string(GetCurrentProcessId()));
    CreateDirectoryA(folder_.c_str(), nullptr);
    DeleteFileA(KrPathJoin(folder_, "PFPlate.xls").c_str());
    KR_QuoteStoreTest_SetDataFolder(folder_.c_str());
  }
  void TearDown() override {
    QuoteStoreTest::TearDown();
    KR_QuoteStoreTest_SetDataFolder(nullptr);
  }
  // An option server logged in; its own polls asking nothing until the option generation moves.
  static int Ready() {
    const int h = Linked(KRRADORIVU_OPTION);
    return h > 0 && LogIn(h, KRRADORIVU_OPTION) ? h : -1;
  }
  static int Send(int handle, __KR_ReqHead_Normal& h, const void* b0 = nullptr, const void* b1 = nullptr,
                  const void* b2 = nullptr) {
    return KR_RADorivuSendReqData(handle, reinterpret_cast<char*>(&h), static_cast<char*>(const_cast<void*>(b0)),
                                  static_cast<char*>(const_cast<void*>(b1)), static_cast<char*>(const_cast<void*>(b2)),
                                  nullptr, nullptr);
  }
  // Waits for a notice of the function to the window after the ones it had. The notice, or a zero head.
  static __KR_AnsHead_Normal Notice(CAnswerProbe& w, int funNo, size_t after) {
    __KR_AnsHead_Normal out;
    std::memset(&out, 0, sizeof out);
    PumpUntil(
        [&] {
          for (size_t i = after; i < w.heads.size(); ++i)
            if (w.heads[i].nFunNo == funNo) {
              out = w.heads[i];
              return true;
            }
          return false;
        },
        20000);
    return out;
  }
  // A window's first read of a type, through its download: the notice it gets.
  static __KR_AnsHead_Normal FirstRead(int handle, CAnswerProbe& w, int funNo) {
    const size_t before = w.heads.size();
    __KR_ReqHead_Normal h = Request(funNo, w.GetSafeHwnd(), 3);
    EXPECT_EQ(Send(handle, h), 0);
    return Notice(w, funNo, before);
  }
  static void Window(CAnswerProbe& w, const char* name) {
    ASSERT_TRUE(w.CreateEx(0, nullptr, name, WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  }
  // A window on a logged-in option server that has read one type: the server's handle, or -1.
  static int ReadyReading(CAnswerProbe& w, const char* name, int funNo) {
    if (!w.CreateEx(0, nullptr, name, WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0)) return -1;
    const int h = Ready();
    return h > 0 && FirstRead(h, w, funNo).nFunNo == funNo ? h : -1;
  }
  std::string WorkbookFile() const { return KrPathJoin(folder_, "PFPlate.xls"); }
  std::string folder_;
};

// ---------------------------------------------------------------------------------------------
// Reads
// ---------------------------------------------------------------------------------------------
TEST_F(OperationFileTest, FirstReadsAskTheVersionDownloadTheFileAndTellTheWindow) {
  CAnswerProbe w;
  Window(w, "reader");
  const int h = Ready();
  ASSERT_GT(h, 0);
  const struct {
    int type, funNo, size1;
  } cases[] = {{3, kPositions, 332}, {2, kBaskets, 92}, {4, kFees, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const int asked = KR_PeerMarketRequestCount(3100), fetched = KR_PeerMarketRequestCount(3101);
    const __KR_AnsHead_Normal n = FirstRead(h, w, c.funNo);
    ASSERT_EQ(KR_PeerMarketRequestCount(3100), asked + 1);
    const KR_PeerMarketRequest v = LastMarketRequest(3100);
    EXPECT_EQ(RequestInts(v), std::vector<int>{c.type});
    EXPECT_EQ(v.head.cTag, char(40 + c.type));
    ASSERT_EQ(KR_PeerMarketRequestCount(3101), fetched + 1) << "a version not held is fetched";
    const KR_PeerMarketRequest f = LastMarketRequest(3101);
    EXPECT_EQ(RequestInts(f), std::vector<int>{c.type});
    EXPECT_EQ(f.head.cTag, char(40 + c.type));
    EXPECT_EQ(n.nFunNo, c.funNo);
    EXPECT_EQ(n.nResult, 0);
    EXPECT_EQ(n.nItemGroups, 2);
    EXPECT_EQ(n.nItemCount[0], 1);
    EXPECT_EQ(n.nItemSize[0], 8);
    EXPECT_EQ(n.nItemSize[1], c.size1);
  }
  // The data held, as the peer's files hold it.
  const std::string positions = PeerFile(3, 0);
  const Got records = Hand(h, kPositions, 1, 332), extras = Hand(h, kPositions, 2, 324);
  EXPECT_EQ(records.count, 3);
  EXPECT_EQ(records.rows, positions.substr(104, 3 * 332));
  EXPECT_EQ(extras.count, 2);
  EXPECT_EQ(extras.rows, positions.substr(104 + 3 * 332, 2 * 324));
  const Got fees = Hand(h, kFees, 0, 24);
  EXPECT_EQ(fees.count, 4) << "a fee file of 100 bytes holds four records";
  EXPECT_EQ(fees.rows, PeerFile(4, 0).substr(0, 96));
  const Got version = Hand(h, kBaskets, 0, 8), heads = Hand(h, kBaskets, 1, 92);
  EXPECT_EQ(version.count, 1);
  EXPECT_EQ(Int64At(version.rows, 0), KR_PeerOperationVersion(2));
  ASSERT_EQ(heads.count, 2) << "the basket without the prefix is dropped";
  EXPECT_EQ(heads.rows.substr(0, 92), PeerFileNamed(2, "BKNV001").substr(0, 92));
  EXPECT_EQ(heads.rows.substr(92, 92), PeerFileNamed(2, "BKNV002").substr(0, 92));

  // A second window reading a type held is told at once, under its own pack id, and nothing is asked.
  CAnswerProbe second;
  Window(second, "second");
  const int asked = KR_PeerMarketRequestCount(3100);
  __KR_ReqHead_Normal r = Request(kPositions, second.GetSafeHwnd(), 5);
  ASSERT_EQ(Send(h, r), 0);
  EXPECT_GT(r.nPackId, 0) << "the window's subscription number";
  const __KR_AnsHead_Normal told = Notice(second, kPositions, 0);
  EXPECT_EQ(told.nFunNo, kPositions);
  EXPECT_EQ(told.nPackId, r.nPackId);
  EXPECT_EQ(told.cTag, 5);
  EXPECT_EQ(KR_PeerMarketRequestCount(3100), asked);
}

TEST_F(OperationFileTest, VersionsHeldAreAnnouncedAndNewOnesDownloaded) {
  CAnswerProbe w;
  const int h = ReadyReading(w, "positions", kPositions);
  ASSERT_GT(h, 0);
  ASSERT_EQ(FirstRead(h, w, kFees).nFunNo, kFees);
  // A new option generation asks the versions of every type read; those held are only announced.
  const int fetched = KR_PeerMarketRequestCount(3101), asked = KR_PeerMarketRequestCount(3100);
  size_t before = w.heads.size();
  ASSERT_TRUE(PollUntil(h, 1012, [] { return KR_QuoteStoreTest_FindCode(2, "510050C2701M02300", nullptr) > 0; }));
  ASSERT_TRUE(PollUntil(h, 3100, [&] { return KR_PeerMarketRequestCount(3100) > asked; }));
  EXPECT_EQ(RequestInts(LastMarketRequest(3100)), (std::vector<int>{3, 4}));
  EXPECT_EQ(Notice(w, kFees, before).nItemCount[0], 1);
  EXPECT_EQ(Notice(w, kPositions, before).nItemSize[1], 332);
  EXPECT_EQ(KR_PeerMarketRequestCount(3101), fetched) << "nothing downloaded again";

  // A version the peer publishes comes under the standing request and is downloaded.
  before = w.heads.size();
  ASSERT_EQ(KR_PeerPublishOperationFile(3, 0), 2);
  ASSERT_TRUE(KR_PeerWaitMarketRequests(3101, fetched + 1, 20000));
  ASSERT_EQ(Notice(w, kPositions, before).nFunNo, kPositions);
  const Got records = Hand(h, kPositions, 1, 332);
  EXPECT_EQ(records.count, 4);
  EXPECT_EQ(records.rows, PeerFile(3, 0).substr(104, 4 * 332));

  // A file whose counts reach past its size is refused whole: the rows held stay, the window is told.
  before = w.heads.size();
  ASSERT_EQ(KR_PeerPublishOperationFile(3, 1), 3);
  ASSERT_EQ(Notice(w, kPositions, before).nFunNo, kPositions);
  EXPECT_EQ(Hand(h, kPositions, 1, 332).rows, records.rows);
}

TEST_F(OperationFileTest, AFailedDownloadChangesNothingAndTellsTheWindowWithCountZero) {
  CAnswerProbe w;
  Window(w, "fees");
  const int h = Ready();
  ASSERT_GT(h, 0);
  const KR_PeerMarketScript refused = OnePart(0, 12, 7, "无此文件");
  KR_PeerScriptMarket(3101, &refused);
  const __KR_AnsHead_Normal n = FirstRead(h, w, kFees);
  EXPECT_EQ(n.nFunNo, kFees);
  EXPECT_NE(n.nResult, 0);
  EXPECT_EQ(n.nItemCount[0], 0);
  EXPECT_EQ(Hand(h, kFees, 0, 24).count, 0);
}

// ---------------------------------------------------------------------------------------------
// The plate workbook
// ---------------------------------------------------------------------------------------------
TEST_F(OperationFileTest, ThePlateWorkbookIsReadOnTheReaderThreadAndDeleted) {
  CAnswerProbe w;
  Window(w, "plates");
  const int h = Ready();
  ASSERT_GT(h, 0);
  const __KR_AnsHead_Normal n = FirstRead(h, w, kPlates);
  ASSERT_EQ(n.nFunNo, kPlates);
  EXPECT_EQ(KR_QuoteStoreTest_PlateReads(h), 1);
  EXPECT_EQ(GetFileAttributesA(WorkbookFile().c_str()), INVALID_FILE_ATTRIBUTES) << "deleted after the read";
  EXPECT_TRUE(PumpUntil([] { return KR_QuoteStoreTest_PlateBusy() == 0; }, 20000)) << "the reader ended";

  std::vector<KR_PeerPlateRow> plates(size_t(KR_PeerPlateRows(1, nullptr, 0))), members(size_t(KR_PeerPlateRows(2, nullptr, 0)));
  KR_PeerPlateRows(1, plates.data(), int(plates.size()));
  KR_PeerPlateRows(2, members.data(), int(members.size()));
  ASSERT_GE(plates.size(), 3u);
  EXPECT_EQ(n.nItemGroups, 1);
  EXPECT_EQ(n.nItemCount[0], int(plates.size()));
  EXPECT_EQ(n.nItemCount[1], int(members.size()));
  EXPECT_EQ(n.nItemSize[0], 44);
  EXPECT_EQ(n.nItemSize[1], 104);
  // Texts at field width (zero-filled, no zero of their own when they fill the field).
  auto field = [](const char* text, size_t width) {
    std::string f(width, '\0');
    std::memcpy(&f[0], text, std::min(width, std::strlen(text)));
    return f;
  };
  const Got p = Hand(h, kPlates, 0, 44), m = Hand(h, kPlates, 1, 104);
  ASSERT_EQ(p.count, int(plates.size()));
  ASSERT_EQ(m.count, int(members.size()));
  for (size_t i = 0; i < plates.size(); ++i) {
    EXPECT_EQ(p.rows.substr(i * 44, 8), field(plates[i].cells[0], 8)) << i;
    EXPECT_EQ(p.rows.substr(i * 44 + 12, 32), field(plates[i].cells[1], 32)) << i;
  }
  EXPECT_GT(std::strlen(plates.back().cells[1]), 32u) << "one name is cut";
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string row = m.rows.substr(i * 104, 104);
    EXPECT_EQ(row.substr(60, 8), field(members[i].cells[0], 8)) << i;
    EXPECT_EQ(IntAt(row, 56), std::string(members[i].cells[1]) == "SH" ? 1 : 0) << members[i].cells[1];
    EXPECT_EQ(row.substr(0, 8), field(members[i].cells[2], 8)) << i;
    EXPECT_EQ(row.substr(24, 32), field(members[i].cells[3], 32)) << i;
  }

  // A workbook that cannot be read keeps the rows held and tells nobody.
  const size_t before = w.heads.size();
  ASSERT_EQ(KR_PeerPublishOperationFile(1, 1), 2);
  ASSERT_TRUE(PumpUntil([&] { return KR_QuoteStoreTest_PlateReads(h) == 2; }, 20000));
  ASSERT_TRUE(PumpUntil([] { return KR_GetPostedAnsHeadCount() == 0; }, 20000));
  for (size_t i = before; i < w.heads.size(); ++i) EXPECT_NE(w.heads[i].nFunNo, kPlates);
  EXPECT_NE(GetFileAttributesA(WorkbookFile().c_str()), INVALID_FILE_ATTRIBUTES) << "written to the data folder, kept";
  EXPECT_EQ(Hand(h, kPlates, 0, 44).rows, p.rows);
  EXPECT_EQ(Hand(h, kPlates, 1, 104).rows, m.rows);
}

// ---------------------------------------------------------------------------------------------
// Hand-out
// ---------------------------------------------------------------------------------------------
TEST_F(OperationFileTest, HandOutFollowsTheTablesOfFunctionsAndGroups) {
  CAnswerProbe w;
  Window(w, "hand-out");
  const int h = Ready();
  ASSERT_GT(h, 0);
  // Before any basket file: count 0 and an eight-byte zero version.
  {
    __KR_AnsHead_Normal a = AnsHead(kBaskets);
    char* rows = new char[3];
    int count = -1;
    KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&a), 0, rows, count);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Int64At(std::string(rows, 8), 0), 0);
    delete[] rows;
  }
  ASSERT_EQ(FirstRead(h, w, kBaskets).nFunNo, kBaskets);
  ASSERT_EQ(FirstRead(h, w, kPositions).nFunNo, kPositions);
  ASSERT_EQ(FirstRead(h, w, kFees).nFunNo, kFees);
  const std::string positions = PeerFile(3, 0);
  const struct {
    int funNo, group, rowSize, count;
    std::string rows;  // empty: no rows
  } cases[] = {
      {kPlates, 0, 44, 0, ""},
      {kPlates, 1, 104, 0, ""},
      {kPositions, 1, 332, 3, positions.substr(104, 3 * 332)},
      {kPositions, 2, 324, 2, positions.substr(104 + 3 * 332, 2 * 324)},
      {kFees, 0, 24, 4, PeerFile(4, 0).substr(0, 96)},
      {kFees, 3, 24, 4, PeerFile(4, 0).substr(0, 96)},
      {kBaskets, 1, 92, 2, PeerFileNamed(2, "BKNV001").substr(0, 92) + PeerFileNamed(2, "BKNV002").substr(0, 92)},
  };
  for (const auto& c : cases) {
    const Got g = Hand(h, c.funNo, c.group, c.rowSize, new char[16]);  // the caller's array is replaced
    EXPECT_EQ(g.count, c.count) << c.funNo << "/" << c.group;
    EXPECT_EQ(g.rows, c.rows) << c.funNo << "/" << c.group;
    EXPECT_EQ(g.null, c.rows.empty()) << c.funNo << "/" << c.group;
  }
  // Groups outside the tables: the array freed for the plates and positions, left alone for the baskets.
  for (int fun : {kPlates, kPositions}) {
    const Got g = Hand(h, fun, fun == kPlates ? 2 : 0, 8, new char[8]);
    EXPECT_TRUE(g.null) << fun;
  }
  {
    __KR_AnsHead_Normal a = AnsHead(kBaskets);
    char* mine = new char[8];
    char* rows = mine;
    int count = 77;
    KR_RADorivuGetAnsData(h, reinterpret_cast<char*>(&a), 2, rows, count);
    EXPECT_EQ(rows, mine);
    delete[] rows;
  }

  // Maintained data: basket rows by basket heads, written counts, the caller's buffer kept or replaced.
  const std::string nv1 = PeerFileNamed(2, "BKNV001"), nv2 = PeerFileNamed(2, "BKNV002");
  std::string codes = nv2.substr(0, 92) + std::string(92, '\0') + nv1.substr(0, 92);
  std::memcpy(&codes[92], "NV404", 5);
  *reinterpret_cast<int32_t*>(&codes[2 * 92 + 80]) = 50;  // says 50 extra rows; one is held
  const struct {
    int kind, bufferBytes, count;
    std::string rows;
    int at;  // the count written into the caller's heads
  } baskets[] = {
      {30003, 0, 5, nv2.substr(92, 2 * 84) + nv1.substr(92, 3 * 84), 76},
      {30003, 4096, 5, nv2.substr(92, 2 * 84) + nv1.substr(92, 3 * 84), 76},
      {30004, 0, 1, nv1.substr(92 + 3 * 84, 324), 80},
  };
  for (const auto& b : baskets) {
    std::string heads = codes;
    char* mine = b.bufferBytes ? new char[size_t(b.bufferBytes)] : nullptr;
    char* rows = mine;
    int count = -1;
    EXPECT_EQ(KR_RADorivuGetMaintianData(h, b.kind, rows, count, b.bufferBytes, &heads[0], 3, KR_TICKDATA_ALL), 0);
    EXPECT_EQ(count, b.count) << b.kind;
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(std::string(rows, b.rows.size()), b.rows) << b.kind;
    if (b.bufferBytes) {
      EXPECT_EQ(rows, mine) << "a buffer large enough is used";
    }
    EXPECT_EQ(IntAt(heads, size_t(b.at)), b.kind == 30003 ? 2 : 0);
    EXPECT_EQ(IntAt(heads, 2 * 92 + size_t(b.at)), b.kind == 30003 ? 3 : 1);
    delete[] rows;
  }
  for (int kind : {30006, 30010}) {
    const std::string want = kind == 30006 ? positions.substr(104, 3 * 332) : PeerFile(4, 0).substr(0, 96);
    for (int buffer : {0, 8, 4096}) {
      char* mine = buffer ? new char[size_t(buffer)] : nullptr;
      char* rows = mine;
      int count = -1;
      EXPECT_EQ(KR_RADorivuGetMaintianData(h, kind, rows, count, buffer, nullptr, 0, KR_TICKDATA_ALL), 0);
      EXPECT_EQ(count, kind == 30006 ? 3 : 4);
      ASSERT_NE(rows, nullptr);
      EXPECT_EQ(std::string(rows, want.size()), want);
      // A buffer too small is freed and replaced (its address may come back from the allocator).
      if (buffer >= int(want.size())) {
        EXPECT_EQ(rows, mine) << kind << " a buffer large enough is used";
      }
      delete[] rows;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Uploads
// ---------------------------------------------------------------------------------------------
std::string PositionRecord(int64_t id, int mark) {
  std::string r(332, '\0');
  std::memcpy(&r[0], &id, 8);
  std::memcpy(&r[8], &mark, 4);
  return r;
}

TEST_F(OperationFileTest, PositionUploadsNumberChangeRemoveAndSettle) {
  CAnswerProbe w;
  const int h = ReadyReading(w, "positions", kPositions);
  ASSERT_GT(h, 0);
  const std::string extra(324, 'e');
  auto upload = [&](int fun, std::string& records, int n, const std::string* extras) {
    const size_t before = w.heads.size();
    __KR_ReqHead_Normal r = Request(fun, w.GetSafeHwnd(), 1);
    r.nItemCount[0] = n;
    r.nItemCount[1] = extras ? 1 : 0;
    EXPECT_EQ(Send(h, r, &records[0], extras ? extras->data() : nullptr), 0);
    EXPECT_GT(r.nPackId, 0);
    EXPECT_EQ(r.cTag, char(fun - 30000));
    EXPECT_EQ(r.nItemCount[2], 1) << "one block";
    return Notice(w, fun, before);
  };
  auto ids = [](const std::string& file) {
    std::vector<int64_t> v;
    for (int i = 0; i < IntAt(file, 4); ++i) v.push_back(Int64At(file, 104 + size_t(i) * 332));
    return v;
  };
  // Added positions are numbered after the largest id held (17), in the window's rows and the file sent.
  std::string added = PositionRecord(0, 1) + PositionRecord(0, 2);
  __KR_AnsHead_Normal n = upload(30007, added, 2, &extra);
  EXPECT_EQ(Int64At(added, 0), 18);
  EXPECT_EQ(Int64At(added, 332), 19);
  EXPECT_EQ(n.nResult, 0);
  EXPECT_EQ(n.nItemCount[0], 1);
  std::string file = PeerFile(3, 0);
  EXPECT_EQ(IntAt(file, 0), 104);
  EXPECT_EQ(IntAt(file, 4), 5);
  EXPECT_EQ(IntAt(file, 8), 332);
  EXPECT_EQ(IntAt(file, 12), 1);
  EXPECT_EQ(IntAt(file, 16), 324);
  EXPECT_EQ(ids(file), (std::vector<int64_t>{1, 2, 17, 18, 19}));
  EXPECT_EQ(file.substr(104 + 5 * 332), extra);
  EXPECT_EQ(Hand(h, kPositions, 1, 332).count, 5);
  EXPECT_EQ(KR_PeerOperationVersion(3), 2);

  // A change by id; an id not held changes nothing.
  std::string changed = PositionRecord(18, 99) + PositionRecord(404, 5);
  ASSERT_EQ(upload(30008, changed, 2, nullptr).nResult, 0);
  file = PeerFile(3, 0);
  EXPECT_EQ(ids(file), (std::vector<int64_t>{1, 2, 17, 18, 19}));
  EXPECT_EQ(IntAt(file, 104 + 3 * 332 + 8), 99);
  EXPECT_EQ(IntAt(file, 12), 0) << "the extra rows are the ones given";

  // Removal by id, the others in their order.
  std::string removed = PositionRecord(2, 0) + PositionRecord(404, 0);
  ASSERT_EQ(upload(30009, removed, 2, nullptr).nResult, 0);
  EXPECT_EQ(ids(PeerFile(3, 0)), (std::vector<int64_t>{1, 17, 18, 19}));

  // A failure brings back the positions held before the upload, and the window hears why.
  const Got held = Hand(h, kPositions, 1, 332);
  KR_PeerFailOperationUploads(5);
  std::string more = PositionRecord(0, 7);
  n = upload(30007, more, 1, nullptr);
  EXPECT_EQ(n.nResult, -1);
  EXPECT_STREQ(n.szResult, "更新头寸失败");
  EXPECT_EQ(n.nItemCount[0], 0);
  EXPECT_EQ(Hand(h, kPositions, 1, 332).rows, held.rows);
  KR_PeerFailOperationUploads(0);

  // A file larger than a block goes out in full blocks: 104 + 332 x 100 = 33304 bytes, two blocks.
  std::string many;
  for (int i = 0; i < 96; ++i) many += PositionRecord(0, i);
  {
    const size_t before = w.heads.size();
    __KR_ReqHead_Normal r = Request(30007, w.GetSafeHwnd(), 1);
    r.nItemCount[0] = 96;
    ASSERT_EQ(Send(h, r, &many[0]), 0);
    EXPECT_EQ(r.nItemCount[2], 2);
    ASSERT_EQ(Notice(w, 30007, before).nResult, 0);
    const KR_PeerMarketRequest sent = LastMarketRequest(3102);
    EXPECT_EQ(sent.head.nItemCount[2], 2);
    EXPECT_EQ(IntAt(std::string(sent.body, 12 + 62), 12 + 54), 33304);
    EXPECT_EQ(IntAt(std::string(sent.body, 12 + 62), 12 + 58), 2);
    EXPECT_EQ(PeerFile(3, 0).size(), 33304u);
  }
}

TEST_F(OperationFileTest, APositionUploadThatCannotBeSentIsRolledBackAtOnce) {
  CAnswerProbe w;
  const int h = ReadyReading(w, "positions", kPositions);
  ASSERT_GT(h, 0);
  const Got held = Hand(h, kPositions, 1, 332);
  // The link comes back after a failure: the option login drops until the next login answer.
  ASSERT_EQ(KR_QuoteStoreTest_LinkStatus(h, 1, 5), 0);
  ASSERT_TRUE(PumpUntil(
      [] {
        KR_QuoteWordsView v;
        KR_QuoteStoreTest_GetWords(&v);
        return v.optionLoginDone == 0;
      },
      20000));
  const int sent = KR_PeerMarketRequestCount(3102);
  std::string added = PositionRecord(0, 1);
  __KR_ReqHead_Normal r = Request(30007, w.GetSafeHwnd(), 1);
  r.nItemCount[0] = 1;
  ASSERT_EQ(Send(h, r, &added[0]), 0);
  EXPECT_LE(r.nPackId, 0) << "the send's result";
  EXPECT_EQ(KR_PeerMarketRequestCount(3102), sent);
  EXPECT_EQ(Hand(h, kPositions, 1, 332).rows, held.rows);
}

std::string BasketHead(const char* code, int members, int extras) {
  std::string b(92, '\0');
  std::memcpy(&b[0], code, std::strlen(code));
  std::memcpy(&b[76], &members, 4);
  std::memcpy(&b[80], &extras, 4);
  return b;
}

TEST_F(OperationFileTest, BasketUploadsSendTheNewSetAndRemoveTheRest) {
  CAnswerProbe w;
  const int h = ReadyReading(w, "baskets", kBaskets);
  ASSERT_GT(h, 0);
  auto upload = [&](const std::string& heads, int n, const std::string& members, const std::string& extras) {
    const size_t before = w.heads.size();
    __KR_ReqHead_Normal r = Request(30005, w.GetSafeHwnd(), 1);
    r.nItemCount[0] = n;
    EXPECT_EQ(Send(h, r, heads.data(), members.data(), extras.data()), 0);
    if (r.nPackId <= 0) return AnsHead(0);
    EXPECT_EQ(r.cTag, 42);
    return Notice(w, 30005, before);
  };
  // Held: NV001 and NV002. Sent: NV001 and NV009, NV002 to be removed.
  const std::string heads = BasketHead("NV001", 1, 0) + BasketHead("NV009", 2, 1);
  const std::string members(3 * 84, 'm'), extras(324, 'x');
  const int version = int(KR_PeerOperationVersion(2));
  __KR_AnsHead_Normal n = upload(heads, 2, members, extras);
  EXPECT_EQ(n.nResult, 0);
  EXPECT_EQ(n.nItemCount[0], 1);
  EXPECT_EQ(n.nItemSize[0], 8);
  const KR_PeerMarketRequest sent = LastMarketRequest(3102);
  ASSERT_EQ(sent.head.nItemCount[1], 3);
  const std::string body(sent.body, 12 + 3 * 62);
  const struct {
    int flag;
    const char* name;
    int size, blocks;
  } descs[] = {{16, "BKNV001", 92 + 84, 1}, {16, "BKNV009", 92 + 2 * 84 + 324, 1}, {4, "BKNV002", 2, 1}};
  for (int i = 0; i < 3; ++i) {
    const size_t at = 12 + size_t(i) * 62;
    EXPECT_EQ(IntAt(body, at), descs[i].flag) << i;
    EXPECT_STREQ(body.c_str() + at + 4, descs[i].name) << i;
    EXPECT_EQ(IntAt(body, at + 54), descs[i].size) << i;
    EXPECT_EQ(IntAt(body, at + 58), descs[i].blocks) << i;
  }
  EXPECT_EQ(PeerFileNamed(2, "BKNV002"), "") << "removed at the center";
  EXPECT_EQ(PeerFileNamed(2, "BKNV009").substr(92 + 2 * 84), extras);
  EXPECT_EQ(PeerFileNamed(2, "BKNV009").substr(92, 2 * 84), members.substr(84));
  const Got held = Hand(h, kBaskets, 1, 92);
  EXPECT_EQ(held.rows, heads);
  EXPECT_EQ(Int64At(Hand(h, kBaskets, 0, 8).rows, 0), version + 1);

  // A code too long for the name field fails the whole upload, nothing sent.
  const int count = KR_PeerMarketRequestCount(3102);
  const std::string tooLong = BasketHead("NV0123456789012345678901234567890123456789012345678", 0, 0);
  upload(heads.substr(0, 92) + tooLong, 2, members, extras);
  EXPECT_EQ(KR_PeerMarketRequestCount(3102), count);

  // A failure keeps the baskets held.
  KR_PeerFailOperationUploads(3);
  n = upload(BasketHead("NV777", 0, 0), 1, "", "");
  EXPECT_EQ(n.nResult, -1);
  EXPECT_STREQ(n.szResult, "更新篮子失败");
  EXPECT_EQ(n.nItemCount[0], 0);
  EXPECT_EQ(Hand(h, kBaskets, 1, 92).rows, heads);
  KR_PeerFailOperationUploads(0);

  // Nothing given while baskets are held removes them all.
  n = upload("", 0, "", "");
  EXPECT_EQ(n.nResult, 0);
  EXPECT_EQ(Hand(h, kBaskets, 1, 92).count, 0);
  EXPECT_EQ(PeerFileNamed(2, "BKNV001"), "");
}

// Two uploads in flight, the first stored at the center and the second refused: each answer settles its
// own request, the window hears of the refusal and the client ends holding what the center holds.
TEST_F(OperationFileTest, TwoUploadsInFlightSettleEachByItsOwnAnswer) {
  CAnswerProbe w;
  const int h = ReadyReading(w, "two uploads", kPositions);
  ASSERT_GT(h, 0);
  ASSERT_EQ(FirstRead(h, w, kBaskets).nFunNo, kBaskets);
  struct Case {
    const char* what;
    int fun;
    std::string first, second;
    int n1, n2;
    const char* refused;
  };
  const Case cases[] = {
      {"positions", 30007, PositionRecord(0, 1), PositionRecord(0, 2) + PositionRecord(0, 3), 1, 2, "更新头寸失败"},
      {"baskets", 30005, BasketHead("NV001", 0, 0), BasketHead("NV002", 0, 0) + BasketHead("NV003", 0, 0), 1, 2,
       "更新篮子失败"},
  };
  // What the center holds of positions, as the rows a window is handed.
  auto centerPositions = [] {
    const std::string file = PeerFile(3, 0);
    return file.substr(104, size_t(IntAt(file, 4)) * 332);
  };
  for (Case c : cases) {
    const int rowFun = c.fun == 30007 ? kPositions : kBaskets, rowSize = c.fun == 30007 ? 332 : 92;
    const size_t positionsBefore = centerPositions().size();
    const size_t before = w.heads.size();
    const int sent = KR_PeerMarketRequestCount(3102);
    KR_PeerHoldMarket(3102, 1);
    __KR_ReqHead_Normal r1 = Request(c.fun, w.GetSafeHwnd(), 1), r2 = Request(c.fun, w.GetSafeHwnd(), 1);
    r1.nItemCount[0] = c.n1;
    r2.nItemCount[0] = c.n2;
    ASSERT_EQ(Send(h, r1, &c.first[0]), 0) << c.what;
    ASSERT_EQ(Send(h, r2, &c.second[0]), 0) << c.what;
    ASSERT_GT(r1.nPackId, 0);
    ASSERT_NE(r1.nPackId, r2.nPackId);
    ASSERT_TRUE(PumpUntil([&] { return KR_PeerMarketRequestCount(3102) == sent + 2; }, 20000)) << c.what;
    KR_PeerFailOperationUploadsAfter(1, 5);
    KR_PeerHoldMarket(3102, 0);
    EXPECT_EQ(KR_PeerReleaseMarket(3102), 2);
    std::vector<__KR_AnsHead_Normal> told;
    ASSERT_TRUE(PumpUntil(
        [&] {
          told.clear();
          for (size_t i = before; i < w.heads.size(); ++i)
            if (w.heads[i].nFunNo == c.fun) told.push_back(w.heads[i]);
          return told.size() == 2;
        },
        20000))
        << c.what;
    KR_PeerFailOperationUploads(0);
    EXPECT_EQ(told[0].nResult, 0) << c.what;
    EXPECT_EQ(told[1].nResult, -1) << c.what;
    EXPECT_STREQ(told[1].szResult, c.refused) << c.what;
    if (c.fun == 30007) {
      const std::string center = centerPositions();
      EXPECT_EQ(center.size(), positionsBefore + size_t(c.n1) * rowSize) << "the first stored, the second not";
      EXPECT_EQ(Hand(h, rowFun, 1, rowSize).rows, center) << "the client holds the center's copy";
    } else {
      EXPECT_NE(PeerFileNamed(2, "BKNV001"), "") << "the first stored";
      EXPECT_EQ(PeerFileNamed(2, "BKNV002"), "") << "the second not";
      EXPECT_EQ(Hand(h, rowFun, 1, rowSize).rows, c.first) << "the client holds the center's set";
    }
  }
}

TEST_F(OperationFileTest, FeeAndPlateUploadsSettleWithTheCenter) {
  CAnswerProbe w;
  const int h = ReadyReading(w, "fees", kFees);
  ASSERT_GT(h, 0);
  const std::string before = Hand(h, kFees, 0, 24).rows;
  auto upload = [&](int fun, const std::string& bytes, int n) {
    const size_t seen = w.heads.size();
    __KR_ReqHead_Normal r = Request(fun, w.GetSafeHwnd(), 1);
    r.nItemCount[0] = n;
    EXPECT_EQ(Send(h, r, bytes.empty() ? nullptr : bytes.data()), 0);
    if (r.nPackId <= 0) return AnsHead(0);
    return Notice(w, fun, seen);
  };
  // Fees: what the center acknowledged stays; a failure brings the saved fees back.
  const std::string fees(3 * 24, 'f');
  __KR_AnsHead_Normal n = upload(30011, fees, 3);
  EXPECT_EQ(n.nResult, 0);
  EXPECT_EQ(n.nItemCount[0], 0);
  EXPECT_EQ(PeerFileNamed(4, "CSFEE"), fees);
  EXPECT_EQ(Hand(h, kFees, 0, 24).rows, fees);
  KR_PeerFailOperationUploads(2);
  n = upload(30011, std::string(24, 'g'), 1);
  EXPECT_EQ(n.nResult, -1);
  EXPECT_STREQ(n.szResult, "更新费用失败");
  EXPECT_EQ(Hand(h, kFees, 0, 24).rows, fees);
  KR_PeerFailOperationUploads(0);

  // The plate workbook: sent as "PFPlate"; nothing for 0 bytes.
  n = upload(30001, "workbook bytes", 14);
  EXPECT_EQ(n.nResult, 0);
  EXPECT_EQ(n.nItemCount[0], 0);
  EXPECT_EQ(PeerFileNamed(1, "PFPlate"), "workbook bytes");
  EXPECT_EQ(LastMarketRequest(3102).head.cTag, 41);
  KR_PeerFailOperationUploads(4);
  n = upload(30001, "other bytes", 11);
  EXPECT_EQ(n.nResult, -1);
  EXPECT_STREQ(n.szResult, "更新板块失败");
  EXPECT_EQ(PeerFileNamed(1, "PFPlate"), "workbook bytes");
  KR_PeerFailOperationUploads(0);
  const int count = KR_PeerMarketRequestCount(3102);
  upload(30001, "", 0);
  upload(30001, "abc", 0);
  EXPECT_EQ(KR_PeerMarketRequestCount(3102), count);
}

}  // namespace
