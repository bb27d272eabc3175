#pragma once
// Small helpers for the graphics suites: raw pixel stores and hex views of pixel memory.

#include "graphic/ImageData.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the raw value of pixel (x, y) of a format of 8 bits or more, little-endian
// (24 bits as the bytes blue, green, red of value). Outside the image nothing happens.
void StorePixel(KZ::Graphic::ImageData& image, int32_t x, int32_t y, uint32_t value);

// "08 0A cd" or "080ACD" to bytes.
std::vector<uint8_t> HexBytes(const std::string& hex);
// Upper-case hex digits without separators.
std::string HexText(const std::vector<uint8_t>& bytes);
std::string HexText(const uint8_t* bytes, size_t count);
