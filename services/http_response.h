#pragma once
// A reply of the services' HTTP server, and its head as it goes on the wire.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace signmaker::services {

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length and Connection
  // What the access log adds to the request's line; empty for nothing.
  std::string note;

  // The body: a text of the response's own, or a view of bytes that outlive the server
  // (the update package), so that large replies are not copied.
  void SetBody(std::string body, std::string_view type);
  void SetBorrowedBody(std::string_view body, std::string_view type);
  std::string_view Body() const { return borrowed_ ? borrowedBody_ : ownBody_; }

  // A short plain-text reply: the status, `why` as the body and the note.
  void Refuse(int status, std::string_view why);

 private:
  std::string ownBody_;
  std::string_view borrowedBody_;
  bool borrowed_ = false;
};

// The reason phrase of a status code ("Not Found"); "Unknown" for codes not used here.
std::string_view ReasonPhrase(int status);

// The head of `response`: status line, its headers, Content-Length of the body and, when
// the connection ends after it, "Connection: close"; ends with the empty line.
std::string ResponseHead(const HttpResponse& response, bool closeAfter);

}  // namespace signmaker::services
