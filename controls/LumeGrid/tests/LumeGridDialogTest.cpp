// The skinned dialog and its controls on a real display, drawn through a test manager that counts
// what it is asked to draw; managers switched while the dialog is up.
#include "KrWindowTest.h"
#include "LumeGrid.h"
#include "LumeGridTestRes.h"

#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Counting managers
// ---------------------------------------------------------------------------------------------
struct ManagerLog {
    // Entries in g_log outlive the manager that writes them, so a destructor's count can still be
    // read after the object is gone.
    int constructed = 0, destroyed = 0;
    std::map<std::string, int> calls;
    UINT lastButtonState = 0;
    // -1 stands for "no box drawn yet", since 0 is a real check state.
    int lastCheckState = -1;
    BOOL lastSecondButtonPressed = FALSE;
};
std::map<std::string, ManagerLog> g_log;

// Each override notes the call under the manager's tag and then hands the same arguments to the
// VS2010 base, so the dialog still gets its real look while the log fills. A new override needs
// both halves: without the base call the part would be counted but not drawn.
class CCountingManager : public CLMGVisualManagerVS2010 {
    DECLARE_DYNCREATE(CCountingManager)
public:
    // DECLARE_DYNCREATE makes objects through the default constructor, so the tag cannot be passed
    // in from outside; this one delegates to the tagged constructor with a fixed "A".
    CCountingManager() : CCountingManager("A") {}
    ~CCountingManager() override { ++g_log[tag].destroyed; }
    std::string tag;

    void OnFillDialogBackground(CDC* pDC, CWnd* pDlg, const CRect& rect) override {
        Count("dialog");
        CLMGVisualManagerVS2010::OnFillDialogBackground(pDC, pDlg, rect);
    }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override {
        Count("ctlcolor");
        return CLMGVisualManagerVS2010::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    void OnDrawPushButton(CDC* pDC, const CRect& rect, CLMGButton* pButton, UINT uiState) override {
        Count("button");
        g_log[tag].lastButtonState = uiState;
        CLMGVisualManagerVS2010::OnDrawPushButton(pDC, rect, pButton, uiState);
    }
    void OnDrawCheckBox(CDC* pDC, const CRect& rect, BOOL bHighlighted, int nState, BOOL bEnabled) override {
        Count("check");
        g_log[tag].lastCheckState = nState;
        CLMGVisualManagerVS2010::OnDrawCheckBox(pDC, rect, bHighlighted, nState, bEnabled);
    }
    void OnDrawComboBorder(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bDropped, BOOL bHighlighted) override {
        Count("comboborder");
        CLMGVisualManagerVS2010::OnDrawComboBorder(pDC, rect, bDisabled, bDropped, bHighlighted);
    }
    void OnDrawComboDropButton(CDC* pDC, const CRect& rect, BOOL bDisabled, BOOL bDropped, BOOL bHighlighted) override {
        Count("combobutton");
        CLMGVisualManagerVS2010::OnDrawComboDropButton(pDC, rect, bDisabled, bDropped, bHighlighted);
    }
    void OnScrollBarFillBackground(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz, BOOL bHighlighted,
                                   BOOL bPressed, BOOL bFirst, BOOL bDisabled) override {
        Count("sbtrack");
        CLMGVisualManagerVS2010::OnScrollBarFillBackground(pDC, pBar, rect, bHorz, bHighlighted, bPressed, bFirst,
                                                           bDisabled);
    }
    void OnScrollBarDrawThumb(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz, BOOL bHighlighted,
                              BOOL bPressed, BOOL bDisabled) override {
        Count("sbthumb");
        CLMGVisualManagerVS2010::OnScrollBarDrawThumb(pDC, pBar, rect, bHorz, bHighlighted, bPressed, bDisabled);
    }
    void OnScrollBarDrawButton(CDC* pDC, CLMGScrollBar* pBar, const CRect& rect, BOOL bHorz, BOOL bHighlighted,
                               BOOL bPressed, BOOL bFirst, BOOL bDisabled) override {
        Count("sbbutton");
        // Both arrow buttons come through here. Only the second is recorded, otherwise a later
        // draw of the first would overwrite the value the scroll bar test reads.
        if (!bFirst) g_log[tag].lastSecondButtonPressed = bPressed;
        CLMGVisualManagerVS2010::OnScrollBarDrawButton(pDC, pBar, rect, bHorz, bHighlighted, bPressed, bFirst,
                                                       bDisabled);
    }

protected:
    explicit CCountingManager(const char* t) : tag(t) {
        ++g_log[tag].constructed;
        // Sets a shared colour that is not tied to this object's life. One test expects this value
        // while the manager is current, another expects the system colour once the plain manager
        // is back.
        globalData.SetDlgBackColor(RGB(239, 239, 239));
    }
    // Both map lookups create a missing entry with zeros, so neither a tag nor a name has to be
    // registered first.
    void Count(const char* what) { ++g_log[tag].calls[what]; }
};
IMPLEMENT_DYNCREATE(CCountingManager, CLMGVisualManagerVS2010)

class CSecondManager : public CCountingManager {
    // Being derived from the first manager, it counts in the same way under its own tag. It also
    // means IsKindOf(CCountingManager) is true for both managers.
    DECLARE_DYNCREATE(CSecondManager)
public:
    CSecondManager() : CCountingManager("B") {}
};
IMPLEMENT_DYNCREATE(CSecondManager, CCountingManager)

// ---------------------------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------------------------
struct DropRecord {
    // Taken at the moment OnDropDown runs: whether the list window was already showing, and how
    // many items the combo held before any were added.
    bool listVisible;
    int countBefore;
};

// Fills itself on demand: the items are added in OnDropDown only while the combo is empty, so the
// first drop adds three and later drops find them there.
class CFillingCombo : public CLMGComboBox {
public:
    std::vector<DropRecord> drops;
    // Points to the dialog's list, which the combo does not own; null means the call is not noted.
    // Both combos of the dialog share one list.
    std::vector<std::string>* order = nullptr;

protected:
    void OnDropDown() override {
        COMBOBOXINFO cbi = {};
        // GetComboBoxInfo needs the size filled in beforehand. If the call fails, hwndList stays
        // null and the list is recorded as not visible.
        cbi.cbSize = sizeof(cbi);
        ::GetComboBoxInfo(m_hWnd, &cbi);
        // Recorded before the fill below, so countBefore is 0 on the first drop and 3 on the next.
        drops.push_back({cbi.hwndList && ::IsWindowVisible(cbi.hwndList), GetCount()});
        if (order) order->push_back("virtual");
        if (GetCount() == 0) {
            AddString("510050    50ETF");
            AddString("510300    300ETF");
            AddString("159919    300ETF");
        }
    }
};

struct LineRecord {
    CRect band;
    std::string text;
    COLORREF clr;
};

// Keeps the lines of the latest paint only: DrawItem empties the record, and the base drawing then
// calls OnDrawTextLine for the lines it splits the caption into.
class CRecordingButton : public CLMGButton {
public:
    std::vector<LineRecord> lines;
    CRect client;

protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        // Without this, each repaint would add its lines to the old ones and a caption of three
        // lines would show up as six.
        lines.clear();
        client = lpDIS->rcItem;
        CLMGButton::DrawItem(lpDIS);
    }
    void OnDrawTextLine(CDC* pDC, const CRect& band, const CString& line, COLORREF clr, UINT uFormat) override {
        lines.push_back({band, (LPCSTR)line, clr});
        CLMGButton::OnDrawTextLine(pDC, band, line, clr, uFormat);
    }
};

struct ScrollRecord {
    UINT code;
    int pos;
};

class CSkinDlg : public CLMGDialog {
public:
    CSkinDlg() : CLMGDialog(IDD_LMG_DIALOG) {
        CList<UINT, UINT> plain;
        // This child is named as an exception to the skinning; the first test checks that its
        // colour request does not reach the manager.
        plain.AddTail(IDC_LMG_PLAIN);
        EnableVisualManagerStyle(TRUE, FALSE, &plain);
    }
    CLMGEdit edit;
    CRecordingButton buy;
    CLMGButton check;
    CFillingCombo dropList, dropDown;
    CLMGScrollBar scroll;
    std::vector<std::string> order;
    std::vector<ScrollRecord> scrolls;
    // -1 until the parent's click handler has run, which keeps "not clicked" apart from an
    // unchecked box.
    int checkAtClick = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_LMG_EDIT, edit);
        DDX_Control(pDX, IDC_LMG_BUY, buy);
        DDX_Control(pDX, IDC_LMG_CHECK, check);
        DDX_Control(pDX, IDC_LMG_DROPLIST, dropList);
        DDX_Control(pDX, IDC_LMG_DROPDOWN, dropDown);
        DDX_Control(pDX, IDC_LMG_SCROLL, scroll);
    }
    BOOL OnInitDialog() override {
        // The base comes first because the controls are attached to their members through
        // DoDataExchange during it; before that, the calls below would have no window to work on.
        CLMGDialog::OnInitDialog();
        // The leading newline makes an empty first line, so this caption has three lines, not two.
        buy.SetWindowText("\n买入\n篮子");
        buy.SetTextColor(RGB(255, 0, 0));
        dropList.order = dropDown.order = &order;
        scroll.SetVisualStyle(1, TRUE);
        // Range 0 to 99 with a page of 20, starting at 0. The last position that can be reached is
        // 99 - 20 + 1 = 80.
        SCROLLINFO si = {sizeof(si), SIF_ALL, 0, 99, 20, 0, 0};
        scroll.SetScrollInfo(&si, TRUE);
        return TRUE;
    }
    afx_msg void OnDropListDropDown() { order.push_back("parent"); }
    afx_msg void OnCheckClicked() { checkAtClick = check.GetCheck(); }
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
        // Compared by window handle, so it does not matter which C++ object stands for the bar in
        // the message.
        if (bar && bar->m_hWnd == scroll.m_hWnd) {
            scrolls.push_back({code, (int)pos});
            // Only the end of a drag moves the bar. Line and page codes are just recorded, so the
            // position stays 0 through the click cases and the thumb rectangle measured at the
            // start stays valid.
            if (code == SB_THUMBPOSITION) scroll.SetScrollPos((int)pos);
            return;
        }
        CLMGDialog::OnVScroll(code, pos, bar);
    }
    // The dialog is modeless. The stock OnOK and OnCancel call EndDialog, which would hide it
    // without destroying it, so Enter or Esc must do nothing here.
    void OnOK() override {}
    void OnCancel() override {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSkinDlg, CLMGDialog)
    ON_CBN_DROPDOWN(IDC_LMG_DROPLIST, OnDropListDropDown)
    ON_BN_CLICKED(IDC_LMG_CHECK, OnCheckClicked)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class LumeGridDialogTest : public KrWindowTest {
protected:
    CSkinDlg dlg;
    void SetUp() override {
        KrWindowTest::SetUp();
        // Cleared before the manager is made, so that its construction is counted in the fresh
        // log. The manager in turn is set before the dialog exists, so that the first paint
        // already goes to "A".
        g_log.clear();
        CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(CCountingManager));
        ASSERT_TRUE(dlg.Create(IDD_LMG_DIALOG));
        dlg.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        dlg.ShowWindow(SW_SHOW);
        dlg.SetForegroundWindow();
        Repaint();
    }
    void TearDown() override {
        // The window goes while its manager is still current; only then is the default manager put
        // back for the next test.
        dlg.DestroyWindow();
        CLMGVisualManager::SetDefaultManager(nullptr);
        KrWindowTest::TearDown();
    }
    // Reaches the child windows too and paints before it returns, with no need to pump messages.
    void Repaint() { dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
    // Asking for a name that was never counted gives 0 and leaves a zero entry in the map.
    static int Calls(const char* tag, const char* what) { return g_log[tag].calls[what]; }
};

TEST_F(LumeGridDialogTest, DialogAndControlsDrawThroughTheCurrentManager) {
    for (const char* what : {"dialog", "button", "check", "comboborder", "combobutton", "sbtrack", "sbthumb", "sbbutton"})
        EXPECT_TRUE(PumpUntil([&] { return Calls("A", what) > 0; })) << what;

    // Children's colours: the manager's shared brushes; an excluded child keeps the default answer.
    CClientDC dc(&dlg);
    // Taken after the paints above, because painting asks for colours too; only the difference
    // from here on counts.
    int before = Calls("A", "ctlcolor");
    HBRUSH label = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)dlg.GetDlgItem(IDC_LMG_LABEL)->m_hWnd);
    HBRUSH edit = (HBRUSH)dlg.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)dlg.edit.m_hWnd);
    // SendMessage calls the dialog's window procedure directly, so exactly the two requests above
    // have been added.
    EXPECT_EQ(before + 2, Calls("A", "ctlcolor"));
    EXPECT_EQ((HBRUSH)globalData.brDlgBack.m_hObject, label);
    EXPECT_EQ((HBRUSH)globalData.brWindow.m_hObject, edit);
    EXPECT_EQ(RGB(239, 239, 239), globalData.clrDlgBack);
    HBRUSH plain = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)dlg.GetDlgItem(IDC_LMG_PLAIN)->m_hWnd);
    // Still two: the request of the excluded child was answered without asking the manager.
    EXPECT_EQ(before + 2, Calls("A", "ctlcolor"));
    EXPECT_NE((HBRUSH)globalData.brDlgBack.m_hObject, plain);

    // Pressed and default states reach the manager's push-button drawing.
    dlg.buy.SendMessage(BM_SETSTATE, TRUE, 0);
    // Forces a pending paint now. The log holds just the state of the last push button drawn, so
    // the paint has to happen before it is read.
    dlg.buy.UpdateWindow();
    EXPECT_TRUE(g_log["A"].lastButtonState & LMG_BS_PRESSED);
    dlg.buy.SendMessage(BM_SETSTATE, FALSE, 0);
    dlg.buy.UpdateWindow();
    EXPECT_FALSE(g_log["A"].lastButtonState & LMG_BS_PRESSED);

    // The result is ignored on purpose, since the call also fails when the folder is already
    // there.
    CreateDirectoryA("screenshots", nullptr);
    Repaint();
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, "screenshots\\lumegrid-dialog.png"));
}

TEST_F(LumeGridDialogTest, SwitchingManagersDeletesTheOldOnceAndPaintsWithTheNew) {
    // Makes sure the old manager has really painted, so that its count standing still later on
    // means something.
    ASSERT_TRUE(PumpUntil([] { return Calls("A", "dialog") > 0; }));
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(CSecondManager));
    EXPECT_EQ(1, g_log["A"].destroyed);
    EXPECT_EQ(1, g_log["B"].constructed);
    EXPECT_TRUE(CLMGVisualManager::GetInstance()->IsKindOf(RUNTIME_CLASS(CSecondManager)));
    // A copy, not a reference; it is compared with the live map after the new manager has painted.
    std::map<std::string, int> oldCalls = g_log["A"].calls;
    // The switch itself asked every window to repaint: no help from the test.
    for (const char* what : {"dialog", "button", "check", "sbthumb", "comboborder"})
        EXPECT_TRUE(PumpUntil([&] { return Calls("B", what) > 0; })) << what;
    // The whole map is compared, zero entries included. The loop above asks only about "B", so it
    // adds no names to this one.
    EXPECT_EQ(oldCalls, g_log["A"].calls);

    // Not a manager: nothing changes.
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(CWnd));
    EXPECT_EQ(0, g_log["B"].destroyed);
    EXPECT_TRUE(CLMGVisualManager::GetInstance()->IsKindOf(RUNTIME_CLASS(CSecondManager)));
    // Back to the plain manager: the second one goes, once; the shared colours are the system's.
    CLMGVisualManager::SetDefaultManager(nullptr);
    EXPECT_EQ(1, g_log["B"].destroyed);
    EXPECT_EQ(1, g_log["A"].destroyed);
    // CSecondManager derives from CCountingManager, so this one check rules out both.
    EXPECT_FALSE(CLMGVisualManager::GetInstance()->IsKindOf(RUNTIME_CLASS(CCountingManager)));
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), globalData.clrDlgBack);
}

TEST(LumeGridManagers, TheNamedChainIsCreatableClassByClass) {
    // Ordered from base to derived: each class must have the one before it as its direct base. A
    // class added to the chain has to go in at its exact place.
    CRuntimeClass* chain[] = {RUNTIME_CLASS(CLMGWinXPThemeManager), RUNTIME_CLASS(CLMGVisualManager),
                              RUNTIME_CLASS(CLMGVisualManagerXP),    RUNTIME_CLASS(CLMGVisualManager2003),
                              RUNTIME_CLASS(CLMGVisualManagerVS2005), RUNTIME_CLASS(CLMGVisualManagerVS2008),
                              RUNTIME_CLASS(CLMGVisualManagerVS2010)};
    for (size_t i = 0; i < sizeof(chain) / sizeof(chain[0]); ++i) {
        // CreateObject returns an object the caller owns. Deleting it through CObject is fine, as
        // the destructor there is virtual.
        std::unique_ptr<CObject> o(chain[i]->CreateObject());
        ASSERT_NE(nullptr, o) << chain[i]->m_lpszClassName;
        if (i > 0) {
            EXPECT_EQ(chain[i - 1], chain[i]->m_pfnGetBaseClass()) << chain[i]->m_lpszClassName;
        }
    }
    CLMGVisualManager::SetDefaultManager(RUNTIME_CLASS(CLMGVisualManagerVS2010));
    EXPECT_STREQ("CLMGVisualManagerVS2010", CLMGVisualManager::GetInstance()->GetRuntimeClass()->m_lpszClassName);
    // This test has no fixture to clean up after it, so it puts the default manager back itself.
    CLMGVisualManager::SetDefaultManager(nullptr);
}

TEST_F(LumeGridDialogTest, ComboDropDownVirtualRunsBeforeEveryDropAndFillsTheListOnce) {
    CFillingCombo& c = dlg.dropList;
    // Three rounds tell "filled once" from "filled each time": the combo must end with 3 items,
    // not 9.
    for (int round = 0; round < 3; ++round) {
        c.ShowDropDown(TRUE);
        EXPECT_TRUE(c.GetDroppedState());
        c.ShowDropDown(FALSE);
    }
    ASSERT_EQ(3u, c.drops.size());
    for (const DropRecord& d : c.drops) EXPECT_FALSE(d.listVisible);
    EXPECT_EQ(0, c.drops[0].countBefore);
    EXPECT_EQ(3, c.drops[1].countBefore);
    EXPECT_EQ(3, c.GetCount());
    // The combo's own virtual first, then the parent hears CBN_DROPDOWN.
    std::vector<std::string> expect = {"virtual", "parent", "virtual", "parent", "virtual", "parent"};
    // Compared before the second combo is opened, because that one writes to the same list.
    EXPECT_EQ(expect, dlg.order);

    // A click on the drop button of the editable combo, as a user opens it.
    CFillingCombo& d = dlg.dropDown;
    COMBOBOXINFO cbi = {};
    cbi.cbSize = sizeof(cbi);
    ASSERT_TRUE(::GetComboBoxInfo(d.m_hWnd, &cbi));
    CPoint mid = CRect(cbi.rcButton).CenterPoint();
    Click(d.m_hWnd, mid.x, mid.y);
    EXPECT_TRUE(PumpUntil([&] { return d.GetDroppedState() != FALSE; }));
    // One click must give one drop; a second record would mean that the virtual ran twice for it.
    ASSERT_EQ(1u, d.drops.size());
    EXPECT_FALSE(d.drops[0].listVisible);
    EXPECT_EQ(3, d.GetCount());
    d.ShowDropDown(FALSE);
    // Theme changes are answered, not passed on.
    NMHDR nm = {d.m_hWnd, (UINT_PTR)IDC_LMG_DROPDOWN, (UINT)NM_THEMECHANGED};
    EXPECT_EQ(0, dlg.SendMessage(WM_NOTIFY, IDC_LMG_DROPDOWN, (LPARAM)&nm));
}

TEST_F(LumeGridDialogTest, CaptionLinesAreDrawnOneUnderAnotherCentred) {
    ASSERT_TRUE(PumpUntil([&] { return !dlg.buy.lines.empty(); }));
    // A reference to the button's live record, which the next paint clears. No messages are pumped
    // from here on, so it stays as it is.
    const std::vector<LineRecord>& l = dlg.buy.lines;
    ASSERT_EQ(3u, l.size());
    EXPECT_EQ("", l[0].text);
    EXPECT_EQ("买入", l[1].text);
    EXPECT_EQ("篮子", l[2].text);
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(RGB(255, 0, 0), l[i].clr);
        EXPECT_GT(l[i].band.Height(), 0);
        if (i) {
            // Each band starts where the one before it ends, with neither gap nor overlap.
            EXPECT_EQ(l[i - 1].band.bottom, l[i].band.top);
        }
    }
    // The space over the first line and under the last. The empty first line counts as part of the
    // block, so the visible text sits lower than the middle.
    int above = l[0].band.top - dlg.buy.client.top, below = dlg.buy.client.bottom - l[2].band.bottom;
    EXPECT_LE(abs(above - below), 3);  // the block sits in the middle (a pixel of inset either way)

    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"买入", {"买入"}},       {"\n申购\nETF", {"", "申购", "ETF"}}, {"a\r\nb", {"a", "b"}},
        {"", {""}},             {"x\n", {"x", ""}},
    };
    // The rules shown by the cases: a newline always starts another line, even an empty one at
    // either end; "\r\n" is one break, so "a\r\nb" gives two lines; an empty caption gives one
    // empty line, not none.
    for (const Case& c : cases) {
        CStringArray got;
        CLMGButton::SplitCaption(c.text, got);
        std::vector<std::string> v;
        for (INT_PTR i = 0; i < got.GetSize(); ++i) v.push_back((LPCSTR)got[i]);
        EXPECT_EQ(c.lines, v) << c.text;
    }
}

TEST_F(LumeGridDialogTest, CheckBoxKeepsItsStateAndDrawsIt) {
    CLMGButton& c = dlg.check;
    EXPECT_TRUE(c.IsCheckBox());
    EXPECT_EQ(0, c.GetCheck());
    // BM_CLICK acts as a press and release, so the state changes and the parent is notified before
    // the call returns.
    c.SendMessage(BM_CLICK);
    EXPECT_EQ(1, c.GetCheck());
    EXPECT_EQ(1, dlg.checkAtClick);  // the new state is there when the parent hears the click
    c.UpdateWindow();
    EXPECT_EQ(1, g_log["A"].lastCheckState);
    c.SendMessage(BM_CLICK);
    EXPECT_EQ(0, c.GetCheck());
    c.SetCheck(1);
    EXPECT_EQ(1, c.GetCheck());
    // Asks through the window message rather than the class's method, so dialog code that uses the
    // standard calls sees the same state.
    EXPECT_EQ(1, dlg.IsDlgButtonChecked(IDC_LMG_CHECK));
    c.SetCheck(2);  // not a three-state box
    EXPECT_EQ(1, c.GetCheck());
    c.SetCheck(0);
    c.UpdateWindow();
    EXPECT_EQ(0, g_log["A"].lastCheckState);
}

TEST_F(LumeGridDialogTest, SkinnedScrollBarTakesTheMouseAndTellsItsParent) {
    CLMGScrollBar& s = dlg.scroll;
    CRect first, second, track, thumb;
    s.GetParts(first, second, track, thumb);
    ASSERT_FALSE(thumb.IsRectEmpty());
    // At the lowest position the thumb lies against the top of the track, which leaves the rest of
    // the track free for the page-down click below.
    EXPECT_EQ(track.top, thumb.top);  // position 0
    struct Case {
        CPoint at;
        UINT code;
    } cases[] = {
        {second.CenterPoint(), SB_LINEDOWN},
        {first.CenterPoint(), SB_LINEUP},
        {CPoint(track.CenterPoint().x, track.bottom - 2), SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        dlg.scrolls.clear();
        // The messages are sent, not posted, and nothing is pumped between press and release. No
        // timer can add repeats, so each click gives exactly its own code and then SB_ENDSCROLL.
        s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
        // The pressed look exists only between the two mouse messages, so it has to be painted and
        // checked here.
        if (c.code == SB_LINEDOWN) {
            s.UpdateWindow();
            EXPECT_TRUE(g_log["A"].lastSecondButtonPressed);
        }
        s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
        ASSERT_EQ(2u, dlg.scrolls.size()) << c.code;
        EXPECT_EQ(c.code, dlg.scrolls[0].code);
        EXPECT_EQ((UINT)SB_ENDSCROLL, dlg.scrolls[1].code);
        // The mouse must be free again after the release, or later input would keep going to the
        // bar.
        EXPECT_EQ(nullptr, ::GetCapture());
    }
    s.UpdateWindow();
    EXPECT_FALSE(g_log["A"].lastSecondButtonPressed);

    // Dragging the thumb to the bottom tracks, then lands on the last position (99 - 20 + 1).
    dlg.scrolls.clear();
    CPoint grab = thumb.CenterPoint();
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    // Far below the end of the track, so the position has to be held at its limit of 80 instead of
    // growing with the mouse.
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, grab.y + 1000));
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y + 1000));
    ASSERT_EQ(3u, dlg.scrolls.size());
    EXPECT_EQ((UINT)SB_THUMBTRACK, dlg.scrolls[0].code);
    EXPECT_EQ(80, dlg.scrolls[0].pos);
    EXPECT_EQ((UINT)SB_THUMBPOSITION, dlg.scrolls[1].code);
    EXPECT_EQ(80, dlg.scrolls[1].pos);
    EXPECT_EQ((UINT)SB_ENDSCROLL, dlg.scrolls[2].code);
    // The dialog's OnVScroll stores the position when SB_THUMBPOSITION arrives.
    EXPECT_EQ(80, s.GetScrollPos());
    s.GetParts(first, second, track, thumb);
    EXPECT_EQ(track.bottom, thumb.bottom);

    // Nothing to scroll: the thumb goes and clicks are ignored.
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0};
    s.SetScrollInfo(&si, TRUE);
    s.GetParts(first, second, track, thumb);
    EXPECT_TRUE(thumb.IsRectEmpty());
    dlg.scrolls.clear();
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y));
    s.SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(dlg.scrolls.empty());
}

TEST_F(LumeGridDialogTest, AnsweringCtlColorMakesNoGdiObject) {
    CClientDC dc(&dlg);
    HWND label = dlg.GetDlgItem(IDC_LMG_LABEL)->m_hWnd;
    // Warm up: the first answers may make the shared data.
    dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)label);
    dlg.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)dlg.edit.m_hWnd);
    DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    HBRUSH seen[2] = {};
    int differing = 0;
    for (int i = 0; i < 1000; ++i) {
        HBRUSH a = (HBRUSH)dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)label);
        HBRUSH b = (HBRUSH)dlg.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)dlg.edit.m_hWnd);
        // The first round supplies the handles that all later rounds are compared with.
        if (!i) seen[0] = a, seen[1] = b;
        // Adds up to 2 a round, one for each handle that is not the one from the first round.
        differing += (a != seen[0]) + (b != seen[1]);
    }
    DWORD after = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_EQ(0, differing);
    EXPECT_EQ((HBRUSH)globalData.brDlgBack.m_hObject, seen[0]);
    EXPECT_EQ((HBRUSH)globalData.brWindow.m_hObject, seen[1]);
    EXPECT_EQ(before, after);
    // Wine's count is always 0: there the shared handles above are what shows no brush is made.
    std::printf("GDI objects of the process around 2,000 WM_CTLCOLOR answers: %lu before, %lu after\n",
                (unsigned long)before, (unsigned long)after);
}

}  // namespace
