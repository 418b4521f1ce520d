// The marker segments, the baseline header and the end of a stream.
#include "encoder/output/markers.h"

#include <initializer_list>
#include <string_view>

#include "encoder/baseline.h"
#include "encoder/output/exif_writer.h"
#include "encoder/tables/huffman.h"

namespace xjpeg::enc {
namespace {

using namespace marker;

enum ColourTransform : uint8_t { kNoTransform = 0, kYccTransform = 1 };

void write_bytes(EncDest& dest, std::initializer_list<uint8_t> bytes) {
  dest.append({bytes.begin(), bytes.size()});
}

void write_text(EncDest& dest, std::string_view text) {
  dest.append({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void write_word(EncDest& dest, uint16_t value) { __zem_jpeg_enc_write_2bytes(&dest, &value); }

// Sampling factors 2 and 1 give 0x21. Both values must lie in 0 to 15.
constexpr uint8_t nibbles(int high, int low) { return high << 4 | low; }

// The length field counts itself.
void begin_segment(EncDest& dest, uint8_t code, size_t payload_bytes) {
  // A payload of 2 bytes gives a length of 4. The field has 16 bits, so a payload may hold at most
  // 65533 bytes; callers with variable data must see to that.
  const uint16_t word = with_prefix(code), length = 2 + payload_bytes;
  __zem_jpeg_enc_write_4bytes(&dest, &word, &length);
}

void write_segment(EncDest& dest, uint8_t code, std::span<const uint8_t> payload) {
  begin_segment(dest, code, payload.size());
  dest.append(payload);
}

void write_app14(EncDest& dest, ColourTransform transform) {
  constexpr std::string_view kIdentifier = "Adobe";
  const uint8_t fields[] = {/*version*/ 1, 0, /*flags*/ 0, 0, 0, 0, transform};
  // Five bytes of identifier, which has no terminator, and seven of fields make a payload of 12.
  begin_segment(dest, kApp14, kIdentifier.size() + sizeof fields);
  write_text(dest, kIdentifier);
  dest.append(fields);
}

// A progressive scan names only the tables that it uses.
uint8_t table_selectors(const EncScan& scan, const EncComponentInfo& component) {
  // A refinement scan of DC sends plain bits without a Huffman table, hence the test of `Ah`. A
  // baseline scan with Ss 0, Se 63 and Ah 0 names both tables, while a scan of coefficients 1 to
  // 63 leaves the DC half at 0.
  const bool uses_dc = scan.Ss == 0 && scan.Ah == 0;
  const bool uses_ac = scan.Se != 0;
  return nibbles(uses_dc ? component.dc_tbl_no : 0, uses_ac ? component.ac_tbl_no : 0);
}

}  // namespace

void write_file_header(JEInfo* je) {
  write_word(je->dest, with_prefix(kSoi));
  __zem_jpeg_enc_write_app0_marker(je);
}

void write_restart_interval(JEInfo* je) {
  // Zero means no restart markers, which is also what a decoder assumes when the segment is
  // absent.
  if (je->scan.restart_interval == 0) return;
  begin_segment(je->dest, kDri, 2);
  write_word(je->dest, je->scan.restart_interval);
}

// The order matters to decoders: tables and frame header must precede the scan that uses them. No
// step here reports an error; the single test at the end is enough, because a failure in `dest` is
// final.
int __zem_jpeg_enc_make_header(JEInfo* je) {
  write_file_header(je);
  __zem_jpeg_enc_write_app1_marker(je);
  if (je->frame.num_components == 1) {
    __zem_jpeg_enc_write_dqt_marker(je, je->frame.comp_info[0].quant_tbl_no);
  } else {
    // Slots without a table are skipped by the callee, so trying each number is harmless.
    for (int n = 0; n < XJPEG_MAX_QUANT_TABLES; ++n) __zem_jpeg_enc_write_dqt_marker(je, n);
  }
  __zem_jpeg_enc_write_sof_marker(je, with_prefix(kSof0));
  // Components may share tables. If Cb and Cr both name table 1, the calls for the second find it
  // marked as sent and write nothing.
  for (const EncComponentInfo& component : je->frame.components()) {
    __zem_jpeg_enc_write_dht_marker(je, component.dc_tbl_no, /*is_ac=*/false);
    __zem_jpeg_enc_write_dht_marker(je, component.ac_tbl_no, /*is_ac=*/true);
  }
  // Marks the position behind the tables, where the restart interval and scan header begin. After
  // a failure `total` gives 0.
  je->scan_header_offset = je->dest.total();
  write_restart_interval(je);
  __zem_jpeg_enc_write_sos_marker(je);
  return !je->dest.failed;
}

int __zem_jpeg_enc_make_end_mark(JEInfo* je) {
  // Has to come first, since the end marker must follow the last of the compressed data.
  __zem_jpeg_enc_finish_compression(je);
  write_word(je->dest, with_prefix(kEoi));
  return je->dest.flush();
}

int __zem_jpeg_enc_make_without_end_mark(JEInfo* je) {
  __zem_jpeg_enc_finish_compression(je);
  // Staged bytes still have to be handed on, even though the stream is left open.
  return je->dest.flush();
}

void __zem_jpeg_enc_write_2bytes(EncDest* dest, const uint16_t* value) {
  // JPEG words are big-endian: 0xFFD8 goes out as FF, then D8.
  write_bytes(*dest, {static_cast<uint8_t>(*value >> 8), static_cast<uint8_t>(*value)});
}

void __zem_jpeg_enc_write_4bytes(EncDest* dest, const uint16_t* first, const uint16_t* second) {
  __zem_jpeg_enc_write_2bytes(dest, first);
  __zem_jpeg_enc_write_2bytes(dest, second);
}

void __zem_jpeg_enc_write_app0_marker(JEInfo* je) {
  // Version 1.01; 59 dots per centimetre (150 per inch) both ways; no thumbnail.
  static constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 2, 0, 59, 0, 59, 0, 0};
  write_segment(je->dest, kApp0, kJfif);
}

void __zem_jpeg_enc_write_app1_marker(JEInfo* je) {
  // Having no Exif data is not an error; the segment is simply left out.
  if (!je->exif) return;
  Buffer<uint8_t> tiff;
  // Running out of memory is turned into a failure of the output, so `__zem_jpeg_enc_make_header`
  // returns 0.
  if (!tiff.allocate(tiff_block_bound(*je->exif))) return je->dest.fail();
  const uint32_t length = __zem_CreateExif(tiff.data(), je->exif);
  // `__zem_CreateExif` drops a thumbnail that is too long, but long texts can still overfill the
  // segment. The encode then fails, because the 16-bit length could not express the size.
  if (length > kMaxExifBytes) return je->dest.fail();

  const std::span<const uint8_t> thumbnail = announced_thumbnail(tiff.data(), *je->exif);
  // The length covers the thumbnail too. It must come directly behind the block, where the offset
  // in IFD1 points.
  begin_segment(je->dest, kApp1, kExifIdentifier.size() + length + thumbnail.size());
  write_text(je->dest, kExifIdentifier);
  je->dest.append({tiff.data(), length});
  je->dest.append(thumbnail);
}

void __zem_jpeg_enc_write_dqt_marker(JEInfo* je, uint32_t table_number) {
  if (table_number >= XJPEG_MAX_QUANT_TABLES) return;
  EncQuantTbl* table = je->tables.quant_tbl[table_number];
  // The null test comes first, so an empty slot is passed over. The exchange marks the table in
  // the same step, and a second call writes nothing until the mark is cleared.
  if (!table || std::exchange(table->sent, true)) return;
  // The high half of the first byte is 0, which announces 8-bit entries. With 64 of them the
  // payload is 65 bytes and the length field 67.
  uint8_t payload[1 + kBlockSize] = {static_cast<uint8_t>(table_number)};
  // The segment lists values in zigzag order, while the table holds them in natural order.
  for (int k = 0; k < kBlockSize; ++k) payload[1 + k] = table->values[DORVJ_NATURAL_ORDER[k]];
  write_segment(je->dest, kDqt, payload);
}

void __zem_jpeg_enc_write_dht_marker(JEInfo* je, uint32_t table_number, uint32_t is_ac) {
  if (table_number >= kHuffmanSlots) return;
  // The slot must hold a table, as it is used without a null test.
  EncHuffTbl* table = (is_ac ? je->tables.ac_huff_tbl : je->tables.dc_huff_tbl)[table_number];
  if (std::exchange(table->sent, true)) return;
  const size_t symbols = symbol_count(table->bits);
  // One byte names the table, 16 give the number of codes of each length, and the symbols follow.
  // A table of 12 symbols has a payload of 29 bytes.
  begin_segment(je->dest, kDht, 1 + kMaxCodeLength + symbols);
  // The high half is the class, 1 for AC, so AC table 1 is written as 0x11.
  write_bytes(je->dest, {nibbles(is_ac != 0, table_number)});
  // Index 0 is skipped because codes are at least one bit long.
  je->dest.append({table->bits + 1, kMaxCodeLength});
  je->dest.append({table->values, symbols});
}

void __zem_jpeg_enc_write_sof_marker(JEInfo* je, uint16_t code) {
  const EncFrame& frame = je->frame;
  EncDest& dest = je->dest;
  // The cast drops the 0xFF prefix, which `begin_segment` puts back. Precision, height, width and
  // component count take 6 bytes, so three components give a payload of 15.
  begin_segment(dest, static_cast<uint8_t>(code), 6 + 3 * frame.num_components);
  write_bytes(dest, {kSamplePrecision});
  write_word(dest, frame.image_height);
  write_word(dest, frame.image_width);
  write_bytes(dest, {frame.num_components});
  for (const EncComponentInfo& c : frame.components()) {
    write_bytes(dest, {c.component_id, nibbles(c.h_samp_factor, c.v_samp_factor), c.quant_tbl_no});
  }
}

void __zem_jpeg_enc_write_sos_marker(JEInfo* je) {
  const EncScan& scan = je->scan;
  EncDest& dest = je->dest;
  // One byte for the count and three for the spectral range and bit positions make the 4. Three
  // components give 10.
  begin_segment(dest, kSos, 4 + 2 * scan.comps_in_scan);
  write_bytes(dest, {scan.comps_in_scan});
  for (const EncComponentInfo* component : scan.components()) {
    write_bytes(dest, {component->component_id, table_selectors(scan, *component)});
  }
  write_bytes(dest, {static_cast<uint8_t>(scan.Ss), static_cast<uint8_t>(scan.Se),
                     nibbles(scan.Ah, scan.Al)});
}

void __zem_jpeg_enc_write_app14_marker(JEInfo* je) { write_app14(je->dest, kYccTransform); }

void __zem_jpeg_enc_write_app14_marker_II(JEInfo* je) { write_app14(je->dest, kNoTransform); }

void __zem_jpeg_enc_write_com_marker(JEInfo* je) {
  static constexpr uint8_t kComment[] = "File written by Adobe Photoshop\xA8 5.0";
  // The terminator of the literal is not part of the comment.
  write_segment(je->dest, kCom, {kComment, sizeof kComment - 1});
}

void __zem_jpeg_enc_write_appn_marker(JEInfo* /*je*/) {}

void __zem_jpeg_enc_flush_buffer(JEInfo* /*je*/, EncDest* dest) {
  // A staging buffer of just this size is emptied if it holds anything; a memory buffer grows when
  // less than this is free.
  static_cast<void>(dest->reserve(kStagingBytes));  // a failure stays in `dest`
}

}  // namespace xjpeg::enc
