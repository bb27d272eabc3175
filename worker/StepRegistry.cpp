// Step 12: the uninstall registry keys, then the folder reference counts.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/Registry.h"
#include "core/RemovalRecord.h"
#include "core/StringFormat.h"
#include "core/StringUtil.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

// The texts' limits of the contract: "Uninstall\" + key in 508 bytes, the command in 800,
// "Software\" + company + "Setup" in 264.
constexpr size_t kMaxUninstallKey = 508 - 1 - 10;
constexpr size_t kMaxUninstallCommand = 800 - 1;
constexpr size_t kMaxCompanyName = 249;

// Where the executable part of an uninstall command ends: after the first ".exe", ".com",
// ".bat" or ".cmd" that a blank or the end follows, else at the first blank.
size_t ExecutableEnd(const std::string& command)
{
    std::string lower = command;
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (size_t at = 0; at + 4 <= lower.size(); ++at) {
        const std::string tail = lower.substr(at, 4);
        const bool program = tail == ".exe" || tail == ".com" || tail == ".bat" || tail == ".cmd";
        if (program && (at + 4 == lower.size() || lower[at + 4] == ' '))
            return at + 4;
    }
    const size_t blank = command.find(' ');
    return blank == std::string::npos ? command.size() : blank;
}

// The uninstall command with its executable quoted, so a blank in the folder cannot make
// Windows start a program of a shorter name. A command that brings its own quotes keeps
// them; the folder goes inside.
std::string QuotedCommand(const std::string& destination, const std::string& command)
{
    if (!command.empty() && command[0] == '"')
        return "\"" + destination + command.substr(1);
    const size_t end = ExecutableEnd(command);
    return "\"" + destination + command.substr(0, end) + "\"" + command.substr(end);
}

bool SetStringValue(HKEY key, const char* name, const std::string& text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
}

} // namespace

bool Stagehand::CreateRegistryEntries()
{
    SendToForeman("Log CreateRegistryEntries");
    std::string company = GetSetupString("CompanyName");
    if (company.size() > kMaxCompanyName) {
        LogMessage("Setup::CreateRegistryEntries CompanyName too long (%u characters)",
                   static_cast<unsigned>(company.size()));
        return Fail(SETUPERR_UNINSTALL_KEY);
    }
    for (const SetupEntry& entry : GetEntries()) {
        if (entry.m_nType != UninstallEntry)
            continue;
        SendToForeman("Log RegistryAddUnInstall called");
        if (!RegistryAddUnInstall(entry.m_strArg1, entry.m_strArg2, entry.m_strArg3)) {
            LogMessage("RegistryAddUnInstall failed");
            return Fail(SETUPERR_UNINSTALL_KEY);
        }
        RemoveEntry(entry);
    }
    for (const std::string& folder : m_referencedDirs) {
        if (!AddPathReference(folder))
            return false;
    }
    SendToForeman("PROGRESS 95");
    return true;
}

bool Stagehand::RegistryAddUnInstall(const std::string& key, const std::string& displayName, const std::string& command)
{
    SendLogToForeman("RegistryAddUnInstall " + key + "/" + displayName + "/" + command);
    const RecordCheck name = CheckRecordValue(RecordCode::UninstallKey, key, std::string(), std::string());
    if (!name.accepted) {
        LogMessage("RegistryAddUnInstall refused key name %s (%s)", key.c_str(), name.reason);
        return false;
    }
    const std::string uninstallCommand = QuotedCommand(GetSetupString("DestinationPath"), command);
    if (key.empty() || key.size() > kMaxUninstallKey || uninstallCommand.size() > kMaxUninstallCommand) {
        LogMessage("RegistryAddUnInstall key or command too long (%s)", key.c_str());
        return false;
    }

    // Recorded before the key exists, so a run killed in between leaves no key unlisted. The
    // key is ours either way: an existing one of that name is replaced below.
    if (!WriteDeinstLogLine("RK " + key))
        return false;

    HKEY rawParent = nullptr;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallParentKey, 0, KEY_READ | KEY_WRITE, &rawParent);
    if (result != ERROR_SUCCESS) {
        LogMessage("RegOpenKey for %s failed (%x)", kUninstallParentKey, static_cast<unsigned>(result));
        return false;
    }
    RegKey parent(rawParent);
    const std::string subkey = "Uninstall\\" + key;
    std::optional<RegKey> entry;
    auto create = [&](DWORD& disposition) {
        HKEY raw = nullptr;
        disposition = 0;
        entry.reset();
        if (RegCreateKeyExA(parent.Get(), subkey.c_str(), 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &raw, &disposition) != ERROR_SUCCESS)
            return false;
        entry.emplace(raw);
        return true;
    };
    DWORD disposition = 0;
    if (!create(disposition))
        return false;
    LogMessage("RegCreateKeyEx returned %x", static_cast<unsigned>(disposition));
    if (disposition == REG_OPENED_EXISTING_KEY) {
        // Replaced as a whole: values of an earlier install go with the old key.
        entry.reset();
        RegDeleteKeyA(parent.Get(), subkey.c_str());
        if (!create(disposition) || disposition != REG_CREATED_NEW_KEY) {
            LogMessage("RegCreateKeyEx 2nd returned %x", static_cast<unsigned>(disposition));
            return false;
        }
    }
    if (!SetStringValue(entry->Get(), "DisplayName", displayName) ||
        !SetStringValue(entry->Get(), "UninstallString", uninstallCommand)) {
        LogMessage("RegistryAddUnInstall could not write the values of %s", key.c_str());
        return false;
    }
    entry.reset();
    parent.Close();
    return true;
}

bool Stagehand::AddPathReference(const std::string& folder)
{
    const std::string valueName = "PathReference" + folder;
    const std::string key = "Software\\" + GetSetupString("CompanyName") + "Setup";
    char text[kRegTextBufferSize];
    std::string count;
    if (RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), valueName.c_str(), text))
        count = (Format("%1%") % (std::atol(text) + 1)).Str();
    else if (m_createdDirs.count(folder))
        count = "1";
    else
        return true;
    // Recorded before the count is raised, so a run killed in between leaves no count that
    // no uninstall would ever take back.
    if (!WriteDeinstLogLine("SD " + folder))
        return false;
    if (!RegWriteString(HKEY_LOCAL_MACHINE, key.c_str(), valueName.c_str(), count.c_str()))
        LogMessage("Setup::AddPathReference could not count %s", folder.c_str());
    return true;
}
