// KrEtfPricing.h - the ETF desk's arithmetic without windows: at what price a quantity trades by a
// price mode and tick offset, what a quantity is worth walked through a book, the basket rows the
// basket views show, both sides of the arbitrage after every fee, and the fee file's text. Portable
// (no Windows header): the market data manager of EtfDeskModule calls these under its lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KrMarketCodes.h"

namespace etfdesk {

typedef CKRDCM_struStockMarketData Snapshot;

// ---- price question -----------------------------------------------------------------------------
enum PriceSide {
    kSideBasketBuy = 2,   // walks the asks
    kSideBasketSell = 3,  // walks the bids
};
enum PriceMode {
    kPriceAuto = 0,        // "自动盘口": the level the quantity reaches
    kPriceUpperLimit = 1,  // "涨停价"
    kPriceLowerLimit = 2,  // "跌停价"
    kPriceLast = 3,
    kPriceAsk10 = 4, kPriceAsk9 = 5, kPriceAsk8 = 6, kPriceAsk7 = 7, kPriceAsk6 = 8,
    kPriceAsk5 = 9, kPriceAsk4 = 10, kPriceAsk3 = 11, kPriceAsk2 = 12, kPriceAsk1 = 13,
    kPriceBid1 = 14, kPriceBid2 = 15, kPriceBid3 = 16, kPriceBid4 = 17, kPriceBid5 = 18,
    kPriceBid6 = 19, kPriceBid7 = 20, kPriceBid8 = 21, kPriceBid9 = 22, kPriceBid10 = 23,
    kPriceModeLast = 23,
};
// side: kSideBasketBuy / kSideBasketSell, other values are non-basket uses whose nPrice is the price
// itself; bFlag: use stock (buys) or sell by available (sells); nPrice: the price mode for basket sides.
struct PriceParam {
    int nSide = 0;
    bool bFlag = false;
    int nQuantity = 0;
    int nPrice = 0;
    int nTicks = 0;  // -20 to 20
};

// Log levels as the desk's file log numbers them.
enum { kLevelInfo = 4, kLevelWarning = 8, kLevelDebug = 64 };
// Where the arithmetic's warning and debug lines go (null: nowhere). Wants is asked before a line is
// formatted, so a log that drops debug lines costs nothing per row.
class PriceLog {
public:
    virtual ~PriceLog() {}
    virtual bool Wants(int level) const { return level != kLevelDebug; }
    virtual void Line(int level, const std::string& text) = 0;
};

// The price in 1/10000 yuan at which p.nQuantity of the snapshot trades by p's mode and ticks.
uint32_t GetPrice(const Snapshot& s, const PriceParam& p, PriceLog* log = nullptr);
// The cost (side 2, asks) or proceeds (side 3, bids) of p.nQuantity shares walked through the book,
// in yuan x 10000; without a book the quantity at the last price or else the previous close.
int64_t GetMarketValue(const PriceParam& p, const Snapshot& s);

// ---- index by code ------------------------------------------------------------------------------
// Codes (texts of up to 24 bytes, read within the field) to a position. Built when a list is
// replaced; Find never allocates. The first position added for a code wins.
class CodeIndex {
public:
    void Clear();
    void Reserve(int count);
    void Add(const char* code, int position);
    int Find(const char* code) const;  // -1 when absent
    // Find over a whole 24-byte code field (a record's or snapshot's): read as three words, the bytes
    // after its terminator ignored. The per-row form of the basket passes.
    int FindField(const char* field24) const;
    int Size() const { return count_; }
    // Lookups made while counting is on (the benchmark's figure). Off by default: an index read by
    // several threads under a shared lock then writes nothing.
    void CountLookups(bool on) { counting_ = on; }
    uint64_t Lookups() const { return lookups_; }
private:
    struct Slot {
        uint64_t key[3];  // the code zero-padded to 24 bytes
        int position;
        bool used;
    };
    static uint32_t Hash(const uint64_t (&key)[3]);
    void AddKey(const uint64_t (&key)[3], int position);
    int FindKey(const uint64_t (&key)[3]) const;
    void Grow();
    std::vector<Slot> slots_;
    int count_ = 0;
    bool counting_ = false;
    mutable uint64_t lookups_ = 0;
};

// The snapshots a price question by code searches: the basket's list first, then the other list.
class SnapshotIndex {
public:
    void Build(const Snapshot* basket, int basketCount, const Snapshot* other, int otherCount);
    const Snapshot* Find(const char* code) const;
    const Snapshot* FindField(const char* field24) const;  // a 24-byte code field
    uint64_t Lookups() const { return index_.Lookups(); }
    void CountLookups(bool on) { index_.CountLookups(on); }
private:
    CodeIndex index_;
    const Snapshot* basket_ = nullptr;
    int basketCount_ = 0;
    const Snapshot* other_ = nullptr;
};

// GetPrice by code: sides other than 2 and 3, and a value question in a mode other than 0, give
// p.nPrice back with a warning; a code without a snapshot gives 0 with a warning.
int64_t GetPriceByCode(const SnapshotIndex& index, const char* code, const PriceParam& p, bool value,
                       PriceLog* log = nullptr);

// ---- transfer fee -------------------------------------------------------------------------------
// The transfer fee of one component line of q shares at rate per mille: 0 for 0, 1 yuan for above
// 0 up to 1, else the fee.
double LineTransferFee(int64_t quantity, double ratePerMille);

// ---- valuation ----------------------------------------------------------------------------------
// Side 0 discount (buy ETF, redeem, sell the basket), side 1 premium (buy the basket, create, sell).
struct EtfResult {
    double dBasketPerShare = 0;  // yuan per ETF share
    double dProfit = 0;          // yuan per creation unit
    int nComponents = 0;         // components traded on the market
    double dOrderValue = 0;      // yuan for the chosen units
    double dIopv = 0;            // estimated IOPV per share
};
// The sums behind a side's result (yuan; C in shares).
struct EtfSums {
    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0;
};
enum { kFeeCount = 12 };
struct ValuationInput {
    const char* etfCode = nullptr;
    bool listed = false;                     // the code is in the ETF list
    const KRMD_struETFInfo* record = nullptr;  // null: no record
    const KRMD_struETFBasket* rows = nullptr;
    int rowCount = 0;
    const SnapshotIndex* snapshots = nullptr;
    const CodeIndex* excluded = nullptr;     // may be null or empty
    float fees[kFeeCount] = {};              // the record's market
    int units = 0;                           // basket units of the order value
};
// 0, or -1 for a code outside the ETF list; the result (and sums) are zeroed first.
int ValueSide(int side, const ValuationInput& in, EtfResult& result, EtfSums* sums = nullptr,
              PriceLog* log = nullptr);
// Both sides in one pass over the rows (results[0] discount, results[1] premium; sums, when given,
// two of them): the figures and lines of ValueSide(0) and ValueSide(1), each row looked up once.
int ValueSides(const ValuationInput& in, EtfResult (&results)[2], EtfSums* sums = nullptr, PriceLog* log = nullptr);

// ---- basket rows --------------------------------------------------------------------------------
enum RowStatus { kRowNormal = 0, kRowUpperNoAsk = 1, kRowLowerNoBid = 2, kRowNoTrade = 3 };
struct ListParam {
    Snapshot snapshot;
    int64_t nSellable;
    int64_t nAvailable;  // available for creation and redemption
    int64_t nHeld;
    int64_t nUntraded;
    int nBuyQuantity;
    int nBuyPrice;
    int nSellQuantity;
    int nSellPrice;
    double dChange;
    int nStatus;
    double dCashValue;
};
// True for the cash-substitution flags '2' to '5'.
bool IsCashSubstituted(char flag);
// Status and change of a row from its snapshot.
void RowStatusAndChange(ListParam& row);
// The rest of a row once its position is filled: untraded quantity, cash value, quantities and
// prices. basketRow null: the snapshot has no basket row (the ETF's own), nothing more is set.
void RowQuantitiesAndPrices(ListParam& row, const KRMD_struETFBasket* basketRow, bool excluded,
                            const PriceParam& buy, const PriceParam& sell, int units, PriceLog* log = nullptr);
// Called with each row once its snapshot is copied, to fill the position quantities.
class RowFiller {
public:
    virtual ~RowFiller() {}
    virtual void FillPosition(ListParam& row) = 0;
};
// The basket rows, one per snapshot (the ETF's own included), into out (cleared first; capacity kept).
// basketIndex maps a code to its basket row (built with the basket). Returns the row count.
int BuildBasketRows(const Snapshot* snapshots, int count, const KRMD_struETFBasket* rows,
                    const CodeIndex& basketIndex, const CodeIndex* excluded, const PriceParam& buy,
                    const PriceParam& sell, int units, RowFiller* filler, std::vector<ListParam>& out,
                    PriceLog* log = nullptr);

// The basket rows built per constituent: one row per basket row, in basket order, whose snapshot the index
// holds, then the ETF's own row when its snapshot is held (etfCode; null or empty: none). A constituent that
// would trade (substitution flag '0' or '1', not excluded, units above 0) but has no snapshot, or a snapshot
// without any price (no last price, previous close or book, as after a market reset), is named in unpriced
// (basket order; may be null, cleared first). Returns the row count.
int BuildConstituentRows(const KRMD_struETFBasket* rows, int rowCount, const SnapshotIndex& snapshots,
                         const char* etfCode, const CodeIndex* excluded, const PriceParam& buy, const PriceParam& sell,
                         int units, RowFiller* filler, std::vector<ListParam>& out, std::vector<std::string>* unpriced,
                         PriceLog* log = nullptr);
// A buy's quantity in whole lots of 100 shares (a remainder of 50 or more up, less down): what a basket line
// buys, decided before the order is confirmed.
int64_t BuyLotQuantity(int64_t quantity);

// ---- fee file -----------------------------------------------------------------------------------
// Per market twelve values, written in the index order 2, 4, 6, 8, 7, 9, 5, 3, 0, 10, 1, 11, each
// followed by one space, one line per market (market 0 first).
std::string WriteBenefitText(const float (&markets)[2][kFeeCount]);
// Reads whitespace-separated values in the same order into markets; values it cannot read keep
// what they held. Returns the number of values read (24 for a whole file).
int ReadBenefitText(const std::string& text, float (&markets)[2][kFeeCount]);
extern const int kBenefitOrder[kFeeCount];

}  // namespace etfdesk

namespace etfdesk {
// ---- market request head ------------------------------------------------------------------------
enum { kReqHeadSize = 101, kMarketNoticeMsg = 1925 };
// A market request head into out (101 bytes, zeroed first): 101 at 0, service 1000000 at 4, the
// function at 8, the sub-kind byte at 12, the row count at 17, the row size at 37, the notice 1925
// at 69, date (yyyymmdd) at 85 and time (HHMMSS) at 89 from one clock reading, 2000000 at 93. The
// window at 73 is the caller's to set.
void BuildMarketRequestHead(char* out, int funNo, int count, int rowSize, int subKind, long date, long time);
}  // namespace etfdesk
