// QuorvanePeer.exe [config.ini]: runs the test peer beside the client until Enter or Ctrl+C; the market
// moves one step every 500 ms.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>

#include "KrTestPeer.h"

namespace {
HANDLE g_quit = nullptr;
BOOL WINAPI OnCtrl(DWORD) {
  SetEvent(g_quit);
  return TRUE;
}
DWORD WINAPI WaitEnter(LPVOID) {
  // Enter ends the run; input that is closed from the start (a runner's /dev/null) does not.
  if (std::getchar() == EOF) return 0;
  SetEvent(g_quit);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  const char* ini = argc > 1 ? argv[1] : ".\\config\\QuorvanePeer.ini";
  char full[MAX_PATH] = {};
  GetFullPathNameA(ini, MAX_PATH, full, nullptr);
  const int loaded = KR_PeerLoadConfig(full, &cfg);
  if (loaded == -3 || (loaded != 0 && argc > 1)) {
    std::printf(loaded == -3 ? "bad account section in %s\n" : "config file not found: %s\n", full);
    return 2;
  }
  CKR_TestPeer peer;
  int r = peer.Start(cfg);
  if (r != 0) {
    std::printf("peer could not listen (%d)\n", r);
    return 1;
  }
  std::printf("market %s:%d\ntrade %s:%d\nbalance %s:%d\n", cfg.address, peer.Port(KR_PEER_MARKET), cfg.address,
              peer.Port(KR_PEER_TRADE), cfg.address, peer.Port(KR_PEER_BALANCE));
  std::fflush(stdout);
  g_quit = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(&OnCtrl, TRUE);
  CloseHandle(CreateThread(nullptr, 0, &WaitEnter, nullptr, 0, nullptr));
  while (WaitForSingleObject(g_quit, 500) == WAIT_TIMEOUT) peer.Step(1);
  peer.Stop();
  return 0;
}
