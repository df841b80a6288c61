// The ETF desk's panels on a real display, each on a test parent that stands for the main window and
// records what the panels tell it: the basket order panel and detail view, the single order panel's checks,
// steps, links, picks and keys, the query window's layout, tabs and bars; then, against the test peer
// through the data facade, the selection panel (picker groups, typed codes, units, quick links and their
// stored list) and the single order panel with a known code, and a fill row handed over by double click.
// Screenshots of every panel.
#include <winsock2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EtfDeskTestHost.h"
#include "KrAnswerSink.h"
#include "KrEnginePeerTest.h"
#include "KrEtfPanels.h"
#include "KrListRules.h"
#include "KrQuoteStorePeerSuite.h"

using namespace etfdesk;

namespace {

::testing::Environment* const g_panelGdip = ::testing::AddGlobalTestEnvironment(new EtfGdiplusEnvironment);

// One message the host received. The text is copied while the message is being handled, so a test
// can compare it later whatever the sender does with its buffer.
struct Sent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;  // the code of WM_ETF_CODE_SHOWN
};

// The main window and parent of the panels under test.
class PanelHost : public CWnd {
public:
    // In order of arrival. Tests clear it before a step whose messages they want to count alone.
    std::vector<Sent> got;
    LRESULT orderResult = 1;  // what WM_ETF_ORDER answers
    // Goes up by one for each WM_APP + 1 handled and is never reset, so the fixtures' Flush
    // compares it with the value it had before posting.
    int flushes = 0;
    BOOL CreateHost(int w, int h) {
        return CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "ETF panels",
                        WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, w, h, nullptr, nullptr);
    }
    // Returns copies in arrival order, so a result stays usable after got is cleared. Tests use it
    // where the number or the sequence of messages matters.
    std::vector<Sent> Of(UINT msg) const {
        std::vector<Sent> out;
        for (const Sent& s : got)
            if (s.msg == msg) out.push_back(s);
        return out;
    }
    // All three values must match, but the position and the number of matches do not count. A test
    // that must rule out a second message checks the size of Of as well.
    bool Has(UINT msg, WPARAM w, LPARAM l) const {
        for (const Sent& s : got)
            if (s.msg == msg && s.wParam == w && s.lParam == l) return true;
        return false;
    }

protected:
    // Messages from WM_USER + 200 to WM_USER + 210 inclusive are recorded and end here; the rest
    // go on to CWnd. WM_ETF_ORDER alone answers with orderResult, which lets a test play a main
    // window that takes or refuses an order.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER + 200 && message <= WM_USER + 210) {
            Sent s{message, wParam, lParam, std::string()};
            // For this message wParam is the address of a string, and null leaves the text empty.
            // In other messages it can be a plain number, such as the order kind 4, which must not
            // be read as an address.
            if (message == WM_ETF_CODE_SHOWN && wParam) s.text = reinterpret_cast<const char*>(wParam);
            got.push_back(s);
            return message == WM_ETF_ORDER ? orderResult : 0;
        }
        if (message == WM_APP + 1) {
            ++flushes;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Counts the text sets and paints that reach a set of windows (a thread hook while it lives).
class RepaintCounter {
public:
    // The hook procedure gets no object pointer, so the list and the count are static. Only one
    // counter may therefore live at a time, and creating one starts the count from zero. The hook
    // covers the current thread, which must be the one that owns the watched windows.
    explicit RepaintCounter(std::vector<HWND> watched) {
        watched_ = std::move(watched);
        count_ = 0;
        hook_ = ::SetWindowsHookExA(WH_CALLWNDPROC, &Hook, nullptr, ::GetCurrentThreadId());
    }
    // The hook is removed before the list it walks is cleared. A failed installation leaves hook_
    // null, which Ok reports and which is skipped here.
    ~RepaintCounter() {
        if (hook_) ::UnhookWindowsHookEx(hook_);
        watched_.clear();
    }
    int Count() const { return count_; }
    bool Ok() const { return hook_ != nullptr; }

private:
    // Called for messages sent to windows of this thread, before the window handles them. The
    // comparison adds 1 for a watched window and 0 for any other, so one text set on one label
    // counts once.
    static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
        const CWPSTRUCT* c = reinterpret_cast<const CWPSTRUCT*>(l);
        if (code == HC_ACTION && c && (c->message == WM_SETTEXT || c->message == WM_PAINT))
            for (HWND h : watched_) count_ += h == c->hwnd;
        // The message is passed along the hook chain whether or not it was counted.
        return ::CallNextHookEx(nullptr, code, w, l);
    }
    static std::vector<HWND> watched_;
    static int count_;
    HHOOK hook_;
};
std::vector<HWND> RepaintCounter::watched_;
int RepaintCounter::count_ = 0;

// Plays a child control that notifies its parent. The message is sent, not posted, so the
// structure on the stack lives long enough and the panel's handler has finished when this returns.
void Notify(CWnd& panel, UINT id, UINT code) {
    NMHDR nm = {};
    nm.hwndFrom = ::GetDlgItem(panel.m_hWnd, int(id));
    nm.idFrom = id;
    nm.code = code;
    panel.SendMessage(WM_NOTIFY, id, (LPARAM)&nm);
}

// Plays one click on an up-down control. In these panels a delta of -1 raises the value and 1
// lowers it: a price of 10.12 with -1 becomes 10.13.
void UpDown(CWnd& panel, UINT id, int delta) {
    NMUPDOWN ud = {};
    ud.hdr.hwndFrom = ::GetDlgItem(panel.m_hWnd, int(id));
    ud.hdr.idFrom = id;
    ud.hdr.code = UDN_DELTAPOS;
    ud.iDelta = delta;
    panel.SendMessage(WM_NOTIFY, id, (LPARAM)&ud);
}

// Gives the child's window rectangle in the parent's client coordinates. The null source window
// means screen coordinates, and the rectangle is mapped as its two corner points.
CRect ChildRect(CWnd& parent, CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The layout rules return a Box and the windows a CRect, so the four edges are compared one by one
// without any tolerance.
bool SameBox(const CRect& r, const Box& b) {
    return r.left == b.left && r.top == b.top && r.right == b.right && r.bottom == b.bottom;
}

}  // namespace

// Fixture for the panels without any data service behind them. The host is both the parent and the
// registered main window, so what a panel tells either of them ends up in host.got.
class EtfPanelsTest : public KrWindowTest {
protected:
    PanelHost host;
    void SetUp() override {
        KrWindowTest::SetUp();
        CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));  // the module's look
        ASSERT_TRUE(host.CreateHost(1100, 520));
        SetMainWnd(host.m_hWnd);
    }
    void TearDown() override {
        // The main window is unset before the host is destroyed, so no panel code can pick up a
        // handle that is already gone.
        SetMainWnd(nullptr);
        host.DestroyWindow();
        CLMGVisualManager::SetDefaultManager(nullptr);
        KrWindowTest::TearDown();
    }
    // Everything posted before now has been handled (two rounds: a post made while handling comes after).
    void Flush() {
        for (int round = 0; round < 2; ++round) {
            // Messages posted to a thread are taken in the order they were posted, so once the
            // marker has been counted, those posted before it have been handled. The ASSERT leaves
            // only this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
            const int before = host.flushes;
            host.PostMessage(WM_APP + 1, 0, 0);
            ASSERT_TRUE(PumpUntil([&] { return host.flushes > before; }, 3000));
        }
    }
    static CString Text(CWnd& panel, UINT id) { return TextOf(::GetDlgItem(panel.m_hWnd, int(id))); }
};

// ---- basket order panel and detail view ------------------------------------------------------------
TEST_F(EtfPanelsTest, BasketPanelSettingsMessagesAndFigures) {
    CBasketOderPanelDlg panel;
    ASSERT_TRUE(panel.Create(CBasketOderPanelDlg::IDD, &host));
    panel.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);

    // A fresh panel: automatic mode, no offset, on both sides.
    for (int kind = 0; kind < 4; ++kind) {
        // The -9 values cannot be mistaken for the expected zeros, so a call that writes nothing
        // fails the check.
        int out[2] = {-9, -9};
        panel.GetPriceSetting(kind, out);
        EXPECT_EQ(0, out[0]) << kind;
        EXPECT_EQ(0, out[1]) << kind;
    }
    EXPECT_EQ(24, ((CComboBox*)panel.GetDlgItem(1001))->GetCount());
    EXPECT_EQ(15, ((CComboBox*)panel.GetDlgItem(1008))->GetCount());
    CString first;
    ((CComboBox*)panel.GetDlgItem(1007))->GetLBText(2, first);
    EXPECT_STREQ("卖⑩", first.GetString());

    // The buy side's choices: each change tells the main window which side and which combo.
    ASSERT_NO_FATAL_FAILURE(SelectCombo(panel, 1001, "卖①"));
    ASSERT_NO_FATAL_FAILURE(SelectCombo(panel, 1002, "下浮2"));
    ASSERT_NO_FATAL_FAILURE(SelectCombo(panel, 1007, "最新"));
    ASSERT_NO_FATAL_FAILURE(SelectCombo(panel, 1008, "上浮5"));
    const std::vector<Sent> params = host.Of(WM_ETF_TRADE_PARAM);
    ASSERT_EQ(4u, params.size());
    // The first number is the side, 6 for the buy combos and 7 for the sell combos. The second is
    // 1 for the price mode and 2 for the offset. Combo 1008, the sell side's offset, therefore
    // sends 7 and 2.
    const std::pair<int, int> expect[4] = {{6, 1}, {6, 2}, {7, 1}, {7, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(WPARAM(expect[i].first), params[i].wParam) << i;
        EXPECT_EQ(LPARAM(expect[i].second), params[i].lParam) << i;
    }
    // Kinds 0 and 1 both read the buy side's combos, kinds 2 and 3 the sell side's. 卖① with 下浮2
    // gives 13 and -2; 最新 with 上浮5 gives 3 and 5.
    const int want[4][2] = {{13, -2}, {13, -2}, {3, 5}, {3, 5}};
    for (int kind = 0; kind < 4; ++kind) {
        int out[2] = {-9, -9};
        panel.GetPriceSetting(kind, out);
        EXPECT_EQ(want[kind][0], out[0]) << kind;
        EXPECT_EQ(want[kind][1], out[1]) << kind;
    }
    // Kind 4 is past the last valid one: the caller's array must keep what it held, not be zeroed.
    int untouched[2] = {77, 78};
    panel.GetPriceSetting(4, untouched);
    EXPECT_EQ(77, untouched[0]);

    // The four basket buttons, then the two check boxes.
    const UINT buttons[4] = {1005, 1004, 1018, 1017};
    // The place of a button in the array is the order kind it sends: 1005 sends 0, 1004 sends 1,
    // 1018 sends 2 and 1017 sends 3.
    for (int i = 0; i < 4; ++i) {
        ClickButton(panel.GetDlgItem(buttons[i])->m_hWnd);
        EXPECT_TRUE(host.Has(WM_ETF_ORDER, WPARAM(i), 0)) << i;
    }
    // Has would accept repeated messages; the total shows that each click sent one order and no
    // more.
    EXPECT_EQ(4u, host.Of(WM_ETF_ORDER).size());
    EXPECT_STREQ("\n申购\nETF", Text(panel, 1004).GetString());
    EXPECT_FALSE(panel.GetSellByAvailable());
    ClickButton(panel.GetDlgItem(1010)->m_hWnd);
    EXPECT_TRUE(panel.GetSellByAvailable());
    ClickButton(panel.GetDlgItem(1076)->m_hWnd);
    EXPECT_TRUE(CSinglePenDlg::GetOptionCheck(&panel)) << "使用库存 read through the order panel's reader";
    // One message for each of the two boxes ticked above.
    EXPECT_EQ(2u, host.Of(WM_ETF_STOCK_FLAGS).size());

    // Enter anywhere does nothing: no message, the panel stays.
    const size_t before = host.got.size();
    // The keys are posted, so the message count is compared only after Flush has let the panel
    // handle them.
    PostKey(panel.GetDlgItem(1001)->m_hWnd, VK_RETURN);
    PostKey(panel.GetDlgItem(1005)->m_hWnd, VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_EQ(before, host.got.size());
    EXPECT_TRUE(IsVisible(panel.m_hWnd));

    // The figures, and no repaint while they stay the same.
    std::vector<HWND> labels;
    // The nine labels that the nine calls in showAll write to, so a figure that is set again
    // without need shows up in the count.
    for (UINT id : {1078u, 1011u, 1080u, 1082u, 1014u, 1079u, 1012u, 1081u, 1083u})
        labels.push_back(panel.GetDlgItem(id)->m_hWnd);
    auto showAll = [&](double k) {
        panel.ShowBuyCount(int(12 * k));
        panel.ShowBasketBuyPrice(2.51234 * k);
        panel.ShowBuyAmount(1234567.0 * k);
        panel.ShowPremium(321.456 * k);
        panel.ShowIopv(2.5 * k);
        panel.ShowSellCount(int(11 * k));
        panel.ShowBasketSellPrice(2.49 * k);
        panel.ShowSellAmount(990000.0 * k);
        panel.ShowDiscount(-12.3 * k);
    };
    {
        RepaintCounter counter(labels);
        ASSERT_TRUE(counter.Ok());
        showAll(1);
        // A lower bound, because a new text may also bring a paint that is sent to the label. The
        // later check can be exact, since unchanged figures must add nothing at all.
        EXPECT_GE(counter.Count(), 9) << "each label set once";
        const int afterFirst = counter.Count();
        for (int i = 0; i < 5; ++i) showAll(1);
        EXPECT_EQ(afterFirst, counter.Count()) << "unchanged figures repaint nothing";
    }
    // Amounts are shown in units of 万 with two decimals: 1234567 / 10000 = 123.4567, shown as
    // 123.46.
    EXPECT_STREQ("123.46万", Text(panel, 1082).GetString());
    // Prices keep four decimals, so 2.51234 loses its last digit, while the premium and the
    // discount below keep two.
    EXPECT_STREQ("2.5123", Text(panel, 1078).GetString());
    EXPECT_STREQ("321.46", Text(panel, 1011).GetString());
    EXPECT_STREQ("2.5000", Text(panel, 1014).GetString());
    EXPECT_STREQ("-12.30", Text(panel, 1012).GetString());
    EXPECT_STREQ("12", Text(panel, 1080).GetString());
    EXPECT_STREQ("99.00万", Text(panel, 1083).GetString());
    EXPECT_STREQ("必须", CBasketOderPanelDlg::SubstitutionFlagText('4').GetString());
    EXPECT_EQ(RGB(255, 0, 0), panel.m_labels[1].GetTextColor());
    EXPECT_EQ(RGB(86, 147, 44), panel.m_labels[5].GetTextColor());
    EXPECT_TRUE(panel.m_labels[0].IsFontBold());
    EXPECT_TRUE(SaveScreenshot(panel.m_hWnd, ShotFile("etf_basket_panel.png").c_str()));
    panel.DestroyWindow();
}

TEST_F(EtfPanelsTest, DetailViewColumnsAndSizing) {
    CBasketDetailGridView* view = new CBasketDetailGridView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, "detail", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 400), &host, 7001));
    CTwoHeaderGridCtrl& g = view->m_BasketDetailGrid;
    ASSERT_EQ(19, g.GetColumnCount());
    // 取价方式 is the title of two columns and the map holds a title once, so 19 columns give 18
    // entries and the first of the pair keeps its index.
    EXPECT_EQ(9, view->m_TitleToColumn["取价方式"]) << "the first of the two";
    EXPECT_EQ(18u, view->m_TitleToColumn.size());
    EXPECT_EQ(60, g.GetColumnWidth(0));
    EXPECT_EQ(50, g.GetColumnWidth(view->m_TitleToColumn["状态"]));
    EXPECT_EQ(80, g.GetColumnWidth(1));
    EXPECT_EQ(1, g.GetColumnAlign(view->m_TitleToColumn["可申赎数"]));
    EXPECT_EQ(0, g.GetColumnAlign(view->m_TitleToColumn["证券名称"]));
    EXPECT_EQ(4, g.GetFrozenColumnCount());
    ASSERT_EQ(4u, g.m_HeaderGroups.size());
    EXPECT_EQ(9, g.m_HeaderGroups[0].span);
    EXPECT_EQ(4, g.m_HeaderGroups[3].span);
    EXPECT_EQ(20, g.GetGroupHeaderHeight());
    // Column 0 is listed once among the columns that a click on the header does not sort.
    EXPECT_EQ(1u, std::count(g.m_NoSortColumns.begin(), g.m_NoSortColumns.end(), 0));
    ASSERT_TRUE(view->m_Panel.m_hWnd);

    // 1,200 wide: the panel at x 120 under the grid, or as far left as its controls need to end inside the view
    // (this display's font is wider than the template's); then 180 high: nothing moves.
    const int reach = view->m_Panel.ControlsWidth();
    // A width of zero would make the position worked out below meaningless.
    EXPECT_GT(reach, 0);
    // With controls 1,000 wide, 1200 - 1000 = 200 and the panel stays at 120. With controls 1,100
    // wide it moves left to 100, so its last button still ends inside the view.
    const int x = std::min(120, 1200 - reach);
    view->SetWindowPos(nullptr, 0, 0, 1200, 400, SWP_NOZORDER | SWP_NOMOVE);
    // The panel takes the bottom 90 pixels and the grid what is above: 400 - 90 = 310.
    EXPECT_EQ(CRect(0, 0, 1200, 310), ChildRect(*view, g));
    EXPECT_EQ(CRect(x, 310, 1200, 400), ChildRect(*view, view->m_Panel)) << "what the view shows of it";
    CRect last;
    view->m_Panel.GetDlgItem(1017)->GetWindowRect(&last);
    view->ScreenToClient(&last);
    EXPECT_LE(last.right, 1200) << "赎回篮子 inside the view";
    // A view this low leaves the children where the last larger size put them, so the grid is
    // still 1,200 by 310 although the view is now 800 wide.
    view->SetWindowPos(nullptr, 0, 0, 800, 180, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(CRect(0, 0, 1200, 310), ChildRect(*view, g));
    EXPECT_EQ(CPoint(x, 310), ChildRect(*view, view->m_Panel).TopLeft());
    // High enough to lay out again: the panel's top is 300 - 90 = 210, and at this width its left
    // edge is expected at 0.
    view->SetWindowPos(nullptr, 0, 0, 800, 300, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(CPoint(0, 210), ChildRect(*view, view->m_Panel).TopLeft());
    // The view deletes itself here, so neither view nor the reference g into it may be used
    // afterwards.
    view->DestroyWindow();
}

// ---- single order panel --------------------------------------------------------------------------------
TEST_F(EtfPanelsTest, SinglePanelChecksStepsLinksPicksAndKeys) {
    CSinglePenDlg panel;
    ASSERT_TRUE(panel.Create(CSinglePenDlg::IDD, &host));
    panel.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    // Price and quantity both start at zero, which the buy check refuses, so an untouched panel
    // cannot send a buy order.
    EXPECT_STREQ("0", Text(panel, 1074).GetString());
    EXPECT_STREQ("0", Text(panel, 1073).GetString());
    EXPECT_EQ(3, panel.m_price.m_nDecimals);

    // Buy 150 refused, sell 150 sent, price 0 refused and set to 1.
    panel.SetDlgItemText(1074, "1.5");
    panel.SetDlgItemText(1073, "150");
    // The answer is set before the click because the box is modal: the click does not return until
    // the box has been closed.
    AnswerMessageBox("提示", IDOK);
    ClickButton(panel.GetDlgItem(1084)->m_hWnd);
    ASSERT_EQ(1u, ModalLog().size());
    EXPECT_EQ("买入数量必须大于0且为100的整数倍", ModalLog()[0].text);
    EXPECT_TRUE(host.Of(WM_ETF_ORDER).empty());
    // The same 150 is sent when selling, since the rule of multiples of 100 is applied to the buy
    // button only. Order kind 5 is the sell, kind 4 the buy.
    ClickButton(panel.GetDlgItem(1085)->m_hWnd);
    EXPECT_TRUE(host.Has(WM_ETF_ORDER, 5, 0));
    panel.SetDlgItemText(1073, "200");
    panel.SetDlgItemText(1074, "0");
    AnswerMessageBox("提示", IDOK);
    ClickButton(panel.GetDlgItem(1084)->m_hWnd);
    ASSERT_EQ(2u, ModalLog().size());
    EXPECT_EQ("价格必须大于0", ModalLog()[1].text);
    EXPECT_STREQ("1", Text(panel, 1074).GetString());
    // Nothing is typed in between: the price of 1 that the refusal left in the edit is enough for
    // this click to send the order.
    ClickButton(panel.GetDlgItem(1084)->m_hWnd);
    EXPECT_TRUE(host.Has(WM_ETF_ORDER, 4, 0));

    // The cross: the sell leg only when the buy leg was taken.
    host.got.clear();
    // The host now answers 0, as a main window that did not take the order. The cross must then
    // stop after its buy leg, or it would sell without having bought.
    host.orderResult = 0;
    ClickButton(panel.GetDlgItem(1027)->m_hWnd);
    ASSERT_EQ(1u, host.Of(WM_ETF_ORDER).size());
    EXPECT_TRUE(host.Has(WM_ETF_ORDER, 4, 102));
    host.orderResult = 1;
    ClickButton(panel.GetDlgItem(1027)->m_hWnd);
    const std::vector<Sent> orders = host.Of(WM_ETF_ORDER);
    // One order is left from the refused try above, followed by the two legs of this one, buy
    // first. The 102 in lParam marks both as parts of a cross.
    ASSERT_EQ(3u, orders.size());
    EXPECT_EQ(4u, orders[1].wParam);
    EXPECT_EQ(5u, orders[2].wParam);
    EXPECT_EQ(102, orders[2].lParam);

    // Quantity and price up-downs, amount links.
    const struct {
        const char* from;
        int delta;
        const char* to;
    } steps[] = {{"100", 1, "90"}, {"2000000", -1, "3000000"}, {"1", 1, "1"}, {"0", -1, "1"}};
    // The step depends on the size of the quantity: 100 goes down by 10, while 2000000 goes up by
    // 1000000. The lower end is 1, so stepping down from 1 changes nothing.
    for (const auto& s : steps) {
        panel.SetDlgItemText(1073, s.from);
        UpDown(panel, 1072, s.delta);
        EXPECT_STREQ(s.to, Text(panel, 1073).GetString()) << s.from;
    }
    panel.SetDlgItemText(1074, "10.12");
    // On a stock the price step is 0.01; with bEtf set, further down, it is 0.001.
    UpDown(panel, 1094, -1);
    EXPECT_STREQ("10.13", Text(panel, 1074).GetString());
    Notify(panel, 1044, NM_CLICK);
    EXPECT_STREQ("500000", Text(panel, 1073).GetString());
    PostKey(panel.GetDlgItem(1045)->m_hWnd, VK_RETURN);  // Enter on a link sets its amount too
    ASSERT_TRUE(PumpUntil([&] { return Text(panel, 1073) == "200000"; }, 3000));
    // A paste longer than the quantity edit's nine digits is refused whole, never cut to nine.
    ASSERT_TRUE(PutOnClipboard(panel.m_hWnd, "1234567890"));
    // With the whole text selected, a paste that was accepted would replace it, so the old 200000
    // shows that no digit got in.
    panel.GetDlgItem(1073)->SendMessage(EM_SETSEL, 0, -1);
    panel.GetDlgItem(1073)->SendMessage(WM_PASTE);
    EXPECT_STREQ("200000", Text(panel, 1073).GetString());

    // A stock's price takes two decimals: a third is refused with its message and cut.
    AnswerMessageBox("提示", IDOK);
    panel.SetDlgItemText(1074, "10.123");
    ASSERT_EQ(3u, ModalLog().size());
    EXPECT_EQ("个股价格不得超过2位小数", ModalLog()[2].text);
    EXPECT_STREQ("10.12", Text(panel, 1074).GetString());

    // A price pick: upper limit 12340 on a stock, then on an ETF; an unknown kind writes zero.
    CKRDCM_struStockMarketData snap;
    std::memset(&snap, 0, sizeof snap);
    // Prices in the snapshot are whole numbers in units of 1/10000, so 12340 is 1.234. A stock
    // shows it cut to 1.23, an ETF in full.
    snap.nUpperLimit = 12340;
    snap.nAskPrice[0] = 12010;
    panel.SendMessage(WM_ETF_PRICE_PICK, (WPARAM)&snap, 1000);
    EXPECT_STREQ("1.23", Text(panel, 1074).GetString());
    // Set by hand because no code has been looked up here; the flag decides between two and three
    // decimals and the size of the price step.
    panel.m_info.bEtf = true;
    panel.SendMessage(WM_ETF_PRICE_PICK, (WPARAM)&snap, 1000);
    EXPECT_STREQ("1.234", Text(panel, 1074).GetString());
    // Kind 0 takes the first ask price, 12010, which is 1.201.
    panel.SendMessage(WM_ETF_PRICE_PICK, (WPARAM)&snap, 0);
    EXPECT_STREQ("1.201", Text(panel, 1074).GetString());
    UpDown(panel, 1094, 1);
    EXPECT_STREQ("1.200", Text(panel, 1074).GetString());
    panel.SendMessage(WM_ETF_PRICE_PICK, (WPARAM)&snap, 1500);
    EXPECT_EQ(0.0, atof(Text(panel, 1074)));
    // Further decimals are cut, not rounded: 1.23456 becomes 1.234, where rounding would give
    // 1.235.
    panel.FillOrder("", "300", "1.23456");
    EXPECT_STREQ("1.234", Text(panel, 1074).GetString()) << "an ETF's price keeps three decimals";
    // The checks that follow run on a stock again.
    panel.m_info.bEtf = false;

    // The code edit holds six characters; five clear the labels without a message.
    panel.SetDlgItemText(1087, "x");
    // A name is put in by hand, so that its disappearance after the five-digit code can be seen.
    panel.SetDlgItemText(1086, "12345");
    EXPECT_STREQ("", Text(panel, 1087).GetString());
    EXPECT_EQ(3u, ModalLog().size());
    panel.SetDlgItemText(1086, "");
    AnswerMessageBox("信息提示", IDOK);  // six digits that no code list holds
    // The sixth digit completes a code and starts the lookup, which brings up the message. The
    // seventh is stopped by the edit's limit, so there must be exactly one more box.
    TypeText(panel.GetDlgItem(1086)->m_hWnd, "1234567");
    ASSERT_TRUE(PumpUntil([&] { return Text(panel, 1086).GetLength() >= 5; }, 3000));
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_STREQ("123456", Text(panel, 1086).GetString());
    ASSERT_EQ(4u, ModalLog().size());
    EXPECT_EQ("该代码不存在", ModalLog()[3].text);

    // Keys: Down walks code, price, quantity (links and check boxes skipped) to the buttons; Up back;
    // Enter moves on and closes nothing.
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    // Keyboard focus follows the active window, so without this the walk below would have no
    // reliable starting point.
    panel.SetDlgItemText(1086, "");
    panel.GetDlgItem(1086)->SetFocus();
    const struct {
        UINT vk;
        int to;
    } walk[] = {{VK_DOWN, 1074}, {VK_DOWN, 1073}, {VK_DOWN, 1084}, {VK_UP, 1073}, {VK_RETURN, 1084},
                {VK_TAB, 1085}};
    for (const auto& w : walk) {
        // Each key goes to the control the previous one led to, so the table is a single path and
        // the order of its rows matters.
        PostKey(::GetFocus(), w.vk);
        ASSERT_TRUE(PumpUntil([&] { return ::GetDlgCtrlID(::GetFocus()) == w.to; }, 3000))
            << w.vk << " to " << w.to << ", focus on " << ::GetDlgCtrlID(::GetFocus());
    }
    CEdit* quantity = (CEdit*)panel.GetDlgItem(1073);
    panel.SetDlgItemText(1073, "4200");
    quantity->SetFocus();
    // Only a caret is left in the edit, with nothing selected. The selection from 0 to 4 seen at
    // the end can then come only from the walk arriving there.
    quantity->SetSel(1, 1);
    PostKey(::GetFocus(), VK_UP);
    ASSERT_TRUE(PumpUntil([&] { return ::GetDlgCtrlID(::GetFocus()) == 1074; }, 3000));
    PostKey(::GetFocus(), VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == quantity->m_hWnd; }, 3000));
    int s = -1, e = -1;
    quantity->GetSel(s, e);
    EXPECT_EQ(0, s);
    EXPECT_EQ(4, e) << "the whole quantity selected when the walk lands on it";
    EXPECT_TRUE(::IsWindow(panel.m_hWnd));
    EXPECT_TRUE(IsVisible(panel.m_hWnd));
    // Checked over the whole test: this panel never tells the main window that an ETF was picked.
    EXPECT_TRUE(host.Of(WM_ETF_PICKED).empty());
    panel.DestroyWindow();
}

// ---- query window and bars ---------------------------------------------------------------------------------
TEST_F(EtfPanelsTest, QueryWindowLayoutTabsAndBars) {
    CTradeQuerydlg dlg;
    ASSERT_TRUE(dlg.Create(CTradeQuerydlg::IDD, &host));
    dlg.SetWindowPos(nullptr, 0, 0, 1080, 470, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_EQ(5, dlg.m_Tab.GetItemCount());
    EXPECT_STREQ("持仓", dlg.m_Tab.GetTabTitle(3).GetString());
    EXPECT_EQ(10, dlg.m_SGrid.GetColumnCount());
    EXPECT_EQ(50, dlg.m_SGrid.GetColumnWidth(0));
    EXPECT_EQ(13, dlg.m_TransactionGrid.GetColumnCount());
    EXPECT_EQ(12, dlg.m_PositionGrid.GetColumnCount());
    EXPECT_EQ(200, dlg.m_LogGrid.GetColumnWidth(1));
    EXPECT_EQ(1, dlg.m_EntrustGrid.GetColumnAlign(dlg.m_EntrustColumns["成交均价"]));
    // A double click on a fill hands over the price from this column, which is why its index
    // matters beyond the layout.
    EXPECT_EQ(7, dlg.m_TransactionColumns["委托价格"]);
    // The panel is a child of the tab control, like the grids and bars, so their rectangles are
    // compared in the tab's coordinates.
    EXPECT_EQ(&dlg.m_Tab, dlg.m_Panel.GetParent());

    // The rectangles of the layout rule for the window's client area.
    CRect client;
    dlg.GetClientRect(&client);
    // The bars as high as their buttons reach (one pixel below the lowest).
    int barReach = 0;
    // Walks the children of both bars and keeps the lowest bottom edge plus one pixel. A lowest
    // button ending at 27 gives a height of 28, so the expected layout follows the display's font.
    for (CWnd* bar : {static_cast<CWnd*>(&dlg.m_BarS), static_cast<CWnd*>(&dlg.m_BarE)})
        for (HWND c = ::GetWindow(bar->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            barReach = std::max<int>(barReach, ChildRect(*bar, *CWnd::FromHandle(c)).bottom + 1);
    const QueryLayout q = QueryWindowLayout(client.left, client.top, client.right, client.bottom, 25, barReach);
    CRect chase;
    dlg.m_BarS.GetDlgItem(1027)->GetWindowRect(&chase);
    dlg.m_BarS.ScreenToClient(&chase);
    EXPECT_LE(chase.bottom, ChildRect(dlg.m_Tab, dlg.m_BarS).Height()) << "追单 whole";
    EXPECT_TRUE(SameBox(ChildRect(dlg.m_Tab, dlg.m_EntrustGrid), q.entrust));
    EXPECT_TRUE(SameBox(ChildRect(dlg.m_Tab, dlg.m_SGrid), q.sGrid));
    EXPECT_TRUE(SameBox(ChildRect(dlg.m_Tab, dlg.m_BarE), q.barE));
    EXPECT_TRUE(SameBox(ChildRect(dlg.m_Tab, dlg.m_Panel), q.panel));
    // On its own tab the position grid starts 21 pixels lower than the entrust grid.
    EXPECT_EQ(21, ChildRect(dlg.m_Tab, dlg.m_PositionGrid).top - ChildRect(dlg.m_Tab, dlg.m_EntrustGrid).top);
    EXPECT_TRUE(SameBox(ChildRect(dlg.m_Tab, dlg.m_Funds), q.funds));

    // Tab by tab, what shows.
    struct TabWindow {
        // Pairs a window with its bit in the mask from QueryTabParts, so each tab is checked for
        // parts that must be hidden as well as for those that must show.
        CWnd* w;
        unsigned bit;
    } parts[] = {{&dlg.m_SGrid, kQpSGrid},       {&dlg.m_EGrid, kQpEGrid},         {&dlg.m_BarS, kQpBarS},
                 {&dlg.m_BarE, kQpBarE},         {&dlg.m_EntrustGrid, kQpEntrust}, {&dlg.m_TransactionGrid, kQpTransaction},
                 {&dlg.m_PositionGrid, kQpPosition}, {&dlg.m_Funds, kQpFunds},     {&dlg.m_LogGrid, kQpLog},
                 {&dlg.m_Panel, kQpPanel}};
    // Tab 0 comes last, so that selecting it is a real change and the screenshot after the loop
    // shows the window as it was at the start.
    for (int tab : {1, 2, 3, 4, 0}) {
        dlg.m_Tab.SetCurSel(tab);
        // The test sends the notification itself, because the window shows and hides its parts in
        // answer to it.
        NMHDR nm = {dlg.m_Tab.m_hWnd, 1017, TCN_SELCHANGE};
        dlg.SendMessage(WM_NOTIFY, 1017, (LPARAM)&nm);
        for (const TabWindow& p : parts)
            EXPECT_EQ((QueryTabParts(tab) & p.bit) != 0, IsVisible(p.w->m_hWnd)) << "tab " << tab << " part " << p.bit;
        if (tab == 3) {
            dlg.m_Funds.SetWindowText("可用资金：1000000   市值：2000.00   总资产：1002000.00");
            EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, ShotFile("etf_query_tab3.png").c_str()));
        }
    }
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, ShotFile("etf_query_tab0.png").c_str()));

    // The bars: each button's code; chase and cancel untick "全选".
    struct BarCase {
        // One row for each bar: the control ids of its three controls, then the code each sends.
        // Both bars use 1027 for the chase button, so only the code tells the main window which
        // bar was clicked.
        CTradeBarDlg* bar;
        UINT all, chase, cancel;
        int allCode, chaseCode, cancelCode;
    } bars[] = {{&dlg.m_BarS, 1006, 1027, 1029, 0, 2, 3}, {&dlg.m_BarE, 1007, 1027, 1028, 1, 5, 4}};
    for (const BarCase& b : bars) {
        for (UINT button : {b.chase, b.cancel}) {
            // Each round starts with the box unticked, either fresh or cleared by the button
            // clicked in the round before, so this click always ticks it.
            host.got.clear();
            ClickButton(b.bar->GetDlgItem(b.all)->m_hWnd);
            EXPECT_EQ(BST_CHECKED, b.bar->IsDlgButtonChecked(b.all));
            ASSERT_EQ(1u, host.got.size());
            EXPECT_EQ(WPARAM(b.allCode), host.got[0].wParam);
            EXPECT_EQ(1, host.got[0].lParam);
            ClickButton(b.bar->GetDlgItem(button)->m_hWnd);
            // Two messages in all: the box being unticked by the button must not send a third.
            ASSERT_EQ(2u, host.got.size());
            EXPECT_EQ(UINT(WM_ETF_BAR_COMMAND), host.got[1].msg);
            EXPECT_EQ(WPARAM(button == b.chase ? b.chaseCode : b.cancelCode), host.got[1].wParam);
            EXPECT_EQ(BST_UNCHECKED, b.bar->IsDlgButtonChecked(b.all)) << button;
        }
    }
    // Every offset entry reaches the chase as its own offset; every source as its code.
    const std::vector<MapEntry>& offsets = PriceOffsetItems();
    // Selecting by index sends no notification to the bar, so this also shows that GetPriceModes
    // reads the combo when it is called and does not rely on a stored choice.
    for (size_t i = 0; i < offsets.size(); ++i) {
        ((CComboBox*)dlg.m_BarE.GetDlgItem(1001))->SetCurSel(int(i));
        int out[2] = {-99, -99};
        dlg.m_BarE.GetPriceModes(out);
        EXPECT_EQ(0, out[0]);
        EXPECT_EQ(offsets[i].value, out[1]) << i;
    }
    const std::vector<MapEntry>& modes = PriceModeItems();
    for (size_t i = 0; i < modes.size(); ++i) {
        ((CComboBox*)dlg.m_BarS.GetDlgItem(1020))->SetCurSel(int(i));
        // This bar offers the price source only, so the offset is zero for each entry; the loop
        // above is the mirror case.
        int out[2] = {-99, -99};
        dlg.m_BarS.GetPriceModes(out);
        EXPECT_EQ(modes[i].value, out[0]) << i;
        EXPECT_EQ(0, out[1]);
    }
    // A double click without a current row changes nothing; one from the stock grid is not handed over.
    dlg.m_Panel.SetDlgItemText(1073, "777");
    // An answer of -1 means that nothing was handed over. The 777 put into the quantity shows that
    // the order panel was not touched.
    EXPECT_EQ(-1, dlg.SendMessage(WM_ETF_GRID_DBLCLK, (WPARAM)&dlg.m_EntrustGrid, 0));
    EXPECT_EQ(-1, dlg.SendMessage(WM_ETF_GRID_DBLCLK, (WPARAM)&dlg.m_SGrid, 0));
    EXPECT_STREQ("777", Text(dlg.m_Panel, 1073).GetString());
    // Enter and Esc are kept by the query window.
    PostKey(dlg.m_SGrid.m_hWnd, VK_ESCAPE);
    PostKey(dlg.m_SGrid.m_hWnd, VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_TRUE(IsVisible(dlg.m_hWnd));
    dlg.DestroyWindow();

    // The view makes the window and keeps it at its own size.
    CTradeQueryView* view = new CTradeQueryView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, "query", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), &host, 7002));
    ASSERT_TRUE(view->m_dlg.m_hWnd);
    EXPECT_TRUE(IsVisible(view->m_dlg.m_hWnd));
    view->SetWindowPos(nullptr, 0, 0, 900, 420, SWP_NOZORDER | SWP_NOMOVE);
    CRect rc;
    view->m_dlg.GetClientRect(&rc);
    // The inner window's client area is the whole size of the view, with no border or caption
    // taken off.
    EXPECT_EQ(CSize(900, 420), rc.Size());
    // The panel's left edge is 900 + 4 - 244 = 660, so it moves with the right side as the view
    // grows.
    EXPECT_EQ(CPoint(900 + 4 - 244, 25), ChildRect(view->m_dlg.m_Tab, view->m_dlg.m_Panel).TopLeft());
    view->DestroyWindow();
}

// ---- against the peer through the data facade --------------------------------------------------------------
namespace {
struct FillRow {
    const char *code, *quantity, *orderPrice, *average;
};
// The order price and the average price differ on purpose, so the test can tell which of them
// reached the order panel.
const FillRow g_fill = {"600000", "300", "10.5", "10.49"};
// Called by the grid for each cell it needs. lParam is the address of the grid's own map from
// title to column, so the row follows the columns if they are moved. Rows other than 0 are
// declined, and a column without a value here is answered with an empty text.
BOOL CALLBACK FillDisplay(LMGGRID_DISPINFO* di, LPARAM lParam) {
    const std::map<CString, int>& cols = *reinterpret_cast<const std::map<CString, int>*>(lParam);
    if (di->item.nRow != 0) return FALSE;
    const char* text = "";
    for (const auto& c : cols)
        if (c.second == di->item.nCol) {
            if (c.first == "代码") text = g_fill.code;
            if (c.first == "成交数量") text = g_fill.quantity;
            if (c.first == "委托价格") text = g_fill.orderPrice;
            if (c.first == "成交均价") text = g_fill.average;
        }
    di->item.varValue = COleVariant(text);
    return TRUE;
}
}  // namespace

// Fixture for the panels with data behind them: the peer answers, the hub and the data thread
// carry the answers, and login_ receives the login's. The host plays the main window, as in
// EtfPanelsTest.
class EtfPanelsPeerTest : public KrEnginePeerTest {
protected:
    EtfPanelsPeerTest() : KrEnginePeerTest(KRZIVERAV_STOCK), login_(1038) {}
    PanelHost host;
    void SetUp() override {
        KrEnginePeerTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before anything is built on it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(CMsgHub::GetInstance()->Start(2));
        ASSERT_TRUE(login_.Create());
        CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(LmWinThemeManager));
        ASSERT_TRUE(host.CreateHost(900, 520));
        SetMainWnd(host.m_hWnd);
    }
    // Also runs after a SetUp that stopped half way, hence the checks on the window handles. The
    // data thread is stopped before the hub.
    void TearDown() override {
        SetMainWnd(nullptr);
        if (host.m_hWnd) host.DestroyWindow();
        CLMGVisualManager::SetDefaultManager(nullptr);
        CDataUIThread::GetInstance()->Stop();
        CMsgHub::GetInstance()->Stop();
        if (login_.m_hWnd) login_.DestroyWindow();
        KrEnginePeerTest::TearDown();
    }
    // The data thread started, the stock account logged in, the ETF list and the code list in.
    void Ready() {
        // The connection must be up and the login done before the lists are asked for, so the
        // steps below cannot change places. Each of them waits for its own result, because the
        // answers come from other threads.
        const int market = KrCreatePeerMarketServer(peer_.Port(KR_PEER_MARKET), KRRADORIVU_STOCK);
        ASSERT_GT(market, 0);
        ASSERT_TRUE(PumpUntil([&] { int s = 0; return KR_RADorivuGetServerState(market, s) == 1; }, 20000));
        CDataUIThread* data = CDataUIThread::GetInstance();
        ASSERT_EQ(1, data->Start());
        ASSERT_TRUE(LoginThroughPipe(login_.m_hWnd, 1038, "10000001", login_.heads));
        ASSERT_TRUE(PumpUntil([&] { return data->IsReady(); }, 5000));
        std::vector<CKRDCM_struStockMarketCode> etfs;
        // The first calls may find the list still empty, so the call is repeated until it holds
        // Shanghai ETFs.
        ASSERT_TRUE(PumpUntil([&] { return ModuleData::GetEtfBasicInf(etfs, 1) > 0; }, 20000)) << "the ETF list";
        ASSERT_TRUE(PumpUntil([&] { return ModuleData::GetCodeMarket("600000") == 1; }, 20000)) << "the code list";
    }
    void Flush() {
        for (int round = 0; round < 2; ++round) {
            const int before = host.flushes;
            host.PostMessage(WM_APP + 1, 0, 0);
            ASSERT_TRUE(PumpUntil([&] { return host.flushes > before; }, 3000));
        }
    }
    static CString Text(CWnd& panel, UINT id) { return TextOf(::GetDlgItem(panel.m_hWnd, int(id))); }
    // The module's registry root of this test (an application with a registry key of its own).
    static constexpr const char* kRegistryRoot = "Software\\KR_ETF_PANEL_TEST";
    // The result is ignored, since having no key to delete is the normal case on a first run.
    static void DeleteQuickKey() { ::RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryRoot); }
    static bool QuickKeyExists() {
        HKEY h = nullptr;
        // Opening for reading never makes a key, so the check cannot create what it looks for.
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KR_ETF_PANEL_TEST\\ETFComETFList-0", 0, KEY_READ, &h) !=
            ERROR_SUCCESS)
            return false;
        ::RegCloseKey(h);
        return true;
    }

    // Both are parts of one test, so that the connection, the login and the lists are set up once
    // for the two of them.
    void SelectionPanel();
    void SinglePanelWithACode();
    KrAnswerSink login_;
};

void EtfPanelsPeerTest::SelectionPanel() {
    // The stored quick list first: none stored, then fourteen, then three.
    DeleteQuickKey();
    // Stands for the module's application while this function runs; its registry key keeps the
    // stored list in the test's own branch, away from a user's settings.
    CWinApp app("EtfPanelTest");
    app.SetRegistryKey("KR_ETF_PANEL_TEST");
    QuickEtfList().RemoveAll();
    EXPECT_FALSE(LoadQuickEtfList());
    EXPECT_FALSE(QuickKeyExists()) << "a load never makes the key";
    CSelectEtfKindDlg sel(&host);
    ASSERT_TRUE(sel.Create(CSelectEtfKindDlg::IDD, &host));
    sel.SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    // With nothing stored, creating the panel fills the shared list with blanks, and the links
    // show empty texts.
    EXPECT_EQ(16, QuickEtfList().GetSize()) << "sixteen blank entries";
    for (const CString& t : sel.m_quickTexts) EXPECT_STREQ("", t.GetString());

    // The picker: Shenzhen's ETFs then Shanghai's, each group as the data layer lists it; 50ETF chosen.
    std::vector<CKRDCM_struStockMarketCode> sz, sh;
    ModuleData::GetEtfBasicInf(sz, 0);
    ModuleData::GetEtfBasicInf(sh, 1);
    // Shenzhen's items come first, so Shanghai's first item has the index sz.size().
    ASSERT_EQ(int(sz.size() + sh.size()), sel.m_combo.GetCount());
    EXPECT_EQ(int(sz.size()), sel.m_combo.GetDropList().GetGroupItemCount(0));
    EXPECT_EQ(int(sh.size()), sel.m_combo.GetDropList().GetGroupItemCount(1));
    CString item;
    if (!sz.empty()) {
        sel.m_combo.GetLBText(0, item);
        // The gap between code and name differs by market, four spaces for Shenzhen and two for
        // Shanghai, and the exact search for 510050 below depends on it.
        EXPECT_EQ(std::string(sz[0].szCode) + "    " + sz[0].szName, std::string(item));
    }
    sel.m_combo.GetLBText(int(sz.size()), item);
    EXPECT_EQ(std::string(sh[0].szCode) + "  " + sh[0].szName, std::string(item));
    const int fifty = sel.m_combo.FindStringExact(-1, "510050  50ETF");
    ASSERT_GE(fifty, 0);
    EXPECT_EQ(fifty, sel.m_combo.GetCurSel());
    EXPECT_EQ(1, sel.GetUnitCount());

    // Units: the edit's rule and the links; each change tells the main window.
    host.got.clear();
    const struct {
        const char* typed;
        const char* shown;
    } units[] = {{"150", "15"}, {"0", "1"}, {"99", "99"}, {"", "1"}};
    // At most two digits stay, so 150 becomes 15. A zero or an empty edit becomes 1, because a
    // basket order needs at least one unit.
    for (const auto& u : units) {
        sel.SetDlgItemText(1055, u.typed);
        EXPECT_STREQ(u.shown, Text(sel, 1055).GetString()) << u.typed;
    }
    // The four typed texts alone could not make six messages: where the panel corrects the text,
    // the edit changes once more and tells the main window again.
    EXPECT_GE(host.Of(WM_ETF_TRADE_PARAM).size(), 6u);
    EXPECT_TRUE(host.Has(WM_ETF_TRADE_PARAM, 6, 1));
    Notify(sel, 1062, NM_CLICK);
    EXPECT_EQ(10, sel.GetUnitCount());
    Notify(sel, 1060, NM_CLICK);
    EXPECT_EQ(4, sel.GetUnitCount());

    // The basket buttons.
    ClickButton(sel.GetDlgItem(1005)->m_hWnd);
    ClickButton(sel.GetDlgItem(1018)->m_hWnd);
    EXPECT_TRUE(host.Has(WM_ETF_ORDER, 0, 0));
    EXPECT_TRUE(host.Has(WM_ETF_ORDER, 2, 0));

    // A typed code no item holds: told, removed, nothing chosen; five digits choose nothing either. Each
    // edit that chooses nothing clears the main window's ETF (WM_ETF_PICKED 1, 0).
    host.got.clear();
    CEdit& edit = sel.m_combo.GetEditBox();
    AnswerMessageBox("提示", IDOK);
    edit.SetSel(0, -1);
    TypeText(edit.m_hWnd, "999999");
    ASSERT_TRUE(PumpUntil([&] { return !ModalLog().empty(); }, 5000));
    EXPECT_EQ("该代码不存在", ModalLog().back().text);
    // The wrong code may be removed only after the box has closed, so the empty edit is waited
    // for.
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit.m_hWnd).IsEmpty(); }, 3000));
    EXPECT_EQ(-1, sel.m_combo.GetCurSel());
    EXPECT_TRUE(sel.m_strPendingCode.IsEmpty());
    ASSERT_NO_FATAL_FAILURE(Flush());
    // In WM_ETF_PICKED a wParam of 0 means that an ETF was chosen and 1 that the choice was
    // cleared.
    EXPECT_FALSE(host.Has(WM_ETF_PICKED, 0, 0));
    EXPECT_TRUE(host.Has(WM_ETF_PICKED, 1, 0));
    host.got.clear();
    TypeText(edit.m_hWnd, "51005");
    ASSERT_TRUE(PumpUntil([&] { return TextOf(edit.m_hWnd) == "51005"; }, 3000));
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_FALSE(host.Has(WM_ETF_PICKED, 0, 0));
    EXPECT_TRUE(host.Has(WM_ETF_PICKED, 1, 0));
    EXPECT_STREQ("51005", TextOf(edit.m_hWnd).GetString());
    // The sixth digit finds 510050 and tells the parent.
    TypeText(edit.m_hWnd, "0");
    ASSERT_TRUE(PumpUntil([&] { return host.Has(WM_ETF_PICKED, 0, 0); }, 3000));
    EXPECT_EQ(fifty, sel.m_combo.GetCurSel());
    // The pending code ends in a space, as the entries of the quick list do.
    EXPECT_STREQ("510050 ", sel.m_strPendingCode.GetString());
    EXPECT_TRUE(IsEnabled(sel.GetDlgItem(1068)->m_hWnd));
    EXPECT_EQ(1u, ModalLog().size());

    // A choice in the drop list tells the parent.
    host.got.clear();
    // Item 0 is selected while 510050 is still pending from the typing above. The handler prefers
    // the pending code, moves the selection back to its item and then empties it.
    sel.m_combo.SetCurSel(0);
    sel.SendMessage(WM_COMMAND, MAKEWPARAM(1054, CBN_SELCHANGE), (LPARAM)sel.m_combo.m_hWnd);
    ASSERT_TRUE(PumpUntil([&] { return host.Has(WM_ETF_PICKED, 0, 0); }, 3000));
    EXPECT_TRUE(sel.m_strPendingCode.IsEmpty());
    EXPECT_EQ(fifty, sel.m_combo.GetCurSel()) << "the pending code's item is the one chosen";

    // Quick links from a stored list of fourteen (the first twelve shown), then of three.
    QuickEtfList().RemoveAll();
    // Makes the codes 510000 to 510013, each with the trailing space of a stored entry. The
    // twelfth and last link shown is then 510011.
    for (int i = 0; i < 14; ++i) {
        CString e;
        e.Format("5100%02d ", i);
        QuickEtfList().Add(e);
    }
    ASSERT_TRUE(SaveQuickEtfList());
    EXPECT_TRUE(QuickKeyExists());
    // Emptied between saving and loading, so the fourteen entries can only have come from the
    // registry.
    QuickEtfList().RemoveAll();
    ASSERT_TRUE(LoadQuickEtfList());
    ASSERT_EQ(14, QuickEtfList().GetSize());
    sel.RefreshQuickLinks();
    // Showing twelve links must not shorten the stored list to twelve.
    EXPECT_EQ(14, QuickEtfList().GetSize());
    EXPECT_STREQ("<a>510000</a>", sel.m_quickTexts[0].GetString());
    EXPECT_STREQ("<a>510011</a>", sel.m_quickTexts[11].GetString());
    QuickEtfList().RemoveAll();
    // 999999 is no ETF of the peer, yet it still gets its link; whether a code is known is decided
    // only when the link is clicked.
    for (const char* c : {"510050 ", "999999 ", "159919 "}) QuickEtfList().Add(c);
    sel.RefreshQuickLinks();
    EXPECT_STREQ("<a>999999</a>", sel.m_quickTexts[1].GetString());
    for (int i = 3; i < 12; ++i) {
        EXPECT_STREQ("", sel.m_quickTexts[i].GetString()) << i;
        EXPECT_FALSE(IsVisible(sel.m_quickLinks[i].m_hWnd)) << i;
    }
    EXPECT_TRUE(IsVisible(sel.m_quickLinks[2].m_hWnd));
    EXPECT_NE(-1, TextOf(sel.GetDlgItem(1043)->m_hWnd).Find("510050"));
    // A listed code chooses its ETF; an unlisted one disables the list link and posts nothing.
    host.got.clear();
    Notify(sel, 1064, NM_CLICK);
    EXPECT_FALSE(IsEnabled(sel.GetDlgItem(1068)->m_hWnd));
    // The pick would reach the host as a message, so its absence counts only after Flush.
    ASSERT_NO_FATAL_FAILURE(Flush());
    EXPECT_TRUE(host.Of(WM_ETF_PICKED).empty());
    Notify(sel, 1043, NM_CLICK);
    ASSERT_TRUE(PumpUntil([&] { return host.Has(WM_ETF_PICKED, 0, 0); }, 3000));
    EXPECT_TRUE(IsEnabled(sel.GetDlgItem(1068)->m_hWnd));
    EXPECT_EQ(fifty, sel.m_combo.GetCurSel());
    // Painted at once, so that the screenshot does not catch links that still wait for their
    // repaint.
    sel.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(SaveScreenshot(sel.m_hWnd, ShotFile("etf_select_panel.png").c_str()));

    // "设置" runs the settings dialog with the module's resources current, then shows the list it left.
    static bool s_resourcesWereOurs;
    s_resourcesWereOurs = false;
    CSelectEtfKindDlg::s_pfnSettingDialog = [](CWnd*) {
        s_resourcesWereOurs = AfxGetResourceHandle() == ResourceModule();
        QuickEtfList().RemoveAll();
        QuickEtfList().Add("159919 ");
    };
    const HINSTANCE callers = AfxGetResourceHandle(), other = ::GetModuleHandleA("kernel32.dll");
    // Any handle other than the module's own would do here; it shows that the panel switches the
    // resources for the dialog and then puts the caller's back.
    AfxSetResourceHandle(other);  // the caller's resources are another module's
    Notify(sel, 1069, NM_CLICK);
    EXPECT_EQ(other, AfxGetResourceHandle()) << "the caller's resources again afterwards";
    AfxSetResourceHandle(callers);
    // The pointer is static and would outlive this panel, so it is cleared before another panel
    // can call it.
    CSelectEtfKindDlg::s_pfnSettingDialog = nullptr;
    EXPECT_TRUE(s_resourcesWereOurs);
    EXPECT_STREQ("<a>159919</a>", sel.m_quickTexts[0].GetString());
    EXPECT_STREQ("", sel.m_quickTexts[1].GetString());
    sel.DestroyWindow();
    // The registry branch and the shared list are both emptied, since the order panel part and
    // later tests run in the same process.
    DeleteQuickKey();
    QuickEtfList().RemoveAll();
}

void EtfPanelsPeerTest::SinglePanelWithACode() {
    CSinglePenDlg panel;
    ASSERT_TRUE(panel.Create(CSinglePenDlg::IDD, &host));
    panel.SetWindowPos(nullptr, 300, 5, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    host.got.clear();
    panel.SetDlgItemText(1074, "10");
    // The sixth digit starts the lookup inside this call, so the message to the main window and
    // the name can be read on the next lines without waiting.
    panel.SetDlgItemText(1086, "600000");
    const std::vector<Sent> shown = host.Of(WM_ETF_CODE_SHOWN);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("600000", shown[0].text);
    EXPECT_EQ(1, shown[0].lParam) << "the code list's market number";
    EXPECT_STREQ("浦发银行", Text(panel, 1087).GetString());
    // The account's figures once the positions are in (the peer holds 20,000 and funds 1,000,000).
    CDataUIThread::GetInstance()->ReqTradeData(3);
    // Positions and funds come in separately, so both are waited for. The comma drops the result
    // of ReadStockInfo and tests the funds it wrote into info, which starts afresh on each round.
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<CKRStockAnsFun0302> rows;
        StockInfo info;
        return ModuleData::GetHold(rows) > 0 && (CDataUIThread::GetInstance()->Trade().ReadStockInfo(
                                                     "600000", info.nMarket, info.nSellable, info.nHeld, info.dFunds),
                                                 info.dFunds > 0);
    }, 10000));
    panel.RefreshStockInfo();
    EXPECT_STREQ("20,000", Text(panel, 1088).GetString());
    EXPECT_STREQ("20,000", Text(panel, 1090).GetString());
    // The expected texts are built from the panel's own figures with the fraction cut off, so the
    // test does not depend on the exact amount the peer reports.
    const std::string funds = KrGroupThousands(std::to_string((long long)panel.m_info.dFunds));
    EXPECT_EQ(funds, std::string(Text(panel, 1092)));
    // The price typed above is 10, so funds of 1,000,000 would cover at most 100,000 shares before
    // any costs.
    EXPECT_EQ(KrGroupThousands(std::to_string(CanBuyQuantity(panel.m_info.dFunds, 10.0))), std::string(Text(panel, 1091)));
    EXPECT_FALSE(panel.m_info.bEtf);

    // No repaint while the refreshed figures stay the same.
    {
        std::vector<HWND> labels;
        for (UINT id : {1087u, 1091u, 1090u, 1088u, 1092u}) labels.push_back(panel.GetDlgItem(id)->m_hWnd);
        RepaintCounter counter(labels);
        ASSERT_TRUE(counter.Ok());
        for (int i = 0; i < 5; ++i) panel.ShowStockInfo();
        EXPECT_EQ(0, counter.Count());
        // The buyable quantity depends on the price. Doubling it changes that label, which also
        // proves that the counter would have noticed a repaint in the loop above.
        panel.SetDlgItemText(1074, "20");  // 可买 changes
        EXPECT_GE(counter.Count(), 1);
    }
    EXPECT_TRUE(SaveScreenshot(panel.m_hWnd, ShotFile("etf_single_panel.png").c_str()));

    // An unknown six-digit code: told, labels cleared, nothing sent.
    host.got.clear();
    AnswerMessageBox("信息提示", IDOK);
    // Returns only after the message box has been answered, so its text and the emptied labels can
    // be checked at once.
    panel.SetDlgItemText(1086, "999999");
    ASSERT_FALSE(ModalLog().empty());
    EXPECT_EQ("该代码不存在", ModalLog().back().text);
    EXPECT_STREQ("", Text(panel, 1087).GetString());
    EXPECT_STREQ("", Text(panel, 1088).GetString());
    EXPECT_TRUE(host.Of(WM_ETF_CODE_SHOWN).empty());
    panel.RefreshStockInfo();  // without a message
    panel.DestroyWindow();
}

// The order is fixed: Ready brings in the lists and the account that all three parts read. The
// traces name the part in which a failure happened.
TEST_F(EtfPanelsPeerTest, SelectionAndOrderPanelsThroughTheFacade) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    {
        SCOPED_TRACE("selection panel");
        ASSERT_NO_FATAL_FAILURE(SelectionPanel());
    }
    {
        SCOPED_TRACE("single order panel");
        ASSERT_NO_FATAL_FAILURE(SinglePanelWithACode());
    }
    {
        SCOPED_TRACE("a fill row handed over");
        CTradeQuerydlg dlg;
        ASSERT_TRUE(dlg.Create(CTradeQuerydlg::IDD, &host));
        dlg.SetWindowPos(nullptr, 0, 0, 880, 440, SWP_NOZORDER | SWP_SHOWWINDOW);
        CVirtualGridCtrl& fills = dlg.m_TransactionGrid;
        // The grid keeps the address of the map, which belongs to dlg, so both go together at the
        // end of the block.
        fills.EnableVirtualMode(&FillDisplay, (LPARAM)&dlg.m_TransactionColumns);
        fills.SetVirtualRows(1);
        EXPECT_EQ(-1, dlg.SendMessage(WM_ETF_GRID_DBLCLK, (WPARAM)&fills, 0)) << "no current row yet";
        // A column of -1 selects the row as a whole, and a current row is all that the hand-over
        // needs.
        fills.SetCurSel(CLMGGridItemID(0, -1));
        EXPECT_EQ(0, dlg.SendMessage(WM_ETF_GRID_DBLCLK, (WPARAM)&fills, 0));
        EXPECT_STREQ("600000", Text(dlg.m_Panel, 1086).GetString());
        EXPECT_STREQ("300", Text(dlg.m_Panel, 1073).GetString());
        EXPECT_STREQ("10.5", Text(dlg.m_Panel, 1074).GetString()) << "the order price, not the average";
        // The name was not in the row: it appears because writing the code into the order panel
        // starts the same lookup as typing it.
        EXPECT_STREQ("浦发银行", Text(dlg.m_Panel, 1087).GetString());
        dlg.DestroyWindow();
    }
}
