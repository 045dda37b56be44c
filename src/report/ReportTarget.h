#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// Why a report may not be written to fileName, or an empty text when it may.
//
// A report file replaces whatever its name names, so a slip in the name (the journal's
// instead of the PDF's) would put a one-page report where the journal was. No report is
// written over one of protectedFiles, compared by the file they name, so that another
// spelling of the path, a symbolic or a hard link is caught as well; nor over any existing
// SQLite database, so that an archive is safe under any name and in any folder; nor over
// anything but a regular file (a device, a folder, a socket), which a report would replace.
// A FIFO or a pipe (/dev/stdout in a pipeline) is written into, not replaced, so it is
// accepted unless streamAccepted is false.
//
// The target's kind is told by stat alone: opening a FIFO or a pipe to read would wait for
// a writer that never comes.
QString ReportTargetRefusal(
    const QString& fileName, const QStringList& protectedFiles = {}, bool streamAccepted = true);

// Whether fileName names a FIFO or a pipe, which a report is written into directly.
bool IsStreamTarget(const QString& fileName);

// Writes a report file through write, which returns why it failed or nothing: into a FIFO
// or a pipe directly, otherwise into a new file beside fileName that replaces it once
// complete, private to its owner (PrivateFileMode of its folder). False with a message when
// the file cannot be written or write fails.
bool WriteReportFile(const QString& fileName, const std::function<QString(QIODevice&)>& write,
    QString* error = nullptr);

// For a writer that opens the report file itself (a printer printing into a file): creates
// fileName empty unless it exists and makes a regular file private (PrivateFileMode of its
// folder) before anything is written into it. A FIFO is left as it is. Returns 0 or the
// errno.
int MakeReportFilePrivate(const QString& fileName);

// The names SQLite keeps beside a database file while it is in use.
QStringList DatabaseCompanionFiles(const QString& databaseFile);
