// The shared path-join helper.
#include <gtest/gtest.h>

#include "KrPath.h"

// Separators at a seam collapse to one backslash however many each side brings, and an empty part
// adds none. A forward slash counts too, but only at the seam: "C:\Quorvane/Data/" keeps its inner
// slash and swaps the last one.
TEST(KrPath, JoinPutsExactlyOneSeparatorBetweenParts) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"C:\\Quorvane\\config", "UserConfig.ini", "C:\\Quorvane\\config\\UserConfig.ini"},
      {"C:\\Quorvane\\config\\", "UserConfig.ini", "C:\\Quorvane\\config\\UserConfig.ini"},
      {"C:\\Quorvane\\config", "\\UserConfig.ini", "C:\\Quorvane\\config\\UserConfig.ini"},
      {"C:\\Quorvane\\config\\\\", "\\\\UserConfig.ini", "C:\\Quorvane\\config\\UserConfig.ini"},
      {"C:\\Quorvane/Data/", "TradeSet.set", "C:\\Quorvane/Data\\TradeSet.set"},
      {"C:\\", "Data", "C:\\Data"},
      {"", "UserConfig.ini", "UserConfig.ini"},
      {"C:\\Quorvane\\Data\\", "", "C:\\Quorvane\\Data"},
  };
  for (const Case& c : cases) EXPECT_EQ(KrPathJoin(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
  EXPECT_EQ(KrPathJoin("D:\\q\\", "\\config\\", "Skin", "\\101"), "D:\\q\\config\\Skin\\101");
}

TEST(KrPath, TrimKeepsARootSeparator) {
  EXPECT_EQ(KrPathTrimTail("C:\\a\\b\\\\"), "C:\\a\\b");
  // Without its separator, "C:" would mean the drive's current folder, not its root.
  EXPECT_EQ(KrPathTrimTail("C:\\"), "C:\\");
  EXPECT_EQ(KrPathTrimTail("\\"), "\\");
  EXPECT_EQ(KrPathTrimTail(""), "");
}

TEST(KrPath, SafeNamesArePlainLibraryOrFileNames) {
  for (const char* ok : {"OrderDesk", "Ladder_Desk-2", "UIData.data", "a"}) EXPECT_TRUE(KrPathIsSafeName(ok)) << ok;
  // Two dots in a row are refused even inside a name, while the single dot of "UIData.data"
  // passes.
  for (const char* bad : {"", "..", "..\\x", "a/b", "a\\b", "C:x", "a b", "名字", "x..y"})
    EXPECT_FALSE(KrPathIsSafeName(bad)) << bad;
  // The limit is inclusive: 64 characters pass, 65 fail.
  EXPECT_FALSE(KrPathIsSafeName(std::string(65, 'a')));
  EXPECT_TRUE(KrPathIsSafeName(std::string(64, 'a')));
}
