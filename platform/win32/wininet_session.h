#pragma once
// The steps by which a WinInet request's thread opens the request and sends it: the
// root handle with its agent, access type and time-outs, the connection (to its route,
// when the host has one) and the request handle, and the send.

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/http.h"
#include "platform/status.h"
#include "platform/url.h"
#include "platform/win32/internet_request.h"
#include "platform/win32/wininet_reply.h"

namespace signmaker::platform::win32 {

// The flags of the downloader's GETs: a fresh copy, no cache write, pragma no-cache,
// no cookies, no dialog.
constexpr DWORD DownloadFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
    INTERNET_FLAG_NO_UI;

// `duration` as a WinInet time-out: whole milliseconds, from 1 to 0x7FFFFFFF.
DWORD Milliseconds(std::chrono::milliseconds duration);

// The access type of the downloader's root handles: the system's proxy settings when
// the connected state says that a proxy is used, else direct without auto-proxy.
DWORD PreconfiguredAccess();

// Opens the root handle of `request` with `agent` and `access`, and its time-outs.
Status OpenRoot(InternetRequest& request, const Url& url, const HttpTimeLimits& bounds, const Text& agent,
                DWORD access, const wchar_t* proxy, const wchar_t* bypass);

// Connects the root of `request` to `url` (or its route) and opens a request for `verb`
// with `flags`, adding the Host line of a routed host.
Status OpenRequest(InternetRequest& request, const Url& url, std::wstring_view verb, DWORD flags);

// Sends the opened request with `headers` and `body` and takes the reply's headers.
Status SendRequest(InternetRequest& request, const Url& url, const HttpTimeLimits& bounds, const Text& headers,
                   const std::optional<Bytes>& body, Outcome& outcome);

}  // namespace signmaker::platform::win32
