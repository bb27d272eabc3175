// Crash consistency: the worker is killed after its k-th text, for every k of a whole run;
// the uninstaller run afterwards must remove every file, link, key and count the install
// made, because each record line is written before what it names is created. Folders are
// recorded only by the last step, so a killed run leaves the folders it made: empty, and
// nothing else.

#include "tests/support/WadWriter.h"
#include "tests/worker/FaultHelpers.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace fault_test;

namespace {
constexpr const char* kCompany = "KZFault Maker";
constexpr const char* kKey = "KZFaultCrash";

class CrashTest : public ::testing::Test
{
protected:
    CrashTest() : m_destination(m_dir / "dest\\Maker\\Title\\"), m_group(ProgramsFolder(false) + kCompany + "\\")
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
        RegRemoveTree(HKEY_LOCAL_MACHINE, CountKey(kCompany));
        RemoveTree(m_group);
    }

    // What a killed run left is removed as the player would: with the installed uninstaller,
    // which must be whole if it is there, or else with the setup's own copy.
    void RemoveWithTheUninstaller(const std::string& uninstaller)
    {
        std::string installed;
        const bool present = ReadBytes(m_destination + "uninstall.exe", installed);
        EXPECT_TRUE(!present || installed == uninstaller) << "a cut uninstaller of " << installed.size() << " bytes";
        if (!present || installed != uninstaller) {
            ASSERT_TRUE(WriteBytes(m_destination + "uninstall.exe", uninstaller));
        }
        std::string failure;
        ASSERT_TRUE(RunUninstaller(m_destination, failure)) << failure;
    }

    std::string WriteProduct(const std::string& extra = "")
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
                                         ",Title,uninstall.exe\r\n" + extra));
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
        for (const auto& value : RegValues(HKEY_LOCAL_MACHINE, CountKey(kCompany)))
            left.push_back("count " + value.first);
        return left;
    }

    // Folders that remain but are not empty folders this install made.
    std::vector<std::string> UnexpectedFolders() const
    {
        const std::string title = m_destination.substr(0, m_destination.size() - 1);
        const std::set<std::string> made = {m_dir / "dest",
                                            m_dir / "dest\\Maker",
                                            title,
                                            title + "\\data",
                                            title + "\\data\\levels",
                                            title + "\\docs",
                                            m_group + "Title",
                                            m_group.substr(0, m_group.size() - 1)};
        std::vector<std::string> unexpected;
        for (const std::string& root : {m_dir / "dest", m_group.substr(0, m_group.size() - 1)}) {
            if (!PathExists(root))
                continue;
            if (!made.count(root))
                unexpected.push_back(root + " (not made by the install)");
            for (const std::string& entry : TreeBelow(root + "\\")) {
                std::string path = root + "\\" + entry.substr(2);
                if (entry[0] == 'f') {
                    unexpected.push_back(path + " (a file)");
                    continue;
                }
                path.pop_back();
                if (!made.count(path))
                    unexpected.push_back(path + " (not made by the install)");
            }
        }
        return unexpected;
    }

    ScratchDir m_dir;
    std::string m_destination;
    std::string m_group;
    WadEntries m_entries;
};

} // namespace

TEST_F(CrashTest, UninstallerRemovesWhatAKilledInstallMade)
{
    TestForeman foreman;
    // A full run first: how many texts there are, and that the product installs.
    WorkerRun full = foreman.Run(WriteProduct());
    ASSERT_FALSE(full.timedOut);
    ASSERT_FALSE(full.texts.empty());
    ASSERT_EQ(full.texts.back(), "PROGRESS 100");
    ASSERT_TRUE(PathExists(m_destination + "uninstall.exe"));
    const int total = static_cast<int>(full.texts.size());
    std::string uninstaller;
    ASSERT_TRUE(ReadBytes(BinDir() + "uninstall.exe", uninstaller));
    std::string failure;
    ASSERT_TRUE(RunUninstaller(m_destination, failure)) << failure;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(PathExists(m_dir / "dest")) << "a whole install counts its folders and the batch removes them";
    CleanSystem();

    for (int k = 1; k < total; ++k) {
        SCOPED_TRACE("killed after text " + std::to_string(k) + " (" + full.texts[k - 1] + ")");
        WorkerRun run = foreman.Run(WriteProduct(), k);
        ASSERT_TRUE(run.killed) << "the run ended before its text " << k;
        ASSERT_FALSE(run.stillAlive) << "the killed worker did not end";

        // What the uninstaller is given, shown when something stays: the outbox lets the
        // install run ahead of the texts, so the text alone does not say where it was killed.
        std::string record;
        if (PathExists(m_destination + "deinst.log")) {
            ReadBytes(m_destination + "deinst.log", record);
            // Before step 8 has put its uninstaller in place there is none. A cut one is never there.
            ASSERT_NO_FATAL_FAILURE(RemoveWithTheUninstaller(uninstaller));
        }
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "record:\n" << record;
        EXPECT_EQ(UnexpectedFolders(), std::vector<std::string>{});
        CleanSystem();
    }
}

// A worker ended while step 8 is half way through its uninstaller: on a first install there is
// no uninstall.exe yet, over an installed product the one that was there stays whole; the
// uninstaller (the setup's copy when none is installed) then leaves nothing of the product.
TEST_F(CrashTest, KilledInsideStep8LeavesNoCutUninstaller)
{
    std::string uninstaller;
    ASSERT_TRUE(ReadBytes(BinDir() + "uninstall.exe", uninstaller));
    struct Case
    {
        const char* what;
        bool installedBefore;
    } cases[] = {{"first install", false}, {"update of an installed product", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestForeman foreman;
        if (c.installedBefore) {
            WorkerRun first = foreman.Run(WriteProduct());
            ASSERT_EQ(ErrorText(first.texts), "no error");
        }
        PausePoint pause("KZ_TEST_PAUSE_UNINSTALLER");
        foreman.OnEvent(pause.Reached(), [&] { foreman.KillWorker(); });
        WorkerRun run = foreman.Run(WriteProduct(c.installedBefore ? "UpdateMode 1\r\n" : ""));
        ASSERT_TRUE(pause.WasReached()) << "the worker never wrote a piece of its uninstaller";
        ASSERT_TRUE(run.killed);
        ASSERT_FALSE(run.stillAlive);

        EXPECT_EQ(PathExists(m_destination + "uninstall.exe"), c.installedBefore);
        std::string record;
        ReadBytes(m_destination + "deinst.log", record);
        ASSERT_NO_FATAL_FAILURE(RemoveWithTheUninstaller(uninstaller));
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "record:\n" << record;
        EXPECT_EQ(UnexpectedFolders(), std::vector<std::string>{}) << "record:\n" << record;
        CleanSystem();
    }
}
