#include "core/WADFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WadWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted while a test asks for it, so the memory a
// directory takes can be measured exactly.
namespace {
bool g_countAllocations = false;
size_t g_allocatedBytes = 0;
} // namespace

// The replacements pair malloc with free. GCC takes every operator new for the built-in one
// and, where it inlines a delete below into a caller that holds new's pointer, warns about
// free on it (-Wmismatched-new-delete); the pairing here is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    if (g_countAllocations)
        g_allocatedBytes += size;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (g_countAllocations)
        g_allocatedBytes += size;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

enum class Source
{
    Memory,
    File,
};

// Keeps what an open archive refers to: the bytes of a memory archive, the folder of a
// file archive.
class ArchiveFixture
{
public:
    explicit ArchiveFixture(Source source) : m_source(source) {}

    // A memory archive must be closed before the next one is opened from memory.
    [[nodiscard]] bool Open(WADFile& wad, const std::string& bytes)
    {
        if (m_source == Source::Memory) {
            m_bytes.emplace_back(bytes.data(), static_cast<unsigned>(bytes.size()));
            return wad.OpenMemory(m_bytes.back());
        }
        std::string path = m_dir / ("archive" + std::to_string(m_files++) + ".wad");
        EXPECT_TRUE(WriteBytes(path, bytes));
        return wad.OpenFile(path.c_str());
    }

private:
    Source m_source;
    std::deque<ByteBuffer> m_bytes; // every archive stays alive while the fixture does
    ScratchDir m_dir;
    int m_files = 0;
};

const char* SourceName(Source source)
{
    return source == Source::Memory ? "memory" : "file";
}

const WadEntries& SampleEntries()
{
    static const WadEntries entries = {
        {"Readme.TXT", "hello"},
        {"data\\maps\\level1.map", std::string(1000, 'm') + std::string("\0\r\n", 3)},
        {"empty.dat", ""},
        {"data\\Sounds\\x.wav", "RIFF"},
    };
    return entries;
}

class WADFileTest : public ::testing::TestWithParam<Source>
{
protected:
    ArchiveFixture m_fixture{GetParam()};
};

TEST_P(WADFileTest, ReadsBackWhatTheWriterPacked)
{
    const WadEntries& entries = SampleEntries();
    const std::string archive = BuildWad(entries);
    WADFile wad;
    ASSERT_TRUE(m_fixture.Open(wad, archive));
    ASSERT_EQ(wad.GetCount(), entries.size());
    EXPECT_TRUE(wad.IsComplete());

    uint64_t total = 0;
    uint32_t offset = 27;
    for (const auto& entry : entries)
        offset += 16 + static_cast<uint32_t>(entry.first.size());
    for (unsigned i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].first);
        EXPECT_EQ(wad.GetName(i), entries[i].first);
        EXPECT_EQ(wad.GetOffset(i), offset);
        EXPECT_EQ(wad.GetSize(i), entries[i].second.size());
        offset += static_cast<uint32_t>(entries[i].second.size());
        total += entries[i].second.size();

        MemoryStream stream = wad.GetEntryStream(i);
        EXPECT_EQ(stream.GetContents().ToString(), entries[i].second);
        if (!entries[i].second.empty()) {
            EXPECT_TRUE(stream.IsOpen());
            EXPECT_EQ(stream.GetMode(), StreamMode::Read);
            std::string bytes(entries[i].second.size(), '\0');
            EXPECT_EQ(stream.Read(&bytes[0], static_cast<unsigned>(bytes.size())), bytes.size());
            EXPECT_EQ(bytes, entries[i].second);
        }
    }
    EXPECT_EQ(wad.GetTotalSize(), total);

    // A zero-size entry of a memory archive is an open view of no bytes; from a file
    // there is nothing to view.
    MemoryStream empty = wad.GetEntryStream(2);
    EXPECT_EQ(empty.IsOpen(), GetParam() == Source::Memory);
    EXPECT_EQ(empty.GetSize(), 0u);

    // Entries stay fetchable, one after the other, until the archive is closed.
    EXPECT_EQ(wad.GetEntryStream(0).GetContents().ToString(), "hello");
    MemoryStream last = wad.GetEntryStream(3);
    EXPECT_EQ(last.ReadDWord(), 0x46464952u);
    wad.Close();
    EXPECT_EQ(wad.GetCount(), entries.size()); // the directory stays
    // A closed memory archive hands out nothing more; a file archive opens its file anew.
    EXPECT_EQ(wad.GetEntryStream(0).GetContents().ToString(), GetParam() == Source::Memory ? "" : "hello");
    wad.Reset();
    EXPECT_EQ(wad.GetCount(), 0u);
    EXPECT_EQ(wad.GetName(0), "");
}

TEST_P(WADFileTest, LooksUpNamesWithoutRegardToCase)
{
    WADFile wad;
    ASSERT_TRUE(m_fixture.Open(wad, BuildWad({{"Readme.TXT", "1"}, {"README.txt", "22"}, {"Data\\A.bin", "333"}})));
    EXPECT_EQ(wad.FindIndex("readme.txt"), 0); // the first match wins
    EXPECT_EQ(wad.GetSize("README.TXT"), 1u);
    EXPECT_EQ(wad.FindIndex("data\\a.BIN"), 2);
    EXPECT_EQ(wad.GetOffset("DATA\\A.BIN"), wad.GetOffset(2u));
    EXPECT_EQ(wad.GetSize("data\\a.bin"), 3u);
    EXPECT_EQ(wad.FindIndex("data/a.bin"), -1);
    EXPECT_EQ(wad.FindIndex("readme.tx"), -1);
    EXPECT_EQ(wad.FindIndex(nullptr), -1);
    EXPECT_EQ(wad.GetOffset("missing"), 0u);
    EXPECT_EQ(wad.GetSize("missing"), 0u);

    EXPECT_EQ(wad.GetName(3), "");
    EXPECT_EQ(wad.GetOffset(3), 0u);
    EXPECT_EQ(wad.GetSize(3), 0u);
    EXPECT_FALSE(wad.GetEntryStream(3).IsOpen());
}

TEST(WADFileNamesTest, CompareNames)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABCD", -1},  {"abd", "ABC", 1}, {"Ab", "aB", 0}, {"", "", 0},
        {"", "a", -1},        {"[", "a", -1},    {"[", "A", -1}, // '[' sorts below the lowered 'a'
        {"\xE4", "a", -1},                                       // bytes compare as signed values
        {"\xC4", "\xE4", -1},                                    // only A-Z fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(WADFile::CompareNames(c.a, c.b), c.expected);
        EXPECT_EQ(WADFile::CompareNames(c.b, c.a), -c.expected);
    }
}

TEST_P(WADFileTest, EmptyAndShortArchives)
{
    LogCapture capture;
    WADFile wad;
    ASSERT_TRUE(m_fixture.Open(wad, WadHeader(0)));
    EXPECT_EQ(wad.GetCount(), 0u);
    EXPECT_EQ(wad.GetTotalSize(), 0u);
    EXPECT_FALSE(wad.GetEntryStream(0).IsOpen());

    wad.Close();
    EXPECT_FALSE(m_fixture.Open(wad, WadHeader(0).substr(0, 22)));
    std::vector<std::string> expected;
    if (GetParam() == Source::Memory)
        expected.push_back("open from stream");
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_P(WADFileTest, FailedOpenLeavesNoDirectoryBehind)
{
    WADFile wad;
    ASSERT_TRUE(m_fixture.Open(wad, BuildWad({{"a", "1"}})));
    wad.Close(); // the directory stays after Close, but not after a failed open
    EXPECT_EQ(wad.GetCount(), 1u);
    EXPECT_FALSE(m_fixture.Open(wad, "short"));
    EXPECT_EQ(wad.GetCount(), 0u);
    EXPECT_EQ(wad.FindIndex("a"), -1);
    EXPECT_FALSE(wad.GetEntryStream(0).IsOpen());

    ASSERT_TRUE(m_fixture.Open(wad, BuildWad({{"b", "2"}})));
    EXPECT_FALSE(wad.OpenFile("Z:\\no\\such\\archive.wad"));
    EXPECT_EQ(wad.GetCount(), 0u);
}

TEST(WADFileMemoryTest, OpenFailuresAreLogged)
{
    LogCapture capture;
    WADFile wad;
    ByteBuffer never;
    EXPECT_FALSE(wad.OpenMemory(never)); // no data block
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Memory open failed"});

    capture.Clear();
    ByteBuffer first = BuildWadBuffer({{"one", "1"}});
    ByteBuffer second = BuildWadBuffer({{"two", "22"}});
    ASSERT_TRUE(wad.OpenMemory(first));
    EXPECT_FALSE(wad.OpenMemory(second)); // the first view is still open
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Memory open failed"});
    wad.Close();
    ASSERT_TRUE(wad.OpenMemory(second));
    EXPECT_EQ(wad.GetName(0), "two");

    // An entry stream of a memory archive is a view of the caller's bytes.
    MemoryStream view = wad.GetEntryStream(0);
    EXPECT_EQ(view.GetData(), second.Data() + wad.GetOffset(0u));

    capture.Clear();
    KZ::IO::FileStream closed;
    EXPECT_FALSE(wad.Open(closed));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"WADFile::Open stream is not good"});
    EXPECT_EQ(wad.GetCount(), 0u);
}

TEST(WADFileStreamTest, DirectoryFromAnyStreamGivesNoEntries)
{
    ByteBuffer bytes = BuildWadBuffer({{"x.txt", "abc"}});
    MemoryStream stream(bytes, StreamMode::Read);
    WADFile wad;
    ASSERT_TRUE(wad.Open(stream));
    EXPECT_EQ(wad.GetName(0), "x.txt");
    EXPECT_EQ(wad.GetSize(0u), 3u);
    EXPECT_FALSE(wad.GetEntryStream(0).IsOpen());
}

struct HostileCase
{
    const char* name;
    std::string bytes;
    bool opens;
    unsigned count;
    std::vector<std::string> names; // of the first entries
    std::vector<bool> fetchable;    // GetEntryStream(i) opens with the entry's bytes
};

std::string Filler(size_t n)
{
    return std::string(n, 'f');
}

std::vector<HostileCase> HostileCases()
{
    const uint32_t dataStart = 27 + 16 + 1; // header, count, one entry with a 1-byte name
    return {
        {"offset + size wraps",
         WadHeader(1) + WadDirEntry("w", 0xFFFFFFF0u, 0x20) + Filler(64),
         true,
         1,
         {"w"},
         {false}},
        {"size 0xFFFFFFFF", WadHeader(1) + WadDirEntry("s", 0, 0xFFFFFFFFu) + Filler(64), true, 1, {"s"}, {false}},
        {"offset past the end", WadHeader(1) + WadDirEntry("o", 0xFFFFFFFFu, 0) + Filler(8), true, 1, {"o"}, {false}},
        {"reaches one past the end",
         WadHeader(1) + WadDirEntry("p", dataStart, 9) + Filler(8),
         true,
         1,
         {"p"},
         {false}},
        {"ends exactly at the end", WadHeader(1) + WadDirEntry("e", dataStart, 8) + Filler(8), true, 1, {"e"}, {true}},
        {"count 0xFFFFFFFF with little data",
         WadHeader(0xFFFFFFFFu) + WadDirEntry("a", dataStart, 2) + "zz",
         true,
         0xFFFFFFFFu,
         {"a", ""},
         {true, false}},
        {"name length 0xFFFFFFFF",
         WadHeader(2) + WadDirEntryRaw(0xFFFFFFFFu, "abc", 0, 0) + Filler(100),
         true,
         2,
         {"abc" + std::string(4 * 3, '\0') + Filler(100), ""},
         {}},
        {"name cut short", WadHeader(1) + WadLE32(10) + "abc", true, 1, {"abc"}, {}},
        {"truncated header", std::string(22, 'h'), false, 0, {}, {}},
        {"header without count", std::string(23, 'h') + "\x01\x00", true, 0, {}, {}},
        {"truncated directory",
         WadHeader(3) + WadDirEntry("first", 0, 4),
         true,
         3,
         {"first", "", ""},
         {true, false, false}},
    };
}

TEST_P(WADFileTest, HostileDirectoriesAreRefusedOrReadSafely)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        WADFile wad;
        ASSERT_EQ(m_fixture.Open(wad, c.bytes), c.opens);
        EXPECT_EQ(wad.GetCount(), c.count);
        for (unsigned i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(wad.GetName(i), c.names[i]) << i;
        for (unsigned i = 0; i < c.fetchable.size(); ++i) {
            MemoryStream entry = wad.GetEntryStream(i);
            uint32_t size = wad.GetSize(i);
            if (c.fetchable[i]) {
                EXPECT_EQ(entry.GetContents().ToString(), c.bytes.substr(wad.GetOffset(i), size)) << i;
            } else if (size != 0) {
                EXPECT_FALSE(entry.IsOpen()) << i;
            }
        }
        // Entries past a cut directory read as empty ones.
        if (c.count > c.names.size()) {
            EXPECT_EQ(wad.GetName(c.count - 1), "");
            EXPECT_EQ(wad.GetSize(c.count - 1), 0u);
            EXPECT_FALSE(wad.IsComplete());
        }
        EXPECT_LE(wad.GetTotalSize(), 0xFFFFFFFFull + 0x20);
    }
}

TEST_P(WADFileTest, TotalSizeDoesNotWrap)
{
    std::string bytes =
        WadHeader(3) + WadDirEntry("a", 0, 0xFFFFFFFFu) + WadDirEntry("b", 0, 0xFFFFFFFFu) + WadDirEntry("c", 0, 2);
    WADFile wad;
    ASSERT_TRUE(m_fixture.Open(wad, bytes));
    EXPECT_EQ(wad.GetTotalSize(), 2ull * 0xFFFFFFFFull + 2);
    EXPECT_TRUE(wad.IsComplete());
}

// A directory of empty entries packs to almost nothing: half a megabyte of packed zeros
// announces 33 million of them. Each takes 16 bytes of the archive and may take no more
// of memory, or the 32-bit worker cannot hold the directory of what it inflated.
TEST_P(WADFileTest, DirectoryTakesNoMoreMemoryThanItsBytes)
{
    const uint32_t count = 1000000;
    std::string bytes = WadHeader(count);
    bytes.resize(bytes.size() + size_t(count) * 16, '\0');
    WADFile wad;
    g_allocatedBytes = 0;
    g_countAllocations = true;
    const bool opened = m_fixture.Open(wad, bytes);
    g_countAllocations = false;
    ASSERT_TRUE(opened);
    EXPECT_EQ(wad.GetCount(), count);
    EXPECT_TRUE(wad.IsComplete());
    EXPECT_EQ(wad.GetName(count - 1), "");
    // The file source also holds a copy of the bytes on their way in; the directory's part
    // is the same for both.
    const size_t source = GetParam() == Source::Memory ? bytes.size() : 0;
    EXPECT_LE(g_allocatedBytes, source + size_t(count) * 16 + 1024 * 1024);

    // Names stay readable once a memory archive is closed, as the directory does.
    WADFile named;
    ASSERT_TRUE(m_fixture.Open(named, BuildWad(SampleEntries())));
    named.Close();
    EXPECT_EQ(named.GetName(1), "data\\maps\\level1.map");
    EXPECT_EQ(named.FindIndex("readme.txt"), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, WADFileTest, ::testing::Values(Source::Memory, Source::File),
                         [](const ::testing::TestParamInfo<Source>& info) { return SourceName(info.param); });

} // namespace
