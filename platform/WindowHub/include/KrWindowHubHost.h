// Calls of the window hub beyond those the windows make: for the program's start-up and for tests.
// The windows' calls are in KrWindowHub.h.
#pragma once

#include "KrWindowHub.h"

// The folder under which the hub keeps "config" and "Data". Null or empty: the program's folder
// (the default). Plug-ins are always loaded from the program's folder.
WINDOWHUB_API int KR_SetHubHomeFolder(const char* folder);
// The account last given to KR_OnSetLoginAccInfo; -1 and an empty text when none was given.
WINDOWHUB_API int KR_OnGetLoginAccInfo(CString& account);
// Back to the state before KR_Init: destroys the open windows, forgets every registration,
// account and theme choice, and frees the plug-ins the hub loaded. For tests.
WINDOWHUB_API int KR_ResetHub();

// The file in the configuration folder that replaces the built-in list of plug-ins: one library
// name per line (".dll" optional); blank lines and lines starting with '#' or ';' are skipped.
#define KR_HUB_PLUGIN_LIST_FILE "PlugIns.txt"
// The hub's log module for KR_AddLogInfo.
#define KR_HUB_LOG_MODULE 9000
