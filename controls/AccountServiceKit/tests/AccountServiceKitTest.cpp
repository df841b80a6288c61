// The account service kit: binding by a table of account records (through the kit's reader hook), the
// one-row request in each array shape sent through the trade pipe and answered by the test peer, the answer
// read back by its head, and the message box on the display (hidden Cancel, OK's place, results 1 and 2).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KrAccountServiceKit.h"
#include "KrAccountServiceLayers.h"
#include "KrAnswerSink.h"
#include "KrTradeWindowTest.h"

namespace {

// ---- binding by table

std::vector<KrServiceAccountEntry>& Table() {
  static std::vector<KrServiceAccountEntry> t;
  return t;
}
// Counts the calls of the reader, which is how a test tells kept records from records read again.
int& Reads() {
  static int n = 0;
  return n;
}
// Copies the table at the time of the call, so a test can change Table() between two readings and
// see which one an account follows.
bool ReadTable(std::vector<KrServiceAccountEntry>* out) {
  ++Reads();
  *out = Table();
  return true;
}

// Builds one record. Zero login rows leave the login empty, which the kit takes as not logged in.
KrServiceAccountEntry Entry(int server, int kind, int loginRows, std::vector<std::pair<int, std::string>> holders = {}) {
  KrServiceAccountEntry e;
  e.server = server;
  e.kind = kind;
  e.login.assign(static_cast<size_t>(loginRows) * krservice::kLoginRowSize, 0);
  // The bytes depend on the server, so blocks of two servers can be told apart: server 3 gives D,
  // E, F repeated, server 5 gives F, G, H.
  for (size_t i = 0; i < e.login.size(); ++i) e.login[i] = static_cast<char>('A' + server % 20 + i % 3);
  for (const auto& h : holders) {
    std::vector<char> row(krservice::kHolderRowSize, 0);
    // In a holder row the market number sits at byte 40 and the code at byte 44. The rest is zero,
    // which also ends the code.
    std::memcpy(&row[40], &h.first, 4);
    std::memcpy(&row[44], h.second.c_str(), h.second.size());
    e.holders.insert(e.holders.end(), row.begin(), row.end());
  }
  return e;
}

// Swaps the kit's reader for the table and puts the earlier calls back afterwards: the bound calls
// are shared by the whole process, so they would otherwise leak into later tests.
class ServiceAccountTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = KR_ServiceKitBound();
    KR_ServiceKitCalls calls;
    calls.ReadAccounts = &ReadTable;
    KR_BindServiceKit(calls);
    // The counter is static and would carry over from the test before.
    Reads() = 0;
  }
  void TearDown() override { KR_BindServiceKit(saved_); }
  KR_ServiceKitCalls saved_;
};

TEST_F(ServiceAccountTable, BindsTheFirstRecordOfItsKind) {
  struct Case {
    const char* name;
    std::vector<KrServiceAccountEntry> table;
    int kind;
    bool bound;
    int index, server;
  } cases[] = {
      {"no record of the kind", {Entry(3, 10114, 1), Entry(4, 10112, 1)}, 10111, false, -1, -1},
      {"first of the kind", {Entry(3, 10114, 1), Entry(7, 10111, 1), Entry(9, 10111, 1)}, 10111, true, 1, 7},
      {"option among several", {Entry(3, 10111, 1), Entry(5, 10114, 0)}, 10114, true, 1, 5},
      {"no records at all", {}, 10111, false, -1, -1},
  };
  for (const Case& c : cases) {
    Table() = c.table;
    CKR_ServiceAccount acc(c.kind);
    EXPECT_EQ(c.bound, acc.Bind()) << c.name;
    EXPECT_EQ(c.index, acc.Index()) << c.name;
    EXPECT_EQ(c.server, acc.ServerId()) << c.name;
    // The records stay held even when none is of the wanted kind, so the count follows the table
    // and not the binding.
    EXPECT_EQ(static_cast<int>(c.table.size()), acc.Count()) << c.name;
  }
}

// Follows one account from binding to release: what it gives out without a login, which holder row
// it picks, and when it reads the records again.
TEST_F(ServiceAccountTable, CommonBlockHoldersAndRebinding) {
  // The option record has two login rows. The stock record has none but three holder rows, with
  // the markets 1, 0, 1 in that order.
  Table() = {Entry(3, 10114, 2), Entry(8, 10111, 0, {{1, "A100000001"}, {0, "0200000002"}, {1, "A999"}})};
  CKR_ServiceAccount stock(10111);
  ASSERT_TRUE(stock.Bind());
  char block[krservice::kCommonSize];
  // Filled with a nonzero byte first, so the zeros expected below must have been written by
  // CommonBlock.
  std::memset(block, 0x55, sizeof block);
  stock.CommonBlock(block);
  EXPECT_EQ(std::string(krservice::kCommonSize, '\0'), std::string(block, sizeof block)) << "no login rows: zeros";
  // Neither a valid index nor the -1 of a failed search, so an index left unwritten would show.
  int index = -2;
  const char* row = stock.HolderRow(0, &index);
  ASSERT_NE(nullptr, row);
  // Market 0 is found in the second row, hence index 1. For market 1 the first match wins, and
  // A999 is not returned.
  EXPECT_EQ(1, index);
  EXPECT_EQ("0200000002", krservice::HolderCode(row));
  EXPECT_EQ("A100000001", krservice::HolderCode(stock.HolderRow(1)));
  EXPECT_EQ(nullptr, stock.HolderRow(2, &index));
  // A failed search also overwrites the index 1 left by the search before.
  EXPECT_EQ(-1, index);

  CKR_ServiceAccount option(10114);
  ASSERT_TRUE(option.Bind());
  option.CommonBlock(block);
  // Of the two login rows, the block is compared with the start of the first.
  EXPECT_EQ(std::string(Table()[0].login.data(), krservice::kCommonSize), std::string(block, sizeof block));

  // Bound once, the records are kept; a rebind reads them again and follows what changed.
  const int before = Reads();
  EXPECT_TRUE(stock.Bind());
  EXPECT_EQ(before, Reads());
  // The option record is gone and the stock kind now has server 11, so keeping the old index or
  // server would fail here.
  Table() = {Entry(11, 10111, 1)};
  EXPECT_TRUE(stock.Rebind());
  EXPECT_EQ(before + 1, Reads());
  EXPECT_EQ(11, stock.ServerId());
  stock.Release();
  EXPECT_EQ(-1, stock.ServerId());
  EXPECT_EQ(-1, stock.Index());
  EXPECT_EQ(0, stock.Count());
}

// The trade layer's state of each server as the table test sets it: -1 for one it does not know (ended).
std::map<int, int>& States() {
  static std::map<int, int> m;
  return m;
}
// Gives the state both through the reference and as the return value, as the layer's call does
// when the test below reads it.
int StateOf(int server, int& state) {
  const auto it = States().find(server);
  state = it == States().end() ? -1 : it->second;
  return state;
}

// Each case binds with one table and one set of states, then swaps both and calls Hold, as if the
// layer had changed behind the account's back. Since server 5 often stands first in the new table,
// the server id shows whether the old binding was kept or a new one made.
TEST_F(ServiceAccountTable, HoldKeepsALiveLoggedInServerAndBindsAgainOtherwise) {
  KR_ServiceKitCalls calls = KR_ServiceKitBound();
  // Added to the calls the fixture bound, so the table reader stays in place.
  calls.ServerState = &StateOf;
  KR_BindServiceKit(calls);
  struct Case {
    const char* name;
    KrServiceAccountEntry bound;              // the record bound first
    std::vector<KrServiceAccountEntry> now;   // the layer's records when the account is held
    std::map<int, int> states;                // the layer's servers and their states
    bool held;
    int server;
  } cases[] = {
      {"linked and logged in: kept though another is first now", Entry(3, 10114, 1),
       {Entry(5, 10114, 1), Entry(3, 10114, 1)}, {{3, 1}, {5, 1}}, true, 3},
      {"only reconnecting: kept", Entry(3, 10114, 1), {Entry(5, 10114, 1), Entry(3, 10114, 1)}, {{3, 0}, {5, 1}},
       true, 3},
      {"ended: the new server bound", Entry(3, 10114, 1), {Entry(5, 10114, 1)}, {{5, 1}}, true, 5},
      {"ended, the new one not logged in yet: bound, not held", Entry(3, 10114, 1), {Entry(5, 10114, 0)}, {{5, 1}},
       false, 5},
      {"its login gone: read again", Entry(3, 10114, 1), {Entry(3, 10114, 0)}, {{3, 1}}, false, 3},
      {"bound before its login: read again, the login taken", Entry(3, 10114, 0), {Entry(3, 10114, 2)}, {{3, 1}},
       true, 3},
      {"ended, none of the kind left", Entry(3, 10114, 1), {Entry(8, 10111, 1)}, {{8, 1}}, false, -1},
  };
  for (const Case& c : cases) {
    Table() = {c.bound};
    // The server is live while the account binds; the case's own states come only afterwards.
    States() = {{c.bound.server, 1}};
    CKR_ServiceAccount acc(10114);
    ASSERT_TRUE(acc.Bind()) << c.name;
    Table() = c.now;
    States() = c.states;
    // In the case of an ended server, 3 is no longer in the states and StateOf gives -1. Hold then
    // drops the records, reads the new table and binds server 5, whose login makes the result
    // true.
    EXPECT_EQ(c.held, acc.Hold()) << c.name;
    EXPECT_EQ(c.server, acc.ServerId()) << c.name;
    // Without a held login there is no block worth comparing.
    if (!c.held || acc.Index() < 0) continue;
    char block[krservice::kCommonSize];
    acc.CommonBlock(block);
    for (const KrServiceAccountEntry& e : c.now) {
      if (e.server != c.server) continue;
      // Compared with the new table's login: for the account bound before its login, this shows
      // that the login read later was taken.
      EXPECT_EQ(std::string(e.login.data(), krservice::kCommonSize), std::string(block, sizeof block)) << c.name;
    }
  }
  // Without the layer's state call nothing tells a live server from an ended one: read again each time.
  calls.ServerState = nullptr;
  KR_BindServiceKit(calls);
  Table() = {Entry(3, 10114, 1)};
  CKR_ServiceAccount acc(10114);
  // This account was not bound before: Hold alone reads the records and binds.
  ASSERT_TRUE(acc.Hold());
  Table() = {Entry(5, 10114, 1), Entry(3, 10114, 1)};
  EXPECT_TRUE(acc.Hold());
  // Server 3 is still in the table with a login, yet the fresh reading finds 5 first. With a state
  // call that reported 3 as live it would have been kept.
  EXPECT_EQ(5, acc.ServerId());
}

TEST(ServiceKitRegistration, UnknownLibrariesAreRefused) {
  // The null module and class do not matter, as the lookup of the name fails before the window hub
  // is called.
  EXPECT_EQ(-1, KrServiceRegister("NoSuchDesk", nullptr, nullptr));
  EXPECT_FALSE(KrServiceAppInit("AllocationDesk"));  // the allocation window installs no filter
}

// ---- requests against the peer

class ServiceKitPeer : public KrTradeWindowTest {
 protected:
  // Logs in a stock account on the peer and opens a window for the answers, in that order.
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the rest has to be
    // stopped here.
    if (HasFatalFailure()) return;
    KR_BindAccountServiceKit();
    ASSERT_TRUE(LoginStockAccount());
    ASSERT_TRUE(answers_.Create());
  }
  void TearDown() override {
    // SetUp may have ended before the window was made.
    if (answers_.m_hWnd) answers_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }
  KrAnswerSink answers_{krservice::kAnswerMessage};
};

TEST_F(ServiceKitPeer, EachArrayShapeIsSentAndAnswered) {
  CKR_ServiceAccount acc(krservice::kStockTradeType);
  ASSERT_TRUE(acc.Bind());
  ASSERT_GT(acc.ServerId(), 0);
  char common[krservice::kCommonSize];
  acc.CommonBlock(common);
  ASSERT_NE(std::string(krservice::kCommonSize, '\0'), std::string(common, sizeof common)) << "the login block";
  // The account takes up to 16 bytes at offset 24 and may fill them without a closing zero, hence
  // strnlen.
  const std::string account(common + 24, strnlen(common + 24, 16));  // the bound login's account
  // A distinct amount for centre 1 and currency 2, looked for again in the third row of the
  // answer.
  ASSERT_TRUE(peer_.SetCentreFunds(account.c_str(), 1, '2', 321.5));
  // With arrays the row size travels in them; without, the pipe takes it from its table of functions, which
  // knows the day's fills query (110305, 337 bytes) but not the centres' functions.
  const CKRStockReqFun0406 funds = krservice::CentreFundsRow(common, 1, 0);
  // The common block at the front of a row of 337 bytes, with zeros behind it.
  std::vector<char> fills(337, 0);
  std::memcpy(fills.data(), common, sizeof common);
  struct Case {
    int shape, funNo;
    const void* row;
    int size;
    bool sent;
  } cases[] = {
      {KR_SERVICE_ARRAYS_1, krservice::kFunCentreFunds, &funds, sizeof funds, true},
      {KR_SERVICE_ARRAYS_5, krservice::kFunCentreFunds, &funds, sizeof funds, true},
      {KR_SERVICE_NO_ARRAYS, 110305, fills.data(), 337, true},
      {KR_SERVICE_NO_ARRAYS, krservice::kFunCentreFunds, &funds, sizeof funds, false},
  };
  for (const Case& c : cases) {
    const long before = peer_.CountOf(c.funNo);
    // Answers of the case before must go, or the wait below would end at once on an old head.
    answers_.heads.clear();
    // The last case is refused because it sends no arrays for a function whose row size the pipe
    // cannot look up.
    ASSERT_EQ(c.sent, KrServiceSend(answers_.m_hWnd, c.funNo, acc.ServerId(), c.row, c.size, c.shape)) << c.shape;
    if (!c.sent) {
      PumpFor(50);  // time for a request, which must not reach the peer
      EXPECT_EQ(before, peer_.CountOf(c.funNo));
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return !answers_.heads.empty(); }, 10000)) << c.shape;
    // One request reached the peer, neither lost nor doubled by the shape used.
    EXPECT_EQ(before + 1, peer_.CountOf(c.funNo)) << c.shape;
    CKR_ServiceAnswer ans;
    ASSERT_TRUE(ans.TakeHead(reinterpret_cast<WPARAM>(&answers_.heads[0])));
    EXPECT_EQ(c.funNo, ans.Head().funNo);
    EXPECT_EQ(0, ans.Head().result) << ans.Head().error;
    // For the fills query the head is enough; rows are read back only for the centres' funds,
    // whose layout is checked below.
    if (c.funNo != krservice::kFunCentreFunds) {
      continue;
    }
    ASSERT_EQ(3, ans.Fetch(acc.ServerId(), sizeof(CKRStockAnsFun0406))) << c.shape;
    // The byte count must agree with three whole rows of the structure, which confirms the row
    // size on both sides.
    EXPECT_EQ(3 * static_cast<int>(sizeof(CKRStockAnsFun0406)), ans.BytesHeld());
    const CKRStockAnsFun0406* rows = ans.Rows<CKRStockAnsFun0406>();
    EXPECT_EQ(1, rows[2].cLeading);
    EXPECT_EQ('2', rows[2].cCurrency);
    EXPECT_DOUBLE_EQ(321.5, rows[2].dAvailable);
  }
}

// Separates the two ways to fail: a request that is sent and then refused in the answer's head,
// and one that never leaves because the send itself is turned down.
TEST_F(ServiceKitPeer, RefusedAnswerAndUnsentRequest) {
  CKR_ServiceAccount acc(krservice::kStockTradeType);
  ASSERT_TRUE(acc.Bind());
  char common[krservice::kCommonSize];
  acc.CommonBlock(common);
  // Arranged before the send, as the refusal applies to the next request of this function.
  peer_.FailNext(krservice::kFunFundAllocation, -7, "柜台忙");
  const CKRStockReqFun0404 row = krservice::FundAllocationRow(common, 0, '0', 10);
  const bool sent = KrServiceSend(answers_.m_hWnd, krservice::kFunFundAllocation, acc.ServerId(), &row, sizeof row);
  ASSERT_TRUE(sent);
  ASSERT_TRUE(PumpUntil([&] { return !answers_.heads.empty(); }, 10000));
  CKR_ServiceAnswer ans;
  ASSERT_TRUE(ans.TakeHead(reinterpret_cast<WPARAM>(&answers_.heads[0])));
  EXPECT_EQ(-7, ans.Head().result);
  EXPECT_EQ("柜台忙", ans.Head().error);
  // A zero wParam carries no head and is turned down before anything is read from it.
  EXPECT_FALSE(ans.TakeHead(0));
  // A server the pipe does not know: not sent.
  EXPECT_FALSE(KrServiceSend(answers_.m_hWnd, krservice::kFunFundAllocation, 987654, &row, sizeof row));
  // A null row is refused by the kit itself, even with a valid server.
  EXPECT_FALSE(KrServiceSend(answers_.m_hWnd, krservice::kFunFundAllocation, acc.ServerId(), nullptr, 0));
}

// The option account held against the layer: kept while its link is down (the layer brings the server back
// under the same id), bound to the new server once the old one has ended, held only once the new server's
// account has logged in, and then its requests reach the peer.
TEST_F(ServiceKitPeer, HoldFollowsTheAccountToANewServer) {
  CKR_ServiceAccount acc(krservice::kOptionTradeType);
  // No Bind before: the first Hold does the binding.
  ASSERT_TRUE(acc.Hold());
  ASSERT_EQ(id_, acc.ServerId());
  const int oldServer = id_;
  ASSERT_TRUE(KeepTheTradeLinkDown(id_));
  EXPECT_TRUE(acc.Hold()) << "only reconnecting";
  EXPECT_EQ(oldServer, acc.ServerId());

  // The login dialog ends the server and makes a new one, linked before the account logs in on it.
  KR_ZIVeravEndServer(id_);
  id_ = CreateServer();
  ASSERT_GT(id_, 0);
  // Waits until the new server is linked, so that the false below comes from the account's login
  // and not from the link.
  ASSERT_TRUE(PumpUntil([&] {
    int state = -1;
    return KR_ZIVeravGetServerState(id_, state) == 1;
  }, 15000));
  EXPECT_FALSE(acc.Hold()) << "no login on the new server";
  // The ended server must be let go even though Hold has nothing usable to offer yet.
  EXPECT_NE(oldServer, acc.ServerId());

  // The login's answer goes to a window of its own and does not mix with the heads in answers_.
  KrAnswerSink login{1038};
  ASSERT_TRUE(login.Create());
  ASSERT_TRUE(LoginThroughPipe(login.m_hWnd, 1038, "10000003", login.heads));
  login.DestroyWindow();
  // Nothing is told to the account about the login; Hold finds it by reading the records again.
  ASSERT_TRUE(acc.Hold());
  EXPECT_EQ(id_, acc.ServerId());
  char common[krservice::kCommonSize];
  acc.CommonBlock(common);
  EXPECT_EQ("10000003", std::string(common + 24, strnlen(common + 24, 16))) << "the new login's block";
  const CKRStockReqFun0406 row = krservice::CentreFundsRow(common, 1, 0);
  // Counted before the send, so the wait needs one more request than the earlier steps made.
  const long before = peer_.CountOf(krservice::kFunCentreFunds);
  ASSERT_TRUE(KrServiceSend(answers_.m_hWnd, krservice::kFunCentreFunds, acc.ServerId(), &row, sizeof row));
  EXPECT_TRUE(peer_.WaitCount(krservice::kFunCentreFunds, before + 1, 10000));
}

TEST_F(ServiceKitPeer, MarketRequestOverTheQueryHeadAndItsRefusalLogged) {
  const std::vector<KRMD_struOptionBasicInfo> basics = OptionBasics();
  ASSERT_FALSE(basics.empty());
  CKRDCM_struOptionMarketCode code;
  // The code field may be full with no closing zero, so its length is bounded by the field's size.
  ASSERT_TRUE(OptionCodeRow(std::string(basics[0].szOptionCode, strnlen(basics[0].szOptionCode, sizeof basics[0].szOptionCode)),
                            &code));
  KrAnswerSink market(1925);
  ASSERT_TRUE(market.Create());
  ASSERT_TRUE(KrServiceSendMarketRequest(market.m_hWnd, optionMarket_, 1104, &code, 1, sizeof code, 40006,
                                         "CKRWnd_Exercise::SendMarketRequest", 1));
  EXPECT_TRUE(PumpUntil([&] { return !market.heads.empty(); }, 10000));
  // Guarded because the expectation above does not stop the test when no answer came.
  if (!market.heads.empty()) EXPECT_EQ(1104, market.heads[0].nFunNo);
  market.DestroyWindow();

  // Clears what earlier steps logged, as the lines are counted and indexed below.
  ClearCaught();
  struct Case {
    int kind;
    bool logged;
  } cases[] = {{1101, true}, {1104, true}, {1105, true}, {1200, true}, {1012, false}};
  for (const Case& c : cases) {
    // Server 987654 is unknown, so each send fails and only the log differs by kind.
    EXPECT_FALSE(KrServiceSendMarketRequest(nullptr, 987654, c.kind, &code, 1, sizeof code, 40006,
                                            "CKR_PositionQuery::SendMarketRequest", 77));
  }
  std::vector<std::string> lines;
  for (const LogLine& l : LogLines())
    if (l.module == 40006 && l.level == 6) lines.push_back(l.text);
  // Five refusals but four lines, as kind 1012 has no text. The lines keep the order of the cases,
  // so lines[2] belongs to 1105.
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(krservice::MarketFailureLine(1105, "CKR_PositionQuery::SendMarketRequest", 77), lines[2]);
}

TEST(ServiceOrderRef, QueryKitsReferenceOfMacAndTime) {
  CKR_ServiceOrderRef rows;
  char ref[24];
  // Filled with a nonzero character, so the closing zero must come from MakeOrderRef.
  std::memset(ref, 'x', sizeof ref);
  rows.MakeOrderRef(ref);
  char mac[13] = {};
  KR_QueryGetTerminalMac(mac);
  // Four characters of the terminal's MAC and seven more bytes. A zero among those would end the
  // text early and shorten the length.
  ASSERT_EQ(11u, strnlen(ref, sizeof ref)) << "every time byte kept in 1..255";
  // The last four characters of the MAC, or 0000 when the terminal gives none.
  const std::string prefix = mac[0] ? std::string(mac + strlen(mac) - 4) : std::string("0000");
  EXPECT_EQ(prefix, std::string(ref, 4));
  EXPECT_STREQ(ref, rows.OrderRef());
}

// ---- the message box

class ServiceMessageBox : public KrWindowTest {
 protected:
  // Makes the folder on the way. The result is ignored, since the folder is usually there from an
  // earlier run.
  static std::string ShotPath(const char* name) {
    const std::string dir = KrPathJoin(KrHubHome::ProgramFolder(), "screenshots");
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return KrPathJoin(dir, name);
  }
};

TEST_F(ServiceMessageBox, OneButtonPlacedBottomRightAndBothResults) {
  // Lets dialogs really open here, because the layout and the buttons are checked on the live
  // window.
  AllowReal(AFX_MODAL_DIALOG);
  struct Case {
    int showCancel;
    UINT press;
    int result;
  } cases[] = {{0, KR_IDC_SERVICE_MESSAGE_OK, 1}, {1, KR_IDC_SERVICE_MESSAGE_CANCEL, 2}, {1, KR_IDC_SERVICE_MESSAGE_OK, 1}};
  for (const Case& c : cases) {
    bool seen = false;
    // Set before DoModal, which does not return until the box is closed; the checks and the press
    // must run from inside it.
    OnModalShown([&](CWnd* dlg) {
      seen = true;
      CWnd* ok = dlg->GetDlgItem(KR_IDC_SERVICE_MESSAGE_OK);
      CWnd* cancel = dlg->GetDlgItem(KR_IDC_SERVICE_MESSAGE_CANCEL);
      ASSERT_TRUE(ok && cancel);
      EXPECT_EQ("可划转资金不足 %d", std::string((LPCSTR)TextOf(dlg->GetDlgItem(KR_IDC_SERVICE_MESSAGE_TEXT)->m_hWnd)));
      EXPECT_EQ("提示", std::string((LPCSTR)TextOf(dlg->m_hWnd)));
      EXPECT_EQ(c.showCancel != 0, IsVisible(cancel->m_hWnd));
      if (c.showCancel == 0) {
        CRect client, rc;
        dlg->GetClientRect(&client);
        ok->GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates, while the expected place is counted from the
        // client area's corner.
        dlg->ScreenToClient(&rc);
        // The 80 by 27 button leaves 10 pixels at the right (90 - 80) and 8 at the bottom (35 -
        // 27).
        EXPECT_EQ(CRect(client.right - 90, client.bottom - 35, client.right - 10, client.bottom - 8), rc);
        SaveScreenshot(dlg->m_hWnd, ShotPath("service_message_box.png").c_str());
      }
      // Posted and not sent, so this callback has returned before the click ends the dialog.
      dlg->PostMessage(WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), (LPARAM)ok->m_hWnd);
    });
    CKRDialog_MessageBox box;
    box.SetText("可划转资金不足 %d");  // the text is taken as it is, never as a format
    box.m_nShowCancel = c.showCancel;
    box.DoModal();
    // Without this, a box that was never shown would skip the checks in the callback unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(c.result, box.m_nResult) << c.showCancel << "/" << c.press;
  }
}

}  // namespace
