// The leg grid's and the leg confirmation's rules.
#include "KrComboLegRules.h"

#include <cstdio>

namespace krbuilder {

// Falls back from the first ask to the last price to the reference price, taking 0 as "no price".
int32_t PremiumPrice(const SnapshotPrices& p) {
  if (p.ask1 != 0) return p.ask1;
  if (p.last != 0) return p.last;
  return p.ref;
}

// Contracts are summed over both sides, the premium over buy rows (side 1) alone. Snapshots run
// parallel to rows; a buy row without one still counts its contracts but adds no premium.
ConfirmTotals LegConfirmTotals(const std::vector<KR_struLegConfirm>& rows,
                               const std::vector<const SnapshotPrices*>& snapshots) {
  ConfirmTotals t;
  for (size_t i = 0; i < rows.size(); ++i) {
    const KR_struLegConfirm& r = rows[i];
    t.contracts += r.nQuantity;
    const SnapshotPrices* s = i < snapshots.size() ? snapshots[i] : nullptr;
    if (r.nSide != 1 || !s) continue;
    t.premium += (PremiumPrice(*s) / 10000.0 + 0.0000005) * static_cast<double>(r.nQuantity) *
                 static_cast<double>(r.nUnit);
  }
  return t;
}

std::string ContractCountText(int64_t count) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(count));
  return buf;
}

std::string PremiumText(double premium) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", premium);
  return buf;
}

// Returns nullptr where the cell has no fixed text, such as a nonzero price or an unknown code.
// Sides here are 1 and 2, one higher than the grid's 0 and 1 in LegSideText.
const char* ConfirmCellText(int columnId, const KR_struLegConfirm& row) {
  switch (columnId) {
    case 10088:
      return row.nSide == 1 ? "买入" : row.nSide == 2 ? "卖出" : nullptr;
    case 10090:
      switch (row.nPriceType) {
        case 1: return "限价";
        case 4: return "市价FAK";
        case 6: return "市价FOK";
        default: return nullptr;
      }
    case 10089:
      return row.nPrice == 0 ? "-" : nullptr;
    default:
      return nullptr;
  }
}

const char* LegSideText(int side) {
  if (side == 0) return "买";
  if (side == 1) return "卖";
  return nullptr;
}

bool IsGreekColumn(int columnId) { return (columnId >= 601 && columnId <= 604) || columnId == 608; }

// Both bounds are exclusive, so 0.000001 itself is shown as a number.
bool GreekShownAsDash(double value) { return value > -0.000001 && value < 0.000001; }

}  // namespace krbuilder
