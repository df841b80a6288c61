// The queries a trade server keeps fresh, one class per function number: the option account's seven
// and the stock and credit account's seven. Each is a row of settings (request row, poll rule, answer
// handling, compared fields) over one shared body; the fill queries and the two ask-once queries add
// their own answer handling.
#pragma once

#include <string>
#include <vector>

#include "AccountStoreCore.h"
#include "QueryRows.h"

// How a query decides to send when it is polled.
enum KR_PollRule {
  KR_POLL_FIXED,    // due and nothing pending
  KR_POLL_GROWING,  // as fixed; each send adds a step until 5,000 ms
  KR_POLL_SETTLE,   // nothing pending, and due or no rows yet
                    // Decision: an answer with result 0 and no rows counts as received (an account with
                    // no such rows is not asked again on every poll), unless the query keeps its rows
                    // over an answer without rows (needsRows); an error answer never counts.
  KR_POLL_FORCED,   // as fixed, or at once for a new subscription
  KR_POLL_FAST,     // as fixed, always at 250 ms; clears the fast-poll flag
  KR_POLL_ONCE,     // as fixed, only until the data set is there
};

struct KR_QueryDesc {
  int funNo;
  int reqRowSize;
  int rowSize;           // local row size of the answer
  KR_PollRule rule;
  int startMs;
  int afterSendMs;       // 0: a send leaves the interval alone
  int selfCalcKind;      // 0, or the kind whose local calculation sets 300,000 after a send
  bool seesFastFlag;     // a set fast-poll flag brings the interval to 250 at the start of the poll
  bool pendingRequired;  // answers whose pack id is not pending are ignored
  bool needsRows;        // an answer without rows keeps the rows held
  KR_RowFields compared = {};  // the change test (none: no test, no notice); filled in by the query
};

// The shared body: request row, poll rules, pending bookkeeping, replacing answers, change test, copy-out.
class ACCOUNTSTORE_API CKR_DCTMQuery : public CKR_TradeMaintian {
public:
  explicit CKR_DCTMQuery(const KR_QueryDesc& desc);
  ~CKR_DCTMQuery() override;

  void BuildReqBody() override;
  void OnPoll(int mode) override;
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(__KR_AnsHead_Normal* head, int group, char*& buf, int& n, int bufLen) override;
  int GetMaintainData(char*& buf, int& n, int bufLen) override;
  bool Answered() override;

  // Forgets requests sent 10 s ago or earlier that were never answered.
  void DropStalePending(ULONGLONG now);
  void MarkSent(ULONGLONG now) { m_nLastSend = now; }
  bool Due(ULONGLONG now) const;
  int PendingCount();
  int RowCount();
  const std::vector<char>& ReqBody() const { return m_body; }
  const __KR_ReqHead_Normal& ReqHead() const { return m_reqHead; }
  const KR_QueryDesc& Desc() const { return m_desc; }

protected:
  // Fields of the request row behind the account block.
  virtual void FillRequest(char* row) = 0;
  // Whether an ask-once query still wants its data.
  virtual bool StillWanted() { return true; }
  // Rows are about to be compared (names filled in from the contract table).
  virtual void BeforeChangeTest(char* rows, int count) { (void)rows, (void)count; }
  // True when the answer's pack id was pending (it is then removed); the head is kept either way.
  bool AcceptHead(const __KR_AnsHead_Normal* head);
  // After an own answer: an error answer tells the windows once (the first of a run of failures; the
  // rows stay, the next send waits the interval as after any answer); a good answer ends the run.
  // True for an error answer.
  bool TellFailureOnce(const __KR_AnsHead_Normal* head);
  void AfterSend();
  bool HasPending();
  // Copies rows out by the copy-out rules (zeroing a reused buffer when clearReused).
  static void CopyOut(const char* rows, int count, int rowSize, char*& buf, int bufLen, bool clearReused);

  KR_QueryDesc m_desc;
  std::vector<char> m_body;  // one request row
  std::vector<char> m_rows;  // count x row size
  int m_nCount;
  bool m_bHasRows;           // rows were received at least once
  CKR_RowSnapshot m_snapshot;
  __int64 m_nLastSendResult;
  bool m_bFailureTold;       // the windows heard of the current run of error answers
};

// ---- option account ---------------------------------------------------------------------------
// Fills after a position string (option 140306 and stock 110306): appended, duplicates dropped.
class ACCOUNTSTORE_API CKR_DCTMFillQuery : public CKR_DCTMQuery {
public:
  CKR_DCTMFillQuery(const KR_QueryDesc& desc, int dirAt, int posReqAt, int posAnsAt, bool keepOnLocal,
                    const KR_RowFields& key);
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(__KR_AnsHead_Normal* head, int group, char*& buf, int& n, int bufLen) override;
  int GetMaintainData(char*& buf, int& n, int bufLen) override;
  std::string Position();

protected:
  void FillRequest(char* row) override;
  int m_dirAt, m_posReqAt, m_posAnsAt;
  bool m_keepOnLocal;  // a last row made locally keeps the old position (option) or clears it (stock)
  KR_RowFields m_key;
  char m_position[40];
  unsigned short m_day;
  CKR_FillBook m_book;
};

class ACCOUNTSTORE_API CKR_DCTMOptionBusByPos : public CKR_DCTMFillQuery {
public:
  CKR_DCTMOptionBusByPos();
};
class ACCOUNTSTORE_API CKR_DCTMOptionCancel : public CKR_DCTMQuery {
public:
  CKR_DCTMOptionCancel();
protected:
  void FillRequest(char* row) override;
  void BeforeChangeTest(char* rows, int count) override;
};
class ACCOUNTSTORE_API CKR_DCTMOptionEntrust : public CKR_DCTMQuery {
public:
  CKR_DCTMOptionEntrust();
protected:
  void FillRequest(char* row) override;
  void BeforeChangeTest(char* rows, int count) override;
};
class ACCOUNTSTORE_API CKR_DCTMOptionHold : public CKR_DCTMQuery {
public:
  CKR_DCTMOptionHold();
protected:
  void FillRequest(char* row) override;
};
class ACCOUNTSTORE_API CKR_DCTMOptionAccountInfo : public CKR_DCTMQuery {
public:
  CKR_DCTMOptionAccountInfo();
protected:
  void FillRequest(char* row) override;
};
// Yesterday's holdings: asked until one good answer.
class ACCOUNTSTORE_API CKR_DCTMOptionHisHold : public CKR_DCTMQuery {
public:
  CKR_DCTMOptionHisHold();
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(__KR_AnsHead_Normal* head, int group, char*& buf, int& n, int bufLen) override;
  int GetMaintainData(char*& buf, int& n, int bufLen) override;
protected:
  void FillRequest(char* row) override;
  bool StillWanted() override { return !m_bAnswered; }
  volatile bool m_bAnswered;
};
// The option contracts, into the process-wide contract table; asked while the table is empty.
class ACCOUNTSTORE_API CKR_DCTMOptionContract : public CKR_DCTMQuery {
public:
  CKR_DCTMOptionContract();  // clears the contract table
  void OnAnswer(KR_struAnsPack* pack) override;
  int GetAnsData(__KR_AnsHead_Normal* head, int group, char*& buf, int& n, int bufLen) override;
  int GetMaintainData(char*& buf, int& n, int bufLen) override;
protected:
  void FillRequest(char* row) override;
  bool StillWanted() override;
};

// The contract table: "SH" (market 12) or "SZ" (any other market) + contract number -> 285-byte row.
ACCOUNTSTORE_API void KR_ContractTablePut(const char* row);
ACCOUNTSTORE_API int KR_ContractTableCount();
ACCOUNTSTORE_API void KR_ContractTableClear();
// Fills the names of order rows (464 bytes) from the table: rows whose name has at most 5 characters,
// and with orUnderlyingEmpty also rows without an underlying code.
ACCOUNTSTORE_API void FillContractNames(char* rows, int count, bool orUnderlyingEmpty);

// ---- stock and credit account -------------------------------------------------------------------
class ACCOUNTSTORE_API CKR_DCTMStockBusByPos : public CKR_DCTMFillQuery {
public:
  CKR_DCTMStockBusByPos();
};
class ACCOUNTSTORE_API CKR_DCTMStockCancel : public CKR_DCTMQuery {
public:
  CKR_DCTMStockCancel();
protected:
  void FillRequest(char* row) override;
};
class ACCOUNTSTORE_API CKR_DCTMStockEntrust : public CKR_DCTMQuery {
public:
  CKR_DCTMStockEntrust();
protected:
  void FillRequest(char* row) override;
};
class ACCOUNTSTORE_API CKR_DCTMStockHold : public CKR_DCTMQuery {
public:
  CKR_DCTMStockHold();
protected:
  void FillRequest(char* row) override;
};
class ACCOUNTSTORE_API CKR_DCTMStockAccountInfo : public CKR_DCTMQuery {
public:
  CKR_DCTMStockAccountInfo();
protected:
  void FillRequest(char* row) override;
};
class ACCOUNTSTORE_API CKR_DCTMStockMaxLoan : public CKR_DCTMQuery {
public:
  CKR_DCTMStockMaxLoan();
protected:
  void FillRequest(char* row) override;
};
class ACCOUNTSTORE_API CKR_DCTMCreditAccountInfo : public CKR_DCTMQuery {
public:
  CKR_DCTMCreditAccountInfo();
protected:
  void FillRequest(char* row) override;
};

// The query object of a function number for a server kind, or null.
ACCOUNTSTORE_API CKR_TradeMaintian* KR_NewTradeQuery(int funNo);
