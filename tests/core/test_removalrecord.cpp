// The check every removal-record line passes: a hostile record must not reach beyond what
// an install of the product can have created.

#include "core/RemovalRecord.h"

#include <gtest/gtest.h>

namespace {
// Destination folder, ending in a backslash; relative NC and CL values in the table are joined
// straight onto it, so "readme.txt" becomes "C:\\Games\\Game\\readme.txt".
const std::string kDest = "C:\\Games\\Game\\";
// Windows folder passed as the base for WC values, so "saver.scr" becomes
// "C:\\windows\\saver.scr".
const std::string kWin = "C:\\windows\\";
} // namespace

// In the table, NC takes a relative value under the destination or an absolute one as it stands,
// while CL and WC take only values that stay under their own base. KD must lie inside the
// destination and gains a trailing backslash, so "saves" gives "...\\saves\\"; a shared prefix
// such as "GameOther" does not count as inside. Any "..", bare drive root, empty value or line
// break is refused.
TEST(RecordCheck, HostileAndOrdinaryLines)
{
    struct Case
    {
        const char* code;
        std::string value;
        bool accepted;
        std::string target;
    } cases[] = {
        {"NC", "readme.txt", true, kDest + "readme.txt"},
        {"NC", "data\\level1.dat", true, kDest + "data\\level1.dat"},
        {"NC", "C:\\Windows\\x.dll", true, "C:\\Windows\\x.dll"},
        {"NC", "c:\\Users\\Public\\Desktop\\Game.lnk", true, "c:\\Users\\Public\\Desktop\\Game.lnk"},
        {"NC", "1:\\x", false, ""}, // relative by its form, but no plain name
        {"NC", "..\\other\\file.txt", false, ""},
        {"NC", "data\\..\\..\\file.txt", false, ""},
        {"NC", "C:\\Games\\..\\boot.ini", false, ""},
        {"NC", "C:\\", false, ""},
        {"NC", "", false, ""},
        {"NC", "evil\r\nfile", false, ""},
        {"CL", "cache.bin", true, kDest + "cache.bin"},
        {"CL", "C:\\Other\\cache.bin", false, ""},
        {"CL", "..\\cache.bin", false, ""},
        {"WC", "saver.scr", true, kWin + "saver.scr"},
        {"WC", "system32\\kernel32.dll", false, ""},
        {"WC", "..", false, ""},
        {"KD", kDest + "saves\\", true, kDest + "saves\\"},
        {"KD", kDest + "saves", true, kDest + "saves\\"},
        {"KD", kDest, true, kDest},
        {"KD", "C:\\Windows\\", false, ""},
        {"KD", "C:\\Games\\GameOther\\", false, ""}, // shares a prefix only
        {"KD", "C:\\", false, ""},
        {"KD", kDest + "..\\", false, ""},
        {"CI", "C:\\Games\\Maker", true, "C:\\Games\\Maker"},
        {"CI", "C:\\x\" & calc & \"", false, ""},
        {"CI", "C:\\x\r\ndel C:\\y", false, ""},
        {"CI", "C:\\", false, ""},
        {"CI", "relative\\folder", false, ""},
        {"SD", "C:\\Games\\Maker\\", true, "C:\\Games\\Maker\\"},
        {"SD", "C:\\Games\\100%done", true, "C:\\Games\\100%done"}, // escaped when written
        {"RK", "Game", true, "Game"},
        {"RK", "", false, ""},
        {"RK", "..\\..\\Run", false, ""},
        {"GE", "{00112233-4455-6677-8899-AABBCCDDEEFF}", true, "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
        {"IN", "[my.ini][Options][Size]", true, "[my.ini][Options][Size]"},
        {"IN", "[my.ini][Opt\nions][Size]", false, ""},
    };
    // Each accepted value must map to exactly the expected target, and each refused one must give
    // a non-empty reason, so no refusal goes unexplained. Code and value are streamed into the
    // failure message to name the case.
    for (const Case& c : cases) {
        const RecordCheck check = CheckRecordValue(c.code, c.value, kDest, kWin);
        EXPECT_EQ(check.accepted, c.accepted) << c.code << " " << c.value;
        if (c.accepted) {
            EXPECT_EQ(check.target, c.target) << c.code << " " << c.value;
        } else {
            EXPECT_STRNE(check.reason, "") << c.code << " " << c.value;
        }
    }
}

// With the destination itself a drive root, KD refuses both the root and a folder below it, so
// lying inside such a destination is not enough.
TEST(RecordCheck, KeepsAwayFromADriveRootDestination)
{
    EXPECT_FALSE(CheckRecordValue("KD", "C:\\", "C:\\", kWin).accepted);
    EXPECT_FALSE(CheckRecordValue("KD", "C:\\Windows\\", "C:\\", kWin).accepted);
}

// The writer puts down only lines that read back as written and pass the reader's check.
TEST(RecordCheck, LinesToWrite)
{
    const struct
    {
        std::string line;
        bool accepted;
    } cases[] = {
        {"PN Title", true},
        {"PN ", true},
        {"CN ab", true}, // PN and CN are read from the fourth character on
        {"PN Title\r", false},
        {"IS", true},
        {"NC game.exe", true},
        {"NC ab", false}, // reads back as an empty value
        {"NC " + kDest + "ab", true},
        {"NC " + kDest + "..\\elsewhere\\game.exe", false},
        {"NC C:\\Games\\elsewhere\\game.exe", true},
        {"NC", false},
        {"NCgame.exe", false},
        {"SD C:\\Games\\Game\\", true},
        {"SD C:\\Games\\Game\\..", false},
        {"RK Title", true},
        {"RK Maker\\Title", false},
        {"RK a\r\nNC x.dll", false},
    };
    // PrintToString quotes the line with its escapes, so a case holding "\r" or "\r\n" stays
    // readable in a failure message.
    for (const auto& c : cases) {
        const RecordCheck check = CheckLineToWrite(c.line, kDest, kWin);
        EXPECT_EQ(check.accepted, c.accepted) << ::testing::PrintToString(c.line);
    }
    // A record line is the code, followed by one space and the value only when there is a value.
    EXPECT_EQ(MakeRecordLine("IS", ""), "IS");
    EXPECT_EQ(MakeRecordLine("NC", "game.exe"), "NC game.exe");
    // A two-character name gets the destination put in front, matching the LinesToWrite cases
    // where "NC ab" is refused but "NC " + kDest + "ab" is accepted; a longer name comes back as
    // it is.
    EXPECT_EQ(NewFileArgument(kDest, "ab"), kDest + "ab");
    EXPECT_EQ(NewFileArgument(kDest, "abc"), "abc");
}

// CanonicalPath folds "." and "..", turns "/" into "\\" and keeps a trailing backslash, and ".."
// above the drive root stops at the root. A path without a drive letter, colon and separator at
// its start gives "", as do UNC paths and the empty string.
TEST(RecordCheck, CanonicalPaths)
{
    const struct
    {
        const char* path;
        const char* canonical;
    } cases[] = {
        {"C:\\Games\\Title\\..\\elsewhere\\", "C:\\Games\\elsewhere\\"},
        {"C:\\Games\\Title\\sub/deeper/", "C:\\Games\\Title\\sub\\deeper\\"},
        {"C:/Games/Title/", "C:\\Games\\Title\\"},
        {"C:\\Games\\.\\Title", "C:\\Games\\Title"},
        {"C:\\..\\..\\x", "C:\\x"},
        {"Games\\Title\\", ""},
        {"\\Games\\", ""},
        {"C:Games\\", ""},
        {"\\\\server\\share\\", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanonicalPath(c.path), c.canonical) << c.path;
}
