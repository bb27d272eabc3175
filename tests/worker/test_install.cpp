// Whole installs through the test front-end and the real Stagehand.exe.

#include "core/GameExplorer.h"
#include "tests/support/FrontEnd.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/worker/ChainContract.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {

// Per-run limit handed to the test front-end as FrontEndRun::timeoutMs.
constexpr unsigned kTimeoutMs = 30000;

// Every test except CommandLineForms leaves args empty; args and script are passed to RunFrontEnd
// unchanged.
FrontEndResult Install(const std::string& setupInfo, const std::string& args = "",
                       const std::vector<std::string>& script = {})
{
    FrontEndRun run;
    run.setupInfo = setupInfo;
    run.args = args;
    run.scriptLines = script;
    run.timeoutMs = kTimeoutMs;
    return RunFrontEnd(run);
}

// The texts of a whole run of the sample product.
std::vector<std::string> SampleTexts(const std::string& hiddenWindow, bool full)
{
    std::vector<std::string> texts = {"WORKER " + hiddenWindow, "PROGRESS 0", "Display ProgressDecompressFiles"};
    for (const std::string& progress : SampleProduct::UnpackProgress())
        texts.push_back(progress);
    for (const char* text : {"PROGRESS 65", "PROGRESS 70", "Display ProgressCreateRegistryEntries", "PROGRESS 75",
                             "PROGRESS 80", "PROGRESS 85", "Display ProgressImportScreensaver"})
        texts.push_back(text);
    // Only the full product creates program groups, so only its run shows this display.
    if (full)
        texts.push_back("Display ProgressCreateProgramGroups");
    for (const char* text : {"PROGRESS 85", "Log CreateRegistryEntries", "Log RegistryAddUnInstall called",
                             "Log RegistryAddUnInstall KZTestTitle/Maker Title/uninstall.exe"})
        texts.push_back(text);
    // The full product adds a second uninstall entry, KZTestTitle2, whose command carries
    // "/tools".
    if (full) {
        texts.push_back("Log RegistryAddUnInstall called");
        texts.push_back("Log RegistryAddUnInstall KZTestTitle2/Maker Title Tools/uninstall.exe /tools");
    }
    texts.push_back("PROGRESS 95");
    texts.push_back("PROGRESS 100");
    return texts;
}

// EXPECT instead of ASSERT because the function returns a value; if parsing fails, GUID_NULL is
// returned and the Game Explorer check then fails as well.
GUID SampleGuid()
{
    GUID guid = GUID_NULL;
    EXPECT_TRUE(GameGuidFromText(SampleProduct::kGameGuid, guid));
    return guid;
}

class InstallTest : public ::testing::Test
{
protected:
    // Both products share one scratch folder and each test writes only the one it uses. Cleaning
    // in the constructor removes leftovers from an earlier aborted run before the test starts.
    InstallTest() : m_product(m_dir.Path()), m_full(m_dir.Path(), true)
    {
        EnsureResProtocolHandler();
        CleanSystem();
    }
    ~InstallTest() override { CleanSystem(); }

    // What an install leaves outside its scratch folder.
    static void CleanSystem()
    {
        SampleProduct::CleanSystem();
        // KZTestOther gets a subkey in UninstallKeyWithSubkeyAndUnsavableLinkEndTheRun; removing
        // the whole tree here keeps it from outliving that test.
        RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey("KZTestOther"));
    }

    ScratchDir m_dir;
    SampleProduct m_product;
    SampleProduct m_full;
};

// A clean run must give exactly the expected texts, fit the chain table, write every file and the
// record byte for byte, and remove its setup info and archive.
TEST_F(InstallTest, SampleProductInstallsExactly)
{
    ASSERT_TRUE(m_product.Write());
    FrontEndResult result = Install(m_product.SetupInfoPath());
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exit, "0");
    // The WORKER text carries the hidden window as eight characters.
    ASSERT_EQ(result.hiddenWindow.size(), 8u);
    EXPECT_EQ(result.texts, SampleTexts(result.hiddenWindow, false));
    EXPECT_EQ(chain_test::ChainMismatch(result.texts), "");

    for (const auto& file : m_product.ExpectedFiles()) {
        SCOPED_TRACE(file.first);
        EXPECT_EQ(FileBytes(file.first), file.second);
    }
    EXPECT_EQ(FileBytes(m_product.Destination() + "deinst.log"), m_product.ExpectedRecord());
    EXPECT_FALSE(PathExists(m_product.SetupInfoPath()));
    EXPECT_FALSE(PathExists(m_product.ArchivePath()));
}

// LogCapture collects log lines so they can be printed if the Game Explorer check fails.
TEST_F(InstallTest, FullProductReachesEveryPartOfTheSystem)
{
    ASSERT_TRUE(m_full.Write());
    LogCapture log;
    FrontEndResult result = Install(m_full.SetupInfoPath());
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exit, "0");
    EXPECT_EQ(result.texts, SampleTexts(result.hiddenWindow, true));
    EXPECT_EQ(chain_test::ChainMismatch(result.texts), "");

    const std::string dest = m_full.Destination();
    for (const auto& file : m_full.ExpectedFiles()) {
        SCOPED_TRACE(file.first);
        EXPECT_EQ(FileBytes(file.first), file.second);
    }
    EXPECT_EQ(FileBytes(dest + "deinst.log"), m_full.ExpectedRecord());
    EXPECT_EQ(FileBytes(dest + "deinst.ver"), "1.0.3\r\n");
    // The uninstaller must be a byte-for-byte copy of the one in the deliverables folder.
    EXPECT_EQ(FileBytes(dest + "uninstall.exe"), FileBytes(DeliverablesDir() + "uninstall.exe"));

    // Links of the all-users Programs folder, with arguments and working folder.
    const std::string group = ProgramsFolder(true) + "KZTest Maker\\Title\\";
    LoadedLink play = LoadLink(group + "Play.lnk");
    ASSERT_TRUE(play.loaded);
    EXPECT_EQ(play.target, dest + "game.exe");
    EXPECT_EQ(play.arguments, "-window -fast");
    EXPECT_EQ(play.folder, dest);
    LoadedLink settings = LoadLink(group + "Extras\\Settings.lnk");
    ASSERT_TRUE(settings.loaded);
    EXPECT_EQ(settings.target, dest + "setup.ini");
    EXPECT_EQ(settings.arguments, "/edit");

    // RegValues returns every value of the key, so an extra value fails the comparison as well.
    // The path is quoted, and "/tools" follows the closing quote.
    const RegValue quotedCommand = {REG_SZ, "\"" + dest + "uninstall.exe\""};
    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle")),
              (std::map<std::string, RegValue>{{"DisplayName", {REG_SZ, "Maker Title"}},
                                               {"UninstallString", quotedCommand}}));
    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle2")),
              (std::map<std::string, RegValue>{{"DisplayName", {REG_SZ, "Maker Title Tools"}},
                                               {"UninstallString", {REG_SZ, "\"" + dest + "uninstall.exe\" /tools"}}}));

    char shortPath[MAX_PATH];
    // GetShortPathNameA returns 0 on failure, so the screensaver must exist; system.ini is
    // expected to hold its short form.
    ASSERT_NE(GetShortPathNameA((WindowsDir() + SampleProduct::kScreenSaver).c_str(), shortPath, MAX_PATH), 0u);
    EXPECT_EQ(IniValue("system.ini", "BOOT", "SCRNSAVE.EXE"), shortPath);
    EXPECT_EQ(IniValue("win.ini", "windows", "ScreenSaverActive"), "1");

    EXPECT_TRUE(GameUxHasGame(SampleGuid())) << ::testing::PrintToString(log.Lines());

    // Every created folder starts at 1; a second product of the maker raises the shared ones.
    std::map<std::string, RegValue> counts = RegValues(HKEY_LOCAL_MACHINE, SampleProduct::CountKey());
    for (const std::string& folder : m_full.CreatedFolders(ProgramsFolder(true)))
        EXPECT_EQ(counts["PathReference" + folder], (RegValue{REG_SZ, "1"})) << folder;
    // A second product of the same company, installed to dest\Maker\Other, shares dest and
    // dest\Maker with the first. After the first run those two folders and Title count 1 each; the
    // second run raises dest and dest\Maker to 2, leaves Title at 1 and creates Other at 1. Its
    // setup info uses bare LF line ends.
    std::string other = m_dir / "dest\\Maker\\Other\\";
    ASSERT_TRUE(WriteBytes(m_dir / "other.kzc", CompressedArchive(BuildWad({{"tool.exe", "tool"}}))));
    ASSERT_TRUE(WriteBytes(m_dir / "other.txt",
                           "DestinationPath " + other + "\nCompanyName " + std::string(SampleProduct::kCompany) +
                               "\nIgnoreProgramGroupCreation 1\nCompressedResourceFilename " + m_dir / "other.kzc\n"));
    FrontEndResult second = Install(m_dir / "other.txt");
    ASSERT_TRUE(second.ran) << second.output;
    EXPECT_EQ(second.texts.back(), "PROGRESS 100");
    counts = RegValues(HKEY_LOCAL_MACHINE, SampleProduct::CountKey());
    EXPECT_EQ(counts["PathReference" + m_dir / "dest"], (RegValue{REG_SZ, "2"}));
    EXPECT_EQ(counts["PathReference" + m_dir / "dest\\Maker"], (RegValue{REG_SZ, "2"}));
    EXPECT_EQ(counts["PathReference" + m_dir / "dest\\Maker\\Title"], (RegValue{REG_SZ, "1"}));
    EXPECT_EQ(counts["PathReference" + m_dir / "dest\\Maker\\Other"], (RegValue{REG_SZ, "1"}));
}

// A pre-existing subkey under the uninstall key and a link into a group that does not exist must
// each end the run with their code as the last text before "PROGRESS 100", with the exit code
// still 0.
TEST_F(InstallTest, UninstallKeyWithSubkeyAndUnsavableLinkEndTheRun)
{
    struct Case
    {
        const char* name;
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"key with a subkey", "AddUninstallEntry KZTestOther,Other,uninstall.exe", "ERROR 9"},
        {"link into a missing group", "CreateProgramLink KZTest Maker\\Missing\\Play,game.exe,", "ERROR 1631"},
    };
    // RegSetKeyValueA creates the subkey path as it goes; it is set once for both cases, and the
    // fixture's CleanSystem removes it afterwards.
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, (UninstallKey("KZTestOther") + "\\Sub").c_str(), "x", REG_SZ, "1", 1),
              ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch folder per case, so the uninstaller check sees only this case's
        // destination.
        ScratchDir dir;
        ASSERT_TRUE(WriteBytes(dir / "data.kzc", CompressedArchive(BuildWad({{"game.exe", "game"}}))));
        ASSERT_TRUE(WriteBytes(dir / "info.txt", "DestinationPath " + dir / "dest\\" + "\nCompressedResourceFilename " +
                                                     dir / "data.kzc\n" + c.line + "\n"));
        FrontEndResult result = Install(dir / "info.txt");
        ASSERT_TRUE(result.ran) << result.output;
        EXPECT_EQ(result.exit, "0");
        ASSERT_GE(result.texts.size(), 2u);
        EXPECT_EQ(result.texts[result.texts.size() - 2], c.error);
        EXPECT_EQ(result.texts.back(), "PROGRESS 100");
        EXPECT_EQ(chain_test::ChainMismatch(result.texts), "");
        // Step 8 ran before the failing steps: the uninstaller stays.
        EXPECT_TRUE(PathExists(dir / "dest\\uninstall.exe"));
    }
}

// DestinationPath and ApplicationName are removed from the setup info, so the values can come only
// from the script lines. The texts must match a plain run, and the files and record must follow
// the scripted values.
TEST_F(InstallTest, LinesSentWhileWorkerIsAnnouncedTakeEffect)
{
    std::vector<std::string>& lines = m_product.Lines();
    // Erase-remove; rfind(prefix, 0) == 0 tests whether each line starts with the prefix.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.rfind("DestinationPath ", 0) == 0 ||
                                          line.rfind("ApplicationName ", 0) == 0;
                               }),
                lines.end());
    ASSERT_TRUE(m_product.Write());
    std::string elsewhere = m_dir / "scripted\\";
    FrontEndResult result =
        Install(m_product.SetupInfoPath(), "", {"DestinationPath " + elsewhere, "ApplicationName Scripted", ""});
    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.texts, SampleTexts(result.hiddenWindow, false));
    EXPECT_EQ(FileBytes(elsewhere + "game.exe"), m_product.Entries()[0].second);
    // A position of 0 means the record begins with the scripted product name followed by the
    // company line.
    EXPECT_EQ(FileBytes(elsewhere + "deinst.log").rfind("PN Scripted\r\nCN KZTestMaker\r\n", 0), 0u);
}

TEST_F(InstallTest, CommandLineForms)
{
    // A setup folder with a blank in its name, a "0x" handle and a quoted path.
    std::string setup = m_dir / "my setup\\";
    CreateDirectoryA(setup.c_str(), nullptr);
    std::string info = setup + "info.txt";
    // The first form puts "0x" before the handle and leaves the blank-containing path unquoted, so
    // everything after the first blank must be taken as the path; the second quotes the path.
    const std::string forms[] = {"0x%HWND% " + info, "%HWND% \"" + info + "\""};
    for (const std::string& args : forms) {
        SCOPED_TRACE(args);
        std::string destination = m_dir / "dest form\\";
        // Both files are rewritten on each pass because a successful run removes the setup info,
        // as checked below.
        ASSERT_TRUE(WriteBytes(setup + "data.kzc", CompressedArchive(BuildWad({{"a.txt", "A"}}))));
        ASSERT_TRUE(WriteBytes(info, "DestinationPath " + destination + "\r\nCompressedResourceFilename " + setup +
                                         "data.kzc\r\nIgnoreProgramGroupCreation 1\r\n"));
        FrontEndResult result = Install(info, args);
        ASSERT_TRUE(result.ran) << result.output;
        EXPECT_EQ(result.exit, "0");
        ASSERT_FALSE(result.texts.empty());
        EXPECT_EQ(result.texts.back(), "PROGRESS 100");
        EXPECT_EQ(std::count_if(result.texts.begin(), result.texts.end(),
                                [](const std::string& t) { return t.rfind("ERROR", 0) == 0; }),
                  0);
        EXPECT_EQ(FileBytes(destination + "a.txt"), "A");
        EXPECT_FALSE(PathExists(info));
        RemoveTree(destination);
    }

    // With no blank and no path the run ends with exit "-1" and sends no text at all. A missing
    // setup info file, by contrast, still announces the worker and reports ERROR 20, as the end of
    // FailedRunsReportTheirCodeAndEnd shows.
    FrontEndResult noBlank = Install(info, "%HWND%");
    ASSERT_TRUE(noBlank.ran) << noBlank.output;
    EXPECT_EQ(noBlank.exit, "-1");
    EXPECT_TRUE(noBlank.texts.empty());
}

TEST_F(InstallTest, FailedRunsReportTheirCodeAndEnd)
{
    // Two 5000-byte entries with different seeds; the truncated archive keeps only the first half
    // of the compressed bytes.
    std::string wad = BuildWad({{"a.txt", RandomBytes(5000, 1)}, {"b.txt", RandomBytes(5000, 2)}});
    std::string good = CompressedArchive(wad);
    std::string truncated = good.substr(0, good.size() / 2);
    std::string corrupt = good;
    corrupt[4] = static_cast<char>(0xFF);
    struct Case
    {
        const char* name;
        std::string archive;   // bytes of the compressed archive; empty: none
        bool blockDestination; // a file stands where the destination folder goes
        std::string error;
        bool archiveKept;
        std::string extraLine;
    };
    // archiveKept says whether the archive survives: it stays after deflate failures and a blocked
    // destination, and is removed in the other cases.
    const Case cases[] = {
        {"missing archive", "", false, "ERROR 2", false, ""},
        {"corrupt deflate", corrupt, false, "ERROR 3", true, ""},
        {"truncated deflate", truncated, false, "ERROR 3", true, ""},
        {"broken WAD", CompressedArchive("too short"), false, "ERROR 4", false, ""},
        {"name escapes", CompressedArchive(BuildWad({{"..\\escaped.txt", "x"}})), false, "ERROR 7", false, ""},
        {"destination is a file", good, true, "ERROR 10", true, ""},
        {"single file missing", good, false, "ERROR 11", false, "FileToCopy missing.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string archive = dir / "data.kzc";
        std::string destination = dir / "dest\\";
        // An empty archive field means no archive file is written, which gives the missing-archive
        // case.
        if (!c.archive.empty()) {
            ASSERT_TRUE(WriteBytes(archive, c.archive));
        }
        if (c.blockDestination) {
            // A file named "dest" occupies the place of the destination folder, so the folder
            // cannot be created.
            ASSERT_TRUE(WriteBytes(dir / "dest", "file"));
        }
        std::string info = dir / "info.txt";
        ASSERT_TRUE(WriteBytes(info, "DestinationPath " + destination + "\nCompressedResourceFilename " + archive +
                                         "\nSetupRunPath " + dir.Path() + "\n" + c.extraLine + "\n"));
        FrontEndResult result = Install(info);
        ASSERT_TRUE(result.ran) << result.output;
        EXPECT_EQ(result.exit, "0");
        // At least WORKER, PROGRESS 0, the error and PROGRESS 100.
        ASSERT_GE(result.texts.size(), 4u);
        EXPECT_EQ(result.texts[0], "WORKER " + result.hiddenWindow);
        EXPECT_EQ(result.texts[1], "PROGRESS 0");
        EXPECT_EQ(result.texts[result.texts.size() - 2], c.error);
        EXPECT_EQ(result.texts.back(), "PROGRESS 100");
        EXPECT_EQ(chain_test::ChainMismatch(result.texts), "");
        EXPECT_EQ(PathExists(archive), c.archiveKept);
        EXPECT_FALSE(PathExists(info));
        EXPECT_FALSE(PathExists(dir / "escaped.txt"));
        // The chain stopped before the uninstaller was written.
        EXPECT_FALSE(PathExists(destination + "uninstall.exe"));
    }

    // A setup info path that does not exist: the worker announces itself and reports ERROR 20 with
    // no "PROGRESS 0", yet still exits 0.
    ScratchDir dir;
    FrontEndResult missing = Install(dir / "no setup info.txt");
    ASSERT_TRUE(missing.ran) << missing.output;
    EXPECT_EQ(missing.exit, "0");
    EXPECT_EQ(missing.texts, (std::vector<std::string>{"WORKER " + missing.hiddenWindow, "ERROR 20", "PROGRESS 100"}));
}

// The check that the runs above make against the chain table sees order and codes.
TEST(ChainTable, TextsOutOfOrderAndUnlistedCodesDoNotFit)
{
    std::vector<std::string> texts = SampleTexts("00000000", true);
    EXPECT_EQ(chain_test::ChainMismatch(texts), "");
    // Finds the index of "PROGRESS 65"; it is swapped with the text after it, and the sequence is
    // also cut just after it.
    const auto at = std::find(texts.begin(), texts.end(), "PROGRESS 65") - texts.begin();
    std::vector<std::string> swapped = texts;
    std::swap(swapped[at], swapped[at + 1]);
    EXPECT_NE(chain_test::ChainMismatch(swapped), "");
    std::vector<std::string> ended(texts.begin(), texts.begin() + at + 1);
    ended.push_back("ERROR 7"); // deinst.ver could not be written
    ended.push_back("PROGRESS 100");
    EXPECT_EQ(chain_test::ChainMismatch(ended), "");
    ended[ended.size() - 2] = "ERROR 8"; // no step before the programs run can end with it
    EXPECT_NE(chain_test::ChainMismatch(ended), "");
}

// The window is made on a thread that then blocks on an event without pumping messages, so a
// message sent to it from another thread never returns; the front-end must then end the worker
// itself after its 2000 ms limit.
TEST(FrontEndTool, EndsAWorkerThatHangsAfterItsTimeOut)
{
    // A front-end window whose thread no longer pumps: the worker's first text never returns.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND hung = nullptr;
    HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread owner([&] {
        hung = CreateWindowExA(0, "STATIC", "KZ Test Hung Foreman", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
        SetEvent(created);
        WaitForSingleObject(release, INFINITE);
        DestroyWindow(hung);
    });
    // Waits until the window exists so the handle is set before it is formatted into the
    // arguments.
    WaitForSingleObject(created, 10000);
    ScratchDir dir;
    ASSERT_TRUE(WriteBytes(dir / "info.txt", "DestinationPath " + dir / "dest\\\n"));
    char args[64];
    // The handle is written in hex with no "0x", followed by a blank; the setup info path is
    // appended to it.
    snprintf(args, sizeof(args), "%lX ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hung)));

    FrontEndRun run;
    run.setupInfo = dir / "info.txt";
    run.args = args + run.setupInfo;
    run.timeoutMs = 2000;
    DWORD start = GetTickCount();
    FrontEndResult result = RunFrontEnd(run);
    // Unsigned subtraction of GetTickCount values stays correct across a wrap of the counter.
    DWORD elapsed = GetTickCount() - start;
    // The window is released only after the run, so it stays hung for the whole run. The thread
    // destroys it itself because a window must be destroyed by the thread that created it, and the
    // thread is joined before the event handles it waits on are closed.
    SetEvent(release);
    owner.join();
    CloseHandle(release);
    CloseHandle(created);

    ASSERT_TRUE(result.ran) << result.output;
    EXPECT_EQ(result.exit, "timeout");
    EXPECT_TRUE(result.texts.empty());
    EXPECT_NE(result.output.find("Worker timed out"), std::string::npos) << result.output;
    // Well under 15 s shows that the 2000 ms limit ended the run, not some later wait.
    EXPECT_LT(elapsed, 15000u);
}

} // namespace
