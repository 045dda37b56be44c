/*
 * Checks text layout and the painter canvas against painted images. LayoutText turns a string, a
 * rectangle and a flag word into runs that carry a position, text, width and underline index. The
 * first test compares those runs with widths taken from the same TFontGlyphs. The second paints
 * through TPainterCanvas and compares the dark pixels with the box that a measuring call returns.
 * Later tests cover pen raster modes, saving and restoring the clip, and rectangle copies, and
 * check that a string with a lone surrogate is still measured and drawn while one trace message
 * reports the failure.
 */
#include "grid/control/TextLayout.h"
#include "TestApplication.h"
#include "grid/control/PainterCanvas.h"
#include "grid/model/GridTrace.h"
#include "grid/model/TextFlags.h"

#include <QImage>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The box of the dark pixels of an image painted white.
QRect InkBox(const QImage& I)
{
    // Starts as a null rectangle, so the first dark pixel's 1×1 rectangle becomes the box. An
    // image with no pixel darker than gray 128 gives an empty box, which the tests assert against.
    QRect Box;
    for (int Y = 0; Y < I.height(); ++Y)
        for (int X = 0; X < I.width(); ++X)
            if (qGray(I.pixel(X, Y)) < 128)
                Box = Box.united(QRect(X, Y, 1, 1));
    return Box;
}

}

TEST(TextLayout, FlagsPlaceTheText)
{
    TestApplication();
    QImage Probe(1, 1, QImage::Format_RGB32);
    const QFont Font = TPainterCanvas::ToQFont(TGridFont());
    // The glyphs and metrics come from a 1×1 image used as the paint device, so the expected
    // positions below use the same measurements that LayoutText is given.
    const TFontGlyphs G(Font, &Probe);
    const QFontMetrics& M = G.Metrics();
    // Worked example: if "ab" is 14 pixels wide, the centred case expects X = 10 + (200 − 14) / 2
    // = 103 and the right case expects 210 − 14 = 196.
    const QRect R(10, 10, 200, 100);
    const int W = G.Width(QStringLiteral("ab"));
    const int H = M.height();
    struct {
        const char* Name;
        QString Text;
        quint32 Flags;
        QPoint TopLeft;
        int Runs;
    } Cases[] = {
        { "left top", "ab", 0x20, { 10, 10 }, 1 },
        { "centred", "ab", 0x21, { 10 + (200 - W) / 2, 10 }, 1 },
        { "right", "ab", 0x22, { 210 - W, 10 }, 1 },
        { "vertical centre", "ab", 0x24, { 10, 10 + (100 - H) / 2 }, 1 },
        { "bottom", "ab", 0x28, { 10, 110 - H }, 1 },
        { "single line joins lines", "a\nb", 0x20, { 10, 10 }, 1 },
        { "lines", "a\r\nb", 0x0, { 10, 10 }, 2 },
        { "prefix removed", "&ab", 0x20, { 10, 10 }, 1 },
        { "tab stops", "a\tb", 0x60, { 10, 10 }, 2 },
    };
    for (const auto& C : Cases) {
        // Each case lays out with the font's average character width; only the run count and the
        // first run's top left are checked.
        const TTextLayout L = LayoutText(G, C.Text, R, C.Flags, M.averageCharWidth());
        ASSERT_EQ(int(L.Runs.size()), C.Runs) << C.Name;
        EXPECT_EQ(QPoint(L.Runs[0].X, L.Runs[0].Y), C.TopLeft) << C.Name;
    }
    // The doubled ampersand stays as one literal "&" and the single one before b is dropped, so
    // the text is "&abc" and the underline index 2 points at b.
    const TTextLayout Prefixed = LayoutText(G, QStringLiteral("&&a&bc"), R, 0x20, 7);
    EXPECT_EQ(Prefixed.Runs[0].Text, QStringLiteral("&abc"));
    EXPECT_EQ(Prefixed.Runs[0].Underline, 2);
    // With 7 passed as the character width, the run after the tab starts 56 = 8 × 7 pixels right
    // of the rectangle's left edge.
    const TTextLayout Tabbed = LayoutText(G, QStringLiteral("a\tb"), R, 0x60, 7);
    EXPECT_EQ(Tabbed.Runs[1].X, 10 + 56);
    // The rectangle is one pixel wider than "one two", so "three" cannot join the first line and
    // starts a second run one line height down from the top at 0.
    const TTextLayout Broken = LayoutText(G, QStringLiteral("one two three"), QRect(0, 0, G.Width(QStringLiteral("one two")) + 1, 100), 0x10, 7);
    ASSERT_EQ(Broken.Runs.size(), 2u);
    EXPECT_EQ(Broken.Runs[0].Text, QStringLiteral("one two"));
    EXPECT_EQ(Broken.Runs[1].Y, H);
    // Fifty w's cannot fit in 60 pixels, so the run must be cut to fit and end with the ellipsis
    // character U+2026.
    const TTextLayout Elided = LayoutText(G, QString(50, u'w'), QRect(0, 0, 60, 20), 0x8020, 7);
    EXPECT_LE(Elided.Runs[0].Width, 60);
    EXPECT_TRUE(Elided.Runs[0].Text.endsWith(QChar(0x2026)));
}

TEST(TextLayout, WhatIsMeasuredIsWhatIsDrawn)
{
    TestApplication();
    // With 0x400 added, the first call is expected to leave its measured box in Calc, which then
    // becomes Measured for the checks below.
    for (quint32 Flags : { 0x20u, 0x22u, 0x25u, 0x10u, 0x0u }) {
        QImage I(300, 120, QImage::Format_RGB32);
        I.fill(Qt::white);
        QRect Measured(20, 20, 260, 80);
        {
            // The canvas lives in its own block, so it is destroyed before InkBox reads the
            // pixels.
            TPainterCanvas C(&I);
            C.SetFont(TGridFont());
            C.SetFontColor(clBlack);
            C.SetBrush(clWhite, false);
            QRect Calc = Measured;
            C.DrawText(QStringLiteral("Hg Wy\nXq"), Calc, Flags | 0x400);
            QRect Draw = Measured;
            C.DrawText(QStringLiteral("Hg Wy\nXq"), Draw, Flags);
            Measured = Calc;
        }
        const QRect Ink = InkBox(I);
        ASSERT_FALSE(Ink.isEmpty()) << Flags;
        // The measured box keeps the rectangle's left edge, as the platform's
        // does; only left-aligned text is drawn inside it.
        if (!(Flags & 0x3)) {
            EXPECT_TRUE(Measured.adjusted(-1, -1, 1, 1).contains(Ink)) << Flags;
        }
        // For every flag set, the ink may be at most one pixel taller or wider than the measured
        // box.
        EXPECT_LE(Ink.height(), Measured.height() + 1) << Flags;
        EXPECT_LE(Ink.width(), Measured.width() + 1) << Flags;
    }
}

TEST(PainterCanvas, PenModesClippingAndCopies)
{
    TestApplication();
    QImage I(40, 40, QImage::Format_RGB32);
    I.fill(QColor(0x10, 0x20, 0x30));
    {
        TPainterCanvas C(&I);
        // Worked numbers: red xor over 0x10 gives 0xFF ^ 0x10 = 0xEF, and the other channels xor
        // with 0 and stay. Not-xor with black gives the complement of each channel: 0x10→0xEF,
        // 0x20→0xDF, 0x30→0xCF.
        C.SetPen(RGBColor(0xFF, 0, 0), psSolid, 1, pmXor);
        C.MoveTo(0, 5);
        C.LineTo(10, 5);
        C.SetPen(clBlack, psSolid, 1, pmNotXor);
        C.MoveTo(0, 6);
        C.LineTo(10, 6);
        // The clip is changed only between SaveState and RestoreState; after restoring, ClipBox
        // must be the whole image again.
        C.SaveState();
        C.IntersectClip(QRect(20, 20, 10, 10));
        // Intersecting with 20..30 and then excluding 20..25 leaves an L-shaped area where the
        // white fill lands. So (27,27) turns white while (22,22) and (15,15) keep the background.
        C.ExcludeClip(QRect(20, 20, 5, 5));
        EXPECT_FALSE(C.RectVisible(QRect(0, 0, 5, 5)));
        EXPECT_TRUE(C.RectVisible(QRect(26, 26, 2, 2)));
        C.SetBrush(clWhite, true);
        C.FillRect(I.rect());
        C.RestoreState();
        EXPECT_EQ(C.ClipBox(), I.rect());
    }
    EXPECT_EQ(I.pixelColor(3, 5), QColor(0xEF, 0x20, 0x30)) << "xor";
    EXPECT_EQ(I.pixelColor(3, 6), QColor(0xEF, 0xDF, 0xCF)) << "not-xor with black inverts";
    EXPECT_EQ(I.pixelColor(10, 5), QColor(0x10, 0x20, 0x30)) << "the end point is left out";
    EXPECT_EQ(I.pixelColor(27, 27), QColor(Qt::white));
    EXPECT_EQ(I.pixelColor(22, 22), QColor(0x10, 0x20, 0x30)) << "excluded";
    EXPECT_EQ(I.pixelColor(15, 15), QColor(0x10, 0x20, 0x30)) << "outside the clip";

    QImage Copy(40, 40, QImage::Format_RGB32);
    Copy.fill(Qt::black);
    {
        TPainterCanvas Source(&I);
        TPainterCanvas Target(&Copy);
        // Source area 25..35 maps onto 0..10 of the copy, so copy pixel (2,2) comes from (27,27),
        // which the clipped fill made white.
        EXPECT_TRUE(Target.CopyRect(QRect(0, 0, 10, 10), Source, QRect(25, 25, 10, 10)));
    }
    EXPECT_EQ(Copy.pixelColor(2, 2), QColor(Qt::white));
}

TEST(PainterCanvas, TextWithALoneSurrogateIsMeasuredAndShownAllTheSame)
{
    TestApplication();
    std::vector<QString> Traced;
    // Every trace message is collected. The sink is cleared again before the end, so no later call
    // reaches the lambda holding this vector.
    SetGridTraceSink([&Traced](const QString& Text, int) { Traced.push_back(Text); });
    QImage I(200, 40, QImage::Format_RGB32);
    I.fill(Qt::white);
    // A high surrogate with no low surrogate after it makes the string invalid UTF-16.
    const QString Broken = QStringLiteral("Итог") + QChar(0xD800);
    QSize Size;
    {
        TPainterCanvas C(&I);
        C.SetFont(TGridFont());
        Size = C.TextExtent(TGridFont(), Broken, TextFlags::tfSingleLine);
        QRect R(20, 10, 150, 20);
        C.DrawText(Broken, R, TextFlags::tfSingleLine | TextFlags::tfRight);
    }
    SetGridTraceSink(nullptr);
    EXPECT_GT(Size.width(), 0);
    EXPECT_GT(Size.height(), 0);
    ASSERT_EQ(Traced.size(), 1u);
    // Exactly one message, carrying EILSEQ, is traced, even though the text was both measured and
    // drawn.
    EXPECT_EQ(Traced[0], QStringLiteral("Text extent calculation fails: GLE=%1").arg(EILSEQ));
    // Drawn from the rectangle's top left, not aligned right.
    const QRect Ink = InkBox(I);
    ASSERT_FALSE(Ink.isEmpty());
    EXPECT_LT(Ink.left(), 20 + 10);
}
