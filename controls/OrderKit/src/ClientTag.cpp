// The client tag of the ordinary order box's rows (KrOrderKit.h): ToolBox's one reference builder over the
// adapter text, read from the adapter walk once and kept until a refresh asks for it again.
#include <mutex>
#include <string>

#include "KrAdapterMac.h"
#include "KrOrderKit.h"
#include "KrOrderRef.h"

namespace {

std::mutex g_tagMx;
bool g_tagRead = false;
std::string g_tagMac;

// The kept adapter text, walking the adapters when none is kept.
std::string AdapterText() {
  std::lock_guard<std::mutex> lock(g_tagMx);
  if (!g_tagRead) {
    char mac[13] = {0};
    KRComBaseTool_GetAdapterMacRule("127.0.0.1", KR_ADAPTER_FALLBACK_IP_GATEWAY, mac, sizeof mac);
    g_tagMac = mac;
    g_tagRead = true;
  }
  return g_tagMac;
}

}  // namespace

void KR_OrderClientTagRefresh() {
  std::lock_guard<std::mutex> lock(g_tagMx);
  g_tagRead = false;
  g_tagMac.clear();
}

int KR_OrderClientTag(int* counter, char tag[24]) {
  if (!tag) return 0;
  const std::string mac = AdapterText();
  char ref[KR_ORDERREF_LEN + 1] = {0};
  const int n = KRComBaseTool_MakeOrderRef(mac.c_str(), counter, 256, ref, sizeof ref);
  memset(tag, 0, 24);
  memcpy(tag, ref, n > 0 ? size_t(n) : 0);
  return n;
}
