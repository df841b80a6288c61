// What the query panes of every subsystem do alike around their reads and commands: a market server's kept
// records of a kind copied into a vector, and a flag that marks a command running for a scope. Header only.
#pragma once

#include <cstring>
#include <vector>

#include "KrQuoteStore.h"

namespace krquery {

// Reads a market server's kept records of a kind (all of them, or those of the keys) into out; out is empty
// for no server or nothing held.
template <class T>
void ReadKeptMarket(int server, int kind, std::vector<T>& out, char* keys = nullptr, int keyCount = 0) {
  out.clear();
  if (server < 0) return;
  char* rows = nullptr;
  int count = 0;
  if (KR_RADorivuGetMaintianData(server, kind, rows, count, 0, keys, keyCount, (KR_ENUM_TICKDATA)0) == 0 && rows &&
      count > 0) {
    out.resize((size_t)count);
    std::memcpy(out.data(), rows, (size_t)count * sizeof(T));
  }
  delete[] rows;
}

// Marks a pane busy for a scope; Entered() is false when it already was (a message box or a tip pumps
// messages, so a timer or a second command may come in while the first runs).
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
  ~BusyScope() {
    if (m_entered) m_flag = false;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  bool Entered() const { return m_entered; }

 private:
  bool& m_flag;
  bool m_entered;
};

}  // namespace krquery
