// The process-wide image cache: one decode per path, missing files remembered, freed with GDI+.
#include <gtest/gtest.h>

#include "KrGdiPlus.h"

TEST(ImageCacheTest, OneDecodePerPathMissingRememberedClearedWithGdiPlus) {
    KrGdipScope gdip;
    ASSERT_TRUE(gdip.Ok());
    KrImageCacheClear();
    const int before = KrImageCacheDecodes();

    // Beside the program, with or without ".\", and as the absolute path: one image.
    Gdiplus::Bitmap* bar = KrCachedProgramImage("config\\Skin\\100\\Main_BarTool.png");
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(324u, bar->GetWidth());
    EXPECT_EQ(bar, KrCachedProgramImage(".\\config\\Skin\\100\\Main_BarTool.png"));
    CString full = KrProgramFolder() + "\\config\\Skin\\100\\Main_BarTool.png";
    EXPECT_EQ(bar, KrCachedImage(full));
    EXPECT_EQ(before + 1, KrImageCacheDecodes());

    // A missing file is null and is not tried again.
    EXPECT_EQ(nullptr, KrCachedProgramImage("config\\Skin\\100\\none.png"));
    EXPECT_EQ(nullptr, KrCachedProgramImage("config\\Skin\\100\\none.png"));
    EXPECT_EQ(before + 2, KrImageCacheDecodes());
    EXPECT_EQ(nullptr, KrCachedImage(""));
    EXPECT_EQ(nullptr, KrCachedImage(nullptr));
    EXPECT_EQ(before + 2, KrImageCacheDecodes());

    // Cleared, the next request decodes again.
    KrImageCacheClear();
    Gdiplus::Bitmap* again = KrCachedProgramImage("config\\Skin\\100\\Main_BarTool.png");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(324u, again->GetWidth());
    EXPECT_EQ(before + 3, KrImageCacheDecodes());
}

TEST(ImageCacheTest, LastGdiPlusShutdownEmptiesTheCache) {
    int decodes = 0;
    {
        KrGdipScope gdip;
        ASSERT_NE(nullptr, KrCachedProgramImage("config\\Skin\\100\\Main_BarTool.png"));
        decodes = KrImageCacheDecodes();
    }
    // GDI+ stopped: the cached image went with it, so a new scope decodes afresh.
    KrGdipScope gdip;
    ASSERT_NE(nullptr, KrCachedProgramImage("config\\Skin\\100\\Main_BarTool.png"));
    EXPECT_EQ(decodes + 1, KrImageCacheDecodes());
}
