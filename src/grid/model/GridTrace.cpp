/*
 * Keeps one process-wide sink and threshold in function-local statics, built on first use;
 * GridTrace forwards every line to the sink, or prints levels up to zero.
 */
#include "grid/model/GridTrace.h"

#include <cstdio>

namespace {

TGridTraceSink& Sink()
{
    static TGridTraceSink S;
    return S;
}

int& SinkThreshold()
{
    static int Threshold = 0;
    return Threshold;
}

}

void SetGridTraceSink(TGridTraceSink S, int Threshold)
{
    Sink() = std::move(S);
    SinkThreshold() = Threshold;
}

void GridTrace(const QString& Text, int Level)
{
    if (Sink()) {
        Sink()(Text, Level);
        return;
    }
    if (Level <= 0)
        std::fprintf(stderr, "%s\n", Text.toUtf8().constData());
}

// Without a sink the limit is zero, which matches what GridTrace prints to standard error.
bool GridTraceWanted(int Level) { return Level <= (Sink() ? SinkThreshold() : 0); }
