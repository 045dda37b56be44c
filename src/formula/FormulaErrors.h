#pragma once

#include "core/ProgramError.h"

// A failure inside the formula machinery; it never leaves a formula, whose
// value becomes the empty text instead.
class EFormulaError : public EProgramError {
public:
    explicit EFormulaError(const QString& Message)
        : EProgramError(Message)
    {
    }
};

// A cell asked to calculate while its own calculation is in progress.
class ECyclicalReference : public EFormulaError {
public:
    ECyclicalReference()
        : EFormulaError(QStringLiteral("Cyclical reference"))
    {
    }
};

// A token's value asked for with an index outside its value count.
class EListIndexError : public EFormulaError {
public:
    explicit EListIndexError(qint64 Index)
        : EFormulaError(QStringLiteral("List index out of bounds (%1)").arg(Index))
    {
    }
};

// Ends a parse whose events no longer fit the tree being built; traced like
// any parse error but carries no message of its own.
class EAbortParse : public EFormulaError {
public:
    EAbortParse()
        : EFormulaError(QStringLiteral("Operation aborted"))
    {
    }
};

// Formula text nested deeper than the parser descends.
class ENestingTooDeep : public EFormulaError {
public:
    explicit ENestingTooDeep(qint32 Depth)
        : EFormulaError(QStringLiteral("Brackets nested deeper than %1").arg(Depth))
    {
    }
};
