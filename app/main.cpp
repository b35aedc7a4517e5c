// The program: start-up checks, the main window, and the end.

#include "app/program.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <string_view>

#include "app/startup_checks.h"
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
namespace {

constexpr char Usage[] =
    "Usage: signmaker [--help | --version]\n"
    "Makes photos of someone holding a sign with your words: pick one of the picture\n"
    "styles, type the words and press the make button; the picture service draws the\n"
    "photo, and the save button writes it to the desktop folder.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "The skin files go to $XDG_CACHE_HOME/signmaker (~/.cache/signmaker when it is unset).\n";

// 0 when everything written to `stream` has reached it, else 1.
int Written(std::FILE* stream) { return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : 1; }

// A command line with an argument is answered on the standard streams alone: no window
// and no display are needed for it. Gives the exit code: 1 when the answer could not be
// written.
int AnswerCommandLine(int argc, char** argv) {
  const std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--version") {
    const std::string_view version = signmaker::CurrentVersion;
    std::printf("signmaker %.*s\n", static_cast<int>(version.size()), version.data());
    return Written(stdout);
  }
  if (argument == "--help" || argument == "-h") {
    std::fputs(Usage, stdout);
    return Written(stdout);
  }
  if (argc > 2) {
    std::fputs("signmaker: one argument at most\n", stderr);
  } else {
    std::fprintf(stderr, "signmaker: unknown argument %s\n", argv[1]);
  }
  std::fputs("Try 'signmaker --help'.\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return AnswerCommandLine(argc, argv);
  return Run();
}
#endif
