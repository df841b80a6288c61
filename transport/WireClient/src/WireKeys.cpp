// The fixed key texts of the four services: settings with built-in defaults.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "KrReqDataApi.h"
#include "LogSink.h"
#include "WireState.h"

namespace {

struct KeySlot {
  int service;
  const char* entry;  // key of section "WireKey"
  int length;         // exact length of the text
  char text[17];
};

// Built-in defaults, shared with the servers.
KeySlot g_keys[] = {
    {KR_SERVICE_MARKET, "Market", 16, "QvMdCenterKey016"},
    {KR_SERVICE_TRADE, "Trade", 16, "QvTradeFrameK016"},
    {KR_SERVICE_MANAGE, "Manage", 16, "QvManageHeadK016"},
    {KR_SERVICE_BALANCE, "Balance", 14, "QvBalanceKey14"},
};
SRWLOCK g_keyLock = SRWLOCK_INIT;
std::once_flag g_loaded;

KeySlot* Slot(int service) {
  for (KeySlot& k : g_keys)
    if (k.service == service) return &k;
  return nullptr;
}

// Reads section "WireKey" of config\UserConfig.ini in the program's folder once.
void LoadSettings() {
  char path[MAX_PATH + 32] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  char* slash = std::strrchr(path, '\\');
  if (!slash) return;
  std::strcpy(slash + 1, "config\\UserConfig.ini");
  for (KeySlot& k : g_keys) {
    char value[64] = {};
    GetPrivateProfileStringA("WireKey", k.entry, "", value, sizeof value, path);
    if (!value[0]) continue;
    if (static_cast<int>(std::strlen(value)) != k.length) {
      KR_AddLogInfo(KR_LOG_WIRECLIENT, 1, "UserConfig.ini [WireKey] %s: 长度应为%d, 使用内置值", k.entry, k.length);
      continue;
    }
    std::memcpy(k.text, value, k.length + 1);
    SecureZeroMemory(value, sizeof value);
  }
}

}  // namespace

extern "C" void KR_CLTREQDATA_BuildKeyText(int serviceType, int date, char key[33]) {
  std::call_once(g_loaded, LoadSettings);
  std::memset(key, 0, 33);
  AcquireSRWLockShared(&g_keyLock);
  if (const KeySlot* k = Slot(serviceType)) {
    std::memcpy(key, k->text, k->length);
    std::snprintf(key + k->length, 33 - k->length, "%08d", date);
  }
  ReleaseSRWLockShared(&g_keyLock);
  // An unknown service type leaves an all-zero key.
}

extern "C" int KR_CLTREQDATA_SetKeyText(int serviceType, const char* text) {
  std::call_once(g_loaded, LoadSettings);
  KeySlot* k = Slot(serviceType);
  if (!k || !text || static_cast<int>(std::strlen(text)) != k->length) return -1;
  AcquireSRWLockExclusive(&g_keyLock);
  std::memcpy(k->text, text, k->length + 1);
  ReleaseSRWLockExclusive(&g_keyLock);
  return 0;
}
