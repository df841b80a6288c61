// A trade client of the test peer for the peer's own tests: one CKR_ReqDataApi link over loopback whose
// answers (encoded by the peer with OrderCodec, framed and encrypted, decoded again here) land in the
// transport tests' recorder, with the row helpers that build requests and read answer rows.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../transport/WireClient/tests/WireTestKit.h"
#include "KrHeads.h"
#include "KrReqDataApi.h"
#include "SocketLink.h"
#include "ToolBox.h"
#include "TradeRecFutureOrder.h"
#include "TradeRecStockOrder.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------
template <class T>
T Zero() {
  T t;
  std::memset(&t, 0, sizeof t);
  return t;
}

template <class T>
std::string Bytes(const T& t) {
  return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

template <class T>
std::vector<T> RowsOf(const RecordedAnswer& a, int set = 0) {
  std::vector<T> out;
  if (a.head.nItemSize[set] != static_cast<int>(sizeof(T))) return out;
  for (int i = 0; i < a.head.nItemCount[set]; ++i) {
    T t;
    std::memcpy(&t, a.rows[set].data() + i * sizeof(T), sizeof t);
    out.push_back(t);
  }
  return out;
}

CKRStockReqFun0100 LoginRow(const char* account, const char* password = "123456") {
  auto r = Zero<CKRStockReqFun0100>();
  r.cLoginType = '0';
  r.nMarket = 1;
  std::strcpy(r.szBranch, "0001");
  std::strcpy(r.szAccount, account);
  std::strcpy(r.szPassword, password);
  return r;
}

// A query row of size bytes: the account block, the query mode at 220 and a character at charAt.
std::string QueryRow(const std::string& block, int size, int charAt = -1, char ch = '0', const char* position = nullptr,
                     int positionAt = 0) {
  std::string r(size, '\0');
  std::memcpy(&r[0], block.data(), 220);
  if (charAt > 0) r[charAt] = ch;
  if (position) std::memcpy(&r[positionAt], position, std::min<size_t>(40, std::strlen(position)));
  return r;
}

// ---------------------------------------------------------------------------------------------
// A client connection
// ---------------------------------------------------------------------------------------------
const SYSTEMTIME kNow = {2026, 12, 2, 15, 10, 30, 5, 125};
void FixedClock(SYSTEMTIME* now) {
  *now = kNow;
}

class Conn {
 public:
  explicit Conn(int port) : api_(new CKR_ReqDataApi) {
    api_->KR_CLTREQDATA_SetRecvDataCallBackFun(&Recorder::OnRecv);
    api_->KR_CltSetConnectStatusCallBackFun(&Recorder::OnStatus);
    EXPECT_GE(api_->OnConnect("127.0.0.1", port, "", "", 1), 0);
    EXPECT_TRUE(WaitState(KR_LINKSTATE_READY)) << "the link becomes ready";
  }
  bool WaitState(int state) {
    CKR_ReqDataApi* raw = api_.get();
    return Recorder::Get().WaitFor([&] {
      for (auto& s : Recorder::Get().statuses)
        if (s.api == raw && s.newState == state) return true;
      return false;
    });
  }
  __int64 Send(int funNo, const std::string& rows, int count, int size, int service = KR_SERVICE_TRADE) {
    __KR_ReqHead_Normal h = MakeHead(service, funNo, count, size);
    return api_->OnReqData(&h, rows.data(), count);
  }
  static std::vector<RecordedAnswer> AnswersOf(__int64 id) {
    std::vector<RecordedAnswer> r;
    for (auto& a : Recorder::Get().Answers())
      if (a.head.nPackId == id) r.push_back(a);
    return r;
  }
  static bool Wait(__int64 id, size_t n) {
    return Recorder::Get().WaitFor([&] {
      size_t k = 0;
      for (auto& a : Recorder::Get().answers) k += a.head.nPackId == id;
      return k >= n;
    });
  }
  // Sends and waits for every answer (one per row).
  std::vector<RecordedAnswer> Call(int funNo, const std::string& rows, int count, int size,
                                   int service = KR_SERVICE_TRADE) {
    const __int64 id = Send(funNo, rows, count, size, service);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(Wait(id, std::max(count, 1))) << "answers of " << funNo;
    return AnswersOf(id);
  }
  RecordedAnswer One(int funNo, const std::string& row) {
    auto a = Call(funNo, row, 1, static_cast<int>(row.size()));
    return a.empty() ? RecordedAnswer{} : a[0];
  }
  // Logs in; the login answer.
  RecordedAnswer Login(const char* account, const char* password = "123456") {
    if (std::strcmp(account, "10000004") == 0) {
      auto r = Zero<CKRFutureReqFun0100>();
      r.cLoginType = '0';
      std::strcpy(r.szBranchOffice, "0001");
      std::strcpy(r.szAccount, account);
      std::strcpy(r.szPassword, password);
      return One(130100, Bytes(r));
    }
    return One(110100, Bytes(LoginRow(account, password)));
  }
  // Logs in and gives the account block of login row `row`.
  std::string Block(const char* account, int row = 0) {
    RecordedAnswer a = Login(account);
    EXPECT_EQ(0, a.head.nResult) << a.head.szResult;
    const int size = a.head.nItemSize[0];
    if (a.head.nItemCount[0] <= row || size < 220) return std::string(220, '\0');
    return a.rows[0].substr(row * size, 220);
  }

 private:
  std::unique_ptr<CKR_ReqDataApi> api_;
};

}  // namespace
