#pragma once
// One WinInet request: its handles, owned, and the rule by which the thread that makes
// its blocking calls and the caller who waits for it share them.
//
// The caller waits only until the request's time limit, then gives up and goes on.
// Closing a handle while a call is in progress on it is not safe, so the caller never
// closes anything: it marks the request given up, and the thread makes no further call
// once the one in progress has returned (by WinInet's own time-outs). The handles are
// closed, request, connection, root, when the last of the two lets go of the request,
// after every call on them has returned, so no call is ever made with a closed handle
// (whose value WinInet may already have given to another request).

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/status.h"
#include "platform/win32/internet_handle.h"
#include "platform/win32/wininet_api.h"

namespace signmaker::platform::win32 {

class InternetRequest {
 public:
  InternetRequest() = default;
  InternetRequest(const InternetRequest&) = delete;
  InternetRequest& operator=(const InternetRequest&) = delete;
  // Closes request, connection, root.
  ~InternetRequest() {
    request.Reset();
    connection.Reset();
    root.Reset();
  }

  // Runs `call`, a blocking call on the handles, unless the caller has given up. False
  // when the caller had given up before the call, or did while it ran: its result is
  // then not to be used, and no further call is to be made. Calling thread only.
  template <typename Call>
  bool Guarded(Call&& call) {
    if (GivenUp()) return false;
    std::forward<Call>(call)();
    return !GivenUp();
  }

  // The caller gives up on the request; any thread.
  void GiveUp() {
    std::lock_guard guard(mutex_);
    givenUp_ = true;
  }
  bool GivenUp() const {
    std::lock_guard guard(mutex_);
    return givenUp_;
  }

  // Used by the calling thread alone; closed by the destructor.
  InternetHandle root, connection, request;

 private:
  mutable std::mutex mutex_;
  bool givenUp_ = false;
};

// Runs `work` on a new thread of the system's (CreateThread), which nobody waits for;
// false when no thread can be made. Not std::thread: under Wine, one thread in some
// hundred made by the run-time's pthreads for a request ended without running its
// function (its start and end traced, no WinInet call between), and the caller waited
// out the request's whole time limit.
bool StartThread(std::function<void()> work);

// Runs `work` on a thread of its own and waits until it has ended or `limit` has
// passed; true when it ended in time. Whatever `work` uses it must own (shared state),
// since it may go on after the caller has stopped waiting. False at once when no
// thread can be made.
bool RunWithin(std::chrono::milliseconds limit, std::function<void()> work);

// The status of a WinInet call that failed with `error` on a request to `authority`
// ("host:port"): CannotConnect, TimedOut (after `limit`), RedirectRefused, BadReply or
// CutShort (`replyArrived`: the reply's headers had come), with WinInet's own text.
Status InternetFailure(DWORD error, std::string_view authority, std::chrono::milliseconds limit, bool replyArrived);

// WinInet is missing from the system folder or lacks an entry point.
Status WinInetMissing();

}  // namespace signmaker::platform::win32
