/*
 * Checks the Palette colour table: its construction and copying, bounds-checked colour access and
 * the log lines it writes, the nearest-colour search, the shared grey palette, and loading and
 * saving by path or by open handle. Helper functions build the byte images written to a
 * ScratchDir: a six-byte header (type, depth, then a 32-bit little-endian size) followed by raw
 * RGB triples. Each failing case also checks that the palette keeps its earlier contents, and
 * LogCapture records the exact log lines to compare.
 */
#include "graphic/Palette.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KZ::Graphic;

namespace {

// 768 colour bytes where entry i is (i, 255 - i, i ^ 0x5A).
std::string Ramp(size_t entries)
{
    // Builds 3 * entries bytes; with char(i) the values wrap, so only up to 256 entries stay
    // distinct.
    std::string bytes;
    for (size_t i = 0; i < entries; ++i) {
        bytes += char(i);
        bytes += char(255 - i);
        bytes += char(i ^ 0x5A);
    }
    return bytes;
}

// Header(4, 8, 768) gives the bytes 04 08 00 03 00 00: type, depth, then the size with the low
// byte first.
std::string Header(uint8_t type, uint8_t depth, uint32_t size)
{
    std::string h;
    h += char(type);
    h += char(depth);
    for (int i = 0; i < 4; ++i)
        h += char((size >> (8 * i)) & 0xFF);
    return h;
}

void ExpectRamp(const Palette& p, size_t entries)
{
    // Every successful load is expected to yield exactly 256 entries, whatever the file held.
    ASSERT_EQ(p.GetCount(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        const uint8_t* e = p.GetData() + 3 * i;
        if (i < entries) {
            ASSERT_EQ(e[0], uint8_t(i)) << i;
            ASSERT_EQ(e[1], uint8_t(255 - i)) << i;
            ASSERT_EQ(e[2], uint8_t(i ^ 0x5A)) << i;
        } else {
            // Entries past the loaded data must be zero, so a short load cannot leave older
            // colours behind.
            ASSERT_EQ(e[0] | e[1] | e[2], 0) << "entry " << i << " should stay black";
        }
    }
}

// A recognisable palette that a rejected load must leave alone.
Palette Marked()
{
    // Three entries with entry 1 left black, so any change to size or content breaks equality with
    // a fresh Marked().
    Palette p(3);
    p.SetColor(0, 1, 2, 3);
    p.SetColor(2, 7, 8, 9);
    return p;
}

TEST(PaletteTest, ConstructionCopyAndAssignment)
{
    // A default palette has 256 entries, all 768 bytes zero.
    Palette standard;
    ASSERT_EQ(standard.GetCount(), 256u);
    ASSERT_NE(standard.GetData(), nullptr);
    for (size_t i = 0; i < 768; ++i)
        ASSERT_EQ(standard.GetData()[i], 0);

    Palette empty(0);
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_TRUE(empty == Palette(0u));

    Palette marked = Marked();
    Palette copy(marked);
    EXPECT_TRUE(copy == marked);
    // A copy owns its own buffer, so changing it must not touch the source.
    EXPECT_NE(copy.GetData(), marked.GetData());
    copy.SetColor(1, 5, 5, 5);
    EXPECT_FALSE(copy == marked);
    EXPECT_EQ(marked.Red(1), 0); // deep copy

    // Self-assignment must keep the data rather than free it before copying.
    copy = copy;
    EXPECT_EQ(copy.Green(1), 5);
    copy = empty;
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_FALSE(copy == marked);

    // Create replaces the old contents with a zeroed block of the new size.
    EXPECT_TRUE(marked.Create(4));
    EXPECT_EQ(marked.GetCount(), 4u);
    EXPECT_EQ(marked.Red(0) | marked.Blue(2), 0); // a new block is black
    EXPECT_TRUE(marked.Destroy());
    EXPECT_EQ(marked.GetData(), nullptr);
    EXPECT_EQ(marked.GetCount(), 0u);
}

TEST(PaletteTest, OutOfRangeIndicesLogAndTouchNothing)
{
    LogCapture capture;
    Palette empty(0);
    EXPECT_FALSE(empty.SetColor(0, 1, 2, 3));
    Palette standard;
    // An out-of-range read returns 0 and logs a line instead of reading past the buffer.
    EXPECT_EQ(standard.Red(256), 0);
    EXPECT_EQ(standard.Green(300), 0);
    EXPECT_EQ(standard.Blue(0xFFFFFFFFu), 0);
    EXPECT_FALSE(standard.SetColor(256, 1, 1, 1));
    EXPECT_TRUE(standard.SetColor(255, 1, 2, 3));
    EXPECT_EQ(standard.Blue(255), 3);
    // Strings must match character for character: SetColor prints "a>b" while Red, Green and Blue
    // print "a > b", and index 0xFFFFFFFF is printed as -1.
    const std::vector<std::string> expected = {
        "Palette::SetColor Index out of bounds (0>0)",     "Palette::Red Index out of bounds (256 > 256)",
        "Palette::Green Index out of bounds (300 > 256)",  "Palette::Blue Index out of bounds (-1 > 256)",
        "Palette::SetColor Index out of bounds (256>256)",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(PaletteTest, FindNearestColorPrefersExactThenLowestIndexBelow945)
{
    // The colour argument packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; entry 0
    // stays black.
    Palette p(2);
    p.SetColor(1, 200, 0, 0);
    EXPECT_EQ(p.FindNearestColor(0x00640000), 0); // distance 300 to both: lower index
    EXPECT_EQ(p.FindNearestColor(0x00C80000), 1); // exact
    // Red 160 is 40 from entry 1 and 160 from entry 0, so the closer entry 1 wins.
    EXPECT_EQ(p.FindNearestColor(0x00A00000), 1);

    // Entry 1 at summed distance 314 (942) is found; at 315 (945) nothing is, so 0.
    Palette only(2);
    only.SetColor(0, 255, 255, 255);
    only.SetColor(1, 0, 0, 0);
    EXPECT_EQ(only.FindNearestColor(0x00FF3B00), 1); // 255 + 59 = 314 from black, 196 + 255 > 314 from white
    EXPECT_EQ(only.FindNearestColor(0x00FF3C00), 0); // 315 from black: no entry qualifies
    // Entries 1 and 2 are both exact matches; the search must stop at the first one.
    Palette exactLater(3);
    exactLater.SetColor(0, 1, 0, 0);
    exactLater.SetColor(2, 0, 0, 0);
    EXPECT_EQ(exactLater.FindNearestColor(0x00000000), 1); // entry 1 is black too and first

    // With no entries the search falls back to 0.
    EXPECT_EQ(Palette(0u).FindNearestColor(0x00123456), 0);
}

TEST(PaletteTest, GreyPaletteIsOneSharedRamp)
{
    // Each call reshapes one shared palette, so the pointers here compare equal and see the latest
    // size.
    Palette* two = GetGreyPalette(2);
    ASSERT_EQ(two->GetCount(), 2u);
    EXPECT_EQ(two->Red(0), 0);
    EXPECT_EQ(two->Blue(1), 255);

    Palette* full = GetGreyPalette(256);
    EXPECT_EQ(full, two);
    for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(full->Red(i), i);
        ASSERT_EQ(full->Green(i), i);
        ASSERT_EQ(full->Blue(i), i);
    }
    // With three steps the middle grey is 1 * 255 / 2 = 127 after integer division.
    Palette* three = GetGreyPalette(3);
    EXPECT_EQ(three->Green(1), 127);
    Palette* one = GetGreyPalette(1);
    ASSERT_EQ(one->GetCount(), 1u);
    EXPECT_EQ(one->Red(0), 0);
    Palette* none = GetGreyPalette(0);
    EXPECT_EQ(none->GetCount(), 0u);
    EXPECT_EQ(none->GetData(), nullptr);
}

TEST(PaletteTest, PaletteFileLoadsAndSavesByteForByte)
{
    ScratchDir dir;
    // 6 header bytes plus 768 colour bytes give the 774 checked below.
    const std::string file = Header(4, 8, 768) + Ramp(256);
    ASSERT_EQ(file.size(), 774u);
    ASSERT_TRUE(WriteBytes(dir / "ramp.pal", file));

    Palette p(0);
    ASSERT_TRUE(p.Load((dir / "ramp.pal").c_str()));
    ExpectRamp(p, 256);

    ASSERT_TRUE(p.Save((dir / "saved.pal").c_str()));
    std::string saved;
    ASSERT_TRUE(ReadBytes(dir / "saved.pal", saved));
    EXPECT_EQ(saved, file);

    Palette back(0);
    ASSERT_TRUE(back.Load((dir / "saved.pal").c_str()));
    EXPECT_TRUE(back == p);

    // Any type byte is accepted.
    ASSERT_TRUE(WriteBytes(dir / "type7.pal", Header(7, 8, 768) + Ramp(256)));
    ASSERT_TRUE(back.Load((dir / "type7.pal").c_str()));
    EXPECT_TRUE(back == p);

    // Fewer than 256 colours still give the 768 colour bytes the header promises.
    Palette small(2);
    small.SetColor(1, 0x11, 0x22, 0x33);
    ASSERT_TRUE(small.Save((dir / "small.pal").c_str()));
    ASSERT_TRUE(ReadBytes(dir / "small.pal", saved));
    // Save always writes type 4, depth 8 and size 768, then pads missing entries with zeros; entry
    // 1 sits at byte offset 6 + 3.
    EXPECT_EQ(saved, Header(4, 8, 768) + std::string(3, '\0') + "\x11\x22\x33" + std::string(762, '\0'));
    ASSERT_TRUE(back.Load((dir / "small.pal").c_str()));
    EXPECT_EQ(back.GetCount(), 256u);
    EXPECT_EQ(back.Blue(1), 0x33);

    // More than 256: the file keeps its promised size and the first 256 entries.
    Palette big(300);
    big.SetColor(255, 9, 9, 9);
    big.SetColor(299, 8, 8, 8);
    ASSERT_TRUE(big.Save((dir / "big.pal").c_str()));
    ASSERT_TRUE(ReadBytes(dir / "big.pal", saved));
    ASSERT_EQ(saved.size(), 774u);
    // Offset 771 = 6 + 255 * 3, so the file ends with entry 255 and entry 299 is dropped.
    EXPECT_EQ(saved.substr(771), "\x09\x09\x09");
}

TEST(PaletteTest, MalformedPaletteFilesAreRejectedAndChangeNothing)
{
    struct BadFile
    {
        const char* name;
        std::string bytes;
    };
    // Depth must be 8 and size exactly 768; files cut short in the header or empty are rejected
    // too.
    const BadFile files[] = {
        {"depth 4", Header(4, 4, 768) + Ramp(256)},          {"size 767", Header(4, 8, 767) + Ramp(256)},
        {"size 1024", Header(4, 8, 1024) + Ramp(256)},       {"short header", Header(4, 8, 768).substr(0, 5)},
        {"only the depth byte", std::string("\x04\x08", 2)}, {"empty", ""},
    };
    ScratchDir dir;
    LogCapture capture;
    for (const BadFile& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(WriteBytes(dir / "bad.pal", f.bytes));
        capture.Clear();
        Palette p = Marked();
        EXPECT_FALSE(p.Load((dir / "bad.pal").c_str()));
        EXPECT_TRUE(p == Marked());
        // Each rejected file logs one line and leaves the palette equal to Marked().
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Fehler: Palette.Load Wrong Paletteformat."});
    }

    capture.Clear();
    Palette p = Marked();
    const std::string missing = dir / "missing.pal";
    EXPECT_FALSE(p.Load(missing.c_str()));
    EXPECT_FALSE(p.LoadPAL(missing.c_str()));
    // The folder does not exist, so the save fails before anything is written.
    EXPECT_FALSE(p.Save((dir / "no folder\\x.pal").c_str()));
    EXPECT_TRUE(p == Marked());
    const std::vector<std::string> expected = {
        "Fehler: Palette.Load Could'nt load " + missing + ".",
        "Fehler: Palette.LoadPAL Could'nt load " + missing + ".",
        "Fehler: Palette.Save Could'nt save " + (dir / "no folder\\x.pal") + ".",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST(PaletteTest, RawPalFilesFillFromTheStartAndLeaveTheRestBlack)
{
    ScratchDir dir;
    // Raw PAL files have no header, only colour triples from entry 0 onward.
    ASSERT_TRUE(WriteBytes(dir / "full.pal", Ramp(256)));
    ASSERT_TRUE(WriteBytes(dir / "short.pal", Ramp(100)));
    ASSERT_EQ(Ramp(100).size(), 300u);

    Palette p = Marked();
    ASSERT_TRUE(p.LoadPAL((dir / "full.pal").c_str()));
    ExpectRamp(p, 256);
    ASSERT_TRUE(p.LoadPAL((dir / "short.pal").c_str()));
    // The 100-entry file fills entries 0 to 99 and the rest must be black; the earlier 256-entry
    // load must not show through.
    ExpectRamp(p, 100);
}

// Owns a Win32 file handle and closes it once on destruction; copying is deleted so two owners
// never close the same handle.
class FileHandle
{
public:
    FileHandle(const std::string& path, DWORD access, DWORD disposition)
        : m_h(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~FileHandle()
    {
        if (m_h != INVALID_HANDLE_VALUE)
            CloseHandle(m_h);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return m_h; }
    // Moving the pointer by zero from FILE_CURRENT returns where it stands, without moving it.
    DWORD Position() const { return SetFilePointer(m_h, 0, nullptr, FILE_CURRENT); }

private:
    HANDLE m_h;
};

TEST(PaletteTest, HandleFormsWorkAtTheCurrentPositionAndKeepTheHandleOpen)
{
    ScratchDir dir;
    const std::string prefix = "JUNK!";
    // Layout: 5 junk bytes, a headed palette (774 bytes), 4 bytes of "tail", then 768 raw colour
    // bytes.
    ASSERT_TRUE(WriteBytes(dir / "embedded.bin", prefix + Header(4, 8, 768) + Ramp(256) + "tail" + Ramp(256)));
    FileHandle in(dir / "embedded.bin", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(in.Get(), INVALID_HANDLE_VALUE);
    SetFilePointer(in.Get(), LONG(prefix.size()), nullptr, FILE_BEGIN);

    Palette p(0);
    ASSERT_TRUE(p.LoadFromHandle(in.Get()));
    ExpectRamp(p, 256);
    // Loading reads from where the handle stands and leaves it just past the 774 bytes it read.
    EXPECT_EQ(in.Position(), prefix.size() + 774);

    // Skips "tail" so the handle rests on the raw colour bytes.
    SetFilePointer(in.Get(), 4, nullptr, FILE_CURRENT);
    Palette q(0);
    ASSERT_TRUE(q.LoadPALAt(in.Get()));
    EXPECT_TRUE(q == p);
    // prefix + 6 skips the header, so LoadAt reads the colour bytes that follow it.
    SetFilePointer(in.Get(), LONG(prefix.size() + 6), nullptr, FILE_BEGIN);
    ASSERT_TRUE(q.LoadAt(in.Get()));
    EXPECT_TRUE(q == p);

    {
        FileHandle out(dir / "colours.bin", GENERIC_WRITE, CREATE_ALWAYS);
        Palette few(2);
        few.SetColor(0, 0xAA, 0xBB, 0xCC);
        // SaveAt writes only count * 3 colour bytes, with no header or padding.
        ASSERT_TRUE(few.SaveAt(out.Get()));
        ASSERT_TRUE(few.SaveAt(out.Get())); // still open, writes where it stands
    }
    std::string written;
    ASSERT_TRUE(ReadBytes(dir / "colours.bin", written));
    // Two calls of six bytes each: entry 0 then the black entry 1, repeated.
    EXPECT_EQ(written, std::string("\xAA\xBB\xCC\0\0\0\xAA\xBB\xCC\0\0\0", 12));

    LogCapture capture;
    Palette marked = Marked();
    // This call adds no log line, so the expected list begins with LoadAt.
    EXPECT_FALSE(marked.LoadFromHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(marked.LoadAt(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(marked.LoadPALAt(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(marked.SaveAt(INVALID_HANDLE_VALUE));
    EXPECT_TRUE(marked == Marked());
    // A write that fails (here a handle without write access) is a failure, not success.
    FileHandle readOnly(dir / "colours.bin", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(marked.SaveAt(readOnly.Get()));
    const std::vector<std::string> expected = {
        "Fehler: Palette.LoadAt Could'nt load Palette.",
        "Fehler: Palette.LoadPALAt Could'nt load Palette.",
        "Fehler: Palette.SaveAt Could'nt save Palette.",
        "Fehler: Palette.SaveAt Could'nt save Palette.",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

} // namespace
