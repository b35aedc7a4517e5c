// The checks that run once the main window has been created, with every machine
// service faked: skin, connection test, version check, update window, end.

#include "app/startup_checks.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "resources/skin_blocks.h"
#include "resources/update_window_def.h"
#include "tests/app/startup_fakes.h"
#include "tests/support/recording_downloader.h"
#include "update/update_texts.h"

namespace signmaker {
namespace {

using fakes::Log;

// The skin folder as the platform writes it; the skin files go into it with the
// platform's separator (on Windows C:\work gives C:\work\jedata.dll).
#ifdef _WIN32
const Text WorkDir = "C:\\work";
#else
const Text WorkDir = "/work/dir";
#endif
const Text EngineFile = WorkDir + platform::FolderSeparator + "jedata.dll";
const Text SkinFile = WorkDir + platform::FolderSeparator + "皮肤.she";

class StartupChecksTest : public testing::Test, protected fakes::FakeServices {
 protected:
  StartupChecksTest() { runtime.skinFolder = WorkDir; }

  // The exit code when the checks ended the program; nullopt when they returned.
  std::optional<int> Run() {
    try {
      OnMainWindowCreated(services, downloader, counters);
    } catch (const fakes::ProcessEnded& ended) {
      return ended.code;
    }
    return std::nullopt;
  }

  fakes::RecordingDownloader downloader;
  UpdateCounters counters;
};

const Log SkinSteps = {
    "WriteFile " + EngineFile,
    "WriteFile " + SkinFile,
    "SetFileAttributeBits " + EngineFile + " 6",
    "SetFileAttributeBits " + SkinFile + " 6",
    "Attach " + EngineFile + " " + SkinFile + " []",
};

Log Then(Log first, const Log& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// The version channel answers `text`.
fakes::FakeHttpClient::Answer Reply(std::string_view text) { return {{}, {200, Bytes(text.begin(), text.end()), {}}}; }

TEST_F(StartupChecksTest, TheSkinIsWrittenMarkedAndAppliedBeforeTheConnectionTest) {
  http.getAnswer = Reply("&6.4&");
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(log, Then(SkinSteps, {"IsConnected", "Get " + Text(VersionUrl)}));

  ASSERT_EQ(runtime.writes.size(), 2u);
  const auto engine = SkinEngineBlock();
  const auto skinFile = SkinFileBlock();
  EXPECT_EQ(runtime.writes[0].bytes, Bytes(engine.begin(), engine.end()));
  EXPECT_EQ(runtime.writes[1].bytes, Bytes(skinFile.begin(), skinFile.end()));
  // The engine is loaded only if the written file still holds the program's own block.
  EXPECT_EQ(skin.expected.data(), engine.data());
  EXPECT_EQ(skin.expected.size(), engine.size());
}

// A skin that is not applied is told, with the first failure that kept it off, and
// start-up goes on; files left by an earlier start that still serve need no word.
TEST_F(StartupChecksTest, ASkinNotAppliedIsToldAndStartUpGoesOn) {
  const platform::Status denied = platform::Status::SystemError("Permission denied");
  const platform::Status notLoaded = platform::Status::NotLoaded("cannot load: noexec");
  struct Case {
    const char* name;
    Text skinFolder;
    platform::Status write, attach;
    Log steps;     // before the connection test
    Text notice;   // empty: none
  };
  const Case cases[] = {
      {"no skin folder", "", {}, {}, {}, "皮肤无法应用（no skin folder），窗口将以默认外观显示"},
      {"the folder takes no files", WorkDir, denied, notLoaded, SkinSteps,
       "皮肤无法应用（" + EngineFile + "：Permission denied），窗口将以默认外观显示"},
      {"files of an earlier start serve", WorkDir, denied, {}, SkinSteps, ""},
      {"the engine cannot be loaded", WorkDir, {}, notLoaded, SkinSteps,
       "皮肤无法应用（" + EngineFile + "：cannot load: noexec），窗口将以默认外观显示"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    runtime.failures.clear();
    runtime.skinFolder = c.skinFolder;
    runtime.writeOutcome = c.write;
    skin.outcome = c.attach;
    http.getAnswer = Reply("&6.4&");
    EXPECT_EQ(Run(), std::nullopt);
    Log expected = c.steps;
    if (!c.notice.empty()) expected.push_back("MessageBox 信息： " + c.notice);
    EXPECT_EQ(log, Then(expected, {"IsConnected", "Get " + Text(VersionUrl)}));
    // Whatever failed is in the log as well.
    EXPECT_EQ(runtime.failures.empty(), c.write.IsOk() && c.attach.IsOk() && !c.skinFolder.empty());
  }
}

// The start-up keeps its course through every failure, and the log has each one.
TEST_F(StartupChecksTest, FailuresAreLoggedAndStartUpKeepsItsCourse) {
  runtime.writeOutcome = platform::Status::SystemError("Permission denied");
  http.getAnswer = {platform::Status::TimedOut("timed out after 60 s"), {}};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log, Then(SkinSteps, {"IsConnected", "Get " + Text(VersionUrl),
                                  "MessageBox 砚禾提示您！ 无法读取最新版本（版本服务器 " + Text(VersionHost) +
                                      "：服务器响应超时），请联系QQ：509183726",
                                  "RunModal UpdateWindow", "EndProcess 0"}));
  EXPECT_EQ(runtime.failures, (std::vector<std::string>{
                                  "skin: write " + EngineFile + ": Permission denied",
                                  "skin: write " + SkinFile + ": Permission denied",
                                  "version check: GET " + Text(VersionUrl) + ": timed out after 60 s",
                              }));
}

TEST_F(StartupChecksTest, WithoutAConnectionTheProgramEndsAfterANoticeAndSendsNothing) {
  runtime.connected = false;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log, Then(SkinSteps, {"IsConnected", "MessageBox 信息： 请联网后再打开本软件", "EndProcess 0"}));
  EXPECT_TRUE(downloader.starts.empty());
}

// Only the exact version between the first two "&" of a successful reply is current.
// Any other version read is told as an update; a version that could not be read is told
// as such, with the host and why; the update window and the end follow either way.
TEST_F(StartupChecksTest, OnlyTheExactVersionIsCurrentAndAnUnreadOneIsToldAsSuch) {
  using namespace std::string_view_literals;
  const Text updated = "软件已经更新！请联系QQ：509183726";
  const auto unread = [](std::string_view why) {
    return "无法读取最新版本（版本服务器 " + Text(VersionHost) + "：" + Text(why) + "），请联系QQ：509183726";
  };
  const struct {
    std::string_view reply;
    Text notice;  // empty: the version is current
    int status = 200;
  } cases[] = {
      {"abc&6.4&def", ""},
      {"&6.4&&6.5&", ""},
      {"&6.4&\0tail"sv, ""},
      {"&6.4&", "", 503},
      {"&6.5&", updated},
      {"&6.40&", updated},
      {"& 6.4&", updated},
      {"&6.4", unread("回复中没有版本号")},
      {"6.4", unread("回复中没有版本号")},
      {"", unread("回复中没有版本号")},
      {"&", unread("回复中没有版本号")},
      {"&&", unread("回复中没有版本号")},
      {"&&6.4&", unread("回复中没有版本号")},
      {"\0&6.4&"sv, unread("回复中没有版本号")},
      {"<a href=\"?a=1&b=2&c\">", unread("回复状态 404"), 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reply [" << Text(c.reply) << "] status " << c.status);
    log.clear();
    runtime.failures.clear();
    downloader.starts.clear();
    http.getAnswer = {{}, {c.status, Bytes(c.reply.begin(), c.reply.end()), {}}};
    const Log checked = Then(SkinSteps, {"IsConnected", "Get " + Text(VersionUrl)});
    if (c.notice.empty()) {
      EXPECT_EQ(Run(), std::nullopt);
      EXPECT_EQ(log, checked);
      EXPECT_TRUE(downloader.starts.empty());
    } else {
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(log, Then(checked, {"MessageBox 砚禾提示您！ " + c.notice, "RunModal UpdateWindow", "EndProcess 0"}));
      // A version that could not be read is in the log too.
      EXPECT_EQ(runtime.failures.size(), c.notice == updated ? 0u : 1u);
      // The update window started the package download while it was open.
      ASSERT_EQ(downloader.starts.size(), 1u);
      EXPECT_EQ(downloader.starts[0].targetPath, runtime.desktopFolder + LastUrlSegment(PackageUrl));
    }
  }
}

}  // namespace
}  // namespace signmaker
