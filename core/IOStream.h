#pragma once
// The library's byte-stream interface. Implementations supply the raw block transfer,
// positioning and state; every typed, line and string form lives here once, on top of
// Read and Write, so files and memory share the same byte formats (little-endian,
// u32 length prefixes, CR LF written).

#include <cstdint>
#include <string>

// What Seek returns when the position could not be set.
constexpr uint32_t kSeekFailed = 0xFFFFFFFFu;

namespace StreamMode {
enum Value : int
{
    Closed = 0,
    Read = 1,       // an existing source
    Write = 2,      // create or truncate, then write
    ReadWrite = 3,  // an existing file, both ways
    Append = 4,     // open or create, positioned at the end
    ReadShared = 5, // read while others may write
};
}

struct IIOStream
{
    IIOStream() = default;
    IIOStream(const IIOStream&) = default;
    IIOStream& operator=(const IIOStream&) = default;

    virtual void Nop();
    virtual ~IIOStream();
    virtual bool Open(const char* path, int mode);
    virtual void Close();
    virtual bool IsEof() const;
    virtual bool Flush();
    virtual bool IsGood() const;
    virtual uint64_t GetSize() const;

    // A short read yields 0; the bytes that did come are consumed.
    virtual uint8_t ReadByte();
    virtual uint16_t ReadWord();
    virtual uint32_t ReadDWord();
    virtual uint64_t ReadQWord();
    virtual int32_t ReadInt();
    virtual uint32_t ReadUInt();
    virtual float ReadFloat();
    virtual unsigned Read(void* buffer, unsigned length) = 0;

    virtual bool ReadLine(std::wstring& line); // every CR unit dropped
    virtual bool ReadLine(std::string& line);  // only a CR before LF or at the end dropped
    // Always terminated, at most size - 1 bytes; the rest of a line that does not fit is
    // skipped up to its line feed. size must be at least 1.
    virtual bool ReadLine(char* buffer, unsigned size);
    virtual unsigned ReadString(std::string& text);
    virtual std::string ReadString();
    virtual unsigned ReadCString(char* buffer, unsigned size);
    virtual unsigned ReadPString(std::string& text);
    virtual std::string ReadPString();
    virtual unsigned ReadWString(std::wstring& text);
    virtual std::wstring ReadWString();

    virtual unsigned WriteByte(int value);
    virtual unsigned WriteWord(int value);
    virtual unsigned WriteDWord(uint32_t value);
    virtual unsigned WriteQWord(uint64_t value);
    virtual unsigned WriteInt(int32_t value);
    virtual unsigned WriteUInt(uint32_t value);
    virtual unsigned WriteFloat(float value);
    virtual unsigned Write(const void* data, unsigned length);
    virtual unsigned WriteLine(const std::string& text);
    virtual unsigned WriteLine(const char* text);
    virtual unsigned WriteString(const std::string& text);
    virtual unsigned WriteCString(const char* text);
    virtual unsigned WriteWString(const std::wstring& text);
    virtual unsigned WritePString(const std::string& text);

    // Origins: 0 start, 1 current, 2 end. kSeekFailed on failure.
    virtual uint32_t Seek(int64_t offset, int origin);
    virtual uint64_t Tell() const;

    bool IsOpen() const { return m_bOpen; }
    int GetMode() const { return m_nMode; }

protected:
    unsigned ReadDelimited(char* buffer, unsigned size, char delimiter, bool dropCR);

    bool m_bOpen = false;
    bool m_bEof = false;
    int32_t m_nMode = 0;
};
