#pragma once
// How paths are written inside the program: GBK texts with the platform's own folder
// separator, "\\" on Windows (where "/" separates folders as well) and "/" elsewhere.
// The run-time services give folders in that form (the desktop folder ending in the
// separator, the current directory without one), and the program joins names to them
// with FolderSeparator. A byte that is the second half of a two-byte GBK character is
// never a separator, whatever its value.

namespace signmaker::platform {

#ifdef _WIN32
inline constexpr char FolderSeparator = '\\';
#else
inline constexpr char FolderSeparator = '/';
#endif

// True when the one-byte character `c` separates folders on this platform.
constexpr bool IsFolderSeparator(char c) { return c == '/' || (FolderSeparator == '\\' && c == '\\'); }

}  // namespace signmaker::platform
