// The operation file maintainer: window reads and subscriptions, the version request (3100), the file
// downloads (3101), the notices and the hand-out of the held data.
#include "OperationFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KrQuoteStoreTest.h"
#include "LogSink.h"

namespace {

// The process-wide workbook reader event (auto-reset, not signalled at first) and busy flag.
HANDLE PlateEvent() {
  // The static local gives one handle per process: the first call makes it, even when several
  // threads arrive together, and later calls return the same one.
  static HANDLE h = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return h;
}
// Atomic because QS_SetPlateBusy and KR_QuoteStoreTest_PlateBusy touch it without a lock.
std::atomic<int> g_plateBusy{0};

// The read functions of the four types and the type of a read function.
const int kReadFun[5] = {0, 30000, 30002, 30006, 30010};
// Index 0 of the table is a filler, so the scan starts at 1 and 0 can mean "not a read function":
// 30006 gives 3, while 30001 or 3100 gives 0 and goes on to the switch in OnWindowRequest.
int TypeOfRead(int funNo) {
  for (int t = 1; t <= 4; ++t)
    if (kReadFun[t] == funNo) return t;
  return 0;
}

int32_t IntAt(const char* p, size_t at) { return KR_ReadInt32At(p, at); }
// Copied byte by byte because the version sits at offset 4 of its row, where an 8-byte value need
// not be aligned.
int64_t Int64At(const char* p, size_t at) {
  int64_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// A new array holding n bytes of src (null when n is 0).
char* NewCopy(const char* src, size_t n) {
  // The array comes from new[], so whoever takes it over must free it with delete[].
  if (n == 0) return nullptr;
  char* out = new char[n];
  std::memcpy(out, src, n);
  return out;
}

}  // namespace

CMaintianOperationFile::CMaintianOperationFile() : CKR_MarketMaintian(3100) {
  m_nPollInterval = 250;
  m_nIdleInterval = 60000;
  std::memset(&m_notice, 0, sizeof m_notice);
  std::memset(&m_plateNotice, 0, sizeof m_plateNotice);
  // Set after the memsets, which would clear it again.
  m_notice.nHeadSize = m_plateNotice.nHeadSize = sizeof(__KR_AnsHead_Normal);
  PlateEvent();  // made by the first maintainer
}

int CMaintianOperationFile::PlateReads() { return m_plateReads.load(); }

// ---------------------------------------------------------------------------------------------
// Window requests
// ---------------------------------------------------------------------------------------------
void CMaintianOperationFile::OnWindowRequest(char* head, char* body, char* a4, char* a5, char*, char*) {
  if (!head) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  const HWND wnd = KR_GetHeadWnd(h);
  const int fun = h.nFunNo;
  {
    std::lock_guard<std::recursive_mutex> sub(m_subMx);
    WindowSub& s = m_subs[wnd];
    // Only the first request of a window for a function gets a new pack id and a stored head. The
    // id is written back into the caller's head; a repeated request leaves both as they are.
    if (!s.heads.count(fun)) {
      int64_t id;
      {
        // The counter has its own lock, taken inside m_subMx; keep that order.
        std::lock_guard<std::recursive_mutex> counter(m_counterMx);
        id = ++m_subCounter;
      }
      s.packId = id;
      h.nPackId = id;
      std::memcpy(head, &h, sizeof h);
      __KR_AnsHead_Normal stored;
      std::memset(&stored, 0, sizeof stored);
      stored.nHeadSize = sizeof stored;
      stored.nServiceType = KR_SERVICE_MARKET;
      stored.nFunNo = fun;
      stored.cTag = h.cTag;
      stored.nPackId = id;
      s.heads[fun] = stored;
    }
  }
  const int type = TypeOfRead(fun);
  if (type) {
    bool first;
    {
      std::lock_guard<std::recursive_mutex> types(m_typeMx);
      // The first read of a type asks the server for this type alone. m_oneType stops OnPollDue
      // from refilling the list with every requested type, and m_typeMx, which is recursive, stays
      // held so that no other poll sees the short list. A first read of 30006 sends the single
      // type 3 with tag 43. If the option login is not done nothing goes out, but the type stays
      // in m_requested for a later poll.
      first = m_requested.insert(type).second;
      if (first) {
        m_typeList.assign(1, type);
        m_oneType = true;
        OnPollDue(1);
        m_oneType = false;
        m_typeList.clear();
      }
    }
    // The type was asked for before, so no request is sent: the window is told at once with its
    // own stored head, which holds what the last notice for that function left there. Records lock
    // first, then subscriptions, the same order as in NotifyOperationWindows.
    if (!first) {
      std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
      {
        std::lock_guard<std::recursive_mutex> sub(m_subMx);
        m_notice = m_subs[wnd].heads[fun];
      }
      NotifyOperationWindows(wnd, 0);
    }
    return;
  }
  int result = 0;
  switch (fun) {
    case 30001:
      result = UploadPlateWorkbook(head, body);
      break;
    case 30005:
      result = UploadBaskets(head, body, a4, a5);
      break;
    case 30007:
    case 30008:
    case 30009:
      result = UploadPositions(head, body, a4);
      break;
    case 30011:
      result = UploadFees(head, body);
      break;
    default:
      return;  // 3100 to 3102, 30003, 30004: the subscription alone
  }
  // Only a positive result changes the stored head.
  if (result <= 0) return;
  // Read again because the upload function was given the head as writable memory; the stored head
  // must carry the pack id, tag and item shape as they stand after the upload.
  std::memcpy(&h, head, sizeof h);
  std::lock_guard<std::recursive_mutex> sub(m_subMx);
  __KR_AnsHead_Normal& stored = m_subs[wnd].heads[fun];
  stored.nPackId = h.nPackId;
  stored.cTag = h.cTag;
  stored.nItemGroups = h.nItemGroups;
  std::memcpy(stored.nItemCount, h.nItemCount, sizeof stored.nItemCount);
  std::memcpy(stored.nItemSize, h.nItemSize, sizeof stored.nItemSize);
}

// ---------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------
void CMaintianOperationFile::PrepareRequest() {
  // Refills the list with each type read so far. m_requested only grows, so once a type has been
  // read, later full polls include it.
  std::lock_guard<std::recursive_mutex> types(m_typeMx);
  if (m_requested.empty()) return;
  m_typeList.assign(m_requested.begin(), m_requested.end());
}

// A nonzero force skips the generation and due checks but not the login check. Locks are taken in
// the order types, then send.
void CMaintianOperationFile::OnPollDue(int force) {
  KR_QuoteWords& w = QS_Words();
  if (!w.OptionLoginDone) return;
  const int generation = UpdateCount();
  // Polled once for each of the fifteen kinds: the calls after the first of a generation end here.
  if (!force && m_seen.load() >= generation) return;
  const uint64_t now = QS_Now();
  DropStaleRequests(now);
  if (!force) {
    // The versions are asked again once after each new option generation; the generation counts as seen
    // only when the request goes out, so a poll that is not due yet does not lose it.
    if (m_seen.load() >= generation || !PollDue(now)) return;
  }
  std::lock_guard<std::recursive_mutex> types(m_typeMx);
  std::lock_guard<std::recursive_mutex> send(m_sendMx);
  if (!m_oneType) PrepareRequest();
  const int n = int(m_typeList.size());
  // The body is the list itself, one 4-byte type per row, and the tag is 40 plus the first type:
  // types 2 and 3 with 2 in front go out as two rows with tag 42. An empty list sends nothing and
  // gives -1.
  m_pendingPack = n > 0 ? SendRequest(3100, char(40 + m_typeList[0]), 1, reinterpret_cast<const char*>(m_typeList.data()),
                                      n, 4, 1)
                        : -1;
  // A forced poll never marks the generation as seen, since it may have asked for one type only.
  // An unforced one marks it when the request went out or there was nothing to ask; after a failed
  // send m_seen stays behind and the next due poll tries again.
  if (!force && (m_pendingPack >= 0 || n == 0) && m_seen.load() < generation) m_seen = generation;
  if (m_pendingPack >= 0) MarkSent(m_pendingPack, now);
}

// TakeVersions calls this with the records lock held, so m_sendMx is taken inside m_recordsMx;
// code holding m_sendMx must not wait for the records. The tag 40 + type is what TakeFiles turns
// back into the type.
void CMaintianOperationFile::RequestFile(int type) {
  if (!QS_Words().OptionLoginDone) return;
  std::lock_guard<std::recursive_mutex> send(m_sendMx);
  const int32_t body = type;
  m_pendingPack = SendRequest(3101, char(40 + type), 1, reinterpret_cast<const char*>(&body), 1, 4, 0);
}

// ---------------------------------------------------------------------------------------------
// Answers
// ---------------------------------------------------------------------------------------------
void CMaintianOperationFile::OnAnswerHead(void* head, void*) {
  if (!head) return;
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  std::memcpy(&m_ansHead, head, sizeof m_ansHead);
}

void CMaintianOperationFile::OnAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead) return;
  std::vector<char> workbook;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    TakeAnswer(pack);
    ProcessAnswer(pack);
    // The swap empties the member, so the next answer does not start the reader on the same bytes.
    workbook.swap(m_workbookBytes);
  }
  // The workbook is written and read outside the records lock: the reader takes it to swap its rows in.
  if (!workbook.empty() || m_workbookArrived) {
    m_workbookArrived = false;
    StartPlateReader(workbook);
  }
}

// Turns the head of a 3100 or 3101 answer into one for the matching read function, because windows
// subscribe under that number and fetch with it. Without rows the plate counts become 0; for the
// other types the counts stay as passed in, so the caller clears them first.
void CMaintianOperationFile::ShapeNotice(__KR_AnsHead_Normal& h, int type, bool withRows) {
  if (type == KR_OPF_PLATES) {
    h.nFunNo = 30000;
    h.nItemGroups = 1;
    h.nItemCount[0] = withRows ? int(m_plates.size() / KR_OPF_PLATE_ROW) : 0;
    h.nItemCount[1] = withRows ? int(m_plateMembers.size() / KR_OPF_PLATE_MEMBER_ROW) : 0;
    h.nItemSize[0] = KR_OPF_PLATE_ROW;
    h.nItemSize[1] = KR_OPF_PLATE_MEMBER_ROW;
    return;
  }
  // Indexed by type; entries 0 and 1 are fillers, as plates have returned above.
  static const int kSize1[5] = {0, 0, KR_OPF_BASKET_HEAD, KR_OPF_POSITION_RECORD, KR_OPF_FEE_RECORD};
  h.nFunNo = kReadFun[type];
  h.nItemGroups = 2;
  // Eight bytes is the size of the version that GetAnsData hands out as group 0 of 30002.
  h.nItemSize[0] = 8;
  h.nItemSize[1] = kSize1[type];
  if (withRows) h.nItemCount[0] = 1;
}

void CMaintianOperationFile::ProcessAnswer(KR_struAnsPack* pack) {
  const __KR_AnsHead_Normal& h = *pack->pHead;
  switch (h.nFunNo) {
    case 3100:
      // A row needs 12 bytes: a 4-byte type at 0 and an 8-byte version at 4. A failed or empty
      // answer changes no version and tells no window.
      if (h.nResult == 0 && pack->pItems[0] && h.nItemCount[0] > 0 && h.nItemSize[0] >= 12)
        TakeVersions(h, pack->pItems[0]);
      break;
    case 3101:
      TakeFiles(pack);
      break;
    case 3102:
      TakeUploadAnswer(pack);
      break;
    default:
      break;
  }
}

void CMaintianOperationFile::TakeVersions(const __KR_AnsHead_Normal& h, const char* rows) {
  for (int r = 0; r < h.nItemCount[0]; ++r) {
    // Steps by the row size in the head, so longer rows work too; the 64-bit product keeps large
    // answers from overflowing int.
    const char* row = rows + int64_t(r) * h.nItemSize[0];
    const int type = IntAt(row, 0);
    const int64_t version = Int64At(row, 4);
    auto it = m_versions.find(type);
    // A first or higher version is stored and its file requested; the notice then waits for the
    // file. Otherwise the held data is current and the windows are told now. With 5 held, 7 leads
    // to a download, while 5 or 4 leads only to a notice.
    if (it == m_versions.end() || it->second < version) {
      m_versions[type] = version;
      RequestFile(type);
      continue;
    }
    if (type < 1 || type > 4) continue;  // no notice names a type the maintainer does not know
    m_notice = h;
    ShapeNotice(m_notice, type, true);
    NotifyOperationWindows(nullptr, 0);
  }
}

void CMaintianOperationFile::TakeFiles(const KR_struAnsPack* pack) {
  const __KR_AnsHead_Normal& h = *pack->pHead;
  // Group 0 carries the type, group 1 one descriptor per file, group 2 the block rows that the
  // files share.
  const bool ok = h.nResult == 0 && pack->pItems[0] && h.nItemCount[0] > 0 && h.nItemSize[0] >= 4;
  const int type = ok ? IntAt(pack->pItems[0], 0) : 0;
  if (ok) {
    // A descriptor must reach 58 bytes, since its last field read below is the 4-byte chunk count
    // at offset 54.
    const int files = pack->pItems[1] && h.nItemSize[1] >= 58 ? h.nItemCount[1] : 0;
    const int blockCount = pack->pItems[2] && h.nItemSize[2] == KR_OPF_BLOCK_ROW ? h.nItemCount[2] : 0;
    // Kept outside the file loop so that the place reached in the shared block rows carries over
    // from one file to the next.
    int next = 0;
    for (int f = 0; f < files; ++f) {
      const char* d = pack->pItems[1] + int64_t(f) * h.nItemSize[1];
      const int size = IntAt(d, 50), chunks = IntAt(d, 54);
      // Bounded, because a name that fills its field has no terminating zero.
      const std::string name(d, strnlen(d, KR_OPF_NAME_BYTES));
      std::vector<char> file = KR_JoinFileBlocks(pack->pItems[2], blockCount, next, chunks, size);
      switch (type) {
        case KR_OPF_PLATES:
          m_workbookBytes.swap(file);
          m_workbookArrived = true;
          break;
        case KR_OPF_BASKETS: {
          KR_OpBasket b;
          const int r = KR_ReadBasketFile(file.data(), file.size(), b);
          // A basket replaces the one with the same code and leaves the others. std::move is only
          // a cast here: the contents move in the assignment, after b.Code() has given the key.
          if (r == KR_OPF_OK) m_baskets[b.Code()] = std::move(b);
          else if (r == KR_OPF_MALFORMED)
            KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "篮子文件%s的记录数超出文件长度(%d字节),未采用", name.c_str(),
                          int(file.size()));
          break;
        }
        case KR_OPF_POSITIONS:
          if (KR_ReadPositionFile(file.data(), file.size(), m_positions) != KR_OPF_OK)
            KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "头寸文件%s的偏移或记录数超出文件长度(%d字节),未采用", name.c_str(),
                          int(file.size()));
          break;
        case KR_OPF_FEES:
          m_fees = KR_ReadFeeFile(file.data(), file.size());
          break;
        default:
          break;
      }
    }
  }
  // The type is taken from the tag, not from the body, so a failed answer without rows can still
  // be reported: tag 43 gives 3. A tag outside 41 to 44 ends here without a notice.
  const int noticeType = h.cTag - 40;
  if (noticeType < 1 || noticeType > 4) return;
  m_notice = h;
  if (h.nResult != 0) {
    // The counts must not promise rows when the download failed; nResult still carries the error
    // to the windows.
    std::memset(m_notice.nItemCount, 0, sizeof m_notice.nItemCount);
  }
  ShapeNotice(m_notice, noticeType, h.nResult == 0);
  if (noticeType == KR_OPF_PLATES) {
    // Kept apart because m_notice may be overwritten by another type before the workbook has been
    // read.
    m_plateNotice = m_notice;
    return;  // the workbook reader tells the windows
  }
  NotifyOperationWindows(nullptr, 0);
}

// A null wnd addresses every subscribed window; which is 1 for the plate notice, anything else for
// m_notice. The source must have been shaped before, as its nFunNo picks the subscriptions.
void CMaintianOperationFile::NotifyOperationWindows(HWND wnd, int which) {
  std::vector<std::pair<HWND, __KR_AnsHead_Normal>> posts;
  {
    std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
    std::lock_guard<std::recursive_mutex> sub(m_subMx);
    const __KR_AnsHead_Normal& source = which == 1 ? m_plateNotice : m_notice;
    for (auto& e : m_subs) {
      if (wnd && e.first != wnd) continue;
      auto it = e.second.heads.find(source.nFunNo);
      if (it == e.second.heads.end()) continue;
      if (e.first && !IsWindow(e.first)) continue;
      // The stored head takes over the whole notice, tag and pack id included, and is what a
      // repeated read sends again. A subscription without a window is updated but gets no message.
      it->second = source;
      if (e.first) posts.emplace_back(e.first, source);
    }
  }
  // The posts work on copies, so they need neither m_subs nor the source head any more.
  for (auto& p : posts) QS_PostHead(p.first, WM_KR_MARKETANSWER_MSG, &p.second);
}

// ---------------------------------------------------------------------------------------------
// Hand-out
// ---------------------------------------------------------------------------------------------
int CMaintianOperationFile::GetAnsData(char* head, int group, char*& rows, int& count) {
  if (!head) return 0;
  __KR_AnsHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  const std::vector<char>* from = nullptr;
  size_t rowSize = 0;
  switch (h.nFunNo) {
    case 30000:
      delete[] rows;
      rows = nullptr;
      if (group == 0) from = &m_plates, rowSize = KR_OPF_PLATE_ROW;
      else if (group == 1) from = &m_plateMembers, rowSize = KR_OPF_PLATE_MEMBER_ROW;
      break;
    case 30002:
      if (group == 0) {
        delete[] rows;
        rows = new char[8];
        auto it = m_versions.find(KR_OPF_BASKETS);
        const int64_t version = it == m_versions.end() ? 0 : it->second;
        std::memcpy(rows, &version, 8);
        // The 8-byte array is made even when no basket version is held; count 0 then tells that
        // its zero is not a version.
        count = it == m_versions.end() ? 0 : 1;
        return 0;
      }
      if (group == 1) {
        delete[] rows;
        rows = nullptr;
        count = int(m_baskets.size());
        if (count > 0) {
          // Heads are packed one after another, so each stored head must hold at least
          // KR_OPF_BASKET_HEAD bytes.
          rows = new char[m_baskets.size() * KR_OPF_BASKET_HEAD];
          char* at = rows;
          for (auto& b : m_baskets) {
            std::memcpy(at, b.second.head.data(), KR_OPF_BASKET_HEAD);
            at += KR_OPF_BASKET_HEAD;
          }
        }
      }
      return 0;
    case 30006:
      delete[] rows;
      rows = nullptr;
      if (group == 1) from = &m_positions.records, rowSize = KR_OPF_POSITION_RECORD;
      else if (group == 2) from = &m_positions.extras, rowSize = KR_OPF_EXTRA_ROW;
      break;
    case 30010:
      delete[] rows;
      rows = nullptr;
      from = &m_fees, rowSize = KR_OPF_FEE_RECORD;
      break;
    default:
      return 0;
  }
  if (!from) return 0;
  // The division drops an incomplete last row: with 100-byte rows, 250 held bytes give count 2 and
  // a copy of 200.
  count = int(from->size() / rowSize);
  rows = NewCopy(from->data(), size_t(count) * rowSize);
  return 0;
}

// Unlike GetAnsData this fills the caller's array when it is large enough and replaces it only
// when it is not, so rows must come from new[] here too.
int CMaintianOperationFile::GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA, int bufferBytes,
                                            char* codes, int codeCount) {
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  if (!rows) bufferBytes = 0;  // a caller without an array has no room, whatever it says
  switch (kind) {
    case 30003:
    case 30004: {
      count = 0;
      if (!codes) return 0;
      const bool members = kind == 30003;
      const size_t rowSize = members ? KR_OPF_BASKET_MEMBER : KR_OPF_EXTRA_ROW;
      size_t used = 0;
      // Each code row is a basket head starting with the code. The rows of the baskets found are
      // appended in the order of the codes, and an unknown code is skipped with its row unchanged.
      for (int i = 0; i < codeCount; ++i) {
        char* code = codes + int64_t(i) * KR_OPF_BASKET_HEAD;
        auto it = m_baskets.find(std::string(code, strnlen(code, 76)));
        if (it == m_baskets.end()) continue;
        const std::vector<char>& from = members ? it->second.members : it->second.extras;
        const int n = int(from.size() / rowSize);
        // The basket's own count goes back into its code row, at 76 for members or 80 for extras,
        // so the caller can split the joined rows: counts 3 and 2 mean rows 0 to 2 and 3 to 4,
        // with a total of 5.
        std::memcpy(code + (members ? 76 : 80), &n, 4);
        const size_t need = used + from.size();
        // A negative size counts as no room; cast directly to size_t it would look huge. Growing
        // adds two spare rows: with 100-byte rows, 200 bytes used and a 250-byte array, another
        // row needs 300, so 500 are allocated and the 200 copied over.
        if (need > size_t(std::max(bufferBytes, 0))) {
          const size_t room = need + 2 * rowSize;
          char* grown = new char[room]();
          if (used) std::memcpy(grown, rows, used);
          delete[] rows;
          rows = grown;
          bufferBytes = int(std::min<size_t>(room, 0x7fffffff));
        }
        if (!from.empty()) std::memcpy(rows + used, from.data(), from.size());
        used = need;
        count += n;
      }
      return 0;
    }
    case 30006:
    case 30010: {
      const std::vector<char>& from = kind == 30006 ? m_positions.records : m_fees;
      // A larger array is kept as it is, so count, not the array's length, says how much of it is
      // valid.
      if (size_t(std::max(bufferBytes, 0)) < from.size()) {
        delete[] rows;
        rows = from.empty() ? nullptr : new char[from.size()];
      }
      if (!from.empty()) std::memcpy(rows, from.data(), from.size());
      count = int(from.size() / (kind == 30006 ? KR_OPF_POSITION_RECORD : KR_OPF_FEE_RECORD));
      return 0;
    }
    default:
      return 0;
  }
}

int CMaintianOperationFile::GetCodeRecords(void*, void*, void*, void*) {
  // Nothing is handed out and the arguments stay untouched; the held data is read through
  // GetAnsData and GetMaintainData.
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  return -1;
}

int CMaintianOperationFile::Unsubscribe(char*, int) {
  // No tag lists are kept here: a window's stored heads stay while the maintainer lives.
  std::lock_guard<std::recursive_mutex> sub(m_subMx);
  // Windows that are gone are passed over by the IsWindow check in NotifyOperationWindows instead.
  return 0;
}

// Takes no lock, while TakeVersions changes the map under m_recordsMx, so call it with that lock
// held. A type without a version gives 0.
int64_t CMaintianOperationFile::VersionOf(int type) {
  auto it = m_versions.find(type);
  return it == m_versions.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------
// Test seams
// ---------------------------------------------------------------------------------------------
namespace {
CMaintianOperationFile* OperationFileOf(int handle) {
  KR_ServerRef s = QS_FindServer(handle);
  // The cast gives null when the server's maintainer for 3100 is of another class, so callers have
  // one null check for that and for an unknown handle.
  return s ? dynamic_cast<CMaintianOperationFile*>(s->Maintainer(3100)) : nullptr;
}
}  // namespace

int KR_QuoteStoreTest_PlateReads(int handle) {
  CMaintianOperationFile* m = OperationFileOf(handle);
  // -1 means there is no such maintainer, which keeps it apart from 0 reads.
  return m ? m->PlateReads() : -1;
}

int KR_QuoteStoreTest_PlateBusy() { return g_plateBusy.load(); }

void QS_SetPlateBusy(int on) { g_plateBusy = on; }
HANDLE QS_PlateEvent() { return PlateEvent(); }
