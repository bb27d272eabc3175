// Mutated BTN files (from a file and from a handle at an offset) and TGA files against
// their readers. Whatever loads is drawn onto guarded pages, saved and loaded again.

#include "tests/graphic/MutationInputs.h"

using namespace MutationInputs;

namespace {

// BTN: what SaveAt writes without the key. The harness's input starts with the depth the
// caller names, so mutations reach it too.
std::vector<MutationSeed> BtnSeeds()
{
    std::vector<MutationSeed> seeds;
    for (uint8_t depth : {uint8_t(8), uint8_t(15), uint8_t(16), uint8_t(24), uint8_t(32)}) {
        const Image image = PatternImage(uint8_t(depth == 16 ? 15 : depth), 7, 5);
        std::string body = SavedBytes(image, false, nullptr).substr(6); // width, height, key, pixels
        body.erase(4, 4);
        seeds.push_back({"btn-" + std::to_string(depth) + "bit", std::string(1, char(depth)) + body, 5, {}});
    }
    return seeds;
}

// The outside-made TGA fixtures (tools/make-tga-fixtures, ImageMagick).
std::vector<MutationSeed> TgaSeeds()
{
    std::vector<MutationSeed> seeds;
    for (const char* name : {"rgb24_bottomup.tga", "rgb24_topdown_id.tga", "rgba32_bottomup_id.tga",
                             "rgba32_topdown.tga", "mapped8_bottomup.tga", "rgb24_rle.tga"}) {
        MutationSeed seed{name, "", 18, {}};
        EXPECT_TRUE(ReadBytes(std::string(KZ_TGA_FIXTURES) + name, seed.bytes)) << name;
        seeds.push_back(seed);
    }
    return seeds;
}

TEST(MutatedImageFiles, BtnFromAFile)
{
    RunReader(Reader("btn", BtnSeeds(), [](const std::string& bytes) {
        if (bytes.empty() || !WriteBytes(TheScratch().input, bytes.substr(1)))
            return std::string();
        Image image;
        return Exercise(image.LoadBTN(TheScratch().input.c_str(), uint8_t(bytes[0])), image);
    }));
}

TEST(MutatedImageFiles, BtnFromAHandleAtAnOffset)
{
    RunReader(Reader("btn-handle", BtnSeeds(), [](const std::string& bytes) {
        if (bytes.empty())
            return std::string();
        InputFile file(kPrefix + bytes.substr(1), kPrefix.size());
        Image image;
        return Exercise(image.LoadBTNAt(file.handle, uint8_t(bytes[0])), image);
    }));
}

TEST(MutatedImageFiles, Tga)
{
    RunReader(Reader("tga", TgaSeeds(), [](const std::string& bytes) {
        Image image;
        return FromScratchFile(bytes, [&](const char* path) { return Exercise(image.LoadTGA(path), image); });
    }));
}

} // namespace
