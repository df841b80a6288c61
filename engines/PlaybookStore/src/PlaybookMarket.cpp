// The market-data lookups of the strategy library, through the engine kit.
#include "PlaybookMarket.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

const int kBasicSize = sizeof(KRMD_struOptionBasicInfo);
const int kCodeSize = sizeof(CKRDCM_struOptionMarketCode);
const int kSnapshotSize = sizeof(KRMD_struOptionSnapshot);
const int kIndicatorSize = sizeof(KRMD_struOptionIndicator);
static_assert(kCodeSize == 76, "");
static_assert(kSnapshotSize == 292, "");

std::mutex g_handleLock;
std::atomic<int> g_handle(-1);

// A code field as a key text: up to its first zero, at most `width` characters.
std::string Key(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}

}  // namespace

int KrPlaybook_FindOptionMarketHandle() {
  const int known = g_handle.load();
  if (known != -1) return known;
  std::lock_guard<std::mutex> lock(g_handleLock);
  if (g_handle.load() != -1) return g_handle.load();
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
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

CKR_PlaybookMarket::CKR_PlaybookMarket()
    : m_nHandle(KrPlaybook_FindOptionMarketHandle()), m_pRows(nullptr), m_nRowBytes(0) {}

CKR_PlaybookMarket::~CKR_PlaybookMarket() {
  delete[] m_basic.rows;
  delete[] m_codes.rows;
  delete[] m_pRows;
}

const char* CKR_PlaybookMarket::Find(List& list, int kind, int recSize, const char* tradeCode) {
  if (!HasServer() || !tradeCode) return nullptr;
  if (!list.loaded) {
    list.loaded = true;
    if (KR_Kit().RADorivuGetMaintianData(m_nHandle, kind, list.rows, list.count, 0, nullptr, 0, 0) != 0 ||
        !list.rows || list.count < 0) {
      list.rows = nullptr;
      list.count = 0;
    }
    list.byTradeCode.reserve(static_cast<size_t>(list.count));
    for (int i = 0; i < list.count; ++i) {
      const char* rec = list.rows + static_cast<size_t>(i) * recSize;
      list.byTradeCode.emplace(Key(rec + 16, 24), i);  // the trading code is at 16 in both kinds
    }
  }
  const auto it = list.byTradeCode.find(Key(tradeCode, 24));
  if (it == list.byTradeCode.end()) return nullptr;
  return list.rows + static_cast<size_t>(it->second) * recSize;
}

bool CKR_PlaybookMarket::GetBasicInfoByTradeCode(const char* tradeCode, KRMD_struOptionBasicInfo& out) {
  std::memset(&out, 0, sizeof out);
  const char* rec = Find(m_basic, 1032, kBasicSize, tradeCode);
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
  std::memcpy(key.szName, basic.szContractName, sizeof basic.szContractName);
  key.nMarket = marketType;
  const std::string id = Key(key.szOptionCode, 16) + '|' + std::to_string(marketType);
  const auto known = m_snapshots.find(id);
  if (known != m_snapshots.end()) {
    out = known->second;
    return true;
  }
  if (m_missing.count(id)) return false;
  int count = 0;
  if (KR_Kit().RADorivuGetMaintianData(m_nHandle, 1104, m_pRows, count, m_nRowBytes, reinterpret_cast<char*>(&key),
                                       1, 0) != 0 ||
      !m_pRows || count <= 0) {
    if (!m_pRows) m_nRowBytes = 0;
    m_missing[id] = true;
    return false;
  }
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
    if (!code[0]) continue;
    CKRDCM_struOptionMarketCode key;
    if (!GetCodeRowByTradeCode(code, key)) continue;
    int count = 0;
    if (KR_Kit().RADorivuGetMaintianData(m_nHandle, 1105, m_pRows, count, m_nRowBytes, reinterpret_cast<char*>(&key),
                                         1, 0) != 0 ||
        !m_pRows || count <= 0) {
      if (!m_pRows) m_nRowBytes = 0;
      continue;
    }
    if (count * kIndicatorSize > m_nRowBytes) m_nRowBytes = count * kIndicatorSize;
    krpb::TakeGreeks(reinterpret_cast<const KRMD_struOptionIndicator*>(m_pRows), count, leg, row);
  }
}
