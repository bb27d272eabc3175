// The guards the mutation suites stand on: guarded bytes end at an inaccessible page (or
// start at one) whatever their size, a guard that cannot be had is refused with a reason,
// and a guarded page reports writes beside its pixels. Only ReadingAGuardFaults reads a
// guard; the others ask VirtualQuery, so they need no fault to be caught.

#include "tests/support/GuardedMemory.h"
#include "tests/support/GuardedPage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using KZ::Graphic::Test::GuardedPage;

namespace {

// The protection the system keeps for the page that holds p; 0 when it is not committed.
DWORD Protection(const void* p)
{
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(p, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT)
        return 0;
    return info.Protect;
}

const size_t kSizes[] = {0, 1, 60, 4095, 4096, 5000};

TEST(GuardedMemory, BytesEndAtAnInaccessiblePageWhicheverEdgeIsAligned)
{
    for (size_t size : kSizes) {
        const std::string bytes(size, 'x');
        GuardedBytes end(bytes.data(), size);
        ASSERT_TRUE(end.IsValid()) << end.Error();
        EXPECT_EQ(Protection(end.Data() + size), DWORD(PAGE_NOACCESS)) << size;
        EXPECT_EQ(end.SlackAfter(), 0u);
        EXPECT_EQ(Protection(end.SlackBegin()), DWORD(PAGE_READWRITE)) << size;
        EXPECT_EQ(Protection(end.SlackBegin() - 1), DWORD(PAGE_NOACCESS)) << size;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(end.Data()), size), bytes);
        GuardedBytes start(bytes.data(), size, GuardedBytes::Align::Start);
        ASSERT_TRUE(start.IsValid()) << start.Error();
        EXPECT_EQ(start.SlackBefore(), 0u);
        EXPECT_EQ(Protection(start.Data() - 1), DWORD(PAGE_NOACCESS)) << size;
        EXPECT_EQ(Protection(start.Data() + size + start.SlackAfter()), DWORD(PAGE_NOACCESS)) << size;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(start.Data()), size), bytes);
    }
}

// What the others take from VirtualQuery, shown by reading: IsBadReadPtr reads under an
// exception handler, so this case needs a page fault that the process can catch.
TEST(GuardedMemory, ReadingAGuardFaults)
{
    for (size_t size : kSizes) {
        GuardedBytes end(size);
        ASSERT_TRUE(end.IsValid()) << end.Error();
        EXPECT_TRUE(IsBadReadPtr(end.Data() + size, 1)) << size;
        EXPECT_FALSE(IsBadReadPtr(end.SlackBegin(), end.SlackBefore() + size)) << size;
        GuardedBytes start(size, GuardedBytes::Align::Start);
        ASSERT_TRUE(start.IsValid()) << start.Error();
        EXPECT_TRUE(IsBadReadPtr(start.Data() - 1, 1)) << size;
    }
}

TEST(GuardedMemory, BytesThatNoRegionCanHoldAreRefusedWithTheReason)
{
    GuardedBytes none(SIZE_MAX - 1);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_EQ(none.Error(), "no guarded region holds " + std::to_string(SIZE_MAX - 1) + " bytes");
}

TEST(GuardedMemory, PageReportsWritesIntoPaddingAndBesideItsMemory)
{
    GuardedPage page(37, 23, 8, GuardedBytes::Align::End);
    ASSERT_TRUE(page.IsValid()) << page.Error();
    EXPECT_EQ(page.Damage(), "");
    page.GetData()[37] = 1; // the first padding byte of row 0
    EXPECT_EQ(page.Damage(), "padding byte 0 of row 0 changed");
    page.Clear();
    page.GetData()[-1] = 1;
    EXPECT_EQ(page.Damage(), "byte 1 before the page changed");
    page.Clear();
    EXPECT_EQ(Protection(page.GetData() + page.GetPitch() * 23), DWORD(PAGE_NOACCESS));
    GuardedPage top(37, 23, 32, GuardedBytes::Align::Start);
    ASSERT_TRUE(top.IsValid()) << top.Error();
    EXPECT_EQ(Protection(top.GetData() - 1), DWORD(PAGE_NOACCESS));
    top.GetData()[top.GetPitch() * 23] = 1;
    EXPECT_EQ(top.Damage(), "byte 0 after the page changed");
}

} // namespace
