// A window opened through the hub as the trader's menu opens it. Header only.
#pragma once

#include <gtest/gtest.h>

#include "KrAfx.h"
#include "KrWindowHub.h"

// Starts the hub (KR_Init), opens its window `wndId` of `group` at `at` and gives it as W: null, with the step
// that failed reported, when the hub does not start, does not open or find the window, or it is no W.
template <class W>
W* KrOpenHubWindow(int group, int wndId, RECT at) {
  if (const int r = KR_Init()) {
    ADD_FAILURE() << "KR_Init: " << r;
    return nullptr;
  }
  if (const int r = KR_ActivaWnd(0, group, wndId, at)) {
    ADD_FAILURE() << "KR_ActivaWnd(" << group << ", " << wndId << "): " << r;
    return nullptr;
  }
  CObject* w = nullptr;
  if (const int r = KR_GetWnd(0, group, wndId, w)) {
    ADD_FAILURE() << "KR_GetWnd(" << group << ", " << wndId << "): " << r;
    return nullptr;
  }
  W* typed = dynamic_cast<W*>(w);
  if (!typed) ADD_FAILURE() << "window " << group << "/" << wndId << " is not of the class the test expects";
  return typed;
}
