// ComboHoldingsCore: the position list's rules without windows, for the ComboHoldings window library and
// StrategyDesk's copy of the shared dialogs and cell. Pure functions over LegBook's records: which row stays
// highlighted after a reload, the row SetHomeOrEnd picks, the state texts, the question before a close, the
// Delta/Theta figures, the code tables of the monitor and close dialogs and the threshold rule, the monitor
// entry, the automatic-close result by state, and the monitored-positions map with the worker's test pass
// (one lock; a met entry leaves the map in the step that found it, so no position closes twice).
// No Windows header: it builds for the program and natively, and its tables run in both.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "KrLegBookRecords.h"

namespace krcombo {

// ---- code tables of the dialogs (index = position in the combo box)
struct CodeItem {
  const char* text;
  int code;
};
extern const CodeItem kPriceTypes[13];   // "涨停价" 0, "卖5" 3 .. "卖1" 7, "最新" 2, "买1" 8 .. "买5" 12, "跌停价" 1
extern const CodeItem kPriceOffsets[11];  // "上浮20单位" 5 .. "不浮动" 0 .. "下浮20单位" -5
extern const CodeItem kCompares[5];       // ">" 1, "≥" 2, "=" 3, "≤" 4, "<" 5
const int kDefaultPriceTypeIndex = 6;     // "最新", code 2
const int kDefaultOffsetIndex = 5;        // "不浮动", code 0
const int kDefaultCompareIndex = 2;       // "=", code 3
// The code of item `index` of a table, or `fallback` when the index is outside it.
int CodeAt(const CodeItem* table, int count, int index, int fallback);
// The comparison sign of code 1..5 (">", "≥", "=", "≤", "<" in GBK), "" for another code.
const char* CompareText(int code);

// ---- monitor threshold
// The typed threshold text, read by the order kit's signed decimal (KrSignedDecimal; spaces around it allowed):
// false for an empty text or one that is not exactly a signed decimal (a lone "-" or ".", "1e3", "0x10", "inf",
// "nan"), which the dialog refuses with "请设定监控阀值". Otherwise *value is the number, plus 1e-7 for the
// truncating comparisons (codes other than 3); "=" carries the typed value itself.
bool ParseThreshold(const char* text, int compareCode, double* value);
extern const char kThresholdMissing[];  // "请设定监控阀值"

// ---- selection after a reload
struct Selection {
  int row;        // 1-based highlighted row afterwards, 0 for none
  bool announce;  // post (1, id of that row) to the grandparent
};
// oldRow: the grid's highlighted row before (0 or less for none, possibly beyond the new count);
// remembered: the id remembered; ids: the reloaded heads' ids. A highlighted row beyond the count falls
// back to row 1 and is announced. No heads: nothing highlighted, nothing announced.
Selection AfterReload(int oldRow, int64_t remembered, const int64_t* ids, int count);
// The row SetHomeOrEnd(n) highlights: 0 the last row, 1..count that row, beyond the count row 1; 0 for
// an empty list or a negative n.
int HomeOrEndRow(int n, int count);

// ---- texts
// The state text of a PRJSTATUS value, or nullptr for another value (the grid's own text stays).
const char* StateText(int state);
// "%d-%d" of the creation date and the low 32 bits of the id.
void PositionNumber(const __KR_ArbPositionHead& head, char* out, int size);
int32_t Low32(int64_t id);

// ---- closing by hand
enum CloseStep { kCloseDone, kCloseUnderWay, kCloseAsk };
struct ClosePrompt {
  CloseStep step;
  const char* text;     // the message box text or the question of the close dialog
  const char* caption;  // "平仓确认"
};
ClosePrompt ClosePromptFor(int state);

// ---- figures of the Delta (10) and Theta (11) columns: strategies 5..8 (two legs) sum both sides' figures.
double DeltaOf(const __KR_ArbPositionHead& head);
double ThetaOf(const __KR_ArbPositionHead& head);
bool IsTwoLegStrategy(int64_t strategyId);

// ---- automatic closing
#pragma pack(push, 1)
// The 57-byte condition image (LegBook's 25-byte head and room of its own) and the contract of the leg to test.
struct PositionMonitorEntry {
  KR_PolicyMonitorParam param;
  char reserved25[32];
  char szCode[32];
};
#pragma pack(pop)
static_assert(sizeof(PositionMonitorEntry) == 89, "monitor entry");
static_assert(offsetof(PositionMonitorEntry, szCode) == 57, "");

// The monitor settings of the module (and StrategyDesk's own record of the same fields).
struct MonitorSettings {
  int priceType = 2;
  int priceOffset = 0;
  int quantityKind = 0;  // 0 intrinsic value, 1 underlying price
  int compare = 3;
  double threshold = 0;
};
PositionMonitorEntry MakeMonitorEntry(const MonitorSettings& s, const char* code32);
// The closing trade type of a met condition or of the close dialog.
__KR_TradeType CloseTradeType(int priceType, int priceOffset);
// The result of an automatic close by the position's state: -1 closed, -2 closing under way, 0 send.
int AutoCloseResult(int state);

// Monitored entries by key behind one lock, shared by a window and its worker: the positions of the module
// (MonitorMap below) and the strategy window's monitored rows. Each entry keeps the last answer of its
// condition, so the window can tell the trader why it has not acted yet.
template <class Key, class Entry>
class KrMonitorMap {
 public:
  // The last answer of an entry not asked yet (and of a key not in the map).
  static constexpr int kNotAsked = 1;
  void Put(Key key, const Entry& e) {
    std::lock_guard<std::mutex> g(lock_);
    entries_[key] = Slot{e, kNotAsked};
  }
  bool Remove(Key key) {  // true when it was there
    std::lock_guard<std::mutex> g(lock_);
    return entries_.erase(key) > 0;
  }
  bool Has(Key key) const {
    std::lock_guard<std::mutex> g(lock_);
    return entries_.count(key) > 0;
  }
  int Count() const {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(entries_.size());
  }
  void Clear() {
    std::lock_guard<std::mutex> g(lock_);
    entries_.clear();
  }
  // The last answer the worker got for key's condition; kNotAsked before its first pass or without the key.
  int LastAnswer(Key key) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = entries_.find(key);
    return it == entries_.end() ? kNotAsked : it->second.last;
  }
  // Whether the last answer of some entry was `answer`.
  bool AnyLastAnswer(int answer) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& kv : entries_)
      if (kv.second.last == answer) return true;
    return false;
  }
  // One pass of the worker: under the lock, `ask` runs for each entry in key order and gives the answer of its
  // condition (LegBook's OnGetPolicyMonitor: 0 met). A met entry is removed at once and added to the result, so
  // a window or another worker can never act on it again; any other answer stays as the entry's last answer.
  template <class Ask>
  std::vector<std::pair<Key, Entry>> TakeMet(Ask ask) {
    std::vector<std::pair<Key, Entry>> met;
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
      const int answer = AnswerOf(ask(static_cast<const Entry&>(it->second.entry)));
      if (answer == 0) {
        met.emplace_back(it->first, it->second.entry);
        it = entries_.erase(it);
      } else {
        it->second.last = answer;
        ++it;
      }
    }
    return met;
  }

 private:
  struct Slot {
    Entry entry;
    int last;
  };
  // A test answering true or false stands for met (0) or not (-1).
  static int AnswerOf(bool met) { return met ? 0 : -1; }
  static int AnswerOf(int answer) { return answer; }
  mutable std::mutex lock_;
  std::map<Key, Slot> entries_;
};

// The monitored positions of the module, shared by every list and its worker.
using MonitorMap = KrMonitorMap<int64_t, PositionMonitorEntry>;

// Reload requests folded into one pending reload: Request() says whether the reload must be armed (none is
// pending), Begin() is called when the armed reload runs.
class ReloadGate {
 public:
  bool Request();
  void Begin();
  long requests() const { return requests_; }
  bool pending() const { return queued_; }  // a reload is armed and has not begun

 private:
  bool queued_ = false;
  long requests_ = 0;
};

}  // namespace krcombo
