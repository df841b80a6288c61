// The in-place editors of the spin cells (typed and pasted), the builder's price edit of the order box, and
// the left-tabbed strip.
#include "ComboTestHost.h"

namespace {

enum { kQtyCol = 0, kPriceCol = 1 };

class ComboEditorsTest : public ComboHostTest {
 public:
  CComboTestGrid grid;
  std::vector<krbuilder::KR_struLegGridRow> legs;

  void SetUp() override {
    ComboHostTest::SetUp();
    ASSERT_TRUE(grid.Make(&host, CRect(5, 5, 400, 150),
                          {{"数量", 120, RUNTIME_CLASS(CNumSpinCtrlButtonCell), TRUE},
                           {"价格", 160, RUNTIME_CLASS(CPriceSpinCtrlButtonCell), TRUE}}));
    legs = {Leg(2, 0, 12345, 1), Leg(4, 0, 500, 0)};
    grid.SetLegs(legs);
    grid.UpdateWindow();
  }
  // Opens the cell's editor as the grid does for a typed character (or 1 for a click); its window.
  HWND Open(int row, int col, UINT ch) {
    grid.SetFocusCell(row, col);
    grid.OnEditCell(row, col, CPoint(-1, -1), ch);
    Drain();
    CGridCellBase* cell = grid.GetCell(row, col);
    return cell && cell->GetEditWnd() ? cell->GetEditWnd()->m_hWnd : nullptr;
  }
  bool Editing(int row, int col) { return grid.GetCell(row, col)->IsEditing() != FALSE; }
};

TEST_F(ComboEditorsTest, TypedDigitReplacesThePriceAndEscapeRestoresIt) {
  HWND edit = Open(1, kPriceCol, '5');
  ASSERT_NE(nullptr, edit);
  EXPECT_STREQ("5", TextOf(edit));
  // The filter in the window: letters, a second point and a fifth decimal are refused.
  TypeText(edit, "2a.3.4567");
  Drain();
  EXPECT_STREQ("52.3456", TextOf(edit));
  host.UpdateWindow();
  Shot(host.m_hWnd, "price-editor");
  PostKey(edit, VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 3000));
  EXPECT_EQ(1, host.ended[0].row);
  EXPECT_EQ(kPriceCol, host.ended[0].col);
  EXPECT_EQ("1.2345", host.ended[0].text);  // the text it started with
  EXPECT_EQ(VK_ESCAPE, host.ended[0].key);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(edit); }, 3000));
  EXPECT_FALSE(Editing(1, kPriceCol));
}

TEST_F(ComboEditorsTest, ArrowsEndAnEditorOpenedByTypingNotOneOpenedByAClick) {
  struct Case {
    UINT first;
    bool ends;
  } cases[] = {{'7', true}, {1, false}, {VK_RETURN, true}};
  for (const Case& c : cases) {
    host.ended.clear();
    HWND edit = Open(2, kPriceCol, c.first);
    ASSERT_NE(nullptr, edit) << c.first;
    PostKey(edit, VK_DOWN);
    Drain();
    if (c.ends) {
      ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 3000)) << c.first;
      EXPECT_EQ(VK_DOWN, host.ended[0].key) << c.first;
      EXPECT_FALSE(Editing(2, kPriceCol)) << c.first;
    } else {
      EXPECT_TRUE(host.ended.empty()) << c.first;
      EXPECT_TRUE(Editing(2, kPriceCol)) << c.first;
      // Ctrl with the arrow ends it; Enter too.
      PostKey(edit, VK_RETURN);
      ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 3000));
      EXPECT_EQ(VK_RETURN, host.ended[0].key);
    }
    PumpUntil([&] { return !::IsWindow(edit); }, 3000);
  }
}

// A paste into the price and the quantity editor by real Ctrl+V and Shift+Insert goes in whole under the
// filter typing meets, or the editor keeps its text and beeps: a number the leg cannot take never sits in a
// cell.
TEST_F(ComboEditorsTest, PriceAndQuantityEditorsTakeAPasteWholeOrNotAtAll) {
  struct Case {
    int col;
    const char* pasted;
    bool taken;
  } cases[] = {{kPriceCol, "0.2345", true},  {kPriceCol, "1.5", true},   {kPriceCol, "123.4567", true},
               {kPriceCol, "0.23456", false}, {kPriceCol, "1,000", false}, {kPriceCol, "-1", false},
               {kPriceCol, "1000", false},    {kPriceCol, "0.000000000001", false}, {kPriceCol, "0.1a", false},
               // The quantity cell beside it: whole numbers of its three characters.
               {kQtyCol, "12", true},         {kQtyCol, "1000", false},   {kQtyCol, "1.5", false},
               {kQtyCol, "-1", false}};
  ASSERT_TRUE(BringToForeground(::GetAncestor(grid.m_hWnd, GA_ROOT)));
  for (bool ctrlV : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ctrlV ? "Ctrl+V " : "Shift+Insert ") + c.pasted);
      host.ended.clear();
      HWND edit = Open(1, c.col, 1);
      ASSERT_NE(nullptr, edit);
      ASSERT_EQ(edit, ::GetFocus());
      const std::string shown = (LPCSTR)TextOf(edit);
      auto* price = dynamic_cast<krbuilder::CPriceEdit*>(CWnd::FromHandlePermanent(edit));
      auto* qty = dynamic_cast<CNumberEdit*>(CWnd::FromHandlePermanent(edit));
      ASSERT_EQ(c.col == kPriceCol, price != nullptr);
      ASSERT_EQ(c.col == kQtyCol, qty != nullptr);
      auto refusals = [&] { return price ? price->Refusals() : qty->Refusals(); };
      const int refused = refusals();
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
      ASSERT_TRUE(PutOnClipboard(edit, c.pasted));
      ASSERT_TRUE(ctrlV ? SendKeyChord(MOD_CONTROL, 'V') : SendKeyChord(MOD_SHIFT, VK_INSERT));
      if (c.taken) {
        ASSERT_TRUE(PumpUntil([&] { return TextOf(edit) == c.pasted; }, 3000)) << (LPCSTR)TextOf(edit);
      } else {
        ASSERT_TRUE(PumpUntil([&] { return refusals() > refused; }, 3000)) << (LPCSTR)TextOf(edit);
        EXPECT_EQ(shown, std::string((LPCSTR)TextOf(edit)));
      }
      // The chord's modifier is let go before Enter ends the edit.
      ASSERT_TRUE(PumpUntil([] { return ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_SHIFT) >= 0; }, 3000));
      PostKey(edit, VK_RETURN);
      ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 3000));
      PumpUntil([&] { return !::IsWindow(edit); }, 3000);
      EXPECT_EQ(c.taken ? std::string(c.pasted) : shown, host.ended[0].text) << "what the cell gets";
    }
}

TEST_F(ComboEditorsTest, QuantityEditorTakesThreeCharacters) {
  HWND edit = Open(1, kQtyCol, '1');
  ASSERT_NE(nullptr, edit);
  TypeText(edit, "234");
  Drain();
  EXPECT_STREQ("123", TextOf(edit));
  PostKey(edit, VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return !host.ended.empty(); }, 3000));
  EXPECT_EQ("123", host.ended[0].text);
  EXPECT_EQ(VK_RETURN, host.ended[0].key);
}

TEST_F(ComboEditorsTest, OrderBoxPriceEditUsesTheBuildersRules) {
  CPriceEditExt price;
  ASSERT_TRUE(price.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(420, 10, 520, 34), &host, 5001));
  EXPECT_EQ(KR_NUMEDIT_BUILDER, price.m_nRuleSet);
  EXPECT_EQ(4, price.m_nIntDigits);
  EXPECT_EQ(3, price.m_nDecDigits);
  EXPECT_TRUE(price.m_bNegative);
  price.m_bDecimal = TRUE;  // as the order box sets it for prices
  price.SetFocus();
  TypeText(price.m_hWnd, ".05");  // no point on an empty text, no digit after a lone 0
  Drain();
  EXPECT_STREQ("0", TextOf(price.m_hWnd));
  TypeText(price.m_hWnd, ".125");
  Drain();
  EXPECT_STREQ("0.125", TextOf(price.m_hWnd));
  CButton_Ext trade;
  krbuilder::SetBuilderLook(trade);
  EXPECT_EQ(FW_BOLD, trade.m_nCaptionWeight);
  EXPECT_TRUE(trade.m_bBold);
}

TEST_F(ComboEditorsTest, LeftTabbedStripStacksTabsAndPlacesPages) {
  grid.DestroyWindow();
  krbuilder::CCoolTabCtrl strip;
  ASSERT_TRUE(strip.Create(CRect(10, 10, 410, 360), &host));
  EXPECT_EQ(43321, ::GetDlgCtrlID(strip.m_hWnd));
  CStatic pages[3];
  const char* captions[3] = {"委托", "成交", "持仓"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pages[i].Create(captions[i], WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), &strip, 100 + i));
    strip.AddPage(&pages[i], captions[i]);
  }
  strip.Relayout();
  strip.SetActivePage(0);
  CRect client;
  strip.GetClientRect(&client);
  int nextTop = 0;
  for (int i = 0; i < 3; ++i) {
    const RECT& r = strip.GetItem(i)->rc;
    EXPECT_EQ(3, r.left) << i;
    EXPECT_EQ(28, r.right) << i;
    EXPECT_EQ(nextTop, r.top) << i;
    EXPECT_GT(r.bottom - r.top, 19) << i;  // the caption plus 9 plus 10
    nextTop = r.bottom;
    CRect page;
    pages[i].GetWindowRect(&page);
    strip.ScreenToClient(&page);
    EXPECT_EQ(CRect(29, 0, client.right, client.bottom), page) << i;
  }
  EXPECT_TRUE(IsVisible(pages[0].m_hWnd));
  EXPECT_FALSE(IsVisible(pages[1].m_hWnd));
  // A press on the second tab shows its page.
  const RECT second = strip.GetItem(1)->rc;
  Click(strip.m_hWnd, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return IsVisible(pages[1].m_hWnd); }, 3000));
  EXPECT_FALSE(IsVisible(pages[0].m_hWnd));
  EXPECT_EQ(1, strip.GetActiveIndex());
  host.UpdateWindow();
  Shot(host.m_hWnd, "left-tabs");
}

}  // namespace
