// The wrappers around threads, mutexes and time.
#include <pthread.h>
#include <unistd.h>

#include <ctime>

#include "xjpeg/os.h"

int TOVEKDORV_OsSleep(uint32_t microseconds) { return usleep(microseconds); }

clock_t TOVEKDORV_OsClock() { return std::clock(); }

int TOVEKDORV_OsThreadCreate(OsThreadFn start, void* argument, pthread_t* thread) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  pthread_attr_setscope(&attributes, PTHREAD_SCOPE_SYSTEM);
  pthread_t started;
  const bool ok = pthread_create(&started, &attributes, start, argument) == 0;
  pthread_attr_destroy(&attributes);
  if (ok) *thread = started;
  return ok;
}

int TOVEKDORV_OsThreadWait(pthread_t thread, void* /*unused*/) {
  return pthread_join(thread, nullptr);
}

int TOVEKDORV_OsThreadMutex_Init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
  return pthread_mutex_init(mutex, attributes);
}

int TOVEKDORV_OsThreadMutex_Lock(pthread_mutex_t* mutex) { return pthread_mutex_lock(mutex); }

int TOVEKDORV_OsThreadMutex_Unlock(pthread_mutex_t* mutex) { return pthread_mutex_unlock(mutex); }

void TOVEKDORV_OsThreadMutex_Close(pthread_mutex_t* /*mutex*/) {}

void TOVEKDORV_CheckExStatus(int32_t* status) { *status = 0; }
