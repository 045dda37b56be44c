#include "journal/ProgramLocale.h"

#include <QByteArray>

namespace {

// Whether the environment names no language for Qt's system locale (C, POSIX or nothing),
// read in the order Qt reads it.
bool EnvironmentHasNoLanguage()
{
    QByteArray name = qgetenv("LC_ALL");
    if (name.isEmpty())
        name = qgetenv("LANG");
    return name.isEmpty() || name == "C" || name.startsWith("C.") || name == "POSIX";
}

} // namespace

QLocale ProgramLocale(const QLocale& system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

void ChooseProgramLocale()
{
    // Qt's own dialogs format with the system locale (the file dialog's dates), which Qt
    // reads from the environment once, at its first use. On a machine without a language it
    // is read while the environment names Russian, and the environment is put back at once,
    // before the C library reads it: glibc may have no Russian locale installed, and would
    // then drop the UTF-8 character set too.
    if (EnvironmentHasNoLanguage()) {
        const bool had = qEnvironmentVariableIsSet("LC_ALL");
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "ru_RU.UTF-8");
        (void)QLocale::system();
        if (had)
            qputenv("LC_ALL", saved);
        else
            qunsetenv("LC_ALL");
    }
    QLocale::setDefault(ProgramLocale(QLocale::system()));
}
