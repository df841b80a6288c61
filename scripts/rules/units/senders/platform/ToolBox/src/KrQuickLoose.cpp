// A small helper of the tool box (a library that holds no sender).
#include <cstring>
#include <mutex>

int KrQuickLength(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }
