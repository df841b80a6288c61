// The grid on a real display: columns, typed items, check items, header sorting, virtual mode,
// frozen columns and saved layouts; a test subclass records the virtual calls.
#include "KrWindowTest.h"
#include "LumeGrid.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the overrides of CTestGrid saw, in call order; sorts pairs the column with its ascending
// flag.
struct GridLog {
    std::vector<int> headerClicks;
    std::vector<std::pair<int, BOOL>> sorts;
    int itemChanged = 0;
};

// Counts a click before the base class decides what to do with it, so a click that a read-only
// item ignores is still counted. The counter belongs to the test and must outlive the clicks.
class CCountingCheckItem : public CLMGGridCheckItem {
public:
    int* clicks;
    explicit CCountingCheckItem(int* c) : clicks(c) {}
    BOOL OnClickValue(UINT uiMsg, CPoint pt) override {
        ++*clicks;
        return CLMGGridCheckItem::OnClickValue(uiMsg, pt);
    }
};

// Records the text colour each cell was drawn with.
class CColourItem : public CLMGGridItem {
public:
    // Keyed by column id, so of all the rows drawn the last one's colour remains for each column.
    std::map<int, COLORREF>* colours;
    explicit CColourItem(std::map<int, COLORREF>* c) : colours(c) {}
    // The colour is read before the base class draws, while the DC still holds the one set for
    // this cell.
    void OnDrawValue(CDC* pDC, CRect rect) override {
        (*colours)[GetColumnId()] = pDC->GetTextColor();
        CLMGGridItem::OnDrawValue(pDC, rect);
    }
};

// The overrides that log also pass the call on to the base class, so the grid behaves as it would
// without them. The two flags are off by default and change nothing until a test sets them.
class CTestGrid : public CLMGGridCtrl {
public:
    GridLog log;
    struct HeaderPart {
        int column;
        CRect rect, clip;
    };
    std::vector<HeaderPart> headerParts;  // while logHeader: each header part drawn, with the clip it had
    bool logHeader = false;
    void DrawHeaderPart(CDC* pDC, const CRect& rect, int nColumn) override {
        if (logHeader) {
            // The clip is a state of the DC at this moment, so it has to be read here; after the
            // call it could no longer be matched to the part.
            CRect clip;
            pDC->GetClipBox(&clip);
            headerParts.push_back({nColumn, rect, clip});
        }
        CLMGGridCtrl::DrawHeaderPart(pDC, rect, nColumn);
    }
    std::map<int, COLORREF> colours;
    bool colourItems = false;
    CLMGGridItem* CreateItem(int nRow, int nColumn) override {
        // Only items made while the flag is set record their colours, so a test sets it before the
        // grid gets its rows.
        if (colourItems) return new CColourItem(&colours);
        return CLMGGridCtrl::CreateItem(nRow, nColumn);
    }
    void DoColumnHeaderClick(int nColumn) override {
        log.headerClicks.push_back(nColumn);
        CLMGGridCtrl::DoColumnHeaderClick(nColumn);
    }
    // Header clicks reach this override too, through the base class's click handling, so the log
    // holds both those sorts and the direct calls.
    void Sort(int nColumn, BOOL bAscending, BOOL bAdd) override {
        log.sorts.emplace_back(nColumn, bAscending);
        CLMGGridCtrl::Sort(nColumn, bAscending, bAdd);
    }
    void OnItemChanged(CLMGGridItem* pItem, int nRow, int nColumn) override {
        ++log.itemChanged;
        CLMGGridCtrl::OnItemChanged(pItem, nRow, nColumn);
    }
};

// Columns "列0", "列1", ... of one width.
void AddNumberedColumns(CLMGGridCtrl& g, int n, int width) {
    // Inserting at index c keeps the titles in step with the indexes only when the grid has no
    // columns yet.
    for (int c = 0; c < n; ++c) {
        CString t;
        t.Format("列%d", c);
        g.InsertColumn(c, t, width);
    }
}

// A visible popup window hosts the grid as its child. TearDown goes in the reverse order of SetUp:
// the grid, then its parent, then the base fixture.
class LumeGridCtrlTest : public KrWindowTest {
protected:
    CWnd host;
    CTestGrid grid;
    void SetUp() override {
        KrWindowTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "表格测试",
                                  WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 1100, 960, nullptr, nullptr));
        ASSERT_TRUE(grid.Create(WS_VISIBLE | WS_BORDER, CRect(), &host, 2343));  // laid out later
        grid.MoveWindow(10, 10, 640, 300);
    }
    void TearDown() override {
        grid.DestroyWindow();
        host.DestroyWindow();
        KrWindowTest::TearDown();
    }
    // Columns: 代码 (text), 名称 (text), 数量 (integer), 价格 (real).
    void AddColumns() {
        grid.InsertColumn(0, "代码", 80);
        grid.InsertColumn(1, "名称", 100);
        grid.InsertColumn(2, "数量", 60);
        grid.InsertColumn(3, "价格", 70);
        // The columns themselves have no type; the kinds named above come from the values that
        // AddRow stores.
        grid.SetColumnAlign(2, 1);
    }
    // Fills items 0 to 3, so the grid needs at least four columns. The quantity is a VARIANT so
    // that a test can pass an integer, a text or an empty value. Filling a row this way leaves
    // log.itemChanged at zero, which the counts in the editing and check item tests build on.
    void AddRow(const char* code, const char* name, const VARIANT& qty, double price) {
        CLMGGridRow* r = grid.CreateRow(grid.GetColumnCount());
        r->GetItem(0)->SetValue(COleVariant(code), FALSE);
        r->GetItem(1)->SetValue(COleVariant(name), FALSE);
        r->GetItem(2)->SetValue(qty, FALSE);
        r->GetItem(3)->SetValue(COleVariant(price), FALSE);
        grid.AddRow(r, FALSE);
    }
    // Reads the labels, not the values, in the present row order, so both sorting and the decimals
    // of a column show in the result. In virtual mode GetRowCount is 0 and the list comes out
    // empty.
    std::vector<std::string> Column(int c) {
        std::vector<std::string> v;
        for (int i = 0; i < grid.GetRowCount(); ++i) v.push_back((LPCSTR)grid.GetRow(i)->GetItem(c)->GetLabel());
        return v;
    }
    // Takes x from the column and y from the row, in client coordinates. Both must exist and be in
    // view, or a click there reaches something else.
    CPoint CellCentre(int row, int col) {
        CRect c;
        grid.GetColumnRect(col, c);
        CRect r = grid.GetRowRect(row);
        return CPoint((c.left + c.right) / 2, (r.top + r.bottom) / 2);
    }
    // SendMessage returns after the handler has run, so the effects of the click can be checked on
    // the next line.
    void ClickAt(CPoint p) { grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
};

TEST_F(LumeGridCtrlTest, ColumnsRowsItemsHitTestAndSelection) {
    AddColumns();
    EXPECT_EQ(4, grid.GetColumnCount());
    EXPECT_STREQ("名称", grid.GetColumnName(1).GetString());
    EXPECT_EQ(60, grid.GetColumnWidth(2));
    EXPECT_EQ(1, grid.GetColumnAlign(2));
    grid.InsertColumn(1, "市场", 40);  // in the middle: later columns move up one
    EXPECT_STREQ("名称", grid.GetColumnName(2).GetString());
    // The alignment given to index 2 has followed 数量 to index 3: column settings move along with
    // an insertion.
    EXPECT_EQ(1, grid.GetColumnAlign(3));
    CRect c0, c1;
    ASSERT_TRUE(grid.GetColumnRect(0, c0));
    ASSERT_TRUE(grid.GetColumnRect(1, c1));
    EXPECT_EQ(c0.right, c1.right - 40);  // the new column shows where it was inserted
    grid.SetColumnWidth(1, 55);
    EXPECT_EQ(55, grid.GetColumnWidth(1));

    struct Case {
        COleVariant value;
        const char* text;
    } cases[] = {
        {COleVariant(3.5), "3.5"},          {COleVariant(10.0), "10"},
        {COleVariant(-0.125), "-0.125"},    {COleVariant("510050"), "510050"},
        {COleVariant(-7, VT_I4), "-7"},     {COleVariant((LONGLONG)1 << 40), "1099511627776"},
        {COleVariant(5, VT_INT), "5"},      {COleVariant(4000000000u, VT_UINT), "4000000000"},
        {COleVariant(7u, VT_UI4), "7"},     {COleVariant(true), "是"},
        {COleVariant(false), "否"},         {COleVariant(), ""},
    };
    // Covered here are a whole double that drops its point, 1 << 40, which needs more than 32
    // bits, and 4000000000, which would turn negative if read as signed.
    for (const Case& c : cases) EXPECT_STREQ(c.text, CLMGGridItem::FormatValue(c.value).GetString()) << c.text;

    // The grid has five columns now, so AddRow's indexes no longer match its parameter names: the
    // integers land in column 2 (名称), the price in column 3 (数量), and column 4 stays empty.
    for (int i = 0; i < 3; ++i) AddRow("600000", "浦发银行", COleVariant(100 * (i + 1), VT_INT), 8.5);
    grid.AdjustLayout();
    EXPECT_EQ(3, grid.GetRowCount());
    EXPECT_NE(nullptr, grid.GetRow(2));
    EXPECT_EQ(nullptr, grid.GetRow(3));
    EXPECT_EQ(nullptr, grid.GetRow(-1));
    // Row ids count from 0 in the order of adding.
    EXPECT_EQ(2, grid.GetRow(2)->GetRowId());

    // A column given decimals shows its floating values at them, a loss that rounds away as a plain zero;
    // its texts and whole numbers stay as they are, and -1 gives back the value's own text.
    EXPECT_EQ(-1, grid.GetColumnDecimals(3));
    grid.SetColumnDecimals(3, 2);
    // Column 2 holds integers, so its three decimals must not show: 100 stays "100", not
    // "100.000".
    grid.SetColumnDecimals(2, 3);
    grid.SetColumnDecimals(99, 2);  // no such column: nothing
    EXPECT_EQ(2, grid.GetColumnDecimals(3));
    EXPECT_EQ(-1, grid.GetColumnDecimals(99));
    grid.GetRow(1)->GetItem(3)->SetValue(COleVariant(0.766667), FALSE);
    // Plain formatting at two decimals would give "-0.00"; the expected label is "0.00".
    grid.GetRow(2)->GetItem(3)->SetValue(COleVariant(-0.001), FALSE);
    EXPECT_EQ((std::vector<std::string>{"8.50", "0.77", "0.00"}), Column(3));
    EXPECT_EQ((std::vector<std::string>{"100", "200", "300"}), Column(2));
    grid.SetColumnDecimals(3, -1);
    EXPECT_EQ((std::vector<std::string>{"8.5", "0.766667", "-0.001"}), Column(3));
    grid.GetRow(1)->GetItem(3)->SetValue(COleVariant(8.5), FALSE);
    grid.GetRow(2)->GetItem(3)->SetValue(COleVariant(8.5), FALSE);
    grid.SetColumnDecimals(2, -1);

    CLMGGridItemID id;
    CLMGGridItem* item = nullptr;
    // The row is the return value; the id and the item are filled in through the optional
    // pointers.
    EXPECT_EQ(grid.GetRow(1), grid.HitTest(CellCentre(1, 3), &id, &item));
    EXPECT_EQ(1, id.m_nRow);
    EXPECT_EQ(3, id.m_nColumn);
    EXPECT_EQ(grid.GetRow(1)->GetItem(3), item);
    CRect header = grid.GetHeaderRect();
    EXPECT_EQ(nullptr, grid.HitTest(header.CenterPoint()));
    EXPECT_EQ(2, grid.HitTestHeader(CPoint(CellCentre(0, 2).x, header.CenterPoint().y)));
    // Row 3 does not exist, yet GetRowRect still gives the place where it would be, just under the
    // last row.
    CRect below = grid.GetRowRect(3);
    EXPECT_EQ(nullptr, grid.HitTest(below.CenterPoint()));  // empty space under the last row
    grid.EnableRowHeader(TRUE, (DWORD)-1, 30);
    CRect rh = grid.GetRowHeaderRect();
    EXPECT_EQ(30, rh.Width());
    // The point is level with row 0 but lies in the row header, which belongs to no cell.
    EXPECT_EQ(nullptr, grid.HitTest(CPoint(rh.CenterPoint().x, grid.GetRowRect(0).CenterPoint().y)));

    EXPECT_EQ(nullptr, grid.GetCurSel());
    EXPECT_TRUE(grid.SetCurSel(CLMGGridItemID(2, 1), LMGGRID_SM_ROW, TRUE));
    EXPECT_EQ(grid.GetRow(2), grid.GetCurSel());
    // Selecting by row drops the column from the id: 1 went in, -1 comes out.
    EXPECT_EQ(-1, grid.GetCurSelItemID().m_nColumn);  // the whole row
    // Row 9 does not exist: the call is refused and the earlier selection stays.
    EXPECT_FALSE(grid.SetCurSel(CLMGGridItemID(9, 0), LMGGRID_SM_ROW, TRUE));
    EXPECT_EQ(grid.GetRow(2), grid.GetCurSel());
    ClickAt(CellCentre(0, 2));
    EXPECT_EQ(grid.GetRow(0), grid.GetCurSel());
    // Keys move on from the clicked row 0: down to row 1, then End to the last row, 2.
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid.GetRow(1), grid.GetCurSel());
    grid.SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(grid.GetRow(2), grid.GetCurSel());
}

TEST_F(LumeGridCtrlTest, EditableItemsAreEditedInPlace) {
    AddColumns();
    AddRow("600036", "招商银行", COleVariant(300, VT_INT), 35.2);
    grid.AdjustLayout();
    CLMGGridItem* qty = grid.GetRow(0)->GetItem(2);
    CLMGGridItem* name = grid.GetRow(0)->GetItem(1);
    qty->AllowEdit(TRUE);
    // The in-place editor is looked up as a child window by its control id; null means that none
    // is open.
    auto editor = [&] { return ::GetDlgItem(grid.m_hWnd, 0xE8FD); };
    // Double-clicks the item's cell, replaces the editor's text and sends the key that ends the
    // edit. False means that no editor opened or that it did not close in time, so a true result
    // shows both its opening and its closing.
    auto edit = [&](CLMGGridItem* item, const char* text, UINT key) {
        CPoint p = CellCentre(0, item->GetColumnId());
        grid.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        HWND e = editor();
        if (!e) return false;
        ::SetWindowTextA(e, text);
        ::SendMessageA(e, WM_KEYDOWN, key, 0);
        // The editor's closing may need messages to be handled, so they are pumped until its
        // window is gone.
        return PumpUntil([&] { return editor() == nullptr; });
    };
    struct Case {
        const char* text;
        UINT key;
        const char* after;
        int changes;
    } cases[] = {
        {"450", VK_RETURN, "450", 1},   // kept, as the item's own type
        {"abc", VK_RETURN, "450", 1},   // not a number: the value stays
        {"999", VK_ESCAPE, "450", 1},   // dropped
    };
    // The cases run on one item and build on each other: 450 from the first must survive the other
    // two, and the change count is a running total that stays at 1.
    for (const Case& c : cases) {
        ASSERT_TRUE(edit(qty, c.text, c.key)) << c.text;
        EXPECT_STREQ(c.after, qty->GetLabel().GetString()) << c.text;
        // The typed text is turned back into the item's own type instead of being stored as a
        // string.
        EXPECT_EQ((VARTYPE)VT_INT, qty->GetValue().vt) << c.text;
        EXPECT_EQ(c.changes, grid.log.itemChanged) << c.text;
    }
    // Not editable, or read-only: no editor.
    EXPECT_FALSE(edit(name, "x", VK_RETURN));
    qty->SetReadOnly(TRUE);
    // The item still allows editing from above; being read-only takes precedence.
    EXPECT_FALSE(edit(qty, "1", VK_RETURN));
}

TEST_F(LumeGridCtrlTest, CheckItemsToggleOnAClickUnlessReadOnly) {
    grid.InsertColumn(0, "选择", 40);
    grid.InsertColumn(1, "代码", 80);
    int clicks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        CLMGGridRow* r = grid.CreateRow(2);
        // The counting item takes the place of the one CreateRow made, each row with its own
        // counter.
        r->ReplaceItem(0, new CCountingCheckItem(&clicks[i]));
        r->GetItem(1)->SetValue(COleVariant("510050"), FALSE);
        grid.AddRow(r, FALSE);
    }
    grid.AdjustLayout();
    // The cast holds because column 0 was given check items above and nothing has sorted the rows
    // since.
    auto* first = static_cast<CLMGGridCheckItem*>(grid.GetRow(0)->GetItem(0));
    auto* second = static_cast<CLMGGridCheckItem*>(grid.GetRow(1)->GetItem(0));
    second->SetReadOnly(TRUE);

    ClickAt(CellCentre(0, 0));
    EXPECT_EQ(1, clicks[0]);
    EXPECT_TRUE(first->GetState());
    EXPECT_EQ((VARTYPE)VT_BOOL, first->GetValue().vt);
    EXPECT_TRUE(first->IsItemChanged());
    EXPECT_EQ(1, grid.log.itemChanged);
    // The system makes double-click messages out of real input, not out of sent messages, so this
    // is a second plain click and toggles the state back.
    ClickAt(CellCentre(0, 0));
    EXPECT_EQ(2, clicks[0]);
    EXPECT_FALSE(first->GetState());

    ClickAt(CellCentre(1, 0));
    // The click did reach the read-only item. Only the toggle is held back, so the change count
    // stays at 2, both from the first item.
    EXPECT_EQ(1, clicks[1]);
    EXPECT_FALSE(second->GetState());  // read-only: no toggle
    EXPECT_EQ(2, grid.log.itemChanged);
    ClickAt(CellCentre(1, 1));  // another column of the row: the check item hears nothing
    EXPECT_EQ(1, clicks[1]);
}

TEST_F(LumeGridCtrlTest, HeaderClickSortsByValueAndSecondClickReverses) {
    AddColumns();
    AddRow("600036", "招商银行", COleVariant(300, VT_INT), 35.2);
    AddRow("000001", "平安银行", COleVariant(), 10.5);  // no quantity: always last
    AddRow("600000", "浦发银行", COleVariant(20, VT_INT), 8.25);
    AddRow("510050", "50ETF", COleVariant(1000, VT_INT), 2.9);
    grid.EnableHeader(TRUE, LMGGRID_HEADER_SHOW | LMGGRID_HEADER_SORT);
    grid.AdjustLayout();
    // Sorting moves rows and not the header, so one rectangle serves all the clicks.
    CRect h = grid.GetHeaderRect();
    auto clickHeader = [&](int col) {
        CRect r;
        grid.GetColumnRect(col, r);
        ClickAt(CPoint(r.CenterPoint().x, h.CenterPoint().y));
    };
    struct Case {
        int col;
        BOOL asc;
        std::vector<std::string> codes;
    } cases[] = {
        {2, TRUE, {"600000", "600036", "510050", "000001"}},   // integers by value, empty last
        {2, FALSE, {"510050", "600036", "600000", "000001"}},  // reversed, empty still last
        {3, TRUE, {"510050", "600000", "000001", "600036"}},   // reals
        {0, TRUE, {"000001", "510050", "600000", "600036"}},   // texts by bytes
        {0, FALSE, {"600036", "600000", "510050", "000001"}},
    };
    size_t n = 0;
    // The order of the cases matters. A click on the column already sorted reverses it, as the
    // second case does, while a click on another column starts ascending again, as the third does.
    for (const Case& c : cases) {
        clickHeader(c.col);
        ++n;
        ASSERT_EQ(n, grid.log.headerClicks.size());
        EXPECT_EQ(c.col, grid.log.headerClicks.back());
        // One header click leads to exactly one Sort call, so both logs grow by one each round.
        ASSERT_EQ(n, grid.log.sorts.size());
        EXPECT_EQ(c.col, grid.log.sorts.back().first);
        EXPECT_EQ(c.asc, grid.log.sorts.back().second);
        EXPECT_EQ(c.col, grid.GetSortColumn());
        EXPECT_EQ(c.codes, Column(0)) << c.col << " " << c.asc;
    }
    // Row ids stay with their rows.
    EXPECT_EQ(0, grid.GetRow(0)->GetRowId());  // 600036 was added first

    // Showing the header without the sort flag: clicks sort nothing.
    grid.EnableHeader(TRUE, LMGGRID_HEADER_SHOW);
    std::vector<std::string> before = Column(0);
    clickHeader(2);
    // Without the sort flag the click does not even reach DoColumnHeaderClick: the log still holds
    // the five clicks from the cases.
    EXPECT_EQ(n, grid.log.headerClicks.size());
    EXPECT_EQ(before, Column(0));
}

TEST_F(LumeGridCtrlTest, AMixedColumnSortsToOneOrderWhereverTheRowsStarted) {
    // A number column with "--" placeholders, a text that reads like a number and an empty value: the
    // numbers by value, then the texts by bytes, then the empty value, in both directions.
    AddColumns();
    // The first member is the label expected in the sorted column. Integers and reals are mixed on
    // purpose of comparing across types: 2.5 must come before the integer 9, and 100.0 after the
    // integer 10.
    const std::vector<std::pair<std::string, COleVariant>> values = {
        {"9", COleVariant(9, VT_INT)},   {"10", COleVariant(10, VT_INT)}, {"5", COleVariant("5")},
        {"--", COleVariant("--")},       {"2.5", COleVariant(2.5)},       {"停牌", COleVariant("停牌")},
        {"", COleVariant()},             {"--", COleVariant("--")},       {"100", COleVariant(100.0)},
    };
    // The text "5" stands among the texts and not before 9. By bytes "-" (0x2D) comes before "5"
    // (0x35), and 停 starts with a byte above 0x7F, so it comes last only when bytes compare as
    // unsigned.
    const std::vector<std::string> ascending = {"2.5", "9", "10", "100", "--", "--", "5", "停牌", ""};
    // Each group is reversed within itself, but the groups keep their places: numbers, texts, then
    // the empty value.
    const std::vector<std::string> descending = {"100", "10", "9", "2.5", "停牌", "5", "--", "--", ""};
    const size_t n = values.size();
    int orders = 0;
    // A comparison that took the text "5" as a number against 9 but as bytes against "--" would
    // not be a consistent order, and its result would depend on where the rows began. So the nine
    // values start from every rotation, forwards and backwards.
    for (int reversed = 0; reversed < 2; ++reversed)
        for (size_t start = 0; start < n; ++start) {
            SCOPED_TRACE(testing::Message() << "start " << start << (reversed ? " reversed" : ""));
            grid.RemoveAll();
            for (size_t k = 0; k < n; ++k) {
                // With start 2 the forward walk takes 2, 3, ... 8, 0, 1 and the reversed one 2, 1,
                // 0, 8, ... 3. Adding n - k instead of subtracting k keeps the unsigned index from
                // going below zero.
                const size_t i = (start + (reversed ? n - k : k)) % n;
                AddRow("600000", values[i].first.c_str(), values[i].second, 1.0);
            }
            grid.Sort(2, TRUE, FALSE);
            EXPECT_EQ(ascending, Column(2));
            grid.Sort(2, FALSE, FALSE);
            EXPECT_EQ(descending, Column(2));
            ++orders;
        }
    // Nine starts in two directions; the count shows that the loops covered them all.
    EXPECT_EQ(18, orders);
}

// A global because the callback is a plain function. Tests set it to zero just before the painting
// they measure.
int g_calls = 0;
// Supplies one cell per call. Column 0 sets a text colour, column 1 a background, and the others
// neither, so the tests can tell the callback's colours from the grid's own. lParam is the value
// given to EnableVirtualMode and is added to the row number in column 0.
BOOL CALLBACK FillCell(LMGGRID_DISPINFO* pdi, LPARAM lParam) {
    ++g_calls;
    int shift = (int)lParam;
    if (pdi->item.nCol == 0) {
        pdi->item.varValue = COleVariant(pdi->item.nRow + shift, VT_INT);
        pdi->item.clrText = RGB(255, 0, 0);
    } else if (pdi->item.nCol == 1) {
        CString s;
        s.Format("代码%06d", pdi->item.nRow);
        pdi->item.varValue = COleVariant(s);
        pdi->item.clrBackground = RGB(229, 221, 207);
    } else {
        // Row 3 of column 2 gives 2.03, so a number on the screen tells which cell it belongs to.
        pdi->item.varValue = COleVariant(pdi->item.nRow * 0.01 + pdi->item.nCol);
    }
    return TRUE;
}

// Rows and columns that meet the data area now.
int ShownCells(CLMGGridCtrl& g) {
    CRect d = g.GetDataRect();
    int rows = 0, cols = 0;
    // A row counts when its top is above the lower edge, so a last row that is cut off is
    // included.
    for (int i = g.GetTopRow(); i < g.GetTotalRowCount() && g.GetRowRect(i).top < d.bottom; ++i) ++rows;
    for (int c = 0; c < g.GetColumnCount(); ++c) {
        CRect r;
        // The comparisons are strict: a column that only touches the edge shows nothing and is not
        // counted, nor is one of zero width.
        if (g.GetColumnRect(c, r) && r.right > d.left && r.left < d.right && r.Width() > 0) ++cols;
    }
    return rows * cols;
}

TEST_F(LumeGridCtrlTest, VirtualModeAsksOnlyForShownCellsAndUsesTheirColours) {
    // Set before the grid has any rows, so that the items it creates record their colours.
    grid.colourItems = true;
    AddNumberedColumns(grid, 13, 70);
    grid.EnableVirtualMode(FillCell, 0);
    grid.SetVirtualRows(100000);
    EXPECT_EQ(100000, grid.GetTotalRowCount());
    // Virtual rows appear only in the total; GetRowCount counts the stored rows, and there are
    // none.
    EXPECT_EQ(0, grid.GetRowCount());
    // The first round paints at the top, the second after a page down, so the count must hold for
    // a scrolled grid as well.
    for (int round = 0; round < 2; ++round) {
        if (round) grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, (LPARAM)grid.GetScrollBarCtrl(SB_VERT)->m_hWnd);
        // Zeroed after the scroll, which may paint by itself. RDW_UPDATENOW paints before the call
        // returns, so the count is complete on the next line.
        g_calls = 0;
        grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(ShownCells(grid), g_calls) << round;
        // At most 260 calls, against 1300000 cells in the whole grid.
        EXPECT_LT(g_calls, 13 * 20);
    }
    EXPECT_GT(grid.GetTopRow(), 0);
    int top = grid.GetTopRow();
    // The wheel distance is a signed value in the high word; one notch towards the user scrolls
    // down three rows.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
    EXPECT_EQ(top + 3, grid.GetTopRow());
    grid.SendMessage(WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(99999, grid.GetCurSelIndex());
    // The last page is held full: the top row stops where the final row is the last whole one in
    // view.
    EXPECT_EQ(100000 - grid.GetPageRows(), grid.GetTopRow());
    grid.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(0, grid.GetTopRow());
    // Home has selected row 0. The page down takes it out of view, so the colours recorded next
    // come from unselected rows.
    grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    grid.UpdateWindow();
    EXPECT_EQ(RGB(255, 0, 0), grid.colours[0]);          // the callback's text colour
    EXPECT_EQ(globalData.clrWindowText, grid.colours[1]);  // the grid's own where it set none

    // A row far outside the view can be fetched on demand, with its texts and colours filled in by
    // the callback.
    CLMGGridRow* r = grid.GetVirtualRow(12345);
    ASSERT_NE(nullptr, r);
    EXPECT_STREQ("12345", r->GetItem(0)->GetLabel().GetString());
    EXPECT_STREQ("代码012345", r->GetItem(1)->GetLabel().GetString());
    EXPECT_EQ(RGB(229, 221, 207), r->GetItem(1)->GetBackgroundColor());
    // Valid rows end at 99999, so the row count itself is already out of range.
    EXPECT_EQ(nullptr, grid.GetVirtualRow(100000));
    // In virtual mode GetRow gives the virtual row, and asking twice for row 3 yields the same
    // object.
    EXPECT_EQ(grid.GetVirtualRow(3), grid.GetRow(3));

    grid.SetVirtualRows(10);
    EXPECT_EQ(10, grid.GetTotalRowCount());
    EXPECT_EQ(0, grid.GetTopRow());  // all ten fit
    // Nothing is invalidated by hand here: the new row count must itself have marked the grid for
    // painting, which the check for more than zero calls confirms.
    g_calls = 0;
    grid.UpdateWindow();
    EXPECT_EQ(ShownCells(grid), g_calls);
    EXPECT_GT(g_calls, 0);
}

TEST_F(LumeGridCtrlTest, FrozenColumnsStayWhenTheGridScrollsSideways) {
    // Eight columns of 120 make 960 pixels, wider than the 640 of the grid, so there is something
    // to scroll sideways.
    AddNumberedColumns(grid, 8, 120);
    grid.EnableRowHeader(TRUE, (DWORD)-1, 30);
    grid.FreezeColumns(2);
    for (int i = 0; i < 3; ++i) grid.AddRow(grid.CreateRow(8), FALSE);
    grid.AdjustLayout();
    EXPECT_TRUE(grid.IsColumnFrozen(1));
    EXPECT_FALSE(grid.IsColumnFrozen(2));
    CRect f0, f1, s5;
    grid.GetColumnRect(0, f0);
    grid.GetColumnRect(1, f1);
    grid.GetColumnRect(5, s5);
    // Three line steps move 60 pixels, 20 for each.
    for (int i = 0; i < 3; ++i)
        grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, (LPARAM)grid.GetScrollBarCtrl(SB_HORZ)->m_hWnd);
    EXPECT_EQ(60, grid.GetHorzScroll());
    CRect g0, g1, t5;
    grid.GetColumnRect(0, g0);
    grid.GetColumnRect(1, g1);
    grid.GetColumnRect(5, t5);
    // The frozen columns keep their exact rectangles, while column 5 moves left by the scroll
    // distance.
    EXPECT_EQ(f0, g0);
    EXPECT_EQ(f1, g1);
    EXPECT_EQ(s5.left - 60, t5.left);
    // Under the frozen columns a scrolled column cannot be hit.
    CLMGGridItemID id;
    // After the scroll, column 2 begins 60 pixels left of the frozen edge, so this point, 5 pixels
    // inside it, lies in both columns. The frozen one must win.
    grid.HitTest(CPoint(g1.right - 5, grid.GetRowRect(0).CenterPoint().y), &id);
    EXPECT_EQ(1, id.m_nColumn);
    // Far right: held at the end.
    grid.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    CRect d = grid.GetDataRect();
    CRect last;
    grid.GetColumnRect(7, last);
    // The scroll stops when the last column's right edge meets that of the data area, leaving no
    // gap after it.
    EXPECT_EQ(d.right, last.right);
}

TEST_F(LumeGridCtrlTest, ScrolledHeadersAreClippedRightOfTheFrozenOnesWhichComeLast) {
    AddNumberedColumns(grid, 8, 120);
    grid.FreezeColumns(2);
    grid.AddRow(grid.CreateRow(8), FALSE);
    grid.AdjustLayout();
    for (int i = 0; i < 3; ++i)
        grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, (LPARAM)grid.GetScrollBarCtrl(SB_HORZ)->m_hWnd);
    ASSERT_EQ(60, grid.GetHorzScroll());
    const CRect h = grid.GetHeaderRect();
    CRect frozen;
    grid.GetColumnRect(1, frozen);
    // Drawing straight to the client area lets the test call DrawColumnHeaders itself, without
    // waiting for a paint message.
    CClientDC dc(&grid);
    // In the columns' own rectangles, then in a band (a second header row's).
    const int bands[][2] = {{0, 0}, {h.top + 5, h.bottom}};
    for (const auto& band : bands) {
        grid.headerParts.clear();
        // On only for this one call, so that parts drawn by ordinary painting do not get into the
        // list.
        grid.logHeader = true;
        // The last two arguments are the top and bottom of the band. An empty band such as {0, 0}
        // makes each column use its own top and bottom.
        grid.DrawColumnHeaders(&dc, h, band[0], band[1]);
        grid.logHeader = false;
        ASSERT_FALSE(grid.headerParts.empty());
        // Once a frozen part has been drawn, no scrolled part may follow, since it would be
        // painted over the frozen one.
        bool frozenSeen = false;
        for (const CTestGrid::HeaderPart& p : grid.headerParts) {
            if (p.column < 2) {
                frozenSeen = true;
                EXPECT_LE(p.clip.right, frozen.right) << p.column;
            } else {
                EXPECT_FALSE(frozenSeen) << "a scrolled column drawn over a frozen one: " << p.column;
                // Column 2 begins 60 pixels under the frozen columns here, so it is the clip that
                // keeps its header off them.
                EXPECT_GE(p.clip.left, frozen.right) << p.column;
            }
            CRect own;
            grid.GetColumnRect(p.column, own);
            // The part's rectangle is the whole column even where the clip cuts it, so a caption
            // keeps its position while it slides under the frozen columns.
            EXPECT_EQ(own.left, p.rect.left) << p.column;
            EXPECT_EQ(own.right, p.rect.right) << p.column;
            EXPECT_EQ(band[0] < band[1] ? band[0] : own.top, p.rect.top) << p.column;
            EXPECT_EQ(band[0] < band[1] ? band[1] : own.bottom, p.rect.bottom) << p.column;
        }
        EXPECT_TRUE(frozenSeen);
    }
}

// Adds an application object whose profile values go under a registry key of the tests' own. The
// tree is deleted before each test as well as after it, so an interrupted run leaves nothing for
// the next one to load. The application is created before the windows and released after them.
class LumeGridLayoutTest : public LumeGridCtrlTest {
protected:
    std::unique_ptr<CWinApp> app;
    void SetUp() override {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KR_LMG_TEST");
        app.reset(new CWinApp("LmgLayoutTest"));
        app->SetRegistryKey("KR_LMG_TEST");
        LumeGridCtrlTest::SetUp();
    }
    void TearDown() override {
        LumeGridCtrlTest::TearDown();
        app.reset();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\KR_LMG_TEST");
    }
};

TEST_F(LumeGridLayoutTest, SavedLayoutsComeBackOnlyForTheSameColumns) {
    AddColumns();
    AddRow("600036", "招商银行", COleVariant(300, VT_INT), 35.2);
    AddRow("600000", "浦发银行", COleVariant(20, VT_INT), 8.25);
    // Width, visibility, order and sort all move away from their defaults, so each can be seen to
    // come back.
    grid.SetColumnWidth(1, 150);
    grid.SetColumnVisible(3, FALSE);
    // The list gives column indexes in display order. The indexes themselves do not change: 名称 is
    // still column 1 when its width is read back.
    grid.SetColumnOrder({2, 0, 1, 3});
    grid.Sort(2, FALSE, FALSE);
    ASSERT_TRUE(grid.SaveState("m_EntrustGrid", 0));
    EXPECT_EQ(CString("m_EntrustGridLMGGridCtrl-0"), CLMGGridCtrl::StateKeyName("m_EntrustGrid", 0));

    // Has the same four column names but the original widths, and no alignment set, so a
    // difference in those does not stop the layout from loading.
    CTestGrid same;
    ASSERT_TRUE(same.Create(WS_VISIBLE, CRect(10, 320, 600, 500), &host, 2344));
    same.InsertColumn(0, "代码", 80);
    same.InsertColumn(1, "名称", 100);
    same.InsertColumn(2, "数量", 60);
    same.InsertColumn(3, "价格", 70);
    same.AddRow(same.CreateRow(4), FALSE);
    same.GetRow(0)->GetItem(2)->SetValue(COleVariant(1, VT_INT), FALSE);
    same.AddRow(same.CreateRow(4), FALSE);
    same.GetRow(1)->GetItem(2)->SetValue(COleVariant(2, VT_INT), FALSE);
    ASSERT_TRUE(same.LoadState("m_EntrustGrid", 0));
    EXPECT_EQ(150, same.GetColumnWidth(1));
    EXPECT_FALSE(same.GetColumnVisible(3));
    EXPECT_EQ((std::vector<int>{2, 0, 1, 3}), same.GetColumnOrder());
    EXPECT_EQ(2, same.GetSortColumn());
    EXPECT_FALSE(same.IsSortAscending());
    // The rows were added as 1, 2; the restored descending sort on column 2 puts 2 first.
    EXPECT_STREQ("2", same.GetRow(0)->GetItem(2)->GetLabel().GetString());  // its rows follow the sort

    // One name differs, 成交数量 for 数量, and that is enough to refuse the whole layout. Width,
    // visibility and sort column then keep the grid's own values, with no partial restore.
    CTestGrid other;
    ASSERT_TRUE(other.Create(WS_VISIBLE, CRect(10, 520, 600, 700), &host, 2345));
    other.InsertColumn(0, "代码", 80);
    other.InsertColumn(1, "名称", 90);
    other.InsertColumn(2, "成交数量", 60);
    other.InsertColumn(3, "价格", 70);
    EXPECT_FALSE(other.LoadState("m_EntrustGrid", 0));
    EXPECT_EQ(90, other.GetColumnWidth(1));
    EXPECT_TRUE(other.GetColumnVisible(3));
    EXPECT_EQ(-1, other.GetSortColumn());
    // A name under which nothing was saved fails in the same way.
    EXPECT_FALSE(other.LoadState("m_NoSuchGrid", 0));
    // These grids are children of the host, so their windows go while both the objects and the
    // parent still exist.
    same.DestroyWindow();
    other.DestroyWindow();
}

TEST_F(LumeGridCtrlTest, Screenshots) {
    // Fails without harm when the folder is already there, so the result is not looked at.
    CreateDirectoryA("screenshots", nullptr);
    grid.InsertColumn(0, "不交易", 50);
    const char* titles[] = {"代码", "证券名称", "样本数量", "最新", "涨幅(%)", "状态", "委买数量", "委买价格"};
    // Eight titles after the check column make nine columns, the count that CreateRow(9) below
    // relies on.
    for (int i = 0; i < 8; ++i) grid.InsertColumn(i + 1, titles[i], 80);
    grid.EnableHeader(TRUE, LMGGRID_HEADER_SHOW | LMGGRID_HEADER_SORT);
    grid.EnableRowHeader(TRUE, (DWORD)-1, 30);
    grid.EnableLineNumbers(TRUE);
    grid.FreezeColumns(3);
    const char* names[] = {"浦发银行", "招商银行", "平安银行", "中国平安", "贵州茅台", "五粮液", "万科A", "格力电器"};
    for (int i = 0; i < 8; ++i) {
        CLMGGridRow* r = grid.CreateRow(9);
        // Rows 0, 3 and 6 start checked.
        r->ReplaceItem(0, new CLMGGridCheckItem(i % 3 == 0));
        CString code;
        code.Format("%06d", 600000 + i * 17);
        r->GetItem(1)->SetValue(COleVariant(code), FALSE);
        r->GetItem(2)->SetValue(COleVariant(names[i]), FALSE);
        r->GetItem(3)->SetValue(COleVariant(100 * (i + 1), VT_INT), FALSE);
        r->GetItem(4)->SetValue(COleVariant(10.0 + i * 1.37), FALSE);
        r->GetItem(5)->SetValue(COleVariant(i % 2 ? 1.25 : -0.8), FALSE);
        // The colour follows the sign of the value: red for 1.25, green for -0.8.
        r->GetItem(5)->SetTextColor(i % 2 ? RGB(255, 0, 0) : RGB(71, 168, 28), FALSE);
        r->GetItem(6)->SetValue(COleVariant(i == 4 ? "停牌" : "正常"), FALSE);
        r->GetItem(7)->SetValue(COleVariant(1000 * i, VT_INT), FALSE);
        r->GetItem(8)->SetValue(COleVariant(9.99 + i), FALSE);
        grid.AddRow(r, FALSE);
    }
    for (int c : {3, 4, 5, 7, 8}) grid.SetColumnAlign(c, 1);
    // Starts from the default colours and replaces just the two backgrounds.
    CLMGGridColors theme;
    theme.m_clrBackground = RGB(239, 239, 239);
    theme.m_HeaderColors.m_clrBackground = RGB(255, 255, 255);
    grid.SetColorTheme(theme, FALSE);
    grid.SetCurSel(CLMGGridItemID(1, -1), LMGGRID_SM_ROW, FALSE);
    // The quantities were added in ascending order, so this sort moves no row and the selection
    // stays on the second one.
    grid.Sort(3, TRUE, FALSE);
    grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    grid.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    // Everything is painted before the call returns, so the picture shows the state set up above.
    grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(grid.m_hWnd, "screenshots\\lumegrid-grid.png"));

    CTestGrid v;
    // Placed below the fixture's grid, which ends at y = 310 in the host.
    ASSERT_TRUE(v.Create(WS_VISIBLE | WS_BORDER, CRect(10, 330, 700, 640), &host, 2346));
    AddNumberedColumns(v, 13, 70);
    v.EnableRowHeader(TRUE, (DWORD)-1, 50);
    v.EnableLineNumbers(TRUE);
    v.EnableVirtualMode(FillCell, 0);
    v.SetVirtualRows(10000);
    v.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    v.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    // The third row in view after two page downs; a fixed row number could have been scrolled
    // away.
    v.SetCurSel(CLMGGridItemID(v.GetTopRow() + 2, -1), LMGGRID_SM_ROW, FALSE);
    v.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(v.m_hWnd, "screenshots\\lumegrid-virtual.png"));
    v.DestroyWindow();
}

// The plain repaint the grid is measured against: the same cells filled and written with GDI.
class CPlainCells : public CWnd {
public:
    // The repaint test sizes both windows to these numbers, 910 by 800 pixels of cells, so a
    // change here must be made there too.
    int rows = 40, cols = 13, rowH = 20, colW = 70;
    afx_msg void OnPaint() {
        // CPaintDC validates the window; without it Windows would keep sending WM_PAINT.
        CPaintDC dc(this);
        ::SelectObject(dc.m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
        // FillSolidRect lays the background, so the text is written without a box of its own.
        dc.SetBkMode(TRANSPARENT);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                CRect cell(c * colW, r * rowH, (c + 1) * colW, (r + 1) * rowH);
                dc.FillSolidRect(&cell, r % 2 ? RGB(239, 239, 239) : RGB(255, 255, 255));
                char text[32];
                // The same number that FillCell gives, always with two decimals: row 3, column 2
                // writes 2.03.
                int n = snprintf(text, sizeof(text), "%.2f", r * 0.01 + c);
                dc.TextOut(cell.left + 4, cell.top + 3, text, n);
            }
    }
    // OnPaint is not virtual; WM_PAINT reaches it only through the message map.
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPlainCells, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

double MsPer(const std::function<void()>& fn, int n) {
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&a);
    for (int i = 0; i < n; ++i) fn();
    ::QueryPerformanceCounter(&b);
    return 1000.0 * (double)(b.QuadPart - a.QuadPart) / (double)f.QuadPart / n;
}

TEST_F(LumeGridCtrlTest, RepaintOfAVirtualGridBesidePlainGdi) {
    AddNumberedColumns(grid, 13, 70);
    grid.EnableVirtualMode(FillCell, 0);
    grid.SetVirtualRows(100000);
    int sb = ::GetSystemMetrics(SM_CXVSCROLL);
    // The width leaves room for exactly 13 columns beside the vertical bar, and the height for 40
    // rows of 20 under the header.
    grid.MoveWindow(0, 0, 13 * 70 + sb + 2, grid.GetHeaderHeight() + 40 * 20 + 2);  // the border takes 2
    // The call counts below assume exactly 40 rows, so a change of row height shows up here first.
    EXPECT_EQ(40, grid.GetPageRows());
    CPlainCells plain;
    ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 13 * 70, 40 * 20, host.m_hWnd,
                               nullptr));
    // Both windows cover the same corner of the host, so only one of them is shown at a time.
    plain.ShowWindow(SW_HIDE);
    // Gets the pending paint done before the counter is zeroed, or its calls would be added to the
    // first round.
    grid.UpdateWindow();
    // Best of five batches each, the two kinds taking turns, so a busy machine weighs on both alike.
    const int n = 10;
    // Larger than any real timing, so the first batch replaces it.
    double gridMs = 1e9, pageMs = 1e9, plainMs = 1e9;
    g_calls = 0;
    for (int round = 0; round < 5; ++round) {
        grid.ShowWindow(SW_SHOW);
        plain.ShowWindow(SW_HIDE);
        gridMs = std::min(gridMs, MsPer([&] { grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, n));
        // The count runs on across the rounds: 10 repaints of 520 cells make 5200 after the first
        // round and 10400 after the second.
        EXPECT_EQ((round + 1) * n * 40 * 13, g_calls);  // only the shown cells, every time
        pageMs = std::min(pageMs, MsPer(
                                      [&] {
                                          // Five rounds of ten pages of about 40 rows stay near
                                          // row 2000 of 100000, so no scroll runs into the end and
                                          // turns into an empty step.
                                          grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
                                          grid.UpdateWindow();
                                      },
                                      n));
        // The page scrolls have made calls of their own; setting the counter back to the repaints'
        // total keeps the next round's check exact.
        g_calls = (round + 1) * n * 40 * 13;
        grid.ShowWindow(SW_HIDE);
        plain.ShowWindow(SW_SHOW);
        plainMs = std::min(plainMs, MsPer([&] { plain.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }, n));
    }
    // The times are printed and not checked, so a slow machine cannot fail the test.
    std::printf("virtual grid 40 x 13 full repaint: %.3f ms; page scroll: %.3f ms; plain GDI repaint: %.3f ms; "
                "ratio %.2f (best of 5 x %d each)\n",
                gridMs, pageMs, plainMs, plainMs > 0 ? gridMs / plainMs : 0.0, n);
    plain.DestroyWindow();
}

}  // namespace
