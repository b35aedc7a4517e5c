#include "platform/win32/wininet_reply.h"

#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/http_rules.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wininet_api.h"
#include "platform/win32/wininet_failure.h"
#include "text/ascii.h"

namespace signmaker::platform::win32 {
namespace {

// True when the URL a request ended at (after redirects) is http or https.
bool EndedOnHttp(HINTERNET request) {
  DWORD length = 0;
  WinInet()->InternetQueryOptionW(request, INTERNET_OPTION_URL, nullptr, &length);
  if (length == 0) return false;
  std::wstring url(length / sizeof(wchar_t) + 1, L'\0');
  if (!WinInet()->InternetQueryOptionW(request, INTERNET_OPTION_URL, url.data(), &length)) return false;
  const Text narrow = Narrow(url.c_str());
  return StartsWithNoCase(narrow, "http://") || StartsWithNoCase(narrow, "https://");
}

// The raw reply header block as text. A connection closed without a byte leaves WinInet
// a block without a status line, which is no reply either.
Status RawHeaders(HINTERNET request, Text* block) {
  block->clear();
  DWORD length = 0;
  WinInet()->HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return http::NoReply();
  if (length / sizeof(wchar_t) > ReplyHeaderLimit) return http::HeadersTooLarge();
  std::wstring wide(length / sizeof(wchar_t) + 1, L'\0');
  if (!WinInet()->HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, wide.data(), &length, nullptr)) {
    return http::NoReply();
  }
  wide.resize(length / sizeof(wchar_t));
  Text text = Narrow(wide);
  if (text.size() > ReplyHeaderLimit) return http::HeadersTooLarge();
  if (http::StatusOfLine(text) == 0) return http::NoReply();
  *block = std::move(text);
  return {};
}

// The body length that the reply announces, when the body is sent as it is (not in
// chunks, not encoded); nullopt otherwise. WinInet ends a body whose connection closed
// early as if it were complete; this tells the two apart.
std::optional<std::int64_t> AnnouncedLength(const Text& rawHeaders) {
  if (HeaderOf(rawHeaders, "Transfer-Encoding") || HeaderOf(rawHeaders, "Content-Encoding")) return std::nullopt;
  const std::optional<Text> value = HeaderOf(rawHeaders, "Content-Length");
  if (!value) return std::nullopt;
  return http::ContentLengthValue(*value);
}

}  // namespace

std::optional<Text> HeaderOf(const Text& rawHeaders, std::string_view name) {
  return http::HeaderValueOf(rawHeaders, name);
}

Status ReadArrived(InternetRequest& request, std::uint8_t* piece, DWORD capacity, DWORD* got, const Url& url,
                   std::chrono::milliseconds limit) {
  *got = 0;
  InternetRequest::Pending& memory = request.PendingMemory();
  // A query that has to wait completes once some data are there; asked again, it then
  // gives their count at once.
  InternetRequest::Ending queried;
  do {
    queried = request.Call(
        [&] { return WinInet()->InternetQueryDataAvailable(request.Request(), &memory.available, 0, 0); });
    if (queried.givenUp) return GivenUp();
    if (!queried.ok) return InternetFailure(queried.error, url.Authority(), limit, true);
  } while (queried.waited);
  const DWORD count = memory.available == 0 ? capacity : std::min(memory.available, capacity);
  if (memory.block.size() < count) memory.block.resize(count);
  memory.got = 0;
  const InternetRequest::Ending read = request.Call(
      [&] { return WinInet()->InternetReadFile(request.Request(), memory.block.data(), count, &memory.got); });
  if (read.givenUp) return GivenUp();
  if (!read.ok) return InternetFailure(read.error, url.Authority(), limit, true);
  *got = std::min(memory.got, count);
  std::memcpy(piece, memory.block.data(), *got);
  return {};
}

Status TakeReplyHeaders(InternetRequest& request, Outcome& outcome) {
  if (request.GivenUp()) return GivenUp();
  if (!EndedOnHttp(request.Request())) return http::RedirectRefused();
  Text rawHeaders;
  if (Status read = RawHeaders(request.Request(), &rawHeaders); !read.IsOk()) return read;
  outcome.reply.status = http::StatusOfLine(rawHeaders);
  outcome.announced = AnnouncedLength(rawHeaders);
  outcome.reply.rawHeaders = std::move(rawHeaders);
  return {};
}

}  // namespace signmaker::platform::win32
