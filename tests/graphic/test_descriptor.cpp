// ContextDescriptor: creation and attachment, the routine table by depth, colour mapping,
// views of pages and Images (origins inside, at and beyond the edges), conversions,
// Clear, ReplaceColor, GetSubImage, and every public operation at every depth.

#include "graphic/ContextDescriptor.h"
#include "graphic/GFXPage.h"
#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/graphic/MemoryPage.h"
#include "tests/support/GraphicModel.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace KZ::Graphic;
using KZ::Graphic::Test::MemoryPage;

TEST(DescriptorSetup, DefaultIsDisabledAndDrawsNothing)
{
    // A default descriptor has no data and an empty table. The drawing calls must return without
    // effect, and reads give 0.
    ContextDescriptor cd;
    EXPECT_EQ(cd.IsDisabled(), 1);
    EXPECT_EQ(cd.GetRoutines().putPixel, nullptr);
    EXPECT_EQ(cd.GetRoutines().rowCopy, nullptr);
    cd.PutPixel(0, 0, 0xFFFFFF);
    cd.HLine(0, 10, 0, 0xFFFFFF);
    cd.FillEllipse(3, 3, 2, 2, 0xFFFFFF);
    EXPECT_EQ(cd.GetPixel(0, 0), 0u);
    EXPECT_EQ(cd.GetData(), nullptr);
}

TEST(DescriptorSetup, CreateAndAttachSetDepthPitchAndClip)
{
    ContextDescriptor cd;
    // 10 pixels of RGB555 give depth 15 and a computed pitch of 20 bytes. The clip spans the whole
    // image, right = width - 1.
    ASSERT_TRUE(cd.CreateData(10, 4, RGB555, 0));
    EXPECT_EQ(cd.GetDepth(), 15);
    EXPECT_EQ(cd.GetPitch(), 20);
    EXPECT_EQ(cd.IsDisabled(), 0);
    EXPECT_EQ(cd.GetClipLeft(), 0);
    EXPECT_EQ(cd.GetClipTop(), 0);
    EXPECT_EQ(cd.GetClipRight(), 9);
    EXPECT_EQ(cd.GetClipBottom(), 3);
    EXPECT_NE(cd.GetRoutines().blendPixel, nullptr);
    // An explicit pitch of 32 replaces the computed one, while the row bytes stay 10 x 2.
    ASSERT_TRUE(cd.CreateData(10, 4, RGB555, 32));
    EXPECT_EQ(cd.GetPitch(), 32);
    EXPECT_EQ(cd.GetRowBytes(), 20);

    std::vector<uint8_t> buffer(40 * 3);
    // A pitch of 0 is computed as 9 x 4 = 36. The next attach gives 40, which the following
    // write's offset 2 * 40 + 8 * 4 depends on.
    cd.AttachData(9, 3, 0, XRGB8888, buffer.data());
    EXPECT_EQ(cd.GetPitch(), 36);
    EXPECT_EQ(cd.GetDepth(), 32);
    cd.AttachData(9, 3, 40, XRGB8888, buffer.data());
    EXPECT_EQ(cd.GetPitch(), 40);
    cd.PutPixel(8, 2, 0x123456);
    uint32_t last;
    std::memcpy(&last, &buffer[2 * 40 + 8 * 4], 4);
    EXPECT_EQ(last, 0x123456u);
}

TEST(DescriptorSetup, TableByDepth)
{
    // Which of the primitive entries each depth has (1 = present).
    struct Row
    {
        int32_t format;
        int depth;
        int put, hline, get, copy, blend, masked, fill, row, keyed;
    };
    // Columns: put, hline, get, copy, blend, masked, fill, row, keyed. Fill is present only at 15
    // and 16, and Indexed2 gets no entries at all.
    const Row rows[] = {
        {Indexed1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0},  {Indexed4, 4, 1, 1, 1, 0, 0, 0, 0, 1, 1},
        {Indexed8, 8, 1, 1, 1, 1, 0, 1, 0, 1, 1},  {RGB555, 15, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {RGB565, 16, 1, 1, 1, 1, 1, 1, 1, 1, 1},   {RGB888, 24, 1, 1, 1, 1, 1, 1, 0, 1, 1},
        {XRGB8888, 32, 1, 1, 1, 1, 1, 1, 0, 1, 1}, {Indexed2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        ContextDescriptor cd;
        cd.CreateData(8, 2, r.format, 0);
        const RoutineTable& t = cd.GetRoutines();
        EXPECT_EQ(cd.GetDepth(), r.depth);
        EXPECT_EQ(t.putPixel != nullptr, r.put == 1) << r.depth;
        EXPECT_EQ(t.hLine != nullptr, r.hline == 1) << r.depth;
        EXPECT_EQ(t.getPixelRGB != nullptr, r.get == 1) << r.depth;
        EXPECT_EQ(t.copyPixel != nullptr, r.copy == 1) << r.depth;
        EXPECT_EQ(t.blendPixel != nullptr, r.blend == 1) << r.depth;
        EXPECT_EQ(t.maskedCopyPixel != nullptr, r.masked == 1) << r.depth;
        EXPECT_EQ(t.fillAreaAlpha != nullptr, r.fill == 1) << r.depth;
        EXPECT_EQ(t.rowCopy != nullptr, r.row == 1) << r.depth;
        EXPECT_EQ(t.keyedRowCopy != nullptr, r.keyed == 1) << r.depth;
        // The run copy exists from depth 8 up, so depths 1, 2 and 4 have none.
        EXPECT_EQ(t.copyRuns != nullptr, r.depth >= 8) << r.depth;
    }
    // Depth 15 shares the memory routines of 16-bit words and has its own put, read and blend.
    ContextDescriptor a, b;
    a.CreateData(2, 2, RGB555, 0);
    b.CreateData(2, 2, RGB565, 0);
    // Shared pointers show that 15 and 16 use the same word routines, while the read and blend
    // pointers must differ.
    EXPECT_EQ(a.GetRoutines().rowCopy, b.GetRoutines().rowCopy);
    EXPECT_EQ(a.GetRoutines().hLine, b.GetRoutines().hLine);
    EXPECT_EQ(a.GetRoutines().fillAreaAlpha, b.GetRoutines().fillAreaAlpha);
    EXPECT_NE(a.GetRoutines().getPixelRGB, b.GetRoutines().getPixelRGB);
    EXPECT_NE(a.GetRoutines().blendPixel, b.GetRoutines().blendPixel);
}

TEST(DescriptorSetup, MapColorGoldens)
{
    struct Case
    {
        int32_t format;
        uint32_t colour, native;
    };
    // 0x00FF8040 at 5-5-5 is 31 << 10 | (0x80 >> 3) << 5 | 0x40 >> 3 = 0x7E08. At 5-6-5, green
    // keeps 6 bits: 0xFC08. RGB888 drops the top byte, and XRGB8888 keeps it.
    const Case cases[] = {
        {RGB555, 0x00FF8040, 0x7E08},       {RGB565, 0x00FF8040, 0xFC08},       {RGB888, 0x00FF8040, 0x00FF8040},
        {XRGB8888, 0x00FF8040, 0x00FF8040}, {XRGB8888, 0xAB123456, 0xAB123456}, {RGB888, 0xAB123456, 0x123456},
        {RGB565, 0xFFFFFFFF, 0xFFFF},       {RGB555, 0xFFFFFFFF, 0x7FFF},
    };
    for (const Case& c : cases) {
        ContextDescriptor cd;
        cd.CreateData(1, 1, c.format, 0);
        EXPECT_EQ(cd.MapColor(c.colour), c.native) << "format " << c.format << std::hex << " colour " << c.colour;
        // The model's mapping must agree with the descriptor's at each depth.
        EXPECT_EQ(Model::NativeOf(cd.GetDepth(), c.colour), c.native);
    }
    // Indexed depths take the nearest palette entry; without a palette 0.
    ContextDescriptor cd;
    cd.CreateData(4, 1, Indexed8, 0);
    Palette palette(4);
    palette.SetColor(1, 250, 0, 0);
    palette.SetColor(2, 0, 0, 250);
    palette.SetColor(3, 255, 255, 255);
    cd.SetPalette(palette);
    // Each colour goes to its nearest entry: 0xFF0000 to the 250 red, 0x0000F0 to the 250 blue,
    // white to white.
    EXPECT_EQ(cd.MapColor(0xFF0000), 1u);
    EXPECT_EQ(cd.MapColor(0x0000F0), 2u);
    EXPECT_EQ(cd.MapColor(0xFFFFFF), 3u);
    // With an empty palette, every colour maps to 0.
    cd.SetPalette(Palette(0u));
    EXPECT_EQ(cd.MapColor(0xFFFFFF), 0u);
}

TEST(DescriptorViews, PageAtItsOriginAndShiftedByIt)
{
    MemoryPage page(100, 50, 32);
    // The page's clip carries into a view made at the page's origin.
    page.SetClip(4, 3, 90, 40);
    ContextDescriptor plain(&page, nullptr);
    EXPECT_EQ(plain.GetData(), page.GetData());
    EXPECT_EQ(plain.GetWidth(), 100);
    EXPECT_EQ(plain.GetPitch(), page.GetPitch());
    EXPECT_EQ(plain.GetClipLeft(), 4);
    EXPECT_EQ(plain.GetClipTop(), 3);
    EXPECT_EQ(plain.GetClipRight(), 90);
    EXPECT_EQ(plain.GetClipBottom(), 40);

    page.SetClip(-1, -1, -1, -1);
    // Origin (10, 5) moves the data by 5 rows plus 10 x 4 bytes and shrinks the view to 90 x 45.
    // The view's clip then covers all of it.
    page.SetOrigin(10, 5);
    ContextDescriptor shifted(&page, nullptr);
    EXPECT_EQ(shifted.IsDisabled(), 0);
    EXPECT_EQ(shifted.GetWidth(), 90);
    EXPECT_EQ(shifted.GetHeight(), 45);
    EXPECT_EQ(shifted.GetData(), page.GetData() + 5 * page.GetPitch() + 10 * 4);
    EXPECT_EQ(shifted.GetClipLeft(), 0);
    EXPECT_EQ(shifted.GetClipTop(), 0);
    EXPECT_EQ(shifted.GetClipRight(), 89);
    EXPECT_EQ(shifted.GetClipBottom(), 44);
    // The view's far corner is the page's, and every pixel of the view stays on the page.
    shifted.FillRect(-5, -5, 200, 200, 0xFFFFFF);
    // The oversized fill must touch exactly the page pixels with x >= 10 and y >= 5, and nothing
    // left of or above the origin.
    std::vector<uint8_t> expected = page.Snapshot();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            Model::WritePixel(page.Row(expected, y), 32, x, x >= 10 && y >= 5 ? 0xFFFFFF : 0);
    EXPECT_EQ(page.Memory(), expected);
    // No pixel of the view holds that word, so nothing is replaced and false is returned.
    EXPECT_FALSE(shifted.ReplaceColor(0x12345678, 0));

    // 4 bits: no bytes are shifted horizontally.
    MemoryPage packed(100, 50, 4);
    // At 4 bits the x origin is not applied to the data pointer, but width and clip still shrink
    // by 3.
    packed.SetOrigin(3, 0);
    ContextDescriptor packedView(&packed, nullptr);
    EXPECT_EQ(packedView.GetData(), packed.GetData());
    EXPECT_EQ(packedView.GetWidth(), 97);
    EXPECT_EQ(packedView.GetClipRight(), 96);
}

TEST(DescriptorViews, OriginsAtOrBeyondThePageGiveEmptyDisabledViews)
{
    // Origins on or past the far edges, and negative ones. AttachPage returns true only when both
    // coordinates are non-negative, yet every case leaves a disabled empty view.
    const int origins[][2] = {{100, 0}, {0, 50}, {250, 400}, {-1, 0}, {0, -7}, {-30, -30}};
    for (const auto& o : origins) {
        MemoryPage page(100, 50, 16);
        page.SetOrigin(o[0], o[1]);
        const auto before = page.Snapshot();
        ContextDescriptor view;
        const bool attached = view.AttachPage(&page, nullptr);
        EXPECT_EQ(attached, o[0] >= 0 && o[1] >= 0) << o[0] << "," << o[1];
        EXPECT_EQ(view.IsDisabled(), 1) << o[0] << "," << o[1];
        EXPECT_EQ(view.GetWidth(), 0);
        EXPECT_EQ(view.GetHeight(), 0);
        // None of these drawing calls may change page memory.
        view.FillRect(0, 0, 100, 50, 0xFFFFFF);
        view.PutPixelAlpha(0, 0, 0xFFFFFF, 128);
        EXPECT_FALSE(view.ReplaceColor(0xFF000000, 0xFFFFFF));
        EXPECT_EQ(page.Memory(), before) << o[0] << "," << o[1];
        // A sub-image may or may not be returned. If one is, its first byte must be 0.
        std::unique_ptr<Image> sub(view.GetSubImage(0, 0, 4, 4));
        if (sub) {
            EXPECT_EQ(sub->GetData()[0], 0);
        }
    }
    ContextDescriptor none;
    // Null pages and Images are refused and leave the descriptor disabled.
    EXPECT_FALSE(none.AttachPage(nullptr, nullptr));
    EXPECT_FALSE(none.AttachImage(nullptr, nullptr));
    EXPECT_EQ(none.IsDisabled(), 1); // unchanged
}

TEST(DescriptorViews, ReleasedPageHasNoDataAndDrawsNothing)
{
    MemoryPage page(8, 8, 32);
    // After ReleaseGdi the page has no data. Every call below must return without writing, and the
    // reads give 0 or null.
    page.ReleaseGdi();
    ContextDescriptor view(&page, nullptr);
    EXPECT_EQ(view.GetData(), nullptr);
    view.PutPixel(0, 0, 1);
    view.PutPixelNoClip(0, 0, 1);
    view.PutDirectPixel(0, 0, 1);
    view.HLine(0, 7, 0, 1);
    view.FillAreaAlpha(0, 0, 8, 8, 1, 100);
    view.CopyRow(0, 0, 8, 0, 0, nullptr);
    EXPECT_EQ(view.GetDirectPixel(0, 0), 0u);
    EXPECT_EQ(view.GetSubImage(0, 0, 2, 2), nullptr);
}

TEST(DescriptorViews, ImagesAndImageRectangles)
{
    // A 16-bit Image is viewed as RGB565. Each pixel holds y * 16 + x, so its coordinates can be
    // read back from its value.
    Image image(8, 6, 16, 0, 0);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            image.SetPixel(x, y, y * 16 + x);
    ContextDescriptor whole(&image, nullptr);
    EXPECT_EQ(whole.GetDepth(), 16);
    EXPECT_EQ(whole.GetFormat(), RGB565);
    EXPECT_EQ(whole.GetData(), image.GetData());
    EXPECT_EQ(whole.HasColorKey(), 0);
    EXPECT_EQ(whole.GetDirectPixel(5, 4), 4u * 16 + 5);

    // The view (2, 3, 4, 2) keeps the Image's pitch of 8 x 2 = 16 bytes, and its (0, 0) is Image
    // pixel (2, 3).
    ContextDescriptor part(&image, 2, 3, 4, 2, nullptr);
    EXPECT_EQ(part.GetWidth(), 4);
    EXPECT_EQ(part.GetHeight(), 2);
    EXPECT_EQ(part.GetPitch(), 16);
    EXPECT_EQ(part.GetDirectPixel(0, 0), 3u * 16 + 2);
    EXPECT_EQ(part.GetClipRight(), 3);
    EXPECT_EQ(part.GetClipBottom(), 1);

    // A rectangle reaching past the Image is cut to it.
    ContextDescriptor over(&image, 6, 4, 10, 10, nullptr);
    // The rectangle at (6, 4) is cut to 8 - 6 by 6 - 4.
    EXPECT_EQ(over.GetWidth(), 2);
    EXPECT_EQ(over.GetHeight(), 2);
    // x = 9 is past the 8-pixel width, so the view is empty and disabled.
    ContextDescriptor outside(&image, 9, 0, 2, 2, nullptr);
    EXPECT_EQ(outside.GetWidth(), 0);
    EXPECT_EQ(outside.IsDisabled(), 1);

    // 4 bits: x is not applied, the view starts at the first pixel of row y.
    Image packed(8, 4, 4, 0, 0);
    // x = 3 is ignored at 4 bits, and the data starts at row 2.
    ContextDescriptor packedPart(&packed, 3, 2, 2, 2, nullptr);
    EXPECT_EQ(packedPart.GetData(), packed.GetData() + 2 * packed.GetPitch());

    // A run list makes the Image's key the view's key.
    Image keyed(4, 2, 16, 0, 0);
    keyed.SetColorKey(0xFF0000);
    keyed.SetPixel(1, 1, 0xF800);
    // Compress(true) must build a run list. The view then takes the Image's key in RGB form.
    ASSERT_GT(keyed.Compress(true), 0u);
    ContextDescriptor keyedView(&keyed, nullptr);
    EXPECT_EQ(keyedView.HasColorKey(), 1);
    EXPECT_EQ(keyedView.GetColorKey(), keyed.GetColorKeyRGB(nullptr));
}

TEST(DescriptorCopies, DeepCopiesAssignmentAndClear)
{
    ContextDescriptor src;
    src.CreateData(5, 3, RGB888, 0);
    src.SetColorKey(0x123456);
    src.SetHasColorKey(1);
    src.PutPixel(4, 2, 0xABCDEF);
    // The copy has its own pixel memory, but the colour key flag is not carried over.
    ContextDescriptor copy(src);
    EXPECT_NE(copy.GetData(), src.GetData());
    EXPECT_EQ(copy.GetPixel(4, 2), 0xABCDEFu);
    EXPECT_EQ(copy.HasColorKey(), 0);
    EXPECT_EQ(copy.GetDepth(), 24);

    // Built from the ImageData part alone, the descriptor has pixels and is enabled.
    ContextDescriptor fromData(static_cast<const ImageData&>(src));
    EXPECT_EQ(fromData.GetPixel(4, 2), 0xABCDEFu);
    EXPECT_EQ(fromData.IsDisabled(), 0);

    ContextDescriptor assigned;
    assigned = src;
    EXPECT_EQ(assigned.GetPixel(4, 2), 0xABCDEFu);
    // Assignment also rebuilds the routine table for the copied depth.
    EXPECT_NE(assigned.GetRoutines().blendPixel, nullptr);

    // Clear empties everything, so the descriptor is disabled with no routines.
    assigned.Clear();
    EXPECT_EQ(assigned.GetData(), nullptr);
    EXPECT_EQ(assigned.GetWidth(), 0);
    EXPECT_EQ(assigned.GetDepth(), 0);
    EXPECT_EQ(assigned.GetFormat(), 0);
    EXPECT_EQ(assigned.HasColorKey(), 0);
    EXPECT_EQ(assigned.IsDisabled(), 1); // no pixel to draw on
    EXPECT_EQ(assigned.GetRoutines().putPixel, nullptr);
}

TEST(DescriptorConversions, ConvertToAndSelf)
{
    ContextDescriptor src;
    src.CreateData(4, 2, XRGB8888, 0);
    src.PutPixel(1, 1, 0xFF0000);
    // ConvertTo returns a new descriptor the caller owns, with its table set for the new depth.
    // Red becomes 0xF800.
    std::unique_ptr<ContextDescriptor> deep(src.ConvertTo(RGB565, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetDepth(), 16);
    EXPECT_EQ(deep->GetDirectPixel(1, 1), 0xF800u);
    EXPECT_NE(deep->GetRoutines().blendPixel, nullptr);

    std::unique_ptr<ContextDescriptor> shallow(src.ConvertToDepth(15, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(shallow->GetDirectPixel(1, 1), 0x7C00u);

    // In place to 24 bits: the pitch becomes 4 x 3 = 12, and the colour reads back unchanged.
    ASSERT_TRUE(src.ConvertSelfToDepth(24, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(src.GetDepth(), 24);
    EXPECT_EQ(src.GetPitch(), 12);
    EXPECT_EQ(src.GetPixel(1, 1), 0xFF0000u);

    LogCapture log;
    ContextDescriptor odd;
    odd.CreateData(2, 2, ARGB4444, 0);
    // ARGB4444 has no conversion to RGB565 here. Both calls fail, and the source keeps its format.
    EXPECT_EQ(odd.ConvertTo(RGB565, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_TRUE(log.Contains("ContextDescriptor::ConvertTo: ConvertInto failed"));
    EXPECT_FALSE(odd.ConvertSelfTo(RGB565, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(odd.GetFormat(), ARGB4444);
}

// A descriptor's copy is checked before it is made (a row of 2^31 pixels would end the
// process in the allocation), and an Indexed8 copy can look up every index.
TEST(DescriptorConversions, ConvertToChecksFirstAndGivesIndexedCopiesAFullPalette)
{
    LogCapture log;
    ContextDescriptor src;
    src.CreateData(6, 3, XRGB8888, 0);
    // A rectangle INT32_MAX wide is refused before any allocation. Both the rectangle and the
    // source size are logged.
    EXPECT_EQ(src.ConvertTo(ARGB8888, 0, 0, 0, 0, 0, INT32_MAX, 1), nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ImageData::ConvertInto rectangle (0,0,2147483647,1) outside "
                                                     "source 6x3",
                                                     "ContextDescriptor::ConvertTo: ConvertInto failed"}));

    ContextDescriptor indexed;
    indexed.CreateData(4, 2, Indexed4, 0);
    Palette colours(16u);
    colours.SetColor(15, 0x12, 0x34, 0x56);
    indexed.SetPalette(colours);
    indexed.PutDirectPixel(3, 1, 15);
    // The 4-bit source has 16 entries, but the 8-bit copy must carry 256. Index 15 reads back with
    // alpha 0xFF, and entry 200 reads 0.
    std::unique_ptr<ContextDescriptor> wide(indexed.ConvertTo(Indexed8, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->GetPalette().GetCount(), 256u);
    EXPECT_EQ(wide->GetPixelARGB(3, 1), 0xFF123456u);
    EXPECT_EQ(wide->GetPalette().Red(200), 0);
}

TEST(DescriptorWholeImage, ReplaceColorComparesFullWords)
{
    struct Pixel
    {
        int32_t x, y;
        uint32_t native;
    };
    struct Entry
    {
        uint32_t index;
        uint8_t r, g, b;
    };
    struct Case
    {
        const char* name;
        int32_t format, width, height;
        std::vector<Entry> palette; // 16 entries when any are given
        std::vector<Pixel> before;
        uint32_t from, to;
        bool replaced;
        std::vector<Pixel> after; // the other pixels are 0
    };
    // In the Indexed4 case, 0xFF0A141E is entry 3's colour (10, 20, 30) and 0xC86432 is entry 9's
    // (200, 100, 50), so pixel 3 becomes index 9.
    const Case cases[] = {
        // XRGB8888 reads its top byte as 0xFF, so both words match.
        {"XRGB8888 reads 0xFF on top",
         XRGB8888,
         3,
         2,
         {},
         {{0, 0, 0x00112233}, {2, 1, 0xFF112233}},
         0xFF112233,
         0x00445566,
         true,
         {{0, 0, 0x00445566}, {2, 1, 0x00445566}}},
        {"XRGB8888 alpha 0xFF is read, not 0",
         XRGB8888,
         3,
         2,
         {},
         {{0, 0, 0x00445566}, {2, 1, 0x00445566}},
         0x00445566,
         0,
         false,
         {{0, 0, 0x00445566}, {2, 1, 0x00445566}}},
        {"ARGB8888 compares the alpha",
         ARGB8888,
         2,
         1,
         {},
         {{0, 0, 0x80112233}, {1, 0, 0xFF112233}},
         0x80112233,
         0x00FFFFFF,
         true,
         {{0, 0, 0x00FFFFFF}, {1, 0, 0xFF112233}}},
        {"RGB888", RGB888, 2, 1, {}, {{1, 0, 0x102030}}, 0xFF102030, 0x405060, true, {{1, 0, 0x405060}}},
        // Below 8 bits the pixels are read through the palette.
        {"Indexed4 through the palette",
         Indexed4,
         8,
         1,
         {{3, 10, 20, 30}, {9, 200, 100, 50}},
         {{5, 0, 3}},
         0xFF0A141E,
         0xC86432,
         true,
         {{5, 0, 9}}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags every failure in the loop with the case name.
        SCOPED_TRACE(c.name);
        ContextDescriptor cd;
        cd.CreateData(c.width, c.height, c.format, 0);
        if (!c.palette.empty()) {
            Palette palette(16);
            for (const Entry& e : c.palette)
                palette.SetColor(e.index, e.r, e.g, e.b);
            cd.SetPalette(palette);
        }
        for (const Pixel& p : c.before)
            cd.PutDirectPixel(p.x, p.y, p.native);
        // The second case fails because its pixels read as 0xFF445566, not 0x00445566.
        EXPECT_EQ(cd.ReplaceColor(c.from, c.to), c.replaced);
        // Every pixel not listed in after is expected to be 0.
        std::vector<uint32_t> want(static_cast<size_t>(c.width * c.height), 0);
        for (const Pixel& p : c.after)
            want[static_cast<size_t>(p.y * c.width + p.x)] = p.native;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                EXPECT_EQ(cd.GetDirectPixel(x, y), want[static_cast<size_t>(y * c.width + x)]) << x << "," << y;
    }
}

TEST(DescriptorWholeImage, GetSubImageCopiesTheInsidePart)
{
    ContextDescriptor cd;
    cd.CreateData(6, 4, RGB565, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            cd.PutDirectPixel(x, y, 0x100 + y * 16 + x);
    struct Case
    {
        int x, y, w, h;
    };
    // Requests partly or wholly outside the 6 x 4 source. The result keeps the requested size,
    // with outside pixels 0.
    const Case cases[] = {{1, 1, 3, 2}, {-2, -1, 4, 3}, {4, 2, 5, 5}, {-3, -3, 12, 10}, {6, 0, 2, 2}, {0, -5, 2, 3}};
    for (const Case& c : cases) {
        std::unique_ptr<Image> sub(cd.GetSubImage(c.x, c.y, c.w, c.h));
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->GetWidth(), c.w);
        ASSERT_EQ(sub->GetHeight(), c.h);
        for (int j = 0; j < c.h; ++j) {
            for (int i = 0; i < c.w; ++i) {
                const int x = c.x + i, y = c.y + j;
                const uint32_t expected = x >= 0 && x < 6 && y >= 0 && y < 4 ? 0x100 + y * 16 + x : 0;
                ASSERT_EQ(sub->GetPixel(i, j), expected) << c.x << "," << c.y << " at " << i << "," << j;
            }
        }
    }
    LogCapture log;
    // Zero or negative sizes, a width of 65536 and a height of 70000 all give null, with at least
    // one logged line.
    for (const Case& c : {Case{0, 0, 0, 2}, Case{0, 0, 2, -1}, Case{0, 0, 65536, 1}, Case{0, 0, 1, 70000}})
        EXPECT_EQ(cd.GetSubImage(c.x, c.y, c.w, c.h), nullptr) << c.w << " x " << c.h;
    EXPECT_FALSE(log.Lines().empty());

    // Below 8 bits nothing is copied.
    ContextDescriptor packed;
    packed.CreateData(8, 2, Indexed4, 0);
    packed.HLine(0, 7, 0, 0);
    packed.PutDirectPixel(0, 0, 7);
    // At 4 bits the sub-image is made but not filled, so its first byte stays 0 despite the 7
    // written.
    std::unique_ptr<Image> packedSub(packed.GetSubImage(0, 0, 8, 2));
    ASSERT_NE(packedSub, nullptr);
    EXPECT_EQ(packedSub->GetData()[0], 0);
}

namespace {

using Operation = std::function<void(ContextDescriptor&, ContextDescriptor&)>;

struct NamedOperation
{
    const char* name;
    Operation run;
    int minDepth; // draws at this depth and above (the table's entries)
    // Set for FillAreaAlpha, whose table entry exists only at 15 and 16. With minDepth 15, only
    // those two depths draw.
    bool only15And16;
    bool unclipped = false; // works on the memory whatever the view's state
};

} // namespace

TEST(DescriptorOperations, EveryDepthDrawsOrDoesNothingAsItsTableSays)
{
    // The mask byte passed to MaskedCopyPixel.
    uint8_t mask = 1;
    const NamedOperation operations[] = {
        {"PutPixel", [](ContextDescriptor& d, ContextDescriptor&) { d.PutPixel(2, 2, 0xFFFFFF); }, 1, false},
        {"PutPixelNoClip", [](ContextDescriptor& d, ContextDescriptor&) { d.PutPixelNoClip(2, 2, 0xFFFFFF); }, 1, false,
         true},
        {"PutDirectPixel", [](ContextDescriptor& d, ContextDescriptor&) { d.PutDirectPixel(2, 2, 1); }, 1, false, true},
        {"HLine", [](ContextDescriptor& d, ContextDescriptor&) { d.HLine(0, 15, 3, 0xFFFFFF); }, 1, false},
        {"Line", [](ContextDescriptor& d, ContextDescriptor&) { d.Line(0, 0, 15, 7, 0xFFFFFF); }, 1, false},
        {"LineAA", [](ContextDescriptor& d, ContextDescriptor&) { d.LineAA(0, 0, 15, 5, 0xFFFFFF); }, 1, false},
        {"FillRect", [](ContextDescriptor& d, ContextDescriptor&) { d.FillRect(1, 1, 5, 3, 0xFFFFFF); }, 1, false},
        {"Rect", [](ContextDescriptor& d, ContextDescriptor&) { d.Rect(1, 1, 5, 3, 0xFFFFFF); }, 1, false},
        {"Ellipse", [](ContextDescriptor& d, ContextDescriptor&) { d.Ellipse(7, 4, 5, 3, 0xFFFFFF); }, 1, false},
        {"FillEllipse", [](ContextDescriptor& d, ContextDescriptor&) { d.FillEllipse(7, 4, 5, 3, 0xFFFFFF); }, 1,
         false},
        {"Circle", [](ContextDescriptor& d, ContextDescriptor&) { d.Circle(7, 4, 3, 0xFFFFFF); }, 1, false},
        {"FillCircle", [](ContextDescriptor& d, ContextDescriptor&) { d.FillCircle(7, 4, 3, 0xFFFFFF); }, 1, false},
        {"PutPixelAlpha", [](ContextDescriptor& d, ContextDescriptor&) { d.PutPixelAlpha(2, 2, 0xFFFFFF, 200); }, 1,
         false},
        {"ReplaceColor", [](ContextDescriptor& d, ContextDescriptor&) { d.ReplaceColor(0xFF000000, 0xFFFFFF); }, 1,
         false},
        {"FillAreaAlpha", [](ContextDescriptor& d, ContextDescriptor&) { d.FillAreaAlpha(1, 1, 4, 4, 0xFFFFFF, 200); },
         15, true},
        {"CopyRow", [](ContextDescriptor& d, ContextDescriptor& s) { s.CopyRow(0, 0, 16, 0, 0, &d); }, 1, false},
        {"CopyRowKeyed", [](ContextDescriptor& d, ContextDescriptor& s) { s.CopyRowKeyed(0, 0, 16, 0, 0, 0, &d); }, 4,
         false, true},
        {"CopyPixel", [](ContextDescriptor& d, ContextDescriptor& s) { d.CopyPixel(d.GetData(), s.GetData()); }, 8,
         false, true},
        {"MaskedCopyPixel",
         [&mask](ContextDescriptor& d, ContextDescriptor& s) { d.MaskedCopyPixel(d.GetData(), s.GetData(), &mask); }, 8,
         false, true},
        {"BlendPixel", [](ContextDescriptor& d, ContextDescriptor& s) { d.BlendPixel(d.GetData(), s.GetData(), 255); },
         15, false, true},
    };
    // Entry 1 is white, so white maps to index 1 at indexed depths and the drawing shows.
    Palette palette(16);
    palette.SetColor(1, 255, 255, 255);
    // Depth 2 is included last. Its table is empty, so no operation may change its memory.
    for (int depth : {1, 4, 8, 15, 16, 24, 32, 2}) {
        for (const NamedOperation& op : operations) {
            ContextDescriptor dst, src;
            dst.CreateData(16, 8, PixelFormatFromDepth(depth), 0);
            src.CreateData(16, 8, PixelFormatFromDepth(depth), 0);
            if (depth <= 8) {
                dst.SetPalette(palette);
                src.SetPalette(palette);
            }
            // A source row of "white" for the copies.
            const int64_t bytes = src.GetDataSize();
            if (bytes > 0)
                std::memset(src.GetData(), 0xFF, static_cast<size_t>(bytes));
            const std::vector<uint8_t> before(dst.GetData(), dst.GetData() + dst.GetDataSize());
            op.run(dst, src);
            const std::vector<uint8_t> after(dst.GetData(), dst.GetData() + dst.GetDataSize());
            // For example, FillAreaAlpha at 24 bits passes minDepth 15 but is only15And16, so no
            // change is expected.
            const bool expectDraw = depth >= op.minDepth && depth != 2 && (!op.only15And16 || depth <= 16);
            EXPECT_EQ(after != before, expectDraw) << op.name << " at depth " << depth;

            // Disabled views draw nothing through the clipped operations.
            if (op.unclipped)
                continue;
            // Depth 2 gets an 8-bit page. Origin 16 equals the page width, so the view is disabled
            // and the page must stay unchanged.
            MemoryPage page(16, 8, depth == 2 ? 8 : depth);
            page.SetOrigin(16, 0);
            // Indexed depths get the palette so colours map as they do in the first half.
            ContextDescriptor off(&page, depth <= 8 ? &palette : nullptr);
            const auto pageBefore = page.Snapshot();
            op.run(off, src);
            EXPECT_EQ(page.Memory(), pageBefore) << op.name << " on a disabled view, depth " << depth;
        }
    }
}
