/*
 * Makes, splits and vets the lines of the removal record, and turns each accepted value into the
 * target to act on. A line is split by SplitRecordLine, then CheckRecordValue picks a rule by its
 * code and either joins the value to the destination or Windows folder or keeps it as written.
 * CheckLineToWrite puts the writer's format and read-back checks in front of that.
 * FolderStaysInside is a separate test that reads the disk just before a folder is emptied: it
 * walks each component and compares the final paths Windows reports.
 */
#include "core/RemovalRecord.h"

#include "core/Handles.h"
#include "core/PathUtil.h"
#include "core/StringUtil.h"

#include <windows.h>

#include <cctype>
#include <vector>

namespace {

bool HasControlCharacter(const std::string& text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes are compared unsigned, so ANSI characters from 0x80 up pass and only C0 controls
        // and DEL count.
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool IsInside(const std::string& folder, const std::string& base)
{
    // A case-insensitive prefix test on the text alone; base must end with a separator, or
    // "C:\App2\" would count as inside "C:\App".
    return folder.size() >= base.size() && CompareNoCase(folder.substr(0, base.size()), base) == 0;
}

RecordCheck Accept(std::string target)
{
    RecordCheck check;
    check.accepted = true;
    check.target = std::move(target);
    return check;
}

RecordCheck Refuse(const char* reason)
{
    RecordCheck check;
    check.reason = reason;
    return check;
}

// Where a handle really leads, "\\?\" and all, or empty.
std::wstring FinalPath(const std::string& path)
{
    // Read-attribute access with backup semantics lets folders be opened as well as files, and
    // full sharing keeps the open from failing on files others hold.
    KZ::FileHandle handle(CreateFileW(AnsiToWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.IsValid())
        return std::wstring();
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD n = GetFinalPathNameByHandleW(handle.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    // On success the call returns the length without the terminator, but when the buffer is short
    // it returns the needed size with it, so n >= size means grow to n + 1 and ask again; a second
    // short answer or 0 gives empty.
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetFinalPathNameByHandleW(handle.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    if (n == 0 || n >= buffer.size())
        return std::wstring();
    std::wstring final(buffer.data(), n);
    // The trailing backslash makes a prefix comparison match whole components only.
    if (!final.empty() && final.back() != L'\\')
        final += L'\\';
    return final;
}

} // namespace

RecordLine SplitRecordLine(const std::string& line)
{
    RecordLine split;
    // The value needs at least three characters: "RK abc" yields "abc", while "RK ab" yields an
    // empty value.
    split.code = line.substr(0, 2);
    if (line.size() > 5)
        split.value = line.substr(3);
    return split;
}

std::string MakeRecordLine(const std::string& code, const std::string& argument)
{
    if (argument.empty() && code == RecordCode::ScreenSaver)
        return code;
    return code + " " + argument;
}

bool HasDriveLetter(const std::string& path)
{
    // The test below 0x80 keeps the letter to ASCII whatever locale isalpha runs under.
    return path.size() >= 2 && path[1] == ':' && static_cast<unsigned char>(path[0]) < 0x80 &&
           isalpha(static_cast<unsigned char>(path[0]));
}

bool IsSafeAbsolutePath(const std::string& path)
{
    // Only "X:\" counts, not "X:" or "X:/"; one trailing backslash is dropped so "C:\Game\" checks
    // "Game", and an empty rest is the drive root.
    if (!HasDriveLetter(path) || path.size() < 3 || path[2] != '\\')
        return false;
    std::string rest = path.substr(3);
    if (!rest.empty() && rest.back() == '\\')
        rest.pop_back();
    return rest.empty() || IsSafeRelativePath(rest);
}

bool IsDriveRoot(const std::string& path)
{
    return HasDriveLetter(path) && (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

std::string CanonicalPath(const std::string& path)
{
    // Drive-relative forms such as "C:foo" are refused, since they resolve against that drive's
    // current folder.
    if (!HasDriveLetter(path) || path.size() < 3 || (path[2] != '\\' && path[2] != '/'))
        return std::string();
    std::vector<char> buffer(MAX_PATH);
    DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    }
    if (n == 0 || n >= buffer.size())
        return std::string();
    return std::string(buffer.data(), n);
}

RecordCheck CheckRecordValue(const std::string& code, const std::string& value, const std::string& destination,
                             const std::string& windowsDir)
{
    if (HasControlCharacter(value))
        return Refuse("control character");

    if (code == RecordCode::NewFile) {
        // Links and redirected files live outside the folder, so full paths stay allowed.
        if (HasDriveLetter(value))
            return IsSafeAbsolutePath(value) && !IsDriveRoot(value) ? Accept(value) : Refuse("unsafe path");
        // Example: destination "C:\Game\" and "data\a.pak" give "C:\Game\data\a.pak", while a full
        // path is kept as written.
        return IsSafeRelativePath(value) ? Accept(destination + value) : Refuse("unsafe name");
    }
    if (code == RecordCode::ExtraFile)
        return IsSafeRelativePath(value) ? Accept(destination + value) : Refuse("not inside the product folder");
    if (code == RecordCode::WindowsFile) {
        // Neither separator may appear, so the name cannot reach into another folder.
        const bool bare = value.find_first_of("\\/") == std::string::npos;
        return bare && IsSafeRelativePath(value) ? Accept(windowsDir + value) : Refuse("not a bare file name");
    }
    if (code == RecordCode::EmptyFolder) {
        // Both sides get a separator so they match on whole components; a destination that is a
        // drive root is refused because every folder on the drive would lie inside it.
        const std::string folder = AddTrailingSeparator(value, "\\/");
        if (!IsSafeAbsolutePath(folder) || IsDriveRoot(folder) || IsDriveRoot(destination))
            return Refuse("unsafe folder");
        if (!IsInside(folder, AddTrailingSeparator(destination, "\\/")))
            return Refuse("not inside the product folder");
        return Accept(folder);
    }
    if (code == RecordCode::RemoveFolder || code == RecordCode::SharedFolder)
        return IsSafeAbsolutePath(value) && !IsDriveRoot(value) ? Accept(value) : Refuse("unsafe folder");
    if (code == RecordCode::UninstallKey) {
        // One key below Uninstall: a '\' would name a nested key or climb out of it.
        if (value.empty() || value.find('\\') != std::string::npos)
            return Refuse("unsafe key name");
        return Accept(value);
    }
    // PN, CN, IS, GE, IN and unknown codes are accepted with the value itself as target.
    return Accept(value);
}

RecordCheck CheckLineToWrite(const std::string& line, const std::string& destination, const std::string& windowsDir)
{
    const RecordLine split = SplitRecordLine(line);
    if (split.code == RecordCode::ProductName || split.code == RecordCode::CompanyName)
        return HasControlCharacter(line) ? Refuse("control character") : Accept(line);
    // Lines of four or five characters split to an empty value although they carry one, as "RK ab"
    // does, so they would not read back as written.
    if (line.size() > 2 && line.substr(3) != split.value)
        return Refuse("value too short to read back");
    if (line.size() > 2 && line[2] != ' ')
        return Refuse("no blank after the code");
    if (line.size() <= 2 && line != RecordCode::ScreenSaver)
        return Refuse("no value");
    return CheckRecordValue(split.code, split.value, destination, windowsDir);
}

bool FolderStaysInside(const std::string& destination, const std::string& folder, const char*& reason)
{
    // Cleared first, so a caller sees an empty reason on success.
    reason = "";
    if (!IsInside(folder, destination)) {
        reason = "not inside the product folder";
        return false;
    }
    // Every component below the destination: a link in the middle leads out just as well
    // as one at the end.
    for (size_t at = destination.size(); at < folder.size(); ++at) {
        // Scanning starts just past the destination's backslash, so each prefix that ends before a
        // later backslash is one component below it: for "C:\Game\" and "C:\Game\a\b\" the checks
        // are "C:\Game\a" and then "C:\Game\a\b".
        if (folder[at] != '\\')
            continue;
        const DWORD attributes = GetFileAttributesA(folder.substr(0, at).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            reason = "no such folder";
            return false;
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            reason = "reparse point";
            return false;
        }
    }
    const std::wstring base = FinalPath(destination);
    const std::wstring final = FinalPath(folder);
    // Compares what Windows resolves for both sides, ignoring case, over the destination's length;
    // a side that cannot be opened refuses.
    if (base.empty() || final.size() < base.size() ||
        CompareStringOrdinal(final.c_str(), static_cast<int>(base.size()), base.c_str(), static_cast<int>(base.size()),
                             TRUE) != CSTR_EQUAL) {
        reason = "final path outside the product folder";
        return false;
    }
    return true;
}

bool IsUninstallerStaging(const std::string& path, const std::string& destination)
{
    return CompareNoCase(path, destination + kUninstallerStaging) == 0;
}

std::string NewFileArgument(const std::string& destination, const std::string& name)
{
    // A name of one or two characters would read back empty from its line, so it is written as a
    // full path: destination "C:\Game\" and name "ab" give "C:\Game\ab".
    return name.size() < 3 ? destination + name : name;
}
