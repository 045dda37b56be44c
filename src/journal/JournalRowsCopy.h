#pragma once

#include "text/GridCopyWriter.h"

#include <QString>
#include <vector>

class TDbQuery;

// A column of the table as it is copied: the field it shows and its title.
struct TCopiedColumn {
    int Field = 0;
    QString Title;
};

// The records the user copies from the table, as a spreadsheet takes them: a line of the
// shown columns' titles, then one line per record (by position, in the order given) with
// the values as the table shows them; as HTML and as tab-separated text.
TGridCopy CopyJournalRows(
    TDbQuery& query, const std::vector<TCopiedColumn>& columns, const std::vector<int>& records);
