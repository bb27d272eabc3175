// Filing setup-info lines, the locked views of what they built, and placeholders.

#include "worker/Stagehand.h"

#include "core/StringUtil.h"

#include <cctype>
#include <cstdio>

// Lines split at '\n' lose one trailing '\r', so CR LF and LF text file alike; an empty line files
// as key "" with value "".
void Stagehand::StoreSetupInfoText(const std::string& text)
{
    std::list<std::string> lines;
    Split(text, '\n', lines);
    for (const std::string& line : lines)
        StoreSetupInfoLine(TrimRight(line, '\r'));
}

void Stagehand::StoreSetupInfoLine(const std::string& line)
{
    // The key runs up to the first blank and the value is everything after it, further blanks
    // included: "FileToCopy a b.txt" gives value "a b.txt".
    size_t blank = line.find(' ');
    std::string key = blank == std::string::npos ? line : line.substr(0, blank);
    std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);

    // Taken only after parsing and held for the filing itself, because the GUI thread files
    // front-end lines while the install thread reads the same state.
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    if (key == "FilesForAppFolder") {
        // Split at the first comma, so later commas stay in the folder; a value without a comma is
        // dropped, and a repeated name replaces the earlier folder.
        size_t comma = value.find(',');
        if (comma != std::string::npos)
            m_filesForAppFolder[value.substr(0, comma)] = value.substr(comma + 1);
    } else if (key == "FileToCopy") {
        // Kept in arrival order; duplicates are kept too.
        m_filesToCopy.push_back(value);
    } else if (key == "CreateProgramGroup") {
        SetupEntry entry(ProgramGroup);
        entry.m_strArg1 = value;
        m_entries.push_back(entry);
    } else if (key == "CreateProgramLink" || key == "AddUninstallEntry") {
        std::list<std::string> parts;
        Split(value, ',', parts);
        // Unless Split gives exactly three parts, the line is dropped without a log, so a comma
        // inside any field loses the whole line.
        if (parts.size() != 3)
            return;
        auto part = parts.begin();
        const std::string& first = *part++;
        const std::string& second = *part++;
        const std::string& third = *part;
        if (key == "CreateProgramLink") {
            // The argument slots differ from the line's order: the link name goes to Arg2 and the
            // target to Arg1.
            SetupEntry entry(ProgramLink);
            entry.m_strArg2 = first;  // link name
            entry.m_strArg1 = second; // target
            entry.m_strArg3 = third;  // arguments
            m_entries.push_back(entry);
        } else {
            SetupEntry entry(UninstallEntry);
            entry.m_strArg1 = first;  // key
            entry.m_strArg2 = second; // display name
            entry.m_strArg3 = third;  // command
            m_entries.push_back(entry);
        }
    } else {
        // Every other key, known or not, lands in the key/value store.
        m_setupInfo.Set(key, value);
    }
}

std::string Stagehand::GetSetupString(const std::string& key) const
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    return m_setupInfo.GetString(key);
}

int Stagehand::GetSetupInt(const std::string& key) const
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    return m_setupInfo.GetInt(key);
}

std::list<SetupEntry> Stagehand::GetEntries() const
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    // A copy, so the install thread can walk it without the lock while new lines arrive.
    return m_entries;
}

// Removes only the first entry that matches in type and all four arguments; any later duplicate
// stays.
bool Stagehand::RemoveEntry(const SetupEntry& entry)
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->m_nType == entry.m_nType && it->m_strArg1 == entry.m_strArg1 && it->m_strArg2 == entry.m_strArg2 &&
            it->m_strArg3 == entry.m_strArg3 && it->m_strArg4 == entry.m_strArg4) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

std::list<std::string> Stagehand::GetFilesToCopy() const
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    return m_filesToCopy;
}

// On a miss, `folder` is left untouched.
bool Stagehand::FindAppFolder(const std::string& name, std::string& folder) const
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    auto it = m_filesForAppFolder.find(name);
    if (it == m_filesForAppFolder.end())
        return false;
    folder = it->second;
    return true;
}

// Takes no lock itself and relies on ExpandPlaceholders holding m_setupLock. Names match exactly
// and are case-sensitive; an unknown name gives "".
std::string Stagehand::Placeholder(const std::string& name) const
{
    // Keeps only the first character, uppercased: "c:\Games" gives "C".
    auto firstUpper = [](const std::string& value) {
        return value.empty() ? std::string()
                             : std::string(1, static_cast<char>(toupper(static_cast<unsigned char>(value[0]))));
    };
    // The first ProgramGroup entry in filing order, or "" when none was filed.
    if (name == "PG") {
        for (const SetupEntry& entry : m_entries) {
            if (entry.m_nType == ProgramGroup)
                return entry.m_strArg1;
        }
        return std::string();
    }
    if (name == "AN")
        return m_setupInfo.GetString("ApplicationName");
    if (name == "CN")
        return m_setupInfo.GetString("CompanyName");
    if (name == "SP")
        return m_setupInfo.GetString("SetupRunPath");
    if (name == "SD")
        return firstUpper(m_setupInfo.GetString("SetupRunPath"));
    if (name == "DP")
        return m_setupInfo.GetString("DestinationPath");
    if (name == "DD")
        return firstUpper(m_setupInfo.GetString("DestinationPath"));
    if (name == "AP")
        return m_setupInfo.GetString("WindowsAppDataForInvokingUser");
    if (name == "WP")
        return m_strWindowsDir;
    if (name == "PR")
        return Int64ToString(m_nPR);
    if (name == "EN")
        return Int64ToString(m_nError);
    if (name == "ED")
        return "ErrorAllesKaputt";
    if (name == "DX") {
        char text[32];
        // Minor is padded to two digits: major 9 and minor 0 give "9.00", major 11 and minor 3
        // give "11.03".
        snprintf(text, sizeof(text), "%d.%02d", m_setupInfo.GetInt("RequiredDXVersionMajor"),
                 m_setupInfo.GetInt("RequiredDXVersionMinor"));
        return text;
    }
    return std::string();
}

// "<DP>\x" becomes the destination path followed by "\x". A '<' restarts the name, so "<a<DP>"
// drops "a". A lone '>' is copied. An unclosed '<' drops the rest of the text. Replacements are
// not scanned again.
std::string Stagehand::ExpandPlaceholders(const std::string& text) const
{
    std::lock_guard<std::recursive_mutex> guard(m_setupLock);
    std::string out;
    std::string name;
    bool inName = false;
    for (char c : text) {
        if (c == '<') {
            inName = true;
            name.clear();
        } else if (c == '>' && inName) {
            inName = false;
            out += Placeholder(name);
        } else if (inName) {
            name += c;
        } else {
            out += c;
        }
    }
    return out;
}
