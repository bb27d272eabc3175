// The mirrored and flipped copies: goldens per depth, and random rectangles and clips
// against the model, which mirrors the requested rectangle and then clips.

#include "graphic/ContextDescriptor.h"
#include "tests/support/AreaModel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KZ::Graphic;
using namespace KZ::Graphic::Test;
namespace M = KZ::Graphic::Model;

// Each value is masked to the depth's native bits before use, so it reads back unchanged from a
// pixel. The expectation is the row in reverse order.
TEST(CopyAreaMirrored, ReversesEachRowAtEveryDepth)
{
    for (int depth : kByteDepths) {
        const uint32_t mask = NativeMask(depth);
        const uint32_t a = 0x11223344 & mask, b = 0x55667788 & mask, c = 0x99AABBCC & mask, d = 0xDDEEFF01 & mask;
        ContextDescriptor src = FromValues(depth, 4, {a, b, c, d});
        ContextDescriptor dst = FromValues(depth, 4, {0, 0, 0, 0});
        src.CopyAreaMirrored(0, 0, 4, 1, 0, 0, &dst);
        EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{d, c, b, a})) << depth;
        // The rectangle x = 1, w = 2 onto (0, 0) of another descriptor gives C B.
        ContextDescriptor part = FromValues(depth, 4, {0, 0, 0, 0});
        src.CopyAreaMirrored(1, 0, 2, 1, 0, 0, &part);
        EXPECT_EQ(Natives(part), (std::vector<uint32_t>{c, b, 0, 0})) << depth;
    }
}

TEST(CopyAreaFlipped, ReversesTheRowsAtEveryDepth)
{
    for (int depth : kByteDepths) {
        const uint32_t mask = NativeMask(depth);
        // Two columns by three rows: flipping swaps row 0 (v[0], v[1]) with row 2 (v[4], v[5]) and
        // leaves the middle row where it is.
        const std::vector<uint32_t> v{1, 2, 3 & mask, 0x40506070 & mask, 0x8090A0B0 & mask, 6};
        ContextDescriptor src = FromValues(depth, 2, v);
        ContextDescriptor dst = FromValues(depth, 2, {0, 0, 0, 0, 0, 0});
        src.CopyAreaFlipped(0, 0, 2, 3, 0, 0, &dst);
        EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{v[4], v[5], v[2], v[3], v[0], v[1]})) << depth;
    }
}

TEST(CopyAreaMirrored, SmallDepthsCopyNothing)
{
    // At 1 and 4 bits neither mirroring nor flipping may write anything, so the destination stays
    // all zero although the source holds ones.
    for (int depth : {1, 4}) {
        ContextDescriptor src = FromValues(depth, 4, {1, 1, 0, 1, 1, 0, 1, 1});
        ContextDescriptor dst = FromValues(depth, 4, {0, 0, 0, 0, 0, 0, 0, 0});
        src.CopyAreaMirrored(0, 0, 4, 2, 0, 0, &dst);
        src.CopyAreaFlipped(0, 0, 4, 2, 0, 0, &dst);
        EXPECT_EQ(Natives(dst), std::vector<uint32_t>(8, 0)) << depth;
    }
}

TEST(CopyAreaMirrored, RandomRectanglesMirrorTheRequestThenClip)
{
    for (int depth : kByteDepths) {
        // Each kind is checked against the model over 120 random requests per depth.
        CheckRandomCopies(depth, M::Mirror::Columns, 120, &ContextDescriptor::CopyAreaMirrored);
        CheckRandomCopies(depth, M::Mirror::Rows, 120, &ContextDescriptor::CopyAreaFlipped);
    }
}

TEST(CopyAreaMirrored, ConvertsTheSourceSilently)
{
    // Red and blue at 32 bits must land swapped on the 16-bit destination as 5-6-5 words: blue as
    // 0x001F and red as 0xF800.
    ContextDescriptor src = FromValues(32, 2, {0x00FF0000, 0x000000FF});
    ContextDescriptor dst = FromValues(16, 2, {0, 0});
    src.CopyAreaMirrored(0, 0, 2, 1, 0, 0, &dst);
    EXPECT_EQ(Natives(dst), (std::vector<uint32_t>{0x001F, 0xF800}));
    // The source itself is left at 16 bits after the copy.
    EXPECT_EQ(src.GetDepth(), 16);
}
