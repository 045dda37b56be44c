/*
 * Tests of the report command, which writes a PDF, one EMF per page, or both from a journal in a
 * data folder. Each test builds an argument list with Options, runs it through RunCommand, and
 * checks the exit code, the text the command wrote, and what the folder holds afterwards. The
 * tests cover a normal run, failures, targets that must not be overwritten (the journal, its
 * template, archives and links to them), targets that are not regular files, and a rerun that must
 * remove the earlier run's extra pages while leaving look-alike names and giving the files mode
 * 0600.
 */
#include "app/ReportCommand.h"
#include "EmfReader.h"
#include "NonRegularFiles.h"
#include "journal/CommandLine.h"
#include "journal/DemoJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TCommandLine Options(const QStringList& args)
{
    // The program name is put first, as argv[0] would be, so Parse sees only the arguments that
    // follow it as options; a parse error fails the test but the parsed value is still returned.
    TCommandLine c = TCommandLine::Parse(QStringList { "veskor" } + args);
    EXPECT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
    return c;
}

// Returns the command's exit code, or -1 when the message file cannot be created; err becomes
// empty if the file cannot be read back.
int RunCommand(const TCommandLine& options, QString* err)
{
    // What the command says goes to a file of the test's own, read back whole.
    QTemporaryDir here;
    const QString path = here.filePath(QStringLiteral("err.txt"));
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
    EXPECT_NE(f, nullptr);
    if (!f)
        return -1;
    const int rc = RunReportCommand(options, f);
    // The stream is closed before the file is read, so everything the command wrote has been
    // flushed and is read in full.
    std::fclose(f);
    QFile written(path);
    *err = written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
    return rc;
}

TEST(ReportCommandTest, WritesThePdfAndOneEmfPerPage)
{
    QTemporaryDir dir;
    DemoJournal::EnsureFiles(dir.path(), 120);
    QString err;
    const QString pdf = dir.filePath("r.pdf");
    ASSERT_EQ(RunCommand(Options({ "--data-dir", dir.path(), "--report", pdf, "--report-emf",
                            dir.filePath("page") }),
                  &err),
              0)
        << err.toStdString();
    // Every column of the demo journal fits across a landscape A4 page, so nothing is left
    // out to tell of.
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counts page objects in the PDF; the lookahead skips "/Type /Pages", the page tree, so only
    // real pages count.
    const int pages = int(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
    EXPECT_GE(pages, 2);
    const QStringList emf = QDir(dir.path()).entryList({ "page*.emf" }, QDir::Files, QDir::Name);
    // Each PDF page gets one EMF, and the names sort in page order because the numbers have two
    // digits.
    ASSERT_EQ(emf.size(), pages);
    EXPECT_EQ(emf.first(), "page01.emf");
    QFile first(dir.filePath("page01.emf"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const TEmfFile e = ReadEmf(first.readAll());
    EXPECT_TRUE(e.Error.isEmpty()) << e.Error.toStdString();
    // The first page's text must include the total page count found in the PDF.
    EXPECT_TRUE(e.Texts.contains(QString("Страница 1 из %1").arg(pages)));
}

TEST(ReportCommandTest, FailsWithTheErrorText)
{
    QTemporaryDir dir;
    QString err;
    // A missing data folder and database must give exit code 1 and a message that is not blank.
    EXPECT_EQ(RunCommand(Options({ "--data-dir", dir.filePath("none"), "--database", "missing.db",
                            "--report", dir.filePath("r.pdf") }),
                  &err),
              1);
    EXPECT_FALSE(err.trimmed().isEmpty());

    DemoJournal::EnsureFiles(dir.path(), 5);
    // The report's folder does not exist, so writing fails, and the message must name the file.
    EXPECT_EQ(RunCommand(Options({ "--data-dir", dir.path(), "--report", dir.filePath("no/dir/r.pdf") }),
                  &err),
              1);
    EXPECT_TRUE(err.contains("r.pdf")) << err.toStdString();
    // AsksForReport must be true when --report-emf appears among other options, and false for the
    // second list even though it contains --report.
    EXPECT_TRUE(TCommandLine::AsksForReport({ "veskor", "--sort", "1", "--report-emf", "p" }));
    EXPECT_FALSE(TCommandLine::AsksForReport({ "veskor", "--search", "--report", "--list" }));
}


TEST(ReportCommandTest, NeverWritesOverTheJournalItsTemplateOrAnArchive)
{
    QTemporaryDir dir;
    DemoJournal::EnsureFiles(dir.path(), 30);
    const QString journal = dir.filePath("vsk-msk.db");
    // An archive copy under an archive-style name, and another copy under a .pdf name, give two
    // files with the journal's bytes but different names.
    ASSERT_TRUE(QFile::copy(journal, dir.filePath("vsk012026.db")));
    ASSERT_TRUE(QFile::copy(journal, dir.filePath("renamed-archive.pdf")));
    // page01.emf is a link to the journal, so writing the first page through it would overwrite
    // the journal.
    ASSERT_TRUE(QFile::link(journal, dir.filePath("page01.emf")));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // Reads every file in the starting listing; the link is read through, so its entry is the
    // journal's bytes.
    auto contents = [&] {
        QList<QByteArray> all;
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            all << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return all;
    };
    const QList<QByteArray> before = contents();

    // Every case must exit with 1, start its message with the refusal text, and leave the file
    // list and each file's bytes as they were.
    struct {
        const char* Name;
        QStringList Args;
    } Cases[] = {
        { "journal", { "--report", journal } },
        { "journal spelt otherwise", { "--report", dir.path() + "/./vsk-msk.db" } },
        { "template", { "--report", dir.filePath("template-msk.db") } },
        { "archive", { "--report", dir.filePath("vsk012026.db") } },
        { "archive under another name", { "--report", dir.filePath("renamed-archive.pdf") } },
        { "a page named as a link to the journal",
          { "--report", dir.filePath("r.pdf"), "--report-emf", dir.filePath("page") } },
    };
    for (const auto& C : Cases) {
        QString err;
        EXPECT_EQ(RunCommand(Options(QStringList { "--data-dir", dir.path() } + C.Args), &err), 1)
            << C.Name;
        EXPECT_TRUE(err.startsWith("Отчёт не записан")) << C.Name << ": " << err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), files) << C.Name;
        EXPECT_EQ(contents(), before) << C.Name;
    }
}

// As the superuser a report would replace a device node (/dev/full went that way), and as
// anybody a socket; a folder would fail later with a less clear message.
TEST(ReportCommandTest, RefusesTargetsThatAreNoRegularFiles)
{
    QTemporaryDir dir;
    DemoJournal::EnsureFiles(dir.path(), 5);
    const QString device = dir.filePath("device");
    // root is true only if the node could be made, which decides whether the device cases below
    // run.
    const bool root = MakeDeviceNode(device);
    ASSERT_TRUE(MakeSocket(dir.filePath("socket")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("old"));
    ASSERT_TRUE(MakeSocket(dir.filePath("old/page07.emf")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("dev"));
    // The result is not checked: for anyone but the superuser this fails, and the case that uses
    // it is skipped.
    MakeDeviceNode(dir.filePath("dev/page01.emf"));
    struct {
        const char* Name;
        QStringList Args;
        QString Kept;
        mode_t Type;
    } Cases[] = {
        { "socket", { "--report", dir.filePath("socket") }, dir.filePath("socket"), S_IFSOCK },
        { "folder", { "--report", dir.filePath("folder") }, dir.filePath("folder"), S_IFDIR },
        { "an earlier page that is a socket", { "--report-emf", dir.filePath("old/page") },
            dir.filePath("old/page07.emf"), S_IFSOCK },
        { "device", { "--report", device }, device, S_IFCHR },
        { "a page that is a device", { "--report-emf", dir.filePath("dev/page") },
            dir.filePath("dev/page01.emf"), S_IFCHR },
    };
    for (const auto& C : Cases) {
        if (C.Type == S_IFCHR && !root)
            continue; // only the superuser makes a device node
        const QDir folder = QFileInfo(C.Kept).dir();
        const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // The listing taken before is compared with the one taken after, so the command must leave
        // no temporary or partial entry in the target's folder.
        const QStringList before = folder.entryList(filter, QDir::Name);
        QString err;
        EXPECT_EQ(RunCommand(Options(QStringList { "--data-dir", dir.path() } + C.Args), &err), 1)
            << C.Name;
        EXPECT_TRUE(err.startsWith("Отчёт не записан") && err.contains("а не обычный файл"))
            << C.Name << ": " << err.toStdString();
        // TypeOf uses lstat, so a target replaced by a regular file or a link would show a
        // different type here.
        EXPECT_EQ(TypeOf(C.Kept), C.Type) << C.Name << ": replaced";
        EXPECT_EQ(folder.entryList(filter, QDir::Name), before) << C.Name;
    }
}

// A rerun that makes fewer pages leaves none of the earlier run's pages beside its own, and
// nothing but those pages goes; the pages and the PDF are their owner's alone.
TEST(ReportCommandTest, ARerunReplacesEveryPageOfThePrefix)
{
    // With umask 022 a new file would normally get 0644, so the 0600 checked below must be set by
    // the command itself; the old mask is restored at the end.
    const mode_t saved = ::umask(022);
    QTemporaryDir many, few, out;
    DemoJournal::EnsureFiles(many.path(), 120);
    DemoJournal::EnsureFiles(few.path(), 3);
    // Names that look close to the prefix's pages but differ in digit count, suffix, letters or
    // prefix; all must survive both runs with their bytes unchanged.
    const QStringList others { "page1.emf", "page01.emf.bak", "page01.pdf", "pageA1.emf",
        "other01.emf", "apage01.emf" };
    for (const QString& name : others) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
    }
    // Lists the output folder without the look-alike files, leaving only what the command wrote.
    auto pages = [&] {
        QStringList list
            = QDir(out.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name);
        for (const QString& name : others)
            list.removeOne(name);
        return list;
    };
    const QString prefix = out.filePath("page");
    QString err;
    ASSERT_EQ(RunCommand(Options({ "--data-dir", many.path(), "--report-emf", prefix }), &err), 0)
        << err.toStdString();
    const QStringList first = pages();
    ASSERT_GE(first.size(), 2);
    EXPECT_EQ(first.first(), "page01.emf");
    // Pages of a run with three-digit numbers are the prefix's pages as well.
    QFile::rename(out.filePath(first.last()), out.filePath("page100.emf"));

    ASSERT_EQ(RunCommand(Options({ "--data-dir", few.path(), "--report-emf", prefix, "--report",
                             out.filePath("r.pdf") }),
                  &err),
        0)
        << err.toStdString();
    // The 120-entry journal's run made several pages, including the renamed page100.emf; after the
    // three-entry rerun only its single page and the PDF remain.
    EXPECT_EQ(pages(), QStringList({ "page01.emf", "r.pdf" }));
    QFile page(prefix + "01.emf");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ReadEmf(page.readAll()).Texts.contains("Страница 1 из 1"));
    for (const QString& name : others) {
        QFile f(out.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == name.toUtf8())
            << name.toStdString();
    }
    // Both the page and the PDF must be readable and writable by their owner only, whatever the
    // umask.
    EXPECT_EQ(ModeOf(prefix + "01.emf"), 0600u);
    EXPECT_EQ(ModeOf(out.filePath("r.pdf")), 0600u);
    ::umask(saved);
}

} // namespace
