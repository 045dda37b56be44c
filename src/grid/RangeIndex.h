#pragma once

#include "core/GridCell.h"

#include <unordered_map>
#include <vector>

// The multi-cell reference regions of a grid's formulas, found by a cell they
// contain without looking at every region: a region is filed under each band
// of rows it overlaps, and only regions taller than a few thousand rows (whole
// columns, long sums) are kept in one list that every lookup reads.
class TRangeIndex {
public:
    void Add(qint32 Id, const TGridRegion& Region);
    void Remove(qint32 Id, const TGridRegion& Region);

    template <typename F>
    void ForEachContaining(TGridCell At, F&& Visit) const
    {
        for (const TEntry& E : fTall)
            if (E.Region.Contains(At))
                Visit(E.Id);
        if (auto It = fBands.find(BandOf(At.Row)); It != fBands.end())
            for (const TEntry& E : It->second)
                if (E.Region.Contains(At))
                    Visit(E.Id);
    }

private:
    struct TEntry {
        qint32 Id;
        TGridRegion Region;
    };
    // Every lookup reads a whole band, and a sheet's rows each hold a few
    // ranges of their own, so bands are kept short; regions up to 4,096 rows
    // are still filed band by band.
    static constexpr qint32 BandRows = 16;
    static constexpr qint32 MaxBands = 256;

    static qint32 BandOf(qint32 Row) { return Row < 0 ? -1 : Row / BandRows; }
    static bool IsTall(const TGridRegion& R) { return BandOf(R.LastRow) - BandOf(R.FirstRow) >= MaxBands; }
    static void Erase(std::vector<TEntry>& List, qint32 Id);

    std::unordered_map<qint32, std::vector<TEntry>> fBands;
    std::vector<TEntry> fTall;
};
