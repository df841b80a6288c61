/*
 * Init installs the crash-dump filter and returns a fixed 0.
 */
#include "CrashDump.h"
#include "ToolBox.h"

int CKR_CrashDumper::Init() {
    KR_InstallCrashDumpFilter();
    return 0;
}
