#include "MarketApi.h"

#include "KrQuoteStore.h"

// QuoteStore's two exports unless a test replaced them.
static KR_PickerMarketApi QuoteStoreApi() {
  KR_PickerMarketApi api = {&KR_RADorivuGetServerAccoutInfo, &KR_RADorivuGetMaintianData};
  return api;
}

static bool g_replaced = false;
static KR_PickerMarketApi g_api = QuoteStoreApi();

extern "C" void KR_SymbolPickerTest_SetMarketApi(const KR_PickerMarketApi* api) {
  g_replaced = api != nullptr;
  if (api) g_api = *api;
}

const KR_PickerMarketApi& KrPickerMarket() {
  if (!g_replaced) {
    static const KR_PickerMarketApi quoteStore = QuoteStoreApi();
    g_api = quoteStore;
  }
  return g_api;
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

bool KrOptionSource::LoadList() {
  return optionHandle >= 0 && KrPickerLoadBasicList(optionHandle, basic, basicCount) != 0;
}

bool KrOptionSource::TimerPass(bool& complete) {
  bool loaded = false;
  if (optionHandle < 0) FindServer();
  if (optionHandle >= 0 && !basic) loaded = LoadList();
  complete = optionHandle >= 0 && basic != nullptr;
  return loaded;
}
