#include "platform/qt/drag_out.h"

#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/paths.h"
#include "platform/qt/picture_box.h"
#include "platform/runtime.h"

namespace signmaker::platform::qt {
namespace {

// The side of the picture that goes with the pointer while a picture file is dragged.
constexpr int DragPictureSide = 96;

}  // namespace

void DragOut(QWidget* source, const DraggedFile& file) {
  if (!IsPlainFileName(Path::FromGbk(file.name))) return;
  // Readable by the user alone; removed with its files when the program ends.
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/signmaker-drag-XXXXXX"));
  Runtime& runtime = Runtime::Default();
  if (!folder.isValid()) {
    runtime.LogFailure("drag: make a folder in " + Path(QDir::tempPath().toStdString()).ToGbk(),
                       Status::SystemError(Path(folder.errorString().toStdString()).ToGbk()));
    return;
  }
  const Path path = Join(Path(folder.path().toStdString()), file.name);
  if (const Status written = runtime.WriteFile(path, file.bytes); !written.IsOk()) {
    runtime.LogFailure("drag: write " + path.ToGbk(), written);
    return;
  }
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(path.Native()))});
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  if (const QImage picture = DecodePicture(file.bytes); !picture.isNull()) {
    drag->setPixmap(QPixmap::fromImage(
        picture.scaled(DragPictureSide, DragPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  drag->exec(Qt::CopyAction);
}

}  // namespace signmaker::platform::qt
