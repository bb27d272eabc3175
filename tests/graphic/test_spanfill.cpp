/*
 * Checks the 16-, 24- and 32-bit span fills: for every byte count 0 to 60 at four alignments, each
 * must write count / pixel-size whole pixels of the value's low bytes, low byte first, and leave
 * every other byte of the sentinel-filled buffer as it was.
 */
#include "graphic/SpanFill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace KZ::Graphic;

namespace {

constexpr uint8_t kSentinel = 0xEE;

struct FillCase
{
    const char* name;
    void (*fill)(void*, size_t, uint32_t);
    std::vector<uint8_t> pixel; // the bytes of one pixel of the value below, in memory order
};

// Every byte count 0..60 at every alignment: whole pixels of the value, then nothing.
TEST(SpanFillTest, WritesWholePixelsOfTheValueAndNothingPastTheSpan)
{
    const uint32_t value = 0xA1B2C3D4;
    const FillCase cases[] = {
        {"16", FillPixels16, {0xD4, 0xC3}},
        {"24", FillPixels24, {0xD4, 0xC3, 0xB2}},
        {"32", FillPixels32, {0xD4, 0xC3, 0xB2, 0xA1}},
    };
    for (const FillCase& c : cases) {
        for (size_t offset = 0; offset < 4; ++offset) {
            for (size_t count = 0; count <= 60; ++count) {
                std::vector<uint8_t> buffer(80, kSentinel);
                c.fill(buffer.data() + 8 + offset, count, value);
                // The count is in bytes, not pixels: at 24 bits a count of 7 writes two pixels, 6
                // bytes, and the seventh byte must keep the sentinel.
                size_t written = count / c.pixel.size() * c.pixel.size();
                for (size_t i = 0; i < buffer.size(); ++i) {
                    bool inside = i >= 8 + offset && i < 8 + offset + written;
                    uint8_t want = inside ? c.pixel[(i - 8 - offset) % c.pixel.size()] : kSentinel;
                    ASSERT_EQ(buffer[i], want) << c.name << " offset " << offset << " count " << count << " byte " << i;
                }
            }
        }
    }
}

} // namespace
