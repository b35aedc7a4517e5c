// The main window on the window toolkit, worked through the toolkit's driver as a person
// would, against a scripted sign service on loopback: the make beside the window, its
// keys, and the ways the picture leaves the program.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "maker/main_window.h"
#include "maker/make_sign.h"
#include "platform/code_conversion.h"
#include "platform/paths.h"
#include "platform/png/png_reader.h"
#include "resources/main_window_def.h"
#include "tests/maker/jpeg_writer.h"
#include "tests/maker/toolkit_driver.h"
#include "tests/support/forwarding_services.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/temp_folder.h"

namespace signmaker::toolkit_test {
namespace {

namespace names = MainWindowControls;
using namespace std::chrono_literals;

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
std::string Utf8(const Text& gbk) { return platform::CodeConversion::Default().GbkToUtf8(gbk); }
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The size of a PNG picture; 0 x 0 for bytes that are none.
std::pair<unsigned, unsigned> PngSize(const Bytes& png) {
  std::pair<unsigned, unsigned> size{0, 0};
  std::vector<std::uint8_t> pixels;
  const bool decoded = platform::png::DecodePngRgba(png, [&](unsigned width, unsigned height) {
    size = {width, height};
    pixels.resize(std::size_t{width} * height * 4);
    return pixels.data();
  });
  return decoded ? size : std::pair<unsigned, unsigned>{0, 0};
}

// The machine's services with the desktop in a folder of the test's and the diagnostic
// log kept. Like the program's own they are never destroyed: a make's thread may outlive
// the test's window.
class TestRuntime final : public fakes::ForwardingRuntime {
 public:
  platform::Status DesktopFolder(platform::Path* folder) override {
    *folder = desktop;
    return {};
  }
  void LogFailure(std::string_view attempted, const platform::Status& why) override {
    const std::lock_guard<std::mutex> held(lock_);
    failures_.push_back(Text(attempted) + ": " + why.Reason());
  }
  std::vector<Text> Failures() {
    const std::lock_guard<std::mutex> held(lock_);
    return failures_;
  }

  platform::Path desktop;

 private:
  std::mutex lock_;
  std::vector<Text> failures_;
};

// The system's HTTP client, with the sign service's host led to the scripted server.
class LoopbackHttp final : public fakes::ForwardingHttpClient {
 public:
  platform::Status Send(const platform::HttpRequest& request, platform::HttpReply* reply) override {
    platform::HttpRequest led = request;
    led.url.host = "127.0.0.1";
    led.url.port = port;
    return ForwardingHttpClient::Send(led, reply);
  }
  platform::Status Get(const Text& url, platform::HttpReply* reply,
                       const std::shared_ptr<platform::HttpCancellation>& cancellation) override {
    const Text led = url.rfind(ServiceRoot, 0) == 0
                         ? "http://127.0.0.1:" + std::to_string(port.load()) + "/" + url.substr(ServiceRoot.size())
                         : url;
    return ForwardingHttpClient::Get(led, reply, cancellation);
  }

  std::atomic<int> port{0};
};

// The toolkit, with message boxes noted instead of shown.
class NotingToolkit final : public fakes::ForwardingToolkit {
 public:
  void ShowMessageBox(const Text& text, const Text&) override { boxes.push_back(text); }
  std::vector<Text> boxes;
};

const platform::Colour Orange{230, 120, 20};

class MainWindowOnToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_.desktop = platform::Path(desktop_.Path().native() + platform::Path::Char(platform::FolderSeparator));
    http_.port = service_.Port();
    main_ = std::make_unique<MainWindow>(toolkit_, runtime_, http_);
    driver_.ShowActive(W());
  }
  void TearDown() override {
    main_.reset();
    driver_.RunUntil([] { return true; });
  }

  platform::Window& W() { return main_->window(); }
  // The service's two replies to a make of the picture `picture`.
  void ServeOneSign(const Bytes& picture) {
    service_.Enqueue(testing::HttpResponse(200, "Content-Type: text/html\r\n", "<img src=\"../pic/1.jpg\">"));
    service_.Enqueue(testing::HttpResponse(200, "Content-Type: image/jpeg\r\n", std::string(picture.begin(), picture.end())));
  }
  // Waits until the make in hand has ended and its result shows.
  bool MakeEnded() {
    return driver_.RunUntil([&] { return driver_.TakesInputAt(W(), names::MakeButton); });
  }
  // A make of style 3 through the make button.
  void MakeOne(const Bytes& picture) {
    ServeOneSign(picture);
    driver_.ClickRow(W(), names::StyleList, 3);
    driver_.Click(W(), names::MakeButton);
    ASSERT_TRUE(MakeEnded());
    ASSERT_EQ(driver_.ShownText(W(), names::Status), U8(u8"制作完成"));
  }
  std::filesystem::path OnDesktop(const char8_t* name) { return desktop_.Path() / PathOf(U8(name)); }

  ToolkitDriver& driver_ = Driver();
  NotingToolkit toolkit_;
  // Never destroyed (see TestRuntime).
  TestRuntime& runtime_ = *new TestRuntime;
  LoopbackHttp& http_ = *new LoopbackHttp;
  testing::ScriptedHttpServer service_;
  testing::TempFolder desktop_;
  const Bytes picture_ = testing::WriteJpeg(64, 48, {Orange.red, Orange.green, Orange.blue});
  std::unique_ptr<MainWindow> main_;
};

TEST_F(MainWindowOnToolkitTest, AMakeHoldsItsControlsWhileTheWindowWorksOnAndEscGivesItUp) {
  // A service that answers the post slowly: its reply's body comes a byte every 250 ms,
  // for two minutes.
  const std::string body(480, 't');
  service_.Enqueue(testing::ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                              "\r\n\r\n",
                                          {}, false, {}, 0, body, 250ms});
  driver_.ClickRow(W(), names::StyleList, 3);
  driver_.Focus(W(), names::MakeButton);
  driver_.PressKey(W(), Key::Return);
  ASSERT_TRUE(service_.WaitForRequests(1, 10s));

  // The window answers, paints and shows the make in hand, with the controls that would
  // start another make or save held.
  EXPECT_TRUE(driver_.RunUntil([] { return true; }));
  EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"正在制作…"));
  EXPECT_GE(driver_.Shoot(W(), names::Status).Count([](const platform::Colour& c) {
    return c.red >= 190 && c.green >= 190 && c.blue >= 190;
  }), 15);
  for (const std::string_view held : {names::StyleList, names::MakeButton, names::SaveButton}) {
    EXPECT_FALSE(driver_.TakesInputAt(W(), held)) << Utf8(Text(held));
  }
  EXPECT_TRUE(driver_.TakesInputAt(W(), names::FirstLine));
  // The focus left the make button for a control that takes keys, where it shows.
  const Text focused = driver_.Focused(W());
  EXPECT_FALSE(focused.empty());
  EXPECT_TRUE(driver_.TakesInputAt(W(), focused)) << Utf8(focused);
  EXPECT_TRUE(driver_.BusyCursorOver(W(), names::Picture));
  driver_.Click(W(), names::MakeButton);
  driver_.PressCtrlKey(W(), Key::Return);
  driver_.ClickRow(W(), names::StyleList, 5);
  EXPECT_EQ(W().Selection(names::StyleList), 3);

  driver_.PressKey(W(), Key::Escape);
  EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"已取消制作"));
  EXPECT_TRUE(driver_.TakesInputAt(W(), names::MakeButton));
  EXPECT_FALSE(driver_.BusyCursorOver(W(), names::Picture));
  // The request is abandoned at once: the service sees its connection closed long before
  // its reply would have ended.
  ASSERT_TRUE(service_.WaitForTrickleEnds(1, 60s));
  EXPECT_EQ(service_.TricklesCutByClient(), 1u);
  EXPECT_EQ(service_.Requests().size(), 1u);
  // Nothing of the given-up make shows.
  driver_.RunUntil([] { return true; });
  EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"已取消制作"));
  EXPECT_TRUE(W().Picture(names::Picture).empty());
  EXPECT_TRUE(toolkit_.boxes.empty());
}

TEST_F(MainWindowOnToolkitTest, ClosingTheWindowDuringAMakeGivesItUpAndItsEndReachesNoWindow) {
  const std::string body(480, 't');
  service_.Enqueue(testing::ScriptedReply{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                              "\r\n\r\n",
                                          {}, false, {}, 0, body, 250ms});
  driver_.ClickRow(W(), names::StyleList, 3);
  driver_.Click(W(), names::MakeButton);
  ASSERT_TRUE(service_.WaitForRequests(1, 10s));

  main_.reset();
  ASSERT_TRUE(service_.WaitForTrickleEnds(1, 60s));
  EXPECT_EQ(service_.TricklesCutByClient(), 1u);
  // The make's thread tells of its end through the window thread, where no window waits
  // for it any more.
  driver_.RunUntil([] { return true; });
  EXPECT_TRUE(toolkit_.boxes.empty());
}

TEST_F(MainWindowOnToolkitTest, ReturnSpaceAndCtrlReturnMakeAndReturnAndCtrlSSave) {
  struct Keys {
    const char* name;
    std::string_view focus;
    Key key;
    bool control;
  };
  driver_.ClickRow(W(), names::StyleList, 3);
  const Keys makes[] = {
      {"Return on the make button", names::MakeButton, Key::Return, false},
      {"Space on the make button", names::MakeButton, Key::Space, false},
      {"Ctrl+Return in the first line", names::FirstLine, Key::Return, true},
  };
  for (const Keys& make : makes) {
    SCOPED_TRACE(make.name);
    ServeOneSign(picture_);
    EXPECT_TRUE(W().SetPicture(names::Picture, {}).IsOk());
    driver_.Focus(W(), make.focus);
    make.control ? driver_.PressCtrlKey(W(), make.key) : driver_.PressKey(W(), make.key);
    ASSERT_TRUE(MakeEnded());
    EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"制作完成"));
    EXPECT_EQ(W().Picture(names::Picture), picture_);
  }
  EXPECT_EQ(service_.Requests().size(), 2u * std::size(makes));
  // Ctrl+Return made; it broke no line.
  EXPECT_EQ(W().GetText(names::FirstLine), "砚禾网络");

  const Keys saves[] = {
      {"Return on the save button", names::SaveButton, Key::Return, false},
      {"Ctrl+S in the style list", names::StyleList, Key::S, true},
  };
  const std::filesystem::path saved = OnDesktop(u8"举心形牌子照.jpg");
  for (const Keys& save : saves) {
    SCOPED_TRACE(save.name);
    std::filesystem::remove(saved);
    driver_.Focus(W(), save.focus);
    save.control ? driver_.PressCtrlKey(W(), save.key) : driver_.PressKey(W(), save.key);
    EXPECT_EQ(BytesOf(testing::ReadAll(saved)), picture_);
    EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"保存完成！请查看桌面"));
  }
  EXPECT_TRUE(toolkit_.boxes.empty());
}

TEST_F(MainWindowOnToolkitTest, ThePicturesMenuAndCtrlCCopyItAsAnImageAndSaveAsWritesTheChosenFile) {
  MakeOne(picture_);
  const std::vector<std::string> items = {U8(u8"复制图片"), U8(u8"另存为…")};
  EXPECT_EQ(driver_.ChooseFromContextMenu(W(), names::Picture, 0), items);
  EXPECT_EQ(PngSize(driver_.Clipboard().png), std::make_pair(64u, 48u));
  EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"图片已复制"));
  // Something else on the clipboard, then Ctrl+C from the style list.
  ASSERT_TRUE(toolkit_.CopyPicture(testing::WriteJpeg(8, 8, {0, 0, 0})).IsOk());
  driver_.Focus(W(), names::StyleList);
  driver_.PressCtrlKey(W(), Key::C);
  EXPECT_EQ(PngSize(driver_.Clipboard().png), std::make_pair(64u, 48u));

  // Save As into a folder of the user's choosing: the dialog offers the style's name on
  // the desktop.
  testing::TempFolder elsewhere;
  const std::filesystem::path chosen = elsewhere.Path() / PathOf(U8(u8"我的牌子.jpg"));
  SaveDialogSeen seen;
  toolkit_.PostToWindowThread([&] {
    driver_.AnswerSaveDialog(Utf8(platform::Path(chosen.native()).ToGbk()), true, &seen);
  });
  EXPECT_EQ(driver_.ChooseFromContextMenu(W(), names::Picture, 1), items);
  EXPECT_TRUE(driver_.RunUntil([&] { return std::filesystem::exists(chosen); }));
  EXPECT_EQ(BytesOf(testing::ReadAll(chosen)), picture_);
  EXPECT_EQ(seen.name, U8(u8"举心形牌子照.jpg"));
  EXPECT_EQ(PathOf(seen.folder), desktop_.Path());
  EXPECT_EQ(driver_.ShownText(W(), names::Status), U8(u8"保存完成"));
  EXPECT_TRUE(toolkit_.boxes.empty());
}

TEST_F(MainWindowOnToolkitTest, ThePictureDragsOutAsAFileNamedAfterItsStyle) {
  EXPECT_EQ(driver_.DragOut(W(), names::Picture), "");  // nothing made yet
  MakeOne(picture_);
  const std::string offered = driver_.DragOut(W(), names::Picture);
  EXPECT_EQ(PathOf(offered).filename(), PathOf(U8(u8"举心形牌子照.jpg"))) << offered;
  EXPECT_EQ(BytesOf(testing::ReadAll(PathOf(offered))), picture_);
}

}  // namespace
}  // namespace signmaker::toolkit_test
