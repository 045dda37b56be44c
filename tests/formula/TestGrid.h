/*
 * Backs formula tests with a grid of fCols by fRows text cells kept in one flat vector, row by
 * row, where column 0 is the fixed column. Names are read as letters then digits: ColIndex turns
 * the letters into a column, Corner adds the row, and GetRegionCoordByName joins one or two
 * corners into a region and into an R/C name relative to a given cell. GetColName and GetCellName
 * go the other way. GetCellValue counts every call in Reads, so a test can see how often the
 * engine asks for a cell.
 */
#pragma once

#include "FormulaTestEnvironment.h"
#include "formula/InterfaceGridObject.h"

#include <QString>

#include <vector>

// A grid for formulas: one fixed row and column, cells held in a hash, names
// in letters-and-digits form ("A1" is column 1, row 1).
class TTestGrid : public IInterfaceGridObject {
public:
    // Sizes fCells to ACols * ARows empty strings, multiplying in size_t so the product cannot
    // overflow qint32; the defaults give 27,000 cells, and the size never changes afterwards.
    explicit TTestGrid(qint32 ACols = 27, qint32 ARows = 1000)
        : fCols(ACols)
        , fRows(ARows)
        , fCells(size_t(ACols) * size_t(ARows))
    {
    }

    // ACol must be below fCols and ARow below fRows; SetCellValue passes its arguments straight
    // here.
    void Set(qint32 ACol, qint32 ARow, const QString& Text) { fCells[Slot(ACol, ARow)] = Text; }

    bool GetColIndexByName(const QString& AName, qint32& Index) const override
    {
        return ColIndex(AName, Index);
    }

    // Reads the letters as bijective base 26, upper and lower case alike ("A" is 1, "Z" 26, "AA"
    // 27), then adds FixedCols less one, so "A" gives column 1. Empty text or any non-letter
    // fails.
    bool ColIndex(QStringView AName, qint32& Index) const
    {
        if (AName.isEmpty())
            return false;
        qint64 N = 0;
        for (QChar C : AName) {
            const char16_t U = C.unicode() >= u'a' && C.unicode() <= u'z' ? char16_t(C.unicode() - 32)
                                                                         : C.unicode();
            // Refusing once the value so far passes fCols keeps N small whatever the name's
            // length; the last letter can still lift N past the grid, and Corner rejects that
            // case.
            if (U < u'A' || U > u'Z' || N > fCols)
                return false;
            N = N * 26 + (U - u'A' + 1);
        }
        Index = qint32(N - 1) + FixedCols;
        return true;
    }

    // Accepts "A1", or two corners joined by ':' with spaces allowed only around the colon, and
    // nothing after them. RCName gives each corner as R and C, with a bracketed offset where it
    // differs from ACurrent: with ACurrent at (1, 1), "A3" gives "R[2]C" and "A1:B2" gives
    // "RC:R[1]C[1]". Coord is normalized, so "B2:A1" covers the same cells.
    bool GetRegionCoordByName(const QString& AName, TGridCell ACurrent, QString& RCName,
        TGridRegion& Coord) const override
    {
        qsizetype P = 0;
        TGridCell First, Second;
        if (!Corner(AName, P, First))
            return false;
        Second = First;
        if (P < AName.size()) {
            while (P < AName.size() && AName[P] == u' ')
                ++P;
            if (P >= AName.size() || AName[P] != u':')
                return false;
            ++P;
            while (P < AName.size() && AName[P] == u' ')
                ++P;
            if (!Corner(AName, P, Second) || P != AName.size())
                return false;
        }
        // At most 57 characters are written: four parts of at most 14 each (letter, two brackets,
        // sign and ten digits), plus the colon.
        char16_t Text[64];
        qsizetype N = 0;
        auto Part = [&](char16_t L, qint32 V, qint32 C) {
            Text[N++] = L;
            if (V != C) {
                Text[N++] = u'[';
                N = AppendNumber(Text, N, V - C);
                Text[N++] = u']';
            }
        };
        Part(u'R', First.Row, ACurrent.Row);
        Part(u'C', First.Col, ACurrent.Col);
        if (!(Second == First)) {
            Text[N++] = u':';
            Part(u'R', Second.Row, ACurrent.Row);
            Part(u'C', Second.Col, ACurrent.Col);
        }
        RCName.resize(0);
        RCName.append(reinterpret_cast<const QChar*>(Text), N);
        Coord = TGridRegion::Of(First, Second).Normalized();
        return true;
    }

    QString GetCellName(qint32 ACol, qint32 ARow) const override
    {
        return GetColName(ACol) + GetRowName(ARow);
    }
    QString GetRowName(qint32 ARow) const override { return QString::number(ARow); }
    // Inverse of the letter reading: 1 gives "A", 26 gives "Z", 27 gives "AA". Taking one off each
    // round makes 26 carry into a new letter instead of a zero digit.
    QString GetColName(qint32 ACol) const override
    {
        QString S;
        qint32 N = ACol - 1;
        qint32 Q = 0;
        do {
            S.prepend(QChar(u'A' + N % 26));
            Q = N / 26;
            N = Q - 1;
        } while (Q >= 1);
        return S;
    }
    QString GetRegionName(const TGridRegion& C) const override
    {
        return C.First() == C.Last()
            ? GetCellName(C.FirstCol, C.FirstRow)
            : GetCellName(C.FirstCol, C.FirstRow) + u':' + GetCellName(C.LastCol, C.LastRow);
    }
    // Positions outside the grid read as an empty string; every call, in range or not, adds one to
    // Reads.
    QString GetCellValue(qint32 ACol, qint32 ARow) override
    {
        ++Reads;
        return ACol >= 0 && ACol < fCols && ARow >= 0 && ARow < fRows ? fCells[Slot(ACol, ARow)]
                                                                      : QString();
    }
    void SetCellValue(qint32 ACol, qint32 ARow, const QString& AText) override
    {
        Set(ACol, ARow, AText);
    }

    static constexpr qint32 FixedCols = 1;
    qint64 Reads = 0;

private:
    size_t Slot(qint32 ACol, qint32 ARow) const
    {
        return size_t(ARow) * size_t(fCols) + size_t(ACol);
    }

    // Works in qint64 so that negating the smallest qint32 cannot overflow. Digits are collected
    // last first and then copied back in order; 12 places hold the ten digits of any qint32.
    static qsizetype AppendNumber(char16_t* Text, qsizetype N, qint32 Value)
    {
        qint64 V = Value;
        if (V < 0) {
            Text[N++] = u'-';
            V = -V;
        }
        char16_t Digits[12];
        int Count = 0;
        do {
            Digits[Count++] = char16_t(u'0' + V % 10);
            V /= 10;
        } while (V > 0);
        while (Count > 0)
            Text[N++] = Digits[--Count];
        return N;
    }

    // Moves P past one corner: letters, then decimal digits. Fails when the letters name no column
    // or one at or past fCols, when no digit follows, or when the row is 0 or reaches fRows, so
    // only rows 1 to fRows - 1 pass. The digit loop stops once Row reaches fRows, so it cannot
    // overflow.
    bool Corner(const QString& S, qsizetype& P, TGridCell& C) const
    {
        const qsizetype Start = P;
        while (P < S.size() && ((S[P] >= u'A' && S[P] <= u'Z') || (S[P] >= u'a' && S[P] <= u'z')))
            ++P;
        if (!ColIndex(QStringView(S).sliced(Start, P - Start), C.Col) || C.Col >= fCols)
            return false;
        const qsizetype Digits = P;
        qint64 Row = 0;
        while (P < S.size() && S[P] >= u'0' && S[P] <= u'9' && Row < fRows)
            Row = Row * 10 + (S[P++].unicode() - u'0');
        if (P == Digits || Row < 1 || Row >= fRows)
            return false;
        C.Row = qint32(Row);
        return true;
    }

    qint32 fCols;
    qint32 fRows;
    std::vector<QString> fCells;
};
