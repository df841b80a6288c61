// The order box hosted against the test peer for the box's tests: the peer's chains of both markets (Shanghai's
// "EBS" kind with four decimals, Shenzhen's ordinary kind on a 0.001 tick), the option account holding kCovered
// covered besides the default config's positions, a frame window with the box in it, the reference data read.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "KrOrderBox.h"
#include "KrTradeWindowTest.h"

namespace orderboxtest {
const char kUnderlyings[] = "510050:50ETF:25000:500:6;159919:300ETF:40000:1000:7:A:10";
const char kCovered[] = "10000011";  // held covered (3) by the option account
}  // namespace orderboxtest

template <class Box>
class KrOrderBoxHostTest : public KrTradeWindowTest {
 protected:
  void ConfigurePeer(KR_PeerConfig& cfg) override {
    std::snprintf(cfg.underlyings, sizeof cfg.underlyings, "%s", orderboxtest::kUnderlyings);
    KR_PeerAccountConfig& option = cfg.accounts[2];
    KR_PeerHoldingConfig& h = option.holdings[option.holdingCount++];
    std::memset(&h, 0, sizeof h);
    std::strcpy(h.code, orderboxtest::kCovered);
    h.side = '2';
    h.quantity = 3;
    h.costPrice = 600;
  }
  void SetUp() override {
    KrTradeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "普通交易", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                               CRect(40, 40, 380, 340), nullptr, 0));
    ASSERT_TRUE(box_.Create(CKR_OrderBox::IDD, &host_));
    box_.MoveWindow(0, 0, 300, 260);
    box_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return box_.Entry().ReferenceComplete(); }, 15000)) << "the reference data";
  }
  void TearDown() override {
    if (box_.m_hWnd) box_.DestroyWindow();
    if (host_.m_hWnd) host_.DestroyWindow();
    KrTradeWindowTest::TearDown();
  }

  CWnd host_;
  Box box_;
};
