// The automatic exercise page against the test peer, the exercise window opened by its key through the hub
// with the success tip on: agreements added through "换" and the position list, listed after "刷新" (grid
// menu and bar), refused a second time, deleted from the form and by the delete icon (No sends nothing), the
// position list refusing a short position, and the refusals with the trade link down. Boxes are answered by
// the modal script; a screenshot with an agreement listed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrExerciseDesk.h"
#include "KrReqDataApi.h"
#include "KrSymbolPicker.h"
#include "KrTradeWindowTest.h"
#include "KrWindowHub.h"

namespace {

const char kAutoAccount[] = "10000003";
const char kAutoCall[] = "10000009";   // long 10
const char kAutoPut[] = "10000012";    // long 4
const char kShort[] = "10000005";  // short 3

class AutoExerciseTest : public KrTradeWindowTest {
 protected:
  std::string Plugins() override { return "ExerciseDesk\n"; }
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    SetHoldings(cfg, kAutoAccount, {{"10000009", '0', 10, 1000}, {"10000012", '0', 4, 700}, {"10000005", '1', 3, 900}});
  }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WriteUserConfig("OrderSuccessTip=1\nSHOWAUTOEXERCISE=1\n"));
  }

  // Opens the window by key and shows the automatic page; null when it cannot.
  CKR_AutoExerciseDesk* OpenAutoPage() {
    EXPECT_EQ(0, KR_Init());
    RECT rc = {20, 20, 0, 0};
    if (KR_ActivaWnd(0, 40000, 40006, rc) != 0) return nullptr;
    CObject* w = nullptr;
    if (KR_GetWnd(0, 40000, 40006, w) != 0) return nullptr;
    dlg_ = dynamic_cast<CKRDialog_CallExercise*>(w);
    if (!dlg_) return nullptr;
    CCoolTabCtrl& strip = dlg_->Host().Strip();
    EXPECT_EQ("自动行权", std::string((LPCSTR)strip.GetItem(1)->strCaption)) << "the second tab";
    strip.SetActivePage(1);
    dlg_->SetWindowPos(nullptr, 0, 0, 1100, 420, SWP_NOMOVE | SWP_NOZORDER);
    CKR_AutoExerciseDesk& page = dlg_->Host().AutoPage();
    if (!PumpUntil([&] { return page.Form().ListsLoaded() && page.Form().Account().ServerId() > 0; }, 10000))
      return nullptr;
    return &page;
  }
  static std::string Text(CWnd& w, int id) { return std::string((LPCSTR)TextOf(w.GetDlgItem(id)->m_hWnd)); }
  static void Press(CWnd& w, int id) { ClickButton(w.GetDlgItem(id)->m_hWnd); }
  static std::string Cell(krexercise::CKR_QueryGridCtrl& g, int row, int col) {
    return std::string((LPCSTR)g.GetItemText(row, col));
  }
  static int DataRows(krexercise::CKR_QueryGridCtrl& g) { return g.GetRowCount() - g.GetFixedRowCount(); }
  static int RowOf(krexercise::CKR_QueryGridCtrl& g, int col, const char* code) {
    for (int r = g.GetFixedRowCount(); r < g.GetRowCount(); ++r)
      if (Cell(g, r, col) == code) return r;
    return -1;
  }
  static void ClickCell(krexercise::CKR_QueryGridCtrl& g, int row, int col, bool dbl) {
    CRect rc;
    g.GetCellRect(row, col, &rc);
    const LPARAM at = MAKELPARAM(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
    g.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    g.SendMessage(WM_LBUTTONUP, 0, at);
    if (!dbl) return;
    g.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    g.SendMessage(WM_LBUTTONUP, 0, at);
  }
  bool WaitModal(const std::string& text, DWORD ms = 10000) {
    return PumpUntil([&] {
      for (const ModalRecord& r : ModalLog())
        if (r.text == text) return true;
      return false;
    }, ms);
  }
  std::vector<KR_PeerAgreementInfo> Agreements() {
    KR_PeerServiceBooks books;
    if (!peer_.ReadServices(kAutoAccount, &books)) return {};
    return books.agreements;
  }
  std::string NameOf(const char* code) {
    for (const KRMD_struOptionBasicInfo& b : OptionBasics())
      if (std::strncmp(b.szOptionCode, code, 16) == 0) return std::string(b.szContractName, strnlen(b.szContractName, 24));
    return "";
  }
  std::string TradeCodeOf(const char* code) {
    CKRDCM_struOptionMarketCode r;
    if (!OptionCodeRow(code, &r)) return "";
    return std::string(r.szTradeCode, strnlen(r.szTradeCode, sizeof r.szTradeCode));
  }
  // Adds the contract in the form as an agreement and waits for the peer to hold it.
  void AddInForm(CKR_AutoExerciseDlg& form, const char* code) {
    const size_t held = Agreements().size();
    AnswerMessageBox("添加自动行权", IDYES);
    AnswerMessageBox("提示", IDOK);
    Press(form, KR_IDC_AX_SEND);
    ASSERT_TRUE(WaitModal(std::string("合约编码:[") + code + "]市场[SH]添加自动行权成功"));
    ASSERT_EQ(held + 1, Agreements().size());
  }

  CKRDialog_CallExercise* dlg_ = nullptr;
};

TEST_F(AutoExerciseTest, AddsListsAndDeletesAgreementsAtThePeer) {
  CKR_AutoExerciseDesk* page = OpenAutoPage();
  ASSERT_NE(nullptr, page);
  CKR_AutoExerciseDlg& form = page->Form();
  CKR_AutoExerciseQuery& list = page->Agreements();
  krexercise::CKR_QueryGridCtrl& grid = list.Grid();
  ASSERT_EQ(2, page->Strip().GetPageCount());
  EXPECT_EQ("持仓", std::string((LPCSTR)page->Strip().GetItem(1)->strCaption));
  EXPECT_EQ("双击合约自动填单", std::string((LPCSTR)TextOf(page->Label().m_hWnd)));
  EXPECT_EQ(7, grid.GetColumnCount());
  EXPECT_EQ(3, grid.GetFixedColumnCount());
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140503) >= 1; }, 5000)) << "queried on creation";

  // "换" takes the call through the chooser; "执行" adds it after the question.
  const std::string callTrade = TradeCodeOf(kAutoCall), callName = NameOf(kAutoCall);
  AllowReal(AFX_MODAL_DIALOG);
  OnModalShown([&](CWnd* w) {
    auto* chooser = dynamic_cast<CKR_Com_VerifySelect*>(w);
    ASSERT_NE(nullptr, chooser);
    chooser->m_strContractCode = callTrade.c_str();
    chooser->m_strContractName = callName.c_str();
    chooser->EndDialog(IDOK);
  });
  Press(form, KR_IDC_AX_CHANGE);
  EXPECT_EQ(kAutoCall, Text(form, KR_IDC_AX_CONTRACT));
  EXPECT_EQ(callTrade, Text(form, KR_IDC_AX_TRADECODE));
  EXPECT_EQ(callName, Text(form, KR_IDC_AX_NAME));
  EXPECT_EQ(12, form.Market());
  const size_t boxes = ModalLog().size();
  AddInForm(form, kAutoCall);
  EXPECT_EQ("合约编码:" + std::string(kAutoCall) + "\n合约名称:" + callName +
                "\n策略类型:实值X元即行权\n----------------确认添加自动行权?",
            ModalLog()[boxes].text);
  std::vector<KR_PeerAgreementInfo> held = Agreements();
  ASSERT_EQ(1u, held.size());
  EXPECT_EQ(kAutoCall, held[0].code);
  EXPECT_EQ(35, held[0].optionKind);
  EXPECT_EQ(1, held[0].strategyType);
  EXPECT_DOUBLE_EQ(0.0001, held[0].strategyValue);
  EXPECT_EQ(0, held[0].quantity);
  EXPECT_EQ("", Text(form, KR_IDC_AX_CONTRACT)) << "the form is reset once sent";
  EXPECT_EQ(0, DataRows(grid)) << "adding does not refresh the list";

  // "刷新" of the grid menu lists it; the bar's button asks again.
  const long lists = peer_.CountOf(140503);
  grid.SendMessage(WM_COMMAND, 32516, 0);
  ASSERT_TRUE(PumpUntil([&] { return DataRows(grid) == 1; }, 10000));
  EXPECT_EQ(kAutoCall, Cell(grid, 1, 1));
  EXPECT_EQ(callName, Cell(grid, 1, 2));
  EXPECT_EQ("实值X元即行权", Cell(grid, 1, 3));
  EXPECT_EQ("0.0001", Cell(grid, 1, 4));
  EXPECT_EQ(held[0].agreementNo, Cell(grid, 1, 5));
  Press(list.Bar(), KR_IDC_AX_REFRESH);
  EXPECT_TRUE(PumpUntil([&] { return peer_.CountOf(140503) == lists + 2; }, 5000));
  PumpFor(150);  // the screenshot's settling
  SaveScreenshot(dlg_->m_hWnd, ShotPath("auto_exercise_page.png").c_str());

  // A double click fills the form with the agreement; a second add for it sends nothing.
  ClickCell(grid, 1, 2, true);
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_AX_AGREEMENT) == held[0].agreementNo; }, 5000));
  EXPECT_EQ(kAutoCall, Text(form, KR_IDC_AX_CONTRACT));
  EXPECT_EQ(1, form.StrategyType());
  const long adds = peer_.CountOf(140500);
  AnswerMessageBox("提示", IDOK);
  Press(form, KR_IDC_AX_SEND);
  EXPECT_EQ("合约编码:" + std::string(kAutoCall) + "\n合约名称:" + callName + "\n已进行自动行权", ModalLog().back().text);
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(adds, peer_.CountOf(140500));

  // "关闭" then "执行" deletes it at the peer.
  Press(form, KR_IDC_AX_MODE_OFF);
  EXPECT_EQ(1, form.Mode());
  AnswerMessageBox("删除自动行权", IDYES);
  AnswerMessageBox("提示", IDOK);
  Press(form, KR_IDC_AX_SEND);
  ASSERT_TRUE(WaitModal("协议编号[" + held[0].agreementNo + "]删除自动行权指令已发送"));
  EXPECT_TRUE(Agreements().empty());
  // Without an agreement number "关闭" says what is missing.
  Press(form, KR_IDC_AX_MODE_ON);

  // The position list refuses the short position and fills the form from the long put.
  page->Strip().SetActivePage(1);
  krexercise::CKR_QueryGridCtrl& positions = page->Positions().Grid();
  ASSERT_TRUE(PumpUntil([&] { return DataRows(positions) == 3; }, 10000));
  AnswerMessageBox("提示", IDOK);
  ClickCell(positions, RowOf(positions, 1, kShort), 2, true);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().back().text.find("义务仓无法进行行权交易") != std::string::npos; }, 5000));
  EXPECT_EQ("", Text(form, KR_IDC_AX_CONTRACT));
  ClickCell(positions, RowOf(positions, 1, kAutoPut), 2, true);
  ASSERT_TRUE(PumpUntil([&] { return Text(form, KR_IDC_AX_CONTRACT) == kAutoPut; }, 5000));
  EXPECT_EQ(TradeCodeOf(kAutoPut), Text(form, KR_IDC_AX_TRADECODE));
  EXPECT_EQ("", Text(form, KR_IDC_AX_AGREEMENT));
  AddInForm(form, kAutoPut);
  held = Agreements();
  ASSERT_EQ(1u, held.size());
  EXPECT_EQ(36, held[0].optionKind);

  // The delete icon asks; No sends nothing, Yes deletes, reports and lists again.
  page->Strip().SetActivePage(0);
  grid.SendMessage(WM_COMMAND, 32516, 0);
  ASSERT_TRUE(PumpUntil([&] { return DataRows(grid) == 1 && Cell(grid, 1, 1) == kAutoPut; }, 10000));
  const long deletes = peer_.CountOf(140502);
  AnswerMessageBox("删除自动行权", IDNO);
  ClickCell(grid, 1, 0, false);
  ASSERT_TRUE(PumpUntil([&] { return ModalLog().back().caption == "删除自动行权"; }, 5000));
  EXPECT_EQ(0u, ModalLog().back().text.find("合约编码:" + std::string(kAutoPut) + "\n"));
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(deletes, peer_.CountOf(140502));
  EXPECT_EQ(1u, Agreements().size());
  AnswerMessageBox("删除自动行权", IDYES);
  AnswerMessageBox("提示", IDOK);
  ClickCell(grid, 1, 0, false);
  ASSERT_TRUE(WaitModal("协议编号[" + held[0].agreementNo + "]删除自动行权指令已发送"));
  EXPECT_EQ(deletes + 1, peer_.CountOf(140502));
  EXPECT_TRUE(Agreements().empty());
  EXPECT_TRUE(PumpUntil([&] { return DataRows(grid) == 0; }, 10000)) << "the list is queried again";
}

TEST_F(AutoExerciseTest, RefusalsBeforeSendingAndKeysThatChangeNothing) {
  CKR_AutoExerciseDesk* page = OpenAutoPage();
  ASSERT_NE(nullptr, page);
  CKR_AutoExerciseDlg& form = page->Form();
  // Nothing chosen.
  AnswerMessageBox("提示", IDOK);
  Press(form, KR_IDC_AX_SEND);
  EXPECT_EQ("请选择合约进行自动行权交易", ModalLog().back().text);
  // A contract the basic information does not know.
  AnswerMessageBox("提示", IDOK);
  form.FillFromList("99999999", "", "", -1);
  EXPECT_EQ("在基本信息中找不到该合约[99999999]的相关信息,禁止交易", ModalLog().back().text);
  // An agreement of type 3 keeps its type; "关闭" without a number says what is missing.
  form.FillFromList(kAutoCall, "", "", 3);
  EXPECT_EQ(kAutoCall, Text(form, KR_IDC_AX_CONTRACT));
  EXPECT_EQ(3, form.StrategyType());
  Press(form, KR_IDC_AX_MODE_OFF);
  AnswerMessageBox("提示", IDOK);
  Press(form, KR_IDC_AX_SEND);
  EXPECT_EQ("关闭自动行权功能需选入有协议编码的合约", ModalLog().back().text);
  Press(form, KR_IDC_AX_MODE_ON);

  // Enter and Escape neither end the form nor change it.
  CWnd* edit = form.GetDlgItem(KR_IDC_AX_CONTRACT);
  edit->SetFocus();
  PostKey(edit->m_hWnd, VK_RETURN);
  PostKey(edit->m_hWnd, VK_ESCAPE);
  form.SendMessage(WM_COMMAND, IDOK, 0);
  form.SendMessage(WM_COMMAND, IDCANCEL, 0);
  PumpFor(100);  // guards the check that nothing changed
  EXPECT_TRUE(IsVisible(form.m_hWnd));
  EXPECT_EQ(kAutoCall, Text(form, KR_IDC_AX_CONTRACT));

  // The trade link dropped and kept down: "执行" refuses and nothing reaches the peer.
  const int server = form.Account().ServerId();
  const bool down = KeepTheTradeLinkDown(server);
  const long adds = peer_.CountOf(140500);
  if (down) {
    AnswerMessageBox("提示", IDOK);
    Press(form, KR_IDC_AX_SEND);
  }
  ReconnectQuickly();
  ASSERT_TRUE(down);
  EXPECT_EQ("尚未连接交易服务器,不允许进行任何交易相关操作!", ModalLog().back().text);
  PumpFor(50);  // guards the check that nothing was sent (the link is down: no later request can go behind it)
  EXPECT_EQ(adds, peer_.CountOf(140500));
}

// An account the login gives no shareholder row of the contract's market (12): "执行" refuses both the add and
// the delete before their question, each with an error line of the usual head, and nothing reaches the peer.
class AutoExerciseHolderlessTest : public AutoExerciseTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    AutoExerciseTest::ConfigurePeer(cfg);
    for (int i = 0; i < cfg.accountCount; ++i)
      if (std::string(cfg.accounts[i].account) == kAutoAccount) cfg.accounts[i].holderlessMarket = 12;
  }
  bool Logged(const std::string& line) {
    for (const std::string& t : LogTexts(krexercise::kLogModule))
      if (t.find(line) != std::string::npos) return true;
    return false;
  }
};

TEST_F(AutoExerciseHolderlessTest, AddAndDeleteRefuseWithAnErrorLine) {
  CKR_AutoExerciseDesk* page = OpenAutoPage();
  ASSERT_NE(nullptr, page);
  CKR_AutoExerciseDlg& form = page->Form();
  const long adds = peer_.CountOf(140500), deletes = peer_.CountOf(140501);
  const size_t boxes = ModalLog().size();

  form.FillFromList(kAutoCall, "", "", 3);
  Press(form, KR_IDC_AX_MODE_ON);
  Press(form, KR_IDC_AX_SEND);
  form.FillFromList(kAutoCall, "20001", "", 3);
  Press(form, KR_IDC_AX_MODE_OFF);
  Press(form, KR_IDC_AX_SEND);

  EXPECT_TRUE(Logged("函数名:CKR_AutoExerciseDlg::AddAutoExercise 代码行号:"));
  EXPECT_TRUE(Logged(" 错误日志:添加自动行权封装数据失败"));
  EXPECT_TRUE(Logged("函数名:CKR_AutoExerciseDlg::DeleteAutoExercise 代码行号:"));
  EXPECT_TRUE(Logged(" 错误日志:删除自动行权数据准备失败!"));
  EXPECT_EQ(boxes, ModalLog().size()) << "no question was asked";
  ASSERT_TRUE(LaterAnswer()) << "a later request's answer, behind anything sent";
  EXPECT_EQ(adds, peer_.CountOf(140500));
  EXPECT_EQ(deletes, peer_.CountOf(140501));
}

}  // namespace
