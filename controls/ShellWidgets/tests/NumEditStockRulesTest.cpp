// The numeric edit's stock rule set: the typing table of the stock windows' edits (whole numbers, and the
// rapid pad's price box of 5 integer and 3 decimal digits), then a stock edit typed into under Xvfb.
#include <gtest/gtest.h>

#include <string>

#include "KrShellWidgets.h"
#include "KrWindowTest.h"

namespace {

TEST(NumEditStockRules, TypingTable) {
  struct Case {
    BOOL decimal;
    const char* text;
    int selStart, selEnd;
    unsigned char ch;
    BOOL accepted;
  } cases[] = {
      // Whole numbers: no 0 into an empty text or at the start of one.
      {FALSE, "", 0, 0, '0', FALSE},
      {FALSE, "1", 1, 1, '0', TRUE},
      {FALSE, "12", 0, 0, '0', FALSE},
      {FALSE, "12", 0, 2, '0', FALSE},
      {FALSE, "12", 1, 1, '0', TRUE},
      {FALSE, "12", 0, 0, '5', TRUE},
      {FALSE, "12", 2, 2, 8, TRUE},
      {FALSE, "12", 2, 2, '.', FALSE},
      {FALSE, "", 0, 0, '-', FALSE},
      {FALSE, "", 0, 0, 0xA3, FALSE},
      // The pad's price box: 5 integer digits, 3 decimals, sign allowed.
      {TRUE, "12345", 5, 5, '6', FALSE},
      {TRUE, "1234", 4, 4, '5', TRUE},
      {TRUE, "1.234", 5, 5, '5', FALSE},
      {TRUE, "1.23", 4, 4, '4', TRUE},
      {TRUE, "12345.1", 2, 2, '9', FALSE},  // before a point that stands at the limit
      {TRUE, "123.1", 2, 2, '9', TRUE},
      {TRUE, "", 0, 0, '-', TRUE},
      {TRUE, "12", 0, 0, '-', TRUE},
      {TRUE, "12", 1, 1, '-', FALSE},
      {TRUE, "", 0, 0, '.', FALSE},
      {TRUE, "1.5", 3, 3, '.', FALSE},
      {TRUE, "0", 1, 1, '5', FALSE},
      {TRUE, "0.", 2, 2, '5', TRUE},
      {TRUE, "12", 2, 2, 'x', FALSE},
      {TRUE, "12", 2, 2, 8, TRUE},
      // Over a selection: the text before it decides.
      {TRUE, "1.234", 0, 5, '7', TRUE},
      {TRUE, "1.234", 5, 5, '7', FALSE},
      {TRUE, "1.234", 4, 5, '7', TRUE},
      {TRUE, "12345.6", 6, 7, '7', FALSE},
      {TRUE, "123456", 3, 6, '7', TRUE},
  };
  for (const Case& c : cases) {
    KrNumEditRules r;
    r.nSet = KR_NUMEDIT_STOCK;
    r.bDecimal = c.decimal;
    r.bNegative = TRUE;
    if (c.decimal) r.nIntDigits = 5;
    EXPECT_EQ(c.accepted, KrNumEditAccepts(c.text, c.selStart, c.selEnd, c.ch, r))
        << "text \"" << c.text << "\" sel " << c.selStart << "-" << c.selEnd << " char " << int(c.ch);
  }
}

class NumEditStockEdit : public KrWindowTest {};

TEST_F(NumEditStockEdit, DefaultsAndTyping) {
  CNumEdit edit(KR_NUMEDIT_STOCK);
  EXPECT_FALSE(edit.m_bDecimal);
  EXPECT_EQ(4, edit.m_nIntDigits);
  EXPECT_EQ(3, edit.m_nDecDigits);
  EXPECT_FALSE(edit.m_bGrouping);
  EXPECT_TRUE(edit.m_bNegative);
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 180, 24), &host, 100));
  // Sent, so each character is handled before the next call returns.
  for (char c : std::string("0105")) ::SendMessageA(edit.m_hWnd, WM_CHAR, (WPARAM)(unsigned char)c, 0);
  EXPECT_EQ(CString("105"), TextOf(edit.m_hWnd));
  edit.SetSel(0, 0);
  ::SendMessageA(edit.m_hWnd, WM_CHAR, '0', 0);
  EXPECT_EQ(CString("105"), TextOf(edit.m_hWnd)) << "no 0 in front";
  edit.SetSel(3, 3);
  ::SendMessageA(edit.m_hWnd, WM_CHAR, '0', 0);
  EXPECT_EQ(CString("1050"), TextOf(edit.m_hWnd));
  edit.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
