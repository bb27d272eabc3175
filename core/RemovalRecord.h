#pragma once
// The removal record deinst.log, for both its writer (the worker's steps and roll-back) and
// its reader (the uninstaller): the codes, how a line is made and split, the check of each
// code's value and the path predicates behind it. The record is outside input for an
// elevated program, so the reader checks every line; the writer puts down only lines that
// this check accepts, or none.

#include <string>

namespace RecordCode {
constexpr const char* ProductName = "PN";
constexpr const char* CompanyName = "CN";
constexpr const char* NewFile = "NC";     // relative to the destination, or a full path
constexpr const char* WindowsFile = "WC"; // a bare name in the Windows folder
constexpr const char* ScreenSaver = "IS"; // stands alone
constexpr const char* GameExplorer = "GE";
constexpr const char* IniEntry = "IN";
constexpr const char* UninstallKey = "RK";
constexpr const char* SharedFolder = "SD";
constexpr const char* ExtraFile = "CL";    // read only
constexpr const char* EmptyFolder = "KD";  // read only
constexpr const char* RemoveFolder = "CI"; // read only
} // namespace RecordCode

// The worker's copy of the uninstaller while step 8 writes it (an NC name): renamed to
// uninstall.exe at the end of the step, so after every install that got through the step its
// NC line names a file that is gone, and a removal passes over it without a word.
constexpr const char* kUninstallerStaging = "uninstall.tmp";
bool IsUninstallerStaging(const std::string& path, const std::string& destination);

// A line split as every reader splits it: the code is the first two characters, the value
// the line from its fourth character on, and only for lines longer than five characters.
struct RecordLine
{
    std::string code;
    std::string value;
};
RecordLine SplitRecordLine(const std::string& line);

// "<code> <argument>"; the code alone when the argument is empty and the code is "IS".
std::string MakeRecordLine(const std::string& code, const std::string& argument);

struct RecordCheck
{
    bool accepted = false;
    std::string target;      // full path, key name or entry text to act on
    const char* reason = ""; // why a line was refused
};

// The check of one value. destination and windowsDir end with a backslash.
RecordCheck CheckRecordValue(const std::string& code, const std::string& value, const std::string& destination,
                             const std::string& windowsDir);

// The writer's check of a whole line: the value must pass CheckRecordValue and read back as
// written (a value of one or two characters would read back as empty). PN and CN lines are
// read from their fourth character on and only need to be free of control characters.
RecordCheck CheckLineToWrite(const std::string& line, const std::string& destination, const std::string& windowsDir);

// "X:" with X a letter A-Z (either case) at the start of the text.
bool HasDriveLetter(const std::string& path);
// "X:\" followed by plain components only (no "..", no control or wildcard characters, no
// device names); "X:\" alone, the drive root, counts.
bool IsSafeAbsolutePath(const std::string& path);
bool IsDriveRoot(const std::string& path);

// The path as Windows resolves it (GetFullPathNameA: "." and ".." gone, '/' made '\');
// empty when the text is no full path with a drive letter or cannot be resolved. A
// trailing separator stays.
std::string CanonicalPath(const std::string& path);

// For a folder below the destination that is about to be emptied: true only when no
// component from the destination down to the folder is a junction or symbolic link, and
// the folder's final path (as Windows resolves it) lies below the destination's. Both
// texts end with a backslash.
bool FolderStaysInside(const std::string& destination, const std::string& folder, const char*& reason);

// The NC argument of a file below the destination: its relative name, or the full path when
// the name is too short to read back from its line.
std::string NewFileArgument(const std::string& destination, const std::string& name);
