#include "platform/win32/wininet_failure.h"

#include <wininet.h>

#include <string>

#include "platform/http_rules.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wininet_api.h"

namespace signmaker::platform::win32 {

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
      if (replyArrived) return Status::CutShort("the connection broke (" + detail + ")");
      return http::CannotConnect(authority, detail);
    default:
      if (replyArrived) return Status::BadReply(detail);
      return http::CannotConnect(authority, detail);
  }
}

Status GivenUp() { return http::Cancelled(); }

Status WinInetMissing() { return Status::NotLoaded("WinInet cannot be loaded from the system folder"); }

}  // namespace signmaker::platform::win32
