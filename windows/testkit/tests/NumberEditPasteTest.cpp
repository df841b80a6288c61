// Every class of edit that takes a number, side by side on one host: a spreadsheet cell pasted into each by real
// Ctrl+V and Shift+Insert (and the context menu's WM_PASTE) is taken as its number or refused whole with the
// reason under the field; and each field's text is replaced through keyboard selection (click, End, Shift+Home,
// then the new digits), Shift with the arrows and Ctrl+A.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrNumberEntryTest.h"
#include "KrQueryHold.h"
#include "KrSettingsWidgets.h"
#include "KrShellWidgets.h"
#include "KrStockDesk.h"
#include "KrStockDeskCore.h"
#include "KrWindowTest.h"

namespace {

class NumberEditPasteTest : public KrWindowTest {
 protected:
  void SetUp() override {
    KrWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "数字栏", WS_POPUP | WS_VISIBLE | WS_CAPTION, 40, 40, 640, 200, nullptr,
                               nullptr, nullptr));
    qty_.m_bDecimal = FALSE;
    price_.m_bDecimal = TRUE;
    price_.m_nDecDigits = 4;
    ladder_.m_bDecimal = FALSE;
    settingsDecimal_.SetLimits(1, 4, 3);
    settingsWhole_.SetLimits(0, 6, 0);
    struct Made {
      CEdit* edit;
      DWORD style;
      int limit;
      const char* name;
    } made[] = {
        {&qty_, 0, 9, "CNumEdit (order quantity)"},
        {&price_, 0, 12, "CNumEdit (order price)"},
        {&ladder_, 0, 3, "CNumEdit (the ladder's 张数)"},
        {&amount_, ES_NUMBER | ES_RIGHT, krstockdesk::AmountEditTextLimit(), "CKRAmountEdit"},
        {&settingsDecimal_, 0, 0, "CEditEx (decimal)"},
        {&settingsWhole_, 0, 0, "CEditEx (whole)"},
        {&hold_, ES_NUMBER, 0, "CKR_HoldQuantityEdit"},
    };
    int x = 5, y = 5, id = 100;
    for (const Made& m : made) {
      ASSERT_TRUE(m.edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | m.style,
                                 CRect(x, y, x + 140, y + 22), &host_, id++))
          << m.name;
      if (m.limit > 0) m.edit->LimitText(m.limit);
      fields_.push_back({m.edit, m.name});
      x += 150;
      if (x > 500) x = 5, y += 40;
    }
    ASSERT_TRUE(BringToForeground(host_.m_hWnd));
  }
  void TearDown() override {
    KrHideEditTip();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrWindowTest::TearDown();
  }
  struct Field {
    CEdit* edit;
    const char* name;
  };
  CWnd host_;
  CNumEdit qty_{KR_NUMEDIT_ORDER}, price_{KR_NUMEDIT_ORDER}, ladder_{KR_NUMEDIT_LADDER};
  stockdesk::CKRAmountEdit amount_;
  CEditEx settingsDecimal_, settingsWhole_;
  CKR_HoldQuantityEdit hold_;
  std::vector<Field> fields_;
};

// Each cell of a spreadsheet ("1000" with its line end, " 9.80 ", "1000" with a tab) into each class: the number
// goes in whole, or the field keeps its text and the tip under it says why; never an empty field, never a cut.
TEST_F(NumberEditPasteTest, SpreadsheetCellsIntoEveryNumberEditClassTakenWholeOrRefusedWithTheReason) {
  const std::vector<const char*> cells = KrSpreadsheetCells();
  // Per field, per cell: the text after the paste over "7", or nullptr when refused (the field keeps "7").
  const std::vector<std::vector<const char*>> expected = {
      {"1000", nullptr, "1000"},    // order quantity: no point in a whole number
      {"1000", "9.80", "1000"},     // order price
      {nullptr, nullptr, nullptr},  // the ladder's 张数: three characters at most, whole numbers
      {"1,000", nullptr, "1,000"},  // the stock quantity: grouped again
      {"1000", "9.80", "1000"},     // the settings' decimal field
      {"1000", nullptr, "1000"},    // the settings' whole-number field
      {"1000", "9.80", "1000"},     // the close dialog's quantity: 平仓 judges what was pasted
  };
  ASSERT_EQ(fields_.size(), expected.size());
  const char* const ways[] = {"Ctrl+V", "Shift+Insert", "WM_PASTE"};
  for (int way = 0; way < 3; ++way)
    for (size_t f = 0; f < fields_.size(); ++f)
      for (size_t c = 0; c < cells.size(); ++c) {
        const HWND field = fields_[f].edit->m_hWnd;
        SCOPED_TRACE(std::string(fields_[f].name) + ", cell " + std::to_string(c) + " by " + ways[way]);
        fields_[f].edit->SetWindowText("7");
        if (way < 2) {
          ASSERT_TRUE(KrPasteByKeysInto(field, cells[c], way == 0));
        } else {
          KrHideEditTip();
          fields_[f].edit->SetFocus();
          fields_[f].edit->SetSel(0, -1);
          ASSERT_TRUE(PutOnClipboard(host_.m_hWnd, cells[c]));
          fields_[f].edit->SendMessage(WM_PASTE);
        }
        const char* after = expected[f][c];
        if (after) {
          EXPECT_EQ(after, std::string(TextOf(field)));
          EXPECT_EQ("", KrEditTipText(field));
        } else {
          EXPECT_EQ("7", std::string(TextOf(field))) << "a refused paste leaves the text as it was";
          const std::string tip = KrEditTipText(field);
          EXPECT_NE(std::string::npos, tip.find("未粘贴")) << tip;
        }
      }
}

// The reasons a refusal gives: the character the field never takes, the field's length, the digits.
TEST_F(NumberEditPasteTest, ARefusalSaysWhyUnderTheField) {
  const struct {
    CEdit* edit;
    const char* pasted;
    const char* reason;
  } cases[] = {
      {&qty_, "1,000", "字符“,”"},
      {&qty_, "9.80", "字符“.”"},
      {&ladder_, "1000", "超出本栏的长度(最多3个字符)"},
      {&price_, "0.23456", "小数最多4位"},
      {&amount_, "12.5", "不是整数的委托数量"},
      {&amount_, "1234567890", "最多9位"},
      {&settingsDecimal_, "12345", "整数最多4位"},
      {&settingsWhole_, "1.5", "不是本栏可填的数字"},
      {&settingsDecimal_, "abc", "不是本栏可填的数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    c.edit->SetWindowText("7");
    ASSERT_TRUE(KrPasteByKeysInto(c.edit->m_hWnd, c.pasted, true));
    EXPECT_EQ("7", std::string(TextOf(c.edit->m_hWnd)));
    const std::string tip = KrEditTipText(c.edit->m_hWnd);
    EXPECT_NE(std::string::npos, tip.find(c.reason)) << tip;
  }
  // The tip goes when the focus leaves the field.
  ASSERT_FALSE(KrEditTipText(settingsDecimal_.m_hWnd).empty());
  qty_.SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return KrEditTipText(settingsDecimal_.m_hWnd).empty(); }, 5000));
}

// Every key a number field refuses is said under it, typed by hand: the reason comes from the field's own rule
// (a character it never takes, a second point, too many decimals or digits, a leading zero), the text stays as it
// was; a key the field takes next takes the tip away.
TEST_F(NumberEditPasteTest, ARefusedKeySaysWhyUnderTheField) {
  const struct {
    CEdit* edit;
    const char* held;
    const char* typed;
    const char* reason;
  } cases[] = {
      {&qty_, "12", "A", "只能输入数字"},
      {&qty_, "12", ".", "只能输入数字"},
      {&price_, "1.2345", "6", "最多4位小数"},
      {&price_, "1.5", ".", "已有小数点"},
      {&price_, "1.5", "-", "不能输入负数"},
      {&ladder_, "123", "4", "本栏最多3个字符"},
      {&amount_, "", "0", "委托数量首位不能是0"},
      {&amount_, "123,456,789", "1", "委托数量最多9位"},
      {&amount_, "12", "A", "委托数量只能输入数字"},
      {&settingsDecimal_, "1.234", "5", "最多3位小数"},
      {&settingsDecimal_, "1.2", ".", "已有小数点"},
      {&settingsWhole_, "12", ".", "只能输入数字"},
      {&settingsWhole_, "", "0", "首位不能是0"},
      {&hold_, "12", "A", "只能输入数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.held) + " + " + c.typed);
    KrHideEditTip();
    c.edit->SetWindowText(c.held);
    c.edit->SetFocus();
    c.edit->SetSel(c.edit->GetWindowTextLength(), c.edit->GetWindowTextLength());
    ASSERT_TRUE(TypeByHand(c.typed));
    EXPECT_EQ(c.held, std::string(TextOf(c.edit->m_hWnd)));
    const std::string tip = KrEditTipText(c.edit->m_hWnd);
    EXPECT_NE(std::string::npos, tip.find(c.reason)) << "the tip says \"" << tip << "\"";
  }
  // A key taken next: the tip goes.
  qty_.SetWindowText("12");
  qty_.SetFocus();
  qty_.SetSel(2, 2);
  ASSERT_TRUE(TypeByHand("A3"));
  EXPECT_EQ("123", std::string(TextOf(qty_.m_hWnd)));
  EXPECT_EQ("", KrEditTipText(qty_.m_hWnd));
}

// Keyboard selection in every class and in a plain edit: click, End, Shift+Home, then the digits replace the text;
// Shift+Left takes the last digit, Ctrl+A the whole text.
TEST_F(NumberEditPasteTest, KeyboardSelectionReplacesTheTextInEveryNumberEditClass) {
  CEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 120, 145, 142), &host_, 99));
  std::vector<Field> all = fields_;
  all.push_back({&plain, "a plain edit"});
  for (const Field& f : all) {
    SCOPED_TRACE(f.name);
    const HWND field = f.edit->m_hWnd;
    f.edit->SetWindowText("12");
    EXPECT_TRUE(KrReplaceBySelection(field, "5", "5")) << std::string(TextOf(field));
    // Shift+Left from the end selects the last character: the digit typed replaces it.
    f.edit->SetWindowText("12");
    f.edit->SetSel(2, 2);
    ASSERT_TRUE(SendKeyChord(MOD_SHIFT, VK_LEFT));
    ASSERT_TRUE(SendKeyChord(0, '3'));
    EXPECT_TRUE(PumpUntil([&] { return TextOf(field) == "13"; }, 5000)) << std::string(TextOf(field));
    // Ctrl+A selects the whole text.
    ASSERT_TRUE(SendKeyChord(MOD_CONTROL, 'A'));
    ASSERT_TRUE(SendKeyChord(0, '8'));
    EXPECT_TRUE(PumpUntil([&] { return TextOf(field) == "8"; }, 5000)) << std::string(TextOf(field));
  }
}

}  // namespace
