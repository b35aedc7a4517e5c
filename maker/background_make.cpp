#include "maker/background_make.h"

#include <system_error>
#include <thread>
#include <utility>

#include "platform/cancelling_http_client.h"

namespace signmaker {

std::shared_ptr<BackgroundMake> BackgroundMake::Start(const MakeInputs& inputs, platform::WindowToolkit& toolkit,
                                                      platform::HttpClient& http,
                                                      const platform::CodeConversion& conversion,
                                                      platform::Runtime& log, Done done) {
  std::shared_ptr<BackgroundMake> make(new BackgroundMake(toolkit, std::move(done)));
  try {
    // The thread holds the make, not the window: it may outlive the window, even the
    // program's main routine, while a request waits.
    std::thread([make, inputs, &http, &conversion, &log] {
      platform::CancellingHttpClient cancellable(http, make->cancellation_);
      make->Deliver(MakeSign(inputs.line, inputs.lost, inputs.plainAlphanumerics, inputs.styleIndex, cancellable,
                             conversion, log));
    }).detach();
  } catch (const std::system_error& error) {
    log.LogFailure("make: start a thread", platform::Status::SystemError(error.what()));
    MakeResult failed;
    failed.kind = MakeResult::Kind::Failed;
    failed.status = Text(MakeFailedStatus);
    failed.reason = "无法开始制作：系统资源不足";
    make->Deliver(std::move(failed));
  }
  return make;
}

void BackgroundMake::GiveUp() {
  {
    const std::lock_guard<std::mutex> held(lock_);
    toolkit_ = nullptr;
  }
  done_ = nullptr;
  cancellation_->Cancel();
}

void BackgroundMake::Deliver(MakeResult result) {
  const std::lock_guard<std::mutex> held(lock_);
  if (toolkit_ == nullptr) return;
  // The task holds the make; it finds `done_` empty when the make was given up after
  // this was posted.
  toolkit_->PostToWindowThread([this, self = shared_from_this(), result = std::move(result)]() mutable {
    if (!done_) return;
    const Done done = std::exchange(done_, nullptr);
    done(std::move(result));
  });
}

}  // namespace signmaker
