/*
 * Tests the KZ holders for kernel, file, find, registry, GDI and device-context handles. It covers
 * which raw values count as empty, how Reset, Release, Put, Close and moves hand ownership over,
 * and whether destruction frees the object. Results are observed through the system:
 * GetHandleInformation, RegQueryInfoKeyA and GetObjectType tell whether a raw value still names a
 * live object after its holder has acted. A typed suite runs the same emptiness checks over six
 * holder types.
 */
#include "core/Handles.h"

#include "tests/support/TestPaths.h"
#include "tests/support/TestWindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// True while the kernel handle value still names an open object of this process.
bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent()
{
    // A manual-reset, unsignaled, unnamed event serves as a cheap kernel object that tests can
    // open and watch being closed.
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

bool KeyIsOpen(HKEY key)
{
    DWORD subkeys = 0;
    // Success of the query alone shows the key is open; the subkey count itself is not used.
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
}

template <typename H>
class EveryHolder : public ::testing::Test
{
};
using HolderTypes =
    ::testing::Types<KZ::Handle, KZ::FileHandle, KZ::FindHandle, KZ::KeyHandle, KZ::GdiObject<HBRUSH>, KZ::MemoryDC>;
TYPED_TEST_SUITE(EveryHolder, HolderTypes);

} // namespace

TYPED_TEST(EveryHolder, NullAndInvalidHandleValueHoldNothing)
{
    using Type = typename TypeParam::Type;
    // Both nullptr and INVALID_HANDLE_VALUE, cast to each holder's handle type, must count as
    // empty, and moving from such a holder must give an empty one.
    const Type none[] = {nullptr, reinterpret_cast<Type>(INVALID_HANDLE_VALUE)};
    EXPECT_FALSE(TypeParam().IsValid()) << "a default holder";
    for (Type value : none) {
        TypeParam holder(value);
        EXPECT_FALSE(holder.IsValid());
        EXPECT_TRUE(holder.Close()) << "nothing to release is no failure";
        TypeParam moved(std::move(holder));
        EXPECT_FALSE(moved.IsValid());
    }
}

TEST(KernelHandle, ResetAndDestructionClose)
{
    KZ::Handle holder(NewEvent());
    const HANDLE first = holder.Get();
    ASSERT_TRUE(holder.IsValid());
    // Resetting to the value already held must not close it.
    holder.Reset(first);
    EXPECT_TRUE(IsOpen(first)) << "taking the handle it holds keeps it";
    const HANDLE second = NewEvent();
    holder.Reset(second);
    EXPECT_FALSE(IsOpen(first)) << "Reset closes the old handle";
    EXPECT_TRUE(IsOpen(second));
    // Reset without an argument closes the handle and leaves nullptr.
    holder.Reset();
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(nullptr, holder.Get());

    HANDLE scoped = nullptr;
    {
        KZ::Handle inner(NewEvent());
        scoped = inner.Get();
        EXPECT_TRUE(IsOpen(scoped));
    }
    EXPECT_FALSE(IsOpen(scoped)) << "the destructor closes";
}

TEST(KernelHandle, ReleaseHandsOverWithoutClosing)
{
    HANDLE raw = nullptr;
    {
        KZ::Handle holder(NewEvent());
        // After Release, the caller owns the handle, so the test closes it itself once the holder
        // is gone.
        raw = holder.Release();
        EXPECT_FALSE(holder.IsValid());
    }
    EXPECT_TRUE(IsOpen(raw));
    CloseHandle(raw);
}

TEST(KernelHandle, MoveLeavesTheSourceEmptyAndClosesTheTargetsOld)
{
    KZ::Handle source(NewEvent());
    const HANDLE moving = source.Get();
    KZ::Handle target(std::move(source));
    EXPECT_EQ(nullptr, source.Get());
    EXPECT_EQ(moving, target.Get());

    KZ::Handle other(NewEvent());
    const HANDLE replaced = other.Get();
    other = std::move(target);
    EXPECT_FALSE(IsOpen(replaced)) << "move assignment closes what the target held";
    EXPECT_EQ(moving, other.Get());
    EXPECT_TRUE(IsOpen(moving));
    EXPECT_FALSE(target.IsValid());

    // An empty file holder reads as INVALID_HANDLE_VALUE, as CreateFile reports failure.
    KZ::FileHandle file;
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.Get());
    // Any kernel handle fits a FileHandle; an event is used here to have something valid to move.
    file = KZ::FileHandle(NewEvent());
    KZ::FileHandle took(std::move(file));
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.Get());
    EXPECT_TRUE(took.IsValid());
}

TEST(KernelHandle, PutFillsAnOutParameterAndReadsAsHandle)
{
    KZ::Handle token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()));
    // The holder is passed where a HANDLE is expected, so it converts to the value it holds.
    EXPECT_TRUE(IsOpen(token)) << "the holder passes as the HANDLE it holds";
    const HANDLE first = token.Get();
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()));
    EXPECT_TRUE(token.IsValid());
    // The second open may hand back the value just released, so the closed check only applies when
    // the value differs.
    if (token.Get() != first) {
        EXPECT_FALSE(IsOpen(first)) << "Put releases what was held before";
    }
    EXPECT_TRUE(token.Close());
    EXPECT_FALSE(token.IsValid());
}

TEST(FileHandle, AClosedFileOpensExclusivelyAgain)
{
    ScratchDir folder;
    const std::string path = folder / "held.bin";
    auto openExclusive = [&] {
        // Share mode 0 opens the file exclusively, so a second open fails while the first handle
        // is live.
        return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    };
    KZ::FileHandle held(openExclusive());
    ASSERT_TRUE(held.IsValid());
    EXPECT_FALSE(KZ::FileHandle(openExclusive()).IsValid()) << "sharing violation while held";
    held = INVALID_HANDLE_VALUE;
    KZ::FileHandle again(openExclusive());
    EXPECT_TRUE(again.IsValid()) << "assigning the empty value closed the file";
}

TEST(FindHandle, KeepsTheSearchThroughAMove)
{
    ScratchDir folder;
    for (const char* name : {"a.txt", "b.txt"})
        CloseHandle(CreateFileA((folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    WIN32_FIND_DATAA data = {};
    KZ::FindHandle search(FindFirstFileA((folder / "*.txt").c_str(), &data));
    ASSERT_TRUE(search.IsValid());
    KZ::FindHandle moved(std::move(search));
    EXPECT_EQ(INVALID_HANDLE_VALUE, search.Get());
    // The moved holder continues the same search, so FindNextFileA finds the second file.
    EXPECT_TRUE(FindNextFileA(moved.Get(), &data));
    // With no matching file, FindFirstFileA returns INVALID_HANDLE_VALUE and the holder reads as
    // empty.
    EXPECT_FALSE(KZ::FindHandle(FindFirstFileA((folder / "*.none").c_str(), &data)).IsValid());
}

TEST(KeyHandle, ClosesTheKey)
{
    const char* subkey = "Software\\KZHandlesTest";
    KZ::KeyHandle key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Put(), nullptr));
    const HKEY raw = key.Get();
    EXPECT_TRUE(KeyIsOpen(raw));
    key.Reset();
    EXPECT_FALSE(KeyIsOpen(raw));
    RegDeleteKeyA(HKEY_CURRENT_USER, subkey);
}

TEST(GdiHolders, DeleteTheirObjects)
{
    HBRUSH brush = nullptr;
    {
        KZ::GdiObject<HBRUSH> holder(CreateSolidBrush(RGB(1, 2, 3)));
        brush = holder.Get();
        EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brush));
    }
    // GetObjectType returns 0 once the brush has been deleted.
    EXPECT_EQ(0u, GetObjectType(brush)) << "the destructor deletes";

    KZ::GdiObject<HBRUSH> released(CreateSolidBrush(RGB(4, 5, 6)));
    brush = released.Release();
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brush)) << "Release keeps the object";
    DeleteObject(brush);

    HDC dc = nullptr;
    {
        KZ::MemoryDC memory(CreateCompatibleDC(nullptr));
        dc = memory.Get();
        EXPECT_EQ(static_cast<DWORD>(OBJ_MEMDC), GetObjectType(dc));
    }
    EXPECT_EQ(0u, GetObjectType(dc));
}

TEST(GdiHolders, SelectionPutsTheOldObjectBackBeforeTheObjectGoes)
{
    KZ::MemoryDC dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc.IsValid());
    // A new memory DC starts with a stock bitmap selected, which has to be back in place
    // afterwards.
    const HGDIOBJ stock = GetCurrentObject(dc.Get(), OBJ_BITMAP);
    HBITMAP raw = nullptr;
    {
        KZ::GdiObject<HBITMAP> bitmap(CreateBitmap(4, 4, 1, 1, nullptr));
        raw = bitmap.Get();
        // into is declared after bitmap, so it is destroyed first and puts the stock bitmap back
        // before bitmap deletes its object.
        KZ::Selection into(dc.Get(), bitmap.Get());
        EXPECT_EQ(raw, GetCurrentObject(dc.Get(), OBJ_BITMAP));
    }
    EXPECT_EQ(stock, GetCurrentObject(dc.Get(), OBJ_BITMAP));
    EXPECT_EQ(0u, GetObjectType(raw)) << "deleted once it was no longer selected";
}

TEST(WindowDCs, GivenBackToTheirWindow)
{
    TestWindow window(32, 32);
    ASSERT_TRUE(window.IsValid());
    HDC dc = nullptr;
    {
        KZ::WindowDC first(window.Handle());
        ASSERT_TRUE(first.IsValid());
        dc = first.Get();
        KZ::WindowDC moved;
        moved = std::move(first);
        EXPECT_FALSE(first.IsValid());
        EXPECT_EQ(dc, moved.Get());
    }
    // ReleaseDC returns 0 because moved already gave the DC back, and first was empty after the
    // move, so only one release happened.
    EXPECT_EQ(0, ReleaseDC(window.Handle(), dc)) << "already given back";
}

TEST(WindowDCs, PaintScopeValidatesTheWindow)
{
    DWORD paintType = 0;
    // The callback runs on each paint; PaintScope begins painting, and its destructor has to end
    // it.
    TestWindow window(32, 32, [&](HWND hwnd) {
        KZ::PaintScope paint(hwnd);
        paintType = GetObjectType(paint.Get());
    });
    ASSERT_TRUE(window.IsValid());
    window.Redraw();
    EXPECT_GE(window.PaintCount(), 1);
    EXPECT_EQ(static_cast<DWORD>(OBJ_DC), paintType);
    // An empty update region after the redraw shows the window was validated.
    EXPECT_FALSE(GetUpdateRect(window.Handle(), nullptr, FALSE)) << "EndPaint left nothing to paint";
}
