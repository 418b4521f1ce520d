/*
 * Turns each fuzz input into one run of a target's fuzz(): the first kChoiceBytes bytes steer it,
 * and the rest is the payload. Notes collect in one shared string, which is cleared for each input
 * and printed by expect() before it aborts. write_twice() makes the same call on two buffers with
 * different fills, to show which bytes were written and whether the runs agree. The mutator
 * changes the choices and the payload separately once an input is long enough to have both.
 */
#include "harness.h"

#include <android/log.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "support/guarded_buffer.h"
#include "support/picture.h"
#include "support/require.h"
#include "watched_heap.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t capacity);

namespace xjpeg::testing {
namespace {

constexpr uint8_t kFirstFill = GuardedBuffer::kDefaultFill;
// The complement differs from the first fill in every bit, so a byte that neither run touches can
// never look the same in both buffers.
constexpr uint8_t kSecondFill = kFirstFill ^ 0xFF;

std::string notes;

// The library's messages are still formatted, so that a bad argument shows, but they go nowhere: a
// campaign of an hour would write millions of lines.
[[maybe_unused]] const bool log_discarded =
    (__android_log_set_logger([](const __android_logger_data*, const char*) {}), true);

// Unchecked, so that it is vectorised: it would take longer than the decodes.
__attribute__((no_sanitize("address", "undefined"))) size_t count_written(const uint8_t* first,
                                                                          const uint8_t* second,
                                                                          size_t size) {
  uint32_t same = 0, untouched = 0;
  for (size_t i = 0; i < size; ++i) {
    same += first[i] == second[i];
    untouched += (first[i] == kFirstFill) & (second[i] == kSecondFill);
  }
  // Each byte must be either equal in both buffers or untouched in both. If 60 of 100 bytes agree
  // and 40 hold their fills, the result is 60; a byte that differs in any other way leaves the sum
  // short.
  expect(same + untouched == size, "a second run gives the same bytes");
  return same;
}

}  // namespace

int Choices::between(int lowest, int highest) {
  // Computed in 64 bits so that the full range of int fits. The highest value must not be below
  // the lowest, or there may be no case to choose from.
  const uint64_t cases = int64_t{highest} - lowest + 1;
  uint64_t value = 0;
  // Takes only as many bytes as the range needs: none for a single case, one for up to 256, two
  // for 5000. For 1 to 5000, the bytes 0x12 0x34 make 4660, which gives 4661.
  for (uint64_t reach = 1; reach < cases; reach <<= 8) {
    require(!bytes_.empty(), "this target needs more choice bytes");
    value = value << 8 | bytes_.front();
    bytes_ = bytes_.subspan(1);
  }
  return static_cast<int>(lowest + value % cases);
}

void note(const char* format, ...) {
  char line[200];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  notes.append(line) += '\n';
}

void expect(bool kept, const char* promise) {
  if (kept) return;
  std::fprintf(stderr, "%sBROKEN PROMISE: %s\n", notes.c_str(), promise);
  std::abort();
}

Bytes tiled(const Bytes& payload, size_t size) {
  Bytes bytes(size);
  // An empty payload leaves zeros; without that test the step would be 0 and the loop would not
  // end.
  for (size_t at = 0; at < size && !payload.empty(); at += payload.size()) {
    std::memcpy(&bytes[at], payload.data(), std::min(payload.size(), size - at));
  }
  return bytes;
}

std::optional<Written> write_twice(size_t size, const std::function<bool(uint8_t*)>& call) {
  const GuardedBuffer first(size, kFirstFill), second(size, kSecondFill);
  const bool done = call(first.data());
  // The second call is made even if the first failed, as both must have the same result. After a
  // failure the bytes are not compared.
  expect(call(second.data()) == done, "a second run has the same result");
  if (!done) return {};
  return Written{first.bytes(), count_written(first.data(), second.data(), size)};
}

}  // namespace xjpeg::testing

using namespace xjpeg::testing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kChoiceBytes) return 0;
  notes.clear();
  restart_heap_fills();
  Choices choices({data, kChoiceBytes});
  fuzz(choices, Bytes(data + kChoiceBytes, data + size));
  return 0;
}

// Left alone, libFuzzer would seldom hit the few choice bytes, and would shift the payload against
// them. Nor would it often think of a marker, or of the headers at the start of a long file.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t capacity,
                                          unsigned seed) {
  constexpr uint8_t kMarkers[] = {0x00, 0xC4, 0xD0, 0xD1, 0xD2, 0xD3, 0xD7, 0xD9, 0xDA, 0xFF};
  constexpr int kHeaderBytes = 256;
  // The cases below need at least two payload bytes, as a marker takes two.
  if (size < kChoiceBytes + 2) return LLVMFuzzerMutate(data, size, capacity);
  Random random(seed);
  const auto any_byte = [&] { return static_cast<uint8_t>(random.between(0, 255)); };
  uint8_t* payload = data + kChoiceBytes;
  const int length = static_cast<int>(size - kChoiceBytes);
  switch (random.between(0, 9)) {
    case 0:
      std::generate(data + random.between(0, kChoiceBytes / 4), payload, any_byte);
      return size;
    case 1:
    case 2:
      // The nested draw favours the early choice bytes, which are used first and so decide the
      // most.
      data[random.between(0, random.between(0, kChoiceBytes - 1))] = any_byte();
      return size;
    case 3:
      payload += random.between(0, length - 2);
      payload[0] = 0xFF;
      payload[1] = kMarkers[random.between(0, std::size(kMarkers) - 1)];
      return size;
    case 4:
      payload[random.between(0, std::min(length, kHeaderBytes) - 1)] ^= 1 << random.between(0, 7);
      return size;
    default:
      // The mutator sees the payload alone, so the capacity shrinks by the choice bytes and the
      // new size adds them back.
      return kChoiceBytes + LLVMFuzzerMutate(payload, length, capacity - kChoiceBytes);
  }
}
