// StockDeskCore: the stock trade window's rules without windows, called by its query window, its panes,
// its strips and its small controls (StockDesk's window classes):
//   - the quantity edit's typing and tidy, the code edit's key rule, the quantity label's grouping;
//   - the query rows (110302, 110303, 110304, 110306) and the list's coded texts and row colours;
//   - the order and fill filters and the type list, the fill book (distinct fills of the day and the
//     position text the next fill query starts after), the keep-ticks comparison;
//   - the batch cancel plan (ordered contract numbers, requests of at most 10,000 rows), the 408-byte
//     cancel row and the 101-byte cancel request head.
// Portable, so the rules are tested natively and fuzzed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "KrHeads.h"
#include "KrStockKitCore.h"
#include "KrStockTradeLines.h"
#include "TradeRecStockOrder.h"
#include "TradeRecStockQuery.h"

namespace krstockdesk {

enum {
  kModule = 40012,         // the query panes' log module
  kCancelLogModule = 40008,  // the lines of cancel rows sent
  kLoginBlockSize = 220,
  kHolderRowSize = 119,    // CKRStockAnsFun0300
  kOrderRowSize = 318,     // CKRStockAnsFun0303 / 0304
  kFillRowSize = 342,      // CKRStockAnsFun0306
  kPositionRowSize = 237,  // CKRStockAnsFun0302
  kQueryRowSize = 337,     // CKRStockReqFun0303
  kPositionQuerySize = 313,  // CKRStockReqFun0302
  kCancelRowSize = 408,    // CKRStockReqFun0201
  kCancelAnswerSize = 172, // CKRStockAnsFun0201
  kCancelBatch = 10000,    // rows of one cancel request at most
  kPositionTextSize = 40,
};
static_assert(sizeof(CKRStockAnsFun0303) == kOrderRowSize, "order row");
static_assert(sizeof(CKRStockAnsFun0306) == kFillRowSize, "fill row");
static_assert(sizeof(CKRStockAnsFun0302) == kPositionRowSize, "position row");
static_assert(sizeof(CKRStockReqFun0303) == kQueryRowSize, "query row");
static_assert(sizeof(CKRStockReqFun0302) == kPositionQuerySize, "position query row");
static_assert(sizeof(CKRStockReqFun0201) == kCancelRowSize, "cancel row");
static_assert(sizeof(CKRStockAnsFun0201) == kCancelAnswerSize, "cancel answer row");
static_assert(sizeof(__KR_ReqHead_Normal) == 101, "request head");
static_assert(offsetof(__KR_ReqHead_Normal, szRoute) == 57, "route at 57");
static_assert(offsetof(__KR_ReqHead_Normal, nReqClass) == 93, "int at 93");

// Pane kinds of the query list.
enum PaneKind { kPaneNone = 0, kPaneCancel = 1, kPaneFills = 2, kPaneOrders = 3, kPanePositions = 4 };

// ---- small controls ------------------------------------------------------------------------------------

// Keys as the quantity and code edits see them (virtual-key codes).
enum : int {
  kKeyBack = 0x08, kKeyTab = 0x09, kKeyEnter = 0x0D, kKeyEscape = 0x1B, kKeyDelete = 0x2E,
  kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28,
  kKey0 = 0x30, kKey9 = 0x39, kKeyA = 0x41, kKeyZ = 0x5A, kKeyPad0 = 0x60, kKeyPad9 = 0x69,
  kKeyF1 = 0x70, kKeyF12 = 0x7B,
};

// What the quantity edit does with a key press.
struct AmountKey {
  enum Action { kPass, kDrop, kSet } action = kPass;  // normal processing / dropped / text set, key dropped
  std::string text;                                  // kSet: the new text
  int caret = 0;                                     // kSet: the caret position
};
// The digits a key adds to the quantity edit's text without a selection: none beyond this many.
enum : int { kAmountEditDigits = 9 };
// The quantity edit's key rule over its text (GBK digits and ",") and selection [selStart, selEnd).
AmountKey AmountEditKey(const std::string& text, int selStart, int selEnd, int key);
// A paste into the quantity edit, held to the typing rule: the pasted text (its "," ignored) replaces the
// selection when it is only digits and the result has at most kAmountEditDigits digits and no leading zero;
// then kSet with the text grouped again and the caret after the pasted digits. Anything else is refused as a
// whole (kDrop): the edit keeps its text, a paste is never cut into another number.
AmountKey AmountEditPaste(const std::string& text, int selStart, int selEnd, const std::string& pasted);
// The longest text the quantity edit holds: kAmountEditDigits digits and their separators.
int AmountEditTextLimit();
// The quantity edit's text after it loses the focus: every "," and every leading zero removed, then grouped.
std::string AmountEditTidy(const std::string& text);
// Digits grouped by three from the right ("1234567" -> "1,234,567").
std::string GroupDigits(const std::string& digits);
// The quantity label's text: when atoi(text) is not 0, its leading digits (after a minus sign) grouped by
// three; otherwise the text unchanged.
std::string AmountStaticText(const std::string& text);
// The code edit's rule: whether a key press is dropped (length counted without ",").
bool CodeEditDrops(const std::string& text, bool hasSelection, int key, bool ctrlDown);

// ---- the query list --------------------------------------------------------------------------------------

// The coded text of a cell of format 31201-31204 whose field bytes are given; false (text left as the list
// made it) for another format or an unknown value.
bool CodedText(int format, const char* field, size_t size, std::string* text);
// The text colour of a row of a pane kind (kinds 1 and 3 read the type at byte 254 of a 318-byte row, kind 2
// at byte 278 of a 342-byte row): red for types 1, 11 and 13, green for 2, 12 and 14; false otherwise.
bool RowTextColour(int kind, const char* row, size_t size, uint32_t* colour);
struct MenuEntry {
  unsigned id;
  const char* caption;  // GBK
};
// The list's context menu of a pane kind: "复制" first, then the kind's own commands.
std::vector<MenuEntry> ListMenu(int kind);

// ---- query rows -------------------------------------------------------------------------------------------

// The 337-byte row of 110303 / 110304 ('0' at 292) or 110306 ('1' at 292 and the position text at 297).
CKRStockReqFun0303 OrderQueryRow(const char* login220, char direction, const std::string& position);
// The 313-byte row of 110302.
CKRStockReqFun0302 PositionQueryRow(const char* login220);

// ---- filters -------------------------------------------------------------------------------------------

// The type filter of the type list's index (1 -> 1, 2 -> 2, 3 -> 11, 4 -> 12, 5 -> 13, 6 -> 14, else 0).
int TypeFilterOf(int index);
// The type list's entries: seven for a credit account, else "全部", "买入", "卖出".
std::vector<std::string> TypeListEntries(bool credit);
// Whether a login row marks a credit account (bit 0 of byte 216).
bool IsCreditLogin(const char* login220);
// The rows (of rowSize bytes, type int at typeOffset, code text at 92) whose code contains the code filter
// (when not empty) and whose type equals the type filter (when not 0), in order.
std::vector<char> FilterRows(const char* rows, int count, int rowSize, int typeOffset, const std::string& code,
                             int type);

// ---- the fill book --------------------------------------------------------------------------------------

// The key that tells fills apart: code, market, shareholder, the texts at 252, 204 and 180, the fill status.
std::string FillKey(const char* row342);

// The fill pane's fills: every distinct fill received since the pane was built, in arrival order, and the
// position text the next fill query asks after, kept for one local day.
class FillBook {
 public:
  // Before a query: a day of the month other than the kept one clears the position text and is kept.
  void BeforeQuery(int dayOfMonth);
  // An answer's rows (342 bytes each): the position text is cleared, then taken from the last row unless it
  // begins with "KRCD_"; rows whose key is held already are left out. The number of rows added.
  int Take(const char* rows, int count);
  const std::vector<char>& Rows() const { return m_rows; }
  int Count() const { return static_cast<int>(m_rows.size() / kFillRowSize); }
  const std::string& Position() const { return m_position; }
  int Day() const { return m_day; }

 private:
  std::vector<char> m_rows;
  std::unordered_set<std::string> m_keys;
  std::string m_position;
  int m_day = 0;
};

// ---- keep ticks -------------------------------------------------------------------------------------------

// Whether the cancellable pane's list keeps what it shows: as many new rows as previous ones and every
// previous row has a new row with the same order number, code, market, shareholder, filled quantity and type.
bool SameCancelRows(const char* previous, int previousCount, const char* rows, int count);

// ---- cancels ----------------------------------------------------------------------------------------------

// The 408-byte cancel row of one cancellable row (318 bytes): the login block (zeros when null) with its
// texts at 0-7, 8-23 and 24-39 replaced by the shareholder row's (when given), then the order's fields.
CKRStockReqFun0201 CancelRow(const char* login220, const char* holderRow, const char* orderRow);
// The batch cancel: the held rows' indexes for each request, walking the contract numbers in ascending
// order, the first held row of each number, a request sent after every 10,000th number of the walk when it
// holds rows. Numbers no held row carries add nothing.
std::vector<std::vector<int>> CancelPlan(const std::set<std::string>& numbers, const char* rows, int count,
                                         int batch = kCancelBatch);
// The contract number text (byte 180) of a cancellable row.
std::string ContractNumber(const char* row318);
// The first held row with a contract number; -1 when none.
int FirstRowOf(const std::string& number, const char* rows, int count);
// The 101-byte head of a cancel request of count rows: service 2000000, function 110201, one group of count
// rows of 408 bytes, the route from the first 8 characters of the shareholder row (when given), answer 1825
// to wnd (a 32-bit handle value), the date and time of one local clock reading, 2000000 at byte 93.
__KR_ReqHead_Normal CancelHead(int count, const char* holderRow, int32_t wnd, long date, long time);

// Log lines, StockKit's: a cancel row sent (module 40008, level 2), a 110201 answer row (level 7), an error line.
using krstock::CancelAnswerLine;
using krstock::CancelRequestLine;
using krstock::ErrorLine;

}  // namespace krstockdesk
