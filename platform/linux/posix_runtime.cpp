// Run-time services on Linux: getifaddrs (connected: a network interface other
// than loopback is up and has an address), the XDG desktop folder
// (~/.config/user-dirs.dirs, else ~/Desktop; file names on disk are UTF-8), the
// program's folder in the XDG cache folder, POSIX files and extended attributes, and
// the program-end routines.

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/code_conversion.h"
#include "platform/diagnostic_line.h"
#include "platform/end_routines.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/system_error.h"
#include "platform/paths.h"
#include "platform/runtime.h"

namespace signmaker::platform {
namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // The reentrant look-up: any thread may ask for the desktop folder.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, with "$HOME" expanded; empty
// when the file or the line is missing or the value is neither absolute nor
// relative to $HOME.
std::string DesktopFromUserDirs(const std::string& home) {
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else if (!home.empty()) {
    config = home + "/.config";
  } else {
    return {};
  }
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  std::string found;
  while (std::getline(dirs, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() < 2 || value.front() != '"') continue;
    const auto close = value.find('"', 1);
    if (close == std::string::npos) continue;
    value = value.substr(1, close - 1);
    if (value.rfind("$HOME", 0) == 0) {
      found = home + value.substr(5);
    } else if (!value.empty() && value.front() == '/') {
      found = value;
    }
  }
  return found;
}

// The program's own folder among the user's cached files.
constexpr char ProgramFolderName[] = "signmaker";

// Makes the folder `path` and every missing folder above it, each for the user alone
// (as the base directory rules ask of the folders they name), and checks that `path`
// is a folder. One that exists already keeps its permissions.
Status MakeFolders(const std::string& path) {
  const Text name = Path(path).ToGbk();
  const auto failed = [&name](int error) {
    const Status why = ErrnoStatus(error);
    return Status(why.Code(), name + ": " + why.Reason());
  };
  if (mkdir(path.c_str(), 0700) != 0) {
    int error = errno;
    const auto slash = path.find_last_of('/');
    if (error == ENOENT && slash != std::string::npos && slash > 0) {
      if (Status parent = MakeFolders(path.substr(0, slash)); !parent.IsOk()) return parent;
      error = mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
    }
    if (error != 0 && error != EEXIST) return failed(error);
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return failed(errno);
  if (!S_ISDIR(status.st_mode)) return Status::NotRegularFile(name + " is no folder");
  return {};
}

// Gives the file at `path` the extended attribute `name` with `value`. The file is opened
// without following a link and without blocking on a pipe, and only a regular file is
// given the attribute.
Status SetExtendedAttribute(const Path& path, const char* name, std::string_view value) {
  const FileDescriptor file(::open(path.Native().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!file.Valid()) return ErrnoStatus(errno);
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) return ErrnoStatus(errno);
  if (!S_ISREG(status.st_mode)) return Status::NotRegularFile("not a regular file");
  if (fsetxattr(file.Get(), name, value.data(), value.size(), 0) != 0) return ErrnoStatus(errno);
  return {};
}

class PosixRuntime final : public Runtime {
 public:
  bool IsConnected() override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr) continue;
      const int family = entry->ifa_addr->sa_family;
      connected = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0 &&
                  (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return connected;
  }

  // The folder is created when it does not exist yet, so that a picture saved there
  // is not lost.
  Status DesktopFolder(Path* folder) override {
    *folder = Path();
    const std::string home = HomeFolder();
    std::string desktop = DesktopFromUserDirs(home);
    if (desktop.empty()) {
      if (home.empty()) return Status::SystemError("no home folder");
      desktop = home + "/Desktop";
    }
    while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
    std::error_code error;
    std::filesystem::create_directories(desktop, error);
    if (!std::filesystem::is_directory(desktop, error)) {
      const Text name = Path(desktop).ToGbk();
      if (error) return Status::SystemError(name + ": " + ErrnoStatus(error.value()).Reason());
      return Status::NotRegularFile(name + " is no folder");
    }
    *folder = Path(desktop + "/");
    return {};
  }

  Status SkinFolder(Path* folder) override {
    *folder = Path();
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') {
      cache = xdg;
    } else {
      const std::string home = HomeFolder();
      if (home.empty()) return Status::SystemError("no home folder");
      cache = home + "/.cache";
    }
    while (cache.size() > 1 && cache.back() == '/') cache.pop_back();
    const std::string own = (cache == "/" ? "" : cache) + "/" + ProgramFolderName;
    if (Status made = MakeFolders(own); !made.IsOk()) return made;
    *folder = Path(own);
    return {};
  }

  // The bytes go to a new file beside the target that then takes the target's name,
  // so that a reader (or a process that has the old file mapped) never sees a file
  // half written, and a failed write leaves the old file as it was.
  Status WriteFile(const Path& path, const Bytes& bytes) override {
    const std::string folder = FolderOf(path).Native();
    const std::string base = path.Native().substr(folder.size());
    if (base.empty() || base == "." || base == "..") return Status::InvalidArgument("no file name");
    std::string temporary = folder + "." + base + ".XXXXXX";
    FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.Valid()) return ErrnoStatus(errno);
    Status status;
    if (fchmod(file.Get(), 0644) != 0) status = ErrnoStatus(errno);
    std::size_t written = 0;
    while (status.IsOk() && written < bytes.size()) {
      const ssize_t n = write(file.Get(), bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        status = n < 0 ? ErrnoStatus(errno) : Status::NoSpace("the disk took no more bytes");
      } else {
        written += static_cast<std::size_t>(n);
      }
    }
    if (!file.Close() && status.IsOk()) status = ErrnoStatus(errno);
    if (status.IsOk() && rename(temporary.c_str(), path.Native().c_str()) != 0) status = ErrnoStatus(errno);
    if (!status.IsOk()) unlink(temporary.c_str());
    return status;
  }

  // Linux has no such attributes: they are recorded as the extended attribute
  // user.DOSATTRIB, "0x" and the hexadecimal attribute word, the text form that
  // file servers and Windows compatibility layers read.
  Status SetFileAttributeBits(const Path& path, std::uint32_t attributes) override {
    char value[16];
    const int length = std::snprintf(value, sizeof value, "0x%x", attributes);
    return SetExtendedAttribute(path, "user.DOSATTRIB", std::string_view(value, static_cast<std::size_t>(length)));
  }

  Status MarkFromInternet(const Path& path, std::string_view url) override {
    return SetExtendedAttribute(path, "user.xdg.origin.url", CodeConversion::Default().GbkToUtf8(url));
  }

  // One write per line, under a lock: lines of different threads never mix.
  void LogFailure(std::string_view attempted, const Status& why) override {
    const std::string line = CodeConversion::Default().GbkToUtf8(DiagnosticLine(attempted, why)) + "\n";
    static std::mutex* const mutex = new std::mutex;
    std::lock_guard guard(*mutex);
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      written += static_cast<std::size_t>(n);
    }
  }

  std::uint32_t MillisecondsSinceStart() override {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
  }

  void AtProgramEnd(void (*routine)()) override {
    end_routines::Register(routine);
  }

  // The routines run here, then the process ends without the static destructors of
  // a window system that is still running.
  [[noreturn]] void EndProcess(int code) override {
    end_routines::RunAll();
    std::fflush(nullptr);
    _exit(code);
  }
};

}  // namespace

Runtime& Runtime::Default() {
  // Never destroyed: download threads may still log while the program ends.
  static Runtime* const runtime = new PosixRuntime;
  return *runtime;
}

}  // namespace signmaker::platform
