// The ETF desk's grids on a real display: cell texts, row lookup, the sort rules and row colours,
// the context menu and its two commands, the virtual grid's check cells, double click and hover
// timer, and the two-row header; screenshots of a grid with both scroll bars and of the two-row header.
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "EtfDeskTestHost.h"
#include "KrEtfGrids.h"
#include "KrEtfSkin.h"

namespace {

::testing::Environment* const g_gdip = ::testing::AddGlobalTestEnvironment(new EtfGdiplusEnvironment);

// The folder is created on each call and the result is ignored, so a folder that already exists
// does no harm. Returning a std::string keeps the path alive through the SaveScreenshot call that
// takes its c_str().
std::string Shot(const char* name) {
    const CString dir = etfdesk::ProgramFolder() + "\\screenshots";
    ::CreateDirectoryA(dir, nullptr);
    return std::string((LPCSTR)dir) + "\\" + name;
}

// Builds a string VARIANT that the caller owns. The COleVariant frees its own string on return, so
// VariantCopy must make a second one, and whoever receives it has to call VariantClear.
VARIANT Bstr(const char* gbk) {
    COleVariant v(gbk);
    VARIANT out;
    ::VariantInit(&out);
    ::VariantCopy(&out, &v);
    return out;
}

TEST(EtfVariantText, EveryType) {
    struct Case {
        VARIANT v;
        const char* text;
    };
    std::vector<Case> cases;
    // The type tag is set first, then the setter fills the union member that goes with it. The
    // VARIANT is stored by plain struct copy, and the text pointer is kept as it is, so pass
    // string literals.
    auto add = [&](VARTYPE vt, auto set, const char* text) {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = vt;
        set(v);
        cases.push_back({v, text});
    };
    add(VT_R8, [](VARIANT& v) { v.dblVal = 2.5; }, "2.500000");
    // Doubles are written with six decimals and keep their trailing zeros, so -0.0001 becomes
    // -0.000100.
    add(VT_R8, [](VARIANT& v) { v.dblVal = -0.0001; }, "-0.000100");
    add(VT_I8, [](VARIANT& v) { v.llVal = 5000000000LL; }, "5000000000");  // whole, not its low 32 bits
    add(VT_I8, [](VARIANT& v) { v.llVal = -7; }, "-7");
    add(VT_INT, [](VARIANT& v) { v.intVal = -42; }, "-42");
    // VT_UINT is formatted as a signed number: 4294967295 has all 32 bits set and reads as -1,
    // while 300 is the same either way.
    add(VT_UINT, [](VARIANT& v) { v.uintVal = 4294967295u; }, "-1");
    add(VT_UINT, [](VARIANT& v) { v.uintVal = 300; }, "300");
    add(VT_EMPTY, [](VARIANT&) {}, "");
    add(VT_NULL, [](VARIANT&) {}, "");
    // From here on the types hold real values yet give empty text. VT_I4 is as wide as VT_INT, but
    // only VT_INT is turned into digits, so grid values that a test reads back through
    // VariantToText must use VT_INT.
    add(VT_I4, [](VARIANT& v) { v.lVal = 12; }, "");
    add(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }, "");
    add(VT_R4, [](VARIANT& v) { v.fltVal = 1.5f; }, "");
    add(VT_UI4, [](VARIANT& v) { v.ulVal = 9; }, "");
    cases.push_back({Bstr("510050\xC9\xCF\xD6\xA4"), "510050\xC9\xCF\xD6\xA4"});  // 510050上证
    for (Case& c : cases) {
        EXPECT_STREQ(c.text, VariantToText(c.v).GetString()) << "vt " << c.v.vt;
        ::VariantClear(&c.v);
    }
}

// A virtual grid's records: a check flag and four values per row.
struct Record {
    // Shown as column 0. The grid does not change it on a click; the check test flips it in the
    // host's message handler.
    bool checked;
    std::string code;
    double price;
    int qty;
};

// Builds the window chain host, middle, grid, so the host is each grid's grandparent and receives
// its double clicks. The host is also registered as the main window, which is where the refresh
// command arrives. Tests keep their grids as locals, so those are gone before TearDown destroys
// the parents.
class EtfGridTest : public KrWindowTest {
public:
    CEtfTestHost host;
    CWnd middle;  // stands for the query window's tab control: the grids' parent
    std::vector<Record> records;
    // Display and the sort callback are plain functions with no captures, so they reach the
    // records through this pointer. It is valid only between SetUp and TearDown.
    static EtfGridTest* self;

    void SetUp() override {
        KrWindowTest::SetUp();
        self = this;
        ASSERT_TRUE(host.CreateHost("ETF grids", 900, 640));
        ASSERT_TRUE(middle.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    0, 0, 880, 600, host.m_hWnd, nullptr));
        etfdesk::SetMainWnd(host.m_hWnd);
    }
    void TearDown() override {
        etfdesk::SetMainWnd(nullptr);
        // The context menu test installs a clipboard hook and leaves its removal to this line.
        AfxSetClipboardHook(nullptr);
        middle.DestroyWindow();
        host.DestroyWindow();
        self = nullptr;
        KrWindowTest::TearDown();
    }

    // Supplies one cell of a virtual grid from the records. A row outside the records, or a call
    // with no running fixture, gets FALSE and leaves the item untouched.
    static BOOL CALLBACK Display(LMGGRID_DISPINFO* di, LPARAM) {
        if (!self || di->item.nRow < 0 || di->item.nRow >= (int)self->records.size()) return FALSE;
        const Record& r = self->records[(size_t)di->item.nRow];
        switch (di->item.nCol) {
            case 0: di->item.varValue = COleVariant(r.checked); break;
            case 1: di->item.varValue = COleVariant(r.code.c_str()); break;
            case 2: di->item.varValue = COleVariant(r.price); break;
            // The quantity goes out as VT_UI4, a type for which VariantToText gives empty text, so
            // Codes cannot read this column.
            default: di->item.varValue = COleVariant((UINT)r.qty, VT_UI4); break;
        }
        return TRUE;
    }

    // Columns 选择, 代码, 价格, 数量 over the records (check column 0).
    void MakeVirtual(CVirtualGridCtrl& g, int rows, CRect rc = CRect(10, 10, 610, 260)) {
        // The records are filled before the grid learns its row count, so a request for any row
        // finds data. Row 5, for example, becomes code 510005, price 2.25 and quantity 600.
        records.clear();
        for (int i = 0; i < rows; ++i) {
            char code[16];
            snprintf(code, sizeof code, "5100%02d", i);
            records.push_back(Record{false, code, 1.0 + i / 4.0, (i + 1) * 100});
        }
        g.m_nCheckCol = 0;
        ASSERT_TRUE(g.Create(WS_VISIBLE | WS_BORDER, rc, &middle, 3001));
        g.InsertColumn(0, "\xD1\xA1\xD4\xF1", 40);   // 选择
        g.InsertColumn(1, "\xB4\xFA\xC2\xEB", 120);  // 代码
        g.InsertColumn(2, "\xBC\xDB\xB8\xF1", 120);  // 价格
        g.InsertColumn(3, "\xCA\xFD\xC1\xBF", 120);  // 数量
        g.EnableVirtualMode(&Display, 0);
        g.SetVirtualRows(rows);
    }

    // An ordinary grid of codes with mixed starting colours.
    void MakeOrdinary(CKR_CLMGGridCtrl& g, const std::vector<const char*>& codes) {
        ASSERT_TRUE(g.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 610, 300), &middle, 3002));
        g.InsertColumn(0, "\xB4\xFA\xC2\xEB", 120);
        g.InsertColumn(1, "\xCA\xFD\xC1\xBF", 100);
        int i = 0;
        for (const char* c : codes) {
            CLMGGridRow* r = g.CreateRow(2);
            r->GetItem(0)->SetValue(COleVariant(c), FALSE);
            // Quantities fall from 100 by one per row, as VT_INT so that they have a text form.
            r->GetItem(1)->SetValue(COleVariant(100 - i, VT_INT), FALSE);
            // Rows 0, 3, 6 and so on start red and the others nearly black. This pattern of three
            // cannot pass for the alternating row colours, so the sort test proves that sorting
            // repaints the rows.
            for (int col = 0; col < 2; ++col) r->GetItem(col)->SetBackgroundColor(i % 3 ? RGB(1, 2, 3) : RGB(200, 0, 0), FALSE);
            g.AddRow(r, FALSE);
            ++i;
        }
        g.AdjustLayout();
    }

    // Reads one column from top to bottom in the grid's current order. For a virtual grid the
    // values come from the records, so a change of their order shows here at once.
    static std::vector<std::string> Codes(CLMGGridCtrl& g, int col = 0) {
        std::vector<std::string> out;
        for (int i = 0; i < g.GetTotalRowCount(); ++i) out.push_back((LPCSTR)VariantToText(g.GetRow(i)->GetItem(col)->GetValue()));
        return out;
    }
    // The horizontal middle keeps the click away from the column borders, and four pixels above
    // the bottom edge lies within the header.
    static CPoint HeaderPoint(CLMGGridCtrl& g, int col) {
        CRect r;
        g.GetColumnRect(col, r);
        return CPoint((r.left + r.right) / 2, r.bottom - 4);
    }
    // Takes the horizontal extent from the column and the vertical one from the row, giving the
    // cell's centre in client coordinates.
    static CPoint CellPoint(CLMGGridCtrl& g, int row, int col) {
        CRect c;
        g.GetColumnRect(col, c);
        CRect r = g.GetRowRect(row);
        return CPoint((c.left + c.right) / 2, (r.top + r.bottom) / 2);
    }
    // Sends rather than posts, so the grid has handled the click by the time this returns. An up
    // of 0 leaves out the release, as the double click test does.
    static void Press(CWnd& w, UINT down, UINT up, CPoint p) {
        w.SendMessage(down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(p.x, p.y));
        if (up) w.SendMessage(up, 0, MAKELPARAM(p.x, p.y));
    }
};
EtfGridTest* EtfGridTest::self = nullptr;

TEST_F(EtfGridTest, FindRowByText) {
    CKR_CLMGGridCtrl g;
    // The two spellings of abc in rows 2 and 3 show that matching respects case.
    MakeOrdinary(g, {"510050", "510300", "abc", "ABC", "510050"});
    CLMGGridRow* r = g.CreateRow(2);
    r->GetItem(0)->SetValue(COleVariant(159919, VT_INT), FALSE);  // a number never matches a text
    g.AddRow(r, FALSE);
    struct Case {
        const char* text;
        int column;
        bool found;
        int row;
    } cases[] = {
        {"510050", 0, true, 0},  // the first of two
        {"510300", 0, true, 1},  {"ABC", 0, true, 3},  {"abc", 0, true, 2},
        {"510051", 0, false, -1}, {"159919", 0, false, -1},
        {"510050", 2, false, -1},  // past the columns
        {"510050", -1, false, -1}, {"100", 1, false, -1},  // integers are not texts
    };
    for (const Case& c : cases) {
        // Starts at -1, the value expected after a failed lookup, so a miss must not leave some
        // other row behind.
        int row = -1;
        EXPECT_EQ(c.found, FindRowByText(&g, c.text, c.column, row)) << c.text << " col " << c.column;
        EXPECT_EQ(c.row, row) << c.text;
    }
    int row = -1;
    EXPECT_FALSE(FindRowByText(nullptr, "510050", 0, row));
}

// Clicks an unsortable header first, which must leave order, sort column and selection alone, then
// a sortable one, which must change the order, drop the selection and recolour every row.
TEST_F(EtfGridTest, SortRulesAndRowColours) {
    CKR_CLMGGridCtrl g;
    MakeOrdinary(g, {"510300", "159919", "510050", "588000", "159901"});
    g.EnableHeader(TRUE, LMGGRID_HEADER_SHOW | LMGGRID_HEADER_SORT);
    g.AddUnsortableColumn(1);
    g.SetCurSel(CLMGGridItemID(2, 1));
    EXPECT_EQ(-1, g.GetCurSelItemID().m_nColumn);  // any request selects the whole row
    EXPECT_EQ(2, g.GetCurSelIndex());

    const std::vector<std::string> before = Codes(g);
    Press(g, WM_LBUTTONDOWN, WM_LBUTTONUP, HeaderPoint(g, 1));
    EXPECT_EQ(before, Codes(g));  // an unsortable column leaves the order
    EXPECT_EQ(-1, g.GetSortColumn());
    EXPECT_EQ(2, g.GetCurSelIndex());

    Press(g, WM_LBUTTONDOWN, WM_LBUTTONUP, HeaderPoint(g, 0));
    // The first click sorts ascending, so 510300 moves from row 0 to row 3.
    EXPECT_EQ((std::vector<std::string>{"159901", "159919", "510050", "510300", "588000"}), Codes(g));
    EXPECT_EQ(-1, g.GetCurSelIndex());  // the selection is cleared
    // Colours follow the new position and not the row's content: positions 0, 2 and 4 take the
    // even colour, and both cells of a row match.
    for (int i = 0; i < g.GetRowCount(); ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(i % 2 ? ETF_ROW_ODD : ETF_ROW_EVEN, g.GetRow(i)->GetItem(c)->GetBackgroundColor()) << i << "," << c;
}

// A virtual grid holds no order of its own. A header click moves the selection to row 0 and leaves
// any reordering to the callback, which has to rearrange the records.
TEST_F(EtfGridTest, VirtualSortMovesSelectionAndCallsBack) {
    CVirtualGridCtrl g;
    MakeVirtual(g, 6);
    g.EnableHeader(TRUE, LMGGRID_HEADER_SHOW | LMGGRID_HEADER_SORT);
    g.SetCurSel(CLMGGridItemID(3, 2));
    const std::vector<std::string> before = Codes(g, 1);
    Press(g, WM_LBUTTONDOWN, WM_LBUTTONUP, HeaderPoint(g, 1));
    EXPECT_EQ(0, g.GetCurSelIndex());  // without a callback only the selection moves
    EXPECT_EQ(before, Codes(g, 1));
    // Makes sure the comparison above was between real codes and not two lists of empty texts.
    EXPECT_EQ("510000", before.front());
    EXPECT_EQ(6, g.GetTotalRowCount());

    // Static because the callback cannot capture. The counter is reset below so that a repeated
    // run in the same process starts from zero.
    static int calls;
    static int lastColumn, lastAscending;
    static CVirtualGridCtrl* lastGrid;
    calls = 0;
    g.SetSortCallback([](int col, int asc, CVirtualGridCtrl* grid) {
        ++calls;
        lastColumn = col;
        lastAscending = asc;
        lastGrid = grid;
        // Reversal stands in for a real sort. Row 5 becomes row 0, so the first code read
        // afterwards must be 510005.
        std::reverse(self->records.begin(), self->records.end());
    });
    // The earlier click left the selection on row 0, so it is moved away to make the next jump to
    // 0 visible.
    g.SetCurSel(CLMGGridItemID(4, -1));
    Press(g, WM_LBUTTONDOWN, WM_LBUTTONUP, HeaderPoint(g, 2));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(2, lastColumn);
    EXPECT_EQ(1, lastAscending);
    EXPECT_EQ(&g, lastGrid);
    EXPECT_EQ(0, g.GetCurSelIndex());
    EXPECT_EQ("510005", Codes(g, 1).front());
}

TEST_F(EtfGridTest, ContextMenuCopyAndRefresh) {
    CVirtualGridCtrl g;
    MakeVirtual(g, 2);
    // A ticked box and a price with three decimals make the copied text show that the check column
    // is left out and how prices are written.
    records[1].checked = true;
    records[1].price = 3.125;

    // Record whether 复制 was greyed when the menu was asked for, then let the kit answer.
    static AFX_MODAL_ANSWERER kit;
    static std::vector<bool> greyed;
    greyed.clear();
    // The previous answerer is returned and kept in kit, and each request is passed on to it, so
    // AnswerMenu still decides the choice. The grey state is read before that, while the menu is
    // still open. The test puts kit back at its end.
    kit = AfxSetModalAnswerer([](const AFX_MODAL_REQUEST* req, INT_PTR* result) -> BOOL {
        if (req->nKind == AFX_MODAL_MENU)
            greyed.push_back((::GetMenuState(req->hMenu, ID_ETF_GRID_COPY, MF_BYCOMMAND) & MF_GRAYED) != 0);
        return kit ? kit(req, result) : FALSE;
    });
    static std::string clip;
    static int clips;
    clip.clear();
    clips = 0;
    AfxSetClipboardHook([](LPCSTR text) -> BOOL {
        clip = text;
        ++clips;
        return TRUE;
    });
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
    auto rightClickAt = [&](CPoint client) {
        CPoint s = client;
        g.ClientToScreen(&s);
        g.SendMessage(WM_CONTEXTMENU, (WPARAM)g.m_hWnd, MAKELPARAM(s.x, s.y));
    };

    // Outside the grid: no menu at all.
    CRect wr;
    g.GetWindowRect(&wr);
    g.SendMessage(WM_CONTEXTMENU, (WPARAM)g.m_hWnd, MAKELPARAM(wr.right + 5, wr.top + 5));
    EXPECT_TRUE(greyed.empty());
    // Empty space below the rows: 复制 greyed; 刷新 reaches the main window with the grid.
    AnswerMenu(ID_ETF_GRID_REFRESH);
    rightClickAt(CPoint(100, g.GetRowRect(1).bottom + 30));
    // The refresh may arrive after the right click has returned, so the test pumps messages for up
    // to three seconds.
    ASSERT_TRUE(PumpUntil([&] { return host.Count(WM_ETF_GRID_REFRESH) == 1; }, 3000));
    ASSERT_EQ(1u, greyed.size());
    EXPECT_TRUE(greyed[0]);
    EXPECT_EQ((WPARAM)&g, host.got.back().wParam);
    EXPECT_EQ(0, host.got.back().lParam);
    // Over a row: 复制 enabled, and the copy reaches the clipboard without the check column.
    AnswerMenu(ID_ETF_GRID_COPY);
    rightClickAt(CellPoint(g, 1, 2));
    ASSERT_TRUE(PumpUntil([&] { return clips == 1; }, 3000));
    ASSERT_EQ(2u, greyed.size());
    EXPECT_FALSE(greyed[1]);
    // Although row 1 was clicked, the header and both rows are copied. Each cell ends in a tab,
    // the last one included, and an empty line closes the text. Numbers are not written as in
    // VariantToText: 1.0 becomes 1 instead of 1.000000, and the VT_UI4 quantities do appear.
    EXPECT_EQ("\xB4\xFA\xC2\xEB\t\xBC\xDB\xB8\xF1\t\xCA\xFD\xC1\xBF\t\n"
              "510000\t1\t100\t\n"
              "510001\t3.125\t200\t\n"
              "\n",
              clip);
    AfxSetModalAnswerer(kit);
}

TEST_F(EtfGridTest, CheckClickDoubleClickAndHoverTimer) {
    CVirtualGridCtrl g;
    // The columns need 40 + 3 * 120 = 400 pixels and the grid is 290 wide, while 40 rows do not
    // fit its height of 190.
    MakeVirtual(g, 40, CRect(10, 10, 300, 200));  // both bars
    // The 1 comes back as lParam of the notification, and the row arrives as wParam.
    g.SetCheckNotify(host.m_hWnd, WM_ETF_CHECK_CLICK, 1);
    // The grid only reports the click; the owner of the records flips the flag. A second
    // notification for one click would flip it back, which is why the count is checked too.
    host.onMessage = [&](UINT msg, WPARAM w, LPARAM) {
        if (msg == WM_ETF_CHECK_CLICK && w < records.size()) records[w].checked = !records[w].checked;
    };
    Press(g, WM_LBUTTONDOWN, WM_LBUTTONUP, CellPoint(g, 2, 0));
    ASSERT_EQ(1, host.Count(WM_ETF_CHECK_CLICK));  // one click, one toggle
    EXPECT_EQ(2u, host.got.back().wParam);
    EXPECT_EQ(1, host.got.back().lParam);
    EXPECT_TRUE(records[2].checked);
    EXPECT_EQ(2, g.GetCurSelIndex());
    CVirtualCheckItem item;
    item.SetFlags(7);
    EXPECT_EQ(32u, item.GetFlags());  // its flags are 32 alone
    Press(g, WM_LBUTTONDOWN, WM_LBUTTONUP, CellPoint(g, 3, 1));  // not a check cell
    EXPECT_EQ(1, host.Count(WM_ETF_CHECK_CLICK));

    Press(g, WM_LBUTTONDBLCLK, 0, CellPoint(g, 3, 1));
    ASSERT_EQ(1, host.Count(WM_ETF_GRID_DBLCLK));  // to the grid's grandparent
    EXPECT_EQ((WPARAM)&g, host.got.back().wParam);

    // The hover timer: two mouse moves per tick to the bars and nothing else once settled.
    ::SetForegroundWindow(host.m_hWnd);
    ::SetFocus(g.m_hWnd);
    // One tick runs before counting starts, and the queue is then drained of posted and paint
    // messages. Otherwise traffic from the focus change and the first hover would be counted as
    // the timer's own.
    g.SendMessage(WM_TIMER, CVirtualGridCtrl::kHoverTimer, 0);
    PumpUntil([] {
        MSG m;
        return !::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT);
    }, 2000);
    static std::map<HWND, std::map<UINT, int>> seen;
    seen.clear();
    // This hook sees messages sent to windows of this thread, nested sends included, before their
    // window procedures run. It does not see posted ones. Without captures, it has to count into
    // the static map.
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code >= 0) {
            const CWPSTRUCT* c = (const CWPSTRUCT*)l;
            ++seen[c->hwnd][c->message];
        }
        return ::CallNextHookEx(nullptr, code, w, l);
    }, nullptr, ::GetCurrentThreadId());
    ASSERT_TRUE(hook);
    for (int i = 0; i < 3; ++i) g.SendMessage(WM_TIMER, CVirtualGridCtrl::kHoverTimer, 0);
    ::UnhookWindowsHookEx(hook);
    HWND vert = g.GetScrollBarCtrl(SB_VERT)->m_hWnd, horz = g.GetScrollBarCtrl(SB_HORZ)->m_hWnd;
    EXPECT_EQ(3, seen[vert][WM_MOUSEMOVE]);
    EXPECT_EQ(3, seen[horz][WM_MOUSEMOVE]);
    int others = 0;
    for (const auto& w : seen) {
        // The bars read their scroll state to hit-test the point; reading changes nothing.
        const bool bar = w.first == vert || w.first == horz;
        for (const auto& m : w.second) {
            if (bar && (m.first == WM_MOUSEMOVE || m.first == SBM_GETSCROLLINFO)) continue;
            // The test's own three timer messages pass through the hook as well.
            if (w.first == g.m_hWnd && m.first == WM_TIMER) continue;
            others += m.second;
            // Names each unexpected message, since the total below only says how many there were.
            ADD_FAILURE() << "message 0x" << std::hex << m.first << (bar ? " to a bar" : " to another window");
        }
    }
    EXPECT_EQ(0, others);
    MSG m;
    // Covers what the hook cannot see: a tick must leave neither a posted message nor a pending
    // repaint behind.
    EXPECT_FALSE(::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT));
    EXPECT_TRUE(SaveScreenshot(g.m_hWnd, Shot("etfdesk-virtual-grid.png").c_str()));
}

TEST_F(EtfGridTest, TwoHeaderGrid) {
    CTwoHeaderGridCtrl g;
    ASSERT_TRUE(g.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 870, 260), &middle, 3003));
    g.SetColorTheme(EtfGridColors(), TRUE);
    g.EnableRowHeader(TRUE, (DWORD)-1, 30);
    g.EnableLineNumbers(TRUE);
    g.SetGroupHeaderHeight(20);
    // Twice the group height of 20: one row for the groups and one for the columns.
    EXPECT_EQ(40, g.GetHeaderHeight());
    // Without groups only the moved column row is drawn.
    for (int c = 0; c < 19; ++c) {
        CString t;
        t.Format("\xC1\xD0%d", c);  // 列n
        g.InsertColumn(c, t, 60);
    }
    // Taken before any group is set: the column row already starts at 20, below the space for the
    // groups.
    etfdesk::TwoHeaderLayout l = g.GetHeaderLayout();
    EXPECT_TRUE(l.groups.empty());
    EXPECT_EQ(20, l.rowTop);
    const char* captions[] = {"\xD1\xF9\xB1\xBE\xD0\xC5\xCF\xA2", "\xC2\xF2\xC8\xEB", "\xC2\xF4\xB3\xF6", "\xC6\xE4\xCB\xFC"};
    // The spans add up to the 19 columns and cover 0 to 8, 9 to 11, 12 to 14 and 15 to 18.
    const int spans[] = {9, 3, 3, 4};
    for (int k = 0; k < 4; ++k) g.m_HeaderGroups[k] = CTwoHeaderGridCtrl::HeaderGroup{captions[k], spans[k]};
    for (int i = 0; i < 12; ++i) {
        CLMGGridRow* r = g.CreateRow(19);
        // Each number tells its place in the screenshot: row 2, column 5 shows 205.
        for (int c = 0; c < 19; ++c) r->GetItem(c)->SetValue(COleVariant(i * 100 + c, VT_INT), FALSE);
        g.AddRow(r, FALSE);
    }
    g.AdjustLayout();
    // The earlier layout was a copy from before the groups existed, so it is fetched again.
    l = g.GetHeaderLayout();
    ASSERT_EQ(4u, l.groups.size());
    CRect c0, c8, c9;
    g.GetColumnRect(0, c0);
    g.GetColumnRect(8, c8);
    g.GetColumnRect(9, c9);
    // A group runs from the left edge of its first column to the right edge of its last, and the
    // next one starts where column 9 does.
    EXPECT_EQ(c0.left, l.groups[0].left);
    EXPECT_EQ(c8.right, l.groups[0].right);
    EXPECT_EQ(c9.left, l.groups[1].left);
    // One pixel more than the group height of 20.
    EXPECT_EQ(21, l.groups[0].bottom);
    EXPECT_TRUE(SaveScreenshot(g.m_hWnd, Shot("etfdesk-two-header.png").c_str()));
}

}  // namespace
