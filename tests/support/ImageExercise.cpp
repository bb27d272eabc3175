#include "tests/support/ImageExercise.h"

#include "graphic/Image.h"
#include "tests/support/GuardedPage.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>

using KZ::Graphic::Image;
using KZ::Graphic::PutImageFlags;
using KZ::Graphic::Test::GuardedPage;

namespace {

using F = PutImageFlags;

constexpr int32_t kPageWidth = 37, kPageHeight = 23; // odd: rows of 8 and 24 bits are padded
constexpr int kDepths[] = {8, 15, 16, 24, 32};

struct FlagCase
{
    PutImageFlags flags;
    bool mask;
};
const FlagCase kFlags[] = {
    {F::None, false},
    {F::ColorKey, false},
    {F::ColorKey | F::MirrorX, false},
    {F::ColorKey | F::MirrorX | F::MirrorY, false},
    {F::ColorKey | F::MaskShade, true},
    {F::ColorKey | F::HalfTransparent, false},
    {F::Compressed, false},
    {F::AlphaMask, true},
    {F::Alpha, true},
    {F::Auto, false},
};

// Top-left corner cut by the page edge (on a page whose memory starts at a guard), and
// bottom-right corner cut by a smaller clip (on a page whose memory ends at one).
struct Placement
{
    int32_t x, y;
    bool innerClip;
    GuardedBytes::Align align;
};

Placement Place(int index, const Image& image)
{
    if (index == 0)
        return {-3, -2, false, GuardedBytes::Align::Start};
    return {kPageWidth - 1 - image.GetWidth() / 2, kPageHeight - 1 - image.GetHeight() / 2, true,
            GuardedBytes::Align::End};
}

// Pages live for the whole run; each draw starts from Clear.
GuardedPage& PageFor(int depthIndex, GuardedBytes::Align align)
{
    static std::unique_ptr<GuardedPage> pages[std::size(kDepths)][2];
    auto& page = pages[depthIndex][align == GuardedBytes::Align::End];
    if (!page)
        page = std::make_unique<GuardedPage>(kPageWidth, kPageHeight, kDepths[depthIndex], align);
    return *page;
}

// Copying an image costs its size once per draw: beyond this only its own depth is drawn.
constexpr uint64_t kFullDrawBytes = 16 * 1024;
// Larger images are not saved (the disk round trip would dominate the run).
constexpr uint64_t kSaveBytes = 4 * 1024 * 1024;

const char* const kEmptyImageDrew = "an image without pixels drew onto the page";

std::string Where(const char* call, int depth, uint32_t flags, const Placement& at)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s on a %d-bit page, flags 0x%X, at (%d, %d)%s", call, depth,
                  static_cast<unsigned>(flags), static_cast<int>(at.x), static_cast<int>(at.y),
                  at.innerClip ? " inside a clip" : "");
    return text;
}

// Small images are drawn as fresh copies (PutImage converts them for good); large ones
// only at their own depth, where nothing converts them, in place and without masks.
std::string DrawAll(Image& image, int depthIndex, int placementIndex, bool small)
{
    const int depth = kDepths[depthIndex];
    const Placement at = Place(placementIndex, image);
    GuardedPage& page = PageFor(depthIndex, at.align);
    if (!page.IsValid())
        return "no guarded page of " + std::to_string(depth) + " bits: " + page.Error();
    // An image without pixels draws nothing: the page keeps a fill that no drawing leaves.
    const bool empty = image.GetWidth() == 0 || image.GetHeight() == 0;
    constexpr uint8_t kFill = 0x5A;
    const auto prepare = [&] {
        page.Clear(empty ? kFill : 0);
        if (at.innerClip)
            page.SetClip(2, 1, kPageWidth - 3, kPageHeight - 2);
    };
    const auto damaged = [&](const char* call, PutImageFlags flags) {
        std::string damage = page.Damage();
        if (damage.empty() && empty && !page.PixelsAre(kFill))
            damage = std::string(kEmptyImageDrew);
        return damage.empty() ? damage : Where(call, depth, uint32_t(flags), at) + ": " + damage;
    };
    for (const FlagCase& f : kFlags) {
        prepare();
        if (small) {
            Image drawn(image);
            Image mask(image);
            drawn.PutImage(&page, at.x, at.y, f.flags, f.mask ? &mask : nullptr);
        } else {
            image.PutImage(&page, at.x, at.y, f.flags, nullptr);
        }
        if (std::string damage = damaged("PutImage", f.flags); !damage.empty())
            return damage;
    }
    // The other drawing calls take the image in the page's depth.
    std::unique_ptr<Image> copy = small ? std::make_unique<Image>(image) : nullptr;
    Image& converted = small ? *copy : image;
    prepare();
    converted.PutImage(&page, at.x, at.y);
    static const float kTable[] = {1.0f, 0.5f, 1.0f, 0.75f, 1.0f};
    prepare();
    converted.PutImageScale(&page, at.x, at.y, kTable, 0.5f, 4);
    if (std::string damage = damaged("PutImageScale", F::None); !damage.empty())
        return damage;
    prepare();
    converted.PutImageReplaceColor(&page, at.x, at.y, 1, 2);
    if (std::string damage = damaged("PutImageReplaceColor", F::None); !damage.empty())
        return damage;
    if (small) {
        converted.GetImage(&page, at.x, at.y);
        if (std::string damage = damaged("GetImage", F::None); !damage.empty())
            return damage;
    }
    return {};
}

std::string SaveAndReload(const Image& image, const std::string& path)
{
    if (!image.Save(path.c_str(), image.GetCompressList() != nullptr, nullptr))
        return "Save failed";
    Image back;
    if (!back.Load(path.c_str()))
        return "the saved image does not load";
    if (std::string diff = CompareImages(image, back); !diff.empty())
        return "saved and loaded again: " + diff;
    return {};
}

} // namespace

std::string CompareImages(const Image& a, const Image& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetDepth() != b.GetDepth())
        return "size or depth differ (" + std::to_string(a.GetWidth()) + "x" + std::to_string(a.GetHeight()) + "x" +
               std::to_string(a.GetDepth()) + " against " + std::to_string(b.GetWidth()) + "x" +
               std::to_string(b.GetHeight()) + "x" + std::to_string(b.GetDepth()) + ")";
    if (a.GetColorKey() != b.GetColorKey())
        return "colour keys differ";
    if (a.GetDataSize() != 0 && std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()) != 0)
        return "pixels differ";
    if (a.GetCompressListSize() != b.GetCompressListSize() ||
        (a.GetCompressListSize() != 0 &&
         std::memcmp(a.GetCompressListBytes(), b.GetCompressListBytes(), a.GetCompressListSize()) != 0))
        return "run lists differ";
    return {};
}

namespace {

// Many inputs load as images of the same shape: size, depth, key and run list. Pixel
// values steer no address of the drawers or of the file, so each shape is exercised once
// and its result remembered.
uint64_t ShapeOf(const Image& image)
{
    uint64_t h = 0xCBF29CE484222325ull;
    const auto mix = [&h](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 0x100000001B3ull;
    };
    const uint32_t fields[] = {image.GetWidth(), image.GetHeight(), image.GetDepth(), image.GetColorKey(),
                               image.GetCompressListSize()};
    mix(reinterpret_cast<const uint8_t*>(fields), sizeof fields);
    mix(image.GetCompressListBytes(), image.GetCompressListSize());
    return h;
}

std::string ExerciseOnce(Image& image, const std::string& scratchPath)
{
    const bool small = image.GetDataSize() <= kFullDrawBytes;
    for (int d = 0; d < int(std::size(kDepths)); ++d) {
        if (!small && kDepths[d] != image.GetDepth())
            continue;
        for (int p = 0; p < 2; ++p)
            if (std::string failure = DrawAll(image, d, p, small); !failure.empty())
                return failure;
    }
    if (image.GetDataSize() <= kSaveBytes)
        return SaveAndReload(image, scratchPath);
    return {};
}

} // namespace

std::string ExerciseImage(Image& image, const std::string& scratchPath)
{
    static std::unordered_map<uint64_t, std::string> done;
    const uint64_t key = ShapeOf(image);
    if (auto found = done.find(key); found != done.end())
        return found->second;
    return done[key] = ExerciseOnce(image, scratchPath);
}
