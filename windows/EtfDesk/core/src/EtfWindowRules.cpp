// The ETF arbitrage window's texts, formats, confirmations, layout and sort directions.
#include "KrEtfWindowRules.h"
#include "KrFormat.h"
#include "KrEtfPanelRules.h"
#include "KrStockKitCore.h"
#include "KrQueryKitCore.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace etfdesk {

namespace {

// Puts text at pos, or at the end when the text is shorter.
void InsertAt(std::string& s, size_t pos, const char* text) { s.insert(pos < s.size() ? pos : s.size(), text); }

const char kIndent[] = "      ";  // the confirmations' "%6s" of an empty text

}  // namespace

// Types count from 1 while the array counts from 0. Values outside 1 to 5 are shown as their
// number.
std::string TradeTypeText(int32_t type) {
    static const char* const texts[] = {"买入", "卖出", "ETF申购", "ETF赎回", "跨市ETF申购"};
    if (type >= 1 && type <= 5) return texts[type - 1];
    return std::to_string(type);
}

std::string OrderStatusText(char status) {
    const char* text = krquery::OrderStatusText(status);
    if (*text) return text;
    return status ? std::string(1, status) : std::string();  // a status the table does not know shows as itself
}

std::string FillStatusText(char status) { return krquery::FillKindText(status); }

std::string MarketText(int32_t market) { return krquery::StockMarketText(market); }

std::string LimitStatusText(int32_t status) {
    switch (status) {
    case 1: return "涨停";
    case 2: return "跌停";
    case 3: return "停牌";
    default: return std::string();
    }
}

// Pads a five-digit time with one zero, then inserts the colons: 93005 becomes 093005 and then
// 09:30:05. The second position, 5, already counts the first colon.
std::string TradeTimeText(int32_t hhmmss) {
    std::string s = std::to_string(hhmmss);
    if (s.size() < 6) s.insert(0, "0");
    InsertAt(s, 2, ":");
    InsertAt(s, 5, ":");
    return s;
}

// Zero needs its own case, because TradeTimeText pads by a single digit and would turn it into
// 00:: instead of a full time.
std::string CancellableTimeText(int32_t hhmmss) { return hhmmss == 0 ? "00:00:00" : TradeTimeText(hhmmss); }

// 20310405 becomes 2031-04-05; position 7 allows for the dash inserted just before.
std::string TradeDateText(int32_t yyyymmdd) {
    std::string s = std::to_string(yyyymmdd);
    InsertAt(s, 4, "-");
    InsertAt(s, 7, "-");
    return s;
}

// Values are in ten-thousandths, so 123400 with two decimals gives 12.34. Decimals are clamped to
// 0 through 8.
std::string TradePriceText(int64_t value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 8) decimals = 8;
    return KrFormat("%.*f", decimals, double(value) / 10000.0);
}

std::string FundsLabelText(double available, double marketValue, double totalAssets) {
    long long whole = 0;
    // Converting a double outside the long long range is undefined in C++, so infinities, NaN and
    // huge amounts show as 0. Others lose their fraction, without rounding.
    if (std::isfinite(available) && std::fabs(available) < 9.2e18) whole = (long long)available;
    return KrFormat("可用资金：%lld", whole) + KrFormat("   市值：%.2f", marketValue) +
           KrFormat("   总资产：%.2f", totalAssets);
}

int32_t SinglePriceValue(double price) {
    // Written as a negated comparison because every comparison with NaN is false; a plain price <
    // 0 would let it through.
    if (!(price >= 0)) return 0;  // negative or not a number
    // The small addition keeps floor from losing a unit when the product lands just below a whole
    // number: 100099.9999999 still gives 100100.
    const double v = std::floor(price * 10000.0 + 1e-6);
    if (v > 2147483647.0) return 0;
    return int32_t(v);
}

// Kinds 0 to 3 index the table in the order buy, create, sell, redeem. Any other kind returns
// false and leaves out alone. The blank line before the question is the marker other functions
// search for when they insert lines, so it must stay.
bool BasketConfirmation(int kind, const std::string& code, int units, OrderConfirmation& out) {
    static const struct {
        const char* head;
        const char* count;
        const char* title;
        int colour;
    } kinds[4] = {{"买入篮子", "买入数量", "买入篮子", 1},
                  {"申购ETF", "申购ETF数量", "申购ETF", 1},
                  {"卖出篮子", "卖出数量", "卖出篮子", 0},
                  {"赎回股票", "赎回股票数量", "赎回股票", 0}};
    if (kind < 0 || kind > 3) return false;
    out.text = KrFormat("\r\n%s%s：%s\r\n%s%s：%d\r\n\r\n%s确定是否下单?", kIndent, kinds[kind].head, code.c_str(), kIndent,
                      kinds[kind].count, units, kIndent);
    out.title = kinds[kind].title;
    out.colourKind = kinds[kind].colour;
    return true;
}

// Builds the plain text first and then adds the constituent orders for basket buys and sells.
// Creations and redemptions return with the plain text, whatever rows holds.
bool BasketConfirmation(int kind, const std::string& code, int units, const std::vector<OrderItem>& rows,
                        OrderConfirmation& out) {
    if (!BasketConfirmation(kind, code, units, out)) return false;
    if (kind != 0 && kind != 2) return true;
    std::string lines = KrFormat("\r\n%s成分股委托：%d只", kIndent, int(rows.size()));
    // Over the limit one row fewer is listed, which leaves room for the closing 等 line, so the
    // list stays within kBasketRowsShown lines.
    const size_t shown = rows.size() > size_t(kBasketRowsShown) ? size_t(kBasketRowsShown - 1) : rows.size();
    for (size_t i = 0; i < shown; ++i) {
        const OrderItem& r = rows[i];
        lines += KrFormat("\r\n%s%s  %s%d股  %s元", kIndent, std::string(r.szCode, strnlen(r.szCode, sizeof r.szCode)).c_str(),
                          r.nDirection == kDirBuy ? "买入" : "卖出", r.nQuantity, TradePriceText(r.nPrice, 3).c_str());
    }
    if (shown < rows.size()) lines += KrFormat("\r\n%s……等%d只", kIndent, int(rows.size()));
    // Finds the last blank line, the one ahead of the question, so the list goes above it. If
    // there is none, the lines go to the end.
    const size_t question = out.text.rfind("\r\n\r\n");
    out.text.insert(question == std::string::npos ? out.text.size() : question, lines);
    return true;
}

namespace {
// Names at most kBasketRowsShown codes and then adds the full total, not the number left out.
std::string CodeList(const std::vector<std::string>& codes) {
    std::string list;
    const size_t shown = codes.size() > size_t(kBasketRowsShown) ? size_t(kBasketRowsShown) : codes.size();
    for (size_t i = 0; i < shown; ++i) list += (i ? "、" : "") + codes[i];
    if (shown < codes.size()) list += KrFormat("等%d只", int(codes.size()));
    return list;
}
}  // namespace

std::string UnpricedText(const std::string& etf, const std::vector<std::string>& codes) {
    return "ETF " + etf + " 的成分股 " + CodeList(codes) + " 没有行情, 未下单";
}

// Must be called after the confirmation is built, since BasketConfirmation replaces the text.
// Inserting at the same marker puts this line below any constituent rows.
void AddUnpricedLine(const std::vector<std::string>& codes, OrderConfirmation& c) {
    if (codes.empty()) return;
    const std::string line = KrFormat("\r\n%s没有行情, 不下单：%s", kIndent, CodeList(codes).c_str());
    const size_t question = c.text.rfind("\r\n\r\n");
    c.text.insert(question == std::string::npos ? c.text.size() : question, line);
}

// Unlike CodeList this names every row without a limit, because the user is asked to look each one
// up.
std::string LostRowsText(const std::string& label, bool cancels, const std::vector<std::string>& rows) {
    std::string list;
    for (size_t i = 0; i < rows.size(); ++i) list += (i ? "、" : "") + rows[i];
    return KrFormat("%s 有%d%s未收到应答,请在当日委托中查询: %s%s", label.c_str(), int(rows.size()),
                    cancels ? "笔撤单" : "只委托", cancels ? "合同号 " : "", list.c_str());
}

std::string OrderUnsentText(int kind, const std::string& code, int orders, int unsent, const std::string& why) {
    OrderConfirmation c;
    // The confirmations are built just to borrow their titles: the first covers kinds 0 to 3, the
    // second 4 and 5. For any other kind the bare code is used.
    const std::string what = BasketConfirmation(kind, code, 0, c) || SingleConfirmation(kind, false, code, "", 0, c)
                                 ? c.title + " " + code
                                 : code;
    // Partial wording fits only baskets with some orders sent. With 50 orders and 3 unsent, a
    // basket buy reports 3 constituents; with all 50 unsent, or for kinds 1, 3 and above, the
    // whole order is reported as not placed.
    if (unsent >= orders || kind == 1 || kind >= 3) return what + " 未下单: " + why;
    return KrFormat("%s 有%d只成分股未下单: %s", what.c_str(), unsent, why.c_str());
}

// Cross orders exist for kind 4 only; kind 5 ignores the flag. The cross text has no blank line
// before its question, so the price is placed by its quantity label instead.
bool SingleConfirmation(int kind, bool cross, const std::string& code, const std::string& name, int quantity,
                        OrderConfirmation& out) {
    if (kind == 4 && cross) {
        out.text = KrFormat("\r\n%s证券代码：%s  %s\r\n%s买入数量：%d", kIndent, code.c_str(), name.c_str(), kIndent, quantity) +
                   KrFormat("\r\n%s卖出数量：%d  \r\n%s确定是否下单?", kIndent, quantity, kIndent);
        out.title = "对倒";
        out.colourKind = 2;
        return true;
    }
    if (kind != 4 && kind != 5) return false;
    out.text = KrFormat("\r\n%s证券代码：%s  %s\r\n%s证券数量：%d\r\n\r\n%s确定是否下单?", kIndent, code.c_str(), name.c_str(),
                      kIndent, quantity, kIndent);
    out.title = kind == 4 ? "单笔下单(买入)" : "单笔下单(卖出)";
    out.colourKind = kind == 4 ? 1 : 0;
    return true;
}

// Checks the quantity first, then the price, and stops at the first problem with refusal set. Use
// quantity and price only when refusal is empty.
SingleOrder SingleOrderOf(int kind, const std::string& priceText, const std::string& quantityText, bool etf) {
    SingleOrder o;
    o.side = kind == 4 ? 0 : 1;
    o.decimals = etf ? 3 : 2;
    const long long quantity = krstock::OrderQuantity(quantityText);
    if (quantity < 0 || quantity > kSingleQuantityMax) {
        o.refusal = KrFormat("证券数量[%s]不是整数,请重新输入", quantityText.c_str());
        return o;
    }
    o.quantity = int(quantity);
    // Buys must be whole lots of 100, while sells may be any positive number: 150 is refused for
    // kind 4 and accepted for kind 5.
    if (o.quantity <= 0 || (kind == 4 && o.quantity % 100 != 0)) {
        o.refusal = OrderCheckText(kind == 4 ? kOrderBadBuyQuantity : kOrderBadQuantity);
        return o;
    }
    const long long price = krstock::OrderPrice(priceText, o.decimals);
    const size_t point = priceText.find('.');
    // True for digits with exactly one point. Such text was refused for its price alone, so the
    // next test can tell too many decimals from other bad input: 12.345 for a stock has three
    // where two are allowed.
    const bool plain = priceText.find_first_not_of("0123456789.") == std::string::npos &&
                       point != std::string::npos && priceText.find('.', point + 1) == std::string::npos;
    if (price <= 0 && plain && int(priceText.size() - point - 1) > o.decimals) {
        o.refusal = etf ? "ETF价格不得超过3位小数" : "个股价格不得超过2位小数";
        return o;
    }
    // The upper bound is the largest int, which keeps the narrowing below from changing the value.
    if (price <= 0 || price > 2147483647LL) {
        o.refusal = OrderCheckText(kOrderBadPrice);
        return o;
    }
    o.price = int(price);
    return o;
}

bool SingleConfirmation(int kind, bool cross, const std::string& code, const std::string& name,
                        const SingleOrder& order, OrderConfirmation& out) {
    if (!SingleConfirmation(kind, cross, code, name, order.quantity, out)) return false;
    // The price after the quantity (after the sell quantity of a cross order).
    const std::string line = KrFormat("\r\n%s委托价格：%s", kIndent, TradePriceText(order.price, order.decimals).c_str());
    const std::string after = kind == 4 && cross ? "卖出数量：" : "证券数量：";
    size_t at = out.text.find(after);
    // Moves from the label to the end of its line, so the price becomes the next line. A missing
    // label or line end returns false, although out already holds the text without a price.
    if (at != std::string::npos) at = out.text.find("\r\n", at);
    if (at == std::string::npos) return false;
    out.text.insert(at, line);
    return true;
}

uint32_t ConfirmationColour(int colourKind) {
    // Red goes into the lowest byte, as in a Windows COLORREF: kind 1 gives 0xADCDF9.
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
    if (colourKind == 0) return rgb(174, 221, 129);
    if (colourKind == 1) return rgb(249, 205, 173);
    return rgb(205, 179, 128);
}

int OrderTradeType(int kind) {
    static const int types[6] = {2, 4, 3, 5, 0, 1};
    return kind >= 0 && kind <= 5 ? types[kind] : -1;
}

// The result is a position in the function switches: 0 is the basket confirmation and 1 the
// creation and redemption one. Single orders give -1, which SwitchOn reads as off.
int ConfirmationSwitch(int kind) {
    if (kind == 0 || kind == 2) return 0;
    if (kind == 1 || kind == 3) return 1;
    return -1;
}

// Rectangles are x, y, width, height. The right column is W wide, with the panel above the board;
// the frame and the status strip share the rest.
MainLayout MainWindowLayout(int L, int T, int R, int B, int W, int H) {
    MainLayout m;
    m.frame = {L + 1, T + 1, (R - 1 - W) - (L + 1), (B - 21) - (T + 1)};
    m.status = {L + 51, B - 21, (R - 1 - W) - (L + 51), 20};  // under the views, beside the column
    m.panel = {R - 1 - W, T + 1, W, H};
    const int spare = (B - 1) - (T + 1) - (H + 370);
    // A quarter of the spare height becomes the gap above the board and another quarter is added
    // to the board. With 128 spare, q is 32 and the board is 402 high, leaving 64 below. At 50 or
    // less, or when negative, the parts simply stack.
    const int q = spare > 50 ? spare / 4 : 0;
    m.board = {R - 1 - W, T + 1 + H + q, W - 3, 370 + q};
    return m;
}

int MainLeastClientWidth(int W, int viewsWidth) {
    return 1 + (viewsWidth > kLeastViewsWidth ? viewsWidth : kLeastViewsWidth) + W + 1;
}
// At this height the spare space in MainWindowLayout is exactly 0, so the panel and the 370-high
// board just fit between the one-pixel margins.
int MainLeastClientHeight(int H) { return 1 + H + 370 + 1; }

int RightColumnWidth(int panelWidth) { return panelWidth > 200 ? panelWidth : 200; }
int SelectPanelHeight(int panelHeight) { return panelHeight > 240 ? panelHeight : 240; }

// Each grid and column has a direction for a set flag, and a clear flag gives the opposite. An
// unknown grid sorts ascending either way. Columns are matched by their exact heading, so renaming
// one changes its direction unless it is renamed here too.
bool SortDescending(int grid, const std::string& column, bool flag) {
    bool downWhenSet = true;
    switch (grid) {
    case kGridFills:
    case kGridPositions:
        downWhenSet = column != "证券名称";
        break;
    case kGridOrders:
        downWhenSet = !(column == "委托状态" || column == "成交均价" || column == "市场" || column == "时间" ||
                        column == "证券名称");
        break;
    case kGridCancellable:
        downWhenSet = false;
        break;
    case kGridLog:
        downWhenSet = true;  // newest first
        break;
    default:
        return false;
    }
    return flag ? downWhenSet : !downWhenSet;
}

}  // namespace etfdesk
