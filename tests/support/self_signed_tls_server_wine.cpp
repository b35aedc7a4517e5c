// SelfSignedTlsServer for the test programs of the Windows tree: openssl s_server runs
// Linux-side, started by CTest (tests/support/loopback_servers.sh), with a certificate
// of its own that nobody trusts.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/self_signed_tls_server.h"

namespace signmaker::testing {

SelfSignedTlsServer::SelfSignedTlsServer() {
  // Wine's Z: drive is the Linux root.
  const std::string file = std::string("Z:") + SIGNMAKER_SERVERS_DIR + "/tls_port";
  std::ifstream in(file);
  if (!(in >> port_) || port_ <= 0) {
    ADD_FAILURE() << "the TLS server of the fixture is not running (no " << file << ")";
    port_ = 0;
    return;
  }
  ready_ = true;
}

SelfSignedTlsServer::~SelfSignedTlsServer() = default;

std::string SelfSignedTlsServer::Url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace signmaker::testing
