// What the AccountStore tests share: a recording double of the transport seam, site entries, a
// closed loopback port, and a wait on a condition with a deadline (never a fixed sleep).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "AccountStoreCore.h"
#include "KrTestPeer.h"

struct RecordedConnect {
  std::string address;
  int port;
  std::string text1;
};

class RecordingLink : public IKR_TradeLink {
public:
  std::set<int> refusedPorts;       // connects to these ports cannot start
  __int64 sendResult = 0x100000007;  // what Send answers
  volatile int state = 0;

  int Connect(const char* address, int port, const char* text1, const char*, int) override {
    std::lock_guard<std::mutex> lock(mx_);
    connects_.push_back({address ? address : "", port, text1 ? text1 : ""});
    cv_.notify_all();
    return refusedPorts.count(port) ? -1 : 0;
  }
  __int64 Send(__KR_ReqHead_Normal* head, const char* body, int n) override {
    std::lock_guard<std::mutex> lock(mx_);
    sentFunNos_.push_back(head->nFunNo);
    sentCounts_.push_back(n);
    lastHead_ = *head;
    const long long bytes = static_cast<long long>(head->nItemCount[0]) * head->nItemSize[0];
    lastBody_.assign(body && bytes > 0 ? body : "", body && bytes > 0 ? body + bytes : "");
    if (sendResult > 0) head->nPackId = sendResult;
    return sendResult;
  }
  int LinkState() override { return state; }
  const void* Identity() const override { return this; }

  std::vector<RecordedConnect> Connects() {
    std::lock_guard<std::mutex> lock(mx_);
    return connects_;
  }
  std::vector<int> Ports() {
    std::vector<int> v;
    for (auto& c : Connects()) v.push_back(c.port);
    return v;
  }
  std::vector<int> Sent() {
    std::lock_guard<std::mutex> lock(mx_);
    return sentFunNos_;
  }
  std::vector<int> SentCounts() {
    std::lock_guard<std::mutex> lock(mx_);
    return sentCounts_;
  }
  // The head and the rows of group 0 of the last request sent.
  __KR_ReqHead_Normal LastHead() {
    std::lock_guard<std::mutex> lock(mx_);
    return lastHead_;
  }
  std::string LastBody() {
    std::lock_guard<std::mutex> lock(mx_);
    return lastBody_;
  }
  bool WaitConnects(size_t n, int ms) {
    std::unique_lock<std::mutex> lock(mx_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return connects_.size() >= n; });
  }

private:
  std::mutex mx_;
  std::condition_variable cv_;
  std::vector<RecordedConnect> connects_;
  std::vector<int> sentFunNos_;
  std::vector<int> sentCounts_;
  __KR_ReqHead_Normal lastHead_ = {};
  std::string lastBody_;
};

inline CKRZIVeravServerInfo Entry(const char* address, int port, int role = 0) {
  CKRZIVeravServerInfo e;
  std::memset(&e, 0, sizeof e);
  std::strncpy(e.szAddress, address, sizeof e.szAddress - 1);
  e.nPort = port;
  std::strcpy(e.szName1, "site");
  e.nRole = role;
  return e;
}

// A loopback port nothing listens on.
inline int ClosedPort() { return KR_PeerClosedPort(); }

// Checks pred every few milliseconds until it holds or ms have passed. True when it held.
inline bool WaitUntil(const std::function<bool()>& pred, int ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool ok = pred();
  while (!ok && GetTickCount64() < end) {
    WaitForSingleObject(never, 10);
    ok = pred();
  }
  CloseHandle(never);
  return ok;
}

// A balance front double: counts the questions it is asked.
class FrontDouble : public CTradeServeBalance {
public:
  explicit FrontDouble(int id) : CTradeServeBalance(id, new RecordingLink()) {}
  volatile long asks = 0;
  int AskBalancer() override {
    InterlockedIncrement(&asks);
    return 0;
  }
};

// A server double that reports shareholder rows (capital account at +24, code at +44).
class HolderServer : public CTradeServeStock {
public:
  HolderServer(int id, std::vector<std::pair<std::string, std::string>> codeToAccount)
      : CTradeServeStock(id, new RecordingLink()), rows_(std::move(codeToAccount)) {}
  int FillAccountInfo(CKRZIVeravServerAccountInfo*& out, int index) override {
    out[index].nKind = KRZIVERAV_STOCK;
    out[index].nHolderCount = static_cast<int>(rows_.size());
    out[index].pHolderRows = new char[rows_.size() * 119]();
    for (size_t i = 0; i < rows_.size(); ++i) {
      std::strncpy(out[index].pHolderRows + i * 119 + 44, rows_[i].first.c_str(), 15);
      std::strncpy(out[index].pHolderRows + i * 119 + 24, rows_[i].second.c_str(), 15);
    }
    return 0;
  }

private:
  std::vector<std::pair<std::string, std::string>> rows_;
};
