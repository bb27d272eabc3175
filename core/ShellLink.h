#pragma once
// Shell folders read from the "Shell Folders" registry values, program-group folders and
// .lnk shortcuts through the ShellLink object. Stateless; nothing is logged.

#include <string>

// The folder stored under `valueName` (current user) or "Common " + valueName (all users);
// empty when it cannot be read.
std::string GetShellFolder(const char* valueName, bool perUser);
// A value of HKLM\Software\Microsoft\Windows\CurrentVersion with a trailing backslash
// (an empty value stays empty).
std::string GetWindowsSetting(const char* valueName);
std::string GetProgramsFolder(bool perUser);

// Programs folder + "\" + group exists or was created (last level only). Leaves the
// process's current folder in an existing group.
[[nodiscard]] bool CreateProgramGroupFolder(const char* groupName, bool perUser);

// Writes folder\linkName.lnk (replacing an existing one); the working folder is the
// target's folder with its backslash. Icon path and arguments may be null.
[[nodiscard]] bool CreateShortcut(const char* folder, const char* linkName, const char* target, const char* iconPath,
                                  int iconIndex, const char* arguments);
[[nodiscard]] bool CreateProgramsShortcut(const char* linkName, const char* target, const char* arguments,
                                          const char* iconPath, int iconIndex, bool perUser);
[[nodiscard]] bool CreateDesktopShortcut(const char* linkName, const char* target, const char* iconPath, int iconIndex,
                                         bool perUser);
