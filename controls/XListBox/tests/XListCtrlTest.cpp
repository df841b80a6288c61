// The editable report list in a dialog, driven as a user drives it: clicks on cells, typed text,
// Enter, Escape, Tab, arrow keys in the drop-down; what reaches the dialog is checked message by
// message.
#include "KrWindowTest.h"
#include "KrShellWidgets.h"
#include "XListCtrl.h"
#include "XListTestRes.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const UINT g_drainMsg = RegisterWindowMessageA("XListTestDrain");

struct Heard {
    UINT msg;
    int row, col, id;
    std::string text;  // the cell's text when the message arrived
    int combSel;       // GetCombCurSel() when the message arrived
};

class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(IDD_XLIST_HOST) {}
    CXListCtrl list;
    std::vector<Heard> heard;
    int drained = 0, okOrCancel = 0;
    std::vector<std::string> names = {"委托方式", "价格方式", "快捷键", "备注"};

    LRESULT Record(UINT msg, WPARAM w, LPARAM l) {
        int row = (int)w, col = (short)LOWORD(l);
        heard.push_back({msg, row, col, HIWORD(l), row >= 0 ? (LPCSTR)list.GetItemText(row, col) : "",
                         list.GetCombCurSel()});
        return 0;
    }
    afx_msg LRESULT OnCombo(WPARAM w, LPARAM l) { return Record(WM_XLISTCTRL_COMBO_SELECTION, w, l); }
    afx_msg LRESULT OnEditEnd(WPARAM w, LPARAM l) { return Record(WM_XLISTCTRL_EDIT_END, w, l); }
    afx_msg LRESULT OnCheck(WPARAM w, LPARAM l) { return Record(WM_XLISTCTRL_CHECKBOX_CLICKED, w, l); }
    afx_msg LRESULT OnDrain(WPARAM, LPARAM) { return ++drained; }

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_XLIST, list); }
    // Enter and Escape must end the cell's editing, never reach the host.
    void OnOK() override { ++okOrCancel; }
    void OnCancel() override { ++okOrCancel; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostDlg, CDialog)
    ON_REGISTERED_MESSAGE(WM_XLISTCTRL_COMBO_SELECTION, OnCombo)
    ON_REGISTERED_MESSAGE(WM_XLISTCTRL_EDIT_END, OnEditEnd)
    ON_REGISTERED_MESSAGE(WM_XLISTCTRL_CHECKBOX_CLICKED, OnCheck)
    ON_REGISTERED_MESSAGE(g_drainMsg, OnDrain)
END_MESSAGE_MAP()

// Rows of the fixture: 0 and 1 enabled, 2 disabled; column 0 check boxes in states 0, 1, 2;
// column 1 a drop-down, column 2 an edit cell, column 3 plain text.
const char* const kPrices[] = {"对手价", "最新价", "挂单价", "涨停价"};

class XListTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        ASSERT_TRUE(dlg.Create(IDD_XLIST_HOST));
        dlg.ShowWindow(SW_SHOW);
        dlg.SetForegroundWindow();
        CXListCtrl& l = dlg.list;
        ASSERT_NE(nullptr, l.m_hWnd);
        l.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        int widths[] = {60, 120, 110, 120};
        for (int c = 0; c < 4; ++c) {
            LVCOLUMNA col = {};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            col.fmt = c == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
            col.cx = widths[c];
            col.pszText = const_cast<LPSTR>(dlg.names[(size_t)c].c_str());
            ASSERT_EQ(c, l.InsertColumn(c, &col));
        }
        CStringArray prices;
        for (const char* p : kPrices) prices.Add(p);
        for (int r = 0; r < 3; ++r) {
            ASSERT_EQ(r, l.InsertItem(r, ""));
            l.SetCheckbox(r, 0, r);
            l.SetComboBox(r, 1, 1, &prices, 5, r, 0);
            l.SetItemText(r, 2, r == 0 ? "F1" : "F2");
            l.SetEdit(r, 2);
            l.SetItemText(r, 3, "说明");
        }
        l.EnableItem(2, FALSE);
        Drain();
        dlg.heard.clear();
    }
    void TearDown() override {
        dlg.DestroyWindow();
        KrWindowTest::TearDown();
    }

public:
    // Handles everything queued so far, and what that queued in turn (three rounds).
    void Drain() {
        for (int round = 0; round < 3; ++round) {
            int before = dlg.drained;
            dlg.PostMessage(g_drainMsg);
            PumpUntil([&] { return dlg.drained > before; }, 2000);
        }
    }
    POINT CellCentre(int row, int col) {
        CRect rc;
        dlg.list.GetSubItemRect(row, col, col == 0 ? LVIR_LABEL : LVIR_BOUNDS, rc);
        if (col == 0) rc.right = rc.left + dlg.list.GetColumnWidth(0) / 2;
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    void ClickCell(int row, int col) {
        POINT p = CellCentre(row, col);
        Click(dlg.list.m_hWnd, p.x, p.y);
        Drain();
    }
    HWND EditorWnd() { return dlg.list.GetEditor() ? dlg.list.GetEditor()->m_hWnd : nullptr; }
    HWND ComboWnd() { return dlg.list.GetCombo() ? dlg.list.GetCombo()->m_hWnd : nullptr; }
    // Waits until n messages were heard and no editor or drop-down is open.
    bool Settle(size_t n) {
        return PumpUntil([&] { return dlg.heard.size() >= n && !dlg.list.GetEditor() && !dlg.list.GetCombo(); }, 3000);
    }
    CHostDlg dlg;
};

// ---------------------------------------------------------------------------------------------
// Cells by kind: what a click and the keys after it do to the cell and what the dialog hears.
// ---------------------------------------------------------------------------------------------
TEST_F(XListTest, CellsByKindTable) {
    struct Case {
        const char* name;
        int row, col;
        std::function<void(XListTest*)> then;  // after the click
        const char* text;                      // the cell's text afterwards
        UINT msg;                              // 0: nothing heard
        int check;                             // check state afterwards (-1: not a check box)
        int combSel;                           // GetCombCurSel() when the message arrived
    };
    auto typeAnd = [](const char* typed, UINT vk) {
        return [typed, vk](XListTest* t) {
            HWND e = t->EditorWnd();
            ASSERT_NE(nullptr, e) << "no editor opened";
            EXPECT_EQ(e, ::GetFocus());
            PostMessageA(e, WM_KEYDOWN, VK_END, 0);
            TypeText(e, typed);
            if (vk) {
                PostKey(e, vk);
                return;
            }
            // The focus goes elsewhere once the typing arrived.
            PumpUntil([&] { return TextOf(e).Right((int)strlen(typed)) == typed; }, 2000);
            ::SetFocus(::GetDlgItem(t->dlg.m_hWnd, IDC_OTHER));
        };
    };
    auto comboKeys = [](int downs, UINT vk) {
        return [downs, vk](XListTest* t) {
            HWND c = t->ComboWnd();
            ASSERT_NE(nullptr, c) << "no drop-down opened";
            EXPECT_TRUE(t->dlg.list.GetCombo()->GetDroppedState());
            for (int i = 0; i < downs; ++i) PostKey(c, VK_DOWN);
            PostKey(c, vk);
        };
    };
    // A choice in the drop-down list: the list box moves the selection and the combo box tells
    // its parent (the list) that the choice is final.
    auto comboListChoice = [](int item) {
        return [item](XListTest* t) {
            CAdvComboBox* cb = t->dlg.list.GetCombo();
            ASSERT_NE(nullptr, cb) << "no drop-down opened";
            cb->SetCurSel(item);
            t->dlg.list.SendMessage(WM_COMMAND, MAKEWPARAM(cb->GetDlgCtrlID(), CBN_SELENDOK), (LPARAM)cb->m_hWnd);
        };
    };
    auto comboLoseFocus = [](XListTest* t) {
        ASSERT_NE(nullptr, t->ComboWnd()) << "no drop-down opened";
        PostKey(t->ComboWnd(), VK_DOWN);
        t->Drain();
        ::SetFocus(::GetDlgItem(t->dlg.m_hWnd, IDC_OTHER));
    };
    const Case cases[] = {
        {"edit Enter keeps", 0, 2, typeAnd("9", VK_RETURN), "F19", WM_XLISTCTRL_EDIT_END, -1, -1},
        {"edit Tab keeps", 1, 2, typeAnd("AB", VK_TAB), "F2AB", WM_XLISTCTRL_EDIT_END, -1, -1},
        {"edit Escape restores", 0, 2, typeAnd("77", VK_ESCAPE), "F1", WM_XLISTCTRL_EDIT_END, -1, -1},
        {"edit focus lost keeps", 1, 2, typeAnd("x", 0), "F2x", WM_XLISTCTRL_EDIT_END, -1, -1},
        {"combo choose", 0, 1, comboKeys(2, VK_RETURN), "挂单价", WM_XLISTCTRL_COMBO_SELECTION, -1, 2},
        {"combo choose from second", 1, 1, comboKeys(1, VK_RETURN), "挂单价", WM_XLISTCTRL_COMBO_SELECTION, -1, 2},
        {"combo Escape", 0, 1, comboKeys(1, VK_ESCAPE), "对手价", 0, -1, -1},
        {"combo chosen in its list", 0, 1, comboListChoice(3), "涨停价", WM_XLISTCTRL_COMBO_SELECTION, -1, 3},
        {"combo focus lost", 1, 1, comboLoseFocus, "最新价", 0, -1, -1},
        {"check 0 -> 1", 0, 0, nullptr, "", WM_XLISTCTRL_CHECKBOX_CLICKED, 1, -1},
        {"check 1 -> 2", 1, 0, nullptr, "", WM_XLISTCTRL_CHECKBOX_CLICKED, 2, -1},
        {"plain text cell", 0, 3, nullptr, "说明", 0, -1, -1},
        {"disabled edit", 2, 2, nullptr, "F2", 0, -1, -1},
        {"disabled combo", 2, 1, nullptr, "挂单价", 0, -1, -1},
        {"disabled check", 2, 0, nullptr, "", 0, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ClickCell(c.row, c.col);
        if (c.then) c.then(this);
        Settle(c.msg ? 1 : 0);
        Drain();  // a message that must not come would be here by now
        EXPECT_EQ(0, dlg.okOrCancel);
        EXPECT_STREQ(c.text, dlg.list.GetItemText(c.row, c.col));
        EXPECT_EQ(-1 == c.check ? -1 : c.check, dlg.list.GetCheckbox(c.row, c.col));
        EXPECT_EQ(nullptr, dlg.list.GetEditor());
        EXPECT_EQ(nullptr, dlg.list.GetCombo());
        if (!c.msg) {
            EXPECT_TRUE(dlg.heard.empty());
            continue;
        }
        ASSERT_EQ(1u, dlg.heard.size());
        const Heard& h = dlg.heard[0];
        EXPECT_EQ(c.msg, h.msg);
        EXPECT_EQ(c.row, h.row);
        EXPECT_EQ(c.col, h.col);
        EXPECT_EQ(IDC_XLIST, h.id);
        EXPECT_EQ(c.text, h.text);  // the cell was rewritten before the dialog heard of it
        if (c.msg == WM_XLISTCTRL_COMBO_SELECTION) {
            EXPECT_EQ(c.combSel, h.combSel);
        }
        EXPECT_EQ(c.msg != WM_XLISTCTRL_EDIT_END || strcmp(c.name, "edit Escape restores") != 0,
                  dlg.list.GetModified() != FALSE);
    }
}

TEST_F(XListTest, CheckBoxCyclesAndEditorTellsTheListItWentAway) {
    // 2 -> 1 -> 2 -> 1 on the same box.
    dlg.list.SetCheckbox(0, 0, XLC_CHECK_CHECKED);
    int expected[] = {1, 2, 1};
    for (size_t i = 0; i < 3; ++i) {
        ClickCell(0, 0);
        ASSERT_TRUE(Settle(i + 1));
        EXPECT_EQ(expected[i], dlg.list.GetCheckbox(0, 0));
    }
    // The editor-alive flag follows the editor window.
    ClickCell(0, 2);
    ASSERT_NE(nullptr, EditorWnd());
    HWND e = EditorWnd();
    EXPECT_TRUE(dlg.list.IsEditorAlive());
    PostKey(e, VK_RETURN);
    ASSERT_TRUE(Settle(4));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(e); }, 2000));
    EXPECT_FALSE(dlg.list.IsEditorAlive());
    EXPECT_EQ(1, (int)dlg.list.SendMessage(WM_XLISTCTRL_EDITOR_GONE));
}

// Cells follow their rows and columns when others are inserted or deleted.
TEST_F(XListTest, RowsAndColumnsCarryTheirCells) {
    CXListCtrl& l = dlg.list;
    l.SetItemData(1, 0x1234);
    ASSERT_TRUE(l.DeleteItem(0));
    EXPECT_EQ(1, l.GetCheckbox(0, 0));  // the former row 1
    EXPECT_EQ((DWORD_PTR)0x1234, l.GetItemData(0));
    EXPECT_FALSE(l.IsItemEnabled(1));  // the former row 2
    ASSERT_EQ(0, l.InsertItem(0, "新"));
    EXPECT_EQ(-1, l.GetCheckbox(0, 0));
    EXPECT_EQ(1, l.GetCheckbox(1, 0));
    ASSERT_TRUE(l.DeleteColumn(0));
    EXPECT_EQ(-1, l.GetCheckbox(1, 0));
    l.OnSetCombboxPos(1, 0);  // the drop-down moved to column 0
    ASSERT_NE(nullptr, l.GetCombo());
    EXPECT_EQ(0, l.GetCombo()->Col());
    PostKey(ComboWnd(), VK_ESCAPE);
    ASSERT_TRUE(Settle(0));
    // An editor destroyed behind the list's back is forgotten.
    ASSERT_TRUE(l.OpenEdit(1, 1));
    ::DestroyWindow(EditorWnd());
    EXPECT_EQ(nullptr, l.GetEditor());
    EXPECT_FALSE(l.IsEditorAlive());
    // A row inserted from an item record gets cells too; its lParam is the row's data.
    LVITEMA it = {};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = 0;
    it.pszText = const_cast<LPSTR>("外");
    it.lParam = 77;
    ASSERT_EQ(0, l.InsertItem(&it));
    EXPECT_STREQ("外", l.GetItemText(0, 0));
    EXPECT_EQ((DWORD_PTR)77, l.GetItemData(0));
    EXPECT_TRUE(l.SetCheckbox(0, 0, 2));
    EXPECT_EQ(2, l.GetCheckbox(0, 0));
    EXPECT_EQ((DWORD_PTR)0x1234, l.GetItemData(2));  // the other rows keep theirs
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(-1, l.GetCheckbox(0, 0));
    EXPECT_EQ(0, l.GetItemCount());
}

// ---------------------------------------------------------------------------------------------
// Accessors the pages use while a cell is open.
// ---------------------------------------------------------------------------------------------
TEST_F(XListTest, FocusEditUpEditDataAndComboPosition) {
    CXListCtrl& l = dlg.list;
    int row = 5, col = 5;
    EXPECT_EQ(0, l.ISFocusEdit(row, col));
    EXPECT_EQ(-1, row);
    EXPECT_EQ(-1, col);
    EXPECT_EQ(-1, l.OnUpEditData("Alt+Z"));
    EXPECT_EQ(-1, l.GetCombCurSel());

    ClickCell(1, 2);
    ASSERT_NE(nullptr, EditorWnd());
    EXPECT_EQ(1, l.ISFocusEdit(row, col));
    EXPECT_EQ(1, row);
    EXPECT_EQ(2, col);
    EXPECT_EQ(0, l.OnUpEditData("关闭"));
    EXPECT_STREQ("关闭", TextOf(EditorWnd()));
    // The focus goes to another control: no open editor has it.
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, IDC_OTHER));
    ASSERT_TRUE(Settle(1));
    EXPECT_EQ(0, l.ISFocusEdit(row, col));
    EXPECT_EQ(-1, row);
    EXPECT_STREQ("关闭", l.GetItemText(1, 2));

    // OnSetCombboxPos opens the drop-down as a click does; the disabled row opens nothing.
    EXPECT_EQ(0, l.OnSetCombboxPos(2, 1));
    EXPECT_EQ(nullptr, l.GetCombo());
    EXPECT_EQ(0, l.OnSetCombboxPos(1, 1));
    ASSERT_NE(nullptr, l.GetCombo());
    EXPECT_TRUE(l.GetCombo()->GetDroppedState());
    EXPECT_EQ(1, l.GetCombCurSel());  // row 1 shows the second price
    PostKey(ComboWnd(), VK_DOWN);
    PumpUntil([&] { return l.GetCombCurSel() == 2; }, 1000);
    EXPECT_EQ(2, l.GetCombCurSel());
    PostKey(ComboWnd(), VK_RETURN);
    ASSERT_TRUE(Settle(2));
    EXPECT_EQ(2, dlg.heard[1].combSel);
    EXPECT_EQ(-1, l.GetCombCurSel());

    // A sorted drop-down shows its items in order, yet positions refer to the list given.
    CStringArray kinds;
    for (const char* k : {"FOK", "FAK", "GFD"}) kinds.Add(k);
    l.SetComboBox(0, 1, 1, &kinds, 7, 0, 1);
    EXPECT_STREQ("FOK", l.GetItemText(0, 1));
    l.OnSetCombboxPos(0, 1);
    ASSERT_NE(nullptr, l.GetCombo());
    CString first;
    l.GetCombo()->GetLBText(0, first);
    EXPECT_STREQ("FAK", first);
    EXPECT_EQ(0, l.GetCombCurSel());
    PostKey(ComboWnd(), VK_DOWN);
    PumpUntil([&] { return l.GetCombCurSel() == 2; }, 1000);
    EXPECT_EQ(2, l.GetCombCurSel());
    PostKey(ComboWnd(), VK_ESCAPE);
    ASSERT_TRUE(Settle(2));
    EXPECT_STREQ("FOK", l.GetItemText(0, 1));
    // A drop-down cell that is switched off shows its text and opens nothing.
    l.SetComboBox(0, 1, 0, &kinds, 7, 2, 0);
    EXPECT_STREQ("GFD", l.GetItemText(0, 1));
    ClickCell(0, 1);
    EXPECT_EQ(0, l.OnSetCombboxPos(0, 1));
    EXPECT_EQ(nullptr, l.GetCombo());
}

TEST_F(XListTest, RowHeightFromSetRowHeigt) {
    CXListCtrl& l = dlg.list;
    CRect rc;
    ASSERT_TRUE(l.GetItemRect(0, &rc, LVIR_BOUNDS));
    int own = rc.Height();
    for (int h : {21, 30, 0}) {
        l.SetRowHeigt(h);
        ASSERT_TRUE(l.GetItemRect(1, &rc, LVIR_BOUNDS));
        EXPECT_EQ(h ? h : own, rc.Height()) << "SetRowHeigt(" << h << ")";
    }
}

// ---------------------------------------------------------------------------------------------
// Colours, text and the password column.
// ---------------------------------------------------------------------------------------------
TEST_F(XListTest, CellColoursRoundTrip) {
    CXListCtrl& l = dlg.list;
    const COLORREF none = (COLORREF)-1;
    ASSERT_EQ(3, l.InsertItem(3, "行", RGB(45, 59, 68), RGB(246, 247, 251)));
    struct Case {
        const char* name;
        std::function<void()> act;
        int row, col;
        COLORREF text, bk;
        const char* shown;
    } cases[] = {
        {"plain row", [] {}, 0, 3, none, none, "说明"},
        {"inserted with colours", [] {}, 3, 2, RGB(45, 59, 68), RGB(246, 247, 251), ""},
        {"five-argument text", [&] { l.SetItemText(0, 3, "登录成功", RGB(255, 0, 0), RGB(255, 255, 255)); }, 0, 3,
         RGB(255, 0, 0), RGB(255, 255, 255), "登录成功"},
        {"three-argument text keeps colours", [&] { l.SetItemText(0, 3, "未登录"); }, 0, 3, RGB(255, 0, 0),
         RGB(255, 255, 255), "未登录"},
        {"back to none", [&] { l.SetItemText(0, 3, "无", none, none); }, 0, 3, none, none, "无"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        COLORREF t = 0, b = 0;
        EXPECT_TRUE(l.GetItemColors(c.row, c.col, t, b));
        EXPECT_EQ(c.text, t);
        EXPECT_EQ(c.bk, b);
        EXPECT_STREQ(c.shown, l.GetItemText(c.row, c.col));
    }
    COLORREF t = 0, b = 0;
    EXPECT_FALSE(l.GetItemColors(9, 0, t, b));
    EXPECT_EQ(none, t);
    EXPECT_FALSE(l.SetItemText(9, 0, "x"));
    EXPECT_FALSE(l.SetItemText(0, 9, "x"));
}

TEST_F(XListTest, HintIsDrawnInAnEmptyCellAndIsNeverItsText) {
    CXListCtrl& l = dlg.list;
    const COLORREF red = RGB(255, 0, 0);
    l.SetItemText(1, 2, "", red, RGB(255, 255, 255));
    ASSERT_TRUE(l.SetItemHint(1, 2, "请输入"));
    EXPECT_FALSE(l.SetItemHint(9, 2, "x"));
    EXPECT_STREQ("请输入", l.GetItemHint(1, 2));
    EXPECT_STREQ("", l.GetItemText(1, 2));
    EXPECT_STREQ("", l.CListCtrl::GetItemText(1, 2));
    EXPECT_GT(CellPixelsOfColour(l, 1, 2, red), 0) << "the hint is drawn in the cell's colour";
    // The editor opens empty; a typed text replaces the hint, emptied again the hint is back.
    ClickCell(1, 2);
    ASSERT_NE(nullptr, EditorWnd());
    EXPECT_STREQ("", TextOf(EditorWnd()));
    TypeText(EditorWnd(), "7");
    PostKey(EditorWnd(), VK_RETURN);
    ASSERT_TRUE(Settle(1));
    EXPECT_STREQ("7", l.GetItemText(1, 2));
    l.SetItemText(1, 2, "");
    EXPECT_GT(CellPixelsOfColour(l, 1, 2, red), 0);
    // The hint moves with its row; an empty hint removes it.
    ASSERT_TRUE(l.DeleteItem(0));
    EXPECT_STREQ("请输入", l.GetItemHint(0, 2));
    EXPECT_STREQ("", l.GetItemHint(1, 2));
    l.SetItemHint(0, 2, "");
    EXPECT_EQ(0, CellPixelsOfColour(l, 0, 2, red));
}

TEST_F(XListTest, PasswordColumnShowsStarsAndKeepsTheText) {
    CXListCtrl& l = dlg.list;
    l.SetPasswordColumn(3);
    EXPECT_TRUE(l.SetItemText(1, 3, "123456"));
    EXPECT_STREQ("123456", l.GetItemText(1, 3));
    EXPECT_STREQ("******", l.CListCtrl::GetItemText(1, 3));
    EXPECT_STREQ("", l.GetItemText(0, 3));  // never set
    l.SetItemText(0, 3, "密码");            // two GBK characters: four bytes
    EXPECT_STREQ("****", l.CListCtrl::GetItemText(0, 3));
    // Its editor starts with the real text and shows stars.
    l.SetEdit(1, 3);
    ClickCell(1, 3);
    ASSERT_NE(nullptr, EditorWnd());
    EXPECT_STREQ("123456", TextOf(EditorWnd()));
    EXPECT_EQ('*', l.GetEditor()->GetPasswordChar());
    PostKey(EditorWnd(), VK_ESCAPE);
    ASSERT_TRUE(Settle(1));
    EXPECT_STREQ("123456", l.GetItemText(1, 3));
    // Deleting a row: the rows below keep their own texts under their new numbers.
    int rows = l.GetItemCount();
    ASSERT_GE(rows, 3);
    l.SetItemText(2, 3, "777");
    ASSERT_TRUE(l.DeleteItem(1));
    EXPECT_STREQ("密码", l.GetItemText(0, 3));
    EXPECT_STREQ("777", l.GetItemText(1, 3));
    EXPECT_STREQ("***", l.CListCtrl::GetItemText(1, 3));
    if (rows > 3) EXPECT_STREQ("", l.GetItemText(2, 3));
    ASSERT_TRUE(l.DeleteItem(0));
    EXPECT_STREQ("777", l.GetItemText(0, 3));
}

// Editor rules a list sets for itself: longest text and accepted characters.
class CDigitsList : public CXListCtrl {
public:
    int GetEditLimit(int, int col) override { return col == 2 ? 4 : 0; }
    BOOL IsEditCharAllowed(int, int, UINT ch) override { return ch >= '0' && ch <= '9'; }
};

TEST_F(XListTest, EditorRulesOfADerivedList) {
    CDigitsList l;
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | WS_BORDER, CRect(10, 10, 300, 120), &dlg, 2001));
    EXPECT_TRUE(l.GetStyle() & LVS_OWNERDRAWFIXED);
    l.InsertColumn(0, "a", LVCFMT_LEFT, 80);
    l.InsertColumn(1, "b", LVCFMT_LEFT, 80);
    l.InsertColumn(2, "c", LVCFMT_LEFT, 80);
    l.InsertItem(0, "");
    l.SetEdit(0, 2);
    ASSERT_TRUE(l.OpenEdit(0, 2));
    HWND e = l.GetEditor()->m_hWnd;
    TypeText(e, "1a2b345");
    PostKey(e, VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !dlg.heard.empty(); }, 3000));
    EXPECT_STREQ("1234", l.GetItemText(0, 2));
    EXPECT_EQ(2001, dlg.heard[0].id);
}

// A cell copied from a spreadsheet pasted into the editor (Ctrl+V, Shift+Insert, the menu's WM_PASTE) goes
// through the one paste rule: its line end and blanks dropped, then held to the list's own rules for the
// cell, taken whole or refused whole with the reason under the editor.
TEST_F(XListTest, EditorPastesACellWholeOrRefusesItWithTheReason) {
    CDigitsList l;
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | WS_BORDER, CRect(10, 10, 300, 120), &dlg, 2001));
    l.InsertColumn(0, "a", LVCFMT_LEFT, 80);
    l.InsertColumn(1, "b", LVCFMT_LEFT, 80);
    l.InsertColumn(2, "c", LVCFMT_LEFT, 80);
    l.InsertItem(0, "");
    l.SetEdit(0, 2);
    ASSERT_TRUE(BringToForeground(dlg.m_hWnd));
    ASSERT_TRUE(l.OpenEdit(0, 2));
    HWND e = l.GetEditor()->m_hWnd;
    ::SetFocus(e);
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == e; }, 3000));
    const struct {
        const char* cell;
        int way;  // 0 Ctrl+V, 1 Shift+Insert, 2 WM_PASTE
        const char* after;
        const char* reason;  // refused: part of the tip
    } cases[] = {
        {"1000\r\n", 0, "1000", nullptr}, {"12\t", 1, "12", nullptr},    {" 987 ", 2, "987", nullptr},
        {"12a", 0, "7", "不能填入的字符"},   {"12345", 1, "7", "超出本栏的长度"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        ::SetWindowTextA(e, "7");
        ::SendMessageA(e, EM_SETSEL, 0, -1);
        KrHideEditTip();
        ASSERT_TRUE(PutOnClipboard(dlg.m_hWnd, c.cell));
        if (c.way == 0) ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'V'));
        if (c.way == 1) ASSERT_TRUE(SendKeyChord(MOD_SHIFT, VK_INSERT));
        if (c.way == 2) ::SendMessageA(e, WM_PASTE, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return TextOf(e) != "7" || !KrEditTipText(e).empty(); }, 5000));
        EXPECT_EQ(std::string(c.after), std::string(TextOf(e)));
        if (c.reason) EXPECT_NE(std::string::npos, KrEditTipText(e).find(c.reason)) << KrEditTipText(e);
        else EXPECT_EQ("", KrEditTipText(e));
    }
    KrHideEditTip();
}

// ---------------------------------------------------------------------------------------------
// Column widths in the application profile.
// ---------------------------------------------------------------------------------------------
TEST_F(XListTest, ColumnWidthsThroughTheProfile) {
    CWinApp app("XListBoxTest");
    app.SetRegistryKey("KrXListBoxTests");
    ASSERT_EQ(&app, AfxGetApp());
    CXListCtrl& l = dlg.list;
    auto widths = [&] {
        std::vector<int> w;
        for (int i = 0; i < 4; ++i) w.push_back(l.GetColumnWidth(i));
        return w;
    };
    const std::vector<int> start = widths();
    int saved[] = {33, 44, 55, 66};
    ASSERT_TRUE(app.WriteProfileBinary("XListCtrl", "Columns", (LPBYTE)saved, sizeof(saved)));
    EXPECT_TRUE(l.LoadColumnInfo("XListCtrl", "Columns"));
    EXPECT_EQ(std::vector<int>(saved, saved + 4), widths());

    // Values that do not hold one width per column change nothing.
    struct Bad {
        const char* name;
        std::vector<BYTE> bytes;
    } bad[] = {
        {"three columns", std::vector<BYTE>((const BYTE*)saved, (const BYTE*)saved + 12)},
        {"five columns", std::vector<BYTE>(20, 10)},
        {"short", std::vector<BYTE>((const BYTE*)saved, (const BYTE*)saved + 15)},
        {"one byte", std::vector<BYTE>(1, 7)},
    };
    for (Bad& b : bad) {
        SCOPED_TRACE(b.name);
        for (int i = 0; i < 4; ++i) l.SetColumnWidth(i, start[(size_t)i]);
        ASSERT_TRUE(app.WriteProfileBinary("XListCtrl", "Columns", b.bytes.data(), (UINT)b.bytes.size()));
        EXPECT_FALSE(l.LoadColumnInfo("XListCtrl", "Columns"));
        EXPECT_EQ(start, widths());
    }

    // The list saves its widths when it goes away; the next list of the same shape gets them.
    l.SetColumnWidth(1, 99);
    l.DestroyWindow();
    LPBYTE data = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app.GetProfileBinary("XListCtrl", "Columns", &data, &n));
    ASSERT_EQ(16u, n);
    EXPECT_EQ(99, ((int*)data)[1]);
    delete[] data;
    app.WriteProfileString("XListCtrl", nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Tool tips and the header.
// ---------------------------------------------------------------------------------------------
TEST_F(XListTest, ToolTipTextOfTheCellUnderTheMouse) {
    CXListCtrl& l = dlg.list;
    ASSERT_TRUE(l.EnableToolTips(TRUE));
    ASSERT_NE(nullptr, l.GetToolTips());
    l.SetItemToolTipText(0, 1, "请选择价格");
    l.SetItemToolTipText(1, 2, "请按快捷键");
    struct Case {
        int row, col;
        const char* tip;
    } cases[] = {{0, 1, "请选择价格"}, {1, 2, "请按快捷键"}, {1, 1, ""}, {0, 1, "请选择价格"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        POINT p = CellCentre(c.row, c.col);
        l.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        // Ask as the tool-tip control asks, in both character sets.
        NMTTDISPINFOA a = {};
        a.hdr.hwndFrom = l.GetToolTips()->m_hWnd;
        a.hdr.idFrom = (UINT_PTR)l.m_hWnd;
        a.hdr.code = TTN_GETDISPINFOA;
        l.SendMessage(WM_NOTIFY, a.hdr.idFrom, (LPARAM)&a);
        EXPECT_STREQ(c.tip, a.lpszText ? a.lpszText : "(null)");
        NMTTDISPINFOW w = {};
        w.hdr = a.hdr;
        w.hdr.code = TTN_GETDISPINFOW;
        l.SendMessage(WM_NOTIFY, w.hdr.idFrom, (LPARAM)&w);
        char back[64] = {};
        WideCharToMultiByte(CP_ACP, 0, w.lpszText ? w.lpszText : L"?", -1, back, sizeof(back), nullptr, nullptr);
        EXPECT_STREQ(c.tip, back);
    }
}

TEST_F(XListTest, HeaderDrawsEveryItemAndItsCheckBoxReportsClicks) {
    CXListCtrl& l = dlg.list;
    CXHeaderCtrl* h = l.GetXHeaderCtrl();
    ASSERT_EQ(::SendMessageA(l.m_hWnd, LVM_GETHEADER, 0, 0), (LRESULT)h->m_hWnd);
    h->SetTextColor(RGB(45, 59, 68));
    EXPECT_EQ(RGB(45, 59, 68), h->GetTextColor());
    for (int i = 0; i < h->GetItemCount(); ++i) {
        HDITEMA hd = {};
        hd.mask = HDI_FORMAT;
        h->GetItem(i, &hd);
        EXPECT_TRUE(hd.fmt & HDF_OWNERDRAW) << "item " << i;
    }
    l.SetHeaderCheckbox(0, XLC_CHECK_INITIAL);
    NMHEADERA click = {};
    click.hdr.hwndFrom = h->m_hWnd;
    click.hdr.idFrom = (UINT_PTR)h->GetDlgCtrlID();
    click.hdr.code = HDN_ITEMCLICKA;
    click.iItem = 0;
    for (int expected : {1, 2}) {
        l.SendMessage(WM_NOTIFY, click.hdr.idFrom, (LPARAM)&click);
        EXPECT_EQ(expected, h->GetCheckbox(0));
    }
    ASSERT_EQ(2u, dlg.heard.size());
    EXPECT_EQ(-1, dlg.heard[0].row);
    EXPECT_EQ(0, dlg.heard[0].col);
    click.iItem = 1;  // no check box there: nothing heard
    l.SendMessage(WM_NOTIFY, click.hdr.idFrom, (LPARAM)&click);
    EXPECT_EQ(2u, dlg.heard.size());
}

// ---------------------------------------------------------------------------------------------
// The picture: check boxes in every state, a disabled row, an open editor and an open drop-down.
// ---------------------------------------------------------------------------------------------
TEST_F(XListTest, Screenshot) {
    CXListCtrl& l = dlg.list;
    l.GetXHeaderCtrl()->SetTextColor(RGB(45, 59, 68));
    l.SetHeaderCheckbox(0, XLC_CHECK_CHECKED);
    l.SetRowHeigt(21);
    CStringArray prices;
    for (const char* p : kPrices) prices.Add(p);
    for (int r = 3; r < 7; ++r) {
        l.InsertItem(r, "", RGB(45, 59, 68), r % 2 ? RGB(246, 247, 251) : RGB(255, 255, 255));
        l.SetCheckbox(r, 0, r % 3);
        l.SetComboBox(r, 1, 1, &prices, 5, r % 4, 0);
        l.SetItemText(r, 2, "关闭");
        l.SetEdit(r, 2);
        l.SetItemText(r, 3, r == 5 ? "登录成功" : "未登录", r == 5 ? RGB(45, 59, 68) : RGB(255, 0, 0),
                      RGB(255, 255, 255));
    }
    ClickCell(0, 2);
    ASSERT_NE(nullptr, EditorWnd());
    l.OnUpEditData("Alt+Z");
    l.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    Drain();
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, "screenshots\\xlistbox-editor.png"));
    PostKey(EditorWnd(), VK_RETURN);
    ASSERT_TRUE(Settle(1));
    l.OnSetCombboxPos(4, 1);
    ASSERT_NE(nullptr, l.GetCombo());
    Drain();
    // The dropped list is a pop-up of its own: it is painted before the picture is taken.
    COMBOBOXINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetComboBoxInfo(ComboWnd(), &info));
    ::RedrawWindow(info.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, "screenshots\\xlistbox-dropdown.png"));
}

}  // namespace
