// The paint a window still owes, for tests that read the screen. Header only.
#pragma once

#include <windows.h>

// Whether a window and its visible children have no paint left to do (empty update regions): what a test waits
// for (PumpUntil) after a move or a growth before it takes a screenshot or reads pixels.
inline bool KrAllPainted(HWND h) {
  bool clean = ::GetUpdateRect(h, nullptr, FALSE) == FALSE;
  for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (::IsWindowVisible(c) && ::GetUpdateRect(c, nullptr, FALSE)) clean = false;
  return clean;
}
