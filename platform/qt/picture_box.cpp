#include "platform/qt/picture_box.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

#include <cstdint>
#include <utility>

#include "platform/jpeg/jpeg_reader.h"
#include "platform/picture_format.h"
#include "platform/picture_limits.h"
#include "platform/png/png_reader.h"
#include "platform/rgba_decoder.h"

namespace signmaker::platform::qt {
namespace {

// The picture that `decode` finds in the bytes, as a 32-bit RGBA image.
QImage DecodeRgba(const Bytes& bytes, RgbaDecoder decode) {
  QImage image;
  const bool decoded = decode(bytes, [&image](unsigned width, unsigned height) -> std::uint8_t* {
    image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
    // Rows of 32-bit pixels follow each other without padding.
    if (image.isNull() || image.bytesPerLine() != static_cast<qsizetype>(width) * 4) return nullptr;
    return image.bits();
  });
  return decoded ? image : QImage();
}

QImage DecodeWithQt(const Bytes& bytes, const char* format) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  if (!size.isValid() || !WithinPictureLimits(size.width(), size.height())) return {};
  QImage image = reader.read();
  // The bytes belong to the caller; the image must not point into them.
  image.detach();
  return image;
}

}  // namespace

QImage DecodePicture(const Bytes& bytes) {
  switch (PictureFormatOf(bytes)) {
    case PictureFormat::Png: return DecodeRgba(bytes, png::DecodePngRgba);
    case PictureFormat::Jpeg: return DecodeRgba(bytes, jpeg::DecodeJpegRgba);
    case PictureFormat::Bmp: return DecodeWithQt(bytes, "bmp");
    case PictureFormat::Gif: return DecodeWithQt(bytes, "gif");
    case PictureFormat::None: break;
  }
  return {};
}

QRect FitPicture(QSize picture, QRect area) {
  QSize shown = picture;
  if (shown.width() > area.width() || shown.height() > area.height()) {
    shown.scale(area.size(), Qt::KeepAspectRatio);
  }
  // An odd difference leaves the extra pixel on the right or at the bottom.
  return QRect(QPoint(area.left() + (area.width() - shown.width()) / 2,
                      area.top() + (area.height() - shown.height()) / 2),
               shown);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetBytes(Bytes bytes) {
  bytes_ = std::move(bytes);
  image_ = DecodePicture(bytes_);
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(FitPicture(image_.size(), rect()), image_);
}

}  // namespace signmaker::platform::qt
