// The chase of cancelled option orders: once a cancel asked to be followed by a new order is proven by
// the account's rows, the withdrawn quantity is ordered again under the new trade type.
#include <cstdio>
#include <cstring>
#include <string>

#include "KrLegBookData.h"

namespace {

// Where a proof row keeps its fields.
struct ProofLayout {
  // Byte offsets into the raw row. The fill offsets are each 24 above the order ones (357 and 333,
  // 408 and 384), so a change to either row's layout must be carried over here.
  int proofAt;
  char proof1, proof2;
  int withdrawnAt, directionAt, openCloseAt, coveredAt, priceTypeAt;
};
// A fill row has one proving kind, so '1' stands in both places; an order row is proven by either
// of two statuses.
const ProofLayout kFillProof = {357, '1', '1', 408, 358, 362, 363, 364};
const ProofLayout kOrderProof = {333, '5', '6', 384, 334, 338, 339, 340};

// An empty first number matches nothing, otherwise two rows with blank numbers would count as the
// same order.
bool Same24(const char* a, const char* b) {
  return a[0] && std::strncmp(a, b, 24) == 0;
}

// Gives the first row that passes all three tests, as a pointer into the vector, so it holds only
// while the rows stay unchanged. Without a match the withdrawn quantity is left as it was.
template <class Row>
const char* FindProof(const std::vector<Row>& rows, const char* contract, const char* second, const ProofLayout& l,
                      int64_t* withdrawn) {
  for (const Row& r : rows) {
    const char* b = reinterpret_cast<const char*>(&r);
    // One matching number is enough, since either may be blank in the cancel row.
    if (!Same24(contract, b + 260) && !Same24(second, b + 284)) continue;
    if (b[l.proofAt] != l.proof1 && b[l.proofAt] != l.proof2) continue;
    int64_t q = 0;
    std::memcpy(&q, b + l.withdrawnAt, 8);
    if (q <= 0) continue;
    *withdrawn = q;
    return b;
  }
  return nullptr;
}

}  // namespace

int KR_ArbPositionData::ChaseOrders(const KR_ArbChaseHooks& hooks) {
  const int status = head.nStatus;
  for (int s = 0; s < 2; ++s) {
    KR_ArbSide& d = side[s];
    if (d.optReSends.empty()) continue;
    // Status 8 lies between opening and closing, so the log text then carries no trade kind.
    const char* kindText = status <= 7   ? KR_TradeKindText(d.open.nTradeKind)
                           : status >= 9 ? KR_TradeKindText(d.close.nTradeKind)
                                         : "";
    char ref[24];
    // One reference serves every row of the side's request, its mark and its traces.
    KR_MakeOrderRef(ref, '2', s);
    std::vector<CKROptionReqFun0200> rows;
    std::vector<std::string> codes;  // the entry of each row taken
    uint64_t notify = 0;
    int message = 0;
    for (const auto& e : d.optReSends) {
      const KR_ArbReSend& entry = e.second;
      // Taken before the checks below, so an entry that is skipped still sets them.
      notify = entry.notify;
      message = entry.message;
      // 336 is the end of the second number: 312 + 24.
      if (entry.cancelRow.size() < 336) continue;
      const char* contract = entry.cancelRow.data() + 288;
      const char* second = entry.cancelRow.data() + 312;
      int64_t withdrawn = 0;
      const ProofLayout* layout = &kFillProof;
      const char* proof = FindProof(d.optFills, contract, second, kFillProof, &withdrawn);
      if (!proof) {
        layout = &kOrderProof;
        proof = FindProof(d.optOrders, contract, second, kOrderProof, &withdrawn);
      }
      if (!proof) continue;  // not withdrawn yet: a later pass looks again
      CKROptionReqFun0200 row;
      std::memset(&row, 0, sizeof row);
      if (d.account.LoginCount() > 0) std::memcpy(row.Common, d.account.login.data(), 220);
      // Bytes 40 to 107 are read alike from both row types; only the later fields need the layout.
      std::memcpy(&row.nMarket, proof + 40, 4);
      std::memcpy(row.szHolderAccount, proof + 44, 16);
      std::memcpy(row.szSeat, proof + 60, 32);
      std::memcpy(row.szContractCode, proof + 92, 16);
      std::memcpy(&row.nTradeType, proof + layout->directionAt, 4);
      row.cOpenClose = proof[layout->openCloseAt];
      row.cCovered = proof[layout->coveredAt];
      std::memcpy(&row.nPriceType, proof + layout->priceTypeAt, 4);
      // Only the withdrawn part is ordered again: 10 ordered with 4 withdrawn gives a row of 4.
      row.llQuantity = withdrawn;
      std::memcpy(row.szBatchNo, ref, 24);
      const int chaseKind = entry.type.nChaseKind;
      // The market kinds leave the price at 0 from the memset; a limit order keeps the price type
      // of the proof row.
      if (chaseKind == 14) {
        row.nPriceType = 4;
      } else if (chaseKind == 13) {
        row.nPriceType = 6;
      } else {
        char code[17] = {};
        std::memcpy(code, row.szContractCode, 16);
        const int price = hooks.Price(code, chaseKind, entry.type.nStepCode);
        if (price < 1) continue;  // no market price yet: the entry waits
        row.llPrice = price;
      }
      rows.push_back(row);
      // Entries are erased by code after the loop, because erasing here would invalidate the map
      // iterator in use.
      codes.push_back(e.first);
    }
    if (rows.empty()) continue;
    int64_t packId = 0;
    const int result =
        hooks.Send(d.account, notify, message, 140200, static_cast<int>(rows.size()),
                   static_cast<int>(sizeof(CKROptionReqFun0200)), reinterpret_cast<const char*>(rows.data()), packId);
    char text[512];
    if (result <= 0) {
      std::string names;
      for (const std::string& c : codes) names += (names.empty() ? "" : ",") + c;
      std::snprintf(text, sizeof text, "追单发送失败,放弃追单:%s", names.c_str());
      AddLog(s, 0, text, "发送交易数据", '1');
      // Only entries with a row in this request go; those still waiting for proof or a price
      // remain for a later pass.
      for (const std::string& c : codes) d.optReSends.erase(c);
      continue;
    }
    MarkRequest(packId, d.account, ref);
    // rows and codes run in parallel, so index i names the entry behind row i.
    for (size_t i = 0; i < rows.size(); ++i) {
      const CKROptionReqFun0200& r = rows[i];
      __KR_OrderTrace trace;
      KR_MakeOrderTrace(trace, KR_TRACE_OPTION_ORDER, reinterpret_cast<const char*>(&r), ref, '2');
      AddPending(s, trace);
      const long long q = static_cast<long long>(r.llQuantity);
      if (r.nPriceType == 4 || r.nPriceType == 6)
        std::snprintf(text, sizeof text, "追单:%s:%.16s,%.16s,数量:%lld,市价委托:%s ", kindText, r.szHolderAccount,
                      r.szContractCode, q, r.nPriceType == 4 ? "FAK" : "FOK");
      else
        KR_OrderRowText(text, sizeof text, (std::string("追单:") + kindText).c_str(), reinterpret_cast<const char*>(&r),
                        true);
      AddLog(s, 0, text, "发送交易数据", '0');
      d.optReSends.erase(codes[i]);
    }
  }
  return 0;
}
