#pragma once
// A packed DIB placed twice in guarded bytes for ImageDataFromPackedDIB. On its own it ends
// at the guard, so a read past its last byte faults at once. As a BMP file holds it, it lies
// behind a 14-byte file header in a file that starts at the other guard: its header is not
// 4-byte aligned (at the end of the guard its address would follow from its size alone),
// and a read more than 14 bytes in front of it faults. The file header's bytes are not
// zero, unlike the page slack in front of the DIB alone, so a reader that looks in front of
// its bytes reads differently in the two.

#include "graphic/ImageData.h"
#include "graphic/PackedDIB.h"
#include "tests/support/GuardedMemory.h"

#include <windows.h>

#include <cstring>
#include <string>

class GuardedDIB
{
public:
    GuardedDIB(const void* dib, size_t size)
        : m_size(size), m_alone(dib, size), m_file(sizeof(BITMAPFILEHEADER) + size, GuardedBytes::Align::Start)
    {
        if (!m_file.IsValid())
            return;
        BITMAPFILEHEADER header = {};
        header.bfType = 0x4D42; // "BM"
        header.bfSize = DWORD(sizeof(header) + size);
        header.bfReserved1 = header.bfReserved2 = 0xFFFF;
        header.bfOffBits = DWORD(sizeof(header) + sizeof(BITMAPINFOHEADER));
        std::memcpy(m_file.Data(), &header, sizeof(header));
        if (size != 0)
            std::memcpy(m_file.Data() + sizeof(header), dib, size);
    }

    // Why a placement could not be had, or empty.
    std::string Error() const
    {
        return !m_alone.IsValid() ? m_alone.Error() : !m_file.IsValid() ? m_file.Error() : std::string();
    }
    const uint8_t* Data() const { return m_alone.Data(); }
    KZ::Graphic::ImageData Read() const { return KZ::Graphic::ImageDataFromPackedDIB(m_alone.Data(), m_size); }
    KZ::Graphic::ImageData ReadInFile() const
    {
        return KZ::Graphic::ImageDataFromPackedDIB(m_file.Data() + sizeof(BITMAPFILEHEADER), m_size);
    }

private:
    size_t m_size;
    GuardedBytes m_alone;
    GuardedBytes m_file;
};
