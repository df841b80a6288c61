// Local order files as a file on disk may hold them: any bytes, for each row size of the layer.
#include <cstring>

#include "LocalOrderFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  for (int rowSize : {216, 218, 210}) {
    std::vector<char> rows;
    int count = -1;
    // The day of the file itself, so that the rows are read whenever the head allows.
    int today = 0;
    if (size >= 4) std::memcpy(&today, p, 4);
    const int r = KR_ParseLocalOrderFile(p, size, today, rowSize, rows, count);
    if (r == KR_LOCALFILE_ROWS && rows.size() != static_cast<size_t>(count) * rowSize) __builtin_trap();
    if (r != KR_LOCALFILE_ROWS && count != 0) __builtin_trap();
    if (count > 0) {
      std::vector<char> again = KR_BuildLocalOrderFile(today, count, rowSize, rows.data());
      std::vector<char> back;
      int n = 0;
      if (KR_ParseLocalOrderFile(again.data(), again.size(), today, rowSize, back, n) != KR_LOCALFILE_ROWS || back != rows)
        __builtin_trap();
    }
  }
  return 0;
}
