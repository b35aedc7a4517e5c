// The main window driven as a user would: choosing a style, the lines, making and
// saving a sign photo.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "maker/main_window.h"
#include "maker/make_sign.h"
#include "maker/style_catalogue.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_window.h"
#include "resources/style_captions.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/forwarding_services.h"
#include "tests/support/scripted_http_server.h"

namespace signmaker {
namespace {

namespace fs = std::filesystem;
using fakes::FakeHttpClient;

// Widget object names and titles are QStrings, so UTF-8 literals are turned into them for
// findChild and for comparisons.
QString U8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// The Qt toolkit, with message boxes noted instead of shown.
class NotingToolkit final : public fakes::ForwardingToolkit {
 public:
  // Noting boxes keeps modal dialogs from blocking the test and lets each test compare the exact
  // (text, caption) pairs shown.
  void ShowMessageBox(const Text& text, const Text& caption) override { boxes.push_back({text, caption}); }

  struct Box {
    Text text, caption;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of boxes.
    bool operator==(const Box&) const = default;
  };
  std::vector<Box> boxes;
};

// The machine's run-time services with the desktop in a folder of the test's and the
// diagnostic log kept.
class DesktopRuntime final : public fakes::ForwardingRuntime {
 public:
  // The test's folder path is GBK text, as the program's paths are. A default-constructed Status
  // is returned.
  platform::Status DesktopFolder(platform::Path* folder) override {
    *folder = platform::Path::FromGbk(desktop);
    return {};
  }
  void LogFailure(std::string_view attempted, const platform::Status& why) override {
    // Kept as "attempted: reason", so a test can check both how many failures were logged and the
    // "save PATH: " prefix.
    failures.push_back(Text(attempted) + ": " + why.Reason());
  }
  // Aborting makes any unexpected call end the run at once, instead of quietly ending the test
  // process.
  [[noreturn]] void EndProcess(int) override { std::abort(); }  // no test ends the process

  Text desktop;
  std::vector<Text> failures;
};

// A solid-colour PNG made by Qt, so the bytes shown or saved can be compared with the bytes
// served, and sizes tell pictures apart.
Bytes PngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file name of a caption on disk (UTF-8).
fs::path OnDisk(std::string_view caption) {
  // The caption is GBK; ".jpg" is added before conversion, so "举心形牌子照" becomes the UTF-8 name
  // "举心形牌子照.jpg".
  return fs::path(platform::CodeConversion::Default().GbkToUtf8(Text(caption) + ".jpg"));
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and seed keeps tests from sharing files; clearing it first removes what
    // an aborted earlier run left.
    desktopDir_ = fs::temp_directory_path() /
                  ("signmaker-desktop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(desktopDir_);
    fs::create_directories(desktopDir_);
    // The trailing slash is needed because the saved path is built by plain concatenation, desktop
    // + caption + ".jpg", as the save-failure test shows.
    runtime_.desktop = desktopDir_.string() + "/";
    Open(http_);
  }
  void TearDown() override {
    // The window goes first, and pending events such as deferred deletions run while the fakes
    // still exist and before the folder is removed.
    main_.reset();
    QApplication::processEvents();
    fs::remove_all(desktopDir_);
  }

  // Called from SetUp with the fake client, and again by the loopback test with the real default
  // client, which replaces the earlier window. The window must be active for the simulated keys
  // and clicks to reach it.
  void Open(platform::HttpClient& http) {
    main_ = std::make_unique<MainWindow>(toolkit_, runtime_, http);
    form_ = &dynamic_cast<platform::qt::QtWindow&>(main_->window()).widget();
    main_->Show();
    QApplication::setActiveWindow(form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  }

  template <typename T>
  T* Child(const char8_t* name) {
    // A missing child records a failure but still returns null, so callers that dereference it
    // crash there.
    T* child = form_->findChild<T*>(U8(name));
    EXPECT_NE(child, nullptr);
    return child;
  }
  QTreeWidget* List() { return Child<QTreeWidget>(u8"超级列表框_头像"); }
  void ClickRow(int row) {
    QTreeWidget* list = List();
    // Rows such as 152 lie below the visible part; scrolling first makes the item's rectangle a
    // clickable point.
    list->scrollToItem(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
  }
  Text Status() { return main_->window().GetText("编辑框4"); }
  Text FirstLine() { return main_->window().GetText("编辑框1"); }
  void TypeFirstLine(const char* words) {
    // The click comes before typing because the first-line box empties on each press, so the typed
    // words replace the box's text.
    QTest::mouseClick(Child<QPlainTextEdit>(u8"编辑框1")->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(Child<QPlainTextEdit>(u8"编辑框1"), words);
  }
  void Press(const char8_t* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }
  // Presses the make button and waits until the make has ended: it runs beside the
  // window, which takes the make button back once it has shown the result.
  void Make() {
    Press(u8"按钮1");
    // Waits, processing events, for up to 10 s; the button stays disabled while the make runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Child<QPushButton>(u8"按钮1")->isEnabled(); }, 10000));
  }

  NotingToolkit toolkit_;
  DesktopRuntime runtime_;
  FakeHttpClient http_;
  fs::path desktopDir_;
  std::unique_ptr<MainWindow> main_;
  // Owned by main_'s window; only borrowed here.
  QDialog* form_ = nullptr;
};

TEST_F(MainWindowTest, OpensWithTheFirstLineNoStyleAndAnEmptyStatus) {
  EXPECT_EQ(form_->windowTitle(), U8(u8"举牌照制作器"));
  EXPECT_EQ(FirstLine(), "砚禾网络");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(main_->window().Selection("超级列表框_头像"), -1);
  EXPECT_TRUE(main_->window().Picture("图片框1").empty());
  EXPECT_TRUE(main_->window().IsChecked("选择框1"));
  EXPECT_EQ(main_->window().GetText("编辑框2"), "第二行");
  EXPECT_EQ(main_->window().GetText("编辑框3"), "第三行");

  QTreeWidget* list = List();
  EXPECT_EQ(list->headerItem()->text(0), U8(u8"举牌照制作器"));
  const auto captions = StyleCaptions();
  // One row per catalogue style, in catalogue order, each showing its caption.
  ASSERT_EQ(list->topLevelItemCount(), StyleCatalogue::Size);
  for (int row = 0; row < StyleCatalogue::Size; ++row) {
    EXPECT_EQ(main_->window().Cell("超级列表框_头像", row, 0), captions[static_cast<std::size_t>(row)]);
  }
}

TEST_F(MainWindowTest, ChoosingAStyleAnnouncesIt) {
  // The status is "正在制作" followed by the caption of the chosen row, here row 3.
  ClickRow(3);
  EXPECT_EQ(Status(), "正在制作举心形牌子照");
  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_EQ(Status(), "正在制作举牌头像制作");
  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_EQ(Status(), "正在制作" + Text(StyleCaptions()[5]));
  QTest::keyClick(List(), Qt::Key_Up);
  EXPECT_EQ(Status(), "正在制作举牌头像制作");
  // Clicking the row that has the focus already announces nothing.
  main_->window().SetText("编辑框4", "");
  // Row 4 is already current after the arrow keys, so this click changes nothing and is not
  // announced.
  ClickRow(4);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(http_.sent.empty());
}

TEST_F(MainWindowTest, PressesEmptyTheirLinesWithTheRightButtonOnly) {
  struct Case {
    const char8_t* box;
    const char* name;
    Qt::MouseButton button;
    bool empties;
  };
  // The second box empties on the right button; the first and third empty on the left.
  const std::vector<Case> cases = {
      {u8"编辑框1", "编辑框1", Qt::LeftButton, true},   {u8"编辑框1", "编辑框1", Qt::RightButton, false},
      {u8"编辑框2", "编辑框2", Qt::RightButton, true},  {u8"编辑框2", "编辑框2", Qt::LeftButton, false},
      {u8"编辑框3", "编辑框3", Qt::LeftButton, true},   {u8"编辑框3", "编辑框3", Qt::RightButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main_->window().SetText(c.name, "刚输入的字");
    QWidget* target = form_->findChild<QWidget*>(U8(c.box));
    ASSERT_NE(target, nullptr);
    // A plain-text box takes mouse events on its viewport, not on the widget itself.
    if (auto* lines = qobject_cast<QPlainTextEdit*>(target)) target = lines->viewport();
    QTest::mousePress(target, c.button, {}, QPoint(5, 5));
    QTest::mouseRelease(target, c.button, {}, QPoint(5, 5));
    EXPECT_EQ(main_->window().GetText(c.name), c.empties ? "" : "刚输入的字");
    // A right press may open a context menu; closing it keeps the next case's events from going to
    // the menu.
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  }
}

TEST_F(MainWindowTest, TheFirstLineEmptiesAtEveryPressAndTakesTheNewWords) {
  // If the second press did not empty the box, the result would be "HiAB".
  TypeFirstLine("Hi");
  EXPECT_EQ(FirstLine(), "Hi");
  TypeFirstLine("AB");
  EXPECT_EQ(FirstLine(), "AB");
}

TEST_F(MainWindowTest, MakeShowsThePictureOfTheChosenStyle) {
  const Bytes picture = PngOf(300, 200);
  // The picture address in the reply is relative; it is fetched from ServiceRoot + "pic/1.png".
  http_.QueuePostReply("<img src=\"../pic/1.png\">");
  http_.QueueGetReply(picture);
  ClickRow(152);
  TypeFirstLine("AB");
  Make();

  ASSERT_EQ(http_.sent.size(), 1u);
  EXPECT_EQ(http_.sent[0].url.path, "/p/re86.php");
  // Row 152's style posts to re86.php with its fixed fields. The typed words go in id, and the
  // colour is sent as "%23FFA98F".
  EXPECT_EQ(TextFromBytes(*http_.sent[0].body),
            "id=AB&id1609=vobta&id1608=vobta_com&id1=90&id2=&id3=&id4=%23FFA98F&idi=vobta&id5=391&id6=1");
  EXPECT_EQ(http_.fetched, std::vector<Text>{ServiceRoot + "pic/1.png"});
  // The window keeps exactly the served bytes, and the picture box decodes them to their 300 by
  // 200 size.
  EXPECT_EQ(main_->window().Picture("图片框1"), picture);
  EXPECT_EQ(Child<platform::qt::PictureBox>(u8"图片框1")->image().size(), QSize(300, 200));
  EXPECT_EQ(Status(), "制作完成");
  EXPECT_TRUE(toolkit_.boxes.empty());
}

// A make that brings no picture says so, and leaves nothing in the picture area that a
// later save could write as a picture.
TEST_F(MainWindowTest, AMakeWithoutAPictureFailsAndEmptiesThePictureArea) {
  struct Case {
    const char* name;
    void (*answer)(FakeHttpClient&);
    Text message;
  };
  // One case for each failure point: an empty reply to the post, a reply without an img address,
  // and fetched bytes that are no picture (their status appears in the message).
  const Case cases[] = {
      {"the post brings no reply", [](FakeHttpClient&) {}, "服务器没有回复：无法连接服务器"},
      {"the reply names no picture", [](FakeHttpClient& http) { http.QueuePostReply("<html>busy</html>"); },
       "服务器的回复中没有图片地址"},
      {"the bytes are no picture",
       [](FakeHttpClient& http) {
         http.QueuePostReply("<img src=\"../pic/1.png\">");
         http.QueueGetReply(BytesFromText("<html>not found</html>"), 404);
       },
       "下载的内容不是图片（状态 404）"},
  };
  ClickRow(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A picture from an earlier make is there before each failing one.
    http_.QueuePostReply("<img src=\"../pic/0.png\">");
    http_.QueueGetReply(PngOf(30, 20));
    Make();
    ASSERT_EQ(Status(), "制作完成");
    // Drops the good make's notes, so only the failing make's message and log entry are counted.
    toolkit_.boxes.clear();
    runtime_.failures.clear();

    c.answer(http_);
    Make();
    EXPECT_EQ(Status(), "制作失败");
    EXPECT_EQ(toolkit_.boxes, (std::vector<NotingToolkit::Box>{{c.message, "信息："}}));
    EXPECT_TRUE(main_->window().Picture("图片框1").empty());
    EXPECT_TRUE(Child<platform::qt::PictureBox>(u8"图片框1")->image().isNull());
    // Each failure is written to the diagnostic log exactly once.
    EXPECT_EQ(runtime_.failures.size(), 1u);
  }
}

TEST_F(MainWindowTest, AnEmptyLineIsRefusedWithAMessage) {
  ClickRow(3);
  // An empty first line is refused before any request, and the style announcement stays as the
  // status.
  main_->window().SetText("编辑框1", "");
  Make();
  EXPECT_EQ(toolkit_.boxes, (std::vector<NotingToolkit::Box>{{"请输入正确内容", "信息："}}));
  EXPECT_TRUE(http_.sent.empty());
  EXPECT_TRUE(http_.fetched.empty());
  EXPECT_EQ(Status(), "正在制作举心形牌子照");
}

// Words the sign cannot carry are told by their characters, and nothing is sent: the
// picture and the status of the last make stay.
TEST_F(MainWindowTest, ALineTheSignCannotCarryIsRefusedAndThePictureStays) {
  const Bytes picture = PngOf(30, 20);
  http_.QueuePostReply("<img src=\"../pic/0.png\">");
  http_.QueueGetReply(picture);
  ClickRow(3);
  Make();
  ASSERT_EQ(Status(), "制作完成");

  // 朱 and 基 pass; the message names only 镕 and the emoji, given as U+1F600, joined by "、".
  Child<QPlainTextEdit>(u8"编辑框1")->setPlainText(U8(u8"朱镕基\U0001F600"));
  Make();
  EXPECT_EQ(toolkit_.boxes, (std::vector<NotingToolkit::Box>{{"牌子上写不了这些字：镕、U+1F600", "信息："}}));
  // The counts still hold only the first make's request and fetch.
  EXPECT_EQ(http_.sent.size(), 1u);
  EXPECT_EQ(http_.fetched.size(), 1u);
  EXPECT_EQ(main_->window().Picture("图片框1"), picture);
  EXPECT_EQ(Status(), "制作完成");
}

TEST_F(MainWindowTest, WithoutAStyleTheMakeButtonDoesNothing) {
  // With no row chosen, the make sends nothing, shows no message and leaves the status empty.
  Make();
  EXPECT_TRUE(http_.sent.empty());
  EXPECT_TRUE(http_.fetched.empty());
  EXPECT_TRUE(toolkit_.boxes.empty());
  EXPECT_EQ(Status(), "");
}

TEST_F(MainWindowTest, SaveWritesTheReceivedBytesUnderTheCaption) {
  const Bytes first = PngOf(120, 80);
  const Bytes second = PngOf(60, 40);
  http_.QueuePostReply("<img src=\"../pic/1.png\">");
  http_.QueueGetReply(first);
  http_.QueuePostReply("<img src=\"../pic/2.png\">");
  http_.QueueGetReply(second);
  ClickRow(3);
  // The file is named after the style's caption with ".jpg", whatever format the served bytes
  // have.
  const fs::path file = desktopDir_ / OnDisk("举心形牌子照");

  Make();
  Press(u8"按钮2");
  EXPECT_EQ(ReadFile(file), first);
  EXPECT_EQ(Status(), "保存完成！请查看桌面");
  Make();
  Press(u8"按钮2");  // replaces the earlier file
  EXPECT_EQ(ReadFile(file), second);
  EXPECT_TRUE(toolkit_.boxes.empty());
  // Marked with where it came from, where the file system keeps such marks.
  char origin[256] = {};
  // getxattr fails where the file system keeps no user attributes; only when it succeeds must the
  // mark be the address of the last picture fetched.
  const ssize_t length = ::getxattr(file.c_str(), "user.xdg.origin.url", origin, sizeof origin);
  if (length >= 0) {
    EXPECT_EQ(std::string(origin, static_cast<std::size_t>(length)), ServiceRoot + "pic/2.png");
  }
}

// The file is named after the style that the picture was made in, whichever row is
// selected when it is saved.
TEST_F(MainWindowTest, TheSaveNamesTheFileAfterTheStyleOfTheMake) {
  http_.QueuePostReply("<img src=\"../pic/1.png\">");
  http_.QueueGetReply(PngOf(10, 10));
  ClickRow(3);
  TypeFirstLine("AB");
  Make();
  // Choosing another row after the make does not change the name the save uses.
  ClickRow(5);
  Press(u8"按钮2");
  EXPECT_TRUE(fs::exists(desktopDir_ / OnDisk("举心形牌子照")));
  EXPECT_FALSE(fs::exists(desktopDir_ / OnDisk(StyleCaptions()[5])));
  List()->clearSelection();
  // With no row chosen at all, the save still uses the made style's name and never writes a bare
  // ".jpg".
  List()->setCurrentItem(nullptr);
  Press(u8"按钮2");
  EXPECT_FALSE(fs::exists(desktopDir_ / ".jpg"));
  EXPECT_EQ(Status(), "保存完成！请查看桌面");
}

TEST_F(MainWindowTest, ASaveBeforeAnyPictureWritesNothingAndSaysSo) {
  ClickRow(3);
  // No make has happened yet, so the desktop folder must stay empty.
  Press(u8"按钮2");
  EXPECT_TRUE(fs::is_empty(desktopDir_));
  EXPECT_EQ(toolkit_.boxes, (std::vector<NotingToolkit::Box>{{"还没有可以保存的图片，请先制作", "信息："}}));
  EXPECT_EQ(Status(), "正在制作举心形牌子照");
}

TEST_F(MainWindowTest, ASaveThatCannotWriteFailsWithTheReason) {
  http_.QueuePostReply("<img src=\"../pic/1.png\">");
  http_.QueueGetReply(PngOf(10, 10));
  ClickRow(3);
  Make();
  // The desktop now points to a folder that does not exist; the save must fail without creating
  // it.
  runtime_.desktop = (desktopDir_ / "missing").string() + "/";
  Press(u8"按钮2");
  EXPECT_FALSE(fs::exists(desktopDir_ / "missing"));
  EXPECT_EQ(Status(), "保存失败");
  ASSERT_EQ(toolkit_.boxes.size(), 1u);
  const Text path = runtime_.desktop + "举心形牌子照.jpg";
  // The path and the system's own words for the failure.
  EXPECT_EQ(toolkit_.boxes[0].text.rfind("无法保存到 " + path + "：", 0), 0u) << toolkit_.boxes[0].text;
  EXPECT_GT(toolkit_.boxes[0].text.size(), ("无法保存到 " + path + "：").size());
  ASSERT_EQ(runtime_.failures.size(), 1u);
  EXPECT_EQ(runtime_.failures[0].rfind("save " + path + ": ", 0), 0u) << runtime_.failures[0];
}

// The whole way through the program's own HTTP client, to a scripted server on loopback
// that stands in for the sign service.
TEST_F(MainWindowTest, MakeAgainstALoopbackServicePostsTheFormAndShowsThePicture) {
  testing::ScriptedHttpServer service;
  ASSERT_NE(service.Port(), 0);
  // The value pairs ServiceHost on port 80 with the scripted server's loopback port, so the real
  // client's connection goes to the test server.
  const std::string route = std::string(ServiceHost) + ":80:127.0.0.1:" + std::to_string(service.Port());
  ::setenv("SIGNMAKER_CONNECT_TO", route.c_str(), 1);
  platform::HttpTimeLimits limits;
  limits.whole = std::chrono::seconds(10);
  // A whole-exchange limit of 10 s keeps a stalled request from outlasting the 10 s wait in Make.
  platform::HttpClient::Default().SetTimeLimits(limits);
  const Bytes picture = PngOf(64, 48);
  // Replies are served in order: the HTML naming the picture answers the post, and the PNG answers
  // the GET.
  service.Enqueue(testing::HttpResponse(200, "Content-Type: text/html\r\n",
                                        "<html><img src=\"../pic/made.png\"></html>"));
  service.Enqueue(testing::HttpResponse(200, "Content-Type: image/png\r\n",
                                        std::string(picture.begin(), picture.end())));
  // Replaces the fake-backed window from SetUp with one on the real default client.
  Open(platform::HttpClient::Default());

  ClickRow(107);
  TypeFirstLine("AB");
  Make();

  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].RequestLine(), "POST /p/re31.php HTTP/1.1");
  EXPECT_EQ(requests[0].Header("Host"), ServiceHost);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  // Row 107's style posts to re31.php. Here the typed words go in id7, while id holds the style's
  // own value.
  EXPECT_EQ(requests[0].body,
            "id=55Z&id1609=vobta&id1608=vobta_com&id1=33&id2=5&id3=%230000FF&id4=%2300AAFF&idi=vobta&"
            "id5=%23FF0000&id7=AB&id9=&id10=&id11=&id12=");
  // The relative "../pic/made.png" is fetched as /pic/made.png from the same host.
  EXPECT_EQ(requests[1].RequestLine(), "GET /pic/made.png HTTP/1.1");
  EXPECT_EQ(main_->window().Picture("图片框1"), picture);
  EXPECT_EQ(Child<platform::qt::PictureBox>(u8"图片框1")->image().size(), QSize(64, 48));
  EXPECT_EQ(Status(), "制作完成");
}

}  // namespace
}  // namespace signmaker
