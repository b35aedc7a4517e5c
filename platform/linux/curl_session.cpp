#include "platform/linux/curl_session.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

namespace signmaker::platform::curl {
namespace {

std::mutex limits_mutex;
HttpTimeLimits limits;

void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The SIGNMAKER_CONNECT_TO entries, read once; the list lives as long as the process.
curl_slist* ConnectToList() {
  static curl_slist* const list = [] {
    curl_slist* entries = nullptr;
    const char* value = std::getenv("SIGNMAKER_CONNECT_TO");
    if (value == nullptr) return entries;
    std::string all(value);
    std::size_t from = 0;
    while (from <= all.size()) {
      std::size_t comma = all.find(',', from);
      if (comma == std::string::npos) comma = all.size();
      const std::string entry = all.substr(from, comma - from);
      if (!entry.empty()) {
        if (curl_slist* grown = curl_slist_append(entries, entry.c_str())) entries = grown;
      }
      from = comma + 1;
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
  const HttpTimeLimits limits = TimeLimits();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connect));
  if (bound == TimeBound::Whole) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, Milliseconds(limits.whole));
  } else {
    // libcurl measures the rate in whole seconds.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limits.stall);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(StallRate));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::int64_t>(1, seconds.count())));
  }
  curl_easy_setopt(h, CURLOPT_PROXY, "");  // no proxy from the environment
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (curl_slist* routes = ConnectToList()) curl_easy_setopt(h, CURLOPT_CONNECT_TO, routes);
  return handle;
}

void SetTimeLimits(const HttpTimeLimits& value) {
  std::lock_guard guard(limits_mutex);
  limits = value;
}

HttpTimeLimits TimeLimits() {
  std::lock_guard guard(limits_mutex);
  return limits;
}

}  // namespace signmaker::platform::curl
