#pragma once
// The WinInet backend of HttpClient. Send and Get are in wininet_request.cpp, Open and
// its stream in wininet_stream.cpp; the steps every request's thread takes are in
// wininet_session.h (opening, sending) and wininet_reply.h (the reply), the caller's wait
// in wininet_wait.h. Routing (SIGNMAKER_CONNECT_TO, platform/http_rules.h): a request
// for a routed host is connected to its route with InternetConnect and keeps its request
// target and its Host line ("Host: HOST", or "HOST:PORT" for a port other than the
// scheme's).
//
// Time limits and giving up: WinInet's connect, send and receive time-outs; and the
// calls of a request are made by a thread of its own, in WinInet's asynchronous mode,
// which the caller waits for only until the request's limit or its cancellation. Then
// the caller gives the request up, and the thread, woken at once, closes its handles
// (internet_request.h says why the thread alone closes them). Wine's WinInet keeps no
// time-out before the reply and ends a call pending on a closed handle only when data
// come, so there a request given up before its reply keeps its connection until the
// server lets go, but neither the caller nor the thread is held.

#include "platform/http.h"

namespace signmaker::platform {

class WinInetHttpClient final : public HttpClient {
 public:
  Status Send(const HttpRequest& request, HttpReply* reply) override;
  Status Get(const Text& url, HttpReply* reply,
             const std::shared_ptr<HttpCancellation>& cancellation = nullptr) override;
  Status Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
              std::unique_ptr<HttpStream>* stream,
              const std::shared_ptr<HttpCancellation>& cancellation = nullptr) override;
  void SetTimeLimits(const HttpTimeLimits& limits) override;
};

}  // namespace signmaker::platform
