#include "report/ColumnFit.h"

#include <algorithm>
#include <numeric>

namespace {

long long Sum(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0LL);
}

long long SumOfMinimums(const std::vector<int>& widths, int minWidth)
{
    long long sum = 0;
    for (int w : widths)
        sum += std::min(w, minWidth);
    return sum;
}

} // namespace

std::vector<int> NarrowColumns(const std::vector<int>& widths, int minWidth, int room)
{
    if (Sum(widths) <= room)
        return widths;
    // The columns the scale would take below their minimum are held there, and the rest
    // share what is left; every round but the last holds one more column, so there are at
    // most as many rounds as columns.
    std::vector<bool> held(widths.size(), false);
    long long free = room;
    long long scalable = 1;
    // A share in whole units, rounded down, so that the shares never add up past the room.
    auto share
        = [&](int width) { return int(std::max(0LL, width * free / std::max(scalable, 1LL))); };
    for (bool changed = true; changed;) {
        changed = false;
        free = room;
        scalable = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (held[i])
                free -= std::min(widths[i], minWidth);
            else
                scalable += widths[i];
        }
        for (size_t i = 0; i < widths.size(); ++i) {
            if (!held[i] && share(widths[i]) < std::min(widths[i], minWidth)) {
                held[i] = true;
                changed = true;
            }
        }
    }
    std::vector<int> out(widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        out[i] = held[i] ? std::min(widths[i], minWidth) : share(widths[i]);
    return out;
}

TColumnFit FitColumns(const TColumnFitRequest& request)
{
    TColumnFit fit;
    std::vector<int> printable;
    std::vector<int> widths;
    for (size_t i = 0; i < request.Widths.size(); ++i) {
        if (request.Widths[i] > 0) {
            printable.push_back(int(i));
            widths.push_back(request.Widths[i]);
        }
    }
    int room = request.Room;
    if (SumOfMinimums(widths, request.MinWidth) > room && request.LandscapeRoom > room) {
        fit.Landscape = true;
        room = request.LandscapeRoom;
    }
    // What the page cannot hold at the minimum is cut from the end of the table.
    size_t count = 0;
    long long used = 0;
    while (count < widths.size()) {
        used += std::min(widths[count], request.MinWidth);
        if (used > room)
            break;
        ++count;
    }
    widths.resize(count);
    fit.Chosen.assign(printable.begin(), printable.begin() + std::ptrdiff_t(count));
    fit.LeftOut.assign(printable.begin() + std::ptrdiff_t(count), printable.end());
    fit.Widths = NarrowColumns(widths, request.MinWidth, room);
    return fit;
}
