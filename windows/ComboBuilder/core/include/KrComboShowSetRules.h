// The show settings of the T-quote board without windows: the dialog's column table, the defaults, the
// record built from the dialog's tick and radio states, the side-link tick equalisation and the font spin.
// The record is LayoutStore's KR_SelfHelpShowSet (font size, side link, strike order, bar column, the call
// and put heads in table order).
#pragma once

#include <vector>

#include "KrLayoutRecords.h"

namespace krbuilder {

const int kShowSetRows = 28;
// The 28 heads of the column table, in table order (offset and size 0, shown 1).
std::vector<KRGRIDCTRL_HEAD> ShowSetColumnTable();
// Defaults without a record: the bar column and the ticked rows (1-based table rows) of both sides.
const int kShowSetDefaultBarColumn = 18;  // "持仓量"
const int kShowSetDefaultFont = 15;
extern const int kShowSetDefaultRows[4];  // 6, 7, 20, 22

// One row's cells in the dialog.
struct ShowSetRowState {
  bool call = false;
  bool put = false;
  bool bar = false;  // the radio has DFCS_CHECKED
};
// The record OK writes: cleared, then the font size (the edit's number; 15 for an empty edit), side link and
// strike order; the bar column from the checked radio (the last one in table order; 0 when none); the call and
// put heads of the ticked rows in table order.
KR_SelfHelpShowSet ShowSetRecord(const std::vector<KRGRIDCTRL_HEAD>& table, const std::vector<ShowSetRowState>& rows,
                                 const char* fontText, int sideLink, int strikeOrder);
// The dialog's rows from a record (ticks by column id, the radio of the bar column), or the defaults.
std::vector<ShowSetRowState> ShowSetRowsOf(const std::vector<KRGRIDCTRL_HEAD>& table, const KR_SelfHelpShowSet* record);
// Side link 0 or 1: a row ticked on either side becomes ticked on both.
void EqualiseSides(std::vector<ShowSetRowState>& rows);
// The font spin: a delta of +1 lowers the number by one but not below 14, -1 raises it but not above 20; an empty
// text gives 15. The edit's new number.
int FontSpin(const char* text, int delta);

}  // namespace krbuilder
