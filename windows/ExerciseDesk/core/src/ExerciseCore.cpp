// The exercise window's rules without windows.
#include "KrExerciseCore.h"

#include <cstdio>
#include <cstring>

#include "KrQueryGridCore.h"
#include "KrQueryHoldCore.h"

namespace krexercise {

namespace {

// The bound matters as much as the zero: a field that is full to its last byte has no terminator
// to stop at.
std::string Text(const char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(p, n);
}

// Copies a text of at most size bytes (up to its end) into a field of size bytes.
void CopyField(char* to, size_t size, const char* text) {
  if (!text) return;
  size_t n = 0;
  while (n < size && text[n]) ++n;
  // No terminating zero is added, so the row must already be zeroed. Callers that need one in a
  // full field pass the size less one.
  std::memcpy(to, text, n);
}

// Exactly kCommonSize bytes are read from common, so a shorter buffer must not be passed; null
// leaves the zeros.
void CopyCommon(char* to, const char* common) {
  if (common) std::memcpy(to, common, kCommonSize);
}

// Copied rather than cast, because a field inside a record need not be aligned for an int32_t.
int32_t Int32At(const char* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The shareholder fields of an order-shaped row (140200, 140202): account texts at 0, 8, 24, the market at
// 220, the shareholder code at 224, the seat at 240.
template <class Row>
void PutHolder(Row& row, const char* holder) {
  // Must run after the common block and nMarket are set, because it overwrites the first 40 bytes
  // of the row and the market with the shareholder's values. The holder must reach at least byte
  // 84 plus the size of szSeat.
  char* p = reinterpret_cast<char*>(&row);
  std::memcpy(p + 0, holder + 0, 8);
  std::memcpy(p + 8, holder + 8, 16);
  std::memcpy(p + 24, holder + 24, 16);
  std::memcpy(&row.nMarket, holder + 40, sizeof row.nMarket);
  std::memcpy(row.szHolderAccount, holder + 44, sizeof row.szHolderAccount);
  std::memcpy(row.szSeat, holder + 84, sizeof row.szSeat);
}

// A last price of 0 counts as no trade price and gives way to the close. If both are 0 the result
// is 0, which the callers treat as unknown.
uint32_t PriceOr(uint32_t last, uint32_t close) { return last ? last : close; }

}  // namespace

std::vector<Page> Pages(int showAutoExercise) {
  std::vector<Page> p = {{"行权", 32001}};
  // Exactly 1 shows the page; other non-zero values do not. It goes in the middle, so the index of
  // the cancel page is 1 or 2 and a page is better told by its id.
  if (showAutoExercise == 1) p.push_back({"自动行权", 32003});
  p.push_back({"撤消行权", 32002});
  return p;
}

// Packs the matching rows to the front in their old order and returns how many there are. Sides
// '0', '1', '0' move row 2 to index 1 and return 2. Rows from that index on hold leftovers and
// must not be read. A null array gives 0.
int KeepLongPositions(CKROptionAnsFun0302* rows, int count) {
  int kept = 0;
  for (int i = 0; rows && i < count; ++i)
    if (rows[i].cPositionSide == '0') {
      if (kept != i) std::memmove(&rows[kept], &rows[i], sizeof rows[i]);
      ++kept;
    }
  return kept;
}

// Packs in place like KeepLongPositions, keeping both exercise kinds, calls and puts; the caller
// must go on with the returned count.
int KeepExerciseOrders(CKROptionAnsFun0304* rows, int count) {
  int kept = 0;
  for (int i = 0; rows && i < count; ++i)
    if (rows[i].nTradeType == kExerciseCall || rows[i].nTradeType == kExercisePut) {
      if (kept != i) std::memmove(&rows[kept], &rows[i], sizeof rows[i]);
      ++kept;
    }
  return kept;
}

// Appends to both lists and never clears them. Each search runs over the list as it grows, so
// repeats within rows and records from an earlier call are both left out.
void AddCodeRecords(const CKROptionAnsFun0302* rows, int count, std::vector<CKRDCM_struOptionMarketCode>& options,
                    std::vector<CKRDCM_struStockMarketCode>& underlyings) {
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0302& r = rows[i];
    bool have = false;
    // All 16 bytes are compared, including those after the terminator, so two codes match only if
    // their padding is equal too.
    for (const auto& o : options) have |= std::memcmp(o.szOptionCode, r.szContractCode, 16) == 0;
    if (!have) options.push_back(krhold::OptionKeyOf(r));
    have = false;
    for (const auto& u : underlyings) have |= std::memcmp(u.szCode, r.szSecCode, 24) == 0;
    if (!have) {
      CKRDCM_struStockMarketCode u;
      // The name copied below is sized by the source field, so zeroing first settles the bytes it
      // does not cover.
      std::memset(&u, 0, sizeof u);
      std::memcpy(u.szCode, r.szSecCode, sizeof u.szCode);
      std::memcpy(u.szName, r.szUnderlyingName, sizeof r.szUnderlyingName);
      // Trade market 12 becomes quote market 1, and any other value becomes 0.
      u.nMarket = r.nMarket == 12 ? 1 : 0;
      underlyings.push_back(u);
    }
  }
}

namespace {
// The result points into the caller's array and lasts no longer than it. Comparison stops at a
// terminator or after 16 characters, and the first match wins.
const KRMD_struOptionBasicInfo* BasicOf(const KRMD_struOptionBasicInfo* b, int n, const char* code) {
  for (int i = 0; b && i < n; ++i)
    if (std::strncmp(b[i].szOptionCode, code, 16) == 0) return &b[i];
  return nullptr;
}
// True means that the code was found, not that it has a price: with both prices 0 it returns true
// and writes 0, so callers test the value as well. Without a match *price is untouched.
bool UnderlyingPrice(const CKRDCM_struStockMarketData* s, int n, const char* code, uint32_t* price) {
  for (int i = 0; s && i < n; ++i)
    if (std::strncmp(s[i].szCode, code, 16) == 0) {
      *price = PriceOr(static_cast<uint32_t>(s[i].nLastPrice), static_cast<uint32_t>(s[i].nPreClose));
      return true;
    }
  return false;
}
}  // namespace

void EstimateExerciseProfit(CKROptionAnsFun0302* rows, int count, const KRMD_struOptionBasicInfo* basics,
                            int basicCount, const CKRDCM_struStockMarketData* stocks, int stockCount,
                            const KRMD_struOptionSnapshot* options, int optionCount) {
  // Without contract data no row is changed, not even to kNoFigure.
  if (!rows || count <= 0 || !basics || basicCount <= 0) return;
  for (int i = 0; i < count; ++i) {
    CKROptionAnsFun0302& r = rows[i];
    const KRMD_struOptionBasicInfo* b = BasicOf(basics, basicCount, r.szContractCode);
    // A row whose contract is unknown, or is neither a call nor a put, keeps the figure it came
    // with.
    if (!b || (b->cCallOrPut != 'C' && b->cCallOrPut != 'P')) continue;
    uint32_t u = 0, o = 0;
    const bool haveUnderlying = UnderlyingPrice(stocks, stockCount, r.szSecCode, &u) && u != 0;
    for (int k = 0; options && k < optionCount; ++k)
      if (std::strncmp(options[k].szCode, r.szContractCode, 16) == 0) {
        o = PriceOr(options[k].nLastPrice, options[k].nRefPrice);
        break;
      }
    // Without either price the figure is not known: it is never worked out from a 0 standing in for it.
    if (!haveUnderlying || o == 0) {
      // kNoFigure marks an unknown result, which a plain 0 could not do because 0 is a genuine
      // outcome at break-even.
      r.dExerciseProfit = kNoFigure;
      continue;
    }
    // Widened to signed 64 bits before subtracting, since unsigned prices would wrap around
    // whenever the result is a loss.
    const int64_t U = u, O = o, K = b->nExercisePrice;
    const int64_t diff = b->cCallOrPut == 'C' ? U - O - K : K - O - U;
    // Prices are in ten-thousandths, hence the division. A call with U 30000, O 1000 and K 28000
    // gives diff 1000, or 0.1 a unit; two contracts of 10000 units make 2000.
    double v = static_cast<double>(diff) / 10000.0 * static_cast<double>(r.llTotalPosition) *
               static_cast<double>(b->iContractUnit);
    r.dExerciseProfit = ClampTiny(v);
  }
}

// Turns rounding residue and negative zero into a plain 0.0, so no sign is shown on an empty
// figure. Both bounds are exclusive.
double ClampTiny(double value) { return value > -0.000001 && value < 0.000001 ? 0.0 : value; }

bool OutOfTheMoney(const char* contract, const char* underlying, const KRMD_struOptionBasicInfo* basics,
                   int basicCount, const CKRDCM_struStockMarketData* stocks, int stockCount, bool* known) {
  // Cleared before the first return, so every early false is marked as unknown. A caller that
  // needs to tell "not out of the money" from "no data" must pass known.
  if (known) *known = false;
  if (!contract || !underlying) return false;
  const KRMD_struOptionBasicInfo* b = BasicOf(basics, basicCount, contract);
  uint32_t u = 0;
  if (!b || (b->cCallOrPut != 'C' && b->cCallOrPut != 'P') || !UnderlyingPrice(stocks, stockCount, underlying, &u) ||
      u == 0)
    return false;
  if (known) *known = true;
  // Strict on both sides: at a strike of 28000 a call is out at 27999 and a put at 28001, while
  // 28000 is out for neither.
  return b->cCallOrPut == 'C' ? u < b->nExercisePrice : u > b->nExercisePrice;
}

int LookupContract(const CKRDCM_struOptionMarketCode* list, int count, const std::string& key) {
  // An empty key would otherwise match the first entry with a blank code.
  if (key.empty()) return -1;
  for (int i = 0; list && i < count; ++i)
    if (std::strncmp(list[i].szOptionCode, key.c_str(), 15) == 0 || std::strncmp(list[i].szTradeCode, key.c_str(), 23) == 0)
      return i;
  return -1;
}

// Kinds other than 6 and 7 leave the current market as it is, so this version reports no failure.
int TradeMarketOf(int marketKind, int current) { return marketKind == 6 ? 12 : marketKind == 7 ? 11 : current; }

// The kind is the seventh character of the trade code, in either case. Null, a code shorter than
// seven characters and any other letter all count as a call.
int ExerciseTypeOf(const char* tradeCode, size_t size) {
  if (!tradeCode || size < 7 || Text(tradeCode, size).size() < 7) return kExerciseCall;
  return tradeCode[6] == 'P' || tradeCode[6] == 'p' ? kExercisePut : kExerciseCall;
}

CKROptionReqFun0302 PositionQueryRow(const char* common) {
  CKROptionReqFun0302 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.nQueryMode = 0;
  // The direction is the character '0', which the zero fill does not supply.
  r.cDirection = '0';
  return r;
}

CKROptionReqFun0303 OpenOrderQueryRow(const char* common) {
  CKROptionReqFun0303 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.nQueryMode = 0;
  r.cDirection = '0';
  return r;
}

CKROptionReqFun0122 ContractQueryRow(const char* common) {
  CKROptionReqFun0122 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  r.nMode = 5;
  return r;
}

CKROptionReqFun0202 QuantityRow(const char* common, int market, const char* contract, int tradeType,
                                const char* holder, const char* ref) {
  CKROptionReqFun0202 r;
  std::memset(&r, 0, sizeof r);
  // The common block goes in before PutHolder, which then writes the account texts over the start
  // of the row; the other order would lose them.
  CopyCommon(r.Common, common);
  // This market lasts only when holder is null; PutHolder replaces it with the shareholder's own.
  // The reference is likewise used only with a holder.
  r.nMarket = market;
  r.nTradeType = tradeType;
  r.cCovered = '0';
  CopyField(r.szContractCode, sizeof r.szContractCode, contract);
  if (holder) {
    PutHolder(r, holder);
    CopyField(r.szBatchNo, sizeof r.szBatchNo - 1, ref);
  }
  return r;
}

CKROptionReqFun0200 ExerciseRow(const char* common, int market, const char* contract, int tradeType,
                                int64_t quantity, const char* holder, const char* ref) {
  CKROptionReqFun0200 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  CopyField(r.szContractCode, sizeof r.szContractCode, contract);
  r.nMarket = market;
  r.nTradeType = tradeType;
  r.cOpenClose = '0';
  r.cCovered = '0';
  r.nPriceType = 1;
  // The quantity goes in unchanged, so the caller must have settled it before.
  r.llQuantity = quantity;
  r.llPrice = 0;
  if (holder) {
    // Comes after nMarket is set, so the market of the shareholder row is the one that is sent.
    PutHolder(r, holder);
    CopyField(r.szBatchNo, sizeof r.szBatchNo - 1, ref);
  }
  return r;
}

CKROptionReqFun0201 CancelRow(const char* common, const CKROptionAnsFun0304& order, const char* holder) {
  CKROptionReqFun0201 r;
  std::memset(&r, 0, sizeof r);
  CopyCommon(r.Common, common);
  // With no shareholder row nothing of the order is filled in, only the common block.
  if (!holder) return r;
  char* p = reinterpret_cast<char*>(&r);
  const char* o = reinterpret_cast<const char*>(&order);
  std::memcpy(p + 0, holder + 0, 8);
  std::memcpy(p + 8, holder + 8, 16);
  std::memcpy(p + 24, holder + 24, 16);
  std::memcpy(p + 240, holder + 84, 32);
  std::memcpy(p + 220, holder + 40, 4);
  // The order's values must be written after the holder's: its market at 220 and its 32-byte text
  // at 240 replace those just copied, so the cancel follows the order.
  std::memcpy(p + 220, o + 40, 4);
  std::memcpy(p + 224, o + 44, 16);
  std::memcpy(p + 240, o + 60, 32);
  std::memcpy(p + 272, o + 92, 16);
  std::memcpy(p + 288, o + 260, 24);
  std::memcpy(p + 312, o + 284, 24);
  std::memcpy(p + 336, o + 308, 24);
  // From 220 to 402 the target fields follow one another without gaps, so the number at 366 is not
  // aligned. That is why these are byte copies at fixed offsets, and why a changed row layout
  // means changing them here.
  std::memcpy(p + 360, o + 334, 4);
  std::memcpy(p + 364, o + 338, 1);
  std::memcpy(p + 365, o + 339, 1);
  std::memcpy(p + 366, o + 340, 4);
  std::memcpy(p + 370, o + 344, 32);
  return r;
}

// ---- the grid

// The query grids' coded texts of the strategy builder (QueryKitCore) are this grid's for the codes both
// know; the exercise window adds the contract kind, the automatic exercise rule and its position kind code.
bool GridCellText(int code, const char* field, size_t size, const char* record, int recordSize, CellText& out) {
  // Reset first, so a false return never leaves the text or colour of an earlier cell behind.
  out = CellText();
  if (!field || size < 1) return false;
  switch (code) {
    case 31022:
    case 31023:
    case 31024:
      if (size < 4) return false;
      // The row's open/close and covered flags are read only from a whole row.
      if (recordSize < (code == 31022 ? 424 : 464)) recordSize = 0;
      break;
    // Only the code is translated; the text still comes from BuilderCodedText below.
    case 31215: code = krquery::kBuilderPositionKind; break;
    case 31027: {
      const std::string t = Text(field, size);
      // Takes the seventh character like ExerciseTypeOf, but accepts capitals only and leaves the
      // cell empty, still returning true, for anything else.
      out.text = t.size() >= 7 && t[6] == 'C' ? "认购" : t.size() >= 7 && t[6] == 'P' ? "认沽" : "";
      return true;
    }
    case 31028: {
      if (size < 4) return false;
      static const char* const t[] = {"实值X元即行权", "盈利X元即行权", "盈利百分比即行权", "亏损百分比即行权"};
      const int v = Int32At(field);
      // Checked before indexing: the table has four entries and the codes start at 1, so 3 reads
      // t[2].
      if (v < 1 || v > 4) return false;
      out.text = t[v - 1];
      return true;
    }
    default: break;
  }
  krquery::Cell cell;
  // A negative size is turned into 0, because the cast alone would make it a huge size_t.
  if (!krquery::BuilderCodedText(code, field, size, record, recordSize > 0 ? (size_t)recordSize : 0, cell)) return false;
  out.text = cell.text;
  out.coloured = cell.coloured;
  out.colour = cell.colour;
  return true;
}

std::vector<MenuItem> GridMenu(int kind) {
  std::vector<MenuItem> m = {{32500, "复制"}};
  switch (kind) {
    case 1: m.insert(m.end(), {{32501, "刷新"}, {32502, "撤单"}, {32503, "全撤"}, {32504, "追单"}, {32505, "全追"}}); break;
    case 2: m.push_back({32506, "刷新"}); break;
    case 3: m.push_back({32507, "刷新"}); break;
    case 4: m.insert(m.end(), {{32508, "刷新"}, {32509, "平仓"}, {32510, "全平"}}); break;
    case 5: m.insert(m.end(), {{32511, "刷新"}, {32512, "撤单"}, {32513, "全撤"}}); break;
    case 6: m.push_back({32514, "刷新"}); break;
    case 7: m.push_back({32515, "刷新"}); break;
    case 8: m.insert(m.end(), {{32516, "刷新"}, {32517, "撤销自动行权"}}); break;
    // Kinds 9 and 10 reuse the refresh ids of kinds 4 and 1, so a handler cannot tell the grid
    // from the id alone.
    case 9: m.push_back({32508, "刷新"}); break;
    case 10: m.push_back({32501, "刷新"}); break;
    // An unknown kind gets no menu at all; the copy item put in above is dropped as well.
    default: return {};
  }
  return m;
}

unsigned GridClickMessage(int kind, bool dbl, int row, int column, bool dataRow) {
  // In grid 1 the first column answers to a single click and the other columns to a double click,
  // both with kWmGridClick, so no cell reacts to both.
  if (!dbl) {
    if (kind == 1 && column == 0 && row != 0) return kWmGridClick;
    if (kind == 8 && column == 0 && dataRow) return kWmGridClick;
    return 0;
  }
  if (kind == 1 && column != 0 && row != 0) return kWmGridClick;
  if (kind == 4 && column != 0 && row != 0) return kWmGridDblClick;
  // These three accept a double click in any column, but only on a data row, where kinds 1 and 4
  // merely rule out row 0.
  if ((kind == 8 || kind == 9 || kind == 10) && dataRow) return kWmGridPick;
  return 0;
}

bool GridSortsBy(int kind, int column, int columnCount) {
  // With 10 columns the last is 9: kind 1 sorts by 1 to 8, kinds 2 and 3 by 0 to 8, kind 4 by 1 to
  // 9, and other kinds by any.
  const bool last = column == columnCount - 1;
  if (kind == 1) return column != 0 && !last;
  if (kind == 2 || kind == 3) return !last;
  if (kind == 4) return column != 0;
  return true;
}

// ---- answers

std::vector<AnswerLine> ExerciseAnswerLines(const CKROptionAnsFun0200* rows, int count) {
  std::vector<AnswerLine> out;
  char log[512], box[512];
  for (int i = 0; rows && i < count; ++i) {
    const std::string code = Text(rows[i].szContractCode, sizeof rows[i].szContractCode);
    // The result code decides here, and the error text is read only on failure. Success is level 2
    // and failure level 7.
    if (rows[i].nResult == 0) {
      std::snprintf(log, sizeof log, "合约编码:%s 行权委托已发送", code.c_str());
      std::snprintf(box, sizeof box, "合约编码:[%s],行权委托已发送", code.c_str());
      out.push_back({2, log, box});
    } else {
      const std::string why = Text(rows[i].szErrText, sizeof rows[i].szErrText);
      std::snprintf(log, sizeof log, "委托失败,合约编码:%s,%s ", code.c_str(), why.c_str());
      std::snprintf(box, sizeof box, "合约编码:[%s]行权失败\n失败原因[%s]", code.c_str(), why.c_str());
      out.push_back({7, log, box});
    }
  }
  return out;
}

std::vector<AnswerLine> CancelAnswerLines(const std::string& contract, int headResult, const std::string& headError,
                                          const CKROptionAnsFun0201* rows, int count) {
  std::vector<AnswerLine> out;
  char log[512], box[512];
  // Row answers and the head answer share this wording. Every line names the contract passed in,
  // since the rows are not asked for theirs.
  auto add = [&](bool ok, const std::string& why) {
    if (ok) {
      std::snprintf(log, sizeof log, "合约编码:%s 撤消行权成功", contract.c_str());
      std::snprintf(box, sizeof box, "合约编码:[%s]撤销行权成功", contract.c_str());
      out.push_back({2, log, box});
    } else {
      std::snprintf(log, sizeof log, "委托失败,合约编码:%s,%s ", contract.c_str(), why.c_str());
      std::snprintf(box, sizeof box, "合约编码:[%s]撤销行权失败\n失败原因:[%s]", contract.c_str(), why.c_str());
      out.push_back({7, log, box});
    }
  };
  for (int i = 0; rows && i < count; ++i) add(rows[i].nResult == 0, Text(rows[i].szErrText, sizeof rows[i].szErrText));
  // The head result counts only when no row came back, so the caller gets at least one line even
  // for null rows.
  if (out.empty()) add(headResult == 0, headError);
  return out;
}

}  // namespace krexercise
