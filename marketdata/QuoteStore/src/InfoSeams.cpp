// Test seams of the request-served maintainers.
#include "InfoMaintainers.h"
#include "KrQuoteStoreTest.h"

// Both head lookups resolve handle to server and kind to maintainer, then cast to the two classes
// that keep window heads; here -1 means neither matched, 0 that no head is kept.
int KR_QuoteStoreTest_InfoHeads(int handle, int kind) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_MarketMaintian* m = s ? s->Maintainer(kind) : nullptr;
  // A dynamic_cast of null yields null, so an unknown handle falls through to -1.
  if (CMaintianETFList* etf = dynamic_cast<CMaintianETFList*>(m)) return etf->Heads().Count();
  if (CMaintianOptionDataStati* st = dynamic_cast<CMaintianOptionDataStati*>(m)) return st->Heads().Count();
  return -1;
}

int KR_QuoteStoreTest_EtfVersion(int handle) {
  KR_ServerRef s = QS_FindServer(handle);
  CMaintianETFList* etf = dynamic_cast<CMaintianETFList*>(s ? s->Maintainer(1031) : nullptr);
  // Stays 0 until a 1031 answer with result 0 arrives, even if 1030 already reported a newer
  // version.
  return etf ? etf->ListVersion() : -1;
}

BOOL KR_QuoteStoreTest_InfoHead(int handle, int kind, HWND wnd, __KR_AnsHead_Normal* out) {
  KR_ServerRef s = QS_FindServer(handle);
  CKR_MarketMaintian* m = s ? s->Maintainer(kind) : nullptr;
  if (CMaintianETFList* etf = dynamic_cast<CMaintianETFList*>(m)) return etf->Heads().Find(wnd, out) ? TRUE : FALSE;
  if (CMaintianOptionDataStati* st = dynamic_cast<CMaintianOptionDataStati*>(m))
    return st->Heads().Find(wnd, out) ? TRUE : FALSE;
  return FALSE;
}
