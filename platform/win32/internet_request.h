#pragma once
// One WinInet request: its handles, owned, and the rule by which the thread that makes
// its calls and the side that gives the request up (its caller at the time limit, or a
// cancellation from any thread) share it.
//
// A request given up must end at once: its connection closed, its thread free. WinInet
// ends a call in progress when the call's handle is closed, but a closed handle's value
// may at once be handed to the next handle opened anywhere in the process (WinInet
// reuses freed values), and a thread about to make a call cannot know that its handle
// was closed the instant before. So no other thread ever closes a handle of the request:
//  - the request's handles are opened, used and closed by the request's own thread
//    alone (or, once that thread has ended, by whoever lets go of the request last);
//  - they are opened in WinInet's asynchronous mode, so that no call waits inside
//    WinInet: a call that cannot complete at once returns, and the thread waits in Call
//    for WinInet's report of its completion (StatusCallback) or for the request being
//    given up, whichever comes first;
//  - GiveUp only marks the request given up and wakes the thread, which makes no further
//    call and closes the handles itself (Close), request, connection, root. Closing the
//    request handle ends a call still pending on it and closes the connection.
// A pending call may still use memory after the thread has left it (the body it sends,
// the block it reads into), so that memory lives in Pending, beside the record of
// completions, which WinInet reaches through the handles' context value: it lasts until
// WinInet has reported every handle carrying it as closing and the request has let go.
// Wine's WinInet ends a pending call only when its data come or its time-out passes,
// and closes the connection then: a reply that trickles is cut at its next bytes.

#include <windows.h>
#include <wininet.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/internet_handle.h"
#include "platform/win32/wininet_api.h"

namespace signmaker::platform::win32 {

class InternetRequest {
 public:
  // Memory that a pending call may use after the thread has stopped waiting for it.
  struct Pending {
    std::wstring headers;                   // the header text of HttpSendRequestW
    std::vector<std::uint8_t> body;         // its body
    DWORD available = 0;                    // InternetQueryDataAvailable's count
    DWORD got = 0;                          // InternetReadFile's count
    std::vector<std::uint8_t> block;        // InternetReadFile's buffer
  };

  // How a call ended: done (`ok`, and `error` when not ok; `waited` when it was
  // pending first), or given up before it was made or while it was pending (then no
  // further call is to be made).
  struct Ending {
    bool givenUp = false;
    bool ok = false;
    DWORD error = 0;
    bool waited = false;
  };

  InternetRequest();
  InternetRequest(const InternetRequest&) = delete;
  InternetRequest& operator=(const InternetRequest&) = delete;
  // Closes what is still open (Close).
  ~InternetRequest();

  // --- the request's thread alone ---

  // Opens the root handle in the asynchronous mode, with the callback that reports the
  // completions of the request's calls; false when WinInet gives none (GetLastError).
  bool OpenRoot(std::wstring_view agent, DWORD access, const wchar_t* proxy, const wchar_t* bypass);
  // The context value for the handles opened below the root: pass it to
  // InternetConnectW and HttpOpenRequestW, and the handles they give to KeepConnection
  // and KeepRequest.
  DWORD_PTR Context() const { return reinterpret_cast<DWORD_PTR>(record_); }
  void KeepConnection(HINTERNET handle);
  void KeepRequest(HINTERNET handle);

  HINTERNET Root() const { return root_.Get(); }
  HINTERNET Connection() const { return connection_.Get(); }
  HINTERNET Request() const { return request_.Get(); }
  Pending& PendingMemory() { return record_->pending; }

  // Makes `call` (a WinInet call returning BOOL, which may be pending), unless the
  // request has been given up, and waits for it to complete or for the request to be
  // given up.
  Ending Call(const std::function<BOOL()>& call);

  // Closes request, connection and root. No call is made afterwards.
  void Close();

  // --- any thread ---

  // Gives the request up: the thread makes no further call, stops waiting at once and
  // closes the handles. Never waits.
  void GiveUp();
  bool GivenUp() const;
  // True once the request handle has been opened.
  bool Opened() const;

 private:
  // What the request's handles carry as their context. It goes once the request has
  // let go of it and WinInet has reported each handle that carries it as closing.
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    bool completed = false;
    INTERNET_ASYNC_RESULT result{};
    bool givenUp = false;
    bool opened = false;              // a request handle was kept
    bool released = false;            // the request has let go
    std::vector<HINTERNET> carriers;  // kept handles not yet reported as closing
    Pending pending;
  };
  static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, void* information,
                                      DWORD length);
  void Carry(HINTERNET handle);

  Record* const record_;
  // Declared so that they close request, connection, root.
  InternetHandle root_, connection_, request_;
};

}  // namespace signmaker::platform::win32
