// The public operations, each from the creation of its records to their destruction. The tests of
// this folder run this one table with failing resources, on damaged files and side by side.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/decoding.h"

namespace xjpeg::testing {

// All that an operation gave its caller, or nothing when it reported a failure.
using Outcome = std::optional<Bytes>;

struct Input {
  const Bytes& jpeg;
  Size size;  // of its picture
  InputKind kind = InputKind::kMemory;
};

// Something to do with a file. A stream's callbacks fail with the injected reads and seeks.
struct Reading {
  std::string name;
  std::function<Outcome(const Input&)> run;
  // What the operation may give in place of a failure, if anything.
  std::function<Outcome(const Input&)> fallback = nullptr;
};

// Those that stay on the calling thread.
const std::vector<Reading>& readings();

// Those that start threads for a picture of 512 x 512 pixels or more, by path or in memory.
const std::vector<Reading>& parallel_readings();

// An encode or a utility, which brings its own pixels.
struct Operation {
  std::string name;
  std::function<Outcome()> run;
};

const std::vector<Operation>& pixel_operations();

// A file of each scan structure, with an Exif block that has an orientation, texts, GPS and a
// thumbnail. `padding` bytes of comment come before that block.
struct SampleFile {
  std::string name;
  Bytes jpeg;
};
std::vector<SampleFile> sample_files(Size size, int quality, size_t padding = 0);

// GoogleTest names the instances of a test by these.
inline void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }
inline void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.name; }

}  // namespace xjpeg::testing
