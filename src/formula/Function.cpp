#include "formula/Function.h"

#include "formula/FormulaErrors.h"
#include "formula/FormulaTrace.h"
#include "formula/FunctionList.h"
#include "formula/InterfaceGridObject.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace {

const TFunctionList& Registry()
{
    // A formula made before the engine's start-up step finds no names at all
    // rather than crashing.
    static const TFunctionList Empty;
    const TFunctionList* L = FunctionList();
    return L ? *L : Empty;
}

}

TFunction::TFunction(IInterfaceGridObject* AGridObject, const TGridRegion& ACoord)
    : TOperator(nullptr, 0, 0, 0, RootOperatorID)
    , fGridObject(AGridObject)
    , fCoord(ACoord)
{
}

TFunction::~TFunction() { ReleaseTree(); }

void TFunction::ReleaseTree()
{
    DestroyItems();
    if (fParse)
        fParse->Operators.Release();
    ::operator delete(fTreeBlock);
    fTreeBlock = nullptr;
}

void TFunction::Clear()
{
    TOperator::Clear();
    ReleaseTree();
}

namespace {

// Visits every token under Root, with a stack of its own: trees may be
// 100,000 levels deep.
template <class TVisit> void ForEachTokenBelow(const TToken& Root, TVisit&& Visit)
{
    QVarLengthArray<const TToken*, 64> Pending;
    for (qsizetype I = 0; I < Root.Count(); ++I)
        Pending.push_back(Root.Items(I));
    while (!Pending.empty()) {
        const TToken* T = Pending.back();
        Pending.pop_back();
        Visit(*T);
        for (qsizetype I = 0; I < T->Count(); ++I)
            Pending.push_back(T->Items(I));
    }
}

}

QString TFunction::RelativeName(const TReference& Reference) const { return Reference.RCName(); }

void TFunction::RelativeReferences(QVarLengthArray<TRelativeReference, 16>& Out) const
{
    ForEachTokenBelow(*this, [this, &Out](const TToken& T) {
        if (T.State() != vsReference)
            return;
        const auto& R = static_cast<const TReference&>(T);
        // A name the grid could not resolve stays as written.
        if (QString Name = RelativeName(R); !Name.isEmpty())
            Out.push_back({ &R, std::move(Name) });
    });
    // Operators take their operands as children, so the tree's order is not
    // the text's.
    std::sort(Out.begin(), Out.end(), [](const TRelativeReference& A, const TRelativeReference& B) {
        return A.Reference->Position() < B.Reference->Position();
    });
}

QString TracedFormula(const QString& Formula)
{
    constexpr qsizetype Shown = 200;
    if (Formula.size() <= Shown)
        return Formula;
    return Formula.left(Shown) + QStringLiteral("... (%1 characters)").arg(Formula.size());
}

void TFunction::ComposeRelative(QString* Formula, QString* Format, QString* Args) const
{
    QVarLengthArray<TRelativeReference, 16> References;
    RelativeReferences(References);
    // Positions count from 1; Next is the first character not yet written.
    qsizetype Next = 1;
    for (const auto& [R, Name] : References) {
        const QStringView Before = QStringView(fFormula).mid(Next - 1, R->Position() - Next);
        if (Formula) {
            *Formula += Before;
            *Formula += Name;
        }
        if (Format) {
            *Format += Before;
            *Format += QStringLiteral("%s");
        }
        if (Args) {
            if (!Args->isEmpty())
                *Args += u',';
            *Args += Name;
        }
        Next = R->Position() + R->Length();
    }
    const QStringView Tail = QStringView(fFormula).mid(qMin(Next - 1, fFormula.size()));
    if (Formula)
        *Formula += Tail;
    if (Format)
        *Format += Tail;
}

QString TFunction::RCFormulaInfo() const
{
    QString Format;
    QString Args;
    ComposeRelative(nullptr, &Format, &Args);
    return QStringLiteral("<Format>") + Format + QStringLiteral("</Format><Arguments>") + Args
        + QStringLiteral("</Arguments>");
}

QString TFunction::RCFormula() const
{
    QString Formula;
    ComposeRelative(&Formula, nullptr, nullptr);
    return Formula;
}

void TFunction::SetFormula(const QString& Value)
{
    // A handler that sets the formula of the root being parsed would free
    // the tree under the parse.
    if (fParse)
        return;
    Clear();
    fFormula = Value;
    // The parse works in a scratch arena the thread keeps from one formula
    // to the next, so that only the fitted tree costs the heap. A formula set
    // from inside another one's parse (by a validation handler) parses in
    // its own blocks instead.
    static thread_local TTokenArena Scratch;
    static thread_local bool ScratchBusy = false;
    TParseState State;
    struct TParseGuard {
        TFunction& Root;
        bool Scratch;
        ~TParseGuard()
        {
            // A tree that an error left in the parse's blocks goes with them.
            if (!Root.fTreeBlock)
                Root.ReleaseTree();
            Root.fParse = nullptr;
            if (Scratch)
                ScratchBusy = false;
        }
    } Guard { *this, !ScratchBusy };
    if (Guard.Scratch) {
        ScratchBusy = true;
        State.Arena.Swap(Scratch);
    }
    fParse = &State;
    State.Arena.Expect(size_t(fFormula.size()));
    Parse();
    FitTree();
    if (Guard.Scratch) {
        constexpr size_t MaxKept = 64 * 1024;
        State.Arena.Rewind(MaxKept);
        Scratch.Swap(State.Arena);
    }
    FormulaTrace(TRACE_STATE, [&] {
        return QStringLiteral("\tFormula conversion:   %1 = %2").arg(fFormula, RCFormula());
    });
    FormulaTrace(TRACE_DETAIL, [&] {
        QString Format;
        QString Args;
        ComposeRelative(nullptr, &Format, &Args);
        return QStringLiteral("\tFormula format:   %1 = %2\n\tFormula arguments:   %1 = %3\n"
                              "\tFormula:   %4")
            .arg(fFormula, Format, Args, RCFormulaInfo());
    });
}

void TFunction::Parse()
{
    try {
        BeforeParse();
        try {
            // The parser is needed only while the text is read, so a root
            // that lives in a cell does not carry one.
            Tfp Parser(Registry());
            Parser.SetOnToken([this](Tfp&, QStringView Term, qint32 Position, qint32 Length,
                                  qint32 Operator, qint32 Level, bool StartToken) {
                TokenFound(Term, Position, Length, Operator, Level, StartToken);
            });
            Parser.SetOnParse([this](Tfp&, QStringView Term, qint32 Position, qint32 Length,
                                  qint32 Operator, qint32 Level, bool) {
                OperationFound(Term, Position, Length, Operator, Level);
            });
            Parser.Execute(QStringView(fFormula));
        } catch (...) {
            AfterParse();
            throw;
        }
        AfterParse();
    } catch (const ENestingTooDeep& E) {
        // A partial tree of such a formula would show a value that only
        // part of the text gave; the formula is refused whole instead.
        TraceText(QStringLiteral("Parse '%1': %2").arg(TracedFormula(fFormula), E.Message()),
            TRACE_ERROR);
        Clear();
    } catch (const EAbortParse&) {
    } catch (const EFormulaError& E) {
        TraceText(QStringLiteral("Parse '%1': %2").arg(TracedFormula(fFormula), E.Message()),
            TRACE_ERROR);
    } catch (const std::exception& E) {
        TraceText(QStringLiteral("Parse '%1': %2")
                      .arg(TracedFormula(fFormula), QString::fromUtf8(E.what())),
            TRACE_ERROR);
    }
}

void TFunction::FitTree()
{
    fParse->Operators.Release();
    if (fItems.empty())
        return;
    // Every token is some list's item once, and its list slot takes a
    // pointer, so the count kept while parsing is exact for the tokens
    // TokenFound made; a tree that holds others is measured by a walk.
    const size_t Bytes = fParse->TreeBytes;
    if (!CopyTree(Bytes))
        CopyTree(CountTreeBytes());
}

size_t TFunction::CountTreeBytes() const
{
    size_t Bytes = TTokenArena::Footprint(size_t(Count()) * sizeof(TToken*));
    ForEachTokenBelow(*this, [&Bytes](const TToken& T) {
        Bytes += TTokenArena::Footprint(T.CloneSize())
            + TTokenArena::Footprint(size_t(T.Count()) * sizeof(TToken*));
    });
    return Bytes;
}

bool TFunction::CopyTree(size_t Bytes)
{
    void* Block = ::operator new(Bytes);
    TTokenArena Fitted(Block, Bytes);
    TTokenList<TToken*> Items;
    if (!fItems.empty()) {
        Items.Reserve(fItems.size(), Fitted);
        // Pairs of a parsed token and its copy, whose children are still to
        // be copied; a work list, as the tree may be 100,000 levels deep.
        QVarLengthArray<std::pair<const TToken*, TToken*>, 64> Copying;
        for (TToken* T : fItems) {
            TToken* Copy = T->CloneInto(Fitted);
            Items.PushBack(Copy, Fitted);
            Copying.emplace_back(T, Copy);
        }
        while (!Copying.empty()) {
            const auto [Source, Copy] = Copying.back();
            Copying.pop_back();
            if (Source->fItems.empty())
                continue;
            Copy->fItems.Reserve(Source->fItems.size(), Fitted);
            for (TToken* T : Source->fItems) {
                TToken* Child = T->CloneInto(Fitted);
                Copy->fItems.PushBack(Child, Fitted);
                Copying.emplace_back(T, Child);
            }
        }
    }
    if (Fitted.HasBlocks()) {
        // The copy outgrew the block: it is dropped, the parsed tree stays.
        TToken Holder(nullptr, 0, 0, 0);
        Holder.fItems.Swap(Items);
        Holder.DestroyItems();
        ::operator delete(Block);
        return false;
    }
    ReleaseTree();
    fItems.Swap(Items);
    fTreeBlock = Block;
    return true;
}

void TFunction::BeforeParse()
{
    FormulaTrace(TRACE_DETAIL, [] { return QStringLiteral("\n\rExecute"); });
    if (fEvents && fEvents->OnBeforeParse)
        fEvents->OnBeforeParse(*this);
}

void TFunction::AfterParse()
{
    FormulaTrace(TRACE_DETAIL, [&] {
        return QStringLiteral("Operators Count %1\nValues Count %2")
            .arg(fParse ? fParse->Operators.size() : 0)
            .arg(Count());
    });
    if (fEvents && fEvents->OnAfterParse)
        fEvents->OnAfterParse(*this);
}

void TFunction::TokenFound(QStringView Term, qint32 Position, qint32 Length, qint32 Operator,
    qint32 Level, bool StartToken)
{
    FormulaTrace(TRACE_DETAIL, [&] { return QString(Level, u'.') + Term.toString(); });
    if (!fParse)
        throw EAbortParse();
    TTokenArena& Arena = fParse->Arena;
    TTokenList<TOperator*>& Operators = fParse->Operators;
    TToken* Token = nullptr;
    if (Operator < 0) {
        Token = new (Arena) TReference(this, Position, Length, Level);
    } else if (Operator == 0) {
        Token = new (Arena) TValue(this, Position, Length, Level);
    } else if (Registry().GetPriorityByID(Operator) > 0) {
        Token = new (Arena) TConstant(this, Position, Length, Level, Operator);
    } else {
        auto* Op = new (Arena) TOperator(this, Position, Length, Level, Operator);
        if (Operators.capacity() == 0)
            Operators.Reserve(8, Arena);
        Operators.PushBack(Op, Arena);
        Token = Op;
    }
    Token->SetStartToken(StartToken);
    AddItem(Token, Arena);
    fParse->TreeBytes += TTokenArena::Footprint(Token->CloneSize()) + sizeof(TToken*);
    ValidateToken(*Token);
}

void TFunction::ValidateToken(TToken& Token)
{
    if (fEvents && fEvents->OnValidateToken)
        fEvents->OnValidateToken(*this, Token);
}

void TFunction::OperationFound(
    QStringView Term, qint32 Position, qint32 Length, qint32 Operator, qint32 Level)
{
    FormulaTrace(TRACE_DETAIL, [&] {
        return QStringLiteral("Do operation \"%1\" (Position %2; Level %3)")
            .arg(Term.left(Length).toString())
            .arg(Position)
            .arg(Level);
    });
    if (!fParse || fParse->Operators.empty())
        throw EAbortParse();
    const TOperator* Last = fParse->Operators.back();
    if (Last->Function() != this || Last->Position() != Position || Last->Length() != Length
        || Last->Operator() != Operator || Last->Level() != Level)
        throw EAbortParse();
    DoOperation(qsizetype(fParse->Operators.size()) - 1);
}

void TFunction::DoOperation(qsizetype Index)
{
    if (!fParse)
        throw EAbortParse();
    TTokenArena& Arena = fParse->Arena;
    TTokenList<TOperator*>& Operators = fParse->Operators;
    if (Index < 0 || Index >= qsizetype(Operators.size()) || !Operators[size_t(Index)])
        throw EAbortParse();
    TOperator* Current = Operators[size_t(Index)];
    Operators.Erase(size_t(Index), size_t(Index) + 1);
    for (;;) {
        qsizetype At = Count() - 1;
        while (At >= 0 && fItems[size_t(At)] != Current)
            --At;
        if (At < 0)
            throw EAbortParse();
        // Everything after the operator is its right operand, kept in order.
        Current->MoveItemsFrom(*this, At + 1, Count(), 0, Arena);
        if (At == 0 || Current->Priority() >= -1 || Current->Count() == 0)
            return;
        TToken* Candidate = fItems[size_t(At - 1)];
        if ((!Operators.empty() && Candidate == Operators.back()) || Current->StartToken())
            return;
        if (Candidate->Priority() >= 0 || Candidate->Count() > 0) {
            Current->MoveItemsFrom(*this, At - 1, At, 0, Arena);
            Candidate->SetBeforeOperator(true);
            return;
        }
        // An operator scanned before this one that got no operand of its own,
        // as "*" in 2*-3: it takes the finished operator as its right operand
        // and then its own left operand.
        FormulaTrace(TRACE_DETAIL, [&] {
            return QStringLiteral("Do operation \"%1\" (Position %2; Level %3)")
                .arg(Candidate->Token())
                .arg(Candidate->Position())
                .arg(Candidate->Level());
        });
        Current = static_cast<TOperator*>(Candidate);
    }
}

void TFunction::Evaluate()
{
    QString Text;
    try {
        if (fItems.size() == 1) {
            fItems[0]->Calculate();
            Text = fItems[0]->Value().ValueText();
        } else {
            for (TToken* Child : fItems) {
                Child->Calculate();
                Child->Value().AppendValueText(Text);
            }
        }
    } catch (const std::exception& E) {
        FormulaTrace(TRACE_WARNING, [&] {
            const QString Cell = fGridObject
                ? fGridObject->GetCellName(fCoord.FirstCol, fCoord.FirstRow)
                : QString();
            return QStringLiteral("Calculate at %1 '%2': %3")
                .arg(Cell, TracedFormula(fFormula), QString::fromUtf8(E.what()));
        });
        SetResult(TCalcValue::Error(1));
        return;
    }
    SetResult(TCalcValue::Text(std::move(Text)));
}

void TFunction::SetResult(const TCalcValue& Value)
{
    // The text Evaluate built is its own value text and owns its characters.
    fValue = Value.IsText() ? Value : TCalcValue::Text(Value.ValueText());
}
