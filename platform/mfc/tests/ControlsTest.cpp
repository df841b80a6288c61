// The control wrappers on real controls, the common-dialog, cursor and VARIANT helpers, and the
// GDI+ helpers (images from the theme folders and from the program's resources).
#include "KrWindowTest.h"
#include "KrGdiPlus.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A top-level window that hosts the controls and records what they report.
class CHost : public CWnd {
public:
    // One record per WM_NOTIFY that reaches the host, kept in order of arrival. A test clears the
    // vector just before the action it checks, so that Saw cannot be satisfied by something an
    // earlier step caused.
    struct Note {
        UINT id;
        UINT code;
        int link;  // NMLINK item index for SysLink clicks, else -1
    };
    std::vector<Note> notes;
    // deltaPos is the step asked for by the latest UDN_DELTAPOS, deltaSeen the number of such
    // requests. The counter is apart from the notes, so clearing those leaves it alone and a test
    // resets it by hand.
    int deltaPos = 0, deltaSeen = 0;

    BOOL Make(int w = 640, int h = 520) {
        // The rectangle is that of the whole window, so caption and borders come out of w and h
        // and the client area is somewhat smaller. WS_CLIPCHILDREN keeps the host's own painting
        // off the controls.
        return CreateEx(0, nullptr, "控件测试", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN,
                        CRect(20, 20, 20 + w, 20 + h), nullptr, 0);
    }
    bool Saw(UINT id, UINT code) const {
        for (const Note& n : notes)
            if (n.id == id && n.code == code) return true;
        return false;
    }

protected:
    // Records first and then hands the message to the base class. That second step matters: the
    // base sends notifications back to the control they came from, which is how the
    // ON_NOTIFY_REFLECT handlers of CBigList get called.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        NMHDR* h = (NMHDR*)lParam;
        int link = -1;
        // Several kinds of control send NM_CLICK, each with its own structure behind lParam; a
        // list view, for instance, sends an NMITEMACTIVATE. Only after the sender's class name
        // proves to be SysLink may lParam be read as an NMLINK.
        if ((h->code == NM_CLICK || h->code == NM_RETURN) && h->hwndFrom) {
            char cls[32] = {};
            GetClassNameA(h->hwndFrom, cls, sizeof(cls));
            if (lstrcmpiA(cls, "SysLink") == 0) link = ((NMLINK*)lParam)->item.iLink;
        }
        // iDelta is the change the spin control is about to make, not the position it will have.
        // The handler only looks at it.
        if (h->code == UDN_DELTAPOS) {
            ++deltaSeen;
            deltaPos = ((NMUPDOWN*)lParam)->iDelta;
        }
        notes.push_back({(UINT)h->idFrom, h->code, link});
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

// A virtual list that answers every cell by itself and colours rows by custom draw.
class CBigList : public CListCtrl {
public:
    // Running totals of text requests and of rows drawn. Nothing resets them, so a test can only
    // ask whether they have grown.
    int asked = 0, drawnItems = 0;
    afx_msg void OnGetDispInfo(NMHDR* p, LRESULT* r) {
        NMLVDISPINFOA* d = (NMLVDISPINFOA*)p;
        ++asked;
        // The mask says which parts of the item the list wants, and pszText is the list's own
        // buffer, to be filled in place. Column 0 of row 7 reads "行7"; other columns give row * 10
        // + column, so row 9999, column 1 reads "99991".
        if (d->item.mask & LVIF_TEXT) {
            if (d->item.iSubItem == 0) wsprintfA(d->item.pszText, "行%d", d->item.iItem);
            else wsprintfA(d->item.pszText, "%d", d->item.iItem * 10 + d->item.iSubItem);
        }
        *r = 0;
    }
    afx_msg void OnCustomDraw(NMHDR* p, LRESULT* r) {
        NMLVCUSTOMDRAW* cd = (NMLVCUSTOMDRAW*)p;
        // Custom draw comes in stages, and the later ones arrive only if asked for. The answer to
        // CDDS_PREPAINT requests one call per row; with CDRF_DODEFAULT there, the row stage would
        // not come and the colours would stay unset.
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: *r = CDRF_NOTIFYITEMDRAW; break;
        case CDDS_ITEMPREPAINT:
            ++drawnItems;
            cd->clrText = RGB(255, 255, 255);
            // dwItemSpec is the row index in this stage, so row 0 is blue and row 1 red.
            // CDRF_NEWFONT then tells the list to use the changed structure, and since no sub-item
            // stage is requested the colours hold for the whole row.
            cd->clrTextBk = (cd->nmcd.dwItemSpec % 2) ? RGB(200, 0, 0) : RGB(0, 0, 200);
            *r = CDRF_NEWFONT;
            break;
        default: *r = CDRF_DODEFAULT;
        }
    }
    DECLARE_MESSAGE_MAP()
};
// A list view sends both notifications to its parent. The reflect entries catch them when the
// parent's OnNotify passes them back, so the list needs a parent that does so, as CHost does
// through its base class.
BEGIN_MESSAGE_MAP(CBigList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFOA, OnGetDispInfo)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

// An owner-drawn button that paints itself.
class COwnerButton : public CButton {
public:
    int drawn = 0;
    UINT lastState = 0;
    // Windows asks the parent to draw an owner-drawn button, and the request is reflected to this
    // method. The whole rectangle is filled alike in every state; the test learns of the pressed
    // look from lastState, not from pixels.
    void DrawItem(LPDRAWITEMSTRUCT d) override {
        ++drawn;
        lastState = d->itemState;
        // The brush is made for each paint and deleted right after the fill, since a GDI object
        // left behind at each repaint would use up the process's handles.
        HBRUSH b = CreateSolidBrush(RGB(30, 90, 160));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
    }
};

// Gives every test a fresh host window. The controls are locals of the test bodies, so their C++
// objects are gone before TearDown destroys the host that was their parent.
class ControlsTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        // Registers the window classes of the common controls. It has to come before the first
        // Create of a date picker, an IP address field or a SysLink, which would otherwise find no
        // class of that name.
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_INTERNET_CLASSES |
                                                     ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        ASSERT_TRUE(host.Make());
        PumpFor(0);  // what the host's creation queued
    }
    void TearDown() override {
        host.DestroyWindow();
        KrWindowTest::TearDown();
    }
    CHost host;
};

TEST_F(ControlsTest, ButtonsCheckStateStyleAndOwnerDraw) {
    CButton check;
    ASSERT_TRUE(check.Create("保存账号", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 120, 30), &host, 101));
    EXPECT_EQ(BST_UNCHECKED, check.GetCheck());
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, check.GetCheck());
    ClickButton(check);
    EXPECT_EQ(BST_UNCHECKED, check.GetCheck()) << "a click toggles an auto check box";
    // SetState changes only the pressed look and does not count as a click, so the check mark is
    // not touched.
    check.SetState(TRUE);
    EXPECT_TRUE(check.GetState() & BST_PUSHED);
    check.SetState(FALSE);
    EXPECT_FALSE(check.GetState() & BST_PUSHED);
    check.SetButtonStyle(BS_AUTORADIOBUTTON);
    // The low four bits hold the kind of button and the rest are separate flags, hence the mask
    // before comparing.
    EXPECT_EQ((UINT)BS_AUTORADIOBUTTON, check.GetButtonStyle() & 0x0F);

    COwnerButton owner;
    ASSERT_TRUE(owner.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 40, 90, 70), &host, 102));
    owner.RedrawWindow();
    PumpUntil([&] { return owner.drawn > 0; }, 2000);
    EXPECT_GT(owner.drawn, 0) << "WM_DRAWITEM is reflected to the button's DrawItem";
    // The count is kept so that the wait below ends only on a new paint. Without it lastState
    // could still be that of the earlier, unpressed drawing.
    int before = owner.drawn;
    owner.SetState(TRUE);
    owner.UpdateWindow();
    PumpUntil([&] { return owner.drawn > before; }, 2000);
    EXPECT_TRUE(owner.lastState & ODS_SELECTED) << "the pressed look reaches DrawItem";
}

TEST_F(ControlsTest, EditSelectionLimitsPasswordAndNumbers) {
    CEdit e;
    ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &host, 110));
    e.SetWindowText("12345");
    // The end position is exclusive: 1 to 3 covers "23". Replacing those two characters with one
    // Chinese character turns "12345" into "1中45".
    e.SetSel(1, 3);
    int s = -1, t = -1;
    e.GetSel(s, t);
    EXPECT_EQ(1, s);
    EXPECT_EQ(3, t);
    e.ReplaceSel("中");
    EXPECT_STREQ("1中45", (LPCSTR)TextOf(e));
    // The limit applies to typing and not to SetWindowText, so the test has to send characters to
    // see it work. The field is emptied first, because text already there would count towards the
    // four.
    e.SetLimitText(4);
    EXPECT_EQ(4u, e.GetLimitText());
    e.SetWindowText("");
    e.SetFocus();
    TypeText(e, "abcdef");
    PumpFor(0);  // every posted character handled
    EXPECT_STREQ("abcd", (LPCSTR)TextOf(e)) << "typing stops at the limit";
    // Read-only is a bit of the window style, so the style is read before and after to show that
    // SetReadOnly switches it.
    EXPECT_FALSE(e.GetStyle() & ES_READONLY);
    e.SetReadOnly(TRUE);
    EXPECT_TRUE(e.GetStyle() & ES_READONLY);

    CEdit pwd;
    ASSERT_TRUE(pwd.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_PASSWORD, CRect(10, 40, 200, 64), &host, 111));
    pwd.SetPasswordChar('*');
    EXPECT_EQ('*', pwd.GetPasswordChar());
    pwd.SetWindowText("secret");
    EXPECT_STREQ("secret", (LPCSTR)TextOf(pwd)) << "the text stays readable to the program";

    CEdit num;
    ASSERT_TRUE(num.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER, CRect(10, 70, 200, 94), &host, 112));
    num.SetFocus();
    TypeText(num, "1a2.3");
    PumpFor(0);
    EXPECT_STREQ("123", (LPCSTR)TextOf(num)) << "ES_NUMBER refuses letters and points";
}

TEST_F(ControlsTest, ComboAndListBoxItems) {
    CComboBox cb;
    ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(10, 10, 200, 200), &host, 120));
    // The box has no CBS_SORT, so AddString appends and answers the new index. Inserting "Credit"
    // at 1 then gives Option, Credit, 股票, Future, and all the indexes below rest on this order.
    EXPECT_EQ(0, cb.AddString("Option"));
    EXPECT_EQ(1, cb.AddString("股票"));
    EXPECT_EQ(2, cb.AddString("Future"));
    EXPECT_EQ(1, cb.InsertString(1, "Credit"));
    EXPECT_EQ(4, cb.GetCount());
    // Success is anything but CB_ERR and not an index, so the conditional turns it into 3 merely
    // to have a value to compare.
    EXPECT_EQ(3, cb.SetItemData(3, 0xABCD) == CB_ERR ? -1 : 3);
    EXPECT_EQ((DWORD_PTR)0xABCD, cb.GetItemData(3));
    // A start of -1 searches from the first row. SelectString accepts a prefix and also selects
    // the row it finds, whereas FindStringExact below wants the whole text, so "Opt" does not find
    // "Option".
    EXPECT_EQ(3, cb.SelectString(-1, "fut")) << "case-insensitive prefix";
    EXPECT_EQ(3, cb.GetCurSel());
    EXPECT_EQ(CB_ERR, cb.FindStringExact(-1, "Opt"));
    EXPECT_EQ(0, cb.FindStringExact(-1, "option")) << "exact match ignores case";
    CString s;
    cb.GetLBText(2, s);
    EXPECT_STREQ("股票", (LPCSTR)s);
    // The length counts bytes, not characters: two Chinese characters of two GBK bytes each.
    EXPECT_EQ(4, cb.GetLBTextLen(2));
    // DeleteString answers how many rows are left, here 3 of 4. "Future" was selected at index 3
    // and moves up with its row to 2.
    EXPECT_EQ(3, cb.DeleteString(0));
    EXPECT_EQ(2, cb.GetCurSel()) << "the selection follows the deleted row";
    cb.SetCurSel(-1);
    EXPECT_EQ(CB_ERR, cb.GetCurSel());
    cb.ShowDropDown(TRUE);
    EXPECT_TRUE(cb.GetDroppedState());
    cb.ShowDropDown(FALSE);
    EXPECT_FALSE(cb.GetDroppedState());
    EXPECT_TRUE(cb.LimitText(3));
    cb.SetFocus();
    // A CBS_DROPDOWN box holds an edit control as its child, and that child takes the typing.
    // Characters are therefore sent to it and not to the box itself, while the text is read back
    // from the box.
    TypeText(cb.GetWindow(GW_CHILD)->m_hWnd, "abcdef");
    PumpFor(0);
    EXPECT_STREQ("abc", (LPCSTR)TextOf(cb));
    cb.ResetContent();
    EXPECT_EQ(0, cb.GetCount());

    CListBox lb;
    ASSERT_TRUE(lb.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(220, 10, 400, 120), &host, 121));
    lb.AddString("甲");
    lb.AddString("乙");
    EXPECT_EQ(2, lb.GetCount());
    // A list box with single selection starts with no row selected and reports that as LB_ERR, not
    // as row 0.
    EXPECT_EQ(LB_ERR, lb.GetCurSel());
    lb.SetCurSel(1);
    EXPECT_EQ(1, lb.GetCurSel());
    lb.GetText(1, s);
    EXPECT_STREQ("乙", (LPCSTR)s);
    lb.ResetContent();
    EXPECT_EQ(0, lb.GetCount());
}

TEST_F(ControlsTest, ReportListItemsSelectionChecksAndGeometry) {
    CListCtrl lc;
    ASSERT_TRUE(lc.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 410, 210),
                          &host, 130));
    lc.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_DOUBLEBUFFER);
    // The answer is masked with the four styles that were set, so a further bit in it would not
    // fail the comparison.
    EXPECT_EQ((DWORD)(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_DOUBLEBUFFER),
              lc.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_DOUBLEBUFFER));
    EXPECT_EQ(0, lc.InsertColumn(0, "合约", LVCFMT_LEFT, 120));
    LVCOLUMNA col = {};
    // The list reads only the fields named in the mask. Without LVCF_WIDTH, for example, the 80 in
    // cx would be ignored.
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = LVCFMT_RIGHT;
    col.cx = 80;
    col.pszText = const_cast<LPSTR>("价格");
    EXPECT_EQ(1, lc.InsertColumn(1, &col));
    // A third column is added only to be deleted again. The header's count of 2 afterwards shows
    // that header and list agree.
    EXPECT_EQ(2, lc.InsertColumn(2, "删除", LVCFMT_CENTER, 50));
    EXPECT_TRUE(lc.DeleteColumn(2));
    EXPECT_EQ(2, lc.GetHeaderCtrl()->GetItemCount());
    EXPECT_EQ(80, lc.GetColumnWidth(1));
    lc.SetColumnWidth(1, 90);
    EXPECT_EQ(90, lc.GetColumnWidth(1));
    HDITEMA hd = {};
    hd.mask = HDI_FORMAT;
    ASSERT_TRUE(lc.GetHeaderCtrl()->GetItem(1, &hd));
    EXPECT_EQ(HDF_RIGHT, hd.fmt & HDF_JUSTIFYMASK);

    // Rows go in at the end, so the index answered must equal i. Even rows get "0.50" and odd rows
    // "1.25"; the item data starts at 1000, so it cannot be mistaken for an index.
    for (int i = 0; i < 30; ++i) {
        char t[16];
        wsprintfA(t, "IO%04d", i);
        ASSERT_EQ(i, lc.InsertItem(i, t));
        lc.SetItemText(i, 1, i % 2 ? "1.25" : "0.50");
        lc.SetItemData(i, 1000 + i);
    }
    EXPECT_EQ(30, lc.GetItemCount());
    EXPECT_STREQ("IO0007", (LPCSTR)lc.GetItemText(7, 0));
    // Four bytes hold three characters and the terminator, so "1.25" of the odd row 7 arrives as
    // "1.2" and the answer is 3.
    char buf[4];
    EXPECT_EQ(3, lc.GetItemText(7, 1, buf, sizeof(buf))) << "cut to the buffer";
    EXPECT_STREQ("1.2", buf);
    EXPECT_EQ((DWORD_PTR)1007, lc.GetItemData(7));

    // Check boxes are state images 1 and 2.
    EXPECT_FALSE(lc.GetCheck(3));
    lc.SetCheck(3, TRUE);
    EXPECT_TRUE(lc.GetCheck(3));
    // State image 2 is the ticked box. This shows that the check mark is kept in the item's state
    // bits and can be read there too.
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), lc.GetItemState(3, LVIS_STATEIMAGEMASK));
    lc.SetCheck(3, FALSE);
    EXPECT_FALSE(lc.GetCheck(3));

    // Selection, walked in index order.
    for (int i : {4, 9, 21}) lc.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> sel;
    // GetNextSelectedItem returns the row at pos and moves pos on; it becomes null after the last
    // selected row, which ends the loop.
    for (POSITION pos = lc.GetFirstSelectedItemPosition(); pos;) sel.push_back(lc.GetNextSelectedItem(pos));
    EXPECT_EQ((std::vector<int>{4, 9, 21}), sel);
    // The search starts after the given row, so 4 is not found again although it is selected.
    EXPECT_EQ(9, lc.GetNextItem(4, LVNI_SELECTED));
    lc.SetSelectionMark(9);
    EXPECT_EQ(9, lc.GetSelectionMark());
    // Item data travels with its row: the row holding 1001 was at index 1 and is now at 0. From
    // here on there are 29 rows, the last of them at index 28.
    EXPECT_TRUE(lc.DeleteItem(0));
    EXPECT_EQ(29, lc.GetItemCount());
    EXPECT_EQ((DWORD_PTR)1001, lc.GetItemData(0)) << "rows move up after a delete";

    // Scrolling and geometry.
    int perPage = lc.GetCountPerPage();
    // A page must be smaller than the 29 rows, or the list would have nothing to scroll and the
    // checks of the top index would mean nothing.
    EXPECT_GT(perPage, 3);
    EXPECT_LT(perPage, 29);
    EXPECT_EQ(0, lc.GetTopIndex());
    lc.EnsureVisible(28, FALSE);
    EXPECT_GT(lc.GetTopIndex(), 0);
    lc.EnsureVisible(0, FALSE);
    EXPECT_EQ(0, lc.GetTopIndex());
    CRect row;
    ASSERT_TRUE(lc.GetItemRect(0, &row, LVIR_BOUNDS));
    // Scroll takes pixels, not rows, so the height of one row is measured first and multiplied by
    // five.
    lc.Scroll(CSize(0, row.Height() * 5));
    EXPECT_EQ(5, lc.GetTopIndex());
    lc.EnsureVisible(0, FALSE);

    CRect cell;
    // For a sub-item LVIR_LABEL gives the cell alone, whose width is the 90 set for column 1
    // above.
    ASSERT_TRUE(lc.GetSubItemRect(2, 1, LVIR_LABEL, cell));
    EXPECT_EQ(90, cell.Width());
    // The point lies in column 1, yet HitTest finds the row because LVS_EX_FULLROWSELECT is set.
    // SubItemHitTest answers the same row and also fills in the column.
    EXPECT_EQ(2, lc.HitTest(cell.CenterPoint()));
    LVHITTESTINFO hit = {};
    hit.pt = cell.CenterPoint();
    EXPECT_EQ(2, lc.SubItemHitTest(&hit));
    EXPECT_EQ(1, hit.iSubItem);
    EXPECT_EQ(-1, lc.HitTest(CPoint(5, 400)));

    // Three different colours, so that a getter answering one of the others' values would be
    // noticed.
    lc.SetBkColor(RGB(1, 2, 3));
    lc.SetTextColor(RGB(4, 5, 6));
    lc.SetTextBkColor(RGB(7, 8, 9));
    EXPECT_EQ(RGB(1, 2, 3), lc.GetBkColor());
    EXPECT_EQ(RGB(4, 5, 6), lc.GetTextColor());
    EXPECT_EQ(RGB(7, 8, 9), lc.GetTextBkColor());
    EXPECT_TRUE(lc.DeleteAllItems());
    EXPECT_EQ(0, lc.GetItemCount());
}

TEST_F(ControlsTest, OwnerDataListOfTenThousandRowsAndCustomDrawColours) {
    CBigList lc;
    // With LVS_OWNERDATA the list stores no texts, only the number of rows set by SetItemCountEx,
    // and asks for a cell's text when it needs it.
    ASSERT_TRUE(lc.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDATA, CRect(10, 10, 410, 260),
                          &host, 140));
    lc.InsertColumn(0, "行", LVCFMT_LEFT, 100);
    lc.InsertColumn(1, "值", LVCFMT_RIGHT, 100);
    lc.SetItemCountEx(10000, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    EXPECT_EQ(10000, lc.GetItemCount());
    // Row 9999 is far outside the visible part. Reading it makes the list ask its parent, which
    // reflects the request to OnGetDispInfo.
    EXPECT_STREQ("行9999", (LPCSTR)lc.GetItemText(9999, 0)) << "asked through LVN_GETDISPINFO";
    EXPECT_STREQ("99991", (LPCSTR)lc.GetItemText(9999, 1));
    EXPECT_GT(lc.asked, 0);
    lc.EnsureVisible(5000, FALSE);
    // Scrolling goes only as far as needed, which leaves row 5000 near the bottom. The top row is
    // thus below 5000 by nearly a page, and the 250-pixel list shows far fewer than 100 rows.
    EXPECT_GT(lc.GetTopIndex(), 4900);
    lc.EnsureVisible(0, FALSE);

    // RedrawItems only marks the rows as needing paint; UpdateWindow makes the painting happen at
    // once.
    lc.RedrawItems(0, 3);
    lc.UpdateWindow();
    PumpUntil([&] { return lc.drawnItems > 0; }, 2000);
    EXPECT_GT(lc.drawnItems, 0);
    CRect r0, r1;
    ASSERT_TRUE(lc.GetSubItemRect(0, 1, LVIR_LABEL, r0));
    ASSERT_TRUE(lc.GetSubItemRect(1, 1, LVIR_LABEL, r1));
    // The background of a cell as painted (a point left of the right-aligned text).
    HDC dc = ::GetDC(lc);
    // The colours are read from the window as painted, so this tests the whole way from
    // OnCustomDraw to the screen. Three pixels in from the left is clear of the short,
    // right-aligned numbers in the 100-pixel column.
    COLORREF c0 = ::GetPixel(dc, r0.left + 3, r0.top + 2), c1 = ::GetPixel(dc, r1.left + 3, r1.top + 2);
    ::ReleaseDC(lc, dc);
    EXPECT_EQ(RGB(0, 0, 200), c0) << "even rows blue";
    EXPECT_EQ(RGB(200, 0, 0), c1) << "odd rows red";

    lc.SetItemCountEx(10, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    EXPECT_EQ(10, lc.GetItemCount());
}

TEST_F(ControlsTest, TabsSpinSliderDateTimeAndAddress) {
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 400, 140), &host, 150));
    EXPECT_EQ(0, tab.InsertItem(0, "委托"));
    EXPECT_EQ(1, tab.InsertItem(1, "成交"));
    EXPECT_EQ(2, tab.InsertItem(2, "持仓"));
    EXPECT_EQ(0, tab.GetCurSel());
    EXPECT_EQ(0, tab.SetCurSel(2)) << "answers the previous selection";
    EXPECT_EQ(2, tab.GetCurSel());
    // On a tab control without TCS_BUTTONS, moving the focus also changes the selection and sends
    // the selection notifications.
    tab.SetCurFocus(1);
    EXPECT_EQ(1, tab.GetCurFocus());
    CRect page(0, 0, 390, 130);
    tab.AdjustRect(FALSE, &page);
    EXPECT_GT(page.top, 0) << "the page lies below the tabs";
    // Tab 0 is selected first so that the click on tab 1 is a real change; a click on the tab
    // already selected sends no TCN_SELCHANGE. The notes are then cleared because SetCurFocus
    // above may have left the same codes there.
    tab.SetCurSel(0);
    PumpFor(0);
    CRect item1;
    ASSERT_TRUE(tab.GetItemRect(1, &item1));
    EXPECT_GT(item1.Width(), 0);
    host.notes.clear();
    Click(tab, item1.CenterPoint().x, item1.CenterPoint().y);
    PumpUntil([&] { return host.Saw(150, TCN_SELCHANGE); }, 2000);
    // (Under Wine the posted click notifies but leaves the selection where it was; the program
    // switches its pages on TCN_SELCHANGE, which is what is checked here.)
    EXPECT_TRUE(host.Saw(150, TCN_SELCHANGING));
    EXPECT_TRUE(host.Saw(150, TCN_SELCHANGE));
    EXPECT_TRUE(tab.DeleteAllItems());
    EXPECT_EQ(0, tab.GetItemCount());

    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 150, 80, 174), &host, 151));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS, CRect(80, 150, 98, 174), &host, 152));
    // UDS_SETBUDDYINT makes the spin control write its position into the buddy's text, so the edit
    // must be attached before the position checked at the end is set.
    spin.SetBuddy(&buddy);
    EXPECT_EQ(buddy.m_hWnd, spin.GetBuddy()->m_hWnd);
    spin.SetRange32(-5, 100000);
    int lo = 0, hi = 0;
    spin.GetRange32(lo, hi);
    EXPECT_EQ(-5, lo);
    EXPECT_EQ(100000, hi);
    spin.SetPos(70000);
    EXPECT_EQ(70000, spin.GetPos()) << "positions beyond 16 bits";
    // Out-of-range positions are pulled to the nearer end: 200000 becomes 100000, and -9 becomes
    // -5.
    spin.SetPos(200000);
    EXPECT_EQ(100000, spin.GetPos()) << "kept inside the range";
    spin.SetPos(-9);
    EXPECT_EQ(-5, spin.GetPos());
    host.deltaSeen = 0;
    CRect sr;
    spin.GetClientRect(&sr);
    // Three pixels from the top falls on the arrow that counts up. From -5 the step of 1 leads to
    // -4, in the control as well as in its buddy.
    Click(spin, sr.Width() / 2, 3);  // the upper arrow
    PumpUntil([&] { return host.deltaSeen > 0; }, 2000);
    EXPECT_GT(host.deltaSeen, 0) << "UDN_DELTAPOS reaches the parent";
    EXPECT_EQ(1, host.deltaPos);
    EXPECT_EQ(-4, spin.GetPos());
    EXPECT_STREQ("-4", (LPCSTR)TextOf(buddy)) << "the buddy shows the position";

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(110, 150, 400, 180), &host, 153));
    slider.SetRange(0, 100, TRUE);
    EXPECT_EQ(0, slider.GetRangeMin());
    EXPECT_EQ(100, slider.GetRangeMax());
    slider.SetPos(40);
    EXPECT_EQ(40, slider.GetPos());
    slider.SetPos(140);
    EXPECT_EQ(100, slider.GetPos());
    slider.SetTicFreq(25);
    // The count includes both ends of the range, so a frequency of 25 over 0 to 100 gives 3 + 2 =
    // 5.
    EXPECT_EQ(5, slider.GetNumTics()) << "ticks at 25, 50, 75 and the two ends";

    CDateTimeCtrl dt;
    ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT | DTS_SHOWNONE, CRect(10, 190, 200, 214), &host, 154));
    EXPECT_TRUE(dt.SetFormat("yyyy-MM-dd"));
    SYSTEMTIME in = {};
    in.wYear = 2015, in.wMonth = 3, in.wDay = 4, in.wHour = 9, in.wMinute = 30, in.wSecond = 5;
    ASSERT_TRUE(dt.SetTime(&in));
    SYSTEMTIME out = {};
    EXPECT_EQ((DWORD)GDT_VALID, dt.GetTime(&out));
    EXPECT_EQ(2015, out.wYear);
    EXPECT_EQ(3, out.wMonth);
    EXPECT_EQ(4, out.wDay);
    EXPECT_STREQ("2015-03-04", (LPCSTR)TextOf(dt));
    // A null time means "no date", which the control accepts only because it was created with
    // DTS_SHOWNONE.
    ASSERT_TRUE(dt.SetTime(nullptr));
    EXPECT_EQ((DWORD)GDT_NONE, dt.GetTime(&out)) << "no date with DTS_SHOWNONE";

    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE, CRect(210, 190, 400, 214), &host, 155));
    EXPECT_TRUE(ip.IsBlank());
    BYTE a = 9, b = 9, c = 9, d = 9;
    // The answer is the number of fields that are filled in: 0 for a blank control, 4 once an
    // address is set.
    EXPECT_EQ(0, ip.GetAddress(a, b, c, d));
    ip.SetAddress(192, 168, 1, 20);
    EXPECT_EQ(4, ip.GetAddress(a, b, c, d));
    EXPECT_EQ((std::vector<int>{192, 168, 1, 20}), (std::vector<int>{a, b, c, d}));
    DWORD dw = 0;
    ip.GetAddress(dw);
    EXPECT_EQ((DWORD)MAKEIPADDRESS(192, 168, 1, 20), dw);
    ip.ClearAddress();
    EXPECT_TRUE(ip.IsBlank());
}

TEST_F(ControlsTest, SysLinkClickAndToolTips) {
    CLinkCtrl link;
    // Only the text between the tags is a link. Here that is the whole text, so a click near the
    // left edge at (8, 8) hits it.
    ASSERT_TRUE(link.Create("<a>网上开户</a>", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 30), &host, 160));
    char cls[32] = {};
    GetClassNameA(link, cls, sizeof(cls));
    EXPECT_STREQ("SysLink", cls);
    host.notes.clear();
    Click(link, 8, 8);
    PumpUntil([&] { return host.Saw(160, NM_CLICK); }, 2000);
    ASSERT_TRUE(host.Saw(160, NM_CLICK)) << "a click on the link notifies the parent";
    for (const CHost::Note& n : host.notes) {
        if (n.id == 160 && n.code == NM_CLICK) {
            // Links are numbered from 0 within the control. A -1 would mean that CHost did not
            // recognise the sender as a SysLink.
            EXPECT_EQ(0, n.link);
        }
    }

    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&host, TTS_ALWAYSTIP));
    CRect cellRect(10, 40, 110, 60);
    // The tool is a rectangle of the host and not a window of its own. The pair of host and id 7
    // names it, and the later calls must pass the same pair to reach it.
    ASSERT_TRUE(tip.AddTool(&host, "单元格提示", &cellRect, 7));
    EXPECT_EQ(1, tip.GetToolCount());
    tip.UpdateTipText("新的提示", &host, 7);
    CString text;
    tip.GetText(text, &host, 7);
    EXPECT_STREQ("新的提示", (LPCSTR)text);
    tip.DelTool(&host, 7);
    EXPECT_EQ(0, tip.GetToolCount());
    tip.DestroyWindow();
}

TEST_F(ControlsTest, FileDialogFiltersAnswersAndSeveralFiles) {
    CFileDialog open(TRUE, "wav", "C:\\声音\\提示.wav", OFN_HIDEREADONLY, "Wave File(*.wav)|*.wav|", &host);
    // The bars of the filter become NUL characters, so the comparison goes by memcmp over the full
    // size; a string comparison would stop at the first NUL. This filter ends in one bar and the
    // next in two, and both are expected to end alike.
    const char want[] = "Wave File(*.wav)\0*.wav\0\0";
    EXPECT_EQ(0, memcmp(want, open.GetFilterBuffer(), sizeof(want)));
    // The answer is arranged before DoModal, because DoModal does not return until the dialog is
    // closed.
    AnswerDialog("打开", IDOK);
    EXPECT_EQ(IDOK, open.DoModal());
    EXPECT_STREQ("C:\\声音\\提示.wav", (LPCSTR)open.GetPathName());
    EXPECT_STREQ("提示.wav", (LPCSTR)open.GetFileName());
    EXPECT_STREQ("wav", (LPCSTR)open.GetFileExt());
    EXPECT_STREQ("提示", (LPCSTR)open.GetFileTitle());

    CFileDialog save(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, "Data Files(*.data)|*.DATA||");
    const char want2[] = "Data Files(*.data)\0*.DATA\0\0";
    EXPECT_EQ(0, memcmp(want2, save.GetFilterBuffer(), sizeof(want2)));
    AnswerDialog("另存为", IDCANCEL);
    EXPECT_EQ(IDCANCEL, save.DoModal());
    // After a cancel the path has to be empty, so a caller that overlooks the result gets no file
    // name.
    EXPECT_TRUE(save.GetPathName().IsEmpty());

    CFileDialog many(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    // No dialog is shown here; the buffer is laid out as the system fills it for several files:
    // the folder, then each name, each ended by a NUL, and one more NUL at the end, which the
    // literal itself supplies. The walk joins the folder to each name.
    static char buf[] = "C:\\data\0a.data\0b.data\0";
    many.m_ofn.lpstrFile = buf;
    many.m_ofn.nMaxFile = sizeof(buf);
    std::vector<std::string> got;
    for (POSITION p = many.GetStartPosition(); p;) got.push_back((LPCSTR)many.GetNextPathName(p));
    EXPECT_EQ((std::vector<std::string>{"C:\\data\\a.data", "C:\\data\\b.data"}), got);
}

TEST_F(ControlsTest, WaitCursorAndVariants) {
    // The system's cursors are shared, so loading one twice gives the same handle and handles can
    // be compared directly.
    HCURSOR arrow = ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), wait = ::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    ::SetCursor(arrow);
    {
        // The hourglass lasts as long as this object: its destructor at the closing brace brings
        // the arrow back.
        CWaitCursor busy;
        EXPECT_EQ(wait, ::GetCursor());
    }
    EXPECT_EQ(arrow, ::GetCursor());

    // Starts OLE for the variant conversions; CoUninitialize at the end of the test is its
    // counterpart.
    ASSERT_TRUE(AfxOleInit());
    COleVariant text("12.5");
    EXPECT_EQ(VT_BSTR, text.vt);
    EXPECT_STREQ("12.5", (LPCSTR)text.ToString());
    COleVariant num(text);
    // Number texts in the invariant form regardless of the user's locale.
    num.ChangeType(VT_R8);
    EXPECT_EQ(VT_R8, num.vt);
    EXPECT_DOUBLE_EQ(12.5, num.dblVal);
    // Nine thousand million does not fit in 32 bits, so a conversion that cut the value down would
    // show in the text.
    COleVariant big((LONGLONG)9000000000LL);
    EXPECT_EQ(VT_I8, big.vt);
    EXPECT_STREQ("9000000000", (LPCSTR)big.ToString());
    COleVariant flag(true);
    EXPECT_EQ(VT_BOOL, flag.vt);
    COleVariant u4(7u, VT_UI4);
    EXPECT_EQ(VT_UI4, u4.vt);
    EXPECT_EQ(7u, u4.ulVal);
    COleVariant chinese("期权");
    EXPECT_STREQ("期权", (LPCSTR)chinese.ToString()) << "GBK survives the trip through UTF-16";
    EXPECT_TRUE(COleVariant("期权") == chinese);
    COleVariant empty;
    EXPECT_EQ(VT_EMPTY, empty.vt);
    EXPECT_TRUE(empty.ToString().IsEmpty());
    COleVariant bad("abc");
    // The exception is thrown as a pointer, in the MFC manner, so the expected type carries the
    // asterisk.
    EXPECT_THROW(bad.ChangeType(VT_R8), COleException*);
    CoUninitialize();
}

// ---------------------------------------------------------------------------------------------
// GDI+ helpers
// ---------------------------------------------------------------------------------------------
class GdiPlusTest : public KrWindowTest {};

TEST_F(GdiPlusTest, StartsOnceCountedAndStops) {
    // The check is for the whole process, so it also requires that no earlier test has left GDI+
    // running.
    EXPECT_FALSE(KrGdipIsStarted());
    {
        KrGdipScope a;
        ASSERT_TRUE(a.Ok());
        {
            KrGdipScope b;
            EXPECT_TRUE(KrGdipIsStarted());
        }
        EXPECT_TRUE(KrGdipIsStarted()) << "still held by the outer scope";
    }
    EXPECT_FALSE(KrGdipIsStarted());
}

TEST_F(GdiPlusTest, ImagesFromThemeFilesAndResources) {
    // Declared first so that it is destroyed last: the bitmaps below must be freed while GDI+ is
    // still running. The same order is needed wherever images are used.
    KrGdipScope gdip;
    std::unique_ptr<Gdiplus::Bitmap> bar(KrLoadImageFile("config\\Skin\\100\\Main_BarTool.png"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(324u, bar->GetWidth());
    EXPECT_EQ(30u, bar->GetHeight());
    // A missing file, an empty name and bytes that are no image all give a null pointer, so
    // callers have to test the result before using it.
    EXPECT_EQ(nullptr, KrLoadImageFile("config\\Skin\\100\\none.png"));
    EXPECT_EQ(nullptr, KrLoadImageFile(""));
    const char junk[] = "not an image";
    EXPECT_EQ(nullptr, KrLoadImageBytes(junk, sizeof(junk)));

    // The window buttons' strip from this program's resources (made by the theme step).
    std::unique_ptr<Gdiplus::Bitmap> close(KrLoadImageResource(GetModuleHandleA(nullptr), 181, "PNG"));
    ASSERT_TRUE(close);
    // The strip is 76 pixels wide and holds 4 frames side by side, 19 pixels each.
    EXPECT_EQ(76u, close->GetWidth());
    EXPECT_EQ(15u, close->GetHeight());
    EXPECT_EQ(nullptr, KrLoadImageResource(GetModuleHandleA(nullptr), 4242, "PNG"));

    // Strip frames: frame 1 (hover) of the close button lands where it is drawn.
    Gdiplus::Bitmap canvas(19, 15, PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics object before the canvas is read, so all its drawing
        // has reached the bitmap. Clearing to full transparency leaves no background colour to mix
        // with the frame.
        Gdiplus::Graphics g(&canvas);
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        EXPECT_TRUE(KrDrawStripFrame(g, close.get(), 1, 4, Gdiplus::Rect(0, 0, 19, 15)));
        // Frames count from 0, so with 4 of them the last is 3 and asking for 4 is refused, as is
        // a missing image.
        EXPECT_FALSE(KrDrawStripFrame(g, close.get(), 4, 4, Gdiplus::Rect(0, 0, 19, 15)));
        EXPECT_FALSE(KrDrawStripFrame(g, nullptr, 0, 4, Gdiplus::Rect(0, 0, 19, 15)));
    }
    Gdiplus::Color want, got;
    // Column 20 of the strip is column 1 of frame 1, since frame 0 takes up columns 0 to 18. It
    // must match column 1 of the canvas, where the frame was drawn at the origin.
    close->GetPixel(19 + 1, 1, &want);
    canvas.GetPixel(1, 1, &got);
    EXPECT_EQ(want.GetValue(), got.GetValue());
}

TEST_F(GdiPlusTest, AntiAliasedLinesPathsAndText) {
    KrGdipScope gdip;
    Gdiplus::Bitmap canvas(120, 40, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&canvas);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    // Set on purpose to a mode other than anti-aliasing, so that the check after the line can tell
    // whether the helper put it back.
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    KrDrawLineAA(g, Gdiplus::Color(255, 0, 0, 0), 2.0f, 0.0f, 1.0f, 39.0f, 14.0f);
    EXPECT_EQ(Gdiplus::SmoothingModeNone, g.GetSmoothingMode()) << "the caller's mode comes back";
    // The line runs from end to end. (Whether its edges come out as greys is the GDI+ of the
    // system: Wine's draws narrow lines on bitmaps without coverage.)
    for (int x : {1, 10, 20, 30, 38}) {
        // At least one dark pixel is wanted in each sampled column. The canvas is white, so a red
        // value below 128 can only come from the black line, and the 20 rows searched cover its
        // whole height.
        int dark = 0;
        for (int y = 0; y < 20; ++y) {
            Gdiplus::Color c;
            canvas.GetPixel(x, y, &c);
            if (c.GetR() < 128) ++dark;
        }
        EXPECT_GT(dark, 0) << "column " << x;
    }

    Gdiplus::GraphicsPath path;
    KrAddRoundRect(path, Gdiplus::RectF(50, 2, 30, 20), 6);
    EXPECT_TRUE(path.IsVisible(65, 12)) << "the middle is inside";
    // Half a pixel in from both edges the point is still inside the plain rectangle, so only the
    // rounding can put it outside.
    EXPECT_FALSE(path.IsVisible(50.5f, 2.5f)) << "the corner is cut round";
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 200, 0, 0));
    KrFillRoundRectAA(g, red, Gdiplus::RectF(50, 2, 30, 20), 6);
    Gdiplus::Color mid;
    canvas.GetPixel(65, 12, &mid);
    // The middle of the shape is fully covered, so its red is exactly the brush's 200, with no
    // blending as at the edges.
    EXPECT_EQ(200, mid.GetR());

    KrWideText t("期权");
    EXPECT_EQ(2, t.Length()) << "two Chinese characters from four GBK bytes";
    // The UTF-16 code of 期, which shows that the bytes were read as GBK and not widened one by
    // one.
    EXPECT_EQ(0x671F, t.c_str()[0]);
    Gdiplus::Bitmap textCanvas(80, 30, PixelFormat32bppARGB);
    Gdiplus::Graphics tg(&textCanvas);
    tg.Clear(Gdiplus::Color(255, 255, 255, 255));
    KrDrawTextAA(tg, t, "宋体", 16, 0, Gdiplus::Color(255, 0, 0, 0), Gdiplus::RectF(0, 0, 80, 30), 1, 1);
    int ink = 0;
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 30; ++y) {
            Gdiplus::Color c;
            textCanvas.GetPixel(x, y, &c);
            if (c.GetR() < 128) ++ink;
        }
    // The shapes depend on the font and the system, so only a modest number of dark pixels is
    // asked for and no exact picture.
    EXPECT_GT(ink, 20) << "the text was drawn";
}

// A window with several controls, written out for people to look at.
TEST_F(ControlsTest, ScreenshotOfSeveralControls) {
    CStatic label;
    label.Create("账号:", WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(10, 14, 70, 34), &host, 170);
    CEdit acct;
    acct.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(76, 10, 230, 34), &host, 171);
    acct.SetWindowText("10081234");
    CComboBox kind;
    kind.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(240, 10, 360, 150), &host, 172);
    kind.AddString("期权");
    kind.AddString("股票");
    kind.SetCurSel(0);
    CButton save;
    save.Create("保存账号", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(370, 10, 470, 34), &host, 173);
    save.SetCheck(BST_CHECKED);
    CTabCtrl tab;
    tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 44, 620, 300), &host, 174);
    tab.InsertItem(0, "委托");
    tab.InsertItem(1, "成交");
    CListCtrl list;
    // The list is a child of the host like the tab control, not of the tab, and is merely placed
    // over the tab's page area.
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(20, 74, 610, 290), &host, 175);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    list.InsertColumn(0, "合约代码", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "买卖", LVCFMT_CENTER, 60);
    list.InsertColumn(2, "价格", LVCFMT_RIGHT, 90);
    list.InsertColumn(3, "数量", LVCFMT_RIGHT, 80);
    const char* rows[][4] = {{"10002345", "买", "0.2310", "10"}, {"10002346", "卖", "0.1875", "5"},
                             {"10002401", "买", "1.0520", "2"}};
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, rows[i][0]);
        // InsertItem fills column 0 only, and the row must exist before SetItemText can fill
        // columns 1 to 3.
        for (int s = 1; s < 4; ++s) list.SetItemText(i, s, rows[i][s]);
    }
    list.SetCheck(1, TRUE);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    CSliderCtrl slider;
    slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(10, 310, 300, 340), &host, 176);
    slider.SetRange(0, 100, TRUE);
    slider.SetTicFreq(10);
    slider.SetPos(30);
    CDateTimeCtrl dt;
    dt.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT, CRect(310, 312, 460, 336), &host, 177);
    dt.SetFormat("yyyy-MM-dd");
    CIPAddressCtrl ip;
    ip.Create(WS_CHILD | WS_VISIBLE, CRect(470, 312, 620, 336), &host, 178);
    ip.SetAddress(10, 0, 0, 8);
    CLinkCtrl link;
    link.Create("查看 <a>风险揭示书</a>", WS_CHILD | WS_VISIBLE, CRect(10, 350, 300, 370), &host, 179);
    CEdit qty;
    qty.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER, CRect(310, 350, 380, 374), &host, 180);
    CSpinButtonCtrl spin;
    spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, CRect(380, 350, 398, 374), &host, 181);
    // Buddy, then range, then position: the position is held to the range in force, and it shows
    // up in the edit only if the buddy is already attached.
    spin.SetBuddy(&qty);
    spin.SetRange32(1, 100);
    spin.SetPos(10);
    CProgressCtrl progress;
    progress.Create(WS_CHILD | WS_VISIBLE, CRect(10, 390, 620, 410), &host, 182);
    progress.SetRange32(0, 100);
    progress.SetPos(60);
    // RDW_ALLCHILDREN takes the controls along, and RDW_UPDATENOW has the painting done before the
    // call returns.
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    PumpFor(300);  // the screenshot's settling: Wine shows what was painted once the thread waits
    // The call fails if the folder is already there, which does no harm, so its result is not
    // looked at; SaveScreenshot's result decides the test.
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(SaveScreenshot(host, "screenshots\\controls.png"));
}

}  // namespace
