#pragma once
// Builds WAD archives for tests in the layout WADFile reads: 23 header bytes, u32 count,
// per entry u32 name length + name + u32 offset + u32 size + u32 unused, then the data
// of every entry in order (offsets from the start of the archive).

#include "core/ByteBuffer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using WadEntries = std::vector<std::pair<std::string, std::string>>; // name, bytes

std::string BuildWad(const WadEntries& entries);
ByteBuffer BuildWadBuffer(const WadEntries& entries);
bool WriteWadFile(const std::string& path, const WadEntries& entries);

// Pieces for hand-made (also broken) archives.
std::string WadLE32(uint32_t value);
std::string WadHeader(uint32_t count); // 23 header bytes, then the count
std::string WadDirEntry(const std::string& name, uint32_t offset, uint32_t size, uint32_t unused = 0);
// A directory entry whose length field need not match the name bytes that follow.
std::string WadDirEntryRaw(uint32_t nameLength, const std::string& nameBytes, uint32_t offset, uint32_t size,
                           uint32_t unused = 0);
