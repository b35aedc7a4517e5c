/*
 * Wires the window's controls, shortcuts, context menu and drag-out to handlers that make a sign
 * in the background and save, copy or drag the last made picture. made_ holds the last picture the
 * picture area accepted. making_ is non-null only while a make is in hand; handlers check it to
 * refuse a second make or a save, and to leave the status box to the make. MakeSign holds the
 * controls, records the caption and the current status, then starts BackgroundMake. Its completion
 * callback clears making_, releases the controls and hands the result to MakeEnded, which shows it
 * or reports it through Fail.
 */
#include "maker/main_window.h"

#include <utility>

#include "maker/make_sign.h"
#include "platform/paths.h"
#include "platform/picture_format.h"
#include "resources/main_window_def.h"
#include "web/failure_texts.h"

namespace signmaker {

namespace names = MainWindowControls;
using platform::MouseButton;
using platform::Shortcut;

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
  window_->OnShortcut(Shortcut::CtrlReturn, [this] { MakeSign(); });
  window_->OnShortcut(Shortcut::CtrlS, [this] { SaveSign(); });
  window_->OnShortcut(Shortcut::CtrlC, [this] { CopyPicture(); });
  window_->OnShortcut(Shortcut::Escape, [this] { GiveUpMake(); });
  window_->SetContextMenu(names::Picture, {{Text(CopyPictureItem), [this] { CopyPicture(); }},
                                           {Text(SaveAsItem), [this] { SaveAs(); }}});
  // A drag carries the last made picture under FileNameOf's name; with none made, an empty
  // DraggedFile is returned.
  window_->OnDragOut(names::Picture, [this] {
    return made_ ? platform::DraggedFile{FileNameOf(*made_), made_->picture} : platform::DraggedFile{};
  });
}

MainWindow::~MainWindow() {
  // Closing the window gives the make up; its thread may go on waiting a little longer
  // for its request to end, but nothing of it reaches the window.
  if (making_) making_->GiveUp();
}

void MainWindow::OnCreated(std::function<void()> handler) { window_->OnCreated(std::move(handler)); }

void MainWindow::Show() { window_->Show(); }

void MainWindow::AnnounceStyle() {
  const int row = window_->Selection(names::StyleList);
  window_->SetText(names::Status, Text(AnnouncePrefix) + window_->Cell(names::StyleList, row, 0));
}

void MainWindow::ClearLine(std::string_view box) { window_->SetText(box, {}); }

void MainWindow::SaveSign() {
  // Saving is ignored while a make is in hand; HoldForMake also disables the save button then.
  if (making_) return;
  if (!made_) {
    toolkit_.ShowMessageBox(Text(NothingToSaveMessage), Text(InformationCaption));
    return;
  }
  platform::Path folder;
  // Without a desktop folder the name alone puts the file into the current directory.
  if (platform::Status found = runtime_.DesktopFolder(&folder); !found.IsOk()) {
    runtime_.LogFailure("save: find the desktop folder", found);
  }
  // The name is the caption plus ".jpg" whatever the picture's format; Save As and drags name the
  // file through FileNameOf instead.
  if (WriteSign(platform::Join(folder, made_->caption + ".jpg"), *made_)) {
    window_->SetText(names::Status, Text(SavedStatus));
  }
}

void MainWindow::SaveAs() {
  if (!made_) {
    toolkit_.ShowMessageBox(Text(NothingToSaveMessage), Text(InformationCaption));
    return;
  }
  // The picture of now: a make may end while the dialog is open.
  const MadeSign sign = *made_;
  platform::Path folder;
  if (platform::Status found = runtime_.DesktopFolder(&folder); !found.IsOk()) {
    runtime_.LogFailure("save as: find the desktop folder", found);
  }
  platform::Path chosen;
  // A dismissed dialog returns false and nothing is written; the suggested name comes from
  // FileNameOf, so caption "X" with PNG bytes gives "X.png".
  if (!window_->ChooseSaveFile(Text(SaveAsTitle), folder, FileNameOf(sign), &chosen)) return;
  // If a make started while the dialog was open, the status box keeps showing that make.
  if (WriteSign(chosen, sign) && !making_) window_->SetText(names::Status, Text(SavedAsStatus));
}

void MainWindow::CopyPicture() {
  if (!made_) {
    toolkit_.ShowMessageBox(Text(NothingToCopyMessage), Text(InformationCaption));
    return;
  }
  if (platform::Status copied = toolkit_.CopyPicture(made_->picture); !copied.IsOk()) {
    runtime_.LogFailure("copy the picture from " + made_->url, copied);
    toolkit_.ShowMessageBox("无法复制图片：" + FailurePhrase(copied), Text(InformationCaption));
    return;
  }
  // While a make is in hand the status box tells of that.
  if (!making_) window_->SetText(names::Status, Text(CopiedStatus));
}

bool MainWindow::WriteSign(const platform::Path& path, const MadeSign& sign) {
  if (platform::Status written = runtime_.WriteFile(path, sign.picture); !written.IsOk()) {
    runtime_.LogFailure("save " + path.ToGbk(), written);
    // The status text is left to a running make, but the message box is shown in every case.
    if (!making_) window_->SetText(names::Status, Text(SaveFailedStatus));
    toolkit_.ShowMessageBox("无法保存到 " + path.ToGbk() + "：" + FailurePhrase(written), Text(InformationCaption));
    return false;
  }
  // The picture came from the internet; the system is to warn before it is opened.
  if (platform::Status marked = runtime_.MarkFromInternet(path, sign.url); !marked.IsOk()) {
    runtime_.LogFailure("save: mark " + path.ToGbk() + " as from " + sign.url, marked);
  }
  // A failed marking is only logged; the file is already written, so the result stays true.
  return true;
}

Text MainWindow::FileNameOf(const MadeSign& sign) {
  switch (platform::PictureFormatOf(sign.picture)) {
    case platform::PictureFormat::Png: return sign.caption + ".png";
    case platform::PictureFormat::Bmp: return sign.caption + ".bmp";
    case platform::PictureFormat::Gif: return sign.caption + ".gif";
    // JPEG bytes and bytes of no recognised format both fall through to ".jpg".
    case platform::PictureFormat::Jpeg:
    case platform::PictureFormat::None: break;
  }
  return sign.caption + ".jpg";
}

void MainWindow::MakeSign() {
  // One make at a time.
  if (making_) return;
  // The row may be -1 when none is selected; the make then ends as NoRequest and the old status
  // returns.
  const int style = window_->Selection(names::StyleList);
  // Both are captured before HoldForMake overwrites the status box. The caption names the saved
  // file, and the status is restored when nothing is sent.
  makingCaption_ = window_->Cell(names::StyleList, style, 0);
  statusBefore_ = window_->GetText(names::Status);
  HoldForMake(true);
  making_ = BackgroundMake::Start(
      MakeInputs{window_->GetText(names::FirstLine), window_->CharactersLost(names::FirstLine),
                 window_->IsChecked(names::Option), style},
      toolkit_, http_, conversion_, runtime_, [this](MakeResult result) {
        // making_ is cleared before the result is handled, so a message box opened by MakeEnded no
        // longer blocks saving, copying status or a new make.
        making_.reset();
        HoldForMake(false);
        MakeEnded(std::move(result));
      });
}

void MainWindow::GiveUpMake() {
  if (!making_) return;
  // The window treats the make as over at once and releases the controls without waiting for its
  // thread.
  making_->GiveUp();
  making_.reset();
  HoldForMake(false);
  window_->SetText(names::Status, Text(MakeGivenUpStatus));
}

void MainWindow::HoldForMake(bool held) {
  // Only the controls that would start a make or a save are disabled; the edit boxes, the picture
  // area and Ctrl+C stay usable.
  for (const std::string_view control : {names::StyleList, names::MakeButton, names::SaveButton}) {
    window_->SetEnabled(control, !held);
  }
  window_->SetBusy(held);
  // On release the status text is left for the caller to set: MakeEnded or GiveUpMake.
  if (held) window_->SetText(names::Status, Text(MakingStatus));
}

void MainWindow::MakeEnded(MakeResult result) {
  switch (result.kind) {
    // Nothing was sent in these three cases, so the status from before the make comes back.
    case MakeResult::Kind::NoRequest:
      window_->SetText(names::Status, statusBefore_);
      return;
    case MakeResult::Kind::EmptyLine:
      window_->SetText(names::Status, statusBefore_);
      toolkit_.ShowMessageBox(Text(EmptyLineMessage), Text(InformationCaption));
      return;
    case MakeResult::Kind::Refused:
      window_->SetText(names::Status, statusBefore_);
      toolkit_.ShowMessageBox(result.reason, Text(InformationCaption));
      return;
    case MakeResult::Kind::Made:
      // The bytes are kept in made_ only after the picture area accepted them as a picture.
      if (platform::Status shown = window_->SetPicture(names::Picture, result.picture); !shown.IsOk()) {
        runtime_.LogFailure("make: show the picture from " + result.pictureUrl + " (status " +
                                std::to_string(result.pictureStatus) + ")",
                            shown);
        // Bytes that are no picture are not kept, so that no save writes them as one.
        Fail("下载的内容不是图片" + ReplyStatusNote(result.pictureStatus));
        return;
      }
      // makingCaption_ is the caption that was read when this make started.
      made_ = MadeSign{std::move(result.picture), makingCaption_, std::move(result.pictureUrl)};
      window_->SetText(names::Status, result.status);
      return;
    case MakeResult::Kind::Failed:
      Fail(result.reason);
      return;
  }
}

void MainWindow::Fail(const Text& reason) {
  // The result is ignored: the picture and made_ are dropped either way.
  [[maybe_unused]] const platform::Status emptied = window_->SetPicture(names::Picture, {});
  // Clearing made_ stops save, copy and drags from offering a picture that no longer shows.
  made_.reset();
  window_->SetText(names::Status, Text(MakeFailedStatus));
  toolkit_.ShowMessageBox(reason, Text(InformationCaption));
}

}  // namespace signmaker
