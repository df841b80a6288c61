// The lock and unlock window against the test peer, opened by its key through the hub: the peer's covered
// quantities listed, a lock and an unlock each moving the stock part's shares once with their texts, the
// peer's refusal shown, the form's own refusals sending nothing, the code field's query, no option account
// and a send the pipe refuses, Esc in every field; the message boxes are answered by the kit's hook and their texts kept; a
// screenshot after a lock for people.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrCoverLock.h"
#include "KrNumberEntryTest.h"
#include "KrPeerTrade.h"
#include "KrServiceKitTestHooks.h"
#include "KrSettingsWidgets.h"
#include "KrShellWidgets.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

const char kOption[] = "10000003";
const char kStockPart[] = "10000013";

using krservicetest::HiddenAccounts;

// The kit's message boxes and the window's tips, answered with OK and their texts kept; the ids of the last
// popup menu.
struct Boxes : krservicetest::ServiceBoxes {
  // The command ids of the last popup menu, in order.
  static std::vector<UINT>& MenuIds() {
    static std::vector<UINT> v;
    return v;
  }
  static BOOL Answer(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    if (r->nKind == AFX_MODAL_MENU && r->hMenu) {
      MenuIds().clear();
      for (int i = 0; i < ::GetMenuItemCount(r->hMenu); ++i) MenuIds().push_back(::GetMenuItemID(r->hMenu, i));
    }
    if (Take(r, result)) return TRUE;
    if (r->nKind == AFX_MODAL_DIALOG && r->pWnd) {
      if (CKR_Tip_Dlg* tip = dynamic_cast<CKR_Tip_Dlg*>(r->pWnd)) {
        Seen().push_back("TIP:" + std::string((LPCSTR)tip->m_strMessage));
        *result = IDOK;
        return TRUE;
      }
    }
    return Prev() ? Prev()(r, result) : FALSE;
  }
};

class CoverLockTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "CoverLock\n"; }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    Boxes::Seen().clear();
    Boxes::MenuIds().clear();
    Boxes::Prev() = AfxSetModalAnswerer(&Boxes::Answer);
  }
  void TearDown() override {
    AfxSetModalAnswerer(Boxes::Prev());
    HiddenAccounts::Restore();
    KrTradeWindowTest::TearDown();
  }
  CKRDialog_CallLockSwitch* Open() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {30, 30, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40007, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40007, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallLockSwitch*>(w);
  }
  static std::string Text(CWnd& w, int id) { return std::string((LPCSTR)TextOf(w.GetDlgItem(id)->m_hWnd)); }
  static void SetText(CWnd& w, int id, const char* t) { w.GetDlgItem(id)->SetWindowText(t); }
  static void Press(CWnd& w, int id) { ClickButton(w.GetDlgItem(id)->m_hWnd); }
  static bool WaitBox(const std::string& text, int n = 1) {
    return PumpUntil([&] { return Boxes::Count(text) >= n; }, 10000);
  }
  long long Locked(const char* code) {
    KR_PeerBooks b;
    if (!peer_.ReadBooks(kOption, &b)) return -1;
    for (const auto& l : b.locked)
      if (l.first == code) return l.second;
    return 0;
  }
  long long PartAvailable(const char* code) {
    KR_PeerBooks b;
    if (!peer_.ReadBooks(kStockPart, &b)) return -1;
    for (const auto& p : b.positions)
      if (p.code == code && p.side == '0') return p.available;
    return 0;
  }
  // Opens the window and waits for the list and the form's query of 510050 chosen from it.
  CKRDialog_CallLockSwitch* OpenOn510050() {
    CKRDialog_CallLockSwitch* dlg = Open();
    if (!dlg) return nullptr;
    CKRWnd_LockSwitch& pane = dlg->Pane();
    if (!PumpUntil([&] { return pane.List().GetListItems() > 0; }, 10000)) return nullptr;
    int row = -1;
    for (int i = 0; i < pane.List().GetListItems(); ++i)
      if (std::string((LPCSTR)pane.List().GetCellText(i, 0)) == "510050") row = i;
    if (row < 0) return nullptr;
    pane.SendMessage(WM_KRLIST_DBLCLK, row, 0);
    const std::string want = std::to_string(PartAvailable("510050"));
    if (!PumpUntil([&] { return Text(pane.Form(), KR_IDC_LOCK_AVAILABLE) == want; }, 10000)) return nullptr;
    return dlg;
  }
};

TEST_F(CoverLockTest, LockAndUnlockMoveTheSharesOnceEach) {
  CKRDialog_CallLockSwitch* dlg = OpenOn510050();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_LockSwitch& pane = dlg->Pane();
  CKRDialog_LockSwitch& form = pane.Form();
  EXPECT_EQ("锁定/解锁", std::string((LPCSTR)TextOf(dlg->m_hWnd)));
  EXPECT_EQ("510050", Text(form, KR_IDC_LOCK_CODE));
  EXPECT_EQ("50ETF", Text(form, KR_IDC_LOCK_NAME));
  const long long held = PartAvailable("510050");
  Press(form, KR_IDC_LOCK_ALL);
  EXPECT_EQ(std::to_string(held), Text(form, KR_IDC_LOCK_QUANTITY));

  const long before = peer_.CountOf(140203), queries = peer_.CountOf(140204);
  SetText(form, KR_IDC_LOCK_QUANTITY, "1000");
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_TRUE(PumpUntil([&] { return Boxes::Seen().size() == 1; }, 10000));
  EXPECT_EQ(0u, Boxes::Seen()[0].find("锁定品种:510050,1000, 委托已发送,合同号:CL")) << Boxes::Seen()[0];
  EXPECT_EQ(before + 1, peer_.CountOf(140203));
  EXPECT_EQ(1000, Locked("510050"));
  EXPECT_EQ(held - 1000, PartAvailable("510050"));
  EXPECT_EQ("1000", Text(form, KR_IDC_LOCK_QUANTITY)) << "the typed quantity stays";
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140204) > queries; }, 10000)) << "the query runs again";
  // The list follows: 510050 now shows its unlockable 1000.
  ASSERT_TRUE(PumpUntil([&] { return std::string((LPCSTR)pane.List().GetCellText(0, 3)) == "1000"; }, 10000));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("cover_lock_after_lock.png").c_str());

  Press(form, KR_IDC_LOCK_RADIO_UNLOCK);
  EXPECT_EQ("解锁", Text(form, KR_IDC_LOCK_SEND));
  EXPECT_EQ("可解锁数", Text(form, KR_IDC_LOCK_AVAILABLE_CAPTION));
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_LOCK_AVAILABLE) == "1000"; }, 10000));
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_TRUE(PumpUntil([&] { return Boxes::Seen().size() == 2; }, 10000));
  EXPECT_EQ(0u, Boxes::Seen()[1].find("解锁品种:510050, 1000, 委托已发送,合同号:CL")) << Boxes::Seen()[1];
  EXPECT_EQ(0, Locked("510050"));
  EXPECT_EQ(held, PartAvailable("510050"));
  EXPECT_EQ(before + 2, peer_.CountOf(140203));

  // More than can be unlocked: the peer's text, logged and shown; nothing moves.
  SetText(form, KR_IDC_LOCK_QUANTITY, "5");
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_TRUE(WaitBox("可划转数量不足"));
  EXPECT_EQ(held, PartAvailable("510050"));
  bool logged = false;
  for (const LogLine& l : LogLines()) logged |= l.module == 40007 && l.text.find("可划转数量不足") != std::string::npos;
  EXPECT_TRUE(logged);

  // The lines of the window, once each: the sends at level 7, the answers with the function number in the
  // level slot (the same texts the boxes showed), the refusal at level 7.
  struct Line {
    int level;
    std::string head, tail;
  } lines[] = {
      {7, "锁定数据已发送,", ",品种:510050,现货账号:10000013,1000,"},
      {140203, Boxes::Seen()[0], ""},
      {7, "解锁数据已发送,", ",品种:510050,现货账号:10000013,1000,"},
      {140203, Boxes::Seen()[1], ""},
      {7, "委托失败,合约编码:", ",可划转数量不足 "},
  };
  const std::vector<LogLine> logs = LogLines();
  for (const Line& want : lines) {
    int found = 0;
    for (const LogLine& l : logs)
      found += l.module == 40007 && l.level == want.level && l.text.compare(0, want.head.size(), want.head) == 0 &&
               l.text.size() >= want.head.size() + want.tail.size() &&
               l.text.compare(l.text.size() - want.tail.size(), want.tail.size(), want.tail) == 0 &&
               (!want.tail.empty() || l.text == want.head);
    EXPECT_EQ(1, found) << want.level << " " << want.head << "..." << want.tail;
  }
  int answers = 0;
  for (const LogLine& l : logs) answers += l.module == 40007 && l.level == 140203;
  EXPECT_EQ(2, answers) << "only the two answers carry the function number";
}

TEST_F(CoverLockTest, CodeFieldKeysQueryAndMoveToTheQuantity) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  CWnd* code = form.GetDlgItem(KR_IDC_LOCK_CODE);
  CWnd* quantity = form.GetDlgItem(KR_IDC_LOCK_QUANTITY);
  ASSERT_TRUE(code && quantity);
  const long typed = peer_.CountOf(140204);
  SetText(form, KR_IDC_LOCK_CODE, "510050");
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140204) == typed + 1 && Text(form, KR_IDC_LOCK_AVAILABLE) != "0"; },
                        10000));
  const std::string available = Text(form, KR_IDC_LOCK_AVAILABLE);
  SetText(form, KR_IDC_LOCK_QUANTITY, "100");
  const long locks = peer_.CountOf(140203);
  struct Case {
    UINT before;  // a key that must do nothing, posted first (0: none)
    UINT key;
    const char* name;
  } cases[] = {{0, VK_RETURN, "Enter"}, {0, VK_TAB, "Tab"}, {0, VK_DOWN, "Down"}, {VK_LEFT, VK_DOWN, "Left, Down"}};
  for (const Case& c : cases) {
    code->SetFocus();
    ASSERT_EQ(code->m_hWnd, ::GetFocus()) << c.name;
    form.SetDlgItemText(KR_IDC_LOCK_AVAILABLE, "0");
    const long queries = peer_.CountOf(140204);
    if (c.before) PostKey(code->m_hWnd, c.before);
    PostKey(code->m_hWnd, c.key);
    // One query, its answer shown, the focus on the quantity.
    EXPECT_TRUE(PumpUntil(
        [&] {
          return peer_.CountOf(140204) > queries && ::GetFocus() == quantity->m_hWnd &&
                 Text(form, KR_IDC_LOCK_AVAILABLE) == available;
        },
        10000))
        << c.name << ": queries " << peer_.CountOf(140204) << " (before " << queries << "), focus " << ::GetFocus()
        << " (quantity " << quantity->m_hWnd << ", code " << code->m_hWnd << ", active " << ::GetActiveWindow()
        << ", foreground " << ::GetForegroundWindow() << ", window " << dlg->m_hWnd << "), available '"
        << Text(form, KR_IDC_LOCK_AVAILABLE) << "' (want '" << available << "')";
    EXPECT_EQ(queries + 1, peer_.CountOf(140204)) << c.name;
    // The key went no further: Enter did not press the default button "锁定", the window is still up.
    EXPECT_EQ(locks, peer_.CountOf(140203)) << c.name;
    EXPECT_TRUE(Boxes::Seen().empty()) << c.name;
    EXPECT_TRUE(IsVisible(dlg->m_hWnd)) << c.name;
    EXPECT_EQ("510050", Text(form, KR_IDC_LOCK_CODE)) << c.name;
  }
}

// A code pasted into the form (Ctrl+V and Shift+Insert pressed for real, the context menu's paste) is taken whole or
// refused whole: "5100501" is never cut to "510050" and queried; a code copied from a sheet is taken as the code.
TEST_F(CoverLockTest, APastedCodeIsTakenWholeOrRefused) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  auto* code = dynamic_cast<CKRStockCodeEdit*>(CWnd::FromHandlePermanent(form.GetDlgItem(KR_IDC_LOCK_CODE)->m_hWnd));
  ASSERT_NE(nullptr, code);
  const struct {
    const char* pasted;
    const char* held;  // "" refused
  } cases[] = {{"5100501", ""}, {"51 0050", ""}, {"\t510050\r\n", "510050"}, {"510050", "510050"}};
  enum { kMenu = 2 };
  for (const auto& c : cases)
    for (int way : {(int)kKrEntryCtrlV, (int)kKrEntryShiftInsert, (int)kMenu}) {
      SCOPED_TRACE(std::string(c.pasted) + (way == kMenu ? " by the menu" : " by " + std::string(KrEntryWayName(way))));
      SetText(form, KR_IDC_LOCK_CODE, "");
      const int refusals = code->Refusals();
      const long queries = peer_.CountOf(140204);
      if (way == kMenu) {
        ASSERT_TRUE(PutOnClipboard(form.m_hWnd, c.pasted));
        code->SendMessage(EM_SETSEL, 0, -1);
        code->SendMessage(WM_PASTE);  // what the edit's context menu sends
      } else {
        ASSERT_TRUE(KrTradeWindowTest::PasteByKeys(code, c.pasted, way == kKrEntryCtrlV));
      }
      const bool refused = !*c.held;
      ASSERT_TRUE(PumpUntil([&] { return refused ? code->Refusals() > refusals : Text(form, KR_IDC_LOCK_CODE) == c.held; },
                            5000))
          << Text(form, KR_IDC_LOCK_CODE);
      EXPECT_EQ(c.held, Text(form, KR_IDC_LOCK_CODE));
      if (!refused) {
        EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140204) > queries; }, 10000)) << "the code is queried";
      }
    }
  EXPECT_TRUE(Boxes::Seen().empty());
}

TEST_F(CoverLockTest, ListMenuCopiesAndRefreshes) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_LockSwitch& pane = dlg->Pane();
  CKR_ListLockSwitch& list = pane.List();
  ASSERT_TRUE(PumpUntil([&] { return list.GetListItems() > 0 && !std::string((LPCSTR)list.GetCellText(0, 2)).empty(); },
                        10000));
  const int n = list.GetListItems();
  // Opening the window asked once.
  EXPECT_EQ(1, peer_.CountOf(140307));
  EXPECT_EQ(1, peer_.CountOf(140504));

  // "复制": the titles, then every row's shown texts, each followed by a tab, lines ended by CR LF.
  ClearCaught();
  AnswerMenu(KR_LIST_CMD_COPY);
  RightClick(list.m_hWnd, 40, 30);
  ASSERT_TRUE(PumpUntil([&] { return !ClipboardTexts().empty(); }, 5000));
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ(AFX_MODAL_MENU, ModalLog().back().kind);
  EXPECT_EQ("复制|刷新", ModalLog().back().text);
  EXPECT_EQ((std::vector<UINT>{32500, 32501}), Boxes::MenuIds());
  std::string want = "证券代码\t证券名称\t可锁定数\t可解锁数\t资金帐号\t\r\n";
  int row510050 = -1;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < 5; ++c) want += std::string((LPCSTR)list.GetCellText(r, c)) + "\t";
    want += "\r\n";
    if (std::string((LPCSTR)list.GetCellText(r, 0)) == "510050") row510050 = r;
  }
  EXPECT_EQ(want, ClipboardTexts().back());
  ASSERT_GE(row510050, 0);
  EXPECT_NE(std::string::npos,
            ClipboardTexts().back().find("\r\n510050\t50ETF\t" + std::to_string(PartAvailable("510050")) + "\t"))
      << ClipboardTexts().back();

  // "刷新": both queries again, and the list follows the peer's books.
  const long covered = peer_.CountOf(140307), unlockable = peer_.CountOf(140504);
  AnswerMenu(KR_LOCK_CMD_REFRESH);
  RightClick(list.m_hWnd, 40, 30);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140307) == covered + 1 && peer_.CountOf(140504) == unlockable + 1; },
                        10000));
  EXPECT_EQ(n, list.GetListItems());
  EXPECT_TRUE(Boxes::Seen().empty());
}

TEST_F(CoverLockTest, RefusedInputSendsNothing) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  // First, with no other query of the form under way (the list's has been answered; before it, on a busy
  // machine, the form may know no name for the code yet): five characters clear the name and send nothing; the
  // sixth queries.
  ASSERT_TRUE(PumpUntil([&] { return dlg->Pane().List().GetListItems() > 0; }, 10000));
  SetText(form, KR_IDC_LOCK_CODE, "510050");
  // The name at once, then the query's answer (the peer has counted it by then).
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_LOCK_NAME) == "50ETF" && Text(form, KR_IDC_LOCK_AVAILABLE) != "0"; },
                        10000));
  const int queries = KR_PeerTradeRequestCount(140204);
  SetText(form, KR_IDC_LOCK_CODE, "51005");
  EXPECT_EQ("", Text(form, KR_IDC_LOCK_NAME));
  SetText(form, KR_IDC_LOCK_CODE, "510050");
  // The form's queries go over one link in the order sent: the first logged after the five characters is the
  // sixth's (a query of the five would come before it), and it is the only one.
  ASSERT_TRUE(KR_PeerWaitTradeRequests(140204, queries + 1, 10000));
  CKROptionReqFun0204 query{};
  ASSERT_EQ(int(sizeof query),
            KR_PeerGetTradeRequest(140204, queries, nullptr, reinterpret_cast<char*>(&query), sizeof query));
  EXPECT_EQ("510050", krcover::Text(query.szSecCode, sizeof query.szSecCode));
  EXPECT_EQ(queries + 1, KR_PeerTradeRequestCount(140204));

  struct Case {
    const char* code;
    const char* qty;
    const char* message;
  } cases[] = {
      {"", "100", "委托品种不能为空！"},
      {"510050", "100000000", "委托数量不能超过99999999"},
      {"510050", "000000001", "委托数量不能超过99999999"},
      {"510050", "abc", krcover::kNotWholeText},
      {"510050", "-5", krcover::kNotWholeText},
      // Never read as another number: these were once locked as 1 share.
      {"510050", "1.5", krcover::kNotWholeText},
      {"510050", "1,000", krcover::kNotWholeText},
      {"510050", "", "委托数量不能为0！"},
  };
  const long before = peer_.CountOf(140203);
  for (const Case& c : cases) {
    Boxes::Seen().clear();
    SetText(form, KR_IDC_LOCK_CODE, c.code);
    SetText(form, KR_IDC_LOCK_QUANTITY, c.qty);
    Press(form, KR_IDC_LOCK_SEND);
    ASSERT_EQ(1u, Boxes::Seen().size()) << c.qty;
    EXPECT_EQ(c.message, Boxes::Seen()[0]) << c.qty;
  }
  EXPECT_EQ(before, peer_.CountOf(140203));
}

// The quantity field takes a paste (Ctrl+V, Shift+Insert) or typed keys whole or not at all; the lock sends
// exactly the whole number the field then holds, and a field left empty, or holding a typed "1.5" (its point kept:
// it once became "15" and locked 15 shares), is refused with nothing sent.
TEST_F(CoverLockTest, PastedAndTypedQuantitiesLockExactlyWhatTheFieldHolds) {
  CKRDialog_CallLockSwitch* dlg = OpenOn510050();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  struct Case {
    const char* entry;
    int how;            // KrEntryWay
    const char* field;  // what the field holds afterwards
    long long locked;   // shares locked at the peer; 0: nothing sent, the box says why (no whole number, or none)
  } cases[] = {
      {"0.23456", kKrEntryCtrlV, "", 0},      {"1.5", kKrEntryShiftInsert, "", 0}, {"1,000", kKrEntryCtrlV, "", 0},
      {"-1", kKrEntryTyped, "1", 1},          {"123456789", kKrEntryShiftInsert, "", 0},  // over the 8 characters
      {"1.5", kKrEntryTyped, "1.5", 0},       {"20", kKrEntryCtrlV, "20", 20},    {"300", kKrEntryShiftInsert, "300", 300},
  };
  long long locked = Locked("510050");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + KrEntryWayName(c.how));
    ASSERT_TRUE(KrEnterNumber(form.GetDlgItem(KR_IDC_LOCK_QUANTITY), c.entry, c.how, c.field))
        << "field '" << Text(form, KR_IDC_LOCK_QUANTITY) << "'";
    Boxes::Seen().clear();
    const long sent = peer_.CountOf(140203);
    Press(form, KR_IDC_LOCK_SEND);
    ASSERT_TRUE(PumpUntil([&] { return !Boxes::Seen().empty(); }, 10000));
    if (c.locked == 0) {
      EXPECT_EQ(*c.field ? krcover::kNotWholeText : "委托数量不能为0！", Boxes::Seen()[0]);
      ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any lock";
      EXPECT_EQ(sent, peer_.CountOf(140203));
      continue;
    }
    EXPECT_EQ(0u, Boxes::Seen()[0].find("锁定品种:510050," + std::to_string(c.locked) + ", 委托已发送"))
        << Boxes::Seen()[0];
    EXPECT_EQ(sent + 1, peer_.CountOf(140203));
    locked += c.locked;
    EXPECT_EQ(locked, Locked("510050"));
  }
}

// The trade link lost and kept down, then a new server and a new login, as the login dialog makes them: the form
// and the list look their server up again; a lock reaches the peer on the new login and the list follows it.
TEST_F(CoverLockTest, AfterANewLoginOnANewServerALockGoesAndTheListFollows) {
  CKRDialog_CallLockSwitch* dlg = OpenOn510050();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_LockSwitch& pane = dlg->Pane();
  CKRDialog_LockSwitch& form = pane.Form();
  ASSERT_EQ(id_, form.OptionServer());
  ASSERT_TRUE(LoseTheLinkAndLogInOnANewServer());

  const long locks = peer_.CountOf(140203), lists = peer_.CountOf(140504);
  SetText(form, KR_IDC_LOCK_QUANTITY, "1000");
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_TRUE(PumpUntil([&] { return !Boxes::Seen().empty(); }, 10000));
  EXPECT_EQ(0u, Boxes::Seen()[0].find("锁定品种:510050,1000, 委托已发送")) << Boxes::Seen()[0];
  EXPECT_EQ(locks + 1, peer_.CountOf(140203));
  EXPECT_EQ(1000, Locked("510050"));
  EXPECT_EQ(id_, form.OptionServer());
  // The answer refreshes the list from the new server: 510050 shows its unlockable 1000.
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140504) > lists; }, 10000)) << "the list asked on the new login";
  EXPECT_TRUE(PumpUntil([&] { return std::string((LPCSTR)pane.List().GetCellText(0, 3)) == "1000"; }, 10000))
      << "shows " << (LPCSTR)pane.List().GetCellText(0, 3);
}

// Both market servers ended and new ones made (a switch of site or a new login): the form looks them up again. A
// code the list does not hold takes its name from the new stock server's code list, and a lock carries the
// contract number of the new option server's basic information.
TEST_F(CoverLockTest, AfterNewMarketServersTheNameAndTheContractComeFromThem) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  ASSERT_TRUE(PumpUntil([&] { return dlg->Pane().List().GetListItems() > 0; }, 10000));
  SetText(form, KR_IDC_LOCK_CODE, "600000");
  ASSERT_EQ("浦发银行", Text(form, KR_IDC_LOCK_NAME)) << "the name from the stock server at start";

  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_OPTION));
  ASSERT_TRUE(ReplaceMarketServer(KRRADORIVU_STOCK));
  SetText(form, KR_IDC_LOCK_CODE, "600036");
  EXPECT_EQ("招商银行", Text(form, KR_IDC_LOCK_NAME)) << "the name from the new stock server";

  std::string contract;  // the first option of 510050 in the new server's basic information
  for (const KRMD_struOptionBasicInfo& b : OptionBasics())
    if (contract.empty() && krcover::Text(b.szUnderlyingCode, sizeof b.szUnderlyingCode) == "510050")
      contract = krcover::Text(b.szOptionCode, sizeof b.szOptionCode);
  ASSERT_FALSE(contract.empty());
  SetText(form, KR_IDC_LOCK_CODE, "510050");
  SetText(form, KR_IDC_LOCK_QUANTITY, "100");
  const int sent = KR_PeerTradeRequestCount(140203);
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_TRUE(KR_PeerWaitTradeRequests(140203, sent + 1, 10000));
  CKROptionReqFun0203 row{};
  ASSERT_EQ(int(sizeof row), KR_PeerGetTradeRequest(140203, sent, nullptr, reinterpret_cast<char*>(&row), sizeof row));
  EXPECT_EQ(contract, krcover::Text(row.szContractCode, sizeof row.szContractCode));
  ASSERT_TRUE(PumpUntil([&] { return !Boxes::Seen().empty(); }, 10000)) << "the lock's answer";
  EXPECT_EQ(0u, Boxes::Seen()[0].find("锁定品种:510050,100, 委托已发送")) << Boxes::Seen()[0];
}

// A lock the server refuses without a text is said to the trader all the same (it was only logged), and nothing
// is locked.
TEST_F(CoverLockTest, ALockRefusedWithoutATextIsSaid) {
  CKRDialog_CallLockSwitch* dlg = OpenOn510050();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  const long long locked = Locked("510050");
  peer_.FailNext(140203, -3, "");
  SetText(form, KR_IDC_LOCK_QUANTITY, "100");
  Boxes::Seen().clear();
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_TRUE(PumpUntil([&] { return !Boxes::Seen().empty(); }, 10000)) << "the refusal is shown";
  EXPECT_EQ("锁定委托失败", Boxes::Seen()[0]);
  EXPECT_EQ(locked, Locked("510050"));
}

TEST_F(CoverLockTest, NoOptionAccountAndARefusedSend) {
  ASSERT_EQ(0, KR_Init());
  HiddenAccounts::Hide(krservice::kOptionTradeType);
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  SetText(form, KR_IDC_LOCK_CODE, "510050");
  SetText(form, KR_IDC_LOCK_QUANTITY, "100");
  Press(form, KR_IDC_LOCK_SEND);
  EXPECT_EQ(1, Boxes::Count("无法获取到对应的期权账号信息！"));
  EXPECT_EQ(0, peer_.CountOf(140203));
  EXPECT_EQ(0, peer_.CountOf(140307));

  // The account is back, but the peer is gone: the send is refused and the line says so.
  HiddenAccounts::Restore();
  peer_.Stop();
  ASSERT_TRUE(PumpUntil(
      [&] {
        int state = -1;
        return KR_ZIVeravGetServerState(id_, state) != 1;
      },
      10000));
  Boxes::Seen().clear();
  Press(form, KR_IDC_LOCK_SEND);
  ASSERT_EQ(1u, Boxes::Seen().size());
  EXPECT_EQ(0u, Boxes::Seen()[0].find("锁定请求发送失败,")) << Boxes::Seen()[0];
}

// Keys typed as a hand types them (gaps of 20 to 60 ms, the window's messages handled between them), from the
// moment the hub has shown the window: the code, Enter to the quantity, the quantity; then 锁定 pressed. The peer
// locks what was typed.
TEST_F(CoverLockTest, KeysTypedTheMomentItOpensLockAtThePeer) {
  ASSERT_EQ(0, KR_Init());
  const long queries = peer_.CountOf(140204);
  ASSERT_EQ(0, KR_ActivaWnd(0, 40000, 40007, {30, 30, 0, 0}));
  // Shown, the window already holds the keys in its code: none typed now goes to the pane or the form around it.
  EXPECT_EQ(KR_IDC_LOCK_CODE, ::GetDlgCtrlID(::GetFocus())) << "the focus on id " << ::GetDlgCtrlID(::GetFocus());
  static const DWORD gaps[] = {20, 45, 30, 60, 25, 50, 35};
  int k = 0;
  for (char c : std::string("510050\r100")) {
    ASSERT_TRUE(SendKeyChord(0, c == '\r' ? VK_RETURN : static_cast<UINT>(c)));
    PumpFor(gaps[k++ % 7]);
  }
  CObject* w = nullptr;
  ASSERT_EQ(0, KR_GetWnd(0, 40000, 40007, w));
  auto* dlg = dynamic_cast<CKRDialog_CallLockSwitch*>(w);
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  EXPECT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_LOCK_QUANTITY) == "100"; }, 5000))
      << "code \"" << Text(form, KR_IDC_LOCK_CODE) << "\", quantity \"" << Text(form, KR_IDC_LOCK_QUANTITY)
      << "\", the focus on id " << ::GetDlgCtrlID(::GetFocus());
  EXPECT_EQ("510050", Text(form, KR_IDC_LOCK_CODE));
  ASSERT_TRUE(PumpUntil([&] { return peer_.CountOf(140204) > queries && Text(form, KR_IDC_LOCK_AVAILABLE) != "0"; }, 10000))
      << "the code's query";
  Press(form, KR_IDC_LOCK_SEND);
  EXPECT_TRUE(PumpUntil([&] { return Locked("510050") == 100; }, 10000)) << "locked at the peer: " << Locked("510050");

  // Shift+Tab from the code walks back to the kind of transfer, not on to the quantity as Tab does.
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  form.GetDlgItem(KR_IDC_LOCK_CODE)->SetFocus();
  ASSERT_TRUE(SendKeyChordTaken(MOD_SHIFT, VK_TAB));
  const int back = ::GetDlgCtrlID(::GetFocus());
  EXPECT_TRUE(back == KR_IDC_LOCK_RADIO_LOCK || back == KR_IDC_LOCK_RADIO_UNLOCK) << "Shift+Tab went to id " << back;
}

// Esc typed in each field of the window, the list's too: the form and its fields stay (a panel inside its window
// never ends), the window stays; then a lock typed by hand from the code leaves exactly as typed.
TEST_F(CoverLockTest, EscInEachFieldKeepsTheFormAndALockTypedAfterLeavesExactly) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRWnd_LockSwitch& pane = dlg->Pane();
  CKRDialog_LockSwitch& form = pane.Form();
  ASSERT_TRUE(PumpUntil([&] { return pane.List().GetListItems() > 0; }, 10000));
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  // 解锁 before 锁定: the kind ends as the lock it was.
  static const int fields[] = {KR_IDC_LOCK_RADIO_UNLOCK, KR_IDC_LOCK_RADIO_LOCK, KR_IDC_LOCK_CODE,
                               KR_IDC_LOCK_NAME,         KR_IDC_LOCK_AVAILABLE,  KR_IDC_LOCK_ALL,
                               KR_IDC_LOCK_QUANTITY,     KR_IDC_LOCK_SEND,       0};
  for (int id : fields) {
    CWnd* field = id ? form.GetDlgItem(id) : &pane.List();
    ASSERT_NE(nullptr, field) << id;
    field->SetFocus();
    ASSERT_EQ(field->m_hWnd, ::GetFocus()) << "field " << id;
    ASSERT_TRUE(SendKeyChordTaken(0, VK_ESCAPE)) << "field " << id;
    ASSERT_TRUE(::IsWindowVisible(dlg->m_hWnd)) << "Esc in field " << id << " closed the window";
    ASSERT_TRUE(::IsWindow(form.m_hWnd) && ::IsWindowVisible(form.m_hWnd)) << "Esc in field " << id << " ended the form";
    ASSERT_TRUE(::IsWindowVisible(field->m_hWnd)) << "Esc in field " << id << " took the field away";
  }
  ASSERT_EQ(krcover::kModeLock, form.Mode());
  const long before = peer_.CountOf(140203);
  const long long locked = Locked("510050");
  form.GetDlgItem(KR_IDC_LOCK_CODE)->SetFocus();
  ASSERT_TRUE(TypeByHand("510050\r300\r"));
  ASSERT_TRUE(PumpUntil([&] { return Locked("510050") != locked; }, 10000))
      << "no lock at the peer; code \"" << Text(form, KR_IDC_LOCK_CODE) << "\", quantity \""
      << Text(form, KR_IDC_LOCK_QUANTITY) << "\"";
  EXPECT_EQ(locked + 300, Locked("510050"));
  ASSERT_EQ(before + 1, peer_.CountOf(140203)) << "locks sent";
  const std::vector<CKROptionReqFun0203> rows = LoggedRows<CKROptionReqFun0203>(140203, static_cast<int>(before));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(300, rows[0].llQuantity);
}

// The answers' boxes shown for real (the kit's modal answerer lets them show) and answered by the trader's Enter
// once his hand is done: the keys he types while an answer comes go where he types them.
struct RealAnswerBoxes {
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> v;
    return v;
  }
  static KrWindowTest::HandAside*& Hand() {
    static KrWindowTest::HandAside* h = nullptr;
    return h;
  }
  static AFX_MODAL_ANSWERER& Prev() {
    static AFX_MODAL_ANSWERER p = nullptr;
    return p;
  }
  static BOOL Answer(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    if (r->nKind == AFX_MODAL_DIALOG && r->nType == KR_IDD_SERVICE_MESSAGE && r->pWnd) {
      Texts().push_back((LPCSTR) static_cast<CKRDialog_MessageBox*>(r->pWnd)->m_strText);
      return FALSE;
    }
    return Prev() ? Prev()(r, result) : FALSE;
  }
  static void Shown(CWnd* box) { ::SetTimer(box->m_hWnd, 0x4B52, 20, &Read); }
  // The trader reads the box once his hand is free, and answers it with Enter.
  static void CALLBACK Read(HWND box, UINT, UINT_PTR id, DWORD) {
    KrWindowTest::HandAside* hand = Hand();
    if (hand && !hand->Taken() && !hand->Failed()) return;
    ::KillTimer(box, id);
    if (::GetForegroundWindow() != box || !KrWindowTest::SendKeyChord(0, VK_RETURN))
      ::PostMessageA(box, WM_COMMAND, KR_IDC_SERVICE_MESSAGE_OK, 0);
  }
};

// Two locks typed by hand at once, each ended by Enter: 510050 Enter 10 Enter 510050 Enter 20 Enter. The first
// lock's answer comes while the second is typed: its 提示 waits until the hand pauses, and neither the code nor an
// Enter of the second lock goes into it; the second lock starts at the code with the first one's text selected. The
// peer gets locks of exactly 10 and 20, and both answers are said.
TEST_F(CoverLockTest, TwoLocksTypedAtOnceLeaveExactlyAsTyped) {
  CKRDialog_CallLockSwitch* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  ASSERT_TRUE(PumpUntil([&] { return dlg->Pane().List().GetListItems() > 0; }, 10000));
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CWnd* code = form.GetDlgItem(KR_IDC_LOCK_CODE);
  code->SetFocus();
  ASSERT_EQ(code->m_hWnd, ::GetFocus());
  RealAnswerBoxes::Texts().clear();
  RealAnswerBoxes::Prev() = AfxSetModalAnswerer(&RealAnswerBoxes::Answer);
  OnModalShown(&RealAnswerBoxes::Shown);
  const long before = peer_.CountOf(140203);
  const long long locked = Locked("510050");
  {
    HandAside hand("510050\r10\r510050\r20\r");
    RealAnswerBoxes::Hand() = &hand;
    EXPECT_TRUE(PumpUntil([&] { return hand.Taken() || hand.Failed(); }, 20000));
    EXPECT_FALSE(hand.Failed());
    // Both answers said, each box answered.
    EXPECT_TRUE(PumpUntil([&] { return RealAnswerBoxes::Texts().size() >= 2 && !ShownBox("提示"); }, 20000))
        << RealAnswerBoxes::Texts().size() << " answers said";
    RealAnswerBoxes::Hand() = nullptr;
  }
  AfxSetModalAnswerer(RealAnswerBoxes::Prev());
  OnModalShown(nullptr);
  ASSERT_EQ(before + 2, peer_.CountOf(140203)) << "locks sent";
  std::vector<long long> quantities;
  for (long i = before; i < peer_.CountOf(140203); ++i)
    for (const CKROptionReqFun0203& row : LoggedRows<CKROptionReqFun0203>(140203, static_cast<int>(i)))
      quantities.push_back(row.llQuantity);
  EXPECT_EQ((std::vector<long long>{10, 20}), quantities);
  EXPECT_EQ(locked + 30, Locked("510050"));
  for (const std::string& t : RealAnswerBoxes::Texts()) EXPECT_NE(std::string::npos, t.find("委托已发送")) << t;
}

// A lock sent, its answer held by the link; the trader turns to another window and types an order there while the
// answer comes. The lock's 提示 waits (the lock window's caption says an answer waits), no key leaves the window he
// types in, and no Enter sends the lock again; he picks the lock window, the 提示 shows over it and takes his Enter.
TEST_F(CoverLockTest, ALateAnswersBoxWaitsForTheLockWindow) {
  CKRDialog_CallLockSwitch* dlg = OpenOn510050();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_LockSwitch& form = dlg->Pane().Form();
  ASSERT_TRUE(BringToForeground(dlg->m_hWnd));
  CWnd* quantity = form.GetDlgItem(KR_IDC_LOCK_QUANTITY);
  quantity->SetFocus();
  const long before = peer_.CountOf(140203);
  peer_.Hold(140203);
  ASSERT_TRUE(TypeByHand("100\r"));
  ASSERT_TRUE(peer_.WaitCount(140203, before + 1, 10000)) << "the lock sent";

  // The window the trader turns to, one field taking what he types (its Enter does nothing).
  CWnd other, code;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "股票交易",
                             WS_POPUP | WS_CAPTION | WS_VISIBLE, 500, 300, 300, 140, nullptr, nullptr));
  ASSERT_TRUE(code.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 140, 24,
                            other.m_hWnd, (HMENU)101));
  ASSERT_TRUE(BringToForeground(other.m_hWnd));
  code.SetFocus();
  RealAnswerBoxes::Texts().clear();
  RealAnswerBoxes::Prev() = AfxSetModalAnswerer(&RealAnswerBoxes::Answer);
  OnModalShown(&RealAnswerBoxes::Shown);
  std::unique_ptr<HandAside> hand(new HandAside("600000\r300\r"));
  RealAnswerBoxes::Hand() = hand.get();
  bool saidEarly = true, marked = false;
  std::string typed, lockQuantity;
  TimedSteps steps;
  steps.Add("the trader's first key taken", [&] { return !TextOf(code.m_hWnd).IsEmpty(); },
            [&] { EXPECT_EQ(1, peer_.Release(140203)); });
  steps.Add("the keys taken", [&] { return hand->Taken() || hand->Failed(); },
            [&] {
              saidEarly = !RealAnswerBoxes::Texts().empty();
              marked = AfxBoxWaitsFor(dlg->m_hWnd) != FALSE;
              typed = std::string((LPCSTR)TextOf(code.m_hWnd));
              lockQuantity = Text(form, KR_IDC_LOCK_QUANTITY);
              // The trader picks the lock window.
              ::SetForegroundWindow(dlg->m_hWnd);
              ::SetActiveWindow(dlg->m_hWnd);
            });
  steps.Add("the answer said and answered", [&] { return !RealAnswerBoxes::Texts().empty() && !ShownBox("提示"); },
            [] {});
  steps.WhenMissed([&] {
    ::SetActiveWindow(dlg->m_hWnd);
    return !AnswerShownBox("提示") && !AfxBoxWaitsFor(dlg->m_hWnd);
  });
  steps.Start();
  EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 40000));
  EXPECT_EQ("", steps.Missed());
  RealAnswerBoxes::Hand() = nullptr;
  hand.reset();
  AfxSetModalAnswerer(RealAnswerBoxes::Prev());
  OnModalShown(nullptr);
  EXPECT_FALSE(saidEarly) << "the 提示 showed while the trader typed in another window";
  EXPECT_TRUE(marked) << "the lock window shows no answer waits";
  EXPECT_EQ("600000300", typed) << "the keys typed in 股票交易";
  EXPECT_EQ("100", lockQuantity) << "no key reached the lock";
  ASSERT_EQ(1u, RealAnswerBoxes::Texts().size());
  EXPECT_EQ(0u, RealAnswerBoxes::Texts()[0].find("锁定品种:510050,100, 委托已发送")) << RealAnswerBoxes::Texts()[0];
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind any lock sent again";
  EXPECT_EQ(before + 1, peer_.CountOf(140203)) << "the lock was sent once";
  EXPECT_EQ("锁定/解锁", std::string((LPCSTR)TextOf(dlg->m_hWnd))) << "the mark gone with the box";
  other.DestroyWindow();
}

}  // namespace
