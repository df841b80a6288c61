// The book of a site speed test, the same for trade sites and market sites: one probe link per distinct
// site of a list, one probe over each, one graded result posted per listed entry to the caller's window,
// and the 252-byte result row handed out when the window asks for the row of a posted head.
//
// The book lock guards the entries; no link is connected, sent on or closed under it, because the
// transport calls the status and receive routines holding its own locks. Results are posted as registered
// head copies (KR_PostAnsHead), so a message handled after the next test has started reads its own copy.
// Round trips and time-outs are measured on the tool box's monotonic clock (its test hook included).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "KrSpeedResult.h"

struct KR_SpeedBookConfig {
  int serviceType;  // of the probe and of the posted heads
  int probeFun;     // the probe's function number
  int resultFun;    // the function number of the heads posted to the caller
  int probeAnsMsg;  // the answer message the probe carries (the tester's handle)
  int logModule;    // KR_AddLogInfo module of the layer
  // Grades a result from the probe answer's first row (null and 0 when the answer had none).
  void (*grade)(KR_struSpeedResult& result, const char* row, int rowSize, int halfMs);
  // The routines of every probe link: the layer hands their calls on to the book.
  KR_CltConnectStatusCallBack status;
  KR_CltRecvDataCallBack recv;
};

struct KR_SpeedEntry;

class WIRECLIENT_API CKR_SpeedBook {
public:
  static const int kMaxEntries = 128;      // the entry index travels in one signed byte
  static const unsigned kProbeTimeoutMs = 15000;

  explicit CKR_SpeedBook(const KR_SpeedBookConfig& config);
  ~CKR_SpeedBook();

  // Replaces the entries by the list (cut to kMaxEntries, with a log line) and connects one probe link per
  // distinct address and port; the caller's head names the window (+73) and message (+69) of the results.
  // A site that cannot even be connected is posted as failed at once. 0; -1 for a null list or head or a
  // count of 0.
  int TestServers(const KR_struSpeedSite* list, int count, const char* head);
  // A probe link's state changed. True when its probe is now due (the link became ready and nothing was
  // sent): the caller sends it with SendProbe from a thread that holds no transport lock. A lost or failed
  // link posts its entry and the entries waiting on it as failed.
  bool OnLinkStatus(const void* transport, int newState);
  // Sends the probe of the link named, once.
  void SendProbe(const void* transport);
  // Sends every probe that is due (links ready, nothing sent yet).
  void SendDueProbes();
  // A probe answer: grades and posts the entry it belongs to (by pack id) and the entries waiting on it.
  void OnProbeAnswer(const __KR_AnsHead_Normal& head, const char* row, int rowSize);
  // Posts every probe that went out more than kProbeTimeoutMs ago without an answer as timed out.
  void OnTick();
  // The result row of the entry a posted head names (service type, index byte at 12, pack id at 13) into
  // buf (allocated with new[] when null or shorter than a row; count 1), and closes the entry's probe
  // link. A head of another test, or of another service, copies nothing (count 0). True when copied.
  bool GetAnsData(const char* head, char*& buf, int& count, int bufLen);
  // Closes every probe link and forgets the entries.
  void EndEntries();

  int EntryCount();
  int OpenLinks();
  // Results posted so far (by every test), and link changes the book was told of.
  long Posted() const { return m_nPosted; }
  long StatusCalls() const { return m_nStatusCalls; }

  CKR_SpeedBook(const CKR_SpeedBook&) = delete;
  CKR_SpeedBook& operator=(const CKR_SpeedBook&) = delete;

private:
  typedef std::map<__int64, std::shared_ptr<KR_SpeedEntry>> EntryMap;
  std::shared_ptr<KR_SpeedEntry> FindByLink(const void* transport);  // under the book lock
  // Finishes an entry and every repeat of its site still waiting; the heads to post go into posts.
  void FinishSite(KR_SpeedEntry& e, std::vector<KR_SpeedEntry*>& posts);
  void PostResults(const std::vector<KR_SpeedEntry*>& posts);

  KR_SpeedBookConfig m_cfg;
  EntryMap m_entries;
  CRITICAL_SECTION m_cs;
  volatile LONG m_nPosted;
  volatile LONG m_nStatusCalls;
};
