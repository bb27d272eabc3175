#pragma once
// Undoing what an install wrote outside its folder: the uninstall entry, the screensaver
// setting and single INI entries. Shared by the worker's roll-back and the uninstaller;
// nothing is logged.

#include <string>

// Creates (or opens) HKLM\...\Uninstall\<keyName> and deletes it again; a key that still
// has subkeys stays. False when the parent cannot be opened, the entry cannot be created,
// or the name is empty (it would name the Uninstall key itself) or too long.
bool RegistryRemoveUnInstall(const std::string& keyName);

// Closes an open display settings dialog, switches the screensaver off and empties
// win.ini ScreenSaverActive and system.ini SCRNSAVE.EXE (the keys stay).
bool ResetScreenSaver();

// Longest file, section or key name of an INI entry text.
constexpr size_t kIniFieldMax = 499;

// Reads "[file][section][key]": the text of each of the first three bracket groups.
// False for fewer than three groups or a field longer than kIniFieldMax.
[[nodiscard]] bool ParseINIEntry(const std::string& entry, std::string& file, std::string& section, std::string& key);

// Deletes the key and, when that left its section without keys, the section too. The
// uninstaller flushes the profile cache of the file afterwards; the worker does not.
[[nodiscard]] bool RemoveINIEntry(const std::string& entry, bool flushProfileCache);
