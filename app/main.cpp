// The program: start-up checks, the main window, and the end.

#include "app/program.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int Run() {
  using namespace signmaker;
  // The window toolkit starts first, so that it is still there while the end routines run.
  platform::WindowToolkit& toolkit = platform::WindowToolkit::Default();
  const ProgramServices services{toolkit, platform::Runtime::Default(), platform::HttpClient::Default(),
                                 platform::Kernel::Default(), platform::SkinEngine::Default()};
  return ProgramStart(services);
}

}  // namespace

#ifdef _WIN32
// A window program on Windows (no console); the command line is not used. Before
// anything else, every DLL loaded from now on comes from the system folder alone: not
// from the program's folder, where a DLL of a system's name could have been put beside
// it, nor from the current directory. (The program imports only known system DLLs and
// common controls, which the manifest redirects, and binds WinInet itself.)
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return Run();
}
#else
int main() { return Run(); }
#endif
