// The market data layer's portable part: the row sizes its consumers expect per function number, and
// the shape of its answer road (which service types go to which queues, which answers are cut, parts
// joined over every item group).
#pragma once

#include "KrAnsRoad.h"

// Local row sizes of a market function number; found = false for a number the layer keeps as received.
KR_AnsRowSizes KR_MarketRowSizes(int funNo);

// The market road's policy without the layer's routing (deliverOwn, post, windowAlive, nowMs), which
// the caller adds.
KR_AnsRoadPolicy KR_MarketRoadPolicy();
