// Steps 5, 8 and 12 in-process: deinst.ver, uninstall.exe, uninstall keys and folder counts.

#include "tests/worker/StepFixture.h"

#include <gtest/gtest.h>

namespace {

// The per-company key holding folder reference counts. Its value names are "PathReference"
// followed by a folder path.
constexpr const char* kCountKey = "Software\\KZTestCoSetup";

// Builds the expected REG_SZ value for comparisons with RegValues.
RegValue Sz(const std::string& text)
{
    return {REG_SZ, text};
}

class RegistryStepTest : public StepFixture
{
protected:
    // Every test starts with a destination and a company in the store, and with none of its
    // registry keys left over from an earlier or failed run. The destructor removes them again.
    RegistryStepTest()
    {
        m_worker.StoreSetupInfoLine("DestinationPath " + Dest());
        m_worker.StoreSetupInfoLine("CompanyName KZTestCo");
        Clean();
    }
    ~RegistryStepTest() override { Clean(); }
    static void Clean()
    {
        for (const char* name : {"KZTestA", "KZTestB"})
            RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey(name));
        RegRemoveTree(HKEY_LOCAL_MACHINE, kCountKey);
    }
    // Ends with a separator, because the worker appends file names such as deinst.ver directly to
    // it.
    std::string Dest() const { return m_dir / "dest dir\\"; }
    // The text of the removal record kept in the destination, read once the record has been
    // closed.
    std::string Record() { return ClosedRecord(Dest()); }
};

TEST_F(RegistryStepTest, VersionFileHoldsOneLine)
{
    m_worker.StoreSetupInfoLine("VersionToInstall 1.0.3 beta");
    // Before CheckAndOpenResource the file cannot be created, so step 5 fails with
    // SETUPERR_CREATE_FILE.
    EXPECT_FALSE(m_worker.WriteVersionFile());
    EXPECT_EQ(m_worker.GetError(), SETUPERR_CREATE_FILE);
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    ASSERT_TRUE(m_worker.WriteVersionFile());
    // The whole value, inner blank included, is written as one line ending in CR LF.
    EXPECT_EQ(FileBytes(Dest() + "deinst.ver"), "1.0.3 beta\r\n");
    EXPECT_EQ(m_foreman.Lines().back(), "PROGRESS 70");
}

TEST_F(RegistryStepTest, UninstallerIsTheBuiltOneByteForByte)
{
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    // The test program carries no uninstaller.
    m_log.Clear();
    EXPECT_FALSE(m_worker.WriteUninstaller());
    EXPECT_EQ(m_worker.GetError(), SETUPERR_UNINSTALLER_MISSING);
    EXPECT_TRUE(m_log.Contains("Setup::WriteUninstaller IDR_UNINST_EXE not found."));

    // Loaded only as a data file, so its resources, which include the built uninstaller, can be
    // read without running any of its code.
    HMODULE stagehand = LoadLibraryExA((BinDir() + "Stagehand.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(stagehand, nullptr);
    m_worker.SetResourceModule(stagehand);
    ASSERT_TRUE(m_worker.WriteUninstaller());
    EXPECT_EQ(m_foreman.Lines().back(), "PROGRESS 85");
    std::string built = FileBytes(BinDir() + "uninstall.exe");
    // The size bound makes sure an empty or tiny file cannot pass the byte comparison that
    // follows.
    EXPECT_GT(built.size(), 10000u);
    EXPECT_EQ(FileBytes(Dest() + "uninstall.exe"), built);
    // Its staging copy is recorded before it is made, and gone once it has been moved over.
    EXPECT_FALSE(PathExists(Dest() + "uninstall.tmp"));
    // PN is empty because no ApplicationName was stored, and CN comes from the fixture's company
    // line.
    EXPECT_EQ(Record(), "PN \r\nCN KZTestCo\r\nNC uninstall.tmp\r\n");

    // A folder in the way of the file: the move fails, and the copy goes again.
    StagehandProbe blocked;
    blocked.SetResourceModule(stagehand);
    blocked.StoreSetupInfoLine("DestinationPath " + m_dir / "blocked\\");
    ASSERT_TRUE(blocked.CheckAndOpenResource());
    // A folder named uninstall.exe blocks the move, so the staging copy is removed and the
    // blocking folder stays.
    CreateDirectoryA((m_dir / "blocked\\uninstall.exe").c_str(), nullptr);
    m_log.Clear();
    EXPECT_FALSE(blocked.WriteUninstaller());
    EXPECT_EQ(blocked.GetError(), SETUPERR_CREATE_UNINSTALLER);
    EXPECT_TRUE(m_log.Contains("Setup::WriteUninstaller  Failed to create UNINSTALL.EXE."));
    EXPECT_FALSE(PathExists(m_dir / "blocked\\uninstall.tmp"));
    EXPECT_TRUE(PathExists(m_dir / "blocked\\uninstall.exe"));
    // This second worker's record is closed before the library that supplied its resource is
    // freed.
    blocked.CloseRemovalRecord();
    FreeLibrary(stagehand);
}

TEST_F(RegistryStepTest, UninstallEntriesHoldExactlyTheirTwoValues)
{
    m_worker.StoreSetupInfoLine("AddUninstallEntry KZTestA,Title A,uninstall.exe");
    // A program-group entry between the two uninstall entries must be skipped by this step and
    // left in the list.
    m_worker.StoreSetupInfoLine("CreateProgramGroup unrelated");
    m_worker.StoreSetupInfoLine("AddUninstallEntry KZTestB,Title B,uninstall.exe /S");
    // An earlier entry of the same name with values of its own is replaced as a whole.
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, UninstallKey("KZTestA").c_str(), "Publisher", REG_SZ, "old", 3),
              ERROR_SUCCESS);
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    m_foreman.Clear();
    ASSERT_TRUE(m_worker.CreateRegistryEntries());

    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey("KZTestA")),
              (std::map<std::string, RegValue>{{"DisplayName", Sz("Title A")},
                                               {"UninstallString", Sz("\"" + Dest() + "uninstall.exe\"")}}));
    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey("KZTestB")),
              (std::map<std::string, RegValue>{{"DisplayName", Sz("Title B")},
                                               {"UninstallString", Sz("\"" + Dest() + "uninstall.exe\" /S")}}));
    std::vector<std::string> texts = m_foreman.Lines();
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{"Log CreateRegistryEntries", "Log RegistryAddUnInstall called",
                                        "Log RegistryAddUnInstall KZTestA/Title A/uninstall.exe",
                                        "Log RegistryAddUnInstall called",
                                        "Log RegistryAddUnInstall KZTestB/Title B/uninstall.exe /S"}));
    EXPECT_EQ(texts.back(), "PROGRESS 95");
    // KZTestA existed before the step and KZTestB did not, and the logged results tell the two
    // cases apart.
    EXPECT_TRUE(m_log.Contains("RegCreateKeyEx returned 2"));
    EXPECT_TRUE(m_log.Contains("RegCreateKeyEx returned 1"));
    std::string record = Record();
    // Each uninstall key adds one RK line, in entry order, before the SD lines that step 12
    // appends.
    EXPECT_EQ(record.substr(0, record.find("SD ")), "PN \r\nCN KZTestCo\r\nRK KZTestA\r\nRK KZTestB\r\n");
    // Done entries leave the list; the others stay.
    std::list<SetupEntry> left = m_worker.GetEntries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().m_nType, ProgramGroup);
}

TEST_F(RegistryStepTest, UninstallKeyThatCannotBeReplacedFailsWithNine)
{
    // A subkey under KZTestB keeps that key from being replaced, so the second entry fails with
    // code 9 while the first has already been written.
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, (UninstallKey("KZTestB") + "\\Sub").c_str(), "x", REG_SZ, "1", 1),
              ERROR_SUCCESS);
    m_worker.StoreSetupInfoLine("AddUninstallEntry KZTestA,Title A,uninstall.exe");
    m_worker.StoreSetupInfoLine("AddUninstallEntry KZTestB,Title B,uninstall.exe");
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    EXPECT_FALSE(m_worker.CreateRegistryEntries());
    EXPECT_EQ(m_worker.GetError(), SETUPERR_UNINSTALL_KEY);
    EXPECT_TRUE(m_log.Contains("RegCreateKeyEx 2nd returned 2"));
    EXPECT_TRUE(m_log.Contains("RegistryAddUnInstall failed"));
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestB") + "\\Sub"));
    // The entry before stays, no count is written. Each key is recorded before it is made,
    // so the one that failed has its line too: the install was replacing that key.
    EXPECT_EQ(Record(), "PN \r\nCN KZTestCo\r\nRK KZTestA\r\nRK KZTestB\r\n");
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kCountKey));
}

TEST_F(RegistryStepTest, OverlongTextsAreRefused)
{
    struct Case
    {
        const char* name;
        std::string line;
    };
    // Very long keys, commands and company names, and an empty key, are all refused with the same
    // code, and no KZTestA key may appear.
    const Case cases[] = {
        {"key", "AddUninstallEntry " + std::string(498, 'k') + ",T,uninstall.exe"},
        {"command", "AddUninstallEntry KZTestA,T," + std::string(800, 'c')},
        {"company", "CompanyName " + std::string(250, 'c')},
        {"empty key", "AddUninstallEntry ,T,uninstall.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagehandProbe worker;
        // With no foreman window the texts have no target, and the step still runs.
        worker.PrepareSteps(nullptr);
        worker.StoreSetupInfoLine("DestinationPath " + Dest());
        worker.StoreSetupInfoLine(c.line);
        EXPECT_FALSE(worker.CreateRegistryEntries());
        EXPECT_EQ(worker.GetError(), SETUPERR_UNINSTALL_KEY);
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestA")));
    }
}

TEST_F(RegistryStepTest, FolderCountsRiseStartOrStayAway)
{
    // Games starts at a count of 3 and Bad at the non-numeric "abc". Shared exists and is only
    // passed to CreateSubDir.
    std::string root = m_dir.Path() + "Games";
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "\\Shared").c_str(), nullptr);
    CreateDirectoryA((root + "\\Bad").c_str(), nullptr);
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kCountKey, ("PathReference" + root).c_str(), REG_SZ, "3", 1),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, kCountKey, ("PathReference" + root + "\\Bad").c_str(), REG_SZ, "abc", 3),
        ERROR_SUCCESS);
    m_worker.StoreSetupInfoLine("DestinationPath " + root + "\\Bad\\New\\");
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    // Shared already existed, so creating it makes no count entry.
    ASSERT_TRUE(m_worker.CreateSubDir(root + "\\Shared"));
    ASSERT_TRUE(m_worker.CreateRegistryEntries());

    std::map<std::string, RegValue> counts = RegValues(HKEY_LOCAL_MACHINE, kCountKey);
    // Counts go 3 to 4 for Games, "abc" to 1 for Bad because a non-number reads as 0, and to 1 for
    // the new New folder. Value names never carry a trailing separator.
    EXPECT_EQ(counts["PathReference" + root], Sz("4"));
    EXPECT_EQ(counts["PathReference" + root + "\\Bad"], Sz("1"));
    EXPECT_EQ(counts["PathReference" + root + "\\Bad\\New"], Sz("1"));
    EXPECT_EQ(counts.count("PathReference" + root + "\\Shared"), 0u); // there before, never counted
    EXPECT_EQ(counts.count("PathReference" + root + "\\Bad\\New\\"), 0u);
    m_worker.CloseRemovalRecord();
    // The SD lines run from the root down, one for each folder whose count changed.
    std::string record = FileBytes(root + "\\Bad\\New\\deinst.log");
    EXPECT_EQ(record.substr(record.find("SD ")),
              "SD " + root + "\r\nSD " + root + "\\Bad\r\nSD " + root + "\\Bad\\New\r\n");
}

} // namespace
