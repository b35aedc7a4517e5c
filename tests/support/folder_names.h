#pragma once
// Names of the folders users have, for tests that take the program's files through
// them: plain ASCII, Chinese, and names with letters that GBK lacks (Latin letters
// of Nordic names, Korean, an emoji), which the program must keep as the system gives
// them.

#include <filesystem>
#include <string>
#include <vector>

namespace signmaker::testing {

inline const std::vector<std::u8string>& FolderNames() {
  static const std::vector<std::u8string> names = {
      u8"plain folder", u8"举牌 图片", u8"Øyvind Ærø", u8"사진 폴더", u8"emoji \U0001F600 folder",
  };
  return names;
}

// `name` as a path of the system's own encoding, for std::filesystem.
inline std::filesystem::path FolderPath(const std::filesystem::path& parent, const std::u8string& name) {
  return parent / std::filesystem::path(name);
}

}  // namespace signmaker::testing
