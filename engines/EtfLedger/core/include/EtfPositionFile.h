// The position file of an ETF position, as bytes: a 172-byte head (head size, version, the head text,
// twelve count and record-size pairs, the trade-summary flag) and twelve blocks of count x size bytes.
// The reader takes a byte buffer, checks every count and size against what was read and against the
// table of record sizes before it copies, and reports the first failure as the result codes of the
// position loader; the writer gives the bytes of one position. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KrEtfRecords.h"

enum { KR_ETF_FILE_HEAD_BYTES = 172, KR_ETF_FILE_BLOCKS = 12 };
extern const char kKrEtfFileHeadText[];  // "KRETFPositonDataFile2013"
extern const int kKrEtfBlockSizes[KR_ETF_FILE_BLOCKS];

// Result codes of the reader.
enum {
  KR_ETFFILE_OK = 0,
  KR_ETFFILE_NOHEAD = -1,     // fewer than 4 bytes, or head size <= 4
  KR_ETFFILE_SHORTHEAD = -2,  // the rest of the head is cut
  KR_ETFFILE_HEADTEXT = -3,
  KR_ETFFILE_VERSION = -4,  // the int at 4 below 1
  KR_ETFFILE_INFO = -6,     // blocks 1 to 3 cut
  KR_ETFFILE_TRADETYPE = -7,
  KR_ETFFILE_BASKET = -9,
  KR_ETFFILE_ORDERS = -11,
  KR_ETFFILE_FILLS = -13,
  KR_ETFFILE_LOGS = -15,
  KR_ETFFILE_SENT = -17,
  KR_ETFFILE_PLANS = -19,
  KR_ETFFILE_EXCHANGE = -20,
  KR_ETFFILE_SUMS = -19,    // the trade summary rows share the plans' code
  KR_ETFFILE_LAYOUT = -21,  // a count or a record size that differs from the table
};

struct KrEtfPositionImage {
  __KR_ETFPosInfo info{};
  __KR_ETFPosTradeInfo tradeInfo{};
  char account[KR_ETF_ACCOUNT_BYTES]{};
  __KR_ETFTradeType tradeType{};
  std::vector<__KR_ETFBasketStock> basket;
  std::vector<CKRStockAnsFun0303> orders;
  std::vector<CKRStockAnsFun0306> fills;
  std::vector<__KR_ETFTradeLog> logs;  // oldest first
  std::vector<__KR_ETFSentEntrust> sent;
  std::vector<__KR_ETFStockPlan> plans;
  __KR_ETFExchange exchange{};
  std::vector<__KR_ETFTradeSum> sums;
  int32_t sumFlag = 0;
};

// Reads a position file. On failure `out` may hold the blocks read before the failure.
int KrEtfReadPositionBytes(const uint8_t* data, size_t size, KrEtfPositionImage& out);
std::vector<uint8_t> KrEtfWritePositionBytes(const KrEtfPositionImage& image);
// The record count of each block of the image's file.
void KrEtfBlockCounts(const KrEtfPositionImage& image, size_t counts[KR_ETF_FILE_BLOCKS]);

// The resets after reading: basket rows lose their quotes, holdings and order figures (quote state 3,
// 4 when the position is complete; price types and float ticks kept); plan records lose their pieces
// and fills (remaining = order quantity, idle, state 2 answered).
void KrEtfResetAfterRead(KrEtfPositionImage& image, bool complete);
// 1 when a basket row's market differs from the ETF's market.
int KrEtfCrossMarket(const __KR_ETFPosInfo& info, const __KR_ETFBasketStock* rows, int count);
