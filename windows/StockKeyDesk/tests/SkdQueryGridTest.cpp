// The hot-key window's query grid hosted with rows: the menu of each pane kind (answered by the kit), the
// remembered row going with the command, heading clicks (column 0 ignored) sorting and posting the kind's
// refresh, Up and Down wrapping, Enter posting 32502 with the row in a kind-1 grid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrHubHome.h"
#include "KrMarketCodes.h"
#include "KrSkdQueryGrid.h"
#include "KrWindowTest.h"

namespace {

class GridHost : public CWnd {
 public:
  struct Seen {
    UINT msg;
    WPARAM wp;
  };
  std::vector<Seen> seen;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg >= 32500 && msg <= 32600) seen.push_back({msg, wp});
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class SkdQueryGridTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "查询", WS_POPUP | WS_VISIBLE,
                               20, 20, 420, 300, nullptr, nullptr, nullptr));
    ASSERT_TRUE(grid_.Create(CRect(0, 0, 400, 280), &host_, 7001, WS_CHILD | WS_VISIBLE));
    auto head = [](KRGRIDCTRL_HEAD& h, const char* title, int type, int offset, int size) {
      h = KRGRIDCTRL_HEAD();
      std::strncpy(h.szTitle, title, sizeof h.szTitle - 1);
      h.nType = type;
      h.nOffset = offset;
      h.nSize = size;
      h.nWidth = 100;
      h.nShow = 1;
      h.nAlign = 1;
    };
    head(heads_[0], "序", 31006, 0, 24);
    head(heads_[1], "证券代码", 31006, 0, 24);
    head(heads_[2], "证券名称", 31006, 24, 32);
    grid_.SetHeadInfo(heads_, 3, (int)sizeof(CKRDCM_struStockMarketCode));
    const char* codes[][2] = {{"600036", "招商银行"}, {"000001", "平安银行"}, {"600000", "浦发银行"}};
    for (int i = 0; i < 3; ++i) {
      std::memset(&rows_[i], 0, sizeof rows_[i]);
      std::strcpy(rows_[i].szCode, codes[i][0]);
      std::strcpy(rows_[i].szName, codes[i][1]);
    }
    grid_.SetGridCtrlData(reinterpret_cast<char*>(rows_), 3);
    for (int c = 0; c < grid_.GetColumnCount(); ++c) grid_.SetCellType(0, c, RUNTIME_CLASS(CKR_StockHeadGridCell));
  }
  void TearDown() override {
    if (grid_.m_hWnd) grid_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  CPoint CellCentre(int row, int col) {
    RECT rc = {};
    grid_.GetCellRect(row, col, &rc);
    return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  std::vector<std::string> Menus() {
    std::vector<std::string> v;
    for (const ModalRecord& r : ModalLog())
      if (r.kind == AFX_MODAL_MENU) v.push_back(r.text);
    return v;
  }
  bool Got(UINT msg, WPARAM wp) {
    return PumpUntil([&] {
      for (const GridHost::Seen& s : host_.seen)
        if (s.msg == msg && s.wp == wp) return true;
      return false;
    });
  }

  GridHost host_;
  CKR_SkdQueryGrid grid_;
  KRGRIDCTRL_HEAD heads_[3];
  CKRDCM_struStockMarketCode rows_[3];
};

TEST_F(SkdQueryGridTest, MenusPerKindCarryTheRememberedRow) {
  const struct {
    int kind;
    const char* items;
    UINT command;
  } kinds[] = {{1, "复制|刷新|撤单|全撤|追单|全追", 32504}, {2, "刷新", 32506}, {3, "刷新", 32507}, {4, "刷新", 32508}};
  for (const auto& k : kinds) {
    grid_.SetKind(k.kind);
    AnswerMenu(k.command);
    const CPoint at = CellCentre(2, 1);
    RightClick(grid_.m_hWnd, at.x, at.y);
    ASSERT_TRUE(Got(k.command, 2)) << k.kind;
    EXPECT_EQ(k.items, Menus().back()) << k.kind;
  }
  // Below the last row: the menu, with no row remembered; on the heading: no menu.
  grid_.SetKind(1);
  AnswerMenu(32505);
  RightClick(grid_.m_hWnd, 200, 270);
  ASSERT_TRUE(Got(32505, (WPARAM)-1));
  const size_t menus = Menus().size();
  const CPoint heading = CellCentre(0, 1);
  RightClick(grid_.m_hWnd, heading.x, heading.y);
  PumpFor(0);  // the click handled, and all it posted in turn
  EXPECT_EQ(menus, Menus().size());
}

TEST_F(SkdQueryGridTest, HeadingClicksSortAndRefreshKeysWrapAndEnterCancels) {
  grid_.SetKind(1);
  const CPoint first = CellCentre(0, 0), code = CellCentre(0, 1);
  Click(grid_.m_hWnd, first.x, first.y);
  PumpFor(0);  // the click handled, and all it posted in turn
  EXPECT_TRUE(host_.seen.empty()) << "column 0 neither sorts nor refreshes";
  Click(grid_.m_hWnd, code.x, code.y);
  ASSERT_TRUE(Got(32501, 0));
  EXPECT_EQ(1, grid_.GetSortColumn());
  const BOOL ascending = grid_.GetSortAscending();
  EXPECT_EQ("000001", std::string((LPCSTR)grid_.GetItemText(ascending ? 1 : 3, 1)));
  Click(grid_.m_hWnd, code.x, code.y);
  PumpUntil([&] { return host_.seen.size() == 2; });
  EXPECT_NE(ascending, grid_.GetSortAscending());
  EXPECT_EQ("000001", std::string((LPCSTR)grid_.GetItemText(ascending ? 3 : 1, 1)));

  // Down from no row: the first data row; Up from it: the last; Down from the last: the first again.
  grid_.SetRowHighLight(-1);
  const struct {
    UINT vk;
    int row;
  } keys[] = {{VK_DOWN, 1}, {VK_UP, 3}, {VK_DOWN, 1}, {VK_DOWN, 2}};
  for (const auto& k : keys) {
    PostKey(grid_.m_hWnd, k.vk);
    ASSERT_TRUE(PumpUntil([&] { return grid_.GetRowHighLight() == k.row; })) << k.vk << " " << grid_.GetRowHighLight();
  }
  PostKey(grid_.m_hWnd, VK_RETURN);
  ASSERT_TRUE(Got(32502, 2));
  // Enter in a grid of another kind posts nothing.
  grid_.SetKind(3);
  const size_t seen = host_.seen.size();
  PostKey(grid_.m_hWnd, VK_RETURN);
  PumpFor(0);  // the key handled, and all it posted in turn
  EXPECT_EQ(seen, host_.seen.size());
  const std::string dir = KrPathJoin(KrHubHome::ProgramFolder(), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  SaveScreenshot(host_.m_hWnd, KrPathJoin(dir, "stockkeydesk_querygrid.png").c_str());
}

}  // namespace
