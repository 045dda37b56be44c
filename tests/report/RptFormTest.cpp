/*
 * Drives TRptForm, the report preview window, through its widgets, keys and actions as a user
 * would, with layouts that it runs on a worker. Most tests use TFakeLayout, which writes each
 * page's number on it and counts the pages laid out and the runs finished; the column tests use
 * JournalLayout fed from a TReportSource. The fixture's Show swaps the form's message and question
 * boxes for sinks into fMessages and fQuestions, answered with fAnswer, and then waits for the
 * first layout. Every step that starts a layout, such as RequestLayout, Print or PrintAfterLayout,
 * is followed by WaitForLayout before its result is checked.
 */
#include "report/RptForm.h"
#include "NonRegularFiles.h"
#include "report/RecordedPage.h"
#include "report/ReportPrinter.h"
#include "report/ReportSource.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A layout of a given number of pages, each with its number written on it.
struct TFakeLayout {
    // Each counter sits behind a shared_ptr, so the layout lambda, which the form keeps and runs
    // on its worker, and the test read and write the same atomic.
    std::shared_ptr<std::atomic<int>> Pages = std::make_shared<std::atomic<int>>(1);
    std::shared_ptr<std::atomic<int>> Runs = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> StepMs = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> LaidOut = std::make_shared<std::atomic<int>>(0);

    // The lambda copies the pointers, not the values, so a count stored after the function is made
    // still reaches its later runs.
    TReportLayout Function() const
    {
        auto pages = Pages;
        auto runs = Runs;
        auto step = StepMs;
        auto laidOut = LaidOut;
        return [pages, runs, step, laidOut](const TReportRequest& request,
                                            const TReportProgress& progress) {
            auto printer = std::make_unique<TReportPrinter>(request.Geometry);
            printer->NewJob(QStringLiteral("Отчёт"));
            const int count = pages->load();
            // Pages are numbered from 1, and NewJob opens the first, so NewPage comes only before
            // the second and later ones.
            for (int i = 1; i <= count; ++i) {
                if (i > 1)
                    printer->NewPage();
                printer->CurrCanvas()->TextOut(100, 100, QString::number(i));
                // LaidOut counts each page before the progress call, so a run stopped early shows
                // fewer than Pages.
                ++*laidOut;
                if (step->load() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(step->load()));
                // A false return from Step ends the run between pages; the printer is still
                // finished and returned with the pages made so far.
                if (!progress.Step(i, count))
                    break;
            }
            printer->DonePrinting();
            // Runs rises only just before the lambda returns, which lets a test tell a run that
            // has ended from one still going.
            ++*runs;
            return printer;
        };
    }
};

class RptFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals.
        static int argc = 1;
        static char name[] = "report_form_tests";
        static char* argv[] = { name, nullptr };
        // One application serves every test in the process and is never deleted.
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }

    std::unique_ptr<TRptForm> Show(int pages)
    {
        // The count is stored before the form is made, so its first layout already sees it.
        fLayout.Pages->store(pages);
        auto form = std::make_unique<TRptForm>(fLayout.Function());
        // A message box would wait for a user the tests do not have.
        form->SetMessageSink([this](const QString& m) { fMessages << m; });
        form->SetQuestionSink([this](const QString& q) {
            fQuestions << q;
            return fAnswer;
        });
        // The fixed size gives the layout and fitting checks the same room on every run.
        form->resize(733, 712);
        form->show();
        // EXPECT is used rather than ASSERT because a fatal assertion cannot return from a
        // function that returns a value.
        EXPECT_TRUE(form->WaitForLayout());
        return form;
    }

    TFakeLayout fLayout;
    QStringList fMessages;
    QStringList fQuestions;
    bool fAnswer = true;
};

TEST_F(RptFormTest, OnePageReportShowsTheWholePageCentred)
{
    auto form = Show(1);
    EXPECT_EQ(form->PageCount(), 1);
    EXPECT_EQ(form->ViewMode(), TRptForm::kWholePage);
    EXPECT_FALSE(form->StatusBar()->isVisible());
    EXPECT_FALSE(form->NextPageAction()->isVisible());
    const QRect page = form->PagePanel()->geometry();
    const QSize client = form->ScrollBox()->viewport()->size();
    EXPECT_NEAR(page.center().x(), client.width() / 2, 2);
    EXPECT_NEAR(page.center().y(), client.height() / 2, 2);
    // Whichever side limits the fit ends up 16 pixels shorter than the viewport's side.
    EXPECT_TRUE(page.height() == client.height() - 16 || page.width() == client.width() - 16);
}

TEST_F(RptFormTest, PagesAndStatusText)
{
    auto form = Show(3);
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_TRUE(form->StatusBar()->isVisible());
    EXPECT_EQ(form->StatusBar()->currentMessage(), "Страница 1 из 3");
    EXPECT_FALSE(form->PrevPageAction()->isEnabled());
    // Three clicks from page 1 show that the last click, past page 3, is ignored.
    form->NextPageAction()->trigger();
    form->NextPageAction()->trigger();
    form->NextPageAction()->trigger();
    EXPECT_EQ(form->PageIndex(), 3);
    EXPECT_EQ(form->StatusBar()->currentMessage(), "Страница 3 из 3");
    EXPECT_FALSE(form->NextPageAction()->isEnabled());
    // A new layout keeps the page the user was on.
    form->RequestLayout();
    ASSERT_TRUE(form->WaitForLayout());
    EXPECT_EQ(form->PageIndex(), 3);
}

TEST_F(RptFormTest, TwoByTwoCountsSheetsOnlyAfterALayout)
{
    auto form = Show(9);
    EXPECT_EQ(form->PageCount(), 9);
    // The grid box alone changes nothing: the count still shows 9 pages until a new layout runs.
    form->GridPrintBox()->click();
    QApplication::processEvents();
    EXPECT_EQ(form->PageCount(), 9);
    form->RequestLayout();
    ASSERT_TRUE(form->WaitForLayout());
    // Nine pages at four to a sheet make ceil(9 / 4) = 3 sheets.
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(form->StatusBar()->currentMessage(), "Страница 1 из 3");
}

TEST_F(RptFormTest, TypedZoomIsAWholeNumberWithinBounds)
{
    auto form = Show(1);
    QComboBox* zoom = form->ZoomList();
    // kZoom100 is selected and activated, so at100 is the page width at 100%.
    zoom->setCurrentIndex(TRptForm::kZoom100);
    emit zoom->activated(TRptForm::kZoom100);
    const int at100 = form->PagePanel()->width();
    // Typed as the user does, into the combo box that has the focus, with the text the box
    // shows once Enter has been pressed.
    struct {
        // Per the table, a whole number in range is taken as typed, with spaces kept in the shown
        // text. "0" and "-5" clamp to 10 and "100000" clamps to 500. Text that is no plain number,
        // "120%" included, and "99999999999", too large for an int, fall back to 100 and show
        // "100%".
        const char* Text;
        int Percent;
        const char* Shown;
    } cases[] = { { "120", 120, "120" }, { "130", 130, "130" }, { "10", 10, "10" },
        { " 75 ", 75, " 75 " }, { "120%", 100, "100%" }, { "abc", 100, "100%" },
        { "", 100, "100%" }, { "0", 10, "10" }, { "-5", 10, "10" }, { "100000", 500, "500" },
        { "99999999999", 100, "100%" }, { "150%", 150, "150%" } };
    // Texts the list holds, such as "150%", are matched as list items rather than parsed, so
    // TypedZoom is checked only for the others.
    for (const auto& c : cases) {
        if (zoom->findText(c.Text) < 0) {
            EXPECT_EQ(TRptForm::TypedZoom(c.Text), c.Percent) << c.Text;
        }
        zoom->setFocus();
        zoom->lineEdit()->selectAll();
        QTest::keyClick(zoom, Qt::Key_Delete);
        QTest::keyClicks(zoom, c.Text);
        EXPECT_EQ(zoom->currentText(), c.Text) << "the box completes nothing";
        QTest::keyClick(zoom, Qt::Key_Return);
        // The tolerance grows with the zoom to allow for rounding: at 500% the width may differ by
        // 1 + 5 = 6 pixels from five times at100.
        EXPECT_NEAR(form->PagePanel()->width(), at100 * c.Percent / 100, 1 + c.Percent / 100) << c.Text;
        EXPECT_EQ(zoom->currentText(), c.Shown) << c.Text;
    }

    // The typed zoom waits for Enter and stays when the window is resized.
    zoom->lineEdit()->setText("200");
    // setText does not emit textEdited, so the signal is sent by hand to look like typing.
    emit zoom->lineEdit()->textEdited("200");
    QTest::keyClick(zoom, Qt::Key_Return);
    const int at200 = form->PagePanel()->width();
    EXPECT_NEAR(at200, at100 * 2, 2);
    zoom->lineEdit()->setText("50");
    emit zoom->lineEdit()->textEdited("50");
    // Editing alone does not apply the zoom; the width stays at 200% until Enter is pressed.
    EXPECT_EQ(form->PagePanel()->width(), at200);
    form->resize(800, 700);
    QApplication::processEvents();
    // The resize keeps the typed 200% instead of refitting the page.
    EXPECT_EQ(form->PagePanel()->width(), at200);
}

TEST_F(RptFormTest, ColumnsLeftOutAreNamedWholeAndThePageTurnsForTheColumns)
{
    auto source = std::make_shared<TReportSource>();
    for (int i = 1; i <= 5; ++i)
        source->Columns.push_back({ QStringLiteral("Столбец %1").arg(i), 200, true });
    // The provider's reader always returns the same shared source, so column and row changes below
    // show at the next layout.
    auto form = std::make_unique<TRptForm>(TRptForm::JournalLayout());
    form->SetSourceProvider([source]() -> TRptForm::TSourceReader {
        return [source] { return source; };
    });
    form->resize(733, 712);
    form->show();
    ASSERT_TRUE(form->WaitForLayout());
    // Five columns of 200 pixels are narrowed onto a portrait page.
    EXPECT_FALSE(form->LeftOutLabel()->isVisible());
    // Five 200-pixel columns fit a portrait page once they are narrowed, so no note is shown.
    EXPECT_EQ(form->Printer()->Orientation(), poPortrait);

    // Sixty are more than even a landscape page holds: the ones left out are named in full
    // over as many lines as it takes, on a report of one page too, and the page on view is
    // the turned one.
    for (int i = 6; i <= 60; ++i)
        source->Columns.push_back({ QStringLiteral("Столбец %1").arg(i), 200, true });
    form->resize(1400, 500); // so that the page's height is what the room allows
    form->RequestLayout();
    ASSERT_TRUE(form->WaitForLayout());
    // With no rows yet, sixty columns still lay out as a single page.
    ASSERT_EQ(form->PageCount(), 1);
    EXPECT_EQ(form->Printer()->Orientation(), poLandscape);
    EXPECT_GT(form->PagePanel()->width(), form->PagePanel()->height());
    QLabel* label = form->LeftOutLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(label->text().startsWith("Не поместились столбцы: Столбец "))
        << label->text().toStdString();
    // The last two columns close the note, so the list is not cut short.
    EXPECT_TRUE(label->text().endsWith(", Столбец 59, Столбец 60")) << label->text().toStdString();
    EXPECT_LE(label->width(), form->width());
    // A height of more than two lines shows that the label wrapped.
    EXPECT_GT(label->height(), label->fontMetrics().height() * 2) << "wrapped, not cut";
    // The whole page is fitted into the room the note leaves.
    const QRect page = form->PagePanel()->geometry();
    const QSize client = form->ScrollBox()->viewport()->size();
    // One side of the page meets the viewport less 16 pixels, and the page's bottom stays inside
    // the viewport below the note.
    EXPECT_TRUE(page.width() == client.width() - 16 || page.height() == client.height() - 16);
    EXPECT_LE(page.bottom(), client.height());

    // The status line keeps to the page number.
    for (int i = 0; i < 200; ++i)
        source->AppendRow({ QString::number(i) });
    // Two hundred rows give more than one page, so the status line must show the page count and
    // not the columns note.
    form->RequestLayout();
    ASSERT_TRUE(form->WaitForLayout());
    ASSERT_GT(form->PageCount(), 1);
    EXPECT_EQ(
        form->StatusBar()->currentMessage(), QString("Страница 1 из %1").arg(form->PageCount()));
    EXPECT_TRUE(label->isVisible());

    // Narrow enough, they all fit and the note goes.
    source->Columns.resize(5);
    // Back to the first five columns, the page turns portrait again and the note hides.
    form->RequestLayout();
    ASSERT_TRUE(form->WaitForLayout());
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(form->Printer()->Orientation(), poPortrait);
}

TEST_F(RptFormTest, PageBoxAndFirstAndLastPageButtons)
{
    auto form = Show(30);
    QLineEdit* box = form->PageBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(form->FirstPageAction()->isVisible());
    EXPECT_TRUE(form->LastPageAction()->isVisible());
    EXPECT_EQ(box->text(), "1");
    // The label shows "из" and the count, while the box holds only the current page.
    EXPECT_EQ(form->PageCountLabel()->text(), "из 30");
    EXPECT_FALSE(form->FirstPageAction()->isEnabled());

    form->LastPageAction()->trigger();
    EXPECT_EQ(form->PageIndex(), 30);
    EXPECT_EQ(box->text(), "30");
    EXPECT_FALSE(form->LastPageAction()->isEnabled());
    EXPECT_FALSE(form->NextPageAction()->isEnabled());
    EXPECT_TRUE(form->FirstPageAction()->isEnabled());
    form->FirstPageAction()->trigger();
    EXPECT_EQ(form->PageIndex(), 1);

    // Typed as the user does: a number and Enter go there; a number past the end goes to
    // the last page, and the box shows where it went.
    struct {
        const char* Typed;
        int Page;
    } Cases[] = { { "17", 17 }, { "2", 2 }, { "999", 30 }, { "1", 1 } };
    // "999" is past the 30 pages and lands on page 30; the box then shows 30, not what was typed.
    for (const auto& C : Cases) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, C.Typed);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(form->PageIndex(), C.Page) << C.Typed;
        EXPECT_EQ(box->text(), QString::number(C.Page)) << C.Typed;
        EXPECT_EQ(form->StatusBar()->currentMessage(), QString("Страница %1 из 30").arg(C.Page))
            << C.Typed;
    }
    form->NextPageAction()->trigger();
    EXPECT_EQ(box->text(), "2") << "the box follows the other buttons";

    // A 2 x 2 report counts sheets in the box as well.
    form->GridPrintBox()->click();
    // After the grid is set and laid out, 30 pages at four per sheet make ceil(30 / 4) = 8 sheets.
    form->RequestLayout();
    ASSERT_TRUE(form->WaitForLayout());
    EXPECT_EQ(form->PageCountLabel()->text(), "из 8");

    // A one-page report hides the page box and the first and last page buttons.
    auto single = Show(1);
    EXPECT_FALSE(single->PageBox()->isVisible());
    EXPECT_FALSE(single->LastPageAction()->isVisible());
}

TEST_F(RptFormTest, CtrlKeysJumpToTheEdges)
{
    auto form = Show(1);
    form->ZoomList()->setCurrentIndex(0); // 200%
    emit form->ZoomList()->activated(0);
    QApplication::processEvents();
    QScrollBar* v = form->ScrollBox()->verticalScrollBar();
    QScrollBar* h = form->ScrollBox()->horizontalScrollBar();
    // At 200% the page is larger than the viewport, so the scroll bars have room to move.
    ASSERT_GT(v->maximum(), 0);
    form->PagePanel()->setFocus();
    QTest::keyClick(form->PagePanel(), Qt::Key_Down);
    EXPECT_EQ(v->value(), v->singleStep()); // one step, however many widgets see the key
    // Ctrl+PageDown goes to the bottom, End alone to the right edge, and Ctrl+Home to the top
    // left.
    QTest::keyClick(form->PagePanel(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(form->PagePanel(), Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    QTest::keyClick(form->PagePanel(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(h->value(), 0);
}

TEST_F(RptFormTest, PrintRangeIsRememberedForThePrintButton)
{
    QTemporaryDir dir;
    auto form = Show(5);
    const QString pdf = dir.filePath("out.pdf");
    form->Device().setOutputFormat(QPrinter::PdfFormat);
    form->Device().setOutputFileName(pdf);
    // PrintAfterLayout prints pages 2 to 3 once the layout ends, and the form keeps that range for
    // Print.
    form->PrintAfterLayout(TRptForm::prPages, 2, 3);
    ASSERT_TRUE(form->WaitForLayout());
    auto pagesIn = [](const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Each page object is counted by "/Type /Page" followed by a newline, so the "/Type
        // /Pages" tree node is not counted.
        return int(f.readAll().count("/Type /Page\n"));
    };
    EXPECT_EQ(pagesIn(pdf), 2);
    QFile::remove(pdf);
    // Print with no arguments reuses the remembered 2-to-3 range, so the new file has two pages
    // too.
    form->Print();
    ASSERT_TRUE(form->WaitForLayout());
    EXPECT_EQ(pagesIn(pdf), 2);
}

// Returns -1 for a file that cannot be opened, which no page count can equal.
int PdfPagesIn(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count("/Type /Page\n"));
}

TEST_F(RptFormTest, PrintWithoutAPrinterOffersAPdf)
{
    QTemporaryDir dir;
    auto form = Show(3);
    // This is what a machine without any printer installed gives the window.
    form->Device().setOutputFormat(QPrinter::PdfFormat);
    form->Device().setOutputFileName(QString());
    QStringList questions;
    bool answer = false;
    QStringList captions;
    // The fixture's question sink is replaced, so this test counts the questions itself and sets
    // each answer.
    form->SetMessageSink([this](const QString& m) { fMessages << m; });
    form->SetQuestionSink([&](const QString& q) {
        questions << q;
        return answer;
    });
    const QString pdf = dir.filePath("journal.pdf");
    // The save-name sink takes the file dialog's place and always returns pdf; captions records
    // each call.
    form->SetSaveNameSink([&](const QString& caption, const QString&, const QString&, QString*) {
        captions << caption;
        return pdf;
    });

    form->Print();
    ASSERT_TRUE(form->WaitForLayout());
    // «Нет» to the printer question ends the print without asking for a file name.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), "Принтер не установлен. Сохранить отчёт в файл PDF?");
    EXPECT_TRUE(captions.isEmpty()) << "«Нет» asks for no file";
    EXPECT_FALSE(QFile::exists(pdf));

    answer = true;
    form->Print();
    ASSERT_TRUE(form->WaitForLayout());
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(captions, QStringList { "Сохранить отчёт в файл PDF" });
    EXPECT_EQ(PdfPagesIn(pdf), 3);
    // The questions went to the local sink, so fMessages holds only the saved message.
    EXPECT_EQ(fMessages, QStringList { "Отчёт сохранён: " + pdf });
}

TEST_F(RptFormTest, SavesAskBeforeReplacingAFileAndSayWhereTheReportWent)
{
    // Every way the window writes a file: «Печать» without a printer, the page save as a
    // metafile or as the whole report in PDF, and «Печать» again to the file the print
    // dialog chose.
    const QString emf = "Enhanced Metafiles (*.emf)";
    const QString pdf = "Документ PDF, весь отчёт (*.pdf)";
    struct {
        const char* Name;
        const char* File;
        QString Filter; // the page save's file type; empty for «Печать»
        bool ToPrinterFile;
    } Cases[] = {
        { "print without a printer", "journal.pdf", {}, false },
        { "page as a metafile", "page.emf", emf, false },
        { "page save as PDF", "all.pdf", pdf, false },
        { "print to the dialog's file", "printed.pdf", {}, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        QTemporaryDir dir;
        const QString file = dir.filePath(C.File);
        auto form = Show(2);
        form->Device().setOutputFormat(QPrinter::PdfFormat);
        form->Device().setOutputFileName(C.ToPrinterFile ? file : QString());
        form->SetQuestionSink([&](const QString& q) {
            fQuestions << q;
            // The printer question is always answered yes, so each case reaches the replace
            // question, which fAnswer decides.
            return q.startsWith("Принтер не установлен") || fAnswer;
        });
        form->SetSaveNameSink([&](const QString&, const QString&, const QString&, QString* filter) {
            // The filter chosen in the dialog decides whether the page save writes a metafile or
            // the whole report as a PDF.
            if (!C.Filter.isEmpty())
                *filter = C.Filter;
            return file;
        });
        auto save = [&] {
            fQuestions.clear();
            fMessages.clear();
            if (C.Filter.isEmpty())
                form->Print();
            else
                form->SavePage();
            ASSERT_TRUE(form->WaitForLayout());
        };
        auto replaceAsked = [&] {
            return fQuestions.contains(
                QString("Файл «%1» уже существует. Заменить его?").arg(file));
        };

        save(); // a new file: nothing to ask
        EXPECT_FALSE(replaceAsked());
        EXPECT_EQ(fMessages, QStringList { "Отчёт сохранён: " + file });
        ASSERT_TRUE(QFile::exists(file));

        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("earlier report");
        old.close();
        // With «Нет» the file keeps its bytes and no saved message appears.
        fAnswer = false;
        save();
        EXPECT_TRUE(replaceAsked()) << fQuestions.join(u'|').toStdString();
        EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "earlier report") << "«Нет» keeps the file";
        old.close();

        fAnswer = true;
        // With «Да» the file is replaced and the message names it.
        save();
        EXPECT_TRUE(replaceAsked());
        EXPECT_EQ(fMessages, QStringList { "Отчёт сохранён: " + file });
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_NE(old.readAll(), "earlier report");
    }
}

TEST_F(RptFormTest, AFailedPrintIsReportedAndThePrinterStaysUsable)
{
    // No file at all is what a machine without printers starts with; the second cannot be
    // created.
    for (const QString& target : { QString(), QStringLiteral("no/such/folder/out.pdf") }) {
        SCOPED_TRACE(target.toStdString());
        fMessages.clear();
        QTemporaryDir dir;
        auto form = Show(2);
        form->SetMessageSink([this](const QString& m) { fMessages << m; });
        form->Device().setOutputFormat(QPrinter::PdfFormat);
        // The empty name stays empty; the other is placed under the temporary folder, where
        // "no/such/folder" does not exist.
        form->Device().setOutputFileName(target.isEmpty() ? target : dir.filePath(target));
        form->PrintAfterLayout(TRptForm::prAll);
        ASSERT_TRUE(form->WaitForLayout());
        // Each target gives exactly one message: the failure.
        ASSERT_EQ(fMessages.size(), 1);
        EXPECT_TRUE(fMessages.first().startsWith("Отчёт не напечатан"))
            << fMessages.first().toStdString();
        // The failed job must not leave the printer active, so the next Print starts a fresh job.
        EXPECT_NE(form->Device().printerState(), QPrinter::Active);

        // What "Печать в файл (PDF)" in the print dialog does next.
        const QString pdf = dir.filePath("out.pdf");
        // The format is switched away and back before the name is set, and the name must stick.
        form->Device().setOutputFormat(QPrinter::NativeFormat);
        form->Device().setOutputFormat(QPrinter::PdfFormat);
        form->Device().setOutputFileName(pdf);
        EXPECT_EQ(form->Device().outputFileName(), pdf);
        form->Print();
        ASSERT_TRUE(form->WaitForLayout());
        // Both pages reach the file, and a second message reports it.
        EXPECT_EQ(PdfPagesIn(pdf), 2);
        ASSERT_EQ(fMessages.size(), 2);
        EXPECT_EQ(fMessages.last(), "Отчёт сохранён: " + pdf);
    }
}

TEST_F(RptFormTest, SavesTheShownPage)
{
    QTemporaryDir dir;
    auto form = Show(2);
    // SetPageIndex(2) picks the second page, which SavePageTo writes.
    form->SetPageIndex(2);
    QString error;
    ASSERT_TRUE(form->SavePageTo(dir.filePath("page2.emf"), &error)) << error.toStdString();
    QFile file(dir.filePath("page2.emf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(44);
    ASSERT_EQ(head.size(), 44);
    // Bytes 40 to 43 of an EMF header hold the " EMF" signature.
    EXPECT_EQ(head.mid(40, 4), QByteArray(" EMF"));

    // A journal database under the name chosen in the dialog is kept as it was.
    const QString db = dir.filePath("vsk-msk.emf");
    // The 16-byte SQLite header marks a database, while the name ends in .emf, so content, not
    // extension, causes the refusal.
    const QByteArray journal = QByteArray("SQLite format 3\0", 16) + QByteArray(200, 'j');
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal);
    }
    EXPECT_FALSE(form->SavePageTo(db, &error));
    EXPECT_TRUE(error.startsWith("Отчёт не записан")) << error.toStdString();
    QFile kept(db);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The refused save leaves every byte in place.
    EXPECT_EQ(kept.readAll(), journal);
}

// The window's saves take the same refusal as the command line's: a socket under the chosen
// name would otherwise be replaced by the report.
TEST_F(RptFormTest, SavesRefuseWhatIsNoRegularFile)
{
    QTemporaryDir dir;
    auto form = Show(2);
    form->SetMessageSink([this](const QString& m) { fMessages << m; });
    for (const char* kind : { "emf", "pdf" }) {
        const QString name = dir.filePath(QStringLiteral("socket.") + kind);
        ASSERT_TRUE(MakeSocket(name));
        // The filter is picked out of the dialog's ";;"-separated list by its extension, so each
        // pass takes the metafile or the PDF path of SavePage.
        form->SetSaveNameSink(
            [&](const QString&, const QString&, const QString& filters, QString* filter) {
                *filter = filters.split(";;").filter(QStringLiteral("*.") + kind).value(0);
                return name;
            });
        fMessages.clear();
        form->SavePage();
        // Each save gives one message: the refusal naming «сокет».
        ASSERT_EQ(fMessages.size(), 1) << kind;
        EXPECT_TRUE(
            fMessages.first().startsWith("Отчёт не записан") && fMessages.first().contains("сокет"))
            << kind << ": " << fMessages.first().toStdString();
        // The socket is still a socket after the refused save.
        EXPECT_EQ(TypeOf(name), mode_t(S_IFSOCK)) << kind << ": replaced";
    }
}

TEST_F(RptFormTest, ClosingDuringALayoutWaitsForTheWorker)
{
    // At 20 ms a page over 50 pages the layout runs about a second, long enough to close the form
    // midway.
    fLayout.StepMs->store(20);
    fLayout.Pages->store(50);
    auto form = std::make_unique<TRptForm>(fLayout.Function());
    form->show();
    // Polls up to 500 times at 10 ms each for the worker to start.
    for (int i = 0; i < 500 && !form->Processing(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(form->Processing());
    form.reset(); // must neither hang nor crash
    // The close stops the layout between pages rather than waiting for all of them.
    EXPECT_LT(fLayout.LaidOut->load(), 50);
    EXPECT_EQ(fLayout.Runs->load(), 1) << "the layout ran to its end before the close returned";
}

TEST_F(RptFormTest, ARefreshHoldsOneDocumentAndNoCopyOfTheJournal)
{
    // A copy of selected rows is what the main window hands over; it is the layout's alone.
    std::weak_ptr<const TReportSource> copied;
    auto form = std::make_unique<TRptForm>(TRptForm::JournalLayout());
    form->SetSourceProvider([&copied]() -> TRptForm::TSourceReader {
        auto source = std::make_shared<TReportSource>();
        source->Columns.push_back({ QStringLiteral("a"), 64, true });
        for (int i = 0; i < 300; ++i)
            source->AppendRow({ QString::number(i) });
        // copied watches the provider's source without keeping it alive.
        copied = source;
        // The reader hands the source out as const, and the form reaches it only through this
        // lambda.
        return [source] { return std::shared_ptr<const TReportSource>(source); };
    });
    form->show();
    ASSERT_TRUE(form->WaitForLayout());
    ASSERT_GT(form->PageCount(), 1);
    // Once the layout is done, nothing in the form still owns the source.
    EXPECT_TRUE(copied.expired()) << "the window keeps the journal's copy after its layout";
    // The first recorded page lives only as long as the form's document does.
    std::weak_ptr<const TRecordedPage> page = form->Printer()->GetMetafile(1);
    ASSERT_FALSE(page.expired());
    form.reset();
    // Destroying the form frees the page, so nothing else holds it.
    EXPECT_TRUE(page.expired());
}

TEST_F(RptFormTest, TheOldDocumentGoesWhenItsRefreshStarts)
{
    fLayout.StepMs->store(20);
    auto form = Show(10);
    // The old document's first page is watched without being kept alive.
    std::weak_ptr<const TRecordedPage> page = form->Printer()->GetMetafile(1);
    ASSERT_FALSE(page.expired());
    form->RequestLayout();
    for (int i = 0; i < 500 && !form->Processing(); ++i)
        QTest::qWait(5);
    ASSERT_TRUE(form->Processing());
    // By the time the refresh is under way the old page is gone, so at most one document is held.
    EXPECT_TRUE(page.expired()) << "a refresh holds the document it replaces";
    ASSERT_TRUE(form->WaitForLayout());
    // The refresh still ends with all ten pages.
    EXPECT_EQ(form->PageCount(), 10);
}

TEST_F(RptFormTest, PrintButtonsShowAPrinterAndAPageSetUp)
{
    auto form = Show(1);
    struct {
        const char* Action;
        QStyle::StandardPixmap Taken; // the unrelated picture the button once showed
    } cases[] = { { "tbtPrint", QStyle::SP_DialogApplyButton },
        { "tbtPrinterSetupDialog", QStyle::SP_FileDialogInfoView } };
    for (const auto& c : cases) {
        auto* action = form->findChild<QAction*>(c.Action);
        ASSERT_TRUE(action) << c.Action;
        // Both images are compared as ARGB32, so a difference in format alone cannot make them
        // unequal.
        const QImage image = action->icon().pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << c.Action;
        EXPECT_NE(image, form->style()->standardIcon(c.Taken).pixmap(16, 16).toImage().convertToFormat(
                             QImage::Format_ARGB32))
            << c.Action;
        // Both pictures are sheets of paper in dark outline.
        int paper = 0;
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor px = image.pixelColor(x, y);
                // Opaque pixels with lightness above 240 count as paper and mostly opaque ones
                // below 80 as ink; more than 8 of each means a dark outline around a light sheet.
                if (px.alpha() == 255 && px.lightness() > 240)
                    ++paper;
                if (px.alpha() > 200 && px.lightness() < 80)
                    ++ink;
            }
        EXPECT_GT(paper, 8) << c.Action;
        EXPECT_GT(ink, 8) << c.Action;
    }
}

TEST_F(RptFormTest, AFailingLayoutIsReportedAndTheWindowStays)
{
    // The layout throws before it makes any printer.
    auto form = std::make_unique<TRptForm>([](const TReportRequest&,
                                               const TReportProgress&) -> std::unique_ptr<TReportPrinter> {
        throw std::runtime_error("нет связи с базой");
    });
    form->SetMessageSink([this](const QString& m) { fMessages << m; });
    form->show();
    // The result is not checked; the message shows that the layout failed.
    form->WaitForLayout(2000);
    ASSERT_EQ(fMessages.size(), 1);
    // The exception's text is shown as it stands.
    EXPECT_EQ(fMessages.first(), "нет связи с базой");
    // With no document made, the count stays at 1.
    EXPECT_EQ(form->PageCount(), 1);
}

} // namespace
