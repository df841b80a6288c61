// The builder's cancellable-order view without windows: the snapshot items of the listed orders (one per
// distinct contract code and exchange, in order of first appearance) and whether a new list of items asks
// anything the last request did not. The view asks the market data layer for the items only when they
// change; the cancel rows, the re-order plan and the log lines are QueryKitCore's (KrQueryCancelCore.h).
#pragma once

#include <vector>

#include "KrMarketCodes.h"
#include "TradeRecOptionQuery.h"

namespace krbuilder {

// One 76-byte item per distinct "code_exchange" of the rows (code at 92, trade exchange at 40), in order of
// first appearance: code, trade code (108), name (the first 32 bytes at 132) and the market data's exchange
// (krhold::SnapMarketOf).
std::vector<CKRDCM_struOptionMarketCode> SnapshotItems(const CKROptionAnsFun0304* rows, int count);

// The same items from the rows of any option answer with a contract code, trade code, name and trade
// exchange (the orders' 0304 and the positions' 0302), nameBytes of the name copied (at most 32).
template <class Row>
std::vector<CKRDCM_struOptionMarketCode> DistinctSnapshotItems(const Row* rows, int count, size_t nameBytes);

// Whether two item lists hold the same items in the same order (byte for byte).
bool SameSnapshotItems(const std::vector<CKRDCM_struOptionMarketCode>& a,
                       const std::vector<CKRDCM_struOptionMarketCode>& b);

}  // namespace krbuilder
