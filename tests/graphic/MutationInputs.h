#pragma once
// What the image mutation suites share: the seeds the library saves itself and the reader
// record (the input files are in MutationFiles.h).

#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/graphic/MutationFiles.h"
#include "tests/support/ImageExercise.h"
#include "tests/support/MutationRunner.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace MutationInputs {

using KZ::Graphic::Image;
using KZ::Graphic::Palette;

// Each reader's bound: its systematic cases and then random ones up to this time.
constexpr double kSeconds = 9.0;
constexpr size_t kMaxRandom = 3000;
constexpr size_t kOwnHeader = 14;

// Pixels that differ from byte to byte, a key that some of them hold and its run list.
inline Image PatternImage(uint8_t depth, uint16_t width, uint16_t height)
{
    Image pixels(width, height, depth, 0, 0);
    for (uint32_t i = 0; i < pixels.GetDataSize(); ++i)
        pixels.GetData()[i] = uint8_t(i * 37 + depth * 11);
    if (depth < 8)
        return pixels;
    const uint32_t key = pixels.GetPixel(0, 0);
    for (uint32_t x = 0; x < width; x += 3)
        pixels.SetPixel(x, 1, key);
    Image image(width, height, depth, 0, key);
    std::memcpy(image.GetData(), pixels.GetData(), pixels.GetDataSize());
    image.Compress(true);
    return image;
}

inline std::string SavedBytes(const Image& image, bool withList, const Palette* palette)
{
    std::string bytes;
    const std::string& path = TheScratch().saved;
    EXPECT_TRUE(image.Save(path.c_str(), withList, palette) && ReadBytes(path, bytes)) << path;
    return bytes;
}

inline Palette PatternPalette()
{
    Palette palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.SetColor(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    return palette;
}

// Files of every type the library saves, at every depth an image holds.
inline std::vector<MutationSeed> OwnSeeds()
{
    struct Kind
    {
        int type;
        uint8_t depth;
        bool systematic; // every type once; the other depths get random cases only
    };
    const Kind kinds[] = {{1, 1, false},  {1, 2, false},  {1, 4, false},  {1, 8, true},  {5, 8, false},
                          {6, 8, true},   {7, 8, false},  {1, 15, false}, {7, 15, true}, {5, 16, true},
                          {1, 24, false}, {5, 24, false}, {1, 32, false}, {7, 32, false}};
    const Palette palette = PatternPalette();
    std::vector<MutationSeed> seeds;
    for (const Kind& k : kinds) {
        const Image image = PatternImage(k.depth, 7, 5);
        const bool list = k.type == 5 || k.type == 7;
        MutationSeed seed{"type" + std::to_string(k.type) + "-" + std::to_string(k.depth) + "bit",
                          SavedBytes(image, list, k.type >= 6 ? &palette : nullptr),
                          kOwnHeader,
                          {},
                          k.systematic};
        if (list)
            seed.fields.push_back(kOwnHeader + image.GetDataSize()); // the run-list size
        seeds.push_back(seed);
    }
    return seeds;
}

inline std::string Exercise(bool loaded, Image& image)
{
    return loaded ? ExerciseImage(image, TheScratch().saved) : std::string();
}

inline MutationReader Reader(const std::string& name, std::vector<MutationSeed> seeds,
                             std::function<std::string(const std::string&)> check)
{
    return {name, std::move(seeds), std::string(KZ_MUTATION_FIXTURES) + name + "/", std::move(check)};
}

inline void RunReader(const MutationReader& reader)
{
    RunMutationReader(reader, kSeconds, kMaxRandom);
}

} // namespace MutationInputs
