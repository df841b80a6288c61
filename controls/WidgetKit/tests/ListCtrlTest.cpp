// The record list on real windows: both fills, the header sort cycle with checks kept, the check
// helpers, in-place edits per code, the context menu and its copy, the row image click and the sort
// header's archive.
#include <string.h>

#include "ListTestKit.h"

namespace {

// Fixture that hangs a real list control (child id 1001) in a host window which records the
// messages the list posts. SetUp makes only the host, so each test calls MakeList with the styles
// it needs, fills the list with Show, drives it with real mouse and key messages, pumps the queue,
// and then compares cell texts, held records and the host's message counts.
class ListCtrlTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        heads_ = TestHeads();
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "列表测试", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 900, 560),
                                   nullptr, 0));
    }
    // The list goes before its parent. Its handle is tested because a test may end before MakeList
    // has made the window. The clipboard hook is set back to null after each test, so the one from
    // the menu test does not outlive it.
    void TearDown() override {
        if (list_.m_hWnd) list_.DestroyWindow();
        host_.DestroyWindow();
        AfxSetClipboardHook(nullptr);
        KrWindowTest::TearDown();
    }
    // Styles such as LVS_OWNERDATA have to be there at creation, so they come in through extra. An
    // ASSERT in this helper leaves the helper only; the calling test goes on.
    void MakeList(DWORD extra = 0) {
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | extra, CRect(0, 0, 840, 480),
                                 &host_, 1001));
        list_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        // The record size goes in with the heads, because Show later hands over nothing but a raw
        // byte pointer and a count.
        list_.SetHeadDef(heads_.data(), (int)heads_.size(), sizeof(TestOrder), 2);
    }
    // An empty vector goes in as a null pointer and a zero count.
    void Show(std::vector<TestOrder>& v) { list_.SetListDataPiont(v.empty() ? nullptr : (char*)v.data(), (int)v.size()); }
    // Reads the ids from the records the list holds, in their present order, not from the cell
    // texts. Entry i belongs to list row i, which the check tests rely on when they pair ids with
    // check states.
    std::vector<int> ShownIds() {
        char* recs = nullptr;
        int n = 0;
        list_.GetListDataPiont(recs, n);
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) ids.push_back(((TestOrder*)recs)[i].id);
        return ids;
    }
    // A click in the middle of a cell, or on a header item.
    void ClickCell(int row, int col) {
        CRect rc;
        // LVIR_LABEL, because the bounds of column 0 would span the whole row and their centre
        // would lie in another column.
        list_.GetSubItemRect(row, col, LVIR_LABEL, rc);
        Click(list_.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
        PumpFor(0);
    }
    void ClickHeader(int col) {
        // The header is a window of its own, so the click goes to its handle, in its own client
        // coordinates.
        CHeaderCtrl* h = list_.GetHeaderCtrl();
        RECT rc;
        h->GetItemRect(col, &rc);
        int before = list_.GetSortState() * 10 + list_.GetSortColumn();
        (void)before;
        Click(h->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        PumpFor(0);
    }
    std::vector<KRLISTCTRL_HEAD> heads_;
    CListHost host_;
    CCountingList list_;
};

TEST_F(ListCtrlTest, NormalRefillsGrowShrinkAndKeepTheCount) {
    MakeList();
    std::vector<TestOrder> ten = MakeOrders(10);
    Show(ten);
    ASSERT_EQ(10, list_.GetItemCount());
    EXPECT_EQ(10, list_.GetListItems());
    // Column 0 is the row number counted from 1 and column 1 is the record's id. They agree here
    // only because the ids start at 1; in the fill from 201 below, row 11 shows 12 and 212.
    EXPECT_STREQ("3", list_.GetItemText(2, 0));
    EXPECT_STREQ("3", list_.GetItemText(2, 1));
    EXPECT_STREQ("10000003", list_.GetItemText(2, 2));
    EXPECT_STREQ("2026-03-04", list_.GetItemText(2, 3));
    EXPECT_STREQ("09:30:03", list_.GetItemText(2, 4));
    EXPECT_STREQ("1.300", list_.GetItemText(2, 5));
    EXPECT_STREQ("30", list_.GetItemText(2, 6));
    // The amount is held scaled by 10000: 3 * 12345 = 37035 stands for 3.7035, shown with two
    // decimals.
    EXPECT_STREQ("3.70", list_.GetItemText(2, 7));
    EXPECT_EQ((DWORD_PTR)2, list_.GetItemData(2));

    // Row 8 takes selection, focus and mark because the next fill has four rows, so the list must
    // move all three to a row that still exists.
    list_.SetItemState(8, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetSelectionMark(8);
    std::vector<TestOrder> four = MakeOrders(4, 101);
    Show(four);
    ASSERT_EQ(4, list_.GetItemCount());
    EXPECT_STREQ("101", list_.GetItemText(0, 1));
    EXPECT_STREQ("104", list_.GetItemText(3, 1));
    EXPECT_EQ(3, list_.GetSelectionMark()) << "the mark moves to the last row";
    EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, list_.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED));

    // Same count, one record changed: only its texts change.
    four[1].qty = 777;
    // Row 1 held 1020 before this fill. Row 2 is read as well, to see that its neighbour's change
    // left it alone.
    Show(four);
    EXPECT_EQ(4, list_.GetItemCount());
    EXPECT_STREQ("777", list_.GetItemText(1, 6));
    EXPECT_STREQ("1030", list_.GetItemText(2, 6));

    std::vector<TestOrder> twelve = MakeOrders(12, 201);
    Show(twelve);
    EXPECT_EQ(12, list_.GetItemCount());
    EXPECT_STREQ("212", list_.GetItemText(11, 1));
    EXPECT_STREQ("12", list_.GetItemText(11, 0));

    // Null records with a count are an empty list; so is a zero count.
    list_.SetListDataPiont(nullptr, 5);
    EXPECT_EQ(0, list_.GetItemCount());
    EXPECT_EQ(0, list_.GetListItems());
}

TEST_F(ListCtrlTest, OwnerDataListAnswersItsRequests) {
    // With LVS_OWNERDATA the control stores no texts, only a row count, so each text below is
    // worked out from the record when it is asked for.
    MakeList(LVS_OWNERDATA);
    std::vector<TestOrder> all = MakeOrders(1000);
    Show(all);
    ASSERT_EQ(1000, list_.GetItemCount());
    // The list view asks for each text through LVN_GETDISPINFO.
    EXPECT_STREQ("998", list_.GetItemText(997, 0));
    EXPECT_STREQ("10000998", list_.GetItemText(997, 2));
    // 998 * 12345 = 12320310, which is 1232.0310 once divided by 10000.
    EXPECT_STREQ("1232.03", list_.GetItemText(997, 7));
    EXPECT_STREQ("已成", list_.GetItemText(0, 8)) << "an owner-drawn column shows the owner's text";
    EXPECT_STREQ("未成", list_.GetItemText(1, 8));
    // A refill that keeps the count answers with the new bytes.
    all[997].qty = 5;
    // The row count is the same as before, so the new text can come only from the list taking up
    // the changed record.
    Show(all);
    EXPECT_STREQ("5", list_.GetItemText(997, 6));
    std::vector<TestOrder> fewer = MakeOrders(3);
    Show(fewer);
    EXPECT_EQ(3, list_.GetItemCount());
    // Three records are held now, so row 5 must be turned down before any record is read.
    EXPECT_STREQ("", list_.GetItemText(5, 1)) << "rows past the count get nothing";
}

TEST_F(ListCtrlTest, HeaderClicksSortUpDownThenOwnersOrderKeepingChecks) {
    MakeList();
    list_.EnableSort(1, 1);
    list_.SetCheckBox(1);
    // With this on, checks are expected to follow their records through sorts and refills instead
    // of staying on the row numbers.
    list_.AutoRecoverCheckBox(1);
    EXPECT_TRUE(list_.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    std::vector<TestOrder> v;
    // The ids are neither ascending nor descending, so the three states of the sort cycle give
    // three different orders.
    for (int id : {5, 3, 9, 1, 7}) v.push_back(MakeOrder(id));
    Show(v);
    list_.SetCheckState(1, 1);  // id 3
    list_.SetCheckState(4, 1);  // id 7
    // One message for each changed check, with the new state in its l. The count of exactly two
    // also means that filling the list and turning on the boxes posted none.
    EXPECT_EQ(2, host_.Count(WM_KRLIST_CHECK));
    EXPECT_EQ(1, (int)host_.Last(WM_KRLIST_CHECK)->l);
    // Pairs the check state of each row with the id of the record in that row. Comparing ids and
    // not rows lets the same expected set hold in every sort order.
    auto checkedIds = [&] {
        std::set<int> ids;
        std::vector<int> shown = ShownIds();
        for (int r = 0; r < (int)shown.size(); ++r)
            if (list_.GetCheckState(r) == 1) ids.insert(shown[r]);
        return ids;
    };
    const std::set<int> want = {3, 7};
    EXPECT_EQ(want, checkedIds());

    // The clicks on one column go through three states: 1 is ascending, then 0 is descending, then
    // -1 is the owner's order.
    ClickHeader(1);
    EXPECT_EQ(1, list_.GetSortColumn());
    EXPECT_EQ(1, list_.GetSortState());
    EXPECT_EQ((std::vector<int>{1, 3, 5, 7, 9}), ShownIds());
    EXPECT_STREQ("1", list_.GetItemText(0, 1));
    EXPECT_EQ(want, checkedIds());
    HDITEMA hi = {};
    // GetItem fills only the fields named in the mask, so without HDI_FORMAT the fmt tested below
    // would stay zero.
    hi.mask = HDI_FORMAT;
    list_.GetHeaderCtrl()->GetItem(1, &hi);
    EXPECT_TRUE(hi.fmt & HDF_OWNERDRAW) << "the sort column carries the arrow";
    EXPECT_EQ(1, list_.GetSortHeader().GetSortColumn());
    // The selection and the forced full redraw only prepare the picture; they come after the
    // checks on the first sort.
    list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, KitScreenshot("WidgetKit-list-sorted.png").c_str()));

    ClickHeader(1);
    EXPECT_EQ(0, list_.GetSortState());
    EXPECT_EQ((std::vector<int>{9, 7, 5, 3, 1}), ShownIds());
    EXPECT_EQ(want, checkedIds());

    ClickHeader(1);
    EXPECT_EQ(-1, list_.GetSortState());
    EXPECT_EQ((std::vector<int>{5, 3, 9, 1, 7}), ShownIds()) << "the owner's order again";
    EXPECT_EQ(want, checkedIds());
    // The same structure is read again with its mask still set; fmt now holds the format after the
    // third click.
    list_.GetHeaderCtrl()->GetItem(1, &hi);
    EXPECT_FALSE(hi.fmt & HDF_OWNERDRAW);
    EXPECT_EQ(1, list_.GetSortHeader().GetSortColumn()) << "the arrow goes, the column stays";

    // Another column starts ascending; text keys sort too.
    ClickHeader(2);
    EXPECT_EQ(2, list_.GetSortColumn());
    EXPECT_EQ(1, list_.GetSortState());
    EXPECT_EQ((std::vector<int>{1, 3, 5, 7, 9}), ShownIds());
    // A refill keeps the sort and the checks.
    v.push_back(MakeOrder(4));
    // Id 4 is sorted in between 3 and 5, which moves id 7 from row 3 to row 4. Its check has to
    // move along, while id 3 stays in row 1.
    Show(v);
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 7, 9}), ShownIds());
    EXPECT_EQ(want, checkedIds());
    // Unchecking reports 0.
    list_.SetCheckAll(0);
    EXPECT_EQ(0, (int)host_.Last(WM_KRLIST_CHECK)->l);
    EXPECT_TRUE(checkedIds().empty());
}

TEST_F(ListCtrlTest, SortCheckStateFindsTheHeldRecordSortedOrNot) {
    MakeList();
    list_.SetCheckBox(1);
    std::vector<TestOrder> v;
    for (int id : {5, 3, 9}) v.push_back(MakeOrder(id));
    Show(v);
    // The first argument counts records in the owner's order, not rows. Without a sort the two are
    // the same.
    list_.SetSortCheckState(2, 1);  // unsorted: row 2
    EXPECT_EQ(1, list_.GetCheckState(2));
    // Clears the check from the unsorted case, so that any check found after the sort comes from
    // the call below.
    list_.SetCheckAll(0);
    list_.EnableSort(1, 1);
    ClickHeader(1);  // 3 5 9
    // The owner's order is 5, 3, 9, so record 0 is id 5. Sorted it stands in row 1, and row 0,
    // which is id 3, must stay unchecked.
    list_.SetSortCheckState(0, 1);  // record id 5, now row 1
    EXPECT_EQ(0, list_.GetCheckState(0));
    EXPECT_EQ(1, list_.GetCheckState(1));
    list_.SetSortCheckState(7, 1);  // no such record: nothing
    EXPECT_EQ(0, list_.GetCheckState(0));
    EXPECT_EQ(0, list_.GetCheckState(2));
}

TEST_F(ListCtrlTest, InPlaceEditsCommitPerCode) {
    MakeList();
    std::vector<TestOrder> v = MakeOrders(6);
    Show(v);
    // Editor 0 is the one read for all five columns below, so it has to take on the mode and
    // decimals of the column being edited each time.
    for (int c : {1, 2, 5, 6, 7}) list_.SetCanEditColumn(c, 0);
    // What is typed and what the cell shows afterwards. The quantity does not fit in 32 bits, the
    // amount loses its comma, and the code is sixteen characters of which twelve are kept.
    struct Case {
        int row, col;
        const char* typed;
        const char* shown;
    } cases[] = {
        {1, 5, "12.5", "12.500"},  // at the column's 3 decimals, as its other cells
        {2, 1, "4321", "4321"},
        {3, 6, "9000000000123", "9000000000123"},
        {4, 7, "1,234.56", "1234.56"},
        {5, 2, "90000001XYZW1234", "90000001XYZW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CKREditForList& ed = list_.GetEditor(0);
        // Another program on a shared test display may take the focus and so end an edit early (it then
        // commits the cell's own text): the click is made again.
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            host_.SetForegroundWindow();
            ClickCell(c.row, c.col);
            open = PumpUntil([&] { return ed.IsWindowVisible() != FALSE; }, 1000);
        }
        ASSERT_TRUE(open);
        // Taken once the editor is open, so messages from attempts that ended early are left out
        // and exactly one more is expected.
        int posted = host_.Count(WM_KRLIST_EDITEND);
        if (c.col == 5) {
            // Mode 2 is decimal entry and mode 1, checked for the id column, is integer entry.
            EXPECT_EQ(2, ed.m_nMode);
            EXPECT_EQ(3, ed.m_nDecimals);
            EXPECT_TRUE(SaveScreenshot(host_.m_hWnd, KitScreenshot("WidgetKit-list-editor.png").c_str()));
        }
        if (c.col == 1) {
            EXPECT_EQ(1, ed.m_nMode);
        }
        // Setting the text goes round the key filter, so the comma and the overlong code reach the
        // commit itself, which has to deal with them.
        ed.SetWindowText(c.typed);
        // The editor loses the focus: the edit is committed. (Sent rather than moving the real focus, which
        // other windows on a shared test display may take at any time.)
        ed.SendMessage(WM_KILLFOCUS, (WPARAM)host_.m_hWnd);
        // The message is posted and not sent, so the queue must be pumped before it can be
        // counted.
        PumpUntil([&] { return host_.Count(WM_KRLIST_EDITEND) > posted; }, 2000);
        ASSERT_EQ(posted + 1, host_.Count(WM_KRLIST_EDITEND));
        const CListHost::Msg* m = host_.Last(WM_KRLIST_EDITEND);
        // The column is in the high word and the row in the low word: column 5, row 1 gives 5 *
        // 65536 + 1 = 327681.
        EXPECT_EQ((WPARAM)((c.col << 16) | c.row), m->w);
        EXPECT_EQ((LPARAM)list_.m_hWnd, m->l);
        EXPECT_FALSE(ed.IsWindowVisible());
        EXPECT_STREQ(c.shown, list_.GetItemText(c.row, c.col));
    }
    char* recs = nullptr;
    int n = 0;
    // The texts have been checked; now the held records are read, to see that each edit was stored
    // in its own type and not just displayed.
    list_.GetListDataPiont(recs, n);
    const TestOrder* o = (const TestOrder*)recs;
    EXPECT_DOUBLE_EQ(12.5, o[1].price);
    EXPECT_EQ(4321, o[2].id);
    EXPECT_EQ(9000000000123LL, o[3].qty) << "64-bit cells keep all their digits";
    EXPECT_EQ(12345600LL, o[4].amount) << "a x10000 cell stores the decimal scaled";
    // Compared as twelve raw bytes, because a code that fills its field leaves no room for a
    // terminator.
    EXPECT_EQ(0, memcmp(o[5].code, "90000001XYZW", 12)) << "text is cut at its field";
    // The four characters past the field would otherwise have been written into the bytes that
    // follow it.
    EXPECT_EQ(12345LL * 6, o[5].amount) << "the next field is untouched";
    // At least five and not exactly five, since a repeated click may select a row again.
    EXPECT_GE(host_.Count(WM_KRLIST_SELECT), 5);

    // Typed keys go through the editor's filter: in integer mode a letter is refused, a digit lands.
    CKREditForList& ed = list_.GetEditor(0);
    // The last edit was in a text column, so integer mode is set by hand before the keys are
    // posted.
    ed.m_nMode = 1;
    ed.SetWindowText("432");
    ed.SetSel(3, 3);
    PostKey(ed.m_hWnd, 'A');
    PostKey(ed.m_hWnd, '1');
    PumpUntil([&] { return TextOf(ed.m_hWnd) == "4321"; }, 2000);
    EXPECT_STREQ("4321", TextOf(ed.m_hWnd));
}

TEST_F(ListCtrlTest, ContextMenuCopiesEveryRowAndPostsOwnItems) {
    MakeList();
    std::vector<TestOrder> v = MakeOrders(3);
    Show(v);
    // Static, because the hook is a plain function pointer and its lambda can't capture a local.
    // It keeps its value between runs of the test, hence the clear.
    static std::string clip;
    clip.clear();
    AfxSetClipboardHook([](LPCSTR text) -> BOOL {
        clip = text;
        return TRUE;
    });
    list_.AddMenuItem(WM_USER + 500, "撤单", 0);
    list_.AddMenuItem(WM_USER + 501, nullptr, 0);  // no text: no item
    // The answer is set before the click, because a popup menu is modal and would otherwise wait
    // for a choice.
    AnswerMenu(KR_LISTMENU_FIRST);
    RightClick(list_.m_hWnd, 100, 40);
    PumpUntil([] { return !clip.empty(); }, 2000);
    ASSERT_FALSE(ModalLog().empty());
    EXPECT_EQ("复制|撤单", ModalLog().back().text);
    // Every head is followed by a tab, the last one too, and then by the line end; the rows have
    // the same form.
    std::string want = "序号\t委托号\t代码\t日期\t时间\t价格\t数量\t金额\t状态\t\r\n";
    ASSERT_GE(clip.size(), want.size());
    EXPECT_EQ(want, clip.substr(0, want.size()));
    EXPECT_NE(std::string::npos, clip.find("3\t3\t10000003\t2026-03-04\t09:30:03\t1.300\t30\t3.70\t"));
    int lines = 0;
    // Stepping by two moves past the pair just found; without it the search would find the same
    // line end for ever.
    for (size_t p = 0; (p = clip.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    EXPECT_EQ(4, lines) << "the heads and every row";

    // The copy item has the first id, so the first added item is one above it. Choosing it posts
    // the message it was added with to the parent.
    AnswerMenu(KR_LISTMENU_FIRST + 1);
    RightClick(list_.m_hWnd, 100, 40);
    PumpUntil([&] { return host_.Count(WM_USER + 500) > 0; }, 2000);
    EXPECT_EQ(1, host_.Count(WM_USER + 500));
    // Cleared, only the copy item stays.
    list_.ClearMenuItem();
    // Nothing is chosen this time; only the logged menu text matters.
    AnswerMenu(0);
    RightClick(list_.m_hWnd, 100, 40);
    PumpFor(0);
    EXPECT_EQ("复制", ModalLog().back().text);
}

TEST_F(ListCtrlTest, RowImageClickAndDoubleClickTellTheParent) {
    MakeList();
    list_.SetDeleteBitmap(1);
    std::vector<TestOrder> v = MakeOrders(4);
    Show(v);
    ASSERT_NE(nullptr, list_.GetImageList(LVSIL_SMALL));
    CRect icon;
    ASSERT_TRUE(list_.GetItemRect(2, &icon, LVIR_ICON));
    // An empty rectangle would still have a centre, and the click there would test nothing.
    ASSERT_FALSE(icon.IsRectEmpty());
    Click(list_.m_hWnd, icon.CenterPoint().x, icon.CenterPoint().y);
    PumpUntil([&] { return host_.Count(WM_KRLIST_IMAGECLICK) > 0; }, 2000);
    ASSERT_EQ(1, host_.Count(WM_KRLIST_IMAGECLICK));
    EXPECT_EQ(2u, host_.Last(WM_KRLIST_IMAGECLICK)->w);
    EXPECT_EQ(1, (int)host_.Last(WM_KRLIST_IMAGECLICK)->l);
    // A click on the text is no image click.
    CRect label;
    list_.GetSubItemRect(1, 3, LVIR_LABEL, label);
    Click(list_.m_hWnd, label.CenterPoint().x, label.CenterPoint().y);
    PumpFor(0);
    // The count is still 1 from the icon click above, so the click on the text has added none.
    EXPECT_EQ(1, host_.Count(WM_KRLIST_IMAGECLICK));
    // A double click on a row.
    list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(label.CenterPoint().x, label.CenterPoint().y));
    list_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(label.CenterPoint().x, label.CenterPoint().y));
    PumpFor(0);
    ASSERT_GE(host_.Count(WM_KRLIST_DBLCLK), 1);
    EXPECT_EQ(1u, host_.Last(WM_KRLIST_DBLCLK)->w);
    EXPECT_EQ((LPARAM)list_.m_hWnd, host_.Last(WM_KRLIST_DBLCLK)->l);
}

TEST_F(ListCtrlTest, SortHeaderKeepsColumnWidthsInAnArchive) {
    MakeList();
    list_.EnableSort(1, 1);
    CSortHeaderForList& header = list_.GetSortHeader();
    ASSERT_NE(nullptr, header.m_hWnd);
    char tmp[MAX_PATH], path[MAX_PATH];
    GetTempPathA(sizeof(tmp), tmp);
    // With 0 as the number, the call picks a unique name and also creates the file, so it is
    // deleted at the end.
    GetTempFileNameA(tmp, "krh", 0, path);
    auto width = [&](int i) {
        HDITEMA it = {};
        it.mask = HDI_WIDTH;
        header.GetItem(i, &it);
        return it.cxy;
    };
    {
        // The file is declared before the archive, so the archive is destroyed first and flushes
        // into a file that is still open. The block ends before the file is opened for reading.
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        header.Serialize(ar);
    }
    // Every column is set to a width that was not saved, so the widths found after loading must
    // come from the archive.
    for (int i = 0; i < header.GetItemCount(); ++i) list_.SetColumnWidth(i, 33);
    {
        CFile f(path, CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        header.Serialize(ar);
    }
    for (int i = 0; i < (int)heads_.size(); ++i) EXPECT_EQ(heads_[(size_t)i].nWidth, width(i)) << i;

    // An archive written for another number of columns changes nothing.
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        // A column count of 3 followed by three widths. The header has nine columns, so none of
        // these may be applied.
        ar << (int)3 << (int)11 << (int)12 << (int)13;
    }
    {
        CFile f(path, CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        header.Serialize(ar);
    }
    for (int i = 0; i < (int)heads_.size(); ++i) EXPECT_EQ(heads_[(size_t)i].nWidth, width(i)) << i;
    DeleteFileA(path);
    // SetSortArrow(c, -1) takes the arrow away but keeps the column.
    header.SetSortArrow(4, 1);
    header.SetSortArrow(4, -1);
    EXPECT_EQ(4, header.GetSortColumn());
    HDITEMA hi = {};
    hi.mask = HDI_FORMAT;
    header.GetItem(4, &hi);
    EXPECT_FALSE(hi.fmt & HDF_OWNERDRAW);
}

TEST_F(ListCtrlTest, SpaceBarNeverTogglesACheck) {
    MakeList();
    list_.SetCheckBox(1);
    std::vector<TestOrder> v = MakeOrders(2);
    Show(v);
    // In a list view with check boxes the space bar toggles the focused row, so a row needs the
    // focus for the key to mean anything.
    list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetFocus();
    PostKey(list_.m_hWnd, VK_SPACE);
    PumpFor(0);
    EXPECT_EQ(0, list_.GetCheckState(0));
    // Returns 1 when the style changes. The same call again finds the bit already set and returns
    // 0.
    EXPECT_EQ(1, list_.ModifyExtendedStyle(0, LVS_EX_HEADERDRAGDROP));
    EXPECT_EQ(0, list_.ModifyExtendedStyle(0, LVS_EX_HEADERDRAGDROP)) << "unchanged";
}

}  // namespace
