/*
 * Saves a report's pages under a prefix so that a run stopped at any point leaves either the
 * earlier run's pages or a complete work folder that the next run finishes moving. Replace takes a
 * per-folder flock and finishes any earlier run's work folders (FinishRuns). It then writes each
 * page, synced, into a fresh "-new-" folder made by mkdtemp and renames that folder to "-done-" as
 * its commit point. MoveIntoPlace then removes stale pages and renames the new ones beside the
 * prefix. Errors travel as errno values and become a message only in Replace and
 * FinishEarlierRuns.
 */
#include "report/PageFileSet.h"

#include "platform/db/PrivateFile.h"
#include "platform/registry/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString ErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Opens the folder itself and fsyncs it so that creations and renames in it reach the disk;
// returns 0 or the errno of whichever call failed.
int SyncFolder(const QString& folder)
{
    const int handle = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    const int rc = ::fsync(handle) == 0 ? 0 : errno;
    ::close(handle);
    return rc;
}

// O_EXCL makes an existing name fail with EEXIST instead of being written into, and fchmod sets
// the mode exactly, since the mode given to open is reduced by the umask.
int WriteSynced(const QString& path, const QByteArray& bytes, mode_t mode)
{
    const int handle
        = ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (handle < 0)
        return errno;
    int rc = ::fchmod(handle, mode) == 0 ? 0 : errno;
    if (rc == 0)
        rc = WriteAllAndSync(handle, bytes);
    // A close error is reported only when nothing failed before it, so the first error wins.
    if (::close(handle) != 0 && rc == 0)
        rc = errno;
    return rc;
}

// Saves into one folder take turns, so that one never moves or removes the folder of
// pages another is writing. The lock goes with the handle, so a killed run leaves none.
class TFolderLock {
public:
    explicit TFolderLock(const QString& folder)
    {
        fHandle = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fHandle < 0) {
            fError = errno;
            return;
        }
        using namespace std::chrono;
        const auto until = steady_clock::now() + seconds(30);
        // Non-blocking attempts are retried every 20 ms for up to 30 seconds, and EINTR is retried
        // too; a timeout records the EWOULDBLOCK of the last attempt and keeps no handle.
        while (::flock(fHandle, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() > until) {
                fError = errno;
                ::close(fHandle);
                fHandle = -1;
                return;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
    }
    ~TFolderLock()
    {
        // Closing the handle releases the flock.
        if (fHandle >= 0)
            ::close(fHandle);
    }
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    int Error() const { return fError; }

private:
    int fHandle = -1;
    int fError = 0;
};

} // namespace

TPageFileSet::TPageFileSet(const QString& prefix)
{
    // Splits at the last slash: "out/rep" gives fDirPart "out/", fFolder "out/" and fBase "rep";
    // "rep" has no slash (-1), so fDirPart is empty, fFolder is "." and fBase is "rep".
    const qsizetype slash = prefix.lastIndexOf(u'/');
    fDirPart = prefix.left(slash + 1);
    fFolder = fDirPart.isEmpty() ? QStringLiteral(".") : fDirPart;
    fBase = prefix.mid(slash + 1);
}

QString TPageFileSet::PageFileName(const QString& prefix, int page)
{
    // The width is a minimum: page 3 gives "rep03.emf" and page 123 gives "rep123.emf".
    return prefix + QStringLiteral("%1.emf").arg(page, 2, 10, QChar(u'0'));
}

QString TPageFileSet::PageName(int page) const { return PageFileName(fBase, page); }

QString TPageFileSet::Path(const QString& name) const { return fDirPart + name; }

bool TPageFileSet::IsPageName(const QString& name) const
{
    // At least two digits must follow the base, so "rep1.emf" and "repx.emf" are not pages of
    // "rep".
    static const QRegularExpression number(QStringLiteral("^[0-9]{2,}\\.emf$"));
    return name.startsWith(fBase) && number.match(QStringView(name).mid(fBase.size())).hasMatch();
}

QStringList TPageFileSet::Existing() const
{
    QStringList files;
    // Hidden and system entries are listed too, so that every page-shaped name is found; the
    // result is sorted by name.
    const QStringList names = QDir(fFolder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (IsPageName(name))
            files << Path(name);
    return files;
}

QString TPageFileSet::WorkFolderStart(bool complete) const
{
    // For base "rep" this gives ".rep.emf-new-" or ".rep.emf-done-"; the leading dot hides the
    // folders.
    return u'.' + fBase + (complete ? QStringLiteral(".emf-done-") : QStringLiteral(".emf-new-"));
}

// A folder still being written belongs to a run that was killed: its pages never counted.
// A complete one is moved into place, as its run would have done; until it is, no later
// run may put its own pages in place, or the earlier ones would later replace them.
int TPageFileSet::FinishRuns() const
{
    const QDir dir(fFolder);
    // NoSymLinks keeps a link named like a work folder from being removed recursively or moved
    // from; the first complete folder that fails to move stops the scan with its errno.
    const QStringList names = dir.entryList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(WorkFolderStart(false)))
            QDir(Path(name)).removeRecursively();
        else if (name.startsWith(WorkFolderStart(true)))
            if (const int rc = MoveIntoPlace(Path(name)))
                return rc;
    }
    return 0;
}

// Removes the pages of earlier runs that the complete folder's pages do not replace, then
// moves those in, lowest page first. Repeated after a kill, it does the same: the highest
// page still in the folder is the set's last, and the pages gone are in place already.
int TPageFileSet::MoveIntoPlace(const QString& complete) const
{
    // The chopped digits give the number: "rep05.emf" yields "05", which is 5.
    int last = 0;
    for (const QString& name : QDir(complete).entryList(QDir::Files | QDir::Hidden))
        if (IsPageName(name))
            last = std::max(last, name.mid(fBase.size()).chopped(4).toInt());
    // Example: an earlier run left rep01..rep05 and the folder holds rep01..rep03, so rep04 and
    // rep05 are unlinked and 1..3 are renamed over. After a kill that follows moving rep01, the
    // folder still holds rep03, so last and the kept set are the same. If every page was moved,
    // last is 0 and only the rmdir remains.
    if (last > 0) {
        QSet<QString> kept;
        for (int n = 1; n <= last; ++n)
            kept.insert(PageName(n));
        for (const QString& file : Existing())
            if (!kept.contains(QFileInfo(file).fileName())
                && ::unlink(Native(file).constData()) != 0 && errno != ENOENT)
                return errno;
        for (int n = 1; n <= last; ++n) {
            if (fFault)
                fFault(psMove, n);
            const QByteArray from = Native(complete + u'/' + PageName(n));
            // A page missing from the folder was moved by an earlier attempt.
            if (::access(from.constData(), F_OK) != 0)
                continue;
            if (::rename(from.constData(), Native(Path(PageName(n))).constData()) != 0)
                return errno;
        }
        SyncFolder(fFolder);
    }
    // rmdir fails while anything is left in the folder; the folder then stays for a later run.
    return ::rmdir(Native(complete).constData()) == 0 ? 0 : errno;
}

bool TPageFileSet::FinishEarlierRuns(QString* error) const
{
    // The lock is held until return, covering the whole of FinishRuns.
    const TFolderLock lock(fFolder);
    int rc = lock.Error();
    if (rc == 0)
        rc = FinishRuns();
    if (rc != 0 && error)
        *error = QStringLiteral("Не удалось записать файл %1: %2")
                     .arg(QDir::toNativeSeparators(Path(PageName(1))), ErrorText(rc));
    return rc == 0;
}

bool TPageFileSet::Replace(
    int count, const std::function<QByteArray(int)>& page, QString* error) const
{
    auto fail = [&](const QString& file, int code) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(file), ErrorText(code));
        return false;
    };
    const TFolderLock lock(fFolder);
    if (lock.Error())
        return fail(Path(PageName(1)), lock.Error());
    if (const int rc = FinishRuns())
        return fail(Path(PageName(1)), rc);

    // mkdtemp replaces the six X with a unique suffix and creates the folder with mode 0700.
    QByteArray work = Native(Path(WorkFolderStart(false) + "XXXXXX"));
    if (!::mkdtemp(work.data()))
        return fail(Path(PageName(1)), errno);
    const QString writing = QFile::decodeName(work);
    const mode_t mode = mode_t(PrivateFileMode(fFolder));
    int rc = 0;
    // The first failed write removes the whole work folder, so the earlier pages stay as they
    // were.
    for (int n = 1; n <= count && rc == 0; ++n) {
        if (fFault)
            fFault(psWrite, n);
        if ((rc = WriteSynced(writing + u'/' + PageName(n), page(n), mode)) != 0) {
            QDir(writing).removeRecursively();
            return fail(Path(PageName(n)), rc);
        }
    }
    // The complete folder keeps the mkdtemp suffix, for example ".rep.emf-new-Ab12Cd" becomes
    // ".rep.emf-done-Ab12Cd".
    const QString complete
        = Path(WorkFolderStart(true) + writing.mid(writing.lastIndexOf(u'-') + 1));
    // The work folder's entries are synced before the rename, because after the rename a later run
    // will move these pages in.
    rc = SyncFolder(writing);
    if (rc == 0 && ::rename(work.constData(), Native(complete).constData()) != 0)
        rc = errno;
    if (rc != 0) {
        QDir(writing).removeRecursively();
        return fail(Path(PageName(1)), rc);
    }
    SyncFolder(fFolder);
    // When moving fails, the complete folder remains and the next run's FinishRuns moves it.
    if ((rc = MoveIntoPlace(complete)) != 0)
        return fail(Path(PageName(1)), rc);
    return true;
}
