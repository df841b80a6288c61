// The bank transfer window against the test peer, opened by its key through the hub: the linked banks and
// the password fields their permissions ask for, transfers both ways with the bank's message, refusals by the
// peer and by the form, the bank balance query, the withdrawable amount, the history page with its date checks
// and pacing, no option account, a send the pipe refuses, and no password left anywhere after the sends (edits,
// the send's own buffers, log lines and files, files the run wrote, the peer's request log). The kit's boxes are
// answered by its hook and their texts kept; standard boxes by the modal script. Screenshots of both pages.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrBankLinkDesk.h"
#include "KrPeerTrade.h"
#include "KrServiceKitTestHooks.h"
#include "KrNumberEntryTest.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"
#include "LogSink.h"
#include "ToolBox.h"

namespace {

using Boxes = krservicetest::ServiceBoxes;
using krservicetest::HiddenAccounts;

const char kAccount[] = "10000003";
const char kNoAccount[] = "没有登录期权账号，无法进行操作！";
// Passwords no other text of the run holds by chance.
const char kBankPassword[] = "Kx93qBankPw";
const char kFundPassword[] = "Fq52zFundPw";
const char kSecondBankPassword[] = "Jm81vSecond";
const char kWrongPassword[] = "Wr7yWrongPw";

// The monotonic clock the pacing reads, moved on by the tests.
std::atomic<ULONGLONG> g_tickShift{0};
ULONGLONG ShiftedTick() { return ::GetTickCount64() + g_tickShift.load(); }

// What the form's wipe probe saw: each send's secret block, all zeros or not.
struct Probe {
  static std::vector<bool>& Zeroed() {
    static std::vector<bool> v;
    return v;
  }
  static void See(const void* block, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(block);
    bool zero = size > 0;
    for (size_t i = 0; i < size; ++i) zero &= p[i] == 0;
    Zeroed().push_back(zero);
  }
};

class BankLinkDeskTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "BankLinkDesk\n"; }

  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.banks[0].bankPassword, sizeof cfg.banks[0].bankPassword, "%s", kBankPassword);
    std::snprintf(cfg.fundPassword, sizeof cfg.fundPassword, "%s", kFundPassword);
    KR_PeerBankConfig& b = cfg.banks[1];
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.account, sizeof b.account, "%s", kAccount);
    std::snprintf(b.bankCode, sizeof b.bankCode, "9002");
    std::snprintf(b.bankName, sizeof b.bankName, "第二银行");
    std::snprintf(b.bankAccount, sizeof b.bankAccount, "6222000000009002");
    b.currency = '0';
    b.bankType = 2;
    b.initSide = 1;
    b.balance = 8000.0;
    std::snprintf(b.bankPassword, sizeof b.bankPassword, "%s", kSecondBankPassword);
    b.flags[0] = b.flags[1] = 0x03;
    b.flags[2] = 0x01;
    cfg.bankCount = 2;
  }

  void SetUp() override {
    started_ = ::GetTickCount64();
    ::GetSystemTimeAsFileTime(&startFile_);
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    Boxes::Seen().clear();
    Boxes::Prev() = AfxSetModalAnswerer(&Boxes::Answer);
    Probe::Zeroed().clear();
    KR_BankLinkSetWipeProbe(&Probe::See);
    g_tickShift = 0;
    prevTick_ = KRComBaseTool_SetTickHook(&ShiftedTick);
  }
  void TearDown() override {
    KRComBaseTool_SetTickHook(prevTick_);
    KR_BankLinkSetWipeProbe(nullptr);
    AfxSetModalAnswerer(Boxes::Prev());
    HiddenAccounts::Restore();
    KrTradeWindowTest::TearDown();
  }

  CKRDialog_CallExercise* Open() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {40, 40, 0, 0};
    if (KR_ActivaWnd(0, 50000, 50006, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 50000, 50006, w) != 0) return nullptr;
    return dynamic_cast<CKRDialog_CallExercise*>(w);
  }
  // The window with both banks listed and the first bank's permissions applied.
  CKRDialog_CallExercise* OpenWithBanks() {
    CKRDialog_CallExercise* dlg = Open();
    if (!dlg) return nullptr;
    CKRDialog_Exercise& form = dlg->Form();
    if (!PumpUntil([&] { return Combo(form, KR_IDC_BANK_BANKS).GetCount() == 2 && peer_.CountOf(140401) >= 1; },
                   10000))
      return nullptr;
    // Bank 9001, bank to broker: the bank password only.
    if (!PumpUntil([&] { return !Enabled(form, KR_IDC_BANK_FUNDPWD) && Enabled(form, KR_IDC_BANK_BANKPWD); }, 10000))
      return nullptr;
    return dlg;
  }

  static CComboBox& Combo(CWnd& form, int id) { return *static_cast<CComboBox*>(form.GetDlgItem(id)); }
  static std::string Text(CWnd& w, int id) { return std::string((LPCSTR)TextOf(w.GetDlgItem(id)->m_hWnd)); }
  static bool Enabled(CWnd& w, int id) { return ::IsWindowEnabled(w.GetDlgItem(id)->m_hWnd) != FALSE; }
  static void SetText(CWnd& w, int id, const char* text) { w.GetDlgItem(id)->SetWindowText(text); }
  static void Press(CWnd& w, int id) { ClickButton(w.GetDlgItem(id)->m_hWnd); }
  // Types a text into an edit key by key, as a user does (the edit can undo it afterwards).
  static void Type(CWnd& w, int id, const char* text) {
    HWND h = w.GetDlgItem(id)->m_hWnd;
    ::SetWindowTextA(h, "");
    for (const char* p = text; *p; ++p) ::SendMessageA(h, WM_CHAR, (WPARAM)(unsigned char)*p, 1);
  }
  static void Pick(CWnd& form, int id, int item) {
    CComboBox& c = Combo(form, id);
    c.SetCurSel(item);
    form.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)c.m_hWnd);
  }
  // Picks a bank and a direction and waits for the permission answer that enables these password fields.
  bool Choose(CWnd& form, int bank, int direction, bool fund, bool bankPwd) {
    const long asked = peer_.CountOf(140401);
    Pick(form, KR_IDC_BANK_BANKS, bank);
    Pick(form, KR_IDC_BANK_DIRECTION, direction);
    return PumpUntil([&] {
      return peer_.CountOf(140401) >= asked + 2 && Enabled(form, KR_IDC_BANK_FUNDPWD) == fund &&
             Enabled(form, KR_IDC_BANK_BANKPWD) == bankPwd && Enabled(form, KR_IDC_BANK_FUNDPWD_LABEL) == fund &&
             Enabled(form, KR_IDC_BANK_BANKPWD_LABEL) == bankPwd;
    }, 10000);
  }
  static bool WaitBox(const std::string& text, int n = 1) {
    return PumpUntil([&] { return Boxes::Count(text) >= n; }, 10000);
  }
  static bool WaitBoxStarting(const std::string& prefix) {
    return PumpUntil([&] {
      for (const std::string& s : Boxes::Seen())
        if (s.compare(0, prefix.size(), prefix) == 0) return true;
      return false;
    }, 10000);
  }
  double BankBalance(const char* code) {
    KR_PeerServiceBooks b;
    if (!peer_.ReadServices(kAccount, &b)) return -1;
    for (const KR_PeerBankInfo& i : b.banks)
      if (i.bankCode == code) return i.balance;
    return -1;
  }
  std::vector<KR_PeerTransferInfo> Transfers() {
    KR_PeerServiceBooks b;
    peer_.ReadServices(kAccount, &b);
    return b.transfers;
  }
  // The edits hold nothing and cannot bring anything back.
  static void ExpectPasswordEditsEmpty(CWnd& form, const char* when) {
    for (int id : {KR_IDC_BANK_FUNDPWD, KR_IDC_BANK_BANKPWD}) {
      HWND h = form.GetDlgItem(id)->m_hWnd;
      EXPECT_EQ(0, ::GetWindowTextLengthA(h)) << when << " edit " << id;
      EXPECT_EQ(0, ::SendMessageA(h, EM_CANUNDO, 0, 0)) << when << " edit " << id;
    }
  }
  // The last logged 140402 request's row (the peer's log of what it received).
  bool LastTransferRequest(CKROptionReqFun0402* row) {
    const int n = KR_PeerTradeRequestCount(140402);
    if (n <= 0) return false;
    return KR_PeerGetTradeRequest(140402, n - 1, nullptr, reinterpret_cast<char*>(row), sizeof *row) >=
           static_cast<int>(sizeof *row);
  }

  ULONGLONG started_ = 0;
  FILETIME startFile_ = {};
  KR_TickHookFun prevTick_ = nullptr;
};

TEST_F(BankLinkDeskTest, OpensByKeyWithBanksPermissionsAndTheWithdrawableAmount) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  EXPECT_EQ("银衍转账", std::string((LPCSTR)TextOf(dlg->m_hWnd)));
  CCoolTabCtrl& strip = dlg->Host().Strip();
  ASSERT_EQ(2, strip.GetPageCount());
  EXPECT_EQ(0, strip.GetActiveIndex());
  EXPECT_EQ(KR_TOPTAB_WIDE, strip.GetTopTabLook());
  CKRDialog_Exercise& form = dlg->Form();
  EXPECT_TRUE(IsVisible(form.m_hWnd));
  CString entry;
  Combo(form, KR_IDC_BANK_BANKS).GetLBText(0, entry);
  EXPECT_EQ("9001_测试银行", std::string((LPCSTR)entry));
  Combo(form, KR_IDC_BANK_BANKS).GetLBText(1, entry);
  EXPECT_EQ("9002_第二银行", std::string((LPCSTR)entry));
  EXPECT_EQ("银行转券商", Text(form, KR_IDC_BANK_DIRECTION));
  EXPECT_EQ(3, Combo(form, KR_IDC_BANK_DIRECTION).GetCount());
  EXPECT_TRUE(form.BankPasswordRequired());
  EXPECT_FALSE(form.FundPasswordRequired());
  // The frame: at least 600 by 200, no help, the hub's after-creation message answered 0.
  MINMAXINFO mm = {};
  dlg->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mm);
  EXPECT_EQ(600, mm.ptMinTrackSize.x);
  EXPECT_EQ(200, mm.ptMinTrackSize.y);
  EXPECT_EQ(0, dlg->SendMessage(WM_USER + 257, 1, 0));
  HELPINFO help = {};
  help.cbSize = sizeof help;
  EXPECT_EQ(TRUE, dlg->SendMessage(WM_HELP, 0, (LPARAM)&help));
  ASSERT_TRUE(PumpUntil([&] { return !Text(form, KR_IDC_BANK_WITHDRAWABLE).empty(); }, 10000)) << "asked at start";
  EXPECT_EQ(1, peer_.CountOf(140310));

  // The permission rows of the chosen bank and direction decide the password fields.
  struct Case {
    int bank, direction;
    bool fund, bankPwd;
  } cases[] = {
      {0, 1, true, false},  // 9001 broker to bank: the fund password
      {0, 2, false, true},  // 9001 balance: the bank password
      {1, 0, true, true},   // 9002: both
      {1, 2, false, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Choose(form, c.bank, c.direction, c.fund, c.bankPwd)) << c.bank << "/" << c.direction;
    EXPECT_EQ(c.fund, form.FundPasswordRequired());
    EXPECT_EQ(c.bankPwd, form.BankPasswordRequired());
  }
  // The balance query turns the send button into "查询" and the amount off; back again for a transfer.
  EXPECT_EQ("查询", Text(form, KR_IDC_BANK_SEND));
  EXPECT_FALSE(Enabled(form, KR_IDC_BANK_AMOUNT));
  SetText(form, KR_IDC_BANK_AMOUNT, "12");
  ASSERT_TRUE(Choose(form, 0, 0, false, true));
  EXPECT_EQ("转账", Text(form, KR_IDC_BANK_SEND));
  EXPECT_TRUE(Enabled(form, KR_IDC_BANK_AMOUNT));
  EXPECT_EQ("", Text(form, KR_IDC_BANK_AMOUNT)) << "a change empties the amount";
  // Flags 0 at the peer: neither field.
  ASSERT_TRUE(peer_.SetBankFlags(kAccount, "9001", 1, 0));
  ASSERT_TRUE(Choose(form, 0, 0, false, false));
  PumpFor(100);  // the screenshot's settling, and time for a box, which must not come
  SaveScreenshot(dlg->m_hWnd, ShotPath("banklink_transfer_form.png").c_str());
  EXPECT_TRUE(Boxes::Seen().empty());

  // The withdrawable query is paced: again at once is refused, 5 seconds on it is sent.
  Press(form, KR_IDC_BANK_WITHDRAW_QUERY);
  EXPECT_EQ(1, Boxes::Count("请不要过于频繁点击！"));
  EXPECT_EQ(1, peer_.CountOf(140310));
  g_tickShift += 5000;
  Press(form, KR_IDC_BANK_WITHDRAW_QUERY);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140310) == 2; }, 10000));
  EXPECT_EQ(1, Boxes::Count("请不要过于频繁点击！"));
}

TEST_F(BankLinkDeskTest, TransfersMoveMoneyAndRefusalsShowTheirTexts) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  ASSERT_TRUE(PumpUntil([&] { return !Text(form, KR_IDC_BANK_WITHDRAWABLE).empty(); }, 10000));
  const double withdrawable = std::atof(Text(form, KR_IDC_BANK_WITHDRAWABLE).c_str());
  const double bank = BankBalance("9001");
  ASSERT_GT(bank, 1000.0);

  // 500.00 from the bank with its password: the bank's message is shown and the money moved.
  SetText(form, KR_IDC_BANK_AMOUNT, "500");
  Type(form, KR_IDC_BANK_BANKPWD, kBankPassword);
  Press(form, KR_IDC_BANK_SEND);
  EXPECT_EQ("", Text(form, KR_IDC_BANK_AMOUNT)) << "emptied once sent";
  ASSERT_TRUE(WaitBoxStarting("银行转券商成功"));
  EXPECT_DOUBLE_EQ(bank - 500.0, BankBalance("9001"));
  bool logged = false;
  for (const LogLine& l : LogLines())
    logged |= l.module == 50006 && l.level == 2 && l.text == "转账:银行转券商,转账金额：500.00";
  EXPECT_TRUE(logged);
  // The withdrawable amount shows the money once asked again.
  g_tickShift += 5000;
  Press(form, KR_IDC_BANK_WITHDRAW_QUERY);
  char want[32];
  std::snprintf(want, sizeof want, "%.2f", withdrawable + 500.0);
  EXPECT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_BANK_WITHDRAWABLE) == want; }, 10000));

  // 200.00 back to the bank with the fund password.
  ASSERT_TRUE(Choose(form, 0, 1, true, false));
  Boxes::Seen().clear();
  SetText(form, KR_IDC_BANK_AMOUNT, "200");
  Type(form, KR_IDC_BANK_FUNDPWD, kFundPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBoxStarting("券商转银行成功"));
  EXPECT_DOUBLE_EQ(bank - 300.0, BankBalance("9001"));

  // Refusals: the peer's (a wrong password) with its text, and the form's before anything is sent.
  ASSERT_TRUE(Choose(form, 0, 0, false, true));
  struct Case {
    const char *amount, *bankPwd, *shown;
    bool reachesPeer;
  } cases[] = {
      {"100", kWrongPassword, "银行密码错误", true},
      {"0", kBankPassword, "转账金额不正确,请重新输入！", false},
      {"", kBankPassword, "转账金额不正确,请重新输入！", false},
      {"100", "", "需要输入银行密码！", false},
  };
  for (const Case& c : cases) {
    Boxes::Seen().clear();
    const long sent = peer_.CountOf(140402);
    SetText(form, KR_IDC_BANK_AMOUNT, c.amount);
    Type(form, KR_IDC_BANK_BANKPWD, c.bankPwd);
    Press(form, KR_IDC_BANK_SEND);
    ASSERT_TRUE(WaitBox(c.shown)) << c.amount << "/" << c.bankPwd;
    EXPECT_EQ(sent + (c.reachesPeer ? 1 : 0), peer_.CountOf(140402)) << c.shown;
    EXPECT_EQ(1u, Boxes::Seen().size()) << c.shown;
  }
  EXPECT_DOUBLE_EQ(bank - 300.0, BankBalance("9001")) << "a refused transfer moves nothing";
  // The second bank asks for both: the fund password is asked for first.
  ASSERT_TRUE(Choose(form, 1, 0, true, true));
  Boxes::Seen().clear();
  SetText(form, KR_IDC_BANK_AMOUNT, "50");
  Type(form, KR_IDC_BANK_BANKPWD, kSecondBankPassword);
  Press(form, KR_IDC_BANK_SEND);
  EXPECT_EQ(1, Boxes::Count("需要输入资金密码！"));
  Type(form, KR_IDC_BANK_FUNDPWD, kFundPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBoxStarting("银行转券商成功"));
  EXPECT_DOUBLE_EQ(7950.0, BankBalance("9002"));
}

// An amount typed, pasted (Ctrl+V, Shift+Insert) or left in the field is taken whole or refused whole: the
// bank moves exactly what the field held, and a field that holds no such amount sends nothing.
TEST_F(BankLinkDeskTest, TypedAndPastedAmountsMoveExactlyWhatTheFieldHolds) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  ASSERT_TRUE(PumpUntil([&] { return !Text(form, KR_IDC_BANK_WITHDRAWABLE).empty(); }, 10000));
  const struct Case {
    const char* entry;
    int how;            // KrEntryWay
    const char* field;  // what the field holds afterwards
    double moved;       // 0: refused with the box, nothing sent
  } cases[] = {
      {"0.23456", kKrEntryCtrlV, "", 0},          {"1,000", kKrEntryShiftInsert, "", 0},
      {"-1", kKrEntryTyped, "1", 1.0},            {"1.5", kKrEntryShiftInsert, "1.5", 1.5},
      {"12.34", kKrEntryCtrlV, "12.34", 12.34},   {"12345678901234", kKrEntryCtrlV, "", 0},  // beyond any amount
      {"1,000", kKrEntryLeft, "1,000", 0},        {"0.234", kKrEntryLeft, "0.234", 0},
  };
  double bank = BankBalance("9001");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + KrEntryWayName(c.how));
    ASSERT_TRUE(KrEnterNumber(form.GetDlgItem(KR_IDC_BANK_AMOUNT), c.entry, c.how, c.field))
        << "field '" << Text(form, KR_IDC_BANK_AMOUNT) << "'";
    Type(form, KR_IDC_BANK_BANKPWD, kBankPassword);
    Boxes::Seen().clear();
    const long sent = peer_.CountOf(140402);
    Press(form, KR_IDC_BANK_SEND);
    if (c.moved == 0) {
      ASSERT_TRUE(WaitBox("转账金额不正确,请重新输入！"));
      ASSERT_TRUE(LaterAnswer(form.Account().ServerId())) << "a later request's answer, behind a transfer";
      EXPECT_EQ(sent, peer_.CountOf(140402));
      continue;
    }
    ASSERT_TRUE(WaitBoxStarting("银行转券商成功"));
    bank -= c.moved;
    EXPECT_NEAR(bank, BankBalance("9001"), 0.001);
    CKROptionReqFun0402 row;
    ASSERT_TRUE(LastTransferRequest(&row));
    EXPECT_NEAR(c.moved, row.dTransferAmount, 1e-9);
  }
}

TEST_F(BankLinkDeskTest, BalanceQuerySendsOperationThreeAndShowsTheBalance) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  ASSERT_TRUE(Choose(form, 1, 2, false, true));
  Type(form, KR_IDC_BANK_BANKPWD, kSecondBankPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBox("银行余额:8000.00"));
  CKROptionReqFun0402 row;
  ASSERT_TRUE(LastTransferRequest(&row));
  EXPECT_EQ(3, row.nOperationType);
  EXPECT_EQ(0.0, row.dTransferAmount);
  EXPECT_STREQ("9002", row.szBankCode);
  EXPECT_STREQ("6222000000009002", row.szBankAccount);
  EXPECT_EQ(2, row.nBankType);
  bool logged = false;
  for (const LogLine& l : LogLines()) logged |= l.module == 50006 && l.level == 3 && l.text == "查询银行余额发送成功";
  EXPECT_TRUE(logged);
  // A wrong password: the peer's refusal text.
  Type(form, KR_IDC_BANK_BANKPWD, kWrongPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBox("银行密码错误"));
  EXPECT_EQ(8000.0, BankBalance("9002"));
}

TEST_F(BankLinkDeskTest, HistoryListsTransfersAfterTheDateChecks) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  SetText(form, KR_IDC_BANK_AMOUNT, "300");
  Type(form, KR_IDC_BANK_BANKPWD, kBankPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBoxStarting("银行转券商成功"));
  SetText(form, KR_IDC_BANK_AMOUNT, "70");
  Type(form, KR_IDC_BANK_BANKPWD, kWrongPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBox("银行密码错误"));
  ASSERT_EQ(2u, Transfers().size());

  dlg->Host().Strip().SetActivePage(1);
  CKRWnd_CancelExercise& page = dlg->History();
  CKRDialog_Query& bar = page.Bar();
  EXPECT_TRUE(IsVisible(page.m_hWnd));
  auto setDates = [&](int y1, int m1, int d1, int y2, int m2, int d2) {
    SYSTEMTIME a = {}, b = {};
    a.wYear = y1, a.wMonth = m1, a.wDay = d1;
    b.wYear = y2, b.wMonth = m2, b.wDay = d2;
    bar.From().SetTime(&a);
    bar.To().SetTime(&b);
  };
  // The bar's checks: standard boxes, nothing sent.
  struct Range {
    int y1, m1, d1, y2, m2, d2;
    const char* shown;
  } refused[] = {
      {2026, 3, 10, 2026, 3, 9, "起始日期大于结束日期,请重新选择起始日期和结束日期"},
      {2026, 1, 10, 2026, 4, 20, "请求查询时间跨度大于三个月,请重新选择查询时间"},
  };
  for (const Range& r : refused) {
    AnswerMessageBox("提示", IDOK);
    setDates(r.y1, r.m1, r.d1, r.y2, r.m2, r.d2);
    Press(bar, KR_IDC_BANK_HISTORY_QUERY);
    ASSERT_FALSE(ModalLog().empty());
    EXPECT_EQ(r.shown, ModalLog().back().text);
  }
  // The page binds the option account's server, as the form did for its transfers.
  ASSERT_TRUE(LaterAnswer(dlg->Form().Account().ServerId())) << "a later request's answer, behind a history query";
  EXPECT_EQ(0, peer_.CountOf(140403));

  // 20 January to 10 April is within three months: the history comes.
  setDates(2026, 1, 20, 2026, 4, 10);
  Press(bar, KR_IDC_BANK_HISTORY_QUERY);
  ASSERT_TRUE(PumpUntil([&] { return page.List().GetListItems() == 2; }, 10000));
  CKR_BankHistoryList& list = page.List();
  int ok = -1, failed = -1;
  for (int i = 0; i < 2; ++i) (std::string((LPCSTR)list.GetCellText(i, 6)) == "处理成功" ? ok : failed) = i;
  ASSERT_GE(ok, 0);
  ASSERT_GE(failed, 0);
  EXPECT_EQ("处理失败", std::string((LPCSTR)list.GetCellText(failed, 6)));
  EXPECT_EQ("银行转券商", std::string((LPCSTR)list.GetCellText(ok, 3)));
  EXPECT_EQ("测试银行", std::string((LPCSTR)list.GetCellText(ok, 2)));
  EXPECT_EQ("300.00", std::string((LPCSTR)list.GetCellText(ok, 4)));
  std::set<std::string> listed = {std::string((LPCSTR)list.GetCellText(0, 7)), std::string((LPCSTR)list.GetCellText(1, 7))};
  std::set<std::string> serials;
  for (const KR_PeerTransferInfo& t : Transfers()) serials.insert(t.serialNo);
  EXPECT_EQ(serials, listed);
  EXPECT_EQ("银行密码错误", std::string((LPCSTR)list.GetCellText(failed, 8)));
  PumpFor(100);  // the screenshot's settling
  SaveScreenshot(dlg->m_hWnd, ShotPath("banklink_history_page.png").c_str());

  // Again at once: too soon. Five seconds on: sent.
  AnswerMessageBox("提示", IDOK);
  Press(bar, KR_IDC_BANK_HISTORY_QUERY);
  ASSERT_TRUE(PumpUntil([&] { return !ModalLog().empty() && ModalLog().back().text == "查询历史数据过于频繁,请稍后点击"; },
                        5000));
  EXPECT_EQ(1, peer_.CountOf(140403));
  g_tickShift += 5000;
  Press(bar, KR_IDC_BANK_HISTORY_QUERY);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140403) == 2; }, 10000));
}

TEST_F(BankLinkDeskTest, WithoutAnOptionAccountTheUserIsTold) {
  ASSERT_EQ(0, KR_Init());  // the library binds the kit's reader when it loads
  HiddenAccounts::Hide(krservice::kOptionTradeType);
  CKRDialog_CallExercise* dlg = Open();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  EXPECT_EQ(-1, form.Account().ServerId());
  EXPECT_EQ(1, Boxes::Count(kNoAccount)) << "the start's withdrawable query says it once";
  EXPECT_EQ(0, Combo(form, KR_IDC_BANK_BANKS).GetCount());
  Press(form, KR_IDC_BANK_WITHDRAW_QUERY);
  EXPECT_EQ(2, Boxes::Count(kNoAccount));
  Press(form, KR_IDC_BANK_SEND);  // no bank rows: nothing happens
  EXPECT_EQ(2, Boxes::Count(kNoAccount));
  dlg->Host().Strip().SetActivePage(1);
  AnswerMessageBox("提示", IDOK);
  dlg->History().SendMessage(WM_KRBANK_HISTORY, 20260101, 20260110);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ("尚未连接到期权交易服务器,查询失败", ModalLog().back().text);
  EXPECT_EQ(0, peer_.CountOf(140400) + peer_.CountOf(140310) + peer_.CountOf(140403));
  // The list's "刷新" binds the account once it is back, sending nothing.
  HiddenAccounts::Restore();
  dlg->History().SendMessage(WM_KRBANK_LIST_REFRESH, 0, 0);
  EXPECT_EQ(id_, dlg->History().Account().ServerId());
  EXPECT_EQ(0, peer_.CountOf(140403));
}

// A lost link and a new login on a new server end the server both pages found when they opened: a transfer
// and the history query go to the new server, and the peer answers them.
TEST_F(BankLinkDeskTest, AfterANewLoginOnANewServerTransferAndHistoryReachThePeer) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  ASSERT_EQ(id_, form.Account().ServerId()) << "the form's server at start";
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  ASSERT_TRUE(LogInOnANewServer());
  ASSERT_NE(oldServer, id_);
  const double bank = BankBalance("9001");
  SetText(form, KR_IDC_BANK_AMOUNT, "500");
  Type(form, KR_IDC_BANK_BANKPWD, kBankPassword);
  Press(form, KR_IDC_BANK_SEND);
  ASSERT_TRUE(WaitBoxStarting("银行转券商成功")) << (Boxes::Seen().empty() ? "" : Boxes::Seen().back());
  EXPECT_DOUBLE_EQ(bank - 500.0, BankBalance("9001"));
  EXPECT_EQ(id_, form.Account().ServerId());

  dlg->Host().Strip().SetActivePage(1);
  CKRWnd_CancelExercise& page = dlg->History();
  SYSTEMTIME from = {}, to = {};
  from.wYear = to.wYear = 2026, from.wMonth = 1, to.wMonth = 3, from.wDay = to.wDay = 10;
  page.Bar().From().SetTime(&from);
  page.Bar().To().SetTime(&to);
  Press(page.Bar(), KR_IDC_BANK_HISTORY_QUERY);
  EXPECT_TRUE(PumpUntil([&] { return page.List().GetListItems() == 1; }, 10000))
      << "the history from the new server; asked " << peer_.CountOf(140403);
  EXPECT_EQ(id_, page.Account().ServerId());
}

TEST_F(BankLinkDeskTest, ATransferThePipeRefusesIsReportedAndTheAmountKept) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  peer_.Stop();
  ASSERT_TRUE(PumpUntil(
      [&] {
        int state = -1;
        return KR_ZIVeravGetServerState(id_, state) != 1;
      },
      10000))
      << "the link noticed the peer is gone";
  SetText(form, KR_IDC_BANK_AMOUNT, "12.5");
  Type(form, KR_IDC_BANK_BANKPWD, kBankPassword);
  Press(form, KR_IDC_BANK_SEND);
  EXPECT_EQ(1, Boxes::Count("银衍转账指令发送失败!"));
  EXPECT_EQ("12.5", Text(form, KR_IDC_BANK_AMOUNT));
  ExpectPasswordEditsEmpty(form, "refused send");
  ASSERT_EQ(1u, Probe::Zeroed().size());
  EXPECT_TRUE(Probe::Zeroed()[0]);
  // The balance query says so too.
  Pick(form, KR_IDC_BANK_DIRECTION, 2);
  Press(form, KR_IDC_BANK_SEND);
  EXPECT_EQ(1, Boxes::Count("查询银行余额指令发送失败!"));
}

// ---- secrets

// Whether a file holds any of the needles.
bool FileHolds(const std::string& path, const std::vector<std::string>& needles) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  fclose(f);
  for (const std::string& s : needles)
    if (data.find(s) != std::string::npos) return true;
  return false;
}

// Files under a folder written since a moment, recursively (the screenshots left out: pictures of the form).
void WrittenSince(const std::string& dir, const FILETIME& since, std::vector<std::string>* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(KrPathJoin(dir, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = KrPathJoin(dir, name);
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name != "screenshots") WrittenSince(path, since, out);
    } else if (::CompareFileTime(&fd.ftLastWriteTime, &since) >= 0) {
      out->push_back(path);
    }
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
}

TEST_F(BankLinkDeskTest, NoPasswordIsLeftAnywhereAfterTheSends) {
  CKRDialog_CallExercise* dlg = OpenWithBanks();
  ASSERT_NE(nullptr, dlg);
  CKRDialog_Exercise& form = dlg->Form();
  // Both passwords typed for every send, whatever the permissions ask for.
  struct Step {
    int bank, direction;
    bool fund, bankPwd;
    const char *amount, *bankText, *fundText, *shownPrefix;
  } steps[] = {
      {0, 0, false, true, "500", kBankPassword, kFundPassword, "银行转券商成功"},
      {0, 1, true, false, "100", kBankPassword, kFundPassword, "券商转银行成功"},
      {0, 0, false, true, "100", kWrongPassword, kFundPassword, "银行密码错误"},
      {1, 2, false, true, "", kSecondBankPassword, kFundPassword, "银行余额:"},
  };
  int sends = 0;
  for (const Step& s : steps) {
    ASSERT_TRUE(Choose(form, s.bank, s.direction, s.fund, s.bankPwd)) << s.shownPrefix;
    Boxes::Seen().clear();
    SetText(form, KR_IDC_BANK_AMOUNT, s.amount);
    Type(form, KR_IDC_BANK_BANKPWD, s.bankText);
    Type(form, KR_IDC_BANK_FUNDPWD, s.fundText);
    ASSERT_EQ(1, ::SendMessageA(form.GetDlgItem(KR_IDC_BANK_BANKPWD)->m_hWnd, EM_CANUNDO, 0, 0)) << "typed, undoable";
    Press(form, KR_IDC_BANK_SEND);
    ++sends;
    ExpectPasswordEditsEmpty(form, s.shownPrefix);
    ASSERT_EQ(static_cast<size_t>(sends), Probe::Zeroed().size());
    EXPECT_TRUE(Probe::Zeroed().back()) << s.shownPrefix << ": the send's buffers and row hold only zeros";
    ASSERT_TRUE(WaitBoxStarting(s.shownPrefix));
  }
  ASSERT_EQ(4, KR_PeerTradeRequestCount(140402));
  const std::vector<std::string> secrets = {kBankPassword, kFundPassword, kSecondBankPassword, kWrongPassword};
  // No box text and no line the log hook saw.
  for (const std::string& b : Boxes::Seen())
    for (const std::string& s : secrets) EXPECT_EQ(std::string::npos, b.find(s)) << b;
  for (const LogLine& l : LogLines())
    for (const std::string& s : secrets) EXPECT_EQ(std::string::npos, l.text.find(s)) << l.text;
  // Not in the peer's log of the requests it received.
  for (int i = 0; i < 4; ++i) {
    CKROptionReqFun0402 row;
    ASSERT_GE(KR_PeerGetTradeRequest(140402, i, nullptr, reinterpret_cast<char*>(&row), sizeof row), (int)sizeof row);
    const std::string bytes(reinterpret_cast<const char*>(&row), sizeof row);
    for (const std::string& s : secrets) EXPECT_EQ(std::string::npos, bytes.find(s)) << "request " << i;
  }
  // Not in any file the run wrote: the log files, journals, the hub home's files.
  ASSERT_EQ(0, KR_FlushLogSink(5000));
  std::vector<std::string> files;
  WrittenSince(KrHubHome::ProgramFolder(), startFile_, &files);
  WrittenSince(hub_.home, startFile_, &files);
  bool sawLog = false;
  for (const std::string& f : files) {
    sawLog |= f.find("\\Log\\") != std::string::npos;
    EXPECT_FALSE(FileHolds(f, secrets)) << f;
  }
  EXPECT_TRUE(sawLog) << "the run's log files were looked at";
}

}  // namespace
