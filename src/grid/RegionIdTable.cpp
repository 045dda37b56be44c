#include "grid/RegionIdTable.h"

size_t TRegionIdTable::Hash(const TGridRegion& R)
{
    // Single cells lie in groups of eight neighbours of a row: a formula
    // mostly reads cells of its own row, and its links and the search for
    // its readers then touch a few lines of memory instead of one each. The
    // groups are scattered, and so are ranges, since many may start at one
    // cell (running totals).
    if (R.FirstCol == R.LastCol && R.FirstRow == R.LastRow) {
        const quint64 Group = quint64(quint32(R.FirstRow)) * 0x9E3779B97F4A7C15ull
            + quint64(quint32(R.FirstCol) >> 3) * 0xC2B2AE3D27D4EB4Full;
        return size_t(((Group >> 32) << 3) | (quint32(R.FirstCol) & 7));
    }
    quint64 H = quint32(R.FirstCol) | (quint64(quint32(R.FirstRow)) << 32);
    H ^= (quint64(quint32(R.LastCol)) * 0x9E3779B97F4A7C15ull) ^ (quint64(quint32(R.LastRow)) << 17);
    H *= 0xFF51AFD7ED558CCDull;
    return size_t(H ^ (H >> 32));
}

qint32 TRegionIdTable::Find(const TGridRegion& Region) const
{
    if (fSlots.empty())
        return -1;
    const size_t Mask = fSlots.size() - 1;
    for (size_t I = Home(Region);; I = (I + 1) & Mask) {
        const TSlot& S = fSlots[I];
        if (S.Id < 0)
            return -1;
        if (S.Region == Region)
            return S.Id;
    }
}

void TRegionIdTable::Insert(const TGridRegion& Region, qint32 Id)
{
    if ((fCount + 1) * 4 > fSlots.size() * 3)
        Grow();
    const size_t Mask = fSlots.size() - 1;
    for (size_t I = Home(Region);; I = (I + 1) & Mask) {
        TSlot& S = fSlots[I];
        if (S.Id < 0) {
            S = { Region, Id };
            ++fCount;
            return;
        }
        if (S.Region == Region) {
            S.Id = Id;
            return;
        }
    }
}

void TRegionIdTable::Erase(const TGridRegion& Region)
{
    if (fSlots.empty())
        return;
    const size_t Mask = fSlots.size() - 1;
    size_t Hole = Home(Region);
    while (fSlots[Hole].Id >= 0 && !(fSlots[Hole].Region == Region))
        Hole = (Hole + 1) & Mask;
    if (fSlots[Hole].Id < 0)
        return;
    --fCount;
    // The entries after the hole that would no longer be found move back
    // into it, so the table needs no grave markers.
    for (size_t Next = (Hole + 1) & Mask; fSlots[Next].Id >= 0; Next = (Next + 1) & Mask) {
        const size_t H = Home(fSlots[Next].Region);
        const bool Reachable = Hole <= Next ? (H > Hole && H <= Next) : (H > Hole || H <= Next);
        if (Reachable)
            continue;
        fSlots[Hole] = fSlots[Next];
        Hole = Next;
    }
    fSlots[Hole] = TSlot();
}

void TRegionIdTable::Grow()
{
    std::vector<TSlot> Old = std::move(fSlots);
    fSlots.assign(Old.empty() ? 64 : Old.size() * 2, TSlot());
    fCount = 0;
    for (const TSlot& S : Old)
        if (S.Id >= 0)
            Insert(S.Region, S.Id);
}
