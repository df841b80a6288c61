// The answer road of a data layer: from a transport's receive callback to the consumer.
//
// Receive copies an answer into an envelope (KR_struAnsPack), cuts its rows to the sizes the layer keeps,
// and queues it on one of five queues:
//   0  service types of the first pair, no window      1  the same, with a window
//   2  service types of the second pair, no window     3  the same, with a window
//   4  every other service type
// One dispatch thread per queue takes everything queued at once, joins the parts of one answer (same
// pack id, function number, window and message), hands window-less answers to the layer (its server
// objects) and keeps window answers as stored answers until the window has fetched every group; the
// first part of a window answer is announced to the window through the layer's post routine.
//
// The road is portable (no Windows header) and one object per data layer: the layer says by a policy
// which service types go where, how rows are cut, whether repeated parts append or replace, where
// window-less answers go and how a window is told.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "KrAnsPack.h"

// Local row sizes of one function number. found = false: the answer keeps its own five sizes.
struct KR_AnsRowSizes {
  bool found;
  int size[KR_MAX_ITEM_GROUPS];
};

struct KR_AnsRoadPolicy {
  // Service types of queues 0 and 1, and of queues 2 and 3; anything else goes to queue 4.
  std::vector<int> firstPairTypes;
  std::vector<int> secondPairTypes;
  // Service types whose rows are cut to local sizes; answers of other types are queued without rows
  // and with their head copy unchanged.
  std::vector<int> cutTypes;
  // The layer's table of local row sizes. Null: every answer keeps its own sizes.
  KR_AnsRowSizes (*rowSizes)(int funNo) = nullptr;
  // Repeated parts of one answer within one batch: true appends the later part's rows, false lets the
  // later part replace the earlier one. Null: always append. A later part without rows is dropped.
  std::function<bool(int funNo)> appends;
  // Item groups joined when parts meet (in a batch, or a stored answer): 1 joins group 0 only, 5 all.
  int joinGroups = 1;
  // On the receiving thread, after cutting: true when the layer has taken the answer over (the road then
  // frees the envelope). Only consulted when Receive is asked to.
  std::function<bool(KR_struAnsPack* pack)> takeOver;
  // On a dispatch thread, for every envelope that survives the join, before it is routed.
  std::function<void(KR_struAnsPack* pack)> onRetained;
  // Window-less answers. The callee may take arrays or the head out of the envelope (clearing the
  // pointers); the road frees whatever is left after the call.
  std::function<void(KR_struAnsPack* pack)> deliverOwn;
  // Announces a stored window answer: the head (local row sizes, counts of the parts joined so far) is
  // valid during the call only. false when the window did not take the message: the answer is dropped.
  std::function<bool(KR_AnsWnd wnd, int msg, const __KR_AnsHead_Normal* head)> post;
  // Purging of stored answers: whether a window still exists (null: always), the monotonic clock in
  // milliseconds (null: the road's own steady clock), the age after which a stored answer that was not
  // fetched in full is dropped (0: never), and how often the dispatch threads look.
  std::function<bool(KR_AnsWnd wnd)> windowAlive;
  std::function<uint64_t()> nowMs;
  uint64_t storedMaxAgeMs = 0;
  uint64_t purgeEveryMs = 1000;
  // A window answer that finds its queue empty and idle is stored and announced by the receiving thread
  // itself (onRetained and post then run there), saving the hand-off to the dispatch thread; an answer
  // that finds its queue busy waits its turn there, so each queue still hands its answers on one at a
  // time and in arrival order. Only while the threads run.
  bool windowAnswersOnReceiver = false;
  // Parts of an appending answer (orders, cancels: each part answers some rows of one request) that failed
  // without rows of their own: with true each one is a message of its own to the window, never joined with
  // another part nor stored (its head carries all it says: the row it stands for failed, and why). A window
  // that counts the rows of its request then counts every row once, however the parts met on the road: the
  // rows of the other parts in the fetched answer, one for each message without rows. Its head fetches
  // nothing, not even rows of its request stored meanwhile; the stored answer takes its failure as its result
  // all the same. With false such a part is joined like any other (the window hears again only when it
  // failed the answer).
  bool failuresWithoutRowsAlone = false;
};

// Cuts the rows of a received answer into pack (whose head copy is already made): for each group with
// rows and an array, a new array of count x local size bytes, each row the first min(local, received)
// bytes of the received row, padded with zeros. Writes the local sizes into the head copy.
void KR_CutAnsRows(const __KR_AnsHead_Normal& received, char* const rows[KR_MAX_ITEM_GROUPS],
                   const KR_AnsRowSizes& local, KR_struAnsPack* pack);

class CKR_AnsRoad {
public:
  explicit CKR_AnsRoad(KR_AnsRoadPolicy policy);
  // Stops the threads (bounded) and frees what is queued and stored.
  ~CKR_AnsRoad();

  // Starts the five dispatch threads; 0 also when they run already, -3 when a thread cannot start.
  int Start();
  // Stops and joins the threads, waiting at most timeoutMs for each, then frees every queued envelope
  // and every stored answer. true when every thread ended in time (a thread that did not is left
  // running on its own copy of the road's state and ends when it next wakes).
  bool Stop(unsigned timeoutMs = 5000);
  bool Running() const;

  // The receive callback's work: copy, cut, optional hand-off, queue. 0 queued (or taken over), -1 null
  // head, -2 no memory for the head copy.
  int Receive(KR_AnsWnd wnd, int msg, const __KR_AnsHead_Normal* head, char* const rows[KR_MAX_ITEM_GROUPS],
              bool offerTakeOver = false);

  // Copies group `group` (0 to 4) of the stored answer with the pack id of head into buf and marks the
  // group fetched; the record goes when every group has been fetched. buf is reallocated (array new)
  // when bufLen is smaller than the rows; with a null buf and a large enough bufLen nothing is copied.
  // count = rows copied (0 whenever nothing was). 0; -1 group outside 0 to 4; -2 no such answer.
  // answered, when given, receives the stored answer's own head (its function number and result code).
  int Fetch(const __KR_AnsHead_Normal* head, int group, char*& buf, int& count, int bufLen,
            __KR_AnsHead_Normal* answered = nullptr);

  // Drops stored answers that are too old or whose windows are gone. The number dropped.
  int PurgeStored();
  // Replaces the policy's age limit of stored answers (0: none).
  void SetStoredMaxAge(uint64_t ms);

  int StoredCount() const;
  int QueuedCount() const;
  // Which queue (0 to 4) an answer of this service type and window goes to.
  int QueueOf(int serviceType, bool hasWindow) const;

  CKR_AnsRoad(const CKR_AnsRoad&) = delete;
  CKR_AnsRoad& operator=(const CKR_AnsRoad&) = delete;

  struct State;

private:
  std::shared_ptr<State> m_state;
};
