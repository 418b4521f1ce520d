// Usage: unmappable_photo PATH. Writes a 4:1:1 JPEG, whose sampling no region map takes.
#include <cstdio>

#include "support/jpeg_fixture.h"

int main(int argc, char** argv) {
  using namespace xjpeg::testing;
  if (argc != 2) return 2;
  const Bytes jpeg = make_jpeg({.width = 320, .height = 240, .sampling = k411});
  FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
