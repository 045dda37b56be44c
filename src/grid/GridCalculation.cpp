#include "grid/GridCalculation.h"

#include "formula/FormulaEngine.h"
#include "formula/FunctionList.h"
#include "grid/GridFormula.h"
#include "grid/GridObject.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>

namespace {

TGridCell PlaceOf(const TCell& Cell) { return { Cell.FirstCol(), Cell.FirstRow() }; }

bool IsMultiCell(const TGridRegion& R) { return R.FirstCol != R.LastCol || R.FirstRow != R.LastRow; }

}

TGridCalculation::TGridCalculation(TGridObject& AGrid)
    : fGrid(AGrid)
{
    // A formula parsed before the engine has its functions would read as
    // nonsense; a program that started the engine keeps its separators.
    if (!FunctionList())
        InitFormulaEngine(QLocale());
}

TGridFormula* TGridCalculation::FormulaOf(const TCell& Cell)
{
    return static_cast<TGridFormula*>(Cell.Formula());
}

void TGridCalculation::Link(TCell& Cell, const TGridRegion& Region)
{
    qint32 Id;
    if (const qint32 Found = fByCoord.Find(Region); Found >= 0)
        Id = Found;
    else {
        if (fFreeRegions.empty()) {
            Id = qint32(fRegions.size());
            fRegions.emplace_back();
        } else {
            Id = fFreeRegions.back();
            fFreeRegions.pop_back();
        }
        fRegions[size_t(Id)].Coord = Region;
        fByCoord.Insert(Region, Id);
        if (IsMultiCell(Region))
            fRanges.Add(Id, Region);
    }
    auto& Links = FormulaOf(Cell)->Links();
    auto& Dependents = fRegions[size_t(Id)].Dependents;
    Links.push_back({ Id, qint32(Dependents.size()) });
    Dependents.push_back({ &Cell, qint32(Links.size() - 1) });
}

void TGridCalculation::Unlink(TCell& Cell)
{
    TGridFormula* F = FormulaOf(Cell);
    if (!F)
        return;
    auto& Links = F->Links();
    while (!Links.empty()) {
        const TGridFormula::TLink L = Links.back();
        Links.pop_back();
        TReferenceRegion& R = fRegions[size_t(L.Region)];
        // Both sides are unlinked before an emptied region goes, so that no
        // formula is left holding a region that is no more.
        const TDependent Last = R.Dependents.back();
        R.Dependents[L.Slot] = Last;
        R.Dependents.pop_back();
        if (L.Slot < R.Dependents.size())
            FormulaOf(*Last.Cell)->Links()[Last.Link].Slot = L.Slot;
        if (!R.Dependents.empty())
            continue;
        fByCoord.Erase(R.Coord);
        if (IsMultiCell(R.Coord))
            fRanges.Remove(L.Region, R.Coord);
        R.Coord = TGridRegion();
        fFreeRegions.push_back(L.Region);
    }
}

void TGridCalculation::LinkReference(TCell& Cell, TToken& Token)
{
    if (Token.State() != vsReference)
        return;
    TGridRegion Region;
    if (!fGrid.GetRegionByName(Token.Token(), PlaceOf(Cell), Region))
        return;
    Link(Cell, Region);
}

void TGridFunction::BeforeParse()
{
    TFunction::BeforeParse();
    fCalculation.Unlink(fCell);
}

QString TGridFunction::RelativeName(const TReference& Reference) const
{
    if (!Reference.RCName().isEmpty())
        return Reference.RCName();
    QString RC;
    TGridRegion Region;
    if (!GridObject()
        || !GridObject()->GetRegionCoordByName(Reference.Token(), PlaceOf(fCell), RC, Region))
        return QString();
    return RC;
}

void TGridFunction::ValidateToken(TToken& Token)
{
    TFunction::ValidateToken(Token);
    fCalculation.LinkReference(fCell, Token);
}

template <typename TOut> void TGridCalculation::Precedents(TCell& Cell, TOut& Out)
{
    const TGridFormula* F = FormulaOf(Cell);
    if (!F)
        return;
    // Reading a loaded cell parses it, which may add regions; the walk goes
    // over copies of the coordinates. A formula reads few regions, so the
    // copies stay off the heap.
    QVarLengthArray<TGridRegion, 16> Regions;
    Regions.reserve(F->Links().size());
    for (const TGridFormula::TLink& L : F->Links())
        Regions.push_back(fRegions[size_t(L.Region)].Coord);
    TCellList& Cells = fGrid.Cells();
    auto Take = [&](TCell* P) {
        if (P->Loaded())
            P->ParseFormula();
        if (P->IsFormula())
            Out.push_back(P);
    };
    for (const TGridRegion& R : Regions) {
        if (!IsMultiCell(R)) {
            if (TCell* P = Cells.FindCell(R.FirstCol, R.FirstRow))
                Take(P);
            continue;
        }
        const qint64 Rows = qint64(R.LastRow) - R.FirstRow + 1;
        int Index = 0;
        if (Rows > Cells.Count()) {
            // A region taller than the grid has cells is read along the
            // list, not row by row.
            Cells.Find(R.FirstCol, R.FirstRow, Index);
            for (; Index < Cells.Count(); ++Index) {
                TCell* P = Cells.Items(Index);
                if (P->FirstRow() > R.LastRow)
                    break;
                if (P->FirstCol() >= R.FirstCol && P->FirstCol() <= R.LastCol)
                    Take(P);
            }
            continue;
        }
        // A few columns, the usual width of a formula's range, are read
        // place by place once the list answers that without a search.
        constexpr qint64 FewColumns = 16;
        if (qint64(R.LastCol) - R.FirstCol < FewColumns && Cells.FindsByPlace()) {
            for (qint32 Row = R.FirstRow; Row <= R.LastRow; ++Row)
                for (qint32 Col = R.FirstCol; Col <= R.LastCol; ++Col)
                    if (TCell* P = Cells.FindCell(Col, Row))
                        Take(P);
            continue;
        }
        for (qint32 Row = R.FirstRow; Row <= R.LastRow; ++Row) {
            Cells.Find(R.FirstCol, Row, Index);
            for (; Index < Cells.Count(); ++Index) {
                TCell* P = Cells.Items(Index);
                if (P->FirstRow() != Row || P->FirstCol() > R.LastCol)
                    break;
                Take(P);
            }
        }
    }
}

void TGridCalculation::Dependents(TGridCell At, std::vector<TCell*>& Out) const
{
    if (const qint32 Id = fByCoord.Find(TGridRegion::Cell(At.Col, At.Row)); Id >= 0)
        for (const TDependent& D : fRegions[size_t(Id)].Dependents)
            Out.push_back(D.Cell);
    fRanges.ForEachContaining(At, [&](qint32 Id) {
        for (const TDependent& D : fRegions[size_t(Id)].Dependents)
            Out.push_back(D.Cell);
    });
}

void TGridCalculation::Dependents(const TCell& Cell, std::vector<TCell*>& Out) const
{
    Dependents(PlaceOf(Cell), Out);
}

std::vector<TCell*> TGridCalculation::CycleOf(TCell& Cell)
{
    if (!Cell.IsFormula())
        return {};
    // Both directions are searched in turn and the search stops as soon as
    // either runs dry: a new formula at the end of a long chain has no
    // readers, one at its head reads no formula, and neither pays for the
    // chain.
    std::vector<TCell*> Queue[2];
    Dependents(Cell, Queue[0]);
    // A formula nobody reads is on no cycle; a sheet built top down writes
    // nothing but such formulas. Its precedents are still gathered while a
    // loaded cell may be among them, since gathering parses it.
    if (Queue[0].empty() && !fMayHoldLoaded)
        return {};
    std::unordered_set<TCell*> Seen[2];
    size_t Next[2] = { 0, 0 };
    Precedents(Cell, Queue[1]);
    bool Found = false;
    for (int Side = 0; !Found; Side = 1 - Side) {
        if (Next[Side] >= Queue[Side].size())
            return {};
        TCell* C = Queue[Side][Next[Side]++];
        if (C == &Cell) {
            Found = true;
            break;
        }
        if (!Seen[Side].insert(C).second)
            continue;
        if (Side == 0)
            Dependents(*C, Queue[0]);
        else
            Precedents(*C, Queue[1]);
    }
    // The cycle is every cell reachable both ways.
    for (int Side = 0; Side < 2; ++Side) {
        for (; Next[Side] < Queue[Side].size(); ++Next[Side]) {
            TCell* C = Queue[Side][Next[Side]];
            if (C == &Cell || !Seen[Side].insert(C).second)
                continue;
            if (Side == 0)
                Dependents(*C, Queue[0]);
            else
                Precedents(*C, Queue[1]);
        }
    }
    std::vector<TCell*> Cycle { &Cell };
    for (TCell* C : Seen[0])
        if (Seen[1].count(C))
            Cycle.push_back(C);
    return Cycle;
}

void TGridCalculation::RecheckCycles(TCell& Changed, const std::vector<TCell*>& OldCycle)
{
    // A formula that was on no cycle and is on none now, and reads no flagged cell, changes
    // no flag; that is every formula of a sheet without cycles, which then costs one search
    // and nothing else.
    if (OldCycle.empty() && !Changed.CyclicalReference() && CycleOf(Changed).empty()
        && !(fCyclesSeen && ReadsFlagged(Changed)))
        return;
    std::vector<TCell*> Candidates = OldCycle;
    Candidates.push_back(&Changed);
    for (TCell* C : Candidates)
        if (TGridFormula* F = FormulaOf(*C))
            F->SetOnCycle(false);
    std::vector<TCell*> Roots = Candidates;
    if (!Changed.IsFormula()) {
        // No longer a formula: on no cycle, and those reading it are flagged anew.
        Changed.SetCyclicalReference(false);
        Dependents(Changed, Roots);
    }
    for (TCell* C : Candidates)
        if (TGridFormula* F = FormulaOf(*C); F && !F->OnCycle())
            for (TCell* M : CycleOf(*C)) {
                FormulaOf(*M)->SetOnCycle(true);
                Roots.push_back(M);
            }
    Reflag(Roots, &Changed);
}

bool TGridCalculation::ReadsFlagged(TCell& Cell)
{
    QVarLengthArray<TCell*, 32> Read;
    Precedents(Cell, Read);
    return std::any_of(
        Read.begin(), Read.end(), [](const TCell* P) { return P->CyclicalReference(); });
}

void TGridCalculation::Reflag(const std::vector<TCell*>& Roots, const TCell* Changed)
{
    // Every formula that reads, directly or through others, a formula on a cycle is flagged
    // too: no value computed from a cycle may look valid. The flags of the roots and of all
    // that read them are worked out again from the cycles outward, so that two formulas of a
    // broken cycle never keep each other flagged.
    std::vector<TCell*> Area;
    const quint64 Walk = ++fWalkCount;
    auto Visit = [&](TCell* C) {
        TGridFormula* F = FormulaOf(*C);
        if (!F || F->WalkMark() == Walk)
            return;
        F->WalkMark() = Walk;
        Area.push_back(C);
    };
    for (TCell* C : Roots)
        Visit(C);
    std::vector<TCell*> Readers;
    for (size_t I = 0; I < Area.size(); ++I) {
        Readers.clear();
        Dependents(*Area[I], Readers);
        for (TCell* R : Readers)
            Visit(R);
    }
    std::vector<bool> Was;
    Was.reserve(Area.size());
    for (TCell* C : Area) {
        Was.push_back(C->CyclicalReference());
        C->SetCyclicalReference(FormulaOf(*C)->OnCycle());
        fCyclesSeen = fCyclesSeen || C->CyclicalReference();
    }
    std::vector<TCell*> Queue = Area;
    QVarLengthArray<TCell*, 32> Read;
    for (size_t I = 0; I < Queue.size(); ++I) {
        TCell* C = Queue[I];
        if (C->CyclicalReference())
            continue;
        Read.clear();
        Precedents(*C, Read);
        if (std::none_of(
                Read.begin(), Read.end(), [](const TCell* P) { return P->CyclicalReference(); }))
            continue;
        C->SetCyclicalReference(true);
        Readers.clear();
        Dependents(*C, Readers);
        Queue.insert(Queue.end(), Readers.begin(), Readers.end());
    }
    for (size_t I = 0; I < Area.size(); ++I)
        if (Was[I] != Area[I]->CyclicalReference() && Area[I] != Changed) {
            Area[I]->SetOperationState(osUnknown);
            fFlagChanged.push_back(PlaceOf(*Area[I]));
        }
}

void TGridCalculation::Parse(TCell& Cell)
{
    std::vector<TCell*> OldCycle;
    if (Cell.CyclicalReference())
        OldCycle = CycleOf(Cell);
    QString Text = Cell.Content();
    if (Text.startsWith(u'=')) {
        // A formula copied, filled or dragged here arrives in its relative
        // form and is kept as the cell's own formula.
        if (QString Own = fGrid.FormulaFromRCInfo(Text, PlaceOf(Cell)); Own != Text) {
            Text = std::move(Own);
            Cell.WideStrings().SetWideText(Text);
        }
        TGridFormula* F = FormulaOf(Cell);
        if (!F) {
            auto New = std::make_unique<TGridFormula>(&fGrid, PlaceOf(Cell), *this, Cell);
            F = New.get();
            Cell.SetFormula(std::move(New));
        }
        F->Function().SetFormula(Text.mid(1));
    } else if (Cell.IsFormula()) {
        Unlink(Cell);
        Cell.SetFormula(nullptr);
    }
    Cell.SetOperationState(osUnknown);
    if (Cell.IsFormula() || !OldCycle.empty() || Cell.CyclicalReference())
        RecheckCycles(Cell, OldCycle);
}

void TGridCalculation::Evaluate(TCell& Cell)
{
    fAnyEvaluated = true;
    if (!Cell.CyclicalReference()) {
        try {
            FormulaOf(Cell)->Function().Calculate();
        } catch (...) {
            Cell.SetOperationState(osAborted);
            return;
        }
    }
    Cell.SetOperationState(osCalculated);
}

void TGridCalculation::Calculate(TCell& Root)
{
    if (!fGrid.EnableCalculation())
        return;
    if (Root.Loaded())
        Root.ParseFormula();
    if (Root.OperationState() == osCalculated || Root.OperationState() == osExecuting)
        return;
    if (!Root.IsFormula()) {
        Root.SetOperationState(osCalculated);
        return;
    }
    // The formulas a cell reads are calculated before it, each from its own
    // frame here rather than from the engine's reading of the cell, so that
    // the depth of a chain costs heap, not stack.
    // The frames share one list of the cells still to calculate: a frame's
    // cells follow its parent's and go when it does.
    struct TFrame {
        TCell* Cell;
        qsizetype Begin;
        qsizetype End;
        qsizetype Next;
    };
    // A sheet's first calculation starts here once per formula, mostly with
    // a shallow walk; the usual depth and number of precedents fit without
    // the heap.
    QVarLengthArray<TFrame, 16> Stack;
    QVarLengthArray<TCell*, 32> Pending;
    auto Push = [&](TCell& C) {
        C.SetOperationState(osExecuting);
        const qsizetype Begin = Pending.size();
        if (!C.CyclicalReference())
            Precedents(C, Pending);
        Stack.push_back({ &C, Begin, Pending.size(), Begin });
    };
    Push(Root);
    while (!Stack.empty()) {
        TFrame& Top = Stack.back();
        if (Top.Next < Top.End) {
            TCell* P = Pending[Top.Next++];
            if (P->OperationState() != osCalculated && P->OperationState() != osExecuting)
                Push(*P);
            continue;
        }
        TCell* C = Top.Cell;
        Pending.resize(Top.Begin);
        Stack.pop_back();
        Evaluate(*C);
        fGrid.InvalidateRegion(C->RegionCoord());
    }
}

std::vector<TCell*> TGridCalculation::Reset(std::span<const TGridCell> Changed)
{
    std::vector<TCell*> Queue;
    std::vector<TCell*> Seen;
    const quint64 Walk = ++fWalkCount;
    for (TGridCell At : Changed)
        Dependents(At, Queue);
    for (size_t I = 0; I < Queue.size(); ++I) {
        TCell* C = Queue[I];
        quint64& Mark = FormulaOf(*C)->WalkMark();
        if (Mark == Walk)
            continue;
        Mark = Walk;
        Seen.push_back(C);
        if (!C->CyclicalReference())
            C->SetOperationState(osUnknown);
        Dependents(*C, Queue);
    }
    return Seen;
}

void TGridCalculation::CellChanged(TGridCell At)
{
    // Most writes change one cell and no cyclical flag; they need no list.
    std::vector<TGridCell> Changed = std::move(fFlagChanged);
    fFlagChanged.clear();
    if (!Changed.empty())
        Changed.push_back(At);
    const std::span<const TGridCell> All = Changed.empty() ? std::span<const TGridCell>(&At, 1)
                                                           : std::span<const TGridCell>(Changed);
    // Before the first calculation every formula is still due, so a sheet
    // written with calculation off (a load) has nothing to mark.
    if (!fGrid.EnableCalculation() && !fAnyEvaluated)
        return;
    std::vector<TCell*> Due = Reset(All);
    if (!fGrid.EnableCalculation())
        return;
    for (TGridCell C : All)
        if (TCell* Cell = fGrid.Cells().FindCell(C.Col, C.Row))
            Due.push_back(Cell);
    for (TCell* C : Due)
        Calculate(*C);
}

void TGridCalculation::CellLeaving(TCell& Cell)
{
    std::vector<TCell*> OldCycle;
    if (Cell.CyclicalReference())
        OldCycle = CycleOf(Cell);
    // Those that read the cell are flagged anew once it is gone.
    std::vector<TCell*> Readers;
    if (Cell.CyclicalReference())
        Dependents(Cell, Readers);
    Unlink(Cell);
    Cell.SetFormula(nullptr);
    OldCycle.erase(std::remove(OldCycle.begin(), OldCycle.end(), &Cell), OldCycle.end());
    Readers.erase(std::remove(Readers.begin(), Readers.end(), &Cell), Readers.end());
    if (OldCycle.empty() && Readers.empty())
        return;
    for (TCell* C : OldCycle)
        FormulaOf(*C)->SetOnCycle(false);
    std::vector<TCell*> Roots = Readers;
    for (TCell* C : OldCycle) {
        Roots.push_back(C);
        if (!FormulaOf(*C)->OnCycle())
            for (TCell* M : CycleOf(*C)) {
                FormulaOf(*M)->SetOnCycle(true);
                Roots.push_back(M);
            }
    }
    Reflag(Roots, nullptr);
}

void TGridCalculation::CalculateAll()
{
    if (!fGrid.EnableCalculation())
        return;
    TCellList& Cells = fGrid.Cells();
    // A calculation leaves the list as it is, so it is read once; should a
    // handler change it after all, the walk goes on by index as the list is
    // then.
    const std::vector<TCell*> All = Cells.AllCells();
    const quint64 Version = Cells.Version();
    for (int I = 0; I < Cells.Count(); ++I) {
        TCell* C = Cells.Version() == Version ? All[size_t(I)] : Cells.Items(I);
        if (C->IsFormula() || C->Loaded())
            Calculate(*C);
    }
}

void TGridCalculation::Prepare(bool AllCells)
{
    if (fGrid.EnableCalculation())
        return;
    TCellList& Cells = fGrid.Cells();
    std::vector<TGridCell> Changed;
    for (int I = 0; I < Cells.Count(); ++I) {
        TCell* C = Cells.Items(I);
        if (!AllCells && !C->NeedRecalc())
            continue;
        C->SetOperationState(osUnknown);
        if (!AllCells)
            Changed.push_back(PlaceOf(*C));
    }
    if (!Changed.empty())
        Reset(Changed);
}

bool TGridCalculation::CheckConsistency(QString* Fault) const
{
    auto Fail = [&](const QString& Text) {
        if (Fault)
            *Fault = Text;
        return false;
    };
    QString Found;
    fByCoord.ForEach([&](const TGridRegion& Coord, qint32 Id) {
        if (!Found.isEmpty())
            return;
        const TReferenceRegion& R = fRegions[size_t(Id)];
        if (!(R.Coord == Coord))
            Found = QStringLiteral("region %1 is filed under another place").arg(Id);
        else if (R.Dependents.empty())
            Found = QStringLiteral("region %1 is read by nobody").arg(Id);
        for (qsizetype S = 0; Found.isEmpty() && S < R.Dependents.size(); ++S) {
            const TDependent& D = R.Dependents[S];
            const TGridFormula* F = FormulaOf(*D.Cell);
            if (!F || D.Link >= F->Links().size())
                Found = QStringLiteral("region %1 names a link its cell lacks").arg(Id);
            else if (const TGridFormula::TLink& L = F->Links()[D.Link];
                     L.Region != Id || L.Slot != S)
                Found = QStringLiteral("region %1 and its cell disagree").arg(Id);
        }
    });
    if (!Found.isEmpty())
        return Fail(Found);
    return true;
}
