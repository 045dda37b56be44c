/*
 * Files a region under every band of rows it overlaps, or in the tall list. Remove recomputes the
 * bands from the region, so it needs the same region Add received.
 */
#include "grid/RangeIndex.h"

#include <algorithm>

void TRangeIndex::Add(qint32 Id, const TGridRegion& Region)
{
    if (IsTall(Region)) {
        fTall.push_back({ Id, Region });
        return;
    }
    // Rows 10 to 40 span bands 0 to 2, because 10/16 is 0 and 40/16 is 2.
    for (qint32 B = BandOf(Region.FirstRow); B <= BandOf(Region.LastRow); ++B)
        fBands[B].push_back({ Id, Region });
}

void TRangeIndex::Remove(qint32 Id, const TGridRegion& Region)
{
    if (IsTall(Region)) {
        Erase(fTall, Id);
        return;
    }
    for (qint32 B = BandOf(Region.FirstRow); B <= BandOf(Region.LastRow); ++B) {
        auto It = fBands.find(B);
        if (It == fBands.end())
            continue;
        Erase(It->second, Id);
        // A band left empty is dropped, so the map keeps only the bands in use.
        if (It->second.empty())
            fBands.erase(It);
    }
}

void TRangeIndex::Erase(std::vector<TEntry>& List, qint32 Id)
{
    auto It = std::find_if(List.begin(), List.end(), [Id](const TEntry& E) { return E.Id == Id; });
    if (It == List.end())
        return;
    *It = List.back();
    List.pop_back();
}
