/*
 * Holds a reply's body as either text or a file part, setting one clearing the other, and builds
 * short refusals.
 */
#include "services/http_response.h"

#include "services/access_log.h"

namespace signmaker::services {

void HttpResponse::SetBody(std::string body, std::string_view type) {
  body_ = std::move(body);
  // Clearing the file part makes BodySize count the text again.
  file_.reset();
  type_ = type;
}

void HttpResponse::SetFileBody(FilePart part, std::string_view type) {
  body_.clear();
  file_ = part;
  type_ = type;
}

void HttpResponse::Refuse(int refusal, std::string_view why) {
  status = refusal;
  SetBody(std::string(why) + "\n", "text/plain; charset=utf-8");
  // The reason goes into the log's note quoted, so control bytes in it are escaped.
  note = Quoted(why);
}

}  // namespace signmaker::services
