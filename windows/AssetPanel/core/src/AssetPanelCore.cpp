// The asset window's rules: amounts, funds texts, the put-delivery estimate and the layout file.
#include "KrAssetPanelCore.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "KrFileReplace.h"
#include "KrQueryKitCore.h"

namespace krasset {

namespace {

// Reads a fixed-width char field: stops at the first zero byte or after max bytes, so a code that
// fills its field without a terminator is not read into the next field.
std::string Fixed(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n] != '\0') ++n;
  return std::string(text, n);
}

std::string Printf2(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Only the top group is printed without padding; lower groups use %03lld, so 1000000 gives
// "1,000,000.00". From a thousand million up the leading group is no longer split: 12345678901234
// starts with "12345,". Expects a whole part that is not negative; FormatAmount puts the sign in
// front.
std::string Grouped(long long whole, int cents) {
  char buf[64];
  if (whole >= 1000000000LL)
    std::snprintf(buf, sizeof buf, "%lld,%03lld,%03lld,%03lld.%02d", whole / 1000000000LL, whole / 1000000 % 1000,
                  whole / 1000 % 1000, whole % 1000, cents);
  else if (whole >= 1000000)
    std::snprintf(buf, sizeof buf, "%lld,%03lld,%03lld.%02d", whole / 1000000, whole / 1000 % 1000, whole % 1000,
                  cents);
  else if (whole >= 1000)
    std::snprintf(buf, sizeof buf, "%lld,%03lld.%02d", whole / 1000, whole % 1000, cents);
  else
    std::snprintf(buf, sizeof buf, "%lld.%02d", whole, cents);
  return buf;
}

// Amounts up to this many yuan are first taken to 1/10000 yuan, so a stored 0.29 (0.28999...) keeps its
// cents; the cut to cents follows.
const double kTenThousandthsLimit = 1.0e11;

}  // namespace

std::string FormatAmount(double amount) {
  // Stops NaN, infinities and values near the end of the 64-bit range before the conversions to
  // long long below, whose result would otherwise be undefined.
  if (!std::isfinite(amount) || std::fabs(amount) >= 9.0e18) return "0.00";
  const bool negative = amount < 0;
  const double a = std::fabs(amount);
  long long whole = 0;
  int cents = 0;
  if (a < kTenThousandthsLimit) {
    // 0.29 becomes 2900 units, and 2900 % 10000 / 100 gives 29 cents. 12.349 becomes 123490 units:
    // whole 12, and 3490 / 100 cuts to 34.
    const long long units = std::llround(a * 10000.0);
    whole = units / 10000;
    cents = int(units % 10000 / 100);
  } else {
    // Large amounts skip the scaling and are split directly: 12345678901234.5 leaves a fraction of
    // 0.5, which gives 50 cents.
    whole = (long long)a;
    cents = int((a - double(whole)) * 100.0);
  }
  const std::string text = Grouped(whole, cents);
  // The sign is decided after the cut, so -0.001 shows "0.00" and not "-0.00".
  return negative && (whole != 0 || cents != 0) ? "-" + text : text;
}

std::string PercentText(double fraction) { return Printf2("%.2f%%", fraction * 100.0); }

bool PanelFundTexts(const CKROptionAnsFun0301* rows, int count, FundTexts& out) {
  if (!rows || count <= 0) return false;
  const CKROptionAnsFun0301& r = rows[0];
  if (r.cCurrency == '0') {
    out.equity = FormatAmount(r.dDynamicEquity);
    out.available = FormatAmount(r.dAvailable);
    out.margin = FormatAmount(r.dMarginFrozen);
    out.optionValue = FormatAmount(r.dOptionMarketValue);
    out.risk1 = PercentText(r.dRiskDegree1);
    out.risk2 = PercentText(r.dRiskDegree2);
  } else {
    // Another currency still counts as success: the old texts are overwritten with placeholders,
    // whereas a call without rows leaves out untouched.
    out.equity = out.available = out.margin = out.optionValue = "0.00";
    out.risk1 = out.risk2 = "-";
  }
  return true;
}

bool StripFundTexts(const CKROptionAnsFun0301* rows, int count, FundTexts& out) {
  if (!rows) return false;
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0301& r = rows[i];
    // Unlike the panel, the strip searches on past other currencies; when no row matches, out is
    // never written and the caller's texts stand.
    if (r.cCurrency != '0') continue;
    // "%.2f" rounds where FormatAmount cuts, so 12.349 reads "12.35" here and "12.34" on the
    // panel.
    out.equity = Printf2("%.2f", r.dDynamicEquity);
    out.available = Printf2("可用资金:%.2f", r.dAvailable);
    out.margin = Printf2("已占用保证金及冻结金额:%.2f", r.dMarginFrozen);
    out.optionValue = Printf2("%.2f", r.dOptionMarketValue);
    out.risk1 = PercentText(r.dRiskDegree1);
    out.risk2 = PercentText(r.dRiskDegree2);
    return true;
  }
  return false;
}

int TradeExchangeToMarketExchange(int tradeMarket) { return krquery::MarketTypeOf(tradeMarket); }

bool IsShanghaiUnderlying(const char* code, size_t max) { return krquery::ShanghaiUnderlying(code, max); }

int BasicMarket(const KRMD_struOptionBasicInfo& rec) {
  // These numbers are the market half of the BasicIndex key. They must agree with what
  // TradeExchangeToMarketExchange gives for a position's market, or PutDeliveryFund finds no
  // record.
  return IsShanghaiUnderlying(rec.szUnderlyingCode, sizeof rec.szUnderlyingCode) ? 6 : 7;
}

CKRDCM_struStockMarketCode UnderlyingCodeRecord(const KRMD_struOptionBasicInfo& rec) {
  CKRDCM_struStockMarketCode code;
  std::memset(&code, 0, sizeof code);
  const std::string under = Fixed(rec.szUnderlyingCode, sizeof rec.szUnderlyingCode);
  std::memcpy(code.szCode, under.data(), under.size());
  // Snapshots are asked for by the underlying's stock market, 1 or 0, not by the option market 6
  // or 7 that BasicMarket gives.
  code.nMarket = IsShanghaiUnderlying(rec.szUnderlyingCode, sizeof rec.szUnderlyingCode) ? 1 : 0;
  return code;
}

void BasicIndex::Build(const KRMD_struOptionBasicInfo* recs, int count) {
  Clear();
  if (!recs || count <= 0) return;
  // The index keeps the caller's pointer and does not copy the records: the array must outlive it,
  // or Clear or Build must run before the array is freed.
  recs_ = recs;
  count_ = count;
  for (int i = 0; i < count; ++i)
    keys_[{Fixed(recs[i].szOptionCode, sizeof recs[i].szOptionCode), BasicMarket(recs[i])}].push_back(i);
}

void BasicIndex::Clear() {
  recs_ = nullptr;
  count_ = 0;
  keys_.clear();
}

// The list holds record positions in array order. The pointer is good only until the next Build or
// Clear.
const std::vector<int>* BasicIndex::Find(const std::string& code, int market) const {
  const auto it = keys_.find({code, market});
  return it == keys_.end() ? nullptr : &it->second;
}

// Two different "none" results: 0 for an empty index, 99991231 when the index has records but none
// under this code and market.
int GetEarliestExerciseDate(const BasicIndex& index, const std::string& code, int market) {
  if (index.Count() == 0) return 0;
  int date = 99991231;
  if (const std::vector<int>* list = index.Find(code, market))
    for (int i : *list)
      if (index.Record(i).nExerciseDate < date) date = index.Record(i).nExerciseDate;
  return date;
}

// Gives 1 in the money, 0 not, -1 when no price is known. A strike equal to the price counts as 0
// for calls and puts alike.
int IsInTheMoney(const KRMD_struOptionBasicInfo& rec, const SnapshotGetter& snapshot) {
  CKRDCM_struStockMarketData snap;
  std::memset(&snap, 0, sizeof snap);
  if (!snapshot || !snapshot(UnderlyingCodeRecord(rec), snap)) return -1;
  // Before the first trade the last price is 0, so the previous close stands in.
  const int32_t price = snap.nLastPrice > 0 ? snap.nLastPrice : snap.nPreClose;
  if (price <= 0) return -1;
  const uint32_t p = uint32_t(price);
  if (rec.cCallOrPut == 'C') return rec.nExercisePrice < p ? 1 : 0;
  if (rec.cCallOrPut == 'P') return rec.nExercisePrice > p ? 1 : 0;
  return 0;
}

bool PutDeliveryFund(const BasicIndex& index, const CKROptionAnsFun0302* positions, int count,
                     const SnapshotGetter& snapshot, double& yuan) {
  yuan = 0;
  if (index.Count() == 0 || !positions || count <= 0) return false;
  double total = 0;
  for (int i = 0; i < count; ++i) {
    const CKROptionAnsFun0302& p = positions[i];
    if (p.cPositionSide != '1' || p.cCode2 != '1') continue;
    const int market = TradeExchangeToMarketExchange(p.nMarket);
    const std::string code = Fixed(p.szContractCode, sizeof p.szContractCode);
    // The earliest date is taken over all records of the key, calls included; a put with a later
    // date is passed over below even if it is in the money.
    const int date = GetEarliestExerciseDate(index, code, market);
    const std::vector<int>* list = index.Find(code, market);
    if (!list) continue;
    for (int at : *list) {
      const KRMD_struOptionBasicInfo& rec = index.Record(at);
      if (rec.cCallOrPut != 'P' || rec.nExerciseDate != date) continue;
      // An unknown price (-1) adds nothing, just like out of the money, and the function still
      // returns true.
      if (IsInTheMoney(rec, snapshot) != 1) continue;
      const int64_t quantity = p.llTotalPosition, unit = rec.iContractUnit;
      // Strikes are in 1/10000 yuan, hence the division after the loop: 2 contracts * 25000 *
      // 10000 units = 500000000, which is 50000 yuan.
      total += double(quantity * int64_t(rec.nExercisePrice) * unit);
      // One record at most counts per position, so duplicates with the same date are not added
      // twice.
      break;
    }
  }
  yuan = total / 10000.0;
  return true;
}

std::string PanelDeliveryText(bool computed, double yuan) { return computed ? FormatAmount(yuan) : "0.00"; }

std::string StripDeliveryText(bool computed, double yuan) { return computed ? Printf2("%.2f", yuan) : "0.00"; }

int32_t LayoutFlagFromBytes(const unsigned char* bytes, size_t n, int32_t held) {
  uint32_t v = uint32_t(held);
  // Lowest byte first, each replacing only its own 8 bits: one byte 0x01 over a held 0x11223344
  // gives 0x11223301.
  for (size_t i = 0; i < n && i < 4; ++i) v = (v & ~(0xFFu << (8 * i))) | (uint32_t(bytes[i]) << (8 * i));
  return int32_t(v);
}

void LayoutFlagBytes(int32_t flag, unsigned char out[4]) {
  const uint32_t v = uint32_t(flag);
  for (int i = 0; i < 4; ++i) out[i] = (unsigned char)(v >> (8 * i));
}

namespace {
// The most of a layout file a write carries over behind the flag.
const size_t kMaxLayoutFileBytes = 64 * 1024;
}  // namespace

bool ReadLayoutFlag(const std::string& path, int32_t& flag) {
  if (path.empty()) return false;
  // Opened for reading only (the C runtime shares the file with others): a read never creates, empties or
  // changes the file, whatever else holds it.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char bytes[4] = {0, 0, 0, 0};
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  // An empty file opens, so the result is true with flag unchanged; false means only that nothing
  // could be opened.
  flag = LayoutFlagFromBytes(bytes, n, flag);
  return true;
}

bool WriteLayoutFlag(const std::string& path, int32_t flag) {
  if (path.empty()) return false;
  // The bytes after the flag stay as they were; the file is replaced whole (KrFileReplace.h), so a write
  // that fails or stops half way leaves the old flag.
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while (bytes.size() < kMaxLayoutFileBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  // A missing or short file is padded with zeros to four bytes, since LayoutFlagBytes writes all
  // four in place.
  if (bytes.size() < 4) bytes.resize(4);
  LayoutFlagBytes(flag, reinterpret_cast<unsigned char*>(&bytes[0]));
  return KrReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace krasset
