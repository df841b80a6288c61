// The show settings dialog against a hub home of its own: defaults without a file, the side link, the radio,
// OK writing one record that LayoutStore reads back and whose bytes match the file layout assembled here,
// and no data folder.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ComboTestHost.h"
#include "KrComboShowSetDlg.h"
#include "KrPath.h"
#include "KrWindowHubHost.h"
#include "LayoutStore.h"

namespace {

class ComboShowSetTest : public KrWindowTest {
 public:
  std::string home, file;
  void SetUp() override {
    KrWindowTest::SetUp();
    AllowReal(AFX_MODAL_DIALOG);
    home = FreshTempFolder("ComboShowSetTest");
    ASSERT_EQ(0, KR_SetHubHomeFolder(home.c_str()));
    file = KrPathJoin(home, "Data", "SelfHelpStrategy", "showset.data");
  }
  void TearDown() override {
    KR_SetHubHomeFolder(nullptr);
    RemoveFolder(home);
    KrWindowTest::TearDown();
  }
  static void Press(CWnd* dlg, UINT id) {
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, id));
  }
  // A press in a tick or radio cell's box, as the mouse gives it.
  static void PressCell(CKR_ShowSetGridCtrl& grid, int row, int col) {
    grid.EnsureVisible(row, col);
    grid.UpdateWindow();
    CRect r;
    grid.GetCellRect(row, col, &r);
    const int side = ::GetSystemMetrics(SM_CXHSCROLL) - 2;
    const int m = (int)grid.GetCell(row, col)->GetMargin();
    const CPoint at(r.left + m + (r.Width() - side) / 2 + side / 2, r.top + m + 2 + side / 3);
    ::PostMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpFor(0);  // the press and what it posts in turn are handled
  }
  static std::vector<krbuilder::ShowSetRowState> States(CKR_ShowSetDlg& d) { return d.Grid().States(); }
};

TEST_F(ComboShowSetTest, DefaultsSideLinkRadioAndOkWritesTheFileLayout) {
  CKR_ShowSetDlg dlg;
  bool ran = false;
  OnModalShown([&](CWnd* w) {
    ran = true;
    CKR_ShowSetDlg& d = *static_cast<CKR_ShowSetDlg*>(w);
    EXPECT_EQ(0, d.GetRecordCount());
    EXPECT_STREQ("15", TextOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_FONT)));
    EXPECT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_MIRROR)));
    EXPECT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_STRIKEUP)));
    std::vector<krbuilder::ShowSetRowState> s = States(d);
    ASSERT_EQ(28u, s.size());
    EXPECT_TRUE(s[5].call && s[5].put && s[19].bar && !s[7].call);
    ComboHostTest::Shot(d.m_hWnd, "showset");
    // Mirrored: ticking "委买量" (row 8) for calls ticks it for puts.
    PressCell(d.Grid(), 8, 0);
    s = States(d);
    EXPECT_TRUE(s[7].call && s[7].put);
    // Free: the sides part; back to synchronised, a row ticked on either side is ticked on both.
    Press(&d, KR_IDC_SHOWSET_FREE);
    PressCell(d.Grid(), 8, 1);
    s = States(d);
    EXPECT_TRUE(s[7].call && !s[7].put);
    PressCell(d.Grid(), 9, 1);
    EXPECT_TRUE(!States(d)[8].call && States(d)[8].put);
    Press(&d, KR_IDC_SHOWSET_SYNC);
    s = States(d);
    EXPECT_TRUE(s[7].call && s[7].put && s[8].call && s[8].put);
    EXPECT_EQ(0, d.GetSideLink());
    // The radio moves: "Gamma" (row 12) chosen, "持仓量" released; the inactive code row ignores presses.
    PressCell(d.Grid(), 12, 2);
    s = States(d);
    EXPECT_TRUE(s[11].bar && !s[19].bar);
    PressCell(d.Grid(), 1, 2);
    EXPECT_FALSE(States(d)[0].bar);
    Press(&d, KR_IDC_SHOWSET_STRIKEDOWN);
    NMUPDOWN ud = {};
    ud.hdr.hwndFrom = ::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_SPIN);
    ud.hdr.idFrom = KR_IDC_SHOWSET_SPIN;
    ud.hdr.code = UDN_DELTAPOS;
    ud.iDelta = -1;  // the up arrow
    d.SendMessage(WM_NOTIFY, KR_IDC_SHOWSET_SPIN, (LPARAM)&ud);
    EXPECT_STREQ("16", TextOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_FONT)));
    Press(&d, IDOK);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  ASSERT_TRUE(ran);

  // LayoutStore reads back what the dialog holds.
  KR_SelfHelpShowSet* records = nullptr;
  int count = 0;
  ASSERT_EQ(0, CKR_DataSaveEx().KR_GetSelfHelpShowSet(records, count, file.c_str()));
  ASSERT_EQ(1, count);
  ASSERT_NE(nullptr, dlg.GetRecord());
  EXPECT_EQ(0, std::memcmp(records, dlg.GetRecord(), sizeof(KR_SelfHelpShowSet)));
  delete[] records;

  // The bytes, assembled from the layout: head (12, 1, 7704), font, link, order, bar, heads, counts.
  std::vector<char> expect(12 + 7704, 0);
  auto put32 = [&](size_t at, int32_t v) { std::memcpy(expect.data() + at, &v, 4); };
  put32(0, 12);
  put32(4, 1);
  put32(8, 7704);
  const size_t r = 12;
  put32(r + 0, 16);
  put32(r + 4, 0);
  put32(r + 8, 0);
  put32(r + 12, 603);  // "Gamma"
  const std::vector<KRGRIDCTRL_HEAD> table = krbuilder::ShowSetColumnTable();
  const int ticked[] = {6, 7, 8, 9, 20, 22};  // 1-based table rows, in table order
  int n = 0;
  for (int row : ticked) {
    std::memcpy(expect.data() + r + 16 + 96 * n, &table[(size_t)row - 1], 96);
    std::memcpy(expect.data() + r + 3860 + 96 * n, &table[(size_t)row - 1], 96);
    ++n;
  }
  put32(r + 3856, n);
  put32(r + 7700, n);
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(expect.size(), bytes.size());
  for (int i = 0; i < 28; ++i) EXPECT_EQ(0, table[(size_t)i].nOffset + table[(size_t)i].nSize);
  EXPECT_TRUE(expect == bytes);

  // A second run starts from the file.
  CKR_ShowSetDlg again;
  OnModalShown([&](CWnd* w) {
    CKR_ShowSetDlg& d = *static_cast<CKR_ShowSetDlg*>(w);
    EXPECT_EQ(1, d.GetRecordCount());
    EXPECT_STREQ("16", TextOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_FONT)));
    EXPECT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_SYNC)));
    EXPECT_EQ(BST_CHECKED, CheckOf(::GetDlgItem(d.m_hWnd, KR_IDC_SHOWSET_STRIKEDOWN)));
    EXPECT_TRUE(States(d)[11].bar);
    Press(&d, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, again.DoModal());
}

TEST_F(ComboShowSetTest, WithoutADataFolderOkDoesNothing) {
  // A file where the data folder would be: the hub cannot make it.
  const std::string blocker = KrPathJoin(home, "Data");
  { std::ofstream(blocker) << "x"; }
  CKR_ShowSetDlg dlg;
  OnModalShown([&](CWnd* w) {
    CKR_ShowSetDlg& d = *static_cast<CKR_ShowSetDlg*>(w);
    EXPECT_TRUE(d.GetFilePath().IsEmpty());
    EXPECT_TRUE(States(d)[19].bar);  // the defaults
    Press(&d, IDOK);
    PumpFor(0);  // what OK posted in turn is handled (the dialog would end at once)
    EXPECT_TRUE(IsVisible(d.m_hWnd));  // still open
    EXPECT_TRUE(d.ContinueModal());
    Press(&d, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0, dlg.GetRecordCount());
}

}  // namespace
