// A temporary home of the window hub for tests (header-only: the test links WindowHub and KrAfxTestKit): a
// fresh folder with "config" (skin 100 and the icons copied from the program's folder, PlugIns.txt, a
// UserConfig.ini written by the test) and "Data", handed to the hub; Release gives the hub its defaults back.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "KrPath.h"
#include "KrWindowHubHost.h"
#include "KrWindowTest.h"

class KrHubHome {
 public:
  // Makes the home (named after the test) and hands it to the hub. plugins: PlugIns.txt's text (one library
  // a line; empty: no plug-in at all). False when the folder or a file could not be written.
  bool Make(const std::string& name, const std::string& plugins) {
    home = KrWindowTest::FreshTempFolder(name, {"Data", "config\\Skin\\100", "config\\icon"});
    config = KrPathJoin(home, "config");
    CopyPngs(KrPathJoin(ProgramFolder(), "config", "Skin", "100"), KrPathJoin(config, "Skin", "100"));
    CopyPngs(KrPathJoin(ProgramFolder(), "config", "icon"), KrPathJoin(config, "icon"));
    if (!WriteFile(KrPathJoin(config, KR_HUB_PLUGIN_LIST_FILE), plugins)) return false;
    made_ = KR_SetHubHomeFolder(home.c_str()) == 0;
    return made_;
  }
  // Writes the configuration folder's UserConfig.ini.
  bool WriteUserConfig(const std::string& text) const { return WriteFile(KrPathJoin(config, "UserConfig.ini"), text); }
  // Closes the hub's windows, forgets its registrations and gives it the program's folder back.
  void Release() {
    if (!made_) return;
    KR_ResetHub();
    KR_SetHubHomeFolder(nullptr);
    made_ = false;
  }

  static std::string ProgramFolder() {
    char exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string s(exe, n);
    return s.substr(0, s.find_last_of('\\'));
  }
  // Copies the PNG images of one folder into another.
  static void CopyPngs(const std::string& from, const std::string& to) {
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(KrPathJoin(from, "*.png").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do ::CopyFileA(KrPathJoin(from, fd.cFileName).c_str(), KrPathJoin(to, fd.cFileName).c_str(), FALSE);
    while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  static bool WriteFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
  }

  std::string home, config;

 private:
  bool made_ = false;
};
