#include "formula/FormulaParser.h"

#include "formula/FormulaErrors.h"
#include "formula/FormulaSeparators.h"
#include "formula/FunctionList.h"

namespace {

bool IsWhitespace(QChar C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

bool IsOperatorSymbol(QChar C)
{
    switch (C.unicode()) {
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'@':
    case u'^':
        return true;
    default:
        return false;
    }
}

bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }

}

Tfp::Tfp(const TFunctionList& List)
    : fList(List)
{
}

bool Tfp::Execute(const QChar* P)
{
    if (!P)
        return false;
    qsizetype N = 0;
    while (!P[N].isNull())
        ++N;
    return Execute(QStringView(P, N));
}

bool Tfp::Execute(QStringView Text)
{
    if (!Text.data())
        return false;
    fFormula = Text.data();
    const qsizetype Nul = Text.indexOf(QChar());
    fEnd = Nul < 0 ? Text.size() : Nul;
    fStart = 0;
    fStop = 0;
    fBracketCount = 0;
    fSeparationState = false;
    fTerminated = false;
    fStartToken = false;
    fTokenCount = 0;
    fScanAt = -1;
    ParseGroup();
    return true;
}

void Tfp::ParseGroup()
{
    if (fBracketCount >= MaxBracketDepth)
        throw ENestingTooDeep(MaxBracketDepth);
    ++fBracketCount;
    ParseList();
    --fBracketCount;
}

void Tfp::ParseList()
{
    const bool Saved = fSeparationState;
    fSeparationState = true;
    do {
        const qsizetype Before = fStop;
        fStartToken = true;
        ParseLevel(-5);
        fTerminated = false;
        // Every character is taken at some level; a pass that took none would
        // repeat for ever, so it ends the list instead.
        if (fStop == Before && fSeparationState)
            break;
    } while (fSeparationState && !AtEnd(fStop));
    fSeparationState = Saved;
}

void Tfp::ParseLevel(qint32 Level)
{
    // Every level's operand is the expression of the level above it, down to
    // the single token at level 1. Nothing happens on the way up to that
    // token, so the levels are walked in a loop rather than one call each;
    // on the way back each level takes its operators and their right
    // operands, as a call per level would.
    ParseOperand(1);
    for (qint32 L = 1; L >= Level; --L) {
        while (!fTerminated && !ElsewhereAt(L) && ScanToken(L)) {
            const qint32 Position = fPosition;
            const qint32 Count = fCount;
            const qint32 Operator = fOperator;
            const qint32 TokenLevel = fLevel;
            ParseOperand(L);
            if (Operator > 0 && fOnParse)
                fOnParse(*this, TermAt(Position - 1), Position, Count, Operator, TokenLevel, false);
        }
    }
}

void Tfp::ParseOperand(qint32 Level)
{
    if (Level < 1)
        ParseLevel(Level + 1);
    else if (!ElsewhereAt(1))
        ScanToken(1);
}

void Tfp::SkipWhitespace()
{
    while (!AtEnd(fStop) && IsWhitespace(fFormula[fStop]))
        ++fStop;
}

bool Tfp::IsIdentifierEnd(qsizetype P) const
{
    if (AtEnd(P))
        return true;
    const QChar C = fFormula[P];
    return C == u'(' || C == u')' || C == FormulaSeparators().List || IsWhitespace(C)
        || IsOperatorSymbol(C);
}

bool Tfp::ScanToken(qint32 Level)
{
    SkipWhitespace();
    if (AtEnd(fStop))
        return false;
    fStart = fStop;
    fOperator = 0;
    ReadKeywordOnce();
    if (ElsewhereAt(Level))
        return false;
    fStop = fStart + fScanLength;

    TScanResult Scan = MatchKeyword(Level);
    bool ClosingQuote = false;
    if (Level == 1 && Scan != srTaken)
        Scan = ScanOperandToken(Scan, ClosingQuote);
    if (Scan == srIdentifier)
        Scan = ScanIdentifierToken();
    ReportToken(Level, Scan == srTaken, ClosingQuote);
    return Scan == srTaken;
}

void Tfp::ReadKeywordOnce()
{
    // After an operand every level from 1 down asks about the same position
    // until one takes the operator there; the keyword is read once for all,
    // and a registered name answers every other level at once.
    if (fScanAt == fStart)
        return;
    fScanAt = fStart;
    fScanLength = fList.ScanKeyword(TermAt(fStart), fScanKeyword);
    fScanPriority = fScanKeyword ? fScanKeyword->Priority() : 0;
    fScanLeavesLevels = fScanKeyword
        && (IsOperatorSymbol(fFormula[fStart]) || IsIdentifierEnd(fStart + fScanLength));
}

Tfp::TScanResult Tfp::MatchKeyword(qint32 Level)
{
    const TFunctionIdentifier* Keyword = fScanKeyword;
    if (!Keyword) {
        fStop = fStart;
        return srIdentifier;
    }
    if (!IsOperatorSymbol(fFormula[fStart]) && !IsIdentifierEnd(fStop)) {
        // "PIE" is a name of its own, not the constant followed by "E".
        fStop = fStart;
        return srIdentifier;
    }
    if (Keyword->Priority() == Level) {
        fOperator = Keyword->ID();
        return srTaken;
    }
    fStop = fStart;
    return srNone;
}

Tfp::TScanResult Tfp::ScanOperandToken(TScanResult Scan, bool& ClosingQuote)
{
    const QChar C = fFormula[fStart];
    if (C == u'"') {
        ScanString(ClosingQuote);
        return srTaken;
    }
    if (C == u'(') {
        ScanBracketGroup();
        return srNone;
    }
    if (C == u')') {
        fStart = fStop = fStart + 1;
        fSeparationState = false;
        fTerminated = true;
        return srNone;
    }
    if (IsDigit(C)) {
        ScanNumber();
        return srTaken;
    }
    if (C == FormulaSeparators().List) {
        fStart = fStop = fStart + 1;
        fStartToken = true;
        fTerminated = true;
        return srNone;
    }
    return Scan;
}

void Tfp::ScanString(bool& ClosingQuote)
{
    ++fStart;
    fStop = fStart;
    while (!AtEnd(fStop) && fFormula[fStop] != u'"')
        ++fStop;
    ClosingQuote = !AtEnd(fStop);
}

void Tfp::ScanBracketGroup()
{
    fStop = fStart + 1;
    const bool WasStart = fStartToken;
    const qint64 Before = fTokenCount;
    ParseGroup();
    // An empty pair, as in ROW(), must not leave the flag that the
    // list inside set: the operator after it would start a new list
    // element instead of taking the call as its left operand.
    fStartToken = fTokenCount == Before ? WasStart : false;
}

Tfp::TScanResult Tfp::ScanIdentifierToken()
{
    const QChar C = fFormula[fStart];
    if (C == u'(' || C == u')' || C == FormulaSeparators().List)
        return srNone;
    ScanIdentifier();
    return fStop > fStart ? srTaken : srNone;
}

void Tfp::ReportToken(qint32 Level, bool Accepted, bool ClosingQuote)
{
    fPosition = qint32(fStart + 1);
    fCount = qint32(fStop - fStart);
    fLevel = Level + 7 * fBracketCount - 2;
    if (!Accepted)
        return;
    ++fTokenCount;
    if (fOnToken)
        fOnToken(*this, TermAt(fStart), fPosition, fCount, fOperator, fLevel, fStartToken);
    fStartToken = false;
    // The closing quote is stepped over after the event, which reports the text inside.
    if (ClosingQuote)
        ++fStop;
}

void Tfp::ScanNumber()
{
    const QChar Decimal = FormulaSeparators().Decimal;
    bool Signs = true;
    bool Letters = true;
    bool Point = true;
    fStop = fStart;
    while (!AtEnd(fStop)) {
        const QChar C = fFormula[fStop];
        const bool Sign = C == u'+' || C == u'-';
        const bool Letter = C == u'E' || C == u'e';
        const bool IsPoint = C == Decimal && C.unicode() < 256;
        if (!(IsDigit(C) || (Sign && Signs) || (Letter && Letters) || (IsPoint && Point)))
            break;
        if (Sign) {
            const QChar Before = fStop > fStart ? fFormula[fStop - 1] : QChar();
            if (Before != u'E' && Before != u'e')
                break;
            Signs = false;
        }
        if (Letter)
            Letters = false;
        if (IsPoint)
            Point = false;
        ++fStop;
    }
}

void Tfp::ScanIdentifier()
{
    fOperator = -1;
    fStop = fStart;
    bool Looked = false;
    do {
        ++fStop;
        if (!Looked && !AtEnd(fStop)
            && (IsWhitespace(fFormula[fStop]) || fFormula[fStop] == u':')) {
            // "A1 : B2" is one region name; "A1 B2" two names.
            Looked = true;
            const qsizetype Mark = fStop;
            SkipWhitespace();
            if (!AtEnd(fStop) && fFormula[fStop] == u':') {
                ++fStop;
                SkipWhitespace();
            } else {
                fStop = Mark;
            }
        }
    } while (!IsIdentifierEnd(fStop));
}
