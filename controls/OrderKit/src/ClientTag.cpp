// The client tag of the ordinary order box's rows (KrOrderKit.h): ToolBox's one reference builder over the
// adapter text of its one adapter walk.
#include "KrAdapterMac.h"
#include "KrOrderKit.h"
#include "KrOrderRef.h"

int KR_OrderClientTag(int* counter, char tag[24]) {
  if (!tag) return 0;
  char mac[13] = {0};
  KRComBaseTool_GetAdapterMacRule("127.0.0.1", KR_ADAPTER_FALLBACK_IP_GATEWAY, mac, sizeof mac);
  char ref[KR_ORDERREF_LEN + 1] = {0};
  const int n = KRComBaseTool_MakeOrderRef(mac, counter, 256, ref, sizeof ref);
  memset(tag, 0, 24);
  memcpy(tag, ref, n > 0 ? size_t(n) : 0);
  return n;
}
