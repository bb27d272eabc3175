#include "core/WADFile.h"

#include "core/Log.h"

namespace {

const WADEntry kNoEntry;

// Reads one directory entry. False when the data ends inside it; the fields read so far
// are kept, the rest stay 0, as the typed reads would give them.
bool ReadDirectoryEntry(IIOStream& stream, WADEntry& entry)
{
    uint32_t nameLength = stream.ReadDWord();
    if (stream.IsEof())
        return false;
    // A name cannot be longer than what is left of the archive: memory is set aside only
    // for the bytes that are really there, and a longer name marks a cut directory.
    uint64_t size = stream.GetSize();
    uint64_t position = stream.Tell();
    uint64_t remaining = size > position ? size - position : 0;
    unsigned wanted = static_cast<unsigned>(nameLength < remaining ? nameLength : remaining);
    if (wanted) {
        entry.m_strName.resize(wanted);
        entry.m_strName.resize(stream.Read(&entry.m_strName[0], wanted));
    }
    if (entry.m_strName.size() < nameLength)
        return false;
    entry.m_nOffset = stream.ReadDWord();
    entry.m_nSize = stream.ReadDWord();
    (void)stream.ReadDWord(); // unused
    return !stream.IsEof();
}

char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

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
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_nCount = 0;
}

void WADFile::Reset()
{
    ClearDirectory();
    m_strFileName.clear();
    Close();
}

void WADFile::Close()
{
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
    // The count is not trusted: entries are read one by one for as long as the data
    // lasts, never set aside in advance. A cut directory keeps its declared count and
    // answers for the missing entries as empty ones.
    m_nCount = stream.ReadDWord();
    for (uint32_t i = 0; i < m_nCount; ++i) {
        WADEntry entry;
        bool complete = ReadDirectoryEntry(stream, entry);
        m_entries.push_back(std::move(entry));
        if (!complete) {
            m_entries.shrink_to_fit();
            break;
        }
    }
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
    return index < m_entries.size() ? &m_entries[index] : &kNoEntry;
}

std::string WADFile::GetName(unsigned index) const
{
    const WADEntry* entry = EntryAt(index);
    return entry ? entry->m_strName : std::string();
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
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (CompareNames(m_entries[i].m_strName, wanted) == 0)
            return int(i);
    }
    // The empty entries of a cut directory all carry the empty name.
    if (wanted.empty() && m_entries.size() < m_nCount)
        return int(m_entries.size());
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
    for (const WADEntry& entry : m_entries)
        total += entry.m_nSize;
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
