// Fuzz target of PlaybookCore: arbitrary market records (basic information, snapshots, indicator rows) and
// builder leg records through the candidate builder, the values, both curve forms and the divisor.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrPlaybookCore.h"

namespace {

// Advances the caller's cursor and never reads past the input: when fewer bytes remain than T
// needs, the rest of the value stays zero. The memcpy allows any alignment, but T must be
// trivially copyable.
template <class T>
T Take(const uint8_t*& p, size_t& left) {
  T v{};
  const size_t n = left < sizeof(T) ? left : sizeof(T);
  std::memcpy(&v, p, n);
  p += n;
  left -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t left = size;
  // Gives 0 to 10, so the ids just outside the catalogue are exercised as well as 1 to 9.
  const int64_t id = Take<uint8_t>(p, left) % 11;
  const int nBasic = Take<uint8_t>(p, left) % 8;

  std::vector<KRMD_struOptionBasicInfo> table(nBasic);
  for (auto& b : table) b = Take<KRMD_struOptionBasicInfo>(p, left);
  // The extra row keeps the output pointer non-null even when the table is empty.
  std::vector<KR_struPolicyCode> rows(table.size() + 1);
  const int n = krpb::BuildCandidates(id, table.data(), nBasic, rows.data());
  // Checks the promise that lets callers size the output by the table: at most one row per record.
  if (n < 0 || n > nBasic) __builtin_trap();

  const KRMD_struOptionSnapshot snap = Take<KRMD_struOptionSnapshot>(p, left);
  const auto ind = Take<KRMD_struOptionIndicator>(p, left);
  for (int i = 0; i < n; ++i) {
    krpb::RiskLeg l1, l2;
    l1.basicUnit = Take<int64_t>(p, left);
    l1.margin = Take<double>(p, left);
    l1.premium = krpb::PremiumOf(snap, rows[i].arrLeg[0].cSide, Take<uint32_t>(p, left));
    l2.premium = krpb::PremiumOf(snap, rows[i].arrLeg[1].cSide, 0);
    // Replaces the quantity of 1 set by FillRow, and must come before ComputeRiskValues, which
    // multiplies by it.
    rows[i].iQuantity = Take<int64_t>(p, left);
    krpb::ComputeRiskValues(id, l1, l2, rows[i]);
    krpb::CopyLegPrices(snap, rows[i].arrLeg[1]);
    // Alternates between the two valid leg indexes from row to row.
    krpb::TakeGreeks(&ind, 1, i & 1, rows[i]);
  }

  krpb::CurveLeg a, b;
  a.strike = Take<uint32_t>(p, left);
  a.premium = Take<uint32_t>(p, left);
  a.unit = Take<int64_t>(p, left);
  b.strike = Take<uint32_t>(p, left);
  b.premium = Take<uint32_t>(p, left);
  b.unit = Take<int64_t>(p, left);
  KR_struPolicyPoint curve[KR_POLICY_CURVE_POINTS];
  // Runs for every id; outside 1 to 8 the call returns 0 and leaves the curve unwritten.
  krpb::CatalogueCurve(id, a, b, curve);

  // Builder legs: 105-byte records, each with a strike and a premium of the rest of the input.
  std::vector<krpb::FreeLeg> legs;
  std::vector<int64_t> strikes;
  std::vector<int> quantities;
  // Strike and premium take 8 bytes after the record, so with 9 left both come wholly from the
  // input. The cap of 16 legs bounds the work of one run.
  while (left >= KR_POLICYLEG_SIZE + 9 && legs.size() < 16) {
    const krpb::LegRecord r = krpb::ReadLegRecord(reinterpret_cast<const char*>(p));
    p += KR_POLICYLEG_SIZE;
    left -= KR_POLICYLEG_SIZE;
    krpb::FreeLeg leg;
    leg.kind = r.tradeCode[0];
    leg.side = r.side;
    leg.quantity = r.quantity;
    leg.strike = Take<uint32_t>(p, left);
    leg.premium = Take<uint32_t>(p, left);
    legs.push_back(leg);
    // Duplicates are kept on purpose of the call below: FreeLegCurve sorts its own copy and drops
    // them.
    strikes.push_back(leg.strike);
    quantities.push_back(static_cast<int>(r.quantity));
  }
  // The room is derived from the strike count before duplicates are dropped, and the returned
  // count is checked against it.
  std::vector<KR_struPolicyPoint> points(krpb::FreeCurveCapacity(static_cast<int>(strikes.size())));
  const int count =
      krpb::FreeLegCurve(legs.data(), static_cast<int>(legs.size()), strikes.data(), static_cast<int>(strikes.size()),
                         points.data(), static_cast<int>(points.size()));
  if (count < 0 || count > static_cast<int>(points.size())) __builtin_trap();
  const int d = krpb::CommonLegDivisor(static_cast<int>(quantities.size()), quantities.data());
  // The divisor must be at least 1, even for no legs or for zero and negative quantities.
  if (d < 1) __builtin_trap();
  return 0;
}
