#pragma once
// Run-time services of the operating system: files, folders, the network state,
// the program's end. No operation throws; any thread may call them unless said.

#include <cstdint>
#include <string_view>

#include "platform/path.h"
#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform {

// File attribute bits as the program knows them.
inline constexpr std::uint32_t FileAttributeHidden = 2;
inline constexpr std::uint32_t FileAttributeSystem = 4;

class Runtime {
 public:
  virtual ~Runtime() = default;

  // True when the computer is connected to a network beyond itself.
  virtual bool IsConnected() = 0;

  // Sets `*folder` to the current user's desktop folder, ending in the folder separator
  // (platform/paths.h), as the system names it. On failure it is empty and the status
  // says why (SystemError).
  virtual Status DesktopFolder(Path* folder) = 0;

  // Sets `*folder` to the folder that the program writes its skin engine and skin file
  // into, without a trailing folder separator (but for a root such as "C:\\"), as the
  // system names it. On Windows it is the process's current directory. On Linux it is
  // the program's own folder among the user's cached files, "signmaker" in
  // $XDG_CACHE_HOME (in ~/.cache when that is unset or not absolute), never the folder
  // the program was started from; it is made, for the user alone, when it is missing.
  // On failure it is empty and the status says why: SystemError (no home folder, a
  // folder that cannot be made, with the system's own text), NoSpace, NotRegularFile
  // (something other than a folder stands under its name).
  virtual Status SkinFolder(Path* folder) = 0;

  // Creates the file at `path`, or replaces it whole when it exists, so that it
  // holds exactly `bytes`. Readers never see it half written; when the write fails,
  // an existing file stays as it was. A symbolic link at `path` is replaced by the
  // file, never written through. Failures: InvalidArgument (a path that names no
  // file), NoSpace, SystemError with the system's own text.
  virtual Status WriteFile(const Path& path, const Bytes& bytes) = 0;

  // Gives the regular file at `path` the attribute bits `attributes` (all others
  // cleared). A symbolic link is never followed: its target keeps its attributes and
  // the call fails (NotRegularFile, as for any other thing that is no regular file).
  // Other failures: SystemError.
  virtual Status SetFileAttributeBits(const Path& path, std::uint32_t attributes) = 0;

  // Marks the regular file at `path` as one that came from `url` on the internet, as
  // browsers mark their downloads, so that the system warns before it is opened: on
  // Windows the internet zone in its Zone.Identifier stream (nothing is written on a
  // volume that keeps no such streams), on Linux the URL in its user.xdg.origin.url
  // attribute. A link is never followed. Failures: NotRegularFile, SystemError.
  virtual Status MarkFromInternet(const Path& path, std::string_view url) = 0;

  // Writes one line to the program's diagnostic log: what was attempted (GBK, for
  // example "save /home/a/Desktop/x.jpg") and why it failed. The log is standard error
  // on Linux; on Windows the debugger's output, and standard error when the program
  // has one. There is no log file. Lines of different threads never mix.
  virtual void LogFailure(std::string_view attempted, const Status& why) = 0;

  // Milliseconds since the system started (wraps at 2^32).
  virtual std::uint32_t MillisecondsSinceStart() = 0;

  // Registers `routine` to run once when the program ends, by returning from main or
  // through EndProcess. Window thread.
  virtual void AtProgramEnd(void (*routine)()) = 0;

  // Runs the registered end routines and ends the process with `code`. Window thread.
  [[noreturn]] virtual void EndProcess(int code) = 0;

  // The operating system's services.
  static Runtime& Default();
};

}  // namespace signmaker::platform
