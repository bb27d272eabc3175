/*
 * Tests the byte streams and the reference counting they rest on. StreamFormatTest runs the same
 * format cases over a MemoryStream and a FileStream through Bench, which hides how bytes reach a
 * stream and how written bytes are got back, so both streams must write identical little-endian
 * bytes and read them the same way. The FileStream tests then open real files in a scratch folder
 * to cover read-ahead, mixed reads and writes, append, share modes, failed opens and seeks. The
 * MemoryStream tests cover its open modes, bounds and write targets. Throughout, the end flag is
 * set by a read that comes up short, not by reaching the last byte.
 */
#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/RefCount.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using KZ::IO::FileStream;

namespace {

// Byte i is i % 251; since 251 does not divide 256, a byte taken from a wrong offset, even one a
// whole 256-byte block away, differs from the expected one.
std::string Pattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// One way of getting bytes into and out of a stream, so that the same cases run over
// memory and over real files.
class Bench
{
public:
    virtual ~Bench() = default;
    // A case calls BeginWrite then FinishWrite, and BeginRead then Close on the returned stream.
    // The same stream object serves every case, so it must be closed before the next Begin call.
    virtual IIOStream& BeginWrite() = 0;
    virtual std::string FinishWrite() = 0; // the bytes that ended up in the target
    virtual IIOStream& BeginRead(const std::string& bytes) = 0;
};

class MemoryBench : public Bench
{
public:
    IIOStream& BeginWrite() override
    {
        // Writes go into the stream's own buffer, which OpenWrite starts empty, as the last
        // MemoryStream test shows.
        EXPECT_TRUE(m_stream.OpenWrite(StreamMode::Write));
        return m_stream;
    }
    std::string FinishWrite() override
    {
        // The contents are copied out before Close, because a closed stream reports empty
        // contents.
        std::string bytes = m_stream.GetContents().ToString();
        m_stream.Close();
        return bytes;
    }
    IIOStream& BeginRead(const std::string& bytes) override
    {
        m_source.Assign(bytes.data(), static_cast<unsigned>(bytes.size()));
        if (bytes.empty())
            m_source.Reserve(1); // a data block, so that an empty source still opens
        // OpenRead refuses a ByteBuffer without a data block, which is why an empty source
        // reserves one first.
        EXPECT_TRUE(m_stream.OpenRead(m_source, StreamMode::Read));
        return m_stream;
    }

private:
    // The source is held as a member, so its bytes live as long as the stream that reads them.
    ByteBuffer m_source;
    MemoryStream m_stream;
};

class FileBench : public Bench
{
public:
    IIOStream& BeginWrite() override
    {
        // Opening in Write mode truncates the file, so every case starts from an empty target.
        EXPECT_TRUE(m_stream.Open(Path().c_str(), StreamMode::Write));
        return m_stream;
    }
    std::string FinishWrite() override
    {
        // The stream is closed before ReadBytes, so what comes back is exactly what the stream put
        // down.
        m_stream.Close();
        std::string bytes;
        EXPECT_TRUE(ReadBytes(Path(), bytes));
        return bytes;
    }
    IIOStream& BeginRead(const std::string& bytes) override
    {
        // The previous case must have closed its write handle, because a plain Read open fails
        // with a sharing violation while a writer holds the file.
        EXPECT_TRUE(WriteBytes(Path(), bytes));
        EXPECT_TRUE(m_stream.Open(Path().c_str(), StreamMode::Read));
        return m_stream;
    }

private:
    // ScratchDir's "/" gives the file's full path inside the scratch folder.
    std::string Path() const { return m_dir / "stream.bin"; }
    ScratchDir m_dir;
    FileStream m_stream;
};

struct BenchKind
{
    const char* name;
    // Called once per test, so each test, and each file bench, starts with a fresh bench and
    // scratch folder.
    std::function<std::unique_ptr<Bench>()> make;
};

// Lets gtest print the parameter by its name instead of dumping the struct's bytes.
void PrintTo(const BenchKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class StreamFormatTest : public ::testing::TestWithParam<BenchKind>
{
protected:
    std::unique_ptr<Bench> m_bench = GetParam().make();
};

// The write lambda returns its own byte count, bytes is the exact expected output, count is what
// both that return and Tell must equal, and readBack reads the value again and checks it.
struct FormatCase
{
    const char* name;
    std::function<unsigned(IIOStream&)> write;
    std::string bytes;
    unsigned count;
    std::function<void(IIOStream&)> readBack;
};

const std::vector<FormatCase>& FormatCases()
{
    // Everything is little-endian: WriteByte(0x1AB) keeps only the low byte 0xAB, -2 becomes FE FF
    // FF FF, and 1.5f goes out as the IEEE single 0x3FC00000, low byte first. Counted strings
    // carry a 4-byte length and no terminator, so "abc" takes 4 + 3 = 7 bytes, while a wide string
    // counts UTF-16 units and spends 2 bytes on each. The sequence case adds up to 4 + 5 + 3 + 1 =
    // 13.
    static const std::vector<FormatCase> cases = {
        {"byte", [](IIOStream& s) { return s.WriteByte(0x1AB); }, "\xAB", 1,
         [](IIOStream& s) { EXPECT_EQ(s.ReadByte(), 0xAB); }},
        {"word", [](IIOStream& s) { return s.WriteWord(0x1234); }, "\x34\x12", 2,
         [](IIOStream& s) { EXPECT_EQ(s.ReadWord(), 0x1234); }},
        {"dword", [](IIOStream& s) { return s.WriteDWord(0x12345678u); }, "\x78\x56\x34\x12", 4,
         [](IIOStream& s) { EXPECT_EQ(s.ReadDWord(), 0x12345678u); }},
        {"int", [](IIOStream& s) { return s.WriteInt(-2); }, "\xFE\xFF\xFF\xFF", 4,
         [](IIOStream& s) { EXPECT_EQ(s.ReadInt(), -2); }},
        {"uint", [](IIOStream& s) { return s.WriteUInt(0x80000001u); }, std::string("\x01\0\0\x80", 4), 4,
         [](IIOStream& s) { EXPECT_EQ(s.ReadUInt(), 0x80000001u); }},
        {"qword", [](IIOStream& s) { return s.WriteQWord(0x0102030405060708ull); }, "\x08\x07\x06\x05\x04\x03\x02\x01",
         8, [](IIOStream& s) { EXPECT_EQ(s.ReadQWord(), 0x0102030405060708ull); }},
        {"float", [](IIOStream& s) { return s.WriteFloat(1.5f); }, std::string("\0\0\xC0\x3F", 4), 4,
         [](IIOStream& s) { EXPECT_EQ(s.ReadFloat(), 1.5f); }},
        {"string", [](IIOStream& s) { return s.WriteString("abc"); }, std::string("\x03\0\0\0abc", 7), 7,
         [](IIOStream& s) {
             std::string text = "old";
             // ReadString returns the number of characters stored and replaces the old text rather
             // than appending to it.
             EXPECT_EQ(s.ReadString(text), 3u);
             EXPECT_EQ(text, "abc");
         }},
        {"empty pstring", [](IIOStream& s) { return s.WritePString(""); }, std::string(4, '\0'), 4,
         [](IIOStream& s) {
             EXPECT_EQ(s.ReadPString(), "");
             // Reading exactly up to the end leaves the end flag clear.
             EXPECT_FALSE(s.IsEof());
         }},
        {"pstring", [](IIOStream& s) { return s.WritePString("xy"); }, std::string("\x02\0\0\0xy", 6), 6,
         [](IIOStream& s) { EXPECT_EQ(s.ReadPString(), "xy"); }},
        {"wstring", [](IIOStream& s) { return s.WriteWString(L"h\x20AC"); }, std::string("\x02\0\0\0h\0\xAC\x20", 8), 8,
         [](IIOStream& s) { EXPECT_EQ(s.ReadWString(), L"h\x20AC"); }},
        {"empty cstring", [](IIOStream& s) { return s.WriteCString(""); }, std::string(1, '\0'), 1,
         [](IIOStream& s) {
             char buffer[8] = "zzzzzzz";
             // ReadCString returns the bytes stored in the buffer including the terminator, so the
             // empty string gives 1 and "a\rb" gives 4.
             EXPECT_EQ(s.ReadCString(buffer, sizeof(buffer)), 1u);
             EXPECT_STREQ(buffer, "");
         }},
        {"null cstring", [](IIOStream& s) { return s.WriteCString(nullptr); }, std::string(1, '\0'), 1,
         [](IIOStream& s) { EXPECT_EQ(s.ReadByte(), 0); }},
        {"cstring", [](IIOStream& s) { return s.WriteCString("a\rb"); }, std::string("a\rb\0", 4), 4,
         [](IIOStream& s) {
             char buffer[8];
             EXPECT_EQ(s.ReadCString(buffer, sizeof(buffer)), 4u);
             EXPECT_STREQ(buffer, "a\rb");
         }},
        {"line", [](IIOStream& s) { return s.WriteLine("abc"); }, "abc\r\n", 5,
         [](IIOStream& s) {
             std::string line;
             EXPECT_TRUE(s.ReadLine(line));
             EXPECT_EQ(line, "abc");
         }},
        {"empty line", [](IIOStream& s) { return s.WriteLine(std::string()); }, "\r\n", 2,
         [](IIOStream& s) {
             std::string line = "x";
             // The empty line clears the "x" left in the string.
             EXPECT_TRUE(s.ReadLine(line));
             EXPECT_EQ(line, "");
         }},
        {"null line", [](IIOStream& s) { return s.WriteLine(static_cast<const char*>(nullptr)); }, "\r\n", 2,
         [](IIOStream& s) {
             char buffer[4] = "zzz";
             // A null pointer wrote nothing but the CR LF, so the fixed-buffer reader yields an
             // empty string.
             EXPECT_TRUE(s.ReadLine(buffer, sizeof(buffer)));
             EXPECT_STREQ(buffer, "");
         }},
        {"raw block", [](IIOStream& s) { return s.Write(Pattern(700).data(), 700); }, Pattern(700), 700,
         [](IIOStream& s) {
             std::string back(700, '\0');
             EXPECT_EQ(s.Read(&back[0], 700), 700u);
             EXPECT_EQ(back, Pattern(700));
         }},
        {"sequence",
         [](IIOStream& s) { return s.WriteDWord(7) + s.WriteString("x") + s.WriteLine("l") + s.WriteByte(1); },
         std::string("\x07\0\0\0\x01\0\0\0xl\r\n\x01", 13), 13,
         [](IIOStream& s) {
             EXPECT_EQ(s.ReadDWord(), 7u);
             EXPECT_EQ(s.ReadString(), "x");
             std::string line;
             EXPECT_TRUE(s.ReadLine(line));
             EXPECT_EQ(line, "l");
             EXPECT_EQ(s.ReadByte(), 1);
             // Tell confirms that the four reads together consumed all 13 bytes, leaving none
             // unread between them.
             EXPECT_EQ(s.Tell(), 13u);
         }},
    };
    return cases;
}

TEST_P(StreamFormatTest, WritesExactBytesAndReadsThemBack)
{
    // Each case checks the returned count, Tell and the exact target bytes, then reads those bytes
    // back through the same kind of stream.
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        IIOStream& out = m_bench->BeginWrite();
        EXPECT_EQ(c.write(out), c.count);
        EXPECT_EQ(out.Tell(), c.count);
        EXPECT_EQ(m_bench->FinishWrite(), c.bytes);

        IIOStream& in = m_bench->BeginRead(c.bytes);
        c.readBack(in);
        // All bytes are consumed but no read has come up short yet, so the end flag is still
        // clear; the extra ReadByte returns 0 and sets it.
        EXPECT_FALSE(in.IsEof());
        EXPECT_EQ(in.Tell(), c.bytes.size());
        EXPECT_EQ(in.ReadByte(), 0); // nothing left
        EXPECT_TRUE(in.IsEof());
        in.Close();
    }
}

struct LineCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// A LF ends a line, and only the one CR right before it is dropped, so "a\r\r\nb" gives "a\r" then
// "b". A CR at the very end of the data is dropped, and a last line without an ending is still
// returned. The 600-character line is longer than the file stream's 256-byte read-ahead block and
// must come back whole.
TEST_P(StreamFormatTest, NarrowLinesKeepInnerCarriageReturns)
{
    const LineCase cases[] = {
        {"mixed ends", "one\r\ntwo\nthree", {"one", "two", "three"}},
        {"crlf at end", "x\r\n", {"x"}},
        {"lone lf", "\n", {""}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"cr cr lf", "a\r\r\nb", {"a\r", "b"}},
        {"inner cr", "a\rb\r\n", {"a\rb"}},
        {"cr at end", "tail\r", {"tail"}},
        {"only cr", "\r", {}},
        {"nothing", "", {}},
        {"long line", std::string(600, 'q') + "\r\n" + "z", {std::string(600, 'q'), "z"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        IIOStream& in = m_bench->BeginRead(c.bytes);
        std::vector<std::string> lines;
        std::string line;
        // The size limit stops the loop if ReadLine were to keep returning true.
        while (in.ReadLine(line) && lines.size() < 10)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        // When ReadLine returns false, it leaves the line empty.
        EXPECT_EQ(line, "");
        EXPECT_TRUE(in.IsEof());
        in.Close();
    }
}

// Each char becomes its byte followed by a zero byte, which is UTF-16LE for the plain ASCII used
// here.
std::string Utf16(const std::string& narrow)
{
    std::string bytes;
    for (char c : narrow) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Unlike the narrow reader, the wide one drops every CR, not only the one before LF, and a single
// trailing byte that cannot form a whole unit is ignored, so "a\n" + "b" gives only "a".
TEST_P(StreamFormatTest, WideLinesDropEveryCarriageReturn)
{
    struct WideCase
    {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> lines;
    };
    const WideCase cases[] = {
        {"inner cr", Utf16("a\rb\r\n"), {L"ab"}},
        {"lf ends", Utf16("x\ny"), {L"x", L"y"}},
        {"empty line", Utf16("\r\n"), {L""}},
        {"odd byte at end", Utf16("a\n") + "b", {L"a"}},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.name);
        IIOStream& in = m_bench->BeginRead(c.bytes);
        std::vector<std::wstring> lines;
        std::wstring line;
        while (in.ReadLine(line) && lines.size() < 10)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        in.Close();
    }
}

TEST_P(StreamFormatTest, FixedBufferLinesCutAtTheLineEnd)
{
    // Four bytes hold three characters and the terminator. "abc\r\n" fits exactly and comes back
    // as "abc", "abcdef\n" keeps "abc" and skips "def\n", and "x\r\ry\n" comes back as "xy" with
    // its CRs dropped.
    IIOStream& in = m_bench->BeginRead("abc\r\nabcdef\nx\r\ry\n");
    char buffer[4];
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(in.ReadLine(buffer, sizeof(buffer)));
        lines.push_back(buffer);
    }
    // A line that fits exactly ends cleanly; the rest of a longer one is skipped.
    EXPECT_EQ(lines, (std::vector<std::string>{"abc", "abc", "xy", ""}));
    EXPECT_TRUE(in.IsEof());
    in.Close();

    IIOStream& strings = m_bench->BeginRead(std::string("abcdef\0gh", 9));
    // ReadCString stores "abc", skips the rest of the over-long string up to its zero, and returns
    // 4. The following "gh" ends with the data rather than a zero, yet it is stored terminated and
    // counted as 3.
    EXPECT_EQ(strings.ReadCString(buffer, sizeof(buffer)), 4u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(strings.ReadCString(buffer, sizeof(buffer)), 3u);
    EXPECT_STREQ(buffer, "gh");
    EXPECT_TRUE(strings.IsEof());
    strings.Close();
}

TEST_P(StreamFormatTest, ShortReadsReturnWhatCameAndSetTheEndFlag)
{
    IIOStream& dword = m_bench->BeginRead("\x01\x02\x03");
    // Only three of the four bytes exist, so the read returns 0 but still consumes them and sets
    // the end flag.
    EXPECT_EQ(dword.ReadDWord(), 0u);
    EXPECT_TRUE(dword.IsEof());
    EXPECT_EQ(dword.Tell(), 3u); // the three bytes are gone
    // After seeking back to 1, a full two-byte read gets 02 03, which is 0x0302, and leaves the
    // end flag clear.
    EXPECT_EQ(dword.Seek(1, 0), 1u);
    EXPECT_EQ(dword.ReadWord(), 0x0302);
    EXPECT_FALSE(dword.IsEof());
    dword.Close();

    struct StringCase
    {
        const char* name;
        std::string bytes;
        unsigned stored;
        std::string text;
    };
    // The length prefix is not trusted: ReadString stores only the bytes that are actually there,
    // so 10 with four bytes left gives "abcd", 0xFFFFFFFF gives "xy", and a prefix cut to two
    // bytes stores nothing. Every one of these cases sets the end flag.
    const StringCase cases[] = {
        {"count 10, 4 bytes", std::string("\x0A\0\0\0abcd", 8), 4, "abcd"},
        {"count 0xFFFFFFFF", std::string("\xFF\xFF\xFF\xFFxy", 6), 2, "xy"},
        {"count cut", std::string("\x05\0", 2), 0, ""},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        IIOStream& in = m_bench->BeginRead(c.bytes);
        std::string text;
        EXPECT_EQ(in.ReadString(text), c.stored);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(in.IsEof());
        in.Close();
    }

    // The count 0x7FFFFFFF far exceeds the three bytes left, so one whole unit "h" is stored and
    // the odd last byte is dropped.
    IIOStream& wide = m_bench->BeginRead(std::string("\xFF\xFF\xFF\x7Fh\0i", 7));
    std::wstring text;
    EXPECT_EQ(wide.ReadWString(text), 1u);
    EXPECT_EQ(text, L"h");
    EXPECT_TRUE(wide.IsEof());
    wide.Close();
}

// The name callback makes the test names end in Memory or File instead of an index.
INSTANTIATE_TEST_SUITE_P(Streams, StreamFormatTest,
                         ::testing::Values(BenchKind{"Memory", [] { return std::make_unique<MemoryBench>(); }},
                                           BenchKind{"File", [] { return std::make_unique<FileBench>(); }}),
                         [](const ::testing::TestParamInfo<BenchKind>& info) { return info.param.name; });

// --- FileStream on real files ---

class FileStreamTest : public ::testing::Test
{
protected:
    // Writes the bytes as a file in the scratch folder and returns its path.
    std::string Make(const std::string& name, const std::string& bytes)
    {
        std::string path = m_dir / name;
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    std::string Contents(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadBytes(path, bytes));
        return bytes;
    }
    ScratchDir m_dir;
};

// Reading 10 bytes pulls a block ahead, yet the write still lands at logical offset 10, and Tell
// reads 15 rather than the file pointer. WriteWord(0x5958) writes 58 59, which is "XY", at 16. The
// 300-byte read starts at 18. Seek(-4, 2) lands at 996, so "END" covers 996 to 998 and byte 999
// keeps its value. After the byte at 300 is read, Seek(10, 1) counts from 301 and gives 311. The
// size stays 1000 because nothing was written past the end.
TEST_F(FileStreamTest, MixedReadsAndWritesLandAtTheLogicalPosition)
{
    std::string original = Pattern(1000);
    std::string path = Make("mixed.bin", original);
    FileStream file(path.c_str(), StreamMode::ReadWrite);
    ASSERT_TRUE(file.IsGood());

    char head[10];
    EXPECT_EQ(file.Read(head, 10), 10u); // a 256-byte block is read ahead
    EXPECT_EQ(file.Write("ABCDE", 5), 5u);
    EXPECT_EQ(file.Tell(), 15u);
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(original[15]));
    EXPECT_EQ(file.Seek(0, 1), 16u);
    EXPECT_EQ(file.WriteWord(0x5958), 2u); // "XY" at 16
    std::string big(300, '\0');
    EXPECT_EQ(file.Read(&big[0], 300), 300u); // straight from the file
    EXPECT_EQ(big, original.substr(18, 300));
    EXPECT_EQ(file.Seek(-4, 2), 996u);
    EXPECT_EQ(file.Write("END", 3), 3u);
    EXPECT_EQ(file.Seek(300, 0), 300u);
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(original[300]));
    EXPECT_EQ(file.Seek(10, 1), 311u); // from the logical position, not the file pointer
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(original[311]));
    EXPECT_EQ(file.GetSize(), 1000u);
    EXPECT_TRUE(file.Flush());
    file.Close();

    std::string expected = original;
    expected.replace(10, 5, "ABCDE");
    expected.replace(16, 2, "XY");
    expected.replace(996, 3, "END");
    EXPECT_EQ(Contents(path), expected);
}

TEST_F(FileStreamTest, ReadAheadServesBlocksOf256Bytes)
{
    // A second handle changes the file behind the reader: bytes inside the block the
    // reader already holds keep their old value, bytes past it show the change.
    std::string path = Make("ahead.bin", std::string(1000, 'o'));
    // The reader shares the file with the writer, and each poke writes one 'n' through the second
    // handle.
    FileStream reader(path.c_str(), StreamMode::ReadShared);
    FileStream writer(path.c_str(), StreamMode::ReadWrite);
    ASSERT_TRUE(reader.IsGood());
    ASSERT_TRUE(writer.IsGood());

    std::string skip(300, '\0');
    EXPECT_EQ(reader.Read(&skip[0], 300), 300u); // bypasses the block
    auto poke = [&](uint32_t offset) {
        EXPECT_EQ(writer.Seek(offset, 0), offset);
        EXPECT_EQ(writer.Write("n", 1), 1u);
    };
    poke(300);
    // The refill happens after the poke at 300, so the new block, 300 to 555, already holds the
    // 'n'.
    EXPECT_EQ(reader.ReadByte(), 'n'); // refills 300..555
    poke(555);
    poke(556);
    std::string rest(255, '\0');
    // These 255 bytes are 301 to 555 and all come from the held block, so the later poke at 555 is
    // not seen, while 556 lies past the block and is read from the file.
    EXPECT_EQ(reader.Read(&rest[0], 255), 255u);
    EXPECT_EQ(rest.back(), 'o');       // byte 555 came from the block
    EXPECT_EQ(reader.ReadByte(), 'n'); // byte 556 from the file

    // With a one-byte buffer, each byte is read fresh from the file, so the poke at 557 shows at
    // once.
    reader.SetBufferSize(1);
    poke(557);
    EXPECT_EQ(reader.ReadByte(), 'n');
    EXPECT_EQ(reader.Tell(), 558u);
}

TEST_F(FileStreamTest, AppendCreatesOrContinuesAtTheEnd)
{
    std::string fresh = m_dir / "new.log";
    {
        FileStream log(fresh.c_str(), StreamMode::Append);
        ASSERT_TRUE(log.IsGood());
        EXPECT_EQ(log.Tell(), 0u);
        // WriteLine adds CR LF, so "PN one" counts 6 + 2 = 8 bytes.
        EXPECT_EQ(log.WriteLine("PN one"), 8u);
    }
    std::string path = Make("old.log", "0123456789");
    FileStream log(path.c_str(), StreamMode::Append);
    ASSERT_TRUE(log.IsGood());
    EXPECT_EQ(log.GetMode(), StreamMode::Append);
    EXPECT_EQ(log.Write("abc", 3), 3u);
    // Append starts at the existing end, so three bytes after ten leave the position at 13.
    EXPECT_EQ(log.Tell(), 13u);
    char byte;
    EXPECT_EQ(log.Read(&byte, 1), 0u); // no reading in append mode
    EXPECT_TRUE(log.IsEof());
    log.Close();
    // Close resets the mode to 0.
    EXPECT_EQ(log.GetMode(), 0);
    EXPECT_EQ(Contents(path), "0123456789abc");
    EXPECT_EQ(Contents(fresh), "PN one\r\n");
}

TEST_F(FileStreamTest, ShareModesBetweenTwoHandles)
{
    std::string path = Make("shared.txt", "");
    FileStream writer(path.c_str(), StreamMode::Write);
    ASSERT_TRUE(writer.IsGood());
    // "line" plus CR LF makes 6 bytes, which the shared reader below already sees while the writer
    // is still open.
    EXPECT_EQ(writer.WriteLine("line"), 6u);

    FileStream plainReader(path.c_str(), StreamMode::Read); // would not share the writer's access
    EXPECT_FALSE(plainReader.IsGood());
    EXPECT_EQ(plainReader.GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    FileStream sharedReader(path.c_str(), StreamMode::ReadShared);
    ASSERT_TRUE(sharedReader.IsGood());
    std::string line;
    EXPECT_TRUE(sharedReader.ReadLine(line));
    EXPECT_EQ(line, "line");
    // No second line exists, so ReadLine returns false.
    EXPECT_FALSE(sharedReader.ReadLine(line));

    // The shared reader has no write access of its own.
    EXPECT_EQ(sharedReader.Write("x", 1), 0u);
    EXPECT_EQ(sharedReader.GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The first writer shares reading only, so a second one is refused.
    FileStream secondWriter(path.c_str(), StreamMode::Write);
    EXPECT_FALSE(secondWriter.IsGood());
    EXPECT_EQ(secondWriter.GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    writer.Close();
    sharedReader.Close();

    // Two plain readers can hold the file at once.
    FileStream reader(path.c_str(), StreamMode::Read);
    ASSERT_TRUE(reader.IsGood());
    FileStream readerToo(path.c_str(), StreamMode::Read);
    EXPECT_TRUE(readerToo.IsGood());
}

TEST_F(FileStreamTest, OpenFailuresAndRefusals)
{
    std::string missing = m_dir / "missing.txt";
    // None of the reading modes creates a missing file; the failed open keeps the requested mode
    // but leaves no handle.
    for (int mode : {StreamMode::Read, StreamMode::ReadWrite, StreamMode::ReadShared}) {
        SCOPED_TRACE(mode);
        FileStream file;
        EXPECT_FALSE(file.Open(missing.c_str(), mode));
        EXPECT_EQ(file.GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(file.GetMode(), mode);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.IsGood());
        EXPECT_EQ(file.GetHandle(), INVALID_HANDLE_VALUE);
    }
    FileStream wide(std::wstring(missing.begin(), missing.end()).c_str(), StreamMode::Read);
    EXPECT_FALSE(wide.IsGood());
    EXPECT_EQ(wide.GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    FileStream badMode;
    // Mode 6 is refused, and the check below confirms that the refusal created no file.
    EXPECT_FALSE(badMode.Open(missing.c_str(), 6));
    EXPECT_FALSE(PathExists(missing));

    FileStream closed;
    // A stream that was never opened reports all-ones positions and sizes, refuses writes and
    // flushes, and a read sets the end flag.
    EXPECT_EQ(closed.Tell(), ~uint64_t(0));
    EXPECT_EQ(closed.GetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(closed.Seek(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(closed.Write("x", 1), 0u);
    EXPECT_FALSE(closed.Flush());
    char byte;
    EXPECT_EQ(closed.Read(&byte, 1), 0u);
    EXPECT_TRUE(closed.IsEof());

    std::string first = Make("first.txt", "first");
    std::string second = Make("second.txt", "second");
    FileStream file(first.c_str(), StreamMode::Read);
    ASSERT_TRUE(file.IsGood());
    // The stream is already open, so this Open is refused and the first file stays open in Read
    // mode.
    EXPECT_FALSE(file.Open(second.c_str(), StreamMode::Read)); // close first
    EXPECT_EQ(file.GetMode(), StreamMode::Read);
    // The first four bytes become a huge little-endian count, so only the remaining "t" is stored.
    EXPECT_EQ(file.ReadString(), "t"); // "firs" read as a count, then what is left
    // A Read-mode stream refuses writes.
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_EQ(file.Seek(0, 0), 0u);
    EXPECT_EQ(file.ReadByte(), 'f');

    FileStream target(second.c_str(), StreamMode::Write);
    // A Write-mode stream refuses reads and sets the end flag.
    EXPECT_EQ(target.Read(&byte, 1), 0u);
    EXPECT_TRUE(target.IsEof());
    EXPECT_EQ(target.GetSize(), 0u); // truncated by the open

    // Wide paths reach the same files.
    std::wstring widePath(first.begin(), first.end());
    FileStream wideReader(widePath.c_str(), StreamMode::ReadShared);
    EXPECT_EQ(wideReader.ReadByte(), 'f');
}

TEST_F(FileStreamTest, FailedSeeksLeaveThePositionWhereTheFileIs)
{
    std::string original = Pattern(100);
    std::string path = Make("seek.bin", original);
    FileStream file(path.c_str(), StreamMode::ReadWrite);
    char head[7];
    ASSERT_EQ(file.Read(head, 7), 7u);
    EXPECT_EQ(file.Seek(-50, 1), 0xFFFFFFFFu); // before the start
    EXPECT_EQ(file.Tell(), 7u);
    EXPECT_EQ(file.Seek(-101, 2), 0xFFFFFFFFu);
    EXPECT_EQ(file.Seek(0, 7), 0xFFFFFFFFu); // no such origin
    EXPECT_EQ(file.Tell(), 7u);
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(original[7]));
    EXPECT_EQ(file.Write("W", 1), 1u);
    EXPECT_EQ(file.Tell(), 9u);

    // Seek distances are 32-bit: a target past 4 GiB is where the file really goes.
    uint32_t landed = file.Seek(0x100000005ll, 0);
    EXPECT_EQ(landed, 5u);
    EXPECT_EQ(file.Tell(), 5u);
    EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(original[5]));

    // The seek to 200 succeeds, but a read there returns 0 and sets the end flag. No write
    // happened past the end, so the file keeps its 100 bytes.
    EXPECT_EQ(file.Seek(200, 0), 200u); // beyond the end is Windows' business
    EXPECT_EQ(file.ReadByte(), 0);
    EXPECT_TRUE(file.IsEof());
    file.Close();
    std::string expected = original;
    expected[8] = 'W';
    EXPECT_EQ(Contents(path), expected);
}

// --- Reference counting ---

struct Counted : KZ::CRefCountObject
{
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    int* m_deaths;
};

// A new object starts at 0. Decrement lowers the count without deleting even at 0, while Release
// deletes at 0. Copy construction and assignment carry no count over, so copy stays at 0 and
// outlives its source.
TEST(RefCountTest, ReleaseDeletesAtZeroAndPointersShare)
{
    int deaths = 0;
    Counted* object = new Counted(&deaths);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->AddRef();
    object->AddRef();
    EXPECT_EQ(object->Decrement(), 1);
    EXPECT_EQ(object->Decrement(), 0); // never deletes
    EXPECT_EQ(deaths, 0);
    object->AddRef();
    Counted copy(*object);
    EXPECT_EQ(copy.GetRefCount(), 0);
    copy = *object;
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(deaths, 1);

    {
        // The smart pointer takes a reference as it is built from the raw pointer, and copying or
        // assigning adds one. Self-assignment leaves the count alone. Reassigning b drops its old
        // reference, so 3 becomes 2. Leaving the inner scope deletes b's new object, and leaving
        // the outer scope deletes a's.
        KZ::CRefCountPtr<Counted> a(new Counted(&deaths));
        EXPECT_EQ(a->GetRefCount(), 1);
        {
            KZ::CRefCountPtr<Counted> b(a);
            KZ::CRefCountPtr<Counted> c;
            c = b;
            EXPECT_EQ(a->GetRefCount(), 3);
            c = c;
            b = KZ::CRefCountPtr<Counted>(new Counted(&deaths));
            EXPECT_EQ(a->GetRefCount(), 2);
        }
        EXPECT_EQ(deaths, 2); // b's second object
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 3);
}

// --- MemoryStream on its own ---

TEST(MemoryStreamTest, OpensAndTheirRefusals)
{
    // A null data pointer leaves the stream closed even with a size given.
    MemoryStream none(nullptr, 10, StreamMode::Read);
    EXPECT_FALSE(none.IsOpen());
    char byte;
    EXPECT_EQ(none.Read(&byte, 1), 0u);
    EXPECT_TRUE(none.IsEof());

    ByteBuffer empty;
    MemoryStream stream;
    EXPECT_FALSE(stream.OpenRead(empty, StreamMode::Read)); // no data block
    // A refusal for lack of data keeps the requested mode, while a refusal for a bad mode (3 here)
    // resets it to 0.
    EXPECT_EQ(stream.GetMode(), StreamMode::Read);
    ByteBuffer three("010203");
    MemoryStream other;
    EXPECT_FALSE(other.OpenRead(three, 3));
    EXPECT_EQ(other.GetMode(), 0);
    // ReadShared is refused for raw memory and for OpenBuffer, but the constructor below accepts
    // it for a ByteBuffer view.
    EXPECT_FALSE(other.OpenMemory("abc", 3, 3));
    EXPECT_FALSE(other.OpenMemory("abc", 3, StreamMode::ReadShared));
    EXPECT_FALSE(other.OpenBuffer(&three, StreamMode::ReadShared));
    EXPECT_FALSE(other.OpenBuffer(nullptr, StreamMode::Write));
    EXPECT_FALSE(other.OpenWrite(StreamMode::Read));

    // A view, not a copy; a second open is refused while the view is set.
    MemoryStream view(three, StreamMode::ReadShared);
    EXPECT_TRUE(view.IsOpen());
    // The stream reads the ByteBuffer's own data, and ReadByte moves the current pointer along
    // inside it.
    EXPECT_EQ(view.GetData(), three.Data());
    EXPECT_FALSE(view.OpenMemory("xy", 2, StreamMode::Read));
    EXPECT_EQ(view.ReadByte(), 1);
    EXPECT_EQ(view.GetCurrentPointer(), three.Data() + 1);
    EXPECT_EQ(view.GetContents().ToHexString(), "010203");
    // A read view refuses writes, and its size stays 3.
    EXPECT_EQ(view.Write("x", 1), 0u);
    EXPECT_EQ(view.GetSize(), 3u);
    view.Close();
    EXPECT_FALSE(view.IsOpen());
    // Once closed, Tell gives 0xFFFFFFFF and the contents are empty, but the stream can be opened
    // again; "xy" then reads back as the little-endian word 0x7978.
    EXPECT_EQ(view.Tell(), 0xFFFFFFFFu);
    EXPECT_TRUE(view.GetContents().IsEmpty());
    EXPECT_TRUE(view.OpenMemory("xy", 2, StreamMode::Read));
    EXPECT_EQ(view.ReadWord(), 0x7978);
}

TEST(MemoryStreamTest, ReadsAndSeeksStayInsideTheData)
{
    const char data[] = "0123456789";
    MemoryStream stream(data, 10, StreamMode::Read);
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_FALSE(stream.IsEof());
    // Asking for 8 with 6 bytes left returns 6 and sets the end flag.
    EXPECT_EQ(stream.Read(buffer, 8), 6u);
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.Tell(), 10u);

    struct SeekCase
    {
        int64_t offset;
        int origin;
        uint32_t result; // 0xFFFFFFFF: refused, position stays at 5
    };
    // Origin 2 counts backwards from the end, so 3 gives 10 - 3 = 7 and a negative offset is
    // refused. Origin 0 counts from the start and origin 1 from 5. Anything outside 0 to 10,
    // including 64-bit extremes and values past 32 bits, is refused, whereas FileStream cuts
    // 0x100000005 down to 5.
    const SeekCase cases[] = {
        {3, 2, 7},
        {0, 2, 10},
        {10, 2, 0},
        {11, 2, 0xFFFFFFFFu},
        {-1, 2, 0xFFFFFFFFu},
        {10, 0, 10},
        {11, 0, 0xFFFFFFFFu},
        {-1, 0, 0xFFFFFFFFu},
        {-5, 1, 0},
        {-6, 1, 0xFFFFFFFFu},
        {5, 1, 10},
        {6, 1, 0xFFFFFFFFu},
        {4, 9, 4}, // any other origin counts from the start
        {INT64_MIN, 2, 0xFFFFFFFFu},
        {INT64_MAX, 1, 0xFFFFFFFFu},
        {INT64_MIN, 1, 0xFFFFFFFFu},
        {0x100000005ll, 0, 0xFFFFFFFFu},
        {-0x100000000ll + 5, 1, 0xFFFFFFFFu},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        ASSERT_EQ(stream.Seek(5, 0), 5u);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(stream.Tell(), c.result == 0xFFFFFFFFu ? 5u : c.result);
    }

    std::string text = "a\nb";
    ByteBuffer shared(text.data(), 3);
    MemoryStream lines(shared, StreamMode::ReadShared);
    std::string line;
    std::vector<std::string> got;
    // The last line has no LF and is still returned.
    while (lines.ReadLine(line))
        got.push_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
}

TEST(MemoryStreamTest, WritesAppendToTheTarget)
{
    MemoryStream own;
    // Write mode with no memory uses the stream's own buffer, which holds no data block until the
    // first write.
    ASSERT_TRUE(own.OpenMemory(nullptr, 0, StreamMode::Write));
    EXPECT_EQ(own.GetData(), nullptr); // nothing written yet
    EXPECT_EQ(own.WriteDWord(1), 4u);
    EXPECT_EQ(own.WriteLine("ab"), 4u);
    EXPECT_EQ(own.GetSize(), 8u);
    EXPECT_EQ(own.Tell(), 8u);
    // DWORD 1 gives 01 00 00 00, and "ab" with CR LF gives 61 62 0D 0A, 8 bytes in all.
    EXPECT_EQ(own.GetContents().ToHexString(), "0100000061620D0A");
    // In write mode, seeking, the current pointer and reads are all refused, yet the stream stays
    // good and Flush succeeds.
    EXPECT_EQ(own.Seek(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(own.GetCurrentPointer(), nullptr);
    char byte;
    EXPECT_EQ(own.Read(&byte, 1), 0u);
    EXPECT_TRUE(own.IsEof());
    EXPECT_TRUE(own.IsGood());
    EXPECT_TRUE(own.Flush());

    ByteBuffer target("010203");
    // Writes to an existing ByteBuffer go after its three bytes, so the size and Tell become 5.
    MemoryStream stream(&target, StreamMode::Write);
    EXPECT_EQ(stream.Write("xy", 2), 2u);
    EXPECT_EQ(target.Size(), 5u);
    EXPECT_EQ(stream.Tell(), 5u);
    EXPECT_EQ(stream.GetSize(), 5u);
    EXPECT_EQ(stream.GetData(), target.Data());
    stream.Close();
    EXPECT_FALSE(stream.IsGood());

    // Back to the own buffer, which starts empty again.
    ASSERT_TRUE(stream.OpenMemory(nullptr, 0, StreamMode::Write));
    EXPECT_EQ(stream.WriteCString("q"), 2u);
    EXPECT_EQ(stream.GetContents().ToHexString(), "7100");
    EXPECT_EQ(target.ToHexString(), "0102037879");
    stream.Close();
    // OpenWrite after Close also starts from empty contents.
    ASSERT_TRUE(stream.OpenWrite(StreamMode::Write));
    EXPECT_TRUE(stream.GetContents().IsEmpty());
}

} // namespace
