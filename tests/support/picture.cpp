/*
 * Paints pictures and fills byte arrays from a seed, with integer arithmetic alone. make_photo
 * sets up a scene from one Random and paints it row by row: the lattice fields move to the row
 * first, and then each pixel adds up surface colour, light, texture, tint and grain. Fields and
 * grain depend on the seed and the coordinates, which keeps the picture's size out of the pixel
 * values.
 */
#include "support/picture.h"

#include <algorithm>
#include <array>

#include "support/require.h"

namespace xjpeg::testing {
namespace {

constexpr int kMaxChannels = 4;
constexpr uint32_t kGoldenRatio = 0x9E3779B9;

// One to one, and every bit of the result depends on every bit of the value.
uint32_t scramble(uint32_t value) {
  // Both steps can be undone modulo 2^32, the product because the constant is odd, so no two
  // values collide.
  for (int round = 0; round < 2; ++round) value = (value ^ value >> 16) * kGoldenRatio;
  return value ^ value >> 15;
}

int signed_byte(uint32_t bits, int index) { return static_cast<int8_t>(bits >> 8 * index); }

// Random levels of -128 to 127 on a square lattice, interpolated between its points.
class Field {
 public:
  Field(int cell_bits, Random& random) : bits_(cell_bits), seed_(random.next()) {}

  // Must run before operator[] reads the row. The last cell may pass the width, hence the spare
  // cell: a width of 37 with cells of 16 writes up to index 47.
  void move_to_row(int y, int width) {
    const int cell = 1 << bits_;
    levels_.resize(width + cell);
    int left = column_level(0, y);
    for (int x = 0; x < width; x += cell) {
      const int right = column_level((x >> bits_) + 1, y);
      for (int i = 0; i < cell; ++i) {
        // Both interpolations left in a factor of the cell size, so the shift divides by its
        // square: in cells of 2, levels 10 and 20 give (20 * 2 + 20 * 1) >> 2 = 15 halfway.
        levels_[x + i] = (left * cell + (right - left) * i) >> 2 * bits_;
      }
      left = right;
    }
  }

  int operator[](int x) const { return levels_[x]; }

 private:
  int point(uint32_t column, uint32_t row) const {
    return signed_byte(scramble(seed_ + (row << 16) + column), 0);
  }

  // In units of 1 / cell size.
  int column_level(int column, int y) const {
    const int cell = 1 << bits_;
    const int above = point(column, y >> bits_);
    const int below = point(column, (y >> bits_) + 1);
    return above * cell + (below - above) * (y % cell);
  }

  int bits_;
  uint32_t seed_;
  std::vector<int> levels_;
};

// What lies between two contour lines of the terrain.
struct Surface {
  std::array<int, kMaxChannels> colour;
  int roughness;
};

class Scene {
 public:
  explicit Scene(uint32_t seed) : random_(seed) {
    for (Surface& surface : surfaces_) {
      const int brightness = random_.between(70, 185);
      for (int& level : surface.colour) level = brightness + random_.between(-22, 22);
      // Draws of 0 or less, 31 of the 71 values, make a smooth surface.
      surface.roughness = std::max(0, random_.between(-30, 40));
    }
  }

  void paint_row(Picture& picture, int y) {
    for (Field* field : {&terrain_, &ripple_, &light_, &texture_}) {
      field->move_to_row(y, picture.width);
    }
    for (Field& tint : tints_) tint.move_to_row(y, picture.width);

    const int channels = picture.channels;
    const uint32_t row_seed = scramble(grain_seed_ + y);
    uint8_t* out = picture.at(0, y);
    for (int x = 0; x < picture.width; ++x) {
      const int ripple = std::max(x, y) < kBusyCorner ? ripple_[x] : ripple_[x] / 4;
      // The sum of two levels is -256 to 254, so the index runs from 0 to 15, which just fits
      // surfaces_.
      const Surface& surface = surfaces_[(terrain_[x] + ripple + 256) / kContourStep];
      const uint32_t grain = scramble(row_seed + x);
      const int shade = light_[x] / 2 + texture_[x] * surface.roughness / 128;
      for (int c = 0; c < channels; ++c) {
        // Each channel takes its own byte of the grain, scaled to -4 to 4.
        const int level = surface.colour[c] + shade + tints_[c][x] / 4 + signed_byte(grain, c) / 28;
        *out++ = static_cast<uint8_t>(std::clamp(level, 0, 255));
      }
    }
  }

 private:
  static constexpr int kContourStep = 32;
  // The contours lie closer in this corner, so that even the smallest fixture has edges.
  static constexpr int kBusyCorner = 128;

  // Comes first because the members below draw from it as they are initialised, in order of
  // declaration; reordering them changes the pictures.
  Random random_;
  uint32_t grain_seed_ = random_.next();
  Field terrain_{7, random_};
  Field ripple_{4, random_};
  Field light_{8, random_};
  Field texture_{1, random_};
  std::array<Field, kMaxChannels> tints_{{{6, random_}, {6, random_}, {6, random_}, {6, random_}}};
  std::array<Surface, 512 / kContourStep> surfaces_;
};

}  // namespace

Picture make_photo(int width, int height, int channels, uint32_t seed) {
  require(channels >= 1 && channels <= kMaxChannels, "a photo has 1 to 4 channels");
  Picture picture{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
  Scene scene(seed);
  for (int y = 0; y < height; ++y) scene.paint_row(picture, y);
  return picture;
}

Bytes make_noise(size_t size, uint32_t seed) {
  Random random(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random.next());
  return bytes;
}

Random::Random(uint32_t seed) : state_(scramble(seed)) {}

// The odd step takes the state through all 2^32 values before it repeats.
uint32_t Random::next() { return scramble(state_ += kGoldenRatio); }

int Random::between(int lowest, int highest) {
  // The 64-bit span lets even the full int range fit; between(-30, 40) is next() % 71 - 30.
  // `highest` must not be below `lowest`.
  return static_cast<int>(lowest + next() % (int64_t{highest} - lowest + 1));
}

}  // namespace xjpeg::testing
