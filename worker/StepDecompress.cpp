// Step 2: the compressed archive inflated into memory.

#include "worker/Stagehand.h"

#include "core/Log.h"
#include "core/StringFormat.h"

#include <zlib.h>

#include <cstdlib>

namespace {

constexpr unsigned kSliceSize = 65536;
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
