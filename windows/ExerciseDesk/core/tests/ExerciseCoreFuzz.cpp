// Answer rows and market records over any bytes: the kept rows, the code records, the profit, the cell
// texts and the answer lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrAutoExerciseCore.h"
#include "KrExerciseCore.h"

namespace {
// Copies as many whole records as the input holds and drops the rest: with a 464-byte T, 1000
// bytes give 2 rows and the last 72 bytes are ignored. An input shorter than one record gives no
// rows.
template <typename T>
std::vector<T> RowsOf(const uint8_t* data, size_t size) {
  std::vector<T> v(size / sizeof(T));
  // An empty vector may hand out a null data(), which memcpy must not be given even for 0 bytes.
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(T));
  return v;
}
}  // namespace

// Each record type is cut from the same start of the input, so one input drives all the calls. No
// result is compared: a run fails only by crashing or by what a sanitizer reports.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto positions = RowsOf<CKROptionAnsFun0302>(data, size);
  auto basics = RowsOf<KRMD_struOptionBasicInfo>(data, size);
  auto stocks = RowsOf<CKRDCM_struStockMarketData>(data, size);
  auto options = RowsOf<KRMD_struOptionSnapshot>(data, size);
  // n, not positions.size(), bounds the two calls below, since rows from n on are not among the
  // kept ones.
  const int n = krexercise::KeepLongPositions(positions.data(), static_cast<int>(positions.size()));
  std::vector<CKRDCM_struOptionMarketCode> oc;
  std::vector<CKRDCM_struStockMarketCode> uc;
  krexercise::AddCodeRecords(positions.data(), n, oc, uc);
  krexercise::EstimateExerciseProfit(positions.data(), n, basics.data(), static_cast<int>(basics.size()), stocks.data(),
                                     static_cast<int>(stocks.size()), options.data(), static_cast<int>(options.size()));
  auto orders = RowsOf<CKROptionAnsFun0304>(data, size);
  krexercise::KeepExerciseOrders(orders.data(), static_cast<int>(orders.size()));
  auto codes = RowsOf<CKRDCM_struOptionMarketCode>(data, size);
  krexercise::LookupContract(codes.data(), static_cast<int>(codes.size()), "10000001");
  auto answers = RowsOf<CKROptionAnsFun0200>(data, size);
  krexercise::ExerciseAnswerLines(answers.data(), static_cast<int>(answers.size()));
  auto cancels = RowsOf<CKROptionAnsFun0201>(data, size);
  krexercise::CancelAnswerLines("x", 1, "e", cancels.data(), static_cast<int>(cancels.size()));
  // The input serves as the field and as the whole record at once, so codes that read flags deep
  // inside a row also meet records too short to hold them.
  if (size >= 4) {
    krexercise::CellText out;
    for (int code : {31012, 31013, 31018, 31019, 31022, 31023, 31024, 31027, 31028, 31215})
      krexercise::GridCellText(code, reinterpret_cast<const char*>(data), size, reinterpret_cast<const char*>(data),
                               static_cast<int>(size), out);
  }
  auto added = RowsOf<CKROptionAnsFun0500>(data, size);
  krautoex::AddAnswerLines(added.data(), static_cast<int>(added.size()));
  auto deleted = RowsOf<CKROptionAnsFun0502>(data, size);
  krautoex::DeleteAnswerLines(deleted.data(), static_cast<int>(deleted.size()));
  for (const CKROptionAnsFun0503& a : RowsOf<CKROptionAnsFun0503>(data, size)) {
    krautoex::ListDeleteQuestion(a);
    krautoex::DeleteSentLog(krautoex::DeleteRowOf(nullptr, a, reinterpret_cast<const char*>(&a)));
  }
  return 0;
}
