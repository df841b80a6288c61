// The walk of a window's fields by the trader's Tab and Shift+Tab: real key strokes typed by hand into whatever has
// the focus. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrWindowTest.h"

// A control for messages: its class and id, and the ids of its holders up to the window.
inline std::string KrWalkStop(HWND top, HWND h) {
  if (h == nullptr) return "(no focus)";
  char cls[64] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  std::string text = std::string(cls) + "#" + std::to_string(::GetDlgCtrlID(h));
  for (h = ::GetParent(h); h != nullptr && h != top; h = ::GetParent(h)) text += " in #" + std::to_string(::GetDlgCtrlID(h));
  return h == top ? text : text + " (outside the window)";
}

// From the control that has the focus in the top-level window top: Tab typed up to `steps` times, each landing on
// another control of the window (the walk forward ends early where a Tab leaves the focus where it was or comes
// round to where it began; a Tab that leaves the window is a fault), then Shift+Tab typed as many times as the walk
// forward went, each landing on the control the Tab before it came from, back to where the walk began. The stops
// walked, or the first step that went wrong.
inline ::testing::AssertionResult KrShiftTabWalksBack(HWND top, int steps, std::vector<HWND>* walked = nullptr) {
  std::vector<HWND> stops = {::GetFocus()};
  if (stops[0] == nullptr || !::IsChild(top, stops[0]))
    return ::testing::AssertionFailure() << "the walk begins outside the window: " << KrWalkStop(top, stops[0]);
  std::string path = KrWalkStop(top, stops[0]);
  for (int i = 0; i < steps; ++i) {
    if (!KrWindowTest::TypeByHand("\t")) return ::testing::AssertionFailure() << "Tab not taken after " << path;
    const HWND now = ::GetFocus();
    if (now == nullptr || !::IsChild(top, now))
      return ::testing::AssertionFailure() << "Tab walked " << path << " -> " << KrWalkStop(top, now);
    if (now == stops.back()) break;
    stops.push_back(now);
    path += " -> " + KrWalkStop(top, now);
    if (now == stops.front()) break;  // round: the walk back crosses the same seam
  }
  if (stops.size() < 2) return ::testing::AssertionFailure() << "Tab walks nowhere from " << path;
  for (size_t i = stops.size() - 1; i > 0; --i) {
    if (!KrWindowTest::TypeByHand(std::vector<KrWindowTest::Chord>{{MOD_SHIFT, VK_TAB}}))
      return ::testing::AssertionFailure() << "Shift+Tab not taken";
    const HWND now = ::GetFocus();
    if (now != stops[i - 1])
      return ::testing::AssertionFailure() << "Tab walked " << path << "; Shift+Tab from " << KrWalkStop(top, stops[i])
                                           << " went to " << KrWalkStop(top, now) << ", not back to "
                                           << KrWalkStop(top, stops[i - 1]);
  }
  if (walked) *walked = stops;
  return ::testing::AssertionSuccess() << path;
}
