// Steps 2 to 4: inflate the compressed archive, write its files, copy the single files.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/MemoryStream.h"
#include "core/PathUtil.h"
#include "core/RemovalRecord.h"
#include "core/StringFormat.h"

#include <zlib.h>

#include <cctype>
#include <cstdlib>

namespace {

constexpr unsigned kSliceSize = 65536;
constexpr unsigned kCopyChunk = 65536;
// Deflate cannot expand by more than about 1032 to 1; an announced size beyond that is a lie.
constexpr uint64_t kMaxInflateRatio = 1032;

// The buffer would end the process when memory runs out; an announced size comes from
// outside, so we find out first whether it can be had at all.
bool CanHold(unsigned n)
{
    if (n == 0)
        return true;
    void* probe = std::malloc(n);
    if (!probe)
        return false;
    std::free(probe);
    return true;
}

// Owns an initialised inflate stream.
class InflateStream
{
public:
    InflateStream() = default;
    ~InflateStream()
    {
        if (m_bActive)
            inflateEnd(&m_stream);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    int Init()
    {
        // The macro passes the structure size of this build; a literal fits one width only.
        int result = inflateInit2(&m_stream, -15);
        m_bActive = result == Z_OK;
        return result;
    }
    int End()
    {
        m_bActive = false;
        return inflateEnd(&m_stream);
    }
    z_stream& Get() { return m_stream; }

private:
    z_stream m_stream = {};
    bool m_bActive = false;
};

bool IsScreenSaverName(const std::string& name)
{
    if (name.size() < 3)
        return false;
    std::string tail = name.substr(name.size() - 3);
    for (char& c : tail)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return tail == "SCR";
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

bool Stagehand::DecompressPart()
{
    SendToForeman("Display ProgressDecompressFiles");
    std::string path = GetSetupString("CompressedResourceFilename");
    ByteBuffer input;
    uint32_t announced = 0;
    {
        KZ::IO::FileStream file;
        if (!file.Open(path.c_str(), StreamMode::Read)) {
            LogMessage("failed to open Compressed file (%s)", path.c_str());
            return Fail(SETUPERR_OPEN_COMPRESSED);
        }
        uint64_t size = file.GetSize();
        if (size < 4) {
            LogMessage("Setup::DecompressPart compressed file %s too short (%u bytes)", path.c_str(),
                       static_cast<unsigned>(size));
            return Fail(SETUPERR_OPEN_COMPRESSED);
        }
        announced = file.ReadDWord();
        unsigned packed = static_cast<unsigned>(size - 4);
        if (!CanHold(packed)) {
            LogMessage("Setup::DecompressPart cannot hold %u compressed bytes", packed);
            return Fail(SETUPERR_OPEN_COMPRESSED);
        }
        input.SetSize(packed);
        if (file.Read(input.Data(), packed) != packed) {
            LogMessage("failed to open Compressed file (%s)", path.c_str());
            return Fail(SETUPERR_OPEN_COMPRESSED);
        }
    }

    if (announced > static_cast<uint64_t>(input.Size()) * kMaxInflateRatio + 1024 || !CanHold(announced)) {
        LogMessage("Setup::DecompressPart cannot hold an archive of %u bytes", static_cast<unsigned>(announced));
        return Fail(SETUPERR_INFLATE);
    }
    m_bufArchive.SetSize(announced);

    InflateStream inflater;
    z_stream& strm = inflater.Get();
    strm.next_in = input.Data();
    strm.next_out = m_bufArchive.Data();
    strm.avail_out = announced;
    int result = inflater.Init();
    if (result != Z_OK) {
        LogMessage("inflateInit error %d", result);
        return Fail(SETUPERR_INFLATE);
    }

    const uint64_t total = input.Size();
    uint64_t left = total;
    bool ended = false;
    while (left != 0) {
        if (left >= kSliceSize) {
            strm.avail_in = kSliceSize;
            left -= kSliceSize;
        } else {
            strm.avail_in = static_cast<uInt>(left);
            left = 0;
        }
        SendToForeman((Format("PROGRESS %1%") % static_cast<unsigned>((total - left) * 100 / total / 5)).Str());
        result = inflate(&strm, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            LogMessage("inflate error in decompresspart %d", result);
            return Fail(SETUPERR_INFLATE);
        }
        ended = ended || result == Z_STREAM_END;
    }
    // A stream cut short would leave the rest of the archive as zeros and pass for data.
    if (!ended || strm.total_out != announced) {
        LogMessage("Setup::DecompressPart archive incomplete (%lu of %u bytes)",
                   static_cast<unsigned long>(strm.total_out), static_cast<unsigned>(announced));
        return Fail(SETUPERR_INFLATE);
    }
    result = inflater.End();
    if (result != Z_OK) {
        LogMessage("inflateEnd error %d", result);
        return Fail(SETUPERR_INFLATE);
    }

    if (DeleteFileA(path.c_str()))
        m_bCompressedFilePresent = false;
    return true;
}

Stagehand::TargetResult Stagehand::OpenTarget(KZ::IO::FileStream& target, const std::string& path,
                                              bool noteFolder, std::string& folder)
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
        if (!IsSafeRelativePath(name)) {
            LogMessage("Setup::WritePartOfUN2 refused entry name %s", name.c_str());
            return Fail(SETUPERR_CREATE_FILE);
        }
        std::string target;
        std::string line;
        std::string folder;
        if (importSaver && IsScreenSaverName(name)) {
            // The screensaver goes into the Windows folder itself, never below it.
            if (name.find_first_of("\\/") != std::string::npos) {
                LogMessage("Setup::WritePartOfUN2 refused screensaver name %s", name.c_str());
                return Fail(SETUPERR_CREATE_FILE);
            }
            target = m_strWindowsDir + name;
            m_strScreenSaverName = name;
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
        SendToForeman((Format("PROGRESS %1%") % static_cast<unsigned>(percent * 40 / 100 + 20)).Str());
    }
    return true;
}

bool Stagehand::WriteSingleFiles()
{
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
        if (!CopyStream(source, target, static_cast<unsigned>(source.GetSize())))
            return Fail(SETUPERR_COPY_STREAM);
    }
    SendToForeman("PROGRESS 65");
    return true;
}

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
