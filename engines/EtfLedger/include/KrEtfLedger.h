// EtfLedger: ETF arbitrage positions for a host program. Two families of plain exports work alike on
// two separate sets of positions: KR_ETFBASEPOS_* (premium and discount arbitrage, files "*.data") and
// KR_ETFBASESP1_* (self-help positions, files "*.dat1"). Each family keeps at most 30 positions, a file
// per position in its data directory and a log file per position under "ETFLog".
//
// Rows handed out by the Get...ByPrjID calls follow one rule: the caller passes its array and, in
// count, how many rows it holds; a larger set replaces the array (delete[] then new[]); count comes back
// as the number of rows; the caller frees the array with delete[].
// Result codes of the calls that name a position: -1 unknown id, -2 no object, -3 the position refused
// (the calls with argument checks shift these codes, see each line).
#pragma once

#include <windows.h>

#include "KrEtfRecords.h"
#include "KrExport.h"

#ifdef ETFLEDGER_BUILD
#define ETFLEDGER_API KR_DLL_EXPORT
#else
#define ETFLEDGER_API KR_DLL_IMPORT
#endif

#define KR_ETF_FAMILY_EXPORTS(P)                                                                                    \
  ETFLEDGER_API int P##Init(char* dir);                                                                             \
  ETFLEDGER_API int P##SetLoginAccInfo(int tradeHandle, char* account, char* shareholders, int count);              \
  ETFLEDGER_API int P##SetMainHwnd(HWND wnd, int message);                                                          \
  ETFLEDGER_API int P##Exit();                                                                                      \
  ETFLEDGER_API int P##SetInfo(int selector, int* value);                                                           \
  ETFLEDGER_API int P##GetInfo();                                                                                   \
  ETFLEDGER_API int P##SetEntrust(CKRStockAnsFun0303* rows, int count);                                             \
  ETFLEDGER_API int P##Delete(__int64* id);                                                                         \
  ETFLEDGER_API int P##DeleteAll();                                                                                 \
  ETFLEDGER_API int P##GetAllPosInfo(__KR_ETFPosInfo*& list, int& count);                                           \
  ETFLEDGER_API int P##GetPosInfoByPrjID(__int64 id, __KR_ETFPosInfo* out);                                         \
  ETFLEDGER_API int P##GetETFTradeTypeByPrjID(__int64 id, __KR_ETFTradeType* out);                                  \
  ETFLEDGER_API int P##GetBasketInfoByPrjID(__int64 id, __KR_ETFBasketStock*& rows, int& count);                    \
  ETFLEDGER_API int P##GetUnfinishByPrjID(__int64 id, __KR_ETFUnfinish*& rows, int& count);                         \
  ETFLEDGER_API int P##GetHoldByPrjID(__int64 id, CKRStockAnsFun0302*& rows, int& count);                           \
  ETFLEDGER_API int P##GetEntrustByPrjID(__int64 id, CKRStockAnsFun0303*& rows, int& count);                        \
  ETFLEDGER_API int P##GetRevocEntrustByPrjID(__int64 id, CKRStockAnsFun0304*& rows, int& count);                   \
  ETFLEDGER_API int P##GetBusinessCountByPrjID(__int64 id, int* count);                                             \
  ETFLEDGER_API int P##GetBusinessByPrjID(__int64 id, CKRStockAnsFun0306*& rows, int& count);                       \
  ETFLEDGER_API int P##GetTradeLogCountByPrjID(__int64 id, int* count);                                             \
  ETFLEDGER_API int P##GetTradeLogByPrjID(__int64 id, __KR_ETFTradeLog*& rows, int& count);                         \
  ETFLEDGER_API int P##SetAccountByPrjID(__int64 id, char* account);                                                \
  ETFLEDGER_API int P##SetBasketInfoByPackID(__int64 id, __KR_ETFBasketStock* rows, int count);                     \
  ETFLEDGER_API int P##SetUnTradeFlagByPrjID(__int64 id, int row, int flag);                                        \
  ETFLEDGER_API int P##SetETFTradeTypeByPrjID(__int64 id, __KR_ETFTradeType* type);                                 \
  ETFLEDGER_API int P##SetUseStoreFlagByPrjID(__int64 id, int flag);                                                \
  ETFLEDGER_API int P##SetUpDownFlagByPrjID(__int64 id, int flag);                                                  \
  ETFLEDGER_API int P##SetEntrustAnsByPackID(__int64 packId, CKRStockAnsFun0200* rows, int count);                  \
  ETFLEDGER_API int P##SetCancelAnsByPackID(__int64 packId, CKRStockAnsFun0201* rows, int count);                   \
  ETFLEDGER_API int P##CancelByPrjID(__int64 id, HWND wnd, int message, CKRStockAnsFun0304* rows, int count);       \
  ETFLEDGER_API int P##CancelUnfinishByPrjID(__int64 id, HWND wnd, int message, __KR_ETFUnfinish* rows, int count); \
  ETFLEDGER_API int P##ReEntrustByPrjID(__int64 id, HWND wnd, int message, __KR_ETFTradeType* type,                 \
                                        CKRStockAnsFun0304* rows, int count);                                       \
  ETFLEDGER_API int P##ReEntrustUnfinishByPrjID(__int64 id, HWND wnd, int message, __KR_ETFTradeType* type,         \
                                                __KR_ETFUnfinish* rows, int count);

extern "C" {
KR_ETF_FAMILY_EXPORTS(KR_ETFBASEPOS_)
KR_ETF_FAMILY_EXPORTS(KR_ETFBASESP1_)

// Keeps the quote server handle (both families use it). -1 for 0.
ETFLEDGER_API int KR_ETFBASEPOS_SetMarketServerID(int quoteServer);
// kind 0 premium, 1 discount; -1 other kinds, -2 at 30 positions (after a message box), -3 no memory.
// A null *info gets a new record (freed by the caller with delete).
ETFLEDGER_API int KR_ETFBASEPOS_Create(int kind, __KR_ETFPosInfo*& info);
ETFLEDGER_API int KR_ETFBASESP1_Create(__KR_ETFPosInfo*& info);
ETFLEDGER_API int KR_ETFBASEPOS_GetPosTradeInfoByPrjID(__int64 id, __KR_ETFPosTradeInfo* out);
ETFLEDGER_API int KR_ETFBASESP1_GetPosTradeInfoByPrjID(__int64 id, __KR_ETFPosTradeInfo* out, int selector);
// etfInfo null clears the ETF. -1 bad arguments, -2 unknown id, -3 no object, -4 refused (past stage 0).
ETFLEDGER_API int KR_ETFBASEPOS_SetETFInfoByPrjID(__int64 id, char* etfInfo, char* constituents, char* name);
ETFLEDGER_API int KR_ETFBASESP1_SetETFInfoByPrjID(__int64 id, char* etfInfo, char* constituents, char* name,
                                                  int selector);
// -1 units below 1, -2 unknown id, -3 no object, -4 refused.
ETFLEDGER_API int KR_ETFBASEPOS_SetUnitByPrjID(__int64 id, int units);
ETFLEDGER_API int KR_ETFBASESP1_SetUnitByPrjID(__int64 id, int units, int selector);
// Trading: -1 unknown id, -2 no object, -3 the position refused (its trade log tells why). The arbitrage
// family trades by the position's kind (buy: the basket of a premium, the ETF of a discount position);
// the self-help family by the side given (0 as premium, 1 as discount).
ETFLEDGER_API int KR_ETFBASEPOS_BuyByPrjID(__int64 id, HWND wnd, int message);
ETFLEDGER_API int KR_ETFBASEPOS_SellByPrjID(__int64 id, HWND wnd, int message);
ETFLEDGER_API int KR_ETFBASEPOS_ExchangeByPrjID(__int64 id, HWND wnd, int message);
ETFLEDGER_API int KR_ETFBASESP1_BuyByPrjID(__int64 id, HWND wnd, int message, int side);
ETFLEDGER_API int KR_ETFBASESP1_SellByPrjID(__int64 id, HWND wnd, int message, int side);
ETFLEDGER_API int KR_ETFBASESP1_ExchangeByPrjID(__int64 id, HWND wnd, int message, int side);
}
