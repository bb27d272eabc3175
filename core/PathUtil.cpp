/*
 * Splits, joins and checks path texts for narrow and wide strings. Each rule is written once as a
 * template over the string type, and the public overloads further down only instantiate it for
 * std::string or std::wstring. Most helpers take the separator set from the caller and insert its
 * first character, while MakeRelativePathT also splits on a fixed backslash-and-slash set.
 * IsSafeRelativePath builds on IsSafeComponent and IsReservedDeviceName, which exist for narrow
 * texts only.
 */
#include "core/PathUtil.h"

#include <type_traits>

namespace {

template <class S>
using CharOf = typename S::value_type;

// Only a-z fold; other bytes and code units compare as they are.
template <class C>
C FoldUpper(C c)
{
    return (c >= C('a') && c <= C('z')) ? C(c - C('a') + C('A')) : c;
}

template <class S>
S FixedSeparators()
{
    // Backslash first, so it is the separator that helpers given this set insert.
    return S{CharOf<S>('\\'), CharOf<S>('/')};
}

template <class S>
bool IsSeparatorT(CharOf<S> c, const S& separators)
{
    return separators.find(c) != S::npos;
}

template <class S>
bool EndsWithSeparator(const S& path, const S& separators)
{
    return !path.empty() && IsSeparatorT(path.back(), separators);
}

template <class S>
S DirectoryPartT(const S& path, const S& separators)
{
    // With no separator both the directory part and the file part are the whole path; for
    // "C:\d\f.txt" they are "C:\d" and "f.txt".
    size_t pos = path.find_last_of(separators);
    return pos == S::npos ? path : path.substr(0, pos);
}

template <class S>
S FilePartT(const S& path, const S& separators)
{
    size_t pos = path.find_last_of(separators);
    return pos == S::npos ? path : path.substr(pos + 1);
}

template <class S>
S JoinPathT(const S& base, const S& name, const S& separators)
{
    S result = base;
    // Adds one separator only when base lacks one and drops one leading separator of name, so
    // "C:\a\" with "\b" and "C:\a" with "b" both give "C:\a\b"; an empty base with "\b" gives "b".
    if (!base.empty() && !IsSeparatorT(base.back(), separators))
        result += separators[0];
    if (!name.empty() && IsSeparatorT(name.front(), separators))
        result.append(name, 1, S::npos);
    else
        result += name;
    return result;
}

template <class S>
S AddTrailingSeparatorT(const S& path, const S& separators)
{
    if (EndsWithSeparator(path, separators))
        return path;
    return path + separators[0];
}

template <class S>
S RemoveTrailingSeparatorT(const S& path, const S& separators)
{
    // Only one separator is removed; a text ending in two keeps one.
    if (EndsWithSeparator(path, separators))
        return path.substr(0, path.size() - 1);
    return path;
}

// Shared by GetParentDirectory (wantParent) and GetLastComponent.
template <class S>
S SplitLastT(const S& path, const S& separators, bool wantParent)
{
    if (path.empty())
        return path;
    // For "C:\a\b\" the worked text is "C:\a\b", giving parent "C:\a" and last component "b".
    S worked = RemoveTrailingSeparatorT(path, separators);
    size_t pos = worked.find_last_of(separators);
    if (pos != S::npos)
        return wantParent ? worked.substr(0, pos) : worked.substr(pos + 1);
    // With no separator left, a text longer than two characters such as "abc" is both its own
    // parent and its own last component.
    if (worked.size() > 2)
        return worked;
    return path; // a drive root comes back as passed
}

template <class S>
S StripExtensionT(const S& path)
{
    // The last dot anywhere counts, including one inside a folder name when the file name has
    // none.
    size_t pos = path.rfind(CharOf<S>('.'));
    return pos == S::npos ? path : path.substr(0, pos);
}

template <class S>
S GetExtensionT(const S& path)
{
    size_t pos = path.rfind(CharOf<S>('.'));
    // "a." and a text without a dot both give an empty extension; "a.txt" gives "txt".
    if (pos == S::npos || pos + 1 == path.size())
        return S();
    return path.substr(pos + 1);
}

template <class S>
size_t FindFirstSeparatorT(const S& path, size_t start, const S& separators)
{
    if (start >= path.size())
        return S::npos;
    return path.find_first_of(separators, start);
}

template <class S>
bool IsRelativePathT(const S& path, const S& separators)
{
    // Texts shorter than two characters count as relative.
    if (path.size() < 2)
        return true;
    if (IsSeparatorT(path[0], separators) && IsSeparatorT(path[1], separators))
        return false;
    return path[1] != CharOf<S>(':');
}

template <class S>
bool IsValidFileNameT(const S& name)
{
    using C = CharOf<S>;
    // The zero only ends the character set for find_first_of; backslash, '<', '>' and '|' are not
    // in the set.
    const C forbidden[] = {C('/'), C('"'), C(':'), C('*'), C('?'), C(0)};
    return !name.empty() && name.find_first_of(forbidden) == S::npos;
}

template <class S>
bool StartsWithT(const S& text, const S& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The narrow form takes equal texts whole and lets '\' stand for '/';
// the wide form walks every path and compares separators exactly.
template <class C>
bool SameRootChar(C a, C b)
{
    if (FoldUpper(a) == FoldUpper(b))
        return true;
    if constexpr (std::is_same_v<C, char>) {
        auto slash = [](C c) { return c == '\\' || c == '/'; };
        return slash(a) && slash(b);
    }
    return false;
}

template <class S>
S CommonRootT(const S& a, const S& b, const S& separators)
{
    if (a.empty() || b.empty())
        return S();
    // Narrow texts equal apart from letter case come back as a, unchanged.
    if constexpr (std::is_same_v<S, std::string>) {
        if (CompareNoCase(a, b) == 0)
            return a;
    }
    S result;
    size_t pos = 0;
    // Compares one component at a time; both components must end at the same position, so "C:\ab"
    // and "C:\a" share only "C:\".
    while (pos < a.size() && pos < b.size()) {
        size_t endA = FindFirstSeparatorT(a, pos, separators);
        size_t endB = FindFirstSeparatorT(b, pos, separators);
        if (endA == S::npos)
            endA = a.size();
        if (endB == S::npos)
            endB = b.size();
        if (endA != endB)
            break;
        bool same = true;
        for (size_t i = pos; i < endA && same; ++i)
            same = SameRootChar(a[i], b[i]);
        if (!same)
            break;
        result.append(a, pos, endA - pos);
        result += separators[0];
        pos = endA + 1;
    }
    // Each matched component adds a separator; above three characters the last one goes, so
    // "C:\a\b" with "C:\a\c" gives "C:\a" while "C:\x" with "C:\y" keeps "C:\".
    if (result.size() > 3)
        result.pop_back();
    return result;
}

template <class S>
S MakeRelativePathT(const S& from, bool fromIsDirectory, const S& to, bool toIsDirectory, const S& separators)
{
    if (from.empty() || to.empty())
        return to;
    const S fixed = FixedSeparators<S>();
    // Both sides become folders ending in a backslash; the file name of to is added back later
    // from to itself.
    S f = fromIsDirectory ? from : DirectoryPartT(from, fixed);
    S t = toIsDirectory ? to : DirectoryPartT(to, fixed);
    f = AddTrailingSeparatorT(f, fixed);
    t = AddTrailingSeparatorT(t, fixed);
    // Only the first characters of the two texts are compared, letter case folded.
    if (FoldUpper(from[0]) != FoldUpper(to[0]))
        return to; // another drive
    // For file "C:\a\b\f.txt" to file "C:\a\c\g.txt", f is "C:\a\b\", t is "C:\a\c\" and the root
    // is "C:\a".
    const S root = CommonRootT(f, t, separators);

    S result;
    const S up{CharOf<S>('.'), CharOf<S>('.')};
    // Adds one ".." for each component of f below the root: in the example "b" yields "..\", and
    // the rest of to after the root, "\c\g.txt", is then joined to give "..\c\g.txt".
    for (size_t i = root.size(); i < f.size(); ++i) {
        if (IsSeparatorT(f[i], separators))
            continue;
        size_t next = FindFirstSeparatorT(f, i + 1, separators);
        result += up;
        if (next == S::npos)
            break;
        result += separators[0];
        i = next;
    }
    if (root.size() < to.size())
        result = JoinPathT(result, to.substr(root.size()), fixed);
    // A result that still starts with a separator loses it, so it stays relative.
    if (!result.empty() && IsSeparatorT(result[0], separators))
        result.erase(0, 1);
    return RemoveTrailingSeparatorT(result, separators);
}

template <class S>
S NormalizePathT(const S& path, bool isDirectory, const S& separators)
{
    using C = CharOf<S>;
    if (path.empty())
        return path;
    S result;
    size_t start = path.size() - 1; // walk starts here
    size_t right = path.size();     // end of the component that the next separator closes
    // In file mode the name after the last separator is kept untouched and seeds the result; a
    // path with no separator comes back as passed.
    if (!isDirectory) {
        size_t last = path.find_last_of(separators);
        if (last == S::npos)
            return path;
        result = path.substr(last + 1);
        start = last;
        right = last + 1; // that separator closes an empty component
    }
    const S dot{C('.')};
    const S dotDot{C('.'), C('.')};
    int pending = 0;
    size_t firstSeparator = S::npos;
    // Walks backwards separator by separator, so each ".." is counted before the component it
    // cancels is reached.
    for (size_t i = start + 1; i-- > 0;) {
        if (!IsSeparatorT(path[i], separators))
            continue;
        // The component between this separator and right; empty ones from doubled separators and
        // "." are dropped.
        S component = path.substr(i + 1, right - (i + 1));
        right = i;
        firstSeparator = i;
        if (component.empty() || component == dot)
            continue;
        if (component == dotDot) {
            ++pending;
            continue;
        }
        if (pending > 0) {
            --pending;
            continue;
        }
        result = result.empty() ? component : component + separators[0] + result;
    }
    // Directory mode with no separator: the whole text is one component and is returned unchanged.
    if (firstSeparator == S::npos)
        return path;
    if (pending > 0)
        return result; // the head goes with one pending "..", the rest are lost
    // The text before the first separator, such as "C:", is kept as written: "C:\a\..\b" becomes
    // "C:\b", and "a\.\b.txt" in file mode becomes "a\b.txt".
    return path.substr(0, firstSeparator) + separators[0] + result;
}

bool IsReservedDeviceName(const std::string& component)
{
    // Windows maps these to devices even with an extension or blanks before it.
    std::string base = component.substr(0, component.find('.'));
    // Blanks before the dot go too, so "com1 .log" reduces to "COM1".
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::string upper;
    for (char c : base)
        upper += FoldUpper(c);
    static const char* const names[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : names) {
        if (upper == name)
            return true;
    }
    // Exactly four characters: COM or LPT followed by one digit, so "COM0" and "COM10" are not
    // device names.
    if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0)) {
        unsigned char digit = static_cast<unsigned char>(upper[3]);
        // The superscript digits of code page 1252 count as well.
        return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

bool IsSafeComponent(const std::string& component)
{
    if (component.empty() || component == "." || component == "..")
        return false;
    // Windows drops trailing dots and blanks, so ".. " would climb after all.
    if (component.back() == '.' || component.back() == ' ')
        return false;
    for (char ch : component) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Control characters, including tab and NUL, and DEL are refused.
        if (c < 0x20 || c == 0x7F)
            return false;
        // Never part of a Windows name; '*' and '?' would also widen a deletion.
        if (ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|')
            return false;
    }
    return !IsReservedDeviceName(component);
}

} // namespace

bool IsSafeRelativePath(const std::string& name)
{
    // Components are taken between each '\' or '/', so an empty one refuses a leading separator
    // ("\x"), a doubled one ("a//b") and a trailing one ("a\"); a drive such as "C:" fails on its
    // colon.
    if (name.empty())
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = name.find_first_of("\\/", start);
        if (!IsSafeComponent(name.substr(start, end == std::string::npos ? std::string::npos : end - start)))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The overloads below only pick the width; the rules live in the templates above.

std::string GetDirectoryPart(const std::string& p, const std::string& s)
{
    return DirectoryPartT(p, s);
}
std::wstring GetDirectoryPart(const std::wstring& p, const std::wstring& s)
{
    return DirectoryPartT(p, s);
}
std::string GetFilePart(const std::string& p, const std::string& s)
{
    return FilePartT(p, s);
}
std::wstring GetFilePart(const std::wstring& p, const std::wstring& s)
{
    return FilePartT(p, s);
}
std::string GetNamePart(const std::string& p, const std::string& s)
{
    // Gives the same result as GetFilePart.
    return FilePartT(p, s);
}
std::wstring GetNamePart(const std::wstring& p, const std::wstring& s)
{
    return FilePartT(p, s);
}

std::string JoinPath(const std::string& b, const std::string& n, const std::string& s)
{
    return JoinPathT(b, n, s);
}
std::wstring JoinPath(const std::wstring& b, const std::wstring& n, const std::wstring& s)
{
    return JoinPathT(b, n, s);
}

std::string ReplaceFilePart(const std::string& p, const std::string& n, const std::string& s)
{
    // Keeps everything before the last separator and joins the new name: "C:\d\old.txt" with
    // "new.txt" gives "C:\d\new.txt".
    return JoinPathT(DirectoryPartT(p, s), n, s);
}
std::wstring ReplaceFilePart(const std::wstring& p, const std::wstring& n, const std::wstring& s)
{
    return JoinPathT(DirectoryPartT(p, s), n, s);
}

std::string AddTrailingSeparator(const std::string& p, const std::string& s)
{
    return AddTrailingSeparatorT(p, s);
}
std::wstring AddTrailingSeparator(const std::wstring& p, const std::wstring& s)
{
    return AddTrailingSeparatorT(p, s);
}
std::string RemoveTrailingSeparator(const std::string& p, const std::string& s)
{
    return RemoveTrailingSeparatorT(p, s);
}
std::wstring RemoveTrailingSeparator(const std::wstring& p, const std::wstring& s)
{
    return RemoveTrailingSeparatorT(p, s);
}

std::string GetParentDirectory(const std::string& p, const std::string& s)
{
    return SplitLastT(p, s, true);
}
std::wstring GetParentDirectory(const std::wstring& p, const std::wstring& s)
{
    return SplitLastT(p, s, true);
}
std::string GetLastComponent(const std::string& p, const std::string& s)
{
    return SplitLastT(p, s, false);
}
std::wstring GetLastComponent(const std::wstring& p, const std::wstring& s)
{
    return SplitLastT(p, s, false);
}
std::string GetTitlePart(const std::string& p, const std::string& s)
{
    // The extension is stripped before the file part is taken, so "C:\d\f.tar.gz" gives "f.tar".
    return FilePartT(StripExtensionT(p), s);
}
std::wstring GetTitlePart(const std::wstring& p, const std::wstring& s)
{
    return FilePartT(StripExtensionT(p), s);
}

bool IsSeparator(char c, const std::string& s)
{
    return IsSeparatorT(c, s);
}
bool IsSeparator(wchar_t c, const std::wstring& s)
{
    return IsSeparatorT(c, s);
}
size_t FindFirstSeparator(const std::string& p, size_t start, const std::string& s)
{
    return FindFirstSeparatorT(p, start, s);
}
size_t FindFirstSeparator(const std::wstring& p, size_t start, const std::wstring& s)
{
    return FindFirstSeparatorT(p, start, s);
}
bool IsRelativePath(const std::string& p, const std::string& s)
{
    return IsRelativePathT(p, s);
}
bool IsRelativePath(const std::wstring& p, const std::wstring& s)
{
    return IsRelativePathT(p, s);
}
bool IsValidFileName(const std::string& n)
{
    return IsValidFileNameT(n);
}
bool IsValidFileName(const std::wstring& n)
{
    return IsValidFileNameT(n);
}
bool StartsWith(const std::string& t, const std::string& p)
{
    return StartsWithT(t, p);
}
bool StartsWith(const std::wstring& t, const std::wstring& p)
{
    return StartsWithT(t, p);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Bytes above 0x7F become negative, so a byte 0xE9 (-23) sorts before 'A'.
        auto ca = static_cast<signed char>(FoldUpper(a[i]));
        auto cb = static_cast<signed char>(FoldUpper(b[i]));
        if (ca < cb)
            return -1;
        if (ca > cb)
            return 1;
    }
    if (a.size() == b.size())
        return 0;
    // With an equal prefix the shorter text comes first.
    return a.size() < b.size() ? -1 : 1;
}

std::string StripExtension(const std::string& p)
{
    return StripExtensionT(p);
}
std::wstring StripExtension(const std::wstring& p)
{
    return StripExtensionT(p);
}
std::string GetExtension(const std::string& p)
{
    return GetExtensionT(p);
}
std::wstring GetExtension(const std::wstring& p)
{
    return GetExtensionT(p);
}
std::string ReplaceExtension(const std::string& p, const std::string& e)
{
    // The extension is passed without its dot; a path without one gains it, so "a" with "doc"
    // gives "a.doc".
    return StripExtensionT(p) + '.' + e;
}
std::wstring ReplaceExtension(const std::wstring& p, const std::wstring& e)
{
    return StripExtensionT(p) + L'.' + e;
}

std::string GetCommonRoot(const std::string& a, const std::string& b, const std::string& s)
{
    return CommonRootT(a, b, s);
}
std::wstring GetCommonRoot(const std::wstring& a, const std::wstring& b, const std::wstring& s)
{
    return CommonRootT(a, b, s);
}
std::string MakeRelativePath(const std::string& from, bool fromIsDir, const std::string& to, bool toIsDir,
                             const std::string& s)
{
    return MakeRelativePathT(from, fromIsDir, to, toIsDir, s);
}
std::wstring MakeRelativePath(const std::wstring& from, bool fromIsDir, const std::wstring& to, bool toIsDir,
                              const std::wstring& s)
{
    return MakeRelativePathT(from, fromIsDir, to, toIsDir, s);
}
std::string NormalizePath(const std::string& p, bool isDir, const std::string& s)
{
    return NormalizePathT(p, isDir, s);
}
std::wstring NormalizePath(const std::wstring& p, bool isDir, const std::wstring& s)
{
    return NormalizePathT(p, isDir, s);
}
