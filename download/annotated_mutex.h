#pragma once
// A mutex and its scoped lock that Clang's thread-safety analysis knows, and the
// attributes that say what a mutex guards and which functions need it held. The
// standard library's std::mutex carries no such attributes here (libstdc++), so the
// analysis could not follow it. Other compilers see a plain mutex.

#include <mutex>

#if defined(__clang__)
#define SIGNMAKER_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define SIGNMAKER_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) SIGNMAKER_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY SIGNMAKER_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) SIGNMAKER_THREAD_ATTRIBUTE(guarded_by(x))
#define REQUIRES(...) SIGNMAKER_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) SIGNMAKER_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) SIGNMAKER_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) SIGNMAKER_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))

namespace signmaker {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds `mutex` from its making to its end.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace signmaker
