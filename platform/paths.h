#pragma once
// How paths are written inside the program: with the platform's own folder separator,
// "\\" on Windows (where "/" separates folders as well) and "/" elsewhere. The run-time
// services give folders in that form (the desktop folder ending in the separator, the
// current directory without one), and the program joins names to them with Join.
//
// In the GBK texts that the program forms, a byte that is the second half of a two-byte
// GBK character is never a separator, whatever its value. In a path (platform/path.h) no
// unit of a multi-unit letter is ever a separator or a dot, in UTF-8 and UTF-16 alike.

#include <string_view>

#include "platform/path.h"

namespace signmaker::platform {

#ifdef _WIN32
inline constexpr char FolderSeparator = '\\';
#else
inline constexpr char FolderSeparator = '/';
#endif

// True when the character `c` separates folders on this platform.
template <typename Char>
constexpr bool IsFolderSeparator(Char c) {
  return c == Char('/') || (FolderSeparator == '\\' && c == Char('\\'));
}

// True when `name` names a file by itself: not empty, not "." or "..", without a folder
// separator and, on Windows, without a character that no file name holds there.
inline bool IsPlainFileName(const Path& name) {
  const Path::String& native = name.Native();
  const Path::String dot(1, Path::Char('.'));
  if (native.empty() || native == dot || native == dot + dot) return false;
  for (const Path::Char c : native) {
    if (IsFolderSeparator(c) || c == Path::Char(0)) return false;
    if constexpr (FolderSeparator == '\\') {
      if (c < Path::Char(32) || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) return false;
    }
  }
  return true;
}

// `folder` followed by the GBK name `name`, converted once, with the folder separator
// between them unless `folder` is empty or ends with one. Any thread.
inline Path Join(const Path& folder, std::string_view name) {
  Path::String joined = folder.Native();
  if (!joined.empty() && !IsFolderSeparator(joined.back())) joined += Path::Char(FolderSeparator);
  joined += Path::FromGbk(name).Native();
  return Path(std::move(joined));
}

// The folder part of `path`: everything up to and including its last folder separator;
// empty when it has none (a bare name, in the current directory). Any thread.
inline Path FolderOf(const Path& path) {
  const Path::String& native = path.Native();
  for (std::size_t end = native.size(); end > 0; --end) {
    if (IsFolderSeparator(native[end - 1])) return Path(native.substr(0, end));
  }
  return Path();
}

}  // namespace signmaker::platform
