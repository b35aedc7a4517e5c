// Files and mappings on POSIX: open + ftruncate + posix_fallocate for the file at
// its full length, one mmap per view.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/code_conversion.h"
#include "platform/kernel.h"
#include "platform/linux/file_descriptor.h"

namespace signmaker::platform {
namespace {

class PosixView final : public MappedView {
 public:
  PosixView(void* address, std::size_t length) : address_(address), length_(length) {}
  ~PosixView() override { ::munmap(address_, length_); }
  PosixView(const PosixView&) = delete;
  PosixView& operator=(const PosixView&) = delete;

  std::uint8_t* Data() override { return static_cast<std::uint8_t*>(address_); }

 private:
  void* address_;
  std::size_t length_;
};

class PosixMapping final : public FileMapping {
 public:
  PosixMapping(FileDescriptor fd, std::int64_t size) : fd_(std::move(fd)), size_(size) {}

  std::unique_ptr<MappedView> MapView(std::int64_t offset, std::size_t length) override {
    if (offset < 0 || offset % ViewGranularity != 0 || length == 0) return nullptr;
    // Touching a page past the end of the file would end the process, so a view
    // stops at the mapping's end.
    if (offset > size_ || static_cast<std::uint64_t>(size_ - offset) < length) return nullptr;
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(),
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED) return nullptr;
    // A view is written once and never read. Without this the first touch of a view
    // reads ahead into large page-cache folios, and the file system then prepares and
    // dirties every block of such a folio at the first write to each of its pages: in
    // a profile of a 64 MiB download that cost more than receiving the data.
    ::madvise(address, length, MADV_RANDOM);
    return std::make_unique<PosixView>(address, length);
  }

 private:
  FileDescriptor fd_;
  std::int64_t size_;
};

class PosixFile final : public OutputFile {
 public:
  explicit PosixFile(FileDescriptor fd) : fd_(std::move(fd)) {}

  // A sparse file would take its room only as views are written into, and a write
  // into a mapped page that finds the disk full ends the process (SIGBUS); so every
  // block is allocated here, where a full disk is an ordinary failure.
  std::unique_ptr<FileMapping> Map(std::int64_t size) override {
    if (size < 0) return nullptr;
    if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) return nullptr;
    if (size > 0 && ::posix_fallocate(fd_.Get(), 0, static_cast<off_t>(size)) != 0) {
      [[maybe_unused]] const int emptied = ::ftruncate(fd_.Get(), 0);
      return nullptr;
    }
    FileDescriptor own(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
    if (!own.Valid()) return nullptr;
    return std::make_unique<PosixMapping>(std::move(own), size);
  }

 private:
  FileDescriptor fd_;
};

class PosixKernel final : public Kernel {
 public:
  std::unique_ptr<OutputFile> CreateOutputFile(const Text& path) override {
    if (path.empty()) return nullptr;
    const std::string name = CodeConversion::Default().GbkToUtf8(path);
    // O_NOFOLLOW: a link in the file's place fails the open instead of leading the
    // write elsewhere. O_NONBLOCK: a pipe in its place does not hold the caller; it
    // is refused below, as is anything else that is no regular file. The file is
    // emptied only once it is known to be one.
    FileDescriptor fd(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666));
    if (!fd.Valid()) return nullptr;
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    if (::ftruncate(fd.Get(), 0) != 0) return nullptr;
    return std::make_unique<PosixFile>(std::move(fd));
  }
};

}  // namespace

Kernel& Kernel::Default() {
  // Never destroyed: download threads may still use it while the program ends.
  static Kernel* const kernel = new PosixKernel;
  return *kernel;
}

}  // namespace signmaker::platform
