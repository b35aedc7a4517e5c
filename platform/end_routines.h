#pragma once
// The program-end routines behind Runtime::AtProgramEnd and Runtime::EndProcess, the
// same for both backends: each routine runs once, the last registered first, whether
// the program returns from main or ends through EndProcess.

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace signmaker::platform::end_routines {

struct Registry {
  std::mutex mutex;
  std::vector<void (*)()> routines;
  std::atomic<bool> ran{false};
};

// Never destroyed: it is read by the routine that exit runs, after static objects may
// already be gone.
inline Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

// Runs the registered routines, once for the whole process. Any thread.
inline void RunAll() {
  Registry& registry = TheRegistry();
  if (registry.ran.exchange(true)) return;
  std::vector<void (*)()> routines;
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    routines = registry.routines;
  }
  for (auto it = routines.rbegin(); it != routines.rend(); ++it) (*it)();
}

// Registers `routine`; the first registration also makes RunAll run at exit.
inline void Register(void (*routine)()) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(RunAll); });
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.routines.push_back(routine);
}

}  // namespace signmaker::platform::end_routines
