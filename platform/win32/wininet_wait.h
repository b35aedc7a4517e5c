#pragma once
// The wait of a WinInet request's caller: the request's calls run on a thread of their
// own, which the caller waits for only until the request's limit or its cancellation,
// and then leaves to give the request up (internet_request.h).

#include <chrono>
#include <functional>
#include <memory>

#include "platform/http.h"
#include "platform/status.h"

namespace signmaker::platform::win32 {

// How a wait of RunWithin ended.
enum class Waited { Ended, PastLimit, Cancelled, NoThread };

// Runs `work` on a thread of its own and waits until it has ended, `limit` has passed
// or `cancellation` (may be null) is cancelled; NoThread at once when no thread can be
// made. Whatever `work` uses it must own (shared state), since it may go on after the
// caller has stopped waiting.
Waited RunWithin(std::chrono::milliseconds limit, const std::shared_ptr<HttpCancellation>& cancellation,
                 std::function<void()> work);

// The status of a request whose wait for its thread ended as `waited` short of the
// thread's end: the request has been given up.
Status NotEnded(Waited waited, const HttpTimeLimits& bounds);

}  // namespace signmaker::platform::win32
