/*
 * Table tests for the StringUtil helpers: character removal, splitting, trimming, conversion
 * between narrow and wide text, number-to-text and text-to-number parsing. Most loops push each
 * case through several twins at once: narrow and wide forms, and alias pairs such as
 * SplitString/Split or ParseInt64/StringToInt64. Those pairs must therefore stay in agreement. The
 * expectations pin exact edge behaviour, such as empty pieces, sign handling and wrap-around,
 * rather than general correctness.
 */
#include "core/StringUtil.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Copies into a vector so EXPECT_EQ can compare against a braced literal and print both sides on
// mismatch.
std::vector<std::string> ToVector(const std::list<std::string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

TEST(RemoveCharsTest, DropsEveryCharacterOfTheSet)
{
    struct Case
    {
        std::string text, set, expected;
    };
    // Every occurrence of any set character is dropped wherever it stands. An empty set leaves the
    // text alone, and text made only of set characters becomes empty.
    const Case cases[] = {
        {"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "{-}", "3F2504E04F8911D39A0C0305E82C3301"},
        {"a-b--c", "-", "abc"},
        {"abc", "", "abc"},
        {"", "{-}", ""},
        {"---", "-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RemoveChars(c.text, c.set), c.expected);
    }
}

TEST(SplitStringTest, PiecesBetweenDelimiters)
{
    struct Case
    {
        std::string text;
        char delimiter;
        std::vector<std::string> expected;
    };
    // n delimiters give n+1 pieces, empty ones at either end included, so "," yields two empty
    // pieces. Empty text yields no pieces at all, not one empty piece. Splitting CRLF lines on
    // '\n' leaves the '\r' on each piece.
    const Case cases[] = {
        {"a,b,", ',', {"a", "b", ""}}, {"", ',', {}},
        {"abc", ',', {"abc"}},         {",", ',', {"", ""}},
        {"a,,b", ',', {"a", "", "b"}}, {"key value\r\nnext\r\n", '\n', {"key value\r", "next\r", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::list<std::string> viaSplitString;
        SplitString(c.text, c.delimiter, viaSplitString);
        EXPECT_EQ(ToVector(viaSplitString), c.expected);
        std::list<std::string> viaSplit;
        Split(c.text, c.delimiter, viaSplit);
        EXPECT_EQ(ToVector(viaSplit), c.expected);
    }
}

TEST(SplitStringTest, AppendsToWhatTheListHeld)
{
    std::list<std::string> pieces = {"old"};
    SplitString("x,y", ',', pieces);
    // Results are appended, never cleared, and an empty text adds nothing, so "old" survives in
    // front.
    SplitString("", ',', pieces);
    EXPECT_EQ(ToVector(pieces), (std::vector<std::string>{"old", "x", "y"}));
}

TEST(TrimTest, OneCharacterAtTheEnds)
{
    struct Case
    {
        std::string text;
        char c;
        std::string right, both;
    };
    // Only runs at the ends are removed and inner occurrences stay, as the quoted path keeps its
    // inner quotes. Text made only of the character trims to empty.
    const Case cases[] = {
        {"line\r\r", '\r', "line", "line"},
        {"\"C:\\Games\\My \"Best\" Game\\\"", '"', "\"C:\\Games\\My \"Best\" Game\\", "C:\\Games\\My \"Best\" Game\\"},
        {"xxaxbxx", 'x', "xxaxb", "axb"},
        {"\r\r", '\r', "", ""},
        {"", '\r', "", ""},
        {"plain", '"', "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrimRight(c.text, c.c), c.right);
        EXPECT_EQ(Trim(c.text, c.c), c.both);
    }
}

TEST(ConversionTest, ByteForCodeUnit)
{
    // ToWString maps each byte to the code unit of the same value with no code page, while
    // ToString keeps only the low byte, so 0x1234 becomes 0x34.
    EXPECT_EQ(ToWString(std::string("\xE4")), std::wstring(1, wchar_t(0x00E4)));
    EXPECT_EQ(ToWString("\x80"), std::wstring(1, wchar_t(0x0080)));
    EXPECT_EQ(ToString(std::wstring(1, wchar_t(0x1234))), std::string("\x34"));
    EXPECT_EQ(ToString(std::wstring(1, wchar_t(0x00E4))), std::string("\xE4"));
    EXPECT_EQ(ToString(L"abc"), "abc");
    EXPECT_EQ(ToWString(std::wstring(L"abc")), L"abc");
    EXPECT_EQ(ToString("abc"), "abc");

    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::wstring wide = ToWString(all);
    ASSERT_EQ(wide.size(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<int>(wide[b]), b);
    EXPECT_EQ(ToString(wide), all);
    EXPECT_EQ(WStringToString(wide), all);
    EXPECT_EQ(StringToWString(all), wide);
}

TEST(ConversionTest, AnsiCodePage)
{
    EXPECT_EQ(AnsiToWide("C:\\Games\\Setup"), L"C:\\Games\\Setup");
    EXPECT_EQ(WideToAnsi(L"C:\\Games\\Setup"), "C:\\Games\\Setup");
    EXPECT_EQ(AnsiToWide(""), L"");
    EXPECT_EQ(WideToAnsi(L""), "");
    // The expectations below hold only under code page 1252, where byte 0x80 is U+20AC. The
    // byte-for-unit mapping would give U+0080 instead.
    ASSERT_EQ(GetACP(), 1252u) << "the cases below are written for code page 1252";
    // Where the code page and the byte-for-unit mapping differ.
    EXPECT_EQ(AnsiToWide("\x80 \xE4"), std::wstring(L"\x20AC \x00E4"));
    EXPECT_EQ(WideToAnsi(L"\x20AC \x00E4"), "\x80 \xE4");
}

TEST(NumberTextTest, Int64ToString)
{
    struct Case
    {
        int64_t value;
        std::string expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-42, "-42"},
        {42, "42"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Int64ToString(c.value), c.expected);
        EXPECT_EQ(IntToString(c.value), c.expected);
        EXPECT_EQ(Int64ToStringW(c.value), ToWString(c.expected));
    }
}

TEST(NumberTextTest, DoubleToString)
{
    struct Case
    {
        double value;
        std::string expected;
    };
    const Case cases[] = {
        {3.25, "3."}, {-3.25, "-3."}, {-0.5, "-0.5"}, {0.05, "0.05"}, {0.0, "0."}, {1234567.0, "1234567."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DoubleToString(c.value), c.expected);
        EXPECT_EQ(DoubleToStringW(c.value), ToWString(c.expected));
    }
}

TEST(NumberTextTest, BytesToHex)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x12, 0xF0};
    // Two uppercase digits per byte with leading zeros kept. A count of 0 gives an empty string.
    EXPECT_EQ(BytesToHex(bytes, 2), "00AB");
    EXPECT_EQ(BytesToHex(bytes, 4), "00AB12F0");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    EXPECT_EQ(HexFromBytes(bytes, 4), "00AB12F0");
    EXPECT_EQ(BytesToHexW(bytes, 4), L"00AB12F0");
}

TEST(NumberTextTest, UInt64ToHex)
{
    struct Case
    {
        uint64_t value;
        unsigned minDigits;
        std::string expected;
    };
    // A zero minimum adds no padding ("ABC"). With a nonzero minimum the cases come out with an
    // even digit count: 5 with minimum 1 gives "05", and 0xABC with 3 gives "0ABC".
    const Case cases[] = {
        {0, 0, "0"},
        {5, 1, "05"},
        {0xABC, 0, "ABC"},
        {0x1F2, 8, "000001F2"},
        {0x100, 0, "100"},
        {0, 4, "0000"},
        {0x1234, 2, "1234"},
        {0xABC, 3, "0ABC"},
        {std::numeric_limits<uint64_t>::max(), 0, "FFFFFFFFFFFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(UInt64ToHex(c.value, c.minDigits), c.expected);
        EXPECT_EQ(UInt64ToHexW(c.value, c.minDigits), ToWString(c.expected));
    }
}

TEST(ParseIntegerTest, BothParsersNarrowAndWide)
{
    // strict: ParseInt64, loose: ParseInt64Loose
    struct Case
    {
        std::string text;
        int base;
        int64_t strict, loose;
    };
    // A "0x" or "#" prefix selects hex whatever the base, and base 8 still reads "17" as 17; "0X"
    // is not a prefix. ParseInt64 skips a '-' or space after the start (" -5" gives 5, "1-2" gives
    // 102), where the loose parser gives 0 and 1. "-1f" in base 16 gives 0 from both.
    const Case cases[] = {
        {"1f2", 16, 498, 498},
        {"0x1F2", 10, 498, 498},
        {"#1F2", 10, 498, 498},
        {"0X1F2", 16, 0, 0},
        {" 1F2", 16, 498, 498},
        {"0x 1f2", 10, 498, 498},
        {"-1f", 16, 0, 0},
        {"FFFFFFFFFFFFFFFF", 16, -1, -1},
        {"-17", 10, -17, -17},
        {"12ab", 10, 12, 12},
        {" -5", 10, 5, 0},
        {"1-2", 10, 102, 1},
        {"", 10, 0, 0},
        {"abc", 10, 0, 0},
        {"0x", 10, 0, 0},
        {"17", 8, 17, 17},
        {"0x10", 8, 16, 16},
        {"-9223372036854775808", 10, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
        // Too long for 64 bits: the value wraps modulo 2^64.
        {"18446744073709551617", 10, 1, 1},
    };
    for (const Case& c : cases) {
        // The base joins the trace because the same text appears with different bases.
        SCOPED_TRACE(c.text + " base " + std::to_string(c.base));
        EXPECT_EQ(ParseInt64(c.text, c.base), c.strict);
        EXPECT_EQ(ParseInt64(ToWString(c.text), c.base), c.strict);
        EXPECT_EQ(StringToInt64(c.text, c.base), c.strict);
        EXPECT_EQ(StringToInt64(ToWString(c.text), c.base), c.strict);
        EXPECT_EQ(ParseInt64Loose(c.text, c.base), c.loose);
        EXPECT_EQ(ParseInt64Loose(ToWString(c.text), c.base), c.loose);
        EXPECT_EQ(StringToInt64Loose(c.text, c.base), c.loose);
        EXPECT_EQ(StringToInt64Loose(ToWString(c.text), c.base), c.loose);
    }
}

TEST(ParseIntegerTest, WideCodeUnitsAboveAsciiEndTheParse)
{
    std::wstring text = L"12";
    text += wchar_t(0x0133); // low byte '3' must not count as a digit
    EXPECT_EQ(ParseInt64(text, 10), 12);
    EXPECT_EQ(ParseInt64Loose(text, 10), 12);
}

TEST(ParseIntegerTest, IntResults)
{
    EXPECT_EQ(StringToInt("2026", 10), 2026);
    // StringToInt follows the loose reading ("1-2" gives 1), while ParseInt follows ParseInt64
    // (102). 4294967297 is 2^32+1, so its low 32 bits are 1.
    EXPECT_EQ(StringToInt("1-2", 10), 1);
    EXPECT_EQ(StringToInt("0x1F2", 10), 498);
    EXPECT_EQ(ParseInt("1-2", 10), 102);
    EXPECT_EQ(ParseInt("4294967297", 10), 1); // the low 32 bits
    EXPECT_EQ(ParseInt("-42", 10), -42);
}

TEST(ParseDoubleTest, Table)
{
    struct Case
    {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"3.25", 3.25},   {"-0.5", -0.5},   {"1 2", 12.0}, {"2.5e2", 250.0},
        {"2.5E2", 250.0}, {"1e-2", -100.0}, // no negative exponent: the '-' flips the sign
        {"--3", 3.0},     {"1.5x7", 1.5},   {"", 0.0},     {"abc", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.expected);
        EXPECT_DOUBLE_EQ(ParseDouble(ToWString(c.text)), c.expected);
        // ParseFloat is compared against the float-rounded double, so both parsers must read the
        // same digits.
        EXPECT_FLOAT_EQ(ParseFloat(c.text), static_cast<float>(c.expected));
        EXPECT_FLOAT_EQ(ParseFloat(ToWString(c.text)), static_cast<float>(c.expected));
    }
}

} // namespace
