/*
 * Tests the window helpers against real GDI and USER objects. Bitmaps are built pixel by pixel
 * from 0x00RRGGBB values, turned into regions and icons, and the results are checked pixel by
 * pixel; icons are read back through their colour bitmaps. A hidden popup window is looked up by
 * part of its title. The folder dialog is driven from a helper thread that finds it and presses OK
 * or Cancel. Fixture owns each DIB section that serves as a source, and each test frees the
 * regions, icons and windows it creates.
 */
#include "core/WindowUtil.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// A 32-bit top-down DIB section filled from 0x00RRGGBB pixel values.
struct Fixture
{
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    int width, height;
    // With a bitCount other than 32 a section is still created, but Set and At index bits as
    // 32-bit pixels, so they hold only for the default.
    Fixture(int w, int h, int bitCount = 32) : width(w), height(h)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        // A negative height makes the section top-down, so row y starts at bits + y * width, as
        // Set and At assume.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
        info.bmiHeader.biCompression = BI_RGB;
        void* data = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &data, nullptr, 0);
        bits = static_cast<uint32_t*>(data);
    }
    ~Fixture() { DeleteObject(bitmap); }
    // Copying is deleted because each copy would delete the same bitmap in its destructor.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    void Set(int x, int y, uint32_t pixel) { bits[y * width + x] = pixel; }
    uint32_t At(int x, int y) const { return bits[y * width + x]; }
};

// 24-bit copy of a 32-bit fixture, for a source in another format.
HBITMAP To24Bit(const Fixture& source)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = source.width;
    info.bmiHeader.biHeight = -source.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* data = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &data, nullptr, 0);
    // DIB rows are padded to a multiple of four bytes: a 33-pixel row takes 99 bytes and is stored
    // in 100.
    const int stride = (source.width * 3 + 3) & ~3;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            BYTE* p = static_cast<BYTE*>(data) + y * stride + x * 3;
            const uint32_t v = source.At(x, y);
            // Pixels are stored blue, green, red, so the lowest byte of 0x00RRGGBB, the blue one,
            // comes first.
            p[0] = static_cast<BYTE>(v);
            p[1] = static_cast<BYTE>(v >> 8);
            p[2] = static_cast<BYTE>(v >> 16);
        }
    // The caller owns the returned bitmap and deletes it.
    return bitmap;
}

constexpr uint32_t kKey = 0x00FF00FF; // magenta

// Fails unless the region holds exactly the non-key pixels of the fixture and nothing beyond its
// edges.
void ExpectRegionMatches(HRGN region, const Fixture& fixture)
{
    ASSERT_NE(region, nullptr);
    // Only the first four mismatches are reported, since ++mismatches < 5 holds for counts 1 to 4;
    // the total is still checked below.
    int mismatches = 0;
    for (int y = 0; y < fixture.height; ++y)
        for (int x = 0; x < fixture.width; ++x)
            if ((PtInRegion(region, x, y) != FALSE) != (fixture.At(x, y) != kKey) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
    EXPECT_EQ(mismatches, 0);
    // A bounding box inside the bitmap shows the region holds no pixel past the right or bottom
    // edge, which the pixel loop would not visit.
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_LE(box.right, fixture.width);
    EXPECT_LE(box.bottom, fixture.height);
}

TEST(RegionFromBitmap, MatchesFixturesPixelByPixel)
{
    {
        SCOPED_TRACE("all key");
        Fixture all(8, 6);
        std::fill(all.bits, all.bits + 48, kKey);
        // A bitmap made only of the key gives an empty region, not a null handle.
        HRGN region = CreateRegionFromBitmap(all.bitmap, kKey);
        ASSERT_NE(region, nullptr);
        RECT box;
        EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
        DeleteObject(region);
    }
    {
        SCOPED_TRACE("no key");
        Fixture none(7, 5);
        std::fill(none.bits, none.bits + 35, 0x00123456);
        HRGN region = CreateRegionFromBitmap(none.bitmap, kKey);
        ExpectRegionMatches(region, none);
        RECT box;
        // With no key pixel the region is one rectangle, the whole 7 by 5 bitmap.
        EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
        EXPECT_EQ(box.left, 0);
        EXPECT_EQ(box.top, 0);
        EXPECT_EQ(box.right, 7);
        EXPECT_EQ(box.bottom, 5);
        DeleteObject(region);
    }
    {
        SCOPED_TRACE("shapes, top row differs from bottom row");
        Fixture shape(33, 17);
        uint32_t seed = 12345;
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                // A fixed linear congruential seed gives the same pattern on each run, with about
                // one pixel in three being the key.
                seed = seed * 1103515245 + 12345;
                shape.Set(x, y, (seed >> 16) % 3 == 0 ? kKey : 0x00000000 | (seed & 0xFFFFFF) | 1);
            }
        for (int x = 0; x < shape.width; ++x) {
            // A single non-key run in the top-left corner and an all-key bottom row show whether
            // rows are read upside down: a flipped reading would put the run on the last row.
            shape.Set(x, 0, x < 5 ? 0x00FF0000 : kKey); // only the top-left corner
            shape.Set(x, shape.height - 1, kKey);
        }
        HRGN region = CreateRegionFromBitmap(shape.bitmap, kKey);
        ExpectRegionMatches(region, shape);
        DeleteObject(region);
        // The 24-bit copy must give the same region as the 32-bit original.
        HBITMAP copy = To24Bit(shape);
        region = CreateRegionFromBitmap(copy, kKey);
        ExpectRegionMatches(region, shape);
        DeleteObject(region);
        DeleteObject(copy);
    }
    {
        SCOPED_TRACE("checkerboard of 5000 runs, built in pieces");
        // Every second pixel is the key, so each of the 100 rows holds 50 one-pixel runs, 5000 in
        // all.
        Fixture board(100, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                board.Set(x, y, (x + y) % 2 ? kKey : 0x0000FF00);
        HRGN region = CreateRegionFromBitmap(board.bitmap, kKey);
        ExpectRegionMatches(region, board);
        DeleteObject(region);
    }
    // A null bitmap gives a null region.
    EXPECT_EQ(CreateRegionFromBitmap(nullptr, kKey), nullptr);
}

// Reads an icon's colour bitmap as 0x00RRGGBB values, top row first.
std::vector<uint32_t> IconColours(HICON icon, int& width, int& height)
{
    // GetIconInfo hands out copies of the icon's bitmaps, which are deleted below; on failure the
    // empty vector is returned and width and height are left as they were.
    ICONINFO info = {};
    std::vector<uint32_t> pixels;
    if (!GetIconInfo(icon, &info))
        return pixels;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor, sizeof(bitmap), &bitmap);
    width = bitmap.bmWidth;
    height = bitmap.bmHeight;
    BITMAPINFO request = {};
    request.bmiHeader.biSize = sizeof(request.bmiHeader);
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = -height;
    request.bmiHeader.biPlanes = 1;
    // Asking for 32 bits top-down gives one uint32_t per pixel with row 0 first, whatever the
    // icon's own format is.
    request.bmiHeader.biBitCount = 32;
    pixels.resize(static_cast<size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, height, pixels.data(), &request, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The top byte is cleared so that only colour is compared.
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFF;
    return pixels;
}

TEST(GreyIcon, LuminanceOrFlatGreyAndBlackStays)
{
    Fixture colour(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colour.Set(x, y, x < 10 ? 0x00FF0000 : (x < 20 ? 0x00000000 : 0x000AC81E)); // red, black, (10,200,30)
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    // TRUE makes this an icon, for which the two hotspot values are ignored.
    ICONINFO info = {TRUE, 16, 16, mask, colour.bitmap};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);

    struct Case
    {
        bool flat;
        uint32_t red, other;
    };
    // The expected 76 and 123 agree with luminance weights 0.299, 0.587 and 0.114, rounded down:
    // 0.299 * 255 = 76.2 for red, and 2.99 + 117.4 + 3.42 = 123.8 for (10,200,30). The flat case
    // expects 0x80 grey for both.
    for (const Case& c : {Case{false, 0x4C4C4C /* 76 */, 0x7B7B7B /* 123 */}, Case{true, 0x808080, 0x808080}}) {
        SCOPED_TRACE(c.flat);
        HICON grey = MakeGreyIcon(icon, c.flat);
        ASSERT_NE(grey, nullptr);
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = IconColours(grey, width, height);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        ASSERT_EQ(pixels.size(), 1024u);
        // Pixels are indexed y * 32 + x: (3,5) lies in the red columns, (15,7) in the black ones,
        // which stay 0 in both cases, and (31,31) in the third colour.
        EXPECT_EQ(pixels[5 * 32 + 3], c.red);
        EXPECT_EQ(pixels[7 * 32 + 15], 0u);
        EXPECT_EQ(pixels[31 * 32 + 31], c.other);
        DestroyIcon(grey);
    }
    DestroyIcon(icon);
}

TEST(MaskedIcon, TransparentExactlyWhereTheKeyColourWas)
{
    Fixture picture(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.Set(x, y, (x == 0 || y == 0 || x == 15 || y == 15) ? kKey : 0x0000C000);
    HDC screen = GetDC(nullptr);
    // RGB(255, 0, 255) is the same magenta as kKey; a COLORREF keeps red in its low byte where the
    // DIB pixel keeps blue, and magenta reads the same either way.
    HICON icon = CreateMaskedIcon(screen, picture.bitmap, RGB(255, 0, 255));
    ASSERT_NE(icon, nullptr);

    // Drawn over blue: the border shows the blue, the inside stays green.
    Fixture canvas(16, 16);
    // Blue is 0x000000FF in 0x00RRGGBB order.
    std::fill(canvas.bits, canvas.bits + 256, 0x000000FF);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, canvas.bitmap);
    ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
    // GDI may batch drawing, so it is flushed before the DIB bits are read directly.
    GdiFlush();
    // The canvas bitmap is selected out of the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            // The top byte is masked off; ASSERT stops at the first wrong pixel, so one broken
            // icon does not report 256 failures.
            ASSERT_EQ(canvas.At(x, y) & 0x00FFFFFF, border ? 0x000000FFu : 0x0000C000u) << x << "," << y;
        }
    DestroyIcon(icon);
}

struct TitledWindow
{
    HWND hwnd;
    explicit TitledWindow(const char* title)
    {
        // A popup created without WS_VISIBLE stays hidden, but it is still a top-level window that
        // the list and the title search see.
        hwnd = CreateWindowA("STATIC", title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    }
    ~TitledWindow() { DestroyWindow(hwnd); }
};

TEST(TopLevelWindows, FoundByPartOfTheTitle)
{
    TitledWindow window("KZ Fenster \xE4 Suchtitel 4711");
    ASSERT_NE(window.hwnd, nullptr);
    const WindowList list = ListTopLevelWindows();
    EXPECT_NE(std::find(list.begin(), list.end(), window.hwnd), list.end());
    // Part of the title is enough to match. The whole title in lower case does not match, so the
    // search keeps case. An empty part matches the first window of the list.
    EXPECT_EQ(FindWindowByTitle("\xE4 Suchtitel 47"), window.hwnd);
    EXPECT_EQ(FindWindowByTitle("kz fenster \xE4 suchtitel 4711"), nullptr);
    EXPECT_EQ(FindWindowByTitle(""), ListTopLevelWindows().front());
}

// A window callback, not a lambda: on i686 Windows calls it with the stdcall convention.
BOOL CALLBACK FindVisibleDialog(HWND hwnd, LPARAM found)
{
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    // #32770 is the system class of dialog boxes. Only a visible one counts, and returning FALSE
    // stops the enumeration once it is found.
    if (lstrcmpA(name, "#32770") == 0 && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Drives the folder dialog of the calling thread from a helper thread.
void DriveFolderDialog(DWORD thread, const char* select, std::atomic<bool>& done)
{
    // Polls at most 500 times with 20 ms between tries, about ten seconds, and stops early once
    // done is set.
    for (int i = 0; i < 500 && !done; ++i) {
        HWND dialog = nullptr;
        EnumThreadWindows(thread, FindVisibleDialog, reinterpret_cast<LPARAM>(&dialog));
        if (dialog) {
            if (select) {
                // SendMessageA waits until the dialog thread, which pumps messages in its modal
                // loop, has moved the selection; TRUE marks lParam as a path string. OK is posted
                // afterwards, so it arrives after the selection.
                SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(select));
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            } else {
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        Sleep(20);
    }
}

TEST(FolderDialog, ChosenFolderGetsOneBackslashCancelGivesNothing)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    struct Case
    {
        const char* select;
        std::string expected;
    };
    // A root keeps its single backslash, the Windows directory gets one appended, and cancel gives
    // an empty string.
    const Case cases[] = {{"C:\\", "C:\\"}, {windows, std::string(windows) + "\\"}, {nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select ? c.select : "cancel");
        std::atomic<bool> done{false};
        // The dialog runs on this thread, so the helper is handed this thread's id. std::ref
        // passes the atomic itself, which std::thread could not copy.
        std::thread helper(DriveFolderDialog, GetCurrentThreadId(), c.select, std::ref(done));
        const std::string chosen = BrowseForFolder(nullptr, "Zielordner w\xE4hlen");
        // Setting done ends the helper's polling if the dialog closed without it, and join waits
        // for the helper before the next case starts.
        done = true;
        helper.join();
        EXPECT_EQ(chosen, c.expected);
    }
}

} // namespace
