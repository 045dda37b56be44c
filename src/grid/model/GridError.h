#pragma once

#include "core/ProgramError.h"

// Raised by the grid model for a request it refuses, such as a duplicate name.
class EGridError : public EProgramError {
public:
    explicit EGridError(const QString& Message)
        : EProgramError(Message)
    {
    }
};
