#pragma once
// Where the test programs find the build's executables and a scratch folder of their own.

#include <string>

// Folder of the running test executable, with a trailing backslash (all programs share it).
std::string BinDir();

// Folder of the Stagehand.exe and uninstall.exe under test, with a trailing backslash: the
// one that KZ_DELIVERABLES names (the shipped, stripped programs), else BinDir().
std::string DeliverablesDir();

// A fresh, empty folder under the temporary folder, removed with its contents on destruction.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; } // trailing backslash
    std::string operator/(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

// Removes a folder tree; true when nothing is left.
bool RemoveTree(const std::string& path);

// Whole-file helpers for checking bytes independently of the code under test.
bool WriteBytes(const std::string& path, const std::string& bytes);
bool ReadBytes(const std::string& path, std::string& bytes);
bool PathExists(const std::string& path);
