// Order, fill and answer rows as a server may send them, in any shape: the owner formats, the fill filter and
// the log texts stay inside the rows they are given.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "KrQueryGridCore.h"
#include "KrQueryKitCore.h"

// Feeds one fuzz input to the grid and log-text functions. The first four bytes pick the cell
// kind, code, offset and length; the remaining bytes are reread by each call as a raw row, as
// answer records or as one order request. Results are dropped, so only a crash or a sanitizer
// report counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace krquery;
  // Four selector bytes plus two more, since data[0] and data[1] are read again after the advance.
  if (size < 6) return 0;
  const int kind = data[0] % 10, code = 31200 + data[1] % 20;
  // The offset is even and reaches 510, so it may lie past the row's end.
  const int offset = data[2] * 2, length = data[3] % 16;
  data += 4;
  size -= 4;
  std::vector<char> row(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  Cell c;
  FormatCell(kind, code, row.data(), (int)row.size(), offset, length, c);
  GridCodedText(31010 + data[0] % 6, row.data(), std::min<size_t>(row.size(), length), c);
  BuilderCodedText(31010 + data[0] % 16, row.data(), std::min<size_t>(row.size(), length), row.data(), row.size(), c);
  ShownFills(row.data(), (int)(row.size() / sizeof(CKROptionAnsFun0306)));
  // Whole records only: the division drops a partial tail, which keeps the memcpy within the
  // input.
  std::vector<CKROptionAnsFun0200> answers(size / sizeof(CKROptionAnsFun0200));
  if (!answers.empty()) std::memcpy(answers.data(), data, answers.size() * sizeof answers[0]);
  EntrustAnswerLines(answers.data(), (int)answers.size());
  std::vector<CKROptionAnsFun0201> cancels(size / sizeof(CKROptionAnsFun0201));
  if (!cancels.empty()) std::memcpy(cancels.data(), data, cancels.size() * sizeof cancels[0]);
  CancelAnswerLines(cancels.data(), (int)cancels.size());
  if (size >= sizeof(CKROptionReqFun0200)) {
    CKROptionReqFun0200 o;
    std::memcpy(&o, data, sizeof o);
    EntrustOrderLine(o, "name", data[0] % 2 ? 4 : 3, data[1] % 2);
  }
  if (size >= kDefaultParamSize) SoundPath(row.data(), 1000 + data[0] % 3);
  return 0;
}
