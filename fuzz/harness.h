// What every fuzz target is made of. An input is kChoiceBytes that pick the options, and then a
// payload: a file, or pixels.
#pragma once

#include <functional>
#include <iterator>
#include <optional>
#include <span>

#include "pixel/geometry.h"
#include "support/bytes.h"

namespace xjpeg::testing {

inline constexpr size_t kChoiceBytes = 96;

// Turns bytes into options. Any bytes give valid ones.
class Choices {
 public:
  explicit Choices(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  int between(int lowest, int highest);  // both included
  bool one_in(int cases) { return between(1, cases) == cases; }

  template <class List>
  auto one_of(const List& list) {
    return std::data(list)[between(0, static_cast<int>(std::size(list)) - 1)];
  }

  Size size_within(Size largest) { return {between(1, largest.width), between(1, largest.height)}; }

 private:
  std::span<const uint8_t> bytes_;
};

// The target: each program defines it once.
void fuzz(Choices& choices, const Bytes& payload);

// Adds a line to what a broken promise prints about this input.
__attribute__((format(printf, 1, 2))) void note(const char* format, ...);

// Ends the program, which makes the input a finding, unless the promise is kept.
void expect(bool kept, const char* promise);

// `size` bytes of the payload, repeated as often as it takes.
Bytes tiled(const Bytes& payload, size_t size);

struct Written {
  Bytes bytes;  // GuardedBuffer::kDefaultFill where nothing was written
  size_t count;
};

// Runs `call` on two guarded buffers with different fills, to learn which bytes it writes. Both
// runs must have one result; nothing when that is false.
std::optional<Written> write_twice(size_t size, const std::function<bool(uint8_t*)>& call);

}  // namespace xjpeg::testing
