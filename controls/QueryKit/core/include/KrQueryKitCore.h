// The query windows' rules without windows: the owner cell formats of the query list (codes 31201-31218)
// with their colours, the right-click menus per pane kind, the query deck's pane and tab tables, the fill
// pane's row filter, the order row's account fields and the texts of the order, answer and cancel-answer
// log lines. QueryKit's list, panes and order-row helpers call these; portable (no Windows header), so they
// are tested natively under the sanitizers and fuzzed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace krquery {

// Pane kinds of the query list.
enum PaneKind {
  kPaneCancel = 1,
  kPaneFill = 2,
  kPaneOrder = 3,
  kPaneHold = 4,
  kPaneCondition = 5,
  kPaneStatistics = 6,
  kPaneExercise = 7,
  kPaneShortage = 8,
  // The lists of a combination position's detail views: 31212/31213 without the sell indent and with the
  // call and put exercise words, 31216 'B'/'S' as buy/sell, 31217 0/1 as ordered/not ordered.
  kPaneComboLedger = 9,
};

// Text colours (COLORREF values: 0x00BBGGRR).
const uint32_t kRed = 0x0000FF;
const uint32_t kGreen = 0x008000;

enum { kFirstOwnerCode = 31201, kLastOwnerCode = 31218 };

// What an owner cell shows.
struct Cell {
  std::string text;
  bool coloured = false;  // colour holds the text colour; false: the list's own
  uint32_t colour = 0;
};

// Formats one cell of the owner codes 31201-31218 for a list of pane kind `kind`. record is the whole row
// (recordSize bytes), the value lies at offset with length bytes (a value that does not fit the record
// reads as zeros). False for any other code (the caller keeps its text). A code whose value is not listed
// gives an empty text, except where the raw field is kept (31212-31214 with an unlisted side, 31216, 31217
// outside kinds 1 and 3): then the text is the field's bytes up to the first zero.
bool FormatCell(int kind, int code, const char* record, int recordSize, int offset, int length, Cell& out);

// One item of a pane's right-click menu.
struct MenuItem {
  unsigned id;
  const char* caption;  // GBK
};
// The menu of a pane kind, "复制" (32500) first; any other kind: "复制" alone.
std::vector<MenuItem> MenuOf(int kind);

enum {
  kCmdCopy = 32500,
  WM_KRQUERY_ROWCLICK = 32517,
  WM_KRQUERY_ROWDBLCLK = 32518,
};

// ---- the deck's panes and tabs ------------------------------------------------------------------------

// Panes of the deck, in creation order (index = pane number below).
struct PaneRow {
  int id;            // control id
  const char* text;  // window text
  bool visible;      // created visible
  int left, top, right, bottom;
  int kind;          // the pane kind of its list
};
const std::vector<PaneRow>& DeckPanes();

// Tab rules.
enum TabRule { kTabAlways = 0, kTabCondition = 1, kTabShortage = 2 };
struct TabRow {
  const char* caption;  // exactly as shown, spaces included
  int pane;             // index into DeckPanes()
  int rule;             // TabRule
};
const std::vector<TabRow>& DeckTabTable();
// The tabs the deck adds, in order: the table's rows whose rule holds (the condition tab when condition is
// set, the shortage tab when showShortage is 1).
std::vector<TabRow> DeckTabs(bool condition, int showShortage);
// The tab active after creation (" 持仓 ").
const int kActiveTabAfterCreate = 3;

// ---- query rows and answers -----------------------------------------------------------------------------

// The 353-byte query row of 140303 (mode 0) and 140306 (mode 5): the login block, the mode, zeros.
CKROptionReqFun0303 QueryRow(const char* loginBlock220, int mode);

// The fill rows a pane shows: those of the 424-byte rows whose position text (offset 220) does not begin
// "KRCD_" (rows the client's own trade data layer makes), in their order. count <= 0 or no rows: empty.
std::vector<char> ShownFills(const char* rows, int count);

// ---- order rows ---------------------------------------------------------------------------------------

enum { kAccountRecordSize = 119, kLoginBlockSize = 220 };
// The first of count 119-byte account records whose exchange (int at 40) is the given one; null when none.
const char* MatchAccount(const char* records, int count, int exchange);
// Fills the account fields of an order row whose exchange is set: the login block, then from the matched
// account record its fields at 0 (8 bytes), 8 (16) and 24 (16) over the row's first bytes, the shareholder
// code (44) and the field at 84 (32), then the reference (at most 23 characters). False, with the row
// untouched, when no record has the row's exchange or the login block is missing.
bool FillOrderAccount(CKROptionReqFun0200& row, const char* loginBlock220, const char* records, int count,
                      const char* reference);

// ---- coded texts of the trade records ----------------------------------------------------------------------

// Business kind (int): 1 买入, 2 卖出, 3 ETF申购, 4 ETF赎回, 11 融资买入, 12 融券卖出, 13 买券还券, 14 卖券还款,
// 15 直接还券, 16 直接还款, 21 担保品划入, 22 担保品划出. Stock market (int): 1 深A, 2 沪A, 3 深B, 4 沪B, 5 特转A,
// 6 特转B. Fill kind (character): '0' 普通成交, '1' 撤单成交, '2' 废单成交. Order status (character): '0' 未报,
// '1' 正报, '2' 已报, '3' 已报待撤, '4' 部成待撤, '5' 部撤, '6' 已撤, '7' 部成, '8' 已成, '9' 废单, 'a' 待报,
// 'b' 场内拒绝. "" for any other code.
const char* BusinessKindText(int kind);
const char* StockMarketText(int market);
const char* FillKindText(int kind);
const char* OrderStatusText(int status);

// ---- markets --------------------------------------------------------------------------------------------

// The trade market code of a market data market type: 0 to 1, 1 to 2, 2 to 5 to 100 to 103, 6 to 12, 7 to 11;
// -1 for any other type.
int TradeMarketOf(int marketType);
// The market data market type of a trade market code: 1 to 0, 2 to 1, 12 to 6, 11 to 7; -1 for any other code.
int MarketTypeOf(int tradeMarket);
// Whether an option's underlying code (n bytes, read up to its first zero) is a Shanghai one: it begins
// "600" or "51". The basic record's market type is 6 for those, else 7.
bool ShanghaiUnderlying(const char* code, size_t n);

// ---- price decimals -------------------------------------------------------------------------------------

// Whether an option's prices and strike have four decimals, from the underlying kind text of its basic record
// (4 bytes at offset 88, read up to the first zero within them): "EBS", or "30" as well under the rule that
// takes it (the windows whose rule names only "EBS" pass kEbsOnly). A null text has three decimals.
enum FourDecimalRule { kEbsOrThirty = 0, kEbsOnly = 1 };
bool FourDecimalKind(const char* kind4, int rule = kEbsOrThirty);

// ---- server links --------------------------------------------------------------------------------------

// Whether a market or trade server's link carries requests, from what the data layer's state call answered
// (KR_RADorivuGetServerState, KR_ZIVeravGetServerState: the state itself, -1 for an unknown server): no for
// -1, 0 (not connected or lost), 5 (a connect failed) and 6 (the socket is open, the link not yet ready).
bool ServerLinked(int state);

// ---- sounds --------------------------------------------------------------------------------------------

enum { kSoundFill = 1000, kSoundOrderSent = 1001, kSoundOrderFailed = 1002, kDefaultParamSize = 880 };
// The file a sound kind plays from the first 880-byte settings record: empty when the kind is unknown, its
// flag is 0 or its path is empty.
std::string SoundPath(const char* record880, int kind);

// ---- log lines -----------------------------------------------------------------------------------------

// Text sets of the order lines: the close orders of the position pane and the re-orders of the
// cancellable-order pane.
enum TextSet { kCloseOrderSet = 0, kReorderSet = 1 };
// The module number a text set logs under (40009, 50001).
int ModuleOf(int textSet);
// The direction word of a side (1 buy, 2 sell, 31 call exercise, 32 put exercise, 33 lock, 34 unlock) with
// the row's open/close ('0' open, '1' close, else neither) and covered ('0' not covered) characters: 买开 买平
// 备平 买入 卖开 备开 卖平 卖出 in every word set; the exercise and lock words by the set: 行权 行权 锁定 解锁
// (the lists' short words), 认购行权 认沽行权 锁定 解锁 (the combination ledger's), 认购行权 认沽行权 证券锁定 证券解锁
// (the log lines'). The re-order lines' set (kTradeWords) names the trade in full instead: 买入开仓 for a buy
// with '0', 买入平仓 for a buy with any other character, 卖出开仓 卖出平仓 the same, then 认购行权 认沽行权 锁定
// 解锁; the covered character does not count there. Empty for other sides.
enum SideWords { kShortWords = 0, kLedgerWords = 1, kLogWords = 2, kTradeWords = 3 };
const char* SideWord(int side, char openClose, char covered, int words);
// The direction word of an order row's log line (SideWord with kLogWords).
const char* DirectionText(int side, char openClose, char covered);
// The line logged for an order row sent (decimals 4 or 3 for the limit price); empty for price types
// without a line.
std::string EntrustOrderLine(const CKROptionReqFun0200& row, const char* contractName, int decimals, int textSet);
// The same line from its parts: a direction word given by the caller, the contract code and name, the
// quantity, the price type and the price in 1/10000 yuan.
std::string OrderLineText(const char* direction, const char* code, const char* contractName, long long quantity,
                          int priceType, int64_t price, int decimals, int textSet);
// Which taken rows of an order answer get a line: the caller's rule. Every price type (1, 9, 4, 6, 8, 3, 2, 5)
// by default; the quick-trade ladder writes none for the market types 2 (对方最优), 3 (本方最优) and 5
// (五档FAK). Failed rows get their line under either rule.
enum EntrustLineRule { kEveryPriceTypeLine = 0, kLadderLines = 1 };
// The lines of an order answer (210-byte rows) and of a cancel answer (172-byte rows), one per row that
// has one. A row failed when its own result code (offset 0) is not 0, whatever its text says.
std::vector<std::string> EntrustAnswerLines(const CKROptionAnsFun0200* rows, int count,
                                            int rule = kEveryPriceTypeLine);
std::vector<std::string> CancelAnswerLines(const CKROptionAnsFun0201* rows, int count);

// A fixed text field as a string (up to its first zero, at most n bytes).
std::string FieldText(const char* p, size_t n);

}  // namespace krquery
