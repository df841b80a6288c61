// A small helper of the query kit, read with that library's flags.
#include <cstring>

#include "KrQueryKit.h"
#include "KrTradePipe.h"

bool KrQuickPaneRow(const char* row) { return row && *row; }
