/*
 * Does no work: deletes nothing and answers FALSE for every message, unread.
 */
#include "AfxInternal.h"
void AfxDeleteTempMaps() {}
BOOL AfxWalkPreTranslateTree(HWND, MSG*) { return FALSE; }
