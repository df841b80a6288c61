// A number entered into a window's numeric edit as a trader enters it, for the order and transfer windows' tests
// of "taken whole or refused whole": pasted by real Ctrl+V or Shift+Insert keys (FOCUS tests), typed key by key,
// or left in the field as a text (as another step may leave one); a spreadsheet cell pasted into a number field
// of any class, and a field's text replaced through keyboard selection. Header only; the test links ShellWidgets
// through the window library it tests.
#pragma once

#include <string>
#include <vector>

#include "KrShellWidgets.h"
#include "KrTradeWindowTest.h"

enum KrEntryWay { kKrEntryCtrlV, kKrEntryShiftInsert, kKrEntryTyped, kKrEntryLeft };

inline const char* KrEntryWayName(int way) {
  static const char* const names[] = {"Ctrl+V", "Shift+Insert", "typed", "left in the field"};
  return way >= 0 && way <= kKrEntryLeft ? names[way] : "?";
}

// Enters the text into a numeric edit (a CNumEdit) over its whole text the given way, not kKrEntryLeft: typed
// key by key (posted: what follows through the input, an Enter pressed for real, meets the edit as the typing
// left it), or pasted by real keys and waited for until the edit holds the text or has refused it with its beep.
// Whether every step took.
inline bool KrEnterOver(HWND field, const char* entry, int way) {
  auto* edit = dynamic_cast<CNumEdit*>(CWnd::FromHandlePermanent(field));
  if (!edit) return false;
  if (way == kKrEntryTyped) {
    edit->SetFocus();
    edit->SendMessage(EM_SETSEL, 0, -1);
    KrWindowTest::TypeText(field, entry);
    return ::GetFocus() == field;
  }
  const int refusals = edit->Refusals();
  if (!KrTradeWindowTest::PasteByKeys(edit, entry, way == kKrEntryCtrlV)) return false;
  return KrWindowTest::PumpUntil(
      [&] { return KrWindowTest::TextOf(field) == entry || edit->Refusals() > refusals; }, 5000);
}

// Empties the edit (a CNumEdit, or false), enters the text the given way and waits until the edit holds `held`
// and, for an entry not taken as it is (typed or pasted), the edit has signalled a refusal with its beep. Whether
// it did within five seconds.
inline bool KrEnterNumber(CWnd* field, const char* entry, int way, const char* held) {
  auto* edit = dynamic_cast<CNumEdit*>(field);
  if (!edit) return false;
  edit->SetWindowText("");
  const int refusals = edit->Refusals();
  if (way == kKrEntryTyped) {
    edit->SetFocus();
    KrWindowTest::TypeText(edit->m_hWnd, entry);
  } else if (way == kKrEntryLeft) {
    edit->SetWindowText(entry);
  } else if (!KrTradeWindowTest::PasteByKeys(edit, entry, way == kKrEntryCtrlV)) {
    return false;
  }
  const bool refused = way != kKrEntryLeft && std::string(held) != entry;
  return KrWindowTest::PumpUntil(
      [&] { return KrWindowTest::TextOf(edit->m_hWnd) == held && (!refused || edit->Refusals() > refusals); }, 5000);
}

// One entry of the order windows' table of "taken whole or refused whole": the field, the text, the way.
struct KrOrderFieldEntry {
  HWND field;
  const char* entry;
  int way;
};

// The table an order window's test enters into its price and quantity edits, each entry typed, pasted by Ctrl+V
// and by Shift+Insert: "0.23456", "1.5", "1,000", "-1" and a nine-digit number into the price (then morePrices),
// "0.23456", "1.5", "1,000", "-1", "1000" and overLongQty into the quantity. The texts must outlive the table.
inline std::vector<KrOrderFieldEntry> KrOrderFieldEntries(HWND price, HWND qty, const char* overLongQty,
                                                          std::vector<const char*> morePrices = {}) {
  std::vector<std::pair<HWND, const char*>> table = {
      {price, "0.23456"}, {price, "1.5"}, {price, "1,000"}, {price, "-1"}, {price, "123456789"}};
  for (const char* p : morePrices) table.push_back({price, p});
  for (const char* q : {"0.23456", "1.5", "1,000", "-1", "1000"}) table.push_back({qty, q});
  table.push_back({qty, overLongQty});
  std::vector<KrOrderFieldEntry> entries;
  for (int way : {kKrEntryTyped, kKrEntryCtrlV, kKrEntryShiftInsert})
    for (const auto& t : table) entries.push_back({t.first, t.second, way});
  return entries;
}

// An entry as a failure message names it.
inline std::string KrEntryTrace(const KrOrderFieldEntry& e, HWND price) {
  return std::string(e.entry) + (e.field == price ? " into the price, " : " into the quantity, ") +
         KrEntryWayName(e.way);
}

// The cells a trader copies from a spreadsheet into a number field: a cell with its line end, one with blanks
// around the number, one with the tab of the next column.
inline std::vector<const char*> KrSpreadsheetCells() { return {"1000\r\n", " 9.80 ", "1000\t"}; }

// A text pasted into a number field of any class by real keys (Ctrl+V or Shift+Insert), as a trader pastes a
// cell: its window brought to the front, the field focused with its whole text selected, the text put on the
// clipboard, then the keys. Waits until the field's text changed or the refusal tip under it shows
// (KrEditTipText). Whether one of them came within five seconds.
inline bool KrPasteByKeysInto(HWND field, const char* pasted, bool ctrlV) {
  CWnd* edit = CWnd::FromHandle(field);
  const CString before = KrWindowTest::TextOf(field);
  KrHideEditTip();
  if (!KrTradeWindowTest::PasteByKeys(edit, pasted, ctrlV)) return false;
  return KrWindowTest::PumpUntil(
      [&] { return KrWindowTest::TextOf(field) != before || !KrEditTipText(field).empty(); }, 5000);
}

// A field's text replaced as a trader does it with the keyboard: the real pointer clicks in the field (its
// window brought to the front), End, Shift+Home selects the text, then typed is typed key by key (digits and
// "."), every key a real one. Waits until the field shows expected. Whether it did within five seconds.
inline bool KrReplaceBySelection(HWND field, const char* typed, const char* expected) {
  const HWND top = ::GetAncestor(field, GA_ROOT);
  if (::GetForegroundWindow() != top && !KrWindowTest::BringToForeground(top)) return false;
  RECT rc;
  ::GetWindowRect(field, &rc);
  if (!KrWindowTest::SendClick(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2})) return false;
  if (!KrWindowTest::PumpUntil([&] { return ::GetFocus() == field; }, 5000)) return false;
  if (!KrWindowTest::SendKeyChord(0, VK_END) || !KrWindowTest::SendKeyChord(MOD_SHIFT, VK_HOME)) return false;
  for (const char* c = typed; *c; ++c)
    if (!KrWindowTest::SendKeyChord(0, *c == '.' ? VK_OEM_PERIOD : static_cast<UINT>(*c))) return false;
  return KrWindowTest::PumpUntil([&] { return KrWindowTest::TextOf(field) == expected; }, 5000);
}
