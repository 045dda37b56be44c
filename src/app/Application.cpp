/*
 * A QApplication subclass that registers the icon resource and turns exceptions thrown in event
 * handlers into a logged error message box. It can quit after a window's first paint, which the
 * startup benchmark relies on. It also installs the Russian Qt translation along with the
 * program's own translator.
 */
#include "app/Application.h"

#include "app/ProgramTranslator.h"
#include "messages/MsgDlg.h"
#include "messages/Trace.h"
#include "platform/db/DbError.h"

#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <QLibraryInfo>
#include <QTranslator>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The icon lives in a static library, whose resources are not registered on their own.
    Q_INIT_RESOURCE(icons);
    setWindowIcon(QIcon(QStringLiteral(":/icons/veskor.svg")));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        // An EDatabaseError or std::exception escaping an event handler stops here instead of
        // unwinding through Qt's event loop. It is traced and shown, and the event is reported as
        // unhandled.
        return QApplication::notify(receiver, event);
    } catch (const EDatabaseError& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    TraceText(message, TRACE_ERROR);
    ShowMsgDlg(message, { bOk, iHAND }, Title());
    return false;
}

namespace {

class TFirstPaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter always returns false, so the paint still reaches the window.
        if (event->type() == QEvent::Paint) {
            // The quit is queued so the paint in progress completes first.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            // The filter removes itself, so later paints do not queue more quits. The watch is
            // parented to the window and is deleted with it.
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

void TApplication::QuitAfterFirstPaint(QWidget* window)
{
    window->installEventFilter(new TFirstPaintWatch(window));
}

void TApplication::InstallTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A translator that fails to load is deleted rather than installed.
    for (const char* name : { "qtbase_ru" }) {
        auto* translator = new QTranslator(this);
        if (translator->load(QString::fromLatin1(name), folder))
            installTranslator(translator);
        else
            delete translator;
    }
    // The program's translator is installed last, and Qt consults the most recently installed
    // translator first, so its texts take precedence.
    installTranslator(new TProgramTranslator(this));
}
