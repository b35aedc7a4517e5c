/*
 * The request's thread makes its calls through Call, while GiveUp may come from any thread; both
 * meet on a heap Record guarded by its mutex and woken through its condition variable.
 * StatusCallback, reached through the handles' context value, stores completions and takes each
 * handle out of carriers as WinInet reports it closing. Whichever of the destructor and the
 * callback finds the other side done deletes the Record: none of its handles left and the request
 * released.
 */
#include "platform/win32/internet_request.h"

#include <algorithm>
#include <string>

namespace signmaker::platform::win32 {

InternetRequest::InternetRequest() : record_(new Record) {}

InternetRequest::~InternetRequest() {
  Close();
  bool gone = false;
  {
    std::lock_guard lock(record_->mutex);
    record_->released = true;
    // Close above has started the handles' closing. The record goes here only when WinInet has
    // already reported each of them; otherwise the last closing report deletes it.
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
  // The handle joins carriers so the record outlives it until WinInet reports it closing.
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
    // Cleared before the call, so a completion left from an earlier call cannot end this wait.
    record_->completed = false;
  }
  // A call that succeeds at once was never pending, so waited stays false.
  if (call()) return {false, true, 0};
  const DWORD error = GetLastError();
  if (error != ERROR_IO_PENDING) return {false, false, error};
  std::unique_lock lock(record_->mutex);
  record_->changed.wait(lock, [this] { return record_->completed || record_->givenUp; });
  // Woken by GiveUp before completion: the call may still be pending and using Pending's memory.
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
      // A handle not in carriers, or one already reported, changes nothing.
      if (found == carriers.end()) return;
      carriers.erase(found);
      gone = carriers.empty() && record->released;
    }
    if (gone) delete record;
  }
}

}  // namespace signmaker::platform::win32
