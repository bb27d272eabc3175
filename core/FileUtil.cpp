/*
 * Wraps Windows file, folder and find calls for narrow and wide paths: each template takes a
 * traits struct naming the A or W call, so both overloads of a public function share one body.
 * Listing puts a folder prefix, worked out before the search, in front of each found name. Folder
 * creation walks an absolute path level by level, entering or creating each one, and restores the
 * process's current folder on both exits. Whole-file reads and writes go through FileStream, whose
 * 32-bit lengths limit them.
 */
#include "core/FileUtil.h"

#include "core/FileStream.h"
#include "core/Handles.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringUtil.h"

#include <windows.h>

#include <cstring>

namespace Win {
namespace Util {

namespace {

// The A and W calls behind one body of code per function.
struct NarrowApi
{
    using Char = char;
    using String = std::string;
    using FindData = WIN32_FIND_DATAA;
    static DWORD Attributes(const char* p) { return GetFileAttributesA(p); }
    static BOOL Delete(const char* p) { return DeleteFileA(p); }
    static BOOL Move(const char* a, const char* b, DWORD f) { return MoveFileExA(a, b, f); }
    static BOOL Copy(const char* a, const char* b, BOOL f) { return CopyFileA(a, b, f); }
    static HANDLE FindFirst(const char* p, FindData* d) { return FindFirstFileA(p, d); }
    static BOOL FindNext(HANDLE h, FindData* d) { return FindNextFileA(h, d); }
    static DWORD CurrentDir(DWORD n, char* b) { return GetCurrentDirectoryA(n, b); }
    static BOOL SetCurrentDir(const char* p) { return SetCurrentDirectoryA(p); }
    static BOOL CreateDir(const char* p) { return CreateDirectoryA(p, nullptr); }
    static std::string ForLog(const std::string& s) { return s; }
};

struct WideApi
{
    using Char = wchar_t;
    using String = std::wstring;
    using FindData = WIN32_FIND_DATAW;
    static DWORD Attributes(const wchar_t* p) { return GetFileAttributesW(p); }
    static BOOL Delete(const wchar_t* p) { return DeleteFileW(p); }
    static BOOL Move(const wchar_t* a, const wchar_t* b, DWORD f) { return MoveFileExW(a, b, f); }
    static BOOL Copy(const wchar_t* a, const wchar_t* b, BOOL f) { return CopyFileW(a, b, f); }
    static HANDLE FindFirst(const wchar_t* p, FindData* d) { return FindFirstFileW(p, d); }
    static BOOL FindNext(HANDLE h, FindData* d) { return FindNextFileW(h, d); }
    static DWORD CurrentDir(DWORD n, wchar_t* b) { return GetCurrentDirectoryW(n, b); }
    static BOOL SetCurrentDir(const wchar_t* p) { return SetCurrentDirectoryW(p); }
    static BOOL CreateDir(const wchar_t* p) { return CreateDirectoryW(p, nullptr); }
    // LogMessage formats with %s, so wide paths are converted to ANSI for the log only.
    static std::string ForLog(const std::wstring& s) { return WideToAnsi(s); }
};

// Asks for the length first, so a folder deeper than MAX_PATH still comes back whole.
template <class Api>
typename Api::String CurrentFolder()
{
    using String = typename Api::String;
    // With a zero-sized buffer the call returns the length including the terminating zero: 8 for
    // C:\Work, after which the second call returns 7.
    DWORD needed = Api::CurrentDir(0, nullptr);
    if (needed == 0)
        return String();
    String folder(needed, typename Api::Char(0));
    DWORD got = Api::CurrentDir(needed, &folder[0]);
    // Zero, or a result not below needed because the folder changed between the calls, leaves the
    // string empty.
    folder.resize(got < needed ? got : 0);
    return folder;
}

template <class Api>
typename Api::String FolderPrefix(const typename Api::String& pattern)
{
    using Char = typename Api::Char;
    size_t last = pattern.rfind(Char('\\'));
    if (last != Api::String::npos)
        return pattern.substr(0, last + 1);
    typename Api::String folder = CurrentFolder<Api>();
    if (folder.empty() || folder.back() != Char('\\'))
        folder += Char('\\');
    return folder;
}

template <class Api>
bool IsDotEntry(const typename Api::Char* name)
{
    using Char = typename Api::Char;
    return (name[0] == Char('.') && name[1] == 0) || (name[0] == Char('.') && name[1] == Char('.') && name[2] == 0);
}

template <class Api>
void ListEntries(const typename Api::String& pattern, std::list<typename Api::String>& list, bool withFiles,
                 bool withFolders)
{
    const typename Api::String prefix = FolderPrefix<Api>(pattern);
    typename Api::FindData data;
    KZ::FindHandle find(Api::FindFirst(pattern.c_str(), &data));
    if (!find.IsValid())
        return;
    do {
        bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Folders need withFolders and are never . or ..; other entries need withFiles. Entries
        // are appended, and no match leaves the list untouched.
        if (folder ? (withFolders && !IsDotEntry<Api>(data.cFileName)) : withFiles)
            list.push_back(prefix + data.cFileName);
    } while (Api::FindNext(find.Get(), &data));
}

template <class Api>
bool CreateSubDirT(const typename Api::String& path, const typename Api::String& separators)
{
    using Char = typename Api::Char;
    using String = typename Api::String;
    // Saved first because SetCurrentDir below changes the current folder for the whole process.
    const String saved = CurrentFolder<Api>();
    auto isMark = [&](Char c) { return c == Char('"') || IsSeparator(c, separators); };
    String prefix;
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        prefix += path[i];
        bool last = i + 1 == n;
        if (i < 3 || !(last || isMark(path[i + 1])))
            continue;
        // A leading quote or separator goes for good, and so does a closing one.
        if (!prefix.empty() && isMark(prefix.front()))
            prefix.erase(0, 1);
        if (!prefix.empty() && isMark(prefix.back()))
            prefix.pop_back();
        // Entering succeeds for a level that already exists, so CreateDir runs only for missing
        // levels and never fails with already-exists.
        if (Api::SetCurrentDir(prefix.c_str()) || Api::CreateDir(prefix.c_str()))
            continue;
        DWORD error = GetLastError();
        LogMessage("Win::Util::CreateSubDir  Failed to create directory %s (%lx)", Api::ForLog(prefix).c_str(),
                   static_cast<unsigned long>(error));
        Api::SetCurrentDir(saved.c_str());
        return false;
    }
    Api::SetCurrentDir(saved.c_str());
    return true;
}

template <class Char>
bool GetCreationTimeT(const Char* path, DateTime& out)
{
    // Opened only for its handle, which is closed before the time is converted.
    KZ::IO::FileStream stream(path, StreamMode::ReadShared);
    if (!stream.IsGood())
        return false;
    FILETIME created;
    BOOL ok = GetFileTime(stream.GetHandle(), &created, nullptr, nullptr);
    stream.Close();
    SYSTEMTIME st;
    // FileTimeToSystemTime yields UTC fields; years before 1900 are refused because tm_year counts
    // from 1900.
    if (!ok || !FileTimeToSystemTime(&created, &st) || st.wYear < 1900)
        return false;
    struct tm fields;
    std::memset(&fields, 0, sizeof(fields));
    fields.tm_sec = st.wSecond;
    fields.tm_min = st.wMinute;
    fields.tm_hour = st.wHour;
    fields.tm_mday = st.wDay;
    // SYSTEMTIME months run 1 to 12 and tm_mon 0 to 11: March, 3, becomes 2.
    fields.tm_mon = st.wMonth - 1;
    fields.tm_year = st.wYear - 1900;
    // The fields are UTC: the UTC routine normalises them and the value says so.
    int64_t t = _mkgmtime64(&fields);
    // _mkgmtime64 returns -1 for fields it cannot convert, such as times before 1970.
    return t != -1 && out.FromTimeT(t);
}

bool WriteWholeFile(const char* path, const void* data, size_t size)
{
    KZ::IO::FileStream stream(path, StreamMode::Write);
    if (!stream.IsGood())
        return false;
    // On 64-bit builds a size of 0x100000005 narrows to 5, and the comparison catches it.
    unsigned n = static_cast<unsigned>(size);
    if (n != size)
        return false; // the stream takes 32-bit lengths
    // An empty input skips Write, yet the open has already created or emptied the file, and 0 == 0
    // reports success.
    unsigned written = n == 0 ? 0 : stream.Write(data, n);
    stream.Close();
    return written == n;
}

} // namespace

bool FileExists(const std::string& path)
{
    // The short-circuit reads GetLastError only after the attribute call failed, so it holds that
    // call's error.
    return NarrowApi::Attributes(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_FILE_NOT_FOUND;
}
bool FileExists(const std::wstring& path)
{
    return WideApi::Attributes(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() != ERROR_FILE_NOT_FOUND;
}

bool RemoveFile(const std::string& path)
{
    return NarrowApi::Delete(path.c_str()) != 0;
}
bool RemoveFile(const std::wstring& path)
{
    return WideApi::Delete(path.c_str()) != 0;
}

bool MoveFileTo(const std::string& from, const std::string& to)
{
    // MOVEFILE_WRITE_THROUGH keeps the call from returning until the move is on disk.
    return NarrowApi::Move(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}
bool MoveFileTo(const std::wstring& from, const std::wstring& to)
{
    return WideApi::Move(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

static DWORD ReplaceFlags(bool replace)
{
    // replace true adds MOVEFILE_REPLACE_EXISTING; with false an existing target stays in place
    // and the move fails.
    return MOVEFILE_COPY_ALLOWED | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
}
bool MoveFileReplace(const std::string& from, const std::string& to, bool replace)
{
    return NarrowApi::Move(from.c_str(), to.c_str(), ReplaceFlags(replace)) != 0;
}
bool MoveFileReplace(const std::wstring& from, const std::wstring& to, bool replace)
{
    return WideApi::Move(from.c_str(), to.c_str(), ReplaceFlags(replace)) != 0;
}

bool CopyFileTo(const std::string& from, const std::string& to, bool failIfExists)
{
    return NarrowApi::Copy(from.c_str(), to.c_str(), failIfExists) != 0;
}
bool CopyFileTo(const std::wstring& from, const std::wstring& to, bool failIfExists)
{
    return WideApi::Copy(from.c_str(), to.c_str(), failIfExists) != 0;
}

void ListFiles(const std::string& pattern, std::list<std::string>& list, bool withFolders, bool clearFirst)
{
    if (clearFirst)
        list.clear();
    ListEntries<NarrowApi>(pattern, list, true, withFolders);
}
void ListFiles(const std::wstring& pattern, std::list<std::wstring>& list, bool withFolders, bool clearFirst)
{
    if (clearFirst)
        list.clear();
    ListEntries<WideApi>(pattern, list, true, withFolders);
}

void ListSubDirs(const std::string& pattern, std::list<std::string>& list)
{
    list.clear();
    ListEntries<NarrowApi>(pattern, list, false, true);
}
void ListSubDirs(const std::wstring& pattern, std::list<std::wstring>& list)
{
    list.clear();
    ListEntries<WideApi>(pattern, list, false, true);
}

bool CreateSubDir(const std::string& path, const std::string& separators)
{
    return CreateSubDirT<NarrowApi>(path, separators);
}
bool CreateSubDir(const std::wstring& path, const std::wstring& separators)
{
    return CreateSubDirT<WideApi>(path, separators);
}

bool GetFileCreationTime(const std::string& path, DateTime& out)
{
    return GetCreationTimeT(path.c_str(), out);
}
bool GetFileCreationTime(const std::wstring& path, DateTime& out)
{
    return GetCreationTimeT(path.c_str(), out);
}

ByteBuffer ReadFileToBuffer(const char* path)
{
    KZ::IO::FileStream stream(path, StreamMode::ReadShared);
    if (!stream.IsGood())
        return ByteBuffer();
    // Sized from the low 32 bits only: a file of 4 GiB plus 10 bytes yields a 10-byte buffer.
    const unsigned n = static_cast<unsigned>(stream.GetSize());
    ByteBuffer data(n);
    if (n > 0)
        stream.Read(data.Data(), n); // bytes that did not come stay zero
    stream.Close();
    return data;
}

std::string ReadFileToString(const char* path)
{
    return ReadFileToBuffer(path).ToString();
}

bool WriteStringToFile(const char* path, const std::string& text)
{
    return WriteWholeFile(path, text.data(), text.size());
}

bool WriteBufferToFile(const char* path, const ByteBuffer& data)
{
    return WriteWholeFile(path, data.Data(), data.Size());
}

bool WildcardMatch(const char* pattern, const char* text)
{
    // The literal part up to the first star is matched first; a pattern that ends early compares
    // its zero with a text character and fails.
    size_t i = 0;
    while (text[i] != 0) {
        if (pattern[i] == '*')
            break;
        if (pattern[i] != text[i] && pattern[i] != '?')
            return false;
        ++i;
    }
    size_t j = i;
    // star is the pattern index after the latest star, resume the text index of the next retry.
    // When text remains this loop starts at a star, so both are set before any mismatch uses them.
    size_t star = 0;
    size_t resume = 0;
    while (text[i] != 0) {
        if (pattern[j] == '*') {
            // A final star takes all the remaining text.
            if (pattern[j + 1] == 0)
                return true;
            ++j;
            star = j;
            resume = i + 1;
        } else if (pattern[j] == text[i] || pattern[j] == '?') {
            ++i;
            ++j;
        } else {
            // On a mismatch, go back to just after the star and let it take one more character.
            // a*c against abc sets star 2 and resume 2; b against c fails, so i becomes 2, c
            // matches and both strings end.
            i = resume;
            j = star;
            ++resume;
        }
    }
    // What is left of the pattern may hold only stars: ab matches ab** but not ab*c.
    while (pattern[j] == '*')
        ++j;
    return pattern[j] == 0;
}

} // namespace Util
} // namespace Win
