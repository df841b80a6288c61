/*
 * Works out what an option ladder shows and decides, from plain arguments to plain values, and
 * keeps no state between calls, so drawing and sending are left to the caller. Prices travel as
 * integers in 1/10000 yuan and become decimals only where text is written. The overlay planners
 * turn order records into one OverlayPlan through shared helpers that map the side, add to the
 * totals and keep cells and rows sorted. The trading half maps price-type texts to codes, codes to
 * trade-way wording and that wording into confirmation and log texts. Saved price types are
 * indexes into one fixed six-item list, separate from the shorter lists a market offers.
 */
#include "KrLadderRules.h"
#include "KrOrderBoxRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KrCivilDate.h"
#include "KrLadderRows.h"
#include "TradeRecOptionQuery.h"

namespace krladder {

// Half the visible span is put above the row. With rows 10 to 29 visible, v is 21 and h is 10, so
// row 50 gives first row 39, while row 10 or less goes to the top. The first row cannot fall below
// 0: row 11 gives exactly 0.
MiddleScroll ScrollToMiddle(int row, int rowCount, int firstVisible, int lastVisible) {
  if (row < 0 || row >= rowCount) return {MiddleScroll::kNothing, -1};
  const int v = (lastVisible - firstVisible) + 2;
  const int h = v / 2;
  if (row - h <= 0) return {MiddleScroll::kTop, 0};
  if (row - h < rowCount) return {MiddleScroll::kFirstRow, row + h - v};
  // Reached only when h is negative, that is when lastVisible lies at least four below
  // firstVisible.
  return {MiddleScroll::kNothing, -1};
}

// Partners mirror around the price column, 8 - col. The price column would be its own partner, so
// it is excluded along with columns out of range.
int HeadPartner(int col) {
  if (col < 0 || col >= kColumns || col == kColPrice) return -1;
  return kColumns - 1 - col;
}

// Clicking a pressed head releases its pair; clicking another replaces whatever was pressed with
// the new pair. With {3, 5} pressed, a click on 1 returns {1, 7} and reports 3, 5, 1, 7; a click
// on 5 returns an empty list and reports 5, 3.
std::vector<int> ClickHead(const std::vector<int>& pressed, int col, std::vector<int>* changed) {
  std::vector<int> out = pressed;
  const int partner = HeadPartner(col);
  if (partner < 0) return out;
  // Appends without clearing, so what the caller already had in `changed` stays, and a column is
  // listed once even when several steps note it. A null `changed` is accepted.
  auto note = [&](int c) {
    if (changed && std::find(changed->begin(), changed->end(), c) == changed->end()) changed->push_back(c);
  };
  if (std::find(pressed.begin(), pressed.end(), col) != pressed.end()) {
    out.erase(std::remove_if(out.begin(), out.end(), [&](int c) { return c == col || c == partner; }), out.end());
    note(col);
    note(partner);
    return out;
  }
  // The old heads must be noted before the list is replaced, or they would stay drawn as pressed.
  for (int c : pressed) note(c);
  out.clear();
  out.push_back(col);
  out.push_back(partner);
  note(col);
  note(partner);
  return out;
}

// Row 0 is the head. A pressed head does not take the hover, and only the bid and ask heads still
// give a hint then, the one for going back to the default display.
HoverPlan PlanHover(int row, int col, bool headPressed) {
  if (row < 0 || col < 0 || col >= kColumns) return {false, nullptr};
  switch (col) {
    case kColPrice:
      return {row == 0, nullptr};
    case kColBid:
    case kColAsk:
      if (row == 1) return {false, nullptr};
      if (row >= 2) return {true, nullptr};
      return headPressed ? HoverPlan{false, "恢复默认显示模式"} : HoverPlan{true, "五档盘口显示模式"};
    case kColBuyDeals:
    case kColSellDeals:
      if (row >= 1) return {false, nullptr};
      return headPressed ? HoverPlan{false, nullptr} : HoverPlan{true, "只显示当前成交单"};
    default:  // 1, 2, 6, 7
      if (row >= 1) return {true, nullptr};
      if (headPressed) return {false, nullptr};
      return {true, (col == kColBuyConds || col == kColSellConds) ? "只显示当前条件单" : "只显示当前可撤单"};
  }
}

// The 500 cap applies to the rows alone, before the extras are added. Widths summing to 485 with a
// frame of 16, and 600 of rows with a scroll bar of 17 and a border of 1, give 501 by 678. A
// negative frame width counts as 0.
Size LadderWindowSize(const std::vector<int>& colWidths, const std::vector<int>& rowHeights, int cxVScroll,
                      int cxBorder, int frameCx) {
  int w = 0, h = 0;
  for (int c : colWidths) w += c;
  for (int r : rowHeights) h += r;
  return {w + std::max(frameCx, 0), std::min(h, 500) + cxVScroll + cxBorder + 160};
}

// The cast drops the fraction: left 100, width 45 and share 0.5 give 122.
int SpecialSplitX(int left, int width, float share) {
  return left + static_cast<int>(static_cast<float>(width) * share);
}

// A failed read (non-zero result) asks nothing, just like an empty table.
bool ExitAsks(int readResult, int count) { return readResult == 0 && count > 0; }

// Declining and a failed cancel-all give the same -1, so the caller cannot tell them apart from
// this value.
int ExitAnswer(bool confirmed, int cancelAllResult) { return confirmed && cancelAllResult == 0 ? 0 : -1; }

}  // namespace krladder

// ---- the contract ------------------------------------------------------------------------------------------

namespace krladder {

// The dash before the suffix is written even when the suffix is empty. The text is cut at 159
// bytes if the name is very long.
std::string TitleBase(const char* shortName, int expiryDate, int today, bool restrictOpen) {
  const std::string name = shortName ? shortName : "";
  const char* suffix = restrictOpen ? "限开仓" : "";
  int64_t expiry = 0, now = 0;
  char text[160];
  if (!KrCivilDate(expiryDate, expiry) || !KrCivilDate(today, now)) {
    std::snprintf(text, sizeof text, "%s-%s", name.c_str(), suffix);
    return text;
  }
  // The difference is taken on converted day numbers because YYYYMMDD values do not subtract to
  // days: from 28 February to 5 March of a common year is 5 days, while the raw numbers differ by
  // 77.
  const int64_t days = expiry - now;
  if (days > 0)
    std::snprintf(text, sizeof text, "%s-剩余%d天-%s", name.c_str(), int(days), suffix);
  else if (days == 0)
    std::snprintf(text, sizeof text, "%s-到期日-%s", name.c_str(), suffix);
  else
    std::snprintf(text, sizeof text, "%s-已过期-%s", name.c_str(), suffix);
  return text;
}

namespace {
// Both public variants share this table so they can differ only at 'P'. Each non-empty suffix
// brings its own leading dash, ready to be appended to a title.
const char* PhaseSuffix(char phase, bool afterSwitch) {
  switch (phase) {
    case 'B': return "-休市";
    case 'C': return "-集合竞价";
    case 'E': return "-闭市";
    case 'P': return afterSwitch ? "-停牌" : "-临时停牌";
    case 'S': return "-开市前";
    case 'T': return "-连续交易";
    case 'U': return "-收盘集合竞价";
    case 'V': return "-波动性中断";
    default: return "";
  }
}
// Positions in these lists are not interchangeable: index 2 is "GFD" here and in the full list,
// but "本方最优" for market 7. Carry a choice between lists by its text.
const char* const kMarket6[] = {"FOK", "FAK", "GFD"};
const char* const kMarket7[] = {"FOK", "FAK", "本方最优", "对方最优", "五档FAK"};
// The saved record stores positions in this list, so reordering it or inserting before the end
// changes what existing records mean. SavedSelection and SavedPriceType also rely on its length of
// six.
const char* const kAllTypes[] = {"FOK", "FAK", "GFD", "本方最优", "对方最优", "五档FAK"};
}  // namespace

const char* SwitchPhaseSuffix(char phase) { return PhaseSuffix(phase, true); }
const char* SnapshotPhaseSuffix(char phase) { return PhaseSuffix(phase, false); }

int MarketPriceTypes(int market, const char* const** items) {
  if (market == 6) {
    if (items) *items = kMarket6;
    return 3;
  }
  if (market == 7) {
    if (items) *items = kMarket7;
    return 5;
  }
  if (items) *items = nullptr;
  return 0;
}

int AllMarketPriceTypes(const char* const** items) {
  if (items) *items = kAllTypes;
  return 6;
}

// Matches by text, since the index may mean something else in the new market. "GFD" carried from
// market 6 to market 7 is not found and falls back to 0, "FOK"; a null text does the same.
int ReselectPriceType(int market, const char* before) {
  const char* const* items = nullptr;
  const int n = MarketPriceTypes(market, &items);
  if (n == 0) return -1;
  for (int i = 0; before && i < n; ++i)
    if (std::strcmp(items[i], before) == 0) return i;
  return 0;
}

const char* Moneyness(bool call, int64_t strike, int64_t underlying, bool* outOfMoney) {
  const char* text = "平值期权";
  // Comparing the test with `call` flips it for puts. Strike 25000 under a price of 30000 is
  // "实值期权" for a call and "虚值期权" for a put; equal prices keep the at-the-money text.
  if (strike != underlying) text = ((strike < underlying) == call) ? "实值期权" : "虚值期权";
  if (outOfMoney) *outOfMoney = std::strcmp(text, "虚值期权") == 0;
  return text;
}

// The small addition pushes exact halves up, whichever side their binary form falls on: 12345 with
// three decimals prints 1.235.
std::string PriceText(int64_t value, bool fourDecimals) {
  char text[40];
  std::snprintf(text, sizeof text, fourDecimals ? "%.4f" : "%.3f", double(value) / 10000.0 + 0.0000005);
  return text;
}

// One decimal fewer than PriceText in either mode: 28765 prints 2.877 or 2.88.
std::string UnderlyingPriceText(int64_t value, bool fourDecimals) {
  char text[40];
  std::snprintf(text, sizeof text, fourDecimals ? "%.3f" : "%.2f", double(value) / 10000.0 + 0.0000005);
  return text;
}

std::string BidShareText(int64_t bidSum, int64_t askSum, float* share) {
  // Summed as doubles, so two large volumes cannot overflow a 64-bit integer.
  const double total = double(bidSum) + double(askSum);
  if (total <= 0) {
    if (share) *share = 0.0f;
    return "50:50";
  }
  // Volumes from a server that are negative or beyond any book keep the share within 0..1.
  const double r = std::min(1.0, std::max(0.0, double(bidSum) / total)) + 0.0000005;
  // Rounds to the nearest percent, and the ask side is the remainder, so the two always add up to
  // 100. Bid 1 against ask 2 gives 33.83 before the cast and the text "33:67".
  const long long p = (long long)((r + 0.005) * 100.0);
  if (share) *share = float(r);
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%lld", p, 100 - p);
  return text;
}

namespace {
// Values go through memcpy because a char buffer promises no alignment. Callers name the type
// explicitly, which fixes how many bytes the record uses.
template <class T>
void Put(char* at, T v) { std::memcpy(at, &v, sizeof v); }
template <class T>
T Get(const char* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
}  // namespace

// The fields fill bytes 24 to 51 without gaps, and ReadSavedRecord must use the same offsets.
// Clearing the buffer first leaves byte 23 zero, so a contract cut to 23 bytes is still
// terminated.
void WriteSavedRecord(const SavedSettings& s, char out[52]) {
  std::memset(out, 0, 52);
  std::memcpy(out, s.contract.data(), s.contract.size() < 23 ? s.contract.size() : 23);
  Put<int32_t>(out + 24, s.covered);
  Put<int32_t>(out + 28, s.bilateral);
  Put<int64_t>(out + 32, s.quantity);
  Put<int32_t>(out + 40, s.marketBuy);
  Put<int32_t>(out + 44, s.marketSell);
  Put<int32_t>(out + 48, s.shortcut);
}

SavedSettings ReadSavedRecord(const char in[52]) {
  SavedSettings s;
  // The length is bounded by the 24-byte field, so a record without a terminator does not run on
  // into the numbers.
  s.contract.assign(in, strnlen(in, 24));
  // Numbers are returned as stored, with no range check. SavedSelection and SavedQuantityText turn
  // them into something a box can show.
  s.covered = Get<int32_t>(in + 24);
  s.bilateral = Get<int32_t>(in + 28);
  s.quantity = Get<int64_t>(in + 32);
  s.marketBuy = Get<int32_t>(in + 40);
  s.marketSell = Get<int32_t>(in + 44);
  s.shortcut = Get<int32_t>(in + 48);
  return s;
}

std::string SavedQuantityText(int64_t quantity) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", (long long)(quantity == 0 ? 1 : quantity));
  return text;
}

int SavedSelection(int value) { return value >= 0 && value <= 5 ? value : -1; }

// A match always lies in 0..5, so SavedSelection accepts it on the way back. "五档FAK" is saved as 5
// although market 7's own list shows it at 4.
int SavedPriceType(const char* text) {
  for (int i = 0; text && i < 6; ++i)
    if (std::strcmp(kAllTypes[i], text) == 0) return i;
  return 1;
}

// ---- the account view ----------------------------------------------------------------------------------------

void FillOrderQueryRow(const char* loginBlock, char out[kOrderQueryRowSize]) {
  std::memset(out, 0, kOrderQueryRowSize);
  // The login block must have at least 220 readable bytes. With a null block the row keeps the
  // zeros set above.
  if (loginBlock) std::memcpy(out, loginBlock, 220);
  // This is the character '0', not a zero byte, so it must be written after the clearing.
  out[308] = '0';
}

void FillPositionQueryRow(const char* loginBlock, char out[kPositionQueryRowSize]) {
  std::memset(out, 0, kPositionQueryRowSize);
  if (loginBlock) std::memcpy(out, loginBlock, 220);
  out[261] = '0';
}

namespace {
// Gives the index into OverlayPlan's arrays. Callers must test for -1 before using it.
int SideIndex(int side) { return side == 1 ? 0 : side == 2 ? 1 : -1; }

// Sums a quantity into a side's cell of a row (cells kept in row order).
void AddCell(OverlayPlan& plan, int side, int row, int64_t q) {
  auto& cells = plan.cells[side];
  auto it = std::lower_bound(cells.begin(), cells.end(), row,
                             [](const std::pair<int, int64_t>& c, int r) { return c.first < r; });
  // A row already present adds up instead of getting a second cell. The sum is done unsigned so
  // that extreme quantities wrap, where a signed overflow would be undefined behaviour.
  if (it != cells.end() && it->first == row)
    it->second = int64_t(uint64_t(it->second) + uint64_t(q));
  else
    cells.insert(it, {row, q});
}
void AddRow(OverlayPlan& plan, int row) {
  auto it = std::lower_bound(plan.rows.begin(), plan.rows.end(), row);
  if (it == plan.rows.end() || *it != row) plan.rows.insert(it, row);
}
// The amount stays in price units times quantity; AveragePriceText divides the 10000 out again.
// Arithmetic is unsigned for the same reason as in AddCell.
void Count(OverlayPlan& plan, int side, const OverlayRecord& r) {
  plan.total[side] = int64_t(uint64_t(plan.total[side]) + uint64_t(r.quantity));
  plan.amount[side] = int64_t(uint64_t(plan.amount[side]) + uint64_t(r.price) * uint64_t(r.quantity));
}
}  // namespace

OverlayPlan PlanOnLadder(const std::vector<OverlayRecord>& records, int64_t upper, bool fourDecimals, int gridRows) {
  OverlayPlan plan;
  for (const OverlayRecord& r : records) {
    const int side = SideIndex(r.side);
    if (side < 0) continue;
    // The row model's row, computed without overflow for any price a row may carry.
    if (r.price > upper) continue;
    // With prices above the upper limit already dropped, the unsigned difference is exact even for
    // very negative prices. Division rounds down, so a price between two ticks lands on the row of
    // the higher price: with a tick of 10, an upper limit of 10000 and a price of 9985 there is 1
    // step.
    const uint64_t steps = (uint64_t(upper) - uint64_t(r.price)) / uint64_t(krladderrows::Tick(fourDecimals));
    // The first test keeps the subtraction from going negative and turning into a huge unsigned
    // number. Checking the steps before narrowing also guarantees that the row fits an int.
    if (gridRows <= krladderrows::kFirstPriceRow || steps >= uint64_t(gridRows - krladderrows::kFirstPriceRow)) continue;
    const int64_t row = krladderrows::kFirstPriceRow + int64_t(steps);
    Count(plan, side, r);
    if (r.quantity > 0) AddCell(plan, side, int(row), r.quantity);
    AddRow(plan, int(row));
  }
  return plan;
}

OverlayPlan PlanCompactRows(const std::vector<OverlayRecord>& records, int64_t reference, int gridRows,
                            std::vector<int64_t>* prices) {
  OverlayPlan plan;
  std::vector<int64_t> list;
  // First pass: totals include records priced 0, which never get a row, and a record of an unknown
  // side still contributes its price to the list.
  for (const OverlayRecord& r : records) {
    const int side = SideIndex(r.side);
    if (side >= 0) Count(plan, side, r);
    if (r.price != 0) list.push_back(r.price);
  }
  if (!list.empty()) {
    // The reference joins only when some record has a price; otherwise the list stays empty, which
    // tells the caller there is nothing to show. Prices 5200, 5000, 5200 with reference 5100
    // become 5200, 5100, 5000 on rows 2, 3 and 4.
    list.push_back(reference);
    std::sort(list.begin(), list.end(), [](int64_t a, int64_t b) { return a > b; });
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const int64_t row = krladderrows::kFirstPriceRow + int64_t(i);
    // Stopping here affects only cells and rows. The totals were finished in the first pass, and
    // *prices still receives the whole list.
    if (row >= gridRows) break;
    for (const OverlayRecord& r : records) {
      const int side = SideIndex(r.side);
      if (side < 0 || r.price != list[i]) continue;
      if (r.quantity > 0) AddCell(plan, side, int(row), r.quantity);
    }
    // The row is recorded even without a quantity, so the reference price's row is part of the set
    // too.
    AddRow(plan, int(row));
  }
  if (prices) *prices = list;
  return plan;
}

int64_t PriceOfText(const char* text) {
  if (!text || !*text) return -1;
  char* end = nullptr;
  const double v = std::strtod(text, &end);  // reads-no-entry: the ladder's own price column, for the marks
  // Writing the test as !(v >= 0.0) also refuses NaN. The upper bound keeps the scaled value near
  // 9.0e18, inside the range of int64_t, because converting a larger double would be undefined.
  if (end == text || !(v >= 0.0) || v > 9.0e14) return -1;
  // The addition amounts to 0.005 after scaling, enough to stop a product such as 1234.9999999
  // from being cut to 1234.
  return int64_t((v + 0.0000005) * 10000.0);
}

OverlayPlan PlanOnRows(const std::vector<OverlayRecord>& records, int64_t reference,
                       const std::vector<std::string>& rowPrices, const std::vector<bool>& rowMarked, int gridRows) {
  OverlayPlan plan;
  std::vector<int64_t> values(rowPrices.size());
  // Texts are converted once, before the record loop. Those that give no number become -1 and are
  // skipped when matching, so a record priced -1 cannot match them.
  for (size_t i = 0; i < rowPrices.size(); ++i) values[i] = PriceOfText(rowPrices[i].c_str());
  for (const OverlayRecord& r : records) {
    std::vector<int> matched;
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i] >= 0 && values[i] == r.price) matched.push_back(krladderrows::kFirstPriceRow + int(i));
    // The reference price can stand on a marked row as well as on its book row. Dropping the first
    // marked match keeps the quantity from appearing on both; a single match is kept even if it is
    // marked.
    if (r.price == reference && matched.size() > 1)
      for (auto it = matched.begin(); it != matched.end(); ++it) {
        const size_t i = size_t(*it - krladderrows::kFirstPriceRow);
        if (i < rowMarked.size() && rowMarked[i]) {
          matched.erase(it);
          // Erasing invalidates the iterator, so the loop has to end here.
          break;
        }
      }
    const int side = SideIndex(r.side);
    if (side >= 0) {
      Count(plan, side, r);
      if (r.quantity > 0)
        for (int row : matched)
          if (row < gridRows) AddCell(plan, side, row, r.quantity);
    }
    // Runs for records of any side and does not compare with gridRows, so this set can hold rows
    // that received no quantity. Code walking the set must allow for that.
    for (int row : matched) AddRow(plan, row);
  }
  return plan;
}

std::string QuantityText(int64_t quantity) {
  char t[32];
  std::snprintf(t, sizeof t, "%lld", (long long)quantity);
  return t;
}

std::string DealHeadText(bool buy, int64_t total) {
  char t[48];
  // Only the low 32 bits are shown: a total of 4294967297 prints as 1.
  std::snprintf(t, sizeof t, buy ? "买成(%d)" : "卖成(%d)", int(int32_t(uint32_t(uint64_t(total)))));
  return t;
}

// Two at 1000 and one at 1300 give an amount of 3300 over 3, printed as "0.11000". The early
// return also avoids dividing by zero.
std::string AveragePriceText(int64_t amount, int64_t quantity) {
  if (quantity == 0 || amount == 0) return "0.00000";
  char t[64];
  std::snprintf(t, sizeof t, "%.5f", double(amount) / (double(quantity) * 10000.0) + 0.0000005);
  return t;
}

LabelQuantities LabelQuantitiesOf(const char* rows359, int count, const char* tradeCode, const char* contractNo) {
  LabelQuantities q;
  const std::string code = tradeCode ? std::string(tradeCode, strnlen(tradeCode, 24)) : std::string();
  const std::string number = contractNo ? std::string(contractNo, strnlen(contractNo, 16)) : std::string();
  for (int i = 0; rows359 && i < count; ++i) {
    CKROptionAnsFun0302 r;
    // Copied into a local struct because the rows sit in a byte buffer without guaranteed
    // alignment. The step between rows is the struct's size, so the buffer must be laid out to
    // match it.
    std::memcpy(&r, rows359 + size_t(i) * sizeof r, sizeof r);
    const std::string rc(r.szTradeCode, strnlen(r.szTradeCode, sizeof r.szTradeCode));
    const std::string rn(r.szContractCode, strnlen(r.szContractCode, sizeof r.szContractCode));
    // An empty code or number never matches; otherwise a row with a blank field would be taken for
    // the window's contract.
    if (!((!code.empty() && rc == code) || (!number.empty() && rn == number))) continue;
    if (r.cPositionSide == '0') {
      q.longHeld = r.llTotalPosition;
      q.longAvail = r.llAvailable;
    } else if (r.cPositionSide == '1') {
      q.shortHeld = r.llTotalPosition;
      q.shortAvail = r.llAvailable;
    } else if (r.cPositionSide == '2') {
      q.coveredHeld = r.llTotalPosition;
    }
  }
  return q;
}

namespace {
// The format must contain exactly three %lld conversions, in the order of the arguments.
std::string Three(const char* format, int64_t a, int64_t b, int64_t c) {
  char t[160];
  std::snprintf(t, sizeof t, format, (long long)a, (long long)b, (long long)c);
  return t;
}
}  // namespace

// A buy closes short positions, so the middle figure is the short side's available quantity, while
// the last is what is held long.
std::string BuyLabelText(int64_t openable, const LabelQuantities& q) {
  return Three("%lld/%lld/%lld", openable, q.shortAvail, q.longHeld);
}
// Mirrors the buy label, with covered holdings added to the short ones. Openable 10, long
// available 3, short 2 and covered 4 give "10/3/6".
std::string SellLabelText(int64_t openable, const LabelQuantities& q) {
  return Three("%lld/%lld/%lld", openable, q.longAvail, int64_t(uint64_t(q.shortHeld) + uint64_t(q.coveredHeld)));
}
std::string BuyTipText(int64_t openable, const LabelQuantities& q) {
  return Three("可买开:%lld/可买平:%lld/持买:%lld", openable, q.shortAvail, q.longHeld);
}
std::string SellTipText(int64_t openable, const LabelQuantities& q) {
  return Three("可卖开:%lld/可卖平:%lld/持卖:%lld", openable, q.longAvail,
               int64_t(uint64_t(q.shortHeld) + uint64_t(q.coveredHeld)));
}

// ---- trading -------------------------------------------------------------------------------------------------

int MarketTypeOfText(const char* text) {
  if (!text || !*text) return 0;
  const struct {
    const char* text;
    int code;
  } kTypes[] = {{"FOK", 6}, {"FAK", 4}, {"GFD", 8}, {"本方最优", 3}, {"对方最优", 2}, {"五档FAK", 5}};
  for (const auto& t : kTypes)
    if (std::strcmp(text, t.text) == 0) return t.code;
  return -1;
}

// Any side other than 1 is worded as a sell. The null result has to be tested before it is passed
// on, since the summary prints the trade way with %s.
const char* ConfirmTradeWay(int priceType, int side) {
  const bool buy = side == 1;
  switch (priceType) {
    case 1: return buy ? "限价买入" : "限价卖出";
    case 2: return buy ? "市买对方最优价" : "市卖对方最优价";
    case 3: return buy ? "市买本方最优价" : "市卖本方最优价";
    case 4: return buy ? "市买FAK" : "市卖FAK";
    case 5: return buy ? "市买五档FAK" : "市卖五档FAK";
    case 6: return buy ? "市买FOK" : "市卖FOK";
    case 8: return buy ? "市买GFD" : "市卖GFD";
    default: return nullptr;
  }
}

// Price and unit matter only for type 1. A price of 1234 with quantity 10 and unit 10000 shows
// 0.1234 and an amount of 12340.00.
std::string OrderSummaryText(int priceType, const char* tradeWay, const char* contract, const char* name,
                             int64_t quantity, int64_t price, int64_t unit, bool fourDecimals, bool cancelSame,
                             int splitRows) {
  char t[512];
  const double p = double(price) / 10000.0;
  // The quantity line, with the number of orders the split makes of it when it was split.
  char q[96];
  // One order or fewer means no split, so the extra line appears from 2 on. The finished text is
  // inserted as a single %s below, which keeps the split out of the other formats.
  if (splitRows > 1)
    std::snprintf(q, sizeof q, "委托数量:%lld\r\n拆单笔数:%d", (long long)quantity, splitRows);
  else
    std::snprintf(q, sizeof q, "委托数量:%lld", (long long)quantity);
  if (priceType == 1) {
    if (cancelSame)
      std::snprintf(t, sizeof t,
                    fourDecimals ? "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n委托价格:%.4f元\r\n委托金额:%.2f元\r\n---------将同品种,同类型的委托撤单?\n"
                                 : "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n委托价格:%.3f元\r\n委托金额:%.2f元\r\n---------将同品种,同类型的委托撤单?\n",
                    tradeWay, contract, name, q, p, p * double(quantity) * double(unit));
    else
      std::snprintf(t, sizeof t,
                    fourDecimals ? "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n委托价格:%.4f元\n委托金额:%.2f元\n-------------------------------"
                                 : "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n委托价格:%.3f元\n委托金额:%.2f元\n-------------------------------",
                    tradeWay, contract, name, q, p + 0.000005, (p + 0.0000000005) * double(quantity) * double(unit));
  } else {
    std::snprintf(t, sizeof t,
                  cancelSame ? "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n\r\n---------将同品种,同类型的委托撤单?\n"
                             : "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n%s\r\n\n-------------------------------",
                  tradeWay, contract, name, q);
  }
  return t;
}

std::string SendLogText(int priceType, const char* tradeWay, const char* contract, const char* name,
                        int64_t quantity, int64_t price, bool fourDecimals) {
  char t[400];
  const double p = double(price) / 10000.0;
  const long long q = (long long)quantity;
  switch (priceType) {
    case 1:
      std::snprintf(t, sizeof t, fourDecimals ? "限价下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元"
                                              : "限价下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元",
                    tradeWay, contract, name, q, p);
      return t;
    case 9:
      std::snprintf(t, sizeof t, fourDecimals ? "限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元"
                                              : "限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元",
                    tradeWay, contract, name, q, p);
      return t;
    case 4: case 6: case 8:
      std::snprintf(t, sizeof t, "市价下单:  %s %s %s 委托数量:%lld张  委托方式:%s", tradeWay, contract, name, q,
                    priceType == 4 ? "FAK" : priceType == 6 ? "FOK" : "GFD");
      return t;
    // Types 2, 3 and 5 end here with an empty text, even though ConfirmTradeWay has wording for
    // them.
    default:
      return std::string();
  }
}

bool ChooseRevoke(const std::vector<RevokeOrder>& orders, int kind, int64_t price, std::vector<int>* chosen,
                  int64_t* quantity) {
  // Outputs are reset before the kind is checked, so a refused kind leaves an empty choice and a
  // quantity of 0.
  if (chosen) chosen->clear();
  if (quantity) *quantity = 0;
  if (kind < 0 || kind > 9) return false;
  for (size_t i = 0; i < orders.size(); ++i) {
    const RevokeOrder& o = orders[i];
    const bool buy = o.side == 1, sell = o.side == 2, open = o.openClose == '0', close = o.openClose == '1';
    bool take = false;
    switch (kind) {
      case 0: take = buy && o.price == price; break;
      case 1: take = buy; break;
      case 2: take = sell && o.price == price; break;
      case 3: take = sell; break;
      // Kinds 0 to 4 ignore the open/close flag; kind 9 below ignores the side instead.
      case 4: take = true; break;
      case 5: take = buy && open; break;
      case 6: take = sell && open; break;
      case 7: take = buy && close; break;
      case 8: take = sell && close; break;
      case 9: take = close; break;
    }
    if (!take) continue;
    if (chosen) chosen->push_back(int(i));
    if (quantity) *quantity = int64_t(uint64_t(*quantity) + uint64_t(o.openQuantity));
  }
  // True means only that the kind is known. The choice may still be empty, and the caller has to
  // look at it.
  return true;
}

std::string RevokeQuestion(int kind, const char* code, int64_t price, int64_t quantity, bool fourDecimals) {
  char t[300];
  const long long q = (long long)quantity;
  const double p = double(price) / 10000.0 + 0.000005;
  // The order follows kinds 5 to 9 as ChooseRevoke selects them; the index is kind - 5, so both
  // must change together.
  static const char* const kWays[] = {"买开", "卖开", "买平", "卖平", "平仓"};
  switch (kind) {
    case 0:
    case 2:
      std::snprintf(t, sizeof t,
                    fourDecimals ? "交易代码:%s\n委托价格:%.4f\n撤单数量:%lld\n交易方向:%s\n-----------------确定进行撤单?"
                                 : "交易代码:%s\n委托价格:%.3f\n撤单数量:%lld\n交易方向:%s\n-----------------确定进行撤单?",
                    code, p, q, kind == 0 ? "买入" : "卖出");
      return t;
    case 1:
    case 3:
      std::snprintf(t, sizeof t, "交易代码:%s\n撤单数量:%lld\n交易方向:%s\n-----------------确定进行全部撤单?", code, q,
                    kind == 1 ? "买入" : "卖出");
      return t;
    case 4:
      std::snprintf(t, sizeof t, "交易代码:%s\n撤单数量:%lld\n-----------------确定进行全部撤单?", code, q);
      return t;
    case 5: case 6: case 7: case 8: case 9:
      std::snprintf(t, sizeof t, "交易代码:%s\n撤单数量:%lld\n交易方向:%s\n-----------------确定进行全部撤单?", code, q,
                    kWays[kind - 5]);
      return t;
    default:
      return std::string();
  }
}

// Both limits are allowed values: with 1 to 10, a quantity of 10 passes and 11 is refused. The
// upper limit is tested first and decides the text if the limits are crossed.
std::string QuantityLimitText(int kind, int64_t quantity, int64_t lower, int64_t upper) {
  char t[160];
  const char* what = kind == 0 ? "限价" : "市价";
  if (quantity > upper) {
    std::snprintf(t, sizeof t, "委托数量[%lld]大于单笔%s委托数量上限[%lld]", (long long)quantity, what, (long long)upper);
    return t;
  }
  if (quantity < lower) {
    std::snprintf(t, sizeof t, "委托数量[%lld]小于单笔%s委托数量下限[%lld]", (long long)quantity, what, (long long)lower);
    return t;
  }
  return std::string();
}

// Stricter than PriceOfText, which accepts a number followed by other text; that suits matching
// rows but not an order's price. On false, *price is left untouched.
bool ClickedPrice(const char* text, int64_t* price) {
  // The cell's text read whole, as every order price is: a text that is no plain price is refused.
  const long long v = text ? KrOrderPrice(text, 4) : 0;
  if (v <= 0) return false;  // no order at a price at or below zero
  if (price) *price = int64_t(v);
  return true;
}

// ---- short-cut keys and condition orders -----------------------------------------------------------------------

int NormaliseKey(int vk) { return vk == 187 ? 107 : vk == 189 ? 109 : vk; }

int ShortcutAction(int vk, const int keys[kKeyActions]) {
  static const int kOrder[kKeyActions] = {kKeyBuy, kKeyMarketBuy, kKeySell, kKeyMarketSell, kKeyCancelAll,
                                          kKeyCloseAll, kKeyCoveredOpen, kKeyCoveredClose, kKeyCancelLatest};
  // The order settles keys assigned twice: one key set for both sell and market buy runs market
  // buy. The test above 0 keeps unassigned actions from matching a key code of 0.
  for (int a : kOrder)
    if (keys[a] > 0 && keys[a] == vk) return a;
  return -1;
}

int64_t LevelPrice(int level, uint32_t last, const uint32_t bids[5], const uint32_t asks[5], int64_t upper,
                   int64_t lower) {
  if (level < 0 || level > 12) return -1;
  if (level == 0) return upper;
  // Asks run backwards because the levels go from high to low while the array starts at the best
  // price; level 3 reads asks[2]. Bids already descend, so level 7 is bids[0].
  if (level <= 5) return asks[5 - level];  // level 1 is ask 5, level 5 ask 1
  if (level == 6) return last;
  if (level <= 11) return bids[level - 7];
  return lower;
}

// The results are the codes MarketTypeOfText gives for "FAK" and "FOK".
int ShortcutMarketType(int mode) { return mode == 0 ? 4 : mode == 1 ? 6 : -1; }

std::string ConditionTradeWay(int side, int priceKind, int priceIndex) {
  const bool buy = side == 1;
  // Unlike ConfirmTradeWay, an unknown side gives an empty text rather than the sell wording.
  if (side != 1 && side != 2) return std::string();
  if (priceKind == 1) return buy ? "限价买入" : "限价卖出";
  if (priceKind == 0 && priceIndex == 0) return buy ? "市买FAK" : "市卖FAK";
  if (priceKind == 0 && priceIndex == 1) return buy ? "市买FOK" : "市卖FOK";
  return std::string();
}

std::string ConditionSummaryText(const char* tradeWay, const char* contract, const char* name, int64_t quantity,
                                 int64_t trigger, bool fourDecimals) {
  char t[400];
  std::snprintf(t, sizeof t,
                fourDecimals ? "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n委托数量:%lld\r\n触发价格:%.4f元\n------------------------------"
                             : "\r\n交易方式:%s\r\n合约编码:%s\r\n合约简称:%s\r\n委托数量:%lld\r\n触发价格:%.3f元\n-------------------------------",
                tradeWay, contract, name, (long long)quantity, double(trigger) / 10000.0);
  return t;
}

std::vector<int> LatestOrders(const std::vector<LatestOrderKey>& orders) {
  std::vector<int> out;
  if (orders.empty()) return out;
  // The date is scaled past a six-digit time so that one comparison orders both. The widening to
  // 64 bits comes first, since an eight-digit date times 1000000 does not fit 32 bits.
  auto when = [](const LatestOrderKey& o) { return int64_t(o.date) * 1000000 + int64_t(o.time); };
  int64_t best = when(orders[0]);
  for (const auto& o : orders) best = std::max(best, when(o));
  std::string number;
  bool found = false;
  // The number is chosen only among orders at the latest moment. It is compared as bytes, so "9"
  // ranks above "10" unless numbers are padded to equal length.
  for (const auto& o : orders)
    if (when(o) == best && (!found || o.number > number)) {
      number = o.number;
      found = true;
    }
  // Selects by number alone, so an order with the same number but an earlier time is included.
  // Indexes come out ascending.
  for (size_t i = 0; i < orders.size(); ++i)
    if (orders[i].number == number) out.push_back(int(i));
  return out;
}

}  // namespace krladder
