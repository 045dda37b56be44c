/*
 * Implements the grid canvas on a QPainter that stays open on one paint device for the canvas's
 * whole life. Grid colours pass through ToQColor, which resolves system colours against the
 * palette and caches them. Pen, brush and font colour are only stored by their setters and applied
 * by each drawing call. The composition mode is tracked in fMode, so repeated calls skip setting
 * it again; xor modes become plain blending where the engine has no raster operations. Cell text
 * goes through LaidOutText and the glyph tables of the current font, and the clip is a QRegion
 * with its own save stack, apart from QPainter's.
 */
#include "grid/control/PainterCanvas.h"

#include "grid/control/ButtonImages.h"
#include "grid/control/TextLayout.h"
#include "grid/model/TextFlags.h"
#include "platform/misc/SystemColors.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>

#include <cerrno>

namespace {

// The whole device, the clip a canvas starts from, so the first IntersectClip or ExcludeClip
// narrows it from the full surface.
QRect DeviceRect(QPaintDevice* D) { return QRect(0, 0, D->width(), D->height()); }

} // namespace

// fImage is set only for image devices, which is what lets CopyRect use this canvas as a source;
// the painter begins on Device here and ends in the destructor.
TPainterCanvas::TPainterCanvas(QPaintDevice* Device, const QPalette& Palette)
    : fDevice(Device)
    , fImage(Device->devType() == QInternal::Image ? static_cast<QImage*>(Device) : nullptr)
    , fPainter(std::make_unique<QPainter>(Device))
    , fPalette(Palette)
    , fClip(DeviceRect(Device))
{
    // Raster operations exist only on raster targets; a printer or picture
    // device paints xor and not-xor strokes as plain copies, which shows
    // the feedback lines instead of inverting under them.
    fRasterOps = fPainter->paintEngine()
        && fPainter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    // The font comes from a default grid font; fGlyphs stays null, so the first SetFont rebuilds
    // the font even when it equals this one.
    fFont = ToQFont(fGridFont);
    fPainter->setFont(fFont);
}

TPainterCanvas::~TPainterCanvas() { fPainter->end(); }

QColor TPainterCanvas::ToQColor(TColor Color) const
{
    // System colours are looked up in the palette; an index of 32 or more is outside the cache and
    // is looked up again on every call.
    if (IsSystemColor(Color)) {
        const quint8 I = SystemColorIndex(Color);
        if (I >= fSystemColors.size())
            return TSystemColors::SystemColor(I, fPalette);
        if (!fSystemKnown[I]) {
            fSystemColors[I] = TSystemColors::SystemColor(I, fPalette).rgb();
            fSystemKnown[I] = true;
        }
        return QColor::fromRgb(fSystemColors[I]);
    }
    // A plain TColor keeps red in the low byte, then green, then blue: 0x0000FF gives (255, 0, 0)
    // and 0xFF0000 gives (0, 0, 255).
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

// Gives a system colour as the plain RGB TColor the palette resolves it to; plain colours come
// back unchanged.
TColor TPainterCanvas::ResolveColor(TColor Color) const
{
    if (!IsSystemColor(Color))
        return Color;
    const QColor C = ToQColor(Color);
    return RGBColor(quint8(C.red()), quint8(C.green()), quint8(C.blue()));
}

QFont TPainterCanvas::ToQFont(const TGridFont& F)
{
    QFont Font(F.Name());
    // A negative height is the character height, a positive one the cell
    // height with the internal leading; both are near enough to Qt's pixel
    // size for a grid cell.
    Font.setPixelSize(std::max(1, std::abs(F.Height())));
    Font.setBold(F.Style().Contains(fsBold));
    Font.setItalic(F.Style().Contains(fsItalic));
    Font.setUnderline(F.Style().Contains(fsUnderline));
    Font.setStrikeOut(F.Style().Contains(fsStrikeOut));
    // Only a fixed pitch is passed on; any other pitch keeps the default of QFont.
    if (F.Pitch() == fpFixed)
        Font.setFixedPitch(true);
    return Font;
}

void TPainterCanvas::SetFont(const TGridFont& Font)
{
    // The colour is taken on every call, even when the font itself is unchanged.
    fFontColor = ToQColor(Font.Color());
    if (Font == fGridFont && fGlyphs)
        return;
    fGridFont = Font;
    fFont = ToQFont(Font);
    fPainter->setFont(fFont);
    // Glyph tables and the average width belong to the old font; clearing them makes Glyphs and
    // AverageCharWidth fetch them again for the new one on first use.
    fGlyphs = nullptr;
    fAverageCharWidth = -1;
}

void TPainterCanvas::SetFontColor(TColor Color) { fFontColor = ToQColor(Color); }

const TFontGlyphs& TPainterCanvas::Glyphs()
{
    // Looked up for the current font and this device when first needed after a font change.
    if (!fGlyphs)
        fGlyphs = &TFontGlyphs::For(fFont, fDevice);
    return *fGlyphs;
}

void TPainterCanvas::SetMode(int Mode)
{
    // fMode is -1 when the painter's mode is unknown, which forces the next call to set it.
    if (Mode == fMode)
        return;
    fMode = Mode;
    fPainter->setCompositionMode(QPainter::CompositionMode(Mode));
}

int TPainterCanvas::AverageCharWidth()
{
    if (fAverageCharWidth < 0)
        fAverageCharWidth = Glyphs().Metrics().averageCharWidth();
    return fAverageCharWidth;
}

// Measures by running the layout with tfCalcRect in a box of 2^20 pixels a side, with word
// breaking removed so lines are not wrapped; the canvas font and font colour are put back
// afterwards.
bool TPainterCanvas::PlatformTextExtent(
    const TGridFont& Font, const QString& Text, quint32 Flags, QSize& Size, int& Error)
{
    // Glyph tables are indexed by whole characters; a lone surrogate is no
    // character at all and has no width to give.
    if (!Text.isValidUtf16()) {
        Error = EILSEQ;
        return false;
    }
    const TGridFont Saved = fGridFont;
    const QColor SavedColor = fFontColor;
    SetFont(Font);
    QRect R(0, 0, 1 << 20, 1 << 20);
    LaidOutText(Text, R, (Flags & ~quint32(TextFlags::tfWordBreak)) | CanvasText::tfCalcRect);
    SetFont(Saved);
    fFontColor = SavedColor;
    Size = R.size();
    return true;
}

// Qt's measure, apart from the glyph tables: the width of the widest line split at '\n' and the
// height of one font line per line. "ab\ncdef" gives the width of "cdef" and two line heights;
// empty text counts as one empty line. Flags are not used.
QSize TPainterCanvas::OwnTextExtent(const TGridFont& Font, const QString& Text, quint32)
{
    const QFontMetrics M(ToQFont(Font), fDevice);
    const QStringList Lines = Text.split(u'\n');
    int Widest = 0;
    for (const QString& Line : Lines)
        Widest = std::max(Widest, M.horizontalAdvance(Line));
    return QSize(Widest, int(Lines.size()) * M.height());
}

// Of the flags only tab expansion reaches LineCharEdges; the font is switched for the measure and
// switched back.
std::vector<int> TPainterCanvas::CharEdges(const TGridFont& Font, const QString& Line, quint32 Flags)
{
    const TGridFont Saved = fGridFont;
    const QColor SavedColor = fFontColor;
    SetFont(Font);
    std::vector<int> E = LineCharEdges(Glyphs(), Line, Flags & CanvasText::tfExpandTabs, AverageCharWidth());
    SetFont(Saved);
    fFontColor = SavedColor;
    return E;
}

void TPainterCanvas::ApplyMode(TPenMode Mode)
{
    // A copy pen, or an engine without raster operations, draws with normal blending.
    if (!fRasterOps || Mode == pmCopy) {
        SetMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    SetMode(Mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                               : QPainter::RasterOp_NotSourceXorDestination);
}

void TPainterCanvas::SetPen(TColor Color, TPenStyle Style, int Width, TPenMode Mode)
{
    fPenColor = ToQColor(Color);
    fPenStyle = Style;
    fPenWidth = std::max(1, Width);
    fPenMode = Mode;
}

void TPainterCanvas::SetBrush(TColor Color, bool Solid)
{
    fBrushColor = ToQColor(Color);
    fBrushSolid = Solid;
}

// Source mode replaces the destination pixels, alpha included, rather than blending over them.
void TPainterCanvas::FillRect(const QRect& R)
{
    if (R.isEmpty())
        return;
    SetMode(QPainter::CompositionMode_Source);
    fPainter->fillRect(R, fBrushColor);
}

// Four one-pixel strips in the brush colour, not the pen colour.
void TPainterCanvas::FrameRect(const QRect& R)
{
    if (R.isEmpty())
        return;
    SetMode(QPainter::CompositionMode_Source);
    fPainter->fillRect(QRect(R.left(), R.top(), R.width(), 1), fBrushColor);
    fPainter->fillRect(QRect(R.left(), R.bottom(), R.width(), 1), fBrushColor);
    fPainter->fillRect(QRect(R.left(), R.top(), 1, R.height()), fBrushColor);
    fPainter->fillRect(QRect(R.right(), R.top(), 1, R.height()), fBrushColor);
}

void TPainterCanvas::DrawFocusRect(const QRect& R)
{
    if (R.isEmpty())
        return;
    // Every other pixel inverted, so that drawing it twice takes it away.
    ApplyMode(pmXor);
    // Without raster operations the dots cannot invert, so they are painted black.
    const QColor White = fRasterOps ? QColor(Qt::white) : QColor(Qt::black);
    for (int X = R.left(); X <= R.right(); X += 2) {
        fPainter->fillRect(QRect(X, R.top(), 1, 1), White);
        // The bottom row is offset by (height + 1) & 1 so the dots keep one checkerboard parity
        // around the frame: height 4 shifts them by one, height 3 does not.
        if (R.bottom() != R.top())
            fPainter->fillRect(QRect(X + ((R.height() + 1) & 1), R.bottom(), 1, 1), White);
    }
    // The side columns start two below the top and stop above the bottom, leaving the corners to
    // the rows already drawn.
    for (int Y = R.top() + 2; Y < R.bottom(); Y += 2) {
        fPainter->fillRect(QRect(R.left(), Y, 1, 1), White);
        if (R.right() != R.left())
            fPainter->fillRect(QRect(R.right(), Y + ((R.width() + 1) & 1), 1, 1), White);
    }
    ApplyMode(pmCopy);
}

void TPainterCanvas::Rectangle(const QRect& R)
{
    if (R.isEmpty())
        return;
    // A solid brush fills the whole rectangle first; the frame is then drawn inside R in the pen
    // mode.
    if (fBrushSolid) {
        SetMode(QPainter::CompositionMode_Source);
        fPainter->fillRect(R, fBrushColor);
    }
    ApplyMode(fPenMode);
    // The frame is fPenWidth thick inside R, the sides spanning only between the top and bottom
    // strips: width 2 on a 10-pixel-high rectangle gives rows 0 to 1, rows 8 to 9, and sides of
    // height 6.
    fPainter->fillRect(QRect(R.left(), R.top(), R.width(), fPenWidth), fPenColor);
    fPainter->fillRect(QRect(R.left(), R.bottom() - fPenWidth + 1, R.width(), fPenWidth), fPenColor);
    fPainter->fillRect(QRect(R.left(), R.top() + fPenWidth, fPenWidth, R.height() - 2 * fPenWidth), fPenColor);
    fPainter->fillRect(QRect(R.right() - fPenWidth + 1, R.top() + fPenWidth, fPenWidth, R.height() - 2 * fPenWidth), fPenColor);
    ApplyMode(pmCopy);
}

void TPainterCanvas::MoveTo(int X, int Y) { fPenPos = QPoint(X, Y); }

void TPainterCanvas::LineTo(int X, int Y)
{
    const QPoint To(X, Y);
    ApplyMode(fPenMode);
    // Axis-parallel lines, nearly all the grid draws, are filled rectangles:
    // exact pixels and no anti-aliasing; like the platform's, the end point
    // itself is left out.
    if ((To.x() == fPenPos.x() || To.y() == fPenPos.y()) && fPenStyle == psSolid) {
        // From (0,5) to (10,5) with width 1, R spans x 0 to 10 and Line covers x 0 to 9; a wider
        // pen is centred, width 3 starting one pixel above the line.
        const QRect R = QRect(fPenPos, To).normalized();
        QRect Line = To.x() == fPenPos.x()
            ? QRect(R.left() - (fPenWidth - 1) / 2, R.top(), fPenWidth, R.height() - 1)
            : QRect(R.left(), R.top() - (fPenWidth - 1) / 2, R.width() - 1, fPenWidth);
        // Going backwards the strip moves by one, so it still covers the start and leaves out the
        // end: (10,5) to (0,5) covers x 1 to 10.
        if (To.y() < fPenPos.y())
            Line.translate(0, 1);
        if (To.x() < fPenPos.x())
            Line.translate(1, 0);
        fPainter->fillRect(Line, fPenColor);
    } else {
        // Sloped or styled lines use a QPen; every style other than psDot is drawn solid.
        QPen Pen(fPenColor, fPenWidth, fPenStyle == psDot ? Qt::DotLine : Qt::SolidLine);
        fPainter->setPen(Pen);
        fPainter->drawLine(fPenPos, To);
    }
    ApplyMode(pmCopy);
    fPenPos = To;
}

// Each segment goes through LineTo, so each leaves out its end point and the pen ends on the last
// point.
void TPainterCanvas::Polyline(std::span<const QPoint> Points)
{
    if (Points.empty())
        return;
    MoveTo(Points[0].x(), Points[0].y());
    for (size_t I = 1; I < Points.size(); ++I)
        LineTo(Points[I].x(), Points[I].y());
}

// The outline is always one pixel wide whatever the pen width, and the pen position does not move;
// the brush is reset afterwards.
void TPainterCanvas::Polygon(std::span<const QPoint> Points)
{
    if (Points.empty())
        return;
    ApplyMode(fPenMode);
    fPainter->setPen(QPen(fPenColor, 1));
    fPainter->setBrush(fBrushSolid ? QBrush(fBrushColor) : QBrush());
    fPainter->drawPolygon(Points.data(), int(Points.size()));
    fPainter->setBrush(QBrush());
    ApplyMode(pmCopy);
}

// Invalid UTF-16 draws nothing and leaves Height as it was.
bool TPainterCanvas::WideDrawText(const QString& Text, QRect& R, quint32 Flags, int& Height)
{
    if (!Text.isValidUtf16())
        return false;
    Height = LaidOutText(Text, R, Flags);
    return true;
}

// The bytes are decoded as Latin-1 and drawn as one line; with tfCalcRect R becomes the bounding
// box and nothing is drawn.
int TPainterCanvas::NarrowDrawText(const QByteArray& Text, QRect& R, quint32 Flags)
{
    // Qt's own text drawing, which shares nothing with the glyph tables.
    int Align = Qt::TextSingleLine;
    if (Flags & TextFlags::tfHCenter)
        Align |= Qt::AlignHCenter;
    else if (Flags & TextFlags::tfRight)
        Align |= Qt::AlignRight;
    if (Flags & TextFlags::tfVCenter)
        Align |= Qt::AlignVCenter;
    else if (Flags & TextFlags::tfBottom)
        Align |= Qt::AlignBottom;
    const QString Plain = QString::fromLatin1(Text);
    if (Flags & CanvasText::tfCalcRect) {
        R = QFontMetrics(fFont, fDevice).boundingRect(R, Align, Plain);
        return R.height();
    }
    SetMode(QPainter::CompositionMode_SourceOver);
    fPainter->setPen(fFontColor);
    QRect Box;
    fPainter->drawText(R, Align, Plain, &Box);
    return Box.height();
}

// Pos is the top left of the text; Qt draws from the baseline, so the ascent is added.
void TPainterCanvas::TextOut(const QPoint& Pos, const QString& Text)
{
    SetMode(QPainter::CompositionMode_SourceOver);
    fPainter->setPen(fFontColor);
    fPainter->drawText(Pos + QPoint(0, QFontMetrics(fFont, fDevice).ascent()), Text);
}

int TPainterCanvas::LaidOutText(const QString& Text, QRect& R, quint32 Flags)
{
    // Bit 28 asks for prefix processing; without it prefixes are never
    // processed, the way the grid always draws its cells.
    if (Flags & TextFlags::tfShowPrefix)
        Flags &= ~(TextFlags::tfShowPrefix | TextFlags::tfNoPrefix);
    else
        Flags |= TextFlags::tfNoPrefix;
    const TFontGlyphs& G = Glyphs();
    const QFontMetrics& M = G.Metrics();
    const TTextLayout L = LayoutText(G, Text, R, Flags, AverageCharWidth());
    if (Flags & CanvasText::tfCalcRect) {
        R = L.Bounds;
        return L.Height;
    }
    // A clip is set only when the laid-out text leaves R and tfNoClip is not given; it narrows an
    // existing canvas clip or else replaces the painter's clip.
    const bool Clip = !(Flags & CanvasText::tfNoClip) && !R.contains(L.Bounds);
    if (Clip) {
        fPainter->save();
        fPainter->setClipRect(R, fClipped ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    SetMode(QPainter::CompositionMode_SourceOver);
    // The solid background covers only the part of the text bounds inside R.
    if (fBrushSolid)
        fPainter->fillRect(L.Bounds.intersected(R), fBrushColor);
    fPainter->setPen(fFontColor);
    const int Ascent = M.ascent();
    QList<quint32> Indexes;
    QList<QPointF> Positions;
    QGlyphRun GlyphRun;
    GlyphRun.setRawFont(G.RawFont());
    for (const TTextRun& Run : L.Runs) {
        // Runs the glyph tables can index are drawn as glyph runs; any other run falls back to
        // Qt's own text drawing.
        if (G.Glyphs(Run.Text, Indexes, Positions)) {
            GlyphRun.setGlyphIndexes(Indexes);
            GlyphRun.setPositions(Positions);
            GlyphRun.setUnderline(fFont.underline());
            GlyphRun.setStrikeOut(fFont.strikeOut());
            fPainter->drawGlyphRun(QPointF(Run.X, Run.Y + Ascent), GlyphRun);
        } else {
            fPainter->drawText(QPoint(Run.X, Run.Y + Ascent), Run.Text);
        }
        // The character at Run.Underline gets a one-pixel line just below the baseline, as wide as
        // that character.
        if (Run.Underline >= 0 && Run.Underline < Run.Text.size()) {
            const int X = Run.X + G.Width(Run.Text.left(Run.Underline));
            const int W = G.Width(QString(Run.Text.at(Run.Underline)));
            fPainter->fillRect(QRect(X, Run.Y + Ascent + 1, W, 1), fFontColor);
        }
    }
    if (Clip) {
        fPainter->restore();
        // restore brings back the painter's earlier composition mode, so the tracked mode is no
        // longer known.
        fMode = -1;
    }
    return L.Height;
}

void TPainterCanvas::ApplyClip()
{
    // Unclipped turns clipping off in the painter, though fClip still answers RectVisible and
    // ClipBox.
    if (fClipped)
        fPainter->setClipRegion(fClip);
    else
        fPainter->setClipping(false);
}

void TPainterCanvas::IntersectClip(const QRect& R)
{
    fClip = fClip.intersected(R);
    fClipped = true;
    ApplyClip();
}

void TPainterCanvas::ExcludeClip(const QRect& R)
{
    fClip = fClip.subtracted(R);
    fClipped = true;
    ApplyClip();
}

bool TPainterCanvas::RectVisible(const QRect& R) const { return fClip.intersects(R); }

QRect TPainterCanvas::ClipBox() const { return fClip.boundingRect(); }

// Only the clip is saved; pen, brush and font stay as they are.
void TPainterCanvas::SaveState() { fSaved.push_back({ fClip, fClipped }); }

void TPainterCanvas::RestoreState()
{
    // A restore with no saved state does nothing.
    if (fSaved.empty())
        return;
    fClip = fSaved.back().Clip;
    fClipped = fSaved.back().Clipped;
    fSaved.pop_back();
    ApplyClip();
}

bool TPainterCanvas::CopyRect(const QRect& Dest, IGridCanvas& Source, const QRect& SourceRect)
{
    auto* S = dynamic_cast<TPainterCanvas*>(&Source);
    // The source must be a TPainterCanvas over an image; otherwise nothing is drawn and false is
    // returned.
    if (!S || !S->fImage)
        return false;
    SetMode(QPainter::CompositionMode_Source);
    // Source mode copies the pixels as they are; rectangles of different sizes scale the copy.
    fPainter->drawImage(Dest, *S->fImage, SourceRect);
    return true;
}

QSize TPainterCanvas::ImageSize(const QByteArray& Data)
{
    // Empty data gives an invalid size without decoding.
    return Data.isEmpty() ? QSize() : DecodedButtonImage(Data).Opaque.size();
}

void TPainterCanvas::DrawImage(const QByteArray& Data, const QRect& Dest, bool Transparent)
{
    if (Data.isEmpty() || Dest.isEmpty())
        return;
    const TButtonImage& I = DecodedButtonImage(Data);
    if (I.Opaque.isNull())
        return;
    // Transparent draws the decoded image's transparent form and blends it; otherwise the opaque
    // form replaces the pixels.
    SetMode(Transparent ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    fPainter->drawImage(Dest, Transparent ? I.Transparent : I.Opaque);
}

bool TPainterCanvas::DrawThemeBackground(const QRect& R)
{
    // The style paints item views on the palette's base brush, which a
    // theme may give a texture or gradient.
    SetMode(QPainter::CompositionMode_SourceOver);
    fPainter->fillRect(R, fPalette.brush(QPalette::Active, QPalette::Base));
    // Always reports the background as drawn.
    return true;
}
