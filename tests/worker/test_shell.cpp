// Steps 6, 7, 9, 10 and 11 in-process: INI entries, programs, screensaver, Game Explorer
// and program groups.

#include "tests/worker/ProductFixture.h"
#include "tests/worker/StepFixture.h"

#include <gtest/gtest.h>

namespace {

SetupEntry Entry(int type, const std::string& a1, const std::string& a2 = "", const std::string& a3 = "",
                 const std::string& a4 = "")
{
    SetupEntry entry(type);
    entry.m_strArg1 = a1;
    entry.m_strArg2 = a2;
    entry.m_strArg3 = a3;
    entry.m_strArg4 = a4;
    return entry;
}

// Every test here starts with m_worker holding a destination under the scratch folder and the
// application name "Title", which is what <AN> expands to in the expectations below.
class ShellStepTest : public StepFixture
{
protected:
    ShellStepTest()
    {
        m_worker.StoreSetupInfoLine("DestinationPath " + Dest());
        m_worker.StoreSetupInfoLine("ApplicationName Title");
    }
    // Ends in a backslash so names can be appended directly, as in Dest() + "missing.exe".
    std::string Dest() const { return m_dir / "dest\\"; }
    // Returns only the record lines after the header; with no CompanyName the header ends in "CN
    // \r\n", so skipping those five characters turns "PN Title\r\nCN \r\nIN ..." into "IN ...".
    std::string Record()
    {
        std::string record = ClosedRecord(Dest());
        size_t end = record.find("CN \r\n");
        return record.substr(end + 5);
    }

    // The code that step 11 of a fresh worker ends with for this one entry.
    int ProgramGroupsError(const SetupEntry& entry)
    {
        // A separate worker keeps the fixture's m_worker and its entries out of the result;
        // nullptr means no foreman window gets progress messages, and no ApplicationName is
        // stored.
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        worker.StoreSetupInfoLine("DestinationPath " + Dest());
        worker.AddEntry(entry);
        EXPECT_FALSE(worker.CreateProgramGroups());
        return worker.GetError();
    }
};

// Step 6 handles IniEntry and RawLogLine entries but leaves the RunExecutable entry for step 7, so
// the record gains exactly two lines.
TEST_F(ShellStepTest, IniEntriesAndRawLinesGoIntoTheRecord)
{
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    std::string ini = m_dir / "game.ini";
    m_worker.AddEntry(Entry(IniEntry, "<DP>..\\game.ini", "Options", "Name", "<AN>"));
    m_worker.AddEntry(Entry(RunExecutable, "not run here"));
    // Only the third argument of a RawLogLine reaches the record, copied as given.
    m_worker.AddEntry(Entry(RawLogLine, "", "", "CL old.dat"));
    // Drops the messages of CheckAndOpenResource so the comparison sees only this step's display
    // text and its progress value.
    m_foreman.Clear();
    ASSERT_TRUE(m_worker.AddINIEntries());
    EXPECT_EQ(m_foreman.Lines(), (std::vector<std::string>{"Display ProgressCreateRegistryEntries", "PROGRESS 75"}));
    EXPECT_EQ(IniValue(ini, "Options", "Name"), "Title");
    EXPECT_EQ(Record(), "IN [" + Dest() + "..\\game.ini][Options][Name]\r\nCL old.dat\r\n");

    // A profile that cannot be written fails the step without a code of its own.
    StagehandProbe worker;
    // This worker has no destination and no open record; the missing folder makes the profile
    // write fail, and GetError staying 0 shows the step sets no error code.
    worker.PrepareSteps(nullptr);
    worker.AddEntry(Entry(IniEntry, m_dir / "missing\\x.ini", "S", "K", "V"));
    EXPECT_FALSE(worker.AddINIEntries());
    EXPECT_EQ(worker.GetError(), 0);
    EXPECT_TRUE(m_log.Contains("Setup::AddINIEntries  Konnte Eintrag K = V in Section S in INI-File " +
                               m_dir / "missing\\x.ini nicht anlegen."));
}

TEST_F(ShellStepTest, ProgramsRunAndAreWaitedFor)
{
    std::string marker = m_dir / "ran.txt";
    // The full path to cmd.exe keeps the command independent of the search path; finding the
    // marker right after RunExecutes returns shows the step waited for the process to end.
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    m_worker.AddEntry(Entry(RunExecutable, std::string(system) + "\\cmd.exe /c echo x> \"" + marker + "\""));
    ASSERT_TRUE(m_worker.RunExecutes()) << ::testing::PrintToString(m_log.Lines());
    EXPECT_TRUE(PathExists(marker));
    EXPECT_EQ(m_foreman.Lines().back(), "PROGRESS 80");

    m_worker.AddEntry(Entry(RunExecutable, "<DP>missing.exe"));
    EXPECT_FALSE(m_worker.RunExecutes());
    EXPECT_EQ(m_worker.GetError(), SETUPERR_RUN_EXECUTABLE);
    EXPECT_TRUE(m_log.Contains("Setup::RunExecutes  Konnte Eintrag " + Dest() + "missing.exe nicht ausf\xFChren"));
}

TEST_F(ShellStepTest, ScreenSaverBecomesTheActiveOne)
{
    const std::string saver = "KZTestAquarium.scr";
    std::string archive = m_dir / "data.kzc";
    // A one-entry archive whose name ends in .scr; with ImportScreenSaver set, steps 1 to 3 write
    // it into the Windows folder before this step runs.
    ASSERT_TRUE(WriteBytes(archive, CompressedArchive(BuildWad({{saver, "saver"}}))));
    m_worker.StoreSetupInfoLine("CompressedResourceFilename " + archive);
    m_worker.StoreSetupInfoLine("ImportScreenSaver 1");
    ASSERT_TRUE(m_worker.CheckAndOpenResource() && m_worker.DecompressPart() && m_worker.WritePartOfUN2());
    m_foreman.Clear();
    ASSERT_TRUE(m_worker.ImportSaver());
    EXPECT_EQ(m_foreman.Lines(), std::vector<std::string>{"Display ProgressImportScreensaver"});
    // system.ini stores the saver by its short path form, so the expected value is taken from
    // GetShortPathNameA on the copied file rather than from the long name.
    char shortPath[MAX_PATH];
    ASSERT_NE(GetShortPathNameA((WindowsDir() + saver).c_str(), shortPath, MAX_PATH), 0u);
    // A bare profile name such as system.ini is resolved in the Windows folder by the profile API,
    // so this reads the system's own file.
    EXPECT_EQ(IniValue("system.ini", "BOOT", "SCRNSAVE.EXE"), shortPath);
    EXPECT_EQ(IniValue("win.ini", "windows", "ScreenSaverActive"), "1");
    // The WC line is written when step 3 copies the saver, the IS line by ImportSaver.
    EXPECT_EQ(Record(), "WC " + saver + "\r\nIS\r\n");
    // The saver sits in the real Windows folder, so it is removed by hand.
    DeleteFileA((WindowsDir() + saver).c_str());

    // Import is requested but nothing was unpacked, so no saver name is known and the step fails
    // with SETUPERR_SCREENSAVER_PATH.
    StagehandProbe none;
    none.StoreSetupInfoLine("ImportScreenSaver 1");
    EXPECT_FALSE(none.ImportSaver());
    EXPECT_EQ(none.GetError(), SETUPERR_SCREENSAVER_PATH);
    // Without ImportScreenSaver the step succeeds and does nothing.
    StagehandProbe off;
    EXPECT_TRUE(off.ImportSaver());
}

TEST_F(ShellStepTest, GameExplorerEntryOnlyForAGoodGuid)
{
    struct Case
    {
        const char* name;
        std::string guid;
        std::string executable;
        std::string log; // expected log line
        bool geLine;
    };
    // The probe program is a real file, so the cases differ only in the GUID and the quote.
    const std::string probe = BinDir() + "cmdline_probe.exe"; // carries no game definition
    // Only the last case gets a GE line: malformed GUIDs and a path with a quote are turned down
    // before registration, while a refusal by Game Explorer is logged yet still recorded.
    const Case cases[] = {
        {"too short", "{0011-2233}", probe, "Game Explorer Entry - invalid GUID", false},
        {"not hex", "{0011223344556677889900AABBCCDDEX}", probe, "Game Explorer Entry - invalid GUID", false},
        {"quote in path", "{00112233-4455-6677-8899-AABBCCDDEEFF}", probe + "\" OR \"1", "", false},
        {"refused by Game Explorer", "{00112233-4455-6677-8899-AABBCCDDEEFF}", probe,
         "RegisterGameWithGameExplorer failed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        worker.StoreSetupInfoText("DestinationPath " + dir / "d\\" + "\nCreateGameExplorerEntry 1\nGameExplorerGUID " +
                                  c.guid + "\nGameExplorerExecutable " + c.executable + "\n");
        ASSERT_TRUE(worker.CheckAndOpenResource());
        m_log.Clear();
        // The step returns true in every case; a bad GUID or a refusal never fails the
        // installation.
        EXPECT_TRUE(worker.AddGameExplorerEntry());
        // An empty expected log line means that case checks no particular message.
        if (!c.log.empty()) {
            EXPECT_TRUE(m_log.Contains(c.log));
        }
        // Closed before reading so the file holds every line written; the header is "PN \r\nCN
        // \r\n" because neither name is set.
        worker.CloseRemovalRecord();
        EXPECT_EQ(FileBytes(dir / "d\\deinst.log"), "PN \r\nCN \r\n" + (c.geLine ? "GE " + c.guid + "\r\n" : ""));
    }
    // Without CreateGameExplorerEntry the step succeeds at once.
    StagehandProbe off;
    EXPECT_TRUE(off.AddGameExplorerEntry());
}

TEST_F(ShellStepTest, ProgramGroupsLinksAndUrlShortcuts)
{
    // Runs once for the all-users Programs folder and once for the current user's.
    for (bool allUsers : {true, false}) {
        SCOPED_TRACE(allUsers);
        // Removes a group left by an earlier, interrupted run so PathExists checks start clean.
        RemoveTree(ProgramsFolder(allUsers) + "KZTest Maker");
        ScratchDir dir;
        LogCapture foreman("KZ Test Foreman 2");
        StagehandProbe worker;
        worker.PrepareSteps(foreman.Window());
        std::string dest = dir / "dest\\";
        worker.StoreSetupInfoText("DestinationPath " + dest + "\nApplicationName Title\nInstallForAllUsers " +
                                  (allUsers ? "1" : "0") + "\n");
        // <PG> is the first group's text as given, so that one carries no placeholder.
        worker.StoreSetupInfoLine("CreateProgramGroup KZTest Maker\\Title");
        worker.StoreSetupInfoLine("CreateProgramGroup KZTest Maker\\<AN>\\Extras");
        worker.StoreSetupInfoLine("CreateProgramLink KZTest Maker\\<AN>\\Play,game.exe,-window -fast");
        worker.StoreSetupInfoLine("CreateProgramLink KZTest Maker\\<AN>\\Extras\\Readme,docs\\readme.txt,");
        // A UrlShortcut takes its name from a2 and its URL from a3; the URL is written without
        // expanding <AN>, and the file goes into the first group.
        worker.AddEntry(Entry(UrlShortcut, "", "Homepage", "http://example.invalid/<AN>"));
        ASSERT_TRUE(worker.CheckAndOpenResource());
        ASSERT_TRUE(worker.CreateProgramGroups()) << ::testing::PrintToString(m_log.Lines());
        EXPECT_EQ(foreman.Lines(), (std::vector<std::string>{"Display ProgressCreateProgramGroups", "PROGRESS 85"}));

        std::string programs = ProgramsFolder(allUsers);
        std::string group = programs + "KZTest Maker\\Title\\";
        EXPECT_TRUE(PathExists(group + "Extras"));
        LoadedLink play = LoadLink(group + "Play.lnk");
        ASSERT_TRUE(play.loaded);
        EXPECT_EQ(play.target, dest + "game.exe");
        EXPECT_EQ(play.arguments, "-window -fast");
        EXPECT_EQ(play.folder, dest);
        LoadedLink readme = LoadLink(group + "Extras\\Readme.lnk");
        ASSERT_TRUE(readme.loaded);
        EXPECT_EQ(readme.target, dest + "docs\\readme.txt");
        EXPECT_EQ(readme.folder, dest + "docs\\");
        EXPECT_EQ(FileBytes(group + "Homepage.url"), "[InternetShortcut]\r\nURL=http://example.invalid/<AN>\r\n");

        worker.CloseRemovalRecord();
        std::string record = FileBytes(dest + "deinst.log");
        // Each shortcut is recorded by its full path, in the order they were created.
        EXPECT_EQ(record.substr(record.find("NC ")),
                  "NC " + group + "Play.lnk\r\nNC " + group + "Extras\\Readme.lnk\r\nNC " + group + "Homepage.url\r\n");
        // The top group folder counts as created, so it can be removed again.
        EXPECT_TRUE(worker.GetCreatedDirs().count(programs + "KZTest Maker"));
        RemoveTree(programs + "KZTest Maker");
    }
}

TEST_F(ShellStepTest, NamesLeavingTheProgramsFolderAreRefused)
{
    struct Case
    {
        const char* name;
        SetupEntry entry;
        int error;
    };
    // For ProgramLink a1 is the target and a2 the link name; "Startup\\..\\..\\" still climbs one
    // level above the Programs folder, and the last case fails only because its group does not
    // exist.
    const Case cases[] = {
        {"group climbs", Entry(ProgramGroup, "..\\KZTestEscaped"), SETUPERR_CREATE_DIRECTORY},
        {"group absolute", Entry(ProgramGroup, "C:\\KZTestEscaped"), SETUPERR_CREATE_DIRECTORY},
        {"link climbs", Entry(ProgramLink, "game.exe", "..\\KZTestEscaped"), SETUPERR_CREATE_SHORTCUT},
        {"link into Startup", Entry(ProgramLink, "game.exe", "Startup\\..\\..\\KZTestEscaped"),
         SETUPERR_CREATE_SHORTCUT},
        {"url climbs", Entry(UrlShortcut, "", "..\\KZTestEscaped", "http://x"), SETUPERR_CREATE_SHORTCUT},
        {"link cannot be saved", Entry(ProgramLink, "game.exe", "KZTest Missing Group\\Play"),
         SETUPERR_CREATE_SHORTCUT},
    };
    std::string programs = ProgramsFolder(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramGroupsError(c.entry), c.error);
        // Whatever the entry, nothing named KZTestEscaped may appear next to the Programs folder
        // or at the drive root.
        EXPECT_FALSE(PathExists(programs + "..\\KZTestEscaped"));
        EXPECT_FALSE(PathExists(programs + "..\\KZTestEscaped.lnk"));
        EXPECT_FALSE(PathExists(programs + "..\\KZTestEscaped.url"));
        EXPECT_FALSE(PathExists("C:\\KZTestEscaped"));
    }
}

TEST_F(ShellStepTest, UnknownProgramsFolderFailsAtOnce)
{
    const char* shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const std::string saved = ProgramsFolder(false);
    ASSERT_FALSE(saved.empty());
    // Deletes the current user's Programs value from the Shell Folders key so the worker cannot
    // find a Programs folder; it is written back below.
    ASSERT_EQ(RegDeleteKeyValueA(HKEY_CURRENT_USER, shellFolders, "Programs"), ERROR_SUCCESS);
    const std::pair<SetupEntry, int> cases[] = {
        {Entry(ProgramGroup, "KZTest Group"), SETUPERR_CREATE_DIRECTORY},
        {Entry(ProgramLink, "game.exe", "KZTest Link"), SETUPERR_CREATE_SHORTCUT},
        {Entry(UrlShortcut, "", "KZTest Url", "http://x"), SETUPERR_CREATE_SHORTCUT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramGroupsError(c.first), c.second);
    // ProgramsFolder returns the folder with a trailing backslash, which is dropped before the
    // value is written back.
    std::string value = saved.substr(0, saved.size() - 1);
    RegSetKeyValueA(HKEY_CURRENT_USER, shellFolders, "Programs", REG_SZ, value.c_str(),
                    static_cast<DWORD>(value.size() + 1));
    EXPECT_TRUE(m_log.Contains("CreateProgramGroups no Programs folder"));
    // Checks nothing was created at the drive root in place of the missing folder.
    EXPECT_FALSE(PathExists("C:\\KZTest Group"));
    EXPECT_FALSE(PathExists("C:\\KZTest Url.url"));
}

TEST_F(ShellStepTest, IgnoredProgramGroupsOnlyReportProgress)
{
    m_worker.StoreSetupInfoLine("IgnoreProgramGroupCreation 1");
    m_worker.StoreSetupInfoLine("CreateProgramGroup KZTest Ignored");
    ASSERT_TRUE(m_worker.CreateProgramGroups());
    // With IgnoreProgramGroupCreation set, only the progress value is sent and no display text.
    EXPECT_EQ(m_foreman.Lines(), std::vector<std::string>{"PROGRESS 85"});
    EXPECT_FALSE(PathExists(ProgramsFolder(false) + "KZTest Ignored"));
}

} // namespace
