// What the skin kit's window tests share: where screenshots go, a window that records the messages
// its popups send it, and a control owner that records reports and invalidations.
#pragma once

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "KrPath.h"
#include "KrSkinKit.h"

namespace skin_test {

inline std::string BinFolder() {
  char exe[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string s(exe, n);
  return s.substr(0, s.find_last_of('\\'));
}

// bin/screenshots/<name>, the folder made on first use.
inline std::string Shot(const char* name) {
  std::string dir = KrPathJoin(BinFolder(), "screenshots");
  ::CreateDirectoryA(dir.c_str(), nullptr);
  return KrPathJoin(dir, name);
}

inline double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  ::QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart;
}

// A hidden top-level window that logs every message of the given numbers (message, wParam, lParam);
// onMessage may look at the lParam while the message is handled.
class RecordingWnd : public CWnd {
 public:
  struct Got {
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<UINT> watched;
  std::vector<Got> got;
  std::function<void(const Got&)> onMessage;
  BOOL Make(std::vector<UINT> msgs) {
    watched = std::move(msgs);
    return CreateEx(0, nullptr, "recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
  }
  int Count(UINT msg, WPARAM w) const {
    int n = 0;
    for (const Got& g : got) n += g.msg == msg && g.w == w;
    return n;
  }
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    for (UINT m : watched)
      if (m == msg) {
        got.push_back({msg, w, l});
        if (onMessage) onMessage(got.back());
        break;
      }
    return CWnd::WindowProc(msg, w, l);
  }
};

// A control owner that logs reports as "c<code>w<wParam>" and invalidations as "i" (cache kept) or
// "I" (cache reset); the lParam of the last report is kept as given.
struct Owner : CMessageInterface {
  std::vector<std::string> log;
  LPARAM lastL = 0;
  std::function<void(UINT, LPARAM)> onReport;
  LRESULT OnMessage(UINT, UINT nCode, WPARAM w, LPARAM l) override {
    log.push_back("c" + std::to_string(nCode) + "w" + std::to_string((int)w));
    lastL = l;
    if (onReport) onReport(nCode, l);
    return 0;
  }
  LRESULT InvalidateControl(const CRect&, BOOL reset, CControlBase*) override {
    log.push_back(reset ? "I" : "i");
    return 0;
  }
  // The reports only, in order, joined by spaces; the log is emptied.
  std::string Reports() {
    std::string s;
    for (auto& e : log)
      if (e[0] == 'c') s += (s.empty() ? "" : " ") + e;
    log.clear();
    return s;
  }
  int Invalidations() const {
    int n = 0;
    for (auto& e : log) n += e[0] != 'c';
    return n;
  }
};

}  // namespace skin_test
