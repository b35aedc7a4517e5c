#include "platform/qt/qt_window_toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDirIterator>
#include <QIcon>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <utility>

#include "platform/picture_format.h"
#include "platform/png/png_writer.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"

namespace signmaker::platform::qt {
namespace {

constexpr int DefaultFontPixels = 12;

// The MIME type of a picture format; empty for none.
QString MimeTypeOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png: return QStringLiteral("image/png");
    case PictureFormat::Jpeg: return QStringLiteral("image/jpeg");
    case PictureFormat::Bmp: return QStringLiteral("image/bmp");
    case PictureFormat::Gif: return QStringLiteral("image/gif");
    case PictureFormat::None: break;
  }
  return {};
}

QByteArray ToByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void StartApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "signmaker";
  static char* argv[] = {name, nullptr};
  // Lives as long as the process: windows may outlive main's locals.
  new QApplication(argc, argv);
}

}  // namespace

QtWindowToolkit::QtWindowToolkit() {
  StartApplication();
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(DefaultFontPixels);
  QApplication::setFont(font);
  // The program's icon in each size it carries; the desktop entry of the same name
  // tells the desktop which program the windows belong to.
  QIcon icon;
  for (QDirIterator sizes(QStringLiteral(":/icons")); sizes.hasNext();) icon.addFile(sizes.next());
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("signmaker"));
}

std::unique_ptr<Window> QtWindowToolkit::OpenWindow(const WindowDef& definition) {
  return std::make_unique<QtWindow>(definition);
}

void QtWindowToolkit::ShowMessageBox(const Text& text, const Text& caption) {
  QMessageBox box;
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

int QtWindowToolkit::RunMessageLoop() {
  bool anyShown = false;
  for (const QWidget* window : QApplication::topLevelWidgets()) anyShown |= window->isVisible();
  if (anyShown) QApplication::exec();
  return 0;
}

void QtWindowToolkit::PostToWindowThread(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void QtWindowToolkit::OpenUrl(const Text& url) {
  QDesktopServices::openUrl(QUrl(ToQString(url)));
}

Status QtWindowToolkit::CopyPicture(const Bytes& picture) {
  const QImage image = DecodePicture(picture).convertToFormat(QImage::Format_RGBA8888);
  if (image.isNull()) return Status::NotPicture("the bytes show as no picture");
  const Bytes png = png::EncodePngRgba(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()),
                                       image.constBits());
  if (png.empty()) return Status::SystemError("the picture could not be written as PNG");
  // What programs paste: PNG, the picture that Qt programs take (and that the system's
  // clipboard offers in its other picture types), and the bytes as they came.
  auto* data = new QMimeData;
  data->setImageData(image);
  data->setData(QStringLiteral("image/png"), ToByteArray(png));
  const PictureFormat format = PictureFormatOf(picture);
  if (format != PictureFormat::Png) data->setData(MimeTypeOf(format), ToByteArray(picture));
  QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  return {};
}

}  // namespace signmaker::platform::qt

namespace signmaker::platform {

WindowToolkit& WindowToolkit::Default() {
  static qt::QtWindowToolkit toolkit;
  return toolkit;
}

}  // namespace signmaker::platform
