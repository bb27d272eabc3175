#pragma once
// The alpha copies and stretches take a mask only when it can stand beside the source:
// 8 bits, of the source's size, with pixels.

#include "graphic/ContextDescriptor.h"

namespace KZ::Graphic {

inline bool MaskFits(const ContextDescriptor& source, const ContextDescriptor* mask)
{
    return mask != nullptr && mask->GetDepth() == 8 && mask->GetWidth() == source.GetWidth() &&
           mask->GetHeight() == source.GetHeight() && mask->GetData() != nullptr;
}

} // namespace KZ::Graphic
