/*
 * Tests the report printer: unit conversions, default page geometry, recording pages until
 * DonePrinting, on-screen display with four pages to a sheet, printing page ranges to a PDF
 * printer, and saving pages as EMF files or the whole document as a PDF. Record fills a printer
 * with pages that each carry a bar in their own colour, so a rendered pixel shows which page
 * landed where. Printing into a file follows the same rules as saving: no socket is replaced, and
 * the file gets mode 0600.
 */
#include "report/ReportPrinter.h"
#include "EmfReader.h"
#include "NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns -1 when the file cannot be opened; otherwise it counts page objects, leaving out the
// "/Pages" tree.
int PdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll())
                   .count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

// A document of n pages; page k carries a wide bar in its own colour across its middle.
void Record(TReportPrinter& prn, int n)
{
    prn.NewJob("Журнал анализов");
    for (int k = 1; k <= n; ++k) {
        if (k > 1)
            prn.NewPage();
        TPageCanvas& c = *prn.CurrCanvas();
        const QSize s = c.PageSize();
        // A pen a quarter of the page wide gives a bar thick enough to cover the sampled pixels
        // even after a page is scaled into a quarter of the sheet; the green part falls as k
        // rises, so each page's colour differs.
        c.SetPen({ s.width() / 4, qRgb(10 * k, 255 - 10 * k, 100) });
        c.Line(s.width() / 4, s.height() / 2, 3 * s.width() / 4, s.height() / 2);
        c.TextOut(100, 100, QString("Страница %1").arg(k));
    }
}

TEST(ReportPrinterTest, ConversionsTruncate)
{
    TReportPrinter prn;
    // Values are cut, not rounded: at 1200 dpi one millimetre is 47.24 units, so 1 mm gives 47 and
    // 10 mm gives 472.
    EXPECT_EQ(prn.Xmm(1), 47);
    EXPECT_EQ(prn.Xmm(5), 236);
    EXPECT_EQ(prn.Xmm(10), 472);
    EXPECT_EQ(prn.Ymm(20), 944);
    EXPECT_EQ(prn.XInch(float(100) / float(96)), 1249);
    EXPECT_EQ(prn.XInch(float(64) / float(96)), 800);
    // A4 with a printable width of 200 mm.
    EXPECT_EQ(prn.PageSize().x(), 9448);
    EXPECT_EQ(prn.PageSize().y(), prn.Ymm(287));
    prn.SetOrientation(poLandscape);
    EXPECT_EQ(prn.PageSize().y(), 9448);
}

TEST(ReportPrinterTest, PrinterWithoutASystemPrinterIsA4)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    QPrinter printer(QPrinter::HighResolution);
    TPrinterGeometry::SetUpPrinter(printer);
    const TPrinterGeometry g = TPrinterGeometry::Of(printer);
    EXPECT_NEAR(g.PaperMM.width(), 210, 0.5);
    EXPECT_NEAR(g.PaperMM.height(), 297, 0.5);
    EXPECT_EQ(g.DpiX, 1200);
    EXPECT_GT(g.PrintableWidth, 8000);
}

TEST(ReportPrinterTest, RecordsPagesUntilDone)
{
    TReportPrinter prn;
    EXPECT_EQ(prn.PageCount(), 0);
    EXPECT_EQ(prn.CurrentPage(), 0);
    prn.NewJob("t");
    ASSERT_NE(prn.CurrCanvas(), nullptr);
    EXPECT_EQ(prn.CurrCanvas()->Font().Family, "DejaVu Sans");
    EXPECT_EQ(prn.CurrCanvas()->Font().Height, 200);
    // NewPage returns the new page's number; canvas numbers start at 1, so 0 and any number past
    // the last page give null.
    EXPECT_EQ(prn.NewPage(), 2);
    EXPECT_EQ(prn.CurrentPage(), 2);
    EXPECT_EQ(prn.GetCanvas(0), nullptr);
    EXPECT_EQ(prn.GetCanvas(3), nullptr);
    EXPECT_EQ(prn.GetMetafile(1), nullptr) << "no page is handed out while recording";
    // A page number of 0 is ignored and the current page stays 2.
    prn.SetCurrentPage(0);
    EXPECT_EQ(prn.CurrentPage(), 2);
    prn.SetCurrentPage(1);
    EXPECT_EQ(prn.CurrentPage(), 1);

    // After DonePrinting no page can be added (NewPage returns -1) and canvases are gone, but each
    // page can be read back as a metafile of the page size.
    prn.DonePrinting();
    EXPECT_EQ(prn.NewPage(), -1);
    EXPECT_EQ(prn.PageCount(), 2);
    EXPECT_EQ(prn.GetCanvas(1), nullptr);
    ASSERT_NE(prn.GetMetafile(2), nullptr);
    EXPECT_EQ(prn.GetMetafile(2)->Size, QSize(9448, prn.Ymm(287)));

    // A new job starts again with one page and drops the earlier job's metafiles.
    prn.NewJob("again");
    EXPECT_EQ(prn.PageCount(), 1);
    EXPECT_EQ(prn.GetMetafile(1), nullptr);
}

TEST(ReportPrinterTest, DisplaysFourPagesPerSheetDownTheColumnsFirst)
{
    TReportPrinter prn;
    Record(prn, 5);
    prn.DonePrinting();
    const QSize size(400, 560);
    auto render = [&](int sheet) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setBrush(Qt::white);
        prn.DisplayPage(p, size, sheet);
        return img;
    };
    auto colourOf = [](int k) { return qRgb(10 * k, 255 - 10 * k, 100); };
    // The centres of the four quarters of a 400 by 560 sheet.
    const QPoint tl(100, 140), bl(100, 420), tr(300, 140), br(300, 420);

    QImage one = render(1);
    EXPECT_EQ(one.pixel(200, 280), colourOf(1)) << "normal mode: the whole rectangle";

    // In special mode the pages go down the first column and then the second: 1 top left, 2 bottom
    // left, 3 top right, 4 bottom right; page 5 alone fills sheet 2, and sheet 3 is blank.
    prn.SetSpecialMode(true);
    QImage first = render(1);
    EXPECT_EQ(first.pixel(tl), colourOf(1));
    EXPECT_EQ(first.pixel(bl), colourOf(2));
    EXPECT_EQ(first.pixel(tr), colourOf(3));
    EXPECT_EQ(first.pixel(br), colourOf(4));
    QImage second = render(2);
    EXPECT_EQ(second.pixel(tl), colourOf(5));
    EXPECT_EQ(second.pixel(bl), qRgb(255, 255, 255));
    EXPECT_EQ(second.pixel(tr), qRgb(255, 255, 255));
    EXPECT_EQ(second.pixel(br), qRgb(255, 255, 255));
    QImage none = render(3);
    EXPECT_EQ(none.pixel(tl), qRgb(255, 255, 255));
}

TEST(ReportPrinterTest, PrintsRangesOnAPdfPrinter)
{
    struct Case {
        const char* name;
        bool twoByTwo;
        int from;
        int to;
        int sheets; // -1: no job at all
    };
    // Five pages four to a sheet need 2 sheets, and pages 2 to 2 need one. A range starting at 0
    // or ending past page 5 still makes PrintRange return true, but no file is written.
    const Case cases[] = {
        { "all", false, 1, 5, 5 },
        { "range", false, 2, 3, 2 },
        { "2 x 2 all", true, 1, 5, 2 },
        { "2 x 2 one sheet from page 2", true, 2, 2, 1 },
        { "from 0", false, 0, 3, -1 },
        { "to past the end", false, 3, 9, -1 },
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        TReportPrinter prn;
        Record(prn, 5);
        prn.SetSpecialMode(c.twoByTwo);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QString("p%1.pdf").arg(++n));
        printer.setOutputFileName(path);
        EXPECT_TRUE(prn.PrintRange(printer, c.from, c.to)) << c.name;
        EXPECT_TRUE(prn.Done()) << c.name;
        if (c.sheets < 0)
            EXPECT_FALSE(QFile::exists(path)) << c.name;
        else
            EXPECT_EQ(PdfPageCount(path), c.sheets) << c.name;
    }
}

// A PDF the print dialog sends into a file is a report like a saved one.
TEST(ReportPrinterTest, PrintingIntoAFileRefusesAndKeepsPrivateAsASave)
{
    // umask 022 ensures the 0600 checked below comes from the printer, not from the mask.
    const mode_t saved = ::umask(022);
    QTemporaryDir dir;
    ASSERT_TRUE(MakeSocket(dir.filePath("socket.pdf")));
    TReportPrinter prn;
    Record(prn, 2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("socket.pdf"));
    QString error;
    // Printing onto a socket must fail with the refusal text naming a socket, and the socket must
    // stay a socket.
    EXPECT_FALSE(prn.PrintRange(printer, 1, 2, &error));
    EXPECT_TRUE(error.startsWith("Отчёт не записан") && error.contains("сокет"))
        << error.toStdString();
    EXPECT_EQ(TypeOf(dir.filePath("socket.pdf")), mode_t(S_IFSOCK));

    printer.setOutputFileName(dir.filePath("out.pdf"));
    EXPECT_TRUE(prn.PrintRange(printer, 1, 2, &error)) << error.toStdString();
    EXPECT_EQ(PdfPageCount(dir.filePath("out.pdf")), 2);
    EXPECT_EQ(ModeOf(dir.filePath("out.pdf")), 0600u);
    ::umask(saved);
}

TEST(ReportPrinterTest, SavesRealEmfFilesNamedWithoutBlanks)
{
    QTemporaryDir dir;
    TReportPrinter prn;
    Record(prn, 3);
    QString error;
    // Saving is refused while pages are still being recorded, and an error text is given.
    EXPECT_FALSE(prn.SaveToFile(dir.filePath("a"), &error)) << "not while recording";
    EXPECT_FALSE(error.isEmpty());
    prn.DonePrinting();
    ASSERT_TRUE(prn.SaveToFile(dir.filePath("a"), &error)) << error.toStdString();
    // Each page is saved as the prefix, a two-digit page number and ".emf", with no blank between.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({ "a01.emf", "a02.emf", "a03.emf" }));
    QFile f(dir.filePath("a02.emf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TEmfFile emf = ReadEmf(f.readAll());
    ASSERT_TRUE(emf.Error.isEmpty()) << emf.Error.toStdString();
    EXPECT_EQ(emf.Texts, QStringList({ "Страница 2" }));
    EXPECT_EQ(emf.Device, QSize(9448, prn.Ymm(287)));
    // The frame is in hundredths of a millimetre and includes its right edge: 9448 units at 1200
    // dpi make 9448 × 2540 / 1200 ≈ 19997.9, rounded to 19998.
    EXPECT_EQ(emf.Frame.right() + 1, qRound(9448 * 2540 / 1200.0)); // hundredths of a mm
    EXPECT_EQ(emf.Millimeters, QSize(200, 287));

    EXPECT_FALSE(prn.SavePageToFile(1, dir.filePath("no/such/folder/x.emf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportPrinterTest, SavesTheWholeDocumentAsPdf)
{
    QTemporaryDir dir;
    TReportPrinter prn;
    Record(prn, 5);
    QString error;
    // SaveToPdf is called here with no DonePrinting call before it; in special mode the five pages
    // fit on 2 sheets.
    ASSERT_TRUE(prn.SaveToPdf(dir.filePath("r.pdf"), &error)) << error.toStdString();
    EXPECT_EQ(PdfPageCount(dir.filePath("r.pdf")), 5);
    prn.SetSpecialMode(true);
    ASSERT_TRUE(prn.SaveToPdf(dir.filePath("s.pdf"), &error));
    EXPECT_EQ(PdfPageCount(dir.filePath("s.pdf")), 2);
    EXPECT_FALSE(prn.SaveToPdf(dir.filePath("no/such/folder/r.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
