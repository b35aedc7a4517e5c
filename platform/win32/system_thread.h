#pragma once
// Threads of the system's own on Windows.

#include <functional>

namespace signmaker::platform::win32 {

// Runs `work` on a new thread of the system's (CreateThread), which nobody waits for;
// false when no thread can be made. Not std::thread: under Wine, one thread in some
// hundred made by the run-time's pthreads for a request ended without running its
// function (its start and end traced, no WinInet call between), and the caller waited
// out the request's whole time limit.
bool StartSystemThread(std::function<void()> work);

}  // namespace signmaker::platform::win32
