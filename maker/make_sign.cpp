#include "maker/make_sign.h"

#include "maker/encode_line.h"
#include "maker/failure_texts.h"
#include "platform/http_rules.h"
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

}  // namespace

MakeResult MakeSign(std::string_view line, bool plainAlphanumerics, int styleIndex, platform::HttpClient& http,
                    const platform::CodeConversion& conversion, platform::Runtime& log,
                    std::string_view serviceRoot) {
  platform::Status encoding;
  const Text encodedLine = EncodeLine(line, plainAlphanumerics, conversion, &encoding);
  if (line.empty()) return Ended(MakeResult::Kind::EmptyLine);
  // An index outside the catalogue is no style either.
  const StyleRow* row = StyleCatalogue::Lookup(styleIndex);
  if (row == nullptr) return Ended(MakeResult::Kind::NoRequest);
  // The words go out empty, as the form encoding has it; the log says why.
  if (!encoding.IsOk()) log.LogFailure("make: encode the first line as GB2312", encoding);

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
                   {platform::StatusCode::BadReply, "the reply (status " + std::to_string(status) + ", " +
                                                        std::to_string(reply.size()) +
                                                        " bytes) names no picture"});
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
