// The market data layer's test kit: the test peer on free ports, the layer's clock standing still
// unless a test moves it, a market window that copies the answer heads it is told of, and the fixture
// every QuoteStore test derives from.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KrAfx.h"
#include "KrPeerMarket.h"
#include "KrPostedHeads.h"
#include "KrQuoteStore.h"
#include "KrQuoteStoreTest.h"
#include "KrTestPeer.h"
#include "KrWindowTest.h"
#include "ToolBox.h"

// The layer's clock stands still unless a test moves it.
extern std::atomic<unsigned long long> g_now;

// A market window: copies every answer head it is told of, as window code does.
class CAnswerProbe : public CWnd {
public:
  std::vector<__KR_AnsHead_Normal> heads;
  afx_msg LRESULT OnAnswer(WPARAM w, LPARAM);
  DECLARE_MESSAGE_MAP()
};

CKRRADorivuServerInfo Entry(int port, const char* text, int kind = KR_SERVERENTRY_DATA);
std::string EntryText(const CKRRADorivuServerInfo& e);
__KR_ReqHead_Normal Request(int funNo, HWND wnd, char tag = 7);
// The last logged market request of a function (all zero when there is none).
KR_PeerMarketRequest LastMarketRequest(int funNo);
// The ints of a logged request from its first row on: n of them, or as many as the head's first group has rows
// when n < 0; never past the logged bytes.
std::vector<int> RequestInts(const KR_PeerMarketRequest& r, int n = -1);
// A zeroed answer head of the market service for a function.
__KR_AnsHead_Normal AnsHead(int funNo);
// A scripted answer of one part and one item group: count rows of size bytes, with the result code.
KR_PeerMarketScript OnePart(int count, int size, int result = 0, const char* text = "");

class QuoteStoreTest : public KrWindowTest {
public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Ends the suite's peer and starts a new one at the start of its market day, for a test that must not
  // inherit what an earlier test did to the market (a day stepped to its close).
  static void FreshPeer();

protected:
  void SetUp() override;
  void TearDown() override;
  static bool WaitReady(int handle);
  // A server of the type linked to the peer's one entry, ready. Its handle, or -1.
  static int Linked(int type);
  // Sends a window request and waits for its 1925. The pack id, or -1.
  int Ask(int handle, CAnswerProbe& w, __KR_ReqHead_Normal h, const char* body = nullptr);
  static std::string Fetch(int handle, const __KR_AnsHead_Normal& h, int group, int* result, int* rows = nullptr);
  // Moves the layer's clock by the login's interval until the market's login flag is up.
  static bool LogIn(int handle, int type);
  // Moves the clock by a kind's poll interval until cond holds.
  static bool PollUntil(int handle, int kind, const std::function<bool()>& cond);

  static CKR_TestPeer* peer_;
  static int port_;
};

// Counts the layer's calls to the window hub's KR_OnUpdateMarket by kind; installed with
// KR_QuoteStoreTest_SetUpdateMarketHook(&CountHubCall).
void CountHubCall(int kind);
int HubCalls(int kind);
void ResetHubCalls();

// The trading date the peer's login answers give.
enum { kPeerTradingDate = 20270115 };
