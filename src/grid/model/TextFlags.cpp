/*
 * Translates between the alignment set and a word of text-drawing bits, in both directions,
 * through one table of flag and bit pairs. The reverse direction uses a compile-time table indexed
 * by bit number.
 */
#include "grid/model/TextFlags.h"

#include <bit>
#include <utility>

namespace {

// afTop and afLeft have no bit: they are the absence of the others.
constexpr std::pair<TAlignmentFlags, quint32> FlagBits[] = {
    { afHCenter, 0x1 },
    { afRight, 0x2 },
    { afVCenter, 0x4 },
    { afBottom, 0x8 },
    { afWordBreak, 0x10 },
    { afSingleLine, 0x20 },
    { afExpandTabs, 0x40 },
    { afTabStop, 0x80 },
    { afNoClip, 0x100 },
    { afExternalLeading, 0x200 },
    { afCalcRect, 0x400 },
    { afNoPrefix, 0x800 },
    { afInternal, 0x1000 },
    { afHidePrefix, 0x100000 },
    { afPrefixOnly, 0x200000 },
    { afEditControl, 0x2000 },
    { afPathEllipsis, 0x4000 },
    { afEndEllipsis, 0x8000 },
    { afModifyString, 0x10000 },
    { afRTLReading, 0x20000 },
    { afWordEllipsis, 0x40000 },
    { afVHCenter, 0x5 },
    { afShowPrefix, 0x10000000 },
    { afNoPrint, 0x20000000 },
};

}

quint32 AlignmentToTextFlags(TTextAlignment Alignment)
{
    quint32 Flags = 0;
    // For example, afRight with afBottom gives 0x2|0x8 = 0xA; afVHCenter adds 0x5, the same bits
    // as afHCenter with afVCenter.
    for (const auto& [Flag, Bits] : FlagBits)
        if (Alignment.Contains(Flag))
            Flags |= Bits;
    return Flags;
}

namespace {

// The flag of each single bit, or none; every cell made asks, and a flag word
// has few bits set.
struct TBitFlags {
    TTextAlignment Of[32] {};
    constexpr TBitFlags()
    {
        for (const auto& [Flag, Bits] : FlagBits)
            if (Flag != afVHCenter)
                for (int Bit = 0; Bit < 32; ++Bit)
                    if (Bits == (quint32(1) << Bit))
                        Of[Bit].Include(Flag);
    }
};
constexpr TBitFlags BitFlags;

}

TTextAlignment FlagsToAlignment(quint32 Flags)
{
    TTextAlignment Result;
    // Each pass clears the lowest set bit: 0x12 visits bit 1 (afRight) and bit 4 (afWordBreak),
    // then ends.
    for (quint32 Rest = Flags; Rest != 0; Rest &= Rest - 1)
        Result = Result | BitFlags.Of[std::countr_zero(Rest)];
    if ((Flags & (0x1 | 0x2 | 0x4)) == 0)
        Result.Include(afTop);
    if ((Flags & (0x4 | 0x8 | 0x1)) == 0)
        Result.Include(afLeft);
    if (Flags & (0x1 | 0x4))
        Result.Include(afVHCenter);
    return Result;
}
