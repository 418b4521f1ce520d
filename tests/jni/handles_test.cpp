// The registry of Java's handles, where a JVM cannot go: on 32 bits and under the thread sanitizer.
#include "bindings/jni/handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/fault_injection.h"
#include "xjpeg/java_handles.h"

namespace xjpeg::jni {
namespace {

struct Counter {
  explicit Counter(std::atomic<int>& destroyed) : destructions(destroyed) {}
  ~Counter() { ++destructions; }

  // Refers to the fixture's count, which outlives the object and can still be read once it is
  // gone.
  std::atomic<int>& destructions;
  // A plain int will do because it is touched only through a lease. Interruptions arrive without
  // one, from several threads at once, and need the atomic below.
  int uses = 0;
  std::atomic<int> interruptions = 0;
};

class Handles : public ::testing::Test {
 protected:
  // Runs after each test, which must therefore leave no handle registered.
  ~Handles() override { EXPECT_EQ(xjpeg_java_handle_count(), 0); }

  int32_t add(HandleKind kind) {
    Lease<Counter> lease(std::make_unique<Counter>(destroyed_), kind);
    lease.keep();
    return lease.handle();
  }

  std::atomic<int> destroyed_ = 0;
};

TEST_F(Handles, FindOnlyTheirOwnLiveObjectOfTheirOwnKind) {
  std::vector<int32_t> handles(1000);  // more than there are buckets
  for (int32_t& handle : handles) handle = add(kBufferHandle);
  for (const int32_t handle : handles) {
    EXPECT_FALSE(Lease<Counter>(handle, kAnyRecordHandle | kExifHandle));
    // Finding 0 shows that the object is the handle's own: if two handles led to one object, the
    // second would find 1.
    EXPECT_EQ(Lease<Counter>(handle, kBufferHandle)->uses++, 0);
    // Where a pointer is as wide as a handle, the handle is the address itself.
    if (sizeof(void*) == sizeof handle) {
      EXPECT_EQ(reinterpret_cast<intptr_t>(xjpeg_java_handle_address(handle)), handle);
    }
  }
  for (const int32_t handle : handles) {
    release_handle(handle, kBufferHandle);
    // The second release must find nothing, or the total below would not be 1000.
    release_handle(handle, kBufferHandle);
    EXPECT_EQ(xjpeg_java_handle_address(handle), nullptr);
  }
  EXPECT_EQ(destroyed_, 1000);
}

TEST_F(Handles, DestroyAnObjectThatCannotBeRegistered) {
  auto counter = std::make_unique<Counter>(destroyed_);
  // Set only after the counter is allocated, so that the failure falls on the registration.
  const testing::InjectedFault fault(testing::Resource::kMemory, 0);
  EXPECT_FALSE(Lease<Counter>(std::move(counter), kDecodeHandle));
  EXPECT_EQ(destroyed_, 1);
}

TEST_F(Handles, LetUsersTakeTurnsWhileACancelComesAtAnyTime) {
  constexpr int kRounds = 20, kUsesInAll = 100;
  for (int round = 0; round < kRounds; ++round) {
    const int32_t handle = add(kDecodeHandle);
    const auto use_until_gone = [handle] {
      for (;;) {
        interrupt_handle(handle, kDecodeHandle,
                         [](void* object) { ++static_cast<Counter*>(object)->interruptions; });
        Lease<Counter> counter(handle, kDecodeHandle);
        if (!counter) return;
        // The yield between reading and raising the count invites another thread in. If two held
        // the object at once, one would find the count changed.
        const int uses = counter->uses;
        std::this_thread::yield();
        EXPECT_EQ(counter->uses++, uses);
        // The use that brings the threads' common count to 100 ends the object; the others then
        // get an empty lease and return.
        if (counter->uses == kUsesInAll) counter.consume();
      }
    };
    // Leaving the round's scope joins the threads, so the count of destructions is final when it
    // is checked.
    const std::jthread first(use_until_gone), second(use_until_gone), third(use_until_gone);
  }
  EXPECT_EQ(destroyed_, kRounds);
}

}  // namespace
}  // namespace xjpeg::jni
