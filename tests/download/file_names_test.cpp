// The output file's name and path, and how a total is cut into ranges.
#include <gtest/gtest.h>

#include "download/download_task.h"
#include "download/file_names.h"
#include "platform/paths.h"
#include "tests/download/download_fixtures.h"
#include "tests/support/scripted_http_server.h"

namespace signmaker {
namespace {

using fakes::FakeRuntime;
using testing::HttpResponse;
using testing::ScriptedHttpServer;

TEST(FileNameFromUrl, KeepsTheLastSegmentWithoutItsQuery) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://h.example/files/pkg.zip?x=1", "pkg.zip"},
      {"pkg.zip", "pkg.zip"},
      {"http://h.example/dir/", ""},
      {"C:\\dl\\setup.exe", "setup.exe"},
      {"http://h.example/a?b/c.zip", "c.zip"},  // the query is cut after the last "/"
      {"http://h.example/a.zip?x?y", "a.zip"},
      // The second byte of this two-byte character is a backslash; it is no separator.
      {"http://h.example/\x95\\.zip", "\x95\\.zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameFromUrl(c.url), c.name) << c.url;
}

// A path of the tests, written with "/", in the platform's own form.
platform::Path Native(std::string_view path) {
  Text native(path);
  for (char& c : native) {
    if (c == '/') c = platform::FolderSeparator;
  }
  return platform::Path::FromGbk(native);
}

// The extension of the path `path` (GBK text) as GBK text.
Text ExtensionOf(std::string_view path) {
  return platform::Path(PathExtension(platform::Path::FromGbk(path))).ToGbk();
}

TEST(PathExtension, LooksAtTheLastPartOnly) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"/dl/pkg.zip", ".zip"}, {"/dl/pkg.tar.gz", ".gz"}, {"/d.l/setup", ""},
      {"/dl/", ""},            {"name.", "."},            {"/dl/.hidden", ".hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Path(PathExtension(Native(c.path))).ToGbk(), c.extension) << Native(c.path).ToGbk();
  }
  // A backslash separates folders on Windows only; elsewhere it is part of a name.
  const bool windows = platform::FolderSeparator == '\\';
  EXPECT_EQ(ExtensionOf("C:\\Users\\a.b\\Desktop\\setup"), windows ? "" : ".b\\Desktop\\setup");
  EXPECT_EQ(ExtensionOf("C:\\Users\\a.b/Desktop\\pkg.zip"), ".zip");
  // The second byte of this two-byte character is a backslash; as a path it is a letter
  // of its own, and no separator.
  EXPECT_EQ(ExtensionOf("C:\\d.l\\\x95\\"), windows ? "" : ".l\\\x95\\");
}

TEST(CompleteTargetPath, AddsTheNameToAFolder) {
  // Offline, the name comes from the URL and no request is made.
  FakeRuntime offline(false);
  const struct {
    const char* target;
    const char* url;
    const char* path;
  } cases[] = {
      {"/dl/", "http://h.example/files/pkg.zip", "/dl/pkg.zip"},
      {"/dl", "http://h.example/files/pkg.zip", "/dl/pkg.zip"},
      {"/dl/out.bin", "http://h.example/files/pkg.zip", "/dl/out.bin"},
      {"/d.l/setup", "http://h.example/getfile", "/d.l/setup/getfile"},
      // A path with no "." at all gets its last part once more.
      {"/dl/setup", "http://h.example/dir/", "/dl/setup/setup"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompleteTargetPath(Native(c.target), c.url, platform::HttpClient::Default(), offline), Native(c.path))
        << Native(c.target).ToGbk() << " " << c.url;
  }
  if (platform::FolderSeparator != '\\') return;
  // The update window's folder on Windows, and a user folder with a dot in its name.
  const struct {
    const char* target;
    const char* path;
  } windows[] = {
      {"C:\\Users\\Administrator\\Desktop\\", "C:\\Users\\Administrator\\Desktop\\pkg.zip"},
      {"C:\\Users\\a.b\\Desktop\\setup", "C:\\Users\\a.b\\Desktop\\setup\\pkg.zip"},
      {"D:\\dl", "D:\\dl\\pkg.zip"},
      {"D:/dl/", "D:/dl/pkg.zip"},
  };
  for (const auto& c : windows) {
    EXPECT_EQ(CompleteTargetPath(platform::Path::FromGbk(c.target), "http://h.example/files/pkg.zip",
                                 platform::HttpClient::Default(), offline),
              platform::Path::FromGbk(c.path))
        << c.target;
  }
}

TEST(DefaultFileName, TakesTheServersContentLocationWithoutFollowingRedirects) {
  ScriptedHttpServer server;
  server.Enqueue(HttpResponse(302, "Location: /elsewhere.zip\r\nContent-Location: /real/name.zip?v=2\r\n"));
  FakeRuntime online(true);
  EXPECT_EQ(DefaultFileName(server.Url("/get?id=1"), platform::HttpClient::Default(), online), "name.zip");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].RequestLine(), "GET /get?id=1 HTTP/1.1");
  EXPECT_EQ(requests[0].Header("User-Agent"), "我的下载5731906");
  EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
}

TEST(DefaultFileName, FallsBackToTheUrl) {
  FakeRuntime online(true);
  FakeRuntime offline(false);
  {  // no Content-Location in the reply
    ScriptedHttpServer server;
    server.Enqueue(HttpResponse(200));
    EXPECT_EQ(DefaultFileName(server.Url("/files/pkg.zip"), platform::HttpClient::Default(), online), "pkg.zip");
  }
  {  // offline: not even asked
    ScriptedHttpServer server;
    EXPECT_EQ(DefaultFileName(server.Url("/files/pkg.zip"), platform::HttpClient::Default(), offline), "pkg.zip");
    EXPECT_TRUE(server.Requests().empty());
  }
  {  // no reply at all
    ScriptedHttpServer server;
    server.Enqueue(std::string());
    EXPECT_EQ(DefaultFileName(server.Url("/files/pkg.zip"), platform::HttpClient::Default(), online), "pkg.zip");
  }
  {  // a location too long to be read
    ScriptedHttpServer server;
    server.Enqueue(HttpResponse(200, "Content-Location: /" + std::string(300, 'a') + ".zip\r\n"));
    EXPECT_EQ(DefaultFileName(server.Url("/files/pkg.zip"), platform::HttpClient::Default(), online), "pkg.zip");
  }
}

TEST(RangeCountOf, IsTheCeilingOfTotalOverRangeSize) {
  const struct {
    std::int32_t total, ranges;
  } cases[] = {{1, 1}, {500000, 1}, {1048576, 1}, {1048577, 2}, {3145728, 3}, {5000000, 5},
               {2147483647, 2048}};
  for (const auto& c : cases) EXPECT_EQ(RangeCountOf(c.total, RangeSize), c.ranges) << c.total;
}

}  // namespace
}  // namespace signmaker
