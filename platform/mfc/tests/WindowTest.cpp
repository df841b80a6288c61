// Window core under a real display: message maps, reflection, dialogs, data exchange, owner
// draw, menus, module resources and GDI.
#include "KrLogCapture.h"
#include "KrWindowTest.h"
#include "WindowTestRes.h"
#include "modules/TestModules.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------------------------------------
// Message maps
// ---------------------------------------------------------------------------------------------
const UINT g_regMsg = RegisterWindowMessageA("KrAfxWindowTestMessage");

// Derives from a window class that lives in another DLL, so its map chain crosses a module
// boundary. Handlers note their names in calls, which shows both who answered and in what order.
class CBaseProbe : public CModAWnd {
public:
    std::vector<std::string> calls;
    // Keeps the last id that fell in the range. An id outside it leaves the value alone, which is
    // how the test sees that nothing was called.
    UINT lastRangeId = 0;
    afx_msg LRESULT OnOne(WPARAM, LPARAM) { calls.push_back("base1"); return 1; }
    afx_msg LRESULT OnTwo(WPARAM, LPARAM) { calls.push_back("base2"); return 2; }
    afx_msg void OnCmd100() { calls.push_back("base100"); }
    afx_msg void OnRange(UINT id) { lastRangeId = id; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBaseProbe, CModAWnd)
    ON_MESSAGE(WM_USER + 1, OnOne)
    ON_MESSAGE(WM_USER + 2, OnTwo)
    ON_COMMAND(100, OnCmd100)
    ON_COMMAND_RANGE(32500, 32600, OnRange)
END_MESSAGE_MAP()

class CDerivedProbe : public CBaseProbe {
public:
    int created = 0, sized = 0;
    // The result carries wParam, so the answer proves both the handler and the argument: 5 gives
    // 10 + 5 = 15. It does not call the base, so "base1" must not appear in calls.
    afx_msg LRESULT OnOneDerived(WPARAM w, LPARAM) { calls.push_back("derived1"); return 10 + (LRESULT)w; }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM l) { calls.push_back("registered"); return l * 2; }
    afx_msg int OnCreate(LPCREATESTRUCTA cs) {
        ++created;
        return CBaseProbe::OnCreate(cs);
    }
    // Keeps the new client width. The probe starts at 0, so a value above 0 shows that WM_SIZE
    // came through the map.
    afx_msg void OnSize(UINT, int cx, int) { sized = cx; }
    afx_msg LRESULT OnFiftyOneDerived(WPARAM, LPARAM) { return 510; }
    DECLARE_MESSAGE_MAP()
};
// WM_USER + 2 and the commands are missing here on purpose of the chain: they are found in the
// base map. WM_USER + 51 is listed to take precedence over the entry in the other DLL.
BEGIN_MESSAGE_MAP(CDerivedProbe, CBaseProbe)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_USER + 1, OnOneDerived)
    ON_REGISTERED_MESSAGE(g_regMsg, OnRegistered)
    ON_MESSAGE(WM_USER + 51, OnFiftyOneDerived)
END_MESSAGE_MAP()

class MessageMapTest : public KrWindowTest {};

// PreSubclassWindow runs for windows the class creates, not only for those it subclasses, before the
// window's first message reaches the class.
class CPreSubclassProbe : public CWnd {
public:
    int preSubclass = 0;
    // A copy of the counter taken at WM_CREATE: 1 means PreSubclassWindow had already run, 0 that
    // it had not.
    int createdAfterPreSubclass = 0;
    void PreSubclassWindow() override {
        ++preSubclass;
        CWnd::PreSubclassWindow();
    }
    afx_msg int OnCreate(LPCREATESTRUCTA cs) {
        createdAfterPreSubclass = preSubclass;
        return CWnd::OnCreate(cs);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPreSubclassProbe, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(MessageMapTest, PreSubclassWindowRunsOnCreateAndOnSubclass) {
    CPreSubclassProbe made;
    ASSERT_TRUE(made.CreateEx(0, nullptr, "made", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 50), nullptr, 0));
    EXPECT_EQ(1, made.preSubclass);
    EXPECT_EQ(1, made.createdAfterPreSubclass);

    // Made by the plain API, so no object is attached until SubclassWindow. Its WM_CREATE is long
    // past by then, so only the preSubclass counter tells anything here.
    HWND raw = ::CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    CPreSubclassProbe sub;
    ASSERT_TRUE(sub.SubclassWindow(raw));
    EXPECT_EQ(1, sub.preSubclass);
    sub.DestroyWindow();
    made.DestroyWindow();
}

TEST_F(MessageMapTest, DerivedFirstThenBasesAcrossModules) {
    CDerivedProbe w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "probe", WS_OVERLAPPEDWINDOW, CRect(10, 10, 210, 110), nullptr, 0));
    EXPECT_EQ(1, w.created) << "WM_CREATE reached the map during creation";
    EXPECT_EQ(&w, CWnd::FromHandlePermanent(w.m_hWnd));

    EXPECT_EQ(15, w.SendMessage(WM_USER + 1, 5)) << "the derived entry wins";
    EXPECT_EQ(2, w.SendMessage(WM_USER + 2)) << "the base entry is reached through the chain";
    EXPECT_EQ(50, w.SendMessage(WM_USER + 50)) << "a base map inside another DLL";
    EXPECT_EQ(510, w.SendMessage(WM_USER + 51)) << "overridden over the other DLL's entry";
    // The handler doubles lParam: 21 * 2 = 42.
    EXPECT_EQ(42, w.SendMessage(g_regMsg, 0, 21));
    EXPECT_EQ(0, w.SendMessage(WM_USER + 99)) << "unmapped: default window procedure";
    w.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(32555, 0), 0);
    EXPECT_EQ(32555u, w.lastRangeId);
    // One past the range's last id, 32600, so OnRange must not run and the earlier 32555 stays.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(32601, 0), 0);
    EXPECT_EQ(32555u, w.lastRangeId) << "outside the range";
    // Lists just the handlers that write their name. OnRange and the handlers of WM_USER + 50 and
    // + 51 add nothing to it.
    EXPECT_EQ((std::vector<std::string>{"derived1", "base2", "registered", "base100"}), w.calls);
    w.MoveWindow(0, 0, 300, 100);
    EXPECT_GT(w.sized, 0);

    // The temporary map gives a wrapper for a foreign window; the permanent map does not.
    HWND plain = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(plain));
    // The wrapper belongs to the temporary map and must not be deleted here. No message is pumped
    // between the two lookups, so the second must find the same object.
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(temp, CWnd::FromHandle(plain));
    EXPECT_EQ(plain, temp->GetSafeHwnd());
    DestroyWindow(plain);

    // Saved because m_hWnd is null after the destruction, while the lookup that follows needs the
    // old value.
    HWND h = w.m_hWnd;
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(nullptr, w.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

// ---------------------------------------------------------------------------------------------
// Reflection
// ---------------------------------------------------------------------------------------------
class CReflectEdit : public CEdit {
public:
    int changes = 0;
    // Chooses what OnChange answers: FALSE keeps the notification in the control, TRUE lets the
    // parent's map have it too.
    BOOL passOn = FALSE;
    // A member, so the handle given out by CtlColor stays valid for as long as the control object
    // lives. The receiver must not delete it.
    CBrush brush{RGB(1, 2, 3)};
    // For an _EX reflection TRUE means handled and ends the routing, so the answer is the opposite
    // of passOn.
    afx_msg BOOL OnChange() { ++changes; return !passOn; }
    afx_msg HBRUSH CtlColor(CDC*, UINT) { return (HBRUSH)brush.m_hObject; }
    // Answers 7 where the parent's handler would answer 99, so the result of WM_NOTIFY tells which
    // of the two ran.
    afx_msg void OnClickReflect(NMHDR*, LRESULT* r) { *r = 7; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectEdit, CEdit)
    ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
    ON_WM_CTLCOLOR_REFLECT()
    ON_NOTIFY_REFLECT(NM_CLICK, OnClickReflect)
END_MESSAGE_MAP()

class CReflectParent : public CDialog {
public:
    CReflectParent() : CDialog(IDD_TEST) {}
    CReflectEdit edit;
    int parentChanges = 0, parentClicks = 0;
    // Attaches the edit object to the template's control on the first exchange. Reflection has
    // nothing to reach before that, so it must happen while the dialog starts.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_NAME, edit); }
    afx_msg void OnNameChange() { ++parentChanges; }
    afx_msg void OnNameClick(NMHDR*, LRESULT* r) { ++parentClicks; *r = 99; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectParent, CDialog)
    ON_EN_CHANGE(IDC_NAME, OnNameChange)
    ON_NOTIFY(NM_CLICK, IDC_NAME, OnNameClick)
END_MESSAGE_MAP()

class ReflectionTest : public KrWindowTest {};

TEST_F(ReflectionTest, ChildSeesItsNotificationsFirst) {
    CReflectParent dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    ASSERT_NE(nullptr, dlg.edit.m_hWnd) << "DDX_Control subclassed the edit in OnInitDialog";

    // The edit sends EN_CHANGE to its parent during SetWindowText, so the counters can be checked
    // at once without pumping messages.
    dlg.edit.passOn = FALSE;
    dlg.edit.SetWindowText("一");
    EXPECT_EQ(1, dlg.edit.changes);
    EXPECT_EQ(0, dlg.parentChanges) << "the _EX handler kept it";
    dlg.edit.passOn = TRUE;
    dlg.edit.SetWindowText("二");
    EXPECT_EQ(2, dlg.edit.changes);
    EXPECT_EQ(1, dlg.parentChanges) << "the _EX handler passed it on";

    CClientDC dc(&dlg.edit);
    // The message goes to the dialog, as the system would send it, and the brush that comes back
    // is the child's own.
    LRESULT brush = dlg.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)dlg.edit.m_hWnd);
    EXPECT_EQ((LRESULT)dlg.edit.brush.m_hObject, brush);

    // Built by hand, with the control as sender, so the dialog can find the child to reflect to
    // from the handle in the header.
    NMHDR hdr = {dlg.edit.m_hWnd, IDC_NAME, (UINT)NM_CLICK};
    EXPECT_EQ(7, dlg.SendMessage(WM_NOTIFY, IDC_NAME, (LPARAM)&hdr));
    EXPECT_EQ(0, dlg.parentClicks) << "reflected notifications do not reach the parent's map";
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------------------------
class CKeyDialog : public CDialog {
public:
    CKeyDialog() : CDialog(IDD_TEST) {}
    std::vector<UINT> keys;
    // F5 is noted, ends the loop with 55 and is swallowed by TRUE. Other keys are noted and go on
    // to the base, so the dialog's usual key handling still works.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) {
            keys.push_back((UINT)pMsg->wParam);
            if (pMsg->wParam == VK_F5) {
                EndDialog(55);
                return TRUE;
            }
        }
        return CDialog::PreTranslateMessage(pMsg);
    }
};

// Ends itself from an ordinary mapped message, with wParam as the modal result.
class CPostedEndDialog : public CDialog {
public:
    CPostedEndDialog() : CDialog(IDD_TEST) {}
    BOOL ownerWasDisabled = FALSE;
    CWnd* owner = nullptr;
    afx_msg LRESULT OnEndPlease(WPARAM w, LPARAM) {
        // Read before EndDialog, while the modal loop still holds the owner disabled. Without an
        // owner the answer is FALSE.
        ownerWasDisabled = owner && !owner->IsWindowEnabled();
        EndDialog((int)w);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPostedEndDialog, CDialog)
    ON_MESSAGE(WM_USER + 7, OnEndPlease)
END_MESSAGE_MAP()

class CSelfDeleting : public CDialog {
public:
    // The flag belongs to the test and has to outlive the dialog, because the destructor writes
    // through the pointer.
    explicit CSelfDeleting(bool* deleted) : CDialog(IDD_TEST), deleted_(deleted) {}
    ~CSelfDeleting() override { *deleted_ = true; }
    // The base would call EndDialog, which ends a modal loop but leaves a modeless window
    // undestroyed.
    void OnCancel() override { DestroyWindow(); }
    // The last call an object gets for its window, so deleting it here is the final step. The
    // object must come from new, and nothing may touch it afterwards.
    void PostNcDestroy() override { delete this; }

private:
    bool* deleted_;
};

class DialogTest : public KrWindowTest {};

// ---------------------------------------------------------------------------------------------
// Exceptions that escape a message's handling
// ---------------------------------------------------------------------------------------------
// A window whose PreTranslateMessage runs out of memory on Enter (as a split of a huge order once did) and
// whose handler of WM_USER + 20 throws; it counts the keys and messages that reach it.
class CThrowingWnd : public CWnd {
public:
    int keys = 0, handled = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
            // Thrown before the count, so keys holds only those that got past this point.
            if (pMsg->wParam == VK_RETURN) throw std::bad_alloc();
            ++keys;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }
    afx_msg LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }
    // Returns the new total, so the sender sees directly that the window still works after a
    // failure.
    afx_msg LRESULT OnCount(WPARAM, LPARAM) { return ++handled; }
    afx_msg LRESULT OnUserRefused(WPARAM, LPARAM) {
        AfxThrowUserException();
        // Never reached, since the call above throws; it is there for the return type.
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
    ON_MESSAGE(WM_USER + 20, OnThrow)
    ON_MESSAGE(WM_USER + 21, OnCount)
    ON_MESSAGE(WM_USER + 23, OnUserRefused)
END_MESSAGE_MAP()

// A thread whose own PreTranslateMessage throws on WM_USER + 22.
class CThrowingThread : public CWinThread {
public:
    // Throws for one message number and leaves the rest to the base, which passes messages on to
    // the window's own PreTranslateMessage.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_USER + 22) throw std::runtime_error("thread filter failed");
        return CWinThread::PreTranslateMessage(pMsg);
    }
};

class EscapedExceptionTest : public KrWindowTest {
protected:
    void SetUp() override {
        KrWindowTest::SetUp();
        // Started before the window exists, so whatever is logged during the test can be searched
        // with Mentions.
        KrLogCapture::Start(10000);
        ASSERT_TRUE(wnd_.CreateEx(0, AfxRegisterWndClass(0), "throwing", WS_POPUP | WS_VISIBLE, 10, 10, 80, 60, nullptr,
                                  nullptr, nullptr));
    }
    void TearDown() override {
        if (wnd_.m_hWnd) wnd_.DestroyWindow();
        KrLogCapture::Stop();
        KrWindowTest::TearDown();
    }
    // Counts message boxes whose text starts with the general error sentence. The modal log is not
    // emptied within a test, so the number grows: 1, 2, still 2, then 4.
    size_t ErrorBoxes() const {
        size_t n = 0;
        for (const ModalRecord& r : ModalLog())
            if (r.kind == AFX_MODAL_MESSAGEBOX && r.text.find("程序处理当前操作时发生错误") == 0) ++n;
        return n;
    }
    CThrowingWnd wnd_;
};

// Each loop keeps running: the exception is logged and shown once, its message dropped, the next one handled.
TEST_F(EscapedExceptionTest, PreTranslateMessageAndHandlersAreLoggedShownAndTheLoopGoesOn) {
    // The pump of the message loops (modal loops, AfxPumpMessage, the test pump): Enter throws bad_alloc.
    AnswerMessageBox("", IDOK);
    PostKey(wnd_.m_hWnd, VK_RETURN);
    PostKey(wnd_.m_hWnd, 'A');
    // Enter was posted first and throws, so a count of 1 can only come from the 'A' behind it.
    ASSERT_TRUE(PumpUntil([&] { return wnd_.keys == 1; }, 5000)) << "the key after the failed one";
    ASSERT_EQ(1u, ErrorBoxes());
    EXPECT_NE(std::string::npos, ModalLog().back().text.find("std::bad_alloc")) << ModalLog().back().text;
    EXPECT_TRUE(KrLogCapture::Mentions("PreTranslateMessage"));
    EXPECT_TRUE(KrLogCapture::Mentions("std::bad_alloc"));

    // A handler: the window procedure answers 0, the user sees the error, the window keeps working.
    AnswerMessageBox("", IDOK);
    // Sent directly, so the exception has to be stopped in the window procedure. The caller gets 0
    // and never sees it.
    EXPECT_EQ(0, ::SendMessageA(wnd_.m_hWnd, WM_USER + 20, 0, 0));
    EXPECT_EQ(2u, ErrorBoxes());
    EXPECT_NE(std::string::npos, ModalLog().back().text.find("handler failed"));
    EXPECT_TRUE(KrLogCapture::Mentions("AfxWndProc"));
    // The first message that OnCount receives, hence 1. The thread part below continues from this
    // number.
    EXPECT_EQ(1, ::SendMessageA(wnd_.m_hWnd, WM_USER + 21, 0, 0));
    // A user exception means the user was told already: no second box.
    EXPECT_EQ(0, ::SendMessageA(wnd_.m_hWnd, WM_USER + 23, 0, 0));
    EXPECT_EQ(2u, ErrorBoxes());

    // The thread's run loop: its own filter throws; the loop reports it, then handles the rest up to WM_QUIT.
    AnswerMessageBox("", IDOK);
    CThrowingThread thread;
    // The object is on the stack, so the thread must not delete itself when its run loop ends.
    thread.m_bAutoDelete = FALSE;
    ::PostMessageA(wnd_.m_hWnd, WM_USER + 22, 0, 0);
    ::PostMessageA(wnd_.m_hWnd, WM_USER + 21, 0, 0);
    // The queue now alternates failures and checks: the thread's filter throws, OnCount runs,
    // Enter throws in the window's filter, OnCount runs again, and WM_QUIT ends the loop.
    PostKey(wnd_.m_hWnd, VK_RETURN);
    ::PostMessageA(wnd_.m_hWnd, WM_USER + 21, 0, 0);
    ::PostQuitMessage(0);
    // The second prepared answer of this part: one for the filter's error box and one for Enter's.
    AnswerMessageBox("", IDOK);
    // Run is called directly, so it works on this test's own message queue. It returns the code
    // given to PostQuitMessage.
    EXPECT_EQ(0, thread.Run());
    // One from the direct send earlier plus the two posted ones.
    EXPECT_EQ(3, wnd_.handled) << "the messages after each failure were handled";
    EXPECT_EQ(4u, ErrorBoxes());
    EXPECT_TRUE(KrLogCapture::Mentions("thread filter failed"));
    EXPECT_TRUE(KrLogCapture::Mentions("CWinThread::PreTranslateMessage"));
}

TEST_F(DialogTest, PreTranslateMessageSeesKeysInModalLoop) {
    // Lets the dialog really open. Without this, the test could not exercise the modal loop.
    AllowReal(AFX_MODAL_DIALOG);
    CKeyDialog dlg;
    // The keys go to a child control, not to the dialog. The dialog still sees them first, because
    // the pump offers a message to the parents of its target window.
    OnModalShown([](CWnd* d) {
        HWND edit = ::GetDlgItem(d->m_hWnd, IDC_NUMBER);
        ::SetFocus(edit);
        PostKey(edit, 'A');
        PostKey(edit, VK_F5);
    });
    EXPECT_EQ(55, dlg.DoModal());
    // A lower bound only; what matters is that 'A' came first and F5 last.
    ASSERT_GE(dlg.keys.size(), 2u);
    EXPECT_EQ((UINT)'A', dlg.keys[0]);
    EXPECT_EQ((UINT)VK_F5, dlg.keys.back());
    EXPECT_EQ(nullptr, dlg.m_hWnd) << "the modal dialog is destroyed when DoModal returns";
}

TEST_F(DialogTest, ModalEndedFromPostedMessageHandlerOwnerDisabledMeanwhile) {
    AllowReal(AFX_MODAL_DIALOG);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CPostedEndDialog dlg;
    // m_pParentWnd makes the window the dialog's owner, to be disabled meanwhile. The owner member
    // on the next line is just the probe's pointer for looking at it.
    dlg.m_pParentWnd = &owner;
    dlg.owner = &owner;
    // Posted rather than sent, so the handler runs from inside the modal loop.
    OnModalShown([](CWnd* d) { d->PostMessage(WM_USER + 7, 42); });
    EXPECT_EQ(42, dlg.DoModal());
    EXPECT_TRUE(dlg.ownerWasDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled()) << "the owner is enabled again";
    owner.DestroyWindow();
}

TEST_F(DialogTest, EnterAndEscapeEndTheModalLoop) {
    AllowReal(AFX_MODAL_DIALOG);
    struct Case {
        UINT key;
        // Enter presses the default button and gives IDOK, Escape gives IDCANCEL. Neither key is
        // handled by code of the test.
        INT_PTR result;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const Case& c : cases) {
        CDialog dlg(IDD_TEST);
        UINT key = c.key;
        // The key goes to an edit control, so the dialog's keyboard handling has to pick it up
        // from a child with the focus.
        OnModalShown([key](CWnd* d) {
            HWND edit = ::GetDlgItem(d->m_hWnd, IDC_NAME);
            ::SetFocus(edit);
            PostKey(edit, key);
        });
        EXPECT_EQ(c.result, dlg.DoModal()) << "key " << c.key;
    }
}

namespace {
// A modal dialog that notes the text of the control with the focus when it is cancelled.
class CEscDialog : public CDialog {
public:
    explicit CEscDialog(UINT id) : CDialog(id) {}
    std::string typed;
    HWND focus = nullptr;
protected:
    // Reads the focus and its text before the base ends the dialog, while the control still
    // exists.
    void OnCancel() override {
        focus = ::GetFocus();
        typed = (LPCSTR)KrWindowTest::TextOf(focus);
        CDialog::OnCancel();
    }
};
}  // namespace

// A modal dialog opened from the trader's active window takes real keys at once, with nothing done to put the
// focus in it (the keys go in before its loop runs): typed into its first field, and Esc closes it. One with no
// field at all (a chooser whose board is drawn) closes on Esc too.
TEST_F(DialogTest, AModalDialogTakesRealKeysAndClosesOnEscape) {
    AllowReal(AFX_MODAL_DIALOG);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    // Real keystrokes go to the foreground window, so the owner must be in front before the dialog
    // opens over it.
    ASSERT_TRUE(BringToForeground(owner.m_hWnd));
    for (UINT id : {(UINT)IDD_TEST, (UINT)IDD_PROGRAM}) {
        SCOPED_TRACE(id == IDD_TEST ? "a dialog with fields" : "a dialog without a field");
        CEscDialog dlg(id);
        dlg.m_pParentWnd = &owner;
        OnModalShown([](CWnd* d) {
            // Should the keys never be taken, the dialog ends by itself after a while and the result says so.
            d->SetTimer(77, 5000, [](HWND h, UINT, UINT_PTR, DWORD) {
                // The callback receives only a handle, so the object is looked up in the permanent
                // map; if it is gone, nothing happens. The result -2 cannot be mistaken for
                // IDCANCEL.
                if (auto* self = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) self->EndDialog(-2);
            });
            // The digit goes in before Escape, so it must already be in the field when OnCancel
            // reads the text.
            KrWindowTest::SendKeyChord(0, '7');
            KrWindowTest::SendKeyChord(0, VK_ESCAPE);
        });
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        // The second dialog has no field to type into, so only its closing is checked.
        if (id == IDD_TEST) EXPECT_EQ("7", dlg.typed);
    }
    owner.DestroyWindow();
}

TEST_F(DialogTest, ModelessDeletesItselfOnClose) {
    bool deleted = false;
    // Not deleted here: WM_CLOSE leads to OnCancel, DestroyWindow and PostNcDestroy, which deletes
    // the object.
    CSelfDeleting* dlg = new CSelfDeleting(&deleted);
    ASSERT_TRUE(dlg->Create(IDD_TEST, nullptr));
    // Copied now, because the object can no longer be asked once it has closed.
    HWND h = dlg->m_hWnd;
    dlg->ShowWindow(SW_SHOW);
    ::PostMessageA(h, WM_CLOSE, 0, 0);
    // Watches the test's own flag and not the dialog, whose memory is already released when the
    // condition turns true.
    EXPECT_TRUE(PumpUntil([&] { return deleted; }));
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

TEST_F(DialogTest, AnswererRepliesByCaptionWithoutShowing) {
    // The application's name becomes the caption of AfxMessageBox, and the prepared answer below
    // is matched by it.
    CWinApp app("答题程序");
    AnswerDialog("测试对话框", 1234);
    AnswerMessageBox("答题程序", IDYES);
    CDialog dlg(IDD_TEST);
    EXPECT_EQ(1234, dlg.DoModal());
    EXPECT_EQ(IDYES, AfxMessageBox("继续吗?", MB_YESNO));
    ASSERT_EQ(2u, ModalLog().size());
    EXPECT_EQ("测试对话框", ModalLog()[0].caption) << "the caption is read from the template (GBK)";
    EXPECT_EQ("继续吗?", ModalLog()[1].text);

    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 501, "买入");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 502, "卖出");
    // With an answer ready the menu is not tracked for real. The command comes back as the result
    // because of TPM_RETURNCMD.
    AnswerMenu(502);
    EXPECT_EQ(502, menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, nullptr));
    // The items' texts are joined with a bar and the separator counts as an empty one, hence two
    // bars in a row.
    EXPECT_EQ("买入||卖出", ModalLog().back().text);
}

// ---------------------------------------------------------------------------------------------
// Data exchange
// ---------------------------------------------------------------------------------------------
class CDataDialog : public CDialog {
public:
    CDataDialog() : CDialog(IDD_TEST) {}
    int number = 12;
    CString name = "期权";
    int check = 1;
    // An index within the group that starts at IDC_RADIO_A: 0 is A and 1 is B, so B is checked at
    // first.
    int radio = 1;
    int combo = 2;
    __int64 big = 0;
    // Runs in both directions, values to controls and back. Each DDV check directly follows the
    // DDX call of its field, because a refusal puts the focus on the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NUMBER, number);
        DDV_MinMaxInt(pDX, number, 0, 1000);
        DDX_Text(pDX, IDC_NAME, name);
        DDV_MaxChars(pDX, name, 8);
        DDX_Check(pDX, IDC_CHECK, check);
        DDX_Radio(pDX, IDC_RADIO_A, radio);
        DDX_CBIndex(pDX, IDC_COMBO, combo);
    }
    BOOL OnInitDialog() override {
        // The list is filled before the base call, which makes the first exchange and selects
        // index 2. On an empty list there would be nothing to select.
        CComboBox* cb = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
        for (const char* s : {"认购", "认沽", "全部"}) ::SendMessageA(cb->m_hWnd, CB_ADDSTRING, 0, (LPARAM)s);
        return CDialog::OnInitDialog();
    }
};

class DdxTest : public KrWindowTest {};

TEST_F(DdxTest, RoundTripAndRefusedFields) {
    CWinApp app("数据程序");
    CDataDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    HWND num = ::GetDlgItem(dlg.m_hWnd, IDC_NUMBER);
    EXPECT_STREQ("12", TextOf(num));
    EXPECT_STREQ("期权", TextOf(::GetDlgItem(dlg.m_hWnd, IDC_NAME)));
    EXPECT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(dlg.m_hWnd, IDC_CHECK)));
    EXPECT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(dlg.m_hWnd, IDC_RADIO_B)));
    EXPECT_EQ(BST_UNCHECKED, CheckOf(::GetDlgItem(dlg.m_hWnd, IDC_RADIO_A)));

    ::SetWindowTextA(num, " 345 ");
    // Four characters of two GBK bytes each are 8 bytes, exactly the limit, so this name is
    // accepted.
    dlg.SetDlgItemText(IDC_NAME, "认购期权");
    dlg.CheckDlgButton(IDC_CHECK, BST_UNCHECKED);
    dlg.CheckRadioButton(IDC_RADIO_A, IDC_RADIO_B, IDC_RADIO_A);
    dlg.SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 1);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // The spaces around " 345 " are tolerated, unlike the trailing letter of "12x" in the table
    // below.
    EXPECT_EQ(345, dlg.number);
    EXPECT_STREQ("认购期权", dlg.name);
    EXPECT_EQ(0, dlg.check);
    EXPECT_EQ(0, dlg.radio);
    EXPECT_EQ(1, dlg.combo);

    // Text for both fields and the message expected. The number is checked first: trailing
    // letters, nothing at all, a value too big for an int, then one above 1000. In the last row
    // the number passes, but five characters are 10 GBK bytes, over the limit of 8.
    struct Case {
        const char* numberText;
        const char* nameText;
        const char* message;
    } refused[] = {
        {"12x", "a", "请输入一个整数。"},
        {"", "a", "请输入一个整数。"},
        {"99999999999", "a", "请输入一个整数。"},
        {"2000", "a", "请输入一个介于 0 和 1000 之间的整数。"},
        {"5", "一二三四五", "请输入不超过 8 个字符。"},
    };
    for (const Case& c : refused) {
        dlg.number = -7;
        ::SetWindowTextA(num, c.numberText);
        dlg.SetDlgItemText(IDC_NAME, c.nameText);
        AnswerMessageBox("数据程序", IDOK);
        // Comparing with the count before the call shows that each refusal brings one box, not a
        // second for a later field.
        size_t before = ModalLog().size();
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.numberText;
        ASSERT_EQ(before + 1, ModalLog().size());
        EXPECT_EQ(c.message, ModalLog().back().text);
        EXPECT_EQ(AFX_MODAL_MESSAGEBOX, ModalLog().back().kind);
    }
    // The last row was refused for its name, so the focus belongs there and not on the number.
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, IDC_NAME), ::GetFocus()) << "the refused field has the focus";
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Owner draw
// ---------------------------------------------------------------------------------------------
class CDrawnButton : public CButton {
public:
    int draws = 0;
    // The system sends WM_DRAWITEM to the dialog, which hands it back to the button object. The
    // wrapper from FromHandle is temporary and must not be kept or deleted.
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
        ++draws;
        CDC* dc = CDC::FromHandle(lpDIS->hDC);
        dc->FillSolidRect(&lpDIS->rcItem, RGB(200, 40, 40));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->DrawText("自绘按钮", -1, &lpDIS->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

class CDrawnDialog : public CDialog {
public:
    CDrawnDialog() : CDialog(IDD_TEST) {}
    CDrawnButton button;
    // Without this attachment the template's button would have no object whose DrawItem could be
    // called.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_DRAWN, button); }
};

class COwnerMenu : public CMenu {
public:
    int measured = 0, drawn = 0;
    // The system asks for an item's size before it can lay out the menu, so both fields have to be
    // filled in.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
        ++measured;
        mis->itemWidth = 120;
        mis->itemHeight = 22;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        ++drawn;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, RGB(40, 40, 200));
    }
};

class OwnerDrawTest : public KrWindowTest {};

TEST_F(OwnerDrawTest, ButtonPaintedThroughReflection) {
    CDrawnDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    dlg.UpdateWindow();
    // Painting may come later than UpdateWindow, so messages are pumped until the button has been
    // drawn at least once, before the picture is taken.
    EXPECT_TRUE(PumpUntil([&] { return dlg.button.draws > 0; }));
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    CString png;
    png.Format("%s\\KrAfxTestDialog.png", dir);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, png));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(png));
    // For a person to look at the dialog (KRAFX_KEEP_DIALOG=ms); the test itself waits for nothing here.
    if (getenv("KRAFX_KEEP_DIALOG")) PumpFor(atoi(getenv("KRAFX_KEEP_DIALOG")));
    dlg.DestroyWindow();
}

// The timer callbacks are plain function pointers and cannot capture the menu, so it is passed
// this way. It points at a local object and is set back to null as soon as tracking returns.
COwnerMenu* g_menuForTimer = nullptr;

TEST_F(OwnerDrawTest, MenuItemMeasuredAndPainted) {
    AllowReal(AFX_MODAL_MENU);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 300, 200), nullptr, 0));
    COwnerMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // For an owner-drawn item the last argument is the item's own data, not a text, so a small
    // number is allowed there.
    menu.AppendMenu(MF_OWNERDRAW, 601, (LPCSTR)1);
    menu.AppendMenu(MF_OWNERDRAW, 602, (LPCSTR)2);
    g_menuForTimer = &menu;
    // Close the menu once it has been drawn (timers run inside the menu's own loop).
    ::SetTimer(owner.m_hWnd, 1, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        // Checked every 50 ms, and the menu is closed only after an item was painted.
        if (g_menuForTimer && g_menuForTimer->drawn > 0) EndMenu();
    });
    ::SetTimer(owner.m_hWnd, 2, 3000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    owner.SetForegroundWindow();
    // Blocks in the menu's own loop until a timer closes it. The second timer ends it after three
    // seconds in any case, so a menu that is never drawn fails the checks below instead of
    // hanging.
    menu.TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, 100, 100, &owner);
    g_menuForTimer = nullptr;
    // Two items, each measured at least once. One painted item is enough, since the menu closes
    // soon after the first.
    EXPECT_GE(menu.measured, 2);
    EXPECT_GE(menu.drawn, 1);
    EXPECT_EQ(&menu, CMenu::FromHandlePermanent(menu.m_hMenu));
    owner.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Modules, resources, main window fallback
// ---------------------------------------------------------------------------------------------
class ModuleWindowTest : public KrWindowTest {};

// Module A is called directly, while module B is loaded at run time. Each has to find its own
// resources and not those of the program.
TEST_F(ModuleWindowTest, EachModuleLoadsItsOwnTemplate100) {
    HMODULE hB = LoadLibraryA("KrAfxTestModB.dll");
    ASSERT_NE(nullptr, hB);
    // GetProcAddress knows nothing of the signature, so this cast has to match the function that
    // the DLL exports.
    auto createB = (HWND(*)(CWnd*))(void*)GetProcAddress(hB, "ModB_CreateDialog100");
    ASSERT_NE(nullptr, createB);
    HWND a = ModA_CreateDialog100(nullptr);
    HWND b = createB(nullptr);
    CDialog mine(IDD_PROGRAM);
    ASSERT_TRUE(mine.Create(IDD_PROGRAM));
    ASSERT_TRUE(a && b);
    // The three dialogs share the control id 1001 but carry different texts, so the text shows
    // whose template was loaded.
    EXPECT_STREQ("模块甲的文字", TextOf(::GetDlgItem(a, 1001)));
    EXPECT_STREQ("模块乙的文字", TextOf(::GetDlgItem(b, 1001)));
    EXPECT_STREQ("程序的文字", TextOf(::GetDlgItem(mine.m_hWnd, 1001)));
    EXPECT_STREQ("模块甲对话框", TextOf(a));
    // The GBK bytes of the caption, exactly.
    EXPECT_STREQ("\xc4\xa3\xbf\xe9\xd2\xd2\xb6\xd4\xbb\xb0\xbf\xf2", TextOf(b));
    ::DestroyWindow(a);
    ::DestroyWindow(b);
    mine.DestroyWindow();
    // The order matters: the windows are gone, messages are pumped once, the module's state is
    // ended, and only then is the DLL unloaded. Code in an unloaded library can no longer be
    // called.
    PumpFor(0);
    AfxTermModule(hB);
    FreeLibrary(hB);
}

TEST_F(ModuleWindowTest, MainWindowFallsBackToTheProgramsInsideAPlugin) {
    CWinApp app("主程序");
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "主窗口", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    app.m_pMainWnd = &frame;
    EXPECT_EQ(&frame, AfxGetMainWnd());
    // Asked from inside module A, where the answer has to come from the program's application
    // object.
    EXPECT_EQ(&frame, ModA_GetMainWnd()) << "module A has no main window of its own";
    // Cleared before the frame goes, so the application does not keep a pointer to a local window.
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

TEST_F(ModuleWindowTest, CommonControls6AndSysLink) {
    // The loaded comctl32 is the side-by-side version 6 that the program's manifest asks for
    // (Wine's copy reports 5.x from DllGetVersion, so the assembly's folder is the proof).
    HMODULE cc = GetModuleHandleA("comctl32.dll");
    ASSERT_NE(nullptr, cc);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(cc, path, MAX_PATH);
    CString lower(path);
    // The folder's spelling may vary in case, so the search is made in lower case.
    lower.MakeLower();
    EXPECT_NE(-1, lower.Find("common-controls_6595b64144ccf1df_6.")) << path;

    CDialog dlg(IDD_TEST);
    ASSERT_TRUE(dlg.Create(IDD_TEST));
    HWND link = ::GetDlgItem(dlg.m_hWnd, IDC_LINK);
    ASSERT_NE(nullptr, link) << "the SysLink control of the template was created";
    char cls[64] = {};
    GetClassNameA(link, cls, sizeof(cls));
    EXPECT_STREQ("SysLink", cls);
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// GDI and geometry
// ---------------------------------------------------------------------------------------------
TEST(Gdi, MemoryDcDrawingAndObjects) {
    CDC screen;
    // This DC comes from GetDC, so it must be released and not deleted. It is detached at the end
    // so that the CDC destructor leaves it alone.
    screen.Attach(::GetDC(nullptr));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 40, 30));
    // Kept so it can be selected back at the end: a bitmap cannot be deleted while it is selected
    // into a DC.
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    ASSERT_NE(nullptr, oldBmp);
    mem.FillSolidRect(0, 0, 40, 30, RGB(10, 20, 30));
    EXPECT_EQ(RGB(10, 20, 30), mem.GetPixel(5, 5));
    // The first colour is for the left and top edges, the second for the right and bottom ones. In
    // a 40 x 30 rectangle the last pixel is (39, 29).
    mem.Draw3dRect(CRect(0, 0, 40, 30), RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(RGB(255, 0, 0), mem.GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 0, 255), mem.GetPixel(39, 29));
    CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
    CPen* oldPen = mem.SelectObject(&pen);
    mem.MoveTo(0, 10);
    mem.LineTo(40, 10);
    EXPECT_EQ(RGB(0, 255, 0), mem.GetPixel(20, 10));
    EXPECT_EQ(pen.m_hObject, mem.SelectObject(oldPen)->m_hObject) << "the old pen comes back as a wrapper";
    CBrush brush(RGB(1, 1, 1));
    CRect box(5, 15, 15, 25);
    mem.FillRect(&box, &brush);
    EXPECT_EQ(RGB(1, 1, 1), mem.GetPixel(10, 20));

    CFont font;
    // The size is in tenths of a point, so 90 is 9 points.
    ASSERT_TRUE(font.CreatePointFont(90, "宋体"));
    LOGFONTA lf;
    ASSERT_TRUE(font.GetLogFont(&lf));
    EXPECT_STREQ("宋体", lf.lfFaceName);
    // A negative height asks for the character height rather than the cell height.
    EXPECT_LT(lf.lfHeight, 0);
    CFont* oldFont = mem.SelectObject(&font);
    CSize ext = mem.GetTextExtent(CString("价格"));
    EXPECT_GT(ext.cx, 0);
    mem.SelectObject(oldFont);

    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 20, 20);
    c.CreateRectRgn(0, 0, 0, 0);
    // The two squares overlap at a corner, so their union is not a rectangle. (15, 15) lies in the
    // second alone; (15, 2) is right of the first and above the second.
    EXPECT_EQ(COMPLEXREGION, c.CombineRgn(&a, &b, RGN_OR));
    EXPECT_TRUE(c.PtInRegion(15, 15));
    EXPECT_FALSE(c.PtInRegion(15, 2));

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
    CBitmap icon;
    icon.CreateCompatibleBitmap(&screen, 32, 16);
    // Add returns the index of the first new image. The list was empty, so that is 0 although two
    // images are added.
    EXPECT_EQ(0, images.Add(&icon, RGB(255, 0, 255)));
    EXPECT_EQ(2, images.GetImageCount()) << "a 32-wide strip is two 16-wide images";
    EXPECT_TRUE(images.Draw(&mem, 1, CPoint(0, 0), ILD_TRANSPARENT));

    // Done before bmp and mem are destroyed, so the bitmap is no longer in use when its destructor
    // deletes it.
    mem.SelectObject(oldBmp);
    ::ReleaseDC(nullptr, screen.Detach());
}

TEST(Geometry, RectPointSize) {
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20))) << "right edge is outside";
    CRect d(r);
    // Moves each side inwards by 5: 10 + 5, 20 + 5, 110 - 5, 70 - 5.
    d.DeflateRect(5, 5);
    EXPECT_EQ(CRect(15, 25, 105, 65), d);
    // Each side has its own amount here: 15 - 1 = 14, 25 - 2 = 23, 105 + 3 = 108, 65 + 4 = 69.
    d.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(CRect(14, 23, 108, 69), d);
    d.OffsetRect(-14, -23);
    EXPECT_EQ(CPoint(0, 0), d.TopLeft());
    CRect i;
    // Without an overlap the answer is FALSE and the target is emptied, not left as it was.
    EXPECT_FALSE(i.IntersectRect(CRect(0, 0, 5, 5), CRect(10, 10, 20, 20)));
    EXPECT_TRUE(i.IsRectEmpty());
    EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 15, 15), CRect(10, 10, 20, 20)));
    EXPECT_EQ(CRect(10, 10, 15, 15), i);
    CPoint p(3, 4);
    p += CSize(1, 1);
    EXPECT_EQ(CPoint(4, 5), p);
    EXPECT_EQ(CSize(3, 4), CPoint(5, 6) - CPoint(2, 2));
    // The x coordinate is packed in 16 bits, where -5 is 0xFFFB. Read without its sign it would
    // become 65531.
    CPoint fromLParam(MAKELPARAM(-5, 7));
    EXPECT_EQ(-5, fromLParam.x) << "signed coordinates from a message";
}

}  // namespace
