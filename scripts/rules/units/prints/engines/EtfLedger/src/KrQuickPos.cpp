// A small file name of the ETF ledger's positions.
#include <cstdio>

int KrQuickPosName(char (&name)[64], const char* folder, int day) {
  return std::snprintf(name, sizeof name, "%s/%08d.pos", folder, day);
}
