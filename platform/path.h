#pragma once
// A path as the system itself writes it: UTF-8 bytes on Linux, UTF-16 units on
// Windows. The folders the system hands the program (the desktop, the current
// directory) come as paths and reach the files the program writes unchanged, whatever
// letters their names hold. The names the program forms itself are GBK texts and are
// converted once, where they are joined to a folder (platform/paths.h).

#include <string>
#include <string_view>
#include <utility>

#include "platform/types.h"

namespace signmaker::platform {

class Path {
 public:
#ifdef _WIN32
  using Char = wchar_t;
#else
  using Char = char;
#endif
  using String = std::basic_string<Char>;

  Path() = default;
  explicit Path(String native) : native_(std::move(native)) {}

  // GBK text the program formed (a file name, or a whole path it was given as text)
  // as a path; a byte sequence that is no GBK character becomes "?". Any thread.
  static Path FromGbk(std::string_view gbk);

  // The path for people: in messages and in the diagnostic log. A letter that GBK
  // cannot hold becomes "?", so the text is never turned back into a path. Any thread.
  Text ToGbk() const;

  const String& Native() const { return native_; }
  bool Empty() const { return native_.empty(); }

  friend bool operator==(const Path&, const Path&) = default;

 private:
  String native_;
};

}  // namespace signmaker::platform
