#include "platform/qt/png_decoder.h"

namespace signmaker::platform::qt {

QImage DecodePng(const Bytes& bytes) {
  QImage image;
  const bool decoded = png::DecodePngRgba(bytes, [&image](unsigned width, unsigned height) -> std::uint8_t* {
    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
    // Rows of 32-bit pixels follow each other without padding.
    if (image.isNull() || image.bytesPerLine() != static_cast<qsizetype>(width) * 4) return nullptr;
    return image.bits();
  });
  return decoded ? image : QImage();
}

}  // namespace signmaker::platform::qt
