// Order answers from the trade server, code-list rows, basic records and snapshots from the market data, as
// arbitrary bytes: the answer boxes, the order line's facts, the monitor prices and the triggered batch come
// from them without a read outside the records (unterminated texts, any codes, prices and quantities), and a
// batch that is planned never holds a row the last look before sending would refuse.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrComboOrderRules.h"
#include "KrOrderRowCheck.h"

namespace {

template <class T>
std::vector<T> TakeRecords(const uint8_t*& data, size_t& size, size_t n) {
  std::vector<T> out;
  while (n-- > 0 && size >= sizeof(T)) {
    T t;
    std::memcpy(static_cast<void*>(&t), data, sizeof t);
    out.push_back(t);
    data += sizeof t;
    size -= sizeof t;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const size_t nAnswers = data[0] % 4, nCodes = data[1] % 3, nBasics = data[2] % 3, nSnaps = data[3] % 3;
  const int basis = int(data[4] % 15) - 1, offset = int(data[5] % 13) - 6;
  data += 6;
  size -= 6;
  const auto answers = TakeRecords<CKROptionAnsFun0200>(data, size, nAnswers);
  const auto codes = TakeRecords<CKRDCM_struOptionMarketCode>(data, size, nCodes);
  const auto basics = TakeRecords<KRMD_struOptionBasicInfo>(data, size, nBasics);
  const auto snaps = TakeRecords<KRMD_struOptionSnapshot>(data, size, nSnaps);
  const auto legRows = TakeRecords<krbuilder::KR_struLegGridRow>(data, size, 2);

  const krbuilder::AnswerPlan plan =
      krbuilder::PlanOrderAnswer(answers.empty() ? -1 : answers[0].nResult, answers.data(), int(answers.size()), true,
                                 "");
  if (plan.boxes.size() > answers.size() + 1) __builtin_trap();

  const krbuilder::OrderMarketData md{codes.data(), int(codes.size()), basics.data(), int(basics.size())};
  std::vector<char> login(220, 'L'), holders(119 * 2, 0);
  const int markets[2] = {12, 11};
  for (int i = 0; i < 2; ++i) std::memcpy(&holders[size_t(i) * 119 + 40], &markets[i], 4);
  const krbuilder::OrderAccount account{login.data(), holders.data(), 2};
  for (const CKROptionAnsFun0200& a : answers) {
    CKROptionReqFun0200 row;
    std::memset(&row, 0, sizeof row);
    row.nMarket = a.nMarket;
    std::memcpy(row.szContractCode, a.szContractCode, sizeof row.szContractCode);
    std::string name;
    int decimals = 0;
    krbuilder::OrderLineFacts(row, md, &name, &decimals);
  }
  std::vector<const KRMD_struOptionSnapshot*> at;
  for (const KRMD_struOptionSnapshot& s : snaps) {
    at.push_back(&s);
    krbuilder::GetMonitorOrderPrice(basis, krbuilder::GetPriceOffsetTicks(offset), s, basics.empty() ? nullptr : &basics[0]);
  }
  std::vector<krbuilder::LegOrderInput> legs;
  for (const krbuilder::KR_struLegGridRow& r : legRows) {
    krbuilder::LegOrderInput in;
    in.row = r;
    in.priceText = std::string(r.szName, strnlen(r.szName, sizeof r.szName));
    in.marketPriceType = r.nQuoteRow;
    legs.push_back(in);
  }
  const auto ref = [] { return std::string("ABCD\x01\x02\x03\x04\x05\x06\x07"); };
  const krbuilder::MonitoredOrderPlan p = krbuilder::PlanMonitoredOrder(legs, "2", at, basis, offset, md, account, ref);
  if (p.ok && !KrOptionOrderRowsSendable(p.rows.data(), int(p.rows.size()))) __builtin_trap();
  const krbuilder::LegCheckResult c = krbuilder::CheckLegsForOrder(legs, "3", md, account, nullptr, ref);
  if (c.ok && !KrOptionOrderRowsSendable(c.rows.data(), int(c.rows.size()))) __builtin_trap();
  return 0;
}
