// A small cell text of the sheet book: a number kept with nine digits after the point.
#include <cstdio>

void KrQuickCellText(char (&buf)[48], double v) { std::snprintf(buf, sizeof buf, "%.9e", v); }
