// Joining folder and file names. The window hub hands out folders without a trailing separator;
// callers add file names through KrPathJoin, which puts exactly one backslash between the parts
// whether or not either side already carries one. Portable: no Windows header.
#pragma once

#include <string>

inline bool KrPathIsSep(char c) { return c == '\\' || c == '/'; }

// The folder without trailing separators. A bare root ("\\" or "C:\\") keeps its separator.
inline std::string KrPathTrimTail(const std::string& folder) {
  std::string s = folder;
  while (!s.empty() && KrPathIsSep(s.back())) {
    bool root = s.size() == 1 || (s.size() == 3 && s[1] == ':');
    if (root) break;
    s.pop_back();
  }
  return s;
}

// folder + "\\" + name, with one separator between them. An empty folder gives name as it is;
// an empty name gives the folder without its trailing separators.
inline std::string KrPathJoin(const std::string& folder, const std::string& name) {
  std::string head = KrPathTrimTail(folder);
  size_t skip = 0;
  while (skip < name.size() && KrPathIsSep(name[skip])) ++skip;
  std::string tail = name.substr(skip);
  if (head.empty()) return name;
  if (tail.empty()) return head;
  if (!KrPathIsSep(head.back())) head += '\\';
  return head + tail;
}

// Joins several parts left to right: KrPathJoin(KrPathJoin(a, b), c).
template <typename... Rest>
inline std::string KrPathJoin(const std::string& folder, const std::string& name, const Rest&... rest) {
  return KrPathJoin(KrPathJoin(folder, name), rest...);
}

// A plain file or folder name that outside text may choose: letters, digits, '_', '-' and '.',
// no "..", at most maxLen characters, not empty. Anything else must not reach a path.
inline bool KrPathIsSafeName(const std::string& name, size_t maxLen = 64) {
  if (name.empty() || name.size() > maxLen || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}
