#pragma once

#include "core/GridCell.h"

#include <QString>

// What the formula engine asks of the grid its formulas live in: resolving
// the names of cells and regions, and reading (and so calculating) cells. The
// grid object implements it; the formula engine knows nothing else of it.
class IInterfaceGridObject {
public:
    virtual ~IInterfaceGridObject() = default;

    virtual bool GetColIndexByName(const QString& AName, qint32& Index) const = 0;
    // Resolves a name in letters-and-digits form; RCName receives its form
    // relative to ACurrent.
    virtual bool GetRegionCoordByName(
        const QString& AName, TGridCell ACurrent, QString& RCName, TGridRegion& Coord) const = 0;
    // The region alone, as a formula being calculated needs it; a grid that
    // can resolve a name without composing its relative form saves that work
    // on every calculation.
    virtual bool GetRegionByName(const QString& AName, TGridCell ACurrent, TGridRegion& Coord) const
    {
        QString RCName;
        return GetRegionCoordByName(AName, ACurrent, RCName, Coord);
    }
    // Tells how the grid reads names now: while it gives the same value,
    // every name means the region it meant when it gave that value, so a
    // reference need not resolve its name again. No two grids, and no two
    // ways of one grid, give the same value; 0 means the grid cannot tell.
    virtual quint64 NamingStamp() const { return 0; }
    virtual QString GetCellName(qint32 ACol, qint32 ARow) const = 0;
    virtual QString GetRowName(qint32 ARow) const = 0;
    virtual QString GetColName(qint32 ACol) const = 0;
    virtual QString GetRegionName(const TGridRegion& Coord) const = 0;
    // The cell's text, calculating a formula cell first; may raise
    // ECyclicalReference.
    virtual QString GetCellValue(qint32 ACol, qint32 ARow) = 0;
    virtual void SetCellValue(qint32 ACol, qint32 ARow, const QString& AText) = 0;
};
