/*
 * Checks the StringFormat and WStringFormat formatters. Compile-time traits pin down which
 * argument types operator% accepts, and table tests compare rendered placeholder strings against
 * expected text. Further tests check that appending an argument leaves the source formatter
 * unchanged, and that a live window handle formats through HandleValue. Each case is built by
 * chaining % onto Format(...), so the whole table holds ready formatters before the loop renders
 * them.
 */
#include "core/StringFormat.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace {

// Primary template answers false. The specialization below is picked only when `F % T` is a
// well-formed expression, so a refused overload turns into false through SFINAE instead of a
// compile error.
template <class F, class T, class = void>
struct CanAppend : std::false_type
{
};
template <class F, class T>
struct CanAppend<F, T, std::void_t<decltype(std::declval<F>() % std::declval<T>())>> : std::true_type
{
};

// Pointers must not slip into the bool overload; texts must still be accepted.
static_assert(!CanAppend<StringFormat, HWND>::value, "a window handle needs HandleValue");
static_assert(!CanAppend<StringFormat, HANDLE>::value, "a handle needs HandleValue");
static_assert(!CanAppend<StringFormat, const unsigned char*>::value, "byte pointers are not texts");
static_assert(!CanAppend<StringFormat, std::nullptr_t>::value, "null is not a text");
static_assert(!CanAppend<StringFormat, const wchar_t*>::value, "wide text into a narrow format");
static_assert(!CanAppend<WStringFormat, const char*>::value, "narrow text into a wide format");
// The positive checks keep the negative ones meaningful, because if operator% vanished altogether
// every false assertion above would still pass.
static_assert(CanAppend<StringFormat, const char*>::value, "");
static_assert(CanAppend<StringFormat, char*>::value, "");
static_assert(CanAppend<StringFormat, std::string>::value, "");
static_assert(CanAppend<WStringFormat, wchar_t*>::value, "");
// A pointer-sized integer is accepted even though the pointer and handle types above are not.
static_assert(CanAppend<StringFormat, uintptr_t>::value, "");

// Keeps a formatter with its arguments already bound, so each case can be rendered twice in the
// loop from the same stored state.
struct Case
{
    StringFormat formatter;
    std::string expected;
};

TEST(StringFormatTest, RendersPlaceholders)
{
    char buffer[] = "buffer";
    // Worked readings of the table: 498 is 0x1F2, and zero fill to width 8 gives "000001F2". With
    // "-5" under "%01:4%", the zeros go after the sign ("-005"). A width of -4 keeps the last four
    // characters, so "12345" becomes "2345". Text arguments in hex mode are read as numbers: "498"
    // gives F2, "0x1F" gives 1F, and "abc" gives 0.
    const Case cases[] = {
        // protocol texts
        {Format("PROGRESS %1%") % 50, "PROGRESS 50"},
        {Format("PROGRESS %1%") % 100, "PROGRESS 100"},
        {Format("ERROR %1%") % -3, "ERROR -3"},
        {Format("WORKER %01x:8%") % 498u, "WORKER 000001F2"},
        // fill "0", positive width never cuts
        {Format("%01:4%") % 7, "0007"},
        {Format("%01:4%") % 12345, "12345"},
        {Format("%01:2%") % 5, "05"},
        {Format("%01:4%") % "-5", "-005"},
        {Format("%1:4%") % "-5", "  -5"},
        {Format("%*1:4%") % 7, "***7"},
        {Format("%*1:4%") % -7, "**-7"},
        // exact (negative) width: padded, then cut to the last characters
        {Format("%1:-4%") % "12345", "2345"},
        {Format("%1:-4%") % "ab", "  ab"},
        {Format("%01:-3%") % 7, "007"},
        {Format("%*1:-3%") % "abcd", "bcd"},
        // hexadecimal
        {Format("%1x%") % "5", "5"},
        {Format("%1x:1%") % "5", "05"},
        {Format("%1x:-2%") % "498", "F2"},
        {Format("%1x%") % "0x1F", "1F"},
        {Format("%01x:4%") % "abc", "0000"},
        {Format("%1x%") % -1, "FFFFFFFFFFFFFFFF"},
        {Format("%x1:6%") % 255, "0000FF"},
        // "%%", missing and unclosed placeholders
        {Format("100%%"), "100%"},
        {Format("%%%1%%%") % 5, "%5%"},
        {Format("a%0%b") % 1, "ab"},
        {Format("a%2%b") % 1, "ab"},
        {Format("a%1%b"), "ab"},
        {Format("done %1") % 1, "done "},
        {Format("%2% %1%%1%") % "a" % "b", "b aa"},
        // argument kinds
        {Format("%1% %2%") % true % false, "1 0"},
        {Format("%1%") % 4294967295u, "4294967295"},
        {Format("%1%") % 4000000000ul, "4000000000"},
        {Format("%1%") % -5l, "-5"},
        {Format("%1%") % -5ll, "-5"},
        {Format("%1%") % 9223372036854775808ull, "-9223372036854775808"},
        {Format("%1%|%2%|%3%") % std::string("str") % "lit" % buffer, "str|lit|buffer"},
        // numbers with precision (digits cut, not rounded; width before the point)
        {Format("%01:5:1%") % -3.25, "-0003.2"},
        {Format("%1::2%") % 3.25, "3.25"},
        {Format("%1%") % -0.5, "-0"},
        {Format("%1::3%") % 2.9999, "2.999"},
        {Format("%1:2:3:4%") % 1.5, " 1.500"},
        {Format("%1x:4%") % 255.0, " 255"},
        {Format("%1:-2:1%") % 123.45, "23.4"},
    };
    // SCOPED_TRACE labels a failure with the expected text, since a formatter itself has no
    // printable form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.formatter.Str(), c.expected);
        // Str and Render must agree for every case.
        EXPECT_EQ(c.formatter.Render(), c.expected);
    }
}

TEST(StringFormatTest, WideTwin)
{
    struct WideCase
    {
        WStringFormat formatter;
        std::wstring expected;
    };
    // Mirrors a few narrow cases to show that wide texts are parsed and padded the same way.
    const WideCase cases[] = {
        {Format(L"WORKER %01x:8%") % 498u, L"WORKER 000001F2"},
        {Format(L"%01:4%") % L"-5", L"-005"},
        {Format(L"%1:-4%") % std::wstring(L"12345"), L"2345"},
        {Format(L"%1x:-2%") % L"498", L"F2"},
        {Format(L"%1::2%") % 3.25, L"3.25"},
        {Format(L"100%% %1%") % true, L"100% 1"},
    };
    for (const WideCase& c : cases)
        EXPECT_EQ(c.formatter.Str(), c.expected);
}

TEST(StringFormatTest, ValueSemantics)
{
    // base has two placeholders and no arguments. Each % below yields a new formatter, so base
    // still renders both placeholders empty, giving " ".
    StringFormat base = Format("%1% %2%");
    StringFormat one = base % 1;
    StringFormat two = one % 2;
    EXPECT_EQ(base.Str(), " ");
    EXPECT_EQ(one.Str(), "1 ");
    EXPECT_EQ(two.Str(), "1 2");

    StringFormat::Arg arg;
    arg.m_text = "x";
    // two now holds three arguments while its format refers only to %1% and %2%. The extra ones
    // are ignored, so adding "y" still renders "1 2".
    two.AddArg(arg);
    EXPECT_EQ((two % "y").Str(), "1 2");

    // Replacing the format drops the bound arguments, which is why "%1%" then renders empty.
    two.SetFormat("%1%");
    EXPECT_EQ(two.Str(), "");
    EXPECT_EQ(StringFormat().Str(), "");
}

TEST(StringFormatTest, WorkerTextWithRealWindowHandle)
{
    HWND hwnd = CreateWindowExA(0, "STATIC", "KZ Stagehand", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    char expected[64];
    // Builds the expected text from the handle's own value as uppercase hex, zero-padded to at
    // least 8 digits.
    std::snprintf(expected, sizeof(expected), "WORKER %08" PRIXPTR, reinterpret_cast<uintptr_t>(hwnd));
    std::string text = (Format("WORKER %01x:8%") % HandleValue(hwnd)).Str();
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 15u); // window handles carry 32 significant bits
    DestroyWindow(hwnd);
}

} // namespace
