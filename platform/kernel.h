#pragma once
// What the downloader needs of the system: files written through memory mappings (the
// output file of a download, created at its full length and filled block by block
// through small writable views), threads that nobody waits for, and sleeps.
// No operation throws. Locks and memory pools are the standard library's and are used
// directly.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/path.h"
#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform {

// View offsets are multiples of this.
inline constexpr std::int64_t ViewGranularity = 65536;

// Ok when a view of `length` bytes at `offset` starts on ViewGranularity, is not empty
// and ends within a mapping of `mappingSize` bytes; otherwise the InvalidArgument that
// FileMapping::MapView returns. Touching a page past the end of a mapped file ends the
// process, so both backends check this before they map.
Status CheckViewRange(std::int64_t offset, std::size_t length, std::int64_t mappingSize);

// A writable view of part of a mapped file. Destroying it unmaps it; what was
// written stays in the file.
class MappedView {
 public:
  virtual ~MappedView() = default;
  // The first byte of the view.
  virtual std::uint8_t* Data() = 0;
};

// The read-write mapping of a whole file. It does not need its OutputFile to stay
// open. MapView may be called from several threads at once.
class FileMapping {
 public:
  virtual ~FileMapping() = default;
  // Sets `*view` to a view of `length` bytes from `offset`, a multiple of
  // ViewGranularity. On failure `*view` is null: InvalidArgument for a bad offset, a
  // length of 0 or a view that would reach past the end of the mapping; SystemError
  // when the system refuses the view.
  virtual Status MapView(std::int64_t offset, std::size_t length, std::unique_ptr<MappedView>* view) = 0;
};

// A file open for reading and writing, under the name it was created with. Destroying
// it closes it and leaves the file where it is.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Gives the file exactly `size` bytes, zero-filled and allocated on the disk, and
  // sets `*mapping` to its read-write mapping, so that writing into a view never fails
  // for want of room. A size of 0 gives a mapping in which no view can be mapped. On
  // failure `*mapping` is null: InvalidArgument (a negative size), NoSpace (the disk
  // has no room for it; the file is then left empty), SystemError. One thread at a time.
  virtual Status Map(std::int64_t size, std::unique_ptr<FileMapping>* mapping) = 0;

  // Gives the file the name `path` in its folder, replacing what has that name: a
  // file, or a link, which is replaced and never followed. Call it once every mapping
  // and view of the file is gone. Fails with NotRegularFile when another program has
  // put something else under the file's name meanwhile (where the system lets it:
  // Linux), which is then neither moved nor changed; with SystemError when the system
  // refuses. One thread at a time.
  virtual Status Publish(const Path& path) = 0;

  // Removes the file from its folder (when it closes, on Windows), unless another
  // program has put something else under its name, which is left alone. Call it once
  // every mapping and view is gone.
  virtual Status Discard() = 0;
};

class Kernel {
 public:
  virtual ~Kernel() = default;

  // Creates the file at `path` anew for reading and writing and sets `*file`:
  // an existing file there is emptied. Folders are not created. A symbolic link (or any
  // other thing that is not a regular file) at `path` is never followed, emptied or
  // replaced: the call fails (NotRegularFile), so that nothing outside the target
  // folder is written and the link stays as its owner made it. Other failures:
  // InvalidArgument (an empty path), SystemError. On failure `*file` is null. Any thread.
  virtual Status CreateOutputFile(const Path& path, std::unique_ptr<OutputFile>* file) = 0;

  // Sets `*bytes` to the room the calling user may still fill on the volume of the
  // folder that a file at `path` goes into (the current directory for a bare name).
  // On failure `*bytes` is 0: SystemError (the folder does not exist, or the system
  // cannot tell). Any thread.
  virtual Status FreeSpace(const Path& path, std::uint64_t* bytes) = 0;

  // Runs `work` on a new thread, which nobody waits for. False when no thread can be
  // made; `work` then never runs. Any thread.
  virtual bool StartThread(std::function<void()> work) = 0;

  // Holds the calling thread for `span`. Any thread.
  virtual void Sleep(std::chrono::milliseconds span) = 0;

  // The operating system's files and mappings.
  static Kernel& Default();
};

}  // namespace signmaker::platform
