// Mutated palette files against every palette reader: the palette file from a path and a
// handle at an offset, the headerless PAL from a path, and the colour bytes at an offset.
// A rejected file must leave the palette as it was; whatever loads is saved, loaded again
// and used to convert an image.

#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/graphic/MutationFiles.h"
#include "tests/support/MutationRunner.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <set>

using KZ::Graphic::Image;
using KZ::Graphic::Palette;

namespace {

using namespace MutationInputs;

constexpr double kSeconds = 5.0;
constexpr size_t kMaxRandom = 3000;

Palette Pattern(uint32_t count, uint8_t salt)
{
    Palette palette(count);
    for (uint32_t i = 0; i < count; ++i)
        palette.SetColor(i, uint8_t(i + salt), uint8_t(255 - i), uint8_t(i * 7));
    return palette;
}

std::vector<MutationSeed> Seeds()
{
    std::string file, pal;
    const Palette palette = Pattern(256, 0);
    EXPECT_TRUE(palette.Save(TheScratch().saved.c_str()) && ReadBytes(TheScratch().saved, file));
    pal = file.substr(6);
    // A palette of fewer entries is saved as a whole file all the same.
    std::string shortFile;
    EXPECT_TRUE(Pattern(16, 3).Save(TheScratch().saved.c_str()) && ReadBytes(TheScratch().saved, shortFile));
    return {{"palette-256", file, 6, {}}, {"palette-16", shortFile, 6, {}}, {"pal-256", pal, 6, {}}};
}

// What a loaded palette must survive; `before` is what the palette held before the load.
std::string Check(bool loaded, const Palette& palette, const Palette& before)
{
    if (!loaded)
        return palette == before ? std::string() : "a rejected file changed the palette";
    if (palette.GetCount() != 256)
        return "loaded " + std::to_string(palette.GetCount()) + " entries, not 256";
    // Many inputs load as the same colours: their round trip is done once.
    static std::set<std::string> done;
    if (!done.insert(std::string(reinterpret_cast<const char*>(palette.GetData()), 768)).second)
        return {};
    Palette back(3);
    if (!palette.Save(TheScratch().saved.c_str()) || !back.Load(TheScratch().saved.c_str()))
        return "the loaded palette does not save and load again";
    if (back != palette)
        return "saved and loaded again, the palette differs";
    Image image(16, 16, 8, 0, 7);
    for (uint32_t i = 0; i < image.GetDataSize(); ++i)
        image.GetData()[i] = uint8_t(i);
    if (!image.Convert(24, &palette) ||
        image.GetPixel(5, 3) != (uint32_t(palette.Red(53)) << 16 | uint32_t(palette.Green(53)) << 8 | palette.Blue(53)))
        return "an image converted with the palette has the wrong colours";
    return {};
}

// Each reader starts from a palette of 3 entries, so a change shows.
template <class Load>
std::string LoadAndCheck(Load load)
{
    const Palette before = Pattern(3, 9);
    Palette palette = before;
    const bool loaded = load(palette);
    return Check(loaded, palette, before);
}

void RunReader(const std::string& name, std::function<std::string(const std::string&)> check)
{
    // No palette input has failed yet: there are no fixtures to replay.
    RunMutationReader({name, Seeds(), "", std::move(check)}, kSeconds, kMaxRandom);
}

TEST(MutatedPaletteFiles, PaletteFileFromAPath)
{
    RunReader("palette-file", [](const std::string& bytes) {
        return FromScratchFile(
            bytes, [](const char* path) { return LoadAndCheck([path](Palette& p) { return p.Load(path); }); });
    });
}

TEST(MutatedPaletteFiles, PaletteFileFromAHandleAtAnOffset)
{
    RunReader("palette-handle", [](const std::string& bytes) {
        InputFile file(kPrefix + bytes, kPrefix.size());
        return LoadAndCheck([&](Palette& p) { return p.LoadFromHandle(file.handle); });
    });
}

TEST(MutatedPaletteFiles, PalFromAPath)
{
    RunReader("pal-file", [](const std::string& bytes) {
        return FromScratchFile(
            bytes, [](const char* path) { return LoadAndCheck([path](Palette& p) { return p.LoadPAL(path); }); });
    });
}

TEST(MutatedPaletteFiles, ColourBytesAtAnOffset)
{
    RunReader("palette-at", [](const std::string& bytes) {
        InputFile file(kPrefix + bytes, kPrefix.size());
        std::string failure = LoadAndCheck([&](Palette& p) { return p.LoadAt(file.handle); });
        if (!failure.empty())
            return "LoadAt: " + failure;
        SetFilePointer(file.handle, LONG(kPrefix.size()), nullptr, FILE_BEGIN);
        failure = LoadAndCheck([&](Palette& p) { return p.LoadPALAt(file.handle); });
        return failure.empty() ? failure : "LoadPALAt: " + failure;
    });
}

} // namespace
