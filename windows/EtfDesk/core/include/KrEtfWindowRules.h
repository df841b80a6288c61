// KrEtfWindowRules.h - the ETF arbitrage window's rules without windows: the texts the trade grids show
// for codes (business types, order and fill states, markets, limit states), the time, date, price and
// funds formats, the order confirmations' texts, titles and colours, the single order's price value,
// the main window's layout, the sort direction of each grid column (the switches are read with KrEtfSettingRules.h's SwitchOn).
// Portable (no Windows header): CEtfDeskDlg in EtfDeskModule calls these; the host build tests them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KrEtfTradeRules.h"

namespace etfdesk {

// ---- code texts ----------------------------------------------------------------------------------
// 1 "买入", 2 "卖出", 3 "ETF申购", 4 "ETF赎回", 5 "跨市ETF申购"; any other value its decimal number.
std::string TradeTypeText(int32_t type);
// '0' "未报" ... '9' "废单", 'a' "待报", 'b' "场内拒绝"; any other character itself (empty for 0).
std::string OrderStatusText(char status);
// '0' "普通成交", '1' "撤单成交", '2' "废单成交"; any other empty.
std::string FillStatusText(char status);
// 1 "深A", 2 "沪A", 3 "深B", 4 "沪B", 5 "特转A", 6 "特转B"; any other empty.
std::string MarketText(int32_t market);
// 1 "涨停", 2 "跌停", 3 "停牌"; any other empty.
std::string LimitStatusText(int32_t status);

// ---- formats -------------------------------------------------------------------------------------
// HHMMSS printed as a number, one "0" put before it when shorter than six characters, then ":" put at
// 2 and at 5 (at the end when the text is shorter): 93015 "09:30:15", 0 "00::".
std::string TradeTimeText(int32_t hhmmss);
// As TradeTimeText, except that 0 shows "00:00:00" (the cancellable grids).
std::string CancellableTimeText(int32_t hhmmss);
// YYYYMMDD printed as a number with "-" put at 4 and 7: 20250501 "2025-05-01".
std::string TradeDateText(int32_t yyyymmdd);
// value / 10000 yuan with the decimals given ("%.3f" or "%.4f").
std::string TradePriceText(int64_t value, int decimals);
// "可用资金：<whole yuan>   市值：%.2f   总资产：%.2f"; the available funds cut toward zero, whole.
std::string FundsLabelText(double available, double marketValue, double totalAssets);

// ---- orders --------------------------------------------------------------------------------------
// The single order's price value in 1/10000 yuan: the price times 10000 cut after taking away the
// binary error (floor(price * 10000 + 1e-6)); 2.5 gives 25000, 0.29 gives 2900. Prices that do not fit
// (negative, not a number, above 214748.3647) give 0, which the data layer refuses.
int32_t SinglePriceValue(double price);

// A single order of the panel (kind 4 buy, 5 sell), read once from the panel's texts before anything is
// asked: the request the data layer takes (side, quantity, price in 1/10000 yuan) and, when it is refused,
// the text the trader is told. StockKit's strict parse reads both: the price exactly with the security's
// decimals (3 for an ETF, 2 otherwise), refused with more; the quantity as a whole number ("1.5", "-1" and
// "1,00" are refused, never read as 1), at most nine digits. The confirmation and the order take these values
// and nothing else.
constexpr int kSingleQuantityMax = 999999999;  // the quantity edit's nine digits
struct SingleOrder {
    int side = 0;          // the trade type: 0 buy, 1 sell
    int quantity = 0;
    int price = 0;         // 1/10000 yuan
    int decimals = 2;
    std::string refusal;   // not empty: nothing is ordered
};
SingleOrder SingleOrderOf(int kind, const std::string& priceText, const std::string& quantityText, bool etf);

// A confirmation: the text (as the dialog's SetInfo takes it), title and colour kind.
struct OrderConfirmation {
    std::string text;
    std::string title;
    int colourKind = 0;  // 0 light green, 1 light orange, 2 the cross order's
};
// The basket kinds 0 (basket buy), 1 (creation), 2 (basket sell), 3 (redemption) of an ETF code and a
// unit count; false for another kind.
bool BasketConfirmation(int kind, const std::string& code, int units, OrderConfirmation& out);
// The confirmation of a basket buy (0) or sell (2) made from the constituent orders that leave: the lines above,
// then "成分股委托：N只" and the first orders, each with its code, side, quantity and price (three decimals, as the
// trade grids show prices); of more than kBasketRowsShown orders the first kBasketRowsShown - 1 and "……等N只".
// Creation (1) and redemption (3) name their one order by the ETF and the units: the lines above.
enum { kBasketRowsShown = 5 };
bool BasketConfirmation(int kind, const std::string& code, int units, const std::vector<OrderItem>& rows,
                        OrderConfirmation& out);
// The constituents of a basket order left out for want of a price (codes in basket order): "ETF 510050 的成分股
// 600036、600519 没有行情, 未下单"; of more than kBasketRowsShown codes the first kBasketRowsShown and "等N只".
std::string UnpricedText(const std::string& etf, const std::vector<std::string>& codes);
// The same codes named in a basket confirmation, on a line of their own before its question: "没有行情, 不下单：
// 600036、600519". Nothing for no codes.
void AddUnpricedLine(const std::vector<std::string>& codes, OrderConfirmation& c);
// What the trader is told when orders of a confirmed basket kind (0-3) did not leave: all of them ("买入篮子 510050
// 未下单: why") or some ("买入篮子 510050 有2只成分股未下单: why"); a single kind (4, 5) names its code
// ("单笔下单(买入) 600000 未下单: why").
std::string OrderUnsentText(int kind, const std::string& code, int orders, int unsent, const std::string& why);
// Rows of a request whose answers will not come (the link lost, later parts that never came), to be looked up
// in the day's orders: "买入篮子 510050 有2只委托未收到应答,请在当日委托中查询: 600000、600036", or for a chase's
// cancels "追单 有1笔撤单未收到应答,请在当日委托中查询: 合同号 K123".
std::string LostRowsText(const std::string& label, bool cancels, const std::vector<std::string>& rows);
// The single kinds 4 (buy) and 5 (sell) of a code, its name and a quantity; cross: the one confirmation
// of both halves of a cross order (kind 4 only). False for another kind.
bool SingleConfirmation(int kind, bool cross, const std::string& code, const std::string& name, int quantity,
                        OrderConfirmation& out);
// The same with the order's price, shown at its decimals on a line of its own ("委托价格：%s") after the
// quantity: the confirmation of a single order as it is sent.
bool SingleConfirmation(int kind, bool cross, const std::string& code, const std::string& name,
                        const SingleOrder& order, OrderConfirmation& out);
// The confirmation's background colour of a kind as 0x00BBGGRR: 0 RGB(174, 221, 129), 1 RGB(249, 205,
// 173), any other RGB(205, 179, 128).
uint32_t ConfirmationColour(int colourKind);
// The trade type a basket kind (0-3) asks of the data layer: 2, 4, 3, 5; single kinds 4 and 5: 0 and 1;
// -1 for another kind.
int OrderTradeType(int kind);
// The switch that asks for a basket kind's confirmation: 0 for kinds 0 and 2, 1 for kinds 1 and 3; -1 else.
int ConfirmationSwitch(int kind);

// ---- layout --------------------------------------------------------------------------------------
struct WndBox {
    int x = 0, y = 0, width = 0, height = 0;
};
// The main window's children in its client rectangle (column width W): the frame of the two views, the
// status text, the ETF selection panel (H pixels high) and the quote board below it.
struct MainLayout {
    WndBox frame, status, panel, board;
};
MainLayout MainWindowLayout(int L, int T, int R, int B, int W = 200, int H = 240);
// The least client the main window takes: the column whole (the panel and the quote board at its least height)
// beside views kLeastViewsWidth pixels wide, or as wide as views must be to show the basket order panel's
// controls (viewsWidth, 0 when not known) where that is more.
const int kLeastViewsWidth = 420;
int MainLeastClientWidth(int W, int viewsWidth = 0);
int MainLeastClientHeight(int H);
// The right-hand column's width and the panel's height for a panel whose template measures width x height
// pixels: at least 200 and 240, more where the template needs it, so that none of its controls is cut off
// or covered by the quote board.
int RightColumnWidth(int panelWidth);
int SelectPanelHeight(int panelHeight);

// ---- sorting -------------------------------------------------------------------------------------
enum TradeGrid { kGridFills = 0, kGridOrders = 1, kGridPositions = 2, kGridCancellable = 3, kGridLog = 4 };
// Whether a header click on the column sorts larger values first, by the grid and its sort flag.
bool SortDescending(int grid, const std::string& column, bool flag);

}  // namespace etfdesk
