// The trade layer's answer road: the shared road with this layer's policy. Trade and balance answers
// go to queues 0 and 1, market answers to 2 and 3, the rest to 4; rows are cut to the local sizes of
// the trade table; orders append their repeated parts, logins and queries replace them; window-less
// answers go to the server whose id is the answer message; window answers are stored and announced
// with a registered head copy (lParam = the message id); account answers of the positions, orders
// and fills queries may be handed to the local calculation first.
#include "KrAfx.h"

#include <cstring>
#include <mutex>

#include "AccountStoreCore.h"
#include "AccountStoreState.h"
#include "AnswerPolicy.h"
#include "KrAnsRoad.h"
#include "KrPostedHeads.h"
#include "LogSink.h"
#include "ToolBox.h"

KR_AnsRowSizes KR_TradeAnsRowSizes(int funNo) {
  KR_AnsRowSizes r;
  const KR_TradeRowSizes* t = KR_FindTradeRowSizes(funNo);
  r.found = t != nullptr;
  for (int g = 0; g < KR_MAX_ITEM_GROUPS; ++g) r.size[g] = t ? t->sizes[g] : 0;
  return r;
}

namespace {

const uint64_t kStoredMaxAgeMs = 300000;  // a window answer not fetched in full within 5 minutes goes

std::mutex g_calcLock;
KR_CalcHandOffFun g_calc = nullptr;


// Function numbers whose window-less answers the local calculation takes first, per account kind.
bool CalcTakes(int funNo) {
  switch (funNo) {
    case 110302: case 110303: case 110304: case 110306:
      return KR_GetSelfCalcSwitch(KRZIVERAV_STOCK) != 0;
    case 130302: case 130303: case 130304: case 130306:
      return KR_GetSelfCalcSwitch(KRZIVERAV_FUTURE) != 0;
    case 140302: case 140304: case 140306: case 140505:
      return KR_GetSelfCalcSwitch(KRZIVERAV_OPTION) != 0;
    default:
      return false;
  }
}

bool TakeOver(KR_struAnsPack* pack) {
  if (!pack->pHead || pack->hWnd || pack->pHead->nServiceType != KR_SERVICE_TRADE) return false;
  if (!CalcTakes(pack->pHead->nFunNo)) return false;
  KR_CalcHandOffFun fn;
  {
    std::lock_guard<std::mutex> lock(g_calcLock);
    fn = g_calc;
  }
  if (!fn) return false;
  return fn(pack->nMsg, reinterpret_cast<char*>(pack->pHead), pack->pItems[0], pack->pItems[1], pack->pItems[2],
            pack->pItems[3], pack->pItems[4]) == 0;
}

void OnRetained(KR_struAnsPack* pack) {
  const int funNo = pack->pHead ? pack->pHead->nFunNo : 0;
  if (funNo == 110200 || funNo == 130200 || funNo == 140200)
    RecordLocalOrders(pack->pHead->nItemCount[0], funNo, pack->pItems[0]);
}

void DeliverOwn(KR_struAnsPack* pack) {
  // The answer message of a server's own request is its id.
  if (KR_ServeRef s = KR_FindServer(pack->nMsg)) s->OnMaintainAnswer(pack);
}

// The panes know the forced re-queries of all orders and all fills by the numbers of the orders and fills
// queries: the window's copy carries those; the stored answer keeps the number received.
int PaneFunNo(int funNo) {
  switch (funNo) {
    case 990000: return 140303;
    case 990001: return 140306;
    default: return funNo;
  }
}

bool Post(KR_AnsWnd wnd, int msg, const __KR_AnsHead_Normal* head) {
  if (head && PaneFunNo(head->nFunNo) != head->nFunNo) {
    __KR_AnsHead_Normal copy;
    std::memcpy(&copy, head, sizeof copy);
    copy.nFunNo = PaneFunNo(head->nFunNo);
    return KR_PostAnsHeadEx(wnd, static_cast<UINT>(msg), &copy, msg) != FALSE;
  }
  return KR_PostAnsHeadEx(wnd, static_cast<UINT>(msg), head, msg) != FALSE;
}

KR_AnsRoadPolicy TradePolicy() {
  KR_AnsRoadPolicy p;
  p.firstPairTypes = {KR_SERVICE_TRADE, KR_SERVICE_BALANCE};
  p.secondPairTypes = {KR_SERVICE_MARKET};
  p.cutTypes = {KR_SERVICE_TRADE, KR_SERVICE_BALANCE};
  p.rowSizes = &KR_TradeAnsRowSizes;
  p.appends = [](int funNo) { return AppendsRepeatedAnswers(funNo) == 1; };
  p.joinGroups = 1;
  p.takeOver = &TakeOver;
  p.onRetained = &OnRetained;
  p.deliverOwn = &DeliverOwn;
  p.post = &Post;
  p.windowAlive = [](KR_AnsWnd wnd) { return IsWindow(wnd) != FALSE; };
  p.nowMs = [] { return static_cast<uint64_t>(KRComBaseTool_GetTickMs()); };
  p.storedMaxAgeMs = kStoredMaxAgeMs;
  // A window waits for its answer: an idle road stores and posts it on the transport's reader thread.
  p.windowAnswersOnReceiver = true;
  // A row of an order or cancel request refused without rows is one message: a window counting the rows of
  // its request sees each refusal, however close together they came.
  p.failuresWithoutRowsAlone = true;
  return p;
}

CKR_AnsRoad& Road() {
  static CKR_AnsRoad* road = new CKR_AnsRoad(TradePolicy());  // dispatch threads may outlive the layer's users
  return *road;
}

}  // namespace

int StartTradeAnsDispatchThreads() { return Road().Start(); }

void KR_StartTradeAnsDispatch() { StartTradeAnsDispatchThreads(); }

void KR_StopTradeAnsDispatch(int timeoutMs) { Road().Stop(static_cast<unsigned>(timeoutMs > 0 ? timeoutMs : 0)); }

int OnRecvTradeAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                      char* r4) {
  char* rows[KR_MAX_ITEM_GROUPS] = {r0, r1, r2, r3, r4};
  return Road().Receive(wnd, msg, head, rows, true);
}

int OnRecvCalcAnswer(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                     char* r4) {
  char* rows[KR_MAX_ITEM_GROUPS] = {r0, r1, r2, r3, r4};
  return Road().Receive(wnd, msg, head, rows, false);
}

int GetStoredAnsData(int group, __KR_AnsHead_Normal* head, char*& buf, int& count, int bufLen,
                     __KR_AnsHead_Normal* answered) {
  count = 0;
  if (!head) return -2;
  return Road().Fetch(head, group, buf, count, bufLen, answered);
}

KR_CalcHandOffFun KR_SetCalcHandOff(KR_CalcHandOffFun fn) {
  std::lock_guard<std::mutex> lock(g_calcLock);
  KR_CalcHandOffFun previous = g_calc;
  g_calc = fn;
  return previous;
}

int KR_TradeAnsStoredCount() { return Road().StoredCount(); }
int KR_TradeAnsQueuedCount() { return Road().QueuedCount(); }
int KR_PurgeTradeAnsStored() { return Road().PurgeStored(); }

// ---------------------------------------------------------------------------------------------
// Where the server base meets the road
// ---------------------------------------------------------------------------------------------
void CKR_ZIVeravServe::OnMaintainAnswer(KR_struAnsPack* pack) {
  if (!pack || !pack->pHead || pack->pHead->nServiceType != KR_SERVICE_TRADE) return;
  CKRCriticalLock lock(m_csServer);
  auto it = m_queries.find(pack->pHead->nFunNo);
  if (it != m_queries.end()) it->second->OnAnswer(pack);  // the envelope stays with the dispatch thread
}

int CKR_ZIVeravServe::GetAnsData(char* head, int group, char*& buf, int& count, int bufLen) {
  __KR_AnsHead_Normal answered;
  return ServeAnsData(head, group, buf, count, bufLen, answered);
}

int CKR_ZIVeravServe::ServeAnsData(char* head, int group, char*& buf, int& count, int bufLen,
                                   __KR_AnsHead_Normal& answered) {
  if (!head) return -2;
  __KR_AnsHead_Normal* h = reinterpret_cast<__KR_AnsHead_Normal*>(head);
  std::memcpy(&answered, head, sizeof answered);
  const int funNo = KR_ReadInt32At(head, 8);
  // A window's own answer is served under its pack id first: a forced re-query names the orders query's
  // number and must find its own rows, and an answer to a function that also has a query is never left
  // unfetched.
  const int stored = GetStoredAnsData(group, h, buf, count, bufLen, &answered);
  if (stored != -2) return stored;
  {
    CKRCriticalLock lock(m_csServer);
    if (KR_ReadInt32At(head, 4) == KR_SERVICE_TRADE && !m_queries.empty()) {
      auto it = m_queries.find(funNo);
      if (it != m_queries.end() && HasOtherAutoFunction(funNo) == 1) {
        it->second->GetAnsData(h, group, buf, count, bufLen);
        std::memcpy(&answered, head, sizeof answered);  // the query's head, copied into the caller's
        return 0;
      }
    }
  }
  return -2;
}

int KR_TradeAnsQueueOf(int serviceType, bool hasWindow) { return Road().QueueOf(serviceType, hasWindow); }
