// The program's WinMain (pulled in only by a program that does not define main or WinMain).
#include "KrAfxCore.h"

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    AfxGetStaticModuleState();
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
