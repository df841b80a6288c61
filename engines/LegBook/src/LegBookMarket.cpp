// Market lookups of the legs: the market server handles, the option code and basic information lookups
// (one indexed copy per pass), the snapshots by key, the subscriptions of a side's legs and the option
// order price.
#include <cstring>
#include <mutex>
#include <set>

#include "KrServerHeld.h"
#include "LegBookEngine.h"
#include "ToolBox.h"

namespace {

const int kMarketService = 1000000;
const int kMarketAnswerMsg = 1925;
const int kCodeSize = sizeof(CKRDCM_struOptionMarketCode);
const int kBasicSize = sizeof(KRMD_struOptionBasicInfo);

std::atomic<__int64> g_optionHandle(-1);
std::atomic<__int64> g_stockHandle(-1);
std::mutex g_handleLock;  // one look-up of the handles at a time

std::string Key(const char* p, size_t n) {
  return std::string(p, strnlen(p, n));
}

std::string_view View(const char* p, size_t n) {
  return std::string_view(p, strnlen(p, n));
}

void CopyText(char* field, const char* src, size_t max) {
  std::memcpy(field, src, strnlen(src, max));
}

// One market request through the kit: head of the kind with n rows of size bytes.
int SendMarket(__int64 handle, int kind, const std::vector<char>& rows, int n, int size) {
  __KR_ReqHead_Normal head = KR_ArbRequestHead(kMarketService, kind, n, size, kMarketAnswerMsg, nullptr, true);
  return KR_Kit().RADorivuSendReqData(static_cast<int>(handle), reinterpret_cast<char*>(&head),
                                      const_cast<char*>(rows.data()), nullptr, nullptr, nullptr, nullptr);
}

std::vector<char> OptionRows(const __KR_BasketStock* legs, int n) {
  std::vector<char> rows(static_cast<size_t>(n) * kCodeSize, 0);
  for (int i = 0; i < n; ++i) {
    CKRDCM_struOptionMarketCode* r = reinterpret_cast<CKRDCM_struOptionMarketCode*>(rows.data() + i * kCodeSize);
    CopyText(r->szTradeCode, legs[i].szCode, 23);
    CopyText(r->szOptionCode, legs[i].szOptionCode, 15);
    r->nMarket = legs[i].nMarket;
  }
  return rows;
}

// The market layer keeps one standing list per window, kind and tag, and the library subscribes without
// a window: each subscription of a kind sends every code subscribed so far, so the legs of one position
// never replace another's.
struct SubscribedCodes {
  std::mutex mx;
  std::vector<char> rows;
  std::set<std::string> keys;
  // Adds the records not yet held (n records of size bytes, keyed by their first keyBytes bytes and
  // their market int at marketAt). The records held.
  int Add(const std::vector<char>& more, int n, int size, int keyBytes, int marketAt) {
    for (int i = 0; i < n; ++i) {
      const char* r = more.data() + static_cast<size_t>(i) * size;
      std::string key(r, keyBytes);
      key.append(r + marketAt, 4);
      if (keys.insert(key).second) rows.insert(rows.end(), r, r + size);
    }
    return static_cast<int>(rows.size() / size);
  }
  void Clear() {
    std::lock_guard<std::mutex> g(mx);
    rows.clear();
    keys.clear();
  }
};
SubscribedCodes g_optionQuotes, g_optionIndicators, g_stockQuotes;

// Sends the kind's whole list after adding rows to it (under the list's lock, so no older list can
// overtake a newer one).
void SubscribeAll(SubscribedCodes& list, __int64 handle, int kind, const std::vector<char>& rows, int n, int size,
                  int keyBytes, int marketAt) {
  std::lock_guard<std::mutex> g(list.mx);
  const int all = list.Add(rows, n, size, keyBytes, marketAt);
  if (all > 0 && handle > 0) SendMarket(handle, kind, list.rows, all, size);
}

// Sends the kind's whole list as held (nothing when none is held).
void ResendAll(SubscribedCodes& list, __int64 handle, int kind, int size) {
  std::lock_guard<std::mutex> g(list.mx);
  const int all = static_cast<int>(list.rows.size() / size);
  if (all > 0) SendMarket(handle, kind, list.rows, all, size);
}

}  // namespace

__int64 KR_OptionMarketHandle() {
  return g_optionHandle.load();
}
__int64 KR_StockMarketHandle() {
  return g_stockHandle.load();
}
void KR_ResetMarketServerHandles() {
  g_optionHandle = -1;
  g_stockHandle = -1;
  for (SubscribedCodes* l : {&g_optionQuotes, &g_optionIndicators, &g_stockQuotes}) l->Clear();
}

// A handle is kept while the market data layer knows its server; a switch of site or a new login ends it, and
// then the lists of both kinds are read again. The subscriptions held went to the ended server: every list is
// sent again to the server that replaces it, so the legs' quotes keep coming.
void KR_LoadMarketServerHandles() {
  const auto stateOf = KR_Kit().RADorivuGetServerState;
  auto held = [&] {
    return !KrMarketServersStale(static_cast<int>(g_optionHandle.load()), static_cast<int>(g_stockHandle.load()),
                                 stateOf, KrMarketLookUp::kEndedOrNone);
  };
  if (held()) return;
  std::lock_guard<std::mutex> g(g_handleLock);
  if (held()) return;
  const __int64 oldOption = g_optionHandle.load(), oldStock = g_stockHandle.load();
  CKRRADorivuServerAccountInfo* list = nullptr;
  int count = 0;
  if (KR_Kit().RADorivuGetServerAccoutInfo(list, count, 0) == -1) return;
  __int64 option = -1, stock = -1;
  for (int i = 0; list && i < count; ++i) {
    if (list[i].nType == 10213 && option <= 0) option = list[i].nHandle;
    if (list[i].nType == 10211 && stock <= 0) stock = list[i].nHandle;
  }
  delete[] list;
  g_optionHandle = option;
  g_stockHandle = stock;
  if (option > 0 && option != oldOption) {
    ResendAll(g_optionQuotes, option, 1104, kCodeSize);
    ResendAll(g_optionIndicators, option, 1105, kCodeSize);
  }
  if (stock > 0 && stock != oldStock) ResendAll(g_stockQuotes, stock, 1101, sizeof(CKRDCM_struStockMarketCode));
}

// ---- the indexed copies ---------------------------------------------------------------------------------

namespace {

size_t SlotOf(std::string_view key, size_t mask) {
  return std::hash<std::string_view>()(key) & mask;
}

// Slots for the codes of len characters at offset off of each row; the first row of a code keeps it.
void BuildSlots(std::vector<int>& slots, const char* rows, int count, int size, int off, size_t len) {
  size_t capacity = 16;
  while (capacity < static_cast<size_t>(count) * 2) capacity *= 2;
  slots.assign(capacity, -1);
  const size_t mask = capacity - 1;
  for (int i = 0; i < count; ++i) {
    const std::string_view key = View(rows + static_cast<size_t>(i) * size + off, len);
    size_t h = SlotOf(key, mask);
    bool known = false;
    for (; slots[h] >= 0; h = (h + 1) & mask)
      if (View(rows + static_cast<size_t>(slots[h]) * size + off, len) == key) {
        known = true;
        break;
      }
    if (!known) slots[h] = i;
  }
}

// The row number of the code's first row, or -1.
int FindSlot(const std::vector<int>& slots, const char* rows, int size, int off, size_t len, std::string_view key) {
  if (slots.empty()) return -1;
  const size_t mask = slots.size() - 1;
  for (size_t h = SlotOf(key, mask); slots[h] >= 0; h = (h + 1) & mask)
    if (View(rows + static_cast<size_t>(slots[h]) * size + off, len) == key) return slots[h];
  return -1;
}

}  // namespace

CKR_LegLookup::~CKR_LegLookup() {
  delete[] codes_.rows;
  delete[] basics_.rows;
}

bool CKR_LegLookup::Usable() {
  KR_LoadMarketServerHandles();
  return g_optionHandle.load() > 0;
}

const char* CKR_LegLookup::Find(List& list, int kind, int size, const char* code) {
  if (!code || !Usable()) return nullptr;
  if (!list.loaded) {
    list.loaded = true;
    int count = 0;
    if (KR_Kit().RADorivuGetMaintianData(static_cast<int>(g_optionHandle.load()), kind, list.rows, count, 0, nullptr, 0,
                                         KR_ENUM_TICKDATA(0)) == 0)
      list.count = count;
  }
  if (indexed_ && !list.indexBuilt && ++list.finds > 8) {
    list.indexBuilt = true;
    BuildSlots(list.byOption, list.rows, list.count, size, 0, 16);
    BuildSlots(list.byTrade, list.rows, list.count, size, 16, 24);
  }
  if (!list.indexBuilt) {
    for (int i = 0; i < list.count; ++i) {
      const char* r = list.rows + static_cast<size_t>(i) * size;
      if (std::strncmp(r + 16, code, 24) == 0 || std::strncmp(r, code, 16) == 0) return r;
    }
    return nullptr;
  }
  int best = FindSlot(list.byTrade, list.rows, size, 16, 24, View(code, 24));
  const int o = FindSlot(list.byOption, list.rows, size, 0, 16, View(code, 16));
  if (o >= 0 && (best < 0 || o < best)) best = o;
  return best < 0 ? nullptr : list.rows + static_cast<size_t>(best) * size;
}

const CKRDCM_struOptionMarketCode* CKR_LegLookup::FindCode(const char* code) {
  return reinterpret_cast<const CKRDCM_struOptionMarketCode*>(Find(codes_, 1012, kCodeSize, code));
}

const KRMD_struOptionBasicInfo* CKR_LegLookup::FindBasic(const char* code) {
  return reinterpret_cast<const KRMD_struOptionBasicInfo*>(Find(basics_, 1032, kBasicSize, code));
}

// ---- single lookups ------------------------------------------------------------------------------------

int KR_FindOptionCode(const char* code, CKRDCM_struOptionMarketCode* out) {
  if (out) std::memset(out, 0, sizeof *out);
  CKR_LegLookup lookup(false);
  if (!code || !out || !lookup.Usable()) return 0;
  if (const CKRDCM_struOptionMarketCode* r = lookup.FindCode(code)) *out = *r;
  return 1;
}

int KR_FindOptionBasicInfo(const char* code, KRMD_struOptionBasicInfo* out) {
  if (out) std::memset(out, 0, sizeof *out);
  CKR_LegLookup lookup(false);
  if (!code || !out || !lookup.Usable()) return 0;
  if (const KRMD_struOptionBasicInfo* r = lookup.FindBasic(code)) *out = *r;
  return 1;
}

int KR_GetStockSnapshot(const char* code, KRMD_struStockSnapshot* out, int market) {
  KR_LoadMarketServerHandles();
  if (!code || !out || g_stockHandle.load() <= 0) return 0;
  CKRDCM_struStockMarketCode key;
  std::memset(&key, 0, sizeof key);
  CopyText(key.szCode, code, 15);
  key.nMarket = market;
  char* rows = nullptr;
  int count = 0;
  if (KR_Kit().RADorivuGetMaintianData(static_cast<int>(g_stockHandle.load()), 1101, rows, count, 0,
                                       reinterpret_cast<char*>(&key), 1, KR_ENUM_TICKDATA(0)) == 0 &&
      rows && count >= 1)
    std::memcpy(out, rows, sizeof *out);
  delete[] rows;
  return 0;
}

int KR_GetOptionSnapshot(const char* code, KRMD_struOptionSnapshot* out, int market, CKR_LegLookup* lookup) {
  if (!code || !out) return 0;
  CKR_LegLookup own(false);
  CKR_LegLookup& l = lookup ? *lookup : own;
  CKRDCM_struOptionMarketCode key;
  std::memset(&key, 0, sizeof key);
  if (!l.Usable()) return 0;
  if (const CKRDCM_struOptionMarketCode* r = l.FindCode(code)) key = *r;
  key.nMarket = market;
  char* rows = nullptr;
  int count = 0;
  if (KR_Kit().RADorivuGetMaintianData(static_cast<int>(g_optionHandle.load()), 1104, rows, count, 0,
                                       reinterpret_cast<char*>(&key), 1, KR_ENUM_TICKDATA(0)) == 0 &&
      rows && count >= 1)
    std::memcpy(out, rows, sizeof *out);
  delete[] rows;
  return 0;
}

// ---- subscriptions ---------------------------------------------------------------------------------------

int KR_SubscribeLegQuotes(const __KR_BasketStock* legs, int n) {
  if (!legs || n < 1) return -1;
  KR_LoadMarketServerHandles();
  const bool options = legs[0].nMarket == 6;
  if (options) SubscribeAll(g_optionQuotes, g_optionHandle.load(), 1104, OptionRows(legs, n), n, kCodeSize, 40, 72);
  const int stockSize = sizeof(CKRDCM_struStockMarketCode);
  std::vector<char> rows;
  std::set<std::string> listed;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    CKRDCM_struStockMarketCode r;
    std::memset(&r, 0, sizeof r);
    if (options) {
      const std::string underlying = Key(legs[i].szCode, 6);
      if (!listed.insert(underlying).second) continue;
      CopyText(r.szCode, underlying.c_str(), 6);
      r.nMarket = legs[i].nMarket == 6 ? 1 : legs[i].nMarket;
    } else {
      CopyText(r.szCode, legs[i].szCode, 23);
      r.nMarket = legs[i].nMarket;
    }
    const char* p = reinterpret_cast<const char*>(&r);
    rows.insert(rows.end(), p, p + stockSize);
    ++count;
  }
  if (count > 0) SubscribeAll(g_stockQuotes, g_stockHandle.load(), 1101, rows, count, stockSize, 24, 56);
  return 0;
}

int KR_SubscribeLegIndicators(const __KR_BasketStock* legs, int n) {
  if (!legs || n < 1) return -1;
  if (legs[0].nMarket != 6) return 0;
  KR_LoadMarketServerHandles();
  SubscribeAll(g_optionIndicators, g_optionHandle.load(), 1105, OptionRows(legs, n), n, kCodeSize, 40, 72);
  return 0;
}

int KR_OptionPriceByKind(int kind, const KRMD_struOptionSnapshot& snapshot, int stepCode, CKR_LegLookup* lookup) {
  CKR_LegLookup own(false);
  CKR_LegLookup& l = lookup ? *lookup : own;
  KRMD_struOptionBasicInfo zero;
  std::memset(&zero, 0, sizeof zero);
  const KRMD_struOptionBasicInfo* basic = nullptr;
  if (l.Usable()) {
    char code[25] = {};
    std::memcpy(code, snapshot.szTradeCode, sizeof snapshot.szTradeCode);
    basic = l.FindBasic(code);
    if (!basic) basic = &zero;  // market data available, contract not listed
  }
  return KR_OptionPriceFrom(kind, snapshot, basic, stepCode);
}
