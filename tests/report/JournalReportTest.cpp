/*
 * Lays out journal reports with TJournalReport on a TReportPrinter and inspects the recorded
 * pages. Layout builds a report for a source with the year fixed at 2026, runs DoReport and
 * collects the pages by their numbers from 1. Tests then read each page's texts through PageTexts,
 * or look at the kinds and coordinates of the drawn items. They cover title, head and foot, the
 * choice of printed columns and orientation, page breaks and numbering, rows taller than a page,
 * progress and cancelling, and clipping of cell text. A full demo journal is also printed on A4
 * and saved as PDF. Coordinates are in printer units, with the first column starting at kLeft.
 */
#include "report/JournalReport.h"
#include "ReportTestUtil.h"
#include "journal/DemoJournal.h"
#include "journal/Journal.h"
#include "report/QuerySnapshot.h"
#include "report/ReportPrinter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Left edge of the first column in printer units; a cell's text starts 47 units right of its
// column's edge.
const int kLeft = 944; // Xmm(20)

// When complete is given, it receives DoReport's result, which is false for a cancelled report;
// the pages laid out before the cancel are still returned.
std::vector<std::shared_ptr<const TRecordedPage>> Layout(std::shared_ptr<TReportSource> src,
                                                         TReportCallbacks callbacks = {},
                                                         bool* complete = nullptr)
{
    TReportPrinter prn;
    TJournalReport report(std::move(src));
    report.SetYear(2026);
    report.SetCallbacks(std::move(callbacks));
    const bool done = report.DoReport(prn);
    if (complete)
        *complete = done;
    std::vector<std::shared_ptr<const TRecordedPage>> pages;
    for (int i = 1; i <= prn.PageCount(); ++i)
        pages.push_back(prn.GetMetafile(i));
    return pages;
}

TEST(JournalReportTest, EmptyJournalGivesOnePageWithTitleHeadAndFoot)
{
    // A journal with no rows still gets one page carrying the title, the column head, the foot and
    // "page 1 of 1".
    const auto pages = Layout(MakeSource({ "№ истории болезни", "Ф.И.О." }, {}));
    ASSERT_EQ(pages.size(), 1u);
    const QStringList texts = PageTexts(*pages[0]);
    EXPECT_TRUE(texts.contains("Журнал анализов"));
    EXPECT_TRUE(texts.contains("Ф.И.О."));
    EXPECT_TRUE(texts.contains("Страница 1 из 1"));
    EXPECT_TRUE(texts.contains(
        "Журнал регистрации результатов токсикологической лаборатории, 2026 г."));
}

TEST(JournalReportTest, PrintsEveryShownColumnNarrowedOrTurnedWhenNeeded)
{
    // Columns 1, 4 and 6 are hidden and column 2 has zero width, so only 0, 3 and 5 can print.
    auto src = MakeSource({ "a", "hidden", "zero", "b", "wide", "narrow", "hidden too" }, {});
    src->Columns[1].Visible = false;
    src->Columns[2].ScreenWidth = 0;
    src->Columns[3].ScreenWidth = 100;
    src->Columns[4].Visible = false;
    src->Columns[5].ScreenWidth = 10;
    src->Columns[6].Visible = false;
    auto sources = [](const TJournalReport& r) {
        std::vector<int> out;
        for (const TReportLayoutColumn& c : r.Columns())
            out.push_back(c.Source);
        return out;
    };
    // The width the printed columns must fit: the page width less the left margin and 236 units on
    // the right.
    const int room = TReportPrinter().PageSize().x() - 236 - kLeft;
    {
        // Room for all at their screen widths: they keep them.
        TReportPrinter prn;
        TJournalReport report(src);
        report.PrintReport(prn);
        EXPECT_EQ(sources(report), (std::vector<int> { 0, 3, 5 }));
        ASSERT_EQ(report.Columns().size(), 3u);
        // There is room for every column, so none is narrowed and each prints at a fixed page
        // width.
        EXPECT_EQ(report.Columns()[0].Width, 800 + 94);
        EXPECT_EQ(report.Columns()[1].Width, 1249 + 94);
        EXPECT_EQ(prn.Orientation(), poPortrait);
        EXPECT_TRUE(report.LeftOutColumns().isEmpty());
    }
    {
        // A column wider than the page no longer pushes the later ones off it.
        src->Columns[4].Visible = true;
        src->Columns[4].ScreenWidth = 2000;
        TReportPrinter prn;
        TJournalReport report(src);
        report.PrintReport(prn);
        EXPECT_EQ(sources(report), (std::vector<int> { 0, 3, 4, 5 }));
        EXPECT_EQ(prn.Orientation(), poPortrait);
        EXPECT_TRUE(report.LeftOutColumns().isEmpty());
        int sum = 0;
        for (const TReportLayoutColumn& c : report.Columns())
            sum += c.Width;
        EXPECT_LE(sum, room);
        EXPECT_GT(report.Columns()[2].Width, report.Columns()[1].Width);
    }
    // LeftOutText joins the left-out titles after a fixed Russian prefix and gives an empty text
    // when there are none.
    EXPECT_EQ(
        TJournalReport::LeftOutText({ "wide", "narrow" }), "Не поместились столбцы: wide, narrow");
    EXPECT_EQ(TJournalReport::LeftOutText({}), "");
}

TEST(JournalReportTest, TurnsThePageWhenPortraitCannotHoldTheColumns)
{
    // Eight columns fit a portrait page once narrowed, sixteen need landscape, and forty overflow
    // even landscape; a LeftOut of -1 only marks that some columns must be left out.
    struct {
        const char* Name;
        int Columns;
        TPageOrientation Orientation;
        int LeftOut;
    } Cases[] = {
        { "portrait holds them narrowed", 8, poPortrait, 0 },
        { "landscape needed", 16, poLandscape, 0 },
        { "too many even for landscape", 40, poLandscape, -1 },
    };
    for (const auto& C : Cases) {
        QStringList titles;
        QStringList values;
        for (int i = 1; i <= C.Columns; ++i) {
            titles << QString("Концентрация вещества %1, мг/л").arg(i);
            values << QString::number(1000 + i);
        }
        auto src = MakeSource(titles, { values });
        // Every column gets the same screen width, so only their number decides the fit.
        for (TReportColumn& c : src->Columns)
            c.ScreenWidth = 100;
        TReportPrinter prn;
        TJournalReport report(src);
        report.DoReport(prn);
        EXPECT_EQ(prn.Orientation(), C.Orientation) << C.Name;
        // The orientation shows in the first page's recorded size as well: a landscape page is
        // wider than it is tall.
        const QSize size = prn.GetMetafile(1)->Size;
        EXPECT_EQ(size.width() > size.height(), C.Orientation == poLandscape) << C.Name;
        const int printed = int(report.Columns().size());
        // Each column is either printed or left out, never both or neither.
        EXPECT_EQ(printed + report.LeftOutColumns().size(), C.Columns) << C.Name;
        if (C.LeftOut == 0) {
            EXPECT_EQ(printed, C.Columns) << C.Name;
        } else {
            // Columns are dropped from the end, so more than sixteen still print and the last
            // title is among those left out.
            EXPECT_GT(printed, 16) << C.Name;
            EXPECT_EQ(report.LeftOutColumns().last(), titles.last()) << C.Name;
        }
        // Every printed cell is there, and the head grows to hold the titles whole.
        const QStringList texts = PageTexts(*prn.GetMetafile(1));
        // A value is on the page only when its column printed; the printed columns are the first
        // ones, so that is i < printed.
        for (int i = 0; i < C.Columns; ++i)
            EXPECT_EQ(texts.contains(values[i]), i < printed) << C.Name << " " << i;
        // No text is shortened with "..."; the head grows taller instead.
        for (const QString& t : texts)
            EXPECT_FALSE(t.endsWith("...")) << C.Name << " " << t.toStdString();
    }
}

TEST(JournalReportTest, BreaksPagesAndNumbersEveryPageWithTheFinalCount)
{
    // Three hundred rows are enough to fill more than two pages.
    std::vector<QStringList> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({ QString::number(i), "Иванов Иван Иванович", "моча" });
    std::vector<int> laidOut;
    TReportCallbacks cb;
    // PageLaidOut receives each page's draft as it is finished; the expected list 1..n-1 shows
    // that the last page is not reported through it.
    cb.PageLaidOut = [&](int page, std::shared_ptr<const TRecordedPage> draft) {
        laidOut.push_back(page);
        EXPECT_FALSE(PageTexts(*draft).isEmpty());
    };
    const auto pages = Layout(MakeSource({ "№", "Ф.И.О.", "Объект" }, rows), cb);
    const int n = int(pages.size());
    ASSERT_GT(n, 2);
    QStringList numbers;
    int bottom = 0;
    for (int k = 1; k <= n; ++k) {
        const QStringList texts = PageTexts(*pages[size_t(k - 1)]);
        EXPECT_TRUE(texts.contains(QString("Страница %1 из %2").arg(k).arg(n))) << k;
        EXPECT_TRUE(texts.contains("Журнал анализов")) << "head on page " << k;
        for (const QString& t : texts)
            if (t.toInt() > 0 || t == "0")
                numbers << t;
        // Row texts must start above a limit 472 units over the page's lower edge; texts under
        // five characters here are the row numbers.
        bottom = pages[0]->Size.height() - 472;
        for (const TPageItem& item : pages[size_t(k - 1)]->Items) {
            if (item.Kind == pikText && item.Text.size() < 5) {
                EXPECT_LT(item.A.y(), bottom) << "row text past the bottom limit on page " << k;
            }
        }
    }
    EXPECT_EQ(numbers.size(), 300) << "every record exactly once";
    std::vector<int> expected;
    for (int k = 1; k < n; ++k)
        expected.push_back(k);
    EXPECT_EQ(laidOut, expected);
}

TEST(JournalReportTest, MeasuredLinesAreAllDrawn)
{
    // Line breaks and a word wider than the cell: the measure must leave room for all.
    const QString memo = "первая строка\nвторая строка\nтретья";
    const QString longWord = "Бензилпиперазинбутирофенонметилендиоксиамфетамин";
    const auto pages = Layout(MakeSource({ "Примечание", "Обнаружено" }, { { memo, longWord } }));
    ASSERT_EQ(pages.size(), 1u);
    const QStringList texts = PageTexts(*pages[0]);
    for (const QString& line : memo.split('\n'))
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    QString joined;
    // The long word is cut into pieces across lines; joining the pieces longer than two characters
    // in drawing order must give it back whole.
    for (const QString& t : texts)
        if (longWord.contains(t) && t.size() > 2)
            joined += t;
    EXPECT_EQ(joined, longWord);
}

TEST(JournalReportTest, EmptyRecordCollapsesToOneLine)
{
    const auto pages = Layout(MakeSource({ "a", "b" }, { { "", "" } }));
    // The cell lines of an empty record all lie on the head's bottom edge.
    int vertical = 0;
    for (const TPageItem& item : pages[0]->Items)
        if (item.Kind == pikLine && item.A.x() == item.B.x() && item.A.y() != item.B.y())
            ++vertical;
    // Two columns give three edges. Vertical lines with height come only from the head, since the
    // empty row's lines have none.
    EXPECT_EQ(vertical, 3) << "only the head's column edges have height";
}

TEST(JournalReportTest, RowTallerThanAPageGoesOnOverPages)
{
    QString huge;
    // Four hundred lines, more than one page holds.
    for (int i = 0; i < 400; ++i)
        huge += QString("строка %1\n").arg(i);
    const auto pages = Layout(MakeSource({ "Примечание" }, { { "до" }, { huge }, { "после" } }));
    ASSERT_GE(pages.size(), 3u);
    const int bottom = pages[0]->Size.height() - 472;
    QStringList all;
    for (const auto& p : pages) {
        for (const TPageItem& item : p->Items) {
            if (item.Kind == pikText && item.Text.startsWith("строка")) {
                EXPECT_LT(item.A.y(), bottom);
            }
        }
        all << PageTexts(*p);
    }
    for (int i = 0; i < 400; ++i)
        EXPECT_TRUE(all.contains(QString("строка %1").arg(i))) << i;
    EXPECT_TRUE(PageTexts(*pages[0]).contains("до"));
    EXPECT_TRUE(PageTexts(*pages.back()).contains("после"));
    // The tall row does not start under "до" on the first page; it opens a new page and goes on
    // over the following ones.
    EXPECT_FALSE(PageTexts(*pages[0]).contains("строка 0")) << "the tall row starts a page";
}

TEST(JournalReportTest, ReportsProgressAndStopsWhenCancelled)
{
    // 95 one-column rows. Progress reports stages against a total of 9, and setting the flag at
    // stage 5 stops the report after six calls.
    std::vector<QStringList> rows(95, QStringList({ "x" }));
    std::vector<std::pair<int, int>> progress;
    std::atomic<bool> cancel = false;
    TReportCallbacks cb;
    cb.Progress = [&](int stage, int total) {
        progress.emplace_back(stage, total);
        if (stage == 5)
            cancel = true;
    };
    // Cancel points to the atomic flag that the progress callback sets.
    cb.Cancel = &cancel;
    bool complete = true;
    const auto pages = Layout(MakeSource({ "c" }, rows), cb, &complete);
    EXPECT_FALSE(complete);
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 9));
    EXPECT_EQ(progress.back(), std::make_pair(5, 9));
    ASSERT_FALSE(pages.empty());
    // The first page is kept after the cancel and holds 50 rows.
    EXPECT_EQ(PageTexts(*pages[0]).count("x"), 50);

    progress.clear();
    cancel = false;
    cb.Progress = [&](int stage, int total) { progress.emplace_back(stage, total); };
    Layout(MakeSource({ "c" }, rows), cb, &complete);
    EXPECT_TRUE(complete);
    // Left uncancelled, progress runs through stages 0 to 9: ten calls.
    EXPECT_EQ(progress.size(), 10u);
}

TEST(JournalReportTest, TextsAreLaidInsideTheirCells)
{
    const auto pages = Layout(MakeSource({ "a" }, { { "текст" } }));
    int found = 0;
    for (const TPageItem& item : pages[0]->Items) {
        if (item.Kind == pikText && item.Text == "текст") {
            // The cell text starts at the column edge plus 47 units of padding.
            EXPECT_EQ(item.A.x(), kLeft + 47);
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}


TEST(JournalReportTest, CellTextNeverLeavesItsCell)
{
    // A tab has no tab stop to go to inside a cell, and a word wider than the cell is cut
    // inside: neither may put ink into the next column.
    const QString tabbed = "Строка1\tТАБ\tконец";
    const QString wide = "ШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШ";
    for (const QString& value : { tabbed, wide }) {
        auto src = MakeSource({ "Ф.И.О.", "Объект" }, { { value, "" } });
        src->Columns[0].ScreenWidth = 200;
        TReportPrinter prn;
        TJournalReport report(src);
        report.DoReport(prn);
        const auto page = prn.GetMetafile(1);
        // The right edge a text's clip may reach: the column's right edge less the same 47 units
        // of padding.
        const int cellRight = kLeft + report.Columns()[0].Width - 47;
        TRecordedPage texts = *page;
        auto blanks = [](QString t) { return t.replace('\t', ' '); };
        // Only text items that belong to the value are kept; tabs are turned into blanks on both
        // sides, since a tab is drawn as a blank.
        std::erase_if(texts.Items, [&](const TPageItem& item) {
            return item.Kind != pikText || !blanks(value).contains(blanks(item.Text));
        });
        ASSERT_FALSE(texts.Items.empty());
        for (const TPageItem& item : texts.Items) {
            EXPECT_FALSE(item.Text.contains('\t')) << "a tab is drawn as a blank";
            EXPECT_FALSE(item.Clip.isEmpty());
            EXPECT_LE(item.Clip.right(), cellRight);
        }
        // Replayed at a tenth of a unit per pixel, no pixel right of the cell is touched.
        const double scale = 0.1;
        // Replayed at 0.1 pixel per unit, the scan starts one pixel past the cell's right edge
        // rounded up, so a clip ending exactly at the edge counts as inside.
        QImage image(QSize(int(page->Size.width() * scale), int(page->Size.height() * scale)),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            texts.Replay(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        }
        int inkBeyond = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = int(std::ceil(cellRight * scale)) + 1; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ++inkBeyond;
        EXPECT_EQ(inkBeyond, 0) << value.toStdString();
    }
}

TEST(JournalReportTest, DemoJournalPrintsEveryColumnOfEveryRecordOnLandscapeA4)
{
    // The journal as the command line prints it: the table's default columns on A4.
    QTemporaryDir dir;
    // Thirty demo records are written into a temporary folder and read through the journal's
    // default view columns.
    DemoJournal::EnsureFiles(dir.path(), 30);
    TJournal journal(dir.path());
    journal.Start();
    const auto src = TakeReportSource(journal.Query(), DefaultViewColumns(journal.Query()));
    ASSERT_EQ(src->RowCount, 30);
    ASSERT_GE(src->Columns.size(), 16u);
    TReportPrinter prn(TPrinterGeometry::A4());
    TJournalReport report(src);
    report.DoReport(prn);
    EXPECT_TRUE(report.LeftOutColumns().isEmpty())
        << report.LeftOutColumns().join(", ").toStdString();
    ASSERT_EQ(report.Columns().size(), src->Columns.size());
    EXPECT_EQ(prn.Orientation(), poLandscape);

    // Each column's cell texts, read off the pages in the order they were drawn, put
    // together give every record's value in that column, whole and in record order.
    std::vector<int> edges { kLeft };
    for (const TReportLayoutColumn& c : report.Columns())
        edges.push_back(edges.back() + c.Width);
    std::vector<QString> printed(report.Columns().size());
    for (int k = 1; k <= prn.PageCount(); ++k) {
        const auto page = prn.GetMetafile(k);
        for (const TPageItem& item : page->Items) {
            // Bold texts are skipped; every other text must start inside some column's span.
            if (item.Kind != pikText || page->Fonts[size_t(item.Style)].Bold)
                continue;
            const auto at = std::upper_bound(edges.begin(), edges.end(), item.A.x());
            ASSERT_TRUE(at != edges.begin() && at != edges.end()) << item.Text.toStdString();
            printed[size_t(at - edges.begin() - 1)] += item.Text;
        }
    }
    // Blanks are removed on both sides, since wrapping splits values at blanks and line breaks.
    const QRegularExpression blanks("\\s");
    for (size_t i = 0; i < report.Columns().size(); ++i) {
        const int column = report.Columns()[i].Source;
        QString expected;
        for (int row = 0; row < src->RowCount; ++row)
            expected += src->Text(row, column);
        expected.remove(blanks);
        EXPECT_FALSE(expected.isEmpty()) << i;
        EXPECT_EQ(printed[i].remove(blanks), expected)
            << src->Columns[size_t(column)].Title.toStdString();
    }

    // The PDF's sheets are turned with the pages.
    const QString pdf = dir.filePath("all.pdf");
    ASSERT_TRUE(prn.SaveToPdf(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The PDF's MediaBox gives sheet width and height; a width greater than the height means the
    // sheets are turned.
    const auto box = QRegularExpression("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")
                         .match(QString::fromLatin1(f.readAll()));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
}

} // namespace
