// The Exif of real files, read and written again, says to exiftool what the files said.
#include <gtest/gtest.h>

#include <algorithm>

#include "encoder/encode_support.h"
#include "support/decoding.h"
#include "support/exiftool.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// What the writer makes of the record, besides the GPS directory.
constexpr const char* kWrittenTags[] = {"IFD0:Make",
                                        "IFD0:Model",
                                        "IFD0:Orientation",
                                        "IFD0:XResolution",
                                        "IFD0:YResolution",
                                        "IFD0:ResolutionUnit",
                                        "IFD0:YCbCrPositioning",
                                        "ExifIFD:ExposureTime",
                                        "ExifIFD:FNumber",
                                        "ExifIFD:ISO",
                                        "ExifIFD:Flash",
                                        "ExifIFD:FocalLength",
                                        "ExifIFD:WhiteBalance",
                                        "IFD1:ThumbnailLength"};

// The GPS directory is written whole but for its version, which the writer leaves out.
bool is_written(const std::string& name) {
  if (name.starts_with("GPS:")) return name != "GPS:GPSVersionID";
  return std::ranges::count(kWrittenTags, name) != 0;
}

// Zeros and empty texts are left out, since the record cannot tell them from missing tags.
ExiftoolTags written_part(const ExiftoolTags& tags) {
  ExiftoolTags part;
  for (const auto& [name, value] : tags) {
    const bool written = is_written(name);
    if (written && !value.empty() && value != "0") part.emplace(name, value);
  }
  return part;
}

std::optional<Bytes> thumbnail_of(const std::string& path) {
  return run_exiftool({"-b", "-ThumbnailImage", path});
}

TEST(Corpus, ExifIsWrittenAgainAsItWasRead) {
  const std::vector<std::string> paths = corpus_files("exif");
  if (paths.empty()) GTEST_SKIP() << "XJPEG_CORPUS is not set";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Record source(read_file(path));
    const ExifPtr exif{DORVJ_CreatExifInfo(source.get())};
    ASSERT_TRUE(exif);
    Input input(XJPEG_GRAY8, {8, 8});
    input.raw.exif = exif.get();
    const TempFile copy;
    ASSERT_TRUE(zem_enc_jpeg_to_file(&input.raw, copy.path(), 90));

    const auto tags = exiftool_tags({"-EXIF:all"}, {path, copy.path()});
    ASSERT_TRUE(tags) << "exiftool cannot be run";
    EXPECT_EQ(written_part(tags->at(copy.path())), written_part(tags->at(path)));
    EXPECT_EQ(thumbnail_of(copy.path()), thumbnail_of(path));
  }
}

}  // namespace
}  // namespace xjpeg::testing
