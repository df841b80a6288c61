// The answer envelope both data layers queue between a transport's receive callback and their dispatch
// threads. It lives in memory only: natural 64-bit layout, fields reached by name, size not fixed.
#pragma once

#include "KrHeads.h"

#if defined(_WIN32)
typedef HWND KR_AnsWnd;
#else
typedef void* KR_AnsWnd;  // the host build of the portable answer road has no window type
#endif

struct KR_struAnsPack {
  KR_AnsWnd hWnd;                          // requester window; 0 for a data layer's own request
  int nMsg;                                // the requester's answer message; the owning server's handle for
                                           // a data layer's own request
  __KR_AnsHead_Normal* pHead;              // a new[] 205-byte copy of the answer head, local row sizes
  char* pItems[KR_MAX_ITEM_GROUPS];        // new[] rows of item groups 0 to 4 at the local sizes, or null
};

// Frees the head copy and the five arrays (array delete) and clears the pointers; the envelope itself is
// freed separately.
inline void FreeAnsPack(KR_struAnsPack* pack) {
  if (!pack) return;
  delete[] reinterpret_cast<char*>(pack->pHead);
  pack->pHead = nullptr;
  for (int g = 0; g < KR_MAX_ITEM_GROUPS; ++g) {
    delete[] pack->pItems[g];
    pack->pItems[g] = nullptr;
  }
}
