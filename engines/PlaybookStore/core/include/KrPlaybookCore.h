// PlaybookCore: the arithmetic of the strategy library, over plain inputs and the market records as the
// market data layer hands them out. No Windows header: it builds for the program and natively (sanitizers,
// fuzzing, benchmarks). PlaybookStore gathers the inputs through the engine kit and calls it.
//
// Prices and strikes are integers x 10000 throughout; money values are doubles in currency units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FeedRows.h"     // KRMD_struOptionBasicInfo (kind 1032)
#include "KrQuoteRows.h"  // KRMD_struOptionSnapshot (kind 1104), KRMD_struOptionIndicator (kind 1105)

#pragma pack(push, 1)

// One catalogue entry (606 bytes). Texts are GBK.
struct KR_struPolicyInfo {
  int64_t iPolicyId;  // 1 to 9
  char szName[128];
  int32_t nPolicyKind;  // the id for 1 to 8, 0 for 9
  char reserved140[276];
  char szOutlook[126];
  char szRiskReturn[62];
  int16_t nReserved604;
};

// One curve point (26 bytes).
struct KR_struPolicyPoint {
  int64_t iPolicyId;  // catalogue curves; 0 in free-leg curves
  double dPrice;      // underlying price: x 10000 in catalogue curves, price units in free-leg curves
  double dProfit;     // profit at expiry
  char cMark;         // 1 key point
  char cSide;         // catalogue curves: 1 in profit or break-even, 0xFF at a loss, 0 otherwise
};

// One leg of a candidate row (153 bytes).
struct KR_struPolicyCodeLeg {
  char szName[36];  // 24 used
  char szTradeCode[24];
  char szOptionCode[36];  // 16 used
  int32_t nLastPrice;     // the reference price when the last price is not positive
  int32_t arrnSide2Price[5];
  int32_t arrnSide1Price[5];
  int64_t iUnit;
  int32_t nStrike;
  char cSide;  // 'B' bought, 'S' sold
};

// One candidate of a strategy (474 bytes): leg 1 is the single leg or the call, leg 2 the put of a pair.
struct KR_struPolicyCode {
  KR_struPolicyCodeLeg arrLeg[2];
  int32_t nMarketType;  // of the underlying: 6 or 7
  int64_t iQuantity;    // combinations; 1 when built
  double dPremiumValue;
  double dMargin;
  double dMaxProfit;  // KR_POLICY_UNLIMITED: unlimited
  double dMaxLoss;
  double dUpperBreakEven;  // x 10000
  double dLowerBreakEven;  // x 10000
  char szUnderlyingCode[8];
  char szUnderlyingName[16];
  char szPriceMark[4];
  double arrdGreeks[10];  // [2 * greek + leg]: delta, theta, gamma, vega, rho
};

#pragma pack(pop)

static_assert(sizeof(KR_struPolicyInfo) == 606, "");
static_assert(offsetof(KR_struPolicyInfo, szName) == 8, "");
static_assert(offsetof(KR_struPolicyInfo, nPolicyKind) == 136, "");
static_assert(offsetof(KR_struPolicyInfo, szOutlook) == 416, "");
static_assert(offsetof(KR_struPolicyInfo, szRiskReturn) == 542, "");
static_assert(offsetof(KR_struPolicyInfo, nReserved604) == 604, "");
static_assert(sizeof(KR_struPolicyPoint) == 26, "");
static_assert(offsetof(KR_struPolicyPoint, dPrice) == 8, "");
static_assert(offsetof(KR_struPolicyPoint, dProfit) == 16, "");
static_assert(offsetof(KR_struPolicyPoint, cMark) == 24, "");
static_assert(offsetof(KR_struPolicyPoint, cSide) == 25, "");
static_assert(sizeof(KR_struPolicyCodeLeg) == 153, "");
static_assert(sizeof(KR_struPolicyCode) == 474, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].szTradeCode) == 36, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].szOptionCode) == 60, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].nLastPrice) == 96, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].arrnSide2Price) == 100, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].arrnSide1Price) == 120, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].iUnit) == 140, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].nStrike) == 148, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[0].cSide) == 152, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].szName) == 153, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].szTradeCode) == 189, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].szOptionCode) == 213, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].nLastPrice) == 249, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].arrnSide2Price) == 253, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].arrnSide1Price) == 273, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].iUnit) == 293, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].nStrike) == 301, "");
static_assert(offsetof(KR_struPolicyCode, arrLeg[1].cSide) == 305, "");
static_assert(offsetof(KR_struPolicyCode, nMarketType) == 306, "");
static_assert(offsetof(KR_struPolicyCode, iQuantity) == 310, "");
static_assert(offsetof(KR_struPolicyCode, dPremiumValue) == 318, "");
static_assert(offsetof(KR_struPolicyCode, dMargin) == 326, "");
static_assert(offsetof(KR_struPolicyCode, dMaxProfit) == 334, "");
static_assert(offsetof(KR_struPolicyCode, dMaxLoss) == 342, "");
static_assert(offsetof(KR_struPolicyCode, dUpperBreakEven) == 350, "");
static_assert(offsetof(KR_struPolicyCode, dLowerBreakEven) == 358, "");
static_assert(offsetof(KR_struPolicyCode, szUnderlyingCode) == 366, "");
static_assert(offsetof(KR_struPolicyCode, szUnderlyingName) == 374, "");
static_assert(offsetof(KR_struPolicyCode, szPriceMark) == 390, "");
static_assert(offsetof(KR_struPolicyCode, arrdGreeks) == 394, "");

// The combo builder's leg record: 105 bytes, read by offset (the other bytes are the builder's).
enum {
  KR_POLICYLEG_SIZE = 105,
  KR_POLICYLEG_TRADECODE = 36,   // char[24]
  KR_POLICYLEG_OPTIONCODE = 60,  // char[16]
  KR_POLICYLEG_SIDE = 96,        // 'B' or 'S'
  KR_POLICYLEG_QUANTITY = 97,    // int64
};

enum {
  KR_POLICY_COUNT = 9,          // catalogue entries
  KR_POLICY_CURVE_POINTS = 21,  // points of a catalogue curve
};
// The "unlimited" marker of the maximum profit and loss.
constexpr double KR_POLICY_UNLIMITED = 2147483647.0;

namespace krpb {

// ---- catalogue

// The nine entries in id order (built once, thread-safe, kept for the life of the process).
const KR_struPolicyInfo* Catalogue();
// True for the ids 1 to 9 (a 64-bit id with high bits set is not one of them).
bool InCatalogue(int64_t id);

// ---- shared rules

// 6 when the code begins "60" or "51", else 7.
int MarketTypeOfCode(const char* code);
// Premium of a leg: 'B' takes level 1 of the snapshot's second book side, any other side level 1 of the
// first; when that is not positive the last price; when that is not positive either, the fallback.
uint32_t PremiumOf(const KRMD_struOptionSnapshot& snap, char side, uint32_t fallback);
// Side of each leg of a strategy 1 to 8 ('B' or 'S'); 0 for other ids.
char SideOfPolicy(int64_t id);

// ---- catalogue curves

struct CurveLeg {
  int64_t strike = 0;   // x 10000
  int64_t premium = 0;  // x 10000
  int64_t unit = 0;     // contract unit
};
// The 21 points of the curve of strategy id (1 to 4: `single` is the option; 5 to 8: `single` the call and
// `put` the put). Writes out[0..20] and returns 21, or returns 0 (nothing written) for other ids.
int CatalogueCurve(int64_t id, const CurveLeg& single, const CurveLeg& put, KR_struPolicyPoint* out);

// ---- free-leg curves

struct FreeLeg {
  char kind = 0;         // 'C' or 'P' (anything else pays nothing)
  char side = 0;         // 'B' or 'S'
  int64_t strike = 0;    // x 10000
  int64_t premium = 0;   // x 10000
  int64_t quantity = 0;  // the leg's quantity
};
// The fields of a builder's leg record (KR_POLICYLEG_SIZE bytes) this library reads, texts terminated.
struct LegRecord {
  char tradeCode[25];
  char optionCode[17];
  char side;
  int64_t quantity;
};
LegRecord ReadLegRecord(const char* record);
// Profit of one unit of the leg at expiry for the underlying price x (x 10000), in price units.
double LegPayoffAtExpiry(int64_t x, const FreeLeg& leg);
// Most points a free-leg curve over n distinct strikes writes.
inline int FreeCurveCapacity(int strikes) {
  return 2 * (strikes + 4);
}
// The curve of n legs over the strikes of their contracts (any order, duplicates allowed): one point per
// grid price (the distinct strikes, padded by 0.005 at both ends), break-evens interpolated between sign
// changes, ends stretched to zero. Writes at most `capacity` points (FreeCurveCapacity(distinct strikes)
// always suffices) and returns the count written.
int FreeLegCurve(const FreeLeg* legs, int n, const int64_t* strikes, int nStrikes, KR_struPolicyPoint* out,
                 int capacity);
// The largest i with 1 <= i < (smallest quantity) dividing every quantity; 1 when there is none.
int CommonLegDivisor(int count, const int* quantities);

// ---- candidates and values

// Builds the candidate rows of strategy id (1 to 8) from n basic-information records: writes at most n
// zeroed-then-filled rows to out and returns their count (0 for other ids). Only contracts with status '0'.
int BuildCandidates(int64_t id, const KRMD_struOptionBasicInfo* table, int n, KR_struPolicyCode* out);

// What the values of a row are computed from, per leg.
struct RiskLeg {
  int64_t basicUnit = 0;  // unit of the basic information
  double margin = 0;      // margin per contract of the basic information
  uint32_t premium = 0;   // by the premium rule (x 10000)
};
// Writes the money values and break-evens of strategy id (1 to 8) into row from the row's own quantity,
// units and strikes; other ids change nothing.
void ComputeRiskValues(int64_t id, const RiskLeg& leg1, const RiskLeg& leg2, KR_struPolicyCode& row);
// Copies a leg's prices from its snapshot into the row (last price, or the reference price when the last is
// not positive; both book sides, levels 1 to 5).
void CopyLegPrices(const KRMD_struOptionSnapshot& snap, KR_struPolicyCodeLeg& leg);
// Takes the Greeks of leg (0 or 1) from n indicator rows into row (ids 601 to 605; others ignored).
void TakeGreeks(const KRMD_struOptionIndicator* rows, int n, int leg, KR_struPolicyCode& row);

}  // namespace krpb
