/*
 * Implements the report preview window. A worker thread lays out the report whenever RequestLayout
 * asks for it, and shows a draft of page 1 while it works. It then hands the finished document to
 * the window, which offers page navigation, zoom, printing, and saving a page or the whole report.
 * The main thread writes the settings into fRequest; the worker copies them inside an Exec step
 * and hands results back the same way. fPending counts open layouts, and fProcessing tells
 * painting and zoom that a layout runs. The worker is created suspended and starts at the first
 * show. A print is asked for by setting fPrintAction before RequestLayout, so the job is taken
 * from the new layout on the main thread and then printed on the worker.
 */
#include "report/RptForm.h"

#include "messages/MsgDlg.h"
#include "messages/Trace.h"
#include "report/HeapRelease.h"
#include "report/JournalReport.h"
#include "report/ReportIcons.h"
#include "report/RecordedPage.h"
#include "report/ReportPrinter.h"
#include "report/Worker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// The white page on the grey scroll box. It paints the shown page of the finished document
// and nothing while a layout runs.
class TDrawPanel : public QWidget {
public:
    // The panel starts hidden and is shown once a draft or a finished document exists. It takes
    // strong focus so that key presses reach it and pass through the window's event filter.
    explicit TDrawPanel(TRptForm* owner, QWidget* parent)
        : QWidget(parent)
        , fOwner(owner)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setFocusPolicy(Qt::StrongFocus);
        hide();
    }

protected:
    // The page area is filled white on every paint, then the owner draws onto it at the panel's
    // current size, so zoom is handled by resizing the panel.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (fOwner)
            fOwner->PaintPage(painter, size());
    }

private:
    // The window that paints the page. It is not owned here and may be null, in which case only
    // the white fill is drawn.
    TRptForm* fOwner;
};

namespace {

// The font is sized in pixels rather than points, so its height on screen does not follow the
// screen's DPI.
QFont ArialPixels(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// Indexed by view mode, in the same order as the first seven items of ZoomItems, so index 2 is 100
// %. The items after these have no percentage and are handled apart in ApplyZoom.
constexpr int kZoomPercent[] = { 200, 150, 100, 75, 50, 25, 10 };

} // namespace

// An item's index in the scale box is the view mode that SetZoomMode and ApplyZoom work with.
QStringList TRptForm::ZoomItems()
{
    return { QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("100%"),
        QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
        QStringLiteral("10%"), QStringLiteral("По ширине страницы"),
        QStringLiteral("Страница целиком") };
}

// Some examples: " 250 " gives 250, "5" gives 10, "600" gives 500, and "abc" or an empty text
// gives 100.
int TRptForm::TypedZoom(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return 100;
    return std::clamp(value, 10, 500);
}

TReportLayout TRptForm::JournalLayout()
{
    // Runs on the worker thread. Without a source, an empty printer is returned, so the window
    // still gets a one-page document.
    return [](const TReportRequest& request, const TReportProgress& progress) {
        auto printer = std::make_unique<TReportPrinter>(request.Geometry);
        std::shared_ptr<const TReportSource> source
            = request.ReadSource ? request.ReadSource() : nullptr;
        if (!source)
            return printer;
        TJournalReport report(source);
        TReportFont font;
        font.Family = request.Font.family();
        // A font with no point size, such as one given only in pixels, is laid out at 6 points.
        font.PointSize = request.Font.pointSizeF() > 0 ? request.Font.pointSizeF() : 6;
        font.Bold = request.Font.bold();
        font.Italic = request.Font.italic();
        report.SetFont(font);
        // The Progress callback sets this flag when Step returns false, and the report reads it
        // through callbacks.Cancel. The flag, like the captured progress, lives only on this
        // frame, which lasts as long as DoReport runs.
        std::atomic<bool> cancel = false;
        TReportCallbacks callbacks;
        callbacks.Progress = [&](int stage, int total) {
            if (progress.Step && !progress.Step(stage, total))
                cancel = true;
        };
        callbacks.PageLaidOut = progress.Draft;
        callbacks.Cancel = &cancel;
        report.SetCallbacks(std::move(callbacks));
        report.DoReport(*printer);
        // The left-out columns are known only once the layout has ended, so they are reported
        // after DoReport.
        if (progress.ColumnsLeftOut)
            progress.ColumnsLeftOut(report.LeftOutColumns());
        return printer;
    };
}

TRptForm::TRptForm(TReportLayout layout, QWidget* parent)
    : TExecForm(parent)
    , fLayout(std::move(layout))
    , fPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , fRptFont(QStringLiteral("Arial"), 6)
{
    setObjectName(QStringLiteral("RptForm"));
    setWindowTitle(QStringLiteral("Отчёт"));
    setFont(ArialPixels(11));
    resize(733, 712);
    fPrinter->setFullPage(false);
    // With no printer installed, output goes to PDF. HasPrintTarget then needs a file name before
    // Print can go ahead.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        fPrinter->setOutputFormat(QPrinter::PdfFormat);
    TPrinterGeometry::SetUpPrinter(*fPrinter);
    // The geometry is taken before any layout, so ApplyZoom can size the page before a document
    // exists.
    fGeometry = CurrentGeometry();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CreateToolBar();
    column->addWidget(fTbrMain);

    // The columns a report had no room for are named in full, however many there are: a
    // status line would cut the list at the window's edge.
    fLblLeftOut = new QLabel(this);
    fLblLeftOut->setObjectName(QStringLiteral("lblLeftOut"));
    fLblLeftOut->setWordWrap(true);
    fLblLeftOut->setTextFormat(Qt::PlainText);
    fLblLeftOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fLblLeftOut->setContentsMargins(6, 3, 6, 3);
    fLblLeftOut->hide();
    column->addWidget(fLblLeftOut);

    // The scroll area does not resize its content: ApplyZoom sets the canvas size itself. The
    // filters on the viewport, the area, the canvas and the page route keys and wheel turns into
    // eventFilter.
    fSbxMain = new QScrollArea(this);
    fSbxMain->setObjectName(QStringLiteral("sbxMain"));
    fSbxMain->setWidgetResizable(false);
    fSbxMain->setBackgroundRole(QPalette::Dark);
    fSbxMain->viewport()->installEventFilter(this);
    fSbxMain->installEventFilter(this);
    fCanvas = new QWidget;
    fCanvas->setObjectName(QStringLiteral("sbxMainContent"));
    fCanvas->installEventFilter(this);
    fSbxMain->setWidget(fCanvas);
    // A dark panel is placed 4 px down and right, under the page, as its shadow. Disabling it
    // keeps it from taking input.
    fPnlShadow = new QWidget(fCanvas);
    fPnlShadow->setObjectName(QStringLiteral("pnlShadow"));
    fPnlShadow->setAutoFillBackground(true);
    QPalette shadow = fPnlShadow->palette();
    shadow.setColor(QPalette::Window, QColor(75, 75, 75));
    fPnlShadow->setPalette(shadow);
    fPnlShadow->setEnabled(false);
    fPnlShadow->hide();
    fDrawPanel = new TDrawPanel(this, fCanvas);
    fDrawPanel->setObjectName(QStringLiteral("FDrawPanel"));
    fDrawPanel->move(8, 8);
    fDrawPanel->installEventFilter(this);
    // The bar belongs to the canvas, so it scrolls with the page area. LayoutStarted places it and
    // LayoutDone hides it.
    fPgBar = new QProgressBar(fCanvas);
    fPgBar->setObjectName(QStringLiteral("pgBar"));
    fPgBar->setTextVisible(true);
    fPgBar->hide();
    column->addWidget(fSbxMain, 1);

    fStbMain = new QStatusBar(this);
    fStbMain->setObjectName(QStringLiteral("stbMain"));
    fStbMain->setSizeGripEnabled(false);
    fStbMain->hide();
    column->addWidget(fStbMain);

    installEventFilter(this);
    // The thread exists but does not run until showEvent resumes it. Because of this, no layout
    // starts before the window is shown.
    fWorker = TWorker::CreateSuspended([this] { WorkLoop(); }, this);
}

TRptForm::~TRptForm()
{
    // A layout in progress is asked to stop at its next progress report; the worker is
    // released from any call it is waiting on, and the window waits for the thread to end
    // before anything it uses goes away.
    CloseExec();
    // The abort is sent before Stop, so a print running on the worker ends before the window waits
    // for the thread.
    if (fPrn)
        fPrn->Abort();
    if (fWorker) {
        fWorker->Stop();
        fWorker->wait();
        delete fWorker;
        fWorker = nullptr;
    }
    // This is measured before fPrn goes. The heap is handed back only after a document of more
    // than one page has been freed.
    const bool large = fPrn && fPrn->PageCount() > 1;
    fPrn.reset();
    fDraft.reset();
    if (large)
        ReleaseFreedHeap();
}

void TRptForm::CreateToolBar()
{
    fTbrMain = new QToolBar(this);
    fTbrMain->setObjectName(QStringLiteral("tbrMain"));
    fTbrMain->setIconSize(QSize(16, 16));
    const QStyle* s = style();
    // A null slot means the caller connects the action to a lambda of its own. The returned action
    // is used for that.
    auto add = [&](const char* name, const QIcon& icon, const QString& hint,
                   void (TRptForm::*slot)()) {
        QAction* a = fTbrMain->addAction(icon, hint);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    add("tbtPrint", PrinterIcon(), QStringLiteral("Печать"), &TRptForm::Print);
    add("tbtPrintDialog", s->standardIcon(QStyle::SP_FileDialogDetailedView),
        QStringLiteral("Диалог печати"), &TRptForm::PrintDialog);
    add("tbtPrinterSetupDialog", PageSetupIcon(), QStringLiteral("Настройка принтера"),
        &TRptForm::PrinterSetup);
    fTbrMain->addSeparator();
    add("tbSave", s->standardIcon(QStyle::SP_DialogSaveButton),
        QStringLiteral("Записать страницу в файл"), &TRptForm::SavePage);
    fTbrMain->addSeparator();
    fTbtFirstPage = add("tbtFirstPage", s->standardIcon(QStyle::SP_MediaSkipBackward),
        QStringLiteral("Первая страница"), nullptr);
    connect(fTbtFirstPage, &QAction::triggered, this, [this] { SetPageIndex(1); });
    fTbtPrevPage = add("tbtPrevPage", s->standardIcon(QStyle::SP_ArrowLeft),
        QStringLiteral("Предыдущая страница"), nullptr);
    connect(fTbtPrevPage, &QAction::triggered, this, [this] { SetPageIndex(fPageIndex - 1); });
    fEdPage = new QLineEdit(fTbrMain);
    fEdPage->setObjectName(QStringLiteral("edPage"));
    fEdPage->setToolTip(QStringLiteral("Номер страницы"));
    fEdPage->setAlignment(Qt::AlignRight);
    // The validator only keeps out non-numbers and zero; SetPageIndex clamps the value to the real
    // page count.
    fEdPage->setValidator(new QIntValidator(1, 9999999, fEdPage));
    fEdPage->setMaximumWidth(fEdPage->fontMetrics().horizontalAdvance(u'0') * 8 + 12);
    fEdPage->setText(QStringLiteral("1"));
    // A number past the last page goes to the last one, and the box shows the page it went
    // to.
    connect(fEdPage, &QLineEdit::returnPressed, this, [this] {
        SetPageIndex(fEdPage->text().toInt());
        fEdPage->setText(QString::number(fPageIndex));
        fEdPage->selectAll();
    });
    fActPageBox = fTbrMain->addWidget(fEdPage);
    fLblPageCount = new QLabel(fTbrMain);
    fLblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    fLblPageCount->setContentsMargins(4, 0, 4, 0);
    fActPageCount = fTbrMain->addWidget(fLblPageCount);
    fTbtNextPage = add("tbtNextPage", s->standardIcon(QStyle::SP_ArrowRight),
        QStringLiteral("Следующая страница"), nullptr);
    connect(fTbtNextPage, &QAction::triggered, this, [this] { SetPageIndex(fPageIndex + 1); });
    fTbtLastPage = add("tbtLastPage", s->standardIcon(QStyle::SP_MediaSkipForward),
        QStringLiteral("Последняя страница"), nullptr);
    connect(fTbtLastPage, &QAction::triggered, this, [this] { SetPageIndex(fPageCount); });
    // The navigation controls stay hidden until UpdatePageCount finds more than one page.
    for (QAction* a :
        { fTbtFirstPage, fTbtPrevPage, fActPageBox, fActPageCount, fTbtNextPage, fTbtLastPage })
        a->setVisible(false);
    fTbrMain->addSeparator();

    fCbxScale = new QComboBox(fTbrMain);
    fCbxScale->setObjectName(QStringLiteral("cbxScale"));
    fCbxScale->setToolTip(QStringLiteral("Масштаб"));
    fCbxScale->setEditable(true);
    fCbxScale->setInsertPolicy(QComboBox::NoInsert);
    fCbxScale->setMaxVisibleItems(20);
    fCbxScale->addItems(ZoomItems());
    // The view starts at the whole-page mode, fitted to the viewport.
    fCbxScale->setCurrentIndex(kWholePage);
    fCbxScale->setMinimumContentsLength(16);
    connect(fCbxScale, &QComboBox::activated, this, &TRptForm::SetZoomMode);
    // The box completes nothing: "10" would otherwise become "100%" under the user's hands.
    fCbxScale->setCompleter(nullptr);
    // Typing switches to the typed-zoom mode (-1). The zoom itself changes only when Enter calls
    // ApplyTypedZoom.
    connect(fCbxScale->lineEdit(), &QLineEdit::textEdited, this, [this] { fViewMode = -1; });
    // Enter reaches the line edit through the combo box, past any event filter of the line
    // edit, so the zoom is taken from the signal rather than from the key.
    connect(fCbxScale->lineEdit(), &QLineEdit::returnPressed, this, &TRptForm::ApplyTypedZoom);
    fTbrMain->addWidget(fCbxScale);
    fTbrMain->addSeparator();

    auto* refresh = new QPushButton(QStringLiteral("Обновить"), fTbrMain);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    connect(refresh, &QPushButton::clicked, this, &TRptForm::RequestLayout);
    fTbrMain->addWidget(refresh);
    fTbrMain->addSeparator();
    fCkbGridPrint = new QCheckBox(QStringLiteral("2 x 2"), fTbrMain);
    fCkbGridPrint->setObjectName(QStringLiteral("ckbGridPrint"));
    connect(fCkbGridPrint, &QCheckBox::clicked, this, &TRptForm::SetGridPrint);
    fTbrMain->addWidget(fCkbGridPrint);
    auto* font = new QPushButton(QStringLiteral("Шрифт ..."), fTbrMain);
    font->setObjectName(QStringLiteral("Button1"));
    connect(font, &QPushButton::clicked, this, [this] {
        QFontDialog dialog(fRptFont, this);
        dialog.setOption(QFontDialog::ScalableFonts);
        connect(&dialog, &QFontDialog::currentFontChanged, this, [](const QFont&) {});
        // The dialog has no Apply button of its own; "Применить" lays the report out with
        // the font chosen so far and leaves the dialog open.
        auto* apply = new QPushButton(QStringLiteral("Применить"), &dialog);
        connect(apply, &QPushButton::clicked, this,
            [this, &dialog] { SetReportFont(dialog.currentFont()); });
        // If the dialog has no button box, no Apply button is added and only OK applies the font.
        if (auto* box = dialog.findChild<QDialogButtonBox*>())
            box->addButton(apply, QDialogButtonBox::ApplyRole);
        if (dialog.exec() == QDialog::Accepted)
            SetReportFont(dialog.selectedFont());
    });
    fTbrMain->addWidget(font);
}

QWidget* TRptForm::PagePanel() const { return fDrawPanel; }

// A worker that is neither running nor finished is still suspended, so this branch runs only on
// the first show. It starts the thread and asks for the first layout. Later shows only refit the
// page.
void TRptForm::showEvent(QShowEvent* event)
{
    TExecForm::showEvent(event);
    if (fWorker && !fWorker->isRunning() && !fWorker->isFinished()) {
        fWorker->Resume();
        RequestLayout();
    }
    ApplyZoom();
}

void TRptForm::resizeEvent(QResizeEvent* event)
{
    TExecForm::resizeEvent(event);
    ApplyZoom();
}

// Once the worker has ended, for example after a layout threw, requests are ignored. fRequest is a
// snapshot of the current settings that the worker copies at the start of its next layout.
void TRptForm::RequestLayout()
{
    if (!fWorker || fWorker->isFinished())
        return;
    fRequest.Geometry = fGeometry;
    fRequest.Font = fRptFont;
    fRequest.SpecialMode = fSpecialMode;
    if (fSourceProvider) {
        try {
            // If the provider throws, the error is shown and no layout is asked for, so the shown
            // document stays as it was.
            fRequest.ReadSource = fSourceProvider();
        } catch (const std::exception& e) {
            ShowMessage(QString::fromUtf8(e.what()));
            return;
        }
    }
    // Requests during a layout collapse into one more, as the event resets itself.
    if (fPending.load() < 2)
        ++fPending;
    fWorker->SyncEvent().Set();
}

void TRptForm::SetReportFont(const QFont& font)
{
    fRptFont = font;
    RequestLayout();
}

void TRptForm::SetGridPrint(bool on)
{
    // Nothing is redrawn now: the sheets are counted at the next layout.
    fSpecialMode = on;
    // When called from code rather than a click, the check box is brought in line with the mode.
    if (fCkbGridPrint->isChecked() != on)
        fCkbGridPrint->setChecked(on);
}

void TRptForm::SetZoomMode(int mode)
{
    // Mode -1 is the typed zoom, which has no item. In that case the box is not moved and the zoom
    // is left for ApplyTypedZoom.
    fViewMode = mode;
    if (fCbxScale->currentIndex() != mode && mode >= 0)
        fCbxScale->setCurrentIndex(mode);
    if (mode != -1)
        ApplyZoom();
}

void TRptForm::ApplyTypedZoom()
{
    const QString text = fCbxScale->currentText();
    // A typed text equal to an item, such as "50%" or "Страница целиком", selects that item like a
    // click does.
    const int item = fCbxScale->findText(text);
    if (item >= 0) {
        SetZoomMode(item);
        return;
    }
    bool number = false;
    const int typed = text.trimmed().toInt(&number);
    fTypedZoom = TypedZoom(text);
    // The box is left showing the zoom in effect: a text that is no number shows the 100 %
    // it gave, and a number out of bounds the bound it was held to.
    if (!number) {
        SetZoomMode(kZoom100);
        fCbxScale->setEditText(fCbxScale->itemText(kZoom100));
        return;
    }
    // A typed number, for example "700", gives fTypedZoom 500. The box then shows "500" and the
    // view switches to the typed mode.
    fViewMode = -1;
    if (typed != fTypedZoom)
        fCbxScale->setEditText(QString::number(fTypedZoom));
    ApplyZoom();
}

// Only a valid native printer supplies its own page. PDF output or an invalid printer is laid out
// on A4, turned as the printer's page layout is.
TPrinterGeometry TRptForm::CurrentGeometry() const
{
    if (fPrinter->outputFormat() == QPrinter::NativeFormat && fPrinter->isValid())
        return TPrinterGeometry::Of(*fPrinter);
    TPrinterGeometry a4 = TPrinterGeometry::A4(
        fPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait);
    return a4;
}

void TRptForm::WorkLoop()
{
    // Each wake of the event runs one layout. Several requests set meanwhile are merged into one
    // pass.
    while (!fWorker->Terminated()) {
        if (!fWorker->SyncEvent().Wait())
            return;
        if (fWorker->Terminated())
            return;
        TReportRequest request;
        std::unique_ptr<TReportPrinter> replaced;
        if (!Exec([&] {
                // The page shown in the old document, at least 1, is remembered so that the new
                // document opens on it when it has that many pages.
                fOldPage = std::max(1, fPrn ? fPrn->CurrentPage() : 1);
                request = fRequest;
                // A source copied on the main thread lives only as long as its layout.
                fRequest.ReadSource = nullptr;
                // The page panel shows nothing of the old document from here on, so it goes
                // before the new one is laid out: a refresh never holds two documents.
                replaced = std::move(fPrn);
                LayoutStarted();
            }))
            return;
        // The old document is freed here on the worker, not inside the main-thread step, and the
        // freed memory is handed back before the new layout grows.
        if (replaced) {
            replaced.reset();
            ReleaseFreedHeap();
        }
        // While this is set, PaintPage draws only the draft and ApplyZoom leaves the page hidden.
        fProcessing = true;
        std::unique_ptr<TReportPrinter> printer;
        QStringList leftOut;
        try {
            TReportProgress progress;
            // The bar moves by whole percents, so a large report does not wait for the main
            // thread at every step.
            int shown = -1;
            // An example: stage 37 of 200 gives 18 %. The main thread is visited only when the
            // percent changes, about a hundred times per layout. Returning false once the worker
            // is told to stop cancels the layout.
            progress.Step = [this, &shown](int stage, int total) {
                const int percent = total > 0 ? int(qint64(stage) * 100 / total) : 0;
                if (percent != shown) {
                    shown = percent;
                    Exec([&] {
                        fPgBar->setMaximum(std::max(total, 1));
                        fPgBar->setValue(stage);
                    });
                }
                return !fWorker->Terminated();
            };
            // Only the draft of page 1 is shown. Other pages laid out in the meantime are ignored.
            progress.Draft = [this](int page, std::shared_ptr<const TRecordedPage> draft) {
                if (page != 1)
                    return;
                Exec([&] {
                    fDraft = std::move(draft);
                    fPnlShadow->show();
                    fDrawPanel->show();
                    fDrawPanel->update();
                    fPgBar->raise();
                });
            };
            // Filled on the worker and handed to LayoutDone inside the Exec step below.
            progress.ColumnsLeftOut = [&leftOut](const QStringList& titles) { leftOut = titles; };
            printer = fLayout(request, progress);
            // Let go of the journal's copy before anyone is told the layout is done.
            request.ReadSource = nullptr;
        } catch (const std::exception& e) {
            // The worker ends with the error; the user learns why the report stays empty.
            fProcessing = false;
            const QString message = QString::fromUtf8(e.what());
            Exec([this, message] {
                fPgBar->hide();
                ShowMessage(message);
            });
            // The pending count is lowered before rethrowing, so WaitForLayout does not wait for a
            // layout that will never finish.
            --fPending;
            throw;
        }
        fProcessing = false;
        if (fWorker->Terminated())
            return;
        if (printer && printer->PageCount() >= fOldPage)
            printer->SetCurrentPage(fOldPage);
        // LayoutDone and TakePrintJob share one main-thread step. The job therefore reads the new
        // document's page count and the mode it was laid out in.
        TPrintJob job;
        if (!Exec([&] {
                LayoutDone(std::move(printer), request.SpecialMode, leftOut);
                job = TakePrintJob();
            }))
            return;
        // The print runs on the worker, outside Exec, so the window stays usable. StopPrinting
        // waits on fJobRunning for it.
        if (job.Wanted)
            RunPrintJob(job);
        // What the layout read and measured is gone by now.
        ReleaseFreedHeap();
        // The count drops only after any print, so WaitForLayout also covers the print asked for
        // with the layout.
        --fPending;
        Exec([this] { emit LayoutFinished(); });
    }
}

void TRptForm::LayoutStarted()
{
    fPnlShadow->hide();
    fDrawPanel->hide();
    fPgBar->setValue(0);
    // The bar spans the viewport less 8 px on each side, but never less than 200 px.
    fPgBar->setGeometry(8, 8, std::max(200, fSbxMain->viewport()->width() - 16), 20);
    fPgBar->show();
}

void TRptForm::LayoutDone(std::unique_ptr<TReportPrinter> printer, bool specialMode,
                          const QStringList& columnsLeftOut)
{
    fPgBar->hide();
    fLeftOutText = TJournalReport::LeftOutText(columnsLeftOut);
    fLblLeftOut->setText(fLeftOutText);
    fLblLeftOut->setVisible(!fLeftOutText.isEmpty());
    // The note takes its room from the scroll box now, so that the page is fitted into the
    // room that is left.
    if (layout())
        layout()->activate();
    fDraft.reset();
    // With no printer, fPrn keeps what it holds. After WorkLoop took the old document this is
    // empty, and one blank page is counted.
    if (printer) {
        printer->SetSpecialMode(specialMode);
        fPrn = std::move(printer);
    }
    fPnlShadow->show();
    int count = fPrn ? fPrn->PageCount() : 1;
    // In 2 x 2 mode, pages are counted as sheets of four: 9 pages give 9 / 4 + 1 = 3 sheets.
    if (fPrn && fPrn->SpecialMode())
        count = count / 4 + (count % 4 ? 1 : 0);
    UpdatePageCount(count);
    fDrawPanel->hide();
    fDrawPanel->show();
}

void TRptForm::UpdatePageCount(int count)
{
    // An empty document still counts one page, so fPageCount never drops below 1 and clamps stay
    // valid.
    count = std::max(count, 1);
    fPageCount = count;
    if (fPageIndex > count)
        fPageIndex = count;
    for (QAction* a :
        { fTbtFirstPage, fTbtPrevPage, fActPageBox, fActPageCount, fTbtNextPage, fTbtLastPage })
        a->setVisible(count > 1);
    fStbMain->setVisible(count > 1);
    fLblPageCount->setText(QStringLiteral("из %1").arg(count));
    UpdatePageControls();
    if (fPrn)
        fPrn->SetCurrentPage(fPageIndex);
    ApplyZoom();
}

// An example: with 3 pages, 0 becomes 1 and 7 becomes 3. An unchanged page returns without a
// repaint; a changed one is repainted at once.
void TRptForm::SetPageIndex(int value)
{
    value = std::clamp(value, 1, fPageCount);
    if (value == fPageIndex)
        return;
    fPageIndex = value;
    UpdatePageControls();
    if (fPrn)
        fPrn->SetCurrentPage(value);
    fDrawPanel->repaint();
}

void TRptForm::UpdatePageControls()
{
    fTbtFirstPage->setEnabled(fPageIndex > 1);
    fTbtPrevPage->setEnabled(fPageIndex > 1);
    fTbtNextPage->setEnabled(fPageIndex < fPageCount);
    fTbtLastPage->setEnabled(fPageIndex < fPageCount);
    fEdPage->setText(QString::number(fPageIndex));
    fStbMain->showMessage(fPageCount > 1
            ? QStringLiteral("Страница %1 из %2").arg(fPageIndex).arg(fPageCount)
            : QString());
}

void TRptForm::PaintPage(QPainter& painter, QSize size)
{
    // During a layout, only the draft is drawn, scaled to the panel's size. A document is drawn
    // only once it reports Done.
    if (fProcessing) {
        if (fDraft)
            fDraft->Replay(painter, QRectF(QPointF(), QSizeF(size)));
        return;
    }
    if (fPrn && fPrn->Done())
        fPrn->DisplayPage(painter, size, fPageIndex);
}

// The page panel is sized for the view mode. In a percent mode, the printable dots become screen
// pixels: 4800 dots at 600 dpi on a 96 dpi screen at 100 % give 4800 * 100 * 96 / 600 / 100 = 768
// px. The width mode fits the viewport width less 33 px. The whole-page mode fits both sides and
// centres the page: in a 700 x 600 viewport, a 4800 x 6800 page gets height 584 and width 412, at
// x 144.
void TRptForm::ApplyZoom()
{
    // Returns while the panels are not made yet, since resize events can come early.
    if (!fPnlShadow || !fDrawPanel)
        return;
    fPnlShadow->hide();
    fDrawPanel->hide();
    // Before the first document, the printer geometry supplies the page size. Values below 1 are
    // raised to 1 so the divisions below cannot fail.
    const TPrinterGeometry g = fPrn ? fPrn->Geometry() : fGeometry;
    const int pw = std::max(g.PrintableWidth, 1);
    const int ph = std::max(g.PrintableHeight, 1);
    const int dx = std::max(g.DpiX, 1);
    const int dy = std::max(g.DpiY, 1);
    const int s = logicalDpiX();
    const QSize client = fSbxMain->viewport()->size();
    QRect panel;
    QSize content;
    auto percentage = [&](int p) {
        panel = QRect(8, 8, int(qint64(pw) * p * s / dx / 100), int(qint64(p) * ph * s / dy / 100));
        content = QSize(panel.width() + 16, panel.height() + 16);
    };
    if (fViewMode >= 0 && fViewMode < int(std::size(kZoomPercent)))
        percentage(kZoomPercent[fViewMode]);
    else if (fViewMode == -1)
        percentage(fTypedZoom);
    else if (fViewMode == kPageWidth) {
        const int width = std::max(client.width() - 33, 1);
        panel = QRect(8, 8, width, int(qint64(width) * ph / pw));
        content = QSize(client.width(), panel.height() + 16);
    } else {
        int height = std::max(client.height() - 16, 1);
        int width = int(qint64(pw) * height / ph);
        if (client.width() - 16 < width) {
            width = std::max(client.width() - 16, 1);
            height = int(qint64(width) * ph / pw);
        }
        panel = QRect((client.width() - width) / 2, (client.height() - height) / 2, width, height);
        content = client;
    }
    fCanvas->resize(content.expandedTo(QSize(1, 1)));
    // Every zoom change scrolls back to the page's top left corner.
    fSbxMain->horizontalScrollBar()->setValue(0);
    fSbxMain->verticalScrollBar()->setValue(0);
    fDrawPanel->setGeometry(panel);
    if (!fProcessing)
        fDrawPanel->show();
    fPnlShadow->setGeometry(panel.translated(4, 4));
    if (!fProcessing)
        fPnlShadow->show();
    // The shadow is kept under the page, so only its offset edges show.
    fPnlShadow->stackUnder(fDrawPanel);
}

// Page Up and Page Down move by one viewport height less one step. With Ctrl they go to the top or
// bottom. Ctrl with Left or Right pages sideways the same way. Any other key returns false and
// goes on to its target.
bool TRptForm::HandleKey(QKeyEvent* key)
{
    QScrollBar* v = fSbxMain->verticalScrollBar();
    QScrollBar* h = fSbxMain->horizontalScrollBar();
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const int height = fSbxMain->viewport()->height();
    const int width = fSbxMain->viewport()->width();
    switch (key->key()) {
    case Qt::Key_PageUp:
        v->setValue(ctrl ? 0 : v->value() + v->singleStep() - height);
        break;
    case Qt::Key_PageDown:
        v->setValue(ctrl ? v->maximum() : v->value() + height - v->singleStep());
        break;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        break;
    case Qt::Key_Home:
        h->setValue(0);
        if (ctrl)
            v->setValue(0);
        break;
    case Qt::Key_End:
        h->setValue(h->maximum());
        if (ctrl)
            v->setValue(v->maximum());
        break;
    case Qt::Key_Left:
        h->setValue(ctrl ? h->value() + h->singleStep() - width : h->value() - h->singleStep());
        break;
    case Qt::Key_Right:
        h->setValue(ctrl ? h->value() + width - h->singleStep() : h->value() + h->singleStep());
        break;
    default:
        return false;
    }
    return true;
}

bool TRptForm::eventFilter(QObject* watched, QEvent* event)
{
    // The scale box's line edit is left alone, so arrows, Home and End edit the typed zoom there.
    if (event->type() == QEvent::KeyPress && watched != fCbxScale->lineEdit()) {
        // A key is seen once, by the first of our widgets it reaches: the page, the scroll
        // box, or the window when a control passed it on. The scroll box would add a step of
        // its own to the scrolling keys, so those stop here.
        QWidget* focus = QApplication::focusWidget();
        const bool first = watched == focus || watched == this;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key handled on the window itself is still passed on. It is consumed only on the page
        // or scroll box, where the scroll area would move again.
        if (first && HandleKey(key) && watched != this)
            return true;
        return false;
    }
    if (event->type() == QEvent::Wheel
        && (watched == fDrawPanel || watched == fCanvas || watched == fSbxMain->viewport()
            || watched == this)) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* v = fSbxMain->verticalScrollBar();
        // The view scrolls by the wheel's angle, 120 px per usual notch. The event is consumed so
        // the scroll area does not add its own scroll.
        v->setValue(v->value() - wheel->angleDelta().y());
        return true;
    }
    return TExecForm::eventFilter(watched, event);
}

void TRptForm::StopPrinting()
{
    // The worker prints on the printer object the dialogs change, so a print still waiting
    // for its layout is dropped and a running job is ended, after the page it is on, before
    // anything touches the printer. The abort is repeated while waiting, since a job that
    // was only about to start would clear it.
    fPrintAction = false;
    // The wait is bounded at 10 s. Non-user events still run every 20 ms, so the worker's
    // main-thread steps can complete and let the job end.
    QElapsedTimer timer;
    timer.start();
    while (fJobRunning.load() && timer.elapsed() < 10000) {
        if (fPrn)
            fPrn->Abort();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
}

// PDF output counts as a target only once it has a file name. Native output needs a valid printer.
bool TRptForm::HasPrintTarget() const
{
    if (fPrinter->outputFormat() == QPrinter::PdfFormat)
        return !fPrinter->outputFileName().isEmpty();
    return fPrinter->isValid();
}

// The print uses a fresh layout, with the page range last set by PrintDialog.
void TRptForm::Print()
{
    StopPrinting();
    if (!HasPrintTarget()) {
        OfferPdf();
        return;
    }
    // The print dialog asked about the file it chose; a later print goes to the same file,
    // which by then holds the earlier report.
    if (fPrinter->outputFormat() == QPrinter::PdfFormat && !MayReplace(fPrinter->outputFileName()))
        return;
    fPrintAction = true;
    RequestLayout();
}

// This saves the document already laid out, without a new layout, so it needs a finished one.
void TRptForm::OfferPdf()
{
    if (!Ask(QStringLiteral("Принтер не установлен. Сохранить отчёт в файл PDF?")))
        return;
    if (!fPrn || !fPrn->Done()) {
        ShowMessage(QStringLiteral("Отчёт ещё не готов."));
        return;
    }
    QString filter = QStringLiteral("Документ PDF (*.pdf)");
    const QString name = AskSaveName(QStringLiteral("Сохранить отчёт в файл PDF"),
        fPrn->Title() + QStringLiteral(".pdf"), filter, &filter);
    if (!name.isEmpty())
        SaveReportAsPdf(name);
}

namespace {

// The last suffix is replaced or added: "a/report.txt" gives "a/report.pdf", and "a/x.tar.gz"
// gives "a/x.tar.pdf".
QString WithSuffix(const QString& fileName, const QString& suffix)
{
    const QFileInfo info(fileName);
    return info.path() + u'/' + info.completeBaseName() + suffix;
}

} // namespace

bool TRptForm::MayReplace(const QString& fileName)
{
    // An empty name, or one that names nothing yet, is allowed without asking.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    return Ask(QStringLiteral("Файл «%1» уже существует. Заменить его?")
                   .arg(QDir::toNativeSeparators(fileName)));
}

void TRptForm::ShowSaved(const QString& fileName)
{
    ShowInfo(QStringLiteral("Отчёт сохранён: %1").arg(QDir::toNativeSeparators(fileName)));
}

bool TRptForm::SaveReportAsPdf(const QString& fileName)
{
    // The name is asked about as it will be written, after its suffix is set.
    const QString name = WithSuffix(fileName, QStringLiteral(".pdf"));
    if (!MayReplace(name))
        return false;
    QString error;
    if (fPrn->SaveToPdf(name, &error)) {
        ShowSaved(name);
        return true;
    }
    // When SaveToPdf gives no reason, a general message with the file name is shown instead.
    ShowMessage(error.isEmpty() ? QStringLiteral("Не удалось записать файл %1.").arg(name) : error);
    return false;
}

void TRptForm::PrintAfterLayout(TPrintRangeChoice choice, int from, int to)
{
    fPrintChoice = choice;
    fPrintFrom = from;
    fPrintTo = to;
    fPrintAction = true;
    RequestLayout();
}

void TRptForm::PrintDialog()
{
    // In 2 x 2 mode the dialog, the selection and the page numbers count sheets, as the
    // window shows them.
    StopPrinting();
    // The shown page, counted in sheets in 2 x 2 mode, is kept for a Selection print and as the
    // dialog's first page.
    fnLastPage = fPageIndex;
    QPrintDialog dialog(fPrinter.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintSelection);
    dialog.setMinMax(1, std::max(fPageCount, 1));
    dialog.setFromTo(fnLastPage, std::max(fPageCount, 1));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog may change the printer or the paper, so the geometry is taken again and the page
    // refitted before the new layout.
    fGeometry = CurrentGeometry();
    TPrintRangeChoice choice = prAll;
    if (dialog.printRange() == QAbstractPrintDialog::Selection)
        choice = prSelection;
    else if (dialog.printRange() == QAbstractPrintDialog::PageRange)
        choice = prPages;
    ApplyZoom();
    PrintAfterLayout(choice, dialog.fromPage(), dialog.toPage());
}

void TRptForm::PrinterSetup()
{
    StopPrinting();
    QPageSetupDialog dialog(fPrinter.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fGeometry = CurrentGeometry();
    ApplyZoom();
    RequestLayout();
}

// Runs on the main thread right after LayoutDone. An example: in 2 x 2 mode, 10 pages make 3
// sheets, and sheets 2 to 3 print pages 5 to min(12, 10) = 10. The Selection of sheet 1 prints
// pages 1 to 4.
TRptForm::TPrintJob TRptForm::TakePrintJob()
{
    TPrintJob job;
    if (!fPrintAction || !fPrn)
        return job;
    fPrintAction = false;
    job.Wanted = true;
    fJobRunning = true;
    // Pages are counted as the window shows them: sheets of four in 2 x 2 mode.
    const bool sheets = fPrn->SpecialMode();
    const int last = fPageCount;
    // A remembered page past the new count falls back to the first one.
    if (last < fnLastPage)
        fnLastPage = 1;
    auto firstOf = [&](int shown) { return sheets ? (shown - 1) * 4 + 1 : shown; };
    auto lastOf = [&](int shown) {
        return sheets ? std::min(shown * 4, fPrn->PageCount()) : shown;
    };
    switch (fPrintChoice) {
    case prAll:
        job.From = 1;
        job.To = fPrn->PageCount();
        break;
    case prSelection:
        job.From = firstOf(std::max(fnLastPage, 1));
        job.To = lastOf(std::max(fnLastPage, 1));
        break;
    case prPages:
        job.From = firstOf(std::clamp(fPrintFrom, 1, last));
        job.To = lastOf(std::clamp(fPrintTo, 1, last));
        break;
    }
    fPrinter->setDocName(fPrn->Title());
    return job;
}

// Runs on the worker. A print that fails without giving a reason, as an aborted one may, shows
// nothing. A print to PDF reports the file it wrote.
void TRptForm::RunPrintJob(const TPrintJob& job)
{
    QString error;
    const bool printed = fPrn && fPrn->PrintRange(*fPrinter, job.From, job.To, &error);
    const bool failed = !printed && !error.isEmpty();
    const QString file
        = fPrinter->outputFormat() == QPrinter::PdfFormat ? fPrinter->outputFileName() : QString();
    // The job is over before the message waits for the user, so that a print asked for
    // meanwhile does not wait for the message as well.
    fJobRunning = false;
    if (failed)
        Exec([this, error] {
            // A printer left busy or in error is replaced on the main thread before the message,
            // so the next dialog gets a usable one.
            RenewPrinter();
            ShowMessage(error);
        });
    else if (printed && !file.isEmpty())
        Exec([this, file] { ShowSaved(file); });
}

void TRptForm::RenewPrinter()
{
    // Only a printer stuck Active or in Error is replaced. Its output, page, copies, duplex,
    // colour and document name carry over to the fresh object.
    if (fPrinter->printerState() != QPrinter::Active && fPrinter->printerState() != QPrinter::Error)
        return;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setFullPage(false);
    if (fPrinter->outputFormat() == QPrinter::NativeFormat)
        fresh->setPrinterName(fPrinter->printerName());
    else
        fresh->setOutputFormat(fPrinter->outputFormat());
    fresh->setOutputFileName(fPrinter->outputFileName());
    fresh->setPageLayout(fPrinter->pageLayout());
    fresh->setCopyCount(fPrinter->copyCount());
    fresh->setCollateCopies(fPrinter->collateCopies());
    fresh->setDuplex(fPrinter->duplex());
    fresh->setColorMode(fPrinter->colorMode());
    fresh->setDocName(fPrinter->docName());
    fPrinter = std::move(fresh);
}

bool TRptForm::SavePageTo(const QString& fileName, QString* error)
{
    if (!fPrn || !fPrn->Done() || fPageIndex < 1) {
        if (error)
            *error = QStringLiteral("Отчёт ещё не готов.");
        return false;
    }
    // In 2 x 2 mode the shown sheet starts with page (sheet - 1) * 4 + 1; that page is saved.
    const int page = fPrn->SpecialMode() ? (fPageIndex - 1) * 4 + 1 : fPageIndex;
    // A page past the document's end fails without a reason, so SavePage shows no message for it.
    if (page > fPrn->PageCount())
        return false;
    return fPrn->SavePageToFile(page, fileName, error);
}

void TRptForm::SavePage()
{
    if (!fPrn || fPageIndex < 1 || fPageIndex > fPageCount)
        return;
    const QString emf = QStringLiteral("Enhanced Metafiles (*.emf)");
    const QString pdf = QStringLiteral("Документ PDF, весь отчёт (*.pdf)");
    QString filter = emf;
    // The default name carries the shown page number. The PDF filter writes the whole report
    // instead of one page.
    QString name = AskSaveName(QStringLiteral("Сохранить"),
        QStringLiteral("page%1").arg(fPageIndex), emf + QStringLiteral(";;") + pdf, &filter);
    if (name.isEmpty())
        return;
    if (filter == pdf) {
        SaveReportAsPdf(name);
        return;
    }
    QString error;
    name = WithSuffix(name, QStringLiteral(".emf"));
    if (!MayReplace(name))
        return;
    if (SavePageTo(name, &error))
        ShowSaved(name);
    else if (!error.isEmpty())
        ShowMessage(error);
}

QString TRptForm::AskSaveName(const QString& caption, const QString& proposed,
                              const QString& filters, QString* filter)
{
    // When set, fSaveNameSink answers in place of the file dialog, with the same arguments.
    if (fSaveNameSink)
        return fSaveNameSink(caption, proposed, filters, filter);
    // The window asks about replacing a file itself, once the name has its suffix.
    return QFileDialog::getSaveFileName(
        this, caption, proposed, filters, filter, QFileDialog::DontConfirmOverwrite);
}

void TRptForm::ShowMessage(const QString& text)
{
    // With a sink set, an error is also traced as an error. ShowInfo does not trace its text.
    if (fMessageSink) {
        TraceText(text, TRACE_ERROR);
        fMessageSink(text);
    } else {
        ShowMsgDlg(text, { bOk, iEXCLAMATION }, windowTitle());
    }
}

void TRptForm::ShowInfo(const QString& text)
{
    if (fMessageSink)
        fMessageSink(text);
    else
        ShowMsgDlg(text, { bOk, iASTERISK }, windowTitle());
}

bool TRptForm::Ask(const QString& question)
{
    // When set, fQuestionSink answers in place of the Yes/No dialog.
    if (fQuestionSink)
        return fQuestionSink(question);
    return ShowMsgDlg(question, { bYes, bNo, iQUESTION }, windowTitle()) == mrYes;
}

bool TRptForm::WaitForLayout(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Fails on timeout, or when the worker has ended and the count can no longer drop.
    while (fPending.load() > 0) {
        if (timer.elapsed() > timeoutMs || !fWorker || fWorker->isFinished())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The worker lowers fPending before its LayoutFinished step runs. This last pass lets that
    // step run before the method returns.
    QCoreApplication::processEvents();
    return true;
}
