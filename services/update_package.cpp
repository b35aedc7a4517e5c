/*
 * Builds an uncompressed zip archive in memory and the update package built on it, and opens a
 * package so it can be served from a file descriptor. StoredZip writes each entry in order as a
 * local header followed by its name and raw bytes. At the same time it collects the matching
 * central directory record in a second string. Once every entry is written, it appends that
 * directory and an end record, and each directory record points back at its local header's offset.
 * UpdatePackage passes StoredZip a readme and a generated data file, and OpenPackageFile and
 * PackageFromBytes each give a PackageFile whose size is fixed when it is made.
 */
#include "services/update_package.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

namespace signmaker::services {
namespace {

// Every entry carries the same time stamp, 2024-01-01 12:00:00, so that the archive
// depends on its entries alone.
constexpr std::uint16_t DosTime = 12 << 11;
// DOS date layout: years since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4, so
// 44 << 9 | 1 << 5 | 1 gives 22561; DosTime puts the hour in bits 11 to 15 and leaves minutes and
// seconds at zero.
constexpr std::uint16_t DosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;

// Little-endian, as each zip field is written: 0x04034b50 goes out as the bytes 50 4B 03 04. Only
// the low 16 bits of value are written.
void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

std::uint32_t Crc32Of(std::string_view bytes) {
  // Each call continues from the previous result, starting from what crc32 returns for no data, so
  // the pieces give the same checksum as one call over all the bytes.
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes an unsigned int length: feed large entries in pieces.
  constexpr std::size_t piece = 1 << 30;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    // The last piece takes what is left: for 1.5 GiB of bytes the loop runs twice, first with 1
    // GiB and then with 0.5 GiB.
    const std::size_t length = bytes.size() - at < piece ? bytes.size() - at : piece;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(length));
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

std::string StoredZip(const std::vector<ZipEntry>& entries) {
  std::string archive;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    // Read before the header is written, so this is the header's own offset, which the central
    // directory record stores further down.
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const std::uint32_t crc = Crc32Of(entry.bytes);
    // A stored entry has equal compressed and uncompressed sizes, so one value fills both fields.
    const auto size = static_cast<std::uint32_t>(entry.bytes.size());
    const auto nameLength = static_cast<std::uint32_t>(entry.name.size());

    Put32(archive, 0x04034b50);  // local file header
    Put16(archive, 10);          // version needed: 1.0, stored
    Put16(archive, 0);           // flags
    Put16(archive, 0);           // method: stored
    Put16(archive, DosTime);
    Put16(archive, DosDate);
    Put32(archive, crc);
    Put32(archive, size);        // compressed size
    Put32(archive, size);        // uncompressed size
    Put16(archive, nameLength);
    Put16(archive, 0);           // extra field length
    // The name follows the fixed 30-byte header and the data follows the name directly, since the
    // extra field length is declared as zero.
    archive += entry.name;
    archive += entry.bytes;

    // The directory record repeats the version, flags, method, time, date, crc, sizes and name
    // length written into the local header above, so both must be kept in step when either
    // changes.
    Put32(directory, 0x02014b50);  // central directory header
    Put16(directory, (3 << 8) | 20);  // made by: Unix, 2.0
    Put16(directory, 10);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, DosTime);
    Put16(directory, DosDate);
    Put32(directory, crc);
    Put32(directory, size);
    Put32(directory, size);
    Put16(directory, nameLength);
    Put16(directory, 0);           // extra field length
    Put16(directory, 0);           // comment length
    Put16(directory, 0);           // disk number
    Put16(directory, 0);           // internal attributes
    Put32(directory, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
    Put32(directory, offset);
    directory += entry.name;
  }
  // The directory starts where the last entry's data ends; the end record needs this offset and
  // the directory's byte length.
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  Put32(archive, 0x06054b50);  // end of central directory
  // Both disk numbers are zero, for a single-disk archive; the entry count is written twice, once
  // for this disk and once in total, each cut to 16 bits by Put16.
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put16(archive, static_cast<std::uint32_t>(entries.size()));
  Put32(archive, static_cast<std::uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, 0);           // comment length
  return archive;
}

// The readme uses CR LF line ends; the archive holds exactly two entries, with readme.txt first.
std::string UpdatePackage(std::string_view version, std::uint64_t dataSize) {
  std::string readme = "signmaker ";
  readme += version;
  readme +=
      "\r\n\r\nThis archive is the update package of signmaker.\r\n"
      "Unpack it over the program's folder and start the program again.\r\n";

  // xorshift64: data that does not compress and is the same for the same size.
  std::string data(dataSize, '\0');
  // A fixed seed makes the bytes depend on dataSize alone, so with the fixed time stamp two calls
  // with the same version and size give the same archive.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (char& byte : data) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Each byte takes the top 8 bits of the state after one xorshift step.
    byte = static_cast<char>(state >> 56);
  }
  return StoredZip({{"readme.txt", std::move(readme)}, {"signmaker/update.dat", std::move(data)}});
}

// On each failure problem gets the reason and nothing is returned; the size is taken from this one
// fstat.
std::optional<PackageFile> OpenPackageFile(const std::string& path, std::uint64_t maxSize, std::string& problem) {
  PackageFile package;
  package.file.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  // A failed open and a failed fstat give the same message, built from errno as left by whichever
  // call failed.
  if (!package.file.Valid() || ::fstat(package.file.Get(), &status) != 0) {
    problem = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = path + " is no regular file";
    return std::nullopt;
  }
  package.size = static_cast<std::uint64_t>(status.st_size);
  // A size equal to maxSize is accepted.
  if (package.size > maxSize) {
    problem = path + " is larger than " + std::to_string(maxSize) + " bytes";
    return std::nullopt;
  }
  return package;
}

// memfd_create gives an anonymous file in memory, so the bytes can be served through a descriptor
// in the same way as a file opened from disk.
std::optional<PackageFile> PackageFromBytes(std::string_view bytes, std::string& problem) {
  PackageFile package;
  package.file.Reset(::memfd_create("signmaker-package", MFD_CLOEXEC));
  std::size_t written = 0;
  while (package.file.Valid() && written < bytes.size()) {
    const ssize_t count = ::write(package.file.Get(), bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; a zero or other negative count ends the loop, and the short
    // total is reported below.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  // Empty bytes skip the loop and, when memfd_create succeeds, give a valid empty package.
  if (!package.file.Valid() || written != bytes.size()) {
    problem = std::string("cannot hold the package in memory: ") + std::strerror(errno);
    return std::nullopt;
  }
  package.size = bytes.size();
  return package;
}

}  // namespace signmaker::services
