// Which entry of IFD0, the Exif IFD, the GPS IFD and IFD1 fills which field of an ExifInfo.
#include <algorithm>
#include <utility>

#include "decoder/frontend/exif_reader.h"
#include "decoder/frontend/exif_value.h"
#include "decoder/frontend/thumbnail_tags.h"
#include "syntax/exif_tags.h"

namespace xjpeg {
namespace {

using namespace tiff;

// A sound IFD0 points to two directories. Thousands of pointers to thousands of long texts would
// fit a block and take minutes to copy.
constexpr int kMaxSubDirectories = 8;

// What lies between an APP1 marker and its TIFF block: the length field and the identifier.
constexpr uint32_t kBytesBeforeBlock = 2 + kExifIdentifier.size();

// Passes on whether a value was taken, and notes it when not.
bool noted(bool taken, ExifInfo& exif) {
  // The directory readers return just an offset, so this flag is what tells create_exif_info that
  // a field was lost. It then discards the whole record.
  if (!taken) exif.out_of_memory = 1;
  return taken;
}

// Stores one entry of the GPS directory. A tag without a case counts as taken, since false would
// be noted as lost memory.
bool take_gps_value(const ExifValue& value, GpsInfo& gps, uint32_t& method_size) {
  switch (value.tag) {
    case kGpsVersionId:
      return value.take_bytes(gps.version_id);
    case kGpsLatitudeRef:
      return value.take_fixed_text(gps.latitude_ref);
    case kGpsLatitude:
      return value.take_rationals(gps.latitude);
    case kGpsLongitudeRef:
      return value.take_fixed_text(gps.longitude_ref);
    case kGpsLongitude:
      return value.take_rationals(gps.longitude);
    case kGpsAltitudeRef:
      // The field is a single byte, so it is passed as a span of one element.
      return value.take_bytes({&gps.altitude_ref, 1});
    case kGpsAltitude:
      return value.take_rationals(gps.altitude);
    case kGpsTimeStamp:
      return value.take_rationals(gps.time_stamp);
    case kGpsMapDatum:
      return value.take_text(gps.map_datum);
    case kGpsProcessingMethod:
      if (!value.take_undefined(gps.processing_method)) return false;
      // The size lives outside GpsInfo and is set only for an UNDEFINED entry; one of another type
      // leaves it unchanged.
      if (value.type == kUndefined) method_size = value.size;
      return true;
    case kGpsDateStamp:
      return value.take_fixed_text(gps.date_stamp);
    default:
      return true;
  }
}

uint32_t read_gps_ifd(const Block& block, uint32_t ifd, GpsInfo& gps, ExifInfo& exif) {
  const auto take = [&](const ExifValue& value) {
    return noted(take_gps_value(value, gps, exif.gps_processing_method_size), exif);
  };
  // The result is the offset of the directory that follows, as DORVJ_Read0thIFDInfo uses it to
  // find IFD1. A walk without a result gives 0, the same as having no next directory.
  return read_values(block, ifd, take).value_or(0);
}

bool take_camera_value(const ExifValue& value, ExifInfo& exif) {
  constexpr uint32_t kVersionBytes = 4;
  // Comes to 20: the 19 characters of the pattern and the terminating zero, which sizeof counts.
  constexpr uint32_t kDateTimeBytes = sizeof "YYYY:MM:DD HH:MM:SS";
  switch (value.tag) {
    case kExposureTime:
      return value.take_rationals(exif.exposure_time);
    case kFNumber:
      return value.take_rationals(exif.f_number);
    case kIsoSpeed:
      return value.take_first_short(exif.iso_speed);
    case kExifVersion:
      return value.take_undefined(exif.exif_version, kVersionBytes);
    case kDateTimeOriginal:
      return value.take_text(exif.date_time_original, kDateTimeBytes);
    case kDateTimeDigitized:
      return value.take_text(exif.date_time_digitized, kDateTimeBytes);
    case kShutterSpeed:
      return value.take_rationals(exif.shutter_speed);
    case kExposureBias:
      return value.take_rationals(exif.exposure_bias);
    case kFlash:
      return value.take_short(exif.flash);
    case kFocalLength:
      return value.take_rationals(exif.focal_length);
    case kColorSpace:
      return value.take_short(exif.color_space);
    case kPixelXDimension:
      return value.take_integer(exif.pixel_x_dimension);
    case kPixelYDimension:
      return value.take_integer(exif.pixel_y_dimension);
    case kExposureMode:
      return value.take_short(exif.exposure_mode);
    case kWhiteBalance:
      return value.take_short(exif.white_balance);
    case kDigitalZoomRatio:
      return value.take_rationals(exif.digital_zoom_ratio);
    default:
      return true;
  }
}

bool take_orientation(const ExifValue& value, ExifInfo& exif) {
  // An entry of another type or count is passed over and not treated as an error, so the walk of
  // IFD0 goes on.
  if (!value.is(kShort, 1)) return true;
  exif.orientation = value.value;
  // Positions count from the byte after the APP1 marker. With the six-byte Exif identifier the
  // block begins at 8. If IFD0 directly follows the 8-byte TIFF header, its first entry is at 10
  // in the block and the entry's value field 8 bytes further, which gives 8 + 10 + 8 = 26.
  exif.orientation_pos = kBytesBeforeBlock + value.entry_offset + kValueFieldOffset;
  // Counts the two length bytes themselves, as a JPEG length field does: a block of 100 bytes
  // gives 108.
  exif.app1_length = kBytesBeforeBlock + value.block.size();
  exif.little_endian = value.block.little_endian;
  return true;
}

// Serves IFD0 alone. IFD1 may repeat tags such as compression and resolution, but
// read_thumbnail_ifd puts those into a ThumbnailInfo, so the thumbnail's values do not replace the
// picture's.
bool take_picture_value(const ExifValue& value, ExifInfo& exif) {
  switch (value.tag) {
    case kBitsPerSample:
      return value.take_three_shorts(exif.bits_per_sample);
    case kCompression:
      return value.take_short(exif.compression);
    case kMake:
      return value.take_text(exif.make);
    case kModel:
      return value.take_text(exif.model);
    case kOrientation:
      return take_orientation(value, exif);
    case kXResolution:
      return value.take_rationals(exif.x_resolution);
    case kYResolution:
      return value.take_rationals(exif.y_resolution);
    case kResolutionUnit:
      return value.take_short(exif.resolution_unit);
    case kSoftware:
      return value.take_text(exif.software);
    case kYCbCrPositioning:
      return value.take_short(exif.ycbcr_positioning);
    case kCopyright:
      return value.take_text(exif.copyright);
    default:
      return true;
  }
}

// Reads the directory that an entry of IFD0 points to. False when IFD0 is to be given up.
bool follow_pointer(const ExifValue& pointer, ExifInfo& exif) {
  const Block& block = pointer.block;
  // Both branches demand 0 from the reader. A sub-directory that names a next directory therefore
  // ends the reading of IFD0.
  if (pointer.tag == kExifIfd) {
    return DORVJ_ReadExifIFDInfo(block.bytes.data(), pointer.value, block.size(),
                                 block.little_endian, &exif) == 0;
  }
  // IFD0 may hold more than one GPS pointer. Each one starts a fresh GpsInfo and frees the former
  // with its texts, so the last one followed is kept and none leaks.
  destroy_gps_info(std::exchange(exif.gps, make_owned<GpsInfo>().release()));
  // The size described the processing method of the record just dropped, so it must not survive
  // it.
  exif.gps_processing_method_size = 0;
  return noted(exif.gps, exif) && read_gps_ifd(block, pointer.value, *exif.gps, exif) == 0;
}

// Says whether an entry has the type and count its tag calls for; only then may its value be used.
// The default also covers the resolution tags, so their usual RATIONAL form is refused here and
// has to be read separately.
bool has_thumbnail_form(const ExifValue& value) {
  switch (value.tag) {
    case kImageWidth:
    case kImageLength:
      return value.is_integer(1);
    case kStripOffsets:
    case kStripByteCounts:
      return value.is_integer(ExifValue::kAnyCount);
    case kJpegOffset:
    case kJpegLength:
      return value.is(kLong, 1);
    default:
      return value.is(kShort, 1);
  }
}

void take_resolution(const ExifValue& value, uint32_t& numerator, uint32_t& denominator) {
  // Anything but a single RATIONAL leaves both numbers as they were.
  if (!value.is(kRational, 1)) return;
  // A RATIONAL takes eight bytes and does not fit the entry's four-byte value field, which holds
  // an offset into the block instead. A value of 200 means the numerator is at 200 and the
  // denominator at 204.
  numerator = value.block.u32(value.value);
  denominator = value.block.u32(value.value + 4);
}

void read_thumbnail_ifd(const Block& block, uint32_t ifd, uint32_t block_start, ExifInfo& exif) {
  // Filled apart from exif and copied over after the walk, so an IFD1 that cannot be read leaves
  // exif's thumbnail fields untouched.
  ThumbnailInfo thumbnail{};
  ByteSpan jpeg;  // from the first byte of a JPEG thumbnail to the end of the block
  const auto take = [&](const ExifValue& value) {
    if (value.tag == kXResolution) take_resolution(value, thumbnail.x_res_num, thumbnail.x_res_den);
    if (value.tag == kYResolution) take_resolution(value, thumbnail.y_res_num, thumbnail.y_res_den);
    if (!has_thumbnail_form(value)) return true;
    apply_thumbnail_tag(thumbnail, value.tag, value.value, block_start);
    // The clamp keeps subspan within its precondition: an offset of 5000 in a block of 3000 bytes
    // gives an empty span at the end. The length entry may come later, so the span is cut to size
    // only after the walk.
    if (value.tag == kJpegOffset) jpeg = block.bytes.subspan(std::min(value.value, block.size()));
    return true;
  };
  if (!read_values(block, ifd, take)) return;

  // The status is not needed, because has_extent judges whatever width and height the thumbnail
  // ends up with.
  DORVJ_GetJPEGResolution(jpeg.data(), static_cast<int32_t>(jpeg.size()), &thumbnail.width,
                          &thumbnail.height);
  thumbnail.found = has_extent(thumbnail);
  // The length comes from the input and must fit what follows the offset, since first() below
  // requires it.
  const bool holds_jpeg = thumbnail.found && thumbnail.compression == XJPEG_THUMBNAIL_JPEG &&
                          thumbnail.length <= jpeg.size();
  exif.thumbnail = thumbnail;
  TOVEKDORV_OsFree(exif.thumbnail_data);
  exif.thumbnail_data = holds_jpeg ? duplicate_bytes(jpeg.first(thumbnail.length)) : nullptr;
  // Null data counts as lost memory only if there was a JPEG to copy; otherwise it is the normal
  // result.
  if (holds_jpeg) noted(exif.thumbnail_data, exif);
}

}  // namespace
}  // namespace xjpeg

using namespace xjpeg;

uint32_t DORVJ_ReadGpsIFDInfo(const uint8_t* block, uint32_t ifd, uint32_t length,
                              uint32_t little_endian, GpsInfo* gps) {
  ExifInfo rest{};  // takes what a GpsInfo has no room for
  return read_gps_ifd({{block, length}, little_endian != 0}, ifd, *gps, rest);
}

uint32_t DORVJ_ReadExifIFDInfo(const uint8_t* block, uint32_t ifd, uint32_t length,
                               uint32_t little_endian, ExifInfo* exif) {
  const auto take = [&](const ExifValue& value) {
    return noted(take_camera_value(value, *exif), *exif);
  };
  return read_values({{block, length}, little_endian != 0}, ifd, take).value_or(0);
}

uint32_t DORVJ_Read0thIFDInfo(const uint8_t* block, uint32_t ifd, uint32_t length,
                              uint32_t little_endian, ExifInfo* exif) {
  int pointers = 0;
  const auto take = [&](const ExifValue& value) {
    if (value.tag != kExifIfd && value.tag != kGpsIfd) {
      return noted(take_picture_value(value, *exif), *exif);
    }
    // The ninth and later pointers are skipped, yet the walk goes on, so the picture's other
    // entries and the offset of IFD1 are still read.
    return ++pointers > kMaxSubDirectories || follow_pointer(value, *exif);
  };
  return read_values({{block, length}, little_endian != 0}, ifd, take).value_or(0);
}

// Reads IFD0, then IFD1 if there is one. The offsets within the directories count from bytes,
// while block_start tells where the block lies in the input and matters to the thumbnail tags
// alone. The result 1 does not mean that all fields were kept; exif->out_of_memory tells that.
uint32_t DORVJ_ReadExifInfo(const uint8_t* bytes, uint32_t block_start, uint32_t length,
                            ExifInfo* exif) {
  const auto block = Block::open({bytes, length});
  if (!block || block->first_ifd() >= length) return 0;
  const uint32_t ifd1 =
      DORVJ_Read0thIFDInfo(bytes, block->first_ifd(), length, block->little_endian, exif);
  if (ifd1 != 0) read_thumbnail_ifd(*block, ifd1, block_start, *exif);
  return 1;
}
