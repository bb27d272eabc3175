// Mutated files of the own image format against each of its readers: from a file, a
// handle, a handle at an offset and a stream over guarded memory. Whatever loads is drawn
// onto guarded pages, saved and loaded again.

#include "core/MemoryStream.h"
#include "tests/graphic/MutationInputs.h"
#include "tests/support/GuardedMemory.h"

using namespace MutationInputs;

namespace {

TEST(MutatedImageFiles, OwnFormatFromAFile)
{
    RunReader(Reader("own-file", OwnSeeds(), [](const std::string& bytes) {
        Image image;
        return FromScratchFile(bytes, [&](const char* path) { return Exercise(image.Load(path), image); });
    }));
}

TEST(MutatedImageFiles, OwnFormatFromAHandle)
{
    RunReader(Reader("own-handle", OwnSeeds(), [](const std::string& bytes) {
        InputFile file(bytes, 0);
        Image image;
        return Exercise(image.LoadFromHandle(file.handle), image);
    }));
}

// The image in the middle of a file: LoadFromHandle after a prefix, LoadAt after the
// prefix and the six bytes of type, depth and the unused word.
TEST(MutatedImageFiles, OwnFormatAtAnOffset)
{
    RunReader(Reader("own-offset", OwnSeeds(), [](const std::string& bytes) {
        std::string failure;
        {
            InputFile file(kPrefix + bytes, kPrefix.size());
            Image image;
            failure = Exercise(image.LoadFromHandle(file.handle), image);
        }
        if (failure.empty() && bytes.size() >= 2) {
            InputFile file(kPrefix + bytes, kPrefix.size() + 6);
            Image image;
            failure = Exercise(image.LoadAt(file.handle, uint8_t(bytes[1])), image);
            if (!failure.empty())
                failure = "LoadAt: " + failure;
        }
        return failure;
    }));
}

TEST(MutatedImageFiles, OwnFormatFromAStreamOverGuardedMemory)
{
    RunReader(Reader("own-stream", OwnSeeds(), [](const std::string& bytes) {
        GuardedBytes memory(bytes.data(), bytes.size());
        if (!memory.IsValid())
            return "setup: " + memory.Error();
        MemoryStream stream(memory.Data(), unsigned(bytes.size()), StreamMode::Read);
        Image image;
        return Exercise(image.LoadFromStream(stream), image);
    }));
}

} // namespace
