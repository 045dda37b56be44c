// Names of rows, columns, cells and regions, and their relative row/column
// form.
#include "grid/GridObject.h"
#include "grid/model/GridTrace.h"

#include <algorithm>
#include <atomic>
#include <limits>

QString TGridObject::GetRowName(qint32 ARow) const
{
    return QString::number(qint64(ARow) - FixedRows() + fStartRow);
}

QString TGridObject::GetColName(qint32 ACol) const
{
    qint64 N = qint64(ACol) - FixedCols();
    if (N < 0)
        return QString();
    // Every cell placed is named, so the letters are written back to front
    // into a buffer and the text is allocated once.
    char16_t Letters[16];
    char16_t* const End = Letters + 16;
    char16_t* P = End;
    qint64 Q = 0;
    do {
        *--P = char16_t(u'A' + N % 26);
        Q = N / 26;
        N = Q - 1;
    } while (Q >= 1);
    return QString(reinterpret_cast<const QChar*>(P), End - P);
}

QString TGridObject::GetCellName(qint32 ACol, qint32 ARow) const
{
    // Every cell placed is named; the sum is allocated once at its full
    // length, where a format string would parse and grow.
    return GetColName(ACol) + GetRowName(ARow);
}

QString TGridObject::GetRegionName(const TGridRegion& Coord) const
{
    QString Result = GetCellName(Coord.FirstCol, Coord.FirstRow);
    if (Coord.FirstCol == Coord.LastCol && Coord.FirstRow == Coord.LastRow)
        return Result;
    Result += u':';
    Result += GetCellName(Coord.LastCol, Coord.LastRow);
    return Result;
}

bool TGridObject::ColIndexByName(QStringView AName, qint32& Index) const
{
    if (AName.isEmpty())
        return false;
    qint64 Value = 0;
    for (QChar C : AName) {
        // Only ASCII letters name columns, so the ASCII case rule is the
        // whole rule; every reference of every calculation passes here.
        char16_t U = C.unicode();
        if (U >= u'a' && U <= u'z')
            U = char16_t(U - (u'a' - u'A'));
        if (U < u'A' || U > u'Z')
            return false;
        Value = Value * 26 + (U - u'A' + 1);
        // Far beyond any column count; stops the number from overflowing.
        if (Value > INT32_MAX)
            return false;
    }
    Value = Value - 1 + FixedCols();
    if (Value > INT32_MAX)
        return false;
    Index = qint32(Value);
    return true;
}

namespace {

bool IsLatinLetter(QChar C)
{
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }

struct TCorner {
    qint32 Col = 0;
    qint32 Row = 0;
    bool AbsCol = false;
    bool AbsRow = false;
    bool HasRow = false;
};

// A region name as typed: one corner, or two joined by a colon.
struct TNamedRegion {
    TCorner First;
    TCorner Second;
    bool HasSecond = false;
};

// Reads a region name ("A1", "$B$2 : C3", "D", "D:E") against the grid's
// bounds; a corner outside the grid names nothing.
class TRegionNameReader {
public:
    TRegionNameReader(const TGridObject& Grid, const QString& Name)
        : fGrid(Grid)
        , fName(Name)
    {
    }

    bool Read(TNamedRegion& Region)
    {
        if (!Corner(Region.First))
            return false;
        SkipSpaces();
        if (fPos == fName.size())
            return true;
        if (fName[fPos] != u':')
            return false;
        ++fPos;
        SkipSpaces();
        if (!Corner(Region.Second) || Region.Second.HasRow != Region.First.HasRow)
            return false;
        SkipSpaces();
        Region.HasSecond = true;
        return fPos == fName.size();
    }

private:
    bool More() const { return fPos < fName.size(); }

    void SkipSpaces()
    {
        while (More() && fName[fPos] == u' ')
            ++fPos;
    }

    bool Corner(TCorner& C)
    {
        if (More() && fName[fPos] == u'$') {
            C.AbsCol = true;
            ++fPos;
        }
        const qsizetype Start = fPos;
        while (More() && IsLatinLetter(fName[fPos]))
            ++fPos;
        if (!fGrid.ColIndexByName(QStringView(fName).mid(Start, fPos - Start), C.Col)
            || C.Col < fGrid.FixedCols() || C.Col > fGrid.ColCount() - 1)
            return false;
        const qsizetype Mark = fPos;
        if (More() && fName[fPos] == u'$') {
            C.AbsRow = true;
            ++fPos;
        }
        const qsizetype DigitStart = fPos;
        while (More() && IsDigit(fName[fPos]))
            ++fPos;
        if (fPos == DigitStart) {
            if (C.AbsRow) {
                // A "$" that no row follows belongs to nothing.
                return false;
            }
            fPos = Mark;
            return true;
        }
        return RowNumber(DigitStart, C);
    }

    bool RowNumber(qsizetype DigitStart, TCorner& C) const
    {
        // The digits are read here rather than by the locale's number
        // parser; a number too large for 64 bits names no row.
        qint64 Number = 0;
        for (qsizetype D = DigitStart; D < fPos; ++D) {
            const int Digit = fName[D].unicode() - u'0';
            if (Number > (std::numeric_limits<qint64>::max() - Digit) / 10)
                return false;
            Number = Number * 10 + Digit;
        }
        const qint64 Row = Number - fGrid.AutoRowStart() + fGrid.FixedRows();
        if (Row < fGrid.FixedRows() || Row > fGrid.RowCount() - 1)
            return false;
        C.Row = qint32(Row);
        C.HasRow = true;
        return true;
    }

    const TGridObject& fGrid;
    const QString& fName;
    qsizetype fPos = 0;
};

// The cells a name covers; a corner without a row names its whole column.
TGridRegion NamedRegionCells(const TGridObject& Grid, const TNamedRegion& Named)
{
    auto Cells = [&Grid](const TCorner& C) {
        return C.HasRow ? TGridRegion::Cell(C.Col, C.Row)
                        : TGridRegion { C.Col, Grid.FixedRows(), C.Col, Grid.RowCount() - 1 };
    };
    TGridRegion R = Cells(Named.First);
    if (Named.HasSecond) {
        const TGridRegion S = Cells(Named.Second);
        R.LastCol = S.LastCol;
        R.LastRow = S.LastRow;
    }
    return R;
}

// Composes the relative row/column text of a region ("R[1]C2:R3C[-1]").
// Written into one buffer and allocated once: every reference of every
// formula passes here.
class TRelativeTextWriter {
public:
    TRelativeTextWriter(TGridCell Current, qint32 FixedCols, qint32 FixedRows)
        : fCurrent(Current)
        , fFixedCols(FixedCols)
        , fFixedRows(FixedRows)
    {
    }

    QString Compose(const TNamedRegion& Region)
    {
        fOut = fBuffer;
        Corner(Region.First);
        if (Region.HasSecond) {
            *fOut++ = u':';
            Corner(Region.Second);
        }
        return QString(reinterpret_cast<const QChar*>(fBuffer), fOut - fBuffer);
    }

private:
    void Corner(const TCorner& C)
    {
        if (C.HasRow)
            Part(u'R', C.AbsRow, C.Row, fCurrent.Row, fFixedRows);
        Part(u'C', C.AbsCol, C.Col, fCurrent.Col, fFixedCols);
    }

    void Part(char16_t Letter, bool Abs, qint32 Value, qint32 Current, qint32 Fixed)
    {
        *fOut++ = Letter;
        if (Abs)
            Number(qint64(Value) - Fixed + 1);
        else if (Value != Current) {
            *fOut++ = u'[';
            Number(qint64(Value) - Current);
            *fOut++ = u']';
        }
    }

    void Number(qint64 Value)
    {
        char16_t Digits[20];
        int Count = 0;
        quint64 Magnitude = Value < 0 ? 0 - quint64(Value) : quint64(Value);
        do {
            Digits[Count++] = char16_t(u'0' + Magnitude % 10);
            Magnitude /= 10;
        } while (Magnitude > 0);
        if (Value < 0)
            *fOut++ = u'-';
        while (Count > 0)
            *fOut++ = Digits[--Count];
    }

    TGridCell fCurrent;
    qint32 fFixedCols;
    qint32 fFixedRows;
    // Each part takes at most a letter, two brackets and 20 characters of number.
    char16_t fBuffer[2 * 2 * 23 + 1];
    char16_t* fOut = fBuffer;
};

}

bool TGridObject::GetRegionCoordByName(
    const QString& AName, TGridCell ACurrent, QString& RCName, TGridRegion& Coord) const
{
    return ResolveRegionName(AName, ACurrent, &RCName, Coord);
}

bool TGridObject::GetRegionByName(
    const QString& AName, TGridCell ACurrent, TGridRegion& Coord) const
{
    return ResolveRegionName(AName, ACurrent, nullptr, Coord);
}

quint64 TGridObject::NamingStamp() const
{
    static std::atomic<quint64> Last { 0 };
    if (fNamingStamp == 0 || !(fNamedArea == fArea) || fNamedStartRow != fStartRow) {
        fNamedArea = fArea;
        fNamedStartRow = fStartRow;
        fNamingStamp = ++Last;
    }
    return fNamingStamp;
}

bool TGridObject::ResolveRegionName(
    const QString& AName, TGridCell ACurrent, QString* RCName, TGridRegion& Coord) const
{
    TNamedRegion Named;
    if (!TRegionNameReader(*this, AName).Read(Named))
        return false;
    // A formula being calculated asks for the region alone; the relative
    // form is composed for a parse, or for the trace that shows it.
    const bool Traced = GridTraceWanted(tlState);
    if (RCName || Traced) {
        const QString Relative
            = TRelativeTextWriter(ACurrent, FixedCols(), FixedRows()).Compose(Named);
        if (Traced) {
            QString Back;
            RelativeToName(Relative, ACurrent, Back);
            GridTrace(QStringLiteral("\tRange conversion:   %1   =   %2   =   %3")
                          .arg(AName, Relative, Back),
                tlState);
        }
        if (RCName)
            *RCName = Relative;
    }
    Coord = ClampedToArea(NamedRegionCells(*this, Named));
    return true;
}

TGridRegion TGridObject::ClampedToArea(TGridRegion R) const
{
    R = R.Normalized();
    R.FirstCol = std::clamp(R.FirstCol, FixedCols(), fArea.LastCol);
    R.LastCol = std::clamp(R.LastCol, FixedCols(), fArea.LastCol);
    R.FirstRow = std::clamp(R.FirstRow, FixedRows(), fArea.LastRow);
    R.LastRow = std::clamp(R.LastRow, FixedRows(), fArea.LastRow);
    return R;
}

bool TGridObject::RelativeToName(const QString& RCName, TGridCell ACurrent, QString& Name) const
{
    qsizetype P = 0;
    const qsizetype N = RCName.size();
    // One part: Letter, then digits (absolute), "[" offset "]" or nothing.
    auto ParsePart = [&](QChar Letter, qint32 Current, qint32 Fixed, qint64& Index, bool& Abs) {
        if (P >= N || RCName[P] != Letter)
            return false;
        ++P;
        Abs = false;
        Index = Current;
        if (P < N && IsDigit(RCName[P])) {
            const qsizetype Start = P;
            while (P < N && IsDigit(RCName[P]))
                ++P;
            Index = RCName.mid(Start, P - Start).toLongLong() - 1 + Fixed;
            Abs = true;
        } else if (P < N && RCName[P] == u'[') {
            const qsizetype Close = RCName.indexOf(u']', P);
            if (Close < 0)
                return false;
            bool Ok = false;
            const qint64 Offset = RCName.mid(P + 1, Close - P - 1).toLongLong(&Ok);
            if (!Ok)
                return false;
            Index = Current + Offset;
            P = Close + 1;
        }
        return Index >= 0 && Index <= INT32_MAX;
    };
    auto Corner = [&](QString& Out) {
        qint64 Row = 0;
        qint64 Col = 0;
        bool AbsRow = false;
        bool AbsCol = false;
        const bool HasRow = P < N && RCName[P] == u'R';
        if (HasRow && !ParsePart(u'R', ACurrent.Row, FixedRows(), Row, AbsRow))
            return false;
        if (!ParsePart(u'C', ACurrent.Col, FixedCols(), Col, AbsCol))
            return false;
        Out = (AbsCol ? QStringLiteral("$") : QString()) + GetColName(qint32(Col));
        if (HasRow)
            Out += (AbsRow ? QStringLiteral("$") : QString()) + GetRowName(qint32(Row));
        return true;
    };
    QString First;
    if (!Corner(First))
        return false;
    Name = First;
    if (P < N) {
        if (RCName[P] != u':')
            return false;
        ++P;
        QString Second;
        if (!Corner(Second) || P < N)
            return false;
        Name += u':' + Second;
    }
    return true;
}

QString TGridObject::FormulaFromRCInfo(const QString& Text, TGridCell Cell) const
{
    static const QString FormatOpen = QStringLiteral("<Format>");
    static const QString FormatClose = QStringLiteral("</Format>");
    static const QString ArgsOpen = QStringLiteral("<Arguments>");
    static const QString ArgsClose = QStringLiteral("</Arguments>");
    if (!Text.startsWith(u'='))
        return Text;
    const qsizetype FormatAt = Text.indexOf(FormatOpen);
    if (FormatAt < 0)
        return Text;
    const qsizetype FormatFrom = FormatAt + FormatOpen.size();
    const qsizetype FormatEnd = Text.indexOf(FormatClose, FormatFrom);
    if (FormatEnd < 0)
        return Text;
    const QStringView Format = QStringView(Text).mid(FormatFrom, FormatEnd - FormatFrom);
    QList<QStringView> Arguments;
    if (const qsizetype ArgsAt = Text.indexOf(ArgsOpen); ArgsAt >= 0) {
        const qsizetype From = ArgsAt + ArgsOpen.size();
        qsizetype End = Text.indexOf(ArgsClose, From);
        if (End < 0)
            End = Text.size();
        if (End > From)
            Arguments = QStringView(Text).mid(From, End - From).split(u',');
    }
    // One pass from left to right: a placeholder is looked for only after the
    // last one filled, so a name put in is never searched again and a long
    // formula costs its length.
    QString Result = QStringLiteral("=");
    Result.reserve(Format.size() + 8 * Arguments.size() + 1);
    qsizetype At = 0;
    for (QStringView Argument : Arguments) {
        const qsizetype Hole = Format.indexOf(u"%s", At);
        if (Hole < 0)
            break;
        Result += Format.mid(At, Hole - At);
        QString Name;
        if (RelativeToName(Argument.toString(), Cell, Name))
            Result += Name;
        else
            Result += Argument;
        At = Hole + 2;
    }
    Result += Format.mid(At);
    return Result;
}
