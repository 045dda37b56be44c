/*
 * Decides which folder holds the journal's data files and prepares it. The process's facts are
 * gathered first: the command line, the machine-wide registry value, the program folder and the
 * environment. ChooseDataFolder then picks from those facts alone in a fixed order of priority.
 * PrepareDataFolder creates and seeds only folders the program chose by itself, and
 * JournalPlaceText describes a connection's journal for the user.
 */
#include "journal/DataFolder.h"

#include "journal/DemoJournal.h"
#include "platform/db/ConnectionSecrets.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/registry/RegApi.h"
#include "platform/registry/RegPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

// A relative folder would move with the current directory; the XDG rules ignore one too.
QString Absolute(const QString& folder)
{
    // An empty or relative path becomes empty, so the caller falls through to the next source;
    // "/srv//lab/" becomes "/srv/lab".
    return !folder.isEmpty() && QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
}

} // namespace

TDataFolder ChooseDataFolder(const TDataFolderFacts& facts)
{
    if (!facts.CommandLine.isEmpty())
        return { QDir(facts.CommandLine).absolutePath(), dfCommandLine };
    if (const QString lab = Absolute(facts.MachineWide); !lab.isEmpty())
        return { lab, dfMachineWide };
    if (facts.ProgramWritable && !facts.Program.isEmpty())
        return { QDir::cleanPath(facts.Program), dfProgram };
    QString base = Absolute(facts.XdgDataHome);
    if (base.isEmpty()) {
        const QString home = Absolute(facts.Home);
        // With XDG_DATA_HOME unset and HOME /home/u, the base is /home/u/.local/share; Qt's home
        // path is used only when HOME is empty or relative.
        base = (home.isEmpty() ? QDir::homePath() : home) + QStringLiteral("/.local/share");
    }
    return { base + QStringLiteral("/veskor"), dfUser };
}

QString MachineWideDataFolder()
{
    THKey key = 0;
    // A missing key means the setting is unset and gives an empty result.
    if (RegOpenKeyEx(
            HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Ormelin\\veskor"), KEY_READ, &key)
        != ERROR_SUCCESS)
        return {};
    QString folder;
    uint32_t type = 0;
    uint32_t size = 0;
    const QString name = QStringLiteral("DataDir");
    // The first query passes no buffer and only learns the type and size; only string types of at
    // least one UTF-16 unit are read.
    if (RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ) && size >= 2) {
        std::vector<uint8_t> data(size);
        if (RegQueryValueEx(key, name, &type, data.data(), &size) == ERROR_SUCCESS) {
            // A string value is UTF-16 with its terminating zero.
            folder = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(data.data()), qsizetype(size / 2));
            // The value may hold its terminating zero, so the text is cut at the first zero.
            if (const qsizetype zero = folder.indexOf(QChar(0)); zero >= 0)
                folder.truncate(zero);
        }
    }
    RegCloseKey(key);
    return folder.trimmed();
}

TDataFolderFacts CurrentDataFolderFacts(const QString& commandLine)
{
    TDataFolderFacts facts;
    facts.CommandLine = commandLine;
    // A command-line folder wins outright, so neither the registry nor the environment is read.
    if (!commandLine.isEmpty())
        return facts;
    facts.MachineWide = MachineWideDataFolder();
    facts.Program = QCoreApplication::applicationDirPath();
    // Run by root, the installed program could write beside itself into /usr/bin.
    facts.ProgramWritable = !ProgramIsInstalled() && QFileInfo(facts.Program).isWritable();
    facts.XdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    facts.Home = qEnvironmentVariable("HOME");
    return facts;
}

QString PrepareDataFolder(const TDataFolder& folder)
{
    // A command-line or program folder is left exactly as it is.
    if (folder.Source != dfUser && folder.Source != dfMachineWide)
        return {};
    if (!QDir().mkpath(folder.Path))
        return QStringLiteral("Не удалось создать папку данных %1").arg(folder.Path);
    try {
        // A record count of 0 makes an empty journal, and files already present are kept.
        DemoJournal::EnsureFiles(folder.Path, 0);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return {};
}

QString JournalPlaceText(const TDbConnection& connection)
{
    QString journal = connection.FilePath();
    const QString cs = connection.ConnectionString();
    if (journal.isEmpty()) {
        // The connection counts as the embedded file when it equals the default string, ignoring
        // case, and no ODBC source is named by its text from the fifth character on.
        const bool embedded
            = cs.compare(TDbConnection::DefaultConnectionString(), Qt::CaseInsensitive) == 0
            && !OdbcDataSourceExists(cs.mid(4));
        journal = embedded ? QDir(connection.DataDir()).filePath(TDbConnection::JournalFileName())
                           : MaskConnectionSecrets(cs);
    }
    // The two lines are joined by a carriage return.
    return QStringLiteral("Журнал: %1\rПапка данных: %2")
        .arg(QDir::toNativeSeparators(journal), QDir::toNativeSeparators(connection.DataDir()));
}
