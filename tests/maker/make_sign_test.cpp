// The make command apart from the window: what it posts, where it finds the picture,
// and how it ends when something fails.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "maker/make_sign.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_runtime.h"

namespace signmaker {
namespace {

using fakes::FakeHttpClient;
using fakes::FakeRuntime;

const Bytes SomePicture = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};

// Runs MakeSign with the default code conversion. When no log is passed, a local FakeRuntime takes
// the failures and is dropped on return, so any case that checks the log must pass its own. The
// default plain=true and empty lost suit most cases.
MakeResult Make(FakeHttpClient& http, std::string_view line, int styleIndex, bool plain = true,
                FakeRuntime* log = nullptr, std::u32string_view lost = {}) {
  FakeRuntime ownLog;
  return MakeSign(line, lost, plain, styleIndex, http, platform::CodeConversion::Default(), log ? *log : ownLog);
}

// Every case expects exactly one POST to ServiceHost on port 80, at the style's path, with a form
// body and headers built from that path. The style index chooses the path and the fields. With
// plain off, each byte of the line is percent-encoded ("AB" becomes "%41%42"). With it on, letters
// pass as they are and only "?" is encoded, as "%3F".
TEST(MakeSignTest, PostsTheFormOfTheChosenStyle) {
  struct Case {
    const char* name;
    Text line;
    bool plain;
    int style;
    Text path;
    Text body;
  };
  const std::vector<Case> cases = {
      {"last row, option on", "AB", true, 152, "/p/re86.php",
       "id=AB&id1609=vobta&id1608=vobta_com&id1=90&id2=&id3=&id4=%23FFA98F&idi=vobta&id5=391&id6=1"},
      {"option off", "AB", false, 152, "/p/re86.php",
       "id=%41%42&id1609=vobta&id1608=vobta_com&id1=90&id2=&id3=&id4=%23FFA98F&idi=vobta&id5=391&id6=1"},
      {"the line in the middle", "AB", true, 107, "/p/re31.php",
       "id=55Z&id1609=vobta&id1608=vobta_com&id1=33&id2=5&id3=%230000FF&id4=%2300AAFF&idi=vobta&"
       "id5=%23FF0000&id7=AB&id9=&id10=&id11=&id12="},
      {"a question mark typed", "A?", true, 152, "/p/re86.php",
       "id=A%3F&id1609=vobta&id1608=vobta_com&id1=90&id2=&id3=&id4=%23FFA98F&idi=vobta&id5=391&id6=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    FakeRuntime log;
    // The result is ignored here; only the request the fake recorded is checked.
    Make(http, c.line, c.style, c.plain, &log);
    EXPECT_EQ(log.failures.size(), 1u);  // the fake refuses the post
    ASSERT_EQ(http.sent.size(), 1u);
    const platform::HttpRequest& post = http.sent.front();
    EXPECT_EQ(post.verb, "POST");
    EXPECT_EQ(post.url.host, ServiceHost);
    EXPECT_EQ(post.url.port, 80);
    EXPECT_EQ(post.url.path, c.path);
    ASSERT_TRUE(post.body.has_value());
    // The body is compared as one string, so the order of the fields matters as much as their
    // values.
    EXPECT_EQ(TextFromBytes(*post.body), c.body);
    EXPECT_NE(post.headers.find("Content-Type: application/x-www-form-urlencoded"), Text::npos);
    EXPECT_NE(post.headers.find("Referer: http://" + Text(ServiceHost) + c.path), Text::npos);
  }
}

// A line with characters that the sign cannot carry (GB2312 lacks them, or GBK, so that
// the window gives them as "?") is refused before anything is sent, naming each once.
TEST(MakeSignTest, ALineTheSignCannotCarryIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    Text line;
    std::u32string lost;
    int style;
    MakeResult::Kind kind;
    Text reason;
  };
  // The last case has an uncarryable line but no style, and gets NoRequest with no reason. The
  // style is therefore checked before the characters.
  const std::vector<Case> cases = {
      {"a character GB2312 lacks", "朱镕基", U"", 3, MakeResult::Kind::Refused, "牌子上写不了这些字：镕"},
      {"several, each once", "镕堃 A 镕", U"", 3, MakeResult::Kind::Refused, "牌子上写不了这些字：镕、堃"},
      {"a character GBK lacks", "E2E ?", U"\uD55C", 3, MakeResult::Kind::Refused, "牌子上写不了这些字：U+D55C"},
      {"beyond the basic plane, twice", "??", U"\U0001F600\U0001F600", 3, MakeResult::Kind::Refused,
       "牌子上写不了这些字：U+1F600"},
      {"both kinds", "镕??", U"\U0001F600\uD55C", 3, MakeResult::Kind::Refused,
       "牌子上写不了这些字：镕、U+1F600、U+D55C"},
      {"no style selected", "朱镕基", U"", -1, MakeResult::Kind::NoRequest, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    FakeRuntime log;
    const MakeResult result = Make(http, c.line, c.style, true, &log, c.lost);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(http.fetched.empty());
    // A refusal logs exactly one line with a fixed prefix. The NoRequest case's log is not
    // checked.
    if (c.kind == MakeResult::Kind::Refused) {
      ASSERT_EQ(log.failures.size(), 1u);
      EXPECT_EQ(log.failures[0].rfind("make: refuse the first line: the sign cannot carry ", 0), 0u) << log.failures[0];
    }
  }
}

TEST(MakeSignTest, FetchesThePictureThatTheReplyNames) {
  struct Case {
    const char* name;
    std::string reply;
    Text fetched;  // behind the service root
  };
  const std::vector<Case> cases = {
      {"plain", "<img src=\"../pic/1.jpg\">", "pic/1.jpg"},
      {"the first of several", "<a href=\"../one/1.jpg\"><img src=\"../two/2.jpg\">", "one/1.jpg"},
      {"marker escaped with %", "%3Cimg src=%22../pic/3.jpg%22%3E", "pic/3.jpg"},
      {"html escaped with \\u", "\\u003cimg src=\\u0022../pic/4.jpg\\u0022\\u003e", "pic/4.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    // The fake hands out the queued replies in order: this one to the POST, the next to the GET.
    http.QueuePostReply(c.reply);
    http.QueueGetReply(SomePicture);
    const MakeResult result = Make(http, "AB", 3);
    EXPECT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.fetched, std::vector<Text>{ServiceRoot + c.fetched});
    EXPECT_EQ(result.kind, MakeResult::Kind::Made);
    EXPECT_EQ(result.picture, SomePicture);
    EXPECT_EQ(result.status, "制作完成");
  }
}

// Every way a make can end without a picture: nothing is fetched after the failure,
// the status and the user's reason say so, and the log has one line with the cause.
TEST(MakeSignTest, AMakeWithoutAPictureFailsAndSaysWhy) {
  // `answer` scripts the fake. `fetches` is the number of GETs that must have happened. `logged`
  // is a piece that the single log line must contain; an empty piece matches any line.
  struct Case {
    const char* name;
    std::function<void(FakeHttpClient&)> answer;
    std::size_t fetches;
    Text reason;
    std::string logged;
  };
  // Builds an answer that queues one POST reply with the given body, and status 200 unless told
  // otherwise.
  const auto reply = [](std::string body, int status = 200) {
    return [body, status](FakeHttpClient& http) { http.QueuePostReply(body, status); };
  };
  // "no connection" queues nothing, so the fake fails the post on its own. The zero-byte body is
  // 28 bytes long, but the reply's text stops at the zero, so the marker after it is never seen.
  // The bare line feed makes the decoding fail before any marker is looked for.
  const std::vector<Case> cases = {
      {"the post times out",
       [](FakeHttpClient& http) { http.QueueSendFailure(platform::Status::TimedOut("timed out after 60 s")); }, 0,
       "服务器没有回复：服务器响应超时", "timed out after 60 s"},
      {"no connection", [](FakeHttpClient&) {}, 0, "服务器没有回复：无法连接服务器", "refused by the fake"},
      {"no markers", reply("<html>busy</html>"), 0, "服务器的回复中没有图片地址", "names no picture"},
      {"an error page", reply("<html>oops</html>", 500), 0, "服务器的回复中没有图片地址（状态 500）", "status 500"},
      {"marker only before the path", reply("<b\">x</b> ../pic/1.jpg"), 0, "服务器的回复中没有图片地址", ""},
      {"an empty reply", reply(""), 0, "服务器的回复中没有图片地址", "0 bytes"},
      {"text ends at the first zero byte", reply(std::string("<p>\0<img src=\"../pic/5.jpg\">", 28)), 0,
       "服务器的回复中没有图片地址", ""},
      {"a bare line feed fails the decoding", reply("<p>\n<img src=\"../pic/6.jpg\">"), 0, "服务器的回复中没有图片地址",
       ""},
      {"the picture's download fails",
       [](FakeHttpClient& http) {
         // The post succeeds and names a picture, so one GET is made; its failure is the one the
         // result reports.
         http.QueuePostReply("<img src=\"../pic/1.jpg\">");
         http.QueueGetFailure(platform::Status::TooLarge("reply body over the limit"));
       },
       1, "图片没有下载成功：服务器的回复过大", "make: GET " + ServiceRoot + "pic/1.jpg: reply body over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    FakeRuntime log;
    c.answer(http);
    const MakeResult result = Make(http, "AB", 3, true, &log);
    // Even a post that times out counts as one send.
    EXPECT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.fetched.size(), c.fetches);
    EXPECT_EQ(result.kind, MakeResult::Kind::Failed);
    EXPECT_TRUE(result.picture.empty());
    EXPECT_EQ(result.status, "制作失败");
    EXPECT_EQ(result.reason, c.reason);
    ASSERT_EQ(log.failures.size(), 1u);
    // find of an empty string gives 0, so a case with "" only checks that exactly one line was
    // logged.
    EXPECT_NE(log.failures.front().find(c.logged), std::string::npos) << log.failures.front();
  }
}

// An empty line is checked before the style. Blanks count as words, not as an empty line. Row 152
// makes a post in the first test, so 153 lies past the catalogue's last row.
TEST(MakeSignTest, AnEmptyLineOrNoStyleSendsNothing) {
  struct Case {
    const char* name;
    Text line;
    int style;
    MakeResult::Kind kind;
  };
  const std::vector<Case> cases = {
      {"empty line", "", 3, MakeResult::Kind::EmptyLine},
      {"empty line comes before the style", "", -1, MakeResult::Kind::EmptyLine},
      {"no style", "AB", -1, MakeResult::Kind::NoRequest},
      {"blanks are words, but no style", "  ", -1, MakeResult::Kind::NoRequest},
      {"a row the catalogue lacks", "AB", 153, MakeResult::Kind::NoRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpClient http;
    EXPECT_EQ(Make(http, c.line, c.style).kind, c.kind);
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(http.fetched.empty());
  }
}

// The last argument replaces ServiceRoot as the base of the fetched picture's address. No GET
// reply is queued, so the result is ignored and only the fetched address is checked.
TEST(MakeSignTest, ThePictureComesFromTheGivenServiceRoot) {
  FakeHttpClient http;
  FakeRuntime log;
  http.QueuePostReply("<img src=\"../pic/1.jpg\">");
  [[maybe_unused]] const MakeResult result =
      MakeSign("AB", {}, true, 0, http, platform::CodeConversion::Default(), log, "http://127.0.0.1:8080/");
  EXPECT_EQ(http.fetched, std::vector<Text>{"http://127.0.0.1:8080/pic/1.jpg"});
}

}  // namespace
}  // namespace signmaker
