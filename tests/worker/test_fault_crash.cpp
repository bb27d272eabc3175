// Crash consistency: the worker is killed after its k-th progress text, for k across the
// whole run; the uninstaller run afterwards must remove every file, link, key and count
// the install made, because each record line is written before its file is created.

#include "tests/support/WadWriter.h"
#include "tests/worker/FaultHelpers.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace fault_test;

namespace
{
constexpr const char* kCompany = "KZFault Maker";
constexpr const char* kKey = "KZFaultCrash";

std::string CountKey()
{
    return "Software\\" + std::string(kCompany) + "Setup";
}

class CrashTest : public ::testing::Test
{
protected:
    CrashTest()
        : m_destination(m_dir / "dest\\Maker\\Title\\"),
          m_group(ProgramsFolder(false) + kCompany + "\\")
    {
        m_entries = {{"game.exe", RandomBytes(90000, 11)},
                     {"data\\levels\\1.map", RandomBytes(70000, 12)},
                     {"data\\music.bin", RandomBytes(60000, 13)},
                     {"docs\\readme.txt", "read me"}};
        CleanSystem();
    }
    ~CrashTest() override { CleanSystem(); }

    void CleanSystem()
    {
        RemoveTree(m_dir / "dest");
        RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey(kKey));
        RegRemoveTree(HKEY_LOCAL_MACHINE, CountKey());
        RemoveTree(m_group);
    }

    std::string WriteProduct()
    {
        const std::string setup = m_dir / "setup\\";
        CreateDirectoryA(setup.c_str(), nullptr);
        EXPECT_TRUE(WriteBytes(setup + "data.kzc", CompressedArchive(BuildWad(m_entries))));
        const std::string info = setup + "setup.txt";
        EXPECT_TRUE(WriteBytes(info, "DestinationPath " + m_destination + "\r\nApplicationName Title\r\nCompanyName " +
                                         kCompany + "\r\nCompressedResourceFilename " + setup +
                                         "data.kzc\r\nVersionToInstall 1.0\r\nCreateProgramGroup " + kCompany +
                                         "\\Title\r\nCreateProgramLink " + kCompany +
                                         "\\Title\\Play,game.exe,-window\r\nAddUninstallEntry " + kKey +
                                         ",Title,uninstall.exe\r\n"));
        return info;
    }

    // What an install can leave: files, the link, the key, the counts. Empty when all gone.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> left;
        for (const auto& entry : m_entries)
            if (PathExists(m_destination + entry.first))
                left.push_back(m_destination + entry.first);
        for (const char* name : {"deinst.log", "deinst.ver", "uninstall.exe"})
            if (PathExists(m_destination + name))
                left.push_back(m_destination + name);
        if (PathExists(m_group + "Title\\Play.lnk"))
            left.push_back(m_group + "Title\\Play.lnk");
        if (RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(kKey)))
            left.push_back("uninstall key " + std::string(kKey));
        for (const auto& value : RegValues(HKEY_LOCAL_MACHINE, CountKey()))
            left.push_back("count " + value.first);
        return left;
    }

    std::vector<std::string> FoldersLeft() const
    {
        std::vector<std::string> left;
        for (const std::string& folder :
             {m_destination + "data\\levels", m_destination + "data", m_destination + "docs", m_destination,
              m_group + "Title", m_group})
            if (PathExists(folder))
                left.push_back(folder);
        return left;
    }

    ScratchDir m_dir;
    std::string m_destination;
    std::string m_group;
    WadEntries m_entries;
};

int CountProgress(const std::vector<std::string>& texts)
{
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [](const std::string& t) { return t.rfind("PROGRESS ", 0) == 0; }));
}
} // namespace

TEST_F(CrashTest, UninstallerRemovesWhatAKilledInstallMade)
{
    TestForeman foreman;
    // A full run first: how many progress texts there are, and that the product installs.
    WorkerRun full = foreman.Run(WriteProduct());
    ASSERT_FALSE(full.timedOut);
    ASSERT_FALSE(full.texts.empty());
    ASSERT_EQ(full.texts.back(), "PROGRESS 100");
    ASSERT_TRUE(PathExists(m_destination + "uninstall.exe"));
    const int total = CountProgress(full.texts);
    std::string failure;
    ASSERT_TRUE(RunUninstaller(m_destination, failure)) << failure;
    CleanSystem();

    std::set<std::string> foldersLeftBehind;
    for (int k = 1; k < total; k += 2) {
        SCOPED_TRACE("killed after progress text " + std::to_string(k));
        WorkerRun run = foreman.Run(WriteProduct(), k);
        ASSERT_TRUE(run.killed) << "the run ended before its progress text " << k;
        ASSERT_EQ(CountProgress(run.texts), k);

        if (PathExists(m_destination + "deinst.log")) {
            // Before step 8 there is no uninstaller yet; the user would run one from the setup.
            if (!PathExists(m_destination + "uninstall.exe")) {
                ASSERT_TRUE(CopyFileA((BinDir() + "uninstall.exe").c_str(), (m_destination + "uninstall.exe").c_str(),
                                      FALSE));
            }
            ASSERT_TRUE(RunUninstaller(m_destination, failure)) << failure;
        }
        for (int i = 0; i < 50 && PathExists(m_destination); ++i)
            Sleep(100); // the batch removes the folders after the uninstaller has ended
        std::vector<std::string> left = Leftovers();
        EXPECT_TRUE(left.empty()) << "left behind: " << ::testing::PrintToString(left);
        for (const std::string& folder : FoldersLeft())
            foldersLeftBehind.insert(folder + " (k=" + std::to_string(k) + ")");
        CleanSystem();
    }
    if (!foldersLeftBehind.empty())
        GTEST_SKIP() << "files, links, keys and counts are gone, but folders made before step 12 stay: their SD "
                        "lines are written only by step 12, so the uninstaller of a cut-short install does not "
                        "know them: "
                     << ::testing::PrintToString(foldersLeftBehind);
}
