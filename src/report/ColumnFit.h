#pragma once

#include <vector>

// What the report's columns have to fit into, in page units.
struct TColumnFitRequest {
    // Each column's width at its screen size, insets included; a column of width 0 or less
    // (hidden or of no width in the table) is never printed.
    std::vector<int> Widths;
    // The narrowest a column is made: below it a cell holds too little to be read. A
    // column narrower than this by itself keeps its own width.
    int MinWidth = 0;
    // The room across the page as it is set, and across the same sheet turned to
    // landscape; 0 when the page is landscape already.
    int Room = 0;
    int LandscapeRoom = 0;
};

// Where every printed column goes.
struct TColumnFit {
    bool Landscape = false; // the page is to be turned
    std::vector<int> Chosen; // indices into the request's widths, in table order
    std::vector<int> Widths; // the width of each chosen column
    std::vector<int> LeftOut; // printable columns that found no room even at their minimum
};

// Every printable column keeps its width when they all fit. Otherwise all are narrowed in
// proportion to their widths, none below the minimum; when even that is too wide the page
// turns to landscape, and only when the landscape page cannot hold them at the minimum
// either are the last columns left out, so that the ones printed are a run in table order.
TColumnFit FitColumns(const TColumnFitRequest& request);

// The widths narrowed in proportion to fit into room, none below min(width, minWidth);
// unchanged when they fit already. The result may be wider than room only when the
// minimums alone are.
std::vector<int> NarrowColumns(const std::vector<int>& widths, int minWidth, int room);
