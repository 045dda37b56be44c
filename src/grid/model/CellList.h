#pragma once

#include "grid/model/Cell.h"
#include "grid/model/CellObjectList.h"
#include "grid/model/PositionIndex.h"

class THead;

// The cells of a grid, ordered by number and so by (row, column).
class TCellList : public TCellObjectList {
public:
    explicit TCellList(IGridHost* Grid);

    TCell* Items(int Index) const { return static_cast<TCell*>(Item(Index)); }
    // A new, empty cell without coordinates.
    TCell* Add() { return static_cast<TCell*>(AddItem()); }
    // None unless both heads are the grid's and lie in the data area; the
    // existing cell there when there is one.
    TCell* Add(THead* AColHead, THead* ARowHead);
    // A new cell at a data position, taking the position's current format;
    // the existing cell there when there is one, none outside the data area
    // or without a grid.
    TCell* Add(qint32 ACol, qint32 ARow);
    TCell* GetCell(qint32 Col, qint32 Row);
    // The same, for a caller that has looked up the heads at (Col, Row)
    // already (none where a head does not exist), so that a new cell does not
    // look them up again.
    TCell* GetCell(qint32 Col, qint32 Row, THead* ColHead, THead* RowHead);
    TCell* FindCell(qint32 Col, qint32 Row) const;
    // Whether FindCell answers without a search for the list as it is now;
    // then reading a small region cell by cell costs no more than walking
    // the list along it.
    bool FindsByPlace() const { return fPositions.Ready(Store()); }
    // Every cell in order, read in one pass instead of a search per index;
    // the list's version tells a caller that may change the list meanwhile
    // whether they still stand.
    std::vector<TCell*> AllCells() const;
    quint64 Version() const { return Store().Version(); }

    // What one search by position found: the cell there (as FindCell finds
    // it) or none, the index of the cell or of the place a new one takes, and
    // the list's version at the time.
    struct TPlace {
        TCell* Cell = nullptr;
        qint32 Col = 0;
        qint32 Row = 0;
        int Index = 0;
        quint64 Version = 0;
    };
    TPlace Locate(qint32 Col, qint32 Row) const;
    // GetCell(Col, Row, ColHead, RowHead), taking up Place instead of
    // searching again when Place was found at (Col, Row) and the list has not
    // changed since.
    TCell* GetCell(qint32 Col, qint32 Row, THead* ColHead, THead* RowHead, const TPlace& Place);

    using TCellObjectList::Find;
    // Binary search by (row, column) of the cells' regions: the match or the
    // insertion point.
    bool Find(qint32 Col, qint32 Row, int& Index) const;
    void Sort();
    void UpdateIndexes();

    bool CheckConsistency(QString* Fault = nullptr) const override;
    QString ClassName() const override { return QStringLiteral("TCellList"); }

protected:
    std::unique_ptr<TGridObjectCollectionItem> CreateItem() const override;

private:
    // Add's work once the search has found no cell at (ACol, ARow) and At is
    // where one belongs.
    TCell* AddAt(qint32 ACol, qint32 ARow, int At, THead* ColHead = nullptr,
        THead* RowHead = nullptr, bool HeadsKnown = false);
    // Whether no cell has Number; then Index, on entry a guess, is where a
    // cell with it belongs.
    bool NumberPlace(TCellNumber Number, int& Index) const;
    // The one search of the list by position: the index of the first cell
    // not before Position, with Cell the cell at Position or none.
    int PositionLowerBound(qint64 Position, TCell*& Cell) const;

    TPositionIndex fPositions;
};
