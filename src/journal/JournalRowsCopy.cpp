/*
 * Builds the clipboard copy of chosen records: row 0 holds each column's title on grey, and row r
 * holds record records[r-1]'s shown text on white, all in black 8-point Arial.
 */
#include "journal/JournalRowsCopy.h"

#include "platform/db/DbQuery.h"

TGridCopy CopyJournalRows(
    TDbQuery& query, const std::vector<TCopiedColumn>& columns, const std::vector<int>& records)
{
    if (columns.empty())
        return {};
    // The table's look: Arial of 11 pixels, which is 8 points, black on white; the titles on
    // the grey of the table's header.
    constexpr quint32 kBlack = 0x000000;
    constexpr quint32 kWhite = 0xFFFFFF;
    constexpr quint32 kHeaderGrey = 0xF0F0F0;
    // Row 0 is the title line, so the last row index equals the record count: three records give
    // rows 0 to 3.
    return WriteGridCopy(0, 0, qint32(columns.size()) - 1, qint32(records.size()),
        [&](qint32 col, qint32 row, TCopyCell& cell) {
            const TCopiedColumn& column = columns[size_t(col)];
            if (row == 0) {
                cell.Value = column.Title;
                cell.BackColor = kHeaderGrey;
            } else {
                cell.Value = query.DisplayTextAt(records[size_t(row - 1)], query.Field(column.Field));
                cell.BackColor = kWhite;
            }
            cell.FullText = cell.Value;
            cell.FontName = QStringLiteral("Arial");
            cell.FontSize = 8;
            cell.FontColor = kBlack;
            return true;
        });
}
