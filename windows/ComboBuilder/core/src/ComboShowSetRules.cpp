// The show settings' rules.
#include "KrComboShowSetRules.h"

#include <cstdlib>
#include <cstring>

namespace krbuilder {

namespace {
// Holds the rules behind the show settings' grid: the rows it lists, and the way ticks, bar radio
// and font size become a saved record and come back. ShowSetColumnTable turns the fixed table into
// heads, and both ShowSetRecord and ShowSetRowsOf pair row i with head i of that table, so the
// rows must stay in table order between the two calls. EqualiseSides and FontSpin change the
// edited state before it is recorded.
struct TableRow {
  const char* title;
  int type, decimals, width, id, align;
};
// Ids must stay distinct, because ShowSetRowsOf finds a saved column by id alone. Moving a row
// also shifts what kShowSetDefaultRows points at.
const TableRow kTable[kShowSetRows] = {
    {"合约编码", 31006, 0, 60, 0, 5},    {"合约名称", 31006, 0, 130, 1, 5},  {"最新", 31009, 4, 60, 3, 3},
    {"涨幅(%)", 31004, 2, 68, 2, 2},     {"升跌", 31004, 4, 68, 14, 2},      {"委买价", 31009, 4, 68, 9, 3},
    {"委卖价", 31009, 4, 68, 10, 3},     {"委买量", 31007, 0, 68, 12, 3},    {"委卖量", 31007, 0, 68, 13, 3},
    {"Delta", 31009, 4, 68, 601, 3},     {"Theta", 31009, 4, 68, 602, 3},    {"Gamma", 31009, 4, 68, 603, 3},
    {"Vega", 31009, 4, 68, 604, 3},      {"Rho", 31009, 4, 68, 605, 3},      {"昨结", 31009, 4, 68, 4, 3},
    {"今结", 31009, 4, 68, 6, 3},        {"开盘", 31009, 4, 68, 5, 3},       {"最高", 31009, 4, 68, 7, 3},
    {"最低", 31009, 4, 68, 8, 3},        {"持仓量", 31007, 0, 68, 18, 3},    {"仓差", 31007, 0, 68, 21, 3},
    {"溢价率", 31009, 4, 68, 616, 3},    {"内在价值", 31009, 2, 68, 617, 3}, {"时间价值", 31009, 2, 68, 618, 3},
    {"行权价值", 31009, 2, 68, 619, 3},  {"理论价格", 31009, 4, 68, 609, 3}, {"波动率", 31009, 2, 68, 607, 3},
    {"隐含波动率", 31009, 2, 75, 608, 3},
};
}  // namespace

// One-based positions in kTable: 6, 7, 20 and 22 are indices 5, 6, 19 and 21, which carry ids 9,
// 10, 18 and 616.
const int kShowSetDefaultRows[4] = {6, 7, 20, 22};

std::vector<KRGRIDCTRL_HEAD> ShowSetColumnTable() {
  std::vector<KRGRIDCTRL_HEAD> heads;
  for (const TableRow& r : kTable) {
    KRGRIDCTRL_HEAD h;
    std::strncpy(h.szTitle, r.title, sizeof h.szTitle - 1);
    h.nType = r.type;
    h.nDecimals = r.decimals;
    h.nWidth = r.width;
    h.nId = r.id;
    h.nShow = 1;
    h.nAlign = r.align;
    heads.push_back(h);
  }
  return heads;
}

// Heads are packed in table order whatever the order of ticking, and each side stops at 40, the
// room in the record. Rows beyond the shorter of the two vectors are ignored. If several rows had
// bar set, the last would win.
KR_SelfHelpShowSet ShowSetRecord(const std::vector<KRGRIDCTRL_HEAD>& table, const std::vector<ShowSetRowState>& rows,
                                 const char* fontText, int sideLink, int strikeOrder) {
  KR_SelfHelpShowSet r;
  // reads-no-entry: the font size picked from the show settings' list of sizes, no order field
  r.nNumber = fontText && *fontText ? std::atoi(fontText) : kShowSetDefaultFont;
  r.nSetting1 = sideLink;
  r.nSetting2 = strikeOrder;
  for (size_t i = 0; i < rows.size() && i < table.size(); ++i) {
    if (rows[i].bar) r.nMarkedValue = table[i].nId;
    if (rows[i].call && r.nFirstCount < 40) r.first[r.nFirstCount++] = table[i];
    if (rows[i].put && r.nSecondCount < 40) r.second[r.nSecondCount++] = table[i];
  }
  return r;
}

// A null record gives the default ticks and bar; otherwise ids are matched, so a saved id that the
// table lacks ticks nothing.
std::vector<ShowSetRowState> ShowSetRowsOf(const std::vector<KRGRIDCTRL_HEAD>& table, const KR_SelfHelpShowSet* record) {
  std::vector<ShowSetRowState> rows(table.size());
  if (!record) {
    for (size_t i = 0; i < table.size(); ++i) rows[i].bar = table[i].nId == kShowSetDefaultBarColumn;
    for (int row : kShowSetDefaultRows)
      if (row >= 1 && row <= (int)rows.size()) rows[(size_t)row - 1].call = rows[(size_t)row - 1].put = true;
    return rows;
  }
  // The counts come from the record, so they are held to 0..40 before they index its arrays.
  const int calls = record->nFirstCount < 0 ? 0 : record->nFirstCount > 40 ? 40 : record->nFirstCount;
  const int puts = record->nSecondCount < 0 ? 0 : record->nSecondCount > 40 ? 40 : record->nSecondCount;
  for (size_t i = 0; i < table.size(); ++i) {
    const int id = table[i].nId;
    // A marked value of 0 means no bar was chosen, so it must not match the row whose id is 0.
    rows[i].bar = record->nMarkedValue != 0 && id == record->nMarkedValue;
    for (int c = 0; c < calls; ++c) rows[i].call = rows[i].call || record->first[c].nId == id;
    for (int p = 0; p < puts; ++p) rows[i].put = rows[i].put || record->second[p].nId == id;
  }
  return rows;
}

// A tick on either side spreads to both: call only becomes call and put, while a row with neither
// stays clear.
void EqualiseSides(std::vector<ShowSetRowState>& rows) {
  for (ShowSetRowState& r : rows) r.call = r.put = r.call || r.put;
}

// A positive delta makes the font smaller and a negative one larger. The limit is tested just in
// the direction of the step: "25" goes to 24 one way and to 20 the other, "10" to 14 or 11. A zero
// delta returns the number unbounded.
int FontSpin(const char* text, int delta) {
  if (!text || !*text) return kShowSetDefaultFont;
  const int n = std::atoi(text);  // reads-no-entry: the font size the list shows, stepped by its spin
  if (delta > 0) return n - 1 < 14 ? 14 : n - 1;
  if (delta < 0) return n + 1 > 20 ? 20 : n + 1;
  return n;
}

}  // namespace krbuilder
