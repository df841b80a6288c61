// The registry of answer heads posted to windows.
#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "KrAfx.h"
#include "KrPostedHeads.h"

namespace {

struct Registry {
  std::mutex mx;
  std::unordered_map<const void*, HWND> heads;  // fresh copy -> the window it was posted to
  ULONGLONG lastSweep = 0;
};

Registry& Reg() {
  static Registry* r = new Registry();  // kept for the life of the process: windows may outlive the DLL's users
  return *r;
}

bool IsAnswerMessage(UINT msg) {
  return msg == WM_KR_TRADEANSWER_MSG || msg == WM_KR_MARKETANSWER_MSG || msg == WM_KR_POSTEDANSWER_1038;
}

void OnWndProcDone(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsAnswerMessage(msg) || msg == WM_NCDESTROY) KR_ReleasePostedAnsHead(wnd, msg, wParam, lParam);
}

std::once_flag g_hooked;

// How often posting looks for copies whose windows are gone.
const ULONGLONG kSweepMs = 2000;

}  // namespace

extern "C" BOOL KR_PostAnsHead(HWND wnd, UINT msg, const __KR_AnsHead_Normal* head) {
  return KR_PostAnsHeadEx(wnd, msg, head, 0);
}

extern "C" BOOL KR_PostAnsHeadEx(HWND wnd, UINT msg, const __KR_AnsHead_Normal* head, LPARAM lParam) {
  if (!head) return FALSE;
  std::call_once(g_hooked, [] { AfxSetWndProcDoneHook(&OnWndProcDone); });
  char* copy = new char[sizeof(__KR_AnsHead_Normal)];
  std::memcpy(copy, head, sizeof(__KR_AnsHead_Normal));
  Registry& r = Reg();
  bool sweep = false;
  {
    // Entered before posting: the window may handle the message before PostMessage returns.
    std::lock_guard<std::mutex> lock(r.mx);
    r.heads[copy] = wnd;
    ULONGLONG now = GetTickCount64();
    if (now - r.lastSweep >= kSweepMs) {
      r.lastSweep = now;
      sweep = true;
    }
  }
  if (sweep) KR_SweepPostedAnsHeads();
  if (!PostMessageA(wnd, msg, reinterpret_cast<WPARAM>(copy), lParam)) {
    std::lock_guard<std::mutex> lock(r.mx);
    if (r.heads.erase(copy)) delete[] copy;
    return FALSE;
  }
  return TRUE;
}

extern "C" void KR_ReleasePostedAnsHead(HWND wnd, UINT msg, WPARAM wParam, LPARAM) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  if (r.heads.empty()) return;
  if (msg == WM_NCDESTROY) {
    // Nothing still queued for this window will reach it.
    for (auto it = r.heads.begin(); it != r.heads.end();) {
      if (it->second == wnd) {
        delete[] static_cast<const char*>(it->first);
        it = r.heads.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  auto it = r.heads.find(reinterpret_cast<const void*>(wParam));
  if (it == r.heads.end() || it->second != wnd) return;  // not ours: a maintainer's head, or another window's
  delete[] static_cast<const char*>(it->first);
  r.heads.erase(it);
}

extern "C" int KR_SweepPostedAnsHeads() {
  Registry& r = Reg();
  std::unordered_map<HWND, bool> alive;
  {
    std::lock_guard<std::mutex> lock(r.mx);
    for (auto& e : r.heads) alive.emplace(e.second, true);
  }
  // IsWindow asks the window server: never under the registry lock.
  for (auto& a : alive) a.second = IsWindow(a.first) != FALSE;
  int freed = 0;
  std::lock_guard<std::mutex> lock(r.mx);
  for (auto it = r.heads.begin(); it != r.heads.end();) {
    auto a = alive.find(it->second);
    if (a != alive.end() && !a->second) {
      delete[] static_cast<const char*>(it->first);
      it = r.heads.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed;
}

extern "C" int KR_GetPostedAnsHeadCount() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  return static_cast<int>(r.heads.size());
}
