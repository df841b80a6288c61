// For tests that work on real files: a fresh folder under the temporary folder, and a file read whole.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace krtest {

// The folder name + this process's id under the temporary folder, created when missing.
inline std::string TempFolder(const char* name) {
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  std::string dir = std::string(tmp) + name + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// The bytes of a file (empty when it cannot be read), in the byte container the test compares with.
template <class Bytes>
Bytes Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace krtest
