#pragma once
// What runs once the main window has been created, before the user can work with it:
// the skin, the connection test and the version check.

#include <string_view>

#include "app/program_services.h"
#include "deployment.h"
#include "update/package_downloader.h"
#include "update/update_window.h"

namespace signmaker {

inline constexpr std::string_view CurrentVersion = "6.4";
// The version channel's host, chosen at build time, and the URL whose reply carries the
// published version between its first two "&".
inline constexpr std::string_view VersionHost = SIGNMAKER_VERSION_HOST;
inline constexpr std::string_view VersionUrl =
    "http://" SIGNMAKER_VERSION_HOST "/fcg-bin/cgi_get_portrait.fcg?uins=509183726";
// The names under which the skin engine and its skin file are written.
inline constexpr std::string_view SkinEngineFileName = "jedata.dll";
inline constexpr std::string_view SkinFileName = "皮肤.she";

// The caption of both version notices, the text of the one for a published version that
// differs from ours, and the start of the one for a version that could not be read.
inline constexpr std::string_view VersionNoticeCaption = "砚禾提示您！";
inline constexpr std::string_view UpdatedNotice = "软件已经更新！请联系QQ：509183726";
inline constexpr std::string_view VersionUnreadNotice = "无法读取最新版本";

// Why ApplySkin left the program without its skin: the first failure among finding the
// skin folder, writing the two files and applying the skin file, and the folder or
// file (GBK, for people) it concerned. Ok when the skin was applied.
struct SkinOutcome {
  platform::Status why;
  Text where;
};

// Writes the skin engine and the skin file into the skin folder (platform/runtime.h),
// makes both hidden and system, and has the engine apply the skin file. A failing step
// does not stop the next (files left by an earlier start may still serve); each failure
// goes to the diagnostic log. When the skin folder cannot be found, nothing is written
// and no skin is applied. Window thread.
SkinOutcome ApplySkin(platform::Runtime& runtime, platform::SkinEngine& skin);

// What the user is told when the skin was not applied: one line, with the folder or
// file and the reason.
Text SkinNotice(const SkinOutcome& outcome);

// Reads the published version; when it is not exactly CurrentVersion, tells the user
// (that the version could not be read, and why, when the request failed, its reply is
// no success or holds no version; else that the software has been updated), runs the
// update window and ends the program. Returns only when the version is current. Window
// thread.
void CheckVersion(const ProgramServices& services, PackageDownloader& downloader, UpdateCounters& counters);

// The main window's created handler: ApplySkin (a skin not applied is told), then the
// connection test (without a connection: a notice and the end of the program, no
// request), then CheckVersion. Returns only when the main window is to be used. Window
// thread.
void OnMainWindowCreated(const ProgramServices& services, PackageDownloader& downloader,
                         UpdateCounters& counters);

}  // namespace signmaker
