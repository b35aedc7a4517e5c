// WinInetHttpClient::Send and WinInetHttpClient::Get: whole requests on WinInet. Send
// follows the system's request routine: InternetOpenW with the agent and the proxy mode,
// InternetConnectW, HttpOpenRequestW with the flag word, HttpSendRequestW with the
// caller's header text and body, InternetReadFile in blocks of at most 1024 bytes until
// 0, the raw reply headers, then the handles closed request, connection, root. Get (and
// Open, wininet_stream.cpp) are GETs with the downloader's flags (fresh copy, no cache
// write, pragma no-cache), on a root handle whose access type the connected state's
// proxy flag chooses.

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/http_rules.h"
#include "platform/url.h"
#include "platform/win32/internet_request.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wininet_api.h"
#include "platform/win32/wininet_failure.h"
#include "platform/win32/wininet_http_client.h"
#include "platform/win32/wininet_reply.h"
#include "platform/win32/wininet_session.h"
#include "platform/win32/wininet_wait.h"

namespace signmaker::platform {
namespace {

using win32::DownloadFlags;
using win32::InternetRequest;
using win32::OpenRequest;
using win32::OpenRoot;
using win32::Outcome;
using win32::PreconfiguredAccess;
using win32::ReadArrived;
using win32::SendRequest;
using win32::WinInet;

// Block size of the request routine's reads.
constexpr DWORD ReadBlock = 1024;

// Reads the whole body of a request whose headers have come, in blocks of at most
// ReadBlock.
Status ReadWholeBody(InternetRequest& request, const Url& url, const HttpTimeLimits& bounds, Outcome& outcome) {
  Bytes& body = outcome.reply.body;
  std::uint8_t block[ReadBlock];
  for (;;) {
    DWORD got = 0;
    if (Status read = ReadArrived(request, block, ReadBlock, &got, url, bounds.whole); !read.IsOk()) return read;
    if (got == 0) break;
    if (got > ReplyBodyLimit - body.size()) return http::BodyTooLarge();
    body.insert(body.end(), block, block + got);
  }
  if (outcome.announced && static_cast<std::int64_t>(body.size()) < *outcome.announced) {
    return http::CutShort(static_cast<std::int64_t>(body.size()), outcome.announced);
  }
  return {};
}

// Runs `work` for a request on a thread of its own, bounded by `bounds.whole` and
// `cancellation`, and gives its outcome, in `*reply` when it succeeded (and whether
// the request was opened, whatever came of it); a request past its limit is given up
// and TimedOut, one cancelled is given up and Cancelled.
template <typename Work>
Status Bounded(const HttpTimeLimits& bounds, const std::shared_ptr<HttpCancellation>& cancellation, Work work,
               HttpReply* reply) {
  struct Shared {
    InternetRequest request;
    Outcome outcome;
  };
  auto shared = std::make_shared<Shared>();
  const win32::Waited waited = win32::RunWithin(bounds.whole, cancellation, [shared, work = std::move(work)] {
    shared->outcome.status = work(shared->request, shared->outcome);
    // Request, connection, root, once the body and the headers have been read.
    shared->request.Close();
  });
  if (waited != win32::Waited::Ended) shared->request.GiveUp();
  const bool opened = shared->request.Opened();
  if (waited != win32::Waited::Ended) {
    reply->opened = opened;
    return win32::NotEnded(waited, bounds);
  }
  if (shared->outcome.status.IsOk()) *reply = std::move(shared->outcome.reply);
  reply->opened = opened;
  return shared->outcome.status;
}

}  // namespace

Status WinInetHttpClient::Send(const HttpRequest& request, HttpReply* reply) {
  *reply = {};
  if (WinInet() == nullptr) return win32::WinInetMissing();
  if (!http::IsPlainHost(request.url.host)) return http::HostRefused(request.url.host);
  if (IsCancelled(request.cancellation)) return http::Cancelled();
  const HttpTimeLimits bounds = http::TimeLimits();
  return Bounded(
      bounds, request.cancellation,
      [request, url = request.url, bounds](InternetRequest& internet, Outcome& result) -> Status {
        // A line break in the agent would start a header line of its own.
        const Text agent = request.agent.substr(0, request.agent.find_first_of("\r\n"));
        // The proxy list "http=" names a proxy for plain HTTP only. Wine's WinInet would
        // take it for https as well, so a secure request opens its root handle direct.
        const bool proxied = request.proxy.has_value() && !url.secure;
        const std::wstring proxyList = proxied ? L"http=" + win32::Wide(*request.proxy) : std::wstring();
        if (Status opened = OpenRoot(internet, url, bounds, agent,
                                     proxied ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                                     proxied ? proxyList.c_str() : nullptr, proxied ? L"" : nullptr);
            !opened.IsOk()) {
          return opened;
        }
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_NO_UI;
        if (!request.useCookieStore) flags |= INTERNET_FLAG_NO_COOKIES;
        if (!request.followRedirects) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
        flags |= url.secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
        if (Status opened = OpenRequest(internet, url, win32::Wide(request.verb), flags); !opened.IsOk()) {
          return opened;
        }
        if (Status sent = SendRequest(internet, url, bounds, request.headers, request.body, result); !sent.IsOk()) {
          return sent;
        }
        return ReadWholeBody(internet, url, bounds, result);
      },
      reply);
}

Status WinInetHttpClient::Get(const Text& url, HttpReply* reply,
                              const std::shared_ptr<HttpCancellation>& cancellation) {
  *reply = {};
  if (WinInet() == nullptr) return win32::WinInetMissing();
  const std::optional<Url> parts = ParseUrl(url);
  if (!parts) return IsHttpUrl(url) ? http::HostRefused(url) : http::NotHttpUrl(url);
  if (IsCancelled(cancellation)) return http::Cancelled();
  const HttpTimeLimits bounds = http::TimeLimits();
  return Bounded(
      bounds, cancellation,
      [parts = *parts, bounds](InternetRequest& internet, Outcome& result) -> Status {
        if (Status opened = OpenRoot(internet, parts, bounds, "", PreconfiguredAccess(), nullptr, nullptr);
            !opened.IsOk()) {
          return opened;
        }
        if (Status opened =
                OpenRequest(internet, parts, L"GET", DownloadFlags | (parts.secure ? INTERNET_FLAG_SECURE : 0));
            !opened.IsOk()) {
          return opened;
        }
        if (Status sent = SendRequest(internet, parts, bounds, Text(), std::nullopt, result); !sent.IsOk()) return sent;
        return ReadWholeBody(internet, parts, bounds, result);
      },
      reply);
}

void WinInetHttpClient::SetTimeLimits(const HttpTimeLimits& limits) { http::SetTimeLimits(limits); }

}  // namespace signmaker::platform
