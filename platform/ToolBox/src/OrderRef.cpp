// The order reference builder.
#include <cstdio>
#include <cstring>

#include "KrOrderRef.h"
#include "ToolBox.h"

namespace {
unsigned char TimeByte(long v) { return static_cast<unsigned char>((v % 255 + 255) % 255 + 1); }
}  // namespace

extern "C" int KRComBaseTool_OrderRefAt(const char* mac, int* counter, int yearBase, const SYSTEMTIME* t, char* out,
                                        int outSize) {
  if (!out || outSize < KR_ORDERREF_LEN + 1 || !t) return 0;
  const size_t macLen = mac ? std::strlen(mac) : 0;
  if (macLen >= 4) {
    std::memcpy(out, mac + macLen - 4, 4);
  } else {
    const int n = counter ? *counter : 0;
    // Decision: the counter is printed modulo 10,000, so its four characters never grow past the four
    // bytes the reference keeps for them (the 10,000th reference starts again at "0000").
    char text[8];
    std::snprintf(text, sizeof text, "%04d", (n % 10000 + 10000) % 10000);
    std::memcpy(out, text, 4);
    if (counter) ++*counter;
  }
  const long year = yearBase > 0 ? t->wYear % yearBase : t->wYear;
  const unsigned char bytes[7] = {TimeByte(year),         TimeByte(t->wMonth),  TimeByte(t->wDay),
                                  TimeByte(t->wHour),     TimeByte(t->wMinute), TimeByte(t->wSecond),
                                  TimeByte(t->wMilliseconds)};
  std::memcpy(out + 4, bytes, sizeof bytes);
  out[KR_ORDERREF_LEN] = 0;
  return KR_ORDERREF_LEN;
}

extern "C" int KRComBaseTool_MakeOrderRef(const char* mac, int* counter, int yearBase, char* out, int outSize) {
  SYSTEMTIME t;
  KRComBaseTool_GetLocalTime(&t);
  return KRComBaseTool_OrderRefAt(mac, counter, yearBase, &t, out, outSize);
}
