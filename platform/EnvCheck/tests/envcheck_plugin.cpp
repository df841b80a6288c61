// A plug-in: loaded by name, its undecorated C export found with GetProcAddress.
#include <windows.h>

extern "C" __declspec(dllexport) int KR_RegistInit() { return 4242; }
