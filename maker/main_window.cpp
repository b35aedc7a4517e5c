#include "maker/main_window.h"

#include <utility>

#include "maker/make_sign.h"
#include "platform/paths.h"
#include "resources/main_window_def.h"
#include "web/failure_texts.h"

namespace signmaker {

namespace names = MainWindowControls;
using platform::MouseButton;

MainWindow::MainWindow(platform::WindowToolkit& toolkit, platform::Runtime& runtime,
                       platform::HttpClient& http, const platform::CodeConversion& conversion)
    : toolkit_(toolkit),
      runtime_(runtime),
      http_(http),
      conversion_(conversion),
      window_(toolkit.OpenWindow(MainWindowDef())) {
  window_->OnRowFocused(names::StyleList, [this] { AnnounceStyle(); });
  window_->OnMousePressed(names::FirstLine, MouseButton::Left, [this] { ClearLine(names::FirstLine); });
  window_->OnMousePressed(names::SecondLine, MouseButton::Right, [this] { ClearLine(names::SecondLine); });
  window_->OnMousePressed(names::ThirdLine, MouseButton::Left, [this] { ClearLine(names::ThirdLine); });
  window_->OnClicked(names::MakeButton, [this] { MakeSign(); });
  window_->OnClicked(names::SaveButton, [this] { SaveSign(); });
}

void MainWindow::OnCreated(std::function<void()> handler) { window_->OnCreated(std::move(handler)); }

void MainWindow::Show() { window_->Show(); }

void MainWindow::AnnounceStyle() {
  const int row = window_->Selection(names::StyleList);
  window_->SetText(names::Status, Text(AnnouncePrefix) + window_->Cell(names::StyleList, row, 0));
}

void MainWindow::ClearLine(std::string_view box) { window_->SetText(box, {}); }

void MainWindow::SaveSign() {
  const Bytes picture = window_->Picture(names::Picture);
  if (picture.empty()) {
    toolkit_.ShowMessageBox(Text(NothingToSaveMessage), Text(InformationCaption));
    return;
  }
  const int row = window_->Selection(names::StyleList);
  platform::Path folder;
  // Without a desktop folder the name alone puts the file into the current directory.
  if (platform::Status found = runtime_.DesktopFolder(&folder); !found.IsOk()) {
    runtime_.LogFailure("save: find the desktop folder", found);
  }
  const platform::Path path = platform::Join(folder, window_->Cell(names::StyleList, row, 0) + ".jpg");
  if (platform::Status written = runtime_.WriteFile(path, picture); !written.IsOk()) {
    runtime_.LogFailure("save " + path.ToGbk(), written);
    window_->SetText(names::Status, Text(SaveFailedStatus));
    toolkit_.ShowMessageBox("无法保存到 " + path.ToGbk() + "：" + FailurePhrase(written), Text(InformationCaption));
    return;
  }
  // The picture came from the internet; the system is to warn before it is opened.
  if (platform::Status marked = runtime_.MarkFromInternet(path, pictureUrl_); !marked.IsOk()) {
    runtime_.LogFailure("save: mark " + path.ToGbk() + " as from " + pictureUrl_, marked);
  }
  window_->SetText(names::Status, Text(SavedStatus));
}

void MainWindow::MakeSign() {
  MakeResult result = signmaker::MakeSign(window_->GetText(names::FirstLine), window_->CharactersLost(names::FirstLine),
                                          window_->IsChecked(names::Option), window_->Selection(names::StyleList),
                                          http_, conversion_, runtime_);
  switch (result.kind) {
    case MakeResult::Kind::NoRequest:
      return;
    case MakeResult::Kind::EmptyLine:
      toolkit_.ShowMessageBox(Text(EmptyLineMessage), Text(InformationCaption));
      return;
    case MakeResult::Kind::Refused:
      toolkit_.ShowMessageBox(result.reason, Text(InformationCaption));
      return;
    case MakeResult::Kind::Made:
      if (platform::Status shown = window_->SetPicture(names::Picture, std::move(result.picture)); !shown.IsOk()) {
        runtime_.LogFailure("make: show the picture from " + result.pictureUrl + " (status " +
                                std::to_string(result.pictureStatus) + ")",
                            shown);
        // Bytes that are no picture are not kept, so that no save writes them as one.
        Fail("下载的内容不是图片" + ReplyStatusNote(result.pictureStatus));
        return;
      }
      pictureUrl_ = std::move(result.pictureUrl);
      window_->SetText(names::Status, result.status);
      return;
    case MakeResult::Kind::Failed:
      Fail(result.reason);
      return;
  }
}

void MainWindow::Fail(const Text& reason) {
  [[maybe_unused]] const platform::Status emptied = window_->SetPicture(names::Picture, {});
  pictureUrl_.clear();
  window_->SetText(names::Status, Text(MakeFailedStatus));
  toolkit_.ShowMessageBox(reason, Text(InformationCaption));
}

}  // namespace signmaker
