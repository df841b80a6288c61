// The column chooser run modally and driven once it is up: the lists it starts with (file or defaults),
// which buttons a selection enables, add with the duplicate refused, moves at both ends, remove down to
// none (确定 disabled), 确定 writing the file, a file that cannot be written keeping the dialog open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KrPath.h"
#include "KrShowSetDlg.h"
#include "KrWindowTest.h"
#include "LayoutStore.h"

namespace {

std::string ShotPath(const char* name) {
  char exe[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe, n);
  dir = KrPathJoin(dir.substr(0, dir.find_last_of('\\')), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return KrPathJoin(dir, name);
}

KRGRIDCTRL_HEAD H(const char* title, int id) {
  KRGRIDCTRL_HEAD h;
  std::snprintf(h.szTitle, sizeof h.szTitle, "%s", title);
  h.nType = 31009;
  h.nSize = 8;
  h.nDecimals = 4;
  h.nWidth = 80;
  h.nId = id;
  h.nAlign = 3;
  return h;
}

class ShowSetDlgTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    folder_ = FreshTempFolder("ShowSetDlgTest");
    path_ = KrPathJoin(folder_, "ShowSetUIData.data");
    catalogue_ = {H("合约编码", 0), H("最新", 3), H("涨幅(%)", 2), H("Delta", 601), H("隐含波动率", 608)};
    defaults_ = {H("合约编码", 0), H("最新", 3)};
  }
  void TearDown() override {
    RemoveFolder(folder_);
    KrWindowTest::TearDown();
  }
  // Selects a row of a list as a click does and tells the dialog.
  static void Select(CKR_ShowSet_Dlg& d, CKR_Com_ListCtrl& list, int row) {
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(row);
    d.SendMessage(WM_KRLIST_SELECT, row, (LPARAM)list.m_hWnd);
  }
  static void Press(CKR_ShowSet_Dlg& d, UINT id) { ::SendMessageA(::GetDlgItem(d.m_hWnd, id), BM_CLICK, 0, 0); }
  static bool Enabled(CKR_ShowSet_Dlg& d, UINT id) { return IsEnabled(::GetDlgItem(d.m_hWnd, id)); }
  static std::string Label(CKR_ShowSet_Dlg& d) { return (LPCSTR)TextOf(::GetDlgItem(d.m_hWnd, CKR_ShowSet_Dlg::kLabel)); }
  static std::vector<int> Ids(const std::vector<KRGRIDCTRL_HEAD>& v) {
    std::vector<int> out;
    for (const auto& h : v) out.push_back(h.nId);
    return out;
  }
  std::vector<int> FileIds() {
    KRGRIDCTRL_HEAD* heads = nullptr;
    int count = 0;
    std::vector<int> out;
    if (CKR_DataSaveEx().KR_GetShowSetData(heads, count, path_.c_str()) == 0)
      for (int i = 0; i < count; ++i) out.push_back(heads[i].nId);
    delete[] heads;
    return out;
  }

  std::string folder_, path_;
  std::vector<KRGRIDCTRL_HEAD> catalogue_, defaults_;
};

TEST_F(ShowSetDlgTest, EditsTheShownListAndWritesItOnOk) {
  CKR_ShowSet_Dlg dlg;
  dlg.SetCatalogue(catalogue_, defaults_);
  dlg.SetFilePath(path_.c_str());
  bool ran = false;
  OnModalShown([&](CWnd* w) {
    ran = true;
    CKR_ShowSet_Dlg& d = *static_cast<CKR_ShowSet_Dlg*>(w);
    EXPECT_EQ("显示设置", std::string((LPCSTR)TextOf(d.m_hWnd)));
    EXPECT_EQ(5, d.CatalogueList().GetListItems());
    EXPECT_EQ((std::vector<int>{0, 3}), Ids(d.Shown()));  // no file yet: the defaults
    EXPECT_EQ("增加 >>", std::string((LPCSTR)TextOf(::GetDlgItem(d.m_hWnd, CKR_ShowSet_Dlg::kAdd))));
    EXPECT_FALSE(Enabled(d, CKR_ShowSet_Dlg::kUp));
    EXPECT_FALSE(Enabled(d, CKR_ShowSet_Dlg::kDown));
    // A catalogue row enables only 增加; a shown row the other three.
    Select(d, d.CatalogueList(), 3);
    EXPECT_TRUE(Enabled(d, CKR_ShowSet_Dlg::kAdd));
    for (UINT id : {CKR_ShowSet_Dlg::kRemove, CKR_ShowSet_Dlg::kUp, CKR_ShowSet_Dlg::kDown})
      EXPECT_FALSE(Enabled(d, id)) << id;
    Press(d, CKR_ShowSet_Dlg::kAdd);
    EXPECT_EQ((std::vector<int>{0, 3, 601}), Ids(d.Shown()));
    EXPECT_EQ(3, d.ShownList().GetListItems());
    Select(d, d.CatalogueList(), 1);
    Press(d, CKR_ShowSet_Dlg::kAdd);
    EXPECT_EQ("该指标已显示", Label(d));
    EXPECT_EQ(3u, d.Shown().size());
    ASSERT_TRUE(SaveScreenshot(d.m_hWnd, ShotPath("ShowSetDlg_chooser.png").c_str()));
    // Moves: the first row does not go up, the last not down; the label is emptied by each press.
    Select(d, d.ShownList(), 0);
    EXPECT_FALSE(Enabled(d, CKR_ShowSet_Dlg::kAdd));
    EXPECT_TRUE(Enabled(d, CKR_ShowSet_Dlg::kUp));
    Press(d, CKR_ShowSet_Dlg::kUp);
    EXPECT_EQ("", Label(d));
    EXPECT_EQ((std::vector<int>{0, 3, 601}), Ids(d.Shown()));
    Select(d, d.ShownList(), 2);
    Press(d, CKR_ShowSet_Dlg::kDown);
    EXPECT_EQ((std::vector<int>{0, 3, 601}), Ids(d.Shown()));
    Press(d, CKR_ShowSet_Dlg::kUp);  // 601 up one; the selection follows it
    EXPECT_EQ((std::vector<int>{0, 601, 3}), Ids(d.Shown()));
    EXPECT_EQ(1, d.ShownList().GetSelectionMark());
    Press(d, CKR_ShowSet_Dlg::kUp);
    EXPECT_EQ((std::vector<int>{601, 0, 3}), Ids(d.Shown()));
    Select(d, d.ShownList(), 1);
    Press(d, CKR_ShowSet_Dlg::kRemove);
    EXPECT_EQ((std::vector<int>{601, 3}), Ids(d.Shown()));
    EXPECT_TRUE(Enabled(d, IDOK));
    Press(d, IDOK);
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_TRUE(ran);
  EXPECT_EQ((std::vector<int>{601, 3}), FileIds());

  // The next dialog starts from the file, in its order; removing every row disables 确定.
  CKR_ShowSet_Dlg again;
  again.SetCatalogue(catalogue_, defaults_);
  again.SetFilePath(path_.c_str());
  OnModalShown([&](CWnd* w) {
    CKR_ShowSet_Dlg& d = *static_cast<CKR_ShowSet_Dlg*>(w);
    EXPECT_EQ((std::vector<int>{601, 3}), Ids(d.Shown()));
    for (int i = 0; i < 2; ++i) {
      Select(d, d.ShownList(), 0);
      Press(d, CKR_ShowSet_Dlg::kRemove);
    }
    EXPECT_TRUE(d.Shown().empty());
    EXPECT_FALSE(Enabled(d, IDOK));
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, again.DoModal());
  EXPECT_EQ((std::vector<int>{601, 3}), FileIds());  // nothing written before 确定
}

TEST_F(ShowSetDlgTest, UnwritableFileOrNoPathKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    std::string path;
    const char* label;
  } cases[] = {
      {"a folder where the file should be", folder_, "显示设置保存失败"},
      {"no path", "", ""},
  };
  for (const Case& c : cases) {
    CKR_ShowSet_Dlg dlg;
    dlg.SetCatalogue(catalogue_, defaults_);
    dlg.SetFilePath(c.path.c_str());
    OnModalShown([&](CWnd* w) {
      CKR_ShowSet_Dlg& d = *static_cast<CKR_ShowSet_Dlg*>(w);
      EXPECT_EQ((std::vector<int>{0, 3}), Ids(d.Shown())) << c.name;
      Press(d, IDOK);
      EXPECT_TRUE(::IsWindowVisible(d.m_hWnd)) << c.name;
      EXPECT_EQ(c.label, Label(d)) << c.name;
      Press(d, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal()) << c.name;
  }
}

}  // namespace
