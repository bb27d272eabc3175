#pragma once
// Colour table of indexed pixel data: a counted array of red, green, blue triples, with
// the palette file (6-byte header and 768 colour bytes) and the headerless 768-byte PAL.

#include <windows.h>

#include <cstdint>

namespace KZ::Graphic {

class Palette
{
public:
    Palette();                        // 256 black entries
    explicit Palette(uint32_t count); // count black entries; 0 gives an empty palette
    Palette(const Palette& other);
    Palette& operator=(const Palette& other);
    ~Palette();

    bool Create(uint32_t count); // a zero-filled block of count entries; always true
    bool Destroy();              // no block, count 0; always true

    uint8_t* GetData() { return m_rgb; }
    const uint8_t* GetData() const { return m_rgb; }
    uint32_t GetCount() const { return m_count; }

    // Out of range or no block: a log line and false (0 for the channel getters).
    bool SetColor(uint32_t index, uint8_t red, uint8_t green, uint8_t blue);
    uint8_t Red(uint32_t index) const;
    uint8_t Green(uint32_t index) const;
    uint8_t Blue(uint32_t index) const;
    // 0x00RRGGBB of an entry, through the three getters (each logs when out of range).
    uint32_t ColorWord(uint32_t index) const;

    // Index of the first exact match of 0x00RRGGBB, else of the first entry with the
    // least distance below 945 (3 x the summed channel differences), else 0.
    int FindNearestColor(uint32_t colour) const;

    bool operator==(const Palette& other) const;
    bool operator!=(const Palette& other) const { return !(*this == other); }

    // Handles are read or written at their current position and never closed;
    // INVALID_HANDLE_VALUE means none. A rejected header leaves the palette unchanged.
    bool Load(const char* path);
    bool LoadFromHandle(HANDLE file);
    bool LoadAt(HANDLE file); // 768 colour bytes; a short read leaves black entries
    bool LoadPAL(const char* path);
    bool LoadPALAt(HANDLE file);
    // The header and always 768 colour bytes (missing entries black, extra ones left out).
    bool Save(const char* path) const;
    bool SaveAt(HANDLE file) const; // count x 3 colour bytes
    // Failures of the writes (a full disk) are reported, never taken for success.

private:
    uint8_t Channel(uint32_t index, int channel, const char* name, const char* getter) const;
    bool LoadFile(const char* path, const char* name, bool (Palette::*read)(HANDLE));
    bool ReadHeaderAndColours(HANDLE file);
    bool ReadColours(HANDLE file, const char* failureText);

    uint8_t* m_rgb = nullptr;
    uint32_t m_count = 0;
};

// One shared palette, refilled by each call with a grey ramp of count entries from black
// to white. A single entry is black.
Palette* GetGreyPalette(uint32_t count);

} // namespace KZ::Graphic
