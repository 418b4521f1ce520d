// The tags that are read or written, by directory (TIFF 6.0, section 8; Exif 2.3, section 4.6).
#pragma once

#include <cstdint>

namespace xjpeg::tiff {

// IFD0, which describes the picture, and IFD1, which describes its thumbnail.
enum ImageTag : uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kMake = 271,
  kModel = 272,
  kStripOffsets = 273,
  kOrientation = 274,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfiguration = 284,
  kResolutionUnit = 296,
  kSoftware = 305,
  kDateTime = 306,
  kSubIfds = 330,
  kJpegOffset = 513,
  kJpegLength = 514,
  kYCbCrPositioning = 531,
  kTag4173 = 4173,
  kCopyright = 33432,
  // The value is the offset of another directory, counted from the start of the TIFF header; its
  // entries use the tags of ExifTag.
  kExifIfd = 34665,
  // Leads in the same way to the directory whose entries use GpsTag.
  kGpsIfd = 34853,
};

// Numbers alone do not tell the directory: kIsoSpeed belongs here, though it lies just above
// kGpsIfd.
enum ExifTag : uint16_t {
  kExposureTime = 33434,
  kFNumber = 33437,
  kIsoSpeed = 34855,
  kExifVersion = 36864,
  kDateTimeOriginal = 36867,
  kDateTimeDigitized = 36868,
  kShutterSpeed = 37377,
  kExposureBias = 37380,
  kFlash = 37385,
  kFocalLength = 37386,
  kColorSpace = 40961,
  kPixelXDimension = 40962,
  kPixelYDimension = 40963,
  kExposureMode = 41986,
  kWhiteBalance = 41987,
  kDigitalZoomRatio = 41988,
};

enum GpsTag : uint16_t {
  // Zero is a real tag in this directory, so it cannot serve as a mark for no tag.
  kGpsVersionId = 0,
  kGpsLatitudeRef = 1,
  kGpsLatitude = 2,
  kGpsLongitudeRef = 3,
  kGpsLongitude = 4,
  kGpsAltitudeRef = 5,
  kGpsAltitude = 6,
  kGpsTimeStamp = 7,
  kGpsMapDatum = 18,
  kGpsProcessingMethod = 27,
  kGpsDateStamp = 29,
};

}  // namespace xjpeg::tiff
