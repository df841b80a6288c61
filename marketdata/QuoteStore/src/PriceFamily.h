// The price family's maintainers: option, future and stock prices of both price sources, option indicators
// and the option ranking. Windows subscribe contracts under tags; each maintainer keeps one standing request
// of every watched contract, merges the center's pushes and tells the subscribed windows (paced).
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "KrPriceCore.h"
#include "QuoteStoreInternal.h"

// Tells a window of a change under the layer's notice pacing: a (window, kind, tag) gets its notice at once
// unless its last one went out less than the pacing interval ago; then one trailing notice at the end of
// that gap carries the latest head. Interval 0: every notice goes out at once.
void QS_PaceNotice(HWND wnd, const __KR_AnsHead_Normal& head);
// The pacing interval (ms; 50 unless a test sets it).
void QS_SetNoticePacing(unsigned ms);
unsigned QS_NoticePacing();
// Stops the pacer's thread (the layer's exit); pending notices are dropped.
void QS_StopPacer();

// The head a subscription's notices carry: size 205, service 1000000, the kind, the tag and the number of
// matched contracts (the caller's book writes the subscription's number into it).
__KR_AnsHead_Normal QS_NoticeHead(int kind, char tag, int matched);

// Hands records out as the layer's reads do: count = bytes / recordSize; the caller's array is reused when
// reuse is allowed and it holds them (bufferBytes, unsigned), else it is freed and rows becomes a new
// zero-filled array of the records and 10 bytes more.
void QS_HandOut(const char* records, size_t bytes, int recordSize, char*& rows, int& count, bool reuse = false,
                int bufferBytes = 0);

// The subscription side every watching maintainer shares: window requests matched against the market's code
// table, the watched set, the standing request after each generation advance or watched-set change.
class CKR_WatchMaintian : public CKR_MarketMaintian {
 public:
  struct Shape {
    int kind;
    int table;                 // KR_CODETABLE_*
    KR_MatchRule requestRule;  // window requests
    int codeRecordSize;        // 76 option, 60 underlying or stock records
    char tag;                  // the tag of the standing request
    std::atomic<int>* loginDone;
    std::atomic<int>* generation;  // each advance sends the watched list again
    std::atomic<int>* resetCount;  // a market reset zeroes the stored rows first (null: none)
  };

  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void PrepareRequest() override;
  void OnPollDue(int force) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  void NotifyWindows(HWND wnd) override;
  int Unsubscribe(char* head, int reserved) override;

  // Tests: the contracts of the last standing request.
  std::vector<int32_t> RequestCodes();
  // A shape that advances with the update count follows the owning server's.
  void UseUpdateCount(std::atomic<int>* count) override {
    CKR_MarketMaintian::UseUpdateCount(count);
    if (m_shape.generation == &QS_Words().OptionMarketUpdateCount) m_shape.generation = &UpdateCount();
  }

 protected:
  explicit CKR_WatchMaintian(const Shape& shape);
  // Merges count rows of size bytes of an answer of function funNo (under the records lock).
  virtual void MergeRows(int funNo, const char* rows, int count, int size) = 0;
  // After a market reset: the stored rows lose their values (under the records lock).
  virtual void ResetRows() {}
  // Whether a request that changed nothing tells its window at once.
  virtual bool NoticeWhenUnchanged() { return true; }
  // Sends the standing request(s) of the request code array (under the send lock).
  virtual void SendWatched();
  // The code row of a known contract (a copy), false when the contract was never asked for.
  bool Known(int32_t contractNo, KRMD_struSecurityCode& row);
  // The contract numbers of the subscription with the head's pack id and tag (window alive or 0).
  bool TagList(const char* head, std::vector<int>& out);
  // The market's code table, null when empty.
  std::shared_ptr<const CKR_CodeTable> Table() const;

  Shape m_shape;
  CKR_SubscriptionBook m_book;
  std::mutex m_knownMx;  // a leaf lock
  std::map<int32_t, KRMD_struSecurityCode> m_known;
  std::vector<int32_t> m_reqCodes;  // under m_sendMx
  int m_seenReady = 0;              // under m_sendMx
  int m_seenReset = 0;
};

// Option and future prices (1104, 1109, 1103, 1108).
class CKR_PriceMaintian : public CKR_WatchMaintian {
 public:
  struct Prices {
    int wireSize;
    int recordSize;
    bool future;         // future records (code 24 at 0), the future rule everywhere
    bool storeMerge;     // the shared option price store's newer values are merged
    bool storeFallback;  // a contract without own row gets the store's record whole
    bool reuseBuffer;    // the caller's array is reused when large enough
  };
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

 protected:
  CKR_PriceMaintian(const Shape& shape, const Prices& prices);
  void MergeRows(int funNo, const char* rows, int count, int size) override;
  void ResetRows() override;
  // One record of contract c from its stored row into out; code texts from the given record or code row.
  void MakeRecord(char* out, const char* code, const char* second, const char* name, int32_t market, int32_t decimals,
                  const char* row);

  Prices m_prices;
  CKR_RowStore m_rows;     // under m_recordsMx
  CKR_PriceLists m_lists;  // the boards' lists, under m_recordsMx
};

class CMaintianOptionPrc : public CKR_PriceMaintian {
 public:
  CMaintianOptionPrc();
};
class CMaintianOptionPrc_NV : public CKR_PriceMaintian {
 public:
  CMaintianOptionPrc_NV();
};
class CMaintianFuturePrc : public CKR_PriceMaintian {
 public:
  CMaintianFuturePrc();
};
class CMaintianFuturePrc_NV : public CKR_PriceMaintian {
 public:
  CMaintianFuturePrc_NV();
};

// Option indicators (1105): one value per contract and field id, handed out as 92-byte records.
class CMaintianOptionIndex : public CKR_WatchMaintian {
 public:
  CMaintianOptionIndex();
  void OnAnswerHead(void* head, void* reserved) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

 protected:
  void MergeRows(int funNo, const char* rows, int count, int size) override;
  bool NoticeWhenUnchanged() override;

 private:
  CKR_IndicatorRows m_rows;     // under m_recordsMx
  CKR_IndicatorLists m_lists;  // the boards' lists, under m_recordsMx
  std::vector<char> m_last;    // the last answer's rows
};

// Stock prices (1101/1102 full and compact, 1106/1107 the second source).
class CKR_StockPriceMaintian : public CKR_WatchMaintian {
 public:
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;

 protected:
  explicit CKR_StockPriceMaintian(bool second);
  void MergeRows(int funNo, const char* rows, int count, int size) override;
  void ResetRows() override;
  void SendWatched() override;
  // The stock's record, false when neither form is stored (under m_recordsMx).
  bool MakeRecord(char* out, const KRMD_struSecurityCode& row, int32_t market);

  bool m_second;
  int m_recordSize;
  CKR_RowStore m_full, m_compact;  // under m_recordsMx
  std::vector<int32_t> m_fullBody, m_compactBody;
};

class CMaintianStockPrc : public CKR_StockPriceMaintian {
 public:
  CMaintianStockPrc() : CKR_StockPriceMaintian(false) {}
};
class CMaintianStockPrc_NV : public CKR_StockPriceMaintian {
 public:
  CMaintianStockPrc_NV() : CKR_StockPriceMaintian(true) {}
};

// The option ranking (1303): standing queries per tag, the ranked pages, and the shared option stores.
class CMaintianOptionRanking : public CKR_MarketMaintian {
 public:
  CMaintianOptionRanking();
  void OnWindowRequest(char* head, char* body, char* a4, char* a5, char* a6, char* a7) override;
  void PrepareRequest() override;
  void OnPollDue(int force) override;
  void OnAnswerHead(void* head, void* reserved) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  void NotifyWindows(HWND wnd) override;
  int GetAnsData(char* head, int group, char*& rows, int& count) override;
  int Unsubscribe(char* head, int reserved) override;
  int GetMaintainData(int kind, char*& rows, int& count, KR_ENUM_TICKDATA tick, int bufferBytes, char* codes,
                      int codeCount) override;
  virtual void KeepRankList(int tag);
  int ApplyRankingValue(char* record, int fieldId, int64_t value, int mode) {
    return KR_ApplyRankingValue(record, fieldId, value, mode);
  }
  int MergeRankingValues(int count, const char* rows);

  // Tests: the pending pack id of a tag (0 without one).
  int64_t PendingOf(int tag);

 private:
  struct Sub {
    int64_t packId = 0;
    std::set<int> tags;
    std::map<int, __KR_AnsHead_Normal> heads;  // per tag, the head its notices carry
  };
  // Appends the page of a kept list as 76-byte code records (under m_recordsMx).
  void AppendPage(const std::vector<int32_t>& list, std::vector<CKRDCM_struOptionMarketCode>& out);

  std::map<HWND, Sub> m_subs;                                    // under m_subMx
  std::map<int, KRMD_struRankingReq> m_queries;                  // under m_subMx and m_sendMx
  std::vector<std::pair<int, KRMD_struRankingReq>> m_queryRows;  // under m_sendMx
  std::map<int, int64_t> m_pendingIds;                           // under m_sendMx
  std::vector<int32_t> m_lastRank;                               // under m_recordsMx
  std::map<int, std::vector<int32_t>> m_kept;                    // under m_recordsMx
  int m_seenReady = 0;
};
