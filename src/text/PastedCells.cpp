/*
 * Reads a paste's cells, preferring the HTML tables to the tab-separated text, and trims a lone
 * trailing row break for a cell editor. Both parsers report cells through OnCell, where empty
 * cells are dropped.
 */
#include "text/PastedCells.h"

#include "text/HtmlGridParser.h"
#include "text/HtmlText.h"
#include "text/TabGridParser.h"

std::vector<TPastedCell> ReadPastedCells(const QByteArray& Html, const QString& Text, qint32 ACol,
    qint32 ARow, bool PasteValues, qint32 MaxCols, qint32 MaxRows)
{
    std::vector<TPastedCell> Cells;
    // A non-positive limit gives no cells at all.
    if (MaxCols <= 0 || MaxRows <= 0)
        return Cells;
    if (!Html.isEmpty()) {
        // true makes the parser read a header first; in plain HTML the header ends at the first
        // line starting with '<'.
        THTMLGridParser Parser(true, PasteValues);
        Parser.SetLimits(MaxCols, MaxRows);
        Parser.OnCell = [&](qint32 C, qint32 R, const QByteArray& S) {
            if (!S.isEmpty())
                Cells.push_back({ C, R, DecodeHTML(QString::fromUtf8(S)) });
        };
        Parser.Parse(Html, ACol, ARow);
        // A table of empty cells is still a table: it pastes nothing rather
        // than the text form of something else.
        if (Parser.CellCount() > 0)
            return Cells;
    }
    TTabGridParser Parser('\t');
    Parser.SetLimits(MaxCols, MaxRows);
    Parser.OnCell = [&](qint32 C, qint32 R, const QByteArray& S) {
        if (!S.isEmpty())
            Cells.push_back({ C, R, QString::fromUtf8(S) });
    };
    Parser.Parse(Text.toUtf8(), ACol, ARow);
    return Cells;
}

QString EditorPasteText(const QString& Text)
{
    qsizetype End = Text.size();
    // Example: "abc\r\n" gives "abc", "a\nb\n" stays as it is, and "\r\n" gives an empty string.
    if (End > 0 && Text[End - 1] == QLatin1Char('\n'))
        --End;
    if (End > 0 && Text[End - 1] == QLatin1Char('\r'))
        --End;
    if (End == Text.size())
        return Text;
    const QStringView Rest = QStringView(Text).first(End);
    if (Rest.contains(QLatin1Char('\n')) || Rest.contains(QLatin1Char('\r')))
        return Text;
    return Rest.toString();
}
