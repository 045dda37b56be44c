#include "grid/model/PositionIndex.h"

#include "grid/model/ItemStore.h"

#include <bit>

bool TPositionIndex::Ready(const TItemStore& Store) const
{
    if (!fSeen || Store.Version() != fVersion) {
        fSeen = true;
        fVersion = Store.Version();
        fSearches = 0;
        fBuilt = false;
        fUsable = false;
    }
    if (!fBuilt) {
        if (++fSearches < qint64(Store.Count()) / 4 + 64)
            return false;
        Build(Store);
    }
    return fUsable;
}

bool TPositionIndex::Find(
    const TItemStore& Store, qint64 Position, TGridObjectCollectionItem*& Item) const
{
    if (!Ready(Store))
        return false;
    const size_t Mask = fSlots.size() - 1;
    for (size_t I = Home(Position);; I = (I + 1) & Mask) {
        const TSlot& S = fSlots[I];
        if (!S.Item || S.Position == Position) {
            Item = S.Item;
            return true;
        }
    }
}

size_t TPositionIndex::Home(qint64 Position) const
{
    // Eight neighbouring cells of a row lie side by side, as a formula mostly
    // reads its own row; the groups are scattered, so that a wide row does
    // not pile up into one long run of slots.
    const quint64 Row = quint64(Position) >> 32;
    const quint64 Col = quint64(Position) & 0xFFFFFFFFull;
    const quint64 Group = Row * 0x9E3779B97F4A7C15ull + (Col >> 3) * 0xC2B2AE3D27D4EB4Full;
    return size_t(((Group >> fShift) << 3) | (Col & 7));
}

void TPositionIndex::Build(const TItemStore& Store) const
{
    fBuilt = true;
    fUsable = false;
    // Half full at most, so that a probe rarely passes more than one slot.
    const size_t Size = std::bit_ceil(size_t(Store.Count()) * 2 + 16);
    fShift = 64 - std::countr_zero(Size) + 3;
    fSlots.assign(Size, TSlot());
    const size_t Mask = Size - 1;
    bool Ordered = true;
    qint64 Previous = 0;
    bool First = true;
    Store.ForEach([&](const TItemKey& Key, TGridObjectCollectionItem* Item) {
        if (!Ordered)
            return;
        if (Key.Number < 0 || (!First && Key.Position <= Previous)) {
            Ordered = false;
            return;
        }
        First = false;
        Previous = Key.Position;
        size_t I = Home(Key.Position);
        while (fSlots[I].Item)
            I = (I + 1) & Mask;
        fSlots[I] = { Key.Position, Item };
    });
    if (!Ordered) {
        // An unusual list keeps its searches; the slots are not worth keeping.
        std::vector<TSlot>().swap(fSlots);
        return;
    }
    fUsable = true;
}
