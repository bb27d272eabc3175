#pragma once
// The mutation cases that still fail on faults whose mends are under way, in one place.
// Each entry names the reader and a fixture (not run), nullptr (the reader's generated
// cases are not run) or a failure text (such failures are counted as known). Empty this
// list as the mends come in; KZ_MUTATION_KNOWN=1 runs everything as if it were empty.

#include "tests/support/MutationRunner.h"

#include <vector>

inline const std::vector<KnownFault>& MutationKnownFaults()
{
    static const std::vector<KnownFault> known = {
        // Zero-width images (own file, BTN, TGA): PutImageScale reads the two bytes before
        // the pixels and draws them (column -1).
        {"*", nullptr, "an image of width 0 draws", "an image without pixels drew onto the page"},
        // Packed DIBs: a header longer than 40 bytes has its table counted at 3 bytes an entry
        // but read at 4, and biClrUsed is cut to 16 bits; the table is read past the block.
        {"dib", nullptr, "the colour table is read past the block", "read past its end"},
    };
    return known;
}
