// A number entered into a window's numeric edit as a trader enters it, for the order and transfer windows' tests
// of "taken whole or refused whole": pasted by real Ctrl+V or Shift+Insert keys (FOCUS tests), typed key by key,
// or left in the field as a text (as another step may leave one). Header only; the test links ShellWidgets
// through the window library it tests.
#pragma once

#include <string>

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
