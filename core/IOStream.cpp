/*
 * Implements the shared parts of IIOStream. Fixed-width integers and floats are packed into
 * little-endian byte arrays and passed through the virtual Read and Write. The line and string
 * forms are built from those typed calls. End of data is detected through m_bEof, which the
 * derived Read sets, and every loop here checks it after each unit it reads. The base Open, Flush,
 * IsGood, GetSize, Write, Seek and Tell only return false or zero, so a derived class overrides
 * the ones it supports.
 */
#include "core/IOStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks from the last byte down so the first byte ends up lowest: bytes 0x34, 0x12 give 0x1234 for
// a 16-bit T.
template <class T>
T FromLittleEndian(const unsigned char* bytes)
{
    uint64_t value = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        value = (value << 8) | bytes[i];
    return static_cast<T>(value);
}

// Byte i takes bits 8*i and up, so 0x1234 as a uint16_t is stored as 0x34, 0x12.
template <class T>
void ToLittleEndian(T value, unsigned char* bytes)
{
    uint64_t v = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A stored 0 and a short read look alike here; callers tell them apart only through m_bEof, which
// the derived Read sets.
template <class T>
T ReadTyped(IIOStream& stream)
{
    unsigned char bytes[sizeof(T)];
    if (stream.Read(bytes, sizeof(T)) != sizeof(T))
        return 0;
    return FromLittleEndian<T>(bytes);
}

// Returns whatever count Write reports, so a partial write shows as less than sizeof(T).
template <class T>
unsigned WriteTyped(IIOStream& stream, T value)
{
    unsigned char bytes[sizeof(T)];
    ToLittleEndian(value, bytes);
    return stream.Write(bytes, sizeof(T));
}

// Announced counts come from the data and are not trusted for memory: the text grows
// only with the bytes that actually arrive.
constexpr unsigned kStringChunk = 4096;

} // namespace

void IIOStream::Nop() {}

IIOStream::~IIOStream() = default;

// The base cannot open anything; only a derived class provides a source.
bool IIOStream::Open(const char*, int)
{
    return false;
}

void IIOStream::Close()
{
    m_bOpen = false;
}

bool IIOStream::IsEof() const
{
    return m_bEof;
}

bool IIOStream::Flush()
{
    return false;
}

bool IIOStream::IsGood() const
{
    return false;
}

uint64_t IIOStream::GetSize() const
{
    return 0;
}

uint8_t IIOStream::ReadByte()
{
    return ReadTyped<uint8_t>(*this);
}

uint16_t IIOStream::ReadWord()
{
    return ReadTyped<uint16_t>(*this);
}

uint32_t IIOStream::ReadDWord()
{
    return ReadTyped<uint32_t>(*this);
}

uint64_t IIOStream::ReadQWord()
{
    return ReadTyped<uint64_t>(*this);
}

int32_t IIOStream::ReadInt()
{
    // Reads the same four bytes as ReadUInt and reinterprets them, so 0xFFFFFFFF gives -1.
    return static_cast<int32_t>(ReadTyped<uint32_t>(*this));
}

uint32_t IIOStream::ReadUInt()
{
    return ReadTyped<uint32_t>(*this);
}

float IIOStream::ReadFloat()
{
    // The bits are copied, not converted, so the float keeps its exact bit pattern; a short read
    // gives all-zero bits, which is 0.0f.
    uint32_t bits = ReadTyped<uint32_t>(*this);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Each unit is two little-endian bytes. The result is false only when end of data comes before any
// unit is kept, so a last line without LF is still returned.
bool IIOStream::ReadLine(std::wstring& line)
{
    line.clear();
    for (;;) {
        wchar_t unit = static_cast<wchar_t>(ReadWord());
        if (m_bEof)
            return !line.empty();
        if (unit == L'\n')
            return true;
        if (unit != L'\r')
            line += unit;
    }
}

// A CR is held back by one byte: if LF follows, it is dropped; otherwise it is added before the
// next byte. Bytes a, CR, b, LF give "a\rb".
bool IIOStream::ReadLine(std::string& line)
{
    line.clear();
    bool pendingCR = false;
    for (;;) {
        char c = static_cast<char>(ReadByte());
        if (m_bEof)
            return !line.empty();
        if (c == '\n')
            return true;
        if (pendingCR) {
            line += '\r';
            pendingCR = false;
        }
        if (c == '\r')
            pendingCR = true;
        else
            line += c;
    }
}

// Returns true even at end of data with nothing read, so end of data shows only through IsEof.
bool IIOStream::ReadLine(char* buffer, unsigned size)
{
    ReadDelimited(buffer, size, '\n', true);
    return true;
}

// Reads a u32 byte count, then the bytes. A count larger than the data yields only what arrived,
// so the returned length can be below the count.
unsigned IIOStream::ReadString(std::string& text)
{
    text.clear();
    uint32_t count = ReadDWord();
    if (m_bEof)
        return 0;
    char chunk[kStringChunk];
    while (text.size() < count) {
        unsigned want = static_cast<unsigned>(std::min<uint64_t>(kStringChunk, count - text.size()));
        unsigned got = Read(chunk, want);
        text.append(chunk, got);
        // Stopping on a short read keeps the loop from spinning when the source ends partway
        // through a string.
        if (got < want || m_bEof)
            break;
    }
    return static_cast<unsigned>(text.size());
}

std::string IIOStream::ReadString()
{
    std::string text;
    ReadString(text);
    return text;
}

// Adds one for the terminator, even when the string was cut short or nothing was read.
unsigned IIOStream::ReadCString(char* buffer, unsigned size)
{
    return ReadDelimited(buffer, size, '\0', false) + 1;
}

// Stores at most size - 1 bytes and a terminator. What does not fit is read past up to
// the delimiter, so the next call starts with the next line (or string) and a line
// that fits exactly ends cleanly.
unsigned IIOStream::ReadDelimited(char* buffer, unsigned size, char delimiter, bool dropCR)
{
    unsigned stored = 0;
    for (;;) {
        char c = static_cast<char>(ReadByte());
        if (m_bEof || c == delimiter)
            break;
        // For lines, every CR is skipped, not only one before LF as in ReadLine(std::string&).
        if (dropCR && c == '\r')
            continue;
        // stored + 1 < size keeps the last slot for the terminator: with size 4, at most three
        // bytes are kept.
        if (stored + 1 < size)
            buffer[stored++] = c;
    }
    if (size)
        buffer[stored] = '\0';
    return stored;
}

// Same format as ReadString: a u32 count, then the bytes.
unsigned IIOStream::ReadPString(std::string& text)
{
    return ReadString(text);
}

std::string IIOStream::ReadPString()
{
    std::string text;
    ReadPString(text);
    return text;
}

// The count is in 16-bit units. Reading one unit at a time lets a huge announced count stop at end
// of data without reserving memory for it.
unsigned IIOStream::ReadWString(std::wstring& text)
{
    text.clear();
    uint32_t count = ReadDWord();
    if (m_bEof)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        wchar_t unit = static_cast<wchar_t>(ReadWord());
        if (m_bEof)
            break;
        text += unit;
    }
    return static_cast<unsigned>(text.size());
}

std::wstring IIOStream::ReadWString()
{
    std::wstring text;
    ReadWString(text);
    return text;
}

unsigned IIOStream::WriteByte(int value)
{
    return WriteTyped(*this, static_cast<uint8_t>(value));
}

unsigned IIOStream::WriteWord(int value)
{
    return WriteTyped(*this, static_cast<uint16_t>(value));
}

unsigned IIOStream::WriteDWord(uint32_t value)
{
    return WriteTyped(*this, value);
}

unsigned IIOStream::WriteQWord(uint64_t value)
{
    return WriteTyped(*this, value);
}

unsigned IIOStream::WriteInt(int32_t value)
{
    return WriteTyped(*this, static_cast<uint32_t>(value));
}

unsigned IIOStream::WriteUInt(uint32_t value)
{
    return WriteTyped(*this, value);
}

unsigned IIOStream::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return WriteTyped(*this, bits);
}

unsigned IIOStream::Write(const void*, unsigned)
{
    return 0;
}

unsigned IIOStream::WriteLine(const std::string& text)
{
    unsigned written = text.empty() ? 0 : Write(text.data(), static_cast<unsigned>(text.size()));
    // 0x0A0D written as a little-endian word puts CR first, then LF; the total includes those two
    // bytes.
    return written + WriteWord(0x0A0D); // CR LF
}

unsigned IIOStream::WriteLine(const char* text)
{
    // A null pointer writes only the line break.
    return WriteLine(std::string(text ? text : ""));
}

unsigned IIOStream::WriteString(const std::string& text)
{
    // The u32 byte-count prefix matches ReadString; the result counts the prefix and the text
    // together.
    unsigned written = WriteDWord(static_cast<uint32_t>(text.size()));
    return written + Write(text.data(), static_cast<unsigned>(text.size()));
}

// Writes the text, then one zero byte, where ReadCString stops; null or empty text writes only the
// zero byte.
unsigned IIOStream::WriteCString(const char* text)
{
    unsigned length = text ? static_cast<unsigned>(std::strlen(text)) : 0;
    unsigned written = length ? Write(text, length) : 0;
    return written + WriteByte(0);
}

// Each wchar_t becomes its low byte, then its high byte, so only 16 bits per unit are kept. The
// prefix counts units, not bytes, as ReadWString expects.
unsigned IIOStream::WriteWString(const std::wstring& text)
{
    unsigned written = WriteDWord(static_cast<uint32_t>(text.size()));
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((text[i] >> 8) & 0xFF);
    }
    return written + Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

unsigned IIOStream::WritePString(const std::string& text)
{
    return WriteString(text);
}

uint32_t IIOStream::Seek(int64_t, int)
{
    return 0;
}

uint64_t IIOStream::Tell() const
{
    return 0;
}
