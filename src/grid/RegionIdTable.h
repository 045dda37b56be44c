#pragma once

#include "core/GridCell.h"

#include <vector>

// Region → id, kept in one flat array: a recalculation looks up the readers
// of every cell it changes, and a node per entry would cost a cache miss or
// two per lookup.
class TRegionIdTable {
public:
    // The id of Region, or -1.
    qint32 Find(const TGridRegion& Region) const;
    void Insert(const TGridRegion& Region, qint32 Id);
    void Erase(const TGridRegion& Region);
    size_t size() const { return fCount; }

    template <typename F>
    void ForEach(F&& Visit) const
    {
        for (const TSlot& S : fSlots)
            if (S.Id >= 0)
                Visit(S.Region, S.Id);
    }

private:
    struct TSlot {
        TGridRegion Region;
        qint32 Id = -1;
    };
    static size_t Hash(const TGridRegion& R);
    size_t Home(const TGridRegion& R) const { return Hash(R) & (fSlots.size() - 1); }
    void Grow();

    std::vector<TSlot> fSlots;
    size_t fCount = 0;
};
