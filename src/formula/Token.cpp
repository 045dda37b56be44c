/*
 * Implements the formula token tree. Tokens live in an arena, so deleting one only runs its
 * destructor, and children are freed and searched without recursion. Literals keep their text, and
 * constants run their registry callback by ID. References resolve their name through the grid,
 * caching the region under the grid's naming stamp, and expose one value per cell. Operators
 * calculate their whole subtree on an explicit stack and present their children's values as one
 * flat sequence.
 */
#include "formula/Token.h"

#include "formula/FormulaErrors.h"
#include "formula/Function.h"
#include "formula/FunctionList.h"
#include "formula/InterfaceGridObject.h"

#include <QVarLengthArray>

#include <algorithm>

TToken::TToken(TFunction* AFunction, qint32 APosition, qint32 ALength, qint32 ALevel)
    : fFunction(AFunction)
    , fPosition(APosition)
    , fLength(ALength)
    , fLevel(ALevel)
{
}

TToken::~TToken() { DestroyItems(); }

void TToken::DestroyItems()
{
    // A chain of 100,000 operands must not be freed by 100,000 nested
    // destructor calls: the children are detached onto a work list first.
    if (fItems.empty())
        return;
    QVarLengthArray<TToken*, 64> Pending;
    Pending.append(fItems.begin(), qsizetype(fItems.size()));
    // This token drops its list, so the pointers are owned by Pending alone.
    fItems.Release();
    while (!Pending.empty()) {
        TToken* T = Pending.back();
        Pending.pop_back();
        for (TToken* Child : T->fItems)
            Pending.push_back(Child);
        // The popped token's children are already on Pending. Emptying its list lets its
        // destructor find nothing to free, so no child is destroyed twice.
        T->fItems.Release();
        delete T;
    }
}

void TToken::MoveItemsFrom(
    TToken& Source, qsizetype First, qsizetype Last, qsizetype Index, TTokenArena& Arena)
{
    // Most operators take two operands, which then cost one allocation.
    if (fItems.capacity() < fItems.size() + size_t(Last - First))
        fItems.Reserve(std::max<size_t>(2, fItems.size() + size_t(Last - First)), Arena);
    fItems.Insert(
        size_t(Index), Source.fItems.begin() + First, Source.fItems.begin() + Last, Arena);
    // The moved range now belongs to this token, so Source must drop it from its list.
    Source.fItems.Erase(size_t(First), size_t(Last));
}

IInterfaceGridObject* TToken::GridObject() const
{
    return fFunction ? fFunction->GridObject() : nullptr;
}

const TCalcValue& TToken::Value() const
{
    // A plain token has no value of its own and answers one shared empty value.
    static const TCalcValue None {};
    return None;
}

QString TToken::Token() const
{
    // Positions count from 1, so the token's first character is at FormulaData() + fPosition - 1.
    if (!fFunction || fLength <= 0)
        return QString();
    // Borrowed: the root keeps its formula unchanged while its tree exists.
    return QString::fromRawData(fFunction->FormulaData() + fPosition - 1, fLength);
}

TGridRegion TToken::Address() const { return fFunction ? fFunction->Address() : TGridRegion(); }

TCalcValue TToken::GetValues(qint64 Index) const
{
    if (Index < 0 || Index >= ValueCount())
        throw EListIndexError(Index);
    return Value();
}

void TToken::Clear() { fOperationState = osUnknown; }

void TToken::Calculate()
{
    // Calculation is remembered until Clear resets the state.
    if (fOperationState != osCalculated) {
        Evaluate();
        fOperationState = osCalculated;
    }
}

TToken* TToken::FindToken(qint32 APosition)
{
    std::vector<TToken*> Pending { this };
    while (!Pending.empty()) {
        TToken* T = Pending.back();
        Pending.pop_back();
        if (T->Covers(APosition))
            return T;
        // Children are pushed in reverse, so the first child is popped first and the search runs
        // depth-first in child order.
        Pending.insert(Pending.end(), std::make_reverse_iterator(T->fItems.end()),
            std::make_reverse_iterator(T->fItems.begin()));
    }
    return nullptr;
}

void TValue::Evaluate() { fValue = TCalcValue::Text(Token()); }

void TValue::Clear()
{
    TToken::Clear();
    fValue = TCalcValue();
}

TConstant::TConstant(
    TFunction* AFunction, qint32 APosition, qint32 ALength, qint32 ALevel, qint32 AOperator)
    : TValue(AFunction, APosition, ALength, ALevel)
    , fOperator(AOperator)
{
}

qint32 TConstant::Priority() const
{
    const TFunctionList* L = FunctionList();
    // Without a registry, the answers match the TToken defaults.
    return L ? L->GetPriorityByID(fOperator) : 1;
}

qint32 TConstant::Category() const
{
    const TFunctionList* L = FunctionList();
    return L ? L->GetCategoryByID(fOperator) : -1;
}

void TConstant::RunCallback()
{
    const TFunctionList* L = FunctionList();
    const TFunctionAddr Addr = L ? L->GetAddressByID(fOperator) : nullptr;
    // Result starts empty, so a constant with no callback ends with an empty value.
    TCalcValue Result;
    if (Addr)
        Addr(*this, TCalcValue::Null(), Result);
    fValue = std::move(Result);
}

void TConstant::Evaluate() { RunCallback(); }

TReference::TReference(TFunction* AFunction, qint32 APosition, qint32 ALength, qint32 ALevel)
    : TConstant(AFunction, APosition, ALength, ALevel, ReferenceOperatorID)
{
}

IInterfaceGridObject* TReference::GetReferenceGrid() const { return GridObject(); }

void TReference::Clear()
{
    TConstant::Clear();
    fCoord = TGridRegion();
    fColCount = 0;
}

void TReference::Calculate()
{
    // Clearing first makes every Calculate evaluate again, unlike the memoised base, because the
    // grid's cells may have changed.
    Clear();
    TConstant::Calculate();
}

void TReference::Evaluate()
{
    fReferenceGridObject = GetReferenceGrid();
    if (!fReferenceGridObject)
        return;
    const quint64 Stamp = fReferenceGridObject->NamingStamp();
    // A stamp of 0 means the grid cannot tell, so the name is resolved every time. Zeroing
    // fResolvedStamp first keeps a failed resolution from leaving a stale cache.
    if (Stamp == 0 || Stamp != fResolvedStamp) {
        // The relative name is not needed here, only the region.
        fResolvedStamp = 0;
        // On failure fColCount stays 0 from Clear, so the reference has no values and its callback
        // is not run.
        if (!fReferenceGridObject->GetRegionByName(Token(), Address().First(), fResolved))
            return;
        fResolvedStamp = Stamp;
    }
    const TGridRegion Coord = fResolved;
    fCoord = Coord;
    // For example, columns 2 to 4 and rows 5 to 6 give 3 columns and a ValueCount of 6.
    fColCount = Coord.LastCol - Coord.FirstCol + 1;
    RunCallback();
}

TCalcValue TReference::GetValues(qint64 Index) const
{
    const qint64 Count = TReference::ValueCount();
    if (Index < 0 || Index >= Count)
        throw EListIndexError(Index);
    if (!fReferenceGridObject)
        return TCalcValue();
    // A single cell was read into the value when the reference was
    // calculated; the callbacks that walk their operands then do not read
    // it through the grid a second time.
    if (Count == 1 && fOperationState == osCalculated)
        return fValue;
    // Values run row by row: with 3 columns, Index 4 is column FirstCol + 1 of row FirstRow + 1.
    return ReadCell(
        qint32(fCoord.FirstCol + Index % fColCount), qint32(fCoord.FirstRow + Index / fColCount));
}

TCalcValue TReference::ReadCell(qint32 ACol, qint32 ARow) const
{
    return TCalcValue::Text(fReferenceGridObject->GetCellValue(ACol, ARow));
}

TCalcValue TOperator::GetValues(qint64 Index) const
{
    if (Index < 0 || Index >= fValueCount)
        throw EListIndexError(Index);
    // A reference child contributes its ValueCount values and any other child one value. With
    // children A1:B2 and 5, Index 4 is the literal.
    for (TToken* Child : fItems) {
        if (Child->State() == vsReference) {
            if (Index < Child->ValueCount())
                return Child->GetValues(Index);
            Index -= Child->ValueCount();
        } else if (Index-- == 0) {
            return Child->Value();
        }
    }
    return TCalcValue();
}

void TOperator::Clear()
{
    TConstant::Clear();
    DestroyItems();
    fValueCount = 0;
}

void TOperator::Calculate()
{
    // An operator does not remember its result and recalculates its subtree on each call.
    Evaluate();
    fOperationState = osCalculated;
}

void TOperator::Evaluate()
{
    struct TFrame {
        TOperator* Op;
        size_t Next;
    };
    QVarLengthArray<TFrame, 32> Stack;
    fValueCount = 0;
    Stack.push_back({ this, 0 });
    while (!Stack.empty()) {
        TOperator* Op = Stack.back().Op;
        const size_t Next = Stack.back().Next;
        if (Next < Op->fItems.size()) {
            // Advancing Next before handling the child means a frame resumes at the following
            // child once a nested operator finishes.
            ++Stack.back().Next;
            TToken* Child = Op->fItems[Next];
            if (Child->State() == vsOperator) {
                auto* Inner = static_cast<TOperator*>(Child);
                // The nested count restarts before its children add to it.
                Inner->fValueCount = 0;
                Stack.push_back({ Inner, 0 });
                continue;
            }
            Child->Calculate();
            Op->fValueCount += Child->ValueCount();
            continue;
        }
        Stack.pop_back();
        // All children are done, so the callback sees their values. The parent then counts this
        // operator as a single value.
        Op->RunCallback();
        Op->fOperationState = osCalculated;
        if (!Stack.empty())
            Stack.back().Op->fValueCount += 1;
    }
}
