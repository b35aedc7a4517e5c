#pragma once
// The update package that the download host serves: a real zip archive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/file_descriptor.h"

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

// The update package as the server sends it: from an open file, without reading it
// into memory.
struct PackageFile {
  platform::FileDescriptor file;
  std::uint64_t size = 0;
};

// The file at `path`, opened to be served as the package: nothing, with the reason in
// `problem`, when it is no regular file, cannot be opened or is larger than `maxSize`.
// The file stays open, so that it is served whole even when it is replaced on disk.
std::optional<PackageFile> OpenPackageFile(const std::string& path, std::uint64_t maxSize, std::string& problem);

// `bytes` as a package file of their own, held in memory by the system: nothing, with
// the reason in `problem`, when none can be made.
std::optional<PackageFile> PackageFromBytes(std::string_view bytes, std::string& problem);

}  // namespace signmaker::services
