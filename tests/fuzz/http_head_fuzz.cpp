// Request heads from arbitrary bytes, as the services' server reads them from a client:
// nothing reads out of bounds, and a head that is taken gives what routing relies on.

#include <algorithm>

#include "services/http_request.h"
#include "tests/fuzz/fuzz_target.h"

using namespace signmaker::services;
using signmaker::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const HeadReading reading = ReadRequestHead(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reading.request) {
    Require(reading.status == 400 || reading.status == 501 || reading.status == 505, "a refusal has its status");
    Require(!reading.problem.empty(), "a refusal says why");
    return 0;
  }
  const HttpRequest& request = *reading.request;
  Require(request.path.starts_with('/'), "a path starts at the root");
  Require(request.path.find('?') == std::string::npos, "the query is not part of the path");
  Require(std::none_of(request.host.begin(), request.host.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
          "the host is in lower case");
  Require(request.host.find(':') == std::string::npos || request.host.starts_with('['), "the host has no port");
  Require(request.keepAlive || request.minorVersion == 0 || !request.Header("Connection").empty(),
          "an HTTP/1.1 connection stays open unless told otherwise");
  request.Param("uins");
  return 0;
}
