/*
 * Checks ReportTargetRefusal and the TReportPrinter saves that rely on it. A target is refused
 * when it names a protected file by any path or link, when it holds a SQLite database, or when it
 * is neither a regular file nor an accepted FIFO. Every refusal text starts with «Отчёт не
 * записан», and a refused save leaves the target's bytes and kind as they were. The FIFO cases run
 * their calls through ReadFifoWhile and check its timeout flag, so a call that waits on the pipe
 * fails the test instead of hanging it.
 */
#include "report/ReportTarget.h"
#include "NonRegularFiles.h"
#include "report/ReportPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE inside a void helper returns only from the helper, so the test goes on and its
    // later checks fail on the missing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a comparison fails and the test keeps running.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportTargetTest, RefusesKeptFilesByIdentityAndAnyDatabase)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.dat"); // kept, though not a database
    const QString db = dir.filePath("archive.pdf"); // a database under any name
    Write(kept, "journal bytes");
    // The length argument keeps the trailing NUL, giving the 16-byte SQLite header and then 100
    // bytes of filler. The .pdf name shows that detection goes by content.
    Write(db, QByteArray("SQLite format 3\0", 16) + QByteArray(100, 'x'));
    Write(dir.filePath("old.pdf"), "%PDF-1.4 an earlier report");
    // These six bytes match the start of the header but are too few to hold all of it, so this
    // file must be accepted.
    Write(dir.filePath("short"), "SQLite");
    // A hard link shares the kept file's inode, so only a check by file identity, not by path,
    // refuses it.
    ASSERT_EQ(::link(QFile::encodeName(kept).constData(),
                     QFile::encodeName(dir.filePath("hard.pdf")).constData()), 0);
    ASSERT_TRUE(QFile::link(kept, dir.filePath("soft.pdf")));
    // The folder lets "sub/../kept.dat" resolve to the kept file through another spelling.
    QDir(dir.path()).mkdir("sub");

    struct {
        const char* Name;
        QString Target;
        bool Refused;
    } Cases[] = {
        { "new file", dir.filePath("new.pdf"), false },
        { "earlier report", dir.filePath("old.pdf"), false },
        { "shorter than the header", dir.filePath("short"), false },
        { "kept file", kept, true },
        { "kept file spelt otherwise", dir.path() + "/sub/../kept.dat", true },
        { "hard link", dir.filePath("hard.pdf"), true },
        { "symbolic link", dir.filePath("soft.pdf"), true },
        { "database", db, true },
    };
    for (const auto& C : Cases) {
        // The second argument lists the protected files; an empty result means the target is
        // accepted.
        const QString why = ReportTargetRefusal(C.Target, { kept });
        EXPECT_EQ(!why.isEmpty(), C.Refused) << C.Name << ": " << why.toStdString();
        if (C.Refused) {
            EXPECT_TRUE(why.startsWith("Отчёт не записан")) << C.Name;
        }
    }
}

TEST(ReportTargetTest, SavesWriteNothingOnARefusedName)
{
    QTemporaryDir dir;
    TReportPrinter prn;
    prn.NewJob("t");
    prn.NewPage();
    // NewJob opens the first page and NewPage adds a second, so a page save names two files.
    prn.DonePrinting();
    const QString kept = dir.filePath("p02.emf");
    Write(kept, "journal bytes");
    prn.SetProtectedFiles({ kept });

    QString error;
    // With the prefix "p" the pages would be p01.emf and p02.emf; the second is the kept file, so
    // the whole save is refused.
    EXPECT_FALSE(prn.SaveToFile(dir.filePath("p"), &error));
    // The refusal comes before any page is written, not when the clashing page is reached.
    EXPECT_FALSE(QFile::exists(dir.filePath("p01.emf"))) << "no page before the refused one";
    EXPECT_FALSE(prn.SaveToPdf(kept, &error));
    EXPECT_FALSE(prn.SavePageToFile(1, kept, &error));
    EXPECT_EQ(Read(kept), "journal bytes");
    // The error names the refused file, so the user can tell which page name clashed.
    EXPECT_TRUE(error.contains("p02.emf")) << error.toStdString();
}

// Only stat tells a target's kind: reading a FIFO would wait for a writer for ever. A FIFO
// is written into; anything else that is no regular file would be replaced by the report.
TEST(ReportTargetTest, TellsTheKindWithoutReadingAndRefusesAllButFilesAndFifos)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.pdf");
    ASSERT_EQ(::mkfifo(Native(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    ASSERT_TRUE(MakeSocket(dir.filePath("socket.pdf")));
    // Creating a device node can fail without the superuser; the loop then skips the cases that
    // need it.
    const bool device = MakeDeviceNode(dir.filePath("device.pdf"));
    if (device) {
        ASSERT_TRUE(QFile::link(dir.filePath("device.pdf"), dir.filePath("link.pdf")));
    }
    struct {
        const char* Name;
        QString Target;
        // False is how a page save calls the check: each page file is replaced, so a FIFO is
        // refused there too.
        bool StreamAccepted;
        const char* Kind; // nullptr: accepted
    } Cases[] = {
        { "FIFO", fifo, true, nullptr },
        { "FIFO among pages, which are replaced", fifo, false, "канал" },
        { "folder", dir.filePath("folder.pdf"), true, "папка" },
        { "socket", dir.filePath("socket.pdf"), true, "сокет" },
        { "device", dir.filePath("device.pdf"), true, "устройство" },
        { "link to a device", dir.filePath("link.pdf"), true, "устройство" },
    };
    for (const auto& C : Cases) {
        if (!QFileInfo::exists(C.Target)) {
            // Only the device and its link can be missing, and only when MakeDeviceNode failed.
            EXPECT_FALSE(device) << C.Name;
            continue; // a device node needs the superuser
        }
        QString why;
        bool timedOut = false;
        // Each check runs inside ReadFifoWhile on the test's FIFO; timedOut set means the check
        // waited on the pipe.
        ReadFifoWhile(
            fifo, [&] { why = ReportTargetRefusal(C.Target, {}, C.StreamAccepted); }, &timedOut);
        EXPECT_FALSE(timedOut) << C.Name << ": the check waited on the FIFO";
        EXPECT_EQ(why.isEmpty(), C.Kind == nullptr) << C.Name << ": " << why.toStdString();
        if (C.Kind) {
            EXPECT_TRUE(why.startsWith("Отчёт не записан") && why.contains(C.Kind))
                << C.Name << ": " << why.toStdString();
        }
    }
    EXPECT_TRUE(IsStreamTarget(fifo));
    EXPECT_FALSE(IsStreamTarget(dir.filePath("folder.pdf")));
    EXPECT_EQ(TypeOf(dir.filePath("socket.pdf")), mode_t(S_IFSOCK));
}

// A program reading a FIFO gets the report through it, and the FIFO stays in place.
TEST(ReportTargetTest, SavesWriteIntoAFifo)
{
    QTemporaryDir dir;
    TReportPrinter prn;
    prn.NewJob("t");
    // The text gives the page content, so both saves have something to write.
    prn.CurrCanvas()->TextOut(100, 100, "в канал");
    prn.DonePrinting();
    const QString fifo = dir.filePath("out.pdf");
    ASSERT_EQ(::mkfifo(Native(fifo).constData(), 0600), 0);
    struct {
        const char* Name;
        std::function<bool(QString*)> Save;
        QByteArray Start;
        QByteArray End;
    } Cases[] = {
        { "PDF", [&](QString* e) { return prn.SaveToPdf(fifo, e); }, "%PDF-", "%%EOF\n" },
        { "page", [&](QString* e) { return prn.SavePageToFile(1, fifo, e); },
            QByteArray("\x01\0\0\0", 4), QByteArray("\x14\0\0\0", 4) },
    };
    for (const auto& C : Cases) {
        QString error;
        bool saved = false, timedOut = false;
        const QByteArray got = ReadFifoWhile(
            fifo, [&] { saved = C.Save(&error); }, &timedOut);
        EXPECT_FALSE(timedOut) << C.Name << ": the save waited on the FIFO";
        EXPECT_TRUE(saved) << C.Name << ": " << error.toStdString();
        // Only the first and last bytes of what came through the FIFO are compared with the
        // expected ones, which shows the stream reached the reader from start to end.
        EXPECT_TRUE(got.startsWith(C.Start) && got.endsWith(C.End))
            << C.Name << ": " << got.size() << " bytes";
        // A save that wrote a new file and renamed it over the target would leave a regular file
        // here.
        ASSERT_EQ(TypeOf(fifo), mode_t(S_IFIFO)) << C.Name << ": the FIFO was replaced";
    }
}

} // namespace
