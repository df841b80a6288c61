// The order box's client tag: the adapter text of the injected list (127.0.0.1 first, else IP and gateway),
// the counter form without one, and the time bytes of one fixed clock reading, none of them zero.
#include <gtest/gtest.h>

#include <winsock2.h>

#include "KrFakeAdapters.h"  // windows.h, after winsock2.h
#include "KrAdapterMac.h"
#include "KrOrderKit.h"
#include "ToolBox.h"

namespace {

SYSTEMTIME g_now;
void FixedClock(SYSTEMTIME* now) { *now = g_now; }
int g_walks = 0;
DWORD FakeSource(void* buffer, ULONG* size) {
  ++g_walks;
  return KrFakeAdapterSource(buffer, size);
}

TEST(ClientTag, AdapterTextOrCounterThenOneClockReading) {
  KR_ClockHookFun prevClock = KRComBaseTool_SetClockHook(&FixedClock);
  KR_AdapterSourceFun prevSource = KRComBaseTool_SetAdapterSource(&FakeSource);
  g_now = SYSTEMTIME{2026, 12, 1, 14, 7, 0, 0, 0};  // minute 0 and second 0 stay in the tag
  const struct {
    std::vector<KrFakeAdapter> adapters;
    const char* head;  // the four characters before the time
  } cases[] = {
      {{{"10.0.0.5", "255.0.0.0", "10.0.0.1", 0x11}, {"127.0.0.1", "255.0.0.0", "", 0x22}}, "4D22"},
      {{{"0.0.0.0", "255.0.0.0", "10.0.0.1", 0x11}, {"10.0.0.7", "255.0.0.0", "10.0.0.1", 0x33}}, "4D33"},
      {{{"10.0.0.5", "255.0.0.0", "0.0.0.0", 0x11}}, "0007"},  // no adapter of the rule: the counter
      {{}, "0008"},
  };
  int counter = 7;
  for (const auto& c : cases) {
    KrFakeAdapters() = c.adapters;
    KR_OrderClientTagRefresh();
    char tag[24];
    std::memset(tag, 0x5a, sizeof tag);
    ASSERT_EQ(11, KR_OrderClientTag(&counter, tag));
    EXPECT_EQ(std::string(c.head), std::string(tag, 4));
    const unsigned char want[7] = {2026 % 256 + 1, 13, 15, 8, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(tag + 4, want, 7)) << c.head;
    for (int i = 11; i < 24; ++i) EXPECT_EQ(0, tag[i]);
    EXPECT_EQ(11u, std::strlen(tag)) << "no zero byte inside the tag";
  }
  EXPECT_EQ(9, counter) << "raised only when the counter gave the characters";
  KrFakeAdapters().clear();
  KR_OrderClientTagRefresh();
  KRComBaseTool_SetAdapterSource(prevSource);
  KRComBaseTool_SetClockHook(prevClock);
}

// The adapters are walked once for many tags; a changed list is seen only after a refresh.
TEST(ClientTag, AdapterTextIsReadOnceUntilRefreshed) {
  KR_AdapterSourceFun prevSource = KRComBaseTool_SetAdapterSource(&FakeSource);
  KrFakeAdapters() = {{"127.0.0.1", "255.0.0.0", "", 0x22}};
  KR_OrderClientTagRefresh();
  g_walks = 0;
  int counter = 1;
  char tag[24];
  for (int i = 0; i < 20; ++i) ASSERT_EQ(11, KR_OrderClientTag(&counter, tag));
  EXPECT_EQ("4D22", std::string(tag, 4));
  const int walks = g_walks;
  EXPECT_GE(walks, 1);
  EXPECT_LE(walks, 2) << "a size probe and one read at most";
  KrFakeAdapters() = {{"127.0.0.1", "255.0.0.0", "", 0x44}};
  ASSERT_EQ(11, KR_OrderClientTag(&counter, tag));
  EXPECT_EQ("4D22", std::string(tag, 4)) << "the kept text";
  EXPECT_EQ(walks, g_walks) << "no walk for a kept text";
  KR_OrderClientTagRefresh();
  ASSERT_EQ(11, KR_OrderClientTag(&counter, tag));
  EXPECT_EQ("4D44", std::string(tag, 4)) << "read again after the refresh";
  EXPECT_EQ(1, counter) << "the counter is untouched while an adapter gives the text";
  KrFakeAdapters().clear();
  KR_OrderClientTagRefresh();
  KRComBaseTool_SetAdapterSource(prevSource);
}

// The mask-and-gateway form: the same 127.0.0.1 first, then the first adapter whose mask and gateway are both
// set and not "0.0.0.0" (an adapter of IP and gateway with a zero mask does not count); kept apart from the
// other form's text.
TEST(ClientTag, MaskFormTakesTheAdapterOfMaskAndGateway) {
  KR_AdapterSourceFun prevSource = KRComBaseTool_SetAdapterSource(&FakeSource);
  const struct {
    std::vector<KrFakeAdapter> adapters;
    const char* mask;   // KR_OrderClientTagMask
    const char* ipGw;   // KR_OrderClientTag over the same list
  } cases[] = {
      {{{"10.0.0.5", "255.0.0.0", "10.0.0.1", 0x11}, {"127.0.0.1", "255.0.0.0", "", 0x22}}, "4D22", "4D22"},
      {{{"10.0.0.5", "0.0.0.0", "10.0.0.1", 0x11}, {"0.0.0.0", "255.0.0.0", "10.0.0.1", 0x33}}, "4D33", "4D11"},
      {{{"10.0.0.5", "", "10.0.0.1", 0x11}}, "0003", "4D11"},
  };
  for (const auto& c : cases) {
    KrFakeAdapters() = c.adapters;
    KR_OrderClientTagRefresh();
    int counter = 3;
    char tag[24];
    ASSERT_EQ(11, KR_OrderClientTagMask(&counter, tag));
    EXPECT_EQ(std::string(c.mask), std::string(tag, 4));
    ASSERT_EQ(11, KR_OrderClientTag(&counter, tag));
    EXPECT_EQ(std::string(c.ipGw), std::string(tag, 4)) << "the other form keeps its own text";
  }
  KrFakeAdapters().clear();
  KR_OrderClientTagRefresh();
  KRComBaseTool_SetAdapterSource(prevSource);
}

}  // namespace
