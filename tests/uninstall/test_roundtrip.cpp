// Install with the real worker through the test front-end, then remove with the installed
// uninstall.exe driven by control ids: everything the record lists goes, the shared company
// folder is counted down and stays, and the batch removes the uninstaller and the folders.
// With KZ_DELIVERABLES the worker is the shipped one, and the uninstaller the one it carries.

#include "core/GameExplorer.h"
#include "tests/support/FrontEnd.h"
#include "tests/uninstall/UninstallTestHelpers.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace uninst_test;

namespace {
std::string CountKey()
{
    return "Software\\" + std::string(SampleProduct::kCompany) + "Setup";
}

// Game Explorer entries of the sample: gameux's own key, and the upgrade keys that stand in
// without a Game Explorer object, which the worker writes in its own registry view.
size_t GameEntriesPresent(REGSAM view)
{
    GUID guid = GUID_NULL;
    EXPECT_TRUE(GameGuidFromText(SampleProduct::kGameGuid, guid));
    wchar_t wide[64];
    StringFromGUID2(guid, wide, 64);
    const std::string text(wide, wide + wcslen(wide));
    const std::string upgrade =
        "Software\\Microsoft\\Windows\\CurrentVersion\\GameUX\\GamesToFindOnWindowsUpgrade\\" + text;
    return (GameUxHasGame(guid) ? 1 : 0) + (RegKeyExists(HKEY_LOCAL_MACHINE, upgrade, view) ? 1 : 0) +
           (RegKeyExists(HKEY_CURRENT_USER, "Software\\Classes\\" + upgrade, view) ? 1 : 0);
}

void CleanSystem()
{
    DeleteFileA((WindowsDir() + SampleProduct::kScreenSaver).c_str());
    for (const char* name : {"KZTestTitle", "KZTestTitle2"})
        RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey(name));
    RegRemoveTree(HKEY_LOCAL_MACHINE, CountKey());
    RemoveTree(ProgramsFolder(true) + "KZTest Maker");
    GUID guid = GUID_NULL;
    if (GameGuidFromText(SampleProduct::kGameGuid, guid))
        (void)UnregisterGame(guid);
}

bool Install(const std::string& setupInfo)
{
    FrontEndRun run;
    run.setupInfo = setupInfo;
    run.timeoutMs = 60000;
    const FrontEndResult result = RunFrontEnd(run);
    return result.ran && result.exit == "0" && !result.texts.empty() && result.texts.back() == "PROGRESS 100" &&
           std::none_of(result.texts.begin(), result.texts.end(),
                        [](const std::string& t) { return t.rfind("ERROR", 0) == 0; });
}

std::string ShortPath(const std::string& path)
{
    char text[MAX_PATH] = {};
    const DWORD n = GetShortPathNameA(path.c_str(), text, MAX_PATH);
    return n ? std::string(text, n) : path;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The done page comes up before the removal pass runs on the progress page's timer; the pass
// ends with its batch, whose last line deletes the batch itself. The checked build is slow
// enough to lose that race.
bool RemovalPassDone(const std::vector<std::string>& before)
{
    for (const std::string& batch : UninstallBatches()) {
        const std::string last = "del \"" + batch + "\"";
        std::string text;
        if (std::find(before.begin(), before.end(), batch) == before.end() && ReadBytes(batch, text) &&
            text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0)
            return true;
    }
    return false;
}

class RoundTrip : public ::testing::Test
{
protected:
    RoundTrip() : m_product(m_dir.Path(), true) { CleanSystem(); }

    // gameux reads the game definition through mshtml's res: protocol, whose handler key
    // the test prefix's skipped mshtml registration would have made.
    static void SetUpTestSuite() { EnsureResProtocolHandler(); }
    ~RoundTrip() override { CleanSystem(); }

    ScratchDir m_dir;
    SampleProduct m_product;
};
} // namespace

TEST_F(RoundTrip, InstallThenUninstallLeavesOnlyWhatOthersUse)
{
    ASSERT_TRUE(m_product.Write());
    ASSERT_TRUE(Install(m_product.SetupInfoPath())) << "the worker could not install the sample";
    // A second product of the same maker shares dest and dest\Maker.
    const std::string other = m_dir / "dest\\Maker\\Other\\";
    ASSERT_TRUE(WriteBytes(m_dir / "other.kzc", CompressedArchive(BuildWad({{"tool.exe", "tool"}}))));
    ASSERT_TRUE(WriteBytes(m_dir / "other.txt",
                           "DestinationPath " + other + "\nCompanyName " + std::string(SampleProduct::kCompany) +
                               "\nIgnoreProgramGroupCreation 1\nCompressedResourceFilename " + m_dir / "other.kzc\n"));
    ASSERT_TRUE(Install(m_dir / "other.txt"));
    ASSERT_TRUE(WriteBytes(m_dir / "dest\\Maker\\stranger.txt", "not ours"));

    const std::string dest = m_product.Destination();
    const std::string programs = ProgramsFolder(true);
    const std::string group = programs + "KZTest Maker\\Title\\";
    ASSERT_EQ(PathExists(group + "Play.lnk"), m_product.HasLinks());
    ASSERT_EQ(FileBytes(dest + "uninstall.exe"), FileBytes(DeliverablesDir() + "uninstall.exe"));
    EXPECT_EQ(FileBytes(dest + "deinst.log"), m_product.ExpectedRecord());

    // The keys live in the worker's own registry view only: a 32-bit worker on 64-bit Windows
    // writes below WOW6432Node, and its uninstaller has to find them there.
    const REGSAM view = RegistryViewOf(DeliverablesDir() + "Stagehand.exe");
    ASSERT_NE(view, 0u);
    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle"), view),
              (std::map<std::string, RegValue>{{"DisplayName", {REG_SZ, "Maker Title"}},
                                               {"UninstallString", {REG_SZ, "\"" + dest + "uninstall.exe\""}}}));
    EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle2"), view),
              (std::map<std::string, RegValue>{{"DisplayName", {REG_SZ, "Maker Title Tools"}},
                                               {"UninstallString", {REG_SZ, "\"" + dest + "uninstall.exe\" /tools"}}}));
    std::map<std::string, RegValue> counts = RegValues(HKEY_LOCAL_MACHINE, CountKey(), view);
    for (const std::string& folder : m_product.CreatedFolders(programs)) {
        const bool shared = folder == m_dir / "dest" || folder == m_dir / "dest\\Maker";
        EXPECT_EQ(counts["PathReference" + folder], (RegValue{REG_SZ, shared ? "2" : "1"})) << folder;
    }
    const std::vector<std::string> keys = {UninstallKey("KZTestTitle"), UninstallKey("KZTestTitle2"), CountKey()};
    for (const std::string& key : keys)
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, key, OtherRegistryView(view))) << key;
    ASSERT_EQ(GameEntriesPresent(view), 1u);
    ASSERT_EQ(IniValue("win.ini", "windows", "ScreenSaverActive"), "1");
    const std::vector<std::string> before = UninstallBatches();

    ChildProcess child;
    ASSERT_TRUE(child.Start("\"" + dest + "uninstall.exe\"", dest.c_str()));
    HWND frame = WaitForProcessWindow(child.Id(), "#32770", 20000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(WindowTextW(frame), L"Title Uninstall");
    ASSERT_NE(WaitForDescendant(frame, 1014, 10000), nullptr);
    Click(frame, IDOK);
    HWND done = WaitForDescendant(frame, 1019, 30000);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(TextOfW(done),
              ExpectGerman() ? L"Title wurde erfolgreich entfernt!" : L"Title was removed successfully!");
    for (DWORD waited = 0; !RemovalPassDone(before) && waited < 20000; waited += 50)
        Sleep(50);

    // Before Done: the record is undone.
    for (const auto& file : m_product.ExpectedFiles())
        EXPECT_FALSE(PathExists(file.first)) << file.first;
    EXPECT_FALSE(PathExists(dest + "deinst.log"));
    EXPECT_FALSE(PathExists(group + "Play.lnk"));
    EXPECT_FALSE(PathExists(group + "Extras\\Settings.lnk"));
    for (const REGSAM inView : {view, OtherRegistryView(view)}) {
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle"), inView));
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZTestTitle2"), inView));
    }
    EXPECT_EQ(IniValue("system.ini", "BOOT", "SCRNSAVE.EXE"), "");
    EXPECT_EQ(IniValue("win.ini", "windows", "ScreenSaverActive"), "");
    EXPECT_EQ(GameEntriesPresent(view), 0u);
    counts = RegValues(HKEY_LOCAL_MACHINE, CountKey(), view);
    EXPECT_EQ(counts["PathReference" + m_dir / "dest"], (RegValue{REG_SZ, "1"}));
    EXPECT_EQ(counts["PathReference" + m_dir / "dest\\Maker"], (RegValue{REG_SZ, "1"}));
    EXPECT_EQ(counts.count("PathReference" + dest.substr(0, dest.size() - 1)), 0u);
    EXPECT_EQ(counts.count("PathReference" + m_dir / "appdata"), 0u);

    const std::vector<std::string> added = NewBatches(before);
    ASSERT_EQ(added.size(), 1u);
    const std::string batchPath = added[0];
    std::string batch;
    ASSERT_TRUE(ReadBytes(batchPath, batch));
    const std::vector<std::string> lines = SplitLines(batch);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "@echo off");
    EXPECT_EQ(lines[1], "del \"" + dest + "uninstall.exe\"");
    EXPECT_EQ(lines[2], "del \"" + dest + "deinst.ver\"");
    EXPECT_EQ(lines[3], "cd\\");
    EXPECT_EQ(lines.back(), "del \"" + batchPath + "\"") << "the last line has no line end";
    std::vector<std::string> gone;
    for (const std::string& folder : m_product.CreatedFolders(programs))
        if (folder != m_dir / "dest" && folder != m_dir / "dest\\Maker")
            gone.push_back("rd \"" + ShortPath(folder) + "\"");
    std::vector<std::string> rdLines(lines.begin() + 4, lines.end() - 1);
    std::vector<std::string> sortedRd = rdLines, sortedGone = gone;
    std::sort(sortedRd.begin(), sortedRd.end());
    std::sort(sortedGone.begin(), sortedGone.end());
    EXPECT_EQ(sortedRd, sortedGone) << batch;
    auto at = [&](const std::string& folder) {
        return std::find(rdLines.begin(), rdLines.end(), "rd \"" + ShortPath(folder) + "\"") - rdLines.begin();
    };
    EXPECT_LT(at(dest + "data\\levels"), at(dest + "data"));
    EXPECT_LT(at(dest + "data"), at(dest.substr(0, dest.size() - 1)));
    if (m_product.HasLinks()) {
        EXPECT_LT(at(group + "Extras"), at(programs + "KZTest Maker"));
    }

    // Done: the uninstaller ends and its batch cleans up after it.
    Click(frame, IDOK);
    EXPECT_EQ(child.Wait(20000), 0u);
    EXPECT_TRUE(WaitUntilGone(batchPath, 20000));
    EXPECT_TRUE(WaitUntilGone(dest, 5000)) << "the product folder and its subfolders";
    EXPECT_FALSE(PathExists(programs + "KZTest Maker"));
    EXPECT_FALSE(PathExists(m_dir / "appdata"));
    EXPECT_TRUE(PathExists(m_dir / "dest\\Maker\\stranger.txt"));
    EXPECT_TRUE(PathExists(other + "tool.exe")) << "the other product is untouched";
    EXPECT_TRUE(PathExists(other + "deinst.log"));
    DeleteFileA(batchPath.substr(0, batchPath.size() - 4).c_str());
}
