// The skin engine on Linux: the library is opened once, its bytes are read from that
// open descriptor and compared, and the same descriptor is loaded via /proc/self/fd.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/code_conversion.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/system_error.h"
#include "platform/skin_engine.h"

namespace signmaker::platform {
namespace {

// Whether the regular file behind `fd` holds exactly `expected`.
Status HoldsExactly(int fd, std::span<const std::uint8_t> expected) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return ErrnoStatus(errno);
  if (!S_ISREG(status.st_mode)) return Status::NotRegularFile("not a regular file");
  const Status differs = Status::Mismatch("its bytes are not the program's own engine");
  if (static_cast<std::uint64_t>(status.st_size) != expected.size()) return differs;
  std::uint8_t buffer[65536];
  std::size_t at = 0;
  while (at < expected.size()) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
    if (got < 0) return ErrnoStatus(errno);
    if (got == 0 || static_cast<std::size_t>(got) > expected.size() - at ||
        !std::equal(buffer, buffer + got, expected.begin() + static_cast<std::ptrdiff_t>(at))) {
      return differs;
    }
    at += static_cast<std::size_t>(got);
  }
  // Nothing may follow the expected bytes either.
  if (::pread(fd, buffer, 1, static_cast<off_t>(at)) != 0) return differs;
  return {};
}

class DlSkinEngine final : public SkinEngine {
 public:
  Status Attach(const Path& libraryPath, std::span<const std::uint8_t> expected, const Path& skinFile,
                const Text& password) override {
    // O_NONBLOCK: a pipe planted under the name must not hold the program; only a
    // regular file is taken (HoldsExactly).
    const FileDescriptor file(::open(libraryPath.Native().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid()) return ErrnoStatus(errno);
    if (Status same = HoldsExactly(file.Get(), expected); !same.IsOk()) return same;

    // The loader opens the descriptor's own file, the one whose bytes were compared.
    const std::string viaDescriptor = "/proc/self/fd/" + std::to_string(file.Get());
    void* library = ::dlopen(viaDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* why = ::dlerror();
      return Status::NotLoaded(CodeConversion::Default().Utf8ToGbk(why != nullptr ? why : "dlopen failed"));
    }
    using AttachEntry = int (*)(const char*, const char*);
    const auto entry = reinterpret_cast<AttachEntry>(::dlsym(library, "SkinH_AttachEx"));
    if (entry == nullptr) {
      ::dlclose(library);
      return Status::NotLoaded("the library has no SkinH_AttachEx");
    }
    // The engine takes the skin file's path as GBK text. When GBK cannot write it, the
    // engine is given the /proc path of a descriptor of the file, opened here and kept
    // open for the call, which leads it to the same file without the folder's name.
    Text skinText = skinFile.ToGbk();
    const bool writable = Path::FromGbk(skinText) == skinFile;
    const FileDescriptor held(writable ? -1
                                       : ::open(skinFile.Native().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!writable) {
      if (!held.Valid()) return ErrnoStatus(errno);
      skinText = "/proc/self/fd/" + std::to_string(held.Get());
    }
    // The library stays loaded for the rest of the run: it has worked on the window
    // system's state, and unloading such a library is not safe.
    if (entry(skinText.c_str(), password.c_str()) == 0) {
      return Status::InvalidArgument("the engine could not apply the skin file");
    }
    return {};
  }
};

}  // namespace

SkinEngine& SkinEngine::Default() {
  static DlSkinEngine engine;
  return engine;
}

}  // namespace signmaker::platform
