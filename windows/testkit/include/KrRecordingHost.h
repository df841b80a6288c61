// The parent a window test gives a pane, a panel or a board under test: a plain visible pop-up that keeps the
// messages of the kinds the test names as they reach it (sent or posted), with their parameters and, for a kind
// whose parameter points to a text, that text. Header only.
#pragma once

#include <string>
#include <vector>

#include "KrAfx.h"

class KrRecordingHost : public CWnd {
 public:
  struct Seen {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    std::string text;  // GBK; empty for a kind without a text or a null pointer
  };
  enum TextIn { kNoText, kTextInWParam, kTextInLParam };

  // Keeps the kinds first..last (first alone when last is 0); text: the parameter that points to a text to copy.
  // The first rule that names a kind decides its text.
  void Keep(UINT first, UINT last = 0, TextIn text = kNoText) { rules_.push_back({first, last ? last : first, text}); }

  // The pop-up itself, visible, with a caption, at a place of the screen (style: more styles, e.g.
  // WS_CLIPCHILDREN).
  bool CreateHost(const char* caption, int x, int y, int cx, int cy, DWORD style = 0) {
    return CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), caption,
                    WS_POPUP | WS_VISIBLE | style, x, y, cx, cy, nullptr, nullptr, nullptr) != FALSE;
  }

  int Count(UINT msg) const {
    int n = 0;
    for (const Seen& s : seen) n += s.msg == msg;
    return n;
  }

  std::vector<Seen> seen;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    for (const Rule& r : rules_) {
      if (msg < r.first || msg > r.last) continue;
      const LPARAM p = r.text == kTextInWParam ? LPARAM(wp) : r.text == kTextInLParam ? lp : 0;
      seen.push_back({msg, wp, lp, p ? std::string(reinterpret_cast<const char*>(p)) : std::string()});
      break;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }

 private:
  struct Rule {
    UINT first, last;
    TextIn text;
  };
  std::vector<Rule> rules_;
};
