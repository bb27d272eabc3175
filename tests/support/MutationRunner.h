#pragma once
// Seeded mutation of reader inputs: systematic cases (cuts at every header offset, size
// fields set to edge values at every header offset) and then random ones (byte flips,
// fields, cuts) until a time bound. Every case is rebuilt from (seed, index) alone, so a
// failure names what to replay: KZ_MUTATION_READER=<reader> KZ_MUTATION_CASE=<index>.
//
// Environment (for surveys; the suites run without it):
//   KZ_MUTATION_READER  run only this reader
//   KZ_MUTATION_CASE    run only this case (fixtures are skipped unless it is "fixtures")
//   KZ_MUTATION_FROM    start at this case, without the fixtures (continue after a crash)
//   KZ_MUTATION_SECONDS time bound of each reader's random cases
//   KZ_MUTATION_SEED    another base seed
//   KZ_MUTATION_DUMP    folder: each case's input and name go to current.bin and
//                       current.txt before it runs, each failing input to <reader>-<case>.bin
//   KZ_MUTATION_SLOW    milliseconds: print every case that takes longer

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MutationSeed
{
    std::string name;
    std::string bytes;
    size_t headerBytes = 0;     // offsets that the systematic cases walk
    std::vector<size_t> fields; // further u32 size fields behind the header
    bool systematic = true;     // false: only a seed of random cases
};

struct MutationCase
{
    std::string seedName;
    std::string mutation; // how the seed was changed, for the failure message
    std::string bytes;
};

class MutationSource
{
public:
    MutationSource(std::vector<MutationSeed> seeds, uint64_t baseSeed);
    size_t SystematicCount() const { return m_systematic.size(); }
    MutationCase Make(size_t index) const;

private:
    struct Step
    {
        size_t seed;
        int kind; // 0 cut, 2 or 4: field of that many bytes
        size_t offset;
        uint32_t value;
    };
    static std::string Apply(const Step& step, std::string& bytes);

    std::vector<MutationSeed> m_seeds;
    std::vector<Step> m_systematic;
    uint64_t m_baseSeed;
};

struct MutationReader
{
    std::string name;
    std::vector<MutationSeed> seeds;
    // Fixture folder of inputs that once failed, replayed first; empty for a reader without
    // any. A folder named here that is not there fails the reader.
    std::string fixtureDir;
    // Runs one input; an empty result means it held.
    std::function<std::string(const std::string& bytes)> check;
};

struct MutationSummary
{
    size_t fixtures = 0, systematic = 0, random = 0, failures = 0;
};

// Runs the fixtures and the generated cases of a reader, reporting each failure through
// GoogleTest with the reader, the case, the seed and the mutation.
MutationSummary RunMutationReader(const MutationReader& reader, double defaultSeconds, size_t maxRandom);

// The case that is running, printed when the process meets a fault (access violation,
// illegal instruction of a trap, abort) before the fault handling goes on; a fault that
// nothing handles ends the process with its exception code.
void InstallMutationCrashReport();
