// Benchmark floor: the least an installer has to do with a compressed archive. Reads the
// whole file, inflates it in one pass and writes every WAD entry with plain
// CreateFile/WriteFile, so the worker's own overhead can be measured against it.
//
// usage: floor ARCHIVE DESTINATION_FOLDER   inflate and write every entry
//        floor --inflate-only ARCHIVE       inflate into memory, write nothing
// Prints the time of each phase, and one line "FLOOR key=value ..." for scripts.
// Exit code: 0 done, 1 bad arguments, 2 unreadable or broken archive, 3 a file failed.

#include <windows.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Owns one handle and closes it on destruction unless it is null or INVALID_HANDLE_VALUE, the
// failure value of CreateFile. Copying is deleted so each handle is closed exactly once.
class Handle
{
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle()
    {
        if (IsValid())
            CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

// Counts milliseconds from construction with the performance counter. Ms is cumulative, so main
// gets each phase's time by subtracting an earlier reading.
class Clock
{
public:
    Clock()
    {
        QueryPerformanceFrequency(&m_freq);
        QueryPerformanceCounter(&m_start);
    }
    double Ms() const
    {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // For example, a frequency of 10,000,000 and 25,000,000 ticks since the start gives
        // 25,000,000 * 1000 / 10,000,000 = 2500 ms.
        return static_cast<double>(now.QuadPart - m_start.QuadPart) * 1000.0 / static_cast<double>(m_freq.QuadPart);
    }

private:
    LARGE_INTEGER m_freq;
    LARGE_INTEGER m_start;
};

struct Entry
{
    std::string name;
    uint32_t offset;
    uint32_t size;
};

// Reads the whole file into bytes. It refuses files above 0xFFFFFFFF bytes. An empty file succeeds
// with an empty vector, which Inflate then rejects because it is shorter than 4 bytes.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    Handle file(
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size;
    if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0xFFFFFFFFLL)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        // ReadFile takes a DWORD count, so reads are capped at 1 GiB each. A 3 GiB file is read as
        // three 1 GiB calls.
        DWORD want = static_cast<DWORD>(bytes.size() - done > (1u << 30) ? (1u << 30) : bytes.size() - done);
        DWORD got = 0;
        // A zero-byte read before the end counts as failure, so a file that shrinks while being
        // read cannot make the loop spin forever.
        if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

// Layout: u32 little-endian inflated size, then raw deflate.
bool Inflate(const std::vector<unsigned char>& packed, std::vector<unsigned char>& archive)
{
    if (packed.size() < 4)
        return false;
    // The top byte is widened to uint32_t first. As a plain int, a value of 0x80 or more shifted
    // by 24 would overflow into the sign bit.
    uint32_t announced = packed[0] | (packed[1] << 8) | (packed[2] << 16) | (static_cast<uint32_t>(packed[3]) << 24);
    // The output buffer is sized exactly to the announced length. A stream that inflates to more
    // bytes runs out of room and never reaches Z_STREAM_END. A shorter stream fails the total_out
    // check.
    archive.resize(announced);
    z_stream strm = {};
    // A negative window size of 15 selects raw deflate with a 32 KiB window and no zlib header or
    // checksum.
    if (inflateInit2(&strm, -15) != Z_OK)
        return false;
    strm.next_in = const_cast<unsigned char*>(packed.data()) + 4;
    strm.avail_in = static_cast<uInt>(packed.size() - 4);
    strm.next_out = archive.data();
    strm.avail_out = announced;
    // All input and all output are already in memory, so a single Z_FINISH call must finish the
    // whole stream.
    int result = inflate(&strm, Z_FINISH);
    bool ok = result == Z_STREAM_END && strm.total_out == announced;
    inflateEnd(&strm);
    return ok;
}

// Does no bounds check. Every caller first checks that four bytes remain at pos.
uint32_t ReadU32(const std::vector<unsigned char>& bytes, uint64_t pos)
{
    return bytes[pos] | (bytes[pos + 1] << 8) | (bytes[pos + 2] << 16) | (static_cast<uint32_t>(bytes[pos + 3]) << 24);
}

// Directory: 23 header bytes, u32 count, per entry u32 name length, the name, u32 offset,
// u32 size, u32 unused. Every entry must lie inside the archive.
bool ParseDirectory(const std::vector<unsigned char>& archive, std::vector<Entry>& entries)
{
    const uint64_t size = archive.size();
    uint64_t pos = 23;
    if (size < pos + 4)
        return false;
    uint32_t count = ReadU32(archive, pos);
    pos += 4;
    // Each entry needs at least 16 bytes: a 4-byte length plus 12 bytes of offset, size and the
    // unused field. With 1000 bytes left, a count above 62 cannot fit. This check also keeps
    // reserve from allocating for an absurd count.
    if (count > (size - pos) / 16)
        return false;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (size - pos < 4)
            return false;
        uint32_t length = ReadU32(archive, pos);
        pos += 4;
        // The check is done in 64 bits so that a length near 0xFFFFFFFF plus 12 cannot wrap. It
        // covers the name and the three fields that follow it.
        if (size - pos < static_cast<uint64_t>(length) + 12)
            return false;
        Entry entry;
        entry.name.assign(reinterpret_cast<const char*>(archive.data() + pos), length);
        pos += length;
        entry.offset = ReadU32(archive, pos);
        entry.size = ReadU32(archive, pos + 4);
        // Skips the offset, the size and the unused field.
        pos += 12;
        // The sum is done in 64 bits, so offset 0xFFFFFFF0 with size 0x20 is rejected instead of
        // wrapping to a small value.
        if (static_cast<uint64_t>(entry.offset) + entry.size > size)
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

// Names stay below the destination: no absolute paths, drives, streams or parent steps.
bool IsPlainRelative(const std::string& name)
{
    // A leading slash means an absolute or rooted path. Any colon rules out drive letters and
    // alternate data streams.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The test is <= so that a trailing separator yields a final empty part, which is refused. For
    // example, "a\" splits into "a" and "", and "a\\b" has an empty middle part.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    for (unsigned char c : name)
        if (c < 32)
            return false;
    return true;
}

// Creates the folder levels of path's parent, as an installer has to on a first failure.
void CreateParents(const std::string& path)
{
    // Starts at index 3 to skip a drive root such as "D:\". For "D:\out\a\f.wad" it creates
    // "D:\out" and then "D:\out\a". Failures, such as a folder that already exists, are ignored.
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

bool WriteEntry(const std::string& path, const unsigned char* data, uint32_t size)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Folders are created only after the first open reports a missing path, so entries whose
    // folder already exists cost a single CreateFile.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
        CreateParents(path);
        h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    Handle file(h);
    if (!file.IsValid())
        return false;
    DWORD written = 0;
    // A zero-size entry skips WriteFile. CREATE_ALWAYS has already created or truncated the file.
    return size == 0 || (WriteFile(file.Get(), data, size, &written, nullptr) && written == size);
}

int Usage()
{
    fprintf(stderr, "usage: floor ARCHIVE DESTINATION_FOLDER\n       floor --inflate-only ARCHIVE\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool inflateOnly = argc == 3 && strcmp(argv[1], "--inflate-only") == 0;
    if (argc != 3)
        return Usage();
    const char* archivePath = inflateOnly ? argv[2] : argv[1];
    std::string destination = inflateOnly ? std::string() : argv[2];
    // Ensures a trailing separator so that destination plus an entry name forms a path. In
    // inflate-only mode destination stays empty.
    if (!destination.empty() && destination.back() != '\\' && destination.back() != '/')
        destination += '\\';

    Clock clock;
    std::vector<unsigned char> packed;
    if (!ReadWholeFile(archivePath, packed)) {
        fprintf(stderr, "floor: cannot read %s (%lu)\n", archivePath, GetLastError());
        return 2;
    }
    // This is the first reading, so it measures the read from the Clock's construction.
    double readMs = clock.Ms();

    std::vector<unsigned char> archive;
    if (!Inflate(packed, archive)) {
        fprintf(stderr, "floor: %s does not inflate to its announced size\n", archivePath);
        return 2;
    }
    double inflateMs = clock.Ms() - readMs;

    std::vector<Entry> entries;
    uint64_t bytes = 0;
    double writeMs = 0;
    if (!inflateOnly) {
        double before = clock.Ms();
        if (!ParseDirectory(archive, entries)) {
            fprintf(stderr, "floor: broken archive directory\n");
            return 2;
        }
        // Creates the destination folder itself, without its trailing separator. An already
        // existing folder makes the call fail harmlessly.
        CreateDirectoryA(destination.substr(0, destination.size() - 1).c_str(), nullptr);
        for (const Entry& entry : entries) {
            if (!IsPlainRelative(entry.name)) {
                fprintf(stderr, "floor: refused entry name %s\n", entry.name.c_str());
                return 3;
            }
            // ParseDirectory has already checked that offset plus size lies inside the archive, so
            // the pointer and length stay in range.
            if (!WriteEntry(destination + entry.name, archive.data() + entry.offset, entry.size)) {
                fprintf(stderr, "floor: cannot write %s (%lu)\n", entry.name.c_str(), GetLastError());
                return 3;
            }
            bytes += entry.size;
        }
        writeMs = clock.Ms() - before;
    }
    double totalMs = clock.Ms();

    printf("read %.1f ms, inflate %.1f ms, write %.1f ms, total %.1f ms; %u files, %llu bytes\n", readMs, inflateMs,
           writeMs, totalMs, static_cast<unsigned>(entries.size()), static_cast<unsigned long long>(bytes));
    // Both sizes fit in unsigned: ReadWholeFile caps the packed size at 32 bits and the unpacked
    // size comes from a u32. In inflate-only mode, files and bytes stay 0.
    printf("FLOOR read_ms=%.1f inflate_ms=%.1f write_ms=%.1f total_ms=%.1f files=%u bytes=%llu packed=%u "
           "unpacked=%u\n",
           readMs, inflateMs, writeMs, totalMs, static_cast<unsigned>(entries.size()),
           static_cast<unsigned long long>(bytes), static_cast<unsigned>(packed.size()),
           static_cast<unsigned>(archive.size()));
    return 0;
}
