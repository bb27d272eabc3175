/*
 * Builds mutated reader inputs and runs each one with a crash report around it. MutationSource
 * lists the systematic steps for each seed up front: cuts, and 16- or 32-bit edge values at each
 * header offset and listed field. It derives every later case from the base seed and the case
 * index alone, so Make(index) rebuilds any case without running the cases before it.
 * RunMutationReader replays fixture files, then the systematic cases, then random ones until a
 * time or count bound. Each case passes through CaseRunner, which stores its text in a fixed
 * buffer that the fault, unhandled-fault and abort handlers print.
 */
#include "tests/support/MutationRunner.h"

#include "tests/support/TestPaths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The last one only in random cases.
constexpr uint32_t kEdgeValues[] = {0, 1, 0x7FFF, 0xFFFF, 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu};
constexpr size_t kEdge16 = 4; // the first four fit 16 bits
// Systematic 32-bit writes use the first six values. The seventh is reached only by random 32-bit
// writes, which index over the whole array.
constexpr size_t kEdge32 = 6;

// Advances state by a fixed step and mixes it, so the same starting state always yields the same
// sequence; Make relies on this to replay a case from its index.
uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string Hex(uint64_t value)
{
    char text[24];
    // The 24-byte buffer holds "0x", at most 16 hex digits and the terminator.
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::string Env(const char* name)
{
    char value[512];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    // A zero return means the variable is unset or empty. A return at or above the buffer size is
    // the size a longer value would need. Both give an empty string, so values longer than 511
    // characters read as unset.
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

void WriteField(std::string& bytes, size_t offset, int width, uint32_t value)
{
    // Writes little-endian, lowest byte first. Bytes past the end are dropped rather than
    // appended, so a 4-byte field at offset 10 of a 12-byte input writes only two bytes.
    for (int i = 0; i < width && offset + size_t(i) < bytes.size(); ++i)
        bytes[offset + size_t(i)] = char(value >> (8 * i));
}

} // namespace

MutationSource::MutationSource(std::vector<MutationSeed> seeds, uint64_t baseSeed)
    : m_seeds(std::move(seeds)), m_baseSeed(baseSeed)
{
    // Each systematic seed contributes, in order: cuts at offsets 0 through header, one cut of
    // only the last byte, edge values at every header offset, then cuts and edge values for each
    // listed field.
    for (size_t s = 0; s < m_seeds.size(); ++s) {
        if (!m_seeds[s].systematic)
            continue;
        const size_t size = m_seeds[s].bytes.size();
        // headerBytes is clamped to the input, so a header longer than the seed walks only the
        // seed's own bytes.
        const size_t header = std::min(m_seeds[s].headerBytes, size);
        for (size_t at = 0; at <= header; ++at)
            m_systematic.push_back({s, 0, at, 0});
        // For a 10-byte seed with headerBytes 4, this yields cuts 0 to 4, this cut at 9, and
        // 4×(4+6)=40 field writes at offsets 0 to 3: 46 steps before any fields. When size is
        // header+1, this cut would repeat the cut at header and is skipped.
        if (size > header + 1)
            m_systematic.push_back({s, 0, size - 1, 0}); // the last byte missing
        for (size_t at = 0; at < header; ++at) {
            for (size_t v = 0; v < kEdge16 && at + 2 <= size; ++v)
                m_systematic.push_back({s, 2, at, kEdgeValues[v]});
            for (size_t v = 0; v < kEdge32 && at + 4 <= size; ++v)
                m_systematic.push_back({s, 4, at, kEdgeValues[v]});
        }
        for (size_t field : m_seeds[s].fields) {
            // Cuts at each of the field's four bytes, stopping at the end of the input; the edge
            // writes below need the whole field inside it.
            for (size_t at = field; at < field + 4 && at < size; ++at)
                m_systematic.push_back({s, 0, at, 0});
            for (size_t v = 0; v < kEdge32 && field + 4 <= size; ++v)
                m_systematic.push_back({s, 4, field, kEdgeValues[v]});
        }
    }
}

std::string MutationSource::Apply(const Step& step, std::string& bytes)
{
    if (step.kind == 0) {
        // A cut at or past the end leaves the bytes unchanged.
        bytes.resize(std::min(step.offset, bytes.size()));
        return "cut@" + std::to_string(step.offset);
    }
    WriteField(bytes, step.offset, step.kind, step.value);
    // This label, such as "field32@6=0xFFFF", is what the failure message shows as the mutation.
    return "field" + std::to_string(8 * step.kind) + "@" + std::to_string(step.offset) + "=" + Hex(step.value);
}

MutationCase MutationSource::Make(size_t index) const
{
    MutationCase result;
    // Without seeds, every index yields an empty case.
    if (m_seeds.empty())
        return result;
    if (index < m_systematic.size()) {
        const Step& step = m_systematic[index];
        result.seedName = m_seeds[step.seed].name;
        result.bytes = m_seeds[step.seed].bytes;
        result.mutation = Apply(step, result.bytes);
        return result;
    }
    // The state depends only on the base seed and the index, so a random case is the same whether
    // it runs alone through KZ_MUTATION_CASE or inside a full run.
    uint64_t state = m_baseSeed ^ (uint64_t(index) * 0xD1B54A32D192ED03ull);
    const MutationSeed& seed = m_seeds[SplitMix(state) % m_seeds.size()];
    result.seedName = seed.name;
    result.bytes = seed.bytes;
    // One to three steps, each applied to the result of the one before.
    const int steps = 1 + int(SplitMix(state) % 3);
    for (int i = 0; i < steps; ++i) {
        std::string& b = result.bytes;
        // At least 1, so the modulo by header below never divides by zero; with headerBytes 0,
        // header-only choices hit offset 0.
        const size_t header = std::max<size_t>(1, std::min(seed.headerBytes, b.size()));
        const uint64_t r = SplitMix(state);
        std::string what;
        // An earlier cut, or an empty seed, can leave no bytes; they are refilled with 1 to 16
        // copies of one byte so the step still changes something.
        if (b.empty()) {
            b.assign(size_t(1 + r % 16), char(r >> 8));
            what = "fill" + std::to_string(b.size());
        } else if (r % 8 < 4) {
            // Half of the flips land in the header, where the sizes live.
            const size_t at = size_t((r >> 8) % 2 ? (r >> 16) % header : (r >> 16) % b.size());
            // Either a single bit or a mask from 1 to 255, so a flip always changes the byte.
            const uint8_t mask = (r >> 3) % 2 ? uint8_t(1u << ((r >> 4) % 8)) : uint8_t(1 + (r >> 40) % 255);
            b[at] = char(uint8_t(b[at]) ^ mask);
            what = "flip@" + std::to_string(at) + "^" + Hex(mask);
        } else if (r % 8 < 6) {
            // 16-bit writes draw from the first four edge values and 32-bit writes from all seven,
            // always at an offset inside the header.
            const int width = (r >> 3) % 2 ? 4 : 2;
            what = Apply({0, width, size_t((r >> 16) % header),
                          kEdgeValues[(r >> 8) % (width == 4 ? std::size(kEdgeValues) : kEdge16)]},
                         b);
        } else if (r % 8 == 6) {
            // b is not empty here, so the cut point is below its length and removes at least the
            // last byte.
            what = Apply({0, 0, size_t((r >> 16) % b.size()), 0}, b);
        } else {
            // The appended bytes come from further draws of the same state, which keeps this case
            // reproducible.
            const size_t extra = size_t(1 + (r >> 8) % 64);
            for (size_t k = 0; k < extra; ++k)
                b += char(SplitMix(state));
            what = "append" + std::to_string(extra);
        }
        // Step labels are joined with commas, for example "flip@3^0x10, cut@40".
        result.mutation += (i ? ", " : "") + what;
    }
    return result;
}

namespace {

// What the crash report prints; kept as plain buffers, the handler must not allocate.
char g_current[512];
volatile LONG g_reporting = 0;

void PrintCurrent(const char* what)
{
    // Prints only while a case is set, and only once per case: the exchange lets the first report
    // through, and the flag stays set until SetCurrent clears it for the next case.
    if (g_current[0] == 0 || InterlockedExchange(&g_reporting, 1) != 0)
        return;
    std::fprintf(stderr, "\nMUTATION-CRASH %s: %s\n", what, g_current);
}

uintptr_t LinkAddress(uintptr_t address)
{
    // Converts a runtime address to the address the executable was linked at, by subtracting the
    // loaded base and adding the header's ImageBase. An address outside the executable, such as
    // one in a DLL, gives 0.
    HMODULE exe = GetModuleHandleA(nullptr);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(exe);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const uint8_t*>(exe) + dos->e_lfanew);
    const uintptr_t base = reinterpret_cast<uintptr_t>(exe);
    if (address < base || address >= base + nt->OptionalHeader.SizeOfImage)
        return 0;
    return address - base + uintptr_t(nt->OptionalHeader.ImageBase);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    // Any other code, a C++ exception or a breakpoint among them, goes on to the other handlers
    // without a report.
    if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_ILLEGAL_INSTRUCTION &&
        code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    char what[64];
    std::snprintf(what, sizeof what, "exception 0x%08lX", static_cast<unsigned long>(code));
    PrintCurrent(what);
    // The first parameter is zero for a read, which picks the word printed, and the second is the
    // address that was touched.
    if (code == EXCEPTION_ACCESS_VIOLATION && info->ExceptionRecord->NumberParameters >= 2)
        std::fprintf(stderr, "MUTATION-CRASH %s of address %p\n",
                     info->ExceptionRecord->ExceptionInformation[0] ? "write" : "read",
                     reinterpret_cast<void*>(info->ExceptionRecord->ExceptionInformation[1]));
#ifdef _WIN64
    // The faulting frame and its callers, as link addresses for addr2line.
    CONTEXT context = *info->ContextRecord;
    // Walks at most eight frames by unwinding a copy of the context; a frame without unwind data
    // ends the walk.
    for (int frame = 0; frame < 8 && context.Rip != 0; ++frame) {
        std::fprintf(stderr, "MUTATION-FRAME 0x%llX\n", static_cast<unsigned long long>(LinkAddress(context.Rip)));
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (function == nullptr)
            break;
        void* handlerData = nullptr;
        DWORD64 establisher = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                         nullptr);
    }
#else
    // A 32-bit build prints only the faulting address.
    std::fprintf(stderr, "MUTATION-FRAME 0x%lX\n",
                 static_cast<unsigned long>(LinkAddress(uintptr_t(info->ExceptionRecord->ExceptionAddress))));
#endif
    std::fflush(stderr);
    // The report never handles the fault: the search goes on, so try blocks and the unhandled
    // filter see it as before.
    return EXCEPTION_CONTINUE_SEARCH;
}

// Nothing handled the fault: end the process with its code at once. Without this Wine
// starts its debugger and the process waits for it until the suite's timeout.
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The exception code becomes the exit code, so the process that ran the suite sees which fault
    // ended it.
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int)
{
    // After the handler returns, abort still ends the process.
    PrintCurrent("abort");
    std::fflush(stderr);
}

void SetCurrent(const std::string& text)
{
    // Truncated to 511 characters so the buffer always ends in a zero and the handlers can print
    // it without allocating.
    const size_t n = std::min(text.size(), sizeof g_current - 1);
    std::memcpy(g_current, text.data(), n);
    g_current[n] = 0;
    // Re-arms the report for the new case; SetCurrent("") turns it off, because PrintCurrent skips
    // an empty text.
    g_reporting = 0;
}

bool IsFolder(std::string path)
{
    // fixtureDir ends in a separator so that FixtureNames and ReadBytes can append names to it;
    // the separator is stripped for the attribute query.
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> FixtureNames(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The pattern is appended straight to dir, so dir must end in a separator; a missing folder
    // yields no names.
    HANDLE find = FindFirstFileA((dir + "*.bin").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    // Sorted so the fixtures run in name order whatever order the directory listing returns.
    std::sort(names.begin(), names.end());
    return names;
}

struct CaseRunner
{
    const MutationReader& reader;
    std::string dump;
    MutationSummary& summary;
    double slowMs;

    void Run(const std::string& label, const MutationCase& c)
    {
        const std::string where = "reader=" + reader.name + " " + label + " seed=" + c.seedName +
                                  " mutation=" + (c.mutation.empty() ? "none" : c.mutation) +
                                  " bytes=" + std::to_string(c.bytes.size());
        // The case text and the dump files are written before check runs, so a crash inside check
        // still names and keeps the input.
        SetCurrent(where);
        if (!dump.empty()) {
            WriteBytes(dump + "current.bin", c.bytes);
            WriteBytes(dump + "current.txt", where + "\n");
        }
        const auto start = std::chrono::steady_clock::now();
        const std::string failure = reader.check(c.bytes);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // slowMs is atof of KZ_MUTATION_SLOW, which is 0 when unset; 0 turns the timing report
        // off.
        if (slowMs > 0 && ms >= slowMs)
            std::printf("[ slow    ] %.0f ms: %s\n", ms, where.c_str());
        if (failure.empty())
            return;
        ++summary.failures;
        ADD_FAILURE() << where << ": " << failure;
        if (!dump.empty()) {
            // The label's text after '=' names the saved file: "case=12" becomes
            // "<reader>-12.bin", and "fixture=a.bin" keeps its extension.
            std::string name = label.substr(label.find('=') + 1);
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bin") != 0)
                name += ".bin";
            WriteBytes(dump + reader.name + "-" + name, c.bytes);
        }
    }
};

} // namespace

void InstallMutationCrashReport()
{
    // Each reader run calls this, but the flag limits registration to once per process.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The argument 1 puts the handler first in the vectored list, ahead of handlers added later.
    AddVectoredExceptionHandler(1, OnException);
    SetUnhandledExceptionFilter(OnUnhandled);
    std::signal(SIGABRT, OnAbort);
}

MutationSummary RunMutationReader(const MutationReader& reader, double defaultSeconds, size_t maxRandom)
{
    InstallMutationCrashReport();
    MutationSummary summary;
    const std::string only = Env("KZ_MUTATION_READER");
    if (!only.empty() && only != reader.name)
        return summary;
    std::string dump = Env("KZ_MUTATION_DUMP");
    // File names are appended straight to the dump folder, so it needs a trailing separator.
    if (!dump.empty() && dump.back() != '\\')
        dump += '\\';
    CaseRunner runner{reader, dump, summary, std::atof(Env("KZ_MUTATION_SLOW").c_str())};
    const auto start = std::chrono::steady_clock::now();
    const std::string onlyCase = Env("KZ_MUTATION_CASE");
    const std::string fromText = Env("KZ_MUTATION_FROM");

    // Fixtures run in a full run, and when KZ_MUTATION_CASE is "fixtures"; KZ_MUTATION_FROM or a
    // numeric case skips them.
    if ((onlyCase.empty() && fromText.empty()) || onlyCase == "fixtures") {
        if (!reader.fixtureDir.empty() && !IsFolder(reader.fixtureDir))
            ADD_FAILURE() << "reader=" << reader.name << ": the fixture folder " << reader.fixtureDir << " is missing";
        for (const std::string& name : FixtureNames(reader.fixtureDir)) {
            MutationCase c{"fixture", "", ""};
            if (!ReadBytes(reader.fixtureDir + name, c.bytes)) {
                ADD_FAILURE() << "reader=" << reader.name << ": cannot read fixture " << name;
                continue;
            }
            runner.Run("fixture=" + name, c);
            ++summary.fixtures;
        }
    }
    if (onlyCase == "fixtures")
        return summary;

    const std::string seedText = Env("KZ_MUTATION_SEED");
    // strtoull with base 0 takes a decimal, 0x-hex or leading-zero octal seed.
    const uint64_t baseSeed = seedText.empty() ? 0x4B5A2027u : std::strtoull(seedText.c_str(), nullptr, 0);
    const MutationSource source(reader.seeds, baseSeed);
    if (!onlyCase.empty()) {
        // Parsed as decimal; text that is not a number gives case 0.
        const size_t index = size_t(std::strtoull(onlyCase.c_str(), nullptr, 10));
        runner.Run("case=" + std::to_string(index), source.Make(index));
        return summary;
    }
    // The bound counts from the reader's start: the systematic cases always run, the
    // random ones fill what is left of it.
    const std::string secondsText = Env("KZ_MUTATION_SECONDS");
    const double seconds = secondsText.empty() ? defaultSeconds : std::atof(secondsText.c_str());
    // An index from KZ_MUTATION_FROM past the systematic list goes straight to random cases, which
    // still stop at SystematicCount()+maxRandom.
    size_t index = fromText.empty() ? 0 : size_t(std::strtoull(fromText.c_str(), nullptr, 10));
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (; index < source.SystematicCount(); ++index, ++summary.systematic)
        runner.Run("case=" + std::to_string(index), source.Make(index));
    const size_t randomEnd = source.SystematicCount() + maxRandom;
    // Both bounds hold. With 200 systematic cases and maxRandom 1000, random indices run from 200
    // to at most 1199, while the elapsed time, fixtures and systematic cases included, stays below
    // seconds.
    for (; index < randomEnd && elapsed() < seconds; ++index, ++summary.random)
        runner.Run("case=" + std::to_string(index), source.Make(index));
    // Clears the case text, so a fault after the run is not reported against the last case.
    SetCurrent("");
    std::printf("[ mutated ] %s: %zu fixtures, %zu systematic and %zu random cases (seed 0x%llX) in %.1f s, %zu "
                "failures\n",
                reader.name.c_str(), summary.fixtures, summary.systematic, summary.random,
                static_cast<unsigned long long>(baseSeed), elapsed(), summary.failures);
    return summary;
}
