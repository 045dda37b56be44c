#pragma once

#include <QString>

#include <functional>

// The grid's way into the program's diagnostic trace. The program installs a
// sink that forwards to its trace; without one, error and plain lines go to
// standard error so that nothing the grid reports is lost.
using TGridTraceSink = std::function<void(const QString& Text, int Level)>;

// Threshold: the highest level the sink keeps; lines above it are not
// composed by callers that ask GridTraceWanted.
void SetGridTraceSink(TGridTraceSink Sink, int Threshold = 1 << 30);
void GridTrace(const QString& Text, int Level);
// Whether a line of that level would go anywhere, so that a caller composing
// a costly line (one per reference of every formula) can leave it out.
bool GridTraceWanted(int Level);

constexpr int tlError = -1;
constexpr int tlState = 6;
