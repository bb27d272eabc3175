#pragma once
// Look-up in a constant table of conversions keyed by the pair (from, to).

#include <cstddef>

namespace KZ::Graphic {

// The entry for the pair, or nullptr when the table has none.
template <typename Entry, size_t N, typename Key>
const Entry* FindPair(const Entry (&table)[N], Key from, Key to)
{
    for (const Entry& entry : table)
        if (entry.from == from && entry.to == to)
            return &entry;
    return nullptr;
}

} // namespace KZ::Graphic
