// What both layouts read from the data layers.
#include <cstring>

#include "KrAssetPanel.h"
#include "KrHeads.h"
#include "KrMarketHead.h"
#include "KrServerHeld.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {
const int kOptionTradeKind = 10114;
const int kLogModule = 50002;
}  // namespace

// The server list goes back through its own library call, while the row buffers are released with
// delete[]; keep the two kinds apart.
CKRFundSource::~CKRFundSource() {
  FreeServers();
  delete[] m_pFunds;
  delete[] m_pPositions;
  delete[] m_pMarkets;
  delete[] m_pBasic;
}

// Pointer and count are reset together because a count of 0 is what makes FindTradeServer read the
// list again.
void CKRFundSource::FreeServers() {
  KR_ZIVeravFreeAccountInfo(m_pServers, m_nServers);
  m_pServers = nullptr;
  m_nServers = 0;
}

// The pointer leads into the kept list, so it is good until the next FreeServers. Null means no
// list or no chosen entry.
const CKRZIVeravServerAccountInfo* CKRFundSource::OptionEntry() const {
  if (!m_pServers || m_nOptionIndex < 0 || m_nOptionIndex >= m_nServers) return nullptr;
  return &m_pServers[m_nOptionIndex];
}

bool CKRFundSource::TradeServerEnded() const {
  return KrHeldServerEnded(m_nOptionServer, &KR_ZIVeravGetServerState);
}

// Returns 1 when the list has an entry of the wanted kind, even one without a login row, and 0
// otherwise. A return of 0 leaves m_nOptionServer at its former value but, once a list was read,
// empties the account.
int CKRFundSource::FindTradeServer() {
  if (m_nServers != 0 && TradeServerEnded()) {
    FreeServers();  // the kept list names a server that has ended: read it again
    m_nOptionIndex = -1;
  }
  if (m_nServers == 0) {
    CKRZIVeravServerAccountInfo* list = nullptr;
    int count = 0;
    if (KR_ZIVeravGetServerAccoutInfo(list, count, 0) != 0 || !list || count <= 0) {
      KR_ZIVeravFreeAccountInfo(list, count);
      return 0;
    }
    m_pServers = list;
    m_nServers = count;
  }
  int found = -1;
  for (int i = 0; i < m_nServers; ++i)
    if (m_pServers[i].nKind == kOptionTradeKind) {
      // The first matching entry wins.
      found = i;
      break;
    }
  m_strAccount.Empty();
  if (found < 0) {
    FreeServers();  // read again next time
    return 0;
  }
  // The id is copied out before the list may be freed below. With no login row yet,
  // m_nOptionServer is therefore set while OptionEntry() gives null.
  m_nOptionServer = m_pServers[found].nServerId;
  m_nOptionIndex = found;
  const CKRZIVeravServerAccountInfo& e = m_pServers[found];
  if (e.pLoginRows && e.nLoginCount > 0) {
    // The fund account of the login row's common block (16 bytes at 24).
    m_strAccount = CString(e.pLoginRows + 24, int(strnlen(e.pLoginRows + 24, 16)));
  } else {
    // Logged in later: the next call reads the list again (the index stays until then).
    FreeServers();
    m_nOptionIndex = -1;
  }
  return 1;
}

// Starts from nothing each time, so a failed read leaves both handles at -1. The result speaks for
// the option market alone; the stock handle can be set even when 0 is returned.
int CKRFundSource::FindMarketServers() {
  delete[] m_pMarkets;
  m_pMarkets = nullptr;
  m_nMarkets = 0;
  m_nOptionMarket = m_nStockMarket = -1;
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_RADorivuGetServerAccoutInfo(list, count, 0) != 0 || !list || count <= 0) {
    delete[] list;
    return 0;
  }
  m_pMarkets = list;
  m_nMarkets = count;
  for (int i = 0; i < count; ++i) {
    // There is no break, so with several servers of one type the last one is kept.
    if (list[i].nType == KRRADORIVU_OPTION) m_nOptionMarket = list[i].nHandle;
    if (list[i].nType == KRRADORIVU_STOCK) m_nStockMarket = list[i].nHandle;
  }
  return m_nOptionMarket != -1 ? 1 : 0;
}

// The row buffer stays in m_pFunds between calls and is passed in again with its size. On failure
// the count becomes 0, which callers take as no rows, while the buffer itself is not freed here.
int CKRFundSource::ReadFunds() {
  if (m_nOptionServer == -1) return 0;
  int count = 0;
  if (KR_ZIVeravGetMaintianData(m_nOptionServer, 140301, m_pFunds, count, m_nFundBytes) != 0 || !m_pFunds)
    count = 0;
  m_nFunds = count;
  const int bytes = count * int(sizeof(CKROptionAnsFun0301));
  // The size never shrinks: two rows followed by one leave it at two rows' worth.
  if (bytes > m_nFundBytes) m_nFundBytes = bytes;
  return m_nFunds;
}

void CKRFundSource::LoadOptionBasicInfo() {
  if (KrHeldServerStale(m_nOptionMarket, &KR_RADorivuGetServerState)) FindMarketServers();
  if (m_nOptionMarket == -1) return;
  // The index was built from the rows in m_pBasic, so it is emptied before they are freed. Without
  // an option market the return above leaves rows and index as they were.
  m_index.Clear();
  delete[] m_pBasic;
  m_pBasic = nullptr;
  m_nBasic = 0;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(m_nOptionMarket, 1032, rows, count, 0, nullptr, 0, KR_TICKDATA_ALL) != 0 || !rows ||
      count <= 0) {
    delete[] rows;
    return;
  }
  m_pBasic = rows;
  m_nBasic = count;
  m_index.Build(reinterpret_cast<const KRMD_struOptionBasicInfo*>(m_pBasic), m_nBasic);
}

// The strip passes true and looks the server up itself; the panel passes false because its fund
// refresh does that. A failed read, unlike the early returns, drops the old rows.
void CKRFundSource::LoadPositions(bool findServer) {
  if (m_nOptionServer == -1 || TradeServerEnded()) {
    if (!findServer) return;  // the panel keeps the rows it has
    FindTradeServer();
    if (m_nOptionServer == -1) return;
  }
  delete[] m_pPositions;
  m_pPositions = nullptr;
  int count = 0;
  if (KR_ZIVeravGetMaintianData(m_nOptionServer, 140302, m_pPositions, count, 0) != 0 || !m_pPositions ||
      count <= 0) {
    delete[] m_pPositions;
    m_pPositions = nullptr;
    m_nPositions = m_nPositionBytes = 0;
    return;
  }
  m_nPositions = count;
  const int bytes = count * int(sizeof(CKROptionAnsFun0302));
  if (bytes > m_nPositionBytes) m_nPositionBytes = bytes;
}

// True means out was filled from a held row. Otherwise a subscription may be sent and false
// returned, so the figure can arrive on a later call.
bool CKRFundSource::Snapshot(const CKRDCM_struStockMarketCode& code, CKRDCM_struStockMarketData& out) {
  if (KrHeldServerStale(m_nStockMarket, &KR_RADorivuGetServerState)) FindMarketServers();
  if (m_nStockMarket <= 0) return false;
  CKRDCM_struStockMarketCode item = code;
  char* rows = nullptr;
  int count = 0;
  const bool held = KR_RADorivuGetMaintianData(m_nStockMarket, 1101, rows, count, 0, reinterpret_cast<char*>(&item),
                                               1, KR_TICKDATA_ALL) == 0 &&
                    rows && count > 0;
  if (held) std::memcpy(&out, rows, sizeof out);
  delete[] rows;
  if (held) return true;
  // The market layer keeps snapshots of the stocks some window asked for: ask once for this one.
  const std::string key(item.szCode, strnlen(item.szCode, sizeof item.szCode));
  // insert() reports true for a new code, which limits the request to one per code. Erasing it
  // after a failed send lets the next call try again.
  if (m_notify && m_subscribed.insert(key).second) {
    long date = 0, time = 0;
    KR_GetTimeInfo(date, time);
    __KR_ReqHead_Normal head = KrMarketHeadOne(1101, 1, int(sizeof item), HandleToLong(m_notify), int(date), int(time));
    if (KR_RADorivuSendReqData(m_nStockMarket, reinterpret_cast<char*>(&head), reinterpret_cast<char*>(&item), nullptr,
                               nullptr, nullptr, nullptr) < 0) {
      KR_AddLogInfo(kLogModule, 5, "标的行情订阅失败:%s", key.c_str());
      m_subscribed.erase(key);
    }
  }
  return false;
}

bool CKRFundSource::PutDeliveryFund(bool findServer, double& yuan) {
  // Contract records are loaded while there are none and then reused; positions are read on every
  // call. The test's estimate for a put below its strike is quantity × strike × unit / 10000: 5 ×
  // 25000 × 10000 / 10000 = 125000 yuan.
  if (m_nBasic == 0) LoadOptionBasicInfo();
  LoadPositions(findServer);
  return krasset::PutDeliveryFund(
      m_index, reinterpret_cast<const CKROptionAnsFun0302*>(m_pPositions), m_nPositions,
      [this](const CKRDCM_struStockMarketCode& code, CKRDCM_struStockMarketData& out) { return Snapshot(code, out); },
      yuan);
}
