// Transfer answer rows from the trade pipe over any bytes: what the form shows and logs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KrBankLinkCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is read below to pick the head result, bank index and direction, so empty input
  // has to stop here.
  if (size < 1) return 0;
  const int result = data[0] & 1 ? -1 : 0;
  // As many whole rows as the input holds; the remainder is dropped, and input shorter than one
  // row exercises the path without rows. The same bytes are reused for each row type below.
  std::vector<CKROptionAnsFun0402> rows(size / sizeof(CKROptionAnsFun0402));
  if (!rows.empty()) std::memcpy(rows.data(), data, rows.size() * sizeof rows[0]);
  krbank::PlanTransferAnswer(result, std::string(reinterpret_cast<const char*>(data), size > 64 ? 64 : size),
                             rows.data(), static_cast<int>(rows.size()));
  std::vector<CKROptionAnsFun0401> rights(size / sizeof(CKROptionAnsFun0401));
  if (!rights.empty()) std::memcpy(rights.data(), data, rights.size() * sizeof rights[0]);
  std::vector<CKROptionAnsFun0400> banks(size / sizeof(CKROptionAnsFun0400));
  if (!banks.empty()) std::memcpy(banks.data(), data, banks.size() * sizeof banks[0]);
  // The index runs over 0 to 2 and the direction over 0 to 3, so direction 3, which has no
  // operation, is tried too. With few banks the index also falls outside the rows.
  krbank::ApplyBankRight(rights.data(), static_cast<int>(rights.size()), banks.data(), static_cast<int>(banks.size()),
                         data[0] % 3, data[0] % 4);
  for (const auto& b : banks) krbank::BankEntry(b);
  std::vector<CKROptionAnsFun0403> history(size / sizeof(CKROptionAnsFun0403));
  if (!history.empty()) std::memcpy(history.data(), data, history.size() * sizeof history[0]);
  for (const auto& h : history) {
    krbank::OperationText(h.nOperationType);
    krbank::StateText(h.nResult);
  }
  if (size >= 8) {
    int32_t a, b;
    // Copied rather than cast, as the input need not be aligned for an int32_t.
    std::memcpy(&a, data, 4);
    std::memcpy(&b, data + 4, 4);
    krbank::CheckHistoryRange(a, b);
  }
  return 0;
}
