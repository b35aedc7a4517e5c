#pragma once
// Pieces shared by every libcurl transfer of the program.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/http.h"
#include "platform/status.h"

namespace signmaker::platform::curl {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// How a transfer is bounded in time.
enum class TimeBound {
  Whole,   // the whole transfer within HttpTimeLimits::whole
  Stalls,  // only the connection, by HttpTimeLimits::connect: the wait for the headers
           // and the body's rate (http::StallClock) are the stream's to bound, while
           // its reader reads
};

// A new easy handle with the options every transfer shares: SIGNMAKER_CONNECT_TO
// routing (curl's --connect-to form HOST:PORT:CONNECT_HOST:CONNECT_PORT,
// comma-separated: the request keeps its URL and Host line and is only connected
// elsewhere; the demo and the end-to-end tests reach the stand-in services so),
// the time limits, no signals, no proxy from the environment, http and https only,
// for the request and its redirects. Null when libcurl cannot make one. Any thread.
EasyHandle NewEasyHandle(TimeBound bound);

// Why the transfer on `handle` ended with `result` (not CURLE_OK): `replyArrived` when
// a reply's header block had ended, `received` body bytes before the end. Any thread.
Status FailureOf(CURL* handle, CURLcode result, TimeBound bound, bool replyArrived, std::int64_t received);

// libcurl could not make a handle or a list.
Status OutOfMemory();

}  // namespace signmaker::platform::curl
