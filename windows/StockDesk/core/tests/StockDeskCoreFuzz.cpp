// Fills, cancellable orders and cancel answers as servers may send them, in any shape: the fill book, the
// filters, keep-ticks, the cancel plan and rows and the answer lines stay inside the rows they are given.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KrStockDeskCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krstockdesk;
  if (size < 8) return 0;
  const int type = data[0] % 16;
  const std::string code(reinterpret_cast<const char*>(data + 1), data[1] % 4);
  const char* body = reinterpret_cast<const char*>(data);
  const int fills = static_cast<int>(size / kFillRowSize), orders = static_cast<int>(size / kOrderRowSize);
  FillBook book;
  book.BeforeQuery(data[0]);
  book.Take(body, fills);
  book.Take(body, fills);
  FilterRows(body, orders, kOrderRowSize, 254, code, type);
  FilterRows(body, fills, kFillRowSize, 278, code, type);
  SameCancelRows(body, orders, body, orders);
  std::set<std::string> numbers;
  for (int i = 0; i < orders; ++i) numbers.insert(ContractNumber(body + static_cast<size_t>(i) * kOrderRowSize));
  for (const std::vector<int>& request : CancelPlan(numbers, body, orders, 1 + data[0] % 3))
    for (int i : request) CancelRequestLine(CancelRow(body, nullptr, body + static_cast<size_t>(i) * kOrderRowSize));
  for (size_t i = 0; i + kCancelAnswerSize <= size; i += kCancelAnswerSize) {
    CKRStockAnsFun0201 a;
    std::memcpy(&a, data + i, sizeof a);
    CancelAnswerLine(a);
  }
  std::string t;
  for (int f = 31201; f <= 31204; ++f) CodedText(f, body, size, &t);
  AmountEditKey(std::string(body, size < 16 ? size : 16), data[0] % 20, data[1] % 20, data[1]);
  AmountStaticText(std::string(body, size < 16 ? size : 16));
  return 0;
}
