#include "services/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace signmaker::services {
namespace {

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr std::string_view ValueOptions[] = {"--address",     "--port",          "--version",       "--package-size",
                                             "--package-file", "--max-connections", "--header-timeout"};

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem) {
  Options options;
  bool sizeGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "--hosts" && !value) {
      options.printHosts = true;
      continue;
    }
    if (std::find(std::begin(ValueOptions), std::end(ValueOptions), name) == std::end(ValueOptions)) {
      problem = "unknown option " + arguments[i];
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        problem = name + " needs a value";
        return std::nullopt;
      }
      value = arguments[++i];
    }
    const auto number = Number(*value);
    if (name == "--address") {
      if (value->empty()) {
        problem = "--address takes a numeric address";
        return std::nullopt;
      }
      options.address = *value;
    } else if (name == "--port") {
      if (!number || *number > 65535) {
        problem = "--port takes a number from 0 to 65535, not " + *value;
        return std::nullopt;
      }
      options.port = static_cast<int>(*number);
    } else if (name == "--version") {
      if (value->empty() || value->find('&') != std::string::npos) {
        problem = "--version takes a text that is not empty and holds no &";
        return std::nullopt;
      }
      options.version = *value;
    } else if (name == "--package-size") {
      if (!number || *number > MaxPackageSize) {
        problem = "--package-size takes a number of bytes up to " + std::to_string(MaxPackageSize) +
                  ", not " + *value;
        return std::nullopt;
      }
      options.packageSize = *number;
      sizeGiven = true;
    } else if (name == "--package-file") {
      if (value->empty()) {
        problem = "--package-file takes the path of a file";
        return std::nullopt;
      }
      options.packageFile = *value;
    } else if (name == "--max-connections") {
      if (!number || *number < 1 || *number > 10000) {
        problem = "--max-connections takes a number from 1 to 10000, not " + *value;
        return std::nullopt;
      }
      options.maxConnections = static_cast<std::size_t>(*number);
    } else {
      if (!number || *number < 1 || *number > 600) {
        problem = "--header-timeout takes a number of seconds from 1 to 600, not " + *value;
        return std::nullopt;
      }
      options.headerSeconds = static_cast<int>(*number);
    }
  }
  if (sizeGiven && !options.packageFile.empty()) {
    problem = "--package-size and --package-file exclude each other";
    return std::nullopt;
  }
  return options;
}

}  // namespace signmaker::services
