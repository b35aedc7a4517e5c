/*
 * Each class holds a reference to its target, given at construction and by default the platform's
 * Default instance. Each override calls the same operation of the target with the same arguments
 * and returns its result unchanged. The forwarders keep no state of their own, so a derived test
 * class that overrides one operation still reaches the target for all the others. The target is
 * only referenced, not owned, so it must outlive the forwarder.
 */
#pragma once
// Machine services that pass every operation on to another implementation, the
// system's own unless told otherwise. A test derives from one and overrides only what
// it changes (a desktop folder of its own, message boxes noted instead of shown); an
// operation added to an interface is added here once.

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "platform/http.h"
#include "platform/kernel.h"
#include "platform/runtime.h"
#include "platform/window_toolkit.h"

namespace signmaker::fakes {

class ForwardingRuntime : public platform::Runtime {
 public:
  // With no argument the target is Runtime::Default(); since a forwarder is itself a Runtime, a
  // test may pass another forwarder to stack two sets of overrides.
  explicit ForwardingRuntime(platform::Runtime& target = platform::Runtime::Default()) : target_(target) {}
  bool IsConnected() override { return target_.IsConnected(); }
  platform::Status DesktopFolder(platform::Path* folder) override { return target_.DesktopFolder(folder); }
  platform::Status SkinFolder(platform::Path* folder) override { return target_.SkinFolder(folder); }
  platform::Status WriteFile(const platform::Path& path, const Bytes& bytes) override {
    return target_.WriteFile(path, bytes);
  }
  platform::Status SetFileAttributeBits(const platform::Path& path, std::uint32_t attributes) override {
    return target_.SetFileAttributeBits(path, attributes);
  }
  platform::Status MarkFromInternet(const platform::Path& path, std::string_view url) override {
    return target_.MarkFromInternet(path, url);
  }
  void LogFailure(std::string_view attempted, const platform::Status& why) override {
    target_.LogFailure(attempted, why);
  }
  std::uint32_t MillisecondsSinceStart() override { return target_.MillisecondsSinceStart(); }
  void AtProgramEnd(void (*routine)()) override { target_.AtProgramEnd(routine); }
  // Declared noreturn though the target is reached through a virtual call; should a target's
  // EndProcess return, abort ends the process so the promise still holds.
  [[noreturn]] void EndProcess(int code) override {
    target_.EndProcess(code);
    std::abort();  // not reached: the compiler cannot see through the virtual call
  }

 private:
  // A reference member makes the forwarder non-assignable and ties its life to the target's.
  platform::Runtime& target_;
};

class ForwardingToolkit : public platform::WindowToolkit {
 public:
  explicit ForwardingToolkit(platform::WindowToolkit& target = platform::WindowToolkit::Default())
      : target_(target) {}
  std::unique_ptr<platform::Window> OpenWindow(const platform::WindowDef& definition) override {
    return target_.OpenWindow(definition);
  }
  void ShowMessageBox(const Text& text, const Text& caption) override { target_.ShowMessageBox(text, caption); }
  int RunMessageLoop() override { return target_.RunMessageLoop(); }
  // The task is moved on, so the forwarder keeps no copy of it.
  void PostToWindowThread(std::function<void()> task) override { target_.PostToWindowThread(std::move(task)); }
  void OpenUrl(const Text& url) override { target_.OpenUrl(url); }
  platform::Status CopyPicture(const Bytes& picture) override { return target_.CopyPicture(picture); }

 private:
  platform::WindowToolkit& target_;
};

class ForwardingHttpClient : public platform::HttpClient {
 public:
  explicit ForwardingHttpClient(platform::HttpClient& target = platform::HttpClient::Default()) : target_(target) {}
  platform::Status Send(const platform::HttpRequest& request, platform::HttpReply* reply) override {
    return target_.Send(request, reply);
  }
  // The default nullptr is repeated here, but default arguments follow the static type, so a call
  // through the HttpClient interface gets the interface's default.
  platform::Status Get(const Text& url, platform::HttpReply* reply,
                       const std::shared_ptr<platform::HttpCancellation>& cancellation = nullptr) override {
    return target_.Get(url, reply, cancellation);
  }
  platform::Status Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
                        std::unique_ptr<platform::HttpStream>* stream,
                        const std::shared_ptr<platform::HttpCancellation>& cancellation = nullptr) override {
    // All six arguments pass through unchanged, including followRedirects and the stream
    // out-pointer.
    return target_.Open(url, headers, agent, followRedirects, stream, cancellation);
  }
  void SetTimeLimits(const platform::HttpTimeLimits& limits) override { target_.SetTimeLimits(limits); }

 private:
  platform::HttpClient& target_;
};

class ForwardingKernel : public platform::Kernel {
 public:
  explicit ForwardingKernel(platform::Kernel& target = platform::Kernel::Default()) : target_(target) {}
  platform::Status CreateOutputFile(const platform::Path& path, std::unique_ptr<platform::OutputFile>* file) override {
    return target_.CreateOutputFile(path, file);
  }
  platform::Status FreeSpace(const platform::Path& path, std::uint64_t* bytes) override {
    return target_.FreeSpace(path, bytes);
  }
  // The work is moved into the target, and the target's answer on whether the thread started is
  // returned as is.
  bool StartThread(std::function<void()> work) override { return target_.StartThread(std::move(work)); }
  void Sleep(std::chrono::milliseconds span) override { target_.Sleep(span); }

 private:
  platform::Kernel& target_;
};

}  // namespace signmaker::fakes
