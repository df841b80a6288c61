// Strategy candidates from an option code table and their money values.
#include <cstring>

#include "KrPlaybookCore.h"

namespace krpb {
namespace {

// Copies between fixed fields that may lack a terminator, so three limits apply: `used`, the
// source size and the target size. With used 24, a source of 24 and a target of 16, at most 16
// characters are copied.
template <size_t N, size_t M>
void Take(char (&to)[N], const char (&from)[M], size_t used) {
  static_assert(N > 0 && M > 0, "");
  // Up to `used` characters, as many as the field holds (a full field keeps no terminator).
  size_t n = used < M ? used : M;
  if (n > N) n = N;
  size_t len = 0;
  while (len < n && from[len]) ++len;
  std::memcpy(to, from, len);
  // Zeroing the tail leaves no bytes of an earlier, longer text in a reused row.
  std::memset(to + len, 0, N - len);
}

// Looks only at the first status character; BuildCandidates applies it to both legs of a pair.
bool Offered(const KRMD_struOptionBasicInfo& b) {
  return b.arrcStatus[0] == '0';
}

// Fills only what the code table knows; the leg's prices come later from CopyLegPrices.
void FillLeg(const KRMD_struOptionBasicInfo& b, char side, KR_struPolicyCodeLeg& leg) {
  Take(leg.szName, b.szContractName, 24);
  Take(leg.szTradeCode, b.szTradeCode, 24);
  Take(leg.szOptionCode, b.szOptionCode, 16);
  leg.iUnit = b.iContractUnit;
  leg.nStrike = static_cast<int32_t>(b.nExercisePrice);
  leg.cSide = side;
}

// For a pair `first` must be the call: ComputeRiskValues takes leg 0's strike for the upper
// break-even. Without a put the second leg stays zeroed, as do prices, values and Greeks.
void FillRow(int64_t id, const KRMD_struOptionBasicInfo& first, const KRMD_struOptionBasicInfo* put,
             KR_struPolicyCode& row) {
  std::memset(&row, 0, sizeof row);
  const char side = SideOfPolicy(id);
  FillLeg(first, side, row.arrLeg[0]);
  if (put) FillLeg(*put, side, row.arrLeg[1]);
  Take(row.szUnderlyingCode, first.szUnderlyingCode, 8);
  Take(row.szUnderlyingName, first.szUnderlyingName, 16);
  Take(row.szPriceMark, first.szUnderlyingType, 4);
  // The eight code bytes may fill the field without a terminator, so a ninth byte supplies one
  // before the code is read as a string.
  char code[9];
  std::memcpy(code, first.szUnderlyingCode, 8);
  code[8] = 0;
  row.nMarketType = MarketTypeOfCode(code);
  row.iQuantity = 1;
}

// The pair of i and j forms strategy id (5 to 8): a call and a put with equal strikes (5, 7) or the put's
// strike below the call's (6, 8).
bool Pairs(int64_t id, const KRMD_struOptionBasicInfo& a, const KRMD_struOptionBasicInfo& b) {
  // The table may list either kind first, so the roles are sorted out before the strikes are
  // compared. Two calls or two puts never pair.
  const KRMD_struOptionBasicInfo* call = nullptr;
  const KRMD_struOptionBasicInfo* put = nullptr;
  if (a.cCallOrPut == 'C' && b.cCallOrPut == 'P') {
    call = &a;
    put = &b;
  } else if (a.cCallOrPut == 'P' && b.cCallOrPut == 'C') {
    call = &b;
    put = &a;
  } else {
    return false;
  }
  if (id == 5 || id == 7) return put->nExercisePrice == call->nExercisePrice;
  // Strictly below: equal strikes belong to strategies 5 and 7.
  return put->nExercisePrice < call->nExercisePrice;
}

// Price terms x 10000 as money.
double M(double priceTerm) {
  return priceTerm / 10000.0;
}

}  // namespace

// `out` must have room for n rows. Each table index starts at most one row, so the count can't
// exceed n.
int BuildCandidates(int64_t id, const KRMD_struOptionBasicInfo* table, int n, KR_struPolicyCode* out) {
  if (id < 1 || id > 8 || !table || n <= 0 || !out) return 0;
  int rows = 0;
  if (id <= 4) {
    const char kind = id == 1 || id == 4 ? 'C' : 'P';
    for (int i = 0; i < n; ++i)
      if (Offered(table[i]) && table[i].cCallOrPut == kind) FillRow(id, table[i], nullptr, out[rows++]);
    return rows;
  }
  for (int i = 0; i < n; ++i) {
    if (!Offered(table[i])) continue;
    for (int j = i + 1; j < n; ++j) {
      if (!Offered(table[j]) || !Pairs(id, table[i], table[j])) continue;
      const bool callFirst = table[i].cCallOrPut == 'C';
      FillRow(id, callFirst ? table[i] : table[j], callFirst ? &table[j] : &table[i], out[rows++]);
      // Only the first later match of i is taken, but a contract can serve several rows: call,
      // call, put with equal strikes gives two rows for id 5, both with that put.
      break;
    }
  }
  return rows;
}

// Needs the strikes, units and quantity already in the row. Fields a strategy doesn't use keep
// their old values, such as the margin of a bought option. For id 1, a premium of 500, unit 10000
// and quantity 2 give a maximum loss of 0.05 x 10000 x 2 = 1000.
void ComputeRiskValues(int64_t id, const RiskLeg& leg1, const RiskLeg& leg2, KR_struPolicyCode& row) {
  if (id < 1 || id > 8) return;
  const double q = static_cast<double>(row.iQuantity);
  const double u1 = static_cast<double>(row.arrLeg[0].iUnit);
  const double u2 = static_cast<double>(row.arrLeg[1].iUnit);
  const double k1 = row.arrLeg[0].nStrike;
  const double k2 = row.arrLeg[1].nStrike;
  const double p1 = leg1.premium;
  const double p2 = leg2.premium;
  const double bu1 = static_cast<double>(leg1.basicUnit);
  const double bu2 = static_cast<double>(leg2.basicUnit);
  switch (id) {
    case 1:
      row.dPremiumValue = M(p1) * q * bu1;
      row.dMaxProfit = KR_POLICY_UNLIMITED;
      row.dMaxLoss = M(p1) * u1 * q;
      break;
    case 2:
      row.dMargin = q * leg1.margin;
      row.dMaxProfit = M(p1) * u1 * q;
      // The worst case is an underlying at zero: strike 30000, premium 500 and unit 10000 lose
      // 29500 per contract.
      row.dMaxLoss = M(k1 - p1) * u1 * q;
      break;
    case 3:
      row.dPremiumValue = M(p1) * q * bu1;
      row.dMaxProfit = M(k1 - p1) * u1 * q;
      row.dMaxLoss = M(p1) * u1 * q;
      break;
    case 4:
      row.dMargin = q * leg1.margin;
      row.dMaxProfit = M(p1) * u1 * q;
      row.dMaxLoss = KR_POLICY_UNLIMITED;
      break;
    case 5:
    case 6:
      row.dMargin = q * (leg1.margin + leg2.margin);
      row.dMaxProfit = (M(p1) * u1 + M(p2) * u2) * q;
      row.dMaxLoss = KR_POLICY_UNLIMITED;
      break;
    default:  // 7, 8
      row.dPremiumValue = (M(p1) * bu1 + M(p2) * bu2) * q;
      row.dMaxProfit = KR_POLICY_UNLIMITED;
      row.dMaxLoss = (M(p1) * u1 + M(p2) * u2) * q;
      break;
  }
  // Break-evens stay x 10000, unlike the money values. For id 6 with call strike 32000, put strike
  // 30000 and premiums 400 and 300 they are 32700 and 29300.
  if (id >= 5) {
    row.dUpperBreakEven = k1 + p1 + p2;
    row.dLowerBreakEven = (id == 5 || id == 7 ? k1 : k2) - p1 - p2;
  }
}

void CopyLegPrices(const KRMD_struOptionSnapshot& snap, KR_struPolicyCodeLeg& leg) {
  const int32_t last = static_cast<int32_t>(snap.nLastPrice);
  // A last price of zero, or one that turns negative as an int, is replaced by the reference
  // price.
  leg.nLastPrice = last > 0 ? last : static_cast<int32_t>(snap.nRefPrice);
  for (int i = 0; i < 5; ++i) {
    leg.arrnSide2Price[i] = static_cast<int32_t>(snap.arrnSide2Price[i]);
    leg.arrnSide1Price[i] = static_cast<int32_t>(snap.arrnSide1Price[i]);
  }
}

void TakeGreeks(const KRMD_struOptionIndicator* rows, int n, int leg, KR_struPolicyCode& row) {
  if (!rows || n <= 0 || leg < 0 || leg > 1) return;
  for (int i = 0; i < n; ++i) {
    const int32_t id = rows[i].nIndicatorId;  // any value a server sends: compared before it is used
    if (id < 601 || id > 605) continue;
    const int greek = id - 601;
    // The two legs' values lie side by side for each indicator: id 603 for leg 1 goes to slot 2 *
    // 2 + 1 = 5. A repeated id overwrites the earlier value, and an absent one leaves its slot as
    // it was.
    row.arrdGreeks[2 * greek + leg] = static_cast<double>(rows[i].iValue) / 10000.0;
  }
}

}  // namespace krpb
