#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Files that are not regular files, made in a test's own folder, and what tests ask of them.

inline QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// A socket's name on disk, as a program listening on it leaves.
inline bool MakeSocket(const QString& path)
{
    const QByteArray name = Native(path);
    sockaddr_un address {};
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made
        = handle >= 0 && ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (handle >= 0)
        ::close(handle);
    return made;
}

// A node of the null device of the test's own, so that a fault never touches /dev; only the
// superuser may make one.
inline bool MakeDeviceNode(const QString& path)
{
    return ::geteuid() == 0
        && ::mknod(Native(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

inline mode_t TypeOf(const QString& path)
{
    struct stat st;
    return ::lstat(Native(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

inline unsigned ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(Native(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs work on a thread of its own while reading what it writes into the FIFO, for at most
// a few seconds. A FIFO opened to be read waits for a writer, so code that does that would
// hang the test; after the time is up a writer is opened and closed at once, which lets such
// code go on (again until it does), and timedOut says so. Returns what was read.
inline QByteArray ReadFifoWhile(
    const QString& fifo, const std::function<void()>& work, bool* timedOut)
{
    const int reader = ::open(Native(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    auto running = std::async(std::launch::async, work);
    QByteArray got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    *timedOut = false;
    for (;;) {
        char buffer[65536];
        const ssize_t n = reader < 0 ? -1 : ::read(reader, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, n);
            continue;
        }
        if (running.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) {
            for (ssize_t rest; reader >= 0 && (rest = ::read(reader, buffer, sizeof buffer)) > 0;)
                got.append(buffer, rest);
            break;
        }
        if (std::chrono::steady_clock::now() > until) {
            *timedOut = true;
            const int writer = ::open(Native(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
    }
    running.get();
    if (reader >= 0)
        ::close(reader);
    return got;
}
