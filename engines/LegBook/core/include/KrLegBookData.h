// The portable part of LegBook: a position's data (head, two sides with their accounts, trade types,
// legs, logs, kept trade rows and answers, pending orders, the request map), the operations on it that
// need no outside library (accounts, trade types, legs, logs, unfinished legs, the row bookkeeping of
// the position's own orders and answers), the position file's bytes (writer and bounded reader) and the
// two order price rules. No locks here: the Windows part holds the position lock around every call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "KrLegBookRecords.h"
#include "KrQuoteRows.h"
#include "FeedRows.h"

// ---- the clock of the model: local date yyyymmdd and time hhmmssmmm from one reading ----------------
typedef void (*KR_ArbClockFun)(int* date, int* timeMs);
// Installs the clock the model stamps its rows with; null restores the C library's local time.
// Returns the previous one.
KR_ArbClockFun KR_ArbSetClock(KR_ArbClockFun fn);
void KR_ArbNow(int* date, int* timeMs);
// Seconds since midnight of the model's clock.
int KR_ArbSecondsOfDay();

// A side's trade account: the trade data layer's server record, deep-copied by value.
struct KR_ArbAccount {
  int serverId = 0;
  int type = 0;               // KRZIVERAV_TYPE
  std::vector<char> login;    // 244-byte login rows
  std::vector<char> holders;  // 119-byte shareholder rows
  std::vector<int32_t> items;
  int LoginCount() const { return static_cast<int>(login.size() / KR_ARB_LOGIN_ROW); }
  int HolderCount() const { return static_cast<int>(holders.size() / KR_ARB_HOLDER_ROW); }
  // The account number of the first login row (16 characters at byte 24), "" without one.
  std::string LoginText() const;
  // The account number of the first shareholder row (16 characters at byte 24), "" without one.
  std::string HolderText() const;
};

// A cancel that is to be followed by a new order once it is confirmed: the cancel row sent, the new trade
// type (zero when none was given), the caller's window and message, the second of the day it was made
// and its lifetime in seconds.
struct KR_ArbReSend {
  std::vector<char> cancelRow;  // a 408-byte stock or 402-byte option cancel row
  __KR_TradeType type{};
  uint64_t notify = 0;
  int message = 0;
  int madeSeconds = 0;
  int lifetime = 150;
};

struct KR_ArbSide {
  KR_ArbAccount account;
  __KR_TradeType open{};
  __KR_TradeType close{};
  std::vector<__KR_BasketStock> legs;
  std::vector<__KR_TradeInfo_Log> logs;
  __KR_BasketStock refLeg{};
  int fillRowsSeen = 0;
  std::vector<CKRStockAnsFun0303> stockOrders;
  std::vector<CKRStockAnsFun0304> stockCancellables;
  std::vector<CKRStockAnsFun0306> stockFills;
  std::vector<CKROptionAnsFun0303> optOrders;
  std::vector<CKROptionAnsFun0304> optCancellables;
  std::vector<CKROptionAnsFun0306> optFills;
  std::vector<__KR_StockAnsKeep> stockAnsKeeps;
  std::vector<__KR_OptionAnsKeep> optAnsKeeps;
  std::vector<__KR_StockCancelKeep> stockCancelKeeps;
  std::map<std::string, __KR_OrderTrace> pending;    // code of the row sent -> its trace
  std::map<std::string, KR_ArbReSend> stockReSends;  // code of the cancel row -> the entry (one per code)
  std::map<std::string, KR_ArbReSend> optReSends;
  bool IsOption() const { return account.type == KR_ARB_ACC_OPTION; }
};

// Which kept rows a merge takes.
enum KR_ArbRows {
  KR_ARBROWS_STOCK_ORDERS,
  KR_ARBROWS_STOCK_CANCELLABLES,
  KR_ARBROWS_STOCK_FILLS,
  KR_ARBROWS_OPTION_ORDERS,
  KR_ARBROWS_OPTION_CANCELLABLES,
  KR_ARBROWS_OPTION_FILLS,
};

// The send routine of the order engine: rows of a function to the side account's trade server. Returns
// what the trade data layer returned (above 0 when sent) and the request's pack id.
struct KR_ArbSendFun {
  virtual ~KR_ArbSendFun() = default;
  virtual int Send(const KR_ArbAccount& account, int function, int rowCount, int rowSize, const char* rows,
                   int64_t& packId) const = 0;
};

// What the chase needs from outside: the limit price of an option (code of 16 characters) for a chase
// price kind and float step code (below 1 when there is no market data), and the send of its rows with
// the window and message of the last entry visited.
struct KR_ArbChaseHooks {
  virtual ~KR_ArbChaseHooks() = default;
  virtual int Price(const char* code16, int priceKind, int stepCode) const = 0;
  virtual int Send(const KR_ArbAccount& account, uint64_t notify, int message, int function, int rowCount, int rowSize,
                   const char* rows, int64_t& packId) const = 0;
};

// What a re-order of an unfinished leg needs of the market: the order price of the leg for a trade
// type's price kind and float step code (an option from its snapshot, a stock as a buy from its
// snapshot), 0 without market data.
struct KR_ArbQuoteFun {
  virtual ~KR_ArbQuoteFun() = default;
  virtual int OptionPrice(const __KR_BasketStock& leg, int priceKind, int stepCode) const = 0;
  virtual int StockPrice(const __KR_BasketStock& leg, int priceKind, int stepCode) const = 0;
};

// CancelUnfinished's answer for a position that has not been opened (the caller shows its box).
enum { KR_ARB_UNOPENED = -2 };
// The text of that box: with or without the re-order.
const char* KR_ArbUnopenedText(int reSend);

class KR_ArbPositionData {
 public:
  __KR_ArbPositionHead head{};
  KR_ArbSide side[2];
  std::map<int64_t, __KR_RequestMark> requests;  // pack id -> the request
  int stockFillBusy = 0;

  static bool ValidSide(int s) { return s == 0 || s == 1; }

  // Deep copy of the account, fill rows seen reset, a hidden "交易账号" log row. -1 for a bad side.
  int SetAccount(int s, const KR_ArbAccount& account);
  // which 0 opening, 1 closing; the closing trade kind is then derived from the opening one.
  int SetTradeType(int which, int s, const __KR_TradeType& type);
  // Name, multiple and legs of a side; a hidden "设置样本" row when writeLog is 1. (Subscribing the
  // legs' market data is the caller's.)
  int SetLegs(int s, double multiple, int n, int writeLog, const char* name, const __KR_BasketStock* legs);
  void AddLog(int s, int hidden, const char* text, const char* category, char status);
  std::vector<__KR_TradeInfo_Log> VisibleLogs(int s) const;
  std::vector<__KR_Unfinish> ListUnfinished(int s) const;
  static int ClosingKindOf(int openingKind);

  // ---- bookkeeping of the position's own rows; loading 1 for rows fed at run time, 0 from the file.
  int MergeOptionOrders(int s, const CKROptionAnsFun0303* rows, int n, int loading);
  int MergeOptionCancellables(int s, const CKROptionAnsFun0304* rows, int n);
  int MergeOptionFills(int s, const CKROptionAnsFun0306* rows, int n, int loading);
  int MergeStockOrders(int s, const CKRStockAnsFun0303* rows, int n, int loading);
  int MergeStockCancellables(int s, const CKRStockAnsFun0304* rows, int n);
  int MergeStockFills(int s, const CKRStockAnsFun0306* rows, int n, int loading);
  // Answers of this position's option order requests (140200) and stock cancel requests (110201).
  void OnOptionOrderAnswers(const CKROptionAnsFun0200* rows, const char* headErrorText, int headResult, int n);
  void OnStockCancelAnswers(const CKRStockAnsFun0201* rows, int n);

  // Keeps the mark of a request sent for a side: its pack id, the account's text and the order reference.
  void MarkRequest(int64_t packId, const KR_ArbAccount& account, const char* orderRef24);

  // Registers a pending-order trace under its code (one per code: a second is not kept).
  bool AddPending(int s, const __KR_OrderTrace& trace);

  // Sends the orders of one side for opening (0) or closing (1) in one request: one row per leg, the
  // targets written into the legs, a request mark, one pending trace and one log row per row sent. A leg
  // without a shareholder row of its market, a suspended stock leg when closing, or a row of quantity 0
  // or a price at or below 0 gets a failure log row and no row. Nothing is recorded when the send is
  // refused. 1 when a request was sent, 0 otherwise.
  int SendSideOrders(int s, int openClose, const KR_ArbSendFun& send);

  // Cancels the given cancellable rows of a side in one request (stock rows on a stock side, option rows
  // on an option side; any other side or account sends nothing). With reSend 1 and the request sent,
  // one re-send entry per code (an earlier entry of a code stays), holding type (or zeros), notify,
  // message and the second of the day. -1 when rows are missing or n < 1, else 0; sent is set when the
  // request was made.
  int CancelStockOrders(int s, const CKRStockAnsFun0304* rows, int n, const __KR_TradeType* type, int reSend,
                        const KR_ArbSendFun& send, uint64_t notify, int message, bool* sent = nullptr);
  int CancelOptionOrders(int s, const CKROptionAnsFun0304* rows, int n, const __KR_TradeType* type, int reSend,
                         const KR_ArbSendFun& send, uint64_t notify, int message, bool* sent = nullptr);

  // Cancel and re-order of unfinished legs of a side. Refused (-1) while the side has not been started
  // (statuses 1, 4, 9, 12 for side 1; 2, 6, 10, 14 for side 0) or for a bad side; KR_ARB_UNOPENED at
  // status 0 or below. Otherwise, for each row whose leg has no order on its way: the side's first
  // cancellable row of the leg in the side's direction is cancelled, or, without one and with a new
  // type, the remaining quantity is ordered again at that type's price (not at status 8 or 16, when no
  // leg is unfinished). The cancels go in one request, the re-orders in another, each with its mark,
  // pending traces and log rows; "没有需要撤单数据" when nothing was to be cancelled. With reSend 1 and
  // the cancels sent, re-send entries (option: every cancel row; stock: those of the rows named). Last,
  // the re-send entries of both sides that have reached their lifetime are dropped. 0.
  int CancelUnfinished(int s, const __KR_Unfinish* rows, int n, const __KR_TradeType* type, int reSend,
                       const KR_ArbSendFun& send, const KR_ArbQuoteFun& quotes, uint64_t notify, int message);
  // The order row of an unfinished leg under a new trade type: the leg's fields and the account part,
  // the remaining quantity (stock: rounded up to whole lots unless the kind is 1 or 5), the side's
  // direction (closing kind above status 8, else opening kind), price type 1 and the type's price.
  // 0 built; -1 for a missing argument, a bad side, a kind without a direction, no leg of that code or
  // no shareholder row of the leg's market.
  int BuildStockReOrderRow(CKRStockReqFun0200* row, const __KR_Unfinish* u, int s, const __KR_TradeType* type,
                           const KR_ArbQuoteFun& quotes) const;
  int BuildOptionReOrderRow(CKROptionReqFun0200* row, const __KR_Unfinish* u, int s, const __KR_TradeType* type,
                            const KR_ArbQuoteFun& quotes) const;
  // Drops the re-send entries of both sides whose age at nowSeconds (seconds of the day) is positive and
  // at least their lifetime. The number dropped.
  int ExpireReSends(int nowSeconds);

  // A run: asks for a status (1, 2, 3 open side 0, side 1, both; 9, 10, 11 close them). Refused (-1,
  // nothing changed) for a negative request, an opening request at status 3 or above 8, and at status
  // 16. A closing request while closing writes a log row per side and returns 0. Otherwise start stamps,
  // closing targets of a position closed before it was opened, the cancels of every kept cancellable row
  // before such an early close, the side sends and the status merge. When no request at all was sent
  // the status stays, a failure log row says so and the result is -1 (so a run never ends at 0 or 8, the
  // statuses that would save every position). The caller refreshes the legs' values first.
  int Run(int requested, const KR_ArbSendFun& send, uint64_t notify, int message);

  // The chase of cancelled option orders: for each option re-send entry of a side (side 0, then side 1)
  // whose withdrawal is proven by a fill row (kind '1') or else an order row (status '5' or '6') of its
  // contract or second number with a withdrawn quantity above 0, a new order for that quantity: a
  // market order FAK (chase kind 14) or FOK (13), else a limit order at hooks.Price (an entry without a
  // price waits). One 140200 request per side; sent: a request mark, a pending trace and a log row per
  // row and the entries removed; refused: the entries of the rows taken are dropped with a failure log
  // row naming their codes. 0.
  int ChaseOrders(const KR_ArbChaseHooks& hooks);

  // The fill accounting of a pass: targets recomputed at status 0 and 8, the legs' filled quantities and
  // average prices from the side's fill rows, the floating profit sum, the progress and the status
  // advance. save is set when the new status asks for all positions to be saved. 0, or -1 when neither
  // side has legs. (The valuation from market data runs before it, outside this part.)
  int UpdateFills(bool* save);

 private:
  bool GuardAccount(int s, const char* rowAccount, bool option) const;
  void Settle(int s, const char* code, size_t codeLen, const char* contract, bool cancelSettles);
};

// ---- the order reference and the pending trace ----------------------------------------------------
// "KR", year % 100, month, day, hour + 1, minute + 1, second + 1 as byte values, the kind character and
// the side ('0'/'1'), zero-filled to 24 bytes; local time from one reading.
void KR_MakeOrderRef(char* buffer24, char kind, int side);
// The four variants of a trace: row is a stock (344) or option (338) order row, or a stock (408) or
// option (402) cancel row.
enum KR_TraceVariant { KR_TRACE_STOCK_ORDER, KR_TRACE_OPTION_ORDER, KR_TRACE_STOCK_CANCEL, KR_TRACE_OPTION_CANCEL };
void KR_MakeOrderTrace(__KR_OrderTrace& trace, KR_TraceVariant variant, const char* row, const char* orderRef,
                       char kind = '0');

// ---- order rows -------------------------------------------------------------------------------------
// Trade kinds 0-9: the order direction (1 buy, 2 sell, 11-14 the credit kinds) and the text; 0 and ""
// for any other kind.
int KR_TradeKindDirection(int kind);
const char* KR_TradeKindText(int kind);
// The side of a trade kind's direction: 'B' buy, 'S' sell (codes 2, 12 and 14), 0 for a kind without one.
char KR_TradeKindSide(int kind);
// A leg's market kind to the order row's market code: 1 -> 2, 6 -> 12, else 1.
int KR_MarketCodeOfLeg(int marketKind);
// Fill a zeroed row from the leg ('0' opening target and price, else closing) and the account (login row
// part, the shareholder row of the leg's market). 0; -1 for a missing argument or no shareholder row.
int KR_FillStockOrderRow(CKRStockReqFun0200* row, char openClose, const __KR_BasketStock* leg,
                         const KR_ArbAccount* account);
int KR_FillOptionOrderRow(CKROptionReqFun0200* row, char openClose, const __KR_BasketStock* leg,
                          const KR_ArbAccount* account);

// The log text of an order row sent: "<head>:<shareholder account>,<code>,数量:<quantity>,价格:<price>,<price
// type> " (price in yuan); row is a 338-byte option or a 344-byte stock order row.
void KR_OrderRowText(char* out, size_t size, const char* head, const char* row, bool option);
// Cancel rows from a cancellable row: the first 220 bytes of the account's first login row, the row's
// market, shareholder account, seat, code, contract and second numbers, the order reference and the
// row's direction block. 0; -1 for a missing argument.
int KR_FillStockCancelRow(CKRStockReqFun0201* out, const CKRStockAnsFun0304* row, const KR_ArbAccount* account,
                          const char* orderRef24);
int KR_FillOptionCancelRow(CKROptionReqFun0201* out, const CKROptionAnsFun0304* row, const KR_ArbAccount* account,
                           const char* orderRef24);
// Sends count cancel rows (stock 110201, 408 bytes; option 140201, 402 bytes) or order rows (stock
// 110200, 344 bytes; option 140200, 338 bytes) of the side account in one request. 1 when the request
// was made (its pack id in mark->nPackId), 0 for a missing argument, no rows or a refused send.
int KR_SendCancelRows(const KR_ArbAccount* account, bool option, const char* rows, int count, __KR_RequestMark* mark,
                      const KR_ArbSendFun& send);
int KR_SendOrderRows(const KR_ArbAccount* account, bool option, const char* rows, int count, __KR_RequestMark* mark,
                     const KR_ArbSendFun& send);
// Keeps a re-send entry of a cancel row under the row's code (its first codeLen characters at byte 272)
// unless the code has one already.
void KR_AddReSend(std::map<std::string, KR_ArbReSend>& map, const char* cancelRow, int rowSize, size_t codeLen,
                  const __KR_TradeType* type, uint64_t notify, int message, int madeSeconds);
// The status after a run that sent something: the merges of a second side joining, else requested.
int KR_ArbMergeStatus(int status, int requested);

// ---- the position file ----------------------------------------------------------------------------
// What a file holds, in the shape the reader hands to a fresh position.
struct KR_ArbFileImage {
  __KR_ArbPositionHead head{};
  KR_ArbAccount account[2];   // server id 0
  __KR_TradeType types[4]{};  // side 0 open, side 0 close, side 1 open, side 1 close
  std::vector<__KR_TradeInfo_Log> logs[2];
  std::vector<__KR_BasketStock> legs[2];
  std::vector<CKRStockAnsFun0303> stockOrders[2];
  std::vector<CKRStockAnsFun0306> stockFills[2];
  std::vector<CKROptionAnsFun0303> optOrders[2];
  std::vector<CKROptionAnsFun0306> optFills[2];
  std::vector<__KR_StockAnsKeep> stockKeeps[2];
  std::vector<__KR_OptionAnsKeep> optKeeps[2];
};

enum { KR_ARBFILE_HEAD_SIZE = 264 };
// The bytes of a position's file (head and body in the file's order; visible log rows only).
std::vector<char> KR_ArbFileBytes(const KR_ArbPositionData& p);
// Reads a file from a buffer. Every count and size is checked against the bytes: a head size that is
// not 264, a negative count or size, a block that runs past the end, or a rows block of size 0 with
// rows, rejects the file. 0 and the image; -1 with the reason in why.
int KR_ArbFileRead(const char* data, size_t size, KR_ArbFileImage& image, std::string* why);
// Gives a read image to a freshly made position in the reader's order (accounts, trade types, logs,
// legs, the eight row blocks through the merges with loading 0, the kept answers). The head's id,
// reference, dates, status and values come from the file.
void KR_ArbApplyImage(KR_ArbPositionData& p, const KR_ArbFileImage& image);
// "<id>_<date>_<time>.data" of a head.
std::string KR_ArbFileName(const __KR_ArbPositionHead& head);

// ---- price rules (prices x 10000) ------------------------------------------------------------------
// Step codes -5..5 to steps: 1,2,5,10,20 and their negatives; any other code 0.
int KR_StepsOfCode(int stepCode);
// The option order price of a price kind (0 upper limit, 1 lower limit, 2 last, 3-7 second book side
// level 5..1, 8-12 first book side level 5..1) plus the float steps. basic is the option's basic
// information or null when the lookup found no market data.
int KR_OptionPriceFrom(int kind, const KRMD_struOptionSnapshot& snapshot, const KRMD_struOptionBasicInfo* basic,
                       int stepCode);
// The stock or fund order price: selector 0 best ask, 1 best bid (falling back to the last price, then
// the previous close), plus steps ticks (negated for direction 'S'), held within the limit prices.
// Decision: a limit price of 0 (a snapshot that carries none) holds nothing, rather than pulling every
// price down to 0 or up to 0.
int KR_StockStepPrice(int selector, const KRMD_struStockSnapshot& snapshot, char direction, int steps);
