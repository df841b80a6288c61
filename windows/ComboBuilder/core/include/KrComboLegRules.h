// The leg grid's and the leg confirmation's rules without windows: the leg confirmation row, the texts the
// two grids show by column id, and the contract count and premium the confirmation shows from the legs and
// the option snapshots' prices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krbuilder {

#pragma pack(push, 1)
// One leg as the confirmation lists it, 364 bytes.
struct KR_struLegConfirm {
  char szCode[16];       // 0
  char szName[32];       // 16
  char szTradeCode[24];  // 48
  int32_t nExchange;     // 72: market-data market code
  int64_t nQuantity;     // 76
  int32_t nPriceType;    // 84
  int64_t nPrice;        // 88: x 10000
  int64_t nUnit;         // 96: contract unit
  int32_t nSide;         // 104: 1 buy, 2 sell
  char szMessage[256];   // 108
};
#pragma pack(pop)
static_assert(sizeof(KR_struLegConfirm) == 364, "leg confirmation row");
static_assert(offsetof(KR_struLegConfirm, nQuantity) == 76, "");
static_assert(offsetof(KR_struLegConfirm, nPrice) == 88, "");
static_assert(offsetof(KR_struLegConfirm, nUnit) == 96, "");
static_assert(offsetof(KR_struLegConfirm, nSide) == 104, "");

// The prices of an option snapshot the premium is taken from (x 10000; 0 when absent).
struct SnapshotPrices {
  int32_t ask1 = 0;  // snapshot byte 200
  int32_t last = 0;  // 136
  int32_t ref = 0;   // 108, the previous settlement
};
// The price a buy leg is paid at: ask 1, else the latest price, else the reference price.
int32_t PremiumPrice(const SnapshotPrices& p);

// What the confirmation shows: the sum of all legs' quantities, and for every buy leg whose snapshot could be
// read (price / 10000 + 0.0000005) x quantity x contract unit. snapshots[i] belongs to rows[i]; a null entry
// is a snapshot that could not be read. Sell legs add nothing to the premium.
struct ConfirmTotals {
  int64_t contracts = 0;
  double premium = 0.0;
};
ConfirmTotals LegConfirmTotals(const std::vector<KR_struLegConfirm>& rows,
                               const std::vector<const SnapshotPrices*>& snapshots);
std::string ContractCountText(int64_t count);  // "%lld"
std::string PremiumText(double premium);       // "%.2f"

// The confirmation grid's texts by column id; null keeps the grid's own text.
//   10088 side: 1 "买入", 2 "卖出"; 10090 price type: 1 "限价", 4 "市价FAK", 6 "市价FOK"; 10089 a zero price "-".
const char* ConfirmCellText(int columnId, const KR_struLegConfirm& row);

// The leg grid's side text: 0 "买", 1 "卖", otherwise null (the grid's own text).
const char* LegSideText(int side);
// The leg grid's Greeks (column ids 601-604, 608): a value strictly within +-0.000001 is shown as "-".
bool IsGreekColumn(int columnId);
bool GreekShownAsDash(double value);

}  // namespace krbuilder
