#pragma once
// A reply of the services' HTTP server, before the HTTP library sends it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace signmaker::services {

// Bytes of an open file that a reply sends without reading them into memory. The file
// stays the owner's; the server takes a descriptor of its own for each reply.
struct FilePart {
  int file = -1;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct HttpResponse {
  int status = 200;
  // Besides Content-Type (of the body), Content-Length, Date and Connection.
  std::vector<std::pair<std::string, std::string>> headers;
  // What the access log adds to the request's line; empty for nothing. It never holds
  // words that people wrote.
  std::string note;
  // What the access log shows instead of the request's target, for targets that carry
  // what the log must not keep.
  std::optional<std::string> loggedTarget;

  // The body: a text of the reply's own, or a part of a file.
  void SetBody(std::string body, std::string_view type);
  void SetFileBody(FilePart part, std::string_view type);
  const std::string& Body() const { return body_; }
  const std::optional<FilePart>& File() const { return file_; }
  const std::string& Type() const { return type_; }
  std::uint64_t BodySize() const { return file_ ? file_->length : body_.size(); }

  // A short plain-text reply: the status, `why` as the body and the note.
  void Refuse(int status, std::string_view why);

 private:
  std::string body_;
  std::optional<FilePart> file_;
  std::string type_;
};

}  // namespace signmaker::services
