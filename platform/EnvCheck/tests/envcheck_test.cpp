/*
 * Checks what the program needs from its build and machine: GBK literals, code page 936, a C++
 * heap shared between modules, plug-in loading and a visible window whose handle fits a request
 * head. The tests share no state, so their order is free. ASSERT stops a test where later lines
 * depend on the value.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KrHeads.h"
#include "envcheck_lib.h"

TEST(EnvCheck, NarrowLiteralsAreGbk) {
  const unsigned char expect[] = {0xC6, 0xDA, 0xC8, 0xA8, 0x00};
  const char* s = "期权";
  ASSERT_EQ(std::strlen(s), 4u);
  // Five bytes are compared, so the terminating zero counts too.
  EXPECT_EQ(0, std::memcmp(s, expect, sizeof expect));
}

TEST(EnvCheck, AnsiCodePageIs936) {
  EXPECT_EQ(GetACP(), 936u);
  // The GBK bytes round-trip through the ANSI code page as the two characters we wrote.
  wchar_t w[8] = {};
  // Length -1 converts the terminator as well: two characters plus the zero give 3.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "期权", -1, w, 8), 3);
  EXPECT_EQ(w[0], 0x671F);
  EXPECT_EQ(w[1], 0x6743);
}

TEST(EnvCheck, RuntimeObjectsCrossDlls) {
  // 40 characters outgrow the string's internal buffer, so heap memory really crosses the
  // boundary.
  std::string s = EnvCheck_MakeString(40);  // grown inside the DLL, freed here
  EXPECT_EQ(s.size(), 40u);
  EXPECT_EQ(s.substr(0, 3), "abc");
  int* arr = nullptr;
  ASSERT_EQ(EnvCheck_MakeArray(arr, 1000), 1000);
  EXPECT_EQ(arr[999], 999 * 999);
  delete[] arr;
  EnvCheck_TakeString(new std::string(300, 'x'));  // allocated here, freed in the DLL
}

TEST(EnvCheck, PluginLoadsByNameAndExportIsUndecorated) {
  HMODULE m = LoadLibraryA("EnvCheckPlugin.dll");
  ASSERT_NE(m, nullptr) << GetLastError();
  typedef int (*Fn)();
  Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, "KR_RegistInit")));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 4242);
  // fn points into the library and must not be called after this.
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(LoadLibraryA("NoSuchPlugin.dll"), nullptr);
}

TEST(EnvCheck, WindowShowsOnDisplayAndHandleFitsHead) {
  HWND w = CreateWindowExA(0, "STATIC", "期权 测试", WS_OVERLAPPEDWINDOW, 10, 10, 300, 120, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, nullptr) << "no window: is the X display there?";
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  EXPECT_TRUE(IsWindowVisible(w));
  char text[32] = {};
  GetWindowTextA(w, text, sizeof text);
  EXPECT_STREQ(text, "期权 测试");

  __KR_ReqHead_Normal head;
  std::memset(&head, 0, sizeof head);
  KR_SetHeadWnd(head, w);
  // The handle is held as 32 bits at byte 73; the next check widens it back to a full HWND.
  EXPECT_EQ(KR_ReadInt32At(&head, 73), HandleToLong(w));
  EXPECT_EQ(KR_GetHeadWnd(head), w);
  EXPECT_TRUE(DestroyWindow(w));
}
