// The plug-in application object: GDI+ start and stop (counted, once), the module handle and the
// crash-filter call.
#include <gtest/gtest.h>

#include "KrGdiPlus.h"
#include "KrPluginApp.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_pluginFilterCalls;

int RecordPluginFilter(const char* suffix) {
    g_pluginFilterCalls.push_back(suffix ? suffix : "(none)");
    return 1;
}

TEST(PluginApp, StartAndEndFollowTheSettings) {
    ASSERT_FALSE(KrGdipIsStarted()) << "another test left GDI+ running";
    struct Case {
        BOOL gdiplus;
        KR_CRASHFILTER_PROC filter;
        const char* suffix;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {TRUE, RecordPluginFilter, nullptr, {"(none)"}},
        {TRUE, RecordPluginFilter, "_Desk", {"_Desk"}},
        {FALSE, RecordPluginFilter, "_Board", {"_Board"}},
        {TRUE, nullptr, "_Unused", {}},
        {FALSE, nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("gdiplus ") + (c.gdiplus ? "on" : "off") + ", suffix " + (c.suffix ? c.suffix : "none"));
        g_pluginFilterCalls.clear();
        CKR_PluginApp app(c.gdiplus, c.filter, c.suffix);
        EXPECT_EQ(nullptr, app.m_hModule) << "nothing is kept before the start";
        EXPECT_EQ((HMODULE)AfxGetInstanceHandle(), app.ModuleHandle()) << "before the start: the current module";
        EXPECT_FALSE(KrGdipIsStarted()) << "the constructor starts nothing";

        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(c.gdiplus, KrGdipIsStarted());
        EXPECT_EQ(c.gdiplus, app.m_bGdip);
        EXPECT_EQ(::GetModuleHandleA(nullptr), (HMODULE)app.m_hModule);
        EXPECT_EQ((HMODULE)app.m_hModule, app.ModuleHandle());
        EXPECT_EQ(c.calls, g_pluginFilterCalls);

        EXPECT_EQ(0, app.ExitInstance());
        EXPECT_FALSE(KrGdipIsStarted());
        EXPECT_FALSE(app.m_bGdip);
    }
}

// GDI+ is counted across libraries: one library's end neither stops it under another that still draws,
// nor gives back more than it took when it ends twice.
TEST(PluginApp, EndGivesBackOnlyItsOwnStart) {
    ASSERT_FALSE(KrGdipIsStarted()) << "another test left GDI+ running";
    {
        KrGdipScope held;  // another library that draws
        ASSERT_TRUE(held.Ok());
        CKR_PluginApp first(TRUE), second(TRUE);
        ASSERT_TRUE(first.InitInstance());
        ASSERT_TRUE(second.InitInstance());
        first.ExitInstance();
        first.ExitInstance();  // a second end owes nothing
        EXPECT_TRUE(KrGdipIsStarted());
        second.ExitInstance();
        EXPECT_TRUE(KrGdipIsStarted()) << "the other holder still draws";
        // A start after the end takes GDI+ again and gives it back once.
        ASSERT_TRUE(first.InitInstance());
        first.ExitInstance();
        EXPECT_TRUE(KrGdipIsStarted());
    }
    EXPECT_FALSE(KrGdipIsStarted()) << "every start was given back";
}

}  // namespace
