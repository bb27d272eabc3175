#pragma once
// Read-only WAD archive: 23 header bytes, a u32 entry count, then per entry a
// length-prefixed name, u32 offset, u32 size and one unused u32; the entries' bytes lie
// where their offsets point. The archive comes from outside: an entry is handed out
// only when it lies wholly inside the archive, and the directory never takes more memory
// than its own bytes (16 per entry, names as views).

#include "core/ByteBuffer.h"
#include "core/FileStream.h"
#include "core/IOStream.h"
#include "core/MemoryStream.h"

#include <cstdint>
#include <memory>
#include <string>

// One directory entry. The name is a view: into the archive's own bytes for a memory
// archive, into the reader's name pool otherwise.
class WADEntry
{
public:
    uint32_t m_nNameStart = 0;
    uint32_t m_nNameLength = 0;
    uint32_t m_nOffset = 0;
    uint32_t m_nSize = 0;
};

class WADFile
{
public:
    static constexpr unsigned kHeaderSize = 23;

    WADFile();
    ~WADFile();
    WADFile(const WADFile&) = delete;
    WADFile& operator=(const WADFile&) = delete;

    void Reset();
    // Reads the directory from a stream at the archive's first byte. Entries can be
    // fetched afterwards only for archives opened by OpenFile or OpenMemory.
    [[nodiscard]] bool Open(IIOStream& stream);
    [[nodiscard]] bool OpenFile(const char* path);
    // No copy: the caller keeps the buffer alive and unchanged while the archive is used.
    [[nodiscard]] bool OpenMemory(const ByteBuffer& archive);
    bool OpenMemory(ByteBuffer&&) = delete;
    void Close(); // the directory stays

    // The count the directory declares; entries past the end of a cut directory read as
    // empty (no name, offset 0, size 0). IsComplete tells whether all of them were there.
    unsigned GetCount() const { return m_nCount; }
    bool IsComplete() const { return m_nRead == m_nCount; }
    std::string GetName(unsigned index) const;
    uint32_t GetOffset(unsigned index) const;
    uint32_t GetSize(unsigned index) const;
    uint32_t GetOffset(int index) const { return GetOffset(static_cast<unsigned>(index)); }
    uint32_t GetSize(int index) const { return GetSize(static_cast<unsigned>(index)); }
    uint32_t GetOffset(const char* name) const;
    uint32_t GetSize(const char* name) const;
    int FindIndex(const char* name) const; // first match, case of A-Z ignored; -1 if none
    static int CompareNames(const std::string& a, const std::string& b);

    // Opened in mode 1, or closed when the entry is missing or lies outside the archive.
    // A file archive's entry stream is valid until the next call of this, Close, Reset,
    // Open or the destruction.
    MemoryStream GetEntryStream(unsigned index);
    KZ::IO::FileStream& GetFileStream() { return m_file; }
    uint64_t GetTotalSize() const; // sum of all entry sizes

private:
    void ClearDirectory();
    bool ReadDirectoryEntry(IIOStream& stream, bool viewNames, WADEntry& entry);
    const WADEntry* EntryAt(unsigned index) const;
    const WADEntry* FindEntry(const char* name) const;
    std::string NameOf(const WADEntry& entry) const;

    KZ::IO::FileStream m_file;
    MemoryStream m_memory;
    ByteBuffer m_entryBuffer;
    std::string m_strFileName;
    std::unique_ptr<WADEntry[]> m_entries;      // the entries actually read, in archive order
    uint32_t m_nRead = 0;                       // how many of them there are
    uint32_t m_nCount = 0;                      // the count the directory declares
    const unsigned char* m_pNameBase = nullptr; // what the names are views into
    std::string m_namePool;                     // names read from a stream that is not ours
};

// Whether an entry of this offset and size lies inside an archive of total bytes.
inline bool WADEntryFits(uint64_t offset, uint64_t size, uint64_t total)
{
    return size <= total && offset <= total - size;
}
