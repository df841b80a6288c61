/*
 * Builds predictable strings and arrays and deletes a passed string, so heap blocks cross the
 * module boundary.
 */
#include "envcheck_lib.h"

std::string EnvCheck_MakeString(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

int EnvCheck_MakeArray(int*& out, int count) {
  out = new int[count];
  for (int i = 0; i < count; ++i) out[i] = i * i;
  return count;
}

void EnvCheck_TakeString(std::string* s) { delete s; }
