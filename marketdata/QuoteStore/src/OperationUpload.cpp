// The operation file uploads (3102): a window's changed plate workbook, baskets, positions or fees sent
// whole to the market-data center, the change kept (or staged, for baskets) with a saved copy, and the
// settlement when the center answers.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LogSink.h"
#include "OperationFile.h"

namespace {

// Builds the 62-byte record describing one file of an upload: flag at 0, name at 4, byte size at
// 54, block count at 58. The length must equal nItemSize[1] in SendUpload. A name longer than
// KR_OPF_NAME_BYTES - 1 is cut, and the zero fill ends it.
std::vector<char> Descriptor(int32_t flag, const std::string& name, int32_t size) {
  std::vector<char> d(62, 0);
  std::memcpy(d.data(), &flag, 4);
  std::memcpy(d.data() + 4, name.data(), std::min<size_t>(name.size(), KR_OPF_NAME_BYTES - 1));
  const int32_t blocks = KR_BlocksOf(size_t(std::max(size, 0)));
  std::memcpy(d.data() + 54, &size, 4);
  std::memcpy(d.data() + 58, &blocks, 4);
  return d;
}

const char* kRemovedBasket = "12";  // the content of a removal's one block

}  // namespace

// The tag and group sizes come from m_reqHead, which SendUpload fills, so this must follow it. A
// negative result is written as the pack id too; 0 leaves the head as the window gave it.
void CMaintianOperationFile::StampHead(char* head, int64_t result) {
  if (result == 0) return;
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  std::lock_guard<std::recursive_mutex> send(m_sendMx);
  h.nPackId = result;
  h.cTag = m_reqHead.cTag;
  std::memcpy(h.nItemCount, m_reqHead.nItemCount, sizeof h.nItemCount);
  std::memcpy(h.nItemSize, m_reqHead.nItemSize, sizeof h.nItemSize);
  std::memcpy(head, &h, sizeof h);
}

// Lays out the body in the order the head counts its groups: one 12-byte row of type and held
// version, the descriptors, then the file blocks. descriptors[i] must describe files[i], since
// only their order pairs them here.
int64_t CMaintianOperationFile::SendUpload(int type, char tag, const std::vector<std::vector<char>>& descriptors,
                                           const std::vector<std::vector<char>>& files) {
  std::vector<char> blocks;
  int blockCount = 0;
  for (size_t i = 0; i < files.size(); ++i) blockCount += KR_CutFileBlocks(files[i].data(), files[i].size(), blocks);
  std::vector<char> body(12, 0);
  const int32_t t = type;
  const int64_t version = VersionOf(type);
  std::memcpy(body.data(), &t, 4);
  std::memcpy(body.data() + 4, &version, 8);
  for (const auto& d : descriptors) body.insert(body.end(), d.begin(), d.end());
  body.insert(body.end(), blocks.begin(), blocks.end());
  std::lock_guard<std::recursive_mutex> send(m_sendMx);
  // The head is complete before the login check, so after a -1 StampHead still has this upload's
  // tag and counts to copy.
  std::memset(&m_reqHead, 0, sizeof m_reqHead);
  m_reqHead.nHeadSize = sizeof(__KR_ReqHead_Normal);
  m_reqHead.nServiceType = KR_SERVICE_MARKET;
  m_reqHead.nFunNo = 3102;
  m_reqHead.cTag = tag;
  m_reqHead.nItemGroups = 3;
  m_reqHead.nItemCount[0] = 1;
  m_reqHead.nItemCount[1] = int(descriptors.size());
  m_reqHead.nItemCount[2] = blockCount;
  m_reqHead.nItemSize[0] = 12;
  m_reqHead.nItemSize[1] = 62;
  m_reqHead.nItemSize[2] = KR_OPF_BLOCK_ROW;
  m_reqHead.nAnsMsg = m_nOwner;
  m_reqHead.nReqClass = m_nReqClass;
  if (!m_pApi || !QS_Words().OptionLoginDone) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "期权行情未登录,操作文件(类型%d)未能上传", type);
    return -1;
  }
  return m_pApi->OnReqData(&m_reqHead, body.data(), 1);
}

// nItemCount[0] is the workbook's length in bytes here, not a row count. The plate rows held are
// left alone.
int CMaintianOperationFile::UploadPlateWorkbook(char* head, char* bytes) {
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (!bytes || h.nItemCount[0] <= 0) return -1;
  std::vector<std::vector<char>> files(1, std::vector<char>(bytes, bytes + h.nItemCount[0]));
  // Held from the send until the upload is entered in m_uploads, so an answer settled under this
  // lock cannot look for the entry before it exists.
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  const int result = int(SendUpload(KR_OPF_PLATES, 41, {Descriptor(16, "PFPlate", h.nItemCount[0])}, files));
  if (result > 0) m_uploads[result].tag = 41;
  StampHead(head, result);
  return result;
}

// Sends the full list and stages it: m_baskets stays as it is until TakeUploadAnswer swaps an
// accepted list in. Null basketHeads means an empty list, which removes each basket held; with
// none held there is nothing to send.
int CMaintianOperationFile::UploadBaskets(char* head, char* basketHeads, char* members, char* extras) {
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  if (!basketHeads && m_baskets.empty()) return -1;
  const int n = basketHeads ? std::max(h.nItemCount[0], 0) : 0;
  // The given baskets, each owning the next rows its counts say.
  std::map<std::string, KR_OpBasket> staged;
  std::vector<std::vector<char>> descriptors, files;
  size_t memberAt = 0, extraAt = 0;
  for (int i = 0; i < n; ++i) {
    KR_OpBasket b;
    std::memcpy(b.head.data(), basketHeads + int64_t(i) * KR_OPF_BASKET_HEAD, KR_OPF_BASKET_HEAD);
    // Member and extra counts sit at bytes 76 and 80 of a basket head, negatives taken as 0. They
    // also move the read offsets: with 3 members in the first basket and 2 in the second, the
    // second owns rows 3 and 4 of members.
    const int32_t m = std::max(KR_ReadInt32At(b.head.data(), 76), 0), e = std::max(KR_ReadInt32At(b.head.data(), 80), 0);
    if ((m > 0 && !members) || (e > 0 && !extras)) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "上传篮子缺少成分或附加记录,未上传");
      return -1;
    }
    const std::string code = b.Code();
    // Descriptor would cut a longer name silently, and two baskets could then go out under one
    // name; the 2 is for the BK prefix.
    if (code.size() + 2 > KR_OPF_NAME_BYTES - 1) {
      KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "篮子代码%.60s过长,篮子未上传", code.c_str());
      return -1;
    }
    if (m) b.members.assign(members + memberAt, members + memberAt + size_t(m) * KR_OPF_BASKET_MEMBER);
    if (e) b.extras.assign(extras + extraAt, extras + extraAt + size_t(e) * KR_OPF_EXTRA_ROW);
    memberAt += size_t(m) * KR_OPF_BASKET_MEMBER;
    extraAt += size_t(e) * KR_OPF_EXTRA_ROW;
    files.push_back(KR_BasketFileBytes(b));
    descriptors.push_back(Descriptor(16, "BK" + code, int32_t(files.back().size())));
    staged[code] = std::move(b);
  }
  // A basket held but not given must be named as removed. With A and B held and B and C given, B
  // and C go with flag 16 and their content, A with flag 4 and the two-byte removal content.
  for (auto& held : m_baskets) {
    if (staged.count(held.first)) continue;
    files.push_back(std::vector<char>(kRemovedBasket, kRemovedBasket + 2));
    descriptors.push_back(Descriptor(4, "BK" + held.first, 2));
  }
  const int result = int(SendUpload(KR_OPF_BASKETS, 42, descriptors, files));
  if (result > 0) {  // held until the center settles it
    Upload& up = m_uploads[result];
    up.tag = 42;
    up.baskets.swap(staged);
  }
  StampHead(head, result);
  return result;
}

// Applies the change to m_positions at once, then sends the whole resulting file. Function 30007
// adds, 30008 replaces and 30009 deletes; the number less 30000 becomes the tag, 7 to 9, by which
// TakeUploadAnswer settles it.
int CMaintianOperationFile::UploadPositions(char* head, char* records, char* extras) {
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (!records) return -1;
  const int n = std::max(h.nItemCount[0], 0), ne = extras ? std::max(h.nItemCount[1], 0) : 0;
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  // Two different fallbacks: before undoes this call alone and may contain earlier unanswered
  // changes, while m_savedPositions is taken only by the first upload in flight and so stays free
  // of them.
  const KR_OpPositions before = m_positions;
  const bool tookSaved = !m_positionsSaved;
  if (tookSaved) {
    m_savedPositions = m_positions;
    m_positionsSaved = true;
  }
  KR_OpPositions& p = m_positions;
  switch (h.nFunNo) {
    case 30007: {
      // New ids go on from the largest held: with 3 and 7 held, two new rows become 8 and 9; with
      // none held the first is 1.
      int64_t largest = 0;
      for (int i = 0; i < p.Count(); ++i) largest = std::max(largest, p.IdAt(i));
      for (int i = 0; i < n; ++i) {
        char* r = records + int64_t(i) * KR_OPF_POSITION_RECORD;
        const int64_t id = largest + 1 + i;
        std::memcpy(r, &id, 8);  // the window's rows learn their ids
        p.records.insert(p.records.end(), r, r + KR_OPF_POSITION_RECORD);
      }
      break;
    }
    case 30008:
      for (int i = 0; i < n; ++i) {
        const char* r = records + int64_t(i) * KR_OPF_POSITION_RECORD;
        int64_t id;
        std::memcpy(&id, r, 8);
        // A row whose id is not held changes nothing; it is not added.
        for (int k = 0; k < p.Count(); ++k)
          if (p.IdAt(k) == id) std::memcpy(p.records.data() + size_t(k) * KR_OPF_POSITION_RECORD, r, KR_OPF_POSITION_RECORD);
      }
      break;
    case 30009: {
      std::vector<int64_t> gone;
      for (int i = 0; i < n; ++i) {
        int64_t id;
        std::memcpy(&id, records + int64_t(i) * KR_OPF_POSITION_RECORD, 8);
        gone.push_back(id);
      }
      std::vector<char> kept;
      for (int k = 0; k < p.Count(); ++k)
        if (std::find(gone.begin(), gone.end(), p.IdAt(k)) == gone.end())
          kept.insert(kept.end(), p.records.begin() + long(k) * KR_OPF_POSITION_RECORD,
                      p.records.begin() + long(k + 1) * KR_OPF_POSITION_RECORD);
      p.records.swap(kept);
      break;
    }
    default:
      break;
  }
  // Written after the change so that the count matches the records now held. The extras are
  // replaced as a whole, so null extras leave none.
  const int32_t headInts[5] = {KR_OPF_POSITION_HEAD, p.Count(), KR_OPF_POSITION_RECORD, ne, KR_OPF_EXTRA_ROW};
  std::memcpy(p.head.data(), headInts, sizeof headInts);
  p.extras.assign(extras, extras + (ne ? size_t(ne) * KR_OPF_EXTRA_ROW : 0));
  std::vector<std::vector<char>> files(1, KR_PositionFileBytes(p));
  const int result = int(SendUpload(KR_OPF_POSITIONS, char(h.nFunNo - 30000),
                                    {Descriptor(16, "SAPOSIT", int32_t(files[0].size()))}, files));
  if (result > 0) {
    Upload& up = m_uploads[result];
    up.tag = char(h.nFunNo - 30000);
    up.positions = p;
  } else {
    // Nothing will settle the change: it goes back at once.
    m_positions = before;
    if (tookSaved) m_positionsSaved = false;
  }
  StampHead(head, result);
  return result;
}

// Replaces the whole fee table, so a count of 0 or less empties it. Saving, sending and undoing
// follow UploadPositions, with tag 44.
int CMaintianOperationFile::UploadFees(char* head, char* fees) {
  __KR_ReqHead_Normal h;
  std::memcpy(&h, head, sizeof h);
  if (!fees) return -1;
  const int n = std::max(h.nItemCount[0], 0);
  std::lock_guard<std::recursive_mutex> rec(m_recordsMx);
  const std::vector<char> before = m_fees;
  const bool tookSaved = !m_feesSaved;
  if (tookSaved) {
    m_savedFees = m_fees;
    m_feesSaved = true;
  }
  m_fees.assign(fees, fees + size_t(n) * KR_OPF_FEE_RECORD);
  std::vector<std::vector<char>> files(1, m_fees);
  const int result = int(SendUpload(KR_OPF_FEES, 44, {Descriptor(16, "CSFEE", int32_t(m_fees.size()))}, files));
  if (result > 0) {
    Upload& up = m_uploads[result];
    up.tag = 44;
    up.fees = m_fees;
  } else {
    m_fees = before;
    if (tookSaved) m_feesSaved = false;
  }
  StampHead(head, result);
  return result;
}

// Both ends of the tag range count. TakeUploadAnswer asks after erasing the entry it settles, so
// the result speaks of the other uploads only.
bool CMaintianOperationFile::UploadsPending(char first, char last) const {
  for (const auto& u : m_uploads)
    if (u.second.tag >= first && u.second.tag <= last) return true;
  return false;
}

// The center's answer, matched to its request by pack id. Accepted: the file that request sent is what
// the center holds now. Refused: the client's copy goes back to what the center holds (its last accepted
// file), so the window told of the failure and the center never disagree; a newer upload still in flight
// settles the same way when its own answer comes. Once none is in flight the client holds the center's
// copy. The windows of the upload's function are told either way.
void CMaintianOperationFile::TakeUploadAnswer(const KR_struAnsPack* pack) {
  const __KR_AnsHead_Normal& h = *pack->pHead;
  auto it = m_uploads.find(h.nPackId);
  if (it == m_uploads.end()) {
    KR_AddLogInfo(KR_LOG_QUOTESTORE, 1, "操作文件上传应答(包号%lld)无对应请求,已忽略", (long long)h.nPackId);
    return;
  }
  Upload up = std::move(it->second);
  m_uploads.erase(it);
  // The result row needs 20 bytes: a status int at 0, where 0 means accepted, and the 8-byte
  // version at 12. Without such a row the upload counts as refused even when nResult is 0.
  const char* row = pack->pItems[0] && h.nItemCount[0] > 0 && h.nItemSize[0] >= 20 ? pack->pItems[0] : nullptr;
  const bool ok = h.nResult == 0 && row && KR_ReadInt32At(row, 0) == 0;
  int64_t version = 0;
  if (row) std::memcpy(&version, row + 12, 8);
  auto fail = [&](int fun, const char* text) {
    m_notice.nFunNo = fun;
    m_notice.nItemCount[0] = 0;
    m_notice.nResult = -1;
    std::memset(m_notice.szResult, 0, sizeof m_notice.szResult);
    std::snprintf(m_notice.szResult, sizeof m_notice.szResult, "%s", text);
  };
  auto newVersion = [&](int type) {
    auto v = m_versions.find(type);
    if (v != m_versions.end()) v->second = version;
  };
  m_notice = h;
  m_notice.cTag = up.tag;
  switch (up.tag) {
    case 42:
      if (ok) {
        newVersion(KR_OPF_BASKETS);
        m_notice.nFunNo = 30005;
        m_notice.nItemCount[0] = 1;
        m_notice.nItemSize[0] = 8;
        // The staged list was complete, so baskets left out of it vanish with the swap. A refusal
        // needs no undo, since the upload did not touch m_baskets.
        m_baskets.swap(up.baskets);
      } else {
        fail(30005, "更新篮子失败");
      }
      break;
    case 7:
    case 8:
    case 9: {
      if (ok) {
        newVersion(KR_OPF_POSITIONS);
        m_notice.nFunNo = 30000 + up.tag;
        m_notice.nItemCount[0] = 1;
        m_notice.nItemSize[0] = 8;
        m_savedPositions = up.positions;
      } else {
        fail(30000 + up.tag, "更新头寸失败");
      }
      const bool more = UploadsPending(7, 9);
      // Suppose A and then B are in flight. A accepted: A becomes the saved copy, but the client
      // keeps B's change. B then refused: the client goes back to A. If A is refused first, the
      // client drops to the older saved copy, and B's acceptance then brings B's file in, as
      // nothing else is pending.
      if (m_positionsSaved && (!ok || !more)) m_positions = m_savedPositions;
      if (!more) {
        m_positionsSaved = false;
        m_savedPositions = KR_OpPositions();
      }
      break;
    }
    case 44: {
      if (ok) {
        newVersion(KR_OPF_FEES);
        m_notice.nFunNo = 30011;
        m_notice.nItemCount[0] = 0;
        m_savedFees = up.fees;
      } else {
        fail(30011, "更新费用失败");
      }
      const bool more = UploadsPending(44, 44);
      // As for positions: an acceptance leaves newer fees in place while another upload is
      // pending, a refusal restores the saved ones at once.
      if (m_feesSaved && (!ok || !more)) m_fees = m_savedFees;
      if (!more) {
        m_feesSaved = false;
        m_savedFees.clear();
      }
      break;
    }
    case 41:
      if (ok) {
        m_notice.nFunNo = 30001;
        m_notice.nItemCount[0] = 0;
      } else {
        fail(30001, "更新板块失败");
      }
      break;
    default:
      return;
  }
  NotifyOperationWindows(nullptr, 0);
}
