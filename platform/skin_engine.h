#pragma once
// The skin engine: a shared library that the program writes out and then loads to
// give its windows their look. No operation throws.

#include <cstdint>
#include <span>

#include "platform/path.h"
#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform {

class SkinEngine {
 public:
  virtual ~SkinEngine() = default;

  // Loads the engine library at `libraryPath` and calls its
  // SkinH_AttachEx(skinFile, password), which takes GBK texts: the skin file's path as
  // GBK text when GBK can write it, else a form of it that GBK can write and that leads
  // to the same file (on Windows its short name, on Linux the /proc path of a descriptor
  // of it). The library is loaded
  // only when the file's bytes are exactly `expected`, and the bytes compared are those
  // of the very file that is loaded, so a file planted or swapped in meanwhile is never
  // run. A path that names no regular file (a pipe, a device) is refused without
  // waiting on it. Fails with NotRegularFile for such a path, SystemError when the file
  // cannot be opened or read, Mismatch when its bytes differ from `expected`, NotLoaded
  // when it cannot be loaded or has no SkinH_AttachEx, InvalidArgument when the entry
  // point gives 0 (it could not apply the skin file), NotConvertible when no form of the
  // skin file's path can be written in GBK. A loaded engine stays loaded for the rest of
  // the run. Window thread.
  virtual Status Attach(const Path& libraryPath, std::span<const std::uint8_t> expected, const Path& skinFile,
                        const Text& password) = 0;

  // The operating system's loader.
  static SkinEngine& Default();
};

}  // namespace signmaker::platform
