#include "platform/win32/internet_request.h"

#include <algorithm>
#include <string>

#include "platform/http_rules.h"
#include "platform/win32/wide_text.h"

namespace signmaker::platform::win32 {

InternetRequest::InternetRequest() : record_(new Record) {}

InternetRequest::~InternetRequest() {
  Close();
  bool gone = false;
  {
    std::lock_guard lock(record_->mutex);
    record_->released = true;
    gone = record_->carriers.empty();
  }
  if (gone) delete record_;
}

bool InternetRequest::OpenRoot(std::wstring_view agent, DWORD access, const wchar_t* proxy, const wchar_t* bypass) {
  root_.Reset(WinInet()->InternetOpenW(std::wstring(agent).c_str(), access, proxy, bypass, INTERNET_FLAG_ASYNC));
  if (!root_) return false;
  WinInet()->InternetSetStatusCallbackW(root_.Get(), &InternetRequest::StatusCallback);
  return true;
}

void InternetRequest::Carry(HINTERNET handle) {
  if (handle == nullptr) return;
  std::lock_guard lock(record_->mutex);
  record_->carriers.push_back(handle);
}

void InternetRequest::KeepConnection(HINTERNET handle) {
  Carry(handle);
  connection_.Reset(handle);
}

void InternetRequest::KeepRequest(HINTERNET handle) {
  Carry(handle);
  request_.Reset(handle);
  if (handle == nullptr) return;
  std::lock_guard lock(record_->mutex);
  record_->opened = true;
}

bool InternetRequest::Opened() const {
  std::lock_guard lock(record_->mutex);
  return record_->opened;
}

InternetRequest::Ending InternetRequest::Call(const std::function<BOOL()>& call) {
  {
    std::lock_guard lock(record_->mutex);
    if (record_->givenUp) return {true};
    record_->completed = false;
  }
  if (call()) return {false, true, 0};
  const DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) return {false, false, error};
  std::unique_lock lock(record_->mutex);
  record_->changed.wait(lock, [this] { return record_->completed || record_->givenUp; });
  if (!record_->completed) return {true};
  // A pending call that failed gives its error; one that succeeded may leave anything
  // in dwError (WinInet puts the count of a query there).
  const bool ok = record_->result.dwResult != 0;
  return {false, ok, ok ? 0 : record_->result.dwError, true};
}

void InternetRequest::Close() {
  request_.Reset();
  connection_.Reset();
  root_.Reset();
}

void InternetRequest::GiveUp() {
  std::lock_guard lock(record_->mutex);
  record_->givenUp = true;
  record_->changed.notify_all();
}

bool InternetRequest::GivenUp() const {
  std::lock_guard lock(record_->mutex);
  return record_->givenUp;
}

void CALLBACK InternetRequest::StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, void* information,
                                              DWORD length) {
  auto* record = reinterpret_cast<Record*>(context);
  if (record == nullptr || information == nullptr) return;
  if (status == INTERNET_STATUS_REQUEST_COMPLETE && length >= sizeof(INTERNET_ASYNC_RESULT)) {
    std::lock_guard lock(record->mutex);
    record->result = *static_cast<const INTERNET_ASYNC_RESULT*>(information);
    record->completed = true;
    record->changed.notify_all();
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING && length >= sizeof(HINTERNET)) {
    const HINTERNET closing = *static_cast<const HINTERNET*>(information);
    bool gone = false;
    {
      std::lock_guard lock(record->mutex);
      auto& carriers = record->carriers;
      const auto found = std::find(carriers.begin(), carriers.end(), closing);
      if (found == carriers.end()) return;
      carriers.erase(found);
      gone = carriers.empty() && record->released;
    }
    if (gone) delete record;
  }
}

Waited RunWithin(std::chrono::milliseconds limit, const std::shared_ptr<HttpCancellation>& cancellation,
                 std::function<void()> work) {
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    bool cancelled = false;
  };
  auto done = std::make_shared<Done>();
  const bool started = StartSystemThread([done, work = std::move(work)] {
    work();
    std::lock_guard lock(done->mutex);
    done->ended = true;
    done->changed.notify_all();
  });
  if (!started) return Waited::NoThread;
  // Declared before the lock, so that it goes after the lock is let go.
  const HttpCancellation::Watch watch(cancellation, [done] {
    std::lock_guard lock(done->mutex);
    done->cancelled = true;
    done->changed.notify_all();
  });
  std::unique_lock lock(done->mutex);
  done->changed.wait_for(lock, limit, [&] { return done->ended || done->cancelled; });
  if (done->ended) return Waited::Ended;
  return done->cancelled ? Waited::Cancelled : Waited::PastLimit;
}

namespace {

// WinInet's own text for `error`, without its line break; empty when it has none.
Text ErrorText(DWORD error) {
  const WinInetApi* api = WinInet();
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      api != nullptr ? api->module : nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return {};
  std::wstring_view view(text, length);
  while (!view.empty() && (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' ')) {
    view.remove_suffix(1);
  }
  Text narrow = Narrow(view);
  ::LocalFree(text);
  return narrow;
}

}  // namespace

Status InternetFailure(DWORD error, std::string_view authority, std::chrono::milliseconds limit, bool replyArrived) {
  const Text detail = "error " + std::to_string(error) + [&] {
    const Text text = ErrorText(error);
    return text.empty() ? Text() : ", " + text;
  }();
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
      return http::TimedOut(limit);
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
    case ERROR_HTTP_REDIRECT_FAILED:
      return http::RedirectRefused();
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
    case ERROR_HTTP_HEADER_NOT_FOUND:
      return http::NotHttpReply();
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
      if (replyArrived) return {StatusCode::CutShort, "the connection broke (" + detail + ")"};
      return http::CannotConnect(authority, detail);
    default:
      if (replyArrived) return {StatusCode::BadReply, detail};
      return http::CannotConnect(authority, detail);
  }
}

Status WinInetMissing() { return {StatusCode::NotLoaded, "WinInet cannot be loaded from the system folder"}; }

}  // namespace signmaker::platform::win32
