/*
 * Checks how printable columns are fitted into a page's width. FitColumns takes the columns'
 * widths, a minimum width, the portrait room and a landscape room (zero means the page is never
 * turned). It returns whether to turn the page, which columns print, their widths and which are
 * left out. NarrowColumns does the narrowing alone: it scales widths down in proportion and holds
 * them at the minimum, or at their own width when that is smaller. Columns of zero or negative
 * width are neither printed nor counted as left out.
 */
#include "report/ColumnFit.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(ColumnFitTest, FitsEveryPrintableColumnOrSaysWhichNot)
{
    // Twelve columns of 200 need 2400 units. Portrait at the minimum of 100 holds only ten of
    // them, while landscape holds all twelve at 1500 / 12 = 125 each.
    const std::vector<int> twelve(12, 200);
    // Twenty columns overflow even landscape at the minimum: 1500 / 100 gives fifteen, so the last
    // five are left out.
    const std::vector<int> twenty(20, 200);
    struct {
        const char* Name;
        std::vector<int> Widths;
        int Room;
        int LandscapeRoom;
        bool Landscape;
        std::vector<int> Chosen;
        std::vector<int> ChosenWidths;
        std::vector<int> LeftOut;
    } Cases[] = {
        { "all fit unscaled", { 300, 400 }, 1000, 1500, false, { 0, 1 }, { 300, 400 }, {} },
        { "narrowed in proportion", { 600, 300, 300 }, 1000, 1500, false, { 0, 1, 2 },
            { 500, 250, 250 }, {} },
        // 120 and 80 would go below the minimum (80 is narrower than it by itself and keeps
        // its own width); the wide column takes what they leave.
        { "narrow ones held at the minimum", { 1800, 120, 80 }, 1000, 1500, false, { 0, 1, 2 },
            { 820, 100, 80 }, {} },
        { "landscape needed", twelve, 1000, 1500, true, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
            std::vector<int>(12, 125), {} },
        { "some still left out in landscape", twenty, 1000, 1500, true,
            { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }, std::vector<int>(15, 100),
            { 15, 16, 17, 18, 19 } },
        { "a landscape page is not turned", twelve, 1000, 0, false,
            { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, std::vector<int>(10, 100), { 10, 11 } },
        { "hidden and zero-width columns never printed", { 0, 300, -5, 400, 0 }, 1000, 1500, false,
            { 1, 3 }, { 300, 400 }, {} },
        { "nor counted as left out", { 900, 0, 900, 0 }, 1000, 1500, false, { 0, 2 }, { 500, 500 },
            {} },
        { "nothing to print", { 0, 0 }, 1000, 1500, false, {}, {}, {} },
    };
    for (const auto& C : Cases) {
        TColumnFitRequest request;
        request.Widths = C.Widths;
        request.MinWidth = 100;
        request.Room = C.Room;
        request.LandscapeRoom = C.LandscapeRoom;
        const TColumnFit fit = FitColumns(request);
        EXPECT_EQ(fit.Landscape, C.Landscape) << C.Name;
        EXPECT_EQ(fit.Chosen, C.Chosen) << C.Name;
        EXPECT_EQ(fit.Widths, C.ChosenWidths) << C.Name;
        EXPECT_EQ(fit.LeftOut, C.LeftOut) << C.Name;
        // Whatever was chosen, the widths must fit the room of the orientation the fit picked.
        const int room = fit.Landscape ? C.LandscapeRoom : C.Room;
        EXPECT_LE(std::accumulate(fit.Widths.begin(), fit.Widths.end(), 0), room) << C.Name;
    }
}

TEST(ColumnFitTest, NarrowingKeepsTheProportionsOfTheWiderColumns)
{
    // Widths as a journal's might be: the narrowed ones keep their order and ratios within a
    // unit, and together fill the room to within a unit per column.
    const std::vector<int> widths { 894, 1343, 2594, 5094, 969, 969, 969, 3094 };
    // The eight widths sum to 15926, about twice the room of 8268, so they must be narrowed to
    // roughly half; 594 is the minimum.
    const std::vector<int> out = NarrowColumns(widths, 594, 8268);
    ASSERT_EQ(out.size(), widths.size());
    const int sum = std::accumulate(out.begin(), out.end(), 0);
    EXPECT_LE(sum, 8268);
    // Rounding each width down loses under one unit per column, so the sum falls short of the room
    // by fewer than eight units.
    EXPECT_GT(sum, 8268 - int(widths.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_GE(out[i], 594) << i;
        EXPECT_LE(out[i], widths[i]) << i;
    }
    // Ratios are compared between the widest columns, which stay clear of the minimum after
    // narrowing.
    EXPECT_NEAR(double(out[3]) / out[2], double(widths[3]) / widths[2], 0.01);
    EXPECT_NEAR(double(out[7]) / out[1], double(widths[7]) / widths[1], 0.01);
}

} // namespace
