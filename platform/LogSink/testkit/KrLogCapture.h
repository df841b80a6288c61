// For tests: keeps the lines one log module writes, through the log writer's capture hook.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "LogSink.h"

class KrLogCapture {
 public:
  // Starts capturing the lines of module, forgetting what an earlier capture kept.
  static void Start(int module) {
    {
      std::lock_guard<std::mutex> g(Lock());
      Module() = module;
      Lines().clear();
    }
    KR_SetLogSinkHook(&Capture);
  }
  static void Stop() { KR_SetLogSinkHook(nullptr); }
  // Whether a captured line contains what.
  static bool Mentions(const char* what) {
    std::lock_guard<std::mutex> g(Lock());
    for (const std::string& s : Lines())
      if (s.find(what) != std::string::npos) return true;
    return false;
  }

 private:
  static void Capture(int module, int, const char* text) {
    std::lock_guard<std::mutex> g(Lock());
    if (module == Module()) Lines().push_back(text);
  }
  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static int& Module() {
    static int module = 0;
    return module;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};
