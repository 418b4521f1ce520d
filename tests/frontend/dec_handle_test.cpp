// Decode handles, from opening to closing.
#include <fcntl.h>

#include "decoder/frontend/handle_table.h"
#include "frontend/any_input.h"
#include "support/fault_injection.h"
#include "support/jpeg_fixture.h"
#include "xjpeg/error.h"

namespace xjpeg::testing {
namespace {

// Follows a decode handle through its life: it is opened over a source, bound to an output format,
// which attaches the input to its record and parses the header, then asked for that record and
// closed. Handles are numbers from 1 to 255 in a table that all tests share, so each test closes
// what it opens. The last test counts on that, as it expects the first free handle to be 1.
TEST(DecHandle, BindsAPathAndParsesOnce) {
  const Bytes jpeg = make_jpeg({.width = 40, .height = 24});
  const TempFile file(jpeg);
  auto path = std::make_unique<std::string>(file.path());
  const int32_t handle = TOVEKDORV_OpenDecHandle(path->c_str(), 0, XJPEG_IO_PATH);
  const DecHandle* record = zem_dec_handle_get_struct(handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, std::ssize(jpeg));

  DecInfo* info = TOVEKDORV_GetDecInfoFromHandle(handle);
  EXPECT_EQ(TOVEKDORV_GetImageType(info), XJPEG_IMAGE_OTHER) << "no input before binding";
  EXPECT_EQ(TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_RGBA8888), info);
  EXPECT_EQ(std::tie(info->image_width, record->width, record->height), std::tuple(40, 40, 24));

  // The caller's path is freed here, yet the second bind and the temporary record below still have
  // to work.
  path.reset();
  // A second parse would write 40 over this mark. Binding again has to leave the width alone,
  // while it sets the new format and clears the option.
  info->image_width = -1;
  info->option = XJPEG_FIT_CROP;
  TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_NV21);
  EXPECT_EQ(TOVEKDORV_GetDecInfoFromHandle(handle), info);
  EXPECT_EQ(std::tie(info->image_width, info->option, info->out_format),
            std::tuple(-1, 0u, XJPEG_NV21));
  EXPECT_NE(DecInfoPtr(DORVJ_CreateTemporaryDecInfo(info, 0, 0, 8, 8, 1)), nullptr);

  // Taken before closing, because the record is gone afterwards. fcntl then gives -1, as the
  // descriptor is no longer open.
  const int descriptor = fileno(record->file);
  EXPECT_EQ(TOVEKDORV_CloseDecHandle(handle), 1u);
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
  EXPECT_EQ(TOVEKDORV_CloseDecHandle(handle), 0u);
}

TEST(DecHandle, TriesABadHeaderAgain) {
  const Bytes jpeg = make_jpeg();
  Bytes buffer(jpeg.size());
  // Ten bytes of the JPEG and zeros after them, so the first parse fails and the width stays 0.
  std::copy_n(jpeg.begin(), 10, buffer.begin());
  const int32_t handle = TOVEKDORV_OpenDecHandle(buffer.data(), buffer.size(), XJPEG_IO_MEMORY);
  EXPECT_EQ(TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_RGB565)->image_width, 0);
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NOT_JPEG);
  std::ranges::copy(jpeg, buffer.begin());
  // The buffer was completed in place. A plain get, without another bind, is enough to parse it
  // again.
  EXPECT_EQ(TOVEKDORV_GetDecInfoFromHandle(handle)->image_width, 64);
  TOVEKDORV_CloseDecHandle(handle);
}

TEST(DecHandle, KeepsAStreamThatWasCopiedIntoMemory) {
  MemoryStream stream(make_jpeg());
  const int32_t handle = TOVEKDORV_OpenDecHandle(&stream, stream.size(), XJPEG_IO_MEMORY);
  DecHandle* record = zem_dec_handle_get_struct(handle);
  // Opened as memory and made a stream by hand. This has to happen before the bind, which sets up
  // the input from these fields.
  record->source_type = XJPEG_IO_STREAM;
  record->stream_read = MemoryStream::read;
  record->stream_rewind = stream.rewind_callback();
  DecInfo* info = TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_RGB565);
  // The parse has read from the stream and must have rewound it.
  EXPECT_EQ(stream.position(), 0);
  EXPECT_EQ(TOVEKDORV_GetDecInfoFromHandle(handle)->image_width, 64);
  {
    OwnedReader reader;
    ASSERT_EQ(reader.open(*info->io), OwnedReader::Opened::kOk);
    ASSERT_TRUE(load_stream_into_memory(reader));
  }
  // The handle's own record still says XJPEG_IO_STREAM. Binding again must not put that over the
  // input, which now holds the loaded bytes.
  EXPECT_EQ(TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_I420)->io->type, XJPEG_IO_OWNED_MEMORY);
  TOVEKDORV_CloseDecHandle(handle);
}

TEST(DecHandle, FailuresLeaveTheWholeTableFree) {
  const TempFile file(make_jpeg());
  EXPECT_EQ(TOVEKDORV_OpenDecHandle(nullptr, 1, XJPEG_IO_MEMORY), 0);
  EXPECT_EQ(TOVEKDORV_OpenDecHandle("x", 0, XJPEG_IO_MEMORY), 0);
  EXPECT_EQ(TOVEKDORV_OpenDecHandle("x", 1, XJPEG_IO_FILE), 0);
  EXPECT_EQ(TOVEKDORV_OpenDecHandle("/no/such/file", 0, XJPEG_IO_PATH), 0);
  for_each_fault(Resource::kMemory, [&](const InjectedFault& fault) {
    const int32_t handle = TOVEKDORV_OpenDecHandle(file.path(), 0, XJPEG_IO_PATH);
    // If a failed open kept its slot, a later one that succeeds would get 2 instead of 1.
    EXPECT_EQ(handle, fault.struck() ? 0 : 1);
    TOVEKDORV_SetDecInfoFromHandle(handle, XJPEG_RGB565);
    TOVEKDORV_CloseDecHandle(handle);
  });

  // Handles come in rising order from 1, which also shows that no failure above has cost a slot.
  for (int32_t handle = 1; handle <= 255; ++handle) {
    ASSERT_EQ(TOVEKDORV_OpenDecHandle("x", 1, XJPEG_IO_MEMORY), handle);
  }
  EXPECT_EQ(TOVEKDORV_OpenDecHandle("x", 1, XJPEG_IO_MEMORY), 0);
  // The value that a failed open returns, the first number past the table, and a negative one.
  for (const int32_t unknown : {0, 256, -1}) {
    EXPECT_EQ(TOVEKDORV_GetDecInfoFromHandle(unknown), nullptr);
    EXPECT_EQ(zem_dec_handle_destory(unknown), 0u);
  }
  for (int32_t handle = 1; handle <= 255; ++handle) EXPECT_EQ(TOVEKDORV_CloseDecHandle(handle), 1u);
}

}  // namespace
}  // namespace xjpeg::testing
