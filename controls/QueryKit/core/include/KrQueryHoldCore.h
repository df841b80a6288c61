// The position pane's rules without windows: the valuation of the option positions (140302 rows) from the
// market records the pane reads (basic information 1032, option snapshots 1104, underlying snapshots 1101)
// and the fee records of the settings store; the close-position dialog's price resolution and its checks;
// the close-order rows of one position and of all positions with their per-order maximum. The position
// pane (CKRWnd_QueryHold) and the panes derived from it call these; portable, tested natively.
//
// Prices are in 1/10000 yuan; money values (market value, profits) in yuan.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "FeedRows.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"
#include "KrWaitedRows.h"
#include "TradeRecOptionOrder.h"
#include "TradeRecOptionQuery.h"

namespace krhold {

typedef CKROptionAnsFun0302 HoldRow;            // 359 bytes
typedef KRMD_struOptionBasicInfo BasicInfo;     // 1032, 220 bytes
typedef KRMD_struOptionSnapshot OptionSnap;     // 1104, 292 bytes
typedef CKRDCM_struStockMarketData StockSnap;   // 1101, 324 bytes
typedef CKRDCM_struOptionMarketCode OptionCode; // 1012, 76 bytes: also the option key of a 1104 request

// The fee record of the settings store: 7 fees of Shanghai options, then 7 of Shenzhen, each group buy
// open, buy close, sell open, sell close, covered open, covered close, exercise (yuan per contract).
enum { kRateFees = 14 };

// Market-data market of a position's exchange: 6 for 12 (Shanghai), 7 for 11 (Shenzhen), else 0.
int SnapMarketOf(int exchange);
// The option key of a position row for a 1104 snapshot request: its contract code, trade code and contract
// name (the first 32 bytes), and SnapMarketOf its exchange.
OptionCode OptionKeyOf(const HoldRow& r);
// The market the close dialog is given: 1 -> 0, 2 -> 1, 12 -> 6, 11 -> 7, else -1.
int DialogMarketOf(int exchange);
// The market of a basic-information record: 6 when its underlying code begins "600" or "51", else 7.
int BasicMarket(const BasicInfo& b);
// Price decimals of a contract: 4 when the basic record's underlying kind is "EBS" or "30", else 3.
int PriceDecimals(const BasicInfo& b);

// ---- valuation -----------------------------------------------------------------------------------------

// The market records of one refresh.
struct HoldMarket {
  const BasicInfo* basics = nullptr;
  int basicCount = 0;
  const OptionSnap* options = nullptr;
  int optionCount = 0;
  const StockSnap* underlyings = nullptr;
  int underlyingCount = 0;
  const int32_t* rates = nullptr;  // the last fee record (kRateFees ints), null when there is none
  int selfCalc = 0;                // KRSELFCALC_OPTION
};

// The market records of one refresh indexed once for the rows being valued (one pass over each array,
// lookups without allocation): basic records by (contract code, market), the first counting; option
// snapshots by (contract code, market), the last counting; underlying snapshots by the first 6 characters
// of their code, the first counting. Keys that no row asks for are not kept.
class HoldIndex {
 public:
  HoldIndex(const HoldMarket& m, const HoldRow* rows, int count);
  const BasicInfo* Basic(const char* code16, int market) const;
  const OptionSnap* Option(const char* code16, int market) const;
  const StockSnap* Underlying(const char* code) const;

  // A code of at most 16 characters (up to its first zero) with a market.
  struct Key {
    uint64_t a = 0, b = 0;
    int market = 0;
    bool operator==(const Key& o) const { return a == o.a && b == o.b && market == o.market; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  static Key MakeKey(const char* code, size_t n, int market);

 private:
  struct Slot {
    const BasicInfo* basic = nullptr;
    const OptionSnap* option = nullptr;
  };
  std::unordered_map<Key, size_t, KeyHash> contracts_;  // -> slots_
  std::vector<Slot> slots_;
  std::unordered_map<Key, const StockSnap*, KeyHash> underlyings_;
};

// What the valuation of one row read from the market records (for the fee step and for tests).
struct RowInputs {
  int64_t underlying = 0;  // U
  int64_t multiplier = 0;  // M (0 without a basic record)
  int64_t strike = 0;      // K
  bool call = false;
  int64_t closePrice = 0;    // C: the opposite best, else last, else previous close
  int64_t currentPrice = 0;  // P: last, else previous close
};

// Values one row with the records it found (any may be null): exercise profit, market value (kinds '0'
// and '1'; kind '2' keeps the received one), current price, the derived cost price (self calculation
// off, received cost 0 or less), then CalcFee. Results within 0.000001 of 0 become 0 where the rule says.
// With a basic record, the exercise profit is not a number (shown "-") without the underlying's or the option's
// price.
RowInputs CalcHoldRow(HoldRow& row, const BasicInfo* basic, const OptionSnap* snap, const StockSnap* under,
                      int selfCalc, const int32_t* rates);
// The fee step: reference profit net of open and close fees, and the fee-adjusted cost price. Nothing
// when multiplier is 0 or less. rates null: both fees 0.
void CalcFee(int64_t multiplier, int64_t closePrice, HoldRow& row, const int32_t* rates);
// Every row of a refresh: nothing without rows or without basic records.
void CalcHoldProfit(HoldRow* rows, int count, const HoldMarket& market);

// ---- the close dialog ------------------------------------------------------------------------------------

// The price choice list (combo 6015) and the price step list (combo 6016): item text, code, steps.
struct ChoiceItem {
  const char* text;  // GBK
  int code;
  int steps;         // for the step list
};
const std::vector<ChoiceItem>& PriceChoices();  // item 6 ("现价") selected at start
const std::vector<ChoiceItem>& PriceSteps();    // item 5 ("不浮动") selected at start
enum { kChoiceStartItem = 6, kStepStartItem = 5 };

// The proposed limit price (1/10000 yuan) for a choice code and a number of steps, from the contract's
// snapshot and basic record, with the decimals the dialog shows it in.
struct ProposedPrice {
  int64_t price = 0;
  int decimals = 3;
  std::string text;  // as the price edit shows it
};
ProposedPrice ResolvePrice(int choiceCode, int steps, const OptionSnap& snap, const BasicInfo& basic);

// The dialog's check of "平仓". priceType: 1 limit, else market; marketItem: the selected item of the FAK/FOK
// combo. On success post says what goes to the pane (wParam, the price) and quantity the entered one.
// The texts are read with the order windows' one strict parse (KrOrderPrice at the contract's decimals,
// KrOrderQuantity): a text that is not exactly a number of its kind ("1.5" as a quantity, a price with more
// decimals than the contract's, a blank or a group comma) is refused, never read as another number.
struct OkInput {
  bool allMode = false;
  int priceType = 1;
  int marketItem = 0;
  std::string priceText, quantityText;
  bool bareTexts = false;  // the refusal texts without the closing "!" (the strategy builder's)
  int decimals = 4;        // the contract's price decimals (3 or 4)
};
struct OkResult {
  bool ok = false;
  const char* message = nullptr;  // GBK, when refused
  int priceType = 1;              // wParam of WM_KR_HOLDPAYOFF
  int64_t price = 0;              // lParam (its low 32 bits)
  int64_t quantity = 0;           // the entered quantity (single mode)
};
OkResult CheckOk(const OkInput& in);

// The snapshot of a contract by its code (16 bytes) and market-data exchange, both equal; null when none is.
const OptionSnap* ExactSnap(const OptionSnap* snaps, int count, const char* code16, int exchange);

// ---- close orders ------------------------------------------------------------------------------------------

// The order side (2 sell for kind '0', 1 buy for '1' and '2'; 0 other kinds) and covered flag of a position.
int CloseSide(char kind);
char CloseCovered(char kind);
// Fills an order row (zeroed first) to close a position: contract code, exchange, price type, side,
// covered flag, close, price (for type 1 only) and the smaller of the available and the typed quantity.
void CloseRow(const HoldRow& pos, int priceType, int64_t price, int64_t quantity, CKROptionReqFun0200& out);
// The "全平" limit price of a position: the first snapshot with its trade code, at the opposite best (bid 1
// for a sell, ask 1 for a buy), else last, else previous close; 0 without a snapshot.
int64_t CloseAllPrice(const HoldRow& pos, const OptionSnap* snaps, int count);
// The per-order maximum of a position's close: Shenzhen (11) from the contract rows (140122) by trade
// code, Shanghai (12) from the basic records by trade code; the limit maximum for types 1 and 9, else the
// market maximum. 0 when none applies.
int64_t CloseMaxPerOrder(const HoldRow& pos, int priceType, const CKROptionAnsFun0122* contracts, int contractCount,
                         const BasicInfo* basics, int basicCount);

// ---- requests of several rows waiting for their answers ----------------------------------------------------

// The order rows of each request sent (by pack id) that no answer row has answered yet (KrWaitedRows.h). The
// transport answers a request of several rows in parts; when the rest never comes (or the link is lost), its own
// answer carries no rows and the outcome of the rows still waited for is unknown: they are named to the trader,
// to be looked up in 当日委托. Answer rows take the waited rows they name (contract, side, quantity; else the
// first still waited); a failure that carries no rows is one part and takes the first row still waited.
std::string WaitedOrderKey(const CKROptionReqFun0200& row);
std::string WaitedOrderKey(const CKROptionAnsFun0200& row);
struct WaitedOrderKeyOf {
  template <class Row>
  std::string operator()(const Row& row) const {
    return WaitedOrderKey(row);
  }
};
using WaitingOrders = KrWaitedRows<CKROptionReqFun0200, WaitedOrderKeyOf, KrWaitedStray::kTakesFirst>;
// The trader's text for rows whose outcome is unknown: the transport's notice, then one line per row with its
// contract, side and quantity.
std::string UnknownOrdersText(const std::vector<CKROptionReqFun0200>& rows);
// The trader's text for a refused close: each refused row's contract and the server's reason, or, for a refusal
// without row texts, the answer's own reason (headText, at most headSize bytes).
std::string RefusedCloseText(const char* headText, size_t headSize, const CKROptionAnsFun0200* rows, int count);

}  // namespace krhold
