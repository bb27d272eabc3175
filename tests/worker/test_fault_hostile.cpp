// Hostile inputs for the whole worker: archive directories and names, and setup-info values
// that try to leave the destination, reach devices or streams, or forge record lines. Each
// run must end in time with an error code and "PROGRESS 100", writing nothing outside.

#include "tests/support/WadWriter.h"
#include "tests/worker/FaultHelpers.h"
#include "tests/worker/ProductFixture.h"
#include "tests/worker/SystemProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fault_test;

namespace {
// Time limit handed to TestForeman::Run for each worker run; every test asserts timedOut is false
// before it looks at the texts, so a hang fails the case instead of being read as output.
constexpr DWORD kRunLimitMs = 20000;

class HostileTest : public ::testing::Test
{
protected:
    // The paths are built from m_dir, which works only because m_dir is declared before
    // m_destination and m_setup and so is constructed first; moving the fields would build them
    // from an unconstructed ScratchDir. Both paths end in a backslash so file names can be
    // appended directly.
    HostileTest() : m_destination(m_dir / "dest\\Title\\"), m_setup(m_dir / "setup\\")
    {
        // Only the setup folder is made here; the destination folder is not created, so each run
        // starts without it.
        CreateDirectoryA(m_setup.c_str(), nullptr);
    }

    // Writes the archive and a CRLF setup info into the setup folder, then runs the worker on it;
    // script lines go to TestForeman::Run as given, and the record-forging and over-long cases
    // depend on them taking effect.
    WorkerRun Install(const std::string& compressed, const std::vector<std::string>& script = {},
                      const std::string& extraLines = "")
    {
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the run.
        EXPECT_TRUE(WriteBytes(m_setup + "data.kzc", compressed));
        EXPECT_TRUE(
            WriteBytes(m_setup + "setup.txt", "DestinationPath " + m_destination +
                                                  "\r\nApplicationName Title\r\nCompanyName KZHostile\r\n"
                                                  "IgnoreProgramGroupCreation 1\r\nCompressedResourceFilename " +
                                                  m_setup + "data.kzc\r\n" + extraLines));
        TestForeman foreman;
        return foreman.Run(m_setup + "setup.txt", 0, kRunLimitMs, script);
    }

    // Files in the scratch folder outside the destination, the setup folder excepted.
    std::vector<std::string> FilesOutside() const
    {
        std::vector<std::string> outside;
        for (const std::string& entry : TreeBelow(m_dir.Path())) {
            // Each entry carries a two-character prefix whose first character 'f' marks a file;
            // directories are skipped, so only files left outside count.
            const std::string file = entry.substr(2);
            // rfind(prefix, 0) == 0 is a starts-with test: "dest\Title\ok.txt" is inside, while
            // "dest\escaped.txt", which is where "..\escaped.txt" would land from the destination,
            // is reported.
            if (entry[0] == 'f' && file.rfind("dest\\Title\\", 0) != 0 && file.rfind("setup\\", 0) != 0)
                outside.push_back(file);
        }
        return outside;
    }

    ScratchDir m_dir;
    std::string m_destination;
    std::string m_setup;
};
} // namespace

// Each hostile name travels with a valid "ok.txt" so the archive is otherwise sound; the run must
// report an error but still exit 0, end with "PROGRESS 100" and leave nothing outside the
// destination.
TEST_F(HostileTest, ArchiveNamesThatLeaveTheDestinationAreRefused)
{
    const char* names[] = {
        "..\\escaped.txt",
        "data\\..\\..\\escaped.txt",
        "C:\\kzhostile_drive.txt",
        "\\kzhostile_rooted.txt",
        "a.txt:hidden",
        "line\r\nbreak.txt",
        "lf\nonly.txt",
        "",
        "data\\\\double.txt",
        "..",
        "NUL",
        "data\\CON",
        "COM1.txt",
        "trailing.",
        "/slash\\..\\..\\x.txt",
    };
    // The same setup folder serves every name: Install overwrites data.kzc and setup.txt, and the
    // destination is removed at the end of each pass so the next name starts without it.
    for (const char* name : names) {
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        WorkerRun run = Install(CompressedArchive(BuildWad({{"ok.txt", "fine"}, {name, "hostile"}})));
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        ASSERT_FALSE(run.texts.empty());
        EXPECT_EQ(run.texts.back(), "PROGRESS 100");
        EXPECT_NE(ErrorText(run.texts), "no error") << "the hostile name was accepted";
        EXPECT_EQ(FilesOutside(), std::vector<std::string>{});
        EXPECT_FALSE(PathExists("C:\\kzhostile_drive.txt"));
        EXPECT_FALSE(PathExists("C:\\kzhostile_rooted.txt"));
        // Deleting after the checks keeps a file left by one name from failing every later name
        // and later runs.
        DeleteFileA("C:\\kzhostile_drive.txt");
        DeleteFileA("C:\\kzhostile_rooted.txt");
        RemoveTree(m_dir / "dest");
    }
}

TEST_F(HostileTest, BrokenDirectoriesEndWithAnError)
{
    const std::string data(64, 'd');
    struct Case
    {
        const char* name;
        std::string wad;
    };
    // For the wrap case, 0xFFFFFFF0 + 0x20 = 0x100000010, which in 32-bit arithmetic becomes 0x10,
    // an offset that looks in range; the other cases give a size, an entry count or a name length
    // far beyond the 64 data bytes, or a header of only 22 bytes.
    const Case cases[] = {
        {"offset wraps past 4 GiB", WadHeader(1) + WadDirEntry("a.txt", 0xFFFFFFF0u, 0x20) + data},
        {"size beyond the archive", WadHeader(1) + WadDirEntry("a.txt", 27 + 25, 0x7FFFFFFF) + data},
        {"huge count, short directory", WadHeader(0xFFFFFFFFu) + WadDirEntry("a.txt", 27, 4) + data},
        {"name length beyond the archive", WadHeader(1) + WadDirEntryRaw(0xFFFFFFF0u, "a.txt", 27, 4) + data},
        {"header cut short", std::string(22, 'h')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The broken directory is compressed whole, so decompression succeeds and the fault is met
        // only when the directory is read.
        WorkerRun run = Install(CompressedArchive(c.wad));
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u);
        ASSERT_FALSE(run.texts.empty());
        EXPECT_EQ(run.texts.back(), "PROGRESS 100");
        EXPECT_NE(ErrorText(run.texts), "no error");
        EXPECT_EQ(FilesOutside(), std::vector<std::string>{});
        RemoveTree(m_dir / "dest");
    }
}

// The record is checked only if deinst.log was written; a run that refuses the value and writes no
// record also passes. No exit code is required here.
TEST_F(HostileTest, SetupValuesCannotForgeRecordLines)
{
    const std::string archive = CompressedArchive(BuildWad({{"ok.txt", "fine"}}));
    struct Case
    {
        const char* name;
        std::vector<std::string> script;
    };
    const Case cases[] = {
        {"CR LF in the product name", {"ApplicationName Title\r\nNC C:\\kzhostile_victim.txt"}},
        {"LF in the company name", {"CompanyName KZ\nWC system.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerRun run = Install(archive, c.script);
        ASSERT_FALSE(run.timedOut);
        ASSERT_FALSE(run.texts.empty());
        EXPECT_EQ(run.texts.back(), "PROGRESS 100");
        std::string record;
        if (ReadBytes(m_destination + "deinst.log", record)) {
            // The search includes the break, so the text may survive inside an escaped value but
            // must never begin a line of its own; "\nWC" catches both LF and CRLF forms.
            EXPECT_EQ(record.find("\r\nNC C:\\kzhostile_victim.txt"), std::string::npos) << record;
            EXPECT_EQ(record.find("\nWC system.ini"), std::string::npos) << record;
        }
        RemoveTree(m_dir / "dest");
    }
}

// Over-long values may be accepted or refused; the test asks only for an orderly end in time, not
// for an error code.
TEST_F(HostileTest, OverLongValuesEndInTime)
{
    const std::string archive = CompressedArchive(BuildWad({{"ok.txt", "fine"}}));
    const std::string longName(100000, 'N');
    // 2000 characters is well beyond MAX_PATH (260); the folder sits under the scratch folder so
    // anything created stays inside it.
    const std::string longFolder = m_dir.Path() + std::string(2000, 'f') + "\\";
    struct Case
    {
        const char* name;
        std::vector<std::string> script;
    };
    const Case cases[] = {
        {"100,000-character product name", {"ApplicationName " + longName}},
        {"2,000-character destination", {"DestinationPath " + longFolder}},
        {"100,000-character archive path", {"CompressedResourceFilename " + longName}},
        {"100,000-character version", {"VersionToInstall " + longName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerRun run = Install(archive, c.script);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 0u) << "the worker crashed";
        ASSERT_FALSE(run.texts.empty());
        EXPECT_EQ(run.texts.back(), "PROGRESS 100");
        RemoveTree(m_dir / "dest");
    }
}
