#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "KrPlugin.h"
#include "KrTradePipe.h"
#include "KrUnifyHub.h"
#include "KrWindowHub.h"

// Within the window hub a key names one window (the unify hub takes (30000, 30001) from two libraries); kinds are the three the hub knows; captions are GBK text.
TEST(WindowKeys, EachHubHasUniqueKeysAndKnownKinds) {
  std::set<std::pair<int, int>> hub, unify;
  int unifyRegistrations = 0;
  for (int i = 0; i < KR_WND_KEY_COUNT; ++i) {
    const KR_WndKeyInfo& k = KR_WND_KEYS[i];
    std::pair<int, int> key(k.group, k.wndId);
    if (k.windowHub) EXPECT_TRUE(hub.insert(key).second) << k.group << "/" << k.wndId;
    if (k.unifyHub) {
      unify.insert(key);
      ++unifyRegistrations;
    }
    EXPECT_TRUE(k.kind >= 1 && k.kind <= 3);
    EXPECT_TRUE(k.group % 10000 == 0 && k.group >= 10000 && k.group <= 50000);
    EXPECT_NE(k.wndId, 0);
  }
  EXPECT_EQ(hub.size(), 26u);
  EXPECT_EQ(unify.size(), 2u);
  EXPECT_EQ(unifyRegistrations, 3);
  EXPECT_EQ(WM_KR_TRADEANSWER, 1825);
  EXPECT_EQ(WM_KR_MARKETANSWER, 1925);
}
