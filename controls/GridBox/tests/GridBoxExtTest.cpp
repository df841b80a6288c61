// GridBox's record grid: heads over copied row records, formatted cells, header sorting by type,
// highlight, the OnUpdateItem hook on every drawn cell, edits with old and new text, mouse-aware cells,
// and the change-only repaint when the owner hands over new rows.
#include "GridBox.h"
#include "GridTestHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 1)
// Packed to one byte, so the fields sit at byte offsets 0, 8, 12, 16, 24 and 32, which RecHeads()
// repeats as literals. Moving or resizing a field means changing those offsets and the size
// assertion too.
struct Rec {
    char code[8];
    int32_t qty;
    int32_t market;
    int64_t vol;
    double chg;
    int64_t price;  // 1/10000 yuan
};
#pragma pack(pop)
static_assert(sizeof(Rec) == 40, "test row");

// Offset and size are in bytes within one row record. lstrcpynA cuts a title that is too long and
// still ends it with a null.
KRGRIDCTRL_HEAD Head(const char* title, int type, int offset, int size, int decimals, int width, int align) {
    KRGRIDCTRL_HEAD h;
    lstrcpynA(h.szTitle, title, sizeof(h.szTitle));
    h.nType = type, h.nOffset = offset, h.nSize = size, h.nDecimals = decimals, h.nWidth = width, h.nAlign = align;
    return h;
}

// Offsets follow Rec field by field, with two exceptions. The sixth head has size 0 and reads no
// field: its cells show the row number. The seventh starts at 36 and takes 8 bytes, so it would
// end at 44 in a 40-byte record, and the grid has to leave its cells empty.
std::vector<KRGRIDCTRL_HEAD> RecHeads() {
    return {Head("代码", 31006, 0, 8, 0, 70, 2),      Head("数量", 31005, 8, 4, 0, 60, 3),
            Head("成交量", 31007, 16, 8, 0, 90, 3),   Head("涨跌", 31004, 24, 8, 2, 60, 3),
            Head("价格", 31009, 32, 8, 4, 80, 3),     Head("序号", 31000, 0, 0, 0, 44, 1),
            Head("越界", 31006, 36, 8, 0, 50, 1),     Head("市场", 31013, 12, 4, 0, 60, 1)};
}

// Zeroing first gives the bytes after a short code a fixed value, which matters because records
// are compared with memcmp and handed over as raw bytes. A code keeps at most 7 characters and its
// null.
Rec MakeRec(const char* code, int qty, int market, int64_t vol, double chg, int64_t price) {
    Rec r = {};
    lstrcpynA(r.code, code, sizeof(r.code));
    r.qty = qty, r.market = market, r.vol = vol, r.chg = chg, r.price = price;
    return r;
}

// What each cell looked like when it drew.
struct Drawn {
    std::string text;
    COLORREF fg, bk;
};
// Keyed by grid row and column, where row 0 is the header. A cell that draws again overwrites its
// entry, so a test sees the latest look.
std::map<std::pair<int, int>, Drawn> g_drawn;

class CRecCell : public CGridCell {
    DECLARE_DYNCREATE(CRecCell)
public:
    BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bErase) override {
        // Taken inside Draw, because the text and colours the update hook left are what the cell
        // holds at this moment. A later GetItemText need not show them.
        g_drawn[{nRow, nCol}] = {GetText(), GetTextClr(), GetBackClr()};
        return CGridCell::Draw(pDC, nRow, nCol, rect, bErase);
    }
};
IMPLEMENT_DYNCREATE(CRecCell, CGridCell)

struct ItemEvent {
    char kind;  // d down, u up, m move, l leave
    int row, col;
    CPoint pt;
};
// Global because the grid itself creates the item cells from their runtime class, so a test has no
// object of its own to ask. The fixture clears it before each test.
std::vector<ItemEvent> g_itemEvents;

class CProbeItem : public CKR_GridCtrlItem {
    DECLARE_DYNCREATE(CProbeItem)
public:
    void OnClickDown(int r, int c, CPoint p) override { g_itemEvents.push_back({'d', r, c, p}); }
    void OnButtonUp(int r, int c, CPoint p) override { g_itemEvents.push_back({'u', r, c, p}); }
    void OnMouseMove(int r, int c, CPoint p) override { g_itemEvents.push_back({'m', r, c, p}); }
    // A leave carries no point, so (-1, -1) is stored as a filler and the test skips the point
    // check for this kind.
    void OnMouseLeave(int r, int c) override { g_itemEvents.push_back({'l', r, c, CPoint(-1, -1)}); }
};
IMPLEMENT_DYNCREATE(CProbeItem, CKR_GridCtrlItem)

// A record grid as the windows derive it.
class CRecGrid : public CKR_GridCtrlExt {
public:
    // A set, so a cell that asks the hook several times counts once and the size can be compared
    // with the number of cells.
    std::set<std::pair<int, int>> updated;
    std::vector<std::pair<CCellID, std::pair<std::string, std::string>>> edits;
    std::vector<int> headerClicks;

    // The return value decides about the look and not about the text: 0 makes the grid use the
    // colour set here, -1 keeps the default look, yet the "-" written into text is drawn although
    // -1 follows.
    int OnUpdateItem(int nRow, int nCol, CString& text, unsigned long& crText, unsigned long&, unsigned int&,
                     LOGFONTA*&, unsigned long&) override {
        updated.insert({nRow, nCol});
        if (nRow == 0) return -1;
        // The comparison is with the formatted text, so it also proves that the hook runs after
        // formatting: a change of 0.0 arrives as "0.00".
        if (nCol == 3 && text == "0.00") text = "-";
        const Rec* rec = (const Rec*)GetRecord(nRow);
        if (nCol == 1 && rec && rec->qty < 0) {
            crText = RGB(255, 0, 0);
            return 0;
        }
        return -1;
    }
    // Called with text still holding the field's raw bytes, which are replaced in place by a name.
    // For market 1 the four bytes 01 00 00 00 become the second name in the table. Heads of other
    // types are left to the grid's own formatting.
    int OnUpdateNormalItemParam(int, int, KRGRIDCTRL_HEAD* head, char*& text, unsigned long&, unsigned long&,
                                unsigned int&, LOGFONTA*&) override {
        if (head->nType != 31013) return 0;
        int32_t v;
        // Copied out rather than read through a cast pointer, since a char buffer promises no
        // alignment for an int32_t.
        std::memcpy(&v, text, 4);
        const char* names[] = {"深A", "沪A", nullptr, nullptr, nullptr, nullptr, "沪市", "深市"};
        // The range test must come before the index. Values 2 to 5 have a null entry, so their
        // bytes stay as they are: market 2 then reads as the one-character string "\x02".
        if (v >= 0 && v < 8 && names[v]) std::strcpy(text, names[v]);
        return 0;
    }
    // Recorded before the base class runs, so the entry holds the two texts as they arrived. They
    // are copied into std::string and do not depend on the CString arguments afterwards.
    void OnEndEditCell(int nRow, int nCol, CString strNew, CString strOld) override {
        edits.push_back({CCellID(nRow, nCol), {(LPCSTR)strNew, (LPCSTR)strOld}});
        CKR_GridCtrlExt::OnEndEditCell(nRow, nCol, strNew, strOld);
    }
    // The base version is not called, and the sorting tests still expect a header click to sort,
    // so sorting must not depend on this hook.
    void OnFixedRowClick(CCellID& cell) override { headerClicks.push_back(cell.col); }
};

class RecordGridTest : public GridHostTest {
public:
    CRecGrid grid;
    std::vector<KRGRIDCTRL_HEAD> heads = RecHeads();

    void SetUp() override {
        GridHostTest::SetUp();
        g_drawn.clear();
        g_itemEvents.clear();
        ASSERT_TRUE(grid.Create(CRect(0, 0, 0, 0), &host, kGridId));
        // The column widths add up to 514 pixels, so at 660 every column fits without scrolling.
        // The painting tests count on all 48 cells of the five-row grid being visible.
        grid.MoveWindow(0, 0, 660, 320);
        // Set before the heads and rows arrive, so the cells made for them are recording cells.
        ASSERT_TRUE(grid.SetDefaultCellType(RUNTIME_CLASS(CRecCell)));
        ASSERT_EQ(0, grid.SetHeadInfo(heads.data(), (int)heads.size(), sizeof(Rec)));
        grid.SetHeaderSort(TRUE);
        grid.EnableTitleTips(FALSE);
    }
    void TearDown() override {
        // The handle is null when Create failed in SetUp. The grid goes before the base class
        // tears down the host, which is its parent.
        if (grid.m_hWnd) grid.DestroyWindow();
        GridHostTest::TearDown();
    }
    // Hands rows over from a buffer freed right after, as callers may.
    void Give(const std::vector<Rec>& rows) {
        // The extra byte keeps the allocation from being zero-sized when there are no rows, so the
        // empty case has a real buffer as well.
        char* buf = new char[rows.size() * sizeof(Rec) + 1];
        if (!rows.empty()) std::memcpy(buf, rows.data(), rows.size() * sizeof(Rec));
        ASSERT_EQ(0, grid.SetGridCtrlData(buf, (int)rows.size()));
        // Overwriting before the delete makes a grid that kept the pointer show garbage at once,
        // instead of passing because freed memory happened to be unchanged.
        std::memset(buf, 0xCD, rows.size() * sizeof(Rec));
        delete[] buf;
    }
    // Returns the grid's own records in their present order, so after a sort the result differs
    // from the order given. The count starts at -1 and is clamped, so a call that sets nothing
    // yields an empty vector.
    std::vector<Rec> Shown() {
        char* p = nullptr;
        int n = -1;
        grid.GetGridData(p, n);
        std::vector<Rec> v((size_t)std::max(n, 0));
        if (n > 0) std::memcpy(v.data(), p, (size_t)n * sizeof(Rec));
        return v;
    }
    // In the grid's client coordinates, as mouse messages to its window need. A cell without a
    // rectangle fails the test here.
    CPoint Centre(int row, int col) {
        CRect rc;
        EXPECT_TRUE(grid.GetCellRect(row, col, &rc));
        return rc.CenterPoint();
    }
    void Paint() {
        // Marks the whole window, and UpdateWindow then paints before it returns. Without the
        // invalidation a grid with nothing changed would not paint at all.
        grid.Invalidate(FALSE);
        grid.UpdateWindow();
        Drain();
    }
};

// No field is already in order, so each sort has work to do. Volumes exceed 32 bits: cut to 32
// bits, 9000000000 would become 410065408 and 5000000000 would become 705032704, reversing their
// order. The pair 5000000000 and 5000000001 differs by one, which a float comparison would lose.
const std::vector<Rec> kRows = {
    MakeRec("600036", 30, 1, 5000000000LL, -1.5, 123456),  MakeRec("000001", -20, 0, 700, 0.0, 98765),
    MakeRec("510050", 10, 6, 9000000000LL, 2.25, 25000),   MakeRec("IF2703", 40, 7, 12, 0.75, 38001234),
    MakeRec("511880", 0, 2, 5000000001LL, -0.25, 1000000),
};

TEST_F(RecordGridTest, CellsAreFormattedFromACopyOfTheRows) {
    Give(kRows);
    EXPECT_EQ(6, grid.GetRowCount());
    EXPECT_EQ(8, grid.GetColumnCount());
    EXPECT_EQ(1, grid.GetFixedRowCount());
    // Prices divide by 10000 and then take the head's decimals: 123456 shows as 12.3456 and
    // 38001234 as 3800.1234. The texts here come before painting, so row 2 still has "0.00" where
    // the draw hook later puts "-".
    const char* expect[6][8] = {
        {"代码", "数量", "成交量", "涨跌", "价格", "序号", "越界", "市场"},
        {"600036", "30", "5000000000", "-1.50", "12.3456", "1", "", "沪A"},
        {"000001", "-20", "700", "0.00", "9.8765", "2", "", "深A"},
        {"510050", "10", "9000000000", "2.25", "2.5000", "3", "", "沪市"},
        {"IF2703", "40", "12", "0.75", "3800.1234", "4", "", "深市"},
        {"511880", "0", "5000000001", "-0.25", "100.0000", "5", "", "\x02"},  // no name: the field's bytes
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_STREQ(expect[r][c], grid.GetItemText(r, c)) << r << "," << c;
    EXPECT_EQ(60, grid.GetColumnWidth(1));
    EXPECT_EQ(KR_GridAlignFormat(3), grid.GetItemFormat(1, 1));
    EXPECT_EQ((DWORD)(DT_CENTER | DT_VCENTER | DT_SINGLELINE), KR_GridAlignFormat(1));

    // Every drawn cell went through OnUpdateItem, header included, and drew what it left.
    Paint();
    std::set<std::pair<int, int>> painted;
    for (const CCellID& id : grid.GetLastPaintedCells()) painted.insert({id.row, id.col});
    // Six rows including the header, times eight columns.
    EXPECT_EQ(48u, painted.size());
    // Checks one direction: each painted cell must have asked the hook, while the hook may also
    // have been asked for others.
    for (auto& rc : painted) EXPECT_TRUE(grid.updated.count(rc)) << rc.first << "," << rc.second;
    EXPECT_EQ("-", g_drawn[std::make_pair(2, 3)].text);                  // the hook's text
    EXPECT_EQ(RGB(255, 0, 0), g_drawn[std::make_pair(2, 1)].fg);         // the hook's colour (negative quantity)
    EXPECT_EQ(CLR_DEFAULT, g_drawn[std::make_pair(1, 1)].fg);            // -1: the default look
    EXPECT_EQ("代码", g_drawn[std::make_pair(0, 0)].text);
    // A highlighted row draws on the highlight colour.
    grid.SetRowHighLight(3);
    EXPECT_EQ(3, grid.GetRowHighLight());
    Paint();
    EXPECT_EQ((COLORREF)0x644123, g_drawn[std::make_pair(3, 2)].bk);
    // The row above serves as the control, so a grid that coloured every row would fail.
    EXPECT_NE((COLORREF)0x644123, g_drawn[std::make_pair(2, 2)].bk);
    grid.SetRowHighLight(0);  // the header row is no row to highlight
    EXPECT_EQ(-1, grid.GetRowHighLight());

    // (null, 0) empties.
    ASSERT_EQ(0, grid.SetGridCtrlData(nullptr, 0));
    EXPECT_EQ(1, grid.GetRowCount());
    // Both outputs start with values the call must replace, otherwise a GetGridData that wrote
    // nothing would pass the next two checks.
    char* p = (char*)1;
    int n = -1;
    grid.GetGridData(p, n);
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(0, n);
    // No buffer but a positive count is refused, unlike the null and zero pair above, which is a
    // valid way to empty the grid.
    EXPECT_EQ(-1, grid.SetGridCtrlData(nullptr, 3));
}

TEST_F(RecordGridTest, HeaderClicksSortByTypeBothWaysAndNewRowsKeepTheSort) {
    Give(kRows);
    // Each comparison works on the field's own type, independently of the grid. Sorting the
    // displayed text instead would fail, for example by putting "9.8765" after "12.3456".
    struct Key {
        int col;
        std::function<bool(const Rec&, const Rec&)> less;
    } keys[] = {
        {1, [](const Rec& a, const Rec& b) { return a.qty < b.qty; }},
        {2, [](const Rec& a, const Rec& b) { return a.vol < b.vol; }},
        {3, [](const Rec& a, const Rec& b) { return a.chg < b.chg; }},
        {4, [](const Rec& a, const Rec& b) { return a.price < b.price; }},
        {0, [](const Rec& a, const Rec& b) { return std::strcmp(a.code, b.code) < 0; }},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.col);
        // The first click on a new column sorts ascending and the second one turns it round. This
        // holds as each key uses a different column from the one before.
        for (int click = 0; click < 2; ++click) {
            ClickAt(grid.m_hWnd, Centre(0, k.col));
            bool ascending = click == 0;
            EXPECT_EQ(ascending, grid.GetSortAscending() != FALSE);
            EXPECT_EQ(k.col, grid.GetSortColumn());
            std::vector<Rec> shown = Shown();
            ASSERT_EQ(kRows.size(), shown.size());
            for (size_t i = 1; i < shown.size(); ++i) {
                // Swapping the neighbours for the descending pass lets one check serve both
                // directions. It asks that b is not less than a, so equal keys would be accepted
                // in either order.
                const Rec& a = ascending ? shown[i - 1] : shown[i];
                const Rec& b = ascending ? shown[i] : shown[i - 1];
                EXPECT_FALSE(k.less(b, a)) << i;
            }
            // The grid shows the records in that order.
            for (size_t i = 0; i < shown.size(); ++i) EXPECT_STREQ(shown[i].code, grid.GetItemText((int)i + 1, 0));
        }
    }
    EXPECT_EQ((std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 0, 0}), grid.headerClicks);

    // Many rows, sorted by quantity descending, highlighted and scrolled: new rows keep all three.
    std::vector<Rec> many;
    // 61 is prime, so the 60 quantities are all different, and they come in scrambled order: 0,
    // 37, 13, 50 and so on.
    for (int i = 0; i < 60; ++i) many.push_back(MakeRec("R", (i * 37) % 61, 0, i, 0.5, i));
    // The column sorted last was 0, so these two clicks on column 1 give ascending and then
    // descending.
    ClickAt(grid.m_hWnd, Centre(0, 1));
    ClickAt(grid.m_hWnd, Centre(0, 1));
    EXPECT_FALSE(grid.GetSortAscending());
    Give(many);
    grid.SetRowHighLight(7);
    grid.EnsureVisible(50, 0);
    int top = grid.GetTopleftNonFixedCell().row;
    // If the grid had not scrolled, the later check that the top row stays would prove nothing.
    ASSERT_GT(top, 1);
    // Every record changes and the incoming order is reversed, so the grid has to sort again by
    // itself to keep the descending order.
    for (Rec& r : many) r.qty += 1;
    std::reverse(many.begin(), many.end());
    Give(many);
    std::vector<Rec> shown = Shown();
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i - 1].qty, shown[i].qty);
    EXPECT_EQ(7, grid.GetRowHighLight());
    EXPECT_EQ(top, grid.GetTopleftNonFixedCell().row);
    // Fewer rows than the highlight: no highlight.
    many.resize(3);
    Give(many);
    EXPECT_EQ(-1, grid.GetRowHighLight());
}

TEST_F(RecordGridTest, EditableColumnsAndMouseAwareCells) {
    Give(kRows);
    grid.SetColumnEdit(1, TRUE);
    ASSERT_TRUE(grid.SetColumnType(4, RUNTIME_CLASS(CProbeItem)));
    // A class that is not a grid cell is refused, and the next check shows the column keeps the
    // type it had.
    EXPECT_FALSE(grid.SetColumnType(4, RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(grid.GetCell(2, 4)->IsKindOf(RUNTIME_CLASS(CProbeItem)));
    EXPECT_FALSE(grid.GetCell(0, 4)->IsKindOf(RUNTIME_CLASS(CProbeItem)));  // the header keeps its class
    Paint();

    // Returns the in-place editor, found as a child window of class Edit, or null if the double
    // click opened none.
    auto dbl = [&](int row, int col) {
        DoubleClickAt(grid.m_hWnd, Centre(row, col));
        return ::FindWindowExA(grid.m_hWnd, nullptr, "Edit", nullptr);
    };
    EXPECT_EQ(nullptr, dbl(2, 0));  // not an editable column
    HWND ed = dbl(2, 1);
    ASSERT_NE(nullptr, ed);
    // The typed character is added after the existing text, so "-20" becomes "-205". An editor
    // that opened with its text selected would give "5".
    TypeText(ed, "5");
    PostKey(ed, VK_RETURN);
    // Return ends the edit through posted messages, so the test pumps until the editor window is
    // gone before it reads the recorded edit.
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(ed); }));
    Drain();
    ASSERT_EQ(1u, grid.edits.size());
    EXPECT_EQ(CCellID(2, 1), grid.edits[0].first);
    EXPECT_EQ("-205", grid.edits[0].second.first);
    EXPECT_EQ("-20", grid.edits[0].second.second);

    // Press, move, leave and release reach the item cells with their row and column.
    g_itemEvents.clear();
    CPoint p = Centre(3, 4);
    ClickAt(grid.m_hWnd, p);
    grid.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    CPoint q = Centre(3, 0);
    // Moving to column 0 takes the pointer off the item cell, which must report a leave although
    // the pointer is still inside the grid.
    grid.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(q.x, q.y));
    grid.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    grid.PostMessage(WM_MOUSELEAVE);
    Drain();
    std::string kinds;
    for (const ItemEvent& e : g_itemEvents) {
        kinds += e.kind;
        EXPECT_EQ(3, e.row);
        EXPECT_EQ(4, e.col);
        if (e.kind != 'l') {
            EXPECT_EQ(p, e.pt);
        }
    }
    // The click gives d and u, the move over the cell m, the move to column 0 l, the return m, and
    // the final WM_MOUSELEAVE l.
    EXPECT_EQ("dumlml", kinds);
}

TEST_F(RecordGridTest, ChangedBytesRepaintOnlyTheirCells) {
    // 1,000 rows of twelve 8-byte figures.
    const int kCols = 12, kRowsN = 1000, kSize = kCols * 8;
    std::vector<KRGRIDCTRL_HEAD> wide;
    for (int c = 0; c < kCols; ++c) {
        char t[16];
        std::snprintf(t, sizeof(t), "F%d", c);
        // Even columns show whole numbers, odd ones a scaled price with three decimals. Twelve
        // columns of 52 pixels take 624, which fits the 660-pixel window.
        wide.push_back(Head(t, c % 2 ? 31009 : 31007, c * 8, 8, 3, 52, 3));
    }
    // Replaces the recording cell from SetUp, whose map insertions would be counted in the paint
    // times measured below.
    grid.SetDefaultCellType(RUNTIME_CLASS(CGridCell));
    grid.SetHeaderSort(FALSE);
    grid.SetVirtualMode(FALSE);
    grid.DeleteAllItems();
    ASSERT_EQ(0, grid.SetHeadInfo(wide.data(), kCols, kSize));
    grid.MoveWindow(0, 0, 660, 420);
    std::vector<int64_t> data((size_t)kRowsN * kCols);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (int64_t)(i * 7919 % 100000);
    // The same buffer is handed over on each call and changed in between, so the grid can find the
    // changes only by comparing with its own copy.
    auto give = [&] { ASSERT_EQ(0, grid.SetGridCtrlData((char*)data.data(), kRowsN)); };
    give();
    grid.UpdateWindow();
    Drain();
    grid.ResetPaintStats();
    // Ten visible cells change.
    std::set<std::pair<int, int>> changed;
    for (int i = 0; i < 10; ++i) {
        // Gives ten different cells, one in each second row. For i = 3 the record is 6 and the
        // column 15 % 12 = 3, which is grid cell (7, 3) once the header is counted.
        int row = i * 2, col = (i * 5) % kCols;
        data[(size_t)row * kCols + (size_t)col] += 10000;  // a whole unit: it shows in every column
        changed.insert({row + 1, col});
    }
    give();
    grid.UpdateWindow();
    // UpdateWindow paints synchronously, so the count and the cell list can be read straight away.
    // All ten changes must come in a single paint.
    EXPECT_EQ(1u, grid.GetPaintStats().nPaints);
    std::set<std::pair<int, int>> painted;
    for (const CCellID& id : grid.GetLastPaintedCells()) painted.insert({id.row, id.col});
    EXPECT_EQ(changed, painted);
    // The same rows again: nothing to paint.
    grid.ResetPaintStats();
    give();
    grid.UpdateWindow();
    // UpdateWindow sends no WM_PAINT when the update region is empty, so zero shows that equal
    // rows invalidated nothing.
    EXPECT_EQ(0u, grid.GetPaintStats().nPaints);

    // Figures: a full refresh beside a 10-cell update, then the owner's pace of ten calls a second each
    // changing about 200 rows in one or two fields (2 changes a second a row), run back to back.
    double full = 1e9;
    int fullCells = 0;
    GRID_PAINTSTATS fullSplit = {}, updateSplit = {};  // the split of the least paint
    for (int i = 0; i < 10; ++i) {
        grid.Invalidate(FALSE);
        grid.ResetPaintStats();
        grid.UpdateWindow();
        // The least of the ten times is kept, as other load on the machine can only make a paint
        // longer.
        if (grid.GetPaintStats().dLastPaintMs < full) {
            full = grid.GetPaintStats().dLastPaintMs;
            fullSplit = grid.GetPaintStats();
        }
        fullCells = grid.GetPaintStats().nCellsDrawn;
    }
    // A fixed seed gives the same sequence of changes on every run, so the figures can be
    // compared.
    std::mt19937 rng(43);
    std::vector<double> paints;
    double cycleMs = 0, update10 = 1e9;
    FILETIME c0, e0, k0, u0, c1, e1, k1, u1;
    ::GetThreadTimes(::GetCurrentThread(), &c0, &e0, &k0, &u0);
    LARGE_INTEGER f, t0, t1;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&t0);
    const int kCalls = 50;
    for (int call = 0; call < kCalls; ++call) {
        for (int k = 0; k < 200; ++k) {
            size_t row = rng() % kRowsN, col = rng() % kCols;
            data[row * kCols + col] += 10000;
            // About half of the picks also change the neighbouring field, wrapping from the last
            // column to the first. The same row may be picked twice, hence "about 200".
            if (rng() % 2) data[row * kCols + (col + 1) % kCols] += 10000;
        }
        grid.ResetPaintStats();
        give();
        grid.UpdateWindow();
        // A call whose changes all lie outside the visible rows may paint nothing, and its stale
        // or empty time must not enter the percentile.
        if (grid.GetPaintStats().nPaints) paints.push_back(grid.GetPaintStats().dLastPaintMs);
    }
    ::QueryPerformanceCounter(&t1);
    ::GetThreadTimes(::GetCurrentThread(), &c1, &e1, &k1, &u1);
    // Wall time for one call in milliseconds. It includes making the random changes as well as the
    // grid's work.
    cycleMs = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)f.QuadPart / kCalls;
    // FILETIME counts units of 100 ns, so 10000 of them are a millisecond. The two halves are
    // joined in ULARGE_INTEGER because the difference needs 64 bits.
    auto ms = [](FILETIME a, FILETIME b) {
        ULARGE_INTEGER x, y;
        x.LowPart = a.dwLowDateTime, x.HighPart = a.dwHighDateTime;
        y.LowPart = b.dwLowDateTime, y.HighPart = b.dwHighDateTime;
        return (double)(y.QuadPart - x.QuadPart) / 10000.0;
    };
    double cpuPerCall = (ms(k0, k1) + ms(u0, u1)) / kCalls;
    // The 10-cell update is taken the way the full refresh is, the least of ten, so that both stand
    // equally against the load of the machine.
    int updateCells = 0;
    for (int round = 0; round < 10; ++round) {
        // The ten rows differ, so each round changes ten different cells, while the column shifts
        // with the round.
        for (int i = 0; i < 10; ++i) data[(size_t)(i * 2) * kCols + (size_t)(i + round) % kCols] += 10000;
        grid.ResetPaintStats();
        give();
        grid.UpdateWindow();
        // A round that did not paint exactly once is left out. If none qualifies, updateCells
        // stays 0 and the final check fails.
        if (grid.GetPaintStats().nPaints != 1) continue;
        if (grid.GetPaintStats().dLastPaintMs < update10) {
            update10 = grid.GetPaintStats().dLastPaintMs;
            updateSplit = grid.GetPaintStats();
        }
        updateCells = grid.GetPaintStats().nCellsDrawn;
    }
    std::sort(paints.begin(), paints.end());
    // With 50 samples the index is 49.5 cut to 49, the largest one. The min keeps the index inside
    // the vector for any count.
    double p99 = paints.empty() ? 0 : paints[std::min(paints.size() - 1, (size_t)(paints.size() * 0.99))];
    // The times are printed and not asserted, since they depend on the machine. The share of a
    // core assumes ten calls a second: 2 ms of CPU a call would be 20 ms in 1000, or 2%.
    std::printf("[figures] record grid 1000x12: full refresh %.3f ms (%d cells); 10-cell update %.3f ms (%d cells, "
                "%.1f%% of the full refresh); "
                "at 10 calls/s of ~200 changed rows: %d paints/s, p99 paint %.3f ms, %.2f ms a call (%.2f ms CPU), "
                "UI thread %.1f%% of one core; targets: update < full/10, p99 < 5 ms, < 10%%\n",
                full, fullCells, update10, updateCells, update10 * 100.0 / full, paints.empty() ? 0 : 10, p99, cycleMs,
                cpuPerCall, cpuPerCall * 10.0 / 1000.0 * 100.0);
    // The split shows what of each paint is the window manager's: under Wine, BeginPaint and EndPaint are
    // four trips to the server (caret hidden and shown, update region, visible region) and, in a loop that
    // never waits for messages, the window's flush to X; about the same whatever is drawn, they alone
    // come near a tenth of the full refresh.
    auto own = [](const GRID_PAINTSTATS& s) { return s.dLastPaintMs - s.dBeginPaintMs - s.dEndPaintMs; };
    std::printf("[figures] record grid paint split, BeginPaint / drawing and blit / EndPaint: full refresh "
                "%.3f / %.3f / %.3f ms, 10-cell update %.3f / %.3f / %.3f ms; the update's drawing %.1f%% of the "
                "full refresh's\n",
                fullSplit.dBeginPaintMs, own(fullSplit), fullSplit.dEndPaintMs, updateSplit.dBeginPaintMs,
                own(updateSplit), updateSplit.dEndPaintMs, own(updateSplit) * 100.0 / std::max(1e-9, own(fullSplit)));
    // Guards the figures: the full refresh really drew a screenful and the small update exactly
    // its ten cells.
    EXPECT_GT(fullCells, 200);
    EXPECT_EQ(10, updateCells);
}

// A field whose bytes change but whose text and colours stay (a move below the decimals shown, an owner's
// name for two codes) is not drawn again; a change that shows is, and only in its cell.
TEST_F(RecordGridTest, ChangedBytesThatShowTheSameLeaveTheirCells) {
    // Without sorting, rows[0] stays in grid row 1, which the expected cells below rely on.
    grid.SetHeaderSort(FALSE);
    Give(kRows);
    grid.UpdateWindow();
    Drain();
    struct Case {
        const char* what;
        void (*change)(Rec&);
        std::set<std::pair<int, int>> painted;  // grid row, column
    } cases[] = {
        {"below the two decimals", [](Rec& r) { r.chg += 0.0001; }, {}},
        {"a move that shows", [](Rec& r) { r.chg += 0.01; }, {{1, 3}}},
        {"price and volume", [](Rec& r) { r.price += 1; r.vol += 1; }, {{1, 4}, {1, 2}}},
    };
    std::vector<Rec> rows = kRows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes add up from case to case. The change field goes from -1.5 to -1.4999, still
        // shown as "-1.50", then to -1.4899, shown as "-1.49". The price then goes from 123456 to
        // 123457, shown as 12.3457.
        c.change(rows[0]);
        grid.ResetPaintStats();
        Give(rows);
        grid.UpdateWindow();
        std::set<std::pair<int, int>> painted;
        // With no paint since the reset there is no cell list belonging to this step, so the set
        // stays empty.
        if (grid.GetPaintStats().nPaints)
            for (const CCellID& id : grid.GetLastPaintedCells()) painted.insert({id.row, id.col});
        EXPECT_EQ(c.painted, painted);
        EXPECT_EQ(0, std::memcmp(&rows[0], Shown().data(), sizeof(Rec))) << "the rows are kept whatever is drawn";
    }
    // What is drawn later is the new text.
    rows[0].chg = -1.5;
    // The text shown was "-1.49", so going back to "-1.50" proves the cell takes its text from the
    // newest record.
    Give(rows);
    EXPECT_EQ(CString("-1.50"), grid.GetItemText(1, 3));
}

TEST_F(RecordGridTest, VirtualModeFormatsThroughTheDisplayRequest) {
    grid.SetVirtualMode(TRUE);
    Give(kRows);
    // In virtual mode the grid keeps no cell objects, so there is none to return. Text has to come
    // from the record on request.
    EXPECT_EQ(nullptr, grid.GetCell(1, 1));
    EXPECT_STREQ("600036", grid.GetItemText(1, 0));
    EXPECT_STREQ("沪市", grid.GetItemText(3, 7));  // the owner's hook in virtual mode too
    // Cleared after the text queries above, so the count below reflects what the painting asked
    // for.
    grid.updated.clear();
    g_drawn.clear();
    Paint();
    EXPECT_EQ(48u, grid.updated.size());
    EXPECT_EQ("-", g_drawn[std::make_pair(2, 3)].text);
    EXPECT_EQ(RGB(255, 0, 0), g_drawn[std::make_pair(2, 1)].fg);
    EXPECT_EQ("12.3456", g_drawn[std::make_pair(1, 4)].text);
}

TEST_F(RecordGridTest, Screenshot) {
    host.MoveWindow(880, 440, 640, 260);
    grid.MoveWindow(0, 0, 620, 220);
    Give(kRows);
    ClickAt(grid.m_hWnd, Centre(0, 4));  // sorted by price, ascending
    // Row 2 after the sort is the second cheapest record, not the second one in kRows.
    grid.SetRowHighLight(2);
    Drain();
    EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "GridBoxTest-records.png"));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The T-board grid
// ---------------------------------------------------------------------------------------------
namespace {

// Length of one board record in bytes. It is odd, so the numbers in most records are unaligned and
// have to be written with memcpy.
const int kTRow = 657;
// Byte offsets within a record. The last field starts at 629 and takes 8 bytes, so it ends at 637,
// inside the 657.
const int kCallCode = 16, kCallLast = 72, kCallVol = 280, kStrike = 308, kPutCode = 365, kPutLast = 421,
          kPutVol = 629;

std::string g_clipboard;
// Stands in for the clipboard, so a test can read the copied text from g_clipboard. A null text is
// stored as an empty string.
BOOL CatchClipboard(LPCSTR text) {
    g_clipboard = text ? text : "";
    return TRUE;
}

class TGridTest : public GridHostTest {
public:
    CKR_Com_TWnd board;
    std::vector<char> rows;

    void SetUp() override {
        GridHostTest::SetUp();
        host.pointMsg = WM_KR_TGRID_UPPOINT;
        ASSERT_TRUE(board.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(6, 4, 676, 300), &host, 111000));
        // Each half's heads are given from the middle outwards. The board reverses the call half,
        // so its volume column ends up at the far left.
        KRGRIDCTRL_HEAD call[] = {Head("合约", 31006, kCallCode, 24, 0, 90, 2), Head("最新", 31009, kCallLast, 8, 4, 70, 3),
                                  Head("成交量", 31007, kCallVol, 8, 0, 70, 3)};
        KRGRIDCTRL_HEAD middle[] = {Head("C <行权价> P", 31009, kStrike, 8, 4, 110, 1)};
        KRGRIDCTRL_HEAD put[] = {Head("合约", 31006, kPutCode, 24, 0, 90, 2), Head("最新", 31009, kPutLast, 8, 4, 70, 3),
                                 Head("成交量", 31007, kPutVol, 8, 0, 70, 3)};
        ASSERT_EQ(0, board.SetTypeHeadInfo(call, 3, middle, 1, put, 3, kTRow));
        // Nine strikes.
        rows.assign((size_t)9 * kTRow, 0);
        for (int i = 0; i < 9; ++i) {
            char* r = rows.data() + (size_t)i * kTRow;
            // For i = 2 the strike is 23000, the call 3000 - 600 + 20 = 2420 and the put 200 + 560
            // = 760. With four decimals they show as 2.3000, 0.2420 and 0.0760 in grid row 3. The
            // call price stays positive up to the last row, where it is 620.
            int64_t strike = 22000 + i * 500, callLast = 3000 - i * 300 + 20, putLast = 200 + i * 280, vol = 1000 + i;
            std::snprintf(r + kCallCode, 24, "510050C%d", 2200 + i * 50);
            std::snprintf(r + kPutCode, 24, "510050P%d", 2200 + i * 50);
            std::memcpy(r + kCallLast, &callLast, 8);
            std::memcpy(r + kPutLast, &putLast, 8);
            std::memcpy(r + kCallVol, &vol, 8);
            vol += 100;
            std::memcpy(r + kPutVol, &vol, 8);
            std::memcpy(r + kStrike, &strike, 8);
        }
        ASSERT_EQ(0, board.SetGridCtrlData(rows.data(), 9));
        rows[kCallCode] = 'X';  // the board holds its own copy
        Drain();
    }
    void TearDown() override {
        // Removed after every test, set or not, so a hook installed by one test cannot catch the
        // text of another.
        AfxSetClipboardHook(nullptr);
        if (board.m_hWnd) board.DestroyWindow();
        GridHostTest::TearDown();
    }
    // In client coordinates of the inner grid, so clicks must go to GridWnd() and not to the
    // board's own window.
    CPoint Centre(int row, int col) {
        CRect rc;
        EXPECT_TRUE(board.GetGrid()->GetCellRect(row, col, &rc));
        return rc.CenterPoint();
    }
    HWND GridWnd() { return board.GetGrid()->m_hWnd; }
};

TEST_F(TGridTest, HalvesAreMirroredAroundTheMiddle) {
    CKR_GridCtrlExt* g = board.GetGrid();
    ASSERT_EQ(7, g->GetColumnCount());
    ASSERT_EQ(10, g->GetRowCount());
    const char* heads[] = {"成交量", "最新", "合约", "C <行权价> P", "合约", "最新", "成交量"};
    for (int c = 0; c < 7; ++c) EXPECT_STREQ(heads[c], g->GetItemText(0, c)) << c;
    const char* row3[] = {"1002", "0.2420", "510050C2300", "2.3000", "510050P2300", "0.0760", "1102"};
    for (int c = 0; c < 7; ++c) EXPECT_STREQ(row3[c], g->GetItemText(3, c)) << c;
    char* p = nullptr;
    int n = 0;
    board.GetGridCtrlData(p, n);
    ASSERT_EQ(9, n);
    // The fixture overwrote this byte in its own buffer with 'X' after handing the rows over, so
    // the '5' can come only from the board's copy.
    EXPECT_EQ('5', p[kCallCode]);
}

TEST_F(TGridTest, ClicksAndReleasesGoToTheParent) {
    // The side is 1 for the call half, columns 0 to 2, and 0 for the put half. The middle strike
    // column also counts as 0, as the third case shows.
    struct Case {
        int row, col;
        LPARAM side;
    } cases[] = {{2, 1, 1}, {5, 5, 0}, {9, 3, 0}, {1, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.col);
        host.posted.clear();
        CPoint p = Centre(k.row, k.col);
        ClickAt(GridWnd(), p);
        // The press posts the click, and the release posts the point first and then the button-up.
        // The parent can rely on having the point when the button-up arrives.
        ASSERT_EQ(3u, host.posted.size());
        EXPECT_EQ((UINT)WM_KR_TGRID_CLICK, host.posted[0].msg);
        EXPECT_EQ((WPARAM)k.row, host.posted[0].w);
        EXPECT_EQ(k.side, host.posted[0].l);
        EXPECT_EQ((UINT)WM_KR_TGRID_UPPOINT, host.posted[1].msg);
        // The board reports the release point in the parent's client coordinates, so the expected
        // point is mapped from the grid to the host.
        CPoint inHost = p;
        ::MapWindowPoints(GridWnd(), host.m_hWnd, &inHost, 1);
        EXPECT_EQ(inHost.x, host.posted[1].pt.x);
        EXPECT_EQ(inHost.y, host.posted[1].pt.y);
        EXPECT_EQ((UINT)WM_KR_TGRID_BUTTONUP, host.posted[2].msg);
        EXPECT_EQ((WPARAM)k.row, host.posted[2].w);
        EXPECT_EQ(k.side, host.posted[2].l);
        EXPECT_EQ(k.row, board.GetSelectRow());
    }
    // A release outside the board (a drag out) still reports the press's row and side.
    host.posted.clear();
    CPoint down = Centre(4, 2);
    board.GetGrid()->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    // The board is 670 by 296 pixels, so (700, 360) lies outside it. The row and side must come
    // from what was stored at the press, as no cell is under this point.
    board.GetGrid()->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(700, 360));
    Drain();
    ASSERT_EQ(3u, host.posted.size());
    EXPECT_EQ((WPARAM)4, host.posted[2].w);
    EXPECT_EQ(1, host.posted[2].l);
    CPoint out(700, 360);
    ::MapWindowPoints(GridWnd(), host.m_hWnd, &out, 1);
    EXPECT_EQ(out.x, host.posted[1].pt.x);
    // A double click.
    host.posted.clear();
    DoubleClickAt(GridWnd(), Centre(6, 4));
    ASSERT_FALSE(host.posted.empty());
    // Searched for rather than expected at a fixed place, because the clicks that make up the
    // double click post messages of their own.
    auto dbl = std::find_if(host.posted.begin(), host.posted.end(),
                            [](const Posted& m) { return m.msg == (UINT)WM_KR_TGRID_DBLCLK; });
    ASSERT_NE(host.posted.end(), dbl);
    EXPECT_EQ((WPARAM)6, dbl->w);
    EXPECT_EQ(0, dbl->l);
}

// A press held on the board with the real pointer while a menu takes the mouse: the board lets the press go.
// A release that comes later from a press elsewhere (the pointer pressed beside the board, released over it)
// reports nothing for the press the menu ended.
TEST_F(TGridTest, APressEndsWhenAMenuTakesTheMouse) {
    // The test uses the real pointer and button, whose input goes to whatever window is on top.
    ASSERT_TRUE(BringToForeground(host.m_hWnd));
    CPoint p = Centre(4, 2);
    ::ClientToScreen(GridWnd(), &p);
    ASSERT_TRUE(::SetCursorPos(p.x, p.y));
    ASSERT_TRUE(SendLeftButton(false));
    // Waiting for the capture proves the press was handled before the menu opens; otherwise the
    // menu could come first and the test would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == GridWnd(); }, 5000)) << "the press holds the mouse";
    HWND captureInMenu = nullptr;
    // The first function blocks inside TrackPopupMenu, so the second one, run while the menu is
    // open, is the place to read who holds the mouse.
    EXPECT_TRUE(WithOpenMenu(
        host.m_hWnd,
        [&] {
            CMenu menu;
            menu.CreatePopupMenu();
            menu.AppendMenu(MF_STRING, 1, "刷新");
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, p.x, p.y, &host);
        },
        [&](HWND) { captureInMenu = ::GetCapture(); }));
    EXPECT_NE(captureInMenu, GridWnd());
    // Released beside the board; then a press beside it and a release over it.
    CRect board;
    ::GetWindowRect(GridWnd(), &board);
    CRect hostRect;
    host.GetWindowRect(&hostRect);
    ASSERT_LT(board.bottom, hostRect.bottom) << "the host shows ground below the board";
    // Halfway between the bottom of the grid and that of the host, in screen coordinates. Here
    // board is the local rectangle, which hides the fixture's window of that name.
    const CPoint beside(board.left + 5, (board.bottom + hostRect.bottom) / 2);
    ASSERT_TRUE(::SetCursorPos(beside.x, beside.y));
    ASSERT_TRUE(SendLeftButton(true));
    // The high word of GetQueueStatus tells which input is still in the queue, so zero means that
    // the real mouse events have been taken out.
    ASSERT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000));
    // Cleared after the first release, so the check below covers just the press beside the board
    // and the release over it.
    host.posted.clear();
    ASSERT_TRUE(SendLeftButton(false));
    ASSERT_TRUE(::SetCursorPos(p.x, p.y));
    ASSERT_TRUE(SendLeftButton(true));
    ASSERT_TRUE(PumpUntil([] { return HIWORD(::GetQueueStatus(QS_INPUT)) == 0; }, 3000));
    Drain();
    EXPECT_EQ(::GetCapture(), nullptr);
    for (const Posted& m : host.posted) EXPECT_NE((UINT)WM_KR_TGRID_BUTTONUP, m.msg) << "a release reported for row " << m.w;
}

TEST_F(TGridTest, ContextMenuItemsPostTheirMessages) {
    const UINT items[] = {WM_KR_TGRID_COPY, WM_KR_TGRID_REFRESH, WM_KR_TGRID_COLUMNS};
    for (UINT id : items) {
        host.posted.clear();
        // The answer is set up before the right click, since the menu is modal and the test cannot
        // choose an item while it is open.
        AnswerMenu(id);
        CPoint p = Centre(3, 1);
        board.GetGrid()->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        board.GetGrid()->PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Drain();
        // Exactly one post, so the right button must not also report a click or a release to the
        // parent.
        ASSERT_EQ(1u, host.posted.size());
        EXPECT_EQ(id, host.posted[0].msg);
    }
    ASSERT_FALSE(ModalLog().empty());
    EXPECT_EQ("复制|刷新|列设置", ModalLog().back().text);
}

TEST_F(TGridTest, CopyDataPutsTabSeparatedLinesOnTheClipboard) {
    AfxSetClipboardHook(&CatchClipboard);
    KRGRIDCTRL_HEAD call[] = {Head("最新", 31009, kCallLast, 8, 4, 70, 3)};
    KRGRIDCTRL_HEAD middle[] = {Head("行权价", 31009, kStrike, 8, 3, 90, 1)};
    KRGRIDCTRL_HEAD put[] = {Head("最新", 31009, kPutLast, 8, 4, 70, 3)};
    // Replaces the heads from SetUp, after which the board has three columns instead of seven.
    ASSERT_EQ(0, board.SetTypeHeadInfo(call, 1, middle, 1, put, 1, kTRow));
    std::vector<char> two(rows.begin(), rows.begin() + 2 * kTRow);
    ASSERT_EQ(0, board.SetGridCtrlData(two.data(), 2));
    ASSERT_EQ(0, board.CopyData());
    // A header line and then one line a row, each ended by CR LF, the last one too. The strike
    // head has three decimals, so 22000 is copied as 2.200 while the prices keep four.
    EXPECT_EQ("最新\t行权价\t最新\r\n0.3020\t2.200\t0.0200\r\n0.2720\t2.250\t0.0480\r\n", g_clipboard);
    // A record size of zero is refused.
    EXPECT_EQ(-1, board.SetTypeHeadInfo(call, 1, middle, 1, put, 1, 0));
}

TEST_F(TGridTest, Screenshot) {
    host.MoveWindow(880, 440, 700, 300);
    board.MoveWindow(0, 0, 684, 262);
    // The click selects row 5, so the picture shows the selected look. The test itself checks only
    // that the picture could be saved.
    ClickAt(GridWnd(), Centre(5, 1));
    board.RefleshSelectRow();
    Drain();
    EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "GridBoxTest-tboard.png"));
}

}  // namespace
