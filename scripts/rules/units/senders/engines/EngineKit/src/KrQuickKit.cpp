// A small helper of the engines' kit, read with that library's flags.
#include <windows.h>

#include "KrEngineKit.h"

void KrQuickKitReady() {}
