// Steps 3 and 4: the files of the inflated archive, then the single files of the setup folder.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/MemoryStream.h"
#include "core/PathUtil.h"
#include "core/RemovalRecord.h"
#include "core/StringFormat.h"

#include <cctype>

namespace {

// CopyStream moves at most this many bytes per read and write, so a 150000-byte entry goes as
// 65536, 65536 and 18928.
constexpr unsigned kCopyChunk = 65536;

// Compares the last three characters with SCR regardless of case, so "Sky.scr" and "SKY.SCR" both
// match; a name shorter than three characters never does.
bool IsScreenSaverName(const std::string& name)
{
    if (name.size() < 3)
        return false;
    std::string tail = name.substr(name.size() - 3);
    for (char& c : tail)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return tail == "SCR";
}

// Keeps what precedes the last backslash: C:\Game\data\a.bin gives C:\Game\data, and a path
// without a backslash gives an empty string; forward slashes are not split on.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// Tries the open first, and only when it fails works out the parent folder, creates it and tries
// once more; folder is filled only on that second path, which is why callers print it just for
// NoFolder.
Stagehand::TargetResult Stagehand::OpenTarget(KZ::IO::FileStream& target, const std::string& path, bool noteFolder,
                                              std::string& folder)
{
    if (target.Open(path.c_str(), StreamMode::Write))
        return TargetResult::Opened;
    folder = FolderOf(path);
    if (noteFolder)
        LogMessage("Creating SubDir %s", folder.c_str());
    if (!CreateSubDir(folder))
        return TargetResult::NoFolder;
    return target.Open(path.c_str(), StreamMode::Write) ? TargetResult::Opened : TargetResult::NoFile;
}

bool Stagehand::WritePartOfUN2()
{
    // A directory cut short would hand out nameless entries; such an archive is broken.
    if (!wadFile.OpenMemory(m_bufArchive) || !wadFile.IsComplete()) {
        LogMessage("wadFile::Open failed (%d bytes)", static_cast<int>(m_bufArchive.Size()));
        return Fail(SETUPERR_OPEN_ARCHIVE);
    }
    const uint64_t total = wadFile.GetTotalSize();
    uint64_t done = 0;
    const bool importSaver = GetSetupInt("ImportScreenSaver") != 0;
    const std::string destination = GetSetupString("DestinationPath");

    for (unsigned i = 0; i < wadFile.GetCount(); ++i) {
        std::string name = wadFile.GetName(i);
        // One unsafe name stops the whole step; entries before it stay written and recorded.
        if (!IsSafeRelativePath(name)) {
            LogMessage("Setup::WritePartOfUN2 refused entry name %s", name.c_str());
            return Fail(SETUPERR_CREATE_FILE);
        }
        std::string target;
        std::string line;
        std::string folder;
        // With ImportScreenSaver set, setup-info folders are never consulted; without it, a SCR
        // name falls through to the ordinary branches.
        if (importSaver && IsScreenSaverName(name)) {
            // The screensaver goes into the Windows folder itself, never below it.
            if (name.find_first_of("\\/") != std::string::npos) {
                LogMessage("Setup::WritePartOfUN2 refused screensaver name %s", name.c_str());
                return Fail(SETUPERR_CREATE_FILE);
            }
            target = m_strWindowsDir + name;
            // When several entries match, only the last screensaver entry's name is kept.
            m_strScreenSaverName = name;
            // Recorded under WC with the bare name, not a full path, unlike the NC lines.
            line = "WC " + name;
        } else if (!importSaver && FindAppFolder(name, folder)) {
            // A folder from the setup info may climb ("<DP>..\\x\\") or use '/': the file goes
            // where Windows resolves it, and that path is recorded and its folders counted.
            target = CanonicalPath(ExpandPlaceholders(folder + name));
            if (target.empty()) {
                LogMessage("Setup::WritePartOfUN2 folder %s of %s is no full path", folder.c_str(), name.c_str());
                return Fail(SETUPERR_CREATE_DIRECTORY);
            }
            line = "NC " + target;
        } else {
            target = destination + name;
            line = "NC " + NewFileArgument(destination, name);
        }
        // The record line goes out before the file is created, so a run killed mid-copy still
        // leaves the file listed; a failed write ends the step before the disk is touched.
        if (!WriteDeinstLogLine(line))
            return false;

        KZ::IO::FileStream file;
        std::string targetFolder;
        switch (OpenTarget(file, target, false, targetFolder)) {
        case TargetResult::NoFolder:
            LogMessage("Setup::WritePartOfUN2 CreateSubDir %s failed", targetFolder.c_str());
            return Fail(SETUPERR_CREATE_DIRECTORY);
        case TargetResult::NoFile:
            LogMessage("Setup::WritePartOfUN2 failed to create file %s", target.c_str());
            return Fail(SETUPERR_CREATE_FILE);
        case TargetResult::Opened:
            break;
        }
        MemoryStream entry = wadFile.GetEntryStream(i);
        uint32_t n = wadFile.GetSize(i);
        if (!CopyStream(entry, file, n)) {
            LogMessage("-CopyStream failed");
            return Fail(SETUPERR_COPY_STREAM);
        }
        done += n;
        // An archive of empty files only counts as done at once.
        uint64_t percent = total ? done * 100 / total : 100;
        // Archive progress fills the band 20 to 60: with 30 of 120 bytes done, percent is 25 and
        // the message says 25*40/100+20 = 30.
        SendToForeman((Format("PROGRESS %1%") % static_cast<unsigned>(percent * 40 / 100 + 20)).Str());
    }
    return true;
}

bool Stagehand::WriteSingleFiles()
{
    // Sources are read from the setup folder through the <SP> placeholder, and each name is
    // refused if unsafe, as archive entries are.
    for (const std::string& name : GetFilesToCopy()) {
        if (!IsSafeRelativePath(name)) {
            LogMessage("Setup::WriteSingleFiles refused file name %s", name.c_str());
            return Fail(SETUPERR_OPEN_SINGLE_SOURCE);
        }
        std::string sourcePath = ExpandPlaceholders("<SP>" + name);
        KZ::IO::FileStream source;
        if (!source.Open(sourcePath.c_str(), StreamMode::Read)) {
            LogMessage("Setup::WritePartOfUN2 m_fileSingleSource.Open %s failed.", sourcePath.c_str());
            return Fail(SETUPERR_OPEN_SINGLE_SOURCE);
        }
        const std::string destination = GetSetupString("DestinationPath");
        std::string targetPath = destination + name;
        std::string folder;
        // A redirected file is recorded by its full resolved path; any other file is recorded
        // through NewFileArgument, relative to the destination.
        bool redirected = FindAppFolder(name, folder);
        if (redirected) {
            targetPath = CanonicalPath(ExpandPlaceholders(folder + name));
            LogMessage("Replacement path %s", targetPath.c_str());
            if (targetPath.empty()) {
                LogMessage("Setup::WriteSingleFiles folder %s of %s is no full path", folder.c_str(), name.c_str());
                return Fail(SETUPERR_CREATE_DIRECTORY);
            }
        }
        // Recorded before the file exists, so a run killed in between leaves nothing unlisted.
        if (!WriteDeinstLogLine("NC " + (redirected ? targetPath : NewFileArgument(destination, name))))
            return false;

        KZ::IO::FileStream target;
        std::string targetFolder;
        // Here the folder being created is logged before the attempt.
        switch (OpenTarget(target, targetPath, true, targetFolder)) {
        case TargetResult::NoFolder:
            LogMessage("Setup::WritePartOfUN2 CreateSubDir for single file %s failed.", targetFolder.c_str());
            return Fail(SETUPERR_CREATE_DIRECTORY);
        case TargetResult::NoFile:
            LogMessage("Setup::WritePartOfUN2 m_fileSingleTarget.Open %s failed.", targetPath.c_str());
            return Fail(SETUPERR_OPEN_SINGLE_TARGET);
        case TargetResult::Opened:
            break;
        }
        // Copies exactly the size the source reports; a failed copy is not logged here, only
        // reported through Fail.
        if (!CopyStream(source, target, static_cast<unsigned>(source.GetSize())))
            return Fail(SETUPERR_COPY_STREAM);
    }
    // Sent once after all files, so an empty list still reports 65.
    SendToForeman("PROGRESS 65");
    return true;
}

// Loops on one reused buffer until count reaches zero; a count of zero succeeds without reading,
// and the first short read or write returns false with the target left part-written.
bool Stagehand::CopyStream(IIOStream& source, IIOStream& target, unsigned count)
{
    ByteBuffer buffer(kCopyChunk);
    while (count != 0) {
        unsigned chunk = count < kCopyChunk ? count : kCopyChunk;
        if (source.Read(buffer.Data(), chunk) != chunk || target.Write(buffer.Data(), chunk) != chunk)
            return false;
        count -= chunk;
    }
    return true;
}
