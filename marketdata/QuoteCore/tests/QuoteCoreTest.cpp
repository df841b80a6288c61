// The market road: each function number's rows reach the window at the layer's local sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "KrQuoteCore.h"

namespace {

// Values run from 1 to 250 and are never zero, so the zeros that pad a row cannot be taken for its
// data.
std::string Rows(int count, int size, int seed) {
  std::string s(size_t(count) * size, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char(1 + (seed + i * 7) % 250);
  return s;
}

// Row r of the received rows brought to local size: cut, or padded with zeros.
std::string Local(const std::string& rows, int count, int recvSize, int localSize) {
  // A 190-byte row cut to 181 loses its last 9 bytes; a 170-byte row gets 11 zeros at its end.
  std::string out;
  for (int r = 0; r < count; ++r) {
    std::string row = rows.substr(size_t(r) * recvSize, size_t(std::min(recvSize, localSize)));
    row.resize(size_t(localSize), '\0');
    out += row;
  }
  return out;
}

TEST(QuoteCoreTest, EveryGroupArrivesAtItsLocalSize) {
  // A group with a received size but local size 0, like the 40-byte one of 1101, is dropped by the
  // layer.
  struct Case {
    int funNo;
    int recv[3];   // received row sizes of groups 0..2 (0: group absent)
    int local[3];  // what the window fetches
  } cases[] = {
      {1012, {8, 190, 0}, {8, 181, 0}},      {1011, {8, 170, 0}, {8, 181, 0}},   {1101, {264, 40, 0}, {264, 0, 0}},
      {2000, {33, 17, 0}, {33, 17, 0}},      {100, {300, 0, 0}, {276, 0, 0}},    {1310, {6, 4, 10}, {4, 4, 8}},
      {3002, {12, 0, 0}, {12, 0, 0}},        {999999, {150, 0, 0}, {145, 0, 0}}, {1203, {70, 0, 0}, {76, 0, 0}},
      {1031, {112, 4, 80}, {112, 4, 77}},
  };
  std::mutex mx;
  std::condition_variable cv;
  std::vector<__KR_AnsHead_Normal> posted;
  KR_AnsRoadPolicy pol = KR_MarketRoadPolicy();
  // The head is copied under the lock, because the test reads posted while the road may be
  // posting.
  pol.post = [&](KR_AnsWnd, int, const __KR_AnsHead_Normal* h) {
    std::lock_guard<std::mutex> l(mx);
    posted.push_back(*h);
    cv.notify_all();
    return true;
  };
  CKR_AnsRoad road(pol);
  ASSERT_EQ(road.Start(), 0);
  int64_t packId = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.funNo);
    __KR_AnsHead_Normal h;
    std::memset(&h, 0, sizeof h);
    h.nHeadSize = 205;
    h.nServiceType = KR_SERVICE_MARKET;
    h.nFunNo = c.funNo;
    h.nPackId = ++packId;
    std::string rows[3];
    // The head has room for five groups and so has this array; entries without rows stay null.
    char* ptr[5] = {};
    for (int g = 0; g < 3; ++g) {
      if (!c.recv[g]) continue;
      // This ends as the last present group plus one, so a case must fill its groups from 0
      // without a gap.
      h.nItemGroups = g + 1;
      h.nItemCount[g] = 3;
      h.nItemSize[g] = c.recv[g];
      rows[g] = Rows(3, c.recv[g], g * 31 + c.funNo);
      ptr[g] = &rows[g][0];
    }
    size_t before;
    {
      // The count is taken before Receive. Taken afterwards, it could already include this answer,
      // and the wait would run out.
      std::lock_guard<std::mutex> l(mx);
      before = posted.size();
    }
    ASSERT_EQ(road.Receive(reinterpret_cast<KR_AnsWnd>(uintptr_t(7)), 1925, &h, ptr), 0);
    __KR_AnsHead_Normal got;
    {
      std::unique_lock<std::mutex> l(mx);
      // The condition is tested before sleeping too, so an answer posted before the wait began is
      // not missed.
      ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(20), [&] { return posted.size() > before; }));
      got = posted.back();
    }
    for (int g = 0; g < 5; ++g) EXPECT_EQ(int(got.nItemSize[g]), g < 3 ? c.local[g] : 0) << "group " << g;
    // Groups the layer keeps are fetched; a group it drops counts as fetched from the start.
    for (int g = 0; g < 3; ++g) {
      if (!c.recv[g] || !c.local[g]) continue;
      char* buf = nullptr;
      int count = -1;
      // The posted head, not the one sent, is what names the stored answer here. Fetch sets buf to
      // an array that the caller has to delete.
      ASSERT_EQ(road.Fetch(&got, g, buf, count, 0), 0) << "group " << g;
      ASSERT_EQ(count, 3);
      EXPECT_EQ(std::string(buf, size_t(count) * c.local[g]), Local(rows[g], 3, c.recv[g], c.local[g])) << "group " << g;
      delete[] buf;
    }
    EXPECT_EQ(road.StoredCount(), 0);  // every group fetched
  }
}

TEST(QuoteCoreTest, QueuesOfTheMarketLayer) {
  // The road is not started: which queue a service gets depends only on the policy. The flag moves
  // trade from queue 0 to 1, while the other services are each asked with one value of it.
  CKR_AnsRoad road(KR_MarketRoadPolicy());
  EXPECT_EQ(road.QueueOf(KR_SERVICE_TRADE, false), 0);
  EXPECT_EQ(road.QueueOf(KR_SERVICE_TRADE, true), 1);
  EXPECT_EQ(road.QueueOf(KR_SERVICE_MARKET, false), 2);
  EXPECT_EQ(road.QueueOf(KR_SERVICE_BALANCE, true), 3);
  EXPECT_EQ(road.QueueOf(KR_SERVICE_MANAGE, true), 4);
}

}  // namespace
