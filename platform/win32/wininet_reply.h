#pragma once
// A WinInet reply as the request's thread takes it: its header block once the request
// has been sent, and its body as it arrives.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/http.h"
#include "platform/status.h"
#include "platform/url.h"
#include "platform/win32/internet_request.h"

namespace signmaker::platform::win32 {

// What the thread of one request found, handed to the caller when it ends in time.
struct Outcome {
  Status status;
  HttpReply reply;
  std::optional<std::int64_t> announced;
};

// The value of the first reply header line called `name`, trimmed; nullopt when none.
std::optional<Text> HeaderOf(const Text& rawHeaders, std::string_view name);

// Reads what has come of the body into `piece`, up to `capacity` bytes, waiting until
// some has come: `*got` is 0 at the end of the body. InternetReadFile alone would wait
// until it had filled `capacity`, which a reply that trickles may take minutes to do.
// Fails as InternetFailure says; given up as GivenUp.
Status ReadArrived(InternetRequest& request, std::uint8_t* piece, DWORD capacity, DWORD* got, const Url& url,
                   std::chrono::milliseconds limit);

// After HttpSendRequestW: the reply's headers, its status and announced length.
Status TakeReplyHeaders(InternetRequest& request, Outcome& outcome);

}  // namespace signmaker::platform::win32
