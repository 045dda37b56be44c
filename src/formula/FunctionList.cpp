/*
 * Registers the operators, constants and functions formula text may use. Each entry is owned in ID
 * order in fAddrs, added to the sorted name list and its priority's list, and has every prefix of
 * its name stored in an open-addressed table of coded prefixes. The keyword scan walks that table
 * one probe per character. Once any name cannot be coded, the scan switches for good to prefix
 * tests on the sorted list. An entry's ID is its position in fAddrs plus one, which ByID relies
 * on.
 */
#include "formula/FunctionList.h"

TFunctionList::TFunctionList() = default;
TFunctionList::~TFunctionList() = default;

// Priorities -5 to -2 take two parameters and -1 takes one. Priority 0 answers -1, and any other
// priority answers 0.
qint32 TFunctionList::ParameterCountOf(qint32 Priority)
{
    if (Priority >= -5 && Priority <= -2)
        return 2;
    if (Priority == -1)
        return 1;
    if (Priority == 0)
        return -1;
    return 0;
}

qsizetype TFunctionList::AddFunction(
    const QString& s, TFunctionAddr Func, qint32 Priority, qint32 Category)
{
    // An out-of-range priority is refused as well, since it indexes fLists.
    if (s.isEmpty() || !Func || Priority < MinPriority || Priority > MaxPriority)
        return -1;
    // The ID is taken before the name is checked, so a refused duplicate
    // still uses up its ID, and the IDs of the entries after it stay put.
    fAddrs.push_back(std::make_unique<TFunctionIdentifier>(
        s, qint32(fAddrs.size() + 1), Func, Priority, Category));
    const TFunctionIdentifier* Ident = fAddrs.back().get();
    const qsizetype Index = Add(s, Ident);
    fLists[size_t(Priority - MinPriority)].Add(s, Ident);
    AddPrefixes(s, Ident);
    return Index;
}

namespace {

char16_t FoldedAscii(QChar C)
{
    const char16_t U = C.unicode();
    return U >= u'a' && U <= u'z' ? char16_t(U - 32) : U;
}

size_t Slot(quint64 Code, size_t Size)
{
    // Multiplicative hash: the product's bits from 40 up are masked with Size - 1, so Size must be
    // a power of two (1024 here).
    return size_t((Code * 0x9E3779B97F4A7C15ull) >> 40) & (Size - 1);
}

}

bool TFunctionList::Code(QStringView S, quint64& C)
{
    // Nine characters of seven bits fill 63 bits, so a code never overflows 64 bits.
    if (S.size() > MaxCodedLength)
        return false;
    C = 0;
    for (QChar Ch : S) {
        const char16_t U = FoldedAscii(Ch);
        // A zero character is refused, so a non-empty name never codes to 0, and 0 can mark an
        // empty slot. For example, "ab" folds to "AB" and codes to (65 << 7) | 66 = 8386.
        if (U == 0 || U >= 128)
            return false;
        C = C << 7 | U;
    }
    return true;
}

const TFunctionList::TPrefix* TFunctionList::FindPrefix(quint64 C) const
{
    // Linear probing ends because AddPrefixes keeps the table at most half full, so an empty slot
    // is always reached.
    for (size_t I = Slot(C, fPrefixes.size());; I = (I + 1) & (fPrefixes.size() - 1)) {
        const TPrefix& P = fPrefixes[I];
        if (P.Code == C)
            return &P;
        if (P.Code == 0)
            return nullptr;
    }
}

void TFunctionList::AddPrefixes(const QString& Name, const TFunctionIdentifier* Ident)
{
    quint64 C = 0;
    // The table stays at most half full, so that a probe ends soon.
    if (!Code(Name, C) || (fPrefixCount + Name.size()) * 2 > qsizetype(fPrefixes.size())) {
        fCoded = false;
        return;
    }
    fBegins[FoldedAscii(Name.front())] = true;
    for (qsizetype N = 1; N <= Name.size(); ++N) {
        Code(QStringView(Name).first(N), C);
        size_t I = Slot(C, fPrefixes.size());
        // A prefix shared with an earlier name reuses its slot, so only new slots raise
        // fPrefixCount.
        while (fPrefixes[I].Code != 0 && fPrefixes[I].Code != C)
            I = (I + 1) & (fPrefixes.size() - 1);
        fPrefixCount += fPrefixes[I].Code == 0 ? 1 : 0;
        fPrefixes[I].Code = C;
        if (N == Name.size())
            fPrefixes[I].Exact = Ident;
    }
}

qsizetype TFunctionList::ScanKeywordFrom(QStringView Text, const TFunctionIdentifier*& Exact) const
{
    Exact = nullptr;
    qsizetype N = 0;
    if (!fCoded) {
        // Fallback path: N grows while the first N + 1 characters still begin some name.
        while (N < Text.size() && TestOf(Text.first(N + 1)))
            ++N;
        qsizetype Index = 0;
        if (N > 0 && Find(Text.first(N), Index))
            Exact = Objects(Index);
        return N;
    }
    quint64 C = 0;
    const TPrefix* Last = nullptr;
    // Each step extends the code by one character and stops at a non-ASCII character, a missing
    // prefix or nine characters. With "SIN" and "SUM" registered, "SUX" stops at N = 2 with Exact
    // null, because "SU" names no entry.
    while (N < Text.size() && N < MaxCodedLength) {
        const char16_t U = FoldedAscii(Text[N]);
        if (U == 0 || U >= 128)
            break;
        const TPrefix* P = FindPrefix(C << 7 | U);
        if (!P)
            break;
        C = P->Code;
        Last = P;
        ++N;
    }
    Exact = Last ? Last->Exact : nullptr;
    return N;
}

bool TFunctionList::TestOf(QStringView s, qint32 Priority) const
{
    if (Priority < MinPriority || Priority > MaxPriority)
        return false;
    return fLists[size_t(Priority - MinPriority)].TestOf(s);
}

bool TFunctionList::Find(QStringView S, qint32 Priority, qsizetype& Index) const
{
    // The name is found first and its priority compared afterwards, so a name registered at
    // another priority gives false.
    return Find(S, Index) && GetPriority(Index) == Priority;
}

qint32 TFunctionList::GetCategoryByID(qint32 ID) const
{
    const TFunctionIdentifier* I = ByID(ID);
    return I ? I->Category() : -1;
}

QString TFunctionList::GetNameByID(qint32 ID) const
{
    const TFunctionIdentifier* I = ByID(ID);
    return I ? I->Name() : QString();
}
