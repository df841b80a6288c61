// Local row sizes of the market data layer.
#include "KrQuoteCore.h"

namespace {

// One line of the size table: a closed range of function numbers that share the same row sizes for
// the first three item groups.
struct Entry {
  int first, last;  // function numbers first..last
  int g0, g1, g2;
};

const Entry kSizes[] = {
    {100, 100, 276, 0, 0},     {1010, 1012, 8, 181, 0},   {1030, 1030, 4, 0, 0},      {1031, 1031, 112, 4, 77},
    {1032, 1032, 220, 0, 0},   {1033, 1033, 32, 0, 0},    {1034, 1034, 12, 0, 0},     {1101, 1101, 264, 0, 0},
    {1102, 1102, 44, 0, 0},    {1103, 1103, 220, 0, 0},   {1104, 1104, 216, 0, 0},    {1105, 1105, 16, 0, 0},
    {1106, 1106, 272, 0, 0},   {1107, 1107, 52, 0, 0},    {1108, 1108, 228, 0, 0},    {1109, 1109, 204, 0, 0},
    {1200, 1200, 72, 0, 0},    {1201, 1201, 44, 0, 0},    {1202, 1203, 76, 0, 0},     {1300, 1303, 4, 16, 0},
    {1310, 1310, 4, 4, 8},     {1320, 1320, 44, 48, 0},   {1330, 1330, 28, 34, 0},    {3002, 3002, 12, 0, 0},
    {999998, 999998, 144, 0, 0}, {999999, 999999, 145, 0, 0},
};

}  // namespace

// A linear search suffices because the ranges do not overlap: 1011 falls into 1010 to 1012 and
// gives sizes 8, 181 and 0. Groups four and five are zero throughout. An unknown number returns
// false in the first member, which tells it apart from a known function with empty groups.
KR_AnsRowSizes KR_MarketRowSizes(int funNo) {
  for (const Entry& e : kSizes)
    if (funNo >= e.first && funNo <= e.last) return {true, {e.g0, e.g1, e.g2, 0, 0}};
  return {false, {0, 0, 0, 0, 0}};
}

KR_AnsRoadPolicy KR_MarketRoadPolicy() {
  KR_AnsRoadPolicy p;
  p.firstPairTypes = {KR_SERVICE_TRADE};
  p.secondPairTypes = {KR_SERVICE_MARKET, KR_SERVICE_BALANCE};
  p.cutTypes = {KR_SERVICE_MARKET, KR_SERVICE_BALANCE};
  // Stored as a function pointer, so the size table above stays the single place to change when a
  // row size changes.
  p.rowSizes = &KR_MarketRowSizes;
  p.joinGroups = KR_MAX_ITEM_GROUPS;  // joined parts keep the rows of every item group
  return p;
}
