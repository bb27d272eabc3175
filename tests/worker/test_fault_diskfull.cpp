// Disk full: an install onto a drive too small for the product must end with its error
// code and "PROGRESS 100", never as a success, and the uninstaller must then remove what
// was written. Needs a small drive prepared outside the test (Wine cannot mount one):
//   mount -t tmpfs -o size=8m tmpfs /mnt/kzsmall && ln -s /mnt/kzsmall "$WINEPREFIX/dosdevices/t:"
//   KZ_FAULT_SMALL_DRIVE='T:\' tools/wine-test <build> -R fault_diskfull

#include "tests/support/WadWriter.h"
#include "tests/worker/FaultHelpers.h"
#include "tests/worker/ProductFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fault_test;

TEST(DiskFull, InstallReportsTheErrorAndTheRemovalCleansUp)
{
    char drive[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("KZ_FAULT_SMALL_DRIVE", drive, sizeof(drive)))
        GTEST_SKIP() << "KZ_FAULT_SMALL_DRIVE is not set: mount a small tmpfs, map it as a Wine drive and set the "
                        "variable to its root (see the top of this file)";
    ULARGE_INTEGER freeBytes{}, total{}, totalFree{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(drive, &freeBytes, &total, &totalFree)) << drive;
    if (freeBytes.QuadPart > 64ull * 1024 * 1024)
        GTEST_SKIP() << drive << " has more than 64 MB free; the test wants a small drive";

    // Room for the uninstaller is held by a file of the test's own and given back after the
    // install, since the worker fails before it writes its uninstaller.
    std::string uninstaller;
    ASSERT_TRUE(ReadBytes(BinDir() + "uninstall.exe", uninstaller));
    const std::string reserve = std::string(drive) + "kzdiskfull.reserve";
    ASSERT_TRUE(WriteBytes(reserve, std::string(uninstaller.size() + 256 * 1024, 'r'))) << "drive too small";
    ASSERT_TRUE(GetDiskFreeSpaceExA(drive, &freeBytes, &total, &totalFree));

    ScratchDir setupDir;
    const std::string destination = std::string(drive) + "kzdiskfull\\Title\\";
    // Small files first, so the record and some files fit before the big one runs out of room.
    const WadEntries entries = {{"small1.txt", "one"},
                                {"small2.txt", "two"},
                                {"big.bin", RandomBytes(static_cast<size_t>(freeBytes.QuadPart) + 1024 * 1024, 5)}};
    ASSERT_TRUE(WriteBytes(setupDir / "data.kzc", CompressedArchive(BuildWad(entries))));
    ASSERT_TRUE(WriteBytes(setupDir / "setup.txt", "DestinationPath " + destination +
                                                     "\r\nApplicationName Title\r\nCompanyName KZDiskFull\r\n"
                                                     "IgnoreProgramGroupCreation 1\r\nCompressedResourceFilename " +
                                                     setupDir / "data.kzc\r\n"));
    TestForeman foreman;
    WorkerRun run = foreman.Run(setupDir / "setup.txt", 0, 60000);
    ASSERT_FALSE(run.timedOut);
    ASSERT_FALSE(run.texts.empty());
    EXPECT_EQ(run.texts.back(), "PROGRESS 100");
    EXPECT_TRUE(std::any_of(run.texts.begin(), run.texts.end(),
                            [](const std::string& t) { return t.rfind("ERROR ", 0) == 0; }))
        << "a full disk was reported as success";

    ASSERT_TRUE(PathExists(destination + "deinst.log"));
    DeleteFileA(reserve.c_str());
    if (!PathExists(destination + "uninstall.exe")) {
        ASSERT_TRUE(WriteBytes(destination + "uninstall.exe", uninstaller));
    }
    std::string failure;
    ASSERT_TRUE(RunUninstaller(destination, failure)) << failure;
    for (const auto& entry : entries)
        EXPECT_FALSE(PathExists(destination + entry.first)) << entry.first;
    EXPECT_FALSE(PathExists(destination + "deinst.log"));
    RemoveTree(std::string(drive) + "kzdiskfull");
}
