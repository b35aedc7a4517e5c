#pragma once
// The make command: one post of the user's words in the chosen style, then the
// picture that the service drew for it.

#include <string>
#include <string_view>

#include "maker/style_catalogue.h"
#include "platform/code_conversion.h"
#include "platform/http.h"
#include "platform/runtime.h"
#include "platform/types.h"

namespace signmaker {

// "http://" + ServiceHost + "/": the folder above every endpoint, and the start of
// every picture address.
inline const Text ServiceRoot = "http://" + std::string(ServiceHost) + "/";

// Shown, with the caption "信息：", when the first line is empty.
inline constexpr std::string_view EmptyLineMessage = "请输入正确内容";
inline constexpr std::string_view InformationCaption = "信息：";
// The status after a make that brought a picture.
inline constexpr std::string_view MadeStatus = "制作完成";
// The status after a make that brought none.
inline constexpr std::string_view MakeFailedStatus = "制作失败";
// Told, with the caption "信息：", before the characters of a line that the sign cannot
// carry.
inline constexpr std::string_view CannotCarryMessage = "牌子上写不了这些字：";

struct MakeResult {
  enum class Kind {
    NoRequest,  // no style selected: nothing happens
    EmptyLine,  // the first line is empty: the user is told, nothing is sent
    Refused,    // the line holds characters the sign cannot carry: the user is told
                // which (reason), nothing is sent
    Made,       // the post named a picture and its download brought bytes
    Failed,     // the post brought no reply or none that names a picture, or the download failed
  };
  Kind kind = Kind::NoRequest;
  Bytes picture;      // Made: the downloaded bytes
  int pictureStatus = 0;  // Made: the status code of the picture's reply
  Text pictureUrl;    // Made: where the picture came from
  Text status;        // Made: MadeStatus; Failed: MakeFailedStatus
  Text reason;        // Failed, Refused: why, one short line of Chinese for the user
};

// Makes a sign photo of `line` (GBK, as the first line holds it) in the style of row
// `styleIndex` (-1: none selected). `lost` are the characters of the line that GBK
// cannot hold, which stand in `line` as "?" (Window::CharactersLost). With
// `plainAlphanumerics` dashes, dots, digits and capital letters stay plain in the form
// value. A line that holds such characters, or characters that the form encoding cannot
// take (those that GB2312 lacks), is Refused before anything is sent, naming them. The
// post goes to the style's endpoint; the picture is fetched from `serviceRoot` followed
// by the path that the reply names. A post that brings no reply, a reply that names no
// picture and a download that brings none end the make as Failed, with nothing
// downloaded after the failure; each failure and each refusal is written to the
// diagnostic log of `log`. Whether the downloaded bytes are a picture is the picture
// area's to say. Blocks for the post and the download.
MakeResult MakeSign(std::string_view line, std::u32string_view lost, bool plainAlphanumerics, int styleIndex,
                    platform::HttpClient& http, const platform::CodeConversion& conversion, platform::Runtime& log,
                    std::string_view serviceRoot = ServiceRoot);

}  // namespace signmaker
