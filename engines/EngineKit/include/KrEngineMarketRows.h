// The market records the engines and the trend windows read from the market data layer's maintained
// copies, as far as the engines touch them (the wire rows of the same kinds are in FeedRows.h). Packed;
// prices are unsigned x 10000.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "FeedRows.h"  // KRMD_struOptionBasicInfo (kind 1032) and the wire rows
// CKRDCM_struOptionMarketCode (kind 1012): a whole record is also the code key of option kinds' requests and
// maintained reads (its first 16 characters).
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"  // KRMD_struOptionSnapshot (kind 1104)


