/*
 * Keeps a heap block of red, green, blue triples together with its entry count, and Create and
 * Destroy are the only members that replace that block. Every accessor checks the index against
 * the count and the block against null before touching it. Path loads go through LoadFile, which
 * opens the file, hands the handle to a reader chosen by member pointer, and closes it afterwards.
 * The palette-file reader checks a 6-byte header before 256 entries are read, while the PAL reader
 * takes the colour bytes directly. GetGreyPalette refills one function-static palette on each
 * call.
 */
#include "graphic/Palette.h"

#include "graphic/ImageDataAccess.h"

#include "core/Log.h"

#include <cstdlib>
#include <cstring>

namespace KZ::Graphic {

namespace {

constexpr uint32_t kFileColours = 256;
constexpr DWORD kFileColourBytes = kFileColours * 3;
constexpr DWORD kHeaderBytes = 6;
// A distance at or above this never wins, so a colour with no entry that close maps to index 0.
constexpr int kNoMatchDistance = 945;

HANDLE OpenForReading(const char* path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// True only when every byte went out: a full disk must not pass for success.
bool WriteAll(HANDLE file, const uint8_t* data, uint64_t size)
{
    while (size > 0) {
        // Writes go in chunks of at most 1 MiB so each size fits a DWORD. A short write fails at
        // once instead of being retried.
        DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written != chunk)
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}

} // namespace

Palette::Palette() : Palette(kFileColours) {}

Palette::Palette(uint32_t count)
{
    Create(count);
}

Palette::Palette(const Palette& other)
{
    *this = other;
}

Palette& Palette::operator=(const Palette& other)
{
    if (&other == this)
        return *this;
    Destroy();
    // Destroy has already set the count to 0, so copying an empty palette leaves this one empty
    // too.
    if (other.m_rgb != nullptr && other.m_count > 0) {
        Create(other.m_count);
        std::memcpy(m_rgb, other.m_rgb, size_t(m_count) * 3);
    }
    return *this;
}

Palette::~Palette()
{
    Destroy();
}

bool Palette::Create(uint32_t count)
{
    Destroy();
    if (count > 0) {
        // The byte count is formed in 64 bits: a count of 0x60000000 times 3 would wrap in 32
        // bits.
        m_rgb = AllocateZeroed(uint64_t(count) * 3);
        m_count = count;
    }
    return true;
}

bool Palette::Destroy()
{
    std::free(m_rgb);
    m_rgb = nullptr;
    m_count = 0;
    return true;
}

bool Palette::SetColor(uint32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index >= m_count) {
        LogMessage("Palette::SetColor Index out of bounds (%d>%d)", int(index), int(m_count));
        return false;
    }
    if (m_rgb == nullptr) {
        LogMessage("Fehler: Palette.SetColor Keine Palette da.");
        return false;
    }
    uint8_t* entry = m_rgb + size_t(index) * 3;
    entry[0] = red;
    entry[1] = green;
    entry[2] = blue;
    return true;
}

// One body serves the three getters: channel is the offset inside a triple, and name and getter
// only shape the two log lines.
uint8_t Palette::Channel(uint32_t index, int channel, const char* name, const char* getter) const
{
    if (index >= m_count) {
        LogMessage("Palette::%s Index out of bounds (%d > %d)", name, int(index), int(m_count));
        return 0;
    }
    if (m_rgb == nullptr) {
        LogMessage("Fehler: Palette.%s Keine Palette da.", getter);
        return 0;
    }
    return m_rgb[size_t(index) * 3 + size_t(channel)];
}

uint8_t Palette::Red(uint32_t index) const
{
    return Channel(index, 0, "Red", "GetRed");
}

uint8_t Palette::Green(uint32_t index) const
{
    return Channel(index, 1, "Green", "GetGreen");
}

uint8_t Palette::Blue(uint32_t index) const
{
    return Channel(index, 2, "Blue", "GetBlue");
}

uint32_t Palette::ColorWord(uint32_t index) const
{
    // For example, the entry (0x12, 0x34, 0x56) gives 0x123456.
    return uint32_t(Red(index)) << 16 | uint32_t(Green(index)) << 8 | Blue(index);
}

int Palette::FindNearestColor(uint32_t colour) const
{
    if (m_rgb == nullptr)
        return 0;
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The first pass returns the lowest index of an exact match.
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint8_t* e = m_rgb + size_t(i) * 3;
        if (e[0] == r && e[1] == g && e[2] == b)
            return static_cast<int>(i);
    }
    int best = kNoMatchDistance;
    int result = 0;
    for (uint32_t i = 0; i < m_count && best > 0; ++i) {
        const uint8_t* e = m_rgb + size_t(i) * 3;
        // For colour 0x102030 and the entry (0x10, 0x22, 0x30), d = 3*0 + 3*2 + 3*0 = 6. Only a
        // strictly smaller d replaces the best, so on a tie the earlier index wins.
        int d = 3 * Distance(e[0], r) + 3 * Distance(e[1], g) + 3 * Distance(e[2], b);
        if (d < best) {
            best = d;
            result = static_cast<int>(i);
        }
    }
    return result;
}

bool Palette::operator==(const Palette& other) const
{
    if (m_count != other.m_count)
        return false;
    // The counts are compared first, so two empty palettes are equal without either block being
    // read.
    return m_count == 0 || std::memcmp(m_rgb, other.m_rgb, size_t(m_count) * 3) == 0;
}

bool Palette::LoadFile(const char* path, const char* name, bool (Palette::*read)(HANDLE))
{
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        LogMessage("Fehler: Palette.%s Could'nt load %s.", name, path);
        return false;
    }
    // The handle is closed whatever the reader returns.
    bool ok = (this->*read)(file);
    CloseHandle(file);
    return ok;
}

bool Palette::Load(const char* path)
{
    return LoadFile(path, "Load", &Palette::ReadHeaderAndColours);
}

bool Palette::LoadFromHandle(HANDLE file)
{
    // Unlike Load, an invalid handle fails here without a log line.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    return ReadHeaderAndColours(file);
}

bool Palette::ReadHeaderAndColours(HANDLE file)
{
    // Zeroed first, so a file shorter than its header is rejected, not read as garbage.
    uint8_t header[kHeaderBytes] = {};
    DWORD got = 0;
    if (!ReadFile(file, header, kHeaderBytes, &got, nullptr))
        got = 0;
    uint32_t size;
    // Bytes 2 to 5 are read in the machine's order, just as Save writes them with memcpy; header
    // byte 0 is not checked.
    std::memcpy(&size, header + 2, sizeof size);
    if (got != kHeaderBytes || header[1] != 8 || size != kFileColourBytes) {
        LogMessage("Fehler: Palette.Load Wrong Paletteformat.");
        return false;
    }
    return LoadAt(file);
}

bool Palette::LoadAt(HANDLE file)
{
    return ReadColours(file, "Fehler: Palette.LoadAt Could'nt load Palette.");
}

bool Palette::LoadPAL(const char* path)
{
    return LoadFile(path, "LoadPAL", &Palette::LoadPALAt);
}

bool Palette::LoadPALAt(HANDLE file)
{
    return ReadColours(file, "Fehler: Palette.LoadPALAt Could'nt load Palette.");
}

bool Palette::ReadColours(HANDLE file, const char* failureText)
{
    if (file == INVALID_HANDLE_VALUE) {
        LogMessage("%s", failureText);
        return false;
    }
    // Create discards the old entries before the read, so even a failed read leaves 256 black
    // entries and still returns true.
    Create(kFileColours);
    // A file that ends early leaves the rest black and still counts as loaded.
    DWORD got = 0;
    if (!ReadFile(file, m_rgb, kFileColourBytes, &got, nullptr))
        got = 0;
    return true;
}

bool Palette::Save(const char* path) const
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LogMessage("Fehler: Palette.Save Could'nt save %s.", path);
        return false;
    }
    // Readers take exactly 768 colour bytes after the header, whatever the count.
    uint8_t image[kHeaderBytes + kFileColourBytes] = {4, 8};
    std::memcpy(image + 2, &kFileColourBytes, sizeof kFileColourBytes);
    // A palette with more than 256 entries saves only the first 256; a smaller one leaves the rest
    // as the initialiser's zeros.
    uint32_t entries = m_count < kFileColours ? m_count : kFileColours;
    if (m_rgb != nullptr && entries > 0)
        std::memcpy(image + kHeaderBytes, m_rgb, size_t(entries) * 3);
    bool ok = WriteAll(file, image, sizeof image);
    CloseHandle(file);
    if (!ok)
        LogMessage("Fehler: Palette.Save Could'nt save %s.", path);
    return ok;
}

bool Palette::SaveAt(HANDLE file) const
{
    // An empty palette writes no bytes and succeeds, because WriteAll returns true for size 0.
    if (file == INVALID_HANDLE_VALUE || !WriteAll(file, m_rgb, uint64_t(m_count) * 3)) {
        LogMessage("Fehler: Palette.SaveAt Could'nt save Palette.");
        return false;
    }
    return true;
}

Palette* GetGreyPalette(uint32_t count)
{
    // Each call recreates this block, so a pointer returned earlier sees the new count and ramp.
    static Palette shared;
    shared.Create(count);
    // One entry would divide by zero: it stays black.
    uint32_t steps = count > 1 ? count - 1 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        // With count 4, steps is 3, giving 0, 85, 170 and 255.
        uint8_t grey = static_cast<uint8_t>(i * 255u / steps);
        shared.SetColor(i, grey, grey, grey);
    }
    return &shared;
}

} // namespace KZ::Graphic
