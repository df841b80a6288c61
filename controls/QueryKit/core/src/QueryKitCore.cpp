// The query windows' portable rules.
#include "KrQueryKitCore.h"
#include "KrQueryRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace krquery {

namespace {

int IntAt(const char* record, int recordSize, int at) { return FieldValue<int32_t>(record, recordSize, at, 4); }

std::string RawField(const char* record, int recordSize, int offset, int length) {
  // Any field that starts outside the record gives an empty text. One that starts inside is cut at
  // the record's end: offset 95, length 10 in a record of 100 bytes reads 5 bytes.
  if (!record || offset < 0 || length <= 0 || offset >= recordSize) return std::string();
  const int n = std::min(length, recordSize - offset);
  return FieldText(record + offset, (size_t)n);
}

struct Coded {
  int value;
  const char* text;
};
// Returns an empty string, never null, for an unknown value. Callers therefore test the first
// character, and the result can be shown directly.
const char* Lookup(const Coded* table, size_t n, int value) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].value == value) return table[i].text;
  return "";
}
template <size_t N>
const char* Lookup(const Coded (&table)[N], int value) {
  return Lookup(table, N, value);
}

const Coded kBusiness[] = {{1, "买入"},       {2, "卖出"},       {3, "ETF申购"},    {4, "ETF赎回"},
                           {11, "融资买入"},   {12, "融券卖出"},   {13, "买券还券"},  {14, "卖券还款"},
                           {15, "直接还券"},   {16, "直接还款"},   {21, "担保品划入"}, {22, "担保品划出"}};
const Coded kStockMarkets[] = {{1, "深A"}, {2, "沪A"}, {3, "深B"}, {4, "沪B"}, {5, "特转A"}, {6, "特转B"}};
// The values of this table, the order states and the position kinds are characters, so '0' is
// stored as 48 and must be looked up with the field's character. The business, market and price
// type tables hold plain integers.
const Coded kFillKind[] = {{'0', "普通成交"}, {'1', "撤单成交"}, {'2', "废单成交"}};
const Coded kOrderStatus[] = {{'0', "未报"},     {'1', "正报"}, {'2', "已报"}, {'3', "已报待撤"},
                              {'4', "部成待撤"}, {'5', "部撤"}, {'6', "已撤"}, {'7', "部成"},
                              {'8', "已成"},     {'9', "废单"}, {'a', "待报"}, {'b', "场内拒绝"}};
const Coded kPositionKind[] = {{'0', "权利仓"}, {'1', "义务仓"}, {'2', "备兑仓"}};
const Coded kCoveredFlag[] = {{'0', "风险仓"}, {'1', "备兑仓"}};
const Coded kMarketPriceTypes[] = {{4, "市价FAK"}, {6, "市价FOK"},  {8, "市价GFD"},
                                   {3, "本方最优"}, {2, "对方最优"}, {5, "五档FAK"}};

// The direction cell of an order or fill row (sells indented); false for a side the table does not know.
bool Direction(int side, char openClose, char covered, Cell& c) {
  // The short words leave sides 31 to 34 without a colour. When there is no word at all the cell
  // stays unwritten, and FormatCell then shows the field as it is.
  const char* word = SideWord(side, openClose, covered, kShortWords);
  if (!*word) return false;
  if (side == 1) SetCell(c, word, kRed);
  else if (side == 2) SetCell(c, (std::string("    ") + word).c_str(), kGreen);
  else SetCell(c, word);
  return true;
}

// The cells the combination position's detail views show otherwise; false for the other codes.
bool ComboLedgerCell(int code, const char* record, int recordSize, int offset, int length, Cell& out) {
  // The field is read both as an integer and as a character because its type depends on the code;
  // each case uses the one that fits.
  const int iv = FieldValue<int32_t>(record, recordSize, offset, length);
  const char cv = FieldValue<char>(record, recordSize, offset, length);
  switch (code) {
    case 31212:
    case 31213: {
      // Code 31212 finds its open/close byte at 362 and 31213 at 338, with the covered byte right
      // after. Sells are not indented here, unlike in Direction, and unknown sides show the raw
      // field.
      const int at = code == 31212 ? 362 : 338;
      const char openClose = ByteAt(record, recordSize, at), covered = ByteAt(record, recordSize, at + 1);
      const char* word = SideWord(iv, openClose, covered, kLedgerWords);
      if (iv == 1) SetCell(out, word, kRed);
      else if (iv == 2) SetCell(out, word, kGreen);
      else if (*word) SetCell(out, word);
      else out.text = RawField(record, recordSize, offset, length);
      return true;
    }
    case 31216:
      if (cv == 'B') SetCell(out, "买入");
      else if (cv == 'S') SetCell(out, "卖出");
      else out.text = RawField(record, recordSize, offset, length);
      return true;
    case 31217:
      if (iv == 0) SetCell(out, "已委托");
      else if (iv == 1) SetCell(out, "未委托");
      else out.text = RawField(record, recordSize, offset, length);
      return true;
    default: return false;
  }
}

}  // namespace

// Reads at most n bytes, so a field filled to its last byte needs no terminator. A null pointer
// gives an empty text.
std::string FieldText(const char* p, size_t n) {
  if (!p) return std::string();
  size_t len = 0;
  while (len < n && p[len]) ++len;
  return std::string(p, len);
}

bool FormatCell(int kind, int code, const char* record, int recordSize, int offset, int length, Cell& out) {
  out = Cell();
  // False is returned only for codes outside the owner range. Inside it the answer is true even if
  // nothing matches, and the cell then stays empty.
  if (code < kFirstOwnerCode || code > kLastOwnerCode) return false;
  // The combination view gets the first say. Codes it does not handle, such as 31214, go on to the
  // common switch below.
  if (kind == kPaneComboLedger && ComboLedgerCell(code, record, recordSize, offset, length, out)) return true;
  const int iv = FieldValue<int32_t>(record, recordSize, offset, length);
  const char cv = FieldValue<char>(record, recordSize, offset, length);
  switch (code) {
    case 31201: SetCell(out, iv == 1 || iv == 2 ? "" : Lookup(kBusiness, iv)); break;  // the list's kinds from 3 on
    case 31202: SetCell(out, Lookup(kFillKind, cv)); break;
    case 31203: SetCell(out, Lookup(kOrderStatus, cv)); break;
    case 31204:
      if (iv == 1) SetCell(out, "买", kRed);
      else if (iv == 2) SetCell(out, "      卖", kGreen);
      break;
    case 31205:
      if (iv == 1) SetCell(out, "买入", kRed);
      else if (iv == 2) SetCell(out, "      卖出", kGreen);
      break;
    case 31206:
    case 31207: SetCell(out, cv != 0 ? "是" : "否"); break;
    case 31208: SetCell(out, Lookup(kPositionKind, cv)); break;
    case 31209:
      if (cv == '0') SetCell(out, "买", kRed);
      else if (cv == '1') SetCell(out, "      卖", kGreen);
      else if (cv == '2') SetCell(out, " 卖(备)", kGreen);
      break;
    case 31210: SetCell(out, " "); break;
    case 31211: SetCell(out, Lookup(kCoveredFlag, cv)); break;
    case 31212:
    case 31213:
    case 31214: {
      // As in the combination view, 31212 reads its flags at 362; 31213 and 31214 read them at
      // 338.
      const int at = code == 31212 ? 362 : 338;
      if (!Direction(iv, ByteAt(record, recordSize, at), ByteAt(record, recordSize, at + 1), out))
        out.text = RawField(record, recordSize, offset, length);
      break;
    }
    case 31215:
      if (cv == '0' || cv == '1') SetCell(out, "非备兑");
      else if (cv == '2') SetCell(out, "备兑");
      break;
    case 31216: out.text = RawField(record, recordSize, offset, length); break;
    case 31217:
      if (kind == kPaneCancel || kind == kPaneOrder) {
        // The price type beside the flags, at 340, decides what the price column shows. A type in
        // the table shows its name; the rest, such as limit types 1 and 9, show the number. A
        // stored 2505 becomes 0.2505.
        const char* t = Lookup(kMarketPriceTypes, IntAt(record, recordSize, 340));
        if (t[0]) {
          SetCell(out, t);
        } else {
          char buf[64];
          // The price is an 8-byte integer counting 1/10000, so the 4-byte value read at the top
          // would not do.
          const int64_t price = FieldValue<int64_t>(record, recordSize, offset, length);
          std::snprintf(buf, sizeof buf, "%.4f", (double)price / 10000.0);
          out.text = buf;
        }
      } else {
        out.text = RawField(record, recordSize, offset, length);
      }
      break;
    case 31218: {
      const double money = FieldValue<double>(record, recordSize, offset, length);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.2f", money);
      out.text = buf;
      // The colour follows the amount itself, not its rounded text: 0.001 shows as 0.00 but still
      // in red. Amounts very close to 0, and a NaN, keep the cell's own colour.
      if (money > 0.0000005) {
        out.coloured = true;
        out.colour = kRed;
      } else if (money < -0.000005) {
        out.coloured = true;
        out.colour = kGreen;
      }
      break;
    }
    default: break;
  }
  return true;
}

std::vector<MenuItem> MenuOf(int kind) {
  // Copy comes first in every menu, and an unknown kind gets nothing else. The ids differ from
  // pane to pane even where the texts are the same, so the id alone tells which pane a command
  // belongs to.
  std::vector<MenuItem> m = {{kCmdCopy, "复制"}};
  switch (kind) {
    case kPaneCancel:
      m.insert(m.end(), {{32501, "刷新"}, {32502, "撤单"}, {32503, "全撤"}, {32504, "追单"}, {32505, "全追"}});
      break;
    case kPaneFill: m.push_back({32506, "刷新"}); break;
    case kPaneOrder: m.push_back({32507, "刷新"}); break;
    case kPaneHold: m.insert(m.end(), {{32508, "刷新"}, {32509, "平仓"}, {32510, "全平"}}); break;
    case kPaneCondition: m.insert(m.end(), {{32511, "刷新"}, {32512, "撤单"}, {32513, "全撤"}}); break;
    case kPaneStatistics: m.push_back({32514, "刷新"}); break;
    case kPaneExercise: m.push_back({32515, "刷新"}); break;
    case kPaneShortage: m.push_back({32516, "刷新"}); break;
    default: break;
  }
  return m;
}

const std::vector<PaneRow>& DeckPanes() {
  // The order matters: the second value of each row in DeckTabTable is a position in this list.
  // Inserting or moving a pane means renumbering the tabs.
  static const std::vector<PaneRow> panes = {
      {32011, "可撤单", true, 0, 0, 400, 400, kPaneCancel},
      {32012, "成交", true, 0, 0, 400, 400, kPaneFill},
      {32013, "委托", true, 0, 0, 400, 400, kPaneOrder},
      {32014, "持仓", true, 0, 0, 400, 400, kPaneHold},
      {32015, "条件单", true, 0, 0, 0, 0, kPaneCondition},
      {32016, "交易统计", true, 0, 0, 400, 400, kPaneStatistics},
      {32017, "被行权指派", true, 0, 0, 1000, 400, kPaneExercise},
      {32018, "备兑补足", false, 0, 0, 0, 0, kPaneShortage},
  };
  return panes;
}

const std::vector<TabRow>& DeckTabTable() {
  // The rows are in the order of the tabs, which is not that of the panes: 委托 comes second and
  // points to pane 2, 成交 third and points to pane 1.
  static const std::vector<TabRow> tabs = {
      {"可撤单", 0, kTabAlways},   {" 委托 ", 2, kTabAlways},   {" 成交 ", 1, kTabAlways},
      {" 持仓 ", 3, kTabAlways},   {"条件单 ", 4, kTabCondition}, {"交易统计", 5, kTabAlways},
      {"行权指派", 6, kTabAlways}, {"备兑补足", 7, kTabShortage},
  };
  return tabs;
}

std::vector<TabRow> DeckTabs(bool condition, int showShortage) {
  std::vector<TabRow> out;
  for (const TabRow& t : DeckTabTable()) {
    // Tabs with a rule are left out, not disabled, so a tab's position in the result may differ
    // from its pane number; use the number stored in the row. With condition false and
    // showShortage 0, six of the eight remain.
    if (t.rule == kTabCondition && !condition) continue;
    if (t.rule == kTabShortage && showShortage != 1) continue;
    out.push_back(t);
  }
  return out;
}

CKROptionReqFun0303 QueryRow(const char* loginBlock220, int mode) {
  CKROptionReqFun0303 r;
  std::memset(&r, 0, sizeof r);
  // The login block must have at least sizeof r.Common readable bytes. With null the common part
  // stays zero and only the query mode is set.
  if (loginBlock220) std::memcpy(r.Common, loginBlock220, sizeof r.Common);
  r.nQueryMode = mode;
  return r;
}

// Returns the kept records back to back as raw bytes, in their original order, so the number of
// rows is the size divided by the record size.
std::vector<char> ShownFills(const char* rows, int count) {
  std::vector<char> out;
  if (!rows || count <= 0) return out;
  const size_t size = sizeof(CKROptionAnsFun0306);
  for (int i = 0; i < count; ++i) {
    const char* row = rows + (size_t)i * size;
    // Rows whose szPosition begins with these five characters are dropped. The comparison covers
    // the prefix only, so whatever follows it makes no difference.
    if (std::strncmp(row + offsetof(CKROptionAnsFun0306, szPosition), "KRCD_", 5) == 0) continue;
    out.insert(out.end(), row, row + size);
  }
  return out;
}

// Looks at the integer at byte 40 of each fixed-size record. The result points into the caller's
// records and lives only as long as they do; the first match is taken.
const char* MatchAccount(const char* records, int count, int exchange) {
  if (!records) return nullptr;
  for (int i = 0; i < count; ++i) {
    const char* r = records + (size_t)i * kAccountRecordSize;
    if (IntAt(r, kAccountRecordSize, 40) == exchange) return r;
  }
  return nullptr;
}

bool FillOrderAccount(CKROptionReqFun0200& row, const char* loginBlock220, const char* records, int count,
                      const char* reference) {
  // row.nMarket must be set before the call. The lookup comes ahead of any write, so a failed call
  // leaves the row as it was.
  const char* a = MatchAccount(records, count, row.nMarket);
  if (!a || !loginBlock220) return false;
  char* p = reinterpret_cast<char*>(&row);
  // The login block goes in first and the account's 40 bytes then replace its beginning. In the
  // other order the login block would overwrite the account again.
  std::memcpy(p, loginBlock220, kLoginBlockSize);
  std::memcpy(p + 0, a + 0, 8);
  std::memcpy(p + 8, a + 8, 16);
  std::memcpy(p + 24, a + 24, 16);
  std::memcpy(row.szHolderAccount, a + 44, sizeof row.szHolderAccount);
  std::memcpy(row.szSeat, a + 84, sizeof row.szSeat);
  std::memset(row.szBatchNo, 0, sizeof row.szBatchNo);
  // The copy stops one byte short of the field, and the field was just cleared, so a long
  // reference is cut and still ends in NUL. A null reference leaves the field empty.
  if (reference) std::memcpy(row.szBatchNo, reference, std::min(std::strlen(reference), sizeof row.szBatchNo - 1));
  return true;
}

// The market type is the index: 6 gives 12 and 7 gives 11. MarketTypeOf reverses this for 1, 2, 12
// and 11 only; 100 to 103 come back as -1.
int TradeMarketOf(int marketType) {
  static const int kTradeMarkets[] = {1, 2, 100, 101, 102, 103, 12, 11};
  return marketType >= 0 && marketType < 8 ? kTradeMarkets[marketType] : -1;
}

int MarketTypeOf(int tradeMarket) {
  switch (tradeMarket) {
    case 1: return 0;
    case 2: return 1;
    case 12: return 6;
    case 11: return 7;
    default: return -1;
  }
}

// Goes by prefix alone: 600 or 51, so 510300 matches and 159919 does not. A code shorter than the
// prefix does not match.
bool ShanghaiUnderlying(const char* code, size_t n) {
  const std::string c = FieldText(code, n);
  return c.compare(0, 3, "600") == 0 || c.compare(0, 2, "51") == 0;
}

// The kind is at most 4 bytes and must match in full. The rule kEbsOrThirty also accepts "30"; any
// other rule accepts only "EBS".
bool FourDecimalKind(const char* kind4, int rule) {
  if (!kind4) return false;
  const std::string kind = FieldText(kind4, 4);
  return kind == "EBS" || (rule == kEbsOrThirty && kind == "30");
}

const char* BusinessKindText(int kind) { return Lookup(kBusiness, kind); }
const char* StockMarketText(int market) { return Lookup(kStockMarkets, market); }
const char* FillKindText(int kind) { return Lookup(kFillKind, kind); }
const char* OrderStatusText(int status) { return Lookup(kOrderStatus, status); }

// Lists the states that count as not linked; any other value, even an unfamiliar one, is taken as
// linked.
bool ServerLinked(int state) { return state != -1 && state != 0 && state != 5 && state != 6; }

std::string SoundPath(const char* record880, int kind) {
  if (!record880) return std::string();
  // Each sound has a 4-byte switch with its path directly behind it, for example the switch at 72
  // and the path at 76. The two offsets must be changed as a pair.
  int flagAt, pathAt;
  switch (kind) {
    case kSoundFill: flagAt = 600, pathAt = 604; break;
    case kSoundOrderSent: flagAt = 72, pathAt = 76; break;
    case kSoundOrderFailed: flagAt = 336, pathAt = 340; break;
    default: return std::string();
  }
  // A sound that is switched off gives the same empty text as an unknown kind, so a caller needs a
  // single test.
  if (IntAt(record880, kDefaultParamSize, flagAt) == 0) return std::string();
  // The path runs to the next field at most: the record ends the text in any case.
  return FieldText(record880 + pathAt, (size_t)(kDefaultParamSize - pathAt));
}

int ModuleOf(int textSet) { return textSet == kReorderSet ? 50001 : 40009; }

const char* SideWord(int side, char openClose, char covered, int words) {
  // The trade wording tells only '0' from everything else: any other openClose reads as closing.
  // Sides above 2 fall through to the shared words further down.
  if (words == kTradeWords && side == 1) return openClose == '0' ? "买入开仓" : "买入平仓";
  if (words == kTradeWords && side == 2) return openClose == '0' ? "卖出开仓" : "卖出平仓";
  if (side == 1) {
    if (openClose == '0') return "买开";
    // A closing buy reads 备平 unless covered is '0', and an opening sell reads 备开 in the same way.
    // Side 1 with '1' and '1' gives 备平; side 2 with '0' and '0' gives 卖开.
    if (openClose == '1') return covered == '0' ? "买平" : "备平";
    return "买入";
  }
  if (side == 2) {
    if (openClose == '0') return covered == '0' ? "卖开" : "备开";
    if (openClose == '1') return "卖平";
    return "卖出";
  }
  // The short words do not tell call from put exercise; the other sets do. For 33 and 34 it is the
  // log set that gets the longer form. The result is never null, and empty for an unknown side.
  if (side == 31) return words == kShortWords ? "行权" : "认购行权";
  if (side == 32) return words == kShortWords ? "行权" : "认沽行权";
  if (side == 33) return words == kLogWords ? "证券锁定" : "锁定";
  if (side == 34) return words == kLogWords ? "证券解锁" : "解锁";
  return "";
}

const char* DirectionText(int side, char openClose, char covered) {
  return SideWord(side, openClose, covered, kLogWords);
}

// Takes the order apart for OrderLineText. The contract code goes through FieldText first, because
// the field may lack a terminator.
std::string EntrustOrderLine(const CKROptionReqFun0200& row, const char* contractName, int decimals, int textSet) {
  const std::string code = FieldText(row.szContractCode, sizeof row.szContractCode);
  return OrderLineText(DirectionText(row.nTradeType, row.cOpenClose, row.cCovered), code.c_str(), contractName,
                       (long long)row.llQuantity, row.nPriceType, (int64_t)row.llPrice, decimals, textSet);
}

std::string OrderLineText(const char* direction, const char* code, const char* contractName, long long q,
                          int priceType, int64_t price100, int decimals, int textSet) {
  const bool re = textSet == kReorderSet;
  const std::string dir = direction ? direction : "";
  const std::string codeText = code ? code : "";
  const char* name = contractName ? contractName : "";
  // price100 counts 1/10000: 2500 prints as 0.2500 with four decimals and as 0.250 with any other
  // setting.
  const double price = (double)price100 / 10000.0;
  const char* way = nullptr;
  switch (priceType) {
    case 1:
      if (decimals == 4)
        return FormatText(re ? "重下限价单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元"
                         : "限价下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元",
                      dir.c_str(), codeText.c_str(), name, q, price);
      return FormatText(re ? "重下限价单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元"
                       : "限价下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元",
                    dir.c_str(), codeText.c_str(), name, q, price);
    case 9:
      if (decimals == 4)
        return FormatText(re ? "重下限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元"
                         : "限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.4f元",
                      dir.c_str(), codeText.c_str(), name, q, price);
      return FormatText(re ? "重下限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元"
                       : "限价FOK下单:  %s %s %s 委托数量:%lld张  委托价格:%.3f元",
                    dir.c_str(), codeText.c_str(), name, q, price);
    case 4: way = "FAK"; break;
    case 6: way = "FOK"; break;
    case 8: way = "GFD"; break;
    case 3: way = "本方最优"; break;
    case 2: way = "对方最优"; break;
    case 5: way = "五档FAK"; break;
    // An unknown price type gives an empty line, so callers can tell that there is nothing to
    // write.
    default: return std::string();
  }
  return FormatText(re ? "重下市价单:  %s %s %s 委托数量:%lld张  委托方式:%s" : "市价下单:  %s %s %s 委托数量:%lld张  委托方式:%s",
                dir.c_str(), codeText.c_str(), name, q, way);
}

std::vector<std::string> EntrustAnswerLines(const CKROptionAnsFun0200* rows, int count, int rule) {
  std::vector<std::string> lines;
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0200& r = rows[i];
    const std::string err = FieldText(r.szErrText, sizeof r.szErrText);
    const std::string code = FieldText(r.szContractCode, sizeof r.szContractCode);
    // Every market other than 11 is written as SH.
    const char* market = r.nMarket == 11 ? "SZ" : "SH";
    if (r.nResult != 0) {  // judged by the row's own result code; a taken order may carry a text too
      lines.push_back(FormatText("委托失败,合约编码:%s,市场:%s,%s ", code.c_str(), market, err.c_str()));
      continue;
    }
    const std::string no = FieldText(r.szOrderNo, sizeof r.szOrderNo);
    const char* dir = DirectionText(r.nTradeType == 1 ? 1 : 2, r.cOpenClose, r.cCovered);
    const long long q = (long long)r.llQuantity;
    const double price = (double)r.llPrice / 10000.0;
    const char* tail = nullptr;
    // This filter stands after the failure branch, so under kLadderLines a refused order of these
    // types is still reported; only the success line is dropped.
    if (rule == kLadderLines && (r.nPriceType == 2 || r.nPriceType == 3 || r.nPriceType == 5)) continue;
    switch (r.nPriceType) {
      case 1:
        lines.push_back(FormatText("委托成功，合同号:%s %s,合约编码:%s,市场:%s,数量:%lld,价格:%.4f元 ", no.c_str(), dir,
                               code.c_str(), market, q, price));
        // Inside the switch, continue goes on with the next answer row and so skips the line built
        // after it. Types that only set tail break out and reach that line, and an unknown type
        // adds none. The result can thus hold fewer lines than there are rows.
        continue;
      case 9:
        lines.push_back(FormatText("委托成功，合同号:%s %s,合约编码:%s,市场:%s,数量:%lld,价格(限价FOK):%.4f元 ",
                               no.c_str(), dir, code.c_str(), market, q, price));
        continue;
      case 2: tail = "对方最优"; break;
      case 3: tail = "本方最优"; break;
      case 4: tail = "FAK "; break;
      case 5: tail = "五档FAK"; break;
      case 6: tail = "FOK"; break;
      case 8: tail = "GFD"; break;
      default: continue;
    }
    lines.push_back(FormatText("委托成功,合同号:%s %s ,合约编码:%s,市场:%s,数量:%lld,价格:%s", no.c_str(), dir,
                           code.c_str(), market, q, tail));
  }
  return lines;
}

// Gives exactly one line per row, in order. szText1 is the order's number and szText2 the new one,
// which is mentioned only when it is not empty.
std::vector<std::string> CancelAnswerLines(const CKROptionAnsFun0201* rows, int count) {
  std::vector<std::string> lines;
  for (int i = 0; rows && i < count; ++i) {
    const CKROptionAnsFun0201& r = rows[i];
    const std::string err = FieldText(r.szErrText, sizeof r.szErrText);
    const std::string no = FieldText(r.szText1, sizeof r.szText1);
    const std::string newNo = FieldText(r.szText2, sizeof r.szText2);
    if (r.nResult == 0)  // judged by the row's own result code; a taken cancel may carry a text too
      lines.push_back(newNo.empty() ? FormatText("合同号:%s 撤单指令已发送", no.c_str())
                                    : FormatText("合同号:%s 新合同号:%s 撤单指令已发送", no.c_str(), newNo.c_str()));
    else
      lines.push_back(newNo.empty() ? FormatText("撤单失败,合同号:%s,%s ", no.c_str(), err.c_str())
                                    : FormatText("撤单失败,合同号:%s,新合同号:%s,:%s ", no.c_str(), newNo.c_str(),
                                             err.c_str()));
  }
  return lines;
}

}  // namespace krquery
