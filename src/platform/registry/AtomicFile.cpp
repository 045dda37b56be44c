/*
 * Replaces files so a crash leaves either the old or the new content, by writing a sibling ".new"
 * file, syncing it, renaming it over the target and syncing the folder. A process-wide step and
 * errno pair, set by TAtomicWriteFault and read through InjectedFault, can make one step of every
 * WriteFileAtomically call fail. TFileLock polls an exclusive flock on a separate ".lock" file, so
 * the lock outlives the renames.
 */
#include "platform/registry/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// -1 arms no step; the step is read on every atomic write in every thread for as long as a
// TAtomicWriteFault lives.
std::atomic<int> gFaultStep { -1 };
std::atomic<int> gFaultCode { 0 };

// 0 lets the real system call run; any other value is returned as if that call had failed with it.
int InjectedFault(TAtomicWriteStep step) { return gFaultStep == step ? gFaultCode.load() : 0; }

// Syncs the containing folder so the rename, which changes the folder's entries, is itself on
// disk; returns 0 or the errno of open or fsync.
int SyncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    const int rc = ::fsync(handle) == 0 ? 0 : errno;
    ::close(handle);
    return rc;
}

}

int WriteAllAndSync(int handle, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(handle, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes 0 bytes would loop forever, so it ends the loop as ENOSPC.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        left -= n;
    }
    return ::fsync(handle) == 0 ? 0 : errno;
}

int WriteFileAtomically(const QString& path, const QByteArray& bytes, unsigned mode)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    if (const int fault = InjectedFault(awsCreate))
        return fault;
    // O_TRUNC drops whatever a failed earlier write left in the same ".new" file.
    const int handle
        = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (handle < 0)
        return errno;
    int rc = InjectedFault(awsWrite);
    // open applies the mode through the umask and ignores it for an existing file, so fchmod sets
    // it exactly.
    if (rc == 0 && ::fchmod(handle, mode) != 0)
        rc = errno;
    if (rc == 0)
        rc = WriteAllAndSync(handle, bytes);
    // A close error is kept only when nothing failed before, so the first errno is the one
    // returned.
    if (::close(handle) != 0 && rc == 0)
        rc = errno;
    if (rc == 0)
        rc = InjectedFault(awsRename);
    if (rc == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        rc = errno;
    // Every failure happens before or at the rename, so the target is still the old file and only
    // the temporary needs removing.
    if (rc != 0) {
        ::unlink(temporary.constData());
        return rc;
    }
    // Its result is not checked: the rename has already taken effect, so the write counts as done.
    SyncFolder(path);
    return 0;
}

TAtomicWriteFault::TAtomicWriteFault(TAtomicWriteStep step, int code)
{
    // The code is stored before the step, so a writer that already sees the new step loads the
    // matching code.
    gFaultCode = code;
    gFaultStep = step;
}

TAtomicWriteFault::~TAtomicWriteFault() { gFaultStep = -1; }

TFileLock::TFileLock(const QString& path, int timeoutMs)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".lock"));
    fHandle = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fHandle < 0) {
        fError = errno;
        return;
    }
    // Retries every 10 ms; waited counts sleeps only, so the default 5000 gives 501 attempts.
    for (int waited = 0;; waited += 10) {
        if (::flock(fHandle, LOCK_EX | LOCK_NB) == 0)
            return;
        // Any error other than a busy lock or an interruption gives up at once and is kept in
        // fError.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited >= timeoutMs) {
            errno = EWOULDBLOCK;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On failure the handle is closed and set to -1, so IsLocked is false and ErrorCode tells why.
    fError = errno;
    ::close(fHandle);
    fHandle = -1;
}

TFileLock::~TFileLock()
{
    if (fHandle >= 0) {
        ::flock(fHandle, LOCK_UN);
        ::close(fHandle);
    }
}
