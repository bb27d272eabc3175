// Roll-back of a whole install by the object that ran it, in-process.

#include "worker/StagehandProbe.h"

#include "core/GameExplorer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

namespace {

// Parses the sample product's game GUID and asks the game explorer whether that game is
// registered. A failed parse is reported as a non-fatal failure, and the lookup still runs.
bool HasGameEntry()
{
    GUID guid = {};
    EXPECT_TRUE(GameGuidFromText(SampleProduct::kGameGuid, guid));
    return GameUxHasGame(guid);
}

class CleanUpTest : public ::testing::Test
{
protected:
    // Stagehand.exe is loaded only as a data file, so its resources can be handed to the worker
    // without running its code. CleanSystem runs here and again in the destructor, so each test
    // starts and ends without the sample product in the system.
    CleanUpTest()
        : m_foreman("KZ Test Foreman"),
          m_stagehand(LoadLibraryExA((BinDir() + "Stagehand.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
    {
        EnsureResProtocolHandler();
        SampleProduct::CleanSystem();
    }
    // The current folder goes back to the binary folder before the members are destroyed.
    // ScratchDir is destroyed last, after this body, and can then remove its folder even if the
    // worker walked into it.
    ~CleanUpTest() override
    {
        SampleProduct::CleanSystem();
        if (m_stagehand)
            FreeLibrary(m_stagehand);
        SetCurrentDirectoryA(BinDir().c_str());
    }

    // The whole run as the process makes it, on this thread.
    void Install(StagehandProbe& worker, const std::string& setupInfo)
    {
        worker.SetResourceModule(m_stagehand);
        // This builds the command line the process would get: the foreman window handle in hex,
        // then the setup info path. A longer result is cut at the buffer size by snprintf.
        char line[MAX_PATH * 2];
        snprintf(line, sizeof(line), "%lX %s",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_foreman.Window())), setupInfo.c_str());
        // A failed ASSERT here only returns from Install, so the callers still check GetError
        // themselves.
        ASSERT_EQ(worker.RunApp(line), 0);
    }

    ScratchDir m_dir;
    LogCapture m_foreman;
    LogCapture m_log;
    HMODULE m_stagehand;
};

TEST_F(CleanUpTest, FullInstallLeavesNothingBehind)
{
    SampleProduct product(m_dir.Path(), true);
    ASSERT_TRUE(product.Write());
    StagehandProbe worker;
    Install(worker, product.SetupInfoPath());
    ASSERT_EQ(worker.GetError(), 0) << ::testing::PrintToString(m_log.Lines());
    // Each trace the install leaves is confirmed present first, so the absence checks after
    // CleanUp show removal and not a failed install.
    const std::string programs = ProgramsFolder(true);
    ASSERT_TRUE(PathExists(programs + "KZTest Maker\\Title\\Play.lnk"));
    ASSERT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle2")));
    ASSERT_TRUE(HasGameEntry()) << ::testing::PrintToString(m_log.Lines());
    ASSERT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, SampleProduct::CountKey()));

    // Clearing the log makes the check for the directory-removal message see only CleanUp's own
    // lines.
    m_log.Clear();
    EXPECT_TRUE(worker.CleanUp());
    for (const auto& file : product.ExpectedFiles())
        EXPECT_FALSE(PathExists(file.first)) << file.first;
    EXPECT_FALSE(PathExists(m_dir / "dest"));
    EXPECT_FALSE(PathExists(m_dir / "appdata"));
    EXPECT_FALSE(PathExists(programs + "KZTest Maker"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle")));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle2")));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, SampleProduct::CountKey()));
    EXPECT_FALSE(HasGameEntry());
    // IniValue yields "<missing>" for an absent key, so "" requires the entry to exist with an
    // empty value.
    EXPECT_EQ(IniValue("system.ini", "BOOT", "SCRNSAVE.EXE"), "");
    EXPECT_EQ(IniValue("win.ini", "windows", "ScreenSaverActive"), "");
    EXPECT_FALSE(m_log.Contains("CleanUp: Failed to remove all directories"));
    // The roll-back removes only what it made, so the scratch folder above the destination must
    // survive.
    EXPECT_TRUE(PathExists(m_dir.Path()));
}

TEST_F(CleanUpTest, UpdateRollBackKeepsTheFirstInstall)
{
    // Both products share one destination and one uninstall key name, so the update lands on top
    // of the first install.
    const std::string dest = m_dir / "dest\\";
    auto writeProduct = [&](const std::string& name, const WadEntries& entries, const std::string& extra) {
        std::string archive = m_dir / (name + ".kzc");
        EXPECT_TRUE(WriteBytes(archive, CompressedArchive(BuildWad(entries))));
        std::string info = m_dir / (name + ".txt");
        EXPECT_TRUE(WriteBytes(info, "DestinationPath " + dest + "\nCompanyName " + SampleProduct::kCompany +
                                         "\nApplicationName Title\nVersionToInstall 1\nIgnoreProgramGroupCreation "
                                         "1\nAddUninstallEntry KZTestTitle,Title,uninstall.exe\n"
                                         "CompressedResourceFilename " +
                                         archive + "\n" + extra));
        return info;
    };
    StagehandProbe first;
    Install(first, writeProduct("first", {{"game.exe", "v1"}, {"data\\a.bin", "a"}}, ""));
    ASSERT_EQ(first.GetError(), 0);
    // The first record and counts are kept to prove later that the update's roll-back restores
    // them exactly.
    const std::string firstRecord = FileBytes(dest + "deinst.log");
    const auto firstCounts = RegValues(HKEY_LOCAL_MACHINE, SampleProduct::CountKey());
    ASSERT_FALSE(firstCounts.empty());

    StagehandProbe update;
    Install(update, writeProduct("update", {{"game.exe", "v2"}, {"patch\\b.bin", "b"}}, "UpdateMode 1\n"));
    ASSERT_EQ(update.GetError(), 0);
    ASSERT_TRUE(PathExists(dest + "patch\\b.bin"));
    // The counts must differ after the update, or the equality check after its roll-back would
    // prove nothing.
    ASSERT_NE(RegValues(HKEY_LOCAL_MACHINE, SampleProduct::CountKey()), firstCounts);

    EXPECT_TRUE(update.CleanUp());
    EXPECT_FALSE(PathExists(dest + "patch"));
    EXPECT_EQ(FileBytes(dest + "deinst.log"), firstRecord);
    EXPECT_EQ(FileBytes(dest + "game.exe"), "v2"); // replaced, but still there for the first install
    EXPECT_EQ(FileBytes(dest + "data\\a.bin"), "a");
    EXPECT_TRUE(PathExists(dest + "deinst.ver"));
    EXPECT_TRUE(PathExists(dest + "uninstall.exe"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle")));
    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, SampleProduct::CountKey()), firstCounts);

    // The first install's own roll-back still finds its whole record.
    EXPECT_TRUE(first.CleanUp());
    // With both roll-backs done, the destination folder and the count key are gone.
    EXPECT_FALSE(PathExists(m_dir / "dest"));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, SampleProduct::CountKey()));
}

TEST_F(CleanUpTest, EarlyFailuresAndForeignFiles)
{
    // Step 1 never opened a record: only the archive goes.
    std::string archive = m_dir / "data.kzc";
    ASSERT_TRUE(WriteBytes(archive, CompressedArchive(BuildWad({{"a.txt", "a"}}))));
    // The relative DestinationPath is what makes step 1 fail, before any record exists.
    ASSERT_TRUE(WriteBytes(m_dir / "early.txt", "DestinationPath relative\\\nCompressedResourceFilename " + archive));
    StagehandProbe early;
    Install(early, m_dir / "early.txt");
    EXPECT_EQ(early.GetError(), SETUPERR_CREATE_DIRECTORY);
    EXPECT_TRUE(early.CleanUp());
    EXPECT_FALSE(PathExists(archive));

    // A file the install did not write keeps its folder.
    ASSERT_TRUE(WriteBytes(archive, CompressedArchive(BuildWad({{"data\\a.txt", "a"}}))));
    ASSERT_TRUE(WriteBytes(m_dir / "info.txt", "DestinationPath " + m_dir / "dest\\" +
                                                   "\nIgnoreProgramGroupCreation 1\nCompressedResourceFilename " +
                                                   archive));
    StagehandProbe worker;
    Install(worker, m_dir / "info.txt");
    ASSERT_EQ(worker.GetError(), 0);
    // This file is written after the install, so no record names it. CleanUp still returns true,
    // but it cannot remove the data folder and logs that.
    ASSERT_TRUE(WriteBytes(m_dir / "dest\\data\\mine.txt", "user data"));
    m_log.Clear();
    EXPECT_TRUE(worker.CleanUp());
    EXPECT_TRUE(m_log.Contains("CleanUp: Failed to remove all directories"));
    EXPECT_EQ(FileBytes(m_dir / "dest\\data\\mine.txt"), "user data");
    EXPECT_FALSE(PathExists(m_dir / "dest\\data\\a.txt"));
    EXPECT_FALSE(PathExists(m_dir / "dest\\deinst.log"));
    // Nothing left to read: a second roll-back fails.
    EXPECT_FALSE(worker.CleanUp());
    // The info file gives no CompanyName, and this is the key CountKey builds for that case. It is
    // removed so its counts do not reach later tests.
    RegRemoveTree(HKEY_LOCAL_MACHINE, "Software\\Setup");
}

} // namespace
