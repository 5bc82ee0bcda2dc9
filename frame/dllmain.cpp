// Windows entry point. The library has nothing to set up or tear down: its tables
// are constant data and it keeps no per-process or per-thread state.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
    return TRUE;
}
