// The modulated area copy: every pixel multiplied by a colour, mapped to the destination's
// depth, over random rectangles and clips; modulation -1 is the opaque copy.

#include "graphic/ColorWords.h"
#include "graphic/ContextDescriptor.h"
#include "tests/support/AreaModel.h"
#include "tests/support/GraphicModel.h"

#include <gtest/gtest.h>

using namespace KZ::Graphic;
using namespace KZ::Graphic::Test;
namespace M = KZ::Graphic::Model;

TEST(CopyAreaModulated, MultipliesEveryPixelByTheColour)
{
    for (int depth : {15, 16, 24, 32})
        for (uint32_t mod : {0x00FF8040u, 0x80FFFFFFu, 0x00000000u})
            CheckRandomAreas(
                depth, M::Mirror::None, 0xFFFFFFFFu, 40,
                [mod](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                    s.CopyAreaModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, mod, &d);
                },
                [depth, mod](uint32_t sv, uint32_t) {
                    return M::NativeOf(depth, ModulateColor(M::ColorOf(depth, sv), mod));
                });
}

TEST(CopyAreaModulated, MinusOneIsTheOpaqueCopy)
{
    for (int depth : {1, 4, 8, 15, 16, 24, 32})
        CheckRandomAreas(
            depth, M::Mirror::None, 0xFFFFFFFFu, 30,
            [](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, 0xFFFFFFFFu, &d);
            },
            [](uint32_t sv, uint32_t) { return sv; });
}

TEST(CopyAreaModulated, GoldenAndNoConversion)
{
    ContextDescriptor src, dst;
    ASSERT_TRUE(src.CreateData(1, 1, RGB888, 0));
    ASSERT_TRUE(dst.CreateData(1, 1, RGB565, 0));
    src.PutDirectPixel(0, 0, 0xFFFFFF);
    // The colour word is modulated, then mapped to 5-6-5 by the destination.
    src.CopyAreaModulated(0, 0, 1, 1, 0, 0, 0x00FF8000, &dst);
    EXPECT_EQ(dst.GetDirectPixel(0, 0), 0xFC00u); // red 0xFF >> 3, green 0x80 >> 2, blue 0
    EXPECT_EQ(src.GetFormat(), RGB888);
}
