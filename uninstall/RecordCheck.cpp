/*
 * Decides for each deinst.log record whether the uninstaller may act and on what. Values with
 * control characters are refused; the rest are checked by their two-letter code and turned into a
 * target path, key name or text. Relative names are joined to the destination or Windows folder,
 * and absolute paths must pass the safe-path test and not be a drive root. Folders must lie inside
 * the destination. Codes not listed are accepted unchanged.
 */
#include "uninstall/RecordCheck.h"

#include "core/PathUtil.h"

#include <windows.h>

#include <cctype>

namespace
{
bool HasControlCharacter(const std::string& text)
{
    for (char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes below 0x20 and DEL count; bytes from 0x80 up pass.
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool IsAbsoluteDrivePath(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0])) &&
           toupper(static_cast<unsigned char>(path[0])) >= 'A' && toupper(static_cast<unsigned char>(path[0])) <= 'Z';
}

bool IsInside(const std::string& folder, const std::string& base)
{
    // Case-insensitive prefix test; base needs its trailing separator, or C:\Games\Foo would match
    // C:\Games\Foobar.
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

} // namespace

bool IsSafeAbsolutePath(const std::string& path)
{
    if (!IsAbsoluteDrivePath(path) || path.size() < 3 || path[2] != '\\')
        return false;
    std::string rest = path.substr(3);
    if (!rest.empty() && rest.back() == '\\')
        rest.pop_back();
    return rest.empty() || IsSafeRelativePath(rest);
}

bool IsDriveRoot(const std::string& path)
{
    return IsAbsoluteDrivePath(path) && (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

RecordCheck CheckRecordValue(const std::string& code, const std::string& value, const std::string& destination,
                             const std::string& windowsDir)
{
    if (HasControlCharacter(value))
        return Refuse("control character");

    if (code == "NC")
    {
        // Links and redirected files live outside the folder, so full paths stay allowed.
        if (IsAbsoluteDrivePath(value))
            return IsSafeAbsolutePath(value) && !IsDriveRoot(value) ? Accept(value) : Refuse("unsafe path");
        return IsSafeRelativePath(value) ? Accept(destination + value) : Refuse("unsafe name");
    }
    if (code == "CL")
        return IsSafeRelativePath(value) ? Accept(destination + value) : Refuse("not inside the product folder");
    if (code == "WC")
    {
        const bool bare = value.find_first_of("\\/") == std::string::npos;
        return bare && IsSafeRelativePath(value) ? Accept(windowsDir + value) : Refuse("not a bare file name");
    }
    if (code == "KD")
    {
        const std::string folder = AddTrailingSeparator(value, "\\/");
        if (!IsSafeAbsolutePath(folder) || IsDriveRoot(folder) || IsDriveRoot(destination))
            return Refuse("unsafe folder");
        if (!IsInside(folder, AddTrailingSeparator(destination, "\\/")))
            return Refuse("not inside the product folder");
        return Accept(folder);
    }
    if (code == "CI" || code == "SD")
        return IsSafeAbsolutePath(value) && !IsDriveRoot(value) ? Accept(value) : Refuse("unsafe folder");
    if (code == "RK")
    {
        // Only a single key name without a backslash is allowed.
        if (value.empty() || value.find('\\') != std::string::npos)
            return Refuse("unsafe key name");
        return Accept(value);
    }
    return Accept(value);
}
