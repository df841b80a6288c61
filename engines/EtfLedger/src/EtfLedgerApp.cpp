// The EtfLedger DLL: its application object and the exports of both families over CKRETFFamily.
#include "KrAfx.h"

#include "EtfLedgerCore.h"
#include "KrEngineKitLayers.h"
#include "KrEtfLedger.h"
#include "ToolBox.h"

// Its start is deferred (never under the loader lock); its end runs both families' Exit, which joins
// every thread with a time-out.
class CKR_ETFPosManagementApp : public CWinApp {
 public:
  // Prepares what the exports rely on before any of them reaches a family: the crash dumper comes
  // first, then the engine kit is bound to its layers and the quote tags are cleared. No family is
  // initialised here; that waits for the host to call the Init export of the family it wants.
  BOOL InitInstance() override {
    CWinApp::InitInstance();
    CKR_CrashDumper::Init();
    KR_BindEngineKitToLayers();
    KrEtfClearQuoteTags();
    return TRUE;
  }
  // Both families end before the base class does, so their threads are stopped and their positions
  // saved while the application object is still in working order. If the host already called an
  // Exit export, or never called Init, that family's Exit finds m_nInit at 0 and returns at once,
  // so calling both here does no work twice.
  int ExitInstance() override {
    CKRETFFamily::Arbitrage().Exit();
    CKRETFFamily::SelfHelp().Exit();
    return CWinApp::ExitInstance();
  }
};

// The one application object of the module. It adds no data members of its own; positions, queues
// and threads belong to the two CKRETFFamily objects, which are created on first use.
CKR_ETFPosManagementApp theApp;

// Every export enters the module first: its deferred start runs on the first call.
#define KR_ETF_ENTER AFX_MANAGE_STATE(AfxGetStaticModuleState())

// Writes the exports that both families share, with P as the name prefix and FAM as the family;
// FAM is evaluated anew in each body that uses it. SetInfo (selector 1) and SetEntrust call free
// functions without naming a family. The two answer exports only queue: the function number and
// row size given there must fit the struct that Apply casts back to. Cancel exports use mode 0
// without a resend type, ReEntrust exports mode 1 with one. Do not put a // comment inside: the
// backslash would carry it over the following lines.
#define KR_ETF_FAMILY_BODIES(P, FAM)                                                                             \
  int P##Init(char* dir) {                                                                                       \
    KR_ETF_ENTER;                                                                                                \
    return FAM.Init(dir);                                                                                        \
  }                                                                                                              \
  int P##SetLoginAccInfo(int h, char* a, char* s, int c) {                                                       \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetLoginAccInfo(h, a, s, c);                                                                      \
  }                                                                                                              \
  int P##SetMainHwnd(HWND w, int m) {                                                                            \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetMainHwnd(w, m);                                                                                \
  }                                                                                                              \
  int P##Exit() {                                                                                                \
    KR_ETF_ENTER;                                                                                                \
    return FAM.Exit();                                                                                           \
  }                                                                                                              \
  int P##SetInfo(int selector, int* value) {                                                                     \
    KR_ETF_ENTER;                                                                                                \
    if (!value) return -1;                                                                                       \
    if (selector == 1) KrEtfSetSellLot(*value);                                                                  \
    return 0;                                                                                                    \
  }                                                                                                              \
  int P##GetInfo() {                                                                                             \
    KR_ETF_ENTER;                                                                                                \
    return 0;                                                                                                    \
  }                                                                                                              \
  int P##SetEntrust(CKRStockAnsFun0303* rows, int count) {                                                       \
    KR_ETF_ENTER;                                                                                                \
    return KrEtfSetEntrust(rows, count) < 0 ? -1 : 0;                                                            \
  }                                                                                                              \
  int P##Delete(__int64* id) {                                                                                   \
    KR_ETF_ENTER;                                                                                                \
    return FAM.Delete(reinterpret_cast<int64_t*>(id));                                                           \
  }                                                                                                              \
  int P##DeleteAll() {                                                                                           \
    KR_ETF_ENTER;                                                                                                \
    return FAM.DeleteAll();                                                                                      \
  }                                                                                                              \
  int P##GetAllPosInfo(__KR_ETFPosInfo*& l, int& c) {                                                            \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetAllPosInfo(l, c);                                                                              \
  }                                                                                                              \
  int P##GetPosInfoByPrjID(__int64 id, __KR_ETFPosInfo* o) {                                                     \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetPosInfo(id, o);                                                                                \
  }                                                                                                              \
  int P##GetETFTradeTypeByPrjID(__int64 id, __KR_ETFTradeType* o) {                                              \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetETFTradeType(id, o);                                                                           \
  }                                                                                                              \
  int P##GetBasketInfoByPrjID(__int64 id, __KR_ETFBasketStock*& r, int& c) {                                     \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetBasketInfo(id, r, c);                                                                          \
  }                                                                                                              \
  int P##GetUnfinishByPrjID(__int64 id, __KR_ETFUnfinish*& r, int& c) {                                          \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetUnfinish(id, r, c);                                                                            \
  }                                                                                                              \
  int P##GetHoldByPrjID(__int64 id, CKRStockAnsFun0302*& r, int& c) {                                            \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetHold(id, r, c);                                                                                \
  }                                                                                                              \
  int P##GetEntrustByPrjID(__int64 id, CKRStockAnsFun0303*& r, int& c) {                                         \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetEntrust(id, r, c);                                                                             \
  }                                                                                                              \
  int P##GetRevocEntrustByPrjID(__int64 id, CKRStockAnsFun0304*& r, int& c) {                                    \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetRevocEntrust(id, r, c);                                                                        \
  }                                                                                                              \
  int P##GetBusinessCountByPrjID(__int64 id, int* c) {                                                           \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetBusinessCount(id, c);                                                                          \
  }                                                                                                              \
  int P##GetBusinessByPrjID(__int64 id, CKRStockAnsFun0306*& r, int& c) {                                        \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetBusiness(id, r, c);                                                                            \
  }                                                                                                              \
  int P##GetTradeLogCountByPrjID(__int64 id, int* c) {                                                           \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetTradeLogCount(id, c);                                                                          \
  }                                                                                                              \
  int P##GetTradeLogByPrjID(__int64 id, __KR_ETFTradeLog*& r, int& c) {                                          \
    KR_ETF_ENTER;                                                                                                \
    return FAM.GetTradeLog(id, r, c);                                                                            \
  }                                                                                                              \
  int P##SetAccountByPrjID(__int64 id, char* a) {                                                                \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetAccount(id, a);                                                                                \
  }                                                                                                              \
  int P##SetBasketInfoByPackID(__int64 id, __KR_ETFBasketStock* r, int c) {                                      \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetBasketInfo(id, r, c);                                                                          \
  }                                                                                                              \
  int P##SetUnTradeFlagByPrjID(__int64 id, int row, int f) {                                                     \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetUnTradeFlag(id, row, f);                                                                       \
  }                                                                                                              \
  int P##SetETFTradeTypeByPrjID(__int64 id, __KR_ETFTradeType* t) {                                              \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetETFTradeType(id, t);                                                                           \
  }                                                                                                              \
  int P##SetUseStoreFlagByPrjID(__int64 id, int f) {                                                             \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetUseStoreFlag(id, f);                                                                           \
  }                                                                                                              \
  int P##SetUpDownFlagByPrjID(__int64 id, int f) {                                                               \
    KR_ETF_ENTER;                                                                                                \
    return FAM.SetUpDownFlag(id, f);                                                                             \
  }                                                                                                              \
  int P##SetEntrustAnsByPackID(__int64 pk, CKRStockAnsFun0200* r, int c) {                                       \
    KR_ETF_ENTER;                                                                                                \
    return FAM.QueueAnswer(pk, 110200, r, c, sizeof(CKRStockAnsFun0200));                                        \
  }                                                                                                              \
  int P##SetCancelAnsByPackID(__int64 pk, CKRStockAnsFun0201* r, int c) {                                        \
    KR_ETF_ENTER;                                                                                                \
    return FAM.QueueAnswer(pk, 110201, r, c, sizeof(CKRStockAnsFun0201));                                        \
  }                                                                                                              \
  int P##CancelByPrjID(__int64 id, HWND w, int m, CKRStockAnsFun0304* r, int c) {                                \
    KR_ETF_ENTER;                                                                                                \
    return FAM.Cancel(id, w, m, nullptr, r, c, 0);                                                               \
  }                                                                                                              \
  int P##CancelUnfinishByPrjID(__int64 id, HWND w, int m, __KR_ETFUnfinish* r, int c) {                          \
    KR_ETF_ENTER;                                                                                                \
    return FAM.CancelUnfinish(id, w, m, nullptr, r, c, 0);                                                       \
  }                                                                                                              \
  int P##ReEntrustByPrjID(__int64 id, HWND w, int m, __KR_ETFTradeType* t, CKRStockAnsFun0304* r, int c) {       \
    KR_ETF_ENTER;                                                                                                \
    return FAM.Cancel(id, w, m, t, r, c, 1);                                                                     \
  }                                                                                                              \
  int P##ReEntrustUnfinishByPrjID(__int64 id, HWND w, int m, __KR_ETFTradeType* t, __KR_ETFUnfinish* r, int c) { \
    KR_ETF_ENTER;                                                                                                \
    return FAM.CancelUnfinish(id, w, m, t, r, c, 1);                                                             \
  }

extern "C" {
// The prefix is pasted onto each name, so Init becomes KR_ETFBASEPOS_Init here and
// KR_ETFBASESP1_Init in the next expansion. With C linkage the parameters are not part of the
// name, so two exports cannot share one name and differ only in their arguments. Exports whose
// parameters differ between the families are therefore written out one by one below.
KR_ETF_FAMILY_BODIES(KR_ETFBASEPOS_, CKRETFFamily::Arbitrage())
KR_ETF_FAMILY_BODIES(KR_ETFBASESP1_, CKRETFFamily::SelfHelp())

int KR_ETFBASEPOS_SetMarketServerID(int quoteServer) {
  KR_ETF_ENTER;
  // Only the positions in the arbitrage registry subscribe again through this call. A server of 0
  // is refused with -1 before anything changes.
  return CKRETFFamily::Arbitrage().SetMarketServerID(quoteServer);
}
// kind must be 0 or 1, otherwise -1. It is handed to LogCreate for the new position. The caller
// may pass a null info to have one allocated, or point it at its own struct to have that filled.
int KR_ETFBASEPOS_Create(int kind, __KR_ETFPosInfo*& info) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().Create(kind, info);
}
// Takes no kind. The 0 passed on has no effect, because Create checks and logs the kind for the
// arbitrage family only. The position limit is counted per registry, so positions of the other
// family do not use up places here.
int KR_ETFBASESP1_Create(__KR_ETFPosInfo*& info) {
  KR_ETF_ENTER;
  return CKRETFFamily::SelfHelp().Create(0, info);
}
// An unknown id gives -1 and an entry without an object -2. With a null out the call only tells
// whether the position exists.
int KR_ETFBASEPOS_GetPosTradeInfoByPrjID(__int64 id, __KR_ETFPosTradeInfo* out) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().GetPosTradeInfo(id, out);
}
int KR_ETFBASESP1_GetPosTradeInfoByPrjID(__int64 id, __KR_ETFPosTradeInfo* out, int selector) {
  KR_ETF_ENTER;
  // Selector 1 reports success without looking up the id and leaves out untouched, so a caller
  // using it must not read out as if it had been filled.
  if (selector == 1) return 0;
  return CKRETFFamily::SelfHelp().GetPosTradeInfo(id, out);
}
// Passes everything through, since the family checks the arguments itself: -1 for a missing part
// or a count that is not positive, -2 and -3 for the id, -4 when the position refuses the data.
int KR_ETFBASEPOS_SetETFInfoByPrjID(__int64 id, char* e, char* c, char* n) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().SetETFInfo(id, e, c, n);
}
int KR_ETFBASESP1_SetETFInfoByPrjID(__int64 id, char* e, char* c, char* n, int selector) {
  KR_ETF_ENTER;
  // The same argument check as in the family's SetETFInfo, made here because selector 1 returns
  // before that call. With a count of 0 the result is -1 for any selector; with a count of 50, a
  // list and a name, selector 1 gives 0 and stores nothing. A null e skips the check.
  if (e) {
    int count;
    memcpy(&count, e + KR_ETFINFO_COUNT_AT, 4);
    if (!c || count <= 0 || !n) return -1;
  }
  // Must stay below the check above, or bad arguments would be reported as success for this
  // selector. The id is not looked up on this path, so an unknown id gives 0 as well.
  if (selector == 1) return 0;
  return CKRETFFamily::SelfHelp().SetETFInfo(id, e, c, n);
}
// Units below 1 give -1. The remaining codes come from the family: -2 for an unknown id, -3 for an
// entry without an object and -4 when the position refuses the number.
int KR_ETFBASEPOS_SetUnitByPrjID(__int64 id, int units) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().SetUnit(id, units);
}
int KR_ETFBASESP1_SetUnitByPrjID(__int64 id, int units, int selector) {
  KR_ETF_ENTER;
  // Tested before the selector, so 0 units give -1 even with selector 1. With 5 units, selector 1
  // returns 0 and changes no position, while other selectors go on to the family, whose own check
  // of units then passes.
  if (units < 1) return -1;
  if (selector == 1) return 0;
  return CKRETFFamily::SelfHelp().SetUnit(id, units);
}
// The -1 makes the family use the position's own kind, so the caller does not choose what is
// bought: a position of kind 0 sends its basket order, one of kind 1 its ETF order.
int KR_ETFBASEPOS_BuyByPrjID(__int64 id, HWND wnd, int message) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().Buy(id, wnd, message, -1);
}
// Also goes by the position's own kind, with the legs swapped against the buy: kind 0 sends the
// ETF order and kind 1 the basket order.
int KR_ETFBASEPOS_SellByPrjID(__int64 id, HWND wnd, int message) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().Sell(id, wnd, message, -1);
}
// Here too -1 stands for the position's own kind, which is handed to SendExchangeEntrust as the
// side. A negative result from there comes back as -3.
int KR_ETFBASEPOS_ExchangeByPrjID(__int64 id, HWND wnd, int message) {
  KR_ETF_ENTER;
  return CKRETFFamily::Arbitrage().Exchange(id, wnd, message, -1);
}
// In this family the caller names the side: 0 buys the basket and 1 the ETF.
int KR_ETFBASESP1_BuyByPrjID(__int64 id, HWND wnd, int message, int side) {
  KR_ETF_ENTER;
  // A negative side would make the family fall back on the position's own kind, so it is replaced
  // by 100, which is neither 0 nor 1. A side of -1 thus ends in -3 with no order sent, provided
  // the id is known; an unknown id gives -1 first.
  return CKRETFFamily::SelfHelp().Buy(id, wnd, message, side < 0 ? 100 : side);
}
// Side 0 sells the ETF and side 1 the basket, the reverse of the buy. A negative side is turned
// into 100 here as well and ends in -3 for a known position.
int KR_ETFBASESP1_SellByPrjID(__int64 id, HWND wnd, int message, int side) {
  KR_ETF_ENTER;
  return CKRETFFamily::SelfHelp().Sell(id, wnd, message, side < 0 ? 100 : side);
}
int KR_ETFBASESP1_ExchangeByPrjID(__int64 id, HWND wnd, int message, int side) {
  KR_ETF_ENTER;
  // Unlike Buy and Sell, the family's Exchange does not compare the side with 0 and 1. The 100
  // that replaces a negative side therefore reaches SendExchangeEntrust, and it is that method
  // which decides about it; a negative result is returned as -3.
  return CKRETFFamily::SelfHelp().Exchange(id, wnd, message, side < 0 ? 100 : side);
}
}
