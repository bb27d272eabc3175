// Texts of the uninstaller from the real uninstall.exe's scripts, in the language that LANG
// gives the Wine process, and the start-up pieces that do not need a window.

#include "core/StringUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/uninstall/UninstallTestHelpers.h"
#include "uninstall/Uninstall.h"

#include <gtest/gtest.h>

#include <map>

using namespace uninst_test;

namespace {
// Checks the uninstaller's text lookup against the Lua text script in uninstall.exe's resources,
// and the start-up helpers that need no window. The fixture gives a CUninstall the uninstaller's
// module handle and a fresh Lua state, and loads the script. It then sets the application name and
// destination that placeholders read; LoadText must succeed before any lookup. Each row of kTexts
// is compared with GetText in whichever language ExpectGerman reports. The remaining tests build
// their own CUninstall and call LoadText, DestinationFromModulePath, ReadRecord and
// SplitRecordLine directly.
struct TextRow
{
    const char* key;
    const wchar_t* german;
    const wchar_t* english;
};

// With the application name "Game".
const TextRow kTexts[] = {
    {"ButtonNext", L"&Weiter", L"&Next"},
    {"ButtonCancel", L"A&bbruch", L"Cancel"},
    {"ButtonDone", L"Fertig", L"Done"},
    {"ErrorTitle", L"Fehler!", L"Error!"},
    {"ErrorMissingLog",
     L"Die Datei DEINST.LOG wurde nicht gefunden!\nDie Deinstallation kann nicht ordnungsgem\u00e4\u00df "
     L"ausgef\u00fchrt werden!",
     L"The file DEINST.LOG could not be found!\nRemove is not possible!"},
    {"ErrorNotAdmin", L"Bitte wiederholen Sie die Deinstallation mit Administratorrechten.",
     L"Please retry the uninstall with administrator rights."},
    {"CancelTitle", L"Setup abbrechen?", L"Cancel Uninstall?"},
    {"CancelInfo", L"Die Deinstallation wird abgebrochen. Sind Sie sicher?",
     L"Uninstall will be cancelled. Are you sure?"},
    {"UninstallInfo", L"Dieses Programm entfernt Game von Ihrem Rechner.", L"This program removes Game from your PC."},
    {"UninstallInfoShort", L"Game entfernen", L"Remove Game"},
    {"UninstallDone", L"Game wurde erfolgreich entfernt!", L"Game was removed successfully!"},
    {"ProgressInfo", L"Bitte haben Sie etwas Geduld.", L"Please be patient."},
    {"ProgressDeleteFiles", L"L\u00f6sche Dateien...", L"Deleting files..."},
    {"ResultFailed", L"Die Deinstallation ist fehlgeschlagen.", L"Uninstall failed."},
};

class UninstallTexts : public ::testing::Test
{
protected:
    // The module handle has to be set before LoadText, which looks for the script in that module's
    // resources. The name Game is only set after loading, yet rows such as UninstallInfo expect
    // it, so the name is inserted no earlier than lookup.
    void SetUp() override
    {
        ASSERT_NE(UninstallerResources(), nullptr);
        m_app.m_hInstance = UninstallerResources();
        m_app.m_pLua = Lua4::Open(0);
        ASSERT_TRUE(m_app.LoadText());
        m_app.m_strAppName = "Game";
        m_app.m_strDestination = "c:\\Games\\Game\\";
    }
    void TearDown() override { m_app.ExitInstance(); }

    CUninstall m_app;
};
} // namespace

// The first expectation ties the Wine user locale to LANG, so a wrong environment shows up apart
// from wrong texts. The stack height is taken before every lookup, the unknown key included, and
// compared after, so any lookup that left a value on the Lua stack fails the last check.
TEST_F(UninstallTexts, LanguageOfTheUserPicksTheScript)
{
    const bool german = ExpectGerman();
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()) == LANG_GERMAN, german) << "LANG did not reach Wine";
    const int top = lua_gettop(m_app.m_pLua);
    for (const TextRow& row : kTexts) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(AnsiToWide(m_app.GetText(row.key)), std::wstring(german ? row.german : row.english));
    }
    // An unknown key gives a fixed marker text ending in a newline, not an empty string.
    EXPECT_EQ(m_app.GetText("NoSuchKey"), "Invalid Text-Key!\n");
    EXPECT_EQ(lua_gettop(m_app.m_pLua), top) << "every lookup pops its value";
}

TEST_F(UninstallTexts, ExpandPlaceholders)
{
    // The fixture leaves the Windows directory unset, and the <WP> case below reads it.
    m_app.m_strWindowsDir = "C:\\windows\\";
    // Traced cases: an unknown tag such as <XY> and the lower-case <an> vanish. A > with no <
    // before it stays. An unclosed <AN at the end drops away. <<AN>> gives Game> because one < is
    // consumed and the last > kept. <DP> inserts the destination with its trailing backslash.
    const std::pair<const char*, const char*> cases[] = {
        {"<AN> <DD>:", "Game C:"}, {"<XY>text", "text"}, {"a > b", "a > b"},
        {"open <AN", "open "},     {"<<AN>>", "Game>"},  {"<DP>x", "c:\\Games\\Game\\x"},
        {"<WP>", "C:\\windows\\"}, {"<an>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_app.ExpandPlaceholders(c.first), c.second) << c.first;
}

// The test executable carries no script, so LoadText fails and logs the missing resource. Every
// later GetText then falls back to the invalid-key marker.
TEST(UninstallStartup, TextScriptMissingFromTheModule)
{
    LogCapture capture;
    CUninstall app;
    app.m_hInstance = GetModuleHandleA(nullptr); // the test program carries no scripts
    app.m_pLua = Lua4::Open(0);
    EXPECT_FALSE(app.LoadText());
    EXPECT_TRUE(capture.Contains("CUninstall::LoadText  \"TEXTE\" (TEMPLATE) not found"));
    EXPECT_EQ(app.GetText("ButtonNext"), "Invalid Text-Key!\n");
    app.ExitInstance();
}

TEST(UninstallStartup, DestinationFromModulePath)
{
    struct Case
    {
        const char* path;
        DWORD bufferSize;
        bool ok;
        const char* destination;
    } cases[] = {
        {"C:\\Games\\Game\\uninstall.exe", MAX_PATH, true, "C:\\Games\\Game\\"},
        {"C:\\Games\\Game\\uninstaller.exe", MAX_PATH, true, "C:\\Games\\Game\\un"},
        {"C:\\u.exe", MAX_PATH, true, ""},
        {"C:\\Games\\Game\\uninstall.exe", 27, false, ""}, // filled the buffer: maybe cut
        {"", MAX_PATH, false, ""},
    };
    for (const Case& c : cases) {
        std::string destination;
        // Mimics GetModuleFileName, which reports the buffer size when the path was cut, by
        // clamping the string length to the buffer size.
        const DWORD length = static_cast<DWORD>(std::min<size_t>(strlen(c.path), c.bufferSize));
        EXPECT_EQ(DestinationFromModulePath(c.path, length, c.bufferSize, destination), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(destination, c.destination) << c.path;
        }
    }
}

// Every line is kept verbatim and in order, including unknown codes, bare codes and a last line
// without CRLF. The last PN wins, Second over First, and the last CN wins too, leaving the company
// empty though an earlier line named Maker. A destination folder that does not exist makes
// ReadRecord fail.
TEST(UninstallStartup, ReadRecordKeepsEveryLineAndTheLastNames)
{
    ScratchDir dir;
    ASSERT_TRUE(WriteBytes(dir / "deinst.log",
                           "PN First\r\nCN Maker\r\nNC game.exe\r\nXY unknown\r\nPN Second\r\nIS\r\nCN\r\nlast"));
    CUninstall app;
    app.m_strDestination = dir.Path();
    ASSERT_TRUE(app.ReadRecord());
    const std::list<std::string> expected = {"PN First",  "CN Maker", "NC game.exe", "XY unknown",
                                             "PN Second", "IS",       "CN",          "last"};
    EXPECT_EQ(app.m_listLines, expected);
    EXPECT_EQ(app.m_strAppName, "Second");
    EXPECT_EQ(app.m_strCompany, "") << "a CN line of fewer than four characters names nobody";
    EXPECT_FALSE(app.m_fileDeinstLog.IsGood()) << "the record is closed again";

    CUninstall missing;
    missing.m_strDestination = dir / "nowhere\\";
    EXPECT_FALSE(missing.ReadRecord());
}

// The code is the first two characters, and the value starts at the fourth and exists only from
// six characters on. So NC abc gives abc, while IS and the empty line yield no value.
TEST(UninstallStartup, SplitRecordLine)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"NC readme.txt", "NC", "readme.txt"},
        {"NC ab", "NC", ""}, // five characters: no value
        {"NC abc", "NC", "abc"},
        {"IS", "IS", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const RecordLine split = SplitRecordLine(std::get<0>(c));
        EXPECT_EQ(split.code, std::get<1>(c));
        EXPECT_EQ(split.value, std::get<2>(c));
    }
}
