/*
 * Works out the name a download is saved under. FileNameFromUrl steps through the URL one whole
 * character at a time, so that no byte inside a multi-byte character is taken for a slash,
 * backslash or "?". It keeps what follows the last slash and cuts the result at the first "?".
 * DefaultFileName prefers the server's Content-Location over the URL and falls back to the URL's
 * own name. CompleteTargetPath uses PathExtension to tell a file name from a folder, and joins
 * that default name to a folder.
 */
#include "download/file_names.h"

#include <string>

#include "platform/paths.h"
#include "text/text_ops.h"

namespace signmaker {
namespace {

// Position of the last one-byte character `c` in `text`, npos when there is none.
std::size_t LastChar(std::string_view text, char c) {
  // The scan runs forward by whole characters instead of using rfind, remembering each match, so
  // the last match found is the answer.
  std::size_t found = std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); at += CharLength(text, at)) {
    if (text[at] == c) found = at;
  }
  return found;
}

std::size_t FirstChar(std::string_view text, char c) {
  for (std::size_t at = 0; at < text.size(); at += CharLength(text, at)) {
    if (text[at] == c) return at;
  }
  return std::string_view::npos;
}

using PathView = std::basic_string_view<platform::Path::Char>;

// Position of the last folder separator of `path`, npos when there is none. No unit of
// a multi-unit letter of a path is a separator or a dot.
std::size_t LastSeparator(PathView path) {
  // Stepping back one code unit at a time is enough here, because no unit of a multi-unit letter
  // can be a separator.
  for (std::size_t at = path.size(); at > 0; --at) {
    if (platform::IsFolderSeparator(path[at - 1])) return at - 1;
  }
  return PathView::npos;
}

bool EndsWithSeparator(PathView path) { return !path.empty() && platform::IsFolderSeparator(path.back()); }

// The last non-empty piece of `path` between separators (a trailing separator adds no piece).
PathView LastPiece(PathView path) {
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  const std::size_t separator = LastSeparator(path);
  return separator == PathView::npos ? path : path.substr(separator + 1);
}

// A Content-Location value longer than this is not read.
constexpr std::size_t LocationLimit = 254;

}  // namespace

platform::Path::String PathExtension(const platform::Path& path) {
  const PathView native = path.Native();
  const std::size_t separator = LastSeparator(native);
  // Only the last piece is searched, so "/home/a.b/setup" gives nothing.
  const PathView last = separator == PathView::npos ? native : native.substr(separator + 1);
  const std::size_t dot = last.rfind(platform::Path::Char('.'));
  // The dot is kept, and only the last one counts: "pkg.tar.gz" gives ".gz".
  return dot == PathView::npos ? platform::Path::String() : platform::Path::String(last.substr(dot));
}

Text FileNameFromUrl(std::string_view url) {
  Text name;
  name.reserve(url.size());
  for (std::size_t at = 0; at < url.size(); at += CharLength(url, at)) {
    const std::size_t length = CharLength(url, at);
    // Only a one-byte backslash becomes "/"; the same byte inside a longer character is copied
    // unchanged.
    if (length == 1 && url[at] == '\\') {
      name += '/';
    } else {
      name.append(url.substr(at, length));
    }
  }
  const std::size_t slash = LastChar(name, '/');
  if (slash != std::string_view::npos) name.erase(0, slash + 1);
  const std::size_t query = FirstChar(name, '?');
  if (query != std::string_view::npos) name.erase(query);
  return name;
}

Text DefaultFileName(const Text& url, platform::HttpClient& http, platform::Runtime& runtime) {
  if (!runtime.IsConnected()) return FileNameFromUrl(url);
  const Text agent = "我的下载" + std::to_string(runtime.MillisecondsSinceStart());
  std::unique_ptr<platform::HttpStream> reply;
  if (platform::Status opened = http.Open(url, Text(), agent, false, &reply); !opened.IsOk()) {
    runtime.LogFailure("ask " + url + " for its file name (the URL's own is taken)", opened);
    return FileNameFromUrl(url);
  }
  const std::optional<Text> location = reply->ContentLocation();
  // A Content-Location that is missing or longer than 254 bytes falls back to the URL's own name.
  if (!location || location->size() > LocationLimit) return FileNameFromUrl(url);
  return FileNameFromUrl(*location);
}

platform::Path CompleteTargetPath(const platform::Path& targetPath, const Text& url, platform::HttpClient& http,
                                  platform::Runtime& runtime) {
  platform::Path path = targetPath;
  if (PathExtension(path).empty()) path = platform::Join(path, DefaultFileName(url, http, runtime));
  // The "." is looked for in the whole path, so a dot in any folder's name is enough to prevent
  // the last piece from being doubled.
  if (path.Native().find(platform::Path::Char('.')) == platform::Path::String::npos) {
    platform::Path::String native = path.Native();
    const platform::Path::String last(LastPiece(native));
    // A separator is added only when the path does not already end with one, so no empty piece is
    // made between them.
    if (!EndsWithSeparator(native)) native += platform::Path::Char(platform::FolderSeparator);
    native += last;
    path = platform::Path(std::move(native));
  }
  return path;
}

}  // namespace signmaker
