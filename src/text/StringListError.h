#pragma once

#include "core/ProgramError.h"

// Raised by the line lists for a bad index, a bad capacity or a forbidden
// operation; the list is unchanged when it is raised.
class EStringListError : public EProgramError {
public:
    explicit EStringListError(const QString& Message)
        : EProgramError(Message)
    {
    }
};
