// Which fields of an ExifInfo become which tags (Exif 2.2 section 4.6).
#include "encoder/output/exif_writer.h"

#include <algorithm>
#include <ctime>

#include "encoder/output/tiff_writer.h"
#include "syntax/exif_tags.h"

namespace xjpeg::enc {
namespace {

using namespace tiff;

// Both bytes are equal, so the mark reads the same in either byte order.
constexpr uint16_t kLittleEndianMark = 'I' << 8 | 'I';
constexpr uint32_t kFirstIfdOffset = kHeaderBytes;

// The header, four directories with 31 entries, 17 rationals and three short texts take 564 bytes.
constexpr uint32_t kFixedPartBound = 600;

// Writes one directory and the data area behind it. The data area's place depends on the number of
// entries, so a first run without an output only counts them.
class Ifd {
 public:
  // Writes what `list(Ifd&)` names at `*offset` and moves that past it.
  template <class List>
  static Ifd write(uint8_t* base, uint32_t* offset, List list) {
    // This instance has no base, so the calls made by `list` raise its count and write nothing.
    // The count is needed before the second run because it fixes where the data area starts.
    Ifd counter;
    list(counter);
    Ifd ifd;
    ifd.base_ = base;
    ifd.data_offset_ = offset;
    ifd.entry_ = base + *offset + kCountBytes;
    // A directory at offset 8 with 5 entries takes 2 + 5 x 12 + 4 bytes, so its data area starts
    // at 74. The offset must be moved there before the second run, in which the entries place
    // their longer values through it.
    __zem_WriteSHORT_LE(base + *offset, counter.count_);
    *offset += kCountBytes + counter.count_ * kEntryBytes + kLinkBytes;
    list(ifd);
    // After the last entry `entry_` stands on the link field. Zero ends the chain of directories
    // until `link_to` is called again.
    ifd.link_to(0);
    return ifd;
  }

  // Valid once the entries are written, and still valid later through the returned copy, whose
  // `entry_` no longer moves.
  void link_to(uint32_t next_ifd) { __zem_WriteLONG_LE(entry_, next_ifd); }

  // Zero and null stand for a missing value, which gets no entry.
  void add_short(uint16_t tag, uint32_t value, bool always = false) {
    // `always` is for tags where zero is a real value and not a missing one.
    if (takes(always || value)) entry_ = __zem_WriteSHORTTag(base_, entry_, tag, value);
  }
  void add_text(uint16_t tag, const char* text) {
    if (takes(text)) entry_ = __zem_WriteASCIITag(base_, entry_, data_offset_, tag, text);
  }
  void add_rational(uint16_t tag, const uint32_t (&value)[2]) {
    // 0/0 counts as missing, while 0/1 is written as a true zero.
    if (!takes(value[0] || value[1])) return;
    entry_ = __zem_WriteRATIONALTag(base_, entry_, data_offset_, tag, value[0], value[1]);
  }
  void add_three_rationals(uint16_t tag, const uint32_t (&values)[6]) {
    // The six numbers are three pairs of numerator and denominator. One nonzero number among them
    // is enough to write the entry.
    if (!takes(std::ranges::max(values) != 0)) return;
    entry_ = __zem_WriteGPSInfoTag(base_, entry_, data_offset_, tag, values, 3);
  }
  void add_undefined(uint16_t tag, std::span<const uint8_t> bytes) {
    if (!takes(!bytes.empty())) return;
    __zem_WriteUNDEFINEDTag(base_, entry_, data_offset_, tag, bytes.data(), bytes.size());
    entry_ += kEntryBytes;
  }
  void add_byte(uint16_t tag, uint8_t value) {
    if (takes(true)) entry_ = __zem_WriteBYTESTag(base_, entry_, data_offset_, tag, &value, 1);
  }
  void add_long(uint16_t tag, uint32_t value) {
    if (takes(true)) entry_ = __zem_WriteLONGTag(base_, entry_, tag, value);
  }

  // The offset just past the data area so far.
  uint32_t end() const { return base_ ? *data_offset_ : 0; }

  // Replaces the value of the last entry.
  void set_last_value(uint32_t value) {
    // Steps back one entry from `entry_`, so it must be called when the entry to change was the
    // last one added.
    __zem_WriteLONG_LE(entry_ - kEntryBytes + kValueFieldOffset, value);
  }

 private:
  // Both runs pass through here and must see the same values as present. If they differed, the
  // count and the start of the data area would not match the entries written.
  bool takes(bool present) {
    count_ += present;
    return present && base_;
  }

  uint8_t* base_ = nullptr;
  uint8_t* entry_ = nullptr;
  uint32_t* data_offset_ = nullptr;
  uint16_t count_ = 0;
};

// A given size wins, so the bytes may contain zeros. Without one they are measured as a text and
// must be terminated.
std::span<const uint8_t> processing_method(const ExifInfo& exif) {
  const uint8_t* bytes = exif.gps ? exif.gps->processing_method : nullptr;
  if (!bytes) return {};
  if (exif.gps_processing_method_size) return {bytes, exif.gps_processing_method_size};
  return {bytes, __zem_GetStringSize(reinterpret_cast<const char*>(bytes))};
}

struct LocalTime {
  char text[sizeof "YYYY:MM:DD HH:MM:SS"] = "";

  // Runs once while counting and once while writing. The clock may tick in between, but the text
  // is present both times and the count holds. If the conversion fails, the text stays empty.
  LocalTime() {
    const time_t now = time(nullptr);
    tm fields;
    if (localtime_r(&now, &fields)) strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &fields);
  }
};

void list_primary_tags(Ifd& ifd, const ExifInfo& exif) {
  ifd.add_text(kMake, exif.make);
  ifd.add_text(kModel, exif.model);
  ifd.add_short(kOrientation, exif.orientation);
  ifd.add_rational(kXResolution, exif.x_resolution);
  ifd.add_rational(kYResolution, exif.y_resolution);
  ifd.add_short(kResolutionUnit, exif.resolution_unit);
  // DateTime tells when the file was last changed, which is now.
  if (exif.date_time_original) ifd.add_text(kDateTime, LocalTime().text);
  ifd.add_short(kYCbCrPositioning, exif.ycbcr_positioning);
  // The Exif IFD will start where this directory's data area ends, so this entry must follow those
  // that store data there. The GPS entry must stay last, because `set_last_value` fills it in.
  ifd.add_long(kExifIfd, ifd.end());
  if (exif.gps) ifd.add_long(kGpsIfd, 0);  // known once the Exif IFD is written
}

void list_exposure_tags(Ifd& ifd, const ExifInfo& exif) {
  ifd.add_rational(kExposureTime, exif.exposure_time);
  ifd.add_rational(kFNumber, exif.f_number);
  ifd.add_short(kIsoSpeed, exif.iso_speed);
  ifd.add_short(kFlash, exif.flash);
  ifd.add_rational(kFocalLength, exif.focal_length);
  // Zero means automatic white balance, so it has to be written too.
  ifd.add_short(kWhiteBalance, exif.white_balance, /*always=*/true);
}

void list_gps_tags(Ifd& ifd, const ExifInfo& exif) {
  const GpsInfo& gps = *exif.gps;
  // Just the first letter of the caller's field is used, with a terminator added. Another letter
  // than those tested below drops the reference but not the coordinate.
  const char latitude_ref[] = {gps.latitude_ref[0], 0};
  const char longitude_ref[] = {gps.longitude_ref[0], 0};
  if (*latitude_ref == 'N' || *latitude_ref == 'S') ifd.add_text(kGpsLatitudeRef, latitude_ref);
  ifd.add_three_rationals(kGpsLatitude, gps.latitude);
  if (*longitude_ref == 'E' || *longitude_ref == 'W') ifd.add_text(kGpsLongitudeRef, longitude_ref);
  ifd.add_three_rationals(kGpsLongitude, gps.longitude);
  // Zero, above sea level, is a real value and gets its entry; numbers above 1 leave it out.
  if (gps.altitude_ref <= 1) ifd.add_byte(kGpsAltitudeRef, gps.altitude_ref);
  ifd.add_rational(kGpsAltitude, gps.altitude);
  ifd.add_three_rationals(kGpsTimeStamp, gps.time_stamp);
  ifd.add_undefined(kGpsProcessingMethod, processing_method(exif));
}

void list_thumbnail_tags(Ifd& ifd, const ThumbnailInfo& thumbnail) {
  ifd.add_short(kImageWidth, thumbnail.width);
  ifd.add_short(kImageLength, thumbnail.height);
  ifd.add_short(kCompression, thumbnail.compression);
  ifd.add_rational(kXResolution, {thumbnail.x_res_num, thumbnail.x_res_den});
  ifd.add_rational(kYResolution, {thumbnail.y_res_num, thumbnail.y_res_den});
  // The thumbnail will follow the block directly, so its offset is the end of the data area. Both
  // resolutions must come before this, as they still extend that area.
  ifd.add_long(kJpegOffset, ifd.end());
  ifd.add_long(kJpegLength, thumbnail.length);
}

}  // namespace

// The sum is made in 64 bits so that long texts cannot wrap it. The thumbnail's bytes are not part
// of it, because they are never copied into the block.
uint64_t tiff_block_bound(const ExifInfo& exif) {
  return uint64_t{kFixedPartBound} + __zem_GetStringSize(exif.make) +
         __zem_GetStringSize(exif.model) + processing_method(exif).size();
}

uint32_t __zem_CreateExif(uint8_t* out, const ExifInfo* exif) {
  __zem_WriteSHORT_LE(out, kLittleEndianMark);
  __zem_WriteSHORT_LE(out + 2, kMagic);
  __zem_WriteLONG_LE(out + 4, kFirstIfdOffset);

  // `end` runs through all the directories: each starts where the data area of the previous one
  // stopped.
  uint32_t end = kFirstIfdOffset;
  Ifd primary = Ifd::write(out, &end, [&](Ifd& ifd) { list_primary_tags(ifd, *exif); });
  Ifd::write(out, &end, [&](Ifd& ifd) { list_exposure_tags(ifd, *exif); });
  if (exif->gps) {
    // `end` is now the place of the GPS IFD. It must be stored before the next call moves it on.
    primary.set_last_value(end);
    Ifd::write(out, &end, [&](Ifd& ifd) { list_gps_tags(ifd, *exif); });
  }

  const ThumbnailInfo& thumbnail = exif->thumbnail;
  if (!thumbnail.found || !exif->thumbnail_data || thumbnail.length == 0) return end;
  const uint32_t ifd1 = end;
  Ifd::write(out, &end, [&](Ifd& ifd) { list_thumbnail_tags(ifd, thumbnail); });
  // The size of IFD1 is known once it is written. If the thumbnail then does not fit, the returned
  // length stops before IFD1 and the link in IFD0 stays zero, so the directory is dropped.
  if (uint64_t{end} + thumbnail.length > kMaxExifBytes) return ifd1;
  primary.link_to(ifd1);
  return end;
}

// IFD0 links to IFD1 exactly when the thumbnail was kept. Its entry count fits a byte.
std::span<const uint8_t> announced_thumbnail(const uint8_t* block, const ExifInfo& exif) {
  const uint8_t* ifd0 = block + kFirstIfdOffset;
  // The count is little-endian, so its first byte is the low one. The link field follows the last
  // entry.
  const std::span link(ifd0 + kCountBytes + size_t{ifd0[0]} * kEntryBytes, kLinkBytes);
  if (std::ranges::max(link) == 0) return {};
  return {exif.thumbnail_data, exif.thumbnail.length};
}

}  // namespace xjpeg::enc
