/*
 * Win32 helpers for finding windows, building grey and masked icons, turning a bitmap into a
 * window region and choosing a folder. Windows are gathered through EnumWindows into a WindowList.
 * The icon and region code draws between memory device contexts and bitmaps held in KZ wrappers.
 * CreateRegionFromBitmap copies the bitmap into a 32-bit DIB, scans it row by row, and passes each
 * run of non-key pixels to RegionBuilder, which gathers rectangles in batches and ORs the
 * resulting region pieces into one region.
 */
#include "core/WindowUtil.h"

#include "core/ComInit.h"
#include "core/Handles.h"

#include <mbstring.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdlib>
#include <utility>

BOOL CALLBACK AddWindowToList(HWND window, LPARAM list)
{
    // EnumWindows hands the list's address back as the LPARAM; returning TRUE keeps the
    // enumeration going, so every top-level window is added.
    reinterpret_cast<WindowList*>(list)->push_back(window);
    return TRUE;
}

WindowList ListTopLevelWindows()
{
    WindowList list;
    EnumWindows(AddWindowToList, reinterpret_cast<LPARAM>(&list));
    return list;
}

HWND FindWindowByTitle(const char* text)
{
    if (!text)
        return nullptr;
    for (HWND window : ListTopLevelWindows()) {
        char title[MAX_PATH] = {};
        GetWindowTextA(window, title, MAX_PATH);
        // A substring test, not equality: the first window in enumeration order whose title
        // contains text wins, so "Note" matches "Notepad". Titles are cut to MAX_PATH-1
        // characters, and an empty text matches the first window listed.
        if (_mbsstr(reinterpret_cast<const unsigned char*>(title), reinterpret_cast<const unsigned char*>(text)))
            return window;
    }
    return nullptr;
}

HICON MakeGreyIcon(HICON icon, bool flat)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return nullptr;
    KZ::GdiObject<HBITMAP> mask(info.hbmMask);
    KZ::GdiObject<HBITMAP> colour(info.hbmColor);
    KZ::WindowDC desktop(GetDesktopWindow());
    KZ::MemoryDC source(CreateCompatibleDC(desktop.Get()));
    KZ::MemoryDC target(CreateCompatibleDC(desktop.Get()));
    BITMAP bitmap = {};
    if (!desktop.Get() || !source.Get() || !target.Get() || !colour.Get() ||
        !GetObjectA(colour.Get(), sizeof(bitmap), &bitmap))
        return nullptr;
    // For an icon the hotspot is its centre, so doubling it gives the size: a 32x32 icon has
    // hotspot 16.
    const int width = static_cast<int>(2 * info.xHotspot);
    const int height = static_cast<int>(2 * info.yHotspot);
    KZ::GdiObject<HBITMAP> grey(CreateBitmap(width, height, bitmap.bmPlanes, bitmap.bmBitsPixel, nullptr));
    if (!grey.Get())
        return nullptr;
    {
        KZ::Selection fromColour(source.Get(), colour.Get());
        KZ::Selection intoGrey(target.Get(), grey.Get());
        BitBlt(target.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF pixel = GetPixel(target.Get(), x, y);
                // Pure black pixels are kept as they are; every other pixel is recoloured.
                if (pixel == 0)
                    continue;
                // Luminance weights: pure red (255,0,0) gives 0.299*255 = 76.2, which is truncated
                // to 76. With flat, every coloured pixel becomes 128.
                const int g = flat ? 128
                                   : static_cast<int>(0.299 * GetRValue(pixel) + 0.587 * GetGValue(pixel) +
                                                      0.114 * GetBValue(pixel));
                SetPixel(target.Get(), x, y, RGB(g, g, g));
            }
        }
    }
    // The new icon reuses the original mask with the grey colour bitmap.
    ICONINFO greyInfo = {TRUE, info.xHotspot, info.yHotspot, info.hbmMask, grey.Get()};
    return CreateIconIndirect(&greyInfo);
}

bool BuildIconInfoFromBitmap(HDC dc, HBITMAP bitmap, ICONINFO& info, COLORREF key)
{
    BITMAP size = {};
    GetObjectA(bitmap, sizeof(size), &size);
    KZ::MemoryDC maskDC(CreateCompatibleDC(dc));
    KZ::MemoryDC colourDC(CreateCompatibleDC(dc));
    info.fIcon = TRUE;
    info.xHotspot = 0;
    info.yHotspot = 0;
    // A 1-bit mask of the bitmap's size. The colour copy is a DIB section, so the caller's bitmap
    // is left untouched. The function returns true in every case, and the caller owns both bitmaps
    // put into info.
    HBITMAP mask = CreateBitmap(size.bmWidth, size.bmHeight, 1, 1, nullptr);
    HBITMAP colour = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    {
        KZ::Selection intoMask(maskDC.Get(), mask);
        KZ::Selection intoColour(colourDC.Get(), colour);
        // Colour to monochrome: pixels of the background colour become white.
        const COLORREF background = SetBkColor(colourDC.Get(), key);
        BitBlt(maskDC.Get(), 0, 0, size.bmWidth, size.bmHeight, colourDC.Get(), 0, 0, SRCCOPY);
        // Monochrome to colour: white becomes the background (black), black the text colour.
        SetBkColor(colourDC.Get(), RGB(0, 0, 0));
        const COLORREF text = SetTextColor(colourDC.Get(), RGB(255, 255, 255));
        // SRCAND with the converted mask zeroes the key-coloured pixels in the colour copy and
        // keeps the rest. Where the mask is 1, the colour is then 0, so the screen shows through.
        BitBlt(colourDC.Get(), 0, 0, size.bmWidth, size.bmHeight, maskDC.Get(), 0, 0, SRCAND);
        // Both colours are restored before the selections are undone.
        SetTextColor(colourDC.Get(), text);
        SetBkColor(colourDC.Get(), background);
    }
    info.hbmMask = mask;
    info.hbmColor = colour;
    return true;
}

HICON CreateMaskedIcon(HDC dc, HBITMAP bitmap, COLORREF key)
{
    ICONINFO info = {};
    // The result is ignored because the builder always returns true.
    BuildIconInfoFromBitmap(dc, bitmap, info, key);
    // Both bitmaps are ours; the icon keeps copies.
    KZ::GdiObject<HBITMAP> colour(info.hbmColor);
    KZ::GdiObject<HBITMAP> mask(info.hbmMask);
    return CreateIconIndirect(&info);
}

namespace {

// The buffer grows by 100 rectangles at a time. At 2000 rectangles a piece is made, so the buffer
// never exceeds 2000: 4500 runs give pieces of 2000, 2000 and 500.
constexpr DWORD kRectsPerStep = 100;
constexpr DWORD kRectsPerRegion = 2000;

// Rectangles gathered in movable global memory and turned into region pieces.
class RegionBuilder
{
public:
    RegionBuilder()
    {
        // The block stays locked for the builder's whole life, so m_data can be used between
        // calls.
        m_block = GlobalAlloc(GMEM_MOVEABLE, Bytes());
        Lock();
        Reset();
    }
    ~RegionBuilder()
    {
        GlobalUnlock(m_block);
        GlobalFree(m_block);
    }
    RegionBuilder(const RegionBuilder&) = delete;
    RegionBuilder& operator=(const RegionBuilder&) = delete;

    void Add(LONG left, LONG top, LONG right, LONG bottom)
    {
        if (m_data->rdh.nCount >= m_room) {
            // A movable block must be unlocked to be reallocated and then locked again, because
            // its address can change.
            GlobalUnlock(m_block);
            m_room += kRectsPerStep;
            HGLOBAL grown = GlobalReAlloc(m_block, Bytes(), GMEM_MOVEABLE);
            if (!grown)
                std::abort(); // out of memory ends the process
            m_block = grown;
            Lock();
        }
        RECT& rect = reinterpret_cast<RECT*>(m_data->Buffer)[m_data->rdh.nCount++];
        SetRect(&rect, left, top, right, bottom);
        // Reset starts the bound inverted at (MAXLONG, MAXLONG, 0, 0), so the first rectangle sets
        // left and top.
        RECT& bound = m_data->rdh.rcBound;
        bound.left = left < bound.left ? left : bound.left;
        bound.top = top < bound.top ? top : bound.top;
        bound.right = right > bound.right ? right : bound.right;
        bound.bottom = bottom > bound.bottom ? bottom : bound.bottom;
        if (m_data->rdh.nCount == kRectsPerRegion)
            Flush();
    }

    // ExtCreateRegion takes a limited number of rectangles at once: pieces are OR-ed.
    void Flush()
    {
        // The whole buffer size is passed; the header's nCount tells how many rectangles are in
        // use. If a piece fails, m_result stays as it was, and the next valid piece can still
        // become the result.
        KZ::GdiObject<HRGN> piece(ExtCreateRegion(nullptr, Bytes(), m_data));
        if (m_result.IsValid() && piece.IsValid())
            CombineRgn(m_result.Get(), m_result.Get(), piece.Get(), RGN_OR);
        else if (piece.IsValid())
            m_result = std::move(piece);
        Reset();
    }

    // The caller owns the region, which is null when no piece was ever created.
    HRGN TakeResult() { return m_result.Release(); }

private:
    DWORD Bytes() const { return static_cast<DWORD>(sizeof(RGNDATAHEADER) + m_room * sizeof(RECT)); }
    void Lock()
    {
        m_data = m_block ? static_cast<RGNDATA*>(GlobalLock(m_block)) : nullptr;
        if (!m_data)
            std::abort(); // out of memory ends the process
    }
    void Reset()
    {
        m_data->rdh.dwSize = sizeof(RGNDATAHEADER);
        m_data->rdh.iType = RDH_RECTANGLES;
        m_data->rdh.nCount = 0;
        m_data->rdh.nRgnSize = 0;
        SetRect(&m_data->rdh.rcBound, MAXLONG, MAXLONG, 0, 0);
    }

    DWORD m_room = kRectsPerStep;
    HGLOBAL m_block = nullptr;
    RGNDATA* m_data = nullptr;
    KZ::GdiObject<HRGN> m_result;
};

} // namespace

// Key is compared with each raw 32-bit DIB pixel, whose low byte is blue, so it is not a COLORREF:
// pure red is 0x00FF0000.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, DWORD key)
{
    if (!bitmap)
        return nullptr;
    KZ::MemoryDC pixelsDC(CreateCompatibleDC(nullptr));
    BITMAP size = {};
    if (!pixelsDC.Get() || !GetObjectA(bitmap, sizeof(size), &size))
        return nullptr;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = size.bmWidth;
    header.biHeight = size.bmHeight; // bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    KZ::GdiObject<HBITMAP> pixels(
        CreateDIBSection(pixelsDC.Get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!pixels.Get() || !bits)
        return nullptr;
    KZ::Selection intoPixels(pixelsDC.Get(), pixels.Get());
    KZ::MemoryDC sourceDC(CreateCompatibleDC(pixelsDC.Get()));
    if (!sourceDC.Get())
        return nullptr;
    KZ::Selection fromBitmap(sourceDC.Get(), bitmap);
    BitBlt(pixelsDC.Get(), 0, 0, size.bmWidth, size.bmHeight, sourceDC.Get(), 0, 0, SRCCOPY);
    // Pending GDI drawing must reach the bits before they are read directly.
    GdiFlush();
    BITMAP dib = {};
    GetObjectA(pixels.Get(), sizeof(dib), &dib);
    LONG rowBytes = dib.bmWidthBytes;
    // DIB rows are padded to a multiple of 4 bytes; at 32 bits per pixel, width*4 already is one.
    if (rowBytes % 4)
        rowBytes += 4 - rowBytes % 4;

    RegionBuilder region;
    // A positive height makes rows bottom-up, so the top row is the last in memory and the pointer
    // walks backwards.
    const BYTE* row = static_cast<const BYTE*>(bits) + static_cast<size_t>(rowBytes) * (size.bmHeight - 1);
    for (LONG y = 0; y < size.bmHeight; ++y, row -= rowBytes) {
        const DWORD* pixel = reinterpret_cast<const DWORD*>(row);
        for (LONG x = 0; x < size.bmWidth; ++x) {
            const LONG start = x;
            // x stops on the key pixel that ends the run, and the for loop's ++x steps past it:
            // for the row key,A,A,key,B this gives runs [1,3) and [4,5), each one pixel high.
            while (x < size.bmWidth && pixel[x] != key)
                ++x;
            if (x > start)
                region.Add(start, y, x, y + 1);
        }
    }
    region.Flush();
    return region.TakeResult();
}

std::string BrowseForFolder(HWND owner, const char* title)
{
    char path[MAX_PATH] = {};
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = path;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    LPITEMIDLIST items = SHBrowseForFolderA(&browse);
    // Null when the dialog is cancelled.
    if (!items)
        return std::string();
    // An item without a file-system path (such as a virtual folder) gives no folder.
    std::string folder;
    if (SHGetPathFromIDListA(items, path) && path[0]) {
        folder = path;
        // A trailing backslash is added so names can be appended; a root such as "C:\" already has
        // one.
        if (folder.back() != '\\')
            folder += '\\';
    }
    ComRef<IMalloc> allocator;
    // The item list is allocated by the shell and freed through its allocator.
    if (SUCCEEDED(SHGetMalloc(allocator.Put())) && allocator)
        allocator->Free(items);
    return folder;
}
