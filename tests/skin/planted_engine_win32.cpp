// A foreign library under the skin engine's name, for the test that switches a folder
// link while the engine is loaded: loaded at all, it says so through the process's
// environment, before any of its code could be called.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ::SetEnvironmentVariableW(L"SIGNMAKER_PLANTED_ENGINE_RAN", L"1");
  return TRUE;
}

extern "C" __declspec(dllexport) int __stdcall SkinH_AttachEx(const char*, const char*) { return 1; }
