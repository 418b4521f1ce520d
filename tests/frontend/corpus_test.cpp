// The header queries on real files: against exiftool where they are sound, and against each other
// where they are damaged.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>

#include "decoder/frontend/exif_reader.h"
#include "decoder/frontend/thumbnail_locator.h"
#include "frontend/any_input.h"
#include "support/exiftool.h"
#include "support/segment_builder.h"

namespace xjpeg::testing {
namespace {

// Values by exiftool's "Group:Tag", as text. Empty texts and zeros are left out on both sides,
// since the records cannot tell them from missing tags.
class Facts {
 public:
  // When one name is added twice, the first value stays, since emplace does not overwrite.
  void add(const std::string& name, std::string text) {
    // For a text of spaces alone, find_last_not_of gives npos, and npos + 1 is 0, so the whole
    // text goes and the value counts as missing.
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty() && text != "0" && text != "undef") values_.emplace(name, text);
  }
  // A null pointer stands for a text that the record does not have, and is dropped like an empty
  // one.
  void add(const std::string& name, const char* text) { add(name, std::string(text ? text : "")); }
  // Takes integers as well. Ten digits hold the largest uint32_t, 4294967295, in full, where the
  // default of six would give 4.29497e+09. Infinities and NaN, which come from a zero denominator,
  // are left out.
  void add(const std::string& name, double value) {
    if (std::isfinite(value))
      add(name, (std::ostringstream() << std::setprecision(10) << value).str());
  }

  // A missing name gives an empty text, so a tag that both sides lack compares as equal.
  std::string operator[](const std::string& name) const {
    return values_.contains(name) ? values_.at(name) : "";
  }
  const auto& all() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

// A template, so that a signed pair keeps its sign: -2 and 3 give -0.667. A field that was never
// filled is 0/0, which is NaN and is dropped by Facts::add.
template <class Word>
double ratio(const Word* words) {
  return static_cast<double>(words[0]) / words[1];
}

// Three rationals: degrees, minutes and seconds. For example 37/1, 33/1 and 1234/100 give 37 +
// 0.55 + 0.003428 = 37.553428. If one of the three is 0/0 the sum is NaN, and the position counts
// as missing.
double degrees(const uint32_t* words) {
  return ratio(words) + ratio(words + 2) / 60 + ratio(words + 4) / 3600;
}

// The tags that expect_agreement compares one by one under the same name on both sides. The coding
// process and the component count are not among them, as they need rules of their own there.
constexpr const char* kTags[] = {"File:ImageWidth",
                                 "File:ImageHeight",
                                 "IFD0:Make",
                                 "IFD0:Model",
                                 "IFD0:Software",
                                 "IFD0:Copyright",
                                 "IFD0:Orientation",
                                 "IFD0:XResolution",
                                 "IFD0:YResolution",
                                 "IFD0:ResolutionUnit",
                                 "IFD0:YCbCrPositioning",
                                 "ExifIFD:ExposureTime",
                                 "ExifIFD:FNumber",
                                 "ExifIFD:ISO",
                                 "ExifIFD:DateTimeOriginal",
                                 "ExifIFD:CreateDate",
                                 "ExifIFD:Flash",
                                 "ExifIFD:ExposureCompensation",
                                 "ExifIFD:FocalLength",
                                 "ExifIFD:ColorSpace",
                                 "ExifIFD:ExifImageWidth",
                                 "ExifIFD:ExifImageHeight",
                                 "ExifIFD:ExposureMode",
                                 "ExifIFD:WhiteBalance",
                                 "ExifIFD:DigitalZoomRatio",
                                 "GPS:GPSLatitudeRef",
                                 "GPS:GPSLatitude",
                                 "GPS:GPSLongitudeRef",
                                 "GPS:GPSLongitude",
                                 "GPS:GPSAltitude",
                                 "GPS:GPSMapDatum",
                                 "IFD1:ThumbnailOffset",
                                 "IFD1:ThumbnailLength"};

// Files each field under the name that exiftool has for it, so that the two sides can be compared
// by key. Fields that were not found are null or zero, and Facts::add drops them.
void add_exif(Facts& facts, const ExifInfo& exif) {
  facts.add("IFD0:Make", exif.make);
  facts.add("IFD0:Model", exif.model);
  facts.add("IFD0:Software", exif.software);
  facts.add("IFD0:Copyright", exif.copyright);
  facts.add("IFD0:Orientation", exif.orientation);
  facts.add("IFD0:XResolution", ratio(exif.x_resolution));
  facts.add("IFD0:YResolution", ratio(exif.y_resolution));
  facts.add("IFD0:ResolutionUnit", exif.resolution_unit);
  facts.add("IFD0:YCbCrPositioning", exif.ycbcr_positioning);
  facts.add("ExifIFD:ExposureTime", ratio(exif.exposure_time));
  facts.add("ExifIFD:FNumber", ratio(exif.f_number));
  facts.add("ExifIFD:ISO", exif.iso_speed);
  facts.add("ExifIFD:DateTimeOriginal", exif.date_time_original);
  facts.add("ExifIFD:CreateDate", exif.date_time_digitized);
  facts.add("ExifIFD:Flash", exif.flash);
  facts.add("ExifIFD:ExposureCompensation", ratio(exif.exposure_bias));
  facts.add("ExifIFD:FocalLength", ratio(exif.focal_length));
  facts.add("ExifIFD:ColorSpace", exif.color_space);
  facts.add("ExifIFD:ExifImageWidth", exif.pixel_x_dimension);
  facts.add("ExifIFD:ExifImageHeight", exif.pixel_y_dimension);
  facts.add("ExifIFD:ExposureMode", exif.exposure_mode);
  facts.add("ExifIFD:WhiteBalance", exif.white_balance);
  facts.add("ExifIFD:DigitalZoomRatio", ratio(exif.digital_zoom_ratio));
  facts.add("IFD1:ThumbnailOffset", exif.thumbnail.offset);
  facts.add("IFD1:ThumbnailLength", exif.thumbnail.length);
  if (!exif.gps) return;
  facts.add("GPS:GPSLatitudeRef", exif.gps->latitude_ref);
  facts.add("GPS:GPSLatitude", degrees(exif.gps->latitude));
  facts.add("GPS:GPSLongitudeRef", exif.gps->longitude_ref);
  facts.add("GPS:GPSLongitude", degrees(exif.gps->longitude));
  facts.add("GPS:GPSAltitude", ratio(exif.gps->altitude));
  facts.add("GPS:GPSMapDatum", exif.gps->map_datum);
}

// Runs every query. What has no name in exiftool goes under "Own".
Facts read_facts(const Bytes& bytes, InputKind kind) {
  const AnyInput input(bytes, kind);
  Facts facts;
  HeaderInfo header;
  // When the parse fails, no "File:" fact is added. The test on sound files relies on that to see
  // that an unsupported frame was refused.
  if (TOVEKDORV_Parser(input.info(), &header)) {
    facts.add("File:ImageWidth", header.width);
    facts.add("File:ImageHeight", header.height);
    // In exiftool's numbering 0 is baseline, 1 is extended sequential and 2 is progressive. A
    // sequential frame gives 0 here, which is dropped, so only progressive frames have this fact.
    facts.add("File:EncodingProcess", header.progressive * 2.0);
    facts.add("File:ColorComponents", header.components);
  }
  // Asked even after a failed parse, so that damaged files are compared on this answer too.
  facts.add("Own:End", DORVJ_GetEOIOffset(input.info()->io, &header));
  if (const ExifPtr exif{DORVJ_CreatExifInfo(input.info())}) add_exif(facts, *exif);

  // Each query gets a reader of its own, so that it starts at byte 0 wherever the one before has
  // stopped.
  OwnedReader reader = input.reader();
  facts.add("Own:Orientation", read_exif_orientation(reader).value());
  reader = input.reader();
  FileHeader located{};
  if (DORVJ_ParseFileHeader(&reader, kWalkMode, &located) == DecodeStatus::kOk &&
      located.thumbnail.found) {
    facts.add("Own:ThumbnailOffset", located.thumbnail.offset);
    facts.add("Own:ThumbnailLength", located.thumbnail.length);
  }
  return facts;
}

// Takes the answers by path as the reference and expects the same from every seekable input. A
// difference is reported with the kind of input and does not stop the loop, so one run shows all
// the kinds that differ.
Facts read_facts_from_every_input(const std::string& path) {
  const Bytes bytes = read_file(path);
  const Facts facts = read_facts(bytes, InputKind::kPath);
  for (InputKind kind : kSeekableInputs) {
    if (bytes.empty() && kind == InputKind::kMemory) continue;  // no record takes that
    EXPECT_EQ(read_facts(bytes, kind).all(), facts.all()) << name_of(kind);
  }
  return facts;
}

// By path, as Facts. Nothing when exiftool cannot be run.
std::optional<std::map<std::string, Facts>> ask_exiftool(const std::vector<std::string>& paths) {
  const auto tags = exiftool_tags({"-File:all", "-EXIF:all", "-Photoshop:all"}, paths);
  if (!tags) return std::nullopt;
  std::map<std::string, Facts> answers;
  for (const auto& [path, values] : *tags) {
    // These pass through the same add as our own values, so both sides lose the same empty texts
    // and zeros.
    for (const auto& [name, text] : values) answers[path].add(name, text);
  }
  return answers;
}

// Compares as numbers only if the whole of their text is one. A date such as "2020:01:02" stops
// strtod at the first colon and is compared as text. The tolerance is relative, 0.00004 for 4000,
// because both texts are rounded. A value missing on our side reads as 0 and fails against any
// other number.
void expect_same_value(const std::string& ours, const std::string& theirs, const char* name) {
  char* end = nullptr;
  const double number = std::strtod(theirs.c_str(), &end);
  if (theirs.empty() || *end) {
    EXPECT_EQ(ours, theirs) << name;
  } else {
    EXPECT_NEAR(std::atof(ours.c_str()), number, 1e-8 * std::abs(number)) << name;
  }
}

// Huffman-coded DCT frames of 8 bits whose height does not wait for a DNL marker.
bool is_supported(const Facts& theirs) {
  // A baseline file has no such fact, since add drops its 0, and atoi turns the empty text back
  // into 0. A height of 0, which announces a DNL marker, is dropped in the same way and shows as
  // an empty text.
  return std::atoi(theirs["File:EncodingProcess"].c_str()) <= 2 &&
         theirs["File:BitsPerSample"] == "8" && !theirs["File:ImageHeight"].empty();
}

// Entries that exiftool takes and we refuse, because their count is not the one that Exif defines:
// dates without their terminator, and sides given as two numbers.
bool is_malformed(const std::string& path, std::string_view name) {
  return path.ends_with("/kodak_cx7530_le_gps_thumb.jpg") &&
         (name.find("Date") != name.npos || name.starts_with("ExifIFD:ExifImage"));
}

void expect_agreement(const std::string& path, const Facts& ours, const Facts& theirs) {
  const bool progressive = theirs["File:EncodingProcess"] == "2";
  EXPECT_EQ(ours["File:EncodingProcess"] == "2", progressive);
  // The header query is expected to give a component count for sequential frames only; for
  // progressive ones it has to be 0, which Facts leaves out.
  EXPECT_EQ(ours["File:ColorComponents"], progressive ? "" : theirs["File:ColorComponents"]);
  for (const char* name : kTags) {
    // For a malformed entry the expected value is empty: we have to report nothing, not another
    // number.
    expect_same_value(ours[name], is_malformed(path, name) ? "" : theirs[name], name);
  }
  // The short orientation query walks the file on its own, so it is held against exiftool
  // separately from the full Exif record.
  EXPECT_EQ(ours["Own:Orientation"], theirs["IFD0:Orientation"]);

  // A thumbnail in IFD1 goes before one in the Photoshop segment, so the second is looked at only
  // when the first is absent.
  if (!theirs["IFD1:ThumbnailLength"].empty()) {
    EXPECT_EQ(ours["Own:ThumbnailOffset"], theirs["IFD1:ThumbnailOffset"]);
    EXPECT_EQ(ours["Own:ThumbnailLength"], theirs["IFD1:ThumbnailLength"]);
  } else if (const auto note = theirs["Photoshop:PhotoshopThumbnail"]; !note.empty()) {
    // Exiftool describes the Photoshop thumbnail as binary data of so many bytes, so only the
    // length can be compared. If we found none, the number is missing from the expected text and
    // the check fails.
    EXPECT_TRUE(note.starts_with("(Binary data " + ours["Own:ThumbnailLength"] + " bytes"));
  }
}

TEST(Corpus, HeadersAndMetadataAgreeWithExiftool) {
  std::vector<std::string> paths = corpus_files();
  // Damaged files have a test of their own, which does not ask exiftool.
  std::erase_if(paths, [](const std::string& path) { return path.find("/damaged/") != path.npos; });
  if (paths.empty()) GTEST_SKIP() << "XJPEG_CORPUS is not set";
  const auto answers = ask_exiftool(paths);
  // Has to be an ASSERT, since the loop below dereferences answers.
  ASSERT_TRUE(answers) << "exiftool cannot be run";

  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Facts ours = read_facts_from_every_input(path);
    if (is_supported(answers->at(path))) {
      expect_agreement(path, ours, answers->at(path));
    } else {
      // A frame that we do not support must be refused by the header query, which then leaves no
      // width.
      EXPECT_EQ(ours["File:ImageWidth"], "");
    }
  }
}

// There is no outside truth for a damaged file. The facts are not judged, only compared between
// the inputs, and a crash or a hang would show here as well.
TEST(Corpus, DamagedFilesReadAlikeFromEveryInput) {
  const std::vector<std::string> paths = corpus_files("damaged");
  if (paths.empty()) GTEST_SKIP() << "XJPEG_CORPUS is not set";
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    read_facts_from_every_input(path);
  }
}

// What the tests say of a corpus that is not there differs from what they say of an empty one.
TEST(CorpusDeathTest, TellsAFolderThatIsNotThereFromOneWithoutPhotos) {
  // mkdtemp writes the final name over the six X in place, so the string holds the real path from
  // then on.
  std::string empty = std::filesystem::temp_directory_path() / "xjpeg-corpus-XXXXXX";
  ASSERT_TRUE(mkdtemp(empty.data()));
  const struct {
    std::string corpus, subfolder, complaint;
  } cases[] = {
      {"/no/such/folder", "", "XJPEG_CORPUS: /no/such/folder does not exist"},
      {"/dev/null", "", "XJPEG_CORPUS: /dev/null is not a folder"},
      {empty, "damaged", "XJPEG_CORPUS: " + empty + "/damaged does not exist"},
      {empty, "", "XJPEG_CORPUS has no JPEG files in " + empty},
  };
  for (const auto& each : cases) {
    // The statement runs in a child process, so the changed XJPEG_CORPUS does not reach the other
    // tests.
    EXPECT_DEATH(
        {
          setenv("XJPEG_CORPUS", each.corpus.c_str(), 1);
          corpus_files(each.subfolder);
        },
        each.complaint);
  }
  rmdir(empty.c_str());
}

}  // namespace
}  // namespace xjpeg::testing
