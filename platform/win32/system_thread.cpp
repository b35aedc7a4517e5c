/*
 * Runs a job on a new system thread that nothing joins: the job is moved to the heap, passed to
 * the thread as its parameter and freed by RunJob once it has run.
 */
#include "platform/win32/system_thread.h"

#include <windows.h>

#include <memory>
#include <new>
#include <utility>

namespace signmaker::platform::win32 {
namespace {

DWORD WINAPI RunJob(void* parameter) {
  // From here unique_ptr owns the job, so it is freed when the job returns.
  const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(parameter));
  (*job)();
  return 0;
}

}  // namespace

bool StartSystemThread(std::function<void()> work) {
  auto* job = new (std::nothrow) std::function<void()>(std::move(work));
  if (job == nullptr) return false;
  const HANDLE thread = ::CreateThread(nullptr, 0, &RunJob, job, 0, nullptr);
  if (thread == nullptr) {
    // The thread was never made, so the job is still the caller's to free.
    delete job;
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

}  // namespace signmaker::platform::win32
