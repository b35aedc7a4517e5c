#pragma once
// How GoogleTest prints a status and its code in a failure message: by the code's name
// and the reason ("TimedOut: after 60 s") instead of the bytes of the object. Included by
// every test that compares statuses or their codes.

#include <ostream>

#include "platform/status.h"

namespace signmaker::platform {

inline const char* StatusCodeName(StatusCode code) {
  switch (code) {
    case StatusCode::Ok:
      return "Ok";
    case StatusCode::CannotConnect:
      return "CannotConnect";
    case StatusCode::TimedOut:
      return "TimedOut";
    case StatusCode::Cancelled:
      return "Cancelled";
    case StatusCode::TooLarge:
      return "TooLarge";
    case StatusCode::RedirectRefused:
      return "RedirectRefused";
    case StatusCode::HttpStatus:
      return "HttpStatus";
    case StatusCode::CutShort:
      return "CutShort";
    case StatusCode::BadReply:
      return "BadReply";
    case StatusCode::InvalidArgument:
      return "InvalidArgument";
    case StatusCode::NoSpace:
      return "NoSpace";
    case StatusCode::NotRegularFile:
      return "NotRegularFile";
    case StatusCode::SystemError:
      return "SystemError";
    case StatusCode::Mismatch:
      return "Mismatch";
    case StatusCode::NotLoaded:
      return "NotLoaded";
    case StatusCode::NotPicture:
      return "NotPicture";
    case StatusCode::NotConvertible:
      return "NotConvertible";
  }
  return "StatusCode(?)";
}

inline void PrintTo(StatusCode code, std::ostream* out) { *out << StatusCodeName(code); }

// The reason is GBK text; it is printed as it is.
inline void PrintTo(const Status& status, std::ostream* out) {
  *out << StatusCodeName(status.Code());
  if (!status.IsOk()) *out << ": " << status.Reason();
}

}  // namespace signmaker::platform
