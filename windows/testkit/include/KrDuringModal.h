// A step run while a message box is open, as a trader's click elsewhere would arrive then: the window test
// installs the answerer, names the box's caption and the step; when the box of that caption comes up the step
// runs once (it may pump messages, as the box's own loop would), then the answerer installed before (the
// fixture's script) answers the box. Header only, for the trade windows' tests of "the confirmed order is the
// order sent".
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "KrAfx.h"

struct KrDuringModal {
  // Installs the answerer for a box caption and a step; Remove puts the one before back.
  static void Install(const char* caption, std::function<void()> step) {
    Caption() = caption;
    Step() = std::move(step);
    Prev() = AfxSetModalAnswerer(&Answer);
  }
  static void Remove() { AfxSetModalAnswerer(Prev()); }
  // Whether the step has run.
  static bool Ran() { return !Step(); }

 private:
  static std::string& Caption() {
    static std::string c;
    return c;
  }
  static std::function<void()>& Step() {
    static std::function<void()> f;
    return f;
  }
  static AFX_MODAL_ANSWERER& Prev() {
    static AFX_MODAL_ANSWERER p = nullptr;
    return p;
  }
  static BOOL Answer(const AFX_MODAL_REQUEST* r, INT_PTR* result) {
    if (r->nKind == AFX_MODAL_MESSAGEBOX && r->lpszCaption && Caption() == r->lpszCaption && Step()) {
      std::function<void()> step = std::move(Step());
      Step() = nullptr;
      step();
    }
    return Prev() ? Prev()(r, result) : FALSE;
  }
};
