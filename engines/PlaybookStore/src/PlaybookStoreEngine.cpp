// The five calls of PlaybookStore: buffers and result codes, the market data they need, the core's
// arithmetic.
#include "PlaybookStoreEngine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ToolBox.h"

namespace {

const int kInfoSize = sizeof(KR_struPolicyInfo);
const int kPointSize = sizeof(KR_struPolicyPoint);
const int kRowSize = sizeof(KR_struPolicyCode);
const int kBasicSize = sizeof(KRMD_struOptionBasicInfo);

// Gives `buffer` room for `bytes`: the caller's buffer when `reuse`, else a new zeroed one (the old one
// deleted). False, with nothing changed, when no memory could be had.
bool Room(char*& buffer, size_t bytes, bool reuse) {
  // A reused buffer keeps its old bytes; only a new one is zeroed. The caller of Room decides
  // whether the capacity suffices.
  if (reuse && buffer) return true;
  // The nothrow form turns a failed allocation into a result code, so no exception leaves through
  // the exported call.
  char* fresh = new (std::nothrow) char[bytes]();
  if (!fresh) return false;
  delete[] buffer;
  buffer = fresh;
  return true;
}

// A 24-character code field as a terminated text.
std::string Code24(const char* field) {
  return std::string(field, strnlen(field, 24));
}

}  // namespace

// The id is ignored: the whole catalogue is copied out for any value. `count` is written only on
// success.
int KrPlaybook_GetPolicy(__int64, char*& buffer, int& count, int capacity) {
  if (capacity < 0) return -1;
  const int bytes = KR_POLICY_COUNT * kInfoSize;
  if (!Room(buffer, bytes, capacity >= bytes)) return -1;
  std::memcpy(buffer, krpb::Catalogue(), bytes);
  count = KR_POLICY_COUNT;
  return 0;
}

int KrPlaybook_GetPolicyData(__int64 id, char* records, int marketType, char*& points, int& count, int capacity) {
  krpb::Catalogue();
  if (!krpb::InCatalogue(id)) return -1;
  // Id 9 has no curve of its own. It succeeds before `count` is cleared, so the caller's points
  // and count stay as they were.
  if (id == 9) return 0;
  if (!records || capacity < 0) return -1;
  count = 0;
  // Ids 5 to 8 combine two contracts, so `records` must then hold two consecutive records; for 1
  // to 4 only the first is read.
  const bool pair = id >= 5;
  KRMD_struOptionBasicInfo contract[2];
  std::memset(contract, 0, sizeof contract);
  std::memcpy(&contract[0], records, kBasicSize);
  if (pair) std::memcpy(&contract[1], records + kBasicSize, kBasicSize);
  // The curve of a strangle takes the call as leg 1 and the put as leg 2. The swapped order is
  // written back, so the caller's records match the legs that were used.
  if ((id == 6 || id == 8) && contract[0].cCallOrPut == 'P') {
    std::swap(contract[0], contract[1]);
    std::memcpy(records, &contract[0], kBasicSize);
    std::memcpy(records + kBasicSize, &contract[1], kBasicSize);
  }

  CKR_PlaybookMarket market;
  krpb::CurveLeg legs[2];
  const char side = krpb::SideOfPolicy(id);
  for (int i = 0; i < (pair ? 2 : 1); ++i) {
    KRMD_struOptionSnapshot snap;
    // A contract without a snapshot ends the call with result 0 and a count of 0, so callers must
    // look at the count as well as the result.
    if (!market.GetSnapshotOfContract(contract[i], marketType, snap)) return 0;
    legs[i].strike = contract[i].nExercisePrice;
    legs[i].premium = krpb::PremiumOf(snap, side, contract[i].nRefPrice);
    legs[i].unit = contract[i].iContractUnit;
  }
  const int bytes = KR_POLICY_CURVE_POINTS * kPointSize;
  // The comparison is strict: a buffer of exactly the needed size is replaced by a new one.
  if (!Room(points, bytes, capacity > bytes)) return 0;
  count = krpb::CatalogueCurve(id, legs[0], legs[1], reinterpret_cast<KR_struPolicyPoint*>(points));
  return 0;
}

int KrPlaybook_BuildFreeLegCurve(const char* legs, int legCount, char*& points, int& count, int capacity) {
  if (legCount < 0 || capacity < 0) return -1;
  count = 0;
  if (!legs || legCount == 0) return -1;

  CKR_PlaybookMarket market;
  std::vector<krpb::LegRecord> records(legCount);
  std::vector<KRMD_struOptionBasicInfo> basics(legCount);
  std::vector<char> contracts;  // distinct by option code and side: 220-byte records for the sort
  std::vector<std::string> seen;
  std::string underlying;
  for (int i = 0; i < legCount; ++i) {
    records[i] = krpb::ReadLegRecord(legs + static_cast<size_t>(i) * KR_POLICYLEG_SIZE);
    // The result is not checked because an unknown code leaves a zeroed record, which then takes
    // part with an empty underlying code.
    market.GetBasicInfoByTradeCode(records[i].tradeCode, basics[i]);
    const std::string mine(basics[i].szUnderlyingCode, strnlen(basics[i].szUnderlyingCode, 8));
    // All legs must share one underlying. A leg on "510050" followed by one on "159915" ends the
    // call with result 0 and no points.
    if (!underlying.empty() && mine != underlying) return 0;
    underlying = mine;
    // The side belongs to the key, so a contract both bought and sold is listed twice, while a
    // repeated purchase is listed once.
    const std::string key = std::string(records[i].optionCode) + '|' + records[i].side;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    const char* b = reinterpret_cast<const char*>(&basics[i]);
    contracts.insert(contracts.end(), b, b + kBasicSize);
  }
  const int nContracts = static_cast<int>(seen.size());
  CKRSearchAndSort sorter;
  sorter.KR_qSort(contracts.data(), static_cast<unsigned>(nContracts), kBasicSize, KR_SORTKEY_INT32,
                  offsetof(KRMD_struOptionBasicInfo, nExercisePrice), 1);
  KRMD_struOptionBasicInfo first;
  std::memcpy(&first, contracts.data(), kBasicSize);
  KRMD_struOptionSnapshot snap;
  // The first contract after the sort decides whether there is market data at all: without its
  // snapshot the whole call fails, whereas the loop below lets other legs fall back to their
  // reference price.
  if (!market.GetSnapshotOfContract(first, krpb::MarketTypeOfCode(first.szTradeCode), snap)) return -1;

  std::vector<krpb::FreeLeg> free(legCount);
  std::vector<int> quantities(legCount);
  // Repeated legs are not merged here: each input leg keeps its own quantity and premium, unlike
  // the contract list above.
  for (int i = 0; i < legCount; ++i) {
    const KRMD_struOptionBasicInfo& b = basics[i];
    krpb::FreeLeg& leg = free[i];
    leg.kind = b.cCallOrPut;
    leg.side = records[i].side;
    leg.strike = b.nExercisePrice;
    leg.quantity = records[i].quantity;
    quantities[i] = static_cast<int>(records[i].quantity);
    KRMD_struOptionSnapshot s;
    if (market.GetSnapshotOfContract(b, krpb::MarketTypeOfCode(b.szTradeCode), s))
      leg.premium = krpb::PremiumOf(s, leg.side, b.nRefPrice);
    else if (b.nRefPrice != 0)
      leg.premium = b.nRefPrice;
    else
      leg.kind = 0;  // no price at all: the leg counts for nothing
  }
  std::vector<int64_t> strikes(nContracts);
  for (int i = 0; i < nContracts; ++i) {
    // Copied bytewise because the record sits in a char array, then widened from unsigned so that
    // a large strike does not turn negative.
    uint32_t k;
    std::memcpy(
        &k, contracts.data() + static_cast<size_t>(i) * kBasicSize + offsetof(KRMD_struOptionBasicInfo, nExercisePrice),
        sizeof k);
    strikes[i] = k;
  }
  // The distinct strikes only size the buffer; the curve itself receives the full list, repeats
  // included.
  std::vector<int64_t> distinct(strikes);
  std::sort(distinct.begin(), distinct.end());
  const int nDistinct = static_cast<int>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
  const int room = krpb::FreeCurveCapacity(nDistinct);
  if (!Room(points, static_cast<size_t>(room) * kPointSize, capacity > room * kPointSize)) return -1;
  count = krpb::FreeLegCurve(free.data(), legCount, strikes.data(), nContracts,
                             reinterpret_cast<KR_struPolicyPoint*>(points), room);
  // Success returns the divisor of the quantities, not 0. Quantities 4 and 6 give 2.
  return krpb::CommonLegDivisor(legCount, quantities.data());
}

void KrPlaybook_ComputePolicyRisk(CKR_PlaybookMarket& market, KR_struPolicyCode& row, __int64 id) {
  krpb::RiskLeg legs[2];
  bool present[2];
  for (int i = 0; i < 2; ++i) {
    const std::string code = Code24(row.arrLeg[i].szTradeCode);
    present[i] = !code.empty();
    if (!present[i]) continue;
    KRMD_struOptionBasicInfo b;
    // An unknown code gives a zeroed record, hence a unit and a margin of 0 for this leg.
    market.GetBasicInfoByTradeCode(code.c_str(), b);
    legs[i].basicUnit = b.iContractUnit;
    legs[i].margin = b.dAmount;
  }
  // Done before the id check so that rows of id 9 get their Greeks too, although no prices or
  // values are computed for them.
  market.FillRowGreeks(row);
  if (id < 1 || id > 8) return;
  for (int i = 0; i < 2; ++i) {
    if (!present[i]) continue;
    KRMD_struOptionSnapshot snap;
    market.GetSnapshotByTradeCode(Code24(row.arrLeg[i].szTradeCode).c_str(), snap);
    // The fallback here is the snapshot's own reference price. Without a snapshot all its prices
    // are 0 and so is the premium.
    legs[i].premium = krpb::PremiumOf(snap, row.arrLeg[i].cSide, snap.nRefPrice);
    krpb::CopyLegPrices(snap, row.arrLeg[i]);
  }
  krpb::ComputeRiskValues(id, legs[0], legs[1], row);
}

int KrPlaybook_GetPolicyCodeTable(__int64 id, char* records, int recordCount, char*& rows, int& rowCount, int) {
  krpb::Catalogue();
  if (!krpb::InCatalogue(id)) return -1;
  if (id == 9) {
    // For id 9 the rows are the caller's own and are updated in place; `records` is not read and
    // no array is allocated.
    if (!rows || rowCount <= 0) return 0;
    CKR_PlaybookMarket market;
    KR_struPolicyCode* r = reinterpret_cast<KR_struPolicyCode*>(rows);
    for (int i = 0; i < rowCount; ++i) KrPlaybook_ComputePolicyRisk(market, r[i], id);
    return 0;
  }
  if (recordCount < 0) return -1;
  rowCount = 0;
  if (recordCount == 0 || !records) return 0;
  char* fresh = nullptr;
  // One row per input contract is enough room, as BuildCandidates starts at most one row from each
  // contract.
  if (!Room(fresh, static_cast<size_t>(recordCount) * kRowSize, false)) return -1;
  KR_struPolicyCode* r = reinterpret_cast<KR_struPolicyCode*>(fresh);
  const int n = krpb::BuildCandidates(id, reinterpret_cast<const KRMD_struOptionBasicInfo*>(records), recordCount, r);
  CKR_PlaybookMarket market;
  for (int i = 0; i < n; ++i) KrPlaybook_ComputePolicyRisk(market, r[i], id);
  // The caller's old array is deleted only once the new one is complete; ownership of the new one
  // passes to the caller.
  delete[] rows;
  rows = fresh;
  rowCount = n;
  return 0;
}

// Rows are updated in place and a count of 0 succeeds. One market object serves the whole loop, so
// rows that share a contract share its snapshot.
int KrPlaybook_GetPolicyRisk(__int64 id, char* rows, int rowCount) {
  if (!rows || rowCount < 0) return -1;
  CKR_PlaybookMarket market;
  KR_struPolicyCode* r = reinterpret_cast<KR_struPolicyCode*>(rows);
  for (int i = 0; i < rowCount; ++i) KrPlaybook_ComputePolicyRisk(market, r[i], id);
  return 0;
}
