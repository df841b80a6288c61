// Window test harness: a GoogleTest fixture for tests that create real windows on the display
// the runner provides. It pumps messages until a condition holds, answers modal dialogs,
// message boxes and pop-up menus by caption with scripted results, sends keys and clicks as
// messages, reads control state and writes PNG screenshots for people to look at.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KrAfx.h"

class KrWindowTest : public ::testing::Test {
public:
    struct ModalRecord {
        int kind;              // AFX_MODAL_DIALOG, AFX_MODAL_MESSAGEBOX, AFX_MODAL_MENU
        std::string caption;   // GBK, as the program has it
        std::string text;
        bool answered;
        INT_PTR result;
    };

    // Pumps this thread's messages (through PreTranslateMessage) until cond() holds or
    // timeoutMs passes. Returns cond()'s last value.
    static bool PumpUntil(const std::function<bool()>& cond, DWORD timeoutMs = 5000);
    // Pumps for a fixed time. PumpFor(0) handles every message already queued (posted keys, text and
    // clicks, and what they post in turn) and waits for nothing. A longer fixed pump only guards a check
    // that nothing was sent or nothing changed, or lets a screenshot settle: wait for events with PumpUntil.
    static void PumpFor(DWORD ms);

    // Scripted answers, used once each in order of arrival. An empty caption matches any.
    void AnswerDialog(const char* caption, INT_PTR result);
    void AnswerMessageBox(const char* caption, int result);
    void AnswerMenu(UINT id);
    // Lets modals of this kind run for real when no answer is scripted (default: an
    // unscripted modal is refused with IDCANCEL/0 and fails the test).
    void AllowReal(int kind) { allowReal_[kind] = true; }
    // Lets track() open a real popup menu on this thread (TrackPopupMenu runs its own loop, unanswered)
    // and, once the menu window is up and painted, calls shown(menu window) inside that loop and then
    // ends the menu. A timer of owner looks for the menu window and gives up after timeoutMs, ending
    // the menu then as well. True when shown ran.
    bool WithOpenMenu(HWND owner, const std::function<void()>& track, const std::function<void(HWND)>& shown,
                      DWORD timeoutMs = 5000);
    // Runs fn once a real modal dialog is up (after OnInitDialog), before its loop.
    void OnModalShown(std::function<void(CWnd*)> fn) { shown_ = std::move(fn); }
    const std::vector<ModalRecord>& ModalLog() const { return log_; }

    // Input, as messages. Keys and clicks are posted so they pass PreTranslateMessage.
    static void PostKey(HWND h, UINT vk);
    static void TypeText(HWND h, const char* text);  // WM_CHAR per byte, posted
    // Puts a text on the clipboard as CF_TEXT (the owner opens it), as a copy elsewhere would. Whether it did.
    static bool PutOnClipboard(HWND owner, const char* text);
    static void Click(HWND h, int x = -1, int y = -1);  // client point, default the centre
    static void RightClick(HWND h, int x = -1, int y = -1);
    static void ClickButton(HWND h) { ::SendMessageA(h, BM_CLICK, 0, 0); }
    // Real keyboard input through SendInput, as a user would type it: the modifiers (RegisterHotKey's
    // flags: MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4) go down, the key goes down and up, the modifiers go up.
    // It reaches the window with the keyboard focus, or becomes WM_HOTKEY for a chord registered
    // system-wide. Tests using it are registered FOCUS. Whether every event was inserted.
    static bool SendKeyChord(UINT modifiers, UINT vk);
    // SendKeyChord, then messages pumped until this thread has taken the chord's last key release from its queue
    // and handled it, at most timeoutMs: what the key's handling posted is handled by then too (posted messages
    // come before the input after them). For a key whose effect is checked, or whose lack of one is. Whether the
    // chord went in and was taken in time.
    static bool SendKeyChordTaken(UINT modifiers, UINT vk, DWORD timeoutMs = 5000);
    // Keys typed by a hand: each chord (modifiers as SendKeyChord's, key) goes in as real input, and this thread's
    // messages are served in the gap a hand leaves before the next (20-60 ms, varied), so that timers, posted
    // messages and what each key starts run between the keys as they do for a trader. Once the last chord is in,
    // messages are pumped until this thread has taken and handled every key release typed, at most timeoutMs.
    // Whether every chord went in and was taken.
    struct Chord {
        UINT modifiers;
        UINT vk;
    };
    static bool TypeByHand(const std::vector<Chord>& chords, DWORD timeoutMs = 5000);
    // The same for a text of digits, '.', upper-case letters, '\r' (Enter), '\t' (Tab), '\b' (Backspace), '-' and
    // ' ' (Space), each one key without modifiers.
    static bool TypeByHand(const std::string& keys, DWORD timeoutMs = 5000);
    // The key of one character of TypeByHand's text.
    static UINT HandKeyOf(char c);
    // A hand typing TypeByHand's text from a thread of its own (the same rhythm) while this thread serves its
    // messages in whatever loop it is: a box's own loop, a box that waits for its window, the kit's pump. Made on
    // this thread; Taken() once every key went in and this thread took every key release. The destructor waits
    // for the hand.
    class HandAside {
    public:
        explicit HandAside(const std::string& keys);
        explicit HandAside(const std::vector<Chord>& chords);
        ~HandAside();
        HandAside(const HandAside&) = delete;
        HandAside& operator=(const HandAside&) = delete;
        bool Taken() const;
        bool Failed() const;  // a key that did not go in

    private:
        struct State;
        State* state_;
    };
    // Steps a test takes while this thread's messages are served, whichever loop serves them (a system message
    // box's, a box that waits, the kit's pump): from a timer of this thread, each step's action runs once, in
    // order, when its condition holds. A condition that does not hold within timeoutMs of its turn fails the
    // test and ends the steps. Start arms the timer; Done() once the last action ran or the steps ended.
    class TimedSteps {
    public:
        TimedSteps() = default;
        ~TimedSteps();
        TimedSteps(const TimedSteps&) = delete;
        TimedSteps& operator=(const TimedSteps&) = delete;
        void Add(const char* name, std::function<bool()> when, std::function<void()> act, DWORD timeoutMs = 15000);
        // Run on each tick once a step was missed, until it answers true: what leaves the loops the steps ran
        // in (answers a box left open).
        void WhenMissed(std::function<bool()> cleanup) { cleanup_ = std::move(cleanup); }
        void Start();
        bool Done() const { return done_; }
        // The step whose condition never held, or empty.
        const std::string& Missed() const { return missed_; }

    private:
        struct Step {
            std::string name;
            std::function<bool()> when;
            std::function<void()> act;
            DWORD timeoutMs;
        };
        static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
        void Run();
        std::vector<Step> steps_;
        size_t next_ = 0;
        ULONGLONG turnAt_ = 0;
        UINT_PTR timer_ = 0;
        bool done_ = false;
        bool running_ = false;
        std::string missed_;
        std::function<bool()> cleanup_;
    };
    // Real mouse input through SendInput, as a user's hand gives it: the pointer moved in one step to the
    // screen point, then the left button down and up, each carrying that point (so a late echo of an earlier
    // move cannot put the click elsewhere). It reaches the window under the point, or the one holding the
    // capture. Tests using it are registered FOCUS. Whether every event was inserted.
    static bool SendClick(POINT screen);
    // SendClick, then messages served (whatever loop of this thread takes them, a box's the click opens
    // included) until the window target has taken the release, at most timeoutMs: a click still on its way when
    // a test goes on would land later, over the window its next step brings forward. Whether it was taken.
    static bool SendClickTaken(HWND target, POINT screen, DWORD timeoutMs = 10000);
    // The left button alone going down (up false) or up, where the pointer is.
    static bool SendLeftButton(bool up);
    // The left button pressed at from and held; once the press was taken (a window holds the mouse or the
    // system moves one), the pointer moved in one step to to (the screen's edge stops it) and the button
    // released there. Messages are served meanwhile.
    static bool SendDrag(POINT from, POINT to);
    // A shown dialog window of this thread (a system message box, a dialog box) with this caption, or null.
    static HWND ShownBox(const char* caption);
    // Answers the shown box of this caption with OK (posted), as a test that ends with a box open must. Whether
    // there was one.
    static bool AnswerShownBox(const char* caption);
    // Makes a top-level window the foreground window (activated, with the keyboard focus in it) and pumps
    // until the system reports it so, at most timeoutMs. Whether it is.
    static bool BringToForeground(HWND top, DWORD timeoutMs = 3000);

    // Control state.
    static CString TextOf(HWND h);
    static int CheckOf(HWND h) { return (int)::SendMessageA(h, BM_GETCHECK, 0, 0); }
    static bool IsEnabled(HWND h) { return ::IsWindowEnabled(h) != FALSE; }
    static bool IsVisible(HWND h) { return ::IsWindowVisible(h) != FALSE; }
    // The window of root's own tree a click at this screen point would reach, as WindowFromPoint finds it
    // (top of the z-order first, hidden and hit-transparent windows passed over) but blind to other
    // programs' windows, which other tests running beside this one may have put over root. root itself
    // when none of its children holds the point.
    static HWND WindowAtPoint(HWND root, POINT screen);

    // Writes the window's image as PNG. For people to look at; tests never compare pixels. redraw false:
    // the screen as it is, for a window of another process that paints in its own time.
    static bool SaveScreenshot(HWND h, const char* path, bool redraw = true);
    // Pixels of one colour in one cell of an owner-drawn report list, the row drawn by the list's own
    // DrawItem (not selected) into a memory bitmap.
    static int CellPixelsOfColour(CListCtrl& list, int row, int col, COLORREF colour);

    // A folder of the given name under the temporary folder, emptied of what an earlier run left there
    // (Wine reuses process ids, so a name made of one is not new), with the named subfolders. Its path.
    static std::string FreshTempFolder(const std::string& name, const std::vector<std::string>& subfolders = {});
    // Removes a folder and everything below it; errors are ignored.
    static void RemoveFolder(const std::string& path);

    // The test's own driving, standing in for the trader or a server (a login a test makes from inside a
    // dialog's hook, as a trader's other window would): a library's fault report from this thread while one
    // is alive is the test's doing, not the program's, and fails nothing.
    struct TestDriving {
        TestDriving();
        ~TestDriving();
        TestDriving(const TestDriving&) = delete;
        TestDriving& operator=(const TestDriving&) = delete;
    };

protected:
    void SetUp() override;
    void TearDown() override;

private:
    struct Answer {
        int kind;
        std::string caption;
        INT_PTR result;
    };
    static BOOL Answerer(const AFX_MODAL_REQUEST* req, INT_PTR* pResult);
    static void Shown(CWnd* pDlg);
    // Faults the libraries report while the test runs (AfxReportFault), from any thread; each fails the test.
    static void OnFault(LPCSTR lpszFault);
    static KrWindowTest* current_;
    std::vector<Answer> answers_;
    std::vector<ModalRecord> log_;
    bool allowReal_[4] = {false, false, false, false};
    std::function<void(CWnd*)> shown_;
    AFX_MODAL_ANSWERER prevAnswerer_ = nullptr;
    AFX_MODAL_SHOWN_HOOK prevShown_ = nullptr;
};
