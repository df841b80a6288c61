// A trader's smoke: the real programs of the program folder from a first start (a program folder of the run's
// own, the peer on free ports), logged in with the demo option account, then orders typed into the trade
// windows the way a trader's hands give them - real clicks and keys through SendInput, each field typed as
// soon as its window is there, never a wait for a list to load - and a cancel, each checked in the peer's
// books: 极速交易 (the first start's ladder), 普通交易 and its 全撤, 股票交易, 热键交易, 股票热键, 高频交易, a lock
// in 锁定/解锁 and an exercise in 行权; 普通交易 and 热键交易 are picked again from their menu after their order and
// the next order typed at once goes exactly as typed. The peer writes its books
// to a file of the run (its --books switch); the smoke reads it. The ladder's rows are found in its picture on
// the screen, since another process's grid cannot be asked for its cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "ProgramDriver.h"
#include "StartupFixture.h"

namespace {

using namespace program_run;

const char kOption[] = "10000009";  // a 50ETF call of the peer's chain
const char kOptionAccount[] = "10000003";
const char kStock[] = "600000";  // Shanghai, two decimals
const char kStockPart[] = "10000013";  // the option account's stock part, logged in with it
const char kLadderOption[] = "10000007";  // a 50ETF call the account holds none of: the ladder's buy opens
const char kNextOption[] = "10000008";  // the contract of the orders typed into a window picked again

// One order line of the peer's books file.
struct BookOrder {
  std::string account, orderNo, code;
  char status = 0;
  int tradeType = 0;
  char openClose = 0;
  long long quantity = 0, price = 0, filled = 0, cancelled = 0;
};
struct BookQuote {
  long long last = 0, bid = 0, ask = 0, upper = 0, lower = 0, tick = 0;
};
struct Books {
  bool whole = false;  // the file was read up to its end line
  std::vector<BookOrder> orders;
  std::map<std::string, BookQuote> quotes;
  std::map<std::pair<std::string, std::string>, long long> locked;  // (option account, code): shares locked
};

Books ReadBooksOnce(const std::string& path) {
  Books b;
  std::istringstream in(ReadAll(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    if (kind == "order") {
      BookOrder o;
      std::string covered;
      l >> o.account >> o.orderNo >> o.code >> o.status >> o.tradeType >> o.openClose >> covered >> o.quantity >>
          o.price >> o.filled >> o.cancelled;
      if (l) b.orders.push_back(o);
    } else if (kind == "quote") {
      std::string code;
      BookQuote q;
      l >> code >> q.last >> q.bid >> q.ask >> q.upper >> q.lower >> q.tick;
      if (l) b.quotes[code] = q;
    } else if (kind == "locked") {
      std::string account, code;
      long long quantity = 0;
      l >> account >> code >> quantity;
      if (l) b.locked[{account, code}] = quantity;
    } else if (kind == "end") {
      b.whole = true;
    }
  }
  return b;
}

// The peer's books, read whole (up to the end line): a read that came out short (an empty one counted every order
// in the books as new) is read again, as the peer puts each version in place whole.
Books ReadBooks(const std::string& path) {
  Books b = ReadBooksOnce(path);
  for (int again = 0; again < 100 && !b.whole && ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; ++again) {
    ::Sleep(10);  // the pause between two reads of this bounded wait for the next version
    b = ReadBooksOnce(path);
  }
  return b;
}

// The orders of the books file as text, for failure messages.
std::string OrdersText(const std::string& path) {
  std::string text = "; the peer's orders:";
  for (const BookOrder& o : ReadBooks(path).orders)
    text += " [" + o.account + " " + o.orderNo + " " + o.code + " " + std::to_string(o.tradeType) + o.openClose + " " +
            std::to_string(o.quantity) + "@" + std::to_string(o.price) + " cancelled " + std::to_string(o.cancelled) + "]";
  return text;
}

// A price in 1/10000 yuan as typed, with the instrument's decimals.
std::string PriceText(long long price, int decimals = 4) {
  char t[32];
  snprintf(t, sizeof t, "%.*f", decimals, price / 10000.0);
  return t;
}

// The visible child of top (at any depth) with that control id.
HWND ChildById(HWND top, int id) {
  struct Find {
    int id;
    HWND found;
  } f = {id, nullptr};
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        Find* f = reinterpret_cast<Find*>(p);
        if (::GetDlgCtrlID(h) == f->id && ::IsWindowVisible(h)) {
          f->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::string ClassOf(HWND h) {
  char cls[64] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  return cls;
}

// A window's text, asked of the window (another process's control answers WM_GETTEXT itself).
std::string TextOfWindow(HWND h) {
  char text[1024] = {};
  ::SendMessageTimeoutA(h, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

// The texts of a window's visible children, joined: what a question shows.
std::string ChildTexts(HWND top) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        if (::IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  std::string text;
  for (HWND h : children) text += TextOfWindow(h) + "|";
  return text;
}

// The pixels of a rectangle of the screen as it shows now (one copy, read in memory).
struct ScreenPixels {
  RECT rc = {};
  std::vector<DWORD> px;  // 0x00RRGGBB, rows from the top
  bool Take(const RECT& screen) {
    rc = screen;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return false;
    HDC sdc = ::GetDC(nullptr);
    HDC mdc = ::CreateCompatibleDC(sdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(sdc, w, h);
    HGDIOBJ old = ::SelectObject(mdc, bmp);
    bool ok = ::BitBlt(mdc, 0, 0, w, h, sdc, rc.left, rc.top, SRCCOPY) != FALSE;
    ::SelectObject(mdc, old);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    px.assign(size_t(w) * h, 0);
    ok = ok && ::GetDIBits(mdc, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS) == h;
    ::DeleteObject(bmp);
    ::DeleteDC(mdc);
    ::ReleaseDC(nullptr, sdc);
    return ok;
  }
  // The colour at a screen point inside the rectangle as (r, g, b).
  void At(int x, int y, int* r, int* g, int* b) const {
    const DWORD c = px[size_t(y - rc.top) * (rc.right - rc.left) + (x - rc.left)];
    *r = (c >> 16) & 0xFF, *g = (c >> 8) & 0xFF, *b = c & 0xFF;
  }
  bool Is(int x, int y, int r0, int g0, int b0) const {
    int r, g, b;
    At(x, y, &r, &g, &b);
    return r == r0 && g == g0 && b == b0;
  }
};

// The ladder's grid (its control id) and where its columns lie in its client area: the widths of the ladder's
// nine columns from the left, the bid (市场, buy) column the fourth, the price column the fifth, the ask the sixth.
const int kLadderGrid = 100007;
const int kLadderColumnLeft[] = {0, 65, 130, 165, 210, 275, 320, 355, 420, 485};
const int kColBid = 3, kColPrice = 4, kColAsk = 5;
// The back colour of the ladder's volume columns on the price rows.
const int kVolumeBack[3] = {1, 28, 58};
// The bound of a wait for what a key does in a window: long enough for a program busy on a loaded machine, which
// reads the key late but reads it.
const DWORD kKeyTakenMs = 20000;

class TraderSmokeTest : public KrWindowTest {
 protected:
  // A real click at the centre of a window of the program.
  static bool ClickOn(HWND h) {
    RECT rc;
    if (h == nullptr || !::GetWindowRect(h, &rc)) return false;
    return SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  // Real key strokes for digits, capitals, the point and Enter ('\r'), with the gaps a hand leaves between them
  // (20 to 60 ms, in a fixed pseudo-random order): the program's timers and posted messages run between the keys,
  // as they do when a trader types.
  static bool Type(const std::string& text) {
    static unsigned seed = 12345u;
    bool ok = true;
    bool first = true;
    for (char c : text) {
      if (!first) {
        seed = seed * 1103515245u + 12345u;
        ::Sleep(20 + (seed >> 16) % 41);
      }
      first = false;
      UINT vk = static_cast<UINT>(c);
      if (c == '.') vk = VK_OEM_PERIOD;
      ok = SendKeyChord(0, vk) && ok;
    }
    return ok;
  }
  // A trader's emptying of the field he is in before he types a whole value over a field that selects only part
  // of its text (热键交易's price selects its last two digits): End, Shift+Home, Delete, with a hand's gaps.
  static bool EmptyTheField() {
    ::Sleep(35);
    bool ok = SendKeyChord(0, VK_END);
    ::Sleep(45);
    ok = SendKeyChord(MOD_SHIFT, VK_HOME) && ok;
    ::Sleep(30);
    return SendKeyChord(0, VK_DELETE) && ok;
  }
  // The window with the keyboard focus in the foreground thread (another process's included).
  static HWND FocusNow() {
    GUITHREADINFO gi = {sizeof gi};
    return ::GetGUIThreadInfo(0, &gi) ? gi.hwndFocus : nullptr;
  }
  // A real click into a field, as a trader's: true once the field has the focus. The keys after it go once the
  // click has put the focus there: the system gives a key to the window that has the focus when the key is
  // inserted. A click that finds its window behind another (the system left the foreground on the desktop after a
  // box closed) only brings it forward: the window is brought forward and the field clicked again, as a trader does.
  static bool FocusByClick(const Child& program, HWND field) {
    bool focused = false;
    for (int click = 0; click < 3 && !focused; ++click) {
      BringToForeground(::GetAncestor(field, GA_ROOT), 2000);
      if (!ClickOn(field)) return false;
      focused = WaitWhileRunning(program, [&] { return FocusNow() == field; }, 2000);
    }
    if (!focused) {
      const HWND at = FocusNow();
      RECT rc = {};
      ::GetWindowRect(field, &rc);
      printf("smoke: a click at (%ld, %ld) left the focus on %s %d (under the point: %s %d)\n", (rc.left + rc.right) / 2,
             (rc.top + rc.bottom) / 2, ClassOf(at).c_str(), ::GetDlgCtrlID(at),
             ClassOf(::WindowFromPoint(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2})).c_str(),
             ::GetDlgCtrlID(::WindowFromPoint(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2})));
      SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader_Focus_Failed.png").c_str(), false);
      return false;
    }
    return true;
  }
  // Waits until the window is the foreground window with the keyboard focus inside it: the trader sees it
  // opened and types. What has the focus then takes the keys, whatever it is.
  static bool ReadyForKeys(const Child& program, HWND top) {
    return WaitWhileRunning(program, [&] { return ::GetForegroundWindow() == top && ::IsChild(top, FocusNow()); }, 10000);
  }
  // Where the focus is, for failure messages: the window's class and control id, and its parent's.
  static std::string FocusText() {
    const HWND f = FocusNow();
    return ClassOf(f) + " " + std::to_string(::GetDlgCtrlID(f)) + " in " + ClassOf(::GetParent(f)) + " " +
           std::to_string(::GetDlgCtrlID(::GetParent(f)));
  }
  // Real key strokes into whatever has the focus, then Enter at once; true once the focus has left the field the
  // keys went to. One Enter, and the wait is for what it does, however long a busy program takes to read it (the
  // bound only ends a hung run): an Enter pressed again on a guess that the first was lost walked one field further
  // on a slow machine, once the program read both.
  static bool TypeAndEnter(const Child& program, const std::string& text) {
    const HWND field = FocusNow();
    if (!Type(text) || !SendKeyChord(0, VK_RETURN)) return false;
    return WaitWhileRunning(program, [&] { return FocusNow() != field; }, kKeyTakenMs);
  }
  // Waits until a field of another process shows the text.
  static bool Shows(const Child& program, HWND field, const std::string& text) {
    return WaitWhileRunning(program, [&] { return TextOfWindow(field) == text; }, 10000);
  }

  // A real turn of the mouse wheel by notches (negative: towards the trader, the view moves down).
  static bool SendWheel(int notches) {
    INPUT i = {};
    i.type = INPUT_MOUSE;
    i.mi.dwFlags = MOUSEEVENTF_WHEEL;
    i.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    return ::SendInput(1, &i, sizeof(INPUT)) == 1;
  }
  // The popup menu of the process, or null.
  static HWND MenuOf(DWORD pid) {
    for (const auto& w : WindowsOfProcess(pid))
      if (ClassOf(w.first) == "#32768") return w.first;
    return nullptr;
  }

  // The visible top-level window of the process whose caption begins with caption (a window may name more
  // than its menu item: 股票热键 shows 股票热键交易).
  static HWND WindowCaptioned(DWORD pid, const char* caption) {
    for (const auto& w : WindowsOfProcess(pid))
      if (w.second.compare(0, strlen(caption), caption) == 0 && ClassOf(w.first) != "#32768") return w.first;
    return nullptr;
  }
  // The trade menu's item of a window: the menu lists the trade group's windows in the order their plug-ins
  // register them, the order of the window table.
  static int TradeMenuItem(int wndId) {
    int item = 0;
    for (int i = 0; i < KR_WND_KEY_COUNT; ++i) {
      if (KR_WND_KEYS[i].group != 40000 || !KR_WND_KEYS[i].windowHub) continue;
      if (KR_WND_KEYS[i].wndId == wndId) return item;
      ++item;
    }
    return -1;
  }

  // Opens a window of the trade menu as a trader does: the bar's 交易 button clicked by the real pointer, the menu
  // walked by real keys straight to the window's item (Down to it, Enter). A menu that did not come, or keys it
  // had not taken yet, are tried once more. The window, brought forward, or null.
  // pickAgain: a window already open is picked again from its menu item as well (the trader's next order), rather
  // than only brought forward.
  HWND OpenFromTradeMenu(ProgramRun& run, int wndId, const char* caption, bool pickAgain = false) {
    const DWORD pid = run.client.Pid();
    if (HWND open = WindowCaptioned(pid, caption); open != nullptr && !pickAgain)
      return BringToForeground(open, 5000) ? open : nullptr;
    const int item = TradeMenuItem(wndId);
    if (item < 0) return nullptr;
    RECT client;
    ::GetClientRect(run.frame, &client);
    POINT button = {client.right - 279 - 83 * 3 + 40, 44};
    ::ClientToScreen(run.frame, &button);
    for (int attempt = 0; attempt < 4; ++attempt) {
      HWND menu = nullptr;
      for (int click = 0; click < 4 && menu == nullptr; ++click) {
        BringToForeground(run.frame, 2000);
        SendClick(button);
        WaitWhileRunning(run.client, [&] { return (menu = MenuOf(pid)) != nullptr; }, 3000);
      }
      if (menu == nullptr) continue;
      run.client.WaitIdle(2000);
      for (int down = 0; down <= item; ++down) SendKeyChord(0, VK_DOWN);
      SendKeyChord(0, VK_RETURN);
      HWND wanted = nullptr;
      if (WaitWhileRunning(run.client, [&] {
            return MenuOf(pid) == nullptr && (wanted = WindowCaptioned(pid, caption)) != nullptr &&
                   (!pickAgain || ::GetForegroundWindow() == wanted);
          }, 10000))
        return BringToForeground(wanted, 5000) ? wanted : nullptr;
      if (HWND stuck = MenuOf(pid)) ::PostMessageA(stuck, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    return nullptr;
  }
  // Closes a window of the program and waits until it is gone.
  static bool CloseWindow(const Child& program, HWND h) {
    ::PostMessageA(h, WM_CLOSE, 0, 0);
    return WaitWhileRunning(program, [&] { return !::IsWindow(h) || !::IsWindowVisible(h); }, 10000);
  }

  // Waits for the peer's books to hold an order that pred accepts, answering with Enter every question the
  // program puts up meanwhile (a new top-level window of its own: the order's confirmation, a success tip).
  // The order, or an empty one; the captions of the questions answered go to asked.
  bool WaitForOrder(ProgramRun& run, const std::string& books, const std::function<bool(const BookOrder&)>& pred,
                    BookOrder* found, std::string* asked, DWORD ms = 20000, bool endAtTip = false,
                    std::string* shown = nullptr) {
    return WaitForBooks(run, books, [&](const Books& b) {
      for (const BookOrder& o : b.orders)
        if (pred(o)) {
          *found = o;
          return true;
        }
      return false;
    }, asked, ms, endAtTip, shown) && !found->orderNo.empty();
  }
  // The same wait for any state of the books (a lock, a position).
  bool WaitForBooks(ProgramRun& run, const std::string& books, const std::function<bool(const Books&)>& done,
                    std::string* asked, DWORD ms = 20000, bool endAtTip = false, std::string* shown = nullptr) {
    const DWORD pid = run.client.Pid();
    std::set<HWND> before;
    for (const auto& w : WindowsOfProcess(pid)) before.insert(w.first);
    // A question is answered by Enter as a trader does; one still up a second after its Enter (the key came
    // before the box took the focus) is brought forward and answered again.
    std::map<HWND, DWORD> pressed;
    return WaitWhileRunning(run.client, [&] {
      if (done(ReadBooks(books))) return true;
      for (const auto& w : WindowsOfProcess(pid)) {
        if (before.count(w.first) || ClassOf(w.first) == "#32768") continue;
        const auto at = pressed.find(w.first);
        if (at == pressed.end()) {
          *asked += "[" + w.second + "]";
          if (shown != nullptr) *shown += "[" + w.second + ": " + ChildTexts(w.first) + "]";
        } else if (::GetTickCount() - at->second < 1000) {
          continue;
        }
        BringToForeground(w.first, 2000);
        SendKeyChord(0, VK_RETURN);
        pressed[w.first] = ::GetTickCount();
      }
      return endAtTip && asked->find("[提示]") != std::string::npos;
    }, ms);
  }
};

// The orders of the books that are not among the known order numbers, as text.
std::string NewOrdersText(const std::string& books, const std::set<std::string>& known) {
  std::string text;
  for (const BookOrder& o : ReadBooks(books).orders)
    if (known.count(o.orderNo) == 0)
      text += " [" + o.code + " " + std::to_string(o.tradeType) + o.openClose + " " + std::to_string(o.quantity) + "@" +
              std::to_string(o.price) + "]";
  return text;
}

TEST_F(TraderSmokeTest, OrdersTypedAtOnceInTheTradeWindowsAndACancelReachThePeer) {
  const Demo demo = ShippedDemo();
  ASSERT_EQ(demo.account, kOptionAccount) << "the shipped demo is the peer's option account";
  const std::string logs = FreshTempFolder("kr_smoke_trader");
  const std::string books = KrPathJoin(logs, "books.txt");
  ProgramRun run;
  StartAndLogIn(run, demo, logs, "Trader0_Login.png", "trader", "--books \"" + books + "\" --quotes " + kOption + "," + kStock + "," + kLadderOption + "," + kNextOption);
  if (HasFatalFailure()) return;
  const DWORD pid = run.client.Pid();
  ASSERT_TRUE(WaitWhileRunning(run.peer, [&] { return ReadBooks(books).quotes.count(kOption) == 1; }, 10000))
      << "the peer writes no books file with --books";
  const BookQuote q = ReadBooks(books).quotes[kOption];
  ASSERT_GT(q.lower, 0);
  ASSERT_LT(q.lower, q.bid) << "a buy at the lower limit rests";
  const BookQuote nq = ReadBooks(books).quotes[kNextOption];
  ASSERT_GT(nq.lower, 0) << "the peer writes no quote of " << kNextOption;
  ASSERT_LT(nq.lower, nq.bid) << "a buy at the lower limit rests";
  // The order numbers the books hold now: a later window's order is one not among them.
  auto orderNumbers = [&] {
    std::set<std::string> numbers;
    for (const BookOrder& o : ReadBooks(books).orders) numbers.insert(o.orderNo);
    return numbers;
  };

  // ---- 极速交易: the ladder of the first start's layout, at hand the moment the frame is there. Its code box
  // takes a code by a paste, not by typing: the code goes in by a real Ctrl+V and 4 is typed into its quantity at
  // once, with no wait for the ladder's lists. Once the ladder shows the contract's book, the trader turns the
  // wheel over it (the ladder then stays where it is put), presses End (the last row, the lower limit, comes into
  // view) and clicks that row's 市场 (buy) cell; after its 委托下单 question a buy open of 4 at the lower limit
  // is in the books, once.
  {
    const BookQuote lq = ReadBooks(books).quotes[kLadderOption];
    ASSERT_GT(lq.lower, 0) << "the peer writes no quote of " << kLadderOption;
    ASSERT_LT(lq.lower, lq.bid) << "a buy at the lower limit rests";
    HWND ladder = nullptr;
    if (!WaitWhileRunning(run.client, [&] { return (ladder = WindowOf(pid, "极速交易")) != nullptr; }, 15000))
      ladder = OpenFromTradeMenu(run, 40001, "极速交易");
    ASSERT_NE(ladder, nullptr) << "no 极速交易 in the first start's layout nor from the trade menu" << WindowsOf(pid);
    ASSERT_TRUE(BringToForeground(ladder, 5000)) << WindowsOf(pid);
    const int kLadderCode = 20001, kLadderQty = 23005;  // the contract box and the quantity edit
    HWND box = ChildById(ladder, kLadderCode), lqty = ChildById(ladder, kLadderQty), grid = ChildById(ladder, kLadderGrid);
    HWND boxEdit = box != nullptr ? ::GetWindow(box, GW_CHILD) : nullptr;
    ASSERT_TRUE(boxEdit && lqty && grid) << "the ladder's contract box, quantity or grid is not shown";
    ASSERT_TRUE(PutOnClipboard(nullptr, kLadderOption));
    ASSERT_TRUE(FocusByClick(run.client, boxEdit));
    ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'V'));
    // The ladder takes Home and End wherever its focus is (they scroll its rows), so the quantity's text is taken
    // away by Backspace and Delete before the 4 is typed.
    ASSERT_TRUE(FocusByClick(run.client, lqty));
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(SendKeyChord(0, VK_BACK) && SendKeyChord(0, VK_DELETE));
    ASSERT_TRUE(Type("4"));
    // The paste switches the ladder: its title names the contract instead of the window (a refusal is a box).
    std::string title;
    const bool switched = WaitWhileRunning(run.client, [&] {
      title = TextOfWindow(ladder);
      return title != "极速交易" || WindowOf(pid, "提示") != nullptr;
    }, 20000);
    HWND refusal = WindowOf(pid, "提示");
    ASSERT_TRUE(switched && refusal == nullptr)
        << "the pasted " << kLadderOption << " did not switch the ladder; box: "
        << (refusal != nullptr ? ChildTexts(refusal) : std::string("none")) << WindowsOf(pid);
    // The typed keys may still be on their way when the paste has switched the ladder.
    EXPECT_TRUE(WaitWhileRunning(run.client, [&] { return TextOfWindow(lqty) == "4"; }, 10000))
        << "the typed quantity, not \"" << TextOfWindow(lqty) << "\"";
    printf("smoke: 极速交易 shows %s\n", title.c_str());

    RECT gc;
    ::GetClientRect(grid, &gc);
    POINT origin = {0, 0};
    ::ClientToScreen(grid, &origin);
    // Only the grid's part on the screen can be read back from it.
    const RECT gridOnScreen = {std::max(origin.x, 0L), std::max(origin.y, 0L),
                               std::min(origin.x + gc.right, static_cast<LONG>(::GetSystemMetrics(SM_CXSCREEN))),
                               std::min(origin.y + gc.bottom, static_cast<LONG>(::GetSystemMetrics(SM_CYSCREEN)))};
    const int bidX = origin.x + kLadderColumnLeft[kColBid], askX = origin.x + kLadderColumnLeft[kColAsk];
    const int priceX = origin.x + kLadderColumnLeft[kColPrice];
    // The first price row's top: the first pixel of the volume columns' back colour below the two fixed rows.
    auto firstPriceY = [&](const ScreenPixels& s) -> int {
      for (int y = gridOnScreen.top; y < gridOnScreen.bottom; ++y)
        if (s.Is(bidX + 4, y, kVolumeBack[0], kVolumeBack[1], kVolumeBack[2])) return y;
      return static_cast<int>(gridOnScreen.bottom);
    };
    // The book is shown once the market's volumes stand in the bid or ask column of the price rows (text on
    // the columns' back), which comes with the contract's first snapshot and its centring on the last price.
    auto showsBook = [&] {
      ScreenPixels s;
      if (::GetForegroundWindow() != ladder || !s.Take(gridOnScreen)) return false;
      for (int y = firstPriceY(s); y < gridOnScreen.bottom; ++y)
        for (int x0 : {bidX, askX})
          for (int x = x0 + 3; x < x0 + (kLadderColumnLeft[kColBid + 1] - kLadderColumnLeft[kColBid]) - 3; ++x) {
            int r, g, b;
            s.At(x, y, &r, &g, &b);
            if (r > 150 && g > 150 && b > 150) return true;
          }
      return false;
    };
    const bool book = WaitWhileRunning(run.client, showsBook, 20000);
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader4_LadderBook.png").c_str(), false));
    if (!book) {
      ScreenPixels d;
      const bool took = d.Take(gridOnScreen);
      int r = -1, g = -1, b = -1;
      if (took) d.At(bidX + 4, (gridOnScreen.top + gridOnScreen.bottom) / 2, &r, &g, &b);
      ADD_FAILURE() << "the ladder shows no book of " << kLadderOption << " (foreground " << (::GetForegroundWindow() == ladder)
                    << " " << TextOfWindow(::GetForegroundWindow()) << " " << ClassOf(::GetForegroundWindow())
                    << " focus " << FocusText()
                    << ", grid on screen " << gridOnScreen.left << "," << gridOnScreen.top << "-" << gridOnScreen.right << ","
                    << gridOnScreen.bottom << ", taken " << took << ", first price row at " << (took ? firstPriceY(d) : -1)
                    << ", bid column's middle " << r << "," << g << "," << b << ")" << WindowsOf(pid);
      return;
    }
    // A click on a price cell gives the grid the focus (a price cell places nothing), the wheel goes to it, End.
    ASSERT_TRUE(FocusByClick(run.client, grid)) << "the ladder's grid takes no focus";
    ASSERT_TRUE(SendWheel(-1));
    ASSERT_TRUE(SendKeyChord(0, VK_END));
    // The ladder stands at its end when every price of its price column shows below the last price: green
    // texts and no red one.
    auto atLowerEnd = [&] {
      ScreenPixels s;
      if (!s.Take(gridOnScreen)) return false;
      bool green = false;
      for (int y = firstPriceY(s); y < gridOnScreen.bottom; ++y)
        for (int x = priceX + 2; x < origin.x + kLadderColumnLeft[kColPrice + 1] - 2; ++x) {
          int r, g, b;
          s.At(x, y, &r, &g, &b);
          if (r > 120 && g < 70 && b < 70) return false;
          green = green || (g > 120 && r < 70 && b < 70);
        }
      return green;
    };
    const bool atEnd = WaitWhileRunning(run.client, atLowerEnd, 10000);
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader5_LadderEnd.png").c_str(), false));
    ASSERT_TRUE(atEnd) << "the wheel and End did not bring the ladder's last rows into view";
    // The last row: from the grid's bottom up, the first run of the bid column's back colour.
    ScreenPixels s;
    ASSERT_TRUE(s.Take(gridOnScreen));
    int bottom = gridOnScreen.bottom - 1;
    while (bottom > gridOnScreen.top && !s.Is(bidX + 4, bottom, kVolumeBack[0], kVolumeBack[1], kVolumeBack[2])) --bottom;
    int top = bottom;
    while (top > gridOnScreen.top && s.Is(bidX + 4, top - 1, kVolumeBack[0], kVolumeBack[1], kVolumeBack[2])) --top;
    ASSERT_GT(bottom - top, 4) << "no last row found in the ladder's bid column";
    ASSERT_TRUE(BringToForeground(ladder, 5000));
    ASSERT_TRUE(SendClick(POINT{bidX + (kLadderColumnLeft[kColBid + 1] - kLadderColumnLeft[kColBid]) / 2, (top + bottom) / 2}));
    BookOrder ladderOrder;
    std::string ladderAsked, ladderShown;
    const bool ladderCame = WaitForOrder(run, books, [&](const BookOrder& o) {
      return o.account == kOptionAccount && o.code == kLadderOption;
    }, &ladderOrder, &ladderAsked, 20000, false, &ladderShown);
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader6_Ladder.png").c_str(), false));
    ASSERT_TRUE(ladderCame) << "no order of " << kLadderOption << " in the books; questions " << ladderShown
                            << WindowsOf(pid) << OrdersText(books);
    EXPECT_EQ(ladderOrder.tradeType, 1) << "a buy";
    EXPECT_EQ(ladderOrder.openClose, '0') << "to open";
    EXPECT_EQ(ladderOrder.quantity, 4) << "the typed quantity";
    EXPECT_EQ(ladderOrder.price, lq.lower) << "the last row's price, the lower limit";
    EXPECT_NE(ladderShown.find(std::string("合约编码:") + kLadderOption), std::string::npos) << ladderShown;
    EXPECT_NE(ladderShown.find("委托数量:4"), std::string::npos) << ladderShown;
    EXPECT_NE(ladderShown.find("委托价格:" + PriceText(lq.lower) + "元"), std::string::npos) << ladderShown;
    printf("smoke: 极速交易 order %s, questions %s\n", ladderOrder.orderNo.c_str(), ladderShown.c_str());
  }

  // ---- 普通交易: typed at once the moment the window is there, into whatever has the focus: the contract, Enter,
  // a limit price at the lower limit over the price kind the box shows, Enter, 2 over the default quantity; 买入
  // clicked and its question answered; a buy open of 2 at that price rests in the books.
  HWND desk = OpenFromTradeMenu(run, 40002, "普通交易");
  ASSERT_NE(desk, nullptr) << "no 普通交易 from the trade menu" << WindowsOf(pid);
  const int kCode = 7076, kPrice = 1062, kQty = 7085, kBuy = 7013;  // the order box's fields
  HWND code = ChildById(desk, kCode), price = ChildById(desk, kPrice), qty = ChildById(desk, kQty),
       buy = ChildById(desk, kBuy);
  ASSERT_TRUE(code && price && qty && buy) << "the order box's fields are not all shown";
  ASSERT_TRUE(ReadyForKeys(run.client, desk)) << "普通交易 is not the foreground window with the focus" << WindowsOf(pid);
  ASSERT_TRUE(Type(std::string(kOption) + "\r" + PriceText(q.lower) + "\r2"));
  EXPECT_TRUE(Shows(run.client, code, kOption)) << "合约编码 shows \"" << TextOfWindow(code) << "\"";
  EXPECT_TRUE(Shows(run.client, price, PriceText(q.lower))) << "the price shows \"" << TextOfWindow(price) << "\"";
  EXPECT_TRUE(Shows(run.client, qty, "2")) << "数量 shows \"" << TextOfWindow(qty) << "\"; the focus is on " << FocusText();
  ASSERT_TRUE(BringToForeground(desk, 5000));
  ASSERT_TRUE(ClickOn(buy));
  BookOrder placed;
  std::string asked, deskShown;
  const bool came = WaitForOrder(run, books, [&](const BookOrder& o) {
    return o.account == kOptionAccount && o.code == kOption && o.quantity == 2;
  }, &placed, &asked, 20000, false, &deskShown);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader1_OrderDesk.png").c_str(), false));
  ASSERT_TRUE(came) << "no order of 2 " << kOption << " in the peer's books; questions " << asked << WindowsOf(pid)
                    << OrdersText(books);
  EXPECT_EQ(placed.tradeType, 1) << "a buy";
  EXPECT_EQ(placed.openClose, '0') << "to open";
  EXPECT_EQ(placed.price, q.lower) << "at the typed price";
  EXPECT_EQ(placed.filled, 0);
  EXPECT_NE(deskShown.find("委托数量:2"), std::string::npos) << deskShown;
  printf("smoke: 普通交易 order %s, questions %s\n", placed.orderNo.c_str(), asked.c_str());

  // ---- the cancel: 普通交易's 可撤 pane, 全撤 clicked and its question answered; the order is cancelled whole.
  const int kStrip = 32000, kCancelAll = 13002;  // the query deck's tab strip, its cancel pane's 全撤
  HWND strip = ChildById(desk, kStrip);
  ASSERT_NE(strip, nullptr) << "no query deck in 普通交易";
  RECT tabs;
  ::GetWindowRect(strip, &tabs);
  ASSERT_TRUE(BringToForeground(desk, 5000));
  ASSERT_TRUE(SendClick(POINT{tabs.left + 20, tabs.top + 8})) << "the 可撤单 tab, the strip's first";
  HWND cancelAll = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return (cancelAll = ChildById(desk, kCancelAll)) != nullptr; }, 10000))
      << "no 全撤 shown in 普通交易";
  // The pane lists the order once its query has answered: a 全撤 pressed before says there is nothing to
  // cancel, or cancels only what it lists (the ladder's order), and the trader presses again once the boxes of
  // that press are answered (a box still up would take the next click).
  BookOrder cancelled;
  std::string cancelAsked;
  bool gone = false;
  int silent = 0;  // presses after which nothing was asked
  for (int press = 0; press < 30 && !gone && silent < 3; ++press) {
    for (int k = 0; k < 10; ++k) {
      HWND tip = WindowOf(pid, "提示");
      if (tip == nullptr) break;
      BringToForeground(tip, 2000);
      SendKeyChord(0, VK_RETURN);
      WaitWhileRunning(run.client, [&] { return !::IsWindow(tip) || !::IsWindowVisible(tip); }, 2000);
    }
    ASSERT_TRUE(BringToForeground(desk, 5000));
    ASSERT_TRUE(ClickOn(cancelAll));
    std::string asked1;
    gone = WaitForOrder(run, books, [&](const BookOrder& o) {
      return o.orderNo == placed.orderNo && o.cancelled == 2;
    }, &cancelled, &asked1, 20000, true);
    cancelAsked += asked1;
    if (asked1.empty()) ++silent;
  }
  EXPECT_TRUE(gone) << "order " << placed.orderNo << " not cancelled; questions " << cancelAsked << WindowsOf(pid)
                    << OrdersText(books);
  printf("smoke: 全撤 questions %s\n", cancelAsked.c_str());

  // ---- 普通交易 picked again from its menu after the order: a new order, typed at once into whatever has the focus
  // the moment the window is forward: the next contract, Enter, a price, Enter, 5; 买入 clicked and its question
  // answered. The books get exactly that order, and nothing of the previous contract.
  {
    const std::set<std::string> before = orderNumbers();
    ASSERT_EQ(OpenFromTradeMenu(run, 40002, "普通交易", true), desk) << "普通交易 not picked again" << WindowsOf(pid);
    ASSERT_TRUE(ReadyForKeys(run.client, desk)) << "普通交易 is not the foreground window with the focus" << WindowsOf(pid);
    ASSERT_TRUE(Type(std::string(kNextOption) + "\r" + PriceText(nq.lower) + "\r5"));
    EXPECT_TRUE(Shows(run.client, code, kNextOption)) << "合约编码 shows \"" << TextOfWindow(code) << "\"";
    EXPECT_TRUE(Shows(run.client, price, PriceText(nq.lower))) << "the price shows \"" << TextOfWindow(price) << "\"";
    EXPECT_TRUE(Shows(run.client, qty, "5")) << "数量 shows \"" << TextOfWindow(qty) << "\"; the focus is on " << FocusText();
    ASSERT_TRUE(BringToForeground(desk, 5000));
    ASSERT_TRUE(ClickOn(buy));
    BookOrder again;
    std::string againAsked, againShown;
    const bool againCame = WaitForOrder(run, books, [&](const BookOrder& o) {
      return before.count(o.orderNo) == 0;
    }, &again, &againAsked, 20000, false, &againShown);
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader1b_OrderDeskAgain.png").c_str(), false));
    ASSERT_TRUE(againCame) << "no order after 普通交易 was picked again; questions " << againShown << WindowsOf(pid)
                           << OrdersText(books);
    EXPECT_EQ(again.code, kNextOption) << "the typed contract; new orders:" << NewOrdersText(books, before);
    EXPECT_EQ(again.quantity, 5) << "the typed quantity; new orders:" << NewOrdersText(books, before);
    EXPECT_EQ(again.price, nq.lower) << "the typed price; new orders:" << NewOrdersText(books, before);
    EXPECT_EQ(again.tradeType, 1) << "a buy";
    EXPECT_NE(againShown.find(std::string("委托数量:5")), std::string::npos) << againShown;
    EXPECT_EQ(orderNumbers().size(), before.size() + 1) << "new orders:" << NewOrdersText(books, before);
    printf("smoke: 普通交易 picked again, order %s, questions %s\n", again.orderNo.c_str(), againShown.c_str());
  }

  // ---- 股票交易 for the stock part: 600000 and 100 typed as soon as the window is there (a price at the lower
  // limit too when the price is typed), 买入 clicked; a buy of 100 is in the stock part's books.
  const BookQuote sq = ReadBooks(books).quotes[kStock];
  ASSERT_GT(sq.lower, 0);
  HWND stockDesk = OpenFromTradeMenu(run, 40008, "股票交易");
  ASSERT_NE(stockDesk, nullptr) << "no 股票交易 from the trade menu" << WindowsOf(pid);
  const int kStockCode = 1045, kStockPrice = 1062, kStockQty = 1063, kStockBuy = 1065;  // the stock order box
  HWND scode = nullptr, sprice = nullptr, sqty = nullptr, sbuy = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] {
    scode = ChildById(stockDesk, kStockCode), sprice = ChildById(stockDesk, kStockPrice);
    sqty = ChildById(stockDesk, kStockQty), sbuy = ChildById(stockDesk, kStockBuy);
    return scode && sprice && sqty && sbuy;
  }, 10000)) << "the stock order box's fields are not all shown";
  // The code, Enter; the price when the box takes a typed one (it follows the market, 跟盘价格, with the price
  // greyed unless the window was set to a typed one), Enter; each Enter further until the quantity has the
  // focus (the box's price kind between); 100 over the default.
  ASSERT_TRUE(ReadyForKeys(run.client, stockDesk)) << "股票交易 is not the foreground window with the focus" << WindowsOf(pid);
  EXPECT_EQ(FocusNow(), scode) << "the focus is on " << FocusText() << ", not in 证券代码";
  ASSERT_TRUE(TypeAndEnter(run.client, kStock)) << "Enter in 证券代码 left the focus on " << FocusText();
  const bool typedPrice = FocusNow() == sprice;
  if (typedPrice) ASSERT_TRUE(TypeAndEnter(run.client, PriceText(sq.lower, 2))) << "Enter in the price left the focus on " << FocusText();
  for (int press = 0; press < 3 && FocusNow() != sqty; ++press) {
    const HWND at = FocusNow();
    ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return FocusNow() != at; }, kKeyTakenMs)) << "Enter stays on " << FocusText();
  }
  ASSERT_EQ(FocusNow(), sqty) << "Enter walked to " << FocusText() << ", not 委托数量";
  ASSERT_TRUE(Type("100"));
  EXPECT_TRUE(Shows(run.client, scode, kStock)) << "证券代码 shows \"" << TextOfWindow(scode) << "\"";
  EXPECT_TRUE(Shows(run.client, sqty, "100")) << "委托数量 shows \"" << TextOfWindow(sqty) << "\"";
  ASSERT_TRUE(BringToForeground(stockDesk, 5000));
  ASSERT_TRUE(ClickOn(sbuy));
  BookOrder stockOrder;
  std::string stockAsked;
  const bool stockCame = WaitForOrder(run, books, [&](const BookOrder& o) {
    return o.account == kStockPart && o.code == kStock && o.quantity == 100;
  }, &stockOrder, &stockAsked);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader2_StockDesk.png").c_str(), false));
  EXPECT_TRUE(stockCame) << "no buy of 100 " << kStock << " in the stock part's books; questions " << stockAsked
                         << WindowsOf(pid) << OrdersText(books);
  if (stockCame && typedPrice) EXPECT_EQ(stockOrder.price, sq.lower) << "at the typed price";
  printf("smoke: 股票交易 order %s, questions %s\n", stockOrder.orderNo.c_str(), stockAsked.c_str());

  // ---- 热键交易: typed at once the moment the window is there, into whatever has the focus (its active panel's
  // code): the contract, Enter (the code's last digit has taken the focus on to the price already, and the Enter
  // leaves it there, its last two digits selected), the price emptied (End, Shift+Home, Delete) and a price at the
  // lower limit typed whole, Enter, 3, Enter, which places the order
  // after its question; a buy open of 3 at that price is in the books.
  HWND keyDesk = OpenFromTradeMenu(run, 40005, "热键交易");
  ASSERT_NE(keyDesk, nullptr) << "no 热键交易 from the trade menu" << WindowsOf(pid);
  ASSERT_TRUE(ReadyForKeys(run.client, keyDesk)) << "热键交易 is not the foreground window with the focus" << WindowsOf(pid);
  ASSERT_TRUE(Type(std::string(kOption) + "\r"));
  ASSERT_TRUE(EmptyTheField());
  ASSERT_TRUE(Type(PriceText(q.lower) + "\r3\r"));
  BookOrder keyOrder;
  std::string keyAsked, keyShown;
  const bool keyCame = WaitForOrder(run, books, [&](const BookOrder& o) {
    return o.account == kOptionAccount && o.code == kOption && o.quantity == 3;
  }, &keyOrder, &keyAsked, 20000, false, &keyShown);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader3_OptionKeyDesk.png").c_str(), false));
  EXPECT_TRUE(keyCame) << "no order of 3 " << kOption << " in the books; the focus is on " << FocusText() << "; questions "
                       << keyShown << WindowsOf(pid) << OrdersText(books);
  if (keyCame) {
    EXPECT_EQ(keyOrder.tradeType, 1) << "a buy";
    EXPECT_EQ(keyOrder.price, q.lower) << "at the typed price";
  }
  printf("smoke: 热键交易 order %s, questions %s\n", keyOrder.orderNo.c_str(), keyShown.c_str());

  // ---- 热键交易 picked again from its menu after the order: a new order. The trader types the next contract at
  // once into whatever has the focus, Enter, a price, Enter, 6, Enter: the books get exactly that order, a buy of 6
  // of the next contract at the typed price, and nothing else (no quantity made of the code's digits, no order of
  // the previous contract).
  {
    const std::set<std::string> before = orderNumbers();
    ASSERT_EQ(OpenFromTradeMenu(run, 40005, "热键交易", true), keyDesk) << "热键交易 not picked again" << WindowsOf(pid);
    ASSERT_TRUE(ReadyForKeys(run.client, keyDesk)) << "热键交易 is not the foreground window with the focus" << WindowsOf(pid);
    ASSERT_TRUE(Type(std::string(kNextOption) + "\r"));
    ASSERT_TRUE(EmptyTheField());
    ASSERT_TRUE(Type(PriceText(nq.lower) + "\r6\r"));
    BookOrder again;
    std::string againAsked, againShown;
    const bool came = WaitForOrder(run, books, [&](const BookOrder& o) {
      return before.count(o.orderNo) == 0;
    }, &again, &againAsked, 20000, false, &againShown);
    EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader3b_OptionKeyDeskAgain.png").c_str(), false));
    ASSERT_TRUE(came) << "no order after 热键交易 was picked again; the focus is on " << FocusText() << "; questions "
                      << againShown << WindowsOf(pid) << OrdersText(books);
    EXPECT_EQ(again.code, kNextOption) << "the typed contract; new orders:" << NewOrdersText(books, before);
    EXPECT_EQ(again.quantity, 6) << "the typed quantity; new orders:" << NewOrdersText(books, before);
    EXPECT_EQ(again.price, nq.lower) << "the typed price; new orders:" << NewOrdersText(books, before);
    EXPECT_EQ(again.tradeType, 1) << "a buy";
    // Nothing else left meanwhile (a second question answered would have sent a second order).
    EXPECT_TRUE(WaitWhileRunning(run.client, [&] { return WindowOf(pid, "委托下单") == nullptr; }, 5000));
    EXPECT_EQ(orderNumbers().size(), before.size() + 1) << "new orders:" << NewOrdersText(books, before);
    printf("smoke: 热键交易 picked again, order %s, questions %s\n", again.orderNo.c_str(), againShown.c_str());
  }

  // ---- 股票热键 (its window says 股票热键交易) for the stock part, the trade windows before it closed: typed at once
  // into the active panel's code, 600000, Enter; Enter over the price the panel proposes, once shown; 200 over the quantity
  // Enter selected, Enter; its question answered; a buy of 200 is in the stock part's books.
  for (HWND h : {desk, stockDesk, keyDesk}) EXPECT_TRUE(CloseWindow(run.client, h));
  std::set<std::string> known = orderNumbers();
  HWND skd = OpenFromTradeMenu(run, 40012, "股票热键");
  ASSERT_NE(skd, nullptr) << "no 股票热键 from the trade menu" << WindowsOf(pid);
  ASSERT_TRUE(ReadyForKeys(run.client, skd)) << "股票热键 is not the foreground window with the focus" << WindowsOf(pid);
  const int kSkdCode = 9051, kSkdPrice = 9053, kSkdQty = 9054;  // the panel's fields
  ASSERT_EQ(::GetDlgCtrlID(FocusNow()), kSkdCode) << "the focus is on " << FocusText();
  ASSERT_TRUE(TypeAndEnter(run.client, kStock)) << "Enter in the code left the focus on " << FocusText();
  // The trader reads the price the panel puts from the code's quotes before he walks past it (an Enter over a
  // price still empty leaves it so, and the order is refused for its price).
  const HWND skdPrice = ChildById(skd, kSkdPrice);
  ASSERT_TRUE(skdPrice && WaitWhileRunning(run.client, [&] { return !TextOfWindow(skdPrice).empty(); }, 10000))
      << "the panel put no price from " << kStock << "'s quotes; the focus is on " << FocusText();
  for (int press = 0; press < 3 && ::GetDlgCtrlID(FocusNow()) != kSkdQty; ++press) {
    const HWND at = FocusNow();
    ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
    ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return FocusNow() != at; }, kKeyTakenMs)) << "Enter stays on " << FocusText();
  }
  const HWND skdQty = FocusNow();
  ASSERT_EQ(::GetDlgCtrlID(skdQty), kSkdQty) << "Enter walked to " << FocusText() << ", not the quantity";
  ASSERT_TRUE(Type("200"));
  EXPECT_TRUE(Shows(run.client, skdQty, "200")) << "the quantity shows \"" << TextOfWindow(skdQty) << "\"";
  ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
  BookOrder skdOrder;
  std::string skdAsked, skdShown;
  const bool skdCame = WaitForOrder(run, books, [&](const BookOrder& o) {
    return o.account == kStockPart && o.code == kStock && o.quantity == 200 && known.count(o.orderNo) == 0;
  }, &skdOrder, &skdAsked, 20000, false, &skdShown);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader7_StockKeyDesk.png").c_str(), false));
  EXPECT_TRUE(skdCame) << "no buy of 200 " << kStock << " in the stock part's books; the focus is on " << FocusText()
                       << "; questions " << skdShown << WindowsOf(pid) << OrdersText(books);
  if (skdCame) EXPECT_EQ(skdOrder.tradeType, 1) << "a buy";
  printf("smoke: 股票热键 order %s, questions %s\n", skdOrder.orderNo.c_str(), skdShown.c_str());
  EXPECT_TRUE(CloseWindow(run.client, skd));

  // ---- 高频交易 for the stock part: 600000 typed at once into its code; F1, the first start's buy key, sets the
  // direction and a price from the book once the pad has the code's quotes (pressed again until then); the
  // quantity clicked, its proposal taken away, 300 typed; Enter sends at once; a buy of 300 is in the books.
  known = orderNumbers();
  HWND pad = OpenFromTradeMenu(run, 40016, "高频交易");
  ASSERT_NE(pad, nullptr) << "no 高频交易 from the trade menu" << WindowsOf(pid);
  ASSERT_TRUE(ReadyForKeys(run.client, pad)) << "高频交易 is not the foreground window with the focus" << WindowsOf(pid);
  const int kPadCode = 10004, kPadPrice = 10011, kPadQty = 10012;  // the pad's fields
  ASSERT_EQ(::GetDlgCtrlID(FocusNow()), kPadCode) << "the focus is on " << FocusText();
  ASSERT_TRUE(Type(kStock));
  HWND padPrice = ChildById(pad, kPadPrice), padQty = ChildById(pad, kPadQty);
  ASSERT_TRUE(padPrice && padQty) << "the pad's price or quantity is not shown";
  bool priced = false;
  for (int press = 0; press < 10 && !priced; ++press) {
    ASSERT_TRUE(SendKeyChord(0, VK_F1));
    priced = WaitWhileRunning(run.client, [&] { return !TextOfWindow(padPrice).empty(); }, 2000);
  }
  ASSERT_TRUE(priced) << "F1 put no price in the pad" << WindowsOf(pid);
  ASSERT_TRUE(FocusByClick(run.client, padQty));
  for (int k = 0; k < 8; ++k) ASSERT_TRUE(SendKeyChord(0, VK_BACK) && SendKeyChord(0, VK_DELETE));
  ASSERT_TRUE(Type("300"));
  EXPECT_TRUE(Shows(run.client, padQty, "300")) << "the quantity shows \"" << TextOfWindow(padQty) << "\"";
  ASSERT_TRUE(SendKeyChord(0, VK_RETURN));
  BookOrder padOrder;
  std::string padAsked, padShown;
  const bool padCame = WaitForOrder(run, books, [&](const BookOrder& o) {
    return o.account == kStockPart && o.code == kStock && o.quantity == 300 && known.count(o.orderNo) == 0;
  }, &padOrder, &padAsked, 20000, false, &padShown);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader8_RapidOrderPad.png").c_str(), false));
  EXPECT_TRUE(padCame) << "no buy of 300 " << kStock << " in the stock part's books; the pad's price \""
                       << TextOfWindow(padPrice) << "\"; questions " << padShown << WindowsOf(pid) << OrdersText(books);
  if (padCame) EXPECT_EQ(padOrder.tradeType, 1) << "a buy";
  printf("smoke: 高频交易 order %s, questions %s\n", padOrder.orderNo.c_str(), padShown.c_str());
  EXPECT_TRUE(CloseWindow(run.client, pad));

  // ---- 锁定/解锁: 510050 typed at once into its code, Enter (the transferable quantity is asked and the focus goes
  // on to the quantity), 1000 typed, 锁定 clicked; its answer box answered; 1000 more shares of 510050 of the stock
  // part are locked for the option account at the peer.
  HWND lock = OpenFromTradeMenu(run, 40007, "锁定/解锁");
  ASSERT_NE(lock, nullptr) << "no 锁定/解锁 from the trade menu" << WindowsOf(pid);
  ASSERT_TRUE(ReadyForKeys(run.client, lock)) << "锁定/解锁 is not the foreground window with the focus" << WindowsOf(pid);
  const int kLockCode = 9002, kLockQty = 9005, kLockSend = 9009;  // the form's fields and its 锁定
  // The window takes the focus first and hands it on to its form's code.
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return ::GetDlgCtrlID(FocusNow()) == kLockCode; }, 5000))
      << "the focus is on " << FocusText();
  const std::pair<std::string, std::string> lockKey = {kOptionAccount, "510050"};
  const Books beforeLock = ReadBooks(books);
  const long long lockedBefore = beforeLock.locked.count(lockKey) ? beforeLock.locked.at(lockKey) : 0;
  ASSERT_TRUE(TypeAndEnter(run.client, "510050")) << "Enter in the code left the focus on " << FocusText();
  const HWND lockQty = FocusNow();
  ASSERT_EQ(::GetDlgCtrlID(lockQty), kLockQty) << "Enter walked to " << FocusText() << ", not the quantity";
  ASSERT_TRUE(Type("1000"));
  EXPECT_TRUE(Shows(run.client, lockQty, "1000")) << "the quantity shows \"" << TextOfWindow(lockQty) << "\"";
  HWND lockSend = ChildById(lock, kLockSend);
  ASSERT_NE(lockSend, nullptr) << "no 锁定 shown";
  ASSERT_TRUE(BringToForeground(lock, 5000));
  ASSERT_TRUE(ClickOn(lockSend));
  // The lock in the books and its answer's box seen and answered.
  std::string lockAsked, lockShown;
  bool locked = false;
  WaitForBooks(run, books, [&](const Books& b) {
    const auto at = b.locked.find(lockKey);
    locked = locked || (at != b.locked.end() && at->second == lockedBefore + 1000);
    return locked && lockAsked.find("[提示]") != std::string::npos;
  }, &lockAsked, 20000, false, &lockShown);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader9_CoverLock.png").c_str(), false));
  EXPECT_TRUE(locked) << "no 1000 more of 510050 locked at the peer; questions " << lockShown << WindowsOf(pid);
  EXPECT_NE(lockShown.find("锁定品种:510050,1000"), std::string::npos) << lockShown;
  printf("smoke: 锁定/解锁 questions %s\n", lockShown.c_str());
  EXPECT_TRUE(CloseWindow(run.client, lock));

  // ---- 行权: the account's long call 10000009, the only row of the window's position list, double-clicked (again
  // until the list has it and the form takes it), 2 typed into 行权数量 over what it held, 行权 clicked; its boxes
  // answered; an exercise of 2 of 10000009 is in the books.
  known = orderNumbers();
  HWND ex = OpenFromTradeMenu(run, 40006, "行权");
  ASSERT_NE(ex, nullptr) << "no 行权 from the trade menu" << WindowsOf(pid);
  ASSERT_TRUE(ReadyForKeys(run.client, ex)) << "行权 is not the foreground window with the focus" << WindowsOf(pid);
  const int kExContract = 1001, kExQty = 1004, kExSend = 1007, kExGrid = 32007;  // the form and the position list
  HWND exContract = nullptr, exQty = nullptr, exSend = nullptr, exGrid = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] {
    exContract = ChildById(ex, kExContract), exQty = ChildById(ex, kExQty);
    exSend = ChildById(ex, kExSend), exGrid = ChildById(ex, kExGrid);
    return exContract && exQty && exSend && exGrid;
  }, 10000)) << "the exercise form or its position list is not shown";
  RECT listRect;
  ::GetWindowRect(exGrid, &listRect);
  const POINT firstRow = {listRect.left + 40, listRect.top + 30};  // under the head row
  bool taken = false;
  for (int tries = 0; tries < 10 && !taken; ++tries) {
    ASSERT_TRUE(BringToForeground(ex, 5000));
    ASSERT_TRUE(SendClick(firstRow) && SendClick(firstRow));
    // A double click the list had a row for fills the form however slow the machine: clicked again meanwhile,
    // the second fill would come after the quantity is typed and take it back.
    taken = WaitWhileRunning(run.client, [&] { return TextOfWindow(exContract) == kOption; }, 10000);
  }
  ASSERT_TRUE(taken) << "the form shows \"" << TextOfWindow(exContract) << "\", not " << kOption << WindowsOf(pid);
  ASSERT_TRUE(FocusByClick(run.client, exQty));
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(SendKeyChord(0, VK_BACK) && SendKeyChord(0, VK_DELETE));
  ASSERT_TRUE(Type("2"));
  EXPECT_TRUE(Shows(run.client, exQty, "2")) << "行权数量 shows \"" << TextOfWindow(exQty) << "\"";
  ASSERT_TRUE(BringToForeground(ex, 5000));
  ASSERT_TRUE(ClickOn(exSend));
  // The exercise in the books (a box the program puts up meanwhile is answered), and the form emptied once sent.
  BookOrder exOrder;
  std::string exAsked, exShown;
  WaitForBooks(run, books, [&](const Books& b) {
    for (const BookOrder& o : b.orders)
      if (o.account == kOptionAccount && o.code == kOption && o.tradeType != 1 && o.tradeType != 2 &&
          known.count(o.orderNo) == 0)
        exOrder = o;
    return !exOrder.orderNo.empty();
  }, &exAsked, 20000, false, &exShown);
  EXPECT_TRUE(SaveScreenshot(::GetDesktopWindow(), SmokeShot("Trader10_Exercise.png").c_str(), false));
  EXPECT_FALSE(exOrder.orderNo.empty()) << "no exercise of " << kOption << " in the books; questions " << exShown
                                        << WindowsOf(pid) << OrdersText(books);
  EXPECT_EQ(exOrder.quantity, 2) << "the typed quantity";
  EXPECT_TRUE(WaitWhileRunning(run.client, [&] { return TextOfWindow(exContract) != kOption; }, 10000))
      << "the form still holds the sent contract";
  printf("smoke: 行权 order %s type %d, questions %s\n", exOrder.orderNo.c_str(), exOrder.tradeType, exShown.c_str());
  EXPECT_TRUE(CloseWindow(run.client, ex));

  ::PostMessageA(run.frame, WM_CLOSE, 0, 0);
  HWND exitDlg = nullptr;
  ASSERT_TRUE(WaitWhileRunning(run.client, [&] { return (exitDlg = WindowOf(pid, "退出确认")) != nullptr; }, 15000))
      << "no exit dialog" << WindowsOf(pid);
  run.client.WaitIdle(5000);
  ::PostMessageA(exitDlg, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(exitDlg, 1008)));
  EXPECT_TRUE(run.client.WaitEnd(30000)) << "the client did not end after the exit dialog";
  // Each order went once: the ladder's click made one order of its contract, for the whole run.
  int ladderOrders = 0;
  for (const BookOrder& o : ReadBooks(books).orders) ladderOrders += o.code == kLadderOption ? 1 : 0;
  EXPECT_EQ(ladderOrders, 1) << OrdersText(books);
  run.peer.Input("\n");
  EXPECT_TRUE(run.peer.WaitEnd(10000));
  run.client.End();
  run.peer.End();
  RemoveFolder(logs);
}

}  // namespace
