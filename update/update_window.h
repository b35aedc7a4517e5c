#pragma once
// The update window: downloads the update package to the desktop and shows how it goes.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/runtime.h"
#include "platform/window_toolkit.h"
#include "update/package_downloader.h"

namespace signmaker {

// The update window's two program-wide values, 0 at start and never reset. Both are
// read and written on the window thread only: reports reach them through it.
struct UpdateCounters {
  // The list row that progress reports write into last and that the completion check marks.
  std::int32_t shownRow = 0;
  // Downloads this window has started; a row's ID is the count after its start.
  std::int32_t downloadCount = 0;
};

// Reports of task numbers above this have no row and are not shown.
inline constexpr std::int32_t LastShownTask = 3;
// The state column of a download: running, done (its package is on the desktop under
// its name), failed (a message box tells the user why, and the diagnostic log has it).
inline constexpr std::string_view RunningState = "升级中";
inline constexpr std::string_view DoneState = "更新完毕";
inline constexpr std::string_view FailedState = "更新失败";
// The caption of the message that tells why a download failed.
inline constexpr std::string_view UpdateFailureCaption = "信息：";
// Connections per package download.
inline constexpr std::int32_t PackageThreadCount = 10;

class UpdateWindow {
 public:
  // Builds the window. The toolkit, the runtime and the counters must outlive every
  // download the window starts (the program's own do); the window itself may go first.
  UpdateWindow(platform::WindowToolkit& toolkit, platform::Runtime& runtime,
               PackageDownloader& downloader, UpdateCounters& counters);
  ~UpdateWindow();
  UpdateWindow(const UpdateWindow&) = delete;
  UpdateWindow& operator=(const UpdateWindow&) = delete;

  // Shows the window as a modal dialog without a parent; being created, it starts the
  // package download. A download that cannot start, or fails, is told in a message box
  // with the reason (the downloader's Failure). Returns when the user has closed it.
  // Reports that arrive after that are dropped. Window thread.
  void RunModal();

  // The timer's handler: when row `shownRow` shows 100 % and that row's download has
  // finished, the row's state becomes "更新完毕". The window decides from its own record
  // of what it showed, not from the list's cells. Window thread.
  void CheckCompletion();

  // The window, for looking at its controls.
  platform::Window& Window();

  // The window with what it works with; the queued reports hold it weakly. Opaque.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace signmaker
