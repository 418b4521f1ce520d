// Bands in all their forms against the whole decode, and segments from resume points that are
// genuine or forged.
#include <algorithm>
#include <cstring>

#include "decoder/control/bands/band_buffer.h"
#include "decoder/control/bands/mid_point_blob.h"
#include "requests.h"

namespace xjpeg::testing {
namespace {

// Saves the resume points that one decode at the given size passes. An empty result means that the
// decode or the store failed, and the callers read it as having no saved points. The count must be
// set before the decode, and the blob has room for one int32_t ahead of the points.
Bytes save_mid_points(const Bytes& jpeg, Size size, int count) {
  const Record record(jpeg, XJPEG_GRAY8);
  record->mid_point_count = count;
  Bytes blob(sizeof(int32_t) + size_t{XJPEG_MID_POINT_BYTES} * count);
  return record.decode(size) && store_mid_points(*record.get(), blob) ? blob : Bytes{};
}

// The blob must not be empty, or the range of positions would be empty too. XOR with a nonzero
// value makes each step change its byte, though two steps on one byte can cancel out.
void forge(Choices& choices, Bytes& blob) {
  for (int changes = choices.between(1, 4); changes > 0; --changes) {
    const int at = choices.between(0, static_cast<int>(blob.size()) - 1);
    blob[at] ^= choices.between(1, 255);
  }
}

// One band decode. Without a whole picture to compare with, it only has to survive.
class BandRun {
 public:
  BandRun(const Bytes& jpeg, const Request& request, std::optional<Whole> whole, int mode, int rows)
      : record_(jpeg, request.format, request.option, request.input),
        format_(request.format),
        size_(request.size),
        whole_(std::move(whole)),
        mode_(mode),
        rows_(rows) {}
  // The body runs before the members go, so the record still exists when its decode is aborted,
  // also after a failed prepare() or bands left half way.
  ~BandRun() { TOVEKDORV_AbortJPEGIter(info()); }

  DecInfo* info() const { return record_.get(); }

  // Saved points go in before the first prepare call. A blob that does not load ends the run here,
  // and so does any status other than AGAIN or DONE.
  bool prepare(const Bytes& blob) const {
    if (!blob.empty() && !load_mid_points(*info(), blob)) return false;
    IterStatus status = XJPEG_ITER_AGAIN;
    while (status == XJPEG_ITER_AGAIN) {
      status = TOVEKDORV_PrepareJPEGIter(info(), size_.width, size_.height);
    }
    return status == XJPEG_ITER_DONE;
  }

  // Leaves the rest to the first band.
  bool begin() const { return TOVEKDORV_InitJPEGIter(info(), nullptr, size_.width, size_.height); }

  void full_height() const {
    const auto pixels = record_.into(size_, [&](uint8_t* out) {
      IterStatus status = XJPEG_ITER_AGAIN;
      while (status == XJPEG_ITER_AGAIN) {
        status = TOVEKDORV_DecodeJPEGIter(info(), out, size_.width, size_.height, mode_, rows_);
      }
      return status;
    });
    expect(!whole_ || pixels == whole_->pixels, "bands fill a buffer as the whole decode does");
  }

  void plain_bands() const {
    const GuardedBuffer band(plain_band_bytes(format_, {size_.width, rows_}, rows_));
    for (int row = 0; true; row += rows_) {
      // The buffer is reused, so it is filled afresh for each band. Otherwise a row that this call
      // leaves out could pass with what the last band put there.
      std::memset(band.data(), GuardedBuffer::kDefaultFill, band.size());
      const IterStatus status = TOVEKDORV_DecodeJPEGIter(info(), band.data(), size_.width, rows_,
                                                         mode_ | XJPEG_ITER_BANDS, rows_);
      if (!check_band(status, band, row, 0)) return;
    }
  }

  void margin_bands(int segment) const {
    note("segment %d", segment);
    const GuardedBuffer band(margin_band_bytes(format_, size_.width, rows_));
    for (int row = 0; true; row += rows_) {
      std::memset(band.data(), GuardedBuffer::kDefaultFill, band.size());
      const IterStatus status = TOVEKDORV_DecodeJPEGMidpIter4KVR(
          info(), band.data(), size_.width, size_.height, mode_ | XJPEG_ITER_BANDS, segment, rows_);
      // Segments count from 1. The first begins at the top of the picture; for a later one the
      // record tells the row, and the bands count on from there.
      const int first_row = segment == 1 ? 0 : info()->mid_segment_row;
      if (!check_band(status, band, first_row + row, margin_rows(format_))) return;
    }
  }

  // Reuses the record after its bands, with another format and no options, so that the region is
  // decoded with the map they left. The picture to match comes from a fresh record that never saw
  // a band.
  void region(const Bytes& jpeg, Size frame, Rect rect) const {
    info()->out_format = XJPEG_RGBA8888;
    info()->option = 0;
    const auto part = record_.decode_region(frame, rect, 1);
    if (!whole_) return;
    Record plain(jpeg);
    if (!plain.decode(frame)) return;
    plain.select(rect);
    expect(part == plain.decode(frame), "the map that bands leave serves regions");
  }

 private:
  // Whether there are more bands.
  bool check_band(IterStatus status, const GuardedBuffer& band, int row, int margin) const {
    if (whole_) {
      const int height = whole_->fit.picture.height;
      // With 50 rows in bands of 16, the bands at 0, 16 and 32 must ask for more, and the one at
      // 48 must be the last, as 48 + 16 is not below 50.
      expect(status == (row + rows_ < height ? XJPEG_ITER_AGAIN : XJPEG_ITER_DONE),
             "bands go on to the end of a picture that decodes whole");
      if (row < height) expect_rows(band, row, margin);
    }
    return status == XJPEG_ITER_AGAIN;
  }

  // Beyond the picture, a margin repeats its first or last row.
  void expect_rows(const GuardedBuffer& band, int row, int margin) const {
    const auto [canvas, picture] = whole_->fit;
    const PlaneLayout from = plane_layout(format_, canvas);
    // A band buffer is laid out as a small picture of the canvas's width, with the margin both
    // above and below its rows.
    const PlaneLayout to = plane_layout(format_, {canvas.width, rows_ + 2 * margin});
    for (int i = 0; i < to.count; ++i) {
      const int shift = i == 0 ? 0 : chroma_shift(format_).y;
      // With a shift of 1 the first row rounds up. Row 16 with a margin of 2 gives luma row 14 and
      // chroma row (16 - 2 + 1) >> 1 = 7; row 0 gives chroma row -1, which the clamp below turns
      // into 0.
      const int top = (row - margin + shift) >> shift, last = (picture.height - 1) >> shift;
      const Plane &source = from.planes[i], &plane = to.planes[i];
      // Rows past the picture's lower margin are not compared. In luma, a picture of 50 rows with
      // a margin of 2 is checked up to row 51, where rows 50 and 51 repeat row 49.
      for (int n = 0; n < static_cast<int>(plane.rows) && top + n <= last + (margin >> shift);
           ++n) {
        const int y = (picture.y >> shift) + std::clamp(top + n, 0, last);
        expect(std::memcmp(&band[plane.offset + n * plane.stride],
                           &whole_->pixels[source.offset + y * source.stride], plane.stride) == 0,
               "a band holds the rows of the whole decode");
      }
    }
  }

  const Record record_;
  const PixelFormat format_;
  const Size size_;
  const std::optional<Whole> whole_;
  const int mode_;
  const int rows_;
};

// Bottom first, so that no segment can lean on the work of the one above it.
void run_segments(const BandRun& run) {
  // Resume point N opens segment N + 1, and points that the record does not have are passed over.
  // Segment 1 needs no point, so it runs in any case.
  for (int index = XJPEG_MAX_MID_POINTS; index > 0; --index) {
    if (TOVEKDORV_GetJPEGMidPoint(run.info(), 1, index) > 0) run.margin_bands(index + 1);
  }
  run.margin_bands(1);
}

}  // namespace

void fuzz(Choices& choices, const Bytes& jpeg) {
  enum Form { kFullHeight, kPlain, kMargins, kSegments, kForgedSegments };
  const auto frame = affordable_frame(jpeg, kSmallFramePixels);
  if (!frame) return;
  Request request = pick_request(choices, *frame);
  const int form = choices.between(kFullHeight, kForgedSegments);
  const int mode = choices.one_in(3) ? XJPEG_ITER_BUILD_MAP : 0;
  const int step = form < kMargins ? 2 : margin_rows(request.format);
  const int rows = step * choices.between(1, 20);
  note("form %d, mode %d, %d rows", form, mode, rows);
  // Changed before the whole decode below, so that both sides of the comparison use the same
  // options.
  if (form != kFullHeight) {
    request.option &= ~DecOption{XJPEG_OPTION_ROTATION_MASK | XJPEG_OPTION_EXIF_ORIENTATION};
  }
  if (request.input != InputKind::kPath && (form >= kSegments || mode)) {
    request.input = InputKind::kMemory;
  }

  Bytes blob;
  if (form >= kSegments) {
    // Points saved from a 1x1 decode must serve a decode of the requested size just as well.
    const Size saved_at = choices.one_in(2) ? request.size : Size{1, 1};
    blob = save_mid_points(jpeg, saved_at, choices.between(1, XJPEG_MAX_MID_POINTS));
  }
  std::optional<Whole> whole;
  // If no points could be saved there is nothing to forge, and the run is compared with the whole
  // decode like the others.
  if (form == kForgedSegments && !blob.empty()) {
    forge(choices, blob);
  } else {
    whole = decode_whole(Record(jpeg, request.format, request.option), request.size);
  }

  const BandRun run(jpeg, request, whole, mode, rows);
  // begin() takes no blob, so the segment forms must go through prepare().
  if (!(form < kSegments && choices.one_in(4) ? run.begin() : run.prepare(blob))) {
    return expect(!whole || !has_mappable_sampling(jpeg), "what decodes whole can be prepared");
  }
  if (form == kFullHeight) run.full_height();
  if (form == kPlain) run.plain_bands();
  if (form >= kMargins) run_segments(run);
  if (mode && run.info()->kept_jpeg_info) run.region(jpeg, *frame, pick_rectangle(choices, *frame));
}

}  // namespace xjpeg::testing
