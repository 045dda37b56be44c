/*
 * Drives the message dialog through ShowMsgDlg in a test application. WhenModal arms a handler
 * that receives the modal window, records what it shows in TShown and answers it by a click or a
 * key; ShowMsgDlg then returns the result. The cases cover button sets with their captions,
 * results and width, Enter and Escape, the title, line breaks and height, and the icon chosen from
 * the icon bits. They also cover trace logging, refusal of a nested message, messages from other
 * threads shown one at a time by the main thread, the platform message box when the factory
 * throws, and the sound for each icon.
 */
#include "TestApplication.h"
#include "messages/MessageSound.h"
#include "messages/MsgDlg.h"
#include "messages/MyMsgDlg.h"
#include "messages/Trace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

class MsgDlgTest : public ::testing::Test {
protected:
    // Makes sure the test application exists before any dialog is built.
    void SetUp() override { TestApplication(); }
};

// Runs the event loop until done() holds or five seconds have passed.
bool SpinUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tests done once more after the loop, so a condition met on the last pass still counts.
    return done();
}

// What a shown dialog looked like, taken while it is modal, since the dialog is gone by the time
// ShowMsgDlg returns.
struct TShown {
    QStringList Captions; // of the visible buttons, btn0 to Btn3
    QString Title;
    int Width = 0;
    int Height = 0;
    QString Memo;
    QImage Icon;
};

TShown Inspect(TMyMsgDlg* dlg)
{
    TShown s;
    // Hidden buttons are skipped, so Captions holds only the shown ones, in the order the four
    // members are listed.
    for (QPushButton* b : { dlg->btn0, dlg->btn1, dlg->btn2, dlg->Btn3 }) {
        if (!b->isVisible())
            continue;
        s.Captions << b->text();
    }
    s.Title = dlg->windowTitle();
    s.Width = dlg->width();
    s.Height = dlg->height();
    s.Memo = dlg->Memo->toPlainText();
    s.Icon = dlg->Image->pixmap().toImage();
    return s;
}

// Returns the first visible push button whose caption matches exactly, ampersand included, or
// null.
QPushButton* ButtonByText(QWidget* dlg, const QString& text)
{
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// Shows a message, records how it looked, and answers it with the given action.
int ShowAndAnswer(const QString& text, TButtonSet buttons, const QString& caption,
    const std::function<void(QWidget*)>& answer, TShown* shown = nullptr)
{
    // The handler is armed before ShowMsgDlg, which blocks until the dialog is answered. answer
    // and shown are captured by value because the handler runs later, from the modal loop.
    WhenModal([answer, shown](QWidget* w) {
        if (shown) {
            if (auto* dlg = qobject_cast<TMyMsgDlg*>(w))
                *shown = Inspect(dlg);
        }
        answer(w);
    });
    return ShowMsgDlg(text, buttons, caption);
}

std::function<void(QWidget*)> Click(const QString& caption)
{
    // Reports a failure when the caption is not shown, rather than clicking some other button.
    return [caption](QWidget* w) {
        if (QPushButton* b = ButtonByText(w, caption))
            b->click();
        else
            ADD_FAILURE() << "no button " << caption.toStdString();
    };
}

std::function<void(QWidget*)> Press(int key)
{
    return [key](QWidget* w) {
        QWidget* target = QApplication::focusWidget();
        // Sends the key to the focused widget when it belongs to the dialog, and otherwise to the
        // dialog itself, so the default button and Escape act as they would for a user.
        QTest::keyClick(target && target->window() == w ? target : w, Qt::Key(key));
    };
}

QImage IconImage(QStyle::StandardPixmap which)
{
    // The style's standard icon drawn at 32 by 32, the size it is compared at against the dialog's
    // icon.
    return QApplication::style()->standardIcon(which).pixmap(QSize(32, 32)).toImage();
}

}

TEST_F(MsgDlgTest, ButtonSetsCaptionsAndResults)
{
    // When ok and no are both set, only the No button shows and it answers mrNo. Four buttons make
    // the window 302 wide, against 262 for up to three.
    struct TCase {
        const char* name;
        TButtonSet buttons;
        QStringList captions;
        int width;
        QList<QPair<QString, int>> clicks;
    } cases[] = {
        { "ok", { bOk }, { "O&K" }, 262, { { "O&K", mrOk } } },
        { "ok cancel", { bOk, bCancel }, { "O&K", "&Отмена" }, 262,
            { { "O&K", mrOk }, { "&Отмена", mrCancel } } },
        { "yes no", { bYes, bNo }, { "&Да", "&Нет" }, 262,
            { { "&Да", mrYes }, { "&Нет", mrNo } } },
        { "yes no cancel", { bYes, bNo, bCancel }, { "&Да", "&Нет", "&Отмена" }, 262,
            { { "&Да", mrYes }, { "&Нет", mrNo }, { "&Отмена", mrCancel } } },
        { "ok and no share a button", { bOk, bNo }, { "&Нет" }, 262,
            { { "&Нет", mrNo } } },
        { "yes to all", { bYesToAll, bYes, bNo, bCancel },
            { "Да для всех", "&Да", "&Нет", "&Отмена" }, 302,
            { { "Да для всех", mrYesToAll }, { "&Да", mrYes }, { "&Нет", mrNo },
                { "&Отмена", mrCancel } } },
    };
    for (const TCase& c : cases) {
        for (const auto& [caption, expected] : c.clicks) {
            TShown shown;
            EXPECT_EQ(ShowAndAnswer("text", c.buttons, {}, Click(caption), &shown), expected)
                << c.name << " / " << caption.toStdString();
            EXPECT_EQ(shown.Captions, c.captions) << c.name;
            EXPECT_EQ(shown.Width, c.width) << c.name;
        }
        // Escape answers mrCancel for every set, including sets with no cancel button.
        EXPECT_EQ(ShowAndAnswer("text", c.buttons, {}, Press(Qt::Key_Escape)), mrCancel)
            << c.name << " / Escape";
    }
}

TEST_F(MsgDlgTest, EnterPressesTheOnlyOkButton)
{
    EXPECT_EQ(ShowAndAnswer("text", { bOk }, {}, Press(Qt::Key_Return)), mrOk);
}

TEST_F(MsgDlgTest, EnterAnswersAQuestionNo)
{
    // With the question icon, Enter gives No rather than the first button.
    EXPECT_EQ(ShowAndAnswer("text", { bYes, bNo, iQUESTION }, {}, Press(Qt::Key_Return)), mrNo);
}

TEST_F(MsgDlgTest, CaptionDefaultsToTessaline)
{
    // A caption holds for its own call only; an empty one goes back to the default title.
    TShown shown;
    ShowAndAnswer("text", { bOk }, {}, Click("O&K"), &shown);
    EXPECT_EQ(shown.Title, "Tessaline");
    ShowAndAnswer("text", { bOk }, "veskor2", Click("O&K"), &shown);
    EXPECT_EQ(shown.Title, "veskor2");
    ShowAndAnswer("text", { bOk }, {}, Click("O&K"), &shown);
    EXPECT_EQ(shown.Title, "Tessaline");
}

TEST_F(MsgDlgTest, CarriageReturnsBreakLinesAndTheWindowGrowsWithThem)
{
    TMyMsgDlg probe;
    const int lineHeight = QFontMetrics(probe.Memo->font()).height() + 2;
    const int iconHeight = TMsgForm::ButtonPanelHeight + 2 * TMsgForm::IconTop + 32;
    // The height is one line more than the text needs, plus the button panel and both borders, and
    // never less than the icon's height. The six-line case gives 7 line heights plus the panel and
    // borders.
    auto expectedHeight = [&](int lines) {
        return std::max((lines + 1) * lineHeight + TMsgForm::ButtonPanelHeight
                + 2 * TMsgForm::TextBorderWidth,
            iconHeight);
    };
    struct TCase {
        QString text;
        QString memo;
        int lines;
    } cases[] = {
        { "one", "one", 1 },
        { "VESKOR2\r\rЖурнал\r\rлаборатория\rстрока", "VESKOR2\n\nЖурнал\n\nлаборатория\nстрока",
            6 },
        { "a\r\nb\nc", "a\nb\nc", 3 },
    };
    for (const TCase& c : cases) {
        TShown shown;
        ShowAndAnswer(c.text, { bOk }, {}, Click("O&K"), &shown);
        EXPECT_EQ(shown.Memo, c.memo) << c.text.toStdString();
        EXPECT_EQ(shown.Height, expectedHeight(c.lines)) << c.text.toStdString();
    }

    TShown oneLine, wrapped;
    ShowAndAnswer("word", { bOk }, {}, Click("O&K"), &oneLine);
    // Sixty words on one line must wrap, so the window grows even though the text holds no line
    // break.
    ShowAndAnswer(QString("word ").repeated(60), { bOk }, {}, Click("O&K"), &wrapped);
    EXPECT_GT(wrapped.Height, oneLine.Height) << "a long paragraph gets the room of its lines";
}

TEST_F(MsgDlgTest, IconOfTheLowestIconBit)
{
    // A magenta window icon, unlike any style icon, shows whether the dialog falls back to the
    // program's icon when no icon bit is set.
    QPixmap own(32, 32);
    own.fill(Qt::magenta);
    QApplication::setWindowIcon(QIcon(own));
    struct TCase {
        const char* name;
        TButtonSet buttons;
        QImage icon;
    } cases[] = {
        { "none: the program's icon", { bOk }, own.toImage() },
        { "asterisk", { bOk, iASTERISK }, IconImage(QStyle::SP_MessageBoxInformation) },
        { "exclamation", { bOk, iEXCLAMATION }, IconImage(QStyle::SP_MessageBoxWarning) },
        { "hand", { bOk, iHAND }, IconImage(QStyle::SP_MessageBoxCritical) },
        { "question", { bOk, iQUESTION }, IconImage(QStyle::SP_MessageBoxQuestion) },
        { "lowest wins", { bOk, iQUESTION, iHAND, iASTERISK },
            IconImage(QStyle::SP_MessageBoxInformation) },
    };
    // In the last case the asterisk's information icon wins over question and hand.
    for (const TCase& c : cases) {
        TShown shown;
        ShowAndAnswer("text", c.buttons, {}, Click("O&K"), &shown);
        EXPECT_FALSE(shown.Icon.isNull()) << c.name;
        EXPECT_EQ(shown.Icon.convertToFormat(QImage::Format_ARGB32),
            c.icon.convertToFormat(QImage::Format_ARGB32))
            << c.name;
    }
    // Clears the window icon so later tests do not see it.
    QApplication::setWindowIcon(QIcon());
}

TEST_F(MsgDlgTest, MessageGoesToTheTrace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.log");
    ASSERT_TRUE(OpenTraceLog(path));
    ShowAndAnswer("Сообщение\rвторая", { bOk, iASTERISK }, {}, Click("O&K"));
    // Warnings are above the trace's threshold, so an error message leaves no line.
    ShowAndAnswer("Ошибка", { bOk, iHAND }, {}, Click("O&K"));
    ShowAndAnswer("Внимание", { bOk, iEXCLAMATION }, {}, Click("O&K"));
    CloseTraceLog();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // Only the information message is logged: a tab, the [MsgInfo] tag, the text with its carriage
    // return kept inside, and a carriage return and line feed at the end.
    EXPECT_TRUE(log.contains("\t[MsgInfo] Сообщение\rвторая\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("Ошибка")) << log.toStdString();
    EXPECT_FALSE(log.contains("Внимание")) << log.toStdString();
}

TEST_F(MsgDlgTest, NoSecondMessageWhileOneIsShowing)
{
    int nested = -1;
    int windows = 0;
    WhenModal([&](QWidget* first) {
        // A zero timer queues the nested call so it runs inside the first dialog's modal loop,
        // after this handler returns.
        QTimer::singleShot(0, [&, first] {
            nested = ShowMsgDlg("second", { bOk });
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TMyMsgDlg*>(w) && w->isVisible())
                    ++windows;
            ButtonByText(first, "&Да")->click();
        });
    });
    EXPECT_EQ(ShowMsgDlg("first", { bYes, bNo }), mrYes);
    // A message asked for while another is showing returns mrNone at once and opens no second
    // window.
    EXPECT_EQ(nested, mrNone);
    EXPECT_EQ(windows, 1);
}

TEST_F(MsgDlgTest, OtherThreadsAreShownByTheMainThreadOneAtATime)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<int> open { 0 };
    std::atomic<int> mostOpen { 0 };
    std::atomic<int> answered { 0 };
    bool allOnMainThread = true;

    // Answers every message that comes up until the workers are done; the driver left waiting
    // for one more message afterwards must not touch this test's state.
    auto active = std::make_shared<bool>(true);
    // Each run answers one message and arms the handler again after clicking, so all three worker
    // messages get answered.
    std::function<void(QWidget*)> answer = [&, active](QWidget* w) {
        if (!*active)
            return;
        // open counts the messages up at the same time; mostOpen above 1 would mean two were shown
        // together.
        mostOpen = std::max<int>(mostOpen, ++open);
        allOnMainThread = allOnMainThread && w->thread() == mainThread;
        // The 20 ms delay leaves time for another worker's message to open, if messages were not
        // shown one at a time.
        QTimer::singleShot(20, w, [&, w] {
            --open;
            ButtonByText(w, "&Нет")->click();
            WhenModal(answer);
        });
    };
    WhenModal(answer);

    int results[3] = {};
    std::thread workers[3];
    for (int i = 0; i < 3; ++i)
        workers[i] = std::thread([&, i] {
            results[i] = ShowMsgDlg(QString("worker %1").arg(i), { bYes, bNo });
            ++answered;
        });
    // The main thread has to run its event loop for the workers' messages to appear at all.
    EXPECT_TRUE(SpinUntil([&] { return answered == 3; }));
    for (std::thread& t : workers)
        t.join();
    for (int r : results)
        EXPECT_EQ(r, mrNo);
    EXPECT_EQ(mostOpen, 1);
    EXPECT_TRUE(allOnMainThread);
    *active = false;
}

TEST_F(MsgDlgTest, OtherThreadWaitsForTheMessageOnScreen)
{
    std::atomic<int> workerResult { -1 };
    std::thread worker;
    QWidget* mainDialog = nullptr;
    QString workerText;
    WhenModal([&](QWidget* w) {
        mainDialog = w;
        worker = std::thread([&] { workerResult = ShowMsgDlg("from worker", { bOk, bCancel }); });
        // Give the worker's request time to arrive while this message is still up.
        QTimer::singleShot(100, [&, w] {
            // After 100 ms the worker is still waiting, because its message cannot open while this
            // one is up.
            EXPECT_EQ(workerResult, -1);
            // The handler for the worker's message is armed before the main message is closed; it
            // reads the worker's text and cancels.
            WhenModal(
                [&](QWidget* second) {
                    workerText = qobject_cast<TMyMsgDlg*>(second)->Memo->toPlainText();
                    ButtonByText(second, "&Отмена")->click();
                },
                w);
            ButtonByText(w, "O&K")->click();
        });
    });
    EXPECT_EQ(ShowMsgDlg("main", { bOk }), mrOk);
    EXPECT_TRUE(SpinUntil([&] { return workerResult != -1; }));
    worker.join();
    EXPECT_EQ(workerResult, mrCancel);
    EXPECT_EQ(workerText, "from worker");
}

namespace {

class TFailingFactory : public TDlgFactory {
public:
    // DoCreate throws, so ShowMsgDlg cannot build its own dialog.
    TMyMsgDlg* DoCreate() override { throw std::runtime_error("no window"); }
};

}

TEST_F(MsgDlgTest, FallsBackToThePlatformMessageBox)
{
    TFailingFactory failing;
    SetDlgFactory(&failing);
    struct TCase {
        const char* name;
        TButtonSet buttons;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int expected;
    } cases[] = {
        { "ok cancel", { bOk, bCancel, iQUESTION }, QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Question, QMessageBox::Cancel, mrCancel },
        { "yes no cancel", { bYes, bNo, bCancel }, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::NoIcon, QMessageBox::No, mrNo },
        { "yes no", { bYes, bNo, iHAND }, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Critical, QMessageBox::Yes, mrYes },
        { "ok", { bOk, iEXCLAMATION }, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok,
            mrOk },
        { "yes to all alone", { bYesToAll, iASTERISK }, QMessageBox::Ok,
            QMessageBox::Information, QMessageBox::Ok, mrOk },
    };
    for (const TCase& c : cases) {
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, text;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << c.name;
            shown = box->standardButtons();
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            box->button(c.press)->click();
        });
        // The given caption is replaced by the default title, a carriage return becomes a line
        // feed, and a lone YesToAll maps to Ok.
        EXPECT_EQ(ShowMsgDlg("a\rb", c.buttons, "ignored"), c.expected) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_EQ(title, "Tessaline") << c.name;
        EXPECT_EQ(text, "a\nb") << c.name;
    }
    // Restores the default factory; the call after it checks that the dialog's own window shows
    // again.
    SetDlgFactory(nullptr);
    EXPECT_EQ(ShowAndAnswer("own again", { bOk }, {}, Click("O&K")), mrOk);
}

// Each icon bit has its own theme sound name. The beep plays when there is no icon or when the
// theme sound does not play, and no theme sound is tried without an icon.
TEST(MessageSound, EachIconHasItsThemeSoundAndTheBeepStandsInWhereNoneIsPlayed)
{
    const struct {
        TButtonSet Buttons;
        const char* Sound; // null: the beep alone
    } cases[] = {
        { { bOk, iHAND }, "dialog-error" },
        { { bOk, iEXCLAMATION }, "dialog-warning" },
        { { bOk, iASTERISK }, "dialog-information" },
        { { bYes, bNo, iQUESTION }, "dialog-question" },
        { { bOk }, nullptr },
    };
    for (const auto& c : cases) {
        for (const bool themePlays : { true, false }) {
            std::vector<std::string> played;
            int beeps = 0;
            TMessageSound sound;
            // Records each sound name asked for and answers with themePlays.
            sound.PlayThemeSound = [&](const char* name) {
                played.emplace_back(name);
                return themePlays;
            };
            sound.Beep = [&] { ++beeps; };
            sound.Play(c.Buttons);
            EXPECT_EQ(played.size(), c.Sound ? 1u : 0u);
            if (c.Sound && !played.empty())
                EXPECT_EQ(played.front(), c.Sound);
            EXPECT_EQ(beeps, c.Sound && themePlays ? 0 : 1) << (c.Sound ? c.Sound : "no icon");
        }
    }
    // The real service answers, playing or not, and never for a sound no theme has.
    EXPECT_FALSE(PlayThemeSound("veskor-no-such-sound"));
}
