/*
 * Works out and applies the mode of a new file: owner only, or owner and group when its folder has
 * the set-group-ID bit.
 */
#include "platform/db/PrivateFile.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

unsigned PrivateFileMode(const QString& folder)
{
    struct stat st;
    // A failed stat or a path that is no folder counts as unshared, so the mode is 0600.
    const bool shared = ::stat(QFile::encodeName(folder).constData(), &st) == 0
        && S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID) != 0;
    return shared ? 0660 : 0600;
}

int MakeFilePrivate(int handle, const QString& folder)
{
    return ::fchmod(handle, mode_t(PrivateFileMode(folder))) == 0 ? 0 : errno;
}
