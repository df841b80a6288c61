// The settings window "交易设置" on real windows: registered by KR_RegistInit and opened through the
// hub, its tabs for each set of registered trade windows, the containers' scrolling, key capture in
// list cells, the confirm's checks and a successful confirm writing TradeSet.set and telling the hub.
#include <algorithm>
#include <string>
#include <vector>

#include "KrWindowTest.h"  // winsock2.h before windows.h

#include "KrPath.h"
#include "KrQuoteStore.h"
#include "KrShellWidgets.h"
#include "KrTestPeer.h"
#include "KrSettingsVaultHost.h"
#include "KrWindowHubHost.h"
#include "SettingsWindowTestRes.h"
#include "../src/SettingsWindow.h"

namespace {

int g_settingChanged = 0;

// Stands for a trade window the tabs depend on; counts the settings-changed messages it gets.
class CStandInDlg : public CDialog {
  DECLARE_DYNCREATE(CStandInDlg)
 public:
  CStandInDlg() : CDialog(IDD_STANDIN, nullptr) {}
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_KR_SETTINGCHANGED) ++g_settingChanged;
    return CDialog::WindowProc(msg, wp, lp);
  }
};
IMPLEMENT_DYNCREATE(CStandInDlg, CDialog)

std::string ScreenshotPath(const char* name) {
  CreateDirectoryA("..\\screenshots", nullptr);
  return std::string("..\\screenshots\\") + name;
}

// Calls a plug-in entry point of the library by its exported name; -100 when it is missing.
int CallEntry(const char* name) {
  FARPROC p = GetProcAddress(GetModuleHandleA("SettingsVault.dll"), name);
  if (!p) return -100;
  return reinterpret_cast<int (*)()>(reinterpret_cast<void*>(p))();
}

template <typename T>
std::vector<T> Stored(int (*getter)(void*&, int&, int)) {
  void* buffer = nullptr;
  int count = 0;
  std::vector<T> out;
  if (getter(buffer, count, 0) == 0 && buffer) out.assign((T*)buffer, (T*)buffer + count);
  delete[](char*) buffer;
  return out;
}

class SettingsWindowTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    char tmp[MAX_PATH] = {};
    GetTempPathA(sizeof(tmp), tmp);
    static int n = 0;
    home_ = KrPathJoin(tmp, "KrSysSetTest_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++n));
    CreateDirectoryA(home_.c_str(), nullptr);
    CreateDirectoryA(KrPathJoin(home_, "config").c_str(), nullptr);
    CreateDirectoryA(KrPathJoin(home_, "Data").c_str(), nullptr);
    KR_ResetHub();
    KR_SetHubHomeFolder(home_.c_str());
    KR_ResetTradeSet();
    g_settingChanged = 0;
    ASSERT_EQ(CallEntry("KR_RegistInit"), 0);
    EXPECT_EQ(CallEntry("KR_Exit"), 0);
    // Tips are real dialogs: the harness reads them when they are up and closes them.
    AllowReal(AFX_MODAL_DIALOG);
    OnModalShown([this](CWnd* dlg) {
      char title[128] = {}, text[256] = {};
      ::GetWindowTextA(dlg->m_hWnd, title, sizeof title);
      ::GetDlgItemTextA(dlg->m_hWnd, 14056, text, sizeof text);
      tips_.push_back({title, text});
      buttonsShown_ = ::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, IDCANCEL)) ? 2 : 1;
      ::PostMessageA(dlg->m_hWnd, WM_COMMAND, IDOK, 0);
    });
  }
  void TearDown() override {
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    KR_ResetTradeSet();
    KrWindowTest::TearDown();
  }

  void RegisterStandIns(bool hotkey, bool stock) {
    KR_RegistWndInfo(30000, 30001, 1, "极速交易", "极速交易", GetModuleHandleA(nullptr), RUNTIME_CLASS(CStandInDlg),
                     nullptr);
    if (hotkey)
      KR_RegistWndInfo(30000, 30002, 1, "热键交易", "热键交易", GetModuleHandleA(nullptr), RUNTIME_CLASS(CStandInDlg),
                       nullptr);
    if (stock)
      KR_RegistWndInfo(30000, 30003, 1, "股票热键", "股票热键", GetModuleHandleA(nullptr), RUNTIME_CLASS(CStandInDlg),
                       nullptr);
  }

  CDialog_SysSet* Open() {
    RECT rc = {40, 40, 0, 0};
    if (KR_ActivaWnd(0, 10000, 10001, rc) != 0) return nullptr;
    CObject* obj = nullptr;
    KR_GetWnd(-1, 10000, 10001, obj);
    return static_cast<CDialog_SysSet*>(obj);
  }

  static bool IsOpen() {
    CObject* obj = nullptr;
    KR_GetWnd(-1, 10000, 10001, obj);
    return obj != nullptr;
  }

  static std::vector<std::string> Tabs(CDialog_SysSet* d) {
    std::vector<std::string> out;
    HWND tab = ::GetDlgItem(d->m_hWnd, 14034);
    int n = TabCtrl_GetItemCount(tab);
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      TCITEMA item = {};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      TabCtrl_GetItem(tab, i, &item);
      out.push_back(text);
    }
    return out;
  }

  static void SelectTab(CDialog_SysSet* d, int i) {
    HWND tab = ::GetDlgItem(d->m_hWnd, 14034);
    TabCtrl_SetCurSel(tab, i);
    NMHDR nm = {tab, 14034, (UINT)TCN_SELCHANGE};
    ::SendMessageA(d->m_hWnd, WM_NOTIFY, 14034, (LPARAM)&nm);
  }

  static int TabIndex(CDialog_SysSet* d, const char* text) {
    auto t = Tabs(d);
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i] == text) return (int)i;
    return -1;
  }

  // Pumps until every posted message of this thread was handled.
  static void Drain() {
    PumpUntil([] { return HIWORD(::GetQueueStatus(QS_POSTMESSAGE | QS_INPUT)) == 0; }, 3000);
  }

  // Presses "确定" and pumps until the confirm has shown something or closed the window.
  // A confirm refused with one tip of this title and text, nothing written.
  void ExpectRefused(CDialog_SysSet* d, const char* title, const char* text, int writes) {
    tips_.clear();
    Confirm(d);
    ASSERT_EQ(tips_.size(), 1u) << text;
    EXPECT_EQ(tips_[0].title, title);
    EXPECT_EQ(tips_[0].text, text);
    EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);
  }

  void Confirm(CDialog_SysSet* d) {
    size_t tips = tips_.size(), modals = ModalLog().size();
    ::PostMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(14020, BN_CLICKED), (LPARAM)::GetDlgItem(d->m_hWnd, 14020));
    PumpUntil([&] { return tips_.size() > tips || ModalLog().size() > modals || !IsOpen(); }, 3000);
    Drain();
  }

  // Opens the key cell and presses vk into its editor.
  static void PressInCell(CXListCtrl& list, int row, int col, UINT vk) {
    ASSERT_TRUE(list.OpenEdit(row, col));
    CXEdit* edit = list.GetEditor();
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit->m_hWnd);
    PostKey(edit->m_hWnd, vk);
    Drain();
  }

  static void SetMods(bool shift, bool ctrl, bool alt) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_LSHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
    keys[VK_MENU] = alt ? 0x80 : 0;
    keys[VK_LMENU] = alt ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }

  // The peer with its default accounts and market.
  static bool StartPeer(CKR_TestPeer& peer) {
    KR_PeerConfig cfg;
    KR_PeerDefaultConfig(&cfg);
    return peer.Start(cfg) == 0;
  }
  // A market server of a kind on the peer's market port; its handle (its code list comes after its login).
  static int MarketServer(CKR_TestPeer& peer, KRRADORIVU_TYPE type) {
    CKRRADorivuServerInfo entry;
    memset(&entry, 0, sizeof entry);
    strcpy(entry.szAddress, "127.0.0.1");
    entry.nPort = peer.Port(KR_PEER_MARKET);
    strcpy(entry.szText1, "A");
    return KR_RADorivuCreateServer(type, &entry, 1, 0);
  }
  struct Tip {
    std::string title, text;
  };
  std::string home_;
  std::vector<Tip> tips_;
  int buttonsShown_ = 0;
};

}  // namespace

TEST_F(SettingsWindowTest, TabsFollowTheRegisteredWindows) {
  struct Case {
    bool hotkey, stock;
    std::vector<std::string> tabs;
    int opening;
  } cases[] = {
      {false, false, {"风控设置", "交易下单", "费率设置", "极速交易"}, 0},
      {true, false, {"风控设置", "交易下单", "费率设置", "极速交易", "热键交易"}, 0},
      {false, true, {"风控设置", "交易下单", "费率设置", "热键交易(股票)", "极速交易"}, 3},
      {true, true, {"风控设置", "交易下单", "费率设置", "热键交易(股票)", "极速交易", "热键交易"}, 3},
  };
  for (const Case& c : cases) {
    KR_ResetHub();
    KR_SetHubHomeFolder(home_.c_str());
    ASSERT_EQ(CallEntry("KR_RegistInit"), 0);
    RegisterStandIns(c.hotkey, c.stock);
    CDialog_SysSet* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextOf(d->m_hWnd), "交易设置");
    EXPECT_EQ(Tabs(d), c.tabs);
    EXPECT_EQ(TabCtrl_GetCurSel(::GetDlgItem(d->m_hWnd, 14034)), c.opening);
    EXPECT_EQ(IsVisible(d->m_risk.m_hWnd), c.opening == 0);
    EXPECT_EQ(IsVisible(d->m_stockDlg.m_hWnd), c.opening == 3);
  }
  CDialog_SysSet* d = nullptr;
  ASSERT_NE(d = Open(), nullptr);

  // Every tab shows its group and nothing else.
  struct Group {
    const char* tab;
    std::vector<CWnd*> shown;
  } groups[] = {
      {"风控设置", {&d->m_risk}},
      {"交易下单", {&d->m_rapid}},
      {"费率设置", {&d->m_rate}},
      {"热键交易(股票)", {&d->m_stockDlg, &d->m_stock, &d->m_stock1}},
      {"极速交易", {&d->m_topSpeed, &d->m_order, &d->m_ladder}},
      {"热键交易", {&d->m_hotkeySpeed, &d->m_hotkey, &d->m_hotkey1}},
  };
  std::vector<CWnd*> all = {&d->m_risk,     &d->m_rapid, &d->m_rate,   &d->m_stockDlg,    &d->m_stock,  &d->m_stock1,
                            &d->m_topSpeed, &d->m_order, &d->m_ladder, &d->m_hotkeySpeed, &d->m_hotkey, &d->m_hotkey1};
  int shot = 0;
  for (const Group& g : groups) {
    int i = TabIndex(d, g.tab);
    ASSERT_GE(i, 0) << g.tab;
    SelectTab(d, i);
    Drain();
    for (CWnd* w : all) {
      bool want = std::find(g.shown.begin(), g.shown.end(), w) != g.shown.end();
      EXPECT_EQ(IsVisible(w->m_hWnd), want) << g.tab;
    }
    if (std::string(g.tab) == "费率设置")
      for (int id :
           {14096, 14097, 14098, 14016, 14099, 14017, 14018, 14020, 14100, 14101, 14023, 14021, 14024, 14102}) {
        HWND e = ::GetDlgItem(d->m_rate.m_hWnd, id);
        EXPECT_TRUE(e && IsVisible(e)) << id;
        EXPECT_EQ(TextOf(e), "0") << id;
        RECT r;
        ::GetWindowRect(e, &r);
        POINT c = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        EXPECT_EQ(WindowAtPoint(d->m_hWnd, c), e) << id;  // nothing of the window lies over it
      }
    std::string name = "SettingsWindow_tab" + std::to_string(++shot);
    EXPECT_TRUE(SaveScreenshot(d->m_hWnd, ScreenshotPath((name + ".png").c_str()).c_str()));
    if (g.shown.size() == 3) {
      // The lower page of a container, scrolled into view, and back.
      CRect rc;
      g.shown[0]->GetClientRect(&rc);
      ::PostMessageA(g.shown[0]->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, rc.bottom / 3 - 4), 0);
      Drain();
      EXPECT_TRUE(SaveScreenshot(d->m_hWnd, ScreenshotPath((name + "_lower.png").c_str()).c_str()));
      ::PostMessageA(g.shown[0]->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
      Drain();
    }
  }
  // The pages sit under the tab strip, 6 pixels in, 65 pixels shorter than the client area.
  CRect client, page;
  d->GetClientRect(&client);
  ::GetWindowRect(d->m_risk.m_hWnd, &page);
  d->ScreenToClient(&page);
  EXPECT_EQ(page.left, 6);
  EXPECT_EQ(page.top, 23);
  EXPECT_EQ(page.Height(), client.Height() - 65);
}

TEST_F(SettingsWindowTest, ContainersScrollByThreePixels) {
  RegisterStandIns(true, false);
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  SelectTab(d, TabIndex(d, "极速交易"));
  Drain();
  CKR_PageContainer& c = d->m_topSpeed;
  auto topOf = [&](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    c.ScreenToClient(&r);
    return r.top;
  };
  int top0 = topOf(d->m_order);
  EXPECT_EQ(top0, 0);
  struct Step {
    UINT msg;
    WPARAM wp;
    int pos;
  } steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 1},
      {WM_VSCROLL, SB_PAGEDOWN, 11},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 12},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 11},
      {WM_VSCROLL, SB_LINEUP, 10},
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 4},
      {WM_VSCROLL, SB_PAGEUP, 0},
      {WM_VSCROLL, SB_LINEUP, 0},
  };
  for (const Step& s : steps) {
    ::PostMessageA(c.m_hWnd, s.msg, s.wp, 0);
    Drain();
    EXPECT_EQ(c.GetScrollPos(SB_VERT), s.pos) << s.msg << "/" << s.wp;
    EXPECT_EQ(topOf(d->m_order), top0 - 3 * s.pos) << s.msg << "/" << s.wp;
  }
  // The bottom page starts 4 pixels below the container's client area.
  CRect rc;
  c.GetClientRect(&rc);
  EXPECT_EQ(topOf(d->m_ladder), rc.bottom + 4);
}

TEST_F(SettingsWindowTest, KeysAreCapturedInListCells) {
  RegisterStandIns(true, true);
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  SelectTab(d, TabIndex(d, "极速交易"));
  Drain();
  SetMods(false, false, false);

  // Ladder: "撤销全部" (row 7) takes X; F1 in "卖出" (row 1) is "买入"'s already.
  CXListCtrl& ladder = d->m_ladder.m_list;
  PressInCell(ladder, 7, 2, 'X');
  EXPECT_EQ(d->m_ladder.Records()[7].key, 'X');
  EXPECT_STREQ(d->m_ladder.Records()[7].keyName, "X");
  EXPECT_EQ(ladder.GetItemText(7, 2), "X");
  PressInCell(ladder, 1, 2, VK_F1);
  ASSERT_EQ(tips_.size(), 1u);
  EXPECT_EQ(tips_[0].title, "下单热键");
  EXPECT_EQ(tips_[0].text, "快捷键不能重复设置");
  EXPECT_EQ(buttonsShown_, 1);
  EXPECT_EQ(d->m_ladder.Records()[1].key, VK_F3);
  PressInCell(ladder, 1, 2, VK_BACK);
  EXPECT_EQ(d->m_ladder.Records()[1].key, -1);
  EXPECT_EQ(ladder.GetItemText(1, 2), "关闭");

  // Option hot-key page: Alt+Z with the modifier, Shift+8 as "*".
  SelectTab(d, TabIndex(d, "热键交易"));
  Drain();
  CXListCtrl& actions = d->m_hotkey.m_actions;
  SetMods(false, false, true);
  PressInCell(actions, 0, 1, 'Q');
  SetMods(true, false, false);
  PressInCell(actions, 1, 1, '8');
  SetMods(false, false, false);
  EXPECT_STREQ(d->m_hotkey.Records()[0].keyName, "Alt+Q");
  EXPECT_EQ(d->m_hotkey.Records()[0].modifier, 18);
  EXPECT_EQ(d->m_hotkey.Records()[1].key, 106);
  EXPECT_STREQ(d->m_hotkey.Records()[1].keyName, "*");
  EXPECT_EQ(actions.GetItemText(0, 1), "Alt+Q");

  // Rapid-order page: F7 binds, a digit alone is refused.
  SelectTab(d, TabIndex(d, "交易下单"));
  Drain();
  tips_.clear();
  PressInCell(d->m_rapid.m_list, 2, 3, VK_F7);
  EXPECT_EQ(d->m_rapid.Records()[2].key, VK_F7);
  EXPECT_EQ(d->m_rapid.m_list.GetItemText(2, 3), "F7");
  PressInCell(d->m_rapid.m_list, 3, 3, '5');
  ASSERT_EQ(tips_.size(), 1u);
  EXPECT_EQ(tips_[0].text, "快捷键不能单独为数字");
  EXPECT_EQ(tips_[0].title, "热键交易");
  EXPECT_EQ(d->m_rapid.Records()[3].key, VK_F4);
  EXPECT_TRUE(SaveScreenshot(d->m_hWnd, ScreenshotPath("SettingsWindow_keys.png").c_str()));
}

// An item clicked in a key page's drop-down reaches the page's record and the confirm stores it: the ladder's
// price in its one combo column, the rapid-order page's book price and offset in their two columns.
TEST_F(SettingsWindowTest, KeyPagesTakeTheirDropDownChoices) {
  RegisterStandIns(false, false);
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  // Clicks the first item shown in the cell's drop-down other than `was`; returns that item.
  auto choose = [](CXListCtrl& list, int row, int col, int was) {
    CRect rc;
    list.GetSubItemRect(row, col, LVIR_BOUNDS, rc);
    Click(list.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    Drain();
    if (!list.GetCombo()) {
      ADD_FAILURE() << "no drop-down at " << row << "/" << col;
      return -1;
    }
    COMBOBOXINFO info = {sizeof info};
    ::GetComboBoxInfo(list.GetCombo()->m_hWnd, &info);
    int item = (int)::SendMessageA(info.hwndList, LB_GETTOPINDEX, 0, 0);
    if (item == was) ++item;
    RECT at = {};
    ::SendMessageA(info.hwndList, LB_GETITEMRECT, item, (LPARAM)&at);
    Click(info.hwndList, (at.left + at.right) / 2, (at.top + at.bottom) / 2);
    PumpUntil([&] { return list.GetCombo() == nullptr; }, 3000);
    Drain();
    return item;
  };

  SelectTab(d, TabIndex(d, "极速交易"));
  Drain();
  std::vector<KR_struShortCut>& ladder = d->m_ladder.Records();
  int sell = -1;
  for (int i = 0; i < (int)ladder.size() && sell < 0; ++i)
    if (ladder[i].action == KR_LADDER_SELL) sell = i;
  ASSERT_GE(sell, 0);
  int sellNow = choose(d->m_ladder.m_list, sell, 1, ladder[sell].price);
  EXPECT_EQ(ladder[sell].price, sellNow);

  SelectTab(d, TabIndex(d, "交易下单"));
  Drain();
  std::vector<KR_struQXShortKey>& rapid = d->m_rapid.Records();
  ASSERT_FALSE(rapid.empty());
  int offsetWas = rapid[0].priceOffset;
  int bookNow = choose(d->m_rapid.m_list, 0, 1, rapid[0].bookPrice);
  EXPECT_EQ(rapid[0].bookPrice, bookNow);
  EXPECT_EQ(rapid[0].priceOffset, offsetWas);
  int offsetNow = choose(d->m_rapid.m_list, 0, 2, offsetWas);
  EXPECT_EQ(rapid[0].bookPrice, bookNow);
  EXPECT_EQ(rapid[0].priceOffset, offsetNow);

  size_t ladderRows = ladder.size();
  Confirm(d);
  EXPECT_TRUE(tips_.empty());
  EXPECT_FALSE(IsOpen());
  auto storedLadder = Stored<KR_struShortCut>(KR_GetShortCut);
  ASSERT_EQ(storedLadder.size(), ladderRows);
  EXPECT_EQ(storedLadder[sell].price, sellNow);
  auto storedRapid = Stored<KR_struQXShortKey>(KR_GetQXShortKey);
  ASSERT_FALSE(storedRapid.empty());
  EXPECT_EQ(storedRapid[0].bookPrice, bookNow);
  EXPECT_EQ(storedRapid[0].priceOffset, offsetNow);
}

TEST_F(SettingsWindowTest, EmptyRiskFieldsStopOrReturn) {
  RegisterStandIns(false, false);
  int writes = KR_GetTradeSetWriteCount();
  struct Case {
    int field, sw;
    const char* title;
    const char* text;
  } cases[] = {
      {14030, 14024, "风险控制——保证金", "保证金低于下限不进行保证金开仓为\"空\"!"},
      {14037, 14025, "风险控制——限仓限购", "投机持仓限制数量为\"空\"!"},
      {14031, 14025, "风险控制——限仓限购", "单个标的单边限仓数量(全部）为\"空\"!"},
      {14018, 14034, "风险控制——交易提醒", "严重价外期权合约不进行开仓（认购）为\"空\"!"},
      {14020, 0, "风险控制——交易提醒", "临近到期期权合约提示（剩余交易日）为\"空\"!"},
  };
  for (const Case& c : cases) {
    CDialog_SysSet* d = Open();
    ASSERT_NE(d, nullptr);
    tips_.clear();
    if (c.sw) d->m_risk.CheckDlgButton(c.sw, BST_CHECKED);
    d->m_risk.SetDlgItemText(c.field, "");
    Confirm(d);
    ASSERT_EQ(tips_.size(), 1u) << c.field;
    EXPECT_EQ(tips_[0].title, c.title);
    EXPECT_EQ(tips_[0].text, c.text);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);
    // "取消" closes without writing.
    ::SendMessageA(d->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    Drain();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);
  }

  // Unticked: the stored value comes back and the confirm goes on.
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  tips_.clear();
  d->m_risk.SetDlgItemText(14030, "");
  Confirm(d);
  EXPECT_TRUE(tips_.empty());
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes + 11);
  auto risk = Stored<KR_struWindContTrade>(KR_GetWindContTrade);
  ASSERT_FALSE(risk.empty());
  EXPECT_EQ((long long)risk[0].value1, 50000);
}

TEST_F(SettingsWindowTest, ConfirmRefusals) {
  RegisterStandIns(false, false);
  int writes = KR_GetTradeSetWriteCount();

  // Largest amount 0 on the option hot-key page.
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  d->m_hotkey.SetDlgItemText(14046, "0");
  ExpectRefused(d, "热键交易", "最大单笔委托数量张数不能为0", writes);

  // A sound file that is no wave file.
  d->m_hotkey.SetDlgItemText(14046, "100");
  d->m_order.SetDlgItemText(14019, "C:\\sound\\ok.mp3");
  ExpectRefused(d, "设置", "音频文件格式不对，只支持wav的音频文件!", writes);

  // A wave file whose path is longer than its field: refused whole (it was cut to 259 characters, the path
  // of another file).
  const std::string longPath = "C:\\sound\\" + std::string(260 - 13, 'a') + ".wav";
  ASSERT_EQ(longPath.size(), 260u);
  d->m_order.SetDlgItemText(14019, longPath.c_str());
  ExpectRefused(d, "设置", "音频文件路径过长，最多259个字符!", writes);
  d->m_order.SetDlgItemText(14019, "");

  // 400 nines pasted into the hot-key page's largest amount: held to the typing rule (7 digits), the paste is
  // refused whole at the field with its reason and the field keeps its text. Left in the field another way, the
  // confirm's tip names the field's limit, not "不能为0", and nothing is written.
  d->m_hotkey.m_maxEdit.SetWindowText("100");
  ASSERT_TRUE(PutOnClipboard(d->m_hWnd, std::string(400, '9').c_str()));
  d->m_hotkey.m_maxEdit.SetSel(0, -1);
  d->m_hotkey.m_maxEdit.SendMessage(WM_PASTE);
  EXPECT_EQ("100", std::string(TextOf(d->m_hotkey.m_maxEdit.m_hWnd)));
  EXPECT_NE(std::string::npos, KrEditTipText(d->m_hotkey.m_maxEdit.m_hWnd).find("整数最多7位"))
      << KrEditTipText(d->m_hotkey.m_maxEdit.m_hWnd);
  KrHideEditTip();
  d->m_hotkey.m_maxEdit.SetWindowText(std::string(400, '9').c_str());
  ASSERT_EQ(d->m_hotkey.m_maxEdit.GetWindowTextLength(), 400);
  ExpectRefused(d, "热键交易", "最大单笔委托数量张数不能超过9999999", writes);
  d->m_hotkey.SetDlgItemText(14046, "100");

  // The trade page's largest amount (the same id on another page) pastes through the same rule: 400 nines are
  // refused whole with the field's reason, a spreadsheet cell's "2000\r\n" goes in as its number.
  d->m_order.m_maxEdit.SetWindowText("100");
  ASSERT_TRUE(PutOnClipboard(d->m_hWnd, std::string(400, '9').c_str()));
  d->m_order.m_maxEdit.SetSel(0, -1);
  d->m_order.m_maxEdit.SendMessage(WM_PASTE);
  EXPECT_EQ("100", std::string(TextOf(d->m_order.m_maxEdit.m_hWnd)));
  EXPECT_NE(std::string::npos, KrEditTipText(d->m_order.m_maxEdit.m_hWnd).find("整数最多7位"))
      << KrEditTipText(d->m_order.m_maxEdit.m_hWnd);
  KrHideEditTip();
  ASSERT_TRUE(PutOnClipboard(d->m_hWnd, "2000\r\n"));
  d->m_order.m_maxEdit.SetSel(0, -1);
  d->m_order.m_maxEdit.SendMessage(WM_PASTE);
  EXPECT_EQ("2000", std::string(TextOf(d->m_order.m_maxEdit.m_hWnd)));
  d->m_order.SetDlgItemText(14046, "100");

  // WM_USER+259 closes without saving.
  ::PostMessageA(d->m_hWnd, WM_KR_WNDEXIT, 0, 0);
  PumpUntil([] { return !IsOpen(); }, 2000);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);

  // With the option hot-key window registered, a common contract is checked against the market: with
  // no option market server the check fails at once (the row keeps its code); the window stays open.
  RegisterStandIns(true, false);
  d = Open();
  ASSERT_NE(d, nullptr);
  tips_.clear();
  d->m_hotkey1.m_list.SetItemText(0, 0, "10000001");
  d->m_hotkey1.m_list.SetItemText(0, 1, "F8");
  strcpy(d->m_hotkey1.Codes()[0].keyName, "F8");
  AnswerMessageBox("提示", IDOK);
  Confirm(d);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ(ModalLog().back().text, "请输入正确的合约编码");
  EXPECT_EQ(d->m_hotkey1.m_list.GetItemText(0, 0), "10000001");
  EXPECT_STREQ(d->m_hotkey1.Codes()[0].code, "10000001");
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(g_settingChanged, 0);
}

TEST_F(SettingsWindowTest, CommonContractsAgainstTheOptionMarket) {
  CKR_TestPeer peer;
  ASSERT_TRUE(StartPeer(peer));
  int option = MarketServer(peer, KRRADORIVU_OPTION);
  ASSERT_GT(option, 0);

  RegisterStandIns(true, true);
  int writes = KR_GetTradeSetWriteCount();
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  // Row 0 names a contract the market's code list does not hold; row 1 has a code but no key.
  d->m_hotkey1.m_list.SetItemText(0, 0, "99999999");
  d->m_hotkey1.m_list.SetItemText(0, 1, "F8");
  strcpy(d->m_hotkey1.Codes()[0].keyName, "F8");
  d->m_hotkey1.m_list.SetItemText(1, 0, "");
  AnswerMessageBox("提示", IDOK);
  Confirm(d);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ(ModalLog().back().text, "请输入正确的合约编码");
  EXPECT_EQ(d->m_hotkey1.m_list.GetItemText(0, 0), "");
  EXPECT_EQ(d->m_hotkey1.m_list.GetItemText(0, 1), "");
  EXPECT_STREQ(d->m_hotkey1.Codes()[0].code, "");
  EXPECT_STREQ(d->m_hotkey1.Codes()[0].keyName, "");
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);

  // The stock hot-key page's largest amount: 400 nines pasted are refused at the field with its reason; left in
  // the field, the confirm names the limit and writes nothing.
  d->m_stock.m_maxEdit.SetWindowText("1000");
  ASSERT_TRUE(PutOnClipboard(d->m_hWnd, std::string(400, '9').c_str()));
  d->m_stock.m_maxEdit.SetSel(0, -1);
  d->m_stock.m_maxEdit.SendMessage(WM_PASTE);
  EXPECT_EQ("1000", std::string(TextOf(d->m_stock.m_maxEdit.m_hWnd)));
  EXPECT_NE(std::string::npos, KrEditTipText(d->m_stock.m_maxEdit.m_hWnd).find("未粘贴"));
  KrHideEditTip();
  d->m_stock.m_maxEdit.SetWindowText(std::string(400, '9').c_str());
  ASSERT_EQ(d->m_stock.m_maxEdit.GetWindowTextLength(), 400);
  ExpectRefused(d, "热键交易(股票)", "最大单笔委托数量股数不能超过9999999", writes);
  d->m_stock.SetDlgItemText(14070, "1000000");

  // With no contract filled in, the check passes and the confirm saves.
  Confirm(d);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes + 11);
  EXPECT_EQ(KR_RADorivuEndServer(option), 0);
}

// The main path against the peer's market: a contract the option code list holds, typed into the option
// hot-key page's common contracts with a key, and a security of the stock code list in the stock page's
// common securities, pass the confirm and are saved with their keys; a stock code the list does not hold
// is refused with the stock page's own text and cleared.
TEST_F(SettingsWindowTest, CommonContractsListedAtTheMarketAreSaved) {
  CKR_TestPeer peer;
  ASSERT_TRUE(StartPeer(peer));
  const int option = MarketServer(peer, KRRADORIVU_OPTION), stock = MarketServer(peer, KRRADORIVU_STOCK);
  ASSERT_GT(option, 0);
  ASSERT_GT(stock, 0);
  // The first code of a server's code list (of its kind, code field width wide), once the list has come.
  auto firstCode = [](int server, int kind, size_t width) {
    std::string code;
    PumpUntil(
        [&] {
          char* rows = nullptr;
          int count = 0;
          if (KR_RADorivuGetMaintianData(server, kind, rows, count, 0, nullptr, 0, (KR_ENUM_TICKDATA)0) == 0 && rows &&
              count > 0)
            code.assign(rows, strnlen(rows, width));
          delete[] rows;
          return !code.empty();
        },
        20000);
    return code;
  };
  const std::string contract = firstCode(option, 1012, 16), security = firstCode(stock, 1010, 24);
  ASSERT_FALSE(contract.empty());
  ASSERT_FALSE(security.empty());

  RegisterStandIns(true, true);
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  auto fill = [](CKR_ParamPageBase& page, int row, const std::string& code, int key, const char* keyName) {
    page.m_list.SetItemText(row, 0, code.c_str());
    page.m_list.SetItemText(row, 1, keyName);
    page.Codes()[row].key = key;
    strcpy(page.Codes()[row].keyName, keyName);
  };
  // A stock code the list does not hold: refused with the stock page's text, the row cleared, nothing written.
  const int writes = KR_GetTradeSetWriteCount();
  fill(d->m_hotkey1, 0, contract, VK_F8, "F8");
  fill(d->m_stock1, 0, "999999", VK_F9, "F9");
  AnswerMessageBox("提示", IDOK);
  Confirm(d);
  ASSERT_FALSE(ModalLog().empty());
  EXPECT_EQ(ModalLog().back().text, "请输入正确的证券代码");
  EXPECT_EQ(d->m_stock1.m_list.GetItemText(0, 0), "");
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes);
  ASSERT_TRUE(IsOpen());
  // Listed codes: saved with their keys.
  fill(d->m_stock1, 0, security, VK_F9, "F9");
  Confirm(d);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes + 11);
  const auto contracts = Stored<KR_struShortCutCode>(KR_Get_ShortCutCode);
  ASSERT_FALSE(contracts.empty());
  EXPECT_EQ(std::string(contracts[0].code), contract);
  EXPECT_EQ(contracts[0].key, VK_F8);
  EXPECT_STREQ(contracts[0].keyName, "F8");
  const auto securities = Stored<KR_struHotKeyStock>(KR_Get_HotKeyStock);
  ASSERT_FALSE(securities.empty());
  EXPECT_EQ(std::string(securities[0].code), security);
  EXPECT_EQ(securities[0].key, VK_F9);
  EXPECT_STREQ(securities[0].keyName, "F9");
  EXPECT_EQ(KR_RADorivuEndServer(stock), 0);
  EXPECT_EQ(KR_RADorivuEndServer(option), 0);
}

TEST_F(SettingsWindowTest, ConfirmWritesEverySetterAndTellsTheHub) {
  RegisterStandIns(false, false);
  RECT rc = {300, 300, 0, 0};
  ASSERT_EQ(KR_ActivaWnd(0, 30000, 30001, rc), 0);  // a trade window that hears the change
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  int writes = KR_GetTradeSetWriteCount();

  d->m_risk.CheckDlgButton(14025, BST_CHECKED);
  d->m_risk.SetDlgItemText(14018, "0.29");
  d->m_risk.SetDlgItemText(14031, "6000");
  d->m_order.SetDlgItemText(14012, "");  // empty quick amount: the stored 1 returns
  d->m_order.SetDlgItemText(14013, "7");
  d->m_order.CheckDlgButton(14004, BST_UNCHECKED);
  d->m_order.CheckDlgButton(14006, BST_CHECKED);
  ::SendMessageA(d->m_order.m_hWnd, WM_COMMAND, MAKEWPARAM(14006, BN_CLICKED), 0);
  EXPECT_FALSE(IsEnabled(::GetDlgItem(d->m_order.m_hWnd, 14005)));
  EXPECT_TRUE(IsEnabled(::GetDlgItem(d->m_order.m_hWnd, 14007)));
  ::SendDlgItemMessageA(d->m_order.m_hWnd, 14007, CB_SETCURSEL, 6, 0);
  d->m_rate.SetDlgItemText(14096, "2.5");
  d->m_rate.SetDlgItemText(14102, "abc");
  d->m_hotkey.SetDlgItemText(14046, "321");
  d->m_stock.SetDlgItemText(14070, "5000");
  d->m_stock1.CheckDlgButton(14077, BST_CHECKED);
  d->m_stock1.CheckDlgButton(14081, BST_CHECKED);
  d->m_stock1.SetDlgItemText(14103, "60");

  Confirm(d);
  EXPECT_TRUE(tips_.empty());
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(KR_GetTradeSetWriteCount(), writes + 11);
  EXPECT_EQ(g_settingChanged, 1);

  auto risk = Stored<KR_struWindContTrade>(KR_GetWindContTrade);
  int seen = 0;
  for (const KR_struWindContTrade& r : risk) {
    if (r.kind == KR_RISK_SIDE_POSITION) {
      EXPECT_EQ(r.enabled, 1);
      EXPECT_EQ((long long)r.value1, 6000);
      ++seen;
    }
    if (r.kind == KR_RISK_SPECULATIVE) {
      EXPECT_EQ(r.enabled, 1);
      ++seen;
    }
    if (r.kind == KR_RISK_DEEP_OUT_OF_MONEY) {
      EXPECT_EQ((long long)r.value1, 29);
      EXPECT_EQ((int)r.value2, 500);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 3);
  auto order = Stored<KR_struDefaultParam>(KR_GetDefaultParam);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].quickAmount[0], 1);
  EXPECT_EQ(order[0].quickAmount[1], 7);
  EXPECT_EQ(order[0].condBuyPriceKind, 1);
  EXPECT_EQ(order[0].condBuyPriceIndex, 6);
  auto rate = Stored<KR_struRateParam>(KR_GetRateParam);
  ASSERT_EQ(rate.size(), 1u);
  EXPECT_EQ(rate[0].shanghai[0], 2);
  EXPECT_EQ(rate[0].shenzhen[6], 0);
  // The parameter records as merged from their two pages.
  auto hot = Stored<KR_struParamHotKeyTrd>(KR_GetParam_HotKeyTrd);
  ASSERT_EQ(hot.size(), 1u);
  EXPECT_EQ(hot[0].maxOrderAmount, 321);
  EXPECT_EQ(hot[0].autoPriceBase, 6);
  EXPECT_EQ(hot[0].sameContractBothSides, 1);
  auto stock = Stored<KR_struParamHotKeyStock>(KR_GetParam_HotKeyStock);
  ASSERT_EQ(stock.size(), 1u);
  EXPECT_EQ(stock[0].maxOrderAmount, 5000);
  EXPECT_EQ(stock[0].autoAmount, 2);
  EXPECT_EQ(stock[0].largestPercent, 60);
}

TEST_F(SettingsWindowTest, NumberFieldsFilterAndTidy) {
  RegisterStandIns(false, false);
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  HWND perUnderlying = ::GetDlgItem(d->m_risk.m_hWnd, 14031);
  HWND call = ::GetDlgItem(d->m_risk.m_hWnd, 14018);
  ::SetWindowTextA(perUnderlying, "1234567");
  ::SetFocus(perUnderlying);
  ::SendMessageA(perUnderlying, EM_SETSEL, 7, 7);
  TypeText(perUnderlying, "8");
  Drain();
  ASSERT_EQ(tips_.size(), 1u);
  EXPECT_EQ(tips_[0].title, "交易设置");
  EXPECT_EQ(tips_[0].text, "输入的数值范围限定为[0-9999999]");
  EXPECT_EQ(TextOf(perUnderlying), "1234567");

  // Two decimals at most; a leading point gets its zero when the field is left.
  ::SetWindowTextA(call, ".5");
  ::SetFocus(call);
  ::SendMessageA(call, EM_SETSEL, 2, 2);
  TypeText(call, "27");
  Drain();
  EXPECT_EQ(TextOf(call), ".52");
  ::SetFocus(perUnderlying);
  Drain();
  EXPECT_EQ(TextOf(call), "0.52");
  EXPECT_EQ(tips_.size(), 1u);
}

TEST_F(SettingsWindowTest, FineTuneStepAndAmountSpin) {
  RegisterStandIns(true, false);
  CDialog_SysSet* d = Open();
  ASSERT_NE(d, nullptr);
  SelectTab(d, TabIndex(d, "热键交易"));
  Drain();

  // The step typed into "委托数量" becomes the step of actions 16 and 17.
  CXListCtrl& fine = d->m_hotkey.m_fine;
  ASSERT_TRUE(fine.OpenEdit(1, 1));
  ASSERT_NE(fine.GetEditor(), nullptr);
  ::SetFocus(fine.GetEditor()->m_hWnd);
  ::SetWindowTextA(fine.GetEditor()->m_hWnd, "5");
  PostKey(fine.GetEditor()->m_hWnd, VK_RETURN);
  Drain();
  EXPECT_EQ(fine.GetItemText(1, 1), "5");
  int stepsSeen = 0;
  for (const KR_struShortCutHotKeyTrd& r : d->m_hotkey.Records()) {
    if (r.action == KR_HOTKEY_AMOUNT_UP || r.action == KR_HOTKEY_AMOUNT_DOWN) {
      EXPECT_EQ(r.step, 5);
      ++stepsSeen;
    }
    if (r.action == KR_HOTKEY_PRICE_UP) {
      EXPECT_EQ(r.step, 1);
    }
  }
  EXPECT_EQ(stepsSeen, 2);

  // The fixed-amount spin keeps 0 ... 999; an empty field becomes 1.
  HWND page = d->m_hotkey1.m_hWnd;
  HWND spin = ::GetDlgItem(page, 14060);
  struct Case {
    const char* before;
    int delta;
    const char* after;
  } cases[] = {{"999", -1, "999"}, {"998", -1, "999"}, {"0", 1, "0"}, {"5", 1, "4"}, {"", -1, "1"}};
  for (const Case& c : cases) {
    ::SetDlgItemTextA(page, 14064, c.before);
    NMUPDOWN ud = {};
    ud.hdr.hwndFrom = spin;
    ud.hdr.idFrom = 14060;
    ud.hdr.code = UDN_DELTAPOS;
    ud.iDelta = c.delta;
    ::SendMessageA(page, WM_NOTIFY, 14060, (LPARAM)&ud);
    EXPECT_EQ(TextOf(::GetDlgItem(page, 14064)), c.after) << c.before << " " << c.delta;
  }
}
