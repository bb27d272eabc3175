/*
 * Builds the function-pointer table of a drawing context for one pixel depth. SharedEntries gives
 * a table whose only entry is the generic constant-alpha area copy. RoutinesForDepth takes that
 * table and overwrites entries with template instances chosen by depth, leaving the rest null. The
 * table is returned by value, so each caller holds its own copy.
 */
#include "graphic/RoutineTable.h"

#include "graphic/DescriptorAlphaRoutines.h"
#include "graphic/DescriptorStretch.h"
#include "graphic/PixelRoutines.h"
#include "graphic/RunListRoutines.h"

namespace KZ::Graphic {

namespace {

// Entries every table starts with, whatever the depth.
RoutineTable SharedEntries()
{
    RoutineTable t;
    // The generic routine is the fallback: depths 15, 16, 24 and 32 replace it with their own,
    // while 1, 4, 8 and any unlisted depth keep it.
    t.copyAreaAlpha = ContextDescriptor::CopyAreaAlphaGeneric;
    return t;
}

} // namespace

// Depth 15 shares the memory-only routines of 16-bit words (span, copies, keyed copy,
// alpha fill) with depth 16 and has its own put, read and blend. Slots left unset here
// are filled by the area-copy, stretch and alpha-copy modules as they arrive.
RoutineTable RoutinesForDepth(int32_t depth)
{
    // Any depth outside the switch, 12 for example, gets this shared table unchanged, so every
    // operation but the constant-alpha copy does nothing on it.
    RoutineTable t = SharedEntries();
    switch (depth) {
    // Depth 1 sets only these four entries; single-pixel copy, blend, masked copy, keyed row copy
    // and run-list copy stay null.
    case 1:
        t.putPixel = PixelRoutines<Px1>::PutPixel;
        t.hLine = PixelRoutines<Px1>::HLine;
        t.getPixelRGB = PixelRoutines<Px1>::GetPixelRGB;
        t.rowCopy = PixelRoutines<Px1>::RowCopy;
        break;
    case 4:
        // Depth 4 adds the keyed row copy to the same four, still without single-pixel copies or a
        // run-list copy.
        t.putPixel = PixelRoutines<Px4>::PutPixel;
        t.hLine = PixelRoutines<Px4>::HLine;
        t.getPixelRGB = PixelRoutines<Px4>::GetPixelRGB;
        t.rowCopy = PixelRoutines<Px4>::RowCopy;
        t.keyedRowCopy = PixelRoutines<Px4>::KeyedRowCopy;
        break;
    case 8:
        // Depth 8 has no blendPixel, so its run-list copy copies blend runs instead of blending
        // them, and its constant-alpha copy stays the generic one.
        t.putPixel = PixelRoutines<Px8>::PutPixel;
        t.hLine = PixelRoutines<Px8>::HLine;
        t.getPixelRGB = PixelRoutines<Px8>::GetPixelRGB;
        t.copyPixel = PixelRoutines<Px8>::CopyPixel;
        t.maskedCopyPixel = PixelRoutines<Px8>::MaskedCopyPixel;
        t.copyAreaAlphaMask = AlphaRoutines<Px8>::CopyAreaAlphaMask;
        t.rowCopy = PixelRoutines<Px8>::RowCopy;
        t.keyedRowCopy = PixelRoutines<Px8>::KeyedRowCopy;
        t.copyRuns = RunListRoutines<Px8>::CopyRuns;
        break;
    case 15:
        // Only the entries that read or build colours are Px555 instances; the Word16 ones are the
        // same functions depth 16 uses, so a change to them reaches both depths.
        t.putPixel = PixelRoutines<Px555>::PutPixel;
        t.hLine = PixelRoutines<Word16>::HLine;
        t.getPixelRGB = PixelRoutines<Px555>::GetPixelRGB;
        t.copyPixel = PixelRoutines<Word16>::CopyPixel;
        t.blendPixel = PixelRoutines<Px555>::BlendPixel;
        t.maskedCopyPixel = PixelRoutines<Px555>::MaskedCopyPixel;
        t.copyAreaAlpha = AlphaRoutines<Px555>::CopyAreaAlpha;
        t.copyAreaAlphaMask = AlphaRoutines<Px555>::CopyAreaAlphaMask;
        t.copyAreaAlphaKeyed = AlphaRoutines<Px555>::CopyAreaAlphaKeyed;
        t.stretchAlphaChannel = StretchRoutines<Px555>::StretchAlphaChannel;
        t.fillAreaAlpha = PixelRoutines<Word16>::FillAreaAlpha;
        t.rowCopy = PixelRoutines<Word16>::RowCopy;
        t.keyedRowCopy = PixelRoutines<Word16>::KeyedRowCopy;
        t.copyRuns = RunListRoutines<Px555>::CopyRuns;
        break;
    case 16:
        t.putPixel = PixelRoutines<Px565>::PutPixel;
        t.hLine = PixelRoutines<Word16>::HLine;
        t.getPixelRGB = PixelRoutines<Px565>::GetPixelRGB;
        t.copyPixel = PixelRoutines<Word16>::CopyPixel;
        t.blendPixel = PixelRoutines<Px565>::BlendPixel;
        t.maskedCopyPixel = PixelRoutines<Px565>::MaskedCopyPixel;
        t.copyAreaAlpha = AlphaRoutines<Px565>::CopyAreaAlpha;
        t.copyAreaAlphaMask = AlphaRoutines<Px565>::CopyAreaAlphaMask;
        t.copyAreaAlphaKeyed = AlphaRoutines<Px565>::CopyAreaAlphaKeyed;
        // no alpha stretch at 16 bits
        t.fillAreaAlpha = PixelRoutines<Word16>::FillAreaAlpha;
        t.rowCopy = PixelRoutines<Word16>::RowCopy;
        t.keyedRowCopy = PixelRoutines<Word16>::KeyedRowCopy;
        t.copyRuns = RunListRoutines<Px565>::CopyRuns;
        break;
    case 24:
        // Depths 24 and 32 set no fillAreaAlpha, so an alpha fill does nothing at those depths;
        // only 15 and 16 have one.
        t.putPixel = PixelRoutines<Px888>::PutPixel;
        t.hLine = PixelRoutines<Px888>::HLine;
        t.getPixelRGB = PixelRoutines<Px888>::GetPixelRGB;
        t.copyPixel = PixelRoutines<Px888>::CopyPixel;
        t.blendPixel = PixelRoutines<Px888>::BlendPixel;
        t.maskedCopyPixel = PixelRoutines<Px888>::MaskedCopyPixel;
        t.copyAreaAlpha = AlphaRoutines<Px888>::CopyAreaAlpha;
        t.copyAreaAlphaMask = AlphaRoutines<Px888>::CopyAreaAlphaMask;
        t.copyAreaAlphaKeyed = AlphaRoutines<Px888>::CopyAreaAlphaKeyed;
        t.stretchAlphaChannel = StretchRoutines<Px888>::StretchAlphaChannel;
        t.rowCopy = PixelRoutines<Px888>::RowCopy;
        t.keyedRowCopy = PixelRoutines<Px888>::KeyedRowCopy;
        t.copyRuns = RunListRoutines<Px888>::CopyRuns;
        break;
    case 32:
        t.putPixel = PixelRoutines<Px8888>::PutPixel;
        t.hLine = PixelRoutines<Px8888>::HLine;
        t.getPixelRGB = PixelRoutines<Px8888>::GetPixelRGB;
        t.copyPixel = PixelRoutines<Px8888>::CopyPixel;
        t.blendPixel = PixelRoutines<Px8888>::BlendPixel;
        t.maskedCopyPixel = PixelRoutines<Px8888>::MaskedCopyPixel;
        t.copyAreaAlpha = AlphaRoutines<Px8888>::CopyAreaAlpha;
        t.copyAreaAlphaMask = AlphaRoutines<Px8888>::CopyAreaAlphaMask;
        t.copyAreaAlphaKeyed = AlphaRoutines<Px8888>::CopyAreaAlphaKeyed;
        t.stretchAlphaChannel = StretchRoutines<Px8888>::StretchAlphaChannel;
        t.rowCopy = PixelRoutines<Px8888>::RowCopy;
        t.keyedRowCopy = PixelRoutines<Px8888>::KeyedRowCopy;
        t.copyRuns = RunListRoutines<Px8888>::CopyRuns;
        break;
    default:
        break;
    }
    return t;
}

} // namespace KZ::Graphic
