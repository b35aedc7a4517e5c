#pragma once
// The iconv instance of the one handle owner (platform/unique_handle.h): a conversion
// descriptor, closed when its owner goes.

#include <iconv.h>

#include "platform/unique_handle.h"

namespace signmaker::platform {

struct IconvDescriptorTraits {
  using Handle = iconv_t;
  // iconv_open's answer when it opened nothing.
  static iconv_t None() { return reinterpret_cast<iconv_t>(-1); }
  static bool IsNone(iconv_t descriptor) { return descriptor == None(); }
  static bool Close(iconv_t descriptor) { return iconv_close(descriptor) == 0; }
};
using IconvDescriptor = UniqueHandle<IconvDescriptorTraits>;

}  // namespace signmaker::platform
