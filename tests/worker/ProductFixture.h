#pragma once
// Test products made on the fly: compressed archives in the worker's format and a sample
// product with everything an install touches, together with what it must produce.

#include "core/GameExplorer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WadWriter.h"
#include "tests/worker/SystemProbe.h"

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

inline std::string RawDeflate(const std::string& bytes, int level = Z_BEST_COMPRESSION)
{
    z_stream strm = {};
    deflateInit2(&strm, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&strm, static_cast<uLong>(bytes.size())), '\0');
    strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    strm.avail_in = static_cast<uInt>(bytes.size());
    strm.next_out = reinterpret_cast<Bytef*>(&out[0]);
    strm.avail_out = static_cast<uInt>(out.size());
    deflate(&strm, Z_FINISH);
    out.resize(strm.total_out);
    deflateEnd(&strm);
    return out;
}

// u32 size of the archive, then its raw deflate stream; zeros after the stream pad the
// compressed part (everything after the size) to `packedSize` bytes when that is larger.
inline std::string CompressedArchive(const std::string& wad, size_t packedSize = 0)
{
    std::string packed = RawDeflate(wad);
    if (packed.size() < packedSize)
        packed.resize(packedSize, '\0');
    return WadLE32(static_cast<uint32_t>(wad.size())) + packed;
}

// Bytes that do not compress, so archive sizes stay predictable.
inline std::string RandomBytes(size_t n, uint32_t seed)
{
    std::string bytes(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

inline std::string WindowsDir()
{
    char dir[MAX_PATH];
    UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
    std::string path(dir, n);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

// A product with subfolders, an empty file, a screensaver, a single file redirected by
// FilesForAppFolder and a plain one; the full one adds two program groups with links, an
// all-users install, a Game Explorer entry and a second uninstall entry. Laid out below
// one scratch folder:
//   setup\      SetupRunPath: the single files, the archive and the setup info
//   dest\Maker\Title\   DestinationPath (not there before the install)
//   appdata\    WindowsAppDataForInvokingUser, target of the redirect
class SampleProduct
{
public:
    static constexpr size_t kPackedSize = 210000;
    static constexpr const char* kScreenSaver = "KZTestAquarium.scr";

    static constexpr const char* kCompany = "KZTestMaker";
    static constexpr const char* kGameGuid = "{0B6E1A5D-2F7C-334B-9E41-2A6F0C8D9B17}";

    explicit SampleProduct(const std::string& root, bool full = false)
        : m_root(root), m_full(full), m_setup(root + "setup\\"), m_destination(root + "dest\\Maker\\Title\\"),
          m_appData(root + "appdata\\")
    {
        m_entries = {
            {"game.exe", RandomBytes(40000, 1)},
            {"data\\levels\\1.map", RandomBytes(20000, 2)},
            {"data\\empty.bin", ""},
            {kScreenSaver, RandomBytes(20000, 3)},
            {"data\\music.bin", RandomBytes(120000, 4)},
        };
        m_singleFiles = {{"manual.pdf", "%PDF manual"}, {"setup.ini", "[setup]\r\nx=1\r\n"}};
        m_lines = {
            "DestinationPath " + m_destination,
            "ApplicationName Title",
            "CompanyName " + std::string(kCompany),
            "SetupRunPath " + m_setup,
            "WindowsAppDataForInvokingUser " + m_appData,
            "CompressedResourceFilename " + ArchivePath(),
            "ImportScreenSaver 1",
            full ? "IgnoreProgramGroupCreation 0" : "IgnoreProgramGroupCreation 1",
            "VersionToInstall 1.0.3",
            "FilesForAppFolder manual.pdf,<AP>Maker\\",
            "FileToCopy manual.pdf",
            "FileToCopy setup.ini",
            "AddUninstallEntry KZTestTitle,Maker Title,uninstall.exe",
        };
        if (!full)
            return;
        ReadBytes(BinDir() + "testgame.exe", m_singleFiles["testgame.exe"]);
        if (m_full) {
            for (const char* line : {
                     "CreateProgramGroup KZTest Maker\\Title",
                     "CreateProgramGroup KZTest Maker\\<AN>\\Extras",
                     "CreateProgramLink KZTest Maker\\<AN>\\Play,game.exe,-window -fast",
                     "CreateProgramLink KZTest Maker\\<AN>\\Extras\\Settings,setup.ini,/edit",
                 })
                m_lines.push_back(line);
        }
        for (const char* line : {
                 "InstallForAllUsers 1",
                 "FileToCopy testgame.exe",
                 "CreateGameExplorerEntry 1",
                 "GameExplorerExecutable <DP>testgame.exe",
                 "GameExplorerExecutableParameters -play",
                 "AddUninstallEntry KZTestTitle2,Maker Title Tools,uninstall.exe /tools",
             })
            m_lines.push_back(line);
        m_lines.push_back("GameExplorerGUID " + std::string(kGameGuid));
    }

    // Writes the setup folder: single files, archive and the setup-info file.
    bool Write() const
    {
        CreateDirectoryA(m_setup.c_str(), nullptr);
        for (const auto& file : m_singleFiles) {
            if (!WriteBytes(m_setup + file.first, file.second))
                return false;
        }
        return WriteBytes(ArchivePath(), CompressedArchive(BuildWad(m_entries), kPackedSize)) &&
               WriteBytes(SetupInfoPath(), SetupInfoText());
    }

    std::string SetupInfoText() const
    {
        std::string text;
        for (const std::string& line : m_lines)
            text += line + "\r\n";
        return text;
    }

    // Every file the install writes, with its bytes.
    std::map<std::string, std::string> ExpectedFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : m_entries) {
            std::string target = entry.first == kScreenSaver ? WindowsDir() + entry.first : m_destination + entry.first;
            files[target] = entry.second;
        }
        files[m_appData + "Maker\\manual.pdf"] = m_singleFiles.at("manual.pdf");
        files[m_destination + "setup.ini"] = m_singleFiles.at("setup.ini");
        if (m_full)
            files[m_destination + "testgame.exe"] = m_singleFiles.at("testgame.exe");
        return files;
    }

    // The record as the unpacking steps write it.
    std::string ExpectedRecordStart() const
    {
        return "PN Title\r\nCN " + std::string(kCompany) +
               "\r\n"
               "NC game.exe\r\nNC data\\levels\\1.map\r\nNC data\\empty.bin\r\n"
               "WC " +
               std::string(kScreenSaver) +
               "\r\nNC data\\music.bin\r\n"
               "NC " +
               m_appData + "Maker\\manual.pdf\r\nNC setup.ini\r\n" + (m_full ? "NC testgame.exe\r\n" : "");
    }

    // The whole record of a successful install.
    std::string ExpectedRecord() const
    {
        const std::string programs = ProgramsFolder(true);
        std::string record = ExpectedRecordStart() + "NC uninstall.tmp\r\nIS\r\n";
        if (m_full) {
            record += "GE " + std::string(kGameGuid) + "\r\n";
        }
        if (m_full) {
            record += "NC " + programs + "KZTest Maker\\Title\\Play.lnk\r\n";
            record += "NC " + programs + "KZTest Maker\\Title\\Extras\\Settings.lnk\r\n";
        }
        record += "RK KZTestTitle\r\n";
        if (m_full)
            record += "RK KZTestTitle2\r\n";
        for (const std::string& folder : CreatedFolders(programs))
            record += "SD " + folder + "\r\n";
        return record;
    }

    // The folders the install creates, each of which gets a reference count.
    std::set<std::string> CreatedFolders(const std::string& programs) const
    {
        std::string title = m_destination.substr(0, m_destination.size() - 1);
        std::set<std::string> folders = {
            m_root + "appdata", m_root + "appdata\\Maker", m_root + "dest", m_root + "dest\\Maker", title,
            title + "\\data",   title + "\\data\\levels"};
        if (m_full) {
            folders.insert(programs + "KZTest Maker");
            folders.insert(programs + "KZTest Maker\\Title");
            folders.insert(programs + "KZTest Maker\\Title\\Extras");
        }
        return folders;
    }

    // Step 2 sends one value per 64 KiB of compressed input, step 3 one per entry.
    static std::vector<std::string> UnpackProgress()
    {
        return {"PROGRESS 6",  "PROGRESS 12", "PROGRESS 18", "PROGRESS 20", // 210000 packed bytes
                "PROGRESS 28", "PROGRESS 32", "PROGRESS 32", "PROGRESS 36", "PROGRESS 60"};
    }

    static std::string CountKey() { return ::CountKey(kCompany); }

    // Removes what installs of the product leave outside their scratch folder.
    static void CleanSystem()
    {
        DeleteFileA((WindowsDir() + kScreenSaver).c_str());
        for (const char* name : {"KZTestTitle", "KZTestTitle2"})
            RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey(name));
        RegRemoveTree(HKEY_LOCAL_MACHINE, CountKey());
        RemoveTree(ProgramsFolder(true) + "KZTest Maker");
        GUID guid = GUID_NULL;
        if (GameGuidFromText(kGameGuid, guid))
            (void)UnregisterGame(guid);
    }

    void RemoveScreenSaver() const { DeleteFileA((WindowsDir() + kScreenSaver).c_str()); }

    // Whether the product has its program groups and links.
    bool HasLinks() const { return m_full; }

    std::string Root() const { return m_root; }
    std::string SetupDir() const { return m_setup; }
    std::string Destination() const { return m_destination; }
    std::string AppData() const { return m_appData; }
    std::string ArchivePath() const { return m_setup + "data.kzc"; }
    std::string SetupInfoPath() const { return m_setup + "setup.txt"; }
    WadEntries& Entries() { return m_entries; }
    std::vector<std::string>& Lines() { return m_lines; }

private:
    std::string m_root;
    bool m_full;
    std::string m_setup;
    std::string m_destination;
    std::string m_appData;
    WadEntries m_entries;
    std::map<std::string, std::string> m_singleFiles;
    std::vector<std::string> m_lines;
};
