// Setup-info shapes a product maker can plausibly write, installed through the test
// front-end and removed by the installed uninstaller: each shape either installs and then
// uninstalls to nothing, or fails with its code, leaving nothing the uninstaller cannot take.

#include "tests/support/FrontEnd.h"
#include "tests/worker/FaultHelpers.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fault_test;

namespace {
constexpr const char* kCompany = "KZShapeMaker";
constexpr const char* kKey = "KZShapeTitle";

// One setup-info variation and the outcome expected for it. error holds the code from the ERROR
// text, and 0 means the install must succeed.
struct Shape
{
    const char* name;
    std::vector<std::string> lines;  // setup-info lines beyond the common ones; <R> is the scratch root
    std::vector<std::string> script; // sent by the front-end as 1717 lines
    int error;                       // 0: installs
    std::string installed;           // a file the install must have made, below the root
    std::string uninstallString;     // expected value, <D> the destination; empty: not checked
};

class SetupShapes : public ::testing::Test
{
protected:
    // System state is cleared before and after each run, so a failed assertion leaves nothing for
    // the next test.
    SetupShapes() { CleanSystem(); }
    ~SetupShapes() override { CleanSystem(); }

    static void CleanSystem()
    {
        RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey(kKey));
        // Cleared because the nested-key shape would create this key if the worker accepted its
        // name.
        RegRemoveTree(HKEY_LOCAL_MACHINE, UninstallKey("KZShapeMaker"));
        RegRemoveTree(HKEY_LOCAL_MACHINE, CountKey(kCompany));
    }

    std::string Expand(std::string text) const
    {
        // Replaces every <R> with the scratch root. The root ends in a separator, so "<R>dest"
        // becomes a path inside it.
        for (size_t at; (at = text.find("<R>")) != std::string::npos;)
            text.replace(at, 3, m_dir.Path());
        return text;
    }

    // Files and folders below the root that are not the setup's own.
    std::vector<std::string> Product() const
    {
        std::vector<std::string> product;
        // Entries have two leading characters before their relative path, so the comparison starts
        // at offset 2 and skips the setup folder and everything in it.
        for (const std::string& entry : TreeBelow(m_dir.Path()))
            if (entry.compare(2, 6, "setup\\") != 0)
                product.push_back(entry);
        return product;
    }

    ScratchDir m_dir;
};
} // namespace

TEST_F(SetupShapes, InstallAndRemoveToNothingOrFailWithTheirCode)
{
    const std::string dest = "<R>dest\\Title\\";
    // Code 9 comes from an uninstall key with a separator in its name. Code 10 comes from a
    // destination without its trailing separator, which must fail before anything is written.
    const Shape shapes[] = {
        {"redirect climbing with ..",
         {"FilesForAppFolder game.exe,<DP>..\\elsewhere\\"},
         {},
         0,
         "dest\\elsewhere\\game.exe",
         ""},
        {"redirect with forward slashes",
         {"FilesForAppFolder game.exe,<DP>sub/deeper/"},
         {},
         0,
         "dest\\Title\\sub\\deeper\\game.exe",
         ""},
        {"nested uninstall key",
         {"AddUninstallEntry KZShapeMaker\\Title,Title,uninstall.exe"},
         {},
         9,
         "dest\\Title\\game.exe",
         ""},
        {"destination without its separator", {"DestinationPath <R>dest\\Title"}, {}, 10, "", ""},
        {"quoted command",
         {"AddUninstallEntry " + std::string(kKey) + ",Title,\"uninstall.exe\" /quiet"},
         {},
         0,
         "dest\\Title\\game.exe",
         "\"<D>uninstall.exe\" /quiet"},
        {".bat command",
         {"AddUninstallEntry " + std::string(kKey) + ",Title,uninst.bat /s"},
         {},
         0,
         "dest\\Title\\game.exe",
         "\"<D>uninst.bat\" /s"},
        {"plain command with arguments",
         {"AddUninstallEntry " + std::string(kKey) + ",Title,uninstall.exe /x.exe 1"},
         {},
         0,
         "dest\\Title\\game.exe",
         "\"<D>uninstall.exe\" /x.exe 1"},
        {"front-end lines ending in CR",
         {},
         {"ApplicationName Game\r", "CompanyName " + std::string(kCompany) + "\r"},
         0,
         "dest\\Title\\game.exe",
         ""},
    };
    // One archive serves every shape: game.exe as 5000 seeded random bytes and a.dat inside a data
    // folder.
    const std::string archive = CompressedArchive(BuildWad({{"game.exe", RandomBytes(5000, 7)}, {"data\\a.dat", "a"}}));
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string setup = m_dir / "setup\\";
        CreateDirectoryA(setup.c_str(), nullptr);
        ASSERT_TRUE(WriteBytes(setup + "data.kzc", archive));
        std::string info = "DestinationPath " + Expand(dest) + "\r\nApplicationName Title\r\nCompanyName " + kCompany +
                           "\r\nIgnoreProgramGroupCreation 1\r\nCompressedResourceFilename " + setup + "data.kzc\r\n";
        // A default uninstall entry is added only when the shape has none of its own, so no shape
        // ends up with two.
        const bool ownKey = std::any_of(shape.lines.begin(), shape.lines.end(),
                                        [](const std::string& l) { return l.rfind("AddUninstallEntry", 0) == 0; });
        if (!ownKey)
            info += "AddUninstallEntry " + std::string(kKey) + ",Title,uninstall.exe\r\n";
        for (const std::string& line : shape.lines)
            info += Expand(line) + "\r\n";
        ASSERT_TRUE(WriteBytes(setup + "setup.txt", info));

        FrontEndRun run;
        run.setupInfo = setup + "setup.txt";
        // These lines reach the worker as 1717 messages after the file is read, so the CR shape
        // tests how the message path strips them.
        run.scriptLines = shape.script;
        run.timeoutMs = 30000;
        const FrontEndResult result = RunFrontEnd(run);
        ASSERT_TRUE(result.ran);
        ASSERT_FALSE(result.texts.empty());
        // PROGRESS 100 comes last whether or not the run failed.
        EXPECT_EQ(result.texts.back(), "PROGRESS 100");
        EXPECT_EQ(ErrorText(result.texts), shape.error ? "ERROR " + std::to_string(shape.error) : "no error");
        if (!shape.installed.empty()) {
            EXPECT_TRUE(PathExists(m_dir / shape.installed)) << ::testing::PrintToString(Product());
        }
        if (!shape.uninstallString.empty()) {
            std::string expected = shape.uninstallString;
            expected.replace(expected.find("<D>"), 3, Expand(dest));
            EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, UninstallKey(kKey))["UninstallString"],
                      (RegValue{REG_SZ, expected}));
        }
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("KZShapeMaker"))) << "a nested key was made";

        const std::string destination = Expand(dest);
        // The uninstaller runs only where one was installed. Shapes that fail before step 8 have
        // none.
        if (PathExists(destination + "uninstall.exe")) {
            std::string failure;
            ASSERT_TRUE(RunUninstaller(destination, failure)) << failure;
        }
        // A failure ends the run before step 12 counts the folders, so they stay, empty.
        std::vector<std::string> left = Product();
        if (shape.error != 0)
            left.erase(std::remove_if(left.begin(), left.end(), [](const std::string& e) { return e[0] == 'd'; }),
                       left.end());
        EXPECT_EQ(left, std::vector<std::string>{});
        EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(kKey)));
        // No folder count may survive the uninstall or be left by a failed run.
        EXPECT_EQ(RegValues(HKEY_LOCAL_MACHINE, CountKey(kCompany)).size(), 0u);
        if (shape.error == 10) {
            EXPECT_EQ(Product(), std::vector<std::string>{}) << "nothing is written";
        }
        // Each shape starts from an empty destination and clean registry keys.
        RemoveTree(m_dir / "dest");
        CleanSystem();
    }
}
