// The market-data center's login (100), market selection (102) and code lists (1010 stock, 1011 future,
// 1012 option) from the peer's market model.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrHeads.h"
#include "PeerCore.h"
#include "PeerInternal.h"
#include "ToolBox.h"

namespace {

// The markets the login answer offers: Shenzhen and Shanghai securities, futures, both option markets.
const int kMarkets[] = {0, 1, 2, 6, 7};

// The field is zeroed in full first, so a shorter text leaves no old bytes behind it, and at most
// size - 1 bytes are copied, so the last byte stays a terminator. size must be at least 1.
void Text(char* dst, size_t size, const std::string& src) {
  std::memset(dst, 0, size);
  std::memcpy(dst, src.data(), std::min(size - 1, src.size()));
}

// Each factor of ten in the tick takes one decimal off the four that a tick of 1 needs: 1 gives 4,
// 10 and 50 give 3, 100 gives 2, 10000 gives 0. The d > 0 test keeps larger ticks at 0.
int Decimals(long long tick) {
  int d = 4;
  for (long long t = tick; t >= 10 && d > 0; t /= 10) --d;
  return d;
}

bool Listed(int funNo, const PeerInstrument& s) {
  switch (funNo) {
    case 1010: return s.kind == KR_INSTR_STOCK || s.kind == KR_INSTR_INDEX;
    case 1011: return s.kind == KR_INSTR_FUTURE;
    case 1012: return s.kind == KR_INSTR_OPTION;
    default: return false;
  }
}

KRMD_struSecurityCode CodeRow(const PeerInstrument& s, const std::string& name) {
  KRMD_struSecurityCode r;
  std::memset(&r, 0, sizeof r);
  r.nContractNo = s.contractNo;
  r.nIndexFlag = s.snapshotType;
  Text(r.szCode, sizeof r.szCode, s.code);
  // Options carry their trade code here, while the other kinds repeat the code already put in
  // szCode.
  Text(r.szSecurityCode, sizeof r.szSecurityCode, s.kind == KR_INSTR_OPTION ? s.tradeCode : s.code);
  Text(r.szName, sizeof r.szName, name);
  const int32_t decimals = Decimals(s.tick);
  // Written by byte offset, so the store does not rely on how the field is aligned in the row.
  std::memcpy(reinterpret_cast<char*>(&r) + offsetof(KRMD_struSecurityCode, nPriceDecimals), &decimals, 4);
  return r;
}

}  // namespace

// False means the function number is not one of these and nothing was sent; true means an answer
// or an error went out. The frame must hold a whole request head, since it is copied before len is
// looked at.
bool PeerServeMarketCodes(KR_PeerCore& c, __int64 connId, __int64 packId, const char* frame, int len) {
  KR_struMarketFrameHead req;
  std::memcpy(&req, frame, sizeof req);
  const int funNo = req.nFunNo;
  if (funNo != 100 && funNo != 102 && (funNo < 1010 || funNo > 1012)) return false;
  // The request's rows of ints (102: the first int of each 12-byte row), within the frame.
  std::vector<int> params;
  const int64_t size = req.nItemGroups >= 1 ? req.nItemSize[0] : 0;
  // A row needs 4 bytes to yield an int, and a missing first group has size 0, so neither is read.
  // The offsets are 64-bit, and a count that claims more rows than the frame holds ends at the
  // last whole row.
  for (int64_t i = 0; size >= 4 && i < req.nItemCount[0]; ++i) {
    const int64_t at = int64_t(sizeof req) + i * size;
    if (at + size > len) break;
    params.push_back(KR_ReadInt32At(frame, size_t(at)));
  }
  if (funNo == 100) {
    KRMD_struLoginAns row;
    std::memset(&row, 0, sizeof row);
    Text(row.szText, sizeof row.szText, "行情登录成功");
    row.nDate = c.cfg.tradingDate;
    if (row.nDate <= 0) KRComBaseTool_GetDateMillTime(&row.nDate, nullptr);
    row.nMarketCount = int(sizeof kMarkets / sizeof kMarkets[0]);
    for (int i = 0; i < row.nMarketCount; ++i) row.arrnMarketNo[i] = kMarkets[i];
    KR_PeerSendMarketRows(connId, packId, funNo, &row, 1, sizeof row);
    return true;
  }
  // This check comes after the login, which needs no parameters, and before the functions that
  // must name a market.
  if (params.empty()) {
    PeerMarketError(c, connId, packId, funNo, KR_PEER_ERR_MALFORMED, "请求没有列出市场");
    return true;
  }
  // A selection is only acknowledged with an empty answer; the markets named are not kept.
  if (funNo == 102) {
    KR_PeerSendMarketRows(connId, packId, funNo, nullptr, 0, 0);
    return true;
  }
  const std::set<int> wanted(params.begin(), params.end());
  std::vector<KRMD_struSecurityCode> rows;
  int revision;
  {
    // The revision and the instruments are read under one lock, so the number sent belongs to the
    // rows sent.
    std::lock_guard<std::mutex> lock(c.broker.mx);
    revision = c.broker.market.CodeRevision();
    for (const PeerInstrument& s : c.broker.market.Instruments()) {
      if (!Listed(funNo, s) || !wanted.count(s.mdMarket)) continue;
      // A renewed list names its first row anew.
      std::string name = s.name;
      // rows is empty only until the first match, so the mark goes on the first row of this
      // answer, not of the whole market: at revision 2 its name ends in "#2".
      if (rows.empty() && revision > 0) name += "#" + std::to_string(revision);
      rows.push_back(CodeRow(s, name));
    }
  }
  KRMD_struCodeListInfo info;
  info.nValue1 = int(rows.size());
  info.nValue2 = revision;
  // The body is the info record followed directly by the code rows, the order in which the head
  // below describes its two groups. With no matching row the info still goes out, with a count of
  // 0.
  std::vector<char> body(sizeof info + rows.size() * sizeof(KRMD_struSecurityCode));
  std::memcpy(body.data(), &info, sizeof info);
  if (!rows.empty()) std::memcpy(body.data() + sizeof info, rows.data(), rows.size() * sizeof rows[0]);
  KR_struMarketAnsFrameHead head;
  std::memset(&head, 0, sizeof head);
  head.nFunNo = funNo;
  head.nItemGroups = 2;
  head.nItemCount[0] = 1;
  head.nItemSize[0] = sizeof info;
  head.nItemCount[1] = int(rows.size());
  head.nItemSize[1] = sizeof(KRMD_struSecurityCode);
  KR_PeerSendMarket(connId, packId, head, body.data());
  return true;
}
