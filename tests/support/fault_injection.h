// Makes the library's allocations and thread starts fail. The linker routes malloc, calloc, realloc
// and pthread_create here for all that a test program links statically: our code and libjpeg-turbo,
// but not operator new or std::thread.
#pragma once

namespace xjpeg::testing {

enum class Resource { kMemory, kThreads };

// While it lives, the first `successes` requests for the resource are granted, on whichever thread,
// and the next is refused; so are all later ones if `lasting`.
class InjectedFault {
 public:
  InjectedFault(Resource resource, int successes, bool lasting = true);
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;
  ~InjectedFault();

  // Whether a request has been refused.
  bool struck() const;

 private:
  Resource resource_;
};

// Runs `attempt(fault)` with the first request failing, then the second, and so on, until it gets
// through untouched. Returns the number of requests that it then made.
template <class Attempt>
int for_each_fault(Resource resource, Attempt attempt, bool lasting = true) {
  for (int successes = 0;; ++successes) {
    const InjectedFault fault(resource, successes, lasting);
    attempt(fault);
    if (!fault.struck()) return successes;
  }
}

}  // namespace xjpeg::testing
