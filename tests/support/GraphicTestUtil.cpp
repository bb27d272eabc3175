/*
 * Raw byte helpers: StorePixel writes one pixel through the image's pitch, and HexBytes and
 * HexText convert between bytes and hex digits.
 */
#include "tests/support/GraphicTestUtil.h"

#include <cctype>

void StorePixel(KZ::Graphic::ImageData& image, int32_t x, int32_t y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight() || image.GetData() == nullptr)
        return;
    const int32_t bytes = KZ::Graphic::PixelFormatBytesPerPixel(image.GetFormat());
    // 64-bit offsets keep y × pitch from overflowing 32 bits on large images.
    uint8_t* p = image.GetData() + int64_t(y) * image.GetPitch() + int64_t(x) * bytes;
    for (int32_t i = 0; i < bytes; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> HexBytes(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    // Non-hex characters were dropped above, and an odd last digit is ignored: "ABC" gives the
    // single byte 0xAB.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string HexText(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

std::string HexText(const std::vector<uint8_t>& bytes)
{
    return HexText(bytes.data(), bytes.size());
}
