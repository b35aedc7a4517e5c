#pragma once
// A client of raw bytes on loopback, so that a test can misbehave as it likes: send
// parts of requests, pipeline them, read slowly, come from another loopback address.
// Every wait of a read or a send is capped, so that a server that never answers fails
// the test instead of hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace signmaker::services {

// One reply as read off the connection.
struct RawReply {
  int status = 0;
  std::string head;  // status line and header lines, up to the empty line
  std::string body;

  // Whether the head holds the header line `line` (e.g. "Connection: close"), in any case.
  bool Has(std::string_view line) const {
    const auto lower = [](std::string_view text) {
      std::string out(text);
      for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      return out;
    };
    return lower(head).find("\r\n" + lower(line) + "\r\n") != std::string::npos;
  }
};

class RawClient {
 public:
  // Connects to 127.0.0.1:`port`, from the loopback address `from` (any of 127/8).
  explicit RawClient(int port, const char* from = "127.0.0.1") : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const timeval cap{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &cap, sizeof cap);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &cap, sizeof cap);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }
  int Fd() const { return fd_; }

  // False once the server has closed the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // The next reply: its head, and as many body bytes as its Content-Length says (none
  // for a reply to HEAD, `headOnly`). Nothing when the connection ends first.
  std::optional<RawReply> ReadReply(bool headOnly = false) {
    RawReply reply;
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return std::nullopt;
    }
    reply.head = pending_.substr(0, end + 2);
    pending_.erase(0, end + 4);
    if (reply.head.size() >= 12 && reply.head.starts_with("HTTP/1.")) {
      std::from_chars(reply.head.data() + 9, reply.head.data() + 12, reply.status);
    }
    std::size_t length = 0;
    const std::size_t at = reply.head.find("Content-Length: ");
    if (!headOnly && at != std::string::npos) {
      std::from_chars(reply.head.data() + at + 16, reply.head.data() + reply.head.size(), length);
    }
    while (pending_.size() < length) {
      if (!Fill()) return std::nullopt;
    }
    reply.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return reply;
  }

  // Everything until the server closes the connection.
  std::string ReadToEnd() {
    while (Fill()) {
    }
    return std::exchange(pending_, std::string());
  }
  // Whether the server closed the connection in order (rather than resetting it or
  // leaving it open past the cap of a read).
  bool ClosedCleanly() const { return closedCleanly_; }

  // Reads and drops up to `bytes` body bytes; the count received, fewer when the
  // connection ended first.
  std::size_t Drain(std::size_t bytes) {
    std::size_t taken = std::min(bytes, pending_.size());
    pending_.erase(0, taken);
    char piece[65536];
    while (taken < bytes) {
      const ssize_t got = ::recv(fd_, piece, std::min(sizeof piece, bytes - taken), 0);
      if (got <= 0) {
        closedCleanly_ = got == 0;
        break;
      }
      taken += static_cast<std::size_t>(got);
    }
    return taken;
  }

 private:
  bool Fill() {
    char piece[16384];
    const ssize_t got = ::recv(fd_, piece, sizeof piece, 0);
    if (got <= 0) {
      closedCleanly_ = got == 0;
      return false;
    }
    pending_.append(piece, static_cast<std::size_t>(got));
    return true;
  }

  int fd_;
  bool connected_ = false;
  bool closedCleanly_ = false;
  std::string pending_;  // read and not yet taken
};

}  // namespace signmaker::services
