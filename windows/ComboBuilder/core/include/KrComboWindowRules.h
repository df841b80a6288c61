// The builder window's rules without windows: every control's rectangle from the client rectangle, the
// underlying's quote line, the nearest strikes above and below the underlying's price, the days to expiry,
// which underlying and month the start-up selects, the saved-state record and the underlying's request items.
// Called by CKR_SelfHelpStrategy (ComboBuilder.dll) and its tests; portable, no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FeedRows.h"
#include "KrComboBuilderCore.h"
#include "KrLayoutRecords.h"
#include "KrMarketCodes.h"
#include "KrQuoteRows.h"

namespace krbuilder {

// ---- layout -------------------------------------------------------------------------------------------------
const int kKindButtonCount = 11;
// The rectangles of the window's parts for a client rectangle (left, top, right, bottom). Buttons whose size
// their image decides get only their top-left corner (right = left, bottom = top).
struct BuilderLayout {
  Box kindColumn;
  Box kindButtons[kKindButtonCount];  // 大涨, 不涨, 大跌, 不跌, 小涨, 可能不涨, 小跌, 可能不跌, 不涨不跌, 大涨大跌, 自定义
  Box callPutBand;
  Box board;
  Box kindTitle;
  Box legGrid;
  Box buttonBand;
  Box resetButton, otherButton, monitorButton, orderButton;  // corners
  Box copiesSpin, copiesEdit, copiesLabel;
  Box tabs;
  Box trend, payoff;
  Box closeButton, minButton, topButton;  // 19 x 15
  Box separators[5];  // left margin, the two gaps, right margin, bottom margin
};
// False (layout untouched) for an empty client rectangle.
bool LayoutControls(const Box& client, BuilderLayout& out);
// The command ids of the kind buttons in the layout's order.
extern const int kKindButtonOrder[kKindButtonCount];

// ---- quote line -------------------------------------------------------------------------------------------
struct QuoteLine {
  std::string last, change, percent, volume;
  uint32_t colour = 0;      // COLORREF of the last, change and percent labels: 0, red up, green down
  double payoffPrice = 0;   // last / 10000 + 0.000005, what the payoff graphic takes
};
// The texts of the underlying's first quote row (prices in 1/10000, the row's decimals, 3 outside 1 to 9).
QuoteLine UnderlyingQuoteLine(const CKRDCM_struStockMarketData& row);

// ---- nearest strikes ---------------------------------------------------------------------------------------
// values: the strikes (x 10000) in board order. above: the nearest strike above the price (first from the top
// in an ascending list, first from the bottom in a descending one), below likewise; -1 for none. A strike
// equal to the price is neither.
struct NearestStrikes {
  int above = -1;
  int below = -1;
};
NearestStrikes FindNearestStrikes(const std::vector<int64_t>& values, bool ascending, int64_t price);

// ---- days to expiry ----------------------------------------------------------------------------------------
// "%d 天" of the whole days from today to the expiry (both yyyymmdd; a past date gives "0 天"); "-" when
// either is not a calendar date.
std::string DaysToExpiryText(int expiry, int today);

// ---- start-up selection ------------------------------------------------------------------------------------
// The underlying selected from the listed names (in the list's order): the first that begins with the saved
// name (when saved is not null), else the first that begins with "50ETF", else the first; -1 for an empty list.
int ChooseUnderlying(const std::vector<std::string>& listed, const char* saved);
// The month selected: the saved month when it is listed, else the first; -1 for an empty list.
int ChooseMonth(const std::vector<std::string>& listed, const char* saved);

// ---- saved state -------------------------------------------------------------------------------------------
// The record written on close: the underlying name cut at a whole GBK character within 15 bytes and the
// month within 4, each only when not empty; the rest zero.
KR_SelfHelpStrategySaveData SaveStateRecord(const std::string& underlying, const std::string& month);
// The texts of a read record (never past its fields).
std::string SavedUnderlying(const KR_SelfHelpStrategySaveData& record);
std::string SavedMonth(const KR_SelfHelpStrategySaveData& record);

// ---- request items -----------------------------------------------------------------------------------------
// The 60-byte quote item and the 72-byte tick item (one tick a minute) of an option's underlying.
CKRDCM_struStockMarketCode UnderlyingQuoteItem(const KRMD_struOptionBasicInfo& option, int market);
KR_struStockTickQuery UnderlyingTickItem(const KRMD_struOptionBasicInfo& option, int market);

}  // namespace krbuilder
