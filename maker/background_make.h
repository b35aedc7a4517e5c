#pragma once
// A make on a thread of its own, so that the window keeps painting and answering while
// the service takes its time, and what the make shares with the window that started
// it: the window can give the make up at any time, and the make never reaches a
// window that is gone.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "maker/make_sign.h"
#include "platform/code_conversion.h"
#include "platform/http.h"
#include "platform/runtime.h"
#include "platform/window_toolkit.h"

namespace signmaker {

// What a make takes from the window at the press.
struct MakeInputs {
  Text line;
  std::u32string lost;  // the line's characters that GBK cannot hold (Window::CharactersLost)
  bool plainAlphanumerics = true;
  int styleIndex = -1;
};

class BackgroundMake : public std::enable_shared_from_this<BackgroundMake> {
 public:
  using Done = std::function<void(MakeResult)>;

  // Runs MakeSign of `inputs` through `http` on a thread of its own, then `done` with
  // its result on the window thread (posted through `toolkit`), unless the make was
  // given up by then (GiveUp). `http`, `conversion` and `log` are used on that thread:
  // they must outlive it (the program's own are never destroyed). When no thread can
  // be started, `done` gets a failed make. Window thread.
  static std::shared_ptr<BackgroundMake> Start(const MakeInputs& inputs, platform::WindowToolkit& toolkit,
                                               platform::HttpClient& http, const platform::CodeConversion& conversion,
                                               platform::Runtime& log, Done done);

  // Gives the make up: its request in hand is abandoned at once (its connection closed),
  // none follows, `done` never runs and nothing more reaches the toolkit. Window thread.
  void GiveUp();

  BackgroundMake(const BackgroundMake&) = delete;
  BackgroundMake& operator=(const BackgroundMake&) = delete;

 private:
  BackgroundMake(platform::WindowToolkit& toolkit, Done done) : toolkit_(&toolkit), done_(std::move(done)) {}

  // Posts `result` to the window thread unless the make was given up. Any thread.
  void Deliver(MakeResult result);

  const std::shared_ptr<platform::HttpCancellation> cancellation_ = std::make_shared<platform::HttpCancellation>();
  std::mutex lock_;
  platform::WindowToolkit* toolkit_;  // under lock_; null once given up
  Done done_;                         // window thread alone
};

}  // namespace signmaker
