// The market-data center's operation files: per type a version and its files, served to the versions
// request (3100, kept as a standing request and answered again when a test publishes a new version), the
// file request (3101: descriptors and blocks, several files for the baskets) and the store request (3102:
// each file sent kept with its contents, a basket removed on a removal descriptor, the version raised).
//
// Type 1 is a plate workbook written with SheetBook from the peer's plates (one per option underlying and
// one whose name is longer than the client's field), type 2 one file per basket (and one whose code lacks
// the "NV" prefix), type 3 a position file, type 4 a fee file of 100 bytes.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "KrHeads.h"
#include "KrPeerMarket.h"
#include "PeerCore.h"
#include "PeerInternal.h"
#include "SheetBook.h"

namespace {

struct PeerFile {
  std::string name;
  std::vector<char> bytes;
};

// A versions request remembered with its connection and pack id, so that a later publish can
// answer it under the same pack id.
struct FileStanding {
  __int64 connId, packId;
  std::vector<int32_t> types;
};

// The operation files and all that tests set on them, guarded by mx. The first request fills it
// through BuildLocked; afterwards Store and KR_PeerPublishOperationFile change files and versions,
// and SendVersions and SendFiles read them. The arrays are indexed by type, 1 to 4, with slot 0
// left unused.
struct FileState {
  std::mutex mx;
  bool built = false;
  int64_t versions[5] = {0, 0, 0, 0, 0};
  std::vector<PeerFile> files[5];
  std::vector<FileStanding> standing;
  // 0 stores uploads normally; another value is the result given to refused ones.
  int uploadFailure = 0;
  int storedBeforeFailure = 0;  // uploads still stored before uploadFailure holds
  std::vector<KR_PeerPlateRow> plates, members;
};

FileState& S() {
  static FileState* s = new FileState();
  return *s;
}

// These writers check no bounds: the caller sizes the buffer first. memcpy lets the values lie at
// offsets that are not aligned, as in rows of 332 bytes.
void PutInt(std::vector<char>& v, size_t at, int32_t x) { std::memcpy(v.data() + at, &x, 4); }
void PutInt64(std::vector<char>& v, size_t at, int64_t x) { std::memcpy(v.data() + at, &x, 8); }
// Writes at most width - 1 bytes and no terminator, so it relies on the buffer being zero-filled.
void PutText(std::vector<char>& v, size_t at, size_t width, const std::string& t) {
  std::memcpy(v.data() + at, t.data(), std::min(width - 1, t.size()));
}

// Code page 936 is GBK. The first call measures and the second converts; if measuring fails, n is
// 0 and the result is empty. The cast fits because wchar_t is 16 bits wide on Windows.
std::u16string Wide(const std::string& gbk) {
  if (gbk.empty()) return std::u16string();
  const int n = MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), nullptr, 0);
  std::u16string out(size_t(std::max(n, 0)), u'\0');
  if (n > 0) MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), reinterpret_cast<LPWSTR>(&out[0]), n);
  return out;
}

// Cells not given stay empty, and longer texts are cut to leave a terminator. The list must not
// have more entries than the row has cells.
KR_PeerPlateRow Row(std::initializer_list<std::string> cells) {
  KR_PeerPlateRow r;
  std::memset(&r, 0, sizeof r);
  int c = 0;
  for (const std::string& t : cells) {
    std::memcpy(r.cells[c], t.data(), std::min(t.size(), sizeof r.cells[c] - 1));
    ++c;
  }
  return r;
}

// The plates of the model: one per underlying with its first two call options and the underlying itself,
// and a plate whose name is longer than 32 bytes.
void BuildPlates(KR_PeerCore& c, FileState& s) {
  s.plates.clear();
  s.members.clear();
  // The broker's lock is taken while the caller holds the file state's lock, so the reverse order
  // must not be used elsewhere.
  std::lock_guard<std::mutex> lock(c.broker.mx);
  const CKR_PeerMarket& m = c.broker.market;
  std::vector<std::string> unders;
  // Keeps the order in which underlyings first appear among the options, which also sets the order
  // of the plates.
  for (const PeerInstrument* o : m.Options())
    if (std::find(unders.begin(), unders.end(), o->underlying) == unders.end()) unders.push_back(o->underlying);
  int n = 0;
  for (const std::string& u : unders) {
    const PeerInstrument* fund = m.Find(u);
    const std::string plate = "PL" + u;  // fills the 8-byte field
    // An underlying the market does not hold is named by its code.
    s.plates.push_back(Row({plate, (fund ? fund->name : u) + "期权板块"}));
    s.members.push_back(Row({plate, "SH", u, fund ? fund->name : u}));
    int taken = 0;
    for (const PeerInstrument* o : m.Options()) {
      // callPut '0' marks a call; once two are taken the remaining options of this underlying are
      // skipped.
      if (o->underlying != u || o->callPut != '0' || taken == 2) continue;
      // The market text of the options alternates by plate: SH for the first underlying, SZ for
      // the second, and so on.
      s.members.push_back(Row({plate, n % 2 ? "SZ" : "SH", o->code, o->name}));
      ++taken;
    }
    ++n;
  }
  s.plates.push_back(Row({"PLLONG", "一个名称很长很长很长的测试板块名称用来截断"}));
  s.members.push_back(Row({"PLLONG", "SZ", "000001", "平安银行"}));
  // A member whose market is neither SH nor SZ, the two used for all other members.
  s.members.push_back(Row({"PLLONG", "HK", "00700", "其他市场"}));
}

// Sheet1 gets the plates and Sheet2 their members. Both have a heading in row 0, so record r lands
// in row r + 1. The records hold GBK and go through Wide, while the headings are UTF-16 already.
std::vector<char> Workbook(const FileState& s) {
  CKR_SheetBookWriter w;
  const int s1 = w.AddSheet(u"Sheet1"), s2 = w.AddSheet(u"Sheet2");
  w.SetText(s1, 0, 0, u"板块代码");
  w.SetText(s1, 0, 1, u"板块名称");
  for (size_t r = 0; r < s.plates.size(); ++r)
    for (int c = 0; c < 2; ++c) w.SetText(s1, int(r) + 1, c, Wide(s.plates[r].cells[c]));
  const char16_t* titles[4] = {u"板块代码", u"市场", u"证券代码", u"证券名称"};
  for (int c = 0; c < 4; ++c) w.SetText(s2, 0, c, titles[c]);
  for (size_t r = 0; r < s.members.size(); ++r)
    for (int c = 0; c < 4; ++c) w.SetText(s2, int(r) + 1, c, Wide(s.members[r].cells[c]));
  std::vector<uint8_t> file;
  w.Save(file);
  return std::vector<char>(file.begin(), file.end());
}

// Layout: a head of 92 bytes, member rows of 84, then extra rows of 324. NV001 with 3 members and
// 1 extra takes 92 + 252 + 324 = 668 bytes.
std::vector<char> Basket(const std::string& code, int members, int extras, int revision) {
  std::vector<char> f(92 + size_t(members) * 84 + size_t(extras) * 324, 0);
  PutText(f, 0, 76, code);
  PutInt(f, 76, members);
  PutInt(f, 80, extras);
  // The number opening each member row shows the revision: revision 2 starts at 2001. The extra
  // rows do not change with it.
  for (int i = 0; i < members; ++i) PutInt(f, 92 + size_t(i) * 84, 1000 * revision + i + 1);
  for (int i = 0; i < extras; ++i) PutInt(f, 92 + size_t(members) * 84 + size_t(i) * 324, 2000 + i);
  return f;
}

// The head states its own size, then the count and row size of both row kinds. Revision 0 has 3
// positions and 2 extras: 104 + 996 + 648 = 1748 bytes.
std::vector<char> Positions(int count, int extras, int revision) {
  std::vector<char> f(104 + size_t(count) * 332 + size_t(extras) * 324, 0);
  PutInt(f, 0, 104);
  PutInt(f, 4, count);
  PutInt(f, 8, 332);
  PutInt(f, 12, extras);
  PutInt(f, 16, 324);
  for (int i = 0; i < count; ++i) {
    // Ids count up from 1 except for the last row, so three rows carry 1, 2 and 17.
    PutInt64(f, 104 + size_t(i) * 332, i == count - 1 ? 17 : i + 1);  // the largest id is 17
    PutInt(f, 104 + size_t(i) * 332 + 8, 100 * revision + i);
  }
  for (int i = 0; i < extras; ++i) PutInt(f, 104 + size_t(count) * 332 + size_t(i) * 324, 3000 + i);
  return f;
}

std::vector<char> Fees(int revision) {
  std::vector<char> f(100, 0);  // four records and four bytes over
  // Revision 1 numbers its four records 11 to 14, each at a multiple of 24 bytes.
  for (int i = 0; i < 4; ++i) PutInt(f, size_t(i) * 24, 10 * revision + i + 1);
  return f;
}

// The files of a type at a revision; shape 1 gives a broken file (a workbook that is no workbook, a
// basket or position file whose counts reach past its size).
void Make(FileState& s, int type, int revision, int shape) {
  std::vector<PeerFile>& files = s.files[type];
  // The type's whole list is replaced, so files a client stored earlier are gone after a publish.
  files.clear();
  switch (type) {
    case 1:
      files.push_back({"PFPlate", shape == 1 ? std::vector<char>(600, 'x') : Workbook(s)});
      break;
    case 2: {
      std::vector<char> b1 = Basket("NV001", 3, 1, revision), b2 = Basket("NV002", 2, 0, revision);
      // Only the second basket is broken: it claims 40 members, which would need 3452 bytes, but
      // has 260. The other two stay whole.
      if (shape == 1) PutInt(b2, 76, 40);
      files.push_back({"BKNV001", b1});
      files.push_back({"BKNV002", b2});
      files.push_back({"BKXX003", Basket("XX003", 1, 0, revision)});
      break;
    }
    case 3: {
      // Each revision adds a position: 3 at revision 0, 4 at revision 1. The broken shape
      // overwrites only the count in the head.
      std::vector<char> p = Positions(3 + revision, 2, revision);
      if (shape == 1) PutInt(p, 4, 1000);
      files.push_back({"SAPOSIT", p});
      break;
    }
    // The fee file has no broken shape, so shape is ignored.
    case 4:
      files.push_back({"CSFEE", Fees(revision)});
      break;
    default:
      break;
  }
}

// Needs s.mx held and does its work once until the next reset.
void BuildLocked(KR_PeerCore& c, FileState& s) {
  if (s.built) return;
  s.built = true;
  BuildPlates(c, s);
  for (int t = 1; t <= 4; ++t) {
    // Version 1 goes with revision 0; KR_PeerPublishOperationFile keeps this distance of one.
    s.versions[t] = 1;
    Make(s, t, 0, 0);
  }
}

// One row per type asked for, in the order of the request, duplicates included. An unknown type is
// answered with version 0. The caller holds s.mx.
void SendVersions(__int64 connId, __int64 packId, const FileState& s, const std::vector<int32_t>& types) {
  std::vector<KRMD_struFileInfo> rows;
  for (int32_t t : types) {
    KRMD_struFileInfo r;
    r.nFileType = t;
    r.iVersion = t >= 1 && t <= 4 ? s.versions[t] : 0;
    rows.push_back(r);
  }
  KR_PeerSendMarketRows(connId, packId, 3100, rows.data(), int(rows.size()), sizeof(KRMD_struFileInfo));
}

// Sends three groups: the type with its version, one descriptor per file, and the blocks of all
// files. An unknown type still gets an answer, with version 0 and the last two groups empty.
void SendFiles(__int64 connId, __int64 packId, const FileState& s, int type) {
  KRMD_struFileInfo info;
  info.nFileType = type;
  info.iVersion = type >= 1 && type <= 4 ? s.versions[type] : 0;
  std::vector<char> names, blocks;
  int files = 0, blockCount = 0;
  if (type >= 1 && type <= 4) {
    for (const PeerFile& f : s.files[type]) {
      KRMD_struFileName n;
      std::memset(&n, 0, sizeof n);
      std::memcpy(n.szFileName, f.name.data(), std::min(f.name.size(), sizeof n.szFileName - 1));
      n.nFileSize = int32_t(f.bytes.size());
      // Rounds up: 32768 bytes make one block, 32769 make two, and an empty file has none.
      n.nBlockCount = int32_t((f.bytes.size() + 32767) / 32768);
      names.insert(names.end(), reinterpret_cast<char*>(&n), reinterpret_cast<char*>(&n) + sizeof n);
      for (size_t at = 0; at < f.bytes.size(); at += 32768) {
        // Each block row has the full size, with its used length in the first 4 bytes and zeros
        // after the data. A file of 40000 bytes gives blocks of 32768 and 7232.
        std::vector<char> b(sizeof(KRMD_struFileBlock), 0);
        const size_t len = std::min<size_t>(32768, f.bytes.size() - at);
        PutInt(b, 0, int32_t(len));
        std::memcpy(b.data() + 4, f.bytes.data() + at, len);
        // Blocks carry no file name, so they must follow the order of the descriptors; a reader
        // splits them by each nBlockCount.
        blocks.insert(blocks.end(), b.begin(), b.end());
        ++blockCount;
      }
      ++files;
    }
  }
  std::vector<char> body(reinterpret_cast<char*>(&info), reinterpret_cast<char*>(&info) + sizeof info);
  body.insert(body.end(), names.begin(), names.end());
  body.insert(body.end(), blocks.begin(), blocks.end());
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = 3101;
  head.nItemGroups = 3;
  head.nItemCount[0] = 1;
  head.nItemSize[0] = sizeof(KRMD_struFileInfo);
  head.nItemCount[1] = files;
  head.nItemSize[1] = sizeof(KRMD_struFileName);
  head.nItemCount[2] = blockCount;
  head.nItemSize[2] = sizeof(KRMD_struFileBlock);
  KR_PeerSendMarket(connId, packId, head, body.data());
}

// The request's rows of group g: their start within the frame and their count (0 when they do not fit).
const char* GroupRows(const KR_struMarketFrameHead& req, const char* frame, int len, int g, int size, int& count) {
  count = 0;
  // The row size must match exactly, and g is limited to the first five entries of the head's
  // arrays.
  if (g >= req.nItemGroups || g >= 5 || req.nItemSize[g] != size) return nullptr;
  int64_t at = sizeof req;
  // Groups lie one after another, so a group starts after the bytes of those before it. Negative
  // counts and sizes count as 0, and the sum is 64-bit so that large values do not wrap.
  for (int i = 0; i < g; ++i) at += int64_t(std::max(req.nItemCount[i], 0)) * std::max(req.nItemSize[i], 0);
  const int64_t n = std::max(req.nItemCount[g], 0);
  // All or nothing: a group that runs past the frame yields no rows at all.
  if (at + n * size > len) return nullptr;
  count = int(n);
  return frame + at;
}

void Store(__int64 connId, __int64 packId, FileState& s, const KR_struMarketFrameHead& req, const char* frame,
           int len) {
  int n0 = 0, n1 = 0, n2 = 0;
  const char* info = GroupRows(req, frame, len, 0, sizeof(KRMD_struFileInfo), n0);
  // A group that does not fit leaves its pointer null and its count 0, so the loops below never
  // read through it.
  const char* descs = GroupRows(req, frame, len, 1, sizeof(KRMD_struFileReq), n1);
  const char* blocks = GroupRows(req, frame, len, 2, sizeof(KRMD_struFileBlock), n2);
  KRMD_struFileVersion v;
  std::memset(&v, 0, sizeof v);
  // Without a readable info row the type becomes 0, which the next test refuses with result 2.
  const int type = info && n0 > 0 ? KR_ReadInt32At(info, 0) : 0;
  if (type < 1 || type > 4) {
    v.nResult = 2;
  } else if (s.uploadFailure && s.storedBeforeFailure <= 0) {
    // A refused upload leaves files and version as they were and reports the current version.
    v.nResult = s.uploadFailure;
    v.iNewVersion = s.versions[type];
  } else {
    // Counts down only while a failure is set: with storedBeforeFailure at 2, two uploads are
    // stored and the third is refused.
    if (s.uploadFailure) --s.storedBeforeFailure;
    // Runs on across the descriptors, since the blocks of all files form one sequence.
    int next = 0;
    for (int d = 0; d < n1; ++d) {
      KRMD_struFileReq r;
      std::memcpy(&r, descs + size_t(d) * sizeof r, sizeof r);
      const std::string name(r.szFileName, strnlen(r.szFileName, sizeof r.szFileName));
      std::vector<char> bytes;
      for (int b = 0; b < r.nBlockCount && next < n2; ++b, ++next) {
        const char* row = blocks + size_t(next) * sizeof(KRMD_struFileBlock);
        // The stated length is clamped to the block's data area, so the copy cannot leave its row.
        const int32_t l = std::min(std::max(KR_ReadInt32At(row, 0), 0), 32768);
        bytes.insert(bytes.end(), row + 4, row + 4 + l);
      }
      // Cuts the padding of the last block to the declared size but never lengthens the file; a
      // negative size gives an empty one.
      bytes.resize(std::min(bytes.size(), size_t(std::max(r.nFileSize, 0))));
      std::vector<PeerFile>& files = s.files[type];
      auto same = std::find_if(files.begin(), files.end(), [&](const PeerFile& f) { return f.name == name; });
      // Types other than 2 hold one file, so a descriptor replaces whatever is there under any
      // name. Clearing invalidates same, which is why it is set again before the tests below.
      if (type != 2) files.clear(), same = files.end();
      if (r.nFileFlag == 4) {
        // Removing a name that is not present is no error.
        if (same != files.end()) files.erase(same);
      } else if (same != files.end()) {
        same->bytes = bytes;
      } else {
        files.push_back({name, bytes});
      }
    }
    // The version rises once per accepted request, however many descriptors it has. Standing
    // version requests are not answered from here.
    v.iNewVersion = ++s.versions[type];
  }
  KR_PeerSendMarketRows(connId, packId, 3102, &v, 1, sizeof v);
}

}  // namespace

bool PeerServeMarketFiles(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len) {
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  if (req.nFunNo < 3100 || req.nFunNo > 3102) return false;
  FileState& s = S();
  // Held until the answer is sent, so versions and files in one answer belong together. The
  // helpers called below rely on it and do not lock s.mx themselves.
  std::lock_guard<std::mutex> lock(s.mx);
  BuildLocked(c, s);
  int n = 0;
  // Versions and file requests list their types as 4-byte rows. Store reads its own groups from
  // the frame instead of using this list.
  const char* ints = GroupRows(req, frame, len, 0, 4, n);
  std::vector<int32_t> types;
  for (int i = 0; i < n; ++i) types.push_back(KR_ReadInt32At(ints, size_t(i) * 4));
  switch (req.nFunNo) {
    case 3100:
      // Each request adds an entry, so a client that asked twice is answered twice on a publish.
      s.standing.push_back({connId, packId, types});
      SendVersions(connId, packId, s, types);
      break;
    case 3101:
      // Only the first type is served; with none, type 0 leads to the empty answer.
      SendFiles(connId, packId, s, types.empty() ? 0 : types[0]);
      break;
    default:
      Store(connId, packId, s, req, frame, len);
      break;
  }
  return true;
}

void PeerResetOperationFiles() {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  // The next request rebuilds everything and sets the versions back to 1. The standing requests go
  // too, so clients must ask again to hear of a publish.
  s.built = false;
  s.standing.clear();
  s.uploadFailure = 0;
  s.storedBeforeFailure = 0;
  s.plates.clear();
  s.members.clear();
  for (auto& f : s.files) f.clear();
}

long long KR_PeerPublishOperationFile(int type, int shape) {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  // Nothing can be published before a request has built the files, either at the start or after a
  // reset.
  if (type < 1 || type > 4 || !s.built) return -1;
  const int64_t version = ++s.versions[type];
  // The new version 2 is made at revision 1, in line with BuildLocked.
  Make(s, type, int(version - 1), shape);
  const std::vector<__int64> clients = KR_PeerClients();
  for (const FileStanding& st : s.standing) {
    if (std::find(st.types.begin(), st.types.end(), type) == st.types.end()) continue;
    // Entries of closed connections stay in the list and are passed over here. The others get the
    // versions of all types they asked for, not just the new one.
    if (std::find(clients.begin(), clients.end(), st.connId) == clients.end()) continue;
    SendVersions(st.connId, st.packId, s, st.types);
  }
  return version;
}

long long KR_PeerOperationVersion(int type) {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  return type >= 1 && type <= 4 && s.built ? s.versions[type] : 0;
}

void KR_PeerFailOperationUploads(int result) {
  KR_PeerFailOperationUploadsAfter(0, result);
}

// stored is the number of uploads still accepted before result is returned. A result of 0 switches
// the failure off and clears the count.
void KR_PeerFailOperationUploadsAfter(int stored, int result) {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  s.uploadFailure = result;
  s.storedBeforeFailure = result ? std::max(stored, 0) : 0;
}

int KR_PeerGetOperationFile(int type, int index, char* name, int nameSize, char* buf, int size) {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  if (type < 1 || type > 4 || index < 0 || index >= int(s.files[type].size())) return -1;
  const PeerFile& f = s.files[type][size_t(index)];
  if (name && nameSize > 0) {
    std::memset(name, 0, size_t(nameSize));
    std::memcpy(name, f.name.data(), std::min(f.name.size(), size_t(nameSize - 1)));
  }
  // Copies what fits, with no padding or terminator, while the full size is returned. A call with
  // a null buf therefore tells the size needed.
  if (buf && size > 0) std::memcpy(buf, f.bytes.data(), std::min(f.bytes.size(), size_t(size)));
  return int(f.bytes.size());
}

int KR_PeerOperationFileCount(int type) {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  return type >= 1 && type <= 4 ? int(s.files[type].size()) : 0;
}

// Sheet 1 gives the plates and any other number the members. The total is returned even if rows is
// null or max is smaller.
int KR_PeerPlateRows(int sheet, KR_PeerPlateRow* rows, int max) {
  FileState& s = S();
  std::lock_guard<std::mutex> lock(s.mx);
  const std::vector<KR_PeerPlateRow>& from = sheet == 1 ? s.plates : s.members;
  const int n = int(from.size());
  for (int i = 0; rows && i < n && i < max; ++i) rows[i] = from[size_t(i)];
  return n;
}
