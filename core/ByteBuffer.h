#pragma once
// Growable byte array: exact-fit growth, shrinking keeps the allocation, typed
// little-endian accessors (big-endian where the name says NetworkOrder).

#include <cstdint>
#include <string>

class ByteBuffer
{
public:
    ByteBuffer();
    explicit ByteBuffer(unsigned n);             // n zero bytes
    explicit ByteBuffer(const std::string& hex); // AppendHex, result not reported
    ByteBuffer(const void* p, unsigned n);
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    void Assign(const void* p, unsigned n);
    void Clear(); // frees the storage: no data pointer afterwards

    unsigned Size() const { return m_nSize; }
    unsigned Capacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nSize == 0; }
    unsigned char* Data() { return m_pData; }
    const unsigned char* Data() const { return m_pData; }
    unsigned char* DataAt(unsigned offset);
    const unsigned char* DataAt(unsigned offset) const;

    // Reserve with n not below the capacity always reallocates (n equal included).
    void Reserve(unsigned n);
    void SetSize(unsigned n);
    void Grow(unsigned n, bool setSizeToCapacity);

    bool Truncate(unsigned n);      // drops the last n bytes
    bool TruncateFront(unsigned n); // drops the first n bytes
    bool TruncateAt(unsigned n);    // keeps the first n bytes

    // Out of range: an "Index zu hoch" line and 0.
    uint8_t ByteAt(unsigned offset) const;
    uint16_t U16At(unsigned offset) const;
    uint16_t U16NetworkOrderAt(unsigned offset) const;
    uint32_t U32At(unsigned offset) const;
    uint32_t U32NetworkOrderAt(unsigned offset) const;
    uint64_t U64At(unsigned offset) const;

    // Out of range: an "Index zu hoch" line and nothing written; never grow.
    void SetByteAt(unsigned offset, int value);
    void SetU16At(unsigned offset, int value);
    void SetU16NetworkOrderAt(unsigned offset, int value);
    void SetU32At(unsigned offset, int value);
    void SetDataAt(unsigned offset, const void* p, unsigned n);

    void Append(const void* p, unsigned n);
    void Append(const ByteBuffer& other);
    void AppendByte(int value);
    void AppendU16(int value);
    void AppendU16NetworkOrder(int value);
    void AppendU32(int value);
    void AppendI32(int value);
    void AppendU32NetworkOrder(unsigned value);
    void AppendU64(uint64_t value);
    void AppendString(const std::string& s);   // u32 length, then the bytes
    void AppendWString(const std::wstring& s); // u32 unit count, then UTF-16LE units
    bool AppendText(const std::string& s);     // the bytes only; always true
    // One byte per pair of hex digits; false for an odd length (nothing appended) or
    // at the first bad digit (the pairs before it stay appended).
    [[nodiscard]] bool AppendHex(const std::string& hex);
    bool AppendDigits(const std::string& s);

    std::string ToString() const;
    std::string ToHexString(unsigned start = 0, unsigned count = 0xFFFFFFFFu) const;
    std::string ToDigitString() const;

    // Length first, then the bytes (unsigned).
    int Compare(const void* p, unsigned n) const;
    int Compare(const ByteBuffer& other) const;
    bool operator==(const ByteBuffer& other) const { return Compare(other) == 0; }
    bool operator!=(const ByteBuffer& other) const { return Compare(other) != 0; }

    int Find(unsigned char byte, unsigned start = 0) const;
    int Find(const ByteBuffer& pattern) const;
    ByteBuffer Mid(unsigned start) const;
    ByteBuffer Mid(unsigned start, unsigned n) const;

    ByteBuffer operator+(const ByteBuffer& other) const;
    ByteBuffer& operator+=(const ByteBuffer& other);

private:
    bool CheckIndex(const char* method, unsigned offset, unsigned width) const;
    void Reallocate(unsigned newCapacity, unsigned copyBytes);

    unsigned char* m_pData;
    uint32_t m_nSize;
    uint32_t m_nCapacity;
};
