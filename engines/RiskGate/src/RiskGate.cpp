// RiskGate's exports: gather the inputs of the rules through the engine kit and run them (KrRiskRules.h).
#include "KrRiskGate.h"

#include <cstring>
#include <mutex>
#include <string>

#include "KrEngineKit.h"
#include "KrRiskRules.h"
#include "ToolBox.h"

namespace {

// The stride between basic records. It must agree with the 220 bytes that KR_RiskCodeOnly scans.
constexpr int kBasicSize = 220;

// The lists of one check, copied from the layers only when a rule asks; the buffers are kept between
// calls (under the lock) so a check costs no allocation once they have grown.
class CKR_LayerSource : public KR_RiskSource {
 public:
  // Must run under the lock before each check, otherwise the lists of the previous check would be
  // used again. Buffers and their held sizes are deliberately left alone.
  void Begin() {
    accountRead_ = fundsRead_ = positionsRead_ = ordersRead_ = basicRead_ = false;
    account_ = -1;
  }

  const KRMD_struOptionBasicInfo* FindBasic(const char* code) override {
    if (!basicRead_) {
      // Marked before the attempt, so a failed read is not repeated within the same check.
      basicRead_ = true;
      nBasic_ = 0;
      const int handle = OptionMarket();
      if (handle == -1 ||
          KR_Kit().RADorivuGetMaintianData(handle, 1032, basic_, nBasic_, heldBasic_, nullptr, 0, 0) != 0)
        nBasic_ = 0;
      // Only ever raised, so a shorter list does not make the kept buffer look smaller.
      if (basic_ && nBasic_ > 0) heldBasic_ = nBasic_ * kBasicSize > heldBasic_ ? nBasic_ * kBasicSize : heldBasic_;
    }
    for (int i = 0; basic_ && i < nBasic_; ++i) {
      const char* r = basic_ + static_cast<size_t>(i) * kBasicSize;
      // The bounded comparison also handles codes that fill all 16 bytes. The pointer returned
      // leads into basic_, so it must not be used after the lock is released.
      if (std::strncmp(r, code, 16) == 0) return reinterpret_cast<const KRMD_struOptionBasicInfo*>(r);
    }
    return nullptr;
  }

  bool HasAccount() override {
    if (!accountRead_) {
      accountRead_ = true;
      account_ = FirstOptionAccount();
    }
    return account_ != -1;
  }
  void Funds(const CKROptionAnsFun0301*& rows, int& count) override {
    // After a failed read the rows may still point at an older buffer while the count is 0, so
    // users must go by the count.
    Read(fundsRead_, 140301, funds_, nFunds_, heldFunds_, sizeof(CKROptionAnsFun0301));
    rows = reinterpret_cast<const CKROptionAnsFun0301*>(funds_);
    count = nFunds_;
  }
  void Positions(const CKROptionAnsFun0302*& rows, int& count) override {
    Read(positionsRead_, 140302, positions_, nPositions_, heldPositions_, sizeof(CKROptionAnsFun0302));
    rows = reinterpret_cast<const CKROptionAnsFun0302*>(positions_);
    count = nPositions_;
  }
  void Orders(const CKROptionAnsFun0303*& rows, int& count) override {
    Read(ordersRead_, 140303, orders_, nOrders_, heldOrders_, sizeof(CKROptionAnsFun0303));
    rows = reinterpret_cast<const CKROptionAnsFun0303*>(orders_);
    count = nOrders_;
  }

 private:
  void Read(bool& done, int funNo, char*& buf, int& n, int& held, int size) {
    if (done) return;
    done = true;
    // The account test comes first, so the layer is not called with id -1. Any failure leaves a
    // count of 0, which the rules see as an empty list.
    if (!HasAccount() || KR_Kit().ZIVeravGetMaintianData(account_, funNo, buf, n, held) != 0 || !buf) n = 0;
    if (buf && n * size > held) held = n * size;
  }

  static int OptionMarket() {
    CKRRADorivuServerAccountInfo* entries = nullptr;
    int count = 0, handle = -1;
    // The handle test in the loop condition stops at the first option entry; -1 remains when there
    // is none.
    if (KR_Kit().RADorivuGetServerAccoutInfo(entries, count, 0) == 0)
      for (int i = 0; entries && i < count && handle == -1; ++i)
        if (entries[i].nType == KRRADORIVU_OPTION) handle = entries[i].nHandle;
    delete[] entries;
    return handle;
  }

  // The order windows' rule: the first logged-in option server of the trade data layer.
  static int FirstOptionAccount() {
    CKRZIVeravServerAccountInfo* entries = nullptr;
    int count = 0, id = -1;
    if (KR_Kit().ZIVeravGetServerAccoutInfo(entries, count, 0) != 0) return -1;
    for (int i = 0; entries && i < count && id == -1; ++i) {
      int state = 0;
      // A result of 1 from the state call is what counts as logged in; other option servers are
      // passed over.
      if (entries[i].nKind == KRZIVERAV_OPTION && KR_Kit().ZIVeravGetServerState(entries[i].nServerId, state) == 1)
        id = entries[i].nServerId;
    }
    // The kit's own function releases this list, unlike the market list above, which is freed with
    // delete[].
    KR_KitFreeTradeAccounts(entries, count);
    return id;
  }

  bool accountRead_ = false, fundsRead_ = false, positionsRead_ = false, ordersRead_ = false, basicRead_ = false;
  int account_ = -1;
  char *funds_ = nullptr, *positions_ = nullptr, *orders_ = nullptr, *basic_ = nullptr;
  int nFunds_ = 0, nPositions_ = 0, nOrders_ = 0, nBasic_ = 0;
  int heldFunds_ = 0, heldPositions_ = 0, heldOrders_ = 0, heldBasic_ = 0;
};

// One lock around the reads; the remind table has its own.
std::mutex& Lock() {
  static std::mutex* mx = new std::mutex();  // kept for the life of the process
  return *mx;
}
// One shared object serves all callers and has no lock of its own, so use it only while holding
// Lock().
CKR_LayerSource& Source() {
  static CKR_LayerSource* s = new CKR_LayerSource();
  return *s;
}
CKR_RiskReminds& Reminds() {
  static CKR_RiskReminds* r = new CKR_RiskReminds();
  return *r;
}

KR_RiskLimits ReadLimits() {
  void* buffer = nullptr;
  int count = 0;
  // If the settings cannot be read, these defaults stay: every limit is off and absent, so the
  // limit rules do not apply.
  KR_RiskLimits limits;
  if (KR_Kit().GetWindContTrade(buffer, count, 0) == 0 && buffer)
    limits = KR_RiskLimits::From(static_cast<const KR_struWindContTrade*>(buffer), count);
  delete[] static_cast<char*>(buffer);
  return limits;
}

int Today() {
  int date = 0;
  KRComBaseTool_GetDateMillTime(&date, nullptr);
  return date;
}

}  // namespace

int KR_JudgeRiskControl(const char* basicInfo, int quantity, int side, char* message, int messageSize, __int64,
                        __int64) {
  std::string text;
  int r;
  {
    std::lock_guard<std::mutex> g(Lock());
    Source().Begin();
    // The contract unit is passed as 0, since no rule reads it. The limits are fetched anew here,
    // so a changed setting takes effect with the next order.
    r = KR_RiskCheckOrder(basicInfo, quantity, side, 0, ReadLimits(), Source(), text);
  }
  // Done outside the lock: text is a local string that owns its characters and does not refer to
  // the shared buffers.
  KR_RiskPutText(text, message, messageSize);
  return r;
}

int KR_JudgeRiskControl(const char* basicInfo, __int64 underlyingPrice, char* message, int messageSize) {
  std::string text;
  int r;
  {
    std::lock_guard<std::mutex> g(Lock());
    Source().Begin();
    r = KR_RiskCheckPrice(basicInfo, underlyingPrice, ReadLimits(), Source(), text);
  }
  KR_RiskPutText(text, message, messageSize);
  return r;
}

int KR_ContractType(const char* basicInfo, __int64 underlyingPrice, int& kinds, int& remind) {
  kinds = remind = 0;
  std::lock_guard<std::mutex> g(Lock());
  Source().Begin();
  int k = 0;
  if (KR_RiskContractKinds(basicInfo, underlyingPrice, ReadLimits(), Today(), Source(), k) != 0) return -1;
  kinds = k;
  // Reached only after the rules accepted the record, which rules out a null pointer or an empty
  // code for the lookup.
  remind = Reminds().Get(basicInfo);
  return 0;
}

int KR_SetContractPointOut(const char* basicInfo, int remind) {
  if (!basicInfo || !basicInfo[0]) return -1;
  // Takes this lock before the table's own, the same order as in KR_ContractType, so the two
  // cannot deadlock.
  std::lock_guard<std::mutex> g(Lock());
  Reminds().Set(basicInfo, remind);
  return 0;
}
