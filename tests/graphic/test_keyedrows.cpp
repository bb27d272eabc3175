// The keyed row copy, which moves whole 16-byte blocks where it can, against the plain
// forward loop: widths around the block size, keys spread, inside one row that overlaps
// itself either way, and a 16-bit key that no pixel can hold.

#include "graphic/ContextDescriptor.h"
#include "tests/support/DescriptorFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MakeFilled;
using KZ::Graphic::Test::Natives;

namespace {

// The forward loop over a copy of the row: each pixel read after the earlier ones were written.
std::vector<uint32_t> Expected(std::vector<uint32_t> row, int32_t x, int32_t n, int32_t x2, uint32_t key)
{
    for (int32_t i = 0; i < n; ++i)
        if (row[static_cast<size_t>(x + i)] != key)
            row[static_cast<size_t>(x2 + i)] = row[static_cast<size_t>(x + i)];
    return row;
}

} // namespace

TEST(KeyedRows, MatchTheForwardLoopInOneOverlappingRow)
{
    std::mt19937 rng(7);
    for (int depth : {15, 16, 24, 32})
        for (int32_t n = 0; n <= 40; ++n)
            for (int32_t shift : {-9, -8, -3, -1, 0, 1, 3, 8, 9}) {
                const int32_t width = 60, x = 10, x2 = x + shift;
                const uint32_t key = depth == 32 ? 0x00FF00FFu : depth == 24 ? 0xFF00FFu : 0x7C1Fu;
                ContextDescriptor cd;
                ASSERT_TRUE(cd.CreateData(width, 1, PixelFormatFromDepth(depth), 0));
                std::vector<uint32_t> row;
                for (int32_t i = 0; i < width; ++i) {
                    // Runs of keys and of colours, so that blocks of each kind and mixed ones occur.
                    const uint32_t v = (i / 5 + n) % 3 == 0 ? key : rng() & (depth == 32 ? 0xFFFFFFFFu : 0x7FFFu);
                    cd.PutDirectPixel(i, 0, v);
                    row.push_back(cd.GetDirectPixel(i, 0));
                }
                cd.CopyRowKeyed(x, 0, n, x2, 0, key, &cd);
                EXPECT_EQ(Natives(cd), Expected(row, x, n, x2, key))
                    << "depth " << depth << ", n " << n << ", shift " << shift;
            }
}

TEST(KeyedRows, ASixteenBitKeyAboveTheWordMatchesNothing)
{
    ContextDescriptor src = MakeFilled(16, 24, 1, 0xF81F); // the key's low half
    ContextDescriptor dst = MakeFilled(16, 24, 1);
    src.CopyRowKeyed(0, 0, 24, 0, 0, 0x1F81F, &dst);
    EXPECT_EQ(Natives(dst), std::vector<uint32_t>(24, 0xF81F));
}
