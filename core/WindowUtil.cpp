#include "core/WindowUtil.h"

#include "core/ComInit.h"

#include <mbstring.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdlib>

BOOL CALLBACK AddWindowToList(HWND window, LPARAM list)
{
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
        if (_mbsstr(reinterpret_cast<const unsigned char*>(title), reinterpret_cast<const unsigned char*>(text)))
            return window;
    }
    return nullptr;
}

namespace {

class MemoryDC
{
public:
    explicit MemoryDC(HDC compatible) : m_dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDC()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

class GdiObject
{
public:
    explicit GdiObject(HGDIOBJ object = nullptr) : m_object(object) {}
    ~GdiObject()
    {
        if (m_object)
            DeleteObject(m_object);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HGDIOBJ Get() const { return m_object; }
    HGDIOBJ Release()
    {
        HGDIOBJ object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    HGDIOBJ m_object;
};

class WindowDC
{
public:
    explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDC()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// Selects an object for the holder's lifetime.
class Selection
{
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(m_dc, m_previous); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace

HICON MakeGreyIcon(HICON icon, bool flat)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return nullptr;
    GdiObject mask(info.hbmMask);
    GdiObject colour(info.hbmColor);
    WindowDC desktop(GetDesktopWindow());
    MemoryDC source(desktop.Get());
    MemoryDC target(desktop.Get());
    BITMAP bitmap = {};
    if (!desktop.Get() || !source.Get() || !target.Get() || !colour.Get() ||
        !GetObjectA(colour.Get(), sizeof(bitmap), &bitmap))
        return nullptr;
    const int width = static_cast<int>(2 * info.xHotspot);
    const int height = static_cast<int>(2 * info.yHotspot);
    GdiObject grey(CreateBitmap(width, height, bitmap.bmPlanes, bitmap.bmBitsPixel, nullptr));
    if (!grey.Get())
        return nullptr;
    {
        Selection fromColour(source.Get(), colour.Get());
        Selection intoGrey(target.Get(), grey.Get());
        BitBlt(target.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const COLORREF pixel = GetPixel(target.Get(), x, y);
                if (pixel == 0)
                    continue;
                const int g = flat ? 128
                                   : static_cast<int>(0.299 * GetRValue(pixel) + 0.587 * GetGValue(pixel) +
                                                      0.114 * GetBValue(pixel));
                SetPixel(target.Get(), x, y, RGB(g, g, g));
            }
        }
    }
    ICONINFO greyInfo = {TRUE, info.xHotspot, info.yHotspot, info.hbmMask, static_cast<HBITMAP>(grey.Get())};
    return CreateIconIndirect(&greyInfo);
}

bool BuildIconInfoFromBitmap(HDC dc, HBITMAP bitmap, ICONINFO& info, COLORREF key)
{
    BITMAP size = {};
    GetObjectA(bitmap, sizeof(size), &size);
    MemoryDC maskDC(dc);
    MemoryDC colourDC(dc);
    info.fIcon = TRUE;
    info.xHotspot = 0;
    info.yHotspot = 0;
    HBITMAP mask = CreateBitmap(size.bmWidth, size.bmHeight, 1, 1, nullptr);
    HBITMAP colour = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    {
        Selection intoMask(maskDC.Get(), mask);
        Selection intoColour(colourDC.Get(), colour);
        // Colour to monochrome: pixels of the background colour become white.
        const COLORREF background = SetBkColor(colourDC.Get(), key);
        BitBlt(maskDC.Get(), 0, 0, size.bmWidth, size.bmHeight, colourDC.Get(), 0, 0, SRCCOPY);
        // Monochrome to colour: white becomes the background (black), black the text colour.
        SetBkColor(colourDC.Get(), RGB(0, 0, 0));
        const COLORREF text = SetTextColor(colourDC.Get(), RGB(255, 255, 255));
        BitBlt(colourDC.Get(), 0, 0, size.bmWidth, size.bmHeight, maskDC.Get(), 0, 0, SRCAND);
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
    BuildIconInfoFromBitmap(dc, bitmap, info, key);
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

namespace {

constexpr DWORD kRectsPerStep = 100;
constexpr DWORD kRectsPerRegion = 2000;

// Rectangles gathered in movable global memory and turned into region pieces.
class RegionBuilder
{
public:
    RegionBuilder()
    {
        m_block = GlobalAlloc(GMEM_MOVEABLE, Bytes());
        Lock();
        Reset();
    }
    ~RegionBuilder()
    {
        GlobalUnlock(m_block);
        GlobalFree(m_block);
        if (m_result)
            DeleteObject(m_result);
    }
    RegionBuilder(const RegionBuilder&) = delete;
    RegionBuilder& operator=(const RegionBuilder&) = delete;

    void Add(LONG left, LONG top, LONG right, LONG bottom)
    {
        if (m_data->rdh.nCount >= m_room) {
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
        HRGN piece = ExtCreateRegion(nullptr, Bytes(), m_data);
        if (m_result && piece) {
            CombineRgn(m_result, m_result, piece, RGN_OR);
            DeleteObject(piece);
        } else if (piece) {
            m_result = piece;
        }
        Reset();
    }

    HRGN TakeResult()
    {
        HRGN result = m_result;
        m_result = nullptr;
        return result;
    }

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
    HRGN m_result = nullptr;
};

} // namespace

HRGN CreateRegionFromBitmap(HBITMAP bitmap, DWORD key)
{
    if (!bitmap)
        return nullptr;
    MemoryDC pixelsDC(nullptr);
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
    GdiObject pixels(CreateDIBSection(pixelsDC.Get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                      &bits, nullptr, 0));
    if (!pixels.Get() || !bits)
        return nullptr;
    Selection intoPixels(pixelsDC.Get(), pixels.Get());
    MemoryDC sourceDC(pixelsDC.Get());
    if (!sourceDC.Get())
        return nullptr;
    Selection fromBitmap(sourceDC.Get(), bitmap);
    BitBlt(pixelsDC.Get(), 0, 0, size.bmWidth, size.bmHeight, sourceDC.Get(), 0, 0, SRCCOPY);
    GdiFlush();
    BITMAP dib = {};
    GetObjectA(pixels.Get(), sizeof(dib), &dib);
    LONG rowBytes = dib.bmWidthBytes;
    if (rowBytes % 4)
        rowBytes += 4 - rowBytes % 4;

    RegionBuilder region;
    const BYTE* row = static_cast<const BYTE*>(bits) + static_cast<size_t>(rowBytes) * (size.bmHeight - 1);
    for (LONG y = 0; y < size.bmHeight; ++y, row -= rowBytes) {
        const DWORD* pixel = reinterpret_cast<const DWORD*>(row);
        for (LONG x = 0; x < size.bmWidth; ++x) {
            const LONG start = x;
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
    if (!items)
        return std::string();
    // An item without a file-system path (such as a virtual folder) gives no folder.
    std::string folder;
    if (SHGetPathFromIDListA(items, path) && path[0]) {
        folder = path;
        if (folder.back() != '\\')
            folder += '\\';
    }
    ComRef<IMalloc> allocator;
    if (SUCCEEDED(SHGetMalloc(allocator.Put())) && allocator)
        allocator->Free(items);
    return folder;
}
