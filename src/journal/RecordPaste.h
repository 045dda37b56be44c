#pragma once

#include "text/PastedCells.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class TDbQuery;

// Cells copied from a spreadsheet or a grid, placed from row 0 and column 0 on. Only the
// cells holding something are kept, so that a block of many empty cells costs nothing.
struct TPasteBlock {
    std::vector<TPastedCell> Cells; // Col and Row within the block
    qint32 RowCount = 0;
    qint32 ColCount = 0;

    // More than one cell position: a table rather than a value.
    bool IsTable() const { return RowCount > 1 || ColCount > 1; }
};

// The clipboard's HTML table, or else its tab-separated text, as a block.
TPasteBlock ReadPasteBlock(const QByteArray& html, const QString& text);

// Which way the record's fields run in the view taking the paste: down its rows (the form,
// one field per row) or across its columns (the table, one field per column). The block's
// lines run the same way, so a column of cells fills the form and a row fills the table.
enum TPasteDirection { pdDown, pdAcross };

// What goes where: a text per target, the targets being the fields the view shows from the
// current one on; and what of the block found no field.
struct TPastePlan {
    std::vector<std::pair<int, QString>> Values; // target position, text
    int LeftLines = 0; // block lines (along the fields) beyond the last field
    int LeftCross = 0; // block lines across the fields, beyond the one a record has
};

TPastePlan SpreadPaste(const TPasteBlock& block, TPasteDirection direction, int targetCount);

struct TRecordPasteResult {
    bool Written = false;
    // Why nothing was written, or what was left out; empty when the whole block went in.
    QString Message;
};

// Puts the block into the current record's fields, given by their indexes in the order the
// view shows them from the current field on. Every value is checked by its field first: one
// the field refuses leaves the record as it was and the message names the field and the
// value. Empty cells leave their fields as they were.
TRecordPasteResult PasteIntoRecord(TDbQuery& query, const std::vector<int>& fields,
    const TPasteBlock& block, TPasteDirection direction);
