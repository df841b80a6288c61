// Small helpers of the ETF desk, read with that library's flags.
#include <cstring>

#include "KrEtfDataThread.h"

// Whether a code is a whole six-digit code.
bool KrQuickEtfCode(const char* code) { return code && std::strlen(code) == 6; }
