#pragma once
// The library's basic pixel buffer: a rectangle of pixels in one format with a row pitch,
// an embedded palette, a colour key and an ownership flag, and the conversion matrix
// between formats that every format change of the library rests on.

#include "graphic/Palette.h"
#include "graphic/PixelFormat.h"

#include <cstdint>

namespace KZ::Graphic {

class ImageData
{
public:
    ImageData(); // no memory, every field 0, an empty palette
    // Deep copy at the tight pitch: this class's own CreateData, then palette, key, rows.
    ImageData(const ImageData& other);
    // As the copy, but through the virtual CreateData, so a derived object stays derived.
    ImageData& operator=(const ImageData& other);

    // Virtual slots, in this order.
    virtual ~ImageData();
    // Converts the rectangle (w = 0: width, h = 0: height) in place; unchanged on failure.
    virtual bool ConvertSelfTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y,
                               int32_t w, int32_t h);
    // Uses the caller's buffer (pitch 0: the tight row size); palette and key are kept.
    virtual void AttachData(int32_t width, int32_t height, int32_t pitch, int32_t format, uint8_t* buffer);
    // Owned, zero-filled pitch x height bytes (pitch 0: tight); indexed formats get a
    // zeroed palette of 256, 16, 4 or 2 entries, others an empty one. Always true.
    virtual bool CreateData(int32_t width, int32_t height, int32_t format, int32_t pitch);

    // Converts the rectangle (x, y, w, h) of this object into target, which already holds
    // memory of its format for w x h pixels at its pitch. keyFlag 0: no colour key.
    // A rectangle outside this object or the target fails with a log line, untouched.
    // The target's palette is never changed.
    bool ConvertInto(ImageData* target, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y, int32_t w,
                     int32_t h) const;
    // A new object of the format (pitch 0: the format's row size for this width), owned by
    // the caller; NULL on failure. An Indexed8 result gets this object's colours in 256
    // entries (black beyond its own), as ConvertSelfTo to Indexed8 does.
    ImageData* ConvertTo(int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB, int32_t x, int32_t y,
                         int32_t w, int32_t h) const;

    uint8_t* GetData() const { return m_data; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetPitch() const { return m_pitch; }
    int32_t GetFormat() const { return m_format; }
    uint32_t GetColorKey() const { return m_colourKey; }
    void SetColorKey(uint32_t key) { m_colourKey = key; }
    uint8_t HasColorKey() const { return m_hasColourKey; }
    void SetHasColorKey(uint8_t has) { m_hasColourKey = has; }
    uint8_t GetOwnsData() const { return m_ownsData; }
    // Owned memory must come from AllocatePixels: it is released with FreePixels.
    void SetOwnsData(uint8_t owns) { m_ownsData = owns; }
    Palette& GetPalette() { return m_palette; }
    const Palette& GetPalette() const { return m_palette; }
    void SetPalette(const Palette& palette) { m_palette = palette; }
    bool HasPalette() const { return m_palette.GetCount() != 0; }

    int32_t GetRowBytes() const;      // tight row size for the format and width
    int32_t GetBitsPerPixel() const;  // RGB555 counts 15
    int32_t GetBytesPerPixel() const; // 0 below 8 bits
    int64_t GetPackedSize() const;    // tight row size x height
    int64_t GetDataSize() const;      // pitch x height

    // Row y, or the first row when y lies outside.
    uint8_t* GetRow(int32_t y) const;
    // The pixel's first byte (below 8 bits the byte that holds it), or data when outside.
    uint8_t* GetPixelPtr(int32_t x, int32_t y) const;
    // The raw pixel value (24 bits as blue | green << 8 | red << 16); 0 without data.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // The pixel as 0xAARRGGBB; indexed and Alpha8 pixels through the palette.
    uint32_t GetPixelARGB(int32_t x, int32_t y) const;

    // Zero-filled pixel memory; 0 bytes gives NULL (not a failure). A size that does not
    // fit the address space counts as the allocator failing: the process ends.
    static uint8_t* AllocatePixels(int64_t bytes);
    static void FreePixels(uint8_t* data);

protected:
    void FreeOwnedData(); // releases owned memory; data NULL, ownsData 0
    // Releases owned memory and sets format, size, tight row bytes and pitch (0: tight).
    void SetShape(int32_t width, int32_t height, int32_t pitch, int32_t format);
    // Pitch 0: the format's row size for this width; w, h 0: this width and height.
    void ApplyDefaults(int32_t format, int32_t& pitch, int32_t& w, int32_t& h) const;
    // Copies the palette, the key and the rows of other into this object's rows.
    void CopyContentFrom(const ImageData& other);
    // What ConvertInto checks before it touches a target of the format: the pair exists and
    // the rectangle (w, h resolved) lies inside this object. Logs ConvertInto's line if not.
    bool CanConvert(int32_t format, uint8_t keyFlag, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Makes result (an empty object of the caller's class) the conversion of the rectangle
    // (w, h resolved): checked before anything is allocated, then the virtual CreateData and
    // ConvertInto; an Indexed8 result gets this object's colours in 256 entries.
    enum class NewConversion
    {
        Done,
        Refused,
        NotCreated,
        NotConverted
    };
    NewConversion ConvertIntoNew(ImageData& result, int32_t format, int32_t pitch, uint8_t keyFlag, uint32_t keyRGB,
                                 int32_t x, int32_t y, int32_t w, int32_t h) const;

    uint8_t* m_data = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_rowBytes = 0;
    uint32_t m_colourKey = 0;
    int32_t m_format = PixelFormatNone;
    Palette m_palette{0u};
    uint8_t m_ownsData = 0;
    uint8_t m_hasColourKey = 0;
};

} // namespace KZ::Graphic
