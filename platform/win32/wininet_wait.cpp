/*
 * Runs a request's blocking work on a thread of its own and waits for it under a time limit and a
 * cancellation. The caller and that thread share only a heap-held block of flags, so the thread
 * may finish after the caller has returned. NotEnded turns a wait that stopped short into a
 * status.
 */
#include "platform/win32/wininet_wait.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/http_rules.h"
#include "platform/win32/system_thread.h"

namespace signmaker::platform::win32 {

Waited RunWithin(std::chrono::milliseconds limit, const std::shared_ptr<HttpCancellation>& cancellation,
                 std::function<void()> work) {
  // Held by shared_ptr in both the thread and the waiter, so whichever finishes last frees it.
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    bool cancelled = false;
  };
  auto done = std::make_shared<Done>();
  const bool started = StartSystemThread([done, work = std::move(work)] {
    work();
    std::lock_guard lock(done->mutex);
    done->ended = true;
    done->changed.notify_all();
  });
  if (!started) return Waited::NoThread;
  // Declared before the lock, so that it goes after the lock is let go.
  const HttpCancellation::Watch watch(cancellation, [done] {
    std::lock_guard lock(done->mutex);
    done->cancelled = true;
    done->changed.notify_all();
  });
  std::unique_lock lock(done->mutex);
  done->changed.wait_for(lock, limit, [&] { return done->ended || done->cancelled; });
  // Ended is checked first, so a thread that finished just as the limit passed or the cancellation
  // came still counts as done.
  if (done->ended) return Waited::Ended;
  return done->cancelled ? Waited::Cancelled : Waited::PastLimit;
}

Status NotEnded(Waited waited, const HttpTimeLimits& bounds) {
  switch (waited) {
    case Waited::Cancelled:
      return http::Cancelled();
    case Waited::NoThread:
      return Status::SystemError("no thread for the request");
    case Waited::Ended:
    case Waited::PastLimit:
      break;
  }
  return http::TimedOut(bounds.whole);
}

}  // namespace signmaker::platform::win32
