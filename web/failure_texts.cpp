/*
 * Turns a failed platform::Status into the short Chinese words shown to the user, decides whether
 * a failure lies with the server or the way to it, and builds a bracketed note for a reply status
 * that is no success. The three functions share no state; each reads only its argument.
 */
#include "web/failure_texts.h"

#include <string>

namespace signmaker {

Text FailurePhrase(const platform::Status& why) {
  using platform::StatusCode;
  switch (why.Code()) {
    case StatusCode::Ok:
      // Success has no phrase, so the caller shows nothing.
      return {};
    case StatusCode::CannotConnect:
      return "无法连接服务器";
    case StatusCode::TimedOut:
      return "服务器响应超时";
    case StatusCode::Cancelled:
      return "已取消";
    case StatusCode::TooLarge:
      return "服务器的回复过大";
    case StatusCode::RedirectRefused:
      return "服务器转向了不支持的地址";
    case StatusCode::CutShort:
      return "服务器的回复不完整";
    case StatusCode::HttpStatus:
    case StatusCode::BadReply:
      return "服务器的回复无效";
    case StatusCode::InvalidArgument:
      return "地址无效";
    case StatusCode::NoSpace:
      return "磁盘空间不足";
    case StatusCode::NotRegularFile:
      return "目标不是普通文件";
    case StatusCode::NotPicture:
      return "内容不是图片";
    // These codes have no fixed phrase and fall through to the status's own reason text.
    case StatusCode::SystemError:
    case StatusCode::Mismatch:
    case StatusCode::NotLoaded:
    case StatusCode::NotConvertible:
      break;
  }
  // Also reached by any code that the switch does not list.
  return why.Reason();
}

bool IsServerFailure(const platform::Status& why) {
  using platform::StatusCode;
  // Cancelled and every local failure go to default and count as this computer's.
  switch (why.Code()) {
    case StatusCode::CannotConnect:
    case StatusCode::TimedOut:
    case StatusCode::TooLarge:
    case StatusCode::RedirectRefused:
    case StatusCode::HttpStatus:
    case StatusCode::CutShort:
    case StatusCode::BadReply:
      return true;
    default:
      return false;
  }
}

Text ReplyStatusNote(int status) {
  // A status of 0 means no reply status; 204 gives empty text, while 404 gives "（状态 404）".
  if (status == 0 || (status >= 200 && status < 300)) return {};
  return "（状态 " + std::to_string(status) + "）";
}

}  // namespace signmaker
