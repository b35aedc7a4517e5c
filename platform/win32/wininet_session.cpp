#include "platform/win32/wininet_session.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/http_rules.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wininet_api.h"
#include "platform/win32/wininet_failure.h"

namespace signmaker::platform::win32 {
namespace {

// WinInet keeps to a few connections per server (two for HTTP/1.1) and holds every
// further request until one is free; the downloader needs one connection per worker.
void AllowConnectionsPerServer() {
  static std::once_flag once;
  std::call_once(once, [] {
    DWORD connections = 128;
    WinInet()->InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections, sizeof connections);
    WinInet()->InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, &connections,
                                  sizeof connections);
  });
}

void SetTimeouts(HINTERNET handle, std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
  AllowConnectionsPerServer();
  DWORD connectMs = Milliseconds(connect);
  DWORD receiveMs = Milliseconds(receive);
  WinInet()->InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
  WinInet()->InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receiveMs, sizeof receiveMs);
  WinInet()->InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
}

// Bytes of the request (the agent, header lines) in the wide form that WinInet turns
// back into exactly these bytes: WinInet writes wide header text in the system's code
// page, so they are read in that code page. On a Chinese system that is GBK itself;
// on another, GBK bytes would otherwise leave as "?".
std::wstring WireText(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), needed);
  return wide;
}

// The request target as it goes on the wire: the wide functions could not carry bytes
// above 0x7E unchanged, so those are percent-encoded too.
std::string RequestTarget(std::string_view path) { return http::RequestTargetOf(path, true); }

}  // namespace

DWORD Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<DWORD>(std::clamp<std::int64_t>(duration.count(), 1, 0x7FFFFFFF));
}

DWORD PreconfiguredAccess() {
  DWORD flags = 0;
  WinInet()->InternetGetConnectedState(&flags, 0);
  return (flags & INTERNET_CONNECTION_PROXY) != 0 ? INTERNET_OPEN_TYPE_PRECONFIG
                                                  : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
}

Status OpenRoot(InternetRequest& request, const Url& url, const HttpTimeLimits& bounds, const Text& agent,
                DWORD access, const wchar_t* proxy, const wchar_t* bypass) {
  if (request.GivenUp()) return GivenUp();
  if (!request.OpenRoot(WireText(agent), access, proxy, bypass)) {
    return http::CannotConnect(url.Authority(), "error " + std::to_string(GetLastError()));
  }
  SetTimeouts(request.Root(), bounds.connect, bounds.whole);
  return {};
}

Status OpenRequest(InternetRequest& request, const Url& url, std::wstring_view verb, DWORD flags) {
  if (request.GivenUp()) return GivenUp();
  const http::Route* route = http::RouteFor(url.host, url.Port());
  const Text host = route ? route->connectHost : url.host;
  const int port = route ? route->connectPort : url.Port();
  const HINTERNET connection =
      WinInet()->InternetConnectW(request.Root(), Wide(host).c_str(), static_cast<INTERNET_PORT>(port), nullptr,
                                  nullptr, INTERNET_SERVICE_HTTP, 0, request.Context());
  DWORD error = connection ? 0 : GetLastError();
  request.KeepConnection(connection);
  if (connection == nullptr) return http::CannotConnect(url.Authority(), "error " + std::to_string(error));
  const HINTERNET opened =
      WinInet()->HttpOpenRequestW(connection, std::wstring(verb).c_str(), Wide(RequestTarget(url.path)).c_str(),
                                  L"HTTP/1.1", nullptr, nullptr, flags, request.Context());
  error = opened ? 0 : GetLastError();
  request.KeepRequest(opened);
  if (opened == nullptr) return http::CannotConnect(url.Authority(), "error " + std::to_string(error));
  if (route != nullptr) {
    const std::wstring line = L"Host: " + Wide(url.HostLine());
    WinInet()->HttpAddRequestHeadersW(request.Request(), line.c_str(), static_cast<DWORD>(line.size()),
                                      HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
  }
  return {};
}

Status SendRequest(InternetRequest& request, const Url& url, const HttpTimeLimits& bounds, const Text& headers,
                   const std::optional<Bytes>& body, Outcome& outcome) {
  // What the send reads may be read after the thread has stopped waiting for it.
  InternetRequest::Pending& memory = request.PendingMemory();
  memory.headers = WireText(headers);
  static std::uint8_t nothing = 0;
  void* data = nullptr;
  DWORD length = 0;
  if (body) {
    memory.body.assign(body->begin(), body->end());
    data = memory.body.empty() ? &nothing : memory.body.data();
    length = static_cast<DWORD>(memory.body.size());
  }
  const InternetRequest::Ending sent = request.Call([&] {
    return WinInet()->HttpSendRequestW(request.Request(), memory.headers.empty() ? nullptr : memory.headers.c_str(),
                                       static_cast<DWORD>(memory.headers.size()), data, length);
  });
  if (sent.givenUp) return GivenUp();
  if (!sent.ok) return InternetFailure(sent.error, url.Authority(), bounds.whole, false);
  return TakeReplyHeaders(request, outcome);
}

}  // namespace signmaker::platform::win32
