#include "app/startup_checks.h"

#include <string>

#include "app/program.h"
#include "maker/make_sign.h"
#include "platform/paths.h"
#include "resources/skin_blocks.h"
#include "web/failure_texts.h"
#include "web/text_between.h"

namespace signmaker {
namespace {

constexpr std::uint32_t HiddenAndSystem = platform::FileAttributeHidden | platform::FileAttributeSystem;

Bytes BytesOf(std::span<const std::uint8_t> block) { return Bytes(block.begin(), block.end()); }

// Why the published version could not be read from what the version channel gave;
// empty when it could: the request brought a success and a version between two "&".
Text WhyVersionUnread(const platform::Status& fetched, int status, const Text& latest) {
  if (!fetched.IsOk()) return FailurePhrase(fetched);
  if (status < 200 || status > 299) return "回复状态 " + std::to_string(status);
  if (latest.empty()) return "回复中没有版本号";
  return {};
}

}  // namespace

SkinOutcome ApplySkin(platform::Runtime& runtime, platform::SkinEngine& skin) {
  platform::Path folder;
  // Without it the names would point at the file system's root.
  if (platform::Status found = runtime.SkinFolder(&folder); !found.IsOk()) {
    runtime.LogFailure("skin: find the skin folder", found);
    return {found, {}};
  }
  const platform::Path engineFile = platform::Join(folder, SkinEngineFileName);
  const platform::Path skinFile = platform::Join(folder, SkinFileName);
  const Text engineName = engineFile.ToGbk();
  const Text skinName = skinFile.ToGbk();
  SkinOutcome outcome;
  // No step stops the next: a file left from an earlier start may still serve. The
  // first failure is the one the user is told of, should the skin not be applied.
  const auto note = [&](const Text& attempted, const Text& where, const platform::Status& status) {
    if (status.IsOk()) return;
    runtime.LogFailure("skin: " + attempted, status);
    if (outcome.why.IsOk()) outcome = {status, where};
  };
  note("write " + engineName, engineName, runtime.WriteFile(engineFile, BytesOf(SkinEngineBlock())));
  note("write " + skinName, skinName, runtime.WriteFile(skinFile, BytesOf(SkinFileBlock())));
  // The marks are the files' own business: a skin applied without them is applied.
  for (const platform::Path* file : {&engineFile, &skinFile}) {
    if (platform::Status hidden = runtime.SetFileAttributeBits(*file, HiddenAndSystem); !hidden.IsOk()) {
      runtime.LogFailure("skin: hide " + file->ToGbk(), hidden);
    }
  }
  const platform::Status attached = skin.Attach(engineFile, SkinEngineBlock(), skinFile, "");
  if (attached.IsOk()) return {};
  note("attach " + engineName + " with " + skinName, engineName, attached);
  return outcome;
}

Text SkinNotice(const SkinOutcome& outcome) {
  const Text where = outcome.where.empty() ? Text() : outcome.where + "：";
  return "皮肤无法应用（" + where + FailurePhrase(outcome.why) + "），窗口将以默认外观显示";
}

void CheckVersion(const ProgramServices& services, PackageDownloader& downloader, UpdateCounters& counters) {
  platform::HttpReply reply;
  const platform::Status fetched = services.http.Get(Text(VersionUrl), &reply);
  const Text latest = TextBetween(TextFromBytes(reply.body), "&", "&");
  if (latest == CurrentVersion) return;

  // A version that cannot be read is not a new one: the user is told which it is. The
  // update follows all the same.
  const Text unread = WhyVersionUnread(fetched, reply.status, latest);
  if (!fetched.IsOk()) {
    services.runtime.LogFailure("version check: GET " + Text(VersionUrl), fetched);
  } else if (!unread.empty()) {
    services.runtime.LogFailure("version check: GET " + Text(VersionUrl),
                                platform::Status::BadReply("the reply (status " + std::to_string(reply.status) +
                                                           ") holds no version between two \"&\""));
  }
  const Text notice = unread.empty() ? Text(UpdatedNotice)
                                     : Text(VersionUnreadNotice) + "（版本服务器 " + Text(VersionHost) + "：" +
                                           unread + "），请联系QQ：509183726";
  services.toolkit.ShowMessageBox(notice, Text(VersionNoticeCaption));
  {
    UpdateWindow window(services.toolkit, services.runtime, downloader, counters);
    window.RunModal();
  }
  EndProgram(services.runtime, 0);
}

void OnMainWindowCreated(const ProgramServices& services, PackageDownloader& downloader,
                         UpdateCounters& counters) {
  if (const SkinOutcome skin = ApplySkin(services.runtime, services.skin); !skin.why.IsOk()) {
    services.toolkit.ShowMessageBox(SkinNotice(skin), Text(InformationCaption));
  }
  if (!services.runtime.IsConnected()) {
    services.toolkit.ShowMessageBox("请联网后再打开本软件", Text(InformationCaption));
    EndProgram(services.runtime, 0);
  }
  CheckVersion(services, downloader, counters);
}

}  // namespace signmaker
