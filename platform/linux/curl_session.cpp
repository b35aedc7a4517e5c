#include "platform/linux/curl_session.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/http_rules.h"
#include "platform/url.h"

namespace signmaker::platform::curl {
namespace {

void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The routes of SIGNMAKER_CONNECT_TO as libcurl's --connect-to entries, made once; the
// list lives as long as the process.
curl_slist* ConnectToList() {
  static curl_slist* const list = [] {
    curl_slist* entries = nullptr;
    for (const http::Route& route : http::Routes()) {
      const std::string entry = route.host + ":" + std::to_string(route.port) + ":" + route.connectHost + ":" +
                                std::to_string(route.connectPort);
      if (curl_slist* grown = curl_slist_append(entries, entry.c_str())) entries = grown;
    }
    return entries;
  }();
  return list;
}

// A limit as libcurl takes it, at least 1 ms (0 would mean none).
long Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<long>(std::max<std::int64_t>(1, duration.count()));
}

}  // namespace

EasyHandle NewEasyHandle(TimeBound bound) {
  InitialiseOnce();
  EasyHandle handle(curl_easy_init());
  if (!handle) return handle;
  CURL* h = handle.get();
  const HttpTimeLimits limits = http::TimeLimits();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connect));
  // Not libcurl's own rate limit for a stream: it would count the time in which the
  // reader does not read, a paused download's, as time without data.
  if (bound == TimeBound::Whole) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, Milliseconds(limits.whole));
  curl_easy_setopt(h, CURLOPT_PROXY, "");  // no proxy from the environment
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (curl_slist* routes = ConnectToList()) curl_easy_setopt(h, CURLOPT_CONNECT_TO, routes);
  return handle;
}

Status FailureOf(CURL* handle, CURLcode result, TimeBound bound, bool replyArrived, std::int64_t received) {
  const char* url = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url);
  const std::string where = AuthorityOf(url != nullptr ? url : "");
  const char* text = curl_easy_strerror(result);
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
      const HttpTimeLimits limits = http::TimeLimits();
      // A stream's transfer has no time limit of libcurl's but the connection's.
      if (connected == 0 || bound == TimeBound::Stalls) return http::TimedOut(limits.connect);
      return http::TimedOut(limits.whole);
    }
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SEND_ERROR:
      return http::CannotConnect(where, text);
    case CURLE_RECV_ERROR:
      if (!replyArrived) return http::CannotConnect(where, text);
      [[fallthrough]];
    case CURLE_PARTIAL_FILE: {
      curl_off_t announced = -1;
      curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      return http::CutShort(received, announced >= 0 ? std::optional<std::int64_t>(announced) : std::nullopt);
    }
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The request's own URL is http or https: the scheme refused is a redirect's.
      return http::RedirectRefused();
    case CURLE_TOO_MANY_REDIRECTS:
      return http::TooManyRedirects();
    case CURLE_GOT_NOTHING:
      return http::NoReply();
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
      return http::NotHttpReply();
    case CURLE_OUT_OF_MEMORY:
      return OutOfMemory();
    default:
      return Status::BadReply(text);
  }
}

Status OutOfMemory() { return Status::SystemError("out of memory"); }

}  // namespace signmaker::platform::curl
