#pragma once
// The POSIX instance of the one handle owner (platform/unique_handle.h): a file
// descriptor, closed when its owner goes.

#include <unistd.h>

#include "platform/unique_handle.h"

namespace signmaker::platform {

struct FileDescriptorTraits {
  using Handle = int;
  static int None() { return -1; }
  static bool IsNone(int fd) { return fd < 0; }
  static bool Close(int fd) { return ::close(fd) == 0; }
};
using FileDescriptor = UniqueHandle<FileDescriptorTraits>;

}  // namespace signmaker::platform
