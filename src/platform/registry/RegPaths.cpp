/*
 * Decides where each registry root keeps its file. A process-wide data folder, guarded by a mutex,
 * overrides the executable's folder and also forces the non-installed layout. An installed program
 * keeps its machine-wide file under a system etc folder, any other copy keeps it in "etc" of its
 * data folder. The per-user file always lives under the XDG configuration folder.
 */
#include "platform/registry/RegPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

// Guards gDataDir only; the fallbacks in RegDataDir run after the lock is released.
std::mutex gLock;
QString gDataDir;

}

void SetRegDataDir(const QString& folder)
{
    std::lock_guard guard(gLock);
    gDataDir = folder;
}

QString RegDataDir()
{
    {
        std::lock_guard guard(gLock);
        // An empty folder counts as unset, so SetRegDataDir with an empty string restores the
        // default.
        if (!gDataDir.isEmpty())
            return gDataDir;
    }
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

QString InstalledConfigDir(const QString& programDir)
{
    const QDir bin(programDir);
    const QString entry = QStringLiteral("../share/applications/ru.ormelin.veskor.desktop");
    // Both the folder name "bin" and the menu entry one level up are needed; a build folder
    // usually lacks the second.
    if (programDir.isEmpty() || bin.dirName() != QLatin1String("bin")
        || !QFileInfo(bin.filePath(entry)).isFile())
        return {};
    // Symbolic links are resolved before comparing, so a prefix that links to /usr also gets /etc;
    // for /opt/x/bin the result is /opt/x/etc plus the program's subfolder.
    const QString prefix = QFileInfo(bin.filePath(QStringLiteral(".."))).canonicalFilePath();
    // /usr keeps its configuration in /etc, any other prefix (/usr/local, /opt/...) its own.
    return (prefix == QLatin1String("/usr") ? QString() : prefix) + QStringLiteral("/etc/veskor");
}

bool ProgramIsInstalled()
{
    {
        std::lock_guard guard(gLock);
        // A data folder set through SetRegDataDir makes the program count as not installed even
        // inside an installed tree.
        if (!gDataDir.isEmpty())
            return false;
    }
    return !InstalledConfigDir(QCoreApplication::applicationDirPath()).isEmpty();
}

QString MachineConfigDir()
{
    if (ProgramIsInstalled())
        return InstalledConfigDir(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(RegDataDir() + QStringLiteral("/etc"));
}

QString UserConfigDir()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    return QDir::cleanPath((home.isEmpty() ? QDir::homePath() : home) + QStringLiteral("/.config"));
}

QString RegRootName(THKey root)
{
    switch (root) {
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    default:
        return {};
    }
}

QString RegRootFile(THKey root)
{
    switch (root) {
    case HKEY_CURRENT_USER:
        return UserConfigDir() + QStringLiteral("/Ormelin/HKEY_CURRENT_USER.reg");
    case HKEY_LOCAL_MACHINE:
        return MachineConfigDir() + QStringLiteral("/HKEY_LOCAL_MACHINE.reg");
    default:
        return {};
    }
}
