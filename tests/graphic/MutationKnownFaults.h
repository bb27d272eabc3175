#pragma once
// The mutation cases that still fail on faults whose mends are under way, in one place.
// Each entry names the reader and the fixture (nullptr: the reader's generated cases).
// Empty this list as the mends come in; KZ_MUTATION_KNOWN=1 runs the cases anyway.

#include "tests/support/MutationRunner.h"

#include <vector>

inline const std::vector<KnownFault>& MutationKnownFaults()
{
    static const std::vector<KnownFault> known = {};
    return known;
}
