#pragma once
// The mutation cases that still fail on faults whose mends are under way, in one place.
// Each entry names the reader and a fixture (not run), nullptr (the reader's generated
// cases are not run) or a failure text (such failures are counted as known). Empty this
// list as the mends come in; KZ_MUTATION_KNOWN=1 runs everything as if it were empty.

#include "tests/support/MutationRunner.h"

#include <vector>

inline const std::vector<KnownFault>& MutationKnownFaults()
{
    static const std::vector<KnownFault> known = {};
    return known;
}
