// The order windows by the states a trader leaves them in: for each window how one order is typed into it by
// hand, what the peer then holds, and for each state either that the window is walked in it or why it cannot be
// in it. Header only; the window states test walks it (each cell: the window brought into the state, one order
// typed by hand into whatever has the focus, the order read at the peer). A window's hub key and first field come
// from the first-focus table (KrFirstFocus.h).
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "KrFirstFocus.h"
#include "KrWindowKeys.h"

enum KrWindowState {
  KR_STATE_FRESH,                // opened fresh from its menu
  KR_STATE_PICKED_AFTER_ORDER,   // picked again from its menu after an order
  KR_STATE_PICKED_OTHER_PANEL,   // picked again with its other panel active
  KR_STATE_PICKED_OWN_BOX,       // picked again while its own box (the order's question or answer) is open
  KR_STATE_ESC_EACH_FIELD,       // Esc typed in each of its fields, then picked again
  KR_STATE_SWITCHED_BACK,        // switched away and back by the keyboard in the middle of an order
  KR_STATE_MINIMISED_PICKED,     // minimised, then picked from its menu
  KR_STATE_ANSWER_WHILE_TYPING,  // the previous order's answer arrives while the next order is typed
  KR_STATE_ANSWER_ELSEWHERE,     // its order's answer, and what the window asks after it, arrive while the trader
                                 // types in another window
  KR_STATE_STALLED_SEND,         // the link stalled while an order is sent: the trader types the next one on
  KR_STATE_STALLED_OPEN,         // the link stalled while the window opens: it resumes while the order is typed
  KR_STATE_TWO_HOT_KEY_WINDOWS,  // both hot-key windows open, opened in either order
  KR_STATE_OTHER_BOX,            // another order window's box is open (its question before its order leaves) while
                                 // the trader picks this window and types its order
  KR_STATE_STALLED_TWO_ORDERS,   // the link stalled while two orders are typed one after the other, no pick between
  KR_STATE_COUNT
};

inline const char* KrWindowStateName(int state) {
  static const char* const names[KR_STATE_COUNT] = {"opened fresh",
                                                    "picked again after an order",
                                                    "picked again with its other panel active",
                                                    "picked again with its own box open",
                                                    "after Esc in each field",
                                                    "switched away and back by keyboard",
                                                    "minimised and picked",
                                                    "typed into while the previous order's answer arrives",
                                                    "its answer arriving while typing in another window",
                                                    "the link stalled while an order is sent",
                                                    "the link stalled while it opens",
                                                    "two hot-key windows open in either order",
                                                    "picked and typed into while another window's box is open",
                                                    "two orders typed one after the other while the link stalls"};
  return state >= 0 && state < KR_STATE_COUNT ? names[state] : "?";
}

// What one order of a window is at the peer.
enum KrStateOrderKind {
  KR_STATE_OPTION_ORDER,  // an order of the option account (10000003)
  KR_STATE_STOCK_ORDER,   // an order of the option account's stock part
  KR_STATE_LOCK,          // shares locked for covered calls (the option account's locked 510050 grows)
  KR_STATE_TRANSFER,      // funds moved between the stock part's centres (the amount of the peer's 110404)
  KR_STATE_SHARES,        // shares moved between the stock part's centres (the code and quantity of the peer's 110405)
  KR_STATE_BASKET,        // an ETF's basket of the stock part: one request whose rows are its constituents' orders
  KR_STATE_COMBINATION,   // a combination of the option account's legs (the strategy, legs and quantity of its 140509)
};

struct KrStateWindow {
  const char* name;  // the window as the table names it (普通交易's editions apart)
  int wndId;         // the hub's key of the window (its row of KrFirstFields gives the group and the library)
  int edition;       // 普通交易's edition file (Tamberver); 0 for the other windows
  KrStateOrderKind kind;
  int side;  // the peer's trade type of the window's order (1 buy; 31 an exercise of a call)
  // One order typed by hand into whatever has the focus: {code}, {price} (the contract's lower limit, so the order
  // rests) and {qty} typed; {empty} empties the field with the focus (End, Shift+Home, Delete), as a trader
  // clears a proposed price; {price?} types the price and Enter when the focus is in the price (a window set to
  // follow the market greys it); {autoprice} the price field shows the window's own price (a trader reads the
  // price the window puts from the code's quotes before he walks past it: an Enter on a price still empty leaves
  // it empty, and the send is refused with its reason); {toqty} Enter until the quantity has the focus; {send} a click on the send
  // button; {click:ID} a click into the field ID; {F1} F1 pressed until the price shows one (the pad's buy key,
  // whose price comes with the code's quotes); {row:ID} a double click on the first row of the list ID until the
  // code shows the contract; {tab:N} a click on the N-th tab (from 0) of the window's tab strip, until that page
  // shows; {paste} the code put on the clipboard and pasted by Ctrl+V, until the code field shows another text;
  // {end} End pressed; {bottom:C:P} a click in column C of the price row shown at the bottom of the grid
  // (the price field's id), once it is the grid's last row, the order's price that row's column P; {pair:L:C} a
  // click on the link L and, in the box of pairs it opens, a double click on the row whose column C shows the
  // code (the legs, the strategy and a quantity taken from that pair); {tick:ID} a click on the check box ID when it
  // is not ticked; any other character as TypeByHand types it. (行权's quantity is typed at once after the fill: a
  // quantity typed before its 可用数量 has come is left to the counter, so the trader need not wait for it.)
  const char* keys;
  int code, price, qty, send;  // control ids (send 0: the order leaves by Enter)
  const char* codes[2];        // the contracts ordered in turn (each order another than the one before)
  const char* qtys[2];
  // The other panel: the key that makes it active and the key back (0: the window has one panel), the contract
  // ordered there and the side it sends (the peer's trade type).
  UINT otherPanelKey, backKey;
  const char* otherCode;
  int otherSide;
  std::vector<int> escFields;  // the fields Esc is typed in, in order
  // The states the window cannot be in, each with its reason. A state the window can be in but the walk has no way
  // to reach yet is neither: the walk says so.
  std::vector<std::pair<int, const char*>> cannot;
  // The function of the window's order at the peer (the request held while its answer is late).
  int function;
  // The caption of the box that tells the order's answer (null: none). The walk turns the answer tips on for the
  // window (UserConfig.ini, SYSTEM OrderSuccessTip): a window that tells an answer by a box only with them does so.
  const char* told;
  // The test binary that walks the window (1: the option windows, 2: the stock windows and the lock), so that
  // the groups run side by side.
  int group;
};

// The window's row of the first-focus table; for a window that names no first field there (the ladder: its
// contract comes by a paste or its chooser, and its orders by a click on a row) a row made from the hub's
// registration, whose field is 0.
inline const KrFirstField* KrFirstFieldOf(int wndId) {
  for (const KrFirstField& row : KrFirstFields())
    if (row.wndId == wndId) return &row;
  static const std::vector<KrFirstField> registered = [] {
    std::vector<KrFirstField> rows;
    for (int i = 0; i < KR_WND_KEY_COUNT; ++i)
      if (KR_WND_KEYS[i].windowHub)
        rows.push_back({KR_WND_KEYS[i].group, KR_WND_KEYS[i].wndId, KR_WND_KEYS[i].caption, KR_WND_KEYS[i].library, 0, 0,
                        ""});
    return rows;
  }();
  for (const KrFirstField& row : registered)
    if (row.wndId == wndId) return &row;
  return nullptr;
}

// The other hot-key window of a hot-key window (热键交易, 股票热键), or 0 for a window that is none.
inline int KrHotKeyPartnerOf(int wndId) { return wndId == 40005 ? 40012 : wndId == 40012 ? 40005 : 0; }

// The reason a window cannot be in a state, or null when it is walked in it.
inline const char* KrStateCannot(const KrStateWindow& w, int state) {
  for (const auto& c : w.cannot)
    if (c.first == state) return c.second;
  if (state == KR_STATE_TWO_HOT_KEY_WINDOWS && KrHotKeyPartnerOf(w.wndId) == 0)
    return "not a hot-key window: it holds no key of the system's, the hot-key windows' keys never reach it";
  return nullptr;
}

inline const std::vector<KrStateWindow>& KrStateWindows() {
  static const char kOnePanel[] = "one order box: buy and sell are its buttons, not panels";
  static const char kSideBySide[] = "the single order and the basket are shown side by side: neither is made active";
  // clang-format off
  static const std::vector<KrStateWindow> rows = {
      {"普通交易", 40002, 0, KR_STATE_OPTION_ORDER, 1, "{code}\r{price}\r{qty}{send}", 7076, 1062, 7085, 7013,
       {"10000009", "10000001"}, {"2", "3"}, 0, 0, nullptr, 0, {7076, 1062, 7085},
       {{KR_STATE_PICKED_OTHER_PANEL, kOnePanel}}, 140200, nullptr, 1},
      {"普通交易 (other edition)", 40002, 1, KR_STATE_OPTION_ORDER, 1, "{code}\r{price}\r{qty}\r", 8061, 8076, 8078, 0,
       {"10000009", "10000001"}, {"2", "3"}, 0, 0, nullptr, 0, {8061, 8076, 8078},
       {{KR_STATE_PICKED_OTHER_PANEL, "one order box: the side is a choice in it (买/卖), not a panel"}}, 140200,
       nullptr, 1},
      {"热键交易", 40005, 0, KR_STATE_OPTION_ORDER, 1, "{code}\r{empty}{price}\r{qty}\r", 17019, 17017, 17015, 0,
       {"10000009", "10000001"}, {"2", "3"}, VK_F2, VK_F1, "10000009", 2, {17019, 17017, 17015}, {}, 140200, nullptr, 1},
      {"股票交易", 40008, 0, KR_STATE_STOCK_ORDER, 1, "{code}\r{price?}{toqty}{qty}{send}", 1045, 1062, 1063, 1065,
       {"600000", "000001"}, {"100", "200"}, 0, 0, nullptr, 0, {1045, 1062, 1063},
       {{KR_STATE_PICKED_OTHER_PANEL, kOnePanel}}, 110200, nullptr, 2},
      {"股票热键", 40012, 0, KR_STATE_STOCK_ORDER, 1, "{code}\r{autoprice}{toqty}{qty}\r", 9051, 9053, 9054, 0,
       {"600000", "000001"}, {"100", "200"}, VK_F2, VK_F1, "510050", 2, {9051, 9053, 9054}, {}, 110200, nullptr, 2},
      {"高频交易", 40016, 0, KR_STATE_STOCK_ORDER, 1, "{code}{F1}{click:10012}{empty}{qty}\r", 10004, 10011, 10012, 0,
       {"600000", "000001"}, {"100", "200"}, 0, 0, nullptr, 0, {10004, 10011, 10012},
       {{KR_STATE_PICKED_OTHER_PANEL, "one pad: the side is set per order by its direction keys (F1, F2), not a panel"},
        {KR_STATE_PICKED_OWN_BOX, "no box of its own: Enter sends at once and the answer shows in the pad's own list"}},
       110200, nullptr, 2},
      // 行权 tells its answer by a box with the answer tips on (its own box); its 可用数量 comes with the answer of a
      // query the list's double click sends.
      {"行权", 40006, 0, KR_STATE_OPTION_ORDER, 31, "{row:32007}{qty}{send}", 1001, 0, 1004, 1007,
       {"10000009", "10000009"}, {"1", "1"}, 0, 0, nullptr, 0, {1004},
       {{KR_STATE_PICKED_OTHER_PANEL, "one form: the position comes from its list, there is no second panel"}},
       140200, "提示", 1},
      {"锁定/解锁", 40007, 0, KR_STATE_LOCK, 1, "{code}\r{qty}{send}", 9002, 0, 9005, 9009,
       {"510050", "510050"}, {"1000", "2000"}, 0, 0, nullptr, 0, {9002, 9005},
       {{KR_STATE_PICKED_OTHER_PANEL, "one form: 锁定 and 解锁 are a choice in it, not panels"}}, 140203, "提示", 2},
      {"资金股份调拨", 50011, 0, KR_STATE_TRANSFER, 0, "{qty}{send}", 0, 0, 1024, 1025,
       {"", ""}, {"100", "200"}, 0, 0, nullptr, 0, {1024},
       {{KR_STATE_PICKED_OTHER_PANEL, "its pages are tabs the trader clicks, each walked as its own row (the shares "
                                      "page below)"}},
       110404, "提示", 2},
      // The shares page behind the window's second tab: the code picked from its drop-down by Enter puts the
      // caret in the quantity.
      {"资金股份调拨 (shares page)", 50011, 0, KR_STATE_SHARES, 0, "{tab:1}{click:1028}{empty}{code}\r{qty}{send}", 1028, 0,
       1035, 1036, {"600000", "000001"}, {"100", "200"}, 0, 0, nullptr, 0, {1028, 1035},
       {{KR_STATE_PICKED_OTHER_PANEL, "its pages are tabs the trader clicks, each walked as its own row: this recipe "
                                      "clicks its tab before each order"}},
       110405, "提示", 2},
      // The single order with its 确认 ticked (a new home leaves it unticked): each order asks, its own box.
      {"ETF套利 (single order)", 40010, 0, KR_STATE_STOCK_ORDER, 1, "{click:1086}{tick:1076}{click:1086}{code}\t{price}\t{qty}\t ",
       1086, 1074, 1073, 0, {"510050", "510050"}, {"100", "200"}, 0, 0, nullptr, 0, {1086, 1074, 1073},
       {{KR_STATE_PICKED_OTHER_PANEL, kSideBySide}}, 110200, nullptr, 2},
      // Rows whose order the walk does not type yet (keys null): their states are said, none is walked.
      // The basket: the ETF typed into the picker (its code completes to its item), 单位 typed, 买入篮子 clicked.
      {"ETF套利 (basket)", 40010, 0, KR_STATE_BASKET, 1, "{click:1054}{empty}{code}{click:1055}{empty}{qty}{send}", 1054,
       0, 1055, 1005, {"510050", "510050"}, {"1", "2"}, 0, 0, nullptr, 0, {},
       {{KR_STATE_PICKED_OTHER_PANEL, kSideBySide},
        {KR_STATE_PICKED_OWN_BOX, "no box of its own as a new hub home sets it: the basket asks only with its "
                                  "confirmation switched on in 设置, which a new home leaves off"},
        {KR_STATE_ESC_EACH_FIELD, "its fields are the picker's (the ETF and 单位), where Esc closes the window itself, "
                                  "as its design says: a pick then opens it fresh"}},
       110200, nullptr, 2},
      // 组合保证金: its first link (认购牛市价差) and the pair of the short call in the box of pairs, the quantity typed
      // over the pair's, 组合策略 clicked. The walk's option account holds both calls for it.
      {"组合保证金", 40015, 0, KR_STATE_COMBINATION, 0, "{pair:5008:3}{click:11009}{empty}{qty}{send}", 11016, 0, 11009,
       11012, {"10000011", "10000011"}, {"1", "2"}, 0, 0, nullptr, 0, {},
       {{KR_STATE_PICKED_OTHER_PANEL, "one form: the strategy and its legs, no second panel"},
        {KR_STATE_PICKED_OWN_BOX, "no box of its own: the combination asks nothing and its answer is told in the "
                                  "window's status line"},
        {KR_STATE_ESC_EACH_FIELD, "Esc closes the window itself, as its design says: a pick then opens it fresh"}},
       140509, nullptr, 1},
      // The ladder: its contract box takes no typing, so the contract is pasted into it; End there scrolls the ladder
      // to its last row (the lower limit), and a click in that row's bid column buys at its price.
      {"极速交易 (the ladder)", 40001, 0, KR_STATE_OPTION_ORDER, 1,
       "{click:20001}{paste}{click:23005}{empty}{qty}{click:20001}{end}{bottom:3:4}", 20001, 100007, 23005, 0,
       {"10000009", "10000001"}, {"2", "3"}, 0, 0, nullptr, 0, {20001, 23005},
       {{KR_STATE_PICKED_OTHER_PANEL, "one ladder: buy and sell are its columns, not panels"}}, 140200, nullptr, 1},
  };
  // clang-format on
  return rows;
}

// The window whose box is open in KR_STATE_OTHER_BOX: 股票交易, whose question (普通买入) comes before its order
// leaves; for 股票交易 itself 普通交易, which asks before its order leaves too.
inline const KrStateWindow& KrOtherBoxWindowOf(const KrStateWindow& w) {
  const int other = w.wndId == 40008 ? 40002 : 40008;
  for (const KrStateWindow& r : KrStateWindows())
    if (r.wndId == other && r.edition == 0) return r;
  return w;
}
