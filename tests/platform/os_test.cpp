// The operating-system wrappers, where they decide something themselves.
#include "xjpeg/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "platform/thread.h"
#include "support/fault_injection.h"
#include "support/files.h"
#include "support/log_capture.h"

namespace xjpeg::testing {
namespace {

TEST(Memory, ReallocKeepsWhatWasSetAndCopied) {
  auto* text = static_cast<char*>(TOVEKDORV_OsMalloc(3));
  TOVEKDORV_OsMemset(text, 'a', 3);
  text = static_cast<char*>(TOVEKDORV_OsRealloc(text, 4096));
  // Three bytes, so that the terminator of "bc" comes along and ends the text for the comparison.
  TOVEKDORV_OsMemcpy(text + 3, "bc", 3);
  EXPECT_STREQ(text, "aaabc");
  TOVEKDORV_OsFree(text);
}

TEST(Memory, AlignedBlocksAreAlignedAndWhole) {
  for (size_t size : {0, 1, 15, 16, 17, 1000}) {
    void* block = DORV_FakeMalloc(nullptr, size);
    ASSERT_TRUE(block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // Writes 13 bytes past the size asked for, even when that is 0: the block must have this much
    // room behind the request.
    std::memset(block, 0xFF, size + 13);
    DORV_FakeFree(block);
  }
  DORV_FakeFree(nullptr);
}

TEST(Memory, AlignedAllocationFailsCleanly) {
  EXPECT_FALSE(DORV_FakeMalloc(nullptr, SIZE_MAX - 8));  // the slack would wrap it
  const InjectedFault fault(Resource::kMemory, 0);
  EXPECT_FALSE(DORV_FakeMalloc(nullptr, 1));
}

TEST(Integers, RoundingDivisorsAndMultiples) {
  EXPECT_EQ(round_up_pow2(32, 16), 32u);
  EXPECT_EQ(round_up_pow2(33, 16), 48u);
  EXPECT_EQ(GCD(12, 18), 6);
  EXPECT_EQ(GCD(12, 0), 12);
  EXPECT_EQ(GCD(0, 7), 7);
  // INT32_MIN % -1 overflows and traps on some processors, so this pair must not reach a plain
  // remainder.
  EXPECT_EQ(GCD(INT32_MIN, -1), -1);
  EXPECT_EQ(LCM(4, 6), 12);
  EXPECT_EQ(LCM(8192, 65535), 8192 * 65535);
  // The usual a / GCD * b would divide by zero here, so this pair needs an answer of its own.
  EXPECT_EQ(LCM(0, 0), 0);
}

TEST(Files, OnlyRealOpenFailuresAreLogged) {
  const LogCapture log;
  // Linux lets a directory be opened for reading, so the wrapper has to refuse it itself, and logs
  // nothing. Opening it for writing fails in the system with EISDIR; thus three failures leave two
  // lines.
  EXPECT_FALSE(TOVEKDORV_OsFopen("/", "rb"));
  EXPECT_FALSE(TOVEKDORV_OsFopen("/", "wb"));
  EXPECT_EQ(TOVEKDORV_OpenFile("/no/such/file"), XJPEG_NO_FILE);
  const auto line = [](const std::string& path, int error) {
    return LogLine{ANDROID_LOG_INFO, "XJPEG_STAT",
                   path + " : " + std::to_string(error) + " open fail"};
  };
  EXPECT_EQ(log.lines(), (std::vector{line("/", EISDIR), line("/no/such/file", ENOENT)}));
}

TEST(Files, WriteRefusesEmptyArgumentsAndSeekReportsThePosition) {
  constexpr auto kRefused = static_cast<size_t>(-1);
  const TempFile temp;
  FILE* file = TOVEKDORV_OsFopen(temp.path(), "w+b");
  EXPECT_EQ(TOVEKDORV_OsFwrite(nullptr, 1, 1, file), kRefused);
  EXPECT_EQ(TOVEKDORV_OsFwrite("x", 0, 1, file), kRefused);
  EXPECT_EQ(TOVEKDORV_OsFwrite("x", 1, 0, file), kRefused);
  EXPECT_EQ(TOVEKDORV_OsFwrite("x", 1, 1, nullptr), kRefused);
  // The result counts items, not bytes: three of two bytes each.
  EXPECT_EQ(TOVEKDORV_OsFwrite("abcdef", 2, 3, file), 3u);

  EXPECT_EQ(TOVEKDORV_SeekFile(file, -2, SEEK_END), 4);
  // A seek to before the start moves nothing and reports the present position, 4, rather than an
  // error.
  EXPECT_EQ(TOVEKDORV_SeekFile(file, -1, SEEK_SET), 4);
  char text[8] = "";
  EXPECT_EQ(TOVEKDORV_ReadFile(file, text, sizeof text), 2u);
  EXPECT_STREQ(text, "ef");
  EXPECT_EQ(TOVEKDORV_CloseFile(file), 0);
  EXPECT_EQ(TOVEKDORV_CloseFile(nullptr), -1);
}

TEST(Log, LinesCarryPriorityTagAndText) {
  enum class Cause { kExample = 19277 };
  const LogCapture log;
  log_error("tag", "%s %d", "width", 7);
  log_cause("Function", Cause::kExample);
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{{ANDROID_LOG_ERROR, "tag", "width 7"},
                                  {ANDROID_LOG_INFO, "XJPEG_STAT", "[Function:19277]\n"}}));
}

TEST(Status, NothingIsPendingAndTheClockRuns) {
  // Starts at something other than 0, so that the 0 below must have been written by the call.
  int32_t status = 5;
  TOVEKDORV_CheckExStatus(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TOVEKDORV_OsSleep(1), 0);
  EXPECT_GT(TOVEKDORV_OsClock(), 0);
}

struct Counter {
  // Has no initial value, so it must be set up before the first count_to_1000 and closed only
  // after the last.
  pthread_mutex_t mutex;
  int value = 0;
};

void count_to_1000(Counter* counter) {
  for (int i = 0; i < 1000; ++i) {
    MutexLock lock(counter->mutex);
    ++counter->value;
  }
}

TEST(Threads, AreJoinedAtTheEndOfTheirScope) {
  Counter counter;
  ASSERT_EQ(TOVEKDORV_OsThreadMutex_Init(&counter.mutex, nullptr), 0);
  {
    // The destructors join at the closing brace. Only after that may value be read without the
    // lock and the mutex be closed.
    Thread threads[3];
    for (Thread& thread : threads) EXPECT_TRUE(thread.start<count_to_1000>(&counter));
  }
  EXPECT_EQ(counter.value, 3000);
  TOVEKDORV_OsThreadMutex_Close(&counter.mutex);
}

TEST(Threads, FailedStartLeavesTheHandle) {
  const InjectedFault fault(Resource::kThreads, 0);
  const OsThreadFn body = [](void* argument) { return argument; };
  // A known handle, so that a failed start which wrote to it would show. The 0 that comes back
  // means failure here.
  pthread_t handle = pthread_self();
  EXPECT_EQ(TOVEKDORV_OsThreadCreate(body, nullptr, &handle), 0);
  EXPECT_TRUE(pthread_equal(handle, pthread_self()));
  // This Thread never started and has nothing to join, which its destructor must cope with.
  EXPECT_FALSE(Thread().start(body, nullptr));
}

}  // namespace
}  // namespace xjpeg::testing
