#pragma once

#include <QtGlobal>

// Where a cell's or a token's calculation stands. The grid and the formula
// engine share it, so that a cell and the root of its formula speak of the
// same states.
enum TOperationState : quint8 { osUnknown, osExecuting, osCalculated, osAborted };
