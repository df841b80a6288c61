// The builder's cancellable-order rules. See KrComboCancelRules.h.
#include "KrComboCancelRules.h"

#include "KrQueryHoldCore.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace krbuilder {

// Keeps the first row of each contract code and market pair, in order of first appearance, so a
// repeated subscription list comes out the same for the same rows. The name length is capped by
// both the target field and the source field. Null rows or a count of zero give an empty list.
template <class Row>
std::vector<CKRDCM_struOptionMarketCode> DistinctSnapshotItems(const Row* rows, int count, size_t nameBytes) {
  std::vector<CKRDCM_struOptionMarketCode> items;
  std::set<std::string> seen;
  nameBytes = std::min(nameBytes, sizeof(CKRDCM_struOptionMarketCode::szName));
  for (int i = 0; rows && i < count; ++i) {
    const Row& r = rows[i];
    const std::string key = std::string(r.szContractCode, strnlen(r.szContractCode, sizeof r.szContractCode)) + "_" +
                            std::to_string(r.nMarket);
    if (!seen.insert(key).second) continue;
    CKRDCM_struOptionMarketCode item;
    // Zeroed as a whole because SameSnapshotItems compares raw bytes: leftover bytes in the
    // padding or after a short name would make equal lists differ.
    std::memset(&item, 0, sizeof item);
    std::memcpy(item.szOptionCode, r.szContractCode, sizeof item.szOptionCode);
    std::memcpy(item.szTradeCode, r.szTradeCode, sizeof item.szTradeCode);
    std::memcpy(item.szName, r.szContractName, std::min(nameBytes, sizeof r.szContractName));
    item.nMarket = krhold::SnapMarketOf(r.nMarket);
    items.push_back(item);
  }
  return items;
}
// The template body is in this source file, so a further row type needs its own instantiation here
// to link.
template std::vector<CKRDCM_struOptionMarketCode> DistinctSnapshotItems(const CKROptionAnsFun0304*, int, size_t);
template std::vector<CKRDCM_struOptionMarketCode> DistinctSnapshotItems(const CKROptionAnsFun0302*, int, size_t);

std::vector<CKRDCM_struOptionMarketCode> SnapshotItems(const CKROptionAnsFun0304* rows, int count) {
  return DistinctSnapshotItems(rows, count, sizeof(CKRDCM_struOptionMarketCode::szName));
}

// The order of the items counts, as the arrays are compared byte for byte. The empty test keeps
// memcmp away from the null data pointer an empty vector may have.
bool SameSnapshotItems(const std::vector<CKRDCM_struOptionMarketCode>& a,
                       const std::vector<CKRDCM_struOptionMarketCode>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace krbuilder
