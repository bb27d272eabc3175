// The guards the mutation suites stand on: guarded bytes end at an inaccessible page, a
// guarded global block has exactly its size with poison and a protected page behind it,
// and a guarded page reports writes beside its pixels.

#include "tests/support/GuardedMemory.h"
#include "tests/support/GuardedPage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

using KZ::Graphic::Test::GuardedPage;

namespace {

// IsBadReadPtr reads under an exception handler: true on an inaccessible page.
bool Readable(const void* p)
{
    return !IsBadReadPtr(p, 1);
}

TEST(GuardedMemory, BytesEndAtAnInaccessiblePageWhicheverEdgeIsAligned)
{
    for (size_t size : {size_t(0), size_t(1), size_t(60), size_t(4096), size_t(5000)}) {
        const std::string bytes(size, 'x');
        GuardedBytes end(bytes.data(), size);
        ASSERT_TRUE(end.IsValid());
        EXPECT_FALSE(Readable(end.Data() + size)) << size;
        EXPECT_EQ(end.SlackAfter(), 0u);
        if (size > 0) {
            EXPECT_TRUE(Readable(end.Data() + size - 1)) << size;
        }
        GuardedBytes start(bytes.data(), size, GuardedBytes::Align::Start);
        EXPECT_FALSE(Readable(start.Data() - 1)) << size;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(start.Data()), size), bytes);
    }
}

TEST(GuardedMemory, GlobalBlockHasItsSizeThenPoisonThenAProtectedPage)
{
    for (size_t size : {size_t(0), size_t(13), size_t(60), size_t(1104), size_t(5000)}) {
        const std::string bytes(size, 'd');
        GuardedGlobalBlock block(bytes.data(), size);
        ASSERT_TRUE(block.IsValid()) << block.Error();
        EXPECT_EQ(GlobalSize(block.Handle()), size);
        if (size == 0)
            continue;
        // Wine's heap puts the next block right behind (measured); without that no poison.
        ASSERT_TRUE(block.HasNeighbour()) << block.Error();
        auto* p = static_cast<const uint8_t*>(GlobalLock(block.Handle()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), bytes);
        EXPECT_LE(block.BlindBytes(), 64u);
        const uint8_t* poison = p + size + block.BlindBytes();
        block.SetPoison(0x3C);
        const uint8_t* q = poison;
        while (Readable(q)) {
            EXPECT_EQ(*q, 0x3C) << "size " << size << ", byte " << (q - poison) << " behind the blind bytes";
            ++q;
        }
        EXPECT_LE(size_t(q - poison), GuardedBytes::kPage) << "the protected page comes within a page";
        GlobalUnlock(block.Handle());
    }
}

TEST(GuardedMemory, PageReportsWritesIntoPaddingAndBesideItsMemory)
{
    GuardedPage page(37, 23, 8, GuardedBytes::Align::End);
    EXPECT_EQ(page.Damage(), "");
    page.GetData()[37] = 1; // the first padding byte of row 0
    EXPECT_EQ(page.Damage(), "padding byte 0 of row 0 changed");
    page.Clear();
    page.GetData()[-1] = 1;
    EXPECT_EQ(page.Damage(), "byte 1 before the page changed");
    page.Clear();
    EXPECT_FALSE(Readable(page.GetData() + page.GetPitch() * 23));
    GuardedPage top(37, 23, 32, GuardedBytes::Align::Start);
    EXPECT_FALSE(Readable(top.GetData() - 1));
    top.GetData()[top.GetPitch() * 23] = 1;
    EXPECT_EQ(top.Damage(), "byte 0 after the page changed");
}

} // namespace
