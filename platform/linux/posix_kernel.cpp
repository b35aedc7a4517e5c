// Files and mappings on POSIX: open + ftruncate + posix_fallocate for the file at
// its full length, one mmap per view, rename and unlink for its name at the end.
// Threads and sleeps are the standard library's.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/kernel.h"
#include "platform/linux/file_descriptor.h"
#include "platform/linux/system_error.h"
#include "platform/paths.h"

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

  Status MapView(std::int64_t offset, std::size_t length, std::unique_ptr<MappedView>* view) override {
    view->reset();
    if (Status range = CheckViewRange(offset, length, size_); !range.IsOk()) return range;
    void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(),
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED) return ErrnoStatus(errno);
    // A view is written once and never read. Without this the first touch of a view
    // reads ahead into large page-cache folios, and the file system then prepares and
    // dirties every block of such a folio at the first write to each of its pages: in
    // a profile of a 64 MiB download that cost more than receiving the data.
    ::madvise(address, length, MADV_RANDOM);
    *view = std::make_unique<PosixView>(address, length);
    return {};
  }

 private:
  FileDescriptor fd_;
  std::int64_t size_;
};

// True when `name` still names the file open as `fd` (and is no link).
bool NamesTheFile(const std::string& name, int fd) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

class PosixFile final : public OutputFile {
 public:
  PosixFile(FileDescriptor fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}

  // A sparse file would take its room only as views are written into, and a write
  // into a mapped page that finds the disk full ends the process (SIGBUS); so every
  // block is allocated here, where a full disk is an ordinary failure.
  Status Map(std::int64_t size, std::unique_ptr<FileMapping>* mapping) override {
    mapping->reset();
    if (size < 0) return Status::InvalidArgument("a negative size");
    if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) return ErrnoStatus(errno);
    if (size > 0) {
      if (const int error = ::posix_fallocate(fd_.Get(), 0, static_cast<off_t>(size)); error != 0) {
        [[maybe_unused]] const int emptied = ::ftruncate(fd_.Get(), 0);
        if (error == ENOSPC || error == EDQUOT) {
          return Status::NoSpace("no room on the disk for " + std::to_string(size) + " bytes");
        }
        return ErrnoStatus(error);
      }
    }
    FileDescriptor own(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
    if (!own.Valid()) return ErrnoStatus(errno);
    *mapping = std::make_unique<PosixMapping>(std::move(own), size);
    return {};
  }

  // rename() takes the link at the new name away rather than following it. The old
  // name is looked at first, so that a file put in ours' place is not moved instead.
  Status Publish(const Path& path) override {
    if (!NamesTheFile(name_, fd_.Get())) return Status::NotRegularFile("the file was replaced meanwhile");
    if (::rename(name_.c_str(), path.Native().c_str()) != 0) return ErrnoStatus(errno);
    name_ = path.Native();
    return {};
  }

  Status Discard() override {
    if (!NamesTheFile(name_, fd_.Get())) return Status::NotRegularFile("the file was replaced meanwhile");
    if (::unlink(name_.c_str()) != 0) return ErrnoStatus(errno);
    return {};
  }

 private:
  FileDescriptor fd_;
  std::string name_;  // as the file system has it
};

class PosixKernel final : public Kernel {
 public:
  Status CreateOutputFile(const Path& path, std::unique_ptr<OutputFile>* file) override {
    file->reset();
    if (path.Empty()) return Status::InvalidArgument("an empty path");
    std::string name = path.Native();
    // O_NOFOLLOW: a link in the file's place fails the open instead of leading the
    // write elsewhere. O_NONBLOCK: a pipe in its place does not hold the caller; it
    // is refused below, as is anything else that is no regular file. The file is
    // emptied only once it is known to be one.
    FileDescriptor fd(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666));
    if (!fd.Valid()) return ErrnoStatus(errno);
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) return ErrnoStatus(errno);
    if (!S_ISREG(status.st_mode)) return Status::NotRegularFile("not a regular file");
    if (::ftruncate(fd.Get(), 0) != 0) return ErrnoStatus(errno);
    *file = std::make_unique<PosixFile>(std::move(fd), std::move(name));
    return {};
  }

  Status FreeSpace(const Path& path, std::uint64_t* bytes) override {
    *bytes = 0;
    const Path folder = FolderOf(path);
    struct statvfs volume {};
    if (::statvfs(folder.Empty() ? "." : folder.Native().c_str(), &volume) != 0) return ErrnoStatus(errno);
    *bytes = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    return {};
  }

  bool StartThread(std::function<void()> work) override {
    try {
      std::thread(std::move(work)).detach();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  void Sleep(std::chrono::milliseconds span) override { std::this_thread::sleep_for(span); }
};

}  // namespace

Kernel& Kernel::Default() {
  // Never destroyed: download threads may still use it while the program ends.
  static Kernel* const kernel = new PosixKernel;
  return *kernel;
}

}  // namespace signmaker::platform
