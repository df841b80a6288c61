// Contract rows and basic information from a server, as arbitrary bytes: the fill, the choices, the filter
// and the edition's cell texts stay inside the rows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KrContractBoardCore.h"
#include "KrQueryContractEdition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = data[0] * size / 256;
  const int rowCount = (int)((size - 1 - std::min(split, size - 1)) / krcontract::kRowSize);
  std::vector<char> infos(data + 1, data + 1 + std::min(split, size - 1));
  std::vector<char> rows(data + size - (size_t)rowCount * krcontract::kRowSize, data + size);
  krcontract::FillFromBasicInfo(rows.data(), rowCount, infos.data(), (int)(infos.size() / krcontract::kBasicInfoSize));
  krcontract::FilterChoices c;
  krcontract::AddChoices(c, rows.data(), rowCount);
  krcontract::Filter f;
  if (!c.underlyings.empty()) f.underlying = c.underlyings.back();
  if (!c.flags.empty()) f.flag = c.flags.back();
  if (!c.months.empty()) f.month = c.months.front();
  krcontract::ApplyFilter(rows.data(), rowCount, f);
  krquery::Cell cell;
  for (int code = 31200; code <= 31215; ++code)
    for (int at : {0, 183, 283, 284, 285})
      krquery::FormatContractEditionCell(code, rows.data(), (int)rows.size(), at, 4, cell);
  return 0;
}
