// Makes what the library asks of the system fail, and counts what it holds. The linker routes the C
// library's calls here for all that a test program links statically: our code and libjpeg-turbo,
// but not operator new, std::thread or the C++ streams.
#pragma once

namespace xjpeg::testing {

// The last four strike the files that fopen opens while the fault lives. They strike below the C
// library's buffer, as a failing disk does: a read comes short, and a write may fail only in
// fclose.
enum class Resource { kMemory, kThreads, kOpens, kReads, kSeeks, kWrites, kCloses };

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

// Counts one request and says whether it is to fail. For a test's own callbacks.
bool refuses(Resource resource);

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

// What has been taken and not given back. Only the difference of two readings means anything.
struct Holdings {
  int blocks;
  int threads;  // started and not joined
  int files;

  bool operator==(const Holdings&) const = default;
};

Holdings holdings();

}  // namespace xjpeg::testing
