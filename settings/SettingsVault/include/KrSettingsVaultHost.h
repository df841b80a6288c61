// Calls of the settings store beyond the getters and setters: for the program's start-up and for tests.
#pragma once

#include "SettingsVault.h"

extern "C" {
// Copies the path of "TradeSet.set" in use (or that the next load will use) into path. Returns its
// length, or -1 when path is null or bytes leaves no room for it and its terminating zero.
SETTINGSVAULT_API int KR_GetTradeSetFilePath(char* path, int bytes);
// How many times the file was written since the library loaded or was last reset.
SETTINGSVAULT_API int KR_GetTradeSetWriteCount();
// Back to the unloaded state: the table is emptied and the next call loads the file again.
SETTINGSVAULT_API int KR_ResetTradeSet();
}
