// Writing a whole state file so that a crash, a full disk or a failed write never leaves it cut short: the
// bytes go to "<path>.tmp" beside it, are flushed to the disk, and that file then takes the place of the
// old one in one rename. Until the rename the old file stays as it was; a failed write leaves it untouched
// and removes the temporary file. Every writer of a layout, settings or order list file goes through here.
// Header only, for every layer; Windows calls in the Windows build, the C library's and POSIX's in the host
// build (where the portable cores are tested).
#pragma once

#include <stddef.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdio.h>
#include <unistd.h>
#endif

// The temporary file a replacing write of path goes through.
inline std::string KrReplaceTempPath(const std::string& path) { return path + ".tmp"; }

#ifdef _WIN32

// Writes size bytes of data as the whole new content of path. True when the file now holds exactly them;
// false (the old file, or no file, as before; GetLastError tells why) when any step failed.
inline bool KrReplaceFile(const char* path, const void* data, size_t size) {
  if (path == nullptr || *path == 0 || (data == nullptr && size != 0)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::string tmp = KrReplaceTempPath(path);
  // Two writers of one file take turns: the temporary file is not shared while it is written.
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0;; ++attempt) {
    h = ::CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    if (attempt >= 20 || ::GetLastError() != ERROR_SHARING_VIOLATION) return false;
    ::Sleep(10);
  }
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (ok && left > 0) {
    const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD done = 0;
    ok = ::WriteFile(h, p, chunk, &done, nullptr) != FALSE && done == chunk;
    p += done;
    left -= done;
  }
  ok = ok && ::FlushFileBuffers(h) != FALSE;
  ok = ::CloseHandle(h) != FALSE && ok;
  // A reader that has the old file open without sharing its deletion holds the rename off for a moment.
  for (int attempt = 0; ok; ++attempt) {
    if (::MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
    const DWORD e = ::GetLastError();
    if (attempt >= 20 || (e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED && e != ERROR_LOCK_VIOLATION)) {
      ok = false;
      break;
    }
    ::Sleep(10);
  }
  if (!ok) {
    const DWORD e = ::GetLastError();
    ::DeleteFileA(tmp.c_str());
    ::SetLastError(e);
  }
  return ok;
}

#else

inline bool KrReplaceFile(const char* path, const void* data, size_t size) {
  if (path == nullptr || *path == 0 || (data == nullptr && size != 0)) return false;
  const std::string tmp = KrReplaceTempPath(path);
  FILE* f = ::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = size == 0 || ::fwrite(data, 1, size, f) == size;
  ok = ok && ::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  ok = ::fclose(f) == 0 && ok;
  ok = ok && ::rename(tmp.c_str(), path) == 0;
  if (!ok) ::remove(tmp.c_str());
  return ok;
}

#endif

inline bool KrReplaceFile(const std::string& path, const void* data, size_t size) {
  return KrReplaceFile(path.c_str(), data, size);
}
