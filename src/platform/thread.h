// Locks and threads that end with their scope.
#pragma once

#include "xjpeg/os.h"

namespace xjpeg {

// Locking an initialised mutex of the default kind cannot fail.
class MutexLock {
 public:
  explicit MutexLock(pthread_mutex_t& mutex) : mutex_(mutex) {
    TOVEKDORV_OsThreadMutex_Lock(&mutex_);
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  ~MutexLock() { TOVEKDORV_OsThreadMutex_Unlock(&mutex_); }

 private:
  pthread_mutex_t& mutex_;
};

// A thread that is joined at the latest when it goes out of scope.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { join(); }

  // False when no thread can be started; the work is then still to do.
  [[nodiscard]] bool start(OsThreadFn body, void* argument) {
    join();
    started_ = TOVEKDORV_OsThreadCreate(body, argument, &handle_);
    return started_;
  }

  // The same for a function that takes a T*, whatever it returns.
  template <auto Body, class T>
  [[nodiscard]] bool start(T* argument) {
    return start(
        [](void* untyped) -> void* {
          Body(static_cast<T*>(untyped));
          return nullptr;
        },
        argument);
  }

  void join() {
    if (started_) TOVEKDORV_OsThreadWait(handle_, nullptr);
    started_ = false;
  }

 private:
  pthread_t handle_{};
  bool started_ = false;
};

}  // namespace xjpeg
