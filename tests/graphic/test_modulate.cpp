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
    for (int depth : kDirectDepths)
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
    for (int depth : kAllDepths)
        CheckRandomAreas(
            depth, M::Mirror::None, 0xFFFFFFFFu, 30,
            [](ContextDescriptor& s, ContextDescriptor& d, const AreaRequest& r) {
                s.CopyAreaModulated(r.x, r.y, r.w, r.h, r.dx, r.dy, 0xFFFFFFFFu, &d);
            },
            [](uint32_t sv, uint32_t) { return sv; });
}

TEST(CopyAreaModulated, GoldenAndNoConversion)
{
    Strip src(RGB888, {0xFFFFFF});
    Strip dst(RGB565, {0});
    // The colour word is modulated, then mapped to 5-6-5 by the destination.
    src.cd.CopyAreaModulated(0, 0, 1, 1, 0, 0, 0x00FF8000, &dst.cd);
    EXPECT_EQ(dst.At(0), 0xFC00u); // red 0xFF >> 3, green 0x80 >> 2, blue 0
    EXPECT_EQ(src.cd.GetFormat(), RGB888);
}
