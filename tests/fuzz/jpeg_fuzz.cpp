// JPEG decoding of hostile bytes: no crash, no read out of bounds, and a decoded
// picture stays inside the size limits.

#include "platform/qt/jpeg_decoder.h"
#include "tests/fuzz/fuzz_target.h"

using namespace signmaker;
using signmaker::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage image = platform::qt::DecodeJpeg(Bytes(data, data + size));
  if (!image.isNull()) {
    Require(static_cast<unsigned>(image.width()) <= platform::MaxPictureSide &&
                static_cast<unsigned>(image.height()) <= platform::MaxPictureSide &&
                static_cast<unsigned long long>(image.width()) * static_cast<unsigned>(image.height()) <=
                    platform::MaxPicturePixels,
            "a decoded picture is inside the limits");
    Require(image.pixelColor(image.width() - 1, image.height() - 1).alpha() == 255,
            "a decoded picture is opaque");
  }
  return 0;
}
