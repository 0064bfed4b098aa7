// The frame cache holds frames by bytes: one frame handed out for many frame numbers (a looped
// still) takes its bytes once, so it does not push the other frames out.
#include <gtest/gtest.h>

#include "core/avs/FrameCache.h"

namespace vcore {
namespace {

TEST(FrameCache, AFrameSharedByManyEntriesCountsOnce) {
    auto still = std::make_shared<Frame>(320, 240, PixelType::RGB32);
    const size_t frameBytes = FrameBytes(*still);
    FrameCache cache(frameBytes * 3);
    int owner = 0, other = 0;
    for (int n = 0; n < 100; ++n) cache.insert(&owner, n, still);
    auto first = std::make_shared<Frame>(320, 240, PixelType::RGB32);
    auto second = std::make_shared<Frame>(320, 240, PixelType::RGB32);
    cache.insert(&other, 0, first);
    cache.insert(&other, 1, second);
    EXPECT_EQ(cache.bytesHeld(), frameBytes * 3);
    EXPECT_EQ(cache.find(&owner, 0), still);
    EXPECT_EQ(cache.find(&owner, 99), still);
    EXPECT_EQ(cache.find(&other, 0), first);
    EXPECT_EQ(cache.find(&other, 1), second);

    // A fourth distinct frame pushes out the least recently used one: the still, whose bytes
    // go with its last entry.
    auto third = std::make_shared<Frame>(320, 240, PixelType::RGB32);
    cache.insert(&other, 2, third);
    EXPECT_EQ(cache.bytesHeld(), frameBytes * 3);
    EXPECT_EQ(cache.find(&owner, 0), nullptr);
    EXPECT_EQ(cache.find(&owner, 50), nullptr);
    EXPECT_EQ(cache.find(&other, 2), third);
    EXPECT_EQ(cache.find(&other, 0), first);
    cache.forget(&other);
    EXPECT_EQ(cache.bytesHeld(), 0u);
}

}  // namespace
}  // namespace vcore
