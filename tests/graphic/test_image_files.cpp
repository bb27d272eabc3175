// The own image file (types 1, 5, 6, 7), BTN files and the stream loader: byte-exact
// fixtures written here byte by byte, load and save back, and hostile headers.

#include "core/MemoryStream.h"
#include "graphic/Image.h"
#include "graphic/Palette.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using KZ::Graphic::Image;
using KZ::Graphic::Palette;

namespace {

using Bytes = std::string;

// Appends the low 16 bits of v, low byte first, which is the byte order of every field in these
// fixtures; Put16(b, 0x1234) adds 34 12.
void Put16(Bytes& b, uint32_t v)
{
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
}

// Low half first, so 0x11223344 becomes 44 33 22 11.
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// One own image file as plain fields; the tables below fill it with brace lists in field order:
// type, depth, width, height, key, pixels, list, listSize, palette.
struct OwnFile
{
    uint8_t type;
    uint8_t depth;
    uint16_t width, height;
    uint32_t key;
    // Copied verbatim after the header and never checked against width, height and depth, so the
    // short and hostile fixtures can hold fewer bytes than the header promises.
    Bytes pixels;
    Bytes list;        // types 5 and 7
    // Kept apart from list so that a file can claim a size its list bytes do not have.
    uint32_t listSize; // as written into the file
    Bytes palette;     // 768 bytes, types 6 and 7

    // The header is 14 bytes: type, depth, the 32-bit value 1, width, height and key. Pixels
    // therefore start at offset 14. The list size and list follow only for types 5 and 7, and the
    // palette only for 6 and 7.
    Bytes Encode() const
    {
        Bytes b;
        b += char(type);
        b += char(depth);
        Put32(b, 1);
        Put16(b, width);
        Put16(b, height);
        Put32(b, key);
        b += pixels;
        if (type == 5 || type == 7) {
            Put32(b, listSize);
            b += list;
        }
        // One zero byte goes in front of the 768 palette bytes.
        if (type == 6 || type == 7)
            b += '\0' + palette;
        return b;
    }
};

// Three bytes per entry, with the values and order that MakePalette passes to SetColor, so saving
// with MakePalette must give these bytes back; i * 7 keeps only its low byte, so entry 40 is 40,
// 215, 24.
Bytes PaletteBytes()
{
    Bytes b;
    for (int i = 0; i < 256; ++i) {
        b += char(i);
        b += char(255 - i);
        b += char(i * 7);
    }
    return b;
}

Palette MakePalette()
{
    Palette palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.SetColor(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    return palette;
}

// 3 x 2 at 16 bits, key magenta: row 0 key, green, key; row 1 blue, blue, blue. Its list
// is the 8 bytes 03 00 81 01 81 | 01 00 00.
const Bytes kList3x2 = Bytes("\x03\x00\x81\x01\x81\x01\x00\x00", 8);
// Type 5 at 16 bits: six two-byte pixels, kList3x2 with a matching size field, and no palette;
// several tests reuse and alter it.
const OwnFile kSprite16 = {5,        16, 3, 2, 0xF81F, Bytes("\x1F\xF8\xE0\x07\x1F\xF8\x1F\x00\x1F\x00\x1F\x00", 12),
                           kList3x2, 8,  {}};

// Steps by 13 from seed and wraps at 256: Ramp(4, 1) is 01 0E 1B 28.
Bytes Ramp(size_t n, int seed)
{
    Bytes b;
    for (size_t i = 0; i < n; ++i)
        b += char(seed + 13 * i);
    return b;
}

// One file of each type at each depth from 8 to 32.
std::vector<OwnFile> ByteExactFiles()
{
    // Each pixel string is width x height x bytes per pixel, with 15 bits taking two bytes: 4 x 3
    // at 8 bits is 12, 2 x 2 at 24 bits is 12, and 2 x 1 at 32 bits is 8. Each list size matches
    // its list.
    return {
        kSprite16,
        {1, 8, 4, 3, 7, Ramp(12, 1), {}, 0, {}},
        {1, 15, 2, 2, 0x7C1F, Ramp(8, 2), {}, 0, {}},
        {6, 8, 3, 1, 2, Ramp(3, 3), {}, 0, PaletteBytes()},
        {5,
         24,
         2,
         2,
         0x112233,
         Bytes("\x33\x22\x11\x01\x02\x03\x04\x05\x06\x33\x22\x11", 12),
         Bytes("\x02\x00\x81\x01\x02\x00\x01\x81", 8),
         8,
         {}},
        {7, 32, 2, 1, 0xAABBCC, Bytes("\xCC\xBB\xAA\x00\x01\x02\x03\x04", 8), Bytes("\x02\x00\x81\x01", 4), 4,
         PaletteBytes()},
        {1, 32, 1, 2, 0, Ramp(8, 4), {}, 0, {}},
    };
}

// An empty fixture list means the image must have a null list of size 0. A failing ASSERT returns
// only from this helper, so the calling test carries on.
void ExpectMatches(const Image& image, const OwnFile& f)
{
    EXPECT_EQ(image.GetDepth(), f.depth);
    EXPECT_EQ(image.GetWidth(), f.width);
    EXPECT_EQ(image.GetHeight(), f.height);
    EXPECT_EQ(image.GetColorKey(), f.key);
    ASSERT_EQ(image.GetDataSize(), f.pixels.size());
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.GetData()), f.pixels.size()), f.pixels);
    if (f.list.empty()) {
        EXPECT_EQ(image.GetCompressList(), nullptr);
        EXPECT_EQ(image.GetCompressListSize(), 0u);
    } else {
        ASSERT_NE(image.GetCompressList(), nullptr);
        ASSERT_EQ(image.GetCompressListSize(), f.list.size());
        EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.GetCompressListBytes()), f.list.size()), f.list);
    }
}

// Save gets the list flag and the palette exactly when the type has them. The byte equality
// therefore ties list plus palette to type 7, list alone to 5, palette alone to 6, and neither to
// 1.
TEST(ImageFile, LoadsAndSavesEveryTypeByteForByte)
{
    ScratchDir dir;
    const Palette palette = MakePalette();
    for (const OwnFile& f : ByteExactFiles()) {
        SCOPED_TRACE(testing::Message() << "type " << int(f.type) << " depth " << int(f.depth));
        const Bytes bytes = f.Encode();
        ASSERT_TRUE(WriteBytes(dir / "in.img", bytes));
        Image image;
        ASSERT_TRUE(image.Load((dir / "in.img").c_str()));
        ExpectMatches(image, f);

        const bool withList = f.type == 5 || f.type == 7;
        const bool withPalette = f.type == 6 || f.type == 7;
        ASSERT_TRUE(image.Save((dir / "out.img").c_str(), withList, withPalette ? &palette : nullptr));
        Bytes saved;
        ASSERT_TRUE(ReadBytes(dir / "out.img", saved));
        EXPECT_EQ(saved, bytes);

        Image fromPath((dir / "out.img").c_str());
        ExpectMatches(fromPath, f);
    }
}

// Compress runs on a copy, so the loaded image keeps its list. The copy must rebuild the same 8
// bytes, which makes the fixture list the one Compress makes for these pixels.
TEST(ImageFile, TheSpriteListIsWhatCompressBuilds)
{
    ScratchDir dir;
    ASSERT_TRUE(WriteBytes(dir / "s.img", kSprite16.Encode()));
    Image image((dir / "s.img").c_str());
    ASSERT_EQ(image.GetCompressListSize(), 8u);
    Image rebuilt(image);
    EXPECT_EQ(rebuilt.Compress(true), 8u);
    EXPECT_EQ(std::memcmp(rebuilt.GetCompressListBytes(), kList3x2.data(), 8), 0);
}

// Each fixture goes through memory instead of a file and must leave the stream closed; a
// default-constructed MemoryStream must be refused.
TEST(ImageFile, StreamLoaderReadsTheSameAndClosesTheStream)
{
    for (const OwnFile& f : ByteExactFiles()) {
        SCOPED_TRACE(testing::Message() << "type " << int(f.type) << " depth " << int(f.depth));
        const Bytes bytes = f.Encode();
        MemoryStream stream(bytes.data(), unsigned(bytes.size()), StreamMode::Read);
        ASSERT_TRUE(stream.IsGood());
        Image image(stream);
        ExpectMatches(image, f);
        EXPECT_FALSE(stream.IsOpen());
    }
    MemoryStream closed;
    Image image;
    EXPECT_FALSE(image.LoadFromStream(closed));
}

TEST(ImageFile, HandleLoadersAndSaversWorkAtThePositionAndKeepTheHandle)
{
    ScratchDir dir;
    const Bytes image = kSprite16.Encode();
    // The sprite sits behind 'abc' and before 'tail', and the pointer is set to 3, so
    // LoadFromHandle must start where the pointer stands, not at the file start.
    ASSERT_TRUE(WriteBytes(dir / "h.bin", "abc" + image + "tail"));

    HANDLE file =
        CreateFileA((dir / "h.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFilePointer(file, 3, nullptr, FILE_BEGIN);
    Image fromHandle;
    ASSERT_TRUE(fromHandle.LoadFromHandle(file));
    ExpectMatches(fromHandle, kSprite16);
    char tail[4] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file, tail, 4, &got, nullptr)); // still open, right behind the list
    EXPECT_EQ(Bytes(tail, got), "tail");

    // SaveAt writes bytes 6 to the end of the pixels; LoadAt reads them back.
    SetFilePointer(file, 3 + 6, nullptr, FILE_BEGIN);
    Image body;
    // Offset 3 + 6 skips the prefix plus the type, depth and 32-bit 1, so LoadAt starts at the
    // width. The sprite's list still follows in the file, yet none is loaded.
    ASSERT_TRUE(body.LoadAt(file, 16));
    EXPECT_EQ(body.GetWidth(), 3);
    EXPECT_EQ(body.GetColorKey(), 0xF81Fu);
    EXPECT_EQ(body.GetCompressList(), nullptr);
    CloseHandle(file);

    HANDLE out = CreateFileA((dir / "body.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    // Two calls on one handle write back to back, so the file must hold the part twice.
    ASSERT_TRUE(body.SaveAt(out));
    ASSERT_TRUE(body.SaveAt(out));
    CloseHandle(out);
    Bytes saved;
    ASSERT_TRUE(ReadBytes(dir / "body.bin", saved));
    // From offset 6 come width, height and key (8 bytes), then 12 pixel bytes.
    const Bytes part = image.substr(6, 8 + 12);
    EXPECT_EQ(saved, part + part);

    // On an invalid handle LoadFromHandle fails with no log line, while LoadAt and SaveAt each log
    // their own error.
    LogCapture capture;
    EXPECT_FALSE(fromHandle.LoadFromHandle(INVALID_HANDLE_VALUE));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(body.LoadAt(INVALID_HANDLE_VALUE, 8));
    EXPECT_FALSE(body.SaveAt(INVALID_HANDLE_VALUE));
    EXPECT_TRUE(capture.Contains("Fehler: Image.LoadAt Could'nt load Image."));
    EXPECT_TRUE(capture.Contains("Fehler: Image.SaveAt Could'nt save Image."));
}

// Covers a handle opened only for reading and a path in a folder that does not exist; both saves
// must return false and log.
TEST(ImageFile, FailedWritesAreFailures)
{
    ScratchDir dir;
    Image image(3, 2, 16, 0, 0);
    ASSERT_TRUE(WriteBytes(dir / "ro.img", "x"));
    HANDLE readOnly =
        CreateFileA((dir / "ro.img").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    LogCapture capture;
    EXPECT_FALSE(image.SaveAt(readOnly));
    CloseHandle(readOnly);
    EXPECT_EQ(capture.CountStartingWith("Fehler: Image.SaveAt Could'nt save Image."), 1u);

    const std::string missing = dir / "no\\such\\folder.img";
    EXPECT_FALSE(image.Save(missing.c_str(), true, nullptr));
    EXPECT_TRUE(capture.Contains("Fehler: Image.Save Could'nt save " + missing + "."));
}

// tools/wine-test maps an 8 MB drive as T: when it can (see tools/wine-env).
TEST(ImageFile, AFullDiskIsAFailure)
{
    // The test fails at once when KZ_FAULT_SMALL_DRIVE is unset; its value is joined to the file
    // name with no separator added.
    char drive[MAX_PATH] = {};
    ASSERT_NE(GetEnvironmentVariableA("KZ_FAULT_SMALL_DRIVE", drive, sizeof(drive)), 0u) << "no small drive";
    const std::string path = std::string(drive) + "kz_image_full.img";
    // 2048 x 1024 x 4 is 8,388,608 pixel bytes, before the 14-byte header.
    Image big(2048, 1024, 32, 0, 0); // 8 MiB of pixels and the header: one drive's worth and more
    LogCapture capture;
    EXPECT_FALSE(big.Save(path.c_str(), true, nullptr));
    EXPECT_EQ(capture.CountStartingWith("Fehler: Image.Save Could'nt save " + path + "."), 1u);
    // CREATE_ALWAYS reopens the path and truncates whatever Save left there; SaveAt through this
    // handle must fail as well.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(big.SaveAt(file));
    CloseHandle(file);
    EXPECT_EQ(capture.CountStartingWith("Fehler: Image.SaveAt Could'nt save Image."), 1u);
    DeleteFileA(path.c_str());
}

// The image has no list, yet the list flag still makes a type 5 file with a zero list size: 14
// header bytes, 4 pixel bytes and 4 size bytes, 22 in all.
TEST(ImageFile, ImageWithoutListSavedAsType5ReloadsWithoutList)
{
    ScratchDir dir;
    Image image(2, 2, 8, 0, 1);
    ASSERT_TRUE(image.Save((dir / "nolist.img").c_str(), true, nullptr));
    Bytes saved;
    ASSERT_TRUE(ReadBytes(dir / "nolist.img", saved));
    ASSERT_EQ(saved.size(), 14u + 4 + 4);
    EXPECT_EQ(saved[0], 5);
    EXPECT_EQ(saved.substr(18), Bytes(4, '\0'));
    Image back((dir / "nolist.img").c_str());
    EXPECT_EQ(back.GetDepth(), 8);
    EXPECT_EQ(back.GetCompressList(), nullptr);
    EXPECT_EQ(back.GetCompressListSize(), 0u);
}

// Each case goes through both the path constructor and LoadFromStream. Fails: both refuse it, the
// image is left empty, and each logs one load error. NoList: the pixels load and the list is
// dropped, with one 'does not fit' line per loader. NoListQuiet: the list is dropped with no line.
TEST(ImageFile, HostileFilesFailCleanlyOrLoseTheirList)
{
    enum Outcome
    {
        Fails,
        NoList,
        NoListQuiet
    };
    struct Case
    {
        const char* name;
        OwnFile file;
        Outcome outcome;
    };
    // The size field and the list shrink together, so the file is consistent and only the list is
    // short.
    OwnFile shortList = kSprite16;
    shortList.listSize = 7;
    shortList.list.pop_back();
    // The same layout that Save writes for an image without a list.
    OwnFile zeroList = kSprite16;
    zeroList.listSize = 0;
    zeroList.list.clear();
    // Nearly 4 GiB claimed, with only 8 list bytes present.
    OwnFile hugeList = kSprite16;
    hugeList.listSize = 0xFFFFFFF0u;
    OwnFile wideRun = kSprite16;
    wideRun.list[2] = '\x04'; // 4 pixels in a row of 3
    // Three bytes after the 8 list bytes, with the size raised to 11 to cover them.
    OwnFile extraRow = kSprite16;
    extraRow.list += Bytes("\x01\x00\x00", 3);
    extraRow.listSize = 11;
    // 32768 x 32768 x 4 bytes is 2^32, which is 0 in 32-bit arithmetic.
    const Case cases[] = {
        {"wrapping size", {1, 32, 32768, 32768, 0, {}, {}, 0, {}}, Fails},
        {"above the cap", {1, 24, 65535, 65535, 0, {}, {}, 0, {}}, Fails},
        {"depth 200", {1, 200, 2, 2, 0, Bytes(4, 'x'), {}, 0, {}}, Fails},
        {"depth 0", {1, 0, 2, 2, 0, {}, {}, 0, {}}, Fails},
        {"list short by one byte", shortList, NoList},
        {"list size 0", zeroList, NoListQuiet},
        {"list size beyond the file", hugeList, NoList},
        {"run wider than its row", wideRun, NoList},
        {"list with a row too many", extraRow, NoList},
    };
    ScratchDir dir;
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.file.Encode();
        ASSERT_TRUE(WriteBytes(dir / "bad.img", bytes));
        const std::string path = dir / "bad.img";
        capture.Clear();
        Image fromPath(path.c_str());
        MemoryStream stream(bytes.data(), unsigned(bytes.size()), StreamMode::Read);
        Image fromStream;
        const bool streamed = fromStream.LoadFromStream(stream);
        for (const Image* image : {&fromPath, &fromStream}) {
            EXPECT_EQ(image->GetCompressList(), nullptr);
            EXPECT_EQ(image->GetCompressListSize(), 0u);
            if (c.outcome == Fails) {
                EXPECT_EQ(image->GetData(), nullptr);
                // The OR is 0 only when width, height and depth are all 0.
                EXPECT_EQ(image->GetWidth() | image->GetHeight() | image->GetDepth(), 0);
            } else {
                EXPECT_EQ(image->GetDepth(), 16);
                EXPECT_EQ(image->GetWidth(), 3);
            }
        }
        // Only LoadFromStream returns a result; the constructor's outcome shows only in the image
        // and the log.
        EXPECT_EQ(streamed, c.outcome != Fails);
        if (c.outcome == Fails) {
            EXPECT_EQ(capture.CountStartingWith("Fehler: Image.Load Could'nt load " + path + "."), 1u);
            EXPECT_EQ(capture.CountStartingWith("Fehler: Image.LoadFromStream Could'nt load Image."), 1u);
        }
        EXPECT_EQ(capture.CountStartingWith("Fehler: Image.Load CompressList does not fit"),
                  c.outcome == NoList ? 2u : 0u);
        if (c.outcome != NoList) {
            // For Fails the two load errors are the only lines; NoListQuiet logs nothing.
            EXPECT_EQ(capture.Lines().size(), c.outcome == Fails ? 2u : 0u);
        }
    }
}

// A read-only stream of a file: its head, then a stretch of zero bytes that is counted,
// never stored (the pixels), then its tail. It notes every read that starts at or after
// watchFrom.
class SparseStream : public IIOStream
{
public:
    SparseStream(Bytes head, uint64_t zeros, Bytes tail, uint64_t watchFrom)
        : m_head(std::move(head)), m_zeros(zeros), m_tail(std::move(tail)), m_watchFrom(watchFrom)
    {
        m_bOpen = true;
    }
    bool IsGood() const override { return m_bOpen; }
    // For the 256 MiB case below this is 14 + 268,427,264 + 12 bytes.
    uint64_t GetSize() const override { return m_head.size() + m_zeros + m_tail.size(); }
    uint64_t Tell() const override { return m_pos; }
    // The asked length is noted before any byte is served, and only for a read that begins at or
    // past m_watchFrom; a read that starts earlier and runs into that range is not noted. Each
    // pass copies from the part holding m_pos up to that part's end. With a 14-byte head, a
    // 20-byte read at 10 gives 4 head bytes and 16 zeros. Fewer than length bytes come back only
    // at the end.
    unsigned Read(void* buffer, unsigned length) override
    {
        if (m_pos >= m_watchFrom)
            m_watched.push_back(length);
        uint8_t* out = static_cast<uint8_t*>(buffer);
        const uint64_t tailAt = m_head.size() + m_zeros;
        unsigned done = 0;
        while (done < length && m_pos < GetSize()) {
            const uint64_t end = m_pos < m_head.size() ? m_head.size() : m_pos < tailAt ? tailAt : GetSize();
            const size_t n = size_t(std::min<uint64_t>(length - done, end - m_pos));
            if (m_pos < m_head.size())
                std::memcpy(out + done, m_head.data() + m_pos, n);
            else if (m_pos < tailAt)
                std::memset(out + done, 0, n);
            else
                std::memcpy(out + done, m_tail.data() + (m_pos - tailAt), n);
            done += unsigned(n);
            m_pos += n;
        }
        return done;
    }
    // The lengths asked for by the reads that started at or after watchFrom.
    const std::vector<unsigned>& Watched() const { return m_watched; }

private:
    Bytes m_head;
    uint64_t m_zeros;
    Bytes m_tail;
    uint64_t m_watchFrom;
    uint64_t m_pos = 0;
    std::vector<unsigned> m_watched;
};

// The header of an own file of type 5 without its pixels.
Bytes OwnHeader(uint8_t depth, uint16_t width, uint16_t height)
{
    Bytes b = {char(5), char(depth)};
    Put32(b, 1);
    Put16(b, width);
    Put16(b, height);
    Put32(b, 0);
    return b;
}

TEST(ImageFile, ARunListLargerThanTheRestOfTheStreamIsNeverRead)
{
    // 65535 x 32767 at 1 bit: 256 MiB of pixels, and a run list of up to 2 GiB fits the
    // image. The file holds 8 bytes after the list size that claims nearly 2 GiB.
    const uint16_t width = 65535, height = 32767;
    // 65535 bits per row round up to 8192 bytes; 8192 x 32767 is 268,427,264 zero bytes.
    const uint64_t pixels = uint64_t(8192) * height;
    const uint32_t claimed = 0x7FFF0000u;
    Bytes tail;
    Put32(tail, claimed);
    tail += Bytes(8, '\x01');
    // This is where the list bytes would begin; any read starting here means the loader went after
    // the list.
    const uint64_t listAt = 14 + pixels + 4;
    SparseStream stream(OwnHeader(1, width, height), pixels, tail, listAt);
    LogCapture capture;
    Image image;
    ASSERT_TRUE(image.LoadFromStream(stream));
    EXPECT_EQ(image.GetWidth(), width);
    EXPECT_EQ(image.GetHeight(), height);
    EXPECT_EQ(image.GetCompressList(), nullptr);
    EXPECT_EQ(image.GetCompressListSize(), 0u);
    EXPECT_EQ(std::vector<unsigned>{}, stream.Watched()) << "the list was read into a block of its claimed size";
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{
                  "Fehler: Image.Load CompressList does not fit the Image (2147418112 Bytes), dropped."});
}

TEST(ImageFile, ARunListLargerThanTheRestOfTheFileIsDroppedUnread)
{
    // 20 x 10 at 8 bits: a list of up to 220 bytes fits the image; 200 are claimed and
    // 6 follow, so the list is dropped and the handle stays right behind its size.
    OwnFile file = {5, 8, 20, 10, 0, Ramp(200, 5), Bytes(6, '\x01'), 200, {}};
    const Bytes bytes = file.Encode();
    // 14 + 200 + 4 is the position right behind the size field, where the 6 leftover bytes begin.
    const uint64_t behindSize = 14 + 200 + 4;
    ScratchDir dir;
    // The 3-byte prefix checks that a start away from offset 0 gives the same drop and the same
    // end position.
    ASSERT_TRUE(WriteBytes(dir / "claim.img", "abc" + bytes));
    ASSERT_TRUE(WriteBytes(dir / "plain.img", bytes));
    LogCapture capture;
    const std::string dropped = "Fehler: Image.Load CompressList does not fit the Image (200 Bytes), dropped.";

    Image fromPath((dir / "plain.img").c_str());
    EXPECT_EQ(fromPath.GetWidth(), 20);
    EXPECT_EQ(fromPath.GetCompressList(), nullptr);

    struct Start
    {
        const char* name;
        const char* file;
        uint32_t offset;
    };
    for (const Start& start : {Start{"handle", "plain.img", 0}, Start{"handle at an offset", "claim.img", 3}}) {
        SCOPED_TRACE(start.name);
        HANDLE handle =
            CreateFileA((dir / start.file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        SetFilePointer(handle, LONG(start.offset), nullptr, FILE_BEGIN);
        Image image;
        EXPECT_TRUE(image.LoadFromHandle(handle));
        EXPECT_EQ(image.GetCompressList(), nullptr);
        // Ramp(200, 5) puts 5 + 13 * 3 = 44 at pixel 3, so the pixels were read even though the
        // list was not.
        EXPECT_EQ(image.GetPixel(3, 0), uint8_t(5 + 13 * 3));
        LARGE_INTEGER at = {};
        EXPECT_TRUE(SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT));
        EXPECT_EQ(uint64_t(at.QuadPart), start.offset + behindSize);
        CloseHandle(handle);
    }

    // A pipe cannot tell how much is left: its list is read as the image allows.
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    // The 4096-byte buffer holds the whole 38-byte sprite, so WriteFile returns before anything
    // reads; closing the write end ends the data for the reader.
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 4096));
    const Bytes sprite = kSprite16.Encode();
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(writeEnd, sprite.data(), DWORD(sprite.size()), &put, nullptr));
    CloseHandle(writeEnd);
    Image fromPipe;
    EXPECT_TRUE(fromPipe.LoadFromHandle(readEnd));
    CloseHandle(readEnd);
    ExpectMatches(fromPipe, kSprite16);

    // Watching from 218 catches any read of the 6 list bytes.
    SparseStream stream(bytes.substr(0, 14), 200, bytes.substr(14 + 200), behindSize);
    Image fromStream;
    EXPECT_TRUE(fromStream.LoadFromStream(stream));
    EXPECT_EQ(fromStream.GetCompressList(), nullptr);
    EXPECT_EQ(std::vector<unsigned>{}, stream.Watched());
    // The path, the two handles and the stream make four drops; the pipe keeps its list and logs
    // nothing.
    EXPECT_EQ(capture.CountStartingWith(dropped), 4u);
    EXPECT_EQ(capture.Lines().size(), 4u);
}

TEST(ImageFile, ShortFilesLeaveZeros)
{
    ScratchDir dir;
    OwnFile cut = kSprite16;
    // The header and 5 of the 12 pixel bytes; the other 7 must load as zero, and with the size
    // field gone there is no list.
    const Bytes bytes = cut.Encode().substr(0, 14 + 5);
    ASSERT_TRUE(WriteBytes(dir / "cut.img", bytes));
    Image image((dir / "cut.img").c_str());
    ASSERT_EQ(image.GetDataSize(), 12u);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.GetData()), 12),
              kSprite16.pixels.substr(0, 5) + Bytes(7, '\0'));
    EXPECT_EQ(image.GetCompressList(), nullptr);

    // Only the type and part of the depth: the header reads as zeros, a 0 x 0 image.
    ASSERT_TRUE(WriteBytes(dir / "head.img", Bytes("\x01\x08\x01", 3)));
    Image head((dir / "head.img").c_str());
    EXPECT_EQ(head.GetDepth(), 8);
    EXPECT_EQ(head.GetWidth(), 0);
    EXPECT_EQ(head.GetDataSize(), 0u);

    LogCapture capture;
    Image missing((dir / "none.img").c_str());
    EXPECT_EQ(missing.GetData(), nullptr);
    EXPECT_TRUE(capture.Contains("Fehler: Image.Load Could'nt load " + (dir / "none.img") + "."));
}

// A BTN file is a 16-bit width and height, then pixels at a depth the caller names: 16 loads as
// 15, the others as named, with key 0. A blank Image of the expected depth supplies the pixel
// count, and the trailing 'more' must be ignored.
TEST(ImageBTN, ReadsTheNamedDepthAnd16As15)
{
    ScratchDir dir;
    struct Case
    {
        uint8_t named, depth;
        uint16_t width, height;
    };
    const Case cases[] = {{16, 15, 3, 2}, {15, 15, 1, 1}, {8, 8, 5, 2}, {24, 24, 2, 3}, {32, 32, 2, 1}, {4, 4, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.named));
        Image sized(c.width, c.height, c.depth, 0, 0);
        Bytes bytes;
        Put16(bytes, c.width);
        Put16(bytes, c.height);
        const Bytes pixels = Ramp(sized.GetDataSize(), c.named);
        ASSERT_TRUE(WriteBytes(dir / "b.btn", bytes + pixels + "more"));
        Image image;
        ASSERT_TRUE(image.LoadBTN((dir / "b.btn").c_str(), c.named));
        EXPECT_EQ(image.GetDepth(), c.depth);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetColorKey(), 0u);
        EXPECT_EQ(Bytes(reinterpret_cast<const char*>(image.GetData()), pixels.size()), pixels);
    }

    // A missing file, an invalid handle, a 40000 x 40000 header at 32 bits (6,400,000,000 bytes)
    // and depth 200 must each fail.
    LogCapture capture;
    Image image;
    EXPECT_FALSE(image.LoadBTN((dir / "none.btn").c_str(), 16));
    EXPECT_TRUE(capture.Contains("Fehler: Image.LoadBTN Could'nt load " + (dir / "none.btn") + "."));
    EXPECT_FALSE(image.LoadBTNAt(INVALID_HANDLE_VALUE, 16));
    EXPECT_TRUE(capture.Contains("Fehler: Image.LoadBTNAt No Filehandle."));

    Bytes huge;
    Put16(huge, 40000);
    Put16(huge, 40000);
    ASSERT_TRUE(WriteBytes(dir / "huge.btn", huge));
    capture.Clear();
    EXPECT_FALSE(image.LoadBTN((dir / "huge.btn").c_str(), 32));
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_TRUE(capture.Contains("Fehler: Image.LoadBTN Could'nt load " + (dir / "huge.btn") + "."));
    EXPECT_FALSE(image.LoadBTN((dir / "b.btn").c_str(), 200));
}

} // namespace
