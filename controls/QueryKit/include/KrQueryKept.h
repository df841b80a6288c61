// What the query panes of every subsystem do alike around their reads and commands: a market server's kept
// records of a kind copied into a vector, a trade server's rows of a query in a buffer reused from read to read,
// and a flag that marks a command running for a scope. Header only.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "KrQuoteStore.h"
#include "KrTradePipe.h"
#include "TradeRecOptionQuery.h"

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

// The row sizes of the cancellable orders (140304), also read for the orders of the day (140303), and of the
// fills (140306), as the cancel panes keep them.
constexpr int kOrderRowSize = (int)sizeof(CKROptionAnsFun0304);
constexpr int kFillRowSize = (int)sizeof(CKROptionAnsFun0306);

// A trade server's rows of one query or answer (KR_GetAns) in a buffer the rows own, reused from read to read.
struct TradeRows {
  char* data = nullptr;
  int bytes = 0;  // the buffer's size
  int count = 0;  // the rows read, never more than the buffer holds

  TradeRows() = default;
  TradeRows(const TradeRows&) = delete;
  TradeRows& operator=(const TradeRows&) = delete;
  ~TradeRows() { delete[] data; }

  // Reads the rows of funNo of rowSize bytes: the answer packId's, or with packId 0 the query the server keeps.
  // No server (server < 0) or no rows: count 0.
  void Read(int server, int funNo, int rowSize, __int64 packId = 0) {
    count = 0;
    if (server < 0) return;
    char* before = data;
    int n = 0;
    if (KR_GetAns(funNo, server, data, n, bytes, 0, packId) != 0 || !data) n = 0;
    // A new block holds the rows it was made for; a reused one keeps its size. Rows beyond it are not read.
    if (data != before) bytes = data ? n * rowSize : 0;
    count = std::max(0, std::min(n, rowSize > 0 ? bytes / rowSize : 0));
  }
};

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
