#include "update/update_window.h"

#include <array>
#include <string>
#include <utility>

#include "platform/paths.h"
#include "resources/update_window_def.h"
#include "update/update_texts.h"

namespace signmaker {
namespace {

namespace names = UpdateWindowControls;
namespace columns = UpdateListColumns;

// How the download shown in a row has ended, as its final report says.
enum class RowEnd { None, Finished, Failed };

// One report, turned into the texts of its row on the reporting thread. A failure
// report carries no sizes: the row keeps those it showed.
struct RowTexts {
  std::int32_t row = 0;
  RowEnd end = RowEnd::None;
  std::int32_t percent = 0;
  Text done, size;
};

// What the window last showed of the download of one row: the window's own record of
// it, which the completion check reads instead of the list's cells.
struct RowShown {
  std::int32_t percent = 0;
  RowEnd end = RowEnd::None;
};

}  // namespace

struct UpdateWindow::State {
  State(platform::WindowToolkit& toolkit, platform::Runtime& runtime, PackageDownloader& downloader,
        UpdateCounters& counters)
      : toolkit(toolkit), runtime(runtime), downloader(downloader), counters(counters),
        window(toolkit.OpenWindow(UpdateWindowDef())) {}

  platform::WindowToolkit& toolkit;
  platform::Runtime& runtime;
  PackageDownloader& downloader;
  UpdateCounters& counters;
  std::unique_ptr<platform::Window> window;
  Text url;  // of the last download started; window thread only
  bool open = false;  // between the start and the end of RunModal; window thread only
  // What each row shows of its download; window thread only.
  std::array<RowShown, LastShownTask> rows{};
};

namespace {

// Tells the user why the download with task number `task` failed. Window thread.
void TellFailure(UpdateWindow::State& state, std::int32_t task) {
  state.toolkit.ShowMessageBox(UpdateFailureText(state.downloader.Failure(task), state.url),
                               Text(UpdateFailureCaption));
}

// Writes one report into its own row; a failure is told as well. Window thread.
void ShowRow(UpdateWindow::State& state, const RowTexts& texts) {
  state.counters.shownRow = texts.row;
  platform::Window& window = *state.window;
  RowShown& shown = state.rows[static_cast<std::size_t>(texts.row)];
  shown.end = texts.end;
  if (texts.end == RowEnd::Failed) {
    window.SetCell(names::List, texts.row, columns::State, Text(FailedState));
    TellFailure(state, texts.row + 1);
    return;
  }
  window.SetCell(names::List, texts.row, columns::Done, texts.done);
  window.SetCell(names::List, texts.row, columns::Size, texts.size);
  shown.percent = texts.percent;
  window.SetCell(names::List, texts.row, columns::Progress, std::to_string(texts.percent) + "%");
  window.SetCell(names::List, texts.row, columns::State, Text(RunningState));
}

// The download's progress callback. Runs on download threads, possibly while the task's
// lock is held: it only formats the texts and queues them for the window thread, in
// report order, and never waits. A window closed or gone by then is left alone.
ProgressCallback ShowProgress(platform::WindowToolkit& toolkit, std::weak_ptr<UpdateWindow::State> state) {
  return [&toolkit, state = std::move(state)](std::int32_t task, std::int32_t event, std::int32_t total,
                                             std::int32_t done) {
    if (task < 1 || task > LastShownTask) return;
    const RowEnd end = event == EventFailed ? RowEnd::Failed : event == EventFinished ? RowEnd::Finished : RowEnd::None;
    RowTexts texts{task - 1, end, PercentDone(done, total), SizeText(done), SizeText(total)};
    toolkit.PostToWindowThread([state, texts = std::move(texts)] {
      if (const auto live = state.lock(); live && live->open) ShowRow(*live, texts);
    });
  };
}

void StartUpdateDownload(const std::shared_ptr<UpdateWindow::State>& state) {
  platform::Window& window = *state->window;
  window.RemoveAllRows(names::List);
  state->rows.fill(RowShown{});
  const Text url = window.GetText(names::Url);
  if (url.empty()) return;
  const Text name = LastUrlSegment(url);
  state->url = url;
  platform::Path folder;
  if (platform::Status found = state->runtime.DesktopFolder(&folder); !found.IsOk()) {
    state->runtime.LogFailure("update: find the desktop folder", found);
  }
  const TaskHandle started = state->downloader.Download(url, platform::Join(folder, name), PackageThreadCount,
                                                        ShowProgress(state->toolkit, state), 1);
  const std::int32_t id = ++state->counters.downloadCount;
  const int row = window.AppendRow(names::List);
  window.SetCell(names::List, row, columns::Id, std::to_string(id));
  window.SetCell(names::List, row, columns::FileName, name);
  // A start that failed gets no report: the row says so, and the user is told why once
  // the window shows.
  if (started == -1 || started == 0) {
    window.SetCell(names::List, row, columns::State, Text(FailedState));
    state->toolkit.PostToWindowThread([weak = std::weak_ptr<UpdateWindow::State>(state), id] {
      if (const auto live = weak.lock(); live && live->open) TellFailure(*live, id);
    });
  }
}

// When row `shownRow` shows 100 % and its download has finished (its package has its
// name), marks that row done. Window thread.
void CheckCompletion(UpdateWindow::State& state) {
  const std::int32_t row = state.counters.shownRow;
  if (row < 0 || row >= LastShownTask) return;
  const RowShown& shown = state.rows[static_cast<std::size_t>(row)];
  if (shown.end == RowEnd::Finished && shown.percent == 100) {
    state.window->SetCell(names::List, row, columns::State, Text(DoneState));
  }
}

}  // namespace

UpdateWindow::UpdateWindow(platform::WindowToolkit& toolkit, platform::Runtime& runtime,
                           PackageDownloader& downloader, UpdateCounters& counters)
    : state_(std::make_shared<State>(toolkit, runtime, downloader, counters)) {
  // The handlers live in the window, which the state owns: a plain pointer suffices for
  // the state itself, and a weak one is handed to the downloads.
  State* state = state_.get();
  const std::weak_ptr<State> weak = state_;
  platform::Window& window = *state_->window;
  window.OnCreated([weak] {
    if (const auto live = weak.lock()) StartUpdateDownload(live);
  });
  window.OnClicked(names::Start, [weak] {
    if (const auto live = weak.lock()) StartUpdateDownload(live);
  });
  window.OnClicked(names::PauseAll, [state] { state->downloader.PauseAll(); });
  window.OnClicked(names::ResumeAll, [state] { state->downloader.ResumeAll(); });
  window.OnClicked(names::StopAll, [state] { state->downloader.StopAll(); });
  window.OnClicked(names::ManualDownload, [state] { state->toolkit.OpenUrl(Text(PackageUrl)); });
  window.OnTimer(names::Timer, [state] { signmaker::CheckCompletion(*state); });
}

UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::RunModal() {
  state_->open = true;
  state_->window->RunModal();
  state_->open = false;
}

void UpdateWindow::CheckCompletion() { signmaker::CheckCompletion(*state_); }

platform::Window& UpdateWindow::Window() { return *state_->window; }

}  // namespace signmaker
