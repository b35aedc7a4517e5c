#include "platform/win32/wininet_request.h"

#include <condition_variable>
#include <string>
#include <memory>
#include <new>

#include "platform/http_rules.h"
#include "platform/win32/wide_text.h"

namespace signmaker::platform::win32 {

namespace {

DWORD WINAPI RunJob(void* parameter) {
  const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(parameter));
  (*job)();
  return 0;
}

}  // namespace

bool StartThread(std::function<void()> work) {
  auto* job = new (std::nothrow) std::function<void()>(std::move(work));
  if (job == nullptr) return false;
  const HANDLE thread = ::CreateThread(nullptr, 0, &RunJob, job, 0, nullptr);
  if (thread == nullptr) {
    delete job;
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

bool RunWithin(std::chrono::milliseconds limit, std::function<void()> work) {
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
  };
  auto done = std::make_shared<Done>();
  const bool started = StartThread([done, work = std::move(work)] {
    work();
    std::lock_guard lock(done->mutex);
    done->ended = true;
    done->changed.notify_all();
  });
  if (!started) return false;
  std::unique_lock lock(done->mutex);
  return done->changed.wait_for(lock, limit, [&] { return done->ended; });
}

namespace {

// WinInet's own text for `error`, without its line break; empty when it has none.
Text ErrorText(DWORD error) {
  const WinInetApi* api = WinInet();
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      api != nullptr ? api->module : nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return {};
  std::wstring_view view(text, length);
  while (!view.empty() && (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' ')) {
    view.remove_suffix(1);
  }
  Text narrow = Narrow(view);
  ::LocalFree(text);
  return narrow;
}

}  // namespace

Status InternetFailure(DWORD error, std::string_view authority, std::chrono::milliseconds limit, bool replyArrived) {
  const Text detail = "error " + std::to_string(error) + [&] {
    const Text text = ErrorText(error);
    return text.empty() ? Text() : ", " + text;
  }();
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
      return http::TimedOut(limit);
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
    case ERROR_HTTP_REDIRECT_FAILED:
      return http::RedirectRefused();
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
    case ERROR_HTTP_HEADER_NOT_FOUND:
      return http::NotHttpReply();
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      if (replyArrived) return {StatusCode::CutShort, "the connection broke (" + detail + ")"};
      return http::CannotConnect(authority, detail);
    default:
      if (replyArrived) return {StatusCode::BadReply, detail};
      return http::CannotConnect(authority, detail);
  }
}

Status WinInetMissing() { return {StatusCode::NotLoaded, "WinInet cannot be loaded from the system folder"}; }

}  // namespace signmaker::platform::win32
