/*
 * Checks that a view of `length` bytes at `offset` fits inside a mapping of `mappingSize` bytes
 * before one is made.
 */
#include <string>

#include "platform/kernel.h"

namespace signmaker::platform {

Status CheckViewRange(std::int64_t offset, std::size_t length, std::int64_t mappingSize) {
  if (offset < 0 || offset % ViewGranularity != 0 || length == 0) {
    return Status::InvalidArgument("no view at " + std::to_string(offset) + " of " + std::to_string(length) + " bytes");
  }
  // Testing offset first keeps the subtraction non-negative, so the unsigned cast cannot wrap;
  // e.g. a 100-byte mapping at offset 0 takes lengths up to 100.
  if (offset > mappingSize || static_cast<std::uint64_t>(mappingSize - offset) < length) {
    return Status::InvalidArgument("a view of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
                                   " passes the end of the file at " + std::to_string(mappingSize));
  }
  return {};
}

}  // namespace signmaker::platform
