// A 1310 answer from a server: three groups of any counts and row sizes, read and turned into the rows
// windows get.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "KrInfoSets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int s[3] = {1 + (data[0] & 15), 1 + (data[1] & 15), 1 + (data[2] & 15)};
  const size_t a = 6 + (size - 6) * data[3] / 256;
  const size_t b = a + (size - a) * data[4] / 256;
  const char* p = reinterpret_cast<const char*>(data);
  KR_StatAnswer st;
  st.Read(p + 6, int((a - 6) / size_t(s[0])), s[0], p + a, int((b - a) / size_t(s[1])), s[1], p + b,
          int((size - b) / size_t(s[2])), s[2]);
  const std::vector<KR_struStatRow> rows = st.Rows();
  if (rows.size() > st.ids.size() || rows.size() > st.values.size()) __builtin_trap();
  return 0;
}
