// The market-data lookups of the strategy library, through the engine kit.
#include "PlaybookMarket.h"

#include "KrServerHeld.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

const int kMarketBasicSize = sizeof(KRMD_struOptionBasicInfo);
const int kCodeSize = sizeof(CKRDCM_struOptionMarketCode);
const int kSnapshotSize = sizeof(KRMD_struOptionSnapshot);
const int kIndicatorSize = sizeof(KRMD_struOptionIndicator);
// These asserts pin the record layouts, because the rows arrive as raw bytes and are stepped
// through or measured by these sizes. A field added to one of the structs stops the build here
// instead of shifting later reads.
static_assert(kCodeSize == 76, "");
static_assert(kSnapshotSize == 292, "");

std::mutex g_handleLock;
// Atomic so that the usual path reads it without the lock; -1 stands for no handle.
std::atomic<int> g_handle(-1);

// A code field as a key text: up to its first zero, at most `width` characters.
std::string Key(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

}  // namespace

int KrPlaybook_FindOptionMarketHandle() {
  const int known = g_handle.load();
  if (!KrHeldServerStale(known, KR_Kit().RADorivuGetServerState)) return known;
  std::lock_guard<std::mutex> lock(g_handleLock);
  // Checked again under the lock, since another thread may have finished the lookup while this one
  // waited. Without it each waiting thread would repeat the server query.
  const int kept = g_handle.load();
  if (!KrHeldServerStale(kept, KR_Kit().RADorivuGetServerState)) return kept;
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  // A failed query returns before the store, so the kept value stays as it was and the next call
  // can try again.
  if (KR_Kit().RADorivuGetServerAccoutInfo(list, count, 0) == -1) return -1;
  int handle = -1;
  for (int i = 0; list && i < count; ++i)
    if (list[i].nType == KRRADORIVU_OPTION) {
      handle = list[i].nHandle;
      break;
    }
  delete[] list;
  g_handle.store(handle);
  return handle;
}

void KrPlaybook_ForgetMarketHandle() {
  std::lock_guard<std::mutex> lock(g_handleLock);
  g_handle.store(-1);
}

// The handle is taken once here, so this object's reads keep going to one server even if the
// process-wide handle changes meanwhile.
CKR_PlaybookMarket::CKR_PlaybookMarket()
    : m_nHandle(KrPlaybook_FindOptionMarketHandle()), m_pRows(nullptr), m_nRowBytes(0) {}

// The row arrays filled by the kit are owned by this object. Pointers returned by Find point into
// them and end with them, which is why the public methods copy records out.
CKR_PlaybookMarket::~CKR_PlaybookMarket() {
  delete[] m_basic.rows;
  delete[] m_codes.rows;
  delete[] m_pRows;
}

namespace {

// The trading code at 16 of a list row (both kinds), up to its zero, at most 24 characters.
size_t CodeLength(const char* code) {
  return strnlen(code, 24);
}
// 32-bit FNV-1a; the unsigned overflow is part of the method. The cast to unsigned char keeps
// bytes above 127 from being sign-extended, and an empty code hashes to 2166136261.
uint32_t Hash(const char* code, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(code[i])) * 16777619u;
  return h;
}

}  // namespace

const char* CKR_PlaybookMarket::Find(List& list, int kind, int recSize, const char* tradeCode) {
  if (!HasServer() || !tradeCode) return nullptr;
  if (!list.loaded) {
    // The whole list once per call, indexed by trading code.
    list.loaded = true;
    // The list is marked as loaded before the read, so a failed read is not repeated by this
    // object: later lookups meet an empty table and return null.
    list.recSize = recSize;
    if (KR_Kit().RADorivuGetMaintianData(m_nHandle, kind, list.rows, list.count, 0, nullptr, 0, 0) != 0 || !list.rows ||
        list.count < 0) {
      list.rows = nullptr;
      list.count = 0;
    }
    // A power of two lets `size - 1` serve as the mask, and at least twice the row count leaves
    // free slots, without which a probe for an absent code would never end. 8 rows give 16 slots,
    // 9 rows give 32.
    size_t size = 16;
    while (size < static_cast<size_t>(list.count) * 2) size *= 2;
    list.slots.assign(size, 0);
    for (int i = 0; i < list.count; ++i) {
      const char* code = list.rows + static_cast<size_t>(i) * recSize + 16;
      const size_t n = CodeLength(code);
      for (size_t s = Hash(code, n) & (size - 1);; s = (s + 1) & (size - 1)) {
        if (list.slots[s] == 0) {
          // Stored as row + 1 because 0 marks a free slot: row 0 is kept as 1.
          list.slots[s] = i + 1;
          break;
        }
        const char* other = list.rows + static_cast<size_t>(list.slots[s] - 1) * recSize + 16;
        if (CodeLength(other) == n && std::memcmp(other, code, n) == 0) break;  // the first row stays
      }
    }
  }
  const size_t n = CodeLength(tradeCode);
  const size_t mask = list.slots.size() - 1;
  // Probes in the same order as the build loop, so reaching a free slot proves that the code is
  // absent. An empty code is not refused and matches a row whose own code is empty.
  for (size_t s = Hash(tradeCode, n) & mask; list.slots[s] != 0; s = (s + 1) & mask) {
    const char* row = list.rows + static_cast<size_t>(list.slots[s] - 1) * recSize;
    if (CodeLength(row + 16) == n && std::memcmp(row + 16, tradeCode, n) == 0) return row;
  }
  return nullptr;
}

bool CKR_PlaybookMarket::GetBasicInfoByTradeCode(const char* tradeCode, KRMD_struOptionBasicInfo& out) {
  std::memset(&out, 0, sizeof out);
  const char* rec = Find(m_basic, 1032, kMarketBasicSize, tradeCode);
  if (!rec) return false;
  std::memcpy(&out, rec, sizeof out);
  return true;
}

bool CKR_PlaybookMarket::GetCodeRowByTradeCode(const char* tradeCode, CKRDCM_struOptionMarketCode& out) {
  std::memset(&out, 0, sizeof out);
  const char* rec = Find(m_codes, 1012, kCodeSize, tradeCode);
  if (!rec) return false;
  std::memcpy(&out, rec, sizeof out);
  return true;
}

bool CKR_PlaybookMarket::GetSnapshotOfContract(const KRMD_struOptionBasicInfo& basic, int marketType,
                                               KRMD_struOptionSnapshot& out) {
  if (!HasServer()) return false;
  CKRDCM_struOptionMarketCode key;
  std::memset(&key, 0, sizeof key);
  std::memcpy(key.szOptionCode, basic.szOptionCode, sizeof key.szOptionCode);
  std::memcpy(key.szTradeCode, basic.szTradeCode, sizeof key.szTradeCode);
  // Copied by the width of the source field; whatever remains of the key's name is zero from the
  // memset above.
  std::memcpy(key.szName, basic.szContractName, sizeof basic.szContractName);
  key.nMarket = marketType;
  // The market type is part of the key because the same option code may be asked for under two
  // types: "10002500" with type 6 becomes "10002500|6".
  const std::string id = Key(key.szOptionCode, 16) + '|' + std::to_string(marketType);
  const auto known = m_snapshots.find(id);
  if (known != m_snapshots.end()) {
    out = known->second;
    return true;
  }
  // Misses are remembered too, so a contract without a snapshot costs one server request per
  // object, not one per row that names it.
  if (m_missing.count(id)) return false;
  int count = 0;
  if (KR_Kit().RADorivuGetMaintianData(m_nHandle, 1104, m_pRows, count, m_nRowBytes, reinterpret_cast<char*>(&key), 1,
                                       0) != 0 ||
      !m_pRows || count <= 0) {
    // Room and array must agree: with a null array, a leftover size would promise the next read
    // space that does not exist.
    if (!m_pRows) m_nRowBytes = 0;
    m_missing[id] = true;
    return false;
  }
  // The room only grows here, since a reused array keeps its full size: one 292-byte record read
  // into 584 bytes leaves 584.
  if (count * kSnapshotSize > m_nRowBytes) m_nRowBytes = count * kSnapshotSize;
  std::memcpy(&out, m_pRows, sizeof out);
  m_snapshots[id] = out;
  return true;
}

void CKR_PlaybookMarket::GetSnapshotByTradeCode(const char* tradeCode, KRMD_struOptionSnapshot& out) {
  std::memset(&out, 0, sizeof out);
  CKRDCM_struOptionMarketCode row;
  if (!GetCodeRowByTradeCode(tradeCode, row)) return;
  KRMD_struOptionBasicInfo basic;
  // Only the code, trading code and name are filled, which is all GetSnapshotOfContract uses of
  // this record. Going through it shares its cache of hits and misses.
  std::memset(&basic, 0, sizeof basic);
  std::memcpy(basic.szOptionCode, row.szOptionCode, sizeof basic.szOptionCode);
  std::memcpy(basic.szTradeCode, row.szTradeCode, sizeof basic.szTradeCode);
  std::memcpy(basic.szContractName, row.szName, sizeof basic.szContractName);
  if (!GetSnapshotOfContract(basic, row.nMarket, out)) std::memset(&out, 0, sizeof out);
}

void CKR_PlaybookMarket::FillRowGreeks(KR_struPolicyCode& row) {
  if (!HasServer()) return;
  for (int leg = 0; leg < 2; ++leg) {
    const char* code = row.arrLeg[leg].szTradeCode;
    // A leg without a trading code is skipped, as in the second leg of a single-contract strategy.
    if (!code[0]) continue;
    CKRDCM_struOptionMarketCode key;
    if (!GetCodeRowByTradeCode(code, key)) continue;
    int count = 0;
    if (KR_Kit().RADorivuGetMaintianData(m_nHandle, 1105, m_pRows, count, m_nRowBytes, reinterpret_cast<char*>(&key), 1,
                                         0) != 0 ||
        !m_pRows || count <= 0) {
      if (!m_pRows) m_nRowBytes = 0;
      continue;
    }
    // The indicator read hands out an array of its records only (it never reuses the one it is given): the
    // array now holds these, however large the price read's array was, and that is what a price read may reuse.
    m_nRowBytes = count * kIndicatorSize;
    // The rows are consumed at once, because the next leg's read may overwrite or replace the
    // array. Indicator rows are not cached.
    krpb::TakeGreeks(reinterpret_cast<const KRMD_struOptionIndicator*>(m_pRows), count, leg, row);
  }
}
