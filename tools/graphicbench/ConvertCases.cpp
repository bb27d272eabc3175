// The main format conversions: XRGB8888 to RGB565, RGB888 to XRGB8888, RGB555 to RGB565.

#include "tools/graphicbench/GraphicBench.h"
#include "tools/graphicbench/Pixels.h"

#include <cstdlib>
#include <string>

namespace GraphicBench {

namespace {

using namespace KZ::Graphic;

// Keeps the top 5 bits of red, 6 of green and 5 of blue, truncating: 0x00FF8040 gives 31, 32 and
// 8, packed as 0xFC08.
uint32_t X32To565(uint32_t c)
{
    return (c >> 19 & 0x1F) << 11 | (c >> 10 & 0x3F) << 5 | (c >> 3 & 0x1F);
}

uint32_t R555To565(uint32_t p)
{
    // Green goes from 0..31 to 0..63 rounded to nearest: 16 gives (1008 + 15) / 31 = 33, and 31
    // gives 63. Red moves up one bit, blue stays in place, and bit 15 is dropped.
    const uint32_t green = ((p >> 5 & 0x1F) * 63 + 15) / 31; // 5 bits widened with rounding
    return (p & 0x7C00) << 1 | green << 5 | (p & 0x1F);
}

// Any From other than XRGB8888 and RGB888 takes the RGB555 branch, and dst must be at least as
// large as src.
template <int32_t From>
void ConvertLoop(const ContextDescriptor& src, ContextDescriptor& dst)
{
    for (int32_t y = 0; y < src.GetHeight(); ++y) {
        const uint8_t* in = src.RowAt(y);
        uint8_t* out = dst.RowAt(y);
        for (int32_t x = 0; x < src.GetWidth(); ++x) {
            if constexpr (From == XRGB8888)
                Put<uint16_t>(out + 2 * x, static_cast<uint16_t>(X32To565(Get<uint32_t>(in + 4 * x))));
            else if constexpr (From == RGB888) {
                const uint8_t* p = in + 3 * x;
                // Byte 0 lands in the low byte and byte 2 in bits 16-23, and the top byte is set
                // to 0xFF.
                Put<uint32_t>(out + 4 * x, 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0]);
            } else
                Put<uint16_t>(out + 2 * x, static_cast<uint16_t>(R555To565(Get<uint16_t>(in + 2 * x))));
        }
    }
}

struct Conversion
{
    int32_t from, to;
    void (*reference)(const ContextDescriptor& src, ContextDescriptor& dst);
};

const Conversion kConversions[] = {
    {XRGB8888, RGB565, ConvertLoop<XRGB8888>},
    {RGB888, XRGB8888, ConvertLoop<RGB888>},
    {RGB555, RGB565, ConvertLoop<RGB555>},
};

void AddCases(std::vector<Case>& cases)
{
    for (const Conversion& c : kConversions)
        for (const Area& a : kAreas) {
            ContextDescriptor& src = SourceOfFormat(c.from, a.w, a.h);
            const std::string name = "convert" + std::to_string(c.from) + ">" + std::to_string(c.to) + "/" + a.name;
            cases.push_back({name, 0, "reference", int64_t{a.w} * a.h, &Target(c.to, a.w, a.h), true,
                             [&src, a](ContextDescriptor& d) {
                                 // A failed conversion aborts the run rather than being timed as
                                 // work done.
                                 if (!src.ConvertInto(&d, 0, 0, 0, 0, a.w, a.h))
                                     std::abort();
                             },
                             [&src, c](ContextDescriptor& d) { c.reference(src, d); }});
        }
}

const CaseFile registered(AddCases);

} // namespace

} // namespace GraphicBench
