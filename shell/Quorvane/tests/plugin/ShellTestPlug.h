// What the shell's test plug-in lets its tests set and read (looked up by name in the loaded DLL).
#pragma once

struct ShellPlugCounts {
  int beforExit;  // KR_BeforExit calls
  int exitCalls;  // KR_Exit calls
};
typedef void (*ShellPlugSetBeforExitFn)(int answer);
typedef void (*ShellPlugCountsFn)(ShellPlugCounts* out);
typedef void (*ShellPlugRegisterMultiFn)();
typedef void (*ShellPlugRegisterSizableFn)();
#define SHELLPLUG_DLL "KrShellTestPlug.dll"
#define SHELLPLUG_NAME "KrShellTestPlug"
