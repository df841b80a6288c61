/*
 * Routes the board's market data calls through one replaceable table and keeps, in each
 * KrOptionSource, the option server's handle with its basic list. A handle has to be found before
 * a list can be loaded, so LoadList goes through HoldServer first. TimerPass repeats both steps
 * until handle and list are there. The source owns both arrays and frees them in its destructor.
 */
#include "MarketApi.h"

#include "KrQuoteStore.h"
#include "KrServerHeld.h"

// QuoteStore's exports unless a test replaced them.
static const KR_MarketCalls kQuoteStoreCalls = {&KR_RADorivuGetServerAccoutInfo, &KR_RADorivuGetMaintianData,
                                                &KR_RADorivuSendReqData};
static KR_MarketCalls g_calls = kQuoteStoreCalls;
// The layer's state call for the held server; none with a test's table (its server is then looked up again
// each time the list is wanted).
static KrServerStateCall g_stateOf = &KR_RADorivuGetServerState;

extern "C" void KR_SymbolPickerTest_SetMarketApi(const KR_MarketCalls* calls) {
  g_calls = calls ? *calls : kQuoteStoreCalls;
  g_stateOf = calls ? nullptr : &KR_RADorivuGetServerState;
}

const KR_MarketCalls& KrPickerMarket() {
  return g_calls;
}

int KrPickerFindOptionServer(CKRRADorivuServerAccountInfo*& entries, int& count) {
  delete[] entries;
  entries = nullptr;
  count = 0;
  if (KrPickerMarket().GetServerAccoutInfo(entries, count, 0) != 0 || !entries || count <= 0) return -1;
  for (int i = 0; i < count; ++i)
    if (entries[i].nType == KRRADORIVU_OPTION) return entries[i].nHandle;
  return -1;
}

int KrPickerLoadBasicList(int handle, KRMD_struOptionBasicInfo*& list, int& count) {
  // A negative handle returns before the free, so the list already held survives. Past this point
  // the old list is gone even when the request brings nothing.
  if (handle < 0) return 0;
  delete[](char*) list;
  list = nullptr;
  count = 0;
  char* rows = nullptr;
  int n = 0;
  if (KrPickerMarket().GetMaintianData(handle, 1032, rows, n, 0, nullptr, 0, 0) == 0 && rows && n > 0) {
    list = (KRMD_struOptionBasicInfo*)rows;
    count = n;
    return 1;
  }
  delete[] rows;
  return 0;
}

KrOptionSource::~KrOptionSource() {
  delete[] servers;
  delete[](char*) basic;
}

bool KrOptionSource::FindServer() {
  optionHandle = KrPickerFindOptionServer(servers, serverCount);
  return optionHandle >= 0;
}

bool KrOptionSource::HoldServer() {
  if (KrHeldServerStale(optionHandle, g_stateOf)) FindServer();
  return optionHandle >= 0;
}

bool KrOptionSource::LoadList() {
  return HoldServer() && KrPickerLoadBasicList(optionHandle, basic, basicCount) != 0;
}

bool KrOptionSource::TimerPass(bool& complete) {
  bool loaded = false;
  HoldServer();
  // Only a missing list is loaded, so later passes report complete without loading again.
  if (optionHandle >= 0 && !basic) loaded = LoadList();
  complete = optionHandle >= 0 && basic != nullptr;
  return loaded;
}
