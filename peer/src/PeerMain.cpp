// QuorvanePeer.exe [config.ini] [--books file [--quotes code,code...]]: runs the test peer beside the client
// until Enter or Ctrl+C; the market moves one step every 500 ms. With --books the peer writes the orders of its
// accounts' books (and the quotes of the codes --quotes names) to that file whenever it has handled a request or
// stepped (written whole under another name, then put in place), so a driver outside can check what reached the
// books; off by default.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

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
// One line per order: "order <account> <orderNo> <code> <status> <tradeType> <openClose> <covered> <quantity>
// <price> <filled> <cancelled>", the accounts of the config and their stock parts; an option account's shares locked
// for covered calls, "locked <account> <code> <quantity>"; then one line per quoted code,
// "quote <code> <last> <bid> <ask> <upper> <lower> <tick>" (prices in 1/10000 yuan).
void WriteBooks(const CKR_TestPeer& peer, const KR_PeerConfig& cfg, const std::string& path, const std::string& quotes) {
  std::string text;
  auto add = [&](const char* account) {
    KR_PeerBooks books;
    if (account[0] == '\0' || !peer.ReadBooks(account, &books)) return;
    for (const KR_PeerOrderInfo& o : books.orders) {
      char line[256];
      std::snprintf(line, sizeof line, "order %s %s %s %c %d %c %c %lld %lld %lld %lld\n", account, o.orderNo.c_str(),
                    o.code.c_str(), o.status ? o.status : '-', o.tradeType, o.openClose ? o.openClose : '-',
                    o.covered ? o.covered : '-', o.quantity, o.price, o.filled, o.cancelled);
      text += line;
    }
    for (const auto& l : books.locked) {
      char line[128];
      std::snprintf(line, sizeof line, "locked %s %s %lld\n", account, l.first.c_str(), l.second);
      text += line;
    }
  };
  for (int i = 0; i < cfg.accountCount && i < 8; ++i) {
    add(cfg.accounts[i].account);
    add(cfg.accounts[i].stockPart);
  }
  for (size_t from = 0; from < quotes.size();) {
    size_t to = quotes.find(',', from);
    if (to == std::string::npos) to = quotes.size();
    const std::string code = quotes.substr(from, to - from);
    from = to + 1;
    KR_PeerQuote q;
    if (code.empty() || !peer.Quote(code.c_str(), &q)) continue;
    char line[256];
    std::snprintf(line, sizeof line, "quote %s %lld %lld %lld %lld %lld %lld\n", code.c_str(), q.last, q.bid, q.ask,
                  q.upper, q.lower, q.tick);
    text += line;
  }
  text += "end\n";
  const std::string part = path + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (f == nullptr) return;
  const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !whole) return;
  MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}
}  // namespace

int main(int argc, char** argv) {
  KR_PeerConfig cfg;
  KR_PeerDefaultConfig(&cfg);
  const char* ini = nullptr;
  std::string booksFile, quotes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--books") == 0 && i + 1 < argc)
      booksFile = argv[++i];
    else if (std::strcmp(argv[i], "--quotes") == 0 && i + 1 < argc)
      quotes = argv[++i];
    else if (ini == nullptr)
      ini = argv[i];
  }
  const bool named = ini != nullptr;
  if (!named) ini = ".\\config\\QuorvanePeer.ini";
  char full[MAX_PATH] = {};
  GetFullPathNameA(ini, MAX_PATH, full, nullptr);
  const int loaded = KR_PeerLoadConfig(full, &cfg);
  if (loaded == -3 || (loaded != 0 && named)) {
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
  if (booksFile.empty()) {
    while (WaitForSingleObject(g_quit, 500) == WAIT_TIMEOUT) peer.Step(1);
  } else {
    // The books are looked at every 50 ms and written when a request came or the market stepped.
    ULONGLONG nextStep = GetTickCount64() + 500;
    long written = -1;
    WriteBooks(peer, cfg, booksFile, quotes);
    while (WaitForSingleObject(g_quit, 50) == WAIT_TIMEOUT) {
      bool changed = peer.RequestCount() != written;
      if (GetTickCount64() >= nextStep) {
        peer.Step(1);
        nextStep += 500;
        changed = true;
      }
      if (!changed) continue;
      written = peer.RequestCount();
      WriteBooks(peer, cfg, booksFile, quotes);
    }
  }
  peer.Stop();
  return 0;
}
