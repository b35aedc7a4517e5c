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
// A window program on Windows (no console); the command line is not used.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return Run(); }
#else
int main() { return Run(); }
#endif
