#pragma once
// Run-time services of the operating system: files, folders, the network state,
// the program's end. No operation throws; any thread may call them unless said.

#include <cstdint>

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

  // The current user's desktop folder as GBK text ending in the folder separator
  // (platform/paths.h); empty when it cannot be determined.
  virtual Text DesktopFolder() = 0;

  // The process's current directory as GBK text, without a trailing folder separator
  // (but for a root such as "C:\\"); empty on failure.
  virtual Text CurrentDirectory() = 0;

  // Creates the file at `path` (GBK), or replaces it whole when it exists, so that it
  // holds exactly `bytes`. Readers never see it half written; when the write fails,
  // an existing file stays as it was. A symbolic link at `path` is replaced by the
  // file, never written through. Returns false when the file could not be written.
  virtual bool WriteFile(const Text& path, const Bytes& bytes) = 0;

  // Gives the regular file at `path` the attribute bits `attributes` (all others
  // cleared). A symbolic link is never followed: its target keeps its attributes and
  // the call fails. Returns false when the attributes could not be set.
  virtual bool SetFileAttributeBits(const Text& path, std::uint32_t attributes) = 0;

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
