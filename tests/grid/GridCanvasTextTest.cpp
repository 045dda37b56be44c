/*
 * Checks how the grid canvas copes when the platform can neither measure nor draw text.
 * TRefusingCanvas fails every platform text call and records what the fallback paths receive, so a
 * test can see whether text went to the narrow drawing or to plain output. TTraceCapture collects
 * trace lines for the life of one test. The cases cover the canvas measuring by itself, the choice
 * of fallback by kind of text, and a whole grid draw that must still place a cell's text.
 */
#include "TestGridWindow.h"
#include "grid/GridCanvas.h"
#include "grid/GridObject.h"
#include "grid/model/GridTrace.h"
#include "grid/model/TextFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// A canvas whose platform refuses every text; it records what the fallbacks
// were asked to draw.
class TRefusingCanvas : public IGridCanvas {
public:
    // Byte strings handed to the narrow fallback, one per call, in call order.
    std::vector<QByteArray> Narrow;
    // Top-left position and text of each plain output call.
    std::vector<std::pair<QPoint, QString>> Plain;

protected:
    bool PlatformTextExtent(const TGridFont&, const QString&, quint32, QSize&, int& Error) override
    {
        // The error code that TextExtent must copy into its trace line, checked below as GLE=87.
        Error = 87;
        return false;
    }
    bool WideDrawText(const QString&, QRect&, quint32, int&) override { return false; }
    int NarrowDrawText(const QByteArray& Text, QRect& R, quint32) override
    {
        Narrow.push_back(Text);
        return R.height();
    }
    void TextOut(const QPoint& Pos, const QString& Text) override
    {
        Plain.push_back({ Pos, Text });
    }
};

struct TTraceCapture {
    std::vector<std::pair<QString, int>> Lines;
    TTraceCapture()
    {
        // The lambda holds this, so the destructor must clear the sink before the capture dies;
        // otherwise a later trace would write into a vector that no longer exists.
        SetGridTraceSink([this](const QString& Text, int Level) {
            Lines.push_back({ Text, Level });
        });
    }
    ~TTraceCapture() { SetGridTraceSink(nullptr); }
};

} // namespace

TEST(GridCanvasText, AFailedMeasurementIsTracedAndTheCanvasMeasuresItself)
{
    TTraceCapture Trace;
    TRefusingCanvas C;
    TGridFont Font;
    Font.SetHeight(-12);
    const int W = C.AverageCharWidth();
    const struct {
        const char* Name;
        QString Text;
        quint32 Flags;
        QSize Expected;
    } Cases[] = {
        { "one line", QStringLiteral("abc"), 0, QSize(3 * W, 12) },
        { "the widest of two lines", QStringLiteral("ab\nabcd"), 0, QSize(4 * W, 24) },
        { "a tab to the next stop", QStringLiteral("a\tb"), CanvasText::tfExpandTabs,
            QSize(9 * W, 12) },
        { "a character beyond the basic plane counts once", QString::fromUtf16(u"x\U0001F600"), 0,
            QSize(2 * W, 12) },
        { "lone surrogates", QString(QChar(0xDC00)) + QChar(0xD800), 0, QSize(2 * W, 12) },
        { "nothing", QString(), 0, QSize(0, 12) },
    };
    // Each measurement falls back to counting characters times W. For "a\tb" the tab moves to the
    // stop at 8 widths and b adds one, giving 9 * W. A surrogate pair counts as one character, and
    // each lone surrogate counts as one.
    for (const auto& Case : Cases)
        EXPECT_EQ(C.TextExtent(Font, Case.Text, Case.Flags), Case.Expected) << Case.Name;
    // Every failed measurement traces once, so there is one line per case; the first carries the
    // platform's error code at level -1.
    ASSERT_EQ(Trace.Lines.size(), std::size(Cases));
    EXPECT_EQ(Trace.Lines[0].first, QStringLiteral("Text extent calculation fails: GLE=87"));
    EXPECT_EQ(Trace.Lines[0].second, -1);

    // A platform that measures is not second-guessed and reports nothing.
    TTestCanvas Measuring;
    EXPECT_EQ(Measuring.TextExtent(Font, QStringLiteral("abc"), 0), QSize(21, 13));
    // The line count is unchanged, so the measuring platform added no trace.
    EXPECT_EQ(Trace.Lines.size(), std::size(Cases));
}

TEST(GridCanvasText, AFailedDrawingFallsBackByTheKindOfText)
{
    TRefusingCanvas C;
    QRect R(10, 20, 100, 15);
    // After the wide drawing fails, pure ASCII text is passed as bytes to the narrow drawing and
    // not to plain output.
    C.DrawText(QStringLiteral("Total 42"), R, TextFlags::tfRight | TextFlags::tfVCenter);
    ASSERT_EQ(C.Narrow.size(), 1u);
    EXPECT_EQ(C.Narrow[0], QByteArray("Total 42")) << "ASCII goes to the narrow drawing";
    EXPECT_TRUE(C.Plain.empty());

    // Text outside ASCII cannot take the narrow path, so it goes to plain output, which ignores
    // the right and centre flags and writes at R's top-left.
    C.DrawText(QStringLiteral("Итого"), R, TextFlags::tfRight | TextFlags::tfVCenter);
    ASSERT_EQ(C.Plain.size(), 1u);
    EXPECT_EQ(C.Plain[0].first, QPoint(10, 20)) << "unformatted at the top left";
    EXPECT_EQ(C.Plain[0].second, QStringLiteral("Итого"));
    EXPECT_EQ(C.Narrow.size(), 1u);

    // Measuring by drawing draws nothing, even when it falls back.
    QRect Calc(10, 20, 100, 15);
    // With only tfCalcRect the fallback sizes the rectangle and outputs nothing: five characters
    // give five average widths, and the top-left stays where it was.
    C.DrawText(QStringLiteral("Итого"), Calc, CanvasText::tfCalcRect);
    EXPECT_EQ(C.Plain.size(), 1u);
    EXPECT_EQ(Calc.topLeft(), QPoint(10, 20));
    EXPECT_EQ(Calc.width(), 5 * C.AverageCharWidth());
}

TEST(GridCanvasText, CellsKeepTheirTextOnACanvasThatCannotDrawIt)
{
    TTestGridWindow W(QRect(0, 0, 400, 200));
    TGridObject G(&W);
    W.EditText = [](qint32 ACol, qint32 ARow, QString& Text) {
        if (ACol != 2 || ARow != 2)
            return false;
        Text = QStringLiteral("Итого");
        return true;
    };
    TRefusingCanvas C;
    TGridCell Last;
    // Draws the whole grid on the refusing canvas; the text EditText supplies for cell (2, 2) must
    // reach plain output at that cell's text rectangle.
    G.Draw(C, QRect(0, 0, 400, 200), { 1, 1 }, Last);
    const std::pair<QPoint, QString> Expected { G.GetTextRect(2, 2).topLeft(),
        QStringLiteral("Итого") };
    EXPECT_NE(std::find(C.Plain.begin(), C.Plain.end(), Expected), C.Plain.end());
}
