// The registry of answer heads posted to windows.
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "KrAfx.h"
#include "KrPostedHeads.h"

namespace {

struct Registry {
  std::mutex mx;
  std::unordered_map<const void*, HWND> heads;  // fresh copy -> the window it was posted to
  std::unordered_map<const void*, HWND> texts;  // text blocks of KR_PostTexts, likewise
  ULONGLONG lastSweep = 0;
};

Registry& Reg() {
  static Registry* r = new Registry();  // kept for the life of the process: windows may outlive the DLL's users
  return *r;
}

// The message numbers copies have been posted with (1825, 1925 and 1038 from the start, any other once a
// copy goes out with it): the window-procedure hook looks up only messages of these numbers.
std::atomic<unsigned char> g_posted[0x10000];
std::atomic<bool> g_postedHigh{false};  // a number of 0x10000 or more was posted with

void MarkPosted(UINT msg) {
  if (msg < 0x10000)
    g_posted[msg].store(1, std::memory_order_relaxed);
  else
    g_postedHigh.store(true, std::memory_order_relaxed);
}

bool IsAnswerMessage(UINT msg) {
  if (msg == WM_KR_TRADEANSWER_MSG || msg == WM_KR_MARKETANSWER_MSG || msg == WM_KR_POSTEDANSWER_1038) return true;
  return msg < 0x10000 ? g_posted[msg].load(std::memory_order_relaxed) != 0
                       : g_postedHigh.load(std::memory_order_relaxed);
}

// Text copies posted with KR_PostTexts and not yet released: while there are any, every handled message is
// looked up.
std::atomic<int> g_texts{0};

void OnWndProcDone(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsAnswerMessage(msg) || msg == WM_NCDESTROY || g_texts.load() > 0)
    KR_ReleasePostedAnsHead(wnd, msg, wParam, lParam);
}

std::once_flag g_hooked;

// How often posting looks for copies whose windows are gone.
const ULONGLONG kSweepMs = 2000;

}  // namespace

// A text pair is one block: the first text, its zero, the second text, its zero. Counted in g_texts from
// posting to release; its first byte keys the registry as a head copy does.
extern "C" BOOL KR_PostTexts(HWND wnd, UINT msg, const char* wText, const char* lText) {
  if (!wText) return FALSE;
  std::call_once(g_hooked, [] { AfxSetWndProcDoneHook(&OnWndProcDone); });
  MarkPosted(msg);
  const size_t a = wText ? std::strlen(wText) + 1 : 0, b = lText ? std::strlen(lText) + 1 : 0;
  char* copy = new char[a + b + 1];
  copy[a + b] = 0;
  if (a) std::memcpy(copy, wText, a);
  if (b) std::memcpy(copy + a, lText, b);
  Registry& r = Reg();
  {
    std::lock_guard<std::mutex> lock(r.mx);
    r.texts[copy] = wnd;
    g_texts = (int)r.texts.size();
  }
  const LPARAM lp = lText ? reinterpret_cast<LPARAM>(copy + a) : 0;
  if (!PostMessageA(wnd, msg, reinterpret_cast<WPARAM>(copy), lp)) {
    std::lock_guard<std::mutex> lock(r.mx);
    if (r.texts.erase(copy)) delete[] copy;
    g_texts = (int)r.texts.size();
    return FALSE;
  }
  return TRUE;
}

extern "C" BOOL KR_PostAnsHead(HWND wnd, UINT msg, const __KR_AnsHead_Normal* head) {
  return KR_PostAnsHeadEx(wnd, msg, head, 0);
}

extern "C" BOOL KR_PostAnsHeadEx(HWND wnd, UINT msg, const __KR_AnsHead_Normal* head, LPARAM lParam) {
  if (!head) return FALSE;
  std::call_once(g_hooked, [] { AfxSetWndProcDoneHook(&OnWndProcDone); });
  MarkPosted(msg);  // before the post: the window may handle it at once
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

namespace {

// Frees the copy posted as wParam to wnd, or every copy of wnd for WM_NCDESTROY. Under the registry lock.
void ReleaseFrom(std::unordered_map<const void*, HWND>& copies, HWND wnd, UINT msg, WPARAM wParam) {
  if (copies.empty()) return;
  if (msg == WM_NCDESTROY) {
    // Nothing still queued for this window will reach it.
    for (auto it = copies.begin(); it != copies.end();) {
      if (it->second == wnd) {
        delete[] static_cast<const char*>(it->first);
        it = copies.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  auto it = copies.find(reinterpret_cast<const void*>(wParam));
  if (it == copies.end() || it->second != wnd) return;  // not ours: a maintainer's head, or another window's
  delete[] static_cast<const char*>(it->first);
  copies.erase(it);
}

// Frees the copies whose windows are gone. Under the registry lock.
int SweepFrom(std::unordered_map<const void*, HWND>& copies, const std::unordered_map<HWND, bool>& alive) {
  int freed = 0;
  for (auto it = copies.begin(); it != copies.end();) {
    auto a = alive.find(it->second);
    if (a != alive.end() && !a->second) {
      delete[] static_cast<const char*>(it->first);
      it = copies.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed;
}

}  // namespace

extern "C" void KR_ReleasePostedAnsHead(HWND wnd, UINT msg, WPARAM wParam, LPARAM) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  ReleaseFrom(r.heads, wnd, msg, wParam);
  if (!r.texts.empty()) {
    ReleaseFrom(r.texts, wnd, msg, wParam);
    g_texts = (int)r.texts.size();
  }
}

extern "C" int KR_SweepPostedAnsHeads() {
  Registry& r = Reg();
  std::unordered_map<HWND, bool> alive;
  {
    std::lock_guard<std::mutex> lock(r.mx);
    for (auto& e : r.heads) alive.emplace(e.second, true);
    for (auto& e : r.texts) alive.emplace(e.second, true);
  }
  // IsWindow asks the window server: never under the registry lock.
  for (auto& a : alive) a.second = IsWindow(a.first) != FALSE;
  std::lock_guard<std::mutex> lock(r.mx);
  int freed = SweepFrom(r.heads, alive) + SweepFrom(r.texts, alive);
  g_texts = (int)r.texts.size();
  return freed;
}

extern "C" int KR_GetPostedAnsHeadCount() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mx);
  return static_cast<int>(r.heads.size() + r.texts.size());
}
