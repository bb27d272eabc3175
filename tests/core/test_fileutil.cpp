/*
 * Exercises the Win::Util file helpers against real folders under a per-test ScratchDir: creating
 * nested folders, whole-file reads and writes, existence checks, copy, move and remove, folder
 * listings, wildcard matching and reading a creation time. The local helpers read the current
 * folder, test folder attributes and sort listings, so results can be compared without depending
 * on the order entries arrive. Tests that change the current folder build a CurrentFolderGuard
 * after their ScratchDir. Locals are destroyed in reverse order, so the guard leaves the scratch
 * folder before it is removed. Several checks run both the narrow and the wide overload with the
 * same expectation.
 */
#include "core/FileUtil.h"
#include "core/StringUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <list>
#include <string>
#include <vector>

namespace {

// Takes the returned character count as the length, so no terminating null is kept, and a failed
// call (count zero) gives an empty string.
std::string CurrentFolder()
{
    char buffer[MAX_PATH * 4];
    DWORD n = GetCurrentDirectoryA(sizeof(buffer), buffer);
    return std::string(buffer, n);
}

// Puts the current folder back (and out of the scratch folder, which must be removable).
class CurrentFolderGuard
{
public:
    // The folder is captured when the guard is constructed, so the guard must exist before any
    // SetCurrentDirectoryA call it is meant to undo.
    CurrentFolderGuard() : m_saved(CurrentFolder()) {}
    ~CurrentFolderGuard() { SetCurrentDirectoryA(m_saved.c_str()); }

private:
    std::string m_saved;
};

// A missing path yields INVALID_FILE_ATTRIBUTES and so false; an existing plain file fails the
// directory-bit test.
bool IsFolder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// ListFiles appends entries in whatever order enumeration gives them, so listings are sorted
// before they are compared with an expected vector.
std::vector<std::string> Sorted(const std::list<std::string>& list)
{
    std::vector<std::string> v(list.begin(), list.end());
    std::sort(v.begin(), v.end());
    return v;
}

// The string is taken by value, so the caller's copy stays unchanged and the rewritten one is
// returned.
std::string Replace(std::string s, char from, char to)
{
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

TEST(CreateSubDir, EveryWrittenFormCreatesEveryLevelAndRestoresTheCurrentFolder)
{
    // Each Form turns the same backslash path into one spelling that CreateSubDir must accept: a
    // trailing separator, forward slashes, or the whole path in double quotes.
    struct Form
    {
        const char* name;
        std::string (*write)(const std::string& deepPath);
    };
    const Form forms[] = {
        {"plain", [](const std::string& p) { return p; }},
        {"trailing backslash", [](const std::string& p) { return p + "\\"; }},
        {"forward slashes", [](const std::string& p) { return Replace(p, '\\', '/'); }},
        {"forward slashes, trailing", [](const std::string& p) { return Replace(p, '\\', '/') + "/"; }},
        {"quoted", [](const std::string& p) { return "\"" + p + "\""; }},
        {"quoted, trailing backslash", [](const std::string& p) { return "\"" + p + "\\\""; }},
    };
    // Every form gets a fresh scratch folder and guard, so no form can find folders left by an
    // earlier one.
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        ScratchDir scratch;
        CurrentFolderGuard guard;
        // Only A exists beforehand, so CreateSubDir must pass through one existing level and then
        // create B, C and D.
        ASSERT_TRUE(CreateDirectoryA((scratch / "A").c_str(), nullptr));
        // Working inside the scratch folder makes any change to the current folder visible; before
        // is read after this switch, so it is the value CreateSubDir has to leave in place.
        ASSERT_TRUE(SetCurrentDirectoryA(scratch.Path().c_str()));
        const std::string before = CurrentFolder();

        const std::string deep = scratch / "A\\B\\C\\D";
        // Both backslash and slash are passed as separators, and the forward-slash forms depend on
        // that.
        EXPECT_TRUE(Win::Util::CreateSubDir(form.write(deep), "\\/"));
        EXPECT_TRUE(IsFolder(scratch / "A\\B"));
        EXPECT_TRUE(IsFolder(scratch / "A\\B\\C"));
        EXPECT_TRUE(IsFolder(deep));
        EXPECT_EQ(CurrentFolder(), before);

        // Everything exists now: a second walk only enters.
        EXPECT_TRUE(Win::Util::CreateSubDir(form.write(deep), "\\/"));
        EXPECT_EQ(CurrentFolder(), before);
    }
}

TEST(CreateSubDir, WideFormAndShortPaths)
{
    ScratchDir scratch;
    CurrentFolderGuard guard;
    const std::string before = CurrentFolder();
    const std::string deep = scratch / "W1\\W2\\W3";
    // A quoted path with a trailing backslash shows that quote and trailing-separator handling
    // also hold for wide strings.
    EXPECT_TRUE(Win::Util::CreateSubDir(AnsiToWide("\"" + deep + "\\\""), L"\\/"));
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_EQ(CurrentFolder(), before);

    // A bare drive root and an empty string both have to report success even though no level is
    // left to create.
    EXPECT_TRUE(Win::Util::CreateSubDir(std::string("C:\\"), "\\/"));
    EXPECT_TRUE(Win::Util::CreateSubDir(std::string(""), "\\/"));
    EXPECT_EQ(CurrentFolder(), before);
}

TEST(CreateSubDir, AFileInTheWayFailsWithTheExactLogLine)
{
    ScratchDir scratch;
    CurrentFolderGuard guard;
    ASSERT_TRUE(CreateDirectoryA((scratch / "A").c_str(), nullptr));
    // A is a real folder but A\B is a plain file, so the walk fails at its second level.
    ASSERT_TRUE(WriteBytes(scratch / "A\\B", "not a folder"));
    const std::string before = CurrentFolder();
    const std::string blocked = scratch / "A\\B";
    // The expected log text is the function name, two spaces, the message, the blocked prefix
    // exactly as written, and a code in parentheses.
    const std::string expected = "Win::Util::CreateSubDir  Failed to create directory " + blocked + " (b7)";

    LogCapture capture;
    // Exactly one log line and no C folder afterwards show that the walk stops at the first level
    // it cannot create.
    EXPECT_FALSE(Win::Util::CreateSubDir(scratch / "A\\B\\C\\D\\", "\\/"));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{expected});
    EXPECT_EQ(CurrentFolder(), before);
    EXPECT_FALSE(PathExists(scratch / "A\\B\\C"));

    // The folder appears as written: each prefix goes to Windows unchanged.
    capture.Clear();
    // The log stays narrow text for the wide overload too, so the expected line is built from
    // narrow strings.
    EXPECT_FALSE(Win::Util::CreateSubDir(AnsiToWide(scratch / "A/B/C"), L"\\/"));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Win::Util::CreateSubDir  Failed to create directory " +
                                                        scratch.Path() + "A/B (b7)"});
    EXPECT_EQ(CurrentFolder(), before);
}

TEST(WholeFile, BytesIncludingZerosRoundTrip)
{
    ScratchDir scratch;
    std::string bytes;
    // Seven is odd, so (i * 7) & 0xFF steps through all 256 byte values; it is zero at i = 0, 256,
    // 512 and 768, giving four embedded nulls in 1000 bytes.
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>((i * 7) & 0xFF); // zeros included, more than one read-ahead block
    // Three trailing nulls make the total 1003 bytes, so any result cut short at a null would have
    // a different length.
    bytes += std::string(3, '\0');

    const std::string asString = scratch / "string.bin";
    EXPECT_TRUE(Win::Util::WriteStringToFile(asString.c_str(), bytes));
    std::string onDisk;
    // Reading back with the test's own ReadBytes checks the writer separately from Win::Util's
    // reader.
    ASSERT_TRUE(ReadBytes(asString, onDisk));
    EXPECT_EQ(onDisk, bytes);
    EXPECT_EQ(Win::Util::ReadFileToString(asString.c_str()), bytes);

    const std::string asBuffer = scratch / "buffer.bin";
    ByteBuffer data(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_TRUE(Win::Util::WriteBufferToFile(asBuffer.c_str(), data));
    ByteBuffer back = Win::Util::ReadFileToBuffer(asBuffer.c_str());
    // The size is asserted first so that a mismatch stops the test before a string is built from
    // Data() with the wrong length.
    ASSERT_EQ(back.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Data()), back.Size()), bytes);

    // The length constructor keeps the null bytes; "\0" alone would give an empty string. Each
    // short write follows the 1003-byte file, so leftover old content would show.
    for (const std::string& small : {std::string("\0", 1), std::string("a\0b", 3), std::string(256, '\0')}) {
        EXPECT_TRUE(Win::Util::WriteStringToFile(asString.c_str(), small));
        EXPECT_EQ(Win::Util::ReadFileToString(asString.c_str()), small);
    }
}

TEST(WholeFile, TruncatesEmptyAndMissing)
{
    ScratchDir scratch;
    const std::string path = scratch / "text.txt";
    // Starting from 5000 bytes, any tail left behind by the 5-byte write would show up in onDisk.
    ASSERT_TRUE(WriteBytes(path, std::string(5000, 'x')));
    EXPECT_TRUE(Win::Util::WriteStringToFile(path.c_str(), "short"));
    std::string onDisk;
    ASSERT_TRUE(ReadBytes(path, onDisk));
    EXPECT_EQ(onDisk, "short");

    // An empty string still succeeds and leaves a zero-length file.
    EXPECT_TRUE(Win::Util::WriteStringToFile(path.c_str(), ""));
    ASSERT_TRUE(ReadBytes(path, onDisk));
    EXPECT_EQ(onDisk, "");
    EXPECT_EQ(Win::Util::ReadFileToString(path.c_str()), "");
    EXPECT_TRUE(Win::Util::WriteBufferToFile(path.c_str(), ByteBuffer()));

    // A missing file reads as empty, the same result as an empty file, for both the string and the
    // buffer reader.
    EXPECT_EQ(Win::Util::ReadFileToString((scratch / "missing.txt").c_str()), "");
    EXPECT_EQ(Win::Util::ReadFileToBuffer((scratch / "missing.txt").c_str()).Size(), 0u);
    // The write fails because the folders are missing, and the next check confirms none were
    // created along the way.
    EXPECT_FALSE(Win::Util::WriteStringToFile((scratch / "no\\such\\folder.txt").c_str(), "x"));
    EXPECT_FALSE(PathExists(scratch / "no"));
}

TEST(FileOperations, ExistsCopyMoveRemove)
{
    ScratchDir scratch;
    const std::string a = scratch / "a.txt";
    const std::string b = scratch / "b.txt";
    const std::string c = scratch / "c.txt";
    ASSERT_TRUE(WriteBytes(a, "first"));
    ASSERT_TRUE(WriteBytes(b, "second"));

    struct ExistsCase
    {
        std::string path;
        bool exists;
    };
    // Each case is checked through both the narrow and the wide FileExists.
    const ExistsCase exists[] = {
        {a, true},
        {scratch.Path(), true},
        {scratch / "missing.txt", false},
        {scratch / "missing\\x.txt", true}, // a missing folder is not "file not found"
    };
    for (const ExistsCase& e : exists) {
        SCOPED_TRACE(e.path);
        EXPECT_EQ(Win::Util::FileExists(e.path), e.exists);
        EXPECT_EQ(Win::Util::FileExists(AnsiToWide(e.path)), e.exists);
    }

    std::string bytes;
    // With the third argument true an existing target is refused and b keeps its content; with
    // false the copy overwrites it.
    EXPECT_FALSE(Win::Util::CopyFileTo(a, b, true));
    ASSERT_TRUE(ReadBytes(b, bytes));
    EXPECT_EQ(bytes, "second");
    EXPECT_TRUE(Win::Util::CopyFileTo(a, b, false));
    ASSERT_TRUE(ReadBytes(b, bytes));
    EXPECT_EQ(bytes, "first");
    EXPECT_TRUE(Win::Util::CopyFileTo(AnsiToWide(a), AnsiToWide(c), true));

    // b holds "first" after the copy, so it is rewritten to make the later replacement visible.
    ASSERT_TRUE(WriteBytes(b, "second"));
    // MoveFileTo never replaces an existing target, and MoveFileReplace only replaces when its
    // flag is true.
    EXPECT_FALSE(Win::Util::MoveFileTo(a, b)); // an existing target stays
    EXPECT_TRUE(PathExists(a));
    EXPECT_FALSE(Win::Util::MoveFileReplace(a, b, false));
    EXPECT_TRUE(Win::Util::MoveFileReplace(a, b, true));
    EXPECT_FALSE(PathExists(a));
    ASSERT_TRUE(ReadBytes(b, bytes));
    EXPECT_EQ(bytes, "first");
    // c came from the wide copy, and a is free again after the replacing move, so this move must
    // succeed.
    EXPECT_TRUE(Win::Util::MoveFileTo(AnsiToWide(c), AnsiToWide(a)));
    EXPECT_TRUE(PathExists(a));

    EXPECT_TRUE(Win::Util::RemoveFile(a));
    // A second removal of the same file reports failure because nothing is left to remove.
    EXPECT_FALSE(Win::Util::RemoveFile(a));
    EXPECT_TRUE(Win::Util::RemoveFile(AnsiToWide(b)));
    EXPECT_FALSE(PathExists(b));
}

TEST(Listing, FilesAndFoldersOfOneFolder)
{
    ScratchDir scratch;
    CurrentFolderGuard guard;
    const std::string d = scratch / "D";
    ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((d + "\\sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((d + "\\sub\\deeper").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(d + "\\x.txt", "x"));
    ASSERT_TRUE(WriteBytes(d + "\\y.dat", "y"));
    ASSERT_TRUE(WriteBytes(d + "\\sub\\inner.txt", "z"));

    // The "earlier" entry shows whether a call clears the list first: with the fourth argument
    // true it disappears, with false it stays.
    std::list<std::string> list{"earlier"};
    Win::Util::ListFiles(d + "\\*.*", list, false, true);
    EXPECT_EQ(Sorted(list), (std::vector<std::string>{d + "\\x.txt", d + "\\y.dat"}));

    // With the third argument true, the subfolder is listed as well, but only one level down:
    // neither deeper nor inner.txt appears.
    Win::Util::ListFiles(d + "\\*.*", list, true, true);
    EXPECT_EQ(Sorted(list), (std::vector<std::string>{d + "\\sub", d + "\\x.txt", d + "\\y.dat"}));

    list = {"earlier"};
    // Appending keeps "earlier", and the *.txt pattern leaves out both the subfolder and y.dat.
    Win::Util::ListFiles(d + "\\*.txt", list, true, false);
    EXPECT_EQ(list, (std::list<std::string>{"earlier", d + "\\x.txt"}));

    // A pattern with no match still clears the list when asked to, leaving it empty.
    Win::Util::ListFiles(d + "\\nothing*", list, true, true);
    EXPECT_TRUE(list.empty());

    std::list<std::wstring> wide;
    Win::Util::ListFiles(AnsiToWide(d + "\\*.dat"), wide, false, true);
    EXPECT_EQ(wide, (std::list<std::wstring>{AnsiToWide(d + "\\y.dat")}));

    // Without a backslash in the pattern the current folder is the prefix.
    ASSERT_TRUE(SetCurrentDirectoryA(d.c_str()));
    list = {"earlier"};
    // ListSubDirs replaces what the list held, and each entry is the current folder joined with a
    // backslash and the name.
    Win::Util::ListSubDirs("*.*", list);
    EXPECT_EQ(list, (std::list<std::string>{CurrentFolder() + "\\sub"}));
    Win::Util::ListFiles("*.txt", list, false, true);
    EXPECT_EQ(list, (std::list<std::string>{CurrentFolder() + "\\x.txt"}));
    // The wide list still held y.dat, so getting only deeper shows that the wide ListSubDirs
    // clears it too.
    Win::Util::ListSubDirs(AnsiToWide(d + "\\sub\\*"), wide);
    EXPECT_EQ(wide, (std::list<std::wstring>{AnsiToWide(d + "\\sub\\deeper")}));
}

TEST(Wildcard, BacktrackingOnTheLastStar)
{
    struct MatchCase
    {
        const char* pattern;
        const char* text;
        bool match;
    };
    // Matching is case sensitive, '?' takes exactly one character, and '*' may take none. For "*c"
    // against "abcc", the c first matches the third letter, but text is left over, so the last
    // star takes one more letter and c matches the final one.
    const MatchCase cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"", "", true},
        {"", "a", false},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"abcd", "abc", false},
        {"*c", "abcc", true},
        {"*.txt", "read.me.txt", true},
        {"*.txt", "readme.txt.bak", false},
        {"a?", "a", false},
        {"a?", "ab", true},
        {"a*b?d", "aXXbcd", true},
        {"a*b?d", "aXXbd", false},
        {"ABC", "abc", false},
        {"a**", "a", true},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"?*?", "ab", true},
        {"?*?", "a", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
        EXPECT_EQ(Win::Util::WildcardMatch(c.pattern, c.text), c.match);
    }
}

// The suite runs with TZ=Europe/Berlin: a creation time read as local would be an hour or two off.
TEST(CreationTime, ReadAsUtc)
{
    // Removing TZ from the runtime environment and reloading it with _tzset puts the C time
    // functions back on the system zone.
    _putenv("TZ=");
    _tzset();
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    // Bias is in minutes with UTC = local + Bias, so -60 means local standard time is one hour
    // ahead of UTC.
    ASSERT_EQ(zone.Bias, -60) << "needs TZ=Europe/Berlin in the test's environment";

    ScratchDir scratch;
    const std::string path = scratch / "new.txt";
    ASSERT_TRUE(WriteBytes(path, "x"));
    DateTime now;
    // _time64 gives seconds since the epoch in UTC, the reference for both comparisons below.
    ASSERT_TRUE(now.FromTimeT(_time64(nullptr)));

    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        DateTime created(false);
        ASSERT_TRUE(wide ? Win::Util::GetFileCreationTime(AnsiToWide(path), created)
                         : Win::Util::GetFileCreationTime(path, created));
        EXPECT_TRUE(created.IsUTC());
        EXPECT_EQ(created.Fraction(), 0);
        // A creation time read as local time would differ from now by 3600 or 7200 seconds, far
        // outside the 120-second allowance for a slow run.
        EXPECT_LE(std::llabs(created.DiffSeconds(now)), 120);
        EXPECT_LE(std::llabs(created.TimeGm() - now.ToTimeT()), 120);
    }

    DateTime untouched(false);
    // On failure the output is left as it was, so it is still not marked UTC.
    EXPECT_FALSE(Win::Util::GetFileCreationTime(scratch / "missing.txt", untouched));
    EXPECT_FALSE(untouched.IsUTC());
}

} // namespace
