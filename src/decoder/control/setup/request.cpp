/*
 * Opens the input a record asks for, either the picture itself or its embedded thumbnail, and
 * turns the Exif orientation into rotation bits. Each inspection opens its own reader at
 * stream_offset, so reading a header here does not move the reader used for decoding. The record
 * is changed along the way, and later geometry planning depends on the mode and sizes left in it.
 */
#include "decoder/control/setup/request.h"

#include "decoder/frontend/exif_reader.h"
#include "decoder/frontend/thumbnail_locator.h"
#include "platform/error.h"
#include "xjpeg/exif.h"

namespace xjpeg {
namespace {

// Mirrored orientations are left as they are.
Rotation upright_rotation(uint32_t exif_orientation) {
  enum : uint32_t { kBottomRight = 3, kRightTop = 6, kLeftBottom = 8 };
  switch (exif_orientation) {
    case kRightTop:
      return XJPEG_ROTATE_90;
    case kBottomRight:
      return XJPEG_ROTATE_180;
    case kLeftBottom:
      return XJPEG_ROTATE_270;
    default:
      return XJPEG_ROTATE_0;
  }
}

bool is_decodable(const ThumbnailInfo& thumbnail, uint32_t input_size) {
  // The sum is taken in 64 bits so that it cannot wrap. The end must lie strictly below the input
  // size: offset 900 with length 100 is refused in 1000 bytes.
  return thumbnail.found && thumbnail.offset != 0 && thumbnail.length != 0 &&
         uint64_t{thumbnail.offset} + thumbnail.length < input_size &&
         (thumbnail.compression == XJPEG_THUMBNAIL_JPEG ||
          thumbnail.compression == XJPEG_THUMBNAIL_PHOTOSHOP_JPEG);
}

// As an input of its own, a thumbnail that is cut short cannot run on into the picture's data.
Owned<DecodeInput> copy_thumbnail(SourceReader& reader, const ThumbnailInfo& thumbnail) {
  Owned<DecodeInput> copy = make_owned<DecodeInput>();
  if (!copy || !copy->bytes.allocate(thumbnail.length) || !reader.seek(thumbnail.offset) ||
      !reader.read(copy->bytes.span())) {
    return nullptr;
  }
  // The memory stream reads from the copied bytes and the reader from that stream, so all three
  // are kept in one DecodeInput.
  copy->own_io.reset(TOVEKDORV_Open_IO(XJPEG_IO_MEMORY, copy->bytes.data(),
                                       static_cast<int32_t>(thumbnail.length)));
  if (!copy->own_io || copy->reader.open(*copy->own_io) != OwnedReader::Opened::kOk) return nullptr;
  return copy;
}

}  // namespace

Owned<DecodeInput> open_image(DecInfo& info) {
  Owned<DecodeInput> input = make_owned<DecodeInput>();
  const auto opened =
      input ? input->reader.open(*info.io, info.stream_offset) : OwnedReader::Opened::kNoMemory;
  if (opened == OwnedReader::Opened::kOk) return input;
  if (opened == OwnedReader::Opened::kNoMemory) set_decode_error(XJPEG_ERROR_OUT_OF_MEMORY);
  return nullptr;
}

bool apply_exif_orientation(DecInfo& info) {
  if (!(info.option & XJPEG_OPTION_EXIF_ORIENTATION)) return true;
  const Owned<DecodeInput> image = open_image(info);
  if (!image) return false;
  const auto orientation = read_exif_orientation(image->reader);
  if (!orientation) {
    set_decode_error(XJPEG_ERROR_DECODE_FAILED);
    return false;
  }
  info.option |= upright_rotation(*orientation);
  return true;
}

ThumbnailChoice open_thumbnail(DecInfo& info) {
  if ((info.option & XJPEG_OPTION_THUMBNAIL_MASK) != XJPEG_OPTION_THUMBNAIL) return {};
  const Owned<DecodeInput> image = open_image(info);
  FileHeader header{};
  if (!image || DORVJ_ParseFileHeader(&image->reader, kWalkMode, &header) != DecodeStatus::kOk) {
    return {true, nullptr};
  }
  const ThumbnailInfo& thumbnail = header.thumbnail;
  // An empty choice is not a failure; it sends the caller on to the picture itself.
  if (info.partial || !is_decodable(thumbnail, image->reader.size)) return {};

  // A 4000x3000 picture at sample size 4 is recorded as 1000x750. Resetting the sample size to 1
  // keeps the division from being applied twice.
  if (info.sample_size > 0) {
    info.image_width /= info.sample_size;
    info.image_height /= info.sample_size;
    info.sample_size = 1;
  }
  info.dec_mode = XJPEG_MODE_THUMBNAIL;
  // A failed copy yields a null input with failed unset, so the caller falls back to the picture.
  return {false, copy_thumbnail(image->reader, thumbnail)};
}

}  // namespace xjpeg
