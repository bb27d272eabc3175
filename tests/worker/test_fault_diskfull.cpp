// Disk full: an install onto a drive that fills up must end with the error code of the write
// that came short and "PROGRESS 100", never as a success, and the uninstaller must then
// remove what was written. tools/wine-test maps a small tmpfs as drive T: when it runs as
// root and names it in KZ_FAULT_SMALL_DRIVE; without that drive the suite fails, naming why.

#include "tests/support/WadWriter.h"
#include "tests/worker/FaultHelpers.h"
#include "tests/worker/ProductFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fault_test;

namespace {
// tmpfs hands out whole pages.
constexpr uint64_t kPage = 4096;

std::string EnvText(const char* name)
{
    char text[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA(name, text, sizeof(text));
    return n && n < sizeof(text) ? std::string(text, n) : std::string();
}

uint64_t FreeBytes(const std::string& drive)
{
    ULARGE_INTEGER freeBytes{}, total{}, totalFree{};
    return GetDiskFreeSpaceExA(drive.c_str(), &freeBytes, &total, &totalFree) ? freeBytes.QuadPart : 0;
}
} // namespace

TEST(DiskFull, EveryShortWriteEndsInItsCodeAndTheRemovalCleansUp)
{
    const std::string drive = EnvText("KZ_FAULT_SMALL_DRIVE");
    ASSERT_FALSE(drive.empty()) << "no small drive: " << EnvText("KZ_FAULT_SMALL_DRIVE_MISSING");
    std::string uninstaller;
    ASSERT_TRUE(ReadBytes(BinDir() + "uninstall.exe", uninstaller));
    const uint64_t driveFree = FreeBytes(drive);
    ASSERT_GT(driveFree, uninstaller.size() + 64 * kPage) << drive << " is too small";
    ASSERT_LT(driveFree, 64ull * 1024 * 1024) << drive << " is no small drive";

    // One page for deinst.log, one for small.txt, 16 for big.bin, one for deinst.ver, then
    // uninstall.exe: the free pages left to the install decide which write comes short.
    const WadEntries entries = {{"small.txt", "one"}, {"big.bin", RandomBytes(16 * kPage, 5)}};
    struct Case
    {
        const char* what;
        uint64_t freePages;
        const char* error;
    } cases[] = {
        {"deinst.log line", 0, "ERROR 1"},
        {"archive entry", 10, "ERROR 5"},
        {"deinst.ver", 18, "ERROR 7"},
        {"uninstall.exe", 19, "ERROR 18"},
    };
    ScratchDir setupDir;
    const std::string archive = CompressedArchive(BuildWad(entries));
    const std::string destination = drive + "kzdiskfull\\Title\\";
    const std::string filler = drive + "kzdiskfull.filler";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            WriteBytes(setupDir / "setup.txt", "DestinationPath " + destination +
                                                   "\r\nApplicationName Title\r\nCompanyName KZDiskFull\r\n"
                                                   "IgnoreProgramGroupCreation 1\r\nCompressedResourceFilename " +
                                                   setupDir / "data.kzc\r\n"));
        ASSERT_TRUE(WriteBytes(setupDir / "data.kzc", archive)); // the worker deletes it once inflated
        // The folders take no pages of their own; make them first so only files count.
        ASSERT_TRUE(CreateDirectoryA((drive + "kzdiskfull").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
        const uint64_t freePages = FreeBytes(drive) / kPage;
        ASSERT_GE(freePages, c.freePages);
        ASSERT_TRUE(WriteBytes(filler, std::string(static_cast<size_t>((freePages - c.freePages) * kPage), 'f')));
        ASSERT_EQ(FreeBytes(drive) / kPage, c.freePages);

        TestForeman foreman;
        WorkerRun run = foreman.Run(setupDir / "setup.txt", 0, 60000);
        ASSERT_FALSE(run.timedOut);
        ASSERT_FALSE(run.texts.empty());
        EXPECT_EQ(run.texts.back(), "PROGRESS 100");
        EXPECT_EQ(ErrorText(run.texts), c.error) << "a full disk must not pass for success";

        // The uninstaller of the setup stands in when the worker did not get to write its own.
        ASSERT_TRUE(DeleteFileA(filler.c_str()));
        ASSERT_TRUE(WriteBytes(destination + "uninstall.exe", uninstaller));
        std::string failure;
        ASSERT_TRUE(RunUninstaller(destination, failure)) << failure;
        for (const auto& entry : entries)
            EXPECT_FALSE(PathExists(destination + entry.first)) << entry.first;
        for (const char* name : {"deinst.log", "deinst.ver", "uninstall.exe"})
            EXPECT_FALSE(PathExists(destination + name)) << name;
        RemoveTree(drive + "kzdiskfull");
    }
}

// A second install of an installed product whose drive fills while step 8 writes its
// uninstaller: the working one already there must survive whole, and nothing else may stay.
TEST(DiskFull, ASecondInstallThatFillsTheDriveInStep8KeepsTheWorkingUninstaller)
{
    const std::string drive = EnvText("KZ_FAULT_SMALL_DRIVE");
    ASSERT_FALSE(drive.empty()) << "no small drive: " << EnvText("KZ_FAULT_SMALL_DRIVE_MISSING");
    const WadEntries entries = {{"small.txt", "one"}, {"big.bin", RandomBytes(16 * kPage, 6)}};
    ScratchDir setupDir;
    const std::string archive = CompressedArchive(BuildWad(entries));
    const std::string destination = drive + "kzdiskfull\\Title\\";
    const std::string filler = drive + "kzdiskfull.filler";
    auto writeSetup = [&](const std::string& extra) {
        return WriteBytes(setupDir / "setup.txt", "DestinationPath " + destination +
                                                      "\r\nApplicationName Title\r\nCompanyName KZDiskFull\r\n"
                                                      "IgnoreProgramGroupCreation 1\r\nCompressedResourceFilename " +
                                                      setupDir / "data.kzc\r\n" + extra) &&
               WriteBytes(setupDir / "data.kzc", archive);
    };
    for (const char* mode : {"UpdateMode 0\r\n", "UpdateMode 1\r\n"}) {
        SCOPED_TRACE(mode);
        // Folders that were there get no counts, so both modes leave nothing in the registry.
        ASSERT_TRUE(CreateDirectoryA((drive + "kzdiskfull").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(destination.c_str(), nullptr));
        TestForeman foreman;
        ASSERT_TRUE(writeSetup(""));
        WorkerRun first = foreman.Run(setupDir / "setup.txt", 0, 60000);
        ASSERT_EQ(ErrorText(first.texts), "no error");
        std::string working;
        ASSERT_TRUE(ReadBytes(destination + "uninstall.exe", working));
        const std::vector<std::string> installed = TreeBelow(destination);

        // The worker waits after its first piece of the uninstaller; the filler takes the rest.
        PausePoint pause("KZ_TEST_PAUSE_UNINSTALLER");
        foreman.OnEvent(pause.Reached(), [&] {
            EXPECT_TRUE(WriteBytes(filler, std::string(static_cast<size_t>(FreeBytes(drive)), 'f')));
            EXPECT_LT(FreeBytes(drive), kPage);
            pause.Go();
        });
        ASSERT_TRUE(writeSetup(mode));
        WorkerRun second = foreman.Run(setupDir / "setup.txt", 0, 60000);
        ASSERT_TRUE(pause.WasReached()) << "the worker never wrote a piece of its uninstaller";
        ASSERT_FALSE(second.timedOut);
        EXPECT_EQ(ErrorText(second.texts), "ERROR 18");
        ASSERT_TRUE(DeleteFileA(filler.c_str()));

        std::string after;
        EXPECT_TRUE(ReadBytes(destination + "uninstall.exe", after));
        EXPECT_TRUE(after == working) << "uninstall.exe has " << after.size() << " of its " << working.size()
                                      << " bytes";
        EXPECT_EQ(TreeBelow(destination), installed) << "a file of the failed step stayed";

        std::string failure;
        ASSERT_TRUE(RunUninstaller(destination, failure)) << failure;
        EXPECT_EQ(TreeBelow(destination), std::vector<std::string>{});
        RemoveTree(drive + "kzdiskfull");
    }
}
