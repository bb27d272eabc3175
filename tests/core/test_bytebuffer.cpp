/*
 * Tests ByteBuffer's storage rules: exact growth, in-place shrinking and a null data pointer while
 * nothing is allocated. It also covers deep copies and calls whose source lies in the buffer's own
 * bytes, bounds-checked typed reads and writes, truncation, the appenders' byte formats,
 * comparison, search and slices, and the process exit when a size overflows 32 bits. The
 * table-driven tests build a fresh buffer for each case and clear a LogCapture before it. Each
 * case then matches the captured lines exactly, so it passes only if its one expected line, or no
 * line at all, was written.
 */
#include "core/ByteBuffer.h"
#include "core/StringUtil.h"
#include "tests/support/LogCapture.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds a buffer from hex text. A failed parse is reported as a non-fatal failure tagged with the
// text, and the partly filled buffer is still returned.
ByteBuffer Bytes(const std::string& hex)
{
    ByteBuffer buffer;
    EXPECT_TRUE(buffer.AppendHex(hex)) << hex;
    return buffer;
}

// Every way of making an empty buffer leaves it without an allocation. Reserving or appending zero
// bytes keeps Data() null, and appending 3 bytes from a null pointer adds nothing.
TEST(ByteBufferTest, StorageGrowsExactlyAndShrinksInPlace)
{
    ByteBuffer empty;
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(ByteBuffer(0u).Data(), nullptr);
    EXPECT_EQ(ByteBuffer(nullptr, 4).Data(), nullptr);
    EXPECT_EQ(ByteBuffer(std::string()).Data(), nullptr);
    empty.Reserve(0);
    empty.Append("x", 0);
    empty.Append(nullptr, 3);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Capacity(), 0u);

    // ByteBuffer(5u) allocates exactly 5 bytes and zeroes them.
    ByteBuffer zeros(5u);
    EXPECT_EQ(zeros.ToHexString(), "0000000000");
    EXPECT_EQ(zeros.Capacity(), 5u);

    // Appending sizes the storage to exactly the new size: "abc" gives capacity 3 and one more
    // byte gives 4.
    ByteBuffer buffer;
    buffer.Append("abc", 3);
    EXPECT_EQ(buffer.Capacity(), 3u);
    buffer.AppendByte('d');
    EXPECT_EQ(buffer.Capacity(), 4u); // no spare room
    EXPECT_EQ(buffer.ToString(), "abcd");

    // Shrinking keeps the block. Truncate(2) drops two bytes from the end ("abcd" to "ab"), and
    // TruncateFront(1) drops one from the front, leaving "b" at the same address with capacity 4.
    const unsigned char* before = buffer.Data();
    EXPECT_TRUE(buffer.Truncate(2));
    EXPECT_TRUE(buffer.TruncateFront(1));
    EXPECT_EQ(buffer.ToString(), "b");
    EXPECT_EQ(buffer.Capacity(), 4u);
    EXPECT_EQ(buffer.Data(), before);
    // TruncateFront moved the remaining byte to the start, so the storage now reads b, b, c, d;
    // growing the size to 3 inside the capacity exposes "bbc" without zeroing anything.
    buffer.SetSize(3); // fits: whatever the storage held comes back
    EXPECT_EQ(buffer.ToString(), "bbc");
    EXPECT_EQ(buffer.Data(), before);

    // Removing as many bytes as the size holds is allowed. The empty buffer still owns its block,
    // and only Clear releases it.
    EXPECT_TRUE(buffer.TruncateFront(3));
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_NE(buffer.Data(), nullptr); // the allocation stays
    buffer.Clear();
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0u);
}

TEST(ByteBufferTest, ReserveAndGrowReallocateWithZeros)
{
    ByteBuffer buffer("0102");
    const unsigned char* before = buffer.Data();
    // Reserve keeps the block only when the request is below the capacity; here 1 is below 2.
    buffer.Reserve(1); // below the capacity
    EXPECT_EQ(buffer.Data(), before);
    buffer.Reserve(2); // equal: a new block all the same
    EXPECT_NE(buffer.Data(), before);
    EXPECT_EQ(buffer.ToHexString(), "0102");
    EXPECT_EQ(buffer.Capacity(), 2u);

    // After Truncate(1) the size is 1 and the capacity 2. Grow(2, true) adds 2 to the capacity and
    // makes the size 4, zeroing bytes 1 to 3, including the byte Truncate left behind.
    EXPECT_TRUE(buffer.Truncate(1));
    buffer.Grow(2, true);
    EXPECT_EQ(buffer.Capacity(), 4u);
    EXPECT_EQ(buffer.ToHexString(), "01000000"); // everything past the old size zeroed
    // With false, Grow raises the capacity by one to 5 but leaves the size at 4.
    buffer.Grow(1, false);
    EXPECT_EQ(buffer.Size(), 4u);
    EXPECT_EQ(buffer.Capacity(), 5u);
}

// A copy takes the source's size as its capacity (3, not the reserved 10) and has storage of its
// own, so writes to it leave the original alone.
TEST(ByteBufferTest, CopiesAreDeepAndSelfUseIsSafe)
{
    ByteBuffer a("A1B2C3");
    a.Reserve(10);
    ByteBuffer b(a);
    EXPECT_EQ(b.Capacity(), 3u);
    EXPECT_NE(b.Data(), a.Data());
    b.SetByteAt(0, 0xFF);
    EXPECT_EQ(a.ByteAt(0), 0xA1);

    // Each of these calls reads from storage that the same call may replace. Self-assignment,
    // Assign from an interior pointer, += with itself and Append from its own data must all see
    // the source bytes as they were before the call.
    a = a;
    EXPECT_EQ(a.ToHexString(), "A1B2C3");
    a.Assign(a.Data() + 1, 2); // source inside the old storage
    EXPECT_EQ(a.ToHexString(), "B2C3");
    a += a;
    EXPECT_EQ(a.ToHexString(), "B2C3B2C3");
    a.Append(a.Data(), 2); // from the own bytes while reallocating
    EXPECT_EQ(a.ToHexString(), "B2C3B2C3B2C3");
    EXPECT_EQ((ByteBuffer("01") + ByteBuffer("02")).ToHexString(), "0102");
}

// One typed read on a buffer built from hex. The result is widened to 64 bits, and log is the one
// line the read must write.
struct ReadCase
{
    const char* name;
    const char* hex;
    std::function<uint64_t(const ByteBuffer&)> read;
    uint64_t expected;
    const char* log; // empty: no line
};

TEST(ByteBufferTest, TypedReadsAtTheEdges)
{
    // The bounds check compares index plus width with the size: U32At(1) on 5 bytes ends exactly
    // at 5 and passes, while U32At(2) needs 6. The "would wrap" rows use an index near 2^32 whose
    // sum with the width overflows (0xFFFFFFFC + 4 wraps to 0); the log prints such an index as
    // signed (-4). U32NetworkOrderAt reports under the U32At name, but U16NetworkOrderAt has its
    // own.
    const ReadCase cases[] = {
        {"U32At LE", "01000000", [](const ByteBuffer& b) { return b.U32At(0); }, 1, ""},
        {"U32At high byte", "00000001", [](const ByteBuffer& b) { return b.U32At(0); }, 16777216, ""},
        {"U32At last valid", "0001020304", [](const ByteBuffer& b) { return b.U32At(1); }, 0x04030201, ""},
        {"U32At one past", "0001020304", [](const ByteBuffer& b) { return b.U32At(2); }, 0,
         "ByteBuffer::U32At Index zu hoch (2 > 5)"},
        {"U32At would wrap", "0001020304", [](const ByteBuffer& b) { return b.U32At(0xFFFFFFFCu); }, 0,
         "ByteBuffer::U32At Index zu hoch (-4 > 5)"},
        {"U32NetworkOrderAt", "12345678", [](const ByteBuffer& b) { return b.U32NetworkOrderAt(0); }, 0x12345678, ""},
        {"U32NetworkOrderAt one past", "12345678", [](const ByteBuffer& b) { return b.U32NetworkOrderAt(1); }, 0,
         "ByteBuffer::U32At Index zu hoch (1 > 4)"},
        {"U16At", "1234", [](const ByteBuffer& b) { return b.U16At(0); }, 0x3412, ""},
        {"U16NetworkOrderAt", "1234", [](const ByteBuffer& b) { return b.U16NetworkOrderAt(0); }, 0x1234, ""},
        {"U16At one past", "1234", [](const ByteBuffer& b) { return b.U16At(1); }, 0,
         "ByteBuffer::U16At Index zu hoch (1 > 2)"},
        {"U16NetworkOrderAt would wrap", "1234", [](const ByteBuffer& b) { return b.U16NetworkOrderAt(0xFFFFFFFFu); },
         0, "ByteBuffer::U16NetworkOrderAt Index zu hoch (-1 > 2)"},
        {"ByteAt last", "AB", [](const ByteBuffer& b) { return b.ByteAt(0); }, 0xAB, ""},
        {"ByteAt one past", "AB", [](const ByteBuffer& b) { return b.ByteAt(1); }, 0,
         "ByteBuffer::ByteAt Index zu hoch (1 > 1)"},
        {"ByteAt empty", "", [](const ByteBuffer& b) { return b.ByteAt(0); }, 0,
         "ByteBuffer::ByteAt Index zu hoch (0 > 0)"},
        {"U64At", "0102030405060708", [](const ByteBuffer& b) { return b.U64At(0); }, 0x0807060504030201ull, ""},
        {"U64At would wrap", "0102030405060708", [](const ByteBuffer& b) { return b.U64At(0xFFFFFFF9u); }, 0,
         "ByteBuffer::U64At Index zu hoch (-7 > 8)"},
    };
    // One capture serves all cases and is cleared before each, so every case sees only its own
    // lines.
    LogCapture capture;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        ByteBuffer buffer = Bytes(c.hex);
        EXPECT_EQ(c.read(buffer), c.expected);
        std::vector<std::string> expectedLines;
        // An empty log text leaves the expected list empty, so any line at all fails the case.
        if (*c.log)
            expectedLines.push_back(c.log);
        EXPECT_EQ(capture.Lines(), expectedLines);
    }
}

struct WriteCase
{
    const char* name;
    std::function<void(ByteBuffer&)> write;
    // The expected hex of the 4-byte zeroed buffer once the write has run.
    const char* after; // the 4 bytes afterwards
    const char* log;
};

TEST(ByteBufferTest, TypedWritesStayInsideAndNeverGrow)
{
    // Writes keep only their width of the value (0x1FF becomes FF, -2 becomes FE FF FF FF). A
    // write that fails its bounds check leaves all four bytes zero. SetU16NetworkOrderAt logs
    // under the SetU16At name. SetDataAt at index 4, which equals the size, passes when it writes
    // nothing.
    const WriteCase cases[] = {
        {"SetByteAt last", [](ByteBuffer& b) { b.SetByteAt(3, 0x1FF); }, "000000FF", ""},
        {"SetByteAt one past", [](ByteBuffer& b) { b.SetByteAt(4, 1); }, "00000000",
         "ByteBuffer::SetByteAt Index zu hoch (4 > 4)"},
        {"SetU16At last", [](ByteBuffer& b) { b.SetU16At(2, 0x1234); }, "00003412", ""},
        {"SetU16At size - 1", [](ByteBuffer& b) { b.SetU16At(3, 0x1234); }, "00000000",
         "ByteBuffer::SetU16At Index zu hoch (3 > 4)"},
        {"SetU16NetworkOrderAt", [](ByteBuffer& b) { b.SetU16NetworkOrderAt(1, 0x1234); }, "00123400", ""},
        {"SetU16NetworkOrderAt one past", [](ByteBuffer& b) { b.SetU16NetworkOrderAt(3, 1); }, "00000000",
         "ByteBuffer::SetU16At Index zu hoch (3 > 4)"},
        {"SetU32At", [](ByteBuffer& b) { b.SetU32At(0, -2); }, "FEFFFFFF", ""},
        {"SetU32At one past", [](ByteBuffer& b) { b.SetU32At(1, 1); }, "00000000",
         "ByteBuffer::SetU32At Index zu hoch (1 > 4)"},
        {"SetU32At would wrap", [](ByteBuffer& b) { b.SetU32At(0xFFFFFFFEu, 1); }, "00000000",
         "ByteBuffer::SetU32At Index zu hoch (-2 > 4)"},
        {"SetDataAt end, nothing", [](ByteBuffer& b) { b.SetDataAt(4, "x", 0); }, "00000000", ""},
        {"SetDataAt", [](ByteBuffer& b) { b.SetDataAt(1, "ab", 2); }, "00616200", ""},
        {"SetDataAt one past", [](ByteBuffer& b) { b.SetDataAt(3, "ab", 2); }, "00000000",
         "ByteBuffer::SetDataAt Index zu hoch (3 > 4)"},
        {"SetDataAt would wrap", [](ByteBuffer& b) { b.SetDataAt(0xFFFFFFFFu, "ab", 2); }, "00000000",
         "ByteBuffer::SetDataAt Index zu hoch (-1 > 4)"},
    };
    LogCapture capture;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        ByteBuffer buffer(4u);
        c.write(buffer);
        EXPECT_EQ(buffer.ToHexString(), c.after);
        // Checking the capacity after every write shows that no write, valid or refused, extends
        // the buffer.
        EXPECT_EQ(buffer.Capacity(), 4u);
        std::vector<std::string> expectedLines;
        if (*c.log)
            expectedLines.push_back(c.log);
        EXPECT_EQ(capture.Lines(), expectedLines);
    }
}

// Each truncation checks its count against the size before changing anything. TruncateAt(n) keeps
// the first n bytes, so 7 of 5 is refused. A count of 0xFFFFFFFF is logged as -1.
TEST(ByteBufferTest, TruncationsPastTheEndLogAndChangeNothing)
{
    LogCapture capture;
    ByteBuffer buffer("0102030405");
    EXPECT_FALSE(buffer.Truncate(6));
    EXPECT_FALSE(buffer.TruncateFront(0xFFFFFFFFu));
    EXPECT_FALSE(buffer.TruncateAt(7));
    EXPECT_EQ(buffer.ToHexString(), "0102030405");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ByteBuffer::Truncate Trying to trunc 6 bytes of 5",
                                   "ByteBuffer::TruncateFront Trying to trunc -1 bytes of 5",
                                   "ByteBuffer::TruncateAt Trying to trunc 5 to 7 bytes",
                               }));
    capture.Clear();
    // TruncateAt(5) on 5 bytes keeps everything, TruncateFront(2) leaves 030405, and Truncate(3)
    // empties the buffer while its capacity stays 5. None of them writes a log line.
    EXPECT_TRUE(buffer.TruncateAt(5));
    EXPECT_TRUE(buffer.TruncateFront(2));
    EXPECT_EQ(buffer.ToHexString(), "030405");
    EXPECT_TRUE(buffer.Truncate(3));
    EXPECT_EQ(buffer.Capacity(), 5u);
    EXPECT_TRUE(capture.Lines().empty());
}

struct AppendCase
{
    const char* name;
    std::function<void(ByteBuffer&)> append;
    // The hex of the whole buffer after one append to an empty buffer.
    const char* hex;
};

TEST(ByteBufferTest, AppendersProduceTheLibraryByteFormats)
{
    // Integers go little-endian unless the name says NetworkOrder, and AppendByte keeps the low 8
    // bits. AppendString writes a 32-bit little-endian length and then the bytes; AppendWString
    // writes the character count (2) and then each UTF-16 unit little-endian. AppendDigits
    // subtracts '0' and gives 0 for a non-digit ("09x" becomes 00 09 00). AppendHex takes either
    // case and refuses odd-length text without appending. On a bad pair it stops but keeps the
    // earlier pairs ("12ZZ34" keeps 12, "1G" keeps nothing).
    const AppendCase cases[] = {
        {"AppendByte", [](ByteBuffer& b) { b.AppendByte(0x1AB); }, "AB"},
        {"AppendU16", [](ByteBuffer& b) { b.AppendU16(0x1234); }, "3412"},
        {"AppendU16NetworkOrder", [](ByteBuffer& b) { b.AppendU16NetworkOrder(0x1234); }, "1234"},
        {"AppendU32", [](ByteBuffer& b) { b.AppendU32(0x12345678); }, "78563412"},
        {"AppendI32", [](ByteBuffer& b) { b.AppendI32(-1); }, "FFFFFFFF"},
        {"AppendU32NetworkOrder", [](ByteBuffer& b) { b.AppendU32NetworkOrder(0x12345678u); }, "12345678"},
        {"AppendU64", [](ByteBuffer& b) { b.AppendU64(0x0102030405060708ull); }, "0807060504030201"},
        {"AppendString", [](ByteBuffer& b) { b.AppendString("abc"); }, "03000000616263"},
        {"AppendString empty", [](ByteBuffer& b) { b.AppendString(""); }, "00000000"},
        {"AppendWString", [](ByteBuffer& b) { b.AppendWString(L"h\x20AC"); }, "020000006800AC20"},
        {"AppendText", [](ByteBuffer& b) { EXPECT_TRUE(b.AppendText("ab")); }, "6162"},
        {"AppendDigits", [](ByteBuffer& b) { EXPECT_TRUE(b.AppendDigits("09x")); }, "000900"},
        {"AppendHex mixed case", [](ByteBuffer& b) { EXPECT_TRUE(b.AppendHex("aBcD09")); }, "ABCD09"},
        {"AppendHex odd", [](ByteBuffer& b) { EXPECT_FALSE(b.AppendHex("ABC")); }, ""},
        {"AppendHex bad digit", [](ByteBuffer& b) { EXPECT_FALSE(b.AppendHex("12ZZ34")); }, "12"},
        {"AppendHex bad low digit", [](ByteBuffer& b) { EXPECT_FALSE(b.AppendHex("1G")); }, ""},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer buffer;
        c.append(buffer);
        EXPECT_EQ(buffer.ToHexString(), c.hex);
    }
    // The std::string constructor parses hex, so 32 digits give 16 bytes.
    EXPECT_EQ(ByteBuffer(std::string(32, '7')).Size(), 16u);
    // A capacity of 3 for six digits shows that room for every pair was reserved before parsing,
    // though only one byte was appended.
    ByteBuffer partial;
    EXPECT_FALSE(partial.AppendHex("12ZZ34"));
    EXPECT_EQ(partial.Capacity(), 3u); // room for the whole text was set aside first
}

TEST(ByteBufferTest, TextCompareSearchAndSlices)
{
    // ToHexString(start, count) clips the count to the bytes that are left, so 0xFFFFFFF0 from
    // index 2 gives the last byte, and starting at the size gives "". ToDigitString adds '0' to
    // each nibble: 0xA shows as ':' and 0xF as '?'.
    ByteBuffer bytes("00AB0F");
    EXPECT_EQ(bytes.ToHexString(1), "AB0F");
    EXPECT_EQ(bytes.ToHexString(1, 1), "AB");
    EXPECT_EQ(bytes.ToHexString(2, 0xFFFFFFF0u), "0F");
    EXPECT_EQ(bytes.ToHexString(3), "");
    EXPECT_EQ(ByteBuffer("1AF0").ToDigitString(), "1:?0");
    EXPECT_EQ(ByteBuffer("616263").ToString(), "abc");

    // Compare orders by length first and then by unsigned bytes. Two empty buffers are equal, and
    // a null pointer with count 0 counts as empty.
    EXPECT_EQ(ByteBuffer().Compare(ByteBuffer()), 0);
    EXPECT_TRUE(ByteBuffer() == ByteBuffer());
    EXPECT_LT(ByteBuffer().Compare(ByteBuffer("00")), 0);
    EXPECT_GT(ByteBuffer("00").Compare(nullptr, 0), 0);
    EXPECT_LT(ByteBuffer("FF").Compare(ByteBuffer("0000")), 0); // length decides first
    EXPECT_GT(ByteBuffer("0000").Compare(ByteBuffer("FF")), 0);
    EXPECT_LT(ByteBuffer("017F").Compare(ByteBuffer("0180")), 0); // bytes unsigned
    EXPECT_TRUE(ByteBuffer("0102") != ByteBuffer("0103"));

    // Find returns the first index at or after start, or -1. A pattern matches only when it lies
    // wholly inside the buffer, so "0204" and a needle longer than the buffer both fail; an empty
    // needle matches at 0.
    ByteBuffer hay("0102030102");
    EXPECT_EQ(hay.Find(0x02), 1);
    EXPECT_EQ(hay.Find(0x02, 2), 4);
    EXPECT_EQ(hay.Find(0x02, 5), -1);
    EXPECT_EQ(hay.Find(0x09), -1);
    EXPECT_EQ(ByteBuffer().Find(0x00), -1);
    EXPECT_EQ(hay.Find(ByteBuffer("0102")), 0);
    EXPECT_EQ(hay.Find(ByteBuffer("0301")), 2);
    EXPECT_EQ(hay.Find(ByteBuffer("0201")), -1);
    EXPECT_EQ(hay.Find(ByteBuffer("0204")), -1);
    EXPECT_EQ(hay.Find(ByteBuffer()), 0);
    EXPECT_EQ(ByteBuffer("01").Find(ByteBuffer("0101")), -1);

    // Unlike ToHexString, Mid does not clip. It returns empty whenever start + count runs past the
    // end or overflows: Mid(3, 3) needs 6 of 5 bytes. Without a count it takes the rest.
    EXPECT_EQ(hay.Mid(2, 3).ToHexString(), "030102");
    EXPECT_TRUE(hay.Mid(3, 3).IsEmpty());
    EXPECT_TRUE(hay.Mid(1, 0xFFFFFFFFu).IsEmpty());
    EXPECT_EQ(hay.Mid(3).ToHexString(), "0102");
    EXPECT_TRUE(hay.Mid(5).IsEmpty());
    // DataAt gives null at the size and on an empty buffer.
    EXPECT_EQ(hay.DataAt(4), hay.Data() + 4);
    EXPECT_EQ(hay.DataAt(5), nullptr);
    EXPECT_EQ(ByteBuffer().DataAt(0), nullptr);
}

// The Game Explorer GUID text: separators dropped, hex pairs to bytes, the first three
// groups read little-endian, so they come out byte-reversed against the text.
TEST(ByteBufferTest, GameExplorerGuidText)
{
    // Worked through: the group "9A5EA990" becomes bytes 9A 5E A9 90, which U32At reads as
    // 0x90A95E9A, and "3034" read by U16At gives 0x3430. The eight Data4 bytes are copied in text
    // order.
    const std::string text = "{9A5EA990-3034-4D6F-9128-01F3C61022BC}";
    ByteBuffer bytes;
    ASSERT_TRUE(bytes.AppendHex(RemoveChars(text, "{-}")));
    ASSERT_EQ(bytes.Size(), 16u);
    GUID guid;
    guid.Data1 = bytes.U32At(0);
    guid.Data2 = bytes.U16At(4);
    guid.Data3 = bytes.U16At(6);
    for (unsigned i = 0; i < 8; ++i)
        guid.Data4[i] = bytes.ByteAt(8 + i);

    const GUID expected = {0x90A95E9A, 0x3430, 0x6F4D, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
    EXPECT_TRUE(IsEqualGUID(guid, expected));
    wchar_t rendered[40] = {};
    ASSERT_GT(StringFromGUID2(guid, rendered, 40), 0);
    // The rendered text differs from the input only in the first three groups, each shown
    // byte-reversed.
    EXPECT_STREQ(rendered, L"{90A95E9A-3430-6F4D-9128-01F3C61022BC}");
}

// Growth to a capacity that does not fit in 32 bits ends the process with ERROR_NOT_ENOUGH_MEMORY.
// EXPECT_EXIT runs each block in a child process. In the first block, capacity 1 plus 0xFFFFFFFF
// wraps to 0.
TEST(ByteBufferDeathTest, GrowthPast4GiBEndsTheProcess)
{
    EXPECT_EXIT(
        {
            ByteBuffer buffer("01");
            buffer.Grow(0xFFFFFFFFu, false);
        },
        ::testing::ExitedWithCode(ERROR_NOT_ENOUGH_MEMORY), "");
    // Reserve(3) followed by a one-byte append from its own data gives size 3 and capacity 3, so
    // Grow starts from a capacity of 3.
    EXPECT_EXIT(
        {
            ByteBuffer buffer("0102");
            buffer.Reserve(3);
            buffer.Append(buffer.Data(), 1);
            buffer.Grow(0xFFFFFFFEu, false); // capacity 3 + n wraps to 1
        },
        ::testing::ExitedWithCode(ERROR_NOT_ENOUGH_MEMORY), "");
}

} // namespace
