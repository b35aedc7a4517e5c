#pragma once
// The nginx site of the services' package (packaging/nginx), filled in for a deployment
// on loopback, for the tests and the benchmark that put nginx in front of instances.

#include <filesystem>
#include <string>
#include <vector>

namespace signmaker::services {

// The site for this build's hosts, serving the version reply and the package from
// `files` (version.js and the package's name), with its cache and its access log
// (signmaker-services.log) in `work`, in front of instances on 127.0.0.1 at `ports`.
// "@LISTEN@" stays for the address and port of nginx (testing::NginxServer::Site).
std::string NginxSite(const std::filesystem::path& files, const std::filesystem::path& work,
                      const std::vector<int>& ports);

}  // namespace signmaker::services
