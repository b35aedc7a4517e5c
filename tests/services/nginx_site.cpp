#include "tests/services/nginx_site.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "services/stand_in_server.h"

namespace signmaker::services {

std::string NginxSite(const std::filesystem::path& files, const std::filesystem::path& work,
                      const std::vector<int>& ports) {
  std::ifstream in(SIGNMAKER_NGINX_SITE);
  std::string site((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const StandInHosts hosts = BuildHosts();
  std::string upstream;
  for (const int port : ports) upstream += "server 127.0.0.1:" + std::to_string(port) + ";\n  ";
  // @PACKAGE_NAME@ is what follows the last slash, so "/a/pkg.zip" gives "pkg.zip"; with no slash,
  // npos plus one wraps to 0 and the whole path is kept.
  const std::pair<std::string, std::string> values[] = {
      {"@SERVER_NAMES@", hosts.service + " " + hosts.version + " " + hosts.package},
      {"@SERVICE_HOST@", hosts.service},
      {"@VERSION_HOST@", hosts.version},
      {"@PACKAGE_HOST@", hosts.package},
      {"@PACKAGE_PATH@", hosts.packagePath},
      {"@PACKAGE_NAME@", hosts.packagePath.substr(hosts.packagePath.rfind('/') + 1)},
      {"@FILES_DIR@", files.string()},
      {"@CACHE_DIR@", (work / "cache").string()},
      {"@LOG_DIR@", work.string()},
      {"@UPSTREAM_SERVERS@", upstream},
  };
  for (const auto& [name, value] : values) {
    // Each search starts again from the front, so every occurrence is replaced.
    for (std::size_t at; (at = site.find(name)) != std::string::npos;) site.replace(at, name.size(), value);
  }
  return site;
}

}  // namespace signmaker::services
