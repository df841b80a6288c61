// Order, shareholder and answer rows as a server may send them, in any shape: the cancel rows and the log
// texts stay inside the rows they are given.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrCancelBoardCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krcancel;
  if (size < kLoginBlockSize + 2) return 0;
  const char* login = reinterpret_cast<const char*>(data);
  const int holderCount = data[0] % 4;
  data += kLoginBlockSize;
  size -= kLoginBlockSize;
  std::vector<char> holders((size_t)holderCount * kHolderRowSize);
  const size_t h = std::min(holders.size(), size);
  if (h) std::memcpy(holders.data(), data, h);
  const std::vector<char> rest(reinterpret_cast<const char*>(data) + h, reinterpret_cast<const char*>(data) + size);
  std::vector<CKRStockReqFun0201> rows;
  std::vector<int> missing;
  CancelRows(rest.data(), (int)(rest.size() / kOrderRowSize), login, holders.data(), holderCount, &rows, &missing);
  for (const CKRStockReqFun0201& r : rows) CancelSentLine(r);
  std::vector<CKRStockAnsFun0201> answers(size / kAnswerRowSize);
  if (!answers.empty()) std::memcpy(answers.data(), data, answers.size() * kAnswerRowSize);
  CancelAnswerLines(answers.data(), (int)answers.size());
  QueryRow(login);
  return 0;
}
