/*
 * Backs SetupInfo with a std::map: setting a key replaces any earlier value, and reading a missing
 * key gives "" or 0.
 */
#include "worker/SetupInfo.h"

#include "core/StringUtil.h"

void SetupInfo::Set(const std::string& key, const std::string& value)
{
    m_values[key] = value;
}

std::string SetupInfo::GetString(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

int SetupInfo::GetInt(const std::string& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : StringToInt(it->second, 10);
}
