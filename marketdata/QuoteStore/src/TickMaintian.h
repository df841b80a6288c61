// The tick maintainers (1202 futures, 1203 options, 1200 and 1201 stocks) and the tick files they read
// when a code is first watched and write when the library exits.
//
// Decisions (kept on purpose; the sound form of the rule each replaces):
// - An emptied store (after a market reset) is refilled from slot 0 with the answer's n ticks, count n,
//   for futures as for options and stocks: no empty slot 0 ahead of the day's first tick.
// - A tick answer with a non-zero result is logged and not merged: its rows are not ticks of the code.
// - Several login or code-list advances seen by one poll give one request pass (the pass count jumps to
//   the market's), not one pass per advance: every pass asks for the same codes from their last ticks.
// - The request builder (PrepareRequest) tells no window anything; a window that asks for codes whose
//   ticks are held is told at once (OnWindowRequest), and every watcher is told when a push is merged.
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "KrTickStore.h"
#include "QuoteStoreInternal.h"

// The trading date tick files carry: that of the first login row of the market's own server (the
// server's handle), else the local date.
int QS_TickTradingDate(int serverHandle);
// The folder tick files live under: the hub's data folder (or the one a test set).
std::string QS_TickDataFolder();
// Fills the store from <folder>\<Option|stock|future>\<name>.tick when it is a sound file of the
// trading date; the store is made when null. 1 when filled, 0 otherwise.
int ReadTickFile(int market, const char* name, const char* folder, CKR_TickStore*& store, int date);
// Writes the store's file (the file is replaced), dated date. 1 written, 0 not (skipped, no name, a
// failed write).
int WriteTickFile(CKR_TickStore* store, const char* folder, int market, int date);

class CKR_TickMaintian : public CKR_MarketMaintian {
 public:
  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void PrepareRequest() override;
  void OnPollDue(int force) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  int OnBeforeExit() override;
  void NotifyWindows(HWND wnd) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

  // Tests: a code's held ticks (full store, else compact) and the last one's time; -1 without a store.
  int HeldCount(int code, int32_t* last = nullptr);
  // Tests: a copy of a code's held ticks (whole ones, up to maxBytes; out may be null) and their slot size;
  // the count held, -1 without a store.
  int HeldRows(int code, char* out, int maxBytes, int* slot);
  // A shape whose passes follow the update count follows the owning server's.
  void UseUpdateCount(std::atomic<int>* count) override {
    CKR_MarketMaintian::UseUpdateCount(count);
    if (m_shape.cycles == &QS_Words().OptionMarketUpdateCount) m_shape.cycles = &UpdateCount();
  }

 protected:
  // What sets the three maintainers apart.
  struct Shape {
    int kind;               // 1202, 1203, 1200
    int table;              // KR_CODETABLE_*
    int market;             // KR_TICK_MARKET_*
    int marketType;         // KRRADORIVU_*: the server kind it serves
    char tag;               // the requests' tag; request i carries the class tag + i
    int queryStride;        // bytes per window query row
    int fromOffset;         // the query row's since time
    KR_TickRecordForm form;  // the record windows get of a full tick (a compact tick's is KR_RECORD_COMPACT)
    bool renewNumber;       // a window gets a new pack id with every request
    bool sinceFromWindow;   // an empty store is asked for from the window's since time (else from 0)
    bool answerCollected;   // a store made from an answer was collected with the requested period
    int cutFloor;           // a finer period cuts back to the file's ticks when cutFloor <= collected < period
    KR_TickMergeRule rule;  // the full ticks' merge rule
    std::atomic<int>* loginDone;
    std::atomic<int>* cycles;  // a request pass follows every rise
    std::atomic<int>* resets;  // a rise empties the full stores; null: none
  };
  explicit CKR_TickMaintian(const Shape& shape);

  // The code-table row a query row names, or -1.
  virtual int Match(const CKR_CodeTable& table, const char* query) const = 0;
  // The period a query row asks for.
  virtual int PeriodOf(const char* query) const = 0;
  // The rule of GetMaintainData's tick selection.
  virtual KR_TickPickRule MaintainPick(int selection) const = 0;

 private:
  struct Requested {
    int code, from, period;
  };
  // One code's part of a hand-out: its store, its code row, and where its picks start in m_picks.
  struct Span {
    CKR_TickStore* store;
    const KRMD_struSecurityCode* row;
    size_t first;
  };
  // The records of the spans' picks into out, one after the other (fresh: a new array). Under m_tickMx.
  void WriteRecords(const std::vector<Span>& spans, bool fresh, char* out) const;
  // The store handed out for a code: the full one, else the compact one. Under m_tickMx.
  CKR_TickStore* StoreOf(int code);
  // Reads the files of codes first watched and files their ticks. true when one brought ticks.
  bool LoadFiles(const std::vector<int>& codes, const CKR_CodeTable& table);
  // Empties the full stores after a market reset and tells their windows.
  void ClearStores();
  // Sends one code's standing request (class tag + index). The pack id, or -1.
  int64_t SendOne(int funNo, int index, const KRMD_struTickReq& row);

  Shape m_shape;
  CKR_SubscriptionBook m_book;
  // The guard of the requested codes, the stores and the request rows.
  std::recursive_mutex m_tickMx;
  std::map<int, Requested> m_requested;
  std::map<int, std::unique_ptr<CKR_TickStore>> m_stores, m_compact;
  std::vector<KRMD_struTickReq> m_rows, m_compactRows;
  // The indexes of the ticks a hand-out picks, kept between hand-outs so that none allocates them again.
  std::vector<int> m_picks;
  std::vector<Span> m_spans;
  int64_t m_lastSent = -1;
  int m_sentCycles = 0;
  int m_seenResets = 0;
  // The trading date the files are read with, kept for the exit (when no server is registered any more).
  std::atomic<int> m_tradingDate{0};
};

class CMaintianFutureTick : public CKR_TickMaintian {
 public:
  CMaintianFutureTick();

 protected:
  int Match(const CKR_CodeTable& table, const char* query) const override;
  int PeriodOf(const char* query) const override;
  KR_TickPickRule MaintainPick(int selection) const override;
};

class CMaintianOptionTick : public CKR_TickMaintian {
 public:
  CMaintianOptionTick();

 protected:
  int Match(const CKR_CodeTable& table, const char* query) const override;
  int PeriodOf(const char* query) const override;
  KR_TickPickRule MaintainPick(int selection) const override;
};

class CMaintianStockTick : public CKR_TickMaintian {
 public:
  CMaintianStockTick();

 protected:
  int Match(const CKR_CodeTable& table, const char* query) const override;
  int PeriodOf(const char* query) const override;
  KR_TickPickRule MaintainPick(int selection) const override;
};
