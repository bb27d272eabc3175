#pragma once
// The setup-info key/value store and the setup entries that list keys turn into.

#include <map>
#include <string>

// Keys are compared bytewise, so they are case-sensitive; a missing text reads as "".
class SetupInfo
{
public:
    void Set(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key) const;
    // StringToInt of the value (decimal, "0x"/"#" for hexadecimal); 0 when missing.
    int GetInt(const std::string& key) const;

private:
    std::map<std::string, std::string> m_values;
};

enum SetupEntryType : int
{
    ProgramGroup = 1,
    ProgramLink = 2,
    UninstallEntry = 3,
    IniEntry = 4,
    RunExecutable = 10,
    RawLogLine = 11,
    UrlShortcut = 12,
};

// The arguments' meaning depends on the type; see the handling step.
class SetupEntry
{
public:
    explicit SetupEntry(int type) : m_nType(type) {}

    int m_nType;
    std::string m_strArg1;
    std::string m_strArg2;
    std::string m_strArg3;
    std::string m_strArg4;
};
