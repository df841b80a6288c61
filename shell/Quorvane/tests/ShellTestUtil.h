// What the program's window tests share: the shell-open names the MFC layer's hook records, and the
// end of every server the data layers hold.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "KrAccountStore.h"
#include "KrAfx.h"
#include "KrQuoteStore.h"

namespace shell_test {

inline std::vector<std::string>& Opened() {
  static std::vector<std::string> opened;
  return opened;
}

// For AfxSetShellOpenHook: records the file and opens nothing.
inline BOOL RecordOpen(LPCSTR, LPCSTR file, int) {
  Opened().push_back(file);
  return TRUE;
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
  std::string bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

// Ends every trade and market server of the data layers.
inline void EndAllServers() {
  CKRZIVeravServerAccountInfo* infos = nullptr;
  int count = 0;
  if (KR_ZIVeravGetServerAccoutInfo(infos, count, 0) == 0 && infos != nullptr)
    for (int i = 0; i < count; ++i) KR_ZIVeravEndServer(infos[i].nServerId);
  KR_ZIVeravFreeAccountInfo(infos, count);
  CKRRADorivuServerAccountInfo* m = nullptr;
  count = 0;
  if (KR_RADorivuGetServerAccoutInfo(m, count, 0) == 0 && m != nullptr)
    for (int i = 0; i < count; ++i)
      if (m[i].nHandle > 0) KR_RADorivuEndServer(m[i].nHandle);
  delete[] m;
}

}  // namespace shell_test
