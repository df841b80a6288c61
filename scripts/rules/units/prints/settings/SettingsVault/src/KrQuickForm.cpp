// A small value text of the settings' forms: a price shown with its two decimals.
#include <cstdio>

void KrQuickFormText(char (&buf)[32], double v) { std::snprintf(buf, sizeof buf, "%.2f", v); }
