#pragma once
// The outcome of a platform operation that can fail: a code that callers and tests
// branch on, and a short reason that says what went wrong in words a developer reading
// a report understands ("timed out after 60 s", "status 404", the system's own error
// text). Both backends give the same code for the same case; the reason is GBK text,
// like every text of the program, and may differ in its detail between them.

#include <string_view>
#include <utility>

#include "platform/types.h"

namespace signmaker::platform {

enum class StatusCode {
  Ok = 0,
  // HTTP
  CannotConnect,    // no connection: the host not found, the connection refused, TLS failed
  TimedOut,         // a time limit passed, or a body stalled below its rate
  Cancelled,        // the request was given up by its caller (HttpCancellation)
  TooLarge,         // a reply, header block or size over its limit
  RedirectRefused,  // a redirect to a scheme other than http and https
  HttpStatus,       // the reply's status is not one the caller takes
  CutShort,         // the reply ended before its announced end
  BadReply,         // no HTTP reply, or one that is not what was asked for
  // Arguments
  InvalidArgument,  // a URL, host, path or size that the operation cannot take
  // Files and the system
  NoSpace,          // no room on the disk
  NotRegularFile,   // a link, folder, pipe or device where a regular file was to be
  SystemError,      // any other failure of the system; the reason is the system's text
  // Skin engine and pictures
  Mismatch,         // a file's bytes are not the expected ones
  NotLoaded,        // a library that cannot be loaded, or lacks its entry point
  NotPicture,       // bytes that are no picture of a known format
  // Code conversion
  NotConvertible,   // input not valid in its encoding, or a character the target lacks
};

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  // A failure; `code` is never Ok. Where the code is known where the failure is made,
  // the named constructors below read better: Status::TimedOut("after 60 s").
  Status(StatusCode code, Text reason) : code_(code), reason_(std::move(reason)) {}

  static Status CannotConnect(Text reason) { return {StatusCode::CannotConnect, std::move(reason)}; }
  static Status TimedOut(Text reason) { return {StatusCode::TimedOut, std::move(reason)}; }
  static Status Cancelled(Text reason) { return {StatusCode::Cancelled, std::move(reason)}; }
  static Status TooLarge(Text reason) { return {StatusCode::TooLarge, std::move(reason)}; }
  static Status RedirectRefused(Text reason) { return {StatusCode::RedirectRefused, std::move(reason)}; }
  static Status HttpStatus(Text reason) { return {StatusCode::HttpStatus, std::move(reason)}; }
  static Status CutShort(Text reason) { return {StatusCode::CutShort, std::move(reason)}; }
  static Status BadReply(Text reason) { return {StatusCode::BadReply, std::move(reason)}; }
  static Status InvalidArgument(Text reason) { return {StatusCode::InvalidArgument, std::move(reason)}; }
  static Status NoSpace(Text reason) { return {StatusCode::NoSpace, std::move(reason)}; }
  static Status NotRegularFile(Text reason) { return {StatusCode::NotRegularFile, std::move(reason)}; }
  static Status SystemError(Text reason) { return {StatusCode::SystemError, std::move(reason)}; }
  static Status Mismatch(Text reason) { return {StatusCode::Mismatch, std::move(reason)}; }
  static Status NotLoaded(Text reason) { return {StatusCode::NotLoaded, std::move(reason)}; }
  static Status NotPicture(Text reason) { return {StatusCode::NotPicture, std::move(reason)}; }
  static Status NotConvertible(Text reason) { return {StatusCode::NotConvertible, std::move(reason)}; }

  bool IsOk() const { return code_ == StatusCode::Ok; }
  StatusCode Code() const { return code_; }
  // Empty for success.
  const Text& Reason() const { return reason_; }

 private:
  StatusCode code_ = StatusCode::Ok;
  Text reason_;
};

}  // namespace signmaker::platform
