#pragma once

#include "formula/FormulaParser.h"
#include "formula/Token.h"

#include <QVarLengthArray>

#include <functional>
#include <memory>

class TFunction;

using TValidateEvent = std::function<void(TFunction& Sender, TToken& Token)>;
using TGetValueEvent
    = std::function<bool(TFunction& Sender, const TCalcValue& Reference, TCalcValue& Value)>;
using TNotifyEvent = std::function<void(TFunction& Sender)>;

// The root of a formula's token tree. Setting the formula parses it into
// tokens; calculating evaluates every top-level token and keeps the value
// text. No error leaves either step: parse and calculation failures are
// traced and the value becomes the empty text.
class TFunction : public TOperator {
public:
    TFunction(IInterfaceGridObject* AGridObject, const TGridRegion& ACoord);
    ~TFunction() override;

    // A root is owned by a cell or a grid, not by a formula's arena.
    static void* operator new(std::size_t Size) { return ::operator new(Size); }
    static void operator delete(void* P) { ::operator delete(P); }

    const QString& Formula() const { return fFormula; }
    void SetFormula(const QString& Value);
    // The position-independent form: "<Format>" with "%s" for every resolved
    // reference, "<Arguments>" with their relative names. Both forms are
    // composed when asked for, from the relative names the references got
    // while parsing: only copying, filling and dragging read them, and a
    // loaded sheet would otherwise carry them for every formula.
    QString RCFormulaInfo() const;
    // The formula with every resolved reference in its relative form.
    QString RCFormula() const;

    IInterfaceGridObject* GridObject() const override { return fGridObject; }
    TGridRegion Address() const override { return fCoord; }
    QString Token() const override { return fFormula; }
    const QChar* FormulaData() const { return fFormula.constData(); }

    void Clear() override;
    void Evaluate() override;
    virtual void SetResult(const TCalcValue& Value);

    void SetOnValidateToken(TValidateEvent E) { Events().OnValidateToken = std::move(E); }
    void SetOnGetValueByReference(TGetValueEvent E)
    {
        Events().OnGetValueByReference = std::move(E);
    }
    void SetOnBeforeParse(TNotifyEvent E) { Events().OnBeforeParse = std::move(E); }
    void SetOnAfterParse(TNotifyEvent E) { Events().OnAfterParse = std::move(E); }

protected:
    virtual void Parse();
    // Moves the parsed tree into one block of exactly its size, as the
    // parse's blocks were sized by guess and hold lists that grew and were
    // left.
    void FitTree();
    virtual void DoOperation(qsizetype Index);
    virtual void BeforeParse();
    virtual void AfterParse();
    virtual void TokenFound(QStringView Term, qint32 Position, qint32 Length, qint32 Operator,
        qint32 Level, bool StartToken);
    virtual void OperationFound(
        QStringView Term, qint32 Position, qint32 Length, qint32 Operator, qint32 Level);
    // A token has been made and taken into the tree; by default the
    // handler set with SetOnValidateToken hears of it.
    virtual void ValidateToken(TToken& Token);
    // The reference's name relative to the formula's place, or none where
    // it has none; by default the one the parse gave it (SetRCName).
    virtual QString RelativeName(const TReference& Reference) const;

private:
    // What exists only while a formula is parsed: the blocks its tokens are
    // carved from and the pending operators.
    struct TParseState {
        TTokenArena Arena;
        TTokenList<TOperator*> Operators;
        // What the fitted tree takes, counted as the tokens are made.
        size_t TreeBytes = 0;
    };
    struct TRelativeReference {
        const TReference* Reference;
        QString Name;
    };
    // The references that have a relative name, with it, in the order of
    // the text.
    void RelativeReferences(QVarLengthArray<TRelativeReference, 16>& Out) const;
    // Appends the relative forms asked for: the formula with the references'
    // relative names, the format with "%s" for them, and the names
    // separated by ",".
    void ComposeRelative(QString* Formula, QString* Format, QString* Args) const;
    void ReleaseTree();
    // What the tree as it stands takes when fitted.
    size_t CountTreeBytes() const;
    // Copies the tree into one block of Bytes; false, with nothing changed,
    // when the tree needs more.
    bool CopyTree(size_t Bytes);

    // A sheet holds a root per formula cell, so a root keeps only what its
    // parsed tree needs: the tree's one block and, while parsing, the parse.
    void* fTreeBlock = nullptr;
    TParseState* fParse = nullptr;
    IInterfaceGridObject* fGridObject;
    TGridRegion fCoord;
    QString fFormula;
    // Most roots have no handlers at all; a sheet of formulas then does not
    // carry four empty callables per cell.
    struct TEvents {
        TValidateEvent OnValidateToken;
        TGetValueEvent OnGetValueByReference;
        TNotifyEvent OnBeforeParse;
        TNotifyEvent OnAfterParse;
    };
    TEvents& Events()
    {
        if (!fEvents)
            fEvents = std::make_unique<TEvents>();
        return *fEvents;
    }
    std::unique_ptr<TEvents> fEvents;
};
