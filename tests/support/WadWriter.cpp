/*
 * Lays out WAD archives byte by byte: WadLE32 encodes every integer, WadHeader and the entry
 * builders place the fields, and BuildWad chains them; the buffer and file variants only wrap its
 * result.
 */
#include "tests/support/WadWriter.h"

#include "tests/support/TestPaths.h"

std::string WadLE32(uint32_t value)
{
    // Least significant byte first: 0x01020304 gives the bytes 04 03 02 01.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::string WadHeader(uint32_t count)
{
    std::string header = "KZWAD test archive";
    // Padding with zero bytes to 23 puts the count at offset 23.
    header.resize(23, '\0');
    return header + WadLE32(count);
}

std::string WadDirEntryRaw(uint32_t nameLength, const std::string& nameBytes, uint32_t offset, uint32_t size,
                           uint32_t unused)
{
    return WadLE32(nameLength) + nameBytes + WadLE32(offset) + WadLE32(size) + WadLE32(unused);
}

std::string WadDirEntry(const std::string& name, uint32_t offset, uint32_t size, uint32_t unused)
{
    return WadDirEntryRaw(static_cast<uint32_t>(name.size()), name, offset, size, unused);
}

std::string BuildWad(const WadEntries& entries)
{
    size_t directorySize = 0;
    for (const auto& entry : entries)
        directorySize += 16 + entry.first.size();
    std::string archive = WadHeader(static_cast<uint32_t>(entries.size()));
    size_t offset = archive.size() + directorySize;
    for (const auto& entry : entries) {
        archive += WadDirEntry(entry.first, static_cast<uint32_t>(offset), static_cast<uint32_t>(entry.second.size()));
        offset += entry.second.size();
    }
    for (const auto& entry : entries)
        archive += entry.second;
    return archive;
}

ByteBuffer BuildWadBuffer(const WadEntries& entries)
{
    std::string archive = BuildWad(entries);
    return ByteBuffer(archive.data(), static_cast<unsigned>(archive.size()));
}

bool WriteWadFile(const std::string& path, const WadEntries& entries)
{
    return WriteBytes(path, BuildWad(entries));
}
