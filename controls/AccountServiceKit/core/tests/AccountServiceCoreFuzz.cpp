// Answer heads and allocation answer rows from the trade pipe: the head reader and the pages' choices over
// any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrAccountServiceCore.h"

// Feeds one arbitrary byte buffer to the answer head reader, then reinterprets the same bytes as
// fund, stock, allocation and shareholder rows. Each choice of a row leads into the text or form
// builder for it, so an index outside the rows shows up as a bad read. Nothing is compared; the
// run passes if it ends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  krservice::AnsHead head;
  krservice::ReadAnsHead(data, size, head);
  // The head reader has already seen inputs of 0 and 1 bytes; direction and currency below read
  // data[0] and data[1].
  if (size < 2) return 0;
  const int direction = data[0] & 1;
  const char currency = static_cast<char>('0' + data[1] % 4);
  std::vector<CKRStockAnsFun0406> funds(size / sizeof(CKRStockAnsFun0406));
  if (!funds.empty()) std::memcpy(funds.data(), data, funds.size() * sizeof funds[0]);
  const krservice::FundAnswerPlan f =
      krservice::PlanFundAnswer(funds.data(), static_cast<int>(funds.size()), direction, currency);
  if (f.row >= 0) krservice::FundFormOf(&funds[f.row], currency);
  std::vector<CKRStockAnsFun0407> stocks(size / sizeof(CKRStockAnsFun0407));
  if (!stocks.empty()) std::memcpy(stocks.data(), data, stocks.size() * sizeof stocks[0]);
  const krservice::StockAnswerPlan s =
      krservice::PlanStockAnswer(stocks.data(), static_cast<int>(stocks.size()), direction, "600000");
  if (s.row >= 0) krservice::StockFormOf(&stocks[s.row]);
  std::vector<CKRStockAnsFun0404> answers(size / sizeof(CKRStockAnsFun0404));
  if (!answers.empty()) std::memcpy(answers.data(), data, answers.size() * sizeof answers[0]);
  const int failed = krservice::FirstFailedRow(answers.data(), static_cast<int>(answers.size()));
  if (failed >= 0) krservice::RowText(answers[failed]);
  // Cut to whole rows: with 119-byte rows, 250 input bytes keep 238, two rows, and the tail of 12
  // is dropped.
  std::vector<char> holders(size - size % krservice::kHolderRowSize);
  if (!holders.empty()) std::memcpy(holders.data(), data, holders.size());
  const int h = krservice::HolderRowOf(holders.data(), static_cast<int>(holders.size() / krservice::kHolderRowSize), 1);
  if (h >= 0) krservice::HolderCode(holders.data() + static_cast<size_t>(h) * krservice::kHolderRowSize);
  return 0;
}
