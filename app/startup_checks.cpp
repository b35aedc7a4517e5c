#include "app/startup_checks.h"

#include "app/program.h"
#include "platform/paths.h"
#include "resources/skin_blocks.h"
#include "web/text_between.h"

namespace signmaker {
namespace {

constexpr std::uint32_t HiddenAndSystem = platform::FileAttributeHidden | platform::FileAttributeSystem;

Bytes BytesOf(std::span<const std::uint8_t> block) { return Bytes(block.begin(), block.end()); }

}  // namespace

void ApplySkin(platform::Runtime& runtime, platform::SkinEngine& skin) {
  platform::Path directory;
  // Without it the names would point at the file system's root.
  if (platform::Status found = runtime.CurrentDirectory(&directory); !found.IsOk()) {
    runtime.LogFailure("skin: find the current directory", found);
    return;
  }
  const platform::Path engineFile = platform::Join(directory, SkinEngineFileName);
  const platform::Path skinFile = platform::Join(directory, SkinFileName);
  // No step stops the next: a file left from an earlier start may still serve.
  const auto note = [&runtime](const Text& attempted, const platform::Status& status) {
    if (!status.IsOk()) runtime.LogFailure("skin: " + attempted, status);
  };
  const Text engineName = engineFile.ToGbk();
  const Text skinName = skinFile.ToGbk();
  note("write " + engineName, runtime.WriteFile(engineFile, BytesOf(SkinEngineBlock())));
  note("write " + skinName, runtime.WriteFile(skinFile, BytesOf(SkinFileBlock())));
  note("hide " + engineName, runtime.SetFileAttributeBits(engineFile, HiddenAndSystem));
  note("hide " + skinName, runtime.SetFileAttributeBits(skinFile, HiddenAndSystem));
  note("attach " + engineName + " with " + skinName, skin.Attach(engineFile, SkinEngineBlock(), skinFile, ""));
}

void CheckVersion(const ProgramServices& services, PackageDownloader& downloader, UpdateCounters& counters) {
  platform::HttpReply reply;
  // A version that cannot be read differs from ours: the update notice follows all the same.
  if (platform::Status fetched = services.http.Get(Text(VersionUrl), &reply); !fetched.IsOk()) {
    services.runtime.LogFailure("version check: GET " + Text(VersionUrl), fetched);
  }
  const Text latest = TextBetween(TextFromBytes(reply.body), "&", "&");
  if (latest == CurrentVersion) return;

  services.toolkit.ShowMessageBox("软件已经更新！请联系QQ：509183726", "砚禾提示您！");
  {
    UpdateWindow window(services.toolkit, services.runtime, downloader, counters);
    window.RunModal();
  }
  EndProgram(services.runtime, 0);
}

void OnMainWindowCreated(const ProgramServices& services, PackageDownloader& downloader,
                         UpdateCounters& counters) {
  ApplySkin(services.runtime, services.skin);
  if (!services.runtime.IsConnected()) {
    services.toolkit.ShowMessageBox("请联网后再打开本软件", "信息：");
    EndProgram(services.runtime, 0);
  }
  CheckVersion(services, downloader, counters);
}

}  // namespace signmaker
