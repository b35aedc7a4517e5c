#include "services/http_response.h"

#include "services/access_log.h"

namespace signmaker::services {

void HttpResponse::SetBody(std::string body, std::string_view type) {
  ownBody_ = std::move(body);
  borrowed_ = false;
  headers.emplace_back("Content-Type", type);
}

void HttpResponse::SetBorrowedBody(std::string_view body, std::string_view type) {
  borrowedBody_ = body;
  borrowed_ = true;
  headers.emplace_back("Content-Type", type);
}

void HttpResponse::Refuse(int refusal, std::string_view why) {
  status = refusal;
  SetBody(std::string(why) + "\n", "text/plain; charset=utf-8");
  note = Quoted(why);
}

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

std::string ResponseHead(const HttpResponse& response, bool closeAfter) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
  head += ReasonPhrase(response.status);
  head += "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(response.Body().size()) + "\r\n";
  if (closeAfter) head += "Connection: close\r\n";
  return head + "\r\n";
}

}  // namespace signmaker::services
