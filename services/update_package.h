#pragma once
// The update package that the download host serves: a real zip archive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace signmaker::services {

struct ZipEntry {
  std::string name;   // path inside the archive, "/" separated
  std::string bytes;  // stored as they are (no compression)
};

// A zip archive holding `entries` stored uncompressed, with CRC-32 checksums, a
// central directory and its end record. Entries and the archive must stay below
// 4 GiB (no zip64).
std::string StoredZip(const std::vector<ZipEntry>& entries);

// The package: a readme naming `version` and a data file of `dataSize` bytes whose
// content depends only on its size.
std::string UpdatePackage(std::string_view version, std::uint64_t dataSize);

// The bytes of the file at `path`, to be served as the package: nothing, with the
// reason in `problem`, when it is no regular file, cannot be read or is larger than
// `maxSize`.
std::optional<std::string> PackageFromFile(const std::string& path, std::uint64_t maxSize, std::string& problem);

}  // namespace signmaker::services
