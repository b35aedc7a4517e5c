#pragma once
// The main window: the style list, the picture, the first line, make and save.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "maker/background_make.h"
#include "platform/code_conversion.h"
#include "platform/http.h"
#include "platform/runtime.h"
#include "platform/window_toolkit.h"

namespace signmaker {

// Shown in the status box after a save that wrote its file.
inline constexpr std::string_view SavedStatus = "保存完成！请查看桌面";
// Shown in the status box after a save into a file of the user's choosing.
inline constexpr std::string_view SavedAsStatus = "保存完成";
// Shown in the status box after a save that could not write its file.
inline constexpr std::string_view SaveFailedStatus = "保存失败";
// Told, with the caption "信息：", when there is no picture to save or copy yet.
inline constexpr std::string_view NothingToSaveMessage = "还没有可以保存的图片，请先制作";
inline constexpr std::string_view NothingToCopyMessage = "还没有可以复制的图片，请先制作";
// The status box announces the chosen style as this followed by its caption.
inline constexpr std::string_view AnnouncePrefix = "正在制作";
// The status box while a make waits for the service, after it was given up, and after
// the picture was copied.
inline constexpr std::string_view MakingStatus = "正在制作…";
inline constexpr std::string_view MakeGivenUpStatus = "已取消制作";
inline constexpr std::string_view CopiedStatus = "图片已复制";
// The picture area's context menu, and the title of the save dialog.
inline constexpr std::string_view CopyPictureItem = "复制图片";
inline constexpr std::string_view SaveAsItem = "另存为…";
inline constexpr std::string_view SaveAsTitle = "另存为";

class MainWindow {
 public:
  // Builds the window (not shown yet) and connects its handlers. Window thread. A make
  // uses `http`, `conversion` and `runtime` on a thread of its own, which may outlive
  // the window: they must live until the program ends (the program's own services do).
  MainWindow(platform::WindowToolkit& toolkit, platform::Runtime& runtime, platform::HttpClient& http,
             const platform::CodeConversion& conversion = platform::CodeConversion::Default());
  // Gives up a make in hand.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Runs `handler` once the window has been created, before the user can work with it.
  void OnCreated(std::function<void()> handler);
  // Shows the window; returns at once.
  void Show();

  platform::Window& window() { return *window_; }

  // The window's handlers.
  // Status box: "正在制作" and the caption of the selected row.
  void AnnounceStyle();
  // Empties the edit box `box`.
  void ClearLine(std::string_view box);
  // Writes the last made picture's bytes to the desktop under its style's caption +
  // ".jpg"; tells the user when there is no picture yet or the file cannot be written.
  void SaveSign();
  // Starts a make of the first line in the selected style, off the window thread:
  // until it ends the style list and the make and save buttons take no input, the
  // status box says so and the pointer shows busy. Its result shows when it comes; the
  // user is told why when it brings no picture, and which characters when the line
  // holds some that the sign cannot carry (then nothing is sent and the picture area
  // keeps its picture). Nothing while a make is in hand.
  void MakeSign();
  // Gives up the make in hand: its request is abandoned, its result never shows, and
  // the status box says so.
  void GiveUpMake();
  // Puts the last made picture on the clipboard.
  void CopyPicture();
  // Writes the last made picture into a file that the user chooses in the system's
  // save dialog.
  void SaveAs();

 private:
  // The result of the last make that brought a picture: what save, copy, Save As and
  // drags out of the picture area take.
  struct MadeSign {
    Bytes picture;
    Text caption;  // of the style it was made in
    Text url;      // where it came from
  };

  // Shows what the make in hand brought, once it has ended.
  void MakeEnded(MakeResult result);
  // A make that brought no picture: the picture area empties, the status box and a
  // message box say so.
  void Fail(const Text& reason);
  // While a make is in hand: the controls that would start another or save held, the
  // status box telling so, the pointer busy.
  void HoldForMake(bool held);
  // Writes `sign` to `path`, marked with where it came from; on failure the status box
  // and a message box say why. True when it was written.
  bool WriteSign(const platform::Path& path, const MadeSign& sign);
  // The file name of `sign` as it leaves the program: its caption and the extension of
  // its picture's format.
  static Text FileNameOf(const MadeSign& sign);

  platform::WindowToolkit& toolkit_;
  platform::Runtime& runtime_;
  platform::HttpClient& http_;
  const platform::CodeConversion& conversion_;
  std::unique_ptr<platform::Window> window_;
  std::optional<MadeSign> made_;
  // The make in hand; null when none.
  std::shared_ptr<BackgroundMake> making_;
  Text makingCaption_;  // the caption of its style
  Text statusBefore_;   // the status box's text when it started
};

}  // namespace signmaker
