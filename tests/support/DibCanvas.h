#pragma once
// A 32-bit top-down DIB section selected into a memory DC: GDI's own view of pixels, for
// tests that let GDI draw or copy into memory and read the words back.

#include <windows.h>

#include <cstdint>

struct DibCanvas
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr; // null when the section could not be made
    int width, height;

    DibCanvas(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dc && bitmap) {
            pixels = static_cast<uint32_t*>(bits);
            old = SelectObject(dc, bitmap);
        }
    }
    ~DibCanvas()
    {
        if (old)
            SelectObject(dc, old);
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    // 0x00RRGGBB: the fourth byte of the word is dropped.
    uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};
