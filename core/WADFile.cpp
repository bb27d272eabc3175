#include "core/WADFile.h"

#include "core/Log.h"

#include <new>

namespace {

const WADEntry kNoEntry;
// Every directory entry takes at least its four 32-bit fields.
constexpr uint64_t kMinEntryBytes = 16;

char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

// Reads one directory entry. False when the data ends inside it; the fields read so far
// are kept, the rest stay 0, as the typed reads would give them. A name cannot be longer
// than what is left of the archive: a longer one marks a cut directory.
bool WADFile::ReadDirectoryEntry(IIOStream& stream, bool viewNames, WADEntry& entry)
{
    uint32_t nameLength = stream.ReadDWord();
    if (stream.IsEof())
        return false;
    uint64_t size = stream.GetSize();
    uint64_t position = stream.Tell();
    uint64_t remaining = size > position ? size - position : 0;
    auto available = static_cast<uint32_t>(nameLength < remaining ? nameLength : remaining);
    if (viewNames) {
        entry.m_nNameStart = static_cast<uint32_t>(position);
        entry.m_nNameLength = available;
        if (available && stream.Seek(static_cast<int64_t>(position + available), 0) != position + available)
            entry.m_nNameLength = 0;
    } else {
        entry.m_nNameStart = static_cast<uint32_t>(m_namePool.size());
        m_namePool.resize(m_namePool.size() + available);
        entry.m_nNameLength = available ? stream.Read(&m_namePool[entry.m_nNameStart], available) : 0;
        m_namePool.resize(entry.m_nNameStart + entry.m_nNameLength);
    }
    if (entry.m_nNameLength < nameLength)
        return false;
    entry.m_nOffset = stream.ReadDWord();
    entry.m_nSize = stream.ReadDWord();
    (void)stream.ReadDWord(); // unused
    return !stream.IsEof();
}

WADFile::WADFile()
{
    Reset();
}

WADFile::~WADFile()
{
    Reset();
}

void WADFile::ClearDirectory()
{
    m_entries.reset();
    m_nRead = 0;
    m_nCount = 0;
    m_pNameBase = nullptr;
    std::string().swap(m_namePool);
}

void WADFile::Reset()
{
    ClearDirectory();
    m_strFileName.clear();
    Close();
}

void WADFile::Close()
{
    // The directory stays, but the caller's bytes may go: the names move into the pool.
    if (m_pNameBase) {
        std::string pool;
        for (uint32_t i = 0; i < m_nRead; ++i) {
            WADEntry& entry = m_entries[i];
            const uint32_t start = static_cast<uint32_t>(pool.size());
            pool.append(reinterpret_cast<const char*>(m_pNameBase) + entry.m_nNameStart, entry.m_nNameLength);
            entry.m_nNameStart = start;
        }
        m_namePool.swap(pool);
        m_pNameBase = nullptr;
    }
    m_file.Close();
    m_memory.Close();
    m_entryBuffer.Clear();
}

bool WADFile::Open(IIOStream& stream)
{
    // A failed open must not leave the previous archive's directory behind.
    ClearDirectory();
    if (&stream != &m_memory) {
        m_strFileName.clear();
        m_memory.Close();
        m_entryBuffer.Clear();
    }
    if (!stream.IsGood()) {
        LogMessage("WADFile::Open stream is not good");
        return false;
    }
    char header[kHeaderSize];
    if (stream.Read(header, kHeaderSize) != kHeaderSize)
        return false;
    // The count is not trusted: room is set aside only for as many entries as the bytes
    // after it can hold, and they are read for as long as the data lasts. A cut directory
    // keeps its declared count and answers for the missing entries as empty ones.
    const uint32_t count = stream.ReadDWord();
    const uint64_t size = stream.GetSize();
    const uint64_t left = size > stream.Tell() ? size - stream.Tell() : 0;
    const uint64_t room = count < left / kMinEntryBytes + 1 ? count : left / kMinEntryBytes + 1;
    if (room > SIZE_MAX / sizeof(WADEntry)) {
        LogMessage("WADFile::Open cannot hold %u directory entries", count);
        return false;
    }
    m_entries.reset(new (std::nothrow) WADEntry[static_cast<size_t>(room)]);
    if (room && !m_entries) {
        LogMessage("WADFile::Open cannot hold %u directory entries", count);
        return false;
    }
    const bool viewNames = &stream == &m_memory;
    m_nCount = count;
    while (m_nRead < room) {
        bool complete = ReadDirectoryEntry(stream, viewNames, m_entries[m_nRead]);
        ++m_nRead;
        if (!complete)
            break;
    }
    if (viewNames)
        m_pNameBase = m_memory.GetData();
    return true;
}

bool WADFile::OpenFile(const char* path)
{
    if (!path || !m_file.Open(path, StreamMode::Read)) {
        Reset();
        return false;
    }
    bool ok = Open(m_file);
    m_file.Close();
    if (ok)
        m_strFileName = path;
    return ok;
}

bool WADFile::OpenMemory(const ByteBuffer& archive)
{
    m_strFileName.clear();
    if (!m_memory.OpenRead(archive, StreamMode::Read)) {
        LogMessage("Memory open failed");
        Reset();
        return false;
    }
    m_entryBuffer.Clear();
    if (!Open(m_memory)) {
        LogMessage("open from stream");
        Reset();
        return false;
    }
    return true;
}

const WADEntry* WADFile::EntryAt(unsigned index) const
{
    if (index >= m_nCount)
        return nullptr;
    return index < m_nRead ? &m_entries[index] : &kNoEntry;
}

std::string WADFile::NameOf(const WADEntry& entry) const
{
    if (!entry.m_nNameLength)
        return std::string();
    const char* base = m_pNameBase ? reinterpret_cast<const char*>(m_pNameBase) : m_namePool.data();
    return std::string(base + entry.m_nNameStart, entry.m_nNameLength);
}

std::string WADFile::GetName(unsigned index) const
{
    const WADEntry* entry = EntryAt(index);
    return entry ? NameOf(*entry) : std::string();
}

uint32_t WADFile::GetOffset(unsigned index) const
{
    const WADEntry* entry = EntryAt(index);
    return entry ? entry->m_nOffset : 0;
}

uint32_t WADFile::GetSize(unsigned index) const
{
    const WADEntry* entry = EntryAt(index);
    return entry ? entry->m_nSize : 0;
}

int WADFile::CompareNames(const std::string& a, const std::string& b)
{
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        signed char ca = static_cast<signed char>(FoldCase(a[i]));
        signed char cb = static_cast<signed char>(FoldCase(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int WADFile::FindIndex(const char* name) const
{
    if (!name)
        return -1;
    std::string wanted(name);
    for (uint32_t i = 0; i < m_nRead; ++i) {
        if (CompareNames(NameOf(m_entries[i]), wanted) == 0)
            return int(i);
    }
    // The empty entries of a cut directory all carry the empty name.
    if (wanted.empty() && m_nRead < m_nCount)
        return int(m_nRead);
    return -1;
}

const WADEntry* WADFile::FindEntry(const char* name) const
{
    int index = FindIndex(name);
    return index < 0 ? nullptr : EntryAt(unsigned(index));
}

uint32_t WADFile::GetOffset(const char* name) const
{
    const WADEntry* entry = FindEntry(name);
    return entry ? entry->m_nOffset : 0;
}

uint32_t WADFile::GetSize(const char* name) const
{
    const WADEntry* entry = FindEntry(name);
    return entry ? entry->m_nSize : 0;
}

uint64_t WADFile::GetTotalSize() const
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < m_nRead; ++i)
        total += m_entries[i].m_nSize;
    return total;
}

MemoryStream WADFile::GetEntryStream(unsigned index)
{
    m_entryBuffer.Clear();
    const WADEntry* entry = EntryAt(index);
    if (!entry)
        return MemoryStream();

    if (m_strFileName.empty()) {
        const unsigned char* base = m_memory.GetData();
        if (!m_memory.IsOpen() || !base || !WADEntryFits(entry->m_nOffset, entry->m_nSize, m_memory.GetSize()))
            return MemoryStream();
        return MemoryStream(base + entry->m_nOffset, entry->m_nSize, StreamMode::Read);
    }

    if (!m_file.Open(m_strFileName.c_str(), StreamMode::Read))
        return MemoryStream();
    // Checked against the file as it is now: a size from the directory never decides
    // how much memory is set aside unless the bytes are really there.
    bool fits = WADEntryFits(entry->m_nOffset, entry->m_nSize, m_file.GetSize());
    unsigned got = 0;
    if (fits && m_file.Seek(entry->m_nOffset, 0) == entry->m_nOffset) {
        m_entryBuffer.SetSize(entry->m_nSize);
        got = m_file.Read(m_entryBuffer.Data(), entry->m_nSize);
    }
    m_file.Close();
    if (!fits || got != entry->m_nSize) {
        m_entryBuffer.Clear();
        return MemoryStream();
    }
    return MemoryStream(&m_entryBuffer, StreamMode::Read);
}
