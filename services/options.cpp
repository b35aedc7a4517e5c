/*
 * Turns the argument list (without the program name) into Options. Each argument is matched first
 * against the flag names, then the value names, and takes its value from after "=" or from the
 * next argument. The Number, Seconds, Connections and Path helpers check a value and set one
 * field. The first bad argument returns nothing with the reason in problem, and a value option
 * given twice keeps its last value.
 */
#include "services/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace signmaker::services {
namespace {

// Only plain decimal digits pass: a sign, a trailing character ("10s" stops at 's') or a value
// above the uint64 range is refused.
std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr std::string_view FlagOptions[] = {"--hosts", "--version"};
constexpr std::string_view ValueOptions[] = {
    "--address",      "--port",          "--publish-version", "--package-size",
    "--package-file", "--secret-file",   "--max-connections", "--max-connections-per-address",
    "--idle-timeout", "--stop-timeout",  "--write-version-reply"};

// A number of seconds from 1 to 600 for `name`.
bool Seconds(const std::string& name, const std::string& value, int& seconds, std::string& problem) {
  const auto number = Number(value);
  if (!number || *number < 1 || *number > 600) {
    problem = name + " takes a number of seconds from 1 to 600, not " + value;
    return false;
  }
  seconds = static_cast<int>(*number);
  return true;
}

// A number of connections from `least` to 10000 for `name`.
bool Connections(const std::string& name, const std::string& value, std::uint64_t least, std::size_t& count,
                 std::string& problem) {
  const auto number = Number(value);
  if (!number || *number < least || *number > 10000) {
    problem = name + " takes a number from " + std::to_string(least) + " to 10000, not " + value;
    return false;
  }
  count = static_cast<std::size_t>(*number);
  return true;
}

// A path that is not empty for `name`.
bool Path(const std::string& name, const std::string& value, std::string& path, std::string& problem) {
  if (value.empty()) {
    problem = name + " takes the path of a file";
    return false;
  }
  path = value;
  return true;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem) {
  Options options;
  bool sizeGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Only an argument starting with "--" is split, at its first '=': "--port=80=1" gives the
    // value "80=1", which Number then refuses.
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (std::find(std::begin(FlagOptions), std::end(FlagOptions), name) != std::end(FlagOptions)) {
      if (value) {
        problem = name + " takes no value";
        return std::nullopt;
      }
      (name == "--hosts" ? options.printHosts : options.printVersion) = true;
      continue;
    }
    // Every name that gets past this check is in ValueOptions, so the if-chain below covers each
    // one, and its final else is left with --stop-timeout alone.
    if (std::find(std::begin(ValueOptions), std::end(ValueOptions), name) == std::end(ValueOptions)) {
      problem = "unknown option " + arguments[i];
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= arguments.size()) {
        problem = name + " needs a value";
        return std::nullopt;
      }
      // The next argument is taken as it stands, even when it looks like an option: "--address
      // --port" sets the address to "--port".
      value = arguments[++i];
    }
    // Parsed once for every option, though only --port and --package-size read it; for the others
    // a failed parse here does no harm.
    const auto number = Number(*value);
    bool taken = true;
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
    } else if (name == "--publish-version") {
      if (value->empty() || value->find('&') != std::string::npos) {
        problem = "--publish-version takes a text that is not empty and holds no &";
        return std::nullopt;
      }
      options.publishVersion = *value;
    } else if (name == "--package-size") {
      if (!number || *number > MaxPackageSize) {
        problem = "--package-size takes a number of bytes up to " + std::to_string(MaxPackageSize) + ", not " + *value;
        return std::nullopt;
      }
      options.packageSize = *number;
      // A flag rather than a comparison with the default, so that giving 409600 explicitly
      // together with --package-file is still refused.
      sizeGiven = true;
    } else if (name == "--package-file") {
      taken = Path(name, *value, options.packageFile, problem);
    } else if (name == "--secret-file") {
      taken = Path(name, *value, options.secretFile, problem);
    } else if (name == "--write-version-reply") {
      taken = Path(name, *value, options.versionReplyFile, problem);
    } else if (name == "--max-connections") {
      taken = Connections(name, *value, 1, options.maxConnections, problem);
    } else if (name == "--max-connections-per-address") {
      taken = Connections(name, *value, 0, options.maxConnectionsPerAddress, problem);
    } else if (name == "--idle-timeout") {
      taken = Seconds(name, *value, options.idleSeconds, problem);
    } else {
      taken = Seconds(name, *value, options.stopSeconds, problem);
    }
    if (!taken) return std::nullopt;
  }
  // Checked after the loop so that the two options conflict in either order.
  if (sizeGiven && !options.packageFile.empty()) {
    problem = "--package-size and --package-file exclude each other";
    return std::nullopt;
  }
  return options;
}

}  // namespace signmaker::services
