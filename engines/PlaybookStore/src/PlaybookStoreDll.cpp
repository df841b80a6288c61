// The PlaybookStore DLL: its five exports. The engine kit is bound to the real layers by the first export
// that runs (never in DllMain); the catalogue is built on first use.
#include <mutex>

#include "KrEngineKitLayers.h"
#include "KrPlaybookStore.h"
#include "PlaybookMarket.h"
#include "PlaybookStoreEngine.h"

namespace {
void Bind() {
  static std::once_flag bound;
  std::call_once(bound, KR_BindEngineKitToLayers);
}
}  // namespace

PLAYBOOKSTORE_API int OnGetPolicy(__int64 id, char*& buffer, int& count, int capacity) {
  Bind();
  return KrPlaybook_GetPolicy(id, buffer, count, capacity);
}

PLAYBOOKSTORE_API int OnGetPolicyData(__int64 id, char* records, int marketType, char*& points, int& count,
                                      int capacity) {
  Bind();
  return KrPlaybook_GetPolicyData(id, records, marketType, points, count, capacity);
}

PLAYBOOKSTORE_API int OnGetPolicyData(char const* legs, int legCount, char*& points, int& count, int capacity) {
  Bind();
  return KrPlaybook_BuildFreeLegCurve(legs, legCount, points, count, capacity);
}

PLAYBOOKSTORE_API int OnGetPolicyCodeTable(__int64 id, char* records, int recordCount, char*& rows, int& rowCount,
                                           int capacity) {
  Bind();
  return KrPlaybook_GetPolicyCodeTable(id, records, recordCount, rows, rowCount, capacity);
}

PLAYBOOKSTORE_API int OnGetPolicyRisk(__int64 id, char* rows, int rowCount) {
  Bind();
  return KrPlaybook_GetPolicyRisk(id, rows, rowCount);
}

PLAYBOOKSTORE_API void KR_PlaybookStoreTestReset() { KrPlaybook_ForgetMarketHandle(); }
