/*
 * Turns the HTML of a paste into grid cells. A tag parser calls back Tag and Text, which track
 * whether a row (fDepth 1) or a cell (fDepth 2) is open, collect the cell's text in fCollect, and
 * hand each finished cell to DeliverCell with its column and row. When fKludged is set, Parse
 * first narrows the data to the fragment the header names, and parses the whole body again when
 * that fragment gives no cell. Column and row spans move later cells over, and fCoveredUntil
 * remembers the rows that row spans fill. Rows and cells for which Nested() holds only separate
 * text within the outer cell.
 */
#include "text/HtmlGridParser.h"

#include <algorithm>
#include <cctype>

namespace {

// Compares without regard to case, so a tag name matches in any case.
bool Is(const QByteArray& Name, const char* Upper)
{
    return qstricmp(Name.constData(), Upper) == 0;
}

bool IsBlock(const QByteArray& N)
{
    // Tags that end a line of a cell's text when they open or close; see the last branch of Tag.
    static const char* const Blocks[]
        = { "P", "DIV", "LI", "H1", "H2", "H3", "H4", "H5", "H6", "UL", "OL", "BLOCKQUOTE", "PRE" };
    for (const char* B : Blocks)
        if (Is(N, B))
            return true;
    return false;
}

// A span option as a count of cells: a positive number, capped at Max. A missing, zero, negative
// or unreadable value counts as 1. Example: "3" gives 3 and "0" gives 1.
qint64 Span(const QByteArray& Value, qint64 Max)
{
    bool Ok = false;
    const qint64 N = Value.trimmed().toLongLong(&Ok);
    return Ok && N > 0 ? std::min(N, Max) : 1;
}

// The decimal number after a header line's prefix; -1 when it is none.
qsizetype HeaderNumber(const QByteArray& Line, qsizetype PrefixLength)
{
    bool Ok = false;
    const qint64 N = Line.mid(PrefixLength).trimmed().toLongLong(&Ok);
    // A negative number also comes back negative, and ReadHeader clamps or ignores it just as it
    // does -1.
    return Ok ? qsizetype(N) : -1;
}

// A space written as a character reference ("&#32;", "&#x20;") is a space like any other
// where spaces are trimmed and collapsed, as a browser reads it; every other reference is
// left for the decoding of the cell's text.
QByteArray SpacesOfReferences(const QByteArray& S)
{
    // Without "&#" there is no reference to turn into a space, so the input is returned as it is.
    if (!S.contains("&#"))
        return S;
    QByteArray Out;
    Out.reserve(S.size());
    qsizetype I = 0;
    while (I < S.size()) {
        // Needs at least one character after "&#".
        if (S[I] == '&' && I + 2 < S.size() && S[I + 1] == '#') {
            qsizetype J = I + 2;
            const bool Hex = J < S.size() && (S[J] == 'x' || S[J] == 'X');
            if (Hex)
                ++J;
            const qsizetype Digits = J;
            quint32 Value = 0;
            // At most eight digits are read, which keeps Value within 32 bits in either base.
            while (J < S.size() && J - Digits < 8
                && (Hex ? std::isxdigit(uchar(S[J])) : std::isdigit(uchar(S[J])))) {
                const int C = std::tolower(uchar(S[J]));
                Value = Value * (Hex ? 16 : 10) + quint32(std::isdigit(C) ? C - '0' : C - 'a' + 10);
                ++J;
            }
            // Only a reference with digits, a closing ';' and the value 32 becomes a space:
            // "&#x20;" is 0x20 = 32 and "&#032;" is 32. "&#160;" or a reference without ';' is
            // copied unchanged.
            if (J > Digits && J < S.size() && S[J] == ';' && Value == 32) {
                Out += ' ';
                I = J + 1;
                continue;
            }
        }
        // Everything else, including a reference that was not a space, is copied byte by byte.
        Out += S[I++];
    }
    return Out;
}

// Drops trailing ' ' only; tabs and line breaks stay.
void ChopSpaces(QByteArray& S)
{
    qsizetype N = S.size();
    while (N > 0 && S[N - 1] == ' ')
        --N;
    S.truncate(N);
}

}

THTMLGridParser::THTMLGridParser(bool AKludged, bool APasteAsValue)
    : fKludged(AKludged)
    , fPasteAsValue(APasteAsValue)
{
    // Every tag and piece of text fParser reports goes to Tag and Text, where all cell building
    // happens.
    fParser.OnTag = [this](const QByteArray& Name, TTagKind Kind) { Tag(Name, Kind); };
    fParser.OnText = [this](const QByteArray& S) { Text(S); };
}

void THTMLGridParser::Parse(const QByteArray& AClipData, qint32 APCol, qint32 APRow)
{
    TCustomGridParser::Parse(AClipData, APCol, APRow);
    // Without a header the fragment is the whole data and Body stays 0, so the retry below cannot
    // happen.
    fStartFragment = 0;
    fEndFragment = fClipData.size();
    if (fClipData.isEmpty())
        return;
    qsizetype Body = 0;
    if (fKludged)
        ReadHeader(fStartFragment, fEndFragment, Body);
    ParseRange(fStartFragment, fEndFragment);
    // Offsets that name the wrong bytes leave the fragment without a table;
    // the document around it still has one.
    if (CellCount() == 0 && (fStartFragment > Body || fEndFragment < fClipData.size())) {
        // The first pass delivered no cell but may have counted rows; Reset puts row and column
        // back to 0 so the retry starts at the origin.
        Reset();
        fStartFragment = Body;
        fEndFragment = fClipData.size();
        ParseRange(fStartFragment, fEndFragment);
    }
}

// Reads "Name:value" lines from fPosition until one is empty, starts with '<' or has no ':'. That
// line's offset becomes Body.
void THTMLGridParser::ReadHeader(qsizetype& Start, qsizetype& End, qsizetype& Body)
{
    const qsizetype Size = fClipData.size();
    qsizetype HeaderStart = -1;
    qsizetype HeaderEnd = -1;
    for (;;) {
        const qsizetype LineStart = fPosition;
        const QByteArray Line = ReadLine();
        if (Line.isEmpty() || Line.startsWith('<') || !Line.contains(':')) {
            Body = LineStart;
            break;
        }
        const QByteArray Upper = Line.toUpper();
        // 14 and 12 are the lengths of the two prefixes.
        if (Upper.startsWith("STARTFRAGMENT:"))
            HeaderStart = HeaderNumber(Line, 14);
        else if (Upper.startsWith("ENDFRAGMENT:"))
            HeaderEnd = HeaderNumber(Line, 12);
    }
    // The markers stand in the data itself, so they cannot be off by the
    // difference between bytes and characters, as some writers' offsets are.
    static const QByteArray StartMarker = "<!--StartFragment";
    static const QByteArray EndMarker = "<!--EndFragment";
    // The markers are searched from Body on, so the header lines cannot match them.
    const qsizetype MarkerAt = fClipData.indexOf(StartMarker, Body);
    if (MarkerAt >= 0) {
        const qsizetype MarkerEnd = fClipData.indexOf("-->", MarkerAt + StartMarker.size());
        if (MarkerEnd >= 0) {
            const qsizetype EndAt = fClipData.indexOf(EndMarker, MarkerEnd);
            // The fragment begins after the "-->" that ends the start marker. With no end marker
            // it runs to the end of the data.
            Start = MarkerEnd + 3;
            End = EndAt >= 0 ? EndAt : Size;
            return;
        }
    }
    if (HeaderStart >= 0 || HeaderEnd >= 0) {
        // Header offsets are clamped into the data, and End never comes before Start. A missing
        // start counts as 0 and a missing end as the data's end. Example: StartFragment 200 and
        // EndFragment 150 in 500 bytes give Start = End = 200. That range yields no cell, so Parse
        // retries the whole body.
        Start = std::clamp<qsizetype>(HeaderStart, 0, Size);
        End = HeaderEnd < 0 ? Size : std::clamp<qsizetype>(HeaderEnd, Start, Size);
        return;
    }
    // Neither markers nor offsets: the whole data is the fragment. The header lines lie outside
    // any cell, so their text is dropped.
    Start = 0;
    End = Size;
}

void THTMLGridParser::Reset()
{
    fRow = 0;
    fCol = 0;
    fCellCount = 0;
    fCoveredUntil.clear();
}

// Each pass starts with no row, cell, table or skipped element open.
void THTMLGridParser::ParseRange(qsizetype Start, qsizetype End)
{
    fDepth = 0;
    fTableDepth = 0;
    fRowTableDepth = 0;
    fCellTableDepth = 0;
    fSkipText = 0;
    fCollect.clear();
    fIsFormula = false;
    // The range is parsed in place, and its tags and text arrive through the callbacks set in the
    // constructor.
    fParser.Parse(fClipData.constData() + Start, End - Start);
    // A browser shows the cells of a table cut short; so does the paste.
    if (fDepth > 0)
        EndRow();
}

// The row records its table depth, so only the close of that table, or of an outer one, ends it.
void THTMLGridParser::StartRow()
{
    fDepth = 1;
    fRowTableDepth = fTableDepth;
    fCol = 0;
}

void THTMLGridParser::EndRow()
{
    // A cell left open by a missing </td> is finished first. With no row open nothing is counted,
    // so a stray </tr> adds no empty row.
    if (fDepth == 2)
        EndCell();
    if (fDepth == 0)
        return;
    fDepth = 0;
    ++fRow;
    fCol = 0;
}

void THTMLGridParser::StartCell()
{
    // A <td> without the previous </td>, or outside any <tr>, still makes a cell: the open cell is
    // finished, and a row is opened if none is.
    if (fDepth == 2)
        EndCell();
    if (fDepth == 0)
        StartRow();
    const qint64 Width = qint64(fCoveredUntil.size());
    // fCoveredUntil[c] is the last row that a row span from above still fills in column c, and
    // those columns are skipped. Example: a cell at row 0, column 0 with rowspan 3 sets entry 0 to
    // 2, so rows 1 and 2 start at column 1.
    while (fCol < Width && fCoveredUntil[size_t(fCol)] >= fRow)
        ++fCol;
    const qint64 ColSpan = Span(fParser.Option("colspan"), MaxColSpan);
    const qint64 RowSpan = Span(fParser.Option("rowspan"), MaxRowSpan);
    // Coverage is tracked only for cells starting within fMaxCols and never past that column
    // count. std::max keeps a longer span already recorded.
    if (RowSpan > 1 && fCol < fMaxCols) {
        const qint64 Last = std::min(fCol + ColSpan, qint64(fMaxCols));
        if (Last > Width)
            fCoveredUntil.resize(size_t(Last), -1);
        for (qint64 C = fCol; C < Last; ++C)
            fCoveredUntil[size_t(C)] = std::max(fCoveredUntil[size_t(C)], fRow + RowSpan - 1);
    }
    fCellCol = fCol;
    fCellRow = fRow;
    // A colspan moves the next cell over. Example: colspan 2 at column 1 puts the next cell at
    // column 3.
    fCol += ColSpan;
    const QByteArray Formula = fParser.Option("x:fmla");
    // A null option result marks the formula as absent; an empty but present one still counts as a
    // formula.
    fIsFormula = !Formula.isNull();
    fFormula = Formula;
    fCollect.clear();
    fBlockBreak = false;
    fCellSpace = false;
    // Remembers the cell's table depth, so the close of a table nested in the cell can be told
    // from the close of the cell's own table.
    fCellTableDepth = fTableDepth;
    fDepth = 2;
}

void THTMLGridParser::EndCell()
{
    fDepth = 1;
    // Trailing spaces are dropped. An empty text, or one of line breaks only, is delivered empty.
    ChopSpaces(fCollect);
    // LibreOffice writes an empty cell as "<br>" alone; a browser shows it
    // empty, and pasting it must leave its target as it was.
    bool OnlyBreaks = true;
    for (char C : std::as_const(fCollect))
        OnlyBreaks = OnlyBreaks && (C == '\r' || C == '\n');
    if (OnlyBreaks)
        fCollect.clear();
    // The formula replaces the shown text unless values are pasted. fIsFormula is reset so it
    // never carries into the next cell.
    DeliverCell(fCellCol, fCellRow, fIsFormula && !fPasteAsValue ? fFormula : fCollect);
    fIsFormula = false;
    fCollect.clear();
}

void THTMLGridParser::AppendBreak()
{
    // Spaces before a line break are dropped, and the break settles any pending block break or
    // space.
    ChopSpaces(fCollect);
    fCollect += "\r\n";
    fBlockBreak = false;
    fCellSpace = false;
}

void THTMLGridParser::Tag(const QByteArray& Name, TTagKind Kind)
{
    // Tags of kind tkSpecial never affect the grid.
    if (Kind == tkSpecial)
        return;
    const bool Open = Kind == tkOpen;
    const bool Close = Kind == tkClose;
    if (Is(Name, "BR")) {
        // After the end of a paragraph a browser starts a new line and then breaks it: a
        // blank line.
        if (fDepth == 2) {
            // Example: "<p>a</p><br>b" collects "a\r\n\r\nb", while "a<br>b" collects "a\r\nb".
            if (fBlockBreak && !fCollect.isEmpty() && !fCollect.endsWith('\n'))
                AppendBreak();
            AppendBreak();
        }
    } else if (Is(Name, "TABLE")) {
        if (Open) {
            ++fTableDepth;
        } else if (Close && fTableDepth > 0) {
            // A stray </table> with no open table is ignored. The row ends only when it belongs to
            // the closing table or to one inside it.
            if (fDepth > 0 && fTableDepth <= fRowTableDepth)
                EndRow();
            --fTableDepth;
            // When a table nested inside the open cell closes, the text that follows starts on a
            // new line.
            if (fDepth == 2 && fTableDepth == fCellTableDepth)
                fBlockBreak = true;
        }
    } else if (Is(Name, "TR")) {
        // A nested row only breaks the outer cell's line, and a nested cell only adds a space;
        // neither makes a grid cell.
        if (Nested()) {
            if (Open)
                fBlockBreak = true;
        } else if (Open) {
            // An open row without </tr> is ended first, so each <tr> starts a new row.
            EndRow();
            StartRow();
        } else if (Close) {
            EndRow();
        }
    } else if (Is(Name, "TD") || Is(Name, "TH")) {
        if (Nested()) {
            if (Open)
                fCellSpace = true;
        } else if (Open || Kind == tkSingle) {
            StartCell();
            // A self-closing cell tag gives an empty cell that still takes its column.
            if (Kind == tkSingle)
                EndCell();
        } else if (Close && fDepth == 2) {
            EndCell();
        }
    } else if (Is(Name, "STYLE") || Is(Name, "SCRIPT") || Is(Name, "TITLE")) {
        // Text inside these elements is never collected. The counter handles them when nested, and
        // a stray close cannot make it negative.
        if (Open)
            ++fSkipText;
        else if (Close && fSkipText > 0)
            --fSkipText;
    } else if (fDepth == 2 && IsBlock(Name) && (Open || Close)) {
        // Block tags in a cell only request a line break. It is written once text follows, so
        // empty blocks add nothing.
        fBlockBreak = true;
    }
}

void THTMLGridParser::Text(const QByteArray& Raw)
{
    // Text outside a cell, or inside style, script or title, is dropped.
    if (fDepth != 2 || fSkipText > 0)
        return;
    const QByteArray S = SpacesOfReferences(Raw);
    const bool LineStart = fCollect.isEmpty() || fCollect.endsWith('\n');
    qsizetype From = 0;
    // Leading spaces are dropped at a line's start, after a pending break or cell space, or after
    // a space already collected, so spaces between pieces collapse to one.
    if (LineStart || fBlockBreak || fCellSpace || fCollect.endsWith(' '))
        while (From < S.size() && S[From] == ' ')
            ++From;
    // A piece of spaces only changes nothing, and any pending break or space waits for the next
    // text.
    if (From == S.size())
        return;
    // The pending break or space is written only before real text. Example: after "a" and a nested
    // cell's open tag, " b" adds one space, giving "a b".
    if (fBlockBreak && !LineStart)
        AppendBreak();
    else if (fCellSpace && !LineStart && !fCollect.endsWith(' '))
        fCollect += ' ';
    fBlockBreak = false;
    fCellSpace = false;
    fCollect.append(S.constData() + From, S.size() - From);
}
