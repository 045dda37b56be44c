#include "report/ReportTarget.h"

#include "platform/db/FileIdentity.h"
#include "platform/db/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool StatOf(const QString& fileName, struct stat* st)
{
    return !fileName.isEmpty() && ::stat(QFile::encodeName(fileName).constData(), st) == 0;
}

// Only a regular file's header is read, through a handle that is checked to lead to one:
// opened without waiting, a FIFO put in the file's place meanwhile cannot block the read.
bool IsSqliteDatabase(const QString& fileName)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    const int handle = ::open(
        QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat st;
    char header[16];
    const bool database = ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode)
        && ::pread(handle, header, sizeof header, 0) == ssize_t(sizeof header)
        && std::memcmp(header, magic.constData(), sizeof header) == 0;
    ::close(handle);
    return database;
}

QString KindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("папка");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("устройство");
    if (S_ISSOCK(mode))
        return QStringLiteral("сокет");
    if (S_ISFIFO(mode))
        return QStringLiteral("канал");
    return QStringLiteral("особый файл");
}

QString ErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

} // namespace

QString ReportTargetRefusal(
    const QString& fileName, const QStringList& protectedFiles, bool streamAccepted)
{
    struct stat st;
    // A file that does not exist yet cannot be anything that must be kept.
    if (!StatOf(fileName, &st))
        return QString();
    const QString shown = QDir::toNativeSeparators(fileName);
    const bool stream = S_ISFIFO(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(stream && streamAccepted))
        return QStringLiteral("Отчёт не записан: «%1» — %2, а не обычный файл. Укажите для "
                              "отчёта другое имя файла.")
            .arg(shown, KindText(st.st_mode));
    if (stream)
        return QString();
    for (const QString& kept : protectedFiles)
        if (!kept.isEmpty() && SameFile(fileName, kept))
            return QStringLiteral("Отчёт не записан: «%1» — файл журнала (база данных, её шаблон "
                                  "или архив). Укажите для отчёта другое имя файла.")
                .arg(shown);
    if (IsSqliteDatabase(fileName))
        return QStringLiteral("Отчёт не записан: «%1» — файл базы данных. Укажите для отчёта "
                              "другое имя файла.")
            .arg(shown);
    return QString();
}

bool IsStreamTarget(const QString& fileName)
{
    struct stat st;
    return StatOf(fileName, &st) && S_ISFIFO(st.st_mode);
}

bool WriteReportFile(
    const QString& fileName, const std::function<QString(QIODevice&)>& write, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, why);
        return false;
    };
    if (IsStreamTarget(fileName)) {
        // The program at the other end reads the report as it comes; there is nothing to
        // replace. Opening waits for that program, as any writer into a FIFO does.
        const int handle
            = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (handle < 0)
            return fail(ErrorText(errno));
        struct stat st;
        if (::fstat(handle, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            ::close(handle);
            return fail(QStringLiteral("файл заменён другим во время записи"));
        }
        QFile file;
        if (!file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(handle);
            return fail(file.errorString());
        }
        const QString why = write(file);
        if (!why.isEmpty())
            return fail(why);
        if (!file.flush())
            return fail(file.errorString());
        return true;
    }
    // Written beside the target and moved over it when complete, so a failed save never
    // leaves a broken file in place of a good one. A name that is a link is followed, and
    // the file it leads to is the one whose folder decides the mode.
    const QFileInfo info(fileName);
    const QString folder
        = info.exists() ? QFileInfo(info.canonicalFilePath()).absolutePath() : info.absolutePath();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (const int rc = MakeFilePrivate(file.handle(), folder)) {
        file.cancelWriting();
        return fail(ErrorText(rc));
    }
    const QString why = write(file);
    if (!why.isEmpty()) {
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

int MakeReportFilePrivate(const QString& fileName)
{
    if (IsStreamTarget(fileName))
        return 0;
    const int handle = ::open(QFile::encodeName(fileName).constData(),
        O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (handle < 0)
        return errno;
    struct stat st;
    int rc = ::fstat(handle, &st) == 0 ? 0 : errno;
    if (rc == 0 && S_ISREG(st.st_mode))
        rc = MakeFilePrivate(handle, QFileInfo(fileName).absolutePath());
    ::close(handle);
    return rc;
}

QStringList DatabaseCompanionFiles(const QString& databaseFile)
{
    return { databaseFile + QStringLiteral("-journal"), databaseFile + QStringLiteral("-wal"),
             databaseFile + QStringLiteral("-shm") };
}
