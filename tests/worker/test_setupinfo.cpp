/*
 * Tests how setup-info text becomes a store of scalar values, per-key lists and typed entries, and
 * how placeholders expand from that store. Most cases build a fresh StagehandProbe, feed it single
 * lines with StoreSetupInfoLine or whole file text with StoreSetupInfoText, then read the result
 * back through GetSetupString, GetFilesForAppFolder, GetFilesToCopy, GetEntries or
 * ExpandPlaceholders. Number parsing is checked on a bare SetupInfo through Set and GetInt.
 * Placeholder cases call PrepareSteps first, so the progress and error placeholders have a defined
 * starting state.
 */
#include "worker/SetupInfo.h"
#include "worker/StagehandProbe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// One input line and the scalar key and value it must leave in the store.
struct StoreCase
{
    const char* name;
    std::string line;
    std::string key;   // scalar key expected in the store
    std::string value; // its value
};

TEST(SetupInfoLines, ScalarLinesSplitAtTheFirstBlank)
{
    // Only the first blank splits the line. A line without a blank stores its key with an empty
    // value, and a leading blank gives the empty key. A single line keeps its trailing CR.
    const StoreCase cases[] = {
        {"plain", "DestinationPath C:\\Games\\Title\\", "DestinationPath", "C:\\Games\\Title\\"},
        {"further blanks stay", "ApplicationName My  Game ", "ApplicationName", "My  Game "},
        {"key alone", "UpdateMode", "UpdateMode", ""},
        {"empty line", "", "", ""},
        {"leading blank", " rest of it", "", "rest of it"},
        {"carriage return kept", "DestinationPath C:\\x\\\r", "DestinationPath", "C:\\x\\\r"},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        StagehandProbe worker;
        worker.StoreSetupInfoLine(c.line);
        EXPECT_EQ(worker.GetSetupString(c.key), c.value);
    }
}

TEST(SetupInfoLines, KeysAreCaseSensitiveAndLaterLinesReplace)
{
    StagehandProbe worker;
    worker.StoreSetupInfoLine("DestinationPath C:\\A\\");
    // Keys compare case-sensitively, so this line is a separate key and does not replace the
    // first.
    worker.StoreSetupInfoLine("destinationpath C:\\B\\");
    EXPECT_EQ(worker.GetSetupString("DestinationPath"), "C:\\A\\");
    worker.StoreSetupInfoLine("DestinationPath C:\\C\\");
    EXPECT_EQ(worker.GetSetupString("DestinationPath"), "C:\\C\\");
    EXPECT_EQ(worker.GetSetupString("destinationpath"), "C:\\B\\");
    EXPECT_EQ(worker.GetSetupString("Missing"), "");
}

TEST(SetupInfoLines, FileTextSplitsAtLineFeedsAndDropsTrailingCarriageReturns)
{
    StagehandProbe lf;
    // In file text every trailing CR before the LF goes, so "2\r\r\n" stores "2". A 1717 message
    // drops only one CR.
    lf.StoreSetupInfoText("ApplicationName Game\nCompanyName Maker\nVersionToInstall 2\r\r\n");
    StagehandProbe crlf;
    crlf.StoreSetupInfoText("ApplicationName Game\r\nCompanyName Maker\r\nVersionToInstall 2\r\n");
    for (StagehandProbe* worker : {&lf, &crlf}) {
        EXPECT_EQ(worker->GetSetupString("ApplicationName"), "Game");
        EXPECT_EQ(worker->GetSetupString("CompanyName"), "Maker");
        EXPECT_EQ(worker->GetSetupString("VersionToInstall"), "2");
    }
    StagehandProbe inner;
    // A CR inside a line stays, and a last line without an LF is still stored.
    inner.StoreSetupInfoText("ApplicationName a\rb\nLast line");
    EXPECT_EQ(inner.GetSetupString("ApplicationName"), "a\rb");
    EXPECT_EQ(inner.GetSetupString("Last"), "line");
}

TEST(SetupInfoLines, ListKeysBuildListsAndEntries)
{
    StagehandProbe worker;
    // FilesForAppFolder splits at its first comma into a name-to-target map, where a later line
    // replaces an earlier one and a line without a comma is dropped. FileToCopy keeps duplicates
    // in order. Link lines need exactly three fields, and uninstall lines at least three. Lines
    // with a wrong number of fields are dropped.
    worker.StoreSetupInfoText("FilesForAppFolder a.dll,<WP>sub,x\n"
                              "FilesForAppFolder b.dll,<DP>old\\\n"
                              "FilesForAppFolder b.dll,<DP>new\\\n"
                              "FilesForAppFolder nocomma\n"
                              "FileToCopy readme.txt\n"
                              "FileToCopy readme.txt\n"
                              "CreateProgramGroup Maker\\Title\n"
                              "CreateProgramLink Play,game.exe,-window\n"
                              "CreateProgramLink Play,,-window\n"
                              "CreateProgramLink Readme,readme.txt,\n"
                              "CreateProgramLink Readme,readme.txt,,\n"
                              "CreateProgramLink Two,parts\n"
                              "AddUninstallEntry Key,Name,uninstall.exe\n"
                              "AddUninstallEntry Key,Name\n");

    std::map<std::string, std::string> folders = worker.GetFilesForAppFolder();
    EXPECT_EQ(folders, (std::map<std::string, std::string>{{"a.dll", "<WP>sub,x"}, {"b.dll", "<DP>new\\"}}));
    EXPECT_EQ(worker.GetFilesToCopy(), (std::list<std::string>{"readme.txt", "readme.txt"}));
    EXPECT_EQ(worker.GetSetupString("FilesForAppFolder"), "");

    struct Expected
    {
        int type;
        std::string arg1, arg2, arg3;
    };
    const std::vector<Expected> expected = {
        {ProgramGroup, "Maker\\Title", "", ""},
        {ProgramLink, "game.exe", "Play", "-window"},
        {ProgramLink, "", "Play", "-window"},
        {ProgramLink, "readme.txt", "Readme", ""},
        {UninstallEntry, "Key", "Name", "uninstall.exe"},
    };
    std::list<SetupEntry> entries = worker.GetEntries();
    ASSERT_EQ(entries.size(), expected.size());
    auto it = entries.begin();
    for (const Expected& e : expected) {
        EXPECT_EQ(it->m_nType, e.type);
        EXPECT_EQ(it->m_strArg1, e.arg1);
        EXPECT_EQ(it->m_strArg2, e.arg2);
        EXPECT_EQ(it->m_strArg3, e.arg3);
        EXPECT_EQ(it->m_strArg4, "");
        ++it;
    }
}

TEST(SetupInfoStore, NumbersReadLikeTheSetupInfoWritesThem)
{
    // Leading blanks are skipped and trailing junk is ignored. "0x" and "#" both mean hex, so
    // "#1F" gives 31. A non-number gives 0.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"abc", 0}, {"0", 0}, {"1", 1}, {"42abc", 42}, {"0x10", 16}, {"#1F", 31}, {"  7", 7}, {"-3", -3},
    };
    SetupInfo info;
    EXPECT_EQ(info.GetInt("Missing"), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        info.Set("N", c.first);
        EXPECT_EQ(info.GetInt("N"), c.second);
    }
}

TEST(Placeholders, ExpandFromTheStoreInOnePass)
{
    StagehandProbe worker;
    worker.PrepareSteps(nullptr);
    worker.StoreSetupInfoText("DestinationPath c:\\G\\\n"
                              "SetupRunPath d:\\setup\\\n"
                              "ApplicationName Game\n"
                              "CompanyName Maker\n"
                              "WindowsAppDataForInvokingUser C:\\AppData\\\n"
                              "RequiredDXVersionMajor 9\n"
                              "RequiredDXVersionMinor 3\n"
                              "Tricky <DP>\n");
    // Drive placeholders are the uppercased first letter of the path. <DX> pads the minor version
    // to two digits, so 9 and 3 give "9.03". Unknown, lowercase or unclosed names expand to
    // nothing, and a stray '<' is dropped up to the next '<'. A lone '>' stays.
    const std::pair<const char*, std::string> cases[] = {
        {"<DP>bin", "c:\\G\\bin"},
        {"<DD>", "C"},
        {"<SP>x", "d:\\setup\\x"},
        {"<SD>", "D"},
        {"<AN> by <CN>", "Game by Maker"},
        {"<AP>", "C:\\AppData\\"},
        {"<WP>", worker.GetWindowsDir()},
        {"<PR>/<EN>", "0/0"},
        {"<ED>", "ErrorAllesKaputt"},
        {"<DX>", "9.03"},
        {"<PG>", ""},
        {"<DP", ""},
        {"a<b<DP>c", "ac:\\G\\c"},
        {"x>y", "x>y"},
        {"<XY>", ""},
        {"<dp>", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(worker.ExpandPlaceholders(c.first), c.second);
    }
    // Values are not expanded again.
    EXPECT_EQ(worker.GetSetupString("Tricky"), "<DP>");

    StagehandProbe empty;
    // Without DestinationPath or SetupRunPath both drive placeholders are empty.
    EXPECT_EQ(empty.ExpandPlaceholders("[<SD><DD>]"), "[]");
}

TEST(Placeholders, ProgramGroupIsTheFirstGroupEntry)
{
    StagehandProbe worker;
    // Link lines before the groups do not matter. <PG> comes from the first group entry, not the
    // last one.
    worker.StoreSetupInfoLine("CreateProgramLink Play,game.exe,");
    worker.StoreSetupInfoLine("CreateProgramGroup Maker\\First");
    worker.StoreSetupInfoLine("CreateProgramGroup Maker\\Second");
    EXPECT_EQ(worker.ExpandPlaceholders("<PG>\\Play"), "Maker\\First\\Play");
}

} // namespace
