// Steps 1 to 4 driven one by one in-process: destination folder, removal record, inflating,
// writing the archive's files and copying single files.

#include "tests/worker/ProductFixture.h"
#include "tests/worker/StepFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Returns the process's current folder; n is the number of characters copied.
std::string CurrentDir()
{
    char dir[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
    return std::string(dir, n);
}

// m_worker and m_foreman come from StepFixture; the helpers shorten the setup lines and record
// reads used below.
class StepTest : public StepFixture
{
protected:
    void Line(const std::string& line) { m_worker.StoreSetupInfoLine(line); }
    std::string Dest() const { return m_dir / "dest\\"; }
    void UseDestination() { Line("DestinationPath " + Dest()); }
    void CloseRecord() { m_worker.CloseRemovalRecord(); }
    std::vector<std::string> Texts() const { return m_foreman.Lines(); }
    // Reads the record file directly, so CloseRecord must run first for it to hold every line.
    std::string Record() { return FileBytes(Dest() + "deinst.log"); }

    // A compressed archive in the setup folder, named in the setup info.
    std::string PutArchive(const std::string& bytes)
    {
        std::string path = m_dir / "data.kzc";
        EXPECT_TRUE(WriteBytes(path, bytes));
        Line("CompressedResourceFilename " + path);
        return path;
    }

    // Steps 1 to 3 with the given archive entries.
    bool Unpack(const WadEntries& entries)
    {
        PutArchive(CompressedArchive(BuildWad(entries)));
        return m_worker.CheckAndOpenResource() && m_worker.DecompressPart() && m_worker.WritePartOfUN2();
    }
};

TEST_F(StepTest, CreateSubDirWalksEveryBackslashLevel)
{
    std::string base = m_dir.Path() + "Games";
    // The base folder exists beforehand, so it is referenced but not counted as created.
    CreateDirectoryA(base.c_str(), nullptr);
    std::string target = base + "\\Maker\\Title\\";
    ASSERT_TRUE(m_worker.CreateSubDir(target));
    EXPECT_TRUE(PathExists(base + "\\Maker\\Title"));
    // Only the two levels this call made are created dirs.
    EXPECT_EQ(m_worker.GetCreatedDirs(), (std::set<std::string>{base + "\\Maker", base + "\\Maker\\Title"}));
    // Every level that was tested counts, from the drive's first folder on.
    const std::set<std::string>& referenced = m_worker.GetReferencedDirs();
    EXPECT_TRUE(referenced.count(base));
    EXPECT_TRUE(referenced.count(base + "\\Maker"));
    EXPECT_TRUE(referenced.count(base + "\\Maker\\Title"));
    EXPECT_TRUE(referenced.count(base + "\\Maker\\Title\\"));
    // target.substr(0, 2) is the drive part "C:", which is never referenced.
    EXPECT_EQ(referenced.count(target.substr(0, 2)), 0u);
    // The current folder is left at the deepest level created.
    EXPECT_EQ(CurrentDir(), base + "\\Maker\\Title");

    // An update counts only what it created itself.
    StagehandProbe update;
    update.StoreSetupInfoLine("UpdateMode 1");
    ASSERT_TRUE(update.CreateSubDir(target + "Saves"));
    EXPECT_EQ(update.GetCreatedDirs(), (std::set<std::string>{target + "Saves"}));
    EXPECT_EQ(update.GetReferencedDirs(), (std::set<std::string>{target + "Saves"}));
    // Everything in target already exists, so an update records nothing for it.
    StagehandProbe again;
    again.StoreSetupInfoLine("UpdateMode 1");
    ASSERT_TRUE(again.CreateSubDir(target));
    EXPECT_TRUE(again.GetReferencedDirs().empty());
    EXPECT_TRUE(again.GetCreatedDirs().empty());
}

TEST_F(StepTest, CreateSubDirEdgePaths)
{
    // A drive root and a two-character path succeed without referencing any folder.
    EXPECT_TRUE(m_worker.CreateSubDir("C:\\"));
    EXPECT_TRUE(m_worker.CreateSubDir("ab"));
    EXPECT_TRUE(m_worker.GetReferencedDirs().empty());

    // A forward slash is an ordinary character: the path is one level.
    std::string slashed = m_dir.Path() + "one/two";
    // The single level "one/two" cannot be created while "one" does not exist, so the call fails
    // with SETUPERR_CREATE_DIRECTORY.
    EXPECT_FALSE(m_worker.CreateSubDir(slashed));
    EXPECT_EQ(m_worker.GetError(), SETUPERR_CREATE_DIRECTORY);
    // CreateSubDir splits only at backslashes, so "one" is never created as a level of its own.
    EXPECT_FALSE(PathExists(m_dir / "one"));

    // A file where a folder level must be makes the creation fail on that level.
    ASSERT_TRUE(WriteBytes(m_dir / "file", "x"));
    m_log.Clear();
    EXPECT_FALSE(m_worker.CreateSubDir(m_dir / "file\\sub"));
    ASSERT_FALSE(m_log.Lines().empty());
    // rfind(prefix, 0) == 0 checks that the first log line starts with the failing level followed
    // by " (".
    EXPECT_EQ(m_log.Lines()[0].rfind("Setup::CreateSubDir  Failed to create directory " + m_dir / "file (", 0), 0u);
}

TEST_F(StepTest, RecordStartsFreshOrAppendsOnUpdate)
{
    UseDestination();
    Line("ApplicationName Title");
    Line("CompanyName Maker");
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    EXPECT_TRUE(m_worker.IsDeinstLogOpen());
    CloseRecord();
    // A new record starts with the PN and CN lines holding the product and company names.
    EXPECT_EQ(Record(), "PN Title\r\nCN Maker\r\n");

    // A fresh installation to the same destination replaces the earlier record instead of adding
    // to it.
    StagehandProbe fresh;
    fresh.StoreSetupInfoText("DestinationPath " + Dest() + "\nApplicationName Other\n");
    fresh.PrepareSteps(nullptr);
    ASSERT_TRUE(fresh.CheckAndOpenResource());
    fresh.CloseRemovalRecord();
    EXPECT_EQ(Record(), "PN Other\r\nCN \r\n");

    StagehandProbe update;
    update.StoreSetupInfoText("DestinationPath " + Dest() + "\nApplicationName Patch\nUpdateMode 1\n");
    update.PrepareSteps(nullptr);
    ASSERT_TRUE(update.CheckAndOpenResource());
    update.CloseRemovalRecord();
    // In update mode the new header is appended after the existing record.
    EXPECT_EQ(Record(), "PN Other\r\nCN \r\nPN Patch\r\nCN \r\n");
}

TEST_F(StepTest, DestinationMustBeAFolderWithADrive)
{
    // Empty, relative, rooted without a drive, drive-relative and UNC destinations are all refused
    // before any record is opened.
    const std::string cases[] = {"", "Games\\Title\\", "\\Games\\", "C:Games\\", "\\\\server\\share\\"};
    for (const std::string& destination : cases) {
        SCOPED_TRACE(destination);
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        worker.StoreSetupInfoLine("DestinationPath " + destination);
        EXPECT_FALSE(worker.CheckAndOpenResource());
        EXPECT_EQ(worker.GetError(), SETUPERR_CREATE_DIRECTORY);
        EXPECT_FALSE(worker.IsDeinstLogOpen());
    }
    // A file where the folder should be.
    ASSERT_TRUE(WriteBytes(m_dir / "dest", "in the way"));
    UseDestination();
    m_log.Clear();
    EXPECT_FALSE(m_worker.CheckAndOpenResource());
    EXPECT_EQ(m_worker.GetError(), SETUPERR_CREATE_DIRECTORY);
    EXPECT_TRUE(m_log.Contains("Setup::CheckAndOpenResource failed"));
}

TEST_F(StepTest, RecordLinesWithLineBreaksAreRefused)
{
    UseDestination();
    // The newline inside the value would add a forged NC line to the record; the step refuses it
    // with SETUPERR_OPEN_DEINST_LOG and leaves the record empty.
    Line("ApplicationName Title\nNC ..\\..\\windows\\system32\\x.dll");
    EXPECT_FALSE(m_worker.CheckAndOpenResource());
    EXPECT_EQ(m_worker.GetError(), SETUPERR_OPEN_DEINST_LOG);
    CloseRecord();
    EXPECT_EQ(Record(), "");
}

TEST_F(StepTest, InflateProgressFollowsTheInputSlices)
{
    struct Case
    {
        size_t packedSize;
        std::vector<std::string> progress;
    };
    // The expected values fit a progress of 20 × input consumed ÷ packed size, rounded down, once
    // per 65536-byte slice: for 131073 bytes 20×65536÷131073 gives 9 and 20×131072÷131073 gives
    // 19, and the end always reports 20.
    const Case cases[] = {
        {0, {"PROGRESS 20"}},
        {65536, {"PROGRESS 20"}},
        {100000, {"PROGRESS 13", "PROGRESS 20"}},
        {131073, {"PROGRESS 9", "PROGRESS 19", "PROGRESS 20"}},
    };
    std::string wad = BuildWad({{"a.txt", "hello"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packedSize);
        StagehandProbe worker;
        LogCapture foreman("KZ Test Foreman 2");
        worker.PrepareSteps(foreman.Window());
        std::string path = m_dir / "data.kzc";
        ASSERT_TRUE(WriteBytes(path, CompressedArchive(wad, c.packedSize)));
        worker.StoreSetupInfoLine("CompressedResourceFilename " + path);
        ASSERT_TRUE(worker.DecompressPart());
        std::vector<std::string> expected = {"Display ProgressDecompressFiles"};
        expected.insert(expected.end(), c.progress.begin(), c.progress.end());
        EXPECT_EQ(foreman.Lines(), expected);
        // After a successful inflate the compressed file is deleted and no longer flagged present.
        EXPECT_FALSE(PathExists(path));
        EXPECT_FALSE(worker.IsCompressedFilePresent());
    }
}

TEST_F(StepTest, BrokenArchivesFailAndStay)
{
    std::string wad = BuildWad({{"a.txt", std::string(5000, 'a')}, {"b.txt", RandomBytes(3000, 9)}});
    std::string packed = RawDeflate(wad);
    struct Case
    {
        const char* name;
        std::string bytes;
        int error;
    };
    std::string corrupt = packed;
    corrupt[0] = static_cast<char>(0xFF); // reserved block type
    // An archive is a four-byte little-endian size followed by raw deflate data; fewer than four
    // bytes fail on opening, while any stream that does not inflate to exactly the announced size
    // fails with SETUPERR_INFLATE.
    const Case cases[] = {
        {"three bytes", "abc", SETUPERR_OPEN_COMPRESSED},
        {"empty", "", SETUPERR_OPEN_COMPRESSED},
        {"size only", WadLE32(100), SETUPERR_INFLATE},
        {"truncated", WadLE32(uint32_t(wad.size())) + packed.substr(0, packed.size() / 2), SETUPERR_INFLATE},
        {"corrupt", WadLE32(uint32_t(wad.size())) + corrupt, SETUPERR_INFLATE},
        {"announces less", WadLE32(uint32_t(wad.size() - 1)) + packed, SETUPERR_INFLATE},
        {"announces more", WadLE32(uint32_t(wad.size() + 1)) + packed, SETUPERR_INFLATE},
        {"announces 4 GiB", WadLE32(0xFFFFFFFFu) + packed, SETUPERR_INFLATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        std::string path = m_dir / "data.kzc";
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        worker.StoreSetupInfoLine("CompressedResourceFilename " + path);
        EXPECT_FALSE(worker.DecompressPart());
        EXPECT_EQ(worker.GetError(), c.error);
        // A failed inflate leaves the compressed file in place and still flagged present.
        EXPECT_TRUE(PathExists(path));
        EXPECT_TRUE(worker.IsCompressedFilePresent());
    }
    // A missing archive fails with the same code as one too short to hold a size.
    StagehandProbe missing;
    missing.StoreSetupInfoLine("CompressedResourceFilename " + m_dir / "none.kzc");
    m_log.Clear();
    EXPECT_FALSE(missing.DecompressPart());
    EXPECT_EQ(missing.GetError(), SETUPERR_OPEN_COMPRESSED);
    EXPECT_TRUE(m_log.Contains("failed to open Compressed file (" + m_dir / "none.kzc)"));
}

TEST_F(StepTest, ArchiveEntriesBecomeFilesWithRecordAndProgress)
{
    UseDestination();
    Line("ApplicationName T");
    Line("CompanyName M");
    std::string a = RandomBytes(100, 1);
    std::string b = RandomBytes(300, 2);
    std::string map = RandomBytes(70000, 3);
    // Covers a top-level file, a two-level subfolder and a zero-length entry.
    ASSERT_TRUE(Unpack({{"a.txt", a}, {"b.bin", b}, {"data\\levels\\1.map", map}, {"data\\zero.bin", ""}}));
    CloseRecord();
    EXPECT_EQ(FileBytes(Dest() + "a.txt"), a);
    EXPECT_EQ(FileBytes(Dest() + "b.bin"), b);
    EXPECT_EQ(FileBytes(Dest() + "data\\levels\\1.map"), map);
    EXPECT_EQ(FileBytes(Dest() + "data\\zero.bin"), "");
    // Archive entries are recorded by their relative names, in archive order.
    EXPECT_EQ(Record(), "PN T\r\nCN M\r\nNC a.txt\r\nNC b.bin\r\nNC data\\levels\\1.map\r\nNC data\\zero.bin\r\n");

    std::vector<std::string> texts = Texts();
    // The last four foreman lines are step 3's: 20 + 40 × bytes written ÷ 70400 total gives 20
    // after 100 bytes, 20 after 400, 60 after 70400 and 60 after the empty file.
    std::vector<std::string> step3(texts.end() - 4, texts.end());
    EXPECT_EQ(step3, (std::vector<std::string>{"PROGRESS 20", "PROGRESS 20", "PROGRESS 60", "PROGRESS 60"}));
    EXPECT_TRUE(m_worker.GetCreatedDirs().count(Dest() + "data\\levels"));
}

TEST_F(StepTest, StepThreeProgressValues)
{
    struct Case
    {
        const char* name;
        WadEntries entries;
        std::vector<std::string> progress;
    };
    // With 100 and 300 bytes, 20 + 40×100÷400 = 30 and then 60; when every file is empty each
    // still reports 60, and an empty archive reports nothing.
    const Case cases[] = {
        {"two entries",
         {{"a.txt", std::string(100, 'a')}, {"b.bin", std::string(300, 'b')}},
         {"PROGRESS 30", "PROGRESS 60"}},
        {"only empty files", {{"x", ""}, {"y", ""}}, {"PROGRESS 60", "PROGRESS 60"}},
        {"no entries", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        LogCapture foreman("KZ Test Foreman 2");
        StagehandProbe worker;
        worker.PrepareSteps(foreman.Window());
        worker.StoreSetupInfoLine("DestinationPath " + dir / "d\\");
        std::string path = dir / "data.kzc";
        ASSERT_TRUE(WriteBytes(path, CompressedArchive(BuildWad(c.entries))));
        worker.StoreSetupInfoLine("CompressedResourceFilename " + path);
        ASSERT_TRUE(worker.CheckAndOpenResource() && worker.DecompressPart());
        // Lines sent before step 3 are counted so only its own progress values are compared.
        size_t before = foreman.Lines().size();
        ASSERT_TRUE(worker.WritePartOfUN2());
        std::vector<std::string> texts = foreman.Lines();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()), c.progress);
        worker.CloseRemovalRecord();
    }
}

TEST_F(StepTest, ScreenSaverAndRedirectTargets)
{
    UseDestination();
    Line("ImportScreenSaver 1");
    Line("FilesForAppFolder game.exe," + m_dir / "elsewhere\\");
    const std::string saver = "KZTestMy.Scr";
    // The extension is matched regardless of case, so "KZTestMy.Scr" is written to the Windows
    // folder and recorded with a WC line.
    ASSERT_TRUE(Unpack({{saver, "saver"}, {"game.exe", "game"}, {"sc", "two"}}));
    CloseRecord();
    std::string windowsSaver = WindowsDir() + saver;
    EXPECT_EQ(FileBytes(windowsSaver), "saver");
    DeleteFileA(windowsSaver.c_str());
    // With the screensaver imported the redirect is not consulted for archive entries.
    EXPECT_EQ(FileBytes(Dest() + "game.exe"), "game");
    EXPECT_EQ(FileBytes(Dest() + "sc"), "two");
    EXPECT_EQ(m_worker.GetScreenSaverName(), saver);
    // A two-letter name would read back as an empty value: it is recorded by its full path.
    EXPECT_EQ(Record(), "PN \r\nCN \r\nWC " + saver + "\r\nNC game.exe\r\nNC " + Dest() + "sc\r\n");

    ScratchDir dir;
    StagehandProbe plain;
    plain.PrepareSteps(nullptr);
    plain.StoreSetupInfoLine("DestinationPath " + dir / "d\\");
    // Without the screensaver import the redirect applies: "name,folder" sends game.exe to the
    // resolved folder outside the destination, and the saver is an ordinary file.
    plain.StoreSetupInfoLine("FilesForAppFolder game.exe,<DP>..\\elsewhere\\");
    std::string path = dir / "data.kzc";
    ASSERT_TRUE(WriteBytes(path, CompressedArchive(BuildWad({{saver, "saver"}, {"game.exe", "game"}}))));
    plain.StoreSetupInfoLine("CompressedResourceFilename " + path);
    ASSERT_TRUE(plain.CheckAndOpenResource() && plain.DecompressPart() && plain.WritePartOfUN2());
    plain.CloseRemovalRecord();
    EXPECT_EQ(FileBytes(dir / "d\\" + saver), "saver");
    // Recorded where Windows puts it, so the uninstaller accepts the line.
    std::string redirected = dir / "elsewhere\\game.exe";
    EXPECT_EQ(FileBytes(dir / "elsewhere\\game.exe"), "game");
    // No import was requested, so no screensaver name is kept.
    EXPECT_EQ(plain.GetScreenSaverName(), "");
    EXPECT_EQ(FileBytes(dir / "d\\deinst.log"), "PN \r\nCN \r\nNC " + saver + "\r\nNC " + redirected + "\r\n");
}

TEST_F(StepTest, NamesThatLeaveTheirFolderAreRefused)
{
    // Climbing, absolute, rooted, line-breaking and empty names are all refused.
    const std::string cases[] = {
        "..\\outside.txt", "data\\..\\..\\outside.txt", "C:\\outside.txt", "\\outside.txt", "a\r\nNC b", ""};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        worker.StoreSetupInfoLine("DestinationPath " + dir / "d\\");
        std::string path = dir / "data.kzc";
        ASSERT_TRUE(WriteBytes(path, CompressedArchive(BuildWad({{"first.txt", "1"}, {name, "evil"}}))));
        worker.StoreSetupInfoLine("CompressedResourceFilename " + path);
        ASSERT_TRUE(worker.CheckAndOpenResource() && worker.DecompressPart());
        // The first entry is already written and recorded when the bad one fails the step with
        // SETUPERR_CREATE_FILE.
        EXPECT_FALSE(worker.WritePartOfUN2());
        EXPECT_EQ(worker.GetError(), SETUPERR_CREATE_FILE);
        worker.CloseRemovalRecord();
        EXPECT_FALSE(PathExists(dir / "outside.txt"));
        EXPECT_FALSE(PathExists("C:\\outside.txt"));
        EXPECT_EQ(FileBytes(dir / "d\\deinst.log"), "PN \r\nCN \r\nNC first.txt\r\n");
    }

    // A screensaver lands in the Windows folder itself, never in a subfolder of it.
    ScratchDir dir;
    StagehandProbe worker;
    worker.PrepareSteps(nullptr);
    worker.StoreSetupInfoText("DestinationPath " + dir / "d\\" + "\nImportScreenSaver 1\n");
    std::string path = dir / "data.kzc";
    // A saver name with a folder part is refused rather than written below the Windows folder.
    ASSERT_TRUE(WriteBytes(path, CompressedArchive(BuildWad({{"system32\\KZTest.scr", "x"}}))));
    worker.StoreSetupInfoLine("CompressedResourceFilename " + path);
    ASSERT_TRUE(worker.CheckAndOpenResource() && worker.DecompressPart());
    EXPECT_FALSE(worker.WritePartOfUN2());
    EXPECT_EQ(worker.GetError(), SETUPERR_CREATE_FILE);
    EXPECT_FALSE(PathExists(WindowsDir() + "system32\\KZTest.scr"));
}

TEST_F(StepTest, BrokenWadFailsWithCodeFour)
{
    // Neither input is a readable archive directory: 22 bytes of filler, and a header announcing
    // more entries than follow.
    const std::string cases[] = {
        std::string(22, 'w'), WadHeader(3) + WadDirEntry("a.txt", 100, 1), // count says 3, one entry there
    };
    for (const std::string& wad : cases) {
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        std::string path = m_dir / "data.kzc";
        ASSERT_TRUE(WriteBytes(path, CompressedArchive(wad)));
        worker.StoreSetupInfoText("DestinationPath " + Dest() + "\nCompressedResourceFilename " + path + "\n");
        ASSERT_TRUE(worker.CheckAndOpenResource() && worker.DecompressPart());
        m_log.Clear();
        EXPECT_FALSE(worker.WritePartOfUN2());
        EXPECT_EQ(worker.GetError(), SETUPERR_OPEN_ARCHIVE);
        // The log gives the inflated size in bytes, which is why it is built from wad.size().
        EXPECT_TRUE(m_log.Contains("wadFile::Open failed (" + std::to_string(wad.size()) + " bytes)"));
        worker.CloseRemovalRecord();
    }
    // An entry whose bytes lie outside the archive cannot be copied.
    StagehandProbe worker;
    worker.PrepareSteps(nullptr);
    std::string path = m_dir / "data.kzc";
    // The archive itself opens; only copying the entry fails, with SETUPERR_COPY_STREAM.
    ASSERT_TRUE(WriteBytes(path, CompressedArchive(WadHeader(1) + WadDirEntry("a.txt", 1000, 10))));
    worker.StoreSetupInfoText("DestinationPath " + Dest() + "\nCompressedResourceFilename " + path + "\n");
    ASSERT_TRUE(worker.CheckAndOpenResource() && worker.DecompressPart());
    EXPECT_FALSE(worker.WritePartOfUN2());
    EXPECT_EQ(worker.GetError(), SETUPERR_COPY_STREAM);
    worker.CloseRemovalRecord();
}

TEST_F(StepTest, SingleFilesCopyFromTheSetupFolder)
{
    std::string setup = m_dir / "setup\\";
    CreateDirectoryA(setup.c_str(), nullptr);
    CreateDirectoryA((setup + "docs").c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(setup + "readme.txt", "read me"));
    ASSERT_TRUE(WriteBytes(setup + "docs\\manual.pdf", "manual"));
    ASSERT_TRUE(WriteBytes(setup + "runtime.dll", RandomBytes(70000, 5)));
    UseDestination();
    // FileToCopy names are taken relative to SetupRunPath and keep their subfolder below the
    // destination.
    Line("SetupRunPath " + setup);
    Line("FileToCopy readme.txt");
    Line("FileToCopy docs\\manual.pdf");
    Line("FileToCopy runtime.dll");
    // The redirect's folder climbs out of the destination via <DP>..\\, so runtime.dll lands in
    // m_dir\\shared\\bin.
    Line("FilesForAppFolder runtime.dll,<DP>..\\shared\\bin\\");
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    ASSERT_TRUE(m_worker.WriteSingleFiles());
    EXPECT_EQ(Texts().back(), "PROGRESS 65");
    CloseRecord();
    EXPECT_EQ(FileBytes(Dest() + "readme.txt"), "read me");
    EXPECT_EQ(FileBytes(Dest() + "docs\\manual.pdf"), "manual");
    EXPECT_EQ(FileBytes(m_dir / "shared\\bin\\runtime.dll"), FileBytes(setup + "runtime.dll"));
    // The climbing folder is written, recorded and counted where Windows resolves it.
    const std::string redirected = m_dir / "shared\\bin\\runtime.dll";
    EXPECT_EQ(Record(), "PN \r\nCN \r\nNC readme.txt\r\nNC docs\\manual.pdf\r\nNC " + redirected + "\r\n");
    EXPECT_TRUE(m_log.Contains("Replacement path " + redirected));
    // Referenced folders are stored resolved, never with a ".." part.
    for (const std::string& folder : m_worker.GetReferencedDirs())
        EXPECT_EQ(folder.find(".."), std::string::npos) << folder;
    EXPECT_EQ(m_worker.GetReferencedDirs().count(m_dir / "shared\\bin"), 1u);
}

TEST_F(StepTest, SingleFileFailures)
{
    std::string setup = m_dir / "setup\\";
    CreateDirectoryA(setup.c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(setup + "there.txt", "x"));
    struct Case
    {
        const char* name;
        std::string file;
        int error;
    };
    // A missing file, a name climbing out of the setup folder and an absolute path all fail with
    // SETUPERR_OPEN_SINGLE_SOURCE before anything is recorded.
    const Case cases[] = {
        {"missing source", "missing.txt", SETUPERR_OPEN_SINGLE_SOURCE},
        {"climbs out", "..\\setup\\there.txt", SETUPERR_OPEN_SINGLE_SOURCE},
        {"absolute", setup + "there.txt", SETUPERR_OPEN_SINGLE_SOURCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        StagehandProbe worker;
        worker.PrepareSteps(nullptr);
        worker.StoreSetupInfoText("DestinationPath " + dir / "d\\" + "\nSetupRunPath " + setup + "\nFileToCopy " +
                                  c.file + "\n");
        ASSERT_TRUE(worker.CheckAndOpenResource());
        EXPECT_FALSE(worker.WriteSingleFiles());
        EXPECT_EQ(worker.GetError(), c.error);
        worker.CloseRemovalRecord();
        EXPECT_EQ(FileBytes(dir / "d\\deinst.log"), "PN \r\nCN \r\n");
    }
    // A target folder blocked by a file.
    UseDestination();
    Line("SetupRunPath " + setup);
    Line("FileToCopy there.txt");
    Line("FilesForAppFolder there.txt," + m_dir / "blocked\\sub\\");
    // A file named "blocked" stands where the redirect's first folder level must be.
    ASSERT_TRUE(WriteBytes(m_dir / "blocked", "file"));
    ASSERT_TRUE(m_worker.CheckAndOpenResource());
    m_log.Clear();
    EXPECT_FALSE(m_worker.WriteSingleFiles());
    // The blocked folder fails the step with SETUPERR_CREATE_DIRECTORY, and both the attempt and
    // the failure are logged with the folder's path.
    EXPECT_EQ(m_worker.GetError(), SETUPERR_CREATE_DIRECTORY);
    EXPECT_TRUE(m_log.Contains("Creating SubDir " + m_dir / "blocked\\sub"));
    EXPECT_TRUE(
        m_log.Contains("Setup::WritePartOfUN2 CreateSubDir for single file " + m_dir / "blocked\\sub" + " failed."));
}

} // namespace
