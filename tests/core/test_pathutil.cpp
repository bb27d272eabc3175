/*
 * Table tests for the path helpers. Each row goes through both the narrow and the wide overload
 * with an explicit separator set, and the wide result must equal the widened narrow one, except
 * where a row lists both. The helpers take a path apart and join it again, add or drop one
 * trailing separator, work on extensions, judge relativity and names, compare without case, find a
 * common root, build relative paths, normalize, and screen relative names.
 */
#include "core/PathUtil.h"
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both backslash and slash count as separators. The order of the set matters only where a
// separator is inserted, because the first one is used.
const std::string kSeps = "\\/";
const std::wstring kWSeps = L"\\/";

// Widens a narrow literal so that a single table row can serve both overloads.
std::wstring W(const char* s)
{
    return ToWString(std::string(s));
}

// Each row runs through both widths: the wide result must be the widened narrow one.
struct SplitCase
{
    const char* path;
    // With no separator in the path the whole text comes back (setup.exe gives setup.exe). With
    // only a leading separator the result is empty (\x gives empty).
    const char* directory;
    const char* file;
    const char* parent;
    const char* last;
    // The extension is cut at the last dot of the whole path before the file part is taken. So
    // C:\Games.old\readme becomes C:\Games, whose file part is Games.
    const char* title;
};

TEST(PathSplit, PartsOfAPath)
{
    const SplitCase cases[] = {
        {"C:\\Games\\setup.exe", "C:\\Games", "setup.exe", "C:\\Games", "setup.exe", "setup"},
        {"C:/Games/setup.exe", "C:/Games", "setup.exe", "C:/Games", "setup.exe", "setup"},
        {"setup.exe", "setup.exe", "setup.exe", "setup.exe", "setup.exe", "setup"},
        {"\\x", "", "x", "", "x", "x"},
        {"C:\\Games\\", "C:\\Games", "", "C:", "Games", ""},
        {"C:\\Games\\Demo\\", "C:\\Games\\Demo", "", "C:\\Games", "Demo", ""},
        {"C:\\", "C:", "", "C:\\", "C:\\", ""},
        {"a\\", "a", "", "a\\", "a\\", ""},
        {"ab", "ab", "ab", "ab", "ab", "ab"},
        {"Demo", "Demo", "Demo", "Demo", "Demo", "Demo"},
        {"", "", "", "", "", ""},
        // A dot only in a folder name: the extension is cut there.
        {"C:\\Games.old\\readme", "C:\\Games.old", "readme", "C:\\Games.old", "readme", "Games"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string p = c.path;
        EXPECT_EQ(GetDirectoryPart(p, kSeps), c.directory);
        EXPECT_EQ(GetFilePart(p, kSeps), c.file);
        // GetNamePart matches GetFilePart in every row.
        EXPECT_EQ(GetNamePart(p, kSeps), c.file);
        EXPECT_EQ(GetParentDirectory(p, kSeps), c.parent);
        EXPECT_EQ(GetLastComponent(p, kSeps), c.last);
        EXPECT_EQ(GetTitlePart(p, kSeps), c.title);

        const std::wstring w = W(c.path);
        EXPECT_EQ(GetDirectoryPart(w, kWSeps), W(c.directory));
        EXPECT_EQ(GetFilePart(w, kWSeps), W(c.file));
        EXPECT_EQ(GetNamePart(w, kWSeps), W(c.file));
        EXPECT_EQ(GetParentDirectory(w, kWSeps), W(c.parent));
        EXPECT_EQ(GetLastComponent(w, kWSeps), W(c.last));
        EXPECT_EQ(GetTitlePart(w, kWSeps), W(c.title));
    }
}

struct JoinCase
{
    const char* base;
    const char* name;
    const char* separators;
    const char* joined;
    const char* replaced; // ReplaceFilePart(base, name)
};

TEST(PathJoin, JoinAndReplaceFilePart)
{
    // JoinPath drops one leading separator of the name and inserts the first separator of the set
    // only when the base is non-empty and does not already end in one. Every replaced column
    // equals that join applied to GetDirectoryPart(base). For example, C:/Games/ with /x gives the
    // directory C:/Games and then C:/Games\x.
    const JoinCase cases[] = {
        {"C:\\Games", "deinst.log", "\\/", "C:\\Games\\deinst.log", "C:\\deinst.log"},
        {"C:\\Games\\", "\\deinst.log", "\\/", "C:\\Games\\deinst.log", "C:\\Games\\deinst.log"},
        {"C:\\Games\\", "deinst.log", "\\/", "C:\\Games\\deinst.log", "C:\\Games\\deinst.log"},
        {"C:/Games/", "/x", "\\/", "C:/Games/x", "C:/Games\\x"},
        {"", "\\x", "\\/", "x", "x"},
        {"", "\\\\x", "\\/", "\\x", "\\x"},
        {"C:\\Games", "", "\\/", "C:\\Games\\", "C:\\"},
        {"", "", "\\/", "", ""},
        {"setup.exe", "readme.txt", "\\/", "setup.exe\\readme.txt", "setup.exe\\readme.txt"},
        {"a", "b", "/\\", "a/b", "a/b"}, // the first separator of the set is inserted
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " | " + c.name);
        EXPECT_EQ(JoinPath(std::string(c.base), c.name, c.separators), c.joined);
        EXPECT_EQ(ReplaceFilePart(std::string(c.base), c.name, c.separators), c.replaced);
        EXPECT_EQ(JoinPath(W(c.base), W(c.name), W(c.separators)), W(c.joined));
        EXPECT_EQ(ReplaceFilePart(W(c.base), W(c.name), W(c.separators)), W(c.replaced));
    }
}

struct TrailingCase
{
    const char* path;
    const char* added;
    const char* removed;
};

TEST(PathTrailing, AddAndRemoveOneSeparator)
{
    const TrailingCase cases[] = {
        {"", "\\", ""},
        {"C:\\Games", "C:\\Games\\", "C:\\Games"},
        {"C:\\Games\\", "C:\\Games\\", "C:\\Games"},
        {"C:\\Games\\\\", "C:\\Games\\\\", "C:\\Games\\"},
        {"C:/Games/", "C:/Games/", "C:/Games"},
        {"\\", "\\", ""},
    };
    for (const TrailingCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AddTrailingSeparator(std::string(c.path), kSeps), c.added);
        EXPECT_EQ(RemoveTrailingSeparator(std::string(c.path), kSeps), c.removed);
        EXPECT_EQ(AddTrailingSeparator(W(c.path), kWSeps), W(c.added));
        EXPECT_EQ(RemoveTrailingSeparator(W(c.path), kWSeps), W(c.removed));
    }
}

struct ExtensionCase
{
    const char* path;
    const char* stripped;
    const char* extension;
    const char* replaced; // with "bak"
};

TEST(PathExtension, LastDotOfTheWholeText)
{
    // Only the last dot of the whole text counts, even inside a folder name, so
    // C:\Games.old\readme has the extension old\readme. A leading dot starts an extension too, so
    // .profile strips to empty. ReplaceExtension adds a dot and the new text to the stripped path
    // in every row, which gives noext.bak, and a. for an empty extension.
    const ExtensionCase cases[] = {
        {"archive.tar.gz", "archive.tar", "gz", "archive.tar.bak"},
        {"readme.", "readme", "", "readme.bak"},
        {"noext", "noext", "", "noext.bak"},
        {"C:\\Games.old\\readme", "C:\\Games", "old\\readme", "C:\\Games.bak"},
        {".profile", "", "profile", ".bak"},
        {"", "", "", ".bak"},
    };
    for (const ExtensionCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StripExtension(std::string(c.path)), c.stripped);
        EXPECT_EQ(GetExtension(std::string(c.path)), c.extension);
        EXPECT_EQ(ReplaceExtension(std::string(c.path), "bak"), c.replaced);
        EXPECT_EQ(StripExtension(W(c.path)), W(c.stripped));
        EXPECT_EQ(GetExtension(W(c.path)), W(c.extension));
        EXPECT_EQ(ReplaceExtension(W(c.path), L"bak"), W(c.replaced));
    }
    EXPECT_EQ(ReplaceExtension(std::string("a.txt"), ""), "a.");
    EXPECT_EQ(ReplaceExtension(std::wstring(L"a.txt"), L""), L"a.");
}

TEST(PathTests, SeparatorsRelativityNamesPrefixes)
{
    struct RelativeCase
    {
        const char* path;
        bool relative;
    };
    // A path is absolute when it starts with two separators of either kind, or with a letter and a
    // colon. A single leading separator still counts as relative.
    const RelativeCase relative[] = {
        {"C:\\x", false},  {"\\\\server", false}, {"//server", false}, {"c:", false},
        {"\\Games", true}, {"x", true},           {"", true},          {"Games\\x", true},
    };
    for (const RelativeCase& c : relative) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsRelativePath(std::string(c.path), kSeps), c.relative);
        EXPECT_EQ(IsRelativePath(W(c.path), kWSeps), c.relative);
    }

    struct NameCase
    {
        const char* name;
        bool valid;
    };
    // Only colon, question mark, asterisk, double quote, slash and the empty name are refused.
    // Backslash, < and | pass this check.
    const NameCase names[] = {{"a:b", false}, {"a?b", false}, {"a*b", false}, {"a\"b", false}, {"a/b", false},
                              {"", false},    {"a\\b", true}, {"a<b", true},  {"a|b", true},   {"setup.exe", true}};
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidFileName(std::string(c.name)), c.valid);
        EXPECT_EQ(IsValidFileName(W(c.name)), c.valid);
    }

    struct PrefixCase
    {
        const char* text;
        const char* prefix;
        bool starts;
    };
    // The prefix must match at position 0: bc occurs in abcabc but not at its start. An empty
    // prefix matches, even on empty text.
    const PrefixCase prefixes[] = {
        {"abcabc", "bc", false}, {"abc", "", true}, {"abc", "ab", true}, {"ab", "abc", false}, {"", "", true}};
    for (const PrefixCase& c : prefixes) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.prefix);
        EXPECT_EQ(StartsWith(std::string(c.text), std::string(c.prefix)), c.starts);
        EXPECT_EQ(StartsWith(W(c.text), W(c.prefix)), c.starts);
    }

    const std::string path = "C:\\a/b";
    // In C:\a/b the separators sit at indices 2 and 4. The search starts at the given index, and
    // from 5 (the final b) or from 6 (the length) it finds none and gives npos.
    EXPECT_EQ(FindFirstSeparator(path, 0, kSeps), 2u);
    EXPECT_EQ(FindFirstSeparator(path, 3, kSeps), 4u);
    EXPECT_EQ(FindFirstSeparator(path, 5, kSeps), std::string::npos);
    EXPECT_EQ(FindFirstSeparator(path, 6, kSeps), std::string::npos);
    EXPECT_EQ(FindFirstSeparator(W("C:\\a/b"), 3, kWSeps), 4u);
    EXPECT_EQ(FindFirstSeparator(std::wstring(), 0, kWSeps), std::wstring::npos);
    EXPECT_TRUE(IsSeparator('/', kSeps));
    EXPECT_FALSE(IsSeparator(':', kSeps));
    EXPECT_TRUE(IsSeparator(L'\\', kWSeps));
}

TEST(PathCompare, CompareNoCaseFoldsAsciiAndSortsHighBytesLow)
{
    struct CompareCase
    {
        const char* a;
        const char* b;
        int result;
    };
    // Results are exactly -1, 0 or 1. Letters fold to upper case, so [ (0x5B) sorts after A
    // (0x41). Bytes above 0x7F come out below a, and 0xE4 stays above 0xC4 instead of folding with
    // it.
    const CompareCase cases[] = {
        {"Games", "GAMES", 0}, {"abc", "abcd", -1}, {"abcd", "abc", 1}, {"a", "\xE4", 1},
        {"\xE4", "\xC4", 1},   {"", "", 0},         {"a", "B", -1},     {"[", "a", 1}, // '[' sorts after 'A'
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.result);
    }
}

struct RootCase
{
    const char* a;
    const char* b;
    const char* narrow;
    const char* wide;
};

TEST(PathCommonRoot, SharedLeadingComponents)
{
    // Components match without case for a-z only, and the result keeps the letters of the first
    // path. A match inside a component (Games against GamesX) does not count. Where only the drive
    // matches, the root keeps its backslash (C:\). For two equal paths the narrow form keeps the
    // trailing separator and the wide form drops it.
    const RootCase cases[] = {
        {"C:\\Games\\Demo\\", "c:\\games\\Data\\", "C:\\Games", "C:\\Games"},
        {"C:\\x", "C:\\y", "C:\\", "C:\\"},
        {"C:\\a", "D:\\a", "", ""},
        {"C:\\x\\y\\", "C:\\z\\y\\", "C:\\", "C:\\"},
        {"C:/x", "C:\\x", "C:\\x", "C:\\x"},
        {"C:\\x\\", "C:\\x\\", "C:\\x\\", "C:\\x"},
        {"c:\\X\\", "C:\\x\\", "c:\\X\\", "c:\\X"},
        {"C:\\ab\\cd", "C:\\ab\\ce", "C:\\ab", "C:\\ab"}, // equal length, separators in step
        {"C:\\Games", "C:\\GamesX", "C:\\", "C:\\"},
        {"C:\\\xE4", "C:\\\xC4", "C:\\", "C:\\"}, // only a-z fold
        {"", "C:\\", "", ""},
        {"C:\\", "", "", ""},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(GetCommonRoot(std::string(c.a), std::string(c.b), kSeps), c.narrow);
        EXPECT_EQ(GetCommonRoot(W(c.a), W(c.b), kWSeps), W(c.wide));
    }
    // Only the narrow form lets a slash stand for a backslash inside a component.
    EXPECT_EQ(GetCommonRoot(std::string("a/b;c"), std::string("a\\b;d"), ";"), "a/b");
    EXPECT_EQ(GetCommonRoot(std::wstring(L"a/b;c"), std::wstring(L"a\\b;d"), L";"), L"");
}

struct RelativeCase
{
    const char* from;
    bool fromIsDirectory;
    const char* to;
    bool toIsDirectory;
    const char* result;
};

TEST(PathRelative, SameResultInBothWidths)
{
    // Without fromIsDirectory, the file part of from is dropped first. Each folder of from below
    // the common root becomes one .., and the rest of to follows: C:\Games\Demo\Level to C:\Games
    // gives ..\... Different drives and an empty from give to unchanged. Equal paths, ignoring
    // case and a trailing separator, and an empty to give an empty text.
    const RelativeCase cases[] = {
        {"C:\\Games\\Demo", true, "C:\\Games\\Data\\x.dat", false, "..\\Data\\x.dat"},
        {"C:\\Games\\", true, "C:\\Games\\x.dat", false, "x.dat"},
        {"C:\\Games\\Demo", true, "C:\\Games", true, ".."},
        {"C:\\Games\\Demo\\Level", true, "C:\\Games", true, "..\\.."},
        {"C:\\Games\\Demo\\demo.exe", false, "C:\\Games\\Data\\x.dat", false, "..\\Data\\x.dat"},
        {"C:\\Games", true, "C:\\Games\\Demo\\Data", true, "Demo\\Data"},
        {"C:\\a", true, "D:\\b", true, "D:\\b"},
        {"C:\\x", true, "C:\\x", true, ""},
        {"C:\\x\\", true, "c:\\X", true, ""},
        {"", true, "C:\\x", true, "C:\\x"},
        {"C:\\x", true, "", true, ""},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(MakeRelativePath(std::string(c.from), c.fromIsDirectory, std::string(c.to), c.toIsDirectory, kSeps),
                  c.result);
        EXPECT_EQ(MakeRelativePath(W(c.from), c.fromIsDirectory, W(c.to), c.toIsDirectory, kWSeps), W(c.result));
    }
}

struct NormalizeCase
{
    const char* path;
    bool isDirectory;
    const char* result;
};

TEST(PathNormalize, DirectoryAndFileMode)
{
    const NormalizeCase cases[] = {
        {"C:\\Games\\.\\Demo\\..\\Data\\", true, "C:\\Games\\Data"},
        {"C:\\Games\\Demo\\..\\..\\x", true, "C:\\x"},
        {"a\\..\\..\\b", true, "b"},
        {"..\\x", true, "..\\x"},
        {"\\\\x\\y", true, "\\x\\y"},
        {"C:/Games//Demo/", true, "C:\\Games\\Demo"},
        {"Games", true, "Games"},
        {"C:\\", true, "C:\\"},
        {"\\", true, "\\"},
        {"", true, ""},
        {"C:\\Games\\..\\setup.exe", false, "C:\\setup.exe"},
        {"C:\\Games\\.\\Demo\\..\\setup.exe", false, "C:\\Games\\setup.exe"},
        {"setup.exe", false, "setup.exe"},
        {"C:\\x\\..", false, "C:\\x\\.."},
        {"", false, ""},
    };
    for (const NormalizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.isDirectory ? " (folder)" : " (file)"));
        EXPECT_EQ(NormalizePath(std::string(c.path), c.isDirectory, kSeps), c.result);
        EXPECT_EQ(NormalizePath(W(c.path), c.isDirectory, kWSeps), W(c.result));
    }
}

TEST(SafeRelativePath, OnlyPlainRelativeNamesPass)
{
    struct SafeCase
    {
        std::string name;
        bool safe;
    };
    // A name passes only if it is relative without a drive, root or colon, and has no empty, . or
    // .. component, no component ending in a blank or dot, and no control byte or any of * ? " < >
    // |. No component's part before its first dot may be a device name in any case. Names that
    // only look similar, such as console.txt, COM10, LPT0 and nullable, pass. Bytes above 0x7F are
    // allowed, but COM followed by 0xB9 is refused.
    const SafeCase cases[] = {
        {"setup.exe", true},
        {"data\\level1.dat", true},
        {"data/sub/level1.dat", true},
        {"Spiel f\xFCr alle\\M\xE4rz.txt", true},
        {"a.b.c", true},
        {".hidden", true},
        {"..data", true},
        {"console.txt", true},
        {"COM10", true},
        {"LPT0.txt", true},
        {"nullable", true},
        {"", false},
        {"C:\\Windows\\x.dll", false},
        {"C:x", false},
        {"a\\b:stream", false},
        {"\\Windows\\x.dll", false},
        {"/etc/x", false},
        {"\\\\server\\share\\x", false},
        {"..", false},
        {".", false},
        {"..\\x", false},
        {"../x", false},
        {"a\\..\\..\\x", false},
        {"a/../x", false},
        {"a\\.\\x", false},
        {"a/./x", false},
        {"a\\..", false},
        {"a\\\\b", false},
        {"a\\", false},
        {"a//b", false},
        {"a\\.. \\x", false}, // Windows drops trailing blanks and dots
        {"a\\...\\x", false},
        {"x.", false},
        {"a\tb", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x1F", false},
        {"a*.dll", false},
        {"a?.dll", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"CON", false},
        {"con", false},
        {"PRN", false},
        {"AUX", false},
        {"NUL", false},
        {"nul.txt", false},
        {"Nul.tar.gz", false},
        {"nul .txt", false},
        {"data\\aux", false},
        {"data\\COM1", false},
        {"COM9.log", false},
        {"lpt1", false},
        {"LPT9", false},
        {"COM\xB9", false},
        {"CONIN$", false},
    };
    for (const SafeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeRelativePath(c.name), c.safe);
    }
}

} // namespace
