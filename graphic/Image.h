#pragma once
// Sprite and bitmap value class: pixels of one depth, a colour key and an optional run
// list (the CompressList) that marks the transparent pixels of each row. Reads and writes
// the library's own image file, headerless BTN files and uncompressed TGA files.

#include "graphic/PutImageFlags.h"

#include <windows.h>

#include <cstdint>

struct IIOStream;

namespace KZ::Graphic {

class Palette;
class ImageData;
class GFXPage;

class Image
{
public:
    // Image files come from outside: no image may hold more pixel bytes than this.
    static constexpr uint64_t kMaxDataSize = 256ull * 1024 * 1024;

    Image();
    explicit Image(const char* path);  // empty, then Load
    explicit Image(IIOStream& stream); // empty, then LoadFromStream
    Image(uint16_t width, uint16_t height, uint8_t depth, uint32_t extra, uint32_t colorKey);
    Image(const Image& image);
    explicit Image(const Image* image);
    // Formats without an Image depth, and sizes above 65,535, leave the image empty.
    explicit Image(const ImageData& data);
    Image& operator=(const Image& image);
    ~Image();

    // Zero-filled pixels. False with a log line, the image empty, for a depth outside
    // 1, 2, 4, 8, 15, 16, 24, 32 or more than kMaxDataSize bytes. A width or height of 0
    // gives an empty image that keeps its size and depth: GetData() is NULL, nothing
    // draws it, and it saves and loads back as it was.
    bool Create(uint16_t width, uint16_t height, uint8_t depth, uint32_t extra, uint32_t colorKey);
    // Frees pixels and list; the colour key keeps its value.
    void Reset();

    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    uint8_t GetDepth() const { return m_depth; }
    uint8_t* GetData() const { return m_pData; }
    uint32_t GetColorKey() const { return m_colorKey; } // native form of the depth
    uint32_t GetExtra() const { return m_extra; }
    // The run list (encoding 1, RunList.h) or NULL. The block is GMEM_FIXED, so the
    // handle is also its address: GetCompressListBytes.
    HGLOBAL GetCompressList() const { return m_hCompressList; }
    const uint8_t* GetCompressListBytes() const { return static_cast<const uint8_t*>(m_hCompressList); }
    uint32_t GetCompressListSize() const { return m_nCompressListSize; }
    uint32_t GetPitch() const;    // row size by the depth table, no padding; 0 for other depths
    uint32_t GetDataSize() const; // row size x height
    // Bytes per pixel: 8 -> 1, 15 and 16 -> 2, 24 -> 3, 32 -> 4; others log and give 0.
    static uint32_t GetFaktor(uint8_t depth);

    // Own image file (types 1, 5, 6, 7). Handles are used at their position, never closed.
    bool Load(const char* path);
    bool LoadFromHandle(HANDLE file);
    bool LoadFromStream(IIOStream& stream);        // closes the stream once its state was good
    bool LoadAt(HANDLE file, uint8_t depth);       // width, height, key and pixels
    bool LoadBTN(const char* path, uint8_t depth); // depth 16 is read as 15
    bool LoadBTNAt(HANDLE file, uint8_t depth);
    bool LoadTGA(const char* path); // types 1 to 3 (uncompressed), 8, 15, 16, 24 and 32 bits
    // Type 1, 5 (run list), 6 (palette) or 7 (both). A short write is a failure.
    bool Save(const char* path, bool withRunList, const Palette* palette) const;
    bool SaveAt(HANDLE file) const;

    // Native pixel values; outside the image GetPixel gives 0 and SetPixel does nothing.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;
    void SetPixel(uint32_t x, uint32_t y, uint32_t value);
    void SetColorKey(uint32_t rgb); // 0x00RRGGBB (a palette index up to 8 bits)
    uint32_t GetColorKeyRGB(const Palette* palette) const;

    // Changes the depth in place; the run list is kept. False with one log line on failure.
    bool Convert(uint8_t depth, const Palette* palette);
    // Builds the run list from the colour key (write) or only measures it; the list size.
    uint32_t Compress(bool write);
    // A new image of the rectangle (cut at the image's edges) owned by the caller, or NULL.
    Image* GetSubImage(uint16_t x, uint16_t y, uint16_t width, uint16_t height) const;
    // A new ImageData owned by the caller; NULL with a line for an image without pixels.
    ImageData* ToImageData() const;

    // Drawing onto pages and reading back (ImagePut*.cpp, ImageGet.cpp). PutImage adds the
    // page's origin and converts the image to the page's depth for good; the others take
    // page coordinates. Lock-required pages are locked around the pixel work.
    bool PutImage(GFXPage* page, int32_t x, int32_t y, PutImageFlags flags = PutImageFlags::None,
                  Image* mask = nullptr);
    bool PutImageReplaceColor(GFXPage* page, int32_t x, int32_t y, uint8_t from, uint8_t to);
    // Rows scaled by the width table (n + 1 entries, 0 <= offset < n) and centred.
    bool PutImageScale(GFXPage* page, int32_t x, int32_t y, const float* table, float offset, uint32_t n,
                       uint32_t unused = 0);
    bool GetImage(GFXPage* page, int32_t x, int32_t y);
    bool GetNewImage(GFXPage* page, int32_t x, int32_t y, uint16_t width, uint16_t height);

    // PutImage's drawers, over an area it has clipped and locked.
    void CopyRows(const PutArea& area) const;
    void PutCompressed(const PutArea& area) const;
    void PutCompressedAlpha(const PutArea& area, const Image* mask) const;
    void PutCompressedAlphaMask(const PutArea& area, const Image* mask) const;
    // One visible run of bytes page bytes: blended with this image's pixels at image by
    // alpha >> 3, or with colour where alpha is above 7.
    void PutAlphaMaskSector(uint8_t* page, const uint8_t* image, const uint8_t* alpha, uint32_t bytes) const;
    static void PutAlphaSector(uint8_t* page, const uint8_t* alpha, uint32_t bytes, uint32_t colour, uint8_t depth);

private:
    enum class GetResult
    {
        Copied,
        NothingOverlaps,
        Failed
    };
    GetResult CopyFromPage(GFXPage* page, int32_t x, int32_t y);
    bool Allocate(uint16_t width, uint16_t height, uint8_t depth, uint32_t extra, uint32_t colorKey);
    void CopyFrom(const Image& image);
    void FreeCompressList(const char* failureText);
    // Takes a list read from a file: kept when it fits the image, else freed with a line.
    void AdoptCompressList(HGLOBAL list, uint32_t size);
    template <class Source>
    bool ReadImageFile(Source& source);
    template <class Source>
    bool ReadBody(Source& source, uint8_t depth);
    bool ReadBTN(HANDLE file, uint8_t depth);
    bool WriteBody(HANDLE file) const;

    uint8_t m_depth = 0;
    HGLOBAL m_hCompressList = nullptr;
    uint8_t* m_pData = nullptr;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t m_nCompressListSize = 0;
    uint32_t m_extra = 0;
    uint32_t m_colorKey = 0;
};

} // namespace KZ::Graphic
