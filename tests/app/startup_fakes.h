#pragma once
// Every machine service of the program faked (tests/support), all writing into one
// log, so that a test sees the order of everything that happened.

#include "app/program_services.h"
#include "platform/kernel.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/fake_skin_engine.h"
#include "tests/support/fake_window_toolkit.h"

namespace signmaker::fakes {

// Every machine service of the program faked, writing into one log.
struct FakeServices {
  FakeServices() {
    runtime.log = &log;
    http.log = &log;
  }

  Log log;
  FakeRuntime runtime;
  FakeToolkit toolkit{log};
  FakeHttpClient http;
  FakeSkinEngine skin{log};
  ProgramServices services{toolkit, runtime, http, platform::Kernel::Default(), skin};
};

}  // namespace signmaker::fakes
