/*
 * Records report pages onto TPageCanvas objects, turns them into shared TRecordedPage drawings
 * when the document is finished, and replays those for the screen, the printer and PDF. NewJob
 * resets the state and opens page 1, and NewPage appends canvases until DonePrinting calls Finish
 * on each and frees it. GetMetafile hands out pages only after that. DisplayPage, PrintRange and
 * WritePdf all draw through RenderSheets and DrawSheet, which put one page or, in special mode,
 * four pages on each sheet. Saves check every target name through ReportTargetRefusal before
 * writing, and the per-page EMF save goes through TPageFileSet.
 */
#include "report/ReportPrinter.h"

#include "report/EmfWriter.h"
#include "report/PageFileSet.h"
#include "report/ReportTarget.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

namespace {

// The platform's MulDiv: a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // A zero divisor gives -1.
    if (c == 0)
        return -1;
    // The product is formed in 64 bits so that a large a*b cannot overflow int; llround rounds
    // halves away from zero, so MulDiv(5, 1, 2) is 3 and MulDiv(-5, 1, 2) is -3.
    return int(std::llround(double(static_cast<long long>(a) * b) / c));
}

} // namespace

TReportPrinter::TReportPrinter(const TPrinterGeometry& geometry)
    : fGeometry(geometry)
{
}

TReportPrinter::~TReportPrinter()
{
    // Abort sets the flag RenderSheets checks before each sheet, and DonePrinting finishes any
    // page still being recorded.
    Abort();
    DonePrinting();
}

QPoint TReportPrinter::PageSize() const
{
    // Dots become whole millimetres, rounded: 4760 dots at 600 dpi gives 4760*254/6000 = 201.5, so
    // 202 mm, and then Xmm(202) at 1200 units per inch gives 9543 units.
    const int wmm = MulDiv(fGeometry.PrintableWidth, 254, fGeometry.DpiX * 10);
    const int hmm = MulDiv(fGeometry.PrintableHeight, 254, fGeometry.DpiY * 10);
    return QPoint(Xmm(float(wmm)), Ymm(float(hmm)));
}

void TReportPrinter::NewJob(const QString& title)
{
    fPages.clear();
    fCurrentPage = 0;
    fDonePrinting = false;
    XOff = fGeometry.OffsetX;
    YOff = fGeometry.OffsetY;
    fTitle = title;
    // Page units are fixed at 1200 per inch whatever the printer's resolution, and they are set
    // before NewPage because PageSize reads them.
    pXppi = pYppi = 1200;
    NewPage();
}

int TReportPrinter::NewPage()
{
    if (fDonePrinting)
        return -1;
    // The size comes from the geometry at each call, so a geometry changed during a job applies to
    // the pages opened after the change.
    const QPoint size = PageSize();
    TPageSlot slot;
    slot.Canvas = std::make_unique<TPageCanvas>(QSize(size.x(), size.y()), fMeasures);
    // Each page starts with a 12-point font, its height converted with the vertical units.
    TPageFont font;
    font.Family = QStringLiteral("DejaVu Sans");
    font.Height = TPageFont::HeightOfPoints(12, pYppi);
    slot.Canvas->SetFont(font);
    fPages.push_back(std::move(slot));
    fCurrentPage = int(fPages.size());
    return fCurrentPage;
}

TPageCanvas* TReportPrinter::GetCanvas(int index) const
{
    // Before NewJob fCurrentPage is 0, so CurrCanvas gives nullptr; once the document is finished
    // every canvas is freed, so it gives nullptr too.
    if (index < 1 || index > PageCount())
        return nullptr;
    return fPages[size_t(index - 1)].Canvas.get();
}

void TReportPrinter::DonePrinting()
{
    if (fDonePrinting)
        return;
    // After each canvas is finished and freed, NewPage refuses and GetCanvas finds no canvas.
    for (TPageSlot& slot : fPages) {
        if (slot.Canvas)
            slot.Page = slot.Canvas->Finish();
        slot.Canvas.reset();
    }
    fDonePrinting = true;
}

void TReportPrinter::SetCurrentPage(int value)
{
    if (value >= 1 && value <= PageCount())
        fCurrentPage = value;
}

std::shared_ptr<const TRecordedPage> TReportPrinter::GetMetafile(int index) const
{
    // Pages are available only after DonePrinting, so a preview during recording relies on the
    // drafts instead.
    if (!fDonePrinting || index < 1 || index > PageCount())
        return nullptr;
    return fPages[size_t(index - 1)].Page;
}

void TReportPrinter::DrawSheet(QPainter& painter, const QRectF& area, int firstPage) const
{
    // A page that is out of range or missing draws nothing, so the last sheet in special mode may
    // have blank quarters.
    auto draw = [&](int page, const QRectF& r) {
        if (const auto m = GetMetafile(page))
            m->Replay(painter, r);
    };
    if (!fSpecialMode) {
        draw(firstPage, area);
        return;
    }
    // Four pages run down the left half and then down the right half of the sheet.
    const qreal qw = std::floor(area.width() / 2);
    const qreal qh = std::floor(area.height() / 2);
    const QPointF o = area.topLeft();
    draw(firstPage, QRectF(o, QSizeF(qw, qh)));
    draw(firstPage + 1, QRectF(o + QPointF(0, qh), QSizeF(qw, qh)));
    draw(firstPage + 2, QRectF(o + QPointF(qw, 0), QSizeF(qw, qh)));
    draw(firstPage + 3, QRectF(o + QPointF(qw, qh), QSizeF(qw, qh)));
}

void TReportPrinter::DisplayPage(QPainter& painter, QSize size, int page) const
{
    // In special mode page counts sheets: 9 pages make (9+3)/4 = 3 sheets, and sheet 3 starts at
    // page 4*3-3 = 9.
    const int count = fSpecialMode ? (PageCount() + 3) / 4 : PageCount();
    if (page < 1 || page > count)
        return;
    const int w = size.width();
    const int h = size.height();
    // The frame's right and bottom edges lie inside the rectangle, as on the page panel.
    painter.drawRect(QRect(0, 0, w - 1, h - 1));
    // The inside of the frame is filled with whatever brush the caller set on the painter.
    painter.fillRect(QRect(1, 1, w - 2, h - 2), painter.brush());
    DrawSheet(painter, QRectF(0, 0, w, h), fSpecialMode ? 4 * page - 3 : page);
}

bool TReportPrinter::RenderSheets(QPainter& painter, const QRectF& area, int nFrom, int nTo,
                                  const std::function<bool()>& newSheet)
{
    const int step = fSpecialMode ? 4 : 1;
    // In special mode the loop steps by four, so sheets start at nFrom, nFrom+4 and so on.
    for (int i = nFrom; i <= nTo; i += step) {
        // The abort flag is checked only between sheets, so a sheet already being drawn is
        // finished.
        if (fAbort)
            return false;
        // A false from newSheet, meaning the device refused a new page, ends the run with false.
        if (i != nFrom && !newSheet())
            return false;
        DrawSheet(painter, area, i);
    }
    return true;
}

namespace {

QString PrintFailure(const QPrinter& printer)
{
    // The message depends on whether the output is a PDF file with or without a name, or a printer
    // with or without a name.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty())
            return QStringLiteral("Отчёт не напечатан: не выбран ни принтер, ни файл.");
        return QStringLiteral("Отчёт не напечатан: файл %1 не удалось записать.")
            .arg(printer.outputFileName());
    }
    if (printer.printerName().isEmpty())
        return QStringLiteral("Отчёт не напечатан: принтер не установлен.");
    return QStringLiteral("Отчёт не напечатан: принтер «%1» не принял задание.")
        .arg(printer.printerName());
}

} // namespace

bool TReportPrinter::PrintRange(QPrinter& printer, int nFrom, int nTo, QString* error)
{
    // The document is finished first so that GetMetafile returns pages; a page number out of range
    // returns true with nothing printed.
    DonePrinting();
    if (nFrom <= 0 || nFrom > PageCount() || nTo <= 0 || nTo > PageCount())
        return true;
    // A PDF printed into a file is a report like a saved one: the same refusal, and private.
    const bool toFile
        = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    if (toFile && !MayWrite(printer.outputFileName(), error))
        return false;
    if (toFile && MakeReportFilePrivate(printer.outputFileName()) != 0) {
        if (error)
            *error = PrintFailure(printer);
        return false;
    }
    // The flag is cleared so that an Abort left from an earlier job, or the one the destructor
    // sets, cannot stop this job.
    fAbort = false;
    printer.setDocName(fTitle);
    printer.setPageOrientation(fGeometry.Orientation == poLandscape ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    printer.setFullPage(false);
    fPrinting = true;
    QPainter painter;
    if (!painter.begin(&printer)) {
        fPrinting = false;
        if (error)
            *error = PrintFailure(printer);
        return false;
    }
    // With setFullPage(false) the painter's origin is the corner of the printable area, so only
    // the size of pageRect is used.
    const QRectF area(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    bool ok = true;
    // On an exception the painter is ended and the flag cleared before rethrowing, so that the
    // printer is not left with an active painter.
    try {
        ok = RenderSheets(painter, area, nFrom, nTo, [&] { return printer.newPage(); });
    } catch (...) {
        painter.end();
        fPrinting = false;
        throw;
    }
    // A stopped job is discarded at the printer instead of being ended normally.
    if (!ok)
        printer.abort();
    const bool ended = painter.end();
    fPrinting = false;
    // A job stopped on request is no failure; a sheet the printer refused is.
    if (!ok && fAbort)
        return false;
    // printerState also catches a failure that the printer reports only when the painter ends.
    if (!ok || !ended || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = PrintFailure(printer);
        return false;
    }
    return ok;
}

QString TReportPrinter::PageFileName(const QString& theFile, int page)
{
    return TPageFileSet::PageFileName(theFile, page);
}

bool TReportPrinter::MayWrite(const QString& fileName, QString* error) const
{
    const QString refusal = ReportTargetRefusal(fileName, fProtectedFiles);
    if (refusal.isEmpty())
        return true;
    if (error)
        *error = refusal;
    return false;
}

bool TReportPrinter::MayWritePages(const QString& theFile, QString* error) const
{
    // The new pages replace their names and the earlier run's other pages go, so every one
    // of those is checked; a FIFO among them would be replaced, not written into.
    QStringList names;
    // Both the names this save creates and every page already under the prefix are checked, since
    // the latter may be removed.
    for (int i = 1; i <= PageCount(); ++i)
        names << PageFileName(theFile, i);
    names << TPageFileSet(theFile).Existing();
    for (const QString& name : names) {
        const QString refusal = ReportTargetRefusal(name, fProtectedFiles, false);
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
    }
    return true;
}

bool TReportPrinter::SavePageToFile(int page, const QString& fileName, QString* error) const
{
    if (!MayWrite(fileName, error))
        return false;
    // A null page means the document is not finished or the page is out of range.
    const auto m = GetMetafile(page);
    if (!m) {
        if (error)
            *error = QStringLiteral("Страницы %1 нет в готовом отчёте.").arg(page);
        return false;
    }
    return TEmfWriter::Save(*m, fileName, fTitle, error);
}

bool TReportPrinter::SaveToFile(const QString& theFile, QString* error) const
{
    if (!fDonePrinting) {
        if (error)
            *error = QStringLiteral("Отчёт ещё не готов.");
        return false;
    }
    if (!MayWritePages(theFile, error))
        return false;
    // The callback runs only after the checks above, and each page's EMF bytes are built as that
    // page is written, so only one page's bytes exist at a time.
    return TPageFileSet(theFile).Replace(
        PageCount(), [this](int page) { return TEmfWriter::PageToEmf(*GetMetafile(page), fTitle); },
        error);
}

bool TReportPrinter::SaveToPdf(const QString& fileName, QString* error)
{
    if (!MayWrite(fileName, error))
        return false;
    return WriteReportFile(
        fileName, [this](QIODevice& device) { return WritePdf(device); }, error);
}

QString TReportPrinter::WritePdf(QIODevice& device)
{
    DonePrinting();
    QPdfWriter writer(&device);
    // A resolution of 1200 matches the page units, so one recorded unit is one PDF device unit.
    writer.setResolution(1200);
    writer.setTitle(fTitle);
    writer.setCreator(QStringLiteral("veskor"));
    // When the paper is unknown, A4 in millimetres is used.
    const QSizeF paper = fGeometry.PaperMM.isEmpty() ? QSizeF(210, 297) : fGeometry.PaperMM;
    // The page size is given portrait and turned by the orientation.
    const QSizeF upright = paper.width() <= paper.height() ? paper : paper.transposed();
    // The printer's offset in dots becomes millimetres, for example 100 dots at 600 dpi gives 4.23
    // mm. The page layout itself has no margins, so the offset is applied only through the area's
    // position.
    const QMarginsF margins(fGeometry.OffsetX * 25.4 / fGeometry.DpiX,
                            fGeometry.OffsetY * 25.4 / fGeometry.DpiY, 0, 0);
    writer.setPageLayout(QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                                     fGeometry.Orientation == poLandscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait,
                                     QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("файл не открывается для записи");
    // unit is device units per millimetre at 1200 dpi, about 47.24. Printable dots scale to
    // 1200ths of an inch, so 4760 dots at 600 dpi give a width of 9520.
    const double unit = 1200.0 / 25.4;
    const QRectF area(margins.left() * unit, margins.top() * unit,
                      fGeometry.PrintableWidth * 1200.0 / fGeometry.DpiX,
                      fGeometry.PrintableHeight * 1200.0 / fGeometry.DpiY);
    const int count = PageCount();
    bool ok = true;
    if (count > 0)
        ok = RenderSheets(painter, area, 1, count, [&] { return writer.newPage(); });
    // The returned texts are short fragments for the caller to put into its own message; an empty
    // string means success.
    if (!painter.end() || !ok)
        return QStringLiteral("ошибка записи");
    return QString();
}
