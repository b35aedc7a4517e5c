#include "maker/make_sign.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "maker/encode_line.h"
#include "platform/http_rules.h"
#include "web/failure_texts.h"
#include "web/text_between.h"
#include "web/unescape_text.h"
#include "web/web_access.h"

namespace signmaker {
namespace {

// The picture path in the service's reply stands between these two markers.
constexpr std::string_view PathStart = "../";
constexpr std::string_view PathEnd = "\">";

MakeResult Ended(MakeResult::Kind kind) {
  MakeResult result;
  result.kind = kind;
  return result;
}

MakeResult Failed(Text reason) {
  MakeResult result = Ended(MakeResult::Kind::Failed);
  result.status = Text(MakeFailedStatus);
  result.reason = std::move(reason);
  return result;
}

// A character that GBK lacks, named by its code point: "U+D55C", "U+1F600".
Text CodePointName(char32_t point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
  return name;
}

// The characters of the line that the sign cannot carry, each once: those that GB2312
// lacks as they are, then those that GBK lacks by their code points. Empty when the
// sign can carry the whole line.
std::vector<Text> CharactersTheSignCannotCarry(std::string_view line, std::u32string_view lost,
                                               const platform::Status& encoding,
                                               const platform::CodeConversion& conversion) {
  std::vector<Text> names;
  if (!encoding.IsOk()) names = CharactersOutsideGb2312(line, conversion);
  for (const char32_t point : lost) {
    const Text name = CodePointName(point);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

Text Joined(const std::vector<Text>& names, std::string_view separator) {
  Text joined;
  for (const Text& name : names) joined += (joined.empty() ? "" : Text(separator)) + name;
  return joined;
}

}  // namespace

MakeResult MakeSign(std::string_view line, std::u32string_view lost, bool plainAlphanumerics, int styleIndex,
                    platform::HttpClient& http, const platform::CodeConversion& conversion, platform::Runtime& log,
                    std::string_view serviceRoot) {
  platform::Status encoding;
  const Text encodedLine = EncodeLine(line, plainAlphanumerics, conversion, &encoding);
  if (line.empty()) return Ended(MakeResult::Kind::EmptyLine);
  // An index outside the catalogue is no style either.
  const StyleRow* row = StyleCatalogue::Lookup(styleIndex);
  if (row == nullptr) return Ended(MakeResult::Kind::NoRequest);
  // A sign without the user's words, or with "?" for some of them, is no sign of theirs:
  // nothing is sent, and the user learns which characters to change.
  if (!encoding.IsOk() || !lost.empty()) {
    const std::vector<Text> names = CharactersTheSignCannotCarry(line, lost, encoding, conversion);
    MakeResult refused = Ended(MakeResult::Kind::Refused);
    if (names.empty()) {
      log.LogFailure("make: encode the first line as GB2312", encoding);
      refused.reason = "第一行的文字无法编码：" + encoding.Reason();
    } else {
      log.LogFailure("make: refuse the first line",
                     platform::Status::NotConvertible("the sign cannot carry " + Joined(names, " ")));
      refused.reason = Text(CannotCarryMessage) + Joined(names, "、");
    }
    return refused;
  }

  const SignRequest request = StyleCatalogue::Build(*row, encodedLine);
  Text replyHeaders;
  platform::Status posted;
  // A POST with the defaults of every other parameter, through `http`.
  const Bytes reply = WebAccess(request.url, 1, request.body, nullptr, nullptr, nullptr, nullptr, false, nullptr,
                                std::nullopt, &replyHeaders, http, &posted);
  if (!posted.IsOk()) {
    log.LogFailure("make: POST " + request.url, posted);
    return Failed("服务器没有回复：" + FailurePhrase(posted));
  }

  const Text decoded = UnescapeText(TextFromBytes(reply), conversion);
  const Text picturePath = TextBetween(decoded, PathStart, PathEnd);
  if (picturePath.empty()) {
    const int status = platform::http::StatusOfLine(replyHeaders);
    log.LogFailure("make: POST " + request.url,
                   platform::Status::BadReply("the reply (status " + std::to_string(status) + ", " +
                                              std::to_string(reply.size()) + " bytes) names no picture"));
    return Failed("服务器的回复中没有图片地址" + ReplyStatusNote(status));
  }

  MakeResult made;
  made.pictureUrl = Text(serviceRoot) + picturePath;
  platform::HttpReply picture;
  if (platform::Status fetched = http.Get(made.pictureUrl, &picture); !fetched.IsOk()) {
    log.LogFailure("make: GET " + made.pictureUrl, fetched);
    return Failed("图片没有下载成功：" + FailurePhrase(fetched));
  }
  made.kind = MakeResult::Kind::Made;
  made.picture = std::move(picture.body);
  made.pictureStatus = picture.status;
  made.status = Text(MadeStatus);
  return made;
}

}  // namespace signmaker
