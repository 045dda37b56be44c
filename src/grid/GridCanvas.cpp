#include "grid/GridCanvas.h"

#include "grid/model/GridFont.h"
#include "grid/model/GridTrace.h"

#include <algorithm>
#include <cstdlib>

QSize IGridCanvas::TextExtent(const TGridFont& Font, const QString& Text, quint32 Flags)
{
    QSize Size;
    int Error = 0;
    if (PlatformTextExtent(Font, Text, Flags, Size, Error))
        return Size;
    GridTrace(QStringLiteral("Text extent calculation fails: GLE=%1").arg(Error), tlError);
    return OwnTextExtent(Font, Text, Flags);
}

QSize IGridCanvas::OwnTextExtent(const TGridFont& Font, const QString& Text, quint32 Flags)
{
    const int CharWidth = std::max(1, AverageCharWidth());
    const int TabStop = 8 * CharWidth;
    const bool Tabs = Flags & CanvasText::tfExpandTabs;
    int Widest = 0, Lines = 1, X = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        // A surrogate pair is one character; a lone half counts as one too.
        const bool SecondHalf = C.isLowSurrogate() && I > 0 && Text[I - 1].isHighSurrogate();
        if (C == u'\n') {
            Widest = std::max(Widest, X);
            X = 0;
            ++Lines;
        } else if (C == u'\t' && Tabs) {
            X = (X / TabStop + 1) * TabStop;
        } else if (C != u'\r' && !SecondHalf) {
            X += CharWidth;
        }
    }
    return QSize(std::max(Widest, X), Lines * std::max(1, std::abs(Font.Height())));
}

int IGridCanvas::DrawText(const QString& Text, QRect& Rect, quint32 Flags)
{
    int Height = 0;
    if (WideDrawText(Text, Rect, Flags, Height))
        return Height;
    const bool Ascii
        = std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 0x80; });
    if (Ascii)
        return NarrowDrawText(Text.toLatin1(), Rect, Flags);
    if (Flags & CanvasText::tfCalcRect) {
        // Nothing is drawn while measuring. The coarse measurement stands
        // in, in the default font: which font the canvas holds is its own.
        Rect = QRect(Rect.topLeft(), OwnTextExtent(TGridFont(), Text, Flags));
        return Rect.height();
    }
    TextOut(Rect.topLeft(), Text);
    return Rect.height();
}

// Measures character by character, which is exact for a canvas whose text
// has no kerning; painting canvases measure runs as they draw them.
std::vector<int> IGridCanvas::CharEdges(const TGridFont& Font, const QString& Line, quint32 Flags)
{
    std::vector<int> Edges;
    Edges.reserve(size_t(Line.size()) + 1);
    Edges.push_back(0);
    const bool Tabs = Flags & CanvasText::tfExpandTabs;
    const int TabStop = std::max(1, 8 * AverageCharWidth());
    int X = 0;
    for (QChar C : Line) {
        if (C == u'\t' && Tabs)
            X = (X / TabStop + 1) * TabStop;
        else
            X += TextExtent(Font, QString(C), Flags).width();
        Edges.push_back(X);
    }
    return Edges;
}
