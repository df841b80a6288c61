// The grid kit driven as a user and as the windows drive it: geometry over many layouts, cells by
// run-time class, virtual mode over 100,000 rows, selection modes and header sorting by posted
// clicks and keys, the in-place editor's round trip, the title tip, and what each paint draws.
#include "GridCtrl.h"
#include "GridTestHost.h"
#include "GridTestRes.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A grid as the windows derive it: answers its own display requests and hears ended edits.
class CTestGrid : public CGridCtrl {
public:
    // Requests pile up here in the order they come, repeats included, so a test clears the list
    // just before the paint it wants to measure and can then tell whether a cell was asked for
    // twice.
    std::vector<CCellID> asked;
    std::vector<std::pair<CCellID, std::string>> endEdits;

    // The edit is noted before the base class handles it, so the record holds the text as it
    // arrived. An edit ended with Escape adds nothing here, although the host still hears its end.
    void OnEndEditCell(int nRow, int nCol, CString str) override {
        endEdits.push_back({CCellID(nRow, nCol), (LPCSTR)str});
        CGridCtrl::OnEndEditCell(nRow, nCol, str);
    }
    // MFC's parent hands the notification back to the control through the reflect entry in the map
    // below, so the grid itself supplies the answers. The text is built from the position alone,
    // so cell 50000,3 reads "R50000 C3" without any stored data.
    afx_msg void OnGetDispInfo(NMHDR* p, LRESULT* r) {
        GV_DISPINFO* di = (GV_DISPINFO*)p;
        asked.push_back(CCellID(di->item.row, di->item.col));
        // The mask says what the grid wants this time. Text is formatted when its bit is set and
        // is otherwise left as it came.
        if (di->item.mask & GVIF_TEXT) di->item.strText.Format("R%d C%d", di->item.row, di->item.col);
        if (di->item.row == 7) di->item.crBkClr = RGB(255, 230, 200);
        *r = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestGrid, CGridCtrl)
    ON_NOTIFY_REFLECT(GVN_GETDISPINFO, OnGetDispInfo)
END_MESSAGE_MAP()

// Cells of the test's own classes: each counts its own draws.
class CCountingCell : public CGridCell {
    DECLARE_DYNCREATE(CCountingCell)
public:
    // The count belongs to the cell object, not to the grid, so a test can show that one
    // particular object was asked to draw.
    int draws = 0;
    BOOL Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bErase) override {
        // Counted before the base class draws, so a call counts even when the base returns FALSE
        // because there was nothing to draw into.
        ++draws;
        return CGridCell::Draw(pDC, nRow, nCol, rect, bErase);
    }
};
IMPLEMENT_DYNCREATE(CCountingCell, CGridCell)

class CMarkCell : public CCountingCell {
    // It adds nothing but a run-time class of its own. That is enough to tell a retyped cell from
    // its neighbours, and as it derives from CCountingCell, both kinds can be cast to that class
    // to read the draw count.
    DECLARE_DYNCREATE(CMarkCell)
};
IMPLEMENT_DYNCREATE(CMarkCell, CCountingCell)

// A derived in-place editor made by a derived cell with the grid's creation arguments.
struct EditorArgs {
    HWND parent = nullptr;
    CRect rect;
    UINT id = 0;
    // Row and column start at -1, which no real cell has, so arguments that were never filled in
    // cannot be mistaken for cell 0,0.
    int row = -1, col = -1;
    std::string text;
    UINT first = 0;
    DWORD style = 0;
};
// CQtyCell::Edit writes this and the test reads it after the editor has opened. It keeps the last
// call's values, so it means something only after an edit has been started.
EditorArgs g_editorArgs;

class CQtyEdit : public CInPlaceEdit {
public:
    CQtyEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn, CString sInitText,
             UINT nFirstChar)
        : CInPlaceEdit(pParent, rect, dwStyle, nID, nRow, nColumn, sInitText, nFirstChar) {
        // The base constructor has already created the window by this point, and a failed creation
        // leaves m_hWnd null, so there is nothing to send to. The limit applies to what is typed
        // from here on and does not shorten text already in the control.
        if (m_hWnd) SendMessage(EM_LIMITTEXT, 3, 0);
    }
};

class CQtyCell : public CGridCell {
    DECLARE_DYNCREATE(CQtyCell)
public:
    // The grid calls this with the cell's rectangle, the control id and the character that opened
    // the editor. The arguments are copied aside unchanged, then passed to the derived editor in
    // the same form, so what the test compares is what the editor really got.
    BOOL Edit(int nRow, int nCol, CRect rect, CPoint, UINT nID, UINT nChar) override {
        g_editorArgs = {GetGrid()->m_hWnd, rect, nID, nRow, nCol, GetText(), nChar,
                        (GetFormat() & DT_RIGHT) ? (DWORD)ES_RIGHT : (DWORD)ES_LEFT};
        // Set before the editor is constructed, so that messages sent while its window is being
        // created already find the cell in the editing state.
        m_bEditing = TRUE;
        m_pEditWnd = new CQtyEdit(GetGrid(), rect, g_editorArgs.style, nID, nRow, nCol, GetText(), nChar);
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CQtyCell, CGridCell)

class GridTest : public GridHostTest {
public:
    CTestGrid grid;

    void SetUp() override {
        // The host window is the grid's parent, so it has to exist before the grid is created.
        // TearDown goes the other way round: grid first, then host.
        GridHostTest::SetUp();
        // An empty creation rectangle, then a move: the usual way windows place their grids.
        ASSERT_TRUE(grid.Create(CRect(0, 0, 0, 0), &host, kGridId));
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the grid may have no window
        // to destroy.
        if (grid.m_hWnd) grid.DestroyWindow();
        GridHostTest::TearDown();
    }

    // Moves the grid and then empties the message queue, so anything the new size has posted is
    // dealt with before the test reads positions.
    void Place(int w, int h) {
        grid.MoveWindow(0, 0, w, h);
        Drain();
    }
    void Paint() {
        // UpdateWindow sends WM_PAINT at once, but only if some part of the window is invalid. A
        // test that wants a full repaint therefore calls Invalidate first.
        grid.UpdateWindow();
        Drain();
    }
    // The point is in client coordinates and is taken from the current layout, so it must be asked
    // for again after scrolling or resizing. EXPECT is used because an ASSERT can only return from
    // a function that gives back nothing.
    CPoint Centre(int row, int col) {
        CRect rc;
        EXPECT_TRUE(grid.GetCellRect(row, col, &rc)) << row << "," << col;
        return rc.CenterPoint();
    }
    void ClickCell(int row, int col, UINT flags = 0) { ClickAt(grid.m_hWnd, Centre(row, col), flags); }
    void DoubleClickCell(int row, int col) { DoubleClickAt(grid.m_hWnd, Centre(row, col)); }
    // The key goes to the grid's window by handle, whatever window has the focus, and the queue is
    // drained so its effects can be checked on the next line.
    void Key(UINT vk) {
        PostKey(grid.m_hWnd, vk);
        Drain();
    }
    // Finds an open editor by looking for a child window of class Edit. Null means that none is
    // open, which is how the tests check that an edit was refused.
    HWND Editor() { return ::FindWindowExA(grid.m_hWnd, nullptr, "Edit", nullptr); }
    // Gives every cell, headers included, a text made of its own position, such as "2,1" for row
    // 2, column 1. A text that ends up in the wrong cell is then easy to spot.
    void FillTexts() {
        for (int r = 0; r < grid.GetRowCount(); ++r)
            for (int c = 0; c < grid.GetColumnCount(); ++c) {
                CString s;
                s.Format("%d,%d", r, c);
                grid.SetItemText(r, c, s);
            }
    }
};

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------
struct Layout {
    const char* name;
    int rows, cols, fixedRows, fixedCols;
    int colWidth, rowHeight;  // base sizes; every third column/row is wider/taller
    // These are target indexes, not distances. A value no greater than the fixed count means no
    // scrolling that way, and one past the end is cut to the last row or column, so 1000 with 60
    // rows becomes row 59.
    int scrollRows, scrollCols;
};

// Each layout is built on the same grid, the fixed cells' rectangles are noted, and the grid is
// scrolled. After that every cell on screen is checked in both directions: position to rectangle
// through GetCellRect, then points of that rectangle back to the position through GetCellFromPt.
TEST_F(GridTest, CellRectAndCellFromPointAgreeOverLayouts) {
    const Layout layouts[] = {
        {"plain", 8, 5, 0, 0, 70, 20, 0, 0},
        {"header row and column", 30, 12, 1, 1, 60, 18, 0, 0},
        {"two fixed rows, scrolled", 200, 6, 2, 1, 80, 22, 37, 0},
        {"scrolled both ways", 120, 40, 1, 2, 45, 19, 11, 9},
        {"only fixed", 2, 3, 2, 3, 50, 20, 0, 0},
        {"scrolled to the end", 60, 20, 1, 1, 55, 21, 1000, 1000},
    };
    Place(600, 360);
    for (const Layout& L : layouts) {
        SCOPED_TRACE(L.name);
        grid.DeleteAllItems();
        grid.SetRowCount(L.rows);
        grid.SetColumnCount(L.cols);
        grid.SetFixedRowCount(L.fixedRows);
        grid.SetFixedColumnCount(L.fixedCols);
        // Uneven sizes make sure that positions are summed and not multiplied. With a base of 70
        // the columns run 70, 70, 87, so the fourth one starts at 227 and not at 210. Rows vary in
        // the same way but on a different remainder.
        for (int c = 0; c < L.cols; ++c) grid.SetColumnWidth(c, L.colWidth + (c % 3 == 2 ? 17 : 0));
        for (int r = 0; r < L.rows; ++r) grid.SetRowHeight(r, L.rowHeight + (r % 3 == 1 ? 6 : 0));
        // These have to be taken before any scrolling, since they are what the fixed cells are
        // compared with afterwards.
        std::map<std::pair<int, int>, CRect> fixedBefore;
        for (int r = 0; r < L.rows; ++r)
            for (int c = 0; c < L.cols; ++c)
                if (grid.IsCellFixed(r, c)) grid.GetCellRect(r, c, &fixedBefore[{r, c}]);
        if (L.scrollRows > L.fixedRows) grid.EnsureVisible(std::min(L.rows - 1, L.scrollRows), L.fixedCols);
        if (L.scrollCols > L.fixedCols) {
            // The sideways scroll names the row that is now at the top, so that it does not undo
            // the vertical scroll made just before. The max keeps the row out of the fixed area
            // when no non-fixed cell is on top.
            int row = std::max(L.fixedRows, grid.GetTopleftNonFixedCell().row);
            grid.EnsureVisible(row, std::min(L.cols - 1, L.scrollCols));
        }
        CRect client;
        grid.GetClientRect(&client);
        int checked = 0;
        for (int r = 0; r < L.rows; ++r)
            for (int c = 0; c < L.cols; ++c) {
                CRect rc;
                BOOL has = grid.GetCellRect(r, c, &rc);
                // A header cell may still move along its own direction: a cell in a fixed row can
                // shift left or right with its column. So only the coordinate that must hold still
                // is compared.
                if (grid.IsCellFixed(r, c) && has) {
                    // Fixed rows keep their place up and down, fixed columns left and right.
                    CRect before = fixedBefore[std::make_pair(r, c)];
                    if (r < L.fixedRows) {
                        EXPECT_EQ(before.top, rc.top) << r << "," << c;
                    }
                    if (c < L.fixedCols) {
                        EXPECT_EQ(before.left, rc.left) << r << "," << c;
                    }
                }
                if (r < L.fixedRows && c < L.fixedCols) {
                    ASSERT_TRUE(has);  // the corner never scrolls
                    EXPECT_EQ(fixedBefore[std::make_pair(r, c)], rc);
                }
                // GetCellRect may give a rectangle that starts beyond the client area. Such cells
                // are passed over, while cells cut by the edge stay in the check.
                if (!has || rc.left >= client.right || rc.top >= client.bottom) continue;
                // A cell's rectangle is one pixel less than its column and row size, so a column
                // of 70 gives a width of 69.
                EXPECT_EQ(grid.GetColumnWidth(c) - 1, rc.Width());
                EXPECT_EQ(grid.GetRowHeight(r) - 1, rc.Height());
                // Since the rectangle is one pixel short, its right and bottom edges are the
                // cell's own last pixels and must still map to this cell. For a 70-wide column
                // starting at 0, right is 69 and the next cell starts at 70.
                CPoint corners[] = {rc.TopLeft(), rc.BottomRight(), rc.CenterPoint(), {rc.right, rc.top},
                                    {rc.left, rc.bottom}};
                for (CPoint p : corners) {
                    if (!client.PtInRect(p)) continue;
                    EXPECT_EQ(CCellID(r, c), grid.GetCellFromPt(p)) << r << "," << c << " at " << p.x << "," << p.y;
                }
                ++checked;
            }
        // Without this, a layout that showed no cells at all would pass, because the loop above
        // would have compared nothing.
        EXPECT_GT(checked, 0);
        // The top-left non-fixed cell stands right after the fixed area.
        CCellID tl = grid.GetTopleftNonFixedCell();
        // The other branch is for grids made up wholly of fixed cells, such as 2 rows with 2
        // fixed. They have no cell that can scroll, so the top-left one must come back invalid.
        if (L.rows > L.fixedRows && L.cols > L.fixedCols) {
            ASSERT_TRUE(tl.IsValid());
            CRect rc;
            ASSERT_TRUE(grid.GetCellRect(tl, &rc));
            // In the layout with two fixed rows the heights are 22 and 28, so the first scrolling
            // row has to start at 50.
            EXPECT_EQ(grid.GetFixedRowHeight(), rc.top);
            EXPECT_EQ(grid.GetFixedColumnWidth(), rc.left);
            // The row just above the top one has been scrolled under the fixed rows, so it must
            // report no rectangle instead of one that overlaps the header.
            if (tl.row > L.fixedRows) {
                EXPECT_FALSE(grid.GetCellRect(tl.row - 1, tl.col, &rc));
            }
            if (L.scrollRows >= L.rows) {
                // Scrolled to the end: the last row is wholly in view.
                ASSERT_TRUE(grid.GetCellRect(L.rows - 1, tl.col, &rc));
                EXPECT_LE(rc.bottom, client.bottom);
                EXPECT_EQ(L.rows - 1, grid.GetUnobstructedNonFixedCellRange().GetMaxRow());
            }
        } else {
            EXPECT_FALSE(tl.IsValid());
        }
        // Beyond the last column and row there is no cell.
        CCellID beyond = grid.GetCellFromPt(CPoint(client.right - 1, client.bottom - 1));
        // The plain layout is 4 columns of 70 and one of 87, 367 pixels in a grid 600 wide, so the
        // bottom right corner lies past the last column. Wider layouts fill the client area and
        // skip this check.
        if (grid.GetVirtualWidth() < client.right) {
            EXPECT_EQ(-1, beyond.col);
        }
    }
}

TEST_F(GridTest, EmptyCreationRectangleThenMoveLaysOut) {
    grid.SetRowCount(100);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    // Before the move the grid has no room: nothing in view.
    CCellRange none = grid.GetUnobstructedNonFixedCellRange();
    // An empty range shows itself by a maximum below its minimum, so code that loops from one to
    // the other does nothing.
    EXPECT_LT(none.GetMaxRow(), none.GetMinRow());
    Place(400, 200);
    CCellRange vis = grid.GetVisibleNonFixedCellRange();
    ASSERT_TRUE(vis.IsValid());
    EXPECT_EQ(1, vis.GetMinRow());
    // Adding 19 before dividing by 20 rounds a partly shown row up. Here 180 pixels remain under
    // the header, 199 / 20 gives 9, and the visible rows are 1 to 9.
    EXPECT_EQ(1 + (200 - 20 + 19) / 20 - 1, vis.GetMaxRow());  // partly visible rows count too
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(grid.m_hWnd, SB_VERT, &si));
    EXPECT_GT(si.nMax, 0);
    grid.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    CRect last;
    ASSERT_TRUE(grid.GetCellRect(99, 0, &last));
    CRect client;
    grid.GetClientRect(&client);
    EXPECT_LE(last.bottom, client.bottom);
    // Together with the check above, this says that the last row ends inside the window with less
    // than one row of empty space under it, so the grid neither stops short nor scrolls past the
    // end.
    EXPECT_GT(last.bottom, client.bottom - 20);
    int bottomTop = grid.GetTopleftNonFixedCell().row;
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);  // already at the end
    EXPECT_EQ(bottomTop, grid.GetTopleftNonFixedCell().row);
    grid.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(bottomTop - 1, grid.GetTopleftNonFixedCell().row);
    // The wheel goes three rows a notch.
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    // The wheel distance sits in the high word as a signed value, and the casts keep its sign. One
    // negative notch moves towards the end, from row 1 at the top to row 4.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
    EXPECT_EQ(4, grid.GetTopleftNonFixedCell().row);
}

// ---------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------
TEST_F(GridTest, CellsAreObjectsOfTheirRuntimeClassesAndDrawThemselves) {
    Place(500, 300);
    EXPECT_FALSE(grid.SetDefaultCellType(RUNTIME_CLASS(CWnd)));  // not a cell class
    // Set before there are any rows or columns, so the cells made by the counts below come out as
    // CCountingCell.
    ASSERT_TRUE(grid.SetDefaultCellType(RUNTIME_CLASS(CCountingCell)));
    grid.SetRowCount(6);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetItemText(2, 2, "保留");
    grid.SetItemFgColour(2, 2, RGB(1, 2, 3));
    // Text and colour are given before the type changes, so the checks after the loop can show
    // that they passed from the old object to the new one.
    ASSERT_TRUE(grid.SetCellType(2, 2, RUNTIME_CLASS(CMarkCell)));
    EXPECT_FALSE(grid.SetCellType(2, 3, RUNTIME_CLASS(CWnd)));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) {
            CGridCellBase* p = grid.GetCell(r, c);
            ASSERT_NE(nullptr, p);
            EXPECT_EQ(&grid, p->GetGrid());
            EXPECT_EQ(r == 2 && c == 2 ? RUNTIME_CLASS(CMarkCell) : RUNTIME_CLASS(CCountingCell), p->GetRuntimeClass());
            EXPECT_EQ(r < 1 || c < 1, p->IsFixed() != FALSE);
            // Default cells are chosen by whether the row and the column are fixed, which gives
            // four combinations. With one fixed row and one fixed column, this loop goes through
            // all of them.
            EXPECT_EQ(grid.GetDefaultCell(r < 1, c < 1), p->GetDefaultCell());
        }
    // The new object took over what the old one held.
    EXPECT_STREQ("保留", grid.GetItemText(2, 2));
    EXPECT_EQ(RGB(1, 2, 3), grid.GetItemFgColour(2, 2));

    grid.Invalidate(FALSE);
    Paint();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) {
            CGridCellBase* p = grid.GetCell(r, c);
            // The cast holds because the loop above has shown each cell to be a CCountingCell or a
            // CMarkCell. The check is for at least one draw, as earlier paints may have drawn the
            // cell too.
            EXPECT_GE(static_cast<CCountingCell*>(p)->draws, 1) << r << "," << c;
        }
}

// The cell is drawn straight into a bitmap, with no window paint involved, and one pixel is read
// back. That separates the colour a cell stores, which stays CLR_DEFAULT, from the colour it
// resolves to when drawn.
TEST_F(GridTest, DefaultColourTakesTheDefaultCellsColour) {
    grid.SetRowCount(3);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(10, 200, 30));
    grid.GetDefaultCell(TRUE, FALSE)->SetBackClr(RGB(40, 50, 160));
    grid.SetItemBkColour(1, 2, RGB(200, 0, 0));
    // With selection off, no highlight can cover the background colour that is about to be read.
    grid.EnableSelection(FALSE);
    struct Case {
        int row, col;
        COLORREF own, drawn;
    } cases[] = {
        {1, 1, CLR_DEFAULT, RGB(10, 200, 30)},
        {1, 2, RGB(200, 0, 0), RGB(200, 0, 0)},
        {0, 1, CLR_DEFAULT, RGB(40, 50, 160)},
    };
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    // The bitmap is made to match the screen's DC, because a new memory DC starts with a one-pixel
    // monochrome bitmap and a bitmap matching that would hold no colour.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 50, 30);
    ::ReleaseDC(nullptr, screen);
    // The DC's first bitmap is kept so it can be selected back at the end. A bitmap cannot be
    // deleted while it is selected into a DC.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    CDC dc;
    dc.Attach(mem);
    for (const Case& k : cases) {
        CGridCellBase* p = grid.GetCell(k.row, k.col);
        // CLR_DEFAULT must still be what the cell reports. Were the resolved colour written into
        // the cell, a later change of the default cell would no longer reach it.
        EXPECT_EQ(k.own, p->GetBackClr());
        ASSERT_TRUE(p->Draw(&dc, k.row, k.col, CRect(0, 0, 49, 29), TRUE));
        EXPECT_EQ(k.drawn, ::GetPixel(mem, 2, 2)) << k.row << "," << k.col;
    }
    // Nothing to draw into: no drawing.
    EXPECT_FALSE(grid.GetCell(1, 1)->Draw(&dc, 1, 1, CRect(5, 5, 5, 20), TRUE));
    EXPECT_FALSE(grid.GetCell(1, 1)->Draw(nullptr, 1, 1, CRect(0, 0, 10, 10), TRUE));
    // Detached so that the CDC's destructor leaves the DC alone; the test deletes it by hand two
    // steps further on.
    dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

// Owners keep marks of their own in the same state word as the grid's flags. The test sets such
// bits on four cells, runs everything that changes selection and focus, and checks after each step
// that exactly those bits are still there.
TEST_F(GridTest, OwnerStateBitsSurviveClicksSelectionAndFocus) {
    Place(500, 300);
    grid.SetRowCount(8);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    const UINT kChosen = 0x40, kHover = 0x100, kMark = 0x200;
    const struct {
        int row, col;
        UINT bits;
    } owned[] = {{2, 2, kChosen}, {3, 3, kHover}, {4, 4, kMark}, {5, 2, kChosen | kHover | kMark}};
    // The bits are added to the state already present, so flags the grid has set on the cell are
    // not lost.
    for (auto& o : owned) grid.SetItemState(o.row, o.col, grid.GetItemState(o.row, o.col) | o.bits);
    // The kit's own bits are clear of the owners'.
    const UINT kitBits[] = {GVIS_FOCUSED, GVIS_SELECTED, GVIS_DROPHILITED, GVIS_READONLY, GVIS_FIXED,
                            GVIS_FIXEDROW, GVIS_FIXEDCOL, GVIS_MODIFIED};
    for (UINT b : kitBits) EXPECT_EQ(0u, b & (kChosen | kHover | kMark));

    // The steps run in order on one grid, and each starts from the selection and focus left by the
    // step before. Moving a step therefore changes what the later ones test.
    std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"click", [&] { ClickCell(2, 2); }},
        {"shift click", [&] { ClickCell(5, 4, MK_SHIFT); }},
        {"key down", [&] { Key(VK_DOWN); }},
        {"click another", [&] { ClickCell(3, 3); }},
        {"range", [&] { grid.SetSelectedRange(1, 1, 7, 5); }},
        {"reset", [&] { grid.ResetSelectedRange(); }},
        {"focus moved", [&] { grid.SetFocusCell(4, 4); grid.SetFocusCell(5, 2); }},
        {"row header click", [&] { ClickCell(4, 0); }},
    };
    for (auto& step : steps) {
        step.second();
        for (auto& o : owned)
            EXPECT_EQ(o.bits, grid.GetItemState(o.row, o.col) & (kChosen | kHover | kMark))
                << step.first << " at " << o.row << "," << o.col;
    }
    // An owner that sets a fixed cell's state outright keeps it fixed.
    grid.GetCell(0, 3)->SetState(kHover);
    EXPECT_TRUE(grid.GetCell(0, 3)->IsFixedRow());
    EXPECT_EQ(grid.GetDefaultCell(TRUE, FALSE), grid.GetCell(0, 3)->GetDefaultCell());
    EXPECT_TRUE(grid.GetItemState(0, 3) & kHover);
}

// ---------------------------------------------------------------------------------------------
// Virtual mode
// ---------------------------------------------------------------------------------------------
TEST_F(GridTest, VirtualModeAsksOnlyForVisibleCellsOfAHundredThousandRows) {
    Place(500, 300);
    grid.EnableTitleTips(FALSE);  // only paints ask in this test
    // Switched on before the row count is set, so the grid does not build cell objects for the
    // 100,001 rows.
    grid.SetVirtualMode(TRUE);
    grid.SetRowCount(100001);
    grid.SetColumnCount(5);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    EXPECT_EQ(nullptr, grid.GetCell(5, 2));  // no cell objects
    // Reading a text goes through the same display request as painting and so leaves an entry in
    // the list, which is cleared before the first page is counted.
    EXPECT_STREQ("R50000 C3", grid.GetItemText(50000, 3));

    // The expected requests are the visible scrolling cells plus the fixed row and fixed column,
    // each cell once. The counts settle that none is missing or repeated, and the loop settles
    // that none lies outside the view.
    auto checkAsked = [&](const char* when) {
        CCellRange vis = grid.GetVisibleNonFixedCellRange();
        ASSERT_TRUE(vis.IsValid()) << when;
        int visibleRows = vis.GetRowSpan() + 1, visibleCols = vis.GetColSpan() + 1;  // with the fixed ones
        // A set drops repeats, so if it is as large as the list, no cell was asked for twice in
        // that paint.
        std::set<CCellID> unique(grid.asked.begin(), grid.asked.end());
        EXPECT_EQ(grid.asked.size(), unique.size()) << when << ": a cell was asked twice";
        EXPECT_EQ((size_t)(visibleRows * visibleCols), unique.size()) << when;
        for (const CCellID& id : unique) {
            // The range's own first column is passed in so that this tests the row alone; the
            // column is judged separately on the next line. Header cells would otherwise fall
            // outside the range.
            bool rowIn = id.row == 0 || vis.InRange(id.row, vis.GetMinCol());
            bool colIn = id.col == 0 || (id.col >= vis.GetMinCol() && id.col <= vis.GetMaxCol());
            EXPECT_TRUE(rowIn && colIn) << when << ": asked for " << id.row << "," << id.col;
        }
    };
    grid.asked.clear();
    grid.Invalidate(FALSE);
    Paint();
    checkAsked("first page");
    EXPECT_EQ(CCellID(1, 1), grid.GetTopleftNonFixedCell());

    grid.EnsureVisible(100000, 4);
    CCellID tl = grid.GetTopleftNonFixedCell();
    CRect client, last, top;
    grid.GetClientRect(&client);
    ASSERT_TRUE(grid.GetCellRect(100000, 4, &last));
    ASSERT_TRUE(grid.GetCellRect(tl, &top));
    EXPECT_LE(last.bottom, client.bottom);
    // Whole rows that fit under the header. If 14 fit, the last page runs from row 99987 to row
    // 100000, which is the sum on the next line.
    int fitting = (client.Height() - grid.GetFixedRowHeight()) / 20;
    EXPECT_EQ(100000 - fitting + 1, tl.row);
    EXPECT_EQ(grid.GetFixedRowHeight(), top.top);
    EXPECT_EQ(100000, grid.GetUnobstructedNonFixedCellRange().GetMaxRow());
    grid.asked.clear();
    // There is no Invalidate here: the scroll itself must have left the whole page to be
    // repainted, or the count in the check below falls short.
    Paint();
    checkAsked("last page");
    EXPECT_TRUE(std::count(grid.asked.begin(), grid.asked.end(), CCellID(100000, 4)) == 1);
    // Counts requests for rows far from the last page. One left over from the first page would
    // show that the paint used an old scroll position.
    EXPECT_EQ(0, std::count_if(grid.asked.begin(), grid.asked.end(), [](const CCellID& c) { return c.row > 0 && c.row < 99000; }));

    // Selection lives in the grid, not in cells.
    ClickCell(tl.row + 1, 2);
    // There is no cell object to hold a flag in this mode, so the state must be worked out from
    // the grid's own selection and focus.
    EXPECT_TRUE(grid.GetItemState(tl.row + 1, 2) & GVIS_SELECTED);
    EXPECT_TRUE(grid.GetItemState(tl.row + 1, 2) & GVIS_FOCUSED);
}

// ---------------------------------------------------------------------------------------------
// Selection and sorting
// ---------------------------------------------------------------------------------------------
TEST_F(GridTest, SelectionModesByClicksAndKeys) {
    struct Case {
        const char* name;
        std::function<void(CGridCtrl&)> mode;
        std::function<void(GridTest&)> act;
        CCellRange selected;  // invalid: nothing selected
        int count;
        CCellID focus;
    };
    // The range is the box around the selection, while the count covers the selected cells alone.
    // In list mode with a control click, rows 2 and 4 are selected, so the box spans rows 2 to 4
    // but the count is 10, not 15. One page down from row 1 lands on row 7, and a second one stops
    // at row 9, the last.
    const Case cases[] = {
        {"off", [](CGridCtrl& g) { g.EnableSelection(FALSE); },
         [](GridTest& t) { t.ClickCell(3, 2); t.Key(VK_DOWN); }, CCellRange(), 0, CCellID(4, 2)},
        {"single row, shift click", [](CGridCtrl& g) { g.SetSingleRowSelection(TRUE); },
         [](GridTest& t) { t.ClickCell(3, 2); t.ClickCell(5, 3, MK_SHIFT); }, CCellRange(5, 1, 5, 5), 5, CCellID(5, 3)},
        {"single row, key up", [](CGridCtrl& g) { g.SetSingleRowSelection(TRUE); },
         [](GridTest& t) { t.ClickCell(3, 2); t.Key(VK_UP); }, CCellRange(2, 1, 2, 5), 5, CCellID(2, 2)},
        {"range by shift click", [](CGridCtrl&) {},
         [](GridTest& t) { t.ClickCell(2, 2); t.ClickCell(4, 3, MK_SHIFT); }, CCellRange(2, 2, 4, 3), 6, CCellID(4, 3)},
        {"range then a key", [](CGridCtrl&) {},
         [](GridTest& t) { t.ClickCell(2, 2); t.ClickCell(4, 3, MK_SHIFT); t.Key(VK_RIGHT); }, CCellRange(4, 4, 4, 4), 1,
         CCellID(4, 4)},
        {"list mode, control click", [](CGridCtrl& g) { g.SetListMode(TRUE); },
         [](GridTest& t) { t.ClickCell(2, 2); t.ClickCell(4, 2, MK_CONTROL); }, CCellRange(2, 1, 4, 5), 10, CCellID(4, 2)},
        {"row header", [](CGridCtrl&) {}, [](GridTest& t) { t.ClickCell(3, 0); }, CCellRange(3, 1, 3, 5), 5,
         CCellID(3, 1)},
        {"page down and end", [](CGridCtrl&) {},
         [](GridTest& t) { t.ClickCell(1, 1); t.Key(VK_NEXT); t.Key(VK_NEXT); t.Key(VK_END); }, CCellRange(9, 5, 9, 5), 1,
         CCellID(9, 5)},
        {"one page down", [](CGridCtrl&) {}, [](GridTest& t) { t.ClickCell(1, 1); t.Key(VK_NEXT); },
         CCellRange(7, 1, 7, 1), 1, CCellID(7, 1)},
    };
    Place(420, 160);  // room for about six rows: page down moves
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        grid.DeleteAllItems();
        // All cases share one grid, so the modes go back to their usual settings first and the
        // case's own mode is applied once the rows and columns stand.
        grid.EnableSelection(TRUE);
        grid.SetSingleRowSelection(FALSE);
        grid.SetListMode(FALSE);
        grid.SetRowCount(10);
        grid.SetColumnCount(6);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        for (int c = 0; c < 6; ++c) grid.SetColumnWidth(c, 60);
        k.mode(grid);
        k.act(*this);
        EXPECT_EQ(k.count, grid.GetSelectedCount());
        CCellRange sel = grid.GetSelectedCellRange();
        EXPECT_EQ(k.selected, sel) << sel.GetMinRow() << "," << sel.GetMinCol() << "-" << sel.GetMaxRow() << ","
                                   << sel.GetMaxCol();
        EXPECT_EQ(k.focus, grid.GetFocusCell()) << grid.GetFocusCell().row << "," << grid.GetFocusCell().col;
        // The grid answers this question in two ways, by its selection and by the cell's state
        // bits. They must agree for every cell, headers included.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(grid.IsCellSelected(r, c) != FALSE, (grid.GetItemState(r, c) & GVIS_SELECTED) != 0);
    }
}

TEST_F(GridTest, HeaderClickSortsByTextBothWays) {
    Place(400, 200);
    grid.SetRowCount(6);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetHeaderSort(TRUE);
    const char* fruit[] = {"banana", "apple", "cherry", "date", "apple2"};
    // Each tag begins like its row's fruit. When column 1 is sorted, this column must follow in
    // step, which shows that rows were moved and not just the texts of one column.
    const char* tag[] = {"b", "a", "c", "d", "a2"};
    for (int i = 0; i < 5; ++i) {
        grid.SetItemText(i + 1, 1, fruit[i]);
        grid.SetItemText(i + 1, 2, tag[i]);
    }
    grid.SetItemText(0, 1, "名称");
    // Reads the data rows, 1 to 5, from top to bottom. The header row is left out and checked
    // separately.
    auto column = [&](int c) {
        std::vector<std::string> v;
        for (int r = 1; r < 6; ++r) v.push_back((LPCSTR)grid.GetItemText(r, c));
        return v;
    };
    ClickCell(0, 1);
    EXPECT_EQ(1, grid.GetSortColumn());
    EXPECT_TRUE(grid.GetSortAscending());
    EXPECT_EQ((std::vector<std::string>{"apple", "apple2", "banana", "cherry", "date"}), column(1));
    EXPECT_EQ((std::vector<std::string>{"a", "a2", "b", "c", "d"}), column(2));  // rows moved whole
    EXPECT_STREQ("名称", grid.GetItemText(0, 1));                                 // the header stays
    // A second click on the sorted column turns the order round, while a click on another column
    // starts over in ascending order.
    ClickCell(0, 1);
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ((std::vector<std::string>{"date", "cherry", "banana", "apple2", "apple"}), column(1));
    EXPECT_EQ((std::vector<std::string>{"d", "c", "b", "a2", "a"}), column(2));
    ClickCell(0, 2);  // another column starts ascending
    EXPECT_TRUE(grid.GetSortAscending());
    EXPECT_EQ((std::vector<std::string>{"a", "a2", "b", "c", "d"}), column(2));
}

// ---------------------------------------------------------------------------------------------
// In-place editing
// ---------------------------------------------------------------------------------------------
TEST_F(GridTest, InPlaceEditRoundTrip) {
    Place(500, 300);
    grid.SetRowCount(6);
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    FillTexts();
    // Used further down: the editor opened on this cell must take over the right alignment.
    grid.SetItemFormat(2, 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);

    // Double click, type, Enter.
    DoubleClickCell(2, 1);
    HWND ed = Editor();
    ASSERT_NE(nullptr, ed);
    EXPECT_TRUE(grid.IsItemEditing(2, 1));
    EXPECT_EQ(IDC_INPLACE_CONTROL, ::GetDlgCtrlID(ed));
    EXPECT_STREQ("2,1", TextOf(ed));
    ASSERT_EQ(1u, host.heard.size());
    EXPECT_EQ(GVN_BEGINLABELEDIT, host.heard[0].code);
    host.heard.clear();
    // The typed letters follow the old text, giving "2,1ab", because a double click opens the
    // editor with the cell's text in it and the caret at the end.
    TypeText(ed, "ab");
    Drain();
    PostKey(ed, VK_RETURN);
    // The key is posted, so the editor closes some time later. The test waits for the window to be
    // gone before it reads the cell.
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(ed); }));
    Drain();
    EXPECT_STREQ("2,1ab", grid.GetItemText(2, 1));
    EXPECT_FALSE(grid.IsItemEditing(2, 1));
    EXPECT_TRUE(grid.GetItemState(2, 1) & GVIS_MODIFIED);
    ASSERT_EQ(1u, grid.endEdits.size());
    EXPECT_EQ(CCellID(2, 1), grid.endEdits[0].first);
    EXPECT_EQ("2,1ab", grid.endEdits[0].second);
    ASSERT_EQ(1u, host.heard.size());
    EXPECT_EQ(GVN_ENDLABELEDIT, host.heard[0].code);
    EXPECT_EQ(2, host.heard[0].row);
    EXPECT_EQ(1, host.heard[0].col);
    EXPECT_EQ("2,1ab", host.heard[0].text);
    // The end notice carries the key that closed the editor, which lets an owner tell Enter,
    // Escape and loss of focus apart.
    EXPECT_EQ(VK_RETURN, host.heard[0].key);

    // Escape leaves the text and is no accepted edit.
    host.heard.clear();
    grid.endEdits.clear();
    DoubleClickCell(3, 2);
    ed = Editor();
    ASSERT_NE(nullptr, ed);
    TypeText(ed, "zz");
    Drain();
    EXPECT_STREQ("3,2zz", TextOf(ed));
    PostKey(ed, VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(ed); }));
    Drain();
    EXPECT_STREQ("3,2", grid.GetItemText(3, 2));
    EXPECT_TRUE(grid.endEdits.empty());
    // The list was not cleared after the editor opened, so the begin notice is entry 0 and the end
    // notice entry 1. Its text is the cell's old one, not the discarded "3,2zz".
    ASSERT_EQ(2u, host.heard.size());
    EXPECT_EQ(VK_ESCAPE, host.heard[1].key);
    EXPECT_EQ("3,2", host.heard[1].text);

    // A typed character on the focus cell opens the editor with it, right-aligned as the cell.
    ClickCell(2, 3);
    // Posted to the grid and not to an editor, since none is open yet. The character takes the
    // place of the old text, so the editor shows "7" and not "2,37".
    grid.PostMessage(WM_CHAR, '7', 1);
    Drain();
    ed = Editor();
    ASSERT_NE(nullptr, ed);
    EXPECT_STREQ("7", TextOf(ed));
    EXPECT_TRUE(::GetWindowLongA(ed, GWL_STYLE) & ES_RIGHT);
    // Tab ends it and moves on.
    PostKey(ed, VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(ed); }));
    Drain();
    EXPECT_STREQ("7", grid.GetItemText(2, 3));
    // Cell 2,3 is in the last column, so Tab goes on to the next row and its first column that is
    // not fixed.
    EXPECT_EQ(CCellID(3, 1), grid.GetFocusCell());

    // Read-only cells, fixed cells and a refusing owner open nothing.
    grid.SetItemState(4, 1, grid.GetItemState(4, 1) | GVIS_READONLY);
    DoubleClickCell(4, 1);
    EXPECT_EQ(nullptr, Editor());
    DoubleClickCell(0, 1);
    EXPECT_EQ(nullptr, Editor());
    host.beginAnswer = -1;
    DoubleClickCell(4, 2);
    EXPECT_EQ(nullptr, Editor());
    // The host's refusal is withdrawn before editing is switched off, so the last attempt can fail
    // for that one reason alone.
    host.beginAnswer = 0;
    grid.SetEditable(FALSE);
    DoubleClickCell(4, 2);
    EXPECT_EQ(nullptr, Editor());
}

TEST_F(GridTest, DerivedEditorIsCreatedWithTheGridsArguments) {
    Place(500, 300);
    grid.SetRowCount(4);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetItemText(2, 1, "12");
    grid.SetItemFormat(2, 1, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    ASSERT_TRUE(grid.SetCellType(2, 1, RUNTIME_CLASS(CQtyCell)));
    ClickCell(2, 1);
    grid.PostMessage(WM_CHAR, '5', 1);
    Drain();
    HWND ed = Editor();
    ASSERT_NE(nullptr, ed);
    CRect cell;
    grid.GetCellRect(2, 1, &cell);
    EXPECT_EQ(grid.m_hWnd, g_editorArgs.parent);
    EXPECT_EQ(cell, g_editorArgs.rect);
    EXPECT_EQ((UINT)IDC_INPLACE_CONTROL, g_editorArgs.id);
    EXPECT_EQ(2, g_editorArgs.row);
    EXPECT_EQ(1, g_editorArgs.col);
    // The cell's old text and the opening character are passed separately. The editor gets both
    // and shows the character, as the check two lines down confirms.
    EXPECT_EQ("12", g_editorArgs.text);
    EXPECT_EQ((UINT)'5', g_editorArgs.first);
    EXPECT_STREQ("5", TextOf(ed));
    // The "5" already takes one of the three places, so 6 and 7 are accepted and 8 is dropped,
    // leaving "567".
    TypeText(ed, "678");  // the derived editor holds three characters
    Drain();
    EXPECT_STREQ("567", TextOf(ed));
    grid.SetFocus();  // losing the focus ends it too
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(ed); }));
    Drain();
    EXPECT_STREQ("567", grid.GetItemText(2, 1));
    ASSERT_FALSE(host.heard.empty());
    // No key ended this edit, so the key in the notice is 0. The text was still accepted, as it is
    // after Enter.
    EXPECT_EQ(0, host.heard.back().key);
}

// ---------------------------------------------------------------------------------------------
// Title tip
// ---------------------------------------------------------------------------------------------
TEST_F(GridTest, TitleTipOverClippedCellOnlyAndHidesOnLeave) {
    Place(400, 200);
    grid.SetRowCount(4);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    // At 50 pixels the column is too narrow for the fourteen characters set in row 1, while the
    // single character in row 2 fits. One column thus gives both cases.
    grid.SetColumnWidth(1, 50);
    grid.SetItemText(1, 1, "上海浦东发展银行股份有限公司");
    grid.SetItemText(2, 1, "短");
    auto move = [&](int row, int col) {
        CPoint p = Centre(row, col);
        grid.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        Drain();
    };
    move(1, 1);
    ASSERT_TRUE(grid.GetTitleTip().IsShown());
    EXPECT_STREQ("上海浦东发展银行股份有限公司", grid.GetTitleTip().GetTipText());
    CRect tip, cell;
    grid.GetTitleTip().GetWindowRect(&tip);
    grid.GetCellRect(1, 1, &cell);
    // The tip is a window with its rectangle in screen coordinates, so the cell's client rectangle
    // is converted before the two are compared.
    grid.ClientToScreen(&cell);
    EXPECT_EQ(cell.top, tip.top);
    EXPECT_EQ(cell.left, tip.left);
    EXPECT_GT(tip.Width(), cell.Width());
    EXPECT_TRUE(::GetWindowLongA(grid.GetTitleTip().m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    move(2, 1);  // fits: no tip
    EXPECT_FALSE(grid.GetTitleTip().IsShown());
    move(1, 1);
    ASSERT_TRUE(grid.GetTitleTip().IsShown());
    // The message is posted by hand because the real pointer never was over the window, so Windows
    // would not send one by itself.
    grid.PostMessage(WM_MOUSELEAVE);
    Drain();
    EXPECT_FALSE(grid.GetTitleTip().IsShown());
    grid.EnableTitleTips(FALSE);
    move(1, 1);
    EXPECT_FALSE(grid.GetTitleTip().IsShown());
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
TEST_F(GridTest, RedrawCellRepaintsExactlyThoseCells) {
    Place(600, 380);
    grid.SetRowCount(40);
    grid.SetColumnCount(8);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    FillTexts();
    grid.Invalidate(FALSE);
    Paint();
    EXPECT_GT(grid.GetPaintStats().nCellsDrawn, 100);
    grid.ResetPaintStats();
    // The ten cells are scattered and include a column header and a row header. The box around
    // them spans rows 0 to 13 and columns 0 to 7, which is 112 cells, so a paint that went by the
    // bounding box would draw far more than ten.
    const CCellID ten[] = {{1, 1}, {2, 5}, {3, 3}, {5, 7}, {8, 2}, {9, 6}, {11, 1}, {13, 4}, {0, 3}, {6, 0}};
    for (const CCellID& c : ten) ASSERT_TRUE(grid.RedrawCell(c));
    Paint();
    // RedrawCell only marks an area as invalid. The ten areas join into one update region, which a
    // single WM_PAINT then serves.
    EXPECT_EQ(1u, grid.GetPaintStats().nPaints);
    EXPECT_EQ(10, grid.GetPaintStats().nCellsDrawn);
    std::set<CCellID> drawn(grid.GetLastPaintedCells().begin(), grid.GetLastPaintedCells().end());
    EXPECT_EQ(std::set<CCellID>(std::begin(ten), std::end(ten)), drawn);
    // A cell scrolled out of view has no rectangle to redraw.
    grid.EnsureVisible(39, 7);
    EXPECT_FALSE(grid.RedrawCell(1, 1));
    EXPECT_FALSE(grid.RedrawRow(1));
    // Uses up the repaint caused by the scroll, so the figures reset below count the row and
    // column redraw alone.
    Paint();
    // Scrolled both ways, a row and a column redraw their cells in view, fixed ones included.
    grid.ResetPaintStats();
    CCellRange vis = grid.GetVisibleNonFixedCellRange();
    ASSERT_TRUE(grid.RedrawRow(39));
    ASSERT_TRUE(grid.RedrawColumn(0));
    Paint();
    std::set<CCellID> rowAndColumn(grid.GetLastPaintedCells().begin(), grid.GetLastPaintedCells().end());
    std::set<CCellID> expected;
    for (int c = 0; c < 1; ++c) expected.insert(CCellID(39, c));
    for (int c = vis.GetMinCol(); c <= vis.GetMaxCol(); ++c) expected.insert(CCellID(39, c));
    // The header corner comes with column 0. Cell 39,0 belongs to both the row and the column, and
    // the set holds it once.
    expected.insert(CCellID(0, 0));
    for (int r = vis.GetMinRow(); r <= vis.GetMaxRow(); ++r) expected.insert(CCellID(r, 0));
    EXPECT_EQ(expected, rowAndColumn);
}

// The paint buffer keeps the cells' font selected from paint to paint: a font the grid lets go of must
// still be deleted (a selected one is not), and the next paint draws with the new one.
TEST_F(GridTest, FontsLetGoBetweenPaintsAreDeletedAndReplaced) {
    Place(400, 200);
    grid.SetRowCount(4);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    FillTexts();
    // The rows of the cell's client pixels that hold ink (the text is dark on a light ground).
    auto inkRows = [&](int row, int col) {
        CRect rc;
        EXPECT_TRUE(grid.GetCellRect(row, col, &rc));
        HDC dc = ::GetDC(grid.m_hWnd);
        int rows = 0;
        // The outermost pixels are left out on all sides, so that lines at the cell's edge are not
        // taken for text.
        for (int y = rc.top + 1; y < rc.bottom - 1; ++y)
            for (int x = rc.left + 1; x < rc.right - 1; ++x) {
                COLORREF c = ::GetPixel(dc, x, y);
                // A pixel counts as ink when its three channels add up to less than 384, an
                // average below 128. One such pixel is enough for the row, so the result is the
                // height of the text and not its amount of ink.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) {
                    ++rows;
                    break;
                }
            }
        ::ReleaseDC(grid.m_hWnd, dc);
        return rows;
    };
    CGridCellBase* def = grid.GetDefaultCell(FALSE, FALSE);
    // A copy is taken because the font it comes from is replaced inside the loop. Only the height
    // changes, so any difference in the ink comes from that.
    LOGFONTA lf = *def->GetFont();
    // The large font is compared with the starting one, then the small font with the large one, so
    // the text has to grow and then shrink.
    for (int height : {-22, -12}) {
        grid.Invalidate(FALSE);
        Paint();
        int before = inkRows(2, 1);
        HGDIOBJ old = def->GetFontObject()->m_hObject;
        ASSERT_EQ((DWORD)OBJ_FONT, ::GetObjectType(old));
        lf.lfHeight = height;
        def->SetFont(&lf);
        // Windows may reuse a freed handle. If the new font had got the same value, the next check
        // would be looking at the new font and not the old one.
        ASSERT_NE(old, def->GetFontObject()->m_hObject);
        // GetObjectType returns 0 for a handle that no longer names an object, which is the sign
        // that the old font was really deleted.
        EXPECT_EQ(0u, ::GetObjectType(old)) << height;
        grid.Invalidate(FALSE);
        Paint();
        int after = inkRows(2, 1);
        if (height == -22) {
            EXPECT_GT(after, before + 3);
        } else {
            EXPECT_LT(after, before - 3);
        }
    }
    // WM_SETFONT replaces the fonts of every default cell the same way.
    HGDIOBJ old = def->GetFontObject()->m_hObject;
    grid.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), TRUE);
    EXPECT_EQ(0u, ::GetObjectType(old));
    Paint();
    EXPECT_GT(inkRows(2, 1), 3);
}

// The timings are printed and not asserted, so a slow or busy machine does not fail the test. What
// is asserted are the cell counts, which show that the measured paints were the intended ones.
TEST_F(GridTest, PaintFigures) {
    Place(620, 400);
    grid.SetRowCount(1001);
    grid.SetColumnCount(12);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int c = 0; c < 12; ++c) grid.SetColumnWidth(c, 50);
    for (int r = 0; r < 1001; ++r)
        for (int c = 0; c < 12; ++c) {
            CString s;
            s.Format("%d.%02d", r, c);
            grid.SetItemText(r, c, s);
            // Colours change along diagonals, so a row mixes two text colours and the timing
            // includes the cost of switching between them.
            if ((r + c) % 7 == 0) grid.SetItemFgColour(r, c, RGB(200, 0, 0));
        }
    Paint();
    // The least of fifteen paints, with the split of that paint.
    auto best = [&](const std::function<void()>& invalidate, int& cells, GRID_PAINTSTATS& split) {
        double least = 1e9;
        for (int i = 0; i < 15; ++i) {
            invalidate();
            grid.ResetPaintStats();
            grid.UpdateWindow();
            // A round counts only if exactly one paint took place, since the time read is that of
            // the last paint.
            if (grid.GetPaintStats().nPaints != 1) continue;
            // This must come before the least value is updated, so the split that is kept belongs
            // to the fastest paint.
            if (grid.GetPaintStats().dLastPaintMs < least) split = grid.GetPaintStats();
            least = std::min(least, grid.GetPaintStats().dLastPaintMs);
            cells = grid.GetPaintStats().nCellsDrawn;
        }
        return least;
    };
    int fullCells = 0, partCells = 0;
    GRID_PAINTSTATS fullSplit = {}, partSplit = {};
    double full = best([&] { grid.Invalidate(FALSE); }, fullCells, fullSplit);
    double part = best(
        [&] {
            // Ten cells on a diagonal, from 1,1 to 19,10. The bare measurement below invalidates
            // the same ones, so the two times can be set side by side.
            for (int i = 0; i < 10; ++i) grid.RedrawCell(1 + i * 2, 1 + i);
        },
        partCells, partSplit);
    // The floor under every paint: the window manager's own BeginPaint and EndPaint around the same ten
    // cells with nothing drawn, timed on the grid's window the same way.
    double bare = 1e9;
    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    for (int i = 0; i < 15; ++i) {
        for (int k = 0; k < 10; ++k) {
            CRect rc;
            ASSERT_TRUE(grid.GetCellRect(1 + k * 2, 1 + k, &rc));
            ::InvalidateRect(grid.m_hWnd, &rc, FALSE);
        }
        LARGE_INTEGER a, b;
        ::QueryPerformanceCounter(&a);
        PAINTSTRUCT ps;
        ::BeginPaint(grid.m_hWnd, &ps);
        ::EndPaint(grid.m_hWnd, &ps);
        ::QueryPerformanceCounter(&b);
        // Ticks become milliseconds: at 10,000,000 ticks a second, 3,000 ticks make 0.3 ms. The
        // least of the rounds is kept, as for the real paints.
        bare = std::min(bare, (double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)freq.QuadPart);
    }
    // Twelve columns of 50 pixels and twenty rows of 20 fill the window, about 240 cells, so fewer
    // than 200 would mean that the full refresh was not full.
    EXPECT_GT(fullCells, 200);
    EXPECT_EQ(10, partCells);
    // What the grid itself spends, without the window manager's BeginPaint and EndPaint.
    auto own = [](const GRID_PAINTSTATS& s) { return s.dLastPaintMs - s.dBeginPaintMs - s.dEndPaintMs; };
    // The divisors are held to at least 1, so the line can still be printed if no round was
    // counted and the cell numbers are zero.
    std::printf("[figures] grid 1000x12: full visible refresh %.3f ms (%d cells, %.1f us/cell); "
                "10-cell RedrawCell update %.3f ms (%d cells, %.1f%% of the full refresh), of which BeginPaint and "
                "EndPaint alone %.3f ms; targets 3 ms and 0.3 ms\n",
                full, fullCells, full * 1000.0 / std::max(1, fullCells), part, partCells, part * 100.0 / full, bare);
    std::printf("[figures] grid paint split, BeginPaint / drawing and blit / EndPaint: full refresh "
                "%.3f / %.3f / %.3f ms, 10-cell update %.3f / %.3f / %.3f ms; the update's drawing %.1f%% of the "
                "full refresh's (%.1f us/cell against %.1f)\n",
                fullSplit.dBeginPaintMs, own(fullSplit), fullSplit.dEndPaintMs, partSplit.dBeginPaintMs, own(partSplit),
                partSplit.dEndPaintMs, own(partSplit) * 100.0 / std::max(1e-9, own(fullSplit)),
                own(partSplit) * 1000.0 / std::max(1, partCells), own(fullSplit) * 1000.0 / std::max(1, fullCells));
}

TEST_F(GridTest, Screenshot) {
    host.MoveWindow(880, 440, 560, 330);
    grid.MoveWindow(0, 0, 540, 290);
    grid.SetRowCount(14);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(0, 50);
    grid.SetColumnWidth(2, 70);
    grid.SetGridLineColor(RGB(160, 160, 170));
    const char* heads[] = {"序号", "代码", "名称", "最新价", "涨跌", "成交量"};
    const char* names[] = {"50ETF购3月2500", "50ETF沽3月2500", "300ETF购3月3800", "浦发银行", "招商银行", "平安银行"};
    for (int c = 0; c < 6; ++c) grid.SetItemText(0, c, heads[c]);
    for (int r = 1; r < 14; ++r) {
        CString s;
        s.Format("%d", r);
        grid.SetItemText(r, 0, s);
        s.Format("1000%04d", r);
        grid.SetItemText(r, 1, s);
        // Six names are repeated over thirteen rows, so row 7 starts again with the first one.
        grid.SetItemText(r, 2, names[(r - 1) % 6]);
        s.Format("%.4f", 0.05 + r * 0.0123);
        grid.SetItemText(r, 3, s);
        grid.SetItemFormat(r, 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        // Every third row shows a loss: row 3 reads "-1.11%" in green, while rows 1 and 2 show
        // gains in red.
        bool up = r % 3 != 0;
        s.Format("%s%.2f%%", up ? "+" : "-", r * 0.37);
        grid.SetItemText(r, 4, s);
        grid.SetItemFgColour(r, 4, up ? RGB(220, 0, 0) : RGB(0, 150, 0));
        s.Format("%d", r * 1375);
        grid.SetItemText(r, 5, s);
    }
    grid.SetItemBkColour(2, 3, RGB(255, 240, 160));
    grid.SetItemBkColour(3, 3, RGB(200, 230, 255));
    grid.SetListMode(TRUE);
    Drain();
    DoubleClickCell(6, 3);  // an open editor
    HWND ed = Editor();
    ASSERT_NE(nullptr, ed);
    // The selection is set by program while the editor is open. It must not close the editor,
    // which is checked again at the end.
    grid.SetSelectedRange(4, 1, 4, 5);  // a selected row
    CPoint p = Centre(2, 2);  // a title tip over a clipped name
    grid.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    Drain();
    EXPECT_TRUE(grid.GetTitleTip().IsShown());
    EXPECT_TRUE(::IsWindow(ed));
    EXPECT_TRUE(SaveScreenshot(host.m_hWnd, "GridBoxTest-grid.png"));
}

// ---------------------------------------------------------------------------------------------
// Grids from dialog templates, and grids that never show scroll bars
// ---------------------------------------------------------------------------------------------
class CGridDlg : public CDialog {
public:
    CGridDlg() : CDialog(IDD_GRID_HOST) {}
    CGridCtrl grid;
    // Counts the times OK or Cancel reached the dialog. Neither handler calls the base class, so a
    // stray Enter or Escape is counted and does not close the dialog under the test.
    int okOrCancel = 0;

protected:
    // Ties the member to the window that the template has created. From then on, that window's
    // messages go through the grid's message map.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_GRID, grid); }
    void OnOK() override { ++okOrCancel; }
    void OnCancel() override { ++okOrCancel; }
};

TEST_F(GridTest, TemplateControlIsSubclassedAndWorks) {
    CGridDlg dlg;
    // Creating the dialog runs the data exchange, so the grid member has its window as soon as
    // this returns.
    ASSERT_TRUE(dlg.Create(IDD_GRID_HOST));
    dlg.SetWindowPos(nullptr, 900, 460, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    CGridCtrl& g = dlg.grid;
    ASSERT_NE(nullptr, g.m_hWnd);
    char cls[64] = {};
    ::GetClassNameA(g.m_hWnd, cls, sizeof(cls));
    EXPECT_STREQ(GRIDCTRL_CLASSNAME, cls);
    g.SetRowCount(30);
    g.SetColumnCount(4);
    g.SetFixedRowCount(1);
    g.SetItemText(3, 1, "甲");
    // Clicks and keys reach the grid's own map; Enter in the editor stays with the grid.
    CRect rc;
    ASSERT_TRUE(g.GetCellRect(3, 1, &rc));
    DoubleClickAt(g.m_hWnd, rc.CenterPoint());
    HWND ed = ::FindWindowExA(g.m_hWnd, nullptr, "Edit", nullptr);
    ASSERT_NE(nullptr, ed);
    TypeText(ed, "B2");
    PostKey(ed, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(ed); }));
    Drain();
    EXPECT_STREQ("甲B2", g.GetItemText(3, 1));
    // In a dialog, Enter normally presses the default button. Zero here means that the editor's
    // Enter was used by the grid and never arrived as OK.
    EXPECT_EQ(0, dlg.okOrCancel);
    PostKey(g.m_hWnd, VK_DOWN);
    Drain();
    EXPECT_EQ(CCellID(4, 1), g.GetFocusCell());
    // The scroll bar came with the rows.
    EXPECT_TRUE(g.GetStyle() & WS_VSCROLL);
    dlg.DestroyWindow();
}

// Like the board, the ladder and the code list: the grid strips its scroll bars whenever its frame is
// computed. Scrolling by program and by keys still works, and setting the bars does not loop.
class CBarlessGrid : public CTestGrid {
public:
    int ncCalcs = 0;
    afx_msg void OnNcCalcSize(BOOL bCalc, NCCALCSIZE_PARAMS* p) {
        ++ncCalcs;
        // The bars are taken off before the base class works out the client area, so no room is
        // set aside for them. ModifyStyle is called without position flags and so does not ask for
        // another frame calculation, which would come straight back here.
        ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
        CGridCtrl::OnNcCalcSize(bCalc, p);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarlessGrid, CTestGrid)
    ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

TEST_F(GridTest, GridWithoutScrollBarsStillScrolls) {
    CBarlessGrid g;
    ASSERT_TRUE(g.Create(CRect(0, 0, 0, 0), &host, kGridId + 1));
    g.MoveWindow(0, 0, 300, 200);
    g.SetRowCount(600);
    g.SetColumnCount(9);
    g.SetFixedRowCount(1);
    for (int r = 0; r < 600; ++r) g.SetRowHeight(r, 20);
    Drain();
    // Taken once the setup has settled, so the limit below applies to the scroll and repaint
    // alone. If setting the bars and stripping them kept triggering each other, the count would
    // climb past it.
    int before = g.ncCalcs;
    g.EnsureVisible(300, 4);
    g.Invalidate(FALSE);
    g.UpdateWindow();
    Drain();
    EXPECT_LT(g.ncCalcs - before, 20);
    EXPECT_FALSE(g.GetStyle() & (WS_VSCROLL | WS_HSCROLL));
    CRect rc, client;
    g.GetClientRect(&client);
    // The client area keeps the window's full width, so nothing was reserved for a vertical bar
    // although there are 600 rows.
    EXPECT_EQ(300, client.Width());
    ASSERT_TRUE(g.GetCellRect(300, 4, &rc));
    EXPECT_LE(rc.bottom, client.bottom);
    // The position of a row is the sum of the heights above it.
    g.SetScrollPos32(SB_VERT, 20 * 250);
    EXPECT_EQ(251, g.GetTopleftNonFixedCell().row);
    // This grid is local to the test, so it is destroyed here, before the object goes out of scope
    // and before TearDown removes the host.
    g.DestroyWindow();
}

}  // namespace
