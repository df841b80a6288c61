// What the transport tests share: a recorder of answers and link states that the plain-function
// callbacks fill and the tests wait on (never by sleeping), and request builders. WireScriptKit.h adds a
// scripted server and the answers it sends.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "KrHeads.h"
#include "KrReqDataApi.h"

struct RecordedAnswer {
  HWND wnd;
  int msg;
  __KR_AnsHead_Normal head;
  std::string rows[3];
  CKR_ReqDataApi* api;  // unknown to the callback; left null
};

struct RecordedStatus {
  CKR_ReqDataApi* api;
  int newState;
  int oldState;
};

class Recorder {
public:
  static Recorder& Get() {
    static Recorder r;
    return r;
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mx_);
    answers.clear();
    statuses.clear();
    stopReconnect = 0;
  }
  // Waits until pred holds (checked under the lock), at most ms. True when it held.
  bool WaitFor(const std::function<bool()>& pred, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mx_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), pred);
  }
  size_t AnswerCount() {
    std::lock_guard<std::mutex> lock(mx_);
    return answers.size();
  }
  std::vector<RecordedAnswer> Answers() {
    std::lock_guard<std::mutex> lock(mx_);
    return answers;
  }
  std::vector<RecordedStatus> Statuses() {
    std::lock_guard<std::mutex> lock(mx_);
    return statuses;
  }

  static int OnRecv(HWND wnd, int msg, __KR_AnsHead_Normal* head, char* r0, char* r1, char* r2, char* r3,
                    char* r4) {
    Recorder& r = Get();
    RecordedAnswer a{};
    a.wnd = wnd;
    a.msg = msg;
    std::memcpy(&a.head, head, sizeof a.head);
    char* rows[3] = {r0, r1, r2};
    for (int g = 0; g < 3; ++g) {
      const long long n = static_cast<long long>(a.head.nItemCount[g]) * a.head.nItemSize[g];
      if (rows[g] && n > 0) a.rows[g].assign(rows[g], static_cast<size_t>(n));
    }
    if (r3 || r4) a.msg = -12345;  // the fourth and fifth arrays are always null
    {
      std::lock_guard<std::mutex> lock(r.mx_);
      r.answers.push_back(a);
    }
    r.cv_.notify_all();
    return 0;
  }
  static int OnStatus(CKR_ReqDataApi* api, int newState, int oldState) {
    Recorder& r = Get();
    int stop;
    {
      std::lock_guard<std::mutex> lock(r.mx_);
      r.statuses.push_back({api, newState, oldState});
      stop = r.stopReconnect;
    }
    r.cv_.notify_all();
    return stop;
  }

  std::vector<RecordedAnswer> answers;
  std::vector<RecordedStatus> statuses;
  int stopReconnect = 0;

private:
  std::mutex mx_;
  std::condition_variable cv_;
};

inline __KR_ReqHead_Normal MakeHead(int service, int funNo, int count, int size, HWND wnd = nullptr, int msg = 1825,
                                    char tag = 'a') {
  __KR_ReqHead_Normal h;
  std::memset(&h, 0, sizeof h);
  h.nHeadSize = 101;
  h.nServiceType = service;
  h.nFunNo = funNo;
  h.cTag = tag;
  h.nItemGroups = 1;
  h.nItemCount[0] = count;
  h.nItemSize[0] = size;
  h.nAnsMsg = msg;
  h.nWnd = HandleToLong(wnd);
  return h;
}
