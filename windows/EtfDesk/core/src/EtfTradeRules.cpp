// The ETF desk's trade rules (see KrEtfTradeRules.h).
#include "KrEtfTradeRules.h"

#include <cstddef>
#include <cstring>

#include "EtfOrderPrice.h"
#include "KrCivilDate.h"

namespace etfdesk {

namespace {

// Zeroes the target first, so unused bytes are defined and the text ends with a zero. Reading
// stops at fromSize, so the source may be unterminated. Text too long for the target is cut to
// toSize - 1 bytes, which means toSize must be at least 1.
void CopyTradeText(char* to, size_t toSize, const char* from, size_t fromSize) {
    std::memset(to, 0, toSize);
    const size_t n = strnlen(from, fromSize);
    std::memcpy(to, from, n < toSize ? n : toSize - 1);
}

// Copies bytes instead of storing through an int pointer, because offsets such as 69 are not
// aligned for an int.
void PutTradeInt(char* out, int at, int32_t v) { std::memcpy(out + at, &v, sizeof v); }

}  // namespace

// The market is zero-based here, one less than in the request and answer rows. A null code leaves
// szCode empty, which OrderItemRefusal then turns away.
OrderItem MakeOrderItem(const char* code, int market, int quantity, int price, int direction) {
    OrderItem item = {};
    if (code) CopyTradeText(item.szCode, sizeof item.szCode, code, sizeof item.szCode);
    item.nMarket = market;
    item.nQuantity = quantity;
    item.nPrice = price;
    item.nDirection = direction;
    return item;
}

// Takes the market number as the rows store it, so callers with an OrderItem pass nMarket + 1. The
// first match wins, and the pointer leads into the caller's array and lives no longer than it.
const CKRStockAnsFun0300* FindHolderRow(const CKRStockAnsFun0300* rows, int count, int marketCode) {
    for (int i = 0; rows && i < count; ++i)
        if (rows[i].nMarket == marketCode) return &rows[i];
    return nullptr;
}

// Appends to out without clearing it and returns how many rows this call added. Creations and
// redemptions stay in one row whatever their size. A quantity of zero or less adds nothing.
int SplitOrder(const CKRStockReqFun0200& row, std::vector<CKRStockReqFun0200>& out) {
    const size_t before = out.size();
    if (row.nTradeType == kDirCreate || row.nTradeType == kDirRedeem) {
        if (row.llQuantity > 0) out.push_back(row);
        return int(out.size() - before);
    }
    int64_t left = row.llQuantity;
    // The strict comparison keeps an order of exactly kSplitRowQuantity in one row. Twice that
    // plus 100 gives two full rows and one of 100, so the parts add up to the original quantity.
    while (left > kSplitRowQuantity) {
        out.push_back(row);
        out.back().llQuantity = kSplitRowQuantity;
        left -= kSplitRowQuantity;
    }
    if (left > 0) {
        out.push_back(row);
        out.back().llQuantity = left;
    }
    return int(out.size() - before);
}

// Returns the first rule broken, or null when the item may be sent. The range tests rely on the
// direction constants from kDirBuy to kDirRedeem being consecutive.
const char* OrderItemRefusal(const OrderItem& item) {
    if (item.szCode[0] == '\0') return "代码为空";
    if (item.nDirection < kDirBuy || item.nDirection > kDirRedeem) return "委托方向错误";
    if (item.nMarket < 0 || item.nMarket > 5) return "市场错误";
    if (item.nQuantity <= 0) return "委托数量为0";
    // A buy leaves in whole lots: its lots were decided before the confirmation, never rounded here.
    if (item.nDirection == kDirBuy && item.nQuantity % 100 != 0) return "委托数量必须为100的整数倍";
    // Creations and redemptions are exempt because CreationItem builds them with a price of 0.
    if ((item.nDirection == kDirBuy || item.nDirection == kDirSell) && item.nPrice <= 0) return "委托价格为0";
    return nullptr;
}

// Returns false, with row untouched, when the account has no holder entry for the market.
// Otherwise the row is rebuilt from nothing, so earlier contents do not survive.
bool BuildOrderRow(const char* accountBlock, const CKRStockAnsFun0300* holders, int holderCount,
                   const OrderItem& item, CKRStockReqFun0200& row) {
    const CKRStockAnsFun0300* holder = FindHolderRow(holders, holderCount, item.nMarket + 1);
    if (!holder) return false;
    // Clearing has to come before the account block and fields are copied, or it would wipe them.
    // Fields not set below go out as zero.
    std::memset(&row, 0, sizeof row);
    if (accountBlock) std::memcpy(row.Common, accountBlock, kAccountBlockSize);
    row.nMarket = item.nMarket + 1;
    std::memcpy(row.szHolderAccount, holder->szHolderAccount, sizeof row.szHolderAccount);
    std::memcpy(row.szSeat, holder->szSeat, sizeof row.szSeat);
    std::memcpy(row.szBatchNo, holder->szAccText1, sizeof holder->szAccText1);
    CopyTradeText(row.szSecCode, sizeof row.szSecCode, item.szCode, sizeof item.szCode);
    row.nTradeType = item.nDirection;
    row.nPriceType = 1;
    row.llQuantity = item.nQuantity;
    row.llPrice = item.nPrice;
    return true;
}

bool BuildCancelRow(const char* accountBlock, const CKRStockAnsFun0300* holders, int holderCount,
                    const CKRStockAnsFun0304& order, CKRStockReqFun0201& row) {
    // The order's market is already in the holder rows' numbering, so unlike in BuildOrderRow
    // nothing is added to it.
    const CKRStockAnsFun0300* holder = FindHolderRow(holders, holderCount, order.nMarket);
    if (!holder) return false;
    std::memset(&row, 0, sizeof row);
    if (accountBlock) std::memcpy(row.Common, accountBlock, kAccountBlockSize);
    row.nMarket = order.nMarket;
    std::memcpy(row.szHolderAccount, holder->szHolderAccount, sizeof row.szHolderAccount);
    std::memcpy(row.szSeat, holder->szSeat, sizeof row.szSeat);
    std::memcpy(row.szBatchNo, holder->szAccText1, sizeof holder->szAccText1);
    std::memcpy(row.szSecCode, order.szSecCode, sizeof row.szSecCode);
    std::memcpy(row.szOrderNo, order.szOrderNo, sizeof row.szOrderNo);
    std::memcpy(row.szDeclareNo, order.szText2, sizeof row.szDeclareNo);
    // The order's kind, its number, date, time, quantity, price and filled quantity (254 to 293).
    static_assert(offsetof(CKRStockAnsFun0303, llAvgPrice) - offsetof(CKRStockAnsFun0303, nKind) == 40, "ten ints");
    // One copy fills the whole run of fields starting at nTradeType, so the request must keep them
    // in the same order and sizes as the order row. Inserting a field into either run would shift
    // the values silently.
    std::memcpy(&row.nTradeType, &order.nKind, 40);
    return true;
}

OrderItem ReOrderItem(const CKRStockAnsFun0304& order, int price) {
    // Only the open remainder is ordered again: 1000 ordered with 300 filled gives 700. If nothing
    // is left, or the remainder does not fit an int, the quantity becomes 0 and OrderItemRefusal
    // rejects the item.
    const int64_t left = order.llOrderQty - order.llFilledQty;
    return MakeOrderItem(order.szSecCode, order.nMarket - 1, left > 0 && left <= INT32_MAX ? int(left) : 0, price,
                         order.nKind);
}

// Appends one item per usable row and returns the number added; kinds other than basket buy and
// sell add nothing. Comparing the result with the number of rows shows how many were passed over.
int BasketOrderItems(const std::vector<ListParam>& rows, int kind, std::vector<OrderItem>& out) {
    if (kind != kKindBasketBuy && kind != kKindBasketSell) return 0;
    const bool buy = kind == kKindBasketBuy;
    int added = 0;
    for (const ListParam& r : rows) {
        const int quantity = buy ? r.nBuyQuantity : r.nSellQuantity;
        const int price = buy ? r.nBuyPrice : r.nSellPrice;
        // A zero on the chosen side means there is nothing to order or no price for it, so the row
        // is skipped without failing the basket.
        if (quantity == 0 || price == 0) continue;
        out.push_back(MakeOrderItem(r.snapshot.szCode, r.snapshot.nMarket, quantity, price, buy ? kDirBuy : kDirSell));
        ++added;
    }
    return added;
}

// Leaves out unchanged whenever it returns false, so the result must be checked before the item is
// used.
bool CreationItem(const KRMD_struETFInfo& record, int units, int kind, OrderItem& out) {
    if (kind != kKindCreate && kind != kKindRedeem) return false;
    if (record.szText2[0] == '\0' || units <= 0 || record.nCreationUnit <= 0) return false;
    // Widened before multiplying, so the limit test sees the true product: 3000 units of 1000000
    // make 3000000000, which does not fit an int and is refused.
    const int64_t quantity = int64_t(units) * record.nCreationUnit;
    if (quantity > INT32_MAX) return false;
    // The extra byte guarantees a closing zero even when szText2 is filled to its end.
    char code[sizeof record.szText2 + 1] = {};
    std::memcpy(code, record.szText2, sizeof record.szText2);
    out = MakeOrderItem(code, record.nValue, int(quantity), 0, kind == kKindCreate ? kDirCreate : kDirRedeem);
    return true;
}

// Returns the row size in bytes, or 0 with out emptied for a function number not listed. The
// numbers 110303, 110304 and 110306 share one request layout.
int BuildQueryRow(int funNo, const char* accountBlock, std::vector<char>& out) {
    size_t size = 0;
    switch (funNo) {
    case 110301: size = sizeof(CKRStockReqFun0301); break;
    case 110302: size = sizeof(CKRStockReqFun0302); break;
    case 110303:
    case 110304:
    case 110306: size = sizeof(CKRStockReqFun0303); break;
    default: out.clear(); return 0;
    }
    // Zero-fills the row and drops old contents; the account block and the defaults below must
    // therefore come afterwards.
    out.assign(size, 0);
    if (accountBlock) std::memcpy(out.data(), accountBlock, kAccountBlockSize);
    if (funNo == 110301) {
        PutTradeInt(out.data(), 220, 5);
        out[224] = '0';
    } else if (funNo == 110304) {
        out[offsetof(CKRStockReqFun0303, cDirection)] = '0';
    }
    return int(size);
}

int TradeDataKind(int funNo) {
    switch (funNo) {
    case 110304: return 0;
    case 110303: return 1;
    case 110306: return 2;
    case 110302: return 3;
    case 110301: return 4;
    default: return -1;
    }
}

// The inverse of TradeDataKind: each position here must match the kind returned there, so both
// change together. Kinds out of range give 0.
int TradeQueryOfKind(int kind) {
    static const int kQueries[] = {110304, 110303, 110306, 110302, 110301};
    return kind >= 0 && kind < 5 ? kQueries[kind] : 0;
}

void BuildTradeRequestHead(char* out, int funNo, int count, int rowSize, long date, long time) {
    // The common head is written first and then partly overwritten; in the other order it could
    // undo the trade-specific values.
    BuildMarketRequestHead(out, funNo, count, rowSize, 0, date, time);
    PutTradeInt(out, 4, 2000000);
    out[12] = 0;
    PutTradeInt(out, 69, kTradeNoticeMsg);
}

// Adjusts only basket sides with the flag set; everything else passes through as p.nQuantity.
// Without a position a buy is computed with 0 held, while a sell becomes 0 because there is
// nothing to sell.
int64_t AdjustQuantity(const PriceParam& p, const CKRStockAnsFun0302* position) {
    if (p.nSide == kSideBasketBuy && p.bFlag)
        return KrEtfBuyQuantity(p.nQuantity, position ? position->llCreateRedeem : 0, 1);
    if (p.nSide == kSideBasketSell && p.bFlag)
        return position ? KrEtfSellQuantity(p.nQuantity, position->llSellable, 0) : 0;
    return p.nQuantity;
}

// Writes the time stamp and the order numbers, each followed by one blank, in the form
// ReadOwnOrderText parses.
std::string WriteOwnOrderText(int64_t savedAt, const std::vector<std::string>& numbers) {
    std::string text = std::to_string(savedAt);
    text += ' ';
    for (const std::string& n : numbers) {
        if (n.empty() || n.size() > kOrderNoMax) continue;
        bool plain = true;
        // A blank or control character inside a number would split it or make the reader reject
        // the whole text, so such numbers are left out. Going through unsigned char keeps bytes
        // from 0x80 up from comparing as negative.
        for (unsigned char c : n) plain = plain && c > ' ' && c != 0x7f;
        if (!plain) continue;
        text += n;
        text += ' ';
    }
    return text;
}

// Returns 0 when the numbers were added, 1 when the text is well formed but too old, and -1 when
// it is malformed. Only a result of 0 changes out.
int ReadOwnOrderText(const std::string& text, int64_t now, std::vector<std::string>& out) {
    size_t at = 0;
    const size_t end = text.size();
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (at < end && blank((unsigned char)text[at])) ++at;
    bool negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    const size_t digits = at;
    int64_t stamp = 0;
    while (at < end && text[at] >= '0' && text[at] <= '9') {
        // Tested before the multiplication, so stamp * 10 plus a digit of up to 9 cannot overflow.
        if (stamp > (INT64_MAX - 9) / 10) return -1;
        stamp = stamp * 10 + (text[at++] - '0');
    }
    // The stamp needs at least one digit and must end at a blank or at the end of the text, so
    // "12x" is malformed.
    if (at == digits || (at < end && !blank((unsigned char)text[at]))) return -1;
    if (negative) stamp = -stamp;
    // Numbers are gathered here first, so an error late in the text leaves no partial result in
    // out.
    std::vector<std::string> numbers;
    while (at < end) {
        while (at < end && blank((unsigned char)text[at])) ++at;
        const size_t from = at;
        while (at < end && !blank((unsigned char)text[at])) {
            const unsigned char c = (unsigned char)text[at];
            if (c < ' ' || c == 0x7f) return -1;
            ++at;
        }
        // Nothing but blanks was left, such as the one the writer puts after the last number.
        if (at == from) break;
        if (at - from > kOrderNoMax || numbers.size() >= kOwnOrderMaxCount) return -1;
        numbers.emplace_back(text, from, at - from);
    }
    // Less than a day old, or stamped ahead of now.
    if (stamp <= now - kOwnOrderMaxAge) return 1;
    out.insert(out.end(), numbers.begin(), numbers.end());
    return 0;
}

// Takes wall-clock time eight hours ahead of UTC and subtracts those hours, independent of the
// machine's own time zone. At 08:00:00 the result is exactly the day serial times 86400.
int64_t ExchangeSeconds(int year, int month, int day, int hour, int minute, int second) {
    return KrDaySerial(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - 8 * 3600;
}

}  // namespace etfdesk
