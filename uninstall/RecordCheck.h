#pragma once
// The one check every deinst.log line passes before the uninstaller acts on it. The record
// is outside input for an elevated program: a line must not reach beyond what an install
// of this product can have created.

#include <string>

struct RecordCheck
{
    bool accepted = false;
    std::string target;       // full path, key name or entry text to act on
    const char* reason = "";  // why a line was refused
};

// A full path "X:\..." whose components are all plain names (no "..", no control or
// wildcard characters, no device names); "X:\" alone is the drive root and counts.
bool IsSafeAbsolutePath(const std::string& path);
bool IsDriveRoot(const std::string& path);

// code and value as SplitRecordLine gives them; destination and windowsDir end with "\".
RecordCheck CheckRecordValue(const std::string& code, const std::string& value, const std::string& destination,
                             const std::string& windowsDir);
