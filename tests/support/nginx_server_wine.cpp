// NginxServer for the test programs of the Windows tree: nginx runs Linux-side, started
// by CTest (tests/support/loopback_servers.sh) with the C: drive of the Wine prefix as its
// root, on one plain port and one limited to 1 MiB/s per connection. A server "for"
// a folder on C: is that nginx, with the folder's path in front of every URL path.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/nginx_server.h"

namespace signmaker::testing {
namespace {

// Where the fixture writes its ports, as a path of Wine's Z: drive.
std::string PortsFile() { return std::string("Z:") + SIGNMAKER_SERVERS_DIR + "/ports"; }

constexpr std::int64_t FixtureRate = 1024 * 1024;

}  // namespace

NginxServer::NginxServer(std::string root, std::int64_t rateLimit) : root_(std::move(root)), rateLimit_(rateLimit) {
  // "C:\users\x\Temp\f" is served under "/users/x/Temp/f".
  if (root_.size() < 2 || (root_[1] != ':') || (root_[0] != 'C' && root_[0] != 'c')) {
    ADD_FAILURE() << "the nginx of the tests serves the C: drive only, not " << root_;
    return;
  }
  folder_ = root_.substr(2);
  for (char& c : folder_) {
    if (c == '\\') c = '/';
  }
  while (!folder_.empty() && folder_.back() == '/') folder_.pop_back();
  if (rateLimit_ != 0 && rateLimit_ != FixtureRate) {
    ADD_FAILURE() << "the nginx of the tests limits its rate to 0 or " << FixtureRate << " only";
    return;
  }
  std::ifstream ports(PortsFile());
  int plain = 0, rated = 0;
  if (!(ports >> plain >> rated)) {
    ADD_FAILURE() << "the nginx fixture is not running (no " << PortsFile() << ")";
    return;
  }
  port_ = rateLimit_ == 0 ? plain : rated;
}

NginxServer::~NginxServer() = default;

std::string NginxServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + folder_ + std::string(path);
}

}  // namespace signmaker::testing
