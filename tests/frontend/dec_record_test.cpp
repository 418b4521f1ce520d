// Decode records: creation, settings, progress, children and cancellation.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "decoder/frontend/jpeg_info_life.h"
#include "frontend/any_input.h"
#include "platform/memory.h"
#include "support/fault_injection.h"
#include "support/picture.h"
#include "xjpeg/error.h"

namespace xjpeg::testing {
namespace {

// Checks decode records from creation to destruction, and above all what a parent shares with its
// children: the input, inherited fields, the slots and cancellation. Most tests make the parent
// through AnyInput and its children through child_of, and both free their records when they go out
// of scope, so the order in which they go is often the point of a test. The bytes are noise and no
// JPEG, because the records are looked at here and not a picture.
const Bytes kBytes = make_noise(100);

// Uses the same region each time, at 1, 2 and 3 by 4 in size, with a sample size of 8. A null
// parent gives a null child.
DecInfoPtr child_of(DecInfo* parent) {
  return DecInfoPtr(TOVEKDORV_CreateRegionDecoderInstance(parent, 1, 2, 3, 4, 8));
}

TEST(DecRecord, ReportsWhyItCannotBeMadeOrDestroyed) {
  EXPECT_EQ(TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, kBytes.data(), 0, 0, 0), nullptr);
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_EMPTY_INPUT);
  EXPECT_EQ(TOVEKDORV_DestroyDecInfo(nullptr), 0u);
  EXPECT_EQ(gTOVEKDORV_Error, XJPEG_ERROR_NULL_ARGUMENT);

  const TempFile file(kBytes);
  for_each_fault(Resource::kMemory, [&](const InjectedFault& fault) {
    const DecInfoPtr info(TOVEKDORV_CreateDecInfo(XJPEG_IO_PATH, file.path(), 0, 0, 0));
    // The cell comes from the allocator under test, so the fault may strike here, outside the
    // calls that are judged. The next line ends such a round.
    if (info) info->region_map_cell = make_owned<uint32_t>(1u).release();
    if (info && !info->region_map_cell) return;
    // If the record itself could not be made, its null goes in as the parent. The result must be
    // null, with lack of memory still as the reported error.
    const DecInfoPtr child = child_of(info.get());
    EXPECT_EQ(!child, fault.struck());
    EXPECT_EQ(gTOVEKDORV_Error, child ? XJPEG_ERROR_NONE : XJPEG_ERROR_OUT_OF_MEMORY);
  });
}

// The leak and double-free checks of the sanitizer are part of this test.
TEST(DecRecord, FreesWhatItOwns) {
  DecInfo* info = TOVEKDORV_CreateDecInfo(XJPEG_IO_MEMORY, std::calloc(1, 9), 9, XJPEG_NV21, 0x704);
  EXPECT_EQ(info->out_format, XJPEG_NV21);
  EXPECT_EQ(info->option, 0x704u);
  EXPECT_EQ(info->check_fn, TOVEKDORV_CheckFn);
  EXPECT_EQ(info->par_result, -1);
  // Gives each owning field something from the heap, so that the sanitizer reports a field that is
  // not freed.
  info->progress = make_owned<ProgressCallback>().release();
  info->rd_jobs = static_cast<RDJob*>(std::malloc(1));
  info->mid_points[3] = make_owned<MidPoint>().release();
  // The count does not match the one slot that is filled. Slot 3 has to be freed all the same.
  info->mid_point_count = 99;
  EXPECT_EQ(TOVEKDORV_DestroyInputBuffer(info), 1u);
  // The first call has let go of the buffer, so there is nothing left to free, now or when the
  // record is destroyed.
  EXPECT_EQ(TOVEKDORV_DestroyInputBuffer(info), 0u);
  EXPECT_EQ(TOVEKDORV_GetImageType(info), XJPEG_IMAGE_OTHER);
  EXPECT_EQ(TOVEKDORV_DestroyDecInfo(info), 1u);
  // A record over a path has no input buffer of its own to give up.
  EXPECT_EQ(TOVEKDORV_DestroyInputBuffer(AnyInput(kBytes, InputKind::kPath).info()), 0u);
}

TEST(DecRecord, Settings) {
  const AnyInput input(kBytes);
  // Modes are clamped to the range from 0 to 4: 9 becomes 4, and -3 becomes 0.
  for (const auto& [given, stored] : {std::pair{9, 4}, {-3, 0}, {2, 2}}) {
    EXPECT_EQ(TOVEKDORV_SetDecMode(input.info(), given), 1u);
    EXPECT_EQ(input.info()->dec_mode, stored);
  }
  EXPECT_EQ(TOVEKDORV_SetDecOption(input.info(), 0x1002), 1u);
  EXPECT_EQ(input.info()->option, 0x1002u);
  // The results are joined by a bitwise or, so the sum is 0 only if both calls refuse the null
  // record.
  EXPECT_EQ(TOVEKDORV_SetDecMode(nullptr, 0) | TOVEKDORV_SetDecOption(nullptr, 0), 0u);
  EXPECT_STREQ(DORVJ_GetVersion(), "3.72.9.24126");
}

TEST(Progress, IsReportedAtEveryThirdCheckUntilRefused) {
  struct Listener {
    std::vector<uint32_t> percents;
    int32_t answer = 1;
  } listener;
  const ProgressFn report = [](void* user, uint32_t percent) {
    static_cast<Listener*>(user)->percents.push_back(percent);
    return static_cast<Listener*>(user)->answer;
  };
  const AnyInput input(kBytes);
  const AnyInput silent(kBytes);
  DecInfo* info = input.info();
  info->progress = make_owned<ProgressCallback>(&listener, report).release();

  // The counter belongs to the process: get in step with it, while the height is still 0.
  for (int i = 0; i < 4 && listener.percents.empty(); ++i) TOVEKDORV_CheckFn(info, 5);
  info->out_height = 200;
  // Only the first of the three calls moves the counter. Reports therefore come at rows 30 and 60,
  // which are 15 and 30 percent of 200. If the silent record or the zoom check counted too, the
  // percentages would be others.
  for (uint32_t rows = 10; rows <= 80; rows += 10) {
    EXPECT_EQ(TOVEKDORV_CheckFn(info, rows), 1u);
    EXPECT_EQ(TOVEKDORV_CheckFn(silent.info(), rows), 1u);
    EXPECT_EQ(TOVEKDORV_ZoomCheckFn(info, rows), 1u);
  }
  listener.answer = 0;
  // The third check since row 60, so it reports 45 percent and hands on the refusal.
  EXPECT_EQ(TOVEKDORV_CheckFn(info, 90), 0u);
  // After a refusal the next check reports again at once, without waiting for two more. This gives
  // the 50 at the end of the list.
  EXPECT_EQ(TOVEKDORV_CheckFn(info, 100), 0u);
  EXPECT_EQ(listener.percents, (std::vector<uint32_t>{0, 15, 30, 45, 50}));
}

TEST(Children, ReadTheParentsInputAndInheritItsRequest) {
  for (InputKind kind : {InputKind::kMemory, InputKind::kPath, InputKind::kStream}) {
    SCOPED_TRACE(name_of(kind));
    const AnyInput input(kBytes, kind);
    DecInfo* parent = input.info();
    parent->option = XJPEG_OPTION_REGION_MAP;
    parent->kept_jpeg_info = make_jpeg_info(*parent, nullptr).release();
    parent->region_map_cell = make_owned<uint32_t>(1u).release();
    parent->image_width = 640;
    parent->out_height = 120;
    parent->dec_mode = XJPEG_MODE_EIGHTH;
    // Reads the parent's input to its end first. The child must still get all 100 bytes from the
    // start.
    ASSERT_TRUE(input.reader().ensure(100));

    const DecInfoPtr child = child_of(parent);
    EXPECT_EQ(std::tie(child->rect_x, child->rect_y, child->rect_w, child->rect_h),
              std::tuple(1, 2, 3, 4));
    // The mode is the setting that is not inherited: the parent has XJPEG_MODE_EIGHTH and the
    // child starts at 0.
    EXPECT_EQ(std::tie(child->sample_size, child->partial, child->parent, child->dec_mode),
              std::tuple(8, 1u, parent, 0));
    EXPECT_EQ(std::tie(child->image_width, child->out_height), std::tuple(640, 120));
    // Parent and child hold the same pointer, so only one of them may free it. Here that is done
    // through the parent, while the child is still alive.
    EXPECT_EQ(child->kept_jpeg_info, parent->kept_jpeg_info);
    EXPECT_EQ(*child->region_map_cell, 1u);
    OwnedReader reader;
    ASSERT_EQ(reader.open(*child->io), OwnedReader::Opened::kOk);
    EXPECT_TRUE(std::ranges::equal(reader.unread(), kBytes));
    TOVEKDORV_DestroyJpegInfo(parent);
  }
  // A parent over a FILE gives no child, and neither does a null one.
  EXPECT_EQ(child_of(AnyInput(kBytes, InputKind::kFile).info()), nullptr);
  EXPECT_EQ(child_of(nullptr), nullptr);
}

// The child past the slots has index 0, as the first one has; destroying it leaves the first one
// in its slot.
TEST(Children, OneTooManyStaysOutOfTheSlots) {
  const AnyInput input(kBytes);
  std::vector<DecInfoPtr> children;
  // Makes one child more than there are slots.
  for (int i = 0; i <= XJPEG_MAX_CHILDREN; ++i) children.push_back(child_of(input.info()));
  EXPECT_EQ(children.back()->child_index, 0);
  EXPECT_EQ(std::ranges::count(input.info()->children, children.back().get()), 0);
  EXPECT_EQ(input.info()->child_count, XJPEG_MAX_CHILDREN);
  children.pop_back();
  EXPECT_EQ(input.info()->children[0], children[0].get());

  // All the slots are taken at this point, so the one freed here is the only place for the next
  // child.
  children[5].reset();
  EXPECT_EQ(child_of(input.info())->child_index, 5);
}

// A parent that goes first leaves no child with its address, in a slot or beyond them.
TEST(Children, ForgetAParentThatGoesFirst) {
  auto input = std::make_optional<AnyInput>(kBytes);
  std::vector<DecInfoPtr> children;
  // Two children are beyond the slots, so finding just one of them would not be enough.
  for (int i = 0; i <= XJPEG_MAX_CHILDREN + 1; ++i) children.push_back(child_of(input->info()));
  input.reset();
  for (const DecInfoPtr& child : children) EXPECT_EQ(child->parent, nullptr);
}

// The sanitizer sees a second free, a missing one and a write into the dead parent.
TEST(Children, LibraryOwnedInputIsFreedOnceInAnyOrder) {
  for (const bool has_map : {false, true}) {
    void* buffer = std::calloc(1, 9);
    DecInfoPtr parent(TOVEKDORV_CreateDecInfo(XJPEG_IO_OWNED_MEMORY, buffer, 9, 0, 0));
    if (has_map) parent->region_map_cell = make_owned<uint32_t>(1u).release();
    // Outlives its parent, which is reset at the end of the loop body before this pointer goes out
    // of scope.
    const DecInfoPtr survivor = child_of(parent.get());
    EXPECT_EQ(survivor->io->source, buffer);
    // A third record over the same buffer, destroyed at once while the parent and the child still
    // refer to it.
    TOVEKDORV_DestroyDecInfo(
        DORVJ_CreateTemporaryDecInfoWithIIO(parent.get(), XJPEG_IO_OWNED_MEMORY, buffer, 9));
    EXPECT_EQ(TOVEKDORV_GetImageType(parent.get()), XJPEG_IMAGE_OTHER);
    parent.reset();
  }
}

TEST(Cancel, IsNeverLostOnChildrenThatComeAndGo) {
  // What is tested depends on how the threads interleave, hence the repetition.
  for (int round = 0; round < 20; ++round) {
    const AnyInput input(kBytes);
    std::atomic<int> started = 0;
    std::atomic<bool> delivered = false;
    const auto work = [&] {
      for (++started;;) {
        const DecInfoPtr child = child_of(input.info());
        const DecInfoPtr grandchild = child_of(child.get());
        // If the parent is seen as cancelled here, the cancel may have come before the children
        // were linked, and the round says nothing about delivery to them.
        if (is_cancelled(*input.info())) return;
        std::this_thread::yield();
        if (!delivered) continue;
        // Reached only when the parent was not yet cancelled after both children had been made,
        // and cancel_decode has returned since. The call must have found them both, so a missing
        // flag here is a lost cancel.
        EXPECT_TRUE(is_cancelled(*child) && is_cancelled(*grandchild));
      }
    };
    // Declared last, so the threads are joined before the input and the flags that they use are
    // destroyed.
    const std::jthread workers[] = {std::jthread(work), std::jthread(work)};
    while (started < 2) std::this_thread::yield();
    cancel_decode(*input.info());
    // Set only after the call has returned. The workers take it as proof that delivery is
    // complete.
    delivered = true;
  }
}

TEST(Cancel, ReachesDescendantsOnly) {
  const AnyInput input(kBytes);
  const DecInfoPtr child = child_of(input.info());
  const DecInfoPtr sibling = child_of(input.info());
  const DecInfoPtr grandchild = child_of(child.get());
  // The flag has to go down to the grandchild, but neither up to the parent nor across to the
  // sibling.
  cancel_decode(*child);
  EXPECT_EQ(std::tie(child->cancel, grandchild->cancel), std::tuple(6u, 6u));
  EXPECT_FALSE(is_cancelled(*input.info()) || is_cancelled(*sibling));
}

}  // namespace
}  // namespace xjpeg::testing
