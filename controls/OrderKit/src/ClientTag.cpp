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
// The kept text of the mask-and-gateway fallback (the builder's order box).
bool g_maskRead = false;
std::string g_maskMac;

// The kept adapter text of a fallback rule, walking the adapters when none is kept.
std::string AdapterText(int rule = KR_ADAPTER_FALLBACK_IP_GATEWAY) {
  std::lock_guard<std::mutex> lock(g_tagMx);
  const bool mask = rule == KR_ADAPTER_FALLBACK_MASK_GATEWAY;
  bool& read = mask ? g_maskRead : g_tagRead;
  std::string& kept = mask ? g_maskMac : g_tagMac;
  if (!read) {
    char mac[13] = {0};
    KRComBaseTool_GetAdapterMacRule("127.0.0.1", rule, mac, sizeof mac);
    kept = mac;
    read = true;
  }
  return kept;
}

int MakeTag(const std::string& mac, int* counter, char tag[24]) {
  char ref[KR_ORDERREF_LEN + 1] = {0};
  const int n = KRComBaseTool_MakeOrderRef(mac.c_str(), counter, 256, ref, sizeof ref);
  memset(tag, 0, 24);
  memcpy(tag, ref, n > 0 ? size_t(n) : 0);
  return n;
}

}  // namespace

void KR_OrderClientTagRefresh() {
  std::lock_guard<std::mutex> lock(g_tagMx);
  g_tagRead = false;
  g_tagMac.clear();
  g_maskRead = false;
  g_maskMac.clear();
}

int KR_OrderClientTag(int* counter, char tag[24]) {
  if (!tag) return 0;
  return MakeTag(AdapterText(), counter, tag);
}

int KR_OrderClientTagMask(int* counter, char tag[24]) {
  if (!tag) return 0;
  return MakeTag(AdapterText(KR_ADAPTER_FALLBACK_MASK_GATEWAY), counter, tag);
}
